#pragma once
// Reads a font's GDEF table into the document: the glyph classes become the
// glyphs' OpenType types, the attachment points are kept per glyph, the
// mark attachment classes and mark glyph sets
// become glyph classes of the feature set (list position c of the attach
// classes and i of the filter classes stand for class c and set i, as the
// GSUB and GPOS readers expect), the ligature carets become "caret" anchors,
// and the item variation store of version 1.3 becomes the document's store.
// Read before GSUB and GPOS.
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TOpenTypeFeatureSet;

class TGDEFOpenTypeFeatureSetReader : public TObjectEx {
  QM_OBJECTEX(TGDEFOpenTypeFeatureSetReader, Exception)

 public:
  explicit TGDEFOpenTypeFeatureSetReader(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}

  // The table from the stream's position to its end. A table of major
  // version 2 or more is ignored. A subtable offset past the table raises
  // EOTLFTableReaderException; what was read before it stays.
  void LoadFromStream(TStream& aStream);

 private:
  void LoadGlyphClassDef(TStream& aStream);
  void LoadAttachList(TStream& aStream);
  void LoadItemVariationStore(TStream& aStream);
  void LoadMarkAttachClassDef(TStream& aStream);
  void LoadMarkGlyphSets(TStream& aStream);

  TOpenTypeFeatureSet* fFeatureSet;  // not owned
};

}  // namespace qm
