// The feature-file writer's lookup statements: blocks, lookupflag, mark
// classes and the rules of every lookup kind.
#include <algorithm>
#include <memory>
#include <set>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/decompiler/decompiler.fea.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gpos.values.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.gpos.anchors.h"

namespace qm {

namespace {

// WriteLookupFlag uses the bit number as the index, so the order of the names must follow the flag
// bits: a value of 9 has bits 0 and 3 set and gives "RightToLeft IgnoreMarks".
const char* const kFlagNames[4] = {"RightToLeft", "IgnoreBaseGlyphs", "IgnoreLigatures", "IgnoreMarks"};

// Matches exactly these four tags. SetActiveFeature keeps the answer in fIsVertical for as long as
// the feature is active.
bool IsVerticalTag(TOpenTypeFeatureTagRec aTag) {
  return aTag == FeatureTag("vhal") || aTag == FeatureTag("vpal") || aTag == FeatureTag("vkrn") ||
         aTag == FeatureTag("valt");
}

std::vector<TGlyphContainer*> SortedGlyphs(const TGlyphClassReferenceList& aList) {
  std::vector<TGlyphContainer*> glyphs;
  for (const TGlyphClass* c : aList)
    for (int32_t i = 0; i < c->GlyphCount(); ++i) glyphs.push_back(AsGlyphContainer(c->Glyph(i)));
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const TGlyphContainer* a, const TGlyphContainer* b) { return a->GlyphIndex() < b->GlyphIndex(); });
  // std::unique drops only neighbours that are equal, so it has to follow the sort, which brings
  // repeats of one container together.
  glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
  return glyphs;
}

// The same order as the sort in SortedGlyphs. A binary search over such a list must use this
// comparison, or it can miss glyphs that are there.
bool ByIndex(const TGlyphContainer* a, const TGlyphContainer* b) { return a->GlyphIndex() < b->GlyphIndex(); }

}  // namespace

// A new feature starts with no flags in force, so the flag state is cleared together with the tag.
// Otherwise the first lookup could match flags left by the previous feature, and its lookupflag
// line would be missing.
void TFEADecompiler::SetActiveFeature(TOpenTypeFeatureTagRec aTag) {
  fActiveFeature = aTag;
  fIsVertical = IsVerticalTag(aTag);
  ResetLookupFlags();
}

// Flags and filter class are cleared as a pair because WriteLookupFlag leaves out its line only
// when both are unchanged.
void TFEADecompiler::ResetLookupFlags() {
  fActiveFlags = 0;
  fActiveFilterClass = nullptr;
}

// Chooses for each lookup how it appears in the feature. Global lookups become a reference, a lone
// local lookup has its rules written straight into the feature, and two or more local ones each
// get a named block. The aalt feature writes its rules directly whatever the count, unless
// fAaltByReference is set.
void TFEADecompiler::WriteLookupList(const std::vector<TAbstractFeatureSetLookup*>& aLookups) {
  const bool aalt = fActiveFeature == FeatureTag("aalt");
  for (TAbstractFeatureSetLookup* lookup : aLookups) {
    if (aalt && !fAaltByReference)
      fInline = TLookupExposure::leInlineSingle;
    else if (IsGlobal(lookup))
      fInline = TLookupExposure::leStandalone;
    else
      fInline = aLookups.size() < 2 ? TLookupExposure::leInlineSingle : TLookupExposure::leInlineMultiple;
    if (fInline == TLookupExposure::leStandalone)
      AddLine(QStringLiteral("lookup ") + LookupName(lookup) + QLatin1Char(';'));
    else
      WriteLookup(lookup);
    // The extra lookups split off from this one must follow it at once and in the same form: as
    // references if it was referenced, as blocks if its rules were written here.
    WriteContinuations(lookup, fInline == TLookupExposure::leStandalone);
  }
}

// Clears everything that is tracked per lookup before a rule is written. Coverage left from the
// previous lookup would suppress valid rules here, and a stale fClassPairWritten would put a
// subtable break before the first class pair.
void TFEADecompiler::BeginLookup(TAbstractFeatureSetLookup* aLookup) {
  fCovered.clear();
  fCoveredKeys.clear();
  fClassPairWritten = false;
  fLookupMarks.clear();
  if (fInline != TLookupExposure::leInlineSingle) {
    // A block inside a feature starts without flags in our reader, and with
    // the feature's flags in feaLib's: after flags it says its own, none too.
    const bool carried = fInline == TLookupExposure::leInlineMultiple && (fActiveFlags != 0 || fActiveFilterClass);
    // The reset must come after carried is worked out, since that test reads the flags still in
    // force from the feature.
    ResetLookupFlags();
    // WriteLookupFlag masks a lookup's flags to 0 through 15, so 0xFFFF can never equal them and a
    // line is forced. After a lookup with IgnoreMarks, a block without flags thus says "lookupflag
    // 0;" instead of staying silent.
    if (carried) fActiveFlags = 0xFFFF;
    AddLine(QStringLiteral("lookup %1 { # %2 lookup type %3")
                .arg(LookupName(aLookup), aLookup->IsGPOS() ? QStringLiteral("GPOS") : QStringLiteral("GSUB"),
                     aLookup->LookupTypeDescription()));
    IndentInc();
  }
  // Runs after the block is opened, so the statement lands inside it. For leInlineSingle nothing
  // was reset, and the line appears only if the flags differ from those already in force in the
  // feature.
  WriteLookupFlag(aLookup);
  if (fDecompilerMode == TDecompilerMode::dmLookup) {
    if (!aLookup->IsGSUB()) WriteLocations(false);
    // A single lookup carries the mark classes its rules name.
    if (auto type = aLookup->GetInternalLookupType(); type == 3 || type == 4 || type == 6) {
      CollectMarkClasses();
      for (int32_t s = 0; s < aLookup->SubTables().Count(); ++s)
        for (TMarkClassDef* def : MarkClassesOf(aLookup->SubTables().Items(s)))
          if (!def->Written) WriteMarkClass(*def);
    }
  }
}

// Closes the block under the same fInline test that opened it in BeginLookup, so fInline must hold
// the same value at both calls or braces and indentation no longer match.
void TFEADecompiler::EndLookup(TAbstractFeatureSetLookup* aLookup) {
  if (fInline != TLookupExposure::leInlineSingle) {
    IndentDec();
    AddLine(QStringLiteral("} ") + LookupName(aLookup) + QLatin1Char(';'));
  }
  AddEmptyLine();
  // In the other modes WriteLookupList adds the continuations itself. Writing them here too would
  // give them twice.
  if (fDecompilerMode != TDecompilerMode::dmLookup) return;
  // A lookup written alone carries the lookups its marks are split into.
  if (auto found = fContinuations.find(aLookup); found != fContinuations.end()) {
    // The parts of a split class are not among the classes BeginLookup wrote for the subtables, so
    // they are defined here, ahead of the blocks that name them.
    for (const TContinuation& c : found->second)
      if (!c.Def->Written) WriteMarkClass(*c.Def);
    WriteContinuations(aLookup, false);
  }
  DropUnusedLocations();
}

// Puts a break between class-pair subtables only. With glyph pairs in subtable 0 and class pairs
// in 1 and 2, nothing is written before 1, because fClassPairWritten is still false, and
// "subtable;" is written before 2.
void TFEADecompiler::BeginSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub*,
                                   int32_t aIndex) {
  // Glyph pairs make a subtable of their own ahead of the class pairs, and
  // a break before the first class pair would split that pair off. A
  // glyph-pair subtable after another was written with it.
  if (aLookup->GetInternalLookupType() == 2 && aIndex > 0 && fClassPairWritten &&
      !ContinuesGlyphPairs(aLookup, aIndex))
    AddLine(QStringLiteral("subtable;"));
}

// Writes a statement only when flags or filter differ from what is in force, then records the new
// state. It therefore has to be called in the order the text is written. The aalt feature gets no
// lookupflag at all.
void TFEADecompiler::WriteLookupFlag(TAbstractFeatureSetLookup* aLookup) {
  if (fActiveFeature == FeatureTag("aalt")) return;
  // Keeps the four bits that kFlagNames can name. The mark filtering set is taken from FilterClass
  // instead of from a flag bit.
  const uint16_t flags = aLookup->Flags() & 0x0F;
  const TGlyphClass* filter = aLookup->FilterClass();
  if (flags == fActiveFlags && filter == fActiveFilterClass) return;
  QString line = QStringLiteral("lookupflag");
  for (int32_t bit = 0; bit < 4; ++bit)
    if (flags & (1u << bit)) line += QLatin1Char(' ') + QLatin1String(kFlagNames[bit]);
  if (filter) line += QStringLiteral(" UseMarkFilteringSet ") + ClassReference(filter, true);
  // An explicit 0 cancels an earlier lookupflag. This is reached only when something else was in
  // force, since an unchanged state returned above.
  if (flags == 0 && !filter) line += QStringLiteral(" 0");
  AddLine(line + QLatin1Char(';'));
  fActiveFlags = flags;
  fActiveFilterClass = filter;
}

// ---------------------------------------------------------------- positioning

void TFEADecompiler::DecompileSinglePos(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  auto* sub = static_cast<TGPOSSingleLookupSub*>(aSub);
  for (TGPOSSingle* item : sub->Items()) {
    if (!item->GlyphClass() || item->GlyphClass()->GlyphCount() == 0) continue;
    // A glyph an earlier subtable covers keeps that subtable's value.
    std::vector<TGlyphContainer*> fresh;
    // Cover is called for every glyph of the class, even once one has been refused, so that the
    // whole class counts as covered for later subtables.
    for (int32_t i = 0; i < item->GlyphClass()->GlyphCount(); ++i) {
      TGlyphContainer* g = AsGlyphContainer(item->GlyphClass()->Glyph(i));
      if (Cover(g->GlyphIndex())) fresh.push_back(g);
    }
    if (fresh.empty()) continue;
    QString glyphs;
    // The class can be named only if all of its glyphs are new. If B of a class A B C was covered
    // before, the rule is written for [A C] instead.
    if (int32_t(fresh.size()) == item->GlyphClass()->GlyphCount()) {
      glyphs = ClassReference(item->GlyphClass(), false);
    } else {
      QStringList names;
      for (TGlyphContainer* g : fresh) names << GlyphName(g);
      glyphs = QLatin1Char('[') + names.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    AddLine(QStringLiteral("pos ") + glyphs + QLatin1Char(' ') + ValueRecordText(item->Layers()) + QLatin1Char(';'));
  }
}

namespace {

// A subtable of glyph pairs only, one glyph on either side: the pairs the
// compiler files as glyph pairs.
TGPOSPairLookupSub* GlyphPairSub(TAbstractFeatureSetLookupSub* aSub) {
  auto* sub = dynamic_cast<TGPOSPairLookupSub*>(aSub);
  if (!sub) return nullptr;
  for (const TGPOSPair* pair : sub->Items())
    if (pair->ClassFirst() && pair->ClassSecond() &&
        !(pair->ClassFirst()->IsSingleClass() && pair->ClassSecond()->IsSingleClass()))
      return nullptr;
  return sub;
}

}  // namespace

bool TFEADecompiler::ContinuesGlyphPairs(TAbstractFeatureSetLookup* aLookup, int32_t aIndex) const {
  const TFeatureSetLookupSubList& subs = aLookup->SubTables();
  return aIndex > 0 && GlyphPairSub(subs.Items(aIndex)) && GlyphPairSub(subs.Items(aIndex - 1));
}

// Collects neighbouring glyph-pair subtables from aIndex up to the first of another kind. For
// glyph, glyph, class, index 0 gives two subtables and index 2 gives none.
std::vector<TGPOSPairLookupSub*> TFEADecompiler::GlyphPairRun(TAbstractFeatureSetLookup* aLookup,
                                                              int32_t aIndex) const {
  const TFeatureSetLookupSubList& subs = aLookup->SubTables();
  std::vector<TGPOSPairLookupSub*> run;
  for (int32_t i = aIndex; i < subs.Count(); ++i) {
    TGPOSPairLookupSub* sub = GlyphPairSub(subs.Items(i));
    if (!sub) break;
    run.push_back(sub);
  }
  if (run.size() < 2) run.clear();
  return run;
}

// Both classes are used without a null check, so callers must have tested them. The subtable is
// passed along because its format decides how a pair of classes is worded.
void TFEADecompiler::WritePair(const TGPOSPairLookupSub& aSub, const TGPOSPair& aPair) {
  const bool glyphs = aPair.ClassFirst()->IsSingleClass() && aPair.ClassSecond()->IsSingleClass();
  // Only real class pairs set the mark that BeginSubTable reads. Classes in a format 1 subtable
  // stand for lists of glyph pairs and call for no break.
  if (!glyphs && !aSub.PairPosFormat1()) fClassPairWritten = true;
  BeginLine();
  // Without "enum", a pair with a class would be read as a class pair and end up in another
  // subtable format. The keyword makes the reader spread it into single glyph pairs.
  if (aSub.PairPosFormat1() && !glyphs) AddText(QLatin1StringView("enum "));
  AddText(QLatin1StringView("pos "));
  AddText(ClassReference(aPair.ClassFirst(), false));
  AddText(QLatin1Char(' '));
  // The second value counts when any master has one.
  bool secondEmpty = true;
  for (int32_t i = 0; i < aPair.LayersSecond().Count(); ++i)
    secondEmpty = secondEmpty && aPair.LayersSecond().Items(i)->Value().Empty();
  // One value is written after both glyphs, as in "pos A V -20;", and applies to the first glyph.
  // If the second glyph has a value too, each value must follow its own glyph, as in "pos A -20 V
  // 10;".
  if (secondEmpty) {
    AddText(ClassReference(aPair.ClassSecond(), false));
    AddText(QLatin1Char(' '));
    AddText(ValueRecordText(aPair.LayersFirst()));
  } else {
    AddText(ValueRecordText(aPair.LayersFirst()));
    AddText(QLatin1Char(' '));
    AddText(ClassReference(aPair.ClassSecond(), false));
    AddText(QLatin1Char(' '));
    AddText(ValueRecordText(aPair.LayersSecond()));
  }
  AddText(QLatin1Char(';'));
  EndLine();
}

void TFEADecompiler::DecompilePairPos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) {
  auto* sub = static_cast<TGPOSPairLookupSub*>(aSub);
  TAbstractFeatureSetLookup* lookup = sub->Parent();
  // Written with the first glyph-pair subtable of its run.
  if (ContinuesGlyphPairs(lookup, aIndex)) return;
  const std::vector<TGPOSPairLookupSub*> run = GlyphPairRun(lookup, aIndex);
  // No run to merge: the subtable is written as it stands, leaving out pairs with a missing class.
  if (run.empty()) {
    for (TGPOSPair* pair : sub->Items())
      if (pair->ClassFirst() && pair->ClassSecond()) WritePair(*sub, *pair);
    return;
  }
  // The compiler files every glyph pair of a lookup in one subtable (one per
  // value formats), and a font holds its pairs by glyph: glyph-pair
  // subtables one after another are written as one, by glyph, the first
  // subtable's pair where two hold the same one, which is the pair a shaper
  // meets first.
  struct TWritten {
    int32_t First, Second;
    const TGPOSPairLookupSub* Sub;
    const TGPOSPair* Pair;
  };
  // Each entry keeps the subtable it came from, because WritePair asks that subtable for its
  // format even after pairs of several subtables are mixed.
  std::vector<TWritten> pairs;
  for (const TGPOSPairLookupSub* s : run)
    for (const TGPOSPair* pair : s->Items())
      if (pair->ClassFirst() && pair->ClassSecond())
        pairs.push_back({pair->ClassFirst()->PrimaryGlyphIndex(), pair->ClassSecond()->PrimaryGlyphIndex(), s, pair});
  // The sort must be stable: pairs were added in subtable order, so among equal pairs the earliest
  // subtable's stays in front. If subtable 0 holds (5, 9) and subtable 1 holds (5, 7) and (5, 9),
  // the output is (5, 7) from 1, then (5, 9) from 0.
  std::stable_sort(pairs.begin(), pairs.end(), [](const TWritten& a, const TWritten& b) {
    return a.First != b.First ? a.First < b.First : a.Second < b.Second;
  });
  for (size_t i = 0; i < pairs.size(); ++i)
    if (i == 0 || pairs[i].First != pairs[i - 1].First || pairs[i].Second != pairs[i - 1].Second)
      WritePair(*pairs[i].Sub, *pairs[i].Pair);
}

// For this lookup kind Base lists the glyphs with an exit anchor and Mark those with an entry
// anchor. Each glyph gets one statement holding both, so the two lists are merged before writing.
void TFEADecompiler::DecompileCursivePos(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  auto* sub = static_cast<TGPOSCursiveLookupSub*>(aSub);
  const std::vector<TGlyphContainer*> exits = SortedGlyphs(sub->Base());
  const std::vector<TGlyphContainer*> entries = SortedGlyphs(sub->Mark());
  std::vector<TGlyphContainer*> order(exits);
  order.insert(order.end(), entries.begin(), entries.end());
  std::stable_sort(order.begin(), order.end(), ByIndex);
  // A glyph with both entry and exit was added twice. Sorting has put the two copies side by side,
  // and one is dropped here.
  order.erase(std::unique(order.begin(), order.end()), order.end());
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  for (TGlyphContainer* g : order) {
    if (!Cover(g->GlyphIndex())) continue;
    // The subtable's own lists decide which anchors are looked up. A glyph listed only as an exit
    // gets a null entry, even if the font's anchors hold an entry for it.
    const bool isEntry = std::binary_search(entries.begin(), entries.end(), g, ByIndex);
    const bool isExit = std::binary_search(exits.begin(), exits.end(), g, ByIndex);
    TVarAnchorSet* entry = isEntry ? anchors.FindAnchorSetEntry(g) : nullptr;
    TVarAnchorSet* exit = isExit ? anchors.FindAnchorSetExit(g) : nullptr;
    // The entry anchor comes first and the exit second, as the statement's syntax demands.
    // Swapping them would still parse but reverse the joining.
    AddLine(QStringLiteral("pos cursive %1 %2 %3;")
                .arg(GlyphName(g), AnchorText(entry ? &entry->AnchorsLayers() : nullptr, 0),
                     AnchorText(exit ? &exit->AnchorsLayers() : nullptr, 0)));
  }
}

// Builds the mark classes for all mark lookups of the feature set in one pass, whichever lookup is
// being written. Subtables with the same anchor class and the same marks share one definition. The
// guard makes repeated calls free, and it also means that later changes to the lookups are not
// picked up.
void TFEADecompiler::CollectMarkClasses() {
  if (fMarkClassesCollected) return;
  fMarkClassesCollected = true;
  for (TAbstractFeatureSetLookup* lookup : fFeatureSet->Lookups()) {
    const int32_t type = lookup->GetInternalLookupType();
    if (type != 3 && type != 4 && type != 6) continue;
    for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
      auto* sub = dynamic_cast<TGPOSMarkToXXXLookupSub*>(lookup->SubTables().Items(s));
      if (!sub) continue;
      std::vector<TMarkClassDef*>& defs = fSubMarkClasses[sub];
      // The subtable's mark classes in the order the rules first name them,
      // the order a reader of the file gives its pairs (it puts them so), so
      // the next write lists them alike.
      const std::vector<TAnchorClass*> anchorClasses = sub->AnchorClassesByBases();
      const std::vector<TGlyphContainer*> marks = SortedGlyphs(sub->Mark());
      for (TAnchorClass* anchorClass : anchorClasses) {
        // Anchor classes whose name starts with "#" get no mark class, so no rule is written for
        // them.
        if (anchorClass->Name().startsWith(QLatin1Char('#'))) continue;
        std::vector<TGlyphContainer*> own;
        for (TGlyphContainer* g : marks)
          if (sub->Pairs().AnchorClassByGlyph(g) == anchorClass) {
            if (fFeatureSet->Anchors().FindAnchorSetMark(g, anchorClass))
              own.push_back(g);
            else
              AddWarning(QStringLiteral("Mark \"%1\" of lookup \"%2\" has no anchor of class \"%3\" and is left out")
                             .arg(g->Name(), lookup->Name(), anchorClass->Name()));
          }
        if (own.empty()) continue;
        TMarkClassDef* def = nullptr;
        // The lists compare equal only because both come from SortedGlyphs. Two subtables with
        // acute and grave in one anchor class share a definition, while a third with acute alone
        // gets another one under a different name.
        for (const auto& known : fMarkClasses)
          if (known->AnchorClass == anchorClass && known->Marks == own) def = known.get();
        if (!def) {
          fMarkClasses.push_back(std::make_unique<TMarkClassDef>());
          def = fMarkClasses.back().get();
          def->AnchorClass = anchorClass;
          def->Id = int32_t(fMarkClasses.size()) - 1;
          def->Marks = own;
          def->Name = UniqueName(anchorClass->Name(), fClassNamesTaken, QStringLiteral("marks"));
        }
        defs.push_back(def);
      }
    }
    if (type != 6) SplitClashingMarkClasses(lookup);
  }
  // A class whose marks clashed went into its parts: written as well, its
  // lines would define a class no rule names, which the next reader keeps
  // as a plain glyph class.
  std::set<const TMarkClassDef*> used;
  // The set has to cover both maps, because they hold raw pointers to the definitions. Erasing one
  // that either map still names would leave that pointer dangling.
  for (const auto& entry : fSubMarkClasses) used.insert(entry.second.begin(), entry.second.end());
  for (const auto& entry : fContinuations)
    for (const TContinuation& continuation : entry.second) used.insert(continuation.Def);
  std::erase_if(fMarkClasses, [&](const std::unique_ptr<TMarkClassDef>& aDef) { return !used.count(aDef.get()); });
}

// A mark can have only one class per lookup, so a class that regroups marks of an earlier subtable
// is moved into lookups of its own. To keep the result of the first matching subtable, each mark
// leaves out the bases it was attached to before. If subtable 0 attaches acute to bases 10 and 11
// and subtable 1 puts acute and grave in a new class, acute goes on without 10 and 11, and grave
// keeps all bases.
void TFEADecompiler::SplitClashingMarkClasses(TAbstractFeatureSetLookup* aLookup) {
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  // The class that first claimed each mark among the classes kept in this lookup. Clashing classes
  // are not entered.
  std::map<const TGlyphContainer*, const TMarkClassDef*> owner;
  // The bases a subtable anchors for an anchor class.
  std::map<std::pair<const void*, const TAnchorClass*>, std::vector<int32_t>> anchored;
  const TFeatureSetLookupSubList& subs = aLookup->SubTables();
  for (int32_t s = 0; s < subs.Count(); ++s) {
    auto* sub = dynamic_cast<TGPOSMarkToXXXLookupSub*>(subs.Items(s));
    if (!sub) continue;
    std::vector<TMarkClassDef*>& defs = fSubMarkClasses[sub];
    std::vector<TMarkClassDef*> kept;
    for (TMarkClassDef* def : defs) {
      bool clash = false;
      for (TGlyphContainer* g : def->Marks) {
        // One mark owned by another class is enough to move the whole class. Meeting the same
        // definition again in a later subtable is no clash.
        auto known = owner.find(g);
        clash = clash || (known != owner.end() && known->second != def);
      }
      if (!clash) {
        for (TGlyphContainer* g : def->Marks) owner.emplace(g, def);
        kept.push_back(def);
        continue;
      }
      // Each mark keeps the bases no earlier subtable attaches it to.
      std::map<std::set<int32_t>, std::vector<TGlyphContainer*>> groups;
      for (TGlyphContainer* g : def->Marks) {
        std::set<int32_t> excluded;
        for (int32_t i = 0; i < s; ++i) {
          auto* earlier = dynamic_cast<TGPOSMarkToXXXLookupSub*>(subs.Items(i));
          if (!earlier || !earlier->Mark().ContainsGlyph(g)) continue;
          TAnchorClass* anchorClass = earlier->Pairs().AnchorClassByGlyph(g);
          if (!anchorClass) continue;
          // The bases are gathered once per earlier subtable and anchor class and then reused for
          // its other marks. An empty list is a valid result, so fresh, not emptiness, tells
          // whether it still has to be filled.
          auto [known, fresh] = anchored.try_emplace({earlier, anchorClass});
          if (fresh)
            for (TGlyphContainer* base : SortedGlyphs(earlier->Base()))
              if (TVarAnchorSet* set = anchors.FindAnchorSetBase(base, anchorClass))
                if (set->AnchorsLayers().ContainsAnchor(0)) known->second.push_back(base->GlyphIndex());
          excluded.insert(known->second.begin(), known->second.end());
        }
        // Marks with the same excluded bases can share one rule list, so each distinct set makes
        // one continuation. Marks go in by glyph order, which keeps the groups comparable with
        // other definitions.
        groups[excluded].push_back(g);
      }
      for (auto& [excluded, marks] : groups) {
        // If all marks fall into one group, this search finds def itself and no second class is
        // made. New definitions may be added while def is in use, because the vector holds
        // pointers and the objects do not move.
        TMarkClassDef* part = nullptr;
        for (const auto& known : fMarkClasses)
          if (known->AnchorClass == def->AnchorClass && known->Marks == marks) part = known.get();
        if (!part) {
          fMarkClasses.push_back(std::make_unique<TMarkClassDef>());
          part = fMarkClasses.back().get();
          part->AnchorClass = def->AnchorClass;
          part->Marks = marks;
          part->Id = int32_t(fMarkClasses.size()) - 1;
          part->Name = UniqueName(def->AnchorClass->Name(), fClassNamesTaken, QStringLiteral("marks"));
        }
        TContinuation continuation;
        continuation.Sub = sub;
        continuation.Def = part;
        continuation.Excluded = excluded;
        continuation.Name = UniqueName(aLookup->Name(), fLookupNamesTaken, QStringLiteral("lookup"), true);
        fContinuations[aLookup].push_back(continuation);
      }
    }
    // Replaces the subtable's list only after the loop that walks it. From here on MarkClassesOf
    // returns just the classes that stay in the main lookup.
    defs = kept;
  }
}

// Writes the lookups split off from aLookup, either as references or as full blocks. Does nothing
// for a lookup that was not split.
void TFEADecompiler::WriteContinuations(TAbstractFeatureSetLookup* aLookup, bool aReferences) {
  auto found = fContinuations.find(aLookup);
  if (found == fContinuations.end()) return;
  for (const TContinuation& c : found->second) {
    if (aReferences) {
      AddLine(QStringLiteral("lookup ") + c.Name + QLatin1Char(';'));
      continue;
    }
    // Each continuation is a lookup of its own and states the flags of the lookup it came from, so
    // its block must not count on a line written in the block before.
    ResetLookupFlags();
    AddLine(QStringLiteral("lookup %1 { # GPOS lookup type %2").arg(c.Name, aLookup->LookupTypeDescription()));
    IndentInc();
    const TLookupExposure exposure = fInline;
    fInline = TLookupExposure::leInlineMultiple;
    WriteLookupFlag(aLookup);
    fInline = exposure;
    // Only types 3 and 4 are ever split, so anything other than 4 is a base lookup here.
    const QString kind = aLookup->GetInternalLookupType() == 4 ? QStringLiteral("pos mark ") : QStringLiteral("pos base ");
    TGlyphAnchors& anchors = fFeatureSet->Anchors();
    for (TGlyphContainer* base : SortedGlyphs(static_cast<TGPOSMarkToXXXLookupSub*>(c.Sub)->Base())) {
      // An earlier subtable already attaches these marks to this base. A rule here would position
      // them a second time, as separate lookups are all applied.
      if (c.Excluded.count(base->GlyphIndex())) continue;
      TVarAnchorSet* set = anchors.FindAnchorSetBase(base, c.Def->AnchorClass);
      if (!set || !set->AnchorsLayers().ContainsAnchor(0)) continue;
      AddLine(kind + GlyphName(base) + QLatin1Char(' ') + AnchorText(&set->AnchorsLayers(), 0) +
              QStringLiteral(" mark @") + c.Def->Name + QLatin1Char(';'));
    }
    IndentDec();
    AddLine(QStringLiteral("} ") + c.Name + QLatin1Char(';'));
    AddEmptyLine();
  }
}

// Gathers the classes on first use, so callers need no set-up. The list is empty for a subtable
// that was never collected and for one whose classes all moved to continuations.
std::vector<TFEADecompiler::TMarkClassDef*> TFEADecompiler::MarkClassesOf(TAbstractFeatureSetLookupSub* aSub) {
  CollectMarkClasses();
  auto found = fSubMarkClasses.find(aSub);
  return found == fSubMarkClasses.end() ? std::vector<TMarkClassDef*>() : found->second;
}

void TFEADecompiler::WriteMarkClass(TMarkClassDef& aDef) {
  for (TGlyphContainer* g : aDef.Marks) {
    TVarAnchorSet* set = fFeatureSet->Anchors().FindAnchorSetMark(g, aDef.AnchorClass);
    AddLine(QStringLiteral("markClass %1 %2 @%3;")
                .arg(GlyphName(g), AnchorText(set ? &set->AnchorsLayers() : nullptr, 0), aDef.Name));
  }
  AddEmptyLine();
  aDef.Written = true;
}

void TFEADecompiler::DecompileMarkPos(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  auto* sub = dynamic_cast<TGPOSMarkToXXXLookupSub*>(aSub);
  if (!sub) return;
  const int32_t type = sub->Parent()->GetInternalLookupType();
  const QString kind = type == 3 ? QStringLiteral("base") : type == 4 ? QStringLiteral("mark") : QStringLiteral("ligature");
  const std::vector<TMarkClassDef*> defs = MarkClassesOf(aSub);
  std::vector<TMarkClassDef*> written;
  for (TMarkClassDef* def : defs) {
    // A rule may name only a class already defined in the text.
    if (!def->Written) continue;
    // A feature file gives a mark one class per lookup: a class whose marks
    // an earlier subtable put in another class cannot be said here.
    bool clash = false;
    // For types 3 and 4 SplitClashingMarkClasses has already moved such classes away, so with
    // subtables written in order this catches ligature lookups.
    for (TGlyphContainer* g : def->Marks) {
      auto known = fLookupMarks.find(g);
      if (known != fLookupMarks.end() && known->second != def) clash = true;
    }
    if (clash) {
      AddWarning(QStringLiteral("Lookup \"%1\": subtable %2 gives marks of @%3 another class than an earlier "
                                "subtable and is left out")
                     .arg(sub->Parent()->Name())
                     .arg(sub->Parent()->SubTables().IndexOf(sub) + 1)
                     .arg(def->Name));
      continue;
    }
    for (TGlyphContainer* g : def->Marks) fLookupMarks.emplace(g, def);
    written.push_back(def);
  }
  if (written.empty()) return;
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  for (TGlyphContainer* g : SortedGlyphs(sub->Base())) {
    // A base an earlier subtable covers for a mark class keeps that
    // subtable's anchors for it.
    std::vector<TMarkClassDef*> own;
    // The key joins class and glyph: Id 0 with glyph 37 gives 4294967296 + 37 = 4294967333. A base
    // covered for one mark class can therefore still be written for another one in a later
    // subtable.
    for (TMarkClassDef* def : written)
      if (Cover((int64_t(def->Id) + 1) << 32 | g->GlyphIndex())) own.push_back(def);
    if (own.empty()) continue;
    if (type == 6) {
      // The class with the most components sets the count. With two components for one class and
      // three for another, three are written, and the third names only the second class. A
      // ligature without anchors still gets one.
      int32_t components = 1;
      for (TMarkClassDef* def : own)
        if (TVarAnchorSet* set = anchors.FindAnchorSetBase(g, def->AnchorClass))
          components = std::max(components, set->AnchorsLayers().MaxComponents());
      AddLine(QStringLiteral("pos ligature ") + GlyphName(g));
      IndentInc();
      for (int32_t c = 0; c < components; ++c) {
        if (c > 0) AddLine(QStringLiteral("ligComponent"));
        BeginLine();
        // A class the component has no anchor for is left out; a component
        // with none is a bare <anchor NULL>, the form feaLib writes and reads.
        QStringList parts;
        for (TMarkClassDef* def : own) {
          TVarAnchorSet* set = anchors.FindAnchorSetBase(g, def->AnchorClass);
          if (!set || !set->AnchorsLayers().ContainsAnchor(c)) continue;
          parts << AnchorText(&set->AnchorsLayers(), c) + QStringLiteral(" mark @") + def->Name;
        }
        AddText(parts.isEmpty() ? QStringLiteral("<anchor NULL>") : parts.join(QLatin1Char(' ')));
        // All components form a single statement over several lines, so the semicolon comes only
        // after the last one.
        if (c == components - 1) AddText(QStringLiteral(";"));
        EndLine();
      }
      IndentDec();
      continue;
    }
    BeginLine();
    AddText(QLatin1StringView("pos "));
    AddText(kind);
    AddText(QLatin1Char(' '));
    AddText(GlyphName(g));
    // Tells whether a class contributed an anchor, since a statement that ends right after the
    // glyph name would not be valid.
    bool any = false;
    for (TMarkClassDef* def : own) {
      TVarAnchorSet* set = anchors.FindAnchorSetBase(g, def->AnchorClass);
      if (!set || !set->AnchorsLayers().ContainsAnchor(0)) continue;
      AddText(QLatin1Char(' '));
      AddText(AnchorText(&set->AnchorsLayers(), 0));
      AddText(QLatin1StringView(" mark @"));
      AddText(def->Name);
      any = true;
    }
    // A base without anchors stays covered, as the font has it (a font
    // without the marks of its anchors' classes).
    if (!any) {
      // own cannot be empty here, as such glyphs were skipped above, so a class to name is at
      // hand.
      AddText(QLatin1StringView(" <anchor NULL> mark @"));
      AddText(own.front()->Name);
    }
    AddText(QLatin1Char(';'));
    EndLine();
  }
}

// ---------------------------------------------------------------- contextual

QString TFEADecompiler::ContextClassText(const TGlyphClassReferenceList& aList, int32_t aIndex,
                                         const TClassDefGlyphs& aClassDef) {
  const TGlyphClass* c = aList.Items(aIndex);
  if (c != fFeatureSet->GlyphClasses().Class0()) return ClassReference(c, false);
  // Class 0 stands for every glyph the side's ClassDef lists in no class:
  // spelled out, as a feature file has no such class.
  QStringList names;
  TFontContainer* font = AsFontContainer(fFeatureSet->FontContainer());
  for (int32_t i = 0; font && i < font->Count(); ++i)
    if (!aClassDef.Classed(font->Items(i))) names << GlyphName(font->Items(i));
  return QLatin1Char('[') + names.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// Turns one rule into one statement: backtrack, input with each position marked by an apostrophe
// and followed by its lookup calls, then lookahead. A rule without input is dropped, as there
// would be nothing to mark.
void TFEADecompiler::WriteContextRule(const QString& aKeyword, TAbstractFeatureSetLookupSub* aSub, TContextRule* aRule) {
  if (aRule->Input().Count() == 0) return;
  auto* sub = static_cast<TAbstractContextBaseLookupSub*>(aSub);
  const TGlyphClassReferenceList& back = aRule->BackTrack();
  const TGlyphClassReferenceList& input = aRule->Input();
  const TGlyphClassReferenceList& ahead = aRule->LookAhead();
  // Made here rather than read from the shaper's copy: writing may run beside shaping.
  const TAbstractContextBaseLookupSub::TClassDefs defs =
      aRule->UsesClass0() ? sub->MakeClassDefs() : TAbstractContextBaseLookupSub::TClassDefs{};
  // A rule without calls exists to stop later rules from matching, which a feature file says with
  // "ignore". The test counts the stored calls, so a rule whose calls all prove invalid below is
  // still written without it.
  QString line = aRule->SubstTables().Count() == 0 ? QStringLiteral("ignore ") + aKeyword : aKeyword;
  // Backtrack is stored from the glyph nearest the input outwards, while the text is in reading
  // order. Stored as n, a it must come out as "a n", so the loop runs backwards.
  for (int32_t i = back.Count() - 1; i >= 0; --i) line += QLatin1Char(' ') + ContextClassText(back, i, defs.BackTrack);
  for (int32_t i = 0; i < input.Count(); ++i) {
    line += QLatin1Char(' ') + ContextClassText(input, i, defs.Input) + QLatin1Char('\'');
    // Calls are gathered position by position. With input f i and a call at Sequence 1, the text
    // is "f' i' lookup NAME". Several calls at one position keep their stored order.
    for (const TContextSubstTable* record : aRule->SubstTables())
      if (record->Sequence == i && record->Table) {
        line += QStringLiteral(" lookup ") + LookupName(record->Table);
        if (fContinuations.count(record->Table))
          AddWarning(QStringLiteral("Lookup \"%1\": a rule calls \"%2\", whose marks the feature file splits over "
                                    "several lookups, and reaches only the first")
                         .arg(sub->Parent()->Name(), record->Table->Name()));
      }
  }
  // Starting at -1 lets a first call at position 0 pass. Positions 0, 0, 2 count as ordered, while
  // 0, 2, 1 raises the warning, because the loop above has regrouped them and the result may
  // differ.
  int32_t lastSequence = -1;
  bool ordered = true;
  for (const TContextSubstTable* record : aRule->SubstTables()) {
    ordered = ordered && record->Sequence >= lastSequence;
    lastSequence = record->Sequence;
  }
  if (!ordered)
    AddWarning(QStringLiteral("Lookup \"%1\": a rule calls its lookups out of position order, which a feature file "
                              "writes in position order")
                   .arg(sub->Parent()->Name()));
  // Reports exactly the calls the writing loop passed over. With two input positions, Sequence 0
  // and 1 are valid, and a call at 2 is reported as position 3, counted from one.
  for (const TContextSubstTable* record : aRule->SubstTables())
    if (record->Sequence >= input.Count() || record->Sequence < 0 || !record->Table)
      AddWarning(QStringLiteral("Lookup \"%1\": a rule's call of \"%2\" at position %3 lies outside its input and is "
                                "left out")
                     .arg(sub->Parent()->Name(), record->Table ? record->Table->Name() : QStringLiteral("?"))
                     .arg(record->Sequence + 1));
  for (int32_t i = 0; i < ahead.Count(); ++i) line += QLatin1Char(' ') + ContextClassText(ahead, i, defs.LookAhead);
  AddLine(line + QLatin1Char(';'));
}

// Rules keep their stored order, which matters because the first one that matches wins.
void TFEADecompiler::DecompileContextPos(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  for (TContextRule* rule : static_cast<TAbstractContextBaseLookupSub*>(aSub)->Rules())
    WriteContextRule(QStringLiteral("pos"), aSub, rule);
}

void TFEADecompiler::DecompileContextSubst(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  for (TContextRule* rule : static_cast<TAbstractContextBaseLookupSub*>(aSub)->Rules())
    WriteContextRule(QStringLiteral("sub"), aSub, rule);
}

// ---------------------------------------------------------------- substitution

void TFEADecompiler::DecompileSimpleSubst(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(aSub);
  const int32_t type = sub->Parent()->GetInternalLookupType();
  for (TGSUBSimpleItem* item : sub->Items()) {
    const TGlyphClassReferenceList& input = item->Input();
    const TGlyphClassReferenceList& output = item->Output();
    if (input.Count() == 0) continue;
    if (type == 11 && input.Count() == 1 && output.Count() == 1) {
      // One glyph of the input said twice keeps its first substitute.
      const TGlyphClass* in = input.Items(0);
      const TGlyphClass* out = output.Items(0);
      // Holds positions within the class rather than glyphs, since the position is what finds the
      // matching substitute.
      std::vector<int32_t> fresh;
      for (int32_t i = 0; i < in->GlyphCount(); ++i)
        if (Cover(in->Glyph(i)->GlyphIndex())) fresh.push_back(i);
      if (fresh.empty() || out->GlyphCount() == 0) continue;
      if (int32_t(fresh.size()) == in->GlyphCount()) {
        AddLine(QStringLiteral("sub ") + ClassReference(in, false) + QStringLiteral(" by ") +
                ClassReference(out, false) + QLatin1Char(';'));
        continue;
      }
      // With some glyphs already covered the classes no longer line up, so the rest is written
      // glyph by glyph. For a b c by x y z with b covered, that gives "sub a by x;" and "sub c by
      // z;".
      for (int32_t i : fresh) {
        // When the two sides differ in size, the first output glyph serves for every input glyph.
        const TGlyphContainer* to = AsGlyphContainer(out->Glyph(out->GlyphCount() == in->GlyphCount() ? i : 0));
        AddLine(QStringLiteral("sub %1 by %2;").arg(GlyphName(AsGlyphContainer(in->Glyph(i))), GlyphName(to)));
      }
      continue;
    }
    if (input.Count() == 1 && input.Items(0)->GlyphCount() == 1 &&
        !Cover(input.Items(0)->Glyph(0)->GlyphIndex()))
      continue;
    if (type == 14) {
      // Type 14 rules are told apart by their whole input, so f i and f f i do not shut each other
      // out. The leading -1 is no glyph index and keeps these keys distinct from keys made of
      // glyph indexes alone. The -2 for a real class never reaches the set, since only inputs of
      // single glyphs are entered.
      std::vector<int32_t> key{-1};
      bool plain = true;
      for (const TGlyphClass* c : input) {
        plain = plain && c->GlyphCount() == 1;
        key.push_back(c->GlyphCount() == 1 ? c->Glyph(0)->GlyphIndex() : -2);
      }
      if (plain && !fCovered.insert(key).second) continue;
    }
    QString line = QStringLiteral("sub");
    for (const TGlyphClass* c : input) line += QLatin1Char(' ') + ClassReference(c, false);
    line += QStringLiteral(" by");
    // An empty output removes the glyph, which has to be spelled out as "by NULL".
    if (output.Count() == 0) line += QStringLiteral(" NULL");
    for (const TGlyphClass* c : output) line += QLatin1Char(' ') + ClassReference(c, false);
    AddLine(line + QLatin1Char(';'));
  }
}

// Writes "sub a from [...]" with the alternates in stored order. The order must stay, because an
// application picks an alternate by its number. Only the first input class is used.
void TFEADecompiler::DecompileAlternateSubst(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(aSub);
  for (TGSUBSimpleItem* item : sub->Items()) {
    if (item->Input().Count() == 0 || item->Output().Count() == 0) continue;
    const TGlyphClass* in = item->Input().Items(0);
    // Repeats are filtered for single-glyph inputs only; a class with several glyphs is written
    // without asking Cover.
    if (in->GlyphCount() == 1 && !Cover(in->Glyph(0)->GlyphIndex())) continue;
    QStringList outputs;
    for (const TGlyphClass* c : item->Output()) outputs << ClassReference(c, false);
    AddLine(QStringLiteral("sub ") + ClassReference(in, false) + QStringLiteral(" from [") +
            outputs.join(QLatin1Char(' ')) + QStringLiteral("];"));
  }
}

// The context belongs to the subtable, while the replacements sit in the lookups its rule calls.
// Each replacement becomes its own rsub statement that repeats the full context, so two items give
// two statements with the same surroundings.
void TFEADecompiler::DecompileReverseChainSubst(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  auto* sub = static_cast<TGSUBRevChainingContextLookupSub*>(aSub);
  TContextRule& rule = sub->Rule();
  QString back, ahead;
  // Runs backwards for the same reason as in WriteContextRule. Each class brings its own leading
  // space, so an empty backtrack or lookahead leaves no gap in the line.
  for (int32_t i = rule.BackTrack().Count() - 1; i >= 0; --i)
    back += QLatin1Char(' ') + ClassReference(rule.BackTrack().Items(i), false);
  for (const TGlyphClass* c : rule.LookAhead()) ahead += QLatin1Char(' ') + ClassReference(c, false);
  for (const TContextSubstTable* record : rule.SubstTables()) {
    // A reverse rule replaces one glyph by one glyph, so only called lookups of type 11 can supply
    // its replacements.
    if (!record->Table || record->Table->GetInternalLookupType() != 11) continue;
    for (int32_t s = 0; s < record->Table->SubTables().Count(); ++s) {
      auto* single = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(record->Table->SubTables().Items(s));
      if (!single) continue;
      for (TGSUBSimpleItem* item : single->Items()) {
        if (item->Input().Count() == 0 || item->Output().Count() == 0) continue;
        AddLine(QStringLiteral("rsub") + back + QLatin1Char(' ') + ClassReference(item->Input().Items(0), false) +
                QLatin1Char('\'') + ahead + QStringLiteral(" by ") + ClassReference(item->Output().Items(0), false) +
                QLatin1Char(';'));
      }
    }
  }
}

}  // namespace qm
