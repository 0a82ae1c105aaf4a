/*
 * Builds the tables of an exported font from the font copy held in TTableExport.
 * CreateExportTables makes the base tables this output needs, and BuildExportStep then runs the
 * builders of one step in the order of TableRows(). Builders of base tables fill the object they
 * are handed; the others get nullptr and add a table of their own. Order matters where one reads
 * another's result: glyf and loca share one offset calculation, head, hhea and vhea read loca,
 * hmtx and vmtx, STAT adds to name, and DSIG looks for GSUB or GPOS.
 */
#include "tables/tableexport.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/sourcefontfacts.h"
#include "document/univarsequences.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontglobalmetrics.h"
#include "layout/featureset.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gdef.caretlist.h"
#include "outline/glyphlayer.h"
#include "outline/outlinemetrics.h"
#include "tables/colortables.h"
#include "tables/fonttables.h"
#include "tables/tableavar.h"
#include "tables/tablecff.h"
#include "tables/tablecff2.h"
#include "tables/tablecmap.h"
#include "tables/tablefvar.h"
#include "tables/tablegasp.h"
#include "tables/tablegvar.h"
#include "tables/tablehead.h"
#include "tables/tablehhea.h"
#include "tables/tablehmtx.h"
#include "tables/tablehvar.h"
#include "tables/tableloca.h"
#include "tables/tablemaxp.h"
#include "tables/tablemeta.h"
#include "tables/tablemvar.h"
#include "tables/tablename.h"
#include "tables/tableos_2.h"
#include "tables/tableotbase.h"
#include "tables/tablepost.h"
#include "tables/tablestat.h"
#include "tables/tablevhea.h"
#include "tables/tablevmtx.h"
#include "tables/tablevorg.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"

namespace qm {

// The distance from the vertical origin down to the top of the ink: an origin of 880 and a yMax of
// 700 give 180. A glyph without ink has no yMax to subtract and answers the origin itself, or 0
// without a layer.
int32_t TopSideBearing(const TExportGlyph& aGlyph) {
  const int32_t vertOrigin = aGlyph.Layer ? aGlyph.Layer->Metrics().PosTSB() : 0;
  return aGlyph.Inked ? vertOrigin - aGlyph.Facts.yMax : vertOrigin;
}

// A row without Create belongs to a table its builder adds later. A Create that answers nullptr
// means this output does without the table, and BuildExportStep then skips that row's builders.
void CreateExportTables(TTableExport& aExport) {
  for (const TTableRow& row : TableRows())
    if (row.Create)
      if (std::unique_ptr<TFontTable> table = row.Create(aExport)) aExport.Tables.Add(std::move(table));
}

void BuildExportStep(TExportStep aStep, TTableExport& aExport, const std::function<void(const TTableRow&)>& aAfter) {
  for (const TTableRow& row : TableRows()) {
    // The metrics step is not tied to row.Export: it runs the Metrics function of every row that
    // has one. Any other step runs Build, and only for rows assigned to that step, so one table
    // can be filled in its own step and completed in the metrics step.
    const TTableBuilder build = aStep == TExportStep::Metrics ? row.Metrics : row.Export == aStep ? row.Build : nullptr;
    if (!build) continue;
    TFontTable* table = row.Create ? aExport.Tables.TableByName(TTag(row.Tag)) : nullptr;
    // A base table this output does without.
    if (row.Create && !table) continue;
    // The builder gets nullptr exactly when the row has no Create. aAfter is called only for rows
    // whose builder has run, not for skipped ones.
    build(aExport, table);
    if (aAfter) aAfter(row);
  }
}

// Answers one offset more than there are glyphs, the last being the size of the whole glyf table.
// BuildGlyf and BuildLoca both call this, so the records lie where loca says they do.
std::vector<int64_t> GlyfRecordOffsets(const std::vector<TExportGlyph>& aGlyphs) {
  int64_t padded = 0;
  for (const TExportGlyph& glyph : aGlyphs) padded += glyph.Size + (glyph.Size & 1);
  // The short loca format stores half of each offset in 16 bits, so it needs even offsets of at
  // most 0x1FFFE. Records are padded only if the padded total stays within that; larger tables
  // need long offsets, which may be odd. Sizes 5 and 3 give the offsets 0, 6 and 10 with padding,
  // and would give 0, 5 and 8 without it.
  const bool pad = padded < 0x20000;
  std::vector<int64_t> offsets;
  offsets.reserve(aGlyphs.size() + 1);
  int64_t at = 0;
  for (const TExportGlyph& glyph : aGlyphs) {
    offsets.push_back(at);
    at += glyph.Size + (pad ? (glyph.Size & 1) : 0);
  }
  offsets.push_back(at);
  return offsets;
}

namespace {

// Gives a builder its table in the concrete type. The cast to a reference throws std::bad_cast
// when a row pairs a builder with a table of another class, so a wrong pairing does not go on
// unnoticed.
template <class T>
T& Own(TFontTable* aTable) {
  return dynamic_cast<T&>(*aTable);
}

// Takes the export only to share the signature of the other Create functions; the table gets its
// class's default tag.
template <class T>
std::unique_ptr<TFontTable> Always(TTableExport&) {
  return std::make_unique<T>();
}

// A table written whole from the export copy by its unit's writer.
void AddWritten(TTableExport& aExport, const char* aTag, void (*aWrite)(TFontContainer&, TStream&)) {
  auto table = std::make_unique<TStreamTable>(TTag(aTag));
  // The table joins the export only after the writer has returned, so a writer that throws leaves
  // no partial table behind.
  aWrite(aExport.Copy, table->Stream());
  aExport.Tables.Add(std::move(table));
}

// The pointer is used unchecked: BuildName must have added the name table before anyone calls
// this.
TNameList& Names(TTableExport& aExport) { return aExport.Tables.TableAs<TTableName>("name")->NameList; }

// How the character map is laid out.
struct TCmapLayout {
  // BuildCmap fills these by position, so their order here must match the order of its
  // initialiser. Symbol is tested before LastResort and wins when both are set.
  bool Symbol = false;
  bool LastResort = false;
  bool Legacy = false;
};

// Fills aCmap from the characters and the variation sequences, reading them
// and their glyphs' indexes and code points alone.
TCodePointRange BuildCharacterMap(const TCharacterList& aCharacters, const TUniVarSequences& aSequences,
                                  int32_t aGlyphCount, const TCmapLayout& aLayout, TTableCmap& aCmap) {
  aCmap.Clear();
  TCodePointRange range;
  if (aCharacters.Count() == 0) {
    // A map without subtables is no valid map: one that maps nothing.
    aCmap.AddNewPlatform(3, aLayout.Symbol ? 0 : 1);
    return range;
  }
  // Starting values that any code point replaces: the list is not empty here, so both end as real
  // code points.
  int64_t highest = 0, lowest = std::numeric_limits<int64_t>::max();
  for (const auto& c : aCharacters) {
    highest = std::max(highest, c->Codepoint());
    lowest = std::min(lowest, c->Codepoint());
  }
  if (aLayout.Symbol) {
    // The records have to exist before the characters are added, because AddCharacterEx fills the
    // records it finds and is not asked to make any.
    if (aLayout.Legacy) aCmap.AddNewPlatform(1, 0);
    aCmap.AddNewPlatform(3, 0);
  } else if (aLayout.LastResort) {
    aCmap.AddForLastResort();
  } else {
    if (aLayout.Legacy) aCmap.AddNewPlatform(1, 0);
    aCmap.AddNewPlatform(3, 1);
    aCmap.AddNewPlatform(0, 3);
    // Code points above 0xFFFF do not fit the 16-bit subtables. One character such as U+1F600 is
    // enough to add the two full-range records, and a font without any such character does not
    // carry them.
    if (highest > 0xFFFF) {
      aCmap.AddNewPlatform(3, 10);
      aCmap.AddNewPlatform(0, 4);
    }
  }
  for (const auto& c : aCharacters)
    aCmap.AddCharacterEx(uint16_t(c->Glyph()->GlyphIndex()), int32_t(c->Codepoint()), !aLayout.Symbol);
  // The record for variation sequences comes after the character loop, since AddCharacterEx goes
  // to every record present and this one is meant to hold sequences only.
  if (aSequences.Count() > 0)
    if (TCmapEncodingSubTable* uvs = aCmap.AddNewPlatform(0, 5)) {
      for (int32_t i = 0; i < aSequences.Count(); ++i) {
        const TUniVarSequence& s = *aSequences.Get(i);
        // A sequence whose glyph is missing, or whose index lies outside the exported glyphs, is
        // left out, so the map does not refer to a glyph the font lacks.
        if (!s.Glyph || s.Glyph->GlyphIndex() < 0 || s.Glyph->GlyphIndex() >= aGlyphCount) continue;
        // The base's own glyph makes a default sequence.
        if (s.Glyph->CodePoints().Contains(s.Base))
          uvs->UnicodeVariationSequences().AddSequence(s.Base, s.Selector, -s.Base);
        else
          uvs->UnicodeVariationSequences().AddSequence(s.Base, s.Selector, s.Glyph->GlyphIndex());
      }
    }
  range.Any = true;
  range.Lowest = lowest;
  range.Highest = highest;
  return range;
}

// What a GDEF says of a font beyond its lookups: glyph classes the font or
// the user chose (automatic classes do not count), attachment points,
// ligature carets, mark attachment classes or mark glyph sets. Shapers read the classes and
// editors the carets even when the font has no GSUB or GPOS.
bool StatesGDEFData(TFontContainer& aFont) {
  // The tests run from cheap to costly: class counts first, then a walk over the glyphs that stops
  // at the first hit, and the caret list, which has to be written out to be judged, last.
  TOpenTypeFeatureSet& features = aFont.FeatureSet();
  if (features.AttachClasses().Count() > 0 || features.FilterClasses().Count() > 0) return true;
  for (TGlyphContainer* glyph : aFont)
    if (glyph->OTType() != TGlyphOpenTypeType::gotAuto || !glyph->AttachPoints().empty()) return true;
  return !SaveLigCaretList(features).isEmpty();
}

// A GDEF header with at least one subtable offset that is not 0.
bool PointsAtSomething(TMemoryStream& aGDEF) {
  // Looks at the written bytes, so it judges what was really saved. Fewer than 12 bytes cannot
  // hold the smallest header and count as pointing at nothing.
  const QByteArray bytes = aGDEF.Bytes();
  if (bytes.size() < 12) return false;
  const int minor = (uint8_t(bytes[2]) << 8) | uint8_t(bytes[3]);
  // The header grows with the minor version: four 16-bit offsets after the 4 version bytes make
  // 12, minor 2 adds another 16-bit offset for 14, and minor 3 a 32-bit one for 18. Scanning
  // further would take subtable data for offsets.
  const int header = minor >= 3 ? 18 : minor == 2 ? 14 : 12;
  for (int i = 4; i < header && i < bytes.size(); ++i)
    if (bytes[i] != 0) return true;
  return false;
}

// Accepts nullptr, which stands for a part the export does not have.
bool HasScripts(const TOpenTypeFeatureSet* aPart) { return aPart && aPart->Scripts().Count() > 0; }

// A part of the layout with scripts written into its table.
template <class T>
void AddLayoutPart(TTableExport& aExport, TOpenTypeFeatureSet* aPart, const char* aTag) {
  // A part without scripts gives no table at all, so a later TableByName for its tag finds
  // nothing; BuildDSIG relies on that.
  if (!HasScripts(aPart)) return;
  auto table = std::make_unique<T>(TTag(aTag));
  aPart->SaveToFontStream(table->Data());
  aExport.Tables.Add(std::move(table));
}

}  // namespace

namespace tablebuild {

// ---- the base tables

std::unique_ptr<TFontTable> CreateGlyf(TTableExport& aExport) {
  // glyf and loca are made under the same condition, and CFF and CFF2 share out the remaining
  // cases: PostScript outlines go to CFF in a static font and to CFF2 in a variable one. Exactly
  // one kind of outline table is therefore created.
  if (!aExport.TrueType) return nullptr;
  return std::make_unique<TStreamTable>(TTag("glyf"));
}

std::unique_ptr<TFontTable> CreateLoca(TTableExport& aExport) {
  if (!aExport.TrueType) return nullptr;
  auto loca = std::make_unique<TTableLoca>();
  loca->NumGlyphs = uint16_t(aExport.Copy.Count());
  return loca;
}

std::unique_ptr<TFontTable> CreateCFF(TTableExport& aExport) {
  if (aExport.TrueType || aExport.Variable) return nullptr;
  return std::make_unique<TTableCFF>(TTag("CFF "));
}

std::unique_ptr<TFontTable> CreateCFF2(TTableExport& aExport) {
  if (aExport.TrueType || !aExport.Variable) return nullptr;
  // Written from the copy once its outlines are final (BuildCFF2).
  auto cff2 = std::make_unique<TTableCFF2>();
  // Build is later called without a font, so the table works from these two pointers; the copy and
  // the master must outlive it until then.
  cff2->SetFontContainer(&aExport.Copy);
  cff2->SetDefaultMaster(&aExport.Master);
  return cff2;
}

// These tables are created for every output. HheaMetrics depends on that, as it uses the hmtx
// table without a null check.
std::unique_ptr<TFontTable> CreateCmap(TTableExport& aExport) { return Always<TTableCmap>(aExport); }
std::unique_ptr<TFontTable> CreateCOLR(TTableExport& aExport) { return Always<TTableCOLR>(aExport); }
std::unique_ptr<TFontTable> CreateCPAL(TTableExport& aExport) { return Always<TTableCPAL>(aExport); }
std::unique_ptr<TFontTable> CreateSVG(TTableExport& aExport) { return Always<TSVGDocumentsTable>(aExport); }
std::unique_ptr<TFontTable> CreateHead(TTableExport& aExport) { return Always<TTableHead>(aExport); }
std::unique_ptr<TFontTable> CreateHhea(TTableExport& aExport) { return Always<TTableHhea>(aExport); }
std::unique_ptr<TFontTable> CreateHmtx(TTableExport& aExport) { return Always<TTableHmtx>(aExport); }
std::unique_ptr<TFontTable> CreateMaxp(TTableExport& aExport) { return Always<TTableMaxp>(aExport); }
std::unique_ptr<TFontTable> CreateOS2(TTableExport& aExport) { return Always<TTableOS_2>(aExport); }
std::unique_ptr<TFontTable> CreatePost(TTableExport& aExport) { return Always<TTablePost>(aExport); }

std::unique_ptr<TFontTable> CreateGasp(TTableExport& aExport) {
  // The order of the tests keeps the warning honest: a font without gasp ranges loses nothing and
  // is not warned about, whatever its outlines.
  if (aExport.Copy.GaspRanges().IsEmpty()) return nullptr;
  if (aExport.TrueType) return std::make_unique<TTableGasp>();
  aExport.Warnings << QStringLiteral("The gasp ranges were left out: a font of PostScript outlines is written without "
                                     "a \"gasp\" table.");
  return nullptr;
}

// Must keep the same condition as CreateVmtx: VheaMetrics reads the vmtx table without testing for
// nullptr.
std::unique_ptr<TFontTable> CreateVhea(TTableExport& aExport) {
  return aExport.Copy.IncludesVertical() ? std::make_unique<TTableVhea>() : nullptr;
}

std::unique_ptr<TFontTable> CreateVmtx(TTableExport& aExport) {
  return aExport.Copy.IncludesVertical() ? std::make_unique<TTableVmtx>() : nullptr;
}

std::unique_ptr<TFontTable> CreateVORG(TTableExport& aExport) {
  // A PostScript font keeps its vertical origins in VORG as it read them;
  // a TrueType font's vmtx carries them.
  const TSourceFontFacts& facts = aExport.Copy.SourceFacts();
  // The source's default origin has to be known here, as the line below dereferences it and
  // BuildVORG falls back on it for glyphs without a layer.
  if (!aExport.Copy.IncludesVertical() || aExport.TrueType || !facts.VertOriginDefault) return nullptr;
  auto vorg = std::make_unique<TTableVORG>();
  vorg->DefaultVertOriginY = *facts.VertOriginDefault;
  return vorg;
}

std::unique_ptr<TFontTable> CreateMeta(TTableExport& aExport) {
  const TGlobalMetrics& global = aExport.Copy.GlobalMetrics();
  // Either of the two language lists is enough; with both empty there is nothing for the table to
  // say.
  if (global.fDataDlng.isEmpty() && global.fDataSlng.isEmpty()) return nullptr;
  return std::make_unique<TTableMeta>();
}

// ---- the glyph data

void BuildGlyf(TTableExport& aExport, TFontTable* aTable) {
  // The records one after another where they belong, in one buffer of the
  // table's final size.
  const std::vector<TExportGlyph>& glyphs = *aExport.Glyphs;
  const std::vector<int64_t> offsets = GlyfRecordOffsets(glyphs);
  TMemoryStream& out = Own<TStreamTable>(aTable).Stream();
  QByteArray& bytes = out.MutableBytes();
  // Growing a QByteArray this way leaves the new bytes uninitialised, so every byte must be
  // written below, the pad bytes included.
  bytes.resize(qsizetype(offsets.back()));
  uint8_t* const to = reinterpret_cast<uint8_t*>(bytes.data());
  // Neighbouring records of one buffer lie side by side in both places: one
  // copy for each run of them.
  const uint8_t* runFrom = nullptr;
  int64_t runTo = 0, runSize = 0;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    const TExportGlyph& glyph = glyphs[g];
    const int64_t at = offsets[g];
    if (glyph.Size > 0) {
      // A record extends the run only if it follows directly in the source and in the table.
      // Records of 10 and 12 bytes lying side by side go out as one copy of 22. After a padded
      // record of 11 bytes the next one starts at 12, not 11, so a new run begins. Records of size
      // 0 leave the run as it is.
      if (runFrom && glyph.Record == runFrom + runSize && at == runTo + runSize) {
        runSize += glyph.Size;
      } else {
        if (runSize > 0) std::memcpy(to + runTo, runFrom, size_t(runSize));
        runFrom = glyph.Record;
        runTo = at;
        runSize = glyph.Size;
      }
    }
    // The pad byte of an odd record.
    if (at + glyph.Size < offsets[g + 1]) to[at + glyph.Size] = 0;
  }
  // The loop copies a run only when the next one starts, so the last run is still pending here.
  if (runSize > 0) std::memcpy(to + runTo, runFrom, size_t(runSize));
  out.SetPosition(out.Size());
  static const char zero = 0;
  // If no glyph has an outline, the table would have no bytes at all; a single zero byte keeps it
  // from being empty. The offsets in loca all stay 0 and are not affected.
  if (out.Size() == 0) out.WriteBuffer(&zero, 1);
}

void BuildLoca(TTableExport& aExport, TFontTable* aTable) {
  TTableLoca& loca = Own<TTableLoca>(aTable);
  // This adds one entry more than there are glyphs, the end of the last record. The format is
  // settled afterwards, when all offsets are in, and HeadMetrics copies it into head.
  for (const int64_t offset : GlyfRecordOffsets(*aExport.Glyphs)) loca.AddOffset(uint32_t(offset));
  loca.UpdateIndexToLocFormat();
}

void BuildHmtx(TTableExport& aExport, TFontTable* aTable) {
  TTableHmtx& hmtx = Own<TTableHmtx>(aTable);
  // Values are clamped, not cut to 16 bits: an advance of 70000 becomes 65535, where a plain cast
  // would give 4464. The side bearing is passed first and the advance second.
  for (const TExportGlyph& glyph : *aExport.Glyphs)
    hmtx.AddHorizontalMetrics(int16_t(std::clamp(glyph.LSB, -32768, 32767)),
                              uint16_t(std::clamp(glyph.Advance, 0, 65535)));
  hmtx.InitializeNumGlyphs(uint16_t(aExport.Copy.Count()));
  // Has to follow the loop, since it works on the metrics just added; HheaMetrics later passes the
  // resulting count to hhea.
  hmtx.UpdateNumberOfHMetrics();
}

void BuildPostNames(TTableExport& aExport, TFontTable* aTable) {
  if (!aExport.GlyphNames) return;
  TTablePost& post = Own<TTablePost>(aTable);
  // The position in Glyphs serves as the index into the copy, so both must list the glyphs in the
  // same order.
  for (int32_t g = 0; g < int32_t(aExport.Glyphs->size()); ++g) post.AddPostScriptName(aExport.Copy.Items(g)->Name());
}

void BuildVmtx(TTableExport& aExport, TFontTable* aTable) {
  TTableVmtx& vmtx = Own<TTableVmtx>(aTable);
  for (const TExportGlyph& glyph : *aExport.Glyphs) {
    // A glyph without a layer still gets an entry, with height 0 and bearing 0, because entries
    // are matched to glyphs by position.
    const int32_t height = glyph.Layer ? glyph.Layer->Metrics().IntValueAH() : 0;
    vmtx.AddVerticalMetrics(int16_t(std::clamp(TopSideBearing(glyph), -32768, 32767)),
                            uint16_t(std::clamp(height, 0, 65535)));
  }
  vmtx.InitializeNumGlyphs(uint16_t(aExport.Copy.Count()));
  vmtx.UpdateNumberOfVMetrics();
}

void BuildVORG(TTableExport& aExport, TFontTable* aTable) {
  TTableVORG& vorg = Own<TTableVORG>(aTable);
  const std::vector<TExportGlyph>& glyphs = *aExport.Glyphs;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    // Without a layer the glyph takes the default that CreateVORG stored, so it does not appear to
    // have an origin of its own at 0.
    const int32_t origin = glyphs[g].Layer ? glyphs[g].Layer->Metrics().PosTSB() : int32_t(vorg.DefaultVertOriginY);
    vorg.AddOrigin(uint16_t(g), int16_t(std::clamp(origin, -32768, 32767)));
  }
}

// ---- the outlines, the character map, colour and gasp

void BuildCFF(TTableExport& aExport, TFontTable* aTable) {
  // PostScript outlines: the extremes from the master's outlines.
  TTableCFF& cff = Own<TTableCFF>(aTable);
  cff.SetUnitsPerEm(aExport.Copy.GlobalMetrics().fUnitsPerEm);
  aExport.ConvertToCFF(cff);
}

void BuildCFF2(TTableExport& aExport, TFontTable* aTable) {
  // Written now: the sfnt is put together while the copy's bracket closes.
  Own<TTableCFF2>(aTable).Build(&aExport.Warnings);
}

void BuildCmap(TTableExport& aExport, TFontTable* aTable) {
  TFontContainer& copy = aExport.Copy;
  // The glyph indexes written into the map are those the copy has at this moment, so the glyph
  // order must be final before this runs.
  const TCmapLayout layout{copy.IsSymbol(), copy.GlobalMetrics().LastResort(), aExport.Legacy};
  aExport.Characters =
      BuildCharacterMap(copy.Characters(), copy.UniVarSequences(), copy.Count(), layout, Own<TTableCmap>(aTable));
}

void BuildCOLR(TTableExport& aExport, TFontTable* aTable) {
  // BuildColorGlyphs serves both colour tables, and the pointer that is not nullptr picks the one
  // to fill. The warning is passed on here and not in BuildSVG.
  if (const QString warning = BuildColorGlyphs(aExport.Copy, aExport.ColorFormat, &Own<TTableCOLR>(aTable), nullptr);
      !warning.isEmpty())
    aExport.Warnings << warning;
}

void BuildCPAL(TTableExport& aExport, TFontTable* aTable) { BuildColorPalettes(aExport.Copy, Own<TTableCPAL>(aTable)); }

void BuildSVG(TTableExport& aExport, TFontTable* aTable) {
  BuildColorGlyphs(aExport.Copy, aExport.ColorFormat, nullptr, &Own<TSVGDocumentsTable>(aTable));
}

void BuildGaspRanges(TTableExport& aExport, TFontTable* aTable) {
  TTableGasp& gasp = Own<TTableGasp>(aTable);
  const TGaspRanges& ranges = aExport.Copy.GaspRanges();
  // Only the low 16 bits of each value are kept, the width of the fields in the gasp table: 65535
  // stays as it is, while 65536 would become 0.
  for (int32_t i = 0; i < ranges.Count(); ++i)
    gasp.AddRange(ranges.Get(i)->RangeMaxPPEM & 0xFFFF, ranges.Get(i)->RangeGaspBehavior & 0xFFFF);
}

// ---- the metrics step

void HeadMetrics(TTableExport& aExport, TFontTable* aTable) {
  TTableHead& head = Own<TTableHead>(aTable);
  head.MetricsExport(aExport.Copy.GlobalMetrics(), aExport.Copy.GetDefaultVarInstance(), aExport.Properties);
  // Only TrueType output has a loca table; otherwise the field keeps its value. BuildLoca must
  // have run, or the format would be read before it was settled.
  if (const TTableLoca* loca = aExport.Tables.TableAs<TTableLoca>("loca")) head.IndexToLocFormat = loca->indexToLocFormat;
}

void HheaMetrics(TTableExport& aExport, TFontTable* aTable) {
  // The count is final only after BuildHmtx. Taken earlier, hhea would disagree with the hmtx
  // table it describes, and readers would split that table in the wrong place.
  const TTableHmtx& hmtx = *aExport.Tables.TableAs<TTableHmtx>("hmtx");
  Own<TTableHhea>(aTable).MetricsExport(aExport.Master.Metrics(), aExport.Master.MetricsEx(), aExport.Properties,
                                        hmtx.numberOfHMetrics());
}

void MaxpMetrics(TTableExport& aExport, TFontTable* aTable) {
  Own<TTableMaxp>(aTable).ExportData(aExport.Copy.GlobalMetrics(), aExport.Properties, aExport.Copy.Count(),
                                     !aExport.TrueType, aExport.Instructions);
}

void OS2Metrics(TTableExport& aExport, TFontTable* aTable) {
  TFontContainer& copy = aExport.Copy;
  Own<TTableOS_2>(aTable).ExportData(copy.GlobalMetrics(), aExport.Master.Metrics(), copy.GetDefaultVarInstance(),
                                     aExport.Properties, copy.IsSymbol());
}

void PostMetrics(TTableExport& aExport, TFontTable* aTable) {
  TVarInstance& instance = aExport.Copy.GetDefaultVarInstance();
  Own<TTablePost>(aTable).ExportData(aExport.Master.Metrics(), aExport.Master.MetricsEx(), instance,
                                     FixedPitchOf(aExport.Copy.SourceFacts(), instance.Panose));
}

void GaspMetrics(TTableExport& aExport, TFontTable* aTable) {
  Own<TTableGasp>(aTable).MetricsExport(aExport.Master.Metrics());
}

void VheaMetrics(TTableExport& aExport, TFontTable* aTable) {
  TTableVhea& vhea = Own<TTableVhea>(aTable);
  vhea.MetricsExport(aExport.Master.Metrics(), aExport.Properties);
  // Needs BuildVmtx to have run, for the same reason as hhea needs hmtx: this count tells a reader
  // how many full entries vmtx holds.
  vhea.NumOfLongVerMetrics = aExport.Tables.TableAs<TTableVmtx>("vmtx")->NumOfLongVerMetrics();
}

void MetaMetrics(TTableExport& aExport, TFontTable* aTable) {
  Own<TTableMeta>(aTable).GlobalMetricsExport(aExport.Copy.GlobalMetrics());
}

// ---- the tables made by their builders

void BuildName(TTableExport& aExport, TFontTable*) {
  TFontContainer& copy = aExport.Copy;
  auto name = std::make_unique<TTableName>();
  TGlobalMetrics& global = copy.GlobalMetrics();
  TVarInstance& instance = copy.GetDefaultVarInstance();
  const bool mac = aExport.Legacy;
  // Encoding 0 of platform 3 is the symbol encoding and 1 is Unicode, the same choice
  // BuildCharacterMap makes for the character map.
  const uint16_t windowsEncoding = copy.IsSymbol() ? 0 : 1;
  if (mac) name->AddPlatform(1, 0);
  name->AddPlatform(3, windowsEncoding);
  auto add = [&](uint16_t aNameID, TSingleNameList aList) {
    // The list came by value, so dropping its empty names leaves the font's own list untouched. A
    // list with no names left adds no record, which is why the calls below need no test for empty
    // names.
    aList.ClearEmpty();
    for (int i = 0; i < aList.Count(); ++i) {
      const TSingleName* n = aList.Get(i);
      name->SetNameString(3, windowsEncoding, uint16_t(n->Language), aNameID, n->Value);
      // The Macintosh records carry English only.
      if (mac && n->Language == DefaultNameLanguage) name->SetNameString(1, 0, 0, aNameID, n->Value);
    }
  };
  // Works on a copy to learn whether any family name is left once the empty ones are gone; if not,
  // name ID 1 takes the typographic family instead.
  TSingleNameList family = instance.NameFontFamily;
  family.ClearEmpty();
  add(0, global.fNameCopyright);
  add(1, family.Count() > 0 ? instance.NameFontFamily : instance.NameTypographicFamily);
  // ID 16 is written only where it says more than ID 1. With the family "Foo Light" and the
  // typographic family "Foo" both are stored; if both are "Foo", or the first is empty and ID 1
  // already holds the typographic name, 16 is left out.
  if (!instance.NameFontFamily.DefaultName().isEmpty() &&
      instance.NameFontFamily.DefaultName() != instance.NameTypographicFamily.DefaultName())
    add(16, instance.NameTypographicFamily);
  TSingleNameList subfamily = instance.NameFontSubfamily;
  subfamily.ClearEmpty();
  if (subfamily.Count() > 0) {
    add(2, instance.NameFontSubfamily);
  } else {
    TSingleNameList typographic = instance.NameTypographicSubfamily;
    typographic.ClearEmpty();
    // The last resort, so that ID 2 has a value even when the font names no subfamily of either
    // kind.
    if (typographic.Count() == 0) typographic.SetDefaultName(QStringLiteral("Regular"));
    add(2, typographic);
  }
  // The same rule as for ID 16: "Regular" beside a typographic "Light" writes ID 17, while two
  // equal names do not.
  if (!instance.NameFontSubfamily.DefaultName().isEmpty() &&
      instance.NameFontSubfamily.DefaultName() != instance.NameTypographicSubfamily.DefaultName())
    add(17, instance.NameTypographicSubfamily);
  add(3, instance.NameUniqueFontID);
  add(4, instance.NameFullFontName);
  add(5, instance.NameVersion);
  add(6, instance.NamePostScript);
  add(7, global.fNameTrademark);
  add(8, global.fNameVendor);
  add(9, global.fNameDesigner);
  add(10, global.fNameDescription);
  add(11, global.fNameVendorURL);
  add(12, global.fNameDesignerURL);
  add(13, global.fNameLicense);
  add(14, global.fNameLicenseURL);
  add(18, instance.NameCompatibleFull);
  add(19, global.fNameSample);
  add(20, instance.NamePostScriptCIDFindfontName);
  add(21, instance.NameWWSFamily);
  add(22, instance.NameWWSSubfamily);
  add(23, global.fNamePaletteBackgroundLight);
  add(24, global.fNamePaletteBackgroundDark);
  if (copy.IsVariable()) add(25, global.fNameVarPostScriptPrefix);
  // From here on Names() can find the table, so the builders that add names of their own have to
  // come later.
  aExport.Tables.Add(std::move(name));
}

void BuildGSUB(TTableExport& aExport, TFontTable*) { AddLayoutPart<TTableGSUB>(aExport, aExport.GSUBPart, "GSUB"); }
void BuildGPOS(TTableExport& aExport, TFontTable*) { AddLayoutPart<TTableGPOS>(aExport, aExport.GPOSPart, "GPOS"); }

void BuildGDEF(TTableExport& aExport, TFontTable*) {
  const bool parts = HasScripts(aExport.GSUBPart) || HasScripts(aExport.GPOSPart);
  // With layout tables present the GDEF is written without further questions. Without them it must
  // have something of its own to state, and the check below then confirms that on the written
  // bytes.
  if (!parts && !StatesGDEFData(aExport.Copy)) return;
  auto gdef = std::make_unique<TTableGDEF>(TTag("GDEF"));
  aExport.Copy.FeatureSet().SaveToFontGDEFStream(gdef->Data());
  // Without layout tables, a GDEF that points at nothing is not written.
  if (!parts && !PointsAtSomething(gdef->Data())) return;
  aExport.Tables.Add(std::move(gdef));
}

void BuildSTAT(TTableExport& aExport, TFontTable*) {
  TFontContainer& copy = aExport.Copy;
  if (copy.VariationAxes().Count() == 0) return;
  // The STAT writer receives only the copy and the stream and cannot reach the name table, so the
  // axis and style names must be entered before it runs.
  copy.VariationAxes().AddToName(Names(aExport));
  copy.StyleAttributes().AddToName(Names(aExport));
  AddWritten(aExport, "STAT", &TTableSTAT::Write);
}

void BuildAvar(TTableExport& aExport, TFontTable*) {
  // Without value maps on the axes there is nothing to write, and the table is left out.
  if (aExport.Copy.VariationAxes().HasAxisValueMaps()) AddWritten(aExport, "avar", &TTableAvar::Write);
}

void BuildFvar(TTableExport& aExport, TFontTable*) { AddWritten(aExport, "fvar", &TTableFvar::Write); }

void BuildGvar(TTableExport& aExport, TFontTable*) {
  // gvar describes the movement of glyf points. PostScript outlines keep their variations inside
  // CFF2, so this table is not made for them.
  if (!aExport.TrueType) return;
  auto gvar = std::make_unique<TStreamTable>(TTag("gvar"));
  TTableGvar::Write(aExport.Copy, gvar->Stream(), &aExport.Warnings);
  aExport.Tables.Add(std::move(gvar));
}

// TrueType fonts too: shapers take advances from HVAR where it exists, and
// the source's may differ from its phantom points.
void BuildHVAR(TTableExport& aExport, TFontTable*) { AddWritten(aExport, "HVAR", &TTableHVAR::Write); }

void BuildMVAR(TTableExport& aExport, TFontTable*) {
  // Changes the masters of the copy, and does so before the test, so that HasVariableMetrics and
  // the writer both see the normalised values.
  aExport.Copy.FontMasters().NormalizeCaret();
  if (TTableMVAR::HasVariableMetrics(aExport.Copy)) AddWritten(aExport, "MVAR", &TTableMVAR::Write);
}

void BuildDSIG(TTableExport& aExport, TFontTable*) {
  if (!aExport.Legacy || !aExport.Signature) return;
  // Looks at the tables added so far, so it must run after BuildGSUB and BuildGPOS; earlier it
  // would find neither and write no signature block.
  if (!aExport.Tables.TableByName(TTag("GSUB")) && !aExport.Tables.TableByName(TTag("GPOS"))) return;
  // An empty signature block: version 1, no signatures, no flags.
  auto dsig = std::make_unique<TStreamTable>(TTag("DSIG"));
  const char bytes[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  dsig->Stream().WriteBuffer(bytes, 8);
  aExport.Tables.Add(std::move(dsig));
}

}  // namespace tablebuild

}  // namespace qm
