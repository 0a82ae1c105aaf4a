/*
 * Keeps feature variations: conditions on the font's axes, together with substitutions that swap
 * one feature for another where those conditions hold. Ranges are stored in user values while a
 * layer's location is normalised, so matching converts the range ends, and subsetting converts its
 * box the other way. Shaping asks the list for the first variation that fits, so list order
 * decides between overlapping ones. Axes and features are held by pointer but streamed by index,
 * so both must be in place before variations are loaded or assigned. Changes to a feature or an
 * axis go through the list, which passes them to its variations.
 */
#include "layout/featureset.variations.h"

#include <algorithm>
#include <cmath>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "variations/variations.axes.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// Counts in steps of 1/16384 and leaves the result unscaled, so compare it only with other results
// of this function. 0.50001 gives 8192.16 and rounds to 8192, the same step as 0.5.
double OnF2Dot14Grid(double aValue) { return std::nearbyint(aValue * 16384.0); }

TVariationAxis* AxisAt(TOpenTypeFeatureSet* aSet, int32_t aIndex) {
  TVariationAxes* axes = aSet->VariationAxes();
  // A set without axes has no valid index, so a stored one ends in the list index error instead of
  // a call through null.
  if (!axes) RaiseListIndexError(aIndex);
  return axes->Items(aIndex);
}

}  // namespace

// ---------------------------------------------------------------------------

double TVarCondition::NormalizedMinValue() const { return Axis->UserToNormalized(MinValue); }
double TVarCondition::NormalizedMaxValue() const { return Axis->UserToNormalized(MaxValue); }

// Axes are compared by pointer, so conditions of two different feature sets do not match even when
// tags and values agree.
bool TVarCondition::Matches(const TVarCondition* aCondition) const {
  return aCondition && aCondition->Axis == Axis && SameValueStrict(aCondition->MinValue, MinValue) &&
         SameValueStrict(aCondition->MaxValue, MaxValue);
}

// Both ends are inclusive. Rounding all three values to the same grid keeps a location that sits
// exactly on a limit from falling outside through the error of the user-to-normalised conversion.
bool TVarCondition::MatchesT(double aValue) const {
  const double value = OnF2Dot14Grid(aValue);
  return value >= OnF2Dot14Grid(NormalizedMinValue()) && value <= OnF2Dot14Grid(NormalizedMaxValue());
}

// Compares the user values and ignores the axis, so the caller must pair conditions of the same
// axis. 400 to 600 overlaps 500 to 700, but not 600 to 700.
bool TVarCondition::Overlaps(const TVarCondition* aCondition) const {
  auto atOrBelow = [](double a, double b) { return a < b || SameValueStrict(a, b); };
  return !(atOrBelow(MaxValue, aCondition->MinValue) || atOrBelow(aCondition->MaxValue, MinValue));
}

// ---------------------------------------------------------------------------

TVarCondition* TVarConditions::AddConditionUser(TVariationAxis* aAxis, double aMin, double aMax) {
  auto* condition = new TVarCondition(fFeatureSet, aAxis, aMin, aMax);
  Add(condition);
  return condition;
}

// Takes over the source's axis pointers, so both lists must refer to the same axes; the variation
// list's Assign maps them by index instead.
void TVarConditions::Assign(const TVarConditions& aSource) {
  Clear();
  for (const TVarCondition* c : aSource.List()) AddConditionUser(c->Axis, c->MinValue, c->MaxValue);
}

TVarCondition* TVarConditions::FindByAxis(const TVariationAxis* aAxis) const {
  for (TVarCondition* c : fItems)
    if (c->Axis == aAxis) return c;
  return nullptr;
}

// Order counts: the same two conditions listed the other way round do not match.
bool TVarConditions::Matches(const TVarConditions& aConditions) const {
  if (aConditions.Count() != Count()) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (!fItems[size_t(i)]->Matches(aConditions.fItems[size_t(i)])) return false;
  return true;
}

// The index is compared with each axis's current ItemIndex, so call this while the axis still
// stands at that position. Walking backwards keeps the positions still to be visited unchanged by
// a deletion.
void TVarConditions::DeleteVariationAxis(int32_t aIndex) {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->Axis->ItemIndex() == aIndex) Delete(i);
}

// Each condition brings a leading space as separator and the trim removes the first, as in "(wght:
// 400 to 700) (wdth: 75 to 100)". An empty list gives an empty text.
QString TVarConditions::GetDisplayName() const {
  QString text;
  const TFormatSettings& settings = UserFormatSettings();
  for (const TVarCondition* c : fItems)
    text += QStringLiteral(" (%1: %2 to %3)")
                .arg(TagToString(c->Axis->AxisTag), FormatFloatPattern(c->MinValue, QStringLiteral("0.#####"), settings),
                     FormatFloatPattern(c->MaxValue, QStringLiteral("0.#####"), settings));
  return Trim(text);
}

// Cuts the ranges in place, so a false answer can leave earlier conditions already clamped. The
// variation list deletes the whole variation in that case; another caller would have to discard
// the conditions too.
bool TVarConditions::SubSet(const TVarCoordinates& aCoordinatesMin, const TVarCoordinates& aCoordinatesMax) {
  for (TVarCondition* c : fItems) {
    const int index = c->Axis->LocationIndex();
    const double boxMin = c->Axis->DesignSpaceToUser(aCoordinatesMin.Items(index));
    const double boxMax = c->Axis->DesignSpaceToUser(aCoordinatesMax.Items(index));
    // A range that just touches the box counts as inside: with a box of 500 to 900, 400 to 500
    // shrinks to the single value 500, while 300 to 400 fails.
    const bool below = c->MaxValue < boxMin && !SameValueStrict(c->MaxValue, boxMin);
    const bool above = c->MinValue > boxMax && !SameValueStrict(c->MinValue, boxMax);
    if (below || above) return false;
    // With the same box, 400 to 700 becomes 500 to 700.
    c->MaxValue = std::min(c->MaxValue, boxMax);
    c->MinValue = std::max(c->MinValue, boxMin);
  }
  return true;
}

void TVarConditions::LoadFromProjectStream(TStream& aStream, int32_t) {
  Clear();
  // 20 bytes is the size of one stored condition: a 4-byte axis index and two 8-byte doubles.
  const int32_t count = ReadCheckedCount(aStream, 20, "condition");
  for (int32_t i = 0; i < count; ++i) {
    const int32_t axis = ReadInt32(aStream);
    const double minValue = ReadDouble(aStream);
    const double maxValue = ReadDouble(aStream);
    AddConditionUser(AxisAt(fFeatureSet, axis), minValue, maxValue);
  }
}

void TVarConditions::SaveToProjectStream(TStream& aStream) {
  WriteInt32(aStream, Count());
  for (const TVarCondition* c : fItems) {
    WriteInt32(aStream, c->Axis->ItemIndex());
    WriteDouble(aStream, c->MinValue);
    WriteDouble(aStream, c->MaxValue);
  }
}

// ---------------------------------------------------------------------------

bool TVarFeatureSubstitution::Matches(const TVarFeatureSubstitution* aOther) const {
  // Compares what the features contain through their own Matches, not their pointers, so two
  // substitutions between different but equal features match.
  return aOther && FeatureFrom->Matches(aOther->FeatureFrom) && FeatureTo->Matches(aOther->FeatureTo);
}

TVarFeatureSubstitution* TVarFeatureSubstitutions::AddSubstitution(TOpenTypeFeature* aFrom, TOpenTypeFeature* aTo) {
  auto* substitution = new TVarFeatureSubstitution(fFeatureSet, aFrom, aTo);
  Add(substitution);
  return substitution;
}

bool TVarFeatureSubstitutions::Matches(const TVarFeatureSubstitutions& aOther) const {
  if (aOther.Count() != Count()) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (!fItems[size_t(i)]->Matches(aOther.fItems[size_t(i)])) return false;
  return true;
}

// Looks at both sides, because a substitution that takes lookups of this type away changes the
// result as much as one that brings them in.
bool TVarFeatureSubstitutions::ContainsLookupType(TLookupType aLookupType) const {
  for (const TVarFeatureSubstitution* s : fItems)
    if (s->FeatureFrom->Lookups().ContainsLookupType(aLookupType) ||
        s->FeatureTo->Lookups().ContainsLookupType(aLookupType))
      return true;
  return false;
}

// Goes only when both sides are without lookups. An empty target with a filled source stays, since
// it switches the source's lookups off, and an empty source with a filled target stays, since it
// switches lookups on.
void TVarFeatureSubstitutions::CleanUp() {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->FeatureFrom->Lookups().Count() == 0 && fItems[size_t(i)]->FeatureTo->Lookups().Count() == 0)
      Delete(i);
}

// Also true for an empty list.
bool TVarFeatureSubstitutions::Useless() const {
  for (const TVarFeatureSubstitution* s : fItems)
    if (s->FeatureFrom->Lookups().Count() != 0 || s->FeatureTo->Lookups().Count() != 0) return false;
  return true;
}

void TVarFeatureSubstitutions::SortAndRemoveDupes() {
  // The sort key is Id234, so the ids have to follow the current feature order before the
  // comparisons read them.
  fFeatureSet->Features().RebuildIds();
  Sort([](const TVarFeatureSubstitution* a, const TVarFeatureSubstitution* b) {
    return a->FeatureFrom->Id234() < b->FeatureFrom->Id234();
  });
  // After the sort, substitutions from one feature are neighbours. Deleting the later of each pair
  // from the end leaves the one that was added first.
  for (int32_t i = Count() - 1; i >= 1; --i)
    if (fItems[size_t(i)]->FeatureFrom == fItems[size_t(i - 1)]->FeatureFrom) Delete(i);
}

void TVarFeatureSubstitutions::LoadFromProjectStream(TStream& aStream, int32_t) {
  Clear();
  // One stored substitution is two 4-byte feature indexes.
  const int32_t count = ReadCheckedCount(aStream, 8, "feature substitution");
  const TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t from = ReadInt32(aStream);
    const int32_t to = ReadInt32(aStream);
    AddSubstitution(features.Items(from), features.Items(to));
  }
}

// Writes Id234 where loading reads a position in the feature list, so the ids must be up to date
// when this runs; it does not rebuild them.
void TVarFeatureSubstitutions::SaveToProjectStream(TStream& aStream) {
  WriteInt32(aStream, Count());
  for (const TVarFeatureSubstitution* s : fItems) {
    WriteInt32(aStream, s->FeatureFrom->Id234());
    WriteInt32(aStream, s->FeatureTo->Id234());
  }
}

// ---------------------------------------------------------------------------

TOpenTypeFeatureVariation::TOpenTypeFeatureVariation(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet),
      fConditions(std::make_unique<TVarConditions>(aFeatureSet)),
      fSubstitutions(std::make_unique<TVarFeatureSubstitutions>(aFeatureSet)) {}

TOpenTypeFeatureVariation::~TOpenTypeFeatureVariation() = default;

QString TOpenTypeFeatureVariation::GetDisplayNameEx() const {
  return QStringLiteral("Variation ") + fConditions->GetDisplayName();
}

// Takes normalised limits, unlike AddConditionUser, which stores its user values as they come.
TVarCondition* TOpenTypeFeatureVariation::AddCondition(TVariationAxis* aAxis, double aMin, double aMax) {
  return fConditions->AddConditionUser(aAxis, aAxis->NormalizedToUserRounded(aMin),
                                       aAxis->NormalizedToUserRounded(aMax));
}

// A variation without conditions passes the loop at any location, and then only the lookup type
// decides.
bool TOpenTypeFeatureVariation::Matches(const TBaseLayer* aLayer, TLookupType aLookupType) const {
  // The tuple is read by the axis's LocationIndex; ItemIndex is the number used for streams and
  // deletion.
  const TVarTuple& tuple = aLayer->GetTuple();
  for (const TVarCondition* c : fConditions->List())
    if (!c->MatchesT(tuple.Items(c->Axis->LocationIndex()))) return false;
  return fSubstitutions->ContainsLookupType(aLookupType);
}

bool TOpenTypeFeatureVariation::FeatureInUse(const TOpenTypeFeature* aFeature) const {
  for (const TVarFeatureSubstitution* s : fSubstitutions->List())
    if (s->FeatureFrom == aFeature || s->FeatureTo == aFeature) return true;
  return false;
}

bool TOpenTypeFeatureVariation::FeatureInUseAsFrom(const TOpenTypeFeature* aFeature) const {
  for (const TVarFeatureSubstitution* s : fSubstitutions->List())
    if (s->FeatureFrom == aFeature) return true;
  return false;
}

// Drops a substitution when the feature is on either side, so that none is left pointing at a
// feature about to go.
void TOpenTypeFeatureVariation::DeleteFeature(const TOpenTypeFeature* aFeature) {
  for (int32_t i = fSubstitutions->Count() - 1; i >= 0; --i) {
    const TVarFeatureSubstitution* s = fSubstitutions->Items(i);
    if (s->FeatureFrom == aFeature || s->FeatureTo == aFeature) fSubstitutions->Delete(i);
  }
}

// Can leave two substitutions from the same feature when aNew was already a source; ask
// CanReplaceFeature first, because SortAndRemoveDupes later keeps just one of them.
void TOpenTypeFeatureVariation::ReplaceFeature(TOpenTypeFeature* aOld, TOpenTypeFeature* aNew) {
  for (TVarFeatureSubstitution* s : fSubstitutions->List()) {
    if (s->FeatureFrom == aOld) s->FeatureFrom = aNew;
    if (s->FeatureTo == aOld) s->FeatureTo = aNew;
  }
}

// Refuses when both features are sources here and lead to targets that differ: after the merge one
// feature would have two results. If A goes to X and B to Y, A can become B only if X matches Y.
// If just one of them is a source, nothing conflicts.
bool TOpenTypeFeatureVariation::CanReplaceFeature(const TOpenTypeFeature* aOld, const TOpenTypeFeature* aNew) const {
  for (const TVarFeatureSubstitution* a : fSubstitutions->List()) {
    if (a->FeatureFrom != aOld) continue;
    for (const TVarFeatureSubstitution* b : fSubstitutions->List())
      if (b->FeatureFrom == aNew && !a->FeatureTo->Matches(b->FeatureTo)) return false;
  }
  return true;
}

// Marks the targets only; the source features are not touched here.
void TOpenTypeFeatureVariation::ReferenceFeatures() {
  for (TVarFeatureSubstitution* s : fSubstitutions->List()) s->FeatureTo->Reference();
}

void TOpenTypeFeatureVariation::ReferenceLookups() {
  for (TVarFeatureSubstitution* s : fSubstitutions->List()) s->FeatureTo->ReferenceLookups(true);
}

void TOpenTypeFeatureVariation::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  fConditions->LoadFromProjectStream(aStream, aVersion);
  fSubstitutions->LoadFromProjectStream(aStream, aVersion);
}

void TOpenTypeFeatureVariation::SaveToProjectStream(TStream& aStream) {
  fConditions->SaveToProjectStream(aStream);
  fSubstitutions->SaveToProjectStream(aStream);
}

// ---------------------------------------------------------------------------

TOpenTypeFeatureVariation* TOpenTypeFeatureVariationList::AddVariation() {
  auto* variation = new TOpenTypeFeatureVariation(fFeatureSet);
  Add(variation);
  return variation;
}

// Pointers of the source set mean nothing in this one, so each axis and feature is turned into its
// index there and looked up again at that index here. The axes must therefore line up as well as
// the features.
void TOpenTypeFeatureVariationList::Assign(const TOpenTypeFeatureVariationList& aSource) {
  Clear();
  const TOpenTypeFeatureList& sourceFeatures = aSource.FeatureSet()->Features();
  const TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (const TOpenTypeFeatureVariation* source : aSource.List()) {
    TOpenTypeFeatureVariation* variation = AddVariation();
    for (const TVarCondition* c : source->Conditions().List())
      variation->Conditions().AddConditionUser(AxisAt(fFeatureSet, c->Axis->ItemIndex()), c->MinValue, c->MaxValue);
    for (const TVarFeatureSubstitution* s : source->Substitutions().List())
      variation->Substitutions().AddSubstitution(features.Items(sourceFeatures.IndexOf(s->FeatureFrom)),
                                                 features.Items(sourceFeatures.IndexOf(s->FeatureTo)));
  }
  RebuildIds();
}

// Finds the variation that new substitutions for the same conditions can join; conditions in
// another order are not found.
TOpenTypeFeatureVariation* TOpenTypeFeatureVariationList::FindByConditions(const TVarConditions& aConditions) const {
  for (TOpenTypeFeatureVariation* v : fItems)
    if (v->Conditions().Matches(aConditions)) return v;
  return nullptr;
}

// The first fit wins and later variations are not consulted, so reordering the list can change the
// shaping result.
TOpenTypeFeatureVariation* TOpenTypeFeatureVariationList::FindReplacement(const TBaseLayer* aLayer,
                                                                          TLookupType aLookupType) const {
  for (TOpenTypeFeatureVariation* v : fItems)
    if (v->Matches(aLayer, aLookupType)) return v;
  return nullptr;
}

bool TOpenTypeFeatureVariationList::CanReplaceFeature(const TOpenTypeFeature* aOld,
                                                      const TOpenTypeFeature* aNew) const {
  for (const TOpenTypeFeatureVariation* v : fItems)
    if (!v->CanReplaceFeature(aOld, aNew)) return false;
  return true;
}

bool TOpenTypeFeatureVariationList::FeatureInUse(const TOpenTypeFeature* aFeature) const {
  for (const TOpenTypeFeatureVariation* v : fItems)
    if (v->FeatureInUse(aFeature)) return true;
  return false;
}

bool TOpenTypeFeatureVariationList::FeatureInUseAsFrom(const TOpenTypeFeature* aFeature) const {
  for (const TOpenTypeFeatureVariation* v : fItems)
    if (v->FeatureInUseAsFrom(aFeature)) return true;
  return false;
}

void TOpenTypeFeatureVariationList::DeleteFeature(const TOpenTypeFeature* aFeature) {
  for (TOpenTypeFeatureVariation* v : fItems) v->DeleteFeature(aFeature);
}

void TOpenTypeFeatureVariationList::ReplaceFeature(TOpenTypeFeature* aOld, TOpenTypeFeature* aNew) {
  for (TOpenTypeFeatureVariation* v : fItems) v->ReplaceFeature(aOld, aNew);
}

void TOpenTypeFeatureVariationList::ReferenceFeatures() {
  for (TOpenTypeFeatureVariation* v : fItems) v->ReferenceFeatures();
}

void TOpenTypeFeatureVariationList::ReferenceLookups() {
  for (TOpenTypeFeatureVariation* v : fItems) v->ReferenceLookups();
}

// Thins out the substitutions but keeps variations that end up with none; Useless tells those
// apart.
void TOpenTypeFeatureVariationList::CleanUp() {
  for (TOpenTypeFeatureVariation* v : fItems) v->Substitutions().CleanUp();
}

// A variation that loses its last condition stays in the list and from then on matches at any
// location.
void TOpenTypeFeatureVariationList::DeleteVariationAxis(int32_t aIndex) {
  for (int32_t i = Count() - 1; i >= 0; --i) fItems[size_t(i)]->Conditions().DeleteVariationAxis(aIndex);
}

void TOpenTypeFeatureVariationList::PrepareForFontSave() {
  for (TOpenTypeFeatureVariation* v : fItems) v->Substitutions().SortAndRemoveDupes();
}

// Clamps the surviving variations and deletes those with a condition wholly outside the box, since
// no location left in the font can reach them.
void TOpenTypeFeatureVariationList::SubSet(const TVarCoordinates& aCoordinatesMin,
                                           const TVarCoordinates& aCoordinatesMax) {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (!fItems[size_t(i)]->Conditions().SubSet(aCoordinatesMin, aCoordinatesMax)) Delete(i);
}

void TOpenTypeFeatureVariationList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  Clear();
  // The smallest stored variation is 8 bytes: the two 4-byte counts of an empty condition list and
  // an empty substitution list.
  const int32_t count = ReadCheckedCount(aStream, 8, "feature variation");
  for (int32_t i = 0; i < count; ++i) AddVariation()->LoadFromProjectStream(aStream, aVersion);
  RebuildIds();
}

void TOpenTypeFeatureVariationList::SaveToProjectStream(TStream& aStream) {
  WriteInt32(aStream, Count());
  for (TOpenTypeFeatureVariation* v : fItems) v->SaveToProjectStream(aStream);
}

// Call before the marked axes are deleted, while their conditions and indexes still exist. Each
// variation writes a block, with a count of zero if nothing is marked, so that reading stays in
// step with the list.
void TOpenTypeFeatureVariationList::SaveToUndoStreamAxis(TStream& aStream) {
  for (TOpenTypeFeatureVariation* v : fItems) {
    const int64_t countAt = aStream.Position();
    // Holds the place of the count, which is known only after the loop and is then written over
    // this zero.
    WriteInt32(aStream, 0);
    int32_t count = 0;
    const TVarConditions& conditions = v->Conditions();
    for (int32_t i = 0; i < conditions.Count(); ++i) {
      const TVarCondition* c = conditions.Items(i);
      if (!c->Axis->MarkedForDeletion()) continue;
      WriteInt32(aStream, i);
      WriteInt32(aStream, c->Axis->ItemIndex());
      WriteDouble(aStream, c->MinValue);
      WriteDouble(aStream, c->MaxValue);
      ++count;
    }
    const int64_t end = aStream.Position();
    aStream.SetPosition(countAt);
    WriteInt32(aStream, count);
    // Back to the end, or the next variation would overwrite the conditions just written.
    aStream.SetPosition(end);
  }
}

// Needs the same variations in the same order as when saving, and the deleted axes back at their
// old indexes.
void TOpenTypeFeatureVariationList::LoadFromUndoStreamAxis(TStream& aStream) {
  for (TOpenTypeFeatureVariation* v : fItems) {
    // 24 bytes each: position, axis index and two doubles.
    const int32_t count = ReadCheckedCount(aStream, 24, "stored condition");
    for (int32_t n = 0; n < count; ++n) {
      const int32_t position = ReadInt32(aStream);
      const int32_t axis = ReadInt32(aStream);
      const double minValue = ReadDouble(aStream);
      const double maxValue = ReadDouble(aStream);
      // Positions were written in ascending order, so inserting in turn restores the old order.
      // With A and C removed from A, B, C, the list is B; A goes in at 0 and C at 2.
      v->Conditions().Insert(position, new TVarCondition(fFeatureSet, AxisAt(fFeatureSet, axis), minValue, maxValue));
    }
  }
}

// ---------------------------------------------------------------------------

TOpenTypeFeatureEx::TOpenTypeFeatureEx(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet),
      fTargetLookups(std::make_unique<TFeatureSetLookupReferenceList>(aFeatureSet, false)) {}

TOpenTypeFeatureEx::~TOpenTypeFeatureEx() = default;

// Adds to the entries already there without clearing. Each entry starts with its feature's own
// lookups as the effective ones.
void TOpenTypeFeatureExList::Build(const TOpenTypeFeatureReferenceList& aFeatures) {
  for (TOpenTypeFeature* feature : aFeatures.List()) {
    auto* entry = new TOpenTypeFeatureEx(fFeatureSet);
    entry->SourceFeature = feature;
    entry->TargetLookups().AssignByRef(feature->Lookups());
    Add(entry);
  }
}

// Answers the first entry's index, or -1 if the feature has none.
int32_t TOpenTypeFeatureExList::FindByFeature(const TOpenTypeFeature* aFeature) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (fItems[size_t(i)]->SourceFeature == aFeature) return i;
  return -1;
}

// Undoes the replacements of the previous location: no target feature, and the source's own
// lookups again.
void TOpenTypeFeatureExList::ResetTargetLookups() {
  for (TOpenTypeFeatureEx* entry : fItems) {
    entry->TargetFeature = nullptr;
    entry->TargetLookups().AssignByRef(entry->SourceFeature->Lookups());
  }
}

}  // namespace qm
