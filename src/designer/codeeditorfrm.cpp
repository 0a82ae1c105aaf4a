#include "designer/codeeditorfrm.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "designer/codeeditorsettings.h"
#include "designer/designer.texts.h"
#include "designer/syntaxscanners.h"
#include "designer/textsearchfrms.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/utils.loop.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontmanager/truetypefontmanager.dialogsteps.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/dialogs.progress.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/gui/forms.placement.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.lookuptypes.h"
#include "platform/widgets/messagedialog.h"

namespace qm {

namespace {

const QString kCodeEditorCaption = QStringLiteral("OpenType Layout Feature Code Editor");
const QString kCodeEditorPlacementKey = QStringLiteral("OTLCE");
constexpr int kMinTextSize = 5;
constexpr int kMaxTextSize = 63;
// The output line's index into the position list, plus one.
constexpr int kPositionRole = Qt::UserRole + 1;
// What choosing a completion entry inserts.
constexpr int kInsertRole = Qt::UserRole + 2;

TCodeEditorForm::TSettingsDialogRunner& SettingsRunner() {
  static TCodeEditorForm::TSettingsDialogRunner runner;
  return runner;
}

bool IsCompletionChar(QChar aChar) {
  return aChar.isLetterOrNumber() || aChar == u'_' || aChar == u'.' || aChar == u'-' || aChar == u'@';
}

}  // namespace

// ---- the source control

class TCodeGutter : public QWidget {
 public:
  explicit TCodeGutter(TCodeEdit* aEdit) : QWidget(aEdit), fEdit(aEdit) {}
  QSize sizeHint() const override { return QSize(fEdit->GutterWidth(), 0); }

 protected:
  void paintEvent(QPaintEvent* aEvent) override { fEdit->PaintGutter(aEvent); }

 private:
  TCodeEdit* fEdit;
};

bool CodeEditorCanEditLookup(const TAbstractFeatureSetLookup* aLookup, QString* aReason) {
  if (aReason) aReason->clear();
  if (!aLookup || aLookup->SubTables().Count() == 0) return false;
  if (aLookup->GetInternalLookupType() == lookuptype::ReverseChainingContext) {
    if (aReason)
      *aReason = QStringLiteral(
          "A reverse chaining lookup compiles only with the whole feature set: open the Code Editor on the "
          "feature set instead");
    return false;
  }
  return true;
}

void EnableLookupCodeEditorAction(QAction* aAction, const TAbstractFeatureSetLookup* aLookup, const QString& aHint) {
  QString reason;
  aAction->setEnabled(CodeEditorCanEditLookup(aLookup, &reason));
  const QString hint = reason.isEmpty() ? aHint : reason;
  aAction->setToolTip(hint);
  aAction->setStatusTip(hint);
}

TCodeEdit::TCodeEdit(QWidget* aOwner) : TPlainTextBox(aOwner), fGutterFont(QStringLiteral("Courier New")) {
  fGutter = new TCodeGutter(this);
  fGutter->setObjectName(QStringLiteral("mmoSourceGutter"));
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateGutterWidth(); });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& aRect, int aDy) { UpdateGutter(aRect, aDy); });
  UpdateGutterWidth();
}

int TCodeEdit::GutterWidth() const {
  if (!fGutterVisible) return 0;
  int digits = 1;
  for (int lines = std::max(1, blockCount()); lines >= 10; lines /= 10) ++digits;
  // A marks band before the numbers and a margin after them.
  return 12 + QFontMetrics(fGutterFont).horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2) + 6;
}

void TCodeEdit::SetGutterVisible(bool aValue) {
  fGutterVisible = aValue;
  fGutter->setVisible(aValue);
  UpdateGutterWidth();
}

void TCodeEdit::SetGutterColors(const QColor& aText, const QColor& aBack) {
  fGutterText = aText;
  fGutterBack = aBack;
  fGutter->update();
}

void TCodeEdit::SetColors(const QColor& aText, const QColor& aBack) {
  QPalette p = palette();
  p.setColor(QPalette::Text, aText);
  p.setColor(QPalette::Base, aBack);
  setPalette(p);
}

void TCodeEdit::UpdateGutterWidth() {
  fGutterFont.setPointSize(font().pointSize() > 0 ? font().pointSize() : 8);
  setViewportMargins(GutterWidth(), 0, 0, 0);
}

void TCodeEdit::UpdateGutter(const QRect& aRect, int aDy) {
  if (aDy != 0)
    fGutter->scroll(0, aDy);
  else
    fGutter->update(0, aRect.y(), fGutter->width(), aRect.height());
  if (aRect.contains(viewport()->rect())) UpdateGutterWidth();
}

void TCodeEdit::resizeEvent(QResizeEvent* aEvent) {
  TPlainTextBox::resizeEvent(aEvent);
  const QRect area = contentsRect();
  fGutter->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void TCodeEdit::PaintGutter(QPaintEvent* aEvent) {
  QPainter painter(fGutter);
  painter.fillRect(aEvent->rect(), fGutterBack);
  painter.setFont(fGutterFont);
  painter.setPen(fGutterText);
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  const int lineHeight = QFontMetrics(fGutterFont).height();
  while (block.isValid() && top <= aEvent->rect().bottom()) {
    const int bottom = top + qRound(blockBoundingRect(block).height());
    if (block.isVisible() && bottom >= aEvent->rect().top())
      painter.drawText(0, top, fGutter->width() - 6, lineHeight, Qt::AlignRight, QString::number(block.blockNumber() + 1));
    block = block.next();
    top = bottom;
  }
}

void TCodeEdit::wheelEvent(QWheelEvent* aEvent) {
  if (aEvent->modifiers() & Qt::ControlModifier) {
    if (OnCtrlWheel) OnCtrlWheel(aEvent->angleDelta().y());
    aEvent->accept();
    return;
  }
  TPlainTextBox::wheelEvent(aEvent);
}

void TCodeEdit::keyPressEvent(QKeyEvent* aEvent) {
  if (CompletionVisible && CompletionVisible()) {
    switch (aEvent->key()) {
      case Qt::Key_Enter:
      case Qt::Key_Return:
      case Qt::Key_Tab:
      case Qt::Key_Escape:
        // The completion list takes them.
        aEvent->ignore();
        return;
      default:
        // "()[]. " end a token.
        if (aEvent->text().size() == 1 && QStringLiteral("()[]. ").contains(aEvent->text()) && OnCompleteNow)
          OnCompleteNow();
        break;
    }
  }
  if (aEvent->key() == Qt::Key_Space && (aEvent->modifiers() & Qt::ControlModifier)) {
    if (OnCompletionRequest) OnCompletionRequest();
    return;
  }
  TPlainTextBox::keyPressEvent(aEvent);
  if (aEvent->text() == QLatin1String(".") && OnCompletionRequest) OnCompletionRequest();
}

// ---- the window

TCodeSearchState& TCodeEditorForm::SearchState() {
  static TCodeSearchState state;
  return state;
}

void TCodeEditorForm::SetSettingsDialogRunner(TSettingsDialogRunner aRunner) { SettingsRunner() = std::move(aRunner); }

TCodeEditorForm::TCodeEditorForm(QWidget* aOwner, TTrueTypeFontManager* aFontManager, TOpenTypeFeatureSet* aFeatureSet)
    : TBVBaseForm(aOwner),
      fFontManager(aFontManager),
      fFeatureSet(aFeatureSet),
      fCodeSettings(std::make_unique<TOpenTypeFeatureEditorSettings>()),
      fFEASyn(std::make_unique<TSynFEASyn>(static_cast<QObject*>(nullptr))),
      fVOLTSyn(std::make_unique<TSynVoltSyn>(static_cast<QObject*>(nullptr))) {
  setObjectName(QStringLiteral("TCodeEditorForm"));
  setWindowTitle(kCodeEditorCaption);
  SetupFormFontAndColor(this);
  BuildActions();
  BuildControls();
  resize(900, 640);
  AfterConstruction();
}

TCodeEditorForm::~TCodeEditorForm() {
  try {
    AppSettings().OpenTypeCompilerType = fCompilerType == TOpenTypeCompilerType::dcVOLT ? 2 : 1;
    if (fShown) SaveFormPosition(this, PositionKeyPath(kCodeEditorPlacementKey), true);
    fFEASyn->setDocument(nullptr);
    fVOLTSyn->setDocument(nullptr);
    // A compiled lookup nobody took would stay in the given set.
    if (!fLookupTaken) DiscardLookupOutput();
  } catch (...) {  // a destructor lets nothing out
  }
}

void TCodeEditorForm::BuildActions() {
  const auto action = [this](const char* aName, const char* aCaption, const QKeySequence& aShortcut,
                             std::function<void()> aRun) {
    auto* a = new QAction(QString::fromLatin1(aCaption), this);
    a->setObjectName(QString::fromLatin1(aName));
    if (!aShortcut.isEmpty()) {
      a->setShortcut(aShortcut);
      a->setShortcutContext(Qt::WindowShortcut);
    }
    if (aRun) connect(a, &QAction::triggered, this, [aRun] { aRun(); });
    addAction(a);
    return a;
  };
  acCodeSyntaxCheck = action("acCodeSyntaxCheck", "&Syntax Check", QKeySequence(Qt::Key_F9), [this] { SyntaxCheck(); });
  acCodeCompile = action("acCodeCompile", "&Compile", QKeySequence(Qt::CTRL | Qt::Key_F9), [this] { Compile(); });
  acCodeCut = action("acCodeCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), [this] { mmoSource->cut(); });
  acCodeCopy = action("acCodeCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { mmoSource->copy(); });
  acCodePaste = action("acCodePaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { mmoSource->paste(); });
  acCodeUndo = action("acCodeUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { mmoSource->undo(); });
  acCodeDelete = action("acCodeDelete", "&Delete", QKeySequence(), [this] { mmoSource->textCursor().removeSelectedText(); });
  acCodeSearch = action("acCodeSearch", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Search(); });
  acCodeSearchNext = action("acCodeSearchNext", "Find &Next", QKeySequence(Qt::Key_F3), [this] { SearchNext(); });
  acCodeSearchPrev =
      action("acCodeSearchPrev", "Find &Previous", QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { SearchPrevious(); });
  acCodeSearchReplace = action("acCodeSearchReplace", "&Replace...", QKeySequence(Qt::CTRL | Qt::Key_H), [this] { Replace(); });
  acCodeIgnoreUnknownGlyphs = action("acCodeIgnoreUnknownGlyphs", "Ignore Unknown Glyphs", QKeySequence(), nullptr);
  acCodeIgnoreUnknownGlyphs->setCheckable(true);
  acCodeCaseSensitive = action("acCodeCaseSensitive", "Case Sensitive", QKeySequence(), nullptr);
  acCodeCaseSensitive->setCheckable(true);
  acCodeCaseSensitive->setToolTip(QStringLiteral("Treat groups in VOLT case sensitive"));
  // A switch for tracing the VOLT compiler, never offered.
  acCodeUseGlyphIds = action("acCodeUseGlyphIds", "Debug: VOLT.UseGlyphIds", QKeySequence(), nullptr);
  acCodeUseGlyphIds->setCheckable(true);
  acCodeUseGlyphIds->setVisible(false);
  acCodeUseGlyphIds->setEnabled(false);
  acSettings = action("acSettings", "&Settings", QKeySequence(), [this] { OpenSettings(); });
  acCopyOutput = action("acCopyOutput", "&Copy output to clipboard", QKeySequence(), [this] { CopyOutput(); });
}

void TCodeEditorForm::BuildControls() {
  tbMain = new QToolBar(this);
  tbMain->setObjectName(QStringLiteral("tbMain"));
  cbCompilerSyntax = new QComboBox(this);
  cbCompilerSyntax->setObjectName(QStringLiteral("cbCompilerSyntax"));
  cbCompilerSyntax->addItems({QStringLiteral("FEA"), QStringLiteral("VOLT")});
  tbMain->addWidget(cbCompilerSyntax)->setObjectName(QStringLiteral("acCompilerSyntaxBox"));
  tbMain->addSeparator();
  for (QAction* a : {acCodeCut, acCodeCopy, acCodePaste, acCodeDelete, acCodeUndo}) tbMain->addAction(a);
  tbMain->addSeparator();
  // Compile stays a command and a short cut without a button.
  tbMain->addAction(acCodeSyntaxCheck);
  tbMain->addSeparator();
  for (QAction* a : {acCodeSearch, acCodeSearchReplace}) tbMain->addAction(a);
  tbMain->addSeparator();
  for (QAction* a : {acCodeIgnoreUnknownGlyphs, acCodeCaseSensitive, acCodeUseGlyphIds}) tbMain->addAction(a);
  auto* spacer = new QWidget(tbMain);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tbMain->addWidget(spacer);
  tbMain->addAction(acSettings);
  connect(cbCompilerSyntax, &QComboBox::currentIndexChanged, this, [this](int aIndex) { SyntaxChanged(aIndex); });

  mmoSource = new TCodeEdit(this);
  mmoSource->setObjectName(QStringLiteral("mmoSource"));
  mmoSource->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(mmoSource, &QWidget::customContextMenuRequested, this, [this](const QPoint& aAt) {
    QMenu menu(this);
    for (QAction* a : {acCodeCut, acCodeCopy, acCodePaste}) menu.addAction(a);
    menu.addSeparator();
    for (QAction* a : {acCodeSearch, acCodeSearchNext, acCodeSearchPrev, acCodeSearchReplace}) menu.addAction(a);
    menu.exec(mmoSource->mapToGlobal(aAt));
  });
  mmoSource->OnCtrlWheel = [this](int aDelta) { ChangeTextSize(aDelta); };
  mmoSource->OnCompletionRequest = [this] { CompleteAtCaret(); };
  connect(mmoSource, &QPlainTextEdit::copyAvailable, this, [this] { UpdateActions(); });
  connect(mmoSource, &QPlainTextEdit::undoAvailable, this, [this] { UpdateActions(); });

  fCompletionModel = new QStandardItemModel(this);
  fCompletion = new QCompleter(fCompletionModel, this);
  fCompletion->setObjectName(QStringLiteral("fCompletion"));
  fCompletion->setCaseSensitivity(Qt::CaseSensitive);
  fCompletion->setFilterMode(Qt::MatchStartsWith);
  fCompletion->setCompletionMode(QCompleter::PopupCompletion);
  fCompletion->setMaxVisibleItems(16);
  fCompletion->setWidget(mmoSource);
  connect(fCompletion, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          [this](const QModelIndex& aIndex) { InsertCompletion(aIndex); });
  mmoSource->CompletionVisible = [this] { return fCompletion->popup()->isVisible(); };
  mmoSource->OnCompleteNow = [this] {
    const QModelIndex current = fCompletion->popup()->currentIndex();
    fCompletion->popup()->hide();
    if (current.isValid()) InsertCompletion(current);
  };

  sbMain = new QStatusBar(this);
  sbMain->setObjectName(QStringLiteral("sbMain"));
  sbMain->setSizeGripEnabled(false);
  lblCaretPosition = new QLabel(sbMain);
  lblCaretPosition->setObjectName(QStringLiteral("lblCaretPosition"));
  lblCaretPosition->setMinimumWidth(ScaleByPPI(420, FormPPI(this)));
  sbMain->addWidget(lblCaretPosition);
  fCaretTimer = new QTimer(this);
  fCaretTimer->setInterval(40);
  connect(fCaretTimer, &QTimer::timeout, this, [this] { UpdateCaretPosition(); });
  fCaretTimer->start();

  gbOutput = new QGroupBox(QStringLiteral(" Output "), this);
  gbOutput->setObjectName(QStringLiteral("gbOutput"));
  lbOutput = new QListWidget(gbOutput);
  lbOutput->setObjectName(QStringLiteral("lbOutput"));
  lbOutput->setUniformItemSizes(true);
  lbOutput->setContextMenuPolicy(Qt::ActionsContextMenu);
  lbOutput->addAction(acCopyOutput);
  connect(lbOutput, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* aItem) { GotoOutputLine(lbOutput->row(aItem)); });
  auto* outputRows = new QVBoxLayout(gbOutput);
  outputRows->addWidget(lbOutput);

  auto* top = new QWidget(this);
  auto* topRows = new QVBoxLayout(top);
  topRows->setContentsMargins(0, 0, 0, 0);
  topRows->addWidget(mmoSource, 1);
  topRows->addWidget(sbMain);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("splOutput"));
  splitter->addWidget(top);
  splitter->addWidget(gbOutput);
  splitter->setStretchFactor(0, 4);
  splitter->setStretchFactor(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tbMain);
  layout->addWidget(splitter, 1);
  const TDialogButtonRow row = AddDialogButtonRow(this, [] { return HelpContext; });
  btnOK = row.OK;
  btnCancel = row.Cancel;
  btnHelp = row.Help;
  btnOK->setText(QStringLiteral("&OK"));
  btnCancel->setText(QStringLiteral("&Cancel"));
  btnHelp->setText(QStringLiteral("&Help"));
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(row.Box);
  UpdateActions();
}

void TCodeEditorForm::Initialize() {
  const int32_t stored = AppSettings().OpenTypeCompilerType;
  fCompilerType = stored == 2 ? TOpenTypeCompilerType::dcVOLT : TOpenTypeCompilerType::dcFEA;
  SearchState().TextAtCaret = true;
  if (!fFilename.isEmpty()) {
    try {
      StringListLoadFromFileUTF8(fActiveScript, fFilename);
    } catch (const Exception& e) {
      // The window opens empty; the message names the file and the reason.
      fActiveScript.clear();
      DesignerError(e.Message());
    }
    const QString extension = QFileInfo(fFilename).suffix().toLower();
    if (extension == QLatin1String("vtp")) fCompilerType = TOpenTypeCompilerType::dcVOLT;
    if (extension == QLatin1String("fea")) fCompilerType = TOpenTypeCompilerType::dcFEA;
    for (QAction* a : tbMain->actions())
      if (tbMain->widgetForAction(a) == cbCompilerSyntax) a->setVisible(false);
  }
  {
    const QSignalBlocker quiet(cbCompilerSyntax);
    cbCompilerSyntax->setCurrentIndex(fCompilerType == TOpenTypeCompilerType::dcVOLT ? 1 : 0);
  }
  fCodeSettings->LoadFromSettings();
  ApplySettings();
  LoadSource();
  FillCompletionList();
  UpdateActions();
}

void TCodeEditorForm::PrepareScreenshot(int) { btnOK->setFocus(); }

void TCodeEditorForm::showEvent(QShowEvent* aEvent) {
  if (!fShown) {
    fShown = true;
    RestoreFormPosition(this, PositionKeyPath(kCodeEditorPlacementKey), true);
  }
  TBVBaseForm::showEvent(aEvent);
}

int TCodeEditorForm::TextSize() const { return fCodeSettings->EditorFont().pointSize(); }

void TCodeEditorForm::LoadSource() {
  QString text;
  if (!fFilename.isEmpty()) {
    text = fActiveScript.join(QLatin1Char('\n'));
  } else if (!fActiveLookup) {
    text = WriteFeatureSetSource();
    if (text.isEmpty()) text = QStringLiteral("script latn {\n}");
  } else if (!fActiveLookup->GetEmpty()) {
    text = TOpenTypeDecompiler::DecompileLookup(fCompilerType, fActiveLookup);
  }
  // The writers end their lines with CR LF; the editor keeps lines.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  mmoSource->setPlainText(text);
  mmoSource->document()->clearUndoRedoStacks();
  mmoSource->document()->setModified(false);
  const bool volt = fCompilerType == TOpenTypeCompilerType::dcVOLT;
  setWindowTitle(kCodeEditorCaption + (volt ? QStringLiteral(" - VOLT") : QStringLiteral(" - FEA")));
  (volt ? static_cast<TSynSourceSyn*>(fFEASyn.get()) : fVOLTSyn.get())->setDocument(nullptr);
  (volt ? static_cast<TSynSourceSyn*>(fVOLTSyn.get()) : fFEASyn.get())->setDocument(mmoSource->document());
  UpdateActions();
}

QString TCodeEditorForm::WriteFeatureSetSource() {
  TFontContainer& font = fFontManager->FontContainer();
  return TOpenTypeDecompiler::DecompileFeatureSet(fCompilerType, fFeatureSet, font.GetDisplayName(),
                                                  font.GlobalMetrics().fNameCopyright.DefaultName(),
                                                  &fFontManager->UI());
}

void TCodeEditorForm::SyntaxChanged(int aIndex) {
  const int current = fCompilerType == TOpenTypeCompilerType::dcVOLT ? 1 : 0;
  if (aIndex == current) return;
  if (mmoSource->document()->isModified() &&
      !DesignerConfirm(QStringLiteral(
          "When you switch to another syntax, that code will be regenerated from the visual OpenType layout "
          "features. Any changes in the code editor will be lost. Do you want to continue?"))) {
    const QSignalBlocker quiet(cbCompilerSyntax);
    cbCompilerSyntax->setCurrentIndex(current);
    return;
  }
  fCompilerType = aIndex == 1 ? TOpenTypeCompilerType::dcVOLT : TOpenTypeCompilerType::dcFEA;
  LoadSource();
}

// ---- compiling

void TCodeEditorForm::ClearOutput() {
  fLineColItems.clear();
  lbOutput->clear();
  fAutoJumpToFirstError = true;
}

void TCodeEditorForm::AddMessage(TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol) {
  auto* item = new QListWidgetItem(FormatCompilerMessage(aLevel, aMessage, aLine, aCol), lbOutput);
  if (aLine > 0 && aCol > 0) {
    fLineColItems.push_back(std::make_unique<TLineColItem>(aLine, aCol));
    item->setData(kPositionRole, int(fLineColItems.size()));
    if (aLevel == TCompilerMessageLevel::cmlError && fAutoJumpToFirstError) {
      fAutoJumpToFirstError = false;
      GotoPosition(aLine, aCol);
    }
  }
  lbOutput->scrollToBottom();
}

void TCodeEditorForm::GotoOutputLine(int aRow) {
  const QListWidgetItem* item = lbOutput->item(aRow);
  if (!item) return;
  const int index = item->data(kPositionRole).toInt() - 1;
  if (index < 0 || index >= int(fLineColItems.size())) return;
  GotoPosition(fLineColItems[size_t(index)]->Line(), fLineColItems[size_t(index)]->Col());
}

void TCodeEditorForm::GotoPosition(int32_t aLine, int32_t aCol) {
  mmoSource->setFocus();
  QTextDocument* document = mmoSource->document();
  QTextBlock block = document->findBlockByNumber(aLine - 1);
  if (!block.isValid()) block = document->lastBlock();
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + std::clamp(aCol - 1, 0, std::max(0, block.length() - 1)));
  mmoSource->setTextCursor(cursor);
  mmoSource->centerCursor();
}

void TCodeEditorForm::DiscardLookupOutput() {
  if (fLookupOutput) fLookupOutputAdditions.Discard(*fFeatureSet, fLookupOutput);
  fLookupOutput = nullptr;
  fLookupOutputAdditions = TLookupCompileAdditions();
}

bool TCodeEditorForm::RunCompiler(bool aCheckOnly, bool aApply) {
  ClearOutput();
  const bool lookup = fActiveLookup != nullptr;
  if (!aCheckOnly) {
    // After a failed compile the outputs are empty.
    if (lookup) DiscardLookupOutput();
    fLookupOutput = nullptr;
    fFeatureSetOutput = TFeatureCodeEdit();
  }
  TFontContainer& font = fFontManager->FontContainer();
  TOpenTypeCompilerThread thread(fFeatureSet, &font);
  thread.CompilerAction = aCheckOnly ? (lookup ? TCompilerAction::caSyntaxCheckLookup : TCompilerAction::caSyntaxCheckScript)
                                     : (lookup ? TCompilerAction::caCompileLookup : TCompilerAction::caCompileScript);
  thread.CompilerType = fCompilerType;
  if (!fFilename.isEmpty()) thread.FEAPath = QFileInfo(fFilename).absolutePath();
  thread.Script = mmoSource->toPlainText();
  thread.OnMessage = [this](TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol) {
    AddMessage(aLevel, aMessage, aLine, aCol);
  };
  thread.UseGlyphIds = acCodeUseGlyphIds->isChecked();
  thread.IgnoreUnknownGlyphs = acCodeIgnoreUnknownGlyphs->isChecked();
  thread.CaseSensitive = acCodeCaseSensitive->isChecked();
  thread.LookupInput = fActiveLookup;
  const QString caption = aCheckOnly ? (lookup ? QStringLiteral("Syntax check lookup") : QStringLiteral("Syntax check script"))
                                     : (lookup ? QStringLiteral("Compiling lookup") : QStringLiteral("Compiling script"));
  const TActionStatus status = ExecuteProgressDialog(this, &thread, caption);
  const bool succeeded =
      status.fResult == TActionResult::arSucceeded && thread.CompilerStatus() == TCompileStatus::csSucceeded;
  // A check's results, and those of a run that did not succeed, go with the thread.
  if (aCheckOnly || !succeeded) return succeeded;
  if (!lookup) {
    // The document changes go with the set, to be applied with it.
    if (aApply)
      fFeatureSetOutput = thread.TakeFeatureCodeEdit();
    else
      fFeatureSetOutput.FeatureSet = thread.TakeFeatureSetOutput();
    return fFeatureSetOutput.FeatureSet != nullptr;
  }
  fLookupOutput = thread.LookupOutput();
  fLookupOutputAdditions = thread.Compiler().LookupAdditions();
  if (aApply) {
    TDocumentChangeList changes = thread.Compiler().TakeDocumentChanges();
    if (!changes.IsEmpty()) TDialogStepCommands(*fFontManager).ApplyDocumentValueChanges([&] { changes.Apply(font); });
  }
  return fLookupOutput != nullptr;
}

bool TCodeEditorForm::RunCompilerGuarded(bool aCheckOnly, bool aApply) {
  // Commands run from the event loop: what raises is shown, never thrown on.
  try {
    return RunCompiler(aCheckOnly, aApply);
  } catch (const Exception& e) {
    AddMessage(TCompilerMessageLevel::cmlError, e.Message(), 0, 0);
  } catch (const std::exception& e) {
    AddMessage(TCompilerMessageLevel::cmlError, QString::fromLocal8Bit(e.what()), 0, 0);
  }
  return false;
}

void TCodeEditorForm::SyntaxCheck() { RunCompilerGuarded(true, false); }

bool TCodeEditorForm::Compile() { return RunCompilerGuarded(false, false); }

void TCodeEditorForm::done(int aResult) {
  if (aResult == QDialog::Accepted) {
    if (!RunCompilerGuarded(false, true)) {
      DesignerError(QStringLiteral("Failed to compile the code. See the output for more information."));
      return;
    }
    fLookupTaken = true;
  }
  TBVBaseForm::done(aResult);
}

void TCodeEditorForm::CopyOutput() {
  QStringList lines;
  for (int i = 0; i < lbOutput->count(); ++i) lines << lbOutput->item(i)->text();
  QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

// ---- completion

void TCodeEditorForm::FillCompletionList() {
  fCompletionModel->clear();
  const auto add = [this](const QString& aText, const QString& aInsert) {
    auto* item = new QStandardItem(aText);
    item->setData(aInsert, kInsertRole);
    item->setEditable(false);
    fCompletionModel->appendRow(item);
  };
  for (TGlyphContainer* glyph : fFontManager->FontContainer()) {
    QString text = glyph->Name();
    const int32_t codePoint = glyph->PreferredCodePoint();
    if (codePoint >= 0) text += QStringLiteral(" (") + FormatIntegerAsCodePoint(codePoint) + QLatin1Char(')');
    add(text, glyph->Name());
  }
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  for (int32_t c = 0; c < classes.Count(); ++c) {
    const TGlyphClass* glyphClass = classes.Items(c);
    if (glyphClass->IsSingleClass()) continue;
    const TGlyphCoreList& glyphs = glyphClass->Glyphs();
    QStringList members;
    for (int32_t i = 0; i < glyphs.Count(); ++i) {
      int end = i;
      if (FindGlyphNameRangeEnd(glyphs, i, end) != TLoopType::ltNone && end > i) {
        members << glyphs.Items(i)->Name() + QLatin1Char('-') + glyphs.Items(end)->Name();
        i = end;
        continue;
      }
      members << glyphs.Items(i)->Name();
    }
    add(QLatin1Char('@') + glyphClass->Name() + QStringLiteral(" [") + members.join(QLatin1Char(' ')) + QLatin1Char(']'),
        QLatin1Char('@') + glyphClass->Name());
  }
  fCompletion->popup()->setMinimumWidth(ScaleByPPI(560, FormPPI(this)));
  fCompletion->popup()->setFont(font());
}

QStringList TCodeEditorForm::CompletionEntries() const {
  QStringList entries;
  for (int i = 0; i < fCompletionModel->rowCount(); ++i) entries << fCompletionModel->item(i)->text();
  return entries;
}

void TCodeEditorForm::CompleteAtCaret() {
  QTextCursor cursor = mmoSource->textCursor();
  const QString line = cursor.block().text();
  int start = cursor.positionInBlock();
  while (start > 0 && IsCompletionChar(line.at(start - 1))) --start;
  fCompletion->setCompletionPrefix(line.mid(start, cursor.positionInBlock() - start));
  if (fCompletion->completionCount() == 0) {
    fCompletion->popup()->hide();
    return;
  }
  QRect rect = mmoSource->cursorRect();
  rect.setWidth(ScaleByPPI(560, FormPPI(this)));
  rect.translate(mmoSource->viewport()->pos());
  fCompletion->complete(rect);
}

void TCodeEditorForm::InsertCompletion(const QModelIndex& aIndex) {
  // The list's index may be the filtered one.
  QModelIndex source = aIndex;
  if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(aIndex.model())) source = proxy->mapToSource(aIndex);
  const QString insert = source.data(kInsertRole).toString();
  QTextCursor cursor = mmoSource->textCursor();
  const QString prefix = fCompletion->completionPrefix();
  cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(prefix.size()));
  cursor.insertText(insert);
  mmoSource->setTextCursor(cursor);
}

// ---- text size and settings

void TCodeEditorForm::ChangeTextSize(int aWheelDelta) {
  const int size = TextSize();
  const int next = size + (aWheelDelta > 0 ? 1 : -1);
  if (next == size || next < kMinTextSize || next > kMaxTextSize) return;
  QFont font = fCodeSettings->EditorFont();
  font.setPointSize(next);
  fCodeSettings->SetEditorFont(font);
  fCodeSettings->SaveToSettings();
  ApplySettings();
}

void TCodeEditorForm::ApplySettings() {
  const TOpenTypeFeatureEditorSettings& s = *fCodeSettings;
  mmoSource->SetGutterVisible(s.ShowLineNumbers());
  mmoSource->setLineWrapMode(s.UseLineWrapping() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  mmoSource->setFont(s.EditorFont());
  mmoSource->setTabStopDistance(2 * QFontMetricsF(s.EditorFont()).horizontalAdvance(QLatin1Char(' ')));
  const QColor fore = QColorOfColorValue(s.EditorForeColor());
  const QColor back = QColorOfColorValue(s.EditorBackColor());
  mmoSource->SetColors(fore, back);
  QPalette output = lbOutput->palette();
  output.setColor(QPalette::Text, fore);
  output.setColor(QPalette::Base, back);
  lbOutput->setPalette(output);
  mmoSource->SetGutterColors(QColorOfColorValue(s.LineForeColor()), QColorOfColorValue(s.LineBackColor()));
}

void TCodeEditorForm::OpenSettings() {
  if (!SettingsRunner()) return;
  TOpenTypeFeatureEditorSettings settings;
  settings.Assign(*fCodeSettings);
  settings.ForceQuickPick(fCodeSettings->QuickPick());
  if (!SettingsRunner()(this, settings)) return;
  fCodeSettings->Assign(settings);
  fCodeSettings->ForceQuickPick(settings.QuickPick());
  ApplySettings();
}

void TCodeEditorForm::UpdateCaretPosition() {
  const QTextCursor cursor = mmoSource->textCursor();
  lblCaretPosition->setText(QString::asprintf(" %6d:%3d ", cursor.blockNumber() + 1, cursor.positionInBlock() + 1));
}

void TCodeEditorForm::UpdateActions() {
  const bool selection = mmoSource && mmoSource->textCursor().hasSelection();
  acCodeCut->setEnabled(selection);
  acCodeCopy->setEnabled(selection);
  acCodeDelete->setEnabled(selection);
  acCodeUndo->setEnabled(mmoSource && mmoSource->document()->isUndoAvailable());
  const bool searchText = !SearchState().SearchText.isEmpty();
  acCodeSearchNext->setEnabled(searchText);
  acCodeSearchPrev->setEnabled(searchText);
  acSettings->setEnabled(bool(SettingsRunner()));
}

// ---- search and replace

QString TCodeEditorForm::ProposedSearchText() const {
  QTextCursor cursor = mmoSource->textCursor();
  QString text;
  if (cursor.hasSelection()) {
    QTextCursor start(mmoSource->document());
    start.setPosition(cursor.selectionStart());
    QTextCursor end(mmoSource->document());
    end.setPosition(cursor.selectionEnd());
    if (start.blockNumber() == end.blockNumber()) text = cursor.selectedText();
  }
  if (text.isEmpty()) {
    QTextCursor word = cursor;
    word.clearSelection();
    word.select(QTextCursor::WordUnderCursor);
    text = word.selectedText();
  }
  return text.isEmpty() ? SearchState().SearchText : text;
}

void TCodeEditorForm::Search() {
  TTextSearchDialog dialog(this);
  RunSearchDialog(dialog, false);
}

void TCodeEditorForm::Replace() {
  TTextReplaceDialog dialog(this);
  RunSearchDialog(dialog, true);
}

void TCodeEditorForm::RunSearchDialog(TTextSearchDialog& aDialog, bool aReplace) {
  TCodeSearchState& s = SearchState();
  aDialog.SetSearchBackwards(s.Backwards);
  aDialog.SetSearchCaseSensitive(s.CaseSensitive);
  aDialog.SetSearchFromCursor(s.FromCaret);
  aDialog.SetSearchInSelectionOnly(s.SelectedOnly);
  aDialog.SetSearchWholeWords(s.WholeWords);
  aDialog.SetSearchRegularExpression(s.RegularExpression);
  aDialog.SetSearchTextHistory(s.SearchTextHistory);
  aDialog.SetSearchText(s.TextAtCaret ? ProposedSearchText() : s.SearchText);
  auto* replace = aReplace ? static_cast<TTextReplaceDialog*>(&aDialog) : nullptr;
  if (replace) {
    replace->SetReplaceTextHistory(s.ReplaceTextHistory);
    replace->SetReplaceText(s.ReplaceText);
  }
  if (aDialog.exec() != QDialog::Accepted) return;
  s.Backwards = aDialog.SearchBackwards();
  s.CaseSensitive = aDialog.SearchCaseSensitive();
  s.FromCaret = aDialog.SearchFromCursor();
  s.SelectedOnly = aDialog.SearchInSelectionOnly();
  s.WholeWords = aDialog.SearchWholeWords();
  s.RegularExpression = aDialog.SearchRegularExpression();
  s.SearchText = aDialog.SearchText();
  s.SearchTextHistory = aDialog.SearchTextHistory();
  if (replace) {
    s.ReplaceText = replace->ReplaceText();
    s.ReplaceTextHistory = replace->ReplaceTextHistory();
  }
  fSearchFromCaret = aDialog.SearchFromCursor();
  UpdateActions();
  if (s.SearchText.isEmpty()) return;
  DoSearch(s.Backwards, aReplace);
  fSearchFromCaret = true;
}

void TCodeEditorForm::SearchNext() {
  if (SearchState().SearchText.isEmpty()) return;
  DoSearch(false, false);
}

void TCodeEditorForm::SearchPrevious() {
  if (SearchState().SearchText.isEmpty()) return;
  DoSearch(true, false);
}

void TCodeEditorForm::DoSearch(bool aBackwards, bool aReplace) {
  const TCodeSearchState& s = SearchState();
  QTextDocument* document = mmoSource->document();
  QTextCursor caret = mmoSource->textCursor();
  int scopeStart = 0;
  int scopeEnd = document->characterCount() - 1;
  if (s.SelectedOnly && caret.hasSelection()) {
    scopeStart = caret.selectionStart();
    scopeEnd = caret.selectionEnd();
  }
  QTextDocument::FindFlags flags;
  if (s.CaseSensitive) flags |= QTextDocument::FindCaseSensitively;
  if (s.WholeWords) flags |= QTextDocument::FindWholeWords;
  const QRegularExpression pattern(
      s.RegularExpression ? s.SearchText : QString(),
      s.CaseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
  // The next match from aPosition in the direction, inside the scope; null when none.
  const auto findFrom = [&](int aPosition, bool aBack) {
    QTextCursor from(document);
    from.setPosition(std::clamp(aPosition, 0, document->characterCount() - 1));
    const QTextDocument::FindFlags f = aBack ? flags | QTextDocument::FindBackward : flags;
    QTextCursor found = s.RegularExpression ? document->find(pattern, from, f) : document->find(s.SearchText, from, f);
    if (!found.isNull() && (found.selectionStart() < scopeStart || found.selectionEnd() > scopeEnd)) return QTextCursor();
    return found;
  };
  const bool wholeScope = !fSearchFromCaret;
  if (aReplace) {
    // Without a prompt every occurrence of the scope is replaced: from the
    // caret to the scope's end (backwards: its start), else all of it.
    int low = scopeStart;
    int high = scopeEnd;
    if (!wholeScope) (aBackwards ? high : low) = aBackwards ? caret.selectionStart() : caret.selectionEnd();
    int count = 0;
    QTextCursor edit(document);
    edit.beginEditBlock();
    int position = low;
    for (;;) {
      QTextCursor found = findFrom(position, false);
      if (found.isNull() || found.selectionEnd() > high) break;
      const QString matched = found.selectedText();
      QString replacement = s.ReplaceText;
      if (s.RegularExpression) replacement = QString(matched).replace(pattern, s.ReplaceText);
      found.insertText(replacement);
      ++count;
      const int grown = int(replacement.size()) - int(matched.size());
      high += grown;
      scopeEnd += grown;
      position = found.position() + (matched.isEmpty() ? 1 : 0);
      if (position > high) break;
    }
    edit.endEditBlock();
    if (count > 0) return;
  } else {
    const int start = wholeScope ? (aBackwards ? scopeEnd : scopeStart)
                                 : (aBackwards ? caret.selectionStart() : caret.selectionEnd());
    const QTextCursor found = findFrom(start, aBackwards);
    if (!found.isNull()) {
      mmoSource->setTextCursor(found);
      mmoSource->ensureCursorVisible();
      return;
    }
  }
  TMessageDialogRequest request;
  request.Message = QStringLiteral("Search string '%1' not found.").arg(s.SearchText);
  request.Type = TMsgDlgType::mtInformation;
  request.ButtonSet = Buttons({TMsgDlgBtn::mbOK});
  ShowMessageDialog(request, this);
  QTextCursor collapsed = mmoSource->textCursor();
  collapsed.setPosition(aBackwards ? collapsed.selectionStart() : collapsed.selectionEnd());
  mmoSource->setTextCursor(collapsed);
}

}  // namespace qm
