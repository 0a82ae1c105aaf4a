/*
 * Checks alignment zones from glyph matching through resolution and interpolation to streams and
 * BlueValues. A definition says what a zone is and, through its scope, which glyphs it serves;
 * position and overshoot sit in a separate value map under the definition's ID. Resolve picks the
 * zones for one glyph from both, while ToBlueValues and FromBlueValues convert between the zones
 * and sorted pairs of edges. Much of the behaviour depends on definition order, which breaks ties
 * in resolution and decides what is dropped from an export that is too long.
 */
#include <gtest/gtest.h>

#include "foundation/classes.streams.h"
#include "metrics/alignmentmetrics.core.h"
#include "metricstestfonts.h"

using namespace qm;
using qm::testing::TLEBytes;

namespace {

// Suffixes are passed separately and not derived from the name, so a test can pair the name "a"
// with suffixes "sc.alt"; suffix matching looks at the second.
TGlyphFacts Facts(const char* aName, const char* aSuffixes, TGlyphCaseFilter aCase = TGlyphCaseFilter::gcfAny,
                  TGlyphCategoryFilter aCategory = TGlyphCategoryFilter::gcaAny, const char* aScript = "") {
  TGlyphFacts facts;
  facts.Name = QString::fromLatin1(aName);
  facts.Suffixes = QString::fromLatin1(aSuffixes);
  facts.CaseFilter = aCase;
  facts.Category = aCategory;
  facts.ScriptTag = QString::fromLatin1(aScript);
  return facts;
}

// The default usage makes the zone a candidate for the BlueValues export. Position and overshoot
// go into the value map under the new ID, so removing that entry later leaves a definition without
// a value.
TAlignmentMetricDef* AddZone(TAlignmentMetricDefs& aDefs, TAlignmentMetricValues& aValues, TAlignmentMetricKind aKind,
                             int32_t aPosition, int32_t aOvershoot,
                             TAlignmentMetricUsage aUsage = TAlignmentMetricUsage::amuBlueZone) {
  TAlignmentMetricDef* def = aDefs.AddNew(aKind, QString());
  def->Usage = aUsage;
  aValues.SetValue(def->ID(), {aPosition, aOvershoot});
  return def;
}

}  // namespace

// The suffix is compared with whole parts between dots, with or without its own leading dot. "sc"
// is found inside "ss01.sc", but "c2sc" and "scx" are different parts although they contain the
// letters. Case counts here, unlike in the script tag.
TEST(GlyphScope, SuffixMatchesWholeNameParts) {
  struct Case {
    const char* scopeSuffix;
    const char* glyphSuffixes;
    bool matches;
  } cases[] = {
      {"sc", "sc", true},     {".sc", "sc", true},       {".sc", "sc.alt", true}, {"sc", "ss01.sc", true},
      {".sc", "c2sc", false}, {".sc", "scx", false},     {".sc", "", false},      {"sc.alt", "sc.alt", true},
      {".alt", "sc.alt", true}, {"SC", "sc", false},
  };
  for (const Case& c : cases) {
    TGlyphScope scope;
    scope.Suffix = QString::fromLatin1(c.scopeSuffix);
    EXPECT_EQ(scope.Matches(Facts("a", c.glyphSuffixes)), c.matches) << c.scopeSuffix << " / " << c.glyphSuffixes;
  }
}

TEST(GlyphScope, CriteriaSpecificityAndSummary) {
  TGlyphScope scope;
  EXPECT_TRUE(scope.IsEmpty());
  EXPECT_EQ(scope.Specificity(), 0);
  EXPECT_TRUE(scope.Matches(Facts("a", "")));
  EXPECT_EQ(scope.Summary(), QString());

  scope.ScriptTag = QStringLiteral("LATN");
  scope.CaseFilter = TGlyphCaseFilter::gcfSmallCaps;
  scope.Category = TGlyphCategoryFilter::gcaLetter;
  scope.Suffix = QStringLiteral(".sc");
  // Specificity counts the criteria in use, not their entries: two glyph names add 1, which makes
  // 5 together with script, case, category and suffix. A glyph has to meet all five, so c.sc fails
  // on its name alone.
  scope.GlyphNames = {QStringLiteral("a.sc"), QStringLiteral("b.sc")};
  EXPECT_EQ(scope.Specificity(), 5);
  EXPECT_EQ(scope.Summary(), QStringLiteral("LATN + small caps + letter + .sc + 2 glyphs"));
  EXPECT_TRUE(scope.Matches(Facts("a.sc", "sc", TGlyphCaseFilter::gcfSmallCaps, TGlyphCategoryFilter::gcaLetter,
                                  "latn")));
  EXPECT_FALSE(scope.Matches(Facts("c.sc", "sc", TGlyphCaseFilter::gcfSmallCaps, TGlyphCategoryFilter::gcaLetter,
                                   "latn")));
  EXPECT_FALSE(scope.Matches(Facts("a.sc", "sc", TGlyphCaseFilter::gcfLower, TGlyphCategoryFilter::gcaLetter,
                                   "latn")));

  // An imported filter is kept as text and not evaluated. It is not empty, yet it matches no glyph
  // here and has specificity 0, so its zone stays out of normal resolution. MakeEditable clears it
  // to an empty scope, and an empty scope matches any glyph, so the call widens the zone from no
  // glyphs to all.
  TGlyphScope external;
  external.IsExternal = true;
  external.ExternalPredicate = QStringLiteral("case == smallCaps");
  EXPECT_FALSE(external.IsEmpty());
  EXPECT_EQ(external.Specificity(), 0);
  EXPECT_FALSE(external.Matches(Facts("a", "")));
  EXPECT_EQ(external.Summary(), QStringLiteral("imported filter"));
  external.MakeEditable();
  EXPECT_TRUE(external.IsEmpty());

  TGlyphScope other = scope;
  other.ScriptTag = QStringLiteral("latn");
  EXPECT_TRUE(scope.Equals(other));  // the script tag ignores case
  other.Suffix = QStringLiteral(".SC");
  EXPECT_FALSE(scope.Equals(other));
}

TEST(ZoneDefinitions, EnsureBuiltInsFillsTheFrontOnce) {
  TAlignmentMetricDefs defs;
  defs.EnsureBuiltIns();
  ASSERT_EQ(defs.Count(), 3);
  const TAlignmentProxy proxies[] = {TAlignmentProxy::apBaseline, TAlignmentProxy::apXHeight,
                                     TAlignmentProxy::apCapHeight};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(defs.Item(i)->Proxy, proxies[i]);
    EXPECT_EQ(defs.Item(i)->Usage, TAlignmentMetricUsage::amuBlueZone);
    EXPECT_TRUE(defs.Item(i)->Name.isEmpty());
  }
  // Values are stored under the ID, so a second call that made new definitions would cut the
  // built-in zones off from their positions.
  const QString firstID = defs.Item(0)->ID();
  defs.EnsureBuiltIns();
  EXPECT_EQ(defs.Count(), 3);
  EXPECT_EQ(defs.Item(0)->ID(), firstID);

  // Only a cap height at index 4: the baseline and x-height go in front.
  TAlignmentMetricDefs partial;
  // An existing built-in is recognised by its proxy and stays where it is. Two definitions go in
  // front of the five present, which makes 7 and moves the cap height from index 4 to index 6.
  for (int i = 0; i < 4; ++i) partial.AddNew(TAlignmentMetricKind::amkCustom, QString::number(i));
  TAlignmentMetricDef* cap = partial.AddNew(TAlignmentMetricKind::amkCapHeight, QString());
  cap->Proxy = TAlignmentProxy::apCapHeight;
  partial.EnsureBuiltIns();
  ASSERT_EQ(partial.Count(), 7);
  EXPECT_EQ(partial.Item(0)->Proxy, TAlignmentProxy::apBaseline);
  EXPECT_EQ(partial.Item(1)->Proxy, TAlignmentProxy::apXHeight);
  EXPECT_EQ(partial.Item(6), cap);
}

TEST(ZoneDefinitions, NamesAndLookups) {
  TAlignmentMetricDefs defs;
  TAlignmentMetricDef* zone = defs.AddNew(TAlignmentMetricKind::amkNone, QString());
  EXPECT_EQ(zone->DisplayName(), QStringLiteral("Zone"));
  EXPECT_EQ(zone->ID().size(), 38);
  EXPECT_TRUE(zone->ID().startsWith(QLatin1Char('{')));
  EXPECT_EQ(zone->ID(), zone->ID().toUpper());
  zone->Name = QStringLiteral("Overshoot");
  EXPECT_EQ(zone->DisplayName(), QStringLiteral("Overshoot"));
  EXPECT_EQ(TAlignmentMetricsCore::KindName(TAlignmentMetricKind::amkXHeight), QStringLiteral("xHeight"));
  EXPECT_EQ(TAlignmentMetricsCore::KindDefaultName(TAlignmentMetricKind::amkCapHeight), QStringLiteral("Cap Height"));
  EXPECT_EQ(defs.FindByID(zone->ID()), zone);
  EXPECT_EQ(defs.IndexOfID(QStringLiteral("{nope}")), -1);
  // apNone stands for the absence of a proxy and is not a key to search for, so a lookup with it
  // gives null.
  EXPECT_EQ(defs.FindProxy(TAlignmentProxy::apNone), nullptr);
  defs.MoveTo(0, 5);  // out of range: nothing
  EXPECT_EQ(defs.Item(0), zone);
}

// Zones of the same kind compete, and one of them is returned. For the small cap with suffix alt,
// the scoped x-height wins with specificity 1 over 0; the two ascenders tie at 1, so the one
// defined first wins. The zone of kind amkNone competes with nobody and is listed as well, while
// the external one does not match.
TEST(ZoneResolution, MostSpecificMatchWinsAndTiesGoToTheEarlier) {
  TAlignmentMetricDefs defs;
  TAlignmentMetricValues values;
  TAlignmentMetricDef* plain = AddZone(defs, values, TAlignmentMetricKind::amkXHeight, 500, 10);
  TAlignmentMetricDef* smallCaps = AddZone(defs, values, TAlignmentMetricKind::amkXHeight, 560, 12);
  smallCaps->Scope.CaseFilter = TGlyphCaseFilter::gcfSmallCaps;
  TAlignmentMetricDef* first = AddZone(defs, values, TAlignmentMetricKind::amkAscender, 720, 10);
  first->Scope.Suffix = QStringLiteral("alt");
  TAlignmentMetricDef* second = AddZone(defs, values, TAlignmentMetricKind::amkAscender, 730, 10);
  second->Scope.Suffix = QStringLiteral("alt");
  TAlignmentMetricDef* external = AddZone(defs, values, TAlignmentMetricKind::amkCustom, 300, 5);
  external->Scope.IsExternal = true;
  TAlignmentMetricDef* free = AddZone(defs, values, TAlignmentMetricKind::amkNone, 100, 5);

  TResolvedMetrics result;
  TAlignmentMetricsCore::Resolve(&defs, Facts("a.sc.alt", "sc.alt", TGlyphCaseFilter::gcfSmallCaps), &values, false,
                                 result);
  ASSERT_EQ(result.size(), 3);
  EXPECT_EQ(result[0].Def, smallCaps);
  EXPECT_EQ(result[1].Def, first);
  EXPECT_EQ(result[2].Def, free);

  TAlignmentMetricsCore::Resolve(&defs, Facts("a", ""), &values, false, result);
  ASSERT_EQ(result.size(), 2);
  EXPECT_EQ(result[0].Def, plain);
  EXPECT_EQ(result[0].Position, 500);
  EXPECT_EQ(result[1].Def, free);

  // The scoped definition without a value leaves the small cap without an x-height.
  values.Remove(smallCaps->ID());
  // The winner is chosen before its value is looked up. The plain x-height at 500 does not step
  // in, because 500 would be a wrong height for a small cap, whereas a missing one can be noticed.
  TAlignmentMetricsCore::Resolve(&defs, Facts("a.sc", "sc", TGlyphCaseFilter::gcfSmallCaps), &values, false, result);
  TResolvedMetric found;
  EXPECT_FALSE(result.ByKind(TAlignmentMetricKind::amkXHeight, found));

  // Show-all lists every definition with a value, the external one too.
  TAlignmentMetricsCore::Resolve(&defs, Facts("a", ""), &values, true, result);
  // Six definitions less the one whose value was removed make 5. Scope and competition within a
  // kind are both ignored, so the two ascenders appear side by side.
  EXPECT_EQ(result.size(), 5);
  EXPECT_TRUE(result.ByID(external->ID(), found));
  // Asking for no role finds nothing, and a lookup that finds nothing leaves
  // its out-argument as it was.
  EXPECT_FALSE(result.ByRole(TAlignmentMetricRole::amrNone, found));
  EXPECT_EQ(found.Def, external);
  EXPECT_EQ(found.Position, 300);
  EXPECT_EQ(found.Overshoot, 5);
}

TEST(ZoneResolution, InZoneIncludesBothEdges) {
  // The overshoot carries the direction: the first zone spans 500 to 512, the second -10 to 0.
  // InZone has to work for either sign and without a definition.
  const TResolvedMetric up{nullptr, 500, 12};
  const TResolvedMetric down{nullptr, 0, -10};
  EXPECT_TRUE(up.InZone(500));
  EXPECT_TRUE(up.InZone(512));
  EXPECT_FALSE(up.InZone(512.5));
  EXPECT_TRUE(down.InZone(-10));
  EXPECT_FALSE(down.InZone(0.1));
}

TEST(ZoneValues, InterpolateRoundsHalvesToEven) {
  TAlignmentMetricValues base, master, skipped, result;
  base.SetValue(QStringLiteral("x"), {500, 10});
  base.SetValue(QStringLiteral("y"), {0, -11});
  master.SetValue(QStringLiteral("x"), {540, 15});
  master.SetValue(QStringLiteral("z"), {1, 1});
  skipped.SetValue(QStringLiteral("x"), {9999, 9999});
  // Position: 500 + 0.5 x 40 = 520. Overshoot: 10 + 0.5 x 5 = 12.5, which rounds to the even 12
  // and not to 13. The null master is passed over despite its scalar of 1, and scalar 0 shuts out
  // the 9999 values. A key the master lacks, as y, keeps its base value; a key only the master has
  // is left out.
  TAlignmentMetricsCore::Interpolate(&base, {&master, nullptr, &skipped}, {0.5, 1.0, 0.0}, result);
  EXPECT_EQ(result.GetValue(QStringLiteral("x")), TAlignmentMetricValue::Make(520, 12));
  EXPECT_EQ(result.GetValue(QStringLiteral("y")), TAlignmentMetricValue::Make(0, -11));
  EXPECT_FALSE(result.Contains(QStringLiteral("z")));
  // Without a base there is nothing to interpolate, and the content left from the call before is
  // cleared.
  TAlignmentMetricsCore::Interpolate(nullptr, {}, {}, result);
  EXPECT_EQ(result.Count(), 0);
}

TEST(ZoneStreams, DefinitionAndValueLayout) {
  TAlignmentMetricDefs defs;
  TAlignmentMetricDef* def = defs.AddNew(TAlignmentMetricKind::amkAscender, QStringLiteral("Asc"));
  def->Usage = TAlignmentMetricUsage::amuBlueZone;
  def->Role = TAlignmentMetricRole::amrAnchorTop;
  def->UserEdited = true;
  def->Scope.Suffix = QStringLiteral("sc");
  def->Scope.GlyphNames = {QStringLiteral("a")};
  TMemoryStream stream;
  defs.SaveToStream(stream);
  // The bytes are spelled out field by field because a round trip alone would still pass if saving
  // and loading swapped two fields in the same way. After version and count come the ID, the kind
  // and the name; the scope closes the record with its suffix, glyph names, predicate and external
  // flag. Enums are stored as integers, so renumbering one changes the format.
  const QByteArray expected = TLEBytes()
                                  .I32(1)
                                  .I32(1)
                                  .Str(def->ID())
                                  .I32(4)
                                  .Str(QStringLiteral("Asc"))
                                  .I32(1)
                                  .I32(0)
                                  .I32(1)
                                  .I32(0)
                                  .Bool(true)
                                  .Str(QString())
                                  .I32(0)
                                  .I32(0)
                                  .Str(QStringLiteral("sc"))
                                  .I32(1)
                                  .Str(QStringLiteral("a"))
                                  .Str(QString())
                                  .Bool(false)
                                  .Bytes();
  EXPECT_EQ(stream.Bytes(), expected);
  stream.SetPosition(0);
  TAlignmentMetricDefs read;
  read.LoadFromStream(stream);
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.Item(0)->ID(), def->ID());
  EXPECT_EQ(read.Item(0)->Role, TAlignmentMetricRole::amrAnchorTop);
  EXPECT_TRUE(read.Item(0)->Scope.Equals(def->Scope));

  TAlignmentMetricValues values;
  values.SetValue(QStringLiteral("k"), {-5, -10});
  TMemoryStream valueStream;
  values.SaveToStream(valueStream);
  EXPECT_EQ(valueStream.Bytes(), TLEBytes().I32(1).Str(QStringLiteral("k")).I32(-5).I32(-10).Bytes());
}

TEST(ZoneStreams, BadInputFailsWithItsMessage) {
  // A bad version or string length is a format error with its own text; running out of bytes is an
  // EReadError. The longest allowed length is 2^24 = 16777216, so that case passes the length
  // check and fails on reading, while one more is rejected outright.
  struct Case {
    QByteArray bytes;
    const char* message;  // empty: a short-read error
  } cases[] = {
      {TLEBytes().I32(2).I32(0).Bytes(), "AlignmentMetrics: unsupported definition stream version 2"},
      {TLEBytes().I32(1).I32(1).I32(-1).Bytes(), "AlignmentMetrics: invalid string length"},
      {TLEBytes().I32(1).I32(1).I32(16777217).Bytes(), "AlignmentMetrics: invalid string length"},
      {TLEBytes().I32(1).I32(1).I32(16777216).Bytes(), ""},  // allowed, but far beyond the stream
      {TLEBytes().I32(1).I32(3).Bytes(), ""},
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    TAlignmentMetricDefs defs;
    if (*c.message) {
      try {
        defs.LoadFromStream(stream);
        ADD_FAILURE() << c.message;
      } catch (const EStreamFormatError& e) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
      }
    } else {
      EXPECT_THROW(defs.LoadFromStream(stream), EReadError);
    }
  }
  // A proxy beyond the type reads as none; a negative count reads nothing.
  TMemoryStream proxy(TLEBytes().I32(1).I32(1).Str(QStringLiteral("id")).I32(1).Str(QString()).I32(1).I32(0).I32(0)
                          .I32(9).Bool(false).EmptyScope().Bytes());
  TAlignmentMetricDefs defs;
  defs.LoadFromStream(proxy);
  ASSERT_EQ(defs.Count(), 1);
  EXPECT_EQ(defs.Item(0)->Proxy, TAlignmentProxy::apNone);
  // So does a kind or case filter beyond its type, which would index past the name tables.
  TMemoryStream kind(TLEBytes().I32(1).I32(1).Str(QStringLiteral("id")).I32(99).Str(QString()).I32(1).I32(0).I32(0)
                         .I32(0).Bool(false).Str(QString()).I32(-3).I32(0).Str(QString()).I32(0).Str(QString())
                         .Bool(false).Bytes());
  // Loading replaces the definitions already in the list. The count stays 1 here and falls to 0
  // after the negative count below.
  defs.LoadFromStream(kind);
  ASSERT_EQ(defs.Count(), 1);
  EXPECT_EQ(defs.Item(0)->Kind, TAlignmentMetricKind::amkNone);
  EXPECT_EQ(defs.Item(0)->DisplayName(), QStringLiteral("Zone"));
  EXPECT_EQ(defs.Item(0)->Scope.CaseFilter, TGlyphCaseFilter::gcfAny);
  TMemoryStream negative(TLEBytes().I32(1).I32(-4).Bytes());
  defs.LoadFromStream(negative);
  EXPECT_EQ(defs.Count(), 0);
  // A value count beyond the bytes left fails before anything is allocated.
  TMemoryStream huge(TLEBytes().I32(100000000).Bytes());
  TAlignmentMetricValues values;
  EXPECT_THROW(values.LoadFromStream(huge), EReadError);
}

// ---------------------------------------------------------------------------
// BlueValues export

namespace {

// The three built-ins start without values and so add nothing to an export until BuiltIn gives
// them one. A test can thus leave out the baseline simply by not setting it.
struct TBlueFixture {
  TAlignmentMetricDefs defs;
  TAlignmentMetricValues values;
  TBlueFixture() { defs.EnsureBuiltIns(); }
  // The index follows the order EnsureBuiltIns creates: 0 is the baseline, 1 the x-height, 2 the
  // cap height.
  TAlignmentMetricDef* BuiltIn(int aIndex, int32_t aPosition, int32_t aOvershoot) {
    values.SetValue(defs.Item(aIndex)->ID(), {aPosition, aOvershoot});
    return defs.Item(aIndex);
  }
  TAlignmentMetricDef* Zone(int32_t aPosition, int32_t aOvershoot) {
    return AddZone(defs, values, TAlignmentMetricKind::amkNone, aPosition, aOvershoot);
  }
  TAlignmentBlueResult Export(TAlignmentBlueWarnings* aWarnings, int32_t aFuzz = 1, double aScale = 0.039625) {
    return TAlignmentMetricsCore::ToBlueValues(&defs, &values, aFuzz, aScale, aWarnings);
  }
};

// Reduced to their texts, warnings can be compared as one list, which checks their order and
// number as well.
QStringList Texts(const TAlignmentBlueWarnings& aWarnings) {
  QStringList result;
  for (const auto& w : aWarnings) result << w.Text;
  return result;
}

}  // namespace

TEST(BlueValuesExport, ZonesBecomeSortedPairsBehindTheBaseline) {
  TBlueFixture f;
  f.BuiltIn(0, 0, -15);
  f.BuiltIn(2, 700, 10);  // cap height before x-height in value order
  f.BuiltIn(1, 500, 12);
  // A zone that is not the baseline and has a negative overshoot goes to OtherBlues, written from
  // low to high: -250 and -10 give -260, -250. The baseline also points down, but its pair leads
  // BlueValues.
  f.Zone(-250, -10);
  f.Zone(300, 0);  // a line without a zone
  TAlignmentMetricDef* scoped = f.Zone(400, 5);
  scoped->Scope.Suffix = QStringLiteral("sc");
  AddZone(f.defs, f.values, TAlignmentMetricKind::amkNone, 600, 5, TAlignmentMetricUsage::amuDesignLine);
  TAlignmentBlueWarnings warnings;
  const TAlignmentBlueResult r = f.Export(&warnings);
  EXPECT_EQ(r.BlueValues, (QVector<int32_t>{-15, 0, 500, 512, 700, 710}));
  EXPECT_EQ(r.OtherBlues, (QVector<int32_t>{-260, -250}));
  // One ID belongs to each pair, in the sorted order of the pairs and not in the order the values
  // were set.
  EXPECT_EQ(r.BlueDefIDs, (QStringList{f.defs.Item(0)->ID(), f.defs.Item(1)->ID(), f.defs.Item(2)->ID()}));
  EXPECT_EQ(r.OtherDefIDs.size(), 1);
  EXPECT_TRUE(warnings.isEmpty()) << Texts(warnings).join(QLatin1Char(0x7C)).toStdString();
}

TEST(BlueValuesExport, WarningsInStepOrder) {
  struct Case {
    const char* what;
    std::function<void(TBlueFixture&)> build;
    int32_t fuzz;
    double scale;
    QStringList texts;
    QVector<int32_t> blueValues;
  };
  // Most warnings do not hold back a zone, so the expected arrays matter as much as the texts. In
  // the second case BlueValues stay empty: a baseline of height 0 gives no pair, and the zone at
  // -250 points down and belongs to OtherBlues.
  const Case cases[] = {
      // Without a baseline zone the zones still go out, as a source gave them.
      {"no baseline", [](TBlueFixture& f) { f.BuiltIn(1, 500, 12); }, 1, 0.039625,
       {QStringLiteral("no baseline zone: BlueValues start with the lowest zone")}, {500, 512}},
      {"baseline with overshoot 0 counts as none", [](TBlueFixture& f) { f.BuiltIn(0, 0, 0); f.Zone(-250, -10); }, 1,
       0.039625, {QStringLiteral("no baseline zone: BlueValues start with the lowest zone")}, {}},
      {"upward baseline, second baseline",
       [](TBlueFixture& f) {
         // The direction is reported but not corrected, so the pair goes out as 0, 10. Of the two
         // baselines the one defined first is used, although the second has the expected sign.
         f.BuiltIn(0, 0, 10);
         AddZone(f.defs, f.values, TAlignmentMetricKind::amkBaseline, 0, -5);
       },
       1, 0.039625,
       {QStringLiteral("baseline zone must extend below the baseline (negative overshoot)"),
        QStringLiteral("more than one baseline zone; only the first is exported")},
       {0, 10}},
      {"too close",
       [](TBlueFixture& f) {
         f.BuiltIn(0, 0, -15);
         f.BuiltIn(1, 500, 12);
         // The gap from 512 to 514 is 2 units, less than 2 x 1 + 1 = 3. Both zones are exported
         // all the same.
         f.Zone(514, 10);
       },
       1, 0.039625, {QStringLiteral("BlueValues: zones closer than 3 units (2 x BlueFuzz + 1)")},
       {-15, 0, 500, 512, 514, 524}},
      {"other blue near a blue zone",
       [](TBlueFixture& f) {
         f.BuiltIn(0, 0, -15);
         // This zone spans -26 to -16, and its top lies 1 unit below the baseline zone's bottom
         // edge at -15. The distance is checked across the two arrays, not just within one.
         f.Zone(-16, -10);
       },
       1, 0.039625, {QStringLiteral("OtherBlues zone within 3 units of a BlueValues zone")}, {-15, 0}},
      {"BlueScale too large",
       [](TBlueFixture& f) {
         f.BuiltIn(0, 0, -15);
         // 0.039625 x 26 = 1.03025, which reaches 1 and triggers the warning.
         f.BuiltIn(1, 500, 26);
       },
       1, 0.039625,
       {QStringLiteral(
           "BlueScale 0.039625 x largest zone 26 >= 1: overshoot suppression would not turn off in time")},
       {-15, 0, 500, 526}},
      {"BlueScale just fits",
       [](TBlueFixture& f) {
         f.BuiltIn(0, 0, -15);
         // 0.039625 x 25 = 0.990625 stays below 1, so one unit less in height passes without a
         // warning.
         f.BuiltIn(1, 500, 25);
       },
       1, 0.039625, {}, {-15, 0, 500, 525}},
  };
  for (const Case& c : cases) {
    TBlueFixture f;
    c.build(f);
    TAlignmentBlueWarnings warnings;
    const TAlignmentBlueResult r = f.Export(&warnings, c.fuzz, c.scale);
    EXPECT_EQ(Texts(warnings), c.texts) << c.what;
    EXPECT_EQ(r.BlueValues, c.blueValues) << c.what;
    // Without a list nothing is reported and the result is the same.
    EXPECT_EQ(f.Export(nullptr, c.fuzz, c.scale).BlueValues, c.blueValues) << c.what;
  }
}

// BlueValues hold 14 numbers, the baseline pair and 6 more; OtherBlues hold 10, which is 5 pairs.
// Of the eight upper zones, 900 down to 200, the last two defined are dropped, so 400 is the
// lowest one left. Dropping the highest instead would lose 900 and 800.
TEST(BlueValuesExport, TheZonesDefinedLastAreDropped) {
  TBlueFixture f;
  f.BuiltIn(0, 0, -10);
  QVector<TAlignmentMetricDef*> zones;
  // Defined from high to low so that sorting differs from definition order.
  for (int i = 0; i < 8; ++i) zones << f.Zone(900 - 100 * i, 5);
  for (int i = 0; i < 7; ++i) f.Zone(-100 - 50 * i, -5);
  TAlignmentBlueWarnings warnings;
  const TAlignmentBlueResult r = f.Export(&warnings);
  EXPECT_EQ(r.BlueValues.size(), 14);
  EXPECT_EQ(r.BlueValues.mid(0, 4), (QVector<int32_t>{-10, 0, 400, 405}));
  EXPECT_EQ(r.OtherBlues.size(), 10);
  ASSERT_EQ(warnings.size(), 4);
  EXPECT_EQ(warnings[0].Text, QStringLiteral("BlueValues: more than 6 zones; dropped from export"));
  // The warnings name the zone defined last first, then the one before it, and carry the ID so
  // that the dropped zone can be found.
  EXPECT_EQ(warnings[0].DefID, zones[7]->ID());
  EXPECT_EQ(warnings[1].DefID, zones[6]->ID());
  EXPECT_EQ(warnings[2].Text, QStringLiteral("OtherBlues: more than 5 zones; dropped from export"));
}

TEST(BlueValuesImport, PairsBecomeZones) {
  TAlignmentMetricDefs defs;
  TAlignmentMetricValues values;
  // The import sets up the three built-ins itself. The pair -15, 0 ends at 0 and goes to the
  // built-in baseline, which the returned 2 does not count; the 7 has no partner and is ignored. A
  // BlueValues pair is read from its bottom edge, 500 with +12, an OtherBlues pair from its top
  // edge, -250 with -10.
  EXPECT_EQ(TAlignmentMetricsCore::FromBlueValues({-15, 0, 500, 512, 7}, {-260, -250}, &defs, &values), 2);
  ASSERT_EQ(defs.Count(), 5);
  EXPECT_EQ(values.GetValue(defs.Item(0)->ID()), TAlignmentMetricValue::Make(0, -15));
  EXPECT_EQ(defs.Item(3)->Name, QStringLiteral("Zone 1"));
  EXPECT_EQ(defs.Item(3)->Origin, TAlignmentMetricOrigin::amoImported);
  EXPECT_EQ(defs.Item(3)->Usage, TAlignmentMetricUsage::amuBlueZone);
  EXPECT_EQ(values.GetValue(defs.Item(3)->ID()), TAlignmentMetricValue::Make(500, 12));
  EXPECT_EQ(defs.Item(4)->Name, QStringLiteral("Bottom zone 1"));
  EXPECT_EQ(values.GetValue(defs.Item(4)->ID()), TAlignmentMetricValue::Make(-250, -10));

  // A first pair that is no baseline zone is a zone above its bottom edge,
  // as every later pair: BlueValues stay BlueValues.
  TAlignmentMetricDefs other;
  TAlignmentMetricValues otherValues;
  // The pair -20, -5 does not end at 0, so it becomes a zone at -20 with overshoot +15. Stored as
  // -5 with -15 it would point down, and the export below would move it to OtherBlues.
  EXPECT_EQ(TAlignmentMetricsCore::FromBlueValues({-20, -5, 600, 610}, {}, &other, &otherValues), 2);
  EXPECT_EQ(otherValues.GetValue(other.Item(3)->ID()), TAlignmentMetricValue::Make(-20, 15));
  EXPECT_EQ(otherValues.GetValue(other.Item(4)->ID()), TAlignmentMetricValue::Make(600, 10));
  const TAlignmentBlueResult back = TAlignmentMetricsCore::ToBlueValues(&other, &otherValues, 1, 0.039625, nullptr);
  EXPECT_EQ(back.BlueValues, (QVector<int32_t>{-20, -5, 600, 610}));
  EXPECT_TRUE(back.OtherBlues.isEmpty());
  // With both arrays empty the null definition list is accepted and the count is 0.
  EXPECT_EQ(TAlignmentMetricsCore::FromBlueValues({}, {}, nullptr, &values), 0);
}
