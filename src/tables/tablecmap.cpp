/*
 * Holds the character-to-glyph subtables of a font, each under a platform and encoding pair, and
 * answers lookups in both directions. Loading turns Windows code-page subtables into Unicode, and
 * saving turns them back in a copy, so the code in between works with Unicode there. Saving also
 * lets records with equal subtables share one offset. Glyph edits go through all records, so the
 * subtables keep agreeing on glyph indices.
 */
#include "tables/tablecmap.h"

#include <algorithm>
#include <vector>

#include "document/streams.substream.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/ranges.codepages.h"
#include "fontdata/unicodeunit4ic.h"
#include "fontdata/unitwarningcollector.h"

namespace qm {

namespace {

// The subtables write the same bytes: the same form and the same mappings,
// b's already in the order its write sorted them (a's write sorts them too,
// so a matching list is in that order). Variation sequences are left to the
// byte comparison.
bool WritesAsWritten(const TCmapEncodingSubTable& aA, const TCmapEncodingSubTable& aB) {
  if (aA.SubTableFormat() != aB.SubTableFormat() || aA.SubTableLanguage() != aB.SubTableLanguage() ||
      aA.SubTableFormat() == 14 || aA.UnicodeVariationSequences().Count() != 0 ||
      aB.UnicodeVariationSequences().Count() != 0)
    return false;
  const std::vector<TCharacterToGlyphIndexMapping>& a = aA.CharacterToGlyphIndexMappings().Items();
  const std::vector<TCharacterToGlyphIndexMapping>& b = aB.CharacterToGlyphIndexMappings().Items();
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           return x.Character == y.Character && x.GlyphIndex == y.GlyphIndex;
         });
}

}  // namespace

// ---- TCmapMappingTable

TCmapEncodingTableEntry* TCmapMappingTable::Get(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fEntries[size_t(aIndex)].get();
}

// The scan runs to the end, so among repeated pairs, which Add allows for platform 1, the last one
// is returned.
TCmapEncodingTableEntry* TCmapMappingTable::Exists(uint16_t aPlatformID, uint16_t aEncodingID) const {
  TCmapEncodingTableEntry* result = nullptr;
  for (const auto& entry : fEntries)
    if (entry->PlatFormID == aPlatformID && entry->PlatformSpecificEncodingID == aEncodingID) result = entry.get();
  return result;
}

// Platform 1 may hold the same pair more than once, as Macintosh subtables can differ by language
// alone. For other platforms a repeated pair gives a warning and null, so callers have to test the
// result.
TCmapEncodingSubTable* TCmapMappingTable::Add(uint16_t aPlatformID, uint16_t aEncodingID) {
  if (aPlatformID != 1 && Exists(aPlatformID, aEncodingID)) {
    TWarningCollector::AddFmt(
        QStringLiteral("CmapEncodingSubTable with PlatFormID %d and PlatformSpecificEncodingID %d already exists"),
        {int(aPlatformID), int(aEncodingID)});
    return nullptr;
  }
  size_t at = 0;
  // Finds the place that keeps records ordered by platform, then encoding. With (0,3), (1,0) and
  // (3,1) present, (3,0) stops at index 2. The <= puts a repeated pair behind its equals, so they
  // keep the order they were added in.
  while (at < fEntries.size() && (fEntries[at]->PlatFormID < aPlatformID ||
                                  (fEntries[at]->PlatFormID == aPlatformID &&
                                   fEntries[at]->PlatformSpecificEncodingID <= aEncodingID)))
    ++at;
  auto entry = std::make_unique<TCmapEncodingTableEntry>();
  entry->PlatFormID = aPlatformID;
  entry->PlatformSpecificEncodingID = aEncodingID;
  // Taken before the move and still valid after it: the entry lives on the heap, and the vector
  // shifts only the owning pointers.
  TCmapEncodingSubTable* result = &entry->CmapEncodingSubTable;
  fEntries.insert(fEntries.begin() + std::ptrdiff_t(at), std::move(entry));
  return result;
}

// Full-range pairs (0,4) and (3,10) get format 12, variation sequences at (0,5) get 14, other
// pairs of platforms 0 and 3 get 4, and remaining platforms get 0.
int32_t TCmapMappingTable::DefaultFormat(uint16_t aPlatformID, uint16_t aEncodingID) {
  if (aPlatformID == 0) return aEncodingID == 4 ? 12 : aEncodingID == 5 ? 14 : 4;
  if (aPlatformID == 3) return aEncodingID == 10 ? 12 : 4;
  return 0;
}

// A negative aFormat asks for the default of the pair. Returns null, changing nothing, when Add
// refuses the pair.
TCmapEncodingSubTable* TCmapMappingTable::AddNewPlatform(uint16_t aPlatformID, uint16_t aEncodingID, int32_t aFormat) {
  TCmapEncodingSubTable* subtable = Add(aPlatformID, aEncodingID);
  if (subtable) subtable->SetSubTableFormat(uint16_t(aFormat < 0 ? DefaultFormat(aPlatformID, aEncodingID) : aFormat));
  return subtable;
}

// Unlike Add, an existing pair is no conflict here: its subtable gets the mapping. A missing pair
// is created with format 4 first.
void TCmapMappingTable::AddMapping(uint16_t aPlatformID, uint16_t aEncodingID, uint16_t aGlyphIndex,
                                   int32_t aCharacter) {
  TCmapEncodingTableEntry* entry = Exists(aPlatformID, aEncodingID);
  if (!entry) {
    auto created = std::make_unique<TCmapEncodingTableEntry>();
    created->PlatFormID = aPlatformID;
    created->PlatformSpecificEncodingID = aEncodingID;
    created->CmapEncodingSubTable.SetSubTableFormat(4);
    entry = created.get();
    fEntries.push_back(std::move(created));
  }
  entry->CmapEncodingSubTable.AddCharacterToGlyphIndexMappings(aGlyphIndex, aCharacter);
}

// Removes every record with the pair, repeated Macintosh ones included, and frees their subtables;
// pointers to them must not be used afterwards.
void TCmapMappingTable::Remove(uint16_t aPlatformID, uint16_t aEncodingID) {
  fEntries.erase(std::remove_if(fEntries.begin(), fEntries.end(),
                                [&](const std::unique_ptr<TCmapEncodingTableEntry>& e) {
                                  return e->PlatFormID == aPlatformID && e->PlatformSpecificEncodingID == aEncodingID;
                                }),
                 fEntries.end());
}

void TCmapMappingTable::RemoveEmptyEncodingTables() {
  fEntries.erase(std::remove_if(fEntries.begin(), fEntries.end(),
                                [](const std::unique_ptr<TCmapEncodingTableEntry>& e) {
                                  return e->CmapEncodingSubTable.IsEmpty();
                                }),
                 fEntries.end());
}

// ---- TTableCmap

TTableCmap::TTableCmap(const TTag& aTableTag) : TFontTable(aTableTag) { CheckTableTag("TTableCmap", aTableTag, "cmap"); }

// Despite being const, this drops records whose subtable is empty. Record indices may shift, and a
// pointer to an empty subtable obtained earlier is no longer valid after the call.
bool TTableCmap::IsEmpty() const {
  fMappingTable.RemoveEmptyEncodingTables();
  return fMappingTable.Count() == 0;
}

// Subtable offsets count from the position the stream has on entry, so the table may start
// anywhere in it. Existing records are discarded first.
void TTableCmap::LoadFromStream(TStream& aStream) {
  fMappingTable.Clear();
  const int64_t start = aStream.Position();
  fTableVersionNumber = ReadUInt16BE(aStream);
  const uint16_t numTables = ReadUInt16BE(aStream);
  // A record takes 8 bytes; a count larger than the data is refused before any record is read.
  aStream.RequireRemaining(8 * int64_t(numTables), "cmap encoding records");
  for (int32_t i = 0; i < numTables; ++i) {
    // Reading a subtable moves the stream away, so each pass returns to its own record: record 2
    // is at start + 4 + 16 = start + 20.
    aStream.SetPosition(start + 4 + 8 * i);
    const uint16_t platform = ReadUInt16BE(aStream);
    const uint16_t encoding = ReadUInt16BE(aStream);
    const uint32_t offset = ReadUInt32BE(aStream);
    TCmapEncodingSubTable* subtable = fMappingTable.Add(platform, encoding);
    // The pair is already there: its first subtable stays and this one is not read.
    if (!subtable) continue;
    // An offset equal to the end is refused too, as no byte would follow it.
    if (start + int64_t(offset) >= aStream.Size())
      RaiseFontExceptionFmt(QStringLiteral("cmap subtable (%d, %d) at offset %d lies beyond the table"),
                            {int(platform), int(encoding), int64_t(offset)});
    aStream.SetPosition(start + offset);
    subtable->LoadFromStream(aStream, fInitialNumGlyphs);
    if (const int codePage = WindowsEncodingCodePage(platform, encoding)) {
      // One pass that keeps the order, each code converted once: deleting one
      // by one, or converting every mapping, takes far too long on a subtable
      // of a million mappings. Code-page codes have at most two bytes.
      std::vector<TCharacterToGlyphIndexMapping>& items = subtable->CharacterToGlyphIndexMappings().Items();
      // The value -2 marks a code not converted yet; any other negative value means the code has
      // no Unicode counterpart. The size of 0x10000 gives every two-byte code a slot.
      std::vector<int32_t> converted(0x10000, -2);
      size_t kept = 0;
      for (TCharacterToGlyphIndexMapping& mapping : items) {
        // Besides dropping codes outside the code page, this keeps the index into converted within
        // its range.
        if (mapping.Character < 0 || mapping.Character > 0xFFFF) continue;
        int32_t& unicode = converted[size_t(mapping.Character)];
        if (unicode == -2) unicode = CodePageCharToUnicode(mapping.Character, codePage);
        if (unicode < 0) continue;
        mapping.Character = unicode;
        // kept never passes the element being read, so packing in place overwrites nothing unread.
        // If the second of three codes has no Unicode value, the third moves to slot 1 and the
        // list is cut to two.
        items[kept++] = mapping;
      }
      items.resize(kept);
    }
    // Language values stay only on platform 1 with an encoding other than 0. Macintosh Roman and
    // the other platforms are reset to 0 with a warning.
    const uint32_t language = subtable->SubTableLanguage();
    if (language != 0) {
      if (platform == 1 && encoding == 0) {
        TWarningCollector::AddFmt(
            QStringLiteral("cmap. The Macintosh Roman subtable has a non-zero language value. PID %d PSEID %d LV %d"),
            {int(platform), int(encoding), int64_t(language)});
        subtable->SetSubTableLanguage(0);
      } else if (platform != 1) {
        TWarningCollector::AddFmt(
            QStringLiteral("cmap. A non-mac subtable has a non-zero language value. PID %d PSEID %d LV %d"),
            {int(platform), int(encoding), int64_t(language)});
        subtable->SetSubTableLanguage(0);
      }
    }
  }
  // The glyph count serves one load only; it has to be set again before the next one.
  fInitialNumGlyphs = 0;
}

// Subtables are first written to buffers, because the records that precede them need their
// offsets. With two records the first subtable starts at 4 + 2 * 8 = 20; if it takes 100 bytes,
// the next distinct one starts at 120. Offsets count from the stream's position on entry.
void TTableCmap::SaveToStream(TStream& aStream) const {
  const int64_t start = aStream.Position();
  const int32_t count = fMappingTable.Count();
  WriteUInt16BE(aStream, fTableVersionNumber);
  WriteUInt16BE(aStream, uint16_t(count));
  if (count == 0) return;
  std::vector<TMemoryStream> bytes(static_cast<size_t>(count));
  std::vector<uint32_t> offsets(static_cast<size_t>(count), 0u);
  uint32_t next = 4 + 8 * uint32_t(count);
  for (int32_t i = 0; i < count; ++i) {
    TCmapEncodingTableEntry* entry = fMappingTable.Get(i);
    // The (0,3) and (3,1) records mostly hold the same mappings: a subtable
    // that writes as an earlier one did takes its place without a write.
    int32_t same = -1;
    // Code-page records are left out of this comparison: they hold Unicode in memory but are
    // written as code-page codes, so equal mappings need not give equal bytes.
    if (!WindowsEncodingCodePage(entry->PlatFormID, entry->PlatformSpecificEncodingID))
      for (int32_t j = 0; j < i && same < 0; ++j) {
        const TCmapEncodingTableEntry* earlier = fMappingTable.Get(j);
        if (!WindowsEncodingCodePage(earlier->PlatFormID, earlier->PlatformSpecificEncodingID) &&
            WritesAsWritten(entry->CmapEncodingSubTable, earlier->CmapEncodingSubTable))
          same = j;
      }
    if (same >= 0) {
      // The earlier record's offset is final by now, even if it is itself shared. This record's
      // buffer stays empty, which later loops take as nothing to write.
      offsets[size_t(i)] = offsets[size_t(same)];
      continue;
    }
    if (const int codePage = WindowsEncodingCodePage(entry->PlatFormID, entry->PlatformSpecificEncodingID)) {
      // The codes are converted in a copy: the record keeps Unicode.
      TCmapEncodingSubTable copy;
      copy.Assign(entry->CmapEncodingSubTable);
      TCharacterToGlyphIndexMappings& mappings = copy.CharacterToGlyphIndexMappings();
      // Runs backwards, so a deletion shifts only mappings already handled. Characters the code
      // page lacks are left out of the written subtable.
      for (int32_t m = mappings.Count() - 1; m >= 0; --m) {
        const int32_t code = UnicodeToCodePageChar(mappings.Get(m).Character, codePage);
        if (code < 0)
          mappings.Delete(m);
        else
          mappings.Get(m).Character = code;
      }
      copy.SaveToStream(bytes[size_t(i)]);
    } else {
      // Written bytes read back to the same bytes, so no copy is needed.
      entry->CmapEncodingSubTable.SaveToStream(bytes[size_t(i)]);
    }
    // Catches equal subtables the comparison above passes over, such as code-page records or those
    // with variation sequences. Empty buffers belong to records that already share and are
    // skipped. Clearing a duplicate keeps it out of the final loop, and next does not advance for
    // it.
    bool shared = false;
    for (int32_t j = 0; j < i && !shared; ++j)
      if (!bytes[size_t(j)].Bytes().isEmpty() && bytes[size_t(j)].Bytes() == bytes[size_t(i)].Bytes()) {
        offsets[size_t(i)] = offsets[size_t(j)];
        bytes[size_t(i)].Clear();
        shared = true;
      }
    if (!shared) {
      offsets[size_t(i)] = next;
      next += uint32_t(bytes[size_t(i)].Size());
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    const TCmapEncodingTableEntry* entry = fMappingTable.Get(i);
    WriteUInt16BE(aStream, entry->PlatFormID);
    WriteUInt16BE(aStream, entry->PlatformSpecificEncodingID);
    WriteUInt32BE(aStream, offsets[size_t(i)]);
  }
  for (int32_t i = 0; i < count; ++i)
    if (!bytes[size_t(i)].Bytes().isEmpty()) {
      // Every distinct subtable goes to the offset its records name, so the buffers left must be
      // written where next placed them.
      aStream.SetPosition(start + offsets[size_t(i)]);
      bytes[size_t(i)].SaveToStream(aStream);
    }
  aStream.SetPosition(start + next);
}

// Adds one character to every subtable that can hold it. The Macintosh code is worked out first,
// and -1 leaves Macintosh subtables out. For a Unicode font the five listed control codes map to
// themselves and others go through Mac Roman; otherwise only 0xF000 to 0xF0FF have a Macintosh
// code, so 0xF041 becomes 0x41.
void TTableCmap::AddCharacterEx(uint16_t aGlyphIndex, int32_t aCodepoint, bool aIsUnicodeFont) {
  int32_t mac = -1;
  if (aIsUnicodeFont) {
    if (aCodepoint == 0 || aCodepoint == 8 || aCodepoint == 9 || aCodepoint == 13 || aCodepoint == 29)
      mac = aCodepoint;
    else
      mac = UnicodeToMacRoman(aCodepoint);
  } else if (aCodepoint >= 0xF000 && aCodepoint <= 0xF0FF) {
    mac = aCodepoint - 0xF000;
  }
  for (int32_t i = 0; i < fMappingTable.Count(); ++i) {
    TCmapEncodingTableEntry* entry = fMappingTable.Get(i);
    TCmapEncodingSubTable& subtable = entry->CmapEncodingSubTable;
    if (entry->PlatFormID == 1) {
      if (mac < 0) continue;
      // Code 240 (the Apple logo) is kept for glyph 0 whatever glyph was given.
      subtable.AddCharacterToGlyphIndexMappings(mac == 240 ? 0 : aGlyphIndex, mac);
    } else if (aCodepoint <= 0xFFFF || subtable.SupportsSupplementaryPlanes()) {
      subtable.AddCharacterToGlyphIndexMappings(aGlyphIndex, aCodepoint);
    }
  }
}

// The subtable stays owned by this table, and null means there is no such record. The pointer
// lasts until its record is removed or the table is loaded again.
TCmapEncodingSubTable* TTableCmap::GetCmapEncodingSubTable(uint16_t aPlatformID, uint16_t aEncodingID) const {
  TCmapEncodingTableEntry* entry = fMappingTable.Exists(aPlatformID, aEncodingID);
  return entry ? &entry->CmapEncodingSubTable : nullptr;
}

// Exactly one subtable is asked: (3,10) above 0xFFFF, else (3,1). U+1F600 is looked up in (3,10)
// and U+0041 in (3,1), with no fallback to the other. A missing subtable gives -1.
int32_t TTableCmap::GetGlyphIndexFromUnicodeCharMapping(int32_t aCodepoint) const {
  const TCmapEncodingSubTable* subtable = GetCmapEncodingSubTable(3, aCodepoint > 0xFFFF ? 10 : 1);
  return subtable ? subtable->GetGlyphIndex(aCodepoint) : -1;
}

int32_t TTableCmap::GetGlyphIndexFromMacCharMapping(int32_t aCode) const {
  const TCmapEncodingSubTable* subtable = GetCmapEncodingSubTable(1, 0);
  return subtable ? subtable->GetGlyphIndex(aCode) : -1;
}

// Takes the code without the symbol base: 0x41 is looked up as 0xF041.
int32_t TTableCmap::GetGlyphIndexFromSymbolCharMapping(int32_t aCode) const {
  const TCmapEncodingSubTable* subtable = GetCmapEncodingSubTable(3, 0);
  return subtable ? subtable->GetGlyphIndex(aCode + 0xF000) : -1;
}

int32_t TTableCmap::GetFirstUnicodeCharMappingFromGlyphIndex(int32_t aGlyph) const {
  const TCmapEncodingSubTable* subtable = GetCmapEncodingSubTable(3, 1);
  return subtable ? subtable->GlyphsFirstMapping(aGlyph) : -1;
}

int32_t TTableCmap::GetFirstSymbolCharMappingFromGlyphIndex(int32_t aGlyph) const {
  const TCmapEncodingSubTable* subtable = GetCmapEncodingSubTable(3, 0);
  if (!subtable) return -1;
  const int32_t code = subtable->GlyphsFirstMapping(aGlyph);
  // Undoes the symbol base, so 0xF041 gives 0x41. Codes below 0xF000, negative results included,
  // pass unchanged.
  return code >= 0xF000 ? code - 0xF000 : code;
}

// Goes from Standard Encoding to Unicode and asks the Windows subtable first, then Macintosh
// Roman. Code 39 is the right quote U+2019; if Windows has no glyph for it, Mac Roman code 213 is
// tried. Glyph 0 counts as an answer and ends the search.
int32_t TTableCmap::GetGlyphIndexFromAdobeStandardEncodingVector(int32_t aCode) const {
  const int32_t unicode = StandardEncodingToUnicode(aCode);
  if (unicode < 0) return -1;
  const int32_t glyph = GetGlyphIndexFromUnicodeCharMapping(unicode);
  if (glyph >= 0) return glyph;
  const int32_t mac = UnicodeToMacRoman(unicode);
  return mac < 0 ? -1 : GetGlyphIndexFromMacCharMapping(mac);
}

// aGlyphIndex is input as well as output: a glyph smaller than its value is refused and the value
// is kept. With 5 passed in, glyph 3 gives false and leaves 5, while glyph 8 gives true and stores
// 8. The caller has to set it beforehand.
bool TTableCmap::GetGlyphIndexFromCharMapping(uint16_t aPlatformID, uint16_t aEncodingID, int32_t aCharacter,
                                              int32_t& aGlyphIndex) const {
  const TCmapEncodingSubTable* subtable = GetCmapEncodingSubTable(aPlatformID, aEncodingID);
  if (!subtable) return false;
  const int32_t glyph = subtable->GetGlyphIndex(aCharacter);
  if (glyph < 0 || glyph < aGlyphIndex) return false;
  aGlyphIndex = glyph;
  return true;
}

// The symbol subtable takes precedence over (3,1). The (3,10) subtable is then asked with the same
// variables, which still hold the first result. With none of the three present the results stay 0,
// 0, -1 and -1.
void TTableCmap::GetMinMaxIndexValues(int32_t& aFirstIndex, int32_t& aLastIndex, int32_t& aFirstCharIndexIndex,
                                      int32_t& aLastCharIndexIndex) const {
  aFirstIndex = 0;
  aLastIndex = 0;
  aFirstCharIndexIndex = -1;
  aLastCharIndexIndex = -1;
  const TCmapEncodingSubTable* first = GetCmapEncodingSubTable(3, 0);
  if (!first) first = GetCmapEncodingSubTable(3, 1);
  if (first) first->GetMinMaxIndexValues(aFirstIndex, aLastIndex, aFirstCharIndexIndex, aLastCharIndexIndex);
  if (const TCmapEncodingSubTable* full = GetCmapEncodingSubTable(3, 10))
    full->GetMinMaxIndexValues(aFirstIndex, aLastIndex, aFirstCharIndexIndex, aLastCharIndexIndex);
}

// Platform in the low 16 bits, encoding in the high 16: (3,1) gives 0x00010003 and (3,10) gives
// 0x000A0003.
uint32_t TTableCmap::GetEncodingEntry(int32_t aIndex) const {
  const TCmapEncodingTableEntry* entry = fMappingTable.Get(aIndex);
  return uint32_t(entry->PlatFormID) | (uint32_t(entry->PlatformSpecificEncodingID) << 16);
}

void TTableCmap::DeleteGlyphMappings(int32_t aGlyphIndex) {
  for (int32_t i = 0; i < fMappingTable.Count(); ++i) fMappingTable.Get(i)->CmapEncodingSubTable.DeleteGlyphMappings(aGlyphIndex);
}

void TTableCmap::InsertGlyphMappings(int32_t aGlyphIndex) {
  for (int32_t i = 0; i < fMappingTable.Count(); ++i) fMappingTable.Get(i)->CmapEncodingSubTable.InsertGlyphMappings(aGlyphIndex);
}

// Like the deletion and insertion above, this has to reach every record, or two subtables would
// give different glyphs for the same character.
void TTableCmap::Swap(int32_t aGlyph1, int32_t aGlyph2) {
  for (int32_t i = 0; i < fMappingTable.Count(); ++i) fMappingTable.Get(i)->CmapEncodingSubTable.Swap(aGlyph1, aGlyph2);
}

bool TTableCmap::RemoveInvalidMappings(int32_t aNumGlyphs) {
  bool removed = false;
  // The call stands before the || so that it runs for each subtable; the other way round, the
  // first removal would skip the rest.
  for (int32_t i = 0; i < fMappingTable.Count(); ++i)
    removed = fMappingTable.Get(i)->CmapEncodingSubTable.RemoveInvalidMappings(aNumGlyphs) || removed;
  return removed;
}

// For each record, last to first, writes a count and then the glyph's characters as 32-bit values.
// No platform or encoding is stored, so LoadGlyphMappingsFromStream needs a table with the same
// records in the same order. A record without the glyph still writes its zero count.
void TTableCmap::SaveGlyphMappingsToStream(TStream& aStream, int32_t aGlyphIndex) const {
  for (int32_t i = fMappingTable.Count() - 1; i >= 0; --i) {
    const TCmapEncodingSubTable& subtable = fMappingTable.Get(i)->CmapEncodingSubTable;
    std::vector<int32_t> characters;
    for (const TCharacterToGlyphIndexMapping& m : subtable.CharacterToGlyphIndexMappings().Items())
      if (m.GlyphIndex == aGlyphIndex) characters.push_back(m.Character);
    // The count field has 16 bits, and the loop below stops at the same limit, so count and data
    // agree.
    WriteUInt16BE(aStream, uint16_t(std::min<size_t>(characters.size(), 0xFFFF)));
    for (size_t c = 0; c < characters.size() && c < 0xFFFF; ++c) WriteUInt32BE(aStream, uint32_t(characters[c]));
  }
}

// Has to walk the records in the same direction as the save. The glyph index is the caller's, so
// the mappings can be attached to another glyph than the one they were saved from.
void TTableCmap::LoadGlyphMappingsFromStream(TStream& aStream, int32_t aGlyphIndex) {
  for (int32_t i = fMappingTable.Count() - 1; i >= 0; --i) {
    TCmapEncodingTableEntry* entry = fMappingTable.Get(i);
    const uint16_t count = ReadUInt16BE(aStream);
    aStream.RequireRemaining(4 * int64_t(count), "cmap glyph mappings");
    for (int c = 0; c < count; ++c)
      entry->CmapEncodingSubTable.AddCharacterToGlyphIndexMappings(uint16_t(aGlyphIndex), int32_t(ReadUInt32BE(aStream)));
  }
}

// Here each mapping carries its platform and encoding, so the receiving font need not have the
// same records. The layout is one 16-bit total and then 8 bytes per mapping: three mappings take 2
// + 24 = 26 bytes.
void TTableCmap::SaveToOtherFontGlyphMappingsToStream(TStream& aStream, int32_t aGlyphIndex) const {
  const int64_t countPos = aStream.Position();
  WriteUInt16BE(aStream, 0);
  uint32_t total = 0;
  for (int32_t i = 0; i < fMappingTable.Count(); ++i) {
    const TCmapEncodingTableEntry* entry = fMappingTable.Get(i);
    for (const TCharacterToGlyphIndexMapping& m : entry->CmapEncodingSubTable.CharacterToGlyphIndexMappings().Items())
      if (m.GlyphIndex == aGlyphIndex && total < 0xFFFF) {
        WriteUInt16BE(aStream, entry->PlatFormID);
        WriteUInt16BE(aStream, entry->PlatformSpecificEncodingID);
        WriteUInt32BE(aStream, uint32_t(m.Character));
        ++total;
      }
  }
  const int64_t end = aStream.Position();
  // The total is known only now; it replaces the zero written first, and the stream then returns
  // to the end of the data.
  aStream.SetPosition(countPos);
  WriteUInt16BE(aStream, uint16_t(total));
  aStream.SetPosition(end);
}

// Replaces all mappings of the symbol subtable; without both subtables nothing changes. Macintosh
// code 65 becomes 0xF041. Mappings to glyph 0 and codes without a Unicode value above 0 are left
// out.
void TTableCmap::CopyFromMacintoshRomanToSymbol() {
  TCmapEncodingSubTable* mac = GetCmapEncodingSubTable(1, 0);
  TCmapEncodingSubTable* symbol = GetCmapEncodingSubTable(3, 0);
  if (!mac || !symbol) return;
  symbol->CharacterToGlyphIndexMappings().Clear();
  symbol->SetSubTableFormat(4);
  for (const TCharacterToGlyphIndexMapping& m : mac->CharacterToGlyphIndexMappings().Items())
    if (m.GlyphIndex != 0 && MacRomanToUnicode(m.Character) > 0)
      symbol->AddCharacterToGlyphIndexMappings(m.GlyphIndex, m.Character + 0xF000);
}

void TTableCmap::ChangePlatform(uint16_t aPlatformID, uint16_t aSourceEncodingID, uint16_t aDestinationEncodingID) {
  // Removed before the new record is added: with equal source and destination encodings, Add would
  // otherwise find the pair and refuse it on platforms other than 1.
  fMappingTable.Remove(aPlatformID, aSourceEncodingID);
  TCmapEncodingSubTable* target = fMappingTable.AddNewPlatform(aPlatformID, aDestinationEncodingID, 4);
  // Looked up only after the removal and the insertion, so it cannot point to a removed record.
  // The new subtable is filled from Macintosh Roman, not from the record just removed.
  const TCmapEncodingSubTable* mac = GetCmapEncodingSubTable(1, 0);
  if (!target || !mac) return;
  for (const TCharacterToGlyphIndexMapping& m : mac->CharacterToGlyphIndexMappings().Items()) {
    const int32_t unicode = MacRomanToUnicode(m.Character);
    if (m.GlyphIndex == 0 || unicode <= 0) continue;
    const bool symbol = aPlatformID == 3 && aDestinationEncodingID == 0;
    // Macintosh code 0x8A is U+00E4: a (3,0) target gets 0xF08A, any other target gets 0x00E4.
    target->AddCharacterToGlyphIndexMappings(m.GlyphIndex, symbol ? m.Character + 0xF000 : unicode);
  }
}

}  // namespace qm
