/*
 * Shows a frameless grid of colour cells and gives back the palette index the user clicks.
 * ExecutePalettePicker creates the form, places it near a screen point and runs it modally. Cell 0
 * is the foreground entry and cell n + 1 is palette colour n; painting and hit testing both take
 * their geometry from CellRect, so they cannot drift apart.
 */
#include "panels/palettepicker.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <memory>

#include "document/colorglyphs.h"

namespace qm {

// The palette is kept by pointer and read at each paint, so it must outlive the form. The scaled
// sizes have to be set before Layout, which computes the fixed window size from them.
TPalettePickerForm::TPalettePickerForm(QWidget* aOwner, const TFontPalette* aPalette, int aCurrentIndex)
    : TBVBaseForm(aOwner), fPalette(aPalette), fCurrentIndex(aCurrentIndex), fResultIndex(aCurrentIndex) {
  setObjectName(QStringLiteral("PalettePickerForm"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  // Without tracking, move events arrive only while a button is held, and the hover frame would
  // not follow the mouse.
  setMouseTracking(true);
  setAutoFillBackground(false);
  const int ppi = FormPPI(this);
  fCellSize = ScaleByPPI(22, ppi);
  fCellSpacing = ScaleByPPI(2, ppi);
  fPadding = ScaleByPPI(6, ppi);
  Layout();
}

// The caller owns the returned form.
TPalettePickerForm* TPalettePickerForm::CreatePicker(QWidget* aOwner, const TFontPalette* aPalette, int aCurrentIndex) {
  auto* form = new TPalettePickerForm(aOwner, aPalette, aCurrentIndex);
  form->AfterConstruction();
  return form;
}

int TPalettePickerForm::CellCount() const { return fPalette != nullptr ? fPalette->Count() + 1 : 1; }

// Division rounded up: with 8 columns, 17 cells give (17 + 7) / 8 = 3 rows.
int TPalettePickerForm::Rows() const { return std::max(1, (CellCount() + fCols - 1) / fCols); }

void TPalettePickerForm::Layout() {
  const int rows = Rows();
  setFixedSize(2 * fPadding + fCols * fCellSize + fCellSpacing * (fCols - 1),
               2 * fPadding + rows * fCellSize + fCellSpacing * (rows - 1));
}

// With 8 columns and the unscaled sizes 22, 2 and 6, cell 9 is in column 1 of row 1, so its corner
// is at 1 * 24 + 6 = 30 both ways.
QRect TPalettePickerForm::CellRect(int aCell) const {
  return QRect((aCell % fCols) * (fCellSize + fCellSpacing) + fPadding,
               (aCell / fCols) * (fCellSize + fCellSpacing) + fPadding, fCellSize, fCellSize);
}

// The padding and the gaps between cells belong to no cell and give -1.
int TPalettePickerForm::CellAtPos(const QPoint& aPos) const {
  for (int i = 0; i < CellCount(); ++i)
    if (CellRect(i).contains(aPos)) return i;
  return -1;
}

// An index outside the palette gives -1, so no cell is framed as the current one.
int TPalettePickerForm::CellOfIndex(int aIndex) const {
  if (aIndex == kForegroundPaletteEntry) return 0;
  if (fPalette != nullptr && aIndex >= 0 && aIndex < fPalette->Count()) return aIndex + 1;
  return -1;
}

int TPalettePickerForm::IndexOfCell(int aCell) const { return aCell == 0 ? kForegroundPaletteEntry : aCell - 1; }

void TPalettePickerForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colors = palette();
  const QColor shadow = colors.color(QPalette::Dark);
  const QColor highlight = colors.color(QPalette::Highlight);
  painter.fillRect(rect(), fPalette != nullptr ? QColor::fromRgb(fPalette->BackgroundColor() & 0x00FFFFFFu)
                                               : colors.color(QPalette::Window));
  painter.setPen(QPen(shadow, 1));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const int current = CellOfIndex(fCurrentIndex);
  for (int i = 0; i < CellCount(); ++i) {
    const QRect cell = CellRect(i);
    // The alpha byte is dropped, so a translucent colour is shown opaque.
    const QColor color =
        QColor::fromRgb((fPalette != nullptr ? fPalette->GetColor(IndexOfCell(i)) : 0xFF000000u) & 0x00FFFFFFu);
    painter.fillRect(cell, color);
    if (i == current || i == fHoverCell) {
      painter.setPen(QPen(highlight, 2));
      // A 2-pixel pen reaches one pixel to either side of its line; the inset of 1 keeps the frame
      // within the cell.
      painter.drawRect(QRectF(cell).adjusted(1, 1, -1, -1));
    } else {
      painter.setPen(QPen(shadow, 1));
      painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    if (i == 0) {
      QFont font = painter.font();
      font.setPointSize(9);
      font.setBold(true);
      painter.setFont(font);
      // The weights add up to 1000, so the result stays within 0 to 255. Pure red gives 76 and a
      // white letter, pure green 149 and a black one.
      const int luminance = (299 * color.red() + 587 * color.green() + 114 * color.blue()) / 1000;
      painter.setPen(luminance <= 128 ? Qt::white : Qt::black);
      painter.drawText(cell, Qt::AlignCenter, QStringLiteral("F"));
    }
  }
}

void TPalettePickerForm::mousePressEvent(QMouseEvent* aEvent) {
  if (aEvent->button() != Qt::LeftButton) return;
  const int cell = CellAtPos(aEvent->position().toPoint());
  if (cell < 0) {
    reject();
    return;
  }
  fResultIndex = IndexOfCell(cell);
  // Set before accept, because closing can deactivate the window, which event would otherwise turn
  // into a reject.
  fChosen = true;
  accept();
}

void TPalettePickerForm::mouseMoveEvent(QMouseEvent* aEvent) {
  const int cell = CellAtPos(aEvent->position().toPoint());
  // Repaints only when the mouse enters another cell, not on every move.
  if (cell == fHoverCell) return;
  fHoverCell = cell;
  update();
}

void TPalettePickerForm::keyPressEvent(QKeyEvent* aEvent) {
  if (aEvent->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  TBVBaseForm::keyPressEvent(aEvent);
}

// Switching to another window dismisses the picker like Escape.
bool TPalettePickerForm::event(QEvent* aEvent) {
  if (aEvent->type() == QEvent::WindowDeactivate && isVisible() && !fChosen) reject();
  return TBVBaseForm::event(aEvent);
}

void TPalettePickerForm::PositionNear(int aScreenX, int aScreenY) {
  QScreen* screen = QGuiApplication::screenAt(QPoint(aScreenX, aScreenY));
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect work = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
  int x = aScreenX;
  int y = aScreenY;
  // QRect::right is the last column inside, hence the + 1. On a work area of columns 0 to 1919, a
  // picker 202 wide asked for at 1800 moves to 1920 - 202 = 1718.
  if (aScreenX + width() > work.right() + 1) x = work.right() + 1 - width();
  if (aScreenY + height() > work.bottom() + 1) y = work.bottom() + 1 - height();
  // The left and top limits are applied last, so a picker larger than the work area still shows
  // its top left corner.
  move(std::max(x, work.left()), std::max(y, work.top()));
}

// True only when a different entry was picked; choosing the current one again counts as no change.
// aNewIndex is set on every path and equals aCurrentIndex whenever the result is false.
bool ExecutePalettePicker(const TFontPalette* aPalette, int aCurrentIndex, int aScreenX, int aScreenY, int& aNewIndex) {
  aNewIndex = aCurrentIndex;
  if (aPalette == nullptr) return false;
  std::unique_ptr<TPalettePickerForm> picker(TPalettePickerForm::CreatePicker(nullptr, aPalette, aCurrentIndex));
  picker->PositionNear(aScreenX, aScreenY);
  if (picker->exec() != QDialog::Accepted) return false;
  aNewIndex = picker->ResultIndex();
  return aNewIndex != aCurrentIndex;
}

}  // namespace qm
