// Sources whose rules make one lookup and features each: a designspace of
// 1,000 and of 10,000 rules (one UFO source) and a .glyphs file whose glyph
// has as many bracket ranges, each read into a new document by the
// importer a user opens it with, in wall seconds. Every new lookup and
// feature is given a name no other one has; the time per rule should be the
// same at both sizes (us_per_rule, a bracket range counting as a rule). The
// files are made once in QM_BENCH_DIR, else in a
// folder in the current directory.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "formats/glyphs/glyphs.compiler.h"
#include "formats/ufo/designspaceimporter.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"

using namespace qm;

namespace {

QString Folder() { return qmbench::BenchFolder(QStringLiteral("uniquenames_bench_files")); }

bool WriteText(const QString& aPath, const QString& aText) {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile file(aPath);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(aText.toUtf8()) >= 0;
}

QString Plist(const QString& aBody) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n%1\n</plist>\n")
      .arg(aBody);
}

QString Glif(const QString& aName, int32_t aCodePoint, int32_t aWidth) {
  QString unicode = aCodePoint > 0 ? QStringLiteral("<unicode hex=\"%1\"/>").arg(aCodePoint, 4, 16, QLatin1Char('0'))
                                   : QString();
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"%1\" format=\"2\"><advance width=\"%2\"/>%3"
             "<outline><contour><point x=\"0\" y=\"0\" type=\"line\"/><point x=\"%2\" y=\"0\" type=\"line\"/>"
             "<point x=\"%2\" y=\"500\" type=\"line\"/></contour></outline></glyph>\n")
      .arg(aName)
      .arg(aWidth)
      .arg(unicode);
}

// A designspace of one source with glyphs a and a.alt, and aRules rules on
// wght, each of its own range (none overlaps another), swapping a for a.alt.
bool MakeDesignspace(const QString& aPath, int aRules) {
  const QString ufo = QFileInfo(aPath).absolutePath() + QStringLiteral("/source.ufo");
  bool ok = WriteText(ufo + QStringLiteral("/metainfo.plist"),
                      Plist(QStringLiteral("<dict><key>creator</key><string>bench</string><key>formatVersion</key>"
                                           "<integer>3</integer></dict>"))) &&
            WriteText(ufo + QStringLiteral("/fontinfo.plist"),
                      Plist(QStringLiteral("<dict><key>familyName</key><string>Rules</string><key>styleName</key>"
                                           "<string>Regular</string><key>unitsPerEm</key><integer>1000</integer>"
                                           "</dict>"))) &&
            WriteText(ufo + QStringLiteral("/layercontents.plist"),
                      Plist(QStringLiteral("<array><array><string>public.default</string><string>glyphs</string>"
                                           "</array></array>"))) &&
            WriteText(ufo + QStringLiteral("/glyphs/contents.plist"),
                      Plist(QStringLiteral("<dict><key>a</key><string>a.glif</string><key>a.alt</key>"
                                           "<string>a.alt.glif</string></dict>"))) &&
            WriteText(ufo + QStringLiteral("/glyphs/a.glif"), Glif(QStringLiteral("a"), 0x61, 500)) &&
            WriteText(ufo + QStringLiteral("/glyphs/a.alt.glif"), Glif(QStringLiteral("a.alt"), 0, 520));
  QString rules;
  for (int i = 0; i < aRules; ++i)
    rules += QStringLiteral("<rule name=\"r%1\"><conditionset><condition name=\"Weight\" minimum=\"%2\" "
                            "maximum=\"%3\"/></conditionset><sub name=\"a\" with=\"a.alt\"/></rule>\n")
                 .arg(i)
                 .arg(100 + 800.0 * i / aRules, 0, 'f', 4)
                 .arg(100 + 800.0 * (i + 1) / aRules - 0.0001, 0, 'f', 4);
  return ok && WriteText(aPath, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<designspace format=\"4.1\">"
                                               "<axes><axis tag=\"wght\" name=\"Weight\" minimum=\"100\" "
                                               "maximum=\"900\" default=\"400\"/></axes>\n<rules>\n%1</rules>\n"
                                               "<sources><source filename=\"source.ufo\" name=\"Regular\">"
                                               "<location><dimension name=\"Weight\" xvalue=\"400\"/></location>"
                                               "</source></sources></designspace>\n")
                                    .arg(rules));
}

// A .glyphs file of two masters on wght whose glyph a has aRanges bracket
// layers, each of its own range (none overlaps another).
bool MakeGlyphs(const QString& aPath, int aRanges) {
  QString layers = QStringLiteral("{ layerId = m1; width = 500; }, { layerId = m2; width = 500; }");
  for (int i = 0; i < aRanges; ++i)
    layers += QStringLiteral(", { layerId = b%1; associatedMasterId = m1; attr = { axisRules = ({ min = %2; max = %3; "
                             "}); }; width = 500; shapes = ({ closed = 1; nodes = ((0,0,l),(%4,0,l),(0,500,l)); }); }")
                  .arg(i)
                  .arg(400 + 300.0 * i / aRanges, 0, 'f', 4)
                  .arg(400 + 300.0 * (i + 1) / aRanges - 0.0001, 0, 'f', 4)
                  .arg(i % 500 + 1);
  return WriteText(aPath, QStringLiteral("{\n.formatVersion = 3;\nfamilyName = Brackets;\nunitsPerEm = 1000;\n"
                                         "versionMajor = 1;\nversionMinor = 0;\n"
                                         "axes = ({ name = Weight; tag = wght; });\n"
                                         "fontMaster = ({ id = m1; axesValues = (400); }, "
                                         "{ id = m2; axesValues = (700); });\n"
                                         "glyphs = ({ glyphname = a; unicode = 97; layers = (%1); });\n}\n")
                              .arg(layers));
}

// The source of aRules rules, made by aMake when missing, read by aRead
// into a new document each round: it must give a lookup per rule at least.
void TimeRead(benchmark::State& state, const QString& aPath, const std::function<bool(const QString&, int)>& aMake,
              const std::function<void(TFontContainer&, const QString&)>& aRead) {
  qmbench::InitFontModel();
  const int rules = int(state.range(0));
  if (!QFileInfo::exists(aPath) && !aMake(aPath, rules))
    return qmbench::Fail(state, QStringLiteral("cannot write ") + aPath);
  int32_t lookups = 0;
  double seconds = -1;
  for (auto _ : state) {
    auto font = std::make_unique<TFontContainer>();
    try {
      seconds = qmbench::WallSeconds([&] { aRead(*font, aPath); });
    } catch (const std::exception& e) {
      return qmbench::Fail(state, QStringLiteral("the import failed: ") + QString::fromUtf8(e.what()));
    }
    lookups = font->FeatureSet().Lookups().Count();
    if (lookups < rules) return qmbench::Fail(state, QStringLiteral("the rules made %1 lookups").arg(lookups));
    state.SetIterationTime(seconds);
  }
  state.counters["lookups"] = lookups;
  state.counters["us_per_rule"] = seconds * 1e6 / rules;  // the last round
}

void BM_DesignspaceRules(benchmark::State& state) {
  TimeRead(state, QDir(Folder()).filePath(QStringLiteral("rules%1/rules.designspace").arg(state.range(0))),
           MakeDesignspace,
           [](TFontContainer& aFont, const QString& aPath) { TDesignSpaceImporter(&aFont, aPath).Import(); });
}

void BM_GlyphsBracketRanges(benchmark::State& state) {
  TimeRead(state, QDir(Folder()).filePath(QStringLiteral("brackets%1.glyphs").arg(state.range(0))), MakeGlyphs,
           [](TFontContainer& aFont, const QString& aPath) { TGlyphsCompiler(&aFont).CompileFont(aPath); });
}

}  // namespace

BENCHMARK(BM_DesignspaceRules)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_GlyphsBracketRanges)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
