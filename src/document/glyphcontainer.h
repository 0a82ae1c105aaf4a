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
#include "document/glyphlists.h"
#include "document/referenceartwork.h"
#include "fontdata/characterunit.h"
#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/tagsettings.h"
#include "fontdata/types.mapping.h"
#include "foundation/classes.streams.h"
#include "foundation/fontoptions.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "foundation/utils.slotstore.h"
#include "geometry/geometry.composites.h"
#include "outline/basicexpression.h"
#include "outline/glyphcore.h"
#include "outline/glyphreflist.h"
#include "outline/outlinebase.h"
#include "variations/variations.glyphs.h"
#include "variations/variations.locations.h"

namespace qm {

class TFontContainer;
class TFontMasterReferenceList;
class TCharacterContainer;
class TBaseLayer;
class TComponentBoundCheck;
class TFontMaster;
class TGlyphLayers;
class TGlyphLayerSelection;
class TOutlineBase;
class TOutlineMetrics;
class TElementSelection;

QM_ENUM_LAST(TGlyphExportOption, eoReserved8)
using TGlyphExportOptions = TEnumSet<TGlyphExportOption>;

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

class TGlyphContainer final : public TGlyphCore {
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
  const std::vector<uint16_t>& AttachPoints() const override;
  void SetAttachPoints(std::vector<uint16_t> aPoints) override;

  // Makes this glyph a copy of a glyph of another document with the same
  // masters: everything but the code points, stable id, flags, states,
  // index and reference artwork. Components and colour layers take the
  // glyphs at the same indexes of this glyph's document.
  void AssignQM14(const TGlyphContainer& aSource, bool aWithSmartAnchors);
  // The same copy with the master and helper layers copied directly, not
  // through their stream forms; the smart layers still go through theirs.
  // With coShare the masters' outlines share aSource's elements until one
  // side changes them (TOutlineBase::CloneFrom).
  void CloneFrom(const TGlyphContainer& aSource, bool aWithSmartAnchors,
                 TCloneOutlines aOutlines = TCloneOutlines::coCopy);
  TGlyphScriptCache& ScriptCache() const { return fScriptCache; }
  // The name the glyph gets in an exported font (glyphcontainer.releasename.cpp).
  QString ReleaseName();

  const QString& SortName() const { return fRare ? fRare->SortName : NoText(); }
  void SetSortName(const QString& aValue);
  int32_t GlyphReorderIndex() const { return fGlyphReorderIndex; }
  void SetGlyphReorderIndex(int32_t aValue) { fGlyphReorderIndex = aValue; }

  // ---- code points (kept by the document's character map only)
  // Of the preferred code point; gcUnassigned when the Unicode data lack it.
  TGeneralCategory GeneralCategory();
  void ClearCodePoints() override;
  // Every character of the document on one of this glyph's code points.
  void AddCharactersToRange(std::vector<TCharacterContainer*>& aList) const;

  // ---- OpenType class and ligature components
  // Of this glyph alone, from its code point and the glyphs its name
  // refers to (glyphcontainer.otclass.cpp); the count calculated is reset.
  void InitOTTypeCalc(bool aRecalcOTType);
  // The class composite analysis assumes for the glyph.
  TGlyphOpenTypeType OTTypeComplex();
  // A composite's class and count from its main outline's components.
  void SetOTType2BasedOnCompositeMembers();
  bool HasValidationIssues() const { return fHasValidationIssues; }
  void SetHasValidationIssues(bool aValue) { fHasValidationIssues = aValue; }

  // ---- questions
  // The class in use is gotMark, else the preferred code point is a
  // nonspacing mark or a modifier symbol.
  bool IsMarkOrModifer();
  // aGlyph's class in use is gotMark, it has mark anchors, or its preferred
  // code point is a nonspacing mark or a modifier symbol; every answer is
  // aGlyph's own. False for null.
  static bool GlyphIsMark(TGlyphContainer* aGlyph);

  // ---- layers
  TGlyphLayerSelection* MainSelection() const;
  // A main outline with components, and automatic attachment on.
  bool CanAutoAttach() const;
  // Adds the master of every master layer once.
  void CollectMasters(TFontMasterReferenceList& aFontMasters) const;
  // Marks this glyph and, through the outline at aLayer, every component
  // glyph not yet marked.
  void MarkGeneric(const TBaseLayer* aLayer);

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

  // ---- metric expressions (stored trimmed; every set marks gsPropertyChanged)
  void SetExpression(TExpressionDestination aMetric, const QString& aValue);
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
  TGlyphDrawMode ModeNormalized(TGlyphDrawMode aMode) const override;
  TOpenTypeScriptTag ScriptOfGlyph() override;
  bool UsedWithScriptOf(TGlyphCore& aBase) override;
  void PositionGlyphMembers() override;
  int32_t ColorLayerCount() const override { return ColorGlyphs().Count(); }
  TGlyphCore* ColorLayerGlyph(int32_t aIndex) const override;
  TDoubleRect ColorLayersBox(const TBaseLayer* aLayer) const override;
  void DrawColorForm(TGlyphDrawMode aMode, TDrawCanvas& aCanvas, const TOutlineDrawOptions& aOptions,
                     const TOutlinePositionScaleTransformData& aData) const override;
  // Every master layer becomes one component per colour layer, each that
  // fits the component bound (asked of aBound when given).
  void ConvertCOLRtoMono(TComponentBoundCheck* aBound = nullptr);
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
  // The glyph has smart axes.
  bool IsSmartComponent() const override { return fSmartAxes && fSmartAxes->Count() > 0; }
  void InvalidateSmartInterpolator() override;
  // The glyph's layer at the location (its layers' instance).
  std::unique_ptr<TOutlineLayer> InstanceNeededEx(const TBaseLayer* aBaseLayer) override;
  std::unique_ptr<TOutlineLayer> SmartInstanceFromBase(const TOutlineLayer& aBase,
                                                       const TVarCoordinates& aSmartCoordinates) override;

  // ---- the glyph as the variation model reaches it
  IVariationFont* VariationFont() const override;
  const TSmartAxes& VariationSmartAxes() const override { return SmartAxes(); }

  // ---- transient states (changed inside an update bracket only)
  // Checks the document's update bracket.
  void ChangeStates(TGlyphContainerStates aEnter, TGlyphContainerStates aLeave) override;
  void MarkChanging();
  void MarkChanged();
  void MarkForDeletion();
  void MarkAnchors();
  void MarkPending();
  // Whether gdPending was set; leaves it.
  bool ConsumePending();
  void ColorPropertyChanged();
  void InternalPropertyChangedAnchors() {}
  // Empties the states, the colour layers' and the layers'; the end of the
  // outermost bracket does it for every glyph.
  void ResetStates();


 private:
  friend class TFontContainer;
  friend class TCharacterContainer;

  // aDirect: the master and helper layers without their stream forms.
  void AssignFrom(const TGlyphContainer& aSource, bool aWithSmartAnchors, bool aDirect,
                  TCloneOutlines aOutlines = TCloneOutlines::coCopy);

  // First, where they fill the core's tail.
  bool fHasValidationIssues = false;
  TGlyphExportOptions fExportOptions{TGlyphExportOption::eoAll};
  int32_t fGlyphReorderIndex = 0;
  int32_t fFallbackCodePoint = -1;
  // The core's font as the document's, read without a cast.
  TFontContainer* fFontContainer;
  // The colour stack keeps a pointer into the layers' selection (the
  // core's), so it goes before them.
  static const TColorGlyphs& NoColorGlyphs();
  std::unique_ptr<TColorGlyphs> fColorGlyphs;
  // The record's artwork, kept as the axes are.
  void LoadReferenceArtwork(TStream& aStream, int aVersion);
  // Once made, kept: a smart interpolator keeps a pointer to the axes.
  std::unique_ptr<TSmartAxes> fSmartAxes;
  std::unique_ptr<TReferenceArtworkItems> fReferenceArtwork;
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
  TDateTime fLastChange = 0;
  mutable TGlyphScriptCache fScriptCache;
};

// Every glyph core is a document glyph (TGlyphContainer is its only kind),
// so the glyphs the layers and lookups hand back turn into the document's.
inline TGlyphContainer* AsGlyphContainer(TGlyphCore* aGlyph) { return static_cast<TGlyphContainer*>(aGlyph); }
inline const TGlyphContainer* AsGlyphContainer(const TGlyphCore* aGlyph) {
  return static_cast<const TGlyphContainer*>(aGlyph);
}
inline TGlyphContainer& AsGlyphContainer(TGlyphCore& aGlyph) { return static_cast<TGlyphContainer&>(aGlyph); }

// A list of glyph cores read as the document's glyphs, for range-for.
class TGlyphContainerView {
 public:
  class const_iterator {
   public:
    explicit const_iterator(std::vector<TGlyphCore*>::const_iterator aAt) : fAt(aAt) {}
    TGlyphContainer* operator*() const { return AsGlyphContainer(*fAt); }
    const_iterator& operator++() {
      ++fAt;
      return *this;
    }
    bool operator!=(const const_iterator& aOther) const { return fAt != aOther.fAt; }

   private:
    std::vector<TGlyphCore*>::const_iterator fAt;
  };
  explicit TGlyphContainerView(const std::vector<TGlyphCore*>& aItems) : fItems(aItems) {}
  const_iterator begin() const { return const_iterator(fItems.begin()); }
  const_iterator end() const { return const_iterator(fItems.end()); }
  std::vector<TGlyphContainer*> ToVector() const {
    std::vector<TGlyphContainer*> result;
    result.reserve(fItems.size());
    for (TGlyphCore* glyph : fItems) result.push_back(AsGlyphContainer(glyph));
    return result;
  }
  TGlyphContainerList ToList() const {
    TGlyphContainerList result;
    for (TGlyphCore* glyph : fItems) result.Add(AsGlyphContainer(glyph));
    return result;
  }

 private:
  const std::vector<TGlyphCore*>& fItems;
};
inline TGlyphContainerView AsGlyphContainers(const std::vector<TGlyphCore*>& aItems) {
  return TGlyphContainerView(aItems);
}
inline TGlyphContainerView AsGlyphContainers(const TGlyphRefList<TGlyphCore>& aList) {
  return TGlyphContainerView(aList.Values());
}
// The view keeps a reference: a temporary list would be gone before the loop.
TGlyphContainerView AsGlyphContainers(std::vector<TGlyphCore*>&&) = delete;
TGlyphContainerView AsGlyphContainers(TGlyphRefList<TGlyphCore>&&) = delete;

}  // namespace qm
