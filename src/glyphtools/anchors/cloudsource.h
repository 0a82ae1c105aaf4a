#pragma once
// The marks the glyph editor shows around a base anchor (the anchor cloud):
// those the anchor data lists for the base glyph, else the data's fallback
// marks for the glyph's script, else up to three of the font's own marks of
// the anchor's class in the same script.
#include <QString>

#include <vector>

namespace qm {

class TAnchorClass;
class TFontContainer;
class TGlyphContainer;
class TSAAnchorData;

enum class TSACloudOrigin { coNone, coData, coFallbackEmpty, coFallbackAbsent, coAnchorName };

class TSACloudSource {
 public:
  TSACloudSource() = delete;

  // Fills aMarks (cleared first) with mark glyphs that carry a mark anchor
  // of aAnchorClass, never aBase; answers where they came from. Without
  // loaded data, font, base or class: coNone.
  static TSACloudOrigin MarksForAnchor(const TSAAnchorData* aData, TFontContainer* aFont, TGlyphContainer* aBase,
                                       const TAnchorClass* aAnchorClass, std::vector<TGlyphContainer*>& aMarks);
  static QString OriginName(TSACloudOrigin aOrigin);
  // At most this many fallback or font marks.
  static constexpr int kMaxFallback = 3;
};

}  // namespace qm
