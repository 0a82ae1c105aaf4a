#pragma once
// The layers of one glyph: one master layer per font master the glyph is
// drawn for, design-helper layers and smart-component layers, in a list
// whose order counts (lookups answer the first match). The list answers
// which layer belongs to a master or location, which one is the default
// master's, and whether the masters are compatible; it keeps the glyph's
// interpolators and list-level change states.
#include <QString>

#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.slotstore.h"
#include "geometry/geometry.selections.h"
#include "outline/glyphlayer.h"

namespace qm {

class TBaseLayer;
class TFontCore;
class TFontMaster;
class TFontMasterReferenceList;
class TGlyphCore;
class ISmartComponentInterpolator;

// The glyph's expression-bound metrics on every layer, once per update pass
// (the glyph's gsProcessedLinkedMetrics state ends reference cycles, and
// the glyph is no longer changing); with
// aInvalidateBoundingBoxes every layer's outline is signalled first.
void UpdateGlyphLinkedMetrics(TGlyphCore& aGlyph, bool aInvalidateBoundingBoxes);
// A node at aIndex that instances between the two contours bend: both
// contours alike in points, node types and curve type, a smooth on-curve
// node with handles and no collapsed arm in both, its neighbours of the same
// kind in both, and the largest bend at 0.25, 0.5 and 0.75 at least 6 degrees
// and 3 more than in either contour.
bool DetectInterpolationKink(const TContour& aContour1, const TContour& aContour2, int aIndex);
// Adds the master of each of the glyph's master layers once.
void CollectGlyphMasters(const TGlyphCore& aGlyph, TFontMasterReferenceList& aList);
// Moves by aDelta in x the components that place aGlyph, in every glyph of
// the font, so composites keep their look after aGlyph's outline moved.
void MoveCompositeMembers(TFontCore& aFont, TGlyphCore* aGlyph, double aDelta);

QM_DECLARE_EXCEPTION(EGlyphLayers, Exception)

class TGlyphLayers : public IVarGlyphLayers {
  QM_OBJECTEX(TGlyphLayers, EGlyphLayers)

 public:
  QM_SLOT_STORE_ALLOCATED(TGlyphLayers)
  explicit TGlyphLayers(TGlyphCore* aGlyph);
  ~TGlyphLayers() override;
  TGlyphLayers(const TGlyphLayers&) = delete;
  TGlyphLayers& operator=(const TGlyphLayers&) = delete;

  TGlyphCore* GlyphObject() const { return fGlyph; }
  TFontCore* FontObject() const;
  // The glyph's anchor and colour-layer selections, shared by its layers,
  // made on first use (a font's glyphs are rarely edited); IfExists answers
  // null for one not made yet, which is empty. A change of the colour
  // selection is told to every layer.
  TAnchorSelection& AnchorSelection();
  TAnchorSelection* AnchorSelectionIfExists() const { return fAnchorSelection.get(); }
  TElementSelection& ColorGlyphSelection();
  TElementSelection* ColorGlyphSelectionIfExists() const { return fColorGlyphSelection.get(); }
  bool CheckingDependancy() const { return fCheckingDependancy; }
  void SetCheckingDependancy(bool aValue) { fCheckingDependancy = aValue; }
  TLayerStates States() const { return fStates; }

  // ---- the owning list
  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  TGlyphLayerNew* Items(int aIndex) const;  // raises EListError
  TGlyphLayerNew* operator[](int aIndex) const { return Items(aIndex); }
  // The layers' vector comes from the slot store: every glyph has one.
  using TItemVector = std::vector<std::unique_ptr<TGlyphLayerNew>, TSlotAllocator<std::unique_ptr<TGlyphLayerNew>>>;
  TItemVector::const_iterator begin() const { return fItems.begin(); }
  TItemVector::const_iterator end() const { return fItems.end(); }
  int IndexOf(const TGlyphLayerNew* aLayer) const;
  // Frees the layer.
  void Delete(int aIndex);
  void Clear();
  // Appends a layer made for this list; answers it.
  TGlyphLayerNew* Add(std::unique_ptr<TGlyphLayerNew> aLayer);

  // ---- lookup
  TGlyphLayerMaster* DefaultMaster() const;
  TOutlineBase* MainOutline() const;
  TGlyphLayerMaster* MasterLayerOf(const TFontMaster* aMaster) const;
  TGlyphLayerMaster* FindByMaster(const TFontMaster* aMaster) const;
  TGlyphLayerMaster* FindByLayer(const TBaseLayer* aLayer) const;
  int IndexByLayer(const TBaseLayer* aLayer) const;
  int MasterCount() const;
  TGlyphLayerDesignHelper* FindBackground(const TFontMaster* aMaster) const;
  std::vector<TGlyphLayerDesignHelper*> FindHelpers(const TFontMaster* aMaster) const;

  // ---- adding and removing
  TGlyphLayerMaster* AddMaster(TFontMaster* aFontMaster);
  TGlyphLayerMaster* ForceMaster(TFontMaster* aMaster, bool aInterpolate);
  void ForceIntersections();
  TGlyphLayerMaster* Reinterpolate(TFontMaster* aMaster);
  TGlyphLayerDesignHelper* AddBackground(TFontMaster* aMaster);
  TGlyphLayerDesignHelper* AddHelper(TFontMaster* aMaster, const QString& aName);
  void DeleteMaster(const TFontMaster* aFontMaster);
  void DeleteVarLayers();
  // From the last to the first.
  void RemoveHelperLayers();
  void DeleteSmartLayers();
  // Older files kept a master's second drawing as its background: it
  // becomes an invisible helper "Background" of that master.
  void MigrateLegacyMaskToBackground();

  // ---- streams (V: the glyph record's version, C: the container's)
  static constexpr int kLayerVersion = 24;
  static constexpr int kContainerVersion = 31;
  // Master layers.
  void SaveToStreamQM14(TStream& aStream);
  void LoadGlyphFromStreamQM14(TStream& aStream, int aVersion);
  // Helper layers.
  void SaveAuxiliaryToStream(TStream& aStream);
  void LoadAuxiliaryFromStream(TStream& aStream, int aVersion, int aContainerVersion);
  void SaveAuxiliaryToUniversalStream(TStream& aStream);
  void LoadAuxiliaryFromUniversalStream(TStream& aStream, int aVersion, int aContainerVersion, double aScale);
  // Smart layers, with or without their own anchors; readers add to the list.
  void SaveSmartToStream(TStream& aStream) { SaveSmartLayersToStream(aStream, true); }
  void LoadSmartFromStream(TStream& aStream, int aVersion) { LoadSmartLayersFromStream(aStream, aVersion, true); }
  void SaveSmartStructureToStream(TStream& aStream) { SaveSmartLayersToStream(aStream, false); }
  void LoadSmartStructureFromStream(TStream& aStream, int aVersion) {
    LoadSmartLayersFromStream(aStream, aVersion, false);
  }
  void SaveSmartLayersToStream(TStream& aStream, bool aAnchors);
  void LoadSmartLayersFromStream(TStream& aStream, int aVersion, bool aAnchors);
  // Masters, helpers and smart layers as three sized blocks.
  void SaveCompleteToStream(TStream& aStream);
  void LoadCompleteFromStream(TStream& aStream);
  // The master layers, and the helper layers, of a glyph of another font
  // with the same masters and glyph order, as writing and reading back the
  // master (helper) section gives them, without the stream; components
  // keep their TrueType flags too. With coShare the masters' outlines share
  // aSource's elements until one side changes them (TOutlineBase::CloneFrom).
  void CloneMastersFrom(TGlyphLayers& aSource, TCloneOutlines aOutlines = TCloneOutlines::coCopy);
  void CloneHelpersFrom(TGlyphLayers& aSource);
  // The layers of masters marked for deletion, with their positions.
  void SaveToUndoStreamMasters(TStream& aStream);
  void LoadFromUndoStreamMasters(TStream& aStream);
  // Master layers keyed by location (clipboard, copies between fonts).
  void SaveToUniversalStream(TStream& aStream);
  void LoadFromUniversalStream(TStream& aStream, bool aSameFont, double aScale,
                               TGlyphPropertyFlags aGlyphPropertyFlags, TMetricsPropertyFlags aMetricsPropertyFlags);
  // Every layer's outline, in list order, no count: read back into the same list.
  void OutlinesSaveToStream(TStream& aStream) const;
  void OutlinesLoadFromStream(TStream& aStream);
  // A layer's own anchor set list.
  void SaveLayerAnchors(TStream& aStream, const TVarAnchorSetList& aAnchors) const;
  void LoadLayerAnchors(TStream& aStream, TVarAnchorSetList& aAnchors) const;
  // The next UInt32, the position left unchanged.
  static int PeekAnchorSetCount(TStream& aStream);
  static void SkipEmptyAnchorBlob(TStream& aStream);

  // ---- instances and interpolation
  // The layer at aLayer (a null layer means the default master), or an
  // interpolated one the instance owns. The caller frees the instance.
  std::unique_ptr<TLayerInstance> InstanceNeededEx(const TBaseLayer* aLayer);
  // Fills the layer by interpolation at its location.
  void InterpolateLayer(TGlyphLayerNew& aLayer);
  // Builds and prepares the outline interpolator when there is none.
  void ForceInterpolator();
  TObjectEx* Interpolator() const { return fInterpolator.get(); }

  // ---- caches and states
  void Changed();
  void InvalidateCompatibility();
  void InvalidateInstance();
  void InvalidateSmartInterpolator();
  void InvalidateSelectionBoundingBoxes();
  void InvalidateValidationIssues();
  bool CompatibleLayers();
  TInterpolationIssues InterpolationIssues();
  TInterpolationIssuesExtended InterpolationIssuesExtended();
  bool AllowMakeCompatible();
  bool HasCompatibleOutlines();
  TLayerStates CalcCombinedStates();
  void ResetStates();
  void ColorSelectionChanged();

  // ---- queries over all layers
  bool ContainsOverlappingComponents();
  bool ContainsScaledComponent();
  bool HasOpenContours() const;
  bool HasChangedDependancy() const;
  TGlyphContainerStates HasChangingDependancy() const;
  bool HasComponentsMarkedForDeletion();
  // A decoration of some layer names a glyph that is about to be deleted.
  bool HasDecorationsMarkedForDeletion() const;
  bool HasMemberChanges();
  bool HasTags() const;
  bool SameTagColor(TAlphaColor& aColor) const;
  bool UsesGlyph(int aGlyphIndex) const;
  // Clears aMasters, then asks layer by layer until one answers true.
  bool NeedsSimplification(TFontMasterReferenceList& aMasters, bool aAllMembers);

  // ---- composites (glyphlayers.composites.cpp)
  // A master layer for every master the members or the glyph's anchors are
  // drawn in, each with the main outline's components and nothing else, the
  // layers of other masters removed, the engine-owned offsets reset.
  void PrepareAutoAttach();
  // Lays out the components of a composite main outline on every master:
  // bases side by side (advances, kerning or cursive anchors), marks on the
  // anchors of their base; the composite takes the anchors and advance.
  void DoPositionGlyphMembers();
  // The cached interpolator for a master; masters without smart layers of
  // their own share the default master's. Null without an interpolator maker.
  ISmartComponentInterpolator* SmartInterpolatorFor(TFontMaster* aMaster);
  bool HasSmartLayerFor(const TFontMaster* aMaster) const;
  void FillSmartInstanceAnchors(TGlyphLayerSmart& aSmartLayer, TBaseGlyphLayer& aBaseLayer,
                                TGlyphLayerNew& aSourceLayer);

  // ---- smart instances (glyphlayers.smart.cpp)
  // The instance a member shows of this smart component at aBase (a layer
  // at a master or an interpolated one). Never null; the caller owns it.
  std::unique_ptr<TGlyphLayerSmart> SmartInstanceFromBase(TBaseGlyphLayer& aBase,
                                                          const TVarCoordinates& aSmartCoordinates);
  // Chains the components of an all-component layer through their
  // "connect" anchors. Sends no change notification.
  void UpdateConnectAlignment(TGlyphLayerNew& aLayer);
  // The selected paths take the curve type on every layer, so the layers
  // stay compatible.
  void KeepCompatibleCurves(const TElementSelection& aElementSelection, TBezierCurve aBezierCurve);
  // Element aIndex of every layer of aLayers takes the curve type when the
  // main outline's element is a path of another type.
  void KeepElementCurvesCompatible(const std::vector<TGlyphLayerNew*>& aLayers, int aIndex,
                                   TBezierCurve aBezierCurve, double aTolerance);

  // ---- operations across layers (glyphlayers.operations.cpp)
  void Decompose();
  void DecomposeHybrids();
  void ForceSupportedComponents(bool aKeepEmptyMembers = false);
  void FlattenComponents();
  void DeleteOpenContours();
  void DeleteSinglePointContours();
  void ForceFirstOnCurve();
  void PreventSelectionOutOfBounds();
  void ProcessElementsOutOfBounds();
  void ResetComposites();
  void ResetControlPointContour();
  void ClearInvalidExpressions();
  void ClearTags();
  void ForceDecomposedInstances(const TFontMasterReferenceList& aMasters);
  void DecomposedComponentsMarkedForDeletion();
  // The decorations of every layer that has one naming a glyph about to be
  // deleted become contours.
  void DecomposeDecorationsMarkedForDeletion();
  void DecomposeSmartComponents();
  // Every path of the master layers takes the curve type; compatible
  // masters stay compatible.
  void ForceCompatibleCurves(TBezierCurve aBezierCurve, double aTolerance);
  bool KinkLayersAreAdjacentInDesignSpace(const TGlyphLayerMaster* aLayer1, const TGlyphLayerMaster* aLayer2) const;
  // Moves smooth nodes of the master farther from the default so that
  // instances between adjacent masters do not bend; true when a node moved.
  // A move that does not lower the bend by half a degree is taken back; the
  // node then keeps the smooth flag the move gave it only when asked (the
  // validation's fixer), else it gets back the flags it had.
  bool FixKinks(bool aKeepSmoothFlagOnRejection = false);
  // Whether FixKinks would move a node; the layers are left as they are.
  bool HasRepairableKinks();

  // IVarGlyphLayers (outline/glyphlayer.variations.cpp; VarGlyph in glyphlayers.cpp)
  IVarGlyphLayer* VarDefaultLayer() const override;
  TFontMaster* VarDefaultMaster() const override;
  void CollectVarMasters(TFontMasterReferenceList& aMasters) const override;
  IVarGlyphLayer* VarLayerAt(const TBaseLayer* aLayer) const override;
  IVarGlyphLayer* VarLayerOfMaster(const TFontMaster* aMaster) const override;
  IVarGlyphLayer* AddVarMasterLayer(TFontMaster* aMaster) override;
  std::unique_ptr<IVarGlyphLayer> NewVarLayer(const TVarTuple& aTuple) override;
  IVariationGlyph* VarGlyph() const override;
  TObjectEx* ForcedVarInterpolator() override;

 private:
  void RecalcCompatibilityIssues();
  void RecalcCompatibilityIssuesExtended();
  TFontMaster* FontDefaultMaster() const;
  // The font's master at a stored index: null outside the list.
  TFontMaster* MasterAtIndex(int64_t aIndex) const;
  // As MasterAtIndex, raising the list's index error outside it.
  TFontMaster* MasterAtIndexChecked(int64_t aIndex) const;
  static uint32_t MasterIndexOf(const TFontMaster* aMaster);
  TGlyphLayerMaster* InsertMaster(int aIndex, TFontMaster* aFontMaster);
  void LoadHelpers(TStream& aStream, int aVersion, int aContainerVersion, bool aUniversal, double aScale);
  bool WalkKinks(bool aApply, bool aKeepSmoothFlagOnRejection);

  TItemVector fItems;
  TLayerStates fStates;
  bool fCheckingDependancy = false;
  bool fCalcCompatibleLayers = false;
  bool fCalcInterpolationIssues = false;
  bool fCalcInterpolationIssuesExtended = false;
  bool fCompatibleLayers = false;
  TInterpolationIssues fInterpolationIssues;
  TInterpolationIssuesExtended fInterpolationIssuesExtended;
  TGlyphCore* fGlyph;  // not owned
  std::unique_ptr<TObjectEx> fInterpolator;
  std::unique_ptr<TObjectEx> fSmartInterpolators;
  std::unique_ptr<TAnchorSelection> fAnchorSelection;
  std::unique_ptr<TElementSelection> fColorGlyphSelection;

  friend class TGlyphLayerNew;
};

}  // namespace qm
