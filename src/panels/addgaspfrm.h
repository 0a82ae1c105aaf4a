#pragma once
// The dialog that inserts one gasp range or edits one: its upper limit and
// the four rendering flags. It changes nothing itself; the caller applies
// the result as one font-manager step.
#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qm {

class TGaspRanges;

class TAddGaspForm : public TBVBaseForm {
 public:
  explicit TAddGaspForm(QWidget* aOwner = nullptr);

  // Set by the caller before Initialize.
  const TGaspRanges* GaspRanges = nullptr;
  // -1 inserts a range, else the position of the range edited.
  int GaspRangeIndex = -1;
  // The values edited: read on Initialize (an insert keeps the limit the
  // caller left), written by Finalize.
  int RangeMaxPPEM = 0;
  int RangeGaspBehavior = 0;

  void Initialize();
  // After OK: the limit from its box, the flags from the four boxes.
  void Finalize();
  // Documentation pictures: limit 14, both grid-fitting boxes, focus on OK.
  void PrepareScreenshot();

  QLineEdit* edUpperLimit = nullptr;
  QCheckBox* cbStandardGridfitting = nullptr;
  QCheckBox* cbStandardGrayscale = nullptr;
  QCheckBox* cbClearTypeGridfitting = nullptr;
  QCheckBox* cbClearTypeSmoothing = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

  static constexpr int HelpContext = 288;
};

}  // namespace qm
