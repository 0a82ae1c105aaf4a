#pragma once
// The outline edits that the glyph editor, the font window, the panels and
// the import code ask a font manager for: each names an action kind, its
// target and parameters and hands it to the manager's engine as one undo
// step. Two steps are written here: replacing a layer's contours, and the
// outline fixes of font validation.
//
// Layer-change step: UInt16 flags (big-endian, 3; bit 1 says an outline
// follows), Int32 glyph index, Int32 master index, the outline.
// Validation step: Int32 record count; per record a Boolean whole glyph,
// then Int32 glyph index, Int32 master index and the layer's outline
// (false), or Int32 glyph index and the outlines of all its layers (true).
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "actions/fontactions.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "geometry/geometry.selections.h"
#include "geometry/outlinecontours.movepoints.h"
#include "outline/pathdecorations.h"
#include "overlap/strokeexpand.types.h"

namespace qm {

class TGlyphContainer;
class TGlyphCore;
class TGlyphLayerNew;
class TMemoryStream;
class TOutlineContours;
class TOutlineElements;
class TStream;
class TTrueTypeFontManager;
class TUndoRedoRepeatItem;
enum class TRoundCornerScope : uint8_t;

class TOutlineCommands {
 public:
  explicit TOutlineCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // Called with every action made here just before it runs: the tests'
  // view of the parameters a command passes.
  std::function<void(TActionBase&)> BeforePerform;

  // The layer the commands edit: the auxiliary layer, else the selected
  // layer of the only selected glyph, else none.
  TGlyphLayerNew* EditedLayer() const;

  // ---- by kind, the caller's target
  void ActionOutlineAddToBackground(TSelectionTarget aTarget);
  void ActionOutlineSetAsBackground(TSelectionTarget aTarget);
  void ActionOutlineClearBackground(TSelectionTarget aTarget);
  void ActionOutlineSwapWithBackground(TSelectionTarget aTarget);
  void ActionOutlineSetMask(TSelectionTarget aTarget);
  void ActionOutlineClearMask(TSelectionTarget aTarget);
  void ActionOutlineToggleMask(TSelectionTarget aTarget);
  void ActionOutlineSetStroke(TSelectionTarget aTarget);
  void ActionOutlineClearStroke(TSelectionTarget aTarget);
  void ActionOutlineToggleStroke(TSelectionTarget aTarget);
  void ActionGlyphDecompose(TSelectionTarget aTarget);
  void ActionDecomposePathDecorations(TSelectionTarget aTarget);
  void ActionFlattenOutlines(TSelectionTarget aTarget);
  void ActionGlyphMakeEmpty(TSelectionTarget aTarget);

  // ---- by kind, fixed target
  void ActionOutlineAutoSideBearings();
  void ActionContourBreakAtSelectedPoint();
  void ActionDecomposeComponents();
  void ActionDecomposeMask();
  void ActionDecomposeStroke();
  void DeleteSelectedElements();
  void AddSelectedPoints();
  void ActionOutlineContoursDirection();
  void JoinContours();
  void SplitContours();
  void OptimizeContours();
  void ToggleOpenContours();
  void ExtendCorner();
  void AddOverlap();
  void ActionOutlineAddOnCurveExtremes();
  void ActionOutlineFixDuplicateKnots();
  void ActionOutlineRemoveRedundantPoints();
  void ActionOutlineRemoveDuplicateElements();
  void ActionOutlineCorrectContourDirections();
  void ActionOutlineRemoveMarginalElements();
  void SetFirstPoint();
  void SplitSelfIntersectingContours();

  // ---- actions made here
  void ActionDecomposeCorner(int32_t aContourIndex, int32_t aNodeIndex);
  void ActionAddPathDecoration(int32_t aDecoGlyphIndex, TPathDecorationType aDecorationType, int32_t aContourIndex,
                               int32_t aNodeIndex, double aScaleX, double aScaleY, int32_t aOptions);
  void ActionRemovePathDecoration(int32_t aContourIndex, int32_t aNodeIndex);
  void ActionUpdatePathDecoration(int32_t aContourIndex, int32_t aNodeIndex, double aScaleX, double aScaleY,
                                  int32_t aOptions);
  void ActionConvertCurves(TBezierCurve aConvertTo, TSelectionTarget aTarget);
  void ContoursOperation(TMSIOperation aOperation, TSelectionTarget aTarget);
  void ActionOutlineTransformElements(const QString& aTitle, const TCM& aMatrix);
  void ActionOutlineTransformPoints(const QString& aTitle, const TCM& aMatrix);
  void GlyphMoveSelectedPoints(double aDiffX, double aDiffY, TPointActions aActions, double aJoinMarginUnits);
  void GlyphSelectedPointsChangeCurveKind(bool aCurveKind);
  void DeleteSelectedPoints(bool aSmart);
  void GlyphDuplicateSelectedElements(double aDiffX, double aDiffY);
  void SegmentMove(const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd, double aMargin);
  void SplitContourSegmentAtPos(const TCoordinatePoint& aPos, double aMargin);
  void KnifeOperation(const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd);
  void RoundCorners(int32_t aRadius, TRoundCornerScope aScope, int32_t aMaxAngle, bool aAbsorb);
  void ActionOutlinePointsAlign(TAlignAction aAlignAction);
  void ActionOutlinePointsDistribute(TDistributeAction aDistributeAction);
  void ActionOutlineElementsOrder(TOrderAction aOrderAction);
  void ActionOutlineElementsAlign(TAlignAction aAlignAction);
  void ActionOutlineElementsDistribute(TDistributeAction aDistributeAction);
  void ActionOutlineAddElements(const QString& aUndoRedoText, TOutlineElements& aElements, bool aFixContourDirection,
                                TSelectionTarget aTarget);
  void ActionOutlineAddElements(const QString& aUndoRedoText, TOutlineElements& aElements,
                                TPathDecorations* aDecorations, bool aFixContourDirection, TSelectionTarget aTarget);
  bool ActionOutlineImportFromFiles(const QStringList& aFileNames, bool aOnePerLayer, bool aShowUI);
  void ActionStrokeAttrs(const std::vector<int32_t>& aIndices, const std::vector<TStrokeAttrs>& aAttrsPerIndex);

  // ---- forwarding and deciding
  void GlyphTransformSelectedElements(const QString& aTitle, const TCM& aMatrix);
  void GlyphTransformSelectedPoints(const QString& aTitle, const TCM& aMatrix);
  void GlyphMoveSelectedElements(double aDiffX, double aDiffY);
  // Of a move of aSelection by (aDiffX, aDiffY) in a glyph whose components
  // attach automatically: an axis the layout engine places for a selected
  // component is 0 for every element. The glyph editor's drag preview asks
  // the same.
  static void LockEngineOwnedAxes(const TGlyphCore* aGlyph, const TOutlineElements& aElements,
                                  const TElementSelection& aSelection, double& aDiffX, double& aDiffY);
  void ApplyPointPosition(bool aUpdateX, bool aUpdateY, bool aUpdateCurve, double aValueX, double aValueY,
                          bool aOnCurve);
  void ActionOutlineAddContours(const QString& aUndoRedoText, const TOutlineContours& aOutlineContours,
                                bool aPerformExchangeTransform, bool aFixContourDirection, TSelectionTarget aTarget);
  void AddContoursToGlyphEx(TGlyphLayerNew* aLayerMasterSrc, const QString& aTitle);
  // One undo step of its own: the layer becomes a copy of the source.
  void ReplaceContoursInGlyph(TGlyphLayerNew* aLayerMaster, TGlyphLayerNew* aLayerMasterSrc, const QString& aTitle);

  // ---- the validation step: the fixes write their before-images through
  // these, inside BeginValidationStep / the manager's EndUndoStep.
  TMemoryStream& BeginValidationStep();
  static void WriteValidationLayerRecord(TStream& aStream, TGlyphLayerNew* aLayer);
  static void WriteValidationGlyphRecord(TStream& aStream, TGlyphContainer* aGlyph);

  // ---- replays and step readers
  static void RestoreLayerChange(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RestorePerformGenericOutlineOperation(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  // The layer of a stored (glyph index, master index) header; a place the
  // document does not have raises FontException.
  static TGlyphLayerNew* ReadHeaderGlyphLayer(TTrueTypeFontManager& aManager, TStream& aStream);
  static uint16_t ReadStepFlags(TStream& aStream);
  // The curve kind pasted and imported outlines take: the application's
  // setting, or for setting 4 the project's desktop export format.
  static TPreferredBezierCurve PreferredOutlineFormat(const TTrueTypeFontManager& aManager);

 private:
  void ByKind(TActionType aKind, TSelectionTarget aTarget);
  // Under its caption (the kind's own when empty); the engine's result.
  bool Run(TActionBase& aAction, const QString& aCaption = {});
  TTrueTypeFontManager& fManager;
};

}  // namespace qm
