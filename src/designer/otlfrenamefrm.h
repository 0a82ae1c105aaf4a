#pragma once
// Gives a feature or a lookup of a feature set a new name that no other
// feature (lookup) has, compared without regard to case and blanks at the
// ends. A refused name is taken back and the dialog stays open; a feature's
// new name re-sorts the feature list in natural order.
#include "foundation/gui/forms.bvbase.h"

class QLineEdit;
class QPushButton;

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureSet;

class TOTLFRenameForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TOTLFRenameForm(QWidget* aOwner = nullptr);

  void Initialize();
  void Finalize() {}
  void done(int aResult) override;

  TOpenTypeFeatureSet* fFeatureSet = nullptr;
  TOpenTypeFeature* fFeature = nullptr;
  TAbstractFeatureSetLookup* fLookup = nullptr;

  QLineEdit* edCustom = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  bool Apply();
  QString fOriginalName;
};

}  // namespace qm
