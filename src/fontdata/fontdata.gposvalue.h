#pragma once
// A GPOS value record of four adjustments and the ValueFormat vocabulary:
// the lookups store them, the shaping run applies them.
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.enumset.h"
#include "foundation/classes.streams.h"

namespace qm {

// Element n is bit n of the OpenType ValueFormat word.
enum class TValueFormat : uint8_t {
  vfXPlacement,
  vfYPlacement,
  vfXAdvance,
  vfYAdvance,
  vfXPlaDevice,
  vfYPlaDevice,
  vfXAdvDevice,
  vfYAdvDevice,
  vfReserved
};
QM_ENUM_LAST(TValueFormat, vfReserved)
using TValueFormats = TEnumSet<TValueFormat>;

// The ValueFormat word of a set and back (bits 0..7 only).
uint16_t ValueFormatsToWord(TValueFormats aFormats);
TValueFormats WordToValueFormats(uint16_t aWord);
// "[XPlacement,XAdvance]" for 0x0005, "[]" for 0.
QString ValueFormatToString(uint16_t aFormatBits);
// Two bytes per set bit among bits 0..7.
int32_t ValueRecordSize(uint16_t aFormatBits);

// A plain value without a virtual table: each kerning pair holds two.
class TOTGPOSValue {
 public:
  TOTGPOSValue() = default;

  int16_t XPlacement = 0;
  int16_t YPlacement = 0;
  int16_t XAdvance = 0;
  int16_t YAdvance = 0;

  bool Empty() const { return XPlacement == 0 && YPlacement == 0 && XAdvance == 0 && YAdvance == 0; }
  void Clear() { XPlacement = YPlacement = XAdvance = YAdvance = 0; }
  void Assign(const TOTGPOSValue& aValue);
  // False for nullptr.
  bool Matches(const TOTGPOSValue* aValue) const;
  bool HasEqualValues(const TOTGPOSValue& aValue, int32_t aMaxDiff) const;
  // The adjustments that are not 0; never a device element.
  TValueFormats ValueFormats() const;
  int32_t ValueByFormat(TValueFormat aFormat) const;
  void SetValueByFormat(TValueFormat aFormat, int32_t aValue);
  // "no change", "xy (5, -3)", "wh (120, 0)" or "xy (5, -3) wh (120, 0)".
  QString ToInfoString() const;

  // Four little-endian int16 values.
  void SaveToStreamQM14(TStream& aStream) const;
  void LoadFromStreamQM14(TStream& aStream);
};

}  // namespace qm
