// The layout step of the import: GDEF glyph classes, mark attachment
// classes, mark glyph sets and ligature carets, and the GSUB and GPOS
// lookups reach the document as fontTools reads them; a damaged layout
// table is left out with a warning while the others are read.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gdef.caretlist.h"
#include "layout/otlf.reader.gdef.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "support/fontfiles.h"

using namespace qm;
using qmtest::kDejaVuSansPath;
using qmtest::kNotoSansPath;
using qmtest::CollectedWarnings;

namespace {

const QString kNotoArabic = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf");
const QString kNotoDevanagari = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf");

QStringList LayoutOracle(const QString& aFont, QString& aSkip) {
  const QString python = QStringLiteral("/usr/bin/python3");
  if (!QFileInfo::exists(python)) {
    aSkip = QStringLiteral("no python3");
    return {};
  }
  QProcess process;
  process.start(python, {qmtest::FixturePath(QStringLiteral("layout_import_oracle.py")), aFont});
  if (!process.waitForFinished(300000) || process.exitCode() != 0) {
    aSkip = QString::fromUtf8(process.readAllStandardError());
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int LookupCount(TFontContainer& aFont, bool aGSUB) {
  int count = 0;
  TFeatureSetLookupList& lookups = aFont.FeatureSet().Lookups();
  for (int32_t i = 0; i < lookups.Count(); ++i)
    if (lookups.Items(i) && (aGSUB ? lookups.Items(i)->IsGSUB() : lookups.Items(i)->IsGPOS())) ++count;
  return count;
}

// The glyph's "caret" x coordinates on the default master.
QString Carets(TFontContainer& aFont, int32_t aGlyph) {
  TOpenTypeFeatureSet& set = aFont.FeatureSet();
  const TAnchorClass* c = set.AnchorClasses().FindClass(kCaretAnchorClassName);
  if (!c) return {};
  const TVarAnchorSet* anchors = set.Anchors().FindAnchorSet(aFont.Items(aGlyph), c, false);
  if (!anchors) return {};
  QStringList xs;
  const TOTGPOSAnchorList& list = anchors->AnchorsLayers().DefaultMaster()->Anchors();
  for (int32_t k = 0; k < list.Count(); ++k) xs << QString::number(list.Item(k)->XCoord);
  return xs.join(QLatin1Char(','));
}

std::string FontName(const ::testing::TestParamInfo<const QString*>& aInfo) {
  return qmtest::TestNameFromPath(*aInfo.param);
}

class LayoutImport : public ::testing::TestWithParam<const QString*> {};

TEST_P(LayoutImport, FeatureSetAndGDEFAsFontToolsReadsThem) {
  const QString& path = *GetParam();
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "missing " << path.toStdString();
  QString skip;
  const QStringList facts = LayoutOracle(path, skip);
  if (facts.isEmpty()) GTEST_SKIP() << skip.toStdString();
  TFontContainer font;
  CollectedWarnings warnings;
  TOpenTypeImporter importer(font);
  importer.ImportFromFile(path);
  for (const QString& w : warnings.List()) EXPECT_FALSE(w.contains(QLatin1String("is ignored"))) << w.toStdString();

  std::map<int, int> classCounts;
  for (int32_t i = 0; i < font.Count(); ++i) ++classCounts[int(font.Items(i)->OTType())];
  int attachClasses = 0, filterSets = 0, caretGlyphs = 0;
  std::map<int, int> joined, attached;
  for (const QString& line : facts) {
    const QStringList f = line.split(QLatin1Char(' '));
    SCOPED_TRACE(line.toStdString());
    if (f[0] == QLatin1String("T")) {
      EXPECT_EQ(LookupCount(font, f[1] == QLatin1String("GSUB")), f[2].toInt());
    } else if (f[0] == QLatin1String("C")) {
      EXPECT_EQ(classCounts[f[1].toInt()], f[2].toInt());
    } else if (f[0] == QLatin1String("G")) {
      EXPECT_EQ(int(font.Items(f[1].toInt())->OTType()), f[2].toInt());
    } else if (f[0] == QLatin1String("A")) {
      ++attachClasses;
      const int c = f[1].toInt();
      ASSERT_LT(c, font.FeatureSet().AttachClasses().Count());
      EXPECT_EQ(font.FeatureSet().AttachClasses().Items(c)->GlyphCount(), f[2].toInt());
    } else if (f[0] == QLatin1String("M")) {
      ++filterSets;
      const int s = f[1].toInt();
      ASSERT_LT(s, font.FeatureSet().FilterClasses().Count());
      EXPECT_EQ(font.FeatureSet().FilterClasses().Items(s)->GlyphCount(), f[2].toInt());
    } else if (f[0] == QLatin1String("L") || f[0] == QLatin1String("N")) {
      int& most = (f[0] == QLatin1String("L") ? joined : attached)[f[1].toInt()];
      most = std::max(most, f[2].toInt());
    } else if (f[0] == QLatin1String("K")) {
      ++caretGlyphs;
      EXPECT_EQ(Carets(font, f[1].toInt()), f[2]);
    }
  }
  // A ligature has the components its mark attachments place marks on, as
  // many as the font's records give it; one without such a record at least
  // those its ligature rules join. A glyph of another class in a record has
  // at least its components.
  for (const auto& [glyph, count] : attached) {
    SCOPED_TRACE(glyph);
    if (font.Items(glyph)->OTType() == TGlyphOpenTypeType::gotLigature) {
      EXPECT_EQ(font.Items(glyph)->LigaCompCount(), count);
    } else {
      EXPECT_GE(font.Items(glyph)->LigaCompCount(), count);
    }
  }
  for (const auto& [glyph, count] : joined) {
    SCOPED_TRACE(glyph);
    if (!attached.count(glyph)) {
      EXPECT_GE(font.Items(glyph)->LigaCompCount(), count);
    }
  }
  // Position 0 of the attach classes stands for class 0.
  EXPECT_EQ(font.FeatureSet().AttachClasses().Count(), attachClasses ? attachClasses + 1 : 0);
  if (attachClasses) {
    EXPECT_EQ(font.FeatureSet().AttachClasses().Items(0), font.FeatureSet().GlyphClasses().Class0());
  }
  EXPECT_EQ(font.FeatureSet().FilterClasses().Count(), filterSets);
  int withCarets = 0;
  for (int32_t i = 0; i < font.Count(); ++i)
    if (!Carets(font, i).isEmpty()) ++withCarets;
  EXPECT_EQ(withCarets, caretGlyphs);
}

// Each lookup's own project record, so a failure names the first lookup that
// does not come back.
QStringList LookupRecords(TOpenTypeFeatureSet& aSet) {
  QStringList records;
  aSet.RebuildIds();
  for (int32_t i = 0; i < aSet.Lookups().Count(); ++i) {
    TAbstractFeatureSetLookup* lookup = aSet.Lookups().Items(i);
    TMemoryStream stream;
    lookup->SaveToProjectStreamQM14(stream);
    records << QStringLiteral("%1 type %2: %3")
                   .arg(i)
                   .arg(lookup->GetInternalLookupType())
                   .arg(QString::fromLatin1(QCryptographicHash::hash(stream.Bytes(), QCryptographicHash::Sha1).toHex()));
  }
  return records;
}

// A project keeps the layout the import read: every lookup kind these fonts
// hold loads back, and a second save gives the same bytes.
TEST_P(LayoutImport, TheFeatureSetComesBackFromTheProjectStream) {
  const QString& path = *GetParam();
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "missing " << path.toStdString();
  TFontContainer font, other;
  TOpenTypeImporter(font).ImportFromFile(path);
  TOpenTypeImporter(other).ImportFromFile(path);
  other.FeatureSet().Clear(true);
  ASSERT_GT(font.FeatureSet().Lookups().Count(), 0);

  TMemoryStream saved;
  font.FeatureSet().SaveToProjectStreamEx(saved);
  saved.SetPosition(0);
  other.FeatureSet().LoadFromProjectStreamEx(saved);
  EXPECT_EQ(saved.Position(), saved.Size());
  EXPECT_EQ(LookupRecords(other.FeatureSet()), LookupRecords(font.FeatureSet()));
  EXPECT_EQ(other.FeatureSet().Features().Count(), font.FeatureSet().Features().Count());
  EXPECT_EQ(other.FeatureSet().Scripts().Count(), font.FeatureSet().Scripts().Count());
  TMemoryStream again;
  other.FeatureSet().SaveToProjectStreamEx(again);
  EXPECT_TRUE(again.Bytes() == saved.Bytes());
}

INSTANTIATE_TEST_SUITE_P(RealFonts, LayoutImport,
                         ::testing::Values(&kNotoSansPath, &kNotoArabic, &kDejaVuSansPath, &kNotoDevanagari),
                         FontName);

// GDEF 1.3 brings the item variation store, read before the carets that
// use it; its offset must stay inside the table.
TEST(GDEFReader, TheItemVariationStoreOfVersion13BecomesTheDocumentsStore) {
  // Header 1.3 with only the store at 18; the store: one region over the
  // axis peaking at 1.0 and one row of one byte delta, 10.
  const QByteArray gdef = QByteArray::fromHex(
      "00010003" "0000" "0000" "0000" "0000" "0000" "00000012"
      "0001" "0000000C" "0001" "00000016"
      "0001" "0001" "0000" "4000" "4000"
      "0001" "0000" "0001" "0000" "0A");
  TFontContainer font;
  font.VariationAxes().AddVariationAxis();
  TMemoryStream stream(gdef);
  TGDEFOpenTypeFeatureSetReader(&font.FeatureSet()).LoadFromStream(stream);
  EXPECT_EQ(font.ItemVariationStore().GetDelta({1.0}, 0, 0), 10);
  EXPECT_EQ(font.ItemVariationStore().GetDelta({0.5}, 0, 0), 5);

  // Version 1.2 has no store field: the same bytes leave the store empty.
  QByteArray older = gdef;
  older[3] = 2;
  TFontContainer other;
  other.VariationAxes().AddVariationAxis();
  TMemoryStream olderStream(older);
  TGDEFOpenTypeFeatureSetReader(&other.FeatureSet()).LoadFromStream(olderStream);
  EXPECT_TRUE(other.ItemVariationStore().IsEmpty());

  QByteArray far = gdef;
  far[17] = char(0x70);
  TMemoryStream farStream(far);
  TFontContainer refused;
  EXPECT_THROW(TGDEFOpenTypeFeatureSetReader(&refused.FeatureSet()).LoadFromStream(farStream), Exception);
}

TEST(LayoutImportDamaged, ADamagedTableIsLeftOutAndTheOthersRead) {
  if (!QFileInfo::exists(kNotoSansPath)) GTEST_SKIP() << "missing " << kNotoSansPath.toStdString();
  QFile file(kNotoSansPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::vector<qmtest::SfntTable> tables = qmtest::ReadSfntTables(file.readAll());
  TFontContainer whole;
  TOpenTypeImporter(whole).ImportFromFile(kNotoSansPath);
  const int gsub = LookupCount(whole, true), gpos = LookupCount(whole, false);
  ASSERT_GT(gsub, 0);
  ASSERT_GT(gpos, 0);

  // A header cut after the ScriptList offset; a glyph class definition past the table.
  const QByteArray cutGSUB = QByteArray::fromHex("000100000010");
  const QByteArray farGDEF = QByteArray::fromHex("000100007000000000000000");
  struct Case {
    const char* tag;
    QByteArray data;
    int gsub, gpos;
    bool classes;
  };
  const Case cases[] = {
      {"GSUB", cutGSUB, 0, gpos, true},
      {"GPOS", cutGSUB, gsub, 0, true},
      {"GDEF", farGDEF, gsub, gpos, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    std::vector<qmtest::SfntTable> damaged = tables;
    for (qmtest::SfntTable& t : damaged)
      if (t.Tag == c.tag) t.Data = c.data;
    TMemoryStream stream(qmtest::BuildSfnt(damaged));
    TFontContainer font;
    CollectedWarnings warnings;
    TOpenTypeImporter importer(font);
    importer.ImportFromStream(stream);
    bool named = false;
    for (const QString& w : warnings.List())
      named |= w.startsWith(QStringLiteral("Font table %1 is ignored: ").arg(QLatin1String(c.tag)));
    EXPECT_TRUE(named) << warnings.List().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(LookupCount(font, true), c.gsub);
    EXPECT_EQ(LookupCount(font, false), c.gpos);
    int marks = 0;
    for (int32_t i = 0; i < font.Count(); ++i) marks += font.Items(i)->OTType() == TGlyphOpenTypeType::gotMark;
    EXPECT_EQ(marks > 0, c.classes);
  }
}

// A reverse chaining lookup keeps its substitutions in lookups of their own
// until the lookup list is read: a table left out after it was read, or the
// lookup dropped part way, must take them along, or the next table read
// took them up with their glyph classes freed.
TEST(LayoutImportDamaged, ReverseChainingSubstitutionsGoWithTheirTableOrLookup) {
  struct Case {
    const char* File;  // in fuzz/crashers/import, made by make_revchain_damaged_gsub.py
    const char* Warning;
    int GPOS;
  };
  const Case cases[] = {
      {"revchain_bad_offset", "Font table GSUB is ignored: ", 1},
      {"revchain_dropped_lookup", "GSUB lookup 0 was dropped: ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    TFontContainer font;
    CollectedWarnings warnings;
    TOpenTypeImporter importer(font);
    importer.ImportFromFile(
        qmtest::FixturePath(QStringLiteral("../../fuzz/crashers/import/") + QString::fromLatin1(c.File)));
    bool named = false;
    for (const QString& w : warnings.List()) named |= w.startsWith(QLatin1String(c.Warning));
    EXPECT_TRUE(named) << warnings.List().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(LookupCount(font, true), 0);
    EXPECT_EQ(LookupCount(font, false), c.GPOS);
    EXPECT_EQ(font.FeatureSet().TempRevLookups().Count(), 0);
  }
}

}  // namespace
