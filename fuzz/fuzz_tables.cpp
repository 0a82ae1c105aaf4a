// The single-table readers: the first byte chooses the table, the next ones
// give the numbers a table takes from others (glyph count, long metrics, loca
// format). A table read from the input is saved, read from what was saved
// and saved again: both saves must be equal.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "tables/tablename.h"
#include "foundation/classes.streams.h"
#include "fuzzsupport.h"
#include "tables/tablecmap.h"
#include "tables/tablecolr.h"
#include "tables/tablecpal.h"
#include "tables/tablegasp.h"
#include "tables/tablehead.h"
#include "tables/tablehhea.h"
#include "tables/tablehmtx.h"
#include "tables/tableloca.h"
#include "tables/tablemaxp.h"
#include "tables/tablemeta.h"
#include "tables/tableos_2.h"
#include "tables/tableotbase.h"
#include "tables/tablepost.h"
#include "tables/tablesvg.h"
#include "tables/tablevhea.h"
#include "tables/tablevmtx.h"

using namespace qm;

namespace {

struct TParameters {
  uint16_t NumGlyphs = 0;
  uint16_t LongMetrics = 0;
  int16_t LocaFormat = 0;
};

// A fresh table of the chosen kind with the parameters it reads with.
std::unique_ptr<TFontTable> Create(int aKind, const TParameters& aParameters) {
  switch (aKind) {
    case 0: return std::make_unique<TTableHead>();
    case 1: return std::make_unique<TTableHhea>();
    case 2: return std::make_unique<TTableMaxp>();
    case 3: {
      auto loca = std::make_unique<TTableLoca>();
      loca->NumGlyphs = aParameters.NumGlyphs;
      loca->indexToLocFormat = aParameters.LocaFormat;
      return loca;
    }
    case 4: {
      auto hmtx = std::make_unique<TTableHmtx>();
      hmtx->InitializeNumGlyphs(aParameters.NumGlyphs);
      hmtx->SetnumberOfHMetrics(aParameters.LongMetrics);
      return hmtx;
    }
    case 5: return std::make_unique<TTableVhea>();
    case 6: {
      auto vmtx = std::make_unique<TTableVmtx>();
      vmtx->InitializeNumGlyphs(aParameters.NumGlyphs);
      vmtx->SetNumOfLongVerMetrics(aParameters.LongMetrics);
      return vmtx;
    }
    case 7: return std::make_unique<TTablePost>();
    case 8: return std::make_unique<TTableOS_2>();
    case 9: return std::make_unique<TTableGasp>();
    case 10: return std::make_unique<TTableMeta>();
    case 11: return std::make_unique<TTableName>();
    case 12: return std::make_unique<TTableDSIG>();
    case 14: return std::make_unique<TTableCOLR>();
    case 15: return std::make_unique<TTableCPAL>();
    case 16: return std::make_unique<TTableSVG>();
    default: {
      auto cmap = std::make_unique<TTableCmap>();
      cmap->InitializeNumGlyphs(aParameters.NumGlyphs);
      return cmap;
    }
  }
}

// What a saved table reads back with: the long metrics it was written with.
void Adjust(TParameters& aParameters, TFontTable& aSaved) {
  if (auto* hmtx = dynamic_cast<TTableHmtx*>(&aSaved)) {
    hmtx->UpdateNumberOfHMetrics();
    aParameters.LongMetrics = hmtx->numberOfHMetrics();
  }
  if (auto* vmtx = dynamic_cast<TTableVmtx*>(&aSaved)) {
    vmtx->UpdateNumberOfVMetrics();
    aParameters.LongMetrics = vmtx->NumOfLongVerMetrics();
  }
}

QByteArray Save(const TFontTable& aTable) {
  TMemoryStream out;
  aTable.SaveToStream(out);
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  qmfuzz::Input input(aData, aSize);
  const int kind = input.Byte() % 17;
  TParameters parameters;
  parameters.NumGlyphs = input.Word();
  parameters.LongMetrics = input.Word();
  parameters.LocaFormat = int16_t(input.Byte() % 3);
  const QByteArray bytes = input.Rest();
  std::unique_ptr<TFontTable> table = Create(kind, parameters);
  QByteArray first;
  if (!qmfuzz::Guarded([&] {
        TMemoryStream stream(bytes);
        table->LoadFromStream(stream);
        first = Save(*table);
      }))
    return 0;
  Adjust(parameters, *table);
  std::unique_ptr<TFontTable> again = Create(kind, parameters);
  qmfuzz::Guarded([&] {
    TMemoryStream stream(first);
    again->LoadFromStream(stream);
    if (Save(*again) != first) qmfuzz::Fail("a table read from its own save saves differently");
  });
  return 0;
}
