/*
 * Answers questions about sfnt tables from one constant array of rows, so that import, export and
 * writing agree on the same set. Callers either walk all rows, look one up by tag, or ask for one
 * of two derived lists: the required tables and the data order of a written font. The array's own
 * order carries meaning, as export steps walk it, while the derived lists sort by numbers stored
 * in the rows. Nothing here changes after start-up, so the row pointers handed out stay valid for
 * the whole run.
 */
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
#include "tables/tableexport.h"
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
#include "tables/varimporter.h"

namespace qm {

namespace {

// Each instantiation is a plain function whose address fits the row's Make field, which lets the
// array stay constant data. The class needs a constructor taking the tag. The tag is passed on
// because one class may serve several rows, as TTableHinting does for fpgm, prep and cvt, and
// because a class may check it: TTableKern raises for any tag but its own, so a row's tag and
// class must be changed together.
template <class TTable>
std::unique_ptr<TFontTable> Make(const TTag& aTag) {
  return std::make_unique<TTable>(aTag);
}

using R = TTableRead;
using I = TImportStep;
using E = TExportStep;
using V = TVarImporter;
using namespace tablebuild;

// A table neither modelled nor kept.
constexpr TTableRow Dropped(const char* aTag, int8_t aTrueTypeOrder = -1, int8_t aCFFOrder = -1) {
  // The values are positional, so a field added to TTableRow must be placed here and in the full
  // rows in the same order. Make and the builders are null, so a caller has to test them before
  // calling. The two order numbers remain useful for a dropped table: LTSH keeps place 5 in a
  // TrueType font and 9 in a CFF one, and the default of -1 gives the tag no place.
  return {aTag,    nullptr, 0,       R::Dropped, I::None,        nullptr,
          E::None, nullptr, nullptr, nullptr,    aTrueTypeOrder, aCFFOrder};
}

// The rows in the export's order: its base tables as it makes them, then
// the tables of its later steps. A step walks its rows in this order.
// clang-format off
const TTableRow kRows[] = {
  // tag   class                 req read        import                variation reader        export           maker        builder           metrics       TT  CFF
  {"glyf", &Make<TTableGlyf>,    0, R::Outlines, I::Outlines,          nullptr,                E::GlyphData,    &CreateGlyf, &BuildGlyf,       nullptr,      13, -1},
  {"loca", &Make<TTableLoca>,    0, R::Outlines, I::Outlines,          nullptr,                E::GlyphData,    &CreateLoca, &BuildLoca,       nullptr,      12, -1},
  {"CFF ", &Make<TTableCFF>,     0, R::Table,    I::Outlines,          nullptr,                E::Outlines,     &CreateCFF,  &BuildCFF,        nullptr,      -1,  7},
  {"CFF2", &Make<TTableCFF2>,    0, R::Table,    I::Outlines,          nullptr,                E::Outlines,     &CreateCFF2, &BuildCFF2,       nullptr,      -1, -1},
  {"cmap", &Make<TTableCmap>,    0, R::Table,    I::CharacterMap,      nullptr,                E::CharacterMap, &CreateCmap, &BuildCmap,       nullptr,       8,  5},
  {"COLR", &Make<TTableCOLR>,    0, R::Table,    I::Colour,            nullptr,                E::Colour,       &CreateCOLR, &BuildCOLR,       nullptr,      -1, -1},
  {"CPAL", &Make<TTableCPAL>,    0, R::Table,    I::Colour,            nullptr,                E::Palettes,     &CreateCPAL, &BuildCPAL,       nullptr,      -1, -1},
  {"SVG ", &Make<TTableSVG>,     0, R::Table,    I::Colour,            nullptr,                E::Colour,       &CreateSVG,  &BuildSVG,        nullptr,      -1, -1},
  {"head", &Make<TTableHead>,    1, R::Header,   I::GlobalMetrics,     nullptr,                E::Metrics,      &CreateHead, nullptr,          &HeadMetrics,  0,  0},
  {"hhea", &Make<TTableHhea>,    3, R::Header,   I::GlobalMetrics,     nullptr,                E::Metrics,      &CreateHhea, nullptr,          &HheaMetrics,  1,  1},
  {"hmtx", &Make<TTableHmtx>,    4, R::Table,    I::GlyphMetrics,      nullptr,                E::GlyphData,    &CreateHmtx, &BuildHmtx,       nullptr,       4,  8},
  {"maxp", &Make<TTableMaxp>,    2, R::Header,   I::GlobalMetrics,     nullptr,                E::Metrics,      &CreateMaxp, nullptr,          &MaxpMetrics,  2,  2},
  {"OS/2", &Make<TTableOS_2>,    0, R::Table,    I::GlobalMetrics,     nullptr,                E::Metrics,      &CreateOS2,  nullptr,          &OS2Metrics,   3,  3},
  {"post", &Make<TTablePost>,    0, R::Table,    I::GlobalMetrics,     nullptr,                E::GlyphData,    &CreatePost, &BuildPostNames,  &PostMetrics, 16,  6},
  {"gasp", &Make<TTableGasp>,    0, R::Table,    I::GaspRanges,        nullptr,                E::GaspRanges,   &CreateGasp, &BuildGaspRanges, &GaspMetrics, 17, 13},
  {"vhea", &Make<TTableVhea>,    0, R::Header,   I::GlobalMetrics,     nullptr,                E::Metrics,      &CreateVhea, nullptr,          &VheaMetrics, -1, -1},
  {"vmtx", &Make<TTableVmtx>,    0, R::Table,    I::GlyphMetrics,      nullptr,                E::GlyphData,    &CreateVmtx, &BuildVmtx,       nullptr,      -1, -1},
  {"VORG", &Make<TTableVORG>,    0, R::Table,    I::GlyphMetrics,      nullptr,                E::GlyphData,    &CreateVORG, &BuildVORG,       nullptr,      -1, -1},
  {"meta", &Make<TTableMeta>,    0, R::Table,    I::GlobalMetrics,     nullptr,                E::Metrics,      &CreateMeta, nullptr,          &MetaMetrics, -1, -1},
  {"fpgm", &Make<TTableHinting>, 0, R::Table,    I::Hinting,           nullptr,                E::Hinting,      nullptr,     nullptr,          nullptr,       9, -1},
  {"prep", &Make<TTableHinting>, 0, R::Table,    I::Hinting,           nullptr,                E::Hinting,      nullptr,     nullptr,          nullptr,      10, -1},
  {"cvt ", &Make<TTableHinting>, 0, R::Table,    I::Hinting,           nullptr,                E::Hinting,      nullptr,     nullptr,          nullptr,      11, -1},
  {"name", &Make<TTableName>,    0, R::Table,    I::Names,             nullptr,                E::Names,        nullptr,     &BuildName,       nullptr,      15,  4},
  {"GSUB", &Make<TTableGSUB>,    0, R::Table,    I::Layout,            nullptr,                E::Layout,       nullptr,     &BuildGSUB,       nullptr,      -1, -1},
  {"GPOS", &Make<TTableGPOS>,    0, R::Table,    I::Layout,            nullptr,                E::Layout,       nullptr,     &BuildGPOS,       nullptr,      -1, -1},
  {"GDEF", &Make<TTableGDEF>,    0, R::Table,    I::Layout,            nullptr,                E::Layout,       nullptr,     &BuildGDEF,       nullptr,      -1, -1},
  {"STAT", &Make<TTableSTAT>,    0, R::Table,    I::StyleAttributes,   &V::LoadFromStreamSTAT, E::Style,        nullptr,     &BuildSTAT,       nullptr,      -1, -1},
  {"avar", &Make<TTableAvar>,    0, R::Table,    I::AxisMaps,          &V::LoadFromStreamAvar, E::Variations,   nullptr,     &BuildAvar,       nullptr,      -1, -1},
  {"fvar", &Make<TTableFvar>,    0, R::Table,    I::Axes,              &V::LoadFromStreamFvar, E::Variations,   nullptr,     &BuildFvar,       nullptr,      -1, -1},
  {"gvar", &Make<TTableGvar>,    0, R::Table,    I::GlyphVariations,   &V::LoadFromStreamGvar, E::Variations,   nullptr,     &BuildGvar,       nullptr,      -1, -1},
  {"HVAR", &Make<TTableHVAR>,    0, R::Table,    I::MasterMetrics,     &V::LoadFromStreamHVAR, E::Variations,   nullptr,     &BuildHVAR,       nullptr,      -1, -1},
  {"MVAR", &Make<TTableMVAR>,    0, R::Table,    I::MetricsVariations, &V::LoadFromStreamMVAR, E::Variations,   nullptr,     &BuildMVAR,       nullptr,      -1, -1},
  {"VVAR", &Make<TTableVVAR>,    0, R::Table,    I::MasterMetrics,     &V::LoadFromStreamVVAR, E::None,         nullptr,     nullptr,          nullptr,      -1, -1},
  // Read never; an empty signature goes with the layout tables.
  {"DSIG", nullptr,              0, R::Dropped,  I::None,              nullptr,                E::Signature,    nullptr,     &BuildDSIG,       nullptr,      19, 15},
  // The legacy kerning goes into GPOS; the export writes GPOS in its place.
  {"kern", &Make<TTableKern>,    0, R::Table,    I::Kerning,           nullptr,                E::None,         nullptr,     nullptr,          nullptr,      14, 12},
  {"TSIV", &Make<TTableTSIV>,    0, R::Table,    I::Volt,              nullptr,                E::None,         nullptr,     nullptr,          nullptr,      -1, -1},
  Dropped("LTSH", 5, 9), Dropped("VDMX", 6, 10), Dropped("hdmx", 7, 11), Dropped("PCLT", 18, 14),
  Dropped("JSTF"), Dropped("cvar"), Dropped("PfEd"), Dropped("TeX "), Dropped("BDF "), Dropped("FFTM"),
  Dropped("TSI0"), Dropped("TSI1"), Dropped("TSI2"), Dropped("TSI3"), Dropped("TSI4"), Dropped("TSI5"),
  Dropped("TSIB"), Dropped("TSID"), Dropped("TSIJ"), Dropped("TSIP"), Dropped("TSIS"), Dropped("TSI?"),
  Dropped("Silf"), Dropped("Sile"), Dropped("Sill"), Dropped("Silt"), Dropped("Gloc"), Dropped("Glat"),
  Dropped("Feat"),
};
// clang-format on

}  // namespace

// The order is part of the result: picking out the GlyphData rows gives glyf, loca, hmtx, post,
// vmtx and VORG, in that sequence. Moving a row therefore changes when its table is built within
// its step, while its place in the written file stays the same, as that comes from the order
// numbers.
std::span<const TTableRow> TableRows() { return kRows; }

// Gathers the rows with a Required number above 0 and orders them by it, giving head, maxp, hhea,
// hmtx. In the array itself maxp stands after hmtx, so the array order would not do. Here 0 means
// optional, unlike the order numbers, where 0 is the first place.
std::vector<const TTableRow*> RequiredTableRows() {
  std::vector<const TTableRow*> rows;
  for (const TTableRow& row : kRows)
    if (row.Required > 0) rows.push_back(&row);
  // Required numbers must differ between rows, since std::sort does not keep equal ones in a fixed
  // order. The four in use are 1 to 4.
  std::sort(rows.begin(), rows.end(), [](const TTableRow* a, const TTableRow* b) { return a->Required < b->Required; });
  return rows;
}

// A linear search that returns the first match; each tag has one row. A tag shorter than four
// letters needs its blanks, as in "CFF " or "cvt ". A found row does not mean the table can be
// read: dropped tables and DSIG have a row with a null Make, so callers must tell an unknown tag
// (null result) from a known one without a class.
const TTableRow* FindTableRow(const TTag& aTag) {
  for (const TTableRow& row : kRows)
    if (SameTag(aTag, TTag(row.Tag))) return &row;
  return nullptr;
}

// Picks one of the two order columns and leaves out rows with -1. A TrueType font starts head,
// hhea, maxp, OS/2, hmtx, whereas a CFF one has name in fifth place and hmtx only at place 8,
// after the outlines. CFF2 has no place in either column. The list is an order, not a set of
// tables to write: kern is in it at 14 or 12 though its export step is None.
QStringList TableWriteOrder(bool aCFF) {
  std::vector<std::pair<int8_t, const char*>> placed;
  for (const TTableRow& row : kRows)
    if (const int8_t at = aCFF ? row.CFFOrder : row.TrueTypeOrder; at >= 0) placed.emplace_back(at, row.Tag);
  // Within each column the places are distinct, so the unstable sort has a single possible result.
  // A new row that reuses a number would make the order of those two tables unspecified.
  std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList order;
  // The tags keep their trailing blanks, so "CFF " and "cvt " come out four characters long.
  for (const auto& [at, tag] : placed) order << QString::fromLatin1(tag);
  return order;
}

}  // namespace qm
