/*
 * Writes a feature set's GDEF table in two passes over one stream: a zero-filled header is
 * reserved, the parts are appended behind it, and the header is then overwritten with the offsets
 * found on the way. An optional part that has nothing to say leaves the stream where it was, and
 * SaveToStream reads that unchanged position as an offset of 0. The attachment list and the mark
 * glyph sets repeat the same reserve-and-fill scheme inside their own part, with offsets counted
 * from that part's start. The stream must therefore allow seeking back and overwriting.
 */
#include "layout/otlf.writer.gdef.h"

#include <map>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/otlf.common.classdef.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gdef.caretlist.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"

namespace qm {

void TGDEFOpenTypeFeatureSetWriter::SetGlyphClass(TOTClassDef& aClassDef, uint16_t aGlyphIndex, int32_t aClass) {
  aClassDef.AddSingle(aClass, aGlyphIndex);
}

// Glyphs of other types are not listed, which a GDEF reader takes as class 0. Without a font the
// definition stays as the caller passed it.
void TGDEFOpenTypeFeatureSetWriter::BuildGlyphClassDef(TOTClassDef& aClassDef) const {
  TFontCore* font = fFeatureSet->FontContainer();
  if (!font) return;
  for (int32_t i = 0; i < font->Count(); ++i) {
    switch (font->Items(i)->OTTypeUsed()) {
      case TGlyphOpenTypeType::gotBase: SetGlyphClass(aClassDef, uint16_t(i), 1); break;
      case TGlyphOpenTypeType::gotLigature: SetGlyphClass(aClassDef, uint16_t(i), 2); break;
      case TGlyphOpenTypeType::gotMark: SetGlyphClass(aClassDef, uint16_t(i), 3); break;
      case TGlyphOpenTypeType::gotComponent: SetGlyphClass(aClassDef, uint16_t(i), 4); break;
      default: break;
    }
  }
}

void TGDEFOpenTypeFeatureSetWriter::SaveGlyphClassDef(TStream& aStream) const {
  TOTClassDef classDef;
  BuildGlyphClassDef(classDef);
  // A count of 1 is class 0 alone, so nothing is written and the header offset stays 0.
  if (classDef.ClassCount() > 1) classDef.SaveToStream(aStream);
}

void TGDEFOpenTypeFeatureSetWriter::SaveMarkAttachClassDef(TStream& aStream) const {
  const TGlyphClassReferenceList& classes = fFeatureSet->AttachClasses();
  // Position c holds mark attachment class c; position 0 stands for class 0.
  TOTClassDef classDef;
  // Indexed by glyph id and grown on demand: glyph 500 makes it 501 entries long.
  std::vector<bool> classed;
  for (int32_t c = 1; c < classes.Count(); ++c) {
    TOpenTypeCoverageTable glyphs;
    classes.Items(c)->BuildCoverageTable(glyphs);
    for (uint16_t id : glyphs.Items()) {
      if (id >= classed.size()) classed.resize(size_t(id) + 1, false);
      // A glyph has one class: the first that holds it.
      if (classed[id]) continue;
      classed[id] = true;
      classDef.AddSingle(c, id);
    }
  }
  // A font whose definition classes no glyph gets it back empty.
  if (classes.Count() > 0) classDef.SaveToStream(aStream);
}

void TGDEFOpenTypeFeatureSetWriter::SaveMarkGlyphSets(TStream& aStream) const {
  const TGlyphClassReferenceList& classes = fFeatureSet->FilterClasses();
  const int32_t n = classes.Count();
  // The count field has 16 bits; raising here comes before any byte of this part is written.
  if (n > 0xFFFF) throw EOTLFTableWriterException(QStringLiteral("Too many mark glyph sets (%1)").arg(n));
  const int64_t start = aStream.Position();
  // Format and count take 4 bytes and each offset 4 more: with 3 sets, 16 bytes are reserved and
  // the first coverage starts at offset 16.
  for (int64_t k = 0; k < 4 + 4 * int64_t(n); ++k) WriteUInt8(aStream, 0);
  std::vector<uint32_t> offsets;
  offsets.reserve(size_t(n));
  // A set's position here is the number lookups use as their mark filtering set, so the order must
  // stay and equal classes must not be merged.
  for (const TGlyphClass* c : classes) {
    offsets.push_back(uint32_t(aStream.Position() - start));
    TOpenTypeCoverageTable coverage;
    c->BuildCoverageTable(coverage);
    coverage.SaveToStream(aStream);
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(start);
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, uint16_t(n));
  for (uint32_t offset : offsets) WriteUInt32BE(aStream, offset);
  aStream.SetPosition(end);
}

void TGDEFOpenTypeFeatureSetWriter::SaveAttachList(TStream& aStream) const {
  TFontCore* font = fFeatureSet->FontContainer();
  if (!font) return;
  TOpenTypeCoverageTable coverage;
  for (int32_t i = 0; i < font->Count() && i <= 0xFFFF; ++i)
    if (!font->Items(i)->AttachPoints().empty()) coverage.Add(uint16_t(i));
  if (coverage.Count() == 0) return;
  const int64_t start = aStream.Position();
  // Offsets are written in coverage order, since a reader finds a glyph's point list by its
  // coverage index.
  const std::vector<uint16_t>& glyphs = coverage.Items();
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, uint16_t(glyphs.size()));
  for (size_t i = 0; i < glyphs.size(); ++i) WriteUInt16BE(aStream, 0);
  // Glyphs with the same points share one list.
  std::vector<uint16_t> offsets;
  offsets.reserve(glyphs.size());
  // Maps a point list to the offset of its only copy. Three glyphs with points {3, 7}, {3, 7} and
  // {5} reserve 4 + 2 * 3 = 10 bytes: the first list lands at 10 and takes 6, the second glyph
  // reuses 10, the third gets 16, and the coverage follows at 20.
  std::map<std::vector<uint16_t>, uint16_t> written;
  for (uint16_t glyph : glyphs) {
    const std::vector<uint16_t>& points = font->Items(glyph)->AttachPoints();
    auto found = written.find(points);
    if (found == written.end()) {
      const int64_t at = aStream.Position() - start;
      if (at > 0xFFFF)
        throw EOTLFTableWriterException(QStringLiteral("The GDEF attachment list passes a 16-bit offset (%1)").arg(at));
      found = written.emplace(points, uint16_t(at)).first;
      WriteUInt16BE(aStream, uint16_t(points.size()));
      for (uint16_t point : points) WriteUInt16BE(aStream, point);
    }
    offsets.push_back(found->second);
  }
  const int64_t coverageAt = aStream.Position() - start;
  if (coverageAt > 0xFFFF)
    throw EOTLFTableWriterException(
        QStringLiteral("The GDEF attachment list's coverage passes a 16-bit offset (%1)").arg(coverageAt));
  coverage.SaveToStream(aStream);
  const int64_t end = aStream.Position();
  aStream.SetPosition(start);
  WriteUInt16BE(aStream, uint16_t(coverageAt));
  WriteUInt16BE(aStream, uint16_t(glyphs.size()));
  for (uint16_t offset : offsets) WriteUInt16BE(aStream, offset);
  aStream.SetPosition(end);
}

// Depends on fStartPos, which SaveToStream sets first. An offset of 65535 still passes; aWhat only
// names the part in the message.
uint16_t TGDEFOpenTypeFeatureSetWriter::HeaderOffset(int64_t aPosition, const char* aWhat) const {
  const int64_t offset = aPosition - fStartPos;
  if (offset > 0xFFFF)
    throw EOTLFTableWriterException(
        QStringLiteral("The GDEF %1 starts beyond a 16-bit offset (%2)").arg(QLatin1String(aWhat)).arg(offset));
  return uint16_t(offset);
}

void TGDEFOpenTypeFeatureSetWriter::SaveToStream(TStream& aStream) {
  fStartPos = aStream.Position();
  // Anything this encoding put in the variation store would count in the test below; run later, it
  // could leave the version and header size stale.
  const QByteArray carets = SaveLigCaretList(*fFeatureSet);
  const TItemVariationStore* store = fFeatureSet->ItemVariationStore();
  const bool variable = store && !store->IsEmpty();
  // A non-empty store takes precedence over filter classes. Version 1.3 without filter classes
  // still gets a mark glyph sets part, 4 bytes with a count of 0.
  const uint16_t minor = variable ? 3 : fFeatureSet->FilterClasses().Count() > 0 ? 2 : 0;
  const int32_t headerSize = minor == 3 ? 18 : minor == 2 ? 14 : 12;
  for (int32_t k = 0; k < headerSize; ++k) WriteUInt8(aStream, 0);

  uint16_t glyphClassDef = 0;
  const int64_t classDefAt = aStream.Position();
  SaveGlyphClassDef(aStream);
  if (aStream.Position() > classDefAt) glyphClassDef = HeaderOffset(classDefAt, "GlyphClassDef");
  uint16_t attachList = 0;
  const int64_t attachListAt = aStream.Position();
  SaveAttachList(aStream);
  if (aStream.Position() > attachListAt) attachList = HeaderOffset(attachListAt, "AttachList");
  uint16_t ligCaretList = 0;
  if (!carets.isEmpty()) {
    ligCaretList = HeaderOffset(aStream.Position(), "LigCaretList");
    aStream.WriteBuffer(carets.constData(), carets.size());
  }
  uint16_t markAttachClassDef = 0;
  const int64_t attachAt = aStream.Position();
  SaveMarkAttachClassDef(aStream);
  if (aStream.Position() > attachAt) markAttachClassDef = HeaderOffset(attachAt, "MarkAttachClassDef");
  uint16_t markGlyphSets = 0;
  if (minor >= 2) {
    markGlyphSets = HeaderOffset(aStream.Position(), "MarkGlyphSetsDef");
    SaveMarkGlyphSets(aStream);
  }
  uint32_t varStore = 0;
  if (minor == 3) {
    // This header field is 32 bits wide, so HeaderOffset's limit does not apply; standing last,
    // the store pushes no 16-bit offset out of range.
    varStore = uint32_t(aStream.Position() - fStartPos);
    const TFontMasters* masters = fFeatureSet->FontMasters();
    store->SaveToStream(aStream, masters ? masters->VariationAxes().Used() : 0);
  }
  const int64_t end = aStream.Position();
  // The fields written here must add up to headerSize, or they would overrun the first part or
  // leave zeros before it.
  aStream.SetPosition(fStartPos);
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, minor);
  WriteUInt16BE(aStream, glyphClassDef);
  WriteUInt16BE(aStream, attachList);
  WriteUInt16BE(aStream, ligCaretList);
  WriteUInt16BE(aStream, markAttachClassDef);
  if (minor >= 2) WriteUInt16BE(aStream, markGlyphSets);
  if (minor == 3) WriteUInt32BE(aStream, varStore);
  aStream.SetPosition(end);
}

}  // namespace qm
