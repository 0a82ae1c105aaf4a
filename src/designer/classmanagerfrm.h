#pragma once
// The class manager: the designer's dialog for the glyph classes of its
// working feature set. It edits a private copy (filled when the form is
// first shown) and hands it back only through Finalize after OK, so Cancel
// leaves the designer's set as it was. Classes are added, duplicated,
// renamed, deleted (with their rules, or broken up into single-glyph
// entries), reordered and cleaned up; members are added, removed, moved and
// sorted. Also here: the small choice dialog of how to delete.
#include <QString>

#include <memory>
#include <vector>

#include "foundation/gui/forms.bvbase.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace qm {

class TGlyphClass;
class TGlyphContainer;
class TGlyphContainerList;
class TGlyphPainterListView;
class TKerningSetGroupTree;
class TListBoxGlyphPainterSingle;
class TOpenTypeFeatureSet;
class TSelectedGlyphList;
class TTrueTypeFontManager;

class TDeleteKernGroupForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TDeleteKernGroupForm(QWidget* aOwner = nullptr);
  // 0: delete the rules that use the class; 1: break them up into entries
  // for the class's single glyphs.
  int DeleteOption() const;

  QGroupBox* rgDeleteOption = nullptr;
  QRadioButton* rbDelete = nullptr;
  QRadioButton* rbBreakUp = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

class TClassManagerForm : public TBVBaseForm {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 336;

  TClassManagerForm(TTrueTypeFontManager& aFontManager, TOpenTypeFeatureSet& aFeatureSet);
  ~TClassManagerForm() override;

  void Initialize() {}
  // The copy's whole content replaces the designer's set.
  void Finalize();
  void PrepareScreenshot(int aIndex);

  TTrueTypeFontManager& FontManager() const { return fFontManager; }
  TOpenTypeFeatureSet& FeatureSet() const { return *fFeatureSet; }
  TKerningSetGroupTree* Tree() const { return fTree; }
  TGlyphClass* ActiveGroup() const { return fActiveGroup; }
  // Before the form is shown: the class (of the designer's set) to select first.
  void SetActiveGroup(TGlyphClass* aValue) { fActiveGroup = aValue; }
  // The glyphs of the member rows, in row order.
  const std::vector<TGlyphContainer*>& MemberRows() const { return fMemberRows; }
  QList<int> SelectedMemberRows() const;
  void UpdateActions();

  QLineEdit* edFilter = nullptr;
  QGroupBox* gbClasses = nullptr;
  QLabel* lblName = nullptr;
  QLabel* lblSource = nullptr;
  TGlyphPainterListView* lbGlyphsMembers = nullptr;
  QToolBar* tbClasses = nullptr;
  QToolBar* tbMembers = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

  QAction* acAddClass = nullptr;
  QAction* acDuplicateClass = nullptr;
  QAction* acDelClass = nullptr;
  QAction* acRename = nullptr;
  QAction* acGroupsSort = nullptr;
  QAction* acGroupMoveUp = nullptr;
  QAction* acGroupMoveDown = nullptr;
  QAction* acCleanup = nullptr;
  QAction* acAddMembers = nullptr;
  QAction* acDeleteMembers = nullptr;
  QAction* acMemberMoveUp = nullptr;
  QAction* acMemberMoveDown = nullptr;
  QAction* acSort = nullptr;
  QAction* acEditSelectAll = nullptr;

 protected:
  // The font manager's modal glyph picker for kerning classes, at its
  // current layer instance, with the glyphs already members (or none). The
  // picker comes with the font dialogs; until then there is none, and the
  // two commands that need it stay disabled.
  virtual bool HasMemberPicker() const { return false; }
  virtual bool PickMembers(const TGlyphContainerList* aExisting, TSelectedGlyphList& aGlyphs);
  // A one-line input box; false when cancelled.
  virtual bool InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue);
  // The delete choice dialog, modal; false when cancelled.
  virtual bool AskDeleteOption(int& aOption);

  void showEvent(QShowEvent* aEvent) override;
  bool eventFilter(QObject* aObject, QEvent* aEvent) override;

 private:
  void FormShow();
  void RecountReferences();
  void RefreshMembers(bool aKeepMember);
  void GroupChange(TGlyphClass* aGroup);
  void SelectMemberRow(int aRow);
  int SingleSelectedMember() const;

  void AddClass();
  void DuplicateClass();
  void Rename();
  void DeleteClass();
  void Cleanup();
  void ToggleSorted();
  void MoveClass(int aDelta);
  void AddMembers();
  void DeleteMembers();
  void MoveMember(int aDelta);
  void SortMembers();
  void SelectAll();

  TTrueTypeFontManager& fFontManager;
  TOpenTypeFeatureSet& fOriginalSet;
  std::unique_ptr<TOpenTypeFeatureSet> fFeatureSet;
  TKerningSetGroupTree* fTree = nullptr;
  TGlyphClass* fActiveGroup = nullptr;
  std::unique_ptr<TListBoxGlyphPainterSingle> fPainter;
  std::vector<TGlyphContainer*> fMemberRows;
  bool fShown = false;
};

}  // namespace qm
