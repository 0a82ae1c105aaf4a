// Condition sets, variation blocks, named and in-line design-space locations,
// and the variable forms of values that use them (value records, metric
// values, carets). A location the font has no master at gets a new master,
// made here but added to the document only by the change list.
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "featurecode/fea/fea.parser.h"
#include "layout/featureset.lists.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Makes an escaped name compare equal to the plain one: "\BOLD" and "BOLD" name the same location.
// One backslash is removed, and text without one comes back unchanged.
QString DropBackslash(const QString& aText) { return aText.startsWith(QLatin1Char('\\')) ? aText.mid(1) : aText; }

// Keeps at most four characters after the backslash is dropped, so "\wght" gives wght and a longer
// word gives its first four letters.
TTag AxisTagOf(const QString& aText) {
  const QString text = DropBackslash(aText);
  TTag tag;
  for (int32_t i = 0; i < text.size() && i < 4; ++i) tag.Append(char(text.at(i).toLatin1()));
  return tag;
}

QString TagText(const TTag& aTag) { return QString::fromLatin1(aTag.Data(), aTag.Length()); }

// Adds the master, made while parsing, to the document's masters.
class TNewMasterChange : public TDocumentChange {
 public:
  // The order of the two fields matters: fMaster is declared first and so is initialised first.
  // With the fields swapped, fRaw would be read from a pointer not yet constructed.
  explicit TNewMasterChange(std::unique_ptr<TFontMaster> aMaster) : fMaster(std::move(aMaster)), fRaw(fMaster.get()) {}

  // Hands the master over although the method is const, which is why fMaster is mutable. A second
  // call finds fMaster null and returns, so the same master is not added twice.
  void Apply(TFontContainer& aFont) const override {
    if (!fMaster) return;  // applied already
    TFontMasters& masters = aFont.FontMasters();
    masters.Add(std::move(fMaster));
    masters.RebuildIds();
    masters.InvalidateInstance();
    // The move has emptied fMaster, so from here on the master is reached through fRaw.
    fRaw->ForceColor();
  }
  // Reads through fRaw, so the text can be made before Apply and also after it, as long as the
  // document still holds the master.
  QString Description() const override {
    QStringList coordinates;
    for (int32_t i = 0; i < fRaw->Coordinates().Count(); ++i)
      coordinates << QString::number(double(fRaw->Coordinates().Items(i)), 'g', 10);
    return QStringLiteral("New master %1 at %2").arg(fRaw->Name(), coordinates.join(QLatin1Char(',')));
  }

 private:
  mutable std::unique_ptr<TFontMaster> fMaster;
  TFontMaster* fRaw;
};

}  // namespace

// The sets are held by unique_ptr, so the returned pointer stays valid when later additions make
// the vector grow. Duplicate names are not looked for here; ParseConditionSet rejects them
// beforehand.
TConditionSet* TConditionSets::Add(const QString& aName) {
  fItems.push_back(std::make_unique<TConditionSet>());
  fItems.back()->Name = aName;
  return fItems.back().get();
}

TConditionSet* TConditionSets::FindByName(const QString& aName) const {
  for (const auto& set : fItems)
    if (set->Name == aName) return set.get();
  return nullptr;
}

// An unknown axis gives a warning and null instead of a syntax error. Callers must allow for null
// and go on reading, so that the rest of the statement is consumed.
TVariationAxis* TFEAParser::AxisOfToken(TFEAToken* aToken) {
  const TTag tag = AxisTagOf(aToken->Value());
  // The feature set's font gives the axes also when no font is attached.
  TFontContainer* font = AsFontContainer(fFontContainer ? fFontContainer : fFeatureSet->FontContainer());
  TVariationAxis* axis = font ? font->VariationAxes().FindByTag(tag) : nullptr;
  if (!axis) Errors().RaiseWarning(aToken, QStringLiteral("Axis %s not found"), {TagText(tag)});
  return axis;
}

// ---- condition sets and variation blocks

void TFEAParser::ParseConditionSet() {
  TFEAToken* statement = Pivot();
  Step();
  TFEAToken* labelToken = Pivot();
  const QString label = ReadName();
  if (!IsValidFEAName(label)) Errors().RaiseWarning(labelToken, QStringLiteral("\"%s\" is not a valid label"), {label});
  if (fConditionSets.FindByName(label))
    Errors().RaiseSyntaxError(labelToken, QStringLiteral("Duplicate declaration of condition set \"%s\""), {label});
  TConditionSet* set = fConditionSets.Add(label);
  Expect(T::ttCurlyBracketOpen);
  for (;;) {
    // One pass reads one line, such as "wght 600 900;", and leaves the pivot on its semicolon.
    // This step then moves to the next axis or to the closing bracket.
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttCurlyBracketClose)) break;
    if (!IsType(t, T::ttIdentifier)) Errors().RaiseUnExpectError(t);
    TVariationAxis* axis = AxisOfToken(t);
    // Ranges are kept in user coordinates, where the model keeps conditions.
    double range[2] = {0, 0};
    // The first number is the minimum, the second the maximum. A limit outside the axis draws a
    // warning but is kept as written: on an axis of 100 to 900, "wght 600 1000" stores 600 and
    // 1000. With a null axis both numbers are still read, to reach the semicolon.
    for (double& value : range) {
      Step();
      TFEAToken* valueToken = Pivot();
      value = ReadNumber();
      if (axis && (value < axis->minValue || value > axis->maxValue))
        Errors().RaiseWarning(valueToken, QStringLiteral("Value (%f) out of bounds (%f..%f)"),
                              {value, axis->minValue, axis->maxValue});
    }
    Expect(T::ttSemicolon);
    // A line for an axis the font lacks can hold no condition.
    if (axis) set->Conditions.push_back({axis, range[0], range[1]});
  }
  Step();
  const QString closing = ReadName();
  if (closing != label)
    Errors().RaiseSyntaxError(Pivot(), QStringLiteral("label mismatch \"%s\" \"%s\""), {label, closing});
  Expect(T::ttSemicolon);
  // This also happens when each line named an axis the font lacks, since such lines add no
  // condition.
  if (set->Conditions.empty())
    Errors().RaiseWarning(statement, QStringLiteral("Condition set \"%s\" is empty"), {label});
}

// Features are reached through scripts and languages, so one that several languages share turns up
// repeatedly. Comparing pointers keeps it once, in the order first met, while two distinct
// features with the same tag both stay.
std::vector<TOpenTypeFeature*> TFEAParser::CollectFeaturesByTag(TOpenTypeFeatureTagRec aTag) {
  std::vector<TOpenTypeFeature*> result;
  for (TOpenTypeFeatureScript* script : fFeatureSet->Scripts().List())
    script->ForEachLanguage([&](TOpenTypeFeatureLanguage* aLanguage) {
      for (TOpenTypeFeature* feature : aLanguage->Features().List())
        if (feature->Tag() == aTag && std::find(result.begin(), result.end(), feature) == result.end())
          result.push_back(feature);
    });
  return result;
}

// Parses the block like a feature body but builds no substitution yet. It creates the variation
// with its conditions, gathers the block's lookups and queues them for FinishVariations.
void TFEAParser::ParseVariation() {
  ResetLookupFlags();
  const TOpenTypeFeatureTagRec tag = ReadFeatureTag();
  TFEAToken* tagToken = Pivot();
  const QString tagText = tagToken->Value();
  if (!IsKnownFeatureTag(tag))
    ReportUnknownTag(tagToken, Format(QStringLiteral("\"%s\" is not a known feature tag"), {tagText}));
  else if (IsDeprecatedFeatureTag(tag))
    Errors().RaiseHint(tagToken, QStringLiteral("Feature \"%s\" is deprecated"), {tagText});
  Step();
  TFEAToken* labelToken = Pivot();
  const QString label = ReadName();
  // The condition set must have been declared earlier in the source.
  TConditionSet* conditions = fConditionSets.FindByName(label);
  if (!conditions)
    Errors().RaiseSyntaxError(labelToken, QStringLiteral("Condition set \"%s\" not defined"), {label});
  TOpenTypeFeatureVariation* variation = fFeatureSet->Variations().AddVariation();
  for (const TCondition& condition : conditions->Conditions)
    variation->Conditions().AddConditionUser(condition.Axis, condition.Min, condition.Max);

  fProvider.VariationStart(tagToken, tag);
  Expect(T::ttCurlyBracketOpen);
  ParseFeatureBody(tagToken, tag);
  const TOpenTypeFeatureTagRec closing = ReadFeatureTag();
  if (!(closing == tag))
    Errors().RaiseHint(Pivot(), QStringLiteral("Feature tag mismatch \"%s\" vs \"%s\""), {tagText, Pivot()->Value()});
  fWalker.NextCheckEOF();  // the closing ";"
  CloseSubtable(fActiveLookup);
  CloseSubtable(fHelperLookup);

  TFEALookups lookups = fProvider.LookupsOutsideScripts();
  // This has to run before the next statement, which moves the list away.
  for (TAbstractFeatureSetLookup* lookup : lookups) EnsureData(lookup, tagToken)->SetRefToken(tagToken);
  // The replacement is put off because it starts from the lookups a feature already has, and
  // features of the tag may still follow in the source.
  fPendingVariations.push_back({variation, tag, tagToken, std::move(lookups)});
  fProvider.VariationEnd();
  ResetLookupFlags();
  ClearActiveLookups();
}

// Every feature of the tag the language systems list is replaced, inside the
// condition, by one that keeps its own lookups and adds the block's, as
// feaLib builds it: one replacing feature per distinct list of lookups.
void TFEAParser::FinishVariations() {
  // For example, if features A and B both hold lookups 1 and 2, C holds 3 and the block brings 9,
  // two features are made: one with 1, 2, 9 that replaces A and B, and one with 3, 9 that replaces
  // C.
  for (TPendingVariation& pending : fPendingVariations) {
    std::vector<TOpenTypeFeature*> replaced = CollectFeaturesByTag(pending.Tag);
    if (replaced.empty()) {
      // A substitution needs a feature to replace. When no language lists the tag, a feature
      // without lookups is made and added to all of them, so that the block has something to take
      // the place of.
      TOpenTypeFeature* feature = fFeatureSet->AddFeature(pending.Tag);
      EnsureData(feature, pending.TagToken)->SetRefToken(pending.TagToken);
      fFeatureSet->AddFeatureToAll(feature);
      replaced.push_back(feature);
    }
    std::vector<std::pair<std::vector<TAbstractFeatureSetLookup*>, TOpenTypeFeature*>> replacing;
    for (TOpenTypeFeature* feature : replaced) {
      // A copy, because it serves as the key for later comparisons and is moved into the list
      // below once the new feature has been filled from it.
      std::vector<TAbstractFeatureSetLookup*> own = feature->Lookups().List();
      auto it = std::find_if(replacing.begin(), replacing.end(), [&](const auto& e) { return e.first == own; });
      if (it == replacing.end()) {
        // This feature is not added to a language here; it is tied to the original through the
        // substitution. CollectFeaturesByTag walks the languages, so a later block with the same
        // tag starts from the originals again.
        TOpenTypeFeature* made = fFeatureSet->AddFeature(pending.Tag);
        EnsureData(made, pending.TagToken)->SetRefToken(pending.TagToken);
        for (TAbstractFeatureSetLookup* lookup : own) made->Lookups().Add(lookup);
        // The block's lookups come after the feature's own. One that the feature already holds is
        // reported and not added a second time.
        for (TAbstractFeatureSetLookup* lookup : pending.Lookups) {
          if (!made->Lookups().Contains(lookup)) {
            made->Lookups().Add(lookup);
            continue;
          }
          // A lookup may carry no compiler data; the warning then points at the tag of the
          // variation block.
          TCompilerData<TFEAToken>* data = DataOf(lookup);
          Errors().RaiseWarning(data ? data->DeclToken() : pending.TagToken,
                                QStringLiteral("Lookup \"%s\" already used in feature \"%s\"."),
                                {StripTempName(lookup->Name()), pending.Tag.ToWideString().trimmed()});
        }
        it = replacing.insert(replacing.end(), {std::move(own), made});
      }
      pending.Variation->Substitutions().AddSubstitution(feature, it->second);
    }
  }
  fPendingVariations.clear();
}

// ---- locations

void TFEAParser::ReadLocationValue(double& aValue, TLocationUnit& aUnit, TPositionSpecifier& aSpecifier) {
  aValue = 0;
  aUnit = TLocationUnit::luDesign;
  aSpecifier = TPositionSpecifier::psNone;
  bool negative = false;
  // The tokenizer makes a minus sign a token of its own, so a negative number arrives as a dash
  // and an identifier. The two dash kinds accepted here have no blank after them, which means "-
  // 5" is not read as a number.
  if (IsType(Pivot(), T::ttDash) || IsType(Pivot(), T::ttDashSALeft)) {
    Expect(T::ttIdentifier);
    negative = true;
  }
  QString text = Pivot()->Value();
  // A plus sign is not split off by the tokenizer, so it is still the last character of the word.
  // It has to go before the unit letter can be seen: "500d+" becomes "500d", then design unit and
  // 500.
  if (text.endsWith(QLatin1Char('+'))) {
    aSpecifier = TPositionSpecifier::psPlus;
    text.chop(1);
  }
  const QChar last = text.isEmpty() ? QChar() : text.back();
  if (last == QLatin1Char('u') || last == QLatin1Char('d') || last == QLatin1Char('n')) {
    aUnit = last == QLatin1Char('u')   ? TLocationUnit::luUser
            : last == QLatin1Char('d') ? TLocationUnit::luDesign
                                       : TLocationUnit::luNormalized;
    text.chop(1);
  } else if (last.isDigit() || last == QLatin1Char('.')) {
    aUnit = TLocationUnit::luUser;  // a bare number is a user coordinate, as feaLib reads it
  } else {
    Errors().RaiseSyntaxError(Pivot(), QStringLiteral("\"unit suffix\" expected"));
  }
  bool ok = false;
  aValue = text.toDouble(&ok);
  if (!ok || !std::isfinite(aValue)) Errors().RaiseUnExpectError(Pivot());
  if (negative) aValue = -aValue;
  // A trailing minus is a separate token, so it takes a look ahead. A dash with a blank before it
  // is left alone, since it may begin the next value. Plus and minus together, as in "500d+-", are
  // an error.
  TFEAToken* next = PeekNext();
  if (IsType(next, T::ttDash) || IsType(next, T::ttDashSARight)) {
    Step();
    if (aSpecifier == TPositionSpecifier::psPlus) Errors().RaiseUnExpectError(Pivot());
    aSpecifier = TPositionSpecifier::psMinus;
  }
}

// Expects the pivot on the first axis name and leaves it on the last token of the location, so the
// caller checks what follows. "wght=200,wdth=75" takes two passes.
std::unique_ptr<TDSLocation> TFEAParser::ReadLocation() {
  auto location = std::make_unique<TDSLocation>();
  for (;;) {
    TFEAToken* axisToken = Pivot();
    if (!IsType(axisToken, T::ttIdentifier)) Errors().RaiseUnExpectError(axisToken);
    // Called for its warning. The value is recorded even if the axis is unknown.
    AxisOfToken(axisToken);
    Step();
    CheckPivot(T::ttEqual);
    Step();
    double value = 0;
    TLocationUnit unit = TLocationUnit::luDesign;
    TPositionSpecifier specifier = TPositionSpecifier::psNone;
    ReadLocationValue(value, unit, specifier);
    location->AddAxisValue(AxisTagOf(axisToken->Value()), value, unit, specifier);
    if (!IsType(PeekNext(), T::ttComma)) return location;
    // The first step lands on the comma, the second on the next axis name.
    Step();
    Step();
  }
}

void TFEAParser::ParseLocationDef() {
  Step();
  std::unique_ptr<TDSLocation> location = ReadLocation();
  Expect(T::ttAt);
  Expect(T::ttIdentifier);
  // The name stands behind the location, so it is set after reading. ReadLocationRef drops the
  // backslash in the same way, which lets both spellings match.
  location->SetName(DropBackslash(Pivot()->Value()));
  Expect(T::ttSemicolon);
  fLocationDefs.Add(std::move(location));
}

// The location stays owned by fLocationDefs, so the reference must not outlive that list.
const TDSLocation& TFEAParser::ReadLocationRef() {
  const QString name = DropBackslash(Pivot()->Value());
  TDSLocation* location = fLocationDefs.FindByName(name);
  if (!location) Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Location \"%s\" not found"), {name});
  return *location;
}

// An identifier alone does not decide it, since numbers are identifiers too: in "wght=900:50 40"
// the equal sign after wght is what tells a location from the plain value 40.
bool TFEAParser::StartsLocation() const {
  return IsType(Pivot(), T::ttAt) || (IsType(Pivot(), T::ttIdentifier) && IsType(PeekNext(), T::ttEqual));
}

// Looks in the document first, then among the masters made during this parse, and makes a new one
// if both fail. The result can be null, but not unless fLocationsFindOnly is set.
TFontMaster* TFEAParser::MasterAtLocation(const TDSLocation& aLocation, TFEAToken* aToken) {
  TFontMasters* masters = fFeatureSet->FontMasters();
  if (!masters || !masters->DefaultMaster())
    Errors().RaiseSyntaxError(aToken, QStringLiteral("A location needs a font with masters"));
  if (TFontMaster* found = masters->FindByLocation(aLocation, false)) return found;
  // Masters made earlier may not be in the document yet, so the search above can miss them.
  // Without this loop, a location used twice would get two masters.
  for (TFontMaster* made : fNewMasters)
    if (made->MatchLocation(aLocation)) return made;
  // Comes before the range check, so a location that is merely looked up raises no error for lying
  // off its axis.
  if (fLocationsFindOnly) return nullptr;
  // A master off the axis would be clamped to its end in the font, where it
  // would stand for another location than the one written.
  for (const auto& value : aLocation) {
    TVariationAxis* axis = nullptr;
    if (!masters->VariationAxes().FindUsedByTag(value->Tag, axis)) continue;
    const double design = axis->AxisValueToDesignSpace(*value);
    // The design-space ends are sorted because an axis may run backwards, with its minimum mapped
    // to the larger design value. The small margin absorbs rounding in the conversion.
    const double low = std::min(axis->DesignSpaceMin(), axis->DesignSpaceMax());
    const double high = std::max(axis->DesignSpaceMin(), axis->DesignSpaceMax());
    if (design < low - 1e-9 || design > high + 1e-9)
      Errors().RaiseSyntaxError(aToken, QStringLiteral("Axis %s value (%f) out of bounds (%f..%f)"),
                                {TagToString(value->Tag), design, low, high});
  }

  const TFontMaster* reference = masters->DefaultMaster();
  auto master = std::make_unique<TFontMaster>(masters);
  master->SetTuple(reference->GetTuple());
  TVarCoordinates coordinates;
  // Starting from the default master's coordinates leaves the axes that the location does not
  // mention at their default. With a default of 400,100 in design units, a location giving 75 for
  // the second axis ends at 400,75.
  coordinates.Assign(master->Coordinates());
  for (const auto& value : aLocation) {
    TVariationAxis* axis = nullptr;
    if (masters->VariationAxes().FindUsedByTag(value->Tag, axis))
      coordinates.SetItems(axis->LocationIndex(), float(axis->AxisValueToDesignSpace(*value)));
  }
  // Must come before the naming below, which may derive the name from the coordinates.
  master->SetCoordinates(coordinates);
  master->Metrics().Assign(reference->Metrics());
  master->MetricsEx().Assign(reference->MetricsEx());
  // Compiled layers find their masters by name when the set is copied into
  // the document, so the name must be unique there.
  if (aLocation.Name().isEmpty())
    master->SetNameFromCoordinates();
  else
    master->SetName(aLocation.Name());
  const QString base = master->Name();
  auto taken = [&](const QString& aName) {
    TFontMaster* other = nullptr;
    if (masters->FindByName(aName, other)) return true;
    for (TFontMaster* made : fNewMasters)
      if (made->Name() == aName) return true;
    return false;
  };
  // Numbering starts at 2 and is added to the base name, not to the previous attempt: "Bold", then
  // "Bold 2", then "Bold 3".
  for (int32_t n = 2; taken(master->Name()); ++n) master->SetName(QStringLiteral("%1 %2").arg(base).arg(n));

  // Kept as a raw pointer because ownership moves on below, to the change list if there is one and
  // otherwise to the parser. fNewMasters does not own its entries.
  TFontMaster* result = master.get();
  fNewMasters.push_back(result);
  if (fDocumentChanges)
    fDocumentChanges->Add(std::make_unique<TNewMasterChange>(std::move(master)));
  else
    fOwnedNewMasters.push_back(std::move(master));
  return result;
}

// Reads "@NAME:" or "wght=200:" and leaves the pivot on the first token of the value. Returns null
// when masters are only looked up and none matches.
TFontMaster* TFEAParser::ReadLocatedMaster() {
  TFEAToken* start = Pivot();
  TFontMaster* master = nullptr;
  if (IsType(start, T::ttAt)) {
    Step();
    master = MasterAtLocation(ReadLocationRef(), start);
  } else {
    std::unique_ptr<TDSLocation> location = ReadLocation();
    master = MasterAtLocation(*location, start);
  }
  Expect(T::ttColon);
  Step();
  return master;
}

// ---- variable values

std::vector<std::pair<TFontMaster*, int32_t>> TFEAParser::ReadVariableScalar() {
  std::vector<std::pair<TFontMaster*, int32_t>> values;
  auto set = [&](TFontMaster* aMaster, int32_t aValue) {
    for (auto& entry : values)
      if (entry.first == aMaster) {
        entry.second = aValue;  // a later value overwrites an earlier one
        return;
      }
    values.emplace_back(aMaster, aValue);
  };
  // A value without parentheses applies to the default master alone, unlike in ReadMetricValue,
  // where it stands for all masters.
  if (!IsType(Pivot(), T::ttParenthesisOpen)) {
    set(DefaultMaster(), ReadSignedValue());
    return values;
  }
  // In "(40 wght=900:60)" the first pass stores 40 for the default master and the second 60 for
  // the master at 900. Empty parentheses give an empty list.
  for (;;) {
    Step();
    if (IsType(Pivot(), T::ttParenthesisClose)) break;
    if (StartsLocation()) {
      TFontMaster* master = ReadLocatedMaster();
      set(master, ReadSignedValue());
    } else if (StartsValue() && !IsType(Pivot(), T::ttParenthesisOpen)) {
      set(DefaultMaster(), ReadSignedValue());
    } else {
      Errors().RaiseUnExpectError(Pivot());
    }
  }
  return values;
}

void TFEAParser::ReadVariableValueRecord(TGPOSValueLayers& aLayers) {
  TFEAToken* open = Pivot();
  bool defaultSeen = false;
  auto readValue = [&](TFontMaster* aMaster) {
    TOTGPOSValue& target = aLayers.ForceMaster(aMaster)->Value();
    // Four numbers in angle brackets fill the value formats 0 to 3 in order. A single number sets
    // just the advance, along the direction of the feature.
    if (IsType(Pivot(), T::ttLesserThan)) {
      for (int32_t i = 0; i < 4; ++i) {
        Step();
        target.SetValueByFormat(TValueFormat(i), ReadSignedValue());
      }
      Expect(T::ttGreaterThan);
      return;
    }
    if (!StartsValue() || IsType(Pivot(), T::ttParenthesisOpen)) Errors().RaiseUnExpectError(Pivot());
    (InVerticalFeature() ? target.YAdvance : target.XAdvance) = int16_t(ReadSignedValue());
  };
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttParenthesisClose)) break;
    if (StartsLocation()) {
      readValue(ReadLocatedMaster());
      continue;
    }
    // Catches a second value written without a location, as in "(10 20)".
    if (defaultSeen) Errors().RaiseExpectError(t, QStringLiteral("Can not set value for default instance twice"));
    defaultSeen = true;
    readValue(DefaultMaster());
  }
  if (aLayers.Count() == 0) Errors().RaiseUnExpectError(open);
}

// A bare number comes back as one entry with a null master and aEveryMaster set. Inside
// parentheses a null master means something else: the location has no master and none was made.
// Callers must test the flag before they read the pointer.
void TFEAParser::ReadMetricValue(TFEAToken* aStatement, std::vector<std::pair<TFontMaster*, int32_t>>& aValues,
                                 bool& aEveryMaster) {
  aValues.clear();
  aEveryMaster = false;
  // Values of ignored tables are read but kept nowhere: they make no master.
  struct TFindOnly {
    bool& Flag;
    bool Saved;
    // Restores the flag on each way out, including an exception raised by a syntax error, so that
    // later locations can make masters again.
    ~TFindOnly() { Flag = Saved; }
  } findOnly{fLocationsFindOnly, fLocationsFindOnly};
  fLocationsFindOnly = fIgnoreTables || !fDocumentChanges;
  Step();
  // winAscent and winDescent are unsigned 16-bit fields.
  auto readInteger = [&] {
    if (!StartsValue() || IsType(Pivot(), T::ttParenthesisOpen)) Errors().RaiseUnExpectError(Pivot());
    // The range joins signed and unsigned 16-bit values, so both -200 and 40000 pass; which of
    // them suits a given field is not checked here.
    return ReadIntegerInRange(-32768, 65535);
  };
  if (!IsType(Pivot(), T::ttParenthesisOpen)) {
    aEveryMaster = true;
    aValues.emplace_back(nullptr, readInteger());
    Expect(T::ttSemicolon);
    return;
  }
  bool defaultSeen = false;
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttParenthesisClose)) break;
    if (StartsLocation()) {
      TFontMaster* master = ReadLocatedMaster();
      aValues.emplace_back(master, readInteger());
      continue;
    }
    if (!StartsValue() || IsType(t, T::ttParenthesisOpen)) Errors().RaiseUnExpectError(t);
    if (defaultSeen)
      Errors().RaiseExpectError(aStatement, QStringLiteral("Can not set value for default instance twice"));
    defaultSeen = true;
    aValues.emplace_back(DefaultMaster(), readInteger());
  }
  Expect(T::ttSemicolon);
}

}  // namespace qm
