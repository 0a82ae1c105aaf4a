/*
 * Paints a push button as a swatch of its current colour and lets a click replace that colour. The
 * click runs Choose, which asks either the installed hook or the Qt colour dialog, and an accepted
 * answer goes through SetColor, which schedules the repaint. The hook is one static shared by all
 * buttons, not a setting of a single one.
 */
#include "glyphedit/glyphedit.colorbutton.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "uicommon/colordialog.h"

namespace qm {

namespace {

TGlyphEditColorButton::TChooseColor& Hook() {
  static TGlyphEditColorButton::TChooseColor hook;
  return hook;
}

QColor QColorOfRgb(TColor aColor) {
  const TColor rgb = ColorToRGBValue(aColor);
  return QColor(GetRedByte(rgb), GetGreenByte(rgb), GetBlueByte(rgb));
}

bool RunColorDialog(QWidget* aParent, TColor aDefault, TColor& aColor) {
  QColorDialog dialog(aParent);
  // The default colour is offered as the dialog's standard colour next to the shared custom ones.
  QColorDialog::setStandardColor(0, QColorOfRgb(aDefault));
  QColor chosen = QColorOfRgb(aColor);
  if (!ExecuteColorDialog(dialog, chosen)) return false;
  aColor = MakeRGB(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

}  // namespace

TGlyphEditColorButton::TGlyphEditColorButton(QWidget* aParent) : QPushButton(aParent) {
  setMinimumWidth(64);
  connect(this, &QPushButton::clicked, this, [this] { Choose(); });
}

void TGlyphEditColorButton::SetColor(TColor aColor) {
  if (fColor == aColor) return;
  fColor = aColor;
  update();
}

void TGlyphEditColorButton::SetColorDialogHook(TChooseColor aHook) { Hook() = std::move(aHook); }

void TGlyphEditColorButton::Choose() {
  // The chooser works on a copy, so Cancel leaves fColor as it was even if the hook has written to
  // its argument.
  TColor color = fColor;
  const bool chosen = Hook() ? Hook()(this, DefaultColor, color) : RunColorDialog(this, DefaultColor, color);
  if (chosen) SetColor(color);
}

void TGlyphEditColorButton::paintEvent(QPaintEvent* aEvent) {
  QPushButton::paintEvent(aEvent);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect swatch = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(3, 3, -3, -3);
  QPainter painter(this);
  painter.fillRect(swatch, isEnabled() ? QColorOfRgb(fColor) : palette().color(QPalette::Disabled, QPalette::Button));
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  // With a one-pixel pen drawRect covers one pixel more than the given width and height, so the
  // frame is made one smaller to end on the swatch's own edge.
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

}  // namespace qm
