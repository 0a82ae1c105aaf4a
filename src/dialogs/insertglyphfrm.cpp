/*
 * Holds two dialogs that turn the user's choices into parameters for an operation on glyphs: one
 * inserts glyphs by name or by number, the other chooses what a paste brings along and where it
 * goes. Both build their controls in the constructor, load them from the application settings in
 * Initialize and store them again in Finalize. Insert Glyphs also fills its result fields in
 * Finalize, so they are valid only after it; Paste Special computes its results from the controls
 * whenever a getter is called. Name completion works on two parallel lists, the texts shown and
 * the bare names.
 */
#include "dialogs/insertglyphfrm.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/utils.loop.h"
#include "fontdata/adobeglyphlistunit.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.numbers.h"
#include "platform/localization.h"
#include "platform/widgets/textboxes.h"

namespace qm {

namespace {

// Validate shows this as information; OkClick shows it as an error and keeps the dialog open.
const QString kAllExist = QStringLiteral("All of the glyph names already exist in the font. None will be added.");

// Maps a row of either insert combo, so both must list top, last, before and after in this order.
// Row 1 falls to igtLast, as does -1, the index when nothing is selected.
TInsertGlyphTarget TargetOfItem(int aItem) {
  switch (aItem) {
    case 0:
      return TInsertGlyphTarget::igtFirst;
    case 2:
      return TInsertGlyphTarget::igtBefore;
    case 3:
      return TInsertGlyphTarget::igtAfter;
    default:
      return TInsertGlyphTarget::igtLast;
  }
}

QComboBox* TargetBox(QWidget* aParent, const QStringList& aItems) {
  auto* box = new QComboBox(aParent);
  box->addItems(aItems);
  // Row 1, "After last glyph", is the choice until Initialize applies the stored one.
  box->setCurrentIndex(1);
  return box;
}

// The item when the box has it, else the box's first.
void SetItem(QComboBox* aBox, int aItem) { aBox->setCurrentIndex(aItem >= 0 && aItem < aBox->count() ? aItem : 0); }

}  // namespace

// ---- insert glyphs

TFormInsertGlyphs::TFormInsertGlyphs(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("FormInsertGlyphs"));
  setWindowTitle(QStringLiteral("Insert Glyphs"));
  SetupFormFontAndColor(this);
  resize(420, 380);
  auto* root = new QVBoxLayout(this);
  pcInsertGlyphs = new QTabWidget(this);
  pcInsertGlyphs->setObjectName(QStringLiteral("pcInsertGlyphs"));
  root->addWidget(pcInsertGlyphs, 1);

  tsName = new QWidget(pcInsertGlyphs);
  auto* name = new QGridLayout(tsName);
  cbNameInsert = TargetBox(tsName, {QStringLiteral("At top"), QStringLiteral("After last glyph"),
                                    QStringLiteral("Before selected glyph"), QStringLiteral("After selected glyph")});
  cbNameInsert->setObjectName(QStringLiteral("cbNameInsert"));
  auto* nameLabel = new QLabel(QStringLiteral("&Insert"), tsName);
  nameLabel->setBuddy(cbNameInsert);
  btnNameInsertGlyphsNamesCheck = new QPushButton(QStringLiteral("Validate"), tsName);
  cbNameRanges = new QCheckBox(QStringLiteral("Ranges"), tsName);
  cbNameRanges->setChecked(true);
  mmGlyphNames = new TPlainTextBox(tsName);
  mmGlyphNames->setObjectName(QStringLiteral("mmGlyphNames"));
  mmGlyphNames->setLineWrapMode(QPlainTextEdit::NoWrap);
  lblNameInfo = new QLabel(QStringLiteral("For glyph name completion, press CTRL + Space bar"), tsName);
  name->addWidget(nameLabel, 0, 0);
  name->addWidget(cbNameInsert, 0, 1);
  name->addWidget(btnNameInsertGlyphsNamesCheck, 0, 2);
  name->addWidget(cbNameRanges, 0, 3);
  name->addWidget(mmGlyphNames, 1, 0, 1, 4);
  name->addWidget(lblNameInfo, 2, 0, 1, 4);
  pcInsertGlyphs->addTab(tsName, QStringLiteral("By Name"));

  tsNumber = new QWidget(pcInsertGlyphs);
  auto* number = new QGridLayout(tsNumber);
  seNumberOfGlyphs = new QSpinBox(tsNumber);
  seNumberOfGlyphs->setObjectName(QStringLiteral("seNumberOfGlyphs"));
  seNumberOfGlyphs->setRange(1, 65536);
  // The count is not among the settings that Finalize stores, so it starts at 1 in each new
  // dialog.
  seNumberOfGlyphs->setValue(1);
  cbNumberInsert =
      TargetBox(tsNumber, {QStringLiteral("At top"), QStringLiteral("After last glyph"),
                           QStringLiteral("Before each selected glyph"), QStringLiteral("After each selected glyph")});
  cbNumberInsert->setObjectName(QStringLiteral("cbNumberInsert"));
  auto* numberLabel = new QLabel(QStringLiteral("&Insert"), tsNumber);
  numberLabel->setBuddy(cbNumberInsert);
  number->addWidget(seNumberOfGlyphs, 0, 0);
  number->addWidget(new QLabel(QStringLiteral("Glyph(s)"), tsNumber), 0, 1);
  number->addWidget(numberLabel, 1, 0);
  number->addWidget(cbNumberInsert, 1, 1);
  number->setRowStretch(2, 1);
  pcInsertGlyphs->addTab(tsNumber, QStringLiteral("By Number"));

  const TDialogButtonRow row = AddDialogButtonRowWithHelp(this, &OnHelp, HelpContext, QStringLiteral("btnOk"));
  btnOk = row.OK;
  btnCancel = row.Cancel;
  btnHelp = row.Help;
  root->addWidget(row.Box);

  SynCompletionProposal1 = new QCompleter(this);
  // Glyph names differ by case, as "A" and "a" do, so the typed prefix has to match exactly.
  SynCompletionProposal1->setCaseSensitivity(Qt::CaseSensitive);
  SynCompletionProposal1->setMaxVisibleItems(16);
  // With setWidget the completer only shows its popup at the editor and types nothing into it. The
  // chosen entry reaches the text through the activated handler and Complete.
  SynCompletionProposal1->setWidget(mmGlyphNames);
  SynCompletionProposal1->setCompletionMode(QCompleter::PopupCompletion);
  connect(SynCompletionProposal1, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          [this](const QModelIndex& aIndex) {
            // The popup shows the filtered list; its row maps back to the entry.
            const QString entry = aIndex.data().toString();
            Complete(CompletionEntries().indexOf(entry));
          });
  // Ctrl+Space in the editor opens the list.
  mmGlyphNames->installEventFilter(this);
  // A typed "." opens the list too (suffixes such as ".sc").
  connect(mmGlyphNames->document(), &QTextDocument::contentsChange, this, [this](int aAt, int aRemoved, int aAdded) {
    // Only a single inserted character counts, so pasting or loading a longer text that contains a
    // point does not open the list.
    if (aRemoved == 0 && aAdded == 1 && mmGlyphNames->document()->characterAt(aAt) == QLatin1Char('.'))
      OpenCompletion();
  });

  connect(btnNameInsertGlyphsNamesCheck, &QPushButton::clicked, this, [this] { Validate(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
}

bool TFormInsertGlyphs::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == mmGlyphNames && aEvent->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(aEvent);
    // The test looks for Ctrl among the modifiers, so Ctrl+Shift+Space opens the list as well.
    if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
      OpenCompletion();
      // Returning true swallows the key, so no space gets into the text.
      return true;
    }
  }
  return TBVBaseForm::eventFilter(aWatched, aEvent);
}

void TFormInsertGlyphs::Initialize() {
  const TAppSettings& settings = AppSettings();
  const int page = settings.InsertGlyphsPage;
  // A stored page that matches no tab opens the first one.
  pcInsertGlyphs->setCurrentIndex(page >= 0 && page < pcInsertGlyphs->count() ? page : 0);
  SetItem(cbNameInsert, settings.InsertGlyphsCB1);
  SetItem(cbNumberInsert, settings.InsertGlyphsCB2);
  cbNameRanges->setChecked(settings.InsertGlyphsRanges);
  // Both lists get one item per pass, so the row of an entry is also the index of its bare name;
  // CompletionName depends on that. Without DefaultGlyphNames both stay empty.
  QStringList entries;
  fCompletionNames.clear();
  if (DefaultGlyphNames) {
    for (int i = 0; i < DefaultGlyphNames->Count(); ++i) {
      const TGlyphName item = DefaultGlyphNames->GetItem(i);
      fCompletionNames << item.GlyphName;
      // Both values go into one arg call, so a percent sign in a name is not taken for a place
      // marker.
      entries << QStringLiteral("%1 (%2)").arg(item.GlyphName, FormatIntegerAsCodePoint(item.Codepoint));
    }
  }
  // The completer is the model's parent, so the model cannot outlive it.
  SynCompletionProposal1->setModel(new QStringListModel(entries, SynCompletionProposal1));
}

// Reads the shown texts back from the completer's model, so the list is empty until Initialize has
// set one.
QStringList TFormInsertGlyphs::CompletionEntries() const {
  auto* model = qobject_cast<QStringListModel*>(SynCompletionProposal1->model());
  return model ? model->stringList() : QStringList();
}

// An index outside the list, such as the -1 of a failed indexOf, gives a null string, which
// Complete takes as nothing to insert.
QString TFormInsertGlyphs::CompletionName(int aIndex) const {
  return aIndex >= 0 && aIndex < fCompletionNames.size() ? fCompletionNames[aIndex] : QString();
}

// The name being typed: back from the caret to a blank, a comma or a
// definition's "=" and "+".
QTextCursor TFormInsertGlyphs::TokenBeforeCursor() const {
  QTextCursor cursor = mmGlyphNames->textCursor();
  const QString line = cursor.block().text();
  // With "A, alef-h" and the caret at the end, start goes from 9 down to 3, where the blank before
  // it stops the loop, and the token is "alef-h".
  int start = cursor.positionInBlock();
  while (start > 0) {
    const QChar c = line[start - 1];
    if (c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('=') || c == QLatin1Char('+')) break;
    --start;
  }
  // When nothing was selected, the anchor stays at the caret and the position moves back, so the
  // cursor selects the token. Only this copy moves; the editor's own cursor stays put until
  // setTextCursor is called.
  cursor.setPosition(cursor.block().position() + start, QTextCursor::KeepAnchor);
  return cursor;
}

void TFormInsertGlyphs::OpenCompletion() {
  // The prefix is compared with the start of the entry text, which works because each entry begins
  // with the bare name. An empty token offers the whole list.
  SynCompletionProposal1->setCompletionPrefix(TokenBeforeCursor().selectedText());
  SynCompletionProposal1->popup()->setFont(font());
  SynCompletionProposal1->popup()->setMinimumWidth(ScaleByPPI(360, FormPPI(this)));
  // The popup is placed by this rectangle and takes its width from it; the caret's own width would
  // be far too narrow.
  QRect at = mmGlyphNames->cursorRect();
  at.setWidth(ScaleByPPI(360, FormPPI(this)));
  SynCompletionProposal1->complete(at);
}

void TFormInsertGlyphs::Complete(int aIndex) {
  const QString name = CompletionName(aIndex);
  if (name.isEmpty()) return;
  QTextCursor cursor = TokenBeforeCursor();
  // The insertion replaces the selected token, so typing "alef-h" and choosing alef-hb leaves
  // "alef-hb" and not both run together. The code point shown in the list is not inserted.
  cursor.insertText(name);
  mmGlyphNames->setTextCursor(cursor);
}

QStringList TFormInsertGlyphs::EditorLines() const {
  QString text = mmGlyphNames->toPlainText();
  // Without this test an empty editor would give a list of one empty line.
  if (text.isEmpty()) return {};
  // A final line break closes the last line and opens no new one: "A", break, "B", break gives two
  // lines. Only one break is removed, so further blank lines at the end stay as empty items.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.split(QLatin1Char('\n'));
}

void TFormInsertGlyphs::Validate() {
  if (!FontContainerList) return;
  // The lines go into the check as a variable and back into the editor afterwards, so a change the
  // check makes to them becomes visible. Putting them back with setPlainText also resets the
  // editor's undo history.
  QStringList lines = EditorLines();
  const int32_t n = FontContainerList->CheckGlyphDefinitions(lines, true, true, cbNameRanges->isChecked());
  mmGlyphNames->setPlainText(lines.join(QLatin1Char('\n')));
  LocalizedMessageDlg(n <= 0 ? kAllExist : QStringLiteral("The number of new glyph names is ") + QString::number(n),
                      TMsgDlgType::mtInformation, Buttons({TMsgDlgBtn::mbOK}), 0);
}

// Only the name page is checked, and only when there is a FontContainerList; otherwise the dialog
// is accepted at once. A result of 0 or less returns before accept, so the user can go on editing
// the names. Unlike in Validate, the lines are a local copy that is dropped, and the editor's text
// stays as it is.
void TFormInsertGlyphs::OkClick() {
  if (pcInsertGlyphs->currentWidget() == tsName && FontContainerList) {
    QStringList lines = EditorLines();
    if (FontContainerList->CheckGlyphDefinitions(lines, false, true, cbNameRanges->isChecked()) <= 0) {
      LocalizedMessageDlg(kAllExist, TMsgDlgType::mtError, Buttons({TMsgDlgBtn::mbOK}), 0);
      return;
    }
  }
  accept();
}

int TFormInsertGlyphs::NumberOfGlyphs() const { return seNumberOfGlyphs->value(); }

// Both combos are stored, but the target comes from the one on the current page. GlyphNames is
// cleared first and stays empty for an insert by number, where the count is read through
// NumberOfGlyphs. For names the editor's text is read afresh, with the same Ranges choice that
// OkClick used for its check.
void TFormInsertGlyphs::Finalize() {
  TAppSettings& settings = AppSettings();
  settings.InsertGlyphsPage = pcInsertGlyphs->currentIndex();
  settings.InsertGlyphsCB1 = cbNameInsert->currentIndex();
  settings.InsertGlyphsCB2 = cbNumberInsert->currentIndex();
  settings.InsertGlyphsRanges = cbNameRanges->isChecked();
  GlyphNames.clear();
  if (pcInsertGlyphs->currentWidget() == tsName) {
    InsertGlyphOperation = TInsertGlyphOperation::igoByName;
    InsertGlyphTarget = TargetOfItem(cbNameInsert->currentIndex());
    GlyphNamesFromText(EditorLines(), GlyphNames, cbNameRanges->isChecked());
  } else {
    InsertGlyphOperation = TInsertGlyphOperation::igoByNumber;
    InsertGlyphTarget = TargetOfItem(cbNumberInsert->currentIndex());
  }
}

// ---- paste special

namespace {

// The parent and the layout are passed separately because the layout can be a nested row that is
// not yet attached to a widget, as with "Decompose composites".
QCheckBox* Box(QWidget* aParent, QLayout* aLayout, const QString& aText, const char* aName) {
  auto* box = new QCheckBox(aText, aParent);
  box->setObjectName(QString::fromLatin1(aName));
  aLayout->addWidget(box);
  return box;
}

}  // namespace

TPasteSpecialForm::TPasteSpecialForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("PasteSpecialForm"));
  setWindowTitle(QStringLiteral("Paste Special"));
  SetupFormFontAndColor(this);
  auto* root = new QVBoxLayout(this);
  auto* gbData = new QGroupBox(QStringLiteral(" &Data "), this);
  auto* data = new QVBoxLayout(gbData);
  cbGlyphName = Box(gbData, data, QStringLiteral("Glyph &name"), "cbGlyphName");
  cbCodePoints = Box(gbData, data, QStringLiteral("Co&de-points"), "cbCodePoints");
  // The panel lets the three choices be enabled as one. It also forms their group: radio buttons
  // exclude each other among those with the same parent, so these do not interfere with the
  // destination buttons.
  pnlCodePoints = new QWidget(gbData);
  auto* codepoints = new QVBoxLayout(pnlCodePoints);
  codepoints->setContentsMargins(20, 0, 0, 0);
  rbCodePointsKeep = new QRadioButton(QStringLiteral("Keep same code-points"), pnlCodePoints);
  rbCodePointsOverrule = new QRadioButton(QStringLiteral("Overrule same code-points"), pnlCodePoints);
  rbCodePointsAdd = new QRadioButton(QStringLiteral("Add code-points"), pnlCodePoints);
  for (QRadioButton* b : {rbCodePointsKeep, rbCodePointsOverrule, rbCodePointsAdd}) codepoints->addWidget(b);
  data->addWidget(pnlCodePoints);
  cbColorOutlines = Box(gbData, data, QStringLiteral("&Color (COLR, SVG)"), "cbColorOutlines");
  cbNoteTagExport = Box(gbData, data, QStringLiteral("Note, tag, and &export"), "cbNoteTagExport");
  cbGlyphOTType = Box(gbData, data, QStringLiteral("O&T Class (base, ligature, mark)"), "cbGlyphOTType");
  cbBackground = Box(gbData, data, QStringLiteral("&Background"), "cbBackground");
  cbOutline = Box(gbData, data, QStringLiteral("&Outline"), "cbOutline");
  auto* decompose = new QHBoxLayout;
  decompose->addSpacing(20);
  cbOutlineDecompose = Box(gbData, decompose, QStringLiteral("Decompose composites"), "cbOutlineDecompose");
  data->addLayout(decompose);
  cbMetrics = Box(gbData, data, QStringLiteral("&Metrics"), "cbMetrics");
  pnlMetrics = new QWidget(gbData);
  auto* metrics = new QHBoxLayout(pnlMetrics);
  metrics->setContentsMargins(20, 0, 0, 0);
  cbLSB = Box(pnlMetrics, metrics, QStringLiteral("LSB"), "cbLSB");
  cbRSB = Box(pnlMetrics, metrics, QStringLiteral("RSB"), "cbRSB");
  cbAW = Box(pnlMetrics, metrics, QStringLiteral("AW"), "cbAW");
  cbTSB = Box(pnlMetrics, metrics, QStringLiteral("TSB"), "cbTSB");
  cbBSB = Box(pnlMetrics, metrics, QStringLiteral("BSB"), "cbBSB");
  cbAH = Box(pnlMetrics, metrics, QStringLiteral("AH"), "cbAH");
  cbORG = Box(pnlMetrics, metrics, QStringLiteral("ORG"), "cbORG");
  // The box is hidden, but MetricBox includes it, so bit 6 of the stored option still passes
  // through it.
  cbORG->setVisible(false);
  data->addWidget(pnlMetrics);
  cbAnchors = Box(gbData, data, QStringLiteral("&Anchors"), "cbAnchors");
  cbHelperLayers = Box(gbData, data, QStringLiteral("&Helper layers"), "cbHelperLayers");
  cbPathDecorations = Box(gbData, data, QStringLiteral("Path &decorations"), "cbPathDecorations");
  cbExpressions = Box(gbData, data, QStringLiteral("E&xpressions"), "cbExpressions");
  cbAllLayers = Box(gbData, data, QStringLiteral("All &layers"), "cbAllLayers");
  auto* bgDestination = new QGroupBox(QStringLiteral(" &Destination "), this);
  auto* destination = new QGridLayout(bgDestination);
  rbDestSelected = new QRadioButton(QStringLiteral("&Selected glyphs"), bgDestination);
  rbDestGlyphName = new QRadioButton(QStringLiteral("&Glyphs with same name"), bgDestination);
  cbAddNonMatching = new QCheckBox(QStringLiteral("Add non-matching"), bgDestination);
  rbDestNewGlyphs = new QRadioButton(QStringLiteral("Ne&w glyphs"), bgDestination);
  cbIgnoreMatching = new QCheckBox(QStringLiteral("Ignore matching"), bgDestination);
  // Initialize has no case for this destination and relies on the button being checked already.
  rbDestSelected->setChecked(true);
  destination->addWidget(rbDestSelected, 0, 0);
  destination->addWidget(rbDestGlyphName, 1, 0);
  destination->addWidget(cbAddNonMatching, 1, 1);
  destination->addWidget(rbDestNewGlyphs, 2, 0);
  destination->addWidget(cbIgnoreMatching, 2, 1);
  auto* columns = new QHBoxLayout;
  columns->addWidget(gbData);
  columns->addWidget(bgDestination, 0, Qt::AlignTop);
  root->addLayout(columns);
  const TDialogButtonRow row = AddDialogButtonRowWithHelp(this, &OnHelp, HelpContext, QStringLiteral("btnOK"));
  btnOK = row.OK;
  btnCancel = row.Cancel;
  btnHelp = row.Help;
  root->addWidget(row.Box);

  // The toggled signal fires only on a change of state, which is why Initialize sets the enabled
  // states once more itself.
  connect(cbCodePoints, &QCheckBox::toggled, pnlCodePoints, &QWidget::setEnabled);
  connect(cbMetrics, &QCheckBox::toggled, pnlMetrics, &QWidget::setEnabled);
  connect(cbOutline, &QCheckBox::toggled, cbOutlineDecompose, &QWidget::setEnabled);
  // The clicked signal does not come from setChecked, so code that checks one of these buttons has
  // to call DestinationClick itself, as Initialize does.
  for (QRadioButton* b : {rbDestSelected, rbDestGlyphName, rbDestNewGlyphs})
    connect(b, &QRadioButton::clicked, this, [this] { DestinationClick(); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// Each extra belongs to one destination and is disabled under the other two. Its check mark stays,
// but GetPasteDestination and Finalize read it only along with its own destination.
void TPasteSpecialForm::DestinationClick() {
  cbAddNonMatching->setEnabled(rbDestGlyphName->isChecked());
  cbIgnoreMatching->setEnabled(rbDestNewGlyphs->isChecked());
}

// The position in this array is both the bit in PasteSpecialMetricsOption and the value of
// TMetricsPropertyFlag, from 0 for LSB to 6 for ORG. Changing the order would give stored options
// another meaning. aBit must be from 0 to 6, as in the loops that call this.
QCheckBox* TPasteSpecialForm::MetricBox(int aBit) const {
  QCheckBox* const boxes[] = {cbLSB, cbRSB, cbAW, cbTSB, cbBSB, cbAH, cbORG};
  return boxes[aBit];
}

void TPasteSpecialForm::Initialize() {
  const TAppSettings& s = AppSettings();
  // Checking a destination runs its click, so the two extras follow it;
  // the first destination is checked already and runs nothing.
  switch (s.PasteSpecialDestination) {
    // One number holds the destination and its extra: 1 and 2 are glyphs with the same name,
    // without and with "Add non-matching"; 3 and 4 are new glyphs, without and with "Ignore
    // matching". Finalize writes the same coding.
    case 1:
    case 2:
      rbDestGlyphName->setChecked(true);
      DestinationClick();
      cbAddNonMatching->setChecked(s.PasteSpecialDestination == 2);
      break;
    case 3:
    case 4:
      rbDestNewGlyphs->setChecked(true);
      DestinationClick();
      cbIgnoreMatching->setChecked(s.PasteSpecialDestination == 4);
      break;
    default:
      break;
  }
  cbGlyphName->setChecked(s.PasteSpecialGlyphName);
  cbNoteTagExport->setChecked(s.PasteSpecialNoteTagExport);
  cbGlyphOTType->setChecked(s.PasteSpecialGlyphOTType);
  cbExpressions->setChecked(s.PasteSpecialExpressions);
  cbColorOutlines->setChecked(s.PasteSpecialColorOutlines);
  cbCodePoints->setChecked(s.PasteSpecialCodepoints);
  cbAllLayers->setChecked(s.PasteSpecialAllLayers);
  cbOutline->setChecked(s.PasteSpecialOutlineData);
  cbOutlineDecompose->setChecked(s.PasteSpecialOutlineDecompose);
  cbMetrics->setChecked(s.PasteSpecialMetrics);
  cbAnchors->setChecked(s.PasteSpecialAnchors);
  cbBackground->setChecked(s.PasteSpecialBackground);
  cbHelperLayers->setChecked(s.PasteSpecialHelperLayers);
  cbPathDecorations->setChecked(s.PasteSpecialPathDecorations);
  switch (s.PasteSpecialCodepointsOption) {
    case 0:
      rbCodePointsKeep->setChecked(true);
      break;
    case 1:
      rbCodePointsOverrule->setChecked(true);
      break;
    case 2:
      rbCodePointsAdd->setChecked(true);
      break;
    // In a new form no button is checked then, so GetPasteCharacterOption gives cpfNone, and
    // Finalize leaves the stored number alone unless the user picks one.
    default:
      break;
  }
  // An option of 5 has bits 0 and 2 set and so checks LSB and AW.
  for (int bit = 0; bit < 7; ++bit) MetricBox(bit)->setChecked((s.PasteSpecialMetricsOption >> bit) & 1);
  // The boxes start unchecked, so a setting that is off changes nothing and sends no toggled
  // signal. Without these three lines the controls below such a box would stay enabled.
  pnlCodePoints->setEnabled(cbCodePoints->isChecked());
  pnlMetrics->setEnabled(cbMetrics->isChecked());
  cbOutlineDecompose->setEnabled(cbOutline->isChecked());
}

// The selected glyphs are the answer when neither of the other two buttons is checked.
TPasteDestination TPasteSpecialForm::GetPasteDestination() const {
  if (rbDestGlyphName->isChecked())
    return cbAddNonMatching->isChecked() ? TPasteDestination::pdGlyphsSameNameAndNonMatching
                                         : TPasteDestination::pdGlyphsSameName;
  if (rbDestNewGlyphs->isChecked())
    return cbIgnoreMatching->isChecked() ? TPasteDestination::pdNewGlyphsAndIgnoreMatching
                                         : TPasteDestination::pdNewGlyphs;
  return TPasteDestination::pdSelection;
}

TGlyphPropertyFlags TPasteSpecialForm::GetPasteGlyphOption() const {
  TGlyphPropertyFlags flags;
  // The set holds one of the two layer flags, so a paste with no other box checked still gives a
  // set that is not empty.
  flags.Include(cbAllLayers->isChecked() ? TGlyphPropertyFlag::gpAllLayers : TGlyphPropertyFlag::gpActiveLayer);
  const std::pair<QCheckBox*, TGlyphPropertyFlag> boxes[] = {
      {cbGlyphName, TGlyphPropertyFlag::gpfName},
      {cbNoteTagExport, TGlyphPropertyFlag::gpNoteTagExport},
      {cbGlyphOTType, TGlyphPropertyFlag::gpType},
      {cbColorOutlines, TGlyphPropertyFlag::gpOutlineColor},
      {cbExpressions, TGlyphPropertyFlag::gpExpressions},
      {cbOutline, TGlyphPropertyFlag::gpOutline},
      {cbMetrics, TGlyphPropertyFlag::gpMetrics},
      {cbBackground, TGlyphPropertyFlag::gpBackground},
      {cbAnchors, TGlyphPropertyFlag::gpAnchors},
      {cbHelperLayers, TGlyphPropertyFlag::gpHelperLayers},
      {cbPathDecorations, TGlyphPropertyFlag::gpPathDecorations}};
  for (const auto& [box, flag] : boxes)
    if (box->isChecked()) flags.Include(flag);
  // Decomposing counts only together with the outline. The test needs both boxes, because the
  // second keeps its check mark while it is disabled.
  if (cbOutline->isChecked() && cbOutlineDecompose->isChecked()) flags.Include(TGlyphPropertyFlag::gpOutlineDecomposed);
  return flags;
}

// cpfNone covers two cases: "Code-points" is off, or it is on and none of the three buttons is
// checked.
TCharacterPropertyFlag TPasteSpecialForm::GetPasteCharacterOption() const {
  if (!cbCodePoints->isChecked()) return TCharacterPropertyFlag::cpfNone;
  if (rbCodePointsAdd->isChecked()) return TCharacterPropertyFlag::cpfAdd;
  if (rbCodePointsOverrule->isChecked()) return TCharacterPropertyFlag::cpfOverrule;
  if (rbCodePointsKeep->isChecked()) return TCharacterPropertyFlag::cpfKeep;
  return TCharacterPropertyFlag::cpfNone;
}

// With "Metrics" off the set is empty whatever the single boxes say, so check marks on the
// disabled panel have no effect.
TMetricsPropertyFlags TPasteSpecialForm::GetPasteMetricsOption() const {
  TMetricsPropertyFlags flags;
  if (!cbMetrics->isChecked()) return flags;
  for (int bit = 0; bit < 7; ++bit)
    if (MetricBox(bit)->isChecked()) flags.Include(TMetricsPropertyFlag(bit));
  return flags;
}

void TPasteSpecialForm::Finalize() {
  TAppSettings& s = AppSettings();
  if (rbDestSelected->isChecked())
    s.PasteSpecialDestination = 0;
  else if (rbDestGlyphName->isChecked())
    s.PasteSpecialDestination = cbAddNonMatching->isChecked() ? 2 : 1;
  else if (rbDestNewGlyphs->isChecked())
    s.PasteSpecialDestination = cbIgnoreMatching->isChecked() ? 4 : 3;
  s.PasteSpecialGlyphName = cbGlyphName->isChecked();
  s.PasteSpecialNoteTagExport = cbNoteTagExport->isChecked();
  s.PasteSpecialGlyphOTType = cbGlyphOTType->isChecked();
  s.PasteSpecialExpressions = cbExpressions->isChecked();
  s.PasteSpecialColorOutlines = cbColorOutlines->isChecked();
  s.PasteSpecialCodepoints = cbCodePoints->isChecked();
  s.PasteSpecialAllLayers = cbAllLayers->isChecked();
  s.PasteSpecialOutlineData = cbOutline->isChecked();
  // Stored as it is checked, even while "Outline" is off, so the choice comes back next time;
  // GetPasteGlyphOption is where the two are combined.
  s.PasteSpecialOutlineDecompose = cbOutlineDecompose->isChecked();
  s.PasteSpecialMetrics = cbMetrics->isChecked();
  s.PasteSpecialAnchors = cbAnchors->isChecked();
  s.PasteSpecialBackground = cbBackground->isChecked();
  s.PasteSpecialHelperLayers = cbHelperLayers->isChecked();
  s.PasteSpecialPathDecorations = cbPathDecorations->isChecked();
  // These numbers must match the cases in Initialize. With no button checked the stored number
  // stays unchanged.
  if (rbCodePointsKeep->isChecked())
    s.PasteSpecialCodepointsOption = 0;
  else if (rbCodePointsOverrule->isChecked())
    s.PasteSpecialCodepointsOption = 1;
  else if (rbCodePointsAdd->isChecked())
    s.PasteSpecialCodepointsOption = 2;
  int bits = 0;
  // The bits come from the getter and not straight from the boxes, so 0 is stored while "Metrics"
  // is off. LSB and AW alone give 1 | 4 = 5, which Initialize turns back into the same two check
  // marks.
  const TMetricsPropertyFlags metrics = GetPasteMetricsOption();
  for (int bit = 0; bit < 7; ++bit)
    if (metrics.Contains(TMetricsPropertyFlag(bit))) bits |= 1 << bit;
  s.PasteSpecialMetricsOption = bits;
}

}  // namespace qm
