#pragma once
// Anchors of mark and cursive attachment: one anchor point with its NULL
// state, flags and use counter; the anchors of one glyph for one anchor class
// indexed by ligature component; and the named anchor classes.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.inlinefirst.h"
#include "foundation/utils.exceptions.h"

namespace qm {

using TAnchorFlags = TEnumSet<TAnchorFlag>;

// A plain value without a virtual table: a font holds one per glyph, class
// and master, and most are the single anchor held in place in their list.
class TOTGPOSAnchor {
  // First, so it fills the byte beside IsNULL.
  TAnchorFlags fFlags;

 public:
  TOTGPOSAnchor() = default;

  bool IsNULL = false;
  int16_t XCoord = 0;
  int16_t YCoord = 0;
  // The glyph contour point of an Anchor table in format 2, -1 without one.
  // The project keeps it in its side block, beside the coordinates of the records.
  int32_t AnchorPoint = -1;

  // True when the anchor exists and is not NULL (also asked of nullptr).
  static bool IsValid(const TOTGPOSAnchor* aAnchor) { return aAnchor && !aAnchor->IsNULL; }
  bool IsValid() const { return !IsNULL; }

  // NULL matches NULL whatever the coordinates; otherwise equal coordinates
  // and contour points.
  bool Matches(const TOTGPOSAnchor& aOther) const;
  // NULL state, coordinates and contour point; flags and the counter stay.
  void Assign(const TOTGPOSAnchor& aSource);

  // The binary Anchor table: format, X, Y; format 2 also its contour point.
  void LoadFromStreamInternal(TStream& aStream);
  // Format 1: 6 bytes.
  void SaveToStream(TStream& aStream) const;
  // A NULL byte, then the binary Anchor table.
  void LoadFromStreamProject(TStream& aStream);
  // A NULL byte and X, Y as 32-bit floats (rounded halves to even on loading).
  void SaveToStreamQM14(TStream& aStream) const;
  void LoadFromStreamQM14(TStream& aStream);

  int32_t RefCount() const { return fRefCount; }
  void Ref() { ++fRefCount; }
  void ClearReferences() { fRefCount = 0; }

  // Unless locked: each coordinate rounded (halves to even) after the move.
  void Move(double aDiffX, double aDiffY);
  void Move(const TPoint& aDiff) { Move(aDiff.X, aDiff.Y); }
  // The point through the matrix's affine part, unless locked or (with
  // aInheritedOnly) not attached automatically.
  void TransMatrix(const TCM& aMatrix, bool aInheritedOnly);
  TPoint Diff(const TOTGPOSAnchor& aOther) const;
  bool SameCoord(int16_t aX, int16_t aY) const { return !IsNULL && XCoord == aX && YCoord == aY; }

  TAnchorFlags Flags() const { return fFlags; }
  bool Locked() const { return fFlags.Contains(TAnchorFlag::afLocked); }
  bool UsedBy() const { return fFlags.Contains(TAnchorFlag::afUsedBy); }
  bool AutoAttach() const { return fFlags.Contains(TAnchorFlag::afInherited); }
  bool WasInherited() const { return fFlags.Contains(TAnchorFlag::afWasInherited); }
  void Lock(bool aLock);
  void AutoAttached() { fFlags.Include(TAnchorFlag::afInherited); }
  void UsedByOther() { fFlags.Include(TAnchorFlag::afUsedBy); }
  // An automatic attachment is remembered as inherited; everything else goes.
  void ClearInternalFlags();

 private:
  int32_t fRefCount = 0;
};
static_assert(sizeof(TOTGPOSAnchor) == 16, "an anchor is 16 bytes");

// A glyph's anchors of one class, indexed by ligature component; missing
// components are NULL anchors. The first anchor is held in place (most lists
// hold one); an anchor keeps its address while the list grows.
class TOTGPOSAnchorList {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  TOTGPOSAnchor* Item(int32_t aIndex) const;
  TOTGPOSAnchor* Add();
  void Delete(int32_t aIndex);
  void Clear() { fItems.Clear(); }

  bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  // aAnchor receives the entry at a valid index (NULL or not).
  bool ValidAnchor(int32_t aIndex, TOTGPOSAnchor*& aAnchor) const;
  bool ValidAnchor(int32_t aIndex) const;
  TOTGPOSAnchor* FindAnchor(int32_t aIndex) const;
  // Grows the list with NULL anchors as needed; the entry becomes non-NULL.
  TOTGPOSAnchor* ForceAnchor(int32_t aIndex);
  void DeleteAnchor(int32_t aIndex);
  // Drops NULL anchors from the end.
  void Compact();
  bool ContainsExistingAnchors() const;
  bool Matches(const TOTGPOSAnchorList& aOther) const;
  void Assign(const TOTGPOSAnchorList& aSource);

  void LockAnchors(bool aLock);
  void ClearReferences();
  void ClearInternalFlags();
  void ReferenceAnchor(int32_t aComponentIndex);
  void RemoveInheritedAnchors();
  void TransMatrix(const TCM& aMatrix, bool aInheritedOnly);

  // Count and bare binary anchors (all non-NULL), clearing first.
  void LoadFromStreamLegacyV2(TStream& aStream);
  // Appends one bare binary anchor.
  void LoadFromStreamLegacyV1(TStream& aStream);
  // Count and anchors in the older project form, clearing first.
  void LoadFromStream(TStream& aStream);
  void SaveToStreamQM14(TStream& aStream) const;
  // Appends; the list is not cleared first.
  void LoadFromStreamQM14(TStream& aStream);

 private:
  // The const queries hand out anchors for editing.
  mutable TInlineFirstList<TOTGPOSAnchor> fItems;
};

// A named anchor class of the font.
class TAnchorClass {
 public:
  // Named "Anchor_" and the serial as eight upper-case hexadecimal digits;
  // the serial comes from a per-font counter, so names repeat run to run.
  explicit TAnchorClass(uint32_t aSerial);
  virtual ~TAnchorClass() = default;

  bool IsCursive() const { return fIsCursive; }
  const QString& Name() const { return fName; }
  void SetName(const QString& aName) { fName = aName; }
  int32_t RefCount() const { return fRefCount; }
  void Reference() { ++fRefCount; }
  void ClearReferences() { fRefCount = 0; }
  // "Entry"/"Exit" for the cursive class, "Mark"/"Base" for any other.
  QString TypeName(bool aMark) const;
  void ForceValidName();

  int32_t Id = 0;

  static QString DefaultName(uint32_t aSerial);

 protected:
  bool fIsCursive = false;
  QString fName;
  int32_t fRefCount = 0;
};

// The font's one cursive class: Id -1, named "Cursive".
class TAnchorClassCursive : public TAnchorClass {
 public:
  TAnchorClassCursive();
};

}  // namespace qm
