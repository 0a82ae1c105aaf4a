#pragma once
// What an opened font's own tables said that an export would otherwise work
// out anew from the document: kept beside the document so that opening and
// exporting a font gives these values back. A new font has none of them;
// each import sets them again.
#include <QHash>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>
#include <vector>

#include "fontdata/fontdata.streams.h"

namespace qm {

// One font DICT of a CID-keyed CFF font, with its Private DICT's values.
struct TCIDFontDict {
  QString FontName;
  QVector<int32_t> BlueValues;  // absolute positions
  QVector<int32_t> OtherBlues;
  double BlueScale = 0.039625;
  double BlueShift = 7;
  double BlueFuzz = 1;
  double StdHW = 0;  // 0: absent
  double StdVW = 0;
  QVector<double> StemSnapH;  // absolute widths
  QVector<double> StemSnapV;
  bool ForceBold = false;
  int32_t LanguageGroup = 0;
  double ExpansionFactor = 0.06;
};

// Where a glyph of a CID-keyed font stood: its CID and its font DICT.
struct TCIDOfGlyph {
  int32_t CID = 0;
  int32_t FontDict = 0;
};

struct TSourceFontFacts {
  // post.isFixedPitch as the font stored it (the CFF Top DICT's too); unset
  // for a new font, whose flag follows its PANOSE proportion.
  std::optional<bool> IsFixedPitch;

  // The CFF Top DICT's FullName, FamilyName and Weight, and the full,
  // family and subfamily names (name IDs 4, 1 and 2) they stood beside:
  // while such a name is unchanged, the Top DICT keeps its own value.
  bool HasCFFNames = false;
  QString CFFFullName;
  QString CFFFamilyName;
  QString CFFWeight;
  QString FullNameRead;
  QString FamilyNameRead;
  QString SubfamilyNameRead;

  // A CFF export keeps the glyph names as they are, made valid, rather than
  // naming the glyphs from their characters.
  bool KeepGlyphNames = false;

  // A CID-keyed CFF font: its ROS, its font DICTs and, by glyph name, each
  // glyph's CID and font DICT. A glyph the map does not know gets a CID of
  // its own and the first font DICT.
  bool CIDKeyed = false;
  QString Registry;
  QString Ordering;
  int32_t Supplement = 0;
  std::vector<TCIDFontDict> FontDicts;
  QHash<QString, TCIDOfGlyph> CIDs;

  // The default vertical origin of the font's VORG table: a PostScript
  // export writes VORG with it and each glyph's own origin apart from it.
  std::optional<int16_t> VertOriginDefault;
};

// post.isFixedPitch and the CFF Top DICT's: the stored flag, or for a new
// font whether its PANOSE says monospaced (Latin text, proportion 9).
inline bool FixedPitchOf(const TSourceFontFacts& aFacts, const TPanose& aPanose) {
  if (aFacts.IsFixedPitch) return *aFacts.IsFixedPitch;
  return aPanose.FamilyType == 2 && aPanose.Proportion == 9;
}

}  // namespace qm
