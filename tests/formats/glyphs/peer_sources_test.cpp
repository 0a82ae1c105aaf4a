// Small sources (tests/fixtures/glyphs/make_peer_sources.py) against what
// fontmake builds from them (peer_sources.json): kerning exceptions of a
// glyph against a group and of a group against a glyph, the anchors a
// composite takes from its components, in format 3 and format 2, and every
// master of a source written as a master.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "formats/glyphs/glyphs.compiler.h"
#include "formats/glyphs/glyphs.exporter.h"
#include "glyphstestsupport.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

using qmtest::kFixtures;

QJsonObject Expected(const QString& aFile) {
  QFile file(kFixtures + QStringLiteral("peer_sources.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "run tests/fixtures/glyphs/make_peer_sources.py";
  return QJsonDocument::fromJson(file.readAll()).object()[aFile].toObject();
}

class GlyphsPeerSources : public qmtest::FontDataSuite {
 protected:
  static void Load(TFontContainer& aFont, const QString& aPath) {
    TGlyphsCompiler compiler(&aFont);
    compiler.CompileFont(aPath);
    ASSERT_EQ(compiler.CompileStatus(), TCompileStatus::csSucceeded) << aPath.toStdString();
  }
  // hb-shape of each text on the program's export of the document, glyphs
  // by their names, as hb-shape gives them for the peer's build (with the
  // options given, a location).
  static void ExpectShapingAsFontmake(TFontContainer& aFont, const QString& aName, const QJsonObject& aShaping,
                                      const QStringList& aOptions = {}) {
    const QString shaper = qmtest::InstalledTool(QStringLiteral("hb-shape"));
    if (shaper.isEmpty()) GTEST_SKIP() << "hb-shape is missing";
    ASSERT_FALSE(aShaping.isEmpty()) << "run tests/fixtures/glyphs/make_peer_sources.py";
    TCustomTTFExportOptions options;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsRelease;
    const QString path = qmtest::TestOutputPath(aName + QStringLiteral(".ttf"));
    TOpenTypeExporter(aFont, options).ExportToFile(path);
    for (const QString& text : aShaping.keys()) {
      SCOPED_TRACE(text.toStdString());
      QString output;
      ASSERT_EQ(qmtest::RunProgram(shaper, QStringList{QStringLiteral("--no-clusters")} + aOptions + QStringList{path, text},
                                   &output),
                0);
      EXPECT_EQ(output.trimmed(), aShaping[text].toString());
    }
  }
};

// (q, @MMK_R_H) 40, (@MMK_L_n, K) 110, (@MMK_L_n, @MMK_R_H) 90: qK and qH
// take 40, nK 110, nH 90.
TEST_F(GlyphsPeerSources, KerningExceptionsApplyAsFontmakeBuildsThem) {
  TFontContainer font;
  Load(font, kFixtures + QStringLiteral("kerning_groups.glyphs"));
  ExpectShapingAsFontmake(font, QStringLiteral("kerning_groups"),
                          Expected(QStringLiteral("kerning_groups.glyphs"))[QStringLiteral("shaping")].toObject());
}

// Exceptions that one of two kerning masters has: the other applies its
// own kerning to the pair (Lcaron V: -97 at Light from @MMK_L_L V, -11 at
// Black), as fontmake builds it; between them and at a master without any
// kerning the value is interpolated.
TEST_F(GlyphsPeerSources, AnExceptionOfOneMasterTakesTheOthersOwnKerning) {
  TFontContainer font;
  Load(font, kFixtures + QStringLiteral("kerning_one_master.glyphs"));
  const QJsonObject locations = Expected(QStringLiteral("kerning_one_master.glyphs"))[QStringLiteral("shaping")].toObject();
  ASSERT_EQ(locations.size(), 4) << "run tests/fixtures/glyphs/make_peer_sources.py";
  for (const QString& location : locations.keys()) {
    SCOPED_TRACE(location.toStdString());
    ExpectShapingAsFontmake(font, QStringLiteral("kerning_one_master"), locations[location].toObject(),
                            {QStringLiteral("--variations=") + location});
  }
}

// Moved, scaled and nested composites, one over a mark, one of two bases
// (a ligature's anchors) and one with an anchor of its own: marks attach to
// them where fontmake's build attaches them.
TEST_F(GlyphsPeerSources, CompositesTakeTheAnchorsOfTheirComponents) {
  for (const char* name : {"anchors3.glyphs", "anchors2.glyphs"}) {
    SCOPED_TRACE(name);
    TFontContainer font;
    Load(font, kFixtures + QLatin1String(name));
    ExpectShapingAsFontmake(font, QLatin1String(name),
                            Expected(QLatin1String(name))[QStringLiteral("shaping")].toObject());
  }
}

// Four masters on two axes, a glyph with layers on two of them: the written
// file keeps the four masters, and fontmake builds from it the axes it
// builds from the source.
TEST_F(GlyphsPeerSources, EveryMasterOfTheSourceIsAMasterOfTheFile) {
  if (qmtest::InstalledTool(QStringLiteral("fontmake")).isEmpty()) GTEST_SKIP() << "fontmake is missing";
  const QJsonArray axes = Expected(QStringLiteral("four_masters.glyphs"))[QStringLiteral("fvar")].toArray();
  ASSERT_EQ(axes.size(), 2) << "run tests/fixtures/glyphs/make_peer_sources.py";
  TFontContainer font;
  Load(font, kFixtures + QStringLiteral("four_masters.glyphs"));
  ASSERT_EQ(font.FontMasters().Count(), 4);
  const QString work = qmtest::TestOutputPath(QStringLiteral("four_masters"));
  QDir(work).removeRecursively();
  QDir().mkpath(work);
  const QString written = work + QStringLiteral("/written.glyphs");
  TGlyphsDecompiler().ExportToFile(font, written);
  QString output;
  ASSERT_EQ(qmtest::RunProgram(QStringLiteral("fontmake"),
                               {QStringLiteral("-g"), written, QStringLiteral("-o"), QStringLiteral("variable"),
                                QStringLiteral("--output-path"), work + QStringLiteral("/built.ttf"),
                                // its master UFOs too, not into the folder the tests run in
                                QStringLiteral("--master-dir"), work + QStringLiteral("/master_ufo")},
                               &output),
            0)
      << output.toStdString();
  ASSERT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"),
                                QStringLiteral("import sys; from fontTools.ttLib import TTFont\n"
                                               "for a in TTFont(sys.argv[1])['fvar'].axes:"
                                               " print(a.axisTag, a.minValue, a.defaultValue, a.maxValue)"),
                                work + QStringLiteral("/built.ttf")},
                               &output),
            0)
      << output.toStdString();
  QStringList expected;
  for (const QJsonValue& axis : axes) {
    const QJsonArray a = axis.toArray();
    expected << QStringLiteral("%1 %2 %3 %4")
                    .arg(a[0].toString())
                    .arg(a[1].toDouble(), 0, 'f', 1)
                    .arg(a[2].toDouble(), 0, 'f', 1)
                    .arg(a[3].toDouble(), 0, 'f', 1);
  }
  EXPECT_EQ(output.trimmed().split(QLatin1Char('\n')), expected);
  ASSERT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"),
                                QStringLiteral("import sys, glyphsLib\n"
                                               "print(' '.join(m.name for m in glyphsLib.GSFont(sys.argv[1]).masters))"),
                                written},
                               &output),
            0)
      << output.toStdString();
  EXPECT_EQ(output.trimmed(), QStringLiteral("Regular Bold Display Display Bold"));
}

}  // namespace
