#pragma once
// A ClassDef table as one glyph-id list per class value, class 0 first.
// Reads both binary formats and writes whichever is smaller (the range
// format on a tie).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "layout/otlf.common.coverage.h"

namespace qm {

class TGlyphClass;

// The glyph ids of one class, in insertion order until sorted; may hold an
// id twice.
class TOTGlyphClass : public TGlyphIdList {
 public:
  void Assign(const TOTGlyphClass& aOther) { fItems = aOther.fItems; }
  void SortClass() { std::sort(fItems.begin(), fItems.end()); }
  std::vector<uint16_t>& MutableItems() { return fItems; }
};

// Position n is class n.
class TOTGlyphClassList {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  TOTGlyphClass& Item(int32_t aIndex);
  const TOTGlyphClass& Item(int32_t aIndex) const;
  void Add() { fItems.emplace_back(); }
  void Clear() { fItems.clear(); }
  void Assign(const TOTGlyphClassList& aOther) { fItems = aOther.fItems; }
  void SortClasses();

 private:
  std::vector<TOTGlyphClass> fItems;
};

class TOTClassDef : public TObjectEx {
  QM_OBJECTEX(TOTClassDef, Exception)

 public:
  // Holds the empty class 0.
  TOTClassDef();

  int32_t ClassCount() const { return fClasses.Count(); }
  int32_t GetClassCount() const { return ClassCount(); }
  // The glyph list of an existing class; raises the list's index error
  // otherwise.
  TGlyphIdList& GetClass(int32_t aIndex);
  const TGlyphIdList& GetClass(int32_t aIndex) const;
  // The first class, from class 0 upwards, that holds the glyph; -1 when
  // none does.
  int32_t ClassOf(int32_t aGlyphId) const;

  // Creates classes 0..aClassId as needed and appends the glyph.
  void AddSingle(int32_t aClassId, uint16_t aGlyphId);
  void ForceValue(int32_t aClassId, uint16_t aGlyphId) { AddSingle(aClassId, aGlyphId); }
  // Creates the class as needed; appends aStart..aEnd unless aEnd < aStart.
  void AddRange(int32_t aClassId, uint16_t aStart, uint16_t aEnd);
  // A new class (numbered ClassCount) with the glyph indexes of the glyph
  // class's glyphs, in its order.
  void AddFromGlyphClass(const TGlyphClass* aClass);
  // A new class (numbered ClassCount) with these glyph ids, in their order.
  void AddFromGlyphIds(const std::vector<uint16_t>& aGlyphIds);
  void ForceClass(int32_t aClassId);
  // Moves the glyph's first occurrence in the old class to the end of the
  // new one; the old class must hold it.
  void MoveToClass(uint16_t aGlyphId, int32_t aOldClass, int32_t aNewClass);

  void Assign(const TOTClassDef& aOther) { fClasses.Assign(aOther.fClasses); }
  // Only the empty class 0 remains.
  void Clear();
  // No class at all, not even class 0.
  void ClearFull() { fClasses.Clear(); }

  // Replaces the content by the ClassDef at the stream position. Raises
  // EOTLFTableReaderException (with the format and the table's position) for
  // an unknown format and for ranges that name more glyphs than a font can
  // hold; a short table raises the stream's read error.
  void LoadFromStream(TStream& aStream);
  // Classes 1 and up (class 0 is never listed). Sorts every class's glyphs
  // on the way. Raises "TOTClassDef.SaveToStream failed." when neither
  // format can express the classes.
  void SaveToStream(TStream& aStream);

 private:
  void EnsureClass(int32_t aClassId);
  // Empty when the format cannot express the classes.
  QByteArray WriteFormat1() const;
  QByteArray WriteFormat2();

  TOTGlyphClassList fClasses;
};

}  // namespace qm
