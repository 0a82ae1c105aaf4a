/*
 * Builds a list of Unicode blocks from "start..end; name" lines, finds the block of a code point
 * and tells whether a code point is assigned. A load fills the list with bare ranges;
 * CalculateBlockSizes then walks the character names and gives each block its counts, its first
 * and last names and the flag saying whether its characters are named one by one.
 * IsUnassignedCodepoint relies on those results, so it should be asked after both steps. It reads
 * the global block and name lists, while the other methods work on their own list.
 */
#include "fontdata/utils.unicode.blocks.h"

#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/types.mapping.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"

#include <QFileInfo>

#include <algorithm>
#include <unordered_map>

namespace qm {

TUnicodeBlocks* UnicodeBlocks = nullptr;

namespace {

int32_t HexOrZero(const QString& aText) { return std::max(ReadHexNumber(Trim(aText)), 0); }

}  // namespace

void TUnicodeBlock::MarkKnownChar(const TUnicodeMapping& aMapping) {
  ++Size;
  // Takes the latest value, not the largest, so characters must arrive in ascending order for
  // LastChar to be the highest.
  LastChar = aMapping.UnicodeValue;
  if (Size == 1) CharNameFirst = aMapping.UnicodeName();
}

void TUnicodeBlock::CalcSizeAndKnown() {
  // Fewer than three names means the list may give just the ends of a range, and the three starts
  // are those of the private use areas. The count then comes from the range: 0xAC00 with LastChar
  // 0xD7A3 gives 11172. Without a last character, EndCode stands in.
  if (Size < 3 || StartCode == 0xE000 || StartCode == 0xF0000 || StartCode == 0x100000) {
    HasKnownUnicodeNames = false;
    CharCount = (LastChar > 0 ? LastChar : EndCode) + 1 - StartCode;
  } else {
    CharCount = Size;
  }
}

// These fixed blocks stay outside fItems, so GetUnicodeBlock never finds them and
// CalculateBlockSizes leaves their sizes alone.
TUnicodeBlocks::TUnicodeBlocks()
    : fSymbolUnicodeBlockBefore(0, 0xEFFF, QStringLiteral("Reserved"), 0),
      fSymbolUnicodeBlock(0xF000, 0xF0FF, QStringLiteral("Symbol"), 224),
      fSymbolUnicodeBlockAfter(0xF100, 0xFFFF, QStringLiteral("Reserved"), 0),
      fNonUnicodeBlock(0, 0xFF, QStringLiteral("ANSI character set"), 256),
      fPRCBlock(0, 0xFFFF, QStringLiteral("Simplified Chinese"), 24068),
      fBig5Block(0, 0xFFFF, QStringLiteral("Traditional Chinese"), 19849),
      fWansungBlock(0, 0xFFFF, QStringLiteral("Korean"), 17364),
      fAdobeWestern2UnicodeBlock(0, 0xF4, QStringLiteral("Adobe Western 2"), 245) {}

void TUnicodeBlocks::Add(int32_t aStart, int32_t aEnd, const QString& aName, int32_t aSize) {
  // Each block is allocated by itself, so pointers given out by the lookups stay valid when more
  // blocks are added.
  fItems.push_back(std::make_unique<TUnicodeBlock>(aStart, aEnd, aName, aSize));
}

void TUnicodeBlocks::LoadFromFile(const QString& aFileName) {
  if (!QFileInfo::exists(aFileName)) {
    // A missing file empties the list instead of leaving the former blocks in place.
    Clear();
    return;
  }
  LoadFromStrings(ReadTextLinesDetect(aFileName));
}

void TUnicodeBlocks::LoadFromStream(TStream& aStream) {
  aStream.SetPosition(0);
  LoadFromStrings(ReadTextLinesDetect(aStream.ReadAll()));
}

void TUnicodeBlocks::LoadFromStrings(const QStringList& aLines) {
  Clear();
  for (const QString& line : aLines) {
    // The try is inside the loop, so a bad line costs only itself. "0000..007F; Basic Latin" adds
    // 0 to 0x7F under the trimmed name.
    try {
      const qsizetype dots = line.indexOf(QLatin1String(".."));
      const QString first = dots < 0 ? line : line.left(dots);
      if (Trim(first).isEmpty() || Trim(first).startsWith(QLatin1Char('#'))) continue;
      // A line without a range and a name is no block (it would shadow the
      // real block of code point 0).
      if (dots < 0) continue;
      const QString rest = line.mid(dots + 2);
      const qsizetype semi = rest.indexOf(QLatin1Char(';'));
      if (semi < 0) continue;
      Add(HexOrZero(first), HexOrZero(TrimLeft(rest.left(semi))), Trim(rest.mid(semi + 1)));
    } catch (const std::exception&) {
      // A bad line is skipped.
    }
  }
}

const TUnicodeBlock* TUnicodeBlocks::GetUnicodeBlock(int32_t aCodepoint) const {
  // Blocks are tried in load order, so the first one wins if ranges overlap.
  for (const auto& block : fItems)
    if (block->Contains(aCodepoint)) return block.get();
  return nullptr;
}

const TUnicodeBlock* TUnicodeBlocks::GetUnicodeBlockByValue(int32_t aCodepoint, const TUnicodeBlock* aCurrent,
                                                            bool aSymbol) const {
  if (aSymbol) {
    // Code point 0 and values above 0xFFFF have no symbol block.
    if (aCodepoint >= 1 && aCodepoint <= 0xEFFF) return &fSymbolUnicodeBlockBefore;
    if (aCodepoint >= 0xF000 && aCodepoint <= 0xF0FF) return &fSymbolUnicodeBlock;
    if (aCodepoint >= 0xF100 && aCodepoint <= 0xFFFF) return &fSymbolUnicodeBlockAfter;
    return nullptr;
  }
  // aCurrent is a hint from the previous lookup: runs of neighbouring characters skip the scan.
  if (aCurrent && aCurrent->Contains(aCodepoint)) return aCurrent;
  return GetUnicodeBlock(aCodepoint);
}

void TUnicodeBlocks::CalculateBlockSizes(const TUnicodeNames& aNames) {
  for (auto& block : fItems) {
    // Set before counting because CalcSizeAndKnown only ever clears it.
    block->HasKnownUnicodeNames = true;
    block->Size = 0;
    block->LastChar = 0;
    block->CharNameFirst.clear();
    block->CharNameLast.clear();
  }
  const TUnicodeBlock* current = nullptr;
  // Each block's last named character, named once at the end: a name is
  // made from its bytes on every ask.
  std::unordered_map<const TUnicodeBlock*, const TUnicodeMapping*> last;
  for (int i = 0; i < aNames.Count(); ++i) {
    const TUnicodeMapping& m = aNames.Items(i);
    // Controls are not counted, so Basic Latin starts at the space and ends at 0x7E, with Size 95.
    if (m.GeneralCategory == TGeneralCategory::gcControl) continue;
    current = GetUnicodeBlockByValue(m.UnicodeValue, current, false);
    if (!current) continue;
    // The blocks are this list's own; only the lookup is const.
    const_cast<TUnicodeBlock*>(current)->MarkKnownChar(m);
    last[current] = &m;
  }
  // A block with a single named character keeps an empty CharNameLast.
  for (const auto& [block, mapping] : last)
    if (block->Size > 1) const_cast<TUnicodeBlock*>(block)->CharNameLast = mapping->UnicodeName();
  for (auto& block : fItems) block->CalcSizeAndKnown();
}

void TUnicodeBlocks::Extend(const TUnicodeBlocks& aSource) {
  // aSource must be another list, as this one is emptied before the source is read. Its blocks
  // must ascend. Blocks ending at 0x7F and starting at 0x100 get a "Reserved" one of 128 between
  // them; nothing is added after the last. Only range, name and Size are copied, not the flag or
  // LastChar.
  Clear();
  int64_t previousEnd = -1;
  for (const auto& block : aSource.fItems) {
    if (block->StartCode > previousEnd + 1) {
      const int32_t start = static_cast<int32_t>(previousEnd + 1);
      const int32_t end = block->StartCode - 1;
      Add(start, end, QStringLiteral("Reserved"), end - start + 1);
    }
    Add(block->StartCode, block->EndCode, block->BlockName, block->Size);
    previousEnd = block->EndCode;
  }
}

bool IsUnassignedCodepoint(int32_t aCodepoint) {
  // Without a block list nothing is reported as unassigned; with one, a code point outside every
  // block is.
  if (!UnicodeBlocks) return false;
  const TUnicodeBlock* block = UnicodeBlocks->GetUnicodeBlock(aCodepoint);
  if (!block) return true;
  if (block->HasKnownUnicodeNames) {
    const TUnicodeMapping* m = UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(aCodepoint) : nullptr;
    // Controls count as unassigned here, and so does everything in such a block while UnicodeNames
    // is null.
    return !m || m->GeneralCategory == TGeneralCategory::gcControl;
  }
  // Without individual names, only what lies past the last known character is unassigned: with
  // LastChar 0xD7A3, 0xD7A4 is and 0xB000 is not. A LastChar of 0 gives false.
  return block->LastChar > 0 && aCodepoint > block->LastChar;
}

}  // namespace qm
