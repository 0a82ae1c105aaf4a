/*
 * Keeps the cell counts in a small model and sends painting through a delegate, so the view itself
 * stores no cell contents. A repaint runs OnBeforePaint, then the base class, which calls the
 * delegate per cell, then OnAfterPaint. Changing a count resets the model, and a reset drops the
 * current cell: Col() and Row() give -1 until a cell is focused again. Callbacks take the column
 * first, while the model's index() takes the row first.
 */
#include "glyphedit/bvcadvancedglyphdrawgrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace qm {

// Cells without data: the grid draws them all itself.
class TGlyphDrawGridModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  // A cell has no children, so a valid parent has no rows; the view asks with an invalid parent
  // for the table itself.
  int rowCount(const QModelIndex& aParent) const override { return aParent.isValid() ? 0 : Rows; }
  int columnCount(const QModelIndex& aParent) const override { return aParent.isValid() ? 0 : Cols; }
  QVariant data(const QModelIndex&, int) const override { return QVariant(); }
  void Resize(int aCols, int aRows) {
    beginResetModel();
    Cols = std::max(0, aCols);
    Rows = std::max(0, aRows);
    endResetModel();
  }
  int Cols = 5;
  int Rows = 5;
};

namespace {

class TGlyphDrawGridDelegate : public QStyledItemDelegate {
 public:
  explicit TGlyphDrawGridDelegate(TAdvancedGlyphDrawGrid* aGrid) : QStyledItemDelegate(aGrid), fGrid(aGrid) {}

  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    const bool current = fGrid->currentIndex() == aIndex;
    // Drawn first, so that OnDrawCell paints over the standard background and not under it.
    if (fGrid->DefaultDrawing) QStyledItemDelegate::paint(aPainter, aOption, aIndex);
    if (!fGrid->OnDrawCell) return;
    // Save, clip and restore keep a callback's pen, brush or transform from reaching the next
    // cell, and its drawing inside its own cell.
    aPainter->save();
    aPainter->setClipRect(aOption.rect);
    fGrid->OnDrawCell(aPainter, aIndex.column(), aIndex.row(), aOption.rect, current);
    aPainter->restore();
  }

 private:
  TAdvancedGlyphDrawGrid* fGrid;
};

}  // namespace

TAdvancedGlyphDrawGrid::TAdvancedGlyphDrawGrid(QWidget* aOwner) : QTableView(aOwner) {
  // The model and the delegate are children of the grid, which deletes them with itself.
  fModel = new TGlyphDrawGridModel(this);
  setModel(fModel);
  setItemDelegate(new TGlyphDrawGridDelegate(this));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  SetDefaultColWidth(64);
  SetDefaultRowHeight(24);
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& aIndex) {
    if (OnCellClick && aIndex.isValid()) OnCellClick(aIndex.column(), aIndex.row());
  });
}

TAdvancedGlyphDrawGrid::~TAdvancedGlyphDrawGrid() = default;

int TAdvancedGlyphDrawGrid::ColCount() const { return fModel->Cols; }
int TAdvancedGlyphDrawGrid::RowCount() const { return fModel->Rows; }
void TAdvancedGlyphDrawGrid::SetColCount(int aCount) { fModel->Resize(aCount, fModel->Rows); }
void TAdvancedGlyphDrawGrid::SetRowCount(int aCount) { fModel->Resize(fModel->Cols, aCount); }
void TAdvancedGlyphDrawGrid::SetDefaultColWidth(int aWidth) { horizontalHeader()->setDefaultSectionSize(aWidth); }
void TAdvancedGlyphDrawGrid::SetDefaultRowHeight(int aHeight) {
  // The header's own minimum follows style and font and may exceed a small row height, so it is
  // lowered first.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(aHeight);
}
int TAdvancedGlyphDrawGrid::Col() const { return currentIndex().isValid() ? currentIndex().column() : -1; }
int TAdvancedGlyphDrawGrid::Row() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void TAdvancedGlyphDrawGrid::SetFlickerFree(bool aValue) {
  fFlickerFree = aValue;
  // Switched off for either value of aValue; a caller who wants it back sets DefaultDrawing after
  // this call.
  DefaultDrawing = false;
  // The cells cover the whole view: nothing is erased under them.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent, aValue);
  viewport()->setAutoFillBackground(!aValue);
}

void TAdvancedGlyphDrawGrid::doFocusCell(int aCol, int aRow) {
  // Outside the grid index() gives an invalid index, and the call does nothing.
  const QModelIndex index = fModel->index(aRow, aCol);
  if (!index.isValid()) return;
  setCurrentIndex(index);
  scrollTo(index);
}

void TAdvancedGlyphDrawGrid::doInvalidateCell(int aCol, int aRow) {
  const QModelIndex index = fModel->index(aRow, aCol);
  if (index.isValid()) viewport()->update(visualRect(index));
}

void TAdvancedGlyphDrawGrid::SetItemCount(int aCount) {
  const int cols = ColCount();
  if (cols <= 0 || aCount <= 0) return;
  // Without a current cell the -1 values count as 0. With 5 columns, 12 items and the current cell
  // at row 3, column 0, the item is 15; that is not below 11, so the focus moves to column 1, row
  // 2.
  const int item = cols * std::max(0, Row()) + std::max(0, Col());
  if (item < aCount - 1) return;
  // The last item's own row: the row count would lie one past the grid.
  doFocusCell((aCount - 1) % cols, std::min((aCount - 1) / cols, RowCount() - 1));
}

void TAdvancedGlyphDrawGrid::paintEvent(QPaintEvent* aEvent) {
  if (OnBeforePaint) OnBeforePaint();
  QTableView::paintEvent(aEvent);
  if (OnAfterPaint) OnAfterPaint();
}

}  // namespace qm
