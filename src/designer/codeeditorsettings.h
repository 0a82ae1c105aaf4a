#pragma once
// The feature code editor's look: its font, line numbers, wrapping and the
// colours of text and line-number gutter, from a light or dark preset or
// set freely. Kept as ini text in the setting OTLFEditorSettings:
//   [options] quickpick (0 custom, 1 light, 2 dark), editorfont ("name, size"),
//             showlinenumbers, uselinewrapping (1 or 0)
//   [colors.editor] foreground, background        (custom preset only)
//   [colors.linenumbers] foreground, background   (custom preset only)
// Colours are decimal colour values (red in the low byte). Preset colours
// are never stored; they come from the preset table.
#include <QColor>
#include <QFont>

#include <cstdint>

#include "fontdata/utils.colors.h"

namespace qm {

enum class TQuickPickSetting : uint8_t { qpsCustom, qpsLight, qpsDark };

class TOpenTypeFeatureEditorSettings {
 public:
  TOpenTypeFeatureEditorSettings();

  // Copies font, flags and the four colours; the preset stays this object's.
  void Assign(const TOpenTypeFeatureEditorSettings& aSource);

  TQuickPickSetting QuickPick() const { return fQuickPick; }
  // Loads the preset's colours.
  void SetQuickPick(TQuickPickSetting aValue);
  // The preset alone; the colours on screen stay (a colour edited by hand).
  void ForceQuickPick(TQuickPickSetting aValue) { fQuickPick = aValue; }
  // Light or dark colours; custom reads the stored colours (light ones
  // where a colour is missing).
  void LoadQuickPick(TQuickPickSetting aQuickPick);

  const QFont& EditorFont() const { return fEditorFont; }
  void SetEditorFont(const QFont& aFont) { fEditorFont = aFont; }
  TColor EditorForeColor() const { return fEditorForeColor; }
  void SetEditorForeColor(TColor aColor) { fEditorForeColor = aColor; }
  TColor EditorBackColor() const { return fEditorBackColor; }
  void SetEditorBackColor(TColor aColor) { fEditorBackColor = aColor; }
  bool ShowLineNumbers() const { return fShowLineNumbers; }
  void SetShowLineNumbers(bool aValue) { fShowLineNumbers = aValue; }
  bool UseLineWrapping() const { return fUseLineWrapping; }
  void SetUseLineWrapping(bool aValue) { fUseLineWrapping = aValue; }
  TColor LineForeColor() const { return fLineForeColor; }
  void SetLineForeColor(TColor aColor) { fLineForeColor = aColor; }
  TColor LineBackColor() const { return fLineBackColor; }
  void SetLineBackColor(TColor aColor) { fLineBackColor = aColor; }

  void LoadFromSettings();
  void SaveToSettings() const;

  // The setting's ini text as SaveToSettings writes it.
  QString SettingsText() const;

 private:
  TQuickPickSetting fQuickPick = TQuickPickSetting::qpsLight;
  QFont fEditorFont;
  TColor fEditorForeColor = 0;
  TColor fEditorBackColor = 0;
  bool fShowLineNumbers = true;
  bool fUseLineWrapping = true;
  TColor fLineForeColor = 0;
  TColor fLineBackColor = 0;
};

// A colour value (red in the low byte) as a Qt colour.
QColor QColorOfColorValue(TColor aColor);

}  // namespace qm
