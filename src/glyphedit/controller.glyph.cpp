/*
 * Binds one glyph to the editing tools: it resolves the layer being edited, keeps the current tool
 * mode and turns document events into view refreshes. Layer lookup is lazy. Events and glyph
 * switches mark the cached layer stale, and the next ActiveLayer call resolves it again from the
 * base layer instance shared with the selection helper. Tool changes go through SetGlyphMode,
 * which finishes the mode being left before it announces the new one. Document events only collect
 * flags between BeginDispatch and EndDispatch, so a batch ends in at most one refresh from there.
 * Layers may be freed by the document at any time, so the controller registers free notifications
 * and must withdraw them before it drops a pointer itself.
 */
#include "glyphedit/controller.glyph.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphlists.h"
#include "document/quillmarkproject.h"
#include "document/smarttext.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/utils.exceptionhandler.h"
#include "geometry/outlinecontours.h"
#include "glyphedit/glyphedit.paintermodes.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "glyphtools/deform/deforminkanalysis.h"
#include "glyphtools/deform/deformoutline.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Indexed by the numeric value of TGlyphMode, so the order must follow the enum. The assertion
// below compares only the counts: two swapped names would still compile and put wrong names in the
// exception trail.
const char* const kModeNames[] = {
    "GM_None", "GM_HandStart", "GM_HandStarted", "GM_RectangleSelectionStarted", "GM_ZoomInStart",
    "GM_ZoomInStarted", "GM_ZoomOutStarted", "GM_MarqueeZoomStart", "GM_MarqueeZoomStarted",
    "GM_MoveBearingLeftStart", "GM_MoveBearingRightStart", "GM_MoveBearingTopStart", "GM_MoveBearingBottomStart",
    "GM_MoveBearingLeftStarted", "GM_MoveBearingRightStarted", "GM_MoveBearingTopStarted",
    "GM_MoveBearingBottomStarted", "GM_MovePointsStart", "GM_MovePointsAlreadySelectedStart", "GM_MovePointsStarted",
    "GM_MoveElementsStart", "GM_MoveElementsAlreadySelectedStart", "GM_MoveElementsStarted",
    "GM_OutlineSelectedStart", "GM_OutlineSelectedStarted", "GM_PointWorkingPointStart",
    "GM_PointWorkingPointStarted", "GM_PointWorkingControlPointStart", "GM_PointWorkingControlPointStarted",
    "GM_ContourWorkingPointStart", "GM_ContourWorkingPointStarted", "GM_ContourWorkingControlPointStart",
    "GM_ContourWorkingControlPointStarted", "GM_GlyphSelectedStart", "GM_UserDefinedContour_First",
    "GM_UserDefinedContour", "GM_UserDefinedContourDragging", "GM_UserDefinedContourSelect",
    "GM_UserDefinedContourSelectMove", "GM_UserDefinedContour_Last", "GM_Guideline_First",
    "GM_MoveGuidelineDiagonalStart", "GM_MoveGuidelineDiagonalStarted", "GM_MoveGuidelineDiagonalAngleStart",
    "GM_MoveGuidelineDiagonalAngleStarted", "GM_GuidelineHorizontalStart", "GM_GuidelineHorizontalStarted",
    "GM_MoveGuidelineHorizontalStart", "GM_MoveGuidelineHorizontalStarted", "GM_MoveGuidelineHorizontalAngleStart",
    "GM_GuidelineVerticalStart", "GM_GuidelineVerticalStarted", "GM_MoveGuidelineVerticalStart",
    "GM_MoveGuidelineVerticalStarted", "GM_MoveGuidelineVerticalAngleStart", "GM_Guideline_Last",
    "GM_FreeDrawStart", "GM_FreeDrawStarted", "GM_FreeDrawRestart", "GM_FreehandStart", "GM_FreehandStarted",
    "GM_MeasureStart", "GM_MeasureStarted", "GM_KnifeStart", "GM_KnifeStarted", "GM_NewObjectStart",
    "GM_NewObjectStarted", "GM_MoveAnchorStart", "GM_MoveAnchorStarted", "GM_MoveArtworkStart",
    "GM_MoveArtworkStarted", "GM_ArtworkWorkingPointStart", "GM_ArtworkWorkingPointStarted", "GM_ArtworkRotateStart",
    "GM_ArtworkRotateStarted", "GM_PaintBucket", "GM_TextToolStart", "GM_TextToolStarted", "GM_DUMMY"};
static_assert(std::size(kModeNames) == EnumCount<TGlyphMode>);

// Modes in which a guideline is being dragged. SetGlyphMode resets the three guideline indices to
// -1 when it leaves one of these; a new drag mode that is missing here would keep its old index.
bool IsGuidelineDragMode(TGlyphMode aMode) {
  switch (aMode) {
    case TGlyphMode::GM_MoveGuidelineDiagonalStarted:
    case TGlyphMode::GM_MoveGuidelineDiagonalAngleStarted:
    case TGlyphMode::GM_GuidelineHorizontalStarted:
    case TGlyphMode::GM_MoveGuidelineHorizontalStarted:
    case TGlyphMode::GM_GuidelineVerticalStarted:
    case TGlyphMode::GM_MoveGuidelineVerticalStarted:
      return true;
    default:
      return false;
  }
}

// Rounds to the nearest pixel, halves away from zero: 3 pixels at factor 1.5 give 4.5 and so 5.
int32_t ScaledPixels(double aPixels, double aFactor) { return static_cast<int32_t>(std::lround(aPixels * aFactor)); }

}  // namespace

// There is no range check, so the value must be a real enumerator.
QString GlyphModeName(TGlyphMode aMode) { return QString::fromLatin1(kModeNames[static_cast<int>(aMode)]); }

// The two action interfaces and the painter are plain pointers that are not owned here. The action
// interfaces may be null, which is why calls through them are guarded. Registering as listener
// comes last, when the members that the event handlers use are set up.
TControllerGlyph::TControllerGlyph(IControllerFontActions* aControllerFontActions,
                                   IControllerGlyphActions* aControllerGlyphActions, TTrueTypeFontManager& aFontManager,
                                   TGlyphSelectionHelper& aSelection, TGlyphEditPainterBase* aGlyphEditPainter)
    : fControllerFontActions(aControllerFontActions),
      fControllerGlyphActions(aControllerGlyphActions),
      fSelection(aSelection),
      fGlyphEditPainter(aGlyphEditPainter),
      fFontManager(aFontManager),
      fNewTrueTypeContour(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF)),
      fFreehandContour(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF)),
      fBaseLayerInstance(std::make_unique<TBaseLayerInstance>()) {
  // The selection helper gets a raw pointer to an object owned by this controller; the destructor
  // takes it back.
  fSelection.SetBaseLayerInstance(fBaseLayerInstance.get());
  fAutoScrollTimer = std::make_unique<QTimer>();
  // In milliseconds, so a running timer scrolls about 20 times a second.
  fAutoScrollTimer->setInterval(50);
  fAutoScrollTimer->callOnTimeout([this] {
    if (fControllerGlyphActions != nullptr) fControllerGlyphActions->AutoScrollToCursor();
  });
  fFreeDrawLayer.OnChange = [this] {
    if (OnAppliedUserAction) OnAppliedUserAction();
  };
  InitDistanceValues(1.0);
  Font().Events().AddListener(this);
}

// Withdraws each callback and pointer that leads back here, while the members they refer to still
// exist. The selection's base layer instance is cleared only if it is still this controller's, so
// one set by somebody else stays in place.
TControllerGlyph::~TControllerGlyph() {
  if (fAuxiliaryLayer != nullptr) fAuxiliaryLayer->UnregisterFreeNotify(this);
  FreeLayerInstance();
  Font().Events().RemoveListener(this);
  if (fSelection.BaseLayerInstance() == fBaseLayerInstance.get()) fSelection.SetBaseLayerInstance(nullptr);
}

TFontContainer& TControllerGlyph::Font() const { return fFontManager.FontContainer(); }
TQuillmarkProject& TControllerGlyph::Project() const { return fFontManager.Project(); }
TGuideLineSettings& TControllerGlyph::Guidelines() const { return fFontManager.Project().GuideLines(); }

// Must be paired with EndFontUpdate. The depth counts the updates opened through this controller
// that are still open, not those opened on the font directly.
void TControllerGlyph::BeginFontUpdate() {
  Font().BeginUpdate();
  ++fFontUpdateDepth;
}

void TControllerGlyph::EndFontUpdate() {
  --fFontUpdateDepth;
  Font().EndUpdate();
}

bool TControllerGlyph::AutoScrollActive() const { return fAutoScrollTimer->isActive(); }

// Starting a timer that already runs restarts its interval, so repeated calls with true in under
// 50 ms would hold back the next scroll step.
void TControllerGlyph::SetAutoScroll(bool aActive) {
  if (aActive)
    fAutoScrollTimer->start();
  else
    fAutoScrollTimer->stop();
}

// Recomputes the pixel tolerances from their values at factor 1. The results are not scaled again
// from each other, so calls with changing factors do not add up rounding errors. At factor 2 the
// drag distance is 6, the snap distance 12 and the work distance 40.
void TControllerGlyph::InitDistanceValues(double aFactor) {
  fDragDist = ScaledPixels(3, aFactor);
  fSnapDist = ScaledPixels(6, aFactor);
  // The drag data has to be told as well, or it would go on snapping with the former distance.
  fDragData.InitSnapDistance(fSnapDist);
  fWorkDist = ScaledPixels(20, aFactor);
  fSelectionMargin = ScaledPixels(4, aFactor);
  fWorkingPointHalfSize = ScaledPixels(4, aFactor);
  fWorkingPointSkewHalfSizeSmall = ScaledPixels(2, aFactor);
  fWorkingPointSkewHalfSizeLarge = ScaledPixels(3, aFactor);
}

// ---- binding

void TControllerGlyph::SetGlyphContainer(TGlyphContainer* aGlyph) {
  // Fires while the old glyph is still bound, so a handler can still work on it. It is skipped
  // when the glyph stays the same or none was bound.
  if (aGlyph != fGlyphContainer && fGlyphContainer != nullptr && BeforeGlyphChange) BeforeGlyphChange();
  const bool hadMode = ValidGlyph() && ActiveLayer() != nullptr;
  // Read before the switch, because afterwards ActiveLayer answers for the new glyph. The mode is
  // then carried over to the new glyph's layer.
  const TElementSelectionMode oldMode = hadMode ? ActiveLayer()->SelectionMode() : TElementSelectionMode::smUnknown;
  if (aGlyph != fGlyphContainer) {
    // Has to go first: ActiveLayer prefers the auxiliary layer and would go on returning it for
    // the new glyph.
    QuietClearAuxiliaryLayer();
    fGlyphContainer = aGlyph;
    LayerStale();
    if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshGlyph();
    if (hadMode && ValidGlyph() && ActiveLayer() != nullptr) ActiveLayer()->Selection().SetSelectionModeForw(oldMode);
  }
  // From here on the steps also run when the same glyph is set again, and with null when the glyph
  // is taken away.
  fSelection.SetGlyph(aGlyph);
  if (ValidGlyph()) SyncSmartTextToGlyph();
  if (GlyphChanged) GlyphChanged();
}

// Stricter than a null check: a glyph that is waiting for deletion is still bound but no longer
// counts as valid.
bool TControllerGlyph::ValidGlyph() const {
  return fAvailable && fGlyphContainer != nullptr &&
         !fGlyphContainer->States().Contains(TGlyphContainerState::gsDeletePending);
}

int32_t TControllerGlyph::GlyphIndex() const {
  return fGlyphContainer != nullptr ? fGlyphContainer->GlyphIndex() : -1;
}

bool TControllerGlyph::CurrentGlyphIsColor() const {
  return fGlyphContainer != nullptr && !fGlyphContainer->ColorGlyphs().IsEmpty();
}

// ---- layers

void TControllerGlyph::LayerStale() {
  FreeLayerInstance();
  // One less than the current count can't equal it, so the next CheckActiveLayer resolves again.
  // With a count of 7 the stored value is 6, and 6 differs from 7.
  fActiveLayerUpdateCounter = fBaseLayerInstance->UpdateCounter() - 1;
}

// Unregistering comes before the reset because the layer is reached through the instance. Only
// layers that the instance does not own were registered. The key is the address of fLayerInstance,
// not this, so the registration stays apart from the one SetAuxiliaryLayer makes, even if both
// concern the same layer.
void TControllerGlyph::FreeLayerInstance() {
  if (fLayerInstance != nullptr && !fLayerInstance->OwnsLayer()) fLayerInstance->Layer().UnregisterFreeNotify(&fLayerInstance);
  fLayerInstance.reset();
  fMetricsInstance.reset();
  fActiveLayerIsMaster = false;
  fActiveLayerMaster = nullptr;
}

// The auxiliary layer wins over the glyph's own. The result is null without a valid glyph or
// without layers. Do not keep the pointer across an edit or a glyph switch, since LayerStale may
// free the layer behind it.
TBaseGlyphLayer* TControllerGlyph::ActiveLayer() {
  if (fAuxiliaryLayer != nullptr) return fAuxiliaryLayer;
  CheckActiveLayer();
  return fLayerInstance != nullptr ? &fLayerInstance->Layer() : nullptr;
}

void TControllerGlyph::CheckActiveLayer() {
  if (fActiveLayerUpdateCounter != fBaseLayerInstance->UpdateCounter()) UpdateActiveLayer();
}

// Resolves the layer at the current base layer position. Following the font's position comes
// first, as the lookup below depends on it.
void TControllerGlyph::UpdateActiveLayer() {
  if (Font().SyncCoordinates()) fBaseLayerInstance->SetLayer(Font().LayerInstance().Layer());
  FreeLayerInstance();
  if (ValidGlyph() && fGlyphContainer->Layers().Count() > 0) {
    fLayerInstance = fGlyphContainer->Layers().InstanceNeededEx(fBaseLayerInstance->Layer());
    if (fLayerInstance != nullptr && !fLayerInstance->OwnsLayer()) {
      // An undo may replace the glyph's layer objects: the one resolved here
      // must not outlive them in this controller.
      fLayerInstance->Layer().RegisterFreeNotify(&fLayerInstance, [this](TGlyphLayerNew*) {
        // The layer is going away, so this only forgets it and does not unregister. The lowered
        // counter makes the next ActiveLayer call look for the replacement.
        fLayerInstance.reset();
        fActiveLayerIsMaster = false;
        fActiveLayerMaster = nullptr;
        fMetricsInstance.reset();
        fActiveLayerUpdateCounter = fBaseLayerInstance->UpdateCounter() - 1;
      });
    }
    if (fLayerInstance != nullptr) {
      fActiveLayerMaster = dynamic_cast<TGlyphLayerMaster*>(&fLayerInstance->Layer());
      // A layer owned by the instance is not part of the glyph, so it does not count as an
      // editable master even if its type matches.
      fActiveLayerIsMaster = !fLayerInstance->OwnsLayer() && fActiveLayerMaster != nullptr;
      if (!fActiveLayerIsMaster) fActiveLayerMaster = nullptr;
      const TBaseLayer* base = fLayerInstance->Layer().BaseLayer();
      if (base != nullptr) fMetricsInstance = Font().FontMasters().MetricsNeeded(*base);
    }
  }
  // Stored last, because SetLayer above may have changed the count. It is also stored when no
  // layer was found, so an empty glyph is not searched again on each call.
  fActiveLayerUpdateCounter = fBaseLayerInstance->UpdateCounter();
}

// The layer is not owned here. The font manager is given the same pointer, so both must forget it
// when the layer is freed.
void TControllerGlyph::SetAuxiliaryLayer(TGlyphLayerNew* aLayer) {
  if (aLayer == fAuxiliaryLayer) return;
  if (fAuxiliaryLayer != nullptr) fAuxiliaryLayer->UnregisterFreeNotify(this);
  fAuxiliaryLayer = aLayer;
  fFontManager.SetAuxiliaryLayer(aLayer);
  if (aLayer != nullptr) {
    aLayer->RegisterFreeNotify(this, [this](TGlyphLayerNew* aFreed) {
      if (fAuxiliaryLayer != aFreed) return;
      fAuxiliaryLayer = nullptr;
      // The manager may have been given another layer in the meantime; that one is left alone.
      if (fFontManager.AuxiliaryLayer() == aFreed) fFontManager.SetAuxiliaryLayer(nullptr);
    });
  }
}

void TControllerGlyph::QuietClearAuxiliaryLayer() {
  if (fAuxiliaryLayer != nullptr) fAuxiliaryLayer->UnregisterFreeNotify(this);
  // Compared before the member is cleared. Unlike SetAuxiliaryLayer with null, this leaves a
  // different layer held by the manager untouched.
  if (fFontManager.AuxiliaryLayer() == fAuxiliaryLayer) fFontManager.SetAuxiliaryLayer(nullptr);
  fAuxiliaryLayer = nullptr;
}

// Does not look at locks; ActiveMasterUnlocked and AnchorsEditable do.
bool TControllerGlyph::ActiveLayerIsEditable() {
  CheckActiveLayer();
  return fActiveLayerIsMaster || fAuxiliaryLayer != nullptr;
}

// Does not resolve anything itself: after LayerStale it returns null until the layer has been
// looked up again.
TVariationMetrics* TControllerGlyph::ActiveMetrics() const {
  return fMetricsInstance != nullptr ? &fMetricsInstance->Metrics() : nullptr;
}

int32_t TControllerGlyph::MetricsLeft() {
  TBaseGlyphLayer* layer = ActiveLayer();
  return layer != nullptr ? layer->Metrics().PosLSB() : 0;
}
int32_t TControllerGlyph::MetricsRight() {
  TBaseGlyphLayer* layer = ActiveLayer();
  return layer != nullptr ? layer->Metrics().PosRSB() : 0;
}
int32_t TControllerGlyph::MetricsTop() {
  TBaseGlyphLayer* layer = ActiveLayer();
  return layer != nullptr ? RoundToInt(layer->Metrics().VerticalOffset()) : 0;
}
// Top minus advance height, in font units with y pointing up: an offset of 800 and a height of
// 1000 give -200.
int32_t TControllerGlyph::MetricsBottom() {
  TBaseGlyphLayer* layer = ActiveLayer();
  return layer != nullptr ? RoundToInt(layer->Metrics().VerticalOffset()) - layer->Metrics().IntValueAH() : 0;
}

bool TControllerGlyph::ActiveMasterUnlocked() {
  CheckActiveLayer();
  if (fAuxiliaryLayer != nullptr || !fActiveLayerIsMaster || fActiveLayerMaster == nullptr) return false;
  const TBaseLayer* base = fActiveLayerMaster->BaseLayer();
  return base != nullptr && !base->Locked();
}

// A design helper decides by its own lock. Any other auxiliary layer is passed over, and the lock
// of the master at the current position decides.
bool TControllerGlyph::AnchorsEditable() {
  if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(fAuxiliaryLayer)) return !helper->LayerLocked();
  CheckActiveLayer();
  if (!fActiveLayerIsMaster || fActiveLayerMaster == nullptr) return false;
  const TBaseLayer* base = fActiveLayerMaster->BaseLayer();
  return base != nullptr && !base->Locked();
}

// Works out the selection frame, the bit set of handles to offer and a larger frame for hit
// testing. True means that the mode can have a frame, not that there are handles: aHandles may
// still be 0.
bool TControllerGlyph::GetSelectionHandles(uint16_t& aHandles, TRect& aFrame, TRect& aHitFrame,
                                           TPoint& aControlPoint) {
  aHandles = 0;
  aFrame = aHitFrame = TRect{};
  aControlPoint = TPoint{};
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return false;
  const TElementSelectionMode mode = layer->SelectionMode();
  TDoubleRect box{};
  TCoordinatePoint control;
  if (mode == TElementSelectionMode::smElement) {
    box = layer->SelectionBoundingBoxes().Elements();
    control = ContourSelectionControlPointUnits();
  } else if (mode == TElementSelectionMode::smPoint) {
    // In move mode the box stays empty, so no handle bits are set below.
    if (layer->PointSelectionMode() != TPointSelectionMode::psmMove) {
      box = layer->SelectionBoundingBoxes().Point();
      control = PointSelectionControlPointUnits();
    }
  } else {
    return false;
  }
  const TPoint a = UnitsToCanvas(box.TopLeft());
  const TPoint b = UnitsToCanvas(box.BottomRight());
  // Conversion to the canvas can flip an axis, so the corners are sorted again.
  aFrame = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
  aControlPoint = UnitsToCanvas(control);
  const double width = std::fabs(box.Right - box.Left);
  const double height = std::fabs(box.Bottom - box.Top);
  auto bit = [](TWorkingPoint w) { return static_cast<uint16_t>(1u << static_cast<int>(w)); };
  // A direction without extent can't be scaled, so it gets no handles. A box of 200 by 0 units
  // offers left and right, 0 by 150 offers top and bottom, and a single point none. With both
  // extents the loop sets all bits from wpLeftTop to wpLeft, which relies on these enumerators
  // being consecutive.
  if (width > 0.1) {
    aHandles = bit(TWorkingPoint::wpRight) | bit(TWorkingPoint::wpLeft);
    if (height > 0.1)
      for (int w = static_cast<int>(TWorkingPoint::wpLeftTop); w <= static_cast<int>(TWorkingPoint::wpLeft); ++w)
        aHandles |= static_cast<uint16_t>(1u << w);
  } else if (height > 0.1) {
    aHandles = bit(TWorkingPoint::wpTop) | bit(TWorkingPoint::wpBottom);
  }
  aHitFrame = aFrame;
  // Widens small frames to the work distance. With a distance of 20 and a frame 7 wide, 13 is
  // added: 6 on the left and the odd pixel on the right, 7. Larger frames stay as they are.
  const int32_t growX = std::max(0, fWorkDist - (aFrame.Right - aFrame.Left));
  const int32_t growY = std::max(0, fWorkDist - (aFrame.Bottom - aFrame.Top));
  aHitFrame.Left -= growX / 2;
  aHitFrame.Right += growX - growX / 2;
  aHitFrame.Top -= growY / 2;
  aHitFrame.Bottom += growY - growY / 2;
  return true;
}

// ---- tool state

void TControllerGlyph::SetGlyphMode(TGlyphMode aMode) {
  const TGlyphMode old = fGlyphMode;
  // Asking for GM_None twice clears the selection: the first call leaves the tool, the next one
  // deselects. fNoneCount stops further calls from clearing again until another mode has been set.
  if (old == TGlyphMode::GM_None && aMode == TGlyphMode::GM_None) {
    if (ValidGlyph() && fNoneCount == 0) {
      fNoneCount = 1;
      if (TBaseGlyphLayer* layer = ActiveLayer()) {
        BeginFontUpdate();
        layer->Selection().Clear();
        EndFontUpdate();
      }
    }
    return;
  }
  fNoneCount = 0;
  if (old != aMode) {
    if (aMode != TGlyphMode::GM_DUMMY) TExceptionHandler::StoreTrail(QStringLiteral("Mode"), GlyphModeName(aMode));
    BeginFontUpdate();
    if (aMode == TGlyphMode::GM_PaintBucket)
      if (TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr) layer->Selection().ClearColorGlyphSelection();
    if (IsGuidelineDragMode(old)) TheHorizontalGuidelineIndex = TheVerticalGuidelineIndex = TheDiagonalGuidelineIndex = -1;
    // The strokes are converted on leaving, while fGlyphMode still holds the old mode. The new
    // mode is then set before the refresh, so that the redraw already sees it.
    if (IsFreeDrawMode(old) && !IsFreeDrawMode(aMode)) {
      fFreeDrawLayer.EndStroke();
      ConvertFreeDraw();
      fGlyphMode = aMode;
      if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshGlyph();
    }
    fGlyphMode = aMode;
    if ((aMode == TGlyphMode::GM_FreeDrawStart || aMode == TGlyphMode::GM_MeasureStart) &&
        fControllerGlyphActions != nullptr)
      fControllerGlyphActions->RefreshGlyph();
    if (aMode == TGlyphMode::GM_TextToolStarted) {
      // Kept while typing: the line stays where it stands now.
      UpdateCurrentOffset();
      RestartCaret();
    } else if (old == TGlyphMode::GM_TextToolStarted) {
      StopCaret();
      // The typed selection ends, and the glyph under the text cursor becomes
      // the edited one, the line staying where it was typed.
      if (fSmartText) fSmartText->SetSelCount(0);
      // The cursor may stand where there is no character; the edited glyph then stays the same.
      if (fSmartText && fSmartText->CurrentChar() && fSmartText->CurrentChar()->IsCharacter())
        SwitchToCurrentTextChar(fCurrentOffsetUnits);
    }
    // Called when fGlyphMode already has the new value, but still inside the font update.
    if (fControllerGlyphActions != nullptr) fControllerGlyphActions->GlyphModeChanged(old, aMode);
    EndFontUpdate();
  }
  // Stands outside the change check, so setting GM_HandStart again repaints too.
  if ((old == TGlyphMode::GM_HandStart || aMode == TGlyphMode::GM_HandStart ||
       old == TGlyphMode::GM_UserDefinedContour) &&
      fControllerGlyphActions != nullptr)
    fControllerGlyphActions->InvalidatePaintBox();
}

// True while no tool has begun its action: the listed start modes are armed but nothing is being
// dragged. The start modes for moving points or guidelines do not count.
bool TControllerGlyph::InNormalMode() const {
  switch (fGlyphMode) {
    case TGlyphMode::GM_None:
    case TGlyphMode::GM_HandStart:
    case TGlyphMode::GM_ZoomInStart:
    case TGlyphMode::GM_MarqueeZoomStart:
    case TGlyphMode::GM_FreeDrawStart:
    case TGlyphMode::GM_FreehandStart:
    case TGlyphMode::GM_MeasureStart:
    case TGlyphMode::GM_KnifeStart:
    case TGlyphMode::GM_NewObjectStart:
    case TGlyphMode::GM_PaintBucket:
      return true;
    default:
      return false;
  }
}

void TControllerGlyph::StartNewRectangle() {
  // Set before the mode, as SetGlyphMode calls out to the view, which may already ask for the
  // object type.
  fObjectType = TNewObjectType::Rectangle;
  SetGlyphMode(TGlyphMode::GM_NewObjectStart);
}

void TControllerGlyph::StartNewEllipse() {
  fObjectType = TNewObjectType::Ellipse;
  SetGlyphMode(TGlyphMode::GM_NewObjectStart);
}

void TControllerGlyph::ResetTool() {
  SetGlyphMode(TGlyphMode::GM_None);
  SetCursor(TEditorCursor::ecDefault);
}

// Leaves through SetGlyphMode, so strokes of a free drawing are converted and not dropped;
// FreeDrawCancelled is the way to discard them. If the mode was already GM_None, the call may
// clear the selection.
void TControllerGlyph::CancelGesture() {
  if (fLeftMouseButtonDown) fGestureCancelled = true;
  fLeftMouseButtonDown = false;
  SetAutoScroll(false);
  fMoveStartedFromLasso = false;
  fDragData.ResetAll();
  SetGlyphMode(TGlyphMode::GM_None);
  SetCursor(TEditorCursor::ecDefault);
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
}

void TControllerGlyph::NewFreeDraw() {
  if (!ValidLayer()) return;
  BeginFontUpdate();
  fFreeDrawLayer.Clear();
  SetGlyphMode(TGlyphMode::GM_FreeDrawStart);
  if (TBaseGlyphLayer* layer = ActiveLayer()) layer->Selection().ClearSelections();
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshGlyph();
  EndFontUpdate();
}

void TControllerGlyph::FreeDrawCancelled() {
  // Must come before the mode change, which would otherwise convert the strokes into the glyph.
  fFreeDrawLayer.Clear();
  SetGlyphMode(TGlyphMode::GM_None);
}

void TControllerGlyph::FreeDrawUndo() {
  // The stroke still being drawn can't be taken back, only finished ones.
  if (fGlyphMode == TGlyphMode::GM_FreeDrawStarted || fFreeDrawLayer.IsEmpty()) return;
  fFreeDrawLayer.RemoveLastStroke();
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshGlyph();
}

void TControllerGlyph::NewUserDefinedContour() {
  if (!ValidLayer()) return;
  BeginFontUpdate();
  SetCursor(TEditorCursor::ecAddContour);
  SetGlyphMode(TGlyphMode::GM_UserDefinedContour);
  // This destroys the previous contour, so handles into it are reset right after, before the
  // refresh draws the new one.
  fNewTrueTypeContour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  ResetNewContourHandles();
  if (TBaseGlyphLayer* layer = ActiveLayer()) layer->Selection().ClearContourSelection();
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshGlyph();
  EndFontUpdate();
}

// ---- frame wrappers

void TControllerGlyph::SetCursor(TEditorCursor aCursor, bool aScreenOnly) {
  // Remembered even when no view is attached.
  fLastCursor = aCursor;
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->SetEditorCursor(aCursor, aScreenOnly);
}

bool TControllerGlyph::InsidePaintBox(int32_t aX, int32_t aY) {
  if (fControllerGlyphActions == nullptr) return false;
  // The far edges are outside: a box 800 wide accepts x from 0 to 799.
  return aX >= 0 && aX < fControllerGlyphActions->GetPaintBoxWidth() && aY >= 0 &&
         aY < fControllerGlyphActions->GetPaintBoxHeight();
}

TCoordinatePoint TControllerGlyph::CanvasToUnits(int32_t aX, int32_t aY) {
  // Without a view, pixels and units are taken as equal, here and in UnitsToCanvas.
  if (fControllerGlyphActions == nullptr) return {double(aX), double(aY)};
  return {fControllerGlyphActions->ScreenToFontX(static_cast<float>(aX)),
          fControllerGlyphActions->ScreenToFontY(static_cast<float>(aY))};
}

TPoint TControllerGlyph::UnitsToCanvas(const TCoordinatePoint& aPoint) {
  if (fControllerGlyphActions == nullptr) return {RoundToInt(aPoint.X), RoundToInt(aPoint.Y)};
  return {RoundToInt(fControllerGlyphActions->FontToScreenX(static_cast<float>(aPoint.X))),
          RoundToInt(fControllerGlyphActions->FontToScreenY(static_cast<float>(aPoint.Y)))};
}

// The result is greater than zero, so callers can divide by it.
double TControllerGlyph::ZoomFactor() {
  const double zoom = fControllerGlyphActions != nullptr ? fControllerGlyphActions->ActualZoomFactor() : 1.0;
  return zoom > 0 ? zoom : 1.0;
}

bool TControllerGlyph::RulersShown() { return fGlyphEditPainter != nullptr && fGlyphEditPainter->fRulerSize > 0; }

// ---- document listener

void TControllerGlyph::BeginDispatch(TFontContainerEventManager*) { fInvalidateEvents.Clear(); }

// Deletion comes first, since there is no glyph left to draw. A glyph refresh takes the place of a
// caption update when both were asked for.
void TControllerGlyph::EndDispatch(TFontContainerEventManager*) {
  if (fInvalidateEvents.Contains(TGlyphInvalidateEvent::gieGlyphDeleted) || fControllerGlyphActions == nullptr) return;
  if (fInvalidateEvents.Contains(TGlyphInvalidateEvent::gieGlyph))
    fControllerGlyphActions->RefreshGlyph();
  else if (fInvalidateEvents.Contains(TGlyphInvalidateEvent::gieCaption))
    fControllerGlyphActions->UpdateCaption();
}

void TControllerGlyph::FontChanged(TFontContainerEventManager*, TFontChangeStates aFontChangeStates) {
  fInvalidateEvents.Include(TGlyphInvalidateEvent::gieCaption);
  if (aFontChangeStates.Contains(TFontChangeState::fsSettings) ||
      aFontChangeStates.Contains(TFontChangeState::fsOpenTypeFeatures))
    fInvalidateEvents.Include(TGlyphInvalidateEvent::gieGlyph);
  if (aFontChangeStates.Contains(TFontChangeState::fsMasters) || aFontChangeStates.Contains(TFontChangeState::fsAxes)) {
    // Masters or axes may have moved, so the position is taken over from the font and the layer
    // resolved at once instead of on the next access.
    fBaseLayerInstance->Assign(Font().LayerInstance());
    UpdateActiveLayer();
  }
}

void TControllerGlyph::GlyphsInserted(TFontContainerEventManager*, TGlyphListEx&) {}

void TControllerGlyph::GlyphsChanged(TFontContainerEventManager*, TGlyphListEx& aGlyphs) {
  if (fAvailable && fGlyphContainer != nullptr && aGlyphs.ExistsEx(fGlyphContainer)) {
    fInvalidateEvents.Include(TGlyphInvalidateEvent::gieGlyph);
    // An undo may have given the glyph new layer objects.
    LayerStale();
  }
}

void TControllerGlyph::GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx& aGlyphs) {
  if (fGlyphContainer == nullptr || !aGlyphs.ExistsEx(fGlyphContainer)) return;
  fInvalidateEvents.Include(TGlyphInvalidateEvent::gieGlyphDeleted);
  fAvailable = false;
  // The glyph is freed after this dispatch: nothing of it may be kept.
  QuietClearAuxiliaryLayer();
  // Both calls unregister from layers that still exist during the dispatch, so they can't wait
  // until the glyph is gone.
  FreeLayerInstance();
  fGlyphContainer = nullptr;
  fSelection.SetGlyph(nullptr);
}

void TControllerGlyph::GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx& aGlyphs) {
  if (fGlyphContainer != nullptr && aGlyphs.ExistsEx(fGlyphContainer)) {
    fInvalidateEvents.Include(TGlyphInvalidateEvent::gieCaption);
    fInvalidateEvents.Include(TGlyphInvalidateEvent::gieGlyph);
    LayerStale();
  }
}

// A changed selection leaves the layer objects in place, so the cached layer is kept.
// OnSelectionChanged runs at once, before EndDispatch refreshes the view.
void TControllerGlyph::GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx& aGlyphs) {
  if (ValidGlyph() && aGlyphs.ExistsEx(fGlyphContainer)) {
    fInvalidateEvents.Include(TGlyphInvalidateEvent::gieGlyph);
    if (OnSelectionChanged) OnSelectionChanged();
  }
}

void TControllerGlyph::GlyphSyncSelection(TFontContainerEventManager*) {}

}  // namespace qm
