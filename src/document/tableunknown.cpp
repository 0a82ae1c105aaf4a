#include "document/tableunknown.h"

namespace qm {

bool IsValidTableTag(const TTag& aTag) {
  const TTag tag = NormalizeTag(aTag);
  for (int i = 0; i < 4; ++i)
    if (uint8_t(tag[i]) < 0x20 || uint8_t(tag[i]) > 0x7E) return false;
  return true;
}

bool NamesGlyphsByIndex(const TTag& aTag) {
  // Math and baseline data, the bitmap strikes (OpenType, colour and Apple
  // forms, with the strike scaling bound to them), per-glyph metrics and
  // the Apple and Graphite layout tables, and the colour glyphs of a COLR
  // table kept as it was read.
  static const char* const kTags[] = {"MATH", "BASE", "JSTF", "EBLC", "EBDT", "EBSC", "CBLC", "CBDT", "bloc",
                                      "bdat", "sbix", "VORG", "hdmx", "LTSH", "kern", "kerx", "morx", "mort",
                                      "ankr", "just", "lcar", "opbd", "prop", "bsln", "Zapf", "fmtx", "gcid",
                                      "acnt", "MERG", "TeX ", "Silf", "Glat", "Gloc", "PfEd", "COLR"};
  for (const char* tag : kTags)
    if (SameTag(aTag, TTag(tag))) return true;
  return false;
}

TTableUnknown* TUnknownTables::FirstNamingGlyphs() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (NamesGlyphsByIndex(Get(i)->TableTag())) return Get(i);
  return nullptr;
}

TTableUnknown* TUnknownTables::TableByTag(const TTag& aTag) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Get(i)->TableTag() == aTag) return Get(i);
  return nullptr;
}

void TUnknownTables::RemoveTable(const TTag& aTag) {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (Get(i)->TableTag() == aTag) Delete(i);
}

}  // namespace qm
