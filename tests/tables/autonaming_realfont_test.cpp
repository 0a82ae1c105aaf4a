// Automatic naming on a real font: a Noto Sans subset without glyph names
// (tests/fixtures/make_naming_fixture.py), read with its GSUB, and what
// fontTools reads from that GSUB as the reference for each reached glyph;
// the sources of all glyphs asked at once against each glyph asked alone.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <map>

#include "document/fontcontainer.autonaming.h"
#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/fontdata.text.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.reader.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "tables/tableotbase.h"

using namespace qm;

namespace {

struct TSource {
  bool Ligature = false;
  QStringList Tags;
  std::vector<int> Inputs;
};

// Output glyph id -> its sources, from the fontTools dump.
std::map<int, std::vector<TSource>> ReadDump(const QString& aPath) {
  std::map<int, std::vector<TSource>> result;
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return result;
  while (!file.atEnd()) {
    const QStringList parts = QString::fromLatin1(file.readLine()).trimmed().split(QLatin1Char(' '));
    if (parts.size() < 4 || parts[0].startsWith(QLatin1Char('#'))) continue;
    TSource source;
    source.Ligature = parts[0] == QLatin1String("ligature");
    if (parts[1] != QLatin1String("-")) source.Tags = parts[1].split(QLatin1Char(','));
    if (source.Ligature) {
      for (int i = 3; i < parts.size(); ++i) source.Inputs.push_back(parts[i].toInt());
      result[parts[2].toInt()].push_back(source);
    } else {
      source.Inputs.push_back(parts[2].toInt());
      result[parts[3].toInt()].push_back(source);
    }
  }
  return result;
}

// The name without a numbering ending that made it unique.
QString WithoutNumbering(const QString& aName) {
  const qsizetype dot = aName.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) {
    bool number = false;
    aName.mid(dot + 1).toInt(&number);
    if (number) return aName.left(dot);
  }
  return aName;
}

// The name each rule of the naming gives a glyph from this source.
QStringList Expected(TFontContainer& aDocument, const TSource& aSource) {
  QString tag;
  for (const QString& t : aSource.Tags)
    tag = tag.isEmpty() ? t : TOpenTypeFeatureSet::PreferredFeatureSuffix(tag, t);
  QStringList result;
  if (!aSource.Ligature) {
    const TGlyphNameBaseSuffix from = TGlyphNameBaseSuffix::FromGlyphName(aDocument[aSource.Inputs[0]]->Name());
    const QString base = from.Script.isEmpty() ? from.Base : from.Base + QLatin1Char('-') + from.Script;
    const QString suffix = from.SuffixHa.isEmpty() ? tag : from.SuffixHa;
    if (suffix.isEmpty()) return {base};
    result << base + QLatin1Char('.') + suffix;
    // c2sc and c2pc name the glyph after the lower-case counterpart.
    if (suffix == QLatin1String("c2sc") || suffix == QLatin1String("c2pc"))
      result << aDocument.GetGlyphNameInfo(base).GNOtherCase + QLatin1Char('.') + suffix;
    return result;
  }
  QStringList bases;
  QString script, suffix;
  for (int id : aSource.Inputs) {
    const TGlyphNameBaseSuffix part = TGlyphNameBaseSuffix::FromGlyphName(aDocument[id]->Name());
    bases << part.Base;
    if (script.isEmpty()) script = part.Script;
    if (suffix.isEmpty()) suffix = part.SuffixHa;
  }
  if (suffix.isEmpty()) suffix = tag;
  const QString base = bases.join(QLatin1Char('_')) + (script.isEmpty() ? QString() : QLatin1Char('-') + script);
  return {suffix.isEmpty() ? base : base + QLatin1Char('.') + suffix};
}

// One data's sources by glyph id, each with its suffix.
QStringList SourceIds(const TGlyphNameData& aData) {
  QStringList result;
  for (int i = 0; i < aData.Count(); ++i) {
    QStringList glyphs;
    for (TGlyphContainer* g : aData.Items(i)->Glyphs) glyphs << QString::number(g ? g->GlyphIndex() : -1);
    result << glyphs.join(QLatin1Char(' ')) + QLatin1Char(':') + aData.Items(i)->Suffix;
  }
  return result;
}

class RealFontNaming : public qmtest::FontDataSuite {};

}  // namespace

TEST_F(RealFontNaming, NotoSansSubsetNamesEveryReachedGlyphByItsSource) {
  const auto sources = ReadDump(qmtest::FixturePath(QStringLiteral("naming/notosans_subset_gsub.txt")));
  ASSERT_FALSE(sources.empty());
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(qmtest::FixturePath(QStringLiteral("naming/notosans_subset.ttf")));
  ASSERT_EQ(doc.Count(), 142);
  for (TGlyphContainer* g : doc) ASSERT_TRUE(g->Name().isEmpty()) << g->GlyphIndex();  // the font names nothing
  if (doc.FeatureSet().Lookups().Count() == 0) {  // an import that leaves the layout to its caller
    doc.BeginUpdate();
    TMemoryStream gsub(importer.GetFontTableGSUB()->Data().Bytes());
    TGSUBOpenTypeFeatureSetReader reader(&doc.FeatureSet());
    reader.LoadFromStream(gsub);
    doc.EndUpdate();
  }

  doc.AutoNameGlyphs();

  QSet<QString> seen;
  for (TGlyphContainer* g : doc) {
    EXPECT_FALSE(g->Name().isEmpty());
    EXPECT_FALSE(seen.contains(g->Name())) << g->Name().toStdString();
    seen.insert(g->Name());
    EXPECT_EQ(FilterNameCharacters(g->Name()), g->Name());  // a valid PostScript name
    EXPECT_LE(g->Name().size(), 63);
  }
  int reached = 0;
  for (const auto& [id, list] : sources) {
    TGlyphContainer* g = doc[id];
    if (g->IsMapped()) continue;  // named from its character
    ++reached;
    QStringList candidates;
    for (const TSource& s : list) candidates << Expected(doc, s);
    EXPECT_TRUE(candidates.contains(WithoutNumbering(g->Name())) || candidates.contains(g->Name()))
        << id << " " << g->Name().toStdString() << " not in " << candidates.join(QLatin1Char(' ')).toStdString();
  }
  EXPECT_GT(reached, 40);  // most of the subset's unencoded glyphs
}

// The sources of all glyphs asked at once are those each glyph gets when
// asked alone; of the whole font, every seventh glyph is asked alone.
TEST_F(RealFontNaming, SourcesAskedTogetherAreThoseOfEachGlyphAlone) {
  const struct {
    QString path;
    int stride;
  } fonts[] = {
      {qmtest::FixturePath(QStringLiteral("naming/notosans_subset.ttf")), 1},
      {QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"), 7},
  };
  for (const auto& font : fonts) {
    SCOPED_TRACE(font.path.toStdString());
    ASSERT_TRUE(QFile::exists(font.path));
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(font.path);
    if (doc.FeatureSet().Lookups().Count() == 0) {
      doc.BeginUpdate();
      TMemoryStream gsub(importer.GetFontTableGSUB()->Data().Bytes());
      TGSUBOpenTypeFeatureSetReader reader(&doc.FeatureSet());
      reader.LoadFromStream(gsub);
      doc.EndUpdate();
    }
    TNewNames names;
    std::vector<std::unique_ptr<TGlyphNameData>> together;
    std::vector<TGlyphNameData*> asked;
    for (TGlyphContainer* g : doc) {
      together.push_back(std::make_unique<TGlyphNameData>(&names, g));
      asked.push_back(together.back().get());
    }
    // A glyph asked about twice in one question gets its sources both times.
    std::vector<std::unique_ptr<TGlyphNameData>> twice;
    for (int id = 0; id < doc.Count(); id += font.stride) {
      twice.push_back(std::make_unique<TGlyphNameData>(&names, doc[id]));
      asked.push_back(twice.back().get());
    }
    GetSuggestedGlyphNameInfo(doc.FeatureSet(), asked);
    int withSources = 0;
    for (int id = 0; id < doc.Count(); id += font.stride) {
      TGlyphNameData alone(&names, doc[id]);
      GetSuggestedGlyphNameInfo(doc.FeatureSet(), &alone);
      EXPECT_EQ(SourceIds(*together[size_t(id)]), SourceIds(alone)) << id;
      EXPECT_EQ(SourceIds(*twice[size_t(id / font.stride)]), SourceIds(alone)) << id;
      if (alone.Count() > 0) ++withSources;
    }
    EXPECT_GT(withSources, 10);
  }
}

