/*
 * Runs a window for trying out a font: text typed or picked from stored samples is shown, resized,
 * styled and printed in the family named by TheFontName. Initialize brings settings and samples
 * into the controls and Finalize writes them back, so TheFontName and ShowColorWarning have to be
 * set before Initialize, and Finalize has to come after it. In between, fTextSamples holds the
 * current text and the chosen sample, and the combo box mirrors it. The fUpdating flag marks
 * changes made by the code itself, which MemoChanged must not take for typing.
 */
#include "dialogs/fonttestfrm.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextOption>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "dialogs/sampletextfrm.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.placement.h"
#include "foundation/utils.format.h"
#include "platform/folders.h"
#include "platform/widgets/textboxes.h"

namespace qm {

TFontTestForm::TFontTestForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  tbPrintPreview = new QToolBar(this);
  seFontSize = new QSpinBox(this);
  seFontSize->setRange(4, 512);
  seFontSize->setValue(24);
  tbPrintPreview->addWidget(seFontSize);
  auto tool = [this](const QString& aText, bool aCheckable) {
    auto* button = new QToolButton(this);
    button->setText(aText);
    button->setCheckable(aCheckable);
    tbPrintPreview->addWidget(button);
    return button;
  };
  btnFontTestUnderline = tool(QStringLiteral("Underline"), true);
  btnFontTestStrikeThrough = tool(QStringLiteral("Strike Through"), true);
  cbTextSamples = new QComboBox(this);
  tbPrintPreview->addWidget(cbTextSamples);
  auto* spacer = new QWidget(this);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tbPrintPreview->addWidget(spacer);
  btnFontTestPrint = tool(QStringLiteral("Print..."), false);
  btnFontTestClose = tool(QStringLiteral("Close"), false);
  mmFontTest = new TPlainTextBox(this);
  mmFontTest->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmFontTest->setContextMenuPolicy(Qt::CustomContextMenu);
  lblFontColorWarning = new QLabel(this);
  lblFontColorWarning->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tbPrintPreview);
  layout->addWidget(mmFontTest, 1);
  layout->addWidget(lblFontColorWarning);

  pmMemo = new QMenu(this);
  miAddToTextSamples = pmMemo->addAction(QStringLiteral("&Add to Text Samples"));
  pmMemo->addSeparator();
  miCut = pmMemo->addAction(QStringLiteral("Cu&t"));
  miCut->setShortcut(QKeySequence::Cut);
  miCopy = pmMemo->addAction(QStringLiteral("&Copy"));
  miCopy->setShortcut(QKeySequence::Copy);
  miPaste = pmMemo->addAction(QStringLiteral("&Paste"));
  miPaste->setShortcut(QKeySequence::Paste);
  miPrint = pmMemo->addAction(QStringLiteral("Print..."));
  miDelete = pmMemo->addAction(QStringLiteral("&Delete"));
  miSelectAll = pmMemo->addAction(QStringLiteral("&Select All"));
  miSelectAll->setShortcut(QKeySequence::SelectAll);
  pmMemo->addSeparator();
  miRightToLeft = pmMemo->addAction(QStringLiteral("&Right to Left Reading Order"));
  miRightToLeft->setCheckable(true);
  miEditTextSamples = pmMemo->addAction(QStringLiteral("&Edit Text Samples"));

  connect(seFontSize, qOverload<int>(&QSpinBox::valueChanged), this, [this](int aValue) { ApplyFontSize(aValue); });
  connect(btnFontTestUnderline, &QToolButton::toggled, this, [this] { ApplyStyle(); });
  connect(btnFontTestStrikeThrough, &QToolButton::toggled, this, [this] { ApplyStyle(); });
  connect(cbTextSamples, qOverload<int>(&QComboBox::activated), this, [this] { SelectTextSample(); });
  connect(btnFontTestPrint, &QToolButton::clicked, this, [this] { PrintSampleText(); });
  connect(btnFontTestClose, &QToolButton::clicked, this, &QDialog::close);
  connect(mmFontTest, &QPlainTextEdit::textChanged, this, [this] { MemoChanged(); });
  connect(mmFontTest, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
    UpdatePopup();
    pmMemo->popup(mmFontTest->mapToGlobal(aPos));
  });
  connect(miAddToTextSamples, &QAction::triggered, this, [this] { AddToTextSamples(); });
  connect(miCut, &QAction::triggered, mmFontTest, &QPlainTextEdit::cut);
  connect(miCopy, &QAction::triggered, mmFontTest, &QPlainTextEdit::copy);
  connect(miPaste, &QAction::triggered, mmFontTest, &QPlainTextEdit::paste);
  connect(miPrint, &QAction::triggered, this, [this] { PrintSampleText(); });
  connect(miDelete, &QAction::triggered, this, [this] { mmFontTest->textCursor().removeSelectedText(); });
  connect(miSelectAll, &QAction::triggered, mmFontTest, &QPlainTextEdit::selectAll);
  connect(miRightToLeft, &QAction::toggled, this, [this](bool aOn) { SetReadingOrder(aOn); });
  connect(miEditTextSamples, &QAction::triggered, this, [this] { EditTextSamples(); });
  // The wheel is watched on the form and on the viewport, because the viewport gets wheel events
  // over the text first and the text box would scroll on them.
  installEventFilter(this);
  mmFontTest->viewport()->installEventFilter(this);
  OnRunSampleEditor = [](TSampleTextForm& aForm) { return aForm.exec() == QDialog::Accepted; };
}

// A form that was never shown has no placement worth keeping, and saving it would overwrite the
// stored one.
TFontTestForm::~TFontTestForm() {
  if (fPlacementRestored) SaveFormPosition(this, QString::fromLatin1(kPositionKey), true);
}

// Only the first showing restores the stored placement; later ones leave the window where the user
// put it. The flag also lets the destructor save.
void TFontTestForm::showEvent(QShowEvent* aEvent) {
  if (!fPlacementRestored) {
    RestoreFormPosition(this, QString::fromLatin1(kPositionKey), true);
    fPlacementRestored = true;
  }
  TBVBaseForm::showEvent(aEvent);
}

QString TFontTestForm::TextSamplesFileName() { return platform::SettingsFolder() + QStringLiteral("/TextSamples.dat"); }

// Each step that changes the font edits a copy of the text box's current one, so family, style and
// size add up. The calls to SetReadingOrder, ApplyStyle and ApplyFontSize repeat what the signals
// do, because a control set to the value it already has emits none.
void TFontTestForm::Initialize() {
  if (ShowColorWarning) {
    lblFontColorWarning->setText(QStringLiteral(
        "Unfortunately this test dialog does not support color fonts yet. For now use the Preview panel (F8) or test "
        "your font as web font (CTRL-F5)."));
    lblFontColorWarning->setStyleSheet(QStringLiteral("color: red"));
  } else {
    lblFontColorWarning->setText(
        QStringLiteral("While this Test Font dialog is open, you can also use your font in other software. The font "
                       "has a temporary name: %1")
            .arg(TheFontName));
    lblFontColorWarning->setStyleSheet(QString());
  }
  QFont font = mmFontTest->font();
  font.setFamilies({TheFontName});
  mmFontTest->setFont(font);
  const TAppSettings& settings = AppSettings();
  seFontSize->setValue(settings.PreviewFontSize);
  miRightToLeft->setChecked(settings.FontTestRightToLeftReadingOrder);
  SetReadingOrder(settings.FontTestRightToLeftReadingOrder);
  btnFontTestUnderline->setChecked(settings.FontTestUnderline);
  btnFontTestStrikeThrough->setChecked(settings.FontTestStrikeThrough);
  ApplyStyle();
  fTextSamples.LoadFromFile(TextSamplesFileName());
  if (fTextSamples.Count() == 0) fTextSamples.RebuildTextSamples();
  FillTextSamplesCombo();
  fUpdating = true;
  mmFontTest->setPlainText(fTextSamples.CurrentText().join(QLatin1Char('\n')));
  fUpdating = false;
  mmFontTest->moveCursor(QTextCursor::Start);
  // With a stored size of 24 the spin box, built with 24, sent no signal above, and the text would
  // keep the widget's default size without this call.
  ApplyFontSize(seFontSize->value());
}

// Copies the controls into the shared settings first, so these are updated even when the sample
// file can't be written; that failure is only reported.
void TFontTestForm::Finalize() {
  TAppSettings& settings = AppSettings();
  settings.PreviewFontSize = seFontSize->value();
  settings.FontTestUnderline = btnFontTestUnderline->isChecked();
  settings.FontTestStrikeThrough = btnFontTestStrikeThrough->isChecked();
  settings.FontTestRightToLeftReadingOrder = miRightToLeft->isChecked();
  QDir().mkpath(platform::SettingsFolder());
  QString error;
  if (!fTextSamples.SaveToFile(TextSamplesFileName(), &error))
    QMessageBox::warning(this, windowTitle(), QStringLiteral("The sample texts were not saved. %1").arg(error));
}

void TFontTestForm::ApplyFontSize(int aValue) {
  if (aValue < seFontSize->minimum() || aValue > seFontSize->maximum()) return;
  QFont font = mmFontTest->font();
  font.setPointSize(aValue);
  mmFontTest->setFont(font);
}

void TFontTestForm::ApplyStyle() {
  QFont font = mmFontTest->font();
  font.setUnderline(btnFontTestUnderline->isChecked());
  font.setStrikeOut(btnFontTestStrikeThrough->isChecked());
  mmFontTest->setFont(font);
}

// Sets the direction twice: the document's text option governs the paragraphs, the widget's layout
// direction moves the scroll bar. The option is copied first so its other parts, such as wrapping,
// survive.
void TFontTestForm::SetReadingOrder(bool aRightToLeft) {
  QTextOption option = mmFontTest->document()->defaultTextOption();
  option.setTextDirection(aRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  mmFontTest->document()->setDefaultTextOption(option);
  mmFontTest->setLayoutDirection(aRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

// Shows the state of fTextSamples in the combo box. A negative ItemIndex means the text belongs to
// no sample; the box then becomes editable, as only an editable one can show a title that is not
// in its list.
void TFontTestForm::FillTextSamplesCombo() {
  fUpdating = true;
  cbTextSamples->clear();
  for (int i = 0; i < fTextSamples.Count(); ++i) cbTextSamples->addItem(fTextSamples.GetTextSample(i).Title);
  if (fTextSamples.ItemIndex() < 0) {
    cbTextSamples->setEditable(true);
    cbTextSamples->setCurrentIndex(-1);
    cbTextSamples->setEditText(fTextSamples.CurrentTitle());
  } else {
    cbTextSamples->setEditable(false);
    cbTextSamples->setCurrentIndex(fTextSamples.ItemIndex());
  }
  fUpdating = false;
}

// Makes the picked sample current and loads its text. With no entry chosen it returns, so
// EditTextSamples can call it while free text is shown without losing that text.
void TFontTestForm::SelectTextSample() {
  const int index = cbTextSamples->currentIndex();
  if (index < 0) return;
  fTextSamples.SetItemIndex(index);
  fUpdating = true;
  cbTextSamples->setEditable(false);
  cbTextSamples->setCurrentIndex(index);
  mmFontTest->setPlainText(fTextSamples.CurrentText().join(QLatin1Char('\n')));
  fUpdating = false;
}

// Keeps fTextSamples in step with typing. Say sample 2 is chosen and one letter is added: the text
// differs, so box and collection go to index -1 with an empty title. The next key finds index -1
// and only stores the text; removing the letter again does not bring the sample back.
void TFontTestForm::MemoChanged() {
  if (fUpdating) return;
  const QStringList text = TTextSamples::SplitLines(mmFontTest->toPlainText());
  const int selected = cbTextSamples->currentIndex();
  if (selected < 0) {
    fTextSamples.SetCurrentText(text);
    return;
  }
  fUpdating = true;
  if (text != fTextSamples.GetTextSample(selected).Text) {
    // Typed over: the text is no sample any more; the sample stays as it was.
    const QString title = cbTextSamples->currentText();
    cbTextSamples->setEditable(true);
    cbTextSamples->setCurrentIndex(-1);
    cbTextSamples->setEditText(QString());
    (void)title;
    fTextSamples.SetItemIndex(-1);
    fTextSamples.SetCurrentTitle(QString());
  } else {
    // The signal also comes when only formatting changed; the text still equals the sample, so the
    // link to it is kept.
    fTextSamples.SetItemIndex(selected);
    fTextSamples.SetCurrentTitle(cbTextSamples->currentText());
  }
  fTextSamples.SetCurrentText(text);
  fUpdating = false;
}

void TFontTestForm::AddToTextSamples() {
  const QString text = mmFontTest->toPlainText();
  if (text.size() > TTextSamples::kMaxStringLength) {
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("This text has %1 characters; a sample text holds at most %2.")
                             .arg(text.size())
                             .arg(TTextSamples::kMaxStringLength));
    return;
  }
  // The title is the first 20 characters of the trimmed text. The new sample is taken to be the
  // last one, at index Count() - 1, and becomes the current one.
  fTextSamples.Add(Trim(text).left(20), TTextSamples::SplitLines(text));
  fTextSamples.SetItemIndex(fTextSamples.Count() - 1);
  FillTextSamplesCombo();
}

// The editor works on a copy. Cancelling leaves fTextSamples as it was; on acceptance Finalize
// runs before the copy is taken back, and the combo box is refilled before SelectTextSample reads
// its index.
void TFontTestForm::EditTextSamples() {
  TSampleTextForm form(this);
  form.TheTextSamples.Assign(fTextSamples);
  form.Initialize();
  if (!OnRunSampleEditor(form)) return;
  form.Finalize();
  fTextSamples.Assign(form.TheTextSamples);
  FillTextSamplesCombo();
  SelectTextSample();
}

void TFontTestForm::UpdatePopup() {
  const bool selection = mmFontTest->textCursor().hasSelection();
  miCut->setEnabled(selection);
  miCopy->setEnabled(selection);
  miDelete->setEnabled(selection);
}

// Prints from a temporary document that takes over the text and the font with its size, underline
// and strike-out. Cancelling the print dialog prints nothing.
void TFontTestForm::PrintSampleText() {
  QPrinter printer;
  printer.setDocName(QStringLiteral("Quillmark -- Testing font"));
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  QTextDocument document;
  document.setDefaultFont(mmFontTest->font());
  document.setPlainText(mmFontTest->toPlainText());
  document.print(&printer);
}

bool TFontTestForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(aEvent);
    if (wheel->modifiers() & Qt::ControlModifier) {
      // One step per wheel event whatever its size: a turn up at 24 gives 25. The spin box stops
      // at 4 and 512, and its valueChanged signal passes the size on to ApplyFontSize.
      seFontSize->setValue(seFontSize->value() + (wheel->angleDelta().y() > 0 ? 1 : -1));
      return true;
    }
  }
  return TBVBaseForm::eventFilter(aWatched, aEvent);
}

}  // namespace qm
