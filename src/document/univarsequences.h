#pragma once
// The font's Unicode variation sequences: a base character and a variation
// selector that together name the glyph to show (the cmap format 14 sense).
// An owning list in insertion order; duplicates are allowed.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TFontContainer;
class TGlyphContainer;

class TUniVarSequence {
 public:
  TUniVarSequence(int32_t aBase, int32_t aSelector, TGlyphContainer* aGlyph)
      : Base(aBase), Selector(aSelector), Glyph(aGlyph) {}
  bool IsSame(int32_t aBase, int32_t aSelector) const { return Base == aBase && Selector == aSelector; }

  int32_t Base;
  int32_t Selector;
  TGlyphContainer* Glyph;  // of the same document, not owned
};

class TUniVarSequences {
 public:
  explicit TUniVarSequences(TFontContainer* aFontContainer) : fFontContainer(aFontContainer) {}
  TUniVarSequences(const TUniVarSequences&) = delete;
  TUniVarSequences& operator=(const TUniVarSequences&) = delete;

  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  // Raises EListError outside the list.
  TUniVarSequence* Get(int32_t aIndex) const;
  void Clear() { fItems.clear(); }
  void Delete(int32_t aIndex);

  // No check for duplicates or validity.
  TUniVarSequence* AddSequence(int32_t aBase, int32_t aSelector, TGlyphContainer* aGlyph);
  bool Exists(int32_t aBase, int32_t aSelector) const;
  // The glyph of the first entry of the pair that names one; nullptr when none.
  TGlyphContainer* VariationGlyph(int32_t aBase, int32_t aSelector) const;
  // Drops every entry whose glyph is marked for deletion.
  void DeleteMarkedGlyphs();
  // Entries of this document's glyphs at the source glyphs' indexes; the two
  // documents must have the same glyph order (EListError otherwise).
  void Assign(const TUniVarSequences& aSource);
  // By base, then selector.
  void SortByBase();

  // Big-endian: the count, then base, selector and glyph index per entry.
  void SaveToStream(TStream& aStream) const;
  // Both lists write the same bytes (so the same entries in the same order).
  bool EqualsBinary(const TUniVarSequences& aOther) const;

  // The text form of the sequence dialog: two comment lines, then one line
  // "<base> <selector> <glyph name>" per entry, the code points in the chosen
  // notation. Reading clears the list and takes each line apart at single
  // blanks; it skips, without a message, comment lines, lines that begin
  // with a blank or hold two in a row, and lines that do not parse or name
  // no glyph of the font. Text after the glyph name is ignored. "$" and "0x"
  // read as hexadecimal in every notation, bare digits as hexadecimal under
  // the bare notation and as decimal under the others.
  void LoadFromFile(const QString& aFileName);
  void SaveToFile(const QString& aFileName) const;

 private:
  TFontContainer* fFontContainer;
  std::vector<std::unique_ptr<TUniVarSequence>> fItems;
};

}  // namespace qm
