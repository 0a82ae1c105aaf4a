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
#include <mutex>
#include <vector>

#include <array>

#include "document/colorglyphs.h"
#include "document/referenceartwork.h"
#include "fontdata/characterunit.h"
#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/tagsettings.h"
#include "fontdata/types.mapping.h"
#include "foundation/classes.streams.h"
#include "foundation/fontoptions.h"
#include "foundation/utils.format.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.slotstore.h"
#include "geometry/geometry.composites.h"
#include "outline/basicexpression.h"
#include "variations/variations.glyphs.h"
#include "variations/variations.locations.h"

namespace qm {

class TFontContainer;
class TFontMasterReferenceList;
class TCharacterContainer;
class TBaseLayer;
class TFontMaster;
class TGlyphLayers;
class TGlyphLayerSelection;
class TOutlineBase;
class TOutlineMetrics;
class TElementSelection;

QM_DECLARE_EXCEPTION(EGlyphContainerException, Exception)

// Why a glyph is in use; recomputed by the usage update, no state, no event.
enum class TGlyphContainerFlag : uint8_t {
  gfOTLFGPOS, gfOTLFGSUB, gfIsCompositeGlyphMember, gfIsColorGlyphMember, gfUsedBy, gfMatch, gfUVS
};
QM_ENUM_LAST(TGlyphContainerFlag, gfUVS)
using TGlyphContainerFlags = TEnumSet<TGlyphContainerFlag>;

QM_ENUM_LAST(TGlyphExportOption, eoReserved8)
using TGlyphExportOptions = TEnumSet<TGlyphExportOption>;

// The stored forms count names and notes in 16 bits.
inline constexpr int kMaxGlyphTextLength = 32767;

// Which layers a layer-anchors chunk covers: each master layer's background,
// or each smart-component layer.
enum class TLayerAnchorSectionKind : uint8_t { lasMasterBackground, lasSmartOwn };
QM_ENUM_LAST(TLayerAnchorSectionKind, lasSmartOwn)

// The class a code point's Unicode data give (glyphcontainer.otclass.cpp).
TGlyphOpenTypeType OTTypeFromCodepoint(int32_t aCodepoint);

// The script last worked out for a glyph, with the name and code points it
// was worked out from. A read compares them and resets nothing, so any
// number of readers share it; a changed name or code point just misses.
// The entry is made by the first store (most glyphs are never asked) and
// guarded by one of a few locks that many glyphs share.
class TGlyphScriptCache {
 public:
  bool Find(const QString& aName, const TIntegerList& aCodepoints, TOpenTypeScriptTag& aScript) const;
  void Store(const QString& aName, const TIntegerList& aCodepoints, TOpenTypeScriptTag aScript);

 private:
  struct TEntry {
    QString Name;
    std::vector<int32_t> Codepoints;
    TOpenTypeScriptTag Script;
  };
  std::unique_ptr<TEntry> fEntry;
};

class TGlyphContainer : public TObjectEx, public IVariationGlyph {
  QM_OBJECTEX(TGlyphContainer, EGlyphContainerException)

 public:
  QM_SLOT_STORE_ALLOCATED(TGlyphContainer)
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
  // Longer than kMaxGlyphTextLength after the cut: refused with an error.
  void SetName(const QString& aValue);
  const QString& GlyphNote() const { return fRare ? fRare->Note : NoText(); }
  // Refused with an error when longer than kMaxGlyphTextLength.
  void SetGlyphNote(const QString& aValue);
  TDateTime LastChange() const { return fLastChange; }
  void SetLastChange(TDateTime aValue) { fLastChange = aValue; }
  TGlyphExportOptions ExportOptions() const { return fExportOptions; }
  void SetExportOptions(TGlyphExportOptions aValue);
  // Computed by the missing-outline check; -1 and empty until then.
  int32_t FallbackCodePoint() const { return fFallbackCodePoint; }
  const QString& FallbackSampleText() const { return fRare ? fRare->FallbackSample : NoText(); }
  void SetFallback(int32_t aCodePoint, const QString& aSampleText);
  // The contour points a font's GDEF attachment list gives the glyph, in
  // ascending order; empty for nearly every glyph.
  const std::vector<uint16_t>& AttachPoints() const;
  void SetAttachPoints(std::vector<uint16_t> aPoints);

  // Makes this glyph a copy of a glyph of another document with the same
  // masters: everything but the code points, stable id, flags, states,
  // index and reference artwork. Components and colour layers take the
  // glyphs at the same indexes of this glyph's document.
  void AssignQM14(const TGlyphContainer& aSource, bool aWithSmartAnchors);
  // The same copy with the master and helper layers copied directly, not
  // through their stream forms; the smart layers still go through theirs.
  void CloneFrom(const TGlyphContainer& aSource, bool aWithSmartAnchors);
  // Set by every assignment of a name, also of the same one.
  bool NameChanged() const { return fNameChanged; }
  TGlyphScriptCache& ScriptCache() const { return fScriptCache; }
  void ResetNameChanged() { fNameChanged = false; }
  // "#<index> <name>"; no index part for a negative index, no name part for an empty name.
  QString DisplayName() const;
  // The name the glyph gets in an exported font (glyphcontainer.releasename.cpp).
  QString ReleaseName();
  // From the main outline's components: "u" forms or their release names
  // joined with "_", a "uni" run when shorter, ".alt" for a single one.
  QString ReleaseNameFromComponents() const;

  const QString& SortName() const { return fRare ? fRare->SortName : NoText(); }
  void SetSortName(const QString& aValue);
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
  // Of this glyph alone, from its code point and the glyphs its name
  // refers to (glyphcontainer.otclass.cpp); the count calculated is reset.
  void InitOTTypeCalc(bool aRecalcOTType);
  // The class composite analysis assumes for the glyph.
  TGlyphOpenTypeType OTTypeComplex();
  // A composite's class and count from its main outline's components.
  void SetOTType2BasedOnCompositeMembers();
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
  // aGlyph's class in use is gotMark, it has mark anchors, or its preferred
  // code point is a nonspacing mark or a modifier symbol; every answer is
  // aGlyph's own. False for null.
  static bool GlyphIsMark(TGlyphContainer* aGlyph);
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
  TGlyphLayerSelection* MainSelection() const;
  TOutlineMetrics* DefaultMetrics() const;
  // A main outline with components, and automatic attachment on.
  bool CanAutoAttach() const;
  // Adds the master of every master layer once.
  void CollectMasters(TFontMasterReferenceList& aFontMasters) const;
  // The ink box of the glyph's outline at aLayer (interpolated when needed).
  TDoubleRect BoundingBoxInk(const TBaseLayer* aLayer) const;
  // Marks this glyph and, through the outline at aLayer, every component
  // glyph not yet marked.
  void MarkGeneric(const TBaseLayer* aLayer);
  // Cached per update bracket in the states: a component glyph changed, or
  // (HasMemberChanges) a layer of this glyph or a component's changed.
  bool HasChangedDependancy();
  bool HasMemberChanges();

  // ---- operations over the glyph's layers (fontcontainer.glyphoperations.cpp)
  // All layers decomposed when the component matrices differ between masters.
  void ConvertVariableComposites();
  void DecomposeHybrids();
  void DeleteOpenContours();
  // Decomposed, cubic curves kept compatible, every contour starting on the
  // curve, single points gone.
  void ForceCubicBezierCurves();
  void ForceQuadraticBezierCurves();
  void ProcessElementsOutOfBounds();
  void RemoveAllOutlines();
  // The main outline's elements only.
  void PerformSingleStroke();
  void PerformDoubleStroke();
  // With aKeepCompatible the layers convert together; otherwise each layer
  // converts with the tolerance and its contours are optimised.
  void SetAllBezierCurves(TBezierCurve aBezierCurve, double aTolerance, bool aKeepCompatible);
  void SetAllBezierCurvesSel(const TElementSelection& aElementSelection, TBezierCurve aBezierCurve);
  void ClearBackground();
  void CopyToBackground();
  void SwapWithBackground();

  // ---- tag
  TTagObject& TagObject() const { return fTagObject; }
  bool HasTag(int aTagIndex) const;

  // ---- metric expressions (stored trimmed; every set marks gsPropertyChanged)
  const QString& Expression(TExpressionDestination aMetric) const { return fExpressions[aMetric]; }
  void SetExpression(TExpressionDestination aMetric, const QString& aValue);
  const QString& ExpressionLSB() const { return Expression(TExpressionDestination::edLSB); }
  const QString& ExpressionRSB() const { return Expression(TExpressionDestination::edRSB); }
  const QString& ExpressionAW() const { return Expression(TExpressionDestination::edAW); }
  const QString& ExpressionTSB() const { return Expression(TExpressionDestination::edTSB); }
  const QString& ExpressionBSB() const { return Expression(TExpressionDestination::edBSB); }
  const QString& ExpressionAH() const { return Expression(TExpressionDestination::edAH); }
  void SetExpressionLSB(const QString& aValue) { SetExpression(TExpressionDestination::edLSB, aValue); }
  void SetExpressionRSB(const QString& aValue) { SetExpression(TExpressionDestination::edRSB, aValue); }
  void SetExpressionAW(const QString& aValue) { SetExpression(TExpressionDestination::edAW, aValue); }
  void SetExpressionTSB(const QString& aValue) { SetExpression(TExpressionDestination::edTSB, aValue); }
  void SetExpressionBSB(const QString& aValue) { SetExpression(TExpressionDestination::edBSB, aValue); }
  void SetExpressionAH(const QString& aValue) { SetExpression(TExpressionDestination::edAH, aValue); }
  void ClearExpressions();
  // Binds the left side bearing and advance width of the main layer to the
  // first component when it carries the use-my-metrics flag, is not
  // transformed and has the same advance width.
  void SetUseMetricsExpressions();
  // The component glyph names of the main outline joined with "+".
  QString ToFormula() const;

  // ---- colour
  // The colour layers, made by the first edit: the const form reads an
  // absent stack as an empty one, so a reader on any thread makes nothing.
  const TColorGlyphs& ColorGlyphs() const { return fColorGlyphs ? *fColorGlyphs : NoColorGlyphs(); }
  TColorGlyphs& EditColorGlyphs();
  TColorGlyphs* ColorGlyphsIfExists() const { return fColorGlyphs.get(); }
  // Made on first use through the non-const form; the const form reads an
  // absent document as an empty one.
  TMemoryStream& ColorSVGDocument();
  const TMemoryStream& ColorSVGDocument() const;
  bool HasColorSVG() const { return fColorSVGDocument && !fColorSVGDocument->Bytes().isEmpty(); }
  bool HasColor() const { return !ColorGlyphs().IsEmpty() || HasColorSVG(); }
  bool UsesColor(int32_t aIndex) const { return ColorGlyphs().UsesColor(aIndex); }
  void ClearColor();
  // Signals a colour change also when there were no layers.
  void ClearColorGlyphs();
  // Drops the colour layers whose glyph is about to be deleted.
  void RemoveDeletedGlyphsFromColor();
  // gdmColorIfAvailable becomes the colour form the glyph has (layers
  // first), else gdmMonochrome; other modes stay.
  TGlyphDrawMode ModeNormalized(TGlyphDrawMode aMode) const;
  // Every master layer becomes one component per colour layer.
  void ConvertCOLRtoMono();
  // The colour layers as an SVG document (cleared first).
  void ConvertCOLRtoSVG(bool aIncludePalette, bool aSingleLine, int32_t aStrokeWidth, int32_t aPaletteIndex);

  // ---- smart components: few glyphs have axes, so the list is made by the
  // first edit; an absent one reads as empty, and no reader makes one.
  const TSmartAxes& SmartAxes() const;
  TSmartAxes& EditSmartAxes();
  // A list read back (a record, an undo step) is kept only when it holds
  // an axis or the glyph already had a list.
  void LoadSmartAxesFromStream(TStream& aStream);

  // ---- reference artwork (not copied by AssignQM14), made as the axes are
  const TReferenceArtworkItems& ReferenceArtwork() const;
  TReferenceArtworkItems& EditReferenceArtwork();

  // ---- stream forms (glyphcontainer.streams.cpp). Readers check every
  // offset and count against the bytes left and raise the project
  // exception naming the glyph and the stream position.
  static constexpr int kGlyphRecordVersion = 24;
  // The glyph record of the project's glyph-outline section (undo steps keep
  // whole glyphs in it too). A name or note over 32767 code units is refused.
  void SaveGlyphToStreamQM14(TStream& aStream);
  void LoadGlyphFromStreamQM14(TStream& aStream, int aVersion);
  // The outline and property records of older projects.
  void LoadGlyphOutlineFromProjectStreamQM13(TStream& aStream, int aVersion);
  void LoadPropertiesFromStreamQM13(TStream& aStream, int aVersion);
  // The glyph-data record of the universal stream (copy and paste).
  void SaveGlyphDataToStream(TStream& aStream);
  void LoadGlyphDataFromStream(TStream& aStream, TGlyphPropertyFlags aGlyphPropertyFlags,
                               TMetricsPropertyFlags aMetricsPropertyFlags, TCharacterPropertyFlag aCharacterFlag);
  // The glyph's layer and anchors at one base layer, and back into a master.
  void SaveInstanceToUniversalStream(TStream& aStream, const TBaseLayer* aBaseLayer);
  void LoadInstanceFromUniversalStream(TStream& aStream, TFontMaster* aMaster, bool aSameFont, double aScale,
                                       TGlyphPropertyFlags aGlyphPropertyFlags,
                                       TMetricsPropertyFlags aMetricsPropertyFlags);
  // Colour layers by glyph index (current) and by glyph name (older, at most
  // 65535 layers); loaders clear first and drop what does not resolve.
  void SaveColorDataToStream(TStream& aStream) const;
  void LoadColorDataFromStream(TStream& aStream);
  void SaveColorDataToStreamCB(TStream& aStream) const;
  void LoadColorDataFromStreamCB(TStream& aStream);
  // BE uint32 byte count and the bytes.
  void ColorSVGDocumentToStreamEx(TStream& aStream) const;
  void ColorSVGDocumentFromStreamEx(TStream& aStream);
  void ColorSVGDocumentFromStream(TStream& aStream, int64_t aCount);
  // Six LE strings: LSB, RSB, AW, TSB, BSB, AH.
  void SaveExpressionsToStream(TStream& aStream) const;
  void LoadExpressionsFromStream(TStream& aStream);
  // Kept in the record for older readers; the layers carry the coordinates.
  void SaveSmartCoordinatesToStream(TStream& aStream) const;
  void LoadSmartCoordinatesFromStream(TStream& aStream);
  void SaveLayerAnchorsChunk(TStream& aStream, TLayerAnchorSectionKind aKind) const;
  void LoadLayerAnchorsChunk(TStream& aStream, TLayerAnchorSectionKind aKind);
  void SaveBackgroundAnchorsToUndoStream(TStream& aStream) const {
    SaveLayerAnchorsChunk(aStream, TLayerAnchorSectionKind::lasMasterBackground);
  }
  void LoadBackgroundAnchorsFromUndoStream(TStream& aStream) {
    LoadLayerAnchorsChunk(aStream, TLayerAnchorSectionKind::lasMasterBackground);
  }

  // ---- the glyph as composite members place it
  QString GlyphName() const override { return fName; }
  // The glyph has smart axes.
  bool IsSmartComponent() const override { return fSmartAxes && fSmartAxes->Count() > 0; }
  void InvalidateSmartInterpolator() override;
  // The glyph's layer at the location (its layers' instance).
  std::unique_ptr<TOutlineLayer> InstanceNeededEx(const TBaseLayer* aBaseLayer) override;
  std::unique_ptr<TOutlineLayer> SmartInstanceFromBase(const TOutlineLayer& aBase,
                                                       const TVarCoordinates& aSmartCoordinates) override;

  // ---- the glyph as the variation model reaches it
  TGlyphContainer* VariationGlyphContainer() override { return this; }
  IVariationFont* VariationFont() const override;
  const TSmartAxes& VariationSmartAxes() const override { return SmartAxes(); }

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
  // Empties the states, the colour layers' and the layers'; the end of the
  // outermost bracket does it for every glyph.
  void ResetStates();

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

  // aDirect: the master and helper layers without their stream forms.
  void AssignFrom(const TGlyphContainer& aSource, bool aWithSmartAnchors, bool aDirect);

  TCharacterSelection fCodepoints;
  TFontContainer* fFontContainer;
  std::unique_ptr<TGlyphLayers> fLayers;
  // The colour stack keeps a pointer into the layers' selection, so it
  // comes after them and goes before them.
  static const TColorGlyphs& NoColorGlyphs();
  std::unique_ptr<TColorGlyphs> fColorGlyphs;
  // The record's artwork, kept as the axes are.
  void LoadReferenceArtwork(TStream& aStream, int aVersion);
  // Once made, kept: a smart interpolator keeps a pointer to the axes.
  std::unique_ptr<TSmartAxes> fSmartAxes;
  std::unique_ptr<TReferenceArtworkItems> fReferenceArtwork;
  // Held in the glyph: the const accessor hands it out, hence mutable.
  mutable TTagObject fTagObject;
  // What few glyphs have, made when the first text is set.
  struct TRareTexts {
    QString Note;
    QString SortName;
    QString FallbackSample;
    std::vector<uint16_t> AttachPoints;
  };
  static const QString& NoText();
  TRareTexts& Rare();
  // The note as read or copied, unchecked as it was stored.
  void StoreNote(const QString& aValue);
  std::unique_ptr<TRareTexts> fRare;
  std::unique_ptr<TMemoryStream> fColorSVGDocument;
  TExpressionTexts fExpressions;
  TGlyphExportOptions fExportOptions{TGlyphExportOption::eoAll};
  TDateTime fLastChange = 0;
  QString fName;
  int64_t fStableId = 0;
  TGlyphContainerStates fStates;
  int32_t fGlyphIndex = 0;
  int32_t fGlyphReorderIndex = 0;
  TGlyphContainerFlags fFlags;
  int32_t fReferenceCounter = 0;
  TGlyphOpenTypeType fOTType = TGlyphOpenTypeType::gotAuto;
  int32_t fLigaCompCount = kNewLigaCompCount;
  int32_t fLigaCompCountCalc = 0;
  TGlyphOpenTypeType fOTTypeCalc = TGlyphOpenTypeType::gotUnassigned;
  bool fHasValidationIssues = false;
  bool fAutoAttach = false;
  bool fNameChanged = false;
  // Beside the flags, where it fills what would be padding.
  int32_t fFallbackCodePoint = -1;
  mutable TGlyphScriptCache fScriptCache;
};

}  // namespace qm
