/*
 * Keeps the definitions of variable fonts to export, works out the user range each gives an axis,
 * and saves and loads them as a binary block. A font owns its subsets, and a font list owns its
 * fonts; each level writes its own fields and a count, then hands the stream to its children, and
 * loading reads in the same order. Setting a subset's value also sets its bit in the includes, and
 * AxisLimits heeds those bits rather than the numbers themselves. Assign replaces what the target
 * held, while loading a font or a font list appends to it.
 */
#include "variations/variations.vfdefinitions.h"

#include "fontdata/fontdata.streams.h"
#include "variations/variations.axes.h"

namespace qm {

namespace {

// A name count, four Doubles and the includes.
constexpr int64_t kMinSubsetBytes = 4 + 32 + 4;
// Two name counts and the subset count.
constexpr int64_t kMinDefinitionBytes = 4 + 4 + 4;

}  // namespace

// The bit, not the number, tells AxisLimits that a value was given, so 0 is a valid user value.
// While it is set, the subset's minimum, default and maximum have no effect.
void TVFSubset::SetUserValue(double aValue) {
  fUserValue = aValue;
  fIncludes.Include(TVFSubsetInclude::siUserValue);
}

void TVFSubset::SetUserMinimum(double aValue) {
  fUserMinimum = aValue;
  fIncludes.Include(TVFSubsetInclude::siUserMinimum);
}

void TVFSubset::SetUserMaximum(double aValue) {
  fUserMaximum = aValue;
  fIncludes.Include(TVFSubsetInclude::siUserMaximum);
}

void TVFSubset::SetUserDefault(double aValue) {
  fUserDefault = aValue;
  fIncludes.Include(TVFSubsetInclude::siUserDefault);
}

// Copies the fields directly: going through the setters would include all four values, even those
// the source leaves out.
void TVFSubset::Assign(const TVFSubset& aSource) {
  fName = aSource.fName;
  fUserValue = aSource.fUserValue;
  fUserMinimum = aSource.fUserMinimum;
  fUserMaximum = aSource.fUserMaximum;
  fUserDefault = aSource.fUserDefault;
  fIncludes = aSource.fIncludes;
}

// Values that are not included are written too, so everything after the name has a fixed size.
void TVFSubset::SaveToStream(TStream& aStream) const {
  WriteUnicodeString(aStream, fName);
  WriteDouble(aStream, fUserValue);
  WriteDouble(aStream, fUserMinimum);
  WriteDouble(aStream, fUserMaximum);
  WriteDouble(aStream, fUserDefault);
  WriteUInt32(aStream, static_cast<uint32_t>(fIncludes.Bits()));
}

void TVFSubset::LoadFromStream(TStream& aStream) {
  fName = ReadUnicodeString(aStream);
  fUserValue = ReadDouble(aStream);
  fUserMinimum = ReadDouble(aStream);
  fUserMaximum = ReadDouble(aStream);
  fUserDefault = ReadDouble(aStream);
  // Bits beyond the four known ones are dropped.
  fIncludes = TVFSubsetIncludes::FromBits(ReadUInt32(aStream) & 0xF);
}

TVFSubset* TVFVariableFont::AddSubset() { return Add(std::make_unique<TVFSubset>()); }

void TVFVariableFont::Assign(const TVFVariableFont& aSource) {
  // Clear would destroy the subsets before they could be copied.
  if (&aSource == this) return;
  Clear();
  fName = aSource.fName;
  fFileName = aSource.fFileName;
  for (const auto& subset : aSource) AddSubset()->Assign(*subset);
}

TVFSubset* TVFVariableFont::FindSubset(const QString& aAxisName) const {
  // Searching from the end lets a later subset win over an earlier one of the same name.
  for (int i = Count() - 1; i >= 0; --i)
    if (fItems[static_cast<size_t>(i)]->Name() == aAxisName) return fItems[static_cast<size_t>(i)].get();
  return nullptr;
}

// For an axis of 100, 400, 900, a subset that includes only a minimum of 300 gives 300, 400, 900;
// no subset gives 400 three times.
void TVFVariableFont::AxisLimits(const TVariationAxis& aAxis, double& aMin, double& aDef, double& aMax) const {
  aMin = aAxis.minValue;
  aDef = aAxis.defaultValue;
  aMax = aAxis.maxValue;
  // A subset names its axis as a designspace does, by the axis's name; the
  // subsets panel names it by its label.
  const TVFSubset* subset = FindSubset(aAxis.InternalName());
  if (!subset) subset = FindSubset(aAxis.Names.DefaultName());
  // Tested before the discrete case, so a discrete axis can be pinned away from its default.
  if (subset && subset->Includes().Contains(TVFSubsetInclude::siUserValue)) {
    aMin = aDef = aMax = subset->UserValue();
    return;
  }
  if (!subset || aAxis.axisDiscrete) {
    aMin = aMax = aDef;
    return;
  }
  if (subset->Includes().Contains(TVFSubsetInclude::siUserMinimum)) aMin = subset->UserMinimum();
  if (subset->Includes().Contains(TVFSubsetInclude::siUserDefault)) aDef = subset->UserDefault();
  if (subset->Includes().Contains(TVFSubsetInclude::siUserMaximum)) aMax = subset->UserMaximum();
}

void TVFVariableFont::SaveToStream(TStream& aStream) const {
  WriteUnicodeString(aStream, fName);
  WriteUnicodeString(aStream, fFileName);
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (const auto& subset : fItems) subset->SaveToStream(aStream);
}

void TVFVariableFont::LoadFromStream(TStream& aStream) {
  fName = ReadUnicodeString(aStream);
  fFileName = ReadUnicodeString(aStream);
  const uint32_t count = ReadUInt32(aStream);
  // The count comes from the stream, so it is checked against the bytes left before the loop:
  // three subsets need at least 120. The 64-bit product cannot overflow for a 32-bit count.
  aStream.RequireRemaining(kMinSubsetBytes * static_cast<int64_t>(count), "variable-font subsets");
  for (uint32_t i = 0; i < count; ++i) {
    auto subset = std::make_unique<TVFSubset>();
    subset->LoadFromStream(aStream);
    // Added only once fully read, so an exception leaves the earlier subsets in the list but no
    // half-read one.
    Add(std::move(subset));
  }
}

void TVFVariableFonts::Assign(const TVFVariableFonts& aSource) {
  if (&aSource == this) return;
  Clear();
  for (const auto& font : aSource) Add(std::make_unique<TVFVariableFont>())->Assign(*font);
}

void TVFVariableFonts::SaveToStream(TStream& aStream) const {
  WriteUInt32(aStream, StreamVersion);
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (const auto& font : fItems) font->SaveToStream(aStream);
}

void TVFVariableFonts::LoadFromStream(TStream& aStream) {
  const uint32_t version = ReadUInt32(aStream);
  // Returns without an error and with the list unchanged; the stream then stands just after the
  // version number.
  if (version > StreamVersion) return;
  const uint32_t count = ReadUInt32(aStream);
  aStream.RequireRemaining(kMinDefinitionBytes * static_cast<int64_t>(count), "variable-font definitions");
  for (uint32_t i = 0; i < count; ++i) {
    auto font = std::make_unique<TVFVariableFont>();
    font->LoadFromStream(aStream);
    Add(std::move(font));
  }
}

}  // namespace qm
