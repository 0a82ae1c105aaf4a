/*
 * Turns outline edit requests into actions on the font manager. Plain commands pass only an action
 * kind and a target through ByKind. Commands with parameters build an action object, fill its
 * fields and pass it to Run, which names it, shows it to the BeforePerform hook and performs it on
 * the current selection. Replacing a layer's contours and font validation bypass the actions: they
 * write before-images into a stream held by an undo item. Replaying such a stream first records
 * the present state in a new item of the same form and then loads the old one, so one restore
 * routine serves both undo and redo.
 */
#include "fontmanager/truetypefontmanager.outlinecommands.h"

#include "actions/fontactions.arrange.h"
#include "actions/fontactions.decompose.h"
#include "actions/fontactions.elements.h"
#include "actions/fontactions.generic.h"
#include "actions/fontactions.imports.h"
#include "actions/fontactions.points.h"
#include "actions/fontactions.segments.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/selectedglyphlist.h"
#include "document/utils.meminifileex.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/fontoptions.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Bits 0 and 1 together. The replay tests just bit 1: 3 & 2 gives 2, so each step written by
// ReplaceContoursInGlyph is read back with an outline. A replay copies the flags it read into its
// counterpart step, so both directions agree on what follows the header.
constexpr uint16_t kLayerChangeFlags = 3;
constexpr uint16_t kLayerChangeHasOutline = 2;
// Layer-change and validation records carry no version field of their own, so the replays hand
// this one to LoadOutlineFromStream. It has to describe the layout that SaveOutlineToStream
// writes.
constexpr int kOutlineVersion = TGlyphLayers::kLayerVersion;

// The action is owned by the calling method and destroyed when that method returns. It therefore
// has to be performed before then, and whatever its pointer fields refer to must live at least as
// long as the call to Run.
template <class TAction>
std::unique_ptr<TAction> MakeTargetAction(TTrueTypeFontManager& aManager, TActionType aKind, TSelectionTarget aTarget) {
  return std::make_unique<TAction>(&aManager.FontContainer(), aKind, aTarget);
}

// Hands back the new item's stream through aStream, for the caller to fill in the order
// RestoreLayerChange reads: flags, header, outline. The callback captures a copied manager
// pointer, not the reference parameter, because it runs long after this function has returned; the
// manager must outlive its undo items.
void AddLayerChangeItem(TTrueTypeFontManager& aManager, TMemoryStream*& aStream) {
  TTrueTypeFontManager* manager = &aManager;
  aStream = aManager.UndoRedoRepeat().Add([manager](TUndoRedoRepeatItem*, TMemoryStream& aStep) {
    TOutlineCommands::RestoreLayerChange(*manager, aStep);
  });
}

}  // namespace

// Can return null even when one glyph is selected, since that glyph may have no layer matching the
// selected one. Callers have to test the result.
TGlyphLayerNew* TOutlineCommands::EditedLayer() const {
  // The auxiliary layer wins over the selection, so while it is set the number of selected glyphs
  // plays no part.
  if (fManager.AuxiliaryLayer()) return fManager.AuxiliaryLayer();
  TSelectedGlyphList& selected = fManager.SelectedGlyphList();
  if (selected.Count() != 1) return nullptr;
  const int32_t index = selected.GetItems(0);
  // The selection stores plain indices, so the index is checked before it is used: in a font of 50
  // glyphs 49 passes, while 50 and -1 give no layer.
  if (index < 0 || index >= fManager.FontContainer().Count()) return nullptr;
  return fManager.FontContainer().Items(index)->Layers().FindByLayer(fManager.SelectedLayerInstance().Layer());
}

// Fill in all parameters before calling this, as the action is performed before it returns. An
// empty caption leaves the action's name untouched. The hook comes after the naming and just
// before the performing, so it sees the action exactly as the manager receives it.
bool TOutlineCommands::Run(TActionBase& aAction, const QString& aCaption) {
  if (!aCaption.isEmpty()) aAction.SetName(aCaption);
  if (BeforePerform) BeforePerform(aAction);
  return fManager.PerformSelectionAction(aAction);
}

// The manager creates the action itself here, so BeforePerform isn't called for these commands.
// The empty string means that no caption is supplied.
void TOutlineCommands::ByKind(TActionType aKind, TSelectionTarget aTarget) {
  fManager.PerformActionByType(aKind, aTarget, QString());
}

// ---- by kind

void TOutlineCommands::ActionOutlineAddToBackground(TSelectionTarget t) { ByKind(TActionType::atOutlineAddToBackground, t); }
void TOutlineCommands::ActionOutlineSetAsBackground(TSelectionTarget t) { ByKind(TActionType::atOutlineSetAsBackground, t); }
void TOutlineCommands::ActionOutlineClearBackground(TSelectionTarget t) { ByKind(TActionType::atOutlineClearBackground, t); }
void TOutlineCommands::ActionOutlineSwapWithBackground(TSelectionTarget t) {
  ByKind(TActionType::atOutlineSwapWithBackground, t);
}
void TOutlineCommands::ActionOutlineSetMask(TSelectionTarget t) { ByKind(TActionType::atOutlineSetMask, t); }
void TOutlineCommands::ActionOutlineClearMask(TSelectionTarget t) { ByKind(TActionType::atOutlineClearMask, t); }
void TOutlineCommands::ActionOutlineToggleMask(TSelectionTarget t) { ByKind(TActionType::atOutlineToggleMask, t); }
void TOutlineCommands::ActionOutlineSetStroke(TSelectionTarget t) { ByKind(TActionType::atOutlineSetStroke, t); }
void TOutlineCommands::ActionOutlineClearStroke(TSelectionTarget t) { ByKind(TActionType::atOutlineClearStroke, t); }
void TOutlineCommands::ActionOutlineToggleStroke(TSelectionTarget t) { ByKind(TActionType::atOutlineToggleStroke, t); }
// Passes the general decompose kind. Components, mask, stroke, path decorations and corners each
// have a separate kind with its own command.
void TOutlineCommands::ActionGlyphDecompose(TSelectionTarget t) { ByKind(TActionType::atOutlineDecompose, t); }
void TOutlineCommands::ActionDecomposePathDecorations(TSelectionTarget t) {
  ByKind(TActionType::atOutlineDecomposePathDecorations, t);
}
void TOutlineCommands::ActionFlattenOutlines(TSelectionTarget t) { ByKind(TActionType::atOutlineFlattenOutlines, t); }
void TOutlineCommands::ActionGlyphMakeEmpty(TSelectionTarget t) { ByKind(TActionType::atOutlineMakeEmpty, t); }

namespace {
// Fixed targets for commands that take none from their caller. The choice belongs to the command
// and not to the action kind: moving points and changing their curve kind both use
// atOutlineMovePoints, yet the first runs on the active layer and the second on all layers.
constexpr TSelectionTarget kAll = TSelectionTarget::stAllLayers;
constexpr TSelectionTarget kActive = TSelectionTarget::stActiveLayer;
}  // namespace

void TOutlineCommands::ActionOutlineAutoSideBearings() { ByKind(TActionType::atOutlineAutoMetrics, kAll); }
void TOutlineCommands::ActionContourBreakAtSelectedPoint() { ByKind(TActionType::atOutlineBreakAtSelectedPoint, kAll); }
void TOutlineCommands::ActionDecomposeComponents() { ByKind(TActionType::atOutlineDecomposeComponents, kAll); }
void TOutlineCommands::ActionDecomposeMask() { ByKind(TActionType::atOutlineDecomposeMask, kAll); }
void TOutlineCommands::ActionDecomposeStroke() { ByKind(TActionType::atOutlineDecomposeStroke, kAll); }
void TOutlineCommands::DeleteSelectedElements() { ByKind(TActionType::atOutlineDeleteElements, kAll); }
void TOutlineCommands::AddSelectedPoints() { ByKind(TActionType::atOutlineAddPoints, kAll); }
void TOutlineCommands::ActionOutlineContoursDirection() { ByKind(TActionType::atOutlineContoursDirection, kAll); }
void TOutlineCommands::JoinContours() { ByKind(TActionType::atOutlineJoinContours, kAll); }
void TOutlineCommands::SplitContours() { ByKind(TActionType::atOutlineSplitContours, kAll); }
void TOutlineCommands::OptimizeContours() { ByKind(TActionType::atOutlineOptimizeContours, kAll); }
void TOutlineCommands::ToggleOpenContours() { ByKind(TActionType::atOutlineToggleOpenContours, kAll); }
void TOutlineCommands::ExtendCorner() { ByKind(TActionType::atOutlineExtendCorner, kAll); }
void TOutlineCommands::AddOverlap() { ByKind(TActionType::atOutlineAddOverlap, kAll); }
void TOutlineCommands::ActionOutlineAddOnCurveExtremes() {
  ByKind(TActionType::atOutlineValidationAddOnCurveExtremes, kAll);
}
void TOutlineCommands::ActionOutlineFixDuplicateKnots() { ByKind(TActionType::atOutlineValidationFixDuplicateKnots, kAll); }
void TOutlineCommands::ActionOutlineRemoveRedundantPoints() {
  ByKind(TActionType::atOutlineValidationRemoveRedundantPoints, kAll);
}
void TOutlineCommands::ActionOutlineRemoveDuplicateElements() {
  ByKind(TActionType::atOutlineValidationRemoveDuplicateElements, kAll);
}
void TOutlineCommands::ActionOutlineCorrectContourDirections() {
  ByKind(TActionType::atOutlineValidationCorrectContourDirections, kAll);
}
void TOutlineCommands::ActionOutlineRemoveMarginalElements() {
  ByKind(TActionType::atOutlineValidationRemoveMarginalElements, kAll);
}
// This command and the next work on the active layer only, unlike the other parameterless commands
// above, which reach all layers.
void TOutlineCommands::SetFirstPoint() { ByKind(TActionType::atOutlineFirstPoint, kActive); }
void TOutlineCommands::SplitSelfIntersectingContours() {
  ByKind(TActionType::atOutlineSplitSelfIntersectingContours, kActive);
}

// ---- actions made here

void TOutlineCommands::ActionDecomposeCorner(int32_t aContourIndex, int32_t aNodeIndex) {
  auto action =
      MakeTargetAction<TActionOutlineDecomposeCorner>(fManager, TActionType::atOutlineDecomposeCorner, kActive);
  action->ContourIndex = aContourIndex;
  action->NodeIndex = aNodeIndex;
  Run(*action);
}

void TOutlineCommands::ActionAddPathDecoration(int32_t aDecoGlyphIndex, TPathDecorationType aDecorationType,
                                               int32_t aContourIndex, int32_t aNodeIndex, double aScaleX,
                                               double aScaleY, int32_t aOptions) {
  // Adding, removing and updating a decoration share this action class and kind, and the Remove
  // and Update flags tell them apart. Adding sets neither flag, so it relies on their initial
  // values.
  auto action = MakeTargetAction<TActionOutlineModifyPathDecoration>(
      fManager, TActionType::atOutlineModifyPathDecoration, kActive);
  action->DecoGlyphIndex = aDecoGlyphIndex;
  action->DecorationType = aDecorationType;
  action->ContourIndex = aContourIndex;
  action->NodeIndex = aNodeIndex;
  action->ScaleX = aScaleX;
  action->ScaleY = aScaleY;
  action->Options = aOptions;
  Run(*action);
}

void TOutlineCommands::ActionRemovePathDecoration(int32_t aContourIndex, int32_t aNodeIndex) {
  auto action = MakeTargetAction<TActionOutlineModifyPathDecoration>(
      fManager, TActionType::atOutlineModifyPathDecoration, kActive);
  // Only the flag and the node's position are filled in. Glyph, type, scale and options keep the
  // values the action was constructed with.
  action->Remove = true;
  action->ContourIndex = aContourIndex;
  action->NodeIndex = aNodeIndex;
  Run(*action);
}

void TOutlineCommands::ActionUpdatePathDecoration(int32_t aContourIndex, int32_t aNodeIndex, double aScaleX,
                                                  double aScaleY, int32_t aOptions) {
  auto action = MakeTargetAction<TActionOutlineModifyPathDecoration>(
      fManager, TActionType::atOutlineModifyPathDecoration, kActive);
  // An update passes scale and options but neither a decoration glyph nor a type. Changing those
  // two takes ActionAddPathDecoration.
  action->Update = true;
  action->ContourIndex = aContourIndex;
  action->NodeIndex = aNodeIndex;
  action->ScaleX = aScaleX;
  action->ScaleY = aScaleY;
  action->Options = aOptions;
  Run(*action);
}

void TOutlineCommands::ActionConvertCurves(TBezierCurve aConvertTo, TSelectionTarget aTarget) {
  auto action = MakeTargetAction<TActionOutlineConvertCurves>(fManager, TActionType::atOutlineConvertCurves, aTarget);
  action->ConvertTo = aConvertTo;
  Run(*action);
}

void TOutlineCommands::ContoursOperation(TMSIOperation aOperation, TSelectionTarget aTarget) {
  auto action = MakeTargetAction<TActionOutlineContoursOperation>(
      fManager, TActionType::atOutlineOutlineContoursOperation, aTarget);
  action->Operation = aOperation;
  // Stays empty for operations without a case below. Run then keeps the action's own name: opUnion
  // is shown as "Union of Contours", while an operation that reaches the default branch gets no
  // special caption.
  QString caption;
  switch (aOperation) {
    case TMSIOperation::opUnion: caption = QStringLiteral("Union of Contours"); break;
    case TMSIOperation::opIntersection: caption = QStringLiteral("Intersection of Contours"); break;
    case TMSIOperation::opExclusion: caption = QStringLiteral("Exclusion of Contours"); break;
    default: break;
  }
  Run(*action, caption);
}

void TOutlineCommands::ActionOutlineTransformElements(const QString& aTitle, const TCM& aMatrix) {
  auto action =
      MakeTargetAction<TActionOutlineTransformElements>(fManager, TActionType::atOutlineTransformElements, kActive);
  // The title has no influence on the transform. It becomes the step's caption, or leaves the
  // action's own name in place when empty.
  action->Matrix = aMatrix;
  Run(*action, aTitle);
}

void TOutlineCommands::ActionOutlineTransformPoints(const QString& aTitle, const TCM& aMatrix) {
  auto action =
      MakeTargetAction<TActionOutlineTransformPoints>(fManager, TActionType::atOutlineTransformPoints, kActive);
  action->Matrix = aMatrix;
  Run(*action, aTitle);
}

void TOutlineCommands::GlyphMoveSelectedPoints(double aDiffX, double aDiffY, TPointActions aActions,
                                               double aJoinMarginUnits) {
  // Also serves ApplyPointPosition, which passes coordinates to set instead of distances. Whether
  // Offset is a distance or a position is therefore decided by aActions and can't be told from the
  // numbers.
  auto action = MakeTargetAction<TActionOutlineMovePoints>(fManager, TActionType::atOutlineMovePoints, kActive);
  action->Actions = aActions;
  action->Offset = TCoordinatePoint{aDiffX, aDiffY};
  action->JoinMargin = aJoinMarginUnits;
  Run(*action);
}

void TOutlineCommands::GlyphSelectedPointsChangeCurveKind(bool aCurveKind) {
  auto action = MakeTargetAction<TActionOutlineMovePoints>(fManager, TActionType::atOutlineMovePoints, kAll);
  // The set holds a single action, so no position change is requested, and Offset and JoinMargin
  // keep their initial values. True asks for on-curve points, false for off-curve ones.
  action->Actions = TPointActions{aCurveKind ? TPointAction::paSetOnCurve : TPointAction::paSetOffCurve};
  Run(*action);
}

void TOutlineCommands::DeleteSelectedPoints(bool aSmart) {
  auto action = MakeTargetAction<TActionOutlineDeletePoints>(fManager, TActionType::atOutlineDeletePoints, kAll);
  action->Smart = aSmart;
  Run(*action);
}

void TOutlineCommands::GlyphDuplicateSelectedElements(double aDiffX, double aDiffY) {
  auto action =
      MakeTargetAction<TActionOutlineDuplicateElements>(fManager, TActionType::atOutlineDuplicateElements, kAll);
  // The offset goes to all layers, whereas GlyphMoveSelectedElements moves the selection on the
  // active layer only.
  action->Offset = TCoordinatePoint{aDiffX, aDiffY};
  Run(*action);
}

void TOutlineCommands::SegmentMove(const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd, double aMargin) {
  auto action =
      MakeTargetAction<TActionOutlineContourMoveSegment>(fManager, TActionType::atOutlineContourMoveSegment, kActive);
  action->PosStart = aPosStart;
  action->PosEnd = aPosEnd;
  action->Margin = aMargin;
  Run(*action);
}

void TOutlineCommands::SplitContourSegmentAtPos(const TCoordinatePoint& aPos, double aMargin) {
  auto action =
      MakeTargetAction<TActionOutlineContourSplitSegment>(fManager, TActionType::atOutlineContourSplitSegment, kActive);
  action->Pos = aPos;
  action->Margin = aMargin;
  Run(*action);
}

void TOutlineCommands::KnifeOperation(const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd) {
  auto action = MakeTargetAction<TActionOutlineContourKnifeOperation>(
      fManager, TActionType::atOutlineContourKnifeOperation, kActive);
  action->PosStart = aPosStart;
  action->PosEnd = aPosEnd;
  // The knife takes no margin from its caller, unlike SegmentMove and SplitContourSegmentAtPos, so
  // the field is set explicitly.
  action->Margin = 0;
  Run(*action);
}

void TOutlineCommands::RoundCorners(int32_t aRadius, TRoundCornerScope aScope, int32_t aMaxAngle, bool aAbsorb) {
  // Uses the generic action class, whose corner fields carry the prefix RoundCorner. The kind
  // passed here selects the operation, so fields and kind have to be changed together.
  auto action = MakeTargetAction<TActionOutlineGeneric>(fManager, TActionType::atOutlineRoundCorners, kAll);
  action->RoundCornerRadius = aRadius;
  action->RoundCornerScope = aScope;
  action->RoundCornerMaxAngle = aMaxAngle;
  action->RoundCornerAbsorb = aAbsorb;
  Run(*action, QStringLiteral("Round Corners"));
}

void TOutlineCommands::ActionOutlinePointsAlign(TAlignAction aAlignAction) {
  auto action = MakeTargetAction<TActionOutlinePointsAlign>(fManager, TActionType::atOutlinePointsAlign, kAll);
  action->AlignAction = aAlignAction;
  Run(*action);
}

void TOutlineCommands::ActionOutlinePointsDistribute(TDistributeAction aDistributeAction) {
  auto action =
      MakeTargetAction<TActionOutlinePointsDistribute>(fManager, TActionType::atOutlinePointsDistribute, kAll);
  action->DistributeAction = aDistributeAction;
  Run(*action);
}

void TOutlineCommands::ActionOutlineElementsOrder(TOrderAction aOrderAction) {
  auto action = MakeTargetAction<TActionOutlineElementsOrder>(fManager, TActionType::atOutlineElementsOrder, kAll);
  action->OrderAction = aOrderAction;
  Run(*action);
}

void TOutlineCommands::ActionOutlineElementsAlign(TAlignAction aAlignAction) {
  auto action = MakeTargetAction<TActionOutlineElementsAlign>(fManager, TActionType::atOutlineElementsAlign, kAll);
  action->AlignAction = aAlignAction;
  Run(*action);
}

void TOutlineCommands::ActionOutlineElementsDistribute(TDistributeAction aDistributeAction) {
  auto action =
      MakeTargetAction<TActionOutlineElementsDistribute>(fManager, TActionType::atOutlineElementsDistribute, kAll);
  action->DistributeAction = aDistributeAction;
  Run(*action);
}

void TOutlineCommands::ActionOutlineAddElements(const QString& aUndoRedoText, TOutlineElements& aElements,
                                                bool aFixContourDirection, TSelectionTarget aTarget) {
  // The null pointer stands for no decorations. The empty check and the choice of curve format
  // happen in the overload called here.
  ActionOutlineAddElements(aUndoRedoText, aElements, nullptr, aFixContourDirection, aTarget);
}

void TOutlineCommands::ActionOutlineAddElements(const QString& aUndoRedoText, TOutlineElements& aElements,
                                                TPathDecorations* aDecorations, bool aFixContourDirection,
                                                TSelectionTarget aTarget) {
  // With nothing to add, no action is performed and so no undo step appears for an empty paste.
  if (aElements.Count() == 0) return;
  auto action = MakeTargetAction<TActionOutlineAddElements>(fManager, TActionType::atOutlineAddElements, aTarget);
  // The action borrows the elements and the decorations by pointer. Both belong to the caller and
  // must stay alive and in place until Run returns.
  action->Elements = &aElements;
  action->Decorations = aDecorations;
  action->FixContourDirection = aFixContourDirection;
  // Looked up on each call, so a changed application or project setting applies from the next
  // paste or import without a restart.
  action->PreferredOutlineFormat = PreferredOutlineFormat(fManager);
  Run(*action, aUndoRedoText);
}

// The one command here that passes on the result of Run, so that an importing caller can tell
// whether the action was performed. Contour directions are kept as they come from the files, since
// the correction is switched off below.
bool TOutlineCommands::ActionOutlineImportFromFiles(const QStringList& aFileNames, bool aOnePerLayer, bool aShowUI) {
  auto action =
      MakeTargetAction<TActionOutlineImportFromFiles>(fManager, TActionType::atOutlineImportFromFiles, kActive);
  action->Files = aFileNames;
  action->OnePerLayer = aOnePerLayer;
  action->ShowUI = aShowUI;
  action->FixContourDirection = false;
  action->PreferredOutlineFormat = PreferredOutlineFormat(fManager);
  return Run(*action);
}

void TOutlineCommands::ActionStrokeAttrs(const std::vector<int32_t>& aIndices,
                                         const std::vector<TStrokeAttrs>& aAttrsPerIndex) {
  // An empty index list returns before an action exists, so nothing is performed and no undo step
  // is made.
  if (aIndices.empty()) return;
  auto action = MakeTargetAction<TActionOutlineStrokeAttrs>(fManager, TActionType::atOutlineStrokeAttrs, kActive);
  action->SetTargets(aIndices, aAttrsPerIndex);
  Run(*action);
}

// ---- forwarding and deciding

void TOutlineCommands::GlyphTransformSelectedElements(const QString& aTitle, const TCM& aMatrix) {
  // Adds nothing to ActionOutlineTransformElements but a local copy of the matrix: target, caption
  // rules and undo behaviour are the same.
  const TCM matrix = aMatrix;
  ActionOutlineTransformElements(aTitle, matrix);
}

void TOutlineCommands::GlyphTransformSelectedPoints(const QString& aTitle, const TCM& aMatrix) {
  const TCM matrix = aMatrix;
  ActionOutlineTransformPoints(aTitle, matrix);
}

// Works out the final offset before any action is made, so a move that comes to nothing leaves no
// undo step. The selection is read from the layer of EditedLayer, and the move then runs as an
// ordinary element transform.
void TOutlineCommands::GlyphMoveSelectedElements(double aDiffX, double aDiffY) {
  TGlyphLayerNew* layer = EditedLayer();
  // Nothing to move: no step, rather than an empty one.
  if (!layer) return;
  TGlyphLayerSelection& selection = layer->Selection();
  const TElementSelection& elements = selection.ElementSelection();
  // Anchors count as something to move, so a selection made of anchors alone still goes on to the
  // transform.
  const bool anchorsSelected = !selection.AnchorSelection().IsEmpty();
  if (elements.IsEmpty() && !anchorsSelected) return;
  // Axis locking depends on selected elements, so a move of anchors alone skips it and keeps its
  // full offset.
  if (layer->Glyph() && layer->Glyph()->AutoAttach() && !elements.IsEmpty()) {
    // Changes the two offsets in place. A move by (10, 5) with a selected component whose X the
    // engine owns becomes (0, 5) and still runs. If the engine owns both axes, it becomes (0, 0)
    // and the method returns without a step.
    LockEngineOwnedAxes(layer->Glyph(), layer->Outline().Elements(), elements, aDiffX, aDiffY);
    if (aDiffX == 0 && aDiffY == 0) return;
  }
  TCM matrix = MatrixIdentity();
  MatrixTranslate(matrix, aDiffX, aDiffY);
  // Having come this far with no elements means that anchors are selected. A mix of elements and
  // anchors is captioned "Move Selection".
  const QString caption =
      elements.IsEmpty() && anchorsSelected ? QStringLiteral("Move Anchors") : QStringLiteral("Move Selection");
  ActionOutlineTransformElements(caption, matrix);
}

void TOutlineCommands::LockEngineOwnedAxes(const TGlyphCore* aGlyph, const TOutlineElements& aElements,
                                           const TElementSelection& aSelection, double& aDiffX, double& aDiffY) {
  // Repeats the test made by GlyphMoveSelectedElements because the function is public and static
  // and has other callers. Without a glyph or automatic attachment the offsets stay as they were.
  if (!aGlyph || !aGlyph->AutoAttach()) return;
  for (const TElementSelectionItem& item : aSelection) {
    // The selection keeps indices, not pointers, so an entry outside the present element list is
    // skipped instead of being dereferenced.
    if (item.ElementIndex < 0 || item.ElementIndex >= aElements.Count()) continue;
    if (const TOutlineComponent* component = aElements[item.ElementIndex]->AsComponent()) {
      // One component is enough to stop the axis for the whole selection, plain contours included,
      // which keeps the selected elements in place relative to each other. The axes are
      // independent, so two components that own X and Y respectively stop the move altogether.
      if (component->Component().EngineOwnsX()) aDiffX = 0;
      if (component->Component().EngineOwnsY()) aDiffY = 0;
    }
  }
}

void TOutlineCommands::ApplyPointPosition(bool aUpdateX, bool aUpdateY, bool aUpdateCurve, double aValueX,
                                          double aValueY, bool aOnCurve) {
  // paSet marks the values as ones to set, and the flags added below say which of them count. With
  // only aUpdateX true and values (120, 40), the action gets paSet and paSetPosX. The 40 is still
  // passed along, but no flag asks for Y to be set.
  TPointActions actions{TPointAction::paSet};
  if (aUpdateX) actions.Include(TPointAction::paSetPosX);
  if (aUpdateY) actions.Include(TPointAction::paSetPosY);
  if (aUpdateCurve) actions.Include(aOnCurve ? TPointAction::paSetOnCurve : TPointAction::paSetOffCurve);
  // The values travel in the parameters that otherwise hold distances. The join margin is 0 for a
  // typed-in position.
  GlyphMoveSelectedPoints(aValueX, aValueY, actions, 0);
}

void TOutlineCommands::ActionOutlineAddContours(const QString& aUndoRedoText, const TOutlineContours& aOutlineContours,
                                                bool aPerformExchangeTransform, bool aFixContourDirection,
                                                TSelectionTarget aTarget) {
  if (aOutlineContours.IsEmpty()) return;
  TFontContainer& font = fManager.FontContainer();
  // The add action takes outline elements, not bare contours, so the contours are first placed in
  // a temporary glyph at the default master. That glyph owns the elements the action points to. It
  // must stay in scope until Run has returned, so don't move it into a narrower block.
  std::unique_ptr<TGlyphContainer> temp = font.CreateTempGlyph();
  TGlyphLayerMaster* layer = temp->Layers().ForceMaster(font.FontMasters().DefaultMaster(), false);
  layer->Outline().Elements().AddContours(aOutlineContours);
  auto action = MakeTargetAction<TActionOutlineAddElements>(fManager, TActionType::atOutlineAddElements, aTarget);
  action->Elements = &layer->Outline().Elements();
  // Set only on this path. The overloads that take ready-made elements leave the field at its
  // initial value.
  action->PerformExchangeTransform = aPerformExchangeTransform;
  action->FixContourDirection = aFixContourDirection;
  action->PreferredOutlineFormat = PreferredOutlineFormat(fManager);
  Run(*action, aUndoRedoText);
}

void TOutlineCommands::AddContoursToGlyphEx(TGlyphLayerNew* aLayerMasterSrc, const QString& aTitle) {
  if (!aLayerMasterSrc) return;
  // Adds to the active layer and keeps what is already there, whereas ReplaceContoursInGlyph
  // overwrites it. A source without elements ends in the empty check of the called method.
  ActionOutlineAddElements(aTitle, aLayerMasterSrc->Outline().Elements(), false, kActive);
}

void TOutlineCommands::ReplaceContoursInGlyph(TGlyphLayerNew* aLayerMaster, TGlyphLayerNew* aLayerMasterSrc,
                                              const QString& aTitle) {
  if (!aLayerMaster || !aLayerMasterSrc) return;
  // Opened outside the try block: if opening throws, there is no step to close. From here on both
  // the normal and the failing path call EndUndoStep exactly once, since a step left open would
  // take in later edits.
  fManager.BeginLayerUndoStep(aLayerMaster, aTitle);
  try {
    TMemoryStream* stream = nullptr;
    AddLayerChangeItem(fManager, stream);
    fManager.WriteHeaderFlags(*stream, kLayerChangeFlags);
    fManager.WriteHeaderGlyphLayer(*stream, aLayerMaster);
    // The before-image must be written before the duplication below, which overwrites the very
    // outline that undo has to bring back. Flags, header and outline are written in the order
    // RestoreLayerChange reads them.
    aLayerMaster->SaveOutlineToStream(*stream);
    aLayerMaster->Duplicate_C222(aLayerMasterSrc, true, true);
  } catch (...) {
    fManager.EndUndoStep();
    throw;
  }
  fManager.EndUndoStep();
}

// ---- the validation step

TMemoryStream& TOutlineCommands::BeginValidationStep() {
  // Leaves the step open for the caller to fill and close. Nothing is written here, so the caller
  // starts with the record count, which the replay reads from position 0. The count must match the
  // records exactly, as no end mark follows them.
  fManager.UndoBeginUpdate(QStringLiteral("Font Validation"));
  TTrueTypeFontManager* manager = &fManager;
  return *fManager.UndoRedoRepeat().Add([manager](TUndoRedoRepeatItem*, TMemoryStream& aStep) {
    RestorePerformGenericOutlineOperation(*manager, aStep);
  });
}

void TOutlineCommands::WriteValidationLayerRecord(TStream& aStream, TGlyphLayerNew* aLayer) {
  // The leading Boolean tells the replay which kind of record follows. False leads it to
  // ReadHeaderGlyphLayer, which takes the two integers below as glyph index and master index, in
  // that order.
  WriteBoolean(aStream, false);
  WriteInt32(aStream, aLayer->GlyphIndex());
  WriteInt32(aStream, aLayer->BaseLayer() ? aLayer->BaseLayer()->ItemIndex() : -1);
  aLayer->SaveOutlineToStream(aStream);
}

void TOutlineCommands::WriteValidationGlyphRecord(TStream& aStream, TGlyphContainer* aGlyph) {
  // A whole-glyph record names no master, because the layers' outlines are saved and loaded as one
  // block. As with the layer record, it has to be written before the fix alters the glyph.
  WriteBoolean(aStream, true);
  WriteInt32(aStream, aGlyph->GlyphIndex());
  aGlyph->Layers().OutlinesSaveToStream(aStream);
}

// ---- replays

uint16_t TOutlineCommands::ReadStepFlags(TStream& aStream) { return ReadUInt16BE(aStream); }

// Steps store indices, not pointers, so they still apply if a layer object has been recreated in
// the meantime. The indices fit the document as it was when the step was recorded, which is why
// steps have to be replayed in order. Failure raises an exception and never returns null, so
// callers use the result unchecked.
TGlyphLayerNew* TOutlineCommands::ReadHeaderGlyphLayer(TTrueTypeFontManager& aManager, TStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  // Both numbers are read before either is checked, which leaves the stream just past the header,
  // where the outline begins.
  const int32_t glyphIndex = ReadInt32(aStream);
  const int32_t masterIndex = ReadInt32(aStream);
  // Valid indices run from 0 to Count() - 1: with 3 glyphs, 2 is accepted and 3 raises the
  // exception.
  if (glyphIndex < 0 || glyphIndex >= font.Count())
    throw FontException(QStringLiteral("Layer step: glyph %1 is not in the font (%2 glyphs)").arg(glyphIndex).arg(font.Count()));
  if (masterIndex < 0 || masterIndex >= font.FontMasters().Count())
    throw FontException(QStringLiteral("Layer step: master %1 of glyph %2 is not in the font (%3 masters)")
                            .arg(masterIndex)
                            .arg(glyphIndex)
                            .arg(font.FontMasters().Count()));
  TGlyphLayerNew* layer = font.Items(glyphIndex)->Layers().FindByMaster(font.FontMasters()[masterIndex]);
  if (!layer)
    throw FontException(
        QStringLiteral("Layer step: glyph %1 has no layer at master %2").arg(glyphIndex).arg(masterIndex));
  return layer;
}

// Swaps the stored outline with the present one. The counterpart item is added first, then each
// part is read from the old stream and its present equivalent written to the new one. A header
// that doesn't resolve throws before any outline has been loaded, so the layer's contents are
// untouched.
void TOutlineCommands::RestoreLayerChange(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TMemoryStream* out = nullptr;
  AddLayerChangeItem(aManager, out);
  // Recording leaves the stream positioned after its last byte, so reading has to start with a
  // rewind.
  aStream.SetPosition(0);
  const uint16_t flags = ReadStepFlags(aStream);
  aManager.WriteHeaderFlags(*out, flags);
  TGlyphLayerNew* layer = ReadHeaderGlyphLayer(aManager, aStream);
  aManager.WriteHeaderGlyphLayer(*out, layer);
  if (flags & kLayerChangeHasOutline) {
    // Saving must come before loading. Reversed, the counterpart would hold the outline just
    // restored, and redo would change nothing.
    layer->SaveOutlineToStream(*out);
    layer->LoadOutlineFromStream(aStream, kOutlineVersion);
    // The selection was made on the outline that has just been replaced, and its indices might
    // point past the end of the restored one.
    layer->ClearOwnSelection();
    layer->Outline().Changed();
  }
}

// Applies the records from first to last and writes a counterpart for each at the same place in
// the new stream. A layer belongs in a step only once: if it were recorded twice, the later image
// would be the one that remains. An exception in a later record leaves the earlier ones already
// applied.
void TOutlineCommands::RestorePerformGenericOutlineOperation(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TTrueTypeFontManager* manager = &aManager;
  TMemoryStream& out = *aManager.UndoRedoRepeat().Add([manager](TUndoRedoRepeatItem*, TMemoryStream& aStep) {
    RestorePerformGenericOutlineOperation(*manager, aStep);
  });
  aStream.SetPosition(0);
  const int32_t count = ReadInt32(aStream);
  if (count < 0) throw FontException(QStringLiteral("Font Validation step: damaged record count %1").arg(count));
  // The counterpart gets the same count up front because the loop writes exactly one record for
  // each one it reads.
  WriteInt32(out, count);
  TFontContainer& font = aManager.FontContainer();
  for (int32_t i = 0; i < count; ++i) {
    // Records have no length field, so none can be skipped. Each load has to consume exactly its
    // own data, or the next Boolean is read from the wrong place.
    const bool wholeGlyph = ReadBoolean(aStream);
    if (!wholeGlyph) {
      TGlyphLayerNew* layer = ReadHeaderGlyphLayer(aManager, aStream);
      // The same writer that fixes use for their before-images, so a replayed step can itself be
      // replayed. It must run before the load on the next line.
      WriteValidationLayerRecord(out, layer);
      layer->LoadOutlineFromStream(aStream, kOutlineVersion);
      layer->ClearOwnSelection();
      layer->Outline().Changed();
    } else {
      const int32_t glyphIndex = ReadInt32(aStream);
      // This branch has no master index and doesn't go through ReadHeaderGlyphLayer, so it checks
      // the glyph index itself. The message adds the record's number, counted from 0.
      if (glyphIndex < 0 || glyphIndex >= font.Count())
        throw FontException(QStringLiteral("Font Validation step, record %1: glyph %2 is not in the font")
                                .arg(i)
                                .arg(glyphIndex));
      TGlyphContainer* glyph = font.Items(glyphIndex);
      WriteValidationGlyphRecord(out, glyph);
      glyph->Layers().OutlinesLoadFromStream(aStream);
    }
  }
}

TPreferredBezierCurve TOutlineCommands::PreferredOutlineFormat(const TTrueTypeFontManager& aManager) {
  // Settings 0 to 3 name a format directly and 4 defers to the project. A value outside that
  // range, such as 7, is treated like 0.
  switch (AppSettings().ExchangeOutlineFormat) {
    case 0: return TPreferredBezierCurve::pbcAsIsQuadratic;
    case 1: return TPreferredBezierCurve::pbcAsIsCubic;
    case 2: return TPreferredBezierCurve::pbcQuadraticTTF;
    case 3: return TPreferredBezierCurve::pbcCubicCFF;
    case 4:
      // TrueType is also the fallback passed to the read, so a project without a stored choice
      // gets quadratic curves. Any stored value other than TrueType gives cubic ones.
      return aManager.Project().ExportSettings().ReadInteger(
                 exportsettings::DesktopSection(), exportsettings::OutlineFormat(), exportsettings::kOutlineTrueType) ==
                     exportsettings::kOutlineTrueType
                 ? TPreferredBezierCurve::pbcQuadraticTTF
                 : TPreferredBezierCurve::pbcCubicCFF;
    default: return TPreferredBezierCurve::pbcAsIsQuadratic;
  }
}

}  // namespace qm
