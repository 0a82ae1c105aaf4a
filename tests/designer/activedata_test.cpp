// The editor base the designer's pages share: which change flags each call
// leaves, what a write of the current value leaves (nothing), and where a
// trace or explorer node belongs.
#include <gtest/gtest.h>

#include "designer/activedata.h"
#include "designertestsupport.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.explorer.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "shaping/shaping.debug.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;
using designertest::TSetDocument;
using C = TCommonDataChange;

namespace {

// The flags left whenever another lookup or subtable comes into view, or the shown subtable is
// emptied. The tests compare whole sets, so a flag too many fails as well as one too few.
const TCommonDataChanges kInit{C::cdcRepaintEditArea, C::cdcInvalidateTree, C::cdcFlags, C::cdcRebuildFilterClass};

// The set is taken by value, so adding a flag leaves kInit itself unchanged.
TCommonDataChanges With(TCommonDataChanges aSet, C aChange) { return aSet.Include(aChange); }

}  // namespace

TEST(ActiveData, ALookupWithoutSubtablesShowsNoneAndRebuildsTheSubtableList) {
  TSetDocument d;
  TAbstractFeatureSetLookup* empty = d.Set().AddLookup(lookuptype::PairAdjustment);
  TActiveData editor(d.Doc.FontMasters().DefaultMaster());
  // An editor without a lookup is not valid and asks for no updates, but it already has its
  // master.
  EXPECT_FALSE(editor.Valid());
  EXPECT_EQ(editor.RequiredUpdatesUI(), TCommonDataChanges{});
  EXPECT_EQ(editor.BaseLayerInstance().Layer(), d.Doc.FontMasters().DefaultMaster());

  editor.SetLookup(empty);
  // Valid() depends on the lookup alone: here it is true although there is no subtable to edit.
  EXPECT_TRUE(editor.Valid());
  EXPECT_EQ(editor.LookupSub(), nullptr);
  EXPECT_EQ(editor.RequiredUpdatesUI(), With(kInit, C::cdcRebuildSubTableList));
  // Flags pile up until they are cleared, so each step that checks them starts from an empty set.
  editor.ClearChanges();
  EXPECT_EQ(editor.RequiredUpdatesUI(), TCommonDataChanges{});

  // With subtables the first is shown; another one is shown without a new list.
  TAbstractFeatureSetLookup* two = d.Lookup(lookuptype::PairAdjustment, "Two");
  TAbstractFeatureSetLookupSub* second = two->AddSubTable();
  editor.SetLookup(two);
  EXPECT_EQ(editor.LookupSub(), two->SubTables().Items(0));
  editor.ClearChanges();
  // The list of subtables is the same for both, so cdcRebuildSubTableList must be absent this
  // time.
  editor.SetLookupSub(second);
  EXPECT_EQ(editor.LookupSub(), second);
  EXPECT_EQ(editor.RequiredUpdatesUI(), kInit);

  // The shown lookup gone: nothing of it is kept.
  editor.Selection().push_back(second);
  editor.SetLookup(nullptr);
  EXPECT_FALSE(editor.Valid());
  EXPECT_EQ(editor.LookupSub(), nullptr);
  EXPECT_TRUE(editor.Selection().empty());
}

TEST(ActiveData, WritingTheCurrentFlagsOrFilterClassAddsNoChange) {
  TSetDocument d;
  TAbstractFeatureSetLookup* lookup = d.Lookup(lookuptype::MarkToBase, "Marks");
  // The flag is set on the lookup itself before the editor sees it, so the equal write below
  // really meets an existing value.
  lookup->SetFlags(lookupflag::RightToLeft);
  TActiveData editor(d.Doc.FontMasters().DefaultMaster());
  editor.SetLookup(lookup);
  editor.ClearChanges();

  editor.SetFlags(lookupflag::RightToLeft);
  editor.SetFilterClass(nullptr);
  EXPECT_EQ(editor.RequiredUpdatesUI(), TCommonDataChanges{});

  // 0x0001 for right to left with 0x0008 added gives 0x0009. A change of flags also repaints the
  // edit area.
  editor.SetFlags(lookupflag::RightToLeft | 0x0008);
  EXPECT_EQ(editor.RequiredUpdatesUI(), (TCommonDataChanges{C::cdcRepaintEditArea, C::cdcFlags}));
  EXPECT_EQ(editor.Flags(), 0x0009);
  editor.ClearChanges();

  TGlyphClass* marks = d.Set().GlyphClasses().ForceByGlyphId(3);
  editor.SetFilterClass(marks);
  EXPECT_EQ(editor.RequiredUpdatesUI(), TCommonDataChanges{C::cdcFilterClass});
  EXPECT_EQ(editor.FilterClass(), marks);
  // The lookup keeps its mark-filtering bit with the class.
  EXPECT_EQ(editor.Flags(), 0x0019);
  editor.ClearChanges();
  editor.SetFilterClass(marks);
  EXPECT_EQ(editor.RequiredUpdatesUI(), TCommonDataChanges{});
}

TEST(ActiveData, ClearingTheSubtableEmptiesItAndTheMasterFollowsTheDesigner) {
  TSetDocument d;
  TAbstractFeatureSetLookup* lookup = d.Lookup(lookuptype::SingleSubstitution, "Single");
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->SubTables().Items(0));
  auto* item = new TGSUBSimpleItem(&d.Set());
  item->Input().Add(d.Set().GlyphClasses().ForceByGlyphId(1));
  item->Output().Add(d.Set().GlyphClasses().ForceByGlyphId(2));
  sub->Items().Add(item);
  TActiveData editor(nullptr);
  editor.SetLookup(lookup);
  ASSERT_EQ(sub->Items().Count(), 1);
  editor.ClearChanges();
  // Clearing removes the items but keeps the subtable object, so pointers to it held elsewhere
  // stay usable. The interface is told to refresh as if a new subtable were shown.
  editor.ClearLookupSub();
  EXPECT_EQ(sub->Items().Count(), 0);
  EXPECT_EQ(editor.LookupSub(), sub);
  EXPECT_EQ(editor.RequiredUpdatesUI(), kInit);

  // The tree flag raised here is dropped by ClearChanges, which leaves the repaint flag alone in
  // the next check.
  editor.ForceInvalidateTree();
  editor.ClearChanges();
  editor.ForceRepaint();
  EXPECT_EQ(editor.RequiredUpdatesUI(), TCommonDataChanges{C::cdcRepaintEditArea});
  TFontMaster* master = d.Doc.FontMasters().DefaultMaster();
  // The editor was made without a master; UpdateTuple gives it one later, and the shown lookup
  // does not have to be set again.
  editor.UpdateTuple(master);
  EXPECT_EQ(editor.BaseLayerInstance().Layer(), master);
  // This base editor has no rule to describe, so its preview text is empty even with a lookup
  // shown.
  EXPECT_EQ(editor.SelectionToPreviewText(), QString());
}

TEST(DesignerNodeContext, ATraceNodeGivesItsLookupSubtableFeatureAndLanguage) {
  TSetDocument d;
  TOpenTypeFeatureLanguage* language = d.Language("latn", "dflt");
  TAbstractFeatureSetLookup* lookup = d.Lookup(lookuptype::SingleSubstitution, "One");
  TAbstractFeatureSetLookup* nested = d.Lookup(lookuptype::SingleSubstitution, "Nested");
  // Two features with the same tag: source is the one the language lists, target the one that
  // replaces it under the variation.
  TOpenTypeFeature* source = d.Feature("smcp", "Small", {lookup}, language);
  TOpenTypeFeature* target = d.Feature("smcp", "Small at weight", {lookup});
  TOpenTypeFeatureVariation* variation = d.Set().Variations().AddVariation();
  TAbstractFeatureSetLookupSub* sub = lookup->SubTables().Items(0);

  TGlyphRun run(&d.Doc);
  TScriptSegment* segment = run.AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, nullptr);
  TOTLFDebugData& data = *segment->DebugData();
  // The trace is written from the outside in: script, variation, feature, lookup, subtable,
  // action. Each record finds its place under the ones before it, and the walk upwards through
  // Parent() relies on that nesting.
  segment->Start();
  data.StoreScriptLanguage(d.Script("latn"), language, ScriptTag("latn"));
  data.StoreVariation(TOTLFDebugRef{variation, 0}, QStringLiteral("wght 0.5..1"));
  data.StoreFeature(source, target);
  data.StoreLookup(lookup, 0);
  data.StoreLookupSub(sub);
  TOTLFDebugActionSubstitution* action =
      data.StoreSubstitution(0, nullptr, d.Doc.Items(1), d.Doc.Items(2), QStringLiteral("g1"), QStringLiteral("g2"));
  ASSERT_NE(action, nullptr);

  TDesignerNodeContext context;
  // The action is the innermost node; everything in the context is gathered from the nodes above
  // it.
  context.FromTraceNode(action);
  EXPECT_EQ(context.LookupSub, sub);
  EXPECT_EQ(context.Lookup, lookup);
  EXPECT_EQ(context.Feature, target) << "the feature the variation put in place";
  EXPECT_EQ(context.Script, d.Script("latn"));
  EXPECT_EQ(context.Language, language);

  // The action's parent is the subtable node, and the parent of that is the lookup node.
  const TOTLFDebugBase* lookupNode = action->Parent()->Parent();
  ASSERT_NE(dynamic_cast<const TOTLFDebugLookup*>(lookupNode), nullptr);
  context.FromTraceNode(lookupNode);
  EXPECT_EQ(context.Lookup, lookup);
  // The context was filled from the action before, so a null subtable here also shows that old
  // values are dropped on each call.
  EXPECT_EQ(context.LookupSub, nullptr);
  EXPECT_EQ(context.Variation, nullptr);

  // A lookup run by a context rule: its own subtable counts, the outer
  // subtable and lookup above it do not.
  TOTLFDebugContextRule* rule = static_cast<TOTLFDebugLookupSub*>(action->Parent())->StoreBeginContextRule({});
  ASSERT_NE(rule, nullptr);
  ASSERT_NE(rule->StoreRuleMatch(QStringLiteral("match")), nullptr);
  TOTLFDebugLookup* inner = rule->StoreLookup(TOTLFDebugRef{nested, 0}, 0);
  ASSERT_NE(inner, nullptr);
  TAbstractFeatureSetLookupSub* nestedSub = nested->SubTables().Items(0);
  TOTLFDebugLookupSub* innerSub = inner->StoreLookupSub(TOTLFDebugRef{nestedSub, 0});
  ASSERT_NE(innerSub, nullptr);
  // The inner lookup has no subtable node above it except the outer one. The search for a subtable
  // must end at the nearest lookup, or the context would pair the nested lookup with a subtable of
  // another.
  context.FromTraceNode(inner);
  EXPECT_EQ(context.Lookup, nested);
  EXPECT_EQ(context.LookupSub, nullptr);
  context.FromTraceNode(innerSub);
  EXPECT_EQ(context.Lookup, nested);
  EXPECT_EQ(context.LookupSub, nestedSub);
  // The feature is still looked for beyond that point, through the outer lookup up to the one that
  // started it.
  EXPECT_EQ(context.Feature, target);

  const TOTLFDebugBase* variationNode = nullptr;
  // The variation's node is found by its type, so the test does not depend on its position among
  // the other entries.
  for (int32_t i = 0; i < data.Count(); ++i)
    if (dynamic_cast<const TOTLFDebugVariation*>(data.Items(i))) variationNode = data.Items(i);
  ASSERT_NE(variationNode, nullptr);
  context.FromTraceNode(variationNode);
  EXPECT_EQ(context.Variation, variation);
  // A variation lies under a language but above the lookups, so the first is filled and the second
  // stays null.
  EXPECT_EQ(context.Language, language);
  EXPECT_EQ(context.Lookup, nullptr);
  context.Clear();
  EXPECT_EQ(context.Script, nullptr);
}

TEST(DesignerNodeContext, AnExplorerNodeGivesTheLookupAndSubtableAboveIt) {
  TSetDocument d;
  TAbstractFeatureSetLookup* lookup = d.Lookup(lookuptype::PairAdjustment, "Pairs");
  TAbstractFeatureSetLookupSub* sub = lookup->SubTables().Items(0);
  TOTLFExplorerLookup lookupNode(&d.Doc, &d.Set(), nullptr, lookup);
  // The lookup node is given as the parent; that link is how the subtable node leads to its
  // lookup.
  TOTLFExplorerLookupSub subNode(&d.Doc, &d.Set(), &lookupNode, sub);
  TDesignerNodeContext context;
  // A leftover value is planted here on purpose: an explorer node says nothing about the script,
  // so it has to be null afterwards.
  context.Script = d.Script("latn");
  context.FromExplorerNode(&subNode);
  EXPECT_EQ(context.Lookup, lookup);
  EXPECT_EQ(context.LookupSub, sub);
  EXPECT_EQ(context.Script, nullptr);
  context.FromExplorerNode(&lookupNode);
  EXPECT_EQ(context.Lookup, lookup);
  // The same context is used again, and the subtable found by the previous call must be gone.
  EXPECT_EQ(context.LookupSub, nullptr);
}
