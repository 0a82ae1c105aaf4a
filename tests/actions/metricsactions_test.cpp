// The metric edits of many glyphs (fixed bearings, widths and heights,
// optical bearings computed or from a list, one layer metric by number or expression)
// and the quick metrics of a layer, on the DejaVu Sans document, run
// through the font manager and replayed both ways.
#include <gtest/gtest.h>

#include "actions/fontactions.metrics.h"
#include "actiontestlayers.h"
#include "document/characterlist.h"
#include "foundation/applicationsettings.h"
#include "foundation/lists.integerlist.h"
#include "outline/basicexpression.h"
#include "outline/outlinemetrics.h"

using namespace qm;
using namespace qmtest;

namespace {

using D = TExpressionDestination;

// Runs metric edits on glyphs of a real font and reads the outcome from the default master's
// layer. A test takes a glyph by name or makes one, links its metrics where needed, selects, takes
// a snapshot and hands the action to Run. The snapshot has to follow the preparation, since it
// stands for the state before the edit. Run ends with the edit applied, so the values read next
// are the edited ones. Where the order or number of records matters, a test reads the raw undo
// step through Data.
class MetricsActions : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    // Skipping in SetUp keeps the test body from running, so the tests use the document without
    // checking it.
    if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }

  // A new glyph at the end: one 100-unit square at aLSB, advance aAW.
  TGlyphContainer* NewGlyph(int aLSB, int aAW) {
    h.Doc().BeginUpdate();
    // An index equal to the count appends the glyph, which leaves the indices of the existing
    // glyphs alone.
    TGlyphContainer* glyph = h.Doc().InsertGlyphEx(int32_t(h.Doc().Count()));
    TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
    layer->Outline().Elements().AddPath(Square(aLSB, 0, 100));
    layer->Outline().Changed();
    // The right bearing is what remains of the advance: 500 - 40 - 100 = 360 for NewGlyph(40,
    // 500).
    layer->Metrics().InitAW(aAW);
    h.Doc().EndUpdate();
    return glyph;
  }
  // A fatal assertion cannot be used in a function that returns a value, so an unknown name is
  // reported and null still goes back to the caller.
  TGlyphContainer* Named(const char* aName) {
    TGlyphContainer* glyph = h.Glyph(QString::fromLatin1(aName));
    EXPECT_NE(glyph, nullptr) << aName;
    return glyph;
  }
  // Returns a reference into the layer, so a test that keeps it reads the current values after
  // each undo or redo.
  static TOutlineMetrics& M(TGlyphContainer* aGlyph) { return aGlyph->Layers().DefaultMaster()->Metrics(); }
  // Binds the metric to the text inside a document bracket, so the linked
  // metrics are worked out before the test takes its snapshot.
  void Link(TGlyphContainer* aGlyph, D aMetric, TExpressionTarget aTarget, const char* aText) {
    h.Doc().BeginUpdate();
    M(aGlyph).SetTarget(aMetric, aTarget);
    // With a null text just the target changes and the expression stays as it was.
    if (aText) M(aGlyph).SetExpression(aMetric, QString::fromLatin1(aText));
    h.Doc().EndUpdate();
  }

  // Perform, undo, redo, undo, then redo again so the test reads the state
  // after the edit.
  TActionHarness::TRoundTrip Run(TActionBase& aAction) {
    const auto trip = h.RoundTrip(aAction);
    // RoundTrip ends on an undo. Without a recorded step there is nothing of this action to redo.
    if (trip.Recorded) h.Manager.PerformRedo();
    return trip;
  }

  // The data block of the newest undo step (font target, no header fields).
  QByteArray Data() {
    const QByteArray step = h.LastUndoItem();
    // The Int32 at byte 14 is the offset of the data block. Within the block the tests read the
    // metric group at byte 0, the number of records at byte 5 and the first record's glyph index
    // at byte 9.
    return step.mid(Int32At(step, 14));
  }

  TActionHarness h;
};

// Horizontal layer-metrics record with empty expressions: 4+4+8+4+4+4+4+8.
constexpr int kHorizontalRecord = 40;

}  // namespace

TEST_F(MetricsActions, FixedWidthCentresTheGlyphTruncatingTheHalf) {
  struct Case {
    int AW, LSB;
  };
  // Half of the width gained goes to the left bearing: (600 - 500) / 2 = 50 gives 40 + 50 = 90,
  // and (600 - 501) / 2 = 49.5 is cut to 49 and gives 89. The old bearing counts, so the ink is
  // not simply put in the middle of the new width, where it would start at 250.
  for (const Case& c : {Case{500, 90}, Case{501, 89}}) {
    SCOPED_TRACE(c.AW);
    // A fresh glyph per case, so both start from a left bearing of 40.
    TGlyphContainer* glyph = NewGlyph(40, c.AW);
    h.Select({glyph->GlyphIndex()});
    h.SnapshotGlyphs({glyph->GlyphIndex()});
    TActionFontAutoMetrics action(&h.Doc(), TActionType::atFontAutoMetrics, TSelectionTarget::stFontGlyphs);
    action.AutoMetricsOption = TAutoMetricsOption::amoFixedWidth;
    action.AutoMetricsData.AdvanceWidth = 600;
    EXPECT_EQ(action.Name(), QStringLiteral("Auto Metrics"));
    EXPECT_TRUE(Run(action).Changed());
    EXPECT_EQ(M(glyph).IntValueLSB(), c.LSB);
    EXPECT_EQ(M(glyph).IntValueAW(), 600);
  }
}

TEST_F(MetricsActions, FixedBearingsMakeLinkedMetricsValuesAndUndoRestoresTheLinks) {
  TGlyphContainer* glyph = NewGlyph(40, 500);
  TOutlineMetrics& m = M(glyph);
  // Two kinds of link: the advance follows a text of its own, the left bearing follows the glyph
  // target without one. Both have to give way to plain values and both have to come back.
  Link(glyph, D::edAW, TExpressionTarget::etLayer, "500");
  Link(glyph, D::edLSB, TExpressionTarget::etGlyph, nullptr);
  h.Select({glyph->GlyphIndex()});
  h.SnapshotGlyphs({glyph->GlyphIndex()});
  TActionFontAutoMetrics action(&h.Doc(), TActionType::atFontAutoMetrics, TSelectionTarget::stFontGlyphs);
  action.AutoMetricsOption = TAutoMetricsOption::amoFixedBearings;
  action.AutoMetricsData.LeftSideBearing = 50;
  action.AutoMetricsData.RightSideBearing = 60;
  EXPECT_TRUE(Run(action).Changed());
  EXPECT_EQ(m.IntValueLSB(), 50);
  EXPECT_EQ(m.IntValueRSB(), 60);
  // 50 + 100 units of ink + 60; the linked 500 no longer has a say.
  EXPECT_EQ(m.IntValueAW(), 210);
  for (D d : {D::edLSB, D::edRSB, D::edAW}) EXPECT_EQ(m.Target(d), TExpressionTarget::etValue);
  // The expression text stays; only the target no longer uses it.
  EXPECT_EQ(m.Expression(D::edAW), QStringLiteral("500"));
  h.Manager.PerformUndo();
  EXPECT_EQ(m.Target(D::edAW), TExpressionTarget::etLayer);
  EXPECT_EQ(m.Target(D::edLSB), TExpressionTarget::etGlyph);
  EXPECT_EQ(m.Expression(D::edAW), QStringLiteral("500"));
  EXPECT_EQ(m.IntValueLSB(), 40);
  EXPECT_EQ(m.IntValueAW(), 500);
}

TEST_F(MetricsActions, FixedHeightSetsTheVerticalMetricsAndUndoes) {
  TGlyphContainer* glyph = Named("o");
  // Read before the edit, so that adding 300 is sure to change the height of this real glyph.
  const int ah = M(glyph).IntValueAH();
  h.Select({glyph->GlyphIndex()});
  h.SnapshotGlyphs({glyph->GlyphIndex()});
  TActionFontAutoMetrics action(&h.Doc(), TActionType::atFontAutoMetrics, TSelectionTarget::stFontGlyphs);
  action.AutoMetricsOption = TAutoMetricsOption::amoFixedHeight;
  action.AutoMetricsData.VerticalOffset = 100;
  action.AutoMetricsData.AdvanceHeight = ah + 300;
  EXPECT_TRUE(Run(action).Changed());
  EXPECT_EQ(M(glyph).IntValueAH(), ah + 300);
  // The vertical group is what the record holds.
  const QByteArray data = Data();
  // The record names its group by one property of it; gpTSB stands for the vertical metrics.
  EXPECT_EQ(Int32At(data, 0), int32_t(TGlyphProperty::gpTSB));
}

TEST_F(MetricsActions, AComponentGlyphIsDoneBeforeTheCompositeBuiltOnIt) {
  TGlyphContainer* composite = Named("Aacute");
  TGlyphContainer* base = Named("A");
  ASSERT_TRUE(composite && base);
  // The composite is named first on purpose, yet the base has to be recorded first. In the other
  // order, moving A would shift the parts of Aacute after its bearings had been set.
  h.Select({composite->GlyphIndex(), base->GlyphIndex()});
  h.SnapshotGlyphs({composite->GlyphIndex(), base->GlyphIndex()});
  TActionFontAutoMetrics action(&h.Doc(), TActionType::atFontAutoMetrics, TSelectionTarget::stFontGlyphs);
  action.AutoMetricsOption = TAutoMetricsOption::amoFixedBearings;
  action.AutoMetricsData.LeftSideBearing = 150;
  action.AutoMetricsData.RightSideBearing = 60;
  EXPECT_TRUE(Run(action).Changed());
  const QByteArray data = Data();
  EXPECT_EQ(Int32At(data, 5), 2);                                          // two records
  EXPECT_EQ(Int32At(data, 9), base->GlyphIndex());                         // pass 1
  // A record is 8 bytes and then the 40 of its metrics, so the second one starts at 9 + 48 = 57.
  EXPECT_EQ(Int32At(data, 9 + 8 + kHorizontalRecord), composite->GlyphIndex());  // pass 2
  // The composite's bearings were set on its box after the base moved.
  EXPECT_EQ(M(base).IntValueLSB(), 150);
  EXPECT_EQ(M(composite).IntValueLSB(), 150);
  EXPECT_EQ(M(composite).IntValueRSB(), 60);
}

TEST_F(MetricsActions, AChainThatNeverSettlesRecordsOnlyWhatWasDoneAndUndoesExactly) {
  TGlyphContainer* composite = Named("Aacute");
  TGlyphContainer* plain = Named("o");
  TGlyphContainer* base = Named("A");
  // A component left changing by an edit still running elsewhere (its
  // bracket open) never settles.
  h.Doc().BeginUpdate();
  // The base is not selected itself, but the composite waits for it, and the open bracket keeps it
  // marked as changing throughout the run.
  base->MarkChanging();
  h.Select({composite->GlyphIndex(), plain->GlyphIndex()});
  h.SnapshotGlyphs({composite->GlyphIndex(), plain->GlyphIndex()});
  TActionFontAutoMetrics action(&h.Doc(), TActionType::atFontAutoMetrics, TSelectionTarget::stFontGlyphs);
  action.AutoMetricsOption = TAutoMetricsOption::amoFixedBearings;
  action.AutoMetricsData.LeftSideBearing = 10;
  action.AutoMetricsData.RightSideBearing = 10;
  const int compositeLSB = M(composite).IntValueLSB();
  EXPECT_TRUE(Run(action).Changed());
  // The one record is the plain glyph's. The composite was given up, so it must not be counted, or
  // undo would read a record that is not there.
  EXPECT_EQ(Int32At(Data(), 5), 1);
  EXPECT_EQ(M(plain).IntValueLSB(), 10);
  EXPECT_EQ(M(composite).IntValueLSB(), compositeLSB);
  // Closed after the checks, because ending the bracket earlier could let the base settle and the
  // composite go through.
  h.Doc().EndUpdate();
}

TEST_F(MetricsActions, WholeFontSelectsEveryGlyph) {
  TActionFontAutoMetrics action(&h.Doc(), TActionType::atFontAutoMetrics, TSelectionTarget::stFontGlyphs);
  action.AutoMetricsOption = TAutoMetricsOption::amoFixedWidth;
  action.AutoMetricsData.AdvanceWidth = 1000;
  action.WholeFont = true;
  // A selection of one glyph, which WholeFont has to widen. Glyph o, outside it, is the sample
  // that shows the edit reached further.
  h.Select({3});
  TGlyphContainer* glyph = Named("o");
  h.SnapshotGlyphs({glyph->GlyphIndex()});
  EXPECT_TRUE(Run(action).Changed());
  EXPECT_EQ(h.Manager.SelectedGlyphList().Count(), int32_t(h.Doc().Count()));
  EXPECT_EQ(M(glyph).IntValueAW(), 1000);
}

TEST_F(MetricsActions, OpticalAutoMetricsSpaceTheSelectionInOneUndoStep) {
  // The basic Latin letters only: the whole font takes minutes in a test build.
  TIntegerList drop;
  // The code points are collected first and deleted together afterwards, so the character list
  // does not change while it is being walked.
  for (int32_t i = 0; i < h.Doc().Characters().Count(); ++i)
    if (h.Doc().Characters().GetItem(i)->Codepoint() > 0x7F) drop.Add(int32_t(h.Doc().Characters().GetItem(i)->Codepoint()));
  h.Doc().BeginUpdate();
  h.Doc().DeleteCharactersByCodepoint(drop);
  h.Doc().EndUpdate();
  TActionFontAutoMetrics action(&h.Doc(), TActionType::atFontAutoMetrics, TSelectionTarget::stFontGlyphs);
  action.AutoMetricsOption = TAutoMetricsOption::amoOpticalMetrics;
  // The settings are shared by the whole process, so the old values are kept here and put back
  // right after the run. That comes before the ASSERT below, which would leave the test early.
  const int32_t factor = AppSettings().AutoMetricsOpticalFactor, figures = AppSettings().AutoMetricsOpticalFigures;
  AppSettings().AutoMetricsOpticalFactor = 20;  // as the automatic metrics dialog stores them
  AppSettings().AutoMetricsOpticalFigures = 2;
  TGlyphContainer* o = Named("o");
  TGlyphContainer* n = Named("n");
  h.Select({o->GlyphIndex(), n->GlyphIndex()});
  h.SnapshotGlyphs({o->GlyphIndex(), n->GlyphIndex()});
  const int undo = h.Manager.UndoRedoRepeat().UndoCount();
  EXPECT_TRUE(Run(action).Changed());
  // Two glyphs are spaced, but a single undo takes both back.
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undo + 1);
  AppSettings().AutoMetricsOpticalFactor = factor;
  AppSettings().AutoMetricsOpticalFigures = figures;
  EXPECT_EQ(h.UI.Requests(QStringLiteral("progress: Generating metrics")).size(), 1);
  for (TGlyphContainer* glyph : {o, n}) {
    // The expected bearings come from the list the action computed itself. The test shows that
    // they were applied, not that they are particular numbers.
    const TCharMetrics* m = action.CharMetricsList().CharMetricsByCodePoint(glyph->PreferredCodePoint());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(M(glyph).IntValueLSB(), m->lsb);
    EXPECT_EQ(M(glyph).IntValueRSB(), m->rsb);
  }
  // The digit is still in the font but was not selected, so nothing was computed for it.
  EXPECT_EQ(action.CharMetricsList().CharMetricsByCodePoint('5'), nullptr);
}

TEST_F(MetricsActions, OpticalMetricsApplyTheGivenListByCodePoint) {
  TGlyphContainer* o = Named("o");
  TGlyphContainer* n = Named("n");
  TGlyphContainer* unmapped = NewGlyph(40, 500);
  TCharMetricsObjectList list;
  list.SetLSB('o', 33);
  list.SetRSB('o', 44);
  // Setting one side creates the entry, and its untouched lsb is applied as 0 rather than skipped.
  list.SetRSB('n', 21);  // its lsb stays 0
  // An entry whose code point stands for no glyph here; it must not upset the run.
  list.SetRSB(0x10FFFF, 5);
  // Linked so that the list has an expression to remove. Fixed bearings keep the text, but this
  // edit empties it.
  Link(o, D::edLSB, TExpressionTarget::etLayer, "n");
  // The width of the ink, which the edit must not alter; the new advance is then 0 + nWidth + 21.
  const int nWidth = M(n).IntValueAW() - M(n).IntValueLSB() - M(n).IntValueRSB();
  TActionFontOpticalMetrics action(&h.Doc(), TActionType::atFontOpticalMetrics, TSelectionTarget::stFontGlyphs);
  action.CharMetricsList = &list;
  EXPECT_EQ(action.Name(), QStringLiteral("Optical Metrics"));
  // The selection does not limit this edit: n is not selected and still gets its bearings, because
  // the list decides.
  h.Select({o->GlyphIndex()});
  h.SnapshotGlyphs({o->GlyphIndex(), n->GlyphIndex(), unmapped->GlyphIndex()});
  EXPECT_TRUE(Run(action).Changed());
  EXPECT_EQ(M(o).IntValueLSB(), 33);
  EXPECT_EQ(M(o).IntValueRSB(), 44);
  EXPECT_TRUE(M(o).Expression(D::edLSB).isEmpty());
  EXPECT_EQ(M(n).IntValueLSB(), 0);
  EXPECT_EQ(M(n).IntValueRSB(), 21);
  EXPECT_EQ(M(n).IntValueAW(), nWidth + 21);
  // A glyph without a code point finds no entry and keeps its metrics.
  EXPECT_EQ(M(unmapped).IntValueLSB(), 40);
  EXPECT_EQ(M(unmapped).IntValueAW(), 500);
  // Every glyph of the font is recorded, changed or not.
  EXPECT_EQ(Int32At(Data(), 5), int32_t(h.Doc().Count()));
}

TEST_F(MetricsActions, LayerAutoMetricsFollowTheEm) {
  struct Case {
    int Em, Bearing, MarkGap;
  };
  TGlyphContainer* base = Named("o");
  TGlyphContainer* mark = h.Doc().Items(h.Doc().GlyphIndexByCodepoint(0x0301));
  ASSERT_TRUE(mark->IsMarkEx());
  // The numbers do not scale straight with the em: 2% of 1100 would be 22, not 24, and 2% of 2048
  // is 40.96, not 40. Bearing and gap keep the ratio 2 to 5 in all three cases.
  for (const Case& c : {Case{1000, 20, 50}, Case{2048, 40, 100}, Case{1100, 24, 60}}) {
    SCOPED_TRACE(c.Em);
    // Just the em value is changed. The outlines are not scaled, so the differences between the
    // cases come from the em alone.
    h.Doc().GlobalMetrics().fUnitsPerEm = c.Em;
    for (TGlyphContainer* glyph : {base, mark}) {
      // The edit works on the active layer, so base and mark are selected and run one after the
      // other.
      h.Select({glyph->GlyphIndex()});
      h.SnapshotGlyphs({glyph->GlyphIndex()});
      TActionLayerAutoMetrics action(&h.Doc(), TActionType::atOutlineAutoMetrics, TSelectionTarget::stActiveLayer);
      EXPECT_EQ(action.Name(), QStringLiteral("Layer - Auto Metrics"));
      Run(action);
    }
    EXPECT_EQ(M(base).IntValueLSB(), c.Bearing);
    EXPECT_EQ(M(base).IntValueRSB(), c.Bearing);
    // A mark takes no room of its own. With an advance of 0, ink that ends at -50 has a right
    // bearing of 0 - (-50) = 50.
    EXPECT_EQ(M(mark).IntValueAW(), 0);
    EXPECT_EQ(M(mark).IntValueRSB(), c.MarkGap);  // the ink ends that far left of the origin
  }
}

TEST_F(MetricsActions, LayerPropertyTakesANumberAnExpressionOrAReset) {
  struct Case {
    const char* Name;
    TGlyphProperty Property;
    const char* Value;
    D Metric;
    TExpressionTarget Target;
    int Expected;  // the metric's value after the edit (-1: the expression's)
    D Plain;       // the metric that becomes a plain value
  };
  // Advance, bearings and ink width are tied together, so setting one metric needs another to give
  // way. A right bearing frees the advance, and an advance frees the right bearing. The -1 rows
  // depend on the font's own o and n.
  const Case cases[] = {
      {"reset keeps the value", TGlyphProperty::gpLSB, "#", D::edLSB, TExpressionTarget::etValue, 40, D::edLSB},
      {"number", TGlyphProperty::gpLSB, "120", D::edLSB, TExpressionTarget::etValue, 120, D::edLSB},
      {"expression", TGlyphProperty::gpLSB, "o+5", D::edLSB, TExpressionTarget::etLayer, -1, D::edRSB},
      {"rsb makes aw plain", TGlyphProperty::gpRSB, "70", D::edRSB, TExpressionTarget::etValue, 70, D::edAW},
      {"aw makes rsb plain", TGlyphProperty::gpAW, "700", D::edAW, TExpressionTarget::etValue, 700, D::edRSB},
      {"aw expression", TGlyphProperty::gpAW, "n", D::edAW, TExpressionTarget::etLayer, -1, D::edRSB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGlyphContainer* glyph = NewGlyph(40, 500);
    TOutlineMetrics& m = M(glyph);
    // The metric under test starts out linked to the text 40, so a number or a reset has a link to
    // break. For the reset, 40 is also the value that has to survive.
    Link(glyph, c.Metric, TExpressionTarget::etLayer, "40");
    h.Select({glyph->GlyphIndex()});
    h.SnapshotGlyphs({glyph->GlyphIndex()});
    TActionLayerPropertyChange action(&h.Doc(), TActionType::atLayerPropertyChange, TSelectionTarget::stFontGlyphs);
    action.GlyphProperty = c.Property;
    // The text decides the kind of edit: # resets, digits set a value and anything else here
    // becomes an expression.
    action.ValueStr = QString::fromLatin1(c.Value);
    EXPECT_TRUE(Run(action).Changed());
    EXPECT_EQ(m.Target(c.Metric), c.Target);
    EXPECT_EQ(m.Target(c.Plain), TExpressionTarget::etValue);
    if (c.Target == TExpressionTarget::etLayer) {
      EXPECT_EQ(m.Expression(c.Metric), QString::fromLatin1(c.Value));
    }
    const int value = c.Metric == D::edLSB ? m.IntValueLSB() : c.Metric == D::edRSB ? m.IntValueRSB() : m.IntValueAW();
    // For expressions the target and the text have been checked already; the value itself is left
    // open.
    if (c.Expected >= 0) {
      EXPECT_EQ(value, c.Expected);
    }
  }
  TActionLayerPropertyChange rsb(&h.Doc(), TActionType::atLayerPropertyChange, TSelectionTarget::stFontGlyphs);
  rsb.GlyphProperty = TGlyphProperty::gpRSB;
  EXPECT_EQ(rsb.Name(), QStringLiteral("Set Right Side-bearing"));
  // gpNote has no caption of its own in this action and falls back to the general one. Neither
  // name needs the action to be run.
  rsb.GlyphProperty = TGlyphProperty::gpNote;
  EXPECT_EQ(rsb.Name(), QStringLiteral("Set Layer Property"));
}
