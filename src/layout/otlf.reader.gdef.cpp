#include "layout/otlf.reader.gdef.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/otlf.common.classdef.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gdef.caretlist.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.readbudget.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"

namespace qm {

namespace {

// The stream at aStart + aOffset, which must lie inside the table.
void SeekSubtable(TStream& aStream, int64_t aStart, uint32_t aOffset, const char* aWhat) {
  if (aStart + int64_t(aOffset) >= aStream.Size())
    throw EOTLFTableReaderException(
        Format(QStringLiteral("GDEF %s offset %d is outside the table"), {QString::fromLatin1(aWhat), int64_t(aOffset)}),
        -1, aStart);
  aStream.SetPosition(aStart + int64_t(aOffset));
}

}  // namespace

void TGDEFOpenTypeFeatureSetReader::LoadFromStream(TStream& aStream) {
  const int64_t start = aStream.Position();
  // Mark glyph sets and ligature carets may name the same Coverage or
  // LigGlyph table again and again, each reference read anew.
  TLayoutReadBudget budget(aStream.Size() - start);
  const uint16_t major = ReadUInt16BE(aStream);
  const uint16_t minor = ReadUInt16BE(aStream);
  if (major != 1) return;
  const uint16_t glyphClassDef = ReadUInt16BE(aStream);
  const uint16_t attachList = ReadUInt16BE(aStream);
  const uint16_t ligCaretList = ReadUInt16BE(aStream);
  const uint16_t markAttachClassDef = ReadUInt16BE(aStream);
  const uint16_t markGlyphSets = minor >= 2 ? ReadUInt16BE(aStream) : 0;
  const uint32_t itemVarStore = minor >= 3 ? ReadUInt32BE(aStream) : 0;
  if (glyphClassDef) {
    SeekSubtable(aStream, start, glyphClassDef, "GlyphClassDef");
    LoadGlyphClassDef(aStream);
  }
  if (attachList) {
    SeekSubtable(aStream, start, attachList, "AttachList");
    LoadAttachList(aStream);
  }
  // Before the carets, whose variations it holds.
  if (itemVarStore) {
    SeekSubtable(aStream, start, itemVarStore, "ItemVariationStore");
    LoadItemVariationStore(aStream);
  }
  if (ligCaretList) {
    SeekSubtable(aStream, start, ligCaretList, "LigCaretList");
    LoadLigCaretList(*fFeatureSet, aStream);
  }
  if (markAttachClassDef) {
    SeekSubtable(aStream, start, markAttachClassDef, "MarkAttachClassDef");
    LoadMarkAttachClassDef(aStream);
  }
  if (markGlyphSets) {
    SeekSubtable(aStream, start, markGlyphSets, "MarkGlyphSetsDef");
    LoadMarkGlyphSets(aStream);
  }
}

void TGDEFOpenTypeFeatureSetReader::LoadGlyphClassDef(TStream& aStream) {
  TOTClassDef classes;
  classes.LoadFromStream(aStream);
  TFontCore* font = fFeatureSet->FontContainer();
  if (!font) return;
  // A glyph the definition leaves out has class 0: it is stated unassigned,
  // not left for the export to classify.
  for (int32_t g = 0; g < font->Count(); ++g) font->Items(g)->SetOTType(TGlyphOpenTypeType::gotUnassigned);
  for (int32_t c = 1; c < classes.ClassCount() && c <= int32_t(TGlyphOpenTypeType::gotComponent); ++c)
    for (uint16_t id : classes.GetClass(c).Items())
      if (font->ValidGlyphId(id)) font->Items(id)->SetOTType(TGlyphOpenTypeType(c));
}

void TGDEFOpenTypeFeatureSetReader::LoadAttachList(TStream& aStream) {
  const int64_t start = aStream.Position();
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  const uint16_t count = ReadUInt16BE(aStream);
  TLayoutReadBudget::RequireRecords(aStream, count, 2, "AttachList offsets");
  std::vector<uint16_t> offsets(count);
  for (uint16_t& offset : offsets) offset = ReadUInt16BE(aStream);
  SeekSubtable(aStream, start, coverageOffset, "AttachList coverage");
  TOpenTypeCoverageTable coverage;
  coverage.LoadFromStream(aStream);
  TFontCore* font = fFeatureSet->FontContainer();
  if (!font) return;
  // The coverage's i-th glyph owns the i-th point list; a glyph past the
  // offsets, or outside the font, has none.
  const std::vector<uint16_t>& glyphs = coverage.Items();
  for (size_t i = 0; i < glyphs.size() && i < offsets.size(); ++i) {
    if (!font->ValidGlyphId(glyphs[i])) continue;
    SeekSubtable(aStream, start, offsets[i], "AttachPoint");
    const uint16_t pointCount = ReadUInt16BE(aStream);
    TLayoutReadBudget::RequireRecords(aStream, pointCount, 2, "AttachPoint indices");
    std::vector<uint16_t> points(pointCount);
    for (uint16_t& point : points) point = ReadUInt16BE(aStream);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    font->Items(glyphs[i])->SetAttachPoints(std::move(points));
  }
}

void TGDEFOpenTypeFeatureSetReader::LoadItemVariationStore(TStream& aStream) {
  TItemVariationStore* store = fFeatureSet->ItemVariationStore();
  if (!store) return;
  const TVariationAxes* axes = fFeatureSet->VariationAxes();
  store->LoadFromStream(aStream, axes ? axes->Used() : 0);
}

void TGDEFOpenTypeFeatureSetReader::LoadMarkAttachClassDef(TStream& aStream) {
  const int64_t start = aStream.Position();
  TOTClassDef classes;
  classes.LoadFromStream(aStream);
  // The highest class number, not the glyphs, sets how many there are: a
  // few bytes may ask for 65,535.
  TLayoutReadBudget::ChargeObjects(classes.ClassCount(), "MarkAttachClassDef", start);
  TGlyphClassList& list = fFeatureSet->GlyphClasses();
  fFeatureSet->AttachClasses().Add(list.Class0());
  for (int32_t c = 1; c < classes.ClassCount(); ++c) {
    // A number no glyph has keeps its place with the empty class 0, so the
    // classes after it keep the numbers the lookups' flags give them.
    if (classes.GetClass(c).Count() == 0) {
      fFeatureSet->AttachClasses().Add(list.Class0());
      continue;
    }
    // Owned until the list takes it: a glyph id outside the font raises.
    auto owned = std::make_unique<TGlyphClass>(fFeatureSet, TGlyphClassSource::gcsFont);
    owned->AddGlyphByIDs(classes.GetClass(c).Items());
    TGlyphClass* glyphClass = owned.release();
    list.Add(glyphClass);
    list.CreateUniqueAutoClassName(glyphClass, QStringLiteral("MarkAttachmentClass"));
    fFeatureSet->AttachClasses().Add(glyphClass);
  }
}

void TGDEFOpenTypeFeatureSetReader::LoadMarkGlyphSets(TStream& aStream) {
  const int64_t start = aStream.Position();
  ReadUInt16BE(aStream);  // format
  const uint16_t count = ReadUInt16BE(aStream);
  TLayoutReadBudget::RequireRecords(aStream, count, 4, "MarkGlyphSets offsets");
  TLayoutReadBudget::ChargeObjects(count, "MarkGlyphSetsDef", start);
  std::vector<uint32_t> offsets(count);
  for (uint32_t& offset : offsets) offset = ReadUInt32BE(aStream);
  TGlyphClassList& list = fFeatureSet->GlyphClasses();
  for (uint32_t offset : offsets) {
    SeekSubtable(aStream, start, offset, "MarkGlyphSet coverage");
    TOpenTypeCoverageTable coverage;
    coverage.LoadFromStream(aStream);
    auto owned = std::make_unique<TGlyphClass>(fFeatureSet, TGlyphClassSource::gcsGDEF);
    owned->AddGlyphByIDs(coverage.Items());
    TGlyphClass* glyphClass = owned.release();
    list.Add(glyphClass);
    list.CreateUniqueAutoClassName(glyphClass, QStringLiteral("MarkFilteringSet"));
    fFeatureSet->FilterClasses().Add(glyphClass);
  }
}

}  // namespace qm
