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
  // The commands tested here need only the glyph properties dialog, so the other dialogs do
  // nothing.
  bool RegisterTemporaryFont(const QString&, bool) override { return false; }
  void ShowTestForm(const QString&, const QString&, bool) override {}
  void InstallFont(TQuillmarkProject&, IUIService&) override {}
  // Logs before it answers, so a cancelled dialog shows in the log too. The caller's options are
  // overwritten only when the dialog is accepted.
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
    // The exported code points are written in this notation, which gives the $ in the expected
    // text.
    CurrentCodePointNotation = cpnHexadecimalDollar;
    manager.SetUIService(&ui);
    TMemoryStream stream(qmtest::MiniFont({{".notdef", 500, {}, {}},
                                           {"A", 600, {{{10, 0, true}, {300, 700, true}, {590, 0, true}}}, {0x41}},
                                           {"alpha", 500, {{{50, 0, true}, {50, 500, true}, {450, 0, true}}}, {0x3B1}},
                                           {"uni0628", 500, {{{50, 0, true}, {50, 500, true}, {450, 0, true}}}, {0x628}}}));
    // The glyphs get the indexes 0 to 3 in the order listed, and the scope test addresses them by
    // these numbers.
    ASSERT_TRUE(manager.LoadFontFromStreamEx(stream).IsSuccess());
    ui.Options.Columns = TGlyphColumns{TGlyphColumn::gcCodePoint, TGlyphColumn::gcGlyphName,
                                       TGlyphColumn::gcUnicodeBlock, TGlyphColumn::gcScript};
    ui.Options.IncludeColumnNames = false;
    // Drops .notdef, which has no code point, so exporting the entire font gives three rows and
    // not four.
    ui.Options.ExcludeUnencoded = true;
  }
  // Passes its options straight to the export, without the dialog. It works on a copy, so the
  // options held by the window keep their columns and scope.
  QString Names(TExportScope aScope) {
    TExportOptions options = ui.Options;
    options.Scope = aScope;
    options.Columns = TGlyphColumns{TGlyphColumn::gcGlyphName};
    return TGlyphPropertiesCommands(manager).ExportGlyphProperties(options);
  }
  // The manager is given the address of this object, so it is declared first and destroyed after
  // the manager.
  TDialogsUI ui;
  TTrueTypeFontManager manager;
};

TEST_F(GlyphPropertiesCommand, TheDialogsOptionsReachTheClipboard) {
  ASSERT_TRUE(TGlyphPropertiesCommands(manager).ExportGlyphProperties());
  // The last log entry is the clipboard text. Each row ends in CR LF, and 0x3B1 is padded to four
  // digits while 0x41 keeps two. The names are not those given to MiniFont: alpha comes out as
  // alpha-grek and uni0628 as beh-arab.
  EXPECT_EQ(ui.Log.last(), QStringLiteral("text: $41,A,Basic Latin,Latin\r\n$03B1,alpha-grek,Greek and Coptic,Greek\r\n"
                                          "$0628,beh-arab,Arabic,Arabic\r\n"));
  ui.Accept = false;
  // With the log emptied, the dialog has to be its only entry: after a cancel nothing reaches the
  // clipboard.
  ui.Log.clear();
  EXPECT_FALSE(TGlyphPropertiesCommands(manager).ExportGlyphProperties());
  EXPECT_EQ(ui.Log, QStringList{"dialog: glyph properties"});
}

TEST_F(GlyphPropertiesCommand, Scopes) {
  TFontContainer& font = manager.FontContainer();
  font.BeginUpdate();
  // Glyph 2 is for desktop only and glyph 3 for web only. Glyph 1 keeps its options and turns up
  // in both exports.
  font.Items(2)->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoDesktop});
  font.Items(3)->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
  font.EndUpdate(true);
  manager.SelectedGlyphList().Clear();
  // Selected as 3, then 1, but exported as 1, then 3, because the rows follow glyph order.
  manager.SelectedGlyphList().SetSelected(3, true);
  manager.SelectedGlyphList().SetSelected(1, true);
  EXPECT_EQ(Names(TExportScope::esSelection), QStringLiteral("A\r\nbeh-arab\r\n"));
  EXPECT_EQ(Names(TExportScope::esEntireFont), QStringLiteral("A\r\nalpha-grek\r\nbeh-arab\r\n"));
  EXPECT_EQ(Names(TExportScope::esMarkedForExportDesktop), QStringLiteral("A\r\nalpha-grek\r\n"));
  EXPECT_EQ(Names(TExportScope::esMarkedForExportWeb), QStringLiteral("A\r\nbeh-arab\r\n"));
}

}  // namespace

// ---- the selection's combined properties

#include "foundation/applicationsettings.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "support/actionharness.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace {

using CP = TCombinedProperty;

// The two-master document: every glyph 700 wide in Regular, 740 in Bold.
class CombinedGlyphProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
    AppSettings().EditAcrossLayers = false;
  }
  // The setting belongs to the application, not to the fixture, so it is switched off again even
  // after a test that failed.
  void TearDown() override { AppSettings().EditAcrossLayers = false; }
  TCombinedGlyphProperties Calc() { return TGlyphPropertiesCommands(h.Manager).CalcCombinedGlyphProperties(); }
  // Finds the first master layer that is not the default one; the check of the kind passes over
  // layers that are not masters. Gives nullptr when there is none, so callers have to test the
  // result.
  TGlyphLayerNew* Bold(int32_t aGlyph) {
    TGlyphLayers& layers = h.Doc().Items(aGlyph)->Layers();
    for (int i = 0; i < layers.Count(); ++i)
      if (layers.Items(i) != layers.DefaultMaster() && layers.Items(i)->LayerKind() == TGlyphLayerKind::glkMaster)
        return layers.Items(i);
    return nullptr;
  }
  qmtest::TActionHarness h;
};

// Two glyphs 500 wide, "a" starting at x 40 and "b" at 80.
class CombinedGlyphSelection : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    h.Manager.SetUIService(&h.UI);
    TMemoryStream stream(qmtest::MiniFont({{".notdef", 500, {}, {}},
                                           {"a", 500, {{{40, 0, true}, {40, 500, true}, {400, 0, true}}}, {0x61}},
                                           {"b", 500, {{{80, 0, true}, {80, 500, true}, {400, 0, true}}}, {0x62}}}));
    ASSERT_TRUE(h.Manager.LoadFontFromStreamEx(stream).IsSuccess());
  }
  TCombinedGlyphProperties Calc() { return TGlyphPropertiesCommands(h.Manager).CalcCombinedGlyphProperties(); }
  qmtest::TActionHarness h;
};

TEST_F(CombinedGlyphSelection, AgreeingValuesAreSameAndDifferingOnesMultiple) {
  h.Select({1, 2});
  TCombinedGlyphProperties c = Calc();
  // cpSame needs at least two contributions that agree, here 500 and 500. One contribution gives
  // cpSingle, differing ones cpMultiple and none cpNone.
  EXPECT_EQ(c.fAW.fCombined, CP::cpSame);
  EXPECT_EQ(c.fAW.fValInt.fValue, 500);
  EXPECT_EQ(c.fAW.fValStr.fValue, QStringLiteral("500"));
  EXPECT_EQ(c.fLSB.fCombined, CP::cpMultiple);
  EXPECT_EQ(c.fLSB.fValStr.fCombined, CP::cpMultiple) << "no expression: the values themselves differ";
  EXPECT_EQ(c.fInterpolated.fCombined, CP::cpSame);
  EXPECT_FALSE(c.fInterpolated.fValue);
  // Neither glyph has a note yet, and two empty notes count as agreeing.
  EXPECT_EQ(c.fNote.fCombined, CP::cpSame);
  TGlyphContainer* b = h.Doc().Items(2);
  h.Doc().BeginUpdate();
  // Only b is changed, so the note and the OpenType type now differ between the two glyphs.
  b->SetGlyphNote(QStringLiteral("check the join"));
  b->SetLigaCompCount(3);
  b->SetOTType(TGlyphOpenTypeType::gotLigature);
  h.Doc().EndUpdate(true);
  c = Calc();
  EXPECT_EQ(c.fNote.fCombined, CP::cpMultiple);
  EXPECT_EQ(c.fCombinedOTType, CP::cpMultiple);
  // One glyph: single wherever it has a value.
  h.Select({2});
  c = Calc();
  for (const TCombinedPairStringInteger* pair : {&c.fLSB, &c.fRSB, &c.fAW, &c.fTSB, &c.fBSB, &c.fAH})
    EXPECT_EQ(pair->fCombined, CP::cpSingle);
  EXPECT_EQ(c.fLSB.fValInt.fValue, 80);
  // The outline of b reaches from x 80 to x 400 in a width of 500, so the right side is 500 - 400
  // = 100.
  EXPECT_EQ(c.fRSB.fValInt.fValue, 100);
  EXPECT_EQ(c.fNote.fCombined, CP::cpSingle);
  EXPECT_EQ(c.fNote.fValue, QStringLiteral("check the join"));
  EXPECT_EQ(c.fOTType, TGlyphOpenTypeType::gotLigature);
  EXPECT_EQ(c.fOTComp.fCombined, CP::cpSingle);
  EXPECT_EQ(c.fOTComp.fValue, 3);
  EXPECT_EQ(c.fTagGlyph.fTag, CP::cpSingle);
  EXPECT_EQ(c.fTagLayer.fTag, CP::cpSingle);
  EXPECT_EQ(c.fTagLayer.fTagType, TTagType::ttNone);
  // Nothing selected: nothing contributed.
  h.Select({});
  c = Calc();
  EXPECT_EQ(c.fAW.fCombined, CP::cpNone);
  EXPECT_EQ(c.fInterpolated.fCombined, CP::cpNone);
}

TEST_F(CombinedGlyphSelection, TheTextIsTheExpressionInEffect) {
  h.Select({1, 2});
  TGlyphContainer* a = h.Doc().Items(1);
  TGlyphContainer* b = h.Doc().Items(2);
  // The target set on a master's metrics chooses where its text comes from: the glyph's
  // expression, the layer's own or the plain value.
  TOutlineMetrics& ma = a->Layers().DefaultMaster()->Metrics();
  TOutlineMetrics& mb = b->Layers().DefaultMaster()->Metrics();
  using D = TExpressionDestination;
  h.Doc().BeginUpdate();
  // The same glyph expression on both: one text, though the values differ.
  a->SetExpressionLSB(QStringLiteral("=H"));
  b->SetExpressionLSB(QStringLiteral("=H"));
  ma.SetTarget(D::edLSB, TExpressionTarget::etGlyph);
  mb.SetTarget(D::edLSB, TExpressionTarget::etGlyph);
  h.Doc().EndUpdate(true);
  TCombinedGlyphProperties c = Calc();
  // Number and text are combined separately: the sidebearings differ while both texts read "=H".
  EXPECT_EQ(c.fLSB.fCombined, CP::cpMultiple);
  EXPECT_EQ(c.fLSB.fValStr.fCombined, CP::cpSame);
  EXPECT_EQ(c.fLSB.fValStr.fValue, QStringLiteral("=H"));
  // A layer's own expression in place of the glyph's; a value target shows the number.
  h.Doc().BeginUpdate();
  ma.SetTarget(D::edLSB, TExpressionTarget::etLayer);
  ma.SetExpression(D::edLSB, QStringLiteral("=O"));
  // The glyph has a width expression, but the value target set next keeps it out of the text,
  // which stays "500".
  a->SetExpressionAW(QStringLiteral("=H"));
  ma.SetTarget(D::edAW, TExpressionTarget::etValue);
  h.Doc().EndUpdate(true);
  // Only the metrics of a were changed, so a is looked at alone.
  h.Select({1});
  c = Calc();
  EXPECT_EQ(c.fLSB.fValStr.fValue, QStringLiteral("=O"));
  EXPECT_EQ(c.fAW.fValStr.fValue, QStringLiteral("500"));
}

TEST_F(CombinedGlyphProperties, AcrossLayersEveryMasterCounts) {
  h.Select({1});
  // With the setting off, one selected glyph contributes one layer.
  EXPECT_EQ(Calc().fAW.fCombined, CP::cpSingle);
  AppSettings().EditAcrossLayers = true;
  const TCombinedGlyphProperties c = Calc();
  EXPECT_EQ(c.fAW.fCombined, CP::cpMultiple) << "700 and 740";
  // Both masters have a left side of 50. That is cpSame and not cpSingle, since two layers
  // contributed.
  EXPECT_EQ(c.fLSB.fCombined, CP::cpSame);
  EXPECT_EQ(c.fLSB.fValInt.fValue, 50);
}

TEST_F(CombinedGlyphProperties, BetweenMastersTheValuesAreInterpolated) {
  h.Select({1, 2});
  // Halfway between the masters: 700 + 0.5 * (740 - 700) gives the 720 expected below.
  TLayerInterpolated middle(TVarTuple{0.5});
  h.Manager.SelectedLayerInstance().SetLayer(&middle);
  const TCombinedGlyphProperties c = Calc();
  EXPECT_EQ(c.fInterpolated.fCombined, CP::cpSame);
  EXPECT_TRUE(c.fInterpolated.fValue);
  EXPECT_EQ(c.fAW.fCombined, CP::cpSame);
  EXPECT_EQ(c.fAW.fValInt.fValue, 720);
  // The manager was given the address of a local object, so the default master has to be put back
  // before that object goes out of scope.
  h.Manager.SelectedLayerInstance().SetLayer(h.Doc().FontMasters().DefaultMaster());
}

TEST_F(CombinedGlyphProperties, TheAuxiliaryLayerStandsForItsGlyphOnly) {
  h.Select({1, 2});
  TGlyphLayerNew* bold = Bold(1);
  ASSERT_NE(bold, nullptr);
  // The layer belongs to glyph 1, so glyph 2 still contributes its default master.
  h.Manager.SetAuxiliaryLayer(bold);
  const TCombinedGlyphProperties c = Calc();
  // Taken away before the checks, as the values are already held in c.
  h.Manager.SetAuxiliaryLayer(nullptr);
  EXPECT_EQ(c.fAW.fCombined, CP::cpMultiple) << "square's Bold 740, tall's Regular 700";
  EXPECT_FALSE(c.fInterpolated.fValue);
}

}  // namespace
