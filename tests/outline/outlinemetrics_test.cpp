// Layer metrics: side bearings from the outline's boxes, the setters that
// move the outline or the advance, both stream forms, and the metrics bound
// to expressions across glyphs.
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "document/glyphcontainer.h"
#include "foundation/classes.streams.h"
#include "outline/layertesthelpers.h"

using namespace qm;
using namespace qmtest;
using D = TExpressionDestination;

namespace {

class OutlineMetricsTest : public ::testing::Test {
 protected:
  TLayerFont F;

  // A layer whose ink spans x 50..450 (y 0..700), advance 500.
  TGlyphLayerMaster* Glyph(const char* aName, double aLeft = 50, double aRight = 450, double aWidth = 500) {
    TGlyphContainer* g = F.AddGlyph(QString::fromLatin1(aName));
    TGlyphLayerMaster* layer = F.Layer(g);
    AddRect(layer->Outline().Elements(), aLeft, 0, aRight, 700);
    layer->Metrics().InitAW(aWidth);
    return layer;
  }

  // One update pass of the document over the glyph's linked metrics.
  void Update(TGlyphLayerMaster* aLayer) {
    F.Font.BeginUpdate();
    UpdateGlyphLinkedMetrics(*aLayer->Glyph(), false);
    F.Font.EndUpdate();
  }

  static void Bind(TOutlineMetrics& m, D aMetric, const char* aText) {
    m.SetTarget(aMetric, TExpressionTarget::etLayer);
    m.SetExpression(aMetric, QString::fromLatin1(aText));
  }
};

}  // namespace

TEST_F(OutlineMetricsTest, BearingsComeFromTheInkAndSettersMoveTheOutline) {
  TGlyphLayerMaster* a = Glyph("a");
  TOutlineMetrics& m = a->Metrics();
  EXPECT_EQ(m.IntValueLSB(), 50);
  EXPECT_EQ(m.IntValueRSB(), 50);
  EXPECT_EQ(m.ValueTSB(), -700);
  m.SetLSBValueQM14(80);
  EXPECT_TRUE(SameRect(a->Outline().BoundingBoxInk(), {80, 0, 480, 700}));
  EXPECT_EQ(m.ValueAW(), 530);
  EXPECT_EQ(m.IntValueRSB(), 50);
  EXPECT_EQ(m.HorizontalOffset(), 0);
  m.InitSB(10, 20);
  EXPECT_EQ(m.IntValueLSB(), 10);
  EXPECT_EQ(m.ValueAW(), 430);
  m.SetRSBValueQM14(5);
  EXPECT_EQ(m.ValueAW(), 415);
  m.InitAW(-3);
  EXPECT_EQ(m.ValueAW(), 0);

  int changes = 0;
  m.SetOnChange([&](TOutlineMetrics*) { ++changes; });
  m.InitAW(100);
  EXPECT_EQ(changes, 1);
  m.InitAW(100 + 5e-5);
  EXPECT_EQ(changes, 1);
  m.SetExpression(D::edLSB, QStringLiteral("  base() \t"));
  EXPECT_EQ(m.Expression(D::edLSB), QStringLiteral("base()"));
  EXPECT_EQ(changes, 2);
  m.SetExpression(D::edLSB, QStringLiteral("base()"));
  EXPECT_EQ(changes, 2);
  m.SetTarget(D::edLSB, TExpressionTarget::etReset);
  EXPECT_EQ(m.Target(D::edLSB), TExpressionTarget::etValue);
  EXPECT_EQ(changes, 2);

  // A legacy bearing is applied only when it differs by more than half a unit.
  m.SetOnChange(nullptr);
  const double left = a->Outline().BoundingBoxInk().Left;
  m.InitMetricsQM13(left + 0.5, 100);
  m.FixLSB();
  EXPECT_EQ(a->Outline().BoundingBoxInk().Left, left);
  m.InitMetricsQM13(left + 0.75, 100);
  m.FixLSB();
  EXPECT_DOUBLE_EQ(a->Outline().BoundingBoxInk().Left, left + 0.75);

  // Vertical: the origin moves, the bottom bearing stays.
  m.InitVerticalMetricsOffset(-200, 1000);
  EXPECT_EQ(m.VerticalOffset(), 800);
  EXPECT_EQ(m.ValueAH(), 1000);
  EXPECT_EQ(m.IntValueTSB(), 100);
  EXPECT_EQ(m.IntValueBSB(), 200);
  m.SetTSBValueQM14(150);
  EXPECT_EQ(m.IntValueTSB(), 150);
  EXPECT_EQ(m.IntValueBSB(), 200);
}

TEST_F(OutlineMetricsTest, ProjectFormIsFixedAndOlderVersionsReadLess) {
  TGlyphLayerMaster* a = Glyph("a");
  TMemoryStream s;
  a->Metrics().SaveToStreamQM14(s);
  ASSERT_EQ(s.Size(), 46);
  const QByteArray bytes = s.Bytes();
  EXPECT_EQ(bytes.right(6), QByteArray(6, '\x02'));
  EXPECT_EQ(bytes.mid(4, 4), QByteArray::fromHex("00 00 fa 43"));  // 500.0f

  TGlyphLayerMaster* b = Glyph("b", 0, 100, 200);
  TOutlineMetrics& m = b->Metrics();
  m.SetTarget(D::edRSB, TExpressionTarget::etLayer);
  m.SetExpression(D::edRSB, QStringLiteral("keep"));
  s.SetPosition(0);
  m.LoadFromStreamQM14(s, 5);
  EXPECT_EQ(s.Position(), 16);
  EXPECT_EQ(m.ValueAW(), 500);
  EXPECT_EQ(m.Expression(D::edRSB), QStringLiteral("keep"));
  EXPECT_EQ(m.Target(D::edRSB), TExpressionTarget::etLayer);
  s.SetPosition(0);
  m.LoadFromStreamQM14(s, 24);
  EXPECT_EQ(s.Position(), 46);
  EXPECT_EQ(m.Expression(D::edRSB), QString());
  EXPECT_EQ(m.Target(D::edRSB), TExpressionTarget::etValue);

  // A stored origin offset moves the outline instead.
  TMemoryStream shifted;
  WriteSingle(shifted, 25);
  WriteSingle(shifted, 300);
  WriteSingle(shifted, 0);
  WriteSingle(shifted, 0);
  shifted.SetPosition(0);
  m.LoadFromStreamQM14(shifted, 5);
  EXPECT_EQ(m.HorizontalOffset(), 0);
  EXPECT_EQ(b->Outline().BoundingBoxInk().Left, 25);

  // A truncated record changes nothing.
  TMemoryStream shortForm(bytes.left(30));
  m.SetExpression(D::edAW, QStringLiteral("x"));
  EXPECT_THROW(m.LoadFromStreamQM14(shortForm, 24), EReadError);
  EXPECT_EQ(m.Expression(D::edAW), QStringLiteral("x"));
  EXPECT_EQ(m.ValueAW(), 300);
}

TEST_F(OutlineMetricsTest, UniversalFormAppliesTheChosenMetricsAndDropsTheirBindings) {
  TGlyphLayerMaster* a = Glyph("a");
  Bind(a->Metrics(), D::edTSB, "5");
  TMemoryStream s;
  a->Metrics().SaveToUniversalStream(s);

  TGlyphLayerMaster* b = Glyph("b", 10, 410, 450);
  TOutlineMetrics& m = b->Metrics();
  Bind(m, D::edLSB, "A");
  s.SetPosition(0);
  m.LoadFromUniversalStream(s, 1.0, {TGlyphPropertyFlag::gpMetrics}, {TMetricsPropertyFlag::mpLSB});
  EXPECT_EQ(m.IntValueLSB(), 50);
  EXPECT_EQ(m.ValueAW(), 490);
  EXPECT_EQ(m.Target(D::edLSB), TExpressionTarget::etValue);
  EXPECT_EQ(m.Target(D::edTSB), TExpressionTarget::etValue);

  s.SetPosition(0);
  m.LoadFromUniversalStream(s, 2.0, {TGlyphPropertyFlag::gpMetrics, TGlyphPropertyFlag::gpExpressions},
                            {TMetricsPropertyFlag::mpLSB, TMetricsPropertyFlag::mpAW});
  EXPECT_EQ(m.IntValueLSB(), 100);
  EXPECT_EQ(m.ValueAW(), 1000);
  // The expressions replace the applied targets.
  EXPECT_EQ(m.Target(D::edTSB), TExpressionTarget::etLayer);
  EXPECT_EQ(m.Expression(D::edTSB), QStringLiteral("5"));
}

TEST_F(OutlineMetricsTest, LinkedMetricsFollowOtherGlyphsAndFailSafely) {
  Glyph("A");
  TGlyphLayerMaster* b = Glyph("B", 0, 300, 400);
  TOutlineMetrics& m = b->Metrics();
  struct TCase {
    const char* Text;
    bool Valid;
    int Lsb;  // after the pass
  };
  for (const TCase& c : {TCase{"A", true, 50}, TCase{"A + 10", true, 60}, TCase{"A-10", false, 60},
                         TCase{"lsb", false, 60}, TCase{"lsb()", false, 60}, TCase{"rsb()", true, 100},
                         TCase{"lsb(A) * 2", true, 100},
                         TCase{"aw(A) / 10", true, 50}, TCase{"bl(A)", true, 50}, TCase{"lsb(A, Nowhere)", false, 50},
                         TCase{"lsb(A, Regular)", true, 50}, TCase{"lsb(A,B,C)", false, 50}}) {
    Bind(m, D::edLSB, c.Text);
    Update(b);
    EXPECT_EQ(m.ExpressionValid(D::edLSB), c.Valid) << c.Text;
    EXPECT_EQ(m.IntValueLSB(), c.Lsb) << c.Text;
  }
  // The width stays with the outline: LSB moves add to the advance.
  EXPECT_EQ(m.IntValueRSB(), 100);

  // LSB and RSB both bound leave the width over-determined.
  Bind(m, D::edLSB, "10");
  Bind(m, D::edRSB, "20");
  Bind(m, D::edAW, "999");
  Update(b);
  EXPECT_FALSE(m.ExpressionValid(D::edAW));
  EXPECT_EQ(m.IntValueLSB(), 10);
  EXPECT_EQ(m.IntValueRSB(), 20);
  EXPECT_EQ(m.IntValueAW(), 330);
  m.ClearInvalidExpressions();
  EXPECT_EQ(m.Target(D::edAW), TExpressionTarget::etValue);
  EXPECT_EQ(m.Target(D::edRSB), TExpressionTarget::etLayer);

  // RSB and AW bound, LSB not: the outline moves to keep the bound RSB.
  m.SetTarget(D::edLSB, TExpressionTarget::etValue);
  Bind(m, D::edAW, "500");
  Update(b);
  EXPECT_EQ(m.IntValueAW(), 500);
  EXPECT_EQ(m.IntValueRSB(), 20);
  EXPECT_EQ(m.IntValueLSB(), 500 - 20 - 300);

  // "snap" measures vertical bearings against a font metric only.
  F.Master()->Metrics().xHeight = 500;
  Bind(m, D::edTSB, "snap(xheight)");
  Bind(m, D::edLSB, "snap(xheight)");
  m.SetTarget(D::edRSB, TExpressionTarget::etValue);
  m.SetTarget(D::edAW, TExpressionTarget::etValue);
  m.InitAH(1000);
  Update(b);
  EXPECT_FALSE(m.ExpressionValid(D::edLSB));
  EXPECT_TRUE(m.ExpressionValid(D::edTSB));
  EXPECT_EQ(m.IntValueTSB(), 500 - 700);
}

TEST_F(OutlineMetricsTest, ReferenceCyclesEndAndSelfReadsOnlyDuringPositioning) {
  TGlyphLayerMaster* a = Glyph("A");
  TGlyphLayerMaster* b = Glyph("B", 0, 300, 400);
  Bind(a->Metrics(), D::edLSB, "B + 1");
  Bind(b->Metrics(), D::edLSB, "A + 1");
  F.Font.BeginUpdate();
  UpdateGlyphLinkedMetrics(*b->Glyph(), false);
  // Each glyph is processed once per pass: the values settle, no recursion.
  EXPECT_TRUE(a->Metrics().ExpressionValid(D::edLSB));
  EXPECT_TRUE(b->Metrics().ExpressionValid(D::edLSB));
  EXPECT_EQ(a->Metrics().IntValueLSB(), 1);
  EXPECT_EQ(b->Metrics().IntValueLSB(), 2);
  F.Font.EndUpdate();
  // The moved outlines make the end of the bracket run one more pass over
  // all glyphs, in glyph order: A asks B first, B reads A's 1 and stays 2,
  // A becomes 3. A cycle has no fixed point; what matters is that each pass
  // ends after one evaluation per glyph.
  EXPECT_EQ(a->Metrics().IntValueLSB(), 3);
  EXPECT_EQ(b->Metrics().IntValueLSB(), 2);

  TOutlineMetrics& m = b->Metrics();
  Bind(m, D::edLSB, "+=5");
  Update(b);
  EXPECT_FALSE(m.ExpressionValid(D::edLSB));
  F.Font.BeginUpdate();
  b->Glyph()->ChangeStates({TGlyphContainerState::gsAutoAttachProcessed}, {});
  m.UpdateLinkedMetrics();
  EXPECT_TRUE(m.ExpressionValid(D::edLSB));
  EXPECT_EQ(m.IntValueLSB(), 7);
  F.Font.EndUpdate();
  // The pass at the end of the bracket is no positioning (B does not attach
  // automatically): its own read is refused again, and the shift is not
  // applied a second time.
  EXPECT_FALSE(m.ExpressionValid(D::edLSB));
  EXPECT_EQ(m.IntValueLSB(), 7);

  // Attaching automatically, B is positioned at the end of the bracket and
  // reads itself there, once; A's pass comes after and sees the result.
  F.Font.BeginUpdate();
  b->Glyph()->SetAutoAttach(true);
  F.Font.EndUpdate();
  EXPECT_TRUE(m.ExpressionValid(D::edLSB));
  EXPECT_EQ(m.IntValueLSB(), 12);
  EXPECT_EQ(a->Metrics().IntValueLSB(), 13);
}

// A bound bearing that holds already to the whole unit its result has does
// not move the outline by the fraction its curves leave: the ink of the
// base's bowl starts at 15.5, its result is 16, and the component stays at
// the origin. Off by a unit or more, it moves.
TEST_F(OutlineMetricsTest, ABearingThatHoldsToTheUnitLeavesTheOutlineWhereItIs) {
  TGlyphContainer* base = F.AddGlyph(QStringLiteral("o"));
  TGlyphLayerMaster* b = F.Layer(base);
  AddQuadratic(b->Outline().Elements(), {{20, 0}, {11, 50, false}, {20, 100}, {200, 100}, {200, 0}});
  b->Metrics().InitAW(300);
  ASSERT_NEAR(b->Metrics().ValueLSB(), 15.5, 1e-9);
  TGlyphContainer* composite = F.AddGlyph(QStringLiteral("ocomp"));
  TGlyphLayerMaster* c = F.Layer(composite);
  AddComponent(c->Outline().Elements(), base, 0, 0);
  c->Metrics().InitAW(300);
  TOutlineMetrics& m = c->Metrics();
  Bind(m, D::edLSB, "base()");
  Update(c);
  EXPECT_TRUE(m.ExpressionValid(D::edLSB));
  const TCompositeMember& member = c->Outline().Elements().Items(0)->AsComponent()->Component();
  EXPECT_EQ(member.offsetX, 0);
  EXPECT_EQ(m.IntValueAW(), 300);

  // Moved off by two units, the component comes back to the base's bearing.
  c->Outline().Elements().Items(0)->AsComponent()->Component().offsetX = 2;
  c->Outline().Changed();
  Update(c);
  EXPECT_NEAR(m.ValueLSB(), 16, 1e-9);
}

TEST_F(OutlineMetricsTest, BaseAndCompReadTheComponentsBearings) {
  TGlyphLayerMaster* a = Glyph("A", 30, 330, 400);  // LSB 30, RSB 70
  TGlyphContainer* composite = F.AddGlyph(QStringLiteral("Aacute"));
  TGlyphLayerMaster* c = F.Layer(composite);
  AddComponent(c->Outline().Elements(), AsGlyphContainer(a->Glyph()), 100, 0);
  c->Metrics().InitAW(1000);
  TOutlineMetrics& m = c->Metrics();
  Bind(m, D::edLSB, "base()");
  Bind(m, D::edAW, "base()");
  EXPECT_TRUE(m.UseBaseLeft());
  EXPECT_TRUE(m.UseBaseWidth());
  EXPECT_TRUE(m.UseBaseRight());
  Update(c);
  EXPECT_EQ(m.IntValueLSB(), 30);
  EXPECT_EQ(m.IntValueAW(), 400);

  // A mirrored base brings its right bearing to the left.
  c->Outline().Elements().Items(0)->AsComponent()->Component().xScale = -1;
  c->Outline().Changed();
  m.SetTarget(D::edAW, TExpressionTarget::etValue);
  Update(c);
  EXPECT_EQ(m.IntValueLSB(), 70);

  Bind(m, D::edLSB, "comp(A)");
  c->Outline().Elements().Items(0)->AsComponent()->Component().xScale = 1;
  AddRect(c->Outline().Elements(), 0, 0, 10, 10);
  c->Outline().Elements().Move(1, 0);
  Update(c);
  EXPECT_TRUE(m.ExpressionValid(D::edLSB));
  // The outline moves so the component stands at its own bearing from the
  // origin, the path before it further left.
  EXPECT_NEAR(c->Outline().GlyphVisualBoundingBox(0).Left, 30, 1e-9);
  EXPECT_EQ(m.IntValueLSB(), -400);

  // A "base()" on a layer whose first element is a path is unresolved.
  Bind(m, D::edLSB, "base()");
  Update(c);
  EXPECT_FALSE(m.ExpressionValid(D::edLSB));
}
