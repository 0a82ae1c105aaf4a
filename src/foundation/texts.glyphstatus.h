#pragma once
// The glyph editor's status-bar texts: one translatable table, registered
// with the localization manager on first use. The texts are format strings.
#include <QString>

#include <cstdint>

namespace qm {

void RegisterGlyphStatusTexts();

// The text for a key in the current language (the default without a translation).
QString GlyphStatusText(const QString& aKey);
// The counted text for a key: "one" for 1, "other" otherwise (by the language's rules).
QString GlyphStatusCountText(const QString& aKey, int64_t aCount);
// The status text of an outline type by its ordinal: empty, simple,
// composite, hybrid; "Unknown" for any other value.
QString GlyphTypeStatusText(int aGlyphType);

}  // namespace qm
