#pragma once
// The missing-glyphs dialog: the missing members of one category with a
// preview, a glyph name and details, filtered by a text; the user picks the
// members to add.
#include <vector>

#include "document/missingmember.h"
#include "foundation/gui/forms.bvbase.h"
#include "overview/missingmembers.view.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace qm {

class TAbstractCategory;
class TFontContainer;

class TFormMissingGlyphs : public TBVBaseForm {
 public:
  explicit TFormMissingGlyphs(QWidget* aOwner = nullptr);

  void Initialize(const TAbstractCategory& aCategory, TFontContainer& aFontContainer);
  // The members of the selected rows, in row order.
  void GetCheckedMembers(TMissingMembers& aMembers) const;

  QLabel* Header() const { return lblHeader; }
  QLineEdit* Filter() const { return edFilter; }
  QTreeWidget* Members() const { return tvMembers; }
  QPushButton* SelectAllButton() const { return btnSelectAll; }
  QLabel* CountLabel() const { return lblCount; }
  QPushButton* AddButton() const { return btnOK; }
  QPushButton* CancelButton() const { return btnCancel; }
  // Names the members that have no row; hidden when there are none.
  QLabel* Warning() const { return lblWarning; }
  const TMissingGlyphItems& Items() const { return fItems; }

 private:
  void Rebuild();
  void UpdateCount();
  void SelectAllShown();

  QLabel* lblHeader;
  QLineEdit* edFilter;
  QTreeWidget* tvMembers;
  QPushButton* btnSelectAll;
  QLabel* lblCount;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QLabel* lblWarning;
  TMissingGlyphItems fItems;
  // Per tree row in display order: the index of its item.
  std::vector<int> fVisibleMap;
  bool fRebuilding = false;
};

// Shows the dialog modally; true with the picked members in aMembers when
// confirmed with at least one picked.
bool ShowMissingGlyphsDialog(QWidget* aOwner, const TAbstractCategory& aCategory, TFontContainer& aFontContainer,
                             TMissingMembers& aMembers);

}  // namespace qm
