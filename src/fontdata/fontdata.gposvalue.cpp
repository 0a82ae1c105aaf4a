/*
 * Turns ValueFormat sets into words, names and byte counts, and compares, edits, describes and
 * streams a record of four signed 16-bit adjustments. The free functions work on bits 0 to 7,
 * whereas the record holds only the four adjustments, so a device format has a name and a size
 * here but no stored value. Saving and loading ignore the formats: they move all four fields in
 * one fixed order that both sides must keep.
 */
#include "fontdata/fontdata.gposvalue.h"

#include <cstdlib>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"

namespace qm {

// The mask drops vfReserved, which is bit 8, so a set holding only that element gives 0.
uint16_t ValueFormatsToWord(TValueFormats aFormats) { return uint16_t(aFormats.Bits() & 0xFF); }

TValueFormats WordToValueFormats(uint16_t aWord) { return TValueFormats::FromBits(aWord & 0xFF); }

QString ValueFormatToString(uint16_t aFormatBits) {
  static const char* const kNames[8] = {"XPlacement", "YPlacement", "XAdvance",   "YAdvance",
                                        "XPlaDevice", "YPlaDevice", "XAdvDevice", "YAdvDevice"};
  QString names;
  for (int bit = 0; bit < 8; ++bit)
    if (aFormatBits & (1u << bit)) names += QString::fromLatin1(kNames[bit]) + QLatin1Char(',');
  // Each name was added with a comma after it, so the last one is cut off; an empty list has none
  // to cut.
  if (!names.isEmpty()) names.chop(1);
  return QLatin1Char('[') + names + QLatin1Char(']');
}

// Device bits count like the others: 0x0011 gives 4 bytes, one XPlacement and one XPlaDevice
// field.
int32_t ValueRecordSize(uint16_t aFormatBits) {
  int32_t size = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (aFormatBits & (1u << bit)) size += 2;
  return size;
}

void TOTGPOSValue::Assign(const TOTGPOSValue& aValue) {
  XPlacement = aValue.XPlacement;
  YPlacement = aValue.YPlacement;
  XAdvance = aValue.XAdvance;
  YAdvance = aValue.YAdvance;
}

bool TOTGPOSValue::Matches(const TOTGPOSValue* aValue) const {
  return aValue && XPlacement == aValue->XPlacement && YPlacement == aValue->YPlacement &&
         XAdvance == aValue->XAdvance && YAdvance == aValue->YAdvance;
}

// The limit is inclusive and applies to each field alone. The int16 fields are promoted to int
// before subtracting, so even 32767 - (-32768) = 65535 does not overflow. A limit of 0 asks for
// equality, and a negative one is never met.
bool TOTGPOSValue::HasEqualValues(const TOTGPOSValue& aValue, int32_t aMaxDiff) const {
  return std::abs(XPlacement - aValue.XPlacement) <= aMaxDiff &&
         std::abs(YPlacement - aValue.YPlacement) <= aMaxDiff && std::abs(XAdvance - aValue.XAdvance) <= aMaxDiff &&
         std::abs(YAdvance - aValue.YAdvance) <= aMaxDiff;
}

TValueFormats TOTGPOSValue::ValueFormats() const {
  TValueFormats result;
  if (XPlacement != 0) result.Include(TValueFormat::vfXPlacement);
  if (YPlacement != 0) result.Include(TValueFormat::vfYPlacement);
  if (XAdvance != 0) result.Include(TValueFormat::vfXAdvance);
  if (YAdvance != 0) result.Include(TValueFormat::vfYAdvance);
  return result;
}

int32_t TOTGPOSValue::ValueByFormat(TValueFormat aFormat) const {
  switch (aFormat) {
    case TValueFormat::vfXPlacement: return XPlacement;
    case TValueFormat::vfYPlacement: return YPlacement;
    case TValueFormat::vfXAdvance: return XAdvance;
    case TValueFormat::vfYAdvance: return YAdvance;
    default: return 0;
  }
}

void TOTGPOSValue::SetValueByFormat(TValueFormat aFormat, int32_t aValue) {
  // The value is brought to 16 bits once, before the field is chosen; a device or reserved format
  // then leaves the record unchanged.
  const int16_t value = ToSmallInt(aValue);
  switch (aFormat) {
    case TValueFormat::vfXPlacement: XPlacement = value; break;
    case TValueFormat::vfYPlacement: YPlacement = value; break;
    case TValueFormat::vfXAdvance: XAdvance = value; break;
    case TValueFormat::vfYAdvance: YAdvance = value; break;
    default: break;
  }
}

QString TOTGPOSValue::ToInfoString() const {
  if (Empty()) return QStringLiteral("no change");
  QString text;
  // The second part starts with a space to separate it from this one; when this part is absent,
  // trimmed() removes that space.
  if (XPlacement != 0 || YPlacement != 0) text = QStringLiteral("xy (%1, %2)").arg(XPlacement).arg(YPlacement);
  if (XAdvance != 0 || YAdvance != 0) text += QStringLiteral(" wh (%1, %2)").arg(XAdvance).arg(YAdvance);
  return text.trimmed();
}

void TOTGPOSValue::SaveToStreamQM14(TStream& aStream) const {
  WriteUInt16(aStream, uint16_t(XPlacement));
  WriteUInt16(aStream, uint16_t(YPlacement));
  WriteUInt16(aStream, uint16_t(XAdvance));
  WriteUInt16(aStream, uint16_t(YAdvance));
}

void TOTGPOSValue::LoadFromStreamQM14(TStream& aStream) {
  // All 8 bytes are asked for before the first field is overwritten.
  aStream.RequireRemaining(8, "value record");
  // The cast restores the sign that saving wrote as a bit pattern: -3 is stored as 0xFFFD and
  // comes back as -3.
  XPlacement = int16_t(ReadUInt16(aStream));
  YPlacement = int16_t(ReadUInt16(aStream));
  XAdvance = int16_t(ReadUInt16(aStream));
  YAdvance = int16_t(ReadUInt16(aStream));
}

}  // namespace qm
