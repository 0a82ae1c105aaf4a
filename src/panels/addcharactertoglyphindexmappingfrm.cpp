/*
 * Fills a list of Unicode blocks and, for the block selected there, a list of its named characters
 * with their glyphs. The caller gives the font through Initialize and the starting character
 * through SelectedCharacter before the first show, because showEvent builds the blocks just once.
 * From then on a change of block selection refills the characters, and Finalize turns the selected
 * row back into SelectedCharacter.
 */
#include "panels/addcharactertoglyphindexmappingfrm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "document/fontcontainer.h"
#include "fontdata/types.mapping.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/utils.numbers.h"

namespace qm {

namespace {

QTreeWidget* NewList(QWidget* aParent, const char* aName, const QStringList& aColumns) {
  auto* list = new QTreeWidget(aParent);
  list->setObjectName(QString::fromLatin1(aName));
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setHeaderLabels(aColumns);
  return list;
}

}  // namespace

TAddCharacterToGlyphIndexMappingForm::TAddCharacterToGlyphIndexMappingForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("AddCharacterToGlyphIndexMappingForm"));
  setWindowTitle(QStringLiteral("Select Character"));
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  lvBlocks = NewList(this, "lvBlocks", {QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Block")});
  lvCharacters =
      NewList(this, "lvCharacters", {QStringLiteral("Code point"), QStringLiteral("Glyph"), QStringLiteral("Name")});
  lvBlocks->setColumnWidth(0, 70);
  lvBlocks->setColumnWidth(1, 70);
  lvCharacters->setColumnWidth(0, 80);
  lvCharacters->setColumnWidth(1, 50);
  lists->addWidget(lvBlocks, 1);
  lists->addWidget(lvCharacters, 1);
  layout->addLayout(lists, 1);
  const TDialogButtonRow row = AddDialogButtonRow(this, [] { return HelpContext; });
  btnOK = row.OK;
  btnCancel = row.Cancel;
  btnHelp = row.Help;
  layout->addWidget(row.Box);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(lvBlocks, &QTreeWidget::itemSelectionChanged, this, [this] { FillCharacters(); });
  // The row must also be selected, so a double-click cannot accept an empty choice. OK has no such
  // condition: accepting with no row selected makes Finalize answer -1.
  connect(lvCharacters, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (lvCharacters->selectedItems().size() == 1) accept();
  });
  resize(720, 460);
}

// The font is kept by pointer and asked again on each refill, so it must outlive the form's use.
// Null is allowed and leaves the Glyph column empty.
void TAddCharacterToGlyphIndexMappingForm::Initialize(TFontContainer* aFont) { fFont = aFont; }

void TAddCharacterToGlyphIndexMappingForm::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  if (fShown) return;
  fShown = true;
  FillBlocks();
}

void TAddCharacterToGlyphIndexMappingForm::FillBlocks() {
  lvBlocks->clear();
  QTreeWidgetItem* found = nullptr;
  if (UnicodeBlocks != nullptr) {
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < UnicodeBlocks->Count(); ++i) {
      const TUnicodeBlock& block = UnicodeBlocks->Items(i);
      auto* item = new QTreeWidgetItem(
          {FormatIntegerAsCodePoint(block.StartCode), FormatIntegerAsCodePoint(block.EndCode), block.BlockName});
      // The bounds are kept as numbers beside their text, so FillCharacters needs no parsing.
      item->setData(0, Qt::UserRole, block.StartCode);
      item->setData(1, Qt::UserRole, block.EndCode);
      items << item;
      // The last block holding it, as the lists name nested ranges.
      if (SelectedCharacter >= 0 && block.StartCode <= SelectedCharacter && SelectedCharacter <= block.EndCode)
        found = item;
    }
    lvBlocks->addTopLevelItems(items);
  }
  // NoUpdate makes the first block current without selecting it, so the keyboard has a starting
  // row but the character list stays empty.
  if (lvBlocks->topLevelItemCount() > 0) lvBlocks->setCurrentItem(lvBlocks->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
  FillCharacters();
  if (found == nullptr) return;
  // Selecting the block emits itemSelectionChanged, which runs FillCharacters before this call
  // returns; the search below needs those rows. A character without a named entry finds no row and
  // stays unselected.
  lvBlocks->setCurrentItem(found);
  lvBlocks->scrollToItem(found, QAbstractItemView::PositionAtCenter);
  for (int i = 0; i < lvCharacters->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lvCharacters->topLevelItem(i);
    if (ParseCodePoint(item->text(0)) != SelectedCharacter) continue;
    lvCharacters->setCurrentItem(item);
    lvCharacters->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    break;
  }
}

void TAddCharacterToGlyphIndexMappingForm::FillCharacters() {
  lvCharacters->clear();
  const QList<QTreeWidgetItem*> selected = lvBlocks->selectedItems();
  if (selected.isEmpty() || UnicodeNames == nullptr || UnicodeNames->Count() == 0) return;
  const int32_t first = selected.front()->data(0, Qt::UserRole).toInt();
  const int32_t last = selected.front()->data(1, Qt::UserRole).toInt();
  QList<QTreeWidgetItem*> items;
  // The names are in code-point order.
  int lo = 0, hi = UnicodeNames->Count();
  // Finds the first name not below the block's start. With names at 0x20, 0x21, 0x41, 0x42 and
  // first 0x30, lo and hi go from 0,4 to 0,2 to 2,2, so the list starts at 0x41. If all names lie
  // below, lo ends at Count() and the loop after it adds nothing.
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (UnicodeNames->Items(mid).UnicodeValue < first)
      lo = mid + 1;
    else
      hi = mid;
  }
  for (int i = lo; i < UnicodeNames->Count() && UnicodeNames->Items(i).UnicodeValue <= last; ++i) {
    const TUnicodeMapping& mapping = UnicodeNames->Items(i);
    // Glyph 0 is shown as 0; a negative index, also used when there is no font, gives an empty
    // cell.
    const int32_t glyph = fFont != nullptr ? fFont->GlyphIndexByCodepoint(mapping.UnicodeValue) : -1;
    items << new QTreeWidgetItem({FormatIntegerAsCodePoint(mapping.UnicodeValue),
                                  glyph >= 0 ? QString::number(glyph) : QString(), mapping.UnicodeName()});
  }
  lvCharacters->addTopLevelItems(items);
}

// Reads the code point back from the row's text, so column 0 must stay in a form ParseCodePoint
// accepts.
void TAddCharacterToGlyphIndexMappingForm::Finalize() {
  const QList<QTreeWidgetItem*> selected = lvCharacters->selectedItems();
  SelectedCharacter = selected.isEmpty() ? -1 : ParseCodePoint(selected.front()->text(0));
}

}  // namespace qm
