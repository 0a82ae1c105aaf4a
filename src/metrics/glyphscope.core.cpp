/*
 * Decides whether a glyph meets a set of optional criteria, and stores such criteria in a binary
 * stream. An unset criterion accepts any glyph, while all those set must hold together; an
 * external scope matches nothing until it is made editable. The stream functions build on one
 * another, from integers through strings to whole scopes. The stream holds no field tags, so
 * reading must follow the writing order exactly.
 */
#include "metrics/glyphscope.core.h"

#include <QtEndian>

#include <cstring>

#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"

namespace qm {

// The predicate's text plays no part here, only the external flag does. An empty scope matches
// every glyph.
bool TGlyphScope::IsEmpty() const {
  return !IsExternal && ScriptTag.isEmpty() && CaseFilter == TGlyphCaseFilter::gcfAny &&
         Category == TGlyphCategoryFilter::gcaAny && Suffix.isEmpty() && GlyphNames.isEmpty();
}

// A list of names counts as one criterion however long it is: a script with three glyph names
// gives 2.
int TGlyphScope::Specificity() const {
  if (IsExternal) return 0;
  int result = 0;
  if (!ScriptTag.isEmpty()) ++result;
  if (CaseFilter != TGlyphCaseFilter::gcfAny) ++result;
  if (Category != TGlyphCategoryFilter::gcaAny) ++result;
  if (!Suffix.isEmpty()) ++result;
  if (!GlyphNames.isEmpty()) ++result;
  return result;
}

namespace {

// ".sc" stays, "sc" gets its full stop; then a closing full stop, so that a
// scope suffix only matches whole name parts.
QString DottedSuffix(const QString& aText) {
  if (aText.isEmpty()) return QStringLiteral(".");
  QString result = aText.startsWith(QLatin1Char('.')) ? aText : QLatin1Char('.') + aText;
  return result + QLatin1Char('.');
}

}  // namespace

bool TGlyphScope::Matches(const TGlyphFacts& aFacts) const {
  if (IsExternal) return false;
  if (!ScriptTag.isEmpty() && ScriptTag.compare(aFacts.ScriptTag, Qt::CaseInsensitive) != 0) return false;
  if (CaseFilter != TGlyphCaseFilter::gcfAny && CaseFilter != aFacts.CaseFilter) return false;
  if (Category != TGlyphCategoryFilter::gcaAny && Category != aFacts.Category) return false;
  // With the suffixes "sc.alt" the text searched is ".sc.alt.", so "sc", ".alt" and "sc.alt" are
  // found, while "s" becomes ".s." and is not. The comparison is case-sensitive.
  if (!Suffix.isEmpty() && !DottedSuffix(aFacts.Suffixes).contains(DottedSuffix(Suffix))) return false;
  // Names must agree in case too, as "A" and "a" are different glyphs.
  if (!GlyphNames.isEmpty() && !GlyphNames.contains(aFacts.Name)) return false;
  return true;
}

// Joins the criteria in a fixed order, for example "latn + upper + 3 glyphs"; a single glyph
// appears by its name instead of a count.
QString TGlyphScope::Summary() const {
  if (IsExternal) return QStringLiteral("imported filter");
  QStringList parts;
  if (!ScriptTag.isEmpty()) parts << ScriptTag;
  switch (CaseFilter) {
    case TGlyphCaseFilter::gcfUpper: parts << QStringLiteral("upper"); break;
    case TGlyphCaseFilter::gcfLower: parts << QStringLiteral("lower"); break;
    case TGlyphCaseFilter::gcfSmallCaps: parts << QStringLiteral("small caps"); break;
    case TGlyphCaseFilter::gcfAny: break;
  }
  switch (Category) {
    case TGlyphCategoryFilter::gcaLetter: parts << QStringLiteral("letter"); break;
    case TGlyphCategoryFilter::gcaFigure: parts << QStringLiteral("figure"); break;
    case TGlyphCategoryFilter::gcaMark: parts << QStringLiteral("mark"); break;
    case TGlyphCategoryFilter::gcaPunctuation: parts << QStringLiteral("punctuation"); break;
    case TGlyphCategoryFilter::gcaOther: parts << QStringLiteral("other"); break;
    case TGlyphCategoryFilter::gcaAny: break;
  }
  if (!Suffix.isEmpty()) parts << Suffix;
  if (GlyphNames.size() == 1)
    parts << GlyphNames.first();
  else if (GlyphNames.size() > 1)
    parts << Format(QStringLiteral("%d glyphs"), {int(GlyphNames.size())});
  return parts.join(QStringLiteral(" + "));
}

// The script ignores case, as it does in matching, but the suffix is compared as written, so "sc"
// and ".sc" differ. The glyph names must also stand in the same order.
bool TGlyphScope::Equals(const TGlyphScope& aOther) const {
  return IsExternal == aOther.IsExternal && ExternalPredicate == aOther.ExternalPredicate &&
         ScriptTag.compare(aOther.ScriptTag, Qt::CaseInsensitive) == 0 && CaseFilter == aOther.CaseFilter &&
         Category == aOther.Category && Suffix == aOther.Suffix && GlyphNames == aOther.GlyphNames;
}

// The other criteria stay and take effect from now on; if none is set, the scope then matches
// every glyph.
void TGlyphScope::MakeEditable() {
  ExternalPredicate.clear();
  IsExternal = false;
}

namespace metricsstream {

void PutInt32(TStream& aStream, int32_t aValue) {
  const int32_t le = qToLittleEndian(aValue);
  aStream.WriteBuffer(&le, 4);
}

int32_t GetInt32(TStream& aStream) {
  int32_t le = 0;
  aStream.ReadBuffer(&le, 4);
  return qFromLittleEndian(le);
}

void PutBool(TStream& aStream, bool aValue) {
  const uint8_t b = aValue ? 1 : 0;
  aStream.WriteBuffer(&b, 1);
}

bool GetBool(TStream& aStream) {
  uint8_t b = 0;
  aStream.ReadBuffer(&b, 1);
  return b != 0;
}

void PutDouble(TStream& aStream, double aValue) {
  uint64_t bits = 0;
  // The bits are copied into an integer so that the byte order can be changed without ever
  // handling a swapped pattern as a double.
  std::memcpy(&bits, &aValue, 8);
  bits = qToLittleEndian(bits);
  aStream.WriteBuffer(&bits, 8);
}

double GetDouble(TStream& aStream) {
  uint64_t bits = 0;
  aStream.ReadBuffer(&bits, 8);
  bits = qFromLittleEndian(bits);
  double result = 0;
  std::memcpy(&result, &bits, 8);
  return result;
}

void PutString(TStream& aStream, const QString& aText) {
  // The count is in UTF-16 code units, not bytes: "sc" takes 4 bytes for the count and 4 for the
  // text, and an empty string the count alone.
  PutInt32(aStream, int32_t(aText.size()));
  QByteArray bytes(aText.size() * 2, Qt::Uninitialized);
  qToLittleEndian<char16_t>(aText.utf16(), aText.size(), bytes.data());
  if (!bytes.isEmpty()) aStream.WriteBuffer(bytes.constData(), bytes.size());
}

QString GetString(TStream& aStream, const char* aBadLengthMessage) {
  const int32_t count = GetInt32(aStream);
  // Checked before the count is used as a size; exactly 2^24 is still accepted.
  if (count < 0 || count > kMaxStringLength)
  {
    const QString message = QString::fromLatin1(aBadLengthMessage);
    throw EStreamFormatError(message.contains(QLatin1String("%d")) ? Format(message, {count}) : message);
  }
  if (count == 0) return QString();
  // The count is widened before doubling, and the check comes before the buffer is allocated, so a
  // damaged count cannot request memory for text the stream does not hold.
  aStream.RequireRemaining(int64_t(count) * 2, "string");
  QByteArray bytes(int64_t(count) * 2, Qt::Uninitialized);
  aStream.ReadBuffer(bytes.data(), bytes.size());
  QString result(count, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(bytes.constData(), count, result.data());
  return result;
}

void PutScope(TStream& aStream, const TGlyphScope& aScope) {
  PutString(aStream, aScope.ScriptTag);
  PutInt32(aStream, int32_t(aScope.CaseFilter));
  PutInt32(aStream, int32_t(aScope.Category));
  PutString(aStream, aScope.Suffix);
  PutInt32(aStream, int32_t(aScope.GlyphNames.size()));
  for (const QString& name : aScope.GlyphNames) PutString(aStream, name);
  PutString(aStream, aScope.ExternalPredicate);
  PutBool(aStream, aScope.IsExternal);
}

void GetScope(TStream& aStream, TGlyphScope& aScope, const char* aBadLengthMessage) {
  // Clearing first means that a read failing midway leaves the fields read so far and defaults for
  // the rest, never values of the previous scope.
  aScope.Clear();
  aScope.ScriptTag = GetString(aStream, aBadLengthMessage);
  // An ordinal out of range turns into the first value, "any", so that criterion no longer
  // restricts the scope.
  aScope.CaseFilter = GetEnum<TGlyphCaseFilter>(aStream);
  aScope.Category = GetEnum<TGlyphCategoryFilter>(aStream);
  aScope.Suffix = GetString(aStream, aBadLengthMessage);
  const int32_t count = GetInt32(aStream);
  // Each name takes at least its four count bytes.
  if (count > 0) aStream.RequireRemaining(int64_t(count) * 4, "glyph names");
  // A negative count skips the loop and leaves the names empty, and reading goes on with the
  // predicate.
  for (int32_t i = 0; i < count; ++i) aScope.GlyphNames << GetString(aStream, aBadLengthMessage);
  aScope.ExternalPredicate = GetString(aStream, aBadLengthMessage);
  aScope.IsExternal = GetBool(aStream);
}

}  // namespace metricsstream

}  // namespace qm
