#pragma once
// The glyph layers: the layer base that every layer derives from (its
// outline and metrics, its selection with the selection boxes, its cached
// validation issues, its tag and states), the layer kinds (master,
// intermediate and its two subclasses, design helper with the background,
// smart), the outline data pair and the layer instance that the glyph hands
// out for a design-space location.
//
// A layer reaches its glyph and the document through the owning layer list
// (TGlyphLayers); a layer without one (a free temporary layer) has no glyph.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.tuples.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/tagsettings.h"
#include "fontdata/utils.colors.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.slotstore.h"
#include "geometry/geometry.composites.h"
#include "geometry/geometry.selections.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineissues.h"
#include "outline/outlinemetrics.h"
#include "outline/pathdecorations.h"
#include "variations/variations.glyphlayers.h"

class QImage;
class QPainter;
class QRect;

namespace qm {

class TBaseLayer;
class TFontCore;
class TFontMaster;
class TGlyphCore;
class TGlyphLayers;
class TGlyphLayerNew;
class TGlyphLayerMaster;
class TGlyphLayerDesignHelper;
class TLayerInterpolated;
class TVarAnchorSetList;

QM_DECLARE_EXCEPTION(EGlyphLayer, Exception)

enum class TLayerState : uint8_t {
  lsSelectionChanged, lsOutlineChanged, lsUndoRedo, lsCustom, lsRemoveHinting, lsHasMemberRemoveHinting,
  lsInterpolating
};
QM_ENUM_LAST(TLayerState, lsInterpolating)
using TLayerStates = TEnumSet<TLayerState>;

struct TOutlineSelectionInfo {
  int NumberOfColorGlyphs = 0;
  int NumberOfComponents = 0;
  int NumberOfConctours = 0;
  int NumberOfPoints = 0;
  void Init() { *this = TOutlineSelectionInfo(); }
};

struct TElementOrderStates {
  bool HasSelection = false;
  bool SingleComponent = false;
  bool CanBringToFront = false;
  bool CanSendToBack = false;
  bool CanBringForward = false;
  bool CanSendBackward = false;
  bool CanAlign = false;
  bool CanDistribute = false;
};

struct TPointSelectionStates {
  bool HasSelection = false;
  bool MoreThanOne = false;
  bool MoreThanTwo = false;
  bool CanJoin = false;
  bool CanSplit = false;
  bool CanAddOverlap = false;
};

class TBaseGlyphLayer;

// The outline and the metrics of one layer, wired to the layer's handlers.
class TOutlineData : public TObjectEx {
 public:
  QM_SLOT_STORE_ALLOCATED(TOutlineData)
  explicit TOutlineData(TBaseGlyphLayer* aOwner);
  // Unhooks both handlers first: tearing down notifies no one.
  ~TOutlineData() override;
  TOutlineData(const TOutlineData&) = delete;
  TOutlineData& operator=(const TOutlineData&) = delete;

  TOutlineBase* Outline() const { return fOutline.get(); }
  TOutlineMetrics& Metrics() const { return fMetrics; }
  void FreeOutline();
  // Exchanges the outline objects of two data pairs; each outline's parent
  // and change handler follow it to the layer that now holds it.
  void SwapOutline(TOutlineData& aOther);

  // The outline's universal record; from another font (aSameFont false) the
  // instructions are dropped after reading.
  void SaveToUniversalStream(TStream& aStream) const;
  void LoadFromUniversalStream(TStream& aStream, bool aSameFont, double aScale);

 private:
  void HookOutline();

  TBaseGlyphLayer* fOwner;
  std::unique_ptr<TOutlineBase> fOutline;
  mutable TOutlineMetrics fMetrics;
};

class TBaseGlyphLayer : public IVarGlyphLayer, public ILayerSelectionOwner {
  QM_OBJECTEX(TBaseGlyphLayer, EGlyphLayer)

 public:
  QM_SLOT_STORE_ALLOCATED(TBaseGlyphLayer)
  explicit TBaseGlyphLayer(TGlyphLayers* aOwner);
  ~TBaseGlyphLayer() override;
  TBaseGlyphLayer(const TBaseGlyphLayer&) = delete;
  TBaseGlyphLayer& operator=(const TBaseGlyphLayer&) = delete;

  TGlyphLayers* Owner() const { return fOwner; }
  TGlyphCore* Glyph() const;
  TFontCore* Font() const;
  TTagObject& TagObject() const { return fTagObject; }
  QString DisplayName() const;
  TOutlineBase& Outline() const { return *fMain.Outline(); }
  TOutlineMetrics& Metrics() const { return fMain.Metrics(); }
  TOutlineData& Main() const { return fMain; }
  // The issue cache, the own selection and its boxes are made on first use:
  // most layers of an opened or exported font never need them. The IfExists
  // forms answer null for one not made yet, which stands for an empty
  // selection, boxes to be calculated and issues to be found.
  TOutlineIssues& Issues() const { return fIssues ? *fIssues : MakeIssues(); }
  TOutlineIssues* IssuesIfExists() const { return fIssues.get(); }
  TGlyphLayerSelection& Selection() { return GetSelection(); }
  TGlyphLayerSelection& OwnSelection() { return fSelection ? *fSelection : MakeSelection(); }
  TGlyphLayerSelection* OwnSelectionIfExists() const { return fSelection.get(); }
  TSelectionBoundingBoxes& SelectionBoundingBoxes() const {
    return fSelectionBoundingBoxes ? *fSelectionBoundingBoxes : MakeSelectionBoundingBoxes();
  }
  TSelectionBoundingBoxes* SelectionBoundingBoxesIfExists() const { return fSelectionBoundingBoxes.get(); }
  // TGlyphLayerSelection::Clear on the own selection, which also empties the
  // glyph's anchor and colour-layer selections, without making it.
  void ClearOwnSelection();
  // Nothing to do for boxes or issues not made yet.
  void InvalidateOwnSelectionBoundingBoxes() {
    if (fSelectionBoundingBoxes) fSelectionBoundingBoxes->Invalidate();
  }
  void InvalidateIssues() {
    if (fIssues) fIssues->Invalidate();
  }
  TLayerStates States() const { return fStates; }
  void SetStates(TLayerStates aValue) { fStates = aValue; }
  int GlyphIndex() const;
  bool IsMaster() const;
  const TBaseLayer* BaseLayer() const { return GetBaseLayer(); }

  TElementSelectionMode SelectionMode() { return Selection().SelectionModeForw(); }
  void SetSelectionMode(TElementSelectionMode aValue);
  TContourSelectionMode ContourSelectionMode() { return Selection().ContourSelectionModeForw(); }
  void SetContourSelectionMode(TContourSelectionMode aValue);
  TPointSelectionMode PointSelectionMode() { return Selection().GetPointSelectionMode(); }
  void SetPointSelectionMode(TPointSelectionMode aValue) { Selection().SetPointSelectionMode(aValue); }

  // ---- the slots the kinds fill
  virtual const TBaseLayer* GetBaseLayer() const = 0;
  virtual void OutlineChanged(const void* aSender) = 0;
  virtual void MetricsChanged(const void* aSender) = 0;
  virtual void SelectionChanged(const void* aSender) = 0;
  virtual TGlyphLayerSelection& GetSelection() = 0;
  // Null for layers without decorations.
  virtual TPathDecorations* GetPathDecorations() { return nullptr; }

  // ---- copying
  void CopyFrom(TBaseGlyphLayer& aSource);
  void Duplicate_C222(TBaseGlyphLayer* aSource, bool aDecomposeComposite, bool aIncludeMetrics);
  void DuplicateDefaultOutline_C111();

  // ---- outline operations
  void AddMissingGlyphOutlines(int aWidth, int aHeight, int aThickness, int aBearings);
  bool AddOnCurveExtremes(bool aLocal) { return Outline().AddOnCurveExtremes(aLocal); }
  void Decompose(const TElementSelection& aSelectionIn, TElementSelection& aSelectionOut);
  void Decompose();
  void DecomposeHybrids();
  void ProcessElementsOutOfBounds();
  void ForceFirstOnCurve() { Outline().ForceFirstOnCurve(); }
  void DeleteOpenContours() { Outline().Elements().DeleteOpenContours(); }
  void DeleteSinglePointContours() { Outline().DeleteSinglePointContours(); }
  void ResetComposites() { Outline().Elements().ResetComposites(); }
  void ForceSupportedComponents(bool aKeepEmptyMembers = false) {
    Outline().ForceSupportedComponents(aKeepEmptyMembers);
  }
  void FlattenComponents() { Outline().FlattenComponents(); }
  void InitCompositeConnections() { Outline().InitCompositeConnections(); }
  bool GlyphInContour(const TContour& aContour) { return Outline().GlyphInContour(aContour); }
  // Clears the outline when it uses its own glyph.
  void FixCompositeRecursion();
  void ProcessHorDiff();
  bool OutlineAtPos(const TCoordinatePoint& aPos);
  void MakeBVLogo(int aUnitsPerEm);
  // Overlaps may be removed at open corners only in a font of one master;
  // aMaxLeg then is the longest corner leg that may go.
  bool OpenCornerLoopsRemovable(double& aMaxLeg);

  // ---- boolean contour operations
  // Decorations expanded into the selection, strokes expanded, masks applied
  // (only with no or a full selection), then the merge operation.
  void ContoursOperation(TElementSelection& aSelection, TMSIOperation aOperation, int aTimeout);
  // A failing union leaves the elements and the instructions as they were.
  void RemoveOverlap();
  // Unites the plain closed paths that intersect, overlap or repeat; false
  // when nothing was joined.
  bool JoinContours();
  // Stroked paths with an expansion become its contours; aSelection (null or
  // empty: all) limits the paths.
  void ExpandStrokes(const TElementSelection* aSelection);
  void FlattenMasks();
  // Each mask cuts the closed paths before it and goes; open paths and
  // components end behind the closed paths. A failing subtraction leaves
  // every path, masks included.
  void ApplyOrderBasedMaskSubtraction(int aTimeout, bool aFlattenOverlapsAfter);

  // ---- drawing
  // The layer on a canvas: its background layer, then by the glyph's draw
  // mode its outline, its colour layers or its SVG glyph.
  void DrawOnBitmap(TDrawCanvas& aCanvas, TOutlineDrawOptions aOptions, TOutlinePositionScaleTransformData aData);
  // Into a picture through a pooled image.
  void DrawAlpha(QImage& aBitmap, const TOutlineDrawOptions& aOptions, const TOutlinePositionScaleTransformData& aData);
  // Into aDestRect of a painter, over what is there without FillBackground.
  void DrawCanvas(QPainter& aPainter, const QRect& aDestRect, const TOutlineDrawOptions& aOptions,
                  TOutlinePositionScaleTransformData aData);

  // ---- metrics checks and boxes
  bool HasOutlineMetricsIssues();
  // A colour layer's glyph differs from this layer in offset or advance.
  bool HasColorMetricsIssues();
  TDoubleRect BoundingBoxByMode(TGlyphDrawMode aMode);
  // Colour-layer hit tests at this layer's location; aGlyphs (optional) is
  // emptied and receives the indexes of every layer hit.
  bool ColorGlyphAtPos(const TCoordinatePoint& aPos, TElementSelection* aGlyphs);
  bool ColorGlyphInContour(const TContour& aContour, TElementSelection* aGlyphs);
  bool ColorGlyphInRectangle(const TDoubleRect& aRect, TElementSelection* aGlyphs);

  // ---- selection
  TOutlineSelectionInfo GetSelectionInfo();
  void GetSelectedPointInfo(bool& SameX, bool& SameY, bool& SameCurveType, double& XValue, double& YValue,
                            bool& OnCurve, TDoubleRect& aBoundingBox);
  QString GetStatusGlyphInfoPoints();
  void PreventSelectionOutOfBounds();
  TElementOrderStates GetElementOrderStates();

  // ---- states
  void DoStateChange(TLayerStates aEnter, TLayerStates aLeave);
  void MarkForUndoRedo() { fStates.Include(TLayerState::lsUndoRedo); }

  QString OutlineTypeString() { return GlyphTypeName(Outline().GlyphType()); }

  // ---- outline streams
  void SaveOutlineToStream(TStream& aStream) const;
  // Clears the layer's own selection.
  void LoadOutlineFromStream(TStream& aStream, int aVersion);
  void SaveOutlineToUniversalStream(TStream& aStream) const;
  void LoadOutlineFromUniversalStream(TStream& aStream, double aScale);
  // Tag, universal outline, universal metrics.
  virtual void SaveToUniversalStream(TStream& aStream);
  // The TrueType glyph record; the overlap bits are set when the export
  // setting asks for them and the issue cache finds intersecting elements.
  void SaveToStreamTTF(TStream& aStream, bool aIncludeHinting);

  // ILayerSelectionOwner
  TOutlineElements& SelectionElements() override { return Outline().Elements(); }
  TAnchorSelection& GlyphAnchorSelection() override;
  TElementSelection& GlyphColorGlyphSelection() override;
  int GlyphColorLayerCount() override;
  bool GlyphColorLayerInkBox(int aIndex, TDoubleRect& aBox) override;
  TGlyphDrawMode GlyphDrawModeNormalized() override;
  void ResetControlPointContours() override;

  // IVarGlyphLayer (outline/glyphlayer.variations.cpp)
  const TBaseLayer* VarBaseLayer() const override { return BaseLayer(); }
  IVarGlyphLayers* VarOwner() const override;
  bool VarIgnored() const override;
  bool VarOutlinesIncompatible() override;
  void CopyDefaultVarOutline() override { DuplicateDefaultOutline_C111(); }
  void CopyVarOutline(IVarGlyphLayer* aSource) override;
  void ClearVarOutline() override;
  void AssignVarMetrics(const IVarGlyphLayer& aSource) override;
  void VarOutlineMoved() override;
  void SetVarInterpolating(bool aInterpolating) override;
  void AddScaledDeltas(const TTupleVariationHeader& aHeader, double aScalar) override;
  void AddMetricDeltas(double aHorOffset, double aAdvanceWidth, double aVerOffset, double aAdvanceHeight) override;
  void AppendDeltasAgainst(TTupleVariationHeader& aHeader, const IVarGlyphLayer& aRebuilt) const override;
  bool SameVarStructure(const IVarGlyphLayer& aOther) const override;
  int32_t VarAdvanceWidth() const override;
  void ReadReferenceOutline(TTupleReferenceOutline& aReference) const override;

 protected:
  TGlyphLayers* fOwner;
  mutable TTagObject fTagObject;
  mutable TOutlineData fMain;
  TLayerStates fStates;

 private:
  // The layer's tag tells its glyph.
  void TagChanged();
  TOutlineIssues& MakeIssues() const;
  TGlyphLayerSelection& MakeSelection() const;
  TSelectionBoundingBoxes& MakeSelectionBoundingBoxes() const;

  mutable std::unique_ptr<TGlyphLayerSelection> fSelection;
  mutable std::unique_ptr<TSelectionBoundingBoxes> fSelectionBoundingBoxes;
  mutable std::unique_ptr<TOutlineIssues> fIssues;
  // The glyph-wide selections of a layer that belongs to no list, made on
  // first use.
  std::unique_ptr<TAnchorSelection> fOwnAnchorSelection;
  std::unique_ptr<TElementSelection> fOwnColorGlyphSelection;
};

// Told when a layer is freed.
using TGlyphLayerFreeNotify = std::function<void(TGlyphLayerNew* aLayer)>;

class TBackgroundLayer;
class TGlyphLayerTemp;

class TGlyphLayerNew : public TBaseGlyphLayer {
 public:
  explicit TGlyphLayerNew(TGlyphLayers* aOwner);
  ~TGlyphLayerNew() override;

  TGlyphLayerKind LayerKind() const { return fLayerKind; }
  TFontMaster* MasterRef() const { return fMasterRef; }
  bool Ignore() const { return fIgnore; }
  void SetIgnore(bool aValue) { fIgnore = aValue; }
  // Made on first use; a background has none.
  TBackgroundLayer* Background();
  TBackgroundLayer* BackgroundIfExists() const { return fBackgroundLayer.get(); }

  TInterpolationIssues CompatibilityIssues();
  TInterpolationIssuesExtended CompatibilityIssuesExtended();
  TInterpolationIssues CalcCompatibilityIssues(TGlyphLayerNew* aDefault);
  TInterpolationIssuesExtended CalcCompatibilityIssuesExtended(TGlyphLayerNew* aDefault);
  bool CompatibleOutlines();
  void MakeCompatible(TGlyphLayerNew* aMain);

  void ClearBackground();
  void CopyToBackground(bool aAdd);
  void SwapWithBackground();
  void DecomposeComponentsMarkedForDeletion();
  void SetHasMemberRemoveHinting();

  // ---- flattened drawing
  // A copy with decorations, components, strokes and masks turned into
  // plain contours; null when the layer is in no glyph of a font. With
  // aMasterDecorations a layer without decorations of its own takes those
  // of its glyph's default master, as a plain drawing shows them.
  std::unique_ptr<TGlyphLayerTemp> BuildFlattenedTemp(bool aMasterDecorations = false);
  // A temporary copy of the outline at aTuple with a copy of aDecorations
  // turned into contours; null when aDecorations is empty.
  std::unique_ptr<TGlyphLayerTemp> DecoratedCopy(const TPathDecorations& aDecorations, const TVarTuple& aTuple,
                                                 TFontMaster* aMasterHint);
  void DrawBackgroundOnBitmap(TDrawCanvas& aCanvas, TOutlineDrawOptions aOptions,
                              const TOutlinePositionScaleTransformData& aData);
  void DrawFlattenedOnBitmap(TDrawCanvas& aCanvas, TOutlineDrawOptions aOptions,
                             const TOutlinePositionScaleTransformData& aData);
  // Supersampled below 144 pixels per inch when the options ask for it.
  void DrawFlattenedAlpha(QImage& aBitmap, TOutlineDrawOptions aOptions, TOutlinePositionScaleTransformData aData);
  // Through a picture of aDestRect on a raster device; on a printer or a
  // PDF as paths clipped to aDestRect.
  void DrawFlattenedCanvas(QPainter& aPainter, const QRect& aDestRect, TOutlineDrawOptions aOptions,
                           TOutlinePositionScaleTransformData aData);

  TPathDecorations& PathDecorations() const { return fPathDecorations; }
  TPathDecorations* GetPathDecorations() override { return &fPathDecorations; }
  // The anchors a helper, background or smart layer keeps of its own; null
  // on the other kinds.
  virtual TVarAnchorSetList* GetAnchors() const { return nullptr; }
  // The glyph's anchors of this layer's master into aHelper's own list.
  void CopyMainAnchorsToHelperLayer(TGlyphLayerDesignHelper* aHelper, bool aClear);
  void CopyMainAnchorsToBackground(bool aClear);
  void SwapMainAnchorsWithHelperLayer(TGlyphLayerDesignHelper* aHelper);

  // ---- streams. Writers append at the position and create nothing; a
  // missing background is written as an empty one.
  void SaveToStreamQM14(TStream& aStream);
  void LoadFromStreamQM14(TStream& aStream, int aVersion);
  void SaveToStreamQM14Universal(TStream& aStream);
  void LoadFromStreamQM14Universal(TStream& aStream, int aVersion, double aScale);
  // The record with its offset header (clipboard, undo, copies between fonts).
  void SaveToUniversalStream(TStream& aStream) override;
  void LoadFromUniversalStream(TStream& aStream, bool aSameFont, double aScale, TGlyphPropertyFlags aGlyphPropertyFlags,
                               TMetricsPropertyFlags aMetricsPropertyFlags);
  void SaveBackgroundToStream(TStream& aStream);
  void LoadBackgroundFromStream(TStream& aStream);
  void SaveMaskFlagsToStream(TStream& aStream) const { Outline().Elements().SaveMaskFlagsToStream(aStream); }
  void LoadMaskFlagsFromStream(TStream& aStream) { Outline().Elements().LoadMaskFlagsFromStream(aStream); }
  void SaveStrokeAttrsToStream(TStream& aStream) const { Outline().Elements().SaveStrokeAttrsToStream(aStream); }
  void LoadStrokeAttrsFromStream(TStream& aStream) { Outline().Elements().LoadStrokeAttrsFromStream(aStream); }

  // Keyed by aKey: registering a key twice keeps the first handler.
  void RegisterFreeNotify(const void* aKey, TGlyphLayerFreeNotify aNotify);
  void UnregisterFreeNotify(const void* aKey);

 protected:
  TGlyphLayerKind fLayerKind = TGlyphLayerKind::glkMaster;

 private:
  // Beside the kind, where they fill what would be padding: a master layer
  // then takes 304 bytes, not 312.
  TInterpolationIssues fCompatibilityIssues;
  TInterpolationIssuesExtended fCompatibilityIssuesExtended;
  bool fIgnore = false;

 protected:
  TFontMaster* fMasterRef = nullptr;  // not owned

 private:
  // Reads the precise (or universal) background record of a layer record;
  // the background is made only when the record holds something.
  void LoadBackgroundRecord(TStream& aStream, int aVersion, bool aUniversal, double aScale);
  void SaveLayerRecord(TStream& aStream, bool aUniversal);
  void LoadLayerRecord(TStream& aStream, int aVersion, bool aUniversal, double aScale);
  // The layer record of aSource (a layer of another font with the same
  // masters and glyph order) as SaveToStreamQM14 and reading it back give it.
  void CloneRecordFrom(TGlyphLayerNew& aSource, TCloneOutlines aOutlines = TCloneOutlines::coCopy);

  // Only layers an editor shows have handlers: made by the first.
  using TFreeNotifyList = std::vector<std::pair<const void*, TGlyphLayerFreeNotify>>;
  std::unique_ptr<TFreeNotifyList> fFreeNotifyList;
  mutable TPathDecorations fPathDecorations;
  std::unique_ptr<TBackgroundLayer> fBackgroundLayer;

  friend class TGlyphLayers;
};

class TGlyphLayerMaster : public TGlyphLayerNew {
 public:
  TGlyphLayerMaster(TGlyphLayers* aOwner, TFontMaster* aMaster);
  TFontMaster* Master() const { return fMasterRef; }

  const TBaseLayer* GetBaseLayer() const override;
  void OutlineChanged(const void* aSender) override;
  void MetricsChanged(const void* aSender) override;
  void SelectionChanged(const void* aSender) override;
  TGlyphLayerSelection& GetSelection() override;
};

// A layer at a design-space location of its own.
class TGlyphLayerIntermediate : public TGlyphLayerNew {
 public:
  TGlyphLayerIntermediate(TGlyphLayers* aOwner, const TVarTuple& aTuple, TFontMaster* aMasterHint);
  ~TGlyphLayerIntermediate() override;

  const TBaseLayer* GetBaseLayer() const override;
  void OutlineChanged(const void*) override {}
  void MetricsChanged(const void*) override {}
  void SelectionChanged(const void* aSender) override;
  // The default master's selection; its own when the glyph has no master layer.
  TGlyphLayerSelection& GetSelection() override;

 private:
  std::unique_ptr<TLayerInterpolated> fLayer;
};

class TGlyphLayerInterpolated : public TGlyphLayerIntermediate {
 public:
  using TGlyphLayerIntermediate::TGlyphLayerIntermediate;
};

class TGlyphLayerTemp : public TGlyphLayerIntermediate {
 public:
  using TGlyphLayerIntermediate::TGlyphLayerIntermediate;
};

class TGlyphLayerDesignHelper : public TGlyphLayerNew {
 public:
  TGlyphLayerDesignHelper(TGlyphLayers* aOwner, TFontMaster* aMaster);
  ~TGlyphLayerDesignHelper() override;

  TVarAnchorSetList* GetAnchors() const override { return fAnchors.get(); }
  const QString& Name() const { return fName; }
  void SetName(const QString& aValue) { fName = aValue; }
  bool LayerVisible() const { return fLayerVisible; }
  void SetLayerVisible(bool aValue) { fLayerVisible = aValue; }
  bool LayerLocked() const { return fLayerLocked; }
  void SetLayerLocked(bool aValue) { fLayerLocked = aValue; }
  TAlphaColor LayerColor() const { return fLayerColor; }
  void SetLayerColor(TAlphaColor aValue) { fLayerColor = aValue; }
  double LayerOpacity() const { return fLayerOpacity; }
  void SetLayerOpacity(double aValue) { fLayerOpacity = aValue; }
  bool Expanded() const { return fExpanded; }
  void SetExpanded(bool aValue) { fExpanded = aValue; }

  const TBaseLayer* GetBaseLayer() const override;
  void OutlineChanged(const void* aSender) override;
  void MetricsChanged(const void* aSender) override;
  void SelectionChanged(const void* aSender) override;
  TGlyphLayerSelection& GetSelection() override { return OwnSelection(); }

 private:
  QString fName = QStringLiteral("Helper");
  bool fLayerVisible = true;
  bool fLayerLocked = false;
  TAlphaColor fLayerColor = 0xFF808080u;
  double fLayerOpacity = 1.0;
  bool fExpanded = true;
  std::unique_ptr<TVarAnchorSetList> fAnchors;
};

class TBackgroundLayer : public TGlyphLayerDesignHelper {
 public:
  TBackgroundLayer(TGlyphLayers* aOwner, TFontMaster* aMaster);
};

class TGlyphLayerSmart : public TGlyphLayerNew {
 public:
  explicit TGlyphLayerSmart(TGlyphLayers* aOwner);
  ~TGlyphLayerSmart() override;

  TVarAnchorSetList* GetAnchors() const override { return fAnchors.get(); }
  TVarTuple& SmartTuple() { return fSmartTuple; }
  TVarCoordinates& SmartCoordinates() { return fSmartCoordinates; }
  const QString& Name() const { return fName; }
  void SetName(const QString& aValue) { fName = aValue; }
  TFontMaster* Master() const { return fMasterRef; }
  void SetMaster(TFontMaster* aValue) { fMasterRef = aValue; }
  void SetInterpolatedBase(const TBaseLayer* aValue) { fInterpolatedBase = aValue; }

  const TBaseLayer* GetBaseLayer() const override;
  void OutlineChanged(const void* aSender) override;
  void MetricsChanged(const void* aSender) override;
  void SelectionChanged(const void* aSender) override;
  TGlyphLayerSelection& GetSelection() override { return OwnSelection(); }

 private:
  void DropSmartInterpolators();

  TVarTuple fSmartTuple;
  const TBaseLayer* fInterpolatedBase = nullptr;  // not owned
  TVarCoordinates fSmartCoordinates;
  QString fName;
  std::unique_ptr<TVarAnchorSetList> fAnchors;
};

// The glyph's layer at a design-space location: an existing layer, or an
// interpolated one that the instance owns. It is also the outline a
// composite member decomposes.
class TLayerInstance : public TObjectEx, public IMemberGlyph::TOutlineLayer {
 public:
  // The layer found for aLayer (when enabled), else a new interpolated one.
  TLayerInstance(TGlyphLayers& aGlyphLayers, const TBaseLayer* aLayer);
  // Takes the layer over.
  static std::unique_ptr<TLayerInstance> CreateOwned(std::unique_ptr<TGlyphLayerNew> aLayer);
  // Stands for a layer it does not own.
  static std::unique_ptr<TLayerInstance> CreateReference(TGlyphLayerNew& aLayer);
  ~TLayerInstance() override;

  TGlyphLayerNew& Layer() const { return *fLayer; }
  bool OwnsLayer() const { return fOwned != nullptr; }

  void ConvertToSimple(TOutlineContours& aOutlineContours, const TCM& aMatrix, bool aReverse) const override;
  // The outline a member decomposes: the layer's own, or, when the layer has
  // decorations, that of a copy with them turned into contours, which aTemp
  // then holds. The copy stands at the layer's location, else at
  // aFallback's, else at the font's default master's.
  TOutlineBase& DecomposableOutline(const TBaseLayer* aFallback, std::unique_ptr<TGlyphLayerTemp>& aTemp) const;

 private:
  TLayerInstance() = default;
  std::unique_ptr<TGlyphLayerNew> fOwned;
  TGlyphLayerNew* fLayer = nullptr;
};

// A plain list of layers, sortable by the logical order of their locations.
class TGlyphLayerList : public std::vector<TBaseGlyphLayer*> {
 public:
  void SortLogical();
};

TPointSelectionStates GetPointSelectionStates(TBaseGlyphLayer& aLayer);

// What a compatibility issue of a master layer says, as the validation
// report and the export's warnings give it.
QString CompatibilityIssueText(TLayerCompatibilityIssue aIssue);
QString ExtendedCompatibilityIssueText(TLayerCompatibilityIssueExtended aIssue);

}  // namespace qm
