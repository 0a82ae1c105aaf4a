#pragma once
// "Add Anchor" and "Edit Anchor", the two small dialogs of the anchors panel
// and the glyph window, and the font manager's request through which both
// open them.
#include <functional>

#include "fontdata/fontdata.geometry.h"
#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "foundation/gui/forms.bvbase.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qm {

class TFontMaster;
class TGlyphContainer;
class TOpenTypeFeatureSet;
class TVarAnchorSetList;

class TFormAddAnchor : public TBVBaseForm {
 public:
  explicit TFormAddAnchor(QWidget* aOwner = nullptr);

  // The entry/exit class first, then every class by name; X and Y at aPos.
  // aSmartAnchors: the smart layer's anchor sets, or null.
  void Initialize(TOpenTypeFeatureSet& aFeatureSet, TGlyphContainer* aGlyph, TFontMaster* aFontMaster,
                  const TPoint& aPos, TVarAnchorSetList* aSmartAnchors);
  void Finalize() {}

  TAnchorClass* SelectedClass() const;
  bool IsMark() const;
  int32_t ValueX() const;
  int32_t ValueY() const;
  int32_t ComponentIndex() const { return fComponentIndex; }

  // OK refuses an anchor that exists already, with a message.
  void done(int aResult) override;

  QListWidget* lbClasses = nullptr;
  QGroupBox* rgAnchorType = nullptr;
  QRadioButton* rbTypeFirst = nullptr;
  QRadioButton* rbTypeSecond = nullptr;
  QSpinBox* seXValue = nullptr;
  QSpinBox* seYValue = nullptr;
  QGroupBox* gbLigature = nullptr;
  QSpinBox* seLigatureComponentIndex = nullptr;
  QLabel* lblInfo = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void UpdateControls();
  bool AnchorExists(QString& aMessage) const;

  TOpenTypeFeatureSet* fFeatureSet = nullptr;
  TGlyphContainer* fGlyph = nullptr;
  TFontMaster* fFontMaster = nullptr;
  TVarAnchorSetList* fSmartAnchors = nullptr;
  int32_t fComponentIndex = 0;
};

class TFormEditAnchor : public TBVBaseForm {
 public:
  explicit TFormEditAnchor(QWidget* aOwner = nullptr);

  void Initialize(int32_t aX, int32_t aY);
  void Finalize() {}
  int32_t ValueX() const;
  int32_t ValueY() const;

  QSpinBox* seXValue = nullptr;
  QSpinBox* seYValue = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

// The dialogs as the font manager's anchor commands ask for them.
class TAnchorDialogs : public IAnchorDialogs {
 public:
  // The program's one instance (the glyph windows and the anchors panel).
  static TAnchorDialogs& Instance();

  bool AddAnchor(TOpenTypeFeatureSet& aFeatureSet, TGlyphContainer* aGlyph, TFontMaster* aMaster,
                 const TPoint& aPosition, TVarAnchorSetList* aSmartAnchors, TAddAnchorChoice& aChoice) override;
  bool EditAnchor(int32_t& aX, int32_t& aY) override;

  // Shows the prepared dialog modally; true on OK (tests replace it).
  std::function<bool(QDialog& aDialog)> Run;
};

}  // namespace qm
