#pragma once
// The scripts of a font's glyphs: one entry per script value with the number
// of glyphs that have it, ordered by script name without regard to case.
// Generators that work per script walk this list.
#include <cstdint>
#include <vector>

#include "fontdata/fontdata.scripttags.h"

namespace qm {

class TFontContainer;

struct TOpenTypeScript {
  TOpenTypeScriptTag OpenTypeScriptEnum;
  int32_t GlyphCount = 0;
};

class TOpenTypeScripts {
 public:
  // Taken once; a later change of the font's glyphs is not seen.
  explicit TOpenTypeScripts(TFontContainer& aFontContainer);

  int32_t Count() const { return int32_t(fItems.size()); }
  const TOpenTypeScript& Items(int32_t aIndex) const { return fItems.at(size_t(aIndex)); }
  std::vector<TOpenTypeScript>::const_iterator begin() const { return fItems.begin(); }
  std::vector<TOpenTypeScript>::const_iterator end() const { return fItems.end(); }

 private:
  std::vector<TOpenTypeScript> fItems;
};

}  // namespace qm
