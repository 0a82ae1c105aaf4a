/*
 * Reads the 'name' table into a tree of platforms, languages and names, writes that tree back, and
 * picks names from it for font information. Texts are held decoded, so the platform and encoding
 * IDs decide how bytes are interpreted on load and produced on save; the two sides must agree on
 * that choice. The writer lets texts share storage and builds the whole table in memory before it
 * touches the target stream. The lookups favour Windows names in US English, then Mac names in
 * English, then whatever else holds the name.
 */
#include "tables/tablename.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/ranges.codepages.h"
#include "fontdata/generalfontinfo.h"
#include "fontdata/namedatatypes.h"
#include "fontdata/unicodeunit4ic.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/utils.ansi.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

constexpr uint16_t kMacLanguage = 0;
// 0x0409, US English.
constexpr uint16_t kWindowsDefaultLanguage = 1033;

// The Unicode and Windows platforms store 16-bit units; the others are handled as single bytes.
// Both the reader and the writer rely on this.
bool IsTwoBytePlatform(uint16_t aPlatformID) { return aPlatformID == 0 || aPlatformID == 3; }

// These are the IDs that AddFontNameInfo asks for: family, style, full name, PostScript name, and
// typographic family and style. If that method starts to use another ID, add it here too, or a
// light load will not supply it.
bool IsLightNameId(uint16_t aNameID) {
  return aNameID == 1 || aNameID == 2 || aNameID == 4 || aNameID == 6 || aNameID == 16 || aNameID == 17;
}

}  // namespace

TTableName::TTableName(const TTag& aTableTag) : TFontTable(aTableTag) {
  CheckTableTag(ClassName(), aTableTag, TTag("name"));
}

TTableName::~TTableName() = default;

// Changes the label alone. The texts are held decoded, so the next save encodes them for the new
// encoding. An absent platform is ignored.
void TTableName::ChangePlatform(uint16_t aPlatformID, uint16_t aSourceEncodingID, uint16_t aDestEncodingID) {
  if (TNamePlatformList* platform = GetPlatform(aPlatformID, aSourceEncodingID))
    platform->PlatformSpecificEncodingID = aDestEncodingID;
}

void TTableName::RemoveEmptyLanguageLists() {
  for (int i = 0; i < NameList.Count(); ++i) NameList.Get(i)->RemoveEmptyLanguageLists();
}

void TTableName::LoadFromStream(TStream& aStream) { Read(aStream, false); }

void TTableName::LoadFromStreamLight(TStream& aStream) { Read(aStream, true); }

void TTableName::Read(TStream& aStream, bool aLight) {
  // Cleared before the header check, so a table that is too short leaves no names from an earlier
  // load.
  Clear();
  const int64_t base = aStream.Position();
  // Bounds are checked against the end of the stream, not against a table length passed in.
  const int64_t end = aStream.Size();
  if (end - base < 6) {
    TWarningCollector::AddFmt(
        QStringLiteral("(Warning level: high) The 'name' table holds %d bytes, less than its 6-byte header; no names read"),
        {static_cast<long long>(std::max<int64_t>(0, end - base))});
    aStream.SetPosition(end);
    return;
  }
  const uint16_t format = ReadUInt16BE(aStream);
  if (format != 0 && !aLight)
    TWarningCollector::AddFmt(QStringLiteral("(Warning level: low) FormatSelector is supposed to be zero but is %d"),
                              {format});
  const uint16_t count = ReadUInt16BE(aStream);
  const uint16_t storageOffset = ReadUInt16BE(aStream);

  for (int i = 0; i < count; ++i) {
    // Computed from the base each time, because reading a text moves the stream away from the
    // record list. Record 2 starts at base + 6 + 24 = base + 30.
    const int64_t recordAt = base + 6 + 12 * static_cast<int64_t>(i);
    if (recordAt + 12 > end) {
      TWarningCollector::AddFmt(
          QStringLiteral("(Warning level: medium) The 'name' table ends inside its record list at record %d of %d; "
                         "the records from there on are missing"),
          {i, count});
      // Later records lie further on still, so the loop ends here; a bad text offset further down
      // costs just its own record.
      break;
    }
    aStream.SetPosition(recordAt);
    const uint16_t platformID = ReadUInt16BE(aStream);
    const uint16_t encodingID = ReadUInt16BE(aStream);
    const uint16_t languageID = ReadUInt16BE(aStream);
    const uint16_t nameID = ReadUInt16BE(aStream);
    // Records of this shape in a format-1 table end the list.
    if (format != 0 && platformID > 4 && encodingID > 10 && nameID > 20) break;
    const uint16_t length = ReadUInt16BE(aStream);
    const uint16_t offset = ReadUInt16BE(aStream);
    // Skipping before the text is looked at means a light load gives no text warnings for names it
    // does not want.
    if (aLight && !IsLightNameId(nameID)) continue;

    // The record's offset counts from the string storage, not from the table: with storage at 42
    // and an offset of 10, the text starts at base + 52.
    const int64_t textAt = base + storageOffset + offset;
    // A text may end exactly at the end of the stream.
    if (textAt + length > end) {
      TWarningCollector::AddFmt(
          QStringLiteral("(Warning level: medium) 'name' record %d (platform %d, encoding %d, language %d, name ID %d) "
                         "points past the end of the table (%d bytes at table offset %d); the record is skipped"),
          {i, platformID, encodingID, languageID, nameID, length, static_cast<long long>(storageOffset + offset)});
      continue;
    }
    aStream.SetPosition(textAt);
    QString text;
    if (IsTwoBytePlatform(platformID)) {
      if (length % 2 != 0)
        TWarningCollector::AddFmt(
            QStringLiteral("(Warning level: low) 'name' record %d (platform %d, encoding %d, language %d, name ID %d) "
                           "has the odd length %d; its last byte is ignored"),
            {i, platformID, encodingID, languageID, nameID, length});
      text = ReadUTF16BEChars(aStream, length);
      // For encodings with a code page, the 16-bit units just read hold code page bytes rather
      // than Unicode, so they need a second conversion.
      if (const int codePage = WindowsEncodingCodePage(platformID, encodingID)) {
        const QString decoded = CodePageToUnicode(text, codePage);
        // An empty result from a non-empty text is taken as a failed conversion. The name is still
        // added below, with an empty text.
        if (decoded.isEmpty() && !text.isEmpty())
          TWarningCollector::AddFmt(
              QStringLiteral("(Warning level: medium) 'name' record %d (platform %d, encoding %d, language %d, name ID "
                             "%d) is not valid in code page %d; its text is read as empty"),
              {i, platformID, encodingID, languageID, nameID, codePage});
        text = decoded;
      }
    } else {
      QByteArray bytes(length, Qt::Uninitialized);
      if (length > 0) aStream.ReadBuffer(bytes.data(), length);
      // Platform 1 is read as Mac Roman whatever its encoding ID says.
      if (platformID == 1) {
        text = MacRomanToText(bytes);
      } else {
        if (platformID > 4)
          TWarningCollector::AddFmt(
              QStringLiteral("(Warning level: low) 'name' record %d has the unknown platform %d; its text is read as "
                             "single bytes"),
              {i, platformID});
        text = AnsiToString(bytes);
      }
    }
    SetNameString(platformID, encodingID, languageID, nameID, text);
  }
  // Leaves the stream after the record list as declared by the count, not after the texts, and no
  // further than the end of the stream.
  aStream.SetPosition(std::min(end, base + 6 + 12 * static_cast<int64_t>(count)));
}

namespace {

// A field in the form it is stored in, for the writer.
struct TExtendedNameField {
  uint16_t PlatformID = 0;
  uint16_t PlatformSpecificEncodingID = 0;
  uint16_t LanguageID = 0;
  uint16_t NameID = 0;
  QByteArray Stored;   // the exact bytes of the string storage
  int Encoding = 0;    // texts share storage only within one encoding
  bool TwoByte = false;
  // Set for fields that have storage of their own; it stays 0 for empty texts and is not used for
  // embedded ones.
  int64_t StringOffset = 0;
  // Points at a field owned by the writer's vector. Sorting that vector moves the owning pointers
  // and not the fields, so this link survives the later sort.
  TExtendedNameField* EmbeddedField = nullptr;
  int64_t EmbeddedOffset = 0;  // in bytes

  int64_t StringLength() const { return Stored.size(); }
  int64_t StorageOffset() const {
    // An embedded text's place follows from its host's: a host at 40 with the text 6 bytes in
    // gives 46. The recursion ends because a host precedes its guests in the length order.
    return EmbeddedField ? EmbeddedOffset + EmbeddedField->StorageOffset() : StringOffset;
  }
};

QByteArray ToUtf16BE(const QString& aText) {
  QByteArray bytes;
  bytes.reserve(aText.size() * 2);
  // Works on UTF-16 units, so a character outside the BMP comes out as its two surrogates. 'A'
  // becomes 00 41.
  for (QChar c : aText) {
    bytes.append(static_cast<char>(c.unicode() >> 8));
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
  }
  return bytes;
}

void PrepareField(TExtendedNameField& aField, const QString& aText) {
  aField.TwoByte = IsTwoBytePlatform(aField.PlatformID);
  // Tested before the two-byte case, which would otherwise store these fields as UTF-16.
  if (const int codePage = WindowsEncodingCodePage(aField.PlatformID, aField.PlatformSpecificEncodingID)) {
    // One 16-bit unit per character, as fonts store these encodings: a
    // double-byte character (lead byte 81-FE) with its lead byte high, a
    // single byte as 00 XX.
    const QByteArray bytes = UnicodeToCodePage(aText, codePage);
    aField.Stored.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const uint8_t b = static_cast<uint8_t>(bytes[i]);
      // A lead byte takes the next byte with it, so the bytes 41 82 A0 are stored as 00 41 82 A0.
      // A lead byte at the very end has no partner and is stored as a single byte.
      const bool lead = b >= 0x81 && b <= 0xFE && i + 1 < bytes.size();
      aField.Stored.append(lead ? bytes[i] : '\0');
      aField.Stored.append(lead ? bytes[++i] : bytes[i]);
    }
    aField.Encoding = codePage;
  } else if (aField.TwoByte) {
    aField.Stored = ToUtf16BE(aText);
    // The Encoding values are Windows code page numbers, used here just to compare fields. Unicode
    // and Windows records both get 1200, so equal texts on the two platforms share their bytes.
    aField.Encoding = 1200;
  } else if (aField.PlatformID == 1) {
    aField.Stored = TextToMacRoman(aText);
    aField.Encoding = 10000;
  } else {
    aField.Stored = StringToAnsi(aText);
    aField.Encoding = 1252;
  }
}

// The first occurrence of aNeedle in aHay at a position the width allows.
qsizetype FindStored(const QByteArray& aHay, const QByteArray& aNeedle, bool aTwoByte) {
  qsizetype from = 0;
  while (true) {
    const qsizetype at = aHay.indexOf(aNeedle, from);
    // In two-byte text a match at an odd position straddles two units, so the search goes on from
    // the next byte. Looking for 00 41 in 41 00 41 00 hits position 1, which is refused, and then
    // finds nothing.
    if (at < 0 || !aTwoByte || at % 2 == 0) return at;
    from = at + 1;
  }
}

// The order the OpenType format asks of name records. Records equal in all four IDs compare as
// equivalent, so the stable sorts keep them in the order they were added.
bool RecordOrder(const std::unique_ptr<TExtendedNameField>& a, const std::unique_ptr<TExtendedNameField>& b) {
  if (a->PlatformID != b->PlatformID) return a->PlatformID < b->PlatformID;
  if (a->PlatformSpecificEncodingID != b->PlatformSpecificEncodingID)
    return a->PlatformSpecificEncodingID < b->PlatformSpecificEncodingID;
  if (a->LanguageID != b->LanguageID) return a->LanguageID < b->LanguageID;
  return a->NameID < b->NameID;
}

[[noreturn]] void RaiseTooLarge() {
  RaiseFontException(QStringLiteral("One or more naming fields too large. Check fields in Font Properties dialog."));
}

}  // namespace

// Works in stages that depend on each other: encode each name, find shared texts, assign offsets,
// check the limits, then write.
void TTableName::SaveToStream(TStream& aStream) const {
  std::vector<std::unique_ptr<TExtendedNameField>> fields;
  for (int p = 0; p < NameList.Count(); ++p) {
    const TNamePlatformList* platform = NameList.Get(p);
    for (int l = 0; l < platform->Count(); ++l) {
      const TNameLanguageList* language = platform->Get(l);
      for (int f = 0; f < language->Count(); ++f) {
        auto field = std::make_unique<TExtendedNameField>();
        field->PlatformID = platform->PlatformID;
        field->PlatformSpecificEncodingID = platform->PlatformSpecificEncodingID;
        field->LanguageID = language->LanguageID;
        field->NameID = language->Get(f)->NameID;
        PrepareField(*field, language->Get(f)->NameString());
        fields.push_back(std::move(field));
      }
    }
  }
  const int64_t count = static_cast<int64_t>(fields.size());
  const int64_t storageOffset = 6 + 12 * count;
  // The storage offset is a 16-bit field: 5460 records give 6 + 65520 = 65526, which fits, while
  // 5461 give 65538.
  if (storageOffset > 0xFFFF)
    RaiseFontExceptionFmt(QStringLiteral("Too many naming records (%d): a 'name' table holds at most 5460."),
                          {static_cast<long long>(count)});

  // Shared storage: a text stored inside a longer one of the same encoding
  // points into it instead of being stored again. Records of equal length are
  // taken in record order, so the bytes depend on the records alone, not on
  // the order they were added in: a table read back writes the same bytes.
  std::stable_sort(fields.begin(), fields.end(), RecordOrder);
  // Longest first, since a text can lie only in one at least as long; each host then need look
  // just at the fields after it. In UTF-16 "Arial Bold" (20 bytes) hosts "Arial" at byte 0 and
  // "Bold" at byte 12. Equal texts share in the same way.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const auto& a, const auto& b) { return a->StringLength() > b->StringLength(); });
  for (size_t i = 0; i < fields.size(); ++i) {
    TExtendedNameField& host = *fields[i];
    for (size_t j = i + 1; j < fields.size(); ++j) {
      TExtendedNameField& guest = *fields[j];
      // A guest keeps the first host found, which is the earliest in this order. Empty texts are
      // left out because a search for nothing would match at 0 and tie them to a host's offset.
      if (guest.EmbeddedField || guest.Stored.isEmpty() || guest.Encoding != host.Encoding) continue;
      const qsizetype at = FindStored(host.Stored, guest.Stored, host.TwoByte);
      if (at < 0) continue;
      guest.EmbeddedField = &host;
      guest.EmbeddedOffset = at;
    }
  }
  // Back to record order before offsets are given out, as both the records and the texts are
  // written in this order.
  std::stable_sort(fields.begin(), fields.end(), RecordOrder);
  int64_t running = 0;
  for (const auto& field : fields) {
    // An empty text takes no storage and one offset, wherever it sorts, so
    // equal tables write equal bytes.
    if (field->EmbeddedField || field->Stored.isEmpty()) continue;
    field->StringOffset = running;
    running += field->StringLength();
  }
  // Checked once every host has its offset, since an embedded field's offset depends on it. Both
  // values go into 16-bit fields: a text of 32768 UTF-16 units takes 65536 bytes and is refused.
  for (const auto& field : fields)
    if (field->StringLength() > 0xFFFF || field->StorageOffset() > 0xFFFF) RaiseTooLarge();

  // The whole table is built first, so a refused table leaves the caller's stream untouched.
  TMemoryStream table;
  // Format 0 is written whatever format was read.
  WriteUInt16BE(table, 0);
  WriteUInt16BE(table, static_cast<uint16_t>(count));
  WriteUInt16BE(table, static_cast<uint16_t>(storageOffset));
  for (const auto& field : fields) {
    WriteUInt16BE(table, field->PlatformID);
    WriteUInt16BE(table, field->PlatformSpecificEncodingID);
    WriteUInt16BE(table, field->LanguageID);
    WriteUInt16BE(table, field->NameID);
    WriteUInt16BE(table, static_cast<uint16_t>(field->StringLength()));
    WriteUInt16BE(table, static_cast<uint16_t>(field->StorageOffset()));
  }
  for (const auto& field : fields)
    if (!field->EmbeddedField && !field->Stored.isEmpty())
      table.WriteBuffer(field->Stored.constData(), field->Stored.size());
  aStream.WriteBuffer(table.Bytes().constData(), table.Bytes().size());
}

// ---------------------------------------------------------------------------
// Names for the model and for font information

TNamePlatformList* TTableName::FindNameIdPlatform(uint16_t aNameID, bool aIsSymbol) const {
  // Tries the narrowest match first: the Windows list in US English, then the Mac list in English,
  // then the first Windows list with the name in some language, then the first other list. The
  // result still belongs to NameList; null means that no platform has the name.
  if (TNamePlatformList* windows = GetPlatform(3, aIsSymbol ? 0 : 1)) {
    const TNameLanguageList* language = windows->GetNameLanguageList(kWindowsDefaultLanguage);
    if (language && language->ContainsNameId(aNameID)) return windows;
  }
  if (TNamePlatformList* mac = GetPlatform(1, 0)) {
    const TNameLanguageList* language = mac->GetNameLanguageList(kMacLanguage);
    if (language && language->ContainsNameId(aNameID)) return mac;
  }
  for (int i = 0; i < NameList.Count(); ++i)
    if (NameList.Get(i)->PlatformID == 3 && NameList.Get(i)->ContainsNameId(aNameID)) return NameList.Get(i);
  for (int i = 0; i < NameList.Count(); ++i)
    if (NameList.Get(i)->PlatformID != 3 && NameList.Get(i)->ContainsNameId(aNameID)) return NameList.Get(i);
  return nullptr;
}

void TTableName::FillSingleNameList(TSingleNameList& aSingleNameList, uint16_t aNameID, bool aIsSymbol) const {
  // One platform supplies the names in every language; lists from different platforms are not
  // mixed.
  const TNamePlatformList* platform = FindNameIdPlatform(aNameID, aIsSymbol);
  if (!platform) return;
  for (int i = 0; i < platform->Count(); ++i) {
    const TNameLanguageList* language = platform->Get(i);
    QString text;
    if (!language->GetNameString(aNameID, text)) continue;
    // Windows language IDs serve as keys as they are. Other platforms number languages differently
    // (English is 0 on the Mac and 1033 on Windows), so their texts go under the default language.
    aSingleNameList.ForceName(platform->PlatformID == 3 ? language->LanguageID : DefaultNameLanguage, text);
  }
}

QString TTableName::GetBestNameString(bool aIsSymbol, uint16_t aNameID) const {
  QString text;
  if (const TNamePlatformList* windows = GetPlatform(3, aIsSymbol ? 0 : 1))
    if (windows->GetNameStringEx(kWindowsDefaultLanguage, aNameID, text)) return text;
  if (const TNamePlatformList* mac = GetPlatform(1, 0))
    if (mac->GetNameStringEx(kMacLanguage, aNameID, text)) return text;
  // Takes the first text for the ID in list order, in whatever language, from the Windows lists or
  // from the others as the flag says.
  auto firstIn = [&](bool aWindows) {
    for (int i = 0; i < NameList.Count(); ++i) {
      const TNamePlatformList* platform = NameList.Get(i);
      if ((platform->PlatformID == 3) != aWindows) continue;
      for (int k = 0; k < platform->Count(); ++k)
        if (platform->Get(k)->GetNameString(aNameID, text)) return true;
    }
    return false;
  };
  if (firstIn(true)) return text;
  // IDs 18 and 20 get no text from this last resort; outside Windows, just the Mac list tried
  // above can supply them.
  if (aNameID != 18 && aNameID != 20 && firstIn(false)) return text;
  return QString();
}

TNamePlatformList* TTableName::GetPreferredPlatform() const {
  // Windows Unicode comes first, then symbol, then the code page encodings, then Mac Roman. With
  // none of these present the first list stands in, and an empty table gives null.
  static constexpr int kOrder[][2] = {{3, 1}, {3, 10}, {3, 0}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {1, 0}};
  for (const auto& ids : kOrder)
    if (TNamePlatformList* platform = GetPlatform(ids[0], ids[1])) return platform;
  return NameList.Count() > 0 ? NameList.Get(0) : nullptr;
}

TAdditionalFontNameInfo TTableName::GetAdditionalFontNameInfoEx(int aPrefPlatformID, int aPrefEncodingID) const {
  TAdditionalFontNameInfo info;
  const TNamePlatformList* platform = GetPlatform(aPrefPlatformID, aPrefEncodingID);
  if (!platform) platform = GetPreferredPlatform();
  if (!platform) return info;
  // A platform with a single language is read in that language, so a font named solely in, say,
  // German still yields its names.
  const uint16_t language = platform->Count() == 1 ? platform->Get(0)->LanguageID : kWindowsDefaultLanguage;
  // Pairs each field with its name ID; a further field needs just another row.
  static constexpr std::pair<QString TAdditionalFontNameInfo::*, uint16_t> kFields[] = {
      {&TAdditionalFontNameInfo::PreferredFamily, 16},      {&TAdditionalFontNameInfo::PreferredSubfamily, 17},
      {&TAdditionalFontNameInfo::UniqueFontIdentifier, 3},  {&TAdditionalFontNameInfo::Copyright, 0},
      {&TAdditionalFontNameInfo::Trademark, 7},             {&TAdditionalFontNameInfo::VersionString, 5},
      {&TAdditionalFontNameInfo::Description, 10},          {&TAdditionalFontNameInfo::FontManufacturerName, 8},
      {&TAdditionalFontNameInfo::FontVendorLink, 11},       {&TAdditionalFontNameInfo::FontDesigner, 9},
      {&TAdditionalFontNameInfo::FontDesignerLink, 12},     {&TAdditionalFontNameInfo::LicenseAgreement, 13},
      {&TAdditionalFontNameInfo::LicenseAgreementLink, 14}};
  for (const auto& [field, nameID] : kFields) platform->GetNameStringEx(language, nameID, info.*field);
  return info;
}

namespace {
// The first language that has the name wins and later calls change nothing, so the order of the
// Take calls sets the priority. Found is kept apart from Text because a name can be present and
// empty.
struct TFoundText {
  QString Text;
  bool Found = false;
  void Take(const TNameLanguageList& aLanguage, uint16_t aNameID) {
    if (!Found) Found = aLanguage.GetNameString(aNameID, Text);
  }
};
}  // namespace

// Gathers names from the best source down, then sets on the item just those that were found, so
// the others keep the values they had.
void TTableName::AddFontNameInfo(TGeneralFontInfoItem& aItem, int aPrefPlatformID, int aPrefEncodingID) const {
  const TNamePlatformList* platform = GetPlatform(aPrefPlatformID, aPrefEncodingID);
  if (!platform) platform = GetPreferredPlatform();
  if (!platform) return;
  TFoundText fullName, family, style, typoFamily, typoStyle, windowsFullName, postScript;
  auto fillMissing = [&](const TNameLanguageList& aLanguage) {
    fullName.Take(aLanguage, 4);
    family.Take(aLanguage, 1);
    style.Take(aLanguage, 2);
    typoFamily.Take(aLanguage, 16);
    typoStyle.Take(aLanguage, 17);
    windowsFullName.Take(aLanguage, 4);
  };
  auto fillFromPlatform = [&](const TNamePlatformList& aPlatform) {
    for (int i = 0; i < aPlatform.Count(); ++i) fillMissing(*aPlatform.Get(i));
  };
  // The typographic names are not counted here: when the four core names are known, a missing ID
  // 16 or 17 starts no search in other languages.
  auto coreFound = [&]() { return windowsFullName.Found && fullName.Found && family.Found && style.Found; };

  if (platform->PlatformID == 3) {
    if (const TNameLanguageList* english = platform->GetNameLanguageList(kWindowsDefaultLanguage)) {
      QString name1, name2;
      if (english->GetNameString(4, fullName.Text)) {
        fullName.Found = true;
        windowsFullName = fullName;
      } else if (english->GetNameString(1, name1) && english->GetNameString(2, name2)) {
        // Without a full name, family and style are joined: "Arial" and "Bold" give "Arial Bold".
        // The name known by Windows stays unfound, so the search below goes on for a real one.
        fullName.Text = name1 + QLatin1Char(' ') + name2;
        fullName.Found = true;
      }
      family.Take(*english, 1);
      style.Take(*english, 2);
      typoFamily.Take(*english, 16);
      typoStyle.Take(*english, 17);
      postScript.Take(*english, 6);
    }
    // Fills gaps without replacing the English names: first from the platform's other languages,
    // then from the Mac list if a core name is still missing.
    if (!coreFound()) fillFromPlatform(*platform);
    if (const TNamePlatformList* mac = GetPlatform(1, 0))
      if (!coreFound()) fillFromPlatform(*mac);
  } else {
    // Here the chosen platform decides only that this branch runs; the names come from every list
    // in NameList order. No PostScript name is gathered on this path.
    for (int i = 0; i < NameList.Count(); ++i) fillFromPlatform(*NameList.Get(i));
  }

  if (fullName.Found) aItem.SetFullFontName(fullName.Text);
  if (family.Found) aItem.SetFontFamilyName(family.Text);
  if (style.Found) aItem.SetFontStyle(style.Text);
  if (typoFamily.Found) aItem.SetPreferredFontFamilyName(typoFamily.Text);
  if (typoStyle.Found) aItem.SetPreferredFontStyle(typoStyle.Text);
  if (windowsFullName.Found) aItem.SetFullFontNameKnownByWindows(windowsFullName.Text);
  // Must come after the line above: for CFF fonts the PostScript name replaces the full name as
  // the one known by Windows. It is found only in the US English list of a Windows platform.
  if (aItem.FVFontType() == TFontDataType::fdtOpenTypeCFF && postScript.Found)
    aItem.SetFullFontNameKnownByWindows(postScript.Text);
}

}  // namespace qm
