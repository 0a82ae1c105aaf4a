#pragma once
// The release names of many glyphs, each worked out once and kept: a glyph
// named from its components takes the names found for them, so a chain of
// components is walked once, without recursion (TGlyphContainer::ReleaseName
// names one glyph the same way).
#include <QString>

#include <unordered_map>
#include <unordered_set>

namespace qm {

class TFontContainer;
class TGlyphContainer;

// Valid while no glyph's name, code points or components change. The first
// glyph's font looks names up by its dictionary while the names live.
class TReleaseNames {
 public:
  TReleaseNames() = default;
  ~TReleaseNames();
  TReleaseNames(const TReleaseNames&) = delete;
  TReleaseNames& operator=(const TReleaseNames&) = delete;

  const QString& Of(TGlyphContainer& aGlyph);

 private:
  std::unordered_map<const TGlyphContainer*, QString> fNames;
  std::unordered_set<const TGlyphContainer*> fOpen;  // waiting for their components
  TFontContainer* fSearched = nullptr;
};

}  // namespace qm
