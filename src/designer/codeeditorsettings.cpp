/*
 * Converts the code editor's look to ini text and back, with the application setting
 * OTLFEditorSettings as the store. LoadFromSettings reads font, flags and preset number, then
 * leaves the colours to LoadQuickPick, which takes them from a preset table or, for custom, from
 * the stored text. SettingsText writes the same keys, and SaveToSettings puts that text into the
 * setting.
 */
#include "designer/codeeditorsettings.h"

#include "document/helpers.inifiles.h"
#include "document/utils.meminifileex.h"
#include "foundation/applicationsettings.h"
#include "layout/cardinallist.h"

namespace qm {

namespace {

const QString kOptions = QStringLiteral("options");
const QString kEditorColors = QStringLiteral("colors.editor");
const QString kLineColors = QStringLiteral("colors.linenumbers");
const QString kForeground = QStringLiteral("foreground");
const QString kBackground = QStringLiteral("background");

struct TPresetColors {
  TColor EditorFore, EditorBack, LineFore, LineBack;
};
// The preset values are all greys, with equal red, green and blue bytes, so byte order does not
// show here; a tinted colour would need red in the low byte.
constexpr TPresetColors kLightPreset{0x000000, 0xFFFFFF, 0x808080, 0xF4F4F4};
constexpr TPresetColors kDarkPreset{0xC0C0C0, 0x000000, 0x000000, 0xC0C0C0};

void LoadStoredIni(TMemIniFile& aIni) { IniSetText(aIni, AppSettings().OTLFEditorSettings); }

}  // namespace

// Red sits in the low byte, so 0x0000FF becomes QColor(255, 0, 0), the reverse of web-style RGB
// hex.
QColor QColorOfColorValue(TColor aColor) {
  return QColor(GetRedByte(aColor), GetGreenByte(aColor), GetBlueByte(aColor));
}

// Gives light colours without reading the setting; the stored look arrives only with
// LoadFromSettings.
TOpenTypeFeatureEditorSettings::TOpenTypeFeatureEditorSettings() { LoadQuickPick(TQuickPickSetting::qpsLight); }

// fQuickPick is left out, so SettingsText afterwards still goes by this object's own preset and
// writes the copied colours only if that is custom.
void TOpenTypeFeatureEditorSettings::Assign(const TOpenTypeFeatureEditorSettings& aSource) {
  fEditorFont = aSource.fEditorFont;
  fEditorForeColor = aSource.fEditorForeColor;
  fEditorBackColor = aSource.fEditorBackColor;
  fShowLineNumbers = aSource.fShowLineNumbers;
  fUseLineWrapping = aSource.fUseLineWrapping;
  fLineForeColor = aSource.fLineForeColor;
  fLineBackColor = aSource.fLineBackColor;
}

void TOpenTypeFeatureEditorSettings::SetQuickPick(TQuickPickSetting aValue) {
  fQuickPick = aValue;
  LoadQuickPick(aValue);
}

void TOpenTypeFeatureEditorSettings::LoadQuickPick(TQuickPickSetting aQuickPick) {
  const TPresetColors& preset = aQuickPick == TQuickPickSetting::qpsDark ? kDarkPreset : kLightPreset;
  fEditorForeColor = preset.EditorFore;
  fEditorBackColor = preset.EditorBack;
  fLineForeColor = preset.LineFore;
  fLineBackColor = preset.LineBack;
  // The light colours set above are replaced below, key by key. fQuickPick is not touched here;
  // the callers set it.
  if (aQuickPick != TQuickPickSetting::qpsCustom) return;
  TMemIniFile ini;
  LoadStoredIni(ini);
  fEditorForeColor = ini.ReadInteger(kEditorColors, kForeground, kLightPreset.EditorFore);
  fEditorBackColor = ini.ReadInteger(kEditorColors, kBackground, kLightPreset.EditorBack);
  fLineForeColor = ini.ReadInteger(kLineColors, kForeground, kLightPreset.LineFore);
  fLineBackColor = ini.ReadInteger(kLineColors, kBackground, kLightPreset.LineBack);
}

void TOpenTypeFeatureEditorSettings::LoadFromSettings() {
  TMemIniFile ini;
  LoadStoredIni(ini);
  // "name, size": split at commas only; the size stays when it is no integer.
  const QStringList parts =
      SplitDelimitedText(ini.ReadString(kOptions, QStringLiteral("editorfont"), QStringLiteral("Courier New, 8")),
                         QLatin1Char(','), true);
  if (!parts.isEmpty()) fEditorFont.setFamily(parts.at(0));
  if (parts.size() > 1) {
    QString size = parts.at(1);
    while (size.startsWith(QLatin1Char(' '))) size.remove(0, 1);
    bool ok = false;
    const int points = size.toInt(&ok);
    // A size of zero or less is ignored because QFont needs a positive point size. "Courier New,
    // 12" sets 12, while "Courier New, x" changes only the family.
    if (ok && points > 0) fEditorFont.setPointSize(points);
  }
  fShowLineNumbers = ini.ReadBool(kOptions, QStringLiteral("showlinenumbers"), true);
  fUseLineWrapping = ini.ReadBool(kOptions, QStringLiteral("uselinewrapping"), true);
  const int32_t pick = ini.ReadInteger(kOptions, QStringLiteral("quickpick"), 1);
  // Any number other than 0 and 2 counts as light, so a stored 7 loads the light preset.
  fQuickPick = pick == 0   ? TQuickPickSetting::qpsCustom
               : pick == 2 ? TQuickPickSetting::qpsDark
                           : TQuickPickSetting::qpsLight;
  LoadQuickPick(fQuickPick);
}

QString TOpenTypeFeatureEditorSettings::SettingsText() const {
  TMemIniFile ini;
  // The number is the enum's position, so reordering TQuickPickSetting would change the meaning of
  // stored settings.
  ini.WriteInteger(kOptions, QStringLiteral("quickpick"), int32_t(fQuickPick));
  ini.WriteString(kOptions, QStringLiteral("editorfont"),
                  QStringLiteral("%1, %2").arg(fEditorFont.family()).arg(fEditorFont.pointSize()));
  ini.WriteBool(kOptions, QStringLiteral("showlinenumbers"), fShowLineNumbers);
  ini.WriteBool(kOptions, QStringLiteral("uselinewrapping"), fUseLineWrapping);
  // The ini starts empty, so saving under light or dark drops custom colours stored earlier.
  if (fQuickPick == TQuickPickSetting::qpsCustom) {
    ini.WriteInteger(kEditorColors, kForeground, fEditorForeColor);
    ini.WriteInteger(kEditorColors, kBackground, fEditorBackColor);
    ini.WriteInteger(kLineColors, kForeground, fLineForeColor);
    ini.WriteInteger(kLineColors, kBackground, fLineBackColor);
  }
  return IniGetText(ini);
}

void TOpenTypeFeatureEditorSettings::SaveToSettings() const { AppSettings().OTLFEditorSettings = SettingsText(); }

}  // namespace qm
