#pragma once
// The two bounds on what components expand to: how deep they nest and how
// many points a glyph draws out through them. A glyph without components
// nests 0 levels, a composite one level more than its deepest component; a
// glyph may nest kMaxComponentDepth levels at most, as deep as HarfBuzz
// draws. An outline draws out its own points and, for each component, what
// the component's glyph draws out, at least one point (so what an outline
// draws out bounds its references too); it may draw out kMaxComponentPoints
// at most, what a TrueType glyph holds. A glyph nests and draws out as its
// largest layer does; its backgrounds nest into its depth too, but draw out
// on their own, never where the glyph is a component. Every road by
// which a font or source enters the document ends with BoundComponentDepth,
// and every edit that adds or retargets a component asks a
// TComponentBoundCheck first, so each walk over components (decomposing,
// boxes, dependencies, drawing, export) stays that shallow and that small.
// Both are worked out from the leaves up on walks with stacks of their own,
// each glyph met once, the point counts saturating, nothing expanded.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

class TFontCore;
class TGlyphCore;

inline constexpr int kMaxComponentDepth = 64;
// maxp's 16-bit point counts.
inline constexpr int32_t kMaxComponentPoints = 65535;

// Which bound a component passed.
enum class TComponentBound : uint8_t {
  cbDepth,   // it would nest a glyph deeper than kMaxComponentDepth
  cbPoints,  // it would make a glyph draw out more than kMaxComponentPoints
};

// What the bound's walk does with a component that leads back to a glyph
// whose walk is still open (a cycle, which would nest without end).
enum class TComponentCycleRule {
  ccrDropReference,  // the component goes, counted with those past the bound
  ccrClearLayer,     // the outline that holds it is cleared (the glyph uses itself)
};

struct TComponentBoundReport {
  int32_t Dropped = 0;           // components dropped past the depth (or closing a cycle)
  std::vector<int32_t> Cut;      // indexes of the glyphs that lost one, ascending
  std::vector<int32_t> Cleared;  // indexes of the glyphs with an outline cleared by ccrClearLayer, ascending
  QStringList Names;             // names of the first glyphs of Cut
  int32_t PointsDropped = 0;       // components dropped past the points
  std::vector<int32_t> PointsCut;  // indexes of the glyphs that lost one, ascending
  QStringList PointsNames;         // names of the first glyphs of PointsCut
  // Indexes of the glyphs, ascending, that may not lose components and
  // whose components still draw out past the points: only where a glyph
  // that may be cut has own paths that fill the room its users leave it.
  std::vector<int32_t> StillPast;
  // "Components nested deeper than 64 levels: N references dropped (a, b, …)"
  // and "Components drawn out to more than 65535 points: …", a line each
  // bound that dropped something; empty when nothing was dropped.
  QString Message() const;
};

// The words of a bound, for aDropped references in the glyphs aNames,
// followed by "…" when aMore.
QString ComponentBoundMessage(TComponentBound aBound, int32_t aDropped, const QStringList& aNames, bool aMore);
// The depth's words.
QString ComponentBoundMessage(int32_t aDropped, const QStringList& aNames, bool aMore);

// Works out every glyph's depth and points and drops each component whose
// glyph already nests kMaxComponentDepth levels or that would make its
// outline draw out more than kMaxComponentPoints (the references before it
// stay, and those after it that still fit; a glyph whose only content it
// was is then empty), and each that closes a cycle as aCycles says. With
// aMayCut (by glyph index), only those glyphs lose components: each as many
// as keeps the glyphs above it within both bounds (StillPast names those
// above that it could not keep so).
TComponentBoundReport BoundComponentDepth(TFontCore& aFont,
                                          TComponentCycleRule aCycles = TComponentCycleRule::ccrDropReference,
                                          const std::vector<bool>* aMayCut = nullptr);

// The levels aGlyph nests; -1 when its components lead into a cycle.
int ComponentDepth(const TGlyphCore& aGlyph);
// The points aGlyph's layers draw out as the bound counts them, saturating
// far past kMaxComponentPoints (a component that closes a cycle counts
// nothing).
int64_t ComponentPoints(const TGlyphCore& aGlyph);
// The most levels that a glyph of aGlyph's font nests down to aGlyph: 0 when
// no glyph uses it; -1 when the glyphs that use it lie on a cycle.
int LevelsAbove(const TGlyphCore& aGlyph);

// The question an edit asks before it adds or retargets components. The
// font's deepest nesting, its most points and the glyphs some component
// names are worked out at the first question and kept as bounds through the
// answers, so the many components of one edit seldom cost a walk over the
// font each.
class TComponentBoundCheck {
 public:
  explicit TComponentBoundCheck(const TFontCore& aFont) : fFont(aFont) {}
  // Whether aGlyph may take a component of aMember, aBetween levels further
  // down than its own components, without some glyph passing a bound. A yes
  // counts the component as placed (later answers add it to aGlyph whether
  // or not its outline shows it yet); a no counts a refusal of the bound it
  // passed.
  bool Fits(const TGlyphCore& aGlyph, const TGlyphCore& aMember, int aBetween = 0);
  // The same for components that will nest aLevels levels below aGlyph and
  // draw out what aGlyph draws out now.
  bool FitsLevels(const TGlyphCore& aGlyph, int aLevels);
  int32_t Refused() const { return fRefused[0] + fRefused[1]; }
  int32_t Refused(TComponentBound aBound) const { return fRefused[size_t(aBound)]; }
  // The bound of the last no.
  TComponentBound LastRefusal() const { return fLast; }

 private:
  // What a yes changes, kept until the answer is known.
  struct TPlacing {
    int Upper = 0;
    int64_t UpperPoints = 0;
    int64_t Before = 0;  // aGlyph's points as its outlines stand
  };
  void Start();
  // What aGlyph's layers draw out as it stands, and any of its outlines.
  struct TPointsNow {
    int64_t Layers = 0;
    int64_t All = 0;
  };
  // aGlyph nesting aDepth levels and drawing out aNow as it stands.
  bool DepthFits(const TGlyphCore& aGlyph, int aDepth, int aLevels, TPlacing& aPlacing);
  bool PointsFit(const TGlyphCore& aGlyph, const TPointsNow& aNow, int64_t aPoints, TPlacing& aPlacing);
  bool Refuse(TComponentBound aBound);

  const TFontCore& fFont;
  bool fStarted = false;
  int fUpper = 0;             // no glyph nests deeper
  int64_t fUpperPoints = 0;   // no outline draws out more
  std::unordered_set<const TGlyphCore*> fUsed;  // the glyphs some component names (only compared, never read)
  // The points of the glyphs given components: what they drew out at the
  // first question, and what the answers added since.
  struct TGiven {
    int64_t Before = 0;
    int64_t Added = 0;
  };
  std::unordered_map<const TGlyphCore*, TGiven> fGiven;
  int32_t fRefused[2] = {0, 0};
  TComponentBound fLast = TComponentBound::cbDepth;
};

// One question on its own.
bool ComponentFitsBound(const TGlyphCore& aGlyph, const TGlyphCore& aMember, int aBetween = 0);

}  // namespace qm
