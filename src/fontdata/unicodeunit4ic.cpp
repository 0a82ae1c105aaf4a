/*
 * Answers questions about characters: which glyph a font's cmap gives them, how they convert to
 * and from code pages, and how they join or mirror. GetFontDataMappings finds a font file through
 * fontconfig, ReadCmapFromFile copies its raw cmap table into TheMappingStream, and the glyph
 * lookups parse that stream on each call, so loading comes first. Code pages go through iconv,
 * except 1252, which has its own helpers. The joining and mirroring lists are sorted while
 * loading, so lookups are binary searches whose answers are kept per thread.
 */
#include "fontdata/unicodeunit4ic.h"

#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.codepointanswers.h"
#include "foundation/utils.ansi.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"

namespace qm {

// Both are null at start-up, and none of the code below sets or frees them.
TUnicodeArabicShapingEntries* ArabicShapingEntries = nullptr;
TUnicodeOMPL* UnicodeOMPL = nullptr;

namespace {

// ---------------------------------------------------------------------------
// iconv

constexpr int kSystemCodePage = 1252;

// Page 28592 gives "ISO-8859-2" and 932 gives "CP932". A name iconv does not know shows up later
// as an invalid handle. The UTF-16 names state their byte order, so no byte order mark is expected
// or written.
QByteArray IconvName(int aCodePage) {
  switch (aCodePage) {
    case 10000: return "MACINTOSH";
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 20127: return "ASCII";
    case 20932: return "EUC-JP";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    default:
      if (aCodePage >= 28591 && aCodePage <= 28599) return "ISO-8859-" + QByteArray::number(aCodePage - 28590);
      return "CP" + QByteArray::number(aCodePage);
  }
}

// Owns one iconv handle. Copying is deleted because two owners would close the same handle twice.
class TIconv {
 public:
  TIconv(const QByteArray& aTo, const QByteArray& aFrom) : fHandle(iconv_open(aTo.constData(), aFrom.constData())) {}
  ~TIconv() {
    if (Valid()) iconv_close(fHandle);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  // iconv_open reports failure as -1, not null. Callers must test this before Convert.
  bool Valid() const { return fHandle != reinterpret_cast<iconv_t>(-1); }

  // Converts all of aInput; false on any invalid or incomplete sequence.
  bool Convert(const char* aInput, size_t aSize, QByteArray& aOutput) {
    // Returns the handle to its initial shift state, so a conversion that failed halfway does not
    // affect the next one. EncodeWithDefault relies on this, since it reuses one handle for each
    // character.
    iconv(fHandle, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(aInput);
    size_t inLeft = aSize;
    // A first guess of four output bytes per input byte plus 16, so 2 bytes get 24. A wrong guess
    // costs a resize, not a failure.
    QByteArray buffer(static_cast<qsizetype>(aSize * 4 + 16), Qt::Uninitialized);
    char* out = buffer.data();
    size_t outLeft = static_cast<size_t>(buffer.size());
    while (inLeft > 0) {
      // iconv moves in, inLeft, out and outLeft as it goes, so after a full buffer the next round
      // continues where this one stopped.
      if (iconv(fHandle, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
        // E2BIG means the output is full. The other errors mean an invalid sequence or one cut off
        // at the end, and they fail the whole conversion.
        if (errno != E2BIG) return false;
        // Resizing may move the buffer, so the write position is kept as an offset and the pointer
        // is rebuilt from it.
        const qsizetype used = out - buffer.data();
        buffer.resize(buffer.size() * 2);
        out = buffer.data() + used;
        outLeft = static_cast<size_t>(buffer.size() - used);
      }
    }
    // A call without input writes the closing shift sequence that stateful encodings need.
    if (iconv(fHandle, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) return false;
    buffer.truncate(out - buffer.data());
    aOutput = buffer;
    return true;
  }

 private:
  iconv_t fHandle;
};

// One undecodable byte fails the whole text and leaves aText unchanged. Page 1252 has no failure
// path here.
bool DecodeStrict(const QByteArray& aBytes, int aCodePage, QString& aText) {
  if (aCodePage == kSystemCodePage) {
    aText = AnsiToString(aBytes);
    return true;
  }
  TIconv conv("UTF-16LE", IconvName(aCodePage));
  QByteArray utf16;
  if (!conv.Valid() || !conv.Convert(aBytes.constData(), static_cast<size_t>(aBytes.size()), utf16)) return false;
  // Two bytes make one UTF-16 unit, and this constructor copies them, so the text does not depend
  // on utf16.
  aText = QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
  return true;
}

// Characters the code page lacks become its default character.
QByteArray EncodeWithDefault(const QList<uint32_t>& aCodepoints, int aCodePage) {
  QByteArray result;
  if (aCodePage == kSystemCodePage) {
    // UnicodeToAnsiChar takes a single UTF-16 unit, so code points above U+FFFF are replaced
    // before the cast could cut them to another character.
    for (uint32_t cp : aCodepoints)
      result.append(static_cast<char>(cp > 0xFFFF ? uint8_t('?') : UnicodeToAnsiChar(QChar(char16_t(cp)))));
    return result;
  }
  TIconv conv(IconvName(aCodePage), "UTF-32LE");
  // An unknown code page gives an empty result, not question marks; UnicodeToCodePageChar turns
  // that into -1.
  if (!conv.Valid()) return result;
  // Converting one character at a time confines a failure to that character, which becomes '?'.
  for (uint32_t cp : aCodepoints) {
    // Lays the bytes out as UTF-32LE whatever the machine's byte order: U+20AC becomes AC 20 00
    // 00.
    const char bytes[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF), char(cp >> 24)};
    QByteArray encoded;
    if (conv.Convert(bytes, 4, encoded))
      result.append(encoded);
    else
      result.append('?');
  }
  return result;
}

// ---------------------------------------------------------------------------
// sfnt directory of a font file

constexpr uint32_t kTagCmap = 0x636D6170;  // 'cmap'
constexpr uint32_t kTagTtcf = 0x74746366;  // 'ttcf'

// Copies the raw cmap table of one face into aTarget and rewinds it. frNoFont means the file or
// face is unusable, frNoCmapSize that the directory lists no cmap, and frCmapUnreadable that the
// table could not be read. An empty table still gives frOK, with an empty target. aFaceIndex
// counts only for collections.
int ReadCmapFromFile(const QString& aFileName, int aFaceIndex, TMemoryStream& aTarget) {
  aTarget.Clear();
  try {
    TFileStream file(aFileName, TFileMode::fmOpenRead);
    // Both a collection header and a font's own header take 12 bytes, and the size check keeps the
    // subtraction further down from going negative.
    if (file.Size() < 12) return TFontCharacterMappings::frNoFont;
    uint32_t version = ReadUInt32BE(file);
    if (version == kTagTtcf) {
      ReadUInt32BE(file);  // collection version
      const uint32_t numFonts = ReadUInt32BE(file);
      if (aFaceIndex < 0 || static_cast<uint32_t>(aFaceIndex) >= numFonts) return TFontCharacterMappings::frNoFont;
      // The offsets follow the 12-byte collection header, 4 bytes each, so face 2 has its offset
      // at byte 20.
      file.Seek(4 * static_cast<int64_t>(aFaceIndex), TSeekOrigin::soCurrent);
      const uint32_t offset = ReadUInt32BE(file);
      if (offset > file.Size() - 12) return TFontCharacterMappings::frNoFont;
      file.SetPosition(offset);
      version = ReadUInt32BE(file);
    }
    if (version != 0x00010000 && version != 0x4F54544F && version != 0x74727565)  // 1.0, 'OTTO', 'true'
      return TFontCharacterMappings::frNoFont;
    const uint16_t numTables = ReadUInt16BE(file);
    // Skips three 16-bit search fields that a linear scan does not need.
    file.Seek(6, TSeekOrigin::soCurrent);
    file.RequireRemaining(16 * static_cast<int64_t>(numTables), "table directory");
    for (uint16_t i = 0; i < numTables; ++i) {
      const uint32_t tag = ReadUInt32BE(file);
      ReadUInt32BE(file);  // checksum
      const uint32_t offset = ReadUInt32BE(file);
      const uint32_t length = ReadUInt32BE(file);
      if (tag != kTagCmap) continue;
      // The sum is made in 64 bits, so a large offset plus length cannot wrap round and pass.
      // Table offsets count from the start of the file, in collections too.
      if (static_cast<int64_t>(offset) + length > file.Size()) return TFontCharacterMappings::frCmapUnreadable;
      // CopyFrom with a count of 0 would copy the whole file.
      if (length > 0) {
        file.SetPosition(offset);
        aTarget.CopyFrom(file, length);
      }
      aTarget.SetPosition(0);
      return TFontCharacterMappings::frOK;
    }
    return TFontCharacterMappings::frNoCmapSize;
  } catch (const EFileStreamError&) {
    // File errors are caught ahead of the general handler, since the first matching handler wins.
    return TFontCharacterMappings::frNoFont;
  } catch (const Exception&) {
    // Drops whatever part of the table was already copied.
    aTarget.Clear();
    return TFontCharacterMappings::frCmapUnreadable;
  }
}

bool SameFamily(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// TFontCharacterMappings

int TFontCharacterMappings::GetFontDataMappings(const QString& aFaceName, bool aBold, bool aItalic) {
  // Clearing first means a failed search does not leave the previous font's table behind.
  Clear();
  if (aFaceName.isEmpty()) return frNoFont;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return frNoFont;
  const QByteArray family = aFaceName.toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
  FcPatternAddInteger(pattern, FC_WEIGHT, aBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, aItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // fontconfig needs both substitutions applied to the pattern before matching.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return frNoFont;

  // fontconfig always answers some font: only a face of the asked family counts.
  bool sameFamily = false;
  FcChar8* value = nullptr;
  // A font can list several family names, for instance in different languages; a match with one of
  // them is enough.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (SameFamily(QString::fromUtf8(reinterpret_cast<const char*>(value)), aFaceName)) sameFamily = true;
  QString fileName;
  int index = 0;
  if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
    fileName = QString::fromUtf8(reinterpret_cast<const char*>(value));
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  // The strings from FcPatternGetString belong to match, so the file name had to be copied before
  // this.
  FcPatternDestroy(match);
  if (fileName.isEmpty()) return frNoFont;
  // The high 16 bits name an instance of a variable font; the face is the low part.
  return GetFontDataMappingsFromFile(fileName, index & 0xFFFF);
}

int TFontCharacterMappings::GetFontDataMappingsFromFile(const QString& aFileName, int aFaceIndex) {
  return ReadCmapFromFile(aFileName, aFaceIndex, TheMappingStream);
}

namespace {
struct TEncodingRecord {
  uint16_t PlatformID;
  uint16_t EncodingID;
  uint32_t Offset;
};

// Reads the list of subtables at the head of the cmap table, 8 bytes each after a 4-byte header.
// If the count says 10 but 20 bytes follow, 2 records are read. Offsets count from the start of
// the cmap, so they serve directly as positions in the stream.
std::vector<TEncodingRecord> ReadEncodingRecords(TMemoryStream& aStream) {
  std::vector<TEncodingRecord> records;
  aStream.SetPosition(0);
  if (aStream.Size() < 4) return records;
  ReadUInt16BE(aStream);  // version
  const uint16_t count = ReadUInt16BE(aStream);
  // A damaged count reads only the records that are there.
  const int64_t readable = std::min<int64_t>(count, aStream.Remaining() / 8);
  records.reserve(static_cast<size_t>(readable));
  for (int64_t i = 0; i < readable; ++i) {
    TEncodingRecord r;
    r.PlatformID = ReadUInt16BE(aStream);
    r.EncodingID = ReadUInt16BE(aStream);
    r.Offset = ReadUInt32BE(aStream);
    records.push_back(r);
  }
  return records;
}
}  // namespace

// Looks at platform 3 records alone. The first known encoding wins, except that encoding 10
// overrides it wherever it stands: 0 then 1 gives pmSymbol, 1 then 10 gives pmMicrosoftFull.
TPreferredMapping TFontCharacterMappings::GetPreferredMappingFromStream() {
  TPreferredMapping mapping = TPreferredMapping::pmUndefined;
  if (TheMappingStream.Size() == 0) return mapping;
  for (const TEncodingRecord& r : ReadEncodingRecords(TheMappingStream)) {
    if (r.PlatformID != 3) continue;
    if (r.EncodingID == 10) {
      mapping = TPreferredMapping::pmMicrosoftFull;
      continue;
    }
    if (mapping != TPreferredMapping::pmUndefined) continue;
    switch (r.EncodingID) {
      case 1: mapping = TPreferredMapping::pmMicrosoftBMP; break;
      case 0: mapping = TPreferredMapping::pmSymbol; break;
      case 2: mapping = TPreferredMapping::pmMicrosoftShiftJis; break;
      case 3: mapping = TPreferredMapping::pmMicrosoftPRC; break;
      case 4: mapping = TPreferredMapping::pmMicrosoftBig5; break;
      case 5: mapping = TPreferredMapping::pmMicrosoftWansung; break;
      case 6: mapping = TPreferredMapping::pmMicrosoftJohab; break;
      default: break;
    }
  }
  return mapping;
}

TCharacterMappingInfo TFontCharacterMappings::GetGlyphIndexFromStream(int64_t aCharacterValue) {
  TCharacterMappingInfo info;
  // Without a loaded table the character value itself is passed back as the mapping index.
  if (TheMappingStream.Size() == 0) {
    info.UnicodeMappingIndex = static_cast<int32_t>(aCharacterValue);
    return info;
  }
  const TPreferredMapping preferred = GetPreferredMappingFromStream();
  for (const TEncodingRecord& r : ReadEncodingRecords(TheMappingStream)) {
    if (r.PlatformID != 3) continue;
    const bool bmp = r.EncodingID == 1 && preferred == TPreferredMapping::pmMicrosoftBMP;
    const bool symbol = r.EncodingID == 0 && preferred == TPreferredMapping::pmSymbol;
    const bool full = (r.EncodingID == 10 && preferred == TPreferredMapping::pmMicrosoftFull) ||
                      (r.EncodingID == 2 && preferred == TPreferredMapping::pmMicrosoftShiftJis);
    // The PRC, Big5, Wansung and Johab preferences match none of these, so such fonts get the
    // default info.
    if (!bmp && !symbol && !full) continue;
    // The two bytes of the format number must lie inside the table; a record pointing past the end
    // is skipped.
    if (static_cast<int64_t>(r.Offset) + 2 > TheMappingStream.Size()) continue;
    TheMappingStream.SetPosition(r.Offset);
    const uint16_t format = ReadUInt16BE(TheMappingStream);
    if (symbol) {
      // Symbol characters are asked for by their low value, so the private range itself is
      // answered with -1.
      if (aCharacterValue >= 0xF000 && aCharacterValue <= 0xF0FF) {
        info.GlyphIndex = -1;
        continue;
      }
      // Symbol fonts place their glyphs from U+F000 up, so 0x41 is looked up as 0xF041. Values
      // from 0x100 on are looked up as they are.
      if (format == 4)
        info = LookupCmapFormat4(TheMappingStream, aCharacterValue < 0x100 ? aCharacterValue + 0xF000 : aCharacterValue);
    } else if (format == 4) {
      info = LookupCmapFormat4(TheMappingStream, aCharacterValue);
    } else if (format == 12 && full) {
      // Format 12 is accepted for a full mapping alone, while format 4 serves the BMP and full
      // cases alike.
      info = LookupCmapFormat12(TheMappingStream, aCharacterValue);
    }
  }
  return info;
}

// ---------------------------------------------------------------------------
// Code pages

int32_t CodePageCharToUnicode(int32_t aCharCode, int aCodePage) {
  if (aCharCode < 0) return -1;
  QByteArray bytes;
  // A code from 256 on is a double-byte character, high byte first: 0x82A0 in page 932 becomes 82
  // A0 and decodes to U+3042.
  if (aCharCode >= 256) {
    bytes.append(static_cast<char>((aCharCode >> 8) & 0xFF));
    bytes.append(static_cast<char>(aCharCode & 0xFF));
  } else {
    bytes.append(static_cast<char>(aCharCode));
  }
  QString text;
  // A result of two units, such as a surrogate pair, counts as no answer, because one unit is
  // returned.
  if (!DecodeStrict(bytes, aCodePage, text) || text.size() != 1) return -1;
  return text[0].unicode();
}

// Packs the encoded bytes into one number: 82 A0 gives 0x82 * 256 + 0xA0 = 0x82A0. A character the
// page lacks gives 63, the '?', and not -1; -1 stands for a negative input, an unknown page or an
// encoding of three bytes or more.
int32_t UnicodeToCodePageChar(int32_t aCodepoint, int aCodePage) {
  if (aCodepoint < 0) return -1;
  const QByteArray bytes = EncodeWithDefault({static_cast<uint32_t>(aCodepoint)}, aCodePage);
  if (bytes.size() == 1) return static_cast<uint8_t>(bytes[0]);
  if (bytes.size() == 2) return static_cast<uint8_t>(bytes[0]) * 256 + static_cast<uint8_t>(bytes[1]);
  return -1;
}

QByteArray UnicodeToCodePage(const QString& aText, int aCodePage) {
  // toUcs4 joins surrogate pairs, so a character the page lacks costs one '?' and not two.
  return EncodeWithDefault(aText.toUcs4(), aCodePage);
}

QString CodePageToUnicode(const QString& aText, int aCodePage) {
  // Every unit decides for itself: a leading single-byte character must not
  // cost the high bytes of the double-byte characters after it.
  QByteArray bytes;
  bytes.reserve(aText.size() * 2);
  for (QChar c : aText) {
    const char16_t u = c.unicode();
    // Each unit holds a character code of the page, not Unicode: 0x41 then 0x82A0 gives the bytes
    // 41 82 A0.
    if (u >= 256) bytes.append(static_cast<char>(u >> 8));
    bytes.append(static_cast<char>(u & 0xFF));
  }
  return CodePageBytesToUnicode(bytes, aCodePage);
}

// Empty input and undecodable input both give an empty string, so callers cannot tell them apart
// by the result.
QString CodePageBytesToUnicode(const QByteArray& aBytes, int aCodePage) {
  QString text;
  if (aBytes.isEmpty() || !DecodeStrict(aBytes, aCodePage, text)) return QString();
  return text;
}

// ---------------------------------------------------------------------------
// Arabic joining types

namespace {
int32_t ReadHexField(const QString& aField) { return ReadHexNumber(Trim(aField)); }

// Moved by every load (or clearing) of any list.
TCodePointTableLoads gJoiningLoads;
TCodePointTableLoads gMirrorLoads;

// Found lets a miss be kept as an answer too, without reserving a Mirror value for it.
struct TMirrorAnswer {
  bool Found = false;
  uint32_t Mirror = 0;
};

// One set of answers per thread needs no lock, but it is shared by all lists of the type, so the
// key passed with each lookup names the list.
constinit thread_local TCodePointAnswers<TOpenTypeJoiningTypes> tJoiningAnswers;
constinit thread_local TCodePointAnswers<TMirrorAnswer> tMirrorAnswers;

// A failed read gives no lines, so the loaders that use this end up with an empty list.
QStringList LinesOf(TStream& aStream, bool aUtf8) {
  try {
    const QByteArray bytes = aStream.ReadAll();
    return aUtf8 ? ReadTextLinesUtf8(bytes) : ReadTextLinesDetect(bytes);
  } catch (const Exception&) {
    return {};
  }
}
}  // namespace

void TUnicodeArabicShapingEntries::LoadFromStrings(const QStringList& aLines) {
  const TCodePointTableLoads::TLoad load(gJoiningLoads);
  fEntries.clear();
  for (const QString& line : aLines) {
    // A line such as "0627; ALEF; R; ALEF" has its code point in field 0 and its joining type in
    // field 2. value() gives an empty string where a short line lacks the field.
    const QStringList fields = line.split(QLatin1Char(';'));
    const QString first = Trim(fields.value(0));
    if (first.isEmpty() || first.startsWith(QLatin1Char('#'))) continue;
    const int32_t cp = ReadHexField(first);
    if (cp < 0) continue;
    const QString type = Trim(fields.value(2));
    TOpenTypeJoiningTypes joining = TOpenTypeJoiningTypes::OTJTUndefined;
    if (type == QLatin1String("R")) joining = TOpenTypeJoiningTypes::OTJTRightJoining;
    else if (type == QLatin1String("L")) joining = TOpenTypeJoiningTypes::OTJTLeftJoining;
    else if (type == QLatin1String("D")) joining = TOpenTypeJoiningTypes::OTJTDualJoining;
    else if (type == QLatin1String("C")) joining = TOpenTypeJoiningTypes::OTJTJoinCausing;
    else if (type == QLatin1String("U")) joining = TOpenTypeJoiningTypes::OTJTNonJoining;
    else if (type == QLatin1String("T")) joining = TOpenTypeJoiningTypes::OTJTTransparent;
    // An unknown type is stored as undefined, which lookups also return for a missing code point.
    // Duplicates stay in file order through the stable sort, so the earlier line answers.
    fEntries.push_back({static_cast<uint32_t>(cp), joining});
  }
  // Sorted here, not on first lookup, so worker threads only ever read.
  std::stable_sort(fEntries.begin(), fEntries.end(),
                   [](const auto& a, const auto& b) { return a.CodePoint < b.CodePoint; });
}

void TUnicodeArabicShapingEntries::LoadFromFile(const QString& aFileName) {
  // A missing file leaves the current entries in place, unlike TUnicodeOMPL::LoadFromFile, which
  // empties its list.
  if (!QFile::exists(aFileName)) return;
  LoadFromStrings(ReadTextLinesDetect(aFileName));
}

void TUnicodeArabicShapingEntries::LoadFromStream(TStream& aStream) { LoadFromStrings(LinesOf(aStream, false)); }

namespace {

// Out of line, so a kept answer is given without a frame.
[[gnu::noinline]] TOpenTypeJoiningTypes FindJoiningType(const std::vector<TBVUnicodeArabicShapingEntry>& aEntries,
                                                        uint32_t aCodePoint) {
  // lower_bound gives the first entry not below the code point, which may be a higher one, so
  // equality is checked as well.
  const auto it = std::lower_bound(aEntries.begin(), aEntries.end(), aCodePoint,
                                   [](const auto& e, uint32_t cp) { return e.CodePoint < cp; });
  return it == aEntries.end() || it->CodePoint != aCodePoint ? TOpenTypeJoiningTypes::OTJTUndefined : it->JoiningType;
}

[[gnu::noinline]] TMirrorAnswer FindMirror(const std::vector<TOMPLPair>& aPairs, uint32_t aCodePoint) {
  const auto it = std::lower_bound(aPairs.begin(), aPairs.end(), aCodePoint,
                                   [](const auto& p, uint32_t cp) { return p.UnicodeValue < cp; });
  if (it != aPairs.end() && it->UnicodeValue == aCodePoint) return {true, it->Mirror};
  return {};
}

}  // namespace

TOpenTypeJoiningTypes TUnicodeArabicShapingEntries::GetArabicShapingEntry(uint32_t aCodePoint) const {
  // The key joins the list's address, storage, size and load count. The count is needed because a
  // reload can reuse the same storage with the same size.
  return tJoiningAnswers.Answer(
      aCodePoint, [this] { return TCodePointTableKey{this, fEntries.data(), fEntries.size(), gJoiningLoads.Count()}; },
      [this](uint32_t aCode) { return FindJoiningType(fEntries, aCode); });
}

const TBVUnicodeArabicShapingEntry& TUnicodeArabicShapingEntries::GetItem(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fEntries[static_cast<size_t>(aIndex)];
}

// ---------------------------------------------------------------------------
// Mirroring pairs

void TUnicodeOMPL::LoadFromStrings(const QStringList& aLines) {
  const TCodePointTableLoads::TLoad load(gMirrorLoads);
  fPairs.clear();
  for (const QString& line : aLines) {
    const qsizetype semi = line.indexOf(QLatin1Char(';'));
    const QString first = semi < 0 ? line : line.left(semi);
    if (Trim(first).isEmpty() || semi < 0) continue;
    const qsizetype hash = line.indexOf(QLatin1Char('#'), semi + 1);
    // In "0028; 0029 # LEFT PARENTHESIS" the semicolon is at 4 and the hash at 11, so 11 - 4 - 1 =
    // 6 characters are taken, and ReadHexField trims the spaces.
    const QString second = hash < 0 ? line.mid(semi + 1) : line.mid(semi + 1, hash - semi - 1);
    const int32_t cp = ReadHexField(first);
    const int32_t mirror = ReadHexField(second);
    if (cp < 0 || mirror < 0) continue;
    fPairs.push_back({static_cast<uint32_t>(cp), static_cast<uint32_t>(mirror)});
  }
  TakePairs();
}

void TUnicodeOMPL::Clear() {
  fPairs.clear();
  TakePairs();
}

// Must run after each change to fPairs: it restores the order that FindMirror searches by and
// rebuilds the bitmap of code points below kPlaneSize that have a mirror.
void TUnicodeOMPL::TakePairs() {
  std::stable_sort(fPairs.begin(), fPairs.end(),
                   [](const auto& a, const auto& b) { return a.UnicodeValue < b.UnicodeValue; });
  // Bits of the previous pairs would otherwise stay set.
  for (uint64_t& bits : fFirstPlane) bits = 0;
  // Each word holds 64 code points: U+00AB is 171, so it sets bit 43 of word 2.
  for (const TOMPLPair& pair : fPairs)
    if (pair.UnicodeValue < kPlaneSize) fFirstPlane[pair.UnicodeValue >> 6] |= uint64_t(1) << (pair.UnicodeValue & 63);
}

void TUnicodeOMPL::LoadFromFile(const QString& aFileName) {
  try {
    TFileStream file(aFileName, TFileMode::fmOpenRead);
    LoadFromStream(file);
  } catch (const Exception&) {
    // Clear does not move the load count itself, so the change is marked here. This path serves a
    // file that cannot be opened; read errors already end as an empty list in LinesOf.
    const TCodePointTableLoads::TLoad load(gMirrorLoads);
    Clear();
  }
}

void TUnicodeOMPL::LoadFromStream(TStream& aStream) { LoadFromStrings(LinesOf(aStream, true)); }

bool TUnicodeOMPL::Exists(uint32_t aCodePoint, uint32_t& aMirror) const {
  const TMirrorAnswer answer = tMirrorAnswers.Answer(
      aCodePoint, [this] { return TCodePointTableKey{this, fPairs.data(), fPairs.size(), gMirrorLoads.Count()}; },
      [this](uint32_t aCode) { return FindMirror(fPairs, aCode); });
  // aMirror keeps the caller's value when there is no mirror.
  if (!answer.Found) return false;
  aMirror = answer.Mirror;
  return true;
}

}  // namespace qm
