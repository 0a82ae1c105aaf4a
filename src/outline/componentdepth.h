#pragma once
// How deep components nest, and the one bound on it. A glyph without
// components nests 0 levels, a composite one level more than its deepest
// component; a glyph may nest kMaxComponentDepth levels at most, as deep as
// HarfBuzz draws. Every road by which a font or source enters the document
// ends with BoundComponentDepth, and every edit that adds or retargets a
// component asks a TComponentBoundCheck first, so each walk over components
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

// What the bound's walk does with a component that leads back to a glyph
// whose walk is still open (a cycle, which would nest without end).
enum class TComponentCycleRule {
  ccrDropReference,  // the component goes, counted with those past the bound
  ccrClearLayer,     // the outline that holds it is cleared (the glyph uses itself)
};

struct TComponentBoundReport {
  int32_t Dropped = 0;           // components dropped
  std::vector<int32_t> Cut;      // indexes of the glyphs that lost one, ascending
  std::vector<int32_t> Cleared;  // indexes of the glyphs with an outline cleared by ccrClearLayer, ascending
  QStringList Names;             // names of the first glyphs of Cut
  // "Components nested deeper than 64 levels: N references dropped (a, b, …)";
  // empty when nothing was dropped.
  QString Message() const;
};

// The words of the bound, for aDropped references in the glyphs aNames,
// followed by "…" when aMore.
QString ComponentBoundMessage(int32_t aDropped, const QStringList& aNames, bool aMore);

// Works out every glyph's depth and drops each component whose glyph already
// nests kMaxComponentDepth levels (a glyph whose only content it was is then
// empty), and each that closes a cycle as aCycles says. With aMayCut (by
// glyph index), only those glyphs lose components: each as many as keeps
// the glyphs above it within the bound.
TComponentBoundReport BoundComponentDepth(TFontCore& aFont,
                                          TComponentCycleRule aCycles = TComponentCycleRule::ccrDropReference,
                                          const std::vector<bool>* aMayCut = nullptr);

// The levels aGlyph nests; -1 when its components lead into a cycle.
int ComponentDepth(const TGlyphCore& aGlyph);
// The most levels that a glyph of aGlyph's font nests down to aGlyph: 0 when
// no glyph uses it; -1 when the glyphs that use it lie on a cycle.
int LevelsAbove(const TGlyphCore& aGlyph);

// The question an edit asks before it adds or retargets components. The
// font's deepest nesting is worked out at the first question and kept as a
// bound through the answers, so the many components of one edit seldom cost
// a walk over the font each.
class TComponentBoundCheck {
 public:
  explicit TComponentBoundCheck(const TFontCore& aFont) : fFont(aFont) {}
  // Whether aGlyph may take a component of aMember, aBetween levels further
  // down than its own components, without some glyph passing the bound. A
  // yes counts the component as placed; a no counts a refusal.
  bool Fits(const TGlyphCore& aGlyph, const TGlyphCore& aMember, int aBetween = 0);
  // The same for components that will nest aLevels levels below aGlyph.
  bool FitsLevels(const TGlyphCore& aGlyph, int aLevels);
  int32_t Refused() const { return fRefused; }

 private:
  const TFontCore& fFont;
  int fUpper = -1;  // no glyph nests deeper; -1 before the first question
  int32_t fRefused = 0;
};

// One question on its own.
bool ComponentFitsBound(const TGlyphCore& aGlyph, const TGlyphCore& aMember, int aBetween = 0);

}  // namespace qm
