/*
 * Shows a font's glyphs as a scrolling grid of cells under group headers, and handles selection,
 * focus, zoom, hints and dragging. Rows enter through SetResultSet, the sorter orders and groups
 * them, Rebuild flattens the groups into one item list with a parallel list of selection flags,
 * and Relayout turns the counts into positions. Cell sizes, group tops and the scroll offset are
 * device pixels, while Qt events and painter calls are logical, so values cross over through
 * DevicePixelRatio. Cells are painted once into a cache of images, which must be dropped when
 * anything outside the cache key changes their look.
 */
#include "overview/glyphlistview/glyphlistview.h"

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QScreen>
#include <QSet>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/utils.garbagecollector.h"
#include "overview/categories/categories.resultset.h"
#include "overview/glyphlistview/glyphlistview.accessible.h"
#include "variations/variations.layers.h"

namespace qm {

// The data under this type, written by StartDrag, is the glyph indexes in decimal, separated by
// single spaces, as Latin-1 text.
const char* const kGlyphDragMimeType = "application/x-quillmark-glyph-indexes";

namespace {

// Limit passed along whenever code points are turned into text, since one glyph can carry
// thousands of them. Captions, hints and accessible text share it.
constexpr int kHintMaxCodePointText = 512;

// A row without a glyph index has a negative one and gets a bare "#"; index 36 gives "#36".
QString IndexCaption(int32_t aIndex) {
  return aIndex >= 0 ? QStringLiteral("#%1").arg(aIndex) : QStringLiteral("#");
}

}  // namespace

TGlyphListView::TGlyphListView(QWidget* aParent)
    : QAbstractScrollArea(aParent),
      fSorter(std::make_unique<TGlyphListViewSorter>()),
      fLayerInstance(std::make_unique<TBaseLayerInstance>()) {
  setObjectName(QStringLiteral("GlyphListView"));
  InstallGlyphListViewAccessibility();
  fPainter = std::make_unique<TGlyphListViewPainter>(*this);
  // The painter asks back for each caption, so the caption rules stay in ItemCaption. A change to
  // a setting read there has to drop the cached cells.
  fPainter->OnGetText = [this](const TAbstractRowData& aData) { return ItemCaption(aData); };
  fSorter->SetComparer(std::make_unique<TGlyphListViewSortComparer>());
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Qt no longer erases the viewport before a paint, so paintEvent must fill the whole exposed
  // area itself or old pixels stay visible.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setMouseTracking(true);
  fGroupFontColor = palette().color(QPalette::WindowText);
  BeginUpdate();
  UpdateHeaderHeight();
  ResetFontSize();
  EndUpdate();
}

TGlyphListView::~TGlyphListView() {
  if (fHintWindow) delete fHintWindow.data();
  // The sorter holds a plain pointer to the result set, so it lets go before the set is replaced.
  fSorter->SetResultSet(nullptr);
  std::unique_ptr<TResultSet> none;
  ReplaceResultSet(fResultSet, std::move(none));
}

double TGlyphListView::DevicePixelRatio() const { return viewport()->devicePixelRatioF(); }

// 96 is the base resolution at ratio 1, so a ratio of 1.25 gives 120.
int TGlyphListView::CurrentPPI() const { return int(std::nearbyint(96.0 * DevicePixelRatio())); }

void TGlyphListView::AssignFont(TFontContainer* aFontContainer) {
  fFontContainer = aFontContainer;
  // Clearing the font with null leaves the layer instance as it was. The rows are not touched here
  // either; they change through SetResultSet.
  if (fFontContainer) fLayerInstance->Assign(fFontContainer->LayerInstance());
  fPainter->BeginUpdate();
  InvalidateCells();
}

// Takes ownership of the set and starts afresh, with nothing selected, focused or hovered. A null
// set leaves an empty grid.
void TGlyphListView::SetResultSet(std::unique_ptr<TResultSet> aResultSet) {
  fSorter->SetResultSet(nullptr);
  ReplaceResultSet(fResultSet, std::move(aResultSet));
  fSelected.clear();
  fSelectedCount = 0;
  fFocusedItem = fAnchorItem = fHotItem = -1;
  // Rebuild reads the old items to carry the selection over. They are emptied first because their
  // row pointers belong to the set that was just replaced.
  fItems.clear();
  if (fResultSet) {
    fSorter->SetResultSet(fResultSet.get());
    fSorter->Refresh();
  }
  Rebuild();
}

void TGlyphListView::Rebuild() {
  // Selection and focus follow their rows through a new order.
  QSet<TRow*> selected;
  // Rows are remembered by pointer, not by position, so this works only while the same result set
  // stays in place. A row that drops out of the groups simply loses its selection, and the focus
  // or anchor becomes -1 if it was on that row.
  for (size_t i = 0; i < fItems.size() && i < fSelected.size(); ++i)
    if (fSelected[i]) selected.insert(fItems[i]);
  TRow* focused = fFocusedItem >= 0 && fFocusedItem < ItemCount() ? fItems[size_t(fFocusedItem)] : nullptr;
  TRow* anchor = fAnchorItem >= 0 && fAnchorItem < ItemCount() ? fItems[size_t(fAnchorItem)] : nullptr;
  fItems.clear();
  fGroups.clear();
  if (fResultSet)
    for (const TGlyphGridGroup& group : fSorter->Groups()) {
      TLayoutGroup g;
      // First is taken before the group's rows are appended, so an empty group gets the same First
      // as the group after it. Counts of 5, 0 and 3 give First values of 0, 5 and 5.
      g.First = ItemCount();
      g.Count = static_cast<int>(group.Items.size());
      g.Caption = group.Caption;
      fItems.insert(fItems.end(), group.Items.begin(), group.Items.end());
      fGroups.push_back(g);
    }
  fSelected.assign(fItems.size(), 0);
  fSelectedCount = 0;
  fFocusedItem = fAnchorItem = -1;
  for (size_t i = 0; i < fItems.size(); ++i) {
    if (!selected.isEmpty() && selected.contains(fItems[i])) {
      fSelected[i] = 1;
      ++fSelectedCount;
    }
    if (fItems[i] == focused) fFocusedItem = int(i);
    if (fItems[i] == anchor) fAnchorItem = int(i);
  }
  InvalidateCells();
  Relayout();
}

void TGlyphListView::FontChanged() {
  // Ignored inside an update. EndUpdate lays the cells out again but does not sort.
  if (Updating()) return;
  fSorter->SortAll();
  Rebuild();
}

void TGlyphListView::BeginUpdate() {
  // Calls nest, and only the outermost one resets the count of pending selection changes, so an
  // inner block cannot lose a change noted by an outer one.
  if (fUpdateCount++ == 0) fSelUpdateCount = 0;
  fPainter->BeginUpdate();
}

void TGlyphListView::EndUpdate() {
  // A call without a matching BeginUpdate is ignored, which keeps the counter from going negative.
  if (fUpdateCount == 0) return;
  if (--fUpdateCount > 0) return;
  InvalidateCells();
  Relayout();
  // However many times the selection changed during the update, listeners hear of it once, after
  // the layout is up to date again.
  if (fSelUpdateCount > 0) SelectionChanged();
}

// Each change of the selection flags reports here. Inside an update it is only counted; outside
// one it goes straight to the callback.
void TGlyphListView::SelectionChanged() {
  if (fUpdateCount > 0) {
    ++fSelUpdateCount;
    return;
  }
  fSelUpdateCount = 0;
  if (OnSelectionsChanged) OnSelectionsChanged(this);
}

// ---- layout

int TGlyphListView::HeaderDeviceHeight() const {
  // The header height is stored in logical pixels, unlike the cell size, and is converted on each
  // use. A height of 21 at ratio 2 gives 42, and hidden headers give 0, so layout code needs no
  // separate case for them.
  return fShowGroupHeaders ? int(std::nearbyint(fHeaderHeight * DevicePixelRatio())) : 0;
}

int TGlyphListView::ColumnCount() const { return fLayoutColumns; }

void TGlyphListView::Relayout() {
  const int width = int(std::floor(viewport()->width() * DevicePixelRatio()));
  // At least one column, even when the view is narrower than a cell or the cells have no size yet.
  // Other methods divide by this count without checking it.
  fLayoutColumns = std::max(1, fCellWidth > 0 ? width / fCellWidth : 1);
  const int header = HeaderDeviceHeight();
  int y = 0;
  for (TLayoutGroup& g : fGroups) {
    g.Top = y;
    // The division rounds up, so 10 items in 4 columns take (10 + 3) / 4 = 3 rows. An empty group
    // has no rows but still takes the height of its header.
    y += header + ((g.Count + fLayoutColumns - 1) / fLayoutColumns) * fCellHeight;
  }
  fContentHeight = y;
  UpdateScrollBars();
  viewport()->update();
}

void TGlyphListView::UpdateScrollBars() {
  const int page = int(std::floor(viewport()->height() * DevicePixelRatio()));
  QScrollBar* bar = verticalScrollBar();
  // The range ends where the last page begins, so the bar's value is the device pixel of the
  // content shown at the top of the view. It is 0 to 0 when everything fits.
  bar->setRange(0, std::max(0, fContentHeight - page));
  bar->setPageStep(std::max(1, page));
  bar->setSingleStep(std::max(1, fCellHeight / 3));
}

int TGlyphListView::ScrollOffset() const { return verticalScrollBar()->value(); }

void TGlyphListView::SetScrollOffset(int aValue) { verticalScrollBar()->setValue(aValue); }

void TGlyphListView::scrollContentsBy(int, int) { viewport()->update(); }

TRow* TGlyphListView::Item(int aIndex) const {
  return aIndex >= 0 && aIndex < ItemCount() ? fItems[size_t(aIndex)] : nullptr;
}

int TGlyphListView::GroupOf(int aIndex) const {
  // Finds the group by binary search, as First never decreases from group to group. With First
  // values 0, 5, 5 and counts 5, 0, 3, item 5 searches to the end, steps back to the third group
  // and finds 5 < 5 + 3.
  if (aIndex < 0 || aIndex >= ItemCount()) return -1;
  auto it = std::upper_bound(fGroups.begin(), fGroups.end(), aIndex,
                             [](int v, const TLayoutGroup& g) { return v < g.First; });
  // Empty groups share their First with the next one: take the last group
  // starting at or before the item that holds it.
  while (it != fGroups.begin()) {
    --it;
    if (aIndex < it->First + it->Count) return int(it - fGroups.begin());
  }
  return -1;
}

int TGlyphListView::IndexInGroup(int aIndex) const {
  const int g = GroupOf(aIndex);
  return g < 0 ? -1 : aIndex - fGroups[size_t(g)].First;
}

int TGlyphListView::GroupFirstItem(int aGroup) const {
  return aGroup >= 0 && aGroup < GroupCount() && fGroups[size_t(aGroup)].Count > 0 ? fGroups[size_t(aGroup)].First : -1;
}

// Gives the cell in device pixels of the whole content, without the scroll offset. With 4 columns,
// cells of 60 by 80, a header of 21 and a group top of 0, the group's item 6 is in column 2 of row
// 1, at x 120 and y 101. An index outside the list gives a null rectangle.
QRect TGlyphListView::ItemRect(int aIndex) const {
  const int g = GroupOf(aIndex);
  if (g < 0) return {};
  const TLayoutGroup& group = fGroups[size_t(g)];
  const int k = aIndex - group.First;
  return QRect((k % fLayoutColumns) * fCellWidth, group.Top + HeaderDeviceHeight() + (k / fLayoutColumns) * fCellHeight,
               fCellWidth, fCellHeight);
}

QRect TGlyphListView::GroupHeaderRect(int aGroup) const {
  if (aGroup < 0 || aGroup >= GroupCount()) return {};
  return QRect(0, fGroups[size_t(aGroup)].Top, std::max(fLayoutColumns * fCellWidth,
                                                         int(std::floor(viewport()->width() * DevicePixelRatio()))),
               HeaderDeviceHeight());
}

QPoint TGlyphListView::ToDevice(const QPoint& aLogical) const {
  const double r = DevicePixelRatio();
  // The scroll offset is already in device pixels, so it is added after the scaling and not
  // before.
  return QPoint(int(std::floor(aLogical.x() * r)), int(std::floor(aLogical.y() * r)) + ScrollOffset());
}

// Takes a logical viewport point and works back through the layout to an item. Headers, the strip
// right of the last column and the blank places after a group's last item all give -1.
int TGlyphListView::GetItemAt(const QPoint& aPoint) const {
  const QPoint p = ToDevice(aPoint);
  if (p.x() < 0 || p.y() < 0 || fCellWidth <= 0 || fCellHeight <= 0) return -1;
  const int column = p.x() / fCellWidth;
  if (column >= fLayoutColumns) return -1;
  const int header = HeaderDeviceHeight();
  for (int g = 0; g < GroupCount(); ++g) {
    const TLayoutGroup& group = fGroups[size_t(g)];
    const int rows = (group.Count + fLayoutColumns - 1) / fLayoutColumns;
    const int bottom = group.Top + header + rows * fCellHeight;
    if (p.y() < group.Top || p.y() >= bottom) continue;
    if (p.y() < group.Top + header) return -1;
    // The row within the group times the columns, plus the column, mirrors ItemRect. With 4
    // columns, row 2 and column 3 give 11, which misses in a group of 10 items and so returns -1.
    const int k = ((p.y() - group.Top - header) / fCellHeight) * fLayoutColumns + column;
    return k < group.Count ? group.First + k : -1;
  }
  return -1;
}

// Like GetItemAt, but a point on a header counts as the cell under it. The point moves down by one
// header height, so 5 pixels into the header becomes 5 pixels into the first row at ratio 1. It
// still gives -1 if no cell is there.
int TGlyphListView::GetItemNear(const QPoint& aPoint) const {
  const int item = GetItemAt(aPoint);
  if (item >= 0) return item;
  const QPoint p = ToDevice(aPoint);
  for (int g = 0; g < GroupCount(); ++g) {
    const QRect header = GroupHeaderRect(g);
    if (p.y() >= header.top() && p.y() < header.top() + header.height())
      return GetItemAt(aPoint + QPoint(0, int(std::ceil(header.height() / DevicePixelRatio()))));
  }
  return -1;
}

bool TGlyphListView::IsItemInView(int aIndex, bool aAllowPartial) const {
  const QRect r = ItemRect(aIndex);
  // ItemRect gives a null rectangle for an index out of range, so a missing item is never in view.
  if (r.isNull()) return false;
  const QRect view(0, ScrollOffset(), int(std::floor(viewport()->width() * DevicePixelRatio())),
                   int(std::floor(viewport()->height() * DevicePixelRatio())));
  return aAllowPartial ? view.intersects(r) : view.contains(r);
}

// ---- selection

bool TGlyphListView::IsSelected(int aIndex) const {
  return aIndex >= 0 && aIndex < int(fSelected.size()) && fSelected[size_t(aIndex)];
}

void TGlyphListView::SetSelected(int aIndex, bool aValue) {
  // Setting a flag to the value it already has does nothing and reports nothing, so callers can
  // loop over items freely and fSelectedCount stays equal to the number of set flags.
  if (aIndex < 0 || aIndex >= int(fSelected.size()) || bool(fSelected[size_t(aIndex)]) == aValue) return;
  // In single selection a new item replaces the old one. The flags are cleared directly rather
  // than through ClearSelection, so the swap makes one report and not two.
  if (aValue && !fMultiSelect && fSelectedCount > 0) {
    std::fill(fSelected.begin(), fSelected.end(), 0);
    fSelectedCount = 0;
  }
  fSelected[size_t(aIndex)] = aValue ? 1 : 0;
  fSelectedCount += aValue ? 1 : -1;
  viewport()->update();
  SelectionChanged();
}

std::vector<int> TGlyphListView::SelectedItems() const {
  std::vector<int> result;
  for (size_t i = 0; i < fSelected.size(); ++i)
    if (fSelected[i]) result.push_back(int(i));
  return result;
}

std::vector<TRow*> TGlyphListView::SelectedRows() const {
  std::vector<TRow*> result;
  for (size_t i = 0; i < fSelected.size(); ++i)
    if (fSelected[i]) result.push_back(fItems[i]);
  return result;
}

void TGlyphListView::ClearSelection() {
  if (fSelectedCount == 0) return;
  std::fill(fSelected.begin(), fSelected.end(), 0);
  fSelectedCount = 0;
  viewport()->update();
  SelectionChanged();
}

void TGlyphListView::SetMultiSelect(bool aValue) {
  fMultiSelect = aValue;
  if (aValue || fSelectedCount <= 1) return;
  // More than one item is selected at this point, so front() has an element to return. The focused
  // item is preferred, and otherwise the first selected one stays.
  const int keep = fFocusedItem >= 0 && IsSelected(fFocusedItem) ? fFocusedItem : SelectedItems().front();
  // Clearing and selecting again inside an update reaches listeners as a single change.
  BeginUpdate();
  ClearSelection();
  SetSelected(keep, true);
  EndUpdate();
}

void TGlyphListView::SelectAll() {
  if (!fMultiSelect || fSelectedCount == ItemCount()) return;
  std::fill(fSelected.begin(), fSelected.end(), 1);
  fSelectedCount = ItemCount();
  viewport()->update();
  SelectionChanged();
}

void TGlyphListView::SetFocusedItem(int aIndex) {
  // -1 is allowed and means no focus. Moving to the item that already has the focus neither
  // scrolls nor notifies. Selection and anchor are left to the caller, and MoveFocus is the method
  // that handles all three.
  if (aIndex < -1 || aIndex >= ItemCount() || aIndex == fFocusedItem) return;
  fFocusedItem = aIndex;
  viewport()->update();
  if (aIndex >= 0) ScrollNodeIntoView(aIndex);
  if (OnItemFocusChanged) OnItemFocusChanged(this, aIndex);
}

void TGlyphListView::SelectFirst() {
  if (ItemCount() == 0) return;
  // The update joins the reports into one. The focus moves only after EndUpdate, because scrolling
  // to the item relies on a finished layout.
  BeginUpdate();
  std::fill(fSelected.begin(), fSelected.end(), 0);
  fSelectedCount = 0;
  SetSelected(0, true);
  SelectionChanged();
  EndUpdate();
  SetFocusedItem(0);
  fAnchorItem = fFocusedItem;
}

// Scrolls as little as needed to show the item; a negative index means the focused one. With a
// page of 300, offset 0 and an 80 high cell at 280, the new offset is 360 - 300 = 60. A cell
// taller than the page is shown from its top, which is what the min with r.top() is for.
void TGlyphListView::ScrollNodeIntoView(int aIndex) {
  if (aIndex < 0) aIndex = fFocusedItem;
  if (aIndex < 0 || aIndex >= ItemCount()) return;
  const QRect r = ItemRect(aIndex);
  const int page = int(std::floor(viewport()->height() * DevicePixelRatio()));
  int offset = ScrollOffset();
  if (r.top() < offset)
    offset = r.top();
  else if (r.bottom() + 1 > offset + page)
    offset = std::min(r.top(), r.bottom() + 1 - page);
  // In a group's first row the header band shows too, when it is only just
  // above the view.
  if (IndexInGroup(aIndex) / fLayoutColumns == 0) {
    const int headerTop = fGroups[size_t(GroupOf(aIndex))].Top;
    if (offset - headerTop > 0 && offset - headerTop < fCellHeight) offset = headerTop;
  }
  SetScrollOffset(offset);
}

void TGlyphListView::ForceNodeIntoViewByPosition(int aIndex, TEasyMakeVisiblePos aPosition, int aOffset) {
  // This check comes before the index check, so an unsupported position throws even for an item
  // that does not exist.
  if (aPosition != TEasyMakeVisiblePos::emvTop)
    throw Exception(QStringLiteral("ForceNodeIntoViewByPosition: Only \"top\" is supported for now"));
  if (aIndex < 0 || aIndex >= ItemCount()) return;
  // The offset is in device pixels; a positive one leaves the item's top above the upper edge of
  // the view. The scroll bar clamps the result to its range.
  SetScrollOffset(aOffset + ItemRect(aIndex).top());
}

void TGlyphListView::SetActiveGroupIndex(int aValue) {
  if (aValue < 0 || aValue >= GroupCount()) return;
  // An empty group has no item to focus, so the view stays where it is and the remembered group
  // falls back to 0.
  if (fGroups[size_t(aValue)].Count == 0) {
    fLastActiveGroupIndex = 0;
    return;
  }
  fLastActiveGroupIndex = aValue;
  SetScrollOffset(fGroups[size_t(aValue)].Top);
  const int first = fGroups[size_t(aValue)].First;
  SetSelected(first, true);
  // The focus is written directly and not through SetFocusedItem, so the scroll position just set
  // is kept and the callback runs even when this item already had the focus. With multiple
  // selection, items selected before stay selected.
  fFocusedItem = first;
  fAnchorItem = first;
  viewport()->update();
  if (OnItemFocusChanged) OnItemFocusChanged(this, first);
}

// Selects all items between two ends given in either order, so 7 and 3 select 3 to 7. A negative
// start means the target alone. Items outside the range are deselected unless aAdd is set.
void TGlyphListView::SelectRange(int aFrom, int aTo, bool aAdd) {
  if (aFrom < 0) aFrom = aTo;
  const int lo = std::min(aFrom, aTo), hi = std::max(aFrom, aTo);
  BeginUpdate();
  for (int i = 0; i < ItemCount(); ++i) {
    const bool inside = i >= lo && i <= hi;
    if (inside)
      SetSelected(i, true);
    else if (!aAdd)
      SetSelected(i, false);
  }
  EndUpdate();
}

// ---- zoom and cells

void TGlyphListView::DoZoomChanged() {
  if (OnZoomChanged) OnZoomChanged(this);
}

void TGlyphListView::UpdateCellSize() {
  const double ratio = DevicePixelRatio();
  // Font zoom and grid zoom enter as a product, so a cell keeps its size when one grows as the
  // other shrinks. ZoomFont relies on this. The fixed 10 is logical padding, scaled along with the
  // rest.
  const double w = (fFontZoomFactor * kCellWidthFactor * fGridZoomFactor + 10) * ratio;
  double h = (fFontZoomFactor * kCellHeightFactor * fGridZoomFactor + 10) * ratio;
  fPainter->InvalidateCaptionHeight();
  if (fCaptionsVisible) h += fPainter->CaptionHeight();
  // The stored sizes are rounded, so they can differ from the exact ones by up to 0.5 without a
  // real change. A stored 58 against an exact 58.4 is left alone, which avoids a needless layout
  // and a jump of the scroll position.
  if (std::abs(fCellWidth - w) > 0.75 || std::abs(fCellHeight - h) > 0.75) {
    fCellWidth = int(std::nearbyint(w));
    fCellHeight = int(std::nearbyint(h));
    fPainter->InvalidateGlobalHeight();
    InvalidateCells();
    Relayout();
    // A new cell size moves every row, so the old offset would show other glyphs. The first
    // selected item goes to the top of the view, or the focused one if nothing is selected.
    int keep = -1;
    for (size_t i = 0; i < fSelected.size() && keep < 0; ++i)
      if (fSelected[i]) keep = int(i);
    if (keep < 0) keep = fFocusedItem;
    if (keep >= 0) SetScrollOffset(ItemRect(keep).top());
  }
}

void TGlyphListView::UpdateHeaderHeight() {
  if (fShowGroupHeaders) {
    const QFontMetrics metrics(font());
    const int height =
        metrics.boundingRect(QRect(0, 0, 10000, 1000), Qt::TextSingleLine, QString::fromLatin1(kHeaderSample)).height();
    // Two pixels are added to the text height, with 21 as the smallest result: a text height of 15
    // gives 21, and 24 gives 26.
    fHeaderHeight = height + 2 > 20 ? height + 2 : 21;
  } else {
    fHeaderHeight = 0;
  }
  Relayout();
}

void TGlyphListView::SetFontZoomFactor(int aValue) {
  if (aValue == fFontZoomFactor) return;
  // Values out of range are clamped, not refused, so callers may step past the ends.
  fFontZoomFactor = std::clamp(aValue, kMinFontZoom, kMaxFontZoom);
  UpdateCellSize();
  viewport()->update();
}

// Stores the factor and drops the images, but leaves the cell size for the next UpdateCellSize.
// ZoomFont and ResetFontSize set the font zoom right afterwards.
void TGlyphListView::SetGridZoomFactor(double aValue) {
  if (aValue == fGridZoomFactor) return;
  fGridZoomFactor = aValue;
  InvalidateCells();
  viewport()->update();
}

void TGlyphListView::ResetFontSize() {
  SetGridZoomFactor(1.0);
  SetFontZoomFactor(kDefaultFontZoom);
  // SetFontZoomFactor returns early if the zoom is already the default, so cells that have no size
  // yet get their first one here.
  if (fCellWidth == 0) UpdateCellSize();
}

void TGlyphListView::ZoomFont(TZoomAction aAction) {
  if (!fZoomEnabled) return;
  if (aAction == TZoomAction::zaZoomReset) {
    ResetFontSize();
  } else {
    const int wanted =
        std::clamp(fFontZoomFactor + (aAction == TZoomAction::zaZoomIn ? 1 : -1), kMinFontZoom, kMaxFontZoom);
    // Shrinks the grid factor by as much as the font factor grows, which keeps the cell size while
    // the font zoom changes. From font 40 and grid 1, zooming in gives 41 and 40 / 41, about
    // 0.976, and the product is still 40. A step that takes the grid factor out of 0.2 to 5 is
    // dropped.
    const double grid = fGridZoomFactor / (double(wanted) / fFontZoomFactor);
    if (grid >= 0.2 && grid <= 5) {
      // The grid factor goes first because its setter drops the cached images. With the product
      // unchanged, UpdateCellSize finds no new size and would leave the old pictures in place.
      SetGridZoomFactor(grid);
      SetFontZoomFactor(wanted);
    }
  }
  DoZoomChanged();
}

void TGlyphListView::ZoomGrid(TZoomAction aAction) {
  if (!fZoomEnabled) return;
  if (aAction == TZoomAction::zaZoomReset) {
    ZoomFont(TZoomAction::zaZoomReset);
    return;
  }
  // Only the font factor moves here, so the cells grow or shrink with it. The setter does the
  // clamping at both ends.
  SetFontZoomFactor(fFontZoomFactor + (aAction == TZoomAction::zaZoomIn ? 1 : -1));
  DoZoomChanged();
}

void TGlyphListView::SimulateMouseWheel(int aWheelDelta) {
  // The event carries no modifiers, so wheelEvent scrolls and never zooms. The delta is in Qt's
  // angle units, where a usual wheel notch is 120.
  QWheelEvent event(QPointF(0, 0), mapToGlobal(QPointF(0, 0)), QPoint(), QPoint(0, aWheelDelta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  wheelEvent(&event);
}

// ---- settings

void TGlyphListView::SetAutoCaption(bool aValue) {
  if (aValue == fAutoCaption) return;
  fAutoCaption = aValue;
  InvalidateCells();
}

void TGlyphListView::SetCaptionType(TGlyphCaptionType aValue) {
  if (aValue == fCaptionType) return;
  fCaptionType = aValue;
  InvalidateCells();
}

void TGlyphListView::SetCaptionsVisible(bool aValue) {
  if (aValue == fCaptionsVisible) return;
  fCaptionsVisible = aValue;
  // Captions add to the cell height, so the size is worked out first. The cells are dropped
  // afterwards in any case, as UpdateCellSize does so only when the size really moved.
  UpdateCellSize();
  InvalidateCells();
}

void TGlyphListView::SetShowGroupHeaders(bool aValue) {
  if (aValue == fShowGroupHeaders) return;
  fShowGroupHeaders = aValue;
  UpdateHeaderHeight();
}

// The stored wish is kept for symbol fonts but reads as false while one is assigned, so samples
// return with the next ordinary font.
bool TGlyphListView::ShowSamples() const { return fShowSamples && !(fFontContainer && fFontContainer->IsSymbol()); }

void TGlyphListView::SetShowSamples(bool aValue) {
  if (aValue == fShowSamples) return;
  fShowSamples = aValue;
  InvalidateCells();
}

void TGlyphListView::SetSampleFont(const QString& aValue) {
  fPainter->SetSampleFont(aValue);
  InvalidateCells();
}

void TGlyphListView::SetFilledOutlines(bool aValue) {
  if (aValue == fFilledOutlines) return;
  fFilledOutlines = aValue;
  InvalidateCells();
}

void TGlyphListView::SetGlyphDrawMode(TGlyphDrawMode aValue) {
  if (aValue == fGlyphDrawMode) return;
  fGlyphDrawMode = aValue;
  InvalidateCells();
}

void TGlyphListView::SetGlyphOutlineMode(TGlyphOutlineMode aValue) {
  if (aValue == fGlyphOutlineMode) return;
  fGlyphOutlineMode = aValue;
  InvalidateCells();
}

void TGlyphListView::SetOpenContours(TOpenContours aValue) {
  fPainter->SetOpenContours(aValue);
  // The two stroke kinds need the open contour outline mode and the others put it back to winding,
  // so this call overrides an outline mode set earlier. The direct write needs no setter, since
  // the cells are dropped below.
  if (aValue == TOpenContours::ocSingleStroke || aValue == TOpenContours::ocDoubleStroke)
    SetGlyphOutlineMode(TGlyphOutlineMode::gomOpenContours);
  else
    fGlyphOutlineMode = TGlyphOutlineMode::gomWinding;
  InvalidateCells();
}

void TGlyphListView::SetGroupFontColor(const QColor& aValue) {
  fGroupFontColor = aValue;
  viewport()->update();
}

TAlphaColor TGlyphListView::ColorBackground() const {
  if (!fFontContainer) return TFontPalette::kDefaultBackground;
  TPalettesList& palettes = fFontContainer->Palettes();
  const int index = fFontContainer->ColorPaletteIndex();
  // The index is checked against the palette count, so a font with no palettes or a negative index
  // falls back to the default colour.
  return index >= 0 && index < palettes.Count() ? palettes.Items(index)->BackgroundColor()
                                                : TFontPalette::kDefaultBackground;
}

int32_t TGlyphListView::PaletteIndex() const { return fFontContainer ? fFontContainer->ColorPaletteIndex() : 0; }

// Copies the palette's colours to the painter, whose ListView colour paintEvent also uses for the
// background. A colour given to SetGroupFontColor before is overwritten.
void TGlyphListView::StyleChanged() {
  fPainter->StyleColors.ListView = palette().color(QPalette::Base).rgba();
  fPainter->StyleColors.WindowText = palette().color(QPalette::WindowText).rgba();
  fGroupFontColor = palette().color(QPalette::WindowText);
  InvalidateCells();
}

QString TGlyphListView::ItemCaption(const TAbstractRowData& aData) const {
  const bool symbol = fFontContainer && fFontContainer->IsSymbol();
  if (!fAutoCaption) {
    switch (fCaptionType) {
      case TGlyphCaptionType::gctGlyphName: return aData.Name();
      case TGlyphCaptionType::gctGlyphIndex: return IndexCaption(aData.GlyphIndex());
      case TGlyphCaptionType::gctCodePoint: return aData.CodePointsAsString(kHintMaxCodePointText);
      case TGlyphCaptionType::gctUnicodeName:
        return UnicodeNames ? UnicodeNames->GetCharacterDescription(aData.CodePoint(), symbol) : QString();
      case TGlyphCaptionType::gctCharacter: return aData.CodePointsAsChar(symbol);
    }
    return {};
  }
  // Automatic captions show the value that the grid is arranged by. Grouping wins over sorting:
  // grouped by advance width and sorted by name, a cell shows its width. The sort column decides
  // only when there is no grouping.
  switch (fSorter->GroupColumn()) {
    case TGroupColumn::gcDefaultGroup: return aData.CodePointsAsString(kHintMaxCodePointText);
    case TGroupColumn::gcAdvanceWidth: return QString::number(aData.Width());
    case TGroupColumn::gcLeftSideBearing: return QString::number(aData.LSB());
    case TGroupColumn::gcRightSideBearing: return QString::number(aData.RSB());
    case TGroupColumn::gcNone: break;
  }
  switch (fSorter->SortColumn()) {
    case TSortColumn::scGlyphIndex: return IndexCaption(aData.GlyphIndex());
    case TSortColumn::scCodePoint: return aData.CodePointsAsString(kHintMaxCodePointText);
    case TSortColumn::scGlyphName: return aData.Name();
    case TSortColumn::scAdvanceWidth: return QString::number(aData.Width());
    case TSortColumn::scLeftSideBearing: return QString::number(aData.LSB());
    case TSortColumn::scRightSideBearing: return QString::number(aData.RSB());
  }
  return {};
}

QString TGlyphListView::AccessibleText(int aIndex) const {
  const TRow* row = Item(aIndex);
  if (!row || !row->RowData()) return {};
  const QString codepoints = row->RowData()->CodePointsAsString(kHintMaxCodePointText);
  // The name alone is used when there are no code points, so the text never ends in a stray space.
  return codepoints.isEmpty() ? row->Name() : row->Name() + QLatin1Char(' ') + codepoints;
}

// ---- hints

QStringList TGlyphListView::HintLines(const TAbstractRowData& aData, const TFontContainer* aFont) {
  const bool symbol = aFont && aFont->IsSymbol();
  // A negative value means there is no code point to look up, and the block and name lines then
  // stay empty.
  const int32_t first = aData.CodePoint();
  QStringList lines;
  lines << aData.Name();
  const TUnicodeBlock* block = UnicodeBlocks && first >= 0 ? UnicodeBlocks->GetUnicodeBlock(first) : nullptr;
  lines << (block ? block->BlockName : QString());
  lines << (UnicodeNames && first >= 0 ? UnicodeNames->GetCharacterDescription(first, symbol) : QString());
  const int32_t index = aData.GlyphIndex();
  lines << QStringLiteral("Index: ") + (index >= 0 ? QString::number(index) : QString());
  // Cut before it is built into the line: thousands of code points make a
  // long text.
  const QString prefix = QStringLiteral("Code-point(s): ");
  const QString codepoints = aData.CodePointsAsString(kHintMaxCodePointText - int(prefix.size()));
  lines << (codepoints.isEmpty() ? QString() : prefix + codepoints);
  QString additional;
  // The note about an undefined character takes the place of the general category; the line never
  // holds both.
  TCharacterContainer* character = aData.CharacterContainer();
  if (character && character->IsUndefined())
    additional = QStringLiteral("Character %1 is undefined.").arg(aData.CodePointsAsString(kHintMaxCodePointText));
  else if (first > 0 && UnicodeNames)
    additional = UnicodeNames->GetCharacterGeneralCategory(first, symbol);
  lines << additional;
  return lines;
}

void TGlyphListView::ShowHintAt(const QPoint& aGlobal, int aItem) {
  const TRow* row = Item(aItem);
  if (!row || !row->RowData()) {
    fHintText.clear();
    if (fHintWindow) fHintWindow->hide();
    return;
  }
  fHintText = row->RowData()->GetHint(fLayerInstance->Layer());
  // Created on first use and then kept; later hints only change its text and place.
  if (!fHintWindow) fHintWindow = new TGlyphListViewHintWindow(this);
  fHintWindow->SetLines(HintLines(*row->RowData(), fFontContainer));
  // The size follows from the lines, so SetLines has to come first.
  fHintWindow->resize(fHintWindow->sizeHint());
  fHintWindow->move(aGlobal + QPoint(12, 16));
  fHintWindow->show();
}

// ---- cells and painting

TThemeItemStyle TGlyphListView::StyleOf(int aIndex) const {
  // A selected cell looks different while the grid lacks the keyboard focus. The style is part of
  // the cache key, so both pictures can be cached side by side.
  if (!IsSelected(aIndex)) return TThemeItemStyle::lviNormal;
  return hasFocus() ? TThemeItemStyle::lviSelected : TThemeItemStyle::lviHideSelected;
}

void TGlyphListView::InvalidateCells() {
  fCellCache.clear();
  viewport()->update();
}

QImage TGlyphListView::CellImage(int aIndex) {
  if (aIndex < 0 || aIndex >= ItemCount()) return {};
  const int64_t serial = fFontContainer ? fFontContainer->ChangeSerial() : 0;
  // The cache belongs to one state of the font. Any change of the serial drops all of it, so edits
  // to glyphs need no call to InvalidateCells to show on the next paint.
  if (serial != fCacheSerial) {
    fCellCache.clear();
    fCacheSerial = serial;
  }
  const TThemeItemStyle style = StyleOf(aIndex);
  const bool focused = aIndex == fFocusedItem;
  const bool firstColumn = IndexInGroup(aIndex) % fLayoutColumns == 0;
  // Packs what distinguishes two pictures of a cell: bit 0 for the first column, bit 1 for focus,
  // bits 2 and 3 for the style and the index above them. Item 5 with style value 0, focused and in
  // the first column, gives 80 + 2 + 1 = 83. A style value above 3 would run into the index, and
  // any new state that alters the picture needs a bit of its own.
  const quint64 key = (quint64(aIndex) << 4) | (quint64(style) << 2) | (focused ? 2 : 0) | (firstColumn ? 1 : 0);
  if (auto it = fCellCache.constFind(key); it != fCellCache.constEnd()) return *it;
  // Painting while the font changes shows only the grid lines; that is not kept.
  const bool mutating = fFontContainer && fFontContainer->IsMutating();
  QImage image;
  try {
    image = fPainter->PaintCell(Item(aIndex), style, focused, firstColumn, QSize(fCellWidth, fCellHeight));
  } catch (const std::exception& e) {
    // A cell that cannot be painted stays empty; the paint event goes on.
    qWarning("Glyph cell %d could not be painted: %s", aIndex, e.what());
    // The empty picture is cached like any other, so a glyph that fails is not tried again at each
    // paint, only after the cache is dropped.
    image = fPainter->PaintCell(nullptr, style, focused, firstColumn, QSize(fCellWidth, fCellHeight));
  }
  // The picture is made in device pixels. Marking it with the ratio lets paintEvent place it in
  // logical coordinates without scaling it.
  image.setDevicePixelRatio(DevicePixelRatio());
  if (!mutating) {
    // Bounds the memory by starting over, with no record of which cells were used last. The cells
    // in view are painted again as needed.
    if (fCellCache.size() > 20000) fCellCache.clear();
    fCellCache.insert(key, image);
  }
  return image;
}

void TGlyphListView::paintEvent(QPaintEvent* aEvent) {
  QPainter painter(viewport());
  const double ratio = DevicePixelRatio();
  painter.fillRect(aEvent->rect(), QColor::fromRgba(fPainter->StyleColors.ListView));
  const int offset = ScrollOffset();
  // The exposed area becomes a range of content device pixels, rounded outwards so that a partly
  // covered row is painted too. QRect's bottom() is the last pixel inside, hence the + 1 on the
  // next line.
  const int top = offset + int(std::floor(aEvent->rect().top() * ratio));
  const int bottom = offset + int(std::ceil((aEvent->rect().bottom() + 1) * ratio));
  const int header = HeaderDeviceHeight();
  for (int g = 0; g < GroupCount(); ++g) {
    const TLayoutGroup& group = fGroups[size_t(g)];
    const int rows = (group.Count + fLayoutColumns - 1) / fLayoutColumns;
    const int groupBottom = group.Top + header + rows * fCellHeight;
    // Groups are stored from top to bottom, so those above the area are skipped and the first one
    // below it ends the loop.
    if (groupBottom <= top) continue;
    if (group.Top >= bottom) break;
    if (header > 0 && group.Top + header > top) {
      const QRect band = GroupHeaderRect(g);
      const QRectF r(band.x() / ratio, (band.y() - offset) / ratio, band.width() / ratio + 1, band.height() / ratio);
      painter.fillRect(r, palette().color(QPalette::Button));
      // A raised soft edge.
      painter.setPen(palette().color(QPalette::Light));
      painter.drawLine(r.topLeft(), QPointF(r.right() - 1, r.top()));
      painter.drawLine(r.topLeft(), QPointF(r.left(), r.bottom() - 1));
      painter.setPen(palette().color(QPalette::Mid));
      painter.drawLine(QPointF(r.left(), r.bottom() - 1), QPointF(r.right() - 1, r.bottom() - 1));
      painter.drawLine(QPointF(r.right() - 1, r.top()), QPointF(r.right() - 1, r.bottom() - 1));
      // Pure white text would vanish in themes that paint white over it.
      QColor text = fGroupFontColor;
      if ((text.rgb() & 0xFFFFFF) == 0xFFFFFF) text = QColor(0xFE, 0xFE, 0xFE);
      painter.setPen(text);
      painter.setFont(font());
      painter.drawText(r.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, group.Caption);
    }
    // With a group top of 0, a header of 21, cells 80 high and painting from 200, the first row is
    // (200 - 21) / 80 = 2. An empty group has a last row of -1, so the loop does not run.
    const int firstRow = std::max(0, (top - group.Top - header) / std::max(1, fCellHeight));
    const int lastRow = std::min(rows - 1, (bottom - group.Top - header) / std::max(1, fCellHeight));
    for (int row = firstRow; row <= lastRow; ++row)
      for (int column = 0; column < fLayoutColumns; ++column) {
        const int k = row * fLayoutColumns + column;
        if (k >= group.Count) break;
        const QRect rect = ItemRect(group.First + k);
        painter.drawImage(QPointF(rect.x() / ratio, (rect.y() - offset) / ratio), CellImage(group.First + k));
      }
  }
}

void TGlyphListView::resizeEvent(QResizeEvent* aEvent) {
  QAbstractScrollArea::resizeEvent(aEvent);
  InvalidateCells();
  Relayout();
}

void TGlyphListView::changeEvent(QEvent* aEvent) {
  QAbstractScrollArea::changeEvent(aEvent);
  if (aEvent->type() == QEvent::FontChange) {
    UpdateHeaderHeight();
    // Zero sizes force UpdateCellSize past its tolerance, so the layout and the caption height are
    // redone even if the new font gives nearly the same cell.
    fCellWidth = fCellHeight = 0;
    UpdateCellSize();
  } else if (aEvent->type() == QEvent::PaletteChange || aEvent->type() == QEvent::StyleChange) {
    InvalidateCells();
  }
}

void TGlyphListView::focusInEvent(QFocusEvent* aEvent) {
  QAbstractScrollArea::focusInEvent(aEvent);
  // A repaint is enough here, as StyleOf now returns another style and CellImage looks under
  // another key.
  viewport()->update();
}

void TGlyphListView::focusOutEvent(QFocusEvent* aEvent) {
  QAbstractScrollArea::focusOutEvent(aEvent);
  viewport()->update();
}

// ---- keys, wheel and mouse

int TGlyphListView::ItemAbove(int aIndex, int aRows) const {
  int index = aIndex;
  for (int step = 0; step < aRows && index >= 0; ++step) {
    const int g = GroupOf(index);
    const int k = index - fGroups[size_t(g)].First;
    const int column = k % fLayoutColumns;
    if (k >= fLayoutColumns) {
      index -= fLayoutColumns;
      continue;
    }
    // Past the top row the move goes on into the nearest group above that has items, in the same
    // column of its last row. With 4 columns and 10 items there, that row starts at 8, so column 3
    // asks for 11 and gets the last item, 9. With no such group the move stops where it is.
    int previous = g - 1;
    while (previous >= 0 && fGroups[size_t(previous)].Count == 0) --previous;
    if (previous < 0) return step == 0 ? aIndex : index;
    const TLayoutGroup& p = fGroups[size_t(previous)];
    const int lastRowStart = ((p.Count - 1) / fLayoutColumns) * fLayoutColumns;
    index = p.First + std::min(p.Count - 1, lastRowStart + column);
  }
  return index;
}

int TGlyphListView::ItemBelow(int aIndex, int aRows) const {
  int index = aIndex;
  for (int step = 0; step < aRows && index >= 0; ++step) {
    const int g = GroupOf(index);
    const TLayoutGroup& group = fGroups[size_t(g)];
    const int k = index - group.First;
    const int column = k % fLayoutColumns;
    const int rows = (group.Count + fLayoutColumns - 1) / fLayoutColumns;
    // A shorter last row takes the nearest item: with 4 columns and 10 items, going down from 7
    // asks for 11 and gives 9. From the last row the move enters the next group that has items, in
    // the same column, or stops there if none follows.
    if (k / fLayoutColumns < rows - 1) {
      index = group.First + std::min(group.Count - 1, k + fLayoutColumns);
      continue;
    }
    int next = g + 1;
    while (next < GroupCount() && fGroups[size_t(next)].Count == 0) ++next;
    if (next >= GroupCount()) return index;
    const TLayoutGroup& n = fGroups[size_t(next)];
    index = n.First + std::min(n.Count - 1, column);
  }
  return index;
}

// Shift selects from the anchor to the item, Ctrl with Shift adds that range to the selection,
// Ctrl alone moves the focus only, and no modifier selects the item alone. Only the last case
// moves the anchor, so repeated Shift moves grow or shrink the range from one fixed end.
void TGlyphListView::MoveFocus(int aIndex, Qt::KeyboardModifiers aModifiers) {
  if (aIndex < 0 || aIndex >= ItemCount()) return;
  if (aModifiers & Qt::ShiftModifier) {
    SelectRange(fAnchorItem >= 0 ? fAnchorItem : aIndex, aIndex, aModifiers & Qt::ControlModifier);
  } else if (!(aModifiers & Qt::ControlModifier)) {
    BeginUpdate();
    ClearSelection();
    SetSelected(aIndex, true);
    EndUpdate();
    fAnchorItem = aIndex;
  }
  SetFocusedItem(aIndex);
}

bool TGlyphListView::TypeToSelect(const QString& aText) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // Keys typed within a second of each other form one prefix, so "a" and then "g" looks for "ag".
  // After a longer pause the search starts anew.
  if (now - fTypeAheadTime > 1000) fTypeAhead.clear();
  fTypeAheadTime = now;
  fTypeAhead += aText;
  // The search begins at the focused item itself, not after it, so a longer prefix keeps the
  // current glyph while it still matches. It wraps round at the end of the list.
  const int start = std::max(0, fFocusedItem);
  for (int n = 0; n < ItemCount(); ++n) {
    const int i = (start + n) % ItemCount();
    if (fItems[size_t(i)]->Name().startsWith(fTypeAhead, Qt::CaseInsensitive)) {
      MoveFocus(i, Qt::NoModifier);
      return true;
    }
  }
  return false;
}

void TGlyphListView::keyPressEvent(QKeyEvent* aEvent) {
  const bool shift = aEvent->modifiers() & Qt::ShiftModifier;
  // The zoom keys are taken first and whatever the modifiers, so they reach neither the key
  // callback nor the search by typing.
  switch (aEvent->key()) {
    case Qt::Key_0:
      ZoomFont(TZoomAction::zaZoomReset);
      return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      shift ? ZoomFont(TZoomAction::zaZoomIn) : ZoomGrid(TZoomAction::zaZoomIn);
      return;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      shift ? ZoomFont(TZoomAction::zaZoomOut) : ZoomGrid(TZoomAction::zaZoomOut);
      return;
    default: break;
  }
  // Only Shift and Ctrl are kept, since the comparisons with ControlModifier below would fail if,
  // say, the keypad flag were set too. In single selection both are dropped, so Ctrl+A and
  // Ctrl+Space pass on to the code further down.
  const Qt::KeyboardModifiers mods =
      fMultiSelect ? aEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier) : Qt::NoModifier;
  const int focus = fFocusedItem;
  const int pageRows = std::max(1, int(std::floor(viewport()->height() * DevicePixelRatio())) / std::max(1, fCellHeight));
  // An empty grid needs no check here. The indexes worked out are then 0 or -1, and MoveFocus
  // refuses both.
  switch (aEvent->key()) {
    case Qt::Key_Left: MoveFocus(focus < 0 ? 0 : std::max(0, focus - 1), mods); return;
    case Qt::Key_Right: MoveFocus(focus < 0 ? 0 : std::min(ItemCount() - 1, focus + 1), mods); return;
    case Qt::Key_Up: MoveFocus(focus < 0 ? 0 : ItemAbove(focus, 1), mods); return;
    case Qt::Key_Down: MoveFocus(focus < 0 ? 0 : ItemBelow(focus, 1), mods); return;
    case Qt::Key_PageUp: MoveFocus(focus < 0 ? 0 : ItemAbove(focus, pageRows), mods); return;
    case Qt::Key_PageDown: MoveFocus(focus < 0 ? 0 : ItemBelow(focus, pageRows), mods); return;
    // Ctrl+Home and Ctrl+End select the first and last glyph, as Home and End do.
    case Qt::Key_Home: MoveFocus(0, mods == Qt::ControlModifier ? Qt::NoModifier : mods); return;
    case Qt::Key_End: MoveFocus(ItemCount() - 1, mods == Qt::ControlModifier ? Qt::NoModifier : mods); return;
    case Qt::Key_Space:
      if ((mods & Qt::ControlModifier) && focus >= 0) {
        SetSelected(focus, !IsSelected(focus));
        fAnchorItem = focus;
        return;
      }
      break;
    case Qt::Key_A:
      if (mods == Qt::ControlModifier) {
        SelectAll();
        return;
      }
      break;
    default: break;
  }
  // The callback sees only keys that the grid did not use, and returning true keeps them from the
  // search by typing.
  if (OnKeyAction && OnKeyAction(this, aEvent)) return;
  const QString text = aEvent->text();
  if (!(aEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !text.isEmpty() && text.at(0).isPrint() &&
      TypeToSelect(text))
    return;
  QAbstractScrollArea::keyPressEvent(aEvent);
}

void TGlyphListView::wheelEvent(QWheelEvent* aEvent) {
  if (!(aEvent->modifiers() & Qt::ControlModifier)) {
    QAbstractScrollArea::wheelEvent(aEvent);
    return;
  }
  // Some platforms report the wheel as horizontal while a modifier is held, so the x value is used
  // when y is 0.
  const int delta = aEvent->angleDelta().y() != 0 ? aEvent->angleDelta().y() : aEvent->angleDelta().x();
  const TZoomAction action = delta > 0 ? TZoomAction::zaZoomIn : TZoomAction::zaZoomOut;
  if (aEvent->modifiers() & Qt::ShiftModifier)
    ZoomFont(action);
  else
    ZoomGrid(action);
  aEvent->accept();
}

void TGlyphListView::mousePressEvent(QMouseEvent* aEvent) {
  setFocus(Qt::MouseFocusReason);
  const int item = GetItemAt(aEvent->position().toPoint());
  fPressPos = aEvent->position().toPoint();
  // Cleared at every press, so a press that returns early below can start neither a drag nor the
  // selection of a single item on release.
  fPressItem = -1;
  if (aEvent->button() != Qt::LeftButton && aEvent->button() != Qt::RightButton) return;
  const Qt::KeyboardModifiers mods = fMultiSelect ? aEvent->modifiers() : Qt::NoModifier;
  if (item < 0) {
    // Headers count as empty space too, since GetItemAt gives -1 for them. A right click there
    // leaves the selection alone.
    if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier)) && aEvent->button() == Qt::LeftButton) ClearSelection();
    return;
  }
  // Ctrl toggles the one item and makes it the anchor for a later Shift click.
  if (aEvent->button() == Qt::LeftButton && (mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier)) {
    SetSelected(item, !IsSelected(item));
    fAnchorItem = item;
    SetFocusedItem(item);
    return;
  }
  if (mods & Qt::ShiftModifier) {
    MoveFocus(item, mods);
    return;
  }
  if (IsSelected(item)) {
    // A click on the selection may start a drag; a release without one selects the item alone.
    fPressItem = item;
    SetFocusedItem(item);
    fAnchorItem = item;
    return;
  }
  MoveFocus(item, Qt::NoModifier);
  fPressItem = item;
}

void TGlyphListView::mouseMoveEvent(QMouseEvent* aEvent) {
  const QPoint pos = aEvent->position().toPoint();
  if ((aEvent->buttons() & Qt::LeftButton) && fPressItem >= 0 &&
      (pos - fPressPos).manhattanLength() >= QApplication::startDragDistance()) {
    // Forgetting the pressed item keeps the release after a drag from reducing the selection to
    // one glyph.
    fPressItem = -1;
    StartDrag();
    return;
  }
  const int item = GetItemAt(pos);
  if (item != fHotItem) {
    const TRow* row = Item(item);
    fHintText = row && row->RowData() ? row->RowData()->GetHint(fLayerInstance->Layer()) : QString();
    fHotItem = item;
    // A visible hint describes the item the pointer has left, so it goes as soon as the item
    // changes.
    if (fHintWindow && fHintWindow->isVisible()) fHintWindow->hide();
  }
}

void TGlyphListView::mouseReleaseEvent(QMouseEvent* aEvent) {
  // Finishes the click on an item that was already selected: without a drag, the selection shrinks
  // to that item. With a single item selected there is nothing to shrink.
  if (aEvent->button() == Qt::LeftButton && fPressItem >= 0 && fSelectedCount > 1) MoveFocus(fPressItem, Qt::NoModifier);
  fPressItem = -1;
}

void TGlyphListView::mouseDoubleClickEvent(QMouseEvent* aEvent) {
  const int item = GetItemAt(aEvent->position().toPoint());
  if (aEvent->button() == Qt::LeftButton && item >= 0 && OnItemDblClick) OnItemDblClick(this, item);
}

void TGlyphListView::StartDrag() {
  if (fSelectedCount == 0) return;
  QStringList indexes;
  // SelectedRows goes by position, so the indexes are in the order of the grid and not in the
  // order of clicking.
  for (TRow* row : SelectedRows()) indexes << QString::number(row->GlyphIndex());
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kGlyphDragMimeType), indexes.join(QLatin1Char(' ')).toLatin1());
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  // exec returns only when the drag is over, dropped or cancelled, so this pair of calls spans the
  // whole drag. An early return between them would leave it open.
  BeginGlyphDrag();
  drag->exec(Qt::CopyAction);
  EndGlyphDrag();
}

bool TGlyphListView::viewportEvent(QEvent* aEvent) {
  if (aEvent->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(aEvent);
    const int item = GetItemAt(help->pos());
    ShowHintAt(help->globalPos(), item);
    // The event is reported as handled even with no item under the pointer, so Qt shows no tooltip
    // of its own. ShowHintAt hides the window in that case.
    return true;
  }
  if (aEvent->type() == QEvent::Leave && fHintWindow) fHintWindow->hide();
  return QAbstractScrollArea::viewportEvent(aEvent);
}

// ---- the hint window

TGlyphListViewHintWindow::TGlyphListViewHintWindow(QWidget* aParent)
    : QWidget(aParent, Qt::ToolTip | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("GlyphListViewHint"));
  // Showing the hint must not take the keyboard focus, or the selected cells would switch to their
  // unfocused look.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  setPalette(QToolTip::palette());
}

void TGlyphListViewHintWindow::SetLines(const QStringList& aLines) {
  fLines = aLines;
  // "Ty" has both a tall letter and one that reaches below the baseline, so its height serves for
  // every line. sizeHint and paintEvent both use this value, so it is set before either is needed.
  fLineHeight = QFontMetrics(font()).boundingRect(QStringLiteral("Ty")).height();
  update();
}

QSize TGlyphListViewHintWindow::sizeHint() const {
  const QFontMetrics metrics(font());
  int widest = 0;
  for (const QString& line : fLines) widest = std::max(widest, metrics.horizontalAdvance(line));
  const int margins = 3 + 3;
  // Text 150 wide needs 158 with its margins and is widened to 200, while very long lines stop at
  // 800.
  const int width = std::clamp(widest + margins + 2, 200, 800);
  return QSize(width, 3 + 7 * fLineHeight + 6);
}

void TGlyphListViewHintWindow::paintEvent(QPaintEvent*) {
  if (fLines.isEmpty()) return;
  QPainter p(this);
  p.setPen(palette().color(QPalette::ToolTipText));
  const QRect inner = rect().adjusted(3, 3, -3, -3);
  // The width is capped, so a long line can be wider than the window; the clip cuts it off at the
  // margin.
  p.setClipRect(inner);
  for (int i = 0; i < fLines.size(); ++i)
    p.drawText(QRect(inner.left(), inner.top() + i * fLineHeight, inner.width(), fLineHeight),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, fLines[i]);
}

}  // namespace qm
