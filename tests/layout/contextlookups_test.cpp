// Context and chained-context lookups: rules, their binary formats read
// and written, streams, copies and the preparation for writing.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

#include "gsubtestsupport.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.common.chainedcontext.h"
#include "layout/otlf.common.classdef.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.tableoptimizer.h"
#include "support/testsupport.h"

using namespace qm;
using gsubtest::TPosition;

namespace {

// Big-endian 16-bit words.
using layouttest::Words;

// A side as text: positions separated by blanks, a class as [a b], class 0 as *.
QString Side(const TGlyphClassReferenceList& aList, const TGlyphClass* aClass0) {
  QStringList parts;
  for (const TGlyphClass* c : aList) {
    if (c == aClass0) {
      parts << QStringLiteral("*");
      continue;
    }
    QStringList ids;
    for (const TGlyphCore* g : c->Glyphs()) ids << QString::number(g->GlyphIndex());
    parts << (ids.size() == 1 ? ids[0] : QLatin1Char('[') + ids.join(QLatin1Char(' ')) + QLatin1Char(']'));
  }
  return parts.join(QLatin1Char(' '));
}

class TContextDocument : public gsubtest::TGSUBDocument {
 public:
  TContextDocument() {
    RegisterContextLookups(*Set);
    Single = AddSub<TGSUBSingleLookupSub>(11);
    Single->Parent()->SetName(QStringLiteral("sub"));
    AddRule(Single, {{1}}, {{2}});
    Lookup = static_cast<TAbstractContextBaseLookup*>(Set->AddLookup(15));
    Lookup->SetName(QStringLiteral("ctx"));
    Sub = static_cast<TAbstractChainedContextLookupSub*>(Lookup->AddSubTable());
  }
  TGlyphClass* Class0() const { return Classes().Class0(); }
  // Empty positions stand for class 0.
  TContextRule* Rule(const std::vector<TPosition>& aBack, const std::vector<TPosition>& aInput,
                     const std::vector<TPosition>& aAhead, TAbstractContextBaseLookupSub* aSub = nullptr) {
    auto* rule = new TContextRule(Set.get());
    auto fill = [&](TGlyphClassReferenceList& aList, const std::vector<TPosition>& aPositions) {
      for (const TPosition& p : aPositions) aList.Add(p.empty() ? Class0() : ClassOf(p));
    };
    fill(rule->BackTrack(), aBack);
    fill(rule->Input(), aInput);
    fill(rule->LookAhead(), aAhead);
    rule->SubstTables().Add(Single->Parent(), 0);
    (aSub ? aSub : Sub)->Rules().Add(rule);
    return rule;
  }
  QStringList Rules(const TAbstractContextBaseLookupSub* aSub = nullptr) const {
    QStringList rules;
    for (const TContextRule* r : (aSub ? aSub : Sub)->Rules()) {
      QString records;
      for (const TContextSubstTable* t : r->SubstTables())
        records += QStringLiteral(" @%1:%2").arg(t->Sequence).arg(t->Table ? t->Table->Name() : QString::number(t->Index));
      rules << Side(r->BackTrack(), Class0()) + QStringLiteral(" | ") + Side(r->Input(), Class0()) +
                   QStringLiteral(" | ") + Side(r->LookAhead(), Class0()) + records;
    }
    return rules;
  }
  // Written alone, with the lookups numbered as the writer numbers them.
  QByteArray Write(TAbstractContextBaseLookupSub* aSub = nullptr) {
    Set->Lookups().RebuildIds();
    return gsubtest::Written(aSub ? aSub : Sub);
  }
  // Read into a fresh subtable of a fresh chained lookup; records resolved.
  TAbstractContextBaseLookupSub* Read(const QByteArray& aBytes, uint8_t aType = 15) {
    // Type 0 stands for a plain context lookup, which no type number makes.
    TAbstractFeatureSetLookup* lookup = nullptr;
    if (aType == 0) {
      lookup = new TGSUBContextLookup(Set.get());
      Set->Lookups().Add(lookup);
    } else {
      lookup = Set->AddLookup(aType);
    }
    auto* sub = static_cast<TAbstractContextBaseLookupSub*>(lookup->AddSubTable());
    TMemoryStream stream(aBytes);
    sub->LoadFromFontStream(stream);
    sub->ResolveLookupReferences(nullptr);
    return sub;
  }

  TGSUBSingleLookupSub* Single = nullptr;
  TAbstractContextBaseLookup* Lookup = nullptr;
  TAbstractChainedContextLookupSub* Sub = nullptr;
};

}  // namespace

TEST(ContextLookups, WritingChoosesTheFormatTheRulesAllow) {
  struct Case {
    const char* name;
    std::function<void(TContextDocument&)> build;
    int format;
  };
  const Case cases[] = {
      {"three single positions", [](TContextDocument& d) { d.Rule({{3}}, {{4}}, {{5}}); }, 3},
      {"four single positions", [](TContextDocument& d) { d.Rule({{3}}, {{4}, {6}}, {{5}}); }, 1},
      {"two single rules", [](TContextDocument& d) { d.Rule({}, {{4}}, {}), d.Rule({}, {{5}}, {}); }, 1},
      {"a two-glyph input class", [](TContextDocument& d) { d.Rule({}, {{4, 5}}, {}); }, 3},
      {"two rules with classes", [](TContextDocument& d) { d.Rule({}, {{4, 5}}, {}), d.Rule({}, {{6, 7}}, {}); }, 2},
      {"a class-0 lookahead", [](TContextDocument& d) { d.Rule({}, {{4}}, {{}}); }, 2},
  };
  for (const Case& c : cases) {
    TContextDocument doc;
    c.build(doc);
    EXPECT_EQ(doc.Sub->SaveFormat(), c.format) << c.name;
    const QByteArray bytes = doc.Write();
    ASSERT_GE(bytes.size(), 2) << c.name;
    EXPECT_EQ(uint8_t(bytes[1]), c.format) << c.name;
    // Read back, the rules are the same.
    const QStringList written = doc.Rules();
    EXPECT_EQ(doc.Rules(doc.Read(bytes)), written) << c.name;
  }
}

TEST(ContextLookups, Format2NumbersFirstInputClassesFirst) {
  TContextDocument doc;
  doc.Rule({}, {{10, 11}, {12, 13}}, {});  // R0: A B
  doc.Rule({}, {{14, 15}}, {});            // R1: C
  const QByteArray bytes = doc.Write();
  // format, coverage, three ClassDefs, then three rule sets: none for
  // class 0, then A's and C's.
  ASSERT_GE(bytes.size(), 18);
  EXPECT_EQ(bytes.mid(0, 2), Words({2}));
  EXPECT_EQ(bytes.mid(10, 2), Words({3}));
  EXPECT_EQ(bytes.mid(12, 2), Words({0}));
  EXPECT_NE(bytes.mid(14, 2), Words({0}));
  EXPECT_NE(bytes.mid(16, 2), Words({0}));
  // The input ClassDef: A = 1, C = 2, B = 3.
  const int inputOffset = (uint8_t(bytes[6]) << 8) | uint8_t(bytes[7]);
  TOTClassDef classDef;
  TMemoryStream stream(bytes);
  stream.SetPosition(inputOffset);
  classDef.LoadFromStream(stream);
  EXPECT_EQ(classDef.ClassOf(10), 1);
  EXPECT_EQ(classDef.ClassOf(14), 2);
  EXPECT_EQ(classDef.ClassOf(12), 3);
}

TEST(ContextLookups, Class0FirstRulesStayReachableAfterWriting) {
  TContextDocument doc;
  doc.Rule({}, {{}, {4}}, {});  // any glyph in no input class, then 4
  doc.Rule({}, {{5, 6}}, {});
  const QByteArray bytes = doc.Write();
  const int coverageOffset = (uint8_t(bytes[2]) << 8) | uint8_t(bytes[3]);
  TOpenTypeCoverageTable coverage;
  TMemoryStream stream(bytes);
  stream.SetPosition(coverageOffset);
  coverage.LoadFromStream(stream);
  // Every glyph that is in no input class may start the first rule.
  EXPECT_GE(coverage.IndexOf(0), 0);
  EXPECT_GE(coverage.IndexOf(7), 0);
  EXPECT_LT(coverage.IndexOf(4), 0);  // in an input class: class 4, not class 0
  EXPECT_GE(coverage.IndexOf(5), 0);
}

TEST(ContextLookups, ReadingTheChainedFormats) {
  TContextDocument doc;
  // Format 4 is refused with its number.
  try {
    doc.Read(Words({4, 0}));
    ADD_FAILURE() << "no error";
  } catch (const EOTLFTableReaderException& e) {
    EXPECT_EQ(e.Message(), "Unknown (chaining) context format (4): not supported");
  }

  // Format 2: input ClassDef with classes 1..3 where rules use 1 and 2; five
  // rule sets over three classes read three.
  QByteArray f2 = Words({2, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0});  // offsets patched below
  const int classDefAt = f2.size();
  f2 += Words({2, 3, 10, 10, 1, 11, 11, 2, 12, 12, 3});  // ClassDef format 2: 10->1, 11->2, 12->3
  const int setAt = f2.size();
  f2 += Words({1, 4, 0, 2, 2, 0, 0});  // one rule: input classes 1, 2; no records
  auto put = [&f2](int aAt, int aValue) {
    f2[aAt] = char(aValue >> 8);
    f2[aAt + 1] = char(aValue & 0xFF);
  };
  put(6, classDefAt);
  for (int k = 0; k < 5; ++k) put(12 + 2 * k, k == 1 || k == 4 ? setAt : 0);
  TAbstractContextBaseLookupSub* sub2 = doc.Read(f2);
  EXPECT_EQ(doc.Rules(sub2), QStringList({" | 10 11 | "}));  // the set at 4 names no class
  ASSERT_EQ(sub2->InputExcl().Count(), 1);
  EXPECT_EQ(sub2->InputExcl().Items(0)->Glyph(0)->GlyphIndex(), 12);

  // Format 3: an empty lookahead Coverage drops the rule; a Coverage shared
  // by the backtrack and the lookahead gives one class.
  QByteArray f3 = Words({3, 1, 0, 1, 0, 1, 0, 0});
  const int coverageAt = f3.size();
  f3 += Words({1, 2, 7, 8});
  const int emptyAt = f3.size();
  f3 += Words({1, 0});
  auto put3 = [&f3](int aAt, int aValue) {
    f3[aAt] = char(aValue >> 8);
    f3[aAt + 1] = char(aValue & 0xFF);
  };
  put3(4, coverageAt);
  put3(8, coverageAt);
  put3(12, coverageAt);
  TAbstractContextBaseLookupSub* shared = doc.Read(f3);
  ASSERT_EQ(shared->Rules().Count(), 1);
  EXPECT_EQ(shared->Rules().Items(0)->BackTrack().Items(0), shared->Rules().Items(0)->LookAhead().Items(0));
  put3(12, emptyAt);
  EXPECT_EQ(doc.Read(f3)->Rules().Count(), 0);
}

TEST(ContextLookups, Format2RulesStartOnlyAtTheirCoverage) {
  // Input ClassDef 3, 4 -> 1, 5 -> 2; rule sets for classes 0, 1 and 2, each
  // one rule of one position with a record; the Coverage is patched in.
  auto table = [](std::vector<int> aCoverage, bool aChained) {
    QByteArray t = aChained ? Words({2, 0, 0, 0, 0, 3, 0, 0, 0}) : Words({2, 0, 0, 3, 0, 0, 0});
    const int sets = aChained ? 12 : 8;
    auto put = [&t](int aAt, int aValue) {
      t[aAt] = char(aValue >> 8);
      t[aAt + 1] = char(aValue & 0xFF);
    };
    put(2, t.size());
    t += Words({1, int(aCoverage.size())});
    for (int id : aCoverage) t += Words({id});
    put(aChained ? 6 : 4, t.size());
    t += Words({1, 3, 3, 1, 1, 2});
    const int setAt = t.size();
    t += aChained ? Words({1, 4, 0, 1, 0, 1, 0, 0}) : Words({1, 4, 1, 1, 0, 0});
    for (int k = 0; k < 3; ++k) put(sets + 2 * k, setAt);
    return t;
  };
  for (bool chained : {true, false}) {
    SCOPED_TRACE(chained ? "chained" : "plain");
    TContextDocument doc;
    const uint8_t type = chained ? 15 : 0;
    // All of class 1 and glyph 6 of class 0: class 2 starts nowhere, class 0
    // only at 6.
    TAbstractContextBaseLookupSub* sub = doc.Read(table({3, 4, 6}, chained), type);
    EXPECT_EQ(doc.Rules(sub), QStringList({" | 6 |  @0:sub", " | [3 4] |  @0:sub"}));
    // Half of class 1: the other half keeps away from class 0.
    sub = doc.Read(table({4}, chained), type);
    EXPECT_EQ(doc.Rules(sub), QStringList({" | 4 |  @0:sub"}));
    ASSERT_EQ(sub->InputExcl().Count(), 2);
    EXPECT_EQ(Side(sub->InputExcl(), doc.Class0()), "3 5");
    // Written and read again, the rules start at the same glyphs.
    const QByteArray written = doc.Write(sub);
    EXPECT_EQ(doc.Rules(doc.Read(written)), doc.Rules(sub));
  }
  // Every glyph of class 0 covered: class 0 stays.
  TContextDocument doc;
  std::vector<int> all;
  for (int id = 0; id < 40; ++id)
    if (id != 5) all.push_back(id);
  EXPECT_EQ(doc.Rules(doc.Read(table(all, true))), QStringList({" | * |  @0:sub", " | [3 4] |  @0:sub"}));
}

TEST(ContextLookups, PlainContextFormatsReadIntoTheSameRules) {
  TContextDocument doc;
  // Format 1: Coverage {3}, one rule 3 4 with a record calling lookup 0.
  QByteArray f1 = Words({1, 0, 1, 0});
  const int coverageAt = f1.size();
  f1 += Words({1, 1, 3});
  const int setAt = f1.size();
  f1 += Words({1, 4, 2, 1, 4, 0, 0});
  f1[3] = char(coverageAt);
  f1[7] = char(setAt);
  TAbstractContextBaseLookupSub* sub = doc.Read(f1, 0);
  EXPECT_EQ(doc.Rules(sub), QStringList({" | 3 4 |  @0:sub"}));
  // A glyph outside the font fails the subtable.
  QByteArray bad = f1;
  bad[bad.size() - 5] = char(0xFF);
  EXPECT_THROW(doc.Read(bad, 0), EOTLFTableReaderException);
}

TEST(ContextLookups, PrepareForSaveSplitsAtOverlappingClasses) {
  TContextDocument doc;
  doc.Rule({}, {{1, 2}}, {});
  doc.Rule({}, {{2, 3}}, {});
  doc.Sub->PrepareForSave();
  ASSERT_EQ(doc.Lookup->SubTables().Count(), 2);
  EXPECT_EQ(doc.Rules(), QStringList({" | [1 2] |  @0:sub"}));
  EXPECT_EQ(doc.Rules(doc.Lookup->Sub(1)), QStringList({" | [2 3] |  @0:sub"}));

  TContextDocument apart;
  apart.Rule({}, {{1, 2}}, {});
  apart.Rule({}, {{3}}, {});
  apart.Sub->PrepareForSave();
  EXPECT_EQ(apart.Lookup->SubTables().Count(), 1);
}

TEST(ContextLookups, RemovingAClassDeletesTheRulesThatUseIt) {
  TContextDocument doc;
  TContextRule* keep = doc.Rule({}, {{4}}, {});
  doc.Rule({{5, 6}}, {{4}}, {});
  doc.Sub->RemoveClass(doc.Sub->Rules().Items(1)->BackTrack().Items(0));
  ASSERT_EQ(doc.Sub->Rules().Count(), 1);
  EXPECT_EQ(doc.Sub->Rules().Items(0), keep);
}

TEST(ContextLookups, StreamsCopiesAndClones) {
  TContextDocument doc;
  doc.Rule({{3}}, {{4, 5}, {}}, {{6}});
  doc.Sub->InputExcl().Add(doc.ClassOf({7, 8}));
  doc.Sub->CreatePrettyRuleNames(false);
  const QStringList rules = doc.Rules();
  EXPECT_EQ(doc.Sub->Rules().Items(0)->Name(), "Rule 1");

  // The project form, read into another subtable of the lookup.
  doc.Set->RebuildIds();
  TMemoryStream stream;
  doc.Sub->SaveToProjectStreamQM14(stream);
  stream.SetPosition(0);
  auto* copy = static_cast<TAbstractContextBaseLookupSub*>(doc.Lookup->AddSubTable());
  copy->LoadFromProjectStreamQM13(stream, 12);
  copy->ResolveLookupReferences(nullptr);
  EXPECT_EQ(doc.Rules(copy), rules);
  EXPECT_EQ(copy->InputExcl().Count(), 1);
  EXPECT_TRUE(copy->Matches(doc.Sub));
  EXPECT_FALSE(doc.Sub->Matches(doc.Sub));

  // A plain context lookup reports 15 and clones into a chained one.
  auto* plain = new TGSUBContextLookup(doc.Set.get());
  doc.Set->Lookups().Add(plain);
  static_cast<TAbstractContextBaseLookupSub*>(plain->AddSubTable())->AssignQM14(doc.Sub);
  plain->ResolveLookupReferences(nullptr);
  EXPECT_EQ(plain->GetInternalLookupType(), 15);
  EXPECT_TRUE(plain->IsChainedContext());
  TAbstractFeatureSetLookup* clone = doc.Set->CloneLookup(plain);
  ASSERT_NE(dynamic_cast<TGSUBChainedContextLookup*>(clone), nullptr);
  EXPECT_EQ(doc.Rules(static_cast<TAbstractContextBaseLookupSub*>(clone->SubTables().Items(0))), rules);
}

// A lookup made from the editor starts with a first subtable, and a context
// one with an empty first rule in it; other kinds get no rules.
TEST(ContextLookups, ALookupsFirstUseGivesAContextSubtableOneEmptyRule) {
  TContextDocument doc;
  for (int32_t type : {int32_t(lookuptype::ChainingContext), int32_t(lookuptype::ChainedContextPositioning),
                       int32_t(lookuptype::SingleSubstitution)}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(doc.Set->CanCreateLookup(type));
    TAbstractFeatureSetLookup* lookup = doc.Set->AddLookup(type);
    doc.Set->Lookups().InitForFirstUse(lookup);
    EXPECT_EQ(lookup->Name(), LookupTypeName(type) + QStringLiteral("1"));
    ASSERT_EQ(lookup->SubTables().Count(), 1);
    EXPECT_EQ(lookup->SubTables().Items(0)->Name(), QStringLiteral("Subtable 1"));
    auto* context = dynamic_cast<TAbstractContextBaseLookupSub*>(lookup->SubTables().Items(0));
    EXPECT_EQ(context != nullptr, type != lookuptype::SingleSubstitution);
    if (!context) continue;
    ASSERT_EQ(context->Rules().Count(), 1);
    const TContextRule* rule = context->Rules().Items(0);
    EXPECT_EQ(rule->Name(), QStringLiteral("Rule 1"));
    EXPECT_EQ(rule->BackTrack().Count() + rule->Input().Count() + rule->LookAhead().Count(), 0);
    EXPECT_EQ(rule->SubstTables().Count(), 0);
    // The empty rule makes no content: the lookup still counts as empty.
    EXPECT_TRUE(context->GetEmpty());
  }
}

TEST(ContextLookups, NestedLookupRecords) {
  TContextDocument doc;
  TContextRule* rule = doc.Rule({}, {{4}}, {});
  TContextSubstTableList& records = rule->SubstTables();
  EXPECT_EQ(TContextSubstTableList(doc.Set.get()).MaxSequence(), -1);
  records.Add(doc.Single->Parent(), 2);
  EXPECT_EQ(records.MaxSequence(), 2);
  records.RemoveByTable(doc.Single->Parent());  // the later one goes
  ASSERT_EQ(records.Count(), 1);
  EXPECT_EQ(records.Items(0)->Sequence, 0);
  // Unresolved records outside the lookup list are deleted.
  records.Add(-1, 0);
  records.Add(doc.Set->Lookups().Count(), 0);
  records.Add(0, 1);
  records.ResolveLookupReferences(nullptr);
  ASSERT_EQ(records.Count(), 2);
  EXPECT_EQ(records.Items(1)->Table, doc.Set->Lookups().Items(0));
  // A lookup reached 150 times passes references on only below 100.
  doc.Set->Lookups().ClearReferences();
  for (int i = 0; i < 150; ++i) records.Items(0)->ReferenceLookups(false);
  EXPECT_EQ(doc.Single->Parent()->RefCount(), 150);
}

TEST(ContextLookups, SubtablesOfRealFontsReadAndWrittenBackDecodeTheSame) {
  const QStringList fonts = {QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf")};
  // The rule lines of one decoded subtable.
  auto rules = [](const QStringList& aDecoded) {
    QStringList lines = aDecoded;
    if (!lines.isEmpty() && lines.first().startsWith(QStringLiteral("rules "))) lines.removeFirst();
    return lines;
  };
  // Grouped by the first input glyphs, table order kept within a group.
  auto grouped = [](QStringList aLines) {
    std::stable_sort(aLines.begin(), aLines.end(), [](const QString& a, const QString& b) {
      return a.section(QLatin1Char('/'), 1, 1).section(QLatin1Char(' '), 0, 0) <
             b.section(QLatin1Char('/'), 1, 1).section(QLatin1Char(' '), 0, 0);
    });
    return aLines;
  };
  int compared = 0;
  for (const QString& path : fonts) {
    if (!QFileInfo::exists(path)) continue;
    const std::optional<QStringList> listing = gsubtest::Oracle({QStringLiteral("fontcontext"), path});
    if (!listing) GTEST_SKIP() << "fontTools is not available";
    ASSERT_FALSE(listing->isEmpty());
    gsubtest::TGSUBDocument doc(listing->first().mid(7).toInt());
    RegisterContextLookups(*doc.Set);
    for (int i = 1; i < listing->size(); ++i) {
      const QStringList fields = (*listing)[i].split(QLatin1Char(' '));
      ASSERT_EQ(fields.size(), 2);
      const bool chained = fields[0] == QLatin1String("6");
      const std::optional<QStringList> original =
          gsubtest::Oracle({chained ? QStringLiteral("chained") : QStringLiteral("context"), fields[1]});
      ASSERT_TRUE(original.has_value());
      // Read with the lookup type's own class; a plain context subtable is
      // written as the chained one the export copy makes of it.
      TAbstractFeatureSetLookup* lookup = nullptr;
      if (chained) {
        lookup = doc.Set->AddLookup(15);
      } else {
        lookup = new TGSUBContextLookup(doc.Set.get());
        doc.Set->Lookups().Add(lookup);
      }
      auto* read = static_cast<TAbstractContextBaseLookupSub*>(lookup->AddSubTable());
      TMemoryStream stream(QByteArray::fromHex(fields[1].toLatin1()));
      read->LoadFromFontStream(stream);
      TAbstractFeatureSetLookup* target = doc.Set->AddLookup(15);
      doc.Set->RebuildIds();
      target->AddSubTable()->AssignQM14(read);
      target->PrepareForFontSave();
      target->PrepareForSave();
      QStringList ours;
      for (int32_t s = 0; s < target->SubTables().Count(); ++s) {
        const QByteArray bytes = gsubtest::Written(target->SubTables().Items(s));
        const std::optional<QStringList> decoded =
            gsubtest::Oracle({QStringLiteral("chained"), QString::fromLatin1(bytes.toHex())});
        ASSERT_TRUE(decoded.has_value());
        ours += rules(*decoded);
      }
      EXPECT_EQ(grouped(ours), rules(*original)) << path.toStdString() << " subtable " << i;
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no font with context subtables installed";
}
