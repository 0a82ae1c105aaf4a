#pragma once
// A grid of owner-drawn cells for glyphs or characters: a QTableView over a
// model of only a column and a row count, whose delegate hands every cell to
// OnDrawCell. It tells before and after it paints, can leave the background
// unerased (FlickerFree), focuses and repaints single cells, keeps the current
// cell inside a shrinking item count, and reports the clicked cell.
#include <QTableView>

#include <functional>

class QPainter;

namespace qm {

class TGlyphDrawGridModel;

class TAdvancedGlyphDrawGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TAdvancedGlyphDrawGrid(QWidget* aOwner = nullptr);
  ~TAdvancedGlyphDrawGrid() override;

  int ColCount() const;
  int RowCount() const;
  void SetColCount(int aCount);
  void SetRowCount(int aCount);
  void SetDefaultColWidth(int aWidth);
  void SetDefaultRowHeight(int aHeight);
  int Col() const;  // the current cell, -1 without one
  int Row() const;

  bool FlickerFree() const { return fFlickerFree; }
  // Also switches the default cell drawing off.
  void SetFlickerFree(bool aValue);
  // The delegate paints the cell background and focus frame before OnDrawCell.
  bool DefaultDrawing = true;

  // The cell becomes current and scrolls into view.
  void doFocusCell(int aCol, int aRow);
  void doInvalidateCell(int aCol, int aRow);
  // With the current item (ColCount x Row + Col) at TheCount - 1 or beyond,
  // the current cell becomes that of the last item.
  void SetItemCount(int aCount);

  std::function<void()> OnBeforePaint;
  std::function<void()> OnAfterPaint;
  // aSelected: the cell is the current one.
  std::function<void(QPainter* aPainter, int aCol, int aRow, const QRect& aRect, bool aSelected)> OnDrawCell;
  std::function<void(int aCol, int aRow)> OnCellClick;

 protected:
  void paintEvent(QPaintEvent* aEvent) override;

 private:
  TGlyphDrawGridModel* fModel = nullptr;
  bool fFlickerFree = false;
};

}  // namespace qm
