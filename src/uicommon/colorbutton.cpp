/*
 * Draws a tool button with a colour swatch and runs its menu. All three ways to choose, the
 * default entry, the grid and the colour dialog, end in SetColorActive, which holds the one active
 * colour, updates the menu and the swatch and calls OnChange. The grid is a widget inside the menu
 * that reports clicks through OnColorClick. Window colours are turned into QColor only for
 * painting and for the dialog.
 */
#include "uicommon/colorbutton.h"

#include <QColorDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QWidgetAction>

#include <array>

#include "foundation/gui/forms.bvbase.h"
#include "uicommon/colordialog.h"

namespace qm {

namespace {

// Red, green, blue, row by row.
constexpr std::array<uint32_t, 40> kCommonColors = {
    0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,  //
    0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,  //
    0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x969696,  //
    0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,  //
    0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF};
constexpr int kPaletteItemColumns = 8;
constexpr int kPaletteItemCell = 18;

QColor ButtonQColor(TColor aColor) {
  const TColor rgb = ColorToRGBValue(aColor);
  return QColor(GetRedByte(rgb), GetGreenByte(rgb), GetBlueByte(rgb));
}

TColor ButtonColorOf(const QColor& aColor) { return MakeRGB(aColor.red(), aColor.green(), aColor.blue()); }

}  // namespace

// ---- the grid of common colours

TColorPaletteItem::TColorPaletteItem(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("ColorPalette"));
  setMouseTracking(true);
}

int TColorPaletteItem::ColorCount() { return static_cast<int>(kCommonColors.size()); }

// The table keeps red in the high byte and a TColor in the low one, so entry 17, 0xFF9900, comes
// back as 0x0099FF. An index outside the table, negative ones included, makes at() throw
// std::out_of_range.
TColor TColorPaletteItem::ColorAt(int aIndex) {
  const uint32_t rgb = kCommonColors.at(static_cast<size_t>(aIndex));
  return MakeRGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

int TColorPaletteItem::IndexOf(TColor aColor) {
  const TColor rgb = ColorToRGBValue(aColor);
  for (int i = 0; i < ColorCount(); ++i)
    if (ColorAt(i) == rgb) return i;
  return -1;
}

void TColorPaletteItem::SetColor(TColor aColor) {
  fColor = aColor;
  update();
}

QRect TColorPaletteItem::CellRect(int aIndex) const {
  const int cell = ScaleByPPI(kPaletteItemCell, FormPPI(this));
  // Fills rows from the left: with 18-pixel cells, index 17 is column 1 of row 2, at x 22 and y
  // 40. Cells touch, so mouseReleaseEvent finds one everywhere inside the 4-pixel margin.
  return {4 + (aIndex % kPaletteItemColumns) * cell, 4 + (aIndex / kPaletteItemColumns) * cell, cell, cell};
}

QSize TColorPaletteItem::sizeHint() const {
  const QRect last = CellRect(ColorCount() - 1);
  // QRect::right is the last pixel inside, one less than x plus width, so adding 5 gives the same
  // 4-pixel margin as on the left: 8 cells of 18 make a width of 152.
  return {last.right() + 5, last.bottom() + 5};
}

void TColorPaletteItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int chosen = IndexOf(fColor);
  for (int i = 0; i < ColorCount(); ++i) {
    const QRect cell = CellRect(i);
    painter.fillRect(cell.adjusted(2, 2, -2, -2), ButtonQColor(ColorAt(i)));
    painter.setPen(QColor(128, 128, 128));
    // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and height,
    // hence -3 here against -2 in the fill, and -1 for the highlight frame.
    painter.drawRect(cell.adjusted(2, 2, -3, -3));
    if (i == chosen) {
      painter.setPen(palette().color(QPalette::Highlight));
      painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
  }
}

void TColorPaletteItem::mouseReleaseEvent(QMouseEvent* aEvent) {
  for (int i = 0; i < ColorCount(); ++i)
    if (CellRect(i).contains(aEvent->position().toPoint())) {
      SetColor(ColorAt(i));
      if (OnColorClick) OnColorClick(ColorAt(i));
      return;
    }
}

// ---- the button

TSpTBXColorButton::TSpTBXColorButton(QWidget* aParent) : QToolButton(aParent) {
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  pmColor = new QMenu(this);
  pmColor->setObjectName(QStringLiteral("pmColor"));
  btnColorDefault = pmColor->addAction(QStringLiteral("Default"));
  btnColorDefault->setObjectName(QStringLiteral("btnColorDefault"));
  btnColorDefault->setCheckable(true);
  btnColorDefault->setChecked(true);
  pmColor->addSeparator();
  btnColorPalette = new QWidgetAction(pmColor);
  btnColorPalette->setObjectName(QStringLiteral("btnColorPalette"));
  ColorPalette = new TColorPaletteItem(pmColor);
  btnColorPalette->setDefaultWidget(ColorPalette);
  pmColor->addAction(btnColorPalette);
  pmColor->addSeparator();
  btnColorMore = pmColor->addAction(QStringLiteral("More Colors..."));
  btnColorMore->setObjectName(QStringLiteral("btnColorMore"));
  setMenu(pmColor);
  connect(btnColorDefault, &QAction::triggered, this, [this] {
    SetColorActive(fColorDefault);
    // The click has already toggled the check mark, and SetColorActive returns early when the
    // default was active before, so the mark is set again here.
    btnColorDefault->setChecked(fColorActive == fColorDefault);
  });
  ColorPalette->OnColorClick = [this](TColor aColor) {
    pmColor->close();
    SetColorActive(aColor);
  };
  connect(btnColorMore, &QAction::triggered, this, [this] { MoreColors(); });
  resize(sizeHint());
}

QSize TSpTBXColorButton::sizeHint() const {
  const int ppi = FormPPI(this);
  return {ScaleByPPI(43, ppi), ScaleByPPI(21, ppi)};
}

void TSpTBXColorButton::SetColorActive(TColor aValue) {
  // An unchanged colour causes no repaint and no OnChange. The values are compared as given,
  // without ColorToRGBValue.
  if (aValue == fColorActive) return;
  fColorActive = aValue;
  btnColorDefault->setChecked(fColorActive == fColorDefault);
  ColorPalette->SetColor(fColorActive);
  update();
  if (OnChange) OnChange();
}

void TSpTBXColorButton::SetColorDefault(TColor aValue) {
  fColorDefault = aValue;
  btnColorDefault->setChecked(fColorActive == fColorDefault);
}

void TSpTBXColorButton::MoreColors() {
  QColorDialog dialog(this);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  QColor color = ButtonQColor(fColorActive);
  if (ExecuteColorDialog(dialog, color)) SetColorActive(ButtonColorOf(color));
}

QRect TSpTBXColorButton::SwatchRect() const {
  const int ppi = FormPPI(this);
  const int x = ScaleByPPI(6, ppi), y = ScaleByPPI(5, ppi), arrow = ScaleByPPI(10, ppi);
  // The right side gives up extra room for the menu arrow: unscaled, a button of 43 by 21 has a
  // swatch of 21 by 11 at 6, 5.
  return rect().adjusted(x, y, -x - arrow, -y);
}

QColor TSpTBXColorButton::SwatchColor() const {
  const QColor color = ButtonQColor(fColorActive);
  if (isEnabled()) return color;
  const QColor face = palette().color(QPalette::Active, QPalette::Button);
  // The weights add up to 256, so the result stays within 0 to 255: three eighths colour and five
  // eighths face. Black on a face of 240 becomes 150.
  auto mix = [](int aColor, int aFace) { return (aColor * 96 + aFace * 160) / 256; };
  return QColor(mix(color.red(), face.red()), mix(color.green(), face.green()), mix(color.blue(), face.blue()));
}

void TSpTBXColorButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  painter.drawComplexControl(QStyle::CC_ToolButton, option);
  const QRect swatch = SwatchRect();
  if (swatch.width() <= 0 || swatch.height() <= 0) return;
  painter.fillRect(swatch, QColor(172, 168, 153));
  painter.fillRect(swatch.adjusted(1, 1, -1, -1), SwatchColor());
}

}  // namespace qm
