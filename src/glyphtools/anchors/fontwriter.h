#pragma once
// Set Anchors: places mark-attachment anchors, ligature component anchors
// and carets on the glyphs in scope over the font's masters (or one), from
// the anchor data and its placement rules, writes them into the document,
// counts what it did and explains every decision in a report and a
// tab-separated trace. The caller saves the undo state before.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "glyphtools/anchors/anchorplanner.h"
#include "glyphtools/anchors/placeinput.h"

namespace qm {

class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TGlyphAnchors;
class TSAAnchorData;
class TSAPlacementRules;

struct TSAWriteCounts {
  int GlyphsSeen = 0;
  int GlyphsMatched = 0;
  int GlyphsMarkOnly = 0;
  int GlyphsUnmatched = 0;
  int GlyphsAmbiguous = 0;
  int AnchorsAdded = 0;
  int AnchorsReset = 0;
  int AnchorsKept = 0;
  int AnchorsMaterialized = 0;
  int AnchorsSkippedNoLayer = 0;
  int AnchorsSkippedNoInk = 0;
  int AnchorsSkippedNoPlacement = 0;
  int AnchorWritesPerMaster = 0;
  int ClassesCreated = 0;
  int UnsupportedNames = 0;
  int RuleFallbacks = 0;
  int NoRule = 0;
  int AnchorsAbsorbed = 0;
  int CompositesDerivable = 0;
  int MarkStacksWritten = 0;
  int LigaturesWritten = 0;
  int LigatureAnchors = 0;
  int LigatureAnchorsKept = 0;
  int LigaturesDeclined = 0;
  int LigaturesNotComponentBuilt = 0;
  int LigaturesDrawingConstruction = 0;
  int CaretsWritten = 0;
  int CaretsKept = 0;
  int LigatureEvenAnchors = 0;
  int LigatureEvenGlyphs = 0;
  int LigaturesAlreadyIndexed = 0;
};

class TSAFontWriter {
 public:
  TSAFontWriter() = delete;

  // aGlyphs may hold nulls and repeats; aRules, aReport, aTrace and
  // aScopeMaster may be null (no scope master: every master is written).
  // Errors of the services it calls are not caught here.
  static void Run(TFontContainer* aFont, const std::vector<TGlyphContainer*>& aGlyphs, const TSAAnchorData* aData,
                  const TSAPlacementRules* aRules, TSAPlanMode aMode, QStringList* aReport, TSAWriteCounts& aCounts,
                  QStringList* aTrace, TFontMaster* aScopeMaster);
  static QString TraceHeader();
  // The summary line: 28 of the counts, no full stop at the end.
  static QString DescribeCounts(const TSAWriteCounts& aCounts);

  // The placer's input for a glyph on one master, in font units.
  static TSAPlaceInput BuildPlaceInput(TFontContainer& aFont, TGlyphContainer* aGlyph, TFontMaster* aMaster,
                                       TSAPlaceScript aScript, const QString& aCategory);
  // The glyph's anchor class names in set order, mark-side ones with "_";
  // cursive sets and sets without a class left out.
  static QStringList ExistingAnchorNames(const TGlyphAnchors& aAnchors, const TGlyphContainer* aGlyph);
  // "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", else empty.
  static QString GeneralCategoryCode(int32_t aCodePoint);
  // A glyph that counts as a mark for splitting composites and ligatures.
  static bool IsMarkLike(TGlyphContainer* aGlyph, const TSAAnchorData* aData, const TSAPlacementRules* aRules);
  // The base-side classes a precomposed presentation form draws the marks
  // of, with "U+XXXX class" entries joined by ", " in aDescription.
  static QStringList AbsorbedMarkClasses(TGlyphContainer* aGlyph, const TSAAnchorData* aData, QString& aDescription);
  // A control character (tabs and line breaks among them) becomes "?".
  static QString TraceText(const QString& aText);
};

}  // namespace qm
