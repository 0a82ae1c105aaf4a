/*
 * Drives the parse of a feature file: it walks the token list, hands each top-level statement to
 * its own method and finishes the work that needs the whole source. The methods share one walker
 * whose pivot is the current token. A statement method starts with the pivot on its first token
 * and leaves it on its last, and the main loop then moves on. Either a whole feature set or
 * exactly one lookup can be parsed. The number readers at the end serve the statement methods.
 */
#include "featurecode/fea/fea.parser.h"

#include <cmath>

#include "document/fontcontainer.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"

namespace qm {

// Comments are removed before the walker takes its first step, so no later method has to expect
// one between two tokens.
TFEAParser::TFEAParser(TFEATokenList* aTokens, TCompilerOutput* aOutput)
    : TAbstractOTLFParser<TFEAToken>(aTokens, aOutput), fWalker(aTokens, &Errors()) {
  RemoveComments(*aTokens);
}

TFEAParser::~TFEAParser() {
  // The output outlives the parser and its include records.
  if (!fIncludes.empty()) Errors().Output()->SetTokenPlace(nullptr);
}

void TFEAParser::RemoveComments(TLinkedList& aTokens) {
  TLinkedListItem* item = aTokens.Last();
  while (item) {
    // Fetched before the deletion, since a deleted item can no longer tell its neighbour.
    TLinkedListItem* previous = item->Prev();
    if (static_cast<TFEAToken*>(item)->TokenType() == TFEATokenType::ttLineComment) delete item;  // unlinks itself
    item = previous;
  }
}

void TFEAParser::SetFontContainer(TFontContainer* aFont) {
  fFontContainer = aFont;
  // Having a font turns table parsing on, and passing null later does not turn it off again.
  if (aFont) fIgnoreTables = false;
}

// Keeps data the object already carries, with its original place in the source, and creates new
// data only if there is none of this type.
TCompilerData<TFEAToken>* TFEAParser::EnsureData(TObjectExData* aObject, TFEAToken* aToken) {
  if (auto* data = dynamic_cast<TCompilerData<TFEAToken>*>(aObject->UserData())) return data;
  return SetCompilerData(aObject, aToken);
}

TFEAToken* TFEAParser::PeekNext() const {
  const TFEAToken* pivot = Pivot();
  // Before the first step there is no pivot, and the first token of the list counts as the next
  // one.
  auto* next = static_cast<TFEAToken*>(pivot ? pivot->Next() : Tokens()->First());
  return next && next->Next() ? next : nullptr;  // the end of data is never peeked at
}

namespace {

// Glyph names are looked up through the font's name index while a parse runs.
class TFastNames {
 public:
  // The search is opened and closed with this object's lifetime, so it also ends when a syntax
  // error leaves the parse by an exception.
  explicit TFastNames(TFontContainer* aFont) : fFont(aFont) {
    if (fFont) fFont->BeginFastGlyphNameSearch();
  }
  ~TFastNames() {
    try {
      if (fFont) fFont->EndFastGlyphNameSearch();
    } catch (...) {  // a destructor lets nothing out
    }
  }

 private:
  TFontContainer* fFont;
};

}  // namespace

bool TFEAParser::DoParseFeatureSet(TFEATokenList&, TOpenTypeFeatureSet*) {
  TFastNames names(AsFontContainer(fFeatureSet->FontContainer()));
  // The name table is filled on demand, and entries from an earlier parse could point to lookups
  // of another set.
  fLookupsByName.clear();
  fLookupsByNameMade = false;
  fWalker.Next();
  // A source without a statement is a file without features.
  while (!IsEOD(Pivot())) {
    ParseTopLevelStatement();
    CheckAbort();
    UpdateProgress(fWalker.GetProgress());
    fWalker.Next();
  }
  // The features aalt names may come anywhere in the source, so their lookups are complete only
  // now.
  FinishAalt();
  FinishVariations();
  // Each language system lists its features by tag, as feaLib builds its
  // LangSys table (the feature list itself is by tag when saved), not in
  // the order the feature blocks came.
  const auto byTag = [](const TOpenTypeFeature* a, const TOpenTypeFeature* b) {
    return a->Tag().SortKey() < b->Tag().SortKey();
  };
  TOpenTypeFeatureScriptList& scripts = fFeatureSet->Scripts();
  for (int32_t s = 0; s < scripts.Count(); ++s) {
    TOpenTypeFeatureScript* script = scripts.Items(s);
    if (script->DefaultLanguage()) script->DefaultLanguage()->Features().Sort(byTag);
    for (int32_t l = 0; l < script->Languages().Count(); ++l) script->Languages().Items(l)->Features().Sort(byTag);
  }
  // Classes whose glyphs were all missing are no classes.
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // Runs backwards because removing a class shifts those after it. Class0 stays even when it is
  // empty.
  for (int32_t i = classes.Count() - 1; i >= 0; --i) {
    TGlyphClass* glyphClass = classes.Items(i);
    if (glyphClass->GlyphCount() == 0 && glyphClass != classes.Class0()) fFeatureSet->RemoveClass(glyphClass);
  }
  return true;
}

// Parses a source that holds a single lookup block. On success aLookup receives the finished
// lookup, and anything after the block is an error.
bool TFEAParser::DoParseLookup(TFEATokenList&, TAbstractFeatureSetLookup*& aLookup) {
  TFastNames names(AsFontContainer(fFeatureSet->FontContainer()));
  fLookupsByName.clear();
  fLookupsByNameMade = false;
  Step();
  if (!IsKeyword(Pivot(), K::kwlookup)) Errors().RaiseExpectError(Pivot(), QStringLiteral("lookup"));
  try {
    ParseLookupBlock();
  } catch (...) {
    // The caller still receives the lookup when parsing fails, the one under construction if there
    // is one, and the exception then goes on to it.
    aLookup = fActiveLookup.Lookup ? fActiveLookup.Lookup : fLookup;
    throw;
  }
  aLookup = fLookup;
  if (!aLookup) Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Failed to recompile the lookup"));
  fWalker.Next();
  if (!IsEOD(Pivot())) Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Only 1 lookup may be defined"));
  return true;
}

// Expects the pivot on the first token of a statement. A token that can start none is an error.
void TFEAParser::ParseTopLevelStatement() {
  TFEAToken* t = Pivot();
  if (IsType(t, T::ttAt)) {
    ParseGlyphClassDefinition();
    return;
  }
  if (IsType(t, T::ttSemicolon)) return;  // an empty statement
  if (!IsType(t, T::ttKeyword)) Errors().RaiseUnExpectError(t);
  const K keyword = t->Keyword();
  switch (keyword) {
    case K::kwanon:
    case K::kwanonymous:
      ParseAnonymousBlock();
      break;
    case K::kwfeature:
      ParseFeature();
      break;
    case K::kwinclude:
      ParseInclude();
      break;
    case K::kwlanguagesystem:
      ParseLanguageSystem();
      break;
    case K::kwlookup:
      ParseLookupBlock();
      break;
    case K::kwtable:
      ParseTable();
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
    case K::kwconditionset:
      ParseConditionSet();
      break;
    case K::kwlocationDef:
      ParseLocationDef();
      break;
    case K::kwvariation:
      ParseVariation();
      break;
    default:
      Errors().RaiseUnExpectError(t);
  }
  // Reached only if the statement was parsed without an exception. Glyph class definitions and
  // empty statements return earlier and are not recorded.
  fProcessedKeywords.Include(keyword);
}

void TFEAParser::ParseAnonymousBlock() {
  fWalker.Next();
  // The end of data here means the tag is missing, and the checked step is left to report it.
  if (IsEOD(Pivot())) fWalker.NextCheckEOF();
  if (!IsType(Pivot(), T::ttIdentifier)) Errors().RaiseExpectError(Pivot(), QStringLiteral("<tag>"));
  const QString tag = Pivot()->Value();
  if (!IsValidFEAName(tag)) Errors().RaiseSyntaxError(Pivot(), QStringLiteral("\"%s\" is not a valid tag"), {tag});
  Errors().RaiseWarning(Pivot(), QStringLiteral("Anonymous tagged blocks not supported; ignoring \"%s\""), {tag});
  SkipTaggedBlock(tag);
}

// Skips the content without interpreting it. A closing brace ends the block only if the tag and a
// semicolon follow on the same line, as in "} tag;", so braces within the content do not end it
// early.
void TFEAParser::SkipTaggedBlock(const QString& aTag) {
  Expect(T::ttCurlyBracketOpen);
  for (;;) {
    Step();
    if (!IsType(Pivot(), T::ttCurlyBracketClose)) continue;
    const int32_t line = Pivot()->Line();
    Step();
    if (Pivot()->Line() != line || Pivot()->Value() != aTag) continue;
    Step();
    if (Pivot()->Line() == line && IsType(Pivot(), T::ttSemicolon)) return;
  }
}

// Reads a whole number with an optional minus, both limits included. The sign is a token of its
// own: "-20" arrives as a dash and then "20", and the pivot ends on the digits.
int32_t TFEAParser::ReadIntegerInRange(int32_t aMin, int32_t aMax) {
  TFEAToken* first = Pivot();
  bool negative = false;
  if (IsType(first, T::ttDash) || IsType(first, T::ttDashSALeft)) {
    Expect(T::ttIdentifier);
    negative = true;
  }
  const QString text = Pivot()->Value();
  // Wider than the result, so negating and comparing cannot overflow and the value is narrowed
  // only after it has passed the range check.
  int64_t value = 0;
  if (text.startsWith(QLatin1Char('$'))) {
    // Such a token is reported and counts as 0, which still has to lie within the limits.
    Errors().RaiseWarning(Pivot(), QStringLiteral("Ignore unoffical fea code \"%s\""), {text});
  } else {
    bool ok = false;
    value = text.toLongLong(&ok, 10);
    if (!ok) Errors().RaiseUnExpectError(Pivot());
  }
  if (negative) value = -value;
  if (value < aMin || value > aMax)
    Errors().RaiseSyntaxError(first, QStringLiteral("Value out of bounds (%d..%d)"), {aMin, aMax});
  return int32_t(value);
}

// The counterpart of ReadIntegerInRange for fractions. It treats the sign the same way but sets no
// limits.
double TFEAParser::ReadNumber() {
  bool negative = false;
  if (IsType(Pivot(), T::ttDash) || IsType(Pivot(), T::ttDashSALeft)) {
    Expect(T::ttIdentifier);
    negative = true;
  }
  bool ok = false;
  // QString's conversion reads the point as the decimal separator in every locale.
  const double value = Pivot()->Value().toDouble(&ok);
  // "inf" and "nan" convert, but are no numbers of the syntax.
  if (!ok || !std::isfinite(value)) Errors().RaiseUnExpectError(Pivot());
  return negative ? -value : value;
}

}  // namespace qm
