#include "tables/tablelist.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/tablehinting.h"
#include "tables/tableavar.h"
#include "tables/tablecff.h"
#include "tables/tablecff2.h"
#include "tables/tablecmap.h"
#include "tables/tablecolr.h"
#include "tables/tablecpal.h"
#include "tables/tablefvar.h"
#include "tables/tablegasp.h"
#include "tables/tablegvar.h"
#include "tables/tablehead.h"
#include "tables/tablehhea.h"
#include "tables/tablehmtx.h"
#include "tables/tablehvar.h"
#include "tables/tablekern.h"
#include "tables/tableloca.h"
#include "tables/tablemaxp.h"
#include "tables/tablemeta.h"
#include "tables/tablemvar.h"
#include "tables/tablename.h"
#include "tables/tableos_2.h"
#include "tables/tableotbase.h"
#include "tables/tablepost.h"
#include "tables/tablestat.h"
#include "tables/tablesvg.h"
#include "tables/tablevhea.h"
#include "tables/tablevmtx.h"
#include "tables/tablevorg.h"

namespace qm {

namespace {

template <class TTable>
std::unique_ptr<TFontTable> Make(const TTag& aTag) {
  return std::make_unique<TTable>(aTag);
}

using R = TTableRead;
using I = TImportStep;
using E = TExportStep;

// A table neither modelled nor kept.
constexpr TTableRow Dropped(const char* aTag, int8_t aTrueTypeOrder = -1, int8_t aCFFOrder = -1) {
  return {aTag, nullptr, false, R::Dropped, I::None, E::None, nullptr, aTrueTypeOrder, aCFFOrder};
}

// clang-format off
const TTableRow kRows[] = {
  // tag     class                 required read         import            export         write               TT  CFF
  {"head", &Make<TTableHead>,      true,  R::Header,   I::GlobalMetrics, E::Prepared,   nullptr,             0,  0},
  {"maxp", &Make<TTableMaxp>,      true,  R::Header,   I::GlobalMetrics, E::Prepared,   nullptr,             2,  2},
  {"hhea", &Make<TTableHhea>,      true,  R::Header,   I::GlobalMetrics, E::Prepared,   nullptr,             1,  1},
  {"hmtx", &Make<TTableHmtx>,      true,  R::Table,    I::GlyphMetrics,  E::Prepared,   nullptr,             4,  8},
  {"vhea", &Make<TTableVhea>,      false, R::Header,   I::GlobalMetrics, E::Prepared,   nullptr,            -1, -1},
  {"vmtx", &Make<TTableVmtx>,      false, R::Table,    I::GlyphMetrics,  E::Prepared,   nullptr,            -1, -1},
  {"VORG", &Make<TTableVORG>,      false, R::Table,    I::GlyphMetrics,  E::Prepared,   nullptr,            -1, -1},
  {"OS/2", &Make<TTableOS_2>,      false, R::Table,    I::GlobalMetrics, E::Prepared,   nullptr,             3,  3},
  {"post", &Make<TTablePost>,      false, R::Table,    I::GlobalMetrics, E::Prepared,   nullptr,            16,  6},
  {"meta", &Make<TTableMeta>,      false, R::Table,    I::GlobalMetrics, E::Prepared,   nullptr,            -1, -1},
  {"cmap", &Make<TTableCmap>,      false, R::Table,    I::CharacterMap,  E::Prepared,   nullptr,             8,  5},
  {"gasp", &Make<TTableGasp>,      false, R::Table,    I::GaspRanges,    E::Prepared,   nullptr,            17, 13},
  {"name", &Make<TTableName>,      false, R::Table,    I::Names,         E::Names,      nullptr,            15,  4},
  {"glyf", &Make<TTableGlyf>,      false, R::Outlines, I::Outlines,      E::Outlines,   nullptr,            13, -1},
  {"loca", &Make<TTableLoca>,      false, R::Outlines, I::Outlines,      E::Outlines,   nullptr,            12, -1},
  {"CFF ", &Make<TTableCFF>,       false, R::Table,    I::Outlines,      E::Outlines,   nullptr,            -1,  7},
  {"CFF2", &Make<TTableCFF2>,      false, R::Table,    I::Outlines,      E::Outlines,   nullptr,            -1, -1},
  {"fpgm", &Make<TTableHinting>,   false, R::Table,    I::Hinting,       E::Hinting,    nullptr,             9, -1},
  {"prep", &Make<TTableHinting>,   false, R::Table,    I::Hinting,       E::Hinting,    nullptr,            10, -1},
  {"cvt ", &Make<TTableHinting>,   false, R::Table,    I::Hinting,       E::Hinting,    nullptr,            11, -1},
  {"fvar", &Make<TTableFvar>,      false, R::Table,    I::Variations,    E::Variations, &TTableFvar::Write,  -1, -1},
  {"avar", &Make<TTableAvar>,      false, R::Table,    I::Variations,    E::Variations, &TTableAvar::Write,  -1, -1},
  {"gvar", &Make<TTableGvar>,      false, R::Table,    I::Variations,    E::Variations, &TTableGvar::Write,  -1, -1},
  {"STAT", &Make<TTableSTAT>,      false, R::Table,    I::Variations,    E::Variations, &TTableSTAT::Write,  -1, -1},
  {"MVAR", &Make<TTableMVAR>,      false, R::Table,    I::Variations,    E::Variations, &TTableMVAR::Write,  -1, -1},
  {"HVAR", &Make<TTableHVAR>,      false, R::Table,    I::Variations,    E::Variations, &TTableHVAR::Write,  -1, -1},
  {"VVAR", &Make<TTableVVAR>,      false, R::Table,    I::Variations,    E::None,       nullptr,            -1, -1},
  {"COLR", &Make<TTableCOLR>,      false, R::Table,    I::Colour,        E::Colour,     nullptr,            -1, -1},
  {"CPAL", &Make<TTableCPAL>,      false, R::Table,    I::Colour,        E::Colour,     nullptr,            -1, -1},
  {"SVG ", &Make<TTableSVG>,       false, R::Table,    I::Colour,        E::Colour,     nullptr,            -1, -1},
  {"GDEF", &Make<TTableGDEF>,      false, R::Table,    I::Layout,        E::Layout,     nullptr,            -1, -1},
  {"GPOS", &Make<TTableGPOS>,      false, R::Table,    I::Layout,        E::Layout,     nullptr,            -1, -1},
  {"GSUB", &Make<TTableGSUB>,      false, R::Table,    I::Layout,        E::Layout,     nullptr,            -1, -1},
  // The legacy kerning goes into GPOS; the export writes GPOS in its place.
  {"kern", &Make<TTableKern>,      false, R::Table,    I::Kerning,       E::None,       nullptr,            14, 12},
  {"TSIV", &Make<TTableTSIV>,      false, R::Table,    I::Volt,          E::None,       nullptr,            -1, -1},
  // Read never; the export writes an empty signature with the layout tables.
  {"DSIG", nullptr,                false, R::Dropped,  I::None,          E::Layout,     nullptr,            19, 15},
  Dropped("LTSH", 5, 9), Dropped("VDMX", 6, 10), Dropped("hdmx", 7, 11), Dropped("PCLT", 18, 14),
  Dropped("JSTF"), Dropped("cvar"), Dropped("PfEd"), Dropped("TeX "), Dropped("BDF "), Dropped("FFTM"),
  Dropped("TSI0"), Dropped("TSI1"), Dropped("TSI2"), Dropped("TSI3"), Dropped("TSI4"), Dropped("TSI5"),
  Dropped("TSIB"), Dropped("TSID"), Dropped("TSIJ"), Dropped("TSIP"), Dropped("TSIS"), Dropped("TSI?"),
  Dropped("Silf"), Dropped("Sile"), Dropped("Sill"), Dropped("Silt"), Dropped("Gloc"), Dropped("Glat"),
  Dropped("Feat"),
};
// clang-format on

}  // namespace

std::span<const TTableRow> TableRows() { return kRows; }

const TTableRow* FindTableRow(const TTag& aTag) {
  for (const TTableRow& row : kRows)
    if (SameTag(aTag, TTag(row.Tag))) return &row;
  return nullptr;
}

QStringList TableWriteOrder(bool aCFF) {
  std::vector<std::pair<int8_t, const char*>> placed;
  for (const TTableRow& row : kRows)
    if (const int8_t at = aCFF ? row.CFFOrder : row.TrueTypeOrder; at >= 0) placed.emplace_back(at, row.Tag);
  std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList order;
  for (const auto& [at, tag] : placed) order << QString::fromLatin1(tag);
  return order;
}

}  // namespace qm
