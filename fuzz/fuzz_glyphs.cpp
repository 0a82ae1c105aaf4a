// .glyphs text: the bytes as UTF-8, tokenized and read into a document as a
// single-file load reads it.
#include <cstddef>
#include <cstdint>

#include "document/fontcontainer.h"
#include "featurecode/framework/parser.errors.h"
#include "formats/glyphs/glyphs.parser.h"
#include "fuzzsupport.h"

using namespace qm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  qmfuzz::Guarded([&] {
    TGlyphsTokenList tokens;
    TGlyphsTokenizer().Tokenize(text, tokens);
    const TBaseCompilerOptions options{TBaseCompilerOption::bcoOutputInfo};
    TCompilerOutput output(&options);
    TFontContainer font;
    TGlyphsParser parser(&tokens, &output);
    try {
      parser.ParseFont(font);
    } catch (...) {
      // A failed load leaves the document empty and its bracket closed.
      if (font.UpdateCount() != 0 || font.FontMasters().Count() != 0) qmfuzz::Fail("a failed load left a document");
      throw;
    }
  });
  return 0;
}
