/*
 * Shows a palette as a wrapping grid of square colour cells and tells its owner when the selection
 * changes. The grid owns the palette copy, and the list model holds no data of its own but takes
 * its row count from that copy, so a row and a palette index are the same number. For each cell
 * the delegate asks the highlight callback and the selection model, then passes the colour and
 * both flags to PaintCell. A new palette is taken in between BeginUpdate and EndUpdate, whose
 * nesting count also holds back OnSelectionChanged.
 */
#include "panels/colorgrid.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>

#include "document/colorglyphs.h"
#include "foundation/gui/forms.bvbase.h"

namespace qm {

namespace {

constexpr int kColorGridCell = 20;

class TColorGridModel : public QAbstractListModel {
 public:
  explicit TColorGridModel(TColorGrid& aGrid) : QAbstractListModel(&aGrid), fGrid(aGrid) {}
  // A valid parent has no rows: the list is flat, and cells with children would make it a tree.
  int rowCount(const QModelIndex& aParent) const override { return aParent.isValid() ? 0 : fGrid.Palette().Count(); }
  // The cells show colour only: no text, no hint.
  QVariant data(const QModelIndex&, int) const override { return {}; }
  // The rows live in the grid's palette, so nothing is passed here. The reset makes the view ask
  // for the row count again and drops the selection and the current index, which refer to the old
  // rows.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  TColorGrid& fGrid;
};

class TColorGridDelegate : public QStyledItemDelegate {
 public:
  TColorGridDelegate(TColorGrid& aGrid, TColorGridPainter& aPainter)
      : QStyledItemDelegate(&aGrid), fGrid(aGrid), fPainter(aPainter) {}
  // Draws the whole cell without the base class, so the style adds no selection, hover or focus
  // marks of its own.
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    const int index = aIndex.row();
    // Items is reached only with an index the palette has at this moment.
    if (index < 0 || index >= fGrid.Palette().Count()) return;
    const bool highlighted = fPainter.fOnIsHighlighted && fPainter.fOnIsHighlighted(index);
    const bool selected = fGrid.selectionModel() != nullptr && fGrid.selectionModel()->isSelected(aIndex);
    TColorGridPainter::PaintCell(*aPainter, aOption.rect, fGrid.Palette().Items(index), highlighted, selected);
  }
  // The same size as the squares set in ApplyCellSize, so a cell fills its square and the grid
  // lines of neighbours meet.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {fGrid.CellSize(), fGrid.CellSize()};
  }

 private:
  TColorGrid& fGrid;
  TColorGridPainter& fPainter;
};

// The outline of a rectangle, its last column and row included.
void FrameCellRect(QPainter& aPainter, int aLeft, int aTop, int aRight, int aBottom, const QColor& aColor) {
  // Moving the corners inward can make them cross in a very small cell; nothing is drawn then.
  if (aRight < aLeft || aBottom < aTop) return;
  aPainter.fillRect(QRect(QPoint(aLeft, aTop), QPoint(aRight, aTop)), aColor);
  aPainter.fillRect(QRect(QPoint(aLeft, aBottom), QPoint(aRight, aBottom)), aColor);
  aPainter.fillRect(QRect(QPoint(aLeft, aTop), QPoint(aLeft, aBottom)), aColor);
  aPainter.fillRect(QRect(QPoint(aRight, aTop), QPoint(aRight, aBottom)), aColor);
}

// Every other pixel of the outline, those with an even x + y.
void DottedCellRect(QPainter& aPainter, int aLeft, int aTop, int aRight, int aBottom) {
  auto dot = [&aPainter](int x, int y) {
    // The parity comes from painter coordinates, not from the cell's corner: (22, 3) adds up to 25
    // and stays white, (23, 3) to 26 and turns black.
    if ((x + y) % 2 == 0) aPainter.fillRect(QRect(x, y, 1, 1), Qt::black);
  };
  for (int x = aLeft; x <= aRight; ++x) {
    dot(x, aTop);
    dot(x, aBottom);
  }
  // The loop above has drawn the corners, so the columns start one below the top and stop one
  // above the bottom.
  for (int y = aTop + 1; y < aBottom; ++y) {
    dot(aLeft, y);
    dot(aRight, y);
  }
}

}  // namespace

void TColorGridPainter::PaintCell(QPainter& aPainter, const QRect& aCell, TAlphaColor aColor, bool aHighlighted,
                                  bool aSelected) {
  uint8_t a, r, g, b;
  SplitARGB(aColor, a, r, g, b);
  const int left = aCell.left(), top = aCell.top();
  // Exclusive right and bottom, as the lines are placed on them.
  const int right = aCell.left() + aCell.width(), bottom = aCell.top() + aCell.height();
  aPainter.fillRect(aCell, QColor(r, g, b));
  if (aHighlighted || aSelected) {
    // From the cell widened by the line it shares on the left and below,
    // three frames inward: black, white (dotted over when selected), black.
    int x0 = (left == 0 ? left : left - 1) + 1, y0 = top + 1, x1 = right - 2, y1 = bottom - 1;
    // For a 20 pixel cell at (20, 0), right is 40 and bottom 20, so this frame runs from (20, 1)
    // to (38, 19), just inside the lines at x 19, x 39, y 0 and y 20. In the first column x0 is 1,
    // because that cell draws its own line at x 0.
    FrameCellRect(aPainter, x0, y0, x1, y1, Qt::black);
    ++x0, ++y0, --x1, --y1;
    FrameCellRect(aPainter, x0, y0, x1, y1, Qt::white);
    // The dots go over the white frame and so must follow it. They are all that tells a selected
    // cell from one that is only highlighted.
    if (aSelected) DottedCellRect(aPainter, x0, y0, x1, y1);
    ++x0, ++y0, --x1, --y1;
    FrameCellRect(aPainter, x0, y0, x1, y1, Qt::black);
  }
  // The grid lines: the right and top edge, the bottom edge on the row
  // below, and the left edge in the first column only.
  aPainter.fillRect(QRect(QPoint(left, bottom), QPoint(right - 1, bottom)), Qt::black);
  aPainter.fillRect(QRect(QPoint(right - 1, top), QPoint(right - 1, bottom)), Qt::black);
  aPainter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, top)), Qt::black);
  if (left == 0) aPainter.fillRect(QRect(QPoint(0, top), QPoint(0, bottom)), Qt::black);
}

TColorGrid::TColorGrid(QWidget* aParent) : QListView(aParent), fPalette(std::make_unique<TFontPalette>()) {
  setObjectName(QStringLiteral("ColorGrid"));
  // The delegate keeps a reference to the painter and the model reads fPalette, so both must exist
  // before the model and the delegate are installed.
  fPainter = std::make_unique<TColorGridPainter>(*this);
  fPainter->fOnIsHighlighted = [this](int aIndex) { return IsHighlighted(aIndex); };
  fModel = new TColorGridModel(*this);
  setModel(fModel);
  setItemDelegate(new TColorGridDelegate(*this, *fPainter));
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setSpacing(0);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setAcceptDrops(false);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  // No focus rectangle: the cells draw their own frames.
  setFocusPolicy(Qt::ClickFocus);
  ApplyCellSize();
  // setModel gives the view a new selection model, so this connection has to come after it. A
  // change made through SelectEntry is reported like one made by the user, unless an update is
  // open.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (fUpdating == 0 && OnSelectionChanged) OnSelectionChanged();
  });
}

// Defined here, where TFontPalette is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
TColorGrid::~TColorGrid() = default;

int TColorGrid::CellSize() const { return ScaleByPPI(kColorGridCell, FormPPI(this)); }

void TColorGrid::ApplyCellSize() {
  const int size = CellSize();
  setGridSize(QSize(size, size));
  setIconSize(QSize(size, size));
}

bool TColorGrid::event(QEvent* aEvent) {
  if (aEvent->type() == QEvent::ScreenChangeInternal)
    ApplyCellSize();
  return QListView::event(aEvent);
}

// The highlights stay as they are, so their indexes apply to the new entries until SetHighlights
// replaces them.
void TColorGrid::SetPalette(const TFontPalette* aPalette) {
  BeginUpdate();
  if (aPalette != nullptr)
    fPalette->Assign(*aPalette);
  else
    fPalette = std::make_unique<TFontPalette>();
  static_cast<TColorGridModel*>(fModel)->Reset();
  EndUpdate();
}

void TColorGrid::SetHighlights(const TIntegerList* aIndexes) {
  if (aIndexes != nullptr)
    fHighlights.Assign(*aIndexes);
  else
    fHighlights.Clear();
  viewport()->update();
}

int TColorGrid::SelectedEntry() const {
  const QModelIndexList rows = selectionModel()->selectedIndexes();
  return rows.size() == 1 ? rows.first().row() : -1;
}

void TColorGrid::SelectEntry(int aIndex) {
  // With an empty palette the count is 0, so every index ends here.
  if (aIndex < 0 || aIndex >= fPalette->Count()) {
    ClearEntrySelection();
    return;
  }
  const QModelIndex index = fModel->index(aIndex, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
}

// The current index stays where it was. SelectedEntry looks at the selection alone and returns -1
// afterwards.
void TColorGrid::ClearEntrySelection() { selectionModel()->clearSelection(); }

// Only the outermost pair switches painting off and on, so each call needs its EndUpdate or the
// grid stays frozen. Selection changes made in between are not reported later.
void TColorGrid::BeginUpdate() {
  if (fUpdating++ == 0) setUpdatesEnabled(false);
}

void TColorGrid::EndUpdate() {
  if (--fUpdating == 0) {
    setUpdatesEnabled(true);
    viewport()->update();
  }
}

}  // namespace qm
