/*
 * Keeps the project's glyph definitions in one owning list and answers its queries by scanning
 * that list from the front, so the first match wins when a name or glyph occurs twice. A range
 * query first puts the list into glyph-id order, so a range means neighbouring ids and not
 * neighbouring definitions, and later scans follow that order too.
 */
#include "featurecode/volt/volt.linkerdata.h"

#include <algorithm>

namespace qm {

TVOLTLinkerEntry* TVOLTLinkerData::Add(std::unique_ptr<TVOLTLinkerEntry> aEntry) {
  fItems.push_back(std::move(aEntry));
  return fItems.back().get();
}

bool TVOLTLinkerData::FindByVoltName(const QString& aName, TVOLTLinkerEntry*& aEntry) const {
  for (const auto& entry : fItems)
    if (entry->VoltName == aName) {
      aEntry = entry.get();
      return true;
    }
  aEntry = nullptr;
  return false;
}

void TVOLTLinkerData::SortByGlyphId() {
  if (fSortedByGlyphId) return;
  // The sort is stable, so definitions that share an id stay in the order they were added. Only
  // the owning pointers move, so entry pointers handed out earlier stay valid.
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const auto& a, const auto& b) { return a->VoltGlyphId < b->VoltGlyphId; });
  fSortedByGlyphId = true;
}

bool TVOLTLinkerData::GetRange(const QString& aFirst, const QString& aLast, TVOLTLinkerReferenceList& aList) {
  SortByGlyphId();
  auto position = [&](const QString& aName) {
    for (size_t i = 0; i < fItems.size(); ++i)
      if (fItems[i]->VoltName == aName) return int64_t(i);
    return int64_t(-1);
  };
  const int64_t first = position(aFirst);
  const int64_t last = position(aLast);
  // A missing name has position -1. A missing first name fails the first test and a missing last
  // name the second: with first at 3 and last at -1, -1 < 3 gives false.
  if (first < 0 || last < first) return false;
  for (int64_t i = first; i <= last; ++i) aList.push_back(fItems[size_t(i)].get());
  return true;
}

bool TVOLTLinkerData::GetRange(const QString& aFirst, const QString& aLast, QStringList& aNames) {
  TVOLTLinkerReferenceList entries;
  if (!GetRange(aFirst, aLast, entries)) return false;
  for (const TVOLTLinkerEntry* entry : entries) aNames << entry->VoltName;
  return true;
}

const TVOLTLinkerEntry* TVOLTLinkerData::FindByGlyph(const TGlyphContainer* aGlyph) const {
  for (const auto& entry : fItems)
    if (entry->Glyph == aGlyph) return entry.get();
  return nullptr;
}

bool TVOLTLinkerData::IsGlyphLigatureGlyph(const TGlyphContainer* aGlyph) const {
  const TVOLTLinkerEntry* entry = aGlyph ? FindByGlyph(aGlyph) : nullptr;
  return entry && entry->IsLigatureGlyph();
}

bool TVOLTLinkerData::IsGlyphMarkGlyph(const TGlyphContainer* aGlyph) const {
  const TVOLTLinkerEntry* entry = aGlyph ? FindByGlyph(aGlyph) : nullptr;
  return entry && entry->IsMarkGlyph();
}

bool TVOLTLinkerData::IsGlyphMarkGlyphByFontName(const QString& aName) const {
  for (const auto& entry : fItems)
    if (entry->Glyph && entry->Glyph->Name() == aName) return entry->IsMarkGlyph();
  return false;
}

bool TVOLTLinkerData::IsGlyphMarkGlyphByVoltName(const QString& aName) const {
  TVOLTLinkerEntry* entry = nullptr;
  return FindByVoltName(aName, entry) && entry->IsMarkGlyph();
}

}  // namespace qm
