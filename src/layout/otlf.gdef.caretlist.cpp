/*
 * Turns a font's caret anchor sets into the bytes of a GDEF LigCaretList and back. Writing gathers
 * the glyphs that have such a set in rising glyph id and lets a TTableOptimizer work out the
 * offsets on a stream that holds this list alone. Reading checks the table as it goes, puts each
 * glyph's carets on the default master and then derives the layers of other masters from that one.
 * Both directions depend on one order: Coverage index k and LigGlyph offset k belong to the same
 * glyph.
 */
#include "layout/otlf.gdef.caretlist.h"

#include <algorithm>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"
#include "layout/featureset.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.readbudget.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/anchorclasses.h"
#include "outline/fontcore.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/otlf.gpos.anchors.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"

namespace qm {

QByteArray SaveLigCaretList(TOpenTypeFeatureSet& aFeatureSet) {
  const TAnchorClass* caretClass = aFeatureSet.AnchorClasses().FindClass(kCaretAnchorClassName);
  const TFontCore* font = aFeatureSet.FontContainer();
  if (!caretClass || !font) return {};
  TOpenTypeCoverageTable coverage;
  std::vector<const TVarAnchorSet*> sets;
  // The glyphs with anchors, by glyph id, each with its first container (the
  // one a look-up by glyph finds): one walk over the containers into a
  // table by id, where a look-up per glyph of the font probed the index for
  // every glyph. A container whose glyph does not stand at its id in the
  // font sends the walk back to the look-up per glyph.
  const TGlyphAnchors& anchors = aFeatureSet.Anchors();
  // Indexed by glyph id, so reading it from front to back gives the glyphs in rising id however
  // the containers are ordered.
  std::vector<const TAnchorContainer*> byId(size_t(font->Count()), nullptr);
  bool placed = true;
  for (int32_t k = 0; k < anchors.Count() && placed; ++k) {
    const TAnchorContainer* container = anchors.Items(k);
    const TGlyphCore* glyph = container->Glyph();
    if (!glyph) continue;
    const int32_t id = glyph->GlyphIndex();
    // The range test has to come first, as Items(id) is asked only for an id inside the font. A
    // false result also ends the loop through its condition, and the partly filled table is then
    // not used.
    placed = id >= 0 && id < font->Count() && font->Items(id) == glyph;
    if (placed && !byId[size_t(id)]) byId[size_t(id)] = container;
  }
  if (placed) {
    for (size_t id = 0; id < byId.size(); ++id) {
      if (!byId[id]) continue;
      const TVarAnchorSet* set = byId[id]->VarAnchorSetList().FindAnchorSet(caretClass, false);
      if (!set) continue;
      // Coverage and sets grow together, one entry each per glyph, so the offsets written from
      // sets below line up with the Coverage indexes.
      coverage.Add(uint16_t(id));
      sets.push_back(set);
    }
  } else {
    for (int32_t i = 0; i < font->Count(); ++i) {
      const TVarAnchorSet* set = anchors.FindAnchorSet(font->Items(i), caretClass, false);
      if (!set) continue;
      coverage.Add(uint16_t(i));
      sets.push_back(set);
    }
  }
  if (coverage.Count() == 0) return {};
  // The list starts at byte 0 of this stream, so a stream position is also an offset from the
  // start of the table. For 3 glyphs the fixed part takes 2 + 2 + 3 * 2 = 10 bytes.
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream, 0);
  WriteUInt16BE(stream, uint16_t(optimizer.OptStoreCoverage(stream, 0, TOffsetFormat::ofuint16, coverage)));
  WriteUInt16BE(stream, uint16_t(coverage.Count()));
  for (const TVarAnchorSet* set : sets)
    WriteUInt16BE(stream, uint16_t(optimizer.OptStoreLigatureGlyph(stream, stream.Position(), TOffsetFormat::ofuint16,
                                                                   aFeatureSet, *set)));
  // Runs once the header and the whole offset array are in the stream, and before the bytes are
  // taken from it.
  optimizer.ProcessAll(stream, 0);
  return stream.Bytes();
}

namespace {

// One CaretValue as read.
struct TCaret {
  int16_t Coordinate = 0;
  // The value -1 marks a caret given by a coordinate; the sort in LoadLigCaretList tests for it.
  int32_t Point = -1;  // format 2
  // Set only for a format 3 caret of a variable font whose third device word is 0x8000. Outer and
  // Inner are an index into the variation store only when this is true.
  bool Variation = false;
  uint16_t Outer = 0, Inner = 0;
};

}  // namespace

// Works glyph by glyph, so when a later glyph raises an exception the glyphs before it already
// have their carets. Offsets nest: with the list at 100, a LigGlyph offset of 20, a caret offset
// of 6 and a device offset of 6, the tables lie at 120, 126 and 132.
void LoadLigCaretList(TOpenTypeFeatureSet& aFeatureSet, TStream& aStream) {
  const int64_t start = aStream.Position();
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  const uint16_t count = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = gsubread::Words(aStream, count, "LigGlyph offsets");
  TOpenTypeCoverageTable coverage;
  gsubread::CoverageAt(aStream, start, coverageOffset, coverage);
  // The loop below uses one index for both coverage and offsets, so unequal counts would pair
  // glyphs with the wrong LigGlyph or run past one of the two.
  if (coverage.Count() != count)
    throw EOTLFTableReaderException(
        Format(QStringLiteral("LigCaretList: Coverage(%d) and LigGlyph(%d) counts do not match"),
               {coverage.Count(), int32_t(count)}),
        -1, start);
  TFontCore* font = aFeatureSet.FontContainer();
  if (!font) return;
  TFontMasters* masters = aFeatureSet.FontMasters();
  TFontMaster* defaultMaster = masters ? masters->DefaultMaster() : nullptr;
  TItemVariationStore* store = aFeatureSet.ItemVariationStore();
  // Includes the null tests for store and masters. Both are used further down without another
  // test, but only for carets whose Variation flag this value let through.
  const bool variable = aFeatureSet.IsVariable() && store && masters;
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
    // The LigGlyph tables of many glyphs may be one: each reference adds
    // its carets again.
    TLayoutReadBudget::ChargeObjects(caretCount, "LigGlyph table", ligGlyph);
    std::vector<TCaret> carets;
    for (uint16_t offset : caretOffsets) {
      const int64_t at = ligGlyph + offset;
      aStream.SetPosition(at);
      const uint16_t format = ReadUInt16BE(aStream);
      if (format < 1 || format > 3)
        throw EOTLFTableReaderException(
            Format(QStringLiteral("Unknown CaretValue format (%d)"), {int32_t(format)}), format, at);
      TLayoutReadBudget::Charge(format == 3 ? 6 : 4, "CaretValue table", at);
      TCaret caret;
      if (format == 2) {
        caret.Point = ReadUInt16BE(aStream);
      } else {
        caret.Coordinate = ReadInt16BE(aStream);
      }
      if (format == 3) {
        // A Device table (hinting) is not kept; a VariationIndex table only
        // in a variable font.
        const uint16_t device = ReadUInt16BE(aStream);
        if (device != 0 && variable) {
          TLayoutReadBudget::Charge(6, "Device table", at + device);
          aStream.SetPosition(at + device);
          // In a hinting Device table these two words are sizes and not indexes; the word read
          // next tells which kind of table it is.
          caret.Outer = ReadUInt16BE(aStream);
          caret.Inner = ReadUInt16BE(aStream);
          caret.Variation = ReadUInt16BE(aStream) == 0x8000;
        }
      }
      carets.push_back(caret);
    }
    // A glyph with no carets gets no anchor set, and the caret class is not asked for on its
    // account.
    if (carets.empty()) continue;
    // A caret at a contour point has no coordinate to sort by: such lists
    // keep their order.
    if (std::none_of(carets.begin(), carets.end(), [](const TCaret& c) { return c.Point >= 0; }))
      std::stable_sort(carets.begin(), carets.end(),
                       [](const TCaret& a, const TCaret& b) { return a.Coordinate < b.Coordinate; });
    if (!caretClass) caretClass = aFeatureSet.AnchorClasses().ForceClass(kCaretAnchorClassName);
    TVarAnchorSet* set = aFeatureSet.Anchors().ForceAnchorSet(font->Items(glyphId), caretClass, false);
    TVarAnchorLayerPrimary* layer = set->AnchorsLayers().ForceMaster(defaultMaster);
    // Clearing first makes the anchor at index i the caret at index i, which the delta loop below
    // counts on.
    layer->Anchors().Clear();
    for (const TCaret& caret : carets) {
      TOTGPOSAnchor* anchor = layer->Anchors().Add();
      anchor->XCoord = caret.Coordinate;
      anchor->YCoord = 0;
      anchor->AnchorPoint = caret.Point;
    }
    // The masters at the peaks of the carets' regions get the carets moved
    // by their deltas there.
    std::vector<TFontMaster*> varMasters;
    for (const TCaret& caret : carets) {
      if (!caret.Variation) continue;
      TVarTupleRefs tuples;
      store->ApplicableTuples(caret.Outer, tuples);
      for (int32_t t = 0; t < tuples.Count(); ++t) {
        TVarTuple tuple;
        tuple.Assign(tuples[t]);
        TFontMaster* master = masters->ForceMaster(tuple, true);
        // Several carets often share regions, so a master is listed once however many carets lead
        // to it.
        if (master && std::find(varMasters.begin(), varMasters.end(), master) == varMasters.end())
          varMasters.push_back(master);
      }
    }
    for (TFontMaster* master : varMasters) {
      // The default layer is the source of the copies; clearing it as a target would lose the
      // carets.
      if (master == defaultMaster) continue;
      TVarAnchorLayerPrimary* varLayer = set->AnchorsLayers().ForceMaster(master);
      varLayer->Anchors().Clear();
      // Every listed master gets all the carets, including those that do not vary. With carets at
      // 200 and 400 where only the second has a delta, say 30 here, this master ends up with 200
      // and 430.
      varLayer->Anchors().Assign(layer->Anchors());
      for (size_t k = 0; k < carets.size(); ++k) {
        if (!carets[k].Variation) continue;
        TOTGPOSAnchor* anchor = varLayer->Anchors().Item(int32_t(k));
        anchor->XCoord =
            ClampToSmallInt(anchor->XCoord + store->GetDelta(master->GetTuple(), carets[k].Outer, carets[k].Inner));
      }
    }
  }
}

}  // namespace qm
