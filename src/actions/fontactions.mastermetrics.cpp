/*
 * Replaces font-wide blocks of metrics, each as one undoable step. The perform methods take a byte
 * image of their block, write it to the undo stream, make the change and take the image again;
 * equal images mark the step as having changed nothing. The undo methods write the present state
 * in the same layout before they load the old one, so what they write can be loaded in turn.
 * Values of the primary masters are stored without a master index or count, so saving and loading
 * must walk the same masters in the same order.
 */
#include "actions/fontactions.mastermetrics.h"

#include <array>

#include "document/fontcontainer.gasp.h"
#include "document/fontcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"

namespace qm {

namespace {

// The order of this list is what ties stored values to their masters, because the records name
// none. The pointers are borrowed from the font.
std::vector<TFontMaster*> PrimaryMasters(TFontContainer& aFont) {
  std::vector<TFontMaster*> result;
  TFontMasters& masters = aFont.FontMasters();
  for (int i = 0; i < masters.Count(); ++i)
    if (masters.Items(i)->IsPrimary()) result.push_back(masters.Items(i));
  return result;
}

// Metrics come first and extended metrics second for a master; TActionFontMastersCalc::UndoFont
// reads them in that order, so the two must change together.
void SaveMastersMetrics(TFontContainer& aFont, TStream& aStream) {
  for (TFontMaster* master : PrimaryMasters(aFont)) {
    master->Metrics().SaveToProjectStream(aStream);
    master->MetricsEx().SaveToProjectStream(aStream);
  }
}

// Adds no length in front: the loader finds the end of the block from the block's own layout.
void WriteBytes(TStream& aStream, const TMemoryStream& aRecord) {
  aStream.WriteBuffer(aRecord.Bytes().constData(), aRecord.Bytes().size());
}

}  // namespace

// ---- masters' metrics

QString TActionFontMastersCalc::GetName() const {
  if (!fName.isEmpty()) return fName;
  return QStringLiteral("Calculate ") + CalcPropertyName(CalcProperty);
}

void TActionFontMastersCalc::PerformFont(TStream& aStream) {
  // Built in memory because the image is needed twice, as the undo record and for the comparison
  // after the calculation.
  TMemoryStream before;
  SaveMastersMetrics(*fFontContainer, before);
  WriteBytes(aStream, before);
  switch (CalcProperty) {
    case TCalcProperty::cpMetricsHorizontal: fFontContainer->PerformMetricsHorizontal(); break;
    case TCalcProperty::cpMetricsCapx: fFontContainer->PerformMetricsCapx(); break;
    case TCalcProperty::cpMetricsAdditional: fFontContainer->AutoCalcAdditionalMetrics(); break;
  }
  // Metrics that already held the calculated values: nothing to undo.
  TMemoryStream after;
  SaveMastersMetrics(*fFontContainer, after);
  SetChangedNothing(after.Bytes() == before.Bytes());
  fFontContainer->FontMasters().InvalidateInstance();
  fFontContainer->FontSettingsChanged();
}

void TActionFontMastersCalc::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  for (TFontMaster* master : PrimaryMasters(*fFontContainer)) {
    // The old values overwrite the master's present ones, so both blocks have to be written out
    // before the first load.
    master->Metrics().SaveToProjectStream(aStreamOut);
    master->MetricsEx().SaveToProjectStream(aStreamOut);
    master->Metrics().LoadFromProjectStream(aStreamIn);
    master->MetricsEx().LoadFromProjectStream(aStreamIn);
  }
  fFontContainer->FontMasters().InvalidateInstance();
  fFontContainer->FontSettingsChanged();
}

// ---- alignment zones and stems

QString TActionAlignmentMetricsChange::GetName() const {
  if (!fName.isEmpty()) return fName;
  return Caption.isEmpty() ? QStringLiteral("Change Alignment Metrics") : Caption;
}

void TActionAlignmentMetricsChange::PerformFont(TStream& aStream) {
  TMemoryStream before;
  fFontContainer->AlignmentMetrics().SaveToUndoStream(before);
  WriteBytes(aStream, before);
  // With no new metrics the block stays as it was, both images match and the step counts as no
  // change.
  if (NewMetrics) fFontContainer->AlignmentMetrics().Assign(NewMetrics);
  // The dialog closed with the zones as they were: no step.
  TMemoryStream after;
  fFontContainer->AlignmentMetrics().SaveToUndoStream(after);
  SetChangedNothing(after.Bytes() == before.Bytes());
  fFontContainer->FontMasters().InvalidateInstance();
  fFontContainer->FontSettingsChanged();
}

void TActionAlignmentMetricsChange::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  fFontContainer->AlignmentMetrics().SaveToUndoStream(aStreamOut);
  fFontContainer->AlignmentMetrics().LoadFromUndoStream(aStreamIn);
  fFontContainer->FontMasters().InvalidateInstance();
  fFontContainer->FontSettingsChanged();
}

QString TActionStemsChange::GetName() const {
  if (!fName.isEmpty()) return fName;
  return Caption.isEmpty() ? QStringLiteral("Change Stems") : Caption;
}

void TActionStemsChange::PerformFont(TStream& aStream) {
  TMemoryStream before;
  fFontContainer->Stems().SaveToUndoStream(before);
  WriteBytes(aStream, before);
  // A null NewStems leaves the two images equal, as with the alignment zones.
  if (NewStems) fFontContainer->Stems().Assign(NewStems);
  TMemoryStream after;
  fFontContainer->Stems().SaveToUndoStream(after);
  SetChangedNothing(after.Bytes() == before.Bytes());
  fFontContainer->FontSettingsChanged();
}

void TActionStemsChange::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  fFontContainer->Stems().SaveToUndoStream(aStreamOut);
  fFontContainer->Stems().LoadFromUndoStream(aStreamIn);
  fFontContainer->FontSettingsChanged();
}

// ---- gasp ranges

void TActionFontMastersGaspRange::SaveGaspState(TStream& aStream) {
  // Ranges first, then the limits, as LoadGaspState expects. Two primary masters with ten limits
  // of four bytes add 80 bytes after the ranges.
  fFontContainer->GaspRanges().SaveToStream(aStream);
  for (TFontMaster* master : PrimaryMasters(*fFontContainer))
    for (int i = 0; i < TGaspRanges::cMasterLimits; ++i) WriteUInt32(aStream, uint32_t(master->Metrics().GetGasp(i)));
}

// The number of limits to read comes from the primary masters the font has now, so a record fits
// only the set of masters it was saved with.
void TActionFontMastersGaspRange::LoadGaspState(TStream& aStream) {
  const std::vector<TFontMaster*> masters = PrimaryMasters(*fFontContainer);
  TGaspRanges ranges;
  ranges.LoadFromStream(aStream);
  // Every limit is read before any changes: a short record changes nothing.
  std::vector<std::array<int32_t, TGaspRanges::cMasterLimits>> limits(masters.size());
  for (auto& master : limits)
    for (int32_t& limit : master) limit = int32_t(ReadUInt32(aStream));
  fFontContainer->GaspRanges().Assign(ranges);
  for (size_t m = 0; m < masters.size(); ++m)
    for (int i = 0; i < TGaspRanges::cMasterLimits; ++i) masters[m]->Metrics().SetGasp(i, limits[m][size_t(i)]);
}

// Sets the limit of the range at aIndex, sorts the ranges and reorders the masters' limits to
// match. A new range gives its limit to all primary masters, a changed one only to the selected
// ones.
void TActionFontMastersGaspRange::SetRangeLimit(int32_t aIndex, int32_t aLimit, bool aIsNew) {
  TGaspRanges& ranges = fFontContainer->GaspRanges();
  TFontMaster* defaultMaster = fFontContainer->FontMasters().DefaultMaster();
  // The range's own limit goes with the default master: changing another master alone leaves it,
  // and so the sort order, untouched.
  if (aIsNew || (defaultMaster && defaultMaster->Selected())) ranges.Get(aIndex)->RangeMaxPPEM = aLimit;
  const std::vector<TFontMaster*> masters = PrimaryMasters(*fFontContainer);
  for (TFontMaster* master : masters)
    if ((aIsNew || master->Selected()) && aIndex < TGaspRanges::cMasterLimits) master->Metrics().SetGasp(aIndex, aLimit);
  ranges.SortRangesByLimit();
  // The masters' limits follow their ranges to the new positions.
  for (TFontMaster* master : masters) {
    // A snapshot is needed because the limits are rewritten in place. Limits 8, 65535, 20 whose
    // ranges sort to Index 0, 2, 1 become 8, 20, 65535.
    std::array<int32_t, TGaspRanges::cMasterLimits> copy{};
    for (int i = 0; i < TGaspRanges::cMasterLimits; ++i) copy[size_t(i)] = master->Metrics().GetGasp(i);
    for (int32_t p = 0; p < ranges.Count() && p < TGaspRanges::cMasterLimits; ++p) {
      const int32_t from = ranges.Get(p)->Index;
      // Index is read as the range's position before the sort. A range coming from position 10 or
      // later had no limit in the masters, so its new slot gets 0.
      master->Metrics().SetGasp(p, from >= 0 && from < TGaspRanges::cMasterLimits ? copy[size_t(from)] : 0);
    }
  }
}

// Adding is not followed by this call, but a change or a delete can leave a range with a lower
// limit at the end, which is then raised to 65535.
void TActionFontMastersGaspRange::CloseLastRange() {
  TGaspRanges& ranges = fFontContainer->GaspRanges();
  if (ranges.IsEmpty()) return;
  ranges.Get(ranges.Count() - 1)->RangeMaxPPEM = 65535;
  // With eleven or more ranges the last one has no slot in the masters.
  if (ranges.Count() <= TGaspRanges::cMasterLimits)
    for (TFontMaster* master : PrimaryMasters(*fFontContainer)) master->Metrics().SetGasp(ranges.Count() - 1, 65535);
}

// Removes the range and moves the masters' later limits down one slot: deleting index 7 copies
// slot 8 to 7 and slot 9 to 8.
void TActionFontMastersGaspRange::DeleteRangeAt(int32_t aIndex) {
  fFontContainer->GaspRanges().Delete(aIndex);
  if (aIndex >= TGaspRanges::cMasterLimits - 1) return;
  for (TFontMaster* master : PrimaryMasters(*fFontContainer)) {
    TVariationMetrics& metrics = master->Metrics();
    for (int k = aIndex; k < TGaspRanges::cMasterLimits - 1; ++k) metrics.SetGasp(k, metrics.GetGasp(k + 1));
  }
}

void TActionFontMastersGaspRange::PerformFont(TStream& aStream) {
  TGaspRanges& ranges = fFontContainer->GaspRanges();
  if (RangeAction == TRangeAction::raChange) ranges.Get(RangeIndex);  // refused before anything is written
  TMemoryStream before;
  SaveGaspState(before);
  WriteBytes(aStream, before);
  switch (RangeAction) {
    case TRangeAction::raAdd:
      ranges.ClearSelection();
      ranges.AddGaspRange(RangeMaxPPEM, RangeGaspBehavior)->Selected = true;
      // The new range is addressed as the last one, before the sort inside this call moves it to
      // its place.
      SetRangeLimit(ranges.Count() - 1, RangeMaxPPEM, true);
      break;
    case TRangeAction::raChange:
      // The behavior is set before the limit, because SetRangeLimit sorts and RangeIndex may then
      // point at another range.
      ranges.Get(RangeIndex)->RangeGaspBehavior = RangeGaspBehavior;
      SetRangeLimit(RangeIndex, RangeMaxPPEM, false);
      CloseLastRange();
      break;
    case TRangeAction::raDelete:
      // Runs from the end so that a deletion does not shift the positions still to be visited.
      for (int32_t i = ranges.Count() - 1; i >= 0; --i)
        if (ranges.Get(i)->Selected) DeleteRangeAt(i);
      CloseLastRange();
      break;
    case TRangeAction::raGenerate:
      ranges.Clear();
      UpdateGasp(*fFontContainer);
      break;
  }
  // A delete with no range selected, or ranges generated as they were: no step.
  TMemoryStream after;
  SaveGaspState(after);
  SetChangedNothing(after.Bytes() == before.Bytes());
  fFontContainer->FontMasters().InvalidateInstance();
  fFontContainer->FontSettingsChanged();
}

void TActionFontMastersGaspRange::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  SaveGaspState(aStreamOut);
  LoadGaspState(aStreamIn);
  // The record holds limits and flags but no selection, so the reloaded ranges start with none
  // selected.
  fFontContainer->GaspRanges().ClearSelection();
  fFontContainer->FontMasters().InvalidateInstance();
  fFontContainer->FontSettingsChanged();
}

}  // namespace qm
