#pragma once
// Something the font is expected to have and lacks: a code point, or a glyph
// known by name only (code point -1). The categories list them; the action
// that completes a category adds glyphs for them.
#include <QString>

#include <cstdint>
#include <vector>

namespace qm {

struct TMissingMember {
  int32_t Codepoint = -1;
  QString GlyphName;
  static TMissingMember FromCodepoint(int32_t aCodepoint) { return {aCodepoint, QString()}; }
  static TMissingMember FromGlyphName(const QString& aGlyphName) { return {-1, aGlyphName}; }
  bool operator==(const TMissingMember&) const = default;
};
using TMissingMembers = std::vector<TMissingMember>;

}  // namespace qm
