#pragma once
// Clears the feature set of debris at the moments it asks for: after feature
// code was compiled, after a font was loaded, before the set is split for
// export, before it is saved, and in a general clean-up. Each entry point is
// a fixed sequence of steps inside one update bracket of the set.
#include <QString>

#include "foundation/utils.exceptions.h"

namespace qm {

class TAnchorClass;
class TOpenTypeFeatureSet;

class TOpenTypeFeatureSetOptimizer : public TObjectEx {
  QM_OBJECTEX(TOpenTypeFeatureSetOptimizer, Exception)

 public:
  explicit TOpenTypeFeatureSetOptimizer(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}

  void OptimizeAfterFontCompile();
  void OptimizeAfterFontLoad();
  void OptimizeBeforeSplit();
  void OptimizeForSave();
  void OptimizeGeneric();

  // The steps, public for the entry points' callers and tests.
  // Languages and features tagged "z" and three digits.
  void DeleteInternalTags();
  // Features without lookups, unless a variation uses them or they are a
  // "size" feature while the set has a design size.
  void DeleteEmptyFeatures();
  void DeleteUnreferencedFeatures();
  void DeleteUselessVariations();
  // Of features with the same tag and lookups the earliest stays.
  void OptimizeDuplicateFeatures();
  // Unused features, lookups, empty subtables, languages, scripts and classes.
  void DeleteUnreferenced();
  // After a font load: anchor classes that describe one attachment merge,
  // and classes are named after the marks that use them.
  void MergeAnchorClasses();
  // Moves aFrom's glyph anchors to aInto when the two agree wherever both
  // exist (on every master) and share enough glyphs, and no attachment
  // subtable of either class would find an anchor of the other where its
  // own class has none: the merge adds no pair. Never the entry/exit class.
  bool CanMergeAnchorClasses(TAnchorClass* aFrom, TAnchorClass* aInto);
  // Names the class, or gives the busier holder of the name precedence and
  // the other a name derived from its bases' script.
  void ApplyAnchorClassName(TAnchorClass* aClass, const QString& aName);
  QString DerivedAnchorClassName(const TAnchorClass* aClass, const QString& aName) const;
  int32_t BaseCount(const TAnchorClass* aClass) const;
  // Before export: reverse chaining subtables flatten their substitutions.
  void PrepareReverseChainingLookups();

 private:
  struct TAnchorClassIndex;
  // The same, over an index of the glyph anchors made before: the merge
  // asks about every pair of classes, and each question walked every glyph.
  bool CanMergeAnchorClasses(TAnchorClass* aFrom, TAnchorClass* aInto, const TAnchorClassIndex& aIndex);
  bool HasMarkAnchor(std::initializer_list<int32_t> aCodePoints, const TAnchorClass* aClass) const;

  TOpenTypeFeatureSet* fFeatureSet;  // not owned
};

}  // namespace qm
