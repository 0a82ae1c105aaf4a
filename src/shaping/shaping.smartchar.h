#pragma once
// One element of a text to shape (a character, a glyph by stable id, an
// emptied slot, a line break or a placeholder) and the line of them a run is
// built from. The element links to the record shaped from it; the text
// entry's line (TSmartText) owns the elements and implements the line.
#include <QString>
#include <cstdint>

#include "foundation/utils.exceptions.h"

namespace qm {

enum class TCharType : uint8_t { ctChar, ctStableId, ctEmpty, ctNewline, ctPlaceholder };

class TSmartChar : public TObjectEx {
  QM_OBJECTEX(TSmartChar, Exception)

 public:
  TSmartChar(TCharType aType, int32_t aCodePoint, int64_t aStableId)
      : fCharType(aType), fCodePoint(aCodePoint), fStableId(aStableId) {}

  TCharType CharType() const { return fCharType; }
  void SetCharType(TCharType aType) { fCharType = aType; }
  // The code point of a character; -1 for glyph, newline and placeholder elements.
  int32_t CodePoint() const { return fCodePoint; }
  void SetCodePoint(int32_t aCodePoint) { fCodePoint = aCodePoint; }
  int64_t StableId() const { return fStableId; }
  const QString& GlyphName() const { return fGlyphName; }
  void SetGlyphName(const QString& aName) { fGlyphName = aName; }
  // Kept up to date by the line.
  bool InSelection() const { return fInSelection; }
  // What the owner linked to the element (the shaping result made for it); not owned.
  TObjectEx* Destination() const { return fDestination; }
  void SetDestination(TObjectEx* aDestination) { fDestination = aDestination; }

  bool IsCharacter() const { return fCharType == TCharType::ctChar || fCharType == TCharType::ctStableId; }
  // The code point of a character, 13 for a line break, 63 ("?") otherwise.
  int32_t AsUCS4() const;
  // Empties the slot; the rest stays.
  void Clear() { fCharType = TCharType::ctEmpty; }
  // A glyph element when aCodePoint is negative, else a character.
  void Update(int32_t aCodePoint, int64_t aStableId);

 private:
  friend class TSmartText;
  TCharType fCharType;
  int32_t fCodePoint;
  int64_t fStableId;
  QString fGlyphName;
  bool fInSelection = false;
  TObjectEx* fDestination = nullptr;
};

// A line of elements as a run reads it, with the element the cursor stands
// on. Implemented by the text entry's line.
class IShapingText {
 public:
  virtual ~IShapingText() = default;
  virtual int ShapingCount() const = 0;
  virtual TSmartChar* ShapingChar(int aIndex) const = 0;
  // An index from 0 to ShapingCount (after the last element).
  virtual int ShapingCurrent() const = 0;
};

}  // namespace qm
