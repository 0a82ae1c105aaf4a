#pragma once
// The nodes of the layers panel's tree: what a glyph is made of in each
// master (the master itself, its outline elements, helper layers, smart
// layers and reference artwork), the smart-component axes, the colour
// members and the SVG colour document. A node names the document object it
// stands for without owning it; nodes live only until the next rebuild of
// the tree, so they are never kept across a document change.
//
// TLayerNode: kind, parent (not owned), owning children, the shown state
// (expanded, display name, visible, locked, enabled), a tag free for the
// view and the document object; AvailableActions answers the commands that
// apply to the node, CanDeleteInContext whether it can be deleted in a
// glyph window (false) or in the font overview (true).
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/utils.colors.h"
#include "foundation/utils.exceptions.h"
#include "variations/variations.lists.h"

namespace qm {

class TFontMaster;
class TGlyphLayerDesignHelper;
class TGlyphLayerMaster;
class TColorGlyphs;

// The seven paint kinds (lnkPaintComposite to lnkPaintColrLayers) are
// declared for colour paint nodes; the model makes none of them. A smart
// layer's node is an lnkSmartExtreme.
enum class TLayerNodeKind : uint8_t {
  lnkMaster, lnkReferenceArtwork, lnkHelperLayer, lnkContour, lnkComponent, lnkColorGroup, lnkColorGlyph,
  lnkPaintComposite, lnkPaintGlyph, lnkPaintSolid, lnkPaintLinearGradient, lnkPaintRadialGradient,
  lnkPaintSweepGradient, lnkPaintTransform, lnkPaintColrLayers, lnkSmartGroup, lnkSmartAxis, lnkSmartExtreme,
  lnkSmartLayerGroup, lnkSVG
};
QM_ENUM_LAST(TLayerNodeKind, lnkSVG)

enum class TLayerFocusKind : uint8_t {
  lfkNone, lfkMaster, lfkHelperLayer, lfkReferenceArtwork, lfkContour, lfkComponent, lfkColorGlyph,
  lfkColorGroup, lfkSmartLayer, lfkSVG
};
QM_ENUM_LAST(TLayerFocusKind, lfkSVG)

// 32 values: a set of them is one 32-bit word, bit n for the n-th value.
// lnaAddPaintNode and lnaEditPaintProperties are in no node's set.
enum class TLayerNodeAction : uint8_t {
  lnaToggleVisibility, lnaToggleLock, lnaChangeColor, lnaDelete, lnaRename, lnaDuplicate, lnaBringToFront,
  lnaSendToBack, lnaBringForward, lnaSendBackward, lnaInterpolate, lnaMakeCompatible, lnaAddLayer,
  lnaCopyForegroundToNewLayer, lnaCopyForegroundHere, lnaSwapWithForeground, lnaClear, lnaProperties,
  lnaAddColorMember, lnaAddReferenceArtwork, lnaAddHelperLayer, lnaConvertArtworkToContours, lnaAddPaintNode,
  lnaEditPaintProperties, lnaAddSmartAxis, lnaAddSmartLayer, lnaEditSVG, lnaLoadSVG, lnaSaveSVG,
  lnaConvertCOLRtoSVG, lnaDeleteSVG, lnaAddSVGColor
};
QM_ENUM_LAST(TLayerNodeAction, lnaAddSVGColor)
using TLayerNodeActions = TEnumSet<TLayerNodeAction>;
static_assert(sizeof(TLayerNodeActions) == 4);

// What the panel has focused, apart from the view's own selection.
struct TLayerFocusState {
  TLayerFocusKind Kind = TLayerFocusKind::lfkNone;
  // The master the focus belongs to (master, helper layer, artwork, element
  // and smart-layer focus).
  TFontMaster* MasterRef = nullptr;
  // The helper layer, artwork item or smart layer focused.
  TObjectEx* DataObject = nullptr;
  // The first focused element index, -1 when none.
  int ElementIndex = -1;
  // Element focus: the helper or smart layer holding the elements; null
  // for the master's own layer.
  TObjectEx* ParentLayerObject = nullptr;

  void Clear() { *this = TLayerFocusState(); }
};

class TLayerNode;
class TLayerNodeMaster;

class TLayerNodeList : public TOwnedList<TLayerNode> {
 public:
  // The first node of the kind, or null.
  TLayerNode* FindByKind(TLayerNodeKind aKind) const;
  // The first master node of aMaster, or null.
  TLayerNodeMaster* FindByFontMaster(const TFontMaster* aMaster) const;
};

class TLayerNode : public TObjectEx {
  QM_OBJECTEX(TLayerNode, Exception)

 public:
  // aParent is only noted: whoever makes the node adds it to the parent's
  // children (or to the roots), which then own it.
  TLayerNode(TLayerNodeKind aKind, TLayerNode* aParent);
  ~TLayerNode() override;
  TLayerNode(const TLayerNode&) = delete;
  TLayerNode& operator=(const TLayerNode&) = delete;

  TLayerNodeKind Kind() const { return fKind; }
  TLayerNode* Parent() const { return fParent; }
  TLayerNodeList& Children() { return fChildren; }
  const TLayerNodeList& Children() const { return fChildren; }
  bool Expanded() const { return fExpanded; }
  void SetExpanded(bool aValue) { fExpanded = aValue; }
  const QString& DisplayName() const { return fDisplayName; }
  void SetDisplayName(const QString& aValue) { fDisplayName = aValue; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool aValue) { fVisible = aValue; }
  bool Locked() const { return fLocked; }
  void SetLocked(bool aValue) { fLocked = aValue; }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool aValue) { fEnabled = aValue; }
  int Tag() const { return fTag; }
  void SetTag(int aValue) { fTag = aValue; }
  TObjectEx* DataObject() const { return fDataObject; }
  void SetDataObject(TObjectEx* aValue) { fDataObject = aValue; }

  virtual TLayerNodeActions AvailableActions() const;
  virtual bool IsFontWideStructural() const { return false; }
  virtual bool HasSwatch() const { return false; }
  virtual TAlphaColor Color() const { return 0; }

  // The number of ancestors.
  int Depth() const;
  bool IsGroup() const;
  // In the font overview (aIsFullFont) only what is font-wide (masters) can go.
  bool CanDeleteInContext(bool aIsFullFont) const;
  // The position among the parent's children (among aRoots for a root), -1
  // when absent: the row a tree view shows the node in.
  int RowIn(const TLayerNodeList& aRoots) const;

 private:
  TLayerNodeKind fKind;
  TLayerNode* fParent;  // not owned
  TLayerNodeList fChildren;
  bool fExpanded = true;
  QString fDisplayName;
  bool fVisible = true;
  bool fLocked = false;
  bool fEnabled = true;
  int fTag = 0;
  TObjectEx* fDataObject = nullptr;  // not owned
};

class TLayerNodeMaster : public TLayerNode {
  QM_OBJECTEX(TLayerNodeMaster, Exception)

 public:
  // Name, visibility, lock, enabled and expanded state come from the master.
  TLayerNodeMaster(TLayerNode* aParent, TFontMaster* aFontMaster);

  TFontMaster* FontMaster() const { return fFontMaster; }
  TGlyphLayerMaster* OutlineLayer() const { return fOutlineLayer; }
  void SetOutlineLayer(TGlyphLayerMaster* aValue) { fOutlineLayer = aValue; }
  bool HasAnchors() const { return fHasAnchors; }
  void SetHasAnchors(bool aValue) { fHasAnchors = aValue; }
  bool IsSmartComponent() const { return fIsSmartComponent; }
  void SetIsSmartComponent(bool aValue) { fIsSmartComponent = aValue; }
  bool GlyphHasSVG() const { return fGlyphHasSVG; }
  void SetGlyphHasSVG(bool aValue) { fGlyphHasSVG = aValue; }
  bool CanDeleteMaster() const { return fCanDeleteMaster; }
  void SetCanDeleteMaster(bool aValue) { fCanDeleteMaster = aValue; }
  // Not filled by the model: CompatibilityText reads the layer afresh.
  TInterpolationIssues CompatibilityIssues() const { return fCompatibilityIssues; }
  TInterpolationIssuesExtended CompatibilityIssuesExtended() const { return fCompatibilityIssuesExtended; }

  TLayerNodeActions AvailableActions() const override;
  bool IsFontWideStructural() const override { return true; }
  bool HasSwatch() const override { return true; }
  TAlphaColor Color() const override;

  // The letters of the layer's interpolation problems in the order
  // O M F N T D S W C A, each once; empty without a layer or problem.
  QString CompatibilityText() const;

 private:
  TFontMaster* fFontMaster;  // not owned
  TGlyphLayerMaster* fOutlineLayer = nullptr;  // not owned
  bool fHasAnchors = false;
  bool fIsSmartComponent = false;
  bool fGlyphHasSVG = false;
  bool fCanDeleteMaster = false;
  TInterpolationIssues fCompatibilityIssues;
  TInterpolationIssuesExtended fCompatibilityIssuesExtended;
};

class TLayerNodeReferenceArtwork : public TLayerNode {
  QM_OBJECTEX(TLayerNodeReferenceArtwork, Exception)

 public:
  explicit TLayerNodeReferenceArtwork(TLayerNode* aParent);

  double Opacity() const { return fOpacity; }
  void SetOpacity(double aValue) { fOpacity = aValue; }
  bool HasImage() const { return fHasImage; }
  void SetHasImage(bool aValue) { fHasImage = aValue; }
  const QString& ArtworkName() const { return fArtworkName; }
  void SetArtworkName(const QString& aValue) { fArtworkName = aValue; }

  TLayerNodeActions AvailableActions() const override;

 private:
  double fOpacity = 1.0;
  bool fHasImage = false;
  QString fArtworkName;
};

class TLayerNodeHelperLayer : public TLayerNode {
  QM_OBJECTEX(TLayerNodeHelperLayer, Exception)

 public:
  TLayerNodeHelperLayer(TLayerNode* aParent, TFontMaster* aMaster, TGlyphLayerDesignHelper* aHelperLayer);

  TFontMaster* MasterRef() const { return fMasterRef; }
  TGlyphLayerDesignHelper* HelperLayer() const { return fHelperLayer; }
  double Opacity() const { return fOpacity; }
  void SetOpacity(double aValue) { fOpacity = aValue; }

  TLayerNodeActions AvailableActions() const override;
  bool HasSwatch() const override { return true; }
  TAlphaColor Color() const override;

 private:
  TFontMaster* fMasterRef;  // not owned
  TGlyphLayerDesignHelper* fHelperLayer;  // not owned
  double fOpacity = 1.0;
};

class TLayerNodeContour : public TLayerNode {
  QM_OBJECTEX(TLayerNodeContour, Exception)

 public:
  TLayerNodeContour(TLayerNode* aParent, int aElementIndex);

  int ElementIndex() const { return fElementIndex; }
  int PointCount() const { return fPointCount; }
  void SetPointCount(int aValue) { fPointCount = aValue; }

  TLayerNodeActions AvailableActions() const override;

 private:
  int fElementIndex;
  int fPointCount = 0;
};

class TLayerNodeComponent : public TLayerNode {
  QM_OBJECTEX(TLayerNodeComponent, Exception)

 public:
  TLayerNodeComponent(TLayerNode* aParent, int aElementIndex);

  int ElementIndex() const { return fElementIndex; }
  const QString& GlyphName() const { return fGlyphName; }
  void SetGlyphName(const QString& aValue) { fGlyphName = aValue; }

  TLayerNodeActions AvailableActions() const override;

 private:
  int fElementIndex;
  QString fGlyphName;
};

class TLayerNodeColorGlyph : public TLayerNode {
  QM_OBJECTEX(TLayerNodeColorGlyph, Exception)

 public:
  // aColorGlyph: the glyph's colour stack, aIndex the member's position in it.
  TLayerNodeColorGlyph(TLayerNode* aParent, const TColorGlyphs* aColorGlyph, int aIndex);

  const TColorGlyphs* ColorGlyph() const { return fColorGlyph; }
  int MemberIndex() const { return fMemberIndex; }
  TAlphaColor PaletteColor() const { return fPaletteColor; }
  void SetPaletteColor(TAlphaColor aValue) { fPaletteColor = aValue; }
  const QString& GlyphName() const { return fGlyphName; }
  void SetGlyphName(const QString& aValue) { fGlyphName = aValue; }

  TLayerNodeActions AvailableActions() const override;

 private:
  const TColorGlyphs* fColorGlyph;  // not owned
  int fMemberIndex;
  TAlphaColor fPaletteColor = 0;
  QString fGlyphName;
};

class TLayerNodeSmartAxis : public TLayerNode {
  QM_OBJECTEX(TLayerNodeSmartAxis, Exception)

 public:
  explicit TLayerNodeSmartAxis(TLayerNode* aParent);

  const QString& AxisName() const { return fAxisName; }
  double MinValue() const { return fMinValue; }
  double MaxValue() const { return fMaxValue; }
  double DefaultValue() const { return fDefaultValue; }
  void SetAxis(const QString& aName, double aMinValue, double aMaxValue, double aDefaultValue);

  TLayerNodeActions AvailableActions() const override;

 private:
  QString fAxisName;
  double fMinValue = 0;
  double fMaxValue = 0;
  double fDefaultValue = 0;
};

class TLayerNodeSmartLayer : public TLayerNode {
  QM_OBJECTEX(TLayerNodeSmartLayer, Exception)

 public:
  explicit TLayerNodeSmartLayer(TLayerNode* aParent);

  TLayerNodeActions AvailableActions() const override;
};

class TLayerNodeSVG : public TLayerNode {
  QM_OBJECTEX(TLayerNodeSVG, Exception)

 public:
  explicit TLayerNodeSVG(TLayerNode* aParent);

  int64_t SVGSize() const { return fSVGSize; }
  void SetSVGSize(int64_t aValue) { fSVGSize = aValue; }
  bool HasCOLR() const { return fHasCOLR; }
  void SetHasCOLR(bool aValue) { fHasCOLR = aValue; }

  TLayerNodeActions AvailableActions() const override;

 private:
  int64_t fSVGSize = 0;
  bool fHasCOLR = false;
};

}  // namespace qm
