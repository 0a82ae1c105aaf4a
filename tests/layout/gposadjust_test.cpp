/*
 * Checks the GPOS single and pair adjustment subtables by building rules in a small in-memory
 * font, writing them to bytes and reading them back. TGPOSDocument supplies the glyphs, masters
 * and variation store; its AddSub makes a lookup with one subtable, and AddSingle or AddPair fills
 * it with rules on the default master. A test then usually picks a save format, calls Written,
 * compares the bytes, and feeds them through Read into a second subtable. The DescribeAdjust
 * overloads turn rules into short strings, so that whole lists can be compared at once. Other
 * tests cover splitting, size bounds, project and undo streams and importing a master, and some
 * ask fontTools for a second opinion when it can run.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>
#include <optional>

#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/otlf.autosplit.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.tableoptimizer.h"
#include "layouttestsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

using layouttest::Value;

// The arguments of Value run XPlacement, YPlacement, XAdvance, YAdvance, so this sets the third
// one. DescribeAdjust prints Advance(10) as "0,0,10,0", and the field has bit 4 in a value format.
TOTGPOSValue Advance(int aX) { return Value(0, 0, aX, 0); }

using layouttest::WordAt;

// Glyphs g0 ... with the adjustment lookups, one default master and, when
// asked for, a second master "Bold" on a weight axis.
class TGPOSDocument : public layouttest::TLayoutDocument {
 public:
  // The lookup types are registered on the set before AddSub asks it for a lookup of type 1 or 2.
  // Masters is built from Axes, which works because Axes is declared before it.
  explicit TGPOSDocument(int32_t aGlyphCount = 40, bool aBold = false) : TLayoutDocument(aGlyphCount), Masters(Axes) {
    RegisterGPOSAdjustmentLookups(*Set);
    // The axis first, so that the default master's location has it too.
    if (aBold) {
      // In normalised coordinates 400 becomes 0 and 900 becomes 1, so the Bold master placed at
      // 1.0 below sits at the heavy end of the axis.
      TVariationAxis* axis = Axes.AddVariationAxis();
      axis->AxisTag = TTag("wght");
      axis->minValue = 100;
      axis->defaultValue = 400;
      axis->maxValue = 900;
    }
    Masters.AddDefault()->SetName(QStringLiteral("Regular"));
    if (aBold) {
      Bold = Masters.AddMaster(TVarTuple({1.0}));
      Bold->SetName(QStringLiteral("Bold"));
      // The ids are rebuilt after the last master is in. A test that adds another master later has
      // to do the same again.
      Masters.RebuildIds();
    }
    // The set is handed the addresses of two members of this object, which is why the destructor
    // has to let go of the set first.
    Set->SetVariationModel(&Masters, &Store);
  }
  // Set belongs to the base class and would otherwise be destroyed after Masters and Store, to
  // which it was given pointers. Resetting it in this body, which runs before the members are
  // destroyed, keeps those pointers valid for the set's whole life.
  ~TGPOSDocument() { Set.reset(); }

  TFontMaster* Default() const { return Masters.DefaultMaster(); }

  // One id gives the glyph's own class from ForceByGlyphId. Several ids make a new user class on
  // each call, even for ids used before, so a test that wants two rules to share one class must
  // keep the returned pointer and pass it on.
  TGlyphClass* ClassOf(std::vector<int> aIds) {
    if (aIds.size() == 1) return Classes().ForceByGlyphId(aIds[0]);
    auto* c = new TGlyphClass(Set.get(), TGlyphClassSource::gcsUser);
    for (int id : aIds) c->AddGlyphByID(id);
    // The name takes the count before the class is added. Import matches classes by name, so tests
    // that depend on a certain name set it themselves.
    c->SetName(QStringLiteral("c%1").arg(Classes().Count()));
    Classes().Add(c);
    return c;
  }

  // Each call makes a new lookup with one subtable; more subtables for the same lookup come from
  // aLookup->AddSubTable(). The cast is unchecked, so Sub must be the class that belongs to aType:
  // 1 for single, 2 for pair.
  template <class Sub>
  Sub* AddSub(uint8_t aType, TAbstractFeatureSetLookup** aLookup = nullptr) {
    TAbstractFeatureSetLookup* lookup = Set->AddLookup(aType);
    // The count is taken after the lookup was added, so the first is "L1". The import tests rely
    // on this: lookups made in the same order in two documents get the same names and are paired
    // by them.
    lookup->SetName(QStringLiteral("L%1").arg(Set->Lookups().Count()));
    if (aLookup) *aLookup = lookup;
    return static_cast<Sub*>(lookup->AddSubTable());
  }

  // The value goes to the default master alone. A test that wants variation adds a Bold layer to
  // the returned rule, which the subtable's list holds from here on.
  TGPOSSingle* AddSingle(TGPOSSingleLookupSub* aSub, std::vector<int> aIds, const TOTGPOSValue& aValue) {
    auto* rule = new TGPOSSingle(Set.get(), ClassOf(aIds));
    rule->Layers().ForceMaster(Default())->Value().Assign(aValue);
    aSub->Items().Add(rule);
    return rule;
  }

  // Both sides get a layer on the default master, the second one even when no value is passed, and
  // then it holds zeros. Tests that need a side without a layer build the TGPOSPair themselves.
  TGPOSPair* AddPair(TGPOSPairLookupSub* aSub, std::vector<int> aFirst, std::vector<int> aSecond,
                     const TOTGPOSValue& aValue1, const TOTGPOSValue& aValue2 = TOTGPOSValue()) {
    auto* pair = new TGPOSPair(Set.get(), ClassOf(aFirst), ClassOf(aSecond));
    pair->LayersFirst().ForceMaster(Default())->Value().Assign(aValue1);
    pair->LayersSecond().ForceMaster(Default())->Value().Assign(aValue2);
    aSub->Items().Add(pair);
    return pair;
  }

  // The order of these members matters: Masters is constructed from Axes, so Axes has to come
  // first, and it is destroyed after Masters.
  TVariationAxes Axes;
  TFontMasters Masters;
  TItemVariationStore Store;
  // Stays null unless the document was made with aBold true.
  TFontMaster* Bold = nullptr;
};

using layouttest::Written;

using layouttest::Read;

// A null class gives "-", an empty one "{}", a single glyph its bare id such as "5", and several
// glyphs a bracketed list such as "[5 6]".
QString DescribeAdjust(const TGlyphClass* aClass) {
  if (!aClass) return QStringLiteral("-");
  QStringList ids;
  for (const TGlyphCore* g : aClass->Glyphs()) ids << QString::number(g->GlyphIndex());
  if (ids.isEmpty()) return QStringLiteral("{}");
  return ids.size() == 1 ? ids[0] : QLatin1Char('[') + ids.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// Shows the default master's value and nothing of other masters, so two rules that differ only in
// Bold look the same here. A side without a default layer gives "none". Tests of Bold values use
// FindByLayer instead.
QString DescribeAdjust(const TGPOSValueLayers& aLayers) {
  const TGPOSValueLayerMasterPrimary* layer = aLayers.DefaultMaster();
  if (!layer) return QStringLiteral("none");
  const TOTGPOSValue& v = layer->Value();
  return QStringLiteral("%1,%2,%3,%4").arg(v.XPlacement).arg(v.YPlacement).arg(v.XAdvance).arg(v.YAdvance);
}

// One string for each rule, in list order, for instance "3:0,0,10,0" for glyph 3 with an advance
// of 10.
QStringList DescribeAdjust(const TGPOSSingleList& aList) {
  QStringList rules;
  for (const TGPOSSingle* rule : aList) rules << DescribeAdjust(rule->GlyphClass()) + QLatin1Char(':') + DescribeAdjust(rule->Layers());
  return rules;
}

// One string for each rule with both classes, then both values split by a slash: "1
// 5:0,0,-80,0/0,0,0,0" is glyph 1 before glyph 5 with -80 on the first.
QStringList DescribeAdjust(const TGPOSPairList& aList) {
  QStringList rules;
  for (const TGPOSPair* pair : aList)
    rules << DescribeAdjust(pair->ClassFirst()) + QLatin1Char(' ') + DescribeAdjust(pair->ClassSecond()) + QLatin1Char(':') +
                 DescribeAdjust(pair->LayersFirst()) + QLatin1Char('/') + DescribeAdjust(pair->LayersSecond());
  return rules;
}

using layouttest::L;

// fontTools' decoding (gpos_oracle.py); nullopt when fontTools cannot run.
std::optional<QStringList> GPOSOracle(const QStringList& aArguments, const QStringList& aInput = {}) {
  // A single subtable can be passed as hex among the arguments; for many at once the hex strings
  // go in aInput and one line comes back for each.
  return layouttest::RunFixtureOracle(QStringLiteral("gpos_oracle.py"), aArguments, aInput);
}

// Glyph ids of the kerning examples.
constexpr int A = 1, Aacute = 2, Agrave = 3, T = 4, V = 5, W = 6, o = 7;

}  // namespace

// Three equal values need one record: format 1, coverage at 8, value format 4, value 10. The
// coverage behind it is one range from 1 to 3, which at 10 bytes is as long as a list of three
// glyphs would be.
TEST(GPOSSingle, EqualValuesWriteFormat1WithOneRecord) {
  TGPOSDocument doc;
  auto* sub = doc.AddSub<TGPOSSingleLookupSub>(1);
  for (int g : {1, 2, 3}) doc.AddSingle(sub, {g}, Advance(10));
  EXPECT_EQ(Hex(Written(sub)), Hex(Bytes({0, 1, 0, 8, 0, 4, 0, 10, 0, 2, 0, 1, 0, 1, 0, 3, 0, 0})));
}

// Glyph 3 sets XAdvance (4) and glyph 5 sets YPlacement (2), so the shared value format is 6 and
// each record has two words, YPlacement first. The records are (0, 10) and (-7, 0), and the
// coverage starts at 8 + 2 * 4 = 16.
TEST(GPOSSingle, DifferingValuesWriteFormat2WithTheUnionOfTheirFields) {
  TGPOSDocument doc;
  auto* sub = doc.AddSub<TGPOSSingleLookupSub>(1);
  doc.AddSingle(sub, {3}, Advance(10));
  doc.AddSingle(sub, {5}, Value(0, -7, 0, 0));
  const QByteArray bytes = Written(sub);
  EXPECT_EQ(Hex(bytes), Hex(Bytes({0, 2, 0, 16, 0, 6, 0, 2, 0, 0, 0, 10, 0xFF, 0xF9, 0, 0, 0, 1, 0, 2, 0, 3, 0, 5})));
  const auto decoded = GPOSOracle({QStringLiteral("single"), QString::fromLatin1(bytes.toHex())});
  // GTEST_SKIP returns from the test, so the lines below do not run without fontTools; the exact
  // bytes were compared before this point in either case.
  if (!decoded) GTEST_SKIP() << "fontTools is not available";
  EXPECT_EQ(*decoded, L({"3:0,0,10,0 5:0,-7,0,0"}));

  auto* back = doc.AddSub<TGPOSSingleLookupSub>(1);
  Read(back, bytes);
  EXPECT_EQ(DescribeAdjust(back->Items()), L({"3:0,0,10,0", "5:0,-7,0,0"}));
}

// Both rules have 10 on the default master but 20 and 30 on Bold. Format 1 would give the two
// glyphs one record and with it one variation, so equality has to look at the layers of every
// master.
TEST(GPOSSingle, ValuesThatDifferOnlyInAnotherMasterAreNotOneRecord) {
  TGPOSDocument doc(40, true);
  auto* sub = doc.AddSub<TGPOSSingleLookupSub>(1);
  TGPOSSingle* a = doc.AddSingle(sub, {1}, Advance(10));
  TGPOSSingle* b = doc.AddSingle(sub, {2}, Advance(10));
  a->Layers().ForceMaster(doc.Bold)->Value().Assign(Advance(20));
  b->Layers().ForceMaster(doc.Bold)->Value().Assign(Advance(30));
  EXPECT_FALSE(sub->Items().AllValuesEqual());
  EXPECT_FALSE(a->Matches(b));
  const QByteArray bytes = Written(sub);
  ASSERT_GE(bytes.size(), 2);
  // The low byte of the format word: one record for each glyph.
  EXPECT_EQ(uint8_t(bytes[1]), 2);
  // With Bold at 20 on both rules the values agree on each master, and one record would do.
  b->Layers().ForceMaster(doc.Bold)->Value().Assign(Advance(20));
  EXPECT_TRUE(sub->Items().AllValuesEqual());
}

// A value that varies is stored as the default value plus an offset to a VariationIndex table,
// which names a row of deltas in the item variation store. The test follows one value from the
// layers into the store and back, first for single and then for pair values.
TEST(GPOSAdjustment, VaryingValuesWriteVariationIndexTablesThatReadBack) {
  TGPOSDocument doc(40, true);
  auto* sub = doc.AddSub<TGPOSSingleLookupSub>(1);
  doc.AddSingle(sub, {1}, Advance(10))->Layers().ForceMaster(doc.Bold)->Value().Assign(Advance(30));
  const QByteArray bytes = Written(sub);
  // XAdvance 10 and its VariationIndex table behind the coverage.
  EXPECT_EQ(Hex(bytes), Hex(Bytes({0, 1, 0, 10, 0, 0x44, 0, 10, 0, 16,  // header and record
                                   0, 1, 0, 1, 0, 1,                    // coverage
                                   0, 0, 0, 0, 0x80, 0})));             // VariationIndex (0, 0)
  // The store holds the difference to the default master, 30 - 10 = 20, in a region that peaks at
  // 1.0, the place of Bold on the axis. Reading adds it again: 10 + 20 = 30.
  ASSERT_EQ(doc.Store.ItemVariationDataSubtables().Count(), 1);
  const TItemVariationDataSubtable& data = doc.Store.ItemVariationDataSubtables()[0];
  ASSERT_EQ(data.DeltaSets.Count(), 1);
  EXPECT_EQ(data.DeltaSets[0][0], 20);
  EXPECT_DOUBLE_EQ(doc.Store.VariationRegionList()[data.RegionIndexes[0]].PeakTuple()[0], 1.0);
  auto* back = doc.AddSub<TGPOSSingleLookupSub>(1);
  Read(back, bytes);
  ASSERT_EQ(back->Items().Count(), 1);
  EXPECT_EQ(back->Items().Items(0)->Layers().FindByLayer(doc.Bold)->Value().XAdvance, 30);
  // The same row serves an equal variation again.
  EXPECT_EQ(Hex(Written(back)), Hex(bytes));
  // Writing the subtable that was read back asks for the same delta of 20 and adds no second row,
  // which is also why its bytes are unchanged.
  EXPECT_EQ(doc.Store.ItemVariationDataSubtables()[0].DeltaSets.Count(), 1);

  // Pair values: the device offsets count from their PairSet.
  auto* pairs = doc.AddSub<TGPOSPairLookupSub>(2);
  // The Bold delta here is -100 + 80 = -20, which no row holds yet, so it becomes row 1 of the
  // same data subtable.
  doc.AddPair(pairs, {A}, {V}, Advance(-80))->LayersFirst().ForceMaster(doc.Bold)->Value().Assign(Advance(-100));
  doc.AddPair(pairs, {A}, {W}, Advance(-60));
  pairs->DetermineSaveFormat();
  ASSERT_EQ(pairs->SaveFormat(), TPairLookupSaveFormat::plsfSingle);
  const QByteArray pairBytes = Written(pairs);
  ASSERT_GE(pairBytes.size(), 12);
  // 0x44 is XAdvance (4) together with its device offset (0x40). The format holds for the whole
  // subtable, so a pair that does not vary carries a device word too, set to 0.
  EXPECT_EQ(WordAt(pairBytes, 4), 0x44);
  // Word 10 is the offset of the first PairSet. In the set come the count, then records of glyph,
  // value and device at 2 bytes each, so the first device is at +6 and the second at +12.
  const int pairSet = WordAt(pairBytes, 10);
  const int device = WordAt(pairBytes, pairSet + 6);
  ASSERT_NE(device, 0);
  // Outer index 0, inner index 1, and 0x8000, the mark of a VariationIndex table.
  EXPECT_EQ(Hex(pairBytes.mid(pairSet + device, 6)), Hex(Bytes({0, 0, 0, 1, 0x80, 0})));
  EXPECT_EQ(WordAt(pairBytes, pairSet + 12), 0) << "A W does not vary";
  auto* pairsBack = doc.AddSub<TGPOSPairLookupSub>(2);
  Read(pairsBack, pairBytes);
  ASSERT_EQ(pairsBack->Items().Count(), 2);
  EXPECT_EQ(pairsBack->Items().Items(0)->LayersFirst().FindByLayer(doc.Bold)->Value().XAdvance, -100);
  EXPECT_EQ(pairsBack->Items().Items(1)->LayersFirst().Count(), 1) << "A W has the default master only";
}

TEST(GPOSSingle, ReadsOnlyTheValuesThereAreAndRefusesGlyphsOutsideTheFont) {
  TGPOSDocument doc(40);
  // valueCount 3 over a coverage of 5 glyphs.
  auto* sub = doc.AddSub<TGPOSSingleLookupSub>(1);
  // Three records of one word put the coverage at 8 + 3 * 2 = 14, where it lists 10 to 14. Glyphs
  // 13 and 14 have no record and get no rule.
  Read(sub, Bytes({0, 2, 0, 14, 0, 4, 0, 3, 0, 1, 0, 2, 0, 3, 0, 1, 0, 5, 0, 10, 0, 11, 0, 12, 0, 13, 0, 14}));
  EXPECT_EQ(DescribeAdjust(sub->Items()), L({"10:0,0,1,0", "11:0,0,2,0", "12:0,0,3,0"}));

  // Format 1 over a range: each glyph a rule with the shared value.
  auto* one = doc.AddSub<TGPOSSingleLookupSub>(1);
  // Value format 1 is XPlacement and 0xFFFB is -5. The coverage at 8 is a range from 20 to 21.
  Read(one, Bytes({0, 1, 0, 8, 0, 1, 0xFF, 0xFB, 0, 2, 0, 1, 0, 20, 0, 21, 0, 0}));
  EXPECT_EQ(DescribeAdjust(one->Items()), L({"20:-5,0,0,0", "21:-5,0,0,0"}));

  // Another format reads nothing.
  auto* other = doc.AddSub<TGPOSSingleLookupSub>(1);
  Read(other, Bytes({0, 3, 0, 8, 0, 1}));
  EXPECT_TRUE(other->GetEmpty());

  auto* outside = doc.AddSub<TGPOSSingleLookupSub>(1);
  // The document has 40 glyphs, so 39 is the last valid id and the covered glyph 40 must be
  // refused.
  EXPECT_THROW(Read(outside, Bytes({0, 1, 0, 8, 0, 4, 0, 10, 0, 1, 0, 1, 0, 40})), Exception);
  // Records cut short: a read error, not a crash.
  auto* cut = doc.AddSub<TGPOSSingleLookupSub>(1);
  // Two records of four words would take 16 bytes behind the 8 of the header, but the data ends
  // after 16 bytes in all. The coverage at 10 also announces two glyphs and holds one.
  EXPECT_THROW(Read(cut, Bytes({0, 2, 0, 10, 0, 0x0F, 0, 2, 0, 1, 0, 1, 0, 2, 0, 3})), Exception);
}

// PrepareForFontSave breaks class rules into glyphs, sorts by glyph and drops later rules for a
// glyph already seen. Glyph 9 has the values 1 and 3, and the 1 that was added first stays, so the
// sort must not swap equal glyphs.
TEST(GPOSSingle, SortingKeepsTheEarlierOfTwoRulesForAGlyph) {
  TGPOSDocument doc;
  auto* sub = doc.AddSub<TGPOSSingleLookupSub>(1);
  doc.AddSingle(sub, {9}, Advance(1));
  doc.AddSingle(sub, {4}, Advance(2));
  doc.AddSingle(sub, {9}, Advance(3));
  doc.AddSingle(sub, {2, 3}, Advance(4));  // a class rule is broken into its glyphs
  sub->PrepareForFontSave();
  EXPECT_EQ(DescribeAdjust(sub->Items()), L({"2:0,0,4,0", "3:0,0,4,0", "4:0,0,2,0", "9:0,0,1,0"}));
}

// Glyph 1 before 5 occurs with -80, -70 and -60, and the first of them stays. The result is
// ordered by first glyph and then by second, which moves the rule for 5 and 1 from the front to
// the end.
TEST(GPOSPair, RemovingDuplicatesKeepsTheEarliestRuleOfEachGlyphPairInGlyphOrder) {
  TGPOSDocument doc;
  auto* sub = doc.AddSub<TGPOSPairLookupSub>(2);
  doc.AddPair(sub, {V}, {A}, Advance(-10));
  doc.AddPair(sub, {A}, {V}, Advance(-80));
  doc.AddPair(sub, {A}, {V}, Advance(-70));
  doc.AddPair(sub, {A}, {T}, Advance(-20));
  doc.AddPair(sub, {A}, {V}, Advance(-60));
  sub->RemoveDuplicatePairs();
  EXPECT_EQ(DescribeAdjust(sub->Items()),
            L({"1 4:0,0,-20,0/0,0,0,0", "1 5:0,0,-80,0/0,0,0,0", "5 1:0,0,-10,0/0,0,0,0"}));
}

TEST(GPOSSingle, Format2SplitsBehindTheSubtableWhenItCannotHoldTheRules) {
  // With all eight fields set, 4094 rules stay and 4095 split off the last.
  TGPOSDocument doc(4100, true);
  // Each record takes 8 * 2 = 16 bytes. With a header of 8 and a one-range coverage of 10, 4094
  // rules come to 65522 bytes and 4095 to 65538, past the 65535 that 16-bit offsets can address.
  for (int count : {4094, 4095}) {
    TAbstractFeatureSetLookup* lookup = nullptr;
    auto* sub = doc.AddSub<TGPOSSingleLookupSub>(1, &lookup);
    // A second subtable that was there before the split. The new part has to land between sub and
    // this one, because the order of subtables decides which rule applies first.
    auto* after = static_cast<TGPOSSingleLookupSub*>(lookup->AddSubTable());
    doc.AddSingle(after, {0}, Advance(1));
    for (int g = 1; g <= count; ++g) {
      // XPlacement is the glyph id, so no two values are equal and format 1 is ruled out. Bold is
      // one higher in each field, so all four device offsets are needed as well, which makes the
      // value format 0x00FF.
      TGPOSSingle* rule = doc.AddSingle(sub, {g}, Value(g, 1, 1, 1));
      rule->Layers().ForceMaster(doc.Bold)->Value().Assign(Value(g + 1, 2, 2, 2));
    }
    ASSERT_EQ(sub->GetValueFormats(), 0x00FF);
    // The split happens in this call; the count of subtables below depends on it.
    lookup->PrepareForSave();
    if (count == 4094) {
      EXPECT_EQ(lookup->SubTables().Count(), 2);
      EXPECT_EQ(sub->GetItemCount(), 4094);
    } else {
      ASSERT_EQ(lookup->SubTables().Count(), 3);
      EXPECT_EQ(sub->GetItemCount(), 4094);
      auto* split = static_cast<TGPOSSingleLookupSub*>(lookup->SubTables().Items(1));
      ASSERT_EQ(split->GetItemCount(), 1);
      // The first 4094 rules stay in place and the last one, for glyph 4095, moves to the new
      // part.
      EXPECT_EQ(split->Items()[0]->GlyphClass()->PrimaryGlyphIndex(), 4095);
      EXPECT_EQ(lookup->SubTables().Items(2), after);
    }
  }
}

TEST(GPOSSingle, ProjectAndUndoStreams) {
  TGPOSDocument doc;
  auto* sub = doc.AddSub<TGPOSSingleLookupSub>(1);
  doc.AddSingle(sub, {3}, Advance(10));
  doc.AddSingle(sub, {4, 5}, Value(1, 2, 3, 4));
  // The class ids are renewed before saving. After loading in the same document, the copy's second
  // rule points to the very class object of the original and not to a copy.
  doc.Classes().RebuildIds();
  TMemoryStream stream;
  sub->SaveToProjectStreamQM14(stream);
  auto* copy = doc.AddSub<TGPOSSingleLookupSub>(1);
  stream.SetPosition(0);
  copy->LoadFromProjectStreamQM13(stream, 14);
  // The reader has to use up exactly what was written; bytes left over would shift whatever
  // follows in a project.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(DescribeAdjust(copy->Items()), DescribeAdjust(sub->Items()));
  EXPECT_EQ(copy->Items()[1]->GlyphClass(), sub->Items()[1]->GlyphClass());
  // Matches is true for another subtable with the same content and false for the subtable itself.
  EXPECT_TRUE(copy->Matches(sub));
  EXPECT_FALSE(sub->Matches(sub));

  auto* assigned = doc.AddSub<TGPOSSingleLookupSub>(1);
  assigned->AssignQM14(sub);
  EXPECT_EQ(DescribeAdjust(assigned->Items()), DescribeAdjust(sub->Items()));

  // Deleting the class of the second rule, and undoing it.
  sub->Items()[1]->GlyphClass()->IncludeFlag(TGlyphClassFlag::kgfMarkedForDeletion);
  // The order is fixed: mark the class, save the undo data, then delete. The saved rule has to
  // return to its old place, which the comparison with the untouched copy shows.
  TMemoryStream undo;
  sub->SaveToUndoStream(undo);
  sub->DeleteMarkedGlyphs();
  EXPECT_EQ(DescribeAdjust(sub->Items()), L({"3:0,0,10,0"}));
  undo.SetPosition(0);
  sub->LoadFromUndoStream(undo);
  EXPECT_EQ(DescribeAdjust(sub->Items()), DescribeAdjust(copy->Items()));

  // A stream with one rule for index 7, while the list holds two. The index has to be checked
  // before it is used, and the message names it.
  TMemoryStream bad;
  WriteInt32(bad, 1);
  WriteInt32(bad, 7);
  WriteInt32(bad, -1);
  WriteInt32(bad, 0);
  bad.SetPosition(0);
  try {
    sub->LoadFromUndoStream(bad);
    // FAIL returns from the test and does not throw, so the catch below cannot take it for the
    // expected error.
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Undo/Redo stream error: Single index out of bounds (7)"));
  }
}

// A glyph that is covered but not listed in ClassDef1 counts as class 0, so giving that number to
// the largest first class leaves the fewest glyphs to list: here glyph 4 alone, as class 1.
TEST(GPOSPair, ClassPairsWriteFormat2WithTheLargestFirstClassAsClass0) {
  TGPOSDocument doc;
  auto* sub = doc.AddSub<TGPOSPairLookupSub>(2);
  // One class object for both rules. ClassOf inside each AddPair would make two classes with the
  // same glyphs, so the rules get this one through SetClassSecond.
  TGlyphClass* vw = doc.ClassOf({V, W});
  doc.AddPair(sub, {A, Aacute, Agrave}, {V}, Advance(-80))->SetClassSecond(vw);
  doc.AddPair(sub, {T}, {V}, Advance(-40))->SetClassSecond(vw);
  sub->DetermineSaveFormat();
  ASSERT_EQ(sub->SaveFormat(), TPairLookupSaveFormat::plsfClasses);
  const QByteArray bytes = Written(sub);
  // Two rows of two columns follow the 16-byte header: (0, -80) and (0, -40). Column 0 stands for
  // second glyphs outside every class. Then come the coverage at 24 with the range 1 to 4,
  // ClassDef1 at 34 with glyph 4 as class 1, and ClassDef2 at 42 with 5 to 6 as class 1.
  EXPECT_EQ(Hex(bytes), Hex(Bytes({0x00, 0x02, 0x00, 0x18, 0x00, 0x04, 0x00, 0x00, 0x00, 0x22, 0x00, 0x2A, 0x00, 0x02,
                                   0x00, 0x02, 0x00, 0x00, 0xFF, 0xB0, 0x00, 0x00, 0xFF, 0xD8, 0x00, 0x02, 0x00, 0x01,
                                   0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x01, 0x00, 0x01,
                                   0x00, 0x02, 0x00, 0x01, 0x00, 0x05, 0x00, 0x06, 0x00, 0x01})));
  auto* back = doc.AddSub<TGPOSPairLookupSub>(2);
  Read(back, bytes);
  EXPECT_EQ(DescribeAdjust(back->Items()), L({"[1 2 3] [5 6]:0,0,-80,0/0,0,0,0", "4 [5 6]:0,0,-40,0/0,0,0,0"}));

  // Without ClassDef1 there is only class 0, and it holds nothing: no rule.
  QByteArray noClassDef1 = bytes;
  // Bytes 8 and 9 hold the offset of ClassDef1.
  noClassDef1[8] = 0;
  noClassDef1[9] = 0;
  auto* none = doc.AddSub<TGPOSPairLookupSub>(2);
  Read(none, noClassDef1);
  EXPECT_TRUE(none->GetEmpty());
}

// The value formats are the union over all rules, and each cell of the class matrix has the same
// size. A missing layer or a missing rule therefore still needs its zero words, or the cells
// behind it would be read from the wrong place.
TEST(GPOSPair, ValueRecordsHoldEveryFieldOfBothFormatsAndZerosWhereNoValueIs) {
  TGPOSDocument doc;
  auto* sub = doc.AddSub<TGPOSPairLookupSub>(2);
  TGlyphClass* largest = doc.ClassOf({1, 2, 3});
  TGlyphClass* second = doc.ClassOf({5, 6});
  // Built by hand to give each side a value in different fields: 1 | 4 = 5 for the first record
  // and 2 for the second.
  auto* pair = new TGPOSPair(doc.Set.get(), largest, second);
  pair->LayersFirst().ForceMaster(doc.Default())->Value().Assign(Value(1, 0, -80, 0));
  pair->LayersSecond().ForceMaster(doc.Default())->Value().Assign(Value(0, 2, 0, 0));
  sub->Items().Add(pair);
  // No layer on the second glyph: its fields are written as zeros.
  auto* bare = new TGPOSPair(doc.Set.get(), doc.ClassOf({4}), doc.ClassOf({7}));
  bare->LayersFirst().ForceMaster(doc.Default())->Value().Assign(Value(0, 0, -40, 0));
  sub->Items().Add(bare);
  sub->DetermineSaveFormat();
  ASSERT_EQ(sub->SaveFormat(), TPairLookupSaveFormat::plsfClasses);
  const QByteArray bytes = Written(sub);
  EXPECT_EQ(WordAt(bytes, 4), 0x0005);
  EXPECT_EQ(WordAt(bytes, 6), 0x0002);
  // Two first classes and three second classes: column 0 is always written, next to those for [5
  // 6] and 7.
  EXPECT_EQ(WordAt(bytes, 12), 2);
  // Each cell has three words, two for the first glyph and one for the second, so the matrix takes
  // 2 * 3 * 6 = 36 bytes from offset 16. The cell of the first rule holds 1, -80, 2 and that of
  // the second 0, -40, 0.
  EXPECT_EQ(WordAt(bytes, 14), 3);
  // Rows [1 2 3] (class 0) and 4, columns class 0, [5 6] and 7.
  EXPECT_EQ(Hex(bytes.mid(16, 36)), Hex(Bytes({0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xB0, 0, 2, 0, 0, 0, 0, 0, 0,  //
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xD8, 0, 0})));
  auto* back = doc.AddSub<TGPOSPairLookupSub>(2);
  Read(back, bytes);
  EXPECT_EQ(DescribeAdjust(back->Items()), L({"[1 2 3] [5 6]:1,0,-80,0/0,2,0,0", "4 7:0,0,-40,0/0,0,0,0"}));

  // The same values as glyph pairs: the PairSets of 1 and of 4.
  auto* glyphs = doc.AddSub<TGPOSPairLookupSub>(2);
  auto* first = new TGPOSPair(doc.Set.get(), doc.ClassOf({1}), doc.ClassOf({5}));
  first->LayersFirst().ForceMaster(doc.Default())->Value().Assign(Value(1, 0, -80, 0));
  first->LayersSecond().ForceMaster(doc.Default())->Value().Assign(Value(0, 2, 0, 0));
  glyphs->Items().Add(first);
  auto* plain = new TGPOSPair(doc.Set.get(), doc.ClassOf({4}), doc.ClassOf({7}));
  plain->LayersFirst().ForceMaster(doc.Default())->Value().Assign(Value(0, 0, -40, 0));
  glyphs->Items().Add(plain);
  glyphs->DetermineSaveFormat();
  ASSERT_EQ(glyphs->SaveFormat(), TPairLookupSaveFormat::plsfSingle);
  const QByteArray sets = Written(glyphs);
  // A PairSet with one record takes 2 + 2 + 6 = 10 bytes, so the sets start at 14 and 24 and the
  // coverage at 34.
  EXPECT_EQ(Hex(sets.left(14)), Hex(Bytes({0, 1, 0, 34, 0, 5, 0, 2, 0, 2, 0, 14, 0, 24})));
  EXPECT_EQ(Hex(sets.mid(14, 20)),
            Hex(Bytes({0, 1, 0, 5, 0, 1, 0xFF, 0xB0, 0, 2, 0, 1, 0, 7, 0, 0, 0xFF, 0xD8, 0, 0})));
}

TEST(GPOSPair, SecondClass0ValuesBecomeRulesAndWriteBack) {
  TGPOSDocument doc;
  auto* sub = doc.AddSub<TGPOSPairLookupSub>(2);
  // Row 0 (A Aacute Agrave) holds -30 in column 0: every other second glyph.
  QByteArray bytes = Bytes({0x00, 0x02, 0x00, 0x18, 0x00, 0x04, 0x00, 0x00, 0x00, 0x22, 0x00, 0x2A, 0x00, 0x02,
                            0x00, 0x02, 0xFF, 0xE2, 0xFF, 0xB0, 0x00, 0x00, 0xFF, 0xD8, 0x00, 0x02, 0x00, 0x01,
                            0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x01, 0x00, 0x01,
                            0x00, 0x02, 0x00, 0x01, 0x00, 0x05, 0x00, 0x06, 0x00, 0x01});
  Read(sub, bytes);
  // The matrix has four cells, and the zero one, glyph 4 with column 0, gives no rule. The others
  // give -30, -80 and -40.
  ASSERT_EQ(sub->Items().Count(), 3);
  // Column 0 is represented by the document's one Class0 object. A writer can recognise it by that
  // pointer and put the value back in column 0, which the equal bytes below confirm.
  EXPECT_EQ(sub->Items()[0]->ClassSecond(), doc.Classes().Class0());
  sub->DetermineSaveFormat();
  EXPECT_EQ(Hex(Written(sub)), Hex(bytes));
}

// The set of glyph 1 has two records of 4 bytes behind its count and so runs from 14 to 24; the
// set of glyph 4 has one and ends at 30, where the coverage begins.
TEST(GPOSPair, GlyphPairsRoundTripAndShareEqualPairSets) {
  TGPOSDocument doc;
  auto* sub = doc.AddSub<TGPOSPairLookupSub>(2);
  doc.AddPair(sub, {A}, {V}, Advance(-80));
  doc.AddPair(sub, {A}, {W}, Advance(-60));
  doc.AddPair(sub, {T}, {o}, Advance(-40));
  sub->DetermineSaveFormat();
  ASSERT_EQ(sub->SaveFormat(), TPairLookupSaveFormat::plsfSingle);
  const QByteArray bytes = Written(sub);
  // Coverage A, T; two PairSets; vf1 XAdvance, vf2 none.
  EXPECT_EQ(Hex(bytes), Hex(Bytes({0, 1, 0, 0x1E, 0, 4, 0, 0, 0, 2, 0, 0x0E, 0, 0x18,  // header
                                   0, 2, 0, V, 0xFF, 0xB0, 0, W, 0xFF, 0xC4,           // PairSet A
                                   0, 1, 0, o, 0xFF, 0xD8,                             // PairSet T
                                   0, 1, 0, 2, 0, A, 0, T})));
  auto* back = doc.AddSub<TGPOSPairLookupSub>(2);
  Read(back, bytes);
  EXPECT_EQ(DescribeAdjust(back->Items()), L({"1 5:0,0,-80,0/0,0,0,0", "1 6:0,0,-60,0/0,0,0,0", "4 7:0,0,-40,0/0,0,0,0"}));
  back->DetermineSaveFormat();
  EXPECT_EQ(Hex(Written(back)), Hex(bytes));

  // Two first glyphs with the same pairs share one PairSet.
  auto* shared = doc.AddSub<TGPOSPairLookupSub>(2);
  doc.AddPair(shared, {A}, {V}, Advance(-80));
  doc.AddPair(shared, {T}, {V}, Advance(-80));
  const QByteArray sharing = Written(shared);
  // Both offsets are 0x0E. One set of 6 bytes serves the two first glyphs, so the coverage already
  // starts at 20.
  EXPECT_EQ(Hex(sharing), Hex(Bytes({0, 1, 0, 0x14, 0, 4, 0, 0, 0, 2, 0, 0x0E, 0, 0x0E, 0, 1, 0, V, 0xFF, 0xB0,
                                     0, 1, 0, 2, 0, A, 0, T})));
  // ... unless another master tells them apart.
  TGPOSDocument bold(40, true);
  auto* apart = bold.AddSub<TGPOSPairLookupSub>(2);
  bold.AddPair(apart, {A}, {V}, Advance(-80));
  // Bold has -90 here, and on the other rule nothing. The default values are equal, so comparing
  // those alone would wrongly merge the two sets.
  bold.AddPair(apart, {T}, {V}, Advance(-80))->LayersFirst().ForceMaster(bold.Bold)->Value().Assign(Advance(-90));
  const QByteArray apartBytes = Written(apart);
  // Bytes 10 and 12 hold the two PairSet offsets.
  EXPECT_NE(apartBytes.mid(10, 2), apartBytes.mid(12, 2));
}

// Sharing is checked through the offsets: equal offsets mean one set. Each near miss differs from
// glyph 10 in one respect: an extra rule, another second glyph, another second value, or another
// set of layers.
TEST(GPOSPair, PairSetsAreSharedExactlyWhenTheirRulesAndValuesAreTheSame) {
  TGPOSDocument doc(40, true);
  auto* sub = doc.AddSub<TGPOSPairLookupSub>(2);
  // First glyphs 10 to 17: the PairSets in that order.
  doc.AddPair(sub, {10}, {V}, Advance(-80));
  doc.AddPair(sub, {11}, {V}, Advance(-80));  // as 10
  doc.AddPair(sub, {12}, {V}, Advance(-80));
  doc.AddPair(sub, {12}, {W}, Advance(-60));  // 10's rule and one more
  doc.AddPair(sub, {13}, {W}, Advance(-80));  // another second glyph
  doc.AddPair(sub, {14}, {V}, Advance(-80), Value(5, 0, 0, 0));  // another second value
  doc.AddPair(sub, {15}, {V}, Advance(-80));
  doc.AddPair(sub, {15}, {W}, Advance(-60));  // as 12
  doc.AddPair(sub, {16}, {V}, Advance(-80))->LayersFirst().ForceMaster(doc.Bold)->Value().Assign(Advance(-80));
  doc.AddPair(sub, {17}, {V}, Advance(-80))->LayersFirst().ForceMaster(doc.Bold)->Value().Assign(Advance(-80));
  sub->DetermineSaveFormat();
  ASSERT_EQ(sub->SaveFormat(), TPairLookupSaveFormat::plsfSingle);
  const QByteArray bytes = Written(sub);
  ASSERT_EQ(WordAt(bytes, 8), 8) << "PairSet count";
  // Each PairSet by the order in which its offset first occurs. 16 has a
  // Bold layer where 10 has none, 17 the same as 16.
  std::vector<int> offsets, sets;
  // Turns offsets into small numbers by first occurrence: glyph 12 brings the second new offset
  // and gets 1, and 15 finds that offset again and gets 1 too. The position is computed before
  // push_back, which can move the vector and make the iterator invalid.
  for (int k = 0; k < 8; ++k) {
    const int offset = WordAt(bytes, 10 + 2 * k);
    const auto at = std::find(offsets.begin(), offsets.end(), offset);
    sets.push_back(int(at - offsets.begin()));
    if (at == offsets.end()) offsets.push_back(offset);
  }
  EXPECT_EQ(sets, (std::vector<int>{0, 0, 1, 2, 3, 1, 4, 4}));
}

TEST(GPOSPair, DamagedSubtablesEndInAnError) {
  TGPOSDocument doc;
  auto* sub = doc.AddSub<TGPOSPairLookupSub>(2);
  try {
    // Two PairSets, a coverage of one glyph.
    Read(sub, Bytes({0, 1, 0, 14, 0, 4, 0, 0, 0, 2, 0, 20, 0, 20, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0}));
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The offsets are in range and the two sets empty, so the mismatch of two PairSets against one
    // covered glyph is the one thing to complain about.
    EXPECT_EQ(e.Message(), QStringLiteral("Expecting coverage table to be the same size as number of kerning pairs"));
  }
  // The failed read leaves no rules behind.
  EXPECT_TRUE(sub->GetEmpty());
  // A PairSet count larger than the data.
  auto* cut = doc.AddSub<TGPOSPairLookupSub>(2);
  // The set at 18 announces 0x7FFF records and the data ends right behind that count.
  EXPECT_THROW(Read(cut, Bytes({0, 1, 0, 12, 0, 4, 0, 0, 0, 1, 0, 18, 0, 1, 0, 1, 0, 1, 0x7F, 0xFF})), Exception);
  // Class records beyond the data.
  auto* rows = doc.AddSub<TGPOSPairLookupSub>(2);
  // One first class and 0x1000 second classes at 2 bytes each would need 8192 bytes from offset
  // 16, and the data has 30 in all.
  EXPECT_THROW(Read(rows, Bytes({0, 2, 0, 16, 0, 4, 0, 0, 0, 0, 0, 22, 0, 1, 0x10, 0, 0, 1, 0, 1, 0, 1,
                                             0, 1, 0, 5, 0, 1, 0, 1})),
               Exception);
  // A second glyph outside the font.
  auto* outside = doc.AddSub<TGPOSPairLookupSub>(2);
  // The coverage is in order, but the record names glyph 99 in a font of 40. Second glyphs need
  // their own range check.
  EXPECT_THROW(Read(outside, Bytes({0, 1, 0, 18, 0, 4, 0, 0, 0, 1, 0, 12, 0, 1, 0, 99, 0, 0, 0, 1, 0, 1, 0, 1})),
               Exception);
}

// Class format is possible only when no glyph is in two classes of the same side, since a ClassDef
// gives a glyph one class. With overlaps, or when the user asked for format 1, the rules are
// written as glyph pairs.
TEST(GPOSPair, SaveFormatFollowsTheClassesAndTheirOverlaps) {
  TGPOSDocument doc;
  auto* singles = doc.AddSub<TGPOSPairLookupSub>(2);
  TGlyphClass* one = doc.AddClass(QStringLiteral("one"), {1});  // a user class, but of one glyph
  singles->Items().Add(new TGPOSPair(doc.Set.get(), one, doc.ClassOf({2})));
  singles->DetermineSaveFormat();
  EXPECT_EQ(singles->SaveFormat(), TPairLookupSaveFormat::plsfSingle);

  // Glyph 2 is in both first classes, so neither class can be numbered without losing the other.
  auto* overlapping = doc.AddSub<TGPOSPairLookupSub>(2);
  doc.AddPair(overlapping, {1, 2}, {5}, Advance(-1));
  doc.AddPair(overlapping, {2, 3}, {5}, Advance(-2));
  EXPECT_TRUE(overlapping->OverlappingClasses().IsOverlapping);
  EXPECT_TRUE(overlapping->OverlappingClasses().Info.startsWith(QStringLiteral("First Classes")));
  // This call changes the rules as well as the format: the two class rules become four glyph
  // rules. The repeated pair 2 5 is still there afterwards and goes in PrepareForFontSave, leaving
  // three.
  overlapping->DetermineSaveFormat();
  EXPECT_EQ(overlapping->SaveFormat(), TPairLookupSaveFormat::plsfSingle);
  // The rules were broken; the earlier rule for (2, 5) wins.
  EXPECT_EQ(DescribeAdjust(overlapping->Items()),
            L({"1 5:0,0,-1,0/0,0,0,0", "2 5:0,0,-1,0/0,0,0,0", "2 5:0,0,-2,0/0,0,0,0", "3 5:0,0,-2,0/0,0,0,0"}));
  overlapping->PrepareForFontSave();
  EXPECT_EQ(overlapping->GetItemCount(), 3);

  auto* kept = doc.AddSub<TGPOSPairLookupSub>(2);
  // The classes {1, 2} and {5, 6} do not overlap and would fit format 2; the flag alone forces
  // glyph pairs.
  kept->SetPairPosFormat1(true);
  doc.AddPair(kept, {1, 2}, {5, 6}, Advance(-5));
  // Counts the glyph pairs the rule stands for, 2 * 2 = 4, while the list still has one rule.
  EXPECT_EQ(kept->GetFullItemCount(), 4);
  kept->DetermineSaveFormat();
  EXPECT_EQ(kept->SaveFormat(), TPairLookupSaveFormat::plsfSingle);
  auto* back = doc.AddSub<TGPOSPairLookupSub>(2);
  Read(back, Written(kept));
  EXPECT_EQ(back->GetItemCount(), 4);
}

// The value format of a subtable depends on its place in the lookup. The rule in first is
// untouched, yet the answer changes from 0 to 4 once another subtable follows, while the last
// subtable keeps 0.
TEST(GPOSPair, AnAllZeroSubtableBeforeOthersStillWritesXAdvance) {
  TGPOSDocument doc;
  TAbstractFeatureSetLookup* lookup = nullptr;
  auto* first = doc.AddSub<TGPOSPairLookupSub>(2, &lookup);
  doc.AddPair(first, {1}, {2}, TOTGPOSValue());
  EXPECT_EQ(first->GetValueFormatsLeft(), 0);
  auto* last = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
  doc.AddPair(last, {1}, {3}, TOTGPOSValue());
  EXPECT_EQ(first->GetValueFormatsLeft(), 4);
  EXPECT_EQ(last->GetValueFormatsLeft(), 0);
}

TEST(GPOSPair, OversizedSubtablesSplitIntoNamedPartsOrFail) {
  TGPOSDocument doc(400);
  TAbstractFeatureSetLookup* lookup = nullptr;
  auto* sub = doc.AddSub<TGPOSPairLookupSub>(2, &lookup);
  sub->SetName(QStringLiteral("Kerning"));
  // 200 x 200 glyph pairs of 2 + 8 + 8 bytes: far above 65535 bytes.
  for (int a = 0; a < 200; ++a)
    for (int b = 200; b < 400; ++b) doc.AddPair(sub, {a}, {b}, Value(a, 1, b, 1), Value(1, a, 1, b));
  // The counter lives outside the document and keeps counting across tests in one process. Without
  // the reset, the first part would get a higher number when another test has split before.
  ResetAutoSplitCounter();
  lookup->PrepareForFontSave();
  lookup->PrepareForSave();
  // 40000 records of 18 bytes are 720000 bytes, and the first glyph's id is part of the values, so
  // no sets can be shared.
  ASSERT_GT(lookup->SubTables().Count(), 1);
  EXPECT_EQ(lookup->SubTables().Items(0)->Name(), QStringLiteral("Kerning"));
  // The parts count up from 0 in this run; every name is new.
  QStringList names;
  for (int32_t i = 1; i < lookup->SubTables().Count(); ++i) names << lookup->SubTables().Items(i)->Name();
  EXPECT_TRUE(names.contains(QStringLiteral("AutoSplit_0")));
  // removeDuplicates returns how many entries it took out, so 0 means that the names were unique.
  EXPECT_EQ(names.removeDuplicates(), 0);
  for (const QString& name : names) EXPECT_TRUE(name.startsWith(QStringLiteral("AutoSplit_"))) << name.toStdString();
  int32_t rules = 0;
  for (TAbstractFeatureSetLookupSub* part : lookup->SubTables()) {
    rules += part->GetItemCount();
    EXPECT_LE(static_cast<TGPOSPairLookupSub*>(part)->WrittenSize(), 65535) << part->Name().toStdString();
  }
  // 200 * 200 rules: the split neither lost a rule nor put one in two parts.
  EXPECT_EQ(rules, 40000);

  // Two first classes of interleaved glyphs, whose ClassDef alone needs more
  // than 65535 bytes, and one second class: every rule falls into the same
  // part, so no split can make it smaller.
  TGPOSDocument big(40002);
  TAbstractFeatureSetLookup* bigLookup = nullptr;
  auto* huge = big.AddSub<TGPOSPairLookupSub>(2, &bigLookup);
  std::vector<int> odd, even;
  // The 20000 odd glyphs form the larger class and become class 0, which leaves 19999 even glyphs
  // to list. As separate ranges they take 6 bytes each, about 120000; as an array from 2 to 39998
  // they take 6 + 39997 * 2 = 80000 bytes.
  for (int g = 1; g < 40000; ++g) (g % 2 ? odd : even).push_back(g);
  big.AddPair(huge, odd, {40001}, Advance(-5));
  big.AddPair(huge, even, {40001}, Advance(-6));
  bigLookup->PrepareForFontSave();
  ASSERT_EQ(huge->SaveFormat(), TPairLookupSaveFormat::plsfClasses);
  try {
    bigLookup->PrepareForSave();
    FAIL() << "no error";
  } catch (const EOTLFTableWriterException& e) {
    // The error has to name the lookup, so that the user can find the one that does not fit.
    EXPECT_TRUE(e.Message().contains(bigLookup->GetDisplayName())) << e.Message().toStdString();
  }
}

// WrittenSizeBound estimates the size without writing, and WrittenSize gives the exact number. An
// estimate that is too low would let an oversized subtable through, so where the bound cannot be
// sure it returns INT64_MAX.
TEST(GPOSPair, TheSizeBoundNeverFallsBelowTheWrittenSizeAndGivesUpWhereTheWriteWouldBreakFailOrVary) {
  // Every value differs, so no pair set is shared, and first glyphs two
  // apart keep the coverage in its list format: the glyph pair bound is
  // then the written size itself, and any field it counted short shows.
  struct Case {
    const char* name;
    std::function<void(TGPOSDocument&, TGPOSPairLookupSub*)> fill;
    // True where the bound must be a real number, false where it has to give up with INT64_MAX.
    bool finite;
  };
  const Case cases[] = {
      {"glyph pairs",
       [](TGPOSDocument& aDoc, TGPOSPairLookupSub* aSub) {
         // The second loop runs one to four times, so the PairSets differ in length and the bound
         // has to add up each count, glyph id and value.
         for (int a = 0; a < 30; ++a)
           for (int b = 0; b < 1 + a % 4; ++b) aDoc.AddPair(aSub, {2 * a}, {100 + b}, Value(a, b, -a, 0));
       },
       true},
      {"glyph pairs with both value records and a repeated pair",
       [](TGPOSDocument& aDoc, TGPOSPairLookupSub* aSub) {
         for (int a = 0; a < 20; ++a) aDoc.AddPair(aSub, {3 * a}, {101}, Advance(-a), Value(a, 0, 0, 1));
         // Glyph 3 with 101 is already there from a = 1. Only DetermineSaveFormat runs before the
         // measurement, not PrepareForFontSave, so the bound meets the repeated pair as it stands.
         aDoc.AddPair(aSub, {3}, {101}, Advance(-77));
       },
       true},
      {"class pairs with a second class 0 column",
       [](TGPOSDocument& aDoc, TGPOSPairLookupSub* aSub) {
         // The second classes are made once and reused in each row, so they form three columns.
         // Class0 as the third fills column 0.
         TGlyphClass* seconds[] = {aDoc.ClassOf({100, 102, 104}), aDoc.ClassOf({103}), aDoc.Classes().Class0()};
         for (int a = 0; a < 12; ++a) {
           // The class of six glyphs is the largest and so becomes class 0. The others are pairs
           // such as 13 and 14 for a = 1 and 43 and 44 for a = 11, which overlap neither each
           // other nor the first.
           TGlyphClass* first = a == 0 ? aDoc.ClassOf({1, 2, 3, 4, 5, 6}) : aDoc.ClassOf({10 + 3 * a, 11 + 3 * a});
           for (int b = 0; b < 3; ++b) {
             auto* pair = new TGPOSPair(aDoc.Set.get(), first, seconds[b]);
             pair->LayersFirst().ForceMaster(aDoc.Default())->Value().Assign(Advance(-10 * a - b));
             pair->LayersSecond().ForceMaster(aDoc.Default());
             aSub->Items().Add(pair);
           }
         }
       },
       true},
      {"a class rule the glyph pair write would break",
       [](TGPOSDocument& aDoc, TGPOSPairLookupSub* aSub) {
         // Format 1 with a class rule: the write has to replace {1, 2} by two glyph rules, which a
         // mere estimate must not do.
         aSub->SetPairPosFormat1(true);
         aDoc.AddPair(aSub, {1, 2}, {5}, Advance(-5));
         aDoc.AddPair(aSub, {3}, {6}, Advance(-7));
       },
       false},
      {"a glyph pair rule without its second class",
       [](TGPOSDocument& aDoc, TGPOSPairLookupSub* aSub) {
         aDoc.AddPair(aSub, {3}, {6}, Advance(-7));
         // The rule is added whole and then loses its second class, as can happen when a class is
         // deleted.
         aDoc.AddPair(aSub, {4}, {6}, Advance(-9))->SetClassSecond(nullptr);
       },
       false},
      {"glyph pairs that vary",
       [](TGPOSDocument& aDoc, TGPOSPairLookupSub* aSub) {
         aDoc.AddPair(aSub, {3}, {6}, Advance(-7));
         // Default -9 and Bold -12 need a device table, whose size the bound does not try to
         // foresee.
         aDoc.AddPair(aSub, {4}, {6}, Advance(-9))->LayersFirst().ForceMaster(aDoc.Bold)->Value().Assign(Advance(-12));
       },
       false},
      {"class pairs that vary",
       [](TGPOSDocument& aDoc, TGPOSPairLookupSub* aSub) {
         aDoc.AddPair(aSub, {3, 4}, {6}, Advance(-7));
         // The variation is on the second glyph's value, 2 against 3, so looking at the first side
         // alone would miss it.
         aDoc.AddPair(aSub, {5, 7}, {8, 9}, Advance(-9), Advance(2))
             ->LayersSecond()
             .ForceMaster(aDoc.Bold)
             ->Value()
             .Assign(Advance(3));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new document, so classes, names and variation rows of one case cannot
    // affect the next.
    TGPOSDocument doc(200, true);
    auto* sub = doc.AddSub<TGPOSPairLookupSub>(2);
    c.fill(doc, sub);
    sub->DetermineSaveFormat();
    // Before the write, which breaks class rules of glyph pair subtables.
    const int64_t bound = sub->WrittenSizeBound();
    const int64_t written = sub->WrittenSize();
    // A size of INT64_MAX would mean that there is no measured size to compare with.
    ASSERT_LT(written, INT64_MAX);
    if (!c.finite) {
      EXPECT_EQ(bound, INT64_MAX);
      continue;
    }
    EXPECT_GE(bound, written);
    // The bound must also be useful: if it were far too high, subtables that fit easily would have
    // to be written just to be measured.
    EXPECT_LT(bound, 2 * written) << "the bound must spare the write of a subtable like this";
  }
  // Equal values on every master vary nowhere.
  TGPOSDocument doc(40, true);
  auto* sub = doc.AddSub<TGPOSPairLookupSub>(2);
  // Bold has a layer, but with the default's value. The mere presence of a second layer must not
  // make the bound give up; what counts is a difference.
  doc.AddPair(sub, {4}, {6}, Advance(-9))->LayersFirst().ForceMaster(doc.Bold)->Value().Assign(Advance(-9));
  sub->DetermineSaveFormat();
  EXPECT_GE(sub->WrittenSizeBound(), sub->WrittenSize());
  EXPECT_LT(sub->WrittenSizeBound(), INT64_MAX);
}

TEST(GPOSPair, ProjectAndUndoStreamsKeepRulesAndTheFormatChoice) {
  TGPOSDocument doc;
  auto* sub = doc.AddSub<TGPOSPairLookupSub>(2);
  // The choice of format 1 has to survive the project stream although the first rule has a class.
  // That rule is saved unbroken, as the comparison of the lists shows.
  sub->SetPairPosFormat1(true);
  doc.AddPair(sub, {1, 2}, {5}, Advance(-5), Value(1, 0, 0, 0));
  doc.AddPair(sub, {3}, {6}, Advance(-7));
  doc.AddPair(sub, {4}, {7}, Advance(-9));
  doc.Classes().RebuildIds();
  TMemoryStream stream;
  sub->SaveToProjectStreamQM14(stream);
  auto* copy = doc.AddSub<TGPOSPairLookupSub>(2);
  stream.SetPosition(0);
  copy->LoadFromProjectStreamQM13(stream, 14);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_TRUE(copy->PairPosFormat1());
  EXPECT_EQ(DescribeAdjust(copy->Items()), DescribeAdjust(sub->Items()));
  EXPECT_TRUE(copy->Matches(sub));
  EXPECT_FALSE(sub->Matches(sub));

  // Glyph 3 is the first side of the second rule and glyph 7 the second side of the third. A mark
  // on either side removes a rule, so one is left.
  doc.Classes().ForceByGlyphId(3)->IncludeFlag(TGlyphClassFlag::kgfMarkedForDeletion);
  doc.Classes().ForceByGlyphId(7)->IncludeFlag(TGlyphClassFlag::kgfMarkedForDeletion);
  TMemoryStream undo;
  sub->SaveToUndoStream(undo);
  sub->DeleteMarkedGlyphs();
  EXPECT_EQ(sub->GetItemCount(), 1);
  undo.SetPosition(0);
  sub->LoadFromUndoStream(undo);
  EXPECT_EQ(DescribeAdjust(sub->Items()), DescribeAdjust(copy->Items()));

  // One rule for index 9, while the restored list holds three.
  TMemoryStream bad;
  WriteInt32(bad, 1);
  WriteInt32(bad, 9);
  for (int k = 0; k < 4; ++k) WriteInt32(bad, k < 2 ? -1 : 0);
  bad.SetPosition(0);
  try {
    sub->LoadFromUndoStream(bad);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Undo/Redo stream error: Pair index out of bounds (9)"));
  }
}

// The first rule has layers on both masters and the second on Bold alone. Deleting Bold takes one
// layer from the first and leaves the second with none, so that rule goes as a whole; undo has to
// bring back both the layer and the rule.
TEST(GPOSPair, MastersUndoRestoresValuesAndRules) {
  TGPOSDocument doc(40, true);
  auto* sub = doc.AddSub<TGPOSPairLookupSub>(2);
  TGPOSPair* both = doc.AddPair(sub, {1}, {2}, Advance(-5));
  both->LayersFirst().ForceMaster(doc.Bold)->Value().Assign(Advance(-8));
  TGPOSPair* boldOnly = new TGPOSPair(doc.Set.get(), doc.ClassOf({3}), doc.ClassOf({4}));
  boldOnly->LayersFirst().ForceMaster(doc.Bold)->Value().Assign(Advance(-3));
  boldOnly->LayersSecond().ForceMaster(doc.Bold);
  sub->Items().Add(boldOnly);
  doc.Classes().RebuildIds();
  const QStringList before = DescribeAdjust(sub->Items());
  // Marked before the save, because SaveToUndoStreamMasters is not told which master is about to
  // go.
  doc.Bold->MarkForDeletion();
  TMemoryStream undo;
  sub->SaveToUndoStreamMasters(undo);
  sub->DeleteMaster(doc.Bold);
  EXPECT_EQ(sub->GetItemCount(), 1);
  EXPECT_EQ(sub->Items()[0]->LayersFirst().Count(), 1);
  undo.SetPosition(0);
  sub->LoadFromUndoStreamMasters(undo);
  ASSERT_EQ(sub->GetItemCount(), 2);
  // The strings compared below show the default master only, and the second rule merely as
  // "none/none", so the returned Bold layer needs this count.
  EXPECT_EQ(sub->Items()[0]->LayersFirst().Count(), 2);
  EXPECT_EQ(DescribeAdjust(sub->Items()), before);
}

// The bytes may differ from the font's own, since order, sharing and coverage format are chosen
// anew. fontTools therefore decodes both versions and the meanings are compared. Bytes written
// here and read again, however, have to come out identical.
TEST(GPOSAdjustment, SubtablesOfRealFontsReadAndWrittenBackDecodeTheSame) {
  const QStringList fonts = {QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansSyriac-Regular.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansCham-Regular.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")};
  int compared = 0;
  for (const QString& path : fonts) {
    if (!QFileInfo::exists(path)) continue;
    const std::optional<QStringList> listing = GPOSOracle({QStringLiteral("font"), path});
    if (!listing) GTEST_SKIP() << "fontTools is not available";
    ASSERT_FALSE(listing->isEmpty());
    ASSERT_TRUE(listing->first().startsWith(QStringLiteral("glyphs "))) << listing->first().toStdString();
    // The first line is "glyphs " and the number of glyphs, which begins at position 7. The
    // document needs that many, because reading refuses ids outside the font.
    TGPOSDocument doc(listing->first().mid(7).toInt());
    // Indexed by lookup type, 1 or 2; element 0 stays empty.
    QStringList original[3], written[3];
    for (int i = 1; i < listing->size(); ++i) {
      // Each further line holds the lookup type and the subtable as hex, split by one space.
      const QStringList fields = (*listing)[i].split(QLatin1Char(' '));
      ASSERT_EQ(fields.size(), 2);
      const int type = fields[0].toInt();
      TAbstractFeatureSetLookup* lookup = nullptr;
      TAbstractFeatureSetLookupSub* sub = type == 1 ? static_cast<TAbstractFeatureSetLookupSub*>(
                                                          doc.AddSub<TGPOSSingleLookupSub>(1, &lookup))
                                                    : doc.AddSub<TGPOSPairLookupSub>(2, &lookup);
      Read(sub, QByteArray::fromHex(fields[1].toLatin1()));
      lookup->PrepareForFontSave();
      lookup->PrepareForSave();
      // A subtable that fitted in the font has to fit again. After a split, sub would hold only
      // part of the rules and the comparison would be wrong.
      ASSERT_EQ(lookup->SubTables().Count(), 1) << path.toStdString();
      if (type == 2) {
        auto* pairs = static_cast<TGPOSPairLookupSub*>(sub);
        EXPECT_GE(pairs->WrittenSizeBound(), pairs->WrittenSize()) << path.toStdString() << " subtable " << i;
      }
      const QByteArray bytes = Written(sub);
      original[type] << fields[1];
      written[type] << QString::fromLatin1(bytes.toHex());
      // A second round trip gives the same bytes.
      TAbstractFeatureSetLookup* again = nullptr;
      TAbstractFeatureSetLookupSub* sub2 = type == 1 ? static_cast<TAbstractFeatureSetLookupSub*>(
                                                           doc.AddSub<TGPOSSingleLookupSub>(1, &again))
                                                     : doc.AddSub<TGPOSPairLookupSub>(2, &again);
      Read(sub2, bytes);
      again->PrepareForFontSave();
      again->PrepareForSave();
      EXPECT_EQ(Written(sub2), bytes) << path.toStdString() << " subtable " << i;
    }
    for (int type : {1, 2}) {
      if (original[type].isEmpty()) continue;
      const QString kind = type == 1 ? QStringLiteral("single") : QStringLiteral("pair");
      // The subtables of one type go to fontTools in one run, and line k of both answers belongs
      // to the same subtable.
      const std::optional<QStringList> a = GPOSOracle({kind}, original[type]);
      const std::optional<QStringList> b = GPOSOracle({kind}, written[type]);
      ASSERT_TRUE(a && b);
      ASSERT_EQ(a->size(), original[type].size());
      EXPECT_EQ(*b, *a) << path.toStdString() << " lookup type " << type;
      compared += int(a->size());
    }
  }
  // If no font was found, or none had such subtables, the test is reported as skipped and not as
  // passed.
  if (compared == 0) GTEST_SKIP() << "no font with adjustment subtables installed";
}

TEST(GPOSPair, PlainKerningInputClassesAndRulesWithoutAClass) {
  TGPOSDocument doc;
  auto* sub = doc.AddSub<TGPOSPairLookupSub>(2);
  TGPOSPair* plain = doc.AddPair(sub, {1}, {2}, Advance(-50));
  // With false, a plain kern is an XAdvance on the first glyph and nothing else. With true,
  // XPlacement has to carry the same amount as XAdvance, as with -50 in both below. A value on the
  // second glyph rules it out.
  EXPECT_TRUE(plain->IsBasic(false));
  EXPECT_FALSE(plain->IsBasic(true));
  plain->LayersFirst().Items(0)->Value().XPlacement = -50;
  EXPECT_FALSE(plain->IsBasic(false));
  EXPECT_TRUE(plain->IsBasic(true));
  EXPECT_FALSE(doc.AddPair(sub, {3}, {4}, Advance(-5), Advance(1))->IsBasic(false));

  auto* seen = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsUser);
  doc.Classes().Add(seen);
  // Index 1 adds nothing and returns false. Index 0 collects the second glyphs of the rules, 2 and
  // 4, into the class passed in.
  EXPECT_FALSE(sub->GetInputClass(1, seen));
  EXPECT_EQ(seen->GlyphCount(), 0);
  EXPECT_TRUE(sub->GetInputClass(0, seen));
  EXPECT_EQ(DescribeAdjust(seen), QStringLiteral("[2 4]"));

  // A rule that lost a class is written by neither format and does not
  // break the writing of the others.
  auto* classes = doc.AddSub<TGPOSPairLookupSub>(2);
  doc.AddPair(classes, {1, 2}, {5, 6}, Advance(-8));
  // A rule whose second class is null, as after the class was deleted.
  classes->Items().Add(new TGPOSPair(doc.Set.get(), doc.ClassOf({3}), nullptr));
  // The format is set directly and not through DetermineSaveFormat, so that the same rules go
  // through both writers.
  classes->SetSaveFormat(TPairLookupSaveFormat::plsfClasses);
  auto* back = doc.AddSub<TGPOSPairLookupSub>(2);
  Read(back, Written(classes));
  EXPECT_EQ(DescribeAdjust(back->Items()), L({"[1 2] [5 6]:0,0,-8,0/0,0,0,0"}));
  classes->SetSaveFormat(TPairLookupSaveFormat::plsfSingle);
  auto* flat = doc.AddSub<TGPOSPairLookupSub>(2);
  Read(flat, Written(classes));
  // The class rule gives 2 * 2 = 4 glyph pairs and the incomplete rule none.
  EXPECT_EQ(flat->GetItemCount(), 4);
}

TEST(GPOSSingle, ImportMasterTakesTheSourceMastersValuesRuleByRule) {
  TGPOSDocument source;
  auto* from = source.AddSub<TGPOSSingleLookupSub>(1);
  source.AddSingle(from, {1}, Advance(10));
  source.AddSingle(from, {2}, Advance(30));
  source.AddSingle(from, {3, 4}, Advance(5));
  TGPOSDocument doc(40, true);
  auto* into = doc.AddSub<TGPOSSingleLookupSub>(1);
  // A rule the source has too: it must stay the same object and keep its default value of 7, while
  // its Bold layer takes 10 from the source.
  TGPOSSingle* kept = doc.AddSingle(into, {1}, Advance(7));
  // Paired with the source's lookup by name and type, through the set.
  doc.Set->ImportMaster(doc.Bold, *source.Set, source.Default());
  ASSERT_EQ(into->Items().Count(), 3);
  EXPECT_EQ(into->Items().Items(0), kept);
  auto value = [&](const TGPOSSingle* aRule, TFontMaster* aMaster) {
    return aRule->Layers().FindByLayer(aMaster)->Value().XAdvance;
  };
  EXPECT_EQ(value(kept, doc.Default()), 7);
  EXPECT_EQ(value(kept, doc.Bold), 10);
  // Missing rules come with a layer for every master.
  const TGPOSSingle* added = into->Items().Items(1);
  EXPECT_EQ(added->GlyphClass()->Glyph(0)->GlyphIndex(), 2);
  // The source value belongs to Bold alone, so the default master of a new rule gets a zero layer.
  EXPECT_EQ(value(added, doc.Default()), 0);
  EXPECT_EQ(value(added, doc.Bold), 30);
  const TGPOSSingle* byClass = into->Items().Items(2);
  EXPECT_EQ(byClass->GlyphClass()->Name(), from->Items().Items(2)->GlyphClass()->Name());
  EXPECT_EQ(byClass->GlyphClass()->GlyphCount(), 2);
  EXPECT_EQ(value(byClass, doc.Bold), 5);
  // A glyph this font lacks leaves its rule out.
  TGPOSDocument small(2, true);
  // A font of two glyphs has the ids 0 and 1, so the rules for 2 and for [3 4] cannot be made.
  auto* few = small.AddSub<TGPOSSingleLookupSub>(1);
  small.AddSingle(few, {1}, Advance(1));
  small.Set->ImportMaster(small.Bold, *source.Set, source.Default());
  EXPECT_EQ(few->Items().Count(), 1);
}

// A source master the rule holds no value for gives the value interpolated
// from the rule's masters, not the default master's.
TEST(GPOSAdjustment, ImportMasterInterpolatesASourceMasterTheRuleHoldsNoValueFor) {
  TGPOSDocument source(40, true);
  // Halfway between the default and Bold, and no rule is given a layer for it. The ids are rebuilt
  // because the constructor did so before this master existed.
  TFontMaster* semi = source.Masters.AddMaster(TVarTuple({0.5}));
  semi->SetName(QStringLiteral("Semibold"));
  source.Masters.RebuildIds();
  auto* singles = source.AddSub<TGPOSSingleLookupSub>(1);
  TGPOSSingle* single = source.AddSingle(singles, {1}, Advance(10));
  single->Layers().ForceMaster(source.Bold)->Value().Assign(Advance(30));
  auto* pairs = source.AddSub<TGPOSPairLookupSub>(2);
  TGPOSPair* pair = source.AddPair(pairs, {A}, {V}, Advance(-80), Advance(4));
  pair->LayersFirst().ForceMaster(source.Bold)->Value().Assign(Advance(-120));
  pair->LayersSecond().ForceMaster(source.Bold)->Value().Assign(Advance(8));

  TGPOSDocument doc(40, true);
  // Singles first and pairs second in both documents, so that the lookups are "L1" and "L2" on
  // either side and find each other by name.
  auto* intoSingles = doc.AddSub<TGPOSSingleLookupSub>(1);
  TGPOSSingle* kept = doc.AddSingle(intoSingles, {1}, Advance(7));
  auto* intoPairs = doc.AddSub<TGPOSPairLookupSub>(2);
  TGPOSPair* keptPair = doc.AddPair(intoPairs, {A}, {V}, Advance(-75));
  auto advance = [&](const TGPOSValueLayers& aLayers) { return aLayers.FindByLayer(doc.Bold)->Value().XAdvance; };
  // For semi the values lie halfway: 10 and 30 give 20, -80 and -120 give -100, 4 and 8 give 6.
  // The other two rows check that a master with its own layer is taken as it is.
  const struct {
    TFontMaster* From;
    int Single, First, Second;
  } cases[] = {{semi, 20, -100, 6}, {source.Bold, 30, -120, 8}, {source.Default(), 10, -80, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.From->Name().toStdString());
    // The same target is used three times, so each import has to replace the Bold values left by
    // the one before.
    doc.Set->ImportMaster(doc.Bold, *source.Set, c.From);
    EXPECT_EQ(advance(kept->Layers()), c.Single);
    EXPECT_EQ(advance(keptPair->LayersFirst()), c.First);
    EXPECT_EQ(advance(keptPair->LayersSecond()), c.Second);
  }
}

TEST(GPOSPair, ImportMasterTakesTheSourceMastersValuesRuleByRule) {
  TGPOSDocument source;
  TAbstractFeatureSetLookup* lookup = nullptr;
  auto* from = source.AddSub<TGPOSPairLookupSub>(2, &lookup);
  source.AddPair(from, {A}, {V}, Advance(-80), Advance(3));
  source.AddPair(from, {T}, {o}, Advance(-40));
  TGPOSPair* byClass = source.AddPair(from, {A, Aacute}, {V, W}, Advance(-20));
  // Named here because the import looks classes up by name; the numbered names from ClassOf would
  // say nothing about which class is meant.
  byClass->ClassFirst()->SetName(QStringLiteral("capsA"));
  byClass->ClassSecond()->SetName(QStringLiteral("diagonals"));
  source.AddPair(from, {T}, {30}, Advance(-1));
  // A second subtable lands in the last one this lookup has.
  auto* later = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
  source.AddPair(later, {V}, {A}, Advance(-70));

  TGPOSDocument doc(40, true);
  auto* into = doc.AddSub<TGPOSPairLookupSub>(2);
  TGPOSPair* kept = doc.AddPair(into, {A}, {V}, Advance(-75));
  doc.Set->ImportMaster(doc.Bold, *source.Set, source.Default());
  // One rule that was there, three new ones from the first source subtable and one from the
  // second.
  ASSERT_EQ(into->Items().Count(), 5);
  EXPECT_EQ(into->Items().Items(0), kept);
  auto value = [&](const TGPOSValueLayers& aLayers, TFontMaster* aMaster) {
    const TGPOSValueLayerMasterPrimary* layer = aLayers.FindByLayer(aMaster);
    return layer ? QStringLiteral("%1/%2").arg(layer->Value().XAdvance).arg(layer->Value().XPlacement)
                 : QStringLiteral("none");
  };
  // The default master keeps its own -75; only Bold takes the source's -80, and 3 on the second
  // side.
  EXPECT_EQ(value(kept->LayersFirst(), doc.Default()), QStringLiteral("-75/0"));
  EXPECT_EQ(value(kept->LayersFirst(), doc.Bold), QStringLiteral("-80/0"));
  EXPECT_EQ(value(kept->LayersSecond(), doc.Bold), QStringLiteral("3/0"));
  // Missing rules come with a value for every master on both sides.
  const TGPOSPair* added = into->Items().Items(1);
  EXPECT_EQ(DescribeAdjust(added->ClassFirst()) + QLatin1Char(' ') + DescribeAdjust(added->ClassSecond()), QStringLiteral("4 7"));
  EXPECT_EQ(value(added->LayersFirst(), doc.Default()), QStringLiteral("0/0"));
  EXPECT_EQ(value(added->LayersFirst(), doc.Bold), QStringLiteral("-40/0"));
  EXPECT_EQ(value(added->LayersSecond(), doc.Default()), QStringLiteral("0/0"));
  // Classes are matched and made by name, of this font's glyphs.
  const TGPOSPair* classes = into->Items().Items(2);
  EXPECT_EQ(classes->ClassFirst()->Name(), QStringLiteral("capsA"));
  EXPECT_EQ(classes->ClassSecond()->Name(), QStringLiteral("diagonals"));
  EXPECT_EQ(DescribeAdjust(classes->ClassFirst()) + QLatin1Char(' ') + DescribeAdjust(classes->ClassSecond()),
            QStringLiteral("[1 2] [5 6]"));
  // The new class holds this document's glyph objects. Pointers to the source's glyphs would
  // dangle once that document is gone.
  EXPECT_EQ(classes->ClassFirst()->Glyph(0), doc.Glyph(A));
  EXPECT_EQ(value(classes->LayersFirst(), doc.Bold), QStringLiteral("-20/0"));
  EXPECT_EQ(DescribeAdjust(into->Items().Items(3)->ClassSecond()), QStringLiteral("30"));
  EXPECT_EQ(DescribeAdjust(into->Items().Items(4)->ClassFirst()), QStringLiteral("5"));
  EXPECT_EQ(value(into->Items().Items(4)->LayersFirst(), doc.Bold), QStringLiteral("-70/0"));
  // Importing again finds every rule and adds none.
  doc.Set->ImportMaster(doc.Bold, *source.Set, source.Default());
  EXPECT_EQ(into->Items().Count(), 5);

  // A side whose glyphs this font lacks leaves its rule out.
  TGPOSDocument small(6, true);
  auto* few = small.AddSub<TGPOSPairLookupSub>(2);
  small.AddPair(few, {1}, {2}, Advance(1));
  small.Set->ImportMaster(small.Bold, *source.Set, source.Default());
  // The imported rules show zeros because DescribeAdjust prints the default master; the -80 is in
  // the Bold layer checked next.
  EXPECT_EQ(DescribeAdjust(few->Items()), L({"1 2:0,0,1,0/0,0,0,0", "1 5:0,0,0,0/0,0,0,0", "5 1:0,0,0,0/0,0,0,0"}));
  EXPECT_EQ(value(few->Items().Items(1)->LayersFirst(), small.Bold), QStringLiteral("-80/0"));
  // A lookup without subtables takes nothing.
  TGPOSDocument bare(40, true);
  TAbstractFeatureSetLookup* empty = bare.Set->AddLookup(2);
  // Given the source lookup's name by hand, so that the two are paired and the missing subtable is
  // what stops the import.
  empty->SetName(QStringLiteral("L1"));
  bare.Set->ImportMaster(bare.Bold, *source.Set, source.Default());
  EXPECT_EQ(empty->SubTables().Count(), 0);
}
