#pragma once
// The small dialogs of the feature-parameter pages: a subfamily name of the
// optical-size feature, a stylistic-set or character-variant description,
// a character variant's label, tooltip and sample text, and one naming
// field edited on its own. The add dialogs pick a Windows language (chosen
// from the list or typed as a number) and refuse a language and key the
// list already holds; the opener makes the records.
#include "foundation/gui/forms.bvbase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class TNameInfoList;
class TOpenTypeFeatureList;

// The language box of the add dialogs: the 205 Windows languages, 1033 chosen.
class TFPLanguageBox {
 public:
  explicit TFPLanguageBox(QWidget* aParent);
  QComboBox* Box() const { return fBox; }
  // The chosen entry's language ID, else the text as a number, else -1.
  int32_t LanguageID() const;

 private:
  QComboBox* fBox;
};

class TAddFPSizeNameForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TAddFPSizeNameForm(QWidget* aOwner = nullptr);
  void Initialize() {}
  void Finalize() {}
  void done(int aResult) override;
  int32_t LanguageID() const { return fLanguage.LanguageID(); }
  QString Content() const;

  TNameInfoList* Names = nullptr;
  QComboBox* cmbLanguage = nullptr;
  QLineEdit* edContent = nullptr;
  QPushButton* btnOK = nullptr;

 private:
  TFPLanguageBox fLanguage;
};

// Which names the dialog edits (the layout model has its own TFeatureParamType).
enum class TFeatureParamNameType { fptStylisticSet, fptCharacterVariant };

class TAddFPStylisticSetNameForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TAddFPStylisticSetNameForm(QWidget* aOwner = nullptr);
  void Initialize();
  void Finalize() {}
  void done(int aResult) override;
  int32_t LanguageID() const { return fLanguage.LanguageID(); }
  // The set number, or 100 to 1099 for variants 1 to 1000; -1 when nothing is chosen.
  int32_t NameID() const;
  QString Content() const;

  TNameInfoList* Names = nullptr;
  TOpenTypeFeatureList* Features = nullptr;
  TFeatureParamNameType FeatureParamType = TFeatureParamNameType::fptStylisticSet;
  QComboBox* cmbLanguage = nullptr;
  QLabel* lblSet = nullptr;
  QComboBox* cmbSet = nullptr;
  QLineEdit* edContent = nullptr;
  QPushButton* btnOK = nullptr;

 private:
  TFPLanguageBox fLanguage;
};

class TAddFPCVLTSForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TAddFPCVLTSForm(QWidget* aOwner = nullptr);
  void Initialize();
  void Finalize() {}
  void done(int aResult) override;
  int32_t LanguageID() const { return fLanguage.LanguageID(); }

  TNameInfoList* Names = nullptr;
  // The opener supplies the language and fills the edits itself.
  bool EditMode = false;
  QLabel* lblLanguage = nullptr;
  QComboBox* cmbLanguage = nullptr;
  QLineEdit* edLabel = nullptr;
  QLineEdit* edTooltip = nullptr;
  QLineEdit* edSample = nullptr;
  QPushButton* btnOK = nullptr;

 private:
  TFPLanguageBox fLanguage;
};

class TBasicEditForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TBasicEditForm(QWidget* aOwner = nullptr);
  QLineEdit* edContent = nullptr;
  QPushButton* btnOK = nullptr;
};

// The text edited in TBasicEditForm under aCaption; false, aText unchanged,
// unless closed with OK.
bool EditNamingField(const QString& aCaption, QString& aText);

}  // namespace qm
