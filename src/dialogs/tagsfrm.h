#pragma once
// "Tags Settings": the font's glyph tags edited on a copy (add, delete,
// reorder, colour and description); the caller stores the copy after OK.
#include <QColor>
#include <functional>

#include "fontdata/tagsettings.h"
#include "foundation/gui/forms.bvbase.h"

class QAction;
class QComboBox;
class QPushButton;
class QToolBar;
class QTreeWidget;

namespace qm {

class TFontContainer;

class TTagsForm : public TBVBaseForm {
 public:
  explicit TTagsForm(QWidget* aOwner = nullptr);

  // The copy starts as the document's list, its ids renumbered by position.
  void Initialize(TFontContainer& aFontContainer);
  void Finalize() {}
  // The edited list, read after OK.
  const TTagSettings& Tags() const { return fTags; }
  TTagEntry* SelectedTag() const { return fSelectedTag; }

  // The colour button's colour; a change by the user recolours the selected tag.
  QColor ButtonColor() const { return fButtonColor; }
  void SetButtonColor(const QColor& aColor);
  // Runs the colour dialog (tests replace it); true with the chosen colour.
  std::function<bool(QColor& aColor)> ChooseColor;

  // The help topic of Help; OnHelp answers it (the user manual without one).
  static constexpr int HelpContext = 336;
  std::function<void(int aHelpContext)> OnHelp;

  QTreeWidget* vstTags;
  QPushButton* btnColor;
  QComboBox* cbName;
  QToolBar* tbMembers;
  QAction* acAdd;
  QAction* acDelete;
  QAction* acMoveUp;
  QAction* acMoveDown;
  QAction* acCleanup;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 private:
  void FillRows();
  void UpdateTagControls();
  void Add();
  void Delete();
  void MoveSelected(int aBy);
  void ShowButtonColor(const QColor& aColor);
  // The rows selected, by position.
  QList<int> SelectedRows() const;

  TFontContainer* fFontContainer = nullptr;
  TTagSettings fTags;
  TTagEntry* fSelectedTag = nullptr;
  bool fUpdating = false;
  QColor fButtonColor;
};

}  // namespace qm
