/*
 * Shows the characters of the Unicode block table in a grid of drawn cells and collects code
 * points as text, which becomes a character selection when the dialog is accepted. The blocks are
 * laid end to end as numbered cells, and CellToCodePoint and CodePointToCell translate between
 * cell and code point for the model, the drawing and the navigation. Every jump goes through
 * GoToCharacter, while a click arrives through CellChanged; both store the character with
 * SetSelectedCharacter before the labels and the preview are refreshed. Initialize has to run
 * after construction, as it fills the two combo boxes and picks the starting character.
 */
#include "dialogs/addcharactersfrm.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "document/fontcontainer.h"
#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontdata/utils.unicode.names.h"
#include "fontdata/utils.unicode.planes.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/utils.numbers.h"

namespace qm {

namespace {

const QString kFinishedSearching = QStringLiteral("Quillmark has finished searching.");
const QString kNoCharacters = QStringLiteral(
    "No characters selected. Double-click a character or select a character and press the Add button.");
const QString kAlreadyMapped =
    QStringLiteral("Can't add this character because the font already contains a mapping to this character.");
// Measures the height a character of the display font takes.
const QString kReferenceText = QStringLiteral("1!_{]bdpqXHQPDByYjWgq\\|~',./");

// Names of 32 characters or more are compared by their first 31, shorter ones whole. Two long
// family names that differ only from the 32nd character on therefore count as the same face.
QString Cut31(const QString& aName) { return aName.size() >= 32 ? aName.left(31) : aName; }

// A null block table counts as an empty one, so loops over the blocks do not run and code guarded
// by this count never touches the null pointer.
int BlockCount() { return UnicodeBlocks ? UnicodeBlocks->Count() : 0; }

}  // namespace

// ---- TEnumFonts

TEnumFonts::TEnumFonts() {
  // The families are sorted before they are added, so the list keeps this order and later users
  // need not sort it again.
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  for (const QString& family : families) {
    const QString face = family.left(32);
    for (const QString& style : QFontDatabase::styles(family))
      if (!Exists(face, style)) Add(face, style);
    // This adds an entry only when the style loop left none for the face, for example when the
    // family reports no styles; the entry then has an empty style.
    if (!Exists(face)) Add(face, QString());
  }
}

// Both sides are cut by the same rule because the constructor stores up to 32 characters, one more
// than the comparison looks at. Case is ignored.
bool TEnumFonts::Exists(const QString& aFaceName) const {
  const QString face = Cut31(aFaceName);
  return std::any_of(fFonts.begin(), fFonts.end(),
                     [&](const TEnumFont& f) { return Cut31(f.FaceName).compare(face, Qt::CaseInsensitive) == 0; });
}

// The stricter test used while filling the list: one face may appear several times, once per
// style, but not twice with the same style.
bool TEnumFonts::Exists(const QString& aFaceName, const QString& aStyle) const {
  const QString face = Cut31(aFaceName);
  return std::any_of(fFonts.begin(), fFonts.end(), [&](const TEnumFont& f) {
    return Cut31(f.FaceName).compare(face, Qt::CaseInsensitive) == 0 &&
           f.Style.compare(aStyle, Qt::CaseInsensitive) == 0;
  });
}

// ---- the grid: a model of only its size, cells drawn by the form

class TCharacterGridModel : public QAbstractTableModel {
 public:
  explicit TCharacterGridModel(TAddCharactersForm* aForm) : QAbstractTableModel(aForm), fForm(aForm) {}
  int rowCount(const QModelIndex& aParent = QModelIndex()) const override {
    if (aParent.isValid()) return 0;
    // Rounds up so that a last, partly filled row is counted: with 16 columns, 16 cells give 1 row
    // and 17 cells give 2. The cells left over in that row have no code point.
    return (fForm->TotalCells() + TAddCharactersForm::cColumns - 1) / TAddCharactersForm::cColumns;
  }
  int columnCount(const QModelIndex& aParent = QModelIndex()) const override {
    return aParent.isValid() ? 0 : TAddCharactersForm::cColumns;
  }
  // The model supplies no cell content; TCharacterCellDelegate has the form paint each cell from
  // its number.
  QVariant data(const QModelIndex&, int) const override { return {}; }
  // The rows are labelled by their first code point, blue inside the current block.
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override {
    if (aOrientation != Qt::Vertical) return {};
    // The first cell of the row, so row 8 of 16 columns asks for cell 128. A negative answer gives
    // an empty label.
    const int32_t codepoint = fForm->CellToCodePoint(aSection * TAddCharactersForm::cColumns);
    if (aRole == Qt::DisplayRole) return codepoint < 0 ? QString() : FormatIntegerAsCodePoint(codepoint);
    if (aRole == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (aRole == Qt::ForegroundRole) {
      // The current block follows the last valid selected character, not the scroll position, so
      // blue rows can be scrolled out of view.
      const TUnicodeBlock* block = fForm->CurrentBlock();
      if (block && block->Contains(codepoint)) return QColor(Qt::blue);
    }
    return {};
  }
  // The model holds no data, so a reset only makes the view ask again for the row count and drop
  // its current cell.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  TAddCharactersForm* fForm;
};

namespace {

// Turns a model index back into a running cell number and leaves the painting to the form, which
// knows the fonts and the mappings.
class TCharacterCellDelegate : public QStyledItemDelegate {
 public:
  TCharacterCellDelegate(TAddCharactersForm* aForm, QTableView* aGrid)
      : QStyledItemDelegate(aGrid), fForm(aForm), fGrid(aGrid) {}
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    const int cell = aIndex.row() * TAddCharactersForm::cColumns + aIndex.column();
    // The grid's selection mode is off, so the current index, not a selection state in the option,
    // tells which cell is drawn as selected.
    fForm->DrawCell(*aPainter, cell, aOption.rect, fGrid->currentIndex() == aIndex);
  }

 private:
  TAddCharactersForm* fForm;
  QTableView* fGrid;
};

// Installing the layout makes the box the parent of the widgets in it, so they are deleted with
// the box although they were created with the form as parent.
QGroupBox* Group(QWidget* aParent, const QString& aCaption, QLayout* aLayout) {
  auto* box = new QGroupBox(aCaption, aParent);
  box->setLayout(aLayout);
  return box;
}

// Returns the widget it was given, with its own type, so that creating, naming and storing it fit
// in one expression.
template <class T>
T* Named(T* aWidget, const char* aName) {
  aWidget->setObjectName(QString::fromLatin1(aName));
  return aWidget;
}

}  // namespace

// ---- the form

TAddCharactersForm::TAddCharactersForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("AddCharactersForm"));
  setWindowTitle(QStringLiteral("Insert Characters"));
  resize(760, 560);
  // Where each block's cells start.
  for (int i = 0; i < BlockCount(); ++i) {
    // The start is stored before the size is added, so fBlockStarts[i] is the first cell of block
    // i. Blocks of 128, 128 and 256 characters give the starts 0, 128 and 256 and a total of 512.
    // The block table must keep its order and sizes while the form exists, since both cell
    // conversions rely on these sums.
    fBlockStarts.push_back(fTotalCells);
    fTotalCells += UnicodeBlocks->Items(i).BlockSize();
  }

  auto* top = new QHBoxLayout;
  auto* fontRow = new QHBoxLayout;
  cbFonts = Named(new QComboBox(this), "cbFonts");
  cbFonts->setMinimumWidth(160);
  btnBold = Named(new QToolButton(this), "btnBold");
  btnBold->setText(QStringLiteral("Bold"));
  btnBold->setCheckable(true);
  btnItalic = Named(new QToolButton(this), "btnItalic");
  btnItalic->setText(QStringLiteral("Italic"));
  btnItalic->setCheckable(true);
  fontRow->addWidget(cbFonts, 1);
  fontRow->addWidget(btnBold);
  fontRow->addWidget(btnItalic);
  top->addWidget(Group(this, QStringLiteral(" &Display Font "), fontRow), 1);
  auto* blockRow = new QHBoxLayout;
  cbUnicodeBlocks = Named(new QComboBox(this), "cbUnicodeBlocks");
  cbUnicodeBlocks->setMinimumWidth(200);
  btnUnicodeBlockSort = Named(new QToolButton(this), "btnUnicodeBlockSort");
  btnUnicodeBlockSort->setText(QStringLiteral("Sort"));
  btnUnicodeBlockSort->setCheckable(true);
  blockRow->addWidget(cbUnicodeBlocks, 1);
  blockRow->addWidget(btnUnicodeBlockSort);
  top->addWidget(Group(this, QStringLiteral(" &Unicode Block "), blockRow), 1);

  auto* gridLayout = new QGridLayout;
  // The ten row labels are the grid's own row header, so that they stay beside their rows.
  for (int i = 0; i < cVisibleRows; ++i) {
    // These labels stay hidden, yet UpdateBlockInfo indexes them by visible row, so there must be
    // exactly cVisibleRows of them.
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblCodePageRange%1").arg(i + 1));
    label->hide();
    fRowLabels.push_back(label);
  }
  dgCharacters = Named(new QTableView(this), "dgCharacters");
  fModel = new TCharacterGridModel(this);
  dgCharacters->setModel(fModel);
  dgCharacters->setItemDelegate(new TCharacterCellDelegate(this, dgCharacters));
  dgCharacters->horizontalHeader()->hide();
  dgCharacters->verticalHeader()->setSectionsClickable(false);
  dgCharacters->setSelectionMode(QAbstractItemView::NoSelection);
  dgCharacters->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  dgCharacters->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // With scrolling per item the scroll bar's value is a row number. GoToCharacter and
  // UpdateBlockInfo both depend on that.
  dgCharacters->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  dgCharacters->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dgCharacters->setContextMenuPolicy(Qt::CustomContextMenu);
  gridLayout->addWidget(dgCharacters, 0, 1);
  auto* navigation = new QHBoxLayout;
  btnPreviousPlane = Named(new QPushButton(QStringLiteral("< Plane"), this), "btnPreviousPlane");
  btnPreviousBlock = Named(new QPushButton(QStringLiteral("< Block"), this), "btnPreviousBlock");
  btnNextBlock = Named(new QPushButton(QStringLiteral("Block >"), this), "btnNextBlock");
  btnNextPlane = Named(new QPushButton(QStringLiteral("Plane >"), this), "btnNextPlane");
  navigation->addWidget(btnPreviousPlane);
  navigation->addWidget(btnPreviousBlock);
  navigation->addStretch(1);
  navigation->addWidget(btnNextBlock);
  navigation->addWidget(btnNextPlane);
  gridLayout->addLayout(navigation, 1, 1);
  gbGrid = Group(this, QStringLiteral(" Characters "), gridLayout);
  gbGrid->setObjectName(QStringLiteral("gbGrid"));

  auto* side = new QVBoxLayout;
  auto* findRow = new QHBoxLayout;
  cbPartOfCharacterName = Named(new QComboBox(this), "cbPartOfCharacterName");
  cbPartOfCharacterName->setEditable(true);
  btnFindNext = Named(new QPushButton(QStringLiteral("Find Next"), this), "btnFindNext");
  findRow->addWidget(cbPartOfCharacterName, 1);
  findRow->addWidget(btnFindNext);
  side->addWidget(Group(this, QStringLiteral(" &Find by Character (Name) "), findRow));
  auto* goRow = new QHBoxLayout;
  edIndex = Named(new QLineEdit(this), "edIndex");
  btnGo = Named(new QPushButton(QStringLiteral("Go"), this), "btnGo");
  goRow->addWidget(edIndex, 1);
  goRow->addWidget(btnGo);
  side->addWidget(Group(this, QStringLiteral(" &Go to Code-point "), goRow));
  auto* selectedRow = new QVBoxLayout;
  lblCharacterName = Named(new QLabel(this), "lblCharacterName");
  lblCharacterName->setWordWrap(true);
  btnAddCharacter = Named(new QPushButton(QStringLiteral("&Add"), this), "btnAddCharacter");
  // Add stays disabled until SetSelectedCharacter finds a character that the font does not map
  // yet; the menu item below follows the same state.
  btnAddCharacter->setEnabled(false);
  selectedRow->addWidget(lblCharacterName);
  selectedRow->addWidget(btnAddCharacter, 0, Qt::AlignRight);
  side->addWidget(Group(this, QStringLiteral(" Selected Character "), selectedRow));
  imPreview = Named(new QLabel(this), "imPreview");
  imPreview->setFixedSize(128, 128);
  imPreview->setFrameShape(QFrame::Box);
  imPreview->setContextMenuPolicy(Qt::CustomContextMenu);
  side->addWidget(imPreview, 0, Qt::AlignHCenter);
  side->addStretch(1);

  auto* middle = new QHBoxLayout;
  middle->addWidget(gbGrid, 1);
  middle->addLayout(side);

  auto* addRow = new QHBoxLayout;
  auto* addLabel = new QLabel(QStringLiteral("&Code-point(s)"), this);
  addRow->addWidget(addLabel);
  edAddCharacters = Named(new QLineEdit(this), "edAddCharacters");
  addLabel->setBuddy(edAddCharacters);
  addRow->addWidget(edAddCharacters, 1);
  QGroupBox* addGroup = Group(this, QStringLiteral(" Code-points to add, for example: 65, $41-$5A, $20AC "), addRow);

  auto* buttons = new QHBoxLayout;
  btnHelp = Named(new QPushButton(QStringLiteral("&Help"), this), "btnHelp");
  btnOK = Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
  btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
  // Without this the dialog could make one of these its default button, and Return in an edit
  // field would close the dialog or open the help.
  btnOK->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  btnHelp->setAutoDefault(false);
  buttons->addWidget(btnHelp);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  layout->addWidget(addGroup);
  layout->addLayout(buttons);

  pmCharacters = new QMenu(this);
  pmCharacters->setObjectName(QStringLiteral("pmCharacters"));
  miCharactersAdd = pmCharacters->addAction(QStringLiteral("Add"));
  miCharactersAdd->setObjectName(QStringLiteral("miCharactersAdd"));
  miCharactersAdd->setEnabled(false);
  miCopyToClipboard = pmCharacters->addAction(QStringLiteral("Copy to Clipboard"));
  miCopyToClipboard->setObjectName(QStringLiteral("miCopyToClipboard"));

  // The connection has to come after setModel, because that call gives the view a new selection
  // model and a connection to the earlier one would be lost.
  connect(dgCharacters->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { CellChanged(); });
  connect(dgCharacters->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdateBlockInfo(); });
  // Mouse and resize events of the cell area go to the viewport, not to the table itself, so the
  // filter has to sit there.
  dgCharacters->viewport()->installEventFilter(this);
  // The doubleClicked signal carries no keyboard modifiers. eventFilter sees the mouse event first
  // and keeps them for this handler.
  connect(dgCharacters, &QTableView::doubleClicked, this,
          [this] { CellDoubleClicked(fDoubleClickModifiers.testFlag(Qt::ShiftModifier)); });
  auto popup = [this](QWidget* aWidget) {
    return [this, aWidget](const QPoint& aAt) { pmCharacters->popup(aWidget->mapToGlobal(aAt)); };
  };
  connect(dgCharacters, &QWidget::customContextMenuRequested, this, popup(dgCharacters->viewport()));
  connect(imPreview, &QWidget::customContextMenuRequested, this, popup(imPreview));
  connect(miCharactersAdd, &QAction::triggered, this, [this] { AppendSelectedCharacter(false); });
  connect(miCopyToClipboard, &QAction::triggered, this, [this] { CopyToClipboard(); });
  connect(btnAddCharacter, &QPushButton::clicked, this, [this] { AppendSelectedCharacter(false); });
  connect(btnPreviousPlane, &QPushButton::clicked, this, [this] { GoToPlane(-1); });
  connect(btnNextPlane, &QPushButton::clicked, this, [this] { GoToPlane(1); });
  connect(btnPreviousBlock, &QPushButton::clicked, this, [this] { GoToBlock(-1); });
  connect(btnNextBlock, &QPushButton::clicked, this, [this] { GoToBlock(1); });
  // The activated signal comes only from a choice by the user. UpdateBlockInfo can therefore set
  // the combo's index without causing a jump here.
  connect(cbUnicodeBlocks, &QComboBox::activated, this, [this](int aIndex) {
    // The block number is read from the item's data because the position in the list differs from
    // it once the list is sorted.
    const int block = cbUnicodeBlocks->itemData(aIndex).toInt();
    if (block >= 0 && block < BlockCount()) GoToCharacter(UnicodeBlocks->Items(block).StartCode);
  });
  connect(btnUnicodeBlockSort, &QToolButton::clicked, this, [this] {
    // Refilling resets the combo to its first entry, so the name shown is remembered and looked up
    // again in the new order. If it is not found, the -1 becomes 0.
    const QString shown = cbUnicodeBlocks->currentText();
    FillBlockCombo();
    cbUnicodeBlocks->setCurrentIndex(std::max(0, cbUnicodeBlocks->findText(shown)));
  });
  // Unlike activated, this signal also follows changes made in code, so restoring the stored font
  // in Initialize refreshes the display as a user's choice would.
  connect(cbFonts, &QComboBox::currentIndexChanged, this, [this] { DisplayFontChanged(); });
  connect(btnBold, &QToolButton::clicked, this, [this] { DisplayFontChanged(); });
  connect(btnItalic, &QToolButton::clicked, this, [this] { DisplayFontChanged(); });
  connect(btnGo, &QPushButton::clicked, this, [this] { GoToCodePoint(); });
  connect(edIndex, &QLineEdit::returnPressed, this, [this] { GoToCodePoint(); });
  connect(btnFindNext, &QPushButton::clicked, this, [this] { FindNext(); });
  connect(cbPartOfCharacterName->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    try {
      FindNext();
    } catch (...) {
    }
  });
  connect(btnHelp, &QPushButton::clicked, this, [] { OpenHelpTopic(HelpContext); });
  // The dialog closes only when the text gave a usable selection; otherwise TryAccept has shown a
  // message and the dialog stays open with the text unchanged.
  connect(btnOK, &QPushButton::clicked, this, [this] {
    if (TryAccept()) accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  UpdateGridScaling();
  DrawCharacterPreview();
}

TAddCharactersForm::~TAddCharactersForm() {
  // An exception leaving a destructor would end the program, so a failure to store the settings is
  // dropped. The values are stored after Cancel as well as after OK.
  try {
    AppSettings().AddCharactersSelectedFont = DisplayFontName();
    AppSettings().AddCharactersSelectedCharacter = fLastKnownCorrectSelectedCharacter;
  } catch (...) {
  }
}

void TAddCharactersForm::Initialize(int32_t aStartCodepoint) {
  fCurrentGlyphIndex = -1;
  fModel->Reset();
  FillBlockCombo();
  FillFontCombo();
  // Code point 0 is a provisional choice that gives the labels and buttons a valid state, even if
  // no later step finds a better one.
  SetSelectedCharacter(fTotalCells > 0 ? 0 : -1);
  UpdateBlockInfo();
  UpdateCharacterInfo();
  ApplyDisplayFont();
  // An unknown stored font leaves the first entry selected. FillFontCombo has to run before this,
  // or there would be nothing to find.
  const int stored = cbFonts->findText(AppSettings().AddCharactersSelectedFont);
  if (stored >= 0) cbFonts->setCurrentIndex(stored);
  int32_t start = aStartCodepoint;
  // A start of 0 or less means that the caller has no wish, and the character stored by the last
  // dialog is used. If that lies in no block, GoToCharacter changes nothing and code point 0 stays
  // selected.
  if (start <= 0) start = AppSettings().AddCharactersSelectedCharacter;
  if (start < 0) return;
  GoToCharacter(start);
}

// ---- cells and code points

int32_t TAddCharactersForm::CellToCodePoint(int32_t aCell) const {
  if (aCell < 0 || aCell >= fTotalCells) return -1;
  // Finds the first block that starts after the cell; the one before it holds the cell. With the
  // starts 0 and 128 and a second block beginning at $0100, cell 130 belongs to block 1 and is
  // $0100 + 2 = $0102. The range check above ensures that there is a block before the one found.
  const auto it = std::upper_bound(fBlockStarts.begin(), fBlockStarts.end(), aCell);
  const int block = int(it - fBlockStarts.begin()) - 1;
  return UnicodeBlocks->Items(block).StartCode + (aCell - fBlockStarts[size_t(block)]);
}

// The inverse of CellToCodePoint. Code points in the gaps between blocks have no cell and give -1,
// which GoToCharacter takes as a refusal.
int32_t TAddCharactersForm::CodePointToCell(int32_t aCodepoint) const {
  for (int i = 0; i < BlockCount(); ++i) {
    const TUnicodeBlock& block = UnicodeBlocks->Items(i);
    if (aCodepoint >= block.StartCode && aCodepoint < block.StartCode + block.BlockSize())
      return fBlockStarts[size_t(i)] + (aCodepoint - block.StartCode);
  }
  return -1;
}

// Stores the choice and decides whether it may be added. A negative value means that nothing is
// selected: it clears the name and disables Add, but leaves the last valid character and its glyph
// index as they were, so those two keep matching. For a valid value the callers have to refresh
// the name and the preview themselves.
void TAddCharactersForm::SetSelectedCharacter(int32_t aValue) {
  fSelectedCharacter = aValue;
  if (aValue < 0) {
    UpdateCharacterInfo();
    btnAddCharacter->setEnabled(false);
  } else {
    fLastKnownCorrectSelectedCharacter = aValue;
    // Without a font manager the index is -1, the same as for an unmapped character, so Add
    // becomes enabled.
    fCurrentGlyphIndex = TheFontManager ? TheFontManager->FontContainer().GlyphIndexByCodepoint(aValue) : -1;
    btnAddCharacter->setEnabled(fCurrentGlyphIndex == -1);
  }
  miCharactersAdd->setEnabled(btnAddCharacter->isEnabled());
}

bool TAddCharactersForm::GoToCharacter(int32_t aCodepoint) {
  // A code point outside every block is not taken as the last one shown:
  // the next opening would start nowhere.
  const int32_t cell = CodePointToCell(aCodepoint);
  if (cell < 0) return false;
  // The character is stored before the grid moves, because moving the scroll bar calls
  // UpdateBlockInfo at once, and that reads the last valid character to find the block.
  SetSelectedCharacter(aCodepoint);
  const QModelIndex index = fModel->index(cell / cColumns, cell % cColumns);
  // While this flag is set CellChanged ignores the change of the current cell, which would
  // otherwise select the same character a second time.
  fMoving = true;
  // Puts the row of the character at the top, or as near as the end of the grid allows. Cell 130
  // is row 8, column 2.
  dgCharacters->verticalScrollBar()->setValue(cell / cColumns);
  dgCharacters->setCurrentIndex(index);
  fMoving = false;
  UpdateCharacterInfo();
  // Called even though scrolling calls it too: when the target row is already at the top, the
  // scroll bar does not change and sends no signal.
  UpdateBlockInfo();
  dgCharacters->viewport()->update();
  return true;
}

void TAddCharactersForm::GoToCharacterOrReport(int32_t aCodepoint) {
  if (GoToCharacter(aCodepoint)) return;
  Message(kFinishedSearching, TMsgDlgType::mtInformation);
  SetSelectedCharacter(-1);
}

void TAddCharactersForm::GoToCodePoint() { GoToCharacterOrReport(ParseCodePoint(edIndex->text())); }

void TAddCharactersForm::FindNext() {
  const QString text = cbPartOfCharacterName->currentText();
  // Counted in code points, so that one character beyond $FFFF, which takes two units in a
  // QString, still counts as one. Any single character is looked up as itself: typing 7 goes to
  // the digit seven, not to code point 7.
  const QList<uint> units = text.toUcs4();
  if (units.size() == 1) {
    GoToCharacterOrReport(int32_t(units[0]));
    return;
  }
  int32_t hit = -1;
  if (!text.isEmpty()) {
    // The glyph names are searched first and the Unicode names only when they give no hit, so a
    // match in the first table wins.
    if (DefaultGlyphNames) hit = DefaultGlyphNames->SearchPartOfName(text, fSelectedCharacter, false, false, false);
    if (hit < 0 && UnicodeNames) hit = UnicodeNames->SearchPartOfName(text, fSelectedCharacter, false, false, false);
  }
  if (hit >= 0 && GoToCharacter(hit)) return;
  Message(kFinishedSearching, TMsgDlgType::mtInformation);
  // Besides disabling Add, this makes the next search pass -1 instead of the last character as its
  // starting value.
  SetSelectedCharacter(-1);
}

void TAddCharactersForm::CellChanged() {
  if (fMoving) return;
  const QModelIndex current = dgCharacters->currentIndex();
  if (!current.isValid()) return;
  // An empty cell after the last character gives -1 here, which clears the selection and disables
  // Add.
  SetSelectedCharacter(CellToCodePoint(current.row() * cColumns + current.column()));
  UpdateCharacterInfo();
  UpdateBlockInfo();
  dgCharacters->viewport()->update();
}

// ---- the block, the rows and the navigation

int TAddCharactersForm::CurrentBlockIndex() const {
  int found = -1;
  for (int i = 0; i < BlockCount(); ++i)
    if (UnicodeBlocks->Items(i).Contains(fLastKnownCorrectSelectedCharacter)) found = i;
  return found;
}

const TUnicodeBlock* TAddCharactersForm::CurrentBlock() const {
  const int index = CurrentBlockIndex();
  return index < 0 ? nullptr : &UnicodeBlocks->Items(index);
}

// Runs after each selection and each scroll step. Scrolling changes only the row labels; title,
// combo and buttons depend on the selected character's block. Without a block everything stays as
// it was.
void TAddCharactersForm::UpdateBlockInfo() {
  const TUnicodeBlock* block = CurrentBlock();
  if (!block) return;
  // The call with four strings fills %1 to %4 in one pass, leaving %5 as the lowest marker for the
  // number.
  gbGrid->setTitle(QStringLiteral(" %1 - %2 [%3..%4] - %5 Characters ")
                       .arg(TUnicodePlanes::GetPlaneName(block->StartCode), block->BlockName,
                            FormatIntegerAsCodePoint(block->StartCode), FormatIntegerAsCodePoint(block->EndCode))
                       .arg(block->BlockSize()));
  const int comboIndex = cbUnicodeBlocks->findText(block->BlockName);
  if (comboIndex >= 0) cbUnicodeBlocks->setCurrentIndex(comboIndex);
  const int top = dgCharacters->verticalScrollBar()->value();
  for (int i = 0; i < cVisibleRows; ++i) {
    const int32_t codepoint = CellToCodePoint((top + i) * cColumns);
    fRowLabels[size_t(i)]->setText(codepoint < 0 ? QString() : FormatIntegerAsCodePoint(codepoint));
    QPalette palette = fRowLabels[size_t(i)]->palette();
    palette.setColor(QPalette::WindowText,
                     block->Contains(codepoint) ? QColor(Qt::blue) : this->palette().color(QPalette::WindowText));
    fRowLabels[size_t(i)]->setPalette(palette);
  }
  dgCharacters->verticalHeader()->viewport()->update();
  UpdateNavigationButtons();
}

void TAddCharactersForm::UpdateNavigationButtons() {
  const int index = CurrentBlockIndex();
  // A plane is 65536 code points, so a block starting at $1F600 lies in plane 1. The -1 for no
  // block is never compared, since planes is false then.
  const int32_t plane = index < 0 ? -1 : UnicodeBlocks->Items(index).StartCode / 65536;
  const bool planes = index >= 0 && UnicodePlanes;
  btnPreviousPlane->setEnabled(planes && plane > UnicodePlanes->MinPlane);
  btnNextPlane->setEnabled(planes && plane < UnicodePlanes->MaxPlane);
  btnPreviousBlock->setEnabled(index > 0);
  btnNextBlock->setEnabled(index >= 0 && index < BlockCount() - 1);
}

void TAddCharactersForm::GoToPlane(int aStep) {
  const TUnicodeBlock* block = CurrentBlock();
  if (!block || !UnicodePlanes) return;
  // Steps through the positions in the plane table, not the plane numbers, so a number missing
  // from the table is passed over. GoToCharacter then does nothing if no block holds the first
  // code point of the new plane.
  const int at = UnicodePlanes->GetPlaneIndex(block->StartCode / 65536) + aStep;
  if (at < 0 || at >= UnicodePlanes->Count()) return;
  GoToCharacter(UnicodePlanes->Items(at).StartCode);
}

void TAddCharactersForm::GoToBlock(int aStep) {
  const int at = CurrentBlockIndex() + aStep;
  // The check for no current block is needed on its own: -1 plus a step of 1 would give 0 and pass
  // the range test.
  if (CurrentBlockIndex() < 0 || at < 0 || at >= BlockCount()) return;
  GoToCharacter(UnicodeBlocks->Items(at).StartCode);
}

void TAddCharactersForm::FillBlockCombo() {
  std::vector<int> order;
  for (int i = 0; i < BlockCount(); ++i) order.push_back(i);
  if (btnUnicodeBlockSort->isChecked())
    std::stable_sort(order.begin(), order.end(), [](int a, int b) {
      return UnicodeBlocks->Items(a).BlockName.compare(UnicodeBlocks->Items(b).BlockName, Qt::CaseInsensitive) < 0;
    });
  // Clearing and refilling would otherwise send index changes for states that are only half built.
  const QSignalBlocker blocker(cbUnicodeBlocks);
  cbUnicodeBlocks->clear();
  for (int i : order) cbUnicodeBlocks->addItem(UnicodeBlocks->Items(i).BlockName, i);
  if (cbUnicodeBlocks->count() > 0) cbUnicodeBlocks->setCurrentIndex(0);
}

void TAddCharactersForm::FillFontCombo() {
  const QSignalBlocker blocker(cbFonts);
  cbFonts->clear();
  for (int i = 0; i < fEnumFonts.FontCount(); ++i) {
    const QString& face = fEnumFonts.GetEnumFont(i).FaceName;
    // The font list has an entry for each style, so a face already in the combo is skipped. Names
    // starting with @ are the vertical variants that Windows lists beside the normal fonts.
    if (face.isEmpty() || face.startsWith(u'@') || cbFonts->findText(face) >= 0) continue;
    cbFonts->addItem(face);
  }
  if (cbFonts->count() > 0) cbFonts->setCurrentIndex(0);
}

// ---- the selected character and the box

void TAddCharactersForm::UpdateCharacterInfo() {
  if (fSelectedCharacter < 0) {
    lblCharacterName->clear();
  } else {
    QString text = FormatIntegerAsCodePoint(fSelectedCharacter);
    const QString name = UnicodeNames ? UnicodeNames->GetUnicode(fSelectedCharacter).trimmed() : QString();
    if (!name.isEmpty()) text += QStringLiteral(" - ") + name;
    lblCharacterName->setText(text);
  }
  DrawCharacterPreview();
}

void TAddCharactersForm::AppendSelectedCharacter(bool aRange) {
  QString text = edAddCharacters->text();
  // Into an empty field the character goes without a separator, even for a range. In the notation
  // of the group's caption, $41 followed by a range ending at $5A becomes $41-$5A; without the
  // range flag a comma is used.
  if (!text.isEmpty()) text += aRange ? u'-' : u',';
  edAddCharacters->setText(text + FormatIntegerAsCodePoint(fLastKnownCorrectSelectedCharacter));
}

void TAddCharactersForm::CellDoubleClicked(bool aShift) {
  // Add is disabled for mapped characters, but a double-click bypasses the button, so the same
  // rule is checked here and reported.
  if (fCurrentGlyphIndex != -1) {
    Message(kAlreadyMapped, TMsgDlgType::mtError);
    return;
  }
  AppendSelectedCharacter(aShift);
}

void TAddCharactersForm::CopyToClipboard() {
  // Refuses surrogate code points as well as the -1 of an empty selection, since neither can be
  // turned into text.
  if (!IsUnicodeScalarValue(fSelectedCharacter)) return;
  const char32_t c = char32_t(fSelectedCharacter);
  CopyTextToClipboard(QString::fromUcs4(&c, 1), true, DisplayFontName(), DisplayStyle(), 12);
}

bool TAddCharactersForm::TryAccept() {
  // Cleared first, so that a second attempt after an error does not keep characters from the one
  // before.
  fCharacterSelection.Clear();
  try {
    fCharacterSelection.AssignCharactersEx(edAddCharacters->text());
  } catch (const std::exception& e) {
    Message(QString::fromUtf8(e.what()), TMsgDlgType::mtError);
    return false;
  }
  // Overlapping entries such as $41-$5A, $41 are legal input; each character is kept once, and
  // only then is the selection tested for being empty.
  fCharacterSelection.RemoveDuplicates();
  if (fCharacterSelection.Count() == 0) {
    Message(kNoCharacters, TMsgDlgType::mtError);
    return false;
  }
  return true;
}

void TAddCharactersForm::Message(const QString& aText, TMsgDlgType aType) {
  LocalizedMessageDlg(aText, aType, Buttons({TMsgDlgBtn::mbOK}), 0);
}

// ---- the display font and the drawing

QString TAddCharactersForm::DisplayFontName() const { return cbFonts->currentText(); }

TRtfStyle TAddCharactersForm::DisplayStyle() const { return {btnBold->isChecked(), btnItalic->isChecked()}; }

void TAddCharactersForm::DisplayFontChanged() {
  dgCharacters->viewport()->update();
  ApplyDisplayFont();
  DrawCharacterPreview();
}

// Only marks the mappings as out of date. They are read again by the next call of
// SystemGlyphIndex, usually while the grid is painted.
void TAddCharactersForm::ApplyDisplayFont() { fMappingsRead = false; }

// Returns the display font's glyph for the character, with -1 treated by the callers as missing
// and -2 meaning that the font's mappings are unavailable. The mappings are kept for one
// combination of face, bold and italic, because a repaint asks once per visible cell.
int32_t TAddCharactersForm::SystemGlyphIndex(int32_t aCodepoint) {
  const QString key = QStringLiteral("%1|%2|%3").arg(DisplayFontName()).arg(btnBold->isChecked()).arg(btnItalic->isChecked());
  if (!fMappingsRead || key != fMappingsKey) {
    fFontCharacterMappings.Clear();
    fMappingsFound = fFontCharacterMappings.GetFontDataMappings(DisplayFontName(), btnBold->isChecked(),
                                                                btnItalic->isChecked()) == TFontCharacterMappings::frOK;
    fMappingsKey = key;
    // Set after a failed read too, so that an unreadable font is not tried again for every cell.
    fMappingsRead = true;
  }
  // A display font whose mappings cannot be read draws characters as text.
  if (!fMappingsFound || fFontCharacterMappings.TheMappingStream.Size() == 0) return -2;
  return fFontCharacterMappings.GetGlyphIndexFromStream(aCodepoint).GlyphIndex;
}

void TAddCharactersForm::DrawCell(QPainter& aPainter, int32_t aCell, const QRect& aRect, bool aSelected) {
  const int32_t c = CellToCodePoint(aCell);
  // Three values decide the look of a cell: c is its code point, d the glyph in the edited font
  // and s the glyph in the display font. Cells after the last character have -1 for all three and
  // get the colour of missing characters.
  const int32_t d = (c >= 0 && TheFontManager) ? TheFontManager->FontContainer().GlyphIndexByCodepoint(c) : -1;
  const int32_t s = c >= 0 ? SystemGlyphIndex(c) : -1;
  // White remains for an unselected character that the edited font lacks but the display font has,
  // or whose presence there is unknown because s is -2.
  QColor background = Qt::white;
  if (aSelected)
    background = d != -1 ? QColor(Qt::green) : QColor(0, 0, 128);
  else if (d != -1)
    background = MappedColor();
  else if (s == -1)
    background = MissingColor();
  aPainter.fillRect(aRect, background);
  DrawCharacter(aPainter, c, s, aRect, int(std::nearbyint(0.6 * aRect.height())), aSelected ? Qt::white : Qt::black);
}

void TAddCharactersForm::DrawCharacter(QPainter& aPainter, int32_t aCodepoint, int32_t aSystemIndex,
                                       const QRect& aRect, int aHeight, const QColor& aColor) {
  // Nothing is drawn for an empty cell, code point 0 or a character known to be missing; the cell
  // shows only its background.
  if (aCodepoint <= 0 || aSystemIndex == -1 || aHeight <= 0) return;
  QFont font(DisplayFontName());
  font.setBold(btnBold->isChecked());
  font.setItalic(btnItalic->isChecked());
  font.setPixelSize(aHeight);
  aPainter.save();
  aPainter.setRenderHint(QPainter::Antialiasing);
  if (aSystemIndex >= 0) {
    // The display font's own glyph, so that characters beyond the first
    // plane show without a fallback font standing in.
    const QRawFont raw = QRawFont::fromFont(font);
    const QPainterPath path = raw.pathForGlyph(quint32(aSystemIndex));
    const qreal advance = raw.advancesForGlyphIndexes(QList<quint32>{quint32(aSystemIndex)}).value(0).x();
    // Centres by advance width and by line height, not by the outline, so glyphs in a row share a
    // baseline. In a cell 40 wide and 30 high, a glyph with advance 20, ascent 16 and descent 4
    // starts 10 from the left, with its baseline 5 + 16 = 21 below the top.
    const qreal x = aRect.left() + (aRect.width() - advance) / 2;
    const qreal y = aRect.top() + (aRect.height() - (raw.ascent() + raw.descent())) / 2 + raw.ascent();
    aPainter.fillPath(path.translated(x, y), aColor);
  } else if (aCodepoint <= 0xFFFF) {
    aPainter.setFont(font);
    aPainter.setPen(aColor);
    aPainter.drawText(aRect, Qt::AlignCenter, QString(QChar(char16_t(aCodepoint))));
  }
  aPainter.restore();
}

void TAddCharactersForm::DrawCharacterPreview() {
  QPixmap picture(imPreview->size());
  picture.fill(Qt::white);
  // With nothing selected the box is still repainted white, which removes the previous character.
  if (fSelectedCharacter >= 0) {
    QPainter painter(&picture);
    DrawCharacter(painter, fSelectedCharacter, SystemGlyphIndex(fSelectedCharacter), picture.rect(),
                  int(std::nearbyint(0.5 * picture.height())), Qt::black);
  }
  imPreview->setPixmap(picture);
}

void TAddCharactersForm::UpdateGridScaling() {
  const int line = dgCharacters->showGrid() ? 1 : 0;
  const int width = dgCharacters->viewport()->width();
  const int height = dgCharacters->viewport()->height();
  // Takes the grid lines between the rows off first: a height of 309 with ten rows and lines of 1
  // gives (309 - 9) / 10 = 30. The floor of 8 keeps rows usable in a very small window.
  const int rowHeight = std::max(8, (height - (cVisibleRows - 1) * line) / cVisibleRows);
  // The minimum sizes are lowered first, since a header's own minimum could be larger than the
  // sizes a small window needs.
  dgCharacters->verticalHeader()->setMinimumSectionSize(1);
  dgCharacters->horizontalHeader()->setMinimumSectionSize(1);
  dgCharacters->verticalHeader()->setDefaultSectionSize(rowHeight);

  // The width less the lines, given to the columns one by one.
  int rest = std::max(cColumns, width);
  for (int col = 0; col < cColumns; ++col) {
    // Dividing what is left by the columns left spreads the rounding remainder, so the widths add
    // up exactly. A width of 100 over 16 columns gives twelve of 6 and then four of 7.
    const int w = rest / (cColumns - col);
    dgCharacters->setColumnWidth(col, w);
    rest -= w;
  }
}

bool TAddCharactersForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // Only takes note of the keys; the event goes on to the grid, which then sends doubleClicked.
  if (aWatched == dgCharacters->viewport() && aEvent->type() == QEvent::MouseButtonDblClick)
    fDoubleClickModifiers = static_cast<QMouseEvent*>(aEvent)->modifiers();
  // Sixteen columns and ten rows fill the grid whatever its size.
  if (aWatched == dgCharacters->viewport() && aEvent->type() == QEvent::Resize) UpdateGridScaling();
  return TBVBaseForm::eventFilter(aWatched, aEvent);
}

void TAddCharactersForm::resizeEvent(QResizeEvent* aEvent) {
  TBVBaseForm::resizeEvent(aEvent);
  UpdateGridScaling();
}

}  // namespace qm
