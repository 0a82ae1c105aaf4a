#pragma once
// The font as the layers and lookups below the document reach it. The
// mutation bracket and the document's parts (made once with the font) are
// held concretely, since layers and lookups read them per glyph; the glyph
// list and the look-ups are the document's and reached through it, per
// glyph or lookup, never per point. The document's TFontContainer derives
// from it; nothing else does.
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
  bool IsVariable() const { return fParts.Axes->Used() > 0; }

  // ---- the glyphs, in the document's order
  virtual int32_t Count() const = 0;
  // Index checked (EListError).
  virtual TGlyphCore* Items(int32_t aIndex) const = 0;
  bool ValidGlyphId(int32_t aGlyphIndex) const { return aGlyphIndex >= 0 && aGlyphIndex < Count(); }
  virtual bool IsReadOnly() const = 0;
  // Indexes are being renumbered: a glyph's index may be stale.
  virtual bool DirtyGlyphIndexes() const = 0;

  // ---- the document's parts
  TFontMasters& FontMasters() { return *fParts.Masters; }
  TVariationAxes& VariationAxes() { return *fParts.Axes; }
  TGlobalMetrics& GlobalMetrics() { return *fParts.GlobalMetrics; }
  TTagSettings& Tags() { return *fParts.Tags; }
  TBaseLayerInstance& LayerInstance() { return *fParts.LayerInstance; }
  TItemVariationStore& ItemVariationStore() { return *fParts.ItemStore; }
  // Complete only to the lookups above; the layers use the anchors below.
  TOpenTypeFeatureSet& FeatureSet() { return *fParts.FeatureSet; }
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
  // The parts stay the document's; it binds each once, as it makes it.
  struct TParts {
    TFontMasters* Masters = nullptr;
    TVariationAxes* Axes = nullptr;
    TGlobalMetrics* GlobalMetrics = nullptr;
    TTagSettings* Tags = nullptr;
    TBaseLayerInstance* LayerInstance = nullptr;
    TItemVariationStore* ItemStore = nullptr;
    TOpenTypeFeatureSet* FeatureSet = nullptr;
  };
  TParts& BoundParts() { return fParts; }

 private:
  std::atomic<int32_t> fMutationDepth{0};
  TParts fParts;
};

}  // namespace qm
