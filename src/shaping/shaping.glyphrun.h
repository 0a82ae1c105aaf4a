#pragma once
// The shaped-run records the smart text enumerates: a script segment of a
// shaped run and the shaped glyphs it owns, in visual order.
#include <memory>
#include <vector>

#include "fontdata/fontdata.scripttags.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TGlyphContainer;
class TScriptSegment;
class TSmartChar;

// One shaped glyph.
class TGlyphPositioning : public TObjectEx {
 public:
  TScriptSegment* fScriptSegment = nullptr;  // the segment that owns it
  TGlyphContainer* fGlyph = nullptr;         // the glyph shown (not owned)
  // The smart-text character it was shaped from; several positionings share
  // one when a character became several glyphs (not owned).
  TSmartChar* fSmartChar = nullptr;
};

class TScriptSegment {
 public:
  TScriptSegment() = default;
  explicit TScriptSegment(TOpenTypeScriptTag aScript) : fScript(aScript) {}
  TScriptSegment(const TScriptSegment&) = delete;
  TScriptSegment& operator=(const TScriptSegment&) = delete;

  // Takes ownership and ties the positioning to this segment.
  TGlyphPositioning* Add(std::unique_ptr<TGlyphPositioning> aPositioning);
  TGlyphPositioning* Add(TGlyphContainer* aGlyph, TSmartChar* aSmartChar);
  int Count() const { return static_cast<int>(fItems.size()); }
  TGlyphPositioning* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }
  void Clear() { fItems.clear(); }
  TOpenTypeScriptTag Script() const { return fScript; }

 private:
  TOpenTypeScriptTag fScript = ScriptNone;
  std::vector<std::unique_ptr<TGlyphPositioning>> fItems;
};

}  // namespace qm
