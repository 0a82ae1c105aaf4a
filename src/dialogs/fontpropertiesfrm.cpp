/*
 * Fills a two-page dialog from a font container and turns what the user does there into results
 * that the caller reads back afterwards. Fill resets the earlier results and rebuilds both lists,
 * so it has to run after SetFileName and SetFontContainer. On the first page a double-click stores
 * a glyph index and accepts the dialog; on the second a selection drives the hex view and the
 * delete button. Rows of the second list carry plain pointers to the font's own tables, so the
 * font must outlive the filled dialog.
 */
#include "dialogs/fontpropertiesfrm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/tableunknown.h"
#include "fontdata/fontdata.constants.h"
#include "fontdata/fontdata.geometry.h"
#include "foundation/gui/forms.help.h"
#include "foundation/utils.numbers.h"
#include "platform/widgets/textboxes.h"

namespace qm {

namespace {

constexpr int kMaxDumpBytes = 4096;

// Builds a flat, read-only list in which one whole row at a time can be selected;
// TableSelectionChanged and DeleteTable rely on that when they take the first selected item as the
// only one.
QTreeWidget* ReportList(QWidget* aParent, const char* aName, const QStringList& aColumns) {
  auto* list = new QTreeWidget(aParent);
  list->setObjectName(QString::fromLatin1(aName));
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setHeaderLabels(aColumns);
  return list;
}

// Reads back the table pointer that FillUnsupportedTables put into column 0 under Qt::UserRole.
// The row does not own the table, and a null item gives a null table.
TTableUnknown* TableOf(QTreeWidgetItem* aItem) {
  return aItem ? static_cast<TTableUnknown*>(aItem->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

}  // namespace

QStringList TableHexDumpLines(const QByteArray& aData) {
  const int size = std::min<int>(int(aData.size()), kMaxDumpBytes);
  QStringList lines;
  // Each pass makes one line. For 20 bytes there are two: offset 0000 with 16 bytes and offset
  // 0010 with 4. Empty data gives no line at all.
  for (int o = 0; o < size; o += 16) {
    QString line = QStringLiteral("%1 ").arg(o, 4, 16, QLatin1Char('0')).toUpper();
    QString chars;
    for (int i = o; i < o + 16; ++i) {
      if (i < size) {
        const uint8_t b = uint8_t(aData[i]);
        line += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        // Bytes from 128 up become the Unicode character of the same number. A control code such
        // as a line feed would split the line, hence the blank.
        chars += b < 32 ? QChar(u' ') : QChar(char16_t(b));
        if (i == o + 7) line += u' ';
      } else {
        line += u' ';
        chars += u' ';
      }
    }
    // A full line is already 5 + 32 + 1 = 38 characters. The 4-byte line above has 5 + 8 + 12 =
    // 25, as a missing byte adds one blank, not two, so the padding is what keeps the character
    // column aligned.
    lines << line.leftJustified(38, u' ') + u' ' + chars;
  }
  return lines;
}

TFontPropertiesForm::TFontPropertiesForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("FontPropertiesForm"));
  setWindowTitle(QStringLiteral("Font Information"));
  resize(560, 480);
  auto* layout = new QVBoxLayout(this);
  lblFilename = new QLabel(this);
  lblFilename->setObjectName(QStringLiteral("lblFilename"));
  layout->addWidget(lblFilename);
  fPages = new QTabWidget(this);
  fPages->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(fPages, 1);

  auto* statistics = new QWidget(fPages);
  statistics->setObjectName(QStringLiteral("tsCalculated"));
  auto* statisticsLayout = new QVBoxLayout(statistics);
  lvProperties = ReportList(statistics, "lvProperties", {QStringLiteral("Name"), QStringLiteral("Value"),
                                                         QStringLiteral("Glyph Index")});
  lvProperties->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  lvProperties->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  lvProperties->setColumnWidth(0, 220);
  statisticsLayout->addWidget(lvProperties);
  fPages->addTab(statistics, QStringLiteral("Calculated Fields"));

  auto* tables = new QWidget(fPages);
  tables->setObjectName(QStringLiteral("tsUnsupported"));
  auto* tablesLayout = new QVBoxLayout(tables);
  auto* tableRow = new QHBoxLayout;
  lvTablesUnsupported = ReportList(tables, "lvTablesUnsupported", {QStringLiteral("Tag"), QStringLiteral("Size"),
                                                                   QStringLiteral("Description")});
  tableRow->addWidget(lvTablesUnsupported, 1);
  btnDelete = new QPushButton(QStringLiteral("&Delete"), tables);
  btnDelete->setObjectName(QStringLiteral("btnDelete"));
  btnDelete->setEnabled(false);
  tableRow->addWidget(btnDelete, 0, Qt::AlignTop);
  tablesLayout->addLayout(tableRow, 1);
  MemoHex = new TPlainTextBox(tables);
  MemoHex->setObjectName(QStringLiteral("MemoHex"));
  MemoHex->setReadOnly(true);
  MemoHex->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoHex->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fixed(QStringLiteral("monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  MemoHex->setFont(fixed);
  tablesLayout->addWidget(MemoHex, 1);
  fPages->addTab(tables, QStringLiteral("Unsupported Tables"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnHelp);
  layout->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    OpenHelpTopic(fPages->currentIndex() == 0 ? HelpContextStatistics : HelpContextTables);
  });
  connect(lvProperties, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* aItem, int) { PropertyDoubleClicked(aItem); });
  connect(lvTablesUnsupported, &QTreeWidget::itemSelectionChanged, this, [this] { TableSelectionChanged(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteTable(); });
}

// Starts a fresh run: first page in front, no glyph chosen, both lists rebuilt. The path is
// shortened in the middle to the dialog's current width less 16 pixels, which keeps its start and
// its end visible.
void TFontPropertiesForm::Fill() {
  fPages->setCurrentIndex(0);
  fSelectGlyphIndex = -1;
  lblFilename->setText(lblFilename->fontMetrics().elidedText(fFileName, Qt::ElideMiddle, width() - 16));
  FillStatistics();
  FillUnsupportedTables();
}

// Lists the figures computed for the default master. Without a font the list stays empty. A row
// whose glyph index is negative gets an empty third column, and PropertyDoubleClicked takes that
// as nothing to go to.
void TFontPropertiesForm::FillStatistics() {
  lvProperties->clear();
  if (!fFontContainer) return;
  TFontContainer& font = *fFontContainer;
  const TCalculatedProperties p = CalcCalculatedProperties(font, font.FontMasters().DefaultMaster());
  const TRect box = RoundDoubleRect(p.BoundingBoxInfo.BoundingBox);
  auto row = [this](const QString& aName, const QString& aValue, int32_t aIndex) {
    auto* item = new QTreeWidgetItem(lvProperties, {aName, aValue, aIndex >= 0 ? QString::number(aIndex) : QString()});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  };
  auto number = [&row](const char* aName, int32_t aValue, int32_t aIndex) {
    row(QString::fromLatin1(aName), QString::number(aValue), aIndex);
  };
  const TBoundingBoxInfo& b = p.BoundingBoxInfo;
  number("Number of Glyphs", int32_t(font.Count()), -1);
  number("Total Number of Points", p.TotalPoints, -1);
  number("Max. Points", p.MaxPoints, p.MaxPointsIndex);
  number("Max. Contours", p.MaxContours, p.MaxContoursIndex);
  number("Max. Composite Points", p.MaxCompositePoints, p.MaxCompositePointsIndex);
  number("Max. Composite Contours", p.MaxCompositeContours, p.MaxCompositeContoursIndex);
  number("Max. Component Elements", p.MaxComponentElements, p.MaxComponentElementsIndex);
  number("Max. Component Depth", p.MaxComponentDepth, p.MaxComponentDepthIndex);
  number("X Minimum", box.Left, b.xMinIndex);
  // Whether Top or Bottom is the larger depends on the rectangle's orientation, so minimum and
  // maximum are taken from both: edges of 750 and -250 give Y Minimum -250 and Y Maximum 750
  // either way round.
  number("Y Minimum", std::min(box.Top, box.Bottom), b.yMinIndex);
  number("X Maximum", box.Right, b.xMaxIndex);
  number("Y Maximum", std::max(box.Top, box.Bottom), b.yMaxIndex);
  number("Average Character Width", p.AvgCharWidth, -1);
  number("Max. Advance Width", p.AdvanceWidthMax, p.AdvanceWidthMaxIndex);
  number("Min. Left Side Bearing", p.MinLeftSideBearing, p.MinLeftSideBearingIndex);
  number("Min. Right Side Bearing", p.MinRightSideBearing, p.MinRightSideBearingIndex);
  number("Max. Hor. Extent", p.MaxXExtent, p.MaxXExtentIndex);
  row(QStringLiteral("First Character"), FormatIntegerAsCodePoint(p.FirstCharacter), p.FirstCharacterIndex);
  row(QStringLiteral("Last Character"), FormatIntegerAsCodePoint(p.LastCharacter), p.LastCharacterIndex);
}

void TFontPropertiesForm::FillUnsupportedTables() {
  lvTablesUnsupported->clear();
  fDeletedTableTags.clear();
  if (fFontContainer) {
    TUnknownTables& tables = fFontContainer->UnknownTables();
    for (int32_t i = 0; i < tables.Count(); ++i) {
      TTableUnknown* table = tables.Get(i);
      const QString tag = TagToString(table->TableTag());
      auto* item = new QTreeWidgetItem(lvTablesUnsupported,
                                       {tag, QString::number(table->Stream().Bytes().size()), KnownTableDescription(tag)});
      item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(table));
    }
  }
  // Clearing a tree widget resets its selection without a selection signal, so the button and the
  // hex view are brought in line by hand.
  TableSelectionChanged();
}

// Reads the glyph index from the text of the third column. With 57 there, the dialog closes as
// accepted and SelectGlyphIndex gives 57; with an empty cell the conversion fails and the dialog
// stays open.
void TFontPropertiesForm::PropertyDoubleClicked(QTreeWidgetItem* aItem) {
  if (!aItem) return;
  bool ok = false;
  const int index = aItem->text(2).toInt(&ok);
  if (!ok || index < 0) return;
  fSelectGlyphIndex = index;
  accept();
}

void TFontPropertiesForm::TableSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = lvTablesUnsupported->selectedItems();
  btnDelete->setEnabled(!selected.isEmpty());
  ShowTableHexDump(selected.isEmpty() ? nullptr : TableOf(selected.first()));
}

void TFontPropertiesForm::DeleteTable() {
  const QList<QTreeWidgetItem*> selected = lvTablesUnsupported->selectedItems();
  if (selected.isEmpty()) return;
  QTreeWidgetItem* item = selected.first();
  // Row number and table pointer must be taken before the item is deleted, which also removes it
  // from the list.
  const int row = lvTablesUnsupported->indexOfTopLevelItem(item);
  fDeletedTableTags.push_back(TableOf(item));
  delete item;
  const int count = lvTablesUnsupported->topLevelItemCount();
  lvTablesUnsupported->clearSelection();
  if (count > 0) {
    // The row that moved up into the gap is selected next, or the new last one. Deleting row 2 of
    // rows 0 to 2 leaves count 2, so min(2, 1) picks row 1.
    QTreeWidgetItem* next = lvTablesUnsupported->topLevelItem(std::min(row, count - 1));
    lvTablesUnsupported->setCurrentItem(next);
    next->setSelected(true);
  }
  // Needed for the case where the last table went and no row is left to select.
  TableSelectionChanged();
}

void TFontPropertiesForm::ShowTableHexDump(TTableUnknown* aTable) {
  MemoHex->setUpdatesEnabled(false);
  MemoHex->clear();
  if (aTable) MemoHex->setPlainText(TableHexDumpLines(aTable->Stream().Bytes()).join(u'\n'));
  MemoHex->moveCursor(QTextCursor::Start);
  MemoHex->setUpdatesEnabled(true);
}

}  // namespace qm
