// Feature-file text as a font import compiles it (a UFO's features.fea, a
// .glyphs file's feature code): the bytes as UTF-8, compiled into a font of a
// few named glyphs with two masters on a weight axis, so locations and
// variation blocks have masters to find; a successful compile is applied to
// the document. Include statements find no main file to resolve against.
#include <cstddef>
#include <cstdint>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/otlf.compiler.h"
#include "featurecode/otlf/otlf.documentchanges.h"
#include "fuzzsupport.h"
#include "layout/featureset.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

void MakeFont(TFontContainer& aFont) {
  aFont.BeginUpdate();
  TFontMaster* regular = aFont.FontMasters().AddDefault();
  TVariationAxis* wght = aFont.AddVariationAxis(-1, false);
  wght->InitByTag(TTag("wght"));
  wght->minValue = 400;
  wght->defaultValue = 400;
  wght->maxValue = 900;
  TVarCoordinates coordinates;
  coordinates.Assign(regular->Coordinates());
  coordinates.SetItems(0, 400);
  regular->SetCoordinates(coordinates);
  TFontMaster* bold = aFont.FontMasters().AddMaster();
  coordinates.Assign(bold->Coordinates());
  coordinates.SetItems(0, 900);
  bold->SetCoordinates(coordinates);
  bold->SetName(QStringLiteral("Bold"));
  const auto add = [&](const QString& aName) { aFont.AddGlyph()->SetName(aName); };
  add(QStringLiteral(".notdef"));
  for (char c = 'a'; c <= 'z'; ++c)
    for (const char* suffix : {"", ".sc", ".alt"}) add(QLatin1Char(c) + QLatin1String(suffix));
  for (char c = 'A'; c <= 'Z'; ++c)
    for (const char* suffix : {"", ".salt"}) add(QLatin1Char(c) + QLatin1String(suffix));
  for (const char* name : {"one", "two", "three", "four"})
    for (const char* suffix : {"", ".osf"}) add(QLatin1String(name) + QLatin1String(suffix));
  for (const char* name : {"fi", "fl", "f_f", "f_i", "f_f_i", "dollar", "dollar.alt", "acutecomb", "gravecomb",
                           "dotbelowcomb", "space", "hyphen", "period", "comma"})
    add(QLatin1String(name));
  aFont.EndUpdate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  const QString source = QString::fromUtf8(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  qmfuzz::Guarded([&] {
    TFontContainer font;
    MakeFont(font);
    TOpenTypeCompiler compiler(&font.FeatureSet());
    compiler.SetFontContainer(&font);
    compiler.SetOptions(compiler.Options() + TOTLFCompilerOption::loMissingGlyphIsWarning);
    std::unique_ptr<TOpenTypeFeatureSet> compiled;
    compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, source, compiled);
    if (compiler.Status() == TCompileStatus::csSucceeded && compiled) {
      compiler.TakeDocumentChanges().Apply(font);
      font.FeatureSet().Merge(*compiled);
    }
  });
  return 0;
}
