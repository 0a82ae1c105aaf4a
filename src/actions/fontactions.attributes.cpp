/*
 * Carries out, undoes and redoes changes to glyph and layer attributes, keeping the old values in
 * a byte stream for each glyph or layer. A perform method writes the present value and then sets
 * the new one. An undo method writes the present value to the out stream in the same layout and
 * then loads the old one from the in stream, so the record it leaves can be replayed in turn. The
 * readers depend on this order, since most records carry no field names or sizes. Code points go
 * further: a change there also takes characters from other glyphs, so the record names those
 * holders too.
 */
#include "actions/fontactions.attributes.h"

#include "actions/fontactions.outline.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/lists.integerlist.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"

namespace qm {

namespace {

void WriteText(TStream& aStream, const QString& aText) {
  // The count is of UTF-16 units, not characters or bytes: a character outside the basic plane
  // counts as two. A text of two plain letters takes 4 + 2 * 2 = 8 bytes.
  WriteInt32(aStream, int32_t(aText.size()));
  for (QChar c : aText) WriteUInt16(aStream, c.unicode());
}

QString ReadText(TStream& aStream) {
  const int32_t count = ReadInt32(aStream);
  if (count < 0) throw FontException(QStringLiteral("Glyph property record: damaged text length %1").arg(count));
  // The length is checked before the string is allocated, so a damaged count cannot ask for a huge
  // buffer. The product is 64-bit because a count above 1073741823 would overflow int32_t when
  // doubled.
  aStream.RequireRemaining(int64_t(count) * 2, "glyph property text");
  QString text(count, Qt::Uninitialized);
  for (int32_t i = 0; i < count; ++i) text[i] = QChar(ReadUInt16(aStream));
  return text;
}

void WriteCodePoints(TStream& aStream, const TIntegerList& aList) {
  WriteInt32(aStream, aList.Count());
  for (int32_t cp : aList) WriteInt32(aStream, cp);
}

TIntegerList ReadCodePoints(TStream& aStream) {
  const int32_t count = ReadInt32(aStream);
  if (count < 0) throw FontException(QStringLiteral("Code point record: damaged count %1").arg(count));
  aStream.RequireRemaining(int64_t(count) * 4, "code points");
  TIntegerList list;
  for (int32_t i = 0; i < count; ++i) list.Add(ReadInt32(aStream));
  return list;
}

// Reads the count of (code point, holder) pairs and checks that 8 bytes for each are still there,
// so the caller can read them without further checks.
int32_t CheckedPairCount(TStream& aStream) {
  const int32_t count = ReadInt32(aStream);
  if (count < 0) throw FontException(QStringLiteral("Code point record: damaged count %1 of taken code points").arg(count));
  aStream.RequireRemaining(int64_t(count) * 8, "taken code points");
  return count;
}

// Both offsets of a code point record, checked against the record.
void ReadOffsets(TStream& aStream, int64_t aStart, int64_t& aOld, int64_t& aTaken) {
  // Offsets count from the record start, not from the stream start. The two Int32 values fill the
  // first 8 bytes, so 8 is the smallest valid offset. An offset equal to the stream size passes
  // here, and reading the count there is what fails.
  aOld = aStart + ReadInt32(aStream);
  aTaken = aStart + ReadInt32(aStream);
  if (aOld < aStart + 8 || aOld > aStream.Size() || aTaken < aStart + 8 || aTaken > aStream.Size())
    throw FontException(QStringLiteral("Code point record at %1: damaged offsets").arg(aStart));
}

}  // namespace

// ---- TActionTagChange

TActionTagChange::TActionTagChange(TFontContainer* aFontContainer, TActionType aActionType, TSelectionTarget aTarget)
    : TActionBase(aFontContainer, aActionType, aTarget),
      fTagObject(std::make_unique<TTagObject>(aFontContainer ? &aFontContainer->Tags() : nullptr)) {}

TActionTagChange::~TActionTagChange() = default;

void TActionTagChange::Prepare() {
  // Starts the vote that PrepareGlyph and PrepareLayer can only turn to false. It starts as false
  // for a tag that is no index tag, so such a tag is not toggled.
  fAllSame = fTagObject->TagType() == TTagType::ttIndex && fTagObject->TagIndex() >= 0;
}

void TActionTagChange::PrepareGlyph(TGlyphContainer* aGlyph) {
  if (aGlyph->TagObject().TagIndex() != fTagObject->TagIndex()) fAllSame = false;
}

void TActionTagChange::PrepareLayer(TGlyphLayerNew* aLayer) {
  if (aLayer->TagObject().TagIndex() != fTagObject->TagIndex()) fAllSame = false;
}

bool TActionTagChange::Perform() {
  // The action's own tag is turned into no tag, so the perform methods that follow clear the items
  // without a separate path. It has to happen after all Prepare calls, which compare against the
  // wanted index.
  if (fAllSame && Toggle) fTagObject->SetTagType(TTagType::ttNone);
  return true;
}

bool TActionTagChange::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  // The glyph's own tag is recorded even when only the layers change, because UndoGlyph reads it
  // without knowing the target.
  aGlyph->TagObject().SaveToStream(aStream);
  const std::vector<TGlyphLayerNew*> masters = GlyphMasterLayers(aGlyph);
  for (TGlyphLayerNew* layer : masters) layer->TagObject().SaveToStream(aStream);
  if (fTarget == TSelectionTarget::stAllLayers) {
    for (TGlyphLayerNew* layer : masters) layer->TagObject().Assign(*fTagObject);
  } else {
    aGlyph->TagObject().Assign(*fTagObject);
    // Clearing the glyph's tag clears those of its master layers too. Setting one leaves the layer
    // tags as they are.
    if (fTagObject->TagType() == TTagType::ttNone)
      for (TGlyphLayerNew* layer : masters) layer->TagObject().SetTagType(TTagType::ttNone);
  }
  aGlyph->TypePropertyChanged();
  return true;
}

void TActionTagChange::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->TagObject().SaveToStream(aStream);
  TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph());
  // A layer never repeats its glyph's tag.
  if (fTagObject->TagType() == TTagType::ttIndex && fTagObject->TagIndex() >= 0 && glyph &&
      glyph->TagObject().TagIndex() == fTagObject->TagIndex())
    aLayer->TagObject().SetTagType(TTagType::ttNone);
  else
    aLayer->TagObject().Assign(*fTagObject);
  if (glyph) glyph->TypePropertyChanged();
}

void TActionTagChange::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  const std::vector<TGlyphLayerNew*> masters = GlyphMasterLayers(aGlyph);
  aGlyph->TagObject().SaveToStream(aStreamOut);
  for (TGlyphLayerNew* layer : masters) layer->TagObject().SaveToStream(aStreamOut);
  // The tags come back in the order PerformGlyph wrote them. The record has no layer count, so the
  // glyph must have the same master layers in the same order as then.
  aGlyph->TagObject().LoadFromStream(aStreamIn);
  for (TGlyphLayerNew* layer : masters) layer->TagObject().LoadFromStream(aStreamIn);
  aGlyph->TypePropertyChanged();
}

void TActionTagChange::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  aLayer->TagObject().SaveToStream(aStreamOut);
  // The present tag was written one line before, as loading overwrites it.
  aLayer->TagObject().LoadFromStream(aStreamIn);
  if (TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph())) glyph->TypePropertyChanged();
}

// ---- TActionGlyphTypeChange

bool TActionGlyphTypeChange::IncludeGlyph(TGlyphContainer* aGlyph) { return aGlyph->OTType() != OpenTypeType; }

bool TActionGlyphTypeChange::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  WriteUInt8(aStream, uint8_t(aGlyph->OTType()));
  aGlyph->SetOTType(OpenTypeType);
  return true;
}

void TActionGlyphTypeChange::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  // The present type must be written before SetOTType replaces it. The byte read is checked to be
  // a known type before it is used.
  WriteUInt8(aStreamOut, uint8_t(aGlyph->OTType()));
  aGlyph->SetOTType(CheckedEnum<TGlyphOpenTypeType>(ReadUInt8(aStreamIn), QStringLiteral("glyph type")));
}

// ---- TActionGlyphPropertyChange

QString TActionGlyphPropertyChange::GetName() const {
  // A name given to the action wins over the one derived from the property.
  if (!fName.isEmpty()) return fName;
  switch (GlyphProperty) {
    case TGlyphProperty::gpNote: return QStringLiteral("Set Glyph Note");
    case TGlyphProperty::gpName: return QStringLiteral("Set Glyph Name");
    default: return QStringLiteral("Set Glyph Property");
  }
}

void TActionGlyphPropertyChange::Apply(TGlyphContainer* aGlyph, TGlyphProperty aProperty, const QString& aText,
                                       int32_t aNumber, TStream& aOld) {
  // Writes the old value to aOld before setting the new one, and uses aText or aNumber according
  // to the property. A property without a case here writes nothing and changes nothing, and
  // UndoGlyph likewise reads no value for it.
  switch (aProperty) {
    case TGlyphProperty::gpNote:
      WriteText(aOld, aGlyph->GlyphNote());
      aGlyph->SetGlyphNote(aText);
      break;
    case TGlyphProperty::gpName:
      WriteText(aOld, aGlyph->Name());
      // The wanted name may be taken by another glyph, so the name set can differ from aText.
      aGlyph->SetName(fFontContainer->ForceUniqueGlyphName(aGlyph, aText));
      break;
    case TGlyphProperty::gpLigaCount:
      WriteInt32(aOld, aGlyph->LigaCompCount());
      aGlyph->SetLigaCompCount(aNumber);
      break;
    default:
      break;
  }
  aGlyph->TypePropertyChanged();
}

bool TActionGlyphPropertyChange::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  WriteInt32(aStream, int32_t(GlyphProperty));
  Apply(aGlyph, GlyphProperty, ValueStr, ValueInt, aStream);
  return true;
}

void TActionGlyphPropertyChange::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  // The property is taken from the record, not from GlyphProperty, since it decides how the bytes
  // after it are read.
  const int32_t ordinal = ReadInt32(aStreamIn);
  const TGlyphProperty property = CheckedEnum<TGlyphProperty>(ordinal, QStringLiteral("glyph property"));
  WriteInt32(aStreamOut, ordinal);
  QString text;
  int32_t number = 0;
  if (property == TGlyphProperty::gpNote || property == TGlyphProperty::gpName)
    text = ReadText(aStreamIn);
  else if (property == TGlyphProperty::gpLigaCount)
    number = ReadInt32(aStreamIn);
  // The name came from the record: it was unique when it was taken.
  if (property == TGlyphProperty::gpName) {
    // Apply is bypassed for names, because it would pass the name through ForceUniqueGlyphName and
    // might not bring back the recorded one.
    WriteText(aStreamOut, aGlyph->Name());
    aGlyph->SetName(text);
    aGlyph->TypePropertyChanged();
    return;
  }
  Apply(aGlyph, property, text, number, aStreamOut);
}

// ---- TActionGlyphCodePointsChange

bool TActionGlyphCodePointsChange::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  const int64_t start = aStream.Position();
  // Two placeholders for the offsets, filled in at the end when both positions are known.
  WriteInt32(aStream, 0);
  WriteInt32(aStream, 0);
  const int64_t oldAt = aStream.Position();
  WriteCodePoints(aStream, aGlyph->CodePoints());
  const int64_t takenAt = aStream.Position();
  TIntegerList taken;
  if (CodePointsDelete) taken = *CodePointsDelete;
  WriteInt32(aStream, taken.Count());
  for (int32_t cp : taken) {
    WriteInt32(aStream, cp);
    // The holder must be looked up before the code points are deleted below, or the record would
    // lose which glyph had them.
    WriteInt32(aStream, fFontContainer->GlyphIndexByCodepoint(cp));
  }
  // The code points are first taken from their holders and the glyph's own list is emptied, so
  // that the new list is added to code points that are free.
  fFontContainer->DeleteCharactersByCodepoint(taken);
  aGlyph->ClearCodePoints();
  if (CodePointsAdd) fFontContainer->AddCharacters(*CodePointsAdd, aGlyph->GlyphIndex());
  const int64_t end = aStream.Position();
  aStream.SetPosition(start);
  // With two old code points the list starts at 8 and takes 4 + 2 * 4 bytes, so the offsets are 8
  // and 20. The position then returns to the end for whatever is written next.
  WriteInt32(aStream, int32_t(oldAt - start));
  WriteInt32(aStream, int32_t(takenAt - start));
  aStream.SetPosition(end);
  aGlyph->TypePropertyChanged();
  return true;
}

void TActionGlyphCodePointsChange::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  Replay(aGlyph, aStreamIn, aStreamOut, true);
}

void TActionGlyphCodePointsChange::RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  Replay(aGlyph, aStreamIn, aStreamOut, false);
}

void TActionGlyphCodePointsChange::Replay(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut,
                                          bool aUndo) {
  // Undo gives the taken code points back to their holders, redo takes them away again; both then
  // give the glyph the recorded list. The whole record is read and checked before the first
  // change, so a damaged one that throws leaves the font as it was.
  const int64_t startIn = aStreamIn.Position();
  int64_t listIn = 0, takenIn = 0;
  ReadOffsets(aStreamIn, startIn, listIn, takenIn);
  aStreamIn.SetPosition(takenIn);
  const int32_t count = CheckedPairCount(aStreamIn);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t cp = ReadInt32(aStreamIn);
    const int32_t holder = ReadInt32(aStreamIn);
    // Only undo hands code points to the holders, so only undo needs them to exist.
    if (aUndo && !fFontContainer->ValidGlyphId(holder))
      throw FontException(QStringLiteral("Code point record: U+%1 belonged to glyph %2, which the font does not have")
                              .arg(cp, 4, 16, QLatin1Char('0'))
                              .arg(holder));
    pairs.emplace_back(cp, holder);
  }
  const int64_t takenEnd = aStreamIn.Position();
  aStreamIn.SetPosition(listIn);
  const TIntegerList list = ReadCodePoints(aStreamIn);
  // The offsets allow the two parts in either order, so the record ends where the later one ends.
  const int64_t endIn = std::max(aStreamIn.Position(), takenEnd);

  const int64_t startOut = aStreamOut.Position();
  WriteInt32(aStreamOut, 0);
  WriteInt32(aStreamOut, 0);
  const int64_t listOut = aStreamOut.Position();
  WriteCodePoints(aStreamOut, aGlyph->CodePoints());
  // The glyph gives up its code points before the holders get theirs back, since the two sets can
  // overlap.
  aGlyph->ClearCodePoints();
  const int64_t takenOut = aStreamOut.Position();
  // The pairs are copied unchanged into the new record, so the next replay still knows the
  // original holders.
  WriteInt32(aStreamOut, count);
  TIntegerList again;
  for (const auto& [cp, holder] : pairs) {
    WriteInt32(aStreamOut, cp);
    WriteInt32(aStreamOut, holder);
    if (aUndo)
      fFontContainer->AddCharacter(cp, holder);
    else
      again.Add(cp);
  }
  if (!aUndo) fFontContainer->DeleteCharactersByCodepoint(again);
  fFontContainer->AddCharacters(list, aGlyph->GlyphIndex());
  aGlyph->TypePropertyChanged();
  const int64_t endOut = aStreamOut.Position();
  aStreamOut.SetPosition(startOut);
  WriteInt32(aStreamOut, int32_t(listOut - startOut));
  WriteInt32(aStreamOut, int32_t(takenOut - startOut));
  aStreamOut.SetPosition(endOut);
  // Reading jumped between the two parts, so the stream is set behind the whole record for the
  // next reader.
  aStreamIn.SetPosition(endIn);
}

}  // namespace qm
