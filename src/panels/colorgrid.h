#pragma once
// The palette panel's grid of swatches: one cell per entry of a palette, in
// entry order, filled with the entry's colour (alpha ignored) and framed
// when selected or highlighted (the entries a glyph's colour layers use).
// The grid keeps its own copy of the palette, so a document change cannot
// leave it painting freed entries.
#include <QListView>

#include <functional>
#include <memory>

#include "fontdata/utils.colors.h"
#include "foundation/lists.integerlist.h"

class QAbstractListModel;

namespace qm {

class TFontPalette;
class TColorGrid;

// Paints one cell; the grid installs it as its item delegate.
class TColorGridPainter {
 public:
  explicit TColorGridPainter(TColorGrid& aListView) : fListView(aListView) {}
  // aCell is the cell's rectangle; a cell at x 0 stands in the first column.
  // Draws the fill, the selection frame and the grid lines (the bottom line
  // falls on the row below, which draws the same line again).
  static void PaintCell(QPainter& aPainter, const QRect& aCell, TAlphaColor aColor, bool aHighlighted, bool aSelected);
  std::function<bool(int aIndex)> fOnIsHighlighted;
  TColorGrid& ListView() const { return fListView; }

 private:
  TColorGrid& fListView;
};

class TColorGrid : public QListView {
  Q_OBJECT
 public:
  explicit TColorGrid(QWidget* aParent = nullptr);
  ~TColorGrid() override;

  // A copy of aPalette (none empties the grid), then the cells again.
  void SetPalette(const TFontPalette* aPalette);
  const TFontPalette& Palette() const { return *fPalette; }
  // A copy of the indexes (none clears them), then a repaint.
  void SetHighlights(const TIntegerList* aIndexes);
  const TIntegerList& Highlights() const { return fHighlights; }
  bool IsHighlighted(int aIndex) const { return fHighlights.Contains(aIndex); }

  // The selected entry, -1 for none.
  int SelectedEntry() const;
  // Exactly that entry selected and current; an index outside the grid
  // clears the selection.
  void SelectEntry(int aIndex);
  void ClearEntrySelection();

  // No selection signal while raised (nested).
  void BeginUpdate();
  void EndUpdate();

  // 20 pixels at 96 dots per inch.
  int CellSize() const;

  // Told after every selection change outside an update.
  std::function<void()> OnSelectionChanged;

 protected:
  bool event(QEvent* aEvent) override;

 private:
  void ApplyCellSize();

  std::unique_ptr<TFontPalette> fPalette;
  TIntegerList fHighlights;
  QAbstractListModel* fModel = nullptr;
  std::unique_ptr<TColorGridPainter> fPainter;
  int fUpdating = 0;
};

}  // namespace qm
