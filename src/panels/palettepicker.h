#pragma once
// A borderless grid of a palette's colours that opens at the mouse: cell 0
// is the foreground entry (0xFFFF, the text colour of colour glyphs), cell
// i the palette's entry i - 1. A click on a cell chooses it; a click between
// cells, Escape or leaving the window cancels.
#include <QRect>

#include <cstdint>

#include "foundation/gui/forms.bvbase.h"

namespace qm {

class TFontPalette;

class TPalettePickerForm : public TBVBaseForm {
 public:
  // aPalette may be null (one black cell).
  static TPalettePickerForm* CreatePicker(QWidget* aOwner, const TFontPalette* aPalette, int aCurrentIndex);

  int CellCount() const;
  int Rows() const;
  QRect CellRect(int aCell) const;
  // -1 outside every cell.
  int CellAtPos(const QPoint& aPos) const;
  // 0xFFFF -> 0, a palette entry -> entry + 1, anything else -1.
  int CellOfIndex(int aIndex) const;
  int IndexOfCell(int aCell) const;
  int ResultIndex() const { return fResultIndex; }
  int HoverCell() const { return fHoverCell; }
  // Keeps the picker inside the work area of the screen under the point.
  void PositionNear(int aScreenX, int aScreenY);

 protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  bool event(QEvent* aEvent) override;

 private:
  TPalettePickerForm(QWidget* aOwner, const TFontPalette* aPalette, int aCurrentIndex);
  void Layout();

  const TFontPalette* fPalette;  // not owned
  int fCurrentIndex;
  int fResultIndex;
  int fCellSize;
  int fCellSpacing;
  int fPadding;
  int fCols = 8;
  int fHoverCell = -1;
  bool fChosen = false;
};

// True when an entry other than aCurrentIndex was chosen; aNewIndex is then
// that entry, else aCurrentIndex. Without palette nothing is shown.
bool ExecutePalettePicker(const TFontPalette* aPalette, int aCurrentIndex, int aScreenX, int aScreenY, int& aNewIndex);

}  // namespace qm
