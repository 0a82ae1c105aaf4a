#pragma once
// How deep components nest, and the one bound on it. A glyph without
// components nests 0 levels, a composite one level more than its deepest
// component; a glyph may nest kMaxComponentDepth levels at most, as deep as
// HarfBuzz draws. Every road by which a font or source enters the document
// ends with BoundComponentDepth, and every edit that adds or retargets a
// component asks ComponentFitsBound first, so each walk over components
// (decomposing, boxes, dependencies, drawing, export) stays that shallow.
// Depths are worked out from the leaves up on walks with stacks of their own,
// over the components of every layer of a glyph and of their backgrounds.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace qm {

class TFontCore;
class TGlyphCore;

inline constexpr int kMaxComponentDepth = 64;

// What a glyph walk does with a component that leads back to a glyph whose
// walk is still open (a cycle, which would nest without end).
enum class TComponentCycleRule {
  ccrDropReference,  // the component goes, counted with those past the bound
  ccrClearLayer,     // the outline that holds it is cleared (the glyph uses itself)
};

struct TComponentBoundReport {
  int32_t Dropped = 0;                 // components dropped
  std::vector<int32_t> Cut;            // glyph indexes that lost one, ascending
  std::vector<int32_t> Cleared;        // glyph indexes with an outline cleared by ccrClearLayer, ascending
  QStringList Names;                   // names of the first glyphs of Cut
  bool IsEmpty() const { return Dropped == 0 && Cleared.empty(); }
  // "Components nested deeper than 64 levels: N references dropped (a, b, …)";
  // empty when nothing was dropped.
  QString Message() const;
};

// The words of the bound, for aDropped references of the glyphs aNames
// (listed up to a few, then "…" when aMore).
QString ComponentBoundMessage(int32_t aDropped, const QStringList& aNames, bool aMore);

// Works out every glyph's depth and drops each component whose glyph already
// nests kMaxComponentDepth levels (a glyph whose only content it was is then
// empty), and each that closes a cycle as aCycles says.
TComponentBoundReport BoundComponentDepth(TFontCore& aFont,
                                          TComponentCycleRule aCycles = TComponentCycleRule::ccrDropReference);

// The levels aGlyph nests; -1 when its components lead into a cycle.
int ComponentDepth(const TGlyphCore& aGlyph);
// The most levels that a glyph of aGlyph's font nests down to aGlyph: 0 when
// no glyph uses it; -1 when the glyphs that use it lie on a cycle.
int LevelsAbove(const TGlyphCore& aGlyph);
// Whether aGlyph may take a component of aMember, aBetween levels further
// down than its own components, without some glyph passing the bound.
bool ComponentFitsBound(const TGlyphCore& aGlyph, const TGlyphCore& aMember, int aBetween = 0);

}  // namespace qm
