#pragma once
// The rows of the missing-glyphs dialog: a category's missing members with
// the character to preview, a glyph name and details (code point and Unicode
// name), and the filter over them. No widgets.
#include <QString>
#include <QStringList>

#include <vector>

#include "document/missingmember.h"

namespace qm {

class TAbstractCategory;
class TFontContainer;

struct TMissingGlyphItem {
  TMissingMember Member;
  QString PreviewText;
  QString DisplayName;
  QString Detail;
  bool Checked = false;
};
using TMissingGlyphItems = std::vector<TMissingGlyphItem>;

// The code point in the program's notation, two blanks and its Unicode name
// when the character data knows it.
QString FormatCodePointWithName(int32_t aCodepoint);
// A canonical key ("1F600 200D.alt") as preview characters and details;
// both empty when a part is no hexadecimal number of a Unicode scalar value.
void CodePointsFromCanonicalKey(const QString& aKey, QString& aPreview, QString& aDetail);
// One row per missing member of the category, in member order. A member
// whose code point is no Unicode scalar value gets no row; it is named in
// aRejected instead.
void BuildMissingGlyphItems(const TAbstractCategory& aCategory, TFontContainer& aFontContainer,
                            TMissingGlyphItems& aItems, QStringList* aRejected = nullptr);
// The filter text trimmed and lower-cased; empty matches every row.
bool MissingGlyphItemMatches(const TMissingGlyphItem& aItem, const QString& aFilter);

}  // namespace qm
