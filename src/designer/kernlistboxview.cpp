/*
 * Builds the rows of a picker from a feature set's glyph classes and a font's glyphs, and finds
 * the row that stands for a given class. A rebuild drops the old items, collects the matching
 * classes, adds the matching glyphs whose single-glyph class is not listed yet, and sorts the
 * result. Item pointers and indexes taken before a rebuild are therefore no longer valid after it.
 */
#include "designer/kernlistboxview.h"

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"

namespace qm {

namespace {

bool TypeMatches(const TGlyphContainer* aGlyph, TFilterGlyphType aFilter) {
  // Example: fgtBase is 2 and so matches a glyph whose type has the value 1. A null glyph passes
  // only fgtAll.
  if (aFilter == TFilterGlyphType::fgtAll) return true;
  // The filter's values after fgtAll follow the glyph types in order.
  return aGlyph && int(aGlyph->OTTypeUsed()) == int(aFilter) - 1;
}

int32_t FirstGlyphIndex(const TGlyphClass* aClass) {
  return aClass->GlyphCount() > 0 ? aClass->Glyph(0)->GlyphIndex() : -1;
}

}  // namespace

QString TKernListBoxItem::Name() const { return fClass ? fClass->DisplayName() : fGlyph ? fGlyph->Name() : QString(); }

void TKernListBoxView::BuildFromKerningSet(TFontContainer* aFontContainer, TOpenTypeFeatureSet* aFeatureSet,
                                           bool aAllowClass0, TFilterClassGlyph aFilterClassGlyph,
                                           TFilterGlyphType aFilterGlyphType, const QString& aFilter) {
  fItems.clear();
  // The classes listed so far, so that the glyph loop can skip a glyph whose single-glyph class is
  // among them. A class dropped by a filter is not in here, and its glyph is then tested by its
  // own name.
  std::vector<const TGlyphClass*> taken;
  TGlyphClassList& classes = aFeatureSet->GlyphClasses();
  if (aFilterClassGlyph != TFilterClassGlyph::fcgGlyphs) {
    if (aAllowClass0 && classes.Class0() && aFilterGlyphType == TFilterGlyphType::fgtAll &&
        classes.Class0()->Name().contains(aFilter)) {
      taken.push_back(classes.Class0());
      fItems.push_back(std::make_unique<TKernListBoxItem>(classes.Class0()));
    }
    for (TGlyphClass* glyphClass : classes) {
      if (glyphClass->GlyphCount() == 0) continue;
      if (glyphClass->IsSingleClass() && aFilterClassGlyph != TFilterClassGlyph::fcgBoth) continue;
      if (!glyphClass->Name().contains(aFilter)) continue;
      if (!TypeMatches(AsGlyphContainer(glyphClass->Glyph(0)), aFilterGlyphType)) continue;
      taken.push_back(glyphClass);
      fItems.push_back(std::make_unique<TKernListBoxItem>(glyphClass));
    }
  }
  if (aFilterClassGlyph != TFilterClassGlyph::fcgClasses && aFontContainer) {
    for (int32_t i = 0; i < int32_t(aFontContainer->Count()); ++i) {
      TGlyphContainer* glyph = aFontContainer->Items(i);
      TGlyphClass* single = nullptr;
      if (classes.FindByGlyph(glyph, single) && std::find(taken.begin(), taken.end(), single) != taken.end()) continue;
      if (!glyph->Name().contains(aFilter)) continue;
      if (!TypeMatches(glyph, aFilterGlyphType)) continue;
      fItems.push_back(std::make_unique<TKernListBoxItem>(glyph));
    }
  }
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    if (a->GlyphClass() && b->GlyphClass()) {
      const int32_t ia = FirstGlyphIndex(a->GlyphClass()), ib = FirstGlyphIndex(b->GlyphClass());
      if (ia != ib) return ia < ib;
      return a->GlyphClass()->GlyphCount() > b->GlyphClass()->GlyphCount();
    }
    // A class against a glyph: true only when the left item is the class, which keeps the order
    // strict.
    if (a->GlyphClass() || b->GlyphClass()) return a->GlyphClass() != nullptr;
    return a->Glyph()->GlyphIndex() < b->Glyph()->GlyphIndex();
  });
}

int32_t TKernListBoxView::IndexOfClass(const TGlyphClass* aClass) const {
  if (!aClass) return -1;
  // With the kind fcgGlyphs the list holds the glyph itself and no class item, so comparing
  // classes alone would not find a single-glyph class.
  const TGlyphContainer* single = AsGlyphContainer(aClass->IsSingleClass() && aClass->GlyphCount() > 0 ? aClass->Glyph(0) : nullptr);
  for (int32_t i = 0; i < Count(); ++i) {
    const TKernListBoxItem* item = Items(i);
    if (item->GlyphClass() == aClass || (single && item->Glyph() == single)) return i;
  }
  return -1;
}

TKernListBoxItem* TKernListBoxView::ItemByClass(const TGlyphClass* aClass) const {
  for (const auto& item : fItems)
    if (item->GlyphClass() && item->GlyphClass() == aClass) return item.get();
  return nullptr;
}

}  // namespace qm
