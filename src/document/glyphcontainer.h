#pragma once
// One glyph of the document: its name, stable id and index, the code points
// the character map gives it, its OpenType class as chosen and as
// calculated, its usage flags, reference counter and the transient change
// states the document turns into events when an update bracket closes.
//
// A glyph is created by its document and belongs to it for its whole life.
// Its destructor touches nothing but the glyph itself, because glyphs removed
// from the document are freed on the deferred-freeing thread.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/characterunit.h"
#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/types.mapping.h"
#include "foundation/utils.exceptions.h"
#include "geometry/geometry.composites.h"

namespace qm {

class TFontContainer;
class TCharacterContainer;
class TGlyphLayers;
class TOutlineBase;

QM_DECLARE_EXCEPTION(EGlyphContainerException, Exception)

// Why a glyph is in use; recomputed by the usage update, no state, no event.
enum class TGlyphContainerFlag : uint8_t {
  gfOTLFGPOS, gfOTLFGSUB, gfIsCompositeGlyphMember, gfIsColorGlyphMember, gfUsedBy, gfMatch, gfUVS
};
QM_ENUM_LAST(TGlyphContainerFlag, gfUVS)
using TGlyphContainerFlags = TEnumSet<TGlyphContainerFlag>;

class TGlyphContainer : public TObjectEx, public IMemberGlyph {
  QM_OBJECTEX(TGlyphContainer, EGlyphContainerException)

 public:
  // Takes the document's next stable id; a glyph that is not temporary is
  // marked new. The document inserts it (or the caller owns a temporary one).
  TGlyphContainer(TFontContainer* aFontContainer, bool aTemp);
  ~TGlyphContainer() override;
  TGlyphContainer(const TGlyphContainer&) = delete;
  TGlyphContainer& operator=(const TGlyphContainer&) = delete;

  TFontContainer* FontContainer() const { return fFontContainer; }
  int64_t StableId() const { return fStableId; }
  // The position in the document's list; renumbered by the document.
  int32_t GlyphIndex() const override { return fGlyphIndex; }

  const QString& Name() const { return fName; }
  // Cut at the first NUL, LF or CR; a different name marks gsPropertyChanged.
  void SetName(const QString& aValue);
  // Set by every assignment of a name, also of the same one.
  bool NameChanged() const { return fNameChanged; }
  void ResetNameChanged() { fNameChanged = false; }
  // "#<index> <name>"; no index part for a negative index, no name part for an empty name.
  QString DisplayName() const;

  const QString& SortName() const { return fSortName; }
  void SetSortName(const QString& aValue) { fSortName = aValue; }
  int32_t GlyphReorderIndex() const { return fGlyphReorderIndex; }
  void SetGlyphReorderIndex(int32_t aValue) { fGlyphReorderIndex = aValue; }

  // ---- code points (kept by the document's character map only)
  const TCharacterSelection& CodePoints() const { return fCodepoints; }
  int32_t MapCount() const { return fCodepoints.Count(); }
  bool IsMapped() const { return MapCount() > 0; }
  bool MappedToUnicodeCodepoint() const { return IsMapped(); }
  // The smallest code point, -1 without one.
  int32_t FirstCodePoint() const;
  // Sorts the code points (a lasting effect) and answers the first of 32 or
  // more outside the private use area E000..F8FF; else the last examined,
  // where a control code point following 0, 9, 10 or 13 gives way to that
  // earlier one; -1 without code points.
  int32_t PreferredCodePoint();
  // Of the preferred code point; gcUnassigned when the Unicode data lack it.
  TGeneralCategory GeneralCategory();
  // Asks the document to delete every character mapped to this glyph.
  void ClearCodePoints();
  // Every character of the document on one of this glyph's code points.
  void AddCharactersToRange(std::vector<TCharacterContainer*>& aList) const;

  // ---- OpenType class and ligature components
  TGlyphOpenTypeType OTType() const { return fOTType; }
  void SetOTType(TGlyphOpenTypeType aValue);
  TGlyphOpenTypeType OTTypeCalc() const { return fOTTypeCalc; }
  void SetOTTypeCalc(TGlyphOpenTypeType aValue) { fOTTypeCalc = aValue; }
  // The chosen class, or the calculated one when the choice is gotAuto.
  TGlyphOpenTypeType OTTypeUsed() const;
  int32_t LigaCompCount() const { return fLigaCompCount; }
  void SetLigaCompCount(int32_t aValue);
  int32_t LigaCompCountCalc() const { return fLigaCompCountCalc; }
  void SetLigaCompCountCalc(int32_t aValue) { fLigaCompCountCalc = aValue; }
  // At least 1: the chosen count of a ligature, the calculated one of an
  // automatic ligature.
  int32_t LigaCompCountUsed() const;

  bool AutoAttach() const { return fAutoAttach; }
  void SetAutoAttach(bool aValue);
  bool HasValidationIssues() const { return fHasValidationIssues; }
  void SetHasValidationIssues(bool aValue) { fHasValidationIssues = aValue; }

  // ---- questions
  // The first code point is above 0 and a nonspacing mark.
  bool IsMark();
  // The class in use is gotMark, else IsMark.
  bool IsMarkEx();
  // The class in use is gotMark, else the preferred code point is a
  // nonspacing mark or a modifier symbol.
  bool IsMarkOrModifer();
  // A flag other than GPOS or "used by", a code point above 0, or the
  // .notdef (or unnamed) glyph at index 0.
  bool IsUsed() const;
  // Mapped, a variation sequence's target, or in a substitution.
  bool IsAccessible() const;
  // aGlyphIndex is this glyph's own index, or a layer uses that glyph.
  bool UsesGlyph(int32_t aGlyphIndex) const;

  // ---- layers
  TGlyphLayers& Layers() const { return *fLayers; }
  // The outline of the main layer; null without one.
  TOutlineBase* MainOutline() const;

  // ---- the glyph as composite members place it
  QString GlyphName() const override { return fName; }
  // The glyph has no smart axes.
  bool IsSmartComponent() const override { return false; }
  void InvalidateSmartInterpolator() override {}
  // The glyph's layer at the location (its layers' instance).
  std::unique_ptr<TOutlineLayer> InstanceNeededEx(const TBaseLayer* aBaseLayer) override;
  std::unique_ptr<TOutlineLayer> SmartInstanceFromBase(const TOutlineLayer& aBase,
                                                       const TVarCoordinates& aSmartCoordinates) override;

  // ---- transient states (changed inside an update bracket only)
  TGlyphContainerStates States() const { return fStates; }
  bool HasState(TGlyphContainerState aState) const { return fStates.Contains(aState); }
  // New states = (old with aEnter) without aLeave.
  void ChangeStates(TGlyphContainerStates aEnter, TGlyphContainerStates aLeave);
  void MarkChanging();
  void MarkChanged();
  void MarkForDeletion();
  void MarkAnchors();
  void MarkPending();
  // Whether gdPending was set; leaves it.
  bool ConsumePending();
  void AnchorsChanged();
  void AnchorSelectionChanged();
  void SelectionChanged(void* aSender);
  void TypePropertyChanged();
  void ColorPropertyChanged();
  void TagPropertyChanged();
  void InternalPropertyChangedAnchors() {}
  // Empties the states; the end of the outermost bracket does it for every glyph.
  void ResetStates() { fStates.Clear(); }

  // ---- usage flags (no check, no event)
  TGlyphContainerFlags Flags() const { return fFlags; }
  bool HasFlag(TGlyphContainerFlag aFlag) const { return fFlags.Contains(aFlag); }
  void DoFlagChange(TGlyphContainerFlags aEnter, TGlyphContainerFlags aLeave);
  void ClearFlags() { fFlags.Clear(); }

  // ---- reference counter of the glyph-list set tests
  int32_t ReferenceCount() const { return fReferenceCounter; }
  void Reference() { ++fReferenceCounter; }
  void Dereference() { --fReferenceCounter; }
  void ClearReferences() { fReferenceCounter = 0; }

 private:
  friend class TFontContainer;
  friend class TCharacterContainer;

  TCharacterSelection fCodepoints;
  TFontContainer* fFontContainer;
  std::unique_ptr<TGlyphLayers> fLayers;
  QString fName;
  int64_t fStableId = 0;
  QString fSortName;
  TGlyphContainerStates fStates;
  int32_t fGlyphIndex = 0;
  int32_t fGlyphReorderIndex = 0;
  TGlyphContainerFlags fFlags;
  int32_t fReferenceCounter = 0;
  TGlyphOpenTypeType fOTType = TGlyphOpenTypeType::gotAuto;
  int32_t fLigaCompCount = 2;
  int32_t fLigaCompCountCalc = 0;
  TGlyphOpenTypeType fOTTypeCalc = TGlyphOpenTypeType::gotUnassigned;
  bool fHasValidationIssues = false;
  bool fAutoAttach = false;
  bool fNameChanged = false;
};

}  // namespace qm
