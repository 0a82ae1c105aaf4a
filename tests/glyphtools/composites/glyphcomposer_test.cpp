// The glyph composer's choices and the manager's rebuilt composites with the
// anchors of their bases and marks, on fonts drawn here.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "geometry/outlinecontours.h"
#include "glyphtools/composites/glyphcomposer.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.common.anchors.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/fontdatasuite.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

struct TInk {
  double x0, y0, x1, y1;
};

class Composer : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    doc.Init(false, 0);
    doc.GlobalMetrics().fUnitsPerEm = 2048;
    Heights(doc.FontMasters().DefaultMaster());
    doc.BeginUpdate();
  }
  void TearDown() override {
    if (fOpen) doc.EndUpdate();
  }
  void End() {
    doc.EndUpdate();
    fOpen = false;
  }
  static void Heights(TFontMaster* aMaster) {
    aMaster->Metrics().xHeight = 1000;
    aMaster->Metrics().CapHeight = 1400;
  }
  // A second master on a weight axis; glyphs added later get a layer there.
  TFontMaster* AddBoldMaster() {
    TVariationAxis* axis = doc.AddVariationAxis(0, false);
    axis->AxisTag = TTag("wght");
    axis->minValue = 400;
    axis->defaultValue = 400;
    axis->maxValue = 700;
    doc.FontMasters().DefaultMaster()->SetCoordinates(TVarCoordinates{400});
    TFontMaster* bold = doc.FontMasters().AddMaster();
    bold->SetCoordinates(TVarCoordinates{700});
    Heights(bold);
    doc.MastersChanged();
    fBold = bold;
    return bold;
  }
  // A glyph of rectangles on the default master; on the bold master, when
  // there is one, the same rectangles 40 units wider.
  TGlyphContainer* Add(const QString& aName, int32_t aCodePoint, std::initializer_list<TInk> aInk, double aAW = 0) {
    TGlyphContainer* glyph = doc.AddGlyph();
    glyph->SetName(aName);
    if (aCodePoint >= 0) doc.AddCharacter(aCodePoint, glyph->GlyphIndex());
    for (TFontMaster* master : {doc.FontMasters().DefaultMaster(), fBold}) {
      if (!master) continue;
      TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(master, false);
      const double grow = master == fBold ? 40 : 0;
      for (const TInk& r : aInk) {
        auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
        for (auto [x, y] : {std::pair{r.x0, r.y0}, {r.x0, r.y1}, {r.x1 + grow, r.y1}, {r.x1 + grow, r.y0}})
          contour->AddNewPoint(x, y, true);
        layer->Outline().Elements().AddPath(std::move(contour));
      }
      layer->Outline().Changed();
      layer->Metrics().InitAW(aAW > 0 ? aAW + grow : 0);
    }
    return glyph;
  }
  TGlyphContainer* Glyph(const char* aName) {
    TGlyphContainer* glyph = nullptr;
    doc.GlyphByName(QLatin1String(aName), glyph);
    return glyph;
  }
  // "A + acutecomb.case", or "invalid: ..." for a composition that failed.
  QString Compose(const char* aName, int32_t aNarrowWidth = -1) {
    TGlyphComposer composer(&doc, aNarrowWidth);
    const int32_t index = Glyph(aName)->GlyphIndex();
    composer.ComposeByGlyph(index);
    if (composer.CommonComposite()) composer.ComposeByComposite();
    else composer.ComposeByLigatureName(index);
    QStringList names;
    for (int32_t i = 0; i < composer.Composition().Count(); ++i)
      names << composer.Composition().Items(i).Glyph->Name();
    return (composer.IsValid() ? QString() : QStringLiteral("invalid: ")) + names.join(QStringLiteral(" + "));
  }
  TOTGPOSAnchor* Anchor(TGlyphContainer* aGlyph, const char* aClass, bool aMark, TFontMaster* aMaster = nullptr) {
    TAnchorClass* cls = doc.FeatureSet().AnchorClasses().FindClass(QLatin1String(aClass));
    if (!cls) return nullptr;
    const TBaseLayer* layer = aMaster ? aMaster : nullptr;
    TOTGPOSAnchor* anchor = doc.FeatureSet().Anchors().FindAnchor(aGlyph, cls, aMark, 0, layer);
    return TOTGPOSAnchor::IsValid(anchor) ? anchor : nullptr;
  }
  static QString At(const TOTGPOSAnchor* aAnchor) {
    return aAnchor ? QStringLiteral("%1,%2").arg(aAnchor->XCoord).arg(aAnchor->YCoord) : QStringLiteral("none");
  }

  TFontContainer doc;
  TFontMaster* fBold = nullptr;
  bool fOpen = true;
};

const TInk kCapital{0, 0, 1200, 1400};
const TInk kLower{0, 0, 1000, 1000};
const TInk kAcute{100, 1100, 300, 1300};

}  // namespace

TEST_F(Composer, ChoosesComponentsAndVariants) {
  Add("A", 0x41, {kCapital});
  Add("a", 0x61, {kLower});
  Add("e", 0x65, {kLower});
  Add("u", 0x75, {kLower});
  Add("E", 0x45, {kCapital});
  Add("acutecomb", 0x301, {kAcute});
  Add("acutecomb.case", -1, {kAcute});
  Add("gravecomb", 0x300, {kAcute});
  Add("macroncomb", 0x304, {kAcute});
  Add("udieresis", 0xFC, {kLower});
  Add("macronacutecomb", 0x1DC4, {kAcute});  // a precomposed double mark
  Add("gravecomb_acutecomb", -1, {kAcute});
  for (const char* name : {"Aacute", "aacute", "eacute.sc", "uni01D6", "uni1E16", "f_i"})
    Add(QLatin1String(name), -1, {});
  struct Case {
    const char* Glyph;
    const char* Expected;
  };
  const Case cases[] = {
      {"Aacute", "A + acutecomb.case"},  // a capital base takes the case form
      {"aacute", "a + acutecomb"},
      // The plain e must not stand in for e.sc; small capitals take case marks.
      {"eacute.sc", "invalid: acutecomb.case"},
      {"uni01D6", "udieresis + macroncomb"},
      // The double mark at U+1DC4 is refused; its marks are taken one by one.
      {"uni1E16", "E + macroncomb + acutecomb.case"},
      {"gravecomb_acutecomb", "gravecomb + acutecomb"},  // a name made of marks
      {"f_i", "invalid: "},
  };
  for (const Case& c : cases) EXPECT_EQ(Compose(c.Glyph), QLatin1String(c.Expected)) << c.Glyph;
}

TEST_F(Composer, StackedMarksAndSmallCapitals) {
  Add("a", 0x61, {kLower});
  Add("a.sc", -1, {kLower});
  Add("acutecomb", 0x301, {kAcute});
  Add("acutecomb.case", -1, {kAcute});
  Add("gravecomb", 0x300, {kAcute});
  Add("o", 0x6F, {kLower});
  Add("gravecomb_acutecomb", -1, {kAcute});
  Add("aacute.sc", -1, {});
  EXPECT_EQ(Compose("aacute.sc"), QStringLiteral("a.sc + acutecomb.case"));
}

TEST_F(Composer, NarrowBaseTakesTheNarrowMark) {
  Add("dotlessi", 0x131, {{0, 0, 200, 1000}}, 300);
  Add("o", 0x6F, {kLower}, 1100);
  Add("dieresiscomb", 0x308, {{0, 1100, 400, 1200}});
  Add("dieresiscomb.narrow", -1, {{0, 1100, 250, 1200}});
  Add("idieresis", -1, {});
  Add("odieresis", -1, {});
  TGlyphComposerManager manager(&doc);
  TSelectedGlyphList none;
  manager.ProcessGlyphs(none, true);
  EXPECT_EQ(manager.NarrowWidth(), 400);
  EXPECT_EQ(Compose("idieresis", manager.NarrowWidth()), QStringLiteral("dotlessi + dieresiscomb.narrow"));
  EXPECT_EQ(Compose("odieresis", manager.NarrowWidth()), QStringLiteral("o + dieresiscomb"));
  EXPECT_EQ(Compose("idieresis", -1), QStringLiteral("dotlessi + dieresiscomb"));
}

TEST_F(Composer, ManagerBuildsEveryMasterWithAnchors) {
  TFontMaster* bold = AddBoldMaster();
  TGlyphContainer* A = Add("A", 0x41, {kCapital}, 1200);
  TGlyphContainer* acute = Add("acutecomb", 0x301, {kAcute});
  TGlyphContainer* d = Add("d", 0x64, {{0, 0, 900, 1000}, {900, 0, 1000, 1450}}, 1100);
  Add("uni0315", 0x315, {{0, 1200, 100, 1450}});
  TGlyphContainer* Aacute = Add("Aacute", 0xC1, {});
  TGlyphContainer* dcaron = Add("dcaron", 0x10F, {});
  TSelectedGlyphList selection;
  selection.SetSelected(Aacute->GlyphIndex(), true);
  selection.SetSelected(dcaron->GlyphIndex(), true);
  TGlyphComposerManager manager(&doc);
  manager.ProcessGlyphs(selection, true);

  EXPECT_TRUE(manager.fProcessedGlyphs.GetSelected(Aacute->GlyphIndex()));
  EXPECT_TRUE(manager.fProcessedGlyphs.GetSelected(dcaron->GlyphIndex()));
  EXPECT_EQ(manager.fProcessedGlyphs.Count(), 2);
  for (TFontMaster* master : {doc.FontMasters().DefaultMaster(), bold}) {
    TGlyphLayerMaster* layer = Aacute->Layers().ForceMaster(master, false);
    TOutlineElements& elements = layer->Outline().Elements();
    ASSERT_EQ(elements.Count(), 2) << (master == bold ? "bold" : "default");
    EXPECT_EQ(elements[0]->AsComponent()->Component().Glyph(), static_cast<IMemberGlyph*>(A));
    EXPECT_EQ(elements[1]->AsComponent()->Component().Glyph(), static_cast<IMemberGlyph*>(acute));
    EXPECT_EQ(layer->Metrics().Target(TExpressionDestination::edLSB), TExpressionTarget::etGlyph);
    EXPECT_EQ(layer->Metrics().Target(TExpressionDestination::edAW), TExpressionTarget::etGlyph);
  }
  EXPECT_EQ(Aacute->ExpressionLSB(), QStringLiteral("base()"));
  EXPECT_EQ(Aacute->ExpressionAW(), QStringLiteral("base()"));
  EXPECT_EQ(Aacute->ExpressionRSB(), QString());
  EXPECT_TRUE(Aacute->AutoAttach());
  EXPECT_EQ(Aacute->OTType(), TGlyphOpenTypeType::gotBase);
  EXPECT_EQ(dcaron->ExpressionRSB(), QStringLiteral("rsb(uni0315)"));
  EXPECT_EQ(acute->OTType(), TGlyphOpenTypeType::gotMark);

  // The acute: x0 + W/3 = 166.7 under its stroke, at the x-height and 16
  // units below its top.
  EXPECT_EQ(At(Anchor(acute, "top", true)), QStringLiteral("167,1000"));
  EXPECT_EQ(At(Anchor(acute, "top", false)), QStringLiteral("167,1284"));
  // The bold acute is 40 units wider: x0 + 240/3.
  EXPECT_EQ(At(Anchor(acute, "top", true, bold)), QStringLiteral("180,1000"));
  // A: the middle of the ink 16 units below its top, at the cap height.
  EXPECT_EQ(At(Anchor(A, "top", false)), QStringLiteral("600,1400"));
  EXPECT_EQ(At(Anchor(A, "bottom", false)), QStringLiteral("600,0"));
  EXPECT_EQ(At(Anchor(A, "top", false, bold)), QStringLiteral("620,1400"));
  EXPECT_NE(Anchor(d, "topright", false), nullptr);
  End();
  // The automatic attachment puts the acute's anchor on A's.
  const TCompositeMember& placed = Aacute->MainOutline()->Elements()[1]->AsComponent()->Component();
  EXPECT_EQ(placed.offsetX, 600 - 167);
  EXPECT_EQ(placed.offsetY, 400);
}

TEST_F(Composer, ExistingAnchorsStayWithoutOverride) {
  TGlyphContainer* A = Add("A", 0x41, {kCapital}, 1200);
  Add("acutecomb", 0x301, {kAcute});
  TGlyphContainer* Aacute = Add("Aacute", 0xC1, {});
  TAnchorClass* top = doc.FeatureSet().AnchorClasses().ForceClass(QStringLiteral("top"));
  TOTGPOSAnchor* mine = doc.FeatureSet().Anchors().ForceAnchor(A, top, false, 0, nullptr);
  mine->XCoord = 500;
  mine->YCoord = 1450;
  TSelectedGlyphList selection;
  selection.SetSelected(Aacute->GlyphIndex(), true);
  TGlyphComposerManager manager(&doc);
  manager.ProcessGlyphs(selection, false);
  EXPECT_EQ(At(Anchor(A, "top", false)), QStringLiteral("500,1450"));
  EXPECT_EQ(At(Anchor(A, "bottom", false)), QStringLiteral("600,0"));  // the missing one is made
}

TEST_F(Composer, GlyphsThatCannotBeBuiltStayAsTheyWere) {
  Add("A", 0x41, {kCapital}, 1200);
  Add("acutecomb", 0x301, {});  // no outline
  TGlyphContainer* Aacute = Add("Aacute", 0xC1, {{0, 0, 10, 10}});
  Add("gravecomb", 0x300, {kAcute});
  // Mapped to its own base: it would be its own component.
  TGlyphContainer* self = Add("Egrave", 0x45, {{0, 0, 10, 10}});
  TSelectedGlyphList selection;
  selection.SetSelected(Aacute->GlyphIndex(), true);
  selection.SetSelected(self->GlyphIndex(), true);
  TGlyphComposerManager manager(&doc);
  manager.ProcessGlyphs(selection, true);
  EXPECT_EQ(manager.fProcessedGlyphs.Count(), 0);
  EXPECT_EQ(Aacute->MainOutline()->Elements().Count(), 1);
  EXPECT_FALSE(Aacute->AutoAttach());
  EXPECT_EQ(self->MainOutline()->Elements().Count(), 1);
}

TEST_F(Composer, DrawnStackOfMarksKeepsItsOutline) {
  Add("gravecomb", 0x300, {{0, 1100, 200, 1300}});
  Add("acutecomb", 0x301, {kAcute});
  TGlyphContainer* stack = Add("gravecomb_acutecomb", -1, {{0, 1100, 200, 1300}, {300, 1400, 500, 1600}});
  TSelectedGlyphList selection;
  selection.SetSelected(stack->GlyphIndex(), true);
  TGlyphComposerManager manager(&doc);
  manager.ProcessGlyphs(selection, true);
  EXPECT_EQ(stack->MainOutline()->Elements().Count(), 2);
  EXPECT_EQ(manager.fProcessedGlyphs.Count(), 0);
  // The anchors of its first mark, from the box of its first contour: the
  // grave's point lies at two thirds of its width.
  EXPECT_EQ(At(Anchor(stack, "top", true)), QStringLiteral("133,1000"));
}

TEST_F(Composer, BaseAnchorsFollowTheLetterRules) {
  Add("acutecomb", 0x301, {kAcute});
  Add("dotaccentcomb", 0x307, {{450, 1100, 550, 1200}});
  // b: a bowl and an ascender whose right edge is at 150.
  TGlyphContainer* b = Add("b", 0x62, {{0, 0, 1000, 1000}, {0, 0, 150, 1450}}, 1100);
  // A lower-case letter whose top is 150 above the x-height.
  TGlyphContainer* a = Add("a", 0x61, {{0, 0, 1000, 1150}}, 1100);
  TGlyphContainer* asc = Add("a.sc", -1, {{0, 0, 900, 1350}}, 1000);
  TSelectedGlyphList selection;
  for (const char* name : {"uni1E03", "aacute", "aacute.sc"}) selection.SetSelected(Add(QLatin1String(name), -1, {})->GlyphIndex(), true);
  TGlyphComposerManager manager(&doc);
  manager.ProcessGlyphs(selection, true);
  EXPECT_EQ(manager.fProcessedGlyphs.Count(), 3);
  // Over the bowl, right of the ascender, at the x-height.
  EXPECT_EQ(At(Anchor(b, "top", false)), QStringLiteral("575,1000"));
  EXPECT_EQ(At(Anchor(a, "top", false)), QStringLiteral("500,1150"));  // the ink's own top
  // A small capital counts as a capital: cap height and the rule of "A".
  EXPECT_EQ(At(Anchor(asc, "top", false)), QStringLiteral("450,1400"));
}

TEST_F(Composer, CedillaStandingAloneGetsItsBaseSideAnchors) {
  Add("C", 0x43, {kCapital}, 1200);
  TGlyphContainer* cedilla = Add("cedillacomb", 0x327, {{400, -300, 600, 0}});
  TSelectedGlyphList selection;
  selection.SetSelected(Add("Ccedilla", 0xC7, {})->GlyphIndex(), true);
  TGlyphComposerManager manager(&doc);
  manager.ProcessGlyphs(selection, false);
  EXPECT_EQ(At(Anchor(cedilla, "cedilla", false)), QStringLiteral("500,-284"));
  ASSERT_NE(Anchor(cedilla, "cedilla", true), nullptr);
  EXPECT_EQ(Anchor(cedilla, "cedilla", true)->YCoord, 0);
  EXPECT_EQ(At(Anchor(cedilla, "bottom", false)), QStringLiteral("500,-400"));  // s100 below the box
  EXPECT_EQ(At(Anchor(cedilla, "ogonek", false)), QStringLiteral("480,-300"));  // at 40 % of its width
  EXPECT_EQ(Anchor(cedilla, "top", false), nullptr);
}

// Each master is measured along its own slant, whatever the order of the
// masters; an angle beyond 80 degrees counts as upright.
class ItalicComposer : public Composer {
 protected:
  void Check(double aAngle, const char* aTop, const char* aMarkTop) {
    TFontMaster* bold = AddBoldMaster();
    bold->MetricsEx().ItalicAngle = aAngle;
    TGlyphContainer* A = Add("A", 0x41, {kCapital}, 1200);
    TGlyphContainer* acute = Add("acutecomb", 0x301, {kAcute});
    TSelectedGlyphList selection;
    selection.SetSelected(Add("Aacute", 0xC1, {})->GlyphIndex(), true);
    TGlyphComposerManager manager(&doc);
    manager.ProcessGlyphs(selection, true);
    EXPECT_EQ(At(Anchor(A, "top", false)), QStringLiteral("600,1400"));  // the upright default master
    EXPECT_EQ(At(Anchor(A, "top", false, bold)), QLatin1String(aTop));
    EXPECT_EQ(At(Anchor(acute, "top", true, bold)), QLatin1String(aMarkTop));
  }
};

// 16 units below the apex, carried up the -12 degree slant: 620 + 3. The bold
// acute (100..340 x 1100..1300) skewed about its centre spans 78.74..361.26,
// a third in is 172.91; down to y 1000 along the slant, 200 tan 12 = 42.51
// rounds to 43: 129.91 rounds to 130.
TEST_F(ItalicComposer, AnItalicMasterSkewsItsAnchors) { Check(-12, "623,1400", "130,1000"); }
// Upright: a third into the plain bold box, 100 + 240 / 3.
TEST_F(ItalicComposer, AnAngleBeyondEightyDegreesCountsAsUpright) { Check(85, "620,1400", "180,1000"); }

// A glyph mapped to a mark its own composition needs: the run ends, and
// the glyph that would be its own component is not built.
TEST_F(Composer, CyclicMappingsEnd) {
  Add("acutecomb", 0x301, {kAcute});
  TGlyphContainer* aacute = Add("Aacute", 0xC1, {{0, 0, 10, 10}});
  doc.AddCharacter(0x30A, aacute->GlyphIndex());
  TGlyphContainer* aring = Add("Aring", 0x41, {{0, 0, 1200, 1400}}, 1200);
  TSelectedGlyphList selection;
  selection.SetSelected(aacute->GlyphIndex(), true);
  selection.SetSelected(aring->GlyphIndex(), true);
  TGlyphComposerManager manager(&doc);
  manager.ProcessGlyphs(selection, true);
  EXPECT_FALSE(manager.fProcessedGlyphs.GetSelected(aring->GlyphIndex()));
  EXPECT_EQ(aring->MainOutline()->Elements().Count(), 1);
}
