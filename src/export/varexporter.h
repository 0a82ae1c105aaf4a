#pragma once
// The variation tables of a variable export: STAT, avar, fvar, gvar, HVAR
// and MVAR, written from the export copy's axes, instances, STAT values,
// masters and interpolators.
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "tables/varimporter.h"  // EVARException, the reader's and the writer's

namespace qm {

class TFontContainer;

class TVarExporter : public TObjectEx {
  QM_OBJECTEX(TVarExporter, EVARException)

 public:
  explicit TVarExporter(TFontContainer& aFontContainer) : fFontContainer(aFontContainer) {}

  // Each writes its table at the stream's position.
  void SaveToStreamSTAT(TStream& aStream);
  void SaveToStreamAvar(TStream& aStream);
  void SaveToStreamFvar(TStream& aStream);
  void SaveToStreamGvar(TStream& aStream);
  void SaveToStreamHVAR(TStream& aStream);
  // Value records sorted by tag; none when no metric varies.
  void SaveToStreamMVAR(TStream& aStream);
  // Some font-wide metric varies (without that MVAR is left out).
  bool HasVariableMetrics();

 private:
  TFontContainer& fFontContainer;
};

}  // namespace qm
