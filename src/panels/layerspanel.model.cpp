/*
 * Turns a font container and a glyph into the tree of rows the panel shows, and keeps the focus
 * alongside it. BuildTree throws the old rows away, adds the masters with their layers and
 * elements, then the smart, colour and SVG rows, and last flattens the finished tree into a list
 * with an index. The focus is stored as document pointers and list positions, not as rows, so it
 * can outlive a rebuild; DropVanishedFocus then fits it to the new rows. Focus setters and
 * rebuilds with a font report through Notify, once the state is complete.
 */
#include "panels/layerspanel.model.h"

#include <algorithm>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/referenceartwork.h"
#include "fontdata/fontdata.geometry.h"
#include "foundation/utils.format.h"
#include "geometry/outlinecontours.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "platform/localization.h"
#include "variations/variations.accessors.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// A function-local static, so the table is built on the first call and the same one serves later
// calls.
TTextTable& LayersTexts() {
  static TTextTable table(
      {
          {"Layers.SmartLayers", "Smart layers"},
          {"Layers.SmartComponent", "Smart Component"},
          {"Layers.ColorLayers", "Color Layers"},
          {"Layers.SVGColor", "SVG Color (%s)"},
          {"Layers.SizeBytes", "%d B"},
          {"Layers.SizeKB", "%.1f KB"},
          {"Layers.SizeMB", "%.1f MB"},
          {"Layers.Contour", "Contour %d (%d pts)"},
          {"Layers.MaskSuffix", "(mask)"},
          {"Layers.StrokeSuffix", "(stroke)"},
          {"Layers.SmartSuffix", "(smart)"},
          {"Layers.Component", "Component %d"},
          {"Layers.DefaultSmartLayer", "Default"},
      },
      {});
  return table;
}

QString LayersText(const char* aKey) { return LayersTexts().Text(QString::fromLatin1(aKey)); }

// A translation whose format does not fit the arguments gives the English text.
QString LayersFormat(const char* aKey, const char* aEnglish, std::initializer_list<TFormatArg> aArgs) {
  try {
    return Format(LayersText(aKey), aArgs);
  } catch (const EConvertError&) {
    return SafeFormat(QString::fromLatin1(aEnglish), aArgs);
  }
}

bool ListHas(const std::vector<int>& aList, int aValue) {
  return std::find(aList.begin(), aList.end(), aValue) != aList.end();
}

// Gives -1 for a row that is neither contour nor component. Helper rows, groups and artwork sit
// beside the elements under a master, and -1 keeps them from matching an element's position.
int ElementIndexOfNode(const TLayerNode& aNode) {
  if (aNode.Kind() == TLayerNodeKind::lnkContour) return static_cast<const TLayerNodeContour&>(aNode).ElementIndex();
  if (aNode.Kind() == TLayerNodeKind::lnkComponent)
    return static_cast<const TLayerNodeComponent&>(aNode).ElementIndex();
  return -1;
}

bool IsElementFocusKind(TLayerFocusKind aKind) {
  return aKind == TLayerFocusKind::lfkContour || aKind == TLayerFocusKind::lfkComponent;
}

}  // namespace

TLayersPanelModel::TLayersPanelModel() = default;

TLayersPanelModel::~TLayersPanelModel() {
  // The flat list points into the tree: it goes first.
  fFlatIndex.clear();
  fFlatNodes.clear();
  fRootChildren.Clear();
}

// ---- building

void TLayersPanelModel::BuildTree(TFontContainer* aFontContainer, TGlyphContainer* aGlyph, bool aIsFullFont) {
  // The order below matters: master rows first, then their children, then the group rows, then the
  // flat list, and only then the focus, which is checked against that list.
  fFontContainer = aFontContainer;
  fGlyph = aGlyph;
  fIsFullFont = aIsFullFont;
  // The nodes of the last build are destroyed here, so a TLayerNode pointer kept from before this
  // call must not be used after it.
  fFlatIndex.clear();
  fFlatNodes.clear();
  fRootChildren.Clear();
  if (!aFontContainer) {
    // Nothing is shown, and what the focus named may be gone with its document.
    ResetFocus();
    // This path sends no notification: neither the emptied tree nor the cleared focus is reported
    // to the listener.
    return;
  }

  TFontMasters& masters = aFontContainer->FontMasters();
  // A layer or an anchor set may still name a master the document no
  // longer has: such a master gets no node.
  const auto known = [&masters](const TFontMaster* aMaster) { return aMaster && masters.Contains(aMaster); };

  // A full font shows each of its masters, in document order, even one the glyph has no layer for.
  // Otherwise a master gets a row only when a layer or an anchor set below names it, in the order
  // they are met.
  if (aIsFullFont)
    for (const auto& master : masters) EnsureMasterNode(master.get());
  if (aGlyph) {
    for (const auto& layer : aGlyph->Layers())
      if (auto* masterLayer = dynamic_cast<TGlyphLayerMaster*>(layer.get()))
        if (known(masterLayer->Master())) EnsureMasterNode(masterLayer->Master())->SetOutlineLayer(masterLayer);
    TVarAnchorSetList* sets = nullptr;
    if (TOpenTypeFeatureSet* featureSet = FeatureSetOfFont(aFontContainer))
      if (featureSet->Anchors().FindByGlyph(aGlyph, sets) && sets)
        for (const auto& set : *sets) {
          const TVarAnchorLayers& layers = set->AnchorsLayers();
          for (int32_t i = 0; i < layers.Count(); ++i) {
            TVarAnchorLayerPrimary* layer = layers.Items(i);
            // A master with anchors but no outline layer gets its row here. An anchor layer
            // without existing anchors neither creates a row nor sets the mark.
            if (known(layer->Master) && layer->Anchors().ContainsExistingAnchors())
              EnsureMasterNode(layer->Master)->SetHasAnchors(true);
          }
        }
  }
  // The cast holds only because the roots are all masters at this point; the smart, colour and SVG
  // rows must be added after this loop.
  for (const auto& root : fRootChildren) AddMasterChildren(static_cast<TLayerNodeMaster&>(*root));

  if (aGlyph && aGlyph->IsSmartComponent()) {
    auto group = std::make_unique<TLayerNode>(TLayerNodeKind::lnkSmartGroup, nullptr);
    group->SetDisplayName(LayersText("Layers.SmartComponent"));
    // The group node is new on each build, so its open state comes from the model's own field and
    // not from the node it replaces.
    group->SetExpanded(fSmartGroupExpanded);
    for (const auto& axis : aGlyph->SmartAxes()) {
      auto node = std::make_unique<TLayerNodeSmartAxis>(group.get());
      node->SetAxis(axis->Name, axis->MinValue, axis->MaxValue, axis->DefaultValue);
      node->SetDataObject(axis.get());
      // An axis Width from 50 to 150 with default 100 reads "Width [50 - 150] (100)". Fractions
      // are rounded in the caption only; SetAxis gets the values as they are.
      node->SetDisplayName(SafeFormat(QStringLiteral("%s [%.0f - %.0f] (%.0f)"),
                                      {axis->Name, axis->MinValue, axis->MaxValue, axis->DefaultValue}));
      group->Children().Add(std::move(node));
    }
    fRootChildren.Add(std::move(group));
  }

  if (aGlyph && !aGlyph->ColorGlyphs().IsEmpty()) {
    const TColorGlyphs& members = aGlyph->ColorGlyphs();
    const TPalettesList& palettes = aFontContainer->Palettes();
    auto group = std::make_unique<TLayerNode>(TLayerNodeKind::lnkColorGroup, nullptr);
    group->SetDisplayName(LayersText("Layers.ColorLayers"));
    group->SetExpanded(fColorGroupExpanded);
    for (int i = 0; i < members.Count(); ++i) {
      const TColorGlyph& member = members.Items(i);
      // The node carries its position in the member list, and the colour selection stores the same
      // number; that is how IsNodeFocused matches the two. A member without a glyph still gets a
      // row, with an empty name, so rows and positions stay in step.
      auto node = std::make_unique<TLayerNodeColorGlyph>(group.get(), &members, i);
      const QString name = member.fGlyph ? member.fGlyph->Name() : QString();
      node->SetGlyphName(name);
      node->SetDisplayName(name);
      // The swatch colour comes from the first palette; a font without palettes leaves the node's
      // colour unset.
      if (!palettes.IsEmpty()) node->SetPaletteColor(palettes.Items(0)->GetColor(member.fPaletteEntryIndex));
      group->Children().Add(std::move(node));
    }
    fRootChildren.Add(std::move(group));
  }

  if (aGlyph && aGlyph->HasColorSVG()) {
    auto node = std::make_unique<TLayerNodeSVG>(nullptr);
    node->SetExpanded(false);
    node->SetSVGSize(aGlyph->ColorSVGDocument().Bytes().size());
    node->SetHasCOLR(!aGlyph->ColorGlyphs().IsEmpty());
    node->SetDisplayName(LayersFormat("Layers.SVGColor", "SVG Color (%s)", {SizeText(node->SVGSize())}));
    fRootChildren.Add(std::move(node));
  }

  // Flattening waits until the last root is in place, because a node added afterwards would have
  // no flat index.
  for (const auto& root : fRootChildren) AddFlat(root.get());
  // NodeOfObject searches the flat list, so the focus can be checked only now. A changed focus is
  // reported before the rebuild; a listener reacting to the first message already finds the new
  // tree complete.
  if (DropVanishedFocus()) Notify(TLayersPanelChangeKind::lpckSelectionChanged);
  Notify(TLayersPanelChangeKind::lpckRebuilt);
}

// Finds the master's row or appends one, so the passes over all masters, outline layers and anchor
// sets can each ask for it and write to the same node.
TLayerNodeMaster* TLayersPanelModel::EnsureMasterNode(TFontMaster* aMaster) {
  if (TLayerNodeMaster* node = fRootChildren.FindByFontMaster(aMaster)) return node;
  return static_cast<TLayerNodeMaster*>(fRootChildren.Add(std::make_unique<TLayerNodeMaster>(nullptr, aMaster)));
}

// Fills one master's row in display order: the elements of its outline layer, helper layers, the
// smart layer group, reference artwork. Without a glyph only the flags are set. fGlyph and
// fFontContainer must already be those of this build.
void TLayersPanelModel::AddMasterChildren(TLayerNodeMaster& aNode) {
  TGlyphContainer* glyph = fGlyph;
  TFontMaster* master = aNode.FontMaster();
  aNode.SetIsSmartComponent(glyph && glyph->IsSmartComponent());
  aNode.SetGlyphHasSVG(glyph && glyph->HasColorSVG());
  // The last remaining master cannot be deleted.
  aNode.SetCanDeleteMaster(fFontContainer->FontMasters().Count() > 1);
  // There is no outline layer when the row exists only because of the full master list or an
  // anchor set.
  if (aNode.OutlineLayer()) AddElementNodes(aNode, aNode.OutlineLayer()->Outline());
  if (!glyph) return;

  for (TGlyphLayerDesignHelper* helper : glyph->Layers().FindHelpers(master)) {
    auto node = std::make_unique<TLayerNodeHelperLayer>(&aNode, master, helper);
    node->SetDisplayName(helper->Name());
    node->SetVisible(helper->LayerVisible());
    node->SetLocked(helper->LayerLocked());
    node->SetOpacity(helper->LayerOpacity());
    node->SetExpanded(helper->Expanded());
    AddElementNodes(*node, helper->Outline());
    aNode.Children().Add(std::move(node));
  }

  if (aNode.IsSmartComponent()) {
    // The group is added even when no smart layer belongs to this master, so each master row of a
    // smart component has one.
    auto group = std::make_unique<TLayerNode>(TLayerNodeKind::lnkSmartLayerGroup, &aNode);
    group->SetDisplayName(LayersText("Layers.SmartLayers"));
    for (const auto& layer : glyph->Layers()) {
      auto* smart = dynamic_cast<TGlyphLayerSmart*>(layer.get());
      if (!smart || smart->Master() != master) continue;
      auto node = std::make_unique<TLayerNodeSmartLayer>(group.get());
      node->SetDataObject(smart);
      node->SetDisplayName(SmartLayerName(*smart, glyph->SmartAxes()));
      AddElementNodes(*node, smart->Outline());
      group->Children().Add(std::move(node));
    }
    aNode.Children().Add(std::move(group));
  }

  for (TReferenceArtworkItem* item : glyph->ReferenceArtwork().FindByMaster(master)) {
    auto node = std::make_unique<TLayerNodeReferenceArtwork>(&aNode);
    // The focus finds an artwork row by this object, not by its name, so items with equal names
    // stay distinct.
    node->SetDataObject(item);
    node->SetDisplayName(item->Name());
    node->SetArtworkName(item->Name());
    node->SetVisible(item->Visible());
    node->SetLocked(item->Locked());
    node->SetOpacity(item->Opacity());
    node->SetHasImage(item->HasImage());
    aNode.Children().Add(std::move(node));
  }
}

// Two numberings run side by side. The node keeps i, the position in the element list, which the
// focus uses; the caption counts contours alone. A path, a component and a path get the positions
// 0, 1 and 2, while the paths read "Contour 1" and "Contour 2". An element of another type gets no
// row but still takes up a position.
void TLayersPanelModel::AddElementNodes(TLayerNode& aParent, const TOutlineBase& aOutline) {
  const TOutlineElements& elements = aOutline.Elements();
  const QString mask = QLatin1Char(' ') + LayersText("Layers.MaskSuffix");
  int contours = 0;
  int components = 0;
  for (int i = 0; i < elements.Count(); ++i) {
    TOutlineElement* element = elements.Items(i);
    if (element->ElementType() == TElementType::etPath) {
      auto node = std::make_unique<TLayerNodeContour>(&aParent, i);
      node->SetDataObject(element);
      node->SetPointCount(element->AsPath()->Contour().Count());
      // The arguments are evaluated once, before the call, so the counter goes up by one even when
      // LayersFormat has to format a second time in English.
      QString name = LayersFormat("Layers.Contour", "Contour %d (%d pts)", {++contours, node->PointCount()});
      if (element->Mask()) name += mask;
      if (element->IsStroked()) name += QLatin1Char(' ') + LayersText("Layers.StrokeSuffix");
      node->SetDisplayName(name);
      aParent.Children().Add(std::move(node));
    } else if (element->ElementType() == TElementType::etComponent) {
      auto node = std::make_unique<TLayerNodeComponent>(&aParent, i);
      node->SetDataObject(element);
      // Counted for each component, also those shown by glyph name, so a numbered caption tells
      // the component's place among all components of the outline.
      ++components;
      const int64_t glyphIndex = element->AsComponent()->Component().GlyphIndexOrg;
      QString name;
      // The index is compared in 64 bits and narrowed only once it is known to be below the glyph
      // count. A component whose glyph index is past the end is still listed, under a number
      // instead of a name.
      if (glyphIndex < fFontContainer->Count()) {
        const TGlyphContainer* member = fFontContainer->Items(int32_t(glyphIndex));
        node->SetGlyphName(member->Name());
        name = member->Name();
        if (member->IsSmartComponent()) name += QLatin1Char(' ') + LayersText("Layers.SmartSuffix");
      } else {
        // The stored glyph name stays in English; only the caption on the next line is translated.
        node->SetGlyphName(SafeFormat(QStringLiteral("Component %d"), {components}));
        name = LayersFormat("Layers.Component", "Component %d", {components});
      }
      if (element->Mask()) name += mask;
      node->SetDisplayName(name);
      aParent.Children().Add(std::move(node));
    }
  }
}

// Walks parent before children, so the flat order is the order of the rows from top to bottom. The
// index is the list's length before the push, hence emplace comes first: a master with two
// contours gets 0, its contours 1 and 2, the next root 3. Children of collapsed nodes are included
// too.
void TLayersPanelModel::AddFlat(TLayerNode* aNode) {
  fFlatIndex.emplace(aNode, FlatCount());
  fFlatNodes.push_back(aNode);
  for (const auto& child : aNode->Children()) AddFlat(child.get());
}

// Names a smart layer by its own name, its axis values, or both. Only axes away from their default
// are listed.
QString TLayersPanelModel::SmartLayerName(TGlyphLayerSmart& aLayer, const TSmartAxes& aAxes) {
  const TVarTuple& tuple = aLayer.SmartTuple();
  QString joined;
  // Stops at the shorter of the two lists, so an axis without a coordinate in the tuple is left
  // out.
  for (int i = 0; i < aAxes.Count() && i < tuple.Count(); ++i) {
    const double t = tuple[i];
    if (SameValueDefault(t, 0)) continue;
    const TSmartAxis& axis = *aAxes[i];
    // The coordinate is relative to the default, and each side has its own scale. For an axis from
    // 0 to 100 with default 40, -0.5 gives 40 - 0.5 * 40 = 20, and 0.5 gives 40 + 0.5 * 60 = 70.
    const double value = t < 0 ? axis.DefaultValue + t * (axis.DefaultValue - axis.MinValue)
                               : axis.DefaultValue + t * (axis.MaxValue - axis.DefaultValue);
    if (!joined.isEmpty()) joined += QStringLiteral(", ");
    joined += SafeFormat(QStringLiteral("%s=%.0f"), {axis.Name, value});
  }
  // With a layer named Wide and Width at 150 the result is "Wide [Width=150]"; without the name it
  // is "Width=150", without the coordinate "Wide", and with neither the translated default text.
  if (aLayer.Name().isEmpty()) return joined.isEmpty() ? LayersText("Layers.DefaultSmartLayer") : joined;
  if (joined.isEmpty()) return aLayer.Name();
  return SafeFormat(QStringLiteral("%s [%s]"), {aLayer.Name(), joined});
}

// Units step by 1024. 1023 stays in bytes, 1536 becomes 1.5 KB, and 1048575, still under the
// megabyte limit, rounds to 1024.0 KB.
QString TLayersPanelModel::SizeText(int64_t aBytes) {
  if (aBytes < 1024) return LayersFormat("Layers.SizeBytes", "%d B", {static_cast<long long>(aBytes)});
  if (aBytes < 1048576) return LayersFormat("Layers.SizeKB", "%.1f KB", {double(aBytes) / 1024});
  return LayersFormat("Layers.SizeMB", "%.1f MB", {double(aBytes) / 1048576});
}

// ---- focus

void TLayersPanelModel::ResetFocus() {
  // Clears the state and both selection lists without a notification. The setters below call it
  // first, so nothing of the former kind of focus is left behind, and notify only after filling in
  // the new one.
  fFocusState.Clear();
  fSelectedElementIndices.clear();
  fSelectedColorIndices.clear();
}

void TLayersPanelModel::ClearFocus() {
  ResetFocus();
  Notify(TLayersPanelChangeKind::lpckSelectionChanged);
}

void TLayersPanelModel::SetFocusToMaster(TFontMaster* aMaster) {
  ResetFocus();
  fFocusState.Kind = TLayerFocusKind::lfkMaster;
  fFocusState.MasterRef = aMaster;
  Notify(TLayersPanelChangeKind::lpckSelectionChanged);
}

// The layer itself is the focus and goes into DataObject; the master is kept so that the focus can
// fall back to it when the layer disappears.
void TLayersPanelModel::SetFocusToHelperLayer(TFontMaster* aMaster, TObjectEx* aLayer) {
  ResetFocus();
  fFocusState.Kind = TLayerFocusKind::lfkHelperLayer;
  fFocusState.MasterRef = aMaster;
  fFocusState.DataObject = aLayer;
  Notify(TLayersPanelChangeKind::lpckSelectionChanged);
}

void TLayersPanelModel::SetFocusToArtwork(TFontMaster* aMaster, TObjectEx* aItem) {
  ResetFocus();
  fFocusState.Kind = TLayerFocusKind::lfkReferenceArtwork;
  fFocusState.MasterRef = aMaster;
  fFocusState.DataObject = aItem;
  Notify(TLayersPanelChangeKind::lpckSelectionChanged);
}

void TLayersPanelModel::SetFocusToElement(TFontMaster* aMaster, TObjectEx* aParentLayer, int aElementIndex,
                                          TLayerFocusKind aKind) {
  SetFocusToElements(aMaster, aParentLayer, {aElementIndex}, aKind);
}

// A null aParentLayer means the master's own outline; otherwise it is the helper or smart layer
// holding the elements. ElementIndex repeats the first of aIndices, so {4, 2} gives 4, and an
// empty list gives -1.
void TLayersPanelModel::SetFocusToElements(TFontMaster* aMaster, TObjectEx* aParentLayer,
                                           const std::vector<int>& aIndices, TLayerFocusKind aKind) {
  ResetFocus();
  fFocusState.Kind = aKind;
  fFocusState.MasterRef = aMaster;
  fFocusState.ParentLayerObject = aParentLayer;
  fSelectedElementIndices = aIndices;
  fFocusState.ElementIndex = aIndices.empty() ? -1 : aIndices.front();
  Notify(TLayersPanelChangeKind::lpckSelectionChanged);
}

// Colour members belong to the glyph and not to a master, so MasterRef stays clear and the
// position alone names the row.
void TLayersPanelModel::SetFocusToColorGlyph(int aIndex) {
  ResetFocus();
  fFocusState.Kind = TLayerFocusKind::lfkColorGlyph;
  fSelectedColorIndices = {aIndex};
  Notify(TLayersPanelChangeKind::lpckSelectionChanged);
}

// Extends a colour selection begun with SetFocusToColorGlyph; under any other focus it does
// nothing. A position already present is not added twice. No notification is sent from here.
void TLayersPanelModel::AddFocusedColorIndex(int aIndex) {
  if (fFocusState.Kind != TLayerFocusKind::lfkColorGlyph) return;
  if (std::find(fSelectedColorIndices.begin(), fSelectedColorIndices.end(), aIndex) == fSelectedColorIndices.end())
    fSelectedColorIndices.push_back(aIndex);
}

void TLayersPanelModel::SetFocusToColorGroup() {
  ResetFocus();
  fFocusState.Kind = TLayerFocusKind::lfkColorGroup;
  Notify(TLayersPanelChangeKind::lpckSelectionChanged);
}

void TLayersPanelModel::SetFocusToSVG() {
  ResetFocus();
  fFocusState.Kind = TLayerFocusKind::lfkSVG;
  Notify(TLayersPanelChangeKind::lpckSelectionChanged);
}

void TLayersPanelModel::SetFocusToSmartLayer(TFontMaster* aMaster, TObjectEx* aLayer) {
  ResetFocus();
  fFocusState.Kind = TLayerFocusKind::lfkSmartLayer;
  fFocusState.MasterRef = aMaster;
  fFocusState.DataObject = aLayer;
  Notify(TLayersPanelChangeKind::lpckSelectionChanged);
}

// Compares the row with the stored focus by object identity or position, so it works for rows
// built after the focus was set. Several rows can answer true when several elements or colour
// members are selected.
bool TLayersPanelModel::IsNodeFocused(const TLayerNode* aNode) const {
  if (!aNode) return false;
  const TLayerFocusState& f = fFocusState;
  switch (f.Kind) {
    case TLayerFocusKind::lfkNone:
      return false;
    case TLayerFocusKind::lfkMaster:
      return aNode->Kind() == TLayerNodeKind::lnkMaster &&
             static_cast<const TLayerNodeMaster*>(aNode)->FontMaster() == f.MasterRef;
    case TLayerFocusKind::lfkHelperLayer:
      return aNode->Kind() == TLayerNodeKind::lnkHelperLayer && aNode->DataObject() == f.DataObject;
    case TLayerFocusKind::lfkReferenceArtwork:
      return aNode->Kind() == TLayerNodeKind::lnkReferenceArtwork && aNode->DataObject() == f.DataObject;
    case TLayerFocusKind::lfkSmartLayer:
      return aNode->Kind() == TLayerNodeKind::lnkSmartExtreme && aNode->DataObject() == f.DataObject;
    case TLayerFocusKind::lfkContour:
    case TLayerFocusKind::lfkComponent: {
      const int index = ElementIndexOfNode(*aNode);
      const TLayerNode* parent = aNode->Parent();
      if (index < 0 || !parent) return false;
      // An element's position is unique only within its own layer: position 0 may exist under the
      // master and under each helper. The parent row must therefore match too, by layer object, or
      // by master when the focus names no layer.
      const bool parentMatches =
          f.ParentLayerObject ? parent->DataObject() == f.ParentLayerObject
                              : parent->Kind() == TLayerNodeKind::lnkMaster &&
                                    static_cast<const TLayerNodeMaster*>(parent)->FontMaster() == f.MasterRef;
      return parentMatches && ListHas(fSelectedElementIndices, index);
    }
    case TLayerFocusKind::lfkColorGlyph:
      return aNode->Kind() == TLayerNodeKind::lnkColorGlyph &&
             ListHas(fSelectedColorIndices, static_cast<const TLayerNodeColorGlyph*>(aNode)->MemberIndex());
    case TLayerFocusKind::lfkColorGroup:
      return aNode->Kind() == TLayerNodeKind::lnkColorGroup;
    case TLayerFocusKind::lfkSVG:
      return aNode->Kind() == TLayerNodeKind::lnkSVG;
  }
  return false;
}

// A linear search through the flat list. aObject is only compared and not read, which lets
// DropVanishedFocus ask about an object that may no longer exist.
TLayerNode* TLayersPanelModel::NodeOfObject(TLayerNodeKind aKind, const TObjectEx* aObject) const {
  for (TLayerNode* node : fFlatNodes)
    if (node->Kind() == aKind && node->DataObject() == aObject) return node;
  return nullptr;
}

// Moves a focus whose target is gone to the nearest one left: elements to their layer, a layer or
// artwork to its master, colour members to their group, and otherwise to nothing. Returns whether
// anything changed and leaves the notification to BuildTree. Needs a font container and a finished
// flat list.
bool TLayersPanelModel::DropVanishedFocus() {
  TLayerFocusState& f = fFocusState;
  // Copies, because f refers to the live state that is edited below; changed() compares against
  // them at the end.
  const TLayerFocusState before = f;
  const std::vector<int> elementsBefore = fSelectedElementIndices;
  const std::vector<int> colorsBefore = fSelectedColorIndices;
  const auto changed = [&] {
    return f.Kind != before.Kind || f.MasterRef != before.MasterRef || f.DataObject != before.DataObject ||
           f.ElementIndex != before.ElementIndex || f.ParentLayerObject != before.ParentLayerObject ||
           fSelectedElementIndices != elementsBefore || fSelectedColorIndices != colorsBefore;
  };
  // What a layer or element focus falls back to: its master.
  const auto toMaster = [&] {
    // Read before ResetFocus, which clears the very state f refers to.
    TFontMaster* master = f.MasterRef;
    ResetFocus();
    f.Kind = TLayerFocusKind::lfkMaster;
    f.MasterRef = master;
  };

  switch (f.Kind) {
    case TLayerFocusKind::lfkNone:
      break;
    case TLayerFocusKind::lfkMaster:
    case TLayerFocusKind::lfkHelperLayer:
    case TLayerFocusKind::lfkReferenceArtwork:
    case TLayerFocusKind::lfkSmartLayer:
    case TLayerFocusKind::lfkContour:
    case TLayerFocusKind::lfkComponent: {
      // With the master gone from the document there is nothing to fall back to, whatever the kind
      // of focus.
      if (!f.MasterRef || !fFontContainer->FontMasters().Contains(f.MasterRef)) {
        ResetFocus();
        break;
      }
      if (f.Kind == TLayerFocusKind::lfkHelperLayer || f.Kind == TLayerFocusKind::lfkReferenceArtwork ||
          f.Kind == TLayerFocusKind::lfkSmartLayer) {
        const TLayerNodeKind kind = f.Kind == TLayerFocusKind::lfkHelperLayer ? TLayerNodeKind::lnkHelperLayer
                                    : f.Kind == TLayerFocusKind::lfkSmartLayer
                                        ? TLayerNodeKind::lnkSmartExtreme
                                        : TLayerNodeKind::lnkReferenceArtwork;
        if (!NodeOfObject(kind, f.DataObject)) toMaster();
        break;
      }
      // A master focus ends here unchanged. It needs the master to be in the document, not to have
      // a row in this tree.
      if (!IsElementFocusKind(f.Kind)) break;
      // The node holding the elements: the helper or smart layer, else the master's.
      const TLayerNode* holder = nullptr;
      TLayerFocusKind holderKind = TLayerFocusKind::lfkMaster;
      // The stored object does not tell which kind of layer it is, so it is looked up as a helper
      // first and then as a smart layer. holderKind remembers the answer for the fallback below.
      if (f.ParentLayerObject) {
        holder = NodeOfObject(TLayerNodeKind::lnkHelperLayer, f.ParentLayerObject);
        holderKind = TLayerFocusKind::lfkHelperLayer;
        if (!holder) {
          holder = NodeOfObject(TLayerNodeKind::lnkSmartExtreme, f.ParentLayerObject);
          holderKind = TLayerFocusKind::lfkSmartLayer;
        }
      } else {
        holder = fRootChildren.FindByFontMaster(f.MasterRef);
      }
      if (!holder) {
        toMaster();
        break;
      }
      // Elements are kept by position, so the row now at a selected position takes over the
      // selection. With {0, 2, 5} selected and three elements left, {0, 2} remains and
      // ElementIndex becomes 0.
      std::vector<int> kept;
      for (int index : fSelectedElementIndices)
        for (const auto& child : holder->Children())
          if (ElementIndexOfNode(*child) == index) {
            kept.push_back(index);
            break;
          }
      if (!kept.empty()) {
        fSelectedElementIndices = kept;
        f.ElementIndex = kept.front();
      } else if (holderKind == TLayerFocusKind::lfkMaster) {
        toMaster();
      } else {
        // No selected element is left but the layer still exists, so the layer becomes the focus:
        // what was the parent object moves to DataObject. Both pointers are read before ResetFocus
        // clears them.
        TFontMaster* master = f.MasterRef;
        TObjectEx* layer = f.ParentLayerObject;
        ResetFocus();
        f.Kind = holderKind;
        f.MasterRef = master;
        f.DataObject = layer;
      }
      break;
    }
    case TLayerFocusKind::lfkColorGlyph: {
      const TLayerNode* group = fRootChildren.FindByKind(TLayerNodeKind::lnkColorGroup);
      // The group has one child per colour member, so its child count is the limit for valid
      // positions. With two members left, {1, 3} becomes {1}; if none fits, the group takes the
      // focus, or nothing when the group is gone as well.
      const int count = group ? group->Children().Count() : 0;
      std::vector<int> kept;
      for (int index : fSelectedColorIndices)
        if (index >= 0 && index < count) kept.push_back(index);
      if (!kept.empty())
        fSelectedColorIndices = kept;
      else {
        ResetFocus();
        if (group) f.Kind = TLayerFocusKind::lfkColorGroup;
      }
      break;
    }
    case TLayerFocusKind::lfkColorGroup:
      if (!fRootChildren.FindByKind(TLayerNodeKind::lnkColorGroup)) ResetFocus();
      break;
    case TLayerFocusKind::lfkSVG:
      if (!fRootChildren.FindByKind(TLayerNodeKind::lnkSVG)) ResetFocus();
      break;
  }
  return changed();
}

// ---- the flat list

TLayerNode* TLayersPanelModel::NodeAtFlatIndex(int aIndex) const {
  // An index outside the list, including -1 from FlatIndexOf, gives null.
  if (aIndex < 0 || aIndex >= FlatCount()) return nullptr;
  return fFlatNodes[static_cast<size_t>(aIndex)];
}

// Looks the node up in the map instead of walking the list. Null or a node not in the current tree
// gives -1.
int TLayersPanelModel::FlatIndexOf(const TLayerNode* aNode) const {
  const auto it = fFlatIndex.find(aNode);
  return it == fFlatIndex.end() ? -1 : it->second;
}

// The listener is called directly, before the calling method goes on; without one the change is
// dropped.
void TLayersPanelModel::Notify(TLayersPanelChangeKind aKind, TLayerNode* aNode) {
  if (fOnChange) fOnChange(this, TLayersPanelChange{aKind, aNode});
}

}  // namespace qm
