/*
 * Edits a working set of sample texts, held in TheTextSamples, through a list of titles and two
 * editors. Row n of the list stands for sample n, so a method that adds, deletes or moves a sample
 * changes both sides before the editors are refreshed. Typing is stored into the selected sample
 * at once, not on OK. fUpdating is raised while code changes the widgets, so that their signals
 * are not taken for user input. Whichever sample is the current item keeps that role through moves
 * and through deletions of other samples.
 */
#include "dialogs/sampletextfrm.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "foundation/gui/forms.help.h"
#include "foundation/utils.ansi.h"
#include "platform/localization.h"
#include "platform/widgets/textboxes.h"

namespace qm {

namespace {

// The initialiser is there for its side effect: it registers the default title that AddSample
// looks up by the same key.
const bool cSampleTextTexts =
    RegisterSnippets({{QStringLiteral("SampleText.NewTitle"), QStringLiteral("New sample text")}});

}  // namespace

TSampleTextForm::TSampleTextForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setWindowTitle(QStringLiteral("Text Samples"));
  vtTextSamples = new QListWidget(this);
  vtTextSamples->setDragDropMode(QAbstractItemView::InternalMove);
  vtTextSamples->setSelectionMode(QAbstractItemView::SingleSelection);
  edTextSampleTitle = new QLineEdit(this);
  edTextSampleTitle->setMaxLength(100);
  mmTextSample = new TPlainTextBox(this);
  mmTextSample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  btnAdd = new QPushButton(QStringLiteral("&Add"), this);
  btnDelete = new QPushButton(QStringLiteral("&Delete"), this);
  btnLoad = new QPushButton(QStringLiteral("&Load..."), this);
  btnSave = new QPushButton(QStringLiteral("&Save..."), this);
  btnMoveUp = new QPushButton(QStringLiteral("Move &Up"), this);
  btnMoveDown = new QPushButton(QStringLiteral("Move D&own"), this);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnHelp->setAutoDefault(false);

  auto* side = new QVBoxLayout;
  for (QPushButton* b : {btnAdd, btnDelete, btnLoad, btnSave, btnMoveUp, btnMoveDown}) side->addWidget(b);
  side->addStretch();
  auto* editors = new QVBoxLayout;
  editors->addWidget(edTextSampleTitle);
  editors->addWidget(mmTextSample);
  auto* top = new QHBoxLayout;
  top->addWidget(vtTextSamples);
  top->addLayout(editors, 1);
  top->addLayout(side);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [] { OpenHelpTopic(HelpContext); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { AddSample(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteSample(); });
  connect(btnLoad, &QPushButton::clicked, this, [this] { LoadText(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { SaveText(); });
  connect(btnMoveUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(btnMoveDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
  // Quiet while fUpdating is set, because the list and TheTextSamples may then differ in length or
  // order and the row number would name the wrong sample.
  connect(vtTextSamples, &QListWidget::currentRowChanged, this, [this] {
    if (!fUpdating) UpdateSampleEditors();
  });
  // textEdited fires for typing only, not for setText, so this handler needs no fUpdating check.
  connect(edTextSampleTitle, &QLineEdit::textEdited, this, [this](const QString& aText) {
    const int d = SelectedIndex();
    if (d < 0) return;
    TheTextSamples.GetTextSample(d).Title = aText;
    vtTextSamples->item(d)->setText(aText);
  });
  // setPlainText fires textChanged too, so fUpdating keeps UpdateSampleEditors from writing back
  // what it has just shown. LoadText leaves the flag down on purpose, since this handler is what
  // stores the loaded text.
  connect(mmTextSample, &QPlainTextEdit::textChanged, this, [this] {
    const int d = SelectedIndex();
    if (fUpdating || d < 0) return;
    TTextSample& sample = TheTextSamples.GetTextSample(d);
    sample.Text = TTextSamples::SplitLines(mmTextSample->toPlainText());
    if (d == TheTextSamples.ItemIndex()) TheTextSamples.SetCurrentText(sample.Text);
  });
  // A row dragged to another place.
  connect(vtTextSamples->model(), &QAbstractItemModel::rowsMoved, this,
          [this](const QModelIndex&, int aStart, int, const QModelIndex&, int aRow) {
            // Qt gives the target as the row before which the item is inserted, counted before the
            // item leaves its old place. Dragging row 0 to just before row 3 reports 3, but the
            // item ends at 2; an upward move needs no correction.
            if (fUpdating) return;
            SamplesSwapped(aStart, aRow > aStart ? aRow - 1 : aRow);
          });
  OnChooseFile = [this](bool aSave) {
    const QString filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
    return aSave ? QFileDialog::getSaveFileName(this, QString(), QString(), filter)
                 : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
  };
}

void TSampleTextForm::Initialize() { FillSampleTree(); }

// Rebuilds the list from TheTextSamples. An empty set has no row to select, so the editors are
// cleared and disabled directly.
void TSampleTextForm::FillSampleTree() {
  fUpdating = true;
  vtTextSamples->clear();
  for (int i = 0; i < TheTextSamples.Count(); ++i) vtTextSamples->addItem(TheTextSamples.GetTextSample(i).Title);
  fUpdating = false;
  if (TheTextSamples.Count() > 0)
    Select(0);
  else
    UpdateSampleEditors();
}

int TSampleTextForm::SelectedIndex() const { return vtTextSamples->currentRow(); }

void TSampleTextForm::Select(int aIndex) {
  vtTextSamples->setCurrentRow(aIndex);
  // Called even though a row change already triggers it: setCurrentRow sends no signal when the
  // row is current already, and the sample behind that row may be a different one.
  UpdateSampleEditors();
}

// Shows the selected sample, or empty disabled editors when the row is -1. It ends by lowering
// fUpdating outright instead of restoring it, so a caller must not count on the flag staying up
// across this call.
void TSampleTextForm::UpdateSampleEditors() {
  const int d = SelectedIndex();
  fUpdating = true;
  const bool on = d >= 0;
  edTextSampleTitle->setEnabled(on);
  mmTextSample->setEnabled(on);
  btnDelete->setEnabled(on);
  edTextSampleTitle->setText(on ? TheTextSamples.GetTextSample(d).Title : QString());
  mmTextSample->setPlainText(on ? TheTextSamples.GetTextSample(d).Text.join(QLatin1Char('\n')) : QString());
  fUpdating = false;
  UpdateMoveButtons();
}

void TSampleTextForm::UpdateMoveButtons() {
  const int d = SelectedIndex();
  btnMoveUp->setEnabled(d > 0);
  // With three samples, rows 0 and 1 can move down and row 2 cannot. With no selection d is -1,
  // and the first test stops -1 + 1 = 0 from passing as a valid row.
  btnMoveDown->setEnabled(d >= 0 && d + 1 < TheTextSamples.Count());
}

void TSampleTextForm::AddSample() {
  (void)cSampleTextTexts;
  const QString title =
      TLocalizationManager::Instance().Text(QStringLiteral("SampleText.NewTitle"), QStringLiteral("New sample text"));
  TheTextSamples.Add(title, {});
  // The sample is added to TheTextSamples first and the row second, and only then does Select read
  // the sample by its row.
  fUpdating = true;
  vtTextSamples->addItem(title);
  fUpdating = false;
  Select(TheTextSamples.Count() - 1);
}

void TSampleTextForm::DeleteSample() {
  const int d = SelectedIndex();
  if (d < 0) return;
  const int i = TheTextSamples.ItemIndex();
  if (d == i) {
    // The test window keeps showing it, as text no longer saved.
    const TTextSample& sample = TheTextSamples.GetTextSample(d);
    // The current item is detached before the removal, while the reference to the sample is still
    // valid; its title and text are copied out before Delete.
    TheTextSamples.SetItemIndex(-1);
    TheTextSamples.SetCurrentTitle(sample.Title + QLatin1Char('*'));
    TheTextSamples.SetCurrentText(sample.Text);
  }
  // Kept across Delete and SetItemIndex and written back below, so the current title and text come
  // out the same whatever those calls do to them.
  const QString title = TheTextSamples.CurrentTitle();
  const QStringList text = TheTextSamples.CurrentText();
  TheTextSamples.Delete(d);
  // Samples after the deleted one move up by one: with current item 4, deleting sample 1 makes it
  // 3.
  if (d < i) {
    TheTextSamples.SetItemIndex(i - 1);
  }
  TheTextSamples.SetCurrentTitle(title);
  TheTextSamples.SetCurrentText(text);
  fUpdating = true;
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete vtTextSamples->takeItem(d);
  fUpdating = false;
  if (TheTextSamples.Count() == 0) {
    vtTextSamples->setCurrentRow(-1);
    UpdateSampleEditors();
  } else {
    // The sample that moved into the gap is selected, or the one before it if the last was
    // deleted: removing row 2 of three leaves two, so row 1 is chosen.
    Select(d < TheTextSamples.Count() ? d : d - 1);
  }
}

// Moves one sample and renumbers the current item; samples between the two places shift by one.
// With current item 2, a move from 0 to 3 makes it 1, a move from 3 to 1 makes it 3, and moving
// sample 2 itself makes it the target.
void TSampleTextForm::SamplesSwapped(int aFrom, int aTo) {
  const int i = TheTextSamples.ItemIndex();
  TheTextSamples.Move(aFrom, aTo);
  int index = i;
  if (aFrom == i)
    index = aTo;
  else if (aFrom < i && aTo >= i)
    index = i - 1;
  else if (i < aFrom && i >= aTo)
    index = i + 1;
  TheTextSamples.SetItemIndex(index);
  UpdateMoveButtons();
}

void TSampleTextForm::MoveSelected(int aDelta) {
  const int d = SelectedIndex();
  const int to = d + aDelta;
  if (d < 0 || to < 0 || to >= TheTextSamples.Count()) return;
  // Taking and inserting the item is a removal and an insertion to the model, not a row move, so
  // the drag handler does not run and SamplesSwapped is called by hand. It must come before
  // UpdateSampleEditors, which reads the sample at the new row.
  fUpdating = true;
  QListWidgetItem* item = vtTextSamples->takeItem(d);
  vtTextSamples->insertItem(to, item);
  vtTextSamples->setCurrentRow(to);
  fUpdating = false;
  SamplesSwapped(d, to);
  UpdateSampleEditors();
}

void TSampleTextForm::LoadText() {
  const QString path = OnChooseFile ? OnChooseFile(false) : QString();
  // Without a selected sample there is nowhere to store the text, so the chosen file is not
  // opened.
  if (path.isEmpty() || SelectedIndex() < 0) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  // The byte-order mark tells the encoding, else the system code page.
  QString text;
  if (auto encoding = QStringConverter::encodingForData(bytes)) {
    QStringDecoder decoder(*encoding);
    text = decoder(bytes);
    // Drops a byte-order mark that is still in the decoded text, so it does not become an
    // invisible first character of the sample.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  } else {
    text = AnsiToString(bytes);
  }
  // The textChanged handler splits this text into lines and stores it in the selected sample.
  mmTextSample->setPlainText(text);
}

void TSampleTextForm::SaveText() {
  const QString path = OnChooseFile ? OnChooseFile(true) : QString();
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  // Writes UTF-16 in the machine's byte order, led by a byte-order mark that lets LoadText
  // recognise the encoding, with CR LF between lines.
  QString text = QChar(0xFEFF) + TTextSamples::SplitLines(mmTextSample->toPlainText()).join(QStringLiteral("\r\n"));
  // The size is in bytes, two for each UTF-16 unit: the mark and "ab" make 3 units and 6 bytes.
  QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  file.write(bytes);
}

}  // namespace qm
