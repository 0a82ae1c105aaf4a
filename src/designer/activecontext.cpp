/*
 * Holds the selection and edit logic for contextual lookups, working directly on the lists of the
 * subtable being edited. Each edit changes a list, moves the matching selected index along with it
 * and records in fRequiredAdditionalUpdatesUI what has to be refreshed, until ClearChanges empties
 * that set. An index of -1 means nothing is selected. Backtrack lists are stored from the input
 * outwards, so their insertion, moving, display index and preview run opposite to the other lists.
 * Both editors share the list helpers below and differ mainly in where their lists come from.
 */
#include "designer/activecontext.h"

#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.gsub.single.h"

namespace qm {

namespace {

// The list edits both editors share; aSelected is the list's selection.
template <class L>
void AppendSelect(L& aList, TGlyphClass* aClass, int32_t& aSelected) {
  aList.Add(aClass);
  aSelected = aList.Count() - 1;
}

// Keeps the index, so the item after the deleted one becomes selected; deleting the last item
// selects the one before. With 3 items and index 2, the count drops to 2 and the index to 1;
// deleting a sole item gives -1. Returns false, with nothing changed, when the index names no
// item.
template <class L>
bool DeleteSelected(L& aList, int32_t& aSelected) {
  if (aSelected < 0 || aSelected >= aList.Count()) return false;
  aList.Delete(aSelected);  // nested records are freed, classes are not owned
  if (aSelected == aList.Count()) aSelected = aList.Count() - 1;
  return true;
}

// Swaps the item with its neighbour and lets the selection follow it, even if another item was
// selected before. A move past either end changes nothing. aIndex is tested as well as the target,
// because -1 moved towards the end would give the valid target 0.
template <class L>
void MoveOne(L& aList, int32_t aIndex, bool aTowardsStart, int32_t& aSelected) {
  const int32_t target = aTowardsStart ? aIndex - 1 : aIndex + 1;
  if (aIndex < 0 || target < 0 || aIndex >= aList.Count() || target >= aList.Count()) return;
  aList.Exchange(aIndex, target);
  aSelected = target;
}

// Converts both ways between stored and shown index: in a list of 4, 0 becomes 3 and 3 becomes 0.
// No selection stays -1.
int32_t Reversed(int32_t aSelected, int32_t aCount) { return aSelected < 0 ? -1 : aCount - 1 - aSelected; }

// A class stands in the preview as one glyph, written as a slash and its name; a class without a
// primary glyph adds nothing.
void AddNames(QString& aText, const TGlyphClass* aClass) {
  if (TGlyphContainer* glyph = ClassPrimaryGlyph(aClass)) aText += QLatin1Char('/') + glyph->Name();
}

// Walks from the farthest class to the nearest, so a stored list c, b, a reads "/a/b/c", with c
// next to the input.
void AddBackTrackNames(QString& aText, const TGlyphClassReferenceList& aBackTrack) {
  for (int32_t i = aBackTrack.Count() - 1; i >= 0; --i) AddNames(aText, aBackTrack.Items(i));
}

}  // namespace

// ---- context and chained context

TAbstractContextBaseLookupSub* TActiveChainedContextData::SubTable() const {
  // The cast gives null when the current subtable is of another kind, so callers test the result.
  return Lookup() ? dynamic_cast<TAbstractContextBaseLookupSub*>(LookupSub()) : nullptr;
}

// The index is checked against the present rule list on each call, so one left over after rules
// were removed yields null, not a wrong access.
TContextRule* TActiveChainedContextData::SelectedRule() const {
  TAbstractContextBaseLookupSub* sub = SubTable();
  return sub && sub->Rules().ValidIndex(fSelectedRuleIndex) ? sub->Rules().Items(fSelectedRuleIndex) : nullptr;
}

TGlyphClassReferenceList& TActiveChainedContextData::BackTrack() const { return SelectedRule()->BackTrack(); }
TGlyphClassReferenceList& TActiveChainedContextData::Input() const { return SelectedRule()->Input(); }
TGlyphClassReferenceList& TActiveChainedContextData::LookAhead() const { return SelectedRule()->LookAhead(); }
TContextSubstTableList& TActiveChainedContextData::SubstTables() const { return SelectedRule()->SubstTables(); }
// The exclusion lists belong to the subtable, not to the rule, so an edit here affects every rule
// of the subtable.
TGlyphClassReferenceList& TActiveChainedContextData::BackTrackExcl() const { return SubTable()->BackTrackExcl(); }
TGlyphClassReferenceList& TActiveChainedContextData::InputExcl() const { return SubTable()->InputExcl(); }
TGlyphClassReferenceList& TActiveChainedContextData::LookAheadExcl() const { return SubTable()->LookAheadExcl(); }

// Clears the seven list selections before looking for the rule, so indexes of the previous rule
// never linger when the new index names none. Otherwise each non-empty list starts at its first
// item. For the backtrack that is stored index 0, the class nearest the input, which is shown
// last.
void TActiveChainedContextData::SetSelectedRuleIndex(int32_t aIndex) {
  fSelectedRuleIndex = aIndex;
  fSelectedBackTrack = fSelectedBackTrackExcl = fSelectedInput = fSelectedInputExcl = fSelectedLookAhead =
      fSelectedLookAheadExcl = fSelectedSubstTable = -1;
  ForceRebuildListBoxes();
  if (!SelectedRule()) return;
  const auto first = [](int32_t aCount) { return aCount > 0 ? 0 : -1; };
  fSelectedBackTrack = first(BackTrack().Count());
  fSelectedBackTrackExcl = first(BackTrackExcl().Count());
  fSelectedInput = first(Input().Count());
  fSelectedInputExcl = first(InputExcl().Count());
  fSelectedLookAhead = first(LookAhead().Count());
  fSelectedLookAheadExcl = first(LookAheadExcl().Count());
  fSelectedSubstTable = first(SubstTables().Count());
}

int32_t TActiveChainedContextData::SelectedBackTrackReversed() const {
  return SelectedRule() ? Reversed(fSelectedBackTrack, BackTrack().Count()) : -1;
}

// The page passes the shown index: with 3 classes, shown 0 is stored 2. A negative index, or no
// selected rule, clears the selection.
void TActiveChainedContextData::SetSelectedBackTrackReversed(int32_t aIndex) {
  fSelectedBackTrack = aIndex < 0 || !SelectedRule() ? -1 : BackTrack().Count() - 1 - aIndex;
}

int32_t TActiveChainedContextData::Sequence() const {
  TContextRule* rule = SelectedRule();
  return rule && rule->SubstTables().ValidIndex(fSelectedSubstTable)
             ? rule->SubstTables().Items(fSelectedSubstTable)->Sequence
             : -1;
}

// Without a selected nested record the value is dropped.
void TActiveChainedContextData::SetSequence(int32_t aSequence) {
  TContextRule* rule = SelectedRule();
  if (rule && rule->SubstTables().ValidIndex(fSelectedSubstTable))
    rule->SubstTables().Items(fSelectedSubstTable)->Sequence = aSequence;
}

// Adds next to the input, which in text order is the end: stored b, a becomes c, b, a and reads a,
// b, c. Needs a selected rule, as do the other edits of the rule's own lists.
void TActiveChainedContextData::AddBackTrack(TGlyphClass* aClass) {
  // Stored index 0 stands next to the input.
  BackTrack().Insert(0, aClass);
  fSelectedBackTrack = 0;
  ForceRebuildListBoxes();
}

void TActiveChainedContextData::AddInput(TGlyphClass* aClass) {
  AppendSelect(Input(), aClass, fSelectedInput);
  ForceRebuildListBoxes();
}
void TActiveChainedContextData::AddLookAhead(TGlyphClass* aClass) {
  AppendSelect(LookAhead(), aClass, fSelectedLookAhead);
  ForceRebuildListBoxes();
}
// Exclusion lists have no reversed index here, so even the one for the backtrack is simply
// appended to.
void TActiveChainedContextData::AddBackTrackExcl(TGlyphClass* aClass) {
  AppendSelect(BackTrackExcl(), aClass, fSelectedBackTrackExcl);
  ForceRebuildListBoxes();
}
void TActiveChainedContextData::AddInputExcl(TGlyphClass* aClass) {
  AppendSelect(InputExcl(), aClass, fSelectedInputExcl);
  ForceRebuildListBoxes();
}
void TActiveChainedContextData::AddLookAheadExcl(TGlyphClass* aClass) {
  AppendSelect(LookAheadExcl(), aClass, fSelectedLookAheadExcl);
  ForceRebuildListBoxes();
}

// A nested record refers to another lookup, so the reference counters and the tree are marked for
// updating too, which adding a glyph class does not ask for.
void TActiveChainedContextData::AddSubstTable(TAbstractFeatureSetLookup* aLookup) {
  SubstTables().Add(aLookup, 0);
  fSelectedSubstTable = SubstTables().Count() - 1;
  Require(TChainedContextDataChange::ccdcUpdateRefCounters);
  ForceRebuildListBoxes();
  ForceInvalidateTree();
}

// Shared end of the delete methods, reached only when an item was really removed.
void TActiveChainedContextData::Deleted() {
  ForceRebuildListBoxes();
  ForceInvalidateTree();
}

void TActiveChainedContextData::DeleteBackTrack() {
  if (DeleteSelected(BackTrack(), fSelectedBackTrack)) Deleted();
}
void TActiveChainedContextData::DeleteBackTrackExcl() {
  if (DeleteSelected(BackTrackExcl(), fSelectedBackTrackExcl)) Deleted();
}
void TActiveChainedContextData::DeleteInput() {
  if (DeleteSelected(Input(), fSelectedInput)) Deleted();
}
void TActiveChainedContextData::DeleteInputExcl() {
  if (DeleteSelected(InputExcl(), fSelectedInputExcl)) Deleted();
}
void TActiveChainedContextData::DeleteLookAhead() {
  if (DeleteSelected(LookAhead(), fSelectedLookAhead)) Deleted();
}
void TActiveChainedContextData::DeleteLookAheadExcl() {
  if (DeleteSelected(LookAheadExcl(), fSelectedLookAheadExcl)) Deleted();
}
void TActiveChainedContextData::DeleteSubstTable() {
  if (!DeleteSelected(SubstTables(), fSelectedSubstTable)) return;
  // Requested only after a real deletion, since an unchanged list leaves the references as they
  // were.
  Require(TChainedContextDataChange::ccdcUpdateRefCounters);
  Deleted();
}

// Up means towards index 0, for this list as for lookahead and nested records. The list boxes are
// rebuilt even when the item was already at the end.
void TActiveChainedContextData::MoveInput(int32_t aIndex, bool aMoveUp) {
  MoveOne(Input(), aIndex, aMoveUp, fSelectedInput);
  ForceRebuildListBoxes();
}
void TActiveChainedContextData::MoveLookahead(int32_t aIndex, bool aMoveUp) {
  MoveOne(LookAhead(), aIndex, aMoveUp, fSelectedLookAhead);
  ForceRebuildListBoxes();
}
void TActiveChainedContextData::MoveSubst(int32_t aIndex, bool aMoveUp) {
  MoveOne(SubstTables(), aIndex, aMoveUp, fSelectedSubstTable);
  ForceRebuildListBoxes();
}
// The direction is inverted because the list is shown reversed. Stored c, b, a is shown as a, b,
// c; moving b up swaps stored places 1 and 2, giving c, a, b, shown as b, a, c. The selected index
// ends at 2.
void TActiveChainedContextData::MoveSelectedBacktrack(bool aMoveUp) {
  MoveOne(BackTrack(), fSelectedBackTrack, !aMoveUp, fSelectedBackTrack);
  ForceRebuildListBoxes();
}

// To be called after the nested records were changed from outside these methods. The old index may
// name a different record by then, so the selection is dropped.
void TActiveChainedContextData::SubstTablesChanged() {
  fSelectedSubstTable = -1;
  Require(TChainedContextDataChange::ccdcUpdateRefCounters);
  ForceRebuildListBoxes();
  ForceInvalidateTree();
}

// The base class knows nothing of the additional set, so both have to be cleared.
void TActiveChainedContextData::ClearChanges() {
  TActiveData::ClearChanges();
  fRequiredAdditionalUpdatesUI = {};
}

void TActiveChainedContextData::Init() {
  TActiveData::Init();
  ForceRebuildListBoxes();
  fSelectedSubstTable = -1;
  TAbstractContextBaseLookupSub* sub = SubTable();
  // Selects the first rule, or none, and through SetSelectedRuleIndex resets the list selections
  // as well.
  SetSelectedRuleIndex(sub && sub->Rules().Count() > 0 ? 0 : -1);
}

// Builds one sample text that the rule is about, in reading order: backtrack, input, lookahead.
// Backtrack b, a with input x and lookahead y gives "/a/b/x/y". The exclusion lists take no part.
QString TActiveChainedContextData::SelectionToPreviewText() {
  TContextRule* rule = SelectedRule();
  if (!rule) return QString();
  QString text;
  AddBackTrackNames(text, rule->BackTrack());
  for (const TGlyphClass* input : rule->Input()) AddNames(text, input);
  for (const TGlyphClass* ahead : rule->LookAhead()) AddNames(text, ahead);
  return text;
}

// ---- reverse chaining

TGSUBRevChainingContextLookupSub* TActiveGSUBReverseData::SubTable() const {
  return Lookup() ? dynamic_cast<TGSUBRevChainingContextLookupSub*>(LookupSub()) : nullptr;
}

// A reverse chaining subtable has a single rule, so there is no rule index; these accessors need
// only SubTable to be non-null.
TGlyphClassReferenceList& TActiveGSUBReverseData::BackTrack() const { return SubTable()->Rule().BackTrack(); }
TGlyphClassReferenceList& TActiveGSUBReverseData::LookAhead() const { return SubTable()->Rule().LookAhead(); }
TContextSubstTableList& TActiveGSUBReverseData::SubstTables() const { return SubTable()->Rule().SubstTables(); }

int32_t TActiveGSUBReverseData::SelectedBackTrackReversed() const {
  return SubTable() ? Reversed(fSelectedBackTrack, BackTrack().Count()) : -1;
}

// Same conversion as in the chained editor, but it depends on the subtable rather than on a
// selected rule.
void TActiveGSUBReverseData::SetSelectedBackTrackReversed(int32_t aIndex) {
  fSelectedBackTrack = aIndex < 0 || !SubTable() ? -1 : BackTrack().Count() - 1 - aIndex;
}

void TActiveGSUBReverseData::AddBackTrack(TGlyphClass* aClass) {
  // Index 0 is the place next to the input, so the new class appears last in the shown list.
  BackTrack().Insert(0, aClass);
  fSelectedBackTrack = 0;
  ForceRebuildListBoxes();
}

void TActiveGSUBReverseData::AddLookAhead(TGlyphClass* aClass) {
  AppendSelect(LookAhead(), aClass, fSelectedLookAhead);
  ForceRebuildListBoxes();
}

void TActiveGSUBReverseData::AddSubstTable(TAbstractFeatureSetLookup* aLookup) {
  SubstTables().Add(aLookup, 0);
  fSelectedSubstTable = SubstTables().Count() - 1;
  Require(TRevChainedContextDataChange::rccdcUpdateRefCounters);
  ForceRebuildListBoxes();
  ForceInvalidateTree();
}

void TActiveGSUBReverseData::Deleted() {
  ForceRebuildListBoxes();
  ForceInvalidateTree();
}

void TActiveGSUBReverseData::DeleteBackTrack() {
  if (DeleteSelected(BackTrack(), fSelectedBackTrack)) Deleted();
}
void TActiveGSUBReverseData::DeleteLookAhead() {
  if (DeleteSelected(LookAhead(), fSelectedLookAhead)) Deleted();
}
void TActiveGSUBReverseData::DeleteSubstTable() {
  if (!DeleteSelected(SubstTables(), fSelectedSubstTable)) return;
  // The removed record referred to a lookup, so the reference counters have to follow.
  Require(TRevChainedContextDataChange::rccdcUpdateRefCounters);
  Deleted();
}

void TActiveGSUBReverseData::MoveLookahead(int32_t aIndex, bool aMoveUp) {
  MoveOne(LookAhead(), aIndex, aMoveUp, fSelectedLookAhead);
  ForceRebuildListBoxes();
}
void TActiveGSUBReverseData::MoveSubst(int32_t aIndex, bool aMoveUp) {
  MoveOne(SubstTables(), aIndex, aMoveUp, fSelectedSubstTable);
  ForceRebuildListBoxes();
}
void TActiveGSUBReverseData::MoveSelectedBacktrack(bool aMoveUp) {
  // Inverted as in the chained editor: up on the page is a higher stored index. Without a
  // selection MoveOne changes nothing.
  MoveOne(BackTrack(), fSelectedBackTrack, !aMoveUp, fSelectedBackTrack);
  ForceRebuildListBoxes();
}

void TActiveGSUBReverseData::SubstTablesChanged() {
  fSelectedSubstTable = -1;
  Require(TRevChainedContextDataChange::rccdcUpdateRefCounters);
  ForceRebuildListBoxes();
  ForceInvalidateTree();
}

void TActiveGSUBReverseData::ClearChanges() {
  TActiveData::ClearChanges();
  fRequiredAdditionalUpdatesUI = {};
}

void TActiveGSUBReverseData::Init() {
  TActiveData::Init();
  ForceRebuildListBoxes();
  // Reset before the subtable check, so a lookup of another kind leaves no old selection behind.
  fSelectedBackTrack = fSelectedLookAhead = fSelectedSubstTable = -1;
  if (!SubTable()) return;
  if (BackTrack().Count() > 0) fSelectedBackTrack = 0;
  if (LookAhead().Count() > 0) fSelectedLookAhead = 0;
  if (SubstTables().Count() > 0) fSelectedSubstTable = 0;
}

// The rule has no input list of its own, so only the first nested record, its first subtable,
// first item and first input class are consulted. If any of these is absent or of another kind,
// the input is left out and the context is still shown. Backtrack b, a, nested input f and
// lookahead c give "/a/b/f/c".
QString TActiveGSUBReverseData::SelectionToPreviewText() {
  TGSUBRevChainingContextLookupSub* sub = SubTable();
  if (!sub) return QString();
  QString text;
  AddBackTrackNames(text, BackTrack());
  // The input glyph comes from the nested single substitution.
  if (SubstTables().Count() > 0)
    if (auto* single = dynamic_cast<TGSUBSingleLookup*>(SubstTables().First()->Table);
        single && single->SubTables().Count() > 0)
      if (auto* first = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(single->SubTables().Items(0));
          first && first->Items().Count() > 0 && first->Items().First()->Input().Count() > 0)
        AddNames(text, first->Items().First()->Input().First());
  for (const TGlyphClass* ahead : LookAhead()) AddNames(text, ahead);
  return text;
}

}  // namespace qm
