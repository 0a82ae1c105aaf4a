/*
 * Counts a font's glyphs by script in one pass, with the container's fast name search held open
 * around it, then sorts the entries by script name.
 */
#include "document/opentypescripts.h"

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"

namespace qm {

TOpenTypeScripts::TOpenTypeScripts(TFontContainer& aFontContainer) {
  // A ligature's script comes from its parts, found by name.
  aFontContainer.BeginFastGlyphNameSearch();
  try {
    for (TGlyphContainer* glyph : aFontContainer) {
      const TOpenTypeScriptTag script = GlyphScript(*glyph);
      auto it = std::find_if(fItems.begin(), fItems.end(),
                             [&](const TOpenTypeScript& aItem) { return aItem.OpenTypeScriptEnum == script; });
      if (it != fItems.end())
        ++it->GlyphCount;
      else
        fItems.push_back({script, 1});
    }
  } catch (...) {
    // The search is ended on the failing path as well, so that each begin has its end.
    aFontContainer.EndFastGlyphNameSearch();
    throw;
  }
  aFontContainer.EndFastGlyphNameSearch();
  // Stable, so scripts whose names compare equal stay in the order their first glyphs were met.
  std::stable_sort(fItems.begin(), fItems.end(), [](const TOpenTypeScript& a, const TOpenTypeScript& b) {
    return ScriptNameOfTag(a.OpenTypeScriptEnum).compare(ScriptNameOfTag(b.OpenTypeScriptEnum), Qt::CaseInsensitive) < 0;
  });
}

}  // namespace qm
