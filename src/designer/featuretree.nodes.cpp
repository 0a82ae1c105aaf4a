/*
 * Fills the categories of the feature-set tree and carries collapse state and focus from one set
 * of nodes to the next. StoreNodeStates reads the nodes on show into the views' own records, keyed
 * by item pointers; Rebuild then makes new nodes, and BuildNodes looks the items up in those
 * records to set Expanded and to name the focus target. ResetViewStates has to run before the
 * store, not after it, or it wipes what was just recorded. ForceFocus protects a focus chosen by
 * the program: until Rebuild has run, storing and resetting leave the focus record alone.
 */
#include "designer/featuretree.nodes.h"

#include "designer/featuretree.h"
#include "foundation/utils.format.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.lookuptypes.h"

namespace qm {

// ---- node data

int32_t TScriptNodeData::GetIcon() const { return OpenTypeImageIndex(0); }
// The text is fetched from the item at each call, here and in the classes below, so the item must
// still be alive whenever the tree asks for it.
QString TScriptNodeData::GetDisplayName() const { return fScript->GetDisplayName(); }

int32_t TLanguageNodeData::GetIcon() const { return OpenTypeImageIndex(1); }
QString TLanguageNodeData::GetDisplayName() const { return fLanguage->GetDisplayName(); }
bool TLanguageNodeData::GetShowBold() const { return fLanguage->IsDefault(); }

int32_t TFeatureNodeData::GetIcon() const { return OpenTypeImageIndex(2); }
QString TFeatureNodeData::GetDisplayName() const { return fFeature->DisplayNameEx(); }

int32_t TLookupNodeData::GetIcon() const { return LookupTypeImageIndex(fLookup->GetInternalLookupType()); }
QString TLookupNodeData::GetDisplayName() const { return fLookup->DisplayNameEx(); }

int32_t TVariationNodeData::GetIcon() const { return OpenTypeImageIndex(16); }
QString TVariationNodeData::GetDisplayName() const { return fVariation->DisplayNameEx(); }

// ---- node states

void TNodeStateList::Add(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage,
                         TOpenTypeFeature* aFeature) {
  // The lookup stays null because this list serves the levels that open and shut. Duplicates are
  // not filtered; Exists stops at the first match, so they change no result.
  fItems.push_back({aScript, aLanguage, aFeature, nullptr});
}

// All three pointers must match, nulls included. With just (S, L, null) stored, Exists(S, L, null)
// is true but Exists(S, null, null) is false, so a language's state never passes to its script.
bool TNodeStateList::Exists(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage,
                            TOpenTypeFeature* aFeature) const {
  for (const TNodeStateListEntry& entry : fItems)
    if (entry.Script == aScript && entry.Language == aLanguage && entry.Feature == aFeature) return true;
  return false;
}

bool TNodeStateList::IsFocused(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage,
                               TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup) const {
  return fFocus.Script == aScript && fFocus.Language == aLanguage && fFocus.Feature == aFeature &&
         fFocus.Lookup == aLookup;
}

void TNodeStateList::SetFocused(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage,
                                TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup) {
  // There is one focus record and it is replaced whole. Clear() empties the item list but leaves
  // this record, which is why the views reset focus separately.
  fFocus = {aScript, aLanguage, aFeature, aLookup};
}

// ---- views

void TFeatureSetTreeView::Rebuild(TVirtualKerningFeatureTree& aTree, TOpenTypeFeatureSet* aFeatureSet,
                                  TFeatureTreeNode* aNode) {
  // AddViewNode and BuildNodes read these three fields, so they are set first.
  fTreeView = &aTree;
  fFeatureSet = aFeatureSet;
  fRootNode = aNode;
  BuildNodes();
  // Dropped after the build, so that the next reset and store treat focus normally again.
  fForceFocus = false;
}

// Wipes the current target, so SuggestFocus has to be called after this and not before.
void TFeatureSetTreeView::ForceFocus() {
  fForceFocus = true;
  ResetFocus();
}

void TFeatureSetTreeView::ResetViewStates() {
  // Before the first build there is nothing to record anew, so a focus suggested that early is
  // kept.
  if (!fViewNode) return;
  fCollapsed = false;
  fSelfFocus = false;
  if (!fForceFocus) ResetFocus();
}

namespace {

// The node and everything below it in tree order; nothing below a node whose
// item was deleted, as its data may name freed objects.
template <class F>
void VisitRecordable(TFeatureTreeNode* aNode, F aCall) {
  if (aNode->Data && aNode->Data->Ignore()) return;
  aCall(aNode);
  for (const auto& child : aNode->Children) VisitRecordable(child.get(), aCall);
}

template <class T>
T* DataOf(const TFeatureTreeNode* aNode) {
  // Gives null for a null node, for null data and for data of another kind. The category node
  // carries the view itself as data, so it matches none of the item types and leaves no entry in
  // the lists.
  return aNode ? dynamic_cast<T*>(aNode->Data) : nullptr;
}

}  // namespace

void TFeatureSetTreeView::StoreNodeStates(bool aRecursive) {
  if (!fViewNode || !fTreeView) return;
  // While a focus is forced the category must not claim it, since the lookup and variation views
  // would then name the category as target besides the chosen row.
  fSelfFocus = !fForceFocus && fTreeView->FocusedNode() == fViewNode;
  fCollapsed = !fViewNode->Expanded;
  if (!aRecursive || Ignore()) return;
  VisitRecordable(fViewNode, [this](TFeatureTreeNode* aNode) { StoreNodeState(aNode); });
}

TFeatureTreeNode* TFeatureSetTreeView::AddViewNode() {
  // The view is the node's data, so a SetCaption made after this call still changes the name the
  // node returns. It is passed with false, as the view list owns it; the builders pass true with
  // the data they create by new.
  fViewNode = fTreeView->AddNode(fRootNode, this, false);
  fViewNode->Expanded = !fCollapsed;
  return fViewNode;
}

void TScriptLangFeatLookView::ResetViewStates() {
  if (ViewNode()) fStates.Clear();
  TFeatureSetTreeView::ResetViewStates();
}

void TScriptLangFeatLookView::BuildNodes() {
  TFeatureTreeNode* category = AddViewNode();
  TOpenTypeFeatureScriptList& scripts = fFeatureSet->Scripts();
  for (TOpenTypeFeatureScript* script : scripts.List()) {
    TFeatureTreeNode* scriptNode = fTreeView->AddNode(category, new TScriptNodeData(script), true);
    // The list holds the collapsed rows, so an item met for the first time starts open. An entry
    // (S, L, F) shuts the feature under that one language; the same feature under another language
    // stays open.
    scriptNode->Expanded = !fStates.Exists(script, nullptr, nullptr);
    script->ForEachLanguage([&](TOpenTypeFeatureLanguage* language) {
      TFeatureTreeNode* languageNode = fTreeView->AddNode(scriptNode, new TLanguageNodeData(language), true);
      languageNode->Expanded = !fStates.Exists(script, language, nullptr);
      if (fStates.IsFocused(script, language, nullptr, nullptr)) fTreeView->SetFocusTarget(languageNode);
      for (TOpenTypeFeature* feature : language->Features().List()) {
        TFeatureTreeNode* featureNode =
            fTreeView->AddNode(languageNode, new TFeatureNodeData(language, feature), true);
        featureNode->Expanded = !fStates.Exists(script, language, feature);
        if (fStates.IsFocused(script, language, feature, nullptr)) fTreeView->SetFocusTarget(featureNode);
        for (TAbstractFeatureSetLookup* lookup : feature->Lookups().List()) {
          TFeatureTreeNode* lookupNode =
              fTreeView->AddNode(featureNode, new TLookupNodeData(nullptr, feature, lookup), true);
          if (fStates.IsFocused(script, language, feature, lookup)) fTreeView->SetFocusTarget(lookupNode);
        }
      }
    });
  }
  SetCaption(Format(QStringLiteral("Scripts (%d)"), {scripts.Count()}));
}

void TScriptLangFeatLookView::StoreNodeState(TFeatureTreeNode* aNode) {
  const bool focused = fTreeView->FocusedNode() == aNode;
  // A lookup row has nothing to open or shut: recorded as shut, it would
  // shut the feature above it on every rebuild.
  const bool collapsed = !aNode->Expanded && !DataOf<TLookupNodeData>(aNode);
  if (!collapsed && !focused) return;
  // The items come from the nodes' data, never from the items themselves,
  // which may be gone after a deletion.
  TOpenTypeFeatureScript* script = nullptr;
  TOpenTypeFeatureLanguage* language = nullptr;
  TOpenTypeFeature* feature = nullptr;
  TAbstractFeatureSetLookup* lookup = nullptr;
  // Climbs from the innermost level outwards, moving to the parent just when the level matched. A
  // lookup row fills all four pointers, while a language row gives (S, L, null, null).
  const TFeatureTreeNode* node = aNode;
  if (auto* data = DataOf<TLookupNodeData>(node)) {
    lookup = data->Lookup();
    node = node->Parent;
  }
  if (auto* data = DataOf<TFeatureNodeData>(node)) {
    feature = data->Feature();
    node = node->Parent;
  }
  if (auto* data = DataOf<TLanguageNodeData>(node)) {
    language = data->Language();
    node = node->Parent;
  }
  if (auto* data = DataOf<TScriptNodeData>(node)) script = data->Script();
  // The category row ends here, as it has no script; its state is kept in fCollapsed and
  // fSelfFocus.
  if (!script) return;
  if (collapsed) fStates.Add(script, language, feature);
  if (focused && !fForceFocus) fStates.SetFocused(script, language, feature, lookup);
}

void TFeatureView::ResetViewStates() {
  if (ViewNode()) fStates.Clear();
  TFeatureSetTreeView::ResetViewStates();
}

void TFeatureView::BuildNodes() {
  TFeatureTreeNode* category = AddViewNode();
  TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (TOpenTypeFeature* feature : features.List()) {
    TFeatureTreeNode* featureNode = fTreeView->AddNode(category, new TFeatureNodeData(nullptr, feature), true);
    // Here the list holds the expanded features, the reverse of the Scripts view, so a new feature
    // starts shut.
    featureNode->Expanded = fStates.Exists(nullptr, nullptr, feature);
    if (fStates.IsFocused(nullptr, nullptr, feature, nullptr)) fTreeView->SetFocusTarget(featureNode);
    for (TAbstractFeatureSetLookup* lookup : feature->Lookups().List()) {
      TFeatureTreeNode* lookupNode =
          fTreeView->AddNode(featureNode, new TLookupNodeData(nullptr, feature, lookup), true);
      if (fStates.IsFocused(nullptr, nullptr, feature, lookup)) fTreeView->SetFocusTarget(lookupNode);
    }
  }
  SetCaption(Format(QStringLiteral("Features (%d)"), {features.Count()}));
}

void TFeatureView::StoreNodeState(TFeatureTreeNode* aNode) {
  // A lookup is stored together with its parent feature, because the lookup pointer alone would
  // match under every feature that lists it.
  if (fTreeView->FocusedNode() == aNode && !fForceFocus) {
    if (auto* data = DataOf<TFeatureNodeData>(aNode)) fStates.SetFocused(nullptr, nullptr, data->Feature(), nullptr);
    if (auto* data = DataOf<TLookupNodeData>(aNode))
      if (auto* parent = DataOf<TFeatureNodeData>(aNode->Parent))
        fStates.SetFocused(nullptr, nullptr, parent->Feature(), data->Lookup());
  }
  // Expansion is recorded even while a focus is forced; the flag guards the focus alone.
  if (auto* data = DataOf<TFeatureNodeData>(aNode))
    if (aNode->Expanded) fStates.Add(nullptr, nullptr, data->Feature());
}

void TLookupView::BuildNodes() {
  TFeatureTreeNode* category = AddViewNode();
  TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
  for (TAbstractFeatureSetLookup* lookup : lookups.List()) {
    TFeatureTreeNode* node = fTreeView->AddNode(category, new TLookupNodeData(fFeatureSet, nullptr, lookup), true);
    // After ResetFocus the pointer is null and no row is chosen.
    if (lookup == fFocused) fTreeView->SetFocusTarget(node);
  }
  SetCaption(Format(QStringLiteral("Lookups (%d)"), {lookups.Count()}));
  if (fSelfFocus) fTreeView->SetFocusTarget(category);
}

void TLookupView::StoreNodeState(TFeatureTreeNode* aNode) {
  if (fTreeView->FocusedNode() != aNode || fForceFocus) return;
  // If the category row has the focus the cast fails and fFocused keeps its value; fSelfFocus
  // covers that row.
  if (auto* data = DataOf<TLookupNodeData>(aNode)) fFocused = data->Lookup();
}

void TVariationsView::BuildNodes() {
  TFeatureTreeNode* category = AddViewNode();
  TOpenTypeFeatureVariationList& variations = fFeatureSet->Variations();
  for (TOpenTypeFeatureVariation* variation : variations.List()) {
    TFeatureTreeNode* node = fTreeView->AddNode(category, new TVariationNodeData(variation), true);
    if (variation == fFocused) fTreeView->SetFocusTarget(node);
  }
  SetCaption(Format(QStringLiteral("Variations (%d)"), {variations.Count()}));
  if (fSelfFocus) fTreeView->SetFocusTarget(category);
}

// Works like the lookup view: the list is flat, so one pointer is enough to find the row again.
void TVariationsView::StoreNodeState(TFeatureTreeNode* aNode) {
  if (fTreeView->FocusedNode() != aNode || fForceFocus) return;
  if (auto* data = DataOf<TVariationNodeData>(aNode)) fFocused = data->Variation();
}

// ---- view list

void TFeatureSetTreeViewList::ResetNodeStates() {
  for (const auto& view : fItems) view->ResetViewStates();
}

void TFeatureSetTreeViewList::RestoreNodeStates() {
  for (const auto& view : fItems) view->RestoreViewStates();
}

void TFeatureSetTreeViewList::StoreNodeStates(bool aRecursive) {
  // Without aRecursive just the categories' own collapse and focus flags are refreshed, and the
  // records of the rows below stay as they were.
  for (const auto& view : fItems) view->StoreNodeStates(aRecursive);
}

}  // namespace qm
