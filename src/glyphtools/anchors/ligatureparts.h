#pragma once
// The logical parts of a ligature glyph: from its name split at "_", the
// Unicode decomposition of its code point, or the components it is built
// from, in that order of preference; parts that are ligatures themselves
// are expanded, and the result must agree with the component count the
// glyph declares. Every refusal carries its reason.
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

class TFontContainer;
class TGlyphContainer;

struct TSALigPart {
  QString Name;
  int32_t Cp = 0;  // 0 or less: none
  TGlyphContainer* Glyph = nullptr;  // not owned
};

using TSALigParts = std::vector<TSALigPart>;
using TSACodePointResolver = std::function<int32_t(TGlyphContainer*)>;

class TSALigature {
 public:
  TSALigature() = delete;

  // The parts from the first source that gives two or more; aVia names it
  // ("name-split", "decomposition", "components").
  static bool ResolveGlyphParts(TFontContainer* aFont, TGlyphContainer* aOfGlyph, int32_t aOfCp, TSALigParts& aParts,
                                QString& aVia);
  // Every part that is a ligature itself replaced by its own parts.
  static bool ExpandParts(TFontContainer* aFont, TSALigParts& aParts, QStringList& aVisited, int aDepth,
                          QString& aWhy);
  // False with an empty aWhy when the glyph simply has no parts.
  static bool Resolve(TFontContainer* aFont, TGlyphContainer* aGlyph, int32_t aCp, TSALigParts& aParts, QString& aVia,
                      QString& aWhy);
  // How many ligature slots a component glyph fills.
  static int MemberSlotCount(TFontContainer* aFont, TGlyphContainer* aRef, const TSACodePointResolver& aResolveCp,
                             QHash<QString, int>* aCache);

  // "Unassigned", "Base", "Ligature", "Mark", "Component", "Automatic".
  static QString ClassDisplayName(TGlyphContainer* aGlyph);

  // Expansion stops at this depth below the ligature.
  static constexpr int kMaxDepth = 9;
};

}  // namespace qm
