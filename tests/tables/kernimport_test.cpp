// A legacy 'kern' table on import: the converted pair lookup is kept under
// latn/default 'kern' only when the font's GPOS has no pair kerning of its
// own; and the way back, the pair kerning a font's features reach as 'kern'
// pairs, both as fontTools reads the fonts.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "document/fontcontainer.h"
#include "tables/tablekern.h"
#include "fontdata/fontdata.records.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.featurearray.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.values.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/kernconverter.h"
#include "tables/opentypeimporter.h"

using namespace qm;
using qmtest::kDejaVuSansPath;
using qmtest::kNotoSansPath;

namespace {

// The oracle's lines by their first field: "K" and "F" with count and digest.
QMap<QString, QString> KernOracle(const QString& aFont, QString& aSkip) {
  // An empty map means the oracle could not run, and aSkip then holds the reason. Callers test for
  // emptiness and skip, so a machine without Python does not fail the suite.
  QMap<QString, QString> facts;
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) {
    aSkip = QStringLiteral("no python3");
    return facts;
  }
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), {qmtest::FixturePath(QStringLiteral("kern_oracle.py")), aFont});
  // The exit code is read after the process has ended within five minutes. A timeout, a failed
  // start or a nonzero exit ends in a skip with the script's error text.
  if (!process.waitForFinished(300000) || process.exitCode() != 0) {
    aSkip = QString::fromUtf8(process.readAllStandardError());
    return facts;
  }
  // Each line is cut at its first space: "K 12 ab" is stored as key "K" with value "12 ab". A
  // second line with the same key would replace the first.
  for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    facts.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
  return facts;
}

// The line count and the first 16 hex digits of a SHA-1 over the joined lines. Order counts as
// well as content, and the count in front tells a lost pair from a changed value.
QString DigestLines(const QStringList& aLines) {
  return QStringLiteral("%1 %2").arg(aLines.size()).arg(QString::fromLatin1(
      QCryptographicHash::hash(aLines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex().left(16)));
}

TAbstractFeatureSetLookup* Converted(TFontContainer& aFont) {
  return aFont.FeatureSet().Lookups().FindByName(QString::fromLatin1(kKerningFromKernTable));
}

// The converted lookup's pairs as "left right value" by glyph index.
QStringList PairLines(TAbstractFeatureSetLookup* aLookup) {
  QStringList lines;
  for (int32_t s = 0; s < aLookup->SubTables().Count(); ++s) {
    // The cast is unchecked, so the lookup passed in must be a pair adjustment lookup, as the
    // converted one is.
    auto* sub = static_cast<TGPOSPairLookupSub*>(aLookup->SubTables().Items(s));
    for (int32_t p = 0; p < sub->Items().Count(); ++p) {
      const TGPOSPair* pair = sub->Items().Items(p);
      // One glyph index stands for each class, which describes a pair fully as long as the class
      // holds a single glyph. The value is the first glyph's advance change on the default master.
      lines << QStringLiteral("%1 %2 %3")
                   .arg(pair->ClassFirst()->PrimaryGlyphIndex())
                   .arg(pair->ClassSecond()->PrimaryGlyphIndex())
                   .arg(pair->LayersFirst().DefaultMaster()->Value().XAdvance);
    }
  }
  return lines;
}

QByteArray WithoutTable(const QString& aPath, const char* aTag) {
  QFile file(aPath);
  // A file that cannot be opened gives an empty array, not an error.
  if (!file.open(QIODevice::ReadOnly)) return {};
  std::vector<qmtest::SfntTable> tables = qmtest::ReadSfntTables(file.readAll());
  std::erase_if(tables, [aTag](const qmtest::SfntTable& t) { return t.Tag == aTag; });
  return qmtest::BuildSfnt(tables);
}

TEST(KernImport, TheFontsOwnGPOSKerningWinsOverTheLegacyTable) {
  if (!QFileInfo::exists(kDejaVuSansPath)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.ImportFromFile(kDejaVuSansPath);
  // The flag is expected to be true here and in the test without GPOS, so it does not tell whether
  // the lookup was kept; searching for the lookup by name does.
  EXPECT_TRUE(importer.LegacyKern());
  EXPECT_EQ(Converted(font), nullptr);
  TOpenTypeFeatureArray kerning(&font.FeatureSet());
  // With every other feature removed, a nonempty array proves that the font's own kerning is
  // reachable.
  kerning.RemoveAllFeaturesExcept(FeatureTag("kern"));
  EXPECT_FALSE(kerning.IsEmpty());
}

TEST(KernImport, WithoutGPOSTheTableBecomesTheKernFeatureInTableOrder) {
  if (!QFileInfo::exists(kDejaVuSansPath)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  QString skip;
  const QMap<QString, QString> oracle = KernOracle(kDejaVuSansPath, skip);
  if (oracle.isEmpty()) GTEST_SKIP() << skip.toStdString();
  // The oracle has read the installed file unchanged; the importer alone gets the copy without
  // GPOS.
  TMemoryStream stream(WithoutTable(kDejaVuSansPath, "GPOS"));
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.ImportFromStream(stream);
  EXPECT_TRUE(importer.LegacyKern());
  TAbstractFeatureSetLookup* lookup = Converted(font);
  ASSERT_NE(lookup, nullptr);
  // The checks below read subtable 0 alone, which covers every pair because there is exactly one
  // subtable.
  ASSERT_EQ(lookup->SubTables().Count(), 1);
  EXPECT_EQ(DigestLines(PairLines(lookup)), oracle.value(QStringLiteral("K")));

  // Pairs of one first glyph share its single-glyph class.
  auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(0));
  ASSERT_GT(sub->Items().Count(), 1);
  // Neighbours are compared by class pointer, not by content: two equal but separate classes for
  // one first glyph would fail.
  for (int32_t p = 1; p < sub->Items().Count(); ++p) {
    const TGPOSPair* a = sub->Items().Items(p - 1);
    const TGPOSPair* b = sub->Items().Items(p);
    if (a->ClassFirst()->PrimaryGlyphIndex() == b->ClassFirst()->PrimaryGlyphIndex()) {
      EXPECT_EQ(a->ClassFirst(), b->ClassFirst());
    }
  }

  // Reached through latn, its default language system and a 'kern' feature
  // of the lookup's name, and nowhere else.
  TOpenTypeFeatureArray reach(&font.FeatureSet());
  // Without the substitution entries, a count of 1 shows that no other script, language or feature
  // reaches a positioning lookup.
  reach.RemoveGSUB();
  ASSERT_EQ(reach.Count(), 1);
  const TOpenTypeFeatureArrayEntry& entry = reach.Items(0);
  EXPECT_EQ(entry.Script->Tag(), ScriptTag("latn"));
  EXPECT_EQ(entry.Language, entry.Script->DefaultLanguage());
  EXPECT_EQ(entry.Feature->Tag(), FeatureTag("kern"));
  EXPECT_EQ(entry.Feature->Name(), QString::fromLatin1(kKerningFromKernTable));
  EXPECT_EQ(entry.Lookup, lookup);
}

// The kern table of a font back from its reachable GPOS pair kerning.
class GPOSToKern : public ::testing::TestWithParam<const QString*> {};

TEST_P(GPOSToKern, EqualsTheFlatteningOfTheReachablePairLookups) {
  // The parameter is a pointer to the path, so the string is first read when the test runs, after
  // static initialization.
  const QString& path = *GetParam();
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "missing " << path.toStdString();
  QString skip;
  const QMap<QString, QString> oracle = KernOracle(path, skip);
  if (oracle.isEmpty()) GTEST_SKIP() << skip.toStdString();
  TFontContainer font;
  TOpenTypeImporter(font).ImportFromFile(path);
  TTableKern kern(TTag("kern"));
  // If the conversion added to the table instead of replacing its content, this pair would change
  // both count and digest.
  kern.AddKerningPairNew(1, 2, 3);  // replaced, not kept
  TKerningConverter::GPOSToKern(font.FeatureSet(), kern);
  QStringList lines;
  for (int32_t i = 0; i < kern.GetCount(); ++i)
    lines << QStringLiteral("%1 %2 %3").arg(kern.Get(i)->Left).arg(kern.Get(i)->Right).arg(kern.Get(i)->Value);
  EXPECT_EQ(DigestLines(lines), oracle.value(QStringLiteral("F")));
}

// Test names come from the index: 0 gives NotoSans, anything else DejaVuSans. A third path needs a
// name of its own here, since names within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(RealFonts, GPOSToKern, ::testing::Values(&kNotoSansPath, &kDejaVuSansPath),
                         [](const auto& aInfo) { return aInfo.index == 0 ? "NotoSans" : "DejaVuSans"; });

}  // namespace
