#pragma once
// The commands a glyph window offers its menus, toolbars and the main
// window: most pick their receiver (the selection helper, the controller or
// the font manager after the window's selection is written into it); the
// clipboard, undo, selection, colour, SVG, find, used-by, component and
// guideline commands decide something themselves.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "overview/categories/category.search.h"

namespace qm {

class TFrameGlyph;
class TPathDecoration;
enum class TMemberPlacement : uint8_t;

class TGlyphFrameCommands {
 public:
  explicit TGlyphFrameCommands(TFrameGlyph& aFrame) : fFrame(aFrame) {}

  // ---- forwarding
  void MakeEmpty();
  void Decompose();
  void DecomposePathDecorations();
  void FlattenOutlines();
  void ClearBackground();
  void AddToBackground();
  void SetAsBackground();
  void SwapWithBackground();
  // 0 quadratic, 1 cubic.
  void ConvertGlyphOutlines(int32_t aConvertTo);
  void ChangeSelectedContoursDirection();
  void ImportImage();
  void AddSelectedPoints();
  void AddCompositeGlyphMember();
  void CustomFormula();
  void ReplaceComponent();
  void AddColorGlyphMember();
  void DecomposeComponents();
  void AutoAttach(bool aOn);
  void JoinPoints();
  void SplitPoints();
  // 0 union, 1 intersection, 2 exclusion.
  void ContoursOperation(int32_t aOperation);
  void SplitSelfIntersecting();
  void ToggleOpenContours();
  void ToggleMask();
  void ToggleStroke();
  void DecomposeMask();
  void DecomposeStroke();
  void ExtendCorner();
  void AddOverlap();
  void SetFirstPoint();
  // 1 on-curve, 0 off-curve.
  void ChangeSelectedPointsCurveKind(int32_t aCurveKind);
  void SelectedPointsForceG1();
  void SelectedPointsForceAlign();
  void SelectedPointsHarmonize();
  void SelectedPointsRound();
  void MemberPlacement(TMemberPlacement aPlacement);
  void LoadSVGFromFile();
  void SaveSVGToFile();
  // The decoration at the one selected point, when it is a corner.
  void DecomposeCorner();

  // ---- deciding
  // The path decoration at the one selected point, for the decoration commands.
  struct TDecorationAtSelection {
    bool OnCurve = false;  // exactly one point selected, and it is on the curve
    bool Master = false;   // the active layer is a master's
    const TPathDecoration* Decoration = nullptr;
  };
  TDecorationAtSelection DecorationAtSelection();
  // A master layer of the glyph holds a masked element, or a stroked path:
  // what Decompose Mask and Decompose Stroke work on.
  bool HasMasks();
  bool HasStrokes();
  // A master layer holds a contour: what the curve commands work on; of
  // the other kind than aKind, what converting to aKind works on.
  bool HasContours();
  bool HasContoursToConvert(TBezierCurve aKind);
  // A master layer holds what Flatten Outlines bakes: a component, a
  // decoration, a stroke or a mask.
  bool HasFlattenables();
  bool CanCut();
  bool CanCopy();
  // The clipboard holds contours, glyphs or a picture the glyph can take.
  bool CanPaste();
  void CutSelection();
  void CopySelection();
  void PasteSelection();
  // Files into the glyph: the first as the SVG document in SVG colour mode,
  // else the outline import; true when something was imported.
  bool ImportFiles(const QStringList& aFiles);
  // Dropped files: images and vector files go into the glyph; font files
  // open through the font window only when nothing else was imported.
  void DropFiles(const QStringList& aFiles);
  void PerformUndo(int32_t aCount = 1);
  void PerformRedo(int32_t aCount = 1);
  bool HasSelection();
  void InvertSelection();
  void ActionAlign(TAlignAction aAction);
  void ActionDistribute(TDistributeAction aAction);
  void Colorize();
  void Decolorize();
  void ConvertCOLRToSVG();
  void EditSVG();
  void Find(const QString& aText, TSearchFields aFields, TSearchFlags aFlags, TSearchPerformAction aAction);
  void UsedBy();
  // Some glyph uses the selected components, or the glyph when none is selected.
  bool HasUsers();
  void TurnIntoComponent();
  void AddAnchorAt(const TCoordinatePoint& aPosition);
  void AddComponentsToText();
  void OpenComponentInNewWindow();
  void AddBoundingGuidelines();
  // A tag index, or -1 for none, on all layers.
  void GlyphTag(int32_t aTag);
  void GlyphTagCustom();

 private:
  bool FindGlyph(const QString& aText, TSearchFields aFields, TSearchFlags aFlags, TSearchPerformAction aAction);
  int32_t SingleSelectedComponentGlyph();
  TFrameGlyph& fFrame;
};

}  // namespace qm
