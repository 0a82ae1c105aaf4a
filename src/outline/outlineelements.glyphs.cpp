// The document side of the element list's glyph questions. A list reaches its
// font through the glyph of its owning outline; a list without one belongs to
// no font, finds no glyph by name or index, and nothing can use its glyph.
#include "outline/outlineelements.glyphs.h"

#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fontdata/fontdata.text.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphnaming.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

TFontCore* FontOf(const TOutlineElements& aList) {
  TGlyphCore* glyph = aList.Glyph();
  return glyph ? glyph->FontContainer() : nullptr;
}

// A member's glyph is a document glyph but in tests.
TGlyphCore* AsGlyph(IMemberGlyph* aGlyph) { return GlyphCoreOf(aGlyph); }

}  // namespace

QString TOutlineElements::GenerateGlyphName() const {
  QStringList parts;
  for (const TOutlineElement* e : fItems) {
    const TOutlineComponent* c = e->AsComponent();
    if (!c) continue;
    IMemberGlyph* glyph = c->Component().Glyph();
    if (!glyph) return QString();
    parts.append(DefaultGlyphNameOfCodepointEx(outlineglyphs::PreferredCodePoint(glyph), glyph->GlyphName()));
  }
  return GlyphNaming().LigatureName(parts);
}

namespace outlineglyphs {

IMemberGlyph* AsMemberGlyph(TGlyphCore* aGlyph) { return aGlyph; }

bool SameFont(const TOutlineElements& aList, const TOutlineElements& aOther) { return FontOf(aList) == FontOf(aOther); }

IMemberGlyph* GlyphAtIndex(const TOutlineElements& aList, uint32_t aIndex) {
  TFontCore* font = FontOf(aList);
  if (!font) return nullptr;
  if (aIndex >= static_cast<uint32_t>(font->Count())) RaiseListIndexError(aIndex);
  return font->Items(static_cast<int32_t>(aIndex));
}

IMemberGlyph* ValidGlyphAtIndex(const TOutlineElements& aList, int64_t aIndex) {
  TFontCore* font = FontOf(aList);
  if (!font || aIndex < 0 || aIndex >= font->Count()) return nullptr;
  return font->Items(static_cast<int32_t>(aIndex));
}

IMemberGlyph* GlyphByName(const TOutlineElements& aList, const QString& aName) {
  TFontCore* font = FontOf(aList);
  TGlyphCore* glyph = nullptr;
  if (!font || !font->GlyphByName(aName, glyph)) return nullptr;
  return glyph;
}

bool UsesListGlyph(IMemberGlyph* aGlyph, const TOutlineElements& aList) {
  const TGlyphCore* own = aList.Glyph();
  if (!aGlyph || !own) return false;
  if (const TGlyphCore* glyph = AsGlyph(aGlyph)) return glyph->UsesGlyph(own->GlyphIndex());
  return aGlyph->GlyphIndex() == own->GlyphIndex();
}

bool ElementsUseGlyph(const TOutlineElements& aList, int aGlyphIndex) {
  // The members' lists, when none holds components, answer at once.
  bool deeper = false;
  for (const TOutlineElement* e : aList) {
    const TOutlineComponent* c = e->AsComponent();
    IMemberGlyph* glyph = c ? c->Component().Glyph() : nullptr;
    if (!glyph) continue;
    if (glyph->GlyphIndex() == aGlyphIndex) return true;
    const TGlyphCore* member = AsGlyph(glyph);
    const TOutlineBase* main = member ? member->MainOutline() : nullptr;
    deeper = deeper || (main && main->ElementsToRead().ComponentCount() > 0);
  }
  if (!deeper) return false;
  // A walk with a stack of its own: a list walked before used nothing, so
  // shared members cost one walk each.
  struct TStep {
    const TOutlineElements* List;
    int Next = 0;
  };
  std::unordered_map<const TOutlineElements*, bool> open{{&aList, true}};
  std::vector<TStep> walk{{&aList}};
  while (!walk.empty()) {
    TStep& step = walk.back();
    const TOutlineElements& list = *step.List;
    if (list.ComponentCount() == 0 || step.Next >= list.Count()) {
      open[step.List] = false;
      walk.pop_back();
      continue;
    }
    const TOutlineComponent* c = list.Items(step.Next++)->AsComponent();
    IMemberGlyph* glyph = c ? c->Component().Glyph() : nullptr;
    if (!glyph) continue;
    if (glyph->GlyphIndex() == aGlyphIndex) return true;
    const TGlyphCore* member = AsGlyph(glyph);
    const TOutlineBase* main = member ? member->MainOutline() : nullptr;
    if (!main) continue;
    const auto [at, entered] = open.try_emplace(&main->ElementsToRead(), true);
    if (!entered) {
      if (at->second) return true;
      continue;
    }
    walk.push_back({&main->ElementsToRead()});  // step is stale from here on
  }
  return false;
}

bool MainOutlineIsEmpty(IMemberGlyph* aGlyph) {
  const TGlyphCore* glyph = AsGlyph(aGlyph);
  TOutlineBase* main = glyph ? glyph->MainOutline() : nullptr;
  // Every element is a path or a component: an outline without elements is
  // empty, and its views need not be built to tell.
  return main && main->Elements().IsEmpty();
}

bool HasChangedDependancy(IMemberGlyph* aGlyph) {
  TGlyphCore* glyph = AsGlyph(aGlyph);
  return glyph && glyph->HasChangedDependancy();
}

bool HasMemberChanges(IMemberGlyph* aGlyph) {
  TGlyphCore* glyph = AsGlyph(aGlyph);
  return glyph && glyph->HasMemberChanges();
}

TGlyphContainerStates ChangingDependencyStates(std::vector<const TOutlineElements*> aLists) {
  TGlyphContainerStates states;
  std::unordered_set<const TGlyphCore*> seen;
  while (!aLists.empty()) {
    const TOutlineElements* list = aLists.back();
    aLists.pop_back();
    if (list->ComponentCount() == 0) continue;
    for (const TOutlineElement* e : *list) {
      const TOutlineComponent* c = e->AsComponent();
      const TGlyphCore* glyph = c ? GlyphCoreOf(c->Component().Glyph()) : nullptr;
      if (!glyph || !seen.insert(glyph).second) continue;
      states += glyph->States();
      for (const auto& layer : glyph->Layers()) aLists.push_back(&layer->Outline().ElementsToRead());
    }
  }
  return states;
}

TGlyphContainerStates GlyphStates(IMemberGlyph* aGlyph) {
  const TGlyphCore* glyph = AsGlyph(aGlyph);
  return glyph ? glyph->States() : TGlyphContainerStates{};
}

bool IsMarkedUsedBy(IMemberGlyph* aGlyph) {
  const TGlyphCore* glyph = AsGlyph(aGlyph);
  return glyph && glyph->HasFlag(TGlyphContainerFlag::gfUsedBy);
}

int32_t PreferredCodePoint(IMemberGlyph* aGlyph) {
  TGlyphCore* glyph = AsGlyph(aGlyph);
  return glyph ? glyph->PreferredCodePoint() : -1;
}

}  // namespace outlineglyphs
}  // namespace qm
