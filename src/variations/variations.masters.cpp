/*
 * Keeps the list of masters of a variable font: their locations, names, colours and metrics, plus
 * editing, searching and streaming. Each master holds its location twice, as a normalized tuple
 * and as design-space coordinates, and the list's axes convert between the two. A primary master
 * owns its metrics, while an intermediate one gets them by interpolation through the two
 * interpolators cached by the list. These are built on first need and dropped by
 * InvalidateInstance, so a change that affects interpolation has to reach that call. The default
 * master is a plain pointer into the list and must be cleared before its master goes.
 */
#include "variations/variations.masters.h"

#include "variations/variations.interpolators.h"

#include <array>
#include <functional>

#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/lists.integerlist.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.edits.h"
#include "variations/variations.locations.h"

namespace qm {

namespace {

// Fewer initialisers than kPaletteSize would still compile and leave the last entries zero, so
// change both together.
constexpr std::array<TColor, TFontMaster::kPaletteSize> kMasterPalette = {
    0x3040B9, 0x168455, 0xAB3B2A, 0x904AB2, 0x1D9CB1, 0x877D49,
    0x2E76DC, 0x1267A6, 0xB73D5E, 0x30BCE9, 0x24BA9D, 0xDE8350,
};

// Name, primary flag, tuple count, default, visible, locked and colour.
constexpr int64_t kMinMasterRecordBytes = 4 + 1 + 4 + 1 + 1 + 1 + 4;

}  // namespace

// ---------------------------------------------------------------------------
// TFontMaster

TAlphaColor TFontMaster::PaletteColor(int aIndex) {
  // The second modulo brings negative indexes into range, since % keeps the sign in C++: with 12
  // entries, -1 gives -1, then 11, and 13 gives 1.
  const int entry = ((aIndex % kPaletteSize) + kPaletteSize) % kPaletteSize;
  return ColorToOpaqueAlphaColor(kMasterPalette[static_cast<size_t>(entry)]);
}

// Both metrics objects are created for intermediate masters too, so the undo streams and the list
// can dereference them without looking at the layer type.
TFontMaster::TFontMaster(TFontMasters* aOwner)
    : fOwner(aOwner),
      fMetrics(std::make_unique<TVariationMetricsPrimary>(this)),
      fMetricsEx(std::make_unique<TVariationMetricsExPrimary>(this)) {}

TFontMaster::~TFontMaster() = default;

TVariationAxes& TFontMaster::Axes() const {
  if (!fOwner) RaiseError(QStringLiteral("A master outside a master list has no axes"));
  return fOwner->VariationAxes();
}

bool TFontMaster::IsDefault() const { return fOwner && fOwner->DefaultMaster() == this; }

// Copies everything but the owner, the selection and the default role; the last belongs to the
// list, which restores it in its own Assign.
void TFontMaster::Assign(const TFontMaster& aSource) {
  if (&aSource == this) return;
  SetItemIndex(aSource.ItemIndex());
  SetEnabled(aSource.Enabled());
  fLayerType = aSource.fLayerType;
  fName = aSource.fName;
  // The layer type was copied just above, so the source decides here. An intermediate source
  // leaves this master's metrics as they were.
  if (IsPrimary()) {
    fMetrics->Assign(*aSource.fMetrics);
    fMetricsEx->Assign(*aSource.fMetricsEx);
  }
  fNote = aSource.fNote;
  fTuple.Assign(aSource.fTuple);
  fCoordinates.Assign(aSource.fCoordinates);
  fVisible = aSource.fVisible;
  SetLocked(aSource.Locked());
  fColor = aSource.fColor;
}

// Orders by location first; the case-sensitive name only separates masters at the same place.
int TFontMaster::Compare(const TFontMaster& aMaster) const {
  const int c = CompareVarCoordinates(fCoordinates, aMaster.fCoordinates);
  if (c != 0) return c;
  return fName.compare(aMaster.fName, Qt::CaseSensitive);
}

// SetTuple and SetCoordinates each store one form of the location and derive the other through the
// owner's axes, so both raise an error on a master without an owner.
void TFontMaster::SetTuple(const TVarTuple& aTuple) {
  fTuple.Assign(aTuple);
  RecalcCoordinates();
}

void TFontMaster::SetCoordinates(const TVarCoordinates& aCoordinates) {
  fCoordinates.Assign(aCoordinates);
  RecalcTuple();
}

void TFontMaster::RecalcCoordinates() { Axes().SetCoordinates(fCoordinates, fTuple, true); }

void TFontMaster::RecalcTuple() { Axes().SetTuple(fTuple, fCoordinates); }

void TFontMaster::SetNameFromCoordinates() { fName = Axes().DisplayName(fCoordinates); }

// The colour follows the item index, which is current only after the list has run RebuildIds.
void TFontMaster::ForceColor() { fColor = PaletteColor(ItemIndex()); }

// An axis that the location does not name is expected at its default, not ignored. A location
// giving only a weight thus matches no master that is off the default width. Values whose tag
// belongs to no used axis have no influence.
bool TFontMaster::MatchLocation(const TDSLocation& aLocation) const {
  for (const auto& axis : Axes()) {
    if (!axis->axisUsed) continue;
    const TAxisValue* value = aLocation.FindAxis(axis->AxisTag);
    const double expected = value ? axis->AxisValueToDesignSpace(*value) : axis->DesignSpaceDef();
    // Coordinates are stored in single precision while the expected value is a double, hence the
    // loose comparison.
    if (!SameValueLoose(expected, fCoordinates.Items(axis->LocationIndex()))) return false;
  }
  return true;
}

// An upright caret, written exactly as rise 1 and run 0, gets no offset. Intermediate masters are
// passed over because their own metrics are not the ones in use.
void TFontMaster::NormalizeCaret() {
  if (IsPrimary() && fMetrics->CaretSlopeRun == 0 && fMetrics->CaretSlopeRise == 1) fMetrics->CaretOffset = 0;
}

// The field order is the file format and must match LoadFromProjectStream. An intermediate
// master's record ends after the colour, as its metrics are interpolated when needed.
void TFontMaster::SaveToProjectStream(TStream& aStream) const {
  WriteUnicodeString(aStream, fName);
  WriteBoolean(aStream, IsPrimary());
  fTuple.SaveToStreamEx2(aStream);
  fCoordinates.SaveToStreamQM14(aStream);
  WriteBoolean(aStream, IsDefault());
  WriteBoolean(aStream, fVisible);
  WriteBoolean(aStream, Locked());
  WriteFourBytes(aStream, static_cast<int32_t>(fColor));
  if (IsPrimary()) {
    fMetrics->SaveToProjectStream(aStream);
    fMetricsEx->SaveToProjectStream(aStream);
    WriteUnicodeString(aStream, fNote);
  }
}

void TFontMaster::LoadFromProjectStream(TStream& aStream, uint32_t aVersion) {
  fName = ReadUnicodeString(aStream);
  // Read this early because the layer type decides below whether metrics and a note follow.
  fLayerType = ReadBoolean(aStream) ? TLayerType::ltPrimaryMaster : TLayerType::ltIntermediateMaster;
  if (aVersion >= 4)
    fTuple.LoadFromStreamEx2(aStream);
  else
    fTuple.LoadFromStreamExOld(aStream);
  // Streams before version 5 hold no coordinates, so they are computed from the tuple; the owner's
  // axes must already be loaded by then.
  if (aVersion >= 5)
    fCoordinates.LoadFromStreamQM14(aStream);
  else
    RecalcCoordinates();
  // The owner points at this master before the master has joined the list. If a later read throws,
  // the list's loader has to take the pointer back.
  if (ReadBoolean(aStream) && fOwner) fOwner->fDefaultMaster = this;
  fVisible = ReadBoolean(aStream);
  SetLocked(ReadBoolean(aStream));
  fColor = static_cast<TAlphaColor>(ReadFourBytes(aStream));
  if (IsPrimary()) {
    fMetrics->LoadFromProjectStream(aStream);
    // The note came with version 2 and the extended metrics with version 3, yet the note is stored
    // last. A version 2 record therefore has the note directly after the basic metrics.
    if (aVersion >= 3) fMetricsEx->LoadFromProjectStream(aStream);
    if (aVersion >= 2) fNote = ReadUnicodeString(aStream);
  }
}

// Holds the name and metrics whatever the layer type, with no version number. The location is not
// included; tuples have their own undo stream in the list.
void TFontMaster::SaveToUndoStream(TStream& aStream) const {
  WriteUnicodeString(aStream, fName);
  fMetrics->SaveToProjectStream(aStream);
  fMetricsEx->SaveToProjectStream(aStream);
}

void TFontMaster::LoadFromUndoStream(TStream& aStream) {
  fName = ReadUnicodeString(aStream);
  fMetrics->LoadFromProjectStream(aStream);
  fMetricsEx->LoadFromProjectStream(aStream);
}

// ---------------------------------------------------------------------------
// TFontMasters

TFontMasters::TFontMasters(TVariationAxes& aVariationAxes) : fVariationAxes(aVariationAxes) {}

TFontMasters::~TFontMasters() {
  // The interpolators were built on this list, so they go before its masters do.
  InvalidateInstance();
  Clear();
}

void TFontMasters::SetDefaultMaster(TFontMaster* aValue) {
  // A master that becomes the default must own its metrics. The conversion runs while the previous
  // default is still set; null simply leaves the list without a default.
  if (aValue) ForcePrimary(aValue);
  fDefaultMaster = aValue;
  InvalidateInstance();
}

TFontMaster* TFontMasters::InsertNewMaster(int aIndex, const TVarTuple& aTuple, bool aInterpolate) {
  auto master = std::make_unique<TFontMaster>(this);
  master->SetTuple(aTuple);
  // Done before the insertion, so the new master, whose metrics are still unset, is not among
  // those interpolated from.
  if (aInterpolate) InterpolateMetrics(*master->fMetrics, *master->fMetricsEx);
  TFontMaster* result = Insert(aIndex, std::move(master));
  // The masters after the insertion point have moved up by one.
  RebuildIds();
  InvalidateInstance();
  return result;
}

TFontMaster* TFontMasters::AppendNewMaster(const TVarTuple& aTuple, bool aInterpolate) {
  return InsertNewMaster(Count(), aTuple, aInterpolate);
}

TFontMaster* TFontMasters::AddMaster(const TVarTuple& aTuple) {
  if (!fDefaultMaster) throw EFontMasters(QStringLiteral("No default master"));
  TFontMaster* master = AppendNewMaster(aTuple, false);
  master->fMetrics->Assign(*fDefaultMaster->fMetrics);
  master->fMetricsEx->Assign(*fDefaultMaster->fMetricsEx);
  return master;
}

TFontMaster* TFontMasters::AddMaster() {
  if (!fDefaultMaster) throw EFontMasters(QStringLiteral("No default master"));
  const TVarTuple tuple = fDefaultMaster->GetTuple();
  return AddMaster(tuple);
}

TFontMaster* TFontMasters::InsertMaster(int aIndex) {
  if (!fDefaultMaster) throw EFontMasters(QStringLiteral("No default master"));
  const TVarTuple tuple = fDefaultMaster->GetTuple();
  return InsertNewMaster(aIndex, tuple, false);
}

// Needs no existing default, unlike AddMaster, so it can give an empty list its first master.
TFontMaster* TFontMasters::AddDefault() {
  TVarTuple tuple;
  fVariationAxes.DefaultTuple(tuple);
  TFontMaster* master = AppendNewMaster(tuple, false);
  SetDefaultMaster(master);
  master->SetSelected(true);
  return master;
}

void TFontMasters::Assign(const TFontMasters& aSource) {
  if (&aSource == this) return;
  ClearFull();
  fDefaultMaster = nullptr;
  for (const auto& source : aSource) Add(std::make_unique<TFontMaster>(this))->Assign(*source);
  if (aSource.fDefaultMaster) {
    TFontMaster* master = nullptr;
    // Pointers into the source list mean nothing here, so the default is found again by name; this
    // relies on the names being distinct.
    if (FindByName(aSource.fDefaultMaster->Name(), master)) fDefaultMaster = master;
  }
}

void TFontMasters::ClearFull() {
  InvalidateInstance();
  fDefaultMaster = nullptr;
  Clear();
}

// The order matters: the interpolators and the default pointer are let go before the master is
// destroyed, and the new default is chosen only after that, from the masters that remain. Refusing
// to delete the last master guarantees that First() has one to return.
void TFontMasters::DeleteMaster(int aIndex) {
  CheckListIndex(aIndex, Count());
  if (Count() == 1) throw EFontMasters(QStringLiteral("The last master of a font cannot be deleted"));
  const bool wasDefault = Items(aIndex) == fDefaultMaster;
  InvalidateInstance();
  if (wasDefault) fDefaultMaster = nullptr;
  Delete(aIndex);
  if (wasDefault) SetDefaultMaster(First());
  RebuildIds();
}

void TFontMasters::DeleteNonDefault() {
  InvalidateInstance();
  // Runs backwards so that a deletion does not shift the indexes still to be visited. Without a
  // default master the list ends up empty.
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i) != fDefaultMaster) Delete(i);
}

// Like the other searches with an output parameter, returns the first match in list order and sets
// the parameter to null when there is none.
bool TFontMasters::FindByTuple(const TVarTuple& aTuple, TFontMaster*& aFontMaster) const {
  for (const auto& master : fItems)
    if (master->fTuple.Equals(aTuple)) {
      aFontMaster = master.get();
      return true;
    }
  aFontMaster = nullptr;
  return false;
}

bool TFontMasters::FindByCoordinates(const TVarCoordinates& aCoordinates, TFontMaster*& aFontMaster) const {
  for (const auto& master : fItems)
    if (master->fCoordinates.Equals(aCoordinates)) {
      aFontMaster = master.get();
      return true;
    }
  aFontMaster = nullptr;
  return false;
}

bool TFontMasters::FindByName(const QString& aName, TFontMaster*& aFontMaster) const {
  for (const auto& master : fItems)
    if (master->fName == aName) {
      aFontMaster = master.get();
      return true;
    }
  aFontMaster = nullptr;
  return false;
}

bool TFontMasters::FindByID(const QString& aID, TFontMaster*& aFontMaster) const {
  for (const auto& master : fItems)
    if (master->fID == aID) {
      aFontMaster = master.get();
      return true;
    }
  aFontMaster = nullptr;
  return false;
}

// Compares identity, not content, so a layer that is not a master of this list is simply not
// found.
bool TFontMasters::FindByLayer(const TBaseLayer* aLayer, TFontMaster*& aFontMaster) const {
  for (const auto& master : fItems)
    if (master.get() == aLayer) {
      aFontMaster = master.get();
      return true;
    }
  aFontMaster = nullptr;
  return false;
}

// A master with both the location and the name wins at once, even after an earlier match by
// location alone. With "Bold" and "Heavy" at one place, the name "Heavy" gives the second; "Black"
// gives "Bold", or null if aSameName is set.
TFontMaster* TFontMasters::FindByLocation(const TDSLocation& aLocation, bool aSameName) const {
  TFontMaster* found = nullptr;
  for (const auto& master : fItems) {
    if (!master->MatchLocation(aLocation)) continue;
    if (master->fName == aLocation.Name()) return master.get();
    if (!aSameName && !found) found = master.get();
  }
  return found;
}

TFontMaster* TFontMasters::FindNextLayer(const TBaseLayer* aLayer) const {
  const int i = IndexOf(dynamic_cast<const TFontMaster*>(aLayer));
  if (i < 0) return First();
  // Wraps round: of three masters, index 2 leads to 3 % 3 = 0. FindPreviousLayer adds Count()
  // before subtracting so that index 0 gives (0 + 3 - 1) % 3 = 2 and not a negative index.
  return Items((i + 1) % Count());
}

TFontMaster* TFontMasters::FindPreviousLayer(const TBaseLayer* aLayer) const {
  const int i = IndexOf(dynamic_cast<const TFontMaster*>(aLayer));
  if (i < 0) return First();
  return Items((i + Count() - 1) % Count());
}

// Null means either no selection or more than one master selected.
TFontMaster* TFontMasters::SingleSelected() const {
  TFontMaster* result = nullptr;
  for (const auto& master : fItems)
    if (master->fSelected) {
      if (result) return nullptr;
      result = master.get();
    }
  return result;
}

// With aNeutralize the caller's tuple itself is changed, and the search and the new master both
// use the changed one.
TFontMaster* TFontMasters::ForceMaster(TVarTuple& aTuple, bool aNeutralize) {
  if (aNeutralize) fVariationAxes.NeutralizeTuple(aTuple);
  TFontMaster* master = nullptr;
  if (FindByTuple(aTuple, master)) return master;
  master = AppendNewMaster(aTuple, true);
  // Set after the append has dropped the interpolators, so the next ones are built with the final
  // layer type.
  master->fLayerType = aTuple.OnAxis() ? TLayerType::ltPrimaryMaster : TLayerType::ltIntermediateMaster;
  return master;
}

TFontMaster* TFontMasters::ForceByLocation(const TDSLocation& aLocation, bool aSameName) {
  if (TFontMaster* found = FindByLocation(aLocation, aSameName)) return found;
  // Starts from the default master's location and metrics, so axes that the location omits stay at
  // the default, just as MatchLocation expects. Throws if there is no default master.
  TFontMaster* master = AddMaster();
  for (const auto& value : aLocation) {
    TVariationAxis* axis = nullptr;
    if (fVariationAxes.FindUsedByTag(value->Tag, axis))
      master->fCoordinates.SetItems(axis->LocationIndex(), static_cast<float>(axis->AxisValueToDesignSpace(*value)));
  }
  // The loop wrote the coordinates directly, without SetCoordinates, so the tuple still describes
  // the default location until this call.
  master->RecalcTuple();
  master->fName = aLocation.Name();
  return master;
}

// Puts a master at every combination of the values known per axis: minimum, default, maximum and
// those of existing masters. Values 100, 400, 900 on one axis and 75, 100, 100 on another give 3 x
// 2 = 6 locations, as duplicates are dropped. All masters end up primary, including earlier
// intermediate ones.
void TFontMasters::ForceIntersections(const TVarCoordinates& aCoordinatesMin, const TVarCoordinates& aCoordinatesDef,
                                      const TVarCoordinates& aCoordinatesMax) {
  const int axisCount = fVariationAxes.Used();
  if (axisCount == 0) return;
  std::vector<TSingleList> values(static_cast<size_t>(axisCount));
  // Checks the index because coordinates may have more entries than there are used axes.
  auto list = [&](int i) -> TSingleList& {
    CheckListIndex(i, axisCount);
    return values[static_cast<size_t>(i)];
  };
  // The minimum and maximum are read at the default's indexes, so they must be at least as long.
  for (int i = 0; i < aCoordinatesDef.Count(); ++i) {
    list(i).AddUnique(aCoordinatesMin.Items(i));
    list(i).AddUnique(aCoordinatesDef.Items(i));
    list(i).AddUnique(aCoordinatesMax.Items(i));
  }
  for (const auto& master : fItems)
    for (int i = 0; i < master->fCoordinates.Count(); ++i) list(i).AddUnique(master->fCoordinates[i]);

  TVarCoordinates combination;
  combination.Assign(aCoordinatesDef);
  while (combination.Count() < axisCount) combination.Add(0);
  // Each level fixes one axis and recurses to the next; past the last axis the shared combination
  // is complete. The number of locations is the product of the list sizes, so it grows quickly
  // with the axes.
  std::function<void(int)> visit = [&](int aLevel) {
    if (aLevel == axisCount) {
      TFontMaster* existing = nullptr;
      if (FindByCoordinates(combination, existing)) return;
      auto master = std::make_unique<TFontMaster>(this);
      master->SetCoordinates(combination);
      // Added as intermediate because it has no metrics yet; the conversion after the traversal
      // interpolates them.
      master->fLayerType = TLayerType::ltIntermediateMaster;
      Add(std::move(master));
      return;
    }
    for (float value : values[static_cast<size_t>(aLevel)].Values()) {
      combination.SetItems(aLevel, value);
      visit(aLevel + 1);
    }
  };
  visit(0);
  // Each conversion drops the interpolators, so a later master is
  // interpolated from the masters made primary before it.
  for (int i = 0; i < Count(); ++i) ForcePrimary(Items(i));
  RebuildIds();
  InvalidateInstance();
}

void TFontMasters::ForcePrimary(TFontMaster* aFontMaster) {
  if (aFontMaster->IsPrimary()) return;
  // Must come before the type changes: while still intermediate, the master gets interpolated
  // metrics instead of its own unused ones.
  std::unique_ptr<TMetricsInstance> metrics = MetricsNeeded(*aFontMaster);
  aFontMaster->fLayerType = TLayerType::ltPrimaryMaster;
  aFontMaster->fMetrics->Assign(metrics->Metrics());
  aFontMaster->fMetricsEx->Assign(metrics->MetricsEx());
  // The instance was made from this list, so it is released before the interpolators are dropped.
  metrics.reset();
  InvalidateInstance();
}

void TFontMasters::ForceIntermediate(TFontMaster* aFontMaster) {
  if (aFontMaster->fLayerType == TLayerType::ltIntermediateMaster) return;
  aFontMaster->fLayerType = TLayerType::ltIntermediateMaster;
  InvalidateInstance();
}

// Replaces a primary master's own metrics with what the other masters yield at its location. The
// detour through intermediate drops the interpolators that still counted it as a source.
void TFontMasters::Reinterpolate(TFontMaster* aFontMaster) {
  if (!aFontMaster->IsPrimary()) return;
  ForceIntermediate(aFontMaster);
  ForcePrimary(aFontMaster);
}

// Restarts the scan after each rename, as the new name may clash with a master already passed.
// With "Bold" and "Bold (1)" taken, "Bold" becomes "Bold (1)", then "Bold (2)"; the suffix is
// always put on aName, so suffixes do not pile up.
void TFontMasters::ForceUniqueName(TFontMaster* aFontMaster, const QString& aName) {
  aFontMaster->fName = aName;
  int n = 0;
  bool renamed = true;
  while (renamed) {
    renamed = false;
    for (const auto& other : fItems)
      if (other.get() != aFontMaster && other->fName == aFontMaster->fName) {
        ++n;
        aFontMaster->fName = Format(QStringLiteral("%s (%d)"), {aName, n});
        renamed = true;
        break;
      }
  }
}

void TFontMasters::ForceUniqueNames() {
  for (int i = 0; i < Count(); ++i) {
    TFontMaster* master = Items(i);
    int n = 0;
    for (int j = i + 1; j < Count(); ++j) {
      TFontMaster* other = Items(j);
      while (other->fName == master->fName) {
        ++n;
        other->fName = Format(QStringLiteral("%s (%d)"), {master->fName, n});
      }
    }
  }
}

void TFontMasters::ForceColors() {
  // Colours are picked by index, so stale indexes would give repeated or skipped colours.
  RebuildIds();
  for (const auto& master : fItems) master->ForceColor();
}

// A negative index appends. Both forms of the location are indexed by the axis's LocationIndex, so
// adding, deleting or moving an axis must treat them alike.
void TFontMasters::AddVariationAxis(int aIndex) {
  for (const auto& master : fItems) {
    if (aIndex < 0) {
      master->fCoordinates.Add(0);
      master->fTuple.Add(0);
    } else {
      master->fCoordinates.Insert(aIndex, 0);
      master->fTuple.Insert(aIndex, 0);
    }
  }
}

void TFontMasters::DeleteVariationAxis(int aIndex) {
  for (const auto& master : fItems) {
    master->fCoordinates.Delete(aIndex);
    master->fTuple.Delete(aIndex);
  }
}

void TFontMasters::MoveVariationAxis(int aIndexFrom, int aIndexTo) {
  for (const auto& master : fItems) {
    master->fCoordinates.Move(aIndexFrom, aIndexTo);
    master->fTuple.Move(aIndexFrom, aIndexTo);
  }
}

// Also records an edit when nothing is cached. Moving the pointers out leaves the fields null
// while the objects are destroyed at the end of the function.
void TFontMasters::InvalidateInstance() {
  NoteVariationEdit();  // the masters glyphs are shown at changed
  // Each field is cleared before its object goes.
  std::unique_ptr<TObjectEx> interpolator = std::move(fInterpolator);
  std::unique_ptr<TObjectEx> interpolatorEx = std::move(fInterpolatorEx);
}

void TFontMasters::EnsureInterpolators() {
  if (!fInterpolator) {
    auto interpolator = std::make_unique<TFontMetricsInterpolator>(&fVariationAxes, *this);
    // Prepare runs before the field is set, so if it throws, no half-prepared interpolator is
    // cached and the next call starts afresh.
    interpolator->Prepare();
    fInterpolator = std::move(interpolator);
  }
  if (!fInterpolatorEx) {
    auto interpolator = std::make_unique<TFontMetricsExInterpolator>(&fVariationAxes, *this);
    interpolator->Prepare();
    fInterpolatorEx = std::move(interpolator);
  }
}

void TFontMasters::InterpolateMetrics(TVariationMetrics& aMetrics, TMetricsExtended& aMetricsEx) {
  MetricsInterpolatorOf(*this)->Generate(aMetrics);
  MetricsExInterpolatorOf(*this)->Generate(aMetricsEx);
}

bool TFontMasters::HasVariableMetrics() { return MetricsInterpolatorOf(*this)->HasVariableMetrics(); }

// Builds a new instance on each call; the caller owns it and must keep it alive while using
// references to its metrics.
std::unique_ptr<TMetricsInstance> TFontMasters::MetricsNeeded(const TBaseLayer& aLayer) {
  return std::make_unique<TMetricsInstance>(*this, aLayer);
}

void TFontMasters::NormalizeCaret() {
  for (const auto& master : fItems) master->NormalizeCaret();
}

void TFontMasters::RebuildIds() {
  for (int i = 0; i < Count(); ++i) Items(i)->SetItemIndex(i);
}

// The default master and other pointers to masters stay valid, since only the order changes; the
// item indexes do not, so they are rebuilt.
void TFontMasters::SortByTags() {
  Sort([](const TFontMaster& a, const TFontMaster& b) { return CompareVarCoordinates(a.fCoordinates, b.fCoordinates); });
  RebuildIds();
}

void TFontMasters::ClearSelection() {
  for (const auto& master : fItems) master->fSelected = false;
}

void TFontMasters::SyncSelection(TIntegerList& aSelection, bool aToList) {
  // The list exchanges positions, so the item indexes must equal them before any are written out.
  RebuildIds();
  if (aToList) {
    aSelection.Clear();
    for (const auto& master : fItems)
      if (master->fSelected) aSelection.Add(master->ItemIndex());
  } else {
    ClearSelection();
    for (int32_t index : aSelection) Items(index)->fSelected = true;
  }
}

// Folds each selected master into one record per property. Intermediate masters contribute
// interpolated metrics and no note.
TCombinedMasterProperties TFontMasters::CalcCombinedProperties() {
  TCombinedMasterProperties result;
  result.Init(fVariationAxes.Used());
  for (const auto& master : fItems) {
    if (!master->fSelected) continue;
    result.fName.Add(master->fName);
    for (const auto& axis : fVariationAxes)
      if (axis->axisUsed)
        result.AddAxisValue(axis->LocationIndex(), master->fCoordinates.Items(axis->LocationIndex()));
    result.fIncludeMetrics.Add(master->IsPrimary());
    result.fInterpolated.Add(!master->IsPrimary());
    // Declared outside the branch because m and mx point into it until the end of the iteration.
    std::unique_ptr<TMetricsInstance> instance;
    const TVariationMetrics* m = master->fMetrics.get();
    const TMetricsExtended* mx = master->fMetricsEx.get();
    if (master->IsPrimary()) {
      result.fNote.Add(master->fNote);
    } else {
      instance = MetricsNeeded(*master);
      m = &instance->Metrics();
      mx = &instance->MetricsEx();
    }
    result.fTypoAscender.Add(m->TypoAscender);
    result.fTypoDescender.Add(m->TypoDescender);
    result.fTypoLineGap.Add(m->TypoLineGap);
    result.fWinAscent.Add(m->WinAscent);
    result.fWinDescent.Add(m->WinDescent);
    result.fVertTypoAscender.Add(m->VertTypoAscender);
    result.fVertTypoDescender.Add(m->VertTypoDescender);
    result.fVertTypoLineGap.Add(m->VertTypoLineGap);
    result.fCapHeight.Add(m->CapHeight);
    result.fxHeight.Add(m->xHeight);
    result.fCaretOffset.Add(m->CaretOffset);
    result.fVertCaretOffset.Add(m->VertCaretOffset);
    result.fSubscriptXSize.Add(m->SubscriptXSize);
    result.fSubscriptYSize.Add(m->SubscriptYSize);
    result.fSubscriptXOffset.Add(m->SubscriptXOffset);
    result.fSubscriptYOffset.Add(m->SubscriptYOffset);
    result.fSuperscriptXSize.Add(m->SuperscriptXSize);
    result.fSuperscriptYSize.Add(m->SuperscriptYSize);
    result.fSuperscriptXOffset.Add(m->SuperscriptXOffset);
    result.fSuperscriptYOffset.Add(m->SuperscriptYOffset);
    result.fStrikeoutSize.Add(m->StrikeoutSize);
    result.fStrikeoutPosition.Add(m->StrikeoutPosition);
    result.fUnderlineThickness.Add(m->UnderlineThickness);
    result.fUnderlinePosition.Add(m->UnderlinePosition);
    TCombinedInteger* gasp[10] = {&result.fGaspRange0, &result.fGaspRange1, &result.fGaspRange2, &result.fGaspRange3,
                                  &result.fGaspRange4, &result.fGaspRange5, &result.fGaspRange6, &result.fGaspRange7,
                                  &result.fGaspRange8, &result.fGaspRange9};
    for (int g = 0; g < 10; ++g) gasp[g]->Add(m->GetGasp(g));
    result.fAscender.Add(mx->Ascender);
    result.fDescender.Add(mx->Descender);
    result.fLineGap.Add(mx->LineGap);
    result.fItalicAngle.Add(mx->ItalicAngle);
    // Slopes are combined as angles, so rise 1 and rise 1000, both with run 0, count as the same
    // direction.
    result.fCaretSlope.Add(VectorAngleDegrees(m->CaretSlopeRise, m->CaretSlopeRun));
    result.fVertCaretSlope.Add(VectorAngleDegrees(m->VertCaretSlopeRise, m->VertCaretSlopeRun));
  }
  return result;
}

void TFontMasters::SaveToProjectStream(TStream& aStream) const {
  WriteUInt32(aStream, ProjectStreamVersion);
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (const auto& master : fItems) master->SaveToProjectStream(aStream);
}

// Appends to the masters already present; a caller wanting a replacement has to clear the list
// first.
void TFontMasters::LoadFromProjectStream(TStream& aStream) {
  const int64_t versionPosition = aStream.Position();
  const uint32_t version = ReadUInt32(aStream);
  if (version > ProjectStreamVersion)
    throw EReadError(Format(QStringLiteral("Unsupported masters version %d at position %d"),
                            {int64_t(version), versionPosition}));
  const uint32_t count = ReadUInt32(aStream);
  // Rejects an impossible count before any master is created: 1000 masters need at least 16 x 1000
  // bytes. Coordinates are not in the 16, as older versions lack them. The 64-bit product cannot
  // overflow for a 32-bit count.
  aStream.RequireRemaining(kMinMasterRecordBytes * static_cast<int64_t>(count), "masters");
  InvalidateInstance();
  for (uint32_t i = 0; i < count; ++i) {
    auto master = std::make_unique<TFontMaster>(this);
    TFontMaster* raw = master.get();
    try {
      master->LoadFromProjectStream(aStream, version);
    } catch (...) {
      // The failed master may already have made itself the default and is about to be destroyed.
      // Masters read before it stay in the list.
      if (fDefaultMaster == raw) fDefaultMaster = nullptr;
      throw;
    }
    Add(std::move(master));
  }
  RebuildIds();
}

// Writes bare tuples without a count or names, so loading needs the same masters in the same
// order.
void TFontMasters::SaveToUndoStreamAxis(TStream& aStream) const {
  for (const auto& master : fItems) master->fTuple.SaveToStreamEx2(aStream);
}

void TFontMasters::LoadFromUndoStreamAxis(TStream& aStream) {
  for (const auto& master : fItems) {
    master->fTuple.LoadFromStreamEx2(aStream);
    // Only tuples were stored, so the coordinates are derived again from each.
    fVariationAxes.SetCoordinates(master->fCoordinates, master->fTuple, false);
  }
  InvalidateInstance();
}

}  // namespace qm
