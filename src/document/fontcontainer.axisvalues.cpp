// STAT axis values from the named instances and the registered axes,
// instances from every combination of axis values, and names for the
// masters that have none.
#include "document/fontcontainer.axisvalues.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "document/fontcontainer.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"

namespace qm {

namespace {

// Turns named instances into STAT axis values and back, and composes names for unnamed masters. In
// one direction, included instances become working names, each axis groups them by value, and the
// leading words a group shares become that value's name and leave the working names for later
// axes. In the other, a recursion over the axes combines the stored values into coordinates, style
// names and classes. Both share the document's StatAxisValues, whose values and ranges are on the
// user scale, while instance and master coordinates are in design space, so each crossing needs a
// conversion.
bool Near(double a, double b) { return std::abs(a - b) <= 1e-4; }
bool IsTag(const TVariationAxis& aAxis, const char* aTag) { return SameTag(aAxis.AxisTag, TTag(aTag)); }

// Counts equal words from the front and stops at the first difference: "Bold Condensed" and "Bold
// Italic" give 1. An empty list gives 0.
int SharedLeadingWords(const QStringList& a, const QStringList& b) {
  int n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// The axes in STAT order when the orderings are distinct, else in list order.
std::vector<TVariationAxis*> AxesInOrder(TVariationAxes& aAxes) {
  aAxes.RebuildIds();
  std::vector<TVariationAxis*> result;
  const bool byOrder = aAxes.HasValidOrdering();
  for (int i = 0; i < aAxes.Count(); ++i) result.push_back(byOrder ? aAxes.AxisByOrder(i) : aAxes[i]);
  // Null entries are dropped here, so callers can dereference every axis they get.
  result.erase(std::remove(result.begin(), result.end(), nullptr), result.end());
  return result;
}

// A tuple too short for the axis reads as the axis default, in design space like the stored
// coordinates.
double CoordinateAt(const TVarCoordinates& aCoordinates, const TVariationAxis& aAxis) {
  return aCoordinates.ValidIndex(aAxis.LocationIndex()) ? aCoordinates[aAxis.LocationIndex()] : aAxis.DesignSpaceDef();
}

}  // namespace

QStringList SplitNameWords(const QString& aName) {
  QStringList words = SplitDelimitedText(aName, u' ');
  // Empty pieces would count as words and break the word-by-word comparison, so they go.
  words.removeAll(QString());
  return words;
}

// ---- the word analysis -------------------------------------------------------------------

TVarInstanceName::TVarInstanceName(TVarInstance* aVarInstance, bool aIsDefault)
    : fVarInstance(aVarInstance), fIsDefault(aIsDefault), fName(aVarInstance->StyleName.DefaultName()) {}

// Takes the first name's words as the reference and shortens the match against each other name.
// "Bold", "Bold Italic" and "Bold Condensed" leave a count of 1. fMatchingWords keeps the full
// reference list; only its first fMatchCount words are shared.
bool TVarAxisValueGroup::FindMatching() {
  // Default instances go last so that the reference comes from another instance when there is one.
  // A default instance with an empty name in front would make the count 0 for the whole group.
  std::stable_sort(fVarInstanceNamesRef.begin(), fVarInstanceNamesRef.end(),
                   [](const TVarInstanceName* a, const TVarInstanceName* b) { return !a->fIsDefault && b->fIsDefault; });
  fMatchingWords.clear();
  fMatchCount = 0;
  if (fVarInstanceNamesRef.empty()) return false;
  fMatchingWords = SplitNameWords(fVarInstanceNamesRef.front()->fName);
  fMatchCount = static_cast<int>(fMatchingWords.size());
  for (size_t i = 1; i < fVarInstanceNamesRef.size(); ++i) {
    const TVarInstanceName* name = fVarInstanceNamesRef[i];
    if (name->fIsDefault && name->fName.isEmpty()) continue;
    fMatchCount = std::min(fMatchCount, SharedLeadingWords(fMatchingWords, SplitNameWords(name->fName)));
  }
  return fMatchCount > 0;
}

// Uses fMatchCount as it stands now, which ProcessAxis may have lowered since FindMatching. With a
// count of 1, "Bold Condensed Italic" names the group "Bold" and leaves "Condensed Italic" for the
// other axes. A count of 0 leaves fName empty, which the generator reads as a value without a
// word.
void TVarAxisValueGroup::SplitMatching() {
  if (fMatchCount <= 0) return;
  const QStringList shared = fMatchingWords.mid(0, fMatchCount);
  fName = shared.join(QLatin1Char(' '));
  for (TVarInstanceName* name : fVarInstanceNamesRef) {
    if (name->fIsDefault && name->fName.isEmpty()) continue;
    const QStringList words = SplitNameWords(name->fName);
    if (SharedLeadingWords(shared, words) < fMatchCount) continue;
    name->fName = words.mid(fMatchCount).join(QLatin1Char(' '));
  }
}

// The first value added stands for the group, and later ones are compared with it, so tiny
// conversion differences do not split a group.
void TVarAxisValueGroups::AddByValue(double aValue, TVarInstanceName* aVarInstanceName) {
  for (const auto& group : fItems)
    if (Near(group->fValue, aValue)) {
      group->fVarInstanceNamesRef.push_back(aVarInstanceName);
      return;
    }
  fItems.push_back(std::make_unique<TVarAxisValueGroup>(aValue));
  fItems.back()->fVarInstanceNamesRef.push_back(aVarInstanceName);
}

void TVarAxisValueGroups::SortByValue() {
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) { return a->fValue < b->fValue; });
}

void TVarAxisValueGroups::SplitMatching() {
  for (const auto& group : fItems) group->SplitMatching();
}

void TVarInstanceNames::AddInstance(TVarInstance* aVarInstance, bool aIsDefault) {
  fItems.push_back(std::make_unique<TVarInstanceName>(aVarInstance, aIsDefault));
}

// Works on what earlier axes left of the names. A refusal changes no name, only the groups, so the
// same axis can be tried again later. With no instances there are no groups and the result is
// true.
bool TVarInstanceNames::ProcessAxis(TVariationAxis* aVariationAxis) {
  TVariationAxis& axis = *aVariationAxis;
  TVarAxisValueGroups& groups = fVarAxisValueGroups;
  groups.Clear();
  for (const auto& name : fItems) {
    double value = 0;
    // A used axis takes its value from the coordinates, converted to the user scale. An unused one
    // has no coordinate, so weight and width come from the instance's classes and italic from the
    // words left; with any other tag all names fall into one group at 0.
    if (axis.axisUsed)
      value = axis.DesignSpaceToUser(CoordinateAt(name->fVarInstance->Coordinates, axis));
    else if (IsTag(axis, "wght"))
      value = name->fVarInstance->WeightClass;
    else if (IsTag(axis, "wdth"))
      value = WidthClassToPercent(name->fVarInstance->WidthClass);
    else if (IsTag(axis, "ital"))
      value = name->fName == QLatin1String("Italic") ? 1 : 0;
    groups.AddByValue(value, name.get());
  }
  groups.SortByValue();
  int matching = 0;
  for (int i = 0; i < groups.Count(); ++i)
    if (groups.Items(i)->FindMatching()) ++matching;
  // One group may lack shared words, as the one whose word is left out of the names. With three
  // groups, two must match.
  if (matching < groups.Count() - 1) return false;

  // A word every group ends its shared words with belongs to a later axis
  // (Thin Italic and Bold Italic on the weight axis leave Thin and Bold).
  while (groups.Count() > 1) {
    // Thin Italic and Bold Italic start with counts of 2; both end in Italic, so both drop to 1,
    // and Thin against Bold ends the loop. A count of 0 in any group also ends it, so no count
    // becomes negative. A single group is not trimmed and keeps all its shared words.
    bool common = true;
    const TVarAxisValueGroup* first = groups.Items(0);
    for (int i = 0; i < groups.Count() && common; ++i) {
      const TVarAxisValueGroup* g = groups.Items(i);
      common = g->fMatchCount > 0 && first->fMatchCount > 0 &&
               g->fMatchingWords[g->fMatchCount - 1] == first->fMatchingWords[first->fMatchCount - 1];
    }
    if (!common) break;
    for (int i = 0; i < groups.Count(); ++i) --groups.Items(i)->fMatchCount;
  }
  groups.SplitMatching();
  // Names such as "Italic Display" are not equal to "Italic" and were grouped at 0, yet they share
  // that word; the value is corrected to 1 to agree with the name.
  if (!axis.axisUsed && IsTag(axis, "ital") && groups.Count() == 1 && groups.Items(0)->fName == QLatin1String("Italic"))
    groups.Items(0)->fValue = 1;
  return true;
}

QString GeneratedAxisWord(const TVariationAxis& aAxis, double aValue) {
  struct TWord {
    double value;
    const char* word;
  };
  static const TWord weights[] = {{100, "Thin"},     {200, "ExtraLight"}, {300, "Light"}, {400, ""},
                                  {500, "Medium"},   {600, "SemiBold"},   {700, "Bold"},  {800, "ExtraBold"},
                                  {900, "Black"},    {1000, "ExtraBlack"}};
  static const TWord widths[] = {{50, "UltraCondensed"}, {62.5, "ExtraCondensed"}, {75, "Condensed"},
                                 {87.5, "SemiCondensed"}, {100, ""},                {112.5, "SemiExpanded"},
                                 {125, "Expanded"},       {150, "ExtraExpanded"},   {200, "UltraExpanded"}};
  static const TWord italics[] = {{0, ""}, {1, "Italic"}};
  // Returns null when the value is not in the table, but an empty word for a value such as 400
  // that is registered without one. The test below is therefore on the pointer, not on the text.
  auto replace = [&](const auto& aTable) -> const char* {
    for (const TWord& w : aTable)
      if (SameValueStrict(w.value, aValue)) return w.word;
    return nullptr;
  };
  const char* word = nullptr;
  if (IsTag(aAxis, "wght")) word = replace(weights);
  if (IsTag(aAxis, "wdth")) word = replace(widths);
  if (IsTag(aAxis, "ital")) word = replace(italics);
  if (word) return QString::fromLatin1(word);
  // Values outside the tables and axes with other tags get tag and number, with at most two
  // decimals.
  return TagToString(aAxis.AxisTag) + QLatin1Char('=') +
         FormatFloatPattern(aValue, QStringLiteral("0.##"), UserFormatSettings());
}

// ---- adding values -----------------------------------------------------------------------

TStatAxisValue* TFontContainer::AddAxisValue(TVariationAxis* aVariationAxis, double aValue, const QString& aName,
                                             bool aElided) {
  // Out-of-range values add nothing and return null, which lets the generators offer whole lists
  // of standard values and keep only those the axis covers. The other Add methods build on this
  // one and must allow for null.
  if (!aVariationAxis->InRange(aValue)) return nullptr;
  TStatAxisValue* value = fStyleAttributes->StatAxisValues.AddStatAxisValue();
  value->AddAxisValue(aVariationAxis, aValue);
  value->format = 1;
  value->ValueNames.SetDefaultName(aName);
  value->SetElidable(aElided);
  return value;
}

TStatAxisValue* TFontContainer::AddAxisValueLinked(TVariationAxis* aVariationAxis, double aValue, double aLinkedValue,
                                                   const QString& aName, bool aElided) {
  TStatAxisValue* value = AddAxisValue(aVariationAxis, aValue, aName, aElided);
  // The link is dropped when its target lies outside the axis, and the value stays in format 1. On
  // an axis from 300 to 600, 400 linked to 700 becomes a plain 400.
  if (value && aVariationAxis->InRange(aLinkedValue)) {
    value->format = 3;
    value->linkedValue = aLinkedValue;
  }
  return value;
}

// Only the nominal value decides whether the record is added; the two limits are stored as given.
TStatAxisValue* TFontContainer::AddAxisValueRange(TVariationAxis* aVariationAxis, const TFixedRec& aMin, double aValue,
                                                  const TFixedRec& aMax, const QString& aName, bool aElided) {
  TStatAxisValue* value = AddAxisValue(aVariationAxis, aValue, aName, aElided);
  if (!value) return nullptr;
  value->format = 2;
  value->rangeMinValue = aMin;
  value->rangeMaxValue = aMax;
  return value;
}

TStatAxisValue* TFontContainer::AddAxisValueCombi(TVariationAxis* aVariationAxis1, double aValue1,
                                                  TVariationAxis* aVariationAxis2, double aValue2, const QString& aName,
                                                  bool aElided) {
  TStatAxisValue* value = AddAxisValue(aVariationAxis1, aValue1, aName, aElided);
  if (!value) return nullptr;
  value->format = 4;
  // The first axis must stay at index 0 of the combinations: GenerateInstancesFromAxisValues
  // applies the whole combination when it reaches that axis.
  value->AddAxisValue(aVariationAxis2, aValue2);
  return value;
}

// ---- from instances ----------------------------------------------------------------------

void TFontContainer::GenerateAxisValuesFromInstances() {
  TVarInstanceNames names;
  for (int i = 0; i < fVarInstances->Count(); ++i) {
    TVarInstance* instance = (*fVarInstances)[i];
    // Instances that are not included take no part, so their names cannot spoil a match.
    if (instance->Include()) names.AddInstance(instance, fVariationAxes->IsDefault(instance->Coordinates));
  }
  // A separate working list, because each finished axis is removed from it while the loop runs.
  TVariationAxesRef axes;
  for (int i = 0; i < fVariationAxes->Count(); ++i) axes.Add((*fVariationAxes)[i]);
  axes.SortByOrder();

  const QString elidedFallback = fStyleAttributes->ElidedFallbackNames.DefaultName();
  // Every success removes its axis and starts over, so the loop ends after
  // at most one success per axis and a last pass that finds none.
  int i = 0;
  while (i < axes.Count()) {
    TVariationAxis* axis = axes[i];
    // A refused axis may succeed once another has taken its words. With "Condensed Bold",
    // "Condensed Light", "Bold" and "Light", no weight group shares a first word. The width axis
    // then takes "Condensed", and the next try at weight finds "Bold" and "Light".
    if (!names.ProcessAxis(axis)) {
      ++i;
      continue;
    }
    TVarAxisValueGroups& groups = names.Groups();
    for (int g = 0; g < groups.Count(); ++g) {
      const TVarAxisValueGroup& group = *groups.Items(g);
      const double v = group.fValue;
      QString name = group.fName;
      bool elided;
      if (!name.isEmpty()) {
        // A value with a word of its own is elided only at weight 400, and only when the word
        // equals the elided fallback name.
        elided = IsTag(*axis, "wght") && Near(v, 400) && elidedFallback == name;
      } else {
        // No shared word means the instance names leave this value out. It still needs a name in
        // the table, so it gets a neutral one and is marked elided.
        name = QStringLiteral("Regular");
        if (IsTag(*axis, "wdth") && Near(v, 100)) name = QStringLiteral("Normal");
        if (IsTag(*axis, "ital") && Near(v, 0)) name = QStringLiteral("Roman");
        if (IsTag(*axis, "YTDE")) name = QStringLiteral("Default");
        elided = true;
      }
      // Regular is linked to Bold and Roman to Italic whether or not an instance sits at the
      // target; the add method drops the link if the axis does not reach it.
      if (IsTag(*axis, "wght") && Near(v, 400)) {
        AddAxisValueLinked(axis, 400, 700, name, elided);
      } else if (IsTag(*axis, "ital") && Near(v, 0)) {
        AddAxisValueLinked(axis, 0, 1, name, elided);
      } else if (IsTag(*axis, "opsz")) {
        // Each optical size covers the range up to halfway to its neighbours, rounded to a tenth:
        // for 12 and 14, 26 / 0.2 = 130, and 130 / 10 = 13. Both neighbours compute the same
        // limit, so their ranges meet. This relies on the groups being sorted by value. The first
        // range starts at 0 and the last is open upwards.
        TFixedRec lower, upper;
        if (g == 0)
          DoubleToFixedRec(lower, 0);
        else
          DoubleToFixedRec(lower, std::nearbyint((groups.Items(g - 1)->fValue + v) / 0.2) / 10);
        if (g == groups.Count() - 1)
          upper.SetIsMax();
        else
          DoubleToFixedRec(upper, std::nearbyint((groups.Items(g + 1)->fValue + v) / 0.2) / 10);
        AddAxisValueRange(axis, lower, v, upper, name, elided);
      } else {
        AddAxisValue(axis, v, name, elided);
      }
    }
    axes.Delete(i);
    // Starts again at the first remaining axis, because the names are shorter now.
    i = 0;
  }
}

// ---- the registered axes -----------------------------------------------------------------

void TFontContainer::GenerateDefaultAxisValues() {
  struct TDefault {
    double value;
    const char* name;
    bool elided;
  };
  // Does nothing when the font has no used axis with the tag. Values beyond the axis limits are
  // left out by AddAxisValue.
  auto addAll = [&](const char* aTag, std::initializer_list<TDefault> aValues) {
    TVariationAxis* axis = nullptr;
    if (!fVariationAxes->FindUsedByTag(TTag(aTag), axis)) return;
    for (const TDefault& d : aValues) AddAxisValue(axis, d.value, QString::fromLatin1(d.name), d.elided);
  };
  TVariationAxis* axis = nullptr;
  if (fVariationAxes->FindUsedByTag(TTag("wght"), axis)) {
    // When the axis starts below 75, the light names move down one step to make room: 50 is Thin,
    // 100 ExtraLight, 200 Light and 300 SemiLight. Otherwise 100 is Thin and 300 is Light.
    if (axis->minValue < 75)
      addAll("wght", {{50, "Thin", false}, {100, "ExtraLight", false}, {200, "Light", false}, {300, "SemiLight", false}});
    else
      addAll("wght", {{100, "Thin", false}, {200, "ExtraLight", false}, {300, "Light", false}});
    // Added on its own between the two lists because it needs the link to 700, and so that the
    // values stay in rising order.
    AddAxisValueLinked(axis, 400, 700, QStringLiteral("Regular"), true);
    addAll("wght", {{500, "Medium", false},
                    {600, "SemiBold", false},
                    {700, "Bold", false},
                    {800, "ExtraBold", false},
                    {900, "Black", false},
                    {1000, "ExtraBlack", false}});
  }
  addAll("wdth", {{50, "UltraCondensed", false},
                  {62.5, "ExtraCondensed", false},
                  {75, "Condensed", false},
                  {87.5, "SemiCondensed", false},
                  {100, "Normal", true},
                  {112.5, "SemiExpanded", false},
                  {125, "Expanded", false},
                  {150, "ExtraExpanded", false},
                  {200, "UltraExpanded", false}});
  // The third size sits at the point size its name gives.
  addAll("opsz", {{8, "8pt", false},
                  {12, "12pt", false},
                  {14, "14pt", false},
                  {24, "24pt", false},
                  {36, "36pt", false},
                  {48, "48pt", false},
                  {72, "72pt", false},
                  {96, "96pt", false}});
  if (fVariationAxes->FindUsedByTag(TTag("ital"), axis)) {
    AddAxisValueLinked(axis, 0, 1, QStringLiteral("Roman"), true);
    AddAxisValue(axis, 1, QStringLiteral("Italic"), false);
  }
  addAll("CASL", {{0, "Linear", true}, {1, "Casual", false}});
  if (fVariationAxes->FindUsedByTag(TTag("slnt"), axis)) {
    TVariationAxis* cursive = nullptr;
    const double minimum = axis->minValue;
    // With a cursive axis and a negative slant, both axes are named together by combined values: a
    // minimum of -10 gives Upright at slant 0 with cursive 0.5, and Italic at slant -10 with
    // cursive 1. Otherwise slant is named alone.
    if (fVariationAxes->FindUsedByTag(TTag("CRSV"), cursive) && minimum < 0) {
      AddAxisValueCombi(axis, 0, cursive, 0.5, QStringLiteral("Upright"), true);
      AddAxisValueCombi(axis, minimum, cursive, 1, QStringLiteral("Italic"), false);
    } else {
      if (minimum < 0) {
        AddAxisValue(axis, minimum, QStringLiteral("Slanted"), false);
        AddAxisValueLinked(axis, 0, minimum, QStringLiteral("Upright"), true);
      } else {
        AddAxisValue(axis, 0, QStringLiteral("Upright"), false);
      }
      // Positive slant leans the other way and is named only if the axis reaches it.
      if (axis->maxValue > 0) AddAxisValue(axis, axis->maxValue, QStringLiteral("Backslanted"), false);
    }
  }
  addAll("FILL", {{0, "Normal", true}, {1, "Fill", false}});
  addAll("MONO", {{0, "Proportional", true}, {1, "Mono", false}});
  addAll("WONK", {{0, "Normal", true}, {1, "Wonky", false}});
}

// ---- instances from axis values ----------------------------------------------------------

void TFontContainer::GenerateInstancesFromAxisValues(TVarInstances& aVarInstances) {
  const TPanose panose = GetDefaultVarInstance().Panose;  // before the list may be cleared
  aVarInstances.Clear();
  const std::vector<TVariationAxis*> axes = AxesInOrder(*fVariationAxes);
  // One tuple shared by all levels of the recursion. Levels overwrite their axis instead of
  // restoring it, so a finished branch leaves its values behind until the next write.
  TVarCoordinates coordinates;
  fVariationAxes->ZeroCoordinates(coordinates);
  const TStatAxisValues& values = fStyleAttributes->StatAxisValues;
  const QString elidedFallback = fStyleAttributes->ElidedFallbackNames.DefaultName();

  // Writes the design-space coordinate and, for weight and width, the matching class. An unused
  // axis changes neither.
  auto setAxis = [&](TVariationAxis* aAxis, double aValue, int32_t& aWeightClass, int32_t& aWidthClass) {
    if (!aAxis->axisUsed) return;
    if (coordinates.ValidIndex(aAxis->LocationIndex()))
      coordinates.SetItems(aAxis->LocationIndex(), static_cast<float>(aAxis->UserToDesignSpace(aValue)));
    if (IsTag(*aAxis, "wght")) aWeightClass = RoundToInt(aValue);
    if (IsTag(*aAxis, "wdth")) aWidthClass = WidthPercentToWidthClass(static_cast<float>(aValue));
  };
  // Elidable values add no word; Trim removes the blank in front of the first word.
  auto withName = [](const QString& aName, const TStatAxisValue& aValue) {
    return aValue.Elidable() ? aName : Trim(aName + QLatin1Char(' ') + aValue.ValueNames.DefaultName());
  };

  // Goes depth first, one axis per level, and makes one candidate for each combination: three
  // weights and two widths give six. Name and classes are passed by value, so sibling branches do
  // not affect each other; only the coordinates are shared.
  std::function<void(size_t, const QString&, int32_t, int32_t)> recurse =
      [&](size_t k, const QString& aName, int32_t aWeightClass, int32_t aWidthClass) {
        if (k == axes.size()) {
          // The first combination to reach a location keeps it. Values of an unused axis do not
          // move the coordinates, and combined values are visited again at their other axes, so
          // repeats are normal here.
          if (aVarInstances.FindByCoordinates(coordinates) >= 0) return;
          TVarInstance* instance = aVarInstances.AddInstance();
          instance->SetInclude(true);
          QString style = aName;
          // When every word was elided, the name comes from the elided fallback, then from a
          // master at the same location, and last from "Regular".
          if (style.isEmpty()) style = elidedFallback;
          TFontMaster* master = nullptr;
          if (style.isEmpty() && fFontMasters->FindByCoordinates(coordinates, master)) style = master->Name();
          if (style.isEmpty()) style = QStringLiteral("Regular");
          instance->StyleName.SetDefaultName(style);
          instance->WeightClass = aWeightClass;
          instance->WidthClass = aWidthClass;
          instance->Panose = panose;
          // The Panose weight digit is replaced only for family types 2 to 4; other families keep
          // the default instance's digit.
          if (panose.FamilyType >= 2 && panose.FamilyType <= 4)
            instance->Panose.Weight = static_cast<uint8_t>(WeightClassToPanoseWeight(aWeightClass));
          instance->Coordinates.Assign(coordinates);
          return;
        }
        TVariationAxis* axis = axes[k];
        bool found = false;
        for (int i = 0; i < values.Count(); ++i) {
          const TStatAxisValue& value = *values[i];
          // Formats 1 to 3 describe a single axis, the one at index 0. Combined values wait for
          // the second pass.
          if (value.format < 1 || value.format > 3 || value.axisCombinations.Count() < 1 ||
              value.axisCombinations[0]->axis != axis)
            continue;
          found = true;
          int32_t weightClass = aWeightClass, widthClass = aWidthClass;
          setAxis(axis, value.axisCombinations[0]->value, weightClass, widthClass);
          recurse(k + 1, withName(aName, value), weightClass, widthClass);
        }
        // Combined values count only for an axis without any value of its own.
        if (!found)
          for (int i = 0; i < values.Count(); ++i) {
            const TStatAxisValue& value = *values[i];
            if (value.format != 4 || !value.axisCombinations.IncludesAxis(axis)) continue;
            found = true;
            // Here the axis is a further member of the combination. The level at the combination's
            // first axis applies the value and adds its word, so this one only passes on; writing
            // again would repeat the word.
            if (value.axisCombinations[0]->axis != axis) {
              recurse(k + 1, aName, aWeightClass, aWidthClass);
              continue;
            }
            int32_t weightClass = aWeightClass, widthClass = aWidthClass;
            // Sets all axes of the combination at once, including those whose level is still to
            // come.
            for (int j = 0; j < value.axisCombinations.Count(); ++j)
              setAxis(value.axisCombinations[j]->axis, value.axisCombinations[j]->value, weightClass, widthClass);
            recurse(k + 1, withName(aName, value), weightClass, widthClass);
          }
        if (!found) {
          // An axis without values stays at its default and adds no word. The coordinate must be
          // written, since the tuple starts from zero coordinates and not from the axis defaults.
          if (axis->axisUsed && coordinates.ValidIndex(axis->LocationIndex()))
            coordinates.SetItems(axis->LocationIndex(), static_cast<float>(axis->DesignSpaceDef()));
          recurse(k + 1, aName, aWeightClass, aWidthClass);
        }
      };
  // Weight 400 and width class 5, the normal width, hold for fonts in which no weight or width
  // axis sets them.
  recurse(0, QString(), 400, 5);
  aVarInstances.SortByTags();
}

// ---- master names ------------------------------------------------------------------------

void TFontContainer::ProcessFontMasters() {
  const std::vector<TVariationAxis*> axes = AxesInOrder(*fVariationAxes);
  const TStatAxisValues& values = fStyleAttributes->StatAxisValues;
  for (int m = 0; m < fFontMasters->Count(); ++m) {
    TFontMaster* master = (*fFontMasters)[m];
    // Names already given are kept; only empty ones are filled in.
    if (!master->Name().isEmpty()) continue;
    QString name;
    // The first instance at exactly the master's location gives its style name. If that name is
    // empty, one is composed from the axis values instead.
    for (int i = 0; i < fVarInstances->Count(); ++i)
      if ((*fVarInstances)[i]->Coordinates.Equals(master->Coordinates())) {
        name = (*fVarInstances)[i]->StyleName.DefaultName();
        break;
      }
    if (name.isEmpty()) {
      bool appended = false;
      auto append = [&](const QString& aWord) {
        name += QLatin1Char(' ') + aWord;
        appended = true;
      };
      for (TVariationAxis* axis : axes) {
        // An unused axis has no coordinate on the master, so its value at 0 is looked up.
        if (!axis->axisUsed) {
          const TStatAxisValue* best = values.GetBestValue(axis, 0);
          if (best && !best->Elidable()) append(best->ValueNames.DefaultName());
          continue;
        }
        // STAT values are on the user scale.
        const double c = axis->DesignSpaceToUser(CoordinateAt(master->Coordinates(), *axis));
        const TStatAxisValue* best = values.GetBestValue(axis, c);
        // The best value may still not cover the coordinate. Then a generated word is used, so
        // that a master between two named values does not take a wrong name.
        if (best && best->InRange(c)) {
          if (!best->Elidable()) append(best->ValueNames.DefaultName());
        } else {
          append(GeneratedAxisWord(*axis, c));
        }
      }
      // Reached when every axis value was elided. A variable font uses the elided fallback name, a
      // static one the style of its default instance.
      if (!appended)
        name = IsVariable() ? fStyleAttributes->ElidedFallbackNames.DefaultName()
                            : GetDefaultVarInstance().StyleName.DefaultName();
    }
    master->SetName(Trim(name));
  }
  // Several masters can end up with the same composed name, so uniqueness is enforced once all
  // have theirs.
  fFontMasters->ForceUniqueNames();
  fFontMasters->ForceColors();
}

}  // namespace qm
