/*
 * Checks how a font keeps alignment zones: one list of definitions, plus a set of values per
 * master keyed by definition ID. The built-in zones take their positions from the master's
 * metrics, so writing a zone can change the master, and restoring a zone may have to restore the
 * master too. On that base the tests cover interpolation between masters, the project and undo
 * streams, import and export of blue values, merging from another font, and combining values over
 * several masters. Many checks index the definition list, where the three built-ins come first and
 * added zones follow.
 */
#include <gtest/gtest.h>

#include "foundation/classes.streams.h"
#include "metrics/alignmentmetrics.font.h"
#include "metricstestfonts.h"
#include "variations/variations.interpolators.h"

using namespace qm;
using qm::testing::TMastersFixture;

namespace {

// Joins the gtest fixture with the helper that owns the masters, so each test starts with a
// default master and a zone list holding just the built-ins.
class ZonesFont : public ::testing::Test, public TMastersFixture {
 protected:
  // Base classes are constructed before members, so masters already exists when its pointer is
  // taken here. On teardown zones goes first, while the masters are still alive.
  TAlignmentMetricsFont zones{masters.get()};
  // Looked up at each call and not cached, so it also works after a test has cleared and reloaded
  // the definitions.
  TAlignmentMetricDef* XHeight() { return zones.Defs().FindProxy(TAlignmentProxy::apXHeight); }
  TAlignmentMetricDef* Baseline() { return zones.Defs().FindProxy(TAlignmentProxy::apBaseline); }
  QByteArray Saved() {
    TMemoryStream stream;
    zones.SaveToProjectStream(stream);
    return stream.Bytes();
  }
};

}  // namespace

TEST_F(ZonesFont, BuiltInsReadAndWriteTheMasterMetrics) {
  EXPECT_EQ(zones.Defs().Count(), 3);
  // Nothing is stored yet; the x-height of 500 read below comes straight from the master.
  EXPECT_FALSE(zones.HasStoredValues());
  EXPECT_EQ(zones.GetValue(XHeight(), Default()), TAlignmentMetricValue::Make(500, 0));

  // A built-in value is split on writing. The position 520 goes to the master's xHeight, and the
  // zone store keeps only the overshoot, with 0 as its position. Reading joins the two again.
  zones.SetValue(XHeight(), Default(), {520, 12});
  EXPECT_EQ(Default()->Metrics().xHeight, 520);
  EXPECT_EQ(zones.StoredValuesOf(Default()).GetValue(XHeight()->ID()), TAlignmentMetricValue::Make(0, 12));
  EXPECT_EQ(zones.GetValue(XHeight(), Default()), TAlignmentMetricValue::Make(520, 12));
  // The baseline always reads 0.
  zones.SetValue(Baseline(), Default(), {33, -10});
  // The written position 33 is dropped, while the overshoot of -10 is kept.
  EXPECT_EQ(zones.GetValue(Baseline(), Default()), TAlignmentMetricValue::Make(0, -10));

  // A detached copy keeps its positions to itself until assigned back.
  TAlignmentMetricsFont copy(masters.get());
  copy.SetDetached(true);
  copy.Assign(&zones);
  TAlignmentMetricDef* copyX = copy.Defs().FindProxy(TAlignmentProxy::apXHeight);
  // Assign keeps the definition IDs. Values are stored under these IDs, so new ones would cut the
  // copied values off from their zones.
  EXPECT_EQ(copyX->ID(), XHeight()->ID());
  copy.SetValue(copyX, Default(), {540, 14});
  EXPECT_EQ(Default()->Metrics().xHeight, 520);
  EXPECT_EQ(copy.ProxyPosition(TAlignmentProxy::apXHeight, Default()), 540);
  // The receiving font is not detached, so taking over the copy's position of 540 also writes it
  // to the master.
  zones.Assign(&copy);
  EXPECT_EQ(Default()->Metrics().xHeight, 540);
  EXPECT_EQ(zones.GetValue(XHeight(), Default()), TAlignmentMetricValue::Make(540, 14));
}

TEST_F(ZonesFont, NewMastersStartInterpolated) {
  TAlignmentMetricDef* zone = zones.Defs().AddNew(TAlignmentMetricKind::amkAscender, QString());
  zones.SetValue(zone, Default(), {700, 10});
  TFontMaster* bold = AddMaster(1, 540, 720);
  zones.SetValue(zone, bold, {740, 20});
  TAlignmentMetricValues at;
  // A quarter of the way from default to bold the position is 700 + 0.25 * 40 = 710, and the
  // overshoot is 10 + 0.25 * 10 = 12.5.
  zones.InterpolateValuesAt(TVarTuple{0.25}, nullptr, at);
  EXPECT_EQ(at.GetValue(zone->ID()), TAlignmentMetricValue::Make(710, 12));  // 12.5 to even
  // An interpolated layer takes the interpolated x-height.
  TLayerInterpolated layer(TVarTuple{0.5});
  TAlignmentMetricValues materialized;
  // Halfway between the masters, the built-in gets its position from their x-heights, (500 + 540)
  // / 2 = 520. The added zone gets 720 and 15 from its stored values.
  zones.Materialize(&layer, materialized);
  EXPECT_EQ(materialized.GetValue(XHeight()->ID()).Position, 520);
  EXPECT_EQ(materialized.GetValue(zone->ID()), TAlignmentMetricValue::Make(720, 15));
  // A master added later starts from the sets there are, not empty.
  TFontMaster* light = AddMaster(-1, 480, 690);
  // The new master sits at -1, on the other side of the default from bold, and takes the default's
  // values as they are. Carrying the slope on past the default would have given 660 and 0.
  EXPECT_EQ(zones.GetValue(zone, light), TAlignmentMetricValue::Make(700, 10));

  // A disabled master adds nothing.
  TAlignmentMetricsFont fresh(masters.get());
  TAlignmentMetricDef* freshZone = fresh.Defs().AddNew(TAlignmentMetricKind::amkTop, QString());
  fresh.SetValue(freshZone, Default(), {800, 0});
  fresh.SetValue(freshZone, bold, {900, 0});
  // With bold still enabled, the halfway point would read 850. Disabled, it leaves the default's
  // 800 alone, although its stored value is still there.
  bold->SetEnabled(false);
  fresh.InterpolateValuesAt(TVarTuple{0.5}, nullptr, at);
  EXPECT_EQ(at.GetValue(freshZone->ID()).Position, 800);
}

TEST_F(ZonesFont, ProjectStreamRoundTripsAndPrunes) {
  TFontMaster* bold = AddMaster(1, 540, 720);
  TAlignmentMetricDef* keep = zones.Defs().AddNew(TAlignmentMetricKind::amkDescender, QStringLiteral("Desc"));
  TAlignmentMetricDef* gone = zones.Defs().AddNew(TAlignmentMetricKind::amkCustom, QStringLiteral("Gone"));
  zones.SetValue(keep, Default(), {-200, -10});
  zones.SetValue(gone, Default(), {5, 5});
  zones.SetValue(keep, bold, {-210, -12});
  zones.SetValue(XHeight(), bold, {540, 11});
  // The ID is copied first because the definition must not be touched once it has been deleted.
  const QString goneID = gone->ID();
  zones.Defs().Delete(zones.Defs().IndexOf(gone));
  zones.BlueScale = 0.0625;
  const QByteArray first = Saved();
  // The value of the deleted zone must be gone from the master's set by the time the font has been
  // saved, so no orphaned entry stays behind.
  EXPECT_FALSE(zones.StoredValuesOf(Default()).Contains(goneID));
  // Version, BlueFuzz, BlueShift, BlueScale, then the definitions; the
  // master count and one value set per master close it.
  TMemoryStream defsOnly;
  zones.Defs().SaveToStream(defsOnly);
  // Three 32-bit integers and one double make 4 + 4 + 4 + 8 = 20 bytes, the offset at which the
  // definitions start below. All numbers are little-endian. Changing this layout breaks the
  // reading of saved projects unless the version changes with it.
  const QByteArray head = qm::testing::TLEBytes().I32(1).I32(1).I32(7).Dbl(0.0625).Bytes();
  EXPECT_EQ(first.left(20), head);
  EXPECT_EQ(first.mid(20, defsOnly.Size()), defsOnly.Bytes());
  EXPECT_EQ(first.mid(20 + defsOnly.Size(), 4), qm::testing::TLEBytes().I32(2).Bytes());

  TAlignmentMetricsFont read(masters.get());
  TMemoryStream stream(first);
  read.LoadFromProjectStream(stream);
  EXPECT_EQ(read.BlueScale, 0.0625);
  EXPECT_EQ(read.Defs().Count(), 4);
  // The definition is looked up again by ID because keep belongs to the list of the other font
  // object.
  EXPECT_EQ(read.GetValue(read.Defs().FindByID(keep->ID()), bold), TAlignmentMetricValue::Make(-210, -12));
  TMemoryStream again;
  read.SaveToProjectStream(again);
  // Loading and saving again has to reproduce every byte, so nothing may be lost, reordered or
  // given a new ID on the way.
  EXPECT_EQ(again.Bytes(), first);

  // A font with one master keeps the first set only.
  TMastersFixture single;
  TAlignmentMetricsFont fewer(single.masters.get());
  TMemoryStream stream2(first);
  fewer.LoadFromProjectStream(stream2);
  // The stream holds two value sets. The first goes to the only master here, and the second has no
  // master to go to.
  EXPECT_EQ(fewer.GetValue(fewer.Defs().FindByID(keep->ID()), single.Default()),
            TAlignmentMetricValue::Make(-200, -10));

  // The stream contains nothing but a version number, so the version has to be rejected before any
  // other field is read.
  TMemoryStream bad(qm::testing::TLEBytes().I32(2).Bytes());
  try {
    read.LoadFromProjectStream(bad);
    // Reached only if the load did not throw; without it the test would pass silently in that
    // case.
    ADD_FAILURE();
  } catch (const EStreamFormatError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("AlignmentMetrics: unsupported font stream version 2"));
  }
}

TEST_F(ZonesFont, LoadingSeedsAscenderZonesAtZero) {
  Default()->MetricsEx().Ascender = 750;
  Default()->MetricsEx().Descender = -250;
  TAlignmentMetricDef* asc = zones.Defs().AddNew(TAlignmentMetricKind::amkAscender, QString());
  TAlignmentMetricDef* desc = zones.Defs().AddNew(TAlignmentMetricKind::amkDescender, QString());
  TAlignmentMetricDef* placed = zones.Defs().AddNew(TAlignmentMetricKind::amkAscender, QStringLiteral("Placed"));
  // Three starting points: asc has an overshoot but sits at 0, desc is never given a value, and
  // placed has a position other than 0. Loading moves the first two to the master's 750 and -250,
  // and keeps the overshoot of 10 for asc. The third stays at 10.
  zones.SetValue(asc, Default(), {0, 10});
  zones.SetValue(placed, Default(), {10, 10});
  TMemoryStream stream(Saved());
  TAlignmentMetricsFont read(masters.get());
  read.LoadFromProjectStream(stream);
  // The definitions come from zones, not from read. They still work as keys because the stream
  // preserves their IDs.
  EXPECT_EQ(read.GetValue(asc, Default()), TAlignmentMetricValue::Make(750, 10));
  EXPECT_EQ(read.GetValue(desc, Default()), TAlignmentMetricValue::Make(-250, 0));
  EXPECT_EQ(read.GetValue(placed, Default()), TAlignmentMetricValue::Make(10, 10));
}

TEST_F(ZonesFont, UndoStreamCarriesTheMasterMetrics) {
  zones.SetValue(XHeight(), Default(), {510, 10});
  TMemoryStream stream;
  zones.SaveToUndoStream(stream);
  // Spoils the master metrics after saving, so the values checked below can only have come from
  // the stream.
  Default()->Metrics().xHeight = 1;
  Default()->Metrics().CapHeight = 2;
  zones.Clear();
  // Writing left the position at the end of the stream, so it has to be rewound before reading.
  stream.SetPosition(0);
  zones.LoadFromUndoStream(stream);
  EXPECT_EQ(Default()->Metrics().xHeight, 510);
  // The cap height was never set through a zone, yet it returns too: the undo stream saves the
  // master's metrics along with the stored values.
  EXPECT_EQ(Default()->Metrics().CapHeight, 700);
  EXPECT_EQ(zones.GetValue(XHeight(), Default()), TAlignmentMetricValue::Make(510, 10));
  // Loading has to consume exactly what was saved. Reading less would leave bytes behind for
  // whatever follows in the same stream.
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(ZonesFont, FactsOfGlyphs) {
  // One row per rule. A small-caps suffix outranks the letter's category, so "b.sc" is small caps
  // although it is given as uppercase. Everything after the first dot counts as suffixes, which is
  // why "alt.pcap" still yields small caps, while the lone dot of "b." yields none. Common,
  // inherited, unknown and absent scripts all give an empty tag. Case is only told for letters;
  // figures, marks and the rest stay at any.
  struct Case {
    const char* name;
    TGeneralCategory category;
    TOpenTypeScriptTag script;
    TGlyphCaseFilter caseFilter;
    TGlyphCategoryFilter categoryFilter;
    const char* suffixes;
    const char* scriptTag;
  } cases[] = {
      {"b.sc", TGeneralCategory::gcUppercaseLetter, ScriptTag("latn"), TGlyphCaseFilter::gcfSmallCaps,
       TGlyphCategoryFilter::gcaLetter, "sc", "latn"},
      {"b.", TGeneralCategory::gcLowercaseLetter, ScriptCommon, TGlyphCaseFilter::gcfLower,
       TGlyphCategoryFilter::gcaLetter, "", ""},
      {"x.alt.pcap", TGeneralCategory::gcLowercaseLetter, ScriptTag("deva"), TGlyphCaseFilter::gcfSmallCaps,
       TGlyphCategoryFilter::gcaLetter, "alt.pcap", "dev2"},
      {"A", TGeneralCategory::gcUppercaseLetter, ScriptUnknown, TGlyphCaseFilter::gcfUpper,
       TGlyphCategoryFilter::gcaLetter, "", ""},
      {"glyph7", TGeneralCategory::gcUnassigned, ScriptNone, TGlyphCaseFilter::gcfAny, TGlyphCategoryFilter::gcaAny,
       "", ""},
      {"one", TGeneralCategory::gcDecimalNumber, ScriptCommon, TGlyphCaseFilter::gcfAny,
       TGlyphCategoryFilter::gcaFigure, "", ""},
      {"acutecomb", TGeneralCategory::gcNonspacingMark, ScriptInherited, TGlyphCaseFilter::gcfAny,
       TGlyphCategoryFilter::gcaMark, "", ""},
      {"hyphen", TGeneralCategory::gcDashPunctuation, ScriptCommon, TGlyphCaseFilter::gcfAny,
       TGlyphCategoryFilter::gcaPunctuation, "", ""},
      {"space", TGeneralCategory::gcSpaceSeparator, ScriptCommon, TGlyphCaseFilter::gcfAny,
       TGlyphCategoryFilter::gcaOther, "", ""},
  };
  for (const Case& c : cases) {
    const TGlyphFacts facts = TAlignmentMetricsFont::FactsFor(c.script, c.category, QString::fromLatin1(c.name));
    EXPECT_EQ(facts.CaseFilter, c.caseFilter) << c.name;
    EXPECT_EQ(facts.Category, c.categoryFilter) << c.name;
    EXPECT_EQ(facts.Suffixes, QString::fromLatin1(c.suffixes)) << c.name;
    EXPECT_EQ(facts.ScriptTag, QString::fromLatin1(c.scriptTag)) << c.name;
    EXPECT_EQ(facts.Name, QString::fromLatin1(c.name));
  }
  // Both directions prefer the newer Indic tags: "beng" leads to the script of "bng2", just as
  // "deva" above comes out as "dev2".
  EXPECT_EQ(TAlignmentMetricsFont::ScriptEnumOf(QStringLiteral("beng")), ScriptTag("bng2"));
  EXPECT_EQ(TAlignmentMetricsFont::ScriptEnumOf(QString()), ScriptNone);
}

TEST_F(ZonesFont, ImportBlueValuesMapsOntoTheBuiltIns) {
  // Blue values come in pairs of lower and upper edge. The first pair, -15 to 0, ends at 0 and
  // becomes the baseline with an overshoot of -15. The pair 500 to 512 starts at the master's
  // x-height and becomes that built-in with 512 - 500 = 12. No new zone is needed.
  zones.ImportBlueValues(Default(), {-15, 0, 500, 512}, {});
  EXPECT_EQ(zones.Defs().Count(), 3);
  EXPECT_EQ(zones.GetValue(Baseline(), Default()), TAlignmentMetricValue::Make(0, -15));
  EXPECT_EQ(zones.GetValue(XHeight(), Default()), TAlignmentMetricValue::Make(500, 12));
  EXPECT_EQ(Default()->Metrics().xHeight, 500);

  TAlignmentMetricsFont other(masters.get());
  // None of these pairs fits a built-in, so three zones are added to the three there are. A pair
  // in the first list sits on its lower edge: -20 with -5 - (-20) = 15. A pair in the second list
  // sits on its upper edge: -250 with -260 - (-250) = -10.
  other.ImportBlueValues(Default(), {-20, -5, 600, 610}, {-260, -250});
  ASSERT_EQ(other.Defs().Count(), 6);
  const struct {
    const char* name;
    TAlignmentMetricValue value;
  } expected[] = {{"Zone 1", {-20, 15}}, {"Zone 2", {600, 10}}, {"Bottom zone 1", {-250, -10}}};
  // Starts at item 3 to skip the built-ins.
  for (int i = 0; i < 3; ++i) {
    const TAlignmentMetricDef* def = other.Defs().Item(3 + i);
    EXPECT_EQ(def->Name, QString::fromLatin1(expected[i].name));
    EXPECT_EQ(def->Origin, TAlignmentMetricOrigin::amoImported);
    EXPECT_EQ(other.GetValue(def, Default()), expected[i].value) << expected[i].name;
  }
  // The same values again update the named zones instead of adding new ones.
  other.ImportBlueValues(Default(), {-20, -5, 620, 630}, {-260, -250});
  EXPECT_EQ(other.Defs().Count(), 6);
  // The zone moved from 600 to 620, so it was its generated name, not its position, that
  // identified it.
  EXPECT_EQ(other.GetValue(other.Defs().Item(4), Default()), TAlignmentMetricValue::Make(620, 10));
}

TEST_F(ZonesFont, ImportSetMatchesMastersByZoneOrder) {
  TFontMaster* bold = AddMaster(1, 540, 720);
  // The value arrays run parallel to the list of masters: bold takes the second entry of each.
  // Within an entry, pairs are matched by their place, so bold's third pair, 830 to 845, belongs
  // to the same zone as the default's 800 to 810.
  zones.ImportBlueValuesSet({Default(), bold}, {{-10, 0, 500, 512, 800, 810}, {-12, 0, 540, 555, 830, 845}},
                            {{-250, -240}, {-260, -250}});
  TAlignmentMetricDef* zone1 = zones.Defs().Item(3);
  // Numbering counts only pairs without a built-in, so the third pair is called "Zone 1".
  EXPECT_EQ(zone1->Name, QStringLiteral("Zone 1"));
  EXPECT_EQ(zones.GetValue(zone1, bold), TAlignmentMetricValue::Make(830, 15));
  EXPECT_EQ(zones.GetValue(XHeight(), bold), TAlignmentMetricValue::Make(540, 15));
  EXPECT_EQ(bold->Metrics().xHeight, 540);
  EXPECT_EQ(zones.GetValue(Baseline(), bold).Overshoot, -12);

  // A master beyond either array, and all after it, are left alone.
  TAlignmentMetricsFont shorter(masters.get());
  // The second array has no entry for bold, so bold is skipped even though the first array has
  // values for it.
  shorter.ImportBlueValuesSet({Default(), bold}, {{-10, 0, 800, 810}, {-12, 0, 830, 845}}, {{}});
  EXPECT_EQ(shorter.GetValue(shorter.Defs().Item(3), bold).Position, 800);  // interpolated start, not imported

  // BlueValuesAt repeats the fallback pair for a zone the layer lacks.
  TAlignmentBlueResult fallback = zones.ExportBlueValues(Default());
  // Exporting gives back the imported pairs in ascending order, with the baseline's overshoot
  // turned back into a lower edge of -10.
  EXPECT_EQ(fallback.BlueValues, (QVector<int32_t>{-10, 0, 500, 512, 800, 810}));
  QStringList ids = fallback.BlueDefIDs;
  // Adds an ID no definition has, together with a pair of its own at the end of the fallback. IDs
  // and pairs correspond by index: ID number i goes with values 2i and 2i + 1, so the two lists
  // must grow together.
  ids << QStringLiteral("{missing}");
  fallback.BlueValues << 900 << 910;
  QVector<int32_t> blue, other;
  zones.BlueValuesAt(bold, ids, fallback.OtherDefIDs, fallback, blue, other);
  EXPECT_EQ(blue, (QVector<int32_t>{-12, 0, 540, 555, 830, 845, 900, 910}));
  EXPECT_EQ(other, (QVector<int32_t>{-260, -250}));
}

TEST_F(ZonesFont, MergingAMasterKeepsTheOwnBlueParameters) {
  // A second, independent set of masters, so the merge has to carry values between fonts with
  // different masters and different definition objects.
  TMastersFixture source;
  TAlignmentMetricsFont sourceZones(source.masters.get());
  TAlignmentMetricDef* asc = sourceZones.Defs().AddNew(TAlignmentMetricKind::amkAscender, QStringLiteral("Asc"));
  sourceZones.SetValue(asc, source.Default(), {730, 12});
  sourceZones.SetValue(sourceZones.Defs().FindProxy(TAlignmentProxy::apXHeight), source.Default(), {480, 9});
  sourceZones.SetValue(sourceZones.Defs().FindProxy(TAlignmentProxy::apBaseline), source.Default(), {0, -12});
  sourceZones.BlueFuzz = 0;
  sourceZones.BlueScale = 0.05;

  // Without own values the blue parameters come along.
  TFontMaster* target = AddMaster(1, 520, 700);
  // At this point zones has no stored values, which is the condition for taking over the source's
  // blue parameters.
  zones.MergeMasterFrom(&sourceZones, source.Default(), target);
  EXPECT_EQ(zones.BlueFuzz, 0);
  EXPECT_EQ(zones.BlueScale, 0.05);
  // The source's baseline built-in maps onto this font's: no second baseline zone.
  ASSERT_EQ(zones.Defs().Count(), 4);
  // An item count of 4, the three built-ins plus "Asc", is asserted first because the next check
  // reads item 3.
  EXPECT_EQ(zones.GetValue(Baseline(), target), TAlignmentMetricValue::Make(0, -12));
  EXPECT_EQ(zones.GetValue(zones.Defs().Item(3), target), TAlignmentMetricValue::Make(730, 12));
  EXPECT_EQ(zones.GetValue(XHeight(), target), TAlignmentMetricValue::Make(520, 9));  // own x-height stays

  // The target now has values of its own, so this later change in the source must not reach its
  // BlueFuzz when the merge is repeated.
  sourceZones.BlueFuzz = 3;
  zones.MergeMasterFrom(&sourceZones, source.Default(), target);
  EXPECT_EQ(zones.BlueFuzz, 0);
  EXPECT_EQ(zones.Defs().Count(), 4);  // matched by kind, name and scope
}

TEST_F(ZonesFont, CombinedValuesTellWhetherMastersAgree) {
  TFontMaster* bold = AddMaster(1, 500, 720);
  zones.SetValue(XHeight(), Default(), {500, 10});
  zones.SetValue(XHeight(), bold, {500, 12});
  TAlignmentCombinedValues combined;
  // Each zone's position and overshoot are compared separately over the masters. Both positions
  // are 500, so that part is reported as the same and carries the value, while overshoots of 10
  // and 12 are reported as multiple.
  zones.MaterializeCombined({Default(), bold}, combined);
  const TAlignmentCombinedValue& x = combined[XHeight()->ID()];
  // Counts the masters that contributed a value, here both.
  EXPECT_EQ(x.Count, 2);
  EXPECT_EQ(x.Position.fCombined, TCombinedProperty::cpSame);
  EXPECT_EQ(x.Position.fValue, 500);
  EXPECT_EQ(x.Overshoot.fCombined, TCombinedProperty::cpMultiple);
}
