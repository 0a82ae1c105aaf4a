/*
 * Paints a plus from two crossing bars, tests points against its square, and copies application
 * settings, which stay as copied until Load runs again.
 */
#include "designer/anchorobject.h"

#include <QPainter>
#include <QRect>

#include "foundation/applicationsettings.h"

namespace qm {

void TAnchorObject::Draw(QPainter& aPainter, double) const {
  if (!Visible) return;
  const int x = Position.x(), y = Position.y();
  // With Size 15 and Width 1 at (100, 100), this bar starts at (99, 85) and is 2 by 30 pixels.
  aPainter.fillRect(QRect(x - Width, y - Size, 2 * Width, 2 * Size), Color);
  aPainter.fillRect(QRect(x - Size, y - Width, 2 * Size, 2 * Width), Color);
}

bool TAnchorObject::HitTest(const QPoint& aPoint) const {
  return Visible && QRect(Position.x() - Size, Position.y() - Size, 2 * Size, 2 * Size).contains(aPoint);
}

void TDesignerSettings::Load() {
  const TAppSettings& s = AppSettings();
  fGridColor = s.KerningColorGridLines;
  fBackground = s.KerningColorBackground;
  fBaseLineColor = s.KerningColorBaseLine;
  fAnchorCloudColor = s.KerningColorAnchorCloud;
  fGridEnabled = s.KerningShowGridLines;
  fBearingsEnabled = s.KerningShowBearingLines;
  fBaseLineEnabled = s.KerningShowBaseLine;
  fAnchorCloudEnabled = s.KerningShowAnchorCloud;
}

}  // namespace qm
