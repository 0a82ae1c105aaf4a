// What the document derives from its glyphs: linked metrics across
// components, member flags, use-my-metrics, the used-by test, scripts and
// the placeholder test of empty glyphs.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "outline/glyphlayer.h"
#include "outline/pathdecorations.h"
#include "foundation/threading.parallel.h"
#include "support/fontfiles.h"

using namespace qm;
using GS = TGlyphContainerState;
using GF = TGlyphContainerFlag;

namespace {

class Dependencies : public qmtest::WithReferenceData {
 protected:
  void SetUp() override { doc.Init(false, 0); }
  TGlyphContainer* Add(const char* aName, int32_t aCodepoint = -1) {
    TGlyphContainer* glyph = doc.AddGlyph();
    glyph->SetName(QString::fromLatin1(aName));
    if (aCodepoint >= 0) doc.AddCharacter(aCodepoint, glyph->GlyphIndex());
    return glyph;
  }
  static TOutlineComponent* Place(TGlyphContainer* aComposite, TGlyphContainer* aMember) {
    TOutlineComponent* c = aComposite->MainOutline()->Elements().AddComponent();
    c->Component().SetGlyphAndIndex(aMember);
    return c;
  }
  static void AddSquare(TGlyphContainer* aGlyph, double x0, double x1) {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (auto [x, y] : {std::pair{x0, 0.0}, {x0, 500.0}, {x1, 500.0}, {x1, 0.0}}) contour->AddNewPoint(x, y, true);
    aGlyph->MainOutline()->Elements().AddPath(std::move(contour));
  }
  TFontContainer doc;
};

}  // namespace

TEST_F(Dependencies, LinkedMetricsFollowComponentsOutwards) {
  doc.BeginUpdate();
  // The outer composite comes first, so it must wait for a later sweep.
  TGlyphContainer* outer = Add("Aringacute");
  TGlyphContainer* middle = Add("Aring");
  TGlyphContainer* base = Add("A", 0x41);
  AddSquare(base, 20, 580);
  base->DefaultMetrics()->InitAW(600);
  Place(middle, base);
  Place(outer, middle);
  for (TGlyphContainer* g : {middle, outer}) {
    g->SetExpressionAW(g == middle ? QStringLiteral("A") : QStringLiteral("Aring + 5"));
    g->DefaultMetrics()->SetTarget(TExpressionDestination::edAW, TExpressionTarget::etGlyph);
  }
  doc.EndUpdate();

  doc.BeginUpdate();
  base->DefaultMetrics()->InitAW(640);
  ProcessAutoAttach(doc);
  EXPECT_EQ(middle->DefaultMetrics()->IntValueAW(), 640);
  EXPECT_EQ(outer->DefaultMetrics()->IntValueAW(), 645);
  for (TGlyphContainer* g : {base, middle, outer}) {
    EXPECT_TRUE(g->HasState(GS::gsChanged)) << g->Name().toStdString();
    EXPECT_FALSE(g->HasState(GS::gsChanging)) << g->Name().toStdString();
  }
  doc.EndUpdate();

  // Without automatic linked metrics nothing follows.
  doc.BeginUpdate();
  doc.SetAutoUpdateLinkedMetrics(false);
  base->DefaultMetrics()->InitAW(700);
  ProcessAutoAttach(doc);
  EXPECT_EQ(middle->DefaultMetrics()->IntValueAW(), 640);
  doc.EndUpdate();
  // Switching it on brings every glyph up to date at once.
  doc.SetAutoUpdateLinkedMetrics(true);
  EXPECT_EQ(middle->DefaultMetrics()->IntValueAW(), 700);
  EXPECT_EQ(outer->DefaultMetrics()->IntValueAW(), 705);
}

// A chain of a thousand linked widths, each glyph naming the next and the
// first glyphs coming first: settling the first nested one update in the next
// down the whole chain and ran out of stack. Every glyph gets the width the
// end of the chain gives, plus its own step.
TEST_F(Dependencies, ALongChainOfLinkedMetricsSettlesWhole) {
  constexpr int kChain = 1000;
  doc.BeginUpdate();
  std::vector<TGlyphContainer*> glyphs;
  for (int i = 0; i < kChain; ++i) glyphs.push_back(Add(QStringLiteral("g%1").arg(i).toLatin1().constData()));
  glyphs.back()->DefaultMetrics()->InitAW(100);
  for (int i = 0; i + 1 < kChain; ++i) {
    glyphs[size_t(i)]->SetExpressionAW(QStringLiteral("g%1 + 1").arg(i + 1));
    glyphs[size_t(i)]->DefaultMetrics()->SetTarget(TExpressionDestination::edAW, TExpressionTarget::etGlyph);
  }
  doc.EndUpdate();
  EXPECT_EQ(glyphs.front()->DefaultMetrics()->IntValueAW(), 100 + kChain - 1);

  doc.BeginUpdate();
  glyphs.back()->DefaultMetrics()->InitAW(200);
  ProcessAutoAttach(doc);
  for (int i = 0; i < kChain; ++i) {
    ASSERT_EQ(glyphs[size_t(i)]->DefaultMetrics()->IntValueAW(), 200 + (kChain - 1 - i)) << i;
    EXPECT_FALSE(glyphs[size_t(i)]->HasState(GS::gsChanging)) << i;
  }
  doc.EndUpdate();
}

// A glyph that another's expression names is brought up to date out of
// turn, while its own members may still be changing: a composite of it waits
// for those members all the same, so its metrics see their final outlines.
TEST_F(Dependencies, AGlyphUpdatedByNameStillHasItsMembersWaitedFor) {
  using D = TExpressionDestination;
  const auto expression = [](TGlyphContainer* aGlyph, D aMetric, const char* aText) {
    aGlyph->SetExpression(aMetric, QString::fromLatin1(aText));
    aGlyph->DefaultMetrics()->SetTarget(aMetric, TExpressionTarget::etGlyph);
  };
  doc.BeginUpdate();
  TGlyphContainer* lead = Add("lead");
  TGlyphContainer* mid = Add("mid");
  TGlyphContainer* outer = Add("outer");
  TGlyphContainer* late = Add("late");
  AddSquare(lead, 0, 100);
  AddSquare(late, 0, 100);
  Place(mid, late);
  Place(outer, mid);
  expression(lead, D::edAW, "mid");  // updates mid before late
  expression(late, D::edLSB, "50");  // moves late's square to 50..150
  expression(outer, D::edRSB, "10");
  ProcessAutoAttach(doc);
  EXPECT_EQ(late->DefaultMetrics()->IntValueLSB(), 50);
  EXPECT_EQ(outer->DefaultMetrics()->IntValueRSB(), 10);
  EXPECT_EQ(outer->DefaultMetrics()->IntValueAW(), 160);
  for (TGlyphContainer* g : {lead, mid, outer, late}) EXPECT_FALSE(g->HasState(GS::gsChanging)) << g->Name().toStdString();
  doc.EndUpdate();
}

TEST_F(Dependencies, ComponentCycleEndsThePassWithItsGlyphsChanging) {
  doc.BeginUpdate();
  TGlyphContainer* x = Add("x", 0x78);
  TGlyphContainer* y = Add("y", 0x79);
  TGlyphContainer* user = Add("xy");
  TGlyphContainer* plain = Add("z", 0x7A);
  // Made behind the checks' back: x uses y uses x.
  Place(x, y);
  Place(y, x);
  Place(user, x);
  // Composites of many members, each placed twice: one waits on the cycle
  // behind forty settled glyphs, the other waits on nothing.
  TGlyphContainer* wide = Add("wide");
  TGlyphContainer* wideDone = Add("wideDone");
  for (int i = 0; i < 40; ++i) {
    TGlyphContainer* member = Add(QStringLiteral("m%1").arg(i).toLatin1().constData());
    AddSquare(member, 0, 10 + i);
    for (TGlyphContainer* g : {wide, wideDone, wide, wideDone}) Place(g, member);
  }
  Place(wide, x);
  ProcessAutoAttach(doc);
  EXPECT_TRUE(x->HasState(GS::gsChanging));
  EXPECT_TRUE(y->HasState(GS::gsChanging));
  EXPECT_TRUE(user->HasState(GS::gsChanging));  // waits on the cycle
  EXPECT_TRUE(wide->HasState(GS::gsChanging));
  EXPECT_TRUE(plain->HasState(GS::gsChanged));
  EXPECT_TRUE(wideDone->HasState(GS::gsChanged));
  EXPECT_FALSE(wideDone->HasState(GS::gsChanging));
  doc.EndUpdate();
}

TEST_F(Dependencies, ConnectionsClearOnlyTheLayerThatUsesItsOwnGlyph) {
  doc.BeginUpdate();
  TFontMaster* bold = doc.FontMasters().AddMaster();
  TGlyphContainer* a = Add("a", 0x61);
  TGlyphContainer* b = Add("b", 0x62);
  AddSquare(a, 0, 100);
  TGlyphLayerMaster* second = a->Layers().ForceMaster(bold, false);
  TOutlineComponent* self = second->Outline().Elements().AddComponent();
  self->Component().SetGlyphAndIndex(b);
  self = second->Outline().Elements().AddComponent();
  self->Component().SetGlyphAndIndex(a);
  doc.InitCompositeConnections();
  EXPECT_EQ(a->MainOutline()->NumberOfContours(), 1);
  EXPECT_TRUE(second->Outline().Elements().IsEmpty());
  doc.EndUpdate();
}

// The font-wide member flags read the outlines on several threads; the
// flags a real font's composites give, and the glyphs decorations named in
// glyphs spread over the font take, are those of a pass made on one thread
// (inside a parallel body every step runs inline).
TEST(MemberFlagsOfRealFonts, SeveralThreadsGiveTheFlagsOfOneThread) {
  int members = 0;
  const auto check = [&](TFontContainer& doc) {
    ASSERT_GT(doc.Count(), 200);
    doc.BeginUpdate();
    std::vector<TPathDecoration*> named;
    for (int32_t g = 5; g < doc.Count(); g += 301) {
      TPathDecoration* decoration = doc.Items(g)->Layers().DefaultMaster()->PathDecorations().Add();
      decoration->SetGlyphName(doc.Items(g / 2)->Name());
      named.push_back(decoration);
    }
    const auto state = [&doc, &named] {
      std::vector<QString> result;
      for (const TGlyphContainer* glyph : doc)
        result.push_back(glyph->Name() + QLatin1Char(' ') +
                         QString::number(glyph->HasFlag(TGlyphContainerFlag::gfIsCompositeGlyphMember)) +
                         QString::number(glyph->HasFlag(TGlyphContainerFlag::gfUVS)));
      for (const TPathDecoration* decoration : named)
        result.push_back(decoration->Glyph ? decoration->Glyph->GlyphName() : QStringLiteral("-"));
      return result;
    };
    UpdateGlyphMemberFlags(doc);
    const std::vector<QString> spread = state();
    for (TPathDecoration* decoration : named) decoration->Glyph = nullptr;
    qmtest::OnOneThread([&doc] { UpdateGlyphMemberFlags(doc); });
    const std::vector<QString> inTurn = state();
    doc.EndUpdate(false);
    EXPECT_EQ(spread, inTurn);
    for (TPathDecoration* decoration : named) EXPECT_NE(decoration->Glyph, nullptr);
    for (const TGlyphContainer* glyph : doc) members += glyph->HasFlag(TGlyphContainerFlag::gfIsCompositeGlyphMember);
  };
  const int read = qmtest::ForEachInstalledFont({"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                                                check);
  if (read == 0) GTEST_SKIP() << "none of the fonts is installed";
  EXPECT_GT(members, 20);
  if (ParallelWorkerCount() == 0) GTEST_SKIP() << "no worker threads: the step ran on one thread";
}

TEST_F(Dependencies, MemberFlagsAndUseMyMetrics) {
  doc.BeginUpdate();
  TFontMaster* bold = doc.FontMasters().AddMaster();
  TGlyphContainer* a = Add("a", 0x61);
  TGlyphContainer* acute = Add("acute", 0xB4);
  TGlyphContainer* onlyBold = Add("dot");
  TGlyphContainer* colour = Add("a.layer");
  TGlyphContainer* variant = Add("a.alt");
  TGlyphContainer* aacute = Add("aacute", 0xE1);
  a->DefaultMetrics()->InitAW(500);
  acute->DefaultMetrics()->InitAW(500);
  aacute->DefaultMetrics()->InitAW(500);
  TOutlineComponent* scaled = Place(aacute, acute);
  scaled->Component().xScale = 0.5;
  TOutlineComponent* plain = Place(aacute, a);
  TOutlineComponent* second = Place(aacute, a);
  aacute->Layers().ForceMaster(bold, false)->Outline().Elements().AddComponent()->Component().SetGlyphAndIndex(onlyBold);
  doc.AddDefaultPalette();
  doc.AddColorLayer(a->GlyphIndex(), colour->GlyphIndex(), 0);
  doc.UniVarSequences().AddSequence(0x61, 0xFE00, variant);
  UpdateGlyphMemberFlags(doc);
  EXPECT_TRUE(a->HasFlag(GF::gfIsCompositeGlyphMember));
  EXPECT_TRUE(acute->HasFlag(GF::gfIsCompositeGlyphMember));
  EXPECT_FALSE(onlyBold->HasFlag(GF::gfIsCompositeGlyphMember));  // another layer's component
  EXPECT_TRUE(colour->HasFlag(GF::gfIsColorGlyphMember));
  EXPECT_TRUE(variant->HasFlag(GF::gfUVS));
  EXPECT_FALSE(aacute->HasFlag(GF::gfIsCompositeGlyphMember));

  // The scaled member does not qualify; only the first qualifying one.
  second->Component().UseMetrics = true;
  UpdateUseMyMetrics(doc);
  EXPECT_FALSE(scaled->Component().UseMetrics);
  EXPECT_TRUE(plain->Component().UseMetrics);
  EXPECT_FALSE(second->Component().UseMetrics);

  EXPECT_FALSE(ContainsMarkedComponent(*aacute));
  onlyBold->DoFlagChange({GF::gfUsedBy}, {});
  EXPECT_TRUE(ContainsMarkedComponent(*aacute));  // a master layer of its own
  onlyBold->DoFlagChange({}, {GF::gfUsedBy});
  colour->DoFlagChange({GF::gfUsedBy}, {});
  EXPECT_TRUE(ContainsMarkedComponent(*a));
  EXPECT_FALSE(ContainsMarkedComponent(*aacute));
  doc.EndUpdate();
}

// Members whose flags a font stated keep them, where the rule above would
// move or clear use-my-metrics; a composite edited since is worked out anew.
TEST_F(Dependencies, UseMyMetricsKeepsWhatAFontStated) {
  doc.BeginUpdate();
  TGlyphContainer* base = Add("A", 0x41);
  TGlyphContainer* mark = Add("grave", 0x60);
  base->DefaultMetrics()->InitAW(600);
  mark->DefaultMetrics()->InitAW(300);
  struct Case {
    const char* Name;
    bool MarkFirst;       // the mark is the first member, the base the second
    bool StatedOnBase;    // what the font stated of the base member
    double BaseOffsetX;
    std::function<void(TGlyphContainer&, TOutlineElements&)> Edit;
    bool MarkMetrics, BaseMetrics;  // after the update
  };
  const auto none = [](TGlyphContainer&, TOutlineElements&) {};
  const Case cases[] = {
      {"stated on a shifted member", true, true, 20, none, false, true},
      {"stated on none, where the base would qualify", false, false, 0, none, false, false},
      {"the composite made wider", true, true, 20,
       [](TGlyphContainer& aGlyph, TOutlineElements&) { aGlyph.DefaultMetrics()->InitAW(700); }, false, false},
      {"a member added", false, false, 0,
       [mark](TGlyphContainer&, TOutlineElements& aElements) {
         aElements.AddComponent()->Component().SetGlyphAndIndex(mark);
       },
       false, true},
      {"the base reset by the positioning", false, false, 0,
       [](TGlyphContainer&, TOutlineElements& aElements) {
         const TOutlineComponents& members = aElements.OutlineComponents();
         for (int i = 0; i < members.Count(); ++i) members[i]->ResetPlacement();
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGlyphContainer* composite = Add(c.Name);
    composite->DefaultMetrics()->InitAW(600);
    TOutlineComponent* first = Place(composite, c.MarkFirst ? mark : base);
    TOutlineComponent* second = Place(composite, c.MarkFirst ? base : mark);
    TCompositeMember& onBase = (c.MarkFirst ? second : first)->Component();
    TCompositeMember& onMark = (c.MarkFirst ? first : second)->Component();
    onBase.offsetX = c.BaseOffsetX;
    onBase.UseMetrics = c.StatedOnBase;
    onBase.UseRound = true;
    onBase.FlagsStated = onMark.FlagsStated = true;
    c.Edit(*composite, composite->MainOutline()->Elements());
    UpdateUseMyMetrics(*composite);
    EXPECT_EQ(onMark.UseMetrics, c.MarkMetrics);
    EXPECT_EQ(onBase.UseMetrics, c.BaseMetrics);
    EXPECT_TRUE(onBase.UseRound);  // never worked out, only kept
  }
  doc.EndUpdate();
}

TEST_F(Dependencies, ScriptsOfMarksAndTheirBases) {
  doc.BeginUpdate();
  TGlyphContainer* acute = Add("acutecomb", 0x301);
  TGlyphContainer* zhe = Add("Zhe", 0x416);
  TGlyphContainer* alef = Add("alef", 0x5D0);
  TGlyphContainer* ka = Add("ka", 0x915);
  TGlyphContainer* dagesh = Add("dagesh", 0x5BC);
  TGlyphContainer* ligature = Add("Zhe_ka");
  // A part of a script that has no tag (Canadian syllabics) names no script.
  Add("uni1401", 0x1401);
  TGlyphContainer* untagged = Add("Zhe_uni1401");
  TGlyphContainer* onlyUntagged = Add("uni1401_uni1401");
  doc.EndUpdate();
  EXPECT_EQ(GlyphScript(*untagged), ScriptTag("cyrl"));
  EXPECT_EQ(GlyphScript(*onlyUntagged), ScriptUnknown);
  EXPECT_TRUE(UsedWithScriptOf(*acute, *zhe));
  EXPECT_FALSE(UsedWithScriptOf(*acute, *alef));
  EXPECT_TRUE(UsedWithScriptOf(*acute, *ka));  // a script outside the five
  EXPECT_TRUE(UsedWithScriptOf(*dagesh, *alef));
  EXPECT_FALSE(UsedWithScriptOf(*dagesh, *zhe));
  EXPECT_EQ(GlyphScript(*ka), ScriptTag("dev2"));
  EXPECT_EQ(GlyphScript(*acute), ScriptInherited);
  EXPECT_EQ(GlyphScript(*ligature), ScriptMixed);
}

// The script is kept per glyph until its name or code points change; a read
// resets nothing another reader relies on, and readers on several threads
// agree.
TEST_F(Dependencies, TheScriptCacheFollowsNameAndCodepoints) {
  doc.BeginUpdate();
  TGlyphContainer* zhe = Add("Zhe", 0x416);
  TGlyphContainer* a = Add("A", 0x41);
  TGlyphContainer* glyph = Add("A_A");
  EXPECT_EQ(GlyphScript(*glyph), ScriptTag("latn"));
  EXPECT_TRUE(glyph->NameChanged());
  glyph->SetName(QStringLiteral("A_Zhe"));
  EXPECT_EQ(GlyphScript(*glyph), ScriptMixed);
  doc.AddCharacter(0x915, glyph->GlyphIndex());
  EXPECT_EQ(GlyphScript(*glyph), ScriptTag("dev2"));
  doc.DeleteCharactersByCodepoint(TIntegerList{0x915});
  EXPECT_EQ(GlyphScript(*glyph), ScriptMixed);
  const bool codepointsChanged = a->CodePoints().Changed();
  EXPECT_EQ(GlyphScript(*a), ScriptTag("latn"));
  EXPECT_EQ(a->CodePoints().Changed(), codepointsChanged);
  EXPECT_TRUE(a->NameChanged());
  doc.EndUpdate();

  std::vector<std::thread> readers;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&, t] {
      for (int n = 0; n < 200; ++n)
        if (GlyphScript(*glyph) != ScriptMixed || GlyphScript(*zhe) != ScriptTag("cyrl")) ++wrong[size_t(t)];
    });
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// Closing a dispatching bracket refreshes the classes and member flags of
// new glyphs and brings linked metrics up to date, within the bracket's
// rules; a read-only document positions nothing.
TEST_F(Dependencies, TheEndOfABracketRefreshesUsageAndLinkedMetrics) {
  qmtest::AssertCatcher asserts;
  doc.BeginUpdate();
  TGlyphContainer* base = Add("A", 0x41);
  TGlyphContainer* linked = Add("Aring");
  Add("f", 0x66);
  Add("i", 0x69);
  TGlyphContainer* ffi = Add("f_f_i");
  base->DefaultMetrics()->InitAW(600);
  Place(linked, base);
  linked->SetExpressionAW(QStringLiteral("A"));
  linked->DefaultMetrics()->SetTarget(TExpressionDestination::edAW, TExpressionTarget::etGlyph);
  doc.EndUpdate();
  EXPECT_EQ(ffi->OTTypeCalc(), TGlyphOpenTypeType::gotLigature);
  EXPECT_EQ(ffi->LigaCompCountCalc(), 3);
  EXPECT_TRUE(base->HasFlag(GF::gfIsCompositeGlyphMember));
  EXPECT_EQ(linked->DefaultMetrics()->IntValueAW(), 600);

  doc.BeginUpdate();
  base->DefaultMetrics()->InitAW(640);
  doc.EndUpdate();
  EXPECT_EQ(linked->DefaultMetrics()->IntValueAW(), 640);
  EXPECT_EQ(doc.UpdateCount(), 0u);

  doc.SetIsReadOnly(true);
  doc.BeginUpdate();
  base->DefaultMetrics()->InitAW(700);
  doc.EndUpdate();
  EXPECT_EQ(linked->DefaultMetrics()->IntValueAW(), 640);
  EXPECT_TRUE(asserts.Messages().isEmpty()) << asserts.Messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(Dependencies, OutlineMetricsIssuesOfTheNoBreakSpace) {
  // Init maps U+0020 and U+00A0 to one glyph; give U+00A0 its own.
  doc.BeginUpdate();
  TGlyphContainer* space = doc[1];
  doc.DeleteCharactersByCodepoint(TIntegerList{0xA0});
  TGlyphContainer* nbsp = Add("nbspace", 0xA0);
  nbsp->DefaultMetrics()->InitAW(space->DefaultMetrics()->IntValueAW());
  EXPECT_FALSE(HasOutlineMetricsIssues(*nbsp));
  nbsp->DefaultMetrics()->InitAW(space->DefaultMetrics()->IntValueAW() + 10);
  EXPECT_TRUE(HasOutlineMetricsIssues(*nbsp));
  doc.EndUpdate();
}

TEST_F(Dependencies, PlaceholdersOfEmptyGlyphs) {
  doc.BeginUpdate();
  const struct {
    const char* name;
    bool missing;
    int32_t fallback;
    const char* sample;
  } cases[] = {{"f_i", true, -1, "fi"},      {"A.sc", true, 0x41, "A"},   {"uni0020", false, 0x20, " "},
               {"nothing", false, -1, ""}, {"uni2003.alt", false, 0x2003, "\u2003"}};
  for (const auto& c : cases) {
    TGlyphContainer* glyph = Add(c.name);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MissingOutlines(*glyph), c.missing);
    EXPECT_EQ(glyph->FallbackCodePoint(), c.fallback);
    EXPECT_EQ(glyph->FallbackSampleText(), QString::fromUtf8(c.sample));
  }
  doc.EndUpdate();
}

TEST_F(Dependencies, SmartCoordinatesCopiedPositionByPosition) {
  doc.BeginUpdate();
  TGlyphContainer* member = Add("stem");
  TGlyphContainer* source = Add("source");
  TGlyphContainer* target = Add("target");
  Place(source, member)->Component().SetSmartCoordinates(TVarCoordinates{0.25});
  Place(source, member)->Component().SetSmartCoordinates(TVarCoordinates{0.75});
  TOutlineComponent* first = Place(target, member);
  AddSquare(target, 0, 10);  // a path where the source has its second member
  CopySmartCoordinatesFrom(*target, *source);
  ASSERT_EQ(first->Component().SmartCoordinates().Count(), 1);
  EXPECT_DOUBLE_EQ(first->Component().SmartCoordinates()[0], 0.25);
  doc.EndUpdate();
}

// The usage update asks the layout to mark its glyphs, which recalculates
// the classes only when asked, then refreshes the member flags.
TEST_F(Dependencies, UsageFlagsMarkLayoutGlyphsClassesAndMembers) {
  doc.BeginUpdate();
  TGlyphContainer* f = Add("f", 0x66);
  TGlyphContainer* i = Add("i", 0x69);
  TGlyphContainer* ffi = Add("f_f_i");
  TGlyphContainer* composite = Add("fi.alt");
  Place(composite, f);
  Place(composite, i);
  ffi->DoFlagChange({GF::gfOTLFGSUB, GF::gfOTLFGPOS}, {});  // no lookup uses it
  f->DoFlagChange({GF::gfIsColorGlyphMember}, {});          // no colour layer uses it

  doc.UpdateUsageFlags(false);
  EXPECT_EQ(ffi->OTTypeCalc(), TGlyphOpenTypeType::gotUnassigned);
  EXPECT_FALSE(ffi->HasFlag(GF::gfOTLFGSUB));
  EXPECT_FALSE(ffi->HasFlag(GF::gfOTLFGPOS));
  EXPECT_FALSE(f->HasFlag(GF::gfIsColorGlyphMember));
  EXPECT_TRUE(f->HasFlag(GF::gfIsCompositeGlyphMember));
  EXPECT_TRUE(i->HasFlag(GF::gfIsCompositeGlyphMember));

  doc.UpdateUsageFlags(true);
  EXPECT_EQ(ffi->OTTypeCalc(), TGlyphOpenTypeType::gotLigature);
  EXPECT_EQ(ffi->LigaCompCountCalc(), 3);
  EXPECT_EQ(f->OTTypeCalc(), TGlyphOpenTypeType::gotBase);
  EXPECT_TRUE(f->HasFlag(GF::gfIsCompositeGlyphMember));
  doc.EndUpdate();
}
