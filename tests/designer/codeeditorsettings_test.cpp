// The code editor's look as stored in its one setting: defaults of an empty
// setting, the font value's forms, presets that store no colours, custom
// colours read back, and an assignment that keeps the preset.
#include <gtest/gtest.h>

#include "designer/codeeditorsettings.h"
#include "foundation/applicationsettings.h"

using namespace qm;

namespace {

// The setting is one application-wide string, so the fixture keeps its text before a test and puts
// it back afterwards. TearDown runs even when an ASSERT ends the test early, so tests may
// overwrite the setting without cleaning up.
class CodeEditorSettings : public ::testing::Test {
 protected:
  void SetUp() override { fSaved = AppSettings().OTLFEditorSettings; }
  void TearDown() override { AppSettings().OTLFEditorSettings = fSaved; }
  // Stores the text, then loads it into a new object, so nothing from an earlier load can show
  // through. The text stays in the setting until TearDown.
  static TOpenTypeFeatureEditorSettings Loaded(const QString& aText) {
    AppSettings().OTLFEditorSettings = aText;
    TOpenTypeFeatureEditorSettings settings;
    settings.LoadFromSettings();
    return settings;
  }

 private:
  QString fSaved;
};

// "fore back linefore lineback" in hexadecimal.
QString ColorsOf(const TOpenTypeFeatureEditorSettings& aSettings) {
  // Six digits padded with zeros keep black visible as 000000. The low byte is red: 255 prints as
  // 0000ff, and 302010 means red 10, green 20, blue 30.
  return QStringLiteral("%1 %2 %3 %4")
      .arg(aSettings.EditorForeColor(), 6, 16, QLatin1Char('0'))
      .arg(aSettings.EditorBackColor(), 6, 16, QLatin1Char('0'))
      .arg(aSettings.LineForeColor(), 6, 16, QLatin1Char('0'))
      .arg(aSettings.LineBackColor(), 6, 16, QLatin1Char('0'));
}

}  // namespace

TEST_F(CodeEditorSettings, AnEmptySettingGivesCourierNew8AndTheLightPreset) {
  const TOpenTypeFeatureEditorSettings s = Loaded(QString());
  EXPECT_EQ(s.EditorFont().family(), "Courier New");
  EXPECT_EQ(s.EditorFont().pointSize(), 8);
  EXPECT_TRUE(s.ShowLineNumbers());
  EXPECT_TRUE(s.UseLineWrapping());
  EXPECT_EQ(s.QuickPick(), TQuickPickSetting::qpsLight);
  EXPECT_EQ(ColorsOf(s), "000000 ffffff 808080 f4f4f4");
}

TEST_F(CodeEditorSettings, TheFontValueSplitsAtCommasOnly) {
  struct TCase {
    const char* Value;
    const char* Family;
    int Size;
  };
  // Size -1: the size of a new font object stays.
  const TCase cases[] = {
      {"Courier New, 8", "Courier New", 8},
      {"DejaVu Sans Mono, 11", "DejaVu Sans Mono", 11},
      {"DejaVu Sans Mono,14", "DejaVu Sans Mono", 14},
      {"Fira Code", "Fira Code", -1},
      {"Fira Code, big", "Fira Code", -1},
      {"\"Mono, Wide\", 12", "Mono, Wide", 12},
  };
  for (const TCase& c : cases) {
    // The value goes in unescaped, so the row with quotes tests the parser: the comma inside them
    // belongs to the name and the quotes are dropped.
    const TOpenTypeFeatureEditorSettings s =
        Loaded(QStringLiteral("[options]\r\neditorfont=%1\r\n").arg(QString::fromLatin1(c.Value)));
    EXPECT_EQ(s.EditorFont().family(), QString::fromLatin1(c.Family)) << c.Value;
    // The default size is asked of QFont at run time because it depends on the platform and the
    // application font.
    EXPECT_EQ(s.EditorFont().pointSize(), c.Size < 0 ? QFont().pointSize() : c.Size) << c.Value;
  }
}

TEST_F(CodeEditorSettings, ANameAloneKeepsThePreviousSize) {
  AppSettings().OTLFEditorSettings = QStringLiteral("[options]\r\neditorfont=Courier New, 11\r\n");
  TOpenTypeFeatureEditorSettings s;
  s.LoadFromSettings();
  ASSERT_EQ(s.EditorFont().pointSize(), 11);
  // The same object loads a second time, now from a value without a size; a new object would hide
  // whether the 11 survives.
  AppSettings().OTLFEditorSettings = QStringLiteral("[options]\r\neditorfont=Fira Code\r\n");
  s.LoadFromSettings();
  EXPECT_EQ(s.EditorFont().family(), "Fira Code");
  EXPECT_EQ(s.EditorFont().pointSize(), 11);
}

TEST_F(CodeEditorSettings, PresetsStoreNoColoursAndCustomColoursReadBack) {
  TOpenTypeFeatureEditorSettings s;
  s.SetEditorFont(QFont(QStringLiteral("Courier New"), 10));
  s.SetShowLineNumbers(false);
  s.SetQuickPick(TQuickPickSetting::qpsDark);
  s.SaveToSettings();
  // The dark preset is written as its number 2 with no colour sections. The last empty line closes
  // the section.
  EXPECT_EQ(AppSettings().OTLFEditorSettings,
            "[options]\r\nquickpick=2\r\neditorfont=Courier New, 10\r\nshowlinenumbers=0\r\nuselinewrapping=1\r\n"
            "\r\n");
  TOpenTypeFeatureEditorSettings dark;
  dark.LoadFromSettings();
  EXPECT_EQ(dark.QuickPick(), TQuickPickSetting::qpsDark);
  EXPECT_EQ(ColorsOf(dark), "c0c0c0 000000 000000 c0c0c0");
  EXPECT_FALSE(dark.ShowLineNumbers());

  // A colour edited by hand turns the preset custom; the colours are stored.
  s.ForceQuickPick(TQuickPickSetting::qpsCustom);
  // Forcing the preset to custom leaves the dark colours in place, so after this call the
  // foreground alone differs from them.
  s.SetEditorForeColor(0x302010);
  s.SaveToSettings();
  // Colours are stored in decimal: 0x302010 is 3153936 and 0xc0c0c0 is 12632256.
  EXPECT_TRUE(AppSettings().OTLFEditorSettings.contains(
      "[colors.editor]\r\nforeground=3153936\r\nbackground=0\r\n\r\n[colors.linenumbers]\r\nforeground=0\r\n"
      "background=12632256\r\n"))
      << AppSettings().OTLFEditorSettings.toStdString();
  TOpenTypeFeatureEditorSettings custom;
  custom.LoadFromSettings();
  EXPECT_EQ(custom.QuickPick(), TQuickPickSetting::qpsCustom);
  EXPECT_EQ(ColorsOf(custom), "302010 000000 000000 c0c0c0");
  EXPECT_EQ(QColorOfColorValue(custom.EditorForeColor()), QColor(0x10, 0x20, 0x30));
}

TEST_F(CodeEditorSettings, ACustomPresetWithoutColoursLoadsTheLightOnes) {
  const TOpenTypeFeatureEditorSettings s = Loaded(QStringLiteral("[options]\r\nquickpick=0\r\n"));
  EXPECT_EQ(s.QuickPick(), TQuickPickSetting::qpsCustom);
  EXPECT_EQ(ColorsOf(s), "000000 ffffff 808080 f4f4f4");
  // One colour given, the others light.
  const TOpenTypeFeatureEditorSettings one =
      Loaded(QStringLiteral("[options]\r\nquickpick=0\r\n[colors.linenumbers]\r\nbackground=255\r\n"));
  // The decimal 255 reads back as 0000ff, while the three colours without an entry fall back to
  // the light preset.
  EXPECT_EQ(ColorsOf(one), "000000 ffffff 808080 0000ff");
}

TEST_F(CodeEditorSettings, AssignCopiesEverythingButThePreset) {
  TOpenTypeFeatureEditorSettings dark;
  dark.SetQuickPick(TQuickPickSetting::qpsDark);
  dark.SetEditorFont(QFont(QStringLiteral("Fira Code"), 13));
  dark.SetUseLineWrapping(false);
  TOpenTypeFeatureEditorSettings target;
  ASSERT_EQ(target.QuickPick(), TQuickPickSetting::qpsLight);
  target.Assign(dark);
  EXPECT_EQ(target.QuickPick(), TQuickPickSetting::qpsLight);
  // The target now holds dark colours although its preset still says light, so the preset alone
  // does not tell which colours an assigned object has.
  EXPECT_EQ(ColorsOf(target), "c0c0c0 000000 000000 c0c0c0");
  EXPECT_EQ(target.EditorFont().family(), "Fira Code");
  EXPECT_EQ(target.EditorFont().pointSize(), 13);
  EXPECT_FALSE(target.UseLineWrapping());
}
