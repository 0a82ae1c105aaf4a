/*
 * Turns a category's missing members into display rows and tests rows against a filter text.
 * BuildMissingGlyphItems takes one of two paths per member: a code point gives preview, name and
 * details directly, while a member known by name alone goes through its canonical key and
 * CodePointsFromCanonicalKey. Code points are checked with IsScalarValue before CharacterOf
 * converts them.
 */
#include "overview/missingmembers.view.h"

#include <QLocale>

#include "document/glyphnameanalysis.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "overview/categories/categories.framework.h"

namespace qm {

namespace {

// Takes 64 bits so that a parsed number is tested before it is narrowed. The surrogates D800 to
// DFFF are no characters of their own.
bool IsScalarValue(int64_t aCodepoint) {
  return aCodepoint >= 0 && aCodepoint <= 0x10FFFF && !(aCodepoint >= 0xD800 && aCodepoint <= 0xDFFF);
}

// Above FFFF the string holds two UTF-16 units: 1F600 becomes D83D DE00, so its length is 2.
QString CharacterOf(int32_t aCodepoint) {
  const char32_t c = static_cast<char32_t>(aCodepoint);
  return QString::fromUcs4(&c, 1);
}

}  // namespace

QString FormatCodePointWithName(int32_t aCodepoint) {
  QString text = FormatIntegerAsCodePoint(aCodepoint);
  // UnicodeNames may be null; the text is then the code point alone.
  const QString name = UnicodeNames ? UnicodeNames->GetUnicode(aCodepoint) : QString();
  if (!name.isEmpty()) text += QStringLiteral("  ") + name;
  return text;
}

void CodePointsFromCanonicalKey(const QString& aKey, QString& aPreview, QString& aDetail) {
  aPreview.clear();
  aDetail.clear();
  if (aKey.isEmpty()) return;
  const int dot = aKey.indexOf(QLatin1Char('.'));
  // Drops the suffix: "1F600 200D.alt" leaves "1F600 200D". A key that begins with a dot leaves
  // nothing, and both results stay empty.
  const QString head = dot >= 0 ? aKey.left(dot) : aKey;
  std::vector<int32_t> codepoints;
  for (const QString& part : head.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    QString digits = part;
    if (digits.startsWith(QLatin1Char('$'))) digits.remove(0, 1);
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok, 16);
    // The results are filled after the loop, so one bad part leaves both empty rather than half a
    // sequence.
    if (!ok || digits.isEmpty() || !IsScalarValue(value)) return;
    codepoints.push_back(static_cast<int32_t>(value));
  }
  if (codepoints.empty()) return;
  if (codepoints.size() == 1) {
    aPreview = CharacterOf(codepoints.front());
    aDetail = FormatCodePointWithName(codepoints.front());
    return;
  }
  QStringList numbers;
  for (int32_t cp : codepoints) {
    aPreview += CharacterOf(cp);
    numbers << FormatIntegerAsCodePoint(cp);
  }
  aDetail = numbers.join(QLatin1Char(' '));
}

void BuildMissingGlyphItems(const TAbstractCategory& aCategory, TFontContainer& aFontContainer,
                            TMissingGlyphItems& aItems, QStringList* aRejected) {
  aItems.clear();
  TMissingMembers members;
  aCategory.GetMissingMembers(aFontContainer, members);
  for (const TMissingMember& member : members) {
    TMissingGlyphItem item;
    item.Member = member;
    // A negative Codepoint marks a member identified by its GlyphName.
    if (member.Codepoint >= 0) {
      if (!IsScalarValue(member.Codepoint)) {
        if (aRejected) *aRejected << FormatIntegerAsCodePoint(member.Codepoint);
        continue;
      }
      item.PreviewText = CharacterOf(member.Codepoint);
      item.DisplayName = DefaultGlyphNameOfCodepoint(member.Codepoint);
      // Fallback name by range: 1F600 gives "u1F600", E001 gives "uniE001".
      if (item.DisplayName.isEmpty())
        item.DisplayName = member.Codepoint > 0xFFFF ? Format(QStringLiteral("u%.4X"), {member.Codepoint})
                                                     : Format(QStringLiteral("uni%.4X"), {member.Codepoint});
      item.Detail = FormatCodePointWithName(member.Codepoint);
    } else {
      item.DisplayName = member.GlyphName;
      CodePointsFromCanonicalKey(TComplexGlyphName::CanonicalKey(member.GlyphName), item.PreviewText, item.Detail);
    }
    aItems.push_back(std::move(item));
  }
}

// Searches name and details, not the preview. Both sides are lower-cased by the same locale, so
// its special case rules can't make them differ.
bool MissingGlyphItemMatches(const TMissingGlyphItem& aItem, const QString& aFilter) {
  const QLocale locale;
  const QString filter = locale.toLower(Trim(aFilter));
  if (filter.isEmpty()) return true;
  return locale.toLower(aItem.DisplayName).contains(filter) || locale.toLower(aItem.Detail).contains(filter);
}

}  // namespace qm
