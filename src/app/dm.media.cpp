/*
 * Sets up the application's look and language at the start and draws its logo. The constructor
 * first records the desktop's style and palette, then offers a reset when CTRL is held, applies
 * the theme and finally sets the language. ApplyTheme chooses between the desktop's look and the
 * light or dark palette, judging by the recorded palette, which RefreshDesktopLook renews. The
 * order matters, because a theme replaces the application palette from which the desktop's colours
 * are read.
 */
#include "app/dm.media.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>

#include "foundation/applicationsettings.h"
#include "foundation/gui/utils.dialogs.h"
#include "platform/localization.h"

namespace qm {

namespace {

// What the desktop gave the program before any theme was applied.
struct TDesktopLook {
  QString StyleName;
  QPalette Palette;
};

// Filled on the first call and kept from then on, so that call must come before any theme is set.
TDesktopLook& DesktopLook() {
  static TDesktopLook look{QApplication::style() ? QApplication::style()->name() : QString(),
                           QApplication::palette()};
  return look;
}

}  // namespace

QString TdmMedia::ResetPromptText() {
  return QStringLiteral(
      "Holding down the CTRL key on starting Quillmark allows you to reset several settings like window and tool "
      "bar positions and recent file lists.\r\n\r\nDo you want to reset these settings?");
}

TdmMedia::TdmMedia(TModifiersQuery aModifiers) {
  // Called only to record the desktop's look before HandleThemes changes it.
  DesktopLook();
  // A caller can supply the keys held; otherwise the keyboard's present state is queried.
  const Qt::KeyboardModifiers held = aModifiers ? aModifiers() : QGuiApplication::queryKeyboardModifiers();
  if (held & Qt::ControlModifier) {
    if (LocalizedMessageDlg(ResetPromptText(), TMsgDlgType::mtWarning, Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
                            0) == TModalResult::mrYes)
      AppSettings().FactoryDefaults = true;
  }
  // With factory defaults requested no theme is applied, and the application keeps the look it
  // has.
  if (!AppSettings().FactoryDefaults) HandleThemes();
  const QString language = AppSettings().Language;
  TLocalizationManager& manager = TLocalizationManager::Instance();
  // English is used both when no language is stored and when the stored one cannot be set.
  if (language.isEmpty() || !manager.SetLanguage(language)) manager.SetLanguage(QStringLiteral("en"));
}

// Renews the palette only; the recorded style name stays. The application is left in the desktop's
// colours until a theme is applied again.
void TdmMedia::RefreshDesktopLook() {
  // An empty palette gives the application the desktop's colours back.
  QApplication::setPalette(QPalette());
  DesktopLook().Palette = QApplication::palette();
}

// Lightness runs from 0 to 255: a window colour of 240, 240, 240 counts as light, one of 45, 45,
// 48, with a lightness of 46, as dark.
bool TdmMedia::DesktopUsesDarkTheme(const QPalette& aDesktopPalette) {
  return aDesktopPalette.color(QPalette::Window).lightness() < 128;
}

QPalette TdmMedia::LightPalette() {
  // The light and shadow shades follow from the button colour.
  QPalette p(QColor(240, 240, 240), QColor(240, 240, 240));
  p.setColor(QPalette::Window, QColor(240, 240, 240));
  p.setColor(QPalette::WindowText, Qt::black);
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
  p.setColor(QPalette::Text, Qt::black);
  p.setColor(QPalette::Button, QColor(240, 240, 240));
  p.setColor(QPalette::ButtonText, Qt::black);
  p.setColor(QPalette::Highlight, QColor(0, 120, 215));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(0, 0, 255));
  p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
  p.setColor(QPalette::ToolTipText, Qt::black);
  p.setColor(QPalette::PlaceholderText, QColor(120, 120, 120));
  // The disabled shades must come last, because setting a colour without a group sets it for the
  // disabled group too.
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
  return p;
}

QPalette TdmMedia::DarkPalette() {
  // The first colour is for buttons, the second for windows; the shades not set below are derived
  // from them.
  QPalette p(QColor(55, 55, 58), QColor(45, 45, 48));
  p.setColor(QPalette::Window, QColor(45, 45, 48));
  p.setColor(QPalette::WindowText, QColor(230, 230, 230));
  p.setColor(QPalette::Base, QColor(30, 30, 30));
  p.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
  p.setColor(QPalette::Text, QColor(230, 230, 230));
  p.setColor(QPalette::Button, QColor(55, 55, 58));
  p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  p.setColor(QPalette::Highlight, QColor(38, 79, 120));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(86, 156, 214));
  p.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
  p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
  p.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
  return p;
}

void TdmMedia::HandleThemes() { ApplyTheme(fStyleName, fDark, fDPStyle); }

// Resolves the theme mode and reports the choice through its arguments. Mode 0 follows the desktop
// and becomes 2 when that is dark, otherwise 1. Mode 3 restores the desktop's own style and
// palette, 2 is dark, and any other value is light.
void TdmMedia::ApplyTheme(QString& aStyleName, bool& aDark, QString& aDPStyle) {
  const TDesktopLook& desktop = DesktopLook();
  int mode = AppSettings().ThemeMode;
  if (mode == 0) mode = DesktopUsesDarkTheme(desktop.Palette) ? 2 : 1;
  if (mode == 3) {
    aStyleName = desktop.StyleName;
    aDark = DesktopUsesDarkTheme(desktop.Palette);
    aDPStyle = QStringLiteral("System");
    // An unknown style name gives nullptr; the current style then stays and only the palette is
    // set.
    if (QStyle* style = QStyleFactory::create(desktop.StyleName)) QApplication::setStyle(style);
    QApplication::setPalette(desktop.Palette);
    return;
  }
  aDark = mode == 2;
  aStyleName = QStringLiteral("Fusion");
  aDPStyle = aDark ? QStringLiteral("Dark") : QStringLiteral("Light");
  QStyle* style = QStyleFactory::create(aStyleName);
  // Returns before the palette is touched, so the application's look does not change.
  if (!style) {
    LocalizedErrorDlg(QStringLiteral("The style \"%1\" cannot be set.").arg(aStyleName));
    return;
  }
  QApplication::setStyle(style);
  QApplication::setPalette(aDark ? DarkPalette() : LightPalette());
}

// Only the listed widths have a height of their own; any other gets 44. The letters take seven
// tenths of the height in whole pixels, so 44 gives 30. Their colour follows fDark as it is at the
// call, so after a change of theme the logo has to be requested again.
QPixmap TdmMedia::Logo(int aWidth) const {
  static const int cHeights[][2] = {{200, 44}, {250, 55}, {300, 66}, {400, 86}};
  int height = 44;
  for (const auto& size : cHeights)
    if (size[0] == aWidth) height = size[1];
  QPixmap pixmap(aWidth, height);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font;
  font.setBold(true);
  font.setPixelSize(height * 7 / 10);
  painter.setFont(font);
  painter.setPen(fDark ? QColor(230, 230, 230) : QColor(30, 30, 30));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Quillmark"));
  return pixmap;
}

}  // namespace qm
