#pragma once
// The feature code editor: a modal window that shows a whole feature set,
// one lookup or a source file as feature-file or VOLT text, checks it and
// compiles it on the compiler thread behind the progress dialog. It never
// changes the set it is given; the opener reads FeatureSetOutput or
// LookupOutput after OK. OK compiles and stays open when that fails. A
// successful OK compile of the whole set hands the opener one edit, the set
// with the document changes the source makes (names, table values,
// masters), which the font manager applies as one undo step; one of a
// lookup applies its document changes at once as one undo step. A syntax
// check, a failed or a cancelled compile applies nothing.
//
// Search state (options, texts, histories) is shared by every editor window
// for the life of the process and is not stored.
#include <functional>
#include <memory>
#include <vector>

#include "featurecode/framework/compiler.messages.h"
#include "featurecode/otlf.compiler.h"
#include "foundation/gui/forms.bvbase.h"
#include "layout/featureset.h"
#include "platform/widgets/textboxes.h"

class QAction;
class QComboBox;
class QCompleter;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTimer;
class QToolBar;

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeatureEditorSettings;
class TSynFEASyn;
class TSynVoltSyn;
class TTextSearchDialog;
class TTrueTypeFontManager;

// The source control: a plain text edit with a line-number gutter; Ctrl with
// the wheel goes to OnCtrlWheel instead of scrolling.
class TCodeEdit : public TPlainTextBox {
  Q_OBJECT
 public:
  explicit TCodeEdit(QWidget* aOwner);

  void SetGutterVisible(bool aValue);
  bool GutterVisible() const { return fGutterVisible; }
  void SetGutterColors(const QColor& aText, const QColor& aBack);
  int GutterWidth() const;
  QWidget* Gutter() const { return fGutter; }
  // Text and background of the edit area.
  void SetColors(const QColor& aText, const QColor& aBack);

  // The wheel's delta; the event is swallowed.
  std::function<void(int aDelta)> OnCtrlWheel;
  // Ctrl+Space and a typed ".".
  std::function<void()> OnCompletionRequest;
  // Set while the completion list shows: its keys go to it.
  std::function<bool()> CompletionVisible;
  // An end-of-token character typed while the list shows: the chosen entry
  // is inserted before the character.
  std::function<void()> OnCompleteNow;

  void PaintGutter(QPaintEvent* aEvent);

 protected:
  void resizeEvent(QResizeEvent* aEvent) override;
  void wheelEvent(QWheelEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;

 private:
  void UpdateGutterWidth();
  void UpdateGutter(const QRect& aRect, int aDy);

  QWidget* fGutter;
  bool fGutterVisible = true;
  QColor fGutterText{0x80, 0x80, 0x80};
  QColor fGutterBack{0xF4, 0xF4, 0xF4};
  QFont fGutterFont;
};

// The search state all editor windows share.
struct TCodeSearchState {
  bool Backwards = false;
  bool CaseSensitive = false;
  bool FromCaret = false;
  bool SelectedOnly = false;
  bool WholeWords = false;
  bool RegularExpression = false;
  bool TextAtCaret = false;
  QString SearchText;
  QString SearchTextHistory;  // lines joined by CR LF
  QString ReplaceText;
  QString ReplaceTextHistory;
};

// Whether the code editor can take aLookup alone: it needs a subtable, and a
// reverse chaining lookup compiles only with the whole set. aReason, when
// given, receives why a lookup with subtables is refused (empty otherwise).
bool CodeEditorCanEditLookup(const TAbstractFeatureSetLookup* aLookup, QString* aReason = nullptr);
// An action that opens the code editor on aLookup: enabled when it can, its
// hint aHint or the reason for the refusal.
void EnableLookupCodeEditorAction(QAction* aAction, const TAbstractFeatureSetLookup* aLookup, const QString& aHint);

class TCodeEditorForm : public TBVBaseForm {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 306;

  // Neither the manager nor the set is owned.
  TCodeEditorForm(QWidget* aOwner, TTrueTypeFontManager* aFontManager, TOpenTypeFeatureSet* aFeatureSet);
  ~TCodeEditorForm() override;

  void Initialize();
  void Finalize() {}
  void PrepareScreenshot(int aIndex);

  // Set before Initialize: the file mode and the lookup mode.
  const QString& Filename() const { return fFilename; }
  void SetFilename(const QString& aFileName) { fFilename = aFileName; }
  TAbstractFeatureSetLookup* ActiveLookup() const { return fActiveLookup; }
  void SetActiveLookup(TAbstractFeatureSetLookup* aLookup) { fActiveLookup = aLookup; }

  // After OK. The lookup stands in the given set and is the opener's; the
  // feature set stays the editor's until it is freed.
  TAbstractFeatureSetLookup* LookupOutput() const { return fLookupOutput; }
  // The compiled lookup, which the editor then no longer deletes.
  TAbstractFeatureSetLookup* TakeLookupOutput() {
    fLookupTaken = true;
    return fLookupOutput;
  }
  TOpenTypeFeatureSet* FeatureSetOutput() const { return fFeatureSetOutput.FeatureSet.get(); }
  // The whole set's compile of OK with its document changes, for the
  // manager's ApplyFeatureCodeEdit; the editor keeps nothing of it.
  TFeatureCodeEdit TakeFeatureCodeEdit() { return std::move(fFeatureSetOutput); }

  TTrueTypeFontManager* FontManager() const { return fFontManager; }
  TOpenTypeCompilerType CompilerType() const { return fCompilerType; }
  int TextSize() const;
  TOpenTypeFeatureEditorSettings& CodeSettings() const { return *fCodeSettings; }
  // The texts of the completion list, in order.
  QStringList CompletionEntries() const;

  // The commands.
  void SyntaxCheck();
  // True when the compile succeeded.
  bool Compile();
  void Search();
  void Replace();
  void SearchNext();
  void SearchPrevious();
  void CopyOutput();
  // The output line's position, when it has one, in the source editor.
  void GotoOutputLine(int aRow);
  void ChangeTextSize(int aWheelDelta);
  void ApplySettings();
  // The caret's line and column into the status bar.
  void UpdateCaretPosition();
  // The compiler thread's message handler (main thread), and what every
  // compile and check begins with.
  void AddMessage(TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol);
  void ClearOutput();

  static TCodeSearchState& SearchState();
  // Opens the designer settings dialog on its code editor page with the
  // editor's settings and gives true after OK; while unset, Settings is
  // disabled.
  using TSettingsDialogRunner = std::function<bool(QWidget* aOwner, TOpenTypeFeatureEditorSettings& aSettings)>;
  static void SetSettingsDialogRunner(TSettingsDialogRunner aRunner);

  void done(int aResult) override;

  QToolBar* tbMain = nullptr;
  QComboBox* cbCompilerSyntax = nullptr;
  TCodeEdit* mmoSource = nullptr;
  QStatusBar* sbMain = nullptr;
  QLabel* lblCaretPosition = nullptr;
  QGroupBox* gbOutput = nullptr;
  QListWidget* lbOutput = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;
  QCompleter* fCompletion = nullptr;

  QAction* acCodeSyntaxCheck = nullptr;
  QAction* acCodeCompile = nullptr;
  QAction* acCodeCut = nullptr;
  QAction* acCodeCopy = nullptr;
  QAction* acCodePaste = nullptr;
  QAction* acCodeUndo = nullptr;
  QAction* acCodeDelete = nullptr;
  QAction* acCodeSearch = nullptr;
  QAction* acCodeSearchNext = nullptr;
  QAction* acCodeSearchPrev = nullptr;
  QAction* acCodeSearchReplace = nullptr;
  QAction* acCodeIgnoreUnknownGlyphs = nullptr;
  QAction* acCodeCaseSensitive = nullptr;
  QAction* acCodeUseGlyphIds = nullptr;
  QAction* acSettings = nullptr;
  QAction* acCopyOutput = nullptr;

 protected:
  // The whole given set as source in the current syntax (tests replace it).
  virtual QString WriteFeatureSetSource();
  // The stored placement when first shown.
  void showEvent(QShowEvent* aEvent) override;

 private:
  void BuildActions();
  void BuildControls();
  void LoadSource();
  void SyntaxChanged(int aIndex);
  void GotoPosition(int32_t aLine, int32_t aCol);
  // One compile or check; aApply: OK's compile, whose document changes are applied.
  bool RunCompiler(bool aCheckOnly, bool aApply);
  // The compiled lookup no one took, out of the set with what its compile made.
  void DiscardLookupOutput();
  // The same; what raises becomes an error line of the output.
  bool RunCompilerGuarded(bool aCheckOnly, bool aApply);
  void FillCompletionList();
  void CompleteAtCaret();
  void InsertCompletion(const QModelIndex& aIndex);
  QString ProposedSearchText() const;
  void RunSearchDialog(TTextSearchDialog& aDialog, bool aReplace);
  // Step 3 of a search: every option from the shared state.
  void DoSearch(bool aBackwards, bool aReplace);
  void UpdateActions();
  void OpenSettings();

  QString fFilename;
  TTrueTypeFontManager* fFontManager;
  TOpenTypeFeatureSet* fFeatureSet;
  TOpenTypeCompilerType fCompilerType = TOpenTypeCompilerType::dcFEA;
  TAbstractFeatureSetLookup* fActiveLookup = nullptr;
  QStringList fActiveScript;
  TAbstractFeatureSetLookup* fLookupOutput = nullptr;
  // The lookups and classes fLookupOutput's compile made, which go with it.
  TLookupCompileAdditions fLookupOutputAdditions;
  TFeatureCodeEdit fFeatureSetOutput;
  std::unique_ptr<TOpenTypeFeatureEditorSettings> fCodeSettings;
  std::vector<std::unique_ptr<TLineColItem>> fLineColItems;
  std::unique_ptr<TSynFEASyn> fFEASyn;
  std::unique_ptr<TSynVoltSyn> fVOLTSyn;
  QStandardItemModel* fCompletionModel = nullptr;
  QTimer* fCaretTimer = nullptr;
  bool fSearchFromCaret = false;
  bool fAutoJumpToFirstError = false;
  bool fLookupTaken = false;
  bool fShown = false;  // a window never shown keeps the stored placement
};

}  // namespace qm
