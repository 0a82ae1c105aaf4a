/*
 * Fills the shared text styles, draws the header picture and keeps the pointer to the current
 * resource module.
 */
#include "app/datamodule.resources.h"

#include <QLinearGradient>
#include <QPainter>

#include "foundation/gui/forms.bvbase.h"

namespace qm {

namespace {
// Not owned: SetResourceModule replaces the pointer without deleting the module it held.
TResourceModule* gResourceModule = nullptr;
}

TResourceModule::TResourceModule() {
  const QColor navy(0, 0, 128), maroon(128, 0, 0), blue(0, 0, 255);
  auto& s = rvStyleGlobal.TextStyles;
  s[0] = {10, Qt::black, false, false, false, {}};
  s[1] = {16, Qt::black, true, false, false, {}};
  s[2] = {12, navy, true, false, false, {}};
  s[3] = {12, maroon, false, true, false, {}};
  s[4] = {10, blue, false, false, true, {}};
  s[5] = {12, blue, false, true, true, {}};
  s[6] = {4, navy, false, false, false, {}};
  // Must follow the assignments above, which replace whole styles and leave FontName empty.
  QFont font;
  SetScreenMessageFont(font);
  for (TRichTextStyle& style : s) style.FontName = font.family();
}

QPixmap TResourceModule::HeaderPicture(const QSize& aSize, qreal aPixelRatio) {
  // The pixmap is sized in device pixels but painted in logical units: 400 x 50 at ratio 2 holds
  // 800 x 100 pixels.
  QPixmap picture(aSize * aPixelRatio);
  picture.setDevicePixelRatio(aPixelRatio);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, aSize.width(), aSize.height());
  gradient.setColorAt(0, QColor(0, 0, 128));
  gradient.setColorAt(1, QColor(40, 90, 200));
  painter.fillRect(QRect(QPoint(0, 0), aSize), gradient);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont font;
  font.setBold(true);
  // Two fifths of the height, but at least 8: a height of 50 gives 20, a height of 10 gives 8
  // instead of 4.
  font.setPixelSize(std::max(8, aSize.height() * 2 / 5));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(QPoint(0, 0), aSize), Qt::AlignCenter, QStringLiteral("Quillmark"));
  return picture;
}

TResourceModule* ResourceModule() { return gResourceModule; }
void SetResourceModule(TResourceModule* aModule) { gResourceModule = aModule; }

}  // namespace qm
