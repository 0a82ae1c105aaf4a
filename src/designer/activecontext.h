#pragma once
// The editors behind the designer's context pages: one for context and
// chained-context subtables of both tables (a list of rules, each with a
// backtrack, input and lookahead class list and nested lookup records, and
// the subtable's three exclusion lists), one for the single rule of a
// reverse chaining subtable. The backtrack is stored nearest first, as in
// OpenType, and shown in text order: the page uses the reversed index.
#include "designer/activedata.h"

namespace qm {

class TAbstractContextBaseLookupSub;
class TContextRule;
class TContextSubstTableList;
class TGSUBRevChainingContextLookupSub;
class TGlyphClassReferenceList;

enum class TChainedContextDataChange : uint8_t { ccdcUpdateRefCounters, ccdcRebuildListBoxes };
QM_ENUM_LAST(TChainedContextDataChange, ccdcRebuildListBoxes)
using TChainedContextDataChanges = TEnumSet<TChainedContextDataChange>;

enum class TRevChainedContextDataChange : uint8_t { rccdcRebuildListBoxes, rccdcUpdateRefCounters };
QM_ENUM_LAST(TRevChainedContextDataChange, rccdcUpdateRefCounters)
using TRevChainedContextDataChanges = TEnumSet<TRevChainedContextDataChange>;

class TActiveChainedContextData : public TActiveData {
 public:
  explicit TActiveChainedContextData(TBaseLayer* aLayer) : TActiveData(aLayer) {}

  TChainedContextDataChanges RequiredAdditionalUpdatesUI() const { return fRequiredAdditionalUpdatesUI; }
  TAbstractContextBaseLookupSub* SubTable() const;
  // Nil for a negative index (or one the subtable lacks).
  TContextRule* SelectedRule() const;
  int32_t SelectedRuleIndex() const { return fSelectedRuleIndex; }
  void SetSelectedRuleIndex(int32_t aIndex);
  // Only while a rule is selected.
  TGlyphClassReferenceList& BackTrack() const;
  TGlyphClassReferenceList& Input() const;
  TGlyphClassReferenceList& LookAhead() const;
  TContextSubstTableList& SubstTables() const;
  TGlyphClassReferenceList& BackTrackExcl() const;
  TGlyphClassReferenceList& InputExcl() const;
  TGlyphClassReferenceList& LookAheadExcl() const;

  int32_t SelectedBackTrack() const { return fSelectedBackTrack; }
  int32_t SelectedBackTrackReversed() const;
  void SetSelectedBackTrackReversed(int32_t aIndex);
  int32_t SelectedBackTrackExcl() const { return fSelectedBackTrackExcl; }
  void SetSelectedBackTrackExcl(int32_t aIndex) { fSelectedBackTrackExcl = aIndex; }
  int32_t SelectedInput() const { return fSelectedInput; }
  void SetSelectedInput(int32_t aIndex) { fSelectedInput = aIndex; }
  int32_t SelectedInputExcl() const { return fSelectedInputExcl; }
  void SetSelectedInputExcl(int32_t aIndex) { fSelectedInputExcl = aIndex; }
  int32_t SelectedLookAhead() const { return fSelectedLookAhead; }
  void SetSelectedLookAhead(int32_t aIndex) { fSelectedLookAhead = aIndex; }
  int32_t SelectedLookAheadExcl() const { return fSelectedLookAheadExcl; }
  void SetSelectedLookAheadExcl(int32_t aIndex) { fSelectedLookAheadExcl = aIndex; }
  int32_t SelectedSubstTable() const { return fSelectedSubstTable; }
  void SetSelectedSubstTable(int32_t aIndex) { fSelectedSubstTable = aIndex; }
  // The selected nested record's place in the input; -1 without one.
  int32_t Sequence() const;
  void SetSequence(int32_t aSequence);

  void AddBackTrack(TGlyphClass* aClass);
  void AddInput(TGlyphClass* aClass);
  void AddLookAhead(TGlyphClass* aClass);
  void AddBackTrackExcl(TGlyphClass* aClass);
  void AddInputExcl(TGlyphClass* aClass);
  void AddLookAheadExcl(TGlyphClass* aClass);
  void AddSubstTable(TAbstractFeatureSetLookup* aLookup);
  void DeleteBackTrack();
  void DeleteBackTrackExcl();
  void DeleteInput();
  void DeleteInputExcl();
  void DeleteLookAhead();
  void DeleteLookAheadExcl();
  void DeleteSubstTable();
  void MoveInput(int32_t aIndex, bool aMoveUp);
  void MoveLookahead(int32_t aIndex, bool aMoveUp);
  void MoveSubst(int32_t aIndex, bool aMoveUp);
  // In text order: up is one stored place further from the input.
  void MoveSelectedBacktrack(bool aMoveUp);
  void SubstTablesChanged();
  void ForceRebuildListBoxes() { fRequiredAdditionalUpdatesUI.Include(TChainedContextDataChange::ccdcRebuildListBoxes); }

  void ClearChanges() override;
  void Init() override;
  QString SelectionToPreviewText() override;

 private:
  void Require(TChainedContextDataChange aChange) { fRequiredAdditionalUpdatesUI.Include(aChange); }
  void Deleted();

  TChainedContextDataChanges fRequiredAdditionalUpdatesUI;
  int32_t fSelectedRuleIndex = -1;
  int32_t fSelectedBackTrack = -1, fSelectedBackTrackExcl = -1, fSelectedInput = -1, fSelectedInputExcl = -1,
          fSelectedLookAhead = -1, fSelectedLookAheadExcl = -1, fSelectedSubstTable = -1;
};

class TActiveGSUBReverseData : public TActiveData {
 public:
  explicit TActiveGSUBReverseData(TBaseLayer* aLayer) : TActiveData(aLayer) {}

  TRevChainedContextDataChanges RequiredAdditionalUpdatesUI() const { return fRequiredAdditionalUpdatesUI; }
  TGSUBRevChainingContextLookupSub* SubTable() const;
  // The subtable's rule's lists; only with a subtable.
  TGlyphClassReferenceList& BackTrack() const;
  TGlyphClassReferenceList& LookAhead() const;
  TContextSubstTableList& SubstTables() const;
  int32_t SelectedBackTrackReversed() const;
  void SetSelectedBackTrackReversed(int32_t aIndex);
  int32_t SelectedLookAhead() const { return fSelectedLookAhead; }
  void SetSelectedLookAhead(int32_t aIndex) { fSelectedLookAhead = aIndex; }
  int32_t SelectedSubstTable() const { return fSelectedSubstTable; }
  void SetSelectedSubstTable(int32_t aIndex) { fSelectedSubstTable = aIndex; }

  void AddBackTrack(TGlyphClass* aClass);
  void AddLookAhead(TGlyphClass* aClass);
  void AddSubstTable(TAbstractFeatureSetLookup* aLookup);
  void DeleteBackTrack();
  void DeleteLookAhead();
  void DeleteSubstTable();
  void MoveLookahead(int32_t aIndex, bool aMoveUp);
  void MoveSubst(int32_t aIndex, bool aMoveUp);
  void MoveSelectedBacktrack(bool aMoveUp);
  void SubstTablesChanged();
  void ForceRebuildListBoxes() {
    fRequiredAdditionalUpdatesUI.Include(TRevChainedContextDataChange::rccdcRebuildListBoxes);
  }

  void ClearChanges() override;
  void Init() override;
  QString SelectionToPreviewText() override;

 private:
  void Require(TRevChainedContextDataChange aChange) { fRequiredAdditionalUpdatesUI.Include(aChange); }
  void Deleted();

  TRevChainedContextDataChanges fRequiredAdditionalUpdatesUI;
  int32_t fSelectedBackTrack = -1, fSelectedLookAhead = -1, fSelectedSubstTable = -1;
};

}  // namespace qm
