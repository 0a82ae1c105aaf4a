// Language systems, script and language statements, feature blocks with
// their parameters, and name records.
#include "featurecode/fea/fea.parser.h"

#include <utility>

#include "featurecode/fea/fea.tokenizer.h"
#include "layout/featureset.scripts.h"
#include "layout/otspec.tagstrings.h"

namespace qm {

namespace {

// The default language as feature code spells it. The feature set keeps that language under
// DefaultLanguageTag, so AddLanguageSystem and ParseLanguage compare against this constant and
// swap the tag before they search for or set a language.
const TOpenTypeLanguageTag kDfltText = LanguageTag("dflt");

}  // namespace

// Steps to the next token and turns its text into a tag. Five or more characters are refused
// before ScriptTagOf is called, so "latn" passes and "latin" does not. The comparison with "dflt"
// is case-sensitive: the lower-case spelling belongs to languages, while "DFLT" goes through.
TOpenTypeScriptTag TFEAParser::ReadScriptTag() {
  Step();
  const QString value = Pivot()->Value();
  if (value.size() >= 5)
    Errors().RaiseExpectError(Pivot(), QStringLiteral("\"%s\" is not a valid %s tag"),
                              {value, QStringLiteral("script")});
  if (value == QLatin1String("dflt"))
    Errors().RaiseSyntaxError(Pivot(), QStringLiteral("\"dflt\" is not a valid script tag; use \"DFLT\" instead"));
  return ScriptTagOf(Pivot(), value);
}

// Works like ReadScriptTag with the two spellings exchanged: "dflt" passes and "DFLT" is refused.
// The tag comes back as written; AddLanguageSystem converts it. ParseLanguage does not call this
// method but reads its token itself, with a type and name check of its own.
TOpenTypeLanguageTag TFEAParser::ReadLanguageTag() {
  Step();
  const QString value = Pivot()->Value();
  if (value.size() >= 5)
    Errors().RaiseExpectError(Pivot(), QStringLiteral("\"%s\" is not a valid %s tag"),
                              {value, QStringLiteral("language")});
  if (value == QLatin1String("DFLT"))
    Errors().RaiseSyntaxError(Pivot(), QStringLiteral("\"DFLT\" is not a valid language tag; use \"dflt\" instead"));
  return LanguageTagOf(Pivot(), value);
}

// Enters one script and language pair in the feature set and appends it to fLanguageSystems, which
// therefore keeps the order of declaration. It serves both the written statement and the pair that
// ParseFeature supplies when none was declared.
void TFEAParser::AddLanguageSystem(TFEAToken* aToken, TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage) {
  const QString written = aLanguage.ToWideString().trimmed();
  const TOpenTypeLanguageTag language = aLanguage == kDfltText ? DefaultLanguageTag : aLanguage;
  TOpenTypeFeatureScript* script = fFeatureSet->Scripts().FindByTag(aScript);
  // A script is created with its first language only: "latn dflt" followed by "latn TRK" gives one
  // script that holds two languages.
  if (!script) {
    script = fFeatureSet->AddScript(aScript);
    EnsureData(script, aToken);
  }
  // The test uses the converted tag, since that is the form in which the default language was
  // stored. A repeated pair leaves here with a warning, so fLanguageSystems never gets it twice.
  if (script->ContainsLanguage(language)) {
    Errors().RaiseWarning(aToken, QStringLiteral("Duplicate declaration of language system \"%s %s\""),
                          {aScript.ToString().trimmed(), language.IsDefault() ? QStringLiteral("dflt") : written});
    return;
  }
  TOpenTypeFeatureLanguage* added = fFeatureSet->AddLanguage(script, language);
  fLanguageSystems.push_back(added);
  SetCompilerData(added, aToken);
}

void TFEAParser::ParseLanguageSystem() {
  TFEAToken* statement = Pivot();
  // Order matters because ParseFeature settles the language systems: if none was declared by the
  // first feature block, it adds DFLT dflt itself. A declaration coming later would be added on
  // top of that choice.
  if (fProcessedKeywords.Contains(K::kwfeature))
    Errors().RaiseSyntaxError(statement, QStringLiteral("\"%s\" must be defined before feature blocks"),
                              {statement->Value()});
  const TOpenTypeScriptTag script = ReadScriptTag();
  const TOpenTypeLanguageTag language = ReadLanguageTag();
  AddLanguageSystem(statement, script, language);
  Expect(T::ttSemicolon);
}

// Both the lookup flags and the active lookups are dropped before the new script is set, so its
// rules do not continue a lookup begun for the previous script. ParseLanguage clears the lookups
// as well but does not call ResetLookupFlags.
void TFEAParser::ParseScript() {
  ResetLookupFlags();
  ClearActiveLookups();
  const TOpenTypeScriptTag tag = ReadScriptTag();
  fProvider.SetActiveScript(Pivot(), tag);
  Expect(T::ttSemicolon);
}

// Collects the tag and the options first and calls SetActiveLanguage once, after the semicolon.
// The options may therefore stand in any order, and the last of two opposing ones wins:
// "exclude_dflt include_dflt" ends with the defaults included.
void TFEAParser::ParseLanguage() {
  TFEAToken* statement = Pivot();
  ClearActiveLookups();
  // ForceActiveScript has to succeed before the warning is built, because the warning reads the
  // tag of the script that is now active.
  if (!fProvider.ActiveScript()) {
    if (!fProvider.ForceActiveScript())
      Errors().RaiseSyntaxError(statement, QStringLiteral("No script statement found and no language system defined"));
    Errors().RaiseWarning(
        statement,
        QStringLiteral("No script statement found, so use first script from defined language systems \"%s\""),
        {fProvider.ActiveScript()->Script->Tag().ToString().trimmed()});
  }
  Step();
  TFEAToken* tagToken = Pivot();
  if (!IsType(tagToken, T::ttIdentifier)) Errors().RaiseExpectError(tagToken, QStringLiteral("<language tag>"));
  const QString value = tagToken->Value();
  if (!IsValidFEAName(value))
    Errors().RaiseSyntaxError(tagToken, QStringLiteral("\"%s\" is not a valid language name"), {value});
  TOpenTypeLanguageTag language = LanguageTagOf(tagToken, value);
  // These values stand when the tag is followed directly by the semicolon: the default rules are
  // included and the language is not a required one.
  bool includeDefaults = true;
  bool required = false;
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttSemicolon)) break;
    if (!IsType(t, T::ttKeyword)) Errors().RaiseUnExpectError(t);
    switch (t->Keyword()) {
      case K::kwinclude_dflt:
        includeDefaults = true;
        break;
      case K::kwexclude_dflt:
        includeDefaults = false;
        break;
      case K::kwincludeDFLT:
      case K::kwexcludeDFLT:
        Errors().RaiseWarning(t, QStringLiteral("Use of includeDFLT and excludeDFLT keywords has been deprecated; it "
                                                "will work, but please use \"include_dflt\" and \"exclude_dflt\" "
                                                "instead"));
        // The old spellings have the same effect as the new ones once the warning is out; of the
        // two that reach this line, includeDFLT gives true and excludeDFLT false.
        includeDefaults = t->Keyword() == K::kwincludeDFLT;
        break;
      case K::kwrequired:
        required = true;
        break;
      default:
        Errors().RaiseUnExpectError(t);
    }
  }
  // The provider must receive the form that AddLanguageSystem stored, or "dflt" would count as a
  // language different from the default one.
  if (language == kDfltText) language = DefaultLanguageTag;
  fProvider.SetActiveLanguage(tagToken, language, includeDefaults, required);
}

// Reads the opening tag as well as the closing tag of a feature block. "mark" is a keyword and a
// feature tag at once, so that one keyword is admitted beside identifiers. The pivot stays on the
// tag, where the callers pick up its text for messages.
TOpenTypeFeatureTagRec TFEAParser::ReadFeatureTag() {
  Step();
  TFEAToken* t = Pivot();
  if (!IsType(t, T::ttIdentifier) && !IsKeyword(t, K::kwmark)) Errors().RaiseUnExpectError(t);
  TOpenTypeFeatureTagRec tag;
  if (!TryFEAFeatureTag(t->Value(), tag))
    Errors().RaiseSyntaxError(t, QStringLiteral("\"%s\" is not a valid <feature tag> identifier"), {t->Value()});
  return tag;
}

// Reads a block from its opening tag to the token behind its closing tag. The body runs between
// FeatureStart and FeatureEnd of the provider. An aalt block returns early and goes through
// neither, nor through the checks for unknown and deprecated tags.
void TFEAParser::ParseFeature() {
  ResetLookupFlags();
  // Without a languagesystem statement the rules still need a language system, so DFLT dflt is
  // added. Marking the keyword as processed makes this happen once; later feature blocks skip it.
  if (!fProcessedKeywords.Contains(K::kwlanguagesystem)) {
    fProcessedKeywords.Include(K::kwlanguagesystem);
    AddLanguageSystem(Pivot(), ScriptTag("DFLT"), kDfltText);
  }
  const TOpenTypeFeatureTagRec tag = ReadFeatureTag();
  TFEAToken* tagToken = Pivot();
  const QString tagText = tagToken->Value();
  if (tag == FeatureTag("aalt")) {
    // aalt's lookups are built here, so there is nothing to extend.
    if (fWalker.NextIfKeyword(K::kwuseExtension))
      Errors().RaiseWarning(Pivot(), QStringLiteral("useExtension is silently ignored \"%s\""), {tagText});
    ParseAaltFeature(tagToken);
    const TOpenTypeFeatureTagRec closing = ReadFeatureTag();
    if (!(closing == tag))
      Errors().RaiseHint(Pivot(), QStringLiteral("Feature tag mismatch \"%s\" vs \"%s\""), {tagText, Pivot()->Value()});
    fWalker.NextCheckEOF();
    return;
  }
  if (!IsKnownFeatureTag(tag))
    ReportUnknownTag(tagToken, Format(QStringLiteral("\"%s\" is not a known feature tag"), {tagText}));
  else if (IsDeprecatedFeatureTag(tag))
    Errors().RaiseHint(tagToken, QStringLiteral("Feature \"%s\" is deprecated"), {tagText});
  fProvider.FeatureStart(tagToken, tag);
  if (fWalker.NextIfKeyword(K::kwuseExtension))
    Errors().RaiseSyntaxError(Pivot(), QStringLiteral("useExtension not allowed in feature declaration \"%s\""),
                              {tagText});
  Expect(T::ttCurlyBracketOpen);
  // The size feature holds parameters instead of rules, so it has a statement loop of its own.
  if (tag == FeatureTag("size"))
    ParseSizeBody();
  else
    ParseFeatureBody(tagToken, tag);
  const TOpenTypeFeatureTagRec closing = ReadFeatureTag();
  // The closing brace has already ended the body, so the second tag decides nothing. A block
  // opened with "liga" and closed with "kern" is kept as "liga" and draws a hint.
  if (!(closing == tag))
    Errors().RaiseHint(Pivot(), QStringLiteral("Feature tag mismatch \"%s\" vs \"%s\""), {tagText, Pivot()->Value()});
  fWalker.NextCheckEOF();  // the closing ";"; any token is taken here
  // Subtables still open in either lookup are finished while the lookups are still set and the
  // feature is still active. ClearActiveLookups comes last; run earlier, it would take away what
  // these two calls work on.
  CloseSubtable(fActiveLookup);
  CloseSubtable(fHelperLookup);
  fProvider.FeatureEnd();
  ResetLookupFlags();
  ClearActiveLookups();
}

// Hands each statement to ParseBlockStatement until the closing brace. The address of the tag
// tells that method it is in a feature and not in a lookup block. Only a brace as the very first
// token counts as empty, so "{ ; }" draws no warning.
void TFEAParser::ParseFeatureBody(TFEAToken* aTagToken, TOpenTypeFeatureTagRec aTag) {
  bool first = true;
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttCurlyBracketClose)) {
      if (first) Errors().RaiseWarning(aTagToken, QStringLiteral("Empty feature declared"));
      return;
    }
    first = false;
    ParseBlockStatement(&aTag);
  }
}

// Feature and lookup blocks share every rule statement; the few others
// belong to one of them.
void TFEAParser::ParseBlockStatement(const TOpenTypeFeatureTagRec* aFeature) {
  // The pivot is on the first token of the statement. The first switch deals with what the token
  // type alone decides; only keywords go on to the second switch. A null aFeature means a lookup
  // block.
  TFEAToken* t = Pivot();
  const bool inLookupBlock = !aFeature;
  // Reading and clearing the flag in one step limits it to the statement right after the word. In
  // "nonsense here;" the first word sets it, the second clears and sets it again, and the
  // semicolon finds it set.
  const bool afterPassedOverWord = std::exchange(fPassedOverWord, false);
  switch (t->TokenType()) {
    case T::ttAt:
      ParseGlyphClassDefinition();
      return;
    case T::ttSemicolon:
      // An empty statement; right after words passed over, the end of a
      // statement nothing reads ("nonsense here;").
      if (afterPassedOverWord) Errors().RaiseUnExpectError(t);
      return;
    case T::ttIfDef:
    case T::ttIfNotDef:
      if (inLookupBlock) Errors().RaiseUnExpectError(t);
      // Inside a feature the conditional part is stepped over up to its end token, so none of its
      // statements is parsed, whatever the condition says.
      Errors().RaiseWarning(t, QStringLiteral("ifdef and ifndef not supported yet"));
      while (!IsType(Pivot(), T::ttEndIf)) Step();
      return;
    case T::ttIdentifier: {
      if (inLookupBlock) Errors().RaiseUnExpectError(t);
      // Lookup blocks were turned away just above, so aFeature can be dereferenced from here on.
      const QString tag = aFeature->ToWideString();
      int number = 0;
      const bool numbered = TryGetFeatureTagNumber(*aFeature, number);
      // Only numbers 1 to 20 have stylistic set names. With "ss07" the word must be featureNames;
      // with "ss21" the range test fails, the "cv" test below fails too, and the word is passed
      // over like one in an ordinary feature.
      if (numbered && tag.startsWith(QLatin1String("ss")) && number >= 1 && number <= 20) {
        if (t->Value() != QLatin1String("featureNames")) Errors().RaiseUnExpectError(t);
        ParseFeatureNames(*aFeature);
        return;
      }
      // Same pattern for character variants, with 1 to 99 as the range and cvParameters as the
      // only word accepted.
      if (numbered && tag.startsWith(QLatin1String("cv")) && number >= 1 && number <= 99) {
        if (t->Value() != QLatin1String("cvParameters")) Errors().RaiseUnExpectError(t);
        ParseCvParameters(*aFeature);
        return;
      }
      fPassedOverWord = true;
      return;  // in other features the identifier is passed over
    }
    case T::ttKeyword:
      break;
    default:
      Errors().RaiseUnExpectError(t);
  }
  switch (t->Keyword()) {
    case K::kwignore:
      ParseIgnore();
      break;
    case K::kwinclude:
      ParseInclude();
      break;
    case K::kwlanguage:
    case K::kwscript: {
      const bool language = t->Keyword() == K::kwlanguage;
      if (!inLookupBlock) {
        language ? ParseLanguage() : ParseScript();
        break;
      }
      // A lookup block may stand inside a feature or on its own; the provider's feature token
      // tells which. On its own there is no feature for a script or language to apply to, so the
      // statement is an error there and merely discouraged otherwise.
      if (!fProvider.FeatureToken())
        Errors().RaiseSyntaxError(
            t, language ? QStringLiteral("Language statements are not allowed within standalone lookup blocks")
                        : QStringLiteral("Script statements are not allowed within standalone lookup blocks"));
      Errors().RaiseWarning(
          t, language ? QStringLiteral("We recommend to avoid using language statements within lookup blocks")
                      : QStringLiteral("We recommend to avoid using script statements within lookup blocks"));
      // The statement clears the active lookups; the block's label stays.
      TFEAToken* const blockToken = fActiveLookup.LookupToken;
      const QString blockLabel = fActiveLookup.LookupLabel;
      language ? ParseLanguage() : ParseScript();
      fActiveLookup.LookupToken = blockToken;
      fActiveLookup.LookupLabel = blockLabel;
      break;
    }
    case K::kwlookup:
      if (inLookupBlock) Errors().RaiseUnExpectError(t);
      ParseLookupBlock();
      break;
    case K::kwlookupflag:
      ParseLookupFlag();
      break;
    case K::kwparameters:
      if (inLookupBlock) Errors().RaiseUnExpectError(t);
      // The size feature never gets here with this keyword, because ParseSizeBody reads its
      // parameters statement itself.
      Errors().RaiseSyntaxError(
          t, QStringLiteral("The parameters statement is only supported in the optical size feature (size)"));
      break;
    case K::kwreversesub:
    case K::kwrsub:
      ParseReverseSubstitution();
      break;
    case K::kwsub:
    case K::kwsubstitute:
      ParseSubstitution();
      break;
    case K::kwsubtable:
      ParseSubtable();
      break;
    case K::kwanchorDef:
      ParseAnchorDef();
      break;
    case K::kwmarkClass:
      ParseMarkClass();
      break;
    case K::kwvalueRecordDef:
      ParseValueRecordDef();
      break;
    case K::kwenum:
    case K::kwenumerate:
      ParseEnumPosition();
      break;
    case K::kwpos:
    case K::kwposition:
      ParsePosition();
      break;
    case K::kwlocationDef:
      ParseLocationDef();
      break;
    default:
      Errors().RaiseUnExpectError(t);
  }
}

// Finds the parameter by name or creates it. Type and token data are set at creation only, so a
// second block with the same tag adds to the existing record and keeps the first token as its
// reference. The link to the current feature is made in both cases.
TFeatureParam* TFEAParser::ForceFeatureParam(TFEAToken* aToken, const QString& aName, TFeatureParamType aType) {
  TFeatureParam* param = fFeatureParamList.FindByName(aName);
  if (!param) {
    param = fFeatureParamList.AddFeatureParam(fFeatureSet, aName);
    param->SetFeatureParamType(aType);
    SetCompilerData(param, aToken)->SetRefToken(aToken);
  }
  fProvider.SetFeatureParam(param);
  return param;
}

// Returns tenths of a point. A text with a period is in points and is multiplied by ten; a text
// without one is already in tenths. So "10.5" and "105" both give 105, while "10" gives 10, which
// is one point.
uint16_t TFEAParser::ReadDecipoints() {
  Step();
  const QString text = Pivot()->Value();
  if (text.contains(QLatin1Char('.'))) {
    bool ok = false;
    const double points = text.toDouble(&ok);
    // The limit is applied to the product, before the cast to 16 bits: 6553.5 gives 65535 and
    // passes, 6553.6 gives 65536 and is refused.
    if (!ok || points < 0 || points * 10 > 65535) Errors().RaiseUnExpectError(Pivot());
    return uint16_t(std::nearbyint(points * 10));
  }
  uint16_t value = 0;
  if (!TryStrToWord(text, value)) Errors().RaiseUnExpectError(Pivot());
  return value;
}

// Accepts only parameters, sizemenuname and empty statements, and writes them all into one optical
// size record until the closing brace.
void TFEAParser::ParseSizeBody() {
  TFeatureParam* param = ForceFeatureParam(Pivot(), QStringLiteral("size"), TFeatureParamType::fptsize);
  TFeatureParamOpticalSize& size = *param->OpticalSize();
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttCurlyBracketClose)) return;
    if (IsType(t, T::ttSemicolon)) continue;  // an empty statement
    if (IsKeyword(t, K::kwparameters)) {
      size.DesignSize = ReadDecipoints();
      Step();
      uint16_t subfamily = 0;
      if (!TryStrToWord(Pivot()->Value(), subfamily)) Errors().RaiseUnExpectError(Pivot());
      size.SubfamilyValue = subfamily;
      // The range is written only with a subfamily other than zero. "parameters 10.0 0;" stops
      // after the second number, while "parameters 10.0 3 80 139;" stores design size 100,
      // subfamily 3 and a range from 80 to 139.
      if (subfamily != 0) {
        size.RangeStartAfter = ReadDecipoints();
        size.RangeEndAt = ReadDecipoints();
      }
      Expect(T::ttSemicolon);
    } else if (IsType(t, T::ttIdentifier) && t->Value() == QLatin1String("sizemenuname")) {
      TFEAToken* nameToken = t;
      // ReadNameRecord expects the pivot behind the introducing word and reads the semicolon
      // itself, so the loop can go straight on afterwards.
      Step();
      const TFEANameRecord record = ReadNameRecord();
      AddNameRecord(size.Names, 0, record, nameToken);
    } else {
      Errors().RaiseUnExpectError(t);
    }
  }
}

// The pivot is on featureNames, and all names of the block go in under id 0. The count is taken
// after reading because AddNameRecord drops names of other platforms: a block holding nothing but
// those also draws the warning if the list was empty before.
void TFEAParser::ParseFeatureNames(TOpenTypeFeatureTagRec aTag) {
  TFEAToken* statement = Pivot();
  TFeatureParam* param = ForceFeatureParam(statement, aTag.ToWideString(), TFeatureParamType::fptsset);
  ReadNameBlock(*param->StylisticSet(), 0);
  Expect(T::ttSemicolon);
  if (param->StylisticSet()->Count() == 0)
    Errors().RaiseWarning(statement, QStringLiteral("Empty FeatureParams declared"));
}

// Reads the entries of the block in any order into one character variant. Names differ only in the
// id they are stored under; character codes go into a list of their own.
void TFEAParser::ParseCvParameters(TOpenTypeFeatureTagRec aTag) {
  TFEAToken* statement = Pivot();
  TFeatureParam* param = ForceFeatureParam(statement, aTag.ToWideString(), TFeatureParamType::fptcvar);
  TCharacterVariant& variant = *param->CharacterVariant();
  Expect(T::ttCurlyBracketOpen);
  int32_t parameterLabels = 0;
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttCurlyBracketClose)) break;
    if (IsType(t, T::ttSemicolon)) continue;  // after a name block's "}"
    const QString entry = t->Value();
    if (!IsType(t, T::ttIdentifier)) Errors().RaiseUnExpectError(t);
    if (entry == QLatin1String("FeatUILabelNameID")) {
      ReadNameBlock(variant.Names, cvname::Label);
    } else if (entry == QLatin1String("FeatUITooltipTextNameID")) {
      ReadNameBlock(variant.Names, cvname::Tooltip);
    } else if (entry == QLatin1String("SampleTextNameID")) {
      ReadNameBlock(variant.Names, cvname::SampleText);
    } else if (entry == QLatin1String("ParamUILabelNameID")) {
      // Each parameter label block gets the next free id, so the first uses FirstParameter + 0 and
      // the second FirstParameter + 1. The names within one block share its id and differ by
      // language.
      ReadNameBlock(variant.Names, cvname::FirstParameter + parameterLabels);
      ++parameterLabels;
    } else if (entry == QLatin1String("Character")) {
      // Codes are gathered up to the semicolon and handed over together, with repeats dropped:
      // "Character 65 0x41;" adds 65 once. The list is new for each Character statement, so it
      // does not see the codes of an earlier one.
      std::vector<int32_t> codes;
      for (;;) {
        Step();
        if (IsType(Pivot(), T::ttSemicolon)) break;
        const QString text = Pivot()->Value();
        bool ok = false;
        const int32_t code = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                                       : text.toInt(&ok, 10);
        if (!ok || code < 0) Errors().RaiseUnExpectError(Pivot());
        // A character code: the table keeps 24 bits, which a larger number would lose.
        if (code > 0x10FFFF)
          Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Value out of bounds (%d..%d)"), {0, 0x10FFFF});
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
      }
      for (int32_t code : codes) variant.Characters.Add(code);
    } else {
      Errors().RaiseUnExpectError(t);
    }
  }
  fWalker.NextCheckEOF();  // the ";" after the block, unchecked
  if (variant.IsEmpty()) Errors().RaiseWarning(statement, QStringLiteral("Empty FeatureParams declared"));
}

// Stores every name of one braced block under the same id. It returns with the pivot on the
// closing brace and leaves the semicolon to the caller: ParseFeatureNames demands it, while the
// loop in ParseCvParameters skips it.
void TFEAParser::ReadNameBlock(TNameInfoList& aNames, int32_t aNameId) {
  Expect(T::ttCurlyBracketOpen);
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttCurlyBracketClose)) return;
    if (IsType(t, T::ttSemicolon)) continue;  // an empty statement
    if (!IsType(t, T::ttIdentifier) || t->Value() != QLatin1String("name")) Errors().RaiseUnExpectError(t);
    Step();
    const TFEANameRecord record = ReadNameRecord();
    AddNameRecord(aNames, aNameId, record, t);
  }
}

void TFEAParser::AddNameRecord(TNameInfoList& aNames, int32_t aNameId, const TFEANameRecord& aRecord,
                               TFEAToken* aToken) {
  // For platforms other than 3 the record arrives with empty content, since ReadNameRecord does
  // not decode their strings. Dropping it here keeps blank names out of the list.
  if (aRecord.PlatformId != 3) {
    Errors().RaiseWarning(aToken, QStringLiteral("Ignoring obsolete name platform; only Windows platform (3) is used"));
    return;
  }
  aNames.AddName(aRecord.LanguageId, aNameId, aRecord.Content);
}

// Understands three notations: "0x409", "02011" and "1033" all give 1033. A lone "0" fails the
// size test of the octal branch and is read as decimal.
uint32_t TFEAParser::ReadNameNumber() {
  const QString text = Pivot()->Value();
  bool ok = false;
  // With 64 bits a number such as 5000000000 still converts and is reported as out of bounds, not
  // as an unexpected token.
  int64_t value = 0;
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    value = text.mid(2).toLongLong(&ok, 16);
  else if (text.size() > 1 && text.startsWith(QLatin1Char('0')))
    value = text.mid(1).toLongLong(&ok, 8);
  else
    value = text.toLongLong(&ok, 10);
  if (!ok) Errors().RaiseUnExpectError(Pivot());
  if (value < 0 || value > 65535)
    Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Value out of bounds (%d..%d)"), {0, 65535});
  return uint32_t(value);
}

TFEANameRecord TFEAParser::ReadNameRecord() {
  // The pivot is on the first token after "name".
  TFEANameRecord record;
  // Counts the numbers in front of the string, which fill platform, script and language in that
  // order. With "3 1 0x409" all three are set, the language to 1033; with "3" alone the other two
  // keep the values the record began with.
  int32_t numbers = 0;
  while (!IsType(Pivot(), T::ttQuotedText)) {
    // Without this stop a fourth number would overwrite the language through the last branch
    // below.
    if (numbers == 3) Errors().RaiseUnExpectError(Pivot());
    const int32_t value = int32_t(ReadNameNumber());
    if (numbers == 0)
      record.PlatformId = value;
    else if (numbers == 1)
      record.ScriptId = value;
    else
      record.LanguageId = value;
    ++numbers;
    Step();
  }
  TFEAToken* text = Pivot();
  const QString raw = UnquoteToken(text);
  QString content;
  // Only Windows strings are kept, and only theirs escape a character in
  // four digits: a Macintosh string's two-digit escapes are no error.
  for (int32_t i = 0; record.PlatformId == 3 && i < raw.size(); ++i) {
    const QChar c = raw.at(i);
    // Line breaks are left out, so a long string may be wrapped over several lines without the
    // breaks getting into the name.
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) continue;
    if (c != QLatin1Char('\\')) {
      content += c;
      continue;
    }
    // With i on the backslash, size - i - 1 characters follow it. An escape at the very end, such
    // as "\00E9", has exactly four left and passes.
    if (raw.size() - i - 1 < 4) {
      Errors().RaiseWarning(text, QStringLiteral("Expecting four hexadecimal numbers"));
      Errors().RaiseSyntaxError(text, QStringLiteral("Invalid special character sequence"));
    }
    bool ok = false;
    const uint32_t code = raw.mid(i + 1, 4).toUInt(&ok, 16);
    if (!ok || code == 0) Errors().RaiseSyntaxError(text, QStringLiteral("Invalid special character sequence"));
    // One escape yields one UTF-16 unit, so a character beyond U+FFFF takes two escapes in a row,
    // one for each surrogate.
    content += QChar(char16_t(code));
    // Skips the four digits; the loop's own increment moves past the backslash. From i = 0 reading
    // goes on at 5.
    i += 4;
  }
  record.Content = content;
  Expect(T::ttSemicolon);
  return record;
}

}  // namespace qm
