// Set Anchors through the font manager: one undo step that takes the run's
// anchors and classes back byte for byte and gives them again on redo, the
// scope master when Edit Across Layers is off, a run without anchor data,
// and a failure inside the run that leaves the document as it was.
#include <gtest/gtest.h>

#include "actions/fontactions.setanchors.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

#include "actiontestlayers.h"
#include "document/globaldatamodulenon.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "glyphtools/anchors/anchordata.h"
#include "glyphtools/anchors/anchordatastore.h"
#include "glyphtools/anchors/fontwriter.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "support/fontdatasuite.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;
using namespace qmtest;

namespace {

// Runs Set Anchors with a tiny data set, in which "A" has a top anchor for the acute and a bottom
// anchor without marks, and compares the anchors with the action's own trace and the font bytes.
// The fixture parses the data, finds the capital and selects it, and the tests pass the parsed
// data to the action by pointer. Which masters are written depends on the application-wide
// EditAcrossLayers setting and on the layer shown, so the tests about scope set both before they
// run the action. The last test stands apart: it calls the font writer directly on an installed
// font with the shipped data.
const char* const kData = R"({"version": 1, "glyphs": [
  {"name": "A", "codepoints": ["0041"], "anchors": {"top": ["acutecomb"], "bottom": []}},
  {"name": "acutecomb", "codepoints": ["0301"], "anchors": {"top": []}}]})";

// Holds the parsed data and the glyph the tests look at. Both are renewed for each test, since
// SetUp runs before every one of them.
class SetAnchorsAction : public qmtest::FontDataSuiteOf<TLayerFixture> {
 protected:
  void SetUp() override {
    TLayerFixture::SetUp();
    // A skip in the base SetUp only returns from that function. Without this check the code below
    // would go on with a document that was not opened.
    if (IsSkipped()) return;
    ASSERT_TRUE(fData.LoadFromJson(QString::fromUtf8(kData)));
    h.Doc().GlyphByCodepoint(0x41, fCapital);
    ASSERT_NE(fCapital, nullptr);
    // The action works on the selected glyphs, so with the capital alone the report counts one
    // glyph.
    h.Select({fCapital->GlyphIndex()});
  }
  // Gives null when the class is missing, when it has no anchor for the capital on this master,
  // and when the anchor found is not valid, so a test can ask "is there a top anchor" in one step.
  // The arguments false and 0 are the mark and component values that the trace shows as 0 and 0.
  TOTGPOSAnchor* Top(TFontMaster* aMaster) {
    TAnchorClass* cls = h.Doc().FeatureSet().AnchorClasses().FindClass(QStringLiteral("top"));
    if (!cls) return nullptr;
    TOTGPOSAnchor* anchor = h.Doc().FeatureSet().Anchors().FindAnchor(fCapital, cls, false, 0, aMaster);
    return TOTGPOSAnchor::IsValid(anchor) ? anchor : nullptr;
  }

  // The actions keep a pointer to this, so it has to outlive them; as a member of the fixture it
  // does.
  TSAAnchorData fData;
  TGlyphContainer* fCapital = nullptr;
};

}  // namespace

TEST_F(SetAnchorsAction, OneStepThatUndoAndRedoReplay) {
  // Both modes start from a document without the new anchors, because the undo at the end of the
  // loop takes back what the redo applied.
  for (TSAPlanMode mode : {TSAPlanMode::pmAddMissing, TSAPlanMode::pmRecalculate}) {
    TActionFontSetAnchors action(&h.Doc(), TActionType::atFontSetAnchors, TSelectionTarget::stFont);
    action.Mode = mode;
    action.Data = &fData;
    // The caption follows the mode, so Mode has to be set before the name is read.
    EXPECT_EQ(action.Name(), mode == TSAPlanMode::pmRecalculate ? QStringLiteral("Recalculate Anchors")
                                                                : QStringLiteral("Set Anchors"));
    qm::AppSettings().EditAcrossLayers = true;
    // Counted before the run: the step may add an anchor class, and the undo has to remove that
    // too and not just the anchors.
    const int32_t classes = h.Doc().FeatureSet().AnchorClasses().Count();
    const TActionHarness::TRoundTrip trip = h.RoundTrip(action);
    EXPECT_TRUE(trip.Changed());
    EXPECT_EQ(h.Doc().FeatureSet().AnchorClasses().Count(), classes);  // after the final undo
    // Guards the call of last() below, which needs a list that is not empty.
    ASSERT_FALSE(action.Report.isEmpty());
    EXPECT_TRUE(action.Report.last().startsWith(QStringLiteral("1 glyphs: 1 with a record")))
        << action.Report.last().toStdString();
    // The first row names the columns. Counted from 0, x is column 6 and y is column 7, and the
    // sections cut out further down rely on that.
    EXPECT_EQ(action.Trace.first(), QStringLiteral("glyph\tcodepoint\tanchor\tmark\tcomponent\tmaster\tx\ty\trule\tmethod\tfallback"));
    // Redo gives the same anchors as the run.
    h.Manager.PerformRedo();
    // With the setting on, each master has to get its own anchor, so each one is looked up by
    // itself.
    for (int32_t m = 0; m < h.Doc().FontMasters().Count(); ++m) {
      TOTGPOSAnchor* top = Top(h.Doc().FontMasters()[m]);
      ASSERT_NE(top, nullptr);
      // Picks the row for the top anchor, mark 0, component 0 and this master. The tab after the
      // name keeps a master whose name merely begins with it from matching.
      const QStringList row = action.Trace.filter(QStringLiteral("\ttop\t0\t0\t") + h.Doc().FontMasters()[m]->Name() + u'\t');
      ASSERT_EQ(row.size(), 1);
      // Compares what redo put into the document with what the run wrote into its trace. The trace
      // is not made anew by the redo, so the two are independent.
      EXPECT_EQ(QString::number(top->XCoord), row.first().section(u'\t', 6, 6));
      EXPECT_EQ(QString::number(top->YCoord), row.first().section(u'\t', 7, 7));
    }
    h.Manager.PerformUndo();
  }
}

TEST_F(SetAnchorsAction, EditAcrossLayersOffWritesTheEditedMasterOnly) {
  TFontMaster* second = h.Doc().FontMasters()[1];
  qm::AppSettings().EditAcrossLayers = false;
  // The scope is the master shown in the editor. Showing the second one proves that the action
  // does not simply take the default master.
  h.Manager.SelectedLayerInstance().SetLayer(second);
  TActionFontSetAnchors action(&h.Doc(), TActionType::atFontSetAnchors, TSelectionTarget::stFont);
  action.Data = &fData;
  h.Manager.PerformSelectionAction(action);
  EXPECT_NE(Top(second), nullptr);
  // The list has to contain this line as a whole; part of a longer line would not count.
  EXPECT_TRUE(action.Report.contains(QStringLiteral("scope     master %1 only (Edit Across Layers is off)").arg(second->Name())))
      << action.Report.join(u'\n').toStdString();
  // Tabs on both sides of the name match the whole master column, so no row of the trace may
  // belong to the first master.
  EXPECT_TRUE(action.Trace.filter(QStringLiteral("\t") + h.Doc().FontMasters()[0]->Name() + u'\t').isEmpty());
}

// Kept to one layer, Set Anchors writes the edited master or nothing: at an
// in-between location it takes no step, writes no anchor and leaves the
// font unmodified (and says nothing); on a master the other stays bare.
TEST_F(SetAnchorsAction, EditAcrossLayersOffWritesTheShownMasterOrNothing) {
  TFontMasters& masters = h.Doc().FontMasters();
  ASSERT_EQ(masters.Count(), 2);
  qm::AppSettings().EditAcrossLayers = false;
  // Each row gives the master shown and the one that may be written. They are the same, or both
  // null for the location in between.
  const struct {
    TFontMaster* Shown;  // null: halfway between the two
    TFontMaster* Written;
  } cases[] = {{nullptr, nullptr}, {masters[0], masters[0]}, {masters[1], masters[1]}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shown ? c.Shown->Name().toStdString() : std::string("in between"));
    if (c.Shown)
      h.Manager.SelectedLayerInstance().SetLayer(c.Shown);
    else
      h.Manager.SelectedLayerInstance().SetInstance(TVarTuple{0.5});
    // Modified is checked after the run, so the flag is cleared here; otherwise a change made by
    // an earlier case could stand in for this one.
    h.Manager.UndoRedoRepeat().ClearModifiedProperty();
    h.UI.Log.clear();
    const QByteArray before = h.FontBytes();
    const int32_t undos = h.Manager.UndoRedoRepeat().UndoCount();
    TActionFontSetAnchors action(&h.Doc(), TActionType::atFontSetAnchors, TSelectionTarget::stFont);
    action.Data = &fData;
    h.Manager.PerformSelectionAction(action);
    EXPECT_EQ(action.ScopeMaster(), c.Written);
    for (int32_t m = 0; m < masters.Count(); ++m)
      EXPECT_EQ(Top(masters[m]) != nullptr, masters[m] == c.Written) << masters[m]->Name().toStdString();
    // One step for a written master and no step otherwise, not even an empty one.
    EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undos + (c.Written ? 1 : 0));
    EXPECT_EQ(h.Manager.UndoRedoRepeat().Modified(), c.Written != nullptr);
    // The bytes are compared at once when nothing may be written, and after an undo when a master
    // was. Either way the next case starts from a font without the anchors.
    if (!c.Written) {
      EXPECT_TRUE(before == h.FontBytes()) << TActionHarness::Difference(before, h.FontBytes());
      EXPECT_TRUE(h.UI.Log.isEmpty()) << h.UI.Log.join(u'\n').toStdString();
      EXPECT_TRUE(action.Report.isEmpty());
    } else {
      h.Manager.PerformUndo();
      EXPECT_TRUE(before == h.FontBytes()) << TActionHarness::Difference(before, h.FontBytes());
    }
  }
}

TEST_F(SetAnchorsAction, WithoutAnchorDataNothingIsRecorded) {
  // Data that was never loaded. Unlike the location in between, which stays silent, this case
  // tells the user once.
  TSAAnchorData empty;
  TActionFontSetAnchors action(&h.Doc(), TActionType::atFontSetAnchors, TSelectionTarget::stFont);
  action.Data = &empty;
  const int32_t undos = h.Manager.UndoRedoRepeat().UndoCount();
  h.UI.Log.clear();
  h.Manager.PerformSelectionAction(action);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undos);
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message: ")).size(), 1);
}

TEST_F(SetAnchorsAction, AFailureInsideTheRunLeavesTheDocumentAsItWas) {
  // The data's look-up throws for a glyph it has no record of: the run
  // fails part-way, after it made the classes and the capital's anchors.
  qm::AppSettings().EditAcrossLayers = true;
  // The glyph is added directly and not as an undo step, between BeginUpdate and EndUpdate, and
  // the counts and bytes to compare with are taken only afterwards. The new glyph is therefore
  // part of the state that has to survive.
  h.Doc().BeginUpdate();
  TGlyphContainer* unknown = h.Doc().InsertGlyphEx(h.Doc().Count());
  unknown->SetName(QStringLiteral("unknown"));
  // Gives the glyph an outline on each of its master layers.
  for (TGlyphLayerNew* layer : GlyphMasterLayers(unknown)) layer->Outline().Elements().AddPath(Square(0, 0, 100));
  h.Doc().EndUpdate();
  // The order matters: the capital comes first, so there is finished work to take back when the
  // second glyph fails.
  h.Select({fCapital->GlyphIndex(), unknown->GlyphIndex()});
  fData.SetSpacingCloneResolver([](const QString& aName, int32_t&) -> bool {
    throw Exception(QStringLiteral("no answer for ") + aName);
  });
  const QByteArray before = h.FontBytes();
  const int32_t classes = h.Doc().FeatureSet().AnchorClasses().Count();
  const int32_t undos = h.Manager.UndoRedoRepeat().UndoCount();
  TActionFontSetAnchors action(&h.Doc(), TActionType::atFontSetAnchors, TSelectionTarget::stFont);
  action.Data = &fData;
  // The exception has to reach the caller. If the manager swallowed it, the checks below could not
  // tell a failure from a run that did nothing.
  EXPECT_ANY_THROW(h.Manager.PerformSelectionAction(action));
  // The classes, the anchors, the whole font and the undo history are checked one by one, as each
  // could be left behind separately.
  EXPECT_EQ(h.Doc().FeatureSet().AnchorClasses().Count(), classes);
  EXPECT_EQ(Top(h.Doc().FontMasters()[0]), nullptr);
  EXPECT_TRUE(before == h.FontBytes()) << TActionHarness::Difference(before, h.FontBytes());
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undos);
}

// The shipped data on a real font whose own anchors were cleared: the new
// top anchors of the basic letters lie near those the font's designers set.
TEST(SetAnchorsShippedData, TopAnchorsOfNotoSansLieNearItsOwn) {
  const QString file = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  if (!QFileInfo::exists(file)) GTEST_SKIP() << "fonts-noto-core is not installed";
  QString skip;
  const QStringList lines = RunFixtureScript(QStringLiteral("noto_top_anchors.py"), {file}, skip);
  if (lines.isEmpty()) GTEST_SKIP() << skip.toStdString();
  QHash<QString, std::pair<int, int>> expected;
  for (const QString& line : lines) {
    const QStringList parts = line.split(u' ');
    // A line holds a glyph name, x and y. Only names of one ASCII letter are kept, which gives at
    // most 52 entries, and at least 40 are required below.
    if (parts.size() == 3 && parts[0].size() == 1 && parts[0][0].isLetter() && parts[0][0].unicode() < 0x80)
      expected.insert(parts[0], {parts[1].toInt(), parts[2].toInt()});
  }
  ASSERT_GE(expected.size(), 40);

  TdmGlobalNon module;
  module.InitFontData();
  TSAAnchorDataStore::Reload();
  ASSERT_TRUE(TSAAnchorDataStore::Loaded()) << TSAAnchorDataStore::LastError().toStdString();
  TFontContainer doc;
  TOpenTypeImporter(doc).ImportFromFile(file);
  doc.BeginUpdate();
  // Without this the comparison could find the font's own anchors again and pass whatever the run
  // had placed.
  doc.FeatureSet().Anchors().Clear();
  doc.EndUpdate();
  std::vector<TGlyphContainer*> glyphs;
  // The order of a QHash is not fixed. That does no harm, since the results are looked up by glyph
  // name.
  for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
    TGlyphContainer* glyph = nullptr;
    if (doc.GlyphByName(it.key(), glyph)) glyphs.push_back(glyph);
  }
  // The accent too, so that its mark side is placed and the export has a
  // mark attachment to write.
  TGlyphContainer* acute = nullptr;
  ASSERT_TRUE(doc.GlyphByCodepoint(0x301, acute));
  glyphs.push_back(acute);
  QStringList report, trace;
  TSAWriteCounts counts;
  TSAFontWriter::Run(&doc, glyphs, TSAAnchorDataStore::Data(), TSAAnchorDataStore::Rules(), TSAPlanMode::pmAddMissing,
                     &report, counts, &trace, nullptr);
  TAnchorClass* top = doc.FeatureSet().AnchorClasses().FindClass(QStringLiteral("top"));
  ASSERT_NE(top, nullptr);
  std::vector<int> dx, dy;
  for (TGlyphContainer* glyph : glyphs) {
    TOTGPOSAnchor* anchor = doc.FeatureSet().Anchors().FindAnchor(glyph, top, false, 0, nullptr);
    // Letters without a top anchor are passed over here; the required number of 40 below keeps
    // that from hiding a run that placed too few.
    if (!TOTGPOSAnchor::IsValid(anchor)) continue;
    const auto [x, y] = expected.value(glyph->Name());
    dx.push_back(std::abs(anchor->XCoord - x));
    dy.push_back(std::abs(anchor->YCoord - y));
  }
  ASSERT_GE(dx.size(), 40u) << report.join(u'\n').toStdString();
  // Takes a copy, so the sorting leaves the caller's order alone. For an even number of values it
  // gives the upper of the two middle ones: with four, the one at index 2. It needs at least one
  // value, which the check above ensures.
  auto median = [](std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  // The median lets some letters differ widely, as designers may place them by eye, yet fails when
  // half of them are 30 units or more away.
  EXPECT_LT(median(dx), 30);
  EXPECT_LT(median(dy), 30);
  TSAAnchorDataStore::Release();

  // Looked up late on purpose of order: the distances are already checked when the tool is
  // missing, and only the export part is skipped.
  const QString ots = InstalledTool(QStringLiteral("ots-sanitize"));
  if (ots.isEmpty()) GTEST_SKIP() << "opentype-sanitizer is not installed";
  TCustomTTFExportOptions options;
  const QString path = TestOutputPath(QStringLiteral("NotoSansAnchored.ttf"));
  TOpenTypeExporter(doc, options).ExportToFile(path);
  QString output;
  EXPECT_EQ(RunProgram(ots, {path}, &output), 0) << output.toStdString();
  // The exported mark attachment carries the anchors the run placed.
  const QStringList exported = RunFixtureScript(QStringLiteral("noto_top_anchors.py"), {path}, skip);
  // Counts the lines really compared. If the script gave nothing for the exported file, the loop
  // would pass without a single check.
  int compared = 0;
  for (const QString& line : exported) {
    const QStringList parts = line.split(u' ');
    TGlyphContainer* glyph = nullptr;
    // Lines for glyphs outside the run are left out, because their anchors were not placed by it.
    if (parts.size() != 3 || !doc.GlyphByName(parts[0], glyph) ||
        std::find(glyphs.begin(), glyphs.end(), glyph) == glyphs.end())
      continue;
    TOTGPOSAnchor* anchor = doc.FeatureSet().Anchors().FindAnchor(glyph, top, false, 0, nullptr);
    ASSERT_TRUE(TOTGPOSAnchor::IsValid(anchor)) << line.toStdString();
    // Exact equality this time and no tolerance: the export has to write the very numbers that
    // stand in the document.
    EXPECT_EQ(QStringLiteral("%1 %2").arg(anchor->XCoord).arg(anchor->YCoord), parts[1] + u' ' + parts[2]) << line.toStdString();
    ++compared;
  }
  EXPECT_GE(compared, 40) << exported.join(u'\n').toStdString();
}
