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

// The values of a CFF Private DICT as a font's table had them.
struct TCFFPrivateValues {
  QVector<int32_t> BlueValues;  // absolute positions, in the font's order
  QVector<int32_t> OtherBlues;
  QVector<int32_t> FamilyBlues;
  QVector<int32_t> FamilyOtherBlues;
  double BlueScale = 0.039625;
  double BlueShift = 7;
  double BlueFuzz = 1;
  std::optional<double> StdHW;  // unset: absent; a stated 0 is kept
  std::optional<double> StdVW;
  QVector<double> StemSnapH;  // absolute widths
  QVector<double> StemSnapV;
  bool ForceBold = false;
  int32_t LanguageGroup = 0;
  double ExpansionFactor = 0.06;

  bool operator==(const TCFFPrivateValues&) const = default;
};

// One font DICT of a CID-keyed CFF font, with its Private DICT's values.
struct TCIDFontDict : TCFFPrivateValues {
  QString FontName;
};

// Where a glyph of a CID-keyed font stood: its CID and its font DICT.
struct TCIDOfGlyph {
  int32_t CID = 0;
  int32_t FontDict = 0;
};

// A left side bearing of hmtx that is not its glyph's xMin, and that xMin.
struct TKeptSideBearing {
  int32_t LSB = 0;
  int32_t XMin = 0;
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

  // A name-keyed CFF font's Private DICT as read, and what an export would
  // have written in its place from the document as opened (zones, stems and
  // style). Each part the export works out from the document, the zones
  // (BlueValues to BlueFuzz), the horizontal stems (StdHW, StemSnapH), the
  // vertical ones and ForceBold,
  // is written as the font had it while the document still gives what it
  // gave then; the values the document holds nothing of (FamilyBlues,
  // FamilyOtherBlues, LanguageGroup, ExpansionFactor) are the font's.
  std::optional<TCFFPrivateValues> CFFPrivate;
  TCFFPrivateValues CFFPrivateDerived;

  // By glyph name, the left side bearings of a TrueType font whose head flags
  // put x=0 at the left side bearing and whose hmtx gives a glyph another
  // one than its record's xMin (the outline is not moved to it): a
  // TrueType export writes the font's own while the glyph's record keeps
  // that xMin, so that the glyph stands where it stood (a reader places a
  // glyph by its xMin less its side bearing).
  QHash<QString, TKeptSideBearing> SideBearings;

  // The default vertical origin of the font's VORG table: a PostScript
  // export writes VORG with it and each glyph's own origin apart from it.
  std::optional<int16_t> VertOriginDefault;

  // The font's CPAL was version 1 and gave palette types or palette or
  // entry labels, which the palettes do not hold: an export, which writes
  // version 0, names them among what it leaves out. Not kept in a project,
  // which holds none of them either.
  bool CPALTypesOrLabels = false;

  // The document was read from a UFO, designspace or .glyphs source, whose
  // first glyph is a glyph like any other: an export keeps it, with its own
  // name, behind a .notdef of its own. In a font (and a project made from
  // one) glyph 0 is the missing glyph whatever its name.
  bool FromSource = false;
};

// post.isFixedPitch and the CFF Top DICT's: the stored flag, or for a new
// font whether its PANOSE says monospaced (Latin text, proportion 9).
inline bool FixedPitchOf(const TSourceFontFacts& aFacts, const TPanose& aPanose) {
  if (aFacts.IsFixedPitch) return *aFacts.IsFixedPitch;
  return aPanose.FamilyType == 2 && aPanose.Proportion == 9;
}

}  // namespace qm
