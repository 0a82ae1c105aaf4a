#pragma once
// The designer's pages for rule-based subtables: the chained context page
// (context and chaining context lookups of both tables: a rule box, the
// rule's backtrack, input and lookahead lists, its nested lookups with their
// sequence index, and the subtable-wide include lists) and the reverse
// chaining page (backtrack, lookahead and the single substitutions that do
// the replacement). The pages change the working copy only through their
// editors, inside the window's update brackets; a list filled by a refresh
// never writes its selection back.
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDialog;
class QLabel;
class QListWidget;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace qm {

class TAbstractFeatureSetLookup;
class TActiveChainedContextData;
class TContextSubstTableList;
class TActiveGSUBReverseData;
class TGlyphClass;
class TGlyphClassReferenceList;
class TGlyphPainterListView;
class TListBoxGlyphPainterSingleGroup;
class TOpenTypeDesignerForm;
class TSelectLookupTableForm;

// One owner-drawn class list with its painter and tool bar.
struct TContextClassList {
  TGlyphPainterListView* List = nullptr;
  std::unique_ptr<TListBoxGlyphPainterSingleGroup> Painter;
  QAction* Add = nullptr;
  QAction* Delete = nullptr;
  QAction* MoveUp = nullptr;
  QAction* MoveDown = nullptr;
  QAction* ClassEdit = nullptr;
  // The row shown selected; -1 for none.
  int Row() const;
  void Fill(int aCount, int aSelected);
  TContextClassList();
  ~TContextClassList();
};

// Hooks shared by both pages; tests replace them.
struct TContextPageHooks {
  // Runs a prepared dialog (the nested-lookup choice, the rule manager)
  // modally; true on OK.
  std::function<bool(QDialog& aDialog)> RunDialog;
  // Asks for one glyph or class (preselected aClass); a chosen glyph comes
  // back as its one-glyph class. False when cancelled.
  std::function<bool(TGlyphClass*& aClass, bool aAllowClass0)> PickClass;
  // The class manager on one class (the window's); "Edit Class" stays
  // disabled without it.
  std::function<void(TGlyphClass* aClass)> EditClass;
};

class TChainedContextPage : public QWidget {
  Q_OBJECT
 public:
  TChainedContextPage(TOpenTypeDesignerForm& aForm, TActiveChainedContextData& aEditor);
  ~TChainedContextPage() override;

  TContextPageHooks Hooks;

  // The page refresh, inside the window's view update.
  void UpdateViewChain();

  // Selection handlers (each passes the control's row to the editor).
  void cbChainRulesChange();
  void lbChainBackClick();
  void lbChainBackExclClick();
  void lbChainInputClick();
  void lbChainInputExclClick();
  void lbChainAheadClick();
  void lbChainAheadExclClick();
  void lbChainSubstClick();
  void seSequenceIndexChange();

  QTabWidget* PageControl1 = nullptr;
  QLabel* lblRules = nullptr;
  QComboBox* cbChainRules = nullptr;
  QToolButton* spbManageChainRules = nullptr;
  TContextClassList Back, Input, Ahead, BackExcl, InputExcl, AheadExcl;
  TGlyphPainterListView*& lbChainBack = Back.List;
  TGlyphPainterListView*& lbChainInput = Input.List;
  TGlyphPainterListView*& lbChainAhead = Ahead.List;
  TGlyphPainterListView*& lbChainBackExcl = BackExcl.List;
  TGlyphPainterListView*& lbChainInputExcl = InputExcl.List;
  TGlyphPainterListView*& lbChainAheadExcl = AheadExcl.List;
  QLabel* lblChainTables = nullptr;
  QListWidget* lbChainSubst = nullptr;
  QLabel* lblSequenceIndex = nullptr;
  QSpinBox* seSequenceIndex = nullptr;
  QAction* acSubstAdd = nullptr;
  QAction* acSubstDelete = nullptr;
  QAction* acSubstMoveUp = nullptr;
  QAction* acSubstMoveDown = nullptr;
  QAction* acSubstSelect = nullptr;
  QAction* acSubstCodeEditor = nullptr;

 private:
  void Build();
  void RebuildChainRules();
  void UpdateActions();
  bool Quiet() const;
  // Runs aEdit inside the window's update bracket.
  void Edit(bool aHasChanged, const std::function<void()>& aEdit);
  void AddTo(TContextClassList& aList, bool aAllowClass0, const std::function<void(TGlyphClass*)>& aAdd);
  void AddSubstTables();
  const TContextSubstTableList* ChainTables() const;
  void GoToSubst();
  void OpenSubstInCodeEditor();
  void ManageRules();

  TOpenTypeDesignerForm& fForm;
  TActiveChainedContextData& fEditor;
};

class TRevChainContextPage : public QWidget {
  Q_OBJECT
 public:
  TRevChainContextPage(TOpenTypeDesignerForm& aForm, TActiveGSUBReverseData& aEditor);
  ~TRevChainContextPage() override;

  TContextPageHooks Hooks;

  void UpdateViewReverse();
  void lbRevChainedBackTrackClick();
  void lbRevChainedLookaheadClick();
  void lbRevChainSubstClick();

  TContextClassList Back, Ahead;
  TGlyphPainterListView*& lbRevChainedBackTrack = Back.List;
  TGlyphPainterListView*& lbRevChainedLookahead = Ahead.List;
  QListWidget* lbRevChainSubst = nullptr;
  QAction* acRevSubstAdd = nullptr;
  QAction* acRevSubstDelete = nullptr;
  QAction* acRevSubstMoveUp = nullptr;
  QAction* acRevSubstMoveDown = nullptr;
  QAction* acRevSubstSelect = nullptr;
  QAction* acRevCodeEditor = nullptr;

 private:
  void Build();
  void RebuildReverseLists();
  bool Quiet() const;
  void Edit(bool aHasChanged, const std::function<void()>& aEdit);
  void AddTo(TContextClassList& aList, const std::function<void(TGlyphClass*)>& aAdd);
  void AddSubstTables();

  TOpenTypeDesignerForm& fForm;
  TActiveGSUBReverseData& fEditor;
};

// The lookups the nested-lookup dialog leaves out for a context lookup of
// aActive: the lookup itself, those of the other table and unknown ones.
void ExcludeForContextTables(TSelectLookupTableForm& aForm, const TAbstractFeatureSetLookup* aActive);
// For a reverse rule: all but single substitutions, and those already in it.
void ExcludeForReverseTables(TSelectLookupTableForm& aForm, const TContextSubstTableList& aInRule);

}  // namespace qm
