/*
 * Joins a font's alignment zones and its stems into one object behind IZonesAndStems, and
 * registers the factory that makes it. Both halves are built on the same font masters. Whole-font
 * operations are forwarded to the two in turn, and each half has its own stream calls. Resolving a
 * layer is the exception: it gathers facts about the glyph and asks the zones alone.
 */
#include "metrics/zonesandstems.h"

#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "document/zonesandstems.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "outline/outlinebase.h"

namespace qm {

namespace {

class TZonesAndStems final : public IZonesAndStems {
 public:
  explicit TZonesAndStems(TFontMasters* aFontMasters) : fZones(aFontMasters), fStems(aFontMasters) {}

  TAlignmentMetricsFont& Zones() override { return fZones; }
  TStemsFont& Stems() override { return fStems; }
  void Clear() override {
    fStems.Clear();
    fZones.Clear();
  }
  // Reads the source through its interface, so any implementation of IZonesAndStems will do, not
  // only this class.
  void Assign(IZonesAndStems& aSource) override {
    fZones.Assign(&aSource.Zones());
    fStems.Assign(&aSource.Stems());
  }
  void MergeMasterFrom(IZonesAndStems& aSource, const TFontMaster* aSourceMaster,
                       TFontMaster* aTargetMaster) override {
    fZones.MergeMasterFrom(&aSource.Zones(), aSourceMaster, aTargetMaster);
    fStems.MergeMasterFrom(&aSource.Stems(), aSourceMaster, aTargetMaster);
  }
  void PruneOrphans() override {
    fZones.PruneOrphans();
    fStems.PruneOrphans();
  }
  void SaveZonesToProjectStream(TStream& aStream) override { fZones.SaveToProjectStream(aStream); }
  void SaveStemsToProjectStream(TStream& aStream) override { fStems.SaveToProjectStream(aStream); }
  void LoadZonesFromProjectStream(TStream& aStream) override { fZones.LoadFromProjectStream(aStream); }
  void LoadStemsFromProjectStream(TStream& aStream) override { fStems.LoadFromProjectStream(aStream); }
  void Resolve(const TBaseGlyphLayer* aLayer, TResolvedMetrics& aResult) override {
    // Emptied before the early return, so a layer without a glyph container gives an empty result,
    // not the entries of an earlier call.
    aResult.clear();
    TGlyphContainer* glyph = AsGlyphContainer(aLayer ? aLayer->Glyph() : nullptr);
    if (!glyph) return;
    const TGlyphFacts facts =
        TAlignmentMetricsFont::FactsFor(GlyphScript(*glyph), glyph->GeneralCategory(), glyph->Name());
    fZones.Resolve(facts, aLayer->BaseLayer(), false, aResult);
  }

 private:
  // Declared in this order so the stems go first, as the font always freed them.
  TAlignmentMetricsFont fZones;
  // Members are destroyed in reverse order of declaration; moving this one above fZones would free
  // the zones first.
  TStemsFont fStems;
};

std::unique_ptr<IZonesAndStems> MakeFontZonesAndStems(TFontMasters* aFontMasters) {
  return std::make_unique<TZonesAndStems>(aFontMasters);
}

}  // namespace

// Only the function's address is registered; no zones or stems exist until the factory is called.
void InstallFontZonesAndStems() { InstallZonesAndStemsFactory(&MakeFontZonesAndStems); }

}  // namespace qm
