/*
 * Passes the editing commands of one glyph window on to the font manager's command objects. Apart
 * from the constructor and MetricsValueText, the methods share one shape: SyncNeeded rewrites the
 * manager's selection, then one call goes to fCommands, fGlyphCommands, a command object built for
 * that call, or the manager itself. The sync must come first, because the selection is shared
 * state and nearly all of these calls name no glyph. Most methods ignore the result of the sync
 * and make the call even with an empty selection; the few that test it do nothing without a glyph.
 */
#include "glyphedit/glyphselectionhelperbase.h"

#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.clipboard.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.vectorimport.h"
#include "fontmanager/truetypefontmanager.vectorwriters.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {
// Layer targets for the commands that accept one. Converting curves, flattening, decomposing the
// glyph or its path decorations, emptying it, adding contours and contour operations pass
// kAllLayers. The background commands, the mask and stroke toggles and pasting contours pass
// kActiveLayer. The remaining commands get no target from here.
constexpr TSelectionTarget kAllLayers = TSelectionTarget::stAllLayers;
constexpr TSelectionTarget kActiveLayer = TSelectionTarget::stActiveLayer;
}  // namespace

// Both command objects work on the same manager as fFontManager, so one sync serves either of
// them. The manager is held by reference and has to outlive this object.
TGlyphSelectionHelper::TGlyphSelectionHelper(TTrueTypeFontManager& aFontManager)
    : fFontManager(aFontManager), fCommands(aFontManager), fGlyphCommands(aFontManager) {}

// Rewrites the selection on every call, even when it already matched; the result only tells
// whether there is a glyph. Clearing comes before the null check, so a window without a glyph does
// not leave another window's glyph selected for the command that follows. For a glyph with index
// 36 the list ends up holding 36 alone, whatever was selected before.
bool TGlyphSelectionHelper::SyncNeeded() {
  fFontManager.SelectedGlyphList().Clear();
  if (fGlyph == nullptr) return false;
  // Without a layer instance the manager keeps the one it had, and only the glyph selection is
  // replaced. Neither pointer is owned here, so whoever set them must reset them before the
  // objects go away.
  if (fBaseLayerInstance != nullptr) fFontManager.SelectedLayerInstance().Assign(*fBaseLayerInstance);
  // The index is read from the container at each sync, so a glyph that has moved to another index
  // since the last command is still the one selected.
  fFontManager.SelectedGlyphList().SetSelected(fGlyph->GlyphIndex(), true);
  return true;
}

QString TGlyphSelectionHelper::MetricsValueText(double aValue) { return QString::number(RoundToInt(aValue)); }

void TGlyphSelectionHelper::ActionAutoSideBearings() {
  SyncNeeded();
  fCommands.ActionOutlineAutoSideBearings();
}
void TGlyphSelectionHelper::ActionContourBreakAtSelectedPoint() {
  SyncNeeded();
  fCommands.ActionContourBreakAtSelectedPoint();
}
void TGlyphSelectionHelper::ActionConvertCurves(TBezierCurve aConvertTo) {
  SyncNeeded();
  fCommands.ActionConvertCurves(aConvertTo, kAllLayers);
}
void TGlyphSelectionHelper::ActionDecomposeComponents() {
  SyncNeeded();
  fCommands.ActionDecomposeComponents();
}
void TGlyphSelectionHelper::ActionDecomposeMask() {
  SyncNeeded();
  fCommands.ActionDecomposeMask();
}
void TGlyphSelectionHelper::ActionDecomposeStroke() {
  SyncNeeded();
  fCommands.ActionDecomposeStroke();
}
void TGlyphSelectionHelper::ActionFlattenOutlines() {
  SyncNeeded();
  fCommands.ActionFlattenOutlines(kAllLayers);
}
// The sync selects the glyph but does not look at the two indexes; they go on unchecked and have
// to fit the glyph and layer instance of this window.
void TGlyphSelectionHelper::ActionDecomposeCorner(int32_t aContourIndex, int32_t aNodeIndex) {
  SyncNeeded();
  fCommands.ActionDecomposeCorner(aContourIndex, aNodeIndex);
}
void TGlyphSelectionHelper::ActionGlyphDecompose() {
  SyncNeeded();
  fCommands.ActionGlyphDecompose(kAllLayers);
}
void TGlyphSelectionHelper::ActionDecomposePathDecorations() {
  SyncNeeded();
  fCommands.ActionDecomposePathDecorations(kAllLayers);
}
void TGlyphSelectionHelper::ActionGlyphMakeEmpty() {
  SyncNeeded();
  fCommands.ActionGlyphMakeEmpty(kAllLayers);
}
void TGlyphSelectionHelper::ActionOutlineAddContours(const QString& aUndoRedoText,
                                                     const TOutlineContours& aOutlineContours,
                                                     bool aFixContourDirection) {
  SyncNeeded();
  // The false ahead of aFixContourDirection is fixed here, so a caller can choose only the
  // direction fix. aUndoRedoText comes from the caller because this one command serves additions
  // of different kinds.
  fCommands.ActionOutlineAddContours(aUndoRedoText, aOutlineContours, false, aFixContourDirection, kAllLayers);
}
// The four background commands work on the active layer alone. Passing kAllLayers here would carry
// the change beyond the layer instance that the sync has just assigned.
void TGlyphSelectionHelper::ActionOutlineAddToBackground() {
  SyncNeeded();
  fCommands.ActionOutlineAddToBackground(kActiveLayer);
}
void TGlyphSelectionHelper::ActionOutlineClearBackground() {
  SyncNeeded();
  fCommands.ActionOutlineClearBackground(kActiveLayer);
}
void TGlyphSelectionHelper::ActionOutlineSetAsBackground() {
  SyncNeeded();
  fCommands.ActionOutlineSetAsBackground(kActiveLayer);
}
void TGlyphSelectionHelper::ActionOutlineSwapWithBackground() {
  SyncNeeded();
  fCommands.ActionOutlineSwapWithBackground(kActiveLayer);
}
void TGlyphSelectionHelper::ActionOutlineToggleMask() {
  SyncNeeded();
  fCommands.ActionOutlineToggleMask(kActiveLayer);
}
void TGlyphSelectionHelper::ActionOutlineToggleStroke() {
  SyncNeeded();
  fCommands.ActionOutlineToggleStroke(kActiveLayer);
}
void TGlyphSelectionHelper::ActionOutlineElementsOrder(TOrderAction aOrderAction) {
  SyncNeeded();
  fCommands.ActionOutlineElementsOrder(aOrderAction);
}
void TGlyphSelectionHelper::ActionOutlineElementsAlign(TAlignAction aAlignAction) {
  SyncNeeded();
  fCommands.ActionOutlineElementsAlign(aAlignAction);
}
void TGlyphSelectionHelper::ActionOutlineElementsDistribute(TDistributeAction aDistributeAction) {
  SyncNeeded();
  fCommands.ActionOutlineElementsDistribute(aDistributeAction);
}
void TGlyphSelectionHelper::ActionOutlinePointsAlign(TAlignAction aAlignAction) {
  SyncNeeded();
  fCommands.ActionOutlinePointsAlign(aAlignAction);
}
void TGlyphSelectionHelper::ActionOutlinePointsDistribute(TDistributeAction aDistributeAction) {
  SyncNeeded();
  fCommands.ActionOutlinePointsDistribute(aDistributeAction);
}
// The source layer is passed in, but no destination is: that is settled by the selection, which
// makes the sync as necessary here as for commands without arguments.
void TGlyphSelectionHelper::AddContoursToGlyphEx(TGlyphLayerNew* aLayerMasterSrc, const QString& aTitle) {
  SyncNeeded();
  fCommands.AddContoursToGlyphEx(aLayerMasterSrc, aTitle);
}
void TGlyphSelectionHelper::AddOverlap() {
  SyncNeeded();
  fCommands.AddOverlap();
}
void TGlyphSelectionHelper::AddSelectedPoints() {
  SyncNeeded();
  fCommands.AddSelectedPoints();
}
void TGlyphSelectionHelper::ApplyPointPosition(bool aUpdateX, bool aUpdateY, bool aUpdateCurve, double aValueX,
                                               double aValueY, bool aOnCurve) {
  SyncNeeded();
  fCommands.ApplyPointPosition(aUpdateX, aUpdateY, aUpdateCurve, aValueX, aValueY, aOnCurve);
}
// Reaches the manager as ActionOutlineContoursDirection; search for that name when following the
// call.
void TGlyphSelectionHelper::ChangeDirectionSelectedContours() {
  SyncNeeded();
  fCommands.ActionOutlineContoursDirection();
}
void TGlyphSelectionHelper::ContoursOperation(TMSIOperation aOperation) {
  SyncNeeded();
  fCommands.ContoursOperation(aOperation, kAllLayers);
}
void TGlyphSelectionHelper::DeleteSelectedElements() {
  SyncNeeded();
  fCommands.DeleteSelectedElements();
}
void TGlyphSelectionHelper::DeleteSelectedPoints(bool aSmart) {
  SyncNeeded();
  fCommands.DeleteSelectedPoints(aSmart);
}
void TGlyphSelectionHelper::ExtendCorner() {
  SyncNeeded();
  fCommands.ExtendCorner();
}
// The copy is made by the outline commands as a duplicate shifted by the two differences. It does
// not go through TClipboardCommands, unlike CopySelectedContours.
void TGlyphSelectionHelper::GlyphCopySelectedElements(double aDiffX, double aDiffY) {
  SyncNeeded();
  fCommands.GlyphDuplicateSelectedElements(aDiffX, aDiffY);
}
void TGlyphSelectionHelper::GlyphMoveSelectedElements(double aDiffX, double aDiffY) {
  SyncNeeded();
  fCommands.GlyphMoveSelectedElements(aDiffX, aDiffY);
}
void TGlyphSelectionHelper::GlyphMoveSelectedPoints(double aDiffX, double aDiffY, TPointActions aActions) {
  SyncNeeded();
  // The mask keeps the low 16 bits of the action word, so 0x12003 would go on as 0x2003. The
  // closing 0 stands where GlyphMoveSelectedPointsAndJoin passes its join margin.
  fCommands.GlyphMoveSelectedPoints(aDiffX, aDiffY, TPointActions::FromBits(aActions.Bits() & 0xFFFF), 0);
}
// The join bit is added with OR, so the caller's other actions stay as they are: 0x0003 becomes
// 0x4003, and a word that already has the bit does not change.
void TGlyphSelectionHelper::GlyphMoveSelectedPointsAndJoin(double aDiffX, double aDiffY, TPointActions aActions,
                                                           double aJoinMarginUnits) {
  SyncNeeded();
  // Bit $4000 of the action word is the join.
  fCommands.GlyphMoveSelectedPoints(aDiffX, aDiffY, TPointActions::FromBits(aActions.Bits() | 0x4000),
                                    aJoinMarginUnits);
}
void TGlyphSelectionHelper::GlyphSelectedPointsChangeCurveKind(bool aCurveKind) {
  SyncNeeded();
  fCommands.GlyphSelectedPointsChangeCurveKind(aCurveKind);
}
void TGlyphSelectionHelper::GlyphTransformSelectedElements(const QString& aTitle, const TCM& aMatrix) {
  SyncNeeded();
  // The command gets a local copy that stays the same until it returns, even if aMatrix refers to
  // a matrix that changes while the elements are being transformed.
  const TCM copy = aMatrix;
  fCommands.GlyphTransformSelectedElements(aTitle, copy);
}
void TGlyphSelectionHelper::GlyphTransformSelectedPoints(const QString& aTitle, const TCM& aMatrix) {
  SyncNeeded();
  // Copied for the same reason as in GlyphTransformSelectedElements.
  const TCM copy = aMatrix;
  fCommands.GlyphTransformSelectedPoints(aTitle, copy);
}
// The result is the import command's own; a missing glyph is not reported separately. Both flags
// are fixed to false here.
bool TGlyphSelectionHelper::ImportFromFiles(const QStringList& aFileNames) {
  SyncNeeded();
  return fCommands.ActionOutlineImportFromFiles(aFileNames, false, false);
}
bool TGlyphSelectionHelper::ImportFromFreeDraw(const QImage& aBitmap, double aMultiplier, const TPoint& aPosition) {
  // Without a glyph nothing is traced, and false tells the caller so. Otherwise the result is that
  // of the import.
  if (!SyncNeeded()) return false;
  return TVectorImportCommands(fFontManager).ImportFromFreeDraw(aBitmap, aMultiplier, aPosition,
                                                                QStringLiteral("Free Draw"));
}
// Uses the same tracing call as ImportFromFreeDraw. Only the step title differs, so a change to
// that call affects both.
bool TGlyphSelectionHelper::ImportFromBackground(const QImage& aBitmap, double aMultiplier, const TPoint& aPosition) {
  if (!SyncNeeded()) return false;
  return TVectorImportCommands(fFontManager)
      .ImportFromFreeDraw(aBitmap, aMultiplier, aPosition, QStringLiteral("Background to Contours"));
}
void TGlyphSelectionHelper::JoinContours() {
  SyncNeeded();
  fCommands.JoinContours();
}
void TGlyphSelectionHelper::SplitContours() {
  SyncNeeded();
  fCommands.SplitContours();
}
void TGlyphSelectionHelper::SplitSelfIntersectingContours() {
  SyncNeeded();
  fCommands.SplitSelfIntersectingContours();
}
void TGlyphSelectionHelper::KnifeOperation(const TCoordinatePoint& aPointStart, const TCoordinatePoint& aPointEnd) {
  SyncNeeded();
  fCommands.KnifeOperation(aPointStart, aPointEnd);
}
void TGlyphSelectionHelper::OptimizeContours() {
  SyncNeeded();
  fCommands.OptimizeContours();
}
void TGlyphSelectionHelper::RoundCorners(int32_t aRadius, TRoundCornerScope aScope, int32_t aMaxAngle, bool aAbsorb) {
  SyncNeeded();
  fCommands.RoundCorners(aRadius, aScope, aMaxAngle, aAbsorb);
}
void TGlyphSelectionHelper::SegmentMove(const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd,
                                        float aMargin) {
  SyncNeeded();
  fCommands.SegmentMove(aPosStart, aPosEnd, aMargin);
}
void TGlyphSelectionHelper::SplitContourSegmentAtPos(const TCoordinatePoint& aPos, float aMargin) {
  SyncNeeded();
  fCommands.SplitContourSegmentAtPos(aPos, aMargin);
}
void TGlyphSelectionHelper::SetFirstPoint() {
  SyncNeeded();
  fCommands.SetFirstPoint();
}
void TGlyphSelectionHelper::ToggleOpenContours() {
  SyncNeeded();
  fCommands.ToggleOpenContours();
}

// From here to CompositesAutoAttach the calls go to fGlyphCommands instead of fCommands; the sync
// is the same, as both work on one manager.
void TGlyphSelectionHelper::ActionTurnIntoComponent(const QString& aGlyphName) {
  SyncNeeded();
  fGlyphCommands.ActionTurnIntoComponent(aGlyphName);
}
// The glyph command takes the property's value as text, hence the detour through MetricsValueText:
// a bearing of 40.7 arrives as "41". The four side-bearing methods differ only in the
// TGlyphProperty they name.
void TGlyphSelectionHelper::OutlineMetricsLSB(double aValue) {
  SyncNeeded();
  fGlyphCommands.ActionLayerPropertyChange(TGlyphProperty::gpLSB, MetricsValueText(aValue));
}
void TGlyphSelectionHelper::OutlineMetricsRSB(double aValue) {
  SyncNeeded();
  fGlyphCommands.ActionLayerPropertyChange(TGlyphProperty::gpRSB, MetricsValueText(aValue));
}
void TGlyphSelectionHelper::OutlineMetricsTSB(double aValue) {
  SyncNeeded();
  fGlyphCommands.ActionLayerPropertyChange(TGlyphProperty::gpTSB, MetricsValueText(aValue));
}
void TGlyphSelectionHelper::OutlineMetricsBSB(double aValue) {
  SyncNeeded();
  fGlyphCommands.ActionLayerPropertyChange(TGlyphProperty::gpBSB, MetricsValueText(aValue));
}
void TGlyphSelectionHelper::Colorize() {
  SyncNeeded();
  fGlyphCommands.ActionGlyphColorize();
}
void TGlyphSelectionHelper::Decolorize() {
  SyncNeeded();
  fGlyphCommands.ActionGlyphDecolorize();
}
void TGlyphSelectionHelper::ColrToSvg() {
  SyncNeeded();
  fGlyphCommands.ActionGlyphCOLRtoSVG();
}
void TGlyphSelectionHelper::CompleteComposites(TCompleteCompositesAction aAction) {
  SyncNeeded();
  fGlyphCommands.CompleteComposites(aAction);
}
void TGlyphSelectionHelper::CompositesAutoAttach(bool aActivate) {
  SyncNeeded();
  fGlyphCommands.CompositesAutoAttach(aActivate);
}

// The clipboard, import and writer objects are built for a single call and receive just the
// manager. They learn which glyph is meant from its selection, so copying and saving need the sync
// as much as editing does.
void TGlyphSelectionHelper::CopySelectedContours() {
  SyncNeeded();
  TClipboardCommands(fFontManager).CopySelectedContours();
}
void TGlyphSelectionHelper::CutSelectedContours() {
  SyncNeeded();
  TClipboardCommands(fFontManager).CutSelectedContours();
}
void TGlyphSelectionHelper::PasteContours() {
  SyncNeeded();
  TClipboardCommands(fFontManager).PasteSelectedContoursToGlyphLayer(kActiveLayer);
}
void TGlyphSelectionHelper::PasteSelectedGlyphsToGlyph(bool aAsColorMembers) {
  SyncNeeded();
  TClipboardCommands(fFontManager).PasteSelectedGlyphsToGlyph(aAsColorMembers);
}
void TGlyphSelectionHelper::ImportGlyphOutlineFromClipBoard() {
  // Returns before the import object is even built when there is no glyph; as the method is void,
  // the caller is not told.
  if (!SyncNeeded()) return;
  TVectorImportCommands(fFontManager).ImportGlyphOutlineFromClipBoard();
}
void TGlyphSelectionHelper::ImportImage() {
  SyncNeeded();
  TVectorImportCommands(fFontManager).ImportImage();
}
void TGlyphSelectionHelper::SaveSVG() {
  SyncNeeded();
  TOutlineWriters(fFontManager).SaveSVG();
}

// The dialogs below open only for a window with a glyph; without one the call has no effect beyond
// clearing the manager's glyph selection.
void TGlyphSelectionHelper::ShowAddCompositeGlyphMember() {
  if (SyncNeeded()) fFontManager.ShowAddCompositeGlyphMember();
}
void TGlyphSelectionHelper::ShowReplaceCompositeGlyphMember() {
  if (SyncNeeded()) fFontManager.ShowReplaceCompositeGlyphMember();
}
void TGlyphSelectionHelper::ShowAddColorGlyphMember() {
  // The test also guards the use of fGlyph, which is non-null whenever SyncNeeded returns true.
  // The layer instance passed is the manager's own, which the sync has just set if this window has
  // one.
  if (SyncNeeded()) fFontManager.ShowAddColorGlyphMember(fFontManager.SelectedLayerInstance(), fGlyph->GlyphIndex());
}

void TGlyphSelectionHelper::CustomFormula() {
  if (SyncNeeded()) fFontManager.CustomFormula();
}

}  // namespace qm
