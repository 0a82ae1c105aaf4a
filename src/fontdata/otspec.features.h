#pragma once
// What the program knows of OpenType feature and language-system tags: the
// registries with a description and an identifier-like short name per tag,
// the conversions between tags and text, the parameter group of a feature
// tag, and an ordered list of feature tags.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace qm {

// Four characters in reading order, held as a little-endian 32-bit number
// (first character in the lowest byte), padded with blanks.
struct TOpenTypeFeatureTagRec {
  uint32_t Signature = 0;

  static constexpr TOpenTypeFeatureTagRec FromText(const char* aText) {
    uint32_t value = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
      if (!ended && aText[i] == 0) ended = true;
      value |= uint32_t(ended ? uint8_t(' ') : uint8_t(aText[i])) << (8 * i);
    }
    return TOpenTypeFeatureTagRec{value};
  }
  constexpr uint8_t Char(int aIndex) const { return uint8_t((Signature >> (8 * aIndex)) & 0xFF); }
  // The tag read as a big-endian number: the order of tags in sorted lists.
  constexpr uint32_t SortKey() const {
    return (uint32_t(Char(0)) << 24) | (uint32_t(Char(1)) << 16) | (uint32_t(Char(2)) << 8) | Char(3);
  }
  QByteArray ToAnsiString() const;
  QString ToWideString() const;
  // The number of the third and fourth characters ("ss01" 1), -1 when none.
  int TagIndex() const;
  constexpr bool operator==(const TOpenTypeFeatureTagRec&) const = default;
};

constexpr TOpenTypeFeatureTagRec FeatureTag(const char* aText) { return TOpenTypeFeatureTagRec::FromText(aText); }

// A language-system tag; the value 0 is the default language system.
struct TOpenTypeLanguageTag {
  uint32_t Signature = 0;

  static constexpr TOpenTypeLanguageTag FromText(const char* aText) {
    return TOpenTypeLanguageTag{TOpenTypeFeatureTagRec::FromText(aText).Signature};
  }
  constexpr uint8_t Char(int aIndex) const { return uint8_t((Signature >> (8 * aIndex)) & 0xFF); }
  constexpr uint32_t SortKey() const {
    return (uint32_t(Char(0)) << 24) | (uint32_t(Char(1)) << 16) | (uint32_t(Char(2)) << 8) | Char(3);
  }
  constexpr bool IsDefault() const { return Signature == 0; }
  constexpr bool IsSame(const TOpenTypeLanguageTag& aOther) const { return Signature == aOther.Signature; }
  // "DFLT" for the default language system.
  QByteArray ToAnsiString() const;
  QString ToWideString() const;
  constexpr bool operator==(const TOpenTypeLanguageTag&) const = default;
};

constexpr TOpenTypeLanguageTag LanguageTag(const char* aText) { return TOpenTypeLanguageTag::FromText(aText); }
inline constexpr TOpenTypeLanguageTag DefaultLanguageTag{0};

enum class TFeatureParamGroup : uint8_t { fpgUndefined, fpgOpticalSize, fpgStylisticSet, fpgCharacterVariants };

TFeatureParamGroup FeatureParamGroup(TOpenTypeFeatureTagRec aTag);

struct TOpenTypeFeatureDesc {
  bool Deprecated = false;
  QString Description;
  QString ShortName;
  TOpenTypeFeatureTagRec Feature;
};

struct TOpenTypeLanguageDesc {
  QString Description;
  QString ShortName;
  TOpenTypeLanguageTag Language;
};

inline constexpr int OpenTypeFeatureCount = 252;
inline constexpr int OpenTypeLanguageCount = 679;
// The registries in table order.
const TOpenTypeFeatureDesc& OpenTypeFeature(int aIndex);
const TOpenTypeLanguageDesc& OpenTypeLanguage(int aIndex);

// Characters outside 32..126 and 161..255 become "_".
char16_t SanitizeTagChar(uint8_t aChar);
// The description, " (Deprecated)" added for a deprecated tag; "Unknown_"
// and the four sanitized characters for an unregistered one.
QString FeatureTagDescription(TOpenTypeFeatureTagRec aTag);
QString FeatureTagShortName(TOpenTypeFeatureTagRec aTag);
// The four characters, blanks and controls trimmed at both ends.
QString FeatureTagToString(TOpenTypeFeatureTagRec aTag);
bool IsDeprecatedFeatureTag(TOpenTypeFeatureTagRec aTag);
bool IsKnownFeatureTag(TOpenTypeFeatureTagRec aTag);
bool IsDefaultFeatureTag(TOpenTypeFeatureTagRec aTag);
// At most four characters in 32..126, not blank; padded with blanks.
bool TryStrToFeatureTag(const QString& aText, TOpenTypeFeatureTagRec& aTag);
bool TryGetFeatureTagNumber(TOpenTypeFeatureTagRec aTag, int& aNumber);

// "Default" for the default tag, "Unknown" for an unregistered one.
QString LanguageTagDescription(TOpenTypeLanguageTag aTag);
QString LanguageTagShortName(TOpenTypeLanguageTag aTag);
// Trimmed; "DFLT" for the default tag.
QString LanguageTagToString(TOpenTypeLanguageTag aTag);
bool IsKnownLanguageTag(TOpenTypeLanguageTag aTag);
bool TryStrToLanguageTag(const QString& aText, TOpenTypeLanguageTag& aTag);
// The tag in capitals; true when that changed it and names a registered tag.
bool TryUpperCaseLanguageTag(TOpenTypeLanguageTag aTag, TOpenTypeLanguageTag& aResult);

// An ordered list of feature tags; the fill routines keep each tag once.
class TOpenTypeFeatureTagRecList {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  TOpenTypeFeatureTagRec Items(int32_t aIndex) const { return fItems.at(size_t(aIndex)); }
  const std::vector<TOpenTypeFeatureTagRec>& List() const { return fItems; }
  int32_t IndexOf(TOpenTypeFeatureTagRec aTag) const;
  void Add(TOpenTypeFeatureTagRec aTag) { fItems.push_back(aTag); }
  void Clear() { fItems.clear(); }

  bool AddFeature(TOpenTypeFeatureTagRec aTag) { return AddUniqueTag(aTag); }
  // Only a tag whose text converts back to a tag is added.
  bool AddFeature(uint32_t aTag);
  bool AddUniqueTag(TOpenTypeFeatureTagRec aTag);
  void AddAllKnownFeatures();
  void AddDefaultFeatures();
  void AddKernFeature();
  void Assign(const TOpenTypeFeatureTagRecList& aSource) { fItems = aSource.fItems; }
  void DoInclude(const TOpenTypeFeatureTagRecList& aSource);
  void DoExclude(const TOpenTypeFeatureTagRecList& aSource);
  bool RemoveFeature(TOpenTypeFeatureTagRec aTag);
  // Comma text of the four-character forms, quoted where needed.
  QString SaveToString() const;
  void LoadFromString(const QString& aText);
  // By the four-character text, ASCII letters without regard to case.
  void SortByTag();

 private:
  std::vector<TOpenTypeFeatureTagRec> fItems;
};

}  // namespace qm
