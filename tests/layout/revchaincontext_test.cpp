// Reverse chaining single substitution: the binary subtable read into a rule
// and a single substitution lookup, flattened and written back, its streams,
// applied from the last glyph to the first, and a real font's subtable.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.optimizer.h"
#include "layout/otlf.common.chainedcontext.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.explorer.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.reader.h"
#include "layout/otlf.tableoptimizer.h"
#include "layouttestsupport.h"
#include "shaping/shaping.glyphrun.h"
#include "support/testsupport.h"
#include "tablerwtestsupport.h"

using namespace qm;

namespace {

// Big-endian 16-bit words.
using layouttest::Words;

// A ReverseChainSingleSubstFormat1 with format-1 Coverages behind it.
QByteArray Subtable(const std::vector<int>& aCovered, const std::vector<std::vector<int>>& aBack,
                    const std::vector<std::vector<int>>& aAhead, const std::vector<int>& aSubstitutes,
                    int aFormat = 1) {
  const int head = 2 + 2 + 2 + 2 * int(aBack.size()) + 2 + 2 * int(aAhead.size()) + 2 + 2 * int(aSubstitutes.size());
  QByteArray tail;
  auto coverage = [&tail, head](const std::vector<int>& aIds) {
    const int at = head + tail.size();
    tail += Words({1, int(aIds.size())});
    for (int id : aIds) tail += Words({id});
    return at;
  };
  QByteArray bytes = Words({aFormat, coverage(aCovered), int(aBack.size())});
  for (const auto& c : aBack) bytes += Words({coverage(c)});
  bytes += Words({int(aAhead.size())});
  for (const auto& c : aAhead) bytes += Words({coverage(c)});
  bytes += Words({int(aSubstitutes.size())});
  for (int id : aSubstitutes) bytes += Words({id});
  return bytes + tail;
}

QStringList ReferenceIds(const TGlyphClassReferenceList& aList) {
  QStringList sides;
  for (const TGlyphClass* c : aList) {
    QStringList ids;
    for (const TGlyphCore* g : c->Glyphs()) ids << QString::number(g->GlyphIndex());
    sides << ids.join(QLatin1Char(','));
  }
  return sides;
}

// fontTools' decoding of reverse chaining subtables (revchain_oracle.py);
// nothing when fontTools cannot be run, which the caller turns into a skip.
std::optional<QStringList> RevChainOracle(const QStringList& aArguments) {
  return layouttest::RunFixtureOracle(QStringLiteral("revchain_oracle.py"), aArguments);
}

class TRevDocument : public layouttest::TLayoutDocument {
 public:
  explicit TRevDocument(int32_t aGlyphCount = 20) : TLayoutDocument(aGlyphCount) {
    RegisterGSUBSimpleLookups(*Set);
    RegisterContextLookups(*Set);
    RegisterReverseChainingLookups(*Set);
    Lookup = static_cast<TGSUBRevChainingContextLookup*>(Set->AddLookup(17));
    Lookup->SetName(QStringLiteral("rev"));
  }
  // Read into a new subtable of the lookup; the substitution lookups join
  // the lookup list as the table reader lets them.
  TGSUBRevChainingContextLookupSub* Read(const QByteArray& aBytes) {
    auto* sub = static_cast<TGSUBRevChainingContextLookupSub*>(Lookup->AddSubTable());
    TMemoryStream stream(aBytes);
    sub->LoadFromFontStream(stream);
    Set->MoveRevToActualLookups();
    return sub;
  }
  // A single substitution lookup of one subtable with the pairs.
  TGSUBSingleLookup* Single(std::initializer_list<std::pair<int, int>> aPairs) {
    auto* lookup = static_cast<TGSUBSingleLookup*>(Set->AddLookup(11));
    auto* sub = static_cast<TGSUBSingleLookupSub*>(lookup->AddSubTable());
    for (const auto& [from, to] : aPairs) {
      auto* item = new TGSUBSimpleItem(Set.get());
      item->Input().Add(Classes().ForceByGlyphId(from));
      item->Output().Add(Classes().ForceByGlyphId(to));
      sub->Items().Add(item);
    }
    return lookup;
  }
  // The substitution pairs of the rule's called lookups as "in>out".
  static QStringList Pairs(const TGSUBRevChainingContextLookupSub* aSub) {
    QStringList pairs;
    for (const TContextSubstTable* record : aSub->Rule().SubstTables()) {
      const auto* single = dynamic_cast<const TGSUBSingleLookup*>(record->Table);
      if (!single) continue;
      TFlatItemList list;
      for (const TAbstractFeatureSetLookupSub* s : single->SubTables())
        static_cast<const TGSUBSingleLookupSub*>(s)->GetFlatList(list);
      for (const TFlatListItem& item : list.Items())
        pairs << QStringLiteral("%1>%2").arg(item.Left->GlyphIndex()).arg(item.Right->GlyphIndex());
    }
    return pairs;
  }

  TGSUBRevChainingContextLookup* Lookup = nullptr;
};

}  // namespace

TEST(RevChainContext, ReadingBuildsARuleAndASingleSubstitutionLookup) {
  TRevDocument doc;
  TGSUBRevChainingContextLookupSub* sub = doc.Read(Subtable({3, 4}, {{7, 8}, {9}}, {{5}}, {13, 14}));
  const TContextRule& rule = sub->Rule();
  EXPECT_EQ(ReferenceIds(rule.BackTrack()), QStringList({"7,8", "9"}));
  EXPECT_EQ(ReferenceIds(rule.LookAhead()), QStringList({"5"}));
  EXPECT_EQ(rule.Input().Count(), 0);
  // A coverage of one glyph is that glyph's single-glyph class; a larger
  // one a named font class.
  EXPECT_EQ(rule.LookAhead().Items(0), doc.Classes().ForceByGlyphId(5));
  EXPECT_EQ(rule.BackTrack().Items(0)->Source(), TGlyphClassSource::gcsFont);
  EXPECT_TRUE(rule.BackTrack().Items(0)->Name().startsWith(QStringLiteral("CG_")));
  ASSERT_EQ(rule.SubstTables().Count(), 1);
  EXPECT_EQ(rule.SubstTables().Items(0)->Sequence, -1);
  auto* single = dynamic_cast<TGSUBSingleLookup*>(rule.SubstTables().Items(0)->Table);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->SubTables().Items(0)->Name(), "Subtable 1");
  EXPECT_TRUE(doc.Set->Lookups().Contains(single));
  EXPECT_EQ(doc.Set->TempRevLookups().Count(), 0);
  EXPECT_EQ(TRevDocument::Pairs(sub), QStringList({"3>13", "4>14"}));

  // Two subtables with the same multi-glyph backtrack share its class.
  TGSUBRevChainingContextLookupSub* other = doc.Read(Subtable({6}, {{7, 8}}, {}, {16}));
  EXPECT_EQ(other->Rule().BackTrack().Items(0), rule.BackTrack().Items(0));
}

TEST(RevChainContext, DamagedSubtablesRaise) {
  struct Case {
    QByteArray bytes;
    const char* message;
  };
  const Case cases[] = {
      {Subtable({3}, {}, {}, {13}, 2), "Unsupported ReverseChainSingleSubstFormat"},
      {Subtable({3, 4}, {}, {}, {13}), "ReverseChainingContext: Coverage(2) and substition(1) counts do not match!"},
      {Subtable({3}, {}, {{50}}, {13}), "Reverse chaining context glyph 50 is outside the font"},
      {Subtable({3}, {}, {}, {60}), "Reverse chaining substitution glyph 60 is outside the font"},
      {Subtable({3}, {}, {}, {13}).left(9), nullptr},
  };
  for (const Case& c : cases) {
    TRevDocument doc;
    const int32_t lookups = doc.Set->Lookups().Count();
    try {
      doc.Read(c.bytes);
      ADD_FAILURE() << "no error for " << c.bytes.toHex().toStdString();
    } catch (const EOTLFTableReaderException& e) {
      // A cut subtable fails wherever its first missing byte was wanted.
      if (c.message) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
      }
    } catch (const EReadError&) {
      EXPECT_EQ(c.message, nullptr);
    }
    // A failed subtable leaves no substitution lookup behind.
    doc.Set->MoveRevToActualLookups();
    EXPECT_EQ(doc.Set->Lookups().Count(), lookups);
  }
}

TEST(RevChainContext, ExportFlattensTheCalledLookupsAndWritesThePairsInGlyphOrder) {
  TRevDocument doc;
  auto* sub = static_cast<TGSUBRevChainingContextLookupSub*>(doc.Lookup->AddSubTable());
  sub->Rule().BackTrack().Add(doc.Classes().ForceByGlyphId(1));
  sub->Rule().LookAhead().Add(doc.Classes().ForceByGlyphId(2));
  sub->Rule().SubstTables().Add(doc.Single({{9, 19}, {4, 14}}), 0);
  sub->Rule().SubstTables().Add(doc.Single({{4, 15}, {6, 16}}), 0);  // 4 keeps its first mapping
  // Written without the export step the pairs come from the lookups as
  // they stand, and the rule keeps its records.
  const QByteArray live = layouttest::Written(sub);
  EXPECT_EQ(sub->Rule().SubstTables().Count(), 2);
  EXPECT_FALSE(sub->GetEmpty());

  TOpenTypeFeatureSetOptimizer(doc.Set.get()).PrepareReverseChainingLookups();
  EXPECT_TRUE(sub->PreparedForExport());
  EXPECT_EQ(sub->Rule().SubstTables().Count(), 0);
  EXPECT_FALSE(sub->GetEmpty());
  const QByteArray written = layouttest::Written(sub);
  EXPECT_EQ(written, live);
  // format, Coverage, 1 backtrack, 1 lookahead, 3 substitutes in glyph order
  EXPECT_EQ(written.left(2), Words({1}));
  EXPECT_EQ(written.mid(4, 2), Words({1}));
  EXPECT_EQ(written.mid(8, 2), Words({1}));
  EXPECT_EQ(written.mid(12, 8), Words({3, 14, 16, 19}));
  if (const std::optional<QStringList> decoded =
          RevChainOracle({QStringLiteral("decode"), QString::fromLatin1(written.toHex())})) {
    EXPECT_EQ(*decoded, QStringList({"4>14 6>16 9>19 / back: 1 / ahead: 2"}));
  }

  // Without context but with pairs a prepared subtable still substitutes.
  auto* bare = static_cast<TGSUBRevChainingContextLookupSub*>(doc.Lookup->AddSubTable());
  EXPECT_TRUE(bare->GetEmpty());
  bare->Rule().SubstTables().Add(doc.Single({{3, 13}}), 0);
  bare->PrepareForExport();
  EXPECT_FALSE(bare->GetEmpty());
  doc.Lookup->RemoveEmptySubTables();
  EXPECT_EQ(doc.Lookup->SubTables().Count(), 2);
}

// The explorer shows the rule where its context classes or its substitutions
// name the glyph; asked for a class, only the context classes count.
TEST(RevChainContext, TheExplorerShowsTheRuleWhereItsContextOrSubstitutionsNameTheGlyph) {
  TRevDocument doc;
  auto* sub = static_cast<TGSUBRevChainingContextLookupSub*>(doc.Lookup->AddSubTable());
  TGlyphClass* back = doc.AddClass(QStringLiteral("back"), {1, 2});
  TGlyphClass* ahead = doc.AddClass(QStringLiteral("ahead"), {3});
  TGlyphClass* unused = doc.AddClass(QStringLiteral("unused"), {4});
  sub->Rule().BackTrack().Add(back);
  sub->Rule().LookAhead().Add(ahead);
  sub->Rule().SubstTables().Add(doc.Single({{5, 15}}), 0);
  struct Case {
    const char* Name;
    int Glyph;  // -1: none
    TGlyphClass* GlyphClass;
    int Leaves;
  };
  const Case cases[] = {
      {"backtrack glyph", 2, nullptr, 1},
      {"lookahead glyph", 3, nullptr, 1},
      {"substituted glyph", 5, nullptr, 1},
      {"the substitute itself", 15, nullptr, 0},
      {"glyph named nowhere", 4, nullptr, 0},
      {"backtrack class", -1, back, 1},
      {"lookahead class", -1, ahead, 1},
      {"the class replaces the glyph's answer", 5, unused, 0},
      {"a glyph of another class with the class", 4, back, 1},
      {"neither", -1, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOTLFExplorerLookups group(&doc.Font, doc.Set.get(), nullptr);
    sub->BuildExplorer(&group, c.Glyph < 0 ? nullptr : doc.Glyph(c.Glyph), c.GlyphClass);
    ASSERT_EQ(group.Items().Count(), c.Leaves);
    if (c.Leaves == 0) continue;
    auto* leaf = dynamic_cast<TOTLFExplorerContextRule*>(group.Items()[0]);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->ContextRule(), &sub->Rule());
  }
  // A node that is no group takes nothing.
  TOTLFExplorerInfo notAGroup(nullptr, QStringLiteral("x"));
  sub->BuildExplorer(&notAGroup, doc.Glyph(2), back);
}

TEST(RevChainContext, ProjectAndUndoStreams) {
  TRevDocument doc;
  TGSUBRevChainingContextLookupSub* kept = doc.Read(Subtable({3}, {{7, 8}}, {{5}}, {13}));
  TGSUBRevChainingContextLookupSub* doomed = doc.Read(Subtable({4}, {}, {{6}}, {14}));
  kept->SetName(QStringLiteral("kept"));
  doomed->SetName(QStringLiteral("doomed"));
  doc.Set->RebuildIds();

  // The project form restores the rule and its records.
  TMemoryStream project;
  kept->SaveToProjectStreamQM14(project);
  project.SetPosition(0);
  auto* copy = static_cast<TGSUBRevChainingContextLookupSub*>(doc.Lookup->CreateSubTable());
  std::unique_ptr<TAbstractFeatureSetLookupSub> owner(copy);
  copy->LoadFromProjectStreamQM13(project, 14);
  copy->ResolveLookupReferences(nullptr);
  EXPECT_EQ(copy->Name(), "kept");
  EXPECT_EQ(ReferenceIds(copy->Rule().BackTrack()), QStringList({"7,8"}));
  EXPECT_EQ(ReferenceIds(copy->Rule().LookAhead()), QStringList({"5"}));
  EXPECT_EQ(TRevDocument::Pairs(copy), QStringList({"3>13"}));

  // Saved before the deletion and loaded after, the deleted subtable is
  // back at its place.
  TMemoryStream undo;
  {
    layouttest::TLayoutDocument::TPendingDeletion pending(doc, {6});
    doc.Classes().CalculateClassDeletionFlags();
    doc.Lookup->CalculateDeletionFlags();
    EXPECT_FALSE(kept->Flags().Contains(TContextFlag::ccfDelete));
    EXPECT_TRUE(doomed->Flags().Contains(TContextFlag::ccfDelete));
    doc.Lookup->SaveToUndoStream(undo);
    doc.Lookup->DeleteMarkedGlyphs();
  }
  ASSERT_EQ(doc.Lookup->SubTables().Count(), 1);
  undo.SetPosition(0);
  doc.Lookup->LoadFromUndoStream(undo);
  ASSERT_EQ(doc.Lookup->SubTables().Count(), 2);
  EXPECT_EQ(doc.Lookup->Sub(1)->Name(), "doomed");
  EXPECT_EQ(ReferenceIds(doc.Lookup->Sub(1)->Rule().LookAhead()), QStringList({"6"}));
  EXPECT_EQ(TRevDocument::Pairs(doc.Lookup->Sub(1)), QStringList({"4>14"}));

  // No entries: nothing restored; an index past the list raises.
  TMemoryStream none;
  doc.Lookup->SaveFilterClass(none);
  WriteInt32(none, 0);
  none.SetPosition(0);
  doc.Lookup->LoadFromUndoStream(none);
  EXPECT_EQ(doc.Lookup->SubTables().Count(), 2);
  TMemoryStream bad;
  doc.Lookup->SaveFilterClass(bad);
  WriteInt32(bad, 1);
  WriteInt32(bad, 5);
  WriteBoolean(bad, true);
  bad.SetPosition(0);
  try {
    doc.Lookup->LoadFromUndoStream(bad);
    ADD_FAILURE() << "no error";
  } catch (const EFeatureSetException& e) {
    EXPECT_EQ(e.Message(), "Undo/Redo stream error: Chain index out of bounds (5)");
  }

  // Removing a called lookup removes the subtables calling it.
  doc.Set->RemoveLookup(doc.Lookup->Sub(0)->Rule().SubstTables().Items(0)->Table);
  ASSERT_EQ(doc.Lookup->SubTables().Count(), 1);
  EXPECT_EQ(doc.Lookup->Sub(0)->Name(), "doomed");
}

TEST(RevChainContext, TheFontReaderAndTheOptimizerHandleType8) {
  tablerwtest::TTableDocument doc(20);
  // GSUB 1.0: no scripts, no features, a LookupList of one type-8 lookup.
  const QByteArray sub = Subtable({3}, {}, {{5}}, {13});
  QByteArray table = Words({1, 0, 0, 0, 10});
  table += Words({1, 4});             // LookupList: one lookup at 4
  table += Words({8, 0, 1, 8});       // type 8, flags 0, one subtable at 8
  table += sub;
  tablerwtest::ReadTable(doc.Set(), table, false);
  ASSERT_EQ(doc.Set().Lookups().Count(), 2);
  auto* rev = dynamic_cast<TGSUBRevChainingContextLookup*>(doc.Set().Lookups().Items(0));
  ASSERT_NE(rev, nullptr);
  EXPECT_EQ(rev->GetInternalLookupType(), 17);
  EXPECT_TRUE(rev->RunModeIsReverse(nullptr, 0));
  EXPECT_EQ(rev->Sub(0)->Rule().SubstTables().Items(0)->Table, doc.Set().Lookups().Items(1));
  doc.AddFeature("latn", "DFLT", "calt", {rev});
  TOpenTypeFeatureSetOptimizer(&doc.Set()).OptimizeBeforeSplit();
  // Flattened first, the substitution lookup is called no longer and goes.
  ASSERT_EQ(doc.Set().Lookups().Count(), 1);
  EXPECT_EQ(doc.Set().Lookups().Items(0), rev);
  EXPECT_TRUE(rev->Sub(0)->PreparedForExport());
  EXPECT_EQ(rev->Sub(0)->FlatList().Count(), 1);
}

// Read from a font, a reverse chaining subtable calls a new single
// substitution lookup. Written, its pairs stand in the subtable, so a lookup
// that nothing else calls takes no place in the LookupList (it was written
// as one more lookup on every round trip); the lookups after it move up,
// and the table read again writes the same bytes.
TEST(RevChainContext, ALookupOnlyReverseChainingCallsIsNotWritten) {
  for (const bool inFeature : {false, true}) {
    SCOPED_TRACE(inFeature ? "the called lookup is also a feature's" : "only the rule calls it");
    tablerwtest::TTableDocument doc(20);
    QByteArray table = Words({1, 0, 0, 0, 10});
    table += Words({1, 4});        // LookupList: one lookup at 4
    table += Words({8, 0, 1, 8});  // type 8, flags 0, one subtable at 8
    table += Subtable({3}, {}, {{5}}, {13});
    tablerwtest::ReadTable(doc.Set(), table, false);
    ASSERT_EQ(doc.Set().Lookups().Count(), 2);
    auto* rev = dynamic_cast<TGSUBRevChainingContextLookup*>(doc.Set().Lookups().Items(0));
    ASSERT_NE(rev, nullptr);
    TAbstractFeatureSetLookup* called = doc.Set().Lookups().Items(1);
    // A chained rule after it calls a single substitution after it.
    TAbstractFeatureSetLookup* single = doc.AddSingleSubst({{6, 16}}, QStringLiteral("single"));
    auto* context = static_cast<TAbstractContextBaseLookup*>(doc.Set().AddLookup(15));
    context->SetName(QStringLiteral("context"));
    auto* sub = static_cast<TAbstractContextBaseLookupSub*>(context->AddSubTable());
    auto* rule = new TContextRule(&doc.Set());
    rule->Input().Add(doc.Set().GlyphClasses().ForceByGlyphId(6));
    rule->SubstTables().Add(single, 0);
    sub->Rules().Add(rule);
    std::vector<TAbstractFeatureSetLookup*> feature{rev, context};
    if (inFeature) feature.push_back(called);
    doc.AddFeature("latn", "DFLT", "calt", feature);

    const QByteArray written = doc.Write();
    tablerwtest::TTableDocument again(20);
    tablerwtest::ReadTable(again.Set(), written, false);
    // Read back: the reverse chaining lookup, (the called lookup,) the
    // single substitution, the context lookup, and the reverse chaining
    // rule's new lookup.
    TFeatureSetLookupList& lookups = again.Set().Lookups();
    ASSERT_EQ(lookups.Count(), inFeature ? 5 : 4);
    auto* context2 = dynamic_cast<TAbstractContextBaseLookup*>(lookups.Items(inFeature ? 3 : 2));
    ASSERT_NE(context2, nullptr);
    const auto* sub2 = static_cast<const TAbstractContextBaseLookupSub*>(context2->SubTables().Items(0));
    EXPECT_EQ(sub2->Rules().Items(0)->SubstTables().Items(0)->Table, lookups.Items(inFeature ? 2 : 1));
    auto* rev2 = dynamic_cast<TGSUBRevChainingContextLookup*>(lookups.Items(0));
    ASSERT_NE(rev2, nullptr);
    EXPECT_EQ(TRevDocument::Pairs(rev2->Sub(0)), QStringList({"3>13"}));
    EXPECT_EQ(again.Write(), written);
    // The ids are the lookups' places again once the table is written.
    for (int32_t i = 0; i < doc.Set().Lookups().Count(); ++i) EXPECT_EQ(doc.Set().Lookups().Items(i)->Id234(), i);
  }
}

TEST(RevChainContext, TheCopticSubtableReadsAndWritesBackTheSame) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansCoptic-Regular.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "fonts-noto-core is not installed";
  const std::optional<QStringList> listing = RevChainOracle({QStringLiteral("font"), path});
  if (!listing) GTEST_SKIP() << "fontTools is not available";
  ASSERT_GE(listing->size(), 2);
  TRevDocument doc(listing->first().mid(7).toInt());
  int compared = 0;
  for (int i = 1; i < listing->size(); ++i) {
    const QString hex = (*listing)[i].section(QLatin1Char(' '), 1, 1);
    EXPECT_EQ((*listing)[i].section(QLatin1Char(' '), 0, 0), "8");
    TGSUBRevChainingContextLookupSub* sub = doc.Read(QByteArray::fromHex(hex.toLatin1()));
    EXPECT_EQ(sub->Rule().LookAhead().Count(), 1);
    EXPECT_EQ(TRevDocument::Pairs(sub).size(), 20);
    sub->PrepareForExport();
    const QByteArray written = layouttest::Written(sub);
    const std::optional<QStringList> ours = RevChainOracle({QStringLiteral("decode"), QString::fromLatin1(written.toHex())});
    const std::optional<QStringList> theirs = RevChainOracle({QStringLiteral("decode"), hex});
    ASSERT_TRUE(ours && theirs);
    // fontTools lists the pairs in Coverage order, which is glyph order.
    EXPECT_EQ(*ours, *theirs);
    ++compared;
  }
  EXPECT_EQ(compared, 1);
}

// ---- applying

class RevChainApply : public layouttest::TFontDataSuite {
 protected:
  RevChainApply() : doc(0) {
    layouttest::AddNamedGlyphs(doc.Font, {"x", "y", "z", "acute", "a"}, {"acute"});
    // z -> x before y or x.
    Sub = static_cast<TGSUBRevChainingContextLookupSub*>(doc.Lookup->AddSubTable());
    auto* ahead = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsUser);
    ahead->AddGlyphByID(0);
    ahead->AddGlyphByID(1);
    ahead->SetName(QStringLiteral("xy"));
    doc.Classes().Add(ahead);
    Sub->Rule().LookAhead().Add(ahead);
    ToX = doc.Single({{2, 0}});
    ToX->SetName(QStringLiteral("toX"));
    Sub->Rule().SubstTables().Add(ToX, 0);
    run = std::make_unique<TGlyphRun>(&doc.Font);
  }
  ~RevChainApply() override {
    run.reset();
    doc.Set.reset();
  }
  TScriptSegment* Segment(const QString& aNames, bool aStaged) {
    return layouttest::AddSegment(*run, doc.Font, aNames, "calt", aStaged);
  }
  static QString Names(const TScriptSegment& s) { return layouttest::GlyphNames(s); }
  static QString Trace(const TScriptSegment& s) {
    QStringList lines;
    std::function<void(const TOTLFDebugBase&)> walk = [&](const TOTLFDebugBase& aNode) {
      lines << aNode.DisplayName();
      if (const auto* actions = dynamic_cast<const TOTLFDebugActions*>(&aNode))
        for (int32_t i = 0; i < actions->Count(); ++i) walk(*actions->Items(i));
    };
    walk(*s.DebugData());
    return lines.join('\n');
  }

  TRevDocument doc;
  TGSUBRevChainingContextLookupSub* Sub = nullptr;
  TGSUBSingleLookup* ToX = nullptr;
  std::unique_ptr<TGlyphRun> run;
};

TEST_F(RevChainApply, TheRunGoesFromTheLastGlyphToTheFirst) {
  struct Case {
    const char* input;
    const char* output;
  };
  // A substitution at a later glyph is the lookahead of an earlier one.
  const Case cases[] = {{"z y", "x y"}, {"z z y", "x x y"}, {"z a z y", "z a x y"}, {"z", "z"}, {"y z", "y z"}};
  for (bool staged : {false, true})
    for (const Case& c : cases) {
      TScriptSegment* s = Segment(QString::fromLatin1(c.input), staged);
      doc.Lookup->ApplyToRunFull(s, 0);
      EXPECT_EQ(Names(*s), QString::fromLatin1(c.output)) << c.input << (staged ? " staged" : " plain");
    }
  // Only the nearest glyph is the lookahead: with y alone as lookahead
  // class, "z z y" changes only its second z.
  Sub->Rule().LookAhead().Clear();
  Sub->Rule().LookAhead().Add(doc.Classes().ForceByGlyphId(1));
  for (bool staged : {false, true}) {
    TScriptSegment* s = Segment(QStringLiteral("z z y"), staged);
    doc.Lookup->ApplyToRunFull(s, 0);
    EXPECT_EQ(Names(*s), "z x y") << (staged ? "staged" : "plain");
  }
}

TEST_F(RevChainApply, MatchesSkipMarksUnderTheFlagsAndAreTraced) {
  doc.Lookup->SetFlags(lookupflag::IgnoreMarks);
  for (bool staged : {false, true}) {
    TScriptSegment* s = Segment(QStringLiteral("z acute y"), staged);
    EXPECT_TRUE(Sub->ApplyAt(s, 0, 0));
    EXPECT_EQ(Names(*s), "x acute y");
    EXPECT_TRUE(Trace(*s).contains("Match index 0 : Input: z LookAhead: y")) << Trace(*s).toStdString();
  }
  doc.Lookup->SetFlags(0);
  TScriptSegment* s = Segment(QStringLiteral("z acute y"), false);
  EXPECT_FALSE(Sub->ApplyAt(s, 0, 0));
  // A record calling something else than a single substitution is reported.
  auto* ligature = doc.Set->AddLookup(14);
  ligature->SetName(QStringLiteral("lig"));
  Sub->Rule().SubstTables().Insert(0, new TContextSubstTable(doc.Set.get(), ligature, 0, 0));
  TScriptSegment* traced = Segment(QStringLiteral("z y"), false);
  EXPECT_TRUE(Sub->ApplyAt(traced, 0, 0));
  EXPECT_TRUE(Trace(*traced).contains(
      "Invalid substitution table lig as only single substitution tables are supported here"))
      << Trace(*traced).toStdString();
}

TEST_F(RevChainApply, NothingHappensInsideAnotherContext) {
  // A chained rule calling the reverse lookup at z.
  auto* context = static_cast<TAbstractContextBaseLookup*>(doc.Set->AddLookup(15));
  auto* sub = static_cast<TAbstractContextBaseLookupSub*>(context->AddSubTable());
  auto* rule = new TContextRule(doc.Set.get());
  rule->Input().Add(doc.Classes().ForceByGlyphId(2));
  rule->SubstTables().Add(doc.Lookup, 0);
  sub->Rules().Add(rule);
  TScriptSegment* s = Segment(QStringLiteral("z y"), true);
  EXPECT_TRUE(sub->ApplyAt(s, 0, 0));
  EXPECT_EQ(Names(*s), "z y");
  EXPECT_EQ(s->Depth(), 0);
}

// Context and reverse chaining lookups read their subtables' undo records
// through one loader: an index outside the list, or at its end for a record
// that is not a whole subtable, is the stream's error.
TEST(ContextUndoRecords, IndexesOutsideTheSubtablesAreErrors) {
  TRevDocument doc;
  TAbstractFeatureSetLookup* chained = doc.Set->AddLookup(15);
  chained->AddSubTable();
  doc.Lookup->AddSubTable();
  struct TCase {
    int32_t Index;
    bool Whole;
  } cases[] = {{1, false}, {-1, true}, {2, true}, {-1, false}};
  for (TAbstractFeatureSetLookup* lookup : {chained, static_cast<TAbstractFeatureSetLookup*>(doc.Lookup)})
    for (const TCase& c : cases) {
      SCOPED_TRACE(QStringLiteral("lookup type %1, index %2").arg(lookup->GetInternalLookupType()).arg(c.Index).toStdString());
      TMemoryStream bad;
      lookup->SaveFilterClass(bad);
      WriteInt32(bad, 1);
      WriteInt32(bad, c.Index);
      WriteBoolean(bad, c.Whole);
      bad.SetPosition(0);
      try {
        lookup->LoadFromUndoStream(bad);
        ADD_FAILURE() << "no error";
      } catch (const EFeatureSetException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Undo/Redo stream error: Chain index out of bounds (%1)").arg(c.Index));
      }
      EXPECT_EQ(lookup->SubTables().Count(), 1);
    }
}
