#pragma once
// The anchor data of Set Anchors ("AnchorData.json"): glyph records with the
// anchor classes they carry and the marks that attach to each, mark code
// points and per-script fallback marks, read and checked with one message
// line per problem; and the look-ups that match a font's glyphs and marks to
// the records.
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.scripttags.h"
#include "foundation/utils.format.h"

namespace qm {

class TJsonValue;

// One anchor class of a glyph record and the marks that attach to it.
struct TSAAnchorEntry {
  QString AnchorClass;
  QStringList Marks;
};

class TSAGlyphRecord {
 public:
  TSAGlyphRecord(QString aCanonicalName, std::vector<int32_t> aCodePoints, QStringList aAliases,
                 std::vector<TSAAnchorEntry> aAnchors);

  const QString& CanonicalName() const { return fCanonicalName; }
  int CodePointCount() const { return int(fCodePoints.size()); }
  int32_t CodePoints(int aIndex) const { return fCodePoints.at(size_t(aIndex)); }
  int AliasCount() const { return int(fAliases.size()); }
  const QString& Aliases(int aIndex) const { return fAliases.at(aIndex); }
  int AnchorCount() const { return int(fAnchors.size()); }
  TSAAnchorEntry Anchors(int aIndex) const { return fAnchors.at(size_t(aIndex)); }

  int IndexOfAnchor(const QString& aAnchorClass) const;
  bool HasAnchor(const QString& aAnchorClass) const { return IndexOfAnchor(aAnchorClass) >= 0; }
  QStringList MarksFor(const QString& aAnchorClass) const;
  bool HasCodePoint(int32_t aCodePoint) const;

 private:
  QString fCanonicalName;
  std::vector<int32_t> fCodePoints;
  QStringList fAliases;
  std::vector<TSAAnchorEntry> fAnchors;
};

enum class TSAMatchMethod { mmNone, mmCodePoint, mmCanonicalName, mmAlias, mmSuffixRetry, mmSpacingClone };

struct TSAMatchResult {
  const TSAGlyphRecord* Data = nullptr;  // owned by the anchor data
  TSAMatchMethod Method = TSAMatchMethod::mmNone;
  QString Path;
  bool Ambiguous = false;
  QString AmbiguityNote;

  bool Found() const { return Data != nullptr && Method != TSAMatchMethod::mmNone; }
  QString MethodName() const;
};

// Gives the combining code point that a spacing clone glyph stands for.
using TSASpacingCloneResolver = std::function<bool(const QString& aGlyphName, int32_t& aCombiningCodePoint)>;

class TSAAnchorData {
 public:
  TSAAnchorData();
  ~TSAAnchorData();
  TSAAnchorData(const TSAAnchorData&) = delete;
  TSAAnchorData& operator=(const TSAAnchorData&) = delete;

  // "top", "topleft", "topright", "bottom", "bottomleft", "bottomright",
  // "center", "ogonek", compared exactly.
  static bool IsKnownAnchor(const QString& aAnchorClass);
  static const QStringList& KnownAnchors();

  bool LoadFromFile(const QString& aFileName);
  bool LoadFromJson(const QString& aJson);
  bool LoadFromRoot(const TJsonValue& aRoot);

  int RecordCount() const { return int(fRecords.size()); }
  // Raises EListError outside 0..RecordCount-1.
  const TSAGlyphRecord& Records(int aIndex) const;
  const QStringList& Errors() const { return fErrors; }
  int ErrorCount() const { return int(fErrors.size()); }
  int Version() const { return fVersion; }
  bool Loaded() const { return fLoaded; }
  const TSASpacingCloneResolver& SpacingCloneResolver() const { return fSpacingCloneResolver; }
  void SetSpacingCloneResolver(TSASpacingCloneResolver aResolver) { fSpacingCloneResolver = std::move(aResolver); }

  // ---- matching
  // A code point of 0 or less means the glyph has none.
  TSAMatchResult FindGlyph(int32_t aCodePoint, const QString& aGlyphName) const;
  TSAMatchResult ResolveMark(int32_t aCodePoint, const QString& aMarkName) const {
    return FindGlyph(aCodePoint, aMarkName);
  }
  static int32_t CombiningForSpacing(int32_t aSpacingCodePoint);
  static QString MarkSideAnchor(const QString& aBaseAnchor);
  static QString NormaliseMarkName(const QString& aMarkName);
  QString MarkNameFor(int32_t aCodePoint) const;
  QStringList MarkSideAnchorsFor(const QString& aMarkName) const;
  QStringList MarkSideAnchorsFor(int32_t aCodePoint, const QString& aMarkName) const;
  QStringList MarkSideAnchorsVia(int32_t aCodePoint, const QString& aMarkName, QString& aVia) const;
  QStringList FallbackMarks(TOpenTypeScriptTag aScript, const QString& aAnchorClass) const;
  bool KnowsScript(TOpenTypeScriptTag aScript) const;
  QStringList FallbackScripts() const { return fFallbackScripts; }
  QStringList FallbackKeys() const { return fFallback.keys(); }

 private:
  void Clear();
  void AddError(const QString& aLine) { fErrors.append(aLine); }
  std::unique_ptr<TSAGlyphRecord> ParseRecord(const TJsonValue& aElement, int aIndex);
  void IndexRecord(TSAGlyphRecord* aRecord);
  void ParseMarkCodePoints(const TJsonValue& aObject);
  void ParseFallbackMarks(const TJsonValue& aObject);
  void BuildMarkSides();
  bool TryDirect(int32_t aCodePoint, const QString& aGlyphName, TSAMatchResult& aResult) const;
  QStringList NormalisedLookup(const QString& aName) const;

  std::vector<std::unique_ptr<TSAGlyphRecord>> fRecords;
  QHash<int32_t, TSAGlyphRecord*> fByCodePoint;
  QHash<QString, TSAGlyphRecord*> fByName;
  QHash<QString, TSAGlyphRecord*> fByAlias;
  QStringList fAliasOrder;  // keys of fByAlias in the order they were first set
  QHash<QString, QString> fAmbiguousNames;
  QHash<QString, QStringList> fMarkSides;
  QHash<int32_t, QString> fMarkNameByCp;
  QHash<QString, QString> fMarkNameNormalised;
  QHash<QString, QStringList> fFallback;
  QStringList fFallbackScripts;
  QStringList fErrors;
  int fVersion = 0;
  bool fLoaded = false;
  TSASpacingCloneResolver fSpacingCloneResolver;
};

// Hexadecimal text: one or more digits of either case, no sign or prefix,
// within 32 bits.
enum class TSAHexRead { hrOk, hrNotHex, hrNotCodePoint };
// A code point read from hexadecimal text; values above U+10FFFF and
// surrogates are refused.
TSAHexRead ReadHexCodePoint(const QString& aText, int32_t& aValue);

// ASCII-only case folding, as the data files compare names.
QString AsciiLower(const QString& aText);
bool SameTextAscii(const QString& a, const QString& b);
// A message formatted with the invariant settings (a point before decimals).
QString FormatInvariantText(const char* aFormat, std::initializer_list<TFormatArg> aArgs);

// A data file's JSON, or false with the reason in aError: "file not found:
// %s", aReadFault ("%s: %s" of the name and the system's error) or "JSON
// parse failed: %s". The text form gives the last alone.
bool ReadDataJsonFile(const QString& aFileName, const char* aReadFault, TJsonValue& aRoot, QString& aError);
bool ReadDataJsonText(const QString& aText, TJsonValue& aRoot, QString& aError);

}  // namespace qm
