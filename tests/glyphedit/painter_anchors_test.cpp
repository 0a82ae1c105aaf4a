// Anchors, their labels and the anchor cloud as the painter draws them, and
// where the cloud's marks come from (a committed placement file).
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "glyphedit/glyphedit.painterlabels.h"
#include "glyphtools/anchors/anchordata.h"
#include "glyphtools/anchors/cloudsource.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.gpos.anchors.h"
#include "paintergolden.h"
#include "painterharness.h"
#include "shaping/shaping.unicodescripts.h"
#include "support/documentedit.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Each case fills labels as the painter would and reads back the y that RepositionLabels chose. A
// label moves down only when it is nearer than h vertically and the horizontal gap is smaller than
// a label's width. In the third case the gap is 60, so the width of 70 causes the move although 20
// would not.
TEST(AnchorLabels, StackedWhenCloseInBothDirections) {
  struct Case {
    const char* name;
    std::vector<QPointF> at;
    std::vector<double> widths;
    std::vector<double> expectedY;  // in sorted order
  };
  // The height itself is the limit, and it is exclusive: labels at y 100 and 112 are exactly 12
  // apart and both stay. In the last case 101 moves to 116, which then collides with the label
  // already at 116 and sends that one to 131.
  const double h = 12;  // moves by Round(15) = 15
  const Case cases[] = {
      {"10 px apart on one line", {{110, 100}, {100, 100}}, {40, 40}, {100, 115}},
      {"far apart", {{100, 100}, {200, 100}}, {40, 40}, {100, 100}},
      {"the wider one counts", {{100, 100}, {160, 100}}, {70, 20}, {100, 115}},
      {"a line lower", {{100, 100}, {100, 112}}, {40, 40}, {100, 112}},
      {"a moved label meets the next", {{100, 100}, {100, 101}, {100, 116}}, {40, 40, 40}, {100, 116, 131}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TAnchorLabel> labels;
    for (size_t i = 0; i < c.at.size(); ++i) {
      TAnchorLabel label;
      label.vPointOrg = c.at[i];
      // A position no case expects, so a label that RepositionLabels leaves unplaced shows up as y
      // -1 in the comparison.
      label.vPointUse = QPointF(-1, -1);
      label.vTextWidth = c.widths[i];
      labels.push_back(label);
    }
    RepositionLabels(labels, h);
    std::vector<double> ys;
    // RepositionLabels reorders the vector in place, so the results are read in its sorted order
    // and not in the order of c.at.
    for (const TAnchorLabel& l : labels) ys.push_back(l.vPointUse.y());
    EXPECT_EQ(ys, c.expectedY);
  }
}

TEST(AnchorCloud, OriginNames) {
  EXPECT_EQ(TSACloudSource::OriginName(TSACloudOrigin::coNone), QStringLiteral("none"));
  EXPECT_EQ(TSACloudSource::OriginName(TSACloudOrigin::coData), QStringLiteral("data"));
  EXPECT_EQ(TSACloudSource::OriginName(TSACloudOrigin::coFallbackEmpty), QStringLiteral("fallback (broad support)"));
  EXPECT_EQ(TSACloudSource::OriginName(TSACloudOrigin::coFallbackAbsent),
            QStringLiteral("fallback (listed marks absent)"));
  EXPECT_EQ(TSACloudSource::OriginName(TSACloudOrigin::coAnchorName),
            QStringLiteral("font members of this anchor class"));
  // A value outside the enumeration must still give a usable name, here the same one as coNone.
  EXPECT_EQ(TSACloudSource::OriginName(static_cast<TSACloudOrigin>(42)), QStringLiteral("none"));
}

}  // namespace

namespace qmtest {

// Adds anchors, placement data and a script table to the painter harness. Tests put anchors into
// the document with Anchor, then either ask TSACloudSource directly through Marks or paint and
// read the recorded drawing calls.
class PainterAnchorTest : public PainterTest {
 public:
  void SetUp() override {
    // The glyphs' scripts come from the Unicode data: the Latin capitals do.
    if (!UnicodeScripts) {
      fScripts.LoadFromStrings({QStringLiteral("0041..005A    ; Latin # L&  [26] LATIN CAPITAL LETTER A")});
      // The global is filled only when nobody has set it, and then points into this fixture, so
      // TearDown has to take it back.
      UnicodeScripts = &fScripts;
    }
    PainterTest::SetUp();
    // A skip raised in the base SetUp returns from that function only; without this check the rest
    // would run for a skipped test.
    if (IsSkipped()) return;
    ASSERT_TRUE(Data.LoadFromFile(FixturePath(QStringLiteral("glyphedit/cloud_anchor_data.json"))))
        << Data.Errors().join(QLatin1Char('\n')).toStdString();
    // Switched on for each test, because some tests end with one of the two switched off.
    AppSettings().ShowAnchors = true;
    AppSettings().ShowAnchorCloud = true;
  }
  TAnchorClass* Class(const char* aName) {
    return h.Doc().FeatureSet().AnchorClasses().ForceClass(QString::fromLatin1(aName));
  }
  // Anchors of aGlyph's set of that class and side, one per component.
  void Anchor(const char* aGlyph, const char* aClass, bool aMark, std::vector<QPoint> aAt) {
    TGlyphContainer* g = h.Glyph(QString::fromLatin1(aGlyph));
    // A fatal assertion leaves this helper only, so the calling test carries on without the
    // anchor, though it is marked as failed. It also requires the helper to return void.
    ASSERT_NE(g, nullptr);
    TVarAnchorSet* set = h.Doc().FeatureSet().Anchors().ForceAnchorSet(g, Class(aClass), aMark);
    TVarAnchorLayerPrimary* layer = set->AnchorsLayers().ForceMaster(h.Doc().FontMasters().DefaultMaster());
    for (size_t i = 0; i < aAt.size(); ++i) {
      // The position in aAt is the component index: five points give anchors 0 to 4.
      TOTGPOSAnchor* a = layer->Anchors().ForceAnchor(int32_t(i));
      a->IsNULL = false;
      // Coordinates are narrowed to 16 bits, so test points must lie within -32768 to 32767.
      a->XCoord = int16_t(aAt[i].x());
      a->YCoord = int16_t(aAt[i].y());
    }
  }
  std::vector<TGlyphContainer*> Marks(const char* aBase, const char* aClass, TSACloudOrigin& aOrigin,
                                      const TSAAnchorData* aData) {
    // Starts with a null entry so that a call which fails to clear the list is noticed: the checks
    // for an empty result would fail.
    std::vector<TGlyphContainer*> marks{nullptr};
    aOrigin = TSACloudSource::MarksForAnchor(aData, &h.Doc(), h.Glyph(QString::fromLatin1(aBase)), Class(aClass), marks);
    return marks;
  }
  std::vector<QString> Names(const std::vector<TGlyphContainer*>& aGlyphs) {
    std::vector<QString> out;
    for (TGlyphContainer* g : aGlyphs) out.push_back(g->Name());
    return out;
  }
  std::vector<TPaintRecord> CloudFills() const {
    // Cloud fills are recognised by colour alone: the RGB of the setting with alpha 0x20. A
    // setting of 0xFF808080 would be looked for as 0x20808080.
    const TAlphaColor colour = (AppSettings().KerningColorAnchorCloud & 0x00FFFFFFu) | 0x20000000u;
    std::vector<TPaintRecord> out;
    for (const TPaintRecord& r : In('E', TPaintKind::FillPath))
      if (r.Color == colour) out.push_back(r);
    return out;
  }

  void TearDown() override {
    PainterTest::TearDown();
    // The table dies with this fixture object, so the global must not keep pointing at it. A table
    // installed by someone else is left alone.
    if (UnicodeScripts == &fScripts) UnicodeScripts = nullptr;
  }
  double PathLeft() {
    // Left edge of the outline in font units. The tests that use it paint at one pixel per unit,
    // so it can be added to pixel positions directly.
    return h.Glyph(QStringLiteral("path"))->Layers().DefaultMaster()->Outline().BoundingBox().Left;
  }

  TSAAnchorData Data;
  TUnicodeScripts fScripts;
};

TEST_F(PainterAnchorTest, WhereTheCloudsMarksComeFrom) {
  for (const char* mark : {"path", "twosquares", "zero", "composite"}) {
    Anchor(mark, "top", true, {{300, 0}});
    Anchor(mark, "bottom", true, {{300, 500}});
  }
  // Just two of the four marks get this class, which lets the lookup by class be told apart from
  // the fallback lists.
  Anchor("path", "middle", true, {{0, 0}});
  Anchor("zero", "middle", true, {{0, 0}});
  TSACloudOrigin origin;
  // Listed for "A": "path" by name, "tildecomb" by its code point (U+0045 is
  // "zero"), "nosuch" nowhere.
  EXPECT_EQ(Names(Marks("square", "top", origin, &Data)), (std::vector<QString>{"path", "zero"}));
  // Marks fills origin, so it is checked in a statement of its own after the call.
  EXPECT_EQ(origin, TSACloudOrigin::coData);
  // Listed but absent: the script's fallback, at most three.
  EXPECT_EQ(Names(Marks("square", "bottom", origin, &Data)), (std::vector<QString>{"path", "twosquares", "zero"}));
  EXPECT_EQ(origin, TSACloudOrigin::coFallbackAbsent);
  // Not listed: the fallback without the base itself.
  EXPECT_EQ(Names(Marks("twosquares", "bottom", origin, &Data)), (std::vector<QString>{"path", "zero", "composite"}));
  EXPECT_EQ(origin, TSACloudOrigin::coFallbackEmpty);
  // No fallback for the class: the font's marks of the class and script.
  EXPECT_EQ(Names(Marks("square", "middle", origin, &Data)), (std::vector<QString>{"path", "zero"}));
  EXPECT_EQ(origin, TSACloudOrigin::coAnchorName);
  EXPECT_TRUE(Marks("square", "nothing", origin, &Data).empty());
  EXPECT_EQ(origin, TSACloudOrigin::coNone);
  // No data loaded: none at all.
  EXPECT_TRUE(Marks("square", "top", origin, nullptr).empty());
  EXPECT_EQ(origin, TSACloudOrigin::coNone);
  // Never loaded, it must behave like a null pointer: no marks, even though the font has marks of
  // class "top".
  TSAAnchorData empty;
  EXPECT_TRUE(Marks("square", "top", origin, &empty).empty());
  EXPECT_EQ(origin, TSACloudOrigin::coNone);
}

TEST_F(PainterAnchorTest, AnchorsWithLabelsStacked) {
  Anchor("square", "top", false, {{350, 500}});
  Anchor("square", "bottom", false, {{360, 500}});
  Anchor("square", "stroke", true, {{100, 0}});
  Paint();
  auto indicators = In('E', TPaintKind::Indicator);
  ASSERT_EQ(indicators.size(), 3u);
  // For an indicator the Alignment field of the record tells the picture: 0 is the plain one, 1
  // the selected one.
  for (const TPaintRecord& r : indicators) EXPECT_EQ(r.Alignment, 0);
  // Hides the harness member h for the rest of this test, hence this->h further down.
  const double h = P.AnchorLabelLineHeight();
  ASSERT_GT(h, 0);
  std::map<QString, TPaintRecord> labels;
  for (const TPaintRecord& r : In('E', TPaintKind::Text)) labels[r.Text] = r;
  // Checked before the lookups below, since operator[] would silently insert an empty record for a
  // missing label. An anchor of the mark side carries the suffix "[M]".
  ASSERT_TRUE(labels.count("top") && labels.count("bottom") && labels.count("stroke [M]"));
  // (350, 500) is pixel (450, 400): the label 2 px left, a line up; the
  // one 10 px right of it stacked 1.25 lines lower.
  EXPECT_EQ(labels["top"].P1, QPointF(448, 400 - h - 200));
  // Pixel x is 360 + 100 - 2 = 458. The drop is rounded to whole pixels, so a line height of 12
  // would give 15.
  EXPECT_EQ(labels["bottom"].P1, QPointF(458, 400 - h + std::nearbyint(1.25 * h) - 200));
  EXPECT_EQ(labels["top"].Color, 0xFF808080u);
  EXPECT_EQ(labels["top"].Alignment, int(Qt::AlignLeft | Qt::AlignVCenter));

  // A selected anchor: the selected picture; dragged with the elements.
  qmtest::Edit(this->h.Doc(), [&] { glyph->Layers().AnchorSelection().AddSelection(Class("top")->Id, false, 0); });
  Drag.StartFrom({0, 0});
  Drag.SetEndPoint({20, -10});
  P.fGlyphMode = TGlyphMode::GM_MoveElementsStarted;
  Paint();
  bool found = false;
  for (const TPaintRecord& r : In('E', TPaintKind::Indicator))
    if (r.Alignment == 1) {
      found = true;
      // The drag is in font units with y upwards: (350, 500) plus (20, -10) is (370, 490), which
      // is pixel (470, 410).
      EXPECT_EQ(r.P1, QPointF(470, 410));
    }
  // Without this the test would pass when no selected indicator was drawn at all.
  EXPECT_TRUE(found);

  // Switched off: nothing.
  AppSettings().ShowAnchors = false;
  Paint();
  EXPECT_TRUE(In('E', TPaintKind::Indicator).empty());
}

TEST_F(PainterAnchorTest, CloudAroundTheSelectedBaseAnchor) {
  Anchor("square", "top", false, {{350, 500}});
  Anchor("path", "top", true, {{300, 0}});
  P.fAnchorData = &Data;
  Paint();
  EXPECT_TRUE(CloudFills().empty());  // nothing selected
  qmtest::Edit(h.Doc(), [&] { glyph->Layers().AnchorSelection().AddSelection(Class("top")->Id, false, 0); });
  Paint();
  auto fills = CloudFills();
  // The placement data also yields "zero" for this base and class, but here "zero" has no such
  // anchor, so one fill remains.
  ASSERT_EQ(fills.size(), 1u);
  // "path" placed with its anchor on (350, 500): its origin at font
  // (50, 500), pixel (150, 400).
  EXPECT_DOUBLE_EQ(fills[0].Bounds.left(), 150 + PathLeft());
  EXPECT_DOUBLE_EQ(fills[0].Bounds.bottom(), 400);
  // Following the dragged anchor.
  Drag.StartFrom({0, 0});
  Drag.SetEndPoint({10, 0});
  P.fGlyphMode = TGlyphMode::GM_MoveAnchorStarted;
  Paint();
  fills = CloudFills();
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_DOUBLE_EQ(fills[0].Bounds.left(), 160 + PathLeft());
  // Without placement data, or with the cloud switched off: none.
  P.fGlyphMode = TGlyphMode::GM_None;
  P.fAnchorData = nullptr;
  Paint();
  EXPECT_TRUE(CloudFills().empty());
  P.fAnchorData = &Data;
  AppSettings().ShowAnchorCloud = false;
  Paint();
  EXPECT_TRUE(CloudFills().empty());
}

TEST_F(PainterAnchorTest, LigatureCloudsForItsUsedComponentsOnly) {
  glyph = Show("twosquares");
  qmtest::Edit(h.Doc(), [&] {
    glyph->SetOTType(TGlyphOpenTypeType::gotLigature);
    // Fewer components than the five anchors set below, so anchors 3 and 4 are left over and must
    // get no cloud.
    glyph->SetLigaCompCount(3);
  });
  Anchor("twosquares", "top", false, {{100, 300}, {200, 300}, {300, 300}, {400, 300}, {500, 300}});
  Anchor("path", "top", true, {{300, 0}});
  // Selecting the anchor of component 0 is enough to bring up the clouds of all three components.
  qmtest::Edit(h.Doc(), [&] { glyph->Layers().AnchorSelection().AddSelection(Class("top")->Id, false, 0); });
  P.fAnchorData = &Data;
  Paint();
  std::vector<double> lefts;
  for (const TPaintRecord& r : CloudFills()) lefts.push_back(r.Bounds.left());
  // Each "path" at its anchor minus (300, 0): anchors 0, 1 and 2 only.
  const double l = PathLeft();
  // Anchor 0 at x 100 puts the origin of "path" at 100 - 300 = -200, which is pixel -100; the next
  // two follow 100 px apart. The comparison also fixes the drawing order.
  EXPECT_EQ(lefts, (std::vector<double>{l - 100, l, l + 100}));
}

}  // namespace qmtest

namespace qmtest {

// Golden grabs: three anchors (two with stacked labels, whose text is left
// out) and the cloud of the selected one.
TEST_F(PainterAnchorTest, GoldenAnchorsAndTheirCloud) {
  Anchor("square", "top", false, {{350, 500}});
  Anchor("square", "bottom", false, {{380, 500}});
  Anchor("square", "stroke", true, {{100, 0}});
  Anchor("path", "top", true, {{300, 0}});
  qmtest::Edit(h.Doc(), [&] { glyph->Layers().AnchorSelection().AddSelection(Class("top")->Id, false, 0); });
  P.fAnchorData = &Data;
  for (double ratio : {1.0, 1.5}) {
    // Zoom grows with the pixel ratio while the frame size passed stays the same, and each ratio
    // is compared with its own golden.
    F().Zoom = 0.4 * ratio;
    F().H = -100;
    F().V = -1100;
    Prepare();
    EXPECT_TRUE(MatchesGolden(GoldenFrame(P, QSize(300, 480), ratio), "anchors", ratio));
  }
}

}  // namespace qmtest
