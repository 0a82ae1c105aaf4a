/*
 * Reads and writes the COLR table as a 14-byte header followed by base glyph records and layer
 * records. Loading clears the lists, counts offsets from where the table starts and checks each
 * array against the bytes left in the stream before reading it. Saving lays the two arrays out
 * behind the header and fills in their offsets last.
 */
#include "tables/tablecolr.h"

#include "fontdata/fontdata.streams.h"

namespace qm {

TTableCOLR::TTableCOLR(const TTag& aTableTag) : TFontTable(aTableTag) { CheckTableTag("TTableCOLR", aTableTag, "COLR"); }

void TTableCOLR::Clear() {
  BaseGlyphs.clear();
  GlyphLayers.clear();
}

void TTableCOLR::LoadFromStream(TStream& aStream) {
  Clear();
  const int64_t start = aStream.Position();
  const int64_t size = aStream.Size() - start;
  // The version is stored before it is tested, so after a raise the lists are empty and
  // SaveToStream, which wants version 0, writes nothing.
  fVersion = ReadUInt16BE(aStream);
  if (fVersion > 1) RaiseFontExceptionFmt(QStringLiteral("Unknown COLR table version (%d)"), {int32_t(fVersion)});
  const uint16_t baseCount = ReadUInt16BE(aStream);
  const uint32_t baseOffset = ReadUInt32BE(aStream);
  const uint32_t layerOffset = ReadUInt32BE(aStream);
  const uint16_t layerCount = ReadUInt16BE(aStream);
  // Offsets and counts of a damaged table must not read beyond it.
  const auto check = [size](uint32_t aOffset, int64_t aBytes, const char* aWhat) {
    // The sum is made in 64 bits, so an offset near 0xFFFFFFFF cannot wrap. Four base glyphs at
    // offset 80 need 24 bytes and raise in a table of 100.
    if (int64_t(aOffset) + aBytes > size)
      RaiseFontExceptionFmt(QStringLiteral("The COLR %s records run past the table"), {QString::fromLatin1(aWhat)});
  };
  if (baseCount > 0) {
    check(baseOffset, 6 * int64_t(baseCount), "base glyph");
    aStream.SetPosition(start + baseOffset);
    BaseGlyphs.reserve(baseCount);
    for (int i = 0; i < baseCount; ++i) {
      TColrBaseGlyph glyph;
      glyph.GlyphIndex = ReadUInt16BE(aStream);
      glyph.FirstLayerIndex = ReadUInt16BE(aStream);
      glyph.NumLayers = ReadUInt16BE(aStream);
      BaseGlyphs.push_back(glyph);
    }
  }
  if (layerCount > 0) {
    check(layerOffset, 4 * int64_t(layerCount), "layer");
    aStream.SetPosition(start + layerOffset);
    GlyphLayers.reserve(layerCount);
    for (int i = 0; i < layerCount; ++i) {
      TColrGlyphLayer layer;
      layer.GlyphIndex = ReadUInt16BE(aStream);
      layer.PaletteIndex = ReadUInt16BE(aStream);
      GlyphLayers.push_back(layer);
    }
  }
}

void TTableCOLR::SaveToStream(TStream& aStream) const {
  if (fVersion != 0) return;
  const int64_t start = aStream.Position();
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, uint16_t(BaseGlyphs.size()));
  // These zeros keep the place of the two offsets, which are known only once the arrays are
  // written.
  WriteUInt32BE(aStream, 0);
  WriteUInt32BE(aStream, 0);
  WriteUInt16BE(aStream, uint16_t(GlyphLayers.size()));
  const int64_t baseAt = aStream.Position() - start;
  for (const TColrBaseGlyph& g : BaseGlyphs) {
    WriteUInt16BE(aStream, uint16_t(g.GlyphIndex));
    WriteUInt16BE(aStream, uint16_t(g.FirstLayerIndex));
    WriteUInt16BE(aStream, uint16_t(g.NumLayers));
  }
  // With 2 base glyphs, baseAt is 14 and layerAt is 14 + 2 * 6 = 26.
  const int64_t layerAt = aStream.Position() - start;
  for (const TColrGlyphLayer& l : GlyphLayers) {
    WriteUInt16BE(aStream, uint16_t(l.GlyphIndex));
    WriteUInt16BE(aStream, uint16_t(l.PaletteIndex));
  }
  aStream.SetPosition(start + 4);
  WriteUInt32BE(aStream, uint32_t(baseAt));
  WriteUInt32BE(aStream, uint32_t(layerAt));
  aStream.Seek(0, TSeekOrigin::soEnd);
}

}  // namespace qm
