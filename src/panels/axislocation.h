#pragma once
// The axis-location fields of the masters and instances pages: one labelled
// field per used axis showing the common location of the selected items
// (empty with the hint "Multiple" when they differ). An edited field becomes
// a property change through DetermineChangedFontData; Enter in a field asks
// for the commit at once (OnForceValueChanged).
#include <QWidget>

#include <functional>
#include <vector>

#include "fontdata/combinedproperties.h"
#include "uicommon/variationaxis.h"

class QLabel;
class QLineEdit;

namespace qm {

struct TChangedFontData;
class TAxisLocationBox;
class TVariationAxes;
class TVariationAxis;

class TAxisPanel : public QWidget {
 public:
  TAxisPanel(TAxisLocationBox& aBox, QWidget* aParent);
  static constexpr int kHeight = 26;

  void SetAxis(const TVariationAxis& aVariationAxis);
  void SetAxisValue(const TCombinedDouble& aValue);
  QLabel& Label() const { return *fLabel; }
  QLineEdit& Edit() const { return *fEdit; }
  std::function<void(TAxisPanel&)> OnForceValueChanged;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  QLabel* fLabel = nullptr;
  QLineEdit* fEdit = nullptr;
};

class TAxisLocationBox : public QWidget {
 public:
  explicit TAxisLocationBox(QWidget* aParent = nullptr);

  void SetAxes(const TVariationAxes* aVariationAxes);
  // One entry per used axis, in location order.
  void SetAxesLocation(const TAxesLocation& aAxesLocation);
  // True for a visible row's field holding a number: its value, fptFloat and
  // the row as Index. The caller names the property.
  bool DetermineChangedFontData(const QWidget* aControl, TChangedFontData& aChangedFontData) const;
  const std::vector<TAxisPanel*>& Rows() const { return fAxisPanels; }
  std::function<void(TAxisPanel&)> OnForceValueChanged;

 private:
  QWidget* fMainPanel = nullptr;
  std::vector<TAxisPanel*> fAxisPanels;
  TUpdateStatus fUpdateStatus = TUpdateStatus::usIdle;
};

}  // namespace qm
