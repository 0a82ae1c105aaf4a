/*
 * Implements the nodes of the layers panel's tree: what each kind of node shows, which commands it
 * offers and where it sits among its siblings. A node takes its kind and parent at construction,
 * and depth and row are worked out from the parent link on request. AvailableActions is the
 * central question: the general version answers by kind, the node classes give their own sets, and
 * CanDeleteInContext builds on the result. Some sets depend on flags held in the node, so those
 * flags must be filled in before the set is asked for.
 */
#include "panels/layerspanel.types.h"

#include "outline/glyphlayer.h"
#include "variations/variations.masters.h"

namespace qm {

using LNA = TLayerNodeAction;

// ---- TLayerNodeList

TLayerNode* TLayerNodeList::FindByKind(TLayerNodeKind aKind) const {
  // Looks at this list only, not at the nodes' children, and returns the first match in list
  // order.
  for (const auto& node : *this)
    if (node->Kind() == aKind) return node.get();
  return nullptr;
}

// The kind test must come before the static_cast, because the list mixes node classes and only an
// lnkMaster node may be read as a TLayerNodeMaster.
TLayerNodeMaster* TLayerNodeList::FindByFontMaster(const TFontMaster* aMaster) const {
  for (const auto& node : *this)
    if (node->Kind() == TLayerNodeKind::lnkMaster) {
      auto* master = static_cast<TLayerNodeMaster*>(node.get());
      if (master->FontMaster() == aMaster) return master;
    }
  return nullptr;
}

// ---- TLayerNode

TLayerNode::TLayerNode(TLayerNodeKind aKind, TLayerNode* aParent) : fKind(aKind), fParent(aParent) {}

TLayerNode::~TLayerNode() = default;

TLayerNodeActions TLayerNode::AvailableActions() const {
  switch (fKind) {
    case TLayerNodeKind::lnkColorGroup:
      return {LNA::lnaAddColorMember};
    case TLayerNodeKind::lnkSmartGroup:
      return {LNA::lnaAddSmartAxis};
    case TLayerNodeKind::lnkSmartLayerGroup:
      return {LNA::lnaAddSmartLayer};
    // Kinds without a set of their own can only be shown or hidden. A new group kind needs its own
    // case here and an entry in IsGroup, or it ends up with this set.
    default:
      return {LNA::lnaToggleVisibility};
  }
}

// Counts the parents above the node, so a root is 0. For a contour in a helper layer the walk
// passes the helper layer and the master, giving 2.
int TLayerNode::Depth() const {
  int depth = 0;
  for (const TLayerNode* p = fParent; p; p = p->fParent) ++depth;
  return depth;
}

bool TLayerNode::IsGroup() const {
  return fKind == TLayerNodeKind::lnkColorGroup || fKind == TLayerNodeKind::lnkSmartGroup ||
         fKind == TLayerNodeKind::lnkSmartLayerGroup;
}

// Two conditions must hold: the node's action set offers lnaDelete and, in the font overview, the
// node is also font-wide structure. In a glyph window the first is enough.
bool TLayerNode::CanDeleteInContext(bool aIsFullFont) const {
  if (!AvailableActions().Contains(LNA::lnaDelete)) return false;
  return !aIsFullFont || IsFontWideStructural();
}

// The row among siblings, not the position in the flattened tree. aRoots is consulted only for a
// node without a parent, so it must be the list that holds the roots.
int TLayerNode::RowIn(const TLayerNodeList& aRoots) const {
  return (fParent ? fParent->fChildren : aRoots).IndexOf(this);
}

// ---- masters

TLayerNodeMaster::TLayerNodeMaster(TLayerNode* aParent, TFontMaster* aFontMaster)
    : TLayerNode(TLayerNodeKind::lnkMaster, aParent), fFontMaster(aFontMaster) {
  // aFontMaster must not be null. Name and flags are taken once here, so a later change in the
  // master reaches the node only through another setter call or a rebuild.
  SetDisplayName(aFontMaster->Name());
  SetVisible(aFontMaster->IsVisible());
  SetLocked(aFontMaster->Locked());
  SetEnabled(aFontMaster->Enabled());
  SetExpanded(aFontMaster->Expanded());
}

TLayerNodeActions TLayerNodeMaster::AvailableActions() const {
  TLayerNodeActions actions{LNA::lnaToggleVisibility, LNA::lnaToggleLock,     LNA::lnaChangeColor,
                            LNA::lnaRename,           LNA::lnaInterpolate,    LNA::lnaMakeCompatible,
                            LNA::lnaAddLayer,         LNA::lnaCopyForegroundToNewLayer,
                            LNA::lnaAddColorMember,   LNA::lnaAddReferenceArtwork,
                            LNA::lnaAddHelperLayer,   LNA::lnaAddSmartAxis};
  // Deleting, adding a smart layer and adding an SVG each hang on a flag. A deletable master in an
  // ordinary glyph without SVG gets lnaDelete and lnaAddSVGColor, but not lnaAddSmartLayer.
  if (fCanDeleteMaster) actions.Include(LNA::lnaDelete);
  if (fIsSmartComponent) actions.Include(LNA::lnaAddSmartLayer);
  if (!fGlyphHasSVG) actions.Include(LNA::lnaAddSVGColor);
  return actions;
}

// Read from the master on each call, unlike the name and flags copied at construction, so the
// master must still exist.
TAlphaColor TLayerNodeMaster::Color() const { return fFontMaster->Color(); }

QString TLayerNodeMaster::CompatibilityText() const {
  // The text is also empty when a layer is present but has no issues, so an empty result alone
  // does not prove compatibility.
  if (!fOutlineLayer) return QString();
  using I = TLayerCompatibilityIssue;
  using X = TLayerCompatibilityIssueExtended;
  const TInterpolationIssues issues = fOutlineLayer->CompatibilityIssues();
  const TInterpolationIssuesExtended extended = fOutlineLayer->CompatibilityIssuesExtended();
  QString text;
  // Letters are appended in the fixed order of the calls below. Two issues that share a letter are
  // joined with "or" so that it appears once: both mismatch issues plus a swapped contour give
  // "MW".
  const auto add = [&text](bool aOn, char aLetter) {
    if (aOn) text += QLatin1Char(aLetter);
  };
  add(issues.Contains(I::lciOutlines), 'O');
  add(issues.Contains(I::lciOutlineContourMismatch) || issues.Contains(I::lciOutlineGlyphMismatch), 'M');
  add(issues.Contains(I::lciOutlineContourFlavour), 'F');
  add(issues.Contains(I::lciOutlineNodeType), 'N');
  add(issues.Contains(I::lciOutlineGlyphMatrix), 'T');
  add(extended.Contains(X::lciOutlineContourDirection), 'D');
  add(extended.Contains(X::lciOutlineContourStart), 'S');
  add(extended.Contains(X::lciOutlineContourSwapped) || extended.Contains(X::lciOutlineGlyphSwapped), 'W');
  add(extended.Contains(X::lciOutlineAngles), 'C');
  add(extended.Contains(X::lciAnchors), 'A');
  return text;
}

// ---- reference artwork and helper layers

TLayerNodeReferenceArtwork::TLayerNodeReferenceArtwork(TLayerNode* aParent)
    : TLayerNode(TLayerNodeKind::lnkReferenceArtwork, aParent) {}

TLayerNodeActions TLayerNodeReferenceArtwork::AvailableActions() const {
  return {LNA::lnaToggleVisibility, LNA::lnaToggleLock,   LNA::lnaDelete,         LNA::lnaDuplicate,
          LNA::lnaBringToFront,     LNA::lnaSendToBack,   LNA::lnaBringForward,   LNA::lnaSendBackward,
          LNA::lnaProperties,       LNA::lnaConvertArtworkToContours};
}

TLayerNodeHelperLayer::TLayerNodeHelperLayer(TLayerNode* aParent, TFontMaster* aMaster,
                                             TGlyphLayerDesignHelper* aHelperLayer)
    : TLayerNode(TLayerNodeKind::lnkHelperLayer, aParent), fMasterRef(aMaster), fHelperLayer(aHelperLayer) {
  // The layer is kept twice, typed for Color and as the general data object, and both must name
  // the same layer.
  SetDataObject(aHelperLayer);
}

TLayerNodeActions TLayerNodeHelperLayer::AvailableActions() const {
  return {LNA::lnaToggleVisibility,   LNA::lnaToggleLock,         LNA::lnaDelete, LNA::lnaDuplicate,
          LNA::lnaCopyForegroundHere, LNA::lnaSwapWithForeground, LNA::lnaClear,  LNA::lnaProperties};
}

// A node without a helper layer yields colour 0 instead of dereferencing null.
TAlphaColor TLayerNodeHelperLayer::Color() const { return fHelperLayer ? fHelperLayer->LayerColor() : 0; }

// ---- elements and colour members

namespace {
// Shared by contours, components and colour members. It replaces the general set, so these nodes
// offer no visibility toggle.
const TLayerNodeActions kLayerStackActions{LNA::lnaDelete, LNA::lnaBringToFront, LNA::lnaSendToBack, LNA::lnaBringForward,
                                        LNA::lnaSendBackward};
}  // namespace

// The element is known by its index, not by a pointer. Once elements are deleted or reordered the
// index may mean another one, so the node must not be used past that change.
TLayerNodeContour::TLayerNodeContour(TLayerNode* aParent, int aElementIndex)
    : TLayerNode(TLayerNodeKind::lnkContour, aParent), fElementIndex(aElementIndex) {}

TLayerNodeActions TLayerNodeContour::AvailableActions() const { return kLayerStackActions; }

TLayerNodeComponent::TLayerNodeComponent(TLayerNode* aParent, int aElementIndex)
    : TLayerNode(TLayerNodeKind::lnkComponent, aParent), fElementIndex(aElementIndex) {}

TLayerNodeActions TLayerNodeComponent::AvailableActions() const { return kLayerStackActions; }

TLayerNodeColorGlyph::TLayerNodeColorGlyph(TLayerNode* aParent, const TColorGlyphs* aColorGlyph, int aIndex)
    : TLayerNode(TLayerNodeKind::lnkColorGlyph, aParent), fColorGlyph(aColorGlyph), fMemberIndex(aIndex) {}

TLayerNodeActions TLayerNodeColorGlyph::AvailableActions() const { return kLayerStackActions; }

// ---- smart components and SVG

TLayerNodeSmartAxis::TLayerNodeSmartAxis(TLayerNode* aParent) : TLayerNode(TLayerNodeKind::lnkSmartAxis, aParent) {}

// The values are stored as given, neither sorted nor clamped.
void TLayerNodeSmartAxis::SetAxis(const QString& aName, double aMinValue, double aMaxValue, double aDefaultValue) {
  fAxisName = aName;
  fMinValue = aMinValue;
  fMaxValue = aMaxValue;
  fDefaultValue = aDefaultValue;
}

TLayerNodeActions TLayerNodeSmartAxis::AvailableActions() const { return {LNA::lnaDelete, LNA::lnaProperties}; }

TLayerNodeSmartLayer::TLayerNodeSmartLayer(TLayerNode* aParent)
    : TLayerNode(TLayerNodeKind::lnkSmartExtreme, aParent) {}

TLayerNodeActions TLayerNodeSmartLayer::AvailableActions() const {
  return {LNA::lnaDelete, LNA::lnaDuplicate, LNA::lnaProperties};
}

TLayerNodeSVG::TLayerNodeSVG(TLayerNode* aParent) : TLayerNode(TLayerNodeKind::lnkSVG, aParent) {}

TLayerNodeActions TLayerNodeSVG::AvailableActions() const {
  // Removal has its own action here. CanDeleteInContext tests for lnaDelete, which this set lacks.
  TLayerNodeActions actions{LNA::lnaEditSVG, LNA::lnaLoadSVG, LNA::lnaSaveSVG, LNA::lnaDeleteSVG};
  // Conversion needs COLR data as its source, so it is offered only when fHasCOLR is set.
  if (fHasCOLR) actions.Include(LNA::lnaConvertCOLRtoSVG);
  return actions;
}

}  // namespace qm
