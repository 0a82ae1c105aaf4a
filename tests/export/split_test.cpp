// The layout split into its GSUB and GPOS parts: which lookups, features,
// language systems and variations reach each part, and a real font's split
// tables shaping as the font's own.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include "export/otlf.split.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/tablerwtestsupport.h"
#include "variations/variations.axes.h"

using namespace qm;
using tablerwtest::AddWeightAxis;
using tablerwtest::TTableDocument;

namespace {

// Names come out in the order of the set's lookup list, so one comparison with an expected list
// checks both which lookups a part holds and how they are ordered.
QStringList LookupNames(const TOpenTypeFeatureSet& aSet) {
  QStringList names;
  for (const TAbstractFeatureSetLookup* lookup : aSet.Lookups().List()) names << lookup->Name();
  return names;
}

// "script/lang: feature(lookups) ..." per language system of a part.
QStringList Systems(TOpenTypeFeatureSet& aSet) {
  QStringList lines;
  for (const TOpenTypeFeatureScript* script : aSet.Scripts().List()) {
    // Writes one line per language system. A feature without lookups still prints its empty
    // parentheses, as in "size()". A system without features keeps the colon and the space after
    // it, because only the tags are trimmed, and comparisons have to include that trailing space.
    auto line = [&](const TOpenTypeFeatureLanguage* aLanguage) {
      QStringList features;
      for (const TOpenTypeFeature* feature : aLanguage->Features().List()) {
        QStringList lookups;
        for (const TAbstractFeatureSetLookup* lookup : feature->Lookups().List()) lookups << lookup->Name();
        features << feature->Tag().ToWideString().trimmed() + QLatin1Char('(') + lookups.join(QLatin1Char(',')) +
                        QLatin1Char(')');
      }
      lines << script->Tag().ToString().trimmed() + QLatin1Char('/') +
                   (aLanguage->IsDefault() ? QStringLiteral("DFLT") : aLanguage->Tag().ToWideString().trimmed()) +
                   QStringLiteral(": ") + features.join(QLatin1Char(' '));
    };
    // The default language comes first and is skipped when the script has none. The expected lists
    // name each default system once, so they also depend on Languages() not holding it a second
    // time.
    if (script->DefaultLanguage()) line(script->DefaultLanguage());
    for (const TOpenTypeFeatureLanguage* language : script->Languages().List()) line(language);
  }
  return lines;
}

}  // namespace

TEST(LayoutSplit, LookupsGoToTheirTableInTheSourceOrder) {
  TTableDocument doc;
  // The two kinds alternate, so each part must close gaps in the numbering: P0 and P2 stand at 0
  // and 2 in the source, S1 and S3 at 1 and 3.
  TAbstractFeatureSetLookup* p0 = doc.AddLookup(lookuptype::SingleAdjustment, QStringLiteral("P0"));
  TAbstractFeatureSetLookup* s1 = doc.AddSingleSubst({{1, 2}}, QStringLiteral("S1"));
  TAbstractFeatureSetLookup* p2 = doc.AddLookup(lookuptype::PairAdjustment, QStringLiteral("P2"));
  TAbstractFeatureSetLookup* s3 = doc.AddSingleSubst({{3, 4}}, QStringLiteral("S3"));
  // One feature with two GSUB lookups and one GPOS lookup.
  doc.AddFeature("latn", "DFLT", "test", {s1, p2, s3});
  // "kern" is added after "test" but uses the earlier lookup. The GPOS part must still list P0
  // before P2, which shows that lookup order follows the source's lookup list and not the order in
  // which features mention them.
  doc.AddFeature("latn", "DFLT", "kern", {p0});
  // A language system with substitutions only.
  doc.AddFeature("latn", "TRK", "locl", {s1});
  // The splitter gets a pointer to the document's set, and the parts refer to that set's lookups,
  // so the document has to outlive the splitter.
  TOpenTypeFeatureSplitter splitter(&doc.Set());
  splitter.Split();
  EXPECT_EQ(LookupNames(*splitter.GPOSSet()), (QStringList{"P0", "P2"}));
  EXPECT_EQ(LookupNames(*splitter.GSUBSet()), (QStringList{"S1", "S3"}));
  // "test" appears in both parts, each time with only the lookups of that table. Turkish has no
  // positioning lookup, so its language system is missing from the GPOS part altogether.
  EXPECT_EQ(Systems(*splitter.GPOSSet()), (QStringList{"latn/DFLT: test(P2) kern(P0)"}));
  EXPECT_EQ(Systems(*splitter.GSUBSet()), (QStringList{"latn/DFLT: test(S1,S3)", "latn/TRK: locl(S1)"}));
  // The parts refer to the source's lookups.
  EXPECT_EQ(splitter.GPOSSet()->Lookups()[0], p0);
  // Compared by pointer: the lookup at index 3 of the source is the same object at index 1 of the
  // part.
  EXPECT_EQ(splitter.GSUBSet()->Lookups()[1], s3);
  // Each part lists the classes its own lookups use: the substitutions' glyphs 1 to 4.
  EXPECT_EQ(splitter.GPOSSet()->GlyphClasses().Count(), 0);
  // S1 maps glyph 1 to 2 and S3 maps 3 to 4, which makes four classes. The adjustment lookups were
  // added without any glyphs, so the GPOS part counts none.
  EXPECT_EQ(splitter.GSUBSet()->GlyphClasses().Count(), 4);
}

TEST(LayoutSplit, OneCounterpartPerFeatureAndPart) {
  TTableDocument doc;
  TAbstractFeatureSetLookup* s = doc.AddSingleSubst({{1, 2}}, QStringLiteral("S"));
  TOpenTypeFeature* feature = doc.AddFeature("latn", "DFLT", "liga", {s});
  // The same feature object is added to two more language systems, one in its own script and one
  // in another. A split that made a copy for each system it visits would end up with three
  // features.
  doc.Set().Scripts().ForceByEnum(ScriptTag("latn"))->ForceLanguage(LanguageTag("DEU"))->Features().Add(feature);
  doc.Set().Scripts().ForceByEnum(ScriptTag("cyrl"))->ForceLanguage(DefaultLanguageTag)->Features().Add(feature);
  TOpenTypeFeatureSplitter splitter(&doc.Set());
  splitter.Split();
  TVirtualOpenTypeFeatureSet& gsub = *splitter.GSUBSet();
  EXPECT_EQ(gsub.Features().Count(), 1);
  // All three systems show the feature although the part holds just one. Cyrillic is listed ahead
  // of Latin even though it was added later.
  EXPECT_EQ(Systems(gsub), (QStringList{"cyrl/DFLT: liga(S)", "latn/DFLT: liga(S)", "latn/DEU: liga(S)"}));
  // With no positioning lookup in the source, the GPOS part gets neither scripts nor features, not
  // empty ones.
  EXPECT_EQ(splitter.GPOSSet()->Scripts().Count(), 0);
  EXPECT_EQ(splitter.GPOSSet()->Features().Count(), 0);
}

TEST(LayoutSplit, SizeFeatureGoesToPositioningAlone) {
  TTableDocument doc;
  // "size" has no lookups, so lookup types cannot decide where it belongs. It still has to reach
  // the GPOS part, and must not turn up in the GSUB part as a feature without lookups.
  TOpenTypeFeature* size = doc.AddFeature("latn", "DFLT", "size", {});
  size->FeatureParams().SetBytes(QByteArray::fromHex("0050000000000000"));
  size->SetName(QStringLiteral("Optical size"));
  doc.AddFeature("latn", "DFLT", "liga", {doc.AddSingleSubst({{1, 2}})});
  TOpenTypeFeatureSplitter splitter(&doc.Set());
  splitter.Split();
  // An assertion that ends the test, because the next line takes element 0.
  ASSERT_EQ(splitter.GPOSSet()->Features().Count(), 1);
  const TOpenTypeFeature* copy = splitter.GPOSSet()->Features()[0];
  EXPECT_EQ(copy->Tag(), TOpenTypeFeatureTagRec::FromText("size"));
  EXPECT_EQ(copy->FeatureParams().Bytes(), size->FeatureParams().Bytes());
  EXPECT_EQ(copy->Name(), QStringLiteral("Optical size"));
  EXPECT_EQ(Systems(*splitter.GPOSSet()), (QStringList{"latn/DFLT: size()"}));
  EXPECT_EQ(Systems(*splitter.GSUBSet()), (QStringList{"latn/DFLT: liga(L1)"}));
}

TEST(LayoutSplit, FeatureVariationsFollowTheirLookups) {
  TTableDocument doc;
  TVariationAxis* axis = AddWeightAxis(doc);
  TAbstractFeatureSetLookup* s = doc.AddSingleSubst({{1, 2}}, QStringLiteral("S"));
  TAbstractFeatureSetLookup* heavy = doc.AddSingleSubst({{1, 3}}, QStringLiteral("Heavy"));
  TAbstractFeatureSetLookup* k = doc.AddLookup(lookuptype::PairAdjustment, QStringLiteral("K"));
  TOpenTypeFeature* rlig = doc.AddFeature("latn", "DFLT", "rlig", {s});
  doc.AddFeature("latn", "DFLT", "kern", {k});
  // The replacement has the same tag as the feature it stands in for, but it is added as a
  // variation feature, so no language system lists it.
  TOpenTypeFeature* replacement = doc.Set().AddVarFeature(TOpenTypeFeatureTagRec::FromText("rlig"));
  replacement->Lookups().Add(heavy);
  TOpenTypeFeatureVariation* variation = doc.Set().Variations().AddVariation();
  variation->AddCondition(axis, 600, 900);
  // For weights from 600 to 900 the "rlig" feature is replaced, so Heavy applies there in place of
  // S.
  variation->Substitutions().AddSubstitution(rlig, replacement);
  TOpenTypeFeatureSplitter splitter(&doc.Set());
  splitter.Split();
  TVirtualOpenTypeFeatureSet& gsub = *splitter.GSUBSet();
  ASSERT_EQ(gsub.Variations().Count(), 1);
  // "kern" is not substituted by the variation, so the GPOS part gets no variation record, not one
  // without substitutions.
  EXPECT_EQ(splitter.GPOSSet()->Variations().Count(), 0);
  const TOpenTypeFeatureVariation* copy = gsub.Variations()[0];
  EXPECT_TRUE(copy->Conditions().Matches(variation->Conditions()));
  ASSERT_EQ(copy->Substitutions().Count(), 1);
  const TVarFeatureSubstitution* sub = copy->Substitutions()[0];
  // Both ends of the substitution must point at the GSUB part's own features. A pointer left on
  // the source's "rlig" would name a feature that is not in the part's list.
  EXPECT_EQ(sub->FeatureFrom, gsub.Features().FindByTag(TOpenTypeFeatureTagRec::FromText("rlig")));
  ASSERT_EQ(gsub.VarFeatures().Count(), 1);
  EXPECT_EQ(sub->FeatureTo, gsub.VarFeatures()[0]);
  EXPECT_EQ(sub->FeatureTo->Lookups().Count(), 1);
  EXPECT_EQ(sub->FeatureTo->Lookups()[0], heavy);
  // Heavy is reached only through the replacement feature. Collecting lookups from the language
  // systems alone would drop it and leave the variation feature referring to a lookup outside the
  // part.
  EXPECT_EQ(LookupNames(gsub), (QStringList{"S", "Heavy"}));
}

namespace {

// Returns an empty path if the file cannot be opened or is written short. On success the QFile
// destructor flushes and closes the file on return, so a tool started afterwards reads all of it.
QString SaveTemp(const QTemporaryDir& aDir, const QString& aName, const QByteArray& aBytes) {
  const QString path = aDir.filePath(aName);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size()) return QString();
  return path;
}

// Returns the tool's exit code, or -1 if it fails to start, crashes or runs longer than ten
// minutes. When waiting fails, aOutput keeps its earlier content. Error output is merged into it,
// so a failed expectation can print the tool's own message.
int RunToolOutput(const QString& aProgram, const QStringList& aArguments, QString& aOutput) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(aProgram, aArguments);
  if (!process.waitForFinished(600000)) return -1;
  aOutput = QString::fromUtf8(process.readAll());
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

}  // namespace

// Both tables read into one set, split and written again: the spliced font
// passes ots-sanitize and hb-shape shapes it as the original.
namespace {

// Splits a real font's layout as read, splices the parts into a copy of the
// font and shapes both alike with hb-shape (every mapped character and the
// texts given).
void CheckSplitShapesTheSame(const QString& aFont, const QStringList& aTexts,
                             const std::function<void(TOpenTypeFeatureSplitter&)>& aCheck = {}) {
  // GTEST_SKIP and ASSERT_EQ return from the function they stand in, which is why this helper
  // returns void. They leave the helper only, and the calling test carries on after the call.
  const QString python = QStringLiteral("/usr/bin/python3");
  const QString script = qmtest::FixturePath(QStringLiteral("otl_roundtrip.py"));
  for (const QString& tool : {aFont, python, QStringLiteral("/usr/bin/hb-shape"), QStringLiteral("/usr/bin/ots-sanitize")})
    if (!QFileInfo::exists(tool)) GTEST_SKIP() << tool.toStdString() << " is not installed";
  const QMap<QByteArray, QByteArray> tables = tablerwtest::ReadFontTables(aFont);
  // The document gets the font's own glyph count, so glyph numbers in the tables read next refer
  // to existing glyphs. The last argument of ReadTable picks the kind: false for GSUB, true for
  // GPOS.
  TTableDocument doc(tablerwtest::GlyphCountOf(tables));
  tablerwtest::ImportGDEF(doc, tables.value("GDEF"));
  tablerwtest::ReadTable(doc.Set(), tables.value("GSUB"), false);
  tablerwtest::ReadTable(doc.Set(), tables.value("GPOS"), true);
  TOpenTypeFeatureSplitter splitter(&doc.Set());
  splitter.Split();
  for (const TAbstractFeatureSetLookup* lookup : splitter.GSUBSet()->Lookups().List()) EXPECT_TRUE(lookup->IsGSUB());
  for (const TAbstractFeatureSetLookup* lookup : splitter.GPOSSet()->Lookups().List()) EXPECT_TRUE(lookup->IsGPOS());
  // The callback is optional, and calling an empty std::function would throw. It runs on the split
  // parts before they are written.
  if (aCheck) aCheck(splitter);
  TMemoryStream gsub, gpos, gdef;
  splitter.GSUBSet()->SaveToFontStream(gsub);
  splitter.GPOSSet()->SaveToFontStream(gpos);
  // GDEF is written from the source set, while the parts supply only GSUB and GPOS.
  doc.Set().SaveToFontGDEFStream(gdef);

  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("split.ttf"));
  QString output;
  // The remaining checks need the spliced copy, so a failure ends the helper here.
  ASSERT_EQ(RunToolOutput(python,
                    {script, QStringLiteral("splice"), aFont, copy,
                     QStringLiteral("GSUB=") + SaveTemp(dir, QStringLiteral("GSUB.bin"), gsub.Bytes()),
                     QStringLiteral("GPOS=") + SaveTemp(dir, QStringLiteral("GPOS.bin"), gpos.Bytes()),
                     QStringLiteral("GDEF=") + SaveTemp(dir, QStringLiteral("GDEF.bin"), gdef.Bytes())},
                    output),
            0)
      << output.toStdString();
  EXPECT_EQ(RunToolOutput(QStringLiteral("/usr/bin/ots-sanitize"), {copy, dir.filePath(QStringLiteral("s.ttf"))}, output), 0)
      << output.toStdString();
  EXPECT_EQ(RunToolOutput(python, QStringList{script, QStringLiteral("shape"), aFont, copy} + aTexts, output), 0)
      << output.toStdString();
}

}  // namespace

TEST(LayoutSplit, RealFontShapesTheSame) {
  CheckSplitShapesTheSame(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"),
                          {QStringLiteral("Waffle office AVATAR fjord"), QStringLiteral("Ἀθῆναι καὶ Ἑλλάς ΆΈΉ"),
                           QStringLiteral("Съешь же ещё этих мягких булок"), QStringLiteral("ǅ ŉ ẞ ǰ̣ ffi")});
}

// DejaVu Sans Mono's GPOS lists DFLT without features, and its GSUB lists
// 'lao ' so: text of no script of its own (an ampersand with an ogonek) must
// stay unpositioned, where without DFLT it would take Latin's positioning.
TEST(LayoutSplit, ScriptsTheFontListedWithoutFeaturesStayListed) {
  CheckSplitShapesTheSame(
      QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"),
      {QStringLiteral("&\u0328 6\u0328 \u00B6\u0328")}, [](TOpenTypeFeatureSplitter& aSplitter) {
        // contains() compares whole entries, so these match only if the system is listed and has
        // no feature at all. The tag "lao " is trimmed to "lao" in the entry.
        EXPECT_TRUE(Systems(*aSplitter.GPOSSet()).contains(QStringLiteral("DFLT/DFLT: ")));
        EXPECT_TRUE(Systems(*aSplitter.GSUBSet()).contains(QStringLiteral("lao/DFLT: ")));
      });
}
