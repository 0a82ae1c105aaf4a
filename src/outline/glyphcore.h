#pragma once
// The glyph as the layers and lookups below the document reach it: its own
// data, held concretely so that loops over glyphs read them without a
// virtual call, and the few questions only the document can answer (its
// character map, colour layers and update brackets), asked per glyph and
// never per point.
//
// The document's TGlyphContainer derives from it and nothing else does, so
// the document turns a core back into its glyph with a static cast.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/characterunit.h"
#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/tagsettings.h"
#include "foundation/utils.exceptions.h"
#include "outline/basicexpression.h"
#include "variations/variations.glyphs.h"

namespace qm {

class TBaseLayer;
class TDrawCanvas;
class TFontCore;
class TGlyphLayers;
class TOutlineBase;
class TOutlineMetrics;
struct TOutlineDrawOptions;
struct TOutlinePositionScaleTransformData;

QM_DECLARE_EXCEPTION(EGlyphContainerException, Exception)

// Why a glyph is in use; recomputed by the usage update, no state, no event.
enum class TGlyphContainerFlag : uint8_t {
  gfOTLFGPOS, gfOTLFGSUB, gfIsCompositeGlyphMember, gfIsColorGlyphMember, gfUsedBy, gfMatch, gfUVS
};
QM_ENUM_LAST(TGlyphContainerFlag, gfUVS)
using TGlyphContainerFlags = TEnumSet<TGlyphContainerFlag>;

// The stored forms count names and notes in 16 bits.
inline constexpr int kMaxGlyphTextLength = 32767;

class TGlyphCore : public TObjectEx, public IVariationGlyph {
 public:
  TGlyphCore(const TGlyphCore&) = delete;
  TGlyphCore& operator=(const TGlyphCore&) = delete;

  TFontCore* FontContainer() const { return fFontCore; }
  int64_t StableId() const { return fStableId; }
  // The position in the document's list; renumbered by the document.
  int32_t GlyphIndex() const final { return fGlyphIndex; }

  const QString& Name() const { return fName; }
  // Cut at the first NUL, LF or CR; a different name marks gsPropertyChanged.
  // Longer than kMaxGlyphTextLength after the cut: refused with an error.
  void SetName(const QString& aValue);
  // Set by every assignment of a name, also of the same one.
  bool NameChanged() const { return fNameChanged; }
  void ResetNameChanged() { fNameChanged = false; }
  // "#<index> <name>"; no index part for a negative index, no name part for an empty name.
  QString DisplayName() const;
  QString GlyphName() const final { return fName; }
  bool IsGlyphCore() const final { return true; }
  TGlyphCore* VariationGlyphContainer() final { return this; }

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
  // Asks the document to delete every character mapped to this glyph.
  virtual void ClearCodePoints() = 0;

  // ---- OpenType class and ligature components
  TGlyphOpenTypeType OTType() const { return fOTType; }
  void SetOTType(TGlyphOpenTypeType aValue);
  TGlyphOpenTypeType OTTypeCalc() const { return fOTTypeCalc; }
  void SetOTTypeCalc(TGlyphOpenTypeType aValue) { fOTTypeCalc = aValue; }
  // The chosen class, or the calculated one when the choice is gotAuto.
  TGlyphOpenTypeType OTTypeUsed() const {
    return fOTType == TGlyphOpenTypeType::gotAuto ? fOTTypeCalc : fOTType;
  }
  // The count a new glyph starts with.
  static constexpr int32_t kNewLigaCompCount = 2;
  int32_t LigaCompCount() const { return fLigaCompCount; }
  void SetLigaCompCount(int32_t aValue);
  int32_t LigaCompCountCalc() const { return fLigaCompCountCalc; }
  void SetLigaCompCountCalc(int32_t aValue) { fLigaCompCountCalc = aValue; }
  // At least 1: the chosen count of a ligature, the calculated one of an
  // automatic ligature.
  int32_t LigaCompCountUsed() const;

  bool AutoAttach() const { return fAutoAttach; }
  void SetAutoAttach(bool aValue);
  // The contour points a font's GDEF attachment list gives the glyph, in
  // ascending order; empty for nearly every glyph.
  virtual const std::vector<uint16_t>& AttachPoints() const = 0;
  virtual void SetAttachPoints(std::vector<uint16_t> aPoints) = 0;

  // ---- questions
  // The first code point is above 0 and a nonspacing mark.
  bool IsMark();
  // The class in use is gotMark, else IsMark.
  bool IsMarkEx();
  // A flag other than GPOS or "used by", a code point above 0, or the
  // .notdef (or unnamed) glyph at index 0.
  bool IsUsed() const;
  // IsUsed but for being another glyph's component or colour layer.
  bool IsUsedOnItsOwn() const;
  // Mapped, a variation sequence's target, or in a substitution.
  bool IsAccessible() const;
  // aGlyphIndex is this glyph's own index, or a layer uses that glyph.
  bool UsesGlyph(int32_t aGlyphIndex) const;

  // The script of the preferred code point, else the combined scripts of
  // the name's ligature parts; ScriptUnknown when none is known.
  virtual TOpenTypeScriptTag ScriptOfGlyph() = 0;
  // Whether this glyph, a mark, may be used with the base aBase (their
  // scripts, by the document's reading of code points and names).
  virtual bool UsedWithScriptOf(TGlyphCore& aBase) = 0;

  // ---- layers
  TGlyphLayers& Layers() const { return *fLayers; }
  // The outline of the main layer; null without one.
  TOutlineBase* MainOutline() const;
  TOutlineMetrics* DefaultMetrics() const;
  // The ink box of the glyph's outline at aLayer (interpolated when needed).
  TDoubleRect BoundingBoxInk(const TBaseLayer* aLayer) const;
  // Cached per update bracket in the states: a component glyph changed, or
  // (HasMemberChanges) a layer of this glyph or a component's changed.
  bool HasChangedDependancy();
  bool HasMemberChanges();
  // Lays out the components by their anchors once per pass, then brings
  // the linked metrics up to date (the document's pass).
  virtual void PositionGlyphMembers() = 0;
  // gdmColorIfAvailable becomes the colour form the glyph has (layers
  // first), else gdmMonochrome; other modes stay.
  virtual TGlyphDrawMode ModeNormalized(TGlyphDrawMode aMode) const = 0;

  // ---- colour: the document's colour layers and palettes, asked per
  // layer drawn or hit-tested
  virtual int32_t ColorLayerCount() const = 0;
  // The glyph of colour layer aIndex; null out of range or without one.
  virtual TGlyphCore* ColorLayerGlyph(int32_t aIndex) const = 0;
  // The union of the colour layers' ink boxes at aLayer's location.
  virtual TDoubleRect ColorLayersBox(const TBaseLayer* aLayer) const = 0;
  // The colour layers (gdmColorCOLR) or the SVG document (gdmColorSVG) in
  // the options' palette; the layers draw nothing without that palette.
  virtual void DrawColorForm(TGlyphDrawMode aMode, TDrawCanvas& aCanvas, const TOutlineDrawOptions& aOptions,
                             const TOutlinePositionScaleTransformData& aData) const = 0;

  // ---- tag
  TTagObject& TagObject() const { return fTagObject; }
  bool HasTag(int aTagIndex) const;

  // ---- metric expressions
  const QString& Expression(TExpressionDestination aMetric) const { return fExpressions[aMetric]; }
  const QString& ExpressionLSB() const { return Expression(TExpressionDestination::edLSB); }
  const QString& ExpressionRSB() const { return Expression(TExpressionDestination::edRSB); }
  const QString& ExpressionAW() const { return Expression(TExpressionDestination::edAW); }
  const QString& ExpressionTSB() const { return Expression(TExpressionDestination::edTSB); }
  const QString& ExpressionBSB() const { return Expression(TExpressionDestination::edBSB); }
  const QString& ExpressionAH() const { return Expression(TExpressionDestination::edAH); }

  // ---- transient states (changed inside an update bracket only)
  TGlyphContainerStates States() const { return fStates; }
  bool HasState(TGlyphContainerState aState) const { return fStates.Contains(aState); }
  // New states = (old with aEnter) without aLeave; the document checks its
  // update bracket.
  virtual void ChangeStates(TGlyphContainerStates aEnter, TGlyphContainerStates aLeave) = 0;
  void AnchorsChanged();
  void AnchorSelectionChanged();
  void SelectionChanged(void* aSender);
  void TypePropertyChanged();
  void TagPropertyChanged();

  // ---- usage flags (no check, no event)
  TGlyphContainerFlags Flags() const { return fFlags; }
  bool HasFlag(TGlyphContainerFlag aFlag) const { return fFlags.Contains(aFlag); }
  void DoFlagChange(TGlyphContainerFlags aEnter, TGlyphContainerFlags aLeave) {
    fFlags = (fFlags + aEnter) - aLeave;
  }
  void ClearFlags() { fFlags.Clear(); }

  // ---- reference counter of the glyph-list set tests
  int32_t ReferenceCount() const { return fReferenceCounter; }
  void Reference() { ++fReferenceCounter; }
  void Dereference() { --fReferenceCounter; }
  void ClearReferences() { fReferenceCounter = 0; }

 protected:
  // The layers are made here; the font's tag settings give the tag object.
  TGlyphCore(TFontCore* aFont, TTagSettings* aTagSettings);
  ~TGlyphCore() override;

  TCharacterSelection fCodepoints;
  TFontCore* fFontCore;
  std::unique_ptr<TGlyphLayers> fLayers;
  // Held in the glyph: the const accessor hands it out, hence mutable.
  mutable TTagObject fTagObject;
  TExpressionTexts fExpressions;
  QString fName;
  int64_t fStableId = 0;
  TGlyphContainerStates fStates;
  int32_t fGlyphIndex = 0;
  int32_t fReferenceCounter = 0;
  int32_t fLigaCompCount = kNewLigaCompCount;
  int32_t fLigaCompCountCalc = 0;
  // The small ones last: the document's glyph fills the padding after them.
  TGlyphContainerFlags fFlags;
  TGlyphOpenTypeType fOTType = TGlyphOpenTypeType::gotAuto;
  TGlyphOpenTypeType fOTTypeCalc = TGlyphOpenTypeType::gotUnassigned;
  bool fAutoAttach = false;
  bool fNameChanged = false;
};

// The glyph core a composite member's glyph is; null for any other kind
// (the members of tests). Cheaper than a dynamic cast, which searches the
// document glyph's bases for the core.
inline TGlyphCore* GlyphCoreOf(IMemberGlyph* aGlyph) {
  return aGlyph && aGlyph->IsGlyphCore() ? static_cast<TGlyphCore*>(aGlyph) : nullptr;
}
inline const TGlyphCore* GlyphCoreOf(const IMemberGlyph* aGlyph) {
  return aGlyph && aGlyph->IsGlyphCore() ? static_cast<const TGlyphCore*>(aGlyph) : nullptr;
}

}  // namespace qm
