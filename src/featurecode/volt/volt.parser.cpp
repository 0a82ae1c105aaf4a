// The statement loop, glyph definitions, groups and glyph items of VOLT
// projects, and the steps that finish a parse.
#include "featurecode/volt/volt.parser.h"

#include <QSet>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "document/fontcontainer.h"
#include "document/fontcontainer.naming.h"
#include "foundation/utils.format.h"
#include "foundation/utils.nesting.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.scripts.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The names a project gives its glyphs, made as every other rename makes
// them: an empty name becomes the glyph's default one, a name another glyph
// keeps (or an earlier entry took) gets a numbered ending. The glyphs the
// project renames give up their own names first, so two swapped names stay
// as the project has them. A glyph named twice takes its last name; the
// other entries of it get an empty result.
template <class TEntries, class TGlyphOf, class TNameOf>
std::vector<QString> ProjectGlyphNames(TFontContainer& aFont, const TEntries& aEntries, TGlyphOf aGlyphOf,
                                       TNameOf aNameOf) {
  // Later entries overwrite earlier ones, so this ends up holding the index of the last entry for
  // each glyph.
  std::unordered_map<const TGlyphContainer*, size_t> last;
  for (size_t i = 0; i < aEntries.size(); ++i) last[aGlyphOf(aEntries[i])] = i;
  QSet<QString> taken;
  std::unordered_map<const TGlyphContainer*, int32_t> indexes;
  for (int32_t g = 0; g < aFont.Count(); ++g) {
    const TGlyphContainer* glyph = aFont.Items(g);
    indexes[glyph] = g;
    // Only glyphs the project does not rename reserve their current names. With A renamed to B and
    // B to A, neither name is in the set, so both pass unchanged. If glyph 5 keeps the name "x"
    // and the project calls glyph 7 "x", glyph 7 meets a taken name.
    if (!last.count(glyph)) taken.insert(glyph->Name());
  }
  std::vector<QString> names(aEntries.size());
  for (size_t i = 0; i < aEntries.size(); ++i) {
    const TGlyphContainer* glyph = aGlyphOf(aEntries[i]);
    const auto index = indexes.find(glyph);
    // The result stays parallel to the entries. An empty string is left for an entry that a later
    // one overrides and for a glyph the font does not hold, and callers read it as "no rename".
    if (last[glyph] != i || index == indexes.end()) continue;
    QString name = aNameOf(aEntries[i]);
    if (Trim(name).isEmpty()) name = aFont.GenerateGlyphNameBasic(index->second);
    names[i] = UniqueGlyphName(name, index->second, [&](const QString& aName) { return taken.contains(aName); });
    taken.insert(names[i]);
  }
  return names;
}

// The glyph data of a project: names (when asked), OpenType classes and
// ligature component counts.
class TVOLTGlyphDataChange : public TDocumentChange {
 public:
  // A copy of what the parser read, so the change does not depend on the parser's linker data when
  // it is applied later. The glyph itself is not owned.
  struct TEntry {
    TGlyphContainer* Glyph;
    QString Name;
    TGlyphOpenTypeType Type;
    int32_t Components;
  };
  TVOLTGlyphDataChange(std::vector<TEntry> aEntries, bool aCopyNames)
      : fEntries(std::move(aEntries)), fCopyNames(aCopyNames) {}

  void Apply(TFontContainer& aFont) const override {
    // The pointers were recorded during the compile, and a glyph may have left the font since.
    // They are only compared by address here, and none is followed before it is found among the
    // font's present glyphs.
    const std::unordered_set<const TGlyphContainer*> glyphs(aFont.begin(), aFont.end());
    std::vector<const TEntry*> live;
    for (const TEntry& entry : fEntries)
      if (glyphs.count(entry.Glyph)) live.push_back(&entry);  // no longer the font's otherwise
    if (fCopyNames) {
      // All names are worked out before the first one is set, because the calculation reads the
      // names the glyphs have now.
      const std::vector<QString> names = ProjectGlyphNames(
          aFont, live, [](const TEntry* aEntry) { return aEntry->Glyph; },
          [](const TEntry* aEntry) { return aEntry->Name; });
      for (size_t i = 0; i < live.size(); ++i)
        if (!names[i].isEmpty()) live[i]->Glyph->SetName(names[i]);
    }
    // Types and counts are set in definition order, so for a glyph defined twice the last
    // definition wins, as it does for its name.
    for (const TEntry* entry : live) {
      entry->Glyph->SetOTType(entry->Type);
      entry->Glyph->SetLigaCompCount(entry->Components);
    }
  }
  QString Description() const override {
    return QStringLiteral("VOLT glyph data of %1 glyphs%2")
        .arg(fEntries.size())
        .arg(fCopyNames ? QStringLiteral(" with their names") : QString());
  }

 private:
  std::vector<TEntry> fEntries;
  bool fCopyNames;
};

// Deeper than any project nests its ENUM blocks and groups.
constexpr int32_t kMaxNesting = 64;

// The missing-glyph policy of a run of glyph definitions, put back on every
// way out.
class TOptionsRestorer {
 public:
  TOptionsRestorer(TOTLFCompilerOptions& aOptions) : fOptions(aOptions), fSaved(aOptions) {}
  // Runs during exception unwinding as well, so an error inside a glyph definition does not leave
  // the changed policy in the options.
  ~TOptionsRestorer() { fOptions = fSaved; }

 private:
  TOTLFCompilerOptions& fOptions;
  TOTLFCompilerOptions fSaved;
};

}  // namespace

// The walker shares the error reporter of the base class, which is built before any member and so
// exists here.
TVOLTParser::TVOLTParser(TVOLTTokenList* aTokens, TCompilerOutput* aOutput)
    : TAbstractOTLFParser<TVOLTToken>(aTokens, aOutput), fWalker(aTokens, fErrors.get()) {}

TVOLTParser::~TVOLTParser() = default;

TCompilerData<TVOLTToken>* TVOLTParser::DataOf(const TObjectExData* aObject) const {
  // Null for a null object, for one without compiler data and for one whose user data is of
  // another type, so callers test the result.
  return aObject ? dynamic_cast<TCompilerData<TVOLTToken>*>(aObject->UserData()) : nullptr;
}

int32_t TVOLTParser::PivotInteger(int32_t aMin, int32_t aMax) {
  bool ok = false;
  // Read as 64 bits so that a large number reaches the bounds check whole: 3000000000 is reported
  // as out of bounds and not cut down to 32 bits first.
  const qint64 value = Pivot()->Value().toLongLong(&ok, 10);
  if (!ok) Errors().RaiseUnExpectError(Pivot());
  if (value < aMin || value > aMax)
    Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Value out of bounds (%d..%d)"), {aMin, aMax});
  return int32_t(value);
}

TFontMaster* TVOLTParser::DefaultMaster() const {
  TFontMasters* masters = fFeatureSet->FontMasters();
  // Null when the feature set has no list of masters.
  return masters ? masters->DefaultMaster() : nullptr;
}

bool TVOLTParser::DoParseLookup(TVOLTTokenList&, TAbstractFeatureSetLookup*&) {
  // A failed compile, not a fault: the lookup editor offers VOLT too.
  const QString text = QStringLiteral("Compiling single lookups is not supported for VOLT scripts");
  fOutput->AddError(nullptr, text);
  ClassRaiseErrorAs<EParserException>(ClassName(), text);
}

bool TVOLTParser::DoParseFeatureSet(TVOLTTokenList&, TOpenTypeFeatureSet*) {
  // Both parameters go unused: the walker already holds the tokens and fFeatureSet is the target.
  // Each branch has to leave the pivot on the last token it consumed, because the foot of the loop
  // tests that token for END and then steps to the next one.
  fEnumLevel = 0;
  fWalker.NextCheckEOF();
  for (;;) {
    fWalker.CheckPivotKeyword();
    switch (Pivot()->Keyword()) {
      case K::kwDefGlyph:
        ParseGlyphDefinitions();
        break;
      case K::kwDefScript:
        ParseScriptDefinition();
        break;
      case K::kwDefGroup:
        ParseGroupDefinitions();
        break;
      case K::kwDefLookup:
        // Lookups work with groups as plain glyph lists, so nested groups are resolved first. This
        // happens at the start of each run of lookups, which picks up groups declared since the
        // last run; those already flattened have no subclasses left and return at once.
        FlattenClasses();
        ParseLookupDefinitions();
        break;
      case K::kwDefAnchor:
        ParseAnchorDefinitions();
        break;
      case K::kwEnd:
        break;
      default:
        // The closing settings (GRID_PPEM and the like) and what follows.
        SkipToEnd();
        break;
    }
    CheckAbort();
    UpdateProgress(fWalker.GetProgress());
    // Tested before stepping on, because SkipToEnd also leaves the pivot on END and nothing after
    // it is to be read.
    if (Pivot()->IsKeyword(K::kwEnd)) break;
    if (!fWalker.Next() || !Pivot()->Next()) break;  // the end of data
  }
  // Runs only after the whole project is read, since a group may be used before its definition.
  CheckDeclaredClasses();
  MergeSubLookups();
  // A project that yields no scripts records no glyph data, so its names and types do not reach
  // the document.
  if (fFeatureSet->Scripts().Count() > 0) RecordGlyphData();
  return true;
}

void TVOLTParser::SkipToEnd() {
  while (!fWalker.NextIsKeyword(K::kwEnd)) fWalker.NextCheckEOF();
  // The loop stops one token short of END; this step puts the pivot on it, where the statement
  // loop expects it.
  fWalker.Next();
}

// ---- glyphs

TGlyphContainer* TVOLTParser::GlyphByName(const QString& aName) {
  TFontContainer* font = AsFontContainer(fFeatureSet->FontContainer());
  TGlyphContainer* glyph = nullptr;
  TVOLTLinkerEntry* entry = nullptr;
  // Without vpoUseGlyphIds the font's own name is tried first, then the project's definition: its
  // linked glyph, then its code point, where 0 means none. With the option only the project's
  // definition counts, so a name the project does not define is not found even if the font has
  // such a glyph.
  if (!fVOLTOptions.Contains(TVOLTParserOption::vpoUseGlyphIds)) {
    if (font && font->GlyphByName(aName, glyph) && glyph) return glyph;
    if (fLinkerData.FindByVoltName(aName, entry)) {
      if (entry->Glyph) return entry->Glyph;
      if (font && entry->VoltUnicode != 0 && font->GlyphByCodepoint(entry->VoltUnicode, glyph) && glyph) {
        // The link is stored in the entry, so later references skip the search and RecordGlyphData
        // includes the glyph.
        entry->Glyph = glyph;
        return glyph;
      }
    }
  } else if (fLinkerData.FindByVoltName(aName, entry)) {
    if (entry->Glyph) return entry->Glyph;
    if (font && font->ValidGlyphId(entry->VoltGlyphId)) {
      entry->Glyph = font->Items(entry->VoltGlyphId);
      return entry->Glyph;
    }
  }
  // Reached when no route led to a glyph. Callers must accept null wherever the report lets the
  // parse go on, as it may when missing glyphs are only warnings.
  ReportNotFound(aName, TNotFoundKind::nfkGlyph, false);
  return nullptr;
}

void TVOLTParser::ParseGlyphDefinitions() {
  TOptionsRestorer restorer(fOptions);
  // Within a run of definitions a project glyph the font lacks is to be a warning. The restorer
  // above must exist before this change, as it saves the options as they were.
  fOptions.Include(TOTLFCompilerOption::loMissingGlyphIsWarning);
  do {
    fWalker.NextExpectType(T::ttQuotedText);
    TVOLTToken* nameToken = Pivot();
    // The list owns the entry from here on, and the pointer stays valid while more entries are
    // added. The fields after the name are read in a fixed order: ID, then optionally UNICODE or
    // UNICODEVALUES, TYPE and COMPONENTS, then END_GLYPH.
    TVOLTLinkerEntry* entry = fLinkerData.Add(std::make_unique<TVOLTLinkerEntry>(fFeatureSet));
    entry->VoltName = nameToken->Value();
    SetCompilerData(entry, nameToken);
    fWalker.NextExpectKeyword(K::kwID);
    fWalker.NextCheckEOF();
    uint16_t id = 0;
    // The id has to be an unquoted number that fits 16 bits, so 65535 is accepted and 65536 raises
    // the error.
    if (Pivot()->TokenType() != T::ttData || !TryStrToWord(Pivot()->Value(), id))
      Errors().RaiseExpectError(Pivot(), QStringLiteral("Glyph ID"));
    entry->VoltGlyphId = id;
    // By its own id: the name may be another definition's too.
    TFontContainer* font = AsFontContainer(fFeatureSet->FontContainer());
    if (fVOLTOptions.Contains(TVOLTParserOption::vpoUseGlyphIds) && font && font->ValidGlyphId(id))
      entry->Glyph = font->Items(id);
    else
      entry->Glyph = GlyphByName(entry->VoltName);
    if (fWalker.NextIfKeyword(K::kwUnicode)) {
      fWalker.NextCheckEOF();
      bool ok = false;
      // The code point is written in decimal: 65 stands for the letter A.
      const int32_t code = Pivot()->Value().toInt(&ok, 10);
      if (Pivot()->TokenType() != T::ttData || !ok) Errors().RaiseExpectError(Pivot(), QStringLiteral("Unicode Index"));
      entry->VoltUnicode = code;
    } else if (fWalker.NextIfKeyword(K::kwUnicodeValues)) {
      // The quoted list is required but its content is not used, so VoltUnicode stays 0 and
      // GlyphByName cannot find this glyph by code point.
      fWalker.NextExpectType(T::ttQuotedText);
    }
    // Without a TYPE the entry stays gotUnassigned, and that is the type recorded for its glyph.
    if (fWalker.NextIfKeyword(K::kwType)) {
      fWalker.NextExpectKeyword();
      switch (Pivot()->Keyword()) {
        case K::kwBase:
          entry->VoltType = TGlyphOpenTypeType::gotBase;
          break;
        case K::kwLigature:
          entry->VoltType = TGlyphOpenTypeType::gotLigature;
          break;
        case K::kwMark:
          entry->VoltType = TGlyphOpenTypeType::gotMark;
          break;
        case K::kwComponent:
          entry->VoltType = TGlyphOpenTypeType::gotComponent;
          break;
        default:
          Errors().RaiseUnExpectError(Pivot());
      }
    }
    if (fWalker.NextIfKeyword(K::kwComponents)) {
      TVOLTToken* componentsToken = Pivot();
      // The count is stepped over for every type, so that END_GLYPH is next even when the value is
      // ignored. TYPE BASE with COMPONENTS 3 gives a warning and leaves Components at 0.
      fWalker.NextCheckEOF();
      if (entry->VoltType != TGlyphOpenTypeType::gotLigature) {
        Errors().RaiseWarning(componentsToken,
                              QStringLiteral("Declared glyph is not of type 'LIGATURE', ignoring components"));
      } else {
        uint16_t count = 0;
        if (Pivot()->TokenType() != T::ttData || !TryStrToWord(Pivot()->Value(), count))
          Errors().RaiseExpectError(Pivot(), QStringLiteral("Component Count"));
        entry->Components = count;
      }
    }
    fWalker.NextExpectKeyword(K::kwEndGlyph);
  } while (fWalker.NextIfKeyword(K::kwDefGlyph));
}

// ---- groups and glyph items

TGlyphClass* TVOLTParser::FindGroup(const QString& aName) const {
  const TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // The option decides whether "Caps" and "caps" are one group. Definitions and references both
  // come through here, so they follow the same rule.
  return fVOLTOptions.Contains(TVOLTParserOption::vpoCaseSensitive) ? classes.GetClassByName(aName)
                                                                     : classes.GetClassByNameCI(aName);
}

void TVOLTParser::ParseGroupDefinitions() {
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  do {
    fWalker.NextExpectType(T::ttQuotedText);
    TVOLTToken* nameToken = Pivot();
    const QString name = nameToken->Value();
    if (fWalker.NextIfKeyword(K::kwEnum)) {
      TGlyphClass* group = FindGroup(name);
      if (group == classes.Class0())
        Errors().RaiseSyntaxError(nameToken, QStringLiteral("Class0 reference not allowed here"));
      // The group may exist already because something referred to it earlier. Such a placeholder
      // has no declaration token yet, so it takes this one and is filled in place, which keeps the
      // pointers held by earlier users right. A group that has the token was defined before, which
      // is an error.
      if (group && DataOf(group)) {
        TCompilerData<TVOLTToken>* data = DataOf(group);
        if (data->DeclToken())
          Errors().RaiseSyntaxError(nameToken, QStringLiteral("Group \"%s\" already declared."), {name});
        data->SetDeclToken(nameToken);
      } else {
        group = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsUser);
        group->SetName(name);
        classes.Add(group);
        SetCompilerData(group, nameToken);
      }
      TGlyphClass* item = nullptr;
      // Members are kept as subclasses and not expanded yet, because a member group may still be
      // an empty placeholder. A null item is one whose glyph was not found; it is left out and
      // reading goes on.
      while (ReadGlyphItem(true, item))
        if (item) group->SubClasses().Add(item);
      fWalker.NextExpectKeyword(K::kwEndEnum);
    } else {
      // A definition without an ENUM creates no group, so a reference to its name still counts as
      // undeclared.
      Errors().RaiseWarning(nameToken, QStringLiteral("Empty group declaration"));
    }
    fWalker.NextExpectKeyword(K::kwEndGroup);
  } while (fWalker.NextIfKeyword(K::kwDefGroup));
}

TGlyphClass* TVOLTParser::GroupReference(TVOLTToken* aToken) {
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  const QString name = aToken->Value();
  TGlyphClass* group = FindGroup(name);
  if (group == classes.Class0() && group)
    Errors().RaiseSyntaxError(aToken, QStringLiteral("Class0 reference not allowed here"));
  if (group) {
    // Only the first reference is kept. It is the mark that the group is used and the place named
    // in messages about it.
    if (TCompilerData<TVOLTToken>* data = DataOf(group); data && !data->RefToken()) data->SetRefToken(aToken);
    return group;
  }
  // Declared by a later DEF_GROUP.
  group = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsFont);
  group->SetName(name);
  classes.Add(group);
  SetCompilerDataRef(group, aToken);
  return group;
}

bool TVOLTParser::ReadGlyphItem(bool aFlatten, TGlyphClass*& aClass) {
  aClass = nullptr;
  bool read = true;
  // When flattening, a leading ENUM is only counted and its items go straight to the caller's
  // list. For ENUM GLYPH "a" GLYPH "b" END_ENUM the first call raises the level to 1 and returns
  // a; the second returns b, takes the END_ENUM below and brings the level back to 0.
  if (aFlatten && fWalker.NextIfKeyword(K::kwEnum)) ++fEnumLevel;
  if (fWalker.NextIfKeyword(K::kwGlyph)) {
    fWalker.NextExpectType(T::ttQuotedText);
    // With an unknown glyph aClass stays null while the result is still true, so the caller skips
    // this item and does not take it for the end of the list.
    if (TGlyphContainer* glyph = GlyphByName(Pivot()->Value())) aClass = fFeatureSet->GlyphClasses().ForceByGlyph(glyph);
  } else if (fWalker.NextIfKeyword(K::kwGroup)) {
    fWalker.NextExpectType(T::ttQuotedText);
    aClass = GroupReference(Pivot());
  } else if (fWalker.NextIfKeyword(K::kwRange)) {
    TVOLTToken* rangeToken = Pivot();
    aClass = ReadRangeClass(rangeToken);
    if (!aClass || aClass->GlyphCount() == 0) Errors().RaiseSyntaxError(rangeToken, QStringLiteral("Empty range"));
  } else if (fWalker.NextIfKeyword(K::kwEnum)) {
    // When flattening, this is reached only by an ENUM directly after one already counted above;
    // otherwise every ENUM becomes a class of its own here.
    aClass = ReadEnumClass();
  } else {
    read = false;
  }
  // The level test keeps an END_ENUM that was not matched by a counted ENUM for the caller, which
  // needs it to close its own block.
  if (aFlatten && fEnumLevel > 0 && fWalker.NextIfKeyword(K::kwEndEnum)) --fEnumLevel;
  return read;
}

TGlyphClass* TVOLTParser::ReadEnumClass() {
  TVOLTToken* enumToken = Pivot();
  // Each level is a call: a damaged source must not run the stack out.
  if (fEnumDepth >= kMaxNesting)
    Errors().RaiseSyntaxError(enumToken, QStringLiteral("ENUM blocks nest deeper than %d levels"), {kMaxNesting});
  // Counts this level until the function is left. The check above must come first, so that the
  // limit is met before another level opens.
  TNestingScope nesting(fEnumDepth);
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  auto* result = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsFont);
  classes.Add(result);
  classes.CreateUniqueAutoClassName(result, QStringLiteral("Enum"));
  // The class counts as declared and referenced at the same place, so CheckDeclaredClasses reports
  // it as neither unused nor undeclared.
  SetCompilerData(result, enumToken)->SetRefToken(enumToken);
  while (!fWalker.NextIfKeyword(K::kwEndEnum)) {
    TGlyphClass* item = nullptr;
    // With no item to read, the block has to close here; any other token is an error.
    if (!ReadGlyphItem(true, item)) {
      fWalker.NextExpectKeyword(K::kwEndEnum);
      break;
    }
    if (!item) continue;
    // Items are compared as class objects, so this catches the same item listed twice. A glyph
    // that comes in through two different groups is found only when FlattenClass checks the
    // finished list.
    if (result->SubClasses().Contains(item)) {
      QString name = item->Name();
      TGlyphCore* glyph = nullptr;
      // An item without a name of its own is named in the warning after its primary glyph.
      if (name.isEmpty() && item->TryGetPrimaryGlyph(glyph)) name = glyph->Name();
      Errors().RaiseWarning(Pivot(), QStringLiteral("Duplicate glyph in enum \"%s\""), {name});
      continue;
    }
    result->SubClasses().Add(item);
  }
  // Flattened at once, so the caller gets a class that lists its glyphs directly.
  FlattenClass(result);
  return result;
}

TGlyphClass* TVOLTParser::ReadRangeClass(TVOLTToken* aRangeToken) {
  (void)aRangeToken;
  fWalker.NextExpectType(T::ttQuotedText);
  TVOLTToken* firstToken = Pivot();
  fWalker.NextExpectKeyword(K::kwTo);
  fWalker.NextExpectType(T::ttQuotedText);
  const QString first = firstToken->Value();
  const QString last = Pivot()->Value();
  TVOLTLinkerReferenceList entries;
  // Both ends are names from the project and the span follows the project's glyph ids, not the
  // order in the font. With ids a=10, b=11, c=12, the range a to c gives all three wherever the
  // font keeps them.
  if (!fLinkerData.GetRange(first, last, entries))
    Errors().RaiseSyntaxError(firstToken, QStringLiteral("Range is invalid"));
  // Owned here until the last check has passed, so an error raised in between frees the class.
  auto range = std::make_unique<TGlyphClass>(fFeatureSet, TGlyphClassSource::gcsUser);
  SetCompilerData(range.get(), firstToken)->SetRefToken(Pivot());
  // Each entry is matched to a font glyph by name. Those not found are left out, and the range
  // fails only if nothing remains.
  for (const TVOLTLinkerEntry* entry : entries)
    if (TGlyphContainer* glyph = GlyphByName(entry->VoltName)) range->AddGlyph(glyph);
  if (range->GlyphCount() == 0) Errors().RaiseSyntaxError(firstToken, QStringLiteral("Range is empty"));
  TGlyphClass* result = range.release();
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // The name is built only when ForceByClass returns true; for a range from a to f it starts from
  // "Range_a_to_f".
  if (classes.ForceByClass(result))
    classes.CreateUniqueAutoClassName(result, QStringLiteral("Range_%1_to_%2").arg(first, last));
  return result;
}

void TVOLTParser::FlattenClass(TGlyphClass* aClass) {
  // Each outer call starts with an empty path, so the path holds only the groups on the way down
  // from this one.
  std::vector<TGlyphClass*> path;
  FlattenClass(aClass, path);
}

// A group may name groups declared after it, so a chain of them can come back
// to a group being flattened, or run deeper than the stack allows.
void TVOLTParser::FlattenClass(TGlyphClass* aClass, std::vector<TGlyphClass*>& aPath) {
  // Ends the recursion, both for classes without subclasses and for groups flattened earlier,
  // whose subclasses were cleared. It comes before the path test, so a group shared by two others
  // is no cycle.
  if (!aClass->HasSubClasses() || aClass->SubClasses().Count() == 0) return;
  if (std::find(aPath.begin(), aPath.end(), aClass) != aPath.end() || int32_t(aPath.size()) >= kMaxNesting) {
    TCompilerData<TVOLTToken>* data = DataOf(aClass);
    // The message points at the declaration if there is one, else at the first reference, else at
    // the current token.
    TVOLTToken* place = data && data->DeclToken() ? data->DeclToken() : data ? data->RefToken() : nullptr;
    if (int32_t(aPath.size()) >= kMaxNesting)
      Errors().RaiseSyntaxError(place ? place : Pivot(), QStringLiteral("Groups nest deeper than %d levels"),
                                {kMaxNesting});
    Errors().RaiseSyntaxError(place ? place : Pivot(), QStringLiteral("Group \"%s\" contains itself"),
                              {aClass->Name()});
  }
  aPath.push_back(aClass);
  // Subgroups are completed before any is copied, since AddByClass below needs their full glyph
  // lists. With A = {B, x} and B = {y, z}, B is resolved to y, z first and A then takes y, z and
  // x.
  for (TGlyphClass* sub : aClass->SubClasses()) FlattenClass(sub, aPath);
  aPath.pop_back();
  for (TGlyphClass* sub : aClass->SubClasses()) aClass->AddByClass(sub);
  // Besides freeing the list this marks the group as done, so a second pass does not add its
  // glyphs again.
  aClass->SubClasses().Clear();
  QString duplicates;
  // Glyphs shared between members show up only once the lists are joined, so the test stands here.
  // Duplicates are removed with a warning and do not fail the compile.
  if (!aClass->GetIsUnique(duplicates)) {
    TCompilerData<TVOLTToken>* data = DataOf(aClass);
    Errors().RaiseWarning(data ? data->DeclToken() : Pivot(), QStringLiteral("Duplicate glyph in class: ") + duplicates);
    aClass->RemoveDupes();
  }
}

void TVOLTParser::FlattenClasses() {
  const std::vector<TGlyphClass*> classes = fFeatureSet->GlyphClasses().List();
  // Single-glyph classes have nothing to resolve and are passed over.
  for (TGlyphClass* glyphClass : classes)
    if (!glyphClass->IsSingleClass()) FlattenClass(glyphClass);
}

void TVOLTParser::CheckDeclaredClasses() {
  for (TGlyphClass* glyphClass : fFeatureSet->GlyphClasses()) {
    if (glyphClass->IsSingleClass()) continue;
    TCompilerData<TVOLTToken>* data = DataOf(glyphClass);
    // Classes without compiler data were not tied to a place in the source, so there is nothing to
    // check or point at.
    if (!data) continue;
    // An unused group earns only a hint, and the continue spares it the tests below. From there on
    // the reference token is known to exist, which the next error relies on.
    if (!data->RefToken()) {
      Errors().RaiseHint(data->DeclToken(), QStringLiteral("Unreferenced class \"%s\""), {glyphClass->Name()});
      continue;
    }
    if (!data->DeclToken())
      Errors().RaiseSyntaxError(data->RefToken(), QStringLiteral("Undeclared class \"%s\""), {glyphClass->Name()});
    QString duplicates;
    if (!glyphClass->GetIsUnique(duplicates))
      Errors().RaiseSyntaxError(data->DeclToken(),
                                QStringLiteral("Class \"%s\" does not contain unique glyphs, duplicates are not "
                                               "allowed: \"%s\""),
                                {glyphClass->Name(), duplicates});
  }
}

void TVOLTParser::RecordGlyphData() {
  // The caller may have set no change list; the glyph data is then dropped.
  if (!fDocumentChanges) return;
  std::vector<TVOLTGlyphDataChange::TEntry> entries;
  // Runs parallel to entries, so index i means the same glyph in both; the entries are needed for
  // the warnings' places and ids.
  std::vector<const TVOLTLinkerEntry*> linked;
  for (int32_t i = 0; i < fLinkerData.Count(); ++i) {
    const TVOLTLinkerEntry* entry = fLinkerData.Items(i);
    // A definition without a font glyph has nothing to apply to.
    if (!entry->Glyph) continue;
    entries.push_back({entry->Glyph, entry->VoltName, entry->VoltType, entry->Components});
    linked.push_back(entry);
  }
  if (entries.empty()) return;
  const bool copyNames = fVOLTOptions.Contains(TVOLTParserOption::vpoCopyGlyphNames);
  TFontContainer* font = AsFontContainer(fFeatureSet->FontContainer());
  if (copyNames && font) {
    // Where the project names a glyph badly: the name the font will take instead.
    const std::vector<QString> names = ProjectGlyphNames(
        *font, linked, [](const TVOLTLinkerEntry* aEntry) { return aEntry->Glyph; },
        [](const TVOLTLinkerEntry* aEntry) { return aEntry->VoltName; });
    // The names come from the same function that Apply uses, so the warnings match what the
    // document gets as long as the font is unchanged until then. An empty result belongs to a
    // definition that a later one for the same glyph overrides, and it needs no warning.
    for (size_t i = 0; i < linked.size(); ++i) {
      const TVOLTLinkerEntry* entry = linked[i];
      if (names[i].isEmpty() || names[i] == entry->VoltName) continue;
      TCompilerData<TVOLTToken>* data = DataOf(entry);
      TVOLTToken* place = data ? data->DeclToken() : nullptr;
      if (Trim(entry->VoltName).isEmpty())
        Errors().RaiseWarning(place, QStringLiteral("Glyph ID %d has an empty name; it is named \"%s\""),
                              {entry->VoltGlyphId, names[i]});
      else
        Errors().RaiseWarning(place, QStringLiteral("Glyph name \"%s\" is taken; glyph ID %d is named \"%s\""),
                              {entry->VoltName, entry->VoltGlyphId, names[i]});
    }
  }
  // Nothing in the font has changed up to here; the copied entries move into the change and take
  // effect only when it is applied.
  fDocumentChanges->Add(std::make_unique<TVOLTGlyphDataChange>(std::move(entries), copyNames));
}

void TVOLTParser::CheckClasses() {
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  for (TGlyphClass* glyphClass : classes)
    if (glyphClass->Name().compare(QLatin1String("class0"), Qt::CaseInsensitive) == 0) {
      // The name "class0" in any letter case is kept free of ordinary classes, so one that bears
      // it gets a generated name based on "class". Only the name changes; the object and the
      // references to it stay.
      glyphClass->SetName(QString());
      classes.CreateUniqueAutoClassName(glyphClass, QStringLiteral("class"));
    }
}

}  // namespace qm
