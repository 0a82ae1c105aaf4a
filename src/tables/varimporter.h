#pragma once
// The variation step of the import: each variation table read through its
// unit (tablefvar, tableavar, tablegvar, tablestat, tablemvar, tablehvar),
// what gvar and MVAR give held until, from it, the masters and every glyph's
// master layers are made. Each loader reads one table from the stream's
// position, every offset relative to it.
#include <cstdint>
#include <memory>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "tables/variationtables.h"  // EVARException

namespace qm {

class TFontContainer;
class TGlyphVariations;
class TItemVariationStore;
class TMVValueRecords;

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

  const TGlyphVariations& GlyphVariations() const { return *fGlyphVariations; }

 private:
  void ApplyMetricsVariations();

  TFontContainer& fFontContainer;
  std::unique_ptr<TGlyphVariations> fGlyphVariations;
  std::unique_ptr<TMVValueRecords> fValueRecords;
  std::unique_ptr<TItemVariationStore> fItemVariationStore;
};

}  // namespace qm
