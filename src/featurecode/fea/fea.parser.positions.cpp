// Positioning rules (single, pair, enumerated pairs, contextual with in-line
// values or named lookups), value records and named value records.
#include <algorithm>

#include "featurecode/fea/fea.parser.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gpos.values.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Wraps the constructor of L in a captureless lambda, so that StartLookup can create the lookup
// when it needs one without knowing its concrete type.
template <class L>
TOpenTypeFeatureSet::TLookupFactory PosFactoryOf() {
  return [](TOpenTypeFeatureSet* aSet) -> TAbstractFeatureSetLookup* { return new L(aSet); };
}

// Two token types count as a dash. A null token gives false, so a token obtained by peeking ahead
// can be passed in unchecked.
bool IsDash(const TFEAToken* aToken) {
  return aToken && (aToken->TokenType() == TFEATokenType::ttDash || aToken->TokenType() == TFEATokenType::ttDashSALeft);
}

// The emptiness test has to come before at(0), which needs an existing character. Only the first
// character counts: a token such as "5x" passes here and is rejected later by the number
// conversion in ReadSignedValue.
bool BeginsWithDigit(const TFEAToken* aToken) {
  return aToken && !aToken->Value().isEmpty() && aToken->Value().at(0).isDigit();
}

// A class pair is written with a literal or named class on either side.
bool IsClassPair(const TGlyphClass* aFirst, const TGlyphClass* aSecond) {
  return aFirst->Source() == TGlyphClassSource::gcsFont || aSecond->Source() == TGlyphClassSource::gcsFont;
}

// Within one set the layers keep their masters (the set may have none).
void CopyValues(TGPOSValueLayers& aTarget, const TGPOSValueLayers& aSource) {
  // The copy replaces rather than merges: masters that only the target had are gone afterwards.
  // Both arguments must be different objects, since clearing comes first and would empty the
  // source too.
  aTarget.Clear();
  for (int32_t i = 0; i < aSource.Count(); ++i)
    aTarget.AddMaster(aSource.Items(i)->Master)->Value().Assign(aSource.Items(i)->Value());
}

}  // namespace

TValueRecordDef::TValueRecordDef(TOpenTypeFeatureSet* aFeatureSet, const QString& aName) : ValueLayers(aFeatureSet) {
  fName = aName;
}

// Performs no check for an existing name; ParseValueRecordDef asks ByName first. The list owns the
// definition, and the returned pointer stays valid as the list grows because each definition is
// allocated on its own.
TValueRecordDef* TValueRecordDefs::AddValueRecord(TOpenTypeFeatureSet* aFeatureSet, const QString& aName,
                                                  const TGPOSValueLayers& aLayers) {
  fItems.push_back(std::make_unique<TValueRecordDef>(aFeatureSet, aName));
  CopyValues(fItems.back()->ValueLayers, aLayers);
  return fItems.back().get();
}

// Linear, case-sensitive search. Callers treat a null result differently: a reference raises an
// error, a definition adds a new entry.
TValueRecordDef* TValueRecordDefs::ByName(const QString& aName) const {
  for (const auto& item : fItems)
    if (item->Name() == aName) return item.get();
  return nullptr;
}

// ---- value records

int32_t TFEAParser::ReadSignedValue() {
  // Kept so that a range error points at the start of the value, including its sign, and not at
  // the digits.
  TFEAToken* first = Pivot();
  bool negative = false;
  if (IsDash(first)) {
    Step();
    negative = true;
  }
  const QString text = Pivot()->Value();
  int64_t value = 0;
  // A value starting with '$' is not evaluated: it draws a warning and counts as 0, and parsing
  // goes on.
  if (text.startsWith(QLatin1Char('$'))) {
    Errors().RaiseWarning(Pivot(), QStringLiteral("Ignore unoffical fea code \"%s\""), {text});
  } else {
    bool ok = false;
    value = text.toLongLong(&ok, 10);
    if (!ok) Errors().RaiseUnExpectError(Pivot());
  }
  // The sign goes in before the range check, because the range is not symmetric: "-32768" is read
  // as 32768 and negated into range, while "32768" without a dash is out of bounds. The 64-bit
  // variable holds the intermediate value.
  if (negative) value = -value;
  if (value < -32768 || value > 32767)
    Errors().RaiseSyntaxError(first, QStringLiteral("Value out of bounds (%d..%d)"), {-32768, 32767});
  return int32_t(value);
}

// Null means the feature set has no masters. ReadValueRecord passes that null on to ForceMaster,
// so a set without variations still gets one layer to write to.
TFontMaster* TFEAParser::DefaultMaster() const {
  TFontMasters* masters = fFeatureSet->FontMasters();
  return masters ? masters->DefaultMaster() : nullptr;
}

bool TFEAParser::InVerticalFeature() const {
  // Outside a feature block there is no tag to go by, so a bare number there sets the horizontal
  // advance.
  if (!fProvider.FeatureToken()) return false;
  const TOpenTypeFeatureTagRec tag = fProvider.FeatureTag();
  for (const char* vertical : {"vhal", "vpal", "vkrn", "valt"})
    if (tag == TOpenTypeFeatureTagRec::FromText(vertical)) return true;
  return false;
}

// On entry the pivot is on the first token of the record. The number and angle-bracket forms leave
// it on their last token, not behind it, which is why callers follow up with Step or Expect.
void TFEAParser::ReadValueRecord(TGPOSValueLayers& aLayers) {
  aLayers.Clear();
  TFEAToken* t = Pivot();
  if (IsDash(t) || BeginsWithDigit(t) || t->Value().startsWith(QLatin1Char('$'))) {
    const int32_t value = ReadSignedValue();
    // A bare number is an advance only: -40 sets XAdvance to -40 in the default master's layer, or
    // YAdvance inside one of the vertical features. The narrowing cast loses nothing, as
    // ReadSignedValue has checked the range.
    TOTGPOSValue& target = aLayers.ForceMaster(DefaultMaster())->Value();
    (InVerticalFeature() ? target.YAdvance : target.XAdvance) = int16_t(value);
    return;
  }
  if (IsType(t, T::ttLesserThan)) {
    // Both the four-number form and a reference to a named record open with '<'. The token after
    // it decides, and it is only peeked at because the component loop does its own stepping.
    TFEAToken* next = PeekNext();
    if (BeginsWithDigit(next) || IsDash(next) || IsType(next, T::ttParenthesisOpen) ||
        (next && next->Value().startsWith(QLatin1Char('$')))) {
      // A component given per master leaves the others of those masters at
      // the default's plain values.
      std::vector<std::pair<TFontMaster*, uint8_t>> given;
      TFontMaster* defaultMaster = DefaultMaster();
      // Creates the default layer up front, so it exists even if no component mentions that
      // master.
      aLayers.ForceMaster(defaultMaster);
      // Each pass steps first, which moves from '<' to the first component and then from one
      // component to the next. The loop index doubles as the TValueFormat, so values 0 to 3 of
      // that enumeration must stay in the order in which the components are written.
      for (int32_t i = 0; i < 4; ++i) {
        Step();
        for (const auto& [master, value] : ReadVariableScalar()) {
          aLayers.ForceMaster(master)->Value().SetValueByFormat(TValueFormat(i), value);
          auto it = std::find_if(given.begin(), given.end(), [m = master](const auto& e) { return e.first == m; });
          if (it == given.end()) it = given.insert(given.end(), {master, uint8_t(0)});
          // One bit per component. A master named only in the third component ends up with mask 4,
          // so the loop below copies components 0, 1 and 3 from the default and keeps its own
          // third value.
          it->second |= uint8_t(1u << i);
        }
      }
      TOTGPOSValue reference;
      // Filled only after all four components are read; earlier, the default's later components
      // would still be missing. Being a copy, it does not depend on the layer list while other
      // layers are fetched.
      reference.Assign(aLayers.ForceMaster(defaultMaster)->Value());
      for (const auto& [master, mask] : given) {
        if (master == defaultMaster) continue;
        TOTGPOSValue& value = aLayers.ForceMaster(master)->Value();
        for (int32_t i = 0; i < 4; ++i)
          if (!(mask & (1u << i))) value.SetValueByFormat(TValueFormat(i), reference.ValueByFormat(TValueFormat(i)));
      }
      Step();
      // Gives a further '<' inside the record its own message, before CheckPivot would report it
      // as a merely unexpected token.
      if (IsType(Pivot(), T::ttLesserThan)) Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Not supported"));
      CheckPivot(T::ttGreaterThan);
      return;
    }
    Step();
    // Keywords are sorted out before ReadName, with NULL getting a more telling message than the
    // rest.
    if (IsKeyword(Pivot(), K::kwNULL))
      Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Null value record not implemented"));
    if (IsType(Pivot(), T::ttKeyword)) Errors().RaiseUnExpectError(Pivot());
    TFEAToken* nameToken = Pivot();
    const QString name = ReadName();
    TValueRecordDef* def = fValueRecordDefs.ByName(name);
    // The lines below use def without another test, so they rely on this call not returning.
    if (!def) Errors().RaiseSyntaxError(nameToken, QStringLiteral("Named value record \"%s\" not found"), {name});
    TCompilerData<TFEAToken>* data = DataOf(def);
    // Only the first reference is recorded. CheckOtherDefinitions later takes a missing reference
    // token to mean that the record was never used.
    if (data && !data->RefToken()) data->SetRefToken(nameToken);
    // The rule receives its own copy of the values, so a later redefinition of the name does not
    // change rules already read.
    CopyValues(aLayers, def->ValueLayers);
    Expect(T::ttGreaterThan);
    return;
  }
  if (IsType(t, T::ttParenthesisOpen)) {
    ReadVariableValueRecord(aLayers);
    return;
  }
  Errors().RaiseUnExpectError(t);
}

// Does not cover the '<' form; ParseContextPosition tests for that next to its call.
bool TFEAParser::StartsValue() const {
  const TFEAToken* t = Pivot();
  return IsDash(t) || BeginsWithDigit(t) || t->Value().startsWith(QLatin1Char('$')) || IsType(t, T::ttParenthesisOpen);
}

// The value comes before the name in this statement, so the record is read into local layers first
// and stored once the name is known.
void TFEAParser::ParseValueRecordDef() {
  TFEAToken* statement = Pivot();
  if (fProvider.FeatureToken())
    Errors().RaiseWarning(statement, QStringLiteral("Suspicious place to define a named value record"));
  Step();
  TGPOSValueLayers layers(fFeatureSet);
  ReadValueRecord(layers);
  Step();
  const QString name = ReadName();
  if (TValueRecordDef* existing = fValueRecordDefs.ByName(name)) {
    Errors().RaiseWarning(statement, QStringLiteral("Redefining named value record \"%s\""), {name});
    // The existing object is updated in place and keeps its compiler data, including its
    // declaration token and any reference noted so far. Later references get the new values.
    CopyValues(existing->ValueLayers, layers);
  } else {
    SetCompilerData(fValueRecordDefs.AddValueRecord(fFeatureSet, name, layers), statement);
  }
  Expect(T::ttSemicolon);
}

// Depends on the reference tokens set while parsing, so it gives a true picture only once all
// rules have been read. The option decides just the severity, warning or hint; definitions without
// compiler data are passed over.
void TFEAParser::CheckOtherDefinitions() {
  const bool warn = Options().Contains(TOTLFCompilerOption::loUnreferencedItemIsWarning);
  for (const auto& def : fAnchorDefs.Items()) {
    TCompilerData<TFEAToken>* data = DataOf(def.get());
    if (!data || data->RefToken()) continue;
    const QString text = QStringLiteral("Unreferenced named anchor \"%s\"");
    if (warn)
      Errors().RaiseWarning(data->DeclToken(), text, {def->Name()});
    else
      Errors().RaiseHint(data->DeclToken(), text, {def->Name()});
  }
  for (const auto& def : fValueRecordDefs.Items()) {
    TCompilerData<TFEAToken>* data = DataOf(def.get());
    if (!data || data->RefToken()) continue;
    const QString text = QStringLiteral("Unreferenced named value record \"%s\"");
    if (warn)
      Errors().RaiseWarning(data->DeclToken(), text, {def->Name()});
    else
      Errors().RaiseHint(data->DeclToken(), text, {def->Name()});
  }
}

// ---- positioning rules

void TFEAParser::ParsePosition() {
  // Remembered before stepping on, as the rule built later is tied to this token and its warnings
  // are reported there.
  TFEAToken* statement = Pivot();
  Step();
  // A keyword right after the statement word selects an attachment form. Anything else is taken as
  // the glyphs of a single, pair or contextual rule.
  if (IsType(Pivot(), T::ttKeyword)) {
    switch (Pivot()->Keyword()) {
      case K::kwbase:
        ParseMarkAttachment(TMarkType::mtMarkToBase);
        return;
      case K::kwcursive:
        ParseCursive();
        return;
      case K::kwligature:
        ParseMarkAttachment(TMarkType::mtMarkToLigature);
        return;
      case K::kwmark:
        ParseMarkAttachment(TMarkType::mtMarkToMark);
        return;
      default:
        Errors().RaiseUnExpectError(Pivot());
    }
  }
  ParsePositionRule(statement, false);
}

void TFEAParser::ParseEnumPosition() {
  Step();
  fWalker.CheckPivotKeyword();
  if (!IsKeyword(Pivot(), K::kwpos) && !IsKeyword(Pivot(), K::kwposition)) Errors().RaiseUnExpectError(Pivot());
  // For an enumerated rule the statement token is the inner pos keyword, not the word before it.
  TFEAToken* statement = Pivot();
  Step();
  ParsePositionRule(statement, true);
}

void TFEAParser::ParsePositionRule(TFEAToken* aToken, bool aEnumerated) {
  TClasses sequence;
  // The rule's form goes by its operands: a missing glyph (reported, under
  // the option a warning) is one, and drops the rule after it is read.
  int32_t operands = 0;
  const bool found = ReadGlyphSequence(sequence, false, &operands);
  if (IsType(Pivot(), T::ttContextual)) {
    ParseContextPosition(aToken, sequence, found);
    return;
  }
  if (found) operands = int32_t(sequence.size());  // NULL is no operand here
  TGPOSValueLayers first(fFeatureSet);
  TGPOSValueLayers second(fFeatureSet);
  // One operand before the first value leaves two forms open: "A 10;" is a single adjustment, "A
  // 10 V 20;" a pair with a value for each glyph. The token after the first value tells them
  // apart.
  if (operands == 1) {
    ReadValueRecord(first);
    if (fWalker.NextIfType(T::ttSemicolon)) {
      // The value was read even if a glyph was missing, so that the pivot reaches the semicolon
      // and only this rule is lost.
      if (found) AddSinglePos(aToken, sequence.front(), first);
      return;
    }
    Step();
    const auto [secondFound, other] = ReadGlyphOrClass(false, true, false, false);
    if (fWalker.NextIfType(T::ttSemicolon)) {
      // "A 10 V;" is still accepted: the second layers stay empty and the pair is added with the
      // first value alone.
      Errors().RaiseWarning(Pivot(), QStringLiteral("Missing second valuerecord"));
    } else {
      Step();
      ReadValueRecord(second);
      Expect(T::ttSemicolon);
    }
    if (found && secondFound && other) AddPairPos(aToken, sequence.front(), other, first, second, aEnumerated);
    return;
  }
  // With two glyphs in front, the single value belongs to the first one: "A V -40;" changes the
  // advance of A, and the second layers stay empty.
  if (operands == 2) {
    ReadValueRecord(first);
    Expect(T::ttSemicolon);
    if (found) AddPairPos(aToken, sequence[0], sequence[1], first, second, aEnumerated);
    return;
  }
  Errors().RaiseUnExpectError(Pivot());
}

// Consecutive rules of one kind share a lookup; a change of kind starts another. A null subtable
// fails the dynamic_cast as well and so also starts one. Callers rely on the outcome when they
// static_cast LookupSub right afterwards.
void TFEAParser::EnsurePosLookup(TActiveLookupData& aData, bool aPair, TFEAToken* aToken) {
  const bool current = aPair ? dynamic_cast<TGPOSPairLookupSub*>(aData.LookupSub) != nullptr
                             : dynamic_cast<TGPOSSingleLookupSub*>(aData.LookupSub) != nullptr;
  if (current) return;
  if (aPair)
    StartLookup(aData, PosFactoryOf<TGPOSPairLookup>(), aToken);
  else
    StartLookup(aData, PosFactoryOf<TGPOSSingleLookup>(), aToken);
}

void TFEAParser::AddSinglePos(TFEAToken* aToken, TGlyphClass* aClass, const TGPOSValueLayers& aValues) {
  EnsurePosLookup(fActiveLookup, false, aToken);
  auto* sub = static_cast<TGPOSSingleLookupSub*>(fActiveLookup.LookupSub);
  if (aValues.AllEmpty()) Errors().RaiseWarning(aToken, QStringLiteral("Empty single \"%s\""), {aClass->DisplayName()});
  TGPOSSingle* existing = nullptr;
  // The first rule for a class wins; a later one is dropped whatever its values are.
  if (sub->Items().FindSingle(aClass, existing)) {
    Errors().RaiseWarning(aToken, QStringLiteral("Ignore duplicate single \"%s\""),
                          {existing->GlyphClass()->DisplayName()});
    return;
  }
  // An overlap is only reported, and the rule is still added. With [A B] present, [B C] draws the
  // warning. The break limits this to one warning per rule.
  for (TGPOSSingle* single : sub->Items())
    if (!single->GlyphClass()->Matches(aClass) && single->GlyphClass()->OverlapsWith(aClass)) {
      Errors().RaiseWarning(aToken, QStringLiteral("Class overlap detected in single \"%s\", \"%s\""),
                            {aClass->DisplayName(), single->GlyphClass()->DisplayName()});
      break;
    }
  auto* single = new TGPOSSingle(fFeatureSet, aClass);
  CopyValues(single->Layers(), aValues);
  EnsureData(single, aToken);
  sub->Items().Add(single);
}

// Glyph pairs (single glyphs on both sides, and enumerated pairs) go into
// glyph-pair subtables at the front of their lookup, one per pair of value
// formats (a second value makes a shaper skip the second glyph), so a glyph
// pair wins over any class pair wherever it is written. A class pair whose classes overlap a
// class of the current subtable without being equal to it starts a new
// subtable, so that no value is lost to a shared class definition.
void TFEAParser::AddPairPos(TFEAToken* aToken, TGlyphClass* aFirst, TGlyphClass* aSecond,
                            const TGPOSValueLayers& aFirstValues, const TGPOSValueLayers& aSecondValues,
                            bool aEnumerated) {
  EnsurePosLookup(fActiveLookup, true, aToken);
  auto* lookup = static_cast<TGPOSPairLookup*>(fActiveLookup.Lookup);
  const bool glyphPairs = aEnumerated || !IsClassPair(aFirst, aSecond);
  if (glyphPairs) {
    TGlyphPairSubs& subs = fGlyphPairSubs[lookup];
    // Reads just the first glyph of each side, so both classes must stand for a single glyph.
    auto addOne = [&](TGlyphClass* aA, TGlyphClass* aB) {
      const TGlyphContainer* a = AsGlyphContainer(aA->Glyphs().Items(0));
      const TGlyphContainer* b = AsGlyphContainer(aB->Glyphs().Items(0));
      // Seen covers the whole lookup, not one subtable, so a repeated pair is caught even when its
      // value formats differ. After "A V -40", an enumerated [A B] [V W] at -20 silently leaves A
      // V at -40 and adds the other three pairs.
      if (!subs.Seen.insert({a, b}).second) {
        if (!aEnumerated)
          Errors().RaiseWarning(aToken, QStringLiteral("Ignore duplicate pair \"%s\", \"%s\""),
                                {aA->DisplayName(), aB->DisplayName()});
        return;
      }
      // Packs both format words into one key, the first in the upper half: words 4 and 0 give
      // 0x00040000, words 4 and 4 give 0x00040004, hence two subtables.
      const uint32_t formats = uint32_t(ValueFormatsToWord(aFirstValues.GetValueFormats())) << 16 |
                               ValueFormatsToWord(aSecondValues.GetValueFormats());
      TGPOSPairLookupSub* sub = nullptr;
      for (const auto& [key, existing] : subs.Subs)
        if (key == formats) sub = existing;
      if (!sub) {
        // A fresh current subtable becomes the glyph-pair one.
        sub = static_cast<TGPOSPairLookupSub*>(fActiveLookup.LookupSub);
        // The current subtable can be taken over only while it is empty and not yet a glyph-pair
        // one; otherwise class pairs or pairs of another format would be mixed in.
        if (!sub->GetEmpty() || sub->PairPosFormat1()) {
          sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
          EnsureData(sub, aToken);
        }
        sub->SetPairPosFormat1(true);
        // The size is read before the new entry is appended, so it equals the number of glyph-pair
        // subtables already in front. With two registered, this one moves to index 2, behind them
        // and ahead of the class subtables.
        lookup->SubTables().Move(lookup->SubTables().IndexOf(sub), int32_t(subs.Subs.size()));
        subs.Subs.emplace_back(formats, sub);
      }
      auto* pair = new TGPOSPair(fFeatureSet, aA, aB);
      CopyValues(pair->LayersFirst(), aFirstValues);
      CopyValues(pair->LayersSecond(), aSecondValues);
      EnsureData(pair, aToken);
      sub->Items().Add(pair);
    };
    if (!aEnumerated) {
      addOne(aFirst, aSecond);
      return;
    }
    // Expands to every combination, so 2 by 3 glyphs give 6 pairs, each glyph wrapped in a class
    // of its own.
    for (TGlyphContainer* a : AsGlyphContainers(aFirst->Glyphs()))
      for (TGlyphContainer* b : AsGlyphContainers(aSecond->Glyphs()))
        addOne(fFeatureSet->GlyphClasses().ForceByGlyph(a), fFeatureSet->GlyphClasses().ForceByGlyph(b));
    return;
  }
  auto* sub = static_cast<TGPOSPairLookupSub*>(fActiveLookup.LookupSub);
  // Earlier glyph pairs may have taken over the current subtable, which cannot hold class pairs
  // any more.
  if (sub->PairPosFormat1()) {
    StartSubtable(fActiveLookup, nullptr);
    sub = static_cast<TGPOSPairLookupSub*>(fActiveLookup.LookupSub);
  }
  // A clash on one side is enough. The new subtable starts with empty records in fPairClasses, so
  // the two classes can be taken in without conflict.
  if (fPairClasses[sub].First.Clashes(aFirst) || fPairClasses[sub].Second.Clashes(aSecond)) {
    StartSubtable(fActiveLookup, aToken);
    sub = static_cast<TGPOSPairLookupSub*>(fActiveLookup.LookupSub);
  }
  TPairClasses& classes = fPairClasses[sub];
  classes.First.Take(aFirst);
  classes.Second.Take(aSecond);
  // Keyed by the standing classes, not the ones passed in, so two separate class objects with
  // equal glyphs lead to the same key and the duplicate is found. Both sides must be taken in
  // before this.
  const auto key = std::make_pair(classes.First.Standing(aFirst), classes.Second.Standing(aSecond));
  if (const auto found = classes.Pairs.find(key); found != classes.Pairs.end()) {
    const TGPOSPair* existing = found->second;
    Errors().RaiseWarning(aToken, QStringLiteral("Ignore duplicate pair \"%s\", \"%s\""),
                          {existing->ClassFirst()->DisplayName(), existing->ClassSecond()->DisplayName()});
    return;
  }
  auto* pair = new TGPOSPair(fFeatureSet, aFirst, aSecond);
  CopyValues(pair->LayersFirst(), aFirstValues);
  CopyValues(pair->LayersSecond(), aSecondValues);
  EnsureData(pair, aToken);
  // No overlap warning can follow: overlapping classes got a subtable of their own.
  sub->Items().Add(pair);
  classes.Pairs.emplace(key, pair);
}

// Tells whether aClass shares a glyph with a class of this side without being equal to it. With [A
// B] taken in, [B C] clashes over B, while [C D] and another [A B] do not.
bool TFEAParser::TPairSide::Clashes(const TGlyphClass* aClass) const {
  // A class taken in already clashed with none taken before or after it.
  if (Taken.count(aClass)) return false;
  const TGlyphClass* equal = nullptr;
  for (const TGlyphContainer* glyph : AsGlyphContainers(aClass->Glyphs())) {
    const auto at = ClassOfGlyph.find(glyph);
    // A glyph not filed yet cannot clash, and a class already found equal need not be compared
    // again for its other glyphs.
    if (at == ClassOfGlyph.end() || at->second == equal) continue;
    // Every class of this side that holds the glyph equals the one filed for it.
    if (!at->second->Matches(aClass)) return true;
    equal = at->second;
  }
  return false;
}

void TFEAParser::TPairSide::Take(TGlyphClass* aClass) {
  if (!Taken.insert(aClass).second) return;
  // emplace keeps an existing entry, so with equal classes the first one taken in stays on file
  // and is what Standing returns.
  for (const TGlyphContainer* glyph : AsGlyphContainers(aClass->Glyphs())) ClassOfGlyph.emplace(glyph, aClass);
  // A class without glyphs leaves no trace in ClassOfGlyph, so the first such class is remembered
  // separately.
  if (!Empty && aClass->GlyphCount() == 0) Empty = aClass;
}

const TGlyphClass* TFEAParser::TPairSide::Standing(const TGlyphClass* aClass) const {
  if (aClass->GlyphCount() == 0) return Empty ? Empty : aClass;
  // One glyph is enough to identify the class, because classes taken in after Clashes returned
  // false are either equal or share no glyph.
  const auto at = ClassOfGlyph.find(AsGlyphContainer(aClass->Glyph(0)));
  return at == ClassOfGlyph.end() ? aClass : at->second;
}

// In-line values go to the helper lookup, so the active lookup stays with the contextual rules.
// The caller picks up fHelperLookup.Lookup straight after the call, as a later call may switch to
// another one.
void TFEAParser::AddInlineSinglePos(TFEAToken* aToken, TGlyphClass* aClass, const TGPOSValueLayers& aValues) {
  EnsurePosLookup(fHelperLookup, false, aToken);
  auto* sub = static_cast<TGPOSSingleLookupSub*>(fHelperLookup.LookupSub);
  if (aValues.AllEmpty()) Errors().RaiseWarning(aToken, QStringLiteral("Empty single \"%s\""), {aClass->DisplayName()});
  bool fresh = false;
  for (TGPOSSingle* single : sub->Items()) {
    if (single->GlyphClass()->Matches(aClass)) {
      // Same class and same values: the entry already there serves this rule too.
      if (single->Layers().Matches(aValues)) return;
      // One lookup cannot give a glyph two different values. If one rule moves A by 10 and another
      // by 20, the second needs a new helper lookup.
      fresh = true;
      break;
    }
    if (single->GlyphClass()->OverlapsWith(aClass)) {
      fresh = true;
      break;
    }
  }
  if (fresh) {
    fHelperLookup.Clear();
    EnsurePosLookup(fHelperLookup, false, aToken);
    sub = static_cast<TGPOSSingleLookupSub*>(fHelperLookup.LookupSub);
  }
  auto* single = new TGPOSSingle(fFeatureSet, aClass);
  CopyValues(single->Layers(), aValues);
  EnsureData(single, aToken);
  sub->Items().Add(single);
}

void TFEAParser::ParseContextPosition(TFEAToken* aStatement, TClasses& aList, bool aAllFound) {
  TFEAToken* pivot = Pivot();
  Step();
  std::unique_ptr<TContextRule> rule = NewContextRule(aList);
  bool allFound = aAllFound;
  TClasses sequence;
  // In-line values wait until the rule is known to be complete.
  std::vector<std::pair<int32_t, std::unique_ptr<TGPOSValueLayers>>> values;
  while (!IsType(Pivot(), T::ttSemicolon)) {
    TFEAToken* t = Pivot();
    if (IsKeyword(t, K::kwlookup)) {
      Step();
      const QString name = ReadName();
      TAbstractFeatureSetLookup* lookup = LookupByName(name);
      if (!lookup) Errors().RaiseSyntaxError(Pivot(), QStringLiteral("lookup \"%s\" is not declared"), {name});
      if (!lookup->IsGPOS())
        Errors().RaiseSyntaxError(Pivot(), QStringLiteral("lookup \"%s\" is not GPOS based"), {lookup->Name()});
      // The lookup applies to the input glyph read last, hence the index of the last input class.
      rule->SubstTables().Add(lookup, rule->Input().Count() - 1);
      if (fParseMode != TParseMode::pmLookup) {
        TCompilerData<TFEAToken>* data = EnsureData(lookup, pivot);
        if (!data->RefToken()) data->SetRefToken(pivot);
      }
      Step();
    } else if (IsType(t, T::ttKeyword)) {
      Errors().RaiseUnExpectError(t);
    } else if (StartsValue() || IsType(t, T::ttLesserThan)) {
      auto layers = std::make_unique<TGPOSValueLayers>(fFeatureSet);
      ReadValueRecord(*layers);
      Step();
      // A value must follow a marked glyph; with no input class yet there is nothing for it to act
      // on.
      if (rule->Input().Count() == 0) Errors().RaiseUnExpectError(t);
      values.emplace_back(rule->Input().Count() - 1, std::move(layers));
      // The null table holds the place of the in-line value among the named lookups. Each such
      // entry pairs up with one element of values, in the same order, and the loop at the end
      // depends on that.
      rule->SubstTables().Add(nullptr, rule->Input().Count() - 1);
    } else {
      sequence.clear();
      // The call has to stand on the left of &&. The other way round, one missing glyph would keep
      // later sequences from being read and the loop from advancing.
      allFound = ReadGlyphSequence(sequence, false) && allFound;
      const bool marked = IsType(Pivot(), T::ttContextual);
      // Glyphs followed by a mark join the input; a run without one is lookahead.
      for (TGlyphClass* c : sequence) (marked ? rule->Input() : rule->LookAhead()).Add(c);
      if (marked) Step();
    }
  }
  // Leaves only after the whole statement is consumed and before any lookup is created, so a
  // dropped rule adds no lookup.
  if (!allFound) return;
  if (rule->SubstTables().Count() == 0)
    Errors().RaiseSyntaxError(aStatement, QStringLiteral("Missing contextual statements"));
  // The context lookup first, then its in-line lookups, as the source reads.
  EnsureContextLookup(fActiveLookup, TLookupContextType::ctGPOS, aStatement);
  size_t next = 0;
  for (int32_t i = 0; i < rule->SubstTables().Count(); ++i) {
    // Entries with a table are named lookups. For "A' 10 B' lookup X C' 20" the tables are null,
    // X, null, and values holds positions 0 and 2, so next advances only on the null ones.
    if (rule->SubstTables().Items(i)->Table) continue;
    auto& [position, layers] = values[next++];
    AddInlineSinglePos(aStatement, rule->Input().Items(position), *layers);
    rule->SubstTables().Items(i)->Table = fHelperLookup.Lookup;
  }
  // Ownership is given up only here; any earlier exit still frees the rule.
  AddContextRule(rule.release(), TLookupContextType::ctGPOS, aStatement);
}

}  // namespace qm
