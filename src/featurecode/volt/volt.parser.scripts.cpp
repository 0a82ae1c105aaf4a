// VOLT scripts with their language systems and features, the features'
// lookup references, and anchor definitions.
#include "featurecode/volt/volt.parser.h"
#include "document/fontcontainer.h"
#include "fontdata/otspec.features.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gpos.values.h"
#include "layout/otspec.tagstrings.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.gpos.anchors.h"

namespace qm {

// Entered with DEF_SCRIPT consumed. Creates the script and hands each run of language systems to
// ParseLanguageSystem, which in turn calls ParseFeatureDefinition.
void TVOLTParser::ParseScriptDefinition() {
  fWalker.NextExpectKeyword(K::kwName);
  fWalker.NextExpectType(T::ttQuotedText);
  TVOLTToken* nameToken = Pivot();
  fWalker.NextExpectKeyword(K::kwTag);
  fWalker.NextExpectType(T::ttQuotedText);
  const TOpenTypeScriptTag scriptTag = ScriptTagOf(Pivot(), Pivot()->Value());
  TOpenTypeFeatureScript* script = fFeatureSet->AddScript(scriptTag);
  SetCompilerData(script, nameToken);
  while (fWalker.NextIfKeyword(K::kwDefLangSys)) ParseLanguageSystem(script);
  fWalker.NextExpectKeyword(K::kwEndScript);
}

// Entered with DEF_LANGSYS consumed, and handles all that follow one another.
void TVOLTParser::ParseLanguageSystem(TOpenTypeFeatureScript* aScript) {
  do {
    TVOLTToken* statement = Pivot();
    fWalker.NextExpectKeyword(K::kwName);
    fWalker.NextExpectType(T::ttQuotedText);
    fWalker.NextExpectKeyword(K::kwTag);
    fWalker.NextExpectType(T::ttQuotedText);
    const QString value = Pivot()->Value();
    TOpenTypeLanguageTag languageTag = LanguageTagOf(Pivot(), value);
    // "dflt" means the default language system and not a language, so it overrides what
    // LanguageTagOf made of it.
    if (value == QLatin1String("dflt")) languageTag = DefaultLanguageTag;
    TOpenTypeFeatureLanguage* language = fFeatureSet->AddLanguage(aScript, languageTag);
    // AddLanguage may hand back a language that already carries a token, and then the earlier one
    // is kept.
    if (!DataOf(language)) SetCompilerData(language, statement);
    while (fWalker.NextIfKeyword(K::kwDefFeature)) ParseFeatureDefinition(language);
    fWalker.NextExpectKeyword(K::kwEndLangSys);
  } while (fWalker.NextIfKeyword(K::kwDefLangSys));
}

// Reads features with their lookup references. Lookups may be defined before or after this point,
// so an unknown name gets a placeholder instead of an error.
void TVOLTParser::ParseFeatureDefinition(TOpenTypeFeatureLanguage* aLanguage) {
  do {
    fWalker.NextExpectKeyword(K::kwName);
    fWalker.NextExpectType(T::ttQuotedText);
    TVOLTToken* nameToken = Pivot();
    fWalker.NextExpectKeyword(K::kwTag);
    fWalker.NextExpectType(T::ttQuotedText);
    const QString value = Pivot()->Value();
    TOpenTypeFeatureTagRec tag;
    if (!TryStrToFeatureTag(value, tag))
      Errors().RaiseSyntaxError(Pivot(), QStringLiteral("\"%s\" is not a valid <feature tag> identifier"), {value});
    // A malformed tag was rejected above. A well-formed but unknown one is passed to
    // ReportUnknownTag, and a deprecated one gives just a hint.
    if (!IsKnownFeatureTag(tag))
      ReportUnknownTag(Pivot(), Format(QStringLiteral("\"%s\" is not a known feature tag"), {value}));
    else if (IsDeprecatedFeatureTag(tag))
      Errors().RaiseHint(Pivot(), QStringLiteral("Feature \"%s\" is deprecated"), {value});
    TOpenTypeFeature* feature = fFeatureSet->AddFeature(tag);
    feature->SetName(nameToken->Value());
    // The feature is put into its language right here, so its name token serves as declaration and
    // as reference.
    SetCompilerData(feature, nameToken)->SetRefToken(nameToken);
    aLanguage->Features().Add(feature);
    while (fWalker.NextIfKeyword(K::kwLookup)) {
      fWalker.NextExpectType(T::ttQuotedText);
      const QString name = Pivot()->Value();
      TAbstractFeatureSetLookup* lookup = fFeatureSet->Lookups().FindByName(name);
      if (lookup) {
        // A repeat is always caught here, because the first mention made the lookup findable by
        // name if it wasn't already.
        for (const TAbstractFeatureSetLookup* listed : feature->Lookups())
          if (listed->Name() == name)
            Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Duplicate reference to lookup \"%s\""), {name});
        if (TCompilerData<TVOLTToken>* data = DataOf(lookup); data && !data->RefToken()) data->SetRefToken(Pivot());
      } else {
        // PrepareLookup later finds this placeholder by its name and fills it or puts the real
        // lookup in its place.
        auto* placeholder = static_cast<TCompilerLookup*>(fFeatureSet->AddLookup(
            [](TOpenTypeFeatureSet* aSet) -> TAbstractFeatureSetLookup* { return new TCompilerLookup(aSet); }));
        placeholder->SetName(name);
        placeholder->SetCompilerLookupType(TCompilerLookupType::cltReference);
        SetCompilerDataRef(placeholder, Pivot());
        lookup = placeholder;
      }
      feature->Lookups().Add(lookup);
    }
    fWalker.NextExpectKeyword(K::kwEndFeature);
  } while (fWalker.NextIfKeyword(K::kwDefFeature));
}

// An anchor definition names its glyph unquoted, where a writer may have
// put another name for one that cannot stand unquoted: a name the project
// and the font do not know is taken by the glyph id beside it.
TGlyphContainer* TVOLTParser::AnchorGlyph(const QString& aName, const QString& aId) {
  TVOLTLinkerEntry* entry = nullptr;
  TGlyphContainer* glyph = nullptr;
  TFontContainer* font = AsFontContainer(fFeatureSet->FontContainer());
  bool ok = false;
  // If the id isn't a decimal number, ok stays false and the name alone decides.
  const int32_t id = aId.toInt(&ok, 10);
  // The project's own names come first. The font's names are asked only when the options don't
  // tell the parser to go by glyph ids.
  const bool named = fLinkerData.FindByVoltName(aName, entry) ||
                     (!fVOLTOptions.Contains(TVOLTParserOption::vpoUseGlyphIds) && font &&
                      font->GlyphByName(aName, glyph) && glyph);
  if (!named && ok)
    for (int32_t i = 0; i < fLinkerData.Count(); ++i) {
      TVOLTLinkerEntry* byId = fLinkerData.Items(i);
      if (byId->VoltGlyphId != id) continue;
      // A project entry with this id may not be linked to a glyph yet; its VOLT name is then
      // looked up instead.
      return byId->Glyph ? byId->Glyph : GlyphByName(byId->VoltName);
    }
  return GlyphByName(aName);
}

// Reads a run of DEF_ANCHOR statements and stores their coordinates per glyph, class, side and
// component. "MARK_top" gives the mark side of the class top, and "top" the base side of the same
// class.
void TVOLTParser::ParseAnchorDefinitions() {
  TAnchorClassList& classes = fFeatureSet->AnchorClasses();
  do {
    fWalker.NextExpectType(T::ttQuotedText);
    QString name = Pivot()->Value();
    TAnchorClass* anchorClass = nullptr;
    bool mark = false;
    // Both names share one built-in class, with entry as the mark side, which matches how
    // ParseCursiveAttachment fills its lists.
    if (name == QLatin1String("entry") || name == QLatin1String("exit")) {
      anchorClass = &classes.EntryExitClass();
      mark = name == QLatin1String("entry");
    } else {
      if (name.startsWith(QLatin1String("MARK_"), Qt::CaseInsensitive)) {
        mark = true;
        name = name.mid(5);
      }
      anchorClass = classes.ForceClass(name);
    }
    fWalker.NextExpectKeyword(K::kwOn);
    fWalker.NextExpectType(T::ttData);  // the VOLT glyph id
    const QString id = Pivot()->Value();
    fWalker.NextExpectKeyword(K::kwGlyph);
    // A glyph name may read like a keyword, so any token is accepted here except the end of the
    // source.
    fWalker.NextCheckEOF();
    TGlyphContainer* glyph = AnchorGlyph(Pivot()->Value(), id);
    fWalker.NextExpectKeyword(K::kwComponent);
    fWalker.NextExpectType(T::ttData);
    // Components count from 1 in the source and from 0 in the anchor list: component 2 is stored
    // as index 1.
    const int32_t component = PivotInteger(1, kLastAnchorComponent);
    fWalker.NextIfKeyword(K::kwLocked);
    fWalker.NextExpectKeyword(K::kwAt);
    fWalker.NextExpectKeyword(K::kwPos);
    TOTGPOSValue value;
    ReadValueRecord(value);
    // Only the storing is skipped. The statement was read whole, and END_ANCHOR below is still
    // expected.
    if (mark && component != 1) {
      Errors().RaiseWarning(Pivot(), QStringLiteral("Mark glyphs cannot have multiple components - Ignored"));
    } else {
      // An anchor whose glyph wasn't found is dropped.
      if (glyph) {
        TOTGPOSAnchor* anchor =
            fFeatureSet->Anchors().ForceAnchor(glyph, anchorClass, mark, component - 1, DefaultMaster());
        anchor->IsNULL = false;
        // For a caret, the horizontal position is taken from ADV, while other anchors take it from
        // DX.
        const bool caret = anchorClass->Name() == QLatin1String("caret");
        anchor->XCoord = caret ? value.XAdvance : value.XPlacement;
        anchor->YCoord = caret ? value.YAdvance : value.YPlacement;
      }
      if (component >= 2) anchorClass->Reference();
    }
    fWalker.NextExpectKeyword(K::kwEndAnchor);
  } while (fWalker.NextIfKeyword(K::kwDefAnchor));
}

}  // namespace qm
