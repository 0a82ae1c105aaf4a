/*
 * Runs the language's grammar and then finishes what it built. A whole file is parsed inside an
 * update bracket and passes through a fixed chain of resolving, ordering and checking, with an
 * abort query between the steps; a single lookup has just its own new placeholders resolved and
 * named. The other methods serve the grammar while it reads, and report at a token through
 * fErrors. One of the two parse methods must have set fFeatureSet before classes are looked up by
 * name.
 */
#include "featurecode/otlf/otlf.parser.base.h"

#include <unordered_set>
#include <vector>

#include "document/fontcontainer.h"
#include "fontdata/otspec.features.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otspec.tagstrings.h"

namespace qm {

QString StripTempName(const QString& aName) {
  const QLatin1String prefix(kTempLookupPrefix);
  // With the prefix followed by 7 the result is "7"; a name without the prefix comes back
  // unchanged.
  return aName.startsWith(prefix, Qt::CaseSensitive) ? aName.mid(prefix.size()) : aName;
}

bool TryStrToWord(const QString& aText, uint16_t& aValue) {
  if (aText.isEmpty()) return false;
  uint32_t value = 0;
  for (const QChar c : aText) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    value = value * 10 + uint32_t(c.unicode() - '0');
    // Testing after every digit keeps the value from wrapping, since it can reach at most 65535 *
    // 10 + 9 = 655359 before the test. "65536" fails at its last digit, "007" gives 7, and aValue
    // is left alone on failure.
    if (value > 65535) return false;
  }
  aValue = uint16_t(value);
  return true;
}

TAbstractOTLFParserBase::TAbstractOTLFParserBase(TLinkedList* aTokens, TCompilerOutput* aOutput)
    : fOutput(aOutput), fErrors(std::make_unique<TParserErrorHandler>(aOutput)), fTokens(aTokens) {}

TAbstractOTLFParserBase::~TAbstractOTLFParserBase() = default;

namespace {

// Closes the feature set's update bracket on every way out.
class TUpdateBracket {
 public:
  explicit TUpdateBracket(TOpenTypeFeatureSet* aSet) : fSet(aSet) { fSet->BeginUpdate(); }
  ~TUpdateBracket() {
    try {
      fSet->EndUpdate();
    } catch (...) {  // a destructor lets nothing out
    }
  }

 private:
  TOpenTypeFeatureSet* fSet;
};

}  // namespace

bool TAbstractOTLFParserBase::ParseFeatureSet(TLinkedList* aTokens, TOpenTypeFeatureSet* aFeatureSet) {
  fParseMode = TParseMode::pmFeatureSet;
  fFeatureSet = aFeatureSet;
  // Declared outside the try, so the end-of-file handler below still runs inside the update.
  TUpdateBracket bracket(aFeatureSet);
  try {
    if (!DoParseFeatureSetBase(aTokens, fFeatureSet)) return false;
    fFeatureSet->Lookups().RemoveInvalidItems();
    CheckAbort();
    // Comes before the ordering and the checks so that these can work with real lookup types
    // instead of placeholders of type 0.
    ProcessUnknownLookups();
    CheckAbort();
    ApplyLookupOrder();
    CheckAbort();
    CheckScripts();
    CheckAbort();
    CheckFeatures();
    CheckAbort();
    CheckFeatureParams();
    CheckAbort();
    CheckLookups();
    CheckAbort();
    CheckClasses();
    CheckAbort();
    CheckOtherDefinitions();
    CheckAbort();
    return true;
  } catch (const ETokenWalkerEOFException&) {
    // This call has to leave by an exception, as no return value follows it.
    fErrors->RaiseEOFError(GetCurrentTokenBase());
  }
}

bool TAbstractOTLFParserBase::ParseLookup(TLinkedList* aTokens, TOpenTypeFeatureSet* aFeatureSet,
                                          TAbstractFeatureSetLookup*& aLookup) {
  fParseMode = TParseMode::pmLookup;
  fFeatureSet = aFeatureSet;
  const TFeatureSetLookupList& lookups = aFeatureSet->Lookups();
  // Taken before the grammar runs; it is how lookups added by this parse are told from those the
  // set already had.
  const std::unordered_set<const TAbstractFeatureSetLookup*> before(lookups.begin(), lookups.end());
  try {
    const bool result = DoParseLookupBase(aTokens, aLookup);
    // The lookups of the in-line rules of its contextual rules: the lookup
    // calls them, so they are resolved and named as a whole file's are.
    std::vector<TAbstractFeatureSetLookup*> inlines;
    // The placeholders are collected first because resolving one replaces it in the very list this
    // loop walks. The parsed lookup itself is left out and handled below.
    for (TAbstractFeatureSetLookup* added : lookups)
      if (added != aLookup && !before.count(added) && added->GetInternalLookupType() == 0) inlines.push_back(added);
    for (auto it = inlines.rbegin(); it != inlines.rend(); ++it) ResolveUnknownLookup(*it, true);
    if (aLookup && aLookup->GetInternalLookupType() == 0) {
      ResolveUnknownLookup(aLookup, true);
      // Resolving deletes the placeholder and puts another object into aLookup, so fLookup must
      // follow it.
      fLookup = aLookup;
    }
    // The cast gives null for a missing lookup as well as for another type, so no separate test is
    // needed.
    if (auto* pair = dynamic_cast<TGPOSPairLookup*>(aLookup)) CheckPairLookup(pair);
    // Follows the resolution because the new names are built from the lookup's type.
    NameTemporaryLookups();
    return result;
  } catch (const ETokenWalkerEOFException&) {
    fErrors->RaiseEOFError(GetCurrentTokenBase());
  }
}

void TAbstractOTLFParserBase::CheckAbort() {
  if (fOnCheckAbort) fOnCheckAbort();
}

void TAbstractOTLFParserBase::UpdateProgress(int32_t aPercent) {
  // Repeated values are swallowed: 0, 5, 5, 6 reports 5 and 6, the opening 0 being dropped because
  // fLastProgress starts at 0.
  if (aPercent == fLastProgress) return;
  fLastProgress = aPercent;
  if (fOnUpdateProgress) fOnUpdateProgress(this, QStringLiteral("Parsing"), aPercent);
}

TCompilerDataBase* TAbstractOTLFParserBase::SetCompilerDataBase(TObjectExData* aObject, TAbstractToken* aToken) {
  // An object has one user data slot, so its compiler data can be set once; a later token goes
  // into the existing data instead.
  if (aObject->UserData())
    RaiseError(QStringLiteral("Object already has userdata assigned! Assigning it again will cause a memory leak!"));
  TCompilerDataBase* data = NewCompilerData(aToken, TCompilerDataState::udsDeclared, aObject);
  aObject->SetUserData(std::unique_ptr<TObjectEx>(data));
  return data;
}

TCompilerDataBase* TAbstractOTLFParserBase::SetCompilerDataRefBase(TObjectExData* aObject, TAbstractToken* aToken) {
  if (aObject->UserData())
    RaiseError(QStringLiteral("Object already has userdata assigned! Assigning it again will cause a memory leak!"));
  // Fills the reference token and leaves the declaration token null until someone sets it.
  TCompilerDataBase* data = NewCompilerData(aToken, TCompilerDataState::udsReference, aObject);
  aObject->SetUserData(std::unique_ptr<TObjectEx>(data));
  return data;
}

TCompilerDataBase* TAbstractOTLFParserBase::GetCompilerDataBase(const TObjectExData* aObject) {
  if (!aObject) fErrors->RaiseInternalError(QStringLiteral("GetCompilerData: Object not assigned!"));
  auto* data = dynamic_cast<TCompilerDataBase*>(aObject->UserData());
  // Absent user data and user data of another class both end here. The address is cut to its low
  // 32 bits to fit the format, so 0x7F1234567890 shows as 0x34567890.
  if (!data)
    fErrors->RaiseInternalError(
        QStringLiteral("GetCompilerData: Data not assigned to object \"%s(%s)\" at \"0x%.8x\"!"),
        {aObject->Name(), QString::fromLatin1(aObject->GetClassName()),
         unsigned(reinterpret_cast<uintptr_t>(aObject) & 0xFFFFFFFFu)});
  return data;
}

TGlyphContainer* TAbstractOTLFParserBase::GlyphByName(const QString& aName) {
  TGlyphContainer* glyph = nullptr;
  TFontContainer* font = AsFontContainer(fFeatureSet ? fFeatureSet->FontContainer() : nullptr);
  // A missing font is reported like a missing glyph. When missing names are warnings the method
  // returns null, and the grammar has to cope with that.
  if (!font || !font->GlyphByName(aName, glyph)) {
    glyph = nullptr;
    ReportNotFound(aName, TNotFoundKind::nfkGlyph, false);
  }
  return glyph;
}

TGlyphClass* TAbstractOTLFParserBase::ClassByName(const QString& aName, bool aForceError) {
  TGlyphClass* glyphClass = fFeatureSet->GlyphClasses().GetClassByName(aName);
  if (!glyphClass) ReportNotFound(aName, TNotFoundKind::nfkClass, aForceError);
  return glyphClass;
}

void TAbstractOTLFParserBase::ReportNotFound(const QString& aName, TNotFoundKind aKind, bool aForceError) {
  const QString text = (aKind == TNotFoundKind::nfkClass ? QStringLiteral("Class \"%1\" not found")
                                                         : QStringLiteral("Glyph \"%1\" not found"))
                           .arg(aName);
  // aForceError outranks the option, and the option covers classes as well as glyphs.
  if (!aForceError && fOptions.Contains(TOTLFCompilerOption::loMissingGlyphIsWarning))
    fErrors->RaiseWarning(GetCurrentTokenBase(), text);
  else
    fErrors->RaiseSyntaxError(GetCurrentTokenBase(), text);
}

bool TAbstractOTLFParserBase::CheckPairOverlap(TAbstractToken* aToken, TGPOSPairLookupSub* aSubTable,
                                               TGPOSPair* aPair) {
  if (aSubTable->PairPosFormat1()) return false;
  for (const TGPOSPair* entry : aSubTable->Items()) {
    if (entry == aPair) continue;
    // Equal classes and disjoint classes pass; {A, B} against {B, C} is reported. The loop stops
    // at the first finding, so a pair draws at most one overlap warning.
    if (!aPair->ClassFirst()->Matches(entry->ClassFirst()) && aPair->ClassFirst()->OverlapsWith(entry->ClassFirst())) {
      fErrors->RaiseWarning(aToken, QStringLiteral("Class overlap detected in first of pair \"%s\", \"%s\""),
                            {aPair->ClassFirst()->DisplayName(), entry->ClassFirst()->DisplayName()});
      break;
    }
    if (!aPair->ClassSecond()->Matches(entry->ClassSecond()) &&
        aPair->ClassSecond()->OverlapsWith(entry->ClassSecond())) {
      fErrors->RaiseWarning(aToken, QStringLiteral("Class overlap detected in second of pair \"%s\", \"%s\""),
                            {aPair->ClassSecond()->DisplayName(), entry->ClassSecond()->DisplayName()});
      break;
    }
  }
  return false;
}

bool TAbstractOTLFParserBase::CheckEmptyEntry(TAbstractToken* aToken, TGSUBSimpleItem* aItem) {
  // The input alone decides: with no input glyphs the entry is rejected, and the output merely
  // selects between a warning and a hint.
  if (aItem->Input().GetTotalGlyphCount() > 0) return false;
  if (aItem->Output().GetTotalGlyphCount() > 0)
    fErrors->RaiseWarning(aToken, QStringLiteral("Incomplete substitution declaration"));
  else
    fErrors->RaiseHint(aToken, QStringLiteral("Empty substitution declaration"));
  return true;
}

bool TAbstractOTLFParserBase::CheckUselessEntry(TAbstractToken* aToken, TGSUBSimpleItem* aItem) {
  if (aItem->Output().GetTotalGlyphCount() == 0) {
    fErrors->RaiseHint(aToken, QStringLiteral("Glyph deletion is not recommended"));
    // A substitution with input but no output is a deletion; it draws a hint yet is kept, whereas
    // one that maps a glyph to itself is rejected below.
    return false;
  }
  if (aItem->Input().Matches(aItem->Output())) {
    fErrors->RaiseWarning(aToken, QStringLiteral("Possible useless entry as input and output are the same: ") +
                                      aItem->Input().Description());
    return true;
  }
  return false;
}

bool TAbstractOTLFParserBase::CheckSimpleEntry(TAbstractToken* aToken, TAbstractGSUBSimpleLookupSub* aSubTable,
                                               TGSUBSimpleItem* aItem, bool aAllowSingleDuplicate) {
  // The empty test runs first, so an entry without input gets one message and the comparison of
  // input with output is not reached.
  if (CheckEmptyEntry(aToken, aItem) || CheckUselessEntry(aToken, aItem)) return true;
  // Skips just the duplicate search; a single entry has still passed the empty and useless tests
  // above.
  if (aAllowSingleDuplicate && aItem->GetItemType() == TGSUBSimpleItemType::sitSingle) return false;
  if (!aSubTable->Items().InputExists(aItem)) return false;
  fErrors->RaiseWarning(aToken,
                        QStringLiteral("Unreachable entry due to duplicate input: ") + aItem->Input().Description());
  return true;
}

QString TAbstractOTLFParserBase::UnquoteToken(TAbstractToken* aToken) {
  const QString value = aToken->Value();
  // A lone quote is its own last character and would pass the test for a closing quote, so it is
  // caught first. The opening character is not tested: the caller must hand in a token that starts
  // with a quote.
  if (value.size() == 1) fErrors->RaiseUnExpectError(aToken);
  if (value.isEmpty() || value.back() != QLatin1Char('"'))
    fErrors->RaiseSyntaxError(aToken, QStringLiteral("Unterminated string"));
  // Six characters, a quoted abc with a trailing space, give mid(1, 4) and after trimming "abc".
  const QString result = Trim(value.mid(1, value.size() - 2));
  if (result.isEmpty()) fErrors->RaiseWarning(aToken, QStringLiteral("Empty string"));
  return result;
}

void TAbstractOTLFParserBase::ReportUnknownTag(const TAbstractToken* aToken, const QString& aText) {
  if (fOptions.Contains(TOTLFCompilerOption::loUnknownTagIsHint))
    fErrors->RaiseHint(aToken, aText);
  else
    fErrors->RaiseWarning(aToken, aText);
}

namespace {

uint32_t SignatureOf(const TTag& aTag) {
  uint32_t value = 0;
  // The first character goes into the lowest byte and a short tag is padded with spaces, so "abc"
  // becomes 0x20636261.
  for (int i = 0; i < 4; ++i) value |= uint32_t(uint8_t(i < aTag.Length() ? aTag[i] : ' ')) << (8 * i);
  return value;
}

}  // namespace

TOpenTypeScriptTag TAbstractOTLFParserBase::ScriptTagOf(const TAbstractToken* aToken, const QString& aValue) {
  TTag tag;
  // Text that cannot form a tag is a syntax error, while a well-formed but unknown tag is merely
  // reported and still returned, so the compile goes on with it.
  if (!TryStringToTag(aValue, tag))
    fErrors->RaiseSyntaxError(aToken, QStringLiteral("\"%s\" is not a valid <script tag> identifier"), {aValue});
  const TOpenTypeScriptTag script = TOpenTypeScriptTag::FromSignature(SignatureOf(tag));
  if (!IsKnownScriptTagEx(script))
    ReportUnknownTag(aToken, Format(QStringLiteral("\"%s\" is not a known script tag"), {aValue}));
  return script;
}

TOpenTypeLanguageTag TAbstractOTLFParserBase::LanguageTagOf(const TAbstractToken* aToken, const QString& aValue) {
  TTag tag;
  if (!TryStringToTag(aValue, tag))
    fErrors->RaiseSyntaxError(aToken, QStringLiteral("\"%s\" is not a valid <language tag> identifier"), {aValue});
  const TOpenTypeLanguageTag language{SignatureOf(tag)};
  if (language != LanguageTag("dflt") && !IsKnownLanguageTag(language))
    ReportUnknownTag(aToken, Format(QStringLiteral("\"%s\" is not a known language tag"), {aValue}));
  return language;
}

void TAbstractOTLFParserBase::ReportUnreferenced(TAbstractToken* aToken, const QString& aText) {
  // Here the option raises the severity from hint to warning; in ReportUnknownTag the option
  // lowers it.
  if (fOptions.Contains(TOTLFCompilerOption::loUnreferencedItemIsWarning))
    fErrors->RaiseWarning(aToken, aText);
  else
    fErrors->RaiseHint(aToken, aText);
}

}  // namespace qm
