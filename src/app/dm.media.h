#pragma once
// The look of the program, chosen before the main window exists: the offer to
// reset the settings when Ctrl is held at start, the style and palette of the
// theme setting, and the user-interface language.
#include <QPalette>
#include <QPixmap>
#include <QString>

#include <functional>

namespace qm {

class TdmMedia {
 public:
  using TModifiersQuery = std::function<Qt::KeyboardModifiers()>;

  // aModifiers answers the keys held now (QGuiApplication's by default).
  explicit TdmMedia(TModifiersQuery aModifiers = {});

  // Applies the theme of the setting ThemeMode: 0 follows the desktop, 1
  // light, 2 dark, 3 the platform's own style; any other value is light.
  void HandleThemes();
  // The same without a module: what a theme command applies while running.
  static void ApplyTheme(QString& aStyleName, bool& aDark, QString& aDPStyle);

  // The dock style that goes with the chosen theme.
  QString fDPStyle;
  // The style and palette chosen by the last HandleThemes.
  QString StyleName() const { return fStyleName; }
  bool DarkTheme() const { return fDark; }

  // The logo at one of its sizes (200, 250, 300 or 400 pixels wide).
  QPixmap Logo(int aWidth) const;

  // Reads the desktop's colours again (they changed while the program ran);
  // leaves the desktop's palette set until the theme is applied.
  static void RefreshDesktopLook();
  // The palettes of the light and dark themes.
  static QPalette LightPalette();
  static QPalette DarkPalette();
  // Whether the desktop's palette is dark (its window colour's lightness).
  static bool DesktopUsesDarkTheme(const QPalette& aDesktopPalette);

  static QString ResetPromptText();

 private:
  QString fStyleName;
  bool fDark = false;
};

}  // namespace qm
