// Composite logic: the anchors in force on a layer, mark arbitration from
// Unicode decompositions, the automatic layout of composites, smart
// instances and connect chains, and the edits that keep all layers of a
// glyph compatible.
#include <gtest/gtest.h>

#include <cmath>

#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.dependencies.h"
#include "foundation/classes.streams.h"
#include "geometry/outlinecontours.conversion.h"
#include "geometry/outlinecontours.extremes.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/effectiveanchors.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayers.composites.h"
#include "outline/layertesthelpers.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "variations/variations.layers.h"
#include "variations/variations.masterrefs.h"

using namespace qm;
using namespace qmtest;

namespace {

using qmtest::TUpdate;

using qmtest::Place;

// The Unicode data, loaded for each suite.
class TUnicodeSuite : public qmtest::FontDataSuite {};

// A document with glyphs drawn on its masters, anchor classes and anchors.
struct TCompositeFont : TLayerFont {
  explicit TCompositeFont(int aMasters = 1) : TLayerFont(1000, aMasters) {}
  // As a member of the derived struct it is created after the base's Font and destroyed before it,
  // so it does not outlast the font it refers to.
  TUpdate Update{Font};

  TGlyphAnchors& Anchors() { return Font.FeatureSet().Anchors(); }
  // Asking for a class creates it when it does not exist yet. Tests of name lookup depend on this,
  // because the moment of the first call decides which classes the lookup can find.
  TAnchorClass* Class(const char* aName) {
    return Font.FeatureSet().AnchorClasses().ForceClass(QString::fromLatin1(aName));
  }
  // A glyph with a box and an advance on every master.
  TGlyphContainer* Drawn(const char* aName, int aCodepoint, int aAdvance) {
    TGlyphContainer* g = AddGlyph(QString::fromLatin1(aName), aCodepoint);
    for (int m = 0; m < Font.FontMasters().Count(); ++m) {
      // The box is 50 narrower than the advance and 700 high: an advance of 520 gives a box from 0
      // to 470. Several expected edges further down are written as 470 or 450 plus a change for
      // this reason. The same shape goes on each master, so the layers start out compatible.
      AddRect(Layer(g, m)->Outline().Elements(), 0, 0, aAdvance - 50, 700);
      Layer(g, m)->Metrics().InitAW(aAdvance);
    }
    return g;
  }
  TOTGPOSAnchor* Anchor(TGlyphContainer* g, const char* aClass, bool aMark, int aSlot, int x, int y, int aMaster = 0) {
    // aMark tells the side: true for the anchor by which a mark attaches, false for the one a base
    // offers. aSlot is the ligature component, 0 for a plain glyph.
    TOTGPOSAnchor* a = Anchors().ForceAnchor(g, Class(aClass), aMark, aSlot, Master(aMaster));
    Place(a, x, y);
    return a;
  }
  // A composite of the glyphs on the default master, laid out.
  TGlyphContainer* Composite(const char* aName, int aCodepoint, std::initializer_list<TGlyphContainer*> aMembers) {
    TGlyphContainer* c = AddGlyph(QString::fromLatin1(aName), aCodepoint);
    // The members are added in order without offsets. Their positions come from the layout call
    // that a test makes afterwards, so values a test sets in between are what the layout starts
    // from.
    for (TGlyphContainer* g : aMembers) AddComponent(Layer(c)->Outline().Elements(), g);
    return c;
  }
  TCompositeMember& Member(TGlyphContainer* c, int aIndex, int aMaster = 0) {
    // The index counts components alone, so paths in the same outline do not shift it. The result
    // is a reference into the layer, so a test can change the member in place.
    return *Layer(c, aMaster)->Outline().Elements().OutlineComponents().Items(aIndex);
  }
  int AW(TGlyphContainer* g, int aMaster = 0) { return Layer(g, aMaster)->Metrics().IntValueAW(); }
  TGlyphLayers& Layers(TGlyphContainer* g) { return g->Layers(); }
  // A glyph with one smart axis.
  TGlyphContainer* Smart(const char* aName, int aAdvance) {
    TGlyphContainer* g = Drawn(aName, -1, aAdvance);
    // The axis has to be there before coordinates mean anything: the single value made by
    // Coordinates belongs to this first axis.
    g->EditSmartAxes().Add(std::make_unique<TSmartAxis>())->Name = QStringLiteral("width");
    return g;
  }
};

// A smart component's interpolator that moves linearly from its default
// layer to a full layer at the coordinate 1 of the first smart axis:
// points, advance width and the anchors of the full layer's own sets.
class TLinearSmart : public ISmartComponentInterpolator {
 public:
  // The two layers are borrowed and not owned. They belong to the glyph's layers, so removing
  // either of them leaves this object unusable.
  TLinearSmart(TGlyphLayers& aLayers, TGlyphLayerNew* aDefault, TGlyphLayerSmart* aFull)
      : fLayers(aLayers), fDefault(aDefault), fFull(aFull) {}
  TBaseGlyphLayer* DefaultLayer() const override { return fDefault; }
  std::unique_ptr<TGlyphLayerSmart> GenerateInstance(const TVarCoordinates& c) override {
    // Without coordinates the instance equals the default layer. The value is not limited to the
    // range 0 to 1, so a larger one would extrapolate.
    const double t = c.Count() > 0 ? c.Items(0) : 0;
    auto r = std::make_unique<TGlyphLayerSmart>(&fLayers);
    r->SetMaster(fDefault->MasterRef());
    // The copy starts at the default layer's points, so adding t times the difference lands on the
    // full layer at t = 1. With right edges of 470 and 510, t = 0.5 gives 490.
    r->Outline().Assign(fDefault->Outline());
    r->Metrics().Assign(fDefault->Metrics());
    const TOutlineContours& to = r->Outline().Elements().OutlineContours();
    const TOutlineContours& d = fDefault->Outline().Elements().OutlineContours();
    const TOutlineContours& f = fFull->Outline().Elements().OutlineContours();
    // The loops stop at the shorter of the two outlines, so layers with different numbers of
    // contours or points are not read past their end.
    for (int k = 0; k < to.Count() && k < f.Count(); ++k)
      for (int i = 0; i < to.Items(k).Count() && i < f.Items(k).Count(); ++i) {
        to.Items(k).Items(i)->Coordinate.X +=
            t * (f.Items(k).Items(i)->Coordinate.X - d.Items(k).Items(i)->Coordinate.X);
        to.Items(k).Items(i)->Coordinate.Y +=
            t * (f.Items(k).Items(i)->Coordinate.Y - d.Items(k).Items(i)->Coordinate.Y);
      }
    r->Metrics().InitAW(fDefault->Metrics().IntValueAW() +
                        t * (fFull->Metrics().IntValueAW() - fDefault->Metrics().IntValueAW()));
    // Anchors are taken from the first master layer of each set and from slot 0; sets without a
    // valid anchor there are passed over.
    for (const auto& set : *fFull->GetAnchors()) {
      const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().Count() ? set->AnchorsLayers().Items(0) : nullptr;
      TOTGPOSAnchor* a = nullptr;
      if (!layer || !layer->Anchors().ValidAnchor(0, a)) continue;
      // The anchor is stored under the default layer's master, whichever master the full layer
      // used, because the instance was given that master above.
      TOTGPOSAnchor* to0 = r->GetAnchors()
                               ->ForceAnchorSet(set->AnchorClass, set->Mark)
                               ->AnchorsLayers()
                               .ForceMaster(fDefault->MasterRef())
                               ->Anchors()
                               .ForceAnchor(0);
      // The position is scaled from zero and not from the default layer's anchor: 200 at t = 1
      // stays 200, and t = 0.5 would give 100.
      Place(to0, int(std::lround(t * a->XCoord)), int(std::lround(t * a->YCoord)));
    }
    return r;
  }

 private:
  TGlyphLayers& fLayers;
  TGlyphLayerNew* fDefault;
  TGlyphLayerSmart* fFull;
};

// Installs a maker that pairs each master's layer with its smart layer.
struct TSmartFactoryScope {
  // The old factory is saved before the new one is installed, and the destructor puts it back, so
  // one test cannot affect the next. The installed function holds a pointer to this object, so the
  // object must stay where it is while the factory is in use.
  TSmartFactoryScope() : Saved(SmartInterpolatorFactory()) {
    SetSmartInterpolatorFactory([this](TGlyphLayers& aLayers, TFontMaster* aMaster) {
      // Counts each request for an interpolator, including those that end without one, so a test
      // can see whether a kept interpolator was used again.
      ++Made;
      std::unique_ptr<ISmartComponentInterpolator> result;
      // No master means the default master. The result stays null when no smart layer exists for
      // the chosen master; if there were several, the last one would be used.
      TFontMaster* master = aMaster ? aMaster : aLayers.DefaultMaster()->Master();
      for (const auto& layer : aLayers)
        if (auto* smart = dynamic_cast<TGlyphLayerSmart*>(layer.get()); smart && smart->Master() == master)
          result = std::make_unique<TLinearSmart>(aLayers, aLayers.FindByMaster(master), smart);
      return result;
    });
  }
  ~TSmartFactoryScope() { SetSmartInterpolatorFactory(Saved); }
  TSmartInterpolatorFactory Saved;
  int Made = 0;
};

TGlyphLayerSmart* AddSmartLayer(TGlyphContainer* g, TFontMaster* aMaster) {
  auto smart = std::make_unique<TGlyphLayerSmart>(&g->Layers());
  smart->SetMaster(aMaster);
  // The glyph's layers take ownership, and the returned pointer is theirs. The cast is valid
  // because the object added is the smart layer made just above.
  return static_cast<TGlyphLayerSmart*>(g->Layers().Add(std::move(smart)));
}

TVarCoordinates Coordinates(double aValue) {
  TVarCoordinates c;
  c.Add(float(aValue));
  return c;
}

// Google Test names a suite after its fixture class, so each topic needs a class of its own, even
// an empty one, to get the Unicode data and a separate name.
class MarkArbitration : public TUnicodeSuite {};
class EffectiveAnchors : public TUnicodeSuite {};
class CompositeLayout : public TUnicodeSuite {};
class SmartInstances : public TUnicodeSuite {};
class AcrossLayers : public TUnicodeSuite {};
class GlyphScripts : public TUnicodeSuite {};

}  // namespace

// ---- sides, decompositions and arbitration ----

TEST_F(MarkArbitration, SidesOfCodePoints) {
  // The sides read from the cases: 1 for marks above, 2 for marks below, 3 for marks that are
  // neither, and 0 for characters that are no marks, including zero and negative input.
  struct {
    int32_t Cp;
    int32_t Side;
  } const cases[] = {
      {0x00B4, 1},                                         // spacing acute takes the side of its combining form
      {0x0301, 1}, {0x0327, 2}, {0x0323, 2}, {0x031B, 1},  // horn: class 216
      {0x0334, 3},                                         // overlay
      {0x05BC, 3},                                         // Hebrew dagesh: a fixed-position class
      {0x0041, 0}, {0, 0},      {-5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MarkSideOfCodePoint(c.Cp), c.Side) << std::hex << c.Cp;
}

TEST_F(MarkArbitration, DecompositionsAdjustMarksForTheirBase) {
  // A code point is taken apart down to its base letter, with the marks listed from the base
  // outward: U+1EA4 first gives A circumflex and acute, and then A, circumflex and acute. A
  // character without a decomposition gives base 0 and no marks.
  struct {
    int32_t Cp;
    int32_t Base;
    std::vector<int32_t> Marks;
  } const cases[] = {
      {0x0123, 0x0067, {0x0312}},          // g cedilla: turned comma above
      {0x0137, 0x006B, {0x0326}},          // k cedilla: comma below
      {0x010F, 0x0064, {0x0315}},          // d caron: comma above right
      {0x1EA4, 0x0041, {0x0302, 0x0301}},  // nested: A circumflex acute
      {0x00C7, 0x0043, {0x0327}},          // C keeps its cedilla
      {0x0041, 0, {}},
  };
  for (const auto& c : cases) {
    const TCodePointDecomposition d = DecomposeCompositeCodePoint(c.Cp);
    EXPECT_EQ(d.Base, c.Base) << std::hex << c.Cp;
    std::vector<int32_t> marks;
    for (const auto& m : d.Marks) {
      marks.push_back(m.CodePoint);
      EXPECT_TRUE(m.Combining);
    }
    EXPECT_EQ(marks, c.Marks) << std::hex << c.Cp;
  }
  // The adjustment needs the base as well as the mark: the caron becomes a comma at the upper
  // right for t but stays a caron for c, and the cedilla under R becomes a comma below.
  EXPECT_EQ(AdjustMarkForBase('t', 0x030C), 0x0315);
  EXPECT_EQ(AdjustMarkForBase('c', 0x030C), 0x030C);
  EXPECT_EQ(AdjustMarkForBase('R', 0x0327), 0x0326);
}

TEST_F(MarkArbitration, MembersAreMatchedBySameCharacterSideAndOrder) {
  TCompositeFont f;
  TGlyphContainer* circumflex = f.AddGlyph(QStringLiteral("circumflexcomb"), 0x0302);
  TGlyphContainer* acute = f.AddGlyph(QStringLiteral("acutecomb"), 0x0301);
  TGlyphContainer* cedilla = f.AddGlyph(QStringLiteral("cedillacomb"), 0x0327);
  TGlyphContainer* dot = f.AddGlyph(QStringLiteral("dotbelowcomb"), 0x0323);
  std::vector<TMarkArbitration> r;

  // Both members are the decomposition's own marks (in any order).
  ASSERT_TRUE(f.Anchors().ArbitrateCompositeMarks({acute, circumflex}, 0x1EA4, 0, r));
  ASSERT_EQ(r.size(), 2u);
  // The acute was passed first although the decomposition lists the circumflex first, so the slots
  // were found by character and not by position. An EffCp of 0 means that the member keeps its own
  // code point.
  EXPECT_EQ(r[0].SlotCp, 0x0301);
  EXPECT_EQ(r[1].SlotCp, 0x0302);
  EXPECT_EQ(r[0].EffCp, 0);
  EXPECT_EQ(r[1].EffCp, 0);
  EXPECT_FALSE(r[0].IsClassChange());

  // A cedilla drawn below stands for g's turned comma above.
  ASSERT_TRUE(f.Anchors().ArbitrateCompositeMarks({cedilla}, 0x0123, 0, r));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].OwnCp, 0x0327);
  EXPECT_EQ(r[0].EffCp, 0x0312);
  // The member sits below (2) while the decomposition asks for a mark above (1). That is a change
  // of class but not of attachment: the drawn cedilla counts as U+0312 for its role.
  EXPECT_EQ(r[0].MemberSide, 2);
  EXPECT_EQ(r[0].DecompSide, 1);
  EXPECT_EQ(r[0].OwnCcc, 202);
  EXPECT_TRUE(r[0].IsClassChange());
  EXPECT_FALSE(r[0].IsAttachOverride());

  // Two members whose known sides differ from their slots keep their own.
  ASSERT_TRUE(f.Anchors().ArbitrateCompositeMarks({dot, cedilla}, 0x1EA4, 0, r));
  // Neither member has a slot with its own character, so the first takes the first slot. Both are
  // below marks and both slots are above marks, and no override is made for either.
  EXPECT_EQ(r[0].SlotCp, 0x0302);
  EXPECT_EQ(r[0].EffCp, 0);
  EXPECT_EQ(r[1].EffCp, 0);

  // Counts must agree; nil members keep the initial record.
  EXPECT_FALSE(f.Anchors().ArbitrateCompositeMarks({acute, circumflex}, 0x1F82, 0, r));  // three marks
  // The result vector is emptied on failure, so records from an earlier call cannot be mistaken
  // for new ones.
  EXPECT_TRUE(r.empty());
  // The null member counts towards the three marks, which is why this call succeeds where two
  // members failed. Its record stays in place with slot 0, so the results keep the same indexes as
  // the members.
  EXPECT_TRUE(f.Anchors().ArbitrateCompositeMarks({acute, nullptr, circumflex}, 0x1F82, 0, r));
  EXPECT_EQ(r[1].SlotCp, 0);
  EXPECT_FALSE(f.Anchors().ArbitrateCompositeMarks({}, 0x1EA4, 0, r));
  EXPECT_FALSE(f.Anchors().ArbitrateCompositeMarks(nullptr, {acute}, r));
  // The raw code point is the second chance.
  EXPECT_TRUE(f.Anchors().ArbitrateCompositeMarks({acute}, 0x0041, 0x00C1, r));
}

TEST_F(MarkArbitration, ResolvedCodePointsOfGlyphs) {
  TCompositeFont f;
  TGlyphContainer* acute = f.AddGlyph(QStringLiteral("acutecomb"), 0x0301);
  TGlyphContainer* grave = f.AddGlyph(QStringLiteral("gravecomb"), 0x0300);
  EXPECT_EQ(ResolveGlyphCodePoint(acute), 0x0301);
  // Glyphs without a code point are resolved by name: the suffix after the dot is ignored, a name
  // joined by underscores gives its first part, and a uni name gives its hexadecimal value.
  EXPECT_EQ(ResolveGlyphCodePoint(f.AddGlyph(QStringLiteral("acutecomb.case"))), 0x0301);
  EXPECT_EQ(ResolveGlyphCodePoint(f.AddGlyph(QStringLiteral("gravecomb_acutecomb"))), 0x0300);
  EXPECT_EQ(ResolveGlyphCodePoint(f.AddGlyph(QStringLiteral("uni0302"))), 0x0302);
  // Private use only as a last resort; presentation forms decompose.
  EXPECT_EQ(ResolveGlyphCodePoint(f.AddGlyph(QStringLiteral("private"), 0xE001)), 0xE001);
  EXPECT_EQ(ResolveGlyphCodePoint(f.AddGlyph(QStringLiteral("x.alt"), 0xE002)), 'x');  // the base name's text
  // U+FE7C is compatible with a space followed by the shadda; the mark is returned and not the
  // space.
  EXPECT_EQ(ResolveGlyphCodePoint(f.AddGlyph(QStringLiteral("shadda"), 0xFE7C)), 0x0651);
  EXPECT_EQ(ResolveGlyphCodePoint(nullptr), 0);
  EXPECT_TRUE(IsPrivateUseCodePoint(0xF0000));
  // The private use area of plane 15 starts at U+F0000 and ends at U+FFFFD. The plane's last two
  // code points are noncharacters and must not count as private.
  EXPECT_FALSE(IsPrivateUseCodePoint(0xFFFFE));
  (void)grave;
}

TEST_F(MarkArbitration, ClassesForCodePoints) {
  TCompositeFont f;
  // The names are in order of preference. With just "bottom-hebr" in the font that class is found,
  // but once "bottom" exists it wins, because it is listed first.
  EXPECT_EQ(HebrewMarkAnchorNames(0x05B8), QStringList({QStringLiteral("bottom"), QStringLiteral("bottom-hebr")}));
  EXPECT_TRUE(HebrewMarkAnchorNames(0x0301).isEmpty());
  TAnchorClass* hebr = f.Class("bottom-hebr");
  EXPECT_EQ(f.Anchors().AnchorClassForCodePoint(0x05B8), hebr);
  TAnchorClass* bottom = f.Class("bottom");
  EXPECT_EQ(f.Anchors().AnchorClassForCodePoint(0x05B8), bottom);
  TAnchorClass* top = f.Class("top");
  EXPECT_EQ(f.Anchors().AnchorClassForCodePoint(0x0301), top);  // by combining class
  EXPECT_EQ(f.Anchors().AnchorClassForCodePoint(0), nullptr);
  // Otherwise the mark glyph's own most important mark class.
  TGlyphContainer* hook = f.AddGlyph(QStringLiteral("hookabovecomb"), 0x0309);
  f.Anchor(hook, "hook", true, 0, 0, 0);
  // The glyph's own class "hook" does not win here. U+0309 has combining class 230 and the class
  // "top" exists, so the lookup by combining class answers before the glyph's anchors are asked.
  EXPECT_EQ(f.Anchors().AnchorClassForCodePoint(0x0309), top);  // class 230 names "top" first
  TGlyphContainer* ring = f.AddGlyph(QStringLiteral("ringhalfleftbelowcomb"), 0x031C);
  f.Anchor(ring, "ringbelow", true, 0, 0, 0);
  EXPECT_EQ(f.Anchors().AnchorClassForCodePoint(0x031C), bottom);
  TGlyphContainer* odd = f.AddGlyph(QStringLiteral("oddmark"), 0x0334);
  f.Anchor(odd, "overlay", true, 0, 0, 0);
  // U+0334 has combining class 1, for which no class of this font fits, so the answer comes from
  // the mark anchor on the glyph itself. The cases before it were settled by their combining
  // class.
  EXPECT_EQ(f.Anchors().AnchorClassForCodePoint(0x0334)->Name(), QStringLiteral("overlay"));
}

TEST_F(MarkArbitration, AttachableMembersAndAttachPairs) {
  TCompositeFont f;
  TGlyphContainer* a = f.Drawn("a", 'a', 500);
  TGlyphContainer* acute = f.Drawn("acutecomb", 0x0301, 0);
  TGlyphContainer* spacing = f.Drawn("acute", 0x00B4, 300);
  TGlyphContainer* b = f.Drawn("b", 'b', 500);
  f.Anchor(a, "top", false, 0, 250, 500);
  f.Anchor(a, "bottom", false, 0, 250, 0);
  f.Anchor(acute, "top", true, 0, 100, 500);
  f.Anchor(b, "top", true, 0, 0, 0);  // a letter with a mark anchor is no mark member
  EXPECT_TRUE(f.Anchors().IsAttachableMarkMember(acute));
  EXPECT_TRUE(f.Anchors().IsAttachableMarkMember(spacing));  // a spacing accent, even without anchors
  EXPECT_FALSE(f.Anchors().IsAttachableMarkMember(b));
  EXPECT_FALSE(f.Anchors().IsAttachableMarkMember(a));
  EXPECT_FALSE(f.Anchors().IsAttachableMarkMember(nullptr));
  // An explicit type overrides what the character and the anchors suggest: the letter a becomes a
  // mark member when it is typed as a mark, and is none as a ligature. It goes back to automatic
  // so that the pairs below see a plain base.
  a->SetOTType(TGlyphOpenTypeType::gotMark);
  EXPECT_TRUE(f.Anchors().IsAttachableMarkMember(a));
  a->SetOTType(TGlyphOpenTypeType::gotLigature);
  EXPECT_FALSE(f.Anchors().IsAttachableMarkMember(a));
  a->SetOTType(TGlyphOpenTypeType::gotAuto);

  TAnchorClass* mark = nullptr;
  // The result is the class on the base, and the class on the mark comes back through the last
  // argument. Without an override both are "top", the one class that a offers and the acute
  // attaches by.
  EXPECT_EQ(f.Anchors().GetMarkAttachPair(a, acute, 0, mark), f.Class("top"));
  EXPECT_EQ(mark, f.Class("top"));
  // An override to a below mark: the base side takes its class, the mark's
  // own anchor of the best class still attaches.
  EXPECT_EQ(f.Anchors().GetMarkAttachPair(a, acute, 0x0323, mark), f.Class("bottom"));
  EXPECT_EQ(mark, f.Class("top"));
  // b has a mark anchor but offers no base anchor, so there is nothing to attach to and no pair.
  EXPECT_EQ(f.Anchors().GetMarkAttachPair(b, acute, 0, mark), nullptr);

  const TMarkAnchorClasses fallback = f.Anchors().GetMarkAnchorClassesFallback(a);
  // a offers both "top" and "bottom", and the fallback picks "bottom". The mark side stays null
  // because a has no mark anchor.
  EXPECT_EQ(fallback.AnchorClassBase, f.Class("bottom"));
  EXPECT_EQ(fallback.AnchorClassMark, nullptr);
}

// ---- effective anchors and anchors carried into composites ----

TEST_F(EffectiveAnchors, OriginsOnMastersAndSmartLayers) {
  TCompositeFont f(3);
  TGlyphContainer* g = f.Drawn("a", 'a', 500);
  f.Anchor(g, "top", false, 0, 100, 700, 0);
  f.Anchor(g, "top", false, 0, 200, 700, 1);

  // Anchors were placed on masters 0 and 1 but not on 2. The anchor still shows there, as an
  // interpolated one that cannot be edited, since there is no stored position to change.
  const TEffectiveAnchors third(f.Anchors(), g, f.Layer(g, 2), nullptr);
  ASSERT_EQ(third.Count(), 1);
  EXPECT_EQ(third.Items(0)->Origin, TAnchorOrigin::aoInterpolated);
  EXPECT_FALSE(third.Items(0)->Editable());

  const TEffectiveAnchors first(f.Anchors(), g, f.Layer(g, 0), nullptr);
  ASSERT_EQ(first.Count(), 1);
  const TEffectiveAnchor* e = first.Find(f.Class("top")->Id, false, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Origin, TAnchorOrigin::aoAuthoredHere);
  EXPECT_TRUE(e->Editable());
  EXPECT_EQ(e->X, 100);
  EXPECT_EQ(e->TypeName, QStringLiteral("Base"));
  // Base and mark anchors of one class are separate entries, so the search has to name the side as
  // well as the class and the slot.
  EXPECT_EQ(first.Find(f.Class("top")->Id, true, 0), nullptr);

  // A smart layer without sets of its own shows the glyph's anchors.
  TGlyphLayerSmart* smart = AddSmartLayer(g, f.Master(1));
  const TEffectiveAnchors inherited(f.Anchors(), g, smart, nullptr);
  ASSERT_EQ(inherited.Count(), 1);
  EXPECT_EQ(inherited.Items(0)->Origin, TAnchorOrigin::aoInheritedMaster);
  // The value 200 is the one from master 1, the smart layer's own master, and not the 100 of the
  // default master.
  EXPECT_EQ(inherited.Items(0)->X, 200);
  // An own set without slots counts as absent; an own set of another class is extra.
  smart->GetAnchors()->ForceAnchorSet(f.Class("top"), false)->AnchorsLayers().ForceMaster(f.Master(0));
  Place(smart->GetAnchors()
            ->ForceAnchorSet(f.Class("bottom"), false)
            ->AnchorsLayers()
            .ForceMaster(f.Master(0))
            ->Anchors()
            .ForceAnchor(0),
        5, 6);
  const TEffectiveAnchors mixed(f.Anchors(), g, smart, nullptr);
  // The empty "top" set does not hide the inherited anchor, and the own "bottom" set comes after
  // it. The own anchor was stored under master 0 although the layer belongs to master 1, and it is
  // still found.
  ASSERT_EQ(mixed.Count(), 2);
  EXPECT_EQ(mixed.Items(0)->Origin, TAnchorOrigin::aoInheritedMaster);
  EXPECT_EQ(mixed.Items(1)->Origin, TAnchorOrigin::aoAuthoredHere);
  EXPECT_EQ(mixed.Items(1)->X, 5);

  // A helper shows its own anchors only.
  TGlyphLayerDesignHelper* helper = g->Layers().AddHelper(f.Master(0), QStringLiteral("h"));
  Place(helper->GetAnchors()
            ->ForceAnchorSet(f.Class("top"), true)
            ->AnchorsLayers()
            .ForceMaster(f.Master(0))
            ->Anchors()
            .ForceAnchor(1),
        7, 8);
  // The glyph has a base "top" on this very master, but the helper's list does not include it. The
  // one entry is the helper's mark anchor in slot 1.
  const TEffectiveAnchors own(f.Anchors(), g, helper, nullptr);
  ASSERT_EQ(own.Count(), 1);
  EXPECT_EQ(own.Items(0)->ComponentIndex, 1);
  EXPECT_TRUE(own.Items(0)->Mark);
  EXPECT_EQ(TEffectiveAnchors(f.Anchors(), nullptr, f.Layer(g, 0), nullptr).Count(), 0);
}

TEST_F(EffectiveAnchors, BaseMarksOfAMemberMoveIntoTheComposite) {
  TCompositeFont f;
  TGlyphContainer* fi = f.Drawn("f_i", -1, 600);
  TGlyphContainer* c = f.AddGlyph(QStringLiteral("c"));
  TOTGPOSAnchor* first = f.Anchor(fi, "top", false, 0, 100, 700);
  f.Anchor(fi, "top", false, 1, 300, 710);
  // The slots of f_i are shifted by 1 and the positions by (100, 0): slot 0 at (100, 700) becomes
  // slot 1 at (200, 700), and slot 1 at (300, 710) becomes slot 2 at (400, 710). Slot 0 of the
  // composite stays free for a member in front.
  f.Anchors().AssignKnownBaseMarks(fi, c, 1, 100, 0, f.Master(0), 1, 1, 0, 0);
  for (auto [slot, x, y] : {std::tuple{1, 200, 700}, std::tuple{2, 400, 710}}) {
    const TOTGPOSAnchor* a = f.Anchors().FindAnchor(c, f.Class("top"), false, slot, f.Master(0));
    ASSERT_TRUE(TOTGPOSAnchor::IsValid(a)) << slot;
    EXPECT_EQ(a->XCoord, x);
    EXPECT_EQ(a->YCoord, y);
    EXPECT_TRUE(a->AutoAttach());
  }
  EXPECT_FALSE(TOTGPOSAnchor::IsValid(f.Anchors().FindAnchor(c, f.Class("top"), false, 0, f.Master(0))));
  // The source anchor is marked as used by others, while the copies are marked as automatic, so
  // copied positions can be told from those placed by hand.
  EXPECT_TRUE(first->UsedBy());

  // The transform mirrors before the offset; sums beyond 16 bits saturate.
  f.Anchors().AssignKnownBaseMarks(fi, c, 0, 1000, 0, f.Master(0), -1, 1, 0, 0);
  // The anchor at 100 is mirrored to -100 and then moved by 1000, which gives 900; the other order
  // would give -1100. In the next case 32700 + 100 = 32800 is held at 32767, the largest signed
  // 16-bit value, instead of wrapping to a negative number.
  EXPECT_EQ(f.Anchors().FindAnchor(c, f.Class("top"), false, 0, f.Master(0))->XCoord, 900);
  f.Anchors().AssignKnownBaseMarks(fi, c, 0, 32700, 0, f.Master(0), 1, 1, 0, 0);
  EXPECT_EQ(f.Anchors().FindAnchor(c, f.Class("top"), false, 0, f.Master(0))->XCoord, 32767);
}

TEST_F(EffectiveAnchors, MarkOnMarkCarriesItsBaseAnchors) {
  TCompositeFont f;
  TGlyphContainer* acute = f.Drawn("acutecomb", 0x0301, 0);
  TGlyphContainer* c = f.AddGlyph(QStringLiteral("c"));
  f.Anchor(acute, "top", true, 0, 100, 500);
  f.Anchor(acute, "top", false, 0, 100, 800);
  f.Anchor(c, "top", false, 0, 250, 700);
  f.Anchors().AssignKnownMarkMarksCool(acute, c, f.Class("top"), 0);
  f.Layer(c);
  f.Anchors().AssignKnownMarkMarksCool(acute, c, f.Class("top"), 0);
  const TOTGPOSAnchor* a = f.Anchors().FindAnchor(c, f.Class("top"), false, 0, f.Master(0));
  EXPECT_EQ(a->XCoord, 250);
  // The base anchor at (250, 700) less the mark anchor at (100, 500) puts the mark at (150, 200),
  // and 800 + 200 gives 1000. Each move raises the anchor by 300, so if both calls above had taken
  // effect it would stand at 1300.
  EXPECT_EQ(a->YCoord, 1000);  // the mark sits at (150, 200): its own base anchor moves along
  EXPECT_TRUE(a->AutoAttach());
}

// ---- automatic layout ----

TEST_F(CompositeLayout, BasesSideBySideInBothDirections) {
  // Advances are 500 and 300. Left to right, the second glyph starts at 500. Right to left, the
  // first glyph stands on the right at 300 and the second at 0. The total of 800 is the same
  // either way.
  struct {
    int32_t First, Second;
    int OffsetA, OffsetB;
  } const cases[] = {
      {'A', 'B', 0, 500}, {0x05D0, 0x05D1, 300, 0},  // right to left: moved right by the correction
  };
  for (const auto& k : cases) {
    TCompositeFont f;
    TGlyphContainer* a = f.Drawn("first", k.First, 500);
    TGlyphContainer* b = f.Drawn("second", k.Second, 300);
    TGlyphContainer* c = f.Composite("c", -1, {a, b});
    DoPositionGlyphMembers(*c);
    EXPECT_EQ(f.Member(c, 0).offsetX, k.OffsetA) << std::hex << k.First;
    EXPECT_EQ(f.Member(c, 1).offsetX, k.OffsetB) << std::hex << k.First;
    EXPECT_EQ(f.AW(c), 800);
    EXPECT_TRUE(c->HasState(TGlyphContainerState::gsAutoAttachProcessed));
  }
}

TEST_F(CompositeLayout, TheFontsKerningMovesTheNextBase) {
  TCompositeFont f;
  // The kerning value is stored per master, so the font's current layer is set to the master that
  // holds it before the layout reads it.
  f.Font.LayerInstance().SetLayer(f.Master(0));
  TGlyphContainer* a = f.Drawn("A", 'A', 500);
  TGlyphContainer* b = f.Drawn("B", 'B', 300);
  TOpenTypeFeatureSet& set = f.Font.FeatureSet();
  TAbstractFeatureSetLookup* lookup = set.AddLookup(lookuptype::PairAdjustment);
  auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
  // The pair is made of two glyph classes with one glyph each, so the value applies to A followed
  // by B and to no other pair.
  auto* pair = new TGPOSPair(&set, set.GlyphClasses().ForceByGlyphId(a->GlyphIndex()),
                             set.GlyphClasses().ForceByGlyphId(b->GlyphIndex()));
  pair->LayersFirst().ForceMaster(f.Master(0))->Value().XAdvance = -20;
  sub->Items().Add(pair);
  TOpenTypeFeature* kern = set.AddFeature(FeatureTag("kern"));
  kern->Lookups().Add(lookup);
  // The feature has to be registered under a script and its default language: A and B are Latin,
  // and the lookup is reached through that script.
  set.AddScript(ScriptTag("latn"))->ForceLanguage(DefaultLanguageTag)->Features().Add(kern);
  TGlyphContainer* c = f.Composite("c", -1, {a, b});
  DoPositionGlyphMembers(*c);
  // The kerning shortens the first advance: 500 - 20 = 480 for the second glyph, and 480 + 300 =
  // 780 for the composite.
  EXPECT_EQ(f.Member(c, 1).offsetX, 480);
  EXPECT_EQ(f.AW(c), 780);
}

TEST_F(CompositeLayout, ManualMembersAndOutlinesThatAreNotLaidOut) {
  TCompositeFont f;
  TGlyphContainer* a = f.Drawn("A", 'A', 500);
  TGlyphContainer* b = f.Drawn("B", 'B', 300);
  TGlyphContainer* c = f.Composite("c", -1, {a, b});
  f.Member(c, 1).SetPlacement(TMemberPlacement::mpManual);
  f.Member(c, 1).offsetX = 100;
  f.Member(c, 1).offsetY = 40;
  DoPositionGlyphMembers(*c);
  // A manual member keeps both offsets but still counts for the width: B starts at 100 and is 300
  // wide, so the composite becomes 400 and not 800.
  EXPECT_EQ(f.Member(c, 1).offsetX, 100);
  EXPECT_EQ(f.Member(c, 1).offsetY, 40);
  EXPECT_EQ(f.AW(c), 400);

  // A hybrid (contour and components) is left alone.
  TGlyphContainer* h = f.Composite("h", -1, {a, b});
  AddRect(f.Layer(h)->Outline().Elements(), 0, 0, 10, 10);
  // Offset 7 and width 123 are values the layout would not produce, so finding them unchanged
  // shows that it was skipped for the whole glyph.
  f.Member(h, 1).offsetX = 7;
  f.Layer(h)->Metrics().InitAW(123);
  // Offsets and width were set directly on the member and the metrics, so the outline is told
  // about the change before the layout is asked for.
  f.Layer(h)->Outline().Changed();
  h->Layers().DoPositionGlyphMembers();
  EXPECT_EQ(f.Member(h, 1).offsetX, 7);
  EXPECT_EQ(f.AW(h), 123);
}

TEST_F(CompositeLayout, MarksHangOnTheirBase) {
  TCompositeFont f;
  TGlyphContainer* a = f.Drawn("a", 'a', 500);
  TGlyphContainer* acute = f.Drawn("acutecomb", 0x0301, 0);
  TGlyphContainer* cedilla = f.Drawn("cedillacomb", 0x0327, 0);
  f.Anchor(a, "top", false, 0, 250, 500);
  f.Anchor(acute, "top", true, 0, 100, 480);
  f.Anchor(acute, "top", false, 0, 100, 700);
  f.Anchor(cedilla, "bottom", true, 0, 80, 0);  // the base has no such class
  TGlyphContainer* c = f.Composite("aacute", 0x00E1, {a, acute, cedilla});
  // A leftover offset from an earlier state. The cedilla cannot attach, since a has no "bottom"
  // anchor, and keeping 77 would leave it in a place that nothing accounts for.
  f.Member(c, 2).offsetX = 77;
  DoPositionGlyphMembers(*c);
  // The mark moves so that its anchor meets the base's: 250 - 100 = 150 across and 500 - 480 = 20
  // up.
  EXPECT_EQ(f.Member(c, 1).offsetX, 150);
  EXPECT_EQ(f.Member(c, 1).offsetY, 20);
  EXPECT_EQ(f.Member(c, 2).offsetX, 0);  // reset, not placed
  // The width is that of the base alone, since the marks have an advance of 0.
  EXPECT_EQ(f.AW(c), 500);
  // The composite takes the base's anchor, and the mark's own base anchor
  // where the mark sits.
  const TOTGPOSAnchor* top = f.Anchors().FindAnchor(c, f.Class("top"), false, 0, f.Master(0));
  ASSERT_TRUE(TOTGPOSAnchor::IsValid(top));
  EXPECT_EQ(top->XCoord, 250);
  // The acute's own base anchor at (100, 700) moves with the acute by (150, 20) to (250, 720). It
  // replaces the height of 500 from a, so a further mark stacks on the acute and not on the
  // letter.
  EXPECT_EQ(top->YCoord, 720);
}

TEST_F(CompositeLayout, MarksAfterALigatureGoToItsComponentsInTurn) {
  TCompositeFont f;
  TGlyphContainer* lig = f.Drawn("f_f_i", -1, 900);
  lig->SetOTType(TGlyphOpenTypeType::gotLigature);
  lig->SetLigaCompCount(3);
  // The three slots stand at x 100, 400 and 700, one for each component of the ligature.
  for (int k = 0; k < 3; ++k) f.Anchor(lig, "top", false, k, 100 + 300 * k, 700);
  TGlyphContainer* dot = f.Drawn("dotaccentcomb", 0x0307, 0);
  f.Anchor(dot, "top", true, 0, 50, 600);
  TGlyphContainer* c = f.Composite("c", -1, {lig, dot, dot, dot, dot});
  DoPositionGlyphMembers(*c);
  // Each offset is the slot's x less the dot's 50. The fourth dot has no component left and goes
  // to the last one again, so it repeats 650 instead of failing or starting over at the first.
  const int expected[] = {50, 350, 650, 650};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(f.Member(c, k + 1).offsetX, expected[k]) << k;
    EXPECT_EQ(f.Member(c, k + 1).offsetY, 100) << k;
  }
  EXPECT_EQ(f.AW(c), 900);
}

TEST_F(CompositeLayout, CursiveBasesOnEveryMaster) {
  TCompositeFont f(2);
  TGlyphContainer* a = f.Drawn("A", 'A', 500);
  TGlyphContainer* b = f.Drawn("B", 'B', 300);
  for (int m = 0; m < 2; ++m) {
    Place(f.Anchors().ForceEntry(a, f.Master(m)), 0, 10);
    // On master 1 the exit lies at 600 while the advance is still 500, so an offset of 600 there
    // can come from the anchors but not from the widths.
    Place(f.Anchors().ForceExit(a, f.Master(m)), 500 + 100 * m, 0);
    Place(f.Anchors().ForceEntry(b, f.Master(m)), 0, 0);
    Place(f.Anchors().ForceExit(b, f.Master(m)), 300, 20);
  }
  TGlyphContainer* c = f.Composite("c", -1, {a, b});
  DoPositionGlyphMembers(*c);
  for (int m = 0; m < 2; ++m) {
    // The composite was drawn on the default master alone; the layer on the second master was made
    // by the layout.
    ASSERT_NE(f.Layers(c).FindByMaster(f.Master(m)), nullptr);
    EXPECT_EQ(f.Member(c, 1, m).offsetX, 500 + 100 * m) << m;
    EXPECT_EQ(f.AW(c, m), 800 + 100 * m) << m;
    const TOTGPOSAnchor* entry = f.Anchors().FindEntry(c, f.Master(m));
    const TOTGPOSAnchor* exit = f.Anchors().FindExit(c, f.Master(m));
    ASSERT_TRUE(TOTGPOSAnchor::IsValid(entry)) << m;
    ASSERT_TRUE(TOTGPOSAnchor::IsValid(exit)) << m;
    EXPECT_EQ(entry->YCoord, 10);
    // The composite enters where its first member does and leaves where its last one does: the
    // exit of B at (300, 20), moved by 500 or 600, gives 800 or 900 at height 20.
    EXPECT_EQ(exit->XCoord, 800 + 100 * m);
    EXPECT_EQ(exit->YCoord, 20);
  }
}

TEST_F(CompositeLayout, TheDocumentLaysOutEveryAutoAttachGlyphOncePerPass) {
  TCompositeFont f;
  TGlyphContainer* a = f.Drawn("A", 'A', 500);
  TGlyphContainer* b = f.Drawn("B", 'B', 300);
  TGlyphContainer* inner = f.Composite("inner", -1, {a, b});
  TGlyphContainer* outer = f.Composite("outer", -1, {inner, a});
  TGlyphContainer* manual = f.Composite("manual", -1, {a, b});
  // Just two of the three composites are marked for automatic layout. The third shows that the
  // pass over the document leaves unmarked glyphs where they are.
  inner->SetAutoAttach(true);
  outer->SetAutoAttach(true);
  ProcessAutoAttach(f.Font);
  // The inner composite is laid out first, so the outer one sees its width.
  EXPECT_EQ(f.AW(inner), 800);
  // If outer were laid out first, inner would not yet have its width of 800 and the A behind it
  // would land too far left. The total is 800 + 500 = 1300.
  EXPECT_EQ(f.Member(outer, 1).offsetX, 800);
  EXPECT_EQ(f.AW(outer), 1300);
  EXPECT_EQ(f.Member(manual, 1).offsetX, 0);
  // A second pass lays out again.
  f.Member(outer, 1).offsetX = 5;
  // A direct call does nothing for a glyph already processed in this pass, so the 5 stays. The
  // next ProcessAutoAttach starts a new pass and puts the 800 back.
  DoPositionGlyphMembers(*outer);
  EXPECT_EQ(f.Member(outer, 1).offsetX, 5);
  ProcessAutoAttach(f.Font);
  EXPECT_EQ(f.Member(outer, 1).offsetX, 800);
}

TEST_F(CompositeLayout, PreparationMakesTheMastersTheMembersNeed) {
  TCompositeFont f(3);
  TGlyphContainer* a = f.Drawn("A", 'A', 500);
  TGlyphContainer* c = f.AddGlyph(QStringLiteral("c"));
  AddComponent(f.Layer(c, 0)->Outline().Elements(), a, 5, 5);
  AddRect(f.Layer(c, 1)->Outline().Elements(), 0, 0, 1, 1);
  f.Layers(c).AddHelper(f.Master(0), QStringLiteral("h"));
  // The three masters start out differently: a component on 0, a contour on 1 and nothing on 2.
  // Preparation gives 1 and 2 the member, and the contour on 1 is lost. The helper layer is not
  // counted as a master.
  f.Layers(c).PrepareAutoAttach();
  EXPECT_EQ(f.Layers(c).MasterCount(), 3);
  for (int m = 1; m < 3; ++m) {
    const TOutlineElements& e = f.Layer(c, m)->Outline().Elements();
    ASSERT_EQ(e.Count(), 1) << m;
    ASSERT_NE(e.Items(0)->AsComponent(), nullptr);
  }
  // The member's offsets of 5 are cleared as well, so the layout that follows starts from zero.
  EXPECT_EQ(f.Member(c, 0).offsetX, 0);
}

// ---- smart components ----

TEST_F(SmartInstances, PlainCopiesWithoutSmartData) {
  TCompositeFont f;
  TGlyphContainer* g = f.Smart("box", 600);
  // No smart layer was added, so the coordinate of 1 has no effect and the base layer comes back
  // as a copy with the same width and box.
  const std::unique_ptr<TGlyphLayerSmart> plain = g->Layers().SmartInstanceFromBase(*f.Layer(g), Coordinates(1));
  EXPECT_EQ(plain->Master(), f.Master(0));
  EXPECT_EQ(plain->Metrics().IntValueAW(), 600);
  EXPECT_TRUE(SameRect(plain->Outline().BoundingBox(), f.Layer(g)->Outline().BoundingBox()));
  ASSERT_NE(plain->GetAnchors(), nullptr);
  EXPECT_TRUE(plain->GetAnchors()->IsEmpty());
  // The instance is not one of the glyph's layers. The caller owns it, and it goes away with the
  // pointer.
  EXPECT_EQ(g->Layers().IndexOf(plain.get()), -1);

  TSmartFactoryScope factory;  // a maker, but no smart layer: no default layer either
  const std::unique_ptr<TGlyphLayerSmart> still = g->Layers().SmartInstanceFromBase(*f.Layer(g), Coordinates(1));
  EXPECT_EQ(still->Metrics().IntValueAW(), 600);
}

TEST_F(SmartInstances, TheSmartDeltaIsAddedToTheBase) {
  TCompositeFont f(2);
  TSmartFactoryScope factory;
  TGlyphContainer* g = f.Smart("box", 520);
  TGlyphLayerSmart* smart = AddSmartLayer(g, f.Master(0));
  // The smart layer is 40 wider than the default box of 470, but its advance is 500 against 520.
  // Outline and advance change in opposite directions, so mixing up the two would show.
  AddRect(smart->Outline().Elements(), 0, 0, 470 + 40, 700);
  smart->Metrics().InitAW(500);
  Place(smart->GetAnchors()
            ->ForceAnchorSet(f.Class("top"), false)
            ->AnchorsLayers()
            .ForceMaster(f.Master(0))
            ->Anchors()
            .ForceAnchor(0),
        200, 700);

  // At the default master: the instance's delta against the default layer,
  // added to another layer of that master.
  TGlyphLayerDesignHelper* base = g->Layers().AddHelper(f.Master(0), QStringLiteral("wide"));
  // The helper is emptied before the box is drawn, so that it holds one contour and can be matched
  // point by point with the default layer.
  base->Outline().Clear();
  AddRect(base->Outline().Elements(), 0, 0, 470, 700);
  base->Metrics().InitAW(600);
  const auto s = g->Layers().SmartInstanceFromBase(*base, Coordinates(1));
  // The helper's own 600 is the starting value, so the result is 600 - 20 = 580 and not the smart
  // layer's 500.
  EXPECT_EQ(s->Metrics().IntValueAW(), 580);  // 500 against 520 adds -20
  EXPECT_NEAR(s->Outline().BoundingBox().Right, 470 + 40, 1e-9);
  const TVarAnchorSet* set = s->GetAnchors()->FindAnchorSet(f.Class("top"), false);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->FindAnchor(0, f.Master(0))->XCoord, 200);
  // The member's view of the instance.
  TGlyphContainer* user = f.AddGlyph(QStringLiteral("user"));
  TOutlineComponent* member = AddComponent(f.Layer(user)->Outline().Elements(), g);
  member->Component().SetSmartCoordinates(Coordinates(1));
  // Both start at -1, a value no anchor here has, so a call that returned true without filling
  // them would be noticed.
  int32_t x = -1;
  int32_t y = -1;
  EXPECT_TRUE(SmartMemberAnchor(&member->Component(), g, f.Class("top"), false, f.Master(0), x, y));
  EXPECT_EQ(x, 200);
  EXPECT_FALSE(SmartMemberAnchor(&member->Component(), g, f.Class("bottom"), false, f.Master(0), x, y));

  // Decomposing the member gives the instance's outline.
  f.Layer(user)->Decompose();
  // The user's layer ends at 510, the smart layer's edge, and not at the 470 of the glyph as
  // drawn.
  EXPECT_NEAR(f.Layer(user)->Outline().BoundingBox().Right, 470 + 40, 1e-9);

  // Masters without smart layers share the default master's interpolator.
  EXPECT_EQ(g->Layers().SmartInterpolatorFor(f.Master(1)), g->Layers().SmartInterpolatorFor(nullptr));
  EXPECT_EQ(g->Layers().SmartInterpolatorFor(f.Master(0)), g->Layers().SmartInterpolatorFor(nullptr));
  // Sharing an interpolator does not count as having a smart layer: the question is about this
  // very master, and null is not taken as the default master here.
  EXPECT_FALSE(g->Layers().HasSmartLayerFor(f.Master(1)));
  EXPECT_FALSE(g->Layers().HasSmartLayerFor(nullptr));
  // Interpolators are kept between calls. After InvalidateInstance the next request has to build
  // one again, so the count grows by exactly one; without that call, an edited smart layer would
  // go on showing its old shape.
  const int made = factory.Made;
  g->Layers().InvalidateInstance();
  g->Layers().SmartInterpolatorFor(nullptr);
  EXPECT_EQ(factory.Made, made + 1);
}

// Decomposing the selected smart member one level takes the instance at its
// smart coordinates; a member of the same glyph without them takes the glyph
// as drawn.
TEST_F(SmartInstances, DecomposingTheSelectedMemberTakesItsInstance) {
  TCompositeFont f;
  TSmartFactoryScope factory;
  TGlyphContainer* g = f.Smart("box", 520);
  TGlyphLayerSmart* smart = AddSmartLayer(g, f.Master(0));
  AddRect(smart->Outline().Elements(), 0, 0, 470 + 40, 700);
  smart->Metrics().InitAW(500);
  TGlyphContainer* user = f.AddGlyph(QStringLiteral("user"));
  TOutlineElements& elements = f.Layer(user)->Outline().Elements();
  // Both members name the same glyph, and the first alone carries coordinates. The right edges of
  // 510 and 470 below show that the choice is made per member.
  AddComponent(elements, g)->Component().SetSmartCoordinates(Coordinates(1));
  AddComponent(elements, g);
  TElementSelection selection;
  selection.AddSelection(0);
  selection.AddSelection(1);
  // The selected members are replaced in selection order, so element 0 comes from the smart member
  // and element 1 from the plain one.
  EXPECT_TRUE(f.Layer(user)->Outline().DecomposeSelectedComponents(selection));
  ASSERT_EQ(elements.Count(), 2);
  ASSERT_NE(elements[0]->AsPath(), nullptr);
  ASSERT_NE(elements[1]->AsPath(), nullptr);
  EXPECT_NEAR(elements[0]->AsPath()->Contour().CalculateFullBoundingBox().Right, 470 + 40, 1e-9);
  EXPECT_NEAR(elements[1]->AsPath()->Contour().CalculateFullBoundingBox().Right, 470, 1e-9);
}

TEST_F(SmartInstances, BetweenMastersTheOtherDeltasBlendIn) {
  TCompositeFont f(2);
  TSmartFactoryScope factory;
  TGlyphContainer* g = f.Smart("box", 500);
  TGlyphLayerSmart* s0 = AddSmartLayer(g, f.Master(0));
  AddRect(s0->Outline().Elements(), 0, 0, 450 + 10, 700);
  s0->Metrics().InitAW(500);
  TGlyphLayerSmart* s1 = AddSmartLayer(g, f.Master(1));
  AddRect(s1->Outline().Elements(), 0, 0, 450 + 30, 700);
  s1->Metrics().InitAW(500);
  // Master 1 has a smart layer of its own here, so it gets its own interpolator instead of sharing
  // the default one.
  EXPECT_NE(g->Layers().SmartInterpolatorFor(f.Master(1)), g->Layers().SmartInterpolatorFor(nullptr));

  // Halfway: the default delta (10) plus half the difference (30 - 10).
  TLayerInterpolated halfway(TVarTuple{0.5});
  const std::unique_ptr<TLayerInstance> base = g->Layers().InstanceNeededEx(&halfway);
  const auto s = g->Layers().SmartInstanceFromBase(base->Layer(), Coordinates(1));
  // The location 0.5 is not a master, so the instance has no master and refers to its base layer
  // instead.
  EXPECT_EQ(s->Master(), nullptr);
  EXPECT_NE(s->BaseLayer(), nullptr);
  // Master 0 adds 10 and master 1 adds 30, so halfway the change is 10 + 0.5 * (30 - 10) = 20 on
  // top of the 450 both share.
  EXPECT_NEAR(s->Outline().BoundingBox().Right, 450 + 20, 1e-6);

  // At a master only that master's delta counts.
  const auto m1 = g->Layers().SmartInstanceFromBase(*f.Layer(g, 1), Coordinates(1));
  // At master 1 its change of 30 replaces the default one; the two are not added, which would give
  // 40.
  EXPECT_NEAR(m1->Outline().BoundingBox().Right, 450 + 30, 1e-6);
}

TEST_F(SmartInstances, MembersFindTheirInstanceAnchorsOnEveryMaster) {
  TCompositeFont f(2);
  TSmartFactoryScope factory;
  TGlyphContainer* g = f.Smart("box", 500);
  // The smart layer is on the second master alone, unlike the tests above, so the lookup has to go
  // by the master asked for and not by the default one.
  TGlyphLayerSmart* s1 = AddSmartLayer(g, f.Master(1));
  AddRect(s1->Outline().Elements(), 0, 0, 480, 700);
  s1->Metrics().InitAW(530);
  Place(s1->GetAnchors()
            ->ForceAnchorSet(f.Class("top"), false)
            ->AnchorsLayers()
            .ForceMaster(f.Master(1))
            ->Anchors()
            .ForceAnchor(0),
        240, 700);
  TGlyphContainer* user = f.AddGlyph(QStringLiteral("user"));
  TOutlineComponent* member = AddComponent(f.Layer(user)->Outline().Elements(), g);
  member->Component().SetSmartCoordinates(Coordinates(1));
  // The instance of the second master keeps its anchors on that master.
  int32_t x = -1;
  int32_t y = -1;
  EXPECT_TRUE(SmartMemberAnchor(&member->Component(), g, f.Class("top"), false, f.Master(1), x, y));
  EXPECT_EQ(x, 240);
  EXPECT_EQ(y, 700);
  const auto instance = g->Layers().SmartInstanceFromBase(*f.Layer(g, 1), Coordinates(1));
  // The base layer's advance of 500 plus the change of 30 gives 530.
  EXPECT_EQ(instance->Metrics().IntValueAW(), 530);
}

TEST_F(SmartInstances, ConnectAnchorsChainTheComponents) {
  TCompositeFont f;
  TGlyphContainer* start = f.Drawn("start", -1, 100);
  TGlyphContainer* middle = f.Drawn("middle", -1, 200);
  TGlyphContainer* fixed = f.Drawn("fixed", -1, 200);
  f.Anchor(start, "connect", false, 0, 100, 0);
  f.Anchor(middle, "connect", true, 0, 10, 0);
  f.Anchor(middle, "connect", false, 0, 200, 0);
  f.Anchor(fixed, "connect", true, 0, 0, 0);
  f.Anchor(fixed, "connect", false, 0, 50, 5);
  // Each member's mark anchor is its way in and its base anchor its way out. The manual member
  // sits in the middle of the chain, so the last one shows where the chain picks up again.
  TGlyphContainer* c = f.Composite("c", -1, {start, middle, fixed, middle});
  f.Member(c, 2).SetPlacement(TMemberPlacement::mpManual);
  f.Member(c, 2).offsetX = 1000;
  f.Member(c, 2).offsetY = 3;
  f.Layers(c).UpdateConnectAlignment(*f.Layer(c));
  EXPECT_EQ(f.Member(c, 0).offsetX, 0);
  // The start's exit at 100 less the entry of middle at 10 gives 90. Its exit at 200 then moves
  // the running point on to 290.
  EXPECT_EQ(f.Member(c, 1).offsetX, 90);  // the running point becomes (290, 0)
  EXPECT_EQ(f.Member(c, 1).offsetY, 0);
  EXPECT_EQ(f.Member(c, 2).offsetX, 1000);  // manual: kept, the chain goes on from its exit
  EXPECT_EQ(f.Member(c, 2).offsetY, 3);
  // The fixed member stands at (1000, 3) and leaves at (50, 5), so the chain continues from (1050,
  // 8). The next entry at 10 makes that 1040, and the height of 8 is carried along.
  EXPECT_EQ(f.Member(c, 3).offsetX, 1050 - 10);
  EXPECT_EQ(f.Member(c, 3).offsetY, 8);
}

// ---- across layers ----

TEST_F(AcrossLayers, AdjacentMastersInDesignSpace) {
  TLayerFont f(1000, 1);
  TUpdate u(f.Font);
  f.Font.FontMasters().AppendNewMaster(TVarTuple{0.5}, false);
  f.Font.FontMasters().AppendNewMaster(TVarTuple{1.0}, false);
  TGlyphContainer* g = f.AddGlyph(QStringLiteral("g"));
  TGlyphLayerMaster* l0 = f.Layer(g, 0);
  TGlyphLayerMaster* l50 = f.Layer(g, 1);
  TGlyphLayerMaster* l100 = f.Layer(g, 2);
  EXPECT_TRUE(g->Layers().KinkLayersAreAdjacentInDesignSpace(l0, l50));
  EXPECT_TRUE(g->Layers().KinkLayersAreAdjacentInDesignSpace(l50, l100));
  // The master at 0.5 lies between these two, so they are not neighbours although they differ on a
  // single axis.
  EXPECT_FALSE(g->Layers().KinkLayersAreAdjacentInDesignSpace(l0, l100));
  EXPECT_FALSE(g->Layers().KinkLayersAreAdjacentInDesignSpace(l0, l0));
  EXPECT_FALSE(g->Layers().KinkLayersAreAdjacentInDesignSpace(l0, nullptr));

  TLayerFont two(1000, 1);
  TUpdate u2(two.Font);
  // The second axis has to exist before masters with two coordinates are added. Together with the
  // default master at (0, 0) they take the four corners of a square, at indexes 1 to 3 in the
  // order written here.
  two.Font.VariationAxes().AddVariationAxis();
  two.Font.FontMasters().AppendNewMaster(TVarTuple{1.0, 1.0}, false);
  two.Font.FontMasters().AppendNewMaster(TVarTuple{1.0, 0.0}, false);
  two.Font.FontMasters().AppendNewMaster(TVarTuple{0.0, 1.0}, false);
  TGlyphContainer* h = two.AddGlyph(QStringLiteral("h"));
  // Two axes apart: never adjacent; one axis apart: adjacent.
  EXPECT_FALSE(h->Layers().KinkLayersAreAdjacentInDesignSpace(two.Layer(h, 2), two.Layer(h, 3)));
  EXPECT_TRUE(h->Layers().KinkLayersAreAdjacentInDesignSpace(two.Layer(h, 1), two.Layer(h, 2)));
  EXPECT_TRUE(h->Layers().KinkLayersAreAdjacentInDesignSpace(two.Layer(h, 1), two.Layer(h, 3)));
}

namespace {

// A smooth node at index 1 whose arms run horizontally on master 0 and
// vertically, aRatio times longer after the node, on master 1.
void KinkGlyph(TLayerFont& f, TGlyphContainer* g, double aRatio) {
  // On master 0 both arms are 100 long; on master 1 they are 100 and 100 times aRatio. Halfway
  // between, a ratio of 3 gives the arms (-50, -50) and (50, 150), which no longer lie on one
  // line, so the node bends there although it is smooth on both masters. A ratio of 1 would keep
  // it straight.
  AddQuadratic(f.Layer(g, 0)->Outline().Elements(), {{-100, 0, false}, {0, 0}, {100, 0, false}, {0, -500}});
  AddQuadratic(f.Layer(g, 1)->Outline().Elements(), {{0, -100, false}, {0, 0}, {0, 100 * aRatio, false}, {-500, 0}});
}

TContour& ContourOf(TGlyphLayerNew* aLayer) { return aLayer->Outline().Elements().OutlineContours().Items(0); }

// Saves the whole glyph to bytes, so that one comparison notices any change to the saved data, not
// just the point a test has in mind.
QByteArray GlyphBytes(TGlyphContainer* aGlyph) {
  TMemoryStream stream;
  aGlyph->SaveGlyphToStreamQM14(stream);
  return stream.Bytes();
}

}  // namespace

TEST_F(AcrossLayers, KinksAreRepairedOnTheFartherMaster) {
  TLayerFont f(1000, 2);
  TUpdate u(f.Font);
  TGlyphContainer* one = f.AddGlyph(QStringLiteral("one"));
  AddRect(f.Layer(one, 0)->Outline().Elements(), 0, 0, 1, 1);
  // The glyph is drawn on one master alone, so there is no second layer to interpolate with and
  // nothing to repair.
  EXPECT_FALSE(one->Layers().FixKinks());

  TGlyphContainer* g = f.AddGlyph(QStringLiteral("g"));
  KinkGlyph(f, g, 3);
  // The question moves nothing.
  EXPECT_FALSE(one->Layers().HasRepairableKinks());
  const QByteArray before = GlyphBytes(g);
  EXPECT_TRUE(g->Layers().HasRepairableKinks());
  EXPECT_EQ(GlyphBytes(g), before);
  ASSERT_TRUE(g->Layers().FixKinks());
  EXPECT_EQ(ContourOf(f.Layer(g, 0)).Items(1)->Coordinate.Y, 0);  // the default master never moves
  // The node slides along its vertical line from 0 to 70, so it stays smooth. Its arms are then
  // 170 and 230 long, a ratio of about 1.35 instead of 3, against 1 on master 0.
  EXPECT_NEAR(ContourOf(f.Layer(g, 1)).Items(1)->Coordinate.Y, 70, 1e-6);
  EXPECT_TRUE(ContourOf(f.Layer(g, 1)).Items(1)->Flags.Contains(TTrueTypePointFlag::ttpIsSmooth));

  // Arm ratios 1.0 and 1.05 are too close to bother.
  TGlyphContainer* close = f.AddGlyph(QStringLiteral("close"));
  KinkGlyph(f, close, 1.05);
  EXPECT_FALSE(close->Layers().HasRepairableKinks());
  EXPECT_FALSE(close->Layers().FixKinks());
  EXPECT_EQ(ContourOf(f.Layer(close, 1)).Items(1)->Coordinate.Y, 0);
}

TEST_F(AcrossLayers, CompatibleCurvesSplitEveryMasterAlike) {
  // Both ways of converting are run on fresh copies of the same glyph: one takes the whole glyph,
  // the other a selection of contours. Both must leave the masters compatible.
  for (bool force : {false, true}) {
    TLayerFont f(1000, 2);
    TUpdate u(f.Font);
    TGlyphContainer* g = f.AddGlyph(QStringLiteral("s"));
    // An S curve on master 0, a C curve on master 1: one inflection only.
    AddCubic(f.Layer(g, 0)->Outline().Elements(),
             {{0, 0}, {100, 300, false}, {200, -300, false}, {300, 0}, {150, -400, false}, {50, -400, false}});
    AddCubic(f.Layer(g, 1)->Outline().Elements(),
             {{0, 0}, {100, 300, false}, {200, 300, false}, {300, 0}, {150, -400, false}, {50, -400, false}});
    // The test depends on the two curves being different in kind, so this is checked first. If
    // both had an inflection, splitting each master by itself would give equal counts by chance.
    ASSERT_TRUE(FindFirstInflection(ContourOf(f.Layer(g, 0))).Found);
    ASSERT_FALSE(FindFirstInflection(ContourOf(f.Layer(g, 1))).Found);
    // Asking for the box brings it up to date, so an outdated box at the end must come from the
    // conversion.
    f.Layer(g, 1)->Outline().BoundingBox();
    if (force) {
      g->Layers().ForceCompatibleCurves(TBezierCurve::bcQuadraticTTF, 0.5);
    } else {
      TElementSelection selection;
      selection.AddSelection(0);
      g->Layers().KeepCompatibleCurves(selection, TBezierCurve::bcQuadraticTTF);
    }
    const TContour& c0 = ContourOf(f.Layer(g, 0));
    const TContour& c1 = ContourOf(f.Layer(g, 1));
    EXPECT_EQ(c0.BezierCurve(), TBezierCurve::bcQuadraticTTF) << force;
    EXPECT_EQ(c1.BezierCurve(), TBezierCurve::bcQuadraticTTF) << force;
    EXPECT_EQ(c0.Count(), c1.Count()) << force;
    // The contours start with six points each, so more than six shows that segments were split and
    // not just relabelled.
    EXPECT_GT(c0.Count(), 6) << force;
    EXPECT_TRUE(f.Layer(g, 1)->Outline().BoundingBoxesOutdated()) << force;
    EXPECT_TRUE(g->Layers().CompatibleLayers()) << force;
  }
}

TEST_F(AcrossLayers, CurveTypesAlreadyRightChangeNothing) {
  TLayerFont f(1000, 2);
  TUpdate u(f.Font);
  TGlyphContainer* g = f.AddGlyph(QStringLiteral("o"));
  AddRect(f.Layer(g, 0)->Outline().Elements(), 0, 0, 100, 100);
  AddRect(f.Layer(g, 1)->Outline().Elements(), 0, 0, 200, 200);
  TElementSelection selection;
  selection.AddSelection(0);
  // The box is computed first, so that it serves as a witness: it stays valid when the call has
  // nothing to do and becomes outdated once the curve type really changes.
  f.Layer(g, 1)->Outline().BoundingBox();
  g->Layers().KeepCompatibleCurves(selection, TBezierCurve::bcQuadraticTTF);
  EXPECT_FALSE(f.Layer(g, 1)->Outline().BoundingBoxesOutdated());
  g->Layers().KeepCompatibleCurves(selection, TBezierCurve::bcCubicCFF);
  // The call names a contour and no layer, so the same contour changes on the second master too.
  EXPECT_EQ(ContourOf(f.Layer(g, 1)).BezierCurve(), TBezierCurve::bcCubicCFF);
  EXPECT_TRUE(f.Layer(g, 1)->Outline().BoundingBoxesOutdated());
}

TEST_F(AcrossLayers, SmartComponentsAreDecomposedOnlyFromMasterLayers) {
  TCompositeFont f;
  TGlyphContainer* box = f.Smart("box", 500);
  AddSmartLayer(box, f.Master(0));
  TGlyphContainer* c = f.AddGlyph(QStringLiteral("c"));
  TOutlineComponent* plain = AddComponent(f.Layer(c)->Outline().Elements(), box);
  TGlyphLayerDesignHelper* helper = f.Layers(c).AddHelper(f.Master(0), QStringLiteral("h"));
  AddComponent(helper->Outline().Elements(), box)->Component().SetSmartCoordinates(Coordinates(1));
  AddSmartLayer(c, f.Master(0));
  f.Layers(c).DecomposeSmartComponents();
  // Smart coordinates on the helper alone do not set anything off: the master layer's member has
  // none and stays a component.
  EXPECT_EQ(f.Layer(c)->Outline().Elements().OutlineComponents().Count(), 1);

  plain->Component().SetSmartCoordinates(Coordinates(1));
  f.Layers(c).DecomposeSmartComponents();
  EXPECT_EQ(f.Layer(c)->Outline().Elements().OutlineComponents().Count(), 0);
  // Once the smart member is turned into contours, the glyph's own smart layer is removed as well.
  for (const auto& layer : f.Layers(c)) EXPECT_NE(layer->LayerKind(), TGlyphLayerKind::glkSmart);

  TFontMasterReferenceList none;
  // An empty list of masters asks for no further instances, so the glyph keeps its single master
  // layer.
  f.Layers(c).ForceDecomposedInstances(none);
  EXPECT_EQ(f.Layers(c).MasterCount(), 1);
}

TEST_F(GlyphScripts, MarksAreUsedWithTheirScripts) {
  TCompositeFont f;
  TGlyphContainer* acute = f.AddGlyph(QStringLiteral("acutecomb"), 0x0301);
  TGlyphContainer* cyrillic = f.AddGlyph(QStringLiteral("afii10017"), 0x0410);
  TGlyphContainer* hebrew = f.AddGlyph(QStringLiteral("alef"), 0x05D0);
  TGlyphContainer* thai = f.AddGlyph(QStringLiteral("kokai"), 0x0E01);
  TGlyphContainer* latin = f.AddGlyph(QStringLiteral("a"), 'a');
  TGlyphContainer* qamats = f.AddGlyph(QStringLiteral("qamats"), 0x05B8);
  // The acute is a mark shared by several scripts, so it goes with Cyrillic and Thai letters but
  // not with Hebrew ones. The qamats belongs to Hebrew and is refused for a Latin base.
  EXPECT_TRUE(UsedWithScriptOf(*acute, *cyrillic));
  EXPECT_FALSE(UsedWithScriptOf(*acute, *hebrew));
  EXPECT_TRUE(UsedWithScriptOf(*acute, *thai));
  EXPECT_TRUE(UsedWithScriptOf(*qamats, *hebrew));
  EXPECT_FALSE(UsedWithScriptOf(*qamats, *latin));
  EXPECT_EQ(GlyphScript(*latin), ScriptTag("latn"));
  // A glyph without a code point is judged by the parts of its name: a is Latin and alef is
  // Hebrew, which gives the mixed result. A name that yields no character leaves the script
  // unknown.
  EXPECT_EQ(GlyphScript(*f.AddGlyph(QStringLiteral("a_alef"))), ScriptMixed);
  EXPECT_EQ(GlyphScript(*f.AddGlyph(QStringLiteral("nothing"))), ScriptUnknown);
  EXPECT_EQ(SpacingAccentOTType(0x00B4), TGlyphOpenTypeType::gotMark);
  EXPECT_EQ(SpacingAccentOTType(0x02C7), TGlyphOpenTypeType::gotMark);
  // The no-break space resembles the spacing accents in that it decomposes to a space, but no
  // combining mark follows, so it gets no mark type.
  EXPECT_EQ(SpacingAccentOTType(0x00A0), TGlyphOpenTypeType::gotUnassigned);
  EXPECT_EQ(SpacingAccentOTType(0), TGlyphOpenTypeType::gotUnassigned);

  // The marks of a class usable with a base.
  f.Anchor(acute, "top", true, 0, 0, 0);
  f.Anchor(qamats, "top", true, 0, 0, 0);
  std::vector<TGlyphCore*> marks;
  f.Anchors().MarksOfClass(f.Class("top"), marks, latin);
  // Both marks have a "top" anchor; the Latin base filters out the qamats.
  EXPECT_EQ(marks, std::vector<TGlyphCore*>({acute}));
  marks.clear();
  // The cast picks the overload that takes a glyph, since a bare nullptr could fit more than one.
  // Without a base there is no filter, and both marks are returned.
  f.Anchors().MarksOfClass(f.Class("top"), marks, static_cast<TGlyphCore*>(nullptr));
  EXPECT_EQ(marks.size(), 2u);
}
