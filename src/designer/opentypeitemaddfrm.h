#pragma once
// The wizard behind the feature-set tree's New Item: adds a script with its
// first language system, a language system to a script, a feature to a
// language system (new, or one the set has), a lookup to a feature (new of a
// chosen type, or one the set has), or an unlinked feature or lookup. It
// starts on the page the tree's selection calls for, changes the set only
// in the step that closes it with OK, and leaves the added or chosen items
// in fScript, fLanguage, fFeature and fLookup.
#include <QList>

#include "foundation/gui/forms.bvbase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;

class TOpenTypeItemAddFrm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TOpenTypeItemAddFrm(QWidget* aOwner = nullptr);

  void Initialize(TOpenTypeFeatureSet* aFeatureSet);
  void btnNextClick();
  void btnBackClick();
  // The page shown: 0 Script, 1 Language, 2 Feature, 3 Lookup.
  int CurrentPage() const;

  TOpenTypeFeatureScript* fScript = nullptr;
  TOpenTypeFeatureLanguage* fLanguage = nullptr;
  TOpenTypeFeature* fFeature = nullptr;
  TAbstractFeatureSetLookup* fLookup = nullptr;
  bool fAddingUnlinkedFeature = false;
  bool fCanAddUnlinkedLookup = false;

  QStackedWidget* pcPages = nullptr;
  QLabel* lblProgress = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnCancel = nullptr;
  // Script page
  QRadioButton* rbDefaultScript = nullptr;
  QRadioButton* rbKnownScript = nullptr;
  QRadioButton* rbCustomScript = nullptr;
  QComboBox* cmbKnownScript = nullptr;
  QLineEdit* edCustomScript = nullptr;
  QLabel* lbHintStep1 = nullptr;
  // Language page
  QRadioButton* rbDefaultLanguage = nullptr;
  QRadioButton* rbKnownLanguage = nullptr;
  QRadioButton* rbCustomLanguage = nullptr;
  QComboBox* cmbKnownLanguage = nullptr;
  QLineEdit* edCustomLanguage = nullptr;
  // Feature page
  QRadioButton* rbExistingFeature = nullptr;
  QComboBox* cmbExistingFeature = nullptr;
  QRadioButton* rbKern = nullptr;
  QRadioButton* rbMark = nullptr;
  QRadioButton* rbMkmk = nullptr;
  QRadioButton* rbSubs = nullptr;
  QRadioButton* rbSmcp = nullptr;
  QRadioButton* rbLiga = nullptr;
  QRadioButton* rbKnownFeature = nullptr;
  QComboBox* cmbKnownFeature = nullptr;
  QRadioButton* rbCustomFeature = nullptr;
  QLineEdit* edCustomFeature = nullptr;
  // Lookup page: "Existing lookup", then the thirteen types with their lookup kinds.
  QRadioButton* rbExistingLookup = nullptr;
  QComboBox* cmbExistingLookup = nullptr;
  QList<QRadioButton*> fTypeButtons;
  QList<int> fTypeKinds;

 private:
  void ShowPage(int aPage);
  void RefreshScriptHint();
  void FillExistingFeatures();
  void FillExistingLookups();
  void CheckLookupButton(QRadioButton* aButton);
  QRadioButton* TypeButton(int aKind) const;
  bool ReadScriptTag(uint32_t& aTag) const;
  bool ReadLanguageTag(uint32_t& aTag) const;
  bool ReadFeatureTag(uint32_t& aTag) const;
  void NextScript();
  void NextLanguage();
  void NextFeature();
  void NextLookup();

  TOpenTypeFeatureSet* fFeatureSet = nullptr;
  int fStartTab = 0;
  uint32_t fEnumS = 0;
  int32_t fLookupIndex = -2;
};

}  // namespace qm
