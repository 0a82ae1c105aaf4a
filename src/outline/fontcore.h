#pragma once
// The font as the layers and lookups below the document reach it. The
// mutation bracket and the variable flag are held concretely, since drawing
// reads them per layer; the parts and the glyph list are the document's and
// reached through it, per layer, lookup or glyph, never per point. The
// document's TFontContainer derives from it; nothing else does.
#include <QString>

#include <atomic>
#include <cstdint>

#include "outline/glyphcore.h"
#include "variations/variations.axes.h"

namespace qm {

class TAnchorClassList;
class TAnchorsOwner;
class TBaseLayerInstance;
class TFontMasters;
class TGlyphAnchors;
class TIntegerList;
class TItemVariationStore;
class TOpenTypeFeatureSet;
class TTagSettings;
class TGlobalMetrics;

class TFontCore {
 public:
  TFontCore(const TFontCore&) = delete;
  TFontCore& operator=(const TFontCore&) = delete;

  // A worker that changes the glyphs off the main thread brackets its work;
  // painters on other threads draw nothing of a font in such a bracket.
  void BeginMutation() { fMutationDepth.fetch_add(1); }
  void EndMutation() { fMutationDepth.fetch_sub(1); }
  bool IsMutating() const { return fMutationDepth.load() > 0; }
  // At least one axis is used by the design.
  bool IsVariable() const { return fAxes->Used() > 0; }

  // ---- the glyphs, in the document's order
  virtual int32_t Count() const = 0;
  // Index checked (EListError).
  virtual TGlyphCore* Items(int32_t aIndex) const = 0;
  bool ValidGlyphId(int32_t aGlyphIndex) const { return aGlyphIndex >= 0 && aGlyphIndex < Count(); }
  virtual bool IsReadOnly() const = 0;
  // Indexes are being renumbered: a glyph's index may be stale.
  virtual bool DirtyGlyphIndexes() const = 0;

  // ---- the document's parts
  virtual TFontMasters& FontMasters() = 0;
  virtual TVariationAxes& VariationAxes() = 0;
  virtual TGlobalMetrics& GlobalMetrics() = 0;
  virtual TTagSettings& Tags() = 0;
  virtual TBaseLayerInstance& LayerInstance() = 0;
  virtual TItemVariationStore& ItemVariationStore() = 0;
  // Complete only to the lookups above; the layers use the anchors below.
  virtual TOpenTypeFeatureSet& FeatureSet() = 0;
  virtual TGlyphAnchors& GlyphAnchors() = 0;
  virtual TAnchorClassList& AnchorClasses() = 0;
  virtual TAnchorsOwner& AnchorsOwner() = 0;

  // ---- what the document's character map and names answer
  virtual bool GlyphByName(const QString& aName, TGlyphCore*& aGlyph) = 0;
  virtual bool GlyphByCodepoint(int64_t aCodePoint, TGlyphCore*& aGlyph) = 0;
  // A name, "uniXXXX" or a character; see the document's GlyphFromDefinition.
  virtual bool GlyphFromDefinition(const QString& aText, TGlyphCore*& aGlyph) = 0;
  virtual void AddCharacters(const TIntegerList& aCodepoints, int32_t aGlyphIndex) = 0;
  // Every glyph's calculated class and count again.
  virtual void InitOTTypeCalc(bool aRecalcOTType) = 0;
  // Takes the flags off every glyph.
  virtual void ClearFlags(TGlyphContainerFlags aFlags) = 0;

 protected:
  TFontCore() = default;
  virtual ~TFontCore() = default;
  // The parts stay the document's; it binds them once, as it makes them.
  void BindAxes(TVariationAxes& aAxes) { fAxes = &aAxes; }

 private:
  std::atomic<int32_t> fMutationDepth{0};
  TVariationAxes* fAxes = nullptr;
};

}  // namespace qm
