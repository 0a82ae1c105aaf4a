#pragma once
// The one doorway through which a glyph window edits the document. The font
// manager edits what its own selection names; a glyph window shows one glyph
// at one layer instance. Every command therefore first makes the manager's
// selection exactly this window's glyph and layer instance, then calls one
// manager operation: one undo step per command.
#include <QImage>
#include <QString>
#include <QStringList>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "fontmanager/truetypefontmanager.glyphcommands.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "foundation/utils.exceptions.h"
#include "geometry/outlinecontours.movepoints.h"

namespace qm {

class TBaseLayerInstance;
class TGlyphContainer;
class TGlyphLayerNew;
class TOutlineContours;
class TTrueTypeFontManager;
enum class TRoundCornerScope : uint8_t;

class TGlyphSelectionHelper : public TObjectEx {
  QM_OBJECTEX(TGlyphSelectionHelper, Exception)

 public:
  explicit TGlyphSelectionHelper(TTrueTypeFontManager& aFontManager);

  TTrueTypeFontManager& FontManager() const { return fFontManager; }
  // The manager's outline operations the commands reach (tests watch them).
  TOutlineCommands& Commands() { return fCommands; }
  TGlyphCommands& GlyphCommands() { return fGlyphCommands; }
  TBaseLayerInstance* BaseLayerInstance() const { return fBaseLayerInstance; }
  TGlyphContainer* Glyph() const { return fGlyph; }
  void SetBaseLayerInstance(TBaseLayerInstance* aBaseLayerInstance) { fBaseLayerInstance = aBaseLayerInstance; }
  void SetGlyph(TGlyphContainer* aGlyph) { fGlyph = aGlyph; }

  // The manager's selection := this window's glyph and layer instance; false
  // (and an empty selection) without a glyph.
  bool SyncNeeded();

  // The side-bearing commands pass their value as this text: rounded, halves
  // to even, in plain ASCII.
  static QString MetricsValueText(double aValue);

  void ActionAutoSideBearings();
  void ActionContourBreakAtSelectedPoint();
  void ActionConvertCurves(TBezierCurve aConvertTo);
  void ActionDecomposeComponents();
  void ActionDecomposeMask();
  void ActionDecomposeStroke();
  void ActionFlattenOutlines();
  void ActionDecomposeCorner(int32_t aContourIndex, int32_t aNodeIndex);
  void ActionGlyphDecompose();
  void ActionDecomposePathDecorations();
  void ActionGlyphMakeEmpty();
  void ActionOutlineAddContours(const QString& aUndoRedoText, const TOutlineContours& aOutlineContours,
                                bool aFixContourDirection);
  void ActionOutlineAddToBackground();
  void ActionOutlineClearBackground();
  void ActionOutlineSetAsBackground();
  void ActionOutlineSwapWithBackground();
  void ActionOutlineToggleMask();
  void ActionOutlineToggleStroke();
  void ActionOutlineElementsOrder(TOrderAction aOrderAction);
  void ActionOutlineElementsAlign(TAlignAction aAlignAction);
  void ActionOutlineElementsDistribute(TDistributeAction aDistributeAction);
  void ActionOutlinePointsAlign(TAlignAction aAlignAction);
  void ActionOutlinePointsDistribute(TDistributeAction aDistributeAction);
  void ActionTurnIntoComponent(const QString& aGlyphName);
  void AddContoursToGlyphEx(TGlyphLayerNew* aLayerMasterSrc, const QString& aTitle);
  void AddOverlap();
  void AddSelectedPoints();
  void OutlineMetricsLSB(double aValue);
  void OutlineMetricsRSB(double aValue);
  void OutlineMetricsTSB(double aValue);
  void OutlineMetricsBSB(double aValue);
  void ApplyPointPosition(bool aUpdateX, bool aUpdateY, bool aUpdateCurve, double aValueX, double aValueY,
                          bool aOnCurve);
  void ChangeDirectionSelectedContours();
  void Colorize();
  void Decolorize();
  void ColrToSvg();
  void CompleteComposites(TCompleteCompositesAction aAction);
  void CompositesAutoAttach(bool aActivate);
  void ContoursOperation(TMSIOperation aOperation);
  void CopySelectedContours();
  void CutSelectedContours();
  void PasteContours();
  void PasteSelectedGlyphsToGlyph(bool aAsColorMembers);
  void CustomFormula();
  void DeleteSelectedElements();
  void DeleteSelectedPoints(bool aSmart);
  void ExtendCorner();
  void GlyphCopySelectedElements(double aDiffX, double aDiffY);
  void GlyphMoveSelectedElements(double aDiffX, double aDiffY);
  void GlyphMoveSelectedPoints(double aDiffX, double aDiffY, TPointActions aActions);
  // Always with the join action.
  void GlyphMoveSelectedPointsAndJoin(double aDiffX, double aDiffY, TPointActions aActions, double aJoinMarginUnits);
  void GlyphSelectedPointsChangeCurveKind(bool aCurveKind);
  void GlyphTransformSelectedElements(const QString& aTitle, const TCM& aMatrix);
  void GlyphTransformSelectedPoints(const QString& aTitle, const TCM& aMatrix);
  bool ImportFromFiles(const QStringList& aFileNames);
  // The free drawing traced into contours as one "Free Draw" step: aBitmap
  // at aMultiplier font units per pixel, its bottom-left corner at aPosition.
  bool ImportFromFreeDraw(const QImage& aBitmap, double aMultiplier, const TPoint& aPosition);
  // A picture traced the same way into one "Background to Contours" step.
  bool ImportFromBackground(const QImage& aBitmap, double aMultiplier, const TPoint& aPosition);
  void ImportGlyphOutlineFromClipBoard();
  void ImportImage();
  void JoinContours();
  void SplitContours();
  void SplitSelfIntersectingContours();
  void KnifeOperation(const TCoordinatePoint& aPointStart, const TCoordinatePoint& aPointEnd);
  void OptimizeContours();
  void RoundCorners(int32_t aRadius, TRoundCornerScope aScope, int32_t aMaxAngle, bool aAbsorb);
  void SaveSVG();
  void SegmentMove(const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd, float aMargin);
  void SplitContourSegmentAtPos(const TCoordinatePoint& aPos, float aMargin);
  void SetFirstPoint();
  void ShowAddCompositeGlyphMember();
  void ShowReplaceCompositeGlyphMember();
  void ShowAddColorGlyphMember();
  void ToggleOpenContours();

 private:
  TTrueTypeFontManager& fFontManager;
  TOutlineCommands fCommands;
  TGlyphCommands fGlyphCommands;
  TBaseLayerInstance* fBaseLayerInstance = nullptr;  // not owned
  TGlyphContainer* fGlyph = nullptr;                 // not owned
};

}  // namespace qm
