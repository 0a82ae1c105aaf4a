#pragma once
// The undoable edit: TActionBase knows its kind, its target and the document;
// the font manager's engine hands it the selection, calls its preparation
// and perform operations in a fixed order and records what they write as one
// undo step, and on undo or redo re-creates it from its kind and replays the
// records through its undo and redo operations. Nothing survives between
// steps, so everything a replay needs is in the step.
//
// The kinds are stored in every step (as 16-bit numbers): their order never
// changes.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.uiservice.h"
#include "geometry/geometry.selections.h"
#include "outline/componentdepth.h"

namespace qm {

class TBaseLayerInstance;
class TFontContainer;
class TGlyphContainer;
class TGlyphCore;
class TGlyphLayerNew;
class TSelectedGlyphList;

// X(kind, class the factory makes, its parent, caption pattern or nullptr
// for the class name). A "%s" in a pattern receives the target word.
#define QM_ACTION_KINDS(X) \
  X(atFontPropertyChange, TActionFontPropertyChange, TActionBase, nullptr) \
  X(atFontAxesPropertyChange, TActionFontAxesPropertyChange, TActionBase, nullptr) \
  X(atFontAxisValuesPropertyChange, TActionFontAxisValuesPropertyChange, TActionBase, nullptr) \
  X(atFontMastersPropertyChange, TActionFontMastersPropertyChange, TActionBase, nullptr) \
  X(atFontInstancesPropertyChange, TActionFontInstancesPropertyChange, TActionBase, nullptr) \
  X(atFontAxesAdd, TActionFontAxesAdd, TActionBase, "Add Axis") \
  X(atFontAxesDelete, TActionFontAxesDelete, TActionBase, "Delete Axes") \
  X(atFontAxisOrder, TActionFontAxisOrder, TActionBase, nullptr) \
  X(atFontAxisValuesAdd, TActionFontAxisValuesAdd, TActionBase, "Add Axis Value") \
  X(atFontAxisValuesDelete, TActionFontAxisValuesDelete, TActionBase, "Delete Axis Values") \
  X(atFontAxisValuesGenerate, TActionFontAxisValuesGenerate, TActionBase, "Generate Axis Values") \
  X(atFontAxisValuesMultiAdd, TActionFontAxisValuesMultiAdd, TActionFontAxisValuesMultiGeneric, "Add Axis Value Combination") \
  X(atFontAxisValuesMultiChange, TActionFontAxisValuesMultiChange, TActionFontAxisValuesMultiGeneric, "Change Axis Value Combination") \
  X(atFontAxisValuesMultiDelete, TActionFontAxisValuesMultiDelete, TActionFontAxisValuesMultiGeneric, "Delete Axis Value Combinations") \
  X(atFontMastersAdd, TActionFontMastersAdd, TActionFontMastersGeneric, "Add Master") \
  X(atFontMastersDelete, TActionFontMastersDelete, TActionFontMastersGeneric, "Delete Master") \
  X(atFontInstancesAdd, TActionFontInstancesAdd, TActionBase, "Add Instance") \
  X(atFontInstancesDelete, TActionFontInstancesDelete, TActionBase, "Delete Instances") \
  X(atFontInstancesGenerate, TActionFontInstancesGenerate, TActionBase, "Generate Instances") \
  X(atFontMastersInterpolate, TActionFontMastersInterpolate, TActionBase, "Interpolate Master") \
  X(atFontMastersSetAsDefault, TActionFontMastersSetAsDefault, TActionBase, "Set Default Master") \
  X(atFontMastersAddLayer, TActionFontMastersAddLayer, TActionBase, "Add Layer") \
  X(atFontMastersDeleteLayer, TActionFontMastersDeleteLayer, TActionBase, "Delete Layer") \
  X(atFontMastersMakeCompatible, TActionFontMastersMakeCompatible, TActionBase, "Make Masters Compatible") \
  X(atFontMastersCalc, TActionFontMastersCalc, TActionBase, nullptr) \
  X(atAlignmentMetricsChange, TActionAlignmentMetricsChange, TActionBase, nullptr) \
  X(atStemsChange, TActionStemsChange, TActionBase, nullptr) \
  X(atFontAutoMetrics, TActionFontAutoMetrics, TActionFontBaseMetrics, "Auto Metrics") \
  X(atFontOpticalMetrics, TActionFontOpticalMetrics, TActionFontBaseMetrics, "Optical Metrics") \
  X(atFontGaspRange, TActionFontMastersGaspRange, TActionBase, "Gasp Range") \
  X(atFontSetSingleName, TActionFontSetSingleName, TActionBase, nullptr) \
  X(atFontAxesSetSingleName, TActionFontAxesSetSingleName, TActionBase, nullptr) \
  X(atFontAxisValuesSetSingleName, TActionFontAxisValuesSetSingleName, TActionBase, nullptr) \
  X(atFontMastersSetSingleName, TActionFontMastersSetSingleName, TActionBase, nullptr) \
  X(atFontInstancesSetSingleName, TActionFontInstancesSetSingleName, TActionBase, nullptr) \
  X(atFontDeleteGlyphs, TActionFontDeleteGlyphs, TActionBase, "Delete Glyphs") \
  X(atFontAddCharacters, TActionFontAddCharacters, TActionFontAddGlyphs, nullptr) \
  X(atFontGlyphNew, TActionFontGlyphNew, TActionFontAddGlyphs, "Insert Glyphs by Number") \
  X(atFontFormulaNew, TActionFontFormulaNew, TActionFontAddGlyphs, "Insert Glyphs by Name") \
  X(atFontGlyphsFromStream, TActionFontGlyphsFromStream, TActionBase, nullptr) \
  X(atFontCompleteComposites, TActionFontCompleteComposites, TActionBase, nullptr) \
  X(atFontSetAnchors, TActionFontSetAnchors, TActionBase, nullptr) \
  X(atFontTurnElementsIntoComponent, TActionFontTurnElementsIntoComponent, TActionFontAddGlyphs, "Turn Elements into Component") \
  X(atGlyphCodePointsChange, TActionGlyphCodePointsChange, TActionBase, "Change Code-point(s)") \
  X(atGlyphCustomFormula, TActionGlyphCustomFormula, TActionGlyphBase, "Custom Formula") \
  X(atGlyphAutoAttach, TActionGlyphAutoAttach, TActionGlyphBase, "Auto Attach") \
  X(atGlyphTypeChange, TActionGlyphTypeChange, TActionBase, "Set Type") \
  X(atGlyphPropertyChange, TActionGlyphPropertyChange, TActionBase, nullptr) \
  X(atGlyphColorize, TActionGlyphColorize, TActionBase, "Colorize") \
  X(atGlyphDecolorize, TActionGlyphDecolorize, TActionBase, "Decolorize") \
  X(atGlyphCOLRtoMono, TActionGlyphCOLRtoMono, TActionBase, "COLR to Monochrome") \
  X(atGlyphCOLRtoSVG, TActionGlyphCOLRtoSVG, TActionBase, "COLR to SVG") \
  X(atGlyphColorSVGFromStream, TActionGlyphColorSVGFromStream, TActionBase, nullptr) \
  X(atTagChange, TActionTagChange, TActionBase, "Set %s Tag Color") \
  X(atOutlineAutoMetrics, TActionLayerAutoMetrics, TActionOutlineBase, "%s - Auto Metrics") \
  X(atLayerPropertyChange, TActionLayerPropertyChange, TActionFontBaseMetrics, nullptr) \
  X(atOutlineMakeEmpty, TActionOutlineMakeEmpty, TActionOutlineBase, "%s - Clear") \
  X(atOutlineDecompose, TActionOutlineDecompose, TActionBase, "Decompose %s") \
  X(atOutlineDecomposeComponents, TActionOutlineGeneric, TActionOutlineBaseEx, "Decompose Components") \
  X(atOutlineDecomposeMask, TActionOutlineGeneric, TActionOutlineBaseEx, "Decompose with Mask") \
  X(atOutlineDecomposeStroke, TActionOutlineDecomposeStroke, TActionBase, "Decompose Stroke") \
  X(atOutlineStrokeAttrs, TActionOutlineStrokeAttrs, TActionOutlineBase, "Change Stroke") \
  X(atOutlineDecomposePathDecorations, TActionOutlineDecomposePathDecorations, TActionBase, "Decompose Path Decorations") \
  X(atOutlineFlattenOutlines, TActionOutlineFlattenOutlines, TActionBase, "Flatten Outlines") \
  X(atOutlineDecomposeCorner, TActionOutlineDecomposeCorner, TActionBase, "Decompose Corner") \
  X(atOutlineModifyPathDecoration, TActionOutlineModifyPathDecoration, TActionBase, "Modify Path Decoration") \
  X(atOutlineModifyHelperAnchor, TActionHelperAnchorModify, TActionBase, "Modify Anchor") \
  X(atOutlineModifySmartAnchor, TActionSmartAnchorModify, TActionBase, "Modify Anchor") \
  X(atOutlineAddSmartAnchor, TActionSmartAnchorModify, TActionBase, "Add Anchor") \
  X(atOutlineDeleteSmartAnchor, TActionSmartAnchorModify, TActionBase, "Delete Anchors") \
  X(atSmartLayerMetricChange, TActionSmartLayerMetric, TActionBase, "Set Smart Layer Metrics") \
  X(atOutlineMemberPlacement, TActionMemberPlacement, TActionBase, "Set Member Placement") \
  X(atOutlineOutlineContoursOperation, TActionOutlineContoursOperation, TActionOutlineBaseEx, nullptr) \
  X(atOutlineConvertCurves, TActionOutlineConvertCurves, TActionBase, nullptr) \
  X(atOutlineDeleteElements, TActionOutlineDeleteElements, TActionOutlineBaseEx, "Delete Elements") \
  X(atOutlineDuplicateElements, TActionOutlineDuplicateElements, TActionOutlineAddElementsBase, "Duplicate Elements") \
  X(atOutlineAddElements, TActionOutlineAddElements, TActionOutlineAddElementsBase, nullptr) \
  X(atOutlineImportFromFiles, TActionOutlineImportFromFiles, TActionOutlineAddElementsBase, "Import from File") \
  X(atOutlineTransformElements, TActionOutlineTransformElements, TActionOutlineBaseEx, nullptr) \
  X(atOutlineJoinContours, TActionOutlineGeneric, TActionOutlineBaseEx, "Join Contours") \
  X(atOutlineSplitContours, TActionOutlineGeneric, TActionOutlineBaseEx, "Split Contours") \
  X(atOutlineSplitSelfIntersectingContours, TActionOutlineGeneric, TActionOutlineBaseEx, "Split Self Intersecting Contours") \
  X(atOutlineOptimizeContours, TActionOutlineGeneric, TActionOutlineBaseEx, "Optimize Contours") \
  X(atOutlineRoundCorners, TActionOutlineGeneric, TActionOutlineBaseEx, "Round Corners") \
  X(atOutlineBreakAtSelectedPoint, TActionOutlineGeneric, TActionOutlineBaseEx, "Break Contour") \
  X(atOutlineValidationAddOnCurveExtremes, TActionOutlineGeneric, TActionOutlineBaseEx, "Add On-Curve Extremes") \
  X(atOutlineValidationFixDuplicateKnots, TActionOutlineGeneric, TActionOutlineBaseEx, "Fix Duplicate Knots") \
  X(atOutlineValidationRemoveRedundantPoints, TActionOutlineGeneric, TActionOutlineBaseEx, "Remove Redundant Points") \
  X(atOutlineValidationRemoveDuplicateElements, TActionOutlineGeneric, TActionOutlineBaseEx, "Remove Duplicate Elements") \
  X(atOutlineValidationCorrectContourDirections, TActionOutlineGeneric, TActionOutlineBaseEx, "Correct Contour Directions") \
  X(atOutlineValidationRemoveMarginalElements, TActionOutlineGeneric, TActionOutlineBaseEx, "Remove Empty Components and Flat Contours") \
  X(atOutlineFirstPoint, TActionOutlineChangeFirstPoint, TActionOutlineBase, "Set First Point") \
  X(atOutlineToggleOpenContours, TActionOutlineToggleOpenContours, TActionOutlineBase, "Toggle Open Contours") \
  X(atOutlineContoursDirection, TActionOutlineContoursDirection, TActionOutlineBase, "Change Contour Direction") \
  X(atOutlineTransformPoints, TActionOutlineTransformPoints, TActionOutlineBaseEx, nullptr) \
  X(atOutlineAddPoints, TActionOutlineAddPointsGeneric, TActionOutlineBaseEx, "Add Points") \
  X(atOutlineDeletePoints, TActionOutlineDeletePoints, TActionOutlineBaseEx, "Delete Points") \
  X(atOutlineMovePoints, TActionOutlineMovePoints, TActionOutlineBaseEx, nullptr) \
  X(atOutlineExtendCorner, TActionOutlineAddPointsGeneric, TActionOutlineBaseEx, "Extend Corner") \
  X(atOutlineAddOverlap, TActionOutlineGeneric, TActionOutlineBaseEx, "Add Overlap") \
  X(atOutlineContourSplitSegment, TActionOutlineContourSplitSegment, TActionOutlineBaseEx, "Split Segment") \
  X(atOutlineContourMoveSegment, TActionOutlineContourMoveSegment, TActionOutlineBaseEx, "Move Segment") \
  X(atOutlineContourKnifeOperation, TActionOutlineContourKnifeOperation, TActionOutlineBaseEx, "Slice Contours") \
  X(atOutlinePointsAlign, TActionOutlinePointsAlign, TActionOutlineAlignBase, nullptr) \
  X(atOutlinePointsDistribute, TActionOutlinePointsDistribute, TActionOutlineDistributeBase, nullptr) \
  X(atOutlineElementsOrder, TActionOutlineElementsOrder, TActionOutlineOrderBase, nullptr) \
  X(atOutlineElementsAlign, TActionOutlineElementsAlign, TActionOutlineAlignBase, nullptr) \
  X(atOutlineElementsDistribute, TActionOutlineElementsDistribute, TActionOutlineDistributeBase, nullptr) \
  X(atOutlineAddGlyphMembers, TActionOutlineAddComponents, TActionOutlineAddElementsBase, "Add Glyph Members") \
  X(atOutlineReplaceGlyphMember, TActionOutlineReplaceGlyphMember, TActionOutlineBase, "Replace Glyph Member") \
  X(atOutlineSmartCoordinates, TActionOutlineSmartCoordinates, TActionOutlineBase, "Smart Component") \
  X(atSmartStructure, TActionSmartStructure, TActionBase, "Smart Component") \
  X(atOutlineClearBackground, TActionOutlineBackgroundGeneric, TActionOutlineBase, "%s - Clear Background") \
  X(atOutlineAddToBackground, TActionOutlineBackgroundGeneric, TActionOutlineBase, "%s - Add to Background") \
  X(atOutlineSetAsBackground, TActionOutlineBackgroundGeneric, TActionOutlineBase, "%s - Set as Background") \
  X(atOutlineSwapWithBackground, TActionOutlineSwapWithBackground, TActionOutlineBaseEx, "%s - Swap with Background") \
  X(atOutlineSetMask, TActionOutlineMaskGeneric, TActionOutlineBase, "%s - Set as Mask") \
  X(atOutlineClearMask, TActionOutlineMaskGeneric, TActionOutlineBase, "%s - Clear Mask") \
  X(atOutlineToggleMask, TActionOutlineMaskGeneric, TActionOutlineBase, "%s - Toggle Mask") \
  X(atOutlineSetStroke, TActionOutlineStrokeGeneric, TActionOutlineBase, "%s - Set as Stroke") \
  X(atOutlineClearStroke, TActionOutlineStrokeGeneric, TActionOutlineBase, "%s - Clear Stroke") \
  X(atOutlineToggleStroke, TActionOutlineStrokeGeneric, TActionOutlineBase, "%s - Toggle Stroke") \
  X(atGlyphLayerStructure, TActionGlyphLayerStructure, TActionBase, nullptr) \
  X(atFontMastersFixKinks, TActionFontMastersFixKinks, TActionBase, "Fix Kinks") \
  /* end */

enum class TActionType : uint8_t {
#define QM_ACTION_KIND_ENUM(Kind, Class, Parent, Caption) Kind,
  QM_ACTION_KINDS(QM_ACTION_KIND_ENUM)
#undef QM_ACTION_KIND_ENUM
};
QM_ENUM_LAST(TActionType, atFontMastersFixKinks)

constexpr int kActionTypeCount = int(TActionType::atFontMastersFixKinks) + 1;

// The class the factory makes for a kind, and the caption pattern (empty
// for the kinds whose caption is the class name).
const char* ActionTypeClassName(TActionType aActionType);
QString ActionTypeCaption(TActionType aActionType);
// "Font", "", "Glyph", "Layer", "All Layers", "Visible Layers".
QString SelectionTargetWord(TSelectionTarget aTarget);

using TAutoSelect = TEnumSet<TElementSelectionMode>;

class TActionBase : public TObjectEx {
  QM_OBJECTEX(TActionBase, Exception)

 public:
  TActionBase(TFontContainer* aFontContainer, TActionType aActionType, TSelectionTarget aTarget);
  ~TActionBase() override;
  TActionBase(const TActionBase&) = delete;
  TActionBase& operator=(const TActionBase&) = delete;

  TFontContainer* FontContainer() const { return fFontContainer; }
  TActionType ActionType() const { return fActionType; }
  TSelectionTarget Target() const { return fTarget; }
  QString Name() const { return GetName(); }
  void SetName(const QString& aValue) { fName = aValue; }
  bool Aborted() const { return fAborted; }
  TAutoSelect AutoSelectAll() const { return GetAutoSelectAll(); }
  TSelectedGlyphList* SelectedGlyphList() const { return fSelectedGlyphList; }
  void SetSelectedGlyphList(TSelectedGlyphList* aValue) { fSelectedGlyphList = aValue; }
  TBaseLayerInstance* SelectedLayerInstance() const { return fSelectedLayerInstance; }
  void SetSelectedLayerInstance(TBaseLayerInstance* aValue) { fSelectedLayerInstance = aValue; }
  TGlyphLayerNew* AuxiliaryLayer() const { return fAuxiliaryLayer; }
  void SetAuxiliaryLayer(TGlyphLayerNew* aValue) { fAuxiliaryLayer = aValue; }
  bool EditAcrossLayers() const { return fEditAcrossLayers; }
  void SetEditAcrossLayers(bool aValue) { fEditAcrossLayers = aValue; }
  TElementSelection& ElementSelection() { return fElementSelection; }
  TPointSelection& PointSelection() { return fPointSelection; }

  // The user interface of the manager that runs the action, for requests
  // made before the undo step opens (Prepare); null outside a manager.
  IUIService* UIService() const { return fUIService; }
  void SetUIService(IUIService* aValue) { fUIService = aValue; }
  // What the edit has to tell the user: no dialog opens while the undo step
  // is written, so the engine shows these once it is closed. A question's
  // Yes opens UrlOnYes.
  struct TDeferredMessage {
    QString Text;
    TMsgDlgType Type = TMsgDlgType::mtError;
    bool Question = false;
    QString UrlOnYes;
  };
  const std::vector<TDeferredMessage>& DeferredMessages() const { return fDeferredMessages; }
  void DeferMessage(const QString& aText, TMsgDlgType aType) { fDeferredMessages.push_back({aText, aType, false, {}}); }
  void DeferQuestion(const QString& aText, const QString& aUrlOnYes) {
    fDeferredMessages.push_back({aText, TMsgDlgType::mtConfirmation, true, aUrlOnYes});
  }
  // Hands the deferred messages to aUI, in order, and forgets them.
  void ShowDeferredMessages(IUIService& aUI);
  // A component refused in aGlyph because some glyph would pass aBound: the
  // edit tells it once a bound, with every glyph refused.
  void DeferPastBound(const QString& aGlyph, TComponentBound aBound);
  // The edit's one question about the component bounds, kept through its run.
  TComponentBoundCheck& BoundCheck();
  // What BoundCheck() refused since it had refused aDepth and aPoints
  // components, told for aGlyph.
  void DeferRefusedSince(int32_t aDepth, int32_t aPoints, const QString& aGlyph);
  // Whether aGlyph may take a component of aMember (aBetween levels further
  // down); a no is told with DeferPastBound.
  bool MemberFits(const TGlyphCore& aGlyph, const TGlyphCore& aMember, int aBetween = 0);
  // A font action whose run found nothing to change: the engine keeps no
  // step for it (a glyph or layer action tells it by including nothing).
  bool ChangedNothing() const { return fChangedNothing; }
  // The whole change of a glyph or layer record lies in what the project
  // keeps of that glyph (its layers, outlines, metrics, colour and smart
  // data, helper layers and anchors): a glyph the run left as it was changed
  // nothing, and the engine drops its record.
  virtual bool ChangeLiesInGlyph() const { return false; }

  // ---- the protocol, in the order the engine knows it
  // The name set by the caller, else the kind's caption with the target word.
  virtual QString GetName() const;
  virtual TAutoSelect GetAutoSelectAll() const { return {}; }
  // The action's parameters in the step header (what a replay needs besides
  // the saved states).
  virtual void LoadHeaderFromStream(TStream&) {}
  virtual void SaveHeaderToStream(TStream&) {}
  // Once before anything is recorded, then per selected glyph or layer:
  // outline actions mark the layers whose hinting the change invalidates.
  virtual void Prepare() {}
  virtual void PrepareGlyph(TGlyphContainer*) {}
  virtual void PrepareLayer(TGlyphLayerNew*) {}
  // False: nothing is recorded for that glyph or layer.
  virtual bool IncludeGlyph(TGlyphContainer*) { return true; }
  virtual bool IncludeLayer(TGlyphLayerNew*) { return true; }
  // False: the action does nothing and records no step.
  virtual bool Perform() { return true; }
  // Make the change and write the state from before it. PerformGlyph's
  // result tells the engine whether to go on with the later glyphs.
  virtual void PerformFont(TStream&) {}
  virtual bool PerformGlyph(TGlyphContainer*, TStream&) { return false; }
  virtual void PerformLayer(TGlyphLayerNew*, TStream&) {}
  // Instead of PerformLayer for an excluded or missing layer.
  virtual void SkipLayer() {}
  // Each reads one record from aStreamIn, writes the current state in the
  // same layout to aStreamOut and restores the record. An action whose undo
  // and redo are the same exchange implements only the undo operations.
  virtual void UndoFont(TStream&, TStream&) {}
  virtual void RedoFont(TStream& aStreamIn, TStream& aStreamOut) { UndoFont(aStreamIn, aStreamOut); }
  virtual void UndoGlyph(TGlyphContainer*, TStream&, TStream&) {}
  virtual void RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
    UndoGlyph(aGlyph, aStreamIn, aStreamOut);
  }
  virtual void UndoLayer(TGlyphLayerNew*, TStream&, TStream&) {}
  virtual void RedoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
    UndoLayer(aLayer, aStreamIn, aStreamOut);
  }

  // ---- selections of the layer being processed
  // The working selections become copies of the layer's; an empty one is
  // "everything" for the modes AutoSelectAll holds.
  void AssignSelections(TGlyphLayerNew* aLayer);
  // The layer shows the working selection (its other selection cleared).
  void PresentElementSelection(TGlyphLayerNew* aLayer);
  void PresentPointSelection(TGlyphLayerNew* aLayer);
  void SelectAllElements(TGlyphLayerNew* aLayer);
  void SelectAllPaths(TGlyphLayerNew* aLayer);
  void SelectFirstPath(TGlyphLayerNew* aLayer);
  void SelectAllPoints(TGlyphLayerNew* aLayer);
  // PrepareLayer for each master layer of the glyph, in list order.
  void PrepareMasterLayers(TGlyphContainer* aGlyph);
  // The engine takes the layer's TrueType instructions, and those of the
  // composite layers built on it, out undoably before the change.
  static void MarkRemoveHinting(TGlyphLayerNew* aLayer);

 protected:
  void SetAborted(bool aValue) { fAborted = aValue; }
  void SetChangedNothing(bool aValue) { fChangedNothing = aValue; }

  TFontContainer* fFontContainer;
  TActionType fActionType;
  TSelectionTarget fTarget;
  QString fName;
  bool fAborted = false;
  bool fChangedNothing = false;
  TSelectedGlyphList* fSelectedGlyphList = nullptr;   // not owned
  TBaseLayerInstance* fSelectedLayerInstance = nullptr;  // not owned
  TElementSelection fElementSelection;
  TPointSelection fPointSelection;
  bool fEditAcrossLayers = false;
  TGlyphLayerNew* fAuxiliaryLayer = nullptr;  // not owned
  IUIService* fUIService = nullptr;            // not owned
  std::vector<TDeferredMessage> fDeferredMessages;
  // The refusals DeferPastBound counted, and where their message stands,
  // for each bound.
  std::unique_ptr<TComponentBoundCheck> fBoundCheck;
  struct TPastBound {
    int32_t Count = 0;
    QStringList Glyphs;
    int Message = -1;
  };
  TPastBound fPastBound[2];
};

// ---- stream pieces the action records share

// Int32 byte count, then the layer's path decorations.
void SavePathDecorationsBlock(TGlyphLayerNew* aLayer, TStream& aStream);
// An Int32 byte count and that many bytes, as a stream of their own at its
// start (empty for a count of 0 or less). A count beyond the bytes left
// raises EReadError before anything is allocated.
std::unique_ptr<TMemoryStream> ReadSizedStream(TStream& aStream);
// The decorations of a block written by SavePathDecorationsBlock (its bytes,
// as ReadSizedStream gives them) replace the layer's, unless both are empty.
void LoadPathDecorationsBlock(TGlyphLayerNew* aLayer, TMemoryStream& aStream, TFontContainer* aFontContainer);

}  // namespace qm
