/*
 * Reads, writes and references the ligature side of GPOS mark-to-ligature subtables. On loading,
 * ReadBaseArray pairs the n-th covered glyph with the n-th LigatureAttach offset and hands each
 * table to ReadLigatureAttach, which stores one anchor per component and anchor class. On writing,
 * the same nesting goes out through the table optimizer, with offsets counted from the start of
 * the array. Both directions depend on the order of the coverage and of the anchor class list.
 */
#include "layout/otlf.gpos.marktoligature.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.readbudget.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/otlf.common.anchors.h"

namespace qm {

void TGPOSMarkToLigatureLookupSub::ReadBaseArray(TStream& aStream, const TOpenTypeCoverageTable& aCoverage,
                                                 const std::vector<TAnchorClass*>& aAnchorClasses) {
  const int64_t start = aStream.Position();
  const uint16_t count = ReadUInt16BE(aStream);
  if (count != aCoverage.Count())
    throw EOTLFTableReaderException(QStringLiteral("Invalid GPOS table: LigatureCount does not match CoverageCount"),
                                    -1, start);
  // The offsets are all read before the first jump, because ReadLigatureAttach moves the stream.
  // They count from the start of the LigatureArray, not from the place where each offset stands.
  TLayoutReadBudget::RequireRecords(aStream, count, 2, "LigatureAttach offsets");
  std::vector<uint16_t> offsets(count);
  for (uint16_t& offset : offsets) offset = ReadUInt16BE(aStream);
  std::vector<TGlyphCore*> glyphs;
  for (int32_t i = 0; i < count; ++i) glyphs.push_back(CoveredGlyph(aCoverage[i]));
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // One covered glyph uses its own glyph class; several go into one class together. An empty
  // coverage adds nothing to Base().
  if (glyphs.size() == 1) {
    Base().Add(classes.ForceByGlyph(glyphs[0]));
  } else if (!glyphs.empty()) {
    auto* c = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsFont);
    for (TGlyphCore* g : glyphs) c->AddGlyph(g);
    if (classes.ForceByClass(c)) classes.CreateUniqueM2XClassName(c, false, true);
    Base().Add(c);
  }
  for (size_t i = 0; i < glyphs.size(); ++i) {
    aStream.SetPosition(start + offsets[i]);
    ReadLigatureAttach(aStream, glyphs[i], aAnchorClasses);
  }
}

void TGPOSMarkToLigatureLookupSub::ReadLigatureAttach(TStream& aStream, TGlyphCore* aGlyph,
                                                      const std::vector<TAnchorClass*>& aAnchorClasses) {
  const int64_t start = aStream.Position();
  const uint16_t components = ReadUInt16BE(aStream);
  const size_t classCount = aAnchorClasses.size();
  TLayoutReadBudget::RequireRecords(aStream, int64_t(components) * int64_t(classCount), 2, "ComponentRecords");
  if (aGlyph->LigaCompCount() < components) aGlyph->SetLigaCompCount(components);
  // The offsets form a matrix with one row per component and one column per anchor class. With 2
  // components and 3 classes, component 1 and class 2 are found at 1 * 3 + 2 = 5.
  std::vector<uint16_t> offsets(size_t(components) * classCount);
  for (uint16_t& offset : offsets) offset = ReadUInt16BE(aStream);
  for (int32_t c = 0; c < components; ++c)
    for (size_t j = 0; j < classCount; ++j) {
      const uint16_t offset = offsets[size_t(c) * classCount + j];
      if (offset == 0) continue;  // no anchor for that component
      aStream.SetPosition(start + offset);
      ReadLigatureAnchor(aStream, aGlyph, aAnchorClasses[j], c);
    }
}

void TGPOSMarkToLigatureLookupSub::WriteBaseArray(TStream& aStream, const std::vector<TGlyphCore*>& aBases,
                                                  const std::vector<TAnchorClass*>& aAnchorClasses,
                                                  TTableOptimizer* aOptimizer) {
  // The optimizer counts offsets from its sub offset, so that is moved to this array while the
  // LigatureAttach tables are stored. The earlier value must be put back at the end for the
  // enclosing table.
  const int64_t previousBase = aOptimizer->SubOffset();
  aOptimizer->SetSubOffset(aStream.Position());
  WriteUInt16BE(aStream, uint16_t(aBases.size()));
  for (TGlyphCore* ligature : aBases)
    WriteUInt16BE(aStream, uint16_t(aOptimizer->OptStoreLigatureAttach(aStream, aStream.Position(),
                                                                       TOffsetFormat::ofuint16, *fFeatureSet, ligature,
                                                                       aAnchorClasses)));
  aOptimizer->SetSubOffset(previousBase);
}

void TGPOSMarkToLigatureLookupSub::ReferenceAnchors() {
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  for (const auto& pair : Pairs()) {
    // A ligature's anchors are referenced once per used component, from 0 up. A mark has a single
    // anchor for the class, referenced as component 0.
    if (!pair->AnchorClass()) continue;
    for (const TGlyphClass* c : Base())
      for (const TGlyphCore* g : c->Glyphs())
        for (int32_t k = 0; k < g->LigaCompCountUsed(); ++k) anchors.ReferenceAnchor(g, pair->AnchorClass(), false, k);
    if (pair->MarkClass())
      for (const TGlyphCore* g : pair->MarkClass()->Glyphs()) anchors.ReferenceAnchor(g, pair->AnchorClass(), true, 0);
  }
}

}  // namespace qm
