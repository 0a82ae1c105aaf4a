#pragma once
// The controller of one glyph window, without widgets: it binds a glyph, the
// layer being edited (a master, an interpolated location or a helper layer)
// and the tool state, turns the paint box's mouse events into selection
// changes and undoable font-manager actions (through the selection helper),
// and tells its frame what to repaint. It listens to the document.
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "document/fontcontainer.events.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "foundation/utils.exceptions.h"
#include "geometry/outlinecontours.movepoints.h"
#include "glyphedit/controller.glyph.types.h"
#include "glyphedit/freedraw.h"
#include "glyphedit/glyphedit.common.h"
#include "overlap/strokeexpand.types.h"

namespace qm {

class TBaseGlyphLayer;
class TBaseLayer;
class TBaseLayerInstance;
class TContour;
class TGlyphRun;
class TSmartText;
class TPointSelection;
class TTrueTypePoint;
class TFontContainer;
class TGlyphContainer;
class TGlyphLayerMaster;
class TGlyphLayerNew;
class TGlyphLayerSelection;
class TGlyphLayerTemp;
class TGlyphSelectionHelper;
class TGuideLineSettings;
class TLayerInstance;
class TMetricsInstance;
class TQuillmarkProject;
class TGlyphEditPainter;
class IGlyphPaintSurface;
class TTrueTypeFontManager;
class TVarCoordinates;
class TVariationMetrics;
class TAnchorSelection;
class IAnchorDialogs;
class TOTGPOSAnchor;
class TPathDecoration;
class TReferenceArtworkItem;
enum class TRoundCornerScope : uint8_t;
}  // namespace qm

class QTimer;

namespace qm::deform {
class TInkAnalysis;
}  // namespace qm::deform

namespace qm {

// A line the snapping passes offer: a guideline, a grid or a metric line.
struct TSnapLineItem {
  TLineDouble Line;
  TGuideType Kind = TGuideType::gtHorizontal;
};

// What the preview of one frame lends the painter: the dragged copy of the
// layer and the selection a rubber band or a lasso would leave. Both are the
// frame's, freed once it is painted.
struct TPaintPreview {
  TPaintPreview();
  TPaintPreview(TPaintPreview&&) noexcept;
  TPaintPreview& operator=(TPaintPreview&&) noexcept;
  ~TPaintPreview();
  std::unique_ptr<TGlyphLayerTemp> MovingLayer;
  std::unique_ptr<TGlyphLayerSelection> Selection;
};

// The first and last mouse positions of a gesture.
struct TMouseMoveData {
  TPoint fPointFirst;
  TPoint fPointLast;
  TShiftState fShiftLast;
  void SetFirst(TShiftState, int32_t aX, int32_t aY) { fPointFirst = {aX, aY}; }
  void SetLast(TShiftState aShift, int32_t aX, int32_t aY) {
    fPointLast = {aX, aY};
    fShiftLast = aShift;
  }
  bool SameLast(TShiftState aShift, int32_t aX, int32_t aY) const {
    return fPointLast == TPoint{aX, aY} && fShiftLast == aShift;
  }
};

class TControllerGlyph : public TObjectEx, public IFontContainerEventListener {
  QM_OBJECTEX(TControllerGlyph, Exception)

 public:
  TControllerGlyph(IControllerFontActions* aControllerFontActions, IControllerGlyphActions* aControllerGlyphActions,
                   TTrueTypeFontManager& aFontManager, TGlyphSelectionHelper& aSelection,
                   TGlyphEditPainterBase* aGlyphEditPainter);
  ~TControllerGlyph() override;
  TControllerGlyph(const TControllerGlyph&) = delete;
  TControllerGlyph& operator=(const TControllerGlyph&) = delete;

  // ---- binding
  TGlyphContainer* GlyphContainer() const { return fGlyphContainer; }
  void SetGlyphContainer(TGlyphContainer* aGlyph);
  bool Available() const { return fAvailable; }
  void SetAvailable(bool aValue) {
    fAvailable = aValue;
    if (aValue && ValidGlyph()) SyncSmartTextToGlyph();
  }
  bool ValidGlyph() const;
  // Resolves the layer first when the layer instance changed.
  bool ValidLayer() {
    CheckActiveLayer();
    return fLayerInstance != nullptr || fAuxiliaryLayer != nullptr;
  }
  int32_t GlyphIndex() const;
  bool CurrentGlyphIsColor() const;
  TTrueTypeFontManager& FontManager() const { return fFontManager; }
  TGlyphSelectionHelper& Selection() const { return fSelection; }
  TBaseLayerInstance& BaseLayerInstance() const { return *fBaseLayerInstance; }
  TDragData& DragData() { return fDragData; }
  TGlyphInvalidateEvents InvalidateEvents() const { return fInvalidateEvents; }
  std::function<void()> GlyphChanged;
  // Runs while the old glyph is still the edited one, before another takes
  // its place: a pending panel preview is committed on the glyph it changed.
  std::function<void()> BeforeGlyphChange;
  std::function<void()> OnSelectionChanged;

  // ---- layers
  // The auxiliary layer when set, else the resolved layer of the edited
  // location (resolved again when the layer instance changed).
  TBaseGlyphLayer* ActiveLayer();
  void CheckActiveLayer();
  void UpdateActiveLayer();
  TGlyphLayerNew* AuxiliaryLayer() const { return fAuxiliaryLayer; }
  void SetAuxiliaryLayer(TGlyphLayerNew* aLayer);
  void ClearAuxiliaryLayer() { QuietClearAuxiliaryLayer(); }
  void QuietClearAuxiliaryLayer();
  bool ActiveLayerIsMaster() {
    CheckActiveLayer();
    return fActiveLayerIsMaster;
  }
  TGlyphLayerMaster* ActiveLayerMaster() {
    CheckActiveLayer();
    return fActiveLayerMaster;
  }
  bool ActiveLayerIsEditable();
  TVariationMetrics* ActiveMetrics() const;
  int32_t MetricsLeft();
  int32_t MetricsRight();
  int32_t MetricsTop();
  int32_t MetricsBottom();
  bool HasActiveLayer() { return ActiveLayer() != nullptr; }
  bool ActiveMasterUnlocked();
  bool AnchorsEditable();
  // The selection frame in pixels with the handles shown (bits of
  // TWorkingPoint), the frame grown to the least handle size and the
  // rotation centre; false outside element and point modes.
  bool GetSelectionHandles(uint16_t& aHandles, TRect& aFrame, TRect& aHitFrame, TPoint& aControlPoint);

  // ---- tool state
  TGlyphMode GlyphMode() const { return fGlyphMode; }
  void SetGlyphMode(TGlyphMode aMode);
  bool InNormalMode() const;
  void StartNewRectangle();
  void StartNewEllipse();
  void ResetTool();
  // Esc during a gesture: the gesture ends here, its preview is dropped, and
  // the rest of the press changes nothing.
  void CancelGesture();
  void NewFreeDraw();
  void FreeDrawCancelled();
  void FreeDrawUndo();
  void NewUserDefinedContour();
  TFreeDrawLayer& FreeDrawLayer() { return fFreeDrawLayer; }
  bool FreeDrawIsEmpty() const { return fFreeDrawLayer.IsEmpty(); }
  // The strokes traced into contours as one "Free Draw" step; nothing
  // without strokes or while the controller is not available.
  void ConvertFreeDraw();
  TInitialZoomMode InitialZoomMode() const { return fInitialZoomMode; }
  void SetInitialZoomMode(TInitialZoomMode aValue) { fInitialZoomMode = aValue; }
  TNewObjectType ObjectType() const { return fObjectType; }
  bool LeftMouseButtonDown() const { return fLeftMouseButtonDown; }
  // The auto-scroll timer (50 ms) runs from a press to its release.
  bool AutoScrollActive() const;
  TEditorCursor LastCursor() const { return fLastCursor; }
  void InitDistanceValues(double aFactor);
  int32_t SelectionMargin() const { return fSelectionMargin; }
  int32_t DragDist() const { return fDragDist; }
  int32_t SnapDist() const { return fSnapDist; }

  // ---- mouse
  void MouseDown(TMouseButton aButton, TShiftState aShift, int32_t aX, int32_t aY);
  void MouseMove(TShiftState aShift, int32_t aX, int32_t aY);
  void MouseUp(TMouseButton aButton, TShiftState aShift, int32_t aX, int32_t aY);
  TDoubleRect HitRectUnits(int32_t aX, int32_t aY);
  // Which: 1 left, 2 right, 3 top, 4 bottom.
  bool BearingLineAt(const TPoint& aPoint, int32_t aWhich);
  const TMouseMoveData& MouseMoveData() const { return fMouseMoveData; }
  const TCoordinatePoint& CursorPositionInUnits() const { return fCursorPositionInUnits; }
  int32_t TheHorizontalGuidelineIndex = 0;
  int32_t TheVerticalGuidelineIndex = 0;
  int32_t TheDiagonalGuidelineIndex = 0;
  TCoordinatePoint TheDiagonalCrossPoint;

  // ---- handles
  TWorkingPoint ActiveWorkingPoint() const { return fActiveWorkingPoint; }
  TWorkingPoint WorkingPointAt(int32_t aX, int32_t aY);
  const TResizeRecord& ResizeRecord() const { return fResizeRecord; }
  const TRotateRecord& RotateRecord() const { return fRotateRecord; }
  const TSkewRecord& SkewRecord() const { return fSkewRecord; }

  // A rotation with Shift: whole 15-degree steps of the angle brought into
  // (-180, 180] (radians in and out).
  static double SnapRotationStep(double aRadians);

  // ---- hit tests
  static bool WithinRadius(const TPoint& a, const TPoint& b, double r);
  bool DragThresholdPassed(int32_t aKind);
  bool PointsNear(int32_t aX, int32_t aY);
  bool BearingAt(TShiftState aShift, int32_t aX, int32_t aY);
  bool FindGuidelineAt(int32_t aX, int32_t aY);
  void ResetGuidelineHit();
  bool GuidelineAt(TShiftState aShift, int32_t aX, int32_t aY);
  // The drag's band (slanted by the drag's slant) becomes the lasso, then
  // what it holds is toggled in aSelection, a selection of aLayer.
  void SelectInSlantedRectangle(TBaseGlyphLayer& aLayer, TGlyphLayerSelection& aSelection);
  void ToggleSelectionInLasso(TBaseGlyphLayer& aLayer, TGlyphLayerSelection& aSelection);
  void EndLassoMove();
  static TPoint RectCenterPixel(const TRect& aRect);
  // G: guidelines through the selected points, the element box, or the one
  // selected anchor when the points give none.
  void GuidelinesFromSelection();
  TContour& FreehandContour() { return *fFreehandContour; }
  // The contour the pen tool draws; always there, emptied by NewUserDefinedContour.
  TContour& NewTrueTypeContour() { return *fNewTrueTypeContour; }

  // ---- preview: a throw-away copy of the active layer with the gesture applied
  std::unique_ptr<TGlyphLayerTemp> MakeMovingLayer();
  // The gesture's frame: its end snapped as the release will snap it, and the
  // dragged copy for the drags that move the outline (none for the others).
  std::unique_ptr<TGlyphLayerTemp> PreviewLayer();
  // The selection a rubber band or a lasso would leave, on a copy of the
  // active layer's; none in other modes and for colour layers, whose
  // selection is the glyph's own.
  std::unique_ptr<TGlyphLayerSelection> PreviewSelection();
  // The selected elements of aLayer, the dragged copy, moved by the drag; an
  // axis the layout engine places for a selected component stays put.
  void PreviewMoveElements(TGlyphLayerTemp& aLayer);
  void PreviewMovePoints(TGlyphLayerTemp& aLayer);
  // The handle transform being dragged, on the copy's selection.
  void PreviewTransform(TGlyphLayerTemp& aLayer);
  // One frame: the active layer brought up to date, the gesture previewed on
  // a copy, the painter given the controller's state and painted onto
  // aSurface (device pixels at aPPI). False, and nothing painted, while the
  // controller is not available.
  bool PaintTheGlyph(TGlyphEditPainter& aPainter, IGlyphPaintSurface& aSurface, int32_t aWidth, int32_t aHeight,
                     int32_t aPPI);
  // The painter given the state of one frame; the preview it points to is
  // the caller's until the frame is painted.
  TPaintPreview PreparePainter(TGlyphEditPainter& aPainter);

  // ---- selection modes, queries and commands
  TElementSelectionMode SelectionMode();
  void SetSelectionMode(TElementSelectionMode aValue);
  bool InColorEditMode();
  TContourSelectionMode ContourSelectionMode();
  void SetContourSelectionMode(TContourSelectionMode aValue);
  TPointSelectionMode PointSelectionMode();
  void SetPointSelectionMode(TPointSelectionMode aValue);
  TCoordinatePoint ContourSelectionControlPointUnits();
  void SetContourSelectionControlPointUnits(const TCoordinatePoint& aValue);
  TCoordinatePoint PointSelectionControlPointUnits() { return ContourSelectionControlPointUnits(); }
  void SetPointSelectionControlPointUnits(const TCoordinatePoint& aValue) {
    SetContourSelectionControlPointUnits(aValue);
  }
  int32_t NumberOfSelectedElements();
  int32_t NumberOfSelectedPoints();
  int32_t NumberOfSelectedColorGlyphs();
  int32_t NumberOfPoints();
  int32_t NumberOfContours();
  int32_t NumberOfCompositeGlyphMembers();
  TDoubleRect SelectionBoundingBoxUnitsElements();
  TDoubleRect PointSelectionBoundingBoxUnits();
  TDoubleRect ColorGlyphSelectionBoundingBoxUnits();
  bool HasSelection();
  bool CanExtendCorner();
  bool CanSetFirstPoint();
  void SelectAll();
  void InvertSelection();
  void SelectNext(bool aReplace);
  void SelectPrevious(bool aReplace);
  void SelectAndCenterContour(int32_t aElementIndex);
  void SelectAndCenterPoint(int32_t aContourIndex, int32_t aPointIndex);
  void SelectGlyph(TGlyphContainer* aGlyph);
  // The glyph at another layer of the design space (a master or a location).
  void SelectGlyphLayer(TGlyphContainer* aGlyph, TBaseLayer* aLayer);
  // The window shows aLayer (a master or a location) from now on.
  void SetViewLayer(TBaseLayer* aLayer);
  void RotateSelection(double aAngleDegrees);
  void ZoomToSelection(double aFactor);

  // ---- keyboard (Qt key codes; a handled key becomes 0). The text is the
  // key's character: the punctuation keys are matched by it.
  void FormKeyDown(int& aKey, const QString& aText, TShiftState aShift, bool aAutoRepeat = false,
                   bool aKeypad = false);
  void FormKeyUp(int& aKey, const QString& aText, TShiftState aShift, bool aAutoRepeat = false);
  // True when the character was used.
  bool KeyCharacter(QChar& aChar);
  void KeyReleased(int& aKey, TShiftState aShift);
  void StartSpacebarHand();
  void EndSpacebarHand();
  TCanvasHideMode CanvasHideMode() const { return fCanvasHideMode; }
  bool SpacebarHandActive() const { return fKeyAlreadyDownSpacebar; }
  // Shift+P: the text line's text for the preview pane.
  std::function<void(const QString& aText, bool aActivate)> OnSetPreviewText;
  void DblClick();

  // ---- view commands
  bool AutoCenterAndZoomGlyph() const { return fAutoCenterAndZoomGlyph; }
  void SetAutoCenterAndZoomGlyph(bool aValue) { fAutoCenterAndZoomGlyph = aValue; }
  void CenterAndZoomGlyph();
  void ZoomBy(double aFactor);
  void StartTemporaryMarqueeZoom(bool aZoomOut);
  void EndTemporaryMarqueeZoom();
  bool TemporaryMarqueeZoom() const { return fTemporaryMarqueeZoom; }

  // ---- glyph navigation: the font window answers with the glyph before or
  // after the given one in its order.
  std::function<void(int32_t aCurrent, int32_t& aNew)> GetPrevGlyph;
  std::function<void(int32_t aCurrent, int32_t& aNew)> GetNextGlyph;
  bool JumpToGlyph(int32_t aGlyphIndex);
  bool GlyphPrevious();
  bool GlyphNext();
  bool CanNavPrevious();
  bool CanNavNext();
  void TextCursorPrevious();
  void TextCursorNext();
  QString SmartTextString() const;
  // The line the edited glyph stands in; the glyph under its cursor is the
  // edited one.
  TSmartText& SmartText();
  // Where the edited glyph starts in the line (font units from its origin).
  const TCoordinatePoint& CurrentOffsetUnits() const { return fCurrentOffsetUnits; }
  void UpdateCurrentOffset();
  // By value: the offset it is given is often the one it recomputes.
  void SwitchToCurrentTextChar(TCoordinatePoint aOldOffset);
  // A real character of the line other than the edited one under the pixel;
  // with aActivate it becomes the edited glyph.
  bool TextGlyphAt(int32_t aX, int32_t aY, bool aActivate);
  bool CaretVisible() const { return fCaretVisible; }
  void RestartCaret();
  void StopCaret();

  // ---- snapping passes (each offers candidates to the drag data)
  int32_t SnapGridStep();
  std::vector<TSnapLineItem> GridLinesAsGuidelines();
  bool MetricLinesSnapActive();
  std::vector<int32_t> MetricLineValues();
  void SnapToLine(const TLineDouble& aLine, const TTrueTypePoint* aPoint, bool aConstrain);
  void SnapToGuidelines();
  void SnapToGridLines();
  void SnapToOutlinePoints();
  void SnapToContourPoints(const TContour& aContour, int32_t aElementIndex, const TPointSelection* aSelection);
  void ChooseEndPoint();
  void SnapDragEnd();
  void SnapDragStart(int32_t aX, int32_t aY);
  void SnapDragEndToGuidesAndGrid();
  void SnapElementsBox();
  // The move options of the point move.
  int32_t SnapMovedPoints();
  void SnapGuidelineDrag();
  // A side bearing or a diagonal guideline follows the cursor: no candidate
  // is offered and nothing constrained.
  void ChooseLineDragEnd();
  // The dragged anchor's new place (the drag's end) pulled onto guidelines,
  // outline points and grid lines; Shift keeps it to 45-degree steps.
  void SnapAnchorDrag();
  // The measure line's end pulled onto guidelines and outline points; the
  // grid is left out.
  void SnapMeasureEnd();

  // ---- pen tool
  void ApplyNewUserDefinedContour();
  void ApplyBackNewUserDefinedContour();
  void ApplyPreviewNewUserDefinedContour();
  // Esc: the contour under construction is dropped and the tool left.
  void CancelNewUserDefinedContour();
  bool CanCloseNewContourByDrag() const;
  // A point placed or a step taken back (the tool panel's buttons follow).
  std::function<void()> OnAppliedUserAction;
  bool NewContourPendingOut() const { return fNewContourPendingOut; }
  const TCoordinatePoint& NewContourPendingOutPoint() const { return fNewContourPendingOutPoint; }

  // ---- rectangle and ellipse: the shape of the current drag (the preview
  // and the added contour are made by the same call)
  std::unique_ptr<TContour> BuildObjectContour();
  void CreateNewObject();

  // ---- measure tool
  void UpdateMeasureLabels();
  void UpdateMeasureCrossings();
  void ClearMeasureInk();
  const std::vector<TCoordinatePoint>& MeasureCrossings() const { return fMeasureCrossings; }

  // ---- live previews of the context panels: a preview changes the layer
  // directly, with no undo step; a commit first restores the state from
  // before the preview, then makes one undoable change to the new values.
  void PreviewSmartCoordinates(int32_t aElementIndex, const TVarCoordinates& aCoordinates);
  void CommitSmartCoordinates(int32_t aElementIndex, const TVarCoordinates& aOriginalCoordinates,
                              const TVarCoordinates& aNewCoordinates);
  // The attribute lists run parallel to aIndices; indices outside the
  // outline and components are skipped.
  void PreviewStrokeAttrs(const std::vector<int32_t>& aIndices, const std::vector<TStrokeAttrs>& aAttrsPerIndex);
  void CommitStrokeAttrs(const std::vector<int32_t>& aIndices, const std::vector<TStrokeAttrs>& aOriginalAttrs,
                         const std::vector<TStrokeAttrs>& aNewAttrs);

  // ---- status texts
  bool GetStatus(QString& aHint, QString& aHintInfo);
  QString StatusGlyphInfo();

  // ---- selection commands: each picks its target by the selection mode
  void ActionAlign(TAlignAction aAlignAction);
  void ActionDistribute(TDistributeAction aDistributeAction);
  void ActionOrder(TOrderAction aOrderAction);
  bool CanDelete();
  void DeleteSelection();
  void DeselectSelection();
  // Opens the glyph of the one selected component in the text line.
  bool EditSelectedComponent();
  bool HasEditableElements();
  void AddCompositeGlyphMember();
  void AddSelectedPoints();
  void ChangeSelectedContoursDirection();
  void ChangeSelectedPointsCurveKind(bool aCurveKind);
  void ClearElements();
  void Colorize();
  void Decolorize();
  void ColrToSvg();
  void CompleteComposites(TCompleteCompositesAction aAction);
  void ContoursOperation(TMSIOperation aOperation);
  void ConvertGlyphOutlines(TBezierCurve aConvertTo);
  void CustomFormula();
  void Decompose();

  // ---- clipboard: the four tests change nothing
  bool AllowCopyToClipboard();
  bool AllowCutToClipboard();
  bool AllowPasteImageFromClipboard();
  bool AllowPasteOutlineFromClipboard();
  void CopySelection();
  void CutSelection();

  // ---- paste, dropped files and forwarded commands
  void PasteSelection();
  void PasteSelectedGlyphsToGlyph();
  bool ProcessDropImages(const QStringList& aFiles);
  void ImportImage();
  void SaveSVG();
  void OptimizeContours();
  void RoundCorners(int32_t aRadius, TRoundCornerScope aScope, int32_t aMaxAngle, bool aAbsorb);
  void FlattenOutlines();
  void DecomposePathDecorations();
  void AddToBackground();
  void SetAsBackground();
  void ClearBackground();
  void SwapWithBackground();
  void Union();
  void SetFirstPoint();
  void SyncNeeded();
  void DecomposeSelectedCornerDecoration();
  // Ctrl+Space while typing: the glyphs the user picks join the text line.
  void TextToolAddGlyphs();
  // The glyph picker behind the decoration and text-tool commands: the
  // chosen glyph indexes, false when cancelled. Without it nothing is picked.
  std::function<bool(TGlyphMemberFormStyle aStyle, const QString& aNameFilter, std::vector<int32_t>& aGlyphs)>
      OnSelectGlyphs;

  // ---- transform panel
  TSelectionMetrics CalcSelectionMetrics(TWorkingPoint aWorkingPoint);
  void ApplyPosition(double aValueX, double aValueY, const TCoordinatePoint& aPerformPoint);
  void ApplyScale(double aScaleX, double aScaleY, const TCoordinatePoint& aPerformPoint);
  void ApplyRotation(double aAngle, const TCoordinatePoint& aPerformPoint);
  void ApplySkew2(double aAngleX, double aAngleY, const TCoordinatePoint& aPerformPoint);
  void ApplyTransform(double aPosX, double aPosY, double aScaleX, double aScaleY, double aRotate, double aSkewX,
                      double aSkewY, const TCoordinatePoint& aPerformPoint, TTransformAction aTransformAction);
  void FlipSelection(double aScaleX, double aScaleY);
  void TransformFlip() { FlipSelection(1, -1); }
  void TransformMirror() { FlipSelection(-1, 1); }

  // ---- double-click, segments, point insertion and hover
  void SelectSegmentAt(const TCoordinatePoint& aPos, double aMargin, bool aAddToSelection);
  bool InsertPointOnSegmentAt(const TPoint& aCanvasPoint);
  void UpdateHover(int32_t aX, int32_t aY);
  void ClearHover();
  bool HoverPointVisible() const { return fHoverPointVisible; }
  int64_t HoverPointNodeId() const { return fHoverPointNodeId; }
  int32_t HoverDecorationIndex() const { return fHoverDecorationIndex; }
  // The painter's decoration outlines in font units, for the hover and the
  // press; each names its decorated node.
  struct TDecorationHitContour {
    int32_t ContourIndex = 0;
    int32_t NodeIndex = 0;
    QString GlyphName;
    std::shared_ptr<TContour> Contour;
  };
  std::vector<TDecorationHitContour> DecorationHitContours;
  bool CompositeDoubleClick = false;
  bool GuidelineDoubleClick = false;
  // The anchor dialog a double-click on an anchor opens; not owned, none by default.
  IAnchorDialogs* AnchorDialogs = nullptr;

  // ---- reference artwork
  TReferenceArtworkItem* SelectedArtworkItem() { return ArtworkSelectionValid() ? fSelectedArtworkItem : nullptr; }
  bool ArtworkRotateMode() const { return fArtworkRotateMode; }
  void ClearArtworkSelection();
  void SelectArtworkItem(TReferenceArtworkItem* aItem);
  bool ArtworkContextActive();
  bool SelectedArtworkSiblingInfo(bool& aIsFirst, bool& aIsLast);
  void HideSelectedArtwork();
  void LockSelectedArtwork();
  void DeleteSelectedArtwork();
  void OrderSelectedArtwork(TOrderAction aOrderAction);
  void DuplicateSelectedArtwork();
  void NotifyArtworkChanged();
  void ApplyArtworkPosition(double aValueX, double aValueY, const TCoordinatePoint& aPerformPoint);
  void ApplyArtworkScaleFromPanel(double aScaleX, double aScaleY, const TCoordinatePoint& aPerformPoint);
  void ApplyArtworkRotationFromPanel(double aAngle, const TCoordinatePoint& aPerformPoint);
  void ApplyArtworkSkewFromPanel(double aAngleX, const TCoordinatePoint& aPerformPoint);
  bool PickArtworkAt(int32_t aX, int32_t aY);
  TReferenceArtworkItem* ArtworkAt(int32_t aX, int32_t aY);
  TWorkingPoint ArtworkHandleAt(int32_t aX, int32_t aY);
  // Font units; empty for an SVG item or a picture that does not decode.
  static TDoubleRect ArtworkBounds(const TReferenceArtworkItem* aItem, const TCM& aMatrix);
  TRect ArtworkPixelRect();
  void DragArtworkMove();
  void DragArtworkScale();
  void DragArtworkRotate();

  // ---- path decorations of the one selected node
  void AddPathDecoration(TPathDecorationType aType);
  void ChangePathDecorationGlyph();
  void RemovePathDecoration();
  void GoToPathDecorationSource();
  void GoToPathDecorationSourceAt(int32_t aContourIndex, int32_t aNodeIndex);
  void UpdateDecorationScale(double aScaleX, double aScaleY);
  void UpdateDecorationOptions(int32_t aOptions);
  void UpdateDecorationFit(bool aFit);

  // ---- context information and anchors
  void UpdateContextInfo();
  TOTGPOSAnchor* EditableAnchorForActiveLayer(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex);
  bool AnchorsInRectangleEx(TBaseGlyphLayer* aLayer, TDoubleRect aRect, TAnchorSelection* aAnchors);
  // Where the one selected anchor lies on the active layer (placed there,
  // inherited or interpolated); false unless exactly one is selected.
  bool SelectedAnchorPosition(TPoint& aAt);
  void UpdateAnchorPosition(int32_t aX, int32_t aY);
  void MoveHelperLayerAnchors(int32_t aDiffX, int32_t aDiffY);
  void DeleteSelectedAnchors();

  // ---- IFontContainerEventListener
  void BeginDispatch(TFontContainerEventManager* aSender) override;
  void EndDispatch(TFontContainerEventManager* aSender) override;
  void FontChanged(TFontContainerEventManager* aSender, TFontChangeStates aFontChangeStates) override;
  void GlyphsInserted(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) override;
  void GlyphsChanged(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) override;
  void GlyphsDeleted(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) override;
  void GlyphPropertiesChanged(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) override;
  void GlyphOutlineSelectionChanged(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) override;
  void GlyphSyncSelection(TFontContainerEventManager* aSender) override;

 private:
  // The mouse modes' releases (controller.glyph.mousestates).
  friend struct TMouseStates;
  TFontContainer& Font() const;
  TQuillmarkProject& Project() const;
  TGuideLineSettings& Guidelines() const;
  void SetCursor(TEditorCursor aCursor, bool aScreenOnly = false);
  bool InsidePaintBox(int32_t aX, int32_t aY);
  TCoordinatePoint CanvasToUnits(int32_t aX, int32_t aY);
  TPoint UnitsToCanvas(const TCoordinatePoint& aPoint);
  double ZoomFactor();
  double PixelsToUnits(double aPixels) { return aPixels / ZoomFactor(); }
  bool RulersShown();
  void ClearAnchorElementPointSelections(TBaseGlyphLayer& aLayer);
  // The index of the topmost colour member at aUnits in COLR colour mode, -1
  // for none: what the paint bucket colours.
  int32_t PaintBucketMemberAt(TBaseGlyphLayer& aLayer, const TCoordinatePoint& aUnits);
  // The bracket of the font container around a multi-step change.
  void BeginFontUpdate();
  void EndFontUpdate();

  // mouse machine steps
  bool MouseDownNone(TMouseButton aButton, TShiftState aShift, int32_t aX, int32_t aY);
  bool HitPoint(TBaseGlyphLayer& aLayer, TShiftState aShift, int32_t aX, int32_t aY, bool aToggle);
  bool HitElement(TBaseGlyphLayer& aLayer, TShiftState aShift, int32_t aX, int32_t aY, bool aToggle);
  void MouseMoveHeld(TShiftState aShift, int32_t aX, int32_t aY, TEditorCursor& aCursor);
  void MouseMoveHover(TShiftState aShift, int32_t aX, int32_t aY, TEditorCursor& aCursor);
  void MouseUpLeft(TShiftState aShift, int32_t aX, int32_t aY);
  void EndMove();
  void ReportMouseError(const std::exception& aError);
  void CommitHandleTransform();

  // handles
  void BeginResize(bool aPoints, TShiftState aShift, int32_t aX, int32_t aY);
  void UpdateResize(TShiftState aShift, int32_t aX, int32_t aY);
  void UpdateRotation(TShiftState aShift, int32_t aX, int32_t aY);
  void BeginSkew(TShiftState aShift, int32_t aX, int32_t aY);
  void UpdateSkew(TShiftState aShift, int32_t aX, int32_t aY);
  void TransformStep(TShiftState aShift, int32_t aX, int32_t aY, bool aBegin);
  struct TResizeSnap {
    TLineDouble Line;
    TRect Rect;
    TPoint Cursor;
    double BestHorizontal = 0, BestVertical = 0;
  };
  // True when a line took the handle.
  bool SnapResize(TShiftState aShift, int32_t aX, int32_t aY, bool aProportional);
  bool SnapResizeToLine(const TLineDouble& aLine, TGuideType aKind, TShiftState aShift, TResizeSnap& aSnap);
  bool SnapResizeToGuidelines(TShiftState aShift, TResizeSnap& aSnap);
  bool SnapResizeToGrid(TShiftState aShift, TResizeSnap& aSnap);

  void SelectNextOrPrevious(bool aNext, bool aReplace);
  // The glyph the window's neighbour query names; false where it names none
  // other than the shown one.
  bool NeighbourGlyph(bool aNext, int32_t& aIndex);
  void KeyDownHandler(int& aKey, TShiftState aShift);
  void KeyCommands(int& aKey, TShiftState aShift);
  void ArrowKeyNudge(int aKey, TShiftState aShift);
  void KnifeBetweenSelectedPoints();
  void EscapePressed();
  void TextToolKey(int aKey, TShiftState aShift);
  void TextToolAddCharacter(QChar aChar);
  void TextChanged();
  void SyncSmartTextToGlyph();
  void MoveTextCursor(bool aNext);
  std::unique_ptr<TGlyphRun> LayoutTextLine();
  std::unique_ptr<deform::TInkAnalysis> BuildMeasureInk();
  int32_t UnitsPerEm() const;
  bool NewContourStaysOpen() const;
  void ResetNewContourHandles();
  void NewContourChanged();
  TCoordinatePoint PenPoint() const;
  void SetPenPoint(const TCoordinatePoint& aPoint);
  void TrackNewContourPoint(int32_t aX, int32_t aY, int32_t aIndex);
  bool PenMouseDown(TMouseButton aButton, TShiftState aShift, int32_t aX, int32_t aY);
  void PenMouseMoveHeld(TShiftState aShift, int32_t aX, int32_t aY);
  void HoverNewContour(int32_t aX, int32_t aY);
  void PenMouseUp();
  void DragNewContourHandle();
  void DragNewContourClosingHandle();
  void UpdateNewContourPreviewCurve();
  void MoveNewContourPoint();
  bool SnapAltHeld() const;
  bool SnapShiftHeld() const;
  void SnapBoxToLines(const TDoubleRect& aBox, const std::vector<TSnapLineItem>& aLines);
  // The drag's end back at the cursor with no candidate: every frame snaps
  // from where the mouse is, as the release does, not from the last frame's
  // snapped end.
  void RestartSnapAtCursor();
  // The corners of the drag's band, slanted by its slant, as the lasso.
  void SlantedRectangleToLasso();
  // Where the edited glyph starts in aRun (font units from its origin).
  static TCoordinatePoint CurrentOffsetIn(const TGlyphRun& aRun);
  void FreeLayerInstance();
  // The layer is resolved again at its next read.
  void LayerStale();

  IControllerFontActions* fControllerFontActions;    // not owned
  IControllerGlyphActions* fControllerGlyphActions;  // not owned
  TGlyphSelectionHelper& fSelection;
  TGlyphEditPainterBase* fGlyphEditPainter;  // not owned, may be null
  TTrueTypeFontManager& fFontManager;
  TCoordinatePoint fCursorPositionInUnits;
  TResizeRecord fResizeRecord;
  TRotateRecord fRotateRecord;
  TSkewRecord fSkewRecord;
  double RotateAngleStart = 0;
  double RotateAngleEnd = 0;
  TWorkingPoint fActiveWorkingPoint = TWorkingPoint::wpLeftTop;
  TPoint StartPointObsolete;
  TCoordinatePoint EndPointUnitsObsolete;
  TPoint EndPointObsolete;
  TMouseMoveData fMouseMoveData;
  TDragData fDragData;
  std::unique_ptr<TContour> fNewTrueTypeContour;
  std::unique_ptr<TContour> fFreehandContour;
  TGlyphMode fGlyphMode = TGlyphMode::GM_None;
  int32_t fNoneCount = 0;
  int32_t fSelectionMargin = 4;
  int32_t fDragDist = 3;
  int32_t fSnapDist = 6;
  int32_t fWorkDist = 20;
  int32_t fWorkingPointHalfSize = 4;
  int32_t fWorkingPointSkewHalfSizeSmall = 2;
  int32_t fWorkingPointSkewHalfSizeLarge = 3;
  bool fAvailable = false;
  std::unique_ptr<TBaseLayerInstance> fBaseLayerInstance;
  int32_t fActiveLayerUpdateCounter = 0;
  bool fActiveLayerIsMaster = false;
  TGlyphLayerMaster* fActiveLayerMaster = nullptr;
  TGlyphLayerNew* fAuxiliaryLayer = nullptr;  // not owned
  std::unique_ptr<TMetricsInstance> fMetricsInstance;
  std::unique_ptr<TLayerInstance> fLayerInstance;
  TGlyphInvalidateEvents fInvalidateEvents;
  TInitialZoomMode fInitialZoomMode = TInitialZoomMode::IZM_None;
  TGlyphContainer* fGlyphContainer = nullptr;  // not owned
  TFreeDrawLayer fFreeDrawLayer;
  bool fLeftMouseButtonDown = false;
  std::unique_ptr<QTimer> fAutoScrollTimer;
  void SetAutoScroll(bool aActive);
  bool fMoveStartedFromLasso = false;
  bool fGestureCancelled = false;
  TPoint fLastMousePos;
  TNewObjectType fObjectType = TNewObjectType::Rectangle;
  TEditorCursor fLastCursor = TEditorCursor::ecDefault;
  int32_t fFontUpdateDepth = 0;
  // keyboard
  TShiftState fKeyDownShiftState;
  int fPreviousKey = 0;
  int fLastKey = 0;
  QString fKeyText;
  bool fKeyAutoRepeat = false;
  bool fKeyKeypad = false;
  TCanvasHideMode fCanvasHideMode = TCanvasHideMode::hmNone;
  bool fKeyAlreadyDownA = false, fKeyAlreadyDownF = false, fKeyAlreadyDownG = false, fKeyAlreadyDownD = false;
  bool fKeyAlreadyDownN = false, fKeyAlreadyDownQ = false, fKeyAlreadyDownS = false, fKeyAlreadyDownW = false;
  bool fKeyAlreadyDownSpacebar = false;
  // view
  bool fAutoCenterAndZoomGlyph = true;
  bool fTemporaryMarqueeZoom = false;
  bool fTemporaryMarqueeZoomKeyDown = false;
  TGlyphMode fTemporaryMarqueeZoomRestoreMode = TGlyphMode::GM_None;
  bool fCaretVisible = false;
  // pen tool
  int32_t fNewContourPointIndex = -1;
  bool fNewContourPendingOut = false;
  TCoordinatePoint fNewContourPendingOutPoint;
  bool fNewContourFirstIn = false;
  TCoordinatePoint fNewContourFirstInPoint;
  bool fNewContourClosingDrag = false;
  // rectangle, ellipse and measure
  std::unique_ptr<TContour> fNewObjectContour;
  std::unique_ptr<deform::TInkAnalysis> fMeasureInk;
  std::vector<TCoordinatePoint> fMeasureCrossings;
  // text line
  std::unique_ptr<TSmartText> fSmartText;
  TCoordinatePoint fCurrentOffsetUnits;
  std::unique_ptr<QTimer> fCaretTimer;
  bool fSyncingText = false;
  std::unique_ptr<TGlyphRun> fTextRun;  // the painter's, laid out for the frame
  // hover
  bool fHoverPointVisible = false;
  int64_t fHoverPointNodeId = 0;
  int32_t fHoverDecorationIndex = -1;
  // reference artwork
  TReferenceArtworkItem* fSelectedArtworkItem = nullptr;  // not owned
  TWorkingPoint fArtworkWorkingPoint = TWorkingPoint::wpNone;
  TCM fArtworkOriginalMatrix = MatrixIdentity();
  bool fArtworkRotateMode = false;
  bool fArtworkAlreadySelected = false;
  // The decoration node of the commands: one selected point of a layer with
  // decorations; false otherwise.
  bool DecorationNode(TGlyphLayerNew*& aLayer, int32_t& aContourIndex, int32_t& aNodeIndex);
  TPathDecoration* SelectedDecoration(TGlyphLayerNew*& aLayer, int32_t& aContourIndex, int32_t& aNodeIndex);
  bool PickDecorationGlyph(TGlyphMemberFormStyle aStyle, TPathDecorationType aType, int32_t& aGlyphIndex);
  void ArtworkChanged();
  // Repaint and the selection event, nothing marked changed.
  void ArtworkSelectionShown();
  // False, and the selection dropped, when the selected item is no longer
  // one of the shown glyph's.
  bool ArtworkSelectionValid();
  bool MouseDownAnchors(TShiftState aShift, int32_t aX, int32_t aY);
  void EditGuidelineAt(int32_t aX, int32_t aY);
};

}  // namespace qm
