#pragma once
// The colours of the main window's bars and font tabs, taken from the
// palette of the active theme: the menu bar in the button face, the toolbars
// in the menu colour, and the tabs as short gradients in the button colours.
#include <QColor>
#include <QString>

class QPalette;
class QWidget;

namespace qm {

struct TTabLook {
  QColor Start;
  QColor End;
  bool operator==(const TTabLook&) const = default;
};

struct TStyleColors {
  QColor MenuBar;
  QColor ToolBars;
  QColor TabText;
  // The current tab, the others, and the one under the mouse.
  TTabLook Active;
  TTabLook NotActive;
  TTabLook Hot;
  QColor TabBorder;
  bool operator==(const TStyleColors&) const = default;
};

// The start moved by 8 steps in every channel: lighter when its brightness
// (0.299 R + 0.587 G + 0.114 B) is at most 128, darker otherwise.
QColor TabGradientEnd(const QColor& aStart);
// aPlatformStyle: the platform's own style is in use, whose current tab
// starts light; the program's themes start it in the shadow colour.
TStyleColors StyleColorsFromPalette(const QPalette& aPalette, bool aPlatformStyle);
// The tab bar's style sheet for these colours.
QString TabBarStyleSheet(const TStyleColors& aColors);
// Fills the bar's background with the colour.
void SetBarColor(QWidget& aBar, const QColor& aColor);

}  // namespace qm
