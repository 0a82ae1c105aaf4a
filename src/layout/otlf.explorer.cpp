/*
 * Builds and labels a tree showing where a glyph or glyph class is used. Update on the root
 * resolves the search text, then passes the result down through lookups and subtables, each level
 * adding a child node and searching it at once. Subtables and the feature set's class list receive
 * the node and fill it themselves. Branches that stay without a leaf are pruned at the end.
 */
#include "layout/otlf.explorer.h"

#include "foundation/utils.format.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gpos.values.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/fontcore.h"

namespace qm {

namespace {

QString ClassText(const TGlyphClass* aClass) { return aClass ? aClass->GetDisplayName() : QString(); }

// The default master's value; a rule without layers changes nothing.
QString DefaultValueText(const TGPOSValueLayers& aLayers) {
  const TGPOSValueLayerMasterPrimary* layer = aLayers.DefaultMaster();
  return layer ? layer->Value().ToInfoString() : TOTGPOSValue().ToInfoString();
}

// A missing sequence gives an empty text, so the rule's label keeps its headings with nothing
// behind them.
QString Described(const TGlyphClassReferenceList* aList, bool aReverse) {
  if (!aList) return QString();
  return aReverse ? aList->DescriptionRev() : aList->Description();
}

}  // namespace

TOTLFExplorerBase* TOTLFExplorerBases::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)].get();
}

void TOTLFExplorerBases::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  // Destroys the node and, for a group, its whole subtree; later nodes move down one index.
  fItems.erase(fItems.begin() + aIndex);
}

QString TOTLFExplorerClass::DisplayName() const { return ClassText(fGlyphClass); }

QString TOTLFExplorerGSUBSimple::DisplayName() const {
  return fGSUBSimple->Input().Description() + QStringLiteral(" -> ") + fGSUBSimple->Output().Description();
}

QString TOTLFExplorerGPOSPair::DisplayName() const {
  // All four texts go into one arg call, which replaces in a single pass; with chained calls, a
  // "%1" inside a class name would be taken for a placeholder.
  return QStringLiteral("%1 %2 - %3 %4")
      .arg(ClassText(fGPOSPair->ClassFirst()), ClassText(fGPOSPair->ClassSecond()),
           DefaultValueText(fGPOSPair->LayersFirst()), DefaultValueText(fGPOSPair->LayersSecond()));
}

QString TOTLFExplorerGPOSSingle::DisplayName() const {
  return QStringLiteral("%1 - %2").arg(ClassText(fGPOSSingle->GlyphClass()), DefaultValueText(fGPOSSingle->Layers()));
}

QString TOTLFExplorerContextRule::DisplayName() const {
  return QStringLiteral("%1 -> Backtrack: %2 Input: %3 Lookahead: %4")
      .arg(fContextRule ? fContextRule->GetDisplayName() : QString(), Described(fBackTrack, true),
           Described(fInput, false), Described(fLookAhead, false));
}

QString TOTLFExplorerGPOSXXX::DisplayName() const {
  if (GlyphClassSecond) return QStringLiteral("... - ") + ClassText(GlyphClassSecond);
  if (GlyphClassFirst) return ClassText(GlyphClassFirst) + QStringLiteral(" - ...");
  return QString();
}

bool TOTLFExplorerGroup::IsEmpty() const {
  // Descends through nested groups until the first leaf answers false; a group without children
  // counts as empty.
  for (int32_t i = 0; i < fItems.Count(); ++i)
    if (!fItems[i]->IsEmpty()) return false;
  return true;
}

void TOTLFExplorerGroup::RemoveUnused() {
  // Runs backwards because Delete shifts the nodes behind it, which a forward loop would then
  // skip. IsEmpty looks at the whole subtree, so a child that is kept still has a leaf after its
  // own pruning.
  for (int32_t i = fItems.Count() - 1; i >= 0; --i) {
    if (fItems[i]->IsEmpty())
      fItems.Delete(i);
    else
      fItems[i]->RemoveUnused();
  }
}

void TOTLFExplorerClasses::Find(TGlyphCore* aGlyph) {
  if (aGlyph && FeatureSet()) FeatureSet()->GlyphClasses().BuildExplorer(this, aGlyph);
}

QString TOTLFExplorerLookupSub::DisplayName() const { return fLookupSub->GetDisplayName(); }

void TOTLFExplorerLookupSub::Find(TGlyphCore* aGlyph, TGlyphClass* aGlyphClass) {
  fLookupSub->BuildExplorer(this, aGlyph, aGlyphClass);
}

QString TOTLFExplorerLookup::DisplayName() const { return fLookup->GetDisplayName(); }

int32_t TOTLFExplorerLookup::GetIcon() const { return LookupTypeImageIndex(fLookup->GetInternalLookupType()); }

void TOTLFExplorerLookup::Find(TGlyphCore* aGlyph, TGlyphClass* aGlyphClass) {
  const TFeatureSetLookupSubList& subTables = fLookup->SubTables();
  for (int32_t i = 0; i < subTables.Count(); ++i) {
    // The node is added even if the search finds nothing in it; the root's pruning removes it
    // later. Add takes ownership and returns the pointer for the search.
    auto* node = Items().Add(
        std::make_unique<TOTLFExplorerLookupSub>(FontContainer(), FeatureSet(), this, subTables.Items(i)));
    node->Find(aGlyph, aGlyphClass);
  }
}

void TOTLFExplorerLookups::Find(TGlyphCore* aGlyph, TGlyphClass* aGlyphClass) {
  // Without a feature set the group stays empty and is pruned like any other.
  if (!FeatureSet()) return;
  const TFeatureSetLookupList& lookups = FeatureSet()->Lookups();
  for (int32_t i = 0; i < lookups.Count(); ++i) {
    auto* node =
        Items().Add(std::make_unique<TOTLFExplorerLookup>(FontContainer(), FeatureSet(), this, lookups.Items(i)));
    node->Find(aGlyph, aGlyphClass);
  }
}

void TOTLFExplorerRoot::SetSearchString(const QString& aText) { fSearchString = Trim(aText); }

void TOTLFExplorerRoot::Update() {
  // Frees all earlier nodes, so pointers to them become invalid. An empty search text leaves the
  // tree empty, without an info node.
  Clear();
  if (fSearchString.isEmpty()) return;

  TGlyphCore* glyph = nullptr;
  TGlyphClass* glyphClass = nullptr;
  // A glyph name takes precedence: the text is tried as a class name only if no glyph is found.
  if (FontContainer() && FontContainer()->GlyphByName(fSearchString, glyph) && glyph) {
    auto* classes = Items().Add(std::make_unique<TOTLFExplorerClasses>(FontContainer(), FeatureSet(), this));
    classes->Find(glyph);
  } else {
    // Drops anything the failed search may have left, as the steps below test this pointer alone.
    glyph = nullptr;
    // "@Caps" looks up the class "Caps"; "@" alone leaves an empty name and looks up nothing.
    const QString className = fSearchString.mid(1);
    if (fSearchString.startsWith(QLatin1Char('@')) && !className.isEmpty() && FeatureSet())
      glyphClass = FeatureSet()->GlyphClasses().GetClassByName(className);
  }
  auto* lookups = Items().Add(std::make_unique<TOTLFExplorerLookups>(FontContainer(), FeatureSet(), this));
  // At most one of the two arguments is set, and both are null when the text named nothing.
  lookups->Find(glyph, glyph ? nullptr : glyphClass);

  // Must precede the count test: the lookups group is always added, so the root has no zero count
  // until empty groups are gone.
  RemoveUnused();
  if (Items().Count() == 0) {
    // Both pointers still tell what the text resolved to, which separates a known but unused name
    // from an unknown one.
    const QString info = glyph        ? QStringLiteral("Glyph not used")
                         : glyphClass ? QStringLiteral("Glyph class not used")
                                      : QStringLiteral("Search string not found");
    Items().Add(std::make_unique<TOTLFExplorerInfo>(this, info));
  }
}

}  // namespace qm
