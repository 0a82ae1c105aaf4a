#pragma once
// The two guideline dialogs: "Guideline" creates or edits one guideline,
// "Guidelines Settings" lists a font's guidelines with the show, snap and
// lock switches, the line style and the colour. The settings dialog works on
// a private copy and writes it back only on OK.
#include <QString>

#include <functional>
#include <memory>

#include "foundation/gui/forms.bvbase.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/utils.colors.h"

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qm {

class TGuideline;
class TGuideLineSettings;
class TSpTBXColorButton;

// A guideline's values as the single-guideline dialog edits them.
struct TGuidelineValues {
  TGuideType TheGuideType = TGuideType::gtHorizontal;
  TPoint Point1;
  TPoint Point2;
  double Angle = 0;
  // The preset for a guideline (a horizontal one at 0 for none).
  static TGuidelineValues Of(const TGuideline* aGuideline);
};

// Replaces aOld (null: none) in the settings by a new guideline with the
// values and returns it; the old one is gone afterwards.
TGuideline* ReplaceGuideline(TGuideLineSettings& aSettings, TGuideline* aOld, const TGuidelineValues& aValues);

class TGuideLineModifyForm : public TBVBaseForm {
 public:
  explicit TGuideLineModifyForm(QWidget* aOwner);
  TGuidelineValues Values;
  void Initialize();
  void Finalize();
  // Which of the five edits are enabled follows the line type.
  void LineTypeChanged();
  QButtonGroup& LineType() const { return *fLineType; }
  QSpinBox& EdX1() const { return *fX1; }
  QSpinBox& EdY1() const { return *fY1; }
  QSpinBox& EdX2() const { return *fX2; }
  QSpinBox& EdY2() const { return *fY2; }
  QDoubleSpinBox& EdAngle() const { return *fAngle; }

 private:
  QButtonGroup* fLineType;
  QSpinBox *fX1, *fY1, *fX2, *fY2;
  QDoubleSpinBox* fAngle;
};

class TGuideLinesForm : public TBVBaseForm {
 public:
  TGuideLinesForm(QWidget* aOwner, TGuideLineSettings& aSettings);
  ~TGuideLinesForm() override;
  void Initialize();
  void UpdateButtons();
  void ShowClicked();
  // New and Modify run the single-guideline dialog through this call (tests
  // answer it themselves).
  std::function<TGuideline*(TGuideLineSettings&, TGuideline*)> EditOne;
  void NewClicked();
  void ModifyClicked();
  void DeleteClicked();
  void ClearClicked();
  // OK: the working copy goes to the caller's settings.
  void Apply();
  TGuideLineSettings& WorkingCopy() const { return *fGUISettings; }
  QListWidget& List() const { return *fList; }
  QCheckBox& ShowBox() const { return *fShow; }
  QCheckBox& SnapBox() const { return *fSnap; }
  QCheckBox& LockBox() const { return *fLock; }
  QRadioButton& Solid() const { return *fSolid; }
  QRadioButton& Dots() const { return *fDots; }
  QPushButton& NewButton() const { return *fNew; }
  QPushButton& ModifyButton() const { return *fModify; }
  QPushButton& DeleteButton() const { return *fDelete; }
  QPushButton& ClearButton() const { return *fClear; }
  QWidget& OptionsPanel() const { return *fOptions; }
  TColor Color() const;
  void SetColor(TColor aColor);
  TSpTBXColorButton& ColorButton() const { return *fColorButton; }

 private:
  void AddItem(TGuideline* aGuideline, int aRow);
  TGuideline* ItemGuideline(int aRow) const;

  TGuideLineSettings& fSettings;
  std::unique_ptr<TGuideLineSettings> fGUISettings;
  QCheckBox *fShow, *fSnap, *fLock;
  QRadioButton *fSolid, *fDots;
  QListWidget* fList;
  QPushButton *fNew, *fModify, *fDelete, *fClear;
  TSpTBXColorButton* fColorButton;
  QWidget* fOptions;
};

// Null when cancelled; the old guideline then stays as it was.
TGuideline* ExecuteGuidelineModifyDialog(QWidget* aOwner, TGuideLineSettings& aSettings, TGuideline* aGuideline);
// True on OK (the settings were then updated).
bool ExecuteGuideLinesForm(QWidget* aOwner, TGuideLineSettings& aSettings);

}  // namespace qm
