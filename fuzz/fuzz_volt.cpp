// VOLT project text (a font's TSIV source): the first byte picks the options
// (glyphs by id or by name, case-sensitive groups), the rest is the source as
// UTF-8. It compiles as the font import compiles it, into a font of a few
// named glyphs, and a successful compile is applied to the document.
#include <cstddef>
#include <cstdint>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fuzzsupport.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "tables/voltcompiler.interface.h"
#include "variations/variations.masters.h"

using namespace qm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  qmfuzz::Input input(aData, aSize);
  const uint8_t flags = input.Byte();
  const QString source = QString::fromUtf8(input.Rest());
  qmfuzz::Guarded([&] {
    TFontContainer font;
    font.FontMasters().AddDefault();
    font.BeginUpdate();
    for (const char* name : {".notdef", ".null", "A", "T", "V", "a", "e", "o", "f", "i", "l", "fi", "fl", "a.alt", "i.TRK",
                             "acutecomb", "gravecomb", "dotbelowcomb"})
      font.AddGlyph()->SetName(QString::fromLatin1(name));
    font.EndUpdate();
    TOpenTypeFeatureSet& set = font.FeatureSet();
    std::unique_ptr<IVOLTCompiler> compiler = CreateVOLTCompiler(set);
    if (flags & 1) compiler->fVOLTOptions.Include(TVOLTParserOption::vpoUseGlyphIds);
    if (flags & 2) compiler->fVOLTOptions.Include(TVOLTParserOption::vpoCopyGlyphNames);
    if (flags & 4) compiler->fVOLTOptions.Include(TVOLTParserOption::vpoCaseSensitive);
    std::unique_ptr<TOpenTypeFeatureSet> compiled = compiler->CompileFeatureSet(source);
    if (compiler->Status() == TCompileStatus::csSucceeded && compiled) {
      compiler->ApplyDocumentChanges(font);
      set.AssignQM14(*compiled);
    } else if (compiled) {
      qmfuzz::Fail("a failed compile handed back a feature set");
    }
  });
  return 0;
}
