/*
 * Works out which code page bits a font can claim by testing its characters against lists of code
 * points held in a resource group. CodePages() gives the one shared TCodePages, whose GetList
 * reads a named list through TCodePageList and keeps it in a cache guarded by fLock.
 * IsCodePageSupported judges a list by the share of its characters the font maps, and the two
 * range methods collect the answers into 32-bit words. A symbol font skips the lists.
 */
#include "document/codepagesunit.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>

#include "document/bvcresourcegroupinline.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "fontdata/unicodeunit4ic.h"

namespace qm {

namespace {

// The gaps leave out control characters, surrogates and the private use area (D800 to F8FF
// together), and also 0, which ParseList puts in for a field it can't read.
bool Allowed(int32_t aValue) {
  return (aValue >= 0x20 && aValue <= 0x7E) || (aValue >= 0xA0 && aValue <= 0xD7FF) ||
         (aValue >= 0xF900 && aValue <= 0x10FFFF);
}

// Name is the resource name without the .dat that GetList appends; Bit counts within its own
// 32-bit word.
struct TListBit {
  const char* Name;
  int Bit;
};

// Range 1: the lists whose support sets the bit by itself.
constexpr std::array<TListBit, 9> cRange1Lists = {{
    {"MSWC1250", 1}, {"MSWC1251", 2}, {"MSWC1253", 3}, {"MSWC1254", 4}, {"MSWC1257", 7},
    {"MSWC1258", 8}, {"MSWC874", 16}, {"MCROMAN", 29}, {"OEM", 30},
}};

constexpr std::array<TListBit, 16> cRange2Lists = {{
    {"MSWC869", 16}, {"MSWC866", 17}, {"MSWC865", 18}, {"MSWC864", 19}, {"MSWC863", 20}, {"MSWC862", 21},
    {"MSWC861", 22}, {"MSWC860", 23}, {"MSWC857", 24}, {"MSWC855", 25}, {"MSWC852", 26}, {"MSWC775", 27},
    {"MSWC737", 28}, {"MSWC708", 29}, {"MSWC850", 30}, {"MSWC437", 31},
}};

constexpr uint32_t Bit(int aBit) { return uint32_t(1) << aBit; }

}  // namespace

// ---- TCodePageList ----------------------------------------------------------

bool TCodePageList::IsWinLatin1CodePoint(int32_t aCodepoint) {
  if ((aCodepoint >= 0 && aCodepoint <= 0x7F) || (aCodepoint >= 0xA0 && aCodepoint <= 0xFF)) return true;
  // Must stay in ascending order, as the binary search relies on it.
  static constexpr std::array<int32_t, 27> others = {
      0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6, 0x02DC, 0x2013, 0x2014, 0x2018, 0x2019,
      0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122};
  return std::binary_search(others.begin(), others.end(), aCodepoint);
}

// A stream that fails to read leaves the list empty instead of raising; IsCodePageSupported then
// answers false.
void TCodePageList::LoadFromStream(TStream& aStream) {
  fItems.clear();
  QStringList lines;
  try {
    aStream.SetPosition(0);
    const QString text = CodePageBytesToUnicode(aStream.ReadAll(), 1252);
    lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  } catch (const std::exception&) {
    lines.clear();
  }
  ParseList(lines);
}

void TCodePageList::LoadFromFile(const QString& aFileName) {
  fItems.clear();
  if (!QFileInfo(aFileName).isFile()) return;
  TMemoryStream stream;
  try {
    stream.LoadFromFile(aFileName);
  } catch (const std::exception&) {
    return;
  }
  LoadFromStream(stream);
}

// Takes the second field of a line as hexadecimal: "80;20AC;x" adds 20AC. Lines that are empty,
// start with # or have no semicolon are skipped. Repeated values are kept and weigh twice in the
// support test.
void TCodePageList::ParseList(const QStringList& aLines) {
  fItems.clear();
  for (const QString& line : aLines) {
    const qsizetype first = line.indexOf(QLatin1Char(';'));
    const QString code = first < 0 ? line : line.left(first);
    if (code.isEmpty() || code.startsWith(QLatin1Char('#')) || first < 0) continue;
    const qsizetype second = line.indexOf(QLatin1Char(';'), first + 1);
    const QString field = second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
    bool ok = false;
    int32_t value = int32_t(field.trimmed().toLongLong(&ok, 16));
    if (!ok) value = 0;
    if (!Allowed(value)) continue;
    if (fIgnoreLatin1 && IsWinLatin1CodePoint(value)) continue;
    fItems.push_back(value);
  }
}

bool TCodePageList::HasUnicodeValue(int32_t aUnicodeValue) const {
  return std::find(fItems.begin(), fItems.end(), aUnicodeValue) != fItems.end();
}

// ---- TCodePages -------------------------------------------------------------

TCodePages& CodePages() {
  static TCodePages codePages;
  return codePages;
}

bool TCodePages::GetList(const QString& aName, std::vector<int32_t>& aValues) {
  TbvcResourceGroupInline* group = CodePageResources;
  if (!group) return false;
  std::lock_guard<std::mutex> lock(fLock);
  const QByteArray& data = group->Resource().MemoryStream.Bytes();
  // Cached lists hold only for the same group with the same byte block; address and size are
  // compared, not contents.
  if (fCachedGroup != group || fCachedGroupKey.constData() != data.constData() ||
      fCachedGroupKey.size() != data.size()) {
    fCache.clear();
    fCachedGroup = group;
    fCachedGroupKey = data;  // shares the bytes: their address stays unique while kept
  }
  const QString key = aName.toUpper();
  auto found = fCache.find(key);
  if (found == fCache.end()) {
    TMemoryStream stream;
    try {
      group->SaveResourceToStream(aName + QStringLiteral(".dat"), stream);
    } catch (const std::exception&) {
      // aValues is untouched and nothing is cached, so the next call tries again.
      return false;
    }
    TCodePageList list;
    list.LoadFromStream(stream);
    found = fCache.emplace(key, list.Items()).first;
  }
  aValues = found->second;
  return true;
}

// A list that can't be had counts as supported, one with no usable values as unsupported.
// Otherwise lists under 1000 values need 82 percent mapped to a glyph above 0, longer ones 14
// percent: 999 values take 820 hits, 1000 take 140.
bool TCodePages::IsCodePageSupported(const QString& aName, TFontContainer& aFontContainer) {
  if (!CodePageResources) return true;
  std::vector<int32_t> values;
  if (!GetList(aName, values)) return true;
  if (values.empty()) return false;
  int64_t hits = 0;
  for (int32_t value : values)
    if (aFontContainer.GlyphIndexByCodepoint(value) > 0) ++hits;
  if (hits == 0) return false;
  const double n = double(values.size());
  if (values.size() < 1000) return double(hits) >= n * 82 / 100;
  return double(hits) >= n * 14 / 100;
}

uint32_t TCodePages::CalculatedCodePageRange1(TFontContainer& aFontContainer, uint32_t aCurrentCodePageRange) {
  if (aFontContainer.IsSymbol()) return Bit(31);
  uint32_t range = Bit(0);
  for (const TListBit& list : cRange1Lists)
    if (IsCodePageSupported(QString::fromLatin1(list.Name), aFontContainer)) range |= Bit(list.Bit);
  if (SupportsCharacterRange(aFontContainer, 0x0590, 0x05FF) ||
      IsCodePageSupported(QStringLiteral("MSWC1255"), aFontContainer))
    range |= Bit(5);
  if (SupportsCharacterRange(aFontContainer, 0x0600, 0x06FF) ||
      IsCodePageSupported(QStringLiteral("MSWC1256"), aFontContainer))
    range |= Bit(6);
  const uint32_t current = aCurrentCodePageRange;
  // Bits 18 to 20 are never newly given: each must be set already and have its list supported. Bit
  // 17 is kept without a test, and is tested only when none of those three is set, so a current
  // range with just bit 18 can't gain it. Bit 21 is copied as it was.
  const bool otherEastAsian = (current & (Bit(18) | Bit(19) | Bit(20))) != 0;
  if ((current & Bit(17)) || (!otherEastAsian && IsCodePageSupported(QStringLiteral("MSWC932"), aFontContainer)))
    range |= Bit(17);
  if ((current & Bit(18)) && IsCodePageSupported(QStringLiteral("MSWC936"), aFontContainer)) range |= Bit(18);
  if ((current & Bit(19)) && IsCodePageSupported(QStringLiteral("MSWC949"), aFontContainer)) range |= Bit(19);
  if ((current & Bit(20)) && IsCodePageSupported(QStringLiteral("MSWC950"), aFontContainer)) range |= Bit(20);
  range |= current & Bit(21);
  return range;
}

uint32_t TCodePages::CalculatedCodePageRange2(TFontContainer& aFontContainer) {
  if (aFontContainer.IsSymbol()) return 0;
  uint32_t range = 0;
  for (const TListBit& list : cRange2Lists)
    if (IsCodePageSupported(QString::fromLatin1(list.Name), aFontContainer)) range |= Bit(list.Bit);
  return range;
}

// Range 2 goes into the upper half; it is widened before the shift, since shifting a 32-bit value
// by 32 is undefined.
uint64_t TCodePages::CalculatedCodePageRanges(TFontContainer& aFontContainer) {
  const uint32_t range1 =
      CalculatedCodePageRange1(aFontContainer, aFontContainer.GlobalMetrics().fCodePageRange1);
  return uint64_t(CalculatedCodePageRange2(aFontContainer)) << 32 | range1;
}

}  // namespace qm
