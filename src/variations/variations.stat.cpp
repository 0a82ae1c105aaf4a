/*
 * Edits, trims, names and streams the STAT axis value records and the elided fallback name. A
 * record's pairs point at axes they do not own, while the streams hold axis list positions, so the
 * axes must already stand at those positions when records are loaded. Name IDs are not part of the
 * project data: AddToName assigns them, and ProcessNaming then uses them to route name strings
 * back to their records. For an axis deletion, the undo methods save the records on marked axes
 * with their positions and later insert them again.
 */
#include "variations/variations.stat.h"

#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/namelist.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "variations/variations.axes.h"

namespace qm {

namespace {

// Flags, format, the name count, the range, the linked value and the pair count.
constexpr int64_t kMinStatRecordBytes = 1 + 1 + 2 + 4 + 4 + 4 + 8 + 4;

// Only a version newer than the current one is refused; older ones pass, and the loaders adapt to
// them.
void CheckVersion(uint32_t aVersion, int64_t aPosition, uint32_t aCurrent, const char* aWhat) {
  if (aVersion > aCurrent)
    throw EReadError(Format(QStringLiteral("Unsupported %s version %d at position %d"),
                            {QString::fromLatin1(aWhat), int64_t(aVersion), aPosition}));
}

}  // namespace

// ---------------------------------------------------------------------------
// TAxisCombinations

TAxisItem* TAxisCombinations::AddAxisValue(TVariationAxis* aAxis, double aValue) {
  return Add(std::make_unique<TAxisItem>(aAxis, aValue));
}

void TAxisCombinations::Assign(const TAxisCombinations& aSource) {
  if (&aSource == this) return;
  Clear();
  // Pairs are rebound by list position, so a copy between two documents never points at the
  // source's axes. This needs both axis lists to be in the same order. Selection is not carried
  // over, since each pair is made anew.
  for (const auto& item : aSource) AddAxisValue(fVariationAxes.Items(item->axis->ItemIndex()), item->value);
}

TAxisItem* TAxisCombinations::FindByTag(const TTag& aTag) const {
  for (const auto& item : fItems)
    if (item->axis && SameTag(item->axis->AxisTag, aTag)) return item.get();
  return nullptr;
}

// Matches by tag, not by pointer: a pair that is found keeps its own axis and changes only its
// value, so repeated calls for one tag do not add duplicates.
void TAxisCombinations::ForceAxisValue(TVariationAxis* aAxis, double aValue) {
  if (TAxisItem* item = FindByTag(aAxis->AxisTag))
    item->value = aValue;
  else
    AddAxisValue(aAxis, aValue);
}

// Compares axis pointers, so unlike FindByTag it does not match another axis object with the same
// tag.
bool TAxisCombinations::IncludesAxis(const TVariationAxis* aAxis) const {
  for (const auto& item : fItems)
    if (item->axis == aAxis) return true;
  return false;
}

void TAxisCombinations::ClearSelection() {
  for (const auto& item : fItems) item->SetSelected(false);
}

void TAxisCombinations::SyncSelection(TIntegerList& aSelection, bool aToList) {
  if (aToList) {
    aSelection.Clear();
    for (int i = 0; i < Count(); ++i)
      if (Items(i)->Selected()) aSelection.Add(i);
  } else {
    // Clearing first makes the given list the whole selection rather than an addition to it. Its
    // entries must be positions in this list.
    ClearSelection();
    for (int32_t index : aSelection) Items(index)->SetSelected(true);
  }
}

void TAxisCombinations::SaveToProjectStream(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (const auto& item : fItems) {
    WriteUInt32(aStream, static_cast<uint32_t>(item->axis->ItemIndex()));
    WriteDouble(aStream, item->value);
  }
}

void TAxisCombinations::LoadFromProjectStream(TStream& aStream) {
  Clear();
  const uint32_t count = ReadUInt32(aStream);
  // A pair takes 12 bytes, a 4-byte axis position and an 8-byte value. Checking the total first
  // makes a corrupt count fail before any pair is created: 1000 pairs need 12000 bytes left.
  aStream.RequireRemaining(12 * static_cast<int64_t>(count), "axis combination");
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t axisIndex = ReadUInt32(aStream);
    const double value = ReadDouble(aStream);
    // A position above INT32_MAX would turn negative in the cast to int, so it is capped first.
    AddAxisValue(fVariationAxes.Items(static_cast<int>(std::min<uint32_t>(axisIndex, INT32_MAX))), value);
  }
}

void TAxisCombinations::LoadFromStream(TStream& aStream, int aCount, TVariationAxes& aAxes) {
  Clear();
  // Here a pair takes 6 bytes: a 2-byte index and a 4-byte fixed value. A negative count asks for
  // no bytes and reads no pairs.
  aStream.RequireRemaining(6 * static_cast<int64_t>(std::max(aCount, 0)), "axis value records");
  for (int i = 0; i < aCount; ++i) {
    const uint16_t axisIndex = ReadUInt16BE(aStream);
    const double value = FixedRecToDouble(ReadFixedRecBE(aStream));
    // The index is resolved in the axis list passed in, not in the list this object was built
    // with.
    AddAxisValue(aAxes.Items(axisIndex), value);
  }
}

// ---------------------------------------------------------------------------
// TStatAxisValue

uint16_t TStatAxisValue::Flags() const { return uint16_t((fOlderSiblingFont ? 1 : 0) | (fElidable ? 2 : 0)); }

// Replaces both flags at once: 3 sets both, 2 leaves only elidable, and 4 clears both because its
// bit is ignored.
void TStatAxisValue::SetFlags(uint16_t aValue) {
  fOlderSiblingFont = (aValue & 1) != 0;
  fElidable = (aValue & 2) != 0;
}

// The name ID, item index and selection stay the target's own; AddToName gives the record its name
// ID.
void TStatAxisValue::Assign(const TStatAxisValue& aSource) {
  if (&aSource == this) return;
  fOlderSiblingFont = aSource.fOlderSiblingFont;
  fElidable = aSource.fElidable;
  format = aSource.format;
  ValueNames.Assign(aSource.ValueNames);
  rangeMinValue = aSource.rangeMinValue;
  rangeMaxValue = aSource.rangeMaxValue;
  linkedValue = aSource.linkedValue;
  axisCombinations.Assign(aSource.axisCombinations);
}

bool TStatAxisValue::ContainsAxis(int aAxisItemIndex) const {
  for (const auto& item : axisCombinations)
    if (item->axis->ItemIndex() == aAxisItemIndex) return true;
  return false;
}

bool TStatAxisValue::ContainsAxisMarkedForDeletion() const {
  for (const auto& item : axisCombinations)
    if (item->axis->MarkedForDeletion()) return true;
  return false;
}

// Only a record with exactly one pair can match, because a single value says nothing about a
// location on several axes.
bool TStatAxisValue::InRange(double aValue) const {
  if (axisCombinations.Count() != 1) return false;
  const double v = axisCombinations[0]->value;
  switch (format) {
    case 1:
    // The linked value plays no part in the match.
    case 3: return SameValueStrict(v, aValue);
    case 2: {
      // The two extreme fixed values mean an open end, so they are tested before the bounds are
      // compared as numbers. Closed ends are inclusive: a range of 350 to 450 matches both 350 and
      // 450, and with an open top it also matches 900.
      const bool noMin = FixedRecIsMin(rangeMinValue), noMax = FixedRecIsMax(rangeMaxValue);
      const double lo = FixedRecToDouble(rangeMinValue), hi = FixedRecToDouble(rangeMaxValue);
      if (noMin) return noMax || aValue <= hi;
      if (noMax) return aValue >= lo;
      return lo <= aValue && aValue <= hi;
    }
    default: return false;
  }
}

bool TStatAxisValue::SubSet(const TVarCoordinates& aMin, const TVarCoordinates& aMax) {
  if (axisCombinations.Count() == 1) {
    const TAxisItem* item = axisCombinations[0];
    // An unused axis sets no limit, so its record is kept and its location index is not looked up.
    if (!item->axis->axisUsed) return true;
    const int k = item->axis->LocationIndex();
    const double lo = aMin.Items(k), hi = aMax.Items(k);
    switch (format) {
      case 1:
      case 3: return !(GreaterValue(item->value, hi) || LessValue(item->value, lo));
      case 2: {
        // An open end stays open instead of being cut to the limit. With limits 300 to 500, a
        // range of 200 to 350 becomes 300 to 350. A range of 600 to 700 is dropped here, as its
        // minimum stays at 600, above 500; one of 100 to 200 is dropped below, as its maximum
        // stays at 200, under 300.
        if (!FixedRecIsMin(rangeMinValue)) {
          const double newMin = std::max(FixedRecToDouble(rangeMinValue), lo);
          DoubleToFixedRec(rangeMinValue, newMin);
          if (GreaterValue(newMin, hi)) return false;
        }
        if (FixedRecIsMax(rangeMaxValue)) return true;
        const double newMax = std::min(FixedRecToDouble(rangeMaxValue), hi);
        DoubleToFixedRec(rangeMaxValue, newMax);
        return !LessValue(newMax, lo);
      }
      default: return true;
    }
  }
  if (format != 4) return true;
  // A record with several pairs is kept or dropped whole, without trimming: one used axis outside
  // its limits is enough to drop it, even if the other pairs fit.
  for (const auto& item : axisCombinations) {
    if (!item->axis->axisUsed) continue;
    const int k = item->axis->LocationIndex();
    if (GreaterValue(item->value, aMax.Items(k)) || LessValue(item->value, aMin.Items(k))) return false;
  }
  return true;
}

bool TStatAxisValue::ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString) {
  if (aNameID != valueNameID) return false;
  ValueNames.ForceName(aLanguageID, aNameString);
  return true;
}

QString TStatAxisValue::FlagsToString() const {
  if (fOlderSiblingFont && fElidable) return QStringLiteral("Older sibling & Elided");
  if (fOlderSiblingFont) return QStringLiteral("Older sibling");
  if (fElidable) return QStringLiteral("Elided");
  return QString();
}

QString TStatAxisValue::FormatToString() const {
  switch (format) {
    case 1: return QStringLiteral("Value");
    case 2: return QStringLiteral("Range");
    case 3: return QStringLiteral("Linked");
    case 4: return QStringLiteral("Multiple");
    default: return QStringLiteral("Unknown");
  }
}

QString TStatAxisValue::LinkedToString() const {
  return format == 3 ? FloatToStrLocal(linkedValue, true) : QString();
}

QString TStatAxisValue::ValuesToString() const {
  QString text;
  for (const auto& item : axisCombinations)
    text += TagToString(item->axis->AxisTag) + QLatin1Char(' ') + FloatToStrLocal(item->value, true) +
            QLatin1Char(' ');
  if (format == 2)
    text += QLatin1Char('[') + rangeMinValue.ToStringUI() + QStringLiteral(" - ") + rangeMaxValue.ToStringUI() +
            QLatin1Char(']');
  // Each pair ends in a space that separates it from what follows; the trim removes the one left
  // at the end.
  return Trim(text);
}

// The order and widths here are the file format, and LoadFromProjectStream must read them in the
// same sequence. Undo data uses this layout too, so a change affects both.
void TStatAxisValue::SaveToProjectStream(TStream& aStream) const {
  WriteBoolean(aStream, fOlderSiblingFont);
  WriteBoolean(aStream, fElidable);
  WriteUInt16BE(aStream, format);
  ValueNames.SaveToStream(aStream);
  WriteFixedRecBE(aStream, rangeMinValue);
  WriteFixedRecBE(aStream, rangeMaxValue);
  WriteDouble(aStream, linkedValue);
  axisCombinations.SaveToProjectStream(aStream);
}

void TStatAxisValue::LoadFromProjectStream(TStream& aStream, uint32_t aVersion) {
  fOlderSiblingFont = ReadBoolean(aStream);
  fElidable = ReadBoolean(aStream);
  format = ReadUInt16BE(aStream);
  // The flag asks for the older name layout, used by project data before version 2.
  ValueNames.LoadFromStream(aStream, aVersion < 2);
  rangeMinValue = ReadFixedRecBE(aStream);
  rangeMaxValue = ReadFixedRecBE(aStream);
  linkedValue = ReadDouble(aStream);
  axisCombinations.LoadFromProjectStream(aStream);
}

// ---------------------------------------------------------------------------
// TStatAxisValues

TStatAxisValue* TStatAxisValues::AddStatAxisValue() { return Add(std::make_unique<TStatAxisValue>(fVariationAxes)); }

TStatAxisValue* TStatAxisValues::InsertStatAxisValue(int aPosition) {
  return Insert(aPosition, std::make_unique<TStatAxisValue>(fVariationAxes));
}

void TStatAxisValues::Assign(const TStatAxisValues& aSource) {
  if (&aSource == this) return;
  Clear();
  for (const auto& record : aSource) AddStatAxisValue()->Assign(*record);
}

// Drops a record even if the axis is only one of several in its pairs. It must run while the axis
// objects still exist, since the test reads the index from each pair's axis. Going backwards keeps
// the positions still to be visited unchanged by a deletion.
void TStatAxisValues::DeleteVariationAxis(int aAxisItemIndex) {
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->ContainsAxis(aAxisItemIndex)) Delete(i);
}

TStatAxisValue* TStatAxisValues::GetBestValue(const TVariationAxis* aAxis, double aValue) const {
  TStatAxisValue* best = nullptr;
  double bestDistance = 0;
  for (const auto& record : fItems) {
    if (record->axisCombinations.Count() != 1 || record->axisCombinations[0]->axis != aAxis) continue;
    const double distance = std::abs(record->axisCombinations[0]->value - aValue);
    // The strict comparison keeps the earlier record on a tie: for 550, records at 400 and 700 are
    // both 150 away, and the first in the list wins. Range records are judged by their pair's
    // value, not by their bounds. The result is null if no record fits.
    if (!best || distance < bestDistance) {
      best = record.get();
      bestDistance = distance;
    }
  }
  return best;
}

// Records that stay may have had their ranges narrowed in place, so this changes the list's
// content as well as its length.
void TStatAxisValues::SubSet(const TVarCoordinates& aMin, const TVarCoordinates& aMax) {
  for (int i = Count() - 1; i >= 0; --i)
    if (!Items(i)->SubSet(aMin, aMax)) Delete(i);
}

// The item index is a stored copy of the position, so this must run after records are added,
// removed or moved before ItemIndex can be relied on.
void TStatAxisValues::RebuildIds() {
  for (int i = 0; i < Count(); ++i) Items(i)->fItemIndex = i;
}

void TStatAxisValues::ClearSelection() {
  for (const auto& record : fItems) record->fSelected = false;
}

void TStatAxisValues::SyncSelection(TIntegerList& aSelection, bool aToList) {
  if (aToList) {
    aSelection.Clear();
    for (int i = 0; i < Count(); ++i)
      if (Items(i)->fSelected) aSelection.Add(i);
  } else {
    ClearSelection();
    for (int32_t index : aSelection) Items(index)->fSelected = true;
  }
}

TCombinedAxisValueProperties TStatAxisValues::CalcCombinedProperties() const {
  TCombinedAxisValueProperties result;
  result.Init();
  for (const auto& record : fItems) {
    if (!record->fSelected) continue;
    result.fFormat.Add(record->format);
    result.fName.Add(record->ValueNames);
    // A record without pairs adds nothing to the axis and value columns; one with several pairs is
    // represented by its first.
    if (!record->axisCombinations.IsEmpty()) {
      result.fAxisIndex.Add(record->axisCombinations[0]->axis->ItemIndex());
      result.fValueDefault.Add(record->axisCombinations[0]->value);
    }
    result.fValueMin.Add(record->rangeMinValue);
    result.fValueMax.Add(record->rangeMaxValue);
    result.fValueLinked.Add(record->linkedValue);
    result.fElidable.Add(record->fElidable);
    result.fOlderSiblingFont.Add(record->fOlderSiblingFont);
  }
  return result;
}

void TStatAxisValues::SaveToProjectStream(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (const auto& record : fItems) record->SaveToProjectStream(aStream);
}

void TStatAxisValues::LoadFromProjectStream(TStream& aStream, uint32_t aVersion) {
  Clear();
  const uint32_t count = ReadUInt32(aStream);
  // The minimum of 28 bytes is a record with no names and no pairs, so ten records need at least
  // 280 bytes left. The pair count is checked again inside each record.
  aStream.RequireRemaining(kMinStatRecordBytes * static_cast<int64_t>(count), "STAT axis values");
  for (uint32_t i = 0; i < count; ++i) {
    auto record = std::make_unique<TStatAxisValue>(fVariationAxes);
    record->LoadFromProjectStream(aStream, aVersion);
    // Added only once fully read, so a read error leaves no half-filled record in the list, though
    // the records before it remain.
    Add(std::move(record));
  }
}

void TStatAxisValues::SaveToUndoStreamAxis(TStream& aStream) const {
  const int64_t countPosition = aStream.Position();
  // The number of matching records is known only after the loop, so a zero holds its place and is
  // overwritten afterwards. The stream then returns to the end, so that later writes follow the
  // records.
  WriteUInt32(aStream, 0);
  uint32_t count = 0;
  for (int i = 0; i < Count(); ++i) {
    const TStatAxisValue* record = Items(i);
    if (!record->ContainsAxisMarkedForDeletion()) continue;
    // The position in the full list, counted with the other records still present; saving must
    // therefore come before the records are deleted.
    WriteUInt32(aStream, static_cast<uint32_t>(i));
    record->SaveToProjectStream(aStream);
    ++count;
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(countPosition);
  WriteUInt32(aStream, count);
  aStream.SetPosition(end);
}

void TStatAxisValues::LoadFromUndoStreamAxis(TStream& aStream) {
  const uint32_t count = ReadUInt32(aStream);
  // Each entry is a 4-byte position followed by a record, so at least 32 bytes.
  aStream.RequireRemaining((4 + kMinStatRecordBytes) * static_cast<int64_t>(count), "STAT undo");
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t position = ReadUInt32(aStream);
    auto record = std::make_unique<TStatAxisValue>(fVariationAxes);
    // Undo data holds no version of its own; it is written by the current save method and so is
    // read as the current version.
    record->LoadFromProjectStream(aStream, TStyleAttributes::ProjectStreamVersion);
    // Positions were saved in ascending order, so each insertion finds the earlier ones already
    // back. If B and D were taken from A B C D E, inserting B at 1 and then D at 3 into A C E
    // restores the order. The deleted axes must be back in place first, since pairs are resolved
    // by axis position.
    Insert(static_cast<int>(std::min<uint32_t>(position, INT32_MAX)), std::move(record));
  }
}

// ---------------------------------------------------------------------------
// TStyleAttributes

void TStyleAttributes::Assign(const TStyleAttributes& aSource) {
  if (&aSource == this) return;
  StatAxisValues.Assign(aSource.StatAxisValues);
  ElidedFallbackNames.Assign(aSource.ElidedFallbackNames);
}

void TStyleAttributes::AddToName(TNameList& aNameTable) {
  // An empty fallback name is filled in before it is registered, and the filled name stays in
  // these attributes.
  if (ElidedFallbackNames.DefaultName().isEmpty()) ElidedFallbackNames.SetDefaultName(QStringLiteral("Regular"));
  ElidedFallbackNameID = aNameTable.ForceNameString(ElidedFallbackNames, TValidNameIds::vniAll);
  // Overwrites each record's earlier ID, so ProcessNaming matches against the table used last.
  for (const auto& record : StatAxisValues)
    record->valueNameID = aNameTable.ForceNameString(record->ValueNames, TValidNameIds::vniAll);
}

bool TStyleAttributes::ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString) {
  bool applied = false;
  if (aNameID == ElidedFallbackNameID) {
    // Under the record's own language, so one language does not overwrite another.
    ElidedFallbackNames.ForceName(aLanguageID, aNameString);
    applied = true;
  }
  // The search goes on after a match, as several records and the fallback name may share one ID,
  // and each must receive the string.
  for (const auto& record : StatAxisValues)
    if (record->ProcessNaming(aLanguageID, aNameID, aNameString)) applied = true;
  return applied;
}

void TStyleAttributes::SaveToProjectStream(TStream& aStream) const {
  WriteUInt32(aStream, ProjectStreamVersion);
  StatAxisValues.SaveToProjectStream(aStream);
  ElidedFallbackNames.SaveToStream(aStream);
}

void TStyleAttributes::LoadFromProjectStream(TStream& aStream) {
  // Taken before the read, so that the error message gives the place where the version number
  // starts.
  const int64_t versionPosition = aStream.Position();
  const uint32_t version = ReadUInt32(aStream);
  // Checked before anything is replaced, so data from a newer version leaves the present content
  // untouched.
  CheckVersion(version, versionPosition, ProjectStreamVersion, "style attributes");
  StatAxisValues.LoadFromProjectStream(aStream, version);
  ElidedFallbackNames.LoadFromStream(aStream, version < 2);
}

}  // namespace qm
