/*
 * Trims and unifies an OpenType feature set: it deletes empty or unreferenced features, lookups,
 * languages, scripts and glyph classes, folds duplicate features together and merges anchor
 * classes whose anchors agree. The entry points near the end each run such steps in a fixed order
 * inside a TSetUpdate bracket, and every step works on the one set behind fFeatureSet. Order
 * matters, because removing an inner part, such as a lookup, can leave the part around it empty
 * for a later step. Anchor merging uses TAnchorClassIndex to answer questions about pairs of
 * classes quickly, and that index has to follow each merge or be built again.
 */
#include "layout/featureset.optimizer.h"

#include <QRegularExpression>

#include <array>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "outline/anchorclasses.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "outline/otlf.common.anchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "variations/variations.masters.h"

#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otspec.tagstrings.h"
#include "outline/glyphanchors.h"

namespace qm {

namespace {

// Runs a step sequence inside one update bracket, closed on every way out.
class TSetUpdate {
 public:
  // Declared as the first local of an entry point, so its destructor runs after the last step,
  // also when a step throws.
  explicit TSetUpdate(TOpenTypeFeatureSet* aSet) : fSet(aSet) { fSet->BeginUpdate(); }
  ~TSetUpdate() {
    try {
      fSet->EndUpdate();
    } catch (...) {
      // The bracket's end recounts references; a failure there must not
      // leave a destructor.
    }
  }

 private:
  TOpenTypeFeatureSet* fSet;
};

// After compiling and after loading, CleanClasses gets these flags just before
// DeleteEmptyGlyphClasses removes what is empty.
constexpr TGlyphClassCleanFlags kCleanSingleAndEmpty{TGlyphClassCleanFlag::gcfSingleOnly,
                                                     TGlyphClassCleanFlag::gcfEmpty};

}  // namespace

void TOpenTypeFeatureSetOptimizer::DeleteInternalTags() {
  // The doomed languages are gathered first, because deleting one inside the range loops would
  // change the list being iterated.
  std::vector<TOpenTypeFeatureLanguage*> languages;
  for (TOpenTypeFeatureScript* script : fFeatureSet->Scripts())
    for (TOpenTypeFeatureLanguage* language : script->Languages())
      if (IsZDigitsTag(language->Tag().Signature)) languages.push_back(language);
  for (auto it = languages.rbegin(); it != languages.rend(); ++it) fFeatureSet->DeleteLanguage(*it);
  TOpenTypeFeatureList& features = fFeatureSet->Features();
  // Counting down keeps the indexes still to be visited valid while DeleteFeature shortens the
  // list.
  for (int32_t i = features.Count() - 1; i >= 0; --i)
    if (IsZDigitsTag(features.Items(i)->Tag().Signature)) fFeatureSet->DeleteFeature(features.Items(i));
}

// A feature without lookups survives if a variation uses it, or if it is a "size" feature backed
// by parameters. Those may sit in the set's optical size record or in the feature's own parameter
// stream, and either one is enough.
void TOpenTypeFeatureSetOptimizer::DeleteEmptyFeatures() {
  const bool designSize = fFeatureSet->FeatureParams().OTLFFeatureParamOpticalSize().IncludesContent();
  TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (int32_t i = features.Count() - 1; i >= 0; --i) {
    TOpenTypeFeature* feature = features.Items(i);
    if (!feature->Empty() || fFeatureSet->Variations().FeatureInUse(feature)) continue;
    // A set split off for writing has no parameters of its own; its size
    // feature carries them in its table.
    if (feature->Tag() == FeatureTag("size") && (designSize || feature->FeatureParams().Size() > 0)) continue;
    fFeatureSet->DeleteFeature(feature);
  }
}

void TOpenTypeFeatureSetOptimizer::DeleteUnreferencedFeatures() {
  // The loop trusts RefCount, so the counters must be refreshed first; earlier steps may have
  // changed who refers to what.
  fFeatureSet->UpdateReferenceCounters();
  TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (int32_t i = features.Count() - 1; i >= 0; --i)
    if (features.Items(i)->RefCount() == 0) fFeatureSet->DeleteFeature(features.Items(i));
}

void TOpenTypeFeatureSetOptimizer::DeleteUselessVariations() {
  TOpenTypeFeatureVariationList& variations = fFeatureSet->Variations();
  for (int32_t i = variations.Count() - 1; i >= 0; --i)
    if (variations.Items(i)->Substitutions().Useless()) fFeatureSet->DeleteVariation(variations.Items(i));
}

// Works from the end so that the later feature of a matching pair goes. With features 0, 1 and 2
// all alike, 2 is folded into 1, then 1 into 0, and only 0 is left.
void TOpenTypeFeatureSetOptimizer::OptimizeDuplicateFeatures() {
  TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (int32_t i = features.Count() - 1; i >= 1; --i) {
    // Removing one feature per round keeps i in range; this guard covers a round that shortened
    // the list further.
    if (i >= features.Count()) continue;
    TOpenTypeFeature* feature = features.Items(i);
    for (int32_t j = i - 1; j >= 0; --j) {
      TOpenTypeFeature* earlier = features.Items(j);
      // Matching is not sufficient: the variations must also allow the earlier feature to stand in
      // for the later one.
      if (!earlier->Matches(feature) || !fFeatureSet->Variations().CanReplaceFeature(feature, earlier)) continue;
      LogText(QStringLiteral("OptimizeDuplicateFeatures found, removing ") + feature->Name());
      // References move to the earlier feature before the duplicate is deleted, so its users keep
      // the feature instead of losing it.
      fFeatureSet->ReplaceFeature(feature, earlier);
      fFeatureSet->DeleteFeature(feature);
      // The feature no longer exists, so the inner loop must not compare it with further
      // candidates.
      break;
    }
  }
}

// Cleans from the inside out: unused features and lookups, then empty subtables and lookups, then
// whatever around them became empty, and the glyph classes last, since only the surviving lookups
// should keep a class alive.
void TOpenTypeFeatureSetOptimizer::DeleteUnreferenced() {
  // Both loops below read the counters filled here.
  fFeatureSet->UpdateReferenceCounters();
  TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (int32_t i = features.Count() - 1; i >= 0; --i)
    if (features.Items(i)->RefCount() == 0) fFeatureSet->DeleteFeature(features.Items(i));
  TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
  for (int32_t i = lookups.Count() - 1; i >= 0; --i)
    if (lookups.Items(i)->RefCount() == 0) {
      // The name is logged before the deletion, while the lookup can still be asked for it.
      LogText(QStringLiteral("DeleteUnreferenced Lookups found, removing %1 %2").arg(i).arg(lookups.Items(i)->Name()));
      fFeatureSet->DeleteLookup(lookups.Items(i));
    }
  // Subtables go before DeleteEmptyLookups, because a lookup may become empty only once its empty
  // subtables are gone.
  lookups.DeleteEmptySubTables();
  fFeatureSet->Optimize();
  lookups.DeleteEmptyLookups();
  DeleteUselessVariations();
  // Features that lost their last lookup above are caught here; languages and then scripts follow,
  // each able to become empty through the step before.
  DeleteEmptyFeatures();
  fFeatureSet->Scripts().DeleteEmptyLanguages();
  fFeatureSet->Scripts().DeleteEmptyScripts();
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // Class counters are separate from the ones refreshed at the top. They are cleared and counted
  // again from the remaining lookups, so a class used only by a deleted lookup ends at zero.
  classes.ClearReferences();
  lookups.ReferenceClasses(true);
  for (int32_t i = classes.Count() - 1; i >= 0; --i)
    if (classes.Items(i)->RefCount() == 0) classes.RemoveUnreferenced(classes.Items(i));
}

namespace {

// Both ends are part of the range.
struct TScriptRange {
  int32_t First;
  int32_t Last;
};

struct TAnchorScript {
  const char* Tag;
  std::initializer_list<TScriptRange> Ranges;
};

// Order decides ties: when two scripts have equally many bases, DerivedAnchorClassName takes the
// one listed first.
const TAnchorScript kAnchorScripts[] = {
    {"latn", {{0x0041, 0x024F}, {0x1E00, 0x1EFF}}},
    {"grek", {{0x0370, 0x03FF}}},
    {"cyrl", {{0x0400, 0x052F}, {0x2DE0, 0x2DFF}}},
    {"hebr", {{0x0590, 0x05FF}}},
    {"arab", {{0x0600, 0x06FF}, {0x0750, 0x077F}, {0x08A0, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}}},
    {"thai", {{0x0E00, 0x0E7F}}},
    {"deva", {{0x0900, 0x097F}}},
};

struct TMarkName {
  std::initializer_list<int32_t> CodePoints;
  const char* Name;
};

// Tested in order; the last match wins.
const TMarkName kMarkNames[] = {
    {{0x0326}, "bottom"},
    {{0x031B}, "horn"},
    {{0x0327}, "cedilla"},
    {{0x0328}, "ogonek"},
    {{0x0315}, "caronslovak"},
    {{0x0309}, "hook"},
    {{0x0338}, "center"},
    {{0x0335}, "stroke"},
    {{0x064B, 0x064C, 0x064E, 0x064F, 0x0651, 0x0652, 0x0653, 0x0654, 0x0670}, "top-arab"},
    {{0x064D, 0x0650, 0x0655, 0x0656}, "bottom-arab"},
    {{0x05BF}, "top-hebr"},
    {{0x05B9, 0x05BA, 0x05C2}, "topleft-hebr"},
    {{0x05C1}, "topright-hebr"},
    {{0x05BC}, "center-hebr"},
    {{0x05B0, 0x05C7}, "bottom-hebr"},
    {{0x0591, 0x05AD}, "bottomleft-hebr"},
    {{0x0B82, 0x0BCD}, "top-tml2"},
    {{0x10EAB, 0x10EAC}, "top-yezi"},
};

// The same anchors on every master either set has: sets equal on the
// default master alone would still place marks apart in a variable font.
bool SameAnchors(const TVarAnchorSet& aFirst, const TVarAnchorSet& aSecond) {
  // Tests one direction only: each layer of aLayers needs a layer of the same master in aOther
  // with matching anchors. Extra layers in aOther go unnoticed.
  auto within = [](const TVarAnchorLayers& aLayers, const TVarAnchorLayers& aOther) {
    for (int32_t i = 0; i < aLayers.Count(); ++i) {
      const TVarAnchorLayerPrimary* layer = aLayers.Items(i);
      const TVarAnchorLayerPrimary* other = aOther.FindByLayer(layer->Master);
      if (!other || !layer->Anchors().Matches(other->Anchors())) return false;
    }
    return true;
  };
  // Both directions are needed. If the first set has master A and the second has A and B, the
  // first lies within the second, but the reverse test fails at B.
  return within(aFirst.AnchorsLayers(), aSecond.AnchorsLayers()) &&
         within(aSecond.AnchorsLayers(), aFirst.AnchorsLayers());
}

}  // namespace

// One code point is enough: the result is true as soon as one of them maps to a glyph with a mark
// anchor of the class. Without a font no code point can be resolved, so the answer is false.
bool TOpenTypeFeatureSetOptimizer::HasMarkAnchor(std::initializer_list<int32_t> aCodePoints,
                                                 const TAnchorClass* aClass) const {
  TFontCore* font = fFeatureSet->FontContainer();
  if (!font) return false;
  for (int32_t codePoint : aCodePoints) {
    TGlyphCore* glyph = nullptr;
    if (font->GlyphByCodepoint(codePoint, glyph) && glyph &&
        fFeatureSet->Anchors().FindAnchor(glyph, aClass, true, 0, nullptr))
      return true;
  }
  return false;
}

// Counts each container once if it holds a base-side set of the class, however many sets it lists.
int32_t TOpenTypeFeatureSetOptimizer::BaseCount(const TAnchorClass* aClass) const {
  const TGlyphAnchors& anchors = fFeatureSet->Anchors();
  int32_t count = 0;
  for (int32_t i = 0; i < anchors.Count(); ++i)
    if (anchors.Items(i)->VarAnchorSetList().FindAnchorSet(aClass, false)) ++count;
  return count;
}

// Per anchor class and side (base, mark), the glyph anchor containers that
// hold a set of it, in container order, each with the set a look-up by
// class and side finds (the first) and its place in the container's list.
struct TOpenTypeFeatureSetOptimizer::TAnchorClassIndex {
  // Container is the position in the glyph anchors and Place the position in that container's set
  // list. Set points into the live anchors, so an entry is valid only as long as those lists are
  // not rearranged.
  struct TEntry {
    int32_t Container;
    int32_t Place;
    const TVarAnchorSet* Set;
    const TGlyphCore* Glyph;
  };
  using TSides = std::array<std::vector<TEntry>, 2>;

  // Containers are visited in ascending order, so every entry vector is sorted by Container. The
  // paired walks in CanMergeAnchorClasses and Merge depend on that order.
  TAnchorClassIndex(const TGlyphAnchors& aAnchors, const TOpenTypeFeatureSet& aFeatureSet) {
    IndexAskedGlyphs(aFeatureSet);
    for (int32_t i = 0; i < aAnchors.Count(); ++i) {
      const TVarAnchorSetList& sets = aAnchors.Items(i)->VarAnchorSetList();
      const TGlyphCore* glyph = aAnchors.Items(i)->Glyph();
      for (int32_t p = 0; p < sets.Count(); ++p) {
        const TVarAnchorSet* set = sets.Items(p);
        // Glyphs mostly list the classes in the same order: the last class's
        // entry is asked first.
        if (set->AnchorClass != fLastClass) {
          fLastClass = set->AnchorClass;
          // The cached pointer survives later insertions, since an unordered_map does not move its
          // elements when it rehashes.
          fLast = &fByClass[fLastClass];
        }
        std::vector<TEntry>& entries = (*fLast)[set->Mark ? 1 : 0];
        // Containers arrive in order, so looking at the last entry is enough to spot a repeat. If
        // container 4 lists the class on one side at places 0 and 3, place 0 is kept and the index
        // is marked as holding duplicates.
        if (entries.empty() || entries.back().Container != i)
          entries.push_back({i, p, set, glyph});
        else
          fDuplicates = true;
      }
    }
  }

  // Some attachment subtable looks up the glyph's anchor of the class on
  // that side: a set it gains there adds a pair the font did not have.
  bool Asked(const TAnchorClass* aClass, int aSide, const TGlyphCore* aGlyph) const {
    const auto found = fAsked.find(aClass);
    return found != fAsked.end() && found->second[size_t(aSide)].count(aGlyph) > 0;
  }

  const std::vector<TEntry>& Entries(const TAnchorClass* aClass, int aSide) const {
    // Gives callers an empty vector to refer to when the class has no sets at all.
    static const std::vector<TEntry> kNone;
    const auto found = fByClass.find(aClass);
    return found == fByClass.end() ? kNone : found->second[size_t(aSide)];
  }

  // After the glyph anchors replaced aFrom by aInto: a glyph with sets of
  // both on a side keeps the later one of its list. False when the index
  // cannot follow (a glyph held two sets of one class and side, of which
  // the replacement keeps the last): it must be made again.
  bool Merge(const TAnchorClass* aFrom, const TAnchorClass* aInto) {
    if (fDuplicates) return false;
    if (const auto asked = fAsked.find(aFrom); asked != fAsked.end()) {
      TAskedSides& into = fAsked[aInto];
      for (size_t side = 0; side < 2; ++side) into[side].insert(asked->second[side].begin(), asked->second[side].end());
      fAsked.erase(aFrom);
    }
    // The insertion comes before the look-up below, because a rehash would invalidate an iterator
    // while this reference stays good.
    TSides& into = fByClass[aInto];
    const auto from = fByClass.find(aFrom);
    if (from == fByClass.end()) return true;
    for (size_t side = 0; side < 2; ++side) {
      const std::vector<TEntry>& a = into[side];
      const std::vector<TEntry>& b = from->second[side];
      std::vector<TEntry> merged;
      merged.reserve(a.size() + b.size());
      auto x = a.begin(), y = b.begin();
      // A merge of two sorted lists: containers 1 and 4 with containers 2 and 4 give 1, 2 and 4,
      // so the result is sorted again for the next walk.
      while (x != a.end() || y != b.end()) {
        if (y == b.end() || (x != a.end() && x->Container < y->Container)) {
          merged.push_back(*x++);
        } else if (x == a.end() || y->Container < x->Container) {
          merged.push_back(*y++);
        } else {
          // Both classes have a set in this container, and the one with the higher Place is the
          // one the glyph keeps.
          merged.push_back(x->Place > y->Place ? *x : *y);
          ++x;
          ++y;
        }
      }
      // a refers to this very vector, so it may be overwritten only after the walk is finished.
      into[side] = std::move(merged);
    }
    fByClass.erase(from);
    // fLast may point into the element just erased, so the cached pair is dropped.
    fLastClass = nullptr;
    return true;
  }

 private:
  using TAskedSides = std::array<std::unordered_set<const TGlyphCore*>, 2>;

  // Base side: every base (ligature, first mark) of a subtable for each
  // anchor class its pairs name; mark side: the marks of each pair.
  void IndexAskedGlyphs(const TOpenTypeFeatureSet& aFeatureSet) {
    for (const TAbstractFeatureSetLookup* lookup : aFeatureSet.Lookups())
      for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
        // Lookups of other kinds have subtables that fail this cast and are skipped.
        const auto* sub = dynamic_cast<const TGPOSMarkToXXXLookupSub*>(lookup->SubTables().Items(s));
        if (!sub) continue;
        for (const auto& pair : sub->Pairs()) {
          if (!pair->AnchorClass()) continue;
          // A pair without a mark class still asks for its bases, because the two sides are filled
          // independently.
          TAskedSides& asked = fAsked[pair->AnchorClass()];
          for (const TGlyphClass* bases : sub->Base())
            if (bases) asked[0].insert(bases->Glyphs().begin(), bases->Glyphs().end());
          if (const TGlyphClass* marks = pair->MarkClass())
            asked[1].insert(marks->Glyphs().begin(), marks->Glyphs().end());
        }
      }
  }

  std::unordered_map<const TAnchorClass*, TAskedSides> fAsked;
  std::unordered_map<const TAnchorClass*, TSides> fByClass;
  const TAnchorClass* fLastClass = nullptr;
  TSides* fLast = nullptr;
  bool fDuplicates = false;
};

// Builds a fresh index for this single question; MergeAnchorClasses keeps one index across its
// many pairs instead.
bool TOpenTypeFeatureSetOptimizer::CanMergeAnchorClasses(TAnchorClass* aFrom, TAnchorClass* aInto) {
  return CanMergeAnchorClasses(aFrom, aInto, TAnchorClassIndex(fFeatureSet->Anchors(), *fFeatureSet));
}

// A true result means the glyph anchors have already been moved, so this is more than a test. The
// caller still has to update its index, the lookups and the class list.
bool TOpenTypeFeatureSetOptimizer::CanMergeAnchorClasses(TAnchorClass* aFrom, TAnchorClass* aInto,
                                                         const TAnchorClassIndex& aIndex) {
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  const TAnchorClass* cursive = &anchors.Classes().EntryExitClass();
  if (aFrom == aInto || aFrom == cursive || aInto == cursive) return false;
  int32_t counts[2] = {0, 0}, matching[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    // The glyphs with both sets, walked together in container order.
    const auto& into = aIndex.Entries(aInto, side);
    const auto& from = aIndex.Entries(aFrom, side);
    // The share is measured against aInto alone, so swapping the two classes can change the
    // outcome.
    counts[side] = int32_t(into.size());
    auto f = from.begin();
    auto i = into.begin();
    while (i != into.end() || f != from.end()) {
      if (f == from.end() || (i != into.end() && i->Container < f->Container)) {
        // Only aInto's set: a subtable of aFrom would find it after the merge.
        if (aIndex.Asked(aFrom, side, i->Glyph)) return false;
        ++i;
      } else if (i == into.end() || f->Container < i->Container) {
        // The mirror case: a subtable of aInto would newly find the anchor that only aFrom has
        // here.
        if (aIndex.Asked(aInto, side, f->Glyph)) return false;
        ++f;
      } else {
        // One shared glyph with differing anchors rules out the merge, however many others agree.
        if (!SameAnchors(*f->Set, *i->Set)) return false;
        ++matching[side];
        ++i;
        ++f;
      }
    }
  }
  // A side without shared glyphs proves nothing: an empty mark side must
  // not let any shared base through.
  auto enough = [&](int aSide) { return matching[aSide] > 0 && matching[aSide] >= 0.1 * counts[aSide]; };
  // One side is enough. If aInto has 60 bases, 7 matching ones reach the tenth that is required
  // and 5 do not, but the mark side may still qualify.
  if (!enough(0) && !enough(1)) return false;
  anchors.ReplaceAnchorClass(aFrom, aInto);
  return true;
}

QString TOpenTypeFeatureSetOptimizer::DerivedAnchorClassName(const TAnchorClass* aClass, const QString& aName) const {
  // The script most of the class's base glyphs are written in.
  int32_t counts[std::size(kAnchorScripts)] = {};
  const TGlyphAnchors& anchors = fFeatureSet->Anchors();
  for (int32_t i = 0; i < anchors.Count(); ++i) {
    const TAnchorContainer* container = anchors.Items(i);
    // Only base-side glyphs vote on the script; containers without a glyph have no code point to
    // offer.
    if (!container->VarAnchorSetList().FindAnchorSet(aClass, false) || !container->Glyph()) continue;
    const int32_t codePoint = container->Glyph()->FirstCodePoint();
    for (size_t s = 0; s < std::size(kAnchorScripts); ++s)
      for (const TScriptRange& r : kAnchorScripts[s].Ranges)
        if (codePoint >= r.First && codePoint <= r.Last) ++counts[s];
  }
  int32_t best = -1;
  for (size_t s = 0; s < std::size(kAnchorScripts); ++s)
    if (counts[s] > 0 && (best < 0 || counts[s] > counts[best])) best = int32_t(s);
  QString stem = aName;
  // Matches a hyphen and two to four lower-case letters or digits at the end. It keeps suffixes
  // from piling up: "top-latn" for a Greek class becomes "top-grek" and not "top-latn-grek".
  static const QRegularExpression kScriptSuffix(QStringLiteral("^(.+)-([a-z][a-z0-9]{1,3})$"));
  if (const QRegularExpressionMatch m = kScriptSuffix.match(aName); m.hasMatch() && !m.captured(1).isEmpty())
    stem = aName.left(aName.lastIndexOf(QLatin1Char('-')));
  // Without a recognised script the full name is kept, suffix included.
  const QString base = best >= 0 ? stem + QLatin1Char('-') + QString::fromLatin1(kAnchorScripts[best].Tag) : aName;
  QString candidate = base;
  const TAnchorClassList& classes = anchors.Classes();
  // Numbering starts at 2: if "top-latn" is taken, "top-latn2" is tried, then "top-latn3".
  for (int32_t counter = 2; classes.FindClass(candidate); ++counter) candidate = base + QString::number(counter);
  return candidate;
}

void TOpenTypeFeatureSetOptimizer::ApplyAnchorClassName(TAnchorClass* aClass, const QString& aName) {
  // An empty name means that no known mark uses the class, so its present name stays.
  if (aName.isEmpty()) return;
  TAnchorClass* holder = fFeatureSet->Anchors().Classes().FindClass(aName);
  if (holder == aClass) return;
  if (!holder) {
    aClass->SetName(aName);
    return;
  }
  // On equal counts the present holder keeps the name. With 10 bases against 12, the holder gives
  // it up.
  if (BaseCount(holder) < BaseCount(aClass)) {
    // The holder is renamed first, which frees the name for aClass. While it still holds "top", a
    // holder without a known script gets "top2" and cannot be given "top" again.
    holder->SetName(DerivedAnchorClassName(holder, aName));
    aClass->SetName(aName);
  } else {
    aClass->SetName(DerivedAnchorClassName(aClass, aName));
  }
}

void TOpenTypeFeatureSetOptimizer::MergeAnchorClasses() {
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  TAnchorClassList& classes = anchors.Classes();
  // Must precede the index, which stores container and list positions that compacting could
  // change.
  anchors.CompactAll();
  // Follows each merge, which moves sets between classes.
  std::optional<TAnchorClassIndex> index;
  // The later class i absorbs the earlier class j. Removing j shifts the survivor to i - 1,
  // exactly where the next round looks, so it is tested against the remaining earlier classes
  // again.
  for (int32_t i = classes.Count() - 1; i >= 1; --i) {
    for (int32_t j = i - 1; j >= 0 && i < classes.Count(); --j) {
      TAnchorClass* into = classes.Items(i);
      TAnchorClass* from = classes.Items(j);
      // Built on first need and again after a merge that the index could not follow.
      if (!index) index.emplace(anchors, *fFeatureSet);
      if (!CanMergeAnchorClasses(from, into, *index)) continue;
      if (!index->Merge(from, into)) index.reset();
      fFeatureSet->ReplaceAnchorClass(from, into);
      QString name;
      if (HasMarkAnchor({0x0301}, into)) name = QStringLiteral("top");
      // Tested second, so a class used by both marks ends up as "bottom".
      if (HasMarkAnchor({0x0323}, into)) name = QStringLiteral("bottom");
      ApplyAnchorClassName(into, name);
      // The glyph anchors hold no set of the class any more and stay as
      // compact as they were made above: only the lookups and the class
      // list still name it, where deleting it would compact every glyph's
      // anchors again.
      fFeatureSet->RemoveAnchorClass(from);
      classes.Remove(from);
      break;
    }
  }
  // Runs over all classes, including those that never merged, with a wider choice of marks than
  // the naming during the merge.
  for (int32_t i = 0; i < classes.Count(); ++i) {
    TAnchorClass* c = classes.Items(i);
    QString name;
    if (HasMarkAnchor({0x0301, 0x030C, 0x030F, 0x0312}, c)) name = QStringLiteral("top");
    if (HasMarkAnchor({0x0323, 0x0347, 0x035F}, c)) name = QStringLiteral("bottom");
    ApplyAnchorClassName(c, name);
  }
  for (int32_t i = 0; i < classes.Count(); ++i) {
    TAnchorClass* c = classes.Items(i);
    // The two main names are settled by the pass above, and more specific marks must not replace
    // them.
    if (c->Name() == QLatin1String("top") || c->Name() == QLatin1String("bottom")) continue;
    QString name;
    for (const TMarkName& mark : kMarkNames)
      if (HasMarkAnchor(mark.CodePoints, c)) name = QString::fromLatin1(mark.Name);
    ApplyAnchorClassName(c, name);
  }
}

void TOpenTypeFeatureSetOptimizer::OptimizeAfterFontCompile() {
  TSetUpdate update(fFeatureSet);
  // Internal tags go first, and empty lookups before empty features. Compacting the anchors is a
  // step of its own here; the sequence after loading gets it from MergeAnchorClasses.
  DeleteInternalTags();
  fFeatureSet->Lookups().DeleteEmptyLookups();
  DeleteEmptyFeatures();
  OptimizeDuplicateFeatures();
  fFeatureSet->Variations().PrepareForFontSave();
  fFeatureSet->Anchors().CompactAll();
  fFeatureSet->CreatePrettyNamesEx(false, false);
  fFeatureSet->GlyphClasses().CleanClasses(kCleanSingleAndEmpty);
  fFeatureSet->DeleteEmptyGlyphClasses();
}

void TOpenTypeFeatureSetOptimizer::OptimizeAfterFontLoad() {
  TSetUpdate update(fFeatureSet);
  DeleteInternalTags();
  fFeatureSet->Lookups().DeleteEmptyLookups();
  DeleteEmptyFeatures();
  // Follows the feature clean-up, so that a language whose features have all gone is removed, and
  // after it a script left without languages.
  fFeatureSet->Scripts().DeleteEmptyLanguages();
  fFeatureSet->Scripts().DeleteEmptyScripts();
  OptimizeDuplicateFeatures();
  fFeatureSet->Variations().PrepareForFontSave();
  MergeAnchorClasses();
  fFeatureSet->CreatePrettyNamesEx(false, false);
  fFeatureSet->GlyphClasses().CleanClasses(kCleanSingleAndEmpty);
  fFeatureSet->DeleteEmptyGlyphClasses();
}

void TOpenTypeFeatureSetOptimizer::PrepareReverseChainingLookups() {
  for (TAbstractFeatureSetLookup* lookup : fFeatureSet->Lookups())
    if (auto* reverse = dynamic_cast<TGSUBRevChainingContextLookup*>(lookup)) reverse->SaveToInternalStream();
}

void TOpenTypeFeatureSetOptimizer::OptimizeBeforeSplit() {
  TSetUpdate update(fFeatureSet);
  PrepareReverseChainingLookups();
  // Folding duplicates first moves their references to the earlier feature before
  // DeleteUnreferenced recounts.
  OptimizeDuplicateFeatures();
  DeleteUnreferenced();
  // Logged just before the bracket closes: EndUpdate itself runs in the destructor of update.
  LogText(QStringLiteral("OptimizeBeforeSplit -> fFeatureSet.EndUpdate"));
}

void TOpenTypeFeatureSetOptimizer::OptimizeForSave() {
  TSetUpdate update(fFeatureSet);
  // Works on features only; lookups, languages and glyph classes are not cleaned by these steps.
  DeleteEmptyFeatures();
  DeleteUnreferencedFeatures();
  OptimizeDuplicateFeatures();
}

void TOpenTypeFeatureSetOptimizer::OptimizeGeneric() {
  TSetUpdate update(fFeatureSet);
  DeleteUnreferenced();
}

void TOpenTypeFeatureSet::PrepareAfterLoad() {
  // A temporary helper that points back to this set without owning it, so it can end with the
  // call.
  TOpenTypeFeatureSetOptimizer optimizer(this);
  optimizer.OptimizeAfterFontLoad();
}

}  // namespace qm
