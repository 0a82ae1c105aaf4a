#include "outline/componentdepth.h"

#include <algorithm>
#include <unordered_map>

#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

constexpr int kListedNames = 10;

// Every outline of a glyph that can hold components: its layers' and their
// backgrounds'.
void OutlinesOf(const TGlyphCore& aGlyph, std::vector<TOutlineBase*>& aOutlines) {
  aOutlines.clear();
  for (const auto& layer : aGlyph.Layers()) {
    aOutlines.push_back(&layer->Outline());
    if (const TBackgroundLayer* background = layer->BackgroundIfExists()) aOutlines.push_back(&background->Outline());
  }
}

// Positions of the font's glyphs: a glyph's own index while the document's
// numbering holds, else the position found once by a table.
class TGlyphPositions {
 public:
  explicit TGlyphPositions(const TFontCore& aFont) : fFont(aFont) {}
  // -1 for a glyph of another font.
  int32_t Of(const TGlyphCore* aGlyph) {
    const int32_t index = aGlyph->GlyphIndex();
    if (fFont.ValidGlyphId(index) && fFont.Items(index) == aGlyph) return index;
    if (fTable.empty())
      for (int32_t i = 0; i < fFont.Count(); ++i) fTable.emplace(fFont.Items(i), i);
    const auto it = fTable.find(aGlyph);
    return it == fTable.end() ? -1 : it->second;
  }

 private:
  const TFontCore& fFont;
  std::unordered_map<const TGlyphCore*, int32_t> fTable;
};

const TGlyphCore* MemberOf(const TOutlineElement* aElement) {
  const TOutlineComponent* component = aElement->AsComponent();
  return component ? GlyphCoreOf(component->Component().Glyph()) : nullptr;
}

constexpr int kUnvisited = -2;
constexpr int kOpen = -3;
constexpr int kCycle = -1;

// A glyph on a walk: where it is in its outlines and what it has found.
struct TFrame {
  int32_t Glyph = 0;
  std::vector<TOutlineBase*> Outlines;
  size_t Outline = 0;
  int Element = 0;
  int Depth = 0;         // the outlines finished
  int OutlineDepth = 0;  // the outline under way
  bool Clear = false;
  std::vector<int> Drop;
};

}  // namespace

QString ComponentBoundMessage(int32_t aDropped, const QStringList& aNames, bool aMore) {
  QString names = aNames.join(QStringLiteral(", "));
  if (aMore) names += QStringLiteral(", \u2026");
  // One substitution: a name may hold a "%".
  return QStringLiteral("Components nested deeper than %1 levels: %2 references dropped (%3)")
      .arg(QString::number(kMaxComponentDepth), QString::number(aDropped), names);
}

QString TComponentBoundReport::Message() const {
  if (Dropped == 0) return QString();
  return ComponentBoundMessage(Dropped, Names, int64_t(Cut.size()) > Names.size());
}

namespace {

// What a walk over the whole font does besides working out the depths.
struct TWalkRules {
  TComponentBoundReport* Report = nullptr;  // null: nothing changes
  TComponentCycleRule Cycles = TComponentCycleRule::ccrDropReference;
  // The most levels each glyph may nest; -1 for one that loses nothing.
  // Null: every glyph kMaxComponentDepth.
  const std::vector<int>* Caps = nullptr;
  std::vector<int32_t>* Order = nullptr;  // the glyphs as they are settled
};

// The walk over the whole font, from the leaves up. With a report, the
// components past the bound and those that close a cycle go as the rules
// say; without, nothing changes and a cycle's closing component counts
// nothing. The deepest nesting found.
int WalkFont(const TFontCore& aFont, const TWalkRules& aRules) {
  const int32_t count = aFont.Count();
  std::vector<int> depth(size_t(count), kUnvisited);
  TGlyphPositions positions(aFont);
  std::vector<TFrame> walk;
  int deepest = 0;
  const auto enter = [&](int32_t aGlyph) {
    depth[size_t(aGlyph)] = kOpen;
    walk.emplace_back().Glyph = aGlyph;
    OutlinesOf(*aFont.Items(aGlyph), walk.back().Outlines);
  };
  for (int32_t root = 0; root < count; ++root) {
    if (depth[size_t(root)] != kUnvisited) continue;
    enter(root);
    while (!walk.empty()) {
      TFrame& frame = walk.back();
      if (frame.Outline == frame.Outlines.size()) {
        depth[size_t(frame.Glyph)] = frame.Depth;
        deepest = std::max(deepest, frame.Depth);
        if (aRules.Order) aRules.Order->push_back(frame.Glyph);
        walk.pop_back();
        continue;
      }
      TOutlineBase& outline = *frame.Outlines[frame.Outline];
      TOutlineElements& elements = outline.Elements();
      if (!frame.Clear && elements.HasComponents() && frame.Element < elements.Count()) {
        const int e = frame.Element;
        const TGlyphCore* member = MemberOf(elements.Items(e));
        const int32_t at = member ? positions.Of(member) : -1;
        if (at < 0) {
          ++frame.Element;
          continue;
        }
        const int found = depth[size_t(at)];
        if (found == kUnvisited) {
          enter(at);  // frame is stale from here on
          continue;
        }
        ++frame.Element;
        const int cap = !aRules.Report ? -1 : aRules.Caps ? (*aRules.Caps)[size_t(frame.Glyph)] : kMaxComponentDepth;
        if (cap < 0) {
          if (found != kOpen) frame.OutlineDepth = std::max(frame.OutlineDepth, found + 1);
        } else if (found == kOpen && aRules.Cycles == TComponentCycleRule::ccrClearLayer) {
          frame.Clear = true;
        } else if (found == kOpen || found + 1 > cap) {
          frame.Drop.push_back(e);
        } else {
          frame.OutlineDepth = std::max(frame.OutlineDepth, found + 1);
        }
        continue;
      }
      // The outline is done: what it lost goes, and its depth counts.
      if (frame.Clear) {
        outline.Clear();
        outline.Changed();
        aRules.Report->Cleared.push_back(frame.Glyph);
      } else {
        if (!frame.Drop.empty()) {
          for (auto it = frame.Drop.rbegin(); it != frame.Drop.rend(); ++it) elements.Delete(*it);
          outline.Changed();
          aRules.Report->Dropped += int32_t(frame.Drop.size());
          aRules.Report->Cut.push_back(frame.Glyph);
        }
        frame.Depth = std::max(frame.Depth, frame.OutlineDepth);
      }
      frame.Drop.clear();
      frame.Clear = false;
      frame.OutlineDepth = 0;
      frame.Element = 0;
      ++frame.Outline;
    }
  }
  return deepest;
}

// For every glyph the most levels a glyph of the font nests down to it,
// from one walk and one pass over the glyphs, users before their members
// (the components that close a cycle count nothing).
std::vector<int> AllLevelsAbove(const TFontCore& aFont) {
  std::vector<int32_t> order;
  TWalkRules rules;
  rules.Order = &order;
  WalkFont(aFont, rules);
  std::vector<int> above(size_t(aFont.Count()), 0);
  std::vector<int> settled(size_t(aFont.Count()), 0);
  for (size_t i = 0; i < order.size(); ++i) settled[size_t(order[i])] = int(i);
  TGlyphPositions positions(aFont);
  std::vector<TOutlineBase*> outlines;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    OutlinesOf(*aFont.Items(*it), outlines);
    for (const TOutlineBase* outline : outlines) {
      if (!outline->Elements().HasComponents()) continue;
      for (const TOutlineElement* e : outline->Elements())
        if (const TGlyphCore* member = MemberOf(e))
          // A member settled after its user closes a cycle.
          if (const int32_t at = positions.Of(member); at >= 0 && settled[size_t(at)] < settled[size_t(*it)])
            above[size_t(at)] = std::max(above[size_t(at)], above[size_t(*it)] + 1);
    }
  }
  return above;
}

}  // namespace

TComponentBoundReport BoundComponentDepth(TFontCore& aFont, TComponentCycleRule aCycles,
                                          const std::vector<bool>* aMayCut) {
  TComponentBoundReport report;
  TWalkRules rules;
  rules.Report = &report;
  rules.Cycles = aCycles;
  std::vector<int> caps;
  if (aMayCut) {
    // A glyph that may lose components nests no deeper than the glyphs above
    // it leave room for; the others keep theirs.
    caps = AllLevelsAbove(aFont);
    for (size_t g = 0; g < caps.size(); ++g)
      caps[g] = g < aMayCut->size() && (*aMayCut)[g] ? std::max(kMaxComponentDepth - caps[g], 0) : -1;
    rules.Caps = &caps;
  }
  WalkFont(aFont, rules);
  for (std::vector<int32_t>* list : {&report.Cut, &report.Cleared}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  for (size_t i = 0; i < report.Cut.size() && i < size_t(kListedNames); ++i) {
    const TGlyphCore* glyph = aFont.Items(report.Cut[i]);
    report.Names << (glyph->Name().isEmpty() ? QStringLiteral("#%1").arg(report.Cut[i]) : glyph->Name());
  }
  return report;
}

int ComponentDepth(const TGlyphCore& aGlyph) {
  // Only the glyphs below aGlyph are visited, each once.
  std::unordered_map<const TGlyphCore*, int> depth;
  std::vector<TFrame> walk;
  std::vector<const TGlyphCore*> glyphs;
  const auto enter = [&](const TGlyphCore* aMember) {
    depth[aMember] = kOpen;
    walk.emplace_back().Glyph = int32_t(glyphs.size());
    glyphs.push_back(aMember);
    OutlinesOf(*aMember, walk.back().Outlines);
  };
  enter(&aGlyph);
  while (!walk.empty()) {
    TFrame& frame = walk.back();
    if (frame.Outline == frame.Outlines.size()) {
      depth[glyphs[size_t(frame.Glyph)]] = frame.Depth;
      walk.pop_back();
      continue;
    }
    const TOutlineElements& elements = frame.Outlines[frame.Outline]->Elements();
    if (!elements.HasComponents() || frame.Element >= elements.Count()) {
      ++frame.Outline;
      frame.Element = 0;
      continue;
    }
    const TGlyphCore* member = MemberOf(elements.Items(frame.Element));
    if (!member) {
      ++frame.Element;
      continue;
    }
    const auto it = depth.find(member);
    if (it == depth.end()) {
      enter(member);
      continue;
    }
    if (it->second == kOpen) return kCycle;
    frame.Depth = std::max(frame.Depth, it->second + 1);
    ++frame.Element;
  }
  return depth[&aGlyph];
}

int LevelsAbove(const TGlyphCore& aGlyph) {
  const TFontCore* font = aGlyph.FontContainer();
  if (!font) return 0;
  // The users of each glyph, from one pass over the font's components.
  const int32_t count = font->Count();
  TGlyphPositions positions(*font);
  const int32_t target = positions.Of(&aGlyph);
  if (target < 0) return 0;
  std::vector<std::vector<int32_t>> users(static_cast<size_t>(count));
  std::vector<TOutlineBase*> outlines;
  for (int32_t g = 0; g < count; ++g) {
    OutlinesOf(*font->Items(g), outlines);
    for (const TOutlineBase* outline : outlines) {
      const TOutlineElements& elements = outline->Elements();
      if (!elements.HasComponents()) continue;
      for (const TOutlineElement* e : elements)
        if (const TGlyphCore* member = MemberOf(e))
          if (const int32_t at = positions.Of(member); at >= 0 && (users[size_t(at)].empty() || users[size_t(at)].back() != g))
            users[size_t(at)].push_back(g);
    }
  }
  // The longest road up from aGlyph, each glyph settled once.
  struct TUp {
    int32_t Glyph;
    size_t Next = 0;
    int Levels = 0;
  };
  std::vector<int> levels(size_t(count), kUnvisited);
  std::vector<TUp> walk{{target}};
  levels[size_t(target)] = kOpen;
  while (!walk.empty()) {
    TUp& up = walk.back();
    const std::vector<int32_t>& above = users[size_t(up.Glyph)];
    if (up.Next == above.size()) {
      levels[size_t(up.Glyph)] = up.Levels;
      walk.pop_back();
      continue;
    }
    const int32_t user = above[up.Next];
    const int found = levels[size_t(user)];
    if (found == kUnvisited) {
      levels[size_t(user)] = kOpen;
      walk.push_back({user});
      continue;
    }
    if (found == kOpen) return kCycle;
    up.Levels = std::max(up.Levels, found + 1);
    ++up.Next;
  }
  return levels[size_t(target)];
}

bool TComponentBoundCheck::Fits(const TGlyphCore& aGlyph, const TGlyphCore& aMember, int aBetween) {
  const int below = ComponentDepth(aMember);
  return FitsLevels(aGlyph, below < 0 ? kMaxComponentDepth + 1 : below + 1 + aBetween);
}

bool TComponentBoundCheck::FitsLevels(const TGlyphCore& aGlyph, int aLevels) {
  if (aLevels > kMaxComponentDepth) {
    ++fRefused;
    return false;
  }
  if (fUpper < 0) fUpper = WalkFont(fFont, TWalkRules());
  // A glyph k levels above aGlyph nests k levels more than aGlyph does, and
  // at most fUpper: so k is at most fUpper less aGlyph's own depth. Only a
  // component near the bound needs the exact answer.
  int above = fUpper - std::max(ComponentDepth(aGlyph), 0);
  if (above + aLevels > kMaxComponentDepth) above = LevelsAbove(aGlyph);
  if (above < 0 || above + aLevels > kMaxComponentDepth) {
    ++fRefused;
    return false;
  }
  fUpper = std::max(fUpper, above + aLevels);
  return true;
}

bool ComponentFitsBound(const TGlyphCore& aGlyph, const TGlyphCore& aMember, int aBetween) {
  const TFontCore* font = aGlyph.FontContainer();
  if (!font) return ComponentDepth(aMember) >= 0 && ComponentDepth(aMember) + 1 + aBetween <= kMaxComponentDepth;
  return TComponentBoundCheck(*font).Fits(aGlyph, aMember, aBetween);
}

}  // namespace qm
