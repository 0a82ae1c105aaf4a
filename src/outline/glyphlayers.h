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
#include "geometry/geometry.selections.h"
#include "outline/glyphlayer.h"

namespace qm {

class TBaseLayer;
class TFontContainer;
class TFontMaster;
class TFontMasterReferenceList;
class TGlyphContainer;

// The glyph's expression-bound metrics on every layer, once per update pass
// (the glyph's gsProcessedLinkedMetrics state ends reference cycles); with
// aInvalidateBoundingBoxes every layer's outline is signalled first.
void UpdateGlyphLinkedMetrics(TGlyphContainer& aGlyph, bool aInvalidateBoundingBoxes);
// Adds the master of each of the glyph's master layers once.
void CollectGlyphMasters(const TGlyphContainer& aGlyph, TFontMasterReferenceList& aList);
// Moves by aDelta in x the components that place aGlyph, in every glyph of
// the font, so composites keep their look after aGlyph's outline moved.
void MoveCompositeMembers(TFontContainer& aFont, TGlyphContainer* aGlyph, double aDelta);

QM_DECLARE_EXCEPTION(EGlyphLayers, Exception)

class TGlyphLayers : public TObjectEx {
  QM_OBJECTEX(TGlyphLayers, EGlyphLayers)

 public:
  explicit TGlyphLayers(TGlyphContainer* aGlyph);
  ~TGlyphLayers() override;
  TGlyphLayers(const TGlyphLayers&) = delete;
  TGlyphLayers& operator=(const TGlyphLayers&) = delete;

  TGlyphContainer* GlyphObject() const { return fGlyph; }
  // The glyph's anchor and colour-layer selections, shared by its layers.
  TAnchorSelection& AnchorSelection() { return fAnchorSelection; }
  TElementSelection& ColorGlyphSelection() { return fColorGlyphSelection; }
  bool CheckingDependancy() const { return fCheckingDependancy; }
  void SetCheckingDependancy(bool aValue) { fCheckingDependancy = aValue; }
  TLayerStates States() const { return fStates; }

  // ---- the owning list
  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  TGlyphLayerNew* Items(int aIndex) const;  // raises EListError
  TGlyphLayerNew* operator[](int aIndex) const { return Items(aIndex); }
  std::vector<std::unique_ptr<TGlyphLayerNew>>::const_iterator begin() const { return fItems.begin(); }
  std::vector<std::unique_ptr<TGlyphLayerNew>>::const_iterator end() const { return fItems.end(); }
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

  // ---- instances and interpolation
  // The layer at aLayer (a null layer means the default master), or an
  // interpolated one the instance owns. The caller frees the instance.
  std::unique_ptr<TLayerInstance> InstanceNeededEx(const TBaseLayer* aLayer);
  void InterpolateLayer(TGlyphLayerNew& aLayer);
  void ForceInterpolator();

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
  bool HasMemberChanges();
  bool HasTags() const;
  bool SameTagColor(TAlphaColor& aColor) const;
  bool UsesGlyph(int aGlyphIndex) const;
  // Clears aMasters, then asks layer by layer until one answers true.
  bool NeedsSimplification(TFontMasterReferenceList& aMasters, bool aAllMembers);

 private:
  // Fills the layer by interpolation; raises until the interpolator exists.
  void RecalcCompatibilityIssues();
  void RecalcCompatibilityIssuesExtended();
  TFontMaster* FontDefaultMaster() const;

  std::vector<std::unique_ptr<TGlyphLayerNew>> fItems;
  TLayerStates fStates;
  bool fCheckingDependancy = false;
  bool fCalcCompatibleLayers = false;
  bool fCalcInterpolationIssues = false;
  bool fCalcInterpolationIssuesExtended = false;
  bool fCompatibleLayers = false;
  TInterpolationIssues fInterpolationIssues;
  TInterpolationIssuesExtended fInterpolationIssuesExtended;
  TGlyphContainer* fGlyph;  // not owned
  std::unique_ptr<TObjectEx> fInterpolator;
  std::unique_ptr<TObjectEx> fSmartInterpolators;
  TAnchorSelection fAnchorSelection;
  TElementSelection fColorGlyphSelection;

  friend class TGlyphLayerNew;
};

}  // namespace qm
