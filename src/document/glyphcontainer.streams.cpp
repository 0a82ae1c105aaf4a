// The stream forms of one glyph: the glyph record of the project's
// glyph-outline section, the older outline and property records, the
// glyph-data and instance records of the universal stream, and the pieces
// they hold (colour layers, SVG document, expressions, smart coordinates,
// layer anchors).
#include <cmath>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.sidedata.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkprojectfile.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

using GS = TGlyphContainerState;

// 1904-01-01 00:00 in days since 1899-12-30.
constexpr double kDays1904 = 1462.0;
// The first second of the year 10000, counted from 1904.
constexpr int64_t kYear10000 = 255485145600LL;

// The four bytes go out low byte first, so 0x01020304 is stored as 04 03 02 01. The save methods
// below use it to fill header fields they first wrote as zero, and then set the stream position
// themselves rather than rely on where this leaves it.
void WriteUInt32At(TStream& aStream, uint32_t aValue, int64_t aPosition) {
  const uint8_t bytes[4] = {uint8_t(aValue), uint8_t(aValue >> 8), uint8_t(aValue >> 16), uint8_t(aValue >> 24)};
  StreamWriteAt(aStream, bytes, 4, aPosition);
}

[[noreturn]] void RaiseRecordError(const QString& aMessage) { throw EQuillmarkProjectException(aMessage); }

// A record offset read at aAt: it must lie inside the stream after the
// record's header (an end offset may equal the bytes left).
int64_t CheckedOffset(TStream& aStream, int64_t aRecord, uint32_t aOffset, int aHeaderSize, const char* aField,
                      int64_t aAt) {
  // The sum is made in 64 bits, so a large 32-bit offset cannot wrap round to a small target. With
  // a record at 1000, a header of 16 and a stream of 1500 bytes, offsets 16 to 500 pass; 15 points
  // into the header and 501 past the end, and both raise.
  const int64_t target = aRecord + int64_t(aOffset);
  if (aOffset < uint32_t(aHeaderSize) || target > aStream.Size())
    RaiseRecordError(QStringLiteral("Invalid %1 offset %2 at stream position %3 (record at %4, stream size %5)")
                         .arg(QLatin1String(aField))
                         .arg(aOffset)
                         .arg(aAt)
                         .arg(aRecord)
                         .arg(aStream.Size()));
  return target;
}

void WriteBEText(TStream& aStream, const QString& aText, const TGlyphContainer& aGlyph, const char* aWhat) {
  // The length is checked before the first byte of the text goes out. The message names both the
  // glyph and the text (aWhat), because one save writes many texts of many glyphs.
  if (aText.size() > kMaxGlyphTextLength)
    RaiseRecordError(QStringLiteral("Glyph %1: the %2 is longer than %3 characters and cannot be saved")
                         .arg(aGlyph.DisplayName())
                         .arg(QLatin1String(aWhat))
                         .arg(kMaxGlyphTextLength));
  WriteUTF16BEString(aStream, aText);
}

// A date the record cannot hold (before 1904, from the year 10000 on, a
// glyph never stamped) is stored as 0, which reads back as 1904-01-01 and is
// written as 0 again: a second save gives the same bytes.
int64_t DateTimeToRecordSeconds(TDateTime aValue) {
  // A TDateTime counts days, so 1462.5 gives 0.5 * 86400 = 43200 seconds. Rounding to the nearest
  // second absorbs the error of the division in RecordSecondsToDateTime. The test below is written
  // as a negated range so that a NaN, which fails every comparison, is stored as 0 too.
  const double seconds = std::nearbyint((aValue - kDays1904) * 86400.0);
  if (!(seconds > 0 && seconds < double(kYear10000))) return 0;
  return static_cast<int64_t>(seconds);
}

TDateTime RecordSecondsToDateTime(int64_t aSeconds) {
  if (aSeconds <= 0 || aSeconds >= kYear10000) return kDays1904;
  return kDays1904 + double(aSeconds) / 86400.0;
}

}  // namespace

// ---- glyph record ---------------------------------------------------------------------------

void TGlyphContainer::SaveGlyphToStreamQM14(TStream& aStream) {
  // Offsets are counted from here, not from the start of the stream, so the record reads the same
  // wherever it lies. The four zeros hold the places of the end, layers, colour and extras
  // offsets, which are known only once those sections have been written.
  const int64_t record = aStream.Position();
  for (int i = 0; i < 4; ++i) WriteUInt32(aStream, 0);
  // From here to the expressions the fields carry no marks of their own: LoadGlyphFromStreamQM14
  // reads them back in exactly this order and these widths. A field added or widened here needs a
  // version test there.
  WriteInt64(aStream, DateTimeToRecordSeconds(fLastChange));
  WriteBEText(aStream, fName, *this, "name");
  WriteBEText(aStream, GlyphNote(), *this, "note");
  fTagObject.SaveToStream(aStream);
  WriteUInt16(aStream, static_cast<uint16_t>(fOTType));
  WriteUInt16(aStream, static_cast<uint16_t>(fLigaCompCount));
  WriteUInt16(aStream, static_cast<uint16_t>(fExportOptions.Bits()));
  WriteBoolean(aStream, fAutoAttach);
  SaveExpressionsToStream(aStream);
  const int64_t layers = aStream.Position() - record;
  fLayers->SaveToStreamQM14(aStream);
  const int64_t colour = aStream.Position() - record;
  SaveColorDataToStream(aStream);
  ColorSVGDocumentToStreamEx(aStream);
  // The five pieces of the extras share one offset, so the loader can reach the later ones only by
  // reading through those before them.
  const int64_t extras = aStream.Position() - record;
  ReferenceArtwork().SaveToProjectStream(aStream);
  SmartAxes().SaveToStream(aStream);
  fLayers->SaveSmartStructureToStream(aStream);
  SaveSmartCoordinatesToStream(aStream);
  fontsidedata::SaveGlyphRecord(*this, aStream);
  const int64_t end = aStream.Position();
  WriteUInt32At(aStream, uint32_t(end - record), record);
  WriteUInt32At(aStream, uint32_t(layers), record + 4);
  WriteUInt32At(aStream, uint32_t(colour), record + 8);
  WriteUInt32At(aStream, uint32_t(extras), record + 12);
  // Filling in the header moved away from the end; the next record must start right after this
  // one.
  aStream.SetPosition(end);
}

// Reads what SaveGlyphToStreamQM14 writes, and the earlier versions of that record. The plain
// fields are read in sequence, the larger sections are reached through their offsets, and aVersion
// decides which parts exist and in which form.
void TGlyphContainer::LoadGlyphFromStreamQM14(TStream& aStream, int aVersion) {
  const int64_t record = aStream.Position();
  // Before version 11 there is no extras offset, so the header has three fields, not four. The 8
  // bytes asked for on top of it are the date, which follows the header in each version.
  const int header = aVersion >= 11 ? 16 : 12;
  aStream.RequireRemaining(header + 8, "glyph record header");
  const uint32_t endOffset = ReadUInt32(aStream);
  const uint32_t layersOffset = ReadUInt32(aStream);
  const uint32_t colourOffset = ReadUInt32(aStream);
  const uint32_t extrasOffset = aVersion >= 11 ? ReadUInt32(aStream) : 0;
  // The offsets are all checked before the first field of the glyph is set, so a record with a bad
  // offset raises while the glyph still has its former content.
  const int64_t end = CheckedOffset(aStream, record, endOffset, header, "glyph record end", record);
  const int64_t layers = CheckedOffset(aStream, record, layersOffset, header, "glyph layers", record + 4);
  const int64_t colour = CheckedOffset(aStream, record, colourOffset, header, "glyph colour", record + 8);
  // An offset of 0 means no extras and must skip the check, which would refuse it as lying inside
  // the header. An accepted offset gives a position of at least 16, so 0 can stand for "none"
  // further down.
  const int64_t extras =
      extrasOffset > 0 ? CheckedOffset(aStream, record, extrasOffset, header, "glyph extras", record + 12) : 0;

  fLastChange = RecordSecondsToDateTime(ReadInt64(aStream));
  // The name is put in as read and fNameChanged is set by hand. Unlike LoadGlyphDataFromStream,
  // nothing here makes the name unique in the font.
  fName = ReadUTF16BEString(aStream);
  fNameChanged = true;
  StoreNote(ReadUTF16BEString(aStream));
  fTagObject.LoadFromStream(aStream);
  SetOTType(CheckedEnum<TGlyphOpenTypeType>(ReadUInt16(aStream), QStringLiteral("glyph class")));
  SetLigaCompCount(ReadUInt16(aStream));
  SetExportOptions(TGlyphExportOptions::FromBits(ReadUInt16(aStream)));
  SetAutoAttach(ReadBoolean(aStream));
  if (aVersion >= 6) LoadExpressionsFromStream(aStream);

  // The position is set from the header and not taken from where the fields above ended, so a
  // version that has fewer of them still finds its layers.
  aStream.SetPosition(layers);
  fLayers->LoadGlyphFromStreamQM14(aStream, aVersion);
  aStream.SetPosition(colour);
  if (aVersion >= 8)
    LoadColorDataFromStream(aStream);
  else
    LoadColorDataFromStreamCB(aStream);
  // The SVG document has no offset of its own. It is found only because the colour loader has just
  // used up the bytes of each layer, those of layers it drops included.
  ColorSVGDocumentFromStreamEx(aStream);
  if (aVersion >= 11 && extras > 0) {
    aStream.SetPosition(extras);
    // The order follows the saved extras, with one more piece, the auxiliary data, after the
    // artwork in versions 11 to 14. Leaving out its read for those versions would make everything
    // after it start at the wrong byte.
    LoadReferenceArtwork(aStream, aVersion);
    if (aVersion < 15) fLayers->LoadAuxiliaryFromStream(aStream, aVersion, 0);
    if (aVersion >= 12) {
      LoadSmartAxesFromStream(aStream);
      // Smart layers already there go before the structure is read, so that nothing of an earlier
      // structure mixes with the record's.
      fLayers->DeleteSmartLayers();
      fLayers->LoadSmartStructureFromStream(aStream, aVersion);
      LoadSmartCoordinatesFromStream(aStream);
      // The side data comes last and has no length field in this header, so its loader is told
      // where the record ends.
      fontsidedata::LoadGlyphRecord(*this, aStream, end);
    }
  }
  // Whatever the version branches read or left unread, the stream ends up at the start of the next
  // record.
  aStream.SetPosition(end);
}

// ---- older records --------------------------------------------------------------------------

void TGlyphContainer::LoadGlyphOutlineFromProjectStreamQM13(TStream& aStream, int aVersion) {
  // The record holds a single outline, which goes to the default master's layer; the layer is
  // added when the glyph has none yet.
  TGlyphLayerMaster* layer = fLayers->DefaultMaster();
  if (!layer) layer = fLayers->AddMaster(FontContainer()->FontMasters().DefaultMaster());
  layer->Outline().LoadFromProjectStream(aStream, uint32_t(aVersion));
  layer->GetSelection().Clear();
  // Records up to version 1 keep lsb and aw right behind the outline, in big-endian order. In the
  // property record below, metrics appear from version 3 on.
  if (aVersion <= 1) {
    const int32_t lsb = ReadInt32BE(aStream);
    const int32_t aw = ReadInt32BE(aStream);
    layer->Metrics().InitMetrics(lsb, aw, true);
  }
}

// This record has no offsets: each version only appends fields, and each field is found by having
// read those before it. The byte order also differs from field to field, so the BE and plain reads
// cannot be exchanged.
void TGlyphContainer::LoadPropertiesFromStreamQM13(TStream& aStream, int aVersion) {
  SetName(ReadUTF16BEString(aStream));
  const int32_t tag = ReadInt32(aStream);
  // Stored as index + 1; 0 and negative values (down to INT_MIN) are no tag.
  if (tag <= 0)
    fTagObject.SetTagType(TTagType::ttNone);
  else
    fTagObject.SetTagIndex(tag - 1);
  if (aVersion >= 2) {
    SetOTType(CheckedEnum<TGlyphOpenTypeType>(ReadInt32(aStream), QStringLiteral("glyph class")));
    fLigaCompCount = ReadInt32(aStream);
  }
  // The metrics may be null. The four numbers below are read before that is tested, since leaving
  // them unread would shift the export options and all that follows.
  TOutlineMetrics* metrics = DefaultMetrics();
  if (aVersion >= 3) {
    const int32_t lsb = ReadInt32BE(aStream);
    const int32_t aw = ReadInt32BE(aStream);
    const int32_t tsb = ReadInt32BE(aStream);
    const int32_t ah = ReadInt32BE(aStream);
    if (metrics) {
      metrics->InitMetricsQM13(lsb, aw);
      metrics->InitVerticalMetrics(tsb, ah);
    }
  }
  if (aVersion >= 4) fExportOptions = TGlyphExportOptions::FromBits(ReadUInt16BE(aStream));
  if (aVersion >= 5) fAutoAttach = ReadBoolean(aStream);
  if (aVersion >= 6) {
    const TExpressionDestination targets[3] = {TExpressionDestination::edLSB, TExpressionDestination::edRSB,
                                               TExpressionDestination::edAW};
    // The texts are stored in the order of this array. An empty text is set as well, so it
    // replaces an earlier expression, but only a text with content switches its metrics target to
    // etGlyph.
    for (TExpressionDestination target : targets) {
      const QString text = ReadUTF16BEString(aStream);
      fExpressions.Set(target, text);
      if (!text.isEmpty() && metrics) metrics->SetTarget(target, TExpressionTarget::etGlyph);
    }
  }
}

// ---- glyph-data record of the universal stream ----------------------------------------------

void TGlyphContainer::SaveGlyphDataToStream(TStream& aStream) {
  // Nine offsets, 36 bytes, come first: 0 is the end of the record, 1 the name, 2 the note with
  // tag and export options, 3 the class and component count, 4 the auto-attach flag, 5 the
  // expressions, 6 the code points, 7 the colour layers and 8 the SVG document. The loader uses
  // the same numbers in its array.
  const int64_t record = aStream.Position();
  for (int i = 0; i < 9; ++i) WriteUInt32(aStream, 0);
  uint32_t offsets[9] = {};
  // It must be called just before a section is written, as it takes the current position as that
  // section's start. The first call therefore stores 36, the smallest offset CheckedOffset accepts
  // for this header.
  auto note = [&](int aField) { offsets[aField] = uint32_t(aStream.Position() - record); };
  note(1);
  WriteUnicodeString(aStream, fName);
  note(2);
  WriteUnicodeString(aStream, GlyphNote());
  fTagObject.SaveToStream(aStream);
  WriteUInt16(aStream, static_cast<uint16_t>(fExportOptions.Bits()));
  note(3);
  // The class takes one byte here but two in the QM14 glyph record; the two loaders differ in the
  // same way.
  WriteUInt8(aStream, static_cast<uint8_t>(fOTType));
  WriteUInt16(aStream, static_cast<uint16_t>(fLigaCompCount));
  note(4);
  WriteBoolean(aStream, fAutoAttach);
  note(5);
  SaveExpressionsToStream(aStream);
  note(6);
  WriteUInt32(aStream, uint32_t(fCodepoints.Count()));
  for (int32_t cp : fCodepoints) WriteInt32(aStream, cp);
  note(7);
  // This form names each layer's glyph instead of giving its index, so the layers can be matched
  // in a font whose glyphs stand in another order.
  SaveColorDataToStreamCB(aStream);
  note(8);
  ColorSVGDocumentToStreamEx(aStream);
  note(0);
  const int64_t end = aStream.Position();
  for (int i = 0; i < 9; ++i) WriteUInt32At(aStream, offsets[i], record + 4 * i);
  aStream.SetPosition(end);
}

// Each wanted section is reached through its own offset, so a section that the flags leave out is
// never parsed and cannot disturb the others. The code points are the exception: they are read
// whatever the flags say, and aCharacterFlag decides what becomes of them.
void TGlyphContainer::LoadGlyphDataFromStream(TStream& aStream, TGlyphPropertyFlags aGlyphPropertyFlags,
                                              TMetricsPropertyFlags /*aMetricsPropertyFlags*/,
                                              TCharacterPropertyFlag aCharacterFlag) {
  using GP = TGlyphPropertyFlag;
  const int64_t record = aStream.Position();
  aStream.RequireRemaining(36, "glyph data header");
  int64_t at[9];
  for (int i = 0; i < 9; ++i)
    at[i] = CheckedOffset(aStream, record, ReadUInt32(aStream), 36, "glyph data", record + 4 * i);
  if (aGlyphPropertyFlags.Contains(GP::gpfName)) {
    aStream.SetPosition(at[1]);
    // A glyph without a name stays without one: redoing an added glyph
    // must give back what it had, and no name clashes with an empty one.
    const QString name = ReadUnicodeString(aStream);
    SetName(name.isEmpty() ? name : FontContainer()->ForceUniqueGlyphName(this, name));
  }
  if (aGlyphPropertyFlags.Contains(GP::gpNoteTagExport)) {
    aStream.SetPosition(at[2]);
    SetGlyphNote(ReadUnicodeString(aStream));
    // The tag is read into a temporary first because an index tag is not taken over as it stands:
    // its colour is handed to ForceColor and the index that returns is used. Other kinds of tag
    // are copied. The read is needed in any case to reach the export options behind it.
    TTagObject tag(&FontContainer()->Tags());
    tag.LoadFromStream(aStream);
    if (tag.TagType() == TTagType::ttIndex)
      fTagObject.SetTagIndex(FontContainer()->Tags().ForceColor(tag.TagColor()));
    else
      fTagObject.Assign(tag);
    SetExportOptions(TGlyphExportOptions::FromBits(ReadUInt16(aStream)));
  }
  if (aGlyphPropertyFlags.Contains(GP::gpType)) {
    aStream.SetPosition(at[3]);
    SetOTType(CheckedEnum<TGlyphOpenTypeType>(ReadUInt8(aStream), QStringLiteral("glyph class")));
    SetLigaCompCount(ReadUInt16(aStream));
  }
  if (aGlyphPropertyFlags.Contains(GP::gpAllLayers)) {
    aStream.SetPosition(at[4]);
    SetAutoAttach(ReadBoolean(aStream));
  }
  if (aGlyphPropertyFlags.Contains(GP::gpExpressions)) {
    aStream.SetPosition(at[5]);
    LoadExpressionsFromStream(aStream);
  }
  aStream.SetPosition(at[6]);
  const uint32_t count = ReadUInt32(aStream);
  // The count is checked against the bytes left before the list grows. The product is 64 bits
  // wide: a count of 0x40000000 times 4 would be 0 in 32 bits and pass.
  aStream.RequireRemaining(int64_t(count) * 4, "glyph code points");
  TIntegerList codepoints;
  for (uint32_t i = 0; i < count; ++i) codepoints.Add(ReadInt32(aStream));
  // Say this glyph has 65, another glyph has 66, and the record lists 66 and 67. Keep leaves 66
  // where it is and gives 65 and 67; overrule takes 66 away from the other glyph and gives 66 and
  // 67; add gives 65, 66 and 67; none leaves 65. The deletions come before the additions so that a
  // code point does not end up with two glyphs.
  switch (aCharacterFlag) {
    case TCharacterPropertyFlag::cpfKeep:
      for (int32_t cp : codepoints)
        if (FontContainer()->GlyphIndexByCodepoint(cp) < 0) FontContainer()->AddCharacter(cp, GlyphIndex());
      break;
    case TCharacterPropertyFlag::cpfOverrule:
      FontContainer()->DeleteCharactersByCodepoint(codepoints);
      FontContainer()->DeleteByGlyph(this);
      FontContainer()->AddCharacters(codepoints, GlyphIndex());
      break;
    case TCharacterPropertyFlag::cpfAdd:
      FontContainer()->DeleteCharactersByCodepoint(codepoints);
      FontContainer()->AddCharacters(codepoints, GlyphIndex());
      break;
    case TCharacterPropertyFlag::cpfNone:
      break;
  }
  if (aGlyphPropertyFlags.Contains(GP::gpOutlineColor)) {
    aStream.SetPosition(at[7]);
    LoadColorDataFromStreamCB(aStream);
    aStream.SetPosition(at[8]);
    ColorSVGDocumentFromStreamEx(aStream);
  }
  // Offset 0 is the end of the record, so the caller can go on to the next one whichever sections
  // were read.
  aStream.SetPosition(at[0]);
}

// ---- instance record ------------------------------------------------------------------------

void TGlyphContainer::SaveInstanceToUniversalStream(TStream& aStream, const TBaseLayer* aBaseLayer) {
  // The header has two offsets, layer and anchors, and no end offset, unlike the glyph records
  // above.
  const int64_t record = aStream.Position();
  WriteUInt32(aStream, 0);
  WriteUInt32(aStream, 0);
  const int64_t layer = aStream.Position() - record;
  {
    // The instance belongs to this block and is freed at its closing brace. The anchors written
    // next come from the feature set by glyph and base layer, not from this instance.
    std::unique_ptr<TLayerInstance> instance = fLayers->InstanceNeededEx(aBaseLayer);
    instance->Layer().SaveToUniversalStream(aStream);
  }
  const int64_t anchors = aStream.Position() - record;
  FontContainer()->FeatureSet().Anchors().SaveToUniversalStreamInstance(aStream, this, aBaseLayer);
  const int64_t end = aStream.Position();
  WriteUInt32At(aStream, uint32_t(layer), record);
  WriteUInt32At(aStream, uint32_t(anchors), record + 4);
  aStream.SetPosition(end);
}

// Fills the glyph's layer for aMaster and, if the flags ask for it, the anchors. With no end
// offset in the record, the stream is left where the last section read stopped.
void TGlyphContainer::LoadInstanceFromUniversalStream(TStream& aStream, TFontMaster* aMaster, bool aSameFont,
                                                      double aScale, TGlyphPropertyFlags aGlyphPropertyFlags,
                                                      TMetricsPropertyFlags aMetricsPropertyFlags) {
  const int64_t record = aStream.Position();
  aStream.RequireRemaining(8, "instance header");
  const int64_t layerAt = CheckedOffset(aStream, record, ReadUInt32(aStream), 8, "instance layer", record);
  const int64_t anchorsAt = CheckedOffset(aStream, record, ReadUInt32(aStream), 8, "instance anchors", record + 4);
  // A layer the glyph already has for the master is filled again; ForceMaster is asked only when
  // there is none.
  TGlyphLayerMaster* layer = fLayers->FindByMaster(aMaster);
  if (!layer) layer = fLayers->ForceMaster(aMaster, false);
  aStream.SetPosition(layerAt);
  layer->LoadFromUniversalStream(aStream, aSameFont, aScale, aGlyphPropertyFlags, aMetricsPropertyFlags);
  if (aGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpAnchors)) {
    aStream.SetPosition(anchorsAt);
    // Anchors are kept by the feature set and not by the layer, so they need the scale passed
    // again to stay in step with the outline.
    FontContainer()->FeatureSet().Anchors().LoadFromUniversalStreamInstance(aStream, this, aScale, aMaster);
  }
}

// ---- colour layers and SVG document ---------------------------------------------------------

void TGlyphContainer::SaveColorDataToStream(TStream& aStream) const {
  WriteUInt32(aStream, uint32_t(ColorGlyphs().Count()));
  for (const TColorGlyph& c : ColorGlyphs()) {
    // A layer without a glyph is written as 0xFFFFFFFF. The loader takes no index above INT32_MAX,
    // so such a layer is dropped on reading.
    WriteUInt32(aStream, c.fGlyph ? uint32_t(c.fGlyph->GlyphIndex()) : 0xFFFFFFFFu);
    WriteUInt32(aStream, uint32_t(c.fPaletteEntryIndex));
  }
}

// Replaces the layers with those of the stream. Glyphs are given by index, and an index the font
// does not have is dropped with its layer, so the font must already hold its glyphs, those with
// later records included.
void TGlyphContainer::LoadColorDataFromStream(TStream& aStream) {
  ClearColorGlyphs();
  const uint32_t count = ReadUInt32(aStream);
  aStream.RequireRemaining(int64_t(count) * 8, "colour layers");
  for (uint32_t i = 0; i < count; ++i) {
    // Both numbers are read before either is judged, so a dropped layer does not shift the next
    // one. The comparison with INT32_MAX comes before the cast, which would turn larger values
    // negative.
    const uint32_t glyph = ReadUInt32(aStream);
    const uint32_t entry = ReadUInt32(aStream);
    if (glyph <= uint32_t(INT32_MAX) && FontContainer()->ValidGlyphId(int32_t(glyph)) && entry <= uint32_t(INT32_MAX) &&
        FontContainer()->ValidPaletteId(int32_t(entry)))
      EditColorGlyphs().Add(FontContainer()->Items(int32_t(glyph)), int32_t(entry));
  }
}

void TGlyphContainer::SaveColorDataToStreamCB(TStream& aStream) const {
  // The count field has 16 bits, so 65537 layers would be stored as 1 and the rest misread as the
  // data that follows. The save raises before anything is written.
  if (ColorGlyphs().Count() > 0xFFFF)
    RaiseRecordError(QStringLiteral("Glyph %1 has %2 colour layers; at most 65535 can be stored")
                         .arg(DisplayName())
                         .arg(ColorGlyphs().Count()));
  WriteUInt16BE(aStream, uint16_t(ColorGlyphs().Count()));
  for (const TColorGlyph& c : ColorGlyphs()) {
    WriteBEText(aStream, c.fGlyph ? c.fGlyph->Name() : QString(), *this, "colour layer's glyph name");
    WriteUInt32BE(aStream, uint32_t(c.fPaletteEntryIndex));
  }
}

void TGlyphContainer::LoadColorDataFromStreamCB(TStream& aStream) {
  ClearColorGlyphs();
  const uint16_t count = ReadUInt16BE(aStream);
  // The 6 bytes are a lower bound for one layer, as the names vary in length; the reads below
  // still meet the real end of the data.
  aStream.RequireRemaining(int64_t(count) * 6, "colour layers");
  for (uint16_t i = 0; i < count; ++i) {
    const QString name = ReadUTF16BEString(aStream);
    const uint32_t entry = ReadUInt32BE(aStream);
    TGlyphContainer* glyph = nullptr;
    if (!FontContainer()->GlyphByName(name, glyph)) continue;
    // An unknown glyph name drops the layer, but an invalid palette entry does not: the layer
    // stays with entry 0. LoadColorDataFromStream differs here and drops the layer in both cases.
    const bool valid = entry <= uint32_t(INT32_MAX) && FontContainer()->ValidPaletteId(int32_t(entry));
    EditColorGlyphs().Add(glyph, valid ? int32_t(entry) : 0);
  }
}

// A glyph without SVG data still writes its count of 0, because the loaders read that count in
// every record.
void TGlyphContainer::ColorSVGDocumentToStreamEx(TStream& aStream) const {
  const QByteArray& bytes = ColorSVGDocument().Bytes();
  WriteUInt32BE(aStream, uint32_t(bytes.size()));
  if (!bytes.isEmpty()) aStream.WriteBuffer(bytes.constData(), bytes.size());
}

void TGlyphContainer::ColorSVGDocumentFromStreamEx(TStream& aStream) {
  ColorSVGDocumentFromStream(aStream, ReadUInt32BE(aStream));
}

void TGlyphContainer::ColorSVGDocumentFromStream(TStream& aStream, int64_t aCount) {
  // The former document goes first, so a count of 0 leaves the glyph without one. If the bytes
  // turn out to be missing, the call raises with the old document already gone.
  fColorSVGDocument.reset();
  if (aCount > 0) {
    // Checked before the buffer is allocated, so a damaged count cannot ask for up to 4 GiB of
    // memory.
    aStream.RequireRemaining(aCount, "SVG document");
    QByteArray bytes(static_cast<qsizetype>(aCount), Qt::Uninitialized);
    aStream.ReadBuffer(bytes.data(), aCount);
    ColorSVGDocument().SetBytes(std::move(bytes));
  }
  ColorPropertyChanged();
}

// ---- expressions and smart coordinates ------------------------------------------------------

void TGlyphContainer::SaveExpressionsToStream(TStream& aStream) const {
  // No count is stored: the number of texts is fixed by kCount. Changing it changes both the QM14
  // glyph record and the glyph-data record, and data already saved would be read out of step.
  for (int i = 0; i < TExpressionTexts::kCount; ++i) WriteUnicodeString(aStream, fExpressions[i]);
}

void TGlyphContainer::LoadExpressionsFromStream(TStream& aStream) {
  // The texts are collected first and assigned together, so a read that fails half way leaves the
  // glyph's expressions untouched.
  TExpressionTexts::TArray texts;
  for (QString& expression : texts) expression = ReadUnicodeString(aStream);
  fExpressions = texts;
}

void TGlyphContainer::SaveSmartCoordinatesToStream(TStream& aStream) const {
  const int64_t at = aStream.Position();
  // How many components have smart coordinates is known only after the walk, so a zero holds the
  // place of the count until then.
  WriteUInt32(aStream, 0);
  uint32_t count = 0;
  for (int l = 0; l < fLayers->Count(); ++l) {
    TGlyphLayerNew* layer = fLayers->Items(l);
    if (layer->LayerKind() != TGlyphLayerKind::glkMaster) continue;
    for (const TOutlineElement* element : layer->Outline().ElementsToRead()) {
      const TOutlineComponent* component = element->AsComponent();
      if (!component || !component->Component().HasSmartCoordinates()) continue;
      // The index counts all layers, not just the masters: with a master, a smart layer and a
      // second master, the masters are written as 0 and 2.
      WriteUInt32(aStream, uint32_t(l));
      WriteUInt32(aStream, uint32_t(component->ElementIndex()));
      component->Component().SmartCoordinates().SaveToStreamQM14(aStream);
      ++count;
    }
  }
  const int64_t end = aStream.Position();
  WriteUInt32At(aStream, count, at);
  aStream.SetPosition(end);
}

void TGlyphContainer::LoadSmartCoordinatesFromStream(TStream& aStream) {
  const uint32_t count = ReadUInt32(aStream);
  aStream.RequireRemaining(int64_t(count) * 12, "smart coordinates");
  TVarCoordinates coordinates;
  for (uint32_t i = 0; i < count; ++i) {
    ReadUInt32(aStream);
    ReadUInt32(aStream);
    coordinates.LoadFromStreamQM14(aStream);
  }
}

// ---- layer anchors --------------------------------------------------------------------------

namespace {

// Keeps the order of the glyph's layers, which is what ties the n-th entry of a saved chunk to its
// layer. The pointers are borrowed from aLayers and hold only as long as its layers do.
std::vector<TGlyphLayerNew*> LayersOfKind(const TGlyphLayers& aLayers, TLayerAnchorSectionKind aKind) {
  const TGlyphLayerKind kind = aKind == TLayerAnchorSectionKind::lasMasterBackground ? TGlyphLayerKind::glkMaster
                                                                                    : TGlyphLayerKind::glkSmart;
  std::vector<TGlyphLayerNew*> result;
  for (const auto& layer : aLayers)
    if (layer->LayerKind() == kind) result.push_back(layer.get());
  return result;
}

}  // namespace

// One entry is written per layer of the kind, even without anchors, because entries carry no layer
// index. For three masters of which only the second has background anchors, the chunk is 3, 0, the
// second's anchors, 0.
void TGlyphContainer::SaveLayerAnchorsChunk(TStream& aStream, TLayerAnchorSectionKind aKind) const {
  const std::vector<TGlyphLayerNew*> layers = LayersOfKind(*fLayers, aKind);
  WriteUInt32(aStream, uint32_t(layers.size()));
  for (TGlyphLayerNew* layer : layers) {
    // Smart layers hold the anchors themselves, masters in their background layer.
    // BackgroundIfExists may give null, which is written as an empty entry, so saving does not
    // have to create backgrounds.
    const TGlyphLayerNew* holder =
        aKind == TLayerAnchorSectionKind::lasSmartOwn ? layer : static_cast<TGlyphLayerNew*>(layer->BackgroundIfExists());
    if (holder && holder->GetAnchors())
      fLayers->SaveLayerAnchors(aStream, *holder->GetAnchors());
    else
      WriteUInt32(aStream, 0);
  }
}

void TGlyphContainer::LoadLayerAnchorsChunk(TStream& aStream, TLayerAnchorSectionKind aKind) {
  const uint32_t count = ReadUInt32(aStream);
  // An entry takes at least 4 bytes, the set count that is 0 when it is empty.
  aStream.RequireRemaining(int64_t(count) * 4, "layer anchors");
  const std::vector<TGlyphLayerNew*> layers = LayersOfKind(*fLayers, aKind);
  for (uint32_t i = 0; i < count; ++i) {
    if (i >= layers.size()) {
      // Entries beyond the glyph's layers are read into a throwaway list, since only reading them
      // brings the stream to the data after the chunk. With fewer entries than layers, the
      // remaining layers keep what they have.
      TVarAnchorSetList dropped(nullptr, nullptr);
      fLayers->LoadLayerAnchors(aStream, dropped);
      continue;
    }
    TGlyphLayerNew* layer = layers[i];
    if (aKind == TLayerAnchorSectionKind::lasSmartOwn) {
      if (layer->GetAnchors())
        fLayers->LoadLayerAnchors(aStream, *layer->GetAnchors());
      else
        TGlyphLayers::SkipEmptyAnchorBlob(aStream);
    } else if (TGlyphLayers::PeekAnchorSetCount(aStream) != 0) {
      // The count is peeked at first, so the background is asked for only when there are anchors
      // to put in it, and the load still starts at the beginning of the entry.
      fLayers->LoadLayerAnchors(aStream, *layer->Background()->GetAnchors());
    } else {
      TGlyphLayers::SkipEmptyAnchorBlob(aStream);
    }
  }
}

}  // namespace qm
