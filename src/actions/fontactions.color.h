#pragma once
// The colour forms of a glyph: colour members (glyph and palette entry
// pairs drawn in order) and an SVG colour document. Colorize makes the glyph
// a colour glyph of itself, decolorize removes both forms, and the glyph's
// members become an SVG document or plain components of its master layers;
// an SVG document can also replace the glyph's from a stream.
//
// Records: colour data is an Int32 count and (Int32 glyph index, Int32
// palette entry) pairs, little-endian; the SVG document is a big-endian
// UInt32 byte count and the bytes; COLR to monochrome keeps the glyph's
// complete layer record.
#include "actions/fontactions.h"

namespace qm {

class TActionGlyphColorize : public TActionBase {
  QM_OBJECTEX(TActionGlyphColorize, Exception)

 public:
  using TActionBase::TActionBase;

  // A glyph that is its own one colour layer in the chosen colour is left out.
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionGlyphDecolorize : public TActionBase {
  QM_OBJECTEX(TActionGlyphDecolorize, Exception)

 public:
  using TActionBase::TActionBase;

  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionGlyphCOLRtoSVG : public TActionBase {
  QM_OBJECTEX(TActionGlyphCOLRtoSVG, Exception)

 public:
  using TActionBase::TActionBase;

  // Members drawn as strokes (open contours shown as lines).
  bool SingleLine = false;

  // Only a glyph with colour layers has something to convert.
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionGlyphCOLRtoMono : public TActionBase {
  QM_OBJECTEX(TActionGlyphCOLRtoMono, Exception)

 public:
  using TActionBase::TActionBase;

  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionGlyphColorSVGFromStream : public TActionBase {
  QM_OBJECTEX(TActionGlyphColorSVGFromStream, Exception)

 public:
  using TActionBase::TActionBase;

  // The caller's stream, not owned: all of it is the new document.
  TStream* Stream = nullptr;

  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
};

// The colour data record of a glyph, and its reading: the members are
// replaced, and a pair whose glyph or palette entry is gone is dropped with
// a warning naming it.
void SaveColorData(TGlyphContainer* aGlyph, TStream& aStream);
void LoadColorData(TGlyphContainer* aGlyph, TStream& aStream);

}  // namespace qm
