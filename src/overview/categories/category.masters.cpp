/*
 * Maps the font's masters, glyph name suffixes and anchor classes onto fixed rows of child
 * categories. Each root creates kDynamicSlots children in its constructor, and its Calculate
 * assigns the current items to them in order. Slots without an item are emptied, and items beyond
 * the last slot are not shown. What a child matches depends on its slot, so the root has to be
 * calculated before its children. Master and anchor slots hold plain pointers into the font's
 * data, which the next Calculate replaces.
 */
#include "overview/categories/category.masters.h"

#include <algorithm>
#include <set>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.h"
#include "layout/featureset.helpers.h"
#include "outline/anchorclasses.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.common.anchors.h"
#include "overview/categories/categories.resultset.h"
#include "variations/variations.masters.h"

namespace qm {

TSlotRootCategory::TSlotRootCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  // The roots' Calculate methods only fill slots and set no count, so there is no number to show.
  Exclude(TCategoryFlag::cfCounter);
}

// ---- masters

TMasterCategory::TMasterCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  Include(TCategoryFlag::cfDoNotLocalize);
}

QString TMasterCategory::Name() const { return FontMaster ? FontMaster->Name() : QString(); }

bool TMasterCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) {
  // An empty slot ends its pass at once.
  if (!FontMaster) aStop = true;
  // The null test comes first so that FindByMaster is never asked about an empty slot.
  return FontMaster && aGlyph.Layers().FindByMaster(FontMaster);
}

TMastersCategory::TMastersCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TSlotRootCategory(aParent, aManager) {
  for (int i = 0; i < kDynamicSlots; ++i) CreateChild<TMasterCategory>(this);
}

void TMastersCategory::Calculate(TFontContainer& aFontContainer) {
  TFontMasters& masters = aFontContainer.FontMasters();
  const bool variable = aFontContainer.IsVariable();
  // Every slot is written on each run, so no pointer from an earlier state remains. With 3
  // masters, slots 0..2 are filled and the rest become null; a font that is not variable clears
  // them all. The cast relies on the constructor creating nothing but TMasterCategory children.
  for (int i = 0; i < SubCategories().Count(); ++i)
    static_cast<TMasterCategory*>(SubCategories()[i])->FontMaster =
        variable && i < masters.Count() ? masters[i] : nullptr;
}

// ---- suffixes

QStringList GlyphNameSuffixes(const QString& aName) {
  // Collects the parts after the first dot: "a.sc.alt" gives "sc" and "alt". A name without a dot
  // gives an empty list, while "a." gives one empty part.
  QStringList parts;
  const int dot = aName.indexOf(QLatin1Char('.'));
  if (dot < 0) return parts;
  const QString text = aName.mid(dot + 1);
  int i = 0;
  const int n = int(text.size());
  // The equal sign matters when the name ends at its first dot: the text is then empty, and the
  // loop still has to run once to add the empty part.
  while (i <= n) {
    QString part;
    if (i < n && text[i] == QLatin1Char('"')) {
      // A quoted part stays whole; "" inside stands for one quote.
      ++i;
      while (i < n) {
        if (text[i] == QLatin1Char('"')) {
          // A doubled quote is content and not the end: "x""y" in quotes yields x"y. A dot inside
          // the quotes does not split, and a quote that is never closed runs to the end of the
          // text.
          if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
            part += QLatin1Char('"');
            i += 2;
            continue;
          }
          // Steps over the closing quote. Characters that follow it directly still join the same
          // part.
          ++i;
          break;
        }
        part += text[i++];
      }
      while (i < n && text[i] != QLatin1Char('.') && text[i].unicode() > 32) part += text[i++];
    } else {
      while (i < n && text[i] != QLatin1Char('.') && text[i].unicode() > 32) part += text[i++];
    }
    parts << part;
    // Blanks and controls end a part; those before the next dot are skipped.
    while (i < n && text[i] != QLatin1Char('.') && text[i].unicode() <= 32) ++i;
    if (i >= n) break;
    ++i;  // the dot
    // The text ended with a dot, so an empty last part is added: "a.b." gives "b" and an empty
    // string.
    if (i == n) {
      parts << QString();
      break;
    }
  }
  return parts;
}

TSuffixCategory::TSuffixCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  Include(TCategoryFlag::cfDoNotLocalize);
}

bool TSuffixCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) {
  // An empty Suffix marks an idle slot, so the pass is stopped at the first glyph.
  if (Suffix.isEmpty()) {
    aStop = true;
    return false;
  }
  // A cheap test that spares names without a dot the parsing and its list.
  if (!aGlyph.Name().contains(QLatin1Char('.'))) return false;
  // Compares whole parts, case-sensitively: "sc" matches "a.sc" and "a.sc.alt" but not "a.scalt".
  return GlyphNameSuffixes(aGlyph.Name()).contains(Suffix);
}

uint64_t TSuffixCategory::GetInputFingerprint(TFontContainer& aFontContainer) {
  // The suffix is mixed in because the root may put another one into this slot, and the names
  // alone would not show that.
  return FingerprintNonZero(FingerprintMix(Manager()->GetGlyphNamesFingerprint(aFontContainer), StringHash(Suffix)));
}

TSuffixRootCategory::TSuffixRootCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TSlotRootCategory(aParent, aManager) {
  for (int i = 0; i < kDynamicSlots; ++i) CreateChild<TSuffixCategory>(this);
}

uint64_t TSuffixRootCategory::GetInputFingerprint(TFontContainer& aFontContainer) {
  return Manager()->GetGlyphNamesFingerprint(aFontContainer);
}

void TSuffixRootCategory::Calculate(TFontContainer& aFontContainer) {
  // Removes duplicates and gives a fixed starting order. The stable sort below keeps that order
  // for suffixes the natural comparison calls equal, so slots do not change places between runs.
  std::set<QString> unique;
  for (int32_t g = 0; g < aFontContainer.Count(); ++g) {
    const QString& name = aFontContainer.Items(g)->Name();
    // These names begin with a dot, so the parser would report "notdef" and "null" as suffixes.
    if (name == QLatin1String(".notdef") || name == QLatin1String(".null")) continue;
    for (const QString& part : GlyphNameSuffixes(name)) unique.insert(part);
  }
  std::vector<QString> suffixes(unique.begin(), unique.end());
  std::stable_sort(suffixes.begin(), suffixes.end(),
                   [](const QString& a, const QString& b) { return NaturalCompareStr(a, b) < 0; });
  // Slots past the last suffix get an empty string, which TSuffixCategory reads as idle: 5
  // suffixes fill slots 0..4.
  for (int i = 0; i < SubCategories().Count(); ++i)
    static_cast<TSuffixCategory*>(SubCategories()[i])->Suffix = size_t(i) < suffixes.size() ? suffixes[size_t(i)] : QString();
}

// ---- anchors

TAnchorTypeCategory::TAnchorTypeCategory(TAbstractCategory* aParent, TCategoryManager* aManager,
                                         TAnchorTypes aAnchorTypes)
    : TExecutableCategory(aParent, aManager), AnchorTypes(aAnchorTypes) {
  Include(TCategoryFlag::cfDoNotLocalize);
}

QString TAnchorTypeCategory::Name() const {
  // Comes before the switch because the base and mark names are asked of the anchor class itself.
  if (!Anchor) return QString();
  switch (AnchorTypes) {
    case TAnchorTypes::atBase: return Anchor->TypeName(false);
    case TAnchorTypes::atMark: return Anchor->TypeName(true);
    case TAnchorTypes::atBoth: return QStringLiteral("Both");
  }
  return QString();
}

bool TAnchorTypeCategory::Qualifies(const TVarAnchorSet& aSet) const {
  switch (AnchorTypes) {
    case TAnchorTypes::atBase: return !aSet.Mark;
    case TAnchorTypes::atMark: return aSet.Mark;
    case TAnchorTypes::atBoth: return true;
  }
  return false;
}

// Counting and listing share this body, so both apply the same test. A null aResultSet means count
// only.
void TAnchorTypeCategory::Run(TResultSet* aResultSet, TFontContainer& aFontContainer) {
  int32_t count = 0;
  // Reset before the null test, so a slot that has lost its anchor class reports 0 and not its
  // former count.
  fCount = 0;
  if (!Anchor) return;
  const TGlyphAnchors& anchors = aFontContainer.FeatureSet().Anchors();
  for (int32_t i = 0; i < anchors.Count(); ++i) {
    TAnchorContainer* container = anchors.Items(i);
    const TVarAnchorSetList& sets = container->VarAnchorSetList();
    // One fitting set is enough, so a container counts once however many sets qualify. A set fits
    // when it belongs to this class, has at least one anchor in use and lies on the wanted side.
    const bool qualifies = std::any_of(sets.begin(), sets.end(), [&](const auto& set) {
      return Anchor && set->AnchorClass == Anchor && set->UsedAnchorCount() > 0 && Qualifies(*set);
    });
    if (!qualifies) continue;
    if (aResultSet && container->Glyph()) TRow::Create(*aResultSet, AsGlyphContainer(container->Glyph()));
    ++count;
  }
  fCount = count;
}

void TAnchorTypeCategory::DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) {
  Run(&aResultSet, aFontContainer);
}

void TAnchorTypeCategory::Calculate(TFontContainer& aFontContainer) { Run(nullptr, aFontContainer); }

uint64_t TAnchorTypeCategory::GetInputFingerprint(TFontContainer& aFontContainer) {
  // The type is part of the value because the base and mark children of one TAnchorCategory share
  // the same anchor data and class, and would otherwise get equal fingerprints.
  return FingerprintNonZero(FingerprintMix(FingerprintMix(Manager()->GetAnchorsDataFingerprint(aFontContainer), FingerprintIdentity(Anchor)),
                                uint64_t(AnchorTypes)));
}

TAnchorCategory::TAnchorCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TAnchorTypeCategory(aParent, aManager, TAnchorTypes::atBoth) {
  // The category itself stands for both sides, and these two children narrow the same class to its
  // base or its mark side.
  AnchorTypeCategory2 = CreateChild<TAnchorTypeCategory>(this, TAnchorTypes::atBase);
  AnchorTypeCategory3 = CreateChild<TAnchorTypeCategory>(this, TAnchorTypes::atMark);
}

QString TAnchorCategory::Name() const { return Anchor ? Anchor->Name() : QString(); }

bool TAnchorCategory::Qualifies(const TVarAnchorSet&) const { return true; }

uint64_t TAnchorCategory::GetInputFingerprint(TFontContainer& aFontContainer) {
  // Leaves the type out, since the constructor fixes it to atBoth.
  return FingerprintNonZero(FingerprintMix(Manager()->GetAnchorsDataFingerprint(aFontContainer), FingerprintIdentity(Anchor)));
}

// The children hold their own copies of the pointer. Change the class through this method and not
// through the field, or they would go on matching the former class. Null empties all three.
void TAnchorCategory::SetAnchor(TAnchorClass* aAnchor) {
  Anchor = aAnchor;
  AnchorTypeCategory2->Anchor = aAnchor;
  AnchorTypeCategory3->Anchor = aAnchor;
}

TAnchorRootCategory::TAnchorRootCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TSlotRootCategory(aParent, aManager) {
  for (int i = 0; i < kDynamicSlots; ++i) CreateChild<TAnchorCategory>(this);
}

uint64_t TAnchorRootCategory::GetInputFingerprint(TFontContainer& aFontContainer) {
  return Manager()->GetAnchorClassesFingerprint(aFontContainer);
}

void TAnchorRootCategory::Calculate(TFontContainer& aFontContainer) {
  TAnchorClassList& classes = aFontContainer.FeatureSet().AnchorClasses();
  // Sorts a copy of the pointers, so the font's own list keeps its order.
  std::vector<TAnchorClass*> sorted(classes.begin(), classes.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](TAnchorClass* a, TAnchorClass* b) { return NaturalCompareStr(a->Name(), b->Name()) < 0; });
  for (int i = 0; i < SubCategories().Count(); ++i) {
    auto* slot = static_cast<TAnchorCategory*>(SubCategories()[i]);
    // Slot 0 is reserved for the entry/exit class, which moves the sorted classes up by one: slot
    // i takes sorted[i - 1]. With 2 classes, slots 1 and 2 are filled and slot 3 gets null,
    // because 3 <= 2 is false.
    if (i == 0)
      slot->SetAnchor(&classes.EntryExitClass());
    else
      slot->SetAnchor(size_t(i) <= sorted.size() ? sorted[size_t(i - 1)] : nullptr);
  }
}

}  // namespace qm
