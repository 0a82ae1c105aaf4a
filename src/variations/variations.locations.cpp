/*
 * Keeps design-space locations and smart axes, moves them to and from binary streams, and turns
 * axis coordinates into normalised tuples. Each load method reads the fields in exactly the order
 * its save method writes them, so the two must change together. Values in a location are found by
 * tag, whereas coordinates are matched to smart axes by position: coordinate i belongs to axis i.
 */
#include "variations/variations.locations.h"

#include <cmath>

#include "fontdata/fontdata.streams.h"

namespace qm {

namespace {

// CompareText: only A to Z and a to z match across case.
bool SameTextAscii(const QString& a, const QString& b) {
  // Folding ASCII letters never changes the length, so texts of different sizes cannot match.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Appends without looking for the tag; if a tag is added twice, FindAxis answers the first. The
// list owns the returned object.
TAxisValue* TDSLocation::AddAxisValue(const TTag& aTag, double aValue, TLocationUnit aUnitType,
                                      TPositionSpecifier aPositionSpecifier) {
  auto value = std::make_unique<TAxisValue>();
  value->Tag = aTag;  // a tag holds at most four characters
  value->Value = aValue;
  value->UnitType = aUnitType;
  value->PositionSpecifier = aPositionSpecifier;
  return Add(std::move(value));
}

TAxisValue* TDSLocation::FindAxis(const TTag& aTag) const {
  for (const auto& value : fItems)
    if (value->Tag == aTag) return value.get();
  return nullptr;
}

// The position specifier is not written, and loading sets it to psNone.
void TDSLocation::SaveToStream(TStream& aStream) const {
  WriteUnicodeString(aStream, fName);
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (const auto& value : fItems) {
    WriteTag(aStream, value->Tag);
    WriteDouble(aStream, value->Value);
    WriteUInt8(aStream, static_cast<uint8_t>(value->UnitType));
  }
}

void TDSLocation::LoadFromStream(TStream& aStream) {
  fName = ReadUnicodeString(aStream);
  const uint32_t count = ReadUInt32(aStream);
  // A value takes 13 bytes: 4 for the tag, 8 for the Double and 1 for the unit, so a count of 100
  // needs 1300. The product is formed in 64 bits, where no 32-bit count can overflow it.
  aStream.RequireRemaining(13 * static_cast<int64_t>(count), "design-space location");
  for (uint32_t i = 0; i < count; ++i) {
    const TTag tag = ReadTag(aStream);
    const double value = ReadDouble(aStream);
    // Taken before the read, so that the error names the position of the unit byte itself.
    const int64_t position = aStream.Position();
    const uint8_t unit = ReadUInt8(aStream);
    if (!IsValidOrdinal<TLocationUnit>(unit))
      throw EReadError(Format("Invalid location unit %d at position %d", {int(unit), position}));
    AddAxisValue(tag, value, static_cast<TLocationUnit>(unit), TPositionSpecifier::psNone);
  }
}

// An exact match that respects case, unlike the lookup of smart axes by name.
TDSLocation* TDSLocations::FindByName(const QString& aName) const {
  for (const auto& location : fItems)
    if (location->Name() == aName) return location.get();
  return nullptr;
}

// Scales each side of the default by its own extent. With 100, 400 and 900 as minimum, default and
// maximum, 250 gives -0.5 and 650 gives 0.5. Nothing is clamped: 1000 gives 1.2.
double TSmartAxis::NormalizeValue(double v) const {
  if (SameValueDefault(v, DefaultValue)) return 0;
  if (v < DefaultValue) {
    // An axis with no extent below its default would divide by zero here; the check on the upper
    // side does the same for the maximum.
    if (SameValueDefault(DefaultValue, MinValue)) return 0;
    return (v - DefaultValue) / (DefaultValue - MinValue);
  }
  if (SameValueDefault(MaxValue, DefaultValue)) return 0;
  return (v - DefaultValue) / (MaxValue - DefaultValue);
}

void TSmartAxis::SaveToStream(TStream& aStream) const {
  WriteUnicodeString(aStream, Name);
  WriteTag(aStream, Tag);
  WriteDouble(aStream, MinValue);
  WriteDouble(aStream, DefaultValue);
  WriteDouble(aStream, MaxValue);
  WriteUnicodeString(aStream, BottomName);
  WriteUnicodeString(aStream, TopName);
}

void TSmartAxis::LoadFromStream(TStream& aStream) {
  Name = ReadUnicodeString(aStream);
  Tag = ReadTag(aStream);
  MinValue = ReadDouble(aStream);
  DefaultValue = ReadDouble(aStream);
  MaxValue = ReadDouble(aStream);
  BottomName = ReadUnicodeString(aStream);
  TopName = ReadUnicodeString(aStream);
}

void TSmartAxes::Assign(const TSmartAxes& aSource) {
  // Clear would otherwise free the very axes about to be copied.
  if (&aSource == this) return;
  Clear();
  for (const auto& axis : aSource) Add(std::make_unique<TSmartAxis>())->Assign(*axis);
}

void TSmartAxes::SaveToStream(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (const auto& axis : fItems) axis->SaveToStream(aStream);
}

void TSmartAxes::LoadFromStream(TStream& aStream) {
  Clear();
  const uint32_t count = ReadUInt32(aStream);
  // Three name counts, a tag and three Doubles at the least.
  aStream.RequireRemaining(40 * static_cast<int64_t>(count), "smart axes");
  for (uint32_t i = 0; i < count; ++i) {
    auto axis = std::make_unique<TSmartAxis>();
    axis->LoadFromStream(aStream);
    // Added only once fully read, so an exception leaves no half-filled axis in the list.
    Add(std::move(axis));
  }
}

TSmartAxis* TSmartAxes::FindByName(const QString& aName) const {
  for (const auto& axis : fItems)
    if (SameTextAscii(axis->Name, aName)) return axis.get();
  return nullptr;
}

void TSmartAxes::DefaultCoordinates(TVarCoordinates& aCoordinates) const {
  aCoordinates.Clear();
  for (const auto& axis : fItems) aCoordinates.Add(static_cast<float>(axis->DefaultValue));
}

// The tuple gets one entry per axis whatever the input length: a missing coordinate becomes 0, the
// default, and surplus ones are ignored.
TVarTuple TSmartAxes::NormalizeTuple(const TVarCoordinates& aCoordinates) const {
  TVarTuple tuple;
  for (int i = 0; i < Count(); ++i)
    tuple.Add(i < aCoordinates.Count() ? Items(i)->NormalizeValue(aCoordinates[i]) : 0);
  return tuple;
}

bool TSmartAxes::IsDefault(const TVarCoordinates& aCoordinates) const {
  // Only positions present in both lists are compared, so missing coordinates count as default and
  // an empty list answers true.
  const int n = std::min(Count(), aCoordinates.Count());
  for (int i = 0; i < n; ++i)
    if (!SameValueDefault(aCoordinates[i], Items(i)->DefaultValue)) return false;
  return true;
}

}  // namespace qm
