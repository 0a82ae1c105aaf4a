#pragma once
// What the document does with a font's alignment zones and stems: it owns them
// with the masters, clears, copies and merges them per master, streams them in
// the project's FONT block and resolves a layer's zones. metrics/ implements
// it (metrics/zonesandstems.cpp) and installs the factory while the program's
// units register, before main, so every program that links metrics has it.
#include <memory>

namespace qm {

class TAlignmentMetricsFont;
class TBaseGlyphLayer;
class TFontMaster;
class TFontMasters;
class TResolvedMetrics;
class TStemsFont;
class TStream;

class IZonesAndStems {
 public:
  virtual ~IZonesAndStems() = default;
  virtual TAlignmentMetricsFont& Zones() = 0;
  virtual TStemsFont& Stems() = 0;
  virtual void Clear() = 0;
  virtual void Assign(IZonesAndStems& aSource) = 0;
  virtual void MergeMasterFrom(IZonesAndStems& aSource, const TFontMaster* aSourceMaster,
                               TFontMaster* aTargetMaster) = 0;
  // Drops the values of masters no longer in the list, at once when one is
  // deleted: a master made later can take a deleted one's address, and would
  // take its values with it.
  virtual void PruneOrphans() = 0;
  virtual void SaveZonesToProjectStream(TStream& aStream) = 0;
  virtual void SaveStemsToProjectStream(TStream& aStream) = 0;
  // The masters must be loaded first.
  virtual void LoadZonesFromProjectStream(TStream& aStream) = 0;
  virtual void LoadStemsFromProjectStream(TStream& aStream) = 0;
  // The zones that apply to the layer's glyph; none for a layer without one.
  virtual void Resolve(const TBaseGlyphLayer* aLayer, TResolvedMetrics& aResult) = 0;
};

using TZonesAndStemsFactory = std::unique_ptr<IZonesAndStems> (*)(TFontMasters* aFontMasters);

// Returns the factory installed before.
TZonesAndStemsFactory InstallZonesAndStemsFactory(TZonesAndStemsFactory aFactory);
// Null when no factory is installed (a program that does not link metrics/).
std::unique_ptr<IZonesAndStems> MakeZonesAndStems(TFontMasters* aFontMasters);

}  // namespace qm
