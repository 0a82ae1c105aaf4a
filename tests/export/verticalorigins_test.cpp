// A PostScript font's vertical metrics through an export: its VORG comes
// back in CFF and CFF2 exports with the default it had and its records on
// the export's glyph ids, a TrueType export carries the same origins in
// vmtx alone, and the side bearings are measured from the curves as the
// font has them. hb-shape lays the exports out vertically as the source, and
// fontTools reads their tables as the source's.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include "document/fontcontainer.h"
#include "document/fontcontainer.sidedata.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

using namespace qm;

namespace {

const QString kHbShape = QStringLiteral("/usr/bin/hb-shape");

QString Vertical(const char* aName) {
  return qmtest::FixturePath(QStringLiteral("cffexport/") + QString::fromLatin1(aName));
}

// The vertical metrics fontTools reads, by glyph name: VORG's default and
// records, vmtx, hmtx, and each glyph's top as its outline table boxes it.
const QString kVerticalDump = QStringLiteral(R"(
import json, sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
out = {'tables': sorted(f.keys())}
if 'VORG' in f:
    out['VORG'] = [f['VORG'].defaultVertOriginY, sorted(f['VORG'].VOriginRecords.items())]
out['vmtx'] = {n: list(v) for n, v in f['vmtx'].metrics.items()}
out['hmtx'] = {n: list(v) for n, v in f['hmtx'].metrics.items()}
if 'glyf' in f:
    out['top'] = {n: getattr(f['glyf'][n], 'yMax', 0) for n in f.getGlyphOrder()}
print(json.dumps(out, sort_keys=True))
)");

QString Dump(const QString& aPath) {
  QString output;
  EXPECT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), kVerticalDump, aPath}, &output), 0)
      << output.toStdString();
  return output.trimmed();
}

// hb-shape's vertical layout of the text, glyph names and positions.
QString LaidOutVertically(const QString& aPath) {
  QString output;
  EXPECT_EQ(qmtest::RunProgram(kHbShape, {QStringLiteral("--direction=ttb"), QStringLiteral("--no-clusters"), aPath,
                                          QStringLiteral("\u4E00\u300C\u3042")},
                               &output),
            0)
      << output.toStdString();
  return output.trimmed();
}

class VerticalOrigins : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qmtest::HavePythonAndOts() || !QFileInfo::exists(kHbShape))
      GTEST_SKIP() << "python3, ots-sanitize or hb-shape is missing";
    AppSettings().FontExportExcludeUnusedGlyphs = true;
  }
  void TearDown() override { AppSettings().FontExportExcludeUnusedGlyphs = fExcludeUnused; }

  // The fixture opened with its own names and exported, saved, and passed
  // by ots-sanitize.
  QString Export(const char* aFixture, bool aPostScript, const char* aName) {
    TFontContainer doc;
    TCustomTTFExportOptions options;
    options.ExportAsCFF = aPostScript;
    const QByteArray font = qmtest::ImportAndExport(doc, Vertical(aFixture), options);
    const QString path = qmtest::TestOutputPath(QString::fromLatin1(aName));
    qmtest::WriteFile(path, font);
    QString output;
    EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {path}, &output), 0) << aName << ": " << output.toStdString();
    return path;
  }

 private:
  const bool fExcludeUnused = AppSettings().FontExportExcludeUnusedGlyphs;
};

}  // namespace

// The unused glyph "a" leaves, so uni300C's VORG record moves from glyph 3
// to glyph 2. uni4E00's top is a curve at 830.5 whose control points reach
// 974: its top side bearing stays 49; uni3042's left edge, a curve extreme
// at 227.969, keeps its left side bearing 228.
TEST_F(VerticalOrigins, PostScriptExportsKeepVorgAndTheSideBearings) {
  for (const char* fixture : {"vertical.otf", "vertical2.otf"}) {
    SCOPED_TRACE(fixture);
    const QString path = Export(fixture, true, fixture);
    const QString source = Dump(Vertical(fixture));
    ASSERT_TRUE(source.contains(QStringLiteral("\"VORG\": [880, [[\"uni300C\", 840]]]"))) << source.toStdString();
    QString exported = Dump(path);
    // The source's unused glyph is all that differs.
    QString expected = source;
    expected.replace(QStringLiteral("\"a\": [1000, 380], "), QString());
    expected.replace(QStringLiteral("\"a\": [500, 60], "), QString());
    exported.replace(QRegularExpression(QStringLiteral("\"tables\": \\[[^]]*\\], ")), QString());
    expected.replace(QRegularExpression(QStringLiteral("\"tables\": \\[[^]]*\\], ")), QString());
    EXPECT_EQ(exported, expected);
    EXPECT_EQ(LaidOutVertically(path), LaidOutVertically(Vertical(fixture)));
  }
}

// A TrueType export writes no VORG: vmtx carries each origin, as the top
// side bearing above its glyph record's box.
TEST_F(VerticalOrigins, TrueTypeExportsCarryTheOriginsInVmtx) {
  const QString path = Export("vertical.otf", false, "vertical.ttf");
  QString output;
  const QString check = QStringLiteral(R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
assert 'VORG' not in f, sorted(f.keys())
origins = {'uni300C': 840}
for name in f.getGlyphOrder():
    tsb = f['vmtx'][name][1]
    top = getattr(f['glyf'][name], 'yMax', 0)
    print(name, tsb + top, origins.get(name, 880))
)");
  ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), check, path}, &output), 0)
      << output.toStdString();
  for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList parts = line.split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 3) << line.toStdString();
    EXPECT_EQ(parts[1], parts[2]) << line.toStdString();
  }
  EXPECT_EQ(LaidOutVertically(path), LaidOutVertically(Vertical("vertical.otf")));
}

// A project keeps the VORG default beside the glyphs' origins: the font
// reopened from its blocks exports the same vertical metrics.
TEST_F(VerticalOrigins, AProjectKeepsTheOrigins) {
  TFontContainer source;
  qmtest::ImportWithSourceNames(source, Vertical("vertical.otf"));
  ASSERT_EQ(source.SourceFacts().VertOriginDefault, std::optional<int16_t>(880));
  TFontContainer reopened;
  qmtest::LoadFontBlock(reopened, qmtest::FontBlockBytes(source));
  TMemoryStream side;
  fontsidedata::SaveToStream(source, side);
  side.SetPosition(0);
  QStringList sideWarnings;
  fontsidedata::LoadFromStream(reopened, side, sideWarnings);
  EXPECT_TRUE(sideWarnings.isEmpty()) << sideWarnings.join('\n').toStdString();
  EXPECT_EQ(reopened.SourceFacts().VertOriginDefault, std::optional<int16_t>(880));
  TCustomTTFExportOptions options;
  options.ExportAsCFF = true;
  options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  const QString path = qmtest::TestOutputPath(QStringLiteral("reopened.otf"));
  qmtest::WriteFile(path, qmtest::ExportToBytes(reopened, options));
  const QString direct = Export("vertical.otf", true, "direct.otf");
  EXPECT_EQ(Dump(path), Dump(direct));
}
