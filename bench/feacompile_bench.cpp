// Generated feature files compiled through the facade into a fresh feature
// set for NotoSans-Regular, and feaLib building the same file into the same
// font (feacompile_peer.py), a warm round of each in turn per iteration, both
// in wall seconds. The speed-up counter is the peer's median over ours.
// Substitutions: 20,000 rules (8,000 single substitutions in eight features,
// 6,000 ligatures, 6,000 contextual rules calling a named lookup). Kerning:
// 20,000 glyph pairs and 500 class pairs.
#include <QFile>
#include <QTemporaryDir>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/otlf.compiler.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const QString kPeer = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/feacompile_peer.py");
const QString kNoto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

TFontContainer* Font() {
  static TFontContainer* font = [] {
    auto* f = new TFontContainer();
    TOpenTypeImporter importer(*f);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(kNoto);
    return f;
  }();
  return font;
}

// The first thousand glyphs whose names need no escape.
QStringList Glyphs(TFontContainer& aFont) {
  QStringList g;
  for (TGlyphContainer* glyph : aFont) {
    const QString name = glyph->Name();
    if (name.isEmpty() || !name.at(0).isLetter()) continue;
    g << (QLatin1Char('\\') + name);
    if (g.size() == 1000) break;
  }
  return g;
}

QString Source(TFontContainer& aFont) {
  const QStringList g = Glyphs(aFont);
  if (g.size() < 1000) return QString();
  const int n = int(g.size());
  QString text = QStringLiteral("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n");
  for (int f = 1; f <= 8; ++f) {
    text += QStringLiteral("feature ss%1 {\n").arg(f, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < n; ++i) text += QStringLiteral("  sub %1 by %2;\n").arg(g[i], g[(i + f) % n]);
    text += QStringLiteral("} ss%1;\n").arg(f, 2, 10, QLatin1Char('0'));
  }
  text += QStringLiteral("feature liga {\n");
  for (int i = 0; i < 6000; ++i)
    text += QStringLiteral("  sub %1 %2 by %3;\n").arg(g[i % 100], g[100 + i / 100], g[i % n]);
  text += QStringLiteral("} liga;\nlookup SHIFT {\n");
  for (int i = 0; i < n; ++i) text += QStringLiteral("  sub %1 by %2;\n").arg(g[i], g[(i + 500) % n]);
  text += QStringLiteral("} SHIFT;\nfeature calt {\n");
  for (int i = 0; i < 6000; ++i)
    text += QStringLiteral("  sub %1' lookup SHIFT %2;\n").arg(g[i % 100], g[200 + i / 100]);
  return text + QStringLiteral("} calt;\n");
}

// 200 x 100 distinct glyph pairs; 50 left classes of 10 glyphs by 10 right
// classes of 20, all disjoint.
QString KernSource(TFontContainer& aFont) {
  const QStringList g = Glyphs(aFont);
  if (g.size() < 1000) return QString();
  QString text = QStringLiteral("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n");
  for (int c = 0; c < 50; ++c) text += QStringLiteral("@L%1 = [%2];\n").arg(c).arg(g.mid(c * 10, 10).join(' '));
  for (int c = 0; c < 10; ++c) text += QStringLiteral("@R%1 = [%2];\n").arg(c).arg(g.mid(500 + c * 20, 20).join(' '));
  text += QStringLiteral("feature kern {\n");
  for (int i = 0; i < 20000; ++i)
    text += QStringLiteral("  pos %1 %2 %3;\n").arg(g[i % 200], g[200 + i / 200]).arg(-(i % 90) - 10);
  for (int l = 0; l < 50; ++l)
    for (int r = 0; r < 10; ++r) text += QStringLiteral("  pos @L%1 @R%2 %3;\n").arg(l).arg(r).arg(-(l + r) - 5);
  return text + QStringLiteral("} kern;\n");
}

void CompileBesideFeaLib(benchmark::State& state, QString (*aSource)(TFontContainer&)) {
  if (!QFileInfo::exists(kNoto)) return qmbench::Fail(state, kNoto + QStringLiteral(" is not installed"));
  TFontContainer* font = Font();
  const QString source = aSource(*font);
  if (source.isEmpty()) return qmbench::Fail(state, QStringLiteral("the font has too few glyphs"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("rules.fea"));
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return qmbench::Fail(state, QStringLiteral("cannot write the feature file"));
    out.write(source.toUtf8());
  }
  int64_t lookups = 0;
  const auto ours = [&]() -> double {
    TOpenTypeCompiler compiler(&font->FeatureSet());
    compiler.SetFontContainer(font);
    compiler.SetFEAPath(file);
    std::unique_ptr<TOpenTypeFeatureSet> result;
    const double seconds =
        qmbench::WallSeconds([&] { compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, source, result); });
    if (compiler.Status() != TCompileStatus::csSucceeded || !result) return -1;
    lookups = result->Lookups().Count();
    return seconds;
  };
  qmbench::TimeBesidePeer(
      state, "feaLib", "speedup", ours,
      [&] {
        return qmbench::PythonPeerSecondsOnce(kPeer, {kNoto, file, QStringLiteral("2")});
      },
      true);
  state.counters["lookups"] = double(lookups);
}

void BM_FeatureFileCompile(benchmark::State& state) { CompileBesideFeaLib(state, Source); }
void BM_KernFileCompile(benchmark::State& state) { CompileBesideFeaLib(state, KernSource); }

}  // namespace

BENCHMARK(BM_FeatureFileCompile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_KernFileCompile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
