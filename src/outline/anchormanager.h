#pragma once
// The anchor block of older project files: a class table and one entry per
// glyph, class and side, turned into the font's anchor classes and glyph
// anchors.
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TGlyphAnchors;

class TAnchorManager : public TObjectEx {
  QM_OBJECTEX(TAnchorManager, Exception)

 public:
  // The anchors of the font that the block is read into.
  explicit TAnchorManager(TGlyphAnchors& aGlyphAnchors) : fGlyphAnchors(aGlyphAnchors) {}

  // Version 1 or 2. Every entry is read and checked before any reaches the
  // glyph anchors; of two entries for one glyph, class and side the first
  // one's anchors are kept.
  void LoadFromStream(TStream& aStream);

 private:
  TGlyphAnchors& fGlyphAnchors;
};

}  // namespace qm
