// Every installed font opened as a fresh user opens it and written as a
// .glyphs file, as the program writes one: glyphsLib must read the file and
// turn it into the UFO masters fontmake builds from, feaLib must parse the
// feature code glyphsLib makes of it, and the program's own reading of the
// file must give the glyph names, code points, advance widths, outlines and
// kerning it was written from. A few fonts of each kind are built by
// fontmake from their file and shaped by hb-shape beside the source font.
// Both run under the ctest label fontsweep (tests/fixtures/glyphs/
// glyphs_sweep_peers.py is the peers' side).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>

#include <iostream>
#include <memory>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exporttestsupport.h"
#include "formats/glyphs/glyphs.exporter.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.exceptions.h"
#include "glyphsroundtripsupport.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

QString PeerScript() { return qmtest::FixturePath(QStringLiteral("glyphs/glyphs_sweep_peers.py")); }

// One glyphsLib process for a whole shard: a path in, one answer line out.
class TPeerReader {
 public:
  // "OK <glyphs>" or "FAIL <why>".
  QString Read(const QString& aPath) {
    if (fProcess.state() != QProcess::Running) {
      fProcess.setProcessChannelMode(QProcess::SeparateChannels);
      fProcess.start(kPython, {PeerScript(), QStringLiteral("read")});
      if (!fProcess.waitForStarted(60000)) return QStringLiteral("FAIL glyphsLib did not start");
    }
    fProcess.write(QFile::encodeName(aPath) + '\n');
    while (!fProcess.canReadLine()) {
      if (!fProcess.waitForReadyRead(1800000)) {
        const QString why = fProcess.state() == QProcess::Running ? QStringLiteral("did not answer in 30 minutes")
                                                                  : QStringLiteral("ended: ") +
                                                                        QString::fromUtf8(fProcess.readAllStandardError()).right(400);
        fProcess.kill();
        fProcess.waitForFinished(10000);
        return QStringLiteral("FAIL glyphsLib ") + why;
      }
    }
    return QString::fromUtf8(fProcess.readLine()).trimmed();
  }
  ~TPeerReader() {
    if (fProcess.state() == QProcess::Running) {
      fProcess.closeWriteChannel();
      if (!fProcess.waitForFinished(30000)) fProcess.kill();
    }
  }

 private:
  QProcess fProcess;
};

// The font opened as the program opens it for a fresh user.
std::unique_ptr<TFontContainer> OpenFont(const QString& aPath) {
  auto doc = std::make_unique<TFontContainer>();
  TOpenTypeImporter importer(*doc);
  importer.FixGlyphNames = AppSettings().FontOpenFriendlyGlyphNames ? TFixGlyphNames::fgnAlways : TFixGlyphNames::fgnAuto;
  importer.ImportFromFile(aPath);
  return doc;
}

// What one font's round trip found: category -> its line; the file is kept
// when anything differs, for a look.
struct TRoundTrip {
  QMap<QString, QString> Differences;
  QStringList Notes;
};

QString Abbreviated(const QString& aText) { return aText.size() > 600 ? aText.left(600) + QStringLiteral("...") : aText; }

TRoundTrip RoundTrip(const QString& aPath, TPeerReader& aPeers) {
  TRoundTrip result;
  const QString file = qmtest::TestOutputPath(QFileInfo(aPath).completeBaseName() + QStringLiteral(".glyphs"));
  try {
    std::unique_ptr<TFontContainer> doc = OpenFont(aPath);
    TGlyphsDecompiler exporter;
    exporter.ExportToFile(*doc, file);
    // What the file was written from: the export's own preparation of a copy.
    std::unique_ptr<TFontContainer> written = qmtest::GlyphsExportCopy(*doc);
    int renamed = 0;
    for (int32_t g = 0; g < doc->Count() && g < written->Count(); ++g)
      if (doc->Items(g)->Name() != written->Items(g)->Name()) ++renamed;
    if (renamed > 0) result.Notes << QStringLiteral("%1 glyph names made valid for the file").arg(renamed);
    doc.reset();
    TFontContainer read;
    bool succeeded = false;
    const QStringList messages = qmtest::LoadGlyphsFile(read, file, &succeeded);
    if (!succeeded) {
      result.Differences.insert(QStringLiteral("read back"),
                                QStringLiteral("read back: ") + Abbreviated(messages.join(QStringLiteral(" | "))));
    } else {
      QStringList errors = messages.filter(QStringLiteral("rror"));
      if (!errors.isEmpty())
        result.Differences.insert(QStringLiteral("read errors"), QStringLiteral("read errors: %1, e.g. %2")
                                                                     .arg(errors.size())
                                                                     .arg(Abbreviated(errors.first())));
      const QStringList warnings = messages.filter(QStringLiteral("arning"));
      if (!warnings.isEmpty())
        result.Notes << QStringLiteral("%1 warnings on reading, e.g. %2").arg(warnings.size()).arg(Abbreviated(warnings.first()));
      const QMap<QString, QString> differences = qmtest::GlyphsRoundTripDifferences(*written, read);
      for (auto it = differences.cbegin(); it != differences.cend(); ++it) result.Differences.insert(it.key(), it.value());
    }
  } catch (const Exception& e) {
    result.Differences.insert(QStringLiteral("write"), QStringLiteral("write: ") + Abbreviated(e.Message()));
    return result;
  } catch (const std::exception& e) {
    result.Differences.insert(QStringLiteral("write"), QStringLiteral("write: ") + Abbreviated(QString::fromLocal8Bit(e.what())));
    return result;
  }
  const QString answer = aPeers.Read(file);
  if (!answer.startsWith(QLatin1String("OK")))
    result.Differences.insert(QStringLiteral("glyphsLib"), QStringLiteral("glyphsLib: ") + Abbreviated(answer.mid(5)));
  if (result.Differences.isEmpty()) QFile::remove(file);
  return result;
}

bool HavePeers() {
  return QFileInfo::exists(kPython) && !qmtest::InstalledTool(QStringLiteral("fontmake")).isEmpty() &&
         !qmtest::InstalledTool(QStringLiteral("hb-shape")).isEmpty();
}

}  // namespace

// Every installed font, run before a release: ctest -L fontsweep (its four
// shards side by side). Each font's result is printed as it comes; the list
// and the count of fonts per category go to fontsweep-glyphs-<shard>.txt in
// the output folder.
TEST(GlyphsRoundTripSweep, EveryInstalledFont) {
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  if (!HavePeers()) GTEST_SKIP() << "python3, fontmake or hb-shape is missing";
  qmtest::TFreshUserSettings settings;
  qmtest::TReferenceData data;
  const qmtest::TSweepShard shard = qmtest::SweepShard(qmtest::InstalledFontFiles());
  ASSERT_FALSE(shard.Fonts.isEmpty());
  TPeerReader peers;
  QStringList report, failed;
  QMap<QString, int> byCategory;
  for (const QString& path : shard.Fonts) {
    const TRoundTrip trip = RoundTrip(path, peers);
    QStringList lines = trip.Differences.values();
    for (const QString& category : trip.Differences.keys()) ++byCategory[category];
    report << path + (lines.isEmpty() ? QStringLiteral(": ok") : QStringLiteral(": FAILED\n  ") + lines.join(QStringLiteral("\n  ")));
    for (const QString& note : trip.Notes) report.last() += QStringLiteral("\n  (") + note + QLatin1Char(')');
    std::cout << "[sweep] " << report.last().toStdString() << std::endl;
    if (!lines.isEmpty()) failed << path;
  }
  qmtest::WriteSweepReport(report,
                           QStringLiteral("%1 fonts, %2 passed, %3 failed")
                               .arg(shard.Fonts.size())
                               .arg(shard.Fonts.size() - failed.size())
                               .arg(failed.size()),
                           byCategory, QStringLiteral("fontsweep-glyphs-%1.txt").arg(shard.Index));
  EXPECT_TRUE(failed.isEmpty()) << failed.size() << " of " << shard.Fonts.size() << " fonts:\n"
                                << failed.join(QLatin1Char('\n')).toStdString();
}

// ---- fontmake's builds of the written files ----------------------------------

namespace {

struct TBuildCase {
  const char* Name;
  const char* Path;  // absolute, or "package|file" of a web font from npm
  std::vector<const char*> Texts;
  std::vector<const char*> Variations;  // hb-shape's form; one empty entry: the default
};

const TBuildCase kBuildCases[] = {
    {"Latin",
     "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
     {"AVATAR Hamburgefonstiv", "office affluent fjord", "T\u00e1 \u1e9e q\u0301g\u0323x\u0308 \u01f5",
      "\u0391\u03b8\u03ae\u03bd\u03b1 \u041c\u043e\u0441\u043a\u0432\u0430", "1/2 H\u2082O"},
     {""}},
    {"Arabic",
     "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
     {"\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064e\u0647\u0650",
      "\u0644\u0627 \u0625\u0644\u0647 \u0625\u0644\u0627", "\u0643\u062a\u0627\u0628 \u0661\u0662\u0663",
      "\u0641\u064a \u0628\u064a\u062a\u0647\u0645"},
     {""}},
    {"Devanagari",
     "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
     {"\u0915\u094d\u0937\u093f \u0939\u093f\u0928\u094d\u0926\u0940", "\u0930\u094d\u0915 \u0924\u094d\u0930 \u0936\u094d\u0930\u0940",
      "\u0926\u094d\u0935\u093e\u0930\u093e \u0915\u0943\u092a\u092f\u093e \u0967\u0968"},
     {""}},
    {"PostScriptOutlines",
     "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
     {"AVATAR Hamburgefonstiv", "office affluent fjord", "T\u00e1 q\u0301g\u0323"},
     {""}},
    {"VariableWebFont",
     "@fontsource-variable/recursive|recursive-latin-full-normal.woff2",
     {"AVATAR Hamburgefonstiv", "office 1/2 fjord"},
     {"", "wght=300", "wght=1000", "MONO=1,CASL=1", "slnt=-15,wght=800"}},
};

std::string BuildCaseName(const ::testing::TestParamInfo<TBuildCase>& aInfo) { return aInfo.param.Name; }

// A web font decoded by woff2_decompress into the test's output folder;
// empty when the font or the decoder is missing.
QString DecodedWebFont(const QString& aPackage, const QString& aFile) {
  const QString woff2 = qmtest::WebFontFile(aPackage, aFile);
  const QString decompress = qmtest::InstalledTool(QStringLiteral("woff2_decompress"));
  if (woff2.isEmpty() || decompress.isEmpty()) return {};
  const QString copy = qmtest::TestOutputPath(aFile);
  QFile::remove(copy);
  if (!QFile::copy(woff2, copy)) return {};
  QString output;
  if (qmtest::RunProgram(decompress, {copy}, &output) != 0) return {};
  const QString ttf = copy.left(copy.size() - 6) + QStringLiteral(".ttf");
  return QFileInfo::exists(ttf) ? ttf : QString();
}

class GlyphsBuildSweep : public ::testing::TestWithParam<TBuildCase> {};

}  // namespace

// The written file builds under fontmake (a variable font for several
// masters) and shapes as the source font does: glyphs, clusters, offsets and
// advances, which carry the kerning, the marks and the substitutions.
TEST_P(GlyphsBuildSweep, FontmakeBuildsWhatTheSourceShapes) {
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  if (!HavePeers()) GTEST_SKIP() << "python3, fontmake or hb-shape is missing";
  const TBuildCase& build = GetParam();
  QString source = QString::fromUtf8(build.Path);
  if (source.contains(QLatin1Char('|')))
    source = DecodedWebFont(source.section(QLatin1Char('|'), 0, 0), source.section(QLatin1Char('|'), 1));
  if (source.isEmpty() || !QFileInfo::exists(source)) GTEST_SKIP() << build.Path << " is not installed";
  qmtest::TFreshUserSettings settings;
  qmtest::TReferenceData data;
  const QString work = qmtest::TestOutputPath(QStringLiteral("build"));
  QDir(work).removeRecursively();
  QDir().mkpath(work);
  const QString file = work + QStringLiteral("/") + QFileInfo(source).completeBaseName() + QStringLiteral(".glyphs");
  // The feature variations the export says it leaves out are turned off in
  // the source's shaping; the rest must shape the same.
  QStringList leftOut;
  {
    std::unique_ptr<TFontContainer> doc = OpenFont(source);
    TGlyphsDecompiler exporter;
    exporter.ExportToFile(*doc, file);
    for (const QString& warning : exporter.Warnings())
      if (warning.startsWith(QLatin1String("Feature variations left out"))) {
        const TOpenTypeFeatureVariationList& variations = doc->FeatureSet().Variations();
        for (int32_t v = 0; v < variations.Count(); ++v)
          for (const auto& substitution : variations.Items(v)->Substitutions())
            if (substitution->FeatureFrom) {
              const QString off = QLatin1Char('-') + substitution->FeatureFrom->Tag().ToWideString();
              if (!leftOut.contains(off)) leftOut << off;
            }
      }
  }
  QJsonArray texts;
  for (const char* text : build.Texts)
    for (const char* variations : build.Variations)
      texts.append(QJsonObject{{"text", QString::fromUtf8(text)},
                               {"variations", QString::fromLatin1(variations)},
                               {"source_features", leftOut.join(QLatin1Char(','))}});
  const QString textsPath = work + QStringLiteral("/texts.json");
  qmtest::WriteFile(textsPath, QJsonDocument(texts).toJson());
  QProcess peers;
  peers.setProcessChannelMode(QProcess::MergedChannels);
  peers.start(kPython, {PeerScript(), QStringLiteral("build"), file, source, work, textsPath});
  // A variable build of many masters takes minutes.
  EXPECT_TRUE(peers.waitForFinished(2400000)) << "fontmake did not finish";
  const QString output = QString::fromUtf8(peers.readAll());
  EXPECT_TRUE(output.contains(QStringLiteral("DONE"))) << output.right(4000).toStdString();
  QStringList failures;
  for (const QString& line : output.split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("FAIL: "))) failures << line;
  EXPECT_EQ(failures, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlyphsBuildSweep, ::testing::ValuesIn(kBuildCases), BuildCaseName);
