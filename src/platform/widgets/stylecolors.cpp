/*
 * Derives the bar and tab colours from a palette and turns them into a style sheet or a widget
 * palette. StyleColorsFromPalette gives each tab state a start colour, TabGradientEnd works out
 * its end, and TabBarStyleSheet writes both as a top-to-bottom gradient.
 */
#include "platform/widgets/stylecolors.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace qm {

namespace {

constexpr int kGradientSteps = 8;

QString Gradient(const TTabLook& aLook) {
  return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
      .arg(aLook.Start.name(), aLook.End.name());
}

TTabLook Look(const QColor& aStart) { return TTabLook{aStart, TabGradientEnd(aStart)}; }

}  // namespace

// Grey 128 counts as dark and ends at 136; grey 129 ends at 121. Pure red has the brightness 76
// (76245 / 1000), so it moves up: red is held at 255, green and blue become 8.
QColor TabGradientEnd(const QColor& aStart) {
  const int brightness = (299 * aStart.red() + 587 * aStart.green() + 114 * aStart.blue()) / 1000;
  const int step = brightness <= 128 ? kGradientSteps : -kGradientSteps;
  auto move = [step](int aChannel) { return std::clamp(aChannel + step, 0, 255); };
  return QColor(move(aStart.red()), move(aStart.green()), move(aStart.blue()));
}

TStyleColors StyleColorsFromPalette(const QPalette& aPalette, bool aPlatformStyle) {
  TStyleColors colors;
  colors.MenuBar = aPalette.color(QPalette::Button);
  // Menus are drawn in the window colour.
  colors.ToolBars = aPalette.color(QPalette::Window);
  colors.TabText = aPalette.color(QPalette::ButtonText);
  // Only the current tab depends on the style; under the platform's own it starts in the same
  // colour as the hot tab.
  colors.Active = Look(aPlatformStyle ? aPalette.color(QPalette::Light) : aPalette.color(QPalette::Dark));
  colors.NotActive = Look(aPalette.color(QPalette::Button));
  colors.Hot = Look(aPalette.color(QPalette::Light));
  colors.TabBorder = aPalette.color(QPalette::Mid);
  return colors;
}

QString TabBarStyleSheet(const TStyleColors& aColors) {
  return QStringLiteral(
             "QTabBar::tab { color: %1; background: %2; border: 1px solid %3; border-bottom: none; "
             "padding: 4px 12px; }\n"
             "QTabBar::tab:selected { background: %4; }\n"
             "QTabBar::tab:!selected:hover { background: %5; }")
      .arg(aColors.TabText.name(), Gradient(aColors.NotActive), aColors.TabBorder.name(), Gradient(aColors.Active),
           Gradient(aColors.Hot));
}

void SetBarColor(QWidget& aBar, const QColor& aColor) {
  QPalette palette = aBar.palette();
  palette.setColor(QPalette::Window, aColor);
  aBar.setPalette(palette);
  // A child widget does not paint its Window colour by itself; without this the new palette would
  // not show.
  aBar.setAutoFillBackground(true);
}

}  // namespace qm
