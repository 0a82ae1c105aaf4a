#include "tables/varimporter.h"

#include <map>
#include <vector>

#include "document/fontcontainer.h"
#include "tables/tableavar.h"
#include "tables/tablefvar.h"
#include "tables/tablegvar.h"
#include "tables/tablehvar.h"
#include "tables/tablemvar.h"
#include "tables/tablestat.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.interpolators.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"
#include "variations/variations.tuples.h"
#include "variations/variations.tuplevariations.h"

namespace qm {

TVarImporter::TVarImporter(TFontContainer& aFontContainer)
    : fFontContainer(aFontContainer),
      fGlyphVariations(std::make_unique<TGlyphVariations>()),
      fValueRecords(std::make_unique<TMVValueRecords>()),
      fItemVariationStore(std::make_unique<TItemVariationStore>()) {}

TVarImporter::~TVarImporter() = default;

void TVarImporter::LoadFromStreamFvar(TStream& aStream) { TTableFvar::Read(aStream, fFontContainer); }

void TVarImporter::LoadFromStreamAvar(TStream& aStream) { TTableAvar::Read(aStream, fFontContainer); }

void TVarImporter::LoadFromStreamGvar(TStream& aStream) {
  TTableGvar::Read(aStream, fFontContainer, *fGlyphVariations);
}

void TVarImporter::LoadFromStreamSTAT(TStream& aStream) { TTableSTAT::Read(aStream, fFontContainer); }

void TVarImporter::LoadFromStreamMVAR(TStream& aStream) {
  TTableMVAR::Read(aStream, fFontContainer, *fValueRecords, *fItemVariationStore);
}

void TVarImporter::InstantiateMasters() {
  TVariationAxes& axes = fFontContainer.VariationAxes();
  TFontMasters& masters = fFontContainer.FontMasters();
  TVarInstances& instances = fFontContainer.VarInstances();
  for (int32_t i = 0; i < instances.Count(); ++i) {
    TVarInstance* instance = instances.Items(i);
    for (int32_t k = 0; k < instance->Coordinates.Count() && k < axes.Count(); ++k)
      instance->Coordinates.SetItems(k, float(axes.Items(k)->UserToDesignSpace(instance->Coordinates[k])));
  }
  // The glyphs share few tuples, read as exact 2.14 values: each is looked
  // up among the masters once. Masters are only added here, so a tuple keeps
  // the master it found first.
  std::map<std::vector<double>, TFontMaster*> forced;
  const auto force = [&](const TVarTuple& aTuple) {
    auto [at, added] = forced.try_emplace(aTuple.Values(), nullptr);
    if (added) {
      TVarTuple copy = aTuple;
      at->second = masters.ForceMaster(copy, true);
    }
    return at->second;
  };
  const auto eachTuple = [&](auto aCall) {
    for (int32_t g = 0; g < fGlyphVariations->Count(); ++g) {
      TTupleVariationHeaders& headers = fGlyphVariations->Items(g);
      for (int32_t h = 0; h < headers.Count(); ++h) {
        const TTupleVariationHeader& header = headers.Items(h);
        for (const TVarTuple* tuple : {&header.PeakTuple(), &header.StartTuple(), &header.EndTuple()})
          aCall(headers, force(*tuple));
      }
      if (headers.Count() > 0) headers.TestInterpolator(&axes);
    }
  };
  eachTuple([](TTupleVariationHeaders&, TFontMaster*) {});
  ApplyMetricsVariations();
  // A glyph's headers are let go once its layers are made from them: held
  // for every glyph until the last one's layers are made, they were more
  // than the layers themselves.
  for (int32_t g = 0; g < fGlyphVariations->Count(); ++g) {
    TTupleVariationHeaders& headers = fGlyphVariations->Items(g);
    for (int32_t h = 0; h < headers.Count(); ++h) {
      const TTupleVariationHeader& header = headers.Items(h);
      for (const TVarTuple* tuple : {&header.PeakTuple(), &header.StartTuple(), &header.EndTuple()})
        if (TFontMaster* master = force(*tuple)) headers.GenerateLayer(master);
    }
    headers.Clear();
  }
}

void TVarImporter::ApplyMetricsVariations() {
  TFontMasters& masters = fFontContainer.FontMasters();
  // Every region of the store is a master whose metrics carry its deltas: a
  // region where axes combine holds deltas of its own, which an intermediate
  // master, interpolated from the masters on the axes, would lose. The
  // masters are made primary before any takes its deltas, so each starts
  // from the default metrics.
  if (fValueRecords->Count() > 0) {
    const TVariationRegionList& regions = fItemVariationStore->VariationRegionList();
    for (int32_t r = 0; r < regions.Count(); ++r) {
      TVarTuple peak = regions[r].PeakTuple();
      if (TFontMaster* master = masters.ForceMaster(peak, true); master && master != masters.DefaultMaster())
        masters.ForcePrimary(master);
    }
  }
  for (int32_t m = 0; m < masters.Count(); ++m) {
    TFontMaster* master = masters.Items(m);
    if (!master->IsPrimary()) continue;
    for (int32_t r = 0; r < fValueRecords->Count(); ++r) fItemVariationStore->Apply(*master, fValueRecords->Items(r));
  }
  {
    TFontMetricsInterpolator interpolator(&fFontContainer.VariationAxes(), masters);
    interpolator.Prepare();
    const TFontMetricsHeaders& headers = interpolator.Headers();
    for (int32_t i = 0; i < headers.Count(); ++i) {
      TFontMaster* found = nullptr;
      if (masters.FindByTuple(headers.Items(i).PeakTuple(), found) && found) masters.ForcePrimary(found);
    }
  }
  masters.InvalidateInstance();
}
void TVarImporter::LoadFromStreamHVAR(TStream& aStream) { TTableHVAR::Read(aStream, fFontContainer); }

void TVarImporter::LoadFromStreamVVAR(TStream& aStream) { TTableVVAR::Read(aStream, fFontContainer); }

}  // namespace qm
