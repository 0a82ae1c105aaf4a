#pragma once
// The Unicode blocks of Blocks.txt with per-block counts of the characters
// UnicodeData.txt names, the pseudo-blocks of symbol fonts and legacy
// encodings, and the test whether a code point has a character at all.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class TStream;
class TUnicodeMapping;
class TUnicodeNames;

class TUnicodeBlock {
 public:
  TUnicodeBlock() = default;
  TUnicodeBlock(int32_t aStart, int32_t aEnd, const QString& aName, int32_t aSize = 0)
      : StartCode(aStart), EndCode(aEnd), BlockName(aName), Size(aSize) {}

  int32_t StartCode = 0;
  int32_t EndCode = 0;
  QString BlockName;
  int32_t Size = 0;      // named characters found while counting; fixed for pseudo-blocks
  int32_t LastChar = 0;  // the highest named code point found (0 when none)
  QString CharNameFirst;
  QString CharNameLast;
  int32_t CharCount = 0;  // the number of characters the block is shown with
  bool HasKnownUnicodeNames = false;

  // 1 when the end lies before the start.
  int32_t BlockSize() const { return EndCode < StartCode ? 1 : EndCode - StartCode + 1; }
  bool Contains(int32_t aCodepoint) const { return aCodepoint >= StartCode && aCodepoint <= EndCode; }
  // Counts a named character; the first one names CharNameFirst (the list
  // names CharNameLast once it has counted them all).
  void MarkKnownChar(const TUnicodeMapping& aMapping);
  void CalcSizeAndKnown();
};

class TUnicodeBlocks {
 public:
  TUnicodeBlocks();

  void LoadFromFile(const QString& aFileName);
  void LoadFromStream(TStream& aStream);
  void LoadFromStrings(const QStringList& aLines);

  int Count() const { return static_cast<int>(fItems.size()); }
  TUnicodeBlock& Items(int aIndex) { return *fItems.at(static_cast<size_t>(aIndex)); }
  const TUnicodeBlock& Items(int aIndex) const { return *fItems.at(static_cast<size_t>(aIndex)); }
  void Clear() { fItems.clear(); }
  void Add(int32_t aStart, int32_t aEnd, const QString& aName, int32_t aSize = 0);

  // The first block in list order holding the code point (a linear scan); null when none.
  const TUnicodeBlock* GetUnicodeBlock(int32_t aCodepoint) const;
  // With aSymbol one of the symbol pseudo-blocks; otherwise aCurrent when
  // it holds the code point, else GetUnicodeBlock.
  const TUnicodeBlock* GetUnicodeBlockByValue(int32_t aCodepoint, const TUnicodeBlock* aCurrent,
                                              bool aSymbol) const;
  void CalculateBlockSizes(const TUnicodeNames& aNames);
  // This list as a copy of the source's blocks with "Reserved" blocks in the gaps.
  void Extend(const TUnicodeBlocks& aSource);

  const TUnicodeBlock& SymbolUnicodeBlockBefore() const { return fSymbolUnicodeBlockBefore; }
  const TUnicodeBlock& SymbolUnicodeBlock() const { return fSymbolUnicodeBlock; }
  const TUnicodeBlock& SymbolUnicodeBlockAfter() const { return fSymbolUnicodeBlockAfter; }
  const TUnicodeBlock& NonUnicodeBlock() const { return fNonUnicodeBlock; }
  const TUnicodeBlock& PRCBlock() const { return fPRCBlock; }
  const TUnicodeBlock& Big5Block() const { return fBig5Block; }
  const TUnicodeBlock& WansungBlock() const { return fWansungBlock; }
  const TUnicodeBlock& AdobeWestern2UnicodeBlock() const { return fAdobeWestern2UnicodeBlock; }

 private:
  std::vector<std::unique_ptr<TUnicodeBlock>> fItems;
  TUnicodeBlock fSymbolUnicodeBlockBefore;
  TUnicodeBlock fSymbolUnicodeBlock;
  TUnicodeBlock fSymbolUnicodeBlockAfter;
  TUnicodeBlock fNonUnicodeBlock;
  TUnicodeBlock fPRCBlock;
  TUnicodeBlock fBig5Block;
  TUnicodeBlock fWansungBlock;
  TUnicodeBlock fAdobeWestern2UnicodeBlock;
};

extern TUnicodeBlocks* UnicodeBlocks;

// False when UnicodeBlocks does not exist; true when no block holds the code
// point, or the character data does not list it (or lists a control) in a
// block whose names are known, or it lies past the last assigned one.
bool IsUnassignedCodepoint(int32_t aCodepoint);

}  // namespace qm
