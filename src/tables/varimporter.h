#pragma once
// Reads the variation tables of a binary font into the document's variation
// model: axes and named instances ('fvar'), the axis value maps ('avar'),
// the glyph variation data ('gvar'), the style attributes ('STAT') and the
// font-metric variations ('MVAR') and the glyph metric variations ('HVAR',
// 'VVAR'); from the variation data it makes the masters and every glyph's
// master layers. Each loader reads one table from
// the stream's position, every offset relative to it.
#include <cstdint>
#include <memory>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TFontContainer;
class TGlyphVariations;
class TItemVariationStore;
class TMVValueRecords;

QM_DECLARE_EXCEPTION(EVARException, Exception)

class TVarImporter : public TObjectEx {
  QM_OBJECTEX(TVarImporter, EVARException)

 public:
  explicit TVarImporter(TFontContainer& aFontContainer);
  ~TVarImporter() override;

  // Raises FontException "Unknown fvar table version (%d.%d)"; axis and
  // instance records must fit the table.
  void LoadFromStreamFvar(TStream& aStream);
  // Another major version is ignored.
  void LoadFromStreamAvar(TStream& aStream);
  // Needs the axes of 'fvar' and the document's glyphs; a glyph's data must
  // stay inside its own range.
  void LoadFromStreamGvar(TStream& aStream);
  void LoadFromStreamSTAT(TStream& aStream);
  void LoadFromStreamMVAR(TStream& aStream);
  // Instances to design space, masters at every tuple of the glyph
  // variations, the metric variations on the primary masters, and each
  // glyph's layer for every master its variations name.
  void InstantiateMasters();
  // The advances (and vertical origins) of the glyphs' master layers that
  // exist: a PostScript-flavoured font's only source of them. Another major
  // version is ignored; maps of format 0 and 1, each entry format honoured.
  void LoadFromStreamHVAR(TStream& aStream);
  void LoadFromStreamVVAR(TStream& aStream);

  // The glyph metrics the glyph metric variations move.
  enum class TGlyphMetric : uint8_t { mpAW, mpAH, mpORG };

  const TGlyphVariations& GlyphVariations() const { return *fGlyphVariations; }

 private:
  void LoadGlyphVariations(TStream& aStream, int64_t aTableEnd, int64_t aDataStart, bool aLongOffsets,
                           const class TVarTuples& aSharedTuples);
  void ApplyMetricsVariations();
  void LoadGlyphMetricsVariations(TStream& aStream, bool aVertical);
  void LoadDeltaSetIndexMap(const TItemVariationStore& aStore, TStream& aStream, TGlyphMetric aKind);
  void ApplyIdentityDeltaSetIndexes(const TItemVariationStore& aStore, TGlyphMetric aKind);
  void ApplyGlyphMetricDelta(const TItemVariationStore& aStore, int32_t aGlyphIndex, uint32_t aOuter, uint32_t aInner,
                             TGlyphMetric aKind);

  TFontContainer& fFontContainer;
  std::unique_ptr<TGlyphVariations> fGlyphVariations;
  std::unique_ptr<TMVValueRecords> fValueRecords;
  std::unique_ptr<TItemVariationStore> fItemVariationStore;
};

}  // namespace qm
