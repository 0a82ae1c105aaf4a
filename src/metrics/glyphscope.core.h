#pragma once
// The glyphs an alignment zone or a stem applies to (TGlyphScope), what is
// known of one glyph when scopes are matched (TGlyphFacts), and the
// little-endian stream primitives the zone and stem streams share.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "fontdata/fontdata.enumset.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TStream;

// A zone or stem stream that cannot be read (bad version, bad string length).
QM_DECLARE_EXCEPTION(EStreamFormatError, EStreamError)

enum class TGlyphCaseFilter : uint8_t { gcfAny, gcfUpper, gcfLower, gcfSmallCaps };
QM_ENUM_LAST(TGlyphCaseFilter, gcfSmallCaps)
enum class TGlyphCategoryFilter : uint8_t { gcaAny, gcaLetter, gcaFigure, gcaMark, gcaPunctuation, gcaOther };
QM_ENUM_LAST(TGlyphCategoryFilter, gcaOther)

struct TGlyphFacts {
  QString ScriptTag;  // "latn", "dev2"; empty for no particular script
  TGlyphCaseFilter CaseFilter = TGlyphCaseFilter::gcfAny;
  TGlyphCategoryFilter Category = TGlyphCategoryFilter::gcaAny;
  QString Suffixes;  // the name after its first full stop
  QString Name;

  void Clear() { *this = TGlyphFacts(); }
};

struct TGlyphScope {
  QString ScriptTag;
  TGlyphCaseFilter CaseFilter = TGlyphCaseFilter::gcfAny;
  TGlyphCategoryFilter Category = TGlyphCategoryFilter::gcaAny;
  QString Suffix;  // ".sc" or "sc"
  QStringList GlyphNames;
  QString ExternalPredicate;  // a filter expression taken over from a source file
  bool IsExternal = false;    // given by ExternalPredicate only; never matches here

  void Clear() { *this = TGlyphScope(); }
  bool IsEmpty() const;
  // The number of criteria set, 0 for an external scope.
  int Specificity() const;
  bool Matches(const TGlyphFacts& aFacts) const;
  // An untranslated short text of the criteria set.
  QString Summary() const;
  bool Equals(const TGlyphScope& aOther) const;
  void MakeEditable();
};

// Stream primitives of the zone and stem streams: little-endian int32,
// one-byte Booleans, IEEE doubles and strings as an int32 count of UTF-16
// code units. A string count below 0 or above 2^24 raises EStreamFormatError
// with aBadLengthMessage (a "%d" in it takes the count); a count beyond the
// stream's end raises EReadError before anything is allocated.
namespace metricsstream {
constexpr int32_t kMaxStringLength = 16777216;
void PutInt32(TStream& aStream, int32_t aValue);
int32_t GetInt32(TStream& aStream);
void PutBool(TStream& aStream, bool aValue);
bool GetBool(TStream& aStream);
void PutDouble(TStream& aStream, double aValue);
double GetDouble(TStream& aStream);
void PutString(TStream& aStream, const QString& aText);
QString GetString(TStream& aStream, const char* aBadLengthMessage);
// An ordinal outside the type reads as its first value: such a value would
// index past the tables of names.
template <class E>
E GetEnum(TStream& aStream) {
  const int32_t value = GetInt32(aStream);
  return IsValidOrdinal<E>(value) ? E(value) : E(0);
}
template <class E>
void PutEnum(TStream& aStream, E aValue) {
  PutInt32(aStream, int32_t(aValue));
}
// The scope fields in stream order, from ScriptTag to IsExternal.
void PutScope(TStream& aStream, const TGlyphScope& aScope);
void GetScope(TStream& aStream, TGlyphScope& aScope, const char* aBadLengthMessage);
}  // namespace metricsstream

}  // namespace qm
