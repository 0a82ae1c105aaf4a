/*
 * Carries the glyph count and the font's size limits between the stream, the document's global
 * metrics and the export's calculated figures. The version decides the written form: 0.5 for CFF
 * outlines stops after the glyph count, 1.0 goes on with thirteen 16-bit limits. On export
 * ExportData must run before SaveToStream, as it sets both the version and the values.
 */
#include "tables/tablemaxp.h"

#include "fontdata/fontdata.records.h"
#include "fontdata/fontglobalmetrics.h"

namespace qm {

TTableMaxp::TTableMaxp(const TTag& aTableTag) : TFontTable(aTableTag) {
  CheckTableTag("TTableMaxp", aTableTag, "maxp");
  fVersion = TFixedRec::FromValue(0x00010000);
}

void TTableMaxp::LoadFromStream(TStream& aStream) {
  fVersion = ReadFixedRecBE(aStream);
  fNumGlyphs = ReadUInt16BE(aStream);
  // Version 0.5 has no limits in the stream, so they are zeroed and nothing left from an earlier
  // load remains.
  if (fVersion.Major == 0) {
    maxPoints = maxContours = maxCompositePoints = maxCompositeContours = 0;
    maxZones = maxTwilightPoints = maxStorage = maxFunctionDefs = 0;
    maxInstructionDefs = maxStackElements = maxSizeOfInstructions = 0;
    maxComponentElements = maxComponentDepth = 0;
  } else if (fVersion.Major == 1) {
    // The list order is the order in the stream and must match the one in SaveToStream.
    for (uint16_t* field : {&maxPoints, &maxContours, &maxCompositePoints, &maxCompositeContours, &maxZones,
                            &maxTwilightPoints, &maxStorage, &maxFunctionDefs, &maxInstructionDefs,
                            &maxStackElements, &maxSizeOfInstructions, &maxComponentElements, &maxComponentDepth})
      *field = ReadUInt16BE(aStream);
  }
  // The table is held as 1.0 whatever was read, so one loaded as 0.5 (6 bytes) is saved in the
  // full 32-byte form with zero limits unless ExportData sets the version again.
  fVersion = TFixedRec::FromValue(0x00010000);
}

void TTableMaxp::SaveToStream(TStream& aStream) const {
  WriteFixedRecBE(aStream, fVersion);
  WriteUInt16BE(aStream, fNumGlyphs);
  if (fVersion.Value() == 0x00005000) return;
  if (fVersion.Value() != 0x00010000)
    RaiseFontExceptionFmt(QStringLiteral("Unknown maxp table version (%d,%d)"),
                          {int(fVersion.Major), int(fVersion.Minor)});
  for (uint16_t field : {maxPoints, maxContours, maxCompositePoints, maxCompositeContours, maxZones,
                         maxTwilightPoints, maxStorage, maxFunctionDefs, maxInstructionDefs, maxStackElements,
                         maxSizeOfInstructions, maxComponentElements, maxComponentDepth})
    WriteUInt16BE(aStream, field);
}

void TTableMaxp::Assign(const TTableMaxp& aOther) {
  fVersion = aOther.fVersion;
  fNumGlyphs = aOther.fNumGlyphs;
  maxPoints = aOther.maxPoints;
  maxContours = aOther.maxContours;
  maxCompositePoints = aOther.maxCompositePoints;
  maxCompositeContours = aOther.maxCompositeContours;
  maxZones = aOther.maxZones;
  maxTwilightPoints = aOther.maxTwilightPoints;
  maxStorage = aOther.maxStorage;
  maxFunctionDefs = aOther.maxFunctionDefs;
  maxInstructionDefs = aOther.maxInstructionDefs;
  maxStackElements = aOther.maxStackElements;
  maxSizeOfInstructions = aOther.maxSizeOfInstructions;
  maxComponentElements = aOther.maxComponentElements;
  maxComponentDepth = aOther.maxComponentDepth;
}

// Only the limits tied to instructions are kept. Point, contour and component limits depend on the
// outlines, and ExportData takes them from aCalculated.
void TTableMaxp::GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const {
  aGlobalMetrics.fMaxZones = maxZones;
  aGlobalMetrics.fMaxTwilightPoints = maxTwilightPoints;
  aGlobalMetrics.fMaxStorage = maxStorage;
  aGlobalMetrics.fMaxFunctionDefs = maxFunctionDefs;
  aGlobalMetrics.fMaxInstructionDefs = maxInstructionDefs;
  aGlobalMetrics.fMaxStackElements = maxStackElements;
  aGlobalMetrics.fMaxSizeOfInstructions = maxSizeOfInstructions;
}

void TTableMaxp::ExportData(const TGlobalMetrics& aGlobalMetrics, const TCalculatedProperties& aCalculated,
                            int32_t aGlyphCount, bool aAsCFF, bool aIncludeHinting) {
  // For CFF the limits below are still filled in, but SaveToStream does not write them.
  fVersion = TFixedRec::FromValue(aAsCFF ? 0x00005000 : 0x00010000);
  fNumGlyphs = ToWord(aGlyphCount);
  maxPoints = ToWord(aCalculated.MaxPoints);
  maxContours = ToWord(aCalculated.MaxContours);
  maxCompositePoints = ToWord(aCalculated.MaxCompositePoints);
  maxCompositeContours = ToWord(aCalculated.MaxCompositeContours);
  if (aIncludeHinting) {
    maxZones = ToWord(aGlobalMetrics.fMaxZones);
    maxTwilightPoints = ToWord(aGlobalMetrics.fMaxTwilightPoints);
    maxStorage = ToWord(aGlobalMetrics.fMaxStorage);
    maxFunctionDefs = ToWord(aGlobalMetrics.fMaxFunctionDefs);
    maxInstructionDefs = ToWord(aGlobalMetrics.fMaxInstructionDefs);
    maxStackElements = ToWord(aGlobalMetrics.fMaxStackElements);
    // Unlike the other instruction limits, this one comes from the calculated figures, not from
    // the imported value.
    maxSizeOfInstructions = ToWord(aCalculated.MaxSizeOfInstructions);
  } else {
    maxZones = 1;
    maxTwilightPoints = maxStorage = maxFunctionDefs = maxInstructionDefs = maxStackElements = 0;
    maxSizeOfInstructions = 0;
  }
  // Only 1 and 2 are valid zone counts. A font read as version 0.5 passes on 0, which becomes 1
  // here.
  if (maxZones != 1 && maxZones != 2) maxZones = 1;
  maxComponentElements = ToWord(aCalculated.MaxComponentElements);
  maxComponentDepth = ToWord(aCalculated.MaxComponentDepth);
}

}  // namespace qm
