#pragma once
// The icon data module: the program's icon and marker lists at every size it
// shows, and the choice of list for a screen scale. One instance for the
// program (`dm`), created at start-up after the reference data.
#include <QFont>

#include <memory>

#include "foundation/gui/forms.imagelists.h"
#include "foundation/gui/icons.drawing.h"

class QWidget;

namespace qm {

// What image-list users ask of the icon module.
class IScaledIcons {
 public:
  virtual ~IScaledIcons() = default;
  // aScale in percent of 96 pixels per inch.
  virtual const TImageList* GetScaledIcons(int aScale, bool aForMenu) const = 0;
};

class Tdm : public IScaledIcons {
 public:
  Tdm();
  ~Tdm() override;

  // Menus: below 125 % the 16-pixel icons, to 174 % 24, above that 32.
  // Tool bars and the rest: 24, 32 and 48 pixels on the same steps.
  const TImageList* GetScaledIcons(int aScale, bool aForMenu) const override;
  // Below 150 % the 16-pixel markers, to 199 % 24, from 200 % 32.
  const TImageList* GetScaledIndicators(int aScale) const;
  // Hands the control's window the icon lists for the control's pixels per
  // inch and sets the font to the message font at that density.
  void ReinitDPIAwareness(QWidget* aControl, QFont& aFont) const;

  TImageList ilIcons16{QStringLiteral("ilIcons16"), 16};
  TImageList ilIcons24{QStringLiteral("ilIcons24"), 24};
  TImageList ilIcons32{QStringLiteral("ilIcons32"), 32};
  TImageList ilIcons48{QStringLiteral("ilIcons48"), 48};
  TImageList ilIndicators16{QStringLiteral("ilIndicators16"), 16};
  TImageList ilIndicators24{QStringLiteral("ilIndicators24"), 24};
  TImageList ilIndicators32{QStringLiteral("ilIndicators32"), 32};
};

// The program's icon module; created on first use (a GUI application must exist).
Tdm& dm();
void FreeDM();

}  // namespace qm
