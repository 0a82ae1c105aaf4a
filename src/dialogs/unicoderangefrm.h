#pragma once
// The dialog in which the user sets the 128 Unicode-range bits of the font's
// OS/2 table. The caller sets OS2Version and UnicodeRanges, calls Initialize,
// shows the dialog and, after OK, reads UnicodeRanges back.
#include <functional>

#include "fontdata/ranges.unicode.h"
#include "foundation/gui/forms.bvbase.h"

class QListWidget;
class QPushButton;
class QWidget;

namespace qm {

class TUnicodeRangeForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TUnicodeRangeForm(QWidget* aOwner = nullptr);

  // Chooses the table of range names: 0 none, 1 to 3 that version's, 4 and later the current one.
  int32_t OS2Version = 0;
  TUnicodeRanges UnicodeRanges;
  static constexpr int HelpContext = 101;
  // Opens the help topic; without a handler the topic's page is opened.
  std::function<void(int aHelpContext)> OnHelp;

  void Initialize(bool aSort);
  void ShowRangeNames(bool aSort);
  void ShowRangeBits();
  // The bit an item of the list edits.
  int ItemBit(int aRow) const;
  // Escape closes with Cancel.
  void reject() override;

  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;
  QWidget* pnlMain = nullptr;
  QListWidget* clbRanges = nullptr;

 private:
  void btnOKClick();
  void btnHelpClick();
};

// Bit b of the 128 lies in word b div 32 at position b mod 32.
bool UnicodeRangeBit(const TUnicodeRanges& aRanges, int aBit);
void SetUnicodeRangeBit(TUnicodeRanges& aRanges, int aBit, bool aOn);

}  // namespace qm
