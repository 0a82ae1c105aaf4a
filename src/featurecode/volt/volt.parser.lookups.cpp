// VOLT lookup definitions: the flag header, contexts, the substitution and
// positioning bodies, the wiring of a context with its body ("_ref"), the
// merging of backslash sub-lookups and single substitutions that repeat an
// input turned into alternates.
#include <algorithm>
#include <unordered_set>

#include "featurecode/volt/volt.parser.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.marktoligature.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gsub.alternate.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"

namespace qm {

namespace {

// Wraps a lookup class in a captureless lambda, so PrepareLookup can create the class it is handed
// without knowing which one it is.
template <class L>
TOpenTypeFeatureSet::TLookupFactory FactoryOf() {
  return [](TOpenTypeFeatureSet* aSet) -> TAbstractFeatureSetLookup* { return new L(aSet); };
}

// Bits of the OpenType LookupFlag field. They are ORed together: a right-to-left lookup that skips
// marks carries 0x0001 | 0x0008 = 0x0009.
constexpr uint16_t kRightToLeft = 0x0001;
constexpr uint16_t kIgnoreBase = 0x0002;
constexpr uint16_t kIgnoreMarks = 0x0008;

// A lookup with contexts needs two names. The context keeps the declared one, which features refer
// to, and the body goes by this one: "liga" and "liga_ref".
QString RefName(const QString& aName) { return aName + QStringLiteral("_ref"); }

}  // namespace

// Declares a lookup under aName and returns the object to fill. An unseen name gets a new lookup
// from aFactory; a name that a feature or context rule has already referred to is taken over.
// Callers must go on with the returned pointer, since the object found by name may have been
// replaced.
TAbstractFeatureSetLookup* TVOLTParser::PrepareLookup(TVOLTToken* aNameToken, const QString& aName, uint16_t aFlags,
                                                      const TOpenTypeFeatureSet::TLookupFactory& aFactory,
                                                      bool aPlaceholderKind) {
  // The name is listed at its declaration, not at its first reference, so the list follows the
  // order of the definitions. A later change of name has to be repeated here through
  // RenameInOrder.
  fLookupOrderList << aName;
  TAbstractFeatureSetLookup* found = fFeatureSet->Lookups().FindByName(aName);
  if (!found) {
    TAbstractFeatureSetLookup* lookup = fFeatureSet->AddLookup(aFactory);
    lookup->SetName(aName);
    lookup->SetFlags(aFlags);
    SetCompilerData(lookup, Pivot());
    return lookup;
  }
  // A declaration token on the found lookup means that its definition was already read, so this
  // one is a duplicate. A lookup that was merely referenced has none and is still open for its
  // declaration.
  TCompilerData<TVOLTToken>* data = DataOf(found);
  if (data && data->DeclToken())
    Errors().RaiseSyntaxError(aNameToken, QStringLiteral("Duplicate declaration of lookup \"%s\""), {aName});
  if (data)
    data->SetDeclToken(aNameToken);
  else
    SetCompilerData(found, aNameToken);
  // A placeholder made by a feature reference was given no flags, so the declared ones are stored
  // now.
  found->SetFlags(aFlags);
  // aPlaceholderKind says that the wanted class is TCompilerLookup itself, as for substitution
  // bodies. The placeholder is then filled in place, and pointers that features and rules already
  // hold to it stay valid.
  if (aPlaceholderKind || !dynamic_cast<TCompilerLookup*>(found)) return found;
  // A reference made it a placeholder: the lookup of the wanted class takes
  // its place everywhere.
  TAbstractFeatureSetLookup* lookup = fFeatureSet->AddLookup(aFactory);
  ReplaceResolved(found, lookup);
  return lookup;
}

// Finds or creates the lookup that a context rule applies. Contexts stand ahead of the body in the
// source, so the first call has to make a placeholder; later rules of the same definition find it
// by name and share it.
TAbstractFeatureSetLookup* TVOLTParser::ReferencedBody(const QString& aName, uint16_t aFlags) {
  const QString name = RefName(aName);
  if (TAbstractFeatureSetLookup* found = fFeatureSet->Lookups().FindByName(name)) {
    if (TCompilerData<TVOLTToken>* data = DataOf(found); data && !data->RefToken()) data->SetRefToken(Pivot());
    return found;
  }
  // The body is later declared under the same "_ref" name, and PrepareLookup then fills or
  // replaces this placeholder.
  auto* placeholder = static_cast<TCompilerLookup*>(fFeatureSet->AddLookup(FactoryOf<TCompilerLookup>()));
  placeholder->SetName(name);
  placeholder->SetFlags(aFlags);
  placeholder->SetCompilerLookupType(TCompilerLookupType::cltReference);
  SetCompilerDataRef(placeholder, Pivot());
  return placeholder;
}

TGlyphClass* TVOLTParser::MarkClassByName(const QString& aName) {
  TGlyphClass* glyphClass = ClassByName(aName, false);
  // The lookup's flags use it: the class check must not call it unreferenced.
  if (TCompilerData<TVOLTToken>* data = glyphClass ? DataOf(glyphClass) : nullptr; data && !data->RefToken())
    data->SetRefToken(Pivot());
  return glyphClass;
}

// Reads LEFT and RIGHT lists up to END_CONTEXT, in whatever order and number they come. For LEFT
// a, LEFT b the backtrack becomes b, a, because b is inserted in front; RIGHT a, RIGHT b stays a,
// b. An item without a glyph comes back null and is left out of the rule.
void TVOLTParser::ReadContextBody(TContextRule* aRule) {
  for (;;) {
    fWalker.NextExpectKeyword();
    TGlyphClass* item = nullptr;
    switch (Pivot()->Keyword()) {
      case K::kwEndContext:
        return;
      case K::kwLeft:
        // The backtrack lists the nearest glyph first.
        while (ReadGlyphItem(false, item))
          if (item) aRule->BackTrack().Insert(0, item);
        break;
      case K::kwRight:
        while (ReadGlyphItem(false, item))
          if (item) aRule->LookAhead().Add(item);
        break;
      default:
        Errors().RaiseUnExpectError(Pivot());
    }
  }
}

// Entered with DEF_LOOKUP already consumed, and loops while another one follows. The parts of a
// definition have a fixed order: name, bases, marks, direction, reversal, comment, contexts, body.
// Contexts come before the body, so rules are built against a placeholder and get their input
// glyphs from LinkContext at the end.
void TVOLTParser::ParseLookupDefinitions() {
  do {
    fWalker.NextExpectType(T::ttQuotedText);
    TVOLTToken* nameToken = Pivot();
    const QString name = nameToken->Value();
    uint16_t flags = 0;
    TGlyphClass* filter = nullptr;

    fWalker.NextExpectKeyword();
    if (Pivot()->IsKeyword(K::kwSkipBase))
      flags |= kIgnoreBase;
    else if (!Pivot()->IsKeyword(K::kwProcessBase))
      Errors().RaiseExpectError(Pivot(), QStringLiteral("PROCESS_BASE or SKIP_BASE"));
    fWalker.NextExpectKeyword();
    // The word after PROCESS_MARKS may be a keyword or a quoted text, hence the plain
    // NextCheckEOF. ALL leaves flags and filter alone, "NONE" skips marks, and the other forms
    // name a class to filter by; a leading star is dropped, so "*top" means the class top.
    if (Pivot()->IsKeyword(K::kwProcessMarks)) {
      fWalker.NextCheckEOF();
      if (Pivot()->IsKeyword(K::kwMarkGlyphSet)) {
        fWalker.NextExpectType(T::ttQuotedText);
        filter = MarkClassByName(Pivot()->Value());
      } else if (Pivot()->IsKeyword(K::kwAll)) {
      } else if (Pivot()->TokenType() == T::ttQuotedText) {
        const QString text = Pivot()->Value();
        if (text == QLatin1String("NONE"))
          flags |= kIgnoreMarks;
        else if (text.startsWith(QLatin1Char('*')))
          filter = MarkClassByName(text.mid(1));
        else
          filter = MarkClassByName(text);  // a filtering class skips the same marks
      } else {
        Errors().RaiseUnExpectError(Pivot());
      }
    } else if (Pivot()->IsKeyword(K::kwSkipMarks)) {
      flags |= kIgnoreMarks;
    } else {
      Errors().RaiseExpectError(Pivot(), QStringLiteral("PROCESS_MARKS or SKIP_MARKS"));
    }
    fWalker.NextExpectKeyword(K::kwDirection);
    fWalker.NextExpectKeyword();
    if (Pivot()->IsKeyword(K::kwRTL))
      flags |= kRightToLeft;
    else if (!Pivot()->IsKeyword(K::kwLTR))
      Errors().RaiseExpectError(Pivot(), QStringLiteral("LTR or RTL"));
    // The reversal is handed to LinkContext alone, so it takes effect on a lookup that has a
    // context.
    const bool reversal = fWalker.NextIfKeyword(K::kwReversal);
    if (fWalker.NextIfKeyword(K::kwComments)) fWalker.NextIfType(T::ttQuotedText);

    // Contexts: exceptions first, then the places the body applies.
    TAbstractFeatureSetLookup* context = nullptr;
    // The context lookup is made with the first rule. A definition without a filled context
    // therefore leaves it null, and its body keeps the declared name.
    auto newRule = [&]() {
      if (!context) context = PrepareLookup(nameToken, name, flags, FactoryOf<TCompilerLookupContext>(), false);
      // Each rule gets a subtable of its own. OpenType tries subtables in order and stops at the
      // first match, so the exceptions, which are added first, shield their places from the rules
      // behind them.
      auto* sub = static_cast<TAbstractContextBaseLookupSub*>(context->AddSubTable());
      SetCompilerData(sub, Pivot());
      auto* rule = new TContextRule(fFeatureSet);
      sub->Rules().Add(rule);
      SetCompilerData(rule, Pivot());
      return rule;
    };
    // Ties a rule to the body. Rules from EXCEPT_CONTEXT don't get this record: they match and do
    // nothing, which is what makes them exceptions.
    auto addBody = [&](TContextRule* aRule) {
      TContextSubstTable* record = aRule->SubstTables().Add(ReferencedBody(name, flags), 0);
      SetCompilerData(record, Pivot());
    };
    bool exceptions = false, places = false;
    while (fWalker.NextIfKeyword(K::kwExceptContext)) {
      // An empty exception adds no rule. A rule with no context glyphs would match everywhere and
      // shut out all that follow.
      if (fWalker.NextIfKeyword(K::kwEndContext)) continue;
      ReadContextBody(newRule());
      exceptions = true;
    }
    while (fWalker.NextIfKeyword(K::kwInContext)) {
      // An empty IN_CONTEXT leaves places false, so after real exceptions the rule that applies
      // everywhere is still added.
      if (fWalker.NextIfKeyword(K::kwEndContext)) continue;
      TContextRule* rule = newRule();
      addBody(rule);
      ReadContextBody(rule);
      places = true;
    }
    // Outside the exceptions the body applies everywhere.
    if (exceptions && !places) addBody(newRule());

    fWalker.NextExpectKeyword();
    // Has to be the name ReferencedBody used, or PrepareLookup would not find the placeholder that
    // the rules point to.
    const QString bodyName = context ? RefName(name) : name;
    // Context and body both get the filter, just as both get the same flags, so they skip the same
    // marks while matching.
    if (context) context->SetFilterClass(filter);
    TAbstractFeatureSetLookup* body = nullptr;
    if (Pivot()->IsKeyword(K::kwAsSubstitution))
      body = ParseSubstitutionBody(nameToken, bodyName, flags);
    else if (Pivot()->IsKeyword(K::kwAsPosition))
      body = ParsePositionBody(nameToken, bodyName, flags);
    else
      Errors().RaiseExpectError(Pivot(), QStringLiteral("AS_SUBSTITUTION or AS_POSITION"));
    // The body is null for a caret list, which yields no lookup.
    if (body) {
      body->SetFilterClass(filter);
      if (context) LinkContext(context, body, reversal);
    }
  } while (fWalker.NextIfKeyword(K::kwDefLookup));
}

// Reads SUB ... WITH ... END_SUB entries into one subtable. Whether they are single, multiple or
// ligature substitutions isn't settled here: the lookup stays a TCompilerLookup until
// ResolveUnknownGSUBLookup gives it a definite type.
TAbstractFeatureSetLookup* TVOLTParser::ParseSubstitutionBody(TVOLTToken* aNameToken, const QString& aName,
                                                              uint16_t aFlags) {
  auto* lookup =
      static_cast<TCompilerLookup*>(PrepareLookup(aNameToken, aName, aFlags, FactoryOf<TCompilerLookup>(), true));
  lookup->SetCompilerLookupType(TCompilerLookupType::cltSimpleGSUB);
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
  SetCompilerData(sub, Pivot());
  while (fWalker.NextIfKeyword(K::kwSub)) {
    TVOLTToken* subToken = Pivot();
    // The unique_ptr owns the item until it is released to the subtable, so an empty entry, or an
    // error raised on the way, frees it.
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    SetCompilerData(item.get(), subToken);
    TGlyphClass* glyphs = nullptr;
    while (ReadGlyphItem(false, glyphs))
      if (glyphs) item->Input().Add(glyphs);
    fWalker.NextExpectKeyword(K::kwWith);
    while (ReadGlyphItem(false, glyphs))
      if (glyphs) item->Output().Add(glyphs);
    if (!CheckEmptyEntry(subToken, item.get())) {
      CheckUselessEntry(subToken, item.get());
      sub->Items().Add(item.release());
    }
    fWalker.NextExpectKeyword(K::kwEndSub);
  }
  fWalker.NextExpectKeyword(K::kwEndSubstitution);
  return lookup;
}

// The keyword after AS_POSITION picks the reader and with it the lookup class. The readers consume
// their own END_ADJUST or END_ATTACH; END_POSITION is left for this method.
TAbstractFeatureSetLookup* TVOLTParser::ParsePositionBody(TVOLTToken* aNameToken, const QString& aName,
                                                          uint16_t aFlags) {
  TAbstractFeatureSetLookup* lookup = nullptr;
  if (fWalker.NextIfKeyword(K::kwAdjustSingle)) {
    lookup = ParseSingleAdjustment(aNameToken, aName, aFlags);
  } else if (fWalker.NextIfKeyword(K::kwAdjustPair)) {
    lookup = ParsePairAdjustment(aNameToken, aName, aFlags);
  } else if (fWalker.NextIfKeyword(K::kwAttachCursive)) {
    lookup = ParseCursiveAttachment(aNameToken, aName, aFlags);
  } else if (fWalker.NextIfKeyword(K::kwAttach)) {
    lookup = ParseMarkAttachment(aNameToken, aName, aFlags);
  } else if (fWalker.NextIfKeyword(K::kwAttachCaretOn)) {
    // Carets come from the anchors named "caret"; these lists are dropped.
    for (;;) {
      TGlyphClass* item = nullptr;
      // Glyph items are tried first, and the end keyword is looked for once no item is left. Any
      // other token is an error.
      if (ReadGlyphItem(false, item)) continue;
      if (fWalker.NextIfKeyword(K::kwEndAttach)) break;
      fWalker.NextCheckEOF();
      Errors().RaiseUnExpectError(Pivot());
    }
  } else {
    Errors().RaiseUnExpectError(aNameToken);
  }
  fWalker.NextExpectKeyword(K::kwEndPosition);
  return lookup;
}

// Reads what follows POS, up to and including END_POS. ADV, DX and DY are each optional but must
// come in this order. For "ADV 50 DX -10 END_POS" XAdvance is 50, XPlacement is -10 and the other
// fields keep what aValue came with.
void TVOLTParser::ReadValueRecord(TOTGPOSValue& aValue) {
  auto number = [&]() {
    fWalker.NextExpectType(T::ttData);
    // The limits are those of int16_t, so the cast can't change the number.
    return int16_t(PivotInteger(-32768, 32767));
  };
  // Device entries are read and dropped.
  auto devices = [&]() {
    // Each entry has the form ADJUST_BY number AT number, and a value may have several. They must
    // be consumed, or the next keyword would not be found.
    while (fWalker.NextIfKeyword(K::kwAdjustBy)) {
      fWalker.NextExpectType(T::ttData);
      fWalker.NextExpectKeyword(K::kwAt);
      fWalker.NextExpectType(T::ttData);
    }
  };
  if (fWalker.NextIfKeyword(K::kwAdv)) {
    aValue.XAdvance = number();
    devices();
  }
  if (fWalker.NextIfKeyword(K::kwDX)) {
    aValue.XPlacement = number();
    devices();
  }
  if (fWalker.NextIfKeyword(K::kwDY)) {
    aValue.YPlacement = number();
    devices();
  }
  fWalker.NextExpectKeyword(K::kwEndPos);
}

// Reads entries of the form glyph BY POS ... END_POS until END_ADJUST, one TGPOSSingle for each
// glyph item.
TAbstractFeatureSetLookup* TVOLTParser::ParseSingleAdjustment(TVOLTToken* aNameToken, const QString& aName,
                                                              uint16_t aFlags) {
  TAbstractFeatureSetLookup* lookup =
      PrepareLookup(aNameToken, aName, aFlags, FactoryOf<TGPOSSingleLookup>(), false);
  auto* sub = static_cast<TGPOSSingleLookupSub*>(lookup->AddSubTable());
  SetCompilerData(sub, Pivot());
  while (!fWalker.NextIfKeyword(K::kwEndAdjust)) {
    TGlyphClass* glyphs = nullptr;
    if (!ReadGlyphItem(false, glyphs)) {
      fWalker.NextCheckEOF();
      Errors().RaiseUnExpectError(Pivot());
    }
    fWalker.NextExpectKeyword(K::kwBy);
    fWalker.NextExpectKeyword(K::kwPos);
    TOTGPOSValue value;
    ReadValueRecord(value);
    // An entry whose glyph is missing (a warning) is read whole and dropped.
    if (!glyphs) continue;
    auto* single = new TGPOSSingle(fFeatureSet, glyphs);
    // VOLT gives a single set of values, which is stored for the default master.
    single->Layers().ForceMaster(DefaultMaster())->Value().Assign(value);
    sub->Items().Add(single);
  }
  return lookup;
}

// The source first lists the FIRST and SECOND items and then gives entries that refer to them by
// number. With two firsts and three seconds, the entry "2 1 BY ..." joins firsts[1] with
// seconds[0].
TAbstractFeatureSetLookup* TVOLTParser::ParsePairAdjustment(TVOLTToken* aNameToken, const QString& aName,
                                                            uint16_t aFlags) {
  TAbstractFeatureSetLookup* lookup = PrepareLookup(aNameToken, aName, aFlags, FactoryOf<TGPOSPairLookup>(), false);
  auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
  SetCompilerData(sub, Pivot());
  // A missing glyph keeps its place (empty), so the numbers still match.
  auto readList = [&](TVOLTKeyword aKeyword, std::vector<TGlyphClass*>& aList) {
    // The keyword may repeat, and each may be followed by several items. Every item takes a number
    // of its own, whatever keyword it stands under.
    while (fWalker.NextIfKeyword(aKeyword)) {
      if (fWalker.NextIfKeyword(K::kwEmpty)) {
        aList.push_back(nullptr);
        continue;
      }
      TGlyphClass* item = nullptr;
      while (ReadGlyphItem(false, item)) aList.push_back(item);
    }
  };
  std::vector<TGlyphClass*> firsts, seconds;
  readList(K::kwFirst, firsts);
  readList(K::kwSecond, seconds);
  while (!fWalker.NextIfKeyword(K::kwEndAdjust)) {
    fWalker.NextExpectType(T::ttData);
    // Numbers in the source start at 1 and indexes at 0. A 0 becomes -1 and fails the test below,
    // which must stop the parser before the number is used as an index.
    const int32_t column = PivotInteger(0, 65536) - 1;
    if (column < 0 || column >= int32_t(firsts.size()))
      Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Column ID is out of bounds (%d)"), {column});
    fWalker.NextExpectType(T::ttData);
    const int32_t row = PivotInteger(0, 65536) - 1;
    if (row < 0 || row >= int32_t(seconds.size()))
      Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Row ID is out of bounds (%d)"), {row});
    TVOLTToken* ruleToken = Pivot();
    TOTGPOSValue first, second;
    fWalker.NextExpectKeyword(K::kwBy);
    fWalker.NextExpectKeyword(K::kwPos);
    ReadValueRecord(first);
    fWalker.NextExpectKeyword(K::kwPos);
    ReadValueRecord(second);
    TGlyphClass* firstClass = firsts[size_t(column)];
    TGlyphClass* secondClass = seconds[size_t(row)];
    // Tested only after both value records were read, so that the walker stands at the next entry
    // when this one is dropped.
    if (!firstClass || !secondClass) continue;
    auto* pair = new TGPOSPair(fFeatureSet, firstClass, secondClass);
    pair->LayersFirst().ForceMaster(DefaultMaster())->Value().Assign(first);
    pair->LayersSecond().ForceMaster(DefaultMaster())->Value().Assign(second);
    // The check comes before the pair is added, so it sees only the pairs read earlier.
    CheckPairOverlap(ruleToken, sub, pair);
    sub->Items().Add(pair);
    SetCompilerData(pair, ruleToken);
  }
  const QString name = lookup->Name();
  // The name may end in a wish for the pair format. "kern_PPF1" becomes "kern" and asks for format
  // 1; "_PPF2" is just cut off. Both endings have five characters.
  const bool format1 = name.endsWith(QLatin1String("_PPF1"), Qt::CaseInsensitive);
  if (format1 || name.endsWith(QLatin1String("_PPF2"), Qt::CaseInsensitive)) {
    lookup->SetName(name.left(name.size() - 5));
    // PrepareLookup listed the lookup with its ending, so the order list has to follow the rename.
    RenameInOrder(name, lookup->Name());
    if (format1) sub->SetPairPosFormat1(true);
  }
  return lookup;
}

// Collects the glyphs only: EXIT items go to the base side and ENTER items to the mark side. Their
// coordinates come from the "entry" and "exit" anchors, where ParseAnchorDefinitions likewise
// treats entry as the mark.
TAbstractFeatureSetLookup* TVOLTParser::ParseCursiveAttachment(TVOLTToken* aNameToken, const QString& aName,
                                                               uint16_t aFlags) {
  TAbstractFeatureSetLookup* lookup =
      PrepareLookup(aNameToken, aName, aFlags, FactoryOf<TGPOSCursiveLookup>(), false);
  auto* sub = static_cast<TGPOSCursiveLookupSub*>(lookup->AddSubTable());
  SetCompilerData(sub, Pivot());
  for (;;) {
    fWalker.NextExpectKeyword();
    TGlyphClassReferenceList* list = nullptr;
    if (Pivot()->IsKeyword(K::kwEndAttach)) break;
    if (Pivot()->IsKeyword(K::kwExit))
      list = &sub->Base();
    else if (Pivot()->IsKeyword(K::kwEnter))
      list = &sub->Mark();
    else
      Errors().RaiseUnExpectError(Pivot());
    TGlyphClass* item = nullptr;
    ReadGlyphItem(false, item);
    // One item is read for each keyword; if there is none, the loop goes on with the next keyword.
    if (!item) continue;
    if (list->Contains(item))
      Errors().RaiseWarning(Pivot(), QStringLiteral("Duplicate glyph entry - Ignored"));
    else
      list->Add(item);
  }
  return lookup;
}

// Reads the base items, then TO and the marks with their anchors. The lookup can't be created at
// the start as in the other readers, because its class depends on the bases.
TAbstractFeatureSetLookup* TVOLTParser::ParseMarkAttachment(TVOLTToken* aNameToken, const QString& aName,
                                                            uint16_t aFlags) {
  std::vector<TGlyphClass*> bases;
  std::unordered_set<const TGlyphContainer*> seen;
  TMarkType type = TMarkType::mtMarkToBase;
  TGlyphClass* item = nullptr;
  while (ReadGlyphItem(false, item)) {
    TGlyphCore* first = nullptr;
    // An item with no glyph in it can neither decide the type nor serve as a base.
    if (!item || !item->TryGetPrimaryGlyph(first)) continue;
    // The first usable item decides for the whole lookup. If its first glyph is a ligature the
    // lookup is mark to ligature, even when plain bases follow.
    if (bases.empty()) {
      if (fLinkerData.IsGlyphMarkGlyph(AsGlyphContainer(first)))
        type = TMarkType::mtMarkToMark;
      else if (fLinkerData.IsGlyphLigatureGlyph(AsGlyphContainer(first)))
        type = TMarkType::mtMarkToLigature;
    }
    bool shared = false;
    // Counts as shared if even one glyph was seen before. After a group with a and b, a lone a is
    // dropped, while a group with b and c is kept with a warning, since dropping it would lose c.
    for (TGlyphContainer* glyph : AsGlyphContainers(item->Glyphs())) shared = shared || seen.count(glyph) > 0;
    if (shared && item->IsSingleClass()) {
      Errors().RaiseWarning(Pivot(), QStringLiteral("Duplicate glyph entry - Ignored"));
      continue;
    }
    if (shared) Errors().RaiseWarning(Pivot(), QStringLiteral("Duplicate glyph entry in groups"));
    for (TGlyphContainer* glyph : AsGlyphContainers(item->Glyphs())) seen.insert(glyph);
    bases.push_back(item);
  }
  TOpenTypeFeatureSet::TLookupFactory factory = FactoryOf<TGPOSMarkToXXXLookup>();
  if (type == TMarkType::mtMarkToMark) factory = FactoryOf<TGPOSMarkToMarkLookup>();
  if (type == TMarkType::mtMarkToLigature) factory = FactoryOf<TGPOSMarkToLigatureLookup>();
  TAbstractFeatureSetLookup* lookup = PrepareLookup(aNameToken, aName, aFlags, factory, false);
  auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(lookup->AddSubTable());
  SetCompilerData(sub, Pivot());
  for (TGlyphClass* base : bases) sub->Base().Add(base);
  fWalker.NextExpectKeyword(K::kwTo);
  while (!fWalker.NextIfKeyword(K::kwEndAttach)) {
    if (!ReadGlyphItem(false, item)) {
      fWalker.NextCheckEOF();
      Errors().RaiseUnExpectError(Pivot());
    }
    fWalker.NextExpectKeyword(K::kwAt);
    fWalker.NextExpectKeyword(K::kwAnchor);
    fWalker.NextExpectType(T::ttQuotedText);
    // The anchor is tied in by name alone: ParseAnchorDefinitions asks for the same class, with
    // any MARK_ prefix removed.
    TAnchorClass* anchorClass = fFeatureSet->AnchorClasses().ForceClass(Pivot()->Value());
    if (!item) continue;  // a missing mark (a warning): the entry is read and dropped
    if (!sub->Mark().Contains(item)) sub->Mark().Add(item);
    // The first anchor given for a mark stays; a later entry for the same mark does not change it.
    if (sub->Pairs().IndexOfMark(item) < 0) sub->Pairs().Add(item, anchorClass);
  }
  return lookup;
}

// Completes the context once its body is known. Context blocks list only the glyphs around the
// input, so the rules' input classes are taken from the body here.
void TVOLTParser::LinkContext(TAbstractFeatureSetLookup* aContext, TAbstractFeatureSetLookup*& aBody, bool aReversal) {
  TCompilerData<TVOLTToken>* bodyData = DataOf(aBody);
  // Without items the body has no input glyphs to give to the rules.
  if (aBody->ItemCount() == 0)
    Errors().RaiseSyntaxError(bodyData ? bodyData->DeclToken() : Pivot(), QStringLiteral("No context items"));
  auto* context = static_cast<TCompilerLookupContext*>(aContext);
  if (aReversal) {
    // The type test below needs a definite type, so an unresolved substitution is resolved now.
    // OpenType allows reverse chaining for single substitutions only.
    if (dynamic_cast<TCompilerLookup*>(aBody)) ResolveUnknownGSUBLookup(aBody);
    if (aBody->GetInternalLookupType() != lookuptype::SingleSubstitution) {
      Errors().RaiseWarning(Pivot(),
                            QStringLiteral("Reverse Chaining Context does not contain single substitutions - Ignoring"));
      return;
    }
    context->SetParserIsReverse(true);
  }
  // One class is built for each input position and appended in order, which keeps the rule's
  // sequence in line with the body's.
  for (int32_t i = 0; i < aBody->ContextInputCount(); ++i) {
    auto* input = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsFont);
    SetCompilerData(input, Pivot())->SetRefToken(Pivot());
    if (!aBody->GetInputClass(i, input)) {
      // Nothing else holds the class yet, so it is freed before the error is raised.
      delete input;
      Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Failed to get input class!"));
    }
    TGlyphClassList& classes = fFeatureSet->GlyphClasses();
    if (classes.ForceByClass(input)) classes.CreateUniqueContextClassName(input);
    // The same class object goes into each rule of each subtable, exceptions included, so that
    // they all match the same input.
    for (int32_t s = 0; s < context->SubTables().Count(); ++s) {
      TAbstractContextBaseLookupSub* sub = context->Sub(s);
      if (sub->Rules().Count() == 0)
        Errors().RaiseWarning(Pivot(), QStringLiteral("Context needs at least 1 rule"));
      for (TContextRule* rule : sub->Rules()) rule->Input().Add(input);
    }
  }
  fFeatureSet->ReplaceLookup(aBody, aContext, false, true);
}

// Searches from the end, because the name to change is usually a recent one, and changes just that
// entry. A name that isn't listed is left without notice.
void TVOLTParser::RenameInOrder(const QString& aOld, const QString& aNew) {
  for (int32_t i = fLookupOrderList.size() - 1; i >= 0; --i)
    if (fLookupOrderList[i] == aOld) {
      fLookupOrderList[i] = aNew;
      return;
    }
}

// Joins lookups whose names share the part before a backslash. "liga\1" and "liga\2" both start
// with "liga\", so the second is merged into the first, which is renamed "liga".
void TVOLTParser::MergeSubLookups() {
  TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
  auto isRef = [](const QString& aName) { return aName.endsWith(QLatin1String("_ref"), Qt::CaseInsensitive); };
  for (int32_t i = 0; i < lookups.Count(); ++i) {
    TAbstractFeatureSetLookup* group = lookups[i];
    const QString name = group->Name();
    const int32_t slash = int32_t(name.indexOf(QLatin1Char('\\')));
    if (slash < 0 || isRef(name)) continue;
    const QString prefix = name.left(slash + 1);
    group->MergeWith(group);
    group->SetName(name.left(slash));
    RenameInOrder(name, group->Name());
    for (int32_t j = i + 1; j < lookups.Count();) {
      TAbstractFeatureSetLookup* part = lookups[j];
      // Only parts that directly follow are merged. The first other name ends the group; "_ref"
      // bodies of the same prefix are passed over and stay separate.
      if (!part->Name().startsWith(prefix)) break;
      if (isRef(part->Name())) {
        ++j;
        continue;
      }
      group->MergeWith(part);
      // The name is removed from the order list while the part still exists to be asked for it.
      fLookupOrderList.removeAll(part->Name());
      // Deleting moves the next lookup into place j, so j isn't advanced.
      fFeatureSet->DeleteLookup(part);
    }
  }
}

// After the general resolving, looks for single substitutions that give one glyph several results.
// A single substitution can hold just one, so such a lookup is rebuilt as an alternate lookup.
void TVOLTParser::ResolveUnknownGSUBLookup(TAbstractFeatureSetLookup*& aLookup) {
  TAbstractOTLFParser<TVOLTToken>::ResolveUnknownGSUBLookup(aLookup);
  if (aLookup->GetInternalLookupType() != lookuptype::SingleSubstitution || aLookup->SubTables().Count() == 0) return;
  // Sorting brings equal inputs together, which is why comparing neighbours is enough to find a
  // repeat.
  aLookup->SortItems();
  auto* first = static_cast<TAbstractGSUBSimpleLookupSub*>(aLookup->SubTables().Items(0));
  TGSUBSimpleList& items = first->Items();
  bool repeats = false;
  for (int32_t i = 0; i + 1 < items.Count() && !repeats; ++i)
    repeats = items[i]->Input().FirstGlyph() == items[i + 1]->Input().FirstGlyph();
  if (!repeats) return;
  // One alternate rule per input glyph, its alternates in the sorted order.
  TAbstractFeatureSetLookup* alternate = fFeatureSet->AddLookup(FactoryOf<TGSUBAlternateLookup>());
  auto* target = static_cast<TAbstractGSUBSimpleLookupSub*>(alternate->AddSubTable());
  TGSUBSimpleItem* current = nullptr;
  // Goes backwards so that Extract doesn't shift the items still to come. For a>b, a>c, d>e it
  // takes out d>e, then a>c, and puts b in front of c, which leaves a with the alternates b, c.
  for (int32_t i = items.Count() - 1; i >= 0; --i) {
    TGSUBSimpleItem* item = items[i];
    if (current && item->Input().FirstGlyph() == current->Input().FirstGlyph()) {
      if (item->Output().Count() > 0) current->Output().Insert(0, item->Output().Items(0));
      continue;
    }
    current = items.Extract(i);
    target->Items().Add(current);
  }
  // The rules were added from last to first, so they are sorted again.
  alternate->SortItems();
  ReplaceResolved(aLookup, alternate);
}

}  // namespace qm
