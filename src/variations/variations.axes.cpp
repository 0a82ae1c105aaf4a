/*
 * Holds a font's variation axes and converts locations between user values, design-space
 * coordinates and normalised values, where 0 is the default and -1 and 1 are the ends. An axis's
 * value map turns user values into design-space ones by linear pieces, and the axis list applies
 * the conversions to whole coordinate and tuple objects. Those objects hold used axes alone,
 * placed by location index, so RebuildIds has to run after the list or an axisUsed flag changes.
 * Axes are stored as project records, while their maps are also read and written as a font's 2.14
 * segment maps.
 */
#include "variations/variations.axes.h"

#include <cmath>

#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.constants.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/namelist.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "variations/variations.layers.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// One 2.14 step.
constexpr double kF2Dot14Step = 1.0 / 16384;

// Piecewise-linear lookup on column aKey, answering column aValue.
template <class Key, class Value>
double Lookup(const std::vector<TAxisValueMap>& aItems, double v, Key aKey, Value aValue) {
  const int n = static_cast<int>(aItems.size());
  // With one pair or none there is no segment to interpolate on, so v passes through unchanged.
  if (n <= 1) return v;
  // Starting at the last pair lets a v above every key extend the last segment, and searching from
  // 1 lets a v below the first key extend the first. With (100, 20), (400, 80), (900, 200), v =
  // 650 picks the pair at 900 and gives 80 + 250 / 500 * 120 = 140; v = 1000 gives 80 + 600 / 500
  // * 120 = 224. The keys must ascend.
  int i = n - 1;
  for (int k = 1; k < n; ++k)
    if (v <= aKey(aItems[static_cast<size_t>(k)])) {
      i = k;
      break;
    }
  const TAxisValueMap& hi = aItems[static_cast<size_t>(i)];
  const TAxisValueMap& lo = aItems[static_cast<size_t>(i - 1)];
  if (SameValueLoose(aKey(hi), v)) return aValue(hi);
  const double e = aKey(lo);
  // Two neighbouring pairs may share a key; the lower one's value is answered then, as the
  // division below would have a zero divisor.
  if (SameValueLoose(v, e) || SameValueLoose(aKey(hi), e)) return aValue(lo);
  return aValue(lo) + (v - e) / (aKey(hi) - e) * (aValue(hi) - aValue(lo));
}

double From(const TAxisValueMap& m) { return m.fromCoordinate; }
double To(const TAxisValueMap& m) { return m.toCoordinate; }

// (x - aDef) over the side's span, 0 when the span is empty.
double NormalizeOnSide(double x, double aLow, double aDef, double aHigh) {
  // Nothing is clamped: a value outside the range gives a result beyond -1 or 1, by which
  // SaveValueMapsToStream recognises pairs past the ends.
  if (x < aDef) return SameValueLoose(aDef, aLow) ? 0 : (x - aDef) / (aDef - aLow);
  return SameValueLoose(aHigh, aDef) ? 0 : (x - aDef) / (aHigh - aDef);
}

}  // namespace

// ---------------------------------------------------------------------------
// TAxisValueMaps

const TAxisValueMap& TAxisValueMaps::Items(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)];
}

double TAxisValueMaps::FromTo(double aValue) const { return Lookup(fItems, aValue, From, To); }
// Undoes FromTo as long as the outputs ascend along with the inputs.
double TAxisValueMaps::ToFrom(double aValue) const { return Lookup(fItems, aValue, To, From); }

// Looks for a pair that changes its value, not for a bend: the straight map (100, 20), (900, 200)
// counts as non-linear too.
bool TAxisValueMaps::NonLinear() const {
  for (const TAxisValueMap& m : fItems)
    if (!SameValueLoose(m.fromCoordinate, m.toCoordinate)) return true;
  return false;
}

// Sorting by input and then by output gives Lookup its ascending keys and puts equal pairs side by
// side for RemoveDuplicates.
void TAxisValueMaps::FixOrder() {
  std::stable_sort(fItems.begin(), fItems.end(), [](const TAxisValueMap& a, const TAxisValueMap& b) {
    int c = CompareDouble(a.fromCoordinate, b.fromCoordinate);
    if (c == 0) c = CompareDouble(a.toCoordinate, b.toCoordinate);
    return c < 0;
  });
}

void TAxisValueMaps::RemoveDuplicates() {
  // Runs from the end so that an erase shifts only pairs already compared. Pairs with the same
  // input but different outputs both stay.
  for (int i = Count() - 1; i >= 1; --i) {
    const TAxisValueMap& a = fItems[static_cast<size_t>(i)];
    const TAxisValueMap& b = fItems[static_cast<size_t>(i - 1)];
    if (SameValueStrict(a.fromCoordinate, b.fromCoordinate) && SameValueStrict(a.toCoordinate, b.toCoordinate))
      fItems.erase(fItems.begin() + i);
  }
}

void TAxisValueMaps::Optimize() {
  FixOrder();
  RemoveDuplicates();
  // Pairs that all map a value to itself answer the same as an empty map, so they need not be
  // kept.
  if (!NonLinear()) fItems.clear();
}

void TAxisValueMaps::ClearIfTrivial() {
  // The pairs for minimum, default and maximum bend nothing by themselves, so a map needs a fourth
  // pair to be worth keeping. LoadValueMapsFromStream calls this once it has met all three.
  if (Count() < 4) fItems.clear();
}

void TAxisValueMaps::LoadFromProjectStream(TStream& aStream) {
  const uint32_t count = ReadUInt32(aStream);
  // A pair is two doubles, 16 bytes. The count is held against the rest of the stream before the
  // loop relies on it.
  aStream.RequireRemaining(16 * static_cast<int64_t>(count), "axis value maps");
  for (uint32_t i = 0; i < count; ++i) {
    const double from = ReadDouble(aStream);
    const double to = ReadDouble(aStream);
    AddMap(from, to);
  }
}

void TAxisValueMaps::SaveToProjectStream(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(fItems.size()));
  for (const TAxisValueMap& m : fItems) {
    WriteDouble(aStream, m.fromCoordinate);
    WriteDouble(aStream, m.toCoordinate);
  }
}

// ---------------------------------------------------------------------------
// TVariationAxis

void TVariationAxis::Assign(const TVariationAxis& aSource) {
  // Both indices are copied as they stand, which is why TVariationAxes::Assign rebuilds them in
  // the source first. The selected state is not copied.
  fItemIndex = aSource.fItemIndex;
  fLocationIndex = aSource.fLocationIndex;
  AxisTag = aSource.AxisTag;
  axisNameID = aSource.axisNameID;
  Names.Assign(aSource.Names);
  statAxisNameID = aSource.statAxisNameID;
  StatNames.Assign(aSource.StatNames);
  axisOrdering = aSource.axisOrdering;
  axisUsed = aSource.axisUsed;
  minValue = aSource.minValue;
  defaultValue = aSource.defaultValue;
  maxValue = aSource.maxValue;
  axisHidden = aSource.axisHidden;
  axisDiscrete = aSource.axisDiscrete;
  AxisValueMaps.Assign(aSource.AxisValueMaps);
}

void TVariationAxis::InitByTag(const TTag& aTag) {
  AxisTag = aTag;
  QString name;
  // A tag without a known name serves as the axis's name itself.
  if (!GetAxisNameOfTag(aTag, name)) name = TagToString(aTag);
  Names.SetDefaultName(name);
}

double TVariationAxis::DesignSpaceToNormalized(double aValue) const {
  const double lo = DesignSpaceMin(), def = DesignSpaceDef(), hi = DesignSpaceMax();
  // An axis narrowed to a single point has no span to divide by, so every value counts as its
  // default.
  if (SameValueLoose(lo, def) && SameValueLoose(def, hi)) return 0;
  if (SameValueLoose(aValue, def)) return 0;
  if (aValue > def) {
    // With the default at the maximum there is no upper span, so the whole range becomes the unit
    // and 1 is added to mark the value as outside. For 100, 900, 900 a value of 980 gives 80 / 800
    // + 1 = 1.1, which NormalizedToDesignSpace turns back into 900 + 800 * 0.1 = 980.
    if (SameValueLoose(hi, def)) return (aValue - def) / (hi - lo) + 1;
    return (aValue - def) / (hi - def);
  }
  // The mirror case: for 100, 100, 900 a value of 20 gives -80 / 800 - 1 = -1.1.
  if (SameValueLoose(def, lo)) return (aValue - def) / (hi - lo) - 1;
  return (aValue - def) / (def - lo);
}

double TVariationAxis::NormalizedToDesignSpace(double aValue, bool aAllowExtrapolation) const {
  const double lo = DesignSpaceMin(), def = DesignSpaceDef(), hi = DesignSpaceMax();
  double v = aValue;
  if (!aAllowExtrapolation) v = std::clamp(v, -1.0, 1.0);
  if (SameValueStrict(v, 0)) return def;
  if (v > 0) {
    // Applies past 1 only; from 0 to 1 an empty upper side has a zero span, and the next line
    // answers the default.
    if (v > 1 && SameValueStrict(hi, def)) return hi + (hi - lo) * (v - 1);
    return def + (hi - def) * v;
  }
  if (v < -1 && SameValueStrict(def, lo)) return lo + (hi - lo) * (v + 1);
  return def + (def - lo) * v;
}

double TVariationAxis::NormalizedToUserRange(double aValue) const {
  double user;
  if (SameValueLoose(aValue, 0))
    user = defaultValue;
  else if (aValue < 0)
    user = defaultValue + (defaultValue - minValue) * aValue;
  else
    user = defaultValue + (maxValue - defaultValue) * aValue;
  // The rounded value only while it gives the stored 2.14 value back: a
  // map read from a font is written as it was read.
  const double rounded = RoundToPrecision(user);
  // RoundToPrecision takes its tolerance from the whole range, so on a shorter side the rounding
  // can exceed half a 2.14 step of that side and land on a neighbouring stored value. The
  // unrounded value is kept in that case.
  if (DoubleToF2Dot14(NormalizeOnSide(rounded, minValue, defaultValue, maxValue)) == DoubleToF2Dot14(aValue))
    return rounded;
  return user;
}

double TVariationAxis::AxisValueToDesignSpace(const TAxisValue& aAxisValue) const {
  double v = aAxisValue.Value;
  switch (aAxisValue.UnitType) {
    case TLocationUnit::luUser: v = UserToNormalized(v); break;
    case TLocationUnit::luDesign: v = DesignSpaceToNormalized(v); break;
    case TLocationUnit::luNormalized: break;
  }
  // Plus and minus stand for a place just beside the value, made here by one 2.14 step in
  // normalised space. In a design range of 100, 400, 900, a value of 650 with psPlus becomes 0.5 +
  // 1 / 16384 and comes back as about 650.03.
  if (aAxisValue.PositionSpecifier == TPositionSpecifier::psPlus)
    v += kF2Dot14Step;
  else if (aAxisValue.PositionSpecifier == TPositionSpecifier::psMinus)
    v -= kF2Dot14Step;
  // Extrapolation is allowed so that a step beyond either end is not clamped away.
  return NormalizedToDesignSpace(v, true);
}

double TVariationAxis::RoundToPrecision(double aValue) const {
  // The tolerance is half a 2.14 step of the whole range, and the loop looks for the fewest
  // decimals that stay within it. For a range of 100 to 900 it is about 0.0244: 123.456 fails with
  // no decimals and with one, passes with two, and becomes 123.46.
  const double tolerance = (maxValue - minValue) / 32768;
  double p = 1;
  for (;;) {
    if (std::abs(std::nearbyint(p * aValue) - p * aValue) < p * tolerance) break;
    // Ends the search at six decimals, which also covers an axis whose minimum equals its maximum:
    // its tolerance is 0 and the test above can never pass.
    if (p > 100000) break;
    p *= 10;
  }
  return std::nearbyint(p * aValue) / p;
}

bool TVariationAxis::InRange(double aValue) const {
  // An unused axis takes no part in a location, so it restricts no value. The range is in user
  // values and includes both ends.
  if (!axisUsed) return true;
  return minValue <= aValue && aValue <= maxValue;
}

int TVariationAxis::DefaultMapIndex() const {
  // Maps of one or two pairs answer -1 even if one lies at the default, so -1 does not prove that
  // such a pair is missing.
  if (AxisValueMaps.Count() <= 2) return -1;
  for (int i = 0; i < AxisValueMaps.Count(); ++i)
    if (SameValueLoose(AxisValueMaps[i].fromCoordinate, defaultValue)) return i;
  return -1;
}

void TVariationAxis::LoadValueMapsFromStream(TStream& aStream) {
  const uint16_t count = ReadUInt16BE(aStream);
  aStream.RequireRemaining(4 * static_cast<int64_t>(count), "axis segment map");
  bool hasFirst = false, hasLast = false, hasDefault = false;
  double prevFrom = 0, prevTo = 0;
  for (int i = 0; i < count; ++i) {
    const double from = ReadF2Dot14(aStream);
    const double to = ReadF2Dot14(aStream);
    // The three flags record the required pairs in their required places: -1 first, 1 last and 0
    // strictly between, which takes at least three pairs.
    if (i == 0 && SameValueDefault(from, -1) && SameValueDefault(to, -1)) hasFirst = true;
    if (i > 0 && i == count - 1 && SameValueDefault(from, 1) && SameValueDefault(to, 1)) hasLast = true;
    if (i > 0 && i < count - 1 && SameValueDefault(from, 0) && SameValueDefault(to, 0)) hasDefault = true;
    // Both columns are expressed in the axis's user range, so minimum, default and maximum must be
    // set before this runs. With 100, 400, 900 an output of 0.25 becomes 400 + 500 * 0.25 = 525.
    const double userFrom = NormalizedToUserRange(from);
    double userTo = NormalizedToUserRange(to);
    bool skip = false;
    if (i > 0) {
      // Leaves out a pair whose input does not rise, or whose output falls, against the pair read
      // just before it.
      if (prevFrom >= from || prevTo > to) skip = true;
      // Equal outputs stay strictly increasing.
      if (to == prevTo) userTo += 0.0002;
    }
    prevFrom = from;
    prevTo = to;
    if (!skip) AddMap(userFrom, userTo);
  }
  // A map that lacks one of the required pairs is discarded whole, and the axis then counts as
  // unmapped.
  if (hasFirst && hasLast && hasDefault)
    AxisValueMaps.ClearIfTrivial();
  else
    AxisValueMaps.Clear();
}

void TVariationAxis::SaveValueMapsToStream(TStream& aStream) const {
  if (!HasAxisValueMaps()) {
    WriteUInt16BE(aStream, 0);
    return;
  }
  const int64_t countPosition = aStream.Position();
  // Pairs at or past the ends are left out below, so the count is unknown until the loop is done;
  // this zero keeps its place.
  WriteUInt16BE(aStream, 0);
  const int d = DefaultMapIndex();
  // Both columns are normalised against the axis's own range (the design
  // column against the range's design-space images), as a reader of the
  // font normalises a user value before it applies the map. A pair at or
  // beyond an end of the axis is the end pair itself.
  const double dsMin = DesignSpaceMin(), dsDef = DesignSpaceDef(), dsMax = DesignSpaceMax();
  uint16_t written = 0;
  auto write = [&](double aFrom, double aTo) {
    WriteF2Dot14(aStream, aFrom);
    WriteF2Dot14(aStream, aTo);
    ++written;
  };
  write(-1, -1);
  for (int i = 0; i < AxisValueMaps.Count(); ++i) {
    if (i == d) {
      // Written as an exact zero pair instead of being computed, because LoadValueMapsFromStream
      // rejects a map without one.
      write(0, 0);
      continue;
    }
    const TAxisValueMap& m = AxisValueMaps[i];
    const double from = NormalizeOnSide(m.fromCoordinate, minValue, defaultValue, maxValue);
    // The fixed pairs around the loop already stand for both ends, so a pair there would be
    // written twice.
    if (!(GreaterValue(from, -1) && LessValue(from, 1))) continue;
    // Pairs before the default are measured on the lower side, later ones on the upper, which
    // relies on ascending order. With user range 100, 400, 900 and design images 20, 80, 200, the
    // pair (650, 110) is written as 0.5 and (110 - 80) / 120 = 0.25.
    const double to = i < d ? (SameValueLoose(dsDef, dsMin) ? 0 : (m.toCoordinate - dsDef) / (dsDef - dsMin))
                            : (SameValueLoose(dsMax, dsDef) ? 0 : (m.toCoordinate - dsDef) / (dsMax - dsDef));
    write(from, to);
  }
  write(1, 1);
  aStream.SetPosition(countPosition);
  WriteUInt16BE(aStream, written);
  // Moves back behind the pairs, so that the next write does not run over them.
  aStream.Seek(0, TSeekOrigin::soEnd);
}

bool TVariationAxis::SubSet(double aMin, double aDef, double aMax) {
  // False tells the caller that the new range is a single point; the map is then left as it was.
  // The axis's own minimum, default and maximum are not changed here in any case.
  if (SameValueLoose(aMin, aDef) && SameValueLoose(aDef, aMax)) return false;
  if (AxisValueMaps.IsEmpty()) return true;
  TAxisValueMaps result;
  // The new map is built apart because FromTo must go on reading the old one. Cutting (100, 20),
  // (400, 80), (900, 200) to 200, 400, 650 gives (200, 40), (400, 80), (650, 140).
  result.AddMap(aMin, AxisValueMaps.FromTo(aMin));
  bool started = false, pastDefault = false, pastMaximum = false;
  for (const TAxisValueMap& m : AxisValueMaps.Values()) {
    if (!started) {
      started = true;
      if (m.fromCoordinate <= aMin) continue;
    }
    if (pastMaximum) continue;
    if (!pastDefault) {
      if (GreaterOrSameValue(m.fromCoordinate, aDef)) {
        pastDefault = true;
        // A new default that falls between two old pairs gets a pair of its own, since
        // DefaultMapIndex looks for one exactly there.
        if (GreaterValue(m.fromCoordinate, aDef)) result.AddMap(aDef, AxisValueMaps.FromTo(aDef));
      }
    }
    if (pastDefault && GreaterOrSameValue(m.fromCoordinate, aMax)) {
      // A pair at the new maximum is left out as well, because the closing pair is added after the
      // loop.
      pastMaximum = true;
      continue;
    }
    result.AddMap(m.fromCoordinate, m.toCoordinate);
  }
  if (pastDefault) {
    result.AddMap(aMax, AxisValueMaps.FromTo(aMax));
    AxisValueMaps.Assign(result);
  } else {
    // No old pair reaches the new default here, so the map is dropped and the axis becomes
    // unmapped.
    AxisValueMaps.Clear();
  }
  return true;
}

QString TVariationAxis::GetMappingsString() const {
  QStringList pairs;
  for (const TAxisValueMap& m : AxisValueMaps.Values())
    pairs << FloatToStrLocal(m.fromCoordinate, true) + QLatin1Char(' ') + FloatToStrLocal(m.toCoordinate, true);
  return pairs.join(QStringLiteral(" | "));
}

void TVariationAxis::SetMappingsString(const QString& aValue) {
  // Parsing goes into a separate map, so text with a missing blank or a bad number returns early
  // and leaves the axis's map untouched. Empty text clears the map. "100 20 | 400 80" gives two
  // pairs, kept in the order typed until Optimize sorts them.
  TAxisValueMaps parsed;
  if (!aValue.isEmpty()) {
    for (const QString& part : aValue.split(QLatin1Char('|'))) {
      const QString item = Trim(part);
      const qsizetype space = item.indexOf(QLatin1Char(' '));
      if (space < 0) return;
      double from = 0, to = 0;
      if (!TryStrToFloatLocal(item.left(space), from) || !TryStrToFloatLocal(item.mid(space + 1), to)) return;
      parsed.AddMap(from, to);
    }
  }
  AxisValueMaps.Assign(parsed);
}

void TVariationAxis::AddToName(TNameList& aNameTable) {
  axisNameID = aNameTable.ForceNameString(Names, TValidNameIds::vniAll);
  // An axis without STAT names of its own shares one name ID between both uses.
  statAxisNameID = StatNames.Count() > 0 ? aNameTable.ForceNameString(StatNames, TValidNameIds::vniAll) : axisNameID;
}

bool TVariationAxis::ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString) {
  bool applied = false;
  if (aNameID == axisNameID) {
    Names.ForceName(aLanguageID, aNameString);
    applied = true;
  }
  // The STAT record may name the axis under an ID of its own.
  if (statAxisNameID != 0 && statAxisNameID != axisNameID && aNameID == statAxisNameID) {
    StatNames.ForceName(aLanguageID, aNameString);
    applied = true;
  }
  return applied;
}

void TVariationAxis::DropSameStatNames() {
  // Belongs after the last ProcessNaming call, when both name lists are complete. Once the STAT
  // names are cleared, AddToName gives the axis a single ID again.
  if (StatNames.Count() == 0 || StatNames.Same(Names)) {
    StatNames.Clear();
    statAxisNameID = axisNameID;
  }
}

void TVariationAxis::SaveToProjectStream(TStream& aStream) const {
  WriteTag(aStream, AxisTag);
  Names.SaveToStream(aStream);
  // Takes 32 bits in the stream, of which the loader keeps the low 16. The order of fields here
  // must match LoadFromProjectStream, and a new field needs a higher ProjectStreamVersion and a
  // version test there.
  WriteUInt32(aStream, axisOrdering);
  WriteBoolean(aStream, axisUsed);
  WriteDouble(aStream, minValue);
  WriteDouble(aStream, defaultValue);
  WriteDouble(aStream, maxValue);
  WriteBoolean(aStream, axisHidden);
  WriteBoolean(aStream, axisDiscrete);
  AxisValueMaps.SaveToProjectStream(aStream);
}

void TVariationAxis::LoadFromProjectStream(TStream& aStream, uint32_t aVersion) {
  AxisTag = ReadTag(aStream);
  Names.LoadFromStream(aStream, aVersion < 2);
  axisOrdering = static_cast<uint16_t>(ReadUInt32(aStream) & 0xFFFF);
  axisUsed = ReadBoolean(aStream);
  minValue = ReadDouble(aStream);
  defaultValue = ReadDouble(aStream);
  maxValue = ReadDouble(aStream);
  axisHidden = ReadBoolean(aStream);
  // Older streams have no such flag, and reading one would shift everything after it; the axis
  // keeps its initial setting.
  if (aVersion >= 3) axisDiscrete = ReadBoolean(aStream);
  AxisValueMaps.LoadFromProjectStream(aStream);
}

// ---------------------------------------------------------------------------
// TVariationAxes

TVariationAxis* TVariationAxes::AddVariationAxis(int aIndex) {
  auto axis = std::make_unique<TVariationAxis>();
  // Taken before the axis is added, so valid orderings 0 to n - 1 are continued with n, wherever
  // in the list the axis goes.
  axis->axisOrdering = static_cast<uint16_t>(Count());
  TVariationAxis* result = aIndex < 0 ? Add(std::move(axis)) : Insert(aIndex, std::move(axis));
  // An insertion moves the axes behind it, so the indices of all of them are renewed.
  RebuildIds();
  return result;
}

void TVariationAxes::Assign(TVariationAxes& aSource) {
  // Clearing the target would otherwise empty the source too.
  if (&aSource == this) return;
  Clear();
  // Each axis copies its indices from the source, so they are brought up to date there, which is
  // why the source is not const.
  aSource.RebuildIds();
  for (const auto& source : aSource) Add(std::make_unique<TVariationAxis>())->Assign(*source);
}

void TVariationAxes::RebuildIds() {
  int used = 0;
  for (int i = 0; i < Count(); ++i) {
    TVariationAxis* axis = fItems[static_cast<size_t>(i)].get();
    axis->fItemIndex = i;
    // Used axes are numbered without gaps and unused ones get -1: used, unused, used gives 0, -1,
    // 1. These numbers are the positions in every coordinate and tuple object.
    axis->fLocationIndex = axis->axisUsed ? used++ : -1;
  }
}

int TVariationAxes::Used() const {
  int used = 0;
  for (const auto& axis : fItems)
    if (axis->axisUsed) ++used;
  return used;
}

TVariationAxis* TVariationAxes::FirstUsed() const {
  for (const auto& axis : fItems)
    if (axis->axisUsed) return axis.get();
  return nullptr;
}

int TVariationAxes::IndexByTag(const TTag& aTag) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)]->AxisTag == aTag) return i;
  return -1;
}

TVariationAxis* TVariationAxes::FindByTag(const TTag& aTag) const {
  const int i = IndexByTag(aTag);
  return i < 0 ? nullptr : fItems[static_cast<size_t>(i)].get();
}

bool TVariationAxes::FindUsedByTag(const TTag& aTag, TVariationAxis*& aAxis) const {
  aAxis = FindByTag(aTag);
  // An axis that exists but is unused is reported like a missing one, and the caller's pointer is
  // null in both cases.
  if (aAxis && !aAxis->axisUsed) aAxis = nullptr;
  return aAxis != nullptr;
}

int TVariationAxes::IndexByName(const QString& aName) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)]->Names.DefaultName() == aName) return i;
  return -1;
}

TVariationAxis* TVariationAxes::FindByName(const QString& aName) const {
  const int i = IndexByName(aName);
  return i < 0 ? nullptr : fItems[static_cast<size_t>(i)].get();
}

int TVariationAxes::IndexByInternalName(const QString& aName) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)]->InternalName() == aName) return i;
  return -1;
}

TVariationAxis* TVariationAxes::AxisByOrder(int aOrder) const {
  for (const auto& axis : fItems)
    if (axis->axisOrdering == aOrder) return axis.get();
  return nullptr;
}

bool TVariationAxes::HasValidOrdering() const {
  std::vector<int> orderings;
  for (const auto& axis : fItems) orderings.push_back(axis->axisOrdering);
  // Once sorted, a valid ordering reads exactly 0, 1, 2 and so on. So 2, 0, 1 passes, while 0, 0,
  // 1 and 1, 2, 3 fail; an empty list passes.
  std::sort(orderings.begin(), orderings.end());
  for (size_t i = 0; i < orderings.size(); ++i)
    if (orderings[i] != static_cast<int>(i)) return false;
  return true;
}

void TVariationAxes::FixOrder() {
  if (HasValidOrdering()) return;
  // One bad value renumbers every axis by its place in the list: 0, 2, 2 becomes 0, 1, 2.
  for (int i = 0; i < Count(); ++i) fItems[static_cast<size_t>(i)]->axisOrdering = static_cast<uint16_t>(i);
}

bool TVariationAxes::HasAxisValueMaps() const {
  for (const auto& axis : fItems)
    if (axis->HasAxisValueMaps()) return true;
  return false;
}

void TVariationAxes::Optimize() {
  for (const auto& axis : fItems) axis->AxisValueMaps.Optimize();
}

void TVariationAxes::AddToName(TNameList& aNameTable) {
  for (const auto& axis : fItems) axis->AddToName(aNameTable);
}

void TVariationAxes::DropSameStatNames() {
  for (const auto& axis : fItems) axis->DropSameStatNames();
}

bool TVariationAxes::ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString) {
  bool any = false;
  for (const auto& axis : fItems)
    if (axis->ProcessNaming(aLanguageID, aNameID, aNameString)) any = true;
  return any;
}

template <class F>
void TVariationAxes::FillUsed(TVarCoordinates& aCoordinates, F aValueOf) const {
  // Creates one slot per used axis first, so that SetItems below has a place for each location
  // index.
  ZeroCoordinates(aCoordinates);
  for (const auto& axis : fItems)
    if (axis->axisUsed) aCoordinates.SetItems(axis->LocationIndex(), static_cast<float>(aValueOf(*axis)));
}

void TVariationAxes::ZeroCoordinates(TVarCoordinates& aCoordinates) const {
  aCoordinates.Clear();
  for (int i = Used(); i > 0; --i) aCoordinates.Add(0);
}

void TVariationAxes::DefaultCoordinates(TVarCoordinates& aCoordinates) const {
  FillUsed(aCoordinates, [](const TVariationAxis& a) { return a.DesignSpaceDef(); });
}
void TVariationAxes::SetDSMin(TVarCoordinates& aCoordinates) const {
  FillUsed(aCoordinates, [](const TVariationAxis& a) { return a.DesignSpaceMin(); });
}
void TVariationAxes::SetDSMax(TVarCoordinates& aCoordinates) const {
  FillUsed(aCoordinates, [](const TVariationAxis& a) { return a.DesignSpaceMax(); });
}
void TVariationAxes::SetUSMin(TVarCoordinates& aCoordinates) const {
  FillUsed(aCoordinates, [](const TVariationAxis& a) { return a.minValue; });
}
void TVariationAxes::SetUSMax(TVarCoordinates& aCoordinates) const {
  FillUsed(aCoordinates, [](const TVariationAxis& a) { return a.maxValue; });
}

void TVariationAxes::DefaultTuple(TVarTuple& aTuple) const {
  aTuple.Clear();
  for (int i = Used(); i > 0; --i) aTuple.Add(0);
}

void TVariationAxes::SetCoordinates(TVarCoordinates& aCoordinates, const TVarTuple& aTuple,
                                    bool aAllowExtrapolation) const {
  // Used axes are appended in list order, the same order in which RebuildIds numbers them, so each
  // value lands at its location index.
  TVarCoordinates result;
  for (const auto& axis : fItems)
    if (axis->axisUsed)
      result.Add(static_cast<float>(
          axis->NormalizedToDesignSpace(aTuple.Items(axis->LocationIndex()), aAllowExtrapolation)));
  aCoordinates.Assign(result);
}

void TVariationAxes::SetTuple(TVarTuple& aTuple, const TVarCoordinates& aCoordinates) const {
  TVarTuple result;
  // Values are not limited: a coordinate outside the axis's range gives a tuple value beyond -1 or
  // 1.
  for (const auto& axis : fItems)
    if (axis->axisUsed) result.Add(axis->DesignSpaceToNormalized(aCoordinates.Items(axis->LocationIndex())));
  aTuple.Assign(result);
}

void TVariationAxes::UserToDesignSpace(const TVarCoordinates& aCoordinatesUser,
                                       TVarCoordinates& aCoordinatesDS) const {
  // Collecting into a local object lets the caller pass the same object as source and target.
  // DesignSpaceToUser does likewise.
  TVarCoordinates result;
  for (const auto& axis : fItems)
    if (axis->axisUsed)
      result.Add(static_cast<float>(axis->UserToDesignSpace(aCoordinatesUser.Items(axis->LocationIndex()))));
  aCoordinatesDS.Assign(result);
}

void TVariationAxes::DesignSpaceToUser(const TVarCoordinates& aCoordinatesDS,
                                       TVarCoordinates& aCoordinatesUser) const {
  TVarCoordinates result;
  for (const auto& axis : fItems)
    if (axis->axisUsed)
      result.Add(static_cast<float>(axis->DesignSpaceToUser(aCoordinatesDS.Items(axis->LocationIndex()))));
  aCoordinatesUser.Assign(result);
}

bool TVariationAxes::IsDefault(const TVarCoordinates& aCoordinates) {
  // Location indices are renewed before they are used to read the coordinates, so this test cannot
  // be const.
  RebuildIds();
  for (const auto& axis : fItems)
    if (axis->axisUsed && !SameValueLoose(aCoordinates.Items(axis->LocationIndex()), axis->DesignSpaceDef()))
      return false;
  return true;
}

void TVariationAxes::NeutralizeTuple(TVarTuple& aTuple) const {
  for (const auto& axis : fItems) {
    if (!axis->axisUsed) continue;
    const int k = axis->LocationIndex();
    const double v = aTuple.Items(k);
    // A value pointing to a side without any span cannot vary anything and is set to 0. With
    // minimum and default both 400, a tuple value of -0.5 becomes 0, while 0.5 stays if the
    // maximum is higher.
    if ((v < 0 && SameValueStrict(axis->minValue, axis->defaultValue)) ||
        (v > 0 && SameValueStrict(axis->defaultValue, axis->maxValue)))
      aTuple.SetItems(k, 0);
  }
}

void TVariationAxes::SetLocation(TDSLocation& aLocation, const TBaseLayer& aBaseLayer) const {
  aLocation.Clear();
  aLocation.SetName(aBaseLayer.GetName());
  const TFontMaster* master = aBaseLayer.IsMaster() ? aBaseLayer.AsMaster() : nullptr;
  for (const auto& axis : fItems) {
    if (!axis->axisUsed) continue;
    const int k = axis->LocationIndex();
    // A master's stored coordinates are taken directly, without a detour through normalised
    // values. Other layers are converted from their tuple and clamped to the axis's ends.
    const double value = master ? master->Coordinates().Items(k)
                                : axis->NormalizedToDesignSpace(aBaseLayer.GetTuple().Items(k), false);
    aLocation.AddAxisValue(axis->AxisTag, value, TLocationUnit::luDesign, TPositionSpecifier::psNone);
  }
}

QString TVariationAxes::DisplayName(const TVarCoordinates& aCoordinates) const {
  QString text;
  for (const auto& axis : fItems) {
    if (!axis->axisUsed) continue;
    const int k = axis->LocationIndex();
    // Coordinates with fewer entries than there are used axes are accepted; the axes left over are
    // not shown.
    if (k >= aCoordinates.Count()) continue;
    text += QLatin1Char(' ') + TagToString(axis->AxisTag) + QLatin1Char(' ') +
            FloatToStrLocal(aCoordinates.Items(k), false);
  }
  return Trim(text);
}

QString TVariationAxes::DisplayName(const TVarTuple& aTuple) const {
  TVarCoordinates coordinates;
  SetCoordinates(coordinates, aTuple, true);
  return DisplayName(coordinates);
}

QString TVariationAxes::DisplayName(const TBaseLayer& aLayer) const {
  if (aLayer.IsMaster()) return aLayer.GetName();
  return DisplayName(aLayer.GetTuple());
}

void TVariationAxes::ClearSelection() {
  for (const auto& axis : fItems) axis->SetSelected(false);
}

void TVariationAxes::SyncSelection(TIntegerList& aSelection, bool aToList) {
  // Selections are kept as item indices, so these must match the present order of the list before
  // either direction runs.
  RebuildIds();
  if (aToList) {
    aSelection.Clear();
    for (const auto& axis : fItems)
      if (axis->Selected()) aSelection.Add(axis->ItemIndex());
  } else {
    ClearSelection();
    // The flags were cleared just before, so axes missing from the list end up unselected.
    for (int32_t index : aSelection) Items(index)->SetSelected(true);
  }
}

TCombinedAxisProperties TVariationAxes::CalcCombinedProperties() const {
  TCombinedAxisProperties result;
  result.Init();
  for (const auto& axis : fItems) {
    if (!axis->Selected()) continue;
    result.fTag.Add(TagToString(axis->AxisTag));
    result.fName.Add(axis->Names);
    result.fOrdering.Add(axis->axisOrdering);
    result.fAxisUse.Add(axis->axisUsed);
    result.fAxisHidden.Add(axis->axisHidden);
    result.fAxisDiscrete.Add(axis->axisDiscrete);
    result.fAxisMappings.Add(axis->GetMappingsString());
  }
  return result;
}

void TVariationAxes::SaveToProjectStream(TStream& aStream) const {
  WriteUInt32(aStream, ProjectStreamVersion);
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (const auto& axis : fItems) axis->SaveToProjectStream(aStream);
}

void TVariationAxes::LoadFromProjectStream(TStream& aStream) {
  const int64_t versionPosition = aStream.Position();
  const uint32_t version = ReadUInt32(aStream);
  // A later layout cannot be read field by field.
  if (version > ProjectStreamVersion)
    throw EReadError(Format(QStringLiteral("Unsupported variation axes version %d at position %d"),
                            {int64_t(version), versionPosition}));
  const uint32_t count = ReadUInt32(aStream);
  // An axis record is at least its tag, name count, ordering, flags, range and map count.
  aStream.RequireRemaining(static_cast<int64_t>(count) * 42, "variation axes");
  for (uint32_t i = 0; i < count; ++i) {
    auto axis = std::make_unique<TVariationAxis>();
    axis->LoadFromProjectStream(aStream, version);
    Add(std::move(axis));
  }
  // Records carry no indices, so they are derived once all axes are in place.
  RebuildIds();
}

// ---------------------------------------------------------------------------
// TVariationAxesRef

void TVariationAxesRef::SortByOrder() {
  Sort([](const TVariationAxis& a, const TVariationAxis& b) {
    int c = CompareInt(a.axisOrdering, b.axisOrdering);
    // Used axes that share an ordering value fall back to their location order, which keeps the
    // result definite.
    if (c == 0) c = CompareInt(a.LocationIndex(), b.LocationIndex());
    return c;
  });
}

}  // namespace qm
