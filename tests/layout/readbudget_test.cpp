// Damaged tables whose offsets name the same bytes again and again
// (make_shared_offset_tables.py): reading them once per reference made a few
// kilobytes into gigabytes of model, and its written size overflowed. The
// read budget drops the damaged lookup with a warning that says where, and
// keeps the sound one.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "document/glyphcontainer.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.readbudget.h"
#include "layout/otlf.reader.gdef.h"
#include "layout/otlf.reader.h"
#include "layouttestsupport.h"
#include "support/testsupport.h"
#include "tablerwtestsupport.h"

using namespace qm;
using tablerwtest::ReadTable;
using tablerwtest::TTableDocument;

namespace {

QByteArray Fixture(const char* aName, const char* aTable = "gsub") {
  QFile file(qmtest::FixturePath(
      QStringLiteral("layoutdamaged/%1.%2.bin").arg(QLatin1String(aName), QLatin1String(aTable))));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A table in memory that counts the bytes read from it and, past aLimit,
// reads nothing more: a reader gone astray then fails soon instead of
// running for minutes.
class TLimitedStream : public TMemoryStream {
 public:
  TLimitedStream(QByteArray aData, int64_t aLimit) : TMemoryStream(std::move(aData)), fLimit(aLimit) {}
  int64_t Read(void* aBuffer, int64_t aCount) override {
    if (fRead + aCount > fLimit) {
      fPastLimit = true;
      return 0;
    }
    const int64_t read = TMemoryStream::Read(aBuffer, aCount);
    fRead += read;
    return read;
  }
  int64_t BytesRead() const { return fRead; }
  bool PastLimit() const { return fPastLimit; }

 private:
  int64_t fLimit;
  int64_t fRead = 0;
  bool fPastLimit = false;
};

}  // namespace

TEST(LayoutReadBudget, LookupsThatReadSharedBytesOverAndOverAreDropped) {
  for (const char* name : {"unknown_copies", "chained_copies", "ligature_copies"}) {
    SCOPED_TRACE(name);
    const QByteArray table = Fixture(name);
    ASSERT_FALSE(table.isEmpty());
    QStringList warnings;
    TWarningCollector::TListener old = TWarningCollector::SetListener([&](const QString& aMsg) { warnings << aMsg; });
    TTableDocument doc(10);
    ReadTable(doc.Set(), table, false);
    TWarningCollector::SetListener(old);

    // Lookup 0, the single substitution, is all that is left.
    ASSERT_EQ(doc.Set().Lookups().Count(), 1);
    EXPECT_EQ(doc.Set().Lookups().Items(0)->SubTables().Count(), 1);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("GSUB lookup 1 was dropped: The ")) &&
                warnings[0].contains(QStringLiteral("refer to the same data too often")))
        << warnings[0].toStdString();
    EXPECT_LT(doc.Write().size(), 200);
    // The dropped lookup took the classes it had made with it: every class
    // left is one the kept lookup uses.
    TGlyphClassList& classes = doc.Set().GlyphClasses();
    const int32_t left = classes.Count();
    classes.CleanClasses({});
    EXPECT_EQ(classes.Count(), left);
  }
}

namespace {

using layouttest::Words;

// CursivePosFormat1 of glyph 3 with the one entry anchor at aAnchorAt.
QByteArray CursiveOfGlyph3(int aAnchorAt, int aX) {
  QByteArray sub = Words({1, 10, 1, aAnchorAt, 0}) + Words({1, 1, 3});
  sub += QByteArray(aAnchorAt - sub.size(), '\0');
  return sub + Words({1, aX, 0});
}

// A GPOS of two cursive lookups, without scripts or features: the first
// gives glyph 3 an entry anchor, the second names one subtable aCopies times
// that gives it another one far out. A cursive lookup that changes an anchor
// keeps its subtables as bytes, one copy per reference.
QByteArray SharedCursiveTable(int aCopies, int aAnchorAt, int64_t& aSharedAt) {
  const QByteArray first = Words({3, 0, 1, 8}) + CursiveOfGlyph3(16, 10);
  QByteArray second = Words({3, 0, aCopies});
  for (int i = 0; i < aCopies; ++i) second += Words({6 + 2 * aCopies});
  second += CursiveOfGlyph3(aAnchorAt, 20);
  const QByteArray list = Words({2, 6, 6 + int(first.size())});
  const QByteArray header = Words({1, 0, 10, 12, 14, 0, 0});
  aSharedAt = header.size() + list.size() + first.size() + 6 + 2 * aCopies;
  return header + list + first + second;
}

// A layout table of lookups at the given places of aBlob, without scripts or
// features.
QByteArray LayoutTable(const std::vector<int>& aLookupsAt, const QByteArray& aBlob) {
  const int list = 2 + 2 * int(aLookupsAt.size());
  QByteArray bytes = Words({1, 0, 10, 12, 14, 0, 0}) + Words({int(aLookupsAt.size())});
  for (int at : aLookupsAt) bytes += Words({list + at});
  return bytes + aBlob;
}

// One lookup of aType whose only subtable is aSubtable.
QByteArray OneLookup(int aType, const QByteArray& aSubtable) { return Words({aType, 0, 1, 8}) + aSubtable; }

// A format 1 subtable head of the kinds that give a set per covered glyph
// (ligature, context, pair): the first aGlyphs glyphs all take the one set
// aSet, which follows the coverage.
QByteArray SharedSets(std::initializer_list<int> aHead, int aGlyphs, const QByteArray& aSet) {
  const int head = 2 * int(aHead.size()) + 2 + 2 * aGlyphs;
  const int coverage = 4 + 2 * aGlyphs;
  QByteArray bytes;
  std::vector<int> words(aHead);
  words[1] = head;  // the Coverage offset
  for (int w : words) bytes += Words({w});
  bytes += Words({aGlyphs});
  for (int i = 0; i < aGlyphs; ++i) bytes += Words({head + coverage});
  bytes += Words({1, aGlyphs});
  for (int i = 0; i < aGlyphs; ++i) bytes += Words({i});
  return bytes + aSet;
}

// A set of aCount offsets that all name the one record behind them.
QByteArray SharedRecords(int aCount, const QByteArray& aRecord) {
  QByteArray bytes = Words({aCount});
  for (int i = 0; i < aCount; ++i) bytes += Words({2 + 2 * aCount});
  return bytes + aRecord;
}

}  // namespace

// Shared offsets can make a lookup, subtable or rule from two bytes each:
// a few kilobytes made hundreds of thousands of them (gigabytes of model)
// within the byte budget. Their number is bounded too; each table below is
// a few kilobytes and would make 270,000 to 290,000.
TEST(LayoutReadBudget, LookupsSubtablesAndRulesMadeFromSharedBytesAreCounted) {
  std::vector<int> sameLookup(520, 0);
  QByteArray lookup = Words({1, 0, 520});
  for (int i = 0; i < 520; ++i) lookup += Words({6 + 2 * 520});
  lookup += Words({1, 6, 0}) + Words({1, 0});  // SingleSubst format 1, empty Coverage
  const struct {
    const char* Name;
    bool GPOS;
    QByteArray Table;
    const char* Part;
  } cases[] = {
      {"one lookup of one subtable, named 520 times each", false, LayoutTable(sameLookup, lookup), "Lookup table"},
      {"one ligature, 32000 times in the set of 9 glyphs", false,
       LayoutTable({0}, OneLookup(4, SharedSets({1, 0}, 9, SharedRecords(32000, Words({1, 1}))))), "LigatureSet"},
      {"one context rule, 32000 times in the set of 9 glyphs", false,
       LayoutTable({0}, OneLookup(5, SharedSets({1, 0}, 9, SharedRecords(32000, Words({1, 0}))))),
       "context rule set"},
      {"a pair set of 32000 pairs for 9 glyphs", true,
       LayoutTable({0}, OneLookup(2, SharedSets({1, 0, 0, 0}, 9, Words({32000}) + QByteArray(64000, '\0')))),
       "PairPos PairSet"},
      {"600 by 600 class records without values", true,
       LayoutTable({0}, OneLookup(2, Words({2, 16, 0, 0, 22, 22, 600, 600}) + Words({1, 1, 3}) + Words({2, 0}))),
       "PairPos Class1Records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList warnings;
    TWarningCollector::TListener old = TWarningCollector::SetListener([&](const QString& aMsg) { warnings << aMsg; });
    TTableDocument doc(10);
    ReadTable(doc.Set(), c.Table, c.GPOS);
    TWarningCollector::SetListener(old);
    int64_t made = doc.Set().Lookups().Count();
    for (const TAbstractFeatureSetLookup* l : doc.Set().Lookups().List()) made += l->SubTables().Count();
    EXPECT_LT(made, 262144);
    if (warnings.isEmpty()) {
      ADD_FAILURE() << "no lookup was dropped";
      continue;
    }
    const QString expected = QStringLiteral("%1 lookup ").arg(c.GPOS ? "GPOS" : "GSUB");
    EXPECT_TRUE(warnings.last().startsWith(expected) &&
                warnings.last().contains(QStringLiteral(" was dropped: The %1 at ").arg(QLatin1String(c.Part))) &&
                warnings.last().contains(QStringLiteral("pass 262,144 lookups, subtables and rules")))
        << warnings.last().toStdString();
  }
}

// The feature and script lists are read within the budget too: a few
// kilobytes of shared offsets made millions of feature references (a feature
// list of one feature table named 3000 times, each of its 3000 lookup indexes
// read again every time), and a script named again and again merged its
// features into every language read before, each time anew. The whole table
// is refused, as for any damage outside the lookups.
TEST(LayoutReadBudget, FeatureAndScriptListsAreReadWithinTheBudget) {
  const QByteArray single = Words({1, 0, 1, 8}) + Words({1, 6, 0}) + Words({1, 0});
  // The FeatureList: aCount records of one feature table of aIndexes indexes of lookup 0.
  auto features = [](int aCount, int aIndexes) {
    QByteArray list = Words({aCount});
    const int table = 2 + 6 * aCount;
    for (int i = 0; i < aCount; ++i) list += QByteArray("liga") + Words({table});
    list += Words({0, aIndexes}) + QByteArray(2 * aIndexes, '\0');
    return list;
  };
  // The ScriptList: one "latn" script of aLanguages languages without
  // features, then aRepeats "latn" records of one script whose default
  // language names feature 0 aIndexes times.
  auto scripts = [](int aLanguages, int aRepeats, int aIndexes) {
    const int records = 1 + aRepeats;
    QByteArray list = Words({records});
    const int first = 2 + 6 * records;
    const int firstSize = 4 + 6 * aLanguages + 6;
    list += QByteArray("latn") + Words({first});
    for (int i = 0; i < aRepeats; ++i) list += QByteArray("latn") + Words({first + firstSize});
    list += Words({0, aLanguages});
    for (int i = 0; i < aLanguages; ++i) list += QByteArray("L") + QByteArray::number(100 + i % 900).left(3) + Words({4 + 6 * aLanguages});
    list += Words({0, 0xFFFF, 0});
    list += Words({4, 0}) + Words({0, 0xFFFF, aIndexes}) + QByteArray(2 * aIndexes, '\0');
    return list;
  };
  // Header, script list, feature list, lookup list.
  auto table = [&](const QByteArray& aScripts, const QByteArray& aFeatures) {
    const int scriptsAt = 10, featuresAt = scriptsAt + int(aScripts.size());
    const int lookupsAt = featuresAt + int(aFeatures.size());
    return Words({1, 0, scriptsAt, featuresAt, lookupsAt}) + aScripts + aFeatures + Words({1, 4}) + single;
  };
  const struct {
    const char* Name;
    QByteArray Table;
    const char* Part;
  } cases[] = {
      {"one feature table named 3000 times", table(scripts(0, 0, 0), features(3000, 3000)), "Feature table"},
      {"one script merged 30 times into 600 languages", table(scripts(600, 30, 600), features(1, 1)), "Script table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_LT(c.Table.size(), 30000);
    TTableDocument doc(10);
    try {
      ReadTable(doc.Set(), c.Table, false);
      ADD_FAILURE() << "the table was read";
    } catch (const EOTLFReadBudgetException& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The %1 at ").arg(QLatin1String(c.Part))))
          << e.Message().toStdString();
    }
  }
  // Within the budget, such lists read as before.
  TTableDocument doc(10);
  ReadTable(doc.Set(), table(scripts(3, 2, 4), features(3, 2)), false);
  EXPECT_EQ(doc.Set().Features().Count(), 3);
  EXPECT_EQ(doc.Set().Features().Items(0)->Lookups().Count(), 2);
}

// The bytes a changing cursive lookup keeps are copied once per reference:
// the copies come out of the budget before they are made, and the warning
// names the shared subtable's place in the table, not one inside a copy.
TEST(LayoutReadBudget, CursiveSubtablesKeptAsBytesAreChargedBeforeTheyAreCopied) {
  const struct {
    int Copies;
    bool Dropped;
  } cases[] = {{4, false}, {300, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Copies);
    int64_t sharedAt = 0;
    const QByteArray table = SharedCursiveTable(c.Copies, 65000, sharedAt);
    QStringList warnings;
    TWarningCollector::TListener old = TWarningCollector::SetListener([&](const QString& aMsg) { warnings << aMsg; });
    TTableDocument doc(10);
    ReadTable(doc.Set(), table, true);
    TWarningCollector::SetListener(old);
    if (!c.Dropped) {
      EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
      ASSERT_EQ(doc.Set().Lookups().Count(), 2);
      EXPECT_EQ(doc.Set().Lookups().Items(1)->SubTables().Count(), c.Copies);
      continue;
    }
    ASSERT_EQ(doc.Set().Lookups().Count(), 1);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    const QString expected = QStringLiteral("GPOS lookup 1 was dropped: The cursive subtable kept as bytes at %1 would take ")
                                 .arg(sharedAt);
    EXPECT_TRUE(warnings[0].startsWith(expected)) << warnings[0].toStdString();
  }
}

// Before a cursive lookup is read, each of its subtables is looked at for
// anchors that differ from an earlier lookup's. That look was made once per
// reference and charged only for the Coverage: 32000 references to one
// subtable of 2000 glyphs (make_shared_offset_tables.py) were looked at
// thousands of times, each look keeping 4000 anchors. The subtable is looked
// at once, the look is charged in full, and the lookup is then dropped by
// the usual read, which names the shared subtable.
TEST(LayoutReadBudget, ACursiveSubtableNamedOverAndOverIsLookedAtOnce) {
  const QByteArray table = Fixture("cursive_copies", "gpos");
  ASSERT_FALSE(table.isEmpty());
  // Lookup 1's subtable: after the header, the lookup list, lookup 0 (30
  // bytes) and lookup 1's 32000 offsets.
  const int64_t shared = 14 + 6 + 30 + 6 + 2 * 32000;
  QStringList warnings;
  TWarningCollector::TListener old = TWarningCollector::SetListener([&](const QString& aMsg) { warnings << aMsg; });
  TTableDocument doc(2000);
  // The budget allows 16 MiB of charged reads; what a read takes uncharged
  // (anchors, the heads of tables) stays within a few times that.
  TLimitedStream stream(table, int64_t(64) << 20);
  TGPOSOpenTypeFeatureSetReader reader(&doc.Set());
  reader.LoadFromStream(stream);
  TWarningCollector::SetListener(old);
  EXPECT_FALSE(stream.PastLimit()) << "read more than " << stream.BytesRead() << " bytes";

  ASSERT_EQ(doc.Set().Lookups().Count(), 1);
  EXPECT_EQ(doc.Set().Lookups().Items(0)->SubTables().Count(), 1);
  ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("^GPOS lookup 1 was dropped: The [A-Za-z ]+ at (\\d+) would take .* refer to "
                                        "the same data too often$"))
          .match(warnings[0]);
  ASSERT_TRUE(match.hasMatch()) << warnings[0].toStdString();
  // The place is inside the shared subtable: its records, its Coverage, or
  // the one anchor (with its device) that every record names, whose reads
  // are charged too.
  const int64_t at = match.captured(1).toLongLong();
  EXPECT_GE(at, shared);
  EXPECT_LE(at, shared + 6 + 4 * 2000 + 10 + 10);
}

// GDEF is read within a budget of its own: its mark glyph sets and its
// ligature carets name Coverage and LigGlyph tables by offset, and one table
// named by every reference made 2000 glyphs times 16000 sets, or 2000
// ligatures times 30000 carets: hundreds of megabytes of classes or
// gigabytes of carets from 64 kB. The whole table is refused, naming the
// shared part.
TEST(LayoutReadBudget, GDEFSetsAndCaretsNamingOneTableOverAndOverAreRefused) {
  constexpr int kGlyphs = 2000;
  // MarkGlyphSetsDef at 14: 16000 sets, one Coverage of every glyph.
  constexpr int kSets = 16000;
  QByteArray sets = Words({1, 2, 0, 0, 0, 0, 14}) + Words({1, kSets});
  for (int i = 0; i < kSets; ++i) sets += Words({0, 4 + 4 * kSets});
  sets += Words({2, 1, 0, kGlyphs - 1, 0});
  // LigCaretList at 12: every glyph takes one LigGlyph of 30000 carets,
  // which are one CaretValue.
  constexpr int kCarets = 30000;
  const int coverage = 4 + 2 * kGlyphs, ligGlyph = coverage + 10;
  QByteArray carets = Words({1, 0, 0, 0, 12, 0}) + Words({coverage, kGlyphs});
  for (int i = 0; i < kGlyphs; ++i) carets += Words({ligGlyph});
  carets += Words({2, 1, 0, kGlyphs - 1, 0}) + Words({kCarets});
  for (int i = 0; i < kCarets; ++i) carets += Words({2 + 2 * kCarets});
  carets += Words({1, 250});
  const struct {
    const char* Name;
    QByteArray Table;
    QString Start;
  } cases[] = {
      {"mark glyph sets", sets, QStringLiteral("The Coverage table at %1 would take ").arg(18 + 4 * kSets)},
      {"ligature carets", carets, QStringLiteral("The LigGlyph table at %1 would make ").arg(12 + ligGlyph)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTableDocument doc(kGlyphs);
    TMemoryStream stream(c.Table);
    try {
      TGDEFOpenTypeFeatureSetReader(&doc.Set()).LoadFromStream(stream);
      ADD_FAILURE() << "the table was read";
    } catch (const EOTLFReadBudgetException& e) {
      EXPECT_TRUE(e.Message().startsWith(c.Start)) << e.Message().toStdString();
    }
  }
}

// A GDEF of 22 bytes whose MarkAttachClassDef gives one glyph class 65535:
// the numbers no glyph has keep their places with the empty class 0, so one
// class is made where 65,535 were (named one by one, for seconds).
TEST(LayoutReadBudget, AMarkAttachClassNumberOf65535MakesOneClass) {
  TTableDocument doc(4);
  const int32_t before = doc.Set().GlyphClasses().Count();
  TMemoryStream stream(Words({1, 0, 0, 0, 0, 12}) + Words({2, 1, 1, 1, 65535}));
  TGDEFOpenTypeFeatureSetReader(&doc.Set()).LoadFromStream(stream);
  const TGlyphClassReferenceList& attach = doc.Set().AttachClasses();
  ASSERT_EQ(attach.Count(), 65536);
  EXPECT_EQ(doc.Set().GlyphClasses().Count(), before + 1);
  const TGlyphClass* class0 = doc.Set().GlyphClasses().Class0();
  int32_t placeholders = 0;
  for (int32_t c = 0; c < 65535; ++c) placeholders += attach.Items(c) == class0;
  EXPECT_EQ(placeholders, 65535);
  ASSERT_NE(attach.Items(65535), class0);
  ASSERT_EQ(attach.Items(65535)->GlyphCount(), 1);
  EXPECT_EQ(attach.Items(65535)->Glyph(0)->GlyphIndex(), 1);
}

// The attachment lookups charge the anchors they read, as the cursive ones
// do: a mark-to-base subtable whose two bases share one anchor of format 2
// spends its 6 mark anchor bytes and 8 per base more than the same subtable
// without anchors.
TEST(LayoutReadBudget, AttachmentAnchorsAreCharged) {
  const auto subtable = [](bool aAnchors) {
    return Words({1, 12, 18, 1, 26, 38}) + Words({1, 1, 2}) + Words({1, 2, 1, 3}) +
           Words({1, 0, aAnchors ? 6 : 0}) + Words({1, 100, 200}) + Words({2, aAnchors ? 6 : 0, aAnchors ? 6 : 0}) +
           Words({2, 300, 400, 5});
  };
  int64_t spent[2] = {};
  for (const bool anchors : {false, true}) {
    SCOPED_TRACE(anchors);
    TTableDocument doc(4);
    TAbstractFeatureSetLookup* lookup = doc.Set().AddLookup(lookuptype::MarkToBase);
    TAbstractFeatureSetLookupSub* sub = lookup->AddSubTable();
    TMemoryStream stream(subtable(anchors));
    TLayoutReadBudget budget(stream.Size());
    sub->LoadFromFontStream(stream);
    spent[anchors] = budget.Spent();
  }
  EXPECT_EQ(spent[1] - spent[0], 6 + 2 * 8);
}

TEST(LayoutReadBudget, ChargesOnlyWhileOpenAndEachTableAfresh) {
  TMemoryStream stream(QByteArray(64, '\0'));
  // No budget open: nothing is counted.
  TLayoutReadBudget::Charge(int64_t(1) << 40, "test", 0);
  {
    TLayoutReadBudget budget(1000);
    EXPECT_EQ(budget.Limit(), int64_t(16) << 20);
    TLayoutReadBudget::RequireRecords(stream, 16, 4, "records");
    EXPECT_EQ(budget.Spent(), 64);
    EXPECT_THROW(TLayoutReadBudget::RequireRecords(stream, 17, 4, "records"), EReadError);
    {
      // A table read inside another has a budget of its own.
      TLayoutReadBudget inner(int64_t(4) << 20);
      EXPECT_EQ(inner.Limit(), int64_t(32) << 20);
      TLayoutReadBudget::Charge(inner.Limit(), "test", 0);
      EXPECT_THROW(TLayoutReadBudget::Charge(1, "part", 12), EOTLFReadBudgetException);
    }
    EXPECT_EQ(budget.Spent(), 64);
    // Asking whether bytes fit spends none of them.
    TLayoutReadBudget::RequireAvailable(budget.Limit() - 64, "test", 0);
    EXPECT_THROW(TLayoutReadBudget::RequireAvailable(budget.Limit() - 63, "test", 0), EOTLFReadBudgetException);
    EXPECT_EQ(budget.Spent(), 64);
    TLayoutReadBudget::Charge(budget.Limit() - 64, "test", 0);
    try {
      TLayoutReadBudget::Charge(1, "ClassDef table", 1234);
      ADD_FAILURE() << "an overdrawn budget raises";
    } catch (const EOTLFReadBudgetException& e) {
      EXPECT_EQ(e.Offset(), 1234);
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The ClassDef table at 1234 would take"))) << e.Message().toStdString();
    }
  }
  TLayoutReadBudget::Charge(int64_t(1) << 40, "test", 0);
}

