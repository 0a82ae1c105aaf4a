#pragma once
// Changes the tag of one script, language system or feature: the default
// tag, one of the registered tags or a typed one. Tags stay unique, and the
// default script carries only the default language system. A refused tag
// (or an unchanged one) keeps the dialog open; every change is made only on
// the way to OK.
#include "foundation/gui/forms.bvbase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {

class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;

class TChangeTagForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TChangeTagForm(QWidget* aOwner = nullptr);

  void Initialize();
  void Finalize() {}
  void done(int aResult) override;

  // Set before Initialize: a feature, or a language system with its script, or a script.
  TOpenTypeFeatureSet* fFeatureSet = nullptr;
  TOpenTypeFeature* fFeature = nullptr;
  TOpenTypeFeatureLanguage* fLanguage = nullptr;
  TOpenTypeFeatureScript* fScript = nullptr;

  QRadioButton* rbDefault = nullptr;
  QRadioButton* rbPredefined = nullptr;
  QRadioButton* rbCustom = nullptr;
  QComboBox* lbPredefined = nullptr;
  QLineEdit* edCustom = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  bool Apply();
  bool ApplyScript(uint32_t aTag);
  bool ApplyLanguage(uint32_t aTag);
  bool ApplyFeature(uint32_t aTag);
};

}  // namespace qm
