#include "outline/componentdepth.h"

#include <algorithm>

#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

constexpr int kListedNames = 10;

// Point counts saturate here, far past the bound, so that sums and products
// of them never overflow and a budget worked out from them stays exact
// where it matters.
constexpr int64_t kPointsSaturated = int64_t(1) << 48;

int64_t AddPoints(int64_t a, int64_t b) { return std::min(a + b, kPointsSaturated); }
int64_t TimesPoints(int64_t a, int64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > kPointsSaturated / b ? kPointsSaturated : std::min(a * b, kPointsSaturated);
}
// What one reference to a glyph that draws out aPoints adds: at least a
// point, so that the points bound the references drawn out too.
int64_t ReferencePoints(int64_t aPoints) { return std::max<int64_t>(aPoints, 1); }

// The points of an outline's own paths.
int64_t OwnPoints(const TOutlineElements& aElements) {
  int64_t points = 0;
  if (aElements.Count() == aElements.ComponentCount()) return points;
  for (const TOutlineElement* e : aElements)
    if (const TOutlinePath* path = e->AsPath()) points = AddPoints(points, path->Contour().Count());
  return points;
}

// An outline of a glyph that can hold components: a layer's, or its
// background's, which is drawn only as the background (never where the
// glyph is a component).
struct TOutlineOf {
  TOutlineBase* Outline;
  bool Background;
};

// Every outline of a glyph that can hold components.
void OutlinesOf(const TGlyphCore& aGlyph, std::vector<TOutlineOf>& aOutlines) {
  aOutlines.clear();
  for (const auto& layer : aGlyph.Layers()) {
    aOutlines.push_back({&layer->Outline(), false});
    if (const TBackgroundLayer* background = layer->BackgroundIfExists())
      aOutlines.push_back({&background->Outline(), true});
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
  std::vector<TOutlineOf> Outlines;
  size_t Outline = 0;
  int Element = 0;
  int Depth = 0;              // the outlines finished
  int OutlineDepth = 0;       // the outline under way
  int64_t Points = 0;         // the layers finished: what the glyph draws out as a component
  int64_t AllPoints = 0;      // the layers and backgrounds finished
  int64_t OutlinePoints = 0;  // the outline under way, its own paths counted when Started
  bool Started = false;
  bool Clear = false;
  std::vector<int> Drop;  // elements of the outline under way that go
  int DropPastDepth = 0;  // of them, past the depth or closing a cycle
  int DropPastPoints = 0;
};

}  // namespace

QString ComponentBoundMessage(TComponentBound aBound, int32_t aDropped, const QStringList& aNames, bool aMore) {
  QString names = aNames.join(QStringLiteral(", "));
  if (aMore) names += QStringLiteral(", \u2026");
  // One substitution: a name may hold a "%".
  if (aBound == TComponentBound::cbPoints)
    return QStringLiteral("Components drawn out to more than %1 points: %2 references dropped (%3)")
        .arg(QString::number(kMaxComponentPoints), QString::number(aDropped), names);
  return QStringLiteral("Components nested deeper than %1 levels: %2 references dropped (%3)")
      .arg(QString::number(kMaxComponentDepth), QString::number(aDropped), names);
}

QString ComponentBoundMessage(int32_t aDropped, const QStringList& aNames, bool aMore) {
  return ComponentBoundMessage(TComponentBound::cbDepth, aDropped, aNames, aMore);
}

QString TComponentBoundReport::Message() const {
  QStringList lines;
  if (Dropped > 0)
    lines << ComponentBoundMessage(TComponentBound::cbDepth, Dropped, Names, int64_t(Cut.size()) > Names.size());
  if (PointsDropped > 0)
    lines << ComponentBoundMessage(TComponentBound::cbPoints, PointsDropped, PointsNames,
                                   int64_t(PointsCut.size()) > PointsNames.size());
  return lines.join(QLatin1Char('\n'));
}

namespace {

// What a walk over the whole font does besides working out the depths and
// points.
struct TWalkRules {
  TComponentBoundReport* Report = nullptr;  // null: nothing changes
  TComponentCycleRule Cycles = TComponentCycleRule::ccrDropReference;
  // The most levels each glyph may nest and points its layers may draw out
  // (its backgrounds the bound's); -1 for one that loses nothing. Null:
  // every glyph the bounds.
  const std::vector<int>* Caps = nullptr;
  const std::vector<int64_t>* PointCaps = nullptr;
  // The least points each glyph's layers count as drawing out (by index),
  // or null.
  const std::vector<int64_t>* PointFloors = nullptr;
  std::vector<int32_t>* Order = nullptr;   // the glyphs as they are settled
  std::vector<int64_t>* Points = nullptr;  // the points each glyph's layers draw out, as settled
  std::vector<int64_t>* AllPoints = nullptr;  // and those its outlines do, backgrounds too
  std::unordered_set<const TGlyphCore*>* Used = nullptr;  // the glyphs some component names
};

struct TWalkResult {
  int Deepest = 0;
  int64_t MostPoints = 0;  // of any outline, backgrounds too
};

// The walk over the whole font, from the leaves up. With a report, the
// components past the bounds and those that close a cycle go as the rules
// say; without, nothing changes and a cycle's closing component counts
// nothing. The deepest nesting and the most points found.
TWalkResult WalkFont(const TFontCore& aFont, const TWalkRules& aRules) {
  const int32_t count = aFont.Count();
  std::vector<int> depth(size_t(count), kUnvisited);
  std::vector<int64_t> points(size_t(count), 0);
  if (aRules.AllPoints) aRules.AllPoints->assign(size_t(count), 0);
  TGlyphPositions positions(aFont);
  std::vector<TFrame> walk;
  TWalkResult result;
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
        const size_t g = size_t(frame.Glyph);
        depth[g] = frame.Depth;
        points[g] = aRules.PointFloors ? std::max(frame.Points, (*aRules.PointFloors)[g]) : frame.Points;
        const int64_t all = std::max(frame.AllPoints, points[g]);
        if (aRules.AllPoints) (*aRules.AllPoints)[g] = all;
        result.Deepest = std::max(result.Deepest, frame.Depth);
        result.MostPoints = std::max(result.MostPoints, all);
        if (aRules.Order) aRules.Order->push_back(frame.Glyph);
        walk.pop_back();
        continue;
      }
      TOutlineBase& outline = *frame.Outlines[frame.Outline].Outline;
      const bool background = frame.Outlines[frame.Outline].Background;
      // Read without taking a copy of a shared list: only a drop below
      // changes the outline.
      const TOutlineElements& elements = outline.ElementsToRead();
      if (!frame.Started) {
        frame.OutlinePoints = OwnPoints(elements);
        frame.Started = true;
      }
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
        if (aRules.Used) aRules.Used->insert(member);
        const size_t g = size_t(frame.Glyph);
        const int cap = !aRules.Report ? -1 : aRules.Caps ? (*aRules.Caps)[g] : kMaxComponentDepth;
        const int64_t drawn = found == kOpen ? 0 : AddPoints(frame.OutlinePoints, ReferencePoints(points[size_t(at)]));
        if (cap < 0) {
          if (found != kOpen) {
            frame.OutlineDepth = std::max(frame.OutlineDepth, found + 1);
            frame.OutlinePoints = drawn;
          }
        } else if (found == kOpen && aRules.Cycles == TComponentCycleRule::ccrClearLayer) {
          frame.Clear = true;
        } else if (found == kOpen || found + 1 > cap) {
          frame.Drop.push_back(e);
          ++frame.DropPastDepth;
        } else if (drawn > (aRules.PointCaps && !background ? (*aRules.PointCaps)[g] : kMaxComponentPoints)) {
          frame.Drop.push_back(e);
          ++frame.DropPastPoints;
        } else {
          frame.OutlineDepth = std::max(frame.OutlineDepth, found + 1);
          frame.OutlinePoints = drawn;
        }
        continue;
      }
      // The outline is done: what it lost goes, and its depth and points
      // count.
      if (frame.Clear) {
        outline.Clear();
        outline.Changed();
        aRules.Report->Cleared.push_back(frame.Glyph);
      } else {
        if (!frame.Drop.empty()) {
          TOutlineElements& own = outline.Elements();
          for (auto it = frame.Drop.rbegin(); it != frame.Drop.rend(); ++it) own.Delete(*it);
          outline.Changed();
          TComponentBoundReport& report = *aRules.Report;
          if (frame.DropPastDepth > 0) {
            report.Dropped += frame.DropPastDepth;
            report.Cut.push_back(frame.Glyph);
          }
          if (frame.DropPastPoints > 0) {
            report.PointsDropped += frame.DropPastPoints;
            report.PointsCut.push_back(frame.Glyph);
          }
        }
        // Only a glyph that may not lose components keeps some past the points.
        if (aRules.Report && frame.OutlinePoints > kMaxComponentPoints && elements.HasComponents())
          aRules.Report->StillPast.push_back(frame.Glyph);
        frame.Depth = std::max(frame.Depth, frame.OutlineDepth);
        if (!background) frame.Points = std::max(frame.Points, frame.OutlinePoints);
        frame.AllPoints = std::max(frame.AllPoints, frame.OutlinePoints);
      }
      frame.Drop.clear();
      frame.DropPastDepth = frame.DropPastPoints = 0;
      frame.Clear = false;
      frame.Started = false;
      frame.OutlineDepth = 0;
      frame.OutlinePoints = 0;
      frame.Element = 0;
      ++frame.Outline;
    }
  }
  if (aRules.Points) *aRules.Points = std::move(points);
  return result;
}

// For every glyph that may be cut (aMayCut), the most levels it may nest
// and the most points it may draw out so that the glyphs above it stay
// within the bounds; -1 for the others. From one walk and one pass over the
// glyphs, users before their members (the components that close a cycle
// count nothing). A glyph that may be cut keeps itself within its room, so
// only a glyph that may not passes its room on: when one of its outlines
// would draw out more than its room, each of its members gives up its share
// of the excess, for each reference to it.
void RoomBelow(const TFontCore& aFont, const std::vector<bool>& aMayCut, std::vector<int>& aCaps,
               std::vector<int64_t>& aPointCaps) {
  std::vector<int32_t> order;
  std::vector<int64_t> points;
  TWalkRules rules;
  rules.Order = &order;
  rules.Points = &points;
  WalkFont(aFont, rules);
  const size_t count = size_t(aFont.Count());
  std::vector<int> above(count, 0);
  std::vector<int64_t> room(count, kMaxComponentPoints);
  std::vector<int> settled(count, 0);
  for (size_t i = 0; i < order.size(); ++i) settled[size_t(order[i])] = int(i);
  const auto mayCut = [&aMayCut](size_t aGlyph) { return aGlyph < aMayCut.size() && aMayCut[aGlyph]; };
  TGlyphPositions positions(aFont);
  std::vector<TOutlineOf> outlines;
  std::unordered_map<int32_t, int64_t> references;  // the members of an outline, how often each
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const size_t g = size_t(*it);
    OutlinesOf(*aFont.Items(*it), outlines);
    for (const auto& [outline, background] : outlines) {
      const TOutlineElements& elements = outline->ElementsToRead();
      if (!elements.HasComponents()) continue;
      int64_t drawn = OwnPoints(elements);
      references.clear();
      for (const TOutlineElement* e : elements) {
        const TGlyphCore* member = MemberOf(e);
        const int32_t at = member ? positions.Of(member) : -1;
        // A member settled after its user closes a cycle.
        if (at < 0 || settled[size_t(at)] >= settled[g]) continue;
        above[size_t(at)] = std::max(above[size_t(at)], above[g] + 1);
        drawn = AddPoints(drawn, ReferencePoints(points[size_t(at)]));
        ++references[at];
      }
      // A background draws out on its own, within the bound.
      const int64_t excess = drawn - (background ? kMaxComponentPoints : room[g]);
      if (mayCut(g) || excess <= 0) continue;
      for (const auto& [at, times] : references) {
        const int64_t share = (excess + times - 1) / times;
        room[size_t(at)] = std::min(room[size_t(at)], std::max<int64_t>(ReferencePoints(points[size_t(at)]) - share, 0));
      }
    }
  }
  aCaps.assign(count, -1);
  aPointCaps.assign(count, -1);
  for (size_t g = 0; g < count; ++g)
    if (mayCut(g)) {
      aCaps[g] = std::max(kMaxComponentDepth - above[g], 0);
      aPointCaps[g] = room[g];
    }
}

// Sorted, each once, and the first names.
void Settle(const TFontCore& aFont, std::vector<int32_t>& aCut, QStringList* aNames) {
  std::sort(aCut.begin(), aCut.end());
  aCut.erase(std::unique(aCut.begin(), aCut.end()), aCut.end());
  if (!aNames) return;
  aNames->clear();
  for (size_t i = 0; i < aCut.size() && i < size_t(kListedNames); ++i) {
    const TGlyphCore* glyph = aFont.Items(aCut[i]);
    *aNames << (glyph->Name().isEmpty() ? QStringLiteral("#%1").arg(aCut[i]) : glyph->Name());
  }
}

}  // namespace

TComponentBoundReport BoundComponentDepth(TFontCore& aFont, TComponentCycleRule aCycles,
                                          const std::vector<bool>* aMayCut) {
  TComponentBoundReport report;
  TWalkRules rules;
  rules.Report = &report;
  rules.Cycles = aCycles;
  std::vector<int> caps;
  std::vector<int64_t> pointCaps;
  if (aMayCut) {
    RoomBelow(aFont, *aMayCut, caps, pointCaps);
    rules.Caps = &caps;
    rules.PointCaps = &pointCaps;
  }
  WalkFont(aFont, rules);
  Settle(aFont, report.Cut, &report.Names);
  Settle(aFont, report.Cleared, nullptr);
  Settle(aFont, report.PointsCut, &report.PointsNames);
  Settle(aFont, report.StillPast, nullptr);
  return report;
}

namespace {

// What lies below one glyph: its depth (kCycle when its components lead
// into a cycle), the points its layers draw out and those any of its
// outlines does, backgrounds too.
struct TBelow {
  int Depth = 0;
  int64_t Points = 0;
  int64_t AllPoints = 0;
};

// Only the glyphs below aGlyph are visited, each once.
TBelow Below(const TGlyphCore& aGlyph) {
  std::unordered_map<const TGlyphCore*, TBelow> below;
  std::vector<TFrame> walk;
  std::vector<const TGlyphCore*> glyphs;
  bool cycle = false;
  const auto enter = [&](const TGlyphCore* aMember) {
    below[aMember].Depth = kOpen;
    walk.emplace_back().Glyph = int32_t(glyphs.size());
    glyphs.push_back(aMember);
    OutlinesOf(*aMember, walk.back().Outlines);
  };
  enter(&aGlyph);
  while (!walk.empty()) {
    TFrame& frame = walk.back();
    if (frame.Outline == frame.Outlines.size()) {
      below[glyphs[size_t(frame.Glyph)]] = {frame.Depth, frame.Points, frame.AllPoints};
      walk.pop_back();
      continue;
    }
    const TOutlineElements& elements = frame.Outlines[frame.Outline].Outline->ElementsToRead();
    if (!frame.Started) {
      frame.OutlinePoints = OwnPoints(elements);
      frame.Started = true;
    }
    if (!elements.HasComponents() || frame.Element >= elements.Count()) {
      frame.Depth = std::max(frame.Depth, frame.OutlineDepth);
      if (!frame.Outlines[frame.Outline].Background) frame.Points = std::max(frame.Points, frame.OutlinePoints);
      frame.AllPoints = std::max(frame.AllPoints, frame.OutlinePoints);
      frame.OutlineDepth = 0;
      frame.OutlinePoints = 0;
      frame.Started = false;
      frame.Element = 0;
      ++frame.Outline;
      continue;
    }
    const TGlyphCore* member = MemberOf(elements.Items(frame.Element));
    if (!member) {
      ++frame.Element;
      continue;
    }
    const auto it = below.find(member);
    if (it == below.end()) {
      enter(member);
      continue;
    }
    ++frame.Element;
    if (it->second.Depth == kOpen) {
      cycle = true;  // counts nothing; the depth says so
      continue;
    }
    frame.OutlineDepth = std::max(frame.OutlineDepth, it->second.Depth + 1);
    frame.OutlinePoints = AddPoints(frame.OutlinePoints, ReferencePoints(it->second.Points));
  }
  TBelow result = below[&aGlyph];
  if (cycle) result.Depth = kCycle;
  return result;
}

}  // namespace

int ComponentDepth(const TGlyphCore& aGlyph) { return Below(aGlyph).Depth; }

int64_t ComponentPoints(const TGlyphCore& aGlyph) { return Below(aGlyph).Points; }

int LevelsAbove(const TGlyphCore& aGlyph) {
  const TFontCore* font = aGlyph.FontContainer();
  if (!font) return 0;
  // The users of each glyph, from one pass over the font's components.
  const int32_t count = font->Count();
  TGlyphPositions positions(*font);
  const int32_t target = positions.Of(&aGlyph);
  if (target < 0) return 0;
  std::vector<std::vector<int32_t>> users(static_cast<size_t>(count));
  std::vector<TOutlineOf> outlines;
  for (int32_t g = 0; g < count; ++g) {
    OutlinesOf(*font->Items(g), outlines);
    for (const auto& [outline, background] : outlines) {
      const TOutlineElements& elements = outline->ElementsToRead();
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

void TComponentBoundCheck::Start() {
  if (fStarted) return;
  TWalkRules rules;
  rules.Used = &fUsed;
  const TWalkResult walked = WalkFont(fFont, rules);
  fUpper = walked.Deepest;
  fUpperPoints = walked.MostPoints;
  fStarted = true;
}

bool TComponentBoundCheck::Refuse(TComponentBound aBound) {
  ++fRefused[size_t(aBound)];
  fLast = aBound;
  return false;
}

bool TComponentBoundCheck::DepthFits(const TGlyphCore& aGlyph, int aDepth, int aLevels, TPlacing& aPlacing) {
  if (aLevels > kMaxComponentDepth) return false;
  Start();
  // A glyph k levels above aGlyph nests k levels more than aGlyph does, and
  // at most fUpper: so k is at most fUpper less aGlyph's own depth. Only a
  // component near the bound needs the exact answer.
  int above = fUpper - std::max(aDepth, 0);
  if (above + aLevels > kMaxComponentDepth) above = LevelsAbove(aGlyph);
  if (above < 0 || above + aLevels > kMaxComponentDepth) return false;
  aPlacing.Upper = std::max(fUpper, above + aLevels);
  return true;
}

bool TComponentBoundCheck::PointsFit(const TGlyphCore& aGlyph, const TPointsNow& aNow, int64_t aPoints,
                                     TPlacing& aPlacing) {
  Start();
  aPlacing.Before = aNow.All;
  // The components the answers gave aGlyph count whether or not its outlines
  // show them yet.
  const auto given = fGiven.find(&aGlyph);
  const int64_t before =
      given == fGiven.end() ? aNow.All : std::max(aNow.All, AddPoints(given->second.Before, given->second.Added));
  const int64_t mine = AddPoints(before, aPoints);
  if (mine > kMaxComponentPoints) return false;
  if (!fUsed.contains(&aGlyph)) {
    aPlacing.UpperPoints = std::max(fUpperPoints, mine);
    return true;
  }
  // A glyph above draws aGlyph out at most (its points / what aGlyph's
  // layers draw out) times, and draws out at most fUpperPoints: only a
  // component near the bound needs the exact answer.
  const int64_t quick =
      AddPoints(fUpperPoints, TimesPoints(fUpperPoints / std::max<int64_t>(aNow.Layers, 1), aPoints));
  if (quick <= kMaxComponentPoints) {
    aPlacing.UpperPoints = std::max({fUpperPoints, mine, quick});
    return true;
  }
  // Every glyph's points (the given glyphs at least what the answers gave
  // them), and how often each one's layers, and any of its outlines, draw
  // aGlyph out, users after their members.
  TGlyphPositions positions(fFont);
  const int32_t target = positions.Of(&aGlyph);
  if (target < 0) {
    aPlacing.UpperPoints = std::max(fUpperPoints, mine);
    return true;
  }
  const size_t count = size_t(fFont.Count());
  std::vector<int64_t> floors(count, 0);
  for (size_t g = 0; g < count; ++g)
    if (const auto it = fGiven.find(fFont.Items(int32_t(g))); it != fGiven.end())
      floors[g] = AddPoints(it->second.Before, it->second.Added);
  std::vector<int32_t> order;
  std::vector<int64_t> points, allPoints;
  TWalkRules rules;
  rules.Order = &order;
  rules.Points = &points;
  rules.AllPoints = &allPoints;
  rules.PointFloors = &floors;
  WalkFont(fFont, rules);
  std::vector<int> settled(count, 0);
  for (size_t i = 0; i < order.size(); ++i) settled[size_t(order[i])] = int(i);
  std::vector<int64_t> times(count, 0);  // by the layers
  times[size_t(target)] = 1;
  int64_t most = mine;
  std::vector<TOutlineOf> outlines;
  for (const int32_t g : order) {
    if (g == target) continue;
    OutlinesOf(*fFont.Items(g), outlines);
    int64_t anyTimes = 0;
    for (const auto& [outline, background] : outlines) {
      const TOutlineElements& elements = outline->ElementsToRead();
      if (!elements.HasComponents()) continue;
      int64_t drawn = 0;
      for (const TOutlineElement* e : elements)
        if (const TGlyphCore* member = MemberOf(e))
          if (const int32_t at = positions.Of(member); at >= 0 && settled[size_t(at)] < settled[size_t(g)])
            drawn = AddPoints(drawn, times[size_t(at)]);
      if (!background) times[size_t(g)] = std::max(times[size_t(g)], drawn);
      anyTimes = std::max(anyTimes, drawn);
    }
    if (anyTimes == 0) continue;
    const int64_t grown = AddPoints(allPoints[size_t(g)], TimesPoints(anyTimes, aPoints));
    if (grown > kMaxComponentPoints) return false;
    most = std::max(most, grown);
  }
  aPlacing.UpperPoints = most;
  return true;
}

bool TComponentBoundCheck::Fits(const TGlyphCore& aGlyph, const TGlyphCore& aMember, int aBetween) {
  const TBelow below = Below(aMember);
  const TBelow own = Below(aGlyph);
  TPlacing placing;
  if (!DepthFits(aGlyph, own.Depth, below.Depth < 0 ? kMaxComponentDepth + 1 : below.Depth + 1 + aBetween, placing))
    return Refuse(TComponentBound::cbDepth);
  const int64_t points = ReferencePoints(below.Points);
  if (!PointsFit(aGlyph, {own.Points, own.AllPoints}, points, placing)) return Refuse(TComponentBound::cbPoints);
  fUpper = placing.Upper;
  fUpperPoints = placing.UpperPoints;
  fUsed.insert(&aMember);
  TGiven& given = fGiven.try_emplace(&aGlyph, TGiven{placing.Before, 0}).first->second;
  given.Added = AddPoints(given.Added, points);
  return true;
}

bool TComponentBoundCheck::FitsLevels(const TGlyphCore& aGlyph, int aLevels) {
  TPlacing placing;
  if (!DepthFits(aGlyph, ComponentDepth(aGlyph), aLevels, placing)) return Refuse(TComponentBound::cbDepth);
  fUpper = placing.Upper;
  return true;
}

bool ComponentFitsBound(const TGlyphCore& aGlyph, const TGlyphCore& aMember, int aBetween) {
  const TFontCore* font = aGlyph.FontContainer();
  if (!font) {
    const TBelow below = Below(aMember);
    return below.Depth >= 0 && below.Depth + 1 + aBetween <= kMaxComponentDepth &&
           AddPoints(Below(aGlyph).AllPoints, ReferencePoints(below.Points)) <= kMaxComponentPoints;
  }
  return TComponentBoundCheck(*font).Fits(aGlyph, aMember, aBetween);
}

}  // namespace qm
