// The .glyphs files the program writes, checked by the peers that read the
// format (tests/fixtures/glyphs/check_glyphs_export.py on Debian's python3):
// glyphsLib reads the document's glyphs, masters, metrics, component
// matrices, anchors and kern code, nothing is marked automatic, fontmake
// builds the file, ots-sanitize passes the build, and hb-shape of "AVATAR" on
// it equals the program's own export of the document.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/namedatatypes.h"
#include "formats/glyphs/glyphs.compiler.h"
#include "formats/glyphs/glyphs.exporter.h"
#include "formats/glyphs/glyphs.writer.tree.h"
#include "formats/ufo/designspaceexporter.h"
#include "geometry/geometry.composites.h"
#include "glyphstestsupport.h"
#include "glyphswritersupport.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.h"
#include "metrics/alignmentmetrics.font.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

using qmtest::kFixtures;
const char* const kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

// The position of the first unscoped definition of the kind, when there is one.
bool ZonePosition(TFontContainer& aFont, TAlignmentMetricKind aKind, TFontMaster* aMaster, int32_t& aValue) {
  TAlignmentMetricDefs& defs = aFont.AlignmentMetrics().Defs();
  for (int i = 0; i < defs.Count(); ++i)
    if (defs.Item(i)->Kind == aKind && defs.Item(i)->Scope.IsEmpty()) {
      aValue = aFont.AlignmentMetrics().GetValue(defs.Item(i), aMaster).Position;
      return true;
    }
  return false;
}

// What a peer must read from the file, taken from the document.
QJsonObject Expectations(TFontContainer& aFont) {
  QJsonObject expect;
  expect[QStringLiteral("family")] = aFont.GlobalMetrics().fFontName.DefaultName();
  TFontMasters& masters = aFont.FontMasters();
  QJsonArray masterList;
  for (int m = 0; m < masters.Count(); ++m) {
    TFontMaster* master = masters.Items(m);
    if (!master->IsPrimary()) continue;
    QJsonObject entry{{"id", GlyphsMasterId(m)}, {"name", master->GetName()}};
    int32_t value = 0;
    entry[QStringLiteral("ascender")] = ZonePosition(aFont, TAlignmentMetricKind::amkAscender, master, value)
                                            ? value
                                            : master->Metrics().TypoAscender;
    entry[QStringLiteral("descender")] = ZonePosition(aFont, TAlignmentMetricKind::amkDescender, master, value)
                                             ? value
                                             : master->Metrics().TypoDescender;
    if (ZonePosition(aFont, TAlignmentMetricKind::amkXHeight, master, value)) entry[QStringLiteral("xHeight")] = value;
    if (ZonePosition(aFont, TAlignmentMetricKind::amkCapHeight, master, value))
      entry[QStringLiteral("capHeight")] = value;
    masterList.append(entry);
  }
  expect[QStringLiteral("masters")] = masterList;
  expect[QStringLiteral("originName")] = masters.DefaultMaster()->GetName();
  QJsonArray glyphs, order;
  const TAnchorClass* entryExit = &aFont.FeatureSet().AnchorClasses().EntryExitClass();
  for (int32_t g = 0; g < aFont.Count(); ++g) {
    TGlyphContainer* glyph = aFont.Items(g);
    order.append(glyph->Name());
    QJsonArray codes;
    for (int c = 0; c < glyph->CodePoints().Count(); ++c) codes.append(glyph->CodePoints().Items(c));
    QJsonObject layers;
    for (const auto& layer : glyph->Layers()) {
      auto* master = dynamic_cast<TGlyphLayerMaster*>(layer.get());
      if (!master || !master->Master()->IsPrimary()) continue;
      QJsonArray components, anchors;
      const TOutlineElements& elements = layer->Outline().Elements();
      for (int e = 0; e < elements.Count(); ++e)
        if (const TOutlineComponent* component = elements.Items(e)->AsComponent()) {
          const TCM m = component->Component().Matrix();
          const auto* base = dynamic_cast<const TGlyphContainer*>(component->Component().Glyph());
          components.append(QJsonObject{
              {"name", base ? base->Name() : QString()},
              {"transform", QJsonArray{m[0], m[3], m[1], m[4], std::nearbyint(m[2]), std::nearbyint(m[5])}}});
        }
      TVarAnchorSetList* sets = nullptr;
      if (aFont.FeatureSet().Anchors().FindByGlyph(glyph, sets) && sets)
        for (const auto& set : *sets)
          if (const TVarAnchorLayerPrimary* anchorLayer = set->AnchorsLayers().FindByLayer(master->Master())) {
            const TOTGPOSAnchorList& list = anchorLayer->Anchors();
            const bool numbered = glyph->OTTypeUsed() == TGlyphOpenTypeType::gotLigature || list.Count() > 1;
            for (int32_t i = 0; i < list.Count(); ++i) {
              TOTGPOSAnchor* anchor = nullptr;
              if (!list.ValidAnchor(i, anchor)) continue;
              // A class ending in "_<digits>" is written with a point there,
              // as ufo2ft would read the number as a ligature component.
              static const QRegularExpression numberedClass(QStringLiteral("^(.*)_(\\d+)$"));
              QString name = set->AnchorClass->Name();
              name.replace(numberedClass, QStringLiteral("\\1.\\2"));
              if (set->AnchorClass == entryExit)
                name = set->Mark ? QStringLiteral("entry") : QStringLiteral("exit");
              else if (set->Mark)
                name = QLatin1Char('_') + name;
              else if (numbered)
                name += QStringLiteral("_%1").arg(i + 1);
              anchors.append(QJsonArray{name, anchor->XCoord, anchor->YCoord});
            }
          }
      layers[GlyphsMasterId(masters.IndexOf(master->Master()))] =
          QJsonObject{{"width", layer->Metrics().IntValueAW()}, {"components", components}, {"anchors", anchors}};
    }
    glyphs.append(QJsonObject{{"name", glyph->Name()}, {"unicodes", codes}, {"layers", layers}});
  }
  expect[QStringLiteral("glyphs")] = glyphs;
  expect[QStringLiteral("ownGlyphOrder")] = order;
  // Marks no precomposed character stands for: the build positions them.
  expect[QStringLiteral("shape")] = QJsonArray{QStringLiteral("AVATAR"), QString::fromUtf8("q\u0301g\u0323x\u0308")};
  return expect;
}

class GlyphsWriterPeers : public qmtest::FontDataSuite {
 protected:
  // The peers' findings on the document's file; empty when they agree.
  QStringList Check(TFontContainer& aFont, const QString& aName, bool aKern) {
    const QString work = qmtest::TestOutputPath(aName);
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const QString file = work + QStringLiteral("/") + aName + QStringLiteral(".glyphs");
    TGlyphsDecompiler exporter;
    exporter.ExportToFile(aFont, file);
    const QString own = work + QStringLiteral("/own.ttf");
    TCustomTTFExportOptions options;
    TOpenTypeExporter(aFont, options).ExportToFile(own);
    QJsonObject expect = Expectations(aFont);
    expect[QStringLiteral("kern")] = aKern;
    const QString expectPath = work + QStringLiteral("/expect.json");
    QFile json(expectPath);
    EXPECT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(expect).toJson());
    json.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"),
                  {qmtest::FixturePath(QStringLiteral("glyphs/check_glyphs_export.py")), file, expectPath, own, work});
    EXPECT_TRUE(process.waitForFinished(1200000)) << "the peers did not finish";
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_TRUE(output.contains(QStringLiteral("DONE"))) << output.toStdString();
    QStringList failures;
    for (const QString& line : output.split(QLatin1Char('\n')))
      if (line.startsWith(QLatin1String("FAIL: "))) failures << line;
    return failures;
  }
  bool PeersInstalled() {
    return !qmtest::InstalledTool(QStringLiteral("fontmake")).isEmpty() &&
           !qmtest::InstalledTool(QStringLiteral("ots-sanitize")).isEmpty() &&
           !qmtest::InstalledTool(QStringLiteral("hb-shape")).isEmpty();
  }
  static void Load(TFontContainer& aFont, const QString& aPath) {
    TGlyphsCompiler compiler(&aFont);
    compiler.CompileFont(aPath);
    ASSERT_EQ(compiler.CompileStatus(), TCompileStatus::csSucceeded);
  }
};

TEST_F(GlyphsWriterPeers, NotoSansFromItsTrueTypeFont) {
  if (!PeersInstalled() || !QFileInfo::exists(QString::fromLatin1(kNoto))) GTEST_SKIP() << "peers or font missing";
  TFontContainer font;
  TOpenTypeImporter(font).ImportFromFile(QString::fromLatin1(kNoto));
  EXPECT_EQ(Check(font, QStringLiteral("noto"), true), QStringList());
}

// DejaVuSans written as a .glyphs file: the feature code glyphsLib makes of
// the file builds under feaLib, into the font, the font's own GSUB and GPOS
// (its GDEF glyphsLib makes from the glyphs' categories): the mark lookups
// the features name hold their rules.
TEST_F(GlyphsWriterPeers, TheFeatureCodeBuildsTheFontsLayout) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "DejaVuSans is not installed";
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(path);
  const QString work = qmtest::TestOutputPath(QStringLiteral("dejavu-layout"));
  QDir(work).removeRecursively();
  QDir().mkpath(work);
  const QString file = work + QStringLiteral("/written.glyphs");
  TGlyphsDecompiler().ExportToFile(font, file);
  const QString fea = work + QStringLiteral("/features.fea");
  const QString rebuilt = work + QStringLiteral("/rebuilt.ttf");
  const QString flatten = qmtest::FixturePath(QStringLiteral("fea/layout_flatten.py"));
  QString output;
  ASSERT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                               {qmtest::FixturePath(QStringLiteral("glyphs/glyphs_features.py")), file, fea}, &output),
            0)
      << output.toStdString();
  qmtest::RunProgram(QStringLiteral("/usr/bin/python3"), {flatten, path, fea, rebuilt}, &output);
  ASSERT_TRUE(QFileInfo::exists(rebuilt)) << output.left(4000).toStdString();
  const auto layout = [&](const QString& aFont) {
    QString text;
    qmtest::RunProgram(QStringLiteral("/usr/bin/python3"), {flatten, aFont}, &text);
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeIf([](const QString& aLine) { return aLine.startsWith(QStringLiteral("GDEF")); });
    return lines.join(QLatin1Char('\n')).toStdString();
  };
  const std::string theirs = layout(path);
  ASSERT_NE(theirs.find("GPOS latn dflt mark "), std::string::npos) << theirs.substr(0, 2000);
  const std::string ours = layout(rebuilt);
  EXPECT_TRUE(ours == theirs) << "the layout built from the file differs; see " << work.toStdString();
}

// The names of stylistic set 1 as "language id: text", sorted.
QStringList StylisticSetNames(TFontContainer& aFont) {
  TNameInfoList names;
  aFont.FeatureSet().FeatureParams().OTLFFeatureParamStylisticSets().GetNamesByStylisticSet(1, names);
  QStringList lines;
  for (int n = 0; n < names.Count(); ++n)
    lines << QStringLiteral("%1: %2").arg(names.Get(n)->LanguageID, 4, 16, QLatin1Char('0')).arg(names.Get(n)->NameString);
  lines.sort();
  return lines;
}

// The fixture's ss01 is named in English and German; a Spanish name joins
// them. The file names the languages by the
// OpenType tags glyphsLib reads (its build refuses any other), fontmake
// builds every name into the font, and the program reads back both these
// tags and the three-letter codes its older files wrote.
TEST_F(GlyphsWriterPeers, StylisticSetLabelsAreInTheLanguagesGlyphsLibReads) {
  if (!PeersInstalled()) GTEST_SKIP() << "peers missing";
  TFontContainer font;
  TOpenTypeImporter(font).ImportFromFile(qmtest::FixturePath(QStringLiteral("fea/decompiler/latin.ttf")));
  font.BeginUpdate();
  font.FeatureSet().FeatureParams().OTLFFeatureParamStylisticSets().AddNaming(0x0C0A, 1, QStringLiteral("Alternativas a"));
  font.EndUpdate();
  const QStringList names = StylisticSetNames(font);
  ASSERT_EQ(names, (QStringList{QStringLiteral("0407: Alternatives a"), QStringLiteral("0409: Alternate a"),
                                QStringLiteral("0c0a: Alternativas a")}));
  const QString work = qmtest::TestOutputPath(QStringLiteral("labels"));
  QDir(work).removeRecursively();
  QDir().mkpath(work);
  const QString file = work + QStringLiteral("/labels.glyphs");
  TGlyphsDecompiler().ExportToFile(font, file);
  const QString text = QString::fromUtf8(qmtest::ReadFile(file));
  EXPECT_TRUE(text.contains(QStringLiteral("language = DEU;")) && text.contains(QStringLiteral("language = ESP;")))
      << text.mid(text.indexOf(QStringLiteral("labels = ("))).left(400).toStdString();
  QString output;
  ASSERT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/fontmake"),
                               {QStringLiteral("-g"), file, QStringLiteral("-o"), QStringLiteral("ttf"),
                                QStringLiteral("--no-production-names"), QStringLiteral("--instance-dir"), work + QStringLiteral("/instance_ufo"), QStringLiteral("--master-dir"),
                                work + QStringLiteral("/master_ufo"), QStringLiteral("--output-path"),
                                work + QStringLiteral("/built.ttf")},
                               &output),
            0)
      << output.right(2000).toStdString();
  const QString script = QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
      "for record in f['GSUB'].table.FeatureList.FeatureRecord:\n"
      "    if record.FeatureTag == 'ss01' and record.Feature.FeatureParams:\n"
      "        uid = record.Feature.FeatureParams.UINameID\n"
      "        for n in f['name'].names:\n"
      "            if n.nameID == uid and n.platformID == 3: print('%04x: %s' % (n.langID, n.toUnicode()))\n");
  ASSERT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, work + QStringLiteral("/built.ttf")}, &output), 0)
      << output.toStdString();
  QStringList built = output.trimmed().split(QLatin1Char('\n'));
  built.sort();
  EXPECT_EQ(built, names);
  TFontContainer read;
  Load(read, file);
  EXPECT_EQ(StylisticSetNames(read), names);
  // An older file of the program: "deu" for German.
  const QString older = work + QStringLiteral("/older.glyphs");
  qmtest::WriteFile(older, QString(text).replace(QStringLiteral("language = DEU;"), QStringLiteral("language = deu;")).toUtf8());
  TFontContainer olderRead;
  Load(olderRead, older);
  EXPECT_EQ(StylisticSetNames(olderRead), names);
}

TEST_F(GlyphsWriterPeers, TwoMasterCantarell) {
  if (!PeersInstalled()) GTEST_SKIP() << "peers missing";
  TFontContainer font;
  Load(font, kFixtures + QStringLiteral("cantarell3.glyphs"));
  ASSERT_EQ(font.FontMasters().Count(), 2);
  EXPECT_EQ(Check(font, QStringLiteral("cantarell"), false), QStringList());
}

// Family "Müller", master "Bold&Wide", glyphs "alef+ar" and "a|b", a
// component at 30 degrees scaled (2,1), anchors top, _top, top_1 and top_2,
// corner and cap hints, class kerning left to right and right to left.
TEST_F(GlyphsWriterPeers, NamesThePeersMustQuote) {
  if (!PeersInstalled()) GTEST_SKIP() << "peers missing";
  TFontContainer font;
  Load(font, qmtest::MullerFixture());
  EXPECT_EQ(Check(font, QStringLiteral("muller"), true), QStringList());
}

// glyphsLib turns each file the writer makes into UFO sources equal to the
// program's own designspace export of the document: glyph sets, outlines,
// anchors, masters and instances.
TEST_F(GlyphsWriterPeers, GlyphsLibMakesTheProgramsOwnUfos) {
  for (const char* name : {"cantarell3.glyphs", "noto3.glyphs", "cantarell2.glyphs", "noto2.glyphs"}) {
    SCOPED_TRACE(name);
    TFontContainer font;
    Load(font, kFixtures + QLatin1String(name));
    const QString work = qmtest::TestOutputPath(QStringLiteral("glyphslib-") + QLatin1String(name));
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const QString file = work + QStringLiteral("/written.glyphs");
    TGlyphsDecompiler().ExportToFile(font, file);
    const QString designspace = work + QStringLiteral("/ours.designspace");
    TDesignSpaceExporter().ExportToFile(font, designspace);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"),
                  {qmtest::FixturePath(QStringLiteral("glyphs/compare_glyphs_ufos.py")), file, designspace});
    EXPECT_TRUE(process.waitForFinished(600000)) << "glyphsLib did not finish";
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_TRUE(output.contains(QStringLiteral("DONE")) && !output.contains(QStringLiteral("FAIL: ")))
        << output.toStdString();
  }
}

}  // namespace

// A variable font whose kerning differs by master, written as a .glyphs
// file: the value that differs is a number token with each master's value
// (glyphsLib expands the code per master; it knows no named locations),
// fontmake builds the file into a variable font whose axes, instances and
// kerning at the masters and between them are those of the program's own
// export, and the program reads the file back to the same kerning. Two
// masters on one axis; and four on three axes with a glyph that also moves
// at a corner, where the pair has no value of its own (the sum of the two
// axes' changes).
TEST_F(GlyphsWriterPeers, VariableKerningBuildsUnderFontmake) {
  if (!PeersInstalled()) GTEST_SKIP() << "peers missing";
  const struct {
    const char* Name;
    QStringList Options;
    QStringList Variations;
  } cases[] = {
      {"two-masters", {QStringLiteral("--kerning")}, {QStringLiteral("wght=400"), QStringLiteral("wght=550"), QStringLiteral("wght=700")}},
      {"corner",
       {QStringLiteral("--three-axes"), QStringLiteral("--kerning"), QStringLiteral("--corner")},
       {QStringLiteral("wght=400"), QStringLiteral("wght=700"), QStringLiteral("wdth=75"), QStringLiteral("wght=700,wdth=75"),
        QStringLiteral("wght=550,wdth=90,opsz=20")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString work = qmtest::TestOutputPath(QStringLiteral("variable-kerning-") + QLatin1String(c.Name));
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const QString source = work + QStringLiteral("/source.ttf");
    QString output;
    ASSERT_EQ(qmtest::RunProgram(qmtest::kPython,
                                 QStringList{qmtest::FixturePath(QStringLiteral("make_two_master_font.py")), source} + c.Options,
                                 &output),
              0)
        << output.toStdString();
    TFontContainer font;
    TOpenTypeImporter(font).ImportFromFile(source);
    ASSERT_GE(font.FontMasters().Count(), 2);
    const QString file = work + QStringLiteral("/written.glyphs");
    TGlyphsDecompiler().ExportToFile(font, file);
    const QString text = QString::fromUtf8(qmtest::ReadFile(file));
    EXPECT_FALSE(text.contains(QStringLiteral("locationDef")));
    const QString own = work + QStringLiteral("/own.ttf");
    TCustomTTFExportOptions options;
    TOpenTypeExporter(font, options).ExportToFile(own);
    const QString built = work + QStringLiteral("/built.ttf");
    ASSERT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/fontmake"),
                                 {QStringLiteral("-g"), file, QStringLiteral("-o"), QStringLiteral("variable"),
                                  QStringLiteral("--no-production-names"), QStringLiteral("--instance-dir"), work + QStringLiteral("/instance_ufo"), QStringLiteral("--master-dir"),
                                  work + QStringLiteral("/master_ufo"), QStringLiteral("--output-path"), built},
                                 &output),
              0)
        << output.right(3000).toStdString();
    TFontContainer back;
    Load(back, file);
    const QString reread = work + QStringLiteral("/reread.ttf");
    TOpenTypeExporter(back, options).ExportToFile(reread);
    const auto summary = [&](const QString& aFont) {
      QString lines;
      qmtest::RunProgram(qmtest::kPython, {qmtest::FixturePath(QStringLiteral("glyphs/variable_summary.py")), aFont},
                         &lines);
      return lines.trimmed().toStdString();
    };
    const std::string expected = summary(own);
    ASSERT_NE(expected.find("axis wght 400 400 700"), std::string::npos) << expected;
    EXPECT_EQ(summary(built), expected);
    const QString shape = qmtest::InstalledTool(QStringLiteral("hb-shape"));
    const auto advances = [&](const QString& aFont, const QString& aVariations) {
      QString line;
      qmtest::RunProgram(shape, {aFont, QStringLiteral("ABA"), QStringLiteral("--no-glyph-names"), QStringLiteral("--no-clusters"),
                                 QStringLiteral("--variations=") + aVariations},
                         &line);
      return line.trimmed().toStdString();
    };
    for (const QString& variations : c.Variations) {
      SCOPED_TRACE(variations.toStdString());
      const std::string theirs = advances(source, variations);
      ASSERT_FALSE(theirs.empty());
      EXPECT_EQ(advances(own, variations), theirs);
      EXPECT_EQ(advances(built, variations), theirs);
      EXPECT_EQ(advances(reread, variations), theirs);
    }
  }
}

// The bracket layers the file gets from a feature variation build under
// fontmake into the alternate glyph from the variation's start on, as the
// program's own export shapes it (advances: V is 500 at 100 to 600 at 700,
// its alternate 510 at both masters).
TEST_F(GlyphsWriterPeers, BracketLayersBuildTheVariationUnderFontmake) {
  if (!PeersInstalled()) GTEST_SKIP() << "peers missing";
  const QString work = qmtest::TestOutputPath(QStringLiteral("brackets"));
  QDir(work).removeRecursively();
  QDir().mkpath(work);
  TFontContainer font;
  Load(font, qmtest::BracketFixture());
  const QString file = work + QStringLiteral("/written.glyphs");
  TGlyphsDecompiler().ExportToFile(font, file);
  const QString own = work + QStringLiteral("/own.ttf");
  TCustomTTFExportOptions options;
  TOpenTypeExporter(font, options).ExportToFile(own);
  const QString built = work + QStringLiteral("/built.ttf");
  QString output;
  ASSERT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/fontmake"),
                               {QStringLiteral("-g"), file, QStringLiteral("-o"), QStringLiteral("variable"),
                                QStringLiteral("--instance-dir"), work + QStringLiteral("/instance_ufo"), QStringLiteral("--master-dir"), work + QStringLiteral("/master_ufo"),
                                QStringLiteral("--output-path"), built},
                               &output),
            0)
      << output.right(3000).toStdString();
  const QString shape = qmtest::InstalledTool(QStringLiteral("hb-shape"));
  const auto advance = [&](const QString& aFont, const QString& aVariations) {
    QString line;
    qmtest::RunProgram(shape, {aFont, QStringLiteral("V"), QStringLiteral("--no-glyph-names"), QStringLiteral("--no-clusters"),
                               QStringLiteral("--variations=") + aVariations,
                               QStringLiteral("--output-format=json")},
                       &line);
    const QJsonArray glyphs = QJsonDocument::fromJson(line.toUtf8()).array();
    return glyphs.isEmpty() ? -1 : glyphs.first().toObject().value(QStringLiteral("ax")).toInt();
  };
  for (const auto& [variations, expected] : {std::pair{"wght=100", 500}, {"wght=399", 550}, {"wght=400", 510},
                                             {"wght=700", 510}}) {
    SCOPED_TRACE(variations);
    EXPECT_EQ(advance(own, QString::fromLatin1(variations)), expected);
    EXPECT_EQ(advance(built, QString::fromLatin1(variations)), expected);
  }
}

// A font whose wght has an avar map and whose wdth has none: glyphsLib
// leaves out an axis that the file's axis mappings do not name, so the file
// names wdth by its identity, glyphsLib's designspace has both axes with
// fvar's ends and default, and the program reads the identity as no map.
TEST_F(GlyphsWriterPeers, EveryAxisReachesGlyphsLibsDesignspace) {
  if (!PeersInstalled()) GTEST_SKIP() << "peers missing";
  const QString work = qmtest::TestOutputPath(QStringLiteral("axes"));
  QDir(work).removeRecursively();
  QDir().mkpath(work);
  const QString source = work + QStringLiteral("/source.ttf");
  QString output;
  ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {qmtest::FixturePath(QStringLiteral("make_variable_font.py")), source},
                               &output),
            0)
      << output.toStdString();
  TFontContainer font;
  TOpenTypeImporter(font).ImportFromFile(source);
  const QString file = work + QStringLiteral("/written.glyphs");
  TGlyphsDecompiler().ExportToFile(font, file);
  const QString script = QStringLiteral(
      "import sys, glyphsLib\n"
      "from fontTools.ttLib import TTFont\n"
      "for a in TTFont(sys.argv[1])['fvar'].axes: print('fvar %s %g %g %g' % (a.axisTag, a.minValue, a.defaultValue, a.maxValue))\n"
      "ds = glyphsLib.to_designspace(glyphsLib.GSFont(sys.argv[2]), minimal=True)\n"
      "for a in ds.axes: print('designspace %s %g %g %g' % (a.tag, a.minimum, a.default, a.maximum))\n");
  ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), script, source, file}, &output), 0)
      << output.toStdString();
  QStringList fvar, designspace;
  for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    if (line.startsWith(QLatin1String("fvar ")))
      fvar << line.mid(5);
    else if (line.startsWith(QLatin1String("designspace ")))
      designspace << line.mid(12);
  ASSERT_EQ(fvar, (QStringList{QStringLiteral("wght 100 400 900"), QStringLiteral("wdth 75 100 100")})) << output.toStdString();
  EXPECT_EQ(designspace, fvar) << output.toStdString();
  TFontContainer back;
  Load(back, file);
  TVariationAxis* width = nullptr;
  ASSERT_TRUE(back.VariationAxes().FindUsedByTag(TTag("wdth"), width));
  EXPECT_FALSE(width->HasAxisValueMaps());
}
