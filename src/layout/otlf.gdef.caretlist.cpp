#include "layout/otlf.gdef.caretlist.h"

#include <algorithm>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"
#include "layout/featureset.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gpos.anchors.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

QByteArray CaretValueFormat1(int16_t aCoordinate) {
  QByteArray bytes;
  for (uint16_t w : {uint16_t(1), uint16_t(aCoordinate)}) {
    bytes.append(char(w >> 8));
    bytes.append(char(w & 0xFF));
  }
  return bytes;
}

// The valid carets of the default master in increasing order.
std::vector<int16_t> Carets(const TVarAnchorSet& aSet) {
  std::vector<int16_t> carets;
  const TVarAnchorLayerPrimary* layer = aSet.AnchorsLayers().DefaultMaster();
  if (!layer) return carets;
  const TOTGPOSAnchorList& anchors = layer->Anchors();
  for (int32_t i = 0; i < anchors.Count(); ++i)
    if (const TOTGPOSAnchor* a = anchors.Item(i); TOTGPOSAnchor::IsValid(a)) carets.push_back(a->XCoord);
  std::stable_sort(carets.begin(), carets.end());
  return carets;
}

}  // namespace

QByteArray SaveLigCaretList(TOpenTypeFeatureSet& aFeatureSet) {
  const TAnchorClass* caretClass = aFeatureSet.AnchorClasses().FindClass(kCaretAnchorClassName);
  const TFontContainer* font = aFeatureSet.FontContainer();
  if (!caretClass || !font) return {};
  TOpenTypeCoverageTable coverage;
  std::vector<std::vector<int16_t>> glyphs;
  for (int32_t i = 0; i < font->Count(); ++i) {
    const TVarAnchorSet* set = aFeatureSet.Anchors().FindAnchorSet(font->Items(i), caretClass, false);
    if (!set) continue;
    coverage.Add(uint16_t(i));
    glyphs.push_back(Carets(*set));
  }
  if (coverage.Count() == 0) return {};
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream, 0);
  WriteUInt16BE(stream, uint16_t(optimizer.OptStoreCoverage(stream, 0, TOffsetFormat::ofuint16, coverage)));
  WriteUInt16BE(stream, uint16_t(coverage.Count()));
  for (const std::vector<int16_t>& carets : glyphs) {
    if (carets.size() > 0xFFFF)
      throw EOTLFTableWriterException(
          Format(QStringLiteral("A ligature holds %d carets, more than a 16-bit count can hold"), {int64_t(carets.size())}));
    auto* ligGlyph = optimizer.AddEntry<TTableOptimizerRefs>(stream, stream.Position(), TOffsetFormat::ofuint16);
    for (int16_t caret : carets) optimizer.AddChild(ligGlyph, TOffsetFormat::ofuint16, CaretValueFormat1(caret));
    optimizer.ShareRecursive(ligGlyph);
    WriteUInt16BE(stream, uint16_t(TTableOptimizer::Placeholder(TOffsetFormat::ofuint16)));
  }
  optimizer.ProcessAll(stream, 0);
  return stream.Bytes();
}

void LoadLigCaretList(TOpenTypeFeatureSet& aFeatureSet, TStream& aStream) {
  const int64_t start = aStream.Position();
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  const uint16_t count = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = gsubread::Words(aStream, count, "LigGlyph offsets");
  TOpenTypeCoverageTable coverage;
  gsubread::CoverageAt(aStream, start, coverageOffset, coverage);
  if (coverage.Count() != count)
    throw EOTLFTableReaderException(
        Format(QStringLiteral("LigCaretList: Coverage(%d) and LigGlyph(%d) counts do not match"),
               {coverage.Count(), int32_t(count)}),
        -1, start);
  TFontContainer* font = aFeatureSet.FontContainer();
  if (!font) return;
  const TFontMasters* masters = aFeatureSet.FontMasters();
  TFontMaster* defaultMaster = masters ? masters->DefaultMaster() : nullptr;
  TAnchorClass* caretClass = nullptr;
  for (int32_t k = 0; k < count; ++k) {
    const uint16_t glyphId = coverage[k];
    if (!font->ValidGlyphId(glyphId))
      throw EOTLFTableReaderException(
          Format(QStringLiteral("LigCaretList glyph %d is outside the font"), {int32_t(glyphId)}), -1, start);
    const int64_t ligGlyph = start + offsets[size_t(k)];
    aStream.SetPosition(ligGlyph);
    const uint16_t caretCount = ReadUInt16BE(aStream);
    const std::vector<uint16_t> caretOffsets = gsubread::Words(aStream, caretCount, "CaretValue offsets");
    std::vector<int16_t> carets;
    for (uint16_t offset : caretOffsets) {
      aStream.SetPosition(ligGlyph + offset);
      const uint16_t format = ReadUInt16BE(aStream);
      if (format < 1 || format > 3)
        throw EOTLFTableReaderException(
            Format(QStringLiteral("Unknown CaretValue format (%d)"), {int32_t(format)}), format, ligGlyph + offset);
      // Formats 2 (a contour point) and 3 (with a Device or VariationIndex
      // table) begin with the coordinate as well; format 2's is the point.
      const int16_t value = int16_t(ReadUInt16BE(aStream));
      if (format != 2) carets.push_back(value);
    }
    if (carets.empty()) continue;
    if (!caretClass) caretClass = aFeatureSet.AnchorClasses().ForceClass(kCaretAnchorClassName);
    TVarAnchorSet* set = aFeatureSet.Anchors().ForceAnchorSet(font->Items(glyphId), caretClass, false);
    TVarAnchorLayerPrimary* layer = set->AnchorsLayers().ForceMaster(defaultMaster);
    layer->Anchors().Clear();
    std::stable_sort(carets.begin(), carets.end());
    for (int16_t caret : carets) {
      TOTGPOSAnchor* anchor = layer->Anchors().Add();
      anchor->XCoord = caret;
      anchor->YCoord = 0;
    }
  }
}

}  // namespace qm
