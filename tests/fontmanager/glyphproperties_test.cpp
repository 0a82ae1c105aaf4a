// "Export Glyph Properties" through the font manager: the dialog's options,
// the glyphs of each scope in glyph order, the block and script of each code
// point from the Unicode data, and the clipboard.
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.glyphproperties.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.requests.h"
#include "formats/glyphs/glyphproperties.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.numbers.h"
#include "support/fontdatasuite.h"
#include "support/recordingui.h"
#include "tables/importtestsupport.h"

using namespace qm;

namespace {

// A window whose options dialog answers with the options it holds.
class TDialogsUI : public qmtest::TRecordingUIService, public IFontManagerDialogs {
 public:
  bool RegisterTemporaryFont(const QString&, bool) override { return false; }
  void ShowTestForm(const QString&, const QString&, bool) override {}
  void InstallFont(TQuillmarkProject&, IUIService&) override {}
  bool ExecuteExportGlyphProperties(TExportOptions& aOptions) override {
    Log << QStringLiteral("dialog: glyph properties");
    if (!Accept) return false;
    aOptions = Options;
    return true;
  }
  bool Accept = true;
  TExportOptions Options;
};

class GlyphPropertiesCommand : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    CurrentCodePointNotation = cpnHexadecimalDollar;
    manager.SetUIService(&ui);
    TMemoryStream stream(qmtest::MiniFont({{".notdef", 500, {}, {}},
                                           {"A", 600, {{{10, 0, true}, {300, 700, true}, {590, 0, true}}}, {0x41}},
                                           {"alpha", 500, {{{50, 0, true}, {50, 500, true}, {450, 0, true}}}, {0x3B1}},
                                           {"uni0628", 500, {{{50, 0, true}, {50, 500, true}, {450, 0, true}}}, {0x628}}}));
    ASSERT_TRUE(manager.LoadFontFromStreamEx(stream).IsSuccess());
    ui.Options.Columns = TGlyphColumns{TGlyphColumn::gcCodePoint, TGlyphColumn::gcGlyphName,
                                       TGlyphColumn::gcUnicodeBlock, TGlyphColumn::gcScript};
    ui.Options.IncludeColumnNames = false;
    ui.Options.ExcludeUnencoded = true;
  }
  QString Names(TExportScope aScope) {
    TExportOptions options = ui.Options;
    options.Scope = aScope;
    options.Columns = TGlyphColumns{TGlyphColumn::gcGlyphName};
    return TGlyphPropertiesCommands(manager).ExportGlyphProperties(options);
  }
  TDialogsUI ui;
  TTrueTypeFontManager manager;
};

TEST_F(GlyphPropertiesCommand, TheDialogsOptionsReachTheClipboard) {
  ASSERT_TRUE(TGlyphPropertiesCommands(manager).ExportGlyphProperties());
  EXPECT_EQ(ui.Log.last(), QStringLiteral("text: $41,A,Basic Latin,Latin\r\n$03B1,alpha-grek,Greek and Coptic,Greek\r\n"
                                          "$0628,beh-arab,Arabic,Arabic\r\n"));
  ui.Accept = false;
  ui.Log.clear();
  EXPECT_FALSE(TGlyphPropertiesCommands(manager).ExportGlyphProperties());
  EXPECT_EQ(ui.Log, QStringList{"dialog: glyph properties"});
}

TEST_F(GlyphPropertiesCommand, Scopes) {
  TFontContainer& font = manager.FontContainer();
  font.BeginUpdate();
  font.Items(2)->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoDesktop});
  font.Items(3)->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
  font.EndUpdate(true);
  manager.SelectedGlyphList().Clear();
  manager.SelectedGlyphList().SetSelected(3, true);
  manager.SelectedGlyphList().SetSelected(1, true);
  EXPECT_EQ(Names(TExportScope::esSelection), QStringLiteral("A\r\nbeh-arab\r\n"));
  EXPECT_EQ(Names(TExportScope::esEntireFont), QStringLiteral("A\r\nalpha-grek\r\nbeh-arab\r\n"));
  EXPECT_EQ(Names(TExportScope::esMarkedForExportDesktop), QStringLiteral("A\r\nalpha-grek\r\n"));
  EXPECT_EQ(Names(TExportScope::esMarkedForExportWeb), QStringLiteral("A\r\nbeh-arab\r\n"));
}

}  // namespace
