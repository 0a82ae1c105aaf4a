#pragma once
// The parsed content of a 'CFF ' table: the font set with its first font, the
// Top DICT and Private DICT (read, and the Private DICT written), the charset
// (read in formats 0, 1 and 2, written in format 0) and the CID-keyed FDArray
// and FDSelect (read only).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "tables/cff.charstrings.h"
#include "tables/cff.primitives.h"

namespace qm {

class TCFFFont;
class TBaseLayer;
class TFontContainer;
class TGlyphContainer;

// A glyph's outline at a layer with its components decomposed, as the
// contours a charstring encodes, and the layer's advance width. Quadratic
// contours become cubic ones of the same shape; unless asked to convert,
// a quadratic curve stops the reading with HasQuadraticCurves set.
struct TCFFLayerOutline {
  QVector<TCFFContour> Contours;
  double AdvanceWidth = 0;
  bool HasQuadraticCurves = false;
};
TCFFLayerOutline CFFLayerOutline(TGlyphContainer& aGlyph, const TBaseLayer* aLayer, bool aConvertQuadratic);

struct TCFFBBox {
  int32_t Left = 0;    // xMin
  int32_t Top = 0;     // yMin
  int32_t Right = 0;   // xMax
  int32_t Bottom = 0;  // yMax
};

// Where the Top DICT of a written table places the structures after it.
struct TCFFTopDictOffsets {
  int64_t Charset = 0;
  int64_t CharStrings = 0;
  int64_t Private = 0;
};

// The offsets for a Top DICT that holds aDictBytes bytes before its offset
// operators and starts a one-item Top DICT INDEX at aAssumedOffset (the end
// of the Name INDEX), followed by the String and Global Subr INDEXes, the
// charset, the CharStrings and the Private DICT. Each offset operator is
// estimated at no fewer bytes than it takes, so the data placed at them never
// overwrites the INDEXes before it.
TCFFTopDictOffsets CFFComputeTopDictOffsets(int64_t aAssumedOffset, int64_t aStringIndexSize,
                                            int64_t aGlobalSubrSize, int64_t aDictBytes, int64_t aCharsetSize,
                                            int64_t aCharStringsSize, int64_t aPrivateSize);

// One font of the set, or one font DICT of a CID-keyed font.
class TCFFFontEntry {
 public:
  explicit TCFFFontEntry(TCFFFont* aParent);

  TCFFFont* Parent() const { return fParent; }

  double BlueScale = 0.039625;
  double BlueShift = 7;
  double BlueFuzz = 1;
  QVector<int32_t> BlueValues;  // absolute positions
  QVector<int32_t> OtherBlues;
  QVector<int32_t> FamilyBlues;
  QVector<int32_t> FamilyOtherBlues;
  double StdHW = 0;  // 0: absent, unless stated
  double StdVW = 0;
  // StdHW/StdVW stood in the DICT (a font may state 0) or are written though 0.
  bool HasStdHW = false;
  bool HasStdVW = false;
  QVector<double> StemSnapH;  // absolute widths
  QVector<double> StemSnapV;
  QStringList CharSet;  // one name per glyph
  TCFFIndex CharStrings;
  int32_t CharStringType = 2;
  QString Copyright;
  int32_t DefaultWidthX = 0;
  bool IsCIDFont = false;
  // A CID-keyed font's ROS and CID count; its charset holds "cid<CID>"
  // names, and written from a document, CIDs gives each glyph's CID and
  // FDSelect its font DICT.
  QString Registry;
  QString Ordering;
  int32_t Supplement = 0;
  int32_t CIDCount = 8720;
  QVector<int32_t> CIDs;
  int32_t LanguageGroup = 0;
  double ExpansionFactor = 0.06;
  QString FamilyName;
  QVector<int32_t> FDSelect;  // font DICT index per glyph
  std::vector<std::unique_ptr<TCFFFontEntry>> FDArray;
  QString Name;
  TCFFBBox FontBBox;
  bool ForceBold = false;
  QString FullFontName;
  int32_t NominalWidthX = 0;
  TCFFSubroutines SubRoutines;
  QString Version;
  bool IsFixedPitch = false;
  double ItalicAngle = 0;
  int32_t UnderlinePosition = -100;
  int32_t UnderlineThickness = 50;
  QString Weight;
  // Charstring units to font units after reading; the FontMatrix itself
  // when writing.
  TCM Matrix2 = MatrixIdentity();
  // When set, writing takes the glyph names and outlines from this document
  // at the font set's LayerInstance; otherwise CharSet and CharStrings as held.
  TFontContainer* FontContainer = nullptr;

  // Parses a Top DICT (or, with aIsFontDict, a font DICT of the FDArray,
  // which cannot load CharStrings, an FDArray or an FDSelect) whose bytes
  // begin at aDictPosition of aFontStream, then loads what it points to.
  void LoadFromStream(TStream& aFontStream, int64_t aDictPosition, int64_t aDictSize, bool aIsFontDict = false);

  int GetGlyphCount() const { return CharStrings.Count(); }
  // Empty outside the charset.
  QString GetGlyphName(int aGlyph) const { return CharSet.value(aGlyph); }
  // The local subroutines of the font DICT that FDSelect gives the glyph
  // (an index beyond the FDArray raises FontException naming the glyph).
  const TCFFSubroutines& GetGlyphSubroutines(int aGlyph) const;
  // The glyph's charstring as contours; raises for bad data or a glyph
  // index outside the CharStrings. With a budget, the run is spent from it,
  // also when it fails (see TCFFFontBudget::Spend).
  TCFFGlyphOutline GetGlyphOutline(int aGlyph, TCFFFontBudget* aBudget = nullptr) const;

  // Format 0: the byte 0, then the SID of every name after the first.
  void SaveCharsetToStream(TStream& aStream);
  // Only the values that differ from their defaults (StdHW and StdVW also
  // when stated); all defaults give an empty DICT.
  void SavePrivateDict(TStream& aStream) const;
  // Writes the Top DICT: its strings (cleaned to printable ASCII) get their
  // SIDs in the font set, then the offsets of CFFComputeTopDictOffsets are
  // written and answered.
  TCFFTopDictOffsets SaveTopDict(TStream& aStream, int64_t aAssumedOffset, int64_t aStringIndexSize,
                                 int64_t aGlobalSubrSize, int64_t aCharsetSize, int64_t aCharStringsSize,
                                 int64_t aPrivateSize);
  // Writes the charset, CharStrings and Private DICT into the save streams
  // and gives the Top DICT's strings their SIDs after the glyph names. With
  // aCharStringsAt, charstrings made from the document go straight into that
  // stream at its position instead (InPlaceCharStringsSize bytes), to be
  // moved where they belong once the blocks before them are known.
  void PrepareForSave(TStream* aCharStringsAt = nullptr);
  int64_t InPlaceCharStringsSize() const { return fCharStringsInPlace; }
  // The charstrings alone into the save streams (or in place, as above).
  // A glyph made from the document whose charstring would pass
  // kMaxCFFCharStringBytes is written with its width alone and named in
  // TooLongCharStrings.
  void PrepareCharStrings(TStream* aCharStringsAt = nullptr);
  QStringList TooLongCharStrings;
  // The Top DICT's values before its offsets: strings, fixed pitch, angle,
  // underline, box and matrix.
  void SaveTopDictValues(TStream& aStream) const;
  // Places the saved structures at the offsets the Top DICT gave them;
  // charstrings written in place already stand there, and are stepped over.
  void SaveToStream(TStream& aTableStream) const;
  const TCFFTopDictOffsets& SavedOffsets() const { return fOffsets; }
  // Frees what PrepareForSave wrote, once placed.
  void ClearSaveStreams();

 private:
  friend class TCFFDictReader;
  friend class TCFFFont;
  void LoadCharset(TStream& aFontStream, int64_t aOffset);
  void LoadFDSelect(TStream& aFontStream, int64_t aOffset);
  void LoadFDArray(TStream& aFontStream, int64_t aOffset);

  TCFFFont* fParent;
  // While writing.
  TMemoryStream fCharSetStream;
  // The CharStrings INDEX as two parts: its count and offsets, then the
  // charstrings themselves, each encoded straight into the second, never
  // held as items as well. Held items are written whole into the second.
  TMemoryStream fCharStringHead;
  TMemoryStream fCharStringStream;
  int64_t fCharStringsInPlace = -1;  // the size written in place, or -1
  TMemoryStream fSubroutineStream;
  TMemoryStream fPrivateDictStream;
  TCFFTopDictOffsets fOffsets;
};

class TCFFFont {
 public:
  int32_t UnitsPerEm = 1000;
  TCFFStringIndex NonStdStrings;
  TCFFSubroutines SubrsGlobal;

  // The table's bytes, positioned at the CFF header; only the first font of
  // a set is read.
  void LoadFromStream(TStream& aStream);
  int Count() const { return int(fFonts.size()); }
  TCFFFontEntry* GetItem(int aIndex) const;
  TCFFFontEntry* AddEntry();
  void Clear() { fFonts.clear(); }
  QString GetStringBySID(int aSID) const;
  int SetStringBySID(const QString& aText);
  // The layer whose outlines a document-backed entry writes; the default
  // master's when none is given.
  const TBaseLayer* LayerInstance = nullptr;

  // The whole table: exactly one font entry, its offsets counted from the
  // stream's position 0 (the caller gives a stream of its own). A CID-keyed
  // entry is written CID-keyed: ROS, CIDCount, a charset of CIDs, FDSelect
  // and an FDArray whose font DICTs hold the Private DICTs.
  void SaveToStream(TStream& aStream);

 private:
  void SaveCIDKeyedToStream(TStream& aStream, TCFFFontEntry& aEntry);
  std::vector<std::unique_ptr<TCFFFontEntry>> fFonts;
};

}  // namespace qm
