/*
 * Exercises the path from a JSON list of zone definitions to alignment zones stored in a font.
 * JSON text is loaded into sets keyed by script tag, a detector measures the reference glyphs of a
 * set on one master, and applying the measurements writes zones that a later run must find again.
 * Some tests go through the shared zone-set instance, which stays loaded until it is released, so
 * they release it before and after use. The last fixture draws its own outlines to pin down how
 * one glyph's extreme is chosen and classed as flat or round.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "metrics/alignmentmetrics.detect.h"
#include "foundation/ravl.system.h"
#include "metrics/alignmentmetrics.font.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.masters.h"

namespace qm {
namespace {

// Uses EXPECT_TRUE because the fatal ASSERT macros need a function returning void. The QFile
// destructor closes the file on return, so its text is on disk before a caller loads it. Opening
// with WriteOnly truncates, which lets callers reuse one name.
QString WriteJson(const QString& aName, const QByteArray& aText) {
  const QString path = qmtest::TestOutputPath(aName);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aText);
  return path;
}

TEST(AlignmentZoneSets, EveryFailureEndsInOneOfTheFourTexts) {
  struct TCase {
    const char* what;
    QByteArray text;
    const char* error;
  };
  // Columns count from 1 and point just past the text when it ends early: the invalid text is 12
  // characters long, so the error names column 13. In the last row each entry fails for a
  // different reason: no code points, no name, and not an object. With no zone left, the file
  // counts as having no sets.
  const TCase cases[] = {
      {"an array", "[]", "AlignmentZoneSets.json: no \"scripts\" object"},
      // Bad text says where it went wrong.
      {"invalid text", "{\"scripts\": ", "AlignmentZoneSets.json: line 1, column 13: unexpected end of text, expected a value"},
      {"an empty file", "", "AlignmentZoneSets.json: line 1, column 1: no JSON value"},
      {"scripts not an object", "{\"scripts\": []}", "AlignmentZoneSets.json: no \"scripts\" object"},
      {"no sets", "{\"scripts\": {}}", "AlignmentZoneSets.json: no zone sets"},
      {"only unusable zones",
       "{\"scripts\": {\"latn\": [{\"name\": \"x\", \"codepoints\": []}, {\"codepoints\": [120]}, 5]}}",
       "AlignmentZoneSets.json: no zone sets"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh object for each case keeps an error or path from the previous load out of the
    // checks.
    TAlignmentZoneSets sets;
    const QString path = WriteJson(QStringLiteral("zones.json"), c.text);
    sets.LoadFrom(path);
    EXPECT_FALSE(sets.Loaded());
    EXPECT_EQ(sets.LastError(), QString::fromUtf8(c.error));
    // The path is kept even when the load fails, so a caller can still tell which file was at
    // fault.
    EXPECT_EQ(sets.FileName(), path);
  }
  TAlignmentZoneSets missing;
  // An empty path stands for a file that was not found. It gets its own text, and the file name
  // stays empty.
  missing.LoadFrom(QString());
  EXPECT_FALSE(missing.Loaded());
  EXPECT_TRUE(missing.FileName().isEmpty());
  EXPECT_EQ(missing.LastError(), QStringLiteral("AlignmentZoneSets.json not found"));
  // A path that cannot be read as a file.
  TAlignmentZoneSets unreadable;
  // A directory exists but cannot be read as a file. Only the prefix of the message is checked,
  // which leaves the rest of the wording open.
  unreadable.LoadFrom(QDir::tempPath());
  EXPECT_FALSE(unreadable.Loaded());
  EXPECT_TRUE(unreadable.LastError().startsWith(QStringLiteral("AlignmentZoneSets.json: "))) << qPrintable(unreadable.LastError());
}

TEST(AlignmentZoneSets, ZonesTakeTheirDefaultsAndSetsSortByOrdinal) {
  // Besides the valid zones, the text holds entries that must vanish without failing the load:
  // "none" loses its only zone because that zone has no code points, and "number" is not an array.
  const QByteArray text = R"({"scripts": {
    "latn": [{"name": "first", "codepoints": [1]}],
    "cyrl": [{"name": "Baseline", "kind": "baseline", "top": false, "codepoints": [1053]}],
    "Grek": [{"name": "x-height", "kind": "XHeight", "role": "anchorTop", "neutral": true, "long": true,
              "codepoints": [957]}],
    "latn": [{"name": "x-height", "kind": "xHeight", "codepoints": [120, "o"]},
             {"name": "dropped", "codepoints": []}, {"kind": "capHeight", "codepoints": [72]}, "text"],
    "none": [{"name": "gone", "codepoints": []}],
    "number": 5
  }})";
  TAlignmentZoneSets sets;
  sets.LoadFrom(WriteJson(QStringLiteral("sets.json"), text));
  ASSERT_TRUE(sets.Loaded()) << qPrintable(sets.LastError());
  EXPECT_TRUE(sets.LastError().isEmpty());
  // Ordinal order compares character codes, so "Grek" comes first: G is 0x47 and c is 0x63. A sort
  // that ignored case would put "cyrl" first.
  EXPECT_EQ(sets.ScriptTags(), (QStringList{"Grek", "cyrl", "latn"}));
  const TAlignmentZoneSet* latin = sets.Find(QStringLiteral("latn"));
  ASSERT_NE(latin, nullptr);
  // The later "latn" member replaces the earlier one.
  ASSERT_EQ(latin->Zones.size(), 1);
  // Of the four entries in the second "latn" array only this one survives. The others lack code
  // points, lack a name or are plain text.
  const TAlignmentZoneDefinition& x = latin->Zones[0];
  EXPECT_EQ(x.Name, QStringLiteral("x-height"));
  EXPECT_EQ(x.Kind, TAlignmentMetricKind::amkXHeight);
  // The "latn" zone gives none of these fields, so the checks from here to the role pin the
  // defaults: top is true, neutral and long are false, and there is no role.
  EXPECT_TRUE(x.Top);
  EXPECT_FALSE(x.Neutral);
  EXPECT_FALSE(x.Long);
  EXPECT_EQ(x.Role, TAlignmentMetricRole::amrNone);
  // A code point that is not a number turns into 0 and keeps its place in the list; it is not
  // dropped.
  EXPECT_EQ(x.CodePoints, (QVector<int32_t>{120, 0}));
  const TAlignmentZoneDefinition& greek = sets.Find(QStringLiteral("Grek"))->Zones[0];
  EXPECT_EQ(greek.Kind, TAlignmentMetricKind::amkCustom);  // kinds compare with case
  EXPECT_EQ(greek.Role, TAlignmentMetricRole::amrAnchorTop);
  EXPECT_TRUE(greek.Neutral);
  EXPECT_TRUE(greek.Long);
  EXPECT_FALSE(sets.Find(QStringLiteral("cyrl"))->Zones[0].Top);
  // Script tags are matched with case as well, so "grek" does not find the set stored as "Grek".
  EXPECT_EQ(sets.Find(QStringLiteral("grek")), nullptr);
  EXPECT_EQ(sets.Find(QStringLiteral("none")), nullptr);
}

TEST(AlignmentZoneSets, TheShippedFileHasTheMainScripts) {
  // Drops any instance an earlier test left loaded, so that the next Instance() call reads the
  // file afresh.
  TAlignmentZoneSets::Release();
  TAlignmentZoneSets& sets = TAlignmentZoneSets::Instance();
  ASSERT_TRUE(sets.Loaded()) << qPrintable(sets.LastError());
  EXPECT_TRUE(sets.FileName().endsWith(QStringLiteral("Anchors/AlignmentZoneSets.json")));
  for (const char* tag : {"latn", "cyrl", "grek"}) {
    const TAlignmentZoneSet* set = sets.Find(QLatin1String(tag));
    ASSERT_NE(set, nullptr) << tag;
    // Collecting the kinds in a set lets several zones share a kind, while the comparison still
    // fails on a missing kind or on one beyond the five.
    QSet<TAlignmentMetricKind> kinds;
    for (const TAlignmentZoneDefinition& zone : set->Zones) kinds.insert(zone.Kind);
    EXPECT_EQ(kinds, (QSet<TAlignmentMetricKind>{TAlignmentMetricKind::amkBaseline, TAlignmentMetricKind::amkXHeight,
                                                 TAlignmentMetricKind::amkCapHeight, TAlignmentMetricKind::amkAscender,
                                                 TAlignmentMetricKind::amkDescender}))
        << tag;
  }
  // Repeated calls must hand out the same object until Release(). The reference taken above is not
  // used after that call.
  EXPECT_EQ(&TAlignmentZoneSets::Instance(), &sets);
  TAlignmentZoneSets::Release();

  // A per-user copy wins.
  const QString folder = QDir(TSystemUtils::GetSettingsFolder()).filePath(QStringLiteral("Anchors"));
  // mkpath also succeeds when the folder already exists, so a repeated run gets past this point.
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString own = QDir(folder).filePath(QStringLiteral("AlignmentZoneSets.json"));
  QFile file(own);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"scripts": {"mine": [{"name": "x", "codepoints": [120]}]}})");
  // Closing flushes the text; the Instance() call below would otherwise read a file that may still
  // be empty.
  file.close();
  EXPECT_EQ(TAlignmentZoneSets::Instance().FileName(), own);
  // The user's file replaces the shipped one as a whole. Were the two merged, "latn" and the other
  // shipped scripts would be listed too.
  EXPECT_EQ(TAlignmentZoneSets::Instance().ScriptTags(), QStringList{QStringLiteral("mine")});
  // Both steps are needed to undo the override: releasing drops the loaded sets, and removing the
  // file lets later tests get the shipped ones again.
  TAlignmentZoneSets::Release();
  QFile::remove(own);
}

// Holds one imported font and the report lines a detector appends while working on it. A test
// opens a font first, then builds the detector on doc.
class ZoneDetection : public qmtest::FontDataSuite {
 protected:
  // A failed ASSERT in a helper leaves only the helper, so the calling test would carry on with
  // the font as it is.
  void Open(const QString& aPath) {
    TOpenTypeImporter importer(doc);
    importer.ImportFromFile(aPath);
    ASSERT_GT(doc.Count(), 1);
  }
  TFontMaster& Master() { return *doc.FontMasters().DefaultMaster(); }
  // Turns each byte of aChars into one code point, so the reference characters have to be ASCII.
  // Fields without a parameter here, such as the role, keep their defaults.
  static TAlignmentZoneDefinition Zone(const char* aName, TAlignmentMetricKind aKind, bool aTop, const char* aChars,
                                 bool aNeutral = false) {
    TAlignmentZoneDefinition zone;
    zone.Name = QLatin1String(aName);
    zone.Kind = aKind;
    zone.Top = aTop;
    zone.Neutral = aNeutral;
    for (const char* c = aChars; *c; ++c) zone.CodePoints << int32_t(*c);
    return zone;
  }

  TFontContainer doc;
  QStringList report;
};

TEST_F(ZoneDetection, FlatExtremesGivePositionsRoundOnesOvershoots) {
  Open(qmtest::FixturePath(QStringLiteral("metrics/zones.ttf")));
  TAlignmentZoneSet set(QStringLiteral("latn"));
  set.Zones << Zone("x-height", TAlignmentMetricKind::amkXHeight, true, "abcde")
            << Zone("neutral", TAlignmentMetricKind::amkCustom, true, "abcde", true)
            << Zone("bottoms", TAlignmentMetricKind::amkBottom, false, "fg")
            << Zone("single", TAlignmentMetricKind::amkTop, true, "az" /* z is not in the font */);
  TAlignmentDetector detector(doc, &report);
  TAlignmentMeasurements result;
  detector.Measure(set, Master(), result);
  // There is one result per zone, in the order of the set, even for a zone that could not be
  // measured. The indexes below rely on this.
  ASSERT_EQ(result.size(), 4);
  EXPECT_TRUE(result[0].Valid);
  // The flat tops are 500, 500 and 502, whose middle is 500. The round tops are 510 and 512, and
  // the upper one minus 500 gives the overshoot of 12.
  EXPECT_EQ(result[0].Position, 500);
  EXPECT_EQ(result[0].Overshoot, 12);  // the upper middle of 510, 512
  EXPECT_EQ(result[0].FlatCount, 3);
  EXPECT_EQ(result[0].RoundCount, 2);
  // The neutral zone sees the same five glyphs but counts none as round, so it gets no overshoot.
  EXPECT_EQ(result[1].Position, 500);
  EXPECT_EQ(result[1].Overshoot, 0);
  EXPECT_EQ(result[1].RoundCount, 0);
  EXPECT_EQ(result[1].GlyphsFound, 5);
  // Without a flat glyph the position comes from the others, and there is nothing left to
  // overshoot it.
  EXPECT_EQ(result[2].Position, -10);
  EXPECT_EQ(result[2].Overshoot, 0);
  EXPECT_EQ(result[2].FlatCount, 0);
  // Only "a" is present and a zone needs two glyphs, so the result is invalid but still tells how
  // many were found.
  EXPECT_FALSE(result[3].Valid);
  EXPECT_EQ(result[3].GlyphsFound, 1);
  EXPECT_EQ(report[0],
            QStringLiteral("  x-height             Regular  position 500  overshoot 12  (3 flat, 2 round)  "
                           "[a 500, b 500, c 502, d 510 (round), e 512 (round)]"));
  EXPECT_EQ(report[3],
            QStringLiteral("  single               Regular  skipped: 1 reference glyph(s) present, need 2  [a 500]"));
}

TEST_F(ZoneDetection, ApplyWritesBuiltInsAndFindsItsOwnZonesAgain) {
  Open(qmtest::FixturePath(QStringLiteral("metrics/zones.ttf")));
  TAlignmentZoneSet set(QStringLiteral("latn"));
  set.Zones << Zone("x-height", TAlignmentMetricKind::amkXHeight, true, "abcde")
            << Zone("base", TAlignmentMetricKind::amkBaseline, false, "fg")
            << Zone("Tops", TAlignmentMetricKind::amkCustom, true, "abc");
  TAlignmentDetector detector(doc, &report);
  TAlignmentMeasurements result;
  detector.Measure(set, Master(), result);

  TAlignmentMetricsFont metrics(&doc.FontMasters());
  EXPECT_EQ(detector.Apply(metrics, QStringLiteral("latn"), true, Master(), result), 3);
  // Taken after the first Apply, so a second run that added duplicates instead of reusing its
  // zones would show as a higher count.
  const int count = metrics.Defs().Count();
  TAlignmentMetricDef* x = metrics.Defs().FindProxy(TAlignmentProxy::apXHeight);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(metrics.GetValue(x, &Master()), TAlignmentMetricValue::Make(500, 12));
  // The x-height built-in is backed by the master's own metric, so applying it changes the font's
  // x-height as well.
  EXPECT_EQ(Master().Metrics().xHeight, 500);
  TAlignmentMetricDef* base = metrics.Defs().FindProxy(TAlignmentProxy::apBaseline);
  // The baseline stays at 0 and takes the overshoot.
  EXPECT_EQ(metrics.GetValue(base, &Master()), TAlignmentMetricValue::Make(0, 0));
  EXPECT_EQ(detector.Apply(metrics, QStringLiteral("latn"), true, Master(), result), 3);
  EXPECT_EQ(metrics.Defs().Count(), count);

  // For another script the zones get its scope; matching names ignore case.
  result[2].Zone.Name = QStringLiteral("tops");
  EXPECT_EQ(detector.Apply(metrics, QStringLiteral("cyrl"), false, Master(), result), 3);
  const int scoped = metrics.Defs().Count();
  // With a script scope all three zones become new definitions. Even the x-height and baseline are
  // not written to the built-ins, which serve the font as a whole.
  EXPECT_EQ(scoped, count + 3);
  result[2].Zone.Name = QStringLiteral("TOPS");
  // Emptied so that the exact comparison below sees only lines from the next Apply. That
  // comparison also shows that zones written normally add no line.
  report.clear();
  // New definitions go to the end of the list, so the last one belongs to the third zone.
  TAlignmentMetricDef* tops = metrics.Defs().Item(scoped - 1);
  EXPECT_EQ(tops->Scope.ScriptTag, QStringLiteral("cyrl"));
  tops->UserEdited = true;
  // The edited zone is still matched, despite "TOPS" against "tops", and then left alone. Two of
  // three zones are written, no duplicate appears, and the report uses the name stored in the
  // font.
  EXPECT_EQ(detector.Apply(metrics, QStringLiteral("cyrl"), false, Master(), result), 2);
  EXPECT_EQ(metrics.Defs().Count(), scoped);
  EXPECT_EQ(report, QStringList{QStringLiteral("  tops                 Regular  kept: edited by the user")});
}

TEST_F(ZoneDetection, AGlyphWhoseComponentsReferToItselfIsLeftOut) {
  Open(qmtest::FixturePath(QStringLiteral("metrics/stems.ttf")));
  TGlyphContainer* glyph = nullptr;
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("Aacute"), glyph));
  doc.BeginUpdate();
  // Makes the glyph a component of itself, a loop that following the components would never leave.
  glyph->Layers().DefaultMaster()->Outline().Elements().AddComponent()->Component().SetGlyphAndIndex(glyph);
  doc.EndUpdate();
  TAlignmentDetector detector(doc, &report);
  int32_t position = 1;
  bool round = true;
  // The loop must end in a false return and a report line, not in endless recursion.
  EXPECT_FALSE(detector.MeasureGlyph(*glyph, Master(), true, false, position, round));
  EXPECT_EQ(report, QStringList{QStringLiteral("  Aacute skipped: its components refer to themselves")});
}

TEST_F(ZoneDetection, TheShippedLatinSetFindsCantarellsBlueZones) {
  const QString path = QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");
  if (!QFile::exists(path)) GTEST_SKIP() << "fonts-cantarell is not installed";
  Open(path);
  // Forces a reload, so the set comes from the file now in place and not from whatever an earlier
  // test loaded.
  TAlignmentZoneSets::Release();
  const TAlignmentZoneSet* latin = TAlignmentZoneSets::Instance().Find(QStringLiteral("latn"));
  ASSERT_NE(latin, nullptr);
  TAlignmentDetector detector(doc, &report);
  TAlignmentMeasurements result;
  detector.Measure(*latin, Master(), result);
  // Returns the first valid position of a kind. The fallback of -9999 lies far outside the
  // tolerance of 2, so a missing zone fails the check; a fallback of 0 would let a missing
  // baseline pass.
  auto position = [&](TAlignmentMetricKind aKind) {
    for (const TAlignmentMeasurement& m : result)
      if (m.Zone.Kind == aKind && m.Valid) return m.Position;
    return -9999;
  };
  // Its BlueValues: -10 0, 482 492, 694 704.
  EXPECT_NEAR(position(TAlignmentMetricKind::amkBaseline), 0, 2) << qPrintable(report.join('\n'));
  // In a top pair such as 482 492 the lower value is the flat edge and the upper one the round
  // edge, so 482 is expected. For the baseline pair -10 0 the flat edge is the upper value.
  EXPECT_NEAR(position(TAlignmentMetricKind::amkXHeight), 482, 2) << qPrintable(report.join('\n'));
  EXPECT_NEAR(position(TAlignmentMetricKind::amkCapHeight), 694, 2) << qPrintable(report.join('\n'));
  TAlignmentZoneSets::Release();
}

}  // namespace

namespace {

// One contour per glyph at the default master of a 1000-unit font; a point
// is "x,y" on the curve or "x,y~" off it.
class ZoneExtremes : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    doc.Init(false, 0);
    doc.GlobalMetrics().fUnitsPerEm = 1000;
  }
  // Appends a glyph with one closed outline and returns it; the pointer stays owned by doc.
  // Inserting at doc.Count() leaves the indexes of earlier glyphs unchanged.
  TGlyphContainer* Draw(std::initializer_list<const char*> aPoints) {
    doc.BeginUpdate();
    TGlyphContainer* glyph = doc.InsertGlyphEx(doc.Count());
    TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(doc.FontMasters().DefaultMaster(), false);
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (const char* point : aPoints) {
      const QString text = QString::fromLatin1(point);
      const bool off = text.endsWith(QLatin1Char('~'));
      const QStringList xy = text.chopped(off ? 1 : 0).split(QLatin1Char(','));
      contour->AddNewPointDouble(xy[0].toDouble(), xy[1].toDouble(), !off);
    }
    // The outline takes ownership of the contour here, so contour is null afterwards.
    layer->Outline().Elements().AddPath(std::move(contour));
    layer->Outline().Changed();
    doc.EndUpdate();
    return glyph;
  }
  TFontContainer doc;
};

}  // namespace

// The flat span is 1000 / 14 (71.4 units), a long zone's tip 1000 / 25 (40).
TEST_F(ZoneExtremes, ApexesBowlsAndTips) {
  // Each row draws its own glyph while the array is being built, so equal outlines exist twice in
  // doc. In the tip rows the plateau is 620 - 617 = 3 units below the spike and, at 100 units,
  // wider than the 40 a long zone asks for. The long zone therefore settles on 617, while the
  // short one keeps 620.
  const struct {
    const char* What;
    TGlyphContainer* Glyph;
    bool Top, Long;
    int32_t Position;
    bool Round;
  } cases[] = {
      // Two on-curve points 20 units apart at the top: flat.
      {"pointed apex", Draw({"0,0", "240,700", "260,700", "500,0"}), true, false, 700, false},
      // The run at the top starts at an off-curve point: round.
      {"bowl", Draw({"0,250", "0,500~", "250,500", "500,500~", "500,250", "500,0~", "250,0", "0,0~"}), true, false,
       500, true},
      {"bowl's bottom", Draw({"0,250", "0,500~", "250,500", "500,500~", "500,250", "500,0~", "250,0", "0,0~"}), false,
       false, 0, true},
      // A spike at 620 rises 20 units over its shoulders; the plateau at 617
      // beside it, 100 units wide, is within 5 units of it.
      {"tip, short zone", Draw({"0,0", "0,617", "100,617", "145,600", "150,620", "155,600", "300,600", "300,0"}), true,
       false, 620, false},
      {"tip, long zone", Draw({"0,0", "0,617", "100,617", "145,600", "150,620", "155,600", "300,600", "300,0"}), true,
       true, 617, false},
      // No wide point near the spike: it stays.
      {"lone tip, long zone", Draw({"0,0", "145,600", "150,620", "155,600", "300,0"}), true, true, 620, false},
  };
  // No report is passed, so measuring has to work without one.
  TAlignmentDetector detector(doc, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Neither start value can pass by accident: no case expects -1, and round starts as the
    // opposite of the expected answer. An output left unset therefore fails.
    int32_t position = -1;
    bool round = !c.Round;
    ASSERT_TRUE(detector.MeasureGlyph(*c.Glyph, *doc.FontMasters().DefaultMaster(), c.Top, c.Long, position, round));
    EXPECT_EQ(position, c.Position);
    EXPECT_EQ(round, c.Round);
  }
}

}  // namespace qm
