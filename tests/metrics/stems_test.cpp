/*
 * Checks how stem widths are named, stored, interpolated, turned into snap arrays and streamed.
 * Definitions and widths live apart: a definition carries the ID, and a TStemValues map holds the
 * number under that ID. The plain tests build both by hand and pass them to TStemsCore. The
 * fixture tests go through TStemsFont, which holds separate widths for the masters and a standard
 * stem for an orientation.
 */
#include <gtest/gtest.h>

#include "foundation/classes.streams.h"
#include "metrics/stems.font.h"
#include "metricstestfonts.h"

using namespace qm;
using qm::testing::TLEBytes;
using qm::testing::TMastersFixture;

namespace {

// The empty name makes AddNew generate one. The returned pointer is used after further additions,
// so a definition must keep its address while the list grows.
TStemDef* AddStem(TStemDefs& aDefs, TStemValues& aValues, TStemOrientation aOrientation, double aWidth) {
  TStemDef* def = aDefs.AddNew(aOrientation, QString());
  aValues.SetValue(def->ID(), aWidth);
  return def;
}

}  // namespace

// The number in a generated name counts the earlier definitions of the same orientation, so the
// first horizontal stem is hStem0 although two vertical ones precede it.
TEST(StemDefinitions, GeneratedNamesCountTheOrientation) {
  TStemDefs defs;
  EXPECT_EQ(defs.AddNew(TStemOrientation::soVertical, QString())->Name, QStringLiteral("vStem0"));
  EXPECT_EQ(defs.AddNew(TStemOrientation::soVertical, QString())->Name, QStringLiteral("vStem1"));
  EXPECT_EQ(defs.AddNew(TStemOrientation::soHorizontal, QString())->Name, QStringLiteral("hStem0"));
  EXPECT_EQ(defs.AddNew(TStemOrientation::soHorizontal, QStringLiteral("Bar"))->Name, QStringLiteral("Bar"));
  TStemDef unnamed;
  unnamed.Orientation = TStemOrientation::soHorizontal;
  EXPECT_EQ(unnamed.DisplayName(), QStringLiteral("Horizontal stem"));
  EXPECT_EQ(TStemsCore::RoleName(TStemRole::srNone), QString());
  EXPECT_EQ(TStemsCore::RoleName(TStemRole::srHairline), QStringLiteral("hairline"));
  TStemValues values;
  try {
    values.GetValue(QStringLiteral("{x}"));
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Stems: no value for definition {x}"));
  }
}

// Closeness is relative to the em. The step from 80 to 81 is 1 thousandth of an em at 1000 units
// but about 0.49 at 2048, so 81 survives only in the first case. In the fourth case 80.5 collapses
// into 80, and 80.9 is then compared with 80; measured against 80.5 it would be lost too.
TEST(StemSnap, StaticArraysCollapseNearWidths) {
  struct Case {
    QVector<double> widths;
    int32_t upm;
    QVector<double> expected;
  } cases[] = {
      {{80, 80.4, 81}, 1000, {80, 81}},
      {{80, 80.4, 81}, 2048, {80}},
      {{81, 80, 80.4}, 1000, {80, 81}},  // sorted first
      {{80, 80.5, 80.9, 81.6}, 1000, {80, 80.9, 81.6}},  // against the last width kept
      {{80, 80.4}, 0, {80, 80.4}},  // a units per em of 0 counts as 1
      {{}, 1000, {}},
  };
  for (const Case& c : cases) {
    TStemDefs defs;
    TStemValues values;
    for (double w : c.widths) AddStem(defs, values, TStemOrientation::soVertical, w);
    // If this width leaked into the vertical snap, the empty case would show it.
    AddStem(defs, values, TStemOrientation::soHorizontal, 80.2);  // the other orientation
    int dropped = -1;
    EXPECT_EQ(TStemsCore::ToStaticStemSnap(defs, values, TStemOrientation::soVertical, c.upm, dropped), c.expected)
        << c.upm;
    EXPECT_EQ(dropped, 0);
  }
}

TEST(StemSnap, TwelveEntriesInDefinitionOrderAndNoScopedStems) {
  TStemDefs defs;
  TStemValues values;
  // Widths fall from 200 to 70, the reverse of sorted order. The limit keeps the first twelve
  // defined, 200 to 90, and returns them ascending; keeping the twelve smallest would lose 200 and
  // 190 instead.
  for (int i = 0; i < 14; ++i) AddStem(defs, values, TStemOrientation::soVertical, 200 - 10 * i);
  TStemDef* scoped = AddStem(defs, values, TStemOrientation::soVertical, 5);
  scoped->Scope.CaseFilter = TGlyphCaseFilter::gcfLower;
  int dropped = 0;
  const QVector<double> snap = TStemsCore::ToStaticStemSnap(defs, values, TStemOrientation::soVertical, 1000, dropped);
  ASSERT_EQ(snap.size(), 12);
  EXPECT_EQ(dropped, 2);
  EXPECT_EQ(snap.first(), 90);  // 80 and 70, defined last, are the ones dropped
  EXPECT_EQ(snap.last(), 200);

  TStemDefs few;
  TStemValues defaults, bold;
  // The two stems of default width 60 both stay, because bold pulls them apart to 60 and 75. The
  // sorted defaults fix the column order, and the master rows follow it.
  TStemDef* a = AddStem(few, defaults, TStemOrientation::soHorizontal, 90);
  TStemDef* b = AddStem(few, defaults, TStemOrientation::soHorizontal, 60);
  TStemDef* c = AddStem(few, defaults, TStemOrientation::soHorizontal, 60);
  bold.SetValue(a->ID(), 120);
  bold.SetValue(c->ID(), 75);
  // Bold has no width for the second stem, so its row takes the default 60 there. The null master
  // repeats the whole default row, which keeps the rows equally long.
  const TVariableStemSnap v =
      TStemsCore::BuildVariableStemSnap(few, defaults, {&bold, nullptr}, TStemOrientation::soHorizontal, 1000);
  EXPECT_EQ(v.Default, (QVector<double>{60, 60, 90}));
  EXPECT_EQ(v.DefIDs, (QStringList{b->ID(), c->ID(), a->ID()}));
  ASSERT_EQ(v.Masters.size(), 2);
  EXPECT_EQ(v.Masters[0], (QVector<double>{60, 75, 120}));
  EXPECT_EQ(v.Masters[1], v.Default);
  EXPECT_EQ(v.Dropped, 0);
}

TEST(StemSnap, ImportReusesImportedDefinitions) {
  TStemDefs defs;
  TStemValues values;
  TStemDef* native = defs.AddNew(TStemOrientation::soVertical, QStringLiteral("Mine"));
  // The definition made by hand is passed over and two new ones are added. A width of 0 still gets
  // a definition, so the returned IDs line up with the input, but no value is stored for it.
  const QStringList first = TStemsCore::FromStemSnap(defs, values, TStemOrientation::soVertical, {0, 90});
  ASSERT_EQ(first.size(), 2);
  EXPECT_EQ(defs.Count(), 3);
  EXPECT_NE(first[0], native->ID());
  EXPECT_FALSE(values.Contains(first[0]));
  EXPECT_EQ(values.GetValue(first[1]), 90);
  EXPECT_EQ(defs.FindByID(first[1])->Origin, TStemOrigin::stoImported);
  EXPECT_EQ(defs.FindByID(first[1])->Name, QStringLiteral("vStem2"));
  // The first imported definition serves again, so the count stays at 3, and IDs come back only
  // for the widths passed in.
  const QStringList second = TStemsCore::FromStemSnap(defs, values, TStemOrientation::soVertical, {70});
  EXPECT_EQ(second, QStringList{first[0]});
  EXPECT_EQ(defs.Count(), 3);
  EXPECT_EQ(values.GetValue(first[1]), 90);  // beyond the snap array: untouched
}

TEST(StemValues, InterpolateLeavesZeroScalarsOut) {
  TStemValues base, master, other, result;
  base.SetValue(QStringLiteral("a"), 80);
  master.SetValue(QStringLiteral("a"), 120);
  master.SetValue(QStringLiteral("only"), 1);
  other.SetValue(QStringLiteral("a"), 1000);
  // 80 + 0.25 x (120 - 80) = 90. The result has the keys of the base, so a value found only in a
  // master is left out.
  TStemsCore::Interpolate(&base, {&master, &other}, {0.25, 0}, result);
  EXPECT_DOUBLE_EQ(result.GetValue(QStringLiteral("a")), 90);
  EXPECT_FALSE(result.Contains(QStringLiteral("only")));
  TStemsCore::Interpolate(&base, {&master}, {0}, result);
  EXPECT_DOUBLE_EQ(result.GetValue(QStringLiteral("a")), 80);
}

TEST(StemStreams, LayoutAndErrors) {
  TStemDefs defs;
  TStemDef* def = defs.AddNew(TStemOrientation::soHorizontal, QStringLiteral("H"));
  def->Role = TStemRole::srStandard;
  def->Origin = TStemOrigin::stoDetected;
  TMemoryStream stream;
  defs.SaveToStream(stream);
  EXPECT_EQ(stream.Bytes(), TLEBytes()
                                .I32(1)
                                .I32(1)
                                .Str(def->ID())
                                .Str(QStringLiteral("H"))
                                .I32(1)
                                .I32(1)
                                .I32(2)
                                .Bool(false)
                                .EmptyScope()
                                .Bytes());
  TStemValues values;
  values.SetValue(QStringLiteral("w"), 80.5);
  TMemoryStream valueStream;
  values.SaveToStream(valueStream);
  EXPECT_EQ(valueStream.Bytes(), TLEBytes().I32(1).Str(QStringLiteral("w")).Dbl(80.5).Bytes());

  // The first string after version and count is the definition ID. Its length is checked before
  // its characters are read: otherwise these short streams would end in a read error, not a format
  // error.
  struct Case {
    QByteArray bytes;
    const char* message;
  } cases[] = {
      {TLEBytes().I32(2).Bytes(), "Stems: unsupported definition stream version 2"},
      {TLEBytes().I32(1).I32(1).I32(-1).Bytes(), "Stems: invalid string length -1"},
      {TLEBytes().I32(1).I32(1).I32(16777217).Bytes(), "Stems: invalid string length 16777217"},
  };
  for (const Case& c : cases) {
    TMemoryStream bad(c.bytes);
    try {
      defs.LoadFromStream(bad);
      ADD_FAILURE() << c.message;
    } catch (const EStreamFormatError& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
    }
  }
  TMemoryStream truncated(stream.Bytes().left(20));
  EXPECT_THROW(defs.LoadFromStream(truncated), EReadError);
}

namespace {

class StemsFont : public ::testing::Test, public TMastersFixture {
 protected:
  // Base classes are constructed before members, so the masters exist when stems takes the raw
  // pointer, and stems is destroyed before them.
  TStemsFont stems{masters.get()};
};

}  // namespace

// For an orientation, StandardDef tries the chosen ID, then a definition with the standard role,
// then the first one without a scope. The steps below remove these one by one until null is left.
TEST_F(StemsFont, StandardDefinitionFallsBack) {
  TStemDef* first = stems.Defs().AddNew(TStemOrientation::soVertical, QString());
  TStemDef* second = stems.Defs().AddNew(TStemOrientation::soVertical, QString());
  TStemDef* horizontal = stems.Defs().AddNew(TStemOrientation::soHorizontal, QString());
  EXPECT_EQ(stems.StandardDef(TStemOrientation::soVertical), first);
  second->Role = TStemRole::srStandard;
  EXPECT_EQ(stems.StandardDef(TStemOrientation::soVertical), second);
  stems.SetStandard(first);
  EXPECT_EQ(stems.StandardDef(TStemOrientation::soVertical), first);
  EXPECT_TRUE(stems.IsStandard(first));
  stems.SetStandardID(TStemOrientation::soVertical, horizontal->ID());  // wrong orientation: ignored
  EXPECT_EQ(stems.StandardDef(TStemOrientation::soVertical), second);
  stems.DeleteDef(second);
  EXPECT_EQ(stems.StandardDef(TStemOrientation::soVertical), first);
  first->Scope.Suffix = QStringLiteral("sc");
  EXPECT_EQ(stems.StandardDef(TStemOrientation::soVertical), nullptr);
}

TEST_F(StemsFont, MaterializeInterpolatesOnlyAwayFromPrimaryMasters) {
  TStemDef* def = stems.Defs().AddNew(TStemOrientation::soVertical, QString());
  TFontMaster* bold = AddMaster(1, 500, 700);
  TFontMaster* light = AddMaster(-1, 500, 700);
  stems.SetValue(def, bold, 160);
  TLayerInterpolated middle(TVarTuple{0.5});
  TStemValues values;
  // Interpolation needs the default master as its base. Once that holds 80, the halfway layer gets
  // 80 + 0.5 x (160 - 80) = 120.
  stems.Materialize(&middle, values);
  EXPECT_EQ(values.Count(), 0);  // the default master has no widths
  stems.SetValue(def, Default(), 80);
  stems.Materialize(&middle, values);
  EXPECT_DOUBLE_EQ(values.GetValue(def->ID()), 120);
  stems.Materialize(light, values);  // a primary master without widths
  EXPECT_EQ(values.Count(), 0);
  bold->SetEnabled(false);
  stems.Materialize(&middle, values);
  EXPECT_DOUBLE_EQ(values.GetValue(def->ID()), 80);
  double standard = 0;
  EXPECT_TRUE(stems.StandardValue(Default(), TStemOrientation::soVertical, standard));
  EXPECT_EQ(standard, 80);
  EXPECT_FALSE(stems.StandardValue(Default(), TStemOrientation::soHorizontal, standard));
  double largest = 0;
  EXPECT_FALSE(stems.LargestValue(light, largest));
}

TEST_F(StemsFont, MissingValueCountCountsPrimaryMasters) {
  int masterCount = -1;
  EXPECT_EQ(stems.MissingValueCount(masterCount), 0);
  EXPECT_EQ(masterCount, 0);
  TFontMaster* bold = AddMaster(1, 500, 700);
  TFontMaster* intermediate = AddMaster(0.5, 500, 700);
  // Counting the intermediate master would give 5: its own 3 missing widths on top of the 2 that
  // bold lacks. The scoped stem counts like the others.
  masters->ForceIntermediate(intermediate);
  QVector<TStemDef*> defs;
  for (int i = 0; i < 3; ++i) defs << stems.Defs().AddNew(TStemOrientation::soVertical, QString());
  defs[2]->Scope.Suffix = QStringLiteral("sc");
  for (TStemDef* def : defs) stems.SetValue(def, Default(), 80);
  stems.SetValue(defs[0], bold, 100);
  EXPECT_EQ(stems.MissingValueCount(masterCount), 2);
  EXPECT_EQ(masterCount, 1);
}

TEST_F(StemsFont, ProjectStreamByMasterPosition) {
  TFontMaster* bold = AddMaster(1, 500, 700);
  TFontMaster* black = AddMaster(-1, 500, 700);
  TStemDef* v = stems.Defs().AddNew(TStemOrientation::soVertical, QString());
  TStemDef* gone = stems.Defs().AddNew(TStemOrientation::soHorizontal, QString());
  stems.SetValue(v, Default(), 80);
  stems.SetValue(v, bold, 120);
  stems.SetValue(v, black, 60);
  stems.SetValue(gone, Default(), 30);
  stems.SetStandard(gone);
  stems.SetStandard(v);
  stems.Defs().Remove(gone);  // stale values and standard id, pruned on save
  TMemoryStream stream;
  // Saving also changes the object being saved. The removed definition's leftovers are pruned, so
  // the horizontal standard ID is empty afterwards and the default master holds one value instead
  // of two.
  stems.SaveToProjectStream(stream);
  EXPECT_TRUE(stems.GetStandardID(TStemOrientation::soHorizontal).isEmpty());
  EXPECT_EQ(stems.StoredValuesOf(Default()).Count(), 1);

  const QByteArray head = TLEBytes().I32(1).Str(v->ID()).Str(QString()).Bytes();
  EXPECT_EQ(stream.Bytes().left(head.size()), head);
  TStemsFont read(masters.get());
  stream.SetPosition(0);
  read.LoadFromProjectStream(stream);
  TMemoryStream again;
  read.SaveToProjectStream(again);
  EXPECT_EQ(again.Bytes(), stream.Bytes());
  EXPECT_EQ(read.GetStandardID(TStemOrientation::soVertical), v->ID());

  // This font has two masters where the stream was written with three. The master at index 1 still
  // gets its 120, and the surplus widths must be read past, or data following in the stream would
  // be read from the wrong place.
  TMastersFixture two;
  two.AddMaster(1, 500, 700);
  TStemsFont fewer(two.masters.get());
  stream.SetPosition(0);
  fewer.LoadFromProjectStream(stream);
  double width = 0;
  EXPECT_TRUE(fewer.TryGetValue(fewer.Defs().Item(0), two.masters->Items(1), width));
  EXPECT_EQ(width, 120);
  EXPECT_EQ(stream.Position(), stream.Size());

  TMemoryStream bad(TLEBytes().I32(3).Bytes());
  try {
    read.LoadFromProjectStream(bad);
    ADD_FAILURE();
  } catch (const EStreamFormatError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Stems: unsupported font stream version 3"));
  }
}

TEST_F(StemsFont, MergingTwiceMatchesByNameAndScope) {
  TMastersFixture source;
  TStemsFont sourceStems(source.masters.get());
  TStemDef* s = sourceStems.Defs().AddNew(TStemOrientation::soHorizontal, QStringLiteral("Bar"));
  sourceStems.SetValue(s, source.Default(), 70);
  sourceStems.SetStandard(s);
  TFontMaster* target = AddMaster(1, 500, 700);
  stems.MergeMasterFrom(&sourceStems, source.Default(), target);
  ASSERT_EQ(stems.Defs().Count(), 1);
  EXPECT_NE(stems.Defs().Item(0)->ID(), s->ID());
  EXPECT_EQ(stems.GetStandardID(TStemOrientation::soHorizontal), stems.Defs().Item(0)->ID());
  sourceStems.SetValue(s, source.Default(), 75);
  // The IDs of the two fonts differ, so matching by ID would add a duplicate here. Matched by name
  // and scope, the definition stays single and its width goes from 70 to 75.
  stems.MergeMasterFrom(&sourceStems, source.Default(), target);
  EXPECT_EQ(stems.Defs().Count(), 1);
  double width = 0;
  EXPECT_TRUE(stems.TryGetValue(stems.Defs().Item(0), target, width));
  EXPECT_EQ(width, 75);
}
