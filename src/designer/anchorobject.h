#pragma once
// The plus-shaped marker the attachment page draws at the left anchor and
// hit-tests to start dragging it (its size in canvas pixels at every zoom),
// and the designer's copy of the edit-area colours and switches.
#include <QColor>
#include <QPoint>

#include "fontdata/utils.colors.h"

class QPainter;

namespace qm {

class TAnchorObject {
 public:
  QColor Color = QColor(255, 0, 0);
  QPoint Position;
  // Half an arm's length and half the hit square's side.
  int Size = 15;
  // Half an arm's thickness.
  int Width = 1;
  bool Visible = true;

  // aScaleFactor is the window's zoom: the marker does not follow it.
  void Draw(QPainter& aPainter, double aScaleFactor) const;
  // Inside the square of side 2 Size around the centre, right and bottom edges excluded.
  bool HitTest(const QPoint& aPoint) const;
};

class TDesignerSettings {
 public:
  // Takes the eight values from the application settings.
  void Load();

  TAlphaColor Background() const { return fBackground; }
  TAlphaColor BaseLineColor() const { return fBaseLineColor; }
  bool BaseLineEnabled() const { return fBaseLineEnabled; }
  bool BearingsEnabled() const { return fBearingsEnabled; }
  TAlphaColor GridColor() const { return fGridColor; }
  bool GridEnabled() const { return fGridEnabled; }
  TAlphaColor AnchorCloudColor() const { return fAnchorCloudColor; }
  bool AnchorCloudEnabled() const { return fAnchorCloudEnabled; }

 private:
  TAlphaColor fBackground = 0;
  TAlphaColor fBaseLineColor = 0;
  bool fBaseLineEnabled = false;
  bool fBearingsEnabled = false;
  TAlphaColor fGridColor = 0;
  bool fGridEnabled = false;
  TAlphaColor fAnchorCloudColor = 0;
  bool fAnchorCloudEnabled = false;
};

}  // namespace qm
