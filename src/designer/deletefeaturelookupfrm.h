#pragma once
// How a feature or lookup of the feature-set tree is deleted, and the tree's
// yes/no questions before it deletes a script, language system or variation.
// ConfirmDeleteFeature and ConfirmDeleteLookup answer 0 (remove this one
// reference), 1 (remove every reference) or 2 (delete the item), -1 when
// the dialog was not closed with OK; without the single-reference option
// the answers keep those meanings.
#include <QSet>

#include "foundation/gui/forms.bvbase.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace qm {

enum class TDeleteConfirmationType { dctLookup, dctFeature };
enum TDeleteConfirmationOpt { dcoNoSingleRefDelete };
using TDeleteConfirmationOpts = QSet<TDeleteConfirmationOpt>;

class TDeleteFeatureLookupForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TDeleteFeatureLookupForm(QWidget* aOwner = nullptr);
  void Initialize(TDeleteConfirmationType aType, const TDeleteConfirmationOpts& aOpts);
  int ItemIndex() const;
  void SetItemIndex(int aIndex);
  int OptionCount() const;
  QString OptionText(int aIndex) const;

  QGroupBox* rgOptions = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  QVBoxLayout* fOptionsLayout = nullptr;
  QButtonGroup* fGroup = nullptr;
  QList<QRadioButton*> fOptions;
};

int ConfirmDeleteLookup(const TDeleteConfirmationOpts& aOpts);
int ConfirmDeleteFeature(const TDeleteConfirmationOpts& aOpts);
bool ConfirmDeleteScript();
bool ConfirmDeleteLanguage();
bool ConfirmDeleteVariation();

}  // namespace qm
