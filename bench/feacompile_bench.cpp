// Generated feature files compiled through the facade into a fresh feature
// set for NotoSans-Regular, and feaLib building the same file into the same
// font (feacompile_peer.py), a warm round of each in turn per iteration, both
// in wall seconds. The speed-up counter is the peer's median over ours.
// Substitutions: 20,000 rules (8,000 single substitutions in eight features,
// 6,000 ligatures, 6,000 contextual rules calling a named lookup). Kerning:
// 20,000 glyph pairs and 500 class pairs. Class kerning at CJK scale: 3,000
// class pairs over 60,000 of the first NotoSansCJK font's 65,535 glyphs.
// Lookups: 10,000 unnamed lookups, and 10,000 identical named ones, over
// NotoSans. Classes: 65,536 of one content. Inline substitutions: one
// contextual rule with an inline single substitution per four glyphs of a
// generated font, all in one feature, beside feaLib at 1,000 and 8,000
// glyphs; feaLib looks for the lookup to put each in among all it made for
// the earlier rules (cubic in the rules: 0.3 s at 1,000 glyphs, 90 s at
// 8,000), so at 65,000 glyphs, where it would take days, our compile is
// timed beside our own at 8,000 instead, their ratio beside the rules'.
#include <QFile>

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/framework/compiler.messages.h"
#include "featurecode/otlf.compiler.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "tables/opentypeimporter.h"
#include "tables/truetypecollection.h"

using namespace qm;

namespace {

const QString kPeer = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/feacompile_peer.py");
const QString kNoto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
const QString kCJK = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");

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

// The collection's first font, written out on its own (both sides open that
// file), and our document of it.
struct TCJK {
  QTemporaryDir Dir;
  QString Path;
  TFontContainer Font;
};
TCJK* CJK() {
  static TCJK* cjk = [] {
    auto* c = new TCJK();
    TTrueTypeCollection collection;
    collection.ExtractFontInfoFromFile(kCJK);
    if (collection.TheGeneralFontInfoList.Count() == 0) return c;
    collection.TheGeneralFontInfoList.GetGeneralFontInfo(0)->Selected = true;
    collection.SaveExtractedTrueTypeFontsToFileFromFile(kCJK, c->Dir.path(), QStringLiteral("member"));
    c->Path = c->Dir.filePath(QStringLiteral("member0.ttf"));
    TOpenTypeImporter importer(c->Font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(c->Path);
    return c;
  }();
  return cjk;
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

// 60 left classes of 500 glyphs by 50 right classes of 600, all disjoint,
// over the glyphs from 1 on. Each side's file names the glyphs as that side
// names a CID-keyed font's glyphs (ours from the document, fontTools'
// "cid" and five digits); the files differ in nothing else.
QString CJKKernSourceNamed(TFontContainer& aFont, const std::function<QString(int)>& aName) {
  if (aFont.Count() < 60001) return QString();
  QString text = QStringLiteral("languagesystem DFLT dflt;\nlanguagesystem hani dflt;\n");
  for (int c = 0; c < 60; ++c) {
    QStringList glyphs;
    for (int i = 0; i < 500; ++i) glyphs << aName(1 + c * 500 + i);
    text += QStringLiteral("@L%1 = [%2];\n").arg(c).arg(glyphs.join(' '));
  }
  for (int c = 0; c < 50; ++c) {
    QStringList glyphs;
    for (int i = 0; i < 600; ++i) glyphs << aName(30001 + c * 600 + i);
    text += QStringLiteral("@R%1 = [%2];\n").arg(c).arg(glyphs.join(' '));
  }
  text += QStringLiteral("feature kern {\n");
  for (int l = 0; l < 60; ++l)
    for (int r = 0; r < 50; ++r) text += QStringLiteral("  pos @L%1 @R%2 %3;\n").arg(l).arg(r).arg(-(l + r) - 5);
  return text + QStringLiteral("} kern;\n");
}
QString CJKKernSource(TFontContainer& aFont) {
  return CJKKernSourceNamed(aFont, [&](int aId) { return QLatin1Char('\\') + aFont.Items(aId)->Name(); });
}
QString CJKKernPeerSource(TFontContainer& aFont) {
  return CJKKernSourceNamed(aFont, [](int aId) { return QStringLiteral("\\cid%1").arg(aId, 5, 10, QLatin1Char('0')); });
}

// Unnamed lookups: 10,000 features, each its own lookup of one distinct
// substitution (the tags ss01 to ss20 and cv01 to cv99 over and over).
QString AnonymousLookupsSource(TFontContainer& aFont) {
  const QStringList g = Glyphs(aFont);
  if (g.size() < 1000) return QString();
  QString text = QStringLiteral("languagesystem DFLT dflt;\n");
  for (int i = 0; i < 10000; ++i) {
    const QString tag = i % 119 < 20 ? QStringLiteral("ss%1").arg(i % 119 + 1, 2, 10, QLatin1Char('0'))
                                     : QStringLiteral("cv%1").arg(i % 119 - 19, 2, 10, QLatin1Char('0'));
    text += QStringLiteral("feature %1 { sub %2 by %3; } %1;\n").arg(tag, g[i % 1000], g[(i / 1000 + 1 + i) % 1000]);
  }
  return text;
}

// 10,000 named lookups of the same content, one feature calling them all.
QString IdenticalLookupsSource(TFontContainer& aFont) {
  const QStringList g = Glyphs(aFont);
  if (g.size() < 1000) return QString();
  QString text = QStringLiteral("languagesystem DFLT dflt;\n");
  for (int i = 0; i < 10000; ++i) text += QStringLiteral("lookup L%1 { sub %2 by %3; } L%1;\n").arg(i).arg(g[0], g[1]);
  text += QStringLiteral("feature salt {\n");
  for (int i = 0; i < 10000; ++i) text += QStringLiteral("  lookup L%1;\n").arg(i);
  return text + QStringLiteral("} salt;\n");
}

// aPeerSource: feaLib's file where it names the glyphs otherwise.
// 65,536 glyph classes of one content, and a rule that uses the last.
QString EqualClassesSource(TFontContainer& aFont) {
  const QStringList g = Glyphs(aFont);
  if (g.size() < 1000) return QString();
  QString text = QStringLiteral("languagesystem DFLT dflt;\n");
  const QString content = g.mid(10, 3).join(' ');
  for (int i = 0; i < 65536; ++i) text += QStringLiteral("@c%1 = [%2];\n").arg(i).arg(content);
  return text + QStringLiteral("feature ss01 { sub @c65535 by %1; } ss01;\n").arg(g[0]);
}

// A font of aCount empty glyphs (.notdef, g1, g2, ...), written once by the
// peer script, which both sides read, and our document of it; none when
// the script cannot write it.
struct TGeneratedFont {
  QTemporaryDir Dir;
  QString Path;
  TFontContainer Font;
};
TGeneratedFont* GeneratedFont(int aCount) {
  static std::map<int, std::unique_ptr<TGeneratedFont>> fonts;
  std::unique_ptr<TGeneratedFont>& font = fonts[aCount];
  if (!font) {
    auto made = std::make_unique<TGeneratedFont>();
    made->Path = made->Dir.filePath(QStringLiteral("generated.ttf"));
    const qmbench::TChildRun run = qmbench::RunChild(
        QStringLiteral("/usr/bin/python3"), {kPeer, QStringLiteral("make"), made->Path, QString::number(aCount)});
    if (!run.Ok || !QFileInfo::exists(made->Path)) return nullptr;
    TOpenTypeImporter importer(made->Font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(made->Path);
    if (made->Font.Count() != aCount) return nullptr;
    font = std::move(made);
  }
  return font.get();
}

// "sub g1 g2' by g3;", "sub g5 g6' by g7;" and so on, in one calt feature.
QString InlineSubstitutionsSource(TFontContainer& aFont) {
  QString text = QStringLiteral("languagesystem DFLT dflt;\nfeature calt {\n");
  for (int32_t g = 1; g + 2 < aFont.Count(); g += 4)
    text += QStringLiteral("  sub %1 %2' by %3;\n")
                .arg(aFont.Items(g)->Name(), aFont.Items(g + 1)->Name(), aFont.Items(g + 2)->Name());
  return text + QStringLiteral("} calt;\n");
}

// Our compile of aSource into a fresh feature set for aFont beside
// feaLib's build of the file into the font at aFontPath.
void CompileBesideFeaLibOn(benchmark::State& state, TFontContainer* aFont, const QString& aFontPath,
                           const QString& aSource, const QString& aPeerSource, bool aLazy, int aPeerRounds = 2) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("rules.fea"));
  const QString peerFile = aPeerSource != aSource ? dir.filePath(QStringLiteral("peer.fea")) : file;
  for (const auto& [path, text] : {std::pair{file, aSource}, std::pair{peerFile, aPeerSource}}) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return qmbench::Fail(state, QStringLiteral("cannot write the feature file"));
    out.write(text.toUtf8());
  }
  int64_t lookups = 0;
  QString firstError;
  const auto ours = [&]() -> double {
    TOpenTypeCompiler compiler(&aFont->FeatureSet());
    compiler.SetFontContainer(aFont);
    compiler.SetFEAPath(file);
    compiler.Output().SetOnMessage(
        [&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
          if (aLevel == TCompilerMessageLevel::cmlError && firstError.isEmpty())
            firstError = FormatCompilerMessage(aLevel, aText, aLine, aCol);
        });
    std::unique_ptr<TOpenTypeFeatureSet> result;
    const double seconds =
        qmbench::WallSeconds([&] { compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, aSource, result); });
    if (compiler.Status() != TCompileStatus::csSucceeded || !result) return -1;
    lookups = result->Lookups().Count();
    return seconds;
  };
  // Why our side failed, before the figures.
  if (ours() < 0) return qmbench::Fail(state, QStringLiteral("our compile failed: ") + firstError);
  qmbench::TimeBesidePeer(
      state, "feaLib", "speedup", ours,
      [&] {
        QStringList arguments{aFontPath, peerFile, QString::number(aPeerRounds)};
        if (aLazy) arguments << QStringLiteral("lazy");
        return qmbench::PythonPeerSecondsOnce(kPeer, arguments);
      },
      true);
  state.counters["lookups"] = double(lookups);
}

void CompileBesideFeaLib(benchmark::State& state, QString (*aSource)(TFontContainer&), bool aCJK = false,
                         QString (*aPeerSource)(TFontContainer&) = nullptr) {
  if (!QFileInfo::exists(aCJK ? kCJK : kNoto))
    return qmbench::Fail(state, (aCJK ? kCJK : kNoto) + QStringLiteral(" is not installed"));
  TFontContainer* font = aCJK ? &CJK()->Font : Font();
  const QString source = aSource(*font);
  if (source.isEmpty()) return qmbench::Fail(state, QStringLiteral("the font has too few glyphs"));
  CompileBesideFeaLibOn(state, font, aCJK ? CJK()->Path : kNoto, source, aPeerSource ? aPeerSource(*font) : source,
                        aCJK);
}

void BM_FeatureFileCompile(benchmark::State& state) { CompileBesideFeaLib(state, Source); }
void BM_KernFileCompile(benchmark::State& state) { CompileBesideFeaLib(state, KernSource); }
void BM_CJKClassKernCompile(benchmark::State& state) {
  CompileBesideFeaLib(state, CJKKernSource, true, CJKKernPeerSource);
}
void BM_AnonymousLookupsCompile(benchmark::State& state) { CompileBesideFeaLib(state, AnonymousLookupsSource); }
void BM_IdenticalLookupsCompile(benchmark::State& state) { CompileBesideFeaLib(state, IdenticalLookupsSource); }
void BM_EqualClassesCompile(benchmark::State& state) { CompileBesideFeaLib(state, EqualClassesSource); }
// One round of feaLib at 8,000 glyphs takes longer than its warm-up.
void BM_InlineSubstitutionsCompile(benchmark::State& state) {
  TGeneratedFont* font = GeneratedFont(int(state.range(0)));
  if (!font) return qmbench::Fail(state, QStringLiteral("the peer script could not write the generated font"));
  const QString source = InlineSubstitutionsSource(font->Font);
  CompileBesideFeaLibOn(state, &font->Font, font->Path, source, source, false, state.range(0) > 1000 ? 1 : 2);
  state.counters["rules"] = double(source.count(QLatin1Char('\'')));
}

// Our compile at aGlyphs glyphs beside ours at 8,000, in turn: "growth" is
// the ratio of their medians, "rules" that of their rule counts (a linear
// compile grows as the rules do).
void BM_InlineSubstitutionsGrowth(benchmark::State& state) {
  TGeneratedFont* small = GeneratedFont(8000);
  TGeneratedFont* large = GeneratedFont(int(state.range(0)));
  if (!small || !large)
    return qmbench::Fail(state, QStringLiteral("the peer script could not write the generated font"));
  const QString smallSource = InlineSubstitutionsSource(small->Font),
                largeSource = InlineSubstitutionsSource(large->Font);
  const auto compile = [](TFontContainer& aFont, const QString& aSource) -> double {
    TOpenTypeCompiler compiler(&aFont.FeatureSet());
    compiler.SetFontContainer(&aFont);
    std::unique_ptr<TOpenTypeFeatureSet> result;
    const double seconds =
        qmbench::WallSeconds([&] { compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, aSource, result); });
    return compiler.Status() == TCompileStatus::csSucceeded && result ? seconds : -1;
  };
  qmbench::TimeBesidePeer(
      state, "glyphs8000", "growth", [&] { return compile(large->Font, largeSource); },
      [&] { return compile(small->Font, smallSource); });
  state.counters["rules"] = double(largeSource.count(QLatin1Char('\''))) / double(smallSource.count(QLatin1Char('\'')));
}

}  // namespace

BENCHMARK(BM_FeatureFileCompile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_KernFileCompile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_CJKClassKernCompile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_AnonymousLookupsCompile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_IdenticalLookupsCompile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_EqualClassesCompile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_InlineSubstitutionsCompile)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_InlineSubstitutionsCompile)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_InlineSubstitutionsGrowth)->Arg(65000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
