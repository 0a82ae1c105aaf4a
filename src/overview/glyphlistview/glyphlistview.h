#pragma once
// The glyph grid of a font window: the rows of the focused category's
// result set as fixed cells under group header bands, grouped and sorted by
// the sorter, painted by the cell painter and selectable with mouse and
// keys. Items are virtual (one row pointer per cell); the layout is kept in
// device pixels, so the cell images are drawn unscaled.
#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "foundation/fontoptions.h"
#include "overview/categories/glyphlistview.sorting.h"
#include "overview/glyphlistview/glyphlistview.painter.h"

namespace qm {

class TBaseLayerInstance;
class TFontContainer;
class TGlyphListViewHintWindow;
class TResultSet;

enum class TZoomAction : uint8_t { zaZoomIn, zaZoomOut, zaZoomReset };
enum class TEasyMakeVisiblePos : uint8_t { emvAuto, emvTop, emvMiddle, emvBottom };

// The private MIME type of glyphs dragged from the grid: glyph indexes as text.
extern const char* const kGlyphDragMimeType;

class TGlyphListView : public QAbstractScrollArea {
 public:
  static constexpr int kMinFontZoom = 12;
  static constexpr int kMaxFontZoom = 128;
  static constexpr int kDefaultFontZoom = 48;
  // Just below 1.546875 and 1.753125, as the cell formula has always used them.
  static constexpr double kCellWidthFactor = 1.5468749999999998;
  static constexpr double kCellHeightFactor = 1.7531249999999998;
  static constexpr const char* kHeaderSample = "VFIOGRTJ$tgkfdvs4~#)MF_=";

  explicit TGlyphListView(QWidget* aParent = nullptr);
  ~TGlyphListView() override;

  void AssignFont(TFontContainer* aFontContainer);
  TFontContainer* FontContainer() const { return fFontContainer; }
  TBaseLayerInstance& LayerInstance() const { return *fLayerInstance; }

  // Takes the result set; the one replaced goes to the deferred-freeing thread.
  void SetResultSet(std::unique_ptr<TResultSet> aResultSet);
  TResultSet* ResultSet() const { return fResultSet.get(); }
  TGlyphListViewSorter& Sorter() const { return *fSorter; }
  TGroupedVirtualResultSet* GroupSet() const { return fSorter->GroupedSet(); }
  TGlyphListViewPainter& Painter() const { return *fPainter; }
  // Lays the groups out again after the sorter changed them.
  void Rebuild();
  // Sorts again unless an update is open.
  void FontChanged();

  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return fUpdateCount > 0; }

  // ---- items, by their flat index over all groups in order (-1: none)
  int ItemCount() const { return static_cast<int>(fItems.size()); }
  TRow* Item(int aIndex) const;
  int GroupCount() const { return static_cast<int>(fGroups.size()); }
  // The group of an item and its index there.
  int GroupOf(int aIndex) const;
  int IndexInGroup(int aIndex) const;
  int GroupFirstItem(int aGroup) const;
  int ColumnCount() const;
  // Item rectangles and header bands in device pixels of the whole content.
  QRect ItemRect(int aIndex) const;
  QRect GroupHeaderRect(int aGroup) const;
  // The item at a point of the viewport (logical pixels), or -1.
  int GetItemAt(const QPoint& aPoint) const;
  // The same, and below a group header the first row under it.
  int GetItemNear(const QPoint& aPoint) const;
  bool IsItemInView(int aIndex, bool aAllowPartial) const;

  // ---- selection
  bool IsSelected(int aIndex) const;
  // Off: at most one item is selected; Ctrl and Shift add nothing.
  bool MultiSelect() const { return fMultiSelect; }
  void SetMultiSelect(bool aValue);
  void SetSelected(int aIndex, bool aValue);
  int SelectedCount() const { return fSelectedCount; }
  std::vector<int> SelectedItems() const;
  std::vector<TRow*> SelectedRows() const;
  void ClearSelection();
  void SelectAll();
  int FocusedItem() const { return fFocusedItem; }
  // Focuses the item and scrolls it into view.
  void SetFocusedItem(int aIndex);
  int AnchorItem() const { return fAnchorItem; }
  void SetAnchorItem(int aIndex) { fAnchorItem = aIndex; }
  void SelectFirst();
  // -1: the focused item.
  void ScrollNodeIntoView(int aIndex);
  // Only emvTop: the item's top lands aOffset below the view's top.
  void ForceNodeIntoViewByPosition(int aIndex, TEasyMakeVisiblePos aPosition, int aOffset);
  int ActiveGroupIndex() const { return fLastActiveGroupIndex; }
  void SetActiveGroupIndex(int aValue);
  // Vertical scroll offset in device pixels.
  int ScrollOffset() const;
  void SetScrollOffset(int aValue);

  // ---- zoom and cells
  void ZoomFont(TZoomAction aAction);
  void ZoomGrid(TZoomAction aAction);
  void ResetFontSize();
  // From the zooms and the caption height; the cell changes only when off
  // by more than 0.75 pixel.
  void UpdateCellSize();
  void SimulateMouseWheel(int aWheelDelta);
  int FontZoomFactor() const { return fFontZoomFactor; }
  void SetFontZoomFactor(int aValue);
  double GridZoomFactor() const { return fGridZoomFactor; }
  void SetGridZoomFactor(double aValue);
  bool ZoomEnabled() const { return fZoomEnabled; }
  void SetZoomEnabled(bool aValue) { fZoomEnabled = aValue; }
  // In device pixels.
  int CellWidth() const { return fCellWidth; }
  int CellHeight() const { return fCellHeight; }
  // Logical pixels.
  int HeaderHeight() const { return fHeaderHeight; }
  double DevicePixelRatio() const;
  int CurrentPPI() const;

  // ---- settings
  bool AutoCaption() const { return fAutoCaption; }
  void SetAutoCaption(bool aValue);
  TGlyphCaptionType CaptionType() const { return fCaptionType; }
  void SetCaptionType(TGlyphCaptionType aValue);
  bool CaptionsVisible() const { return fCaptionsVisible; }
  void SetCaptionsVisible(bool aValue);
  bool ShowGroupHeaders() const { return fShowGroupHeaders; }
  void SetShowGroupHeaders(bool aValue);
  // False for a symbol font.
  bool ShowSamples() const;
  void SetShowSamples(bool aValue);
  QString SampleFont() const { return fPainter->SampleFont(); }
  void SetSampleFont(const QString& aValue);
  bool FilledOutlines() const { return fFilledOutlines; }
  void SetFilledOutlines(bool aValue);
  TGlyphDrawMode GlyphDrawMode() const { return fGlyphDrawMode; }
  void SetGlyphDrawMode(TGlyphDrawMode aValue);
  TGlyphOutlineMode GlyphOutlineMode() const { return fGlyphOutlineMode; }
  void SetGlyphOutlineMode(TGlyphOutlineMode aValue);
  void SetOpenContours(TOpenContours aValue);
  QColor GroupFontColor() const { return fGroupFontColor; }
  void SetGroupFontColor(const QColor& aValue);
  // The background of the font's current colour palette.
  TAlphaColor ColorBackground() const;
  int32_t PaletteIndex() const;
  void StyleChanged();

  // The caption the cells show for a row (the painter's text handler).
  QString ItemCaption(const TAbstractRowData& aRowData) const;
  // The glyph name and code points: the accessible text of a cell.
  QString AccessibleText(int aIndex) const;

  // ---- hints
  // The six hint lines of a row.
  static QStringList HintLines(const TAbstractRowData& aRowData, const TFontContainer* aFont);
  TGlyphListViewHintWindow* HintWindow() const { return fHintWindow; }
  QString HintText() const { return fHintText; }

  // ---- drags: true between the start and the end of a drag of glyphs.
  bool IsDragging() const { return fIsDragging; }
  void BeginGlyphDrag() { fIsDragging = true; }
  void EndGlyphDrag() { fIsDragging = false; }

  // The cell image as painted (device size), from the cache when it holds it.
  QImage CellImage(int aIndex);
  void InvalidateCells();

  // ---- events
  std::function<void(TGlyphListView*)> OnZoomChanged;
  std::function<void(TGlyphListView*)> OnSelectionsChanged;
  std::function<void(TGlyphListView*, int aItem)> OnItemFocusChanged;
  std::function<void(TGlyphListView*, int aItem)> OnItemDblClick;
  // Keys the grid does not handle itself; true when handled.
  std::function<bool(TGlyphListView*, QKeyEvent*)> OnKeyAction;

 protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void wheelEvent(QWheelEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
  bool viewportEvent(QEvent* aEvent) override;
  void changeEvent(QEvent* aEvent) override;
  void focusInEvent(QFocusEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;
  void scrollContentsBy(int aDx, int aDy) override;

 private:
  void DoZoomChanged();
  void SelectionChanged();
  void UpdateHeaderHeight();
  void Relayout();
  void UpdateScrollBars();
  void MoveFocus(int aIndex, Qt::KeyboardModifiers aModifiers);
  void SelectRange(int aFrom, int aTo, bool aAdd);
  int ItemAbove(int aIndex, int aRows) const;
  int ItemBelow(int aIndex, int aRows) const;
  bool TypeToSelect(const QString& aText);
  void StartDrag();
  QPoint ToDevice(const QPoint& aLogical) const;
  int HeaderDeviceHeight() const;
  TThemeItemStyle StyleOf(int aIndex) const;
  void ShowHintAt(const QPoint& aGlobal, int aItem);

  struct TLayoutGroup {
    int First = 0;  // flat index of its first item
    int Count = 0;
    int Top = 0;  // device pixels, the header band's top
    QString Caption;
  };

  bool fAutoCaption = false;
  int fLastActiveGroupIndex = 0;
  double fGridZoomFactor = 1.0;
  int fHotItem = -1;
  int fFontZoomFactor = kDefaultFontZoom;
  bool fFilledOutlines = true;
  TGlyphDrawMode fGlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
  TFontContainer* fFontContainer = nullptr;
  std::unique_ptr<TResultSet> fResultSet;
  bool fShowSamples = true;
  std::unique_ptr<TGlyphListViewSorter> fSorter;
  std::unique_ptr<TGlyphListViewPainter> fPainter;
  int fSelUpdateCount = 0;
  int fUpdateCount = 0;
  TGlyphCaptionType fCaptionType = TGlyphCaptionType::gctGlyphName;
  bool fCaptionsVisible = true;
  bool fShowGroupHeaders = true;
  bool fZoomEnabled = true;
  bool fIsDragging = false;
  bool fMultiSelect = true;
  std::unique_ptr<TBaseLayerInstance> fLayerInstance;
  TGlyphOutlineMode fGlyphOutlineMode = TGlyphOutlineMode::gomWinding;
  QColor fGroupFontColor;

  int fCellWidth = 0;   // device pixels
  int fCellHeight = 0;  // device pixels
  int fHeaderHeight = 21;
  std::vector<TRow*> fItems;
  std::vector<TLayoutGroup> fGroups;
  std::vector<uint8_t> fSelected;
  int fSelectedCount = 0;
  int fFocusedItem = -1;
  int fAnchorItem = -1;
  int fLayoutColumns = 1;
  int fContentHeight = 0;

  QHash<quint64, QImage> fCellCache;
  int64_t fCacheSerial = -1;

  QPoint fPressPos;
  int fPressItem = -1;
  QString fTypeAhead;
  qint64 fTypeAheadTime = 0;
  QString fHintText;
  QPointer<TGlyphListViewHintWindow> fHintWindow;
};

// The hint of a grid cell: six lines, 200 to 800 pixels wide.
class TGlyphListViewHintWindow : public QWidget {
 public:
  explicit TGlyphListViewHintWindow(QWidget* aParent = nullptr);
  void SetLines(const QStringList& aLines);
  const QStringList& Lines() const { return fLines; }
  int LineHeight() const { return fLineHeight; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* aEvent) override;

 private:
  QStringList fLines;
  int fLineHeight = 0;
};

}  // namespace qm
