#pragma once
// Glyph and layer attributes that leave the outlines alone: the tag (colour
// mark) of glyphs and layers, the OpenType glyph type, the note, name and
// ligature count, and the code points. The layer metrics are in
// fontactions.metrics.h.
//
// Records (little-endian): a tag is UInt16 kind and its 32-bit data; the
// tag record of a glyph is its own tag then one per master layer, of a layer
// its tag alone. Type: one byte. Property: Int32 property, then the old
// value (text as Int32 count of UTF-16 code units and the units, or Int32).
// Code points: two Int32 offsets from the record start, the glyph's old list
// (Int32 count and the code points) at the first, and at the second an Int32
// count of (code point, index of the glyph that held it) pairs.
#include <memory>

#include "actions/fontactions.h"
#include "fontdata/characterunit.h"
#include "fontdata/tagsettings.h"

namespace qm {

class TActionTagChange : public TActionBase {
  QM_OBJECTEX(TActionTagChange, Exception)

 public:
  TActionTagChange(TFontContainer* aFontContainer, TActionType aActionType, TSelectionTarget aTarget);
  ~TActionTagChange() override;

  TTagObject& TagObject() const { return *fTagObject; }
  // An index tag that every selected item already has is cleared instead.
  bool Toggle = false;

  // A glyph that has the tag already keeps no record.
  bool ChangeLiesInGlyph() const override { return true; }

  void Prepare() override;
  void PrepareGlyph(TGlyphContainer* aGlyph) override;
  void PrepareLayer(TGlyphLayerNew* aLayer) override;
  bool Perform() override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  std::unique_ptr<TTagObject> fTagObject;
  bool fAllSame = false;
};

class TActionGlyphTypeChange : public TActionBase {
  QM_OBJECTEX(TActionGlyphTypeChange, Exception)

 public:
  using TActionBase::TActionBase;

  TGlyphOpenTypeType OpenTypeType = TGlyphOpenTypeType::gotAuto;

  // A glyph of that class already is left out.
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionGlyphPropertyChange : public TActionBase {
  QM_OBJECTEX(TActionGlyphPropertyChange, Exception)

 public:
  using TActionBase::TActionBase;

  TGlyphProperty GlyphProperty = TGlyphProperty::gpUndefined;
  QString ValueStr;
  int32_t ValueInt = 0;

  QString GetName() const override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void Apply(TGlyphContainer* aGlyph, TGlyphProperty aProperty, const QString& aText, int32_t aNumber, TStream& aOld);
};

class TActionGlyphCodePointsChange : public TActionBase {
  QM_OBJECTEX(TActionGlyphCodePointsChange, Exception)

 public:
  using TActionBase::TActionBase;

  // The caller's lists: the glyph's complete new list, and those of its code
  // points the document maps to other glyphs now.
  const TCharacterSelection* CodePointsAdd = nullptr;
  const TCharacterSelection* CodePointsDelete = nullptr;

  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void Replay(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut, bool aUndo);
};

}  // namespace qm
