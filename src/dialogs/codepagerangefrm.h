#pragma once
// "Code Page Range Settings": the 64 OS/2 code-page bits as a check list.
// The caller sets the two words, runs the dialog and on OK reads them back.
#include <functional>

#include "fontdata/ranges.codepages.h"
#include "foundation/gui/forms.bvbase.h"

class QListWidget;
class QPushButton;

namespace qm {

bool CodePageRangeBit(const TCodePageRanges& aRanges, int aBit);
void SetCodePageRangeBit(TCodePageRanges& aRanges, int aBit, bool aOn);

class TCodePageRangeForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TCodePageRangeForm(QWidget* aOwner = nullptr);

  TCodePageRanges CodePageRanges;
  static constexpr int HelpContext = 101;
  // Opens the help topic; without a handler the user manual is opened.
  std::function<void(int aHelpContext)> OnHelp;

  // The 64 names, checked by the bits; sorted by name when aSort.
  void Initialize(bool aSort);
  // The bit an item of the list edits.
  int ItemBit(int aRow) const;
  // Escape closes with Cancel, the words untouched.
  void reject() override;

  QListWidget* clbRanges = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 private:
  void btnOKClick();
};

}  // namespace qm
