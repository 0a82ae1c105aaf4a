#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.h"
#include "document/smarttext.h"
#include "foundation/utils.garbagecollector.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gpos.values.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.common.anchors.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "outline/outlinetesthelpers.h"
#include "overlap/strokeexpand.types.h"
#include "shaping/shaping.glyphrun.h"
#include "support/documentedit.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

using OT = TGlyphOpenTypeType;

uint32_t Tag(const char* aText) { return FeatureTag(aText).Signature; }

TOTGPOSValue Value(int xp, int yp, int xa, int ya) {
  TOTGPOSValue v;
  v.XPlacement = int16_t(xp);
  v.YPlacement = int16_t(yp);
  v.XAdvance = int16_t(xa);
  v.YAdvance = int16_t(ya);
  return v;
}

// A small document of named glyphs with explicit classes and code points,
// the Unicode data loaded once, and a run on it.
class Shaping : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    doc.BeginUpdate();
    Glyph(".notdef", OT::gotBase, -1);
    Glyph("a", OT::gotBase, 'a');
    Glyph("b", OT::gotBase, 'b');
    Glyph("c", OT::gotBase, 'c');
    Glyph("space", OT::gotBase, ' ');
    Glyph("one", OT::gotBase, '1');
    Glyph("acute", OT::gotMark, 0x0301);
    Glyph("grave", OT::gotMark, 0x0300);
    Glyph("f_i", OT::gotLigature, -1);
    Glyph("beh", OT::gotBase, 0x0628);
    Glyph("fatha", OT::gotMark, 0x064E);
    Glyph("comp", OT::gotComponent, -1);
    Glyph("unassigned", OT::gotUnassigned, -1);
    doc.EndUpdate(false);
    run = std::make_unique<TGlyphRun>(&doc);
  }

  TGlyphContainer* Glyph(const char* aName, OT aType, int32_t aCodePoint) {
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(QString::fromLatin1(aName));
    g->SetOTType(aType);
    if (aCodePoint >= 0) doc.AddCharacter(aCodePoint, g->GlyphIndex());
    return g;
  }
  TGlyphContainer* G(const char* aName) {
    for (int32_t i = 0; i < doc.Count(); ++i)
      if (doc.Items(i)->Name() == QLatin1String(aName)) return doc.Items(i);
    return nullptr;
  }
  // A default master where "a", "acute" and "beh" have outlines, and a
  // disabled one where only "acute" has: at the second a record's glyph
  // needs an instance of its own.
  std::pair<TFontMaster*, TFontMaster*> MasterAndDisabledMaster() {
    TFontMaster* master = doc.FontMasters().AddDefault();
    TFontMaster* off = doc.FontMasters().AddMaster();
    off->SetEnabled(false);
    for (const char* name : {"a", "acute", "beh"})
      G(name)->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(400, 600, 50, 50);
    G("acute")->Layers().ForceMaster(off, false)->AddMissingGlyphOutlines(300, 600, 20, 30);
    return {master, off};
  }
  // What a record takes from its glyph's layer; the glyph's own layer is
  // shared, an instance is each record's own.
  static void ExpectSameMetricsAndLayer(const TGlyphPositioning& aMade, const TGlyphPositioning& aAlone) {
    EXPECT_EQ(aMade.AdvanceWidth(), aAlone.AdvanceWidth());
    EXPECT_EQ(aMade.LeftSideBearing(), aAlone.LeftSideBearing());
    EXPECT_EQ(aMade.fXPlacementVal, aAlone.fXPlacementVal);
    EXPECT_EQ(aMade.Layer() != nullptr, aAlone.Layer() != nullptr);
    EXPECT_EQ(aMade.fInstanceObject != nullptr, aAlone.fInstanceObject != nullptr);
    if (!aAlone.fInstanceObject) {
      EXPECT_EQ(aMade.Layer(), aAlone.Layer());
    }
  }
  // A segment of the named glyphs, each with its first code point.
  TScriptSegment* Segment(const QStringList& aNames, const char* aScript = "latn",
                          TBidiClass aClass = TBidiClass::bcLeftToRight) {
    TScriptSegment* s = run->AddScriptSegment(ScriptTag(aScript), aClass);
    for (const QString& n : aNames) {
      TGlyphContainer* g = G(n.toLatin1().constData());
      s->AddGlyph(g, g->FirstCodePoint());
    }
    return s;
  }
  static QString Names(const TScriptSegment& s) {
    QStringList names;
    for (int i = 0; i < s.Count(); ++i) names << s.Items(i)->GlyphName();
    return names.join(QLatin1Char(' '));
  }
  // Opens feature, lookup and subtable nodes so actions have a home.
  static void OpenSubtable(TOTLFDebugData& aData) {
    aData.StoreFeature(TOTLFDebugRef{nullptr, Tag("liga")}, {});
    aData.StoreLookup(TOTLFDebugRef{nullptr, 1}, -1);
    aData.StoreLookupSub(TOTLFDebugRef{nullptr, 2});
  }
  static QStringList Lines(const TOTLFDebugActions& aNode) {
    QStringList lines;
    for (int32_t i = 0; i < aNode.Count(); ++i) lines << aNode.Items(i)->DisplayName();
    return lines;
  }
  static TShaperLookupContext Staged() {
    TShaperLookupContext c;
    c.Active = true;
    c.Mask.Global = true;
    return c;
  }

  TFontContainer doc;
  std::unique_ptr<TGlyphRun> run;
};

}  // namespace

// ---- glyph records

TEST_F(Shaping, RecordTakesItsCharactersProperties) {
  TScriptSegment* s = Segment({"beh", "fatha", "a", "acute"}, "arab", TBidiClass::bcArabicLetter);
  s->AddGlyph(G(".notdef"), -1);
  EXPECT_EQ(s->Items(0)->JoiningType(), TOpenTypeJoiningTypes::OTJTDualJoining);
  EXPECT_EQ(s->Items(0)->BidiClass(), TBidiClass::bcArabicLetter);
  EXPECT_EQ(s->Items(1)->JoiningType(), TOpenTypeJoiningTypes::OTJTTransparent);
  EXPECT_EQ(s->Items(2)->JoiningType(), TOpenTypeJoiningTypes::OTJTNonJoining);
  EXPECT_EQ(s->Items(3)->JoiningType(), TOpenTypeJoiningTypes::OTJTTransparent);  // Mn without an entry
  EXPECT_EQ(s->Items(3)->OriginalGeneralCategory(), TGeneralCategory::gcNonspacingMark);
  const TGlyphPositioning* none = s->Items(4);
  EXPECT_EQ(none->BidiClass(), TBidiClass::bcUnknown);
  EXPECT_EQ(none->OriginalGeneralCategory(), TGeneralCategory::gcUnassigned);
  EXPECT_EQ(none->JoiningType(), TOpenTypeJoiningTypes::OTJTNonJoining);
  EXPECT_TRUE(none->InSequence);
  EXPECT_TRUE(none->IncludeGSUB);

  // Cf without an entry is transparent; the joiners have their own.
  TScriptSegment* joiners = run->AddScriptSegment(ScriptTag("arab"), TBidiClass::bcArabicLetter);
  EXPECT_EQ(joiners->AddGlyph(G("a"), 0x2060)->JoiningType(), TOpenTypeJoiningTypes::OTJTTransparent);
  TGlyphPositioning* zwj = joiners->AddGlyph(G("a"), 0x200D);
  EXPECT_EQ(zwj->JoiningType(), TOpenTypeJoiningTypes::OTJTJoinCausing);
  EXPECT_TRUE(zwj->IsZWJ());

  // The copy keeps category, joining type, bidi class and shaper state.
  TGlyphPositioning* org = s->Items(0);
  org->ShaperState().SetLigPropsForMark(3, 2);
  org->SetSyllable(0x31);
  TGlyphPositioning copy(s, G("a"), org);
  EXPECT_EQ(copy.JoiningType(), TOpenTypeJoiningTypes::OTJTDualJoining);
  EXPECT_EQ(copy.BidiClass(), TBidiClass::bcArabicLetter);
  EXPECT_EQ(copy.OriginalGeneralCategory(), TGeneralCategory::gcOtherLetter);
  EXPECT_EQ(copy.ShaperLigId(), 3);
  EXPECT_EQ(copy.Syllable(), 0x31);
  EXPECT_EQ(copy.OriginalCodepoint(), 'a');  // the new glyph's own code point
}

TEST_F(Shaping, RecordMetricsTextsAndPositions) {
  TScriptSegment* s = Segment({"a", "acute"});
  TGlyphPositioning* a = s->Items(0);
  TGlyphPositioning* mark = s->Items(1);
  a->fAdvanceWidth = 500;
  a->fLeftSideBearing = 20;
  mark->fAdvanceWidth = 300;
  mark->fLeftSideBearing = 30;
  EXPECT_EQ(a->AdvanceWidth(), 500);
  EXPECT_EQ(mark->AdvanceWidth(), 0);
  EXPECT_EQ(mark->LeftSideBearing(), 0);
  EXPECT_EQ(mark->TotalBaseWidth(), 0);
  TGlyphPositioning* newline = s->AddGlyph(G("space"), 10);
  newline->fAdvanceWidth = 250;
  EXPECT_EQ(newline->AdvanceWidth(), 0);
  EXPECT_EQ(newline->GlyphName(), "newline");

  // Adjustments add up in 32 bits.
  a->SetLayoutPosValue(Value(5, 6, 20000, 1));
  a->SetLayoutPosValue(Value(5, 6, 20000, 1));
  EXPECT_EQ(a->fXAdvance, 40000);
  EXPECT_EQ(a->TotalBaseWidth(), 40500);
  EXPECT_EQ(a->PositioningToText(), "a (Base) :xy (10, 12) wh (40000, 2)");

  // A glyph in a cursive chain attached as a mark leaves the chain.
  TGlyphPositioning* b = s->AddGlyph(G("b"), 'b');
  b->SetLayoutPosMark(a, TAttachAnchors{TPoint{7, 8}, TPoint{}}, true, true);
  EXPECT_EQ(a->fConnectGlyphCursNext, b);
  EXPECT_TRUE(b->fCursiveAdjust);
  EXPECT_TRUE(a->NeedsCursAlignment);
  b->SetLayoutPosValue(Value(3, 0, 0, 0));
  b->SetLayoutPosMark(a, TAttachAnchors{TPoint{-4, 9}, TPoint{}}, false, false);
  EXPECT_EQ(a->fConnectGlyphCursNext, nullptr);
  EXPECT_EQ(b->fConnectGlyphCursPrev, nullptr);
  EXPECT_EQ(b->fPlacementGlyphMarkPos, a);
  EXPECT_EQ(b->fXPlacementVal, 0);  // the attachment resets the value placement
  EXPECT_EQ(b->fXPlacementMrk, -4);
  EXPECT_EQ(b->fYPlacement, 9);
  b->ResetPosition();
  EXPECT_EQ(b->fYPlacement, 0);
  EXPECT_EQ(b->fPlacementGlyphMarkPos, a);  // links stay

  EXPECT_EQ(s->ToText(), QStringLiteral("a\u0301\n") + QStringLiteral("b"));
  TGlyphPositioning* nameOnly = s->AddGlyph(G("f_i"), -1);
  EXPECT_EQ(nameOnly->ToText(), "/f_i");

  TGlyphPositioningList one, two;
  one.Add(a);
  one.Add(b);
  two.Add(b);
  two.Add(mark);
  one.Merge(two);
  ASSERT_EQ(one.Count(), 2);
  EXPECT_EQ(one.Items(0), a);
  EXPECT_EQ(one.Items(1), mark);
}

// ---- segment

TEST_F(Shaping, RunIndexMovesForwardOnly) {
  TScriptSegment* s = Segment({"a", "b", "c"});
  s->Start();
  s->ResetRunIndex();
  EXPECT_EQ(s->RunIndex(), 0);
  s->UpdateRunIndex(2);
  EXPECT_EQ(s->RunIndex(), 2);
  s->UpdateRunIndex(1);
  EXPECT_EQ(s->RunIndex(), 2);
  EXPECT_EQ(Lines(*s->DebugData()), QStringList{"Warning: Illegal run index update!"});
  s->SetRunMode(true);
  s->ResetRunIndex();
  EXPECT_EQ(s->RunIndex(), 2);
  int visited = 0;
  for (; s->Running(); s->NextRunIndex()) ++visited;
  EXPECT_EQ(visited, 3);
  EXPECT_EQ(s->RunIndex(), -1);

  s->ResetSequence();
  EXPECT_EQ(s->SequenceIndex(0), -1);
  s->InSequence(2);
  s->InSequence(0);
  EXPECT_EQ(s->SequenceIndex(0), 0);
  EXPECT_EQ(s->SequenceIndex(1), 2);
  EXPECT_EQ(s->SequenceIndex(2), -1);
  EXPECT_TRUE(s->ValidInputCount(5));
  s->SetOperateRangeLength(2);
  EXPECT_TRUE(s->ValidInputCount(2));
  EXPECT_FALSE(s->ValidInputCount(3));
  EXPECT_FALSE(s->ValidInputCountExact(1));
  EXPECT_FALSE(s->ValidInputCount(0));
  EXPECT_THROW(s->Items(3), EListError);
}

// A context rule marks its input and resets the marks at every try; records
// made after a reset start marked, and a record keeps its mark when it is
// taken out and put back, also into another segment.
TEST_F(Shaping, SequenceMarksFollowRecordsThroughResetsAndChanges) {
  struct TCase {
    const char* Name;
    std::function<void(TScriptSegment&, TScriptSegment&)> Change;
    const char* Glyphs;  // afterwards
    const char* Marked;  // indexes of the marked records
  };
  const TCase cases[] = {
      {"marks alone", [](TScriptSegment&, TScriptSegment&) {}, "a b c a b", "1 3"},
      {"a second reset", [](TScriptSegment& s, TScriptSegment&) { s.ResetSequence(); }, "a b c a b", ""},
      {"reset and mark again",
       [](TScriptSegment& s, TScriptSegment&) {
         s.ResetSequence();
         s.InSequence(4);
       },
       "a b c a b", "4"},
      {"single substitution of an unmarked record",
       [this](TScriptSegment& s, TScriptSegment&) { s.StoreSubstitutionSingle(0, nullptr, G("a"), G("c")); },
       "c b c a b", "0 1 3"},
      {"single substitution of a marked record",
       [this](TScriptSegment& s, TScriptSegment&) { s.StoreSubstitutionSingle(1, nullptr, G("b"), G("c")); },
       "a c c a b", "1 3"},
      {"multiple substitution",
       [this](TScriptSegment& s, TScriptSegment&) { s.StoreSubstitutionMultiple(2, nullptr, {G("a"), G("b")}); },
       "a b a b a b", "1 2 3 4"},
      {"ligature",
       [this](TScriptSegment& s, TScriptSegment&) {
         TGlyphPositioningList comps;
         comps.Add(s.Items(0));
         comps.Add(s.Items(1));
         s.StoreSubstitutionLigature(0, nullptr, comps, false, G("f_i"));
       },
       "f_i c a b", "0 2"},
      {"dotted circle and a new glyph",
       [this](TScriptSegment& s, TScriptSegment&) {
         s.InsertDottedCircle(0);
         s.AddGlyph(G("c"), 'c');
       },
       ".notdef a b c a b c", "0 2 4 6"},
      {"delete", [](TScriptSegment& s, TScriptSegment&) { s.Delete(1); }, "a c a b", "2"},
      {"a marked record taken out over a reset",
       [](TScriptSegment& s, TScriptSegment&) {
         std::unique_ptr<TGlyphPositioning> p = s.Extract(3);
         s.ResetSequence();
         s.Insert(0, std::move(p));
       },
       "a a b c b", "0"},
      {"an unmarked record taken out and put back",
       [](TScriptSegment& s, TScriptSegment&) { s.Insert(0, s.Extract(2)); }, "c a b a b", "2 3"},
      {"records moved to a segment of another generation",
       [](TScriptSegment& s, TScriptSegment& other) {
         other.Add(s.Extract(4));  // unmarked, its stamp an older generation of its segment
         other.Add(s.Extract(3));  // marked
         s.ResetSequence();
         s.InSequence(1);
       },
       "a b c | c b a", "1 | 0 2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    run = std::make_unique<TGlyphRun>(&doc);
    TScriptSegment* s = Segment({"a", "b", "c", "a", "b"});
    s->Start();
    OpenSubtable(*s->DebugData());
    s->ResetSequence();  // a try that failed
    s->InSequence(0);
    s->ResetSequence();
    s->InSequence(1);
    s->InSequence(3);
    TScriptSegment* other = Segment({"c"});
    other->InSequence(0);
    c.Change(*s, *other);
    auto marked = [](const TScriptSegment& aSegment) {
      QStringList list;
      for (int i = 0; i < aSegment.Count(); ++i)
        if (aSegment.IsInSequence(i)) list << QString::number(i);
      // SequenceIndex counts the same records.
      for (int k = 0; k < list.size(); ++k) EXPECT_EQ(aSegment.SequenceIndex(k), list[k].toInt());
      EXPECT_EQ(aSegment.SequenceIndex(int32_t(list.size())), -1);
      return list.join(QLatin1Char(' '));
    };
    QString glyphs = Names(*s), indexes = marked(*s);
    if (other->Count() > 1) {
      glyphs += " | " + Names(*other);
      indexes += " | " + marked(*other);
    }
    EXPECT_EQ(glyphs, c.Glyphs);
    EXPECT_EQ(indexes, c.Marked);
  }
}

TEST_F(Shaping, PositionalFormsInLatinAndArabic) {
  // "ab c 1": a starts a word, b ends it, c stands alone, a digit is no letter.
  TScriptSegment* latin = Segment({"a", "b", "space", "c", "acute", "space", "one"});
  const struct {
    int index;
    bool isol, init, medi, fina;
  } cases[] = {
      {0, false, true, false, false},
      {1, false, false, false, true},
      {3, true, false, false, false},  // the mark after c is passed over
      {6, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(latin->DoProcess(FeatureTag("isol"), c.index), c.isol) << c.index;
    EXPECT_EQ(latin->DoProcess(FeatureTag("init"), c.index), c.init) << c.index;
    EXPECT_EQ(latin->DoProcess(FeatureTag("medi"), c.index), c.medi) << c.index;
    EXPECT_EQ(latin->DoProcess(FeatureTag("fina"), c.index), c.fina) << c.index;
    EXPECT_TRUE(latin->DoProcess(FeatureTag("liga"), c.index));
  }

  TScriptSegment* arabic = Segment({"beh", "beh", "fatha", "beh"}, "arab", TBidiClass::bcArabicLetter);
  EXPECT_EQ(arabic->ArabicJoiningForm(0), 3);
  EXPECT_EQ(arabic->ArabicJoiningForm(1), 4);  // across the transparent mark
  EXPECT_EQ(arabic->ArabicJoiningForm(2), 0);
  EXPECT_EQ(arabic->ArabicJoiningForm(3), 5);
  EXPECT_TRUE(arabic->DoProcess(FeatureTag("medi"), 1));
  EXPECT_FALSE(arabic->DoProcess(FeatureTag("init"), 1));
  TScriptSegment* alone = Segment({"beh", "a"}, "arab", TBidiClass::bcArabicLetter);
  EXPECT_EQ(alone->ArabicJoiningForm(0), 2);
  EXPECT_EQ(alone->ArabicJoiningForm(1), 1);
  TScriptSegment* greek = Segment({"a"}, "grek", TBidiClass::bcLeftToRight);
  EXPECT_TRUE(greek->DoProcess(FeatureTag("fina"), 0));
}

// A form worked out anew takes the stretch the walk meets next along: in a
// segment longer than that stretch, asked forwards, backwards as a reverse
// walk asks, and out of order, every form is the one worked out alone.
TEST_F(Shaping, JoiningFormsOfALongSegmentInEveryOrder) {
  QStringList names;
  const char* pattern[] = {"beh", "beh", "fatha", "beh", "space", "beh", "a", "fatha", "beh", "beh", "beh"};
  for (int i = 0; i < 90; ++i) names << pattern[(i * 7 + i / 5) % 11];
  TScriptSegment* s = Segment(names, "arab", TBidiClass::bcArabicLetter);
  std::vector<int32_t> order;
  for (int32_t i = 0; i < s->Count(); ++i) order.push_back(i);
  std::vector<int32_t> scattered;
  for (int32_t i = 0; i < s->Count(); ++i) scattered.push_back((i * 37) % s->Count());
  const struct {
    const char* Name;
    bool Reverse;
    std::vector<int32_t> Order;
  } asks[] = {{"forwards", false, order},
              {"backwards", true, std::vector<int32_t>(order.rbegin(), order.rend())},
              {"out of order", false, scattered}};
  for (const auto& ask : asks) {
    SCOPED_TRACE(ask.Name);
    s->Start();  // nothing kept
    s->SetRunMode(ask.Reverse);
    for (int32_t i : ask.Order) {
      const int32_t fresh = s->ArabicJoiningForm(i);
      for (const auto& [tag, value] : {std::pair{"isol", 2}, {"init", 3}, {"medi", 4}, {"fina", 5}})
        EXPECT_EQ(s->DoProcess(FeatureTag(tag), i), fresh == value) << tag << " at " << i;
    }
    s->SetRunMode(false);
  }
}

// The joining forms the run loop asks for are kept between questions: every
// change of the glyphs must show in the next answer as if worked out anew.
TEST_F(Shaping, JoiningFormsFollowEveryChangeOfTheGlyphs) {
  TScriptSegment* s = Segment({"beh", "beh", "beh", "beh"}, "arab", TBidiClass::bcArabicLetter);
  s->Start();
  OpenSubtable(*s->DebugData());
  // Per glyph the joining feature the loop would apply (2 isol ... 5 fina),
  // checked against the form worked out without anything kept.
  auto forms = [&] {
    QStringList list;
    for (int32_t i = 0; i < s->Count(); ++i) {
      int32_t form = 0;
      for (const auto& [tag, value] : {std::pair{"isol", 2}, {"init", 3}, {"medi", 4}, {"fina", 5}})
        if (s->DoProcess(FeatureTag(tag), i)) {
          EXPECT_EQ(form, 0) << "two forms at " << i;
          form = value;
        }
      const int32_t fresh = s->ArabicJoiningForm(i);
      EXPECT_EQ(form, fresh >= 2 ? fresh : 0) << i;
      list << QString::number(form);
    }
    return list.join(QLatin1Char(' '));
  };
  const struct {
    const char* Name;
    std::function<void()> Change;
    const char* Forms;
  } steps[] = {
      {"unchanged", [] {}, "3 4 4 5"},
      {"a glyph for one of its kind", [&] { s->StoreSubstitutionSingle(1, nullptr, G("beh"), G("beh")); }, "3 4 4 5"},
      {"the last glyph becomes a mark", [&] { s->StoreSubstitutionSingle(3, nullptr, G("beh"), G("fatha")); },
       "3 4 5 5"},
      {"the first glyph set to a mark", [&] { s->Items(0)->SetGlyph(G("fatha")); }, "3 3 5 5"},
      {"a glyph deleted", [&] { s->Delete(1); }, "3 2 5"},
      {"a glyph multiplied", [&] { s->StoreSubstitutionMultiple(1, nullptr, {G("beh"), G("beh")}); }, "3 3 5 5"},
      {"two glyphs ligated",
       [&] {
         TGlyphPositioningList components;
         components.Add(s->Items(1));
         components.Add(s->Items(2));
         s->StoreSubstitutionLigature(1, nullptr, components, false, G("f_i"));
       },
       "3 2 5"},
      {"the marks' glyph made a base before the next pass",
       [&] {
         doc.BeginUpdate();
         G("fatha")->SetOTType(OT::gotBase);
         doc.EndUpdate(false);
         s->Start();
         OpenSubtable(*s->DebugData());
       },
       "3 4 5"},
      {"a glyph extracted", [&] { s->Extract(2); }, "3 5"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    forms();  // asked before the change, so the answers are kept
    step.Change();
    EXPECT_EQ(forms(), step.Forms);
  }
}

TEST_F(Shaping, PrecedingBaseByLookupType) {
  // base mark mark [x]: x is the glyph looking back.
  TScriptSegment* s = Segment({"a", "acute", "grave", "grave"});
  EXPECT_EQ(s->GetPrecedingBaseGlyph(3, 0, nullptr, 3), 0);       // mark to base passes marks
  EXPECT_EQ(s->GetPrecedingBaseGlyph(3, 0, nullptr, 4), 2);       // mark to mark: the previous mark
  EXPECT_EQ(s->GetPrecedingBaseGlyph(3, 0x0008, nullptr, 4), -1);  // marks ignored: only a base is left
  EXPECT_EQ(s->GetPrecedingBaseGlyph(0, 0, nullptr, 3), -1);
  TScriptSegment* lig = Segment({"f_i", "acute", "a", "acute"});
  EXPECT_EQ(lig->GetPrecedingBaseGlyph(1, 0, nullptr, 6), 0);
  EXPECT_EQ(lig->GetPrecedingBaseGlyph(3, 0, nullptr, 6), -1);  // a base before any ligature
  TScriptSegment* curs = Segment({"comp", "acute", "f_i"});
  EXPECT_EQ(curs->GetPrecedingBaseGlyph(2, 0, nullptr, 7), 0);  // cursive passes every non-base
  EXPECT_EQ(curs->GetPrecedingBaseGlyph(2, 0, nullptr, 1), 1);  // any other type: the first glyph
  EXPECT_EQ(curs->GetPrecedingBaseGlyph(2, 0x0008, nullptr, 1), 0);
  TScriptSegment* plain = Segment({"unassigned", "acute", "a"});
  EXPECT_EQ(plain->GetPrecedingBaseGlyph(2, 0, nullptr, 4), 1);
  EXPECT_EQ(plain->GetPrecedingBaseGlyph(1, 0, nullptr, 4), 0);  // unassigned is taken by every type

  EXPECT_EQ(s->GetNextCompGlyph(0, 0x0008, nullptr), -1);
  EXPECT_EQ(lig->GetNextCompGlyph(0, 0x0008, nullptr), 2);
  EXPECT_EQ(lig->GetPrevCompGlyph(3, 0x0002, nullptr), 1);
  EXPECT_EQ(lig->GetPrevCompGlyph(9, 0, nullptr), -1);
  EXPECT_TRUE(lig->IgnoreGlyph(0, 0x0004, nullptr));
  EXPECT_FALSE(curs->IgnoreGlyph(0, 0x000E, nullptr));  // components are never skipped
  EXPECT_EQ(lig->GetLigatureGlyph(1, 0, nullptr), 0);
  EXPECT_EQ(lig->GetLigatureGlyph(3, 0, nullptr), -1);
  EXPECT_EQ(lig->GetBaseGlyph(3, 0, nullptr), 2);
  EXPECT_EQ(lig->GetMarkGlyph(3, 0x0008, nullptr), 2);
}

TEST_F(Shaping, DottedCircleWithAndWithoutTheCharacter) {
  TScriptSegment* s = Segment({"acute"});
  TGlyphPositioning* fallback = s->InsertDottedCircle(0);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->Glyph(), doc.Items(0));
  EXPECT_EQ(s->Items(0), fallback);
  doc.BeginUpdate();
  TGlyphContainer* circle = Glyph("dottedcircle", OT::gotBase, 0x25CC);
  doc.EndUpdate(false);
  TGlyphPositioning* dotted = s->InsertDottedCircle(1);
  EXPECT_EQ(dotted->Glyph(), circle);
  EXPECT_EQ(dotted->OriginalCodepoint(), 0x25CC);
  EXPECT_EQ(Names(*s), ".notdef dottedcircle acute");
}

TEST_F(Shaping, ShaperViewOfTheSegment) {
  TScriptSegment* s = Segment({"a", "acute", "f_i"});
  s->Items(0)->ShaperState().NoGlyphClass = true;
  TShaperMatchGlyph g;
  s->ShaperGlyphs().GetGlyph(0, nullptr, g);
  EXPECT_EQ(g.GlyphClass, TShaperGlyphClass::sgcUnclassified);
  s->ShaperGlyphs().GetGlyph(2, nullptr, g);
  EXPECT_EQ(g.GlyphClass, TShaperGlyphClass::sgcLigature);
  EXPECT_EQ(s->ShaperGlyphs().GlyphCount(), 3);
  TShaperLookupContext c = Staged();
  s->SetShaperLookup(c);
  EXPECT_TRUE(s->ShaperCanStartAt(1, 0, nullptr));
  EXPECT_FALSE(s->ShaperCanStartAt(1, 0x0008, nullptr));
  const TShaperLookupProps props = TScriptSegment::ShaperProps(0x000E, nullptr);
  EXPECT_TRUE(props.IgnoreBaseGlyphs && props.IgnoreLigatures && props.IgnoreMarks);
}

// ---- recorders

TEST_F(Shaping, SingleSubstitutionHandsEverythingOver) {
  TScriptSegment* s = Segment({"a", "b"});
  s->Start();
  OpenSubtable(*s->DebugData());
  TSmartText text;
  text.SetText("x");
  TGlyphPositioning* old = s->Items(0);
  old->fSmartChar = text.Items(0);
  old->fLigatureIndex = 4;
  old->fComponentIndex = 2;
  s->StoreSingle(0, nullptr, G("a"), Value(0, 0, 0, 0));  // an earlier action on the glyph
  s->ResetRunIndex();
  s->StoreSubstitutionSingle(0, nullptr, G("a"), G("c"));
  TGlyphPositioning* now = s->Items(0);
  EXPECT_EQ(Names(*s), "c b");
  EXPECT_EQ(now->fLigatureIndex, 4);
  EXPECT_EQ(now->fComponentIndex, 2);
  EXPECT_EQ(now->SmartChar(), text.Items(0));
  EXPECT_EQ(text.Items(0)->Destination(), now);
  EXPECT_TRUE(now->IsSubstituted());
  ASSERT_EQ(now->Actions().Count(), 2);
  EXPECT_EQ(now->Actions().Items(0)->DisplayName(), "Index 0 : a -> no change");
  EXPECT_EQ(now->Actions().Items(1)->DisplayName(), "Index 0 : a -> c");
  EXPECT_EQ(s->RunIndex(), 0);
}

TEST_F(Shaping, MultipleSubstitutionInOrderAndAsDeletion) {
  TScriptSegment* s = Segment({"a", "f_i", "b"});
  s->Start();
  OpenSubtable(*s->DebugData());
  s->SetShaperLookup(Staged());
  s->StoreSubstitutionMultiple(1, nullptr, {G("a"), G("b"), G("c")});
  EXPECT_EQ(Names(*s), "a a b c b");
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(s->Items(1 + k)->IsMultiplied()) << k;
    EXPECT_EQ(s->Items(1 + k)->ShaperLigComp(), k);
  }
  EXPECT_EQ(s->ShaperNext(), 4);  // after the third output
  EXPECT_EQ(s->Items(1)->LastAction()->DisplayName(), "Index 1 : f_i  -> a b c ");

  s->SetShaperLookup({});
  s->StoreSubstitutionMultiple(4, nullptr, {});
  EXPECT_EQ(Names(*s), "a a b c");
  EXPECT_EQ(s->DebugData()->CurrentNode()->Items(1)->DisplayName(),
            "Warning: Substitution (index 4 - b) is used as delete which is strongly discouraged");

  s->ResetRunIndex();
  s->StoreSubstitutionMultiple(0, nullptr, {G("b"), G("c")});
  EXPECT_EQ(s->RunIndex(), 1);  // the plain walk goes on after the last output
}

TEST_F(Shaping, LigatureOverAMark) {
  TScriptSegment* s = Segment({"b", "a", "acute", "c", "grave"});
  s->Start();
  OpenSubtable(*s->DebugData());
  s->SetShaperLookup(Staged());
  TSmartText text;
  text.SetText("ac");
  s->Items(1)->fSmartChar = text.Items(0);
  s->Items(3)->fSmartChar = text.Items(1);
  TGlyphPositioningList comps;
  comps.Add(s->Items(1));
  comps.Add(s->Items(3));
  s->StoreSubstitutionLigature(1, nullptr, comps, false, G("f_i"));
  EXPECT_EQ(Names(*s), "b f_i acute grave");
  EXPECT_EQ(s->ShaperNext(), 3);  // after the mark between the components
  TGlyphPositioning* lig = s->Items(1);
  EXPECT_EQ(lig->fLigatureIndex, 2);
  EXPECT_EQ(s->LigatureIndex(), 2);
  EXPECT_EQ(s->Items(2)->fLigatureIndex, 2);  // the skipped mark joins the ligature
  EXPECT_EQ(s->Items(2)->fComponentIndex, 0);
  EXPECT_EQ(s->Items(3)->fComponentIndex, 1);  // the trailing mark sits on the second component
  EXPECT_EQ(lig->ShaperLigId(), 1);
  EXPECT_TRUE(lig->IsLigated());
  EXPECT_EQ(s->Items(2)->ShaperLigId(), 1);
  EXPECT_EQ(s->Items(2)->ShaperLigComp(), 1);
  EXPECT_EQ(text.Items(0)->Destination(), lig);
  EXPECT_EQ(text.Items(1)->Destination(), lig);
  EXPECT_EQ(lig->LastAction()->DisplayName(), "Index 1 : a c  -> f_i");

  // All marks: neither the counter nor the ligature's index move.
  TScriptSegment* marks = Segment({"acute", "grave"});
  marks->Start();
  OpenSubtable(*marks->DebugData());
  TGlyphPositioningList mc;
  mc.Add(marks->Items(0));
  mc.Add(marks->Items(1));
  marks->StoreSubstitutionLigature(0, nullptr, mc, true, G("f_i"));
  EXPECT_EQ(marks->LigatureIndex(), 1);
  EXPECT_EQ(marks->Items(0)->fLigatureIndex, 0);
  EXPECT_EQ(marks->RunIndex(), 0);
}

// A ligature whose last component is an earlier ligature takes over the
// marks after it that sat on that one, up to the first glyph that does not,
// as LigateInput does over the states of the whole rest of the segment.
TEST_F(Shaping, LigatureTakesTheMarksOfItsLastComponent) {
  TScriptSegment* s = Segment({"a", "c", "acute", "grave", "b", "acute"});
  s->Start();
  OpenSubtable(*s->DebugData());
  s->SetShaperLookup(Staged());
  s->Items(1)->fShaperState.SetLigPropsForLigature(3, 2);
  s->Items(2)->fShaperState.SetLigPropsForMark(3, 2);
  s->Items(3)->fShaperState.SetLigPropsForMark(3, 1);
  s->Items(5)->fShaperState.SetLigPropsForMark(3, 1);  // after a base: stays
  std::vector<TShaperGlyphState> expected;
  for (int i = 0; i < s->Count(); ++i) expected.push_back(s->Items(i)->fShaperState);
  std::vector<TShaperGlyphState*> all;
  for (TShaperGlyphState& state : expected) all.push_back(&state);
  TShaperLigIds ids = s->ShaperLigIds();
  LigateInput(all, {0, 1}, {s->Items(0)->ShaperGlyphClass(), s->Items(1)->ShaperGlyphClass()}, ids);
  TGlyphPositioningList comps;
  comps.Add(s->Items(0));
  comps.Add(s->Items(1));
  s->StoreSubstitutionLigature(0, nullptr, comps, false, G("f_i"));
  ASSERT_EQ(Names(*s), "f_i acute grave b acute");
  for (int i = 1; i < s->Count(); ++i) EXPECT_EQ(s->Items(i)->fShaperState.LigProps, expected[size_t(i + 1)].LigProps) << i;
  EXPECT_NE(s->Items(1)->ShaperLigId(), 3);  // the moved marks
  EXPECT_EQ(s->Items(4)->ShaperLigId(), 3);
}

TEST_F(Shaping, PairAndMarkTexts) {
  TScriptSegment* s = Segment({"a", "b", "c", "acute"});
  s->Start();
  OpenSubtable(*s->DebugData());
  s->StorePair(0, 1, nullptr, G("a"), G("b"), Value(0, 0, -50, 0), Value(0, 0, 0, 0), false);
  EXPECT_EQ(s->Items(0)->LastAction()->DisplayName(), "Index 0 1 : a b -> kern value (-50)");
  EXPECT_EQ(s->Items(1)->fPlacementGlyphAdjkPos, s->Items(0));
  EXPECT_EQ(s->RunIndex(), 0);  // the second glyph may start the next pair
  s->StorePair(1, 2, nullptr, G("b"), G("c"), Value(0, 0, 0, 0), Value(0, 0, 0, 0), true);
  EXPECT_EQ(s->Items(2)->LastAction()->DisplayName(), "Index 1 2 : b c -> no change");
  EXPECT_EQ(s->RunIndex(), 2);
  s->StorePair(0, 1, nullptr, G("a"), G("b"), Value(3, 0, 10, 0), Value(0, 4, 0, 0), true);
  EXPECT_EQ(s->Items(1)->LastAction()->DisplayName(), "Index 0 1 : a b -> xy (3, 0) wh (10, 0) xy (0, 4)");
  s->SetShaperLookup(Staged());
  s->StorePair(1, 2, nullptr, G("b"), G("c"), Value(0, 0, 5, 0), {}, false);
  EXPECT_EQ(s->ShaperNext(), 2);
  s->StorePair(1, 2, nullptr, G("b"), G("c"), Value(0, 0, 5, 0), Value(0, 0, 1, 0), true);
  EXPECT_EQ(s->ShaperNext(), 3);

  TOTGPOSAnchor base, mark, null;
  base.XCoord = 300;
  base.YCoord = 700;
  mark.XCoord = 20;
  mark.YCoord = 50;
  null.IsNULL = true;
  s->StoreMark(2, 3, nullptr, nullptr, G("c"), G("acute"), 0, &base, &null, false, false);
  EXPECT_EQ(s->Items(3)->LastAction()->DisplayName(), "Index 2 3 : c acute -> (NULL)");
  EXPECT_EQ(s->Items(3)->fPlacementGlyphMarkPos, nullptr);
  s->StoreMark(2, 3, nullptr, nullptr, G("c"), G("acute"), 2, &base, &mark, false, false);
  EXPECT_EQ(s->Items(3)->LastAction()->DisplayName(), "Index 2 3 : c acute (ligComp 2) -> (280, 650)");
  EXPECT_EQ(s->Items(3)->fPlacementGlyphMarkPos, s->Items(2));
  EXPECT_EQ(s->Items(3)->fXPlacementMrk, 280);
  EXPECT_EQ(s->ShaperNext(), 4);

  s->StoreSingle(0, nullptr, G("a"), Value(0, 0, 0, 0));
  EXPECT_EQ(s->Items(0)->LastAction()->DisplayName(), "Index 0 : a -> no change");
  TScriptSegment* rtl = Segment({"beh", "beh"}, "arab", TBidiClass::bcArabicLetter);
  EXPECT_EQ(rtl->ValueInfoText(Value(40, 0, 40, 0)), "kern value (40)");
  EXPECT_EQ(rtl->ValueInfoText(Value(0, 0, 40, 0)), "wh (40, 0)");
  EXPECT_EQ(s->ValueInfoText(Value(0, 0, 40, 0)), "kern value (40)");
}

TEST_F(Shaping, RecordersWithoutASubtableReportAndStillApply) {
  TScriptSegment* s = Segment({"a", "b"});
  s->Start();
  s->StoreSingle(0, nullptr, G("a"), Value(0, 0, 12, 0));
  EXPECT_EQ(s->Items(0)->fXAdvance, 12);
  EXPECT_EQ(s->Items(0)->Actions().Count(), 0);
  s->StoreSubstitutionSingle(1, nullptr, G("b"), G("c"));
  EXPECT_EQ(Names(*s), "a c");
  EXPECT_EQ(Lines(*s->DebugData()),
            (QStringList{"Error: Failed to store single", "Error: Failed to store substitution"}));
}

// ---- trace

// The glyph-name lines are made when read, from the glyphs as they were
// when the line was stored.
TEST_F(Shaping, GlyphNameLinesShowTheGlyphsOfTheirTime) {
  struct TCase {
    bool ShowOriginal;
    const char* Expected;
  };
  const TCase cases[] = {{false, "Input: /a/.notdef/newline/b"}, {true, "Input: /a/eacute/newline/b"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    TScriptSegment* s = Segment({"a"});
    s->AddGlyph(G(".notdef"), 0x00E9);  // a character the font lacks
    s->AddGlyph(G("space"), 10);
    s->AddGlyph(G("b"), 'b');
    s->StoreGlyphNames(QStringLiteral("Input"), c.ShowOriginal);
    s->Items(0)->SetGlyph(G("c"));  // what later steps do to the glyphs
    s->Items(1)->SetGlyph(G("a"));
    s->Delete(3);
    const TOTLFDebugData& data = *s->DebugData();
    ASSERT_EQ(data.Count(), 1);
    EXPECT_EQ(data.Items(0)->DisplayName(), c.Expected);
  }
}

TEST_F(Shaping, TraceNumbersStructureAndPruning) {
  TScriptSegment* s = Segment({"a", "b"});
  TOTLFDebugData& data = *s->DebugData();
  s->Start();
  EXPECT_EQ(data.InternalIndex(), 1);
  s->StoreGlyphNames(QStringLiteral("Input"), true);
  EXPECT_EQ(data.Items(0)->DisplayName(), "Input: /a/b");
  EXPECT_EQ(data.Items(0)->InternalIndex(), 2);

  data.StoreLookup(TOTLFDebugRef{nullptr, 9}, -1);  // no feature: not recorded
  data.StoreInfo(QStringLiteral("to the data"));
  EXPECT_EQ(data.Count(), 2);
  data.StoreFeature(TOTLFDebugRef{nullptr, Tag("kern")}, {});
  data.StoreFeature(TOTLFDebugRef{nullptr, Tag("kern")}, {});
  EXPECT_EQ(data.Count(), 3);
  EXPECT_EQ(data.GetLastFeatureTag(), FeatureTag("kern"));
  data.StoreLookup(TOTLFDebugRef{nullptr, 1}, -1);
  data.StoreLookup(TOTLFDebugRef{nullptr, 1}, -1);
  data.StoreLookupSub(TOTLFDebugRef{nullptr, 2});
  auto* feature = dynamic_cast<TOTLFDebugFeature*>(data.Items(2));
  ASSERT_NE(feature, nullptr);
  EXPECT_EQ(feature->Count(), 1);
  EXPECT_TRUE(feature->IsEmpty());  // a subtable without actions
  EXPECT_EQ(feature->DisplayName(), "Feature");

  // Rules: a lookup before any match is not recorded; nested lookups go
  // under the last match.
  data.StoreBeginContextRule(TOTLFDebugRef{nullptr, 5});
  TOTLFDebugContextRule* rule = data.OpenContextRule();
  ASSERT_NE(rule, nullptr);
  data.StoreLookup(TOTLFDebugRef{nullptr, 7}, 0);
  EXPECT_EQ(rule->Count(), 0);
  data.StoreRuleMatch(QStringLiteral("first"));
  data.StoreRuleMatch(QStringLiteral("second"));
  data.StoreLookup(TOTLFDebugRef{nullptr, 7}, 1);
  EXPECT_EQ(rule->Count(), 2);
  EXPECT_EQ(rule->LastRuleMatch()->Count(), 1);
  EXPECT_EQ(rule->LastLookup()->DisplayName(), "Lookup () (SequenceIndex = 1)");
  data.StoreWarning(QStringLiteral("in the nested lookup"));
  EXPECT_EQ(rule->LastLookup()->Count(), 1);
  data.StoreEndContextRule();
  EXPECT_EQ(data.OpenContextRule(), nullptr);
  data.StoreRuleMatch(QStringLiteral("orphan"));
  EXPECT_EQ(data.CurrentNode()->Items(data.CurrentNode()->Count() - 1)->DisplayName(),
            "Error: Failed to store substitution");

  // A shaper step ends the feature: a later lookup is not recorded.
  data.StoreShaperStep(QStringLiteral("Syllables"));
  data.StoreLookup(TOTLFDebugRef{nullptr, 11}, -1);
  EXPECT_EQ(data.LastLookup(), nullptr);
  data.StoreNormalization(QStringLiteral("one"));
  data.StoreNormalization(QStringLiteral("two"));
  const int before = data.Count();
  EXPECT_EQ(data.Items(before - 1)->DisplayName(), "Normalization");

  data.StoreFeature(TOTLFDebugRef{nullptr, Tag("liga")}, {});  // stays empty
  data.RemoveUnused();
  QStringList kept = Lines(data);
  // The kern feature stays (its rule holds matches), the empty liga feature
  // and the shaper step without lines go.
  EXPECT_EQ(kept, (QStringList{"Input: /a/b", "Info: to the data", "Feature", "Normalization"}));
  for (int i = 1; i < data.Count(); ++i) EXPECT_GT(data.Items(i)->InternalIndex(), data.Items(i - 1)->InternalIndex());
}

TEST_F(Shaping, BreakPointAndPassNumbering) {
  run->SetBreakPoint(3);
  run->ClearAndInit(true);
  TScriptSegment* s = Segment({"a"});
  s->Start();  // 1
  EXPECT_FALSE(s->AtBreakPoint());
  s->DebugData()->StoreInfo(QStringLiteral("two"));  // 2
  EXPECT_FALSE(s->AtBreakPoint());
  s->DebugData()->StoreInfo(QStringLiteral("three"));  // 3
  EXPECT_TRUE(s->AtBreakPoint());
  EXPECT_EQ(s->DebugData()->Items(0)->BreakPointState(), TBreakPointState::bpsProcessed);
  EXPECT_EQ(s->DebugData()->Items(1)->BreakPointState(), TBreakPointState::bpsAtBreakPoint);
  s->DebugData()->StoreInfo(QStringLiteral("four"));
  EXPECT_EQ(s->DebugData()->Items(2)->BreakPointState(), TBreakPointState::bpsIgnored);

  // A new pass numbers from 1 again; without enabling, the break point is ignored.
  run->ClearAndInit(false);
  EXPECT_EQ(run->Count(), 0);
  EXPECT_EQ(run->DebugRoot().Count(), 0);
  TScriptSegment* next = Segment({"a"});
  next->Start();
  EXPECT_EQ(next->DebugData()->InternalIndex(), 1);
  for (int i = 0; i < 5; ++i) next->DebugData()->StoreInfo(QStringLiteral("x"));
  EXPECT_FALSE(next->AtBreakPoint());
  EXPECT_EQ(run->BreakPointIndex(), 3);
  run->StartTimer(0);
  EXPECT_FALSE(run->OutOfTime());
}

TEST_F(Shaping, ClearedTraceIsFreedElsewhereWithoutTheSegments) {
  // Many nodes with actions linked from glyphs; after the clear the run
  // holds none of them and the collector frees them on its own thread.
  for (int pass = 0; pass < 20; ++pass) {
    TScriptSegment* s = Segment({"a", "b", "c"});
    s->Start();
    OpenSubtable(*s->DebugData());
    for (int i = 0; i < 50; ++i) s->StoreSingle(i % 3, nullptr, G("a"), Value(0, 0, 1, 0));
    run->ClearAndInit(false);
    EXPECT_EQ(run->Count(), 0);
    EXPECT_EQ(run->DebugRoot().Count(), 0);
  }
  EXPECT_TRUE(qmtest::WaitUntil([] { return TGarbageCollector::Instance().Waiting() == 0; }));
}

TEST_F(Shaping, NodeTexts) {
  TOTLFDebugActionMark mark(nullptr, nullptr);
  mark.fIndex = 3;
  mark.fNextIndex = 4;
  mark.fGlyphFirst = G("a");
  mark.fGlyphSecond = G("acute");
  mark.fInfo = QStringLiteral("(1, 2)");
  EXPECT_EQ(mark.DisplayName(), "Index 3 4 : a acute -> (1, 2)");
  TOTLFDebugInfo hint(nullptr, nullptr, QStringLiteral("h"), TOTLFDebugMessageType::dmtHint);
  EXPECT_EQ(hint.DisplayName(), "Hint: h");
  EXPECT_EQ(hint.GetIcon(), -1);
  TOTLFDebugInfo error(nullptr, nullptr, QStringLiteral("e"), TOTLFDebugMessageType::dmtError);
  EXPECT_EQ(error.GetIcon(), 158);
  EXPECT_EQ(run->DebugRoot().DisplayName(), "Glyph Run");
  TScriptSegment* s = Segment({"a"});
  s->DebugData()->StoreScriptLanguage({}, {}, ScriptTag("latn"));
  EXPECT_EQ(s->DebugData()->DisplayName(), "Cluster: Latin - no OpenType layout features available.");
  TOTLFDebugContextRule rev(nullptr, nullptr, {}, true);
  EXPECT_EQ(rev.DisplayName(), "Rule");
  TOTLFDebugActionList list;
  list.Add(&mark);
  EXPECT_TRUE(list.Involve(&mark));
  EXPECT_FALSE(list.Involve(nullptr));
  // A substitution stored without texts names its glyphs when read.
  TOTLFDebugActionSubstitution substitution(nullptr, nullptr);
  substitution.fIndex = 2;
  substitution.fGlyphInput = G("a");
  substitution.fGlyphOutput = G("acute");
  EXPECT_EQ(substitution.DisplayName(), "Index 2 : a -> acute");
  substitution.fGlyphOutput = nullptr;
  EXPECT_EQ(substitution.DisplayName(), "Index 2 : a -> ");
  substitution.fInput = QStringLiteral("a b ");
  EXPECT_EQ(substitution.DisplayName(), "Index 2 : a b  -> ");
}

TEST_F(Shaping, SegmentShowsTheDocumentsLayer) {
  TScriptSegment* s = Segment({"a"});
  TBaseLayer* shown = doc.LayerInstance().Layer();
  EXPECT_EQ(s->LayerInstance().Layer(), shown);
  EXPECT_EQ(s->MetricsInstance() != nullptr, shown != nullptr);
  s->StoreInstance();
  EXPECT_EQ(s->DebugData()->Items(0)->DisplayName(),
            QStringLiteral("Instance: ") + (shown ? shown->GetName() : QString()));
  TScriptSegment bare;  // outside a run: no layer, no trace, nothing breaks
  bare.StoreInstance();
  EXPECT_EQ(bare.MetricsInstance(), nullptr);
}

// At a location between the masters the line names the named instance
// that stands there, as the font names the location everywhere else.
TEST_F(Shaping, TheInstanceLineNamesAnInterpolatedLocation) {
  doc.BeginUpdate();
  TVariationAxis* weight = doc.AddVariationAxis(0, false);
  weight->AxisTag = TTag("wght");
  weight->minValue = 400;
  weight->defaultValue = 400;
  weight->maxValue = 900;
  doc.ForceDefaultInstance();
  doc.FontMasters().DefaultMaster()->SetName(QStringLiteral("Regular"));
  doc.FontMasters().AddMaster()->SetCoordinates(TVarCoordinates{900});
  TVarInstance* bold = doc.AddVarInstance();
  bold->Coordinates.Assign(TVarCoordinates{700});
  bold->StyleName.SetDefaultName(QStringLiteral("Bold"));
  doc.AxesChanged();
  doc.EndUpdate(false);
  TVarTuple tuple;
  doc.VariationAxes().SetTuple(tuple, bold->Coordinates);
  TLayerInterpolated between(tuple);
  struct TCase {
    TBaseLayer* Layer;
    const char* Line;
  } cases[] = {{doc.FontMasters().DefaultMaster(), "Instance: Regular"}, {&between, "Instance: Bold"}};
  for (const TCase& c : cases) {
    TScriptSegment* s = run->AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, c.Layer);
    s->StoreInstance();
    EXPECT_EQ(s->DebugData()->Items(0)->DisplayName(), QLatin1String(c.Line));
  }
}

TEST_F(Shaping, ExtendedGlyphInfoLines) {
  TScriptSegment* s = Segment({"a", "acute"});
  s->Start();
  TGlyphPositioning* a = s->Items(0);
  a->fAdvanceWidth = 500;
  a->fLeftSideBearing = 20;
  a->fLeft = 1.5;
  a->fBase = 2.25;
  a->fXAdvance = -7;
  a->fLigatureIndex = 3;
  s->Items(1)->fIsCurrent = true;
  run->StoreExtendedGlyphInfo();
  EXPECT_EQ(Lines(*s->DebugData()),
            (QStringList{"0 a glyphtype: Base pos(1.50, 2.25) lsb: 20 aw: 500 xy(0, 0) wh(-7, 0)",
                         "LigatureIndex: 3 ComponentIndex: 0",
                         "1 acute glyphtype: Mark pos(0.00, 0.00) lsb: 0 aw: 0 xy(0, 0) wh(0, 0)",
                         "LigatureIndex: 0 ComponentIndex: 0"}));
  EXPECT_EQ(run->GetCurrent(), s->Items(1));
  EXPECT_EQ(run->ToText(), QStringLiteral("a\u0301"));
}

TEST_F(Shaping, MarkAfterAMultipleSubstitutionFindsTheFirstOutput) {
  TScriptSegment* s = Segment({"a", "acute"});
  s->SetShaperLookup(Staged());
  s->StoreSubstitutionMultiple(0, nullptr, {G("b"), G("c")});
  ASSERT_EQ(Names(*s), "b c acute");
  TShaperLookupContext gpos = Staged();
  gpos.Table = TShaperTable::sttGPOS;
  EXPECT_EQ(FindPrevBaseGlyph(s->ShaperGlyphs(), gpos, 2, nullptr), 0);
  // A two-glyph match that starts at b takes c as its second glyph.
  std::vector<int32_t> positions;
  int32_t end = 0, comps = 0;
  ASSERT_TRUE(MatchInput(s->ShaperGlyphs(), Staged(), {}, 0, 2, nullptr, positions, end, comps));
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(comps, 1);  // the later output adds no component
}

TEST_F(Shaping, RecordsMeasureAndHitTestThroughTheirLayers) {
  TFontMaster* master = doc.FontMasters().AddDefault();
  doc.LayerInstance().SetLayer(master);
  for (const char* name : {"a", "acute"})
    G(name)->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(400, 600, 50, 50);
  TScriptSegment* s = Segment({"a", "acute", "b"});
  TGlyphPositioning* a = s->Items(0);
  TGlyphPositioning* mark = s->Items(1);
  TGlyphPositioning* b = s->Items(2);
  ASSERT_NE(a->Layer(), nullptr);
  EXPECT_EQ(b->Layer(), nullptr);  // b has no layers
  EXPECT_EQ(a->AdvanceWidth(), a->Layer()->Metrics().IntValueAW());
  EXPECT_GT(a->AdvanceWidth(), 0);
  EXPECT_EQ(a->LeftSideBearing(), 50);
  EXPECT_EQ(mark->AdvanceWidth(), 0);

  // Laid out by hand: all three at the same place, 1 pixel per unit.
  for (int i = 0; i < s->Count(); ++i) {
    TGlyphPositioning* p = s->Items(i);
    p->fScale = 1;
    p->fLeft = 0;
    p->fRight = 500;
    p->fBase = 1000;
    p->fTop = 0;
    p->fBottom = 1200;
  }
  const TDoubleRect bb = a->Layer()->BoundingBoxByMode(a->fGlyphDrawMode);
  const float midY = float(1000 - (bb.Top + bb.Bottom) / 2);
  const TPointF counter{float((bb.Left + bb.Right) / 2), midY};
  const TPointF stroke{float(bb.Left + 10), midY};
  EXPECT_EQ(s->GlyphAtPos(counter, false), mark);  // marks before the bases under them
  EXPECT_TRUE(a->GlyphAtPos(counter, false));
  EXPECT_TRUE(a->GlyphAtPos(stroke, true));  // in font units relative to the glyph's origin
  // The missing-glyph frame has a counter: a precise hit there misses both
  // frames and falls to the cell of b.
  EXPECT_FALSE(a->GlyphAtPos(counter, true));
  EXPECT_EQ(s->GlyphAtPos(counter, true), b);
  const TPointF left{float(bb.Left - 5), midY};
  EXPECT_FALSE(a->GlyphAtPos(left, false));
  a->fLeft = -20;  // moved left: the same pixel now lies on the glyph
  a->fBoundingBoxRetrieved = false;
  EXPECT_TRUE(a->GlyphAtPos(left, true));
  a->fLeft = 0;
  a->fBoundingBoxRetrieved = false;
  EXPECT_EQ(s->GlyphAtPos(TPointF{480, 1100}, false), b);  // outside every box: the cell of b
  TGlyphPositioningList inRect;
  s->AddGlyphsInRect(int32_t(bb.Left) + 5, 990 - int32_t(bb.Bottom), int32_t(bb.Left) + 20,
                     1010 - int32_t(bb.Bottom), inRect);
  EXPECT_EQ(inRect.Count(), 2);  // a and the mark meet the rectangle across their top edge
}

// A precise hit asks what the draw mode shows: the filled outline, the
// colour layers' outlines, or an SVG picture, which fills its box.
TEST_F(Shaping, PreciseHitsAskWhatTheDrawModeShows) {
  doc.BeginUpdate();
  TFontMaster* master = doc.FontMasters().AddDefault();
  doc.LayerInstance().SetLayer(master);
  // The SVG picture's box runs from the descent to the ascent.
  master->Metrics().WinAscent = 1000;
  master->Metrics().WinDescent = 300;
  // a: the missing-glyph frame, whose middle is a counter.
  G("a")->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(400, 600, 50, 50);
  // b: no outline of its own, a as its colour layer.
  G("b")->Layers().ForceMaster(master, false);
  G("b")->EditColorGlyphs().Add(G("a"), 0);
  // c: the frame as its outline and an SVG picture.
  G("c")->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(400, 600, 50, 50);
  G("c")->ColorSVGDocument().SetBytes(QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
  doc.EndUpdate(false);

  TScriptSegment* s = Segment({"a", "b", "c"});
  const TDoubleRect frame = G("a")->Layers().FindByMaster(master)->Outline().BoundingBoxInk();
  const float midY = float(1000 - (frame.Top + frame.Bottom) / 2);
  const TPointF counter{float((frame.Left + frame.Right) / 2), midY};
  const TPointF stroke{float(frame.Left + 10), midY};
  struct Case {
    const char* Name;
    int Index;
    TGlyphDrawMode Mode;
    bool Counter, Stroke;
  };
  const Case cases[] = {
      {"outline", 0, TGlyphDrawMode::gdmColorIfAvailable, false, true},
      {"outline, monochrome", 0, TGlyphDrawMode::gdmMonochrome, false, true},
      {"colour layers", 1, TGlyphDrawMode::gdmColorIfAvailable, false, true},
      {"colour layers, as the device draws them", 1, TGlyphDrawMode::gdmColorDev, false, true},
      {"colour layers drawn without colour: no outline", 1, TGlyphDrawMode::gdmMonochrome, false, false},
      {"SVG picture", 2, TGlyphDrawMode::gdmColorIfAvailable, true, true},
      {"the SVG glyph drawn monochrome", 2, TGlyphDrawMode::gdmMonochrome, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGlyphPositioning* p = s->Items(c.Index);
    p->fScale = 1;
    p->fLeft = 0;
    p->fRight = 500;
    p->fBase = 1000;
    p->fTop = 0;
    p->fBottom = 1200;
    p->fGlyphDrawMode = c.Mode;
    p->fBoundingBoxRetrieved = false;
    EXPECT_EQ(p->GlyphAtPos(counter, true), c.Counter);
    EXPECT_EQ(p->GlyphAtPos(stroke, true), c.Stroke);
  }
}

// What is drawn is hit: a mask's hole misses, a stroked open path hits
// where its stroke lies.
TEST_F(Shaping, PreciseHitsFollowMasksAndStrokes) {
  doc.BeginUpdate();
  TFontMaster* master = doc.FontMasters().AddDefault();
  doc.LayerInstance().SetLayer(master);
  TOutlineElements& masked = G("one")->Layers().ForceMaster(master, false)->Outline().Elements();
  qmtest::AddQuadratic(masked, {{0, 0}, {0, 600}, {400, 600}, {400, 0}});
  qmtest::AddQuadratic(masked, {{150, 200}, {150, 400}, {250, 400}, {250, 200}})->SetMask(true);
  TGlyphLayerMaster* line = G("space")->Layers().ForceMaster(master, false);
  TStrokeAttrs stroke;
  stroke.Width = 40;
  qmtest::AddQuadratic(line->Outline().Elements(), {{100, 0}, {100, 600}}, false)->SetStrokeAttrs(stroke);
  line->Metrics().InitAW(400);
  doc.EndUpdate(false);

  TScriptSegment* s = Segment({"one", "space"});
  struct Case {
    const char* Name;
    int Index;
    float X, Y;  // font units
    bool Hit;
  };
  const Case cases[] = {
      {"the square", 0, 50, 300, true},
      {"the mask's hole", 0, 200, 300, false},
      {"on the stroke", 1, 110, 300, true},
      {"beside the stroke", 1, 130, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGlyphPositioning* p = s->Items(c.Index);
    p->fScale = 1;
    p->fLeft = 0;
    p->fRight = 500;
    p->fBase = 1000;
    p->fTop = 0;
    p->fBottom = 1200;
    p->fBoundingBoxRetrieved = false;
    EXPECT_EQ(p->GlyphAtPos(TPointF{c.X, 1000 - c.Y}, true), c.Hit);
  }
}

// During a pass the segment keeps what a substitution's record takes from
// its glyph; each record still equals the copy made without it, at a layer
// the glyph shows as it is and at one that needs an instance of its own,
// also once the kept facts outgrow their first room, and a new pass takes a
// glyph's changed class.
TEST_F(Shaping, SubstitutionRecordsOfAPassEqualTheCopyMadeAlone) {
  const auto [master, off] = MasterAndDisabledMaster();
  // Every glyph of the document twice, the second time from what the pass kept.
  QStringList outputs;
  for (int round = 0; round < 2; ++round)
    for (int32_t i = 0; i < doc.Count(); ++i) outputs << doc.Items(i)->Name();
  QStringList inputs = {"b", "beh", "fatha"};
  while (inputs.size() < outputs.size()) inputs << "c";
  for (TFontMaster* layer : {master, off}) {
    SCOPED_TRACE(layer == master ? "at the master" : "at a disabled master");
    doc.LayerInstance().SetLayer(layer);
    run = std::make_unique<TGlyphRun>(&doc);
    TScriptSegment* s = Segment(inputs, "arab", TBidiClass::bcArabicLetter);
    s->Start();
    OpenSubtable(*s->DebugData());
    s->Items(1)->SetSyllable(0x21);
    s->Items(2)->SetIndicCategory(7);
    for (int k = 0; k < s->Count(); ++k) {
      TGlyphContainer* output = G(outputs[k].toLatin1().constData());
      SCOPED_TRACE(outputs[k].toStdString());
      const TGlyphPositioning* old = s->Items(k);
      TGlyphPositioning alone(s, output, old);
      s->StoreSubstitutionSingle(k, nullptr, old->Glyph(), output);
      const TGlyphPositioning* made = s->Items(k);
      EXPECT_EQ(made->Glyph(), alone.Glyph());
      EXPECT_EQ(made->OriginalCodepoint(), alone.OriginalCodepoint());
      EXPECT_EQ(made->fUnicodeMapping, alone.fUnicodeMapping);
      EXPECT_EQ(made->OrgOTTypeAtCreation(), alone.OrgOTTypeAtCreation());
      EXPECT_EQ(made->BidiClass(), alone.BidiClass());
      EXPECT_EQ(made->JoiningType(), alone.JoiningType());
      EXPECT_EQ(made->OriginalGeneralCategory(), alone.OriginalGeneralCategory());
      EXPECT_EQ(made->Syllable(), alone.Syllable());
      EXPECT_EQ(made->IndicCategory(), alone.IndicCategory());
      ExpectSameMetricsAndLayer(*made, alone);
    }
    EXPECT_EQ(Names(*s), outputs.join(QLatin1Char(' ')));
    qmtest::Edit(doc, [&] { G("one")->SetOTType(OT::gotMark); });
    s->Start();
    s->StoreSubstitutionSingle(0, nullptr, s->Items(0)->Glyph(), G("one"));
    EXPECT_EQ(s->Items(0)->OrgOTTypeAtCreation(), OT::gotMark);
    qmtest::Edit(doc, [&] { G("one")->SetOTType(OT::gotBase); });
  }
}

// Facts kept in one segment's pass never serve another's: two segments at
// layers that show a glyph differently (one as it is, one through an
// instance), their passes interleaved on one thread, each take the glyph as
// their own layer shows it, and so does a pass started again.
TEST_F(Shaping, InterleavedPassesKeepTheirOwnFacts) {
  // Plain names, not bindings: a lambda below reads one, and clang 14 cannot
  // capture a structured binding.
  const auto masters = MasterAndDisabledMaster();
  TFontMaster* const master = masters.first;
  TFontMaster* const off = masters.second;
  run = std::make_unique<TGlyphRun>(&doc);
  doc.LayerInstance().SetLayer(master);
  TScriptSegment* atMaster = Segment({"b", "b", "b"});
  doc.LayerInstance().SetLayer(off);
  TScriptSegment* atOff = Segment({"b", "b", "b"});
  ASSERT_NE(atMaster->LayerInstance().Layer(), atOff->LayerInstance().Layer());
  atMaster->Start();
  atOff->Start();
  const auto substitute = [&](TScriptSegment* aSegment, int32_t aIndex, const char* aOutput) {
    SCOPED_TRACE(aSegment->LayerInstance().Layer() == off ? "at a disabled master" : "at the master");
    TGlyphPositioning alone(aSegment, G(aOutput), aSegment->Items(aIndex));
    aSegment->StoreSubstitutionSingle(aIndex, nullptr, aSegment->Items(aIndex)->Glyph(), G(aOutput));
    ExpectSameMetricsAndLayer(*aSegment->Items(aIndex), alone);
  };
  for (int32_t k = 0; k < 2; ++k) {
    substitute(atMaster, k, "acute");
    substitute(atOff, k, "acute");
  }
  atMaster->Start();
  substitute(atOff, 2, "acute");
  substitute(atMaster, 2, "acute");
  EXPECT_TRUE(atMaster->Items(2)->fInstanceObject == nullptr);
  EXPECT_TRUE(atOff->Items(2)->fInstanceObject != nullptr);
  EXPECT_TRUE(atMaster->GlyphsMatchRecords());
  EXPECT_TRUE(atOff->GlyphsMatchRecords());
}

// The facts a pass keeps last into the next pass, while nothing they come
// from changed: an edit of the glyph between two passes shows in the second.
TEST_F(Shaping, PassesFollowEditsOfTheirGlyphsBetweenThem) {
  const auto [master, off] = MasterAndDisabledMaster();
  run = std::make_unique<TGlyphRun>(&doc);
  doc.LayerInstance().SetLayer(master);
  TScriptSegment* segment = Segment({"b", "b", "b", "b"});
  TGlyphLayerNew* shown = G("a")->Layers().FindByLayer(master);
  const struct {
    const char* Name;
    std::function<void()> Edit;
  } edits[] = {
      {"advance width", [&] { shown->Metrics().InitAW(shown->Metrics().ValueAW() + 70); }},
      {"outline moved", [&] { shown->Outline().MoveOutline(25, 0); }},
      {"class", [&] {
         doc.BeginUpdate();
         G("a")->SetOTType(OT::gotMark);  // a mark has no advance
         doc.EndUpdate(false);
       }},
  };
  int32_t at = 0;
  segment->Start();
  segment->StoreSubstitutionSingle(at, nullptr, segment->Items(at)->Glyph(), G("a"));
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.Name);
    const int32_t width = segment->Items(at)->AdvanceWidth(), bearing = segment->Items(at)->LeftSideBearing();
    edit.Edit();
    segment->Start();
    ++at;
    TGlyphPositioning alone(segment, G("a"), segment->Items(at));
    segment->StoreSubstitutionSingle(at, nullptr, segment->Items(at)->Glyph(), G("a"));
    ExpectSameMetricsAndLayer(*segment->Items(at), alone);
    EXPECT_TRUE(segment->Items(at)->AdvanceWidth() != width || segment->Items(at)->LeftSideBearing() != bearing);
  }
}

// A set of glyph numbers answers exactly, also across the words it holds
// and after it was emptied; numbers it cannot tell apart meet only their like.
TEST(GlyphNumberSet, ContainsAndMeets) {
  TGlyphNumberSet a, b;
  EXPECT_FALSE(a.Meets(b));
  for (uint32_t n : {3u, 64u, 700u}) a.Add(n);
  for (uint32_t n : {0u, 2u, 4u, 63u, 65u, 699u, 701u, 5000u, TGlyphNumberSet::kUnnumbered})
    EXPECT_FALSE(a.Contains(n)) << n;
  for (uint32_t n : {3u, 64u, 700u}) EXPECT_TRUE(a.Contains(n)) << n;
  const struct {
    std::vector<uint32_t> Numbers;
    bool Meets;
  } cases[] = {
      {{}, false},
      {{2, 4, 65, 128, 701}, false},  // the same words, other bits
      {{1000, 5000}, false},          // beyond a's words
      {{700}, true},
      {{0, 64}, true},
      {{TGlyphNumberSet::kUnnumbered}, false},
  };
  for (const auto& c : cases) {
    b.Clear();
    for (uint32_t n : c.Numbers) b.Add(n);
    EXPECT_EQ(a.Meets(b), c.Meets) << c.Numbers.size();
    EXPECT_EQ(b.Meets(a), c.Meets) << c.Numbers.size();
  }
  a.Add(TGlyphNumberSet::kUnnumbered);
  EXPECT_TRUE(a.Contains(TGlyphNumberSet::kUnnumbered));
  EXPECT_TRUE(a.Meets(b));  // b holds the unnumbered one alone
  a.Clear();
  EXPECT_FALSE(a.Contains(700));
  EXPECT_FALSE(a.Meets(b));
}

// Text keeps what its records take from each glyph for the call; every
// record still equals one made on its own, also where a glyph repeats and
// at a layer where glyphs need an instance of their own.
TEST_F(Shaping, TextRecordsEqualRecordsMadeOneByOne) {
  const auto [master, off] = MasterAndDisabledMaster();
  for (TFontMaster* layer : {master, off}) {
    SCOPED_TRACE(layer == master ? "at the master" : "at a disabled master");
    doc.LayerInstance().SetLayer(layer);
    run = std::make_unique<TGlyphRun>(&doc);
    run->AddText(QStringLiteral("aa\u0301b a/beh/fatha\u0628x1a"), nullptr, nullptr);
    for (int si = 0; si < run->Count(); ++si) {
      TScriptSegment* s = run->Items(si);
      for (int k = 0; k < s->Count(); ++k) {
        const TGlyphPositioning* made = s->Items(k);
        SCOPED_TRACE(made->GlyphName().toStdString());
        TGlyphPositioning alone(s, made->Glyph(), made->SmartChar(), made->OriginalCodepoint(), made->fUnicodeMapping,
                                made->JoiningType());
        EXPECT_EQ(made->OrgOTTypeAtCreation(), alone.OrgOTTypeAtCreation());
        EXPECT_EQ(made->OriginalGeneralCategory(), alone.OriginalGeneralCategory());
        ExpectSameMetricsAndLayer(*made, alone);
      }
    }
  }
}

TEST_F(Shaping, FeatureSettingsAndTagWarnings) {
  TScriptSegment* s = Segment({"a"});
  TOpenTypeFeatureTagRecList pass;
  pass.AddFeature(FeatureTag("kern"));
  pass.AddFeature(FeatureTag("liga"));
  s->FeatureTagsInclude().AddFeature(FeatureTag("smcp"));
  s->FeatureTagsInclude().AddFeature(FeatureTag("liga"));
  s->FeatureTagsExclude().AddFeature(FeatureTag("kern"));
  s->OverrideFeatureSettings(pass);
  ASSERT_EQ(pass.Count(), 2);
  EXPECT_EQ(pass.Items(0), FeatureTag("liga"));
  EXPECT_EQ(pass.Items(1), FeatureTag("smcp"));
  TScriptSegment* clearing = Segment({"a"});
  clearing->SetClearCurrentFeatureTags(true);
  clearing->OverrideFeatureSettings(pass);
  EXPECT_EQ(pass.Count(), 0);  // cleared, and nothing to include

  TOpenTypeFeature unknown(nullptr, FeatureTag("zzzz"));
  TOpenTypeFeature known(nullptr, FeatureTag("liga"));
  TOTLFDebugData& data = *s->DebugData();
  data.StoreFeature(TOTLFDebugRef{&unknown, FeatureTag("zzzz").Signature}, {});
  EXPECT_EQ(Lines(*data.LastFeature()), QStringList{"Warning: Feature with tag zzzz is unknown"});
  data.StoreFeature(&known, nullptr);
  EXPECT_EQ(data.LastFeature()->Count(), 0);
  EXPECT_EQ(data.GetLastFeatureTag(), FeatureTag("liga"));
  data.StoreFeature(&known, &unknown);  // a variation's substitute is checked too
  EXPECT_EQ(Lines(*data.LastFeature()), QStringList{"Warning: Feature with tag zzzz is unknown"});
  EXPECT_EQ(data.GetLastFeatureTag(), FeatureTag("liga"));  // the source feature's tag
  // The answers are kept per thread: every registered tag, deprecated or
  // not, and more unknown ones than the kept answers have room for, twice.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < OpenTypeFeatureCount + 100; ++i) {
      const bool registered = i < OpenTypeFeatureCount;
      const TOpenTypeFeatureTagRec tag =
          registered ? OpenTypeFeature(i).Feature
                     : FeatureTag(QStringLiteral("q%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData());
      data.StoreFeature(TOTLFDebugRef{&known, tag.Signature}, {});
      QStringList expected;
      if (!registered)
        expected << QStringLiteral("Warning: Feature with tag %1 is unknown").arg(FeatureTagToString(tag));
      else if (OpenTypeFeature(i).Deprecated)
        expected << QStringLiteral("Warning: Feature with tag %1 is deprecated").arg(FeatureTagToString(tag));
      EXPECT_EQ(Lines(*data.LastFeature()), expected) << FeatureTagToString(tag).toStdString();
    }
  }
  TOTLFDebugData& other = *clearing->DebugData();
  other.StoreScriptLanguage(TOTLFDebugRef{&known, ScriptTag("qqqq").Signature},
                            TOTLFDebugRef{&known, LanguageTag("QQQ ").Signature}, ScriptTag("latn"));
  EXPECT_EQ(Lines(other), (QStringList{"Warning: Script with tag qqqq is unknown",
                                       "Warning: Language with tag QQQ is unknown"}));
}

// The walks read the records' glyphs from the segment's array: after each
// kind of change of the list, asked again, it holds every record's glyph
// and its number, and the set of numbers held has each.
TEST_F(Shaping, GlyphArrayFollowsEveryChangeOfTheList) {
  TScriptSegment* s = Segment({"a", "b", "c", "f_i", "acute"});
  s->Start();
  OpenSubtable(*s->DebugData());
  auto expectCurrent = [&](const char* aWhat) {
    SCOPED_TRACE(aWhat);
    TGlyphCore* const* glyphs = s->Glyphs();
    const uint32_t* numbers = s->GlyphNumbers();
    for (int i = 0; i < s->Count(); ++i) {
      EXPECT_EQ(glyphs[i], s->Items(i)->Glyph()) << i;
      EXPECT_EQ(numbers[i], uint32_t(glyphs[i]->StableId())) << i;
      EXPECT_TRUE(s->GlyphNumbersHeld().Contains(numbers[i])) << i;
    }
    EXPECT_TRUE(s->GlyphsMatchRecords());
  };
  expectCurrent("made");
  const std::pair<const char*, std::function<void()>> edits[] = {
      {"single substitution", [&] { s->StoreSubstitutionSingle(1, nullptr, G("b"), G("one")); }},
      {"multiple substitution", [&] { s->StoreSubstitutionMultiple(0, nullptr, {G("c"), G("space"), G("b")}); }},
      {"deletion", [&] { s->StoreSubstitutionMultiple(2, nullptr, {}); }},
      {"ligature",
       [&] {
         TGlyphPositioningList comps;
         comps.Add(s->Items(0));
         comps.Add(s->Items(1));
         s->StoreSubstitutionLigature(0, nullptr, comps, false, G("f_i"));
       }},
      {"insert", [&] { s->Insert(1, std::make_unique<TGlyphPositioning>(s, G("grave"), nullptr, 0x0300)); }},
      {"sub glyph", [&] { s->InsertSubGlyph(0, G("beh"), s->Items(0)); }},
      {"dotted circle", [&] { s->InsertDottedCircle(s->Count()); }},
      {"delete last", [&] { s->Delete(s->Count() - 1); }},
      {"delete first", [&] { s->Delete(0); }},
      {"extract", [&] { s->Extract(1); }},
      {"append", [&] { s->AddGlyph(G("fatha"), 0x064E); }},
      {"clear and refill",
       [&] {
         s->Clear();
         s->AddGlyph(G("c"), 'c');
       }},
  };
  for (const auto& [what, edit] : edits) {
    s->Glyphs();  // current before the edit, so the edit must mark it
    edit();
    expectCurrent(what);
  }
  // A glyph set on a record directly is taken when the next pass starts.
  s->Glyphs();
  s->Items(0)->SetGlyph(G("a"));
  s->Start();
  expectCurrent("next pass");
}

// A single substitution of a pass turns the record into the copy of it for
// the output glyph: every field then equals that of the copy made alone from
// the record as it was, whatever the record held (positions, links, flags,
// actions), at a layer the glyph shows as it is and at one that needs an
// instance of its own, and where the glyph's class changes.
TEST_F(Shaping, ASubstitutionOfAPassLeavesTheCopyMadeAlone) {
  const auto [master, off] = MasterAndDisabledMaster();
  for (TFontMaster* layer : {master, off}) {
    SCOPED_TRACE(layer == master ? "at the master" : "at a disabled master");
    doc.LayerInstance().SetLayer(layer);
    run = std::make_unique<TGlyphRun>(&doc);
    TScriptSegment* s = Segment({"b", "c", "a"}, "latn");
    s->Start();
    OpenSubtable(*s->DebugData());
    TGlyphPositioning* r = s->Items(0);
    r->fIsCurrent = true;
    r->fScale = 2;
    r->fLeft = r->fRight = r->fBase = r->fTop = r->fBottom = 5;
    r->fLineHeight = 9;
    r->fXAdvance = r->fYAdvance = 7;
    r->fPlacementGlyphMarkPos = s->Items(2);
    r->fConnectGlyphCursNext = r->fConnectGlyphCursPrev = s->Items(1);
    r->fXPlacementMrk = r->fYPlacement = 3;
    r->fPenAdvance = r->fPenOffsetX = r->fPenOffsetY = 1;
    r->fCursiveAdjust = r->NeedsCursAlignment = true;
    r->RetrieveBoundingBox();
    r->fPlacementGlyphAdjkPos = s->Items(1);
    r->IncludeGSUB = false;
    r->fLigatureIndex = 4;
    r->fComponentIndex = 2;
    r->SetSyllable(0x21);
    r->SetBidiClass(TBidiClass::bcRightToLeft);
    s->ResetSequence();
    for (const char* output : {"a", "acute", "c", "b"}) {
      SCOPED_TRACE(output);
      const TGlyphPositioning* before = s->Items(0);
      TGlyphPositioning alone(s, G(output), before);
      const int32_t actions = before->Actions().Count();
      const int32_t ligature = before->fLigatureIndex, component = before->fComponentIndex;
      s->StoreSubstitutionSingle(0, nullptr, before->Glyph(), G(output));
      const TGlyphPositioning* made = s->Items(0);
      EXPECT_EQ(made->fScriptSegment, s);
      EXPECT_EQ(made->Glyph(), alone.Glyph());
      EXPECT_EQ(made->SmartChar(), alone.SmartChar());
      EXPECT_EQ(made->OriginalCodepoint(), alone.OriginalCodepoint());
      EXPECT_EQ(made->fUnicodeMapping, alone.fUnicodeMapping);
      EXPECT_EQ(made->BidiClass(), alone.BidiClass());
      EXPECT_EQ(made->JoiningType(), alone.JoiningType());
      EXPECT_EQ(made->OrgOTTypeAtCreation(), alone.OrgOTTypeAtCreation());
      EXPECT_EQ(made->OriginalGeneralCategory(), alone.OriginalGeneralCategory());
      EXPECT_EQ(made->Syllable(), alone.Syllable());
      EXPECT_TRUE(made->IsSubstituted());
      EXPECT_EQ(made->fIsCurrent, alone.fIsCurrent);
      EXPECT_EQ(made->fScale, alone.fScale);
      EXPECT_EQ(made->fGlyphDrawMode, alone.fGlyphDrawMode);
      for (auto field : {&TGlyphPositioning::fLeft, &TGlyphPositioning::fRight, &TGlyphPositioning::fBase,
                         &TGlyphPositioning::fTop, &TGlyphPositioning::fBottom, &TGlyphPositioning::fPenAdvance,
                         &TGlyphPositioning::fPenOffsetX, &TGlyphPositioning::fPenOffsetY})
        EXPECT_EQ(made->*field, alone.*field);
      for (auto field : {&TGlyphPositioning::fLineHeight, &TGlyphPositioning::fXAdvance,
                         &TGlyphPositioning::fYAdvance, &TGlyphPositioning::fXPlacementMrk,
                         &TGlyphPositioning::fYPlacement})
        EXPECT_EQ(made->*field, alone.*field);
      for (auto field : {&TGlyphPositioning::fPlacementGlyphMarkPos, &TGlyphPositioning::fConnectGlyphCursNext,
                         &TGlyphPositioning::fConnectGlyphCursPrev, &TGlyphPositioning::fPlacementGlyphAdjkPos})
        EXPECT_EQ(made->*field, alone.*field);
      EXPECT_EQ(made->fCursiveAdjust, alone.fCursiveAdjust);
      EXPECT_EQ(made->NeedsCursAlignment, alone.NeedsCursAlignment);
      EXPECT_EQ(made->fBoundingBoxRetrieved, alone.fBoundingBoxRetrieved);
      EXPECT_EQ(made->IncludeGSUB, alone.IncludeGSUB);
      EXPECT_TRUE(s->IsInSequence(0));  // as every record entering the list
      ExpectSameMetricsAndLayer(*made, alone);
      // What the substitution carries over, and its own action.
      EXPECT_EQ(made->fLigatureIndex, ligature);
      EXPECT_EQ(made->fComponentIndex, component);
      EXPECT_EQ(made->Actions().Count(), actions + 1);
    }
    EXPECT_TRUE(s->GlyphsMatchRecords());
  }
}
