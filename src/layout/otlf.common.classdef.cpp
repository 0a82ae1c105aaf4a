/*
 * Converts between the binary ClassDef table and one glyph list per class. Loading reads the
 * records as one block, adds up what they name before expanding them, and then fills the lists
 * through AddSingle and AddRange, which create missing classes on the way. Saving encodes both
 * formats in memory, where an empty byte array means that the format cannot hold these classes,
 * and writes one of the results. Both encoders start at class 1, so glyphs listed in class 0 are
 * lost in a save and come back as unlisted. Adding a class can reallocate the outer list, so
 * references to a class must be taken after that.
 */
#include "layout/otlf.common.classdef.h"

#include <QByteArray>

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/otlf.common.rangelist.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.readbudget.h"

namespace qm {

namespace {

// No font has more glyphs than a 16-bit id can name.
constexpr int64_t kMaxClassDefGlyphs = 65536;

// Writes big-endian and moves the caller's pointer on by two bytes. Bits above the low 16 are
// dropped, so counts have to be checked before they get here.
void PutWord(uint8_t*& aAt, uint32_t aValue) {
  *aAt++ = uint8_t((aValue >> 8) & 0xFF);
  *aAt++ = uint8_t(aValue & 0xFF);
}

// aIndex counts words, not bytes: index 3 reads bytes 6 and 7. There is no bounds check; callers
// stay below the word count they gave to ReadBlock.
uint16_t WordAt(const QByteArray& aBlock, int64_t aIndex) {
  const auto* p = reinterpret_cast<const uint8_t*>(aBlock.constData()) + 2 * aIndex;
  return uint16_t((uint16_t(p[0]) << 8) | p[1]);
}

QByteArray ReadBlock(TStream& aStream, int64_t aWords) {
  TLayoutReadBudget::RequireRecords(aStream, aWords, 2, "ClassDef table");
  // The largest request is 3 * 65535 words, 393,210 bytes, so the int cast cannot overflow.
  QByteArray block(int(2 * aWords), Qt::Uninitialized);
  if (aWords > 0) aStream.ReadBuffer(block.data(), block.size());
  return block;
}

}  // namespace

TOTGlyphClass& TOTGlyphClassList::Item(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)];
}

const TOTGlyphClass& TOTGlyphClassList::Item(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)];
}

void TOTGlyphClassList::SortClasses() {
  for (TOTGlyphClass& c : fItems) c.SortClass();
}

TOTClassDef::TOTClassDef() { fClasses.Add(); }

TGlyphIdList& TOTClassDef::GetClass(int32_t aIndex) { return fClasses.Item(aIndex); }

const TGlyphIdList& TOTClassDef::GetClass(int32_t aIndex) const { return fClasses.Item(aIndex); }

int32_t TOTClassDef::ClassOf(int32_t aGlyphId) const {
  // Checked before the cast below, which would turn 65536 into glyph 0 and answer that glyph's
  // class.
  if (aGlyphId < 0 || aGlyphId > 65535) return -1;
  for (int32_t c = 0; c < fClasses.Count(); ++c)
    if (fClasses.Item(c).IndexOf(uint16_t(aGlyphId)) >= 0) return c;
  return -1;
}

// Classes in between are created empty: class 5 on a fresh object adds classes 1 to 5. References
// to classes taken before the call may dangle after it.
void TOTClassDef::EnsureClass(int32_t aClassId) {
  if (aClassId < 0) RaiseListIndexError(aClassId);
  while (fClasses.Count() <= aClassId) fClasses.Add();
}

void TOTClassDef::AddSingle(int32_t aClassId, uint16_t aGlyphId) {
  EnsureClass(aClassId);
  fClasses.Item(aClassId).Add(aGlyphId);
}

void TOTClassDef::AddRange(int32_t aClassId, uint16_t aStart, uint16_t aEnd) {
  EnsureClass(aClassId);
  // The class exists by now, even when the range is reversed and adds no glyph.
  if (aEnd < aStart) return;
  auto& items = fClasses.Item(aClassId).MutableItems();
  items.reserve(items.size() + size_t(aEnd - aStart + 1));
  // The counter is wider than 16 bits so that a range ending at 65535 can end; a 16-bit one would
  // wrap to 0 and loop forever.
  for (uint32_t g = aStart; g <= aEnd; ++g) items.push_back(uint16_t(g));
}

// The ids must not come from a class of this same object, as adding the new class may move that
// list before it is copied.
void TOTClassDef::AddFromGlyphIds(const std::vector<uint16_t>& aGlyphIds) {
  fClasses.Add();
  fClasses.Item(fClasses.Count() - 1).MutableItems() = aGlyphIds;
}

void TOTClassDef::AddFromGlyphClass(const TGlyphClass* aClass) {
  // The ids go straight into the new class, room made once.
  fClasses.Add();
  std::vector<uint16_t>& ids = fClasses.Item(fClasses.Count() - 1).MutableItems();
  ids.clear();
  ids.reserve(size_t(aClass->GlyphCount()));
  aClass->GetGlyphIdList(ids);
}

void TOTClassDef::ForceClass(int32_t aClassId) { EnsureClass(aClassId); }

void TOTClassDef::MoveToClass(uint16_t aGlyphId, int32_t aOldClass, int32_t aNewClass) {
  if (aOldClass == aNewClass) return;
  TOTGlyphClass& oldClass = fClasses.Item(aOldClass);
  const int32_t at = oldClass.IndexOf(aGlyphId);
  // A glyph the old class lacks gives index -1 and fails here, before the new class is created, so
  // the lists stay as they were.
  CheckListIndex(at, oldClass.Count());
  EnsureClass(aNewClass);
  // The old class is looked up again because EnsureClass may have reallocated the list and left
  // oldClass dangling.
  auto& items = fClasses.Item(aOldClass).MutableItems();
  items.erase(items.begin() + at);
  fClasses.Item(aNewClass).Add(aGlyphId);
}

void TOTClassDef::Clear() {
  fClasses.Clear();
  fClasses.Add();
}

void TOTClassDef::LoadFromStream(TStream& aStream) {
  // The old content goes before anything is read, so a failed load does not bring it back.
  Clear();
  const int64_t start = aStream.Position();
  const uint16_t format = ReadUInt16BE(aStream);
  if (format == 1) {
    const uint16_t startGlyph = ReadUInt16BE(aStream);
    const uint16_t count = ReadUInt16BE(aStream);
    const QByteArray values = ReadBlock(aStream, count);
    // A value of 0 is stored too: ClassOf then answers 0 for that glyph, but -1 for one outside
    // the array.
    for (int32_t i = 0; i < count; ++i) AddSingle(WordAt(values, i), uint16_t(startGlyph + i));
  } else if (format == 2) {
    const uint16_t rangeCount = ReadUInt16BE(aStream);
    const QByteArray ranges = ReadBlock(aStream, 3 * int64_t(rangeCount));
    // Ranges may overlap, so a small table could name billions of ids. The sum is taken before any
    // list grows: 10..14 and 20..20 make 6 ids, charged as 12 bytes.
    int64_t total = 0;
    for (int32_t r = 0; r < rangeCount; ++r) {
      const uint16_t first = WordAt(ranges, 3 * r);
      const uint16_t last = WordAt(ranges, 3 * r + 1);
      if (last >= first) total += int64_t(last) - first + 1;
    }
    if (total > kMaxClassDefGlyphs)
      throw EOTLFTableReaderException(QStringLiteral("ClassDef ranges name more glyphs than a font can hold"), 2,
                                      start);
    TLayoutReadBudget::Charge(2 * total, "ClassDef table", start);
    for (int32_t r = 0; r < rangeCount; ++r) {
      const uint16_t first = WordAt(ranges, 3 * r);
      const uint16_t last = WordAt(ranges, 3 * r + 1);
      if (last < first) {
        LogWarning(QStringLiteral("- TOTClassDef.ReadFormat2 -> vPivot^.Start > vPivot^.EndGlyph"));
        // Skipping here also keeps the class from being created, which AddRange would do even for
        // a reversed range.
        continue;
      }
      AddRange(WordAt(ranges, 3 * r + 2), first, last);
    }
  } else {
    // A silent empty ClassDef would put every glyph of a class-based rule
    // into class 0; the subtable is refused instead.
    throw EOTLFTableReaderException(SafeFormat(QStringLiteral("Unsupported classtable version %u"), {format}),
                                    format, start);
  }
}

// The array spans the lowest to the highest listed glyph. Glyphs 10 and 14 give first 10, count 5
// and 16 bytes, with zeros for 11 to 13, which means class 0.
QByteArray TOTClassDef::WriteFormat1() const {
  int32_t first = 65536, last = -1;
  for (int32_t c = 1; c < fClasses.Count(); ++c)
    for (uint16_t glyph : fClasses.Item(c).Items()) {
      first = std::min<int32_t>(first, glyph);
      last = std::max<int32_t>(last, glyph);
    }
  if (last < 0) return {};
  const int32_t count = last - first + 1;
  // The count field has 16 bits, so a span from glyph 0 to 65535, 65536 values, does not fit.
  if (count > 65535 || fClasses.Count() - 1 > 65535) return {};
  QByteArray out(6 + 2 * count, '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  p[1] = 1;
  p[2] = uint8_t(first >> 8);
  p[3] = uint8_t(first & 0xFF);
  p[4] = uint8_t(count >> 8);
  p[5] = uint8_t(count & 0xFF);
  uint8_t* values = p + 6;
  // Classes in increasing order, each glyph taking the first class that
  // lists it; a value still 0 was never set, as no class here is 0.
  for (int32_t c = 1; c < fClasses.Count(); ++c)
    for (uint16_t glyph : fClasses.Item(c).Items()) {
      uint8_t* value = values + 2 * (glyph - first);
      if (value[0] != 0 || value[1] != 0) continue;
      value[0] = uint8_t(c >> 8);
      value[1] = uint8_t(c & 0xFF);
    }
  return out;
}

QByteArray TOTClassDef::WriteFormat2() {
  fClasses.SortClasses();
  TClassRangeList ranges;
  for (int32_t c = 1; c < fClasses.Count(); ++c) {
    const TOTGlyphClass& glyphs = fClasses.Item(c);
    if (glyphs.Count() == 0) continue;
    // Set before Assign, so that the ranges made from this class carry its number, written below
    // as Data.
    ranges.ClassId = c;
    ranges.Assign(glyphs);
  }
  ranges.SortByRange();
  if (ranges.Count() > 65535 || fClasses.Count() - 1 > 65535) return {};
  // Its size is known: the words go straight into it.
  QByteArray out(qsizetype(4 + 6 * int64_t(ranges.Count())), Qt::Uninitialized);
  auto* at = reinterpret_cast<uint8_t*>(out.data());
  PutWord(at, 2);
  PutWord(at, uint32_t(ranges.Count()));
  // Starts at -1 so that a range beginning at glyph 0 passes the overlap test. With 5..8 in class
  // 1 and 8 in class 2, the second range starts at 8, not above the previous end 8, and the format
  // is given up; format 1 can still write glyph 8 as class 1.
  int32_t previousEnd = -1;
  for (const TGlyphRangeEntry& range : ranges.Items()) {
    // Overlapping classes cannot be told apart in ranges.
    if (range.StartGlyph <= previousEnd) return {};
    PutWord(at, uint32_t(range.StartGlyph));
    PutWord(at, uint32_t(range.EndGlyph));
    PutWord(at, uint32_t(range.Data));
    previousEnd = range.EndGlyph;
  }
  return out;
}

void TOTClassDef::SaveToStream(TStream& aStream) {
  const QByteArray format1 = WriteFormat1();
  const QByteArray format2 = WriteFormat2();
  const QByteArray* chosen = nullptr;
  if (!format1.isEmpty() && !format2.isEmpty())
    chosen = format1.size() < format2.size() ? &format1 : &format2;
  else if (!format1.isEmpty())
    chosen = &format1;
  else if (!format2.isEmpty())
    chosen = &format2;
  // Reached when both encoders gave up, for instance when classes overlap and also span 65536
  // glyphs. Having no classes to list is no failure, as format 2 then yields its four header
  // bytes.
  if (chosen == nullptr) RaiseError(QStringLiteral("TOTClassDef.SaveToStream failed."));
  aStream.WriteBuffer(chosen->constData(), chosen->size());
}

}  // namespace qm
