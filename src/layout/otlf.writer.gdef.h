#pragma once
// The GDEF table of an exported font: glyph classes from the glyphs'
// OpenType types, the glyphs' attachment points, the mark attachment
// classes the font came with, the feature set's filter classes as mark glyph
// sets and, in a variable font, the item variation store. A lookup's filter
// class is always a mark filtering set.
#include <cstdint>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TOpenTypeFeatureSet;
class TOTClassDef;

class TGDEFOpenTypeFeatureSetWriter : public TObjectEx {
  QM_OBJECTEX(TGDEFOpenTypeFeatureSetWriter, Exception)

 public:
  explicit TGDEFOpenTypeFeatureSetWriter(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}

  // The whole table at the stream's position; version 1.3 with a non-empty
  // item variation store, else 1.2 with filter classes, else 1.0. Raises
  // EOTLFTableWriterException when a part starts beyond a 16-bit offset.
  void SaveToStream(TStream& aStream);

  void BuildGlyphClassDef(TOTClassDef& aClassDef) const;
  static void SetGlyphClass(TOTClassDef& aClassDef, uint16_t aGlyphIndex, int32_t aClass);

 private:
  // Nothing when no glyph has a class.
  void SaveGlyphClassDef(TStream& aStream) const;
  // Nothing when no glyph has attachment points.
  void SaveAttachList(TStream& aStream) const;
  // Nothing when the font came without a mark attachment class definition.
  void SaveMarkAttachClassDef(TStream& aStream) const;
  void SaveMarkGlyphSets(TStream& aStream) const;
  uint16_t HeaderOffset(int64_t aPosition, const char* aWhat) const;

  TOpenTypeFeatureSet* fFeatureSet;  // not owned
  int64_t fStartPos = 0;
};

}  // namespace qm
