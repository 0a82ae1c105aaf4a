#pragma once
// The internal lookup type numbers: one number for every lookup kind of both
// tables (GPOS 1..8, GSUB 11..17, 0 unknown, 255 the extension wrapper), their
// display names, their OpenType lookup types and their icon numbers.
#include <QString>

#include <cstdint>

#include "shaping/shaping.debug.h"

namespace qm {

// Internal lookup type numbers as they are stored in project streams.
namespace lookuptype {
inline constexpr uint8_t Unknown = 0;
inline constexpr uint8_t SingleAdjustment = 1;
inline constexpr uint8_t PairAdjustment = 2;
inline constexpr uint8_t MarkToBase = 3;
inline constexpr uint8_t MarkToMark = 4;
inline constexpr uint8_t ChainedContextPositioning = 5;
inline constexpr uint8_t MarkToLigature = 6;
inline constexpr uint8_t CursiveAttachment = 7;
inline constexpr uint8_t ContextPositioning = 8;
inline constexpr uint8_t SingleSubstitution = 11;
inline constexpr uint8_t MultipleSubstitution = 12;
inline constexpr uint8_t Alternate = 13;
inline constexpr uint8_t Ligature = 14;
inline constexpr uint8_t ChainingContext = 15;
inline constexpr uint8_t Context = 16;
inline constexpr uint8_t ReverseChainingContext = 17;
inline constexpr uint8_t Extension = 255;
}  // namespace lookuptype

// The display name; an empty text for a number that names no kind.
QString LookupTypeName(int32_t aType);
bool IsUnknownLookupType(int32_t aType);
bool IsGPOSLookupType(int32_t aType);  // 1..8
bool IsGSUBLookupType(int32_t aType);  // 11..17
// The context and chained-context kinds of both tables: 5, 8, 15, 16.
bool IsContextLookupType(int32_t aType);
// The same and reverse chaining: 5, 8, 15, 16, 17.
bool IsContextOrReverseLookupType(int32_t aType);
// The OpenType lookup type of a GPOS (GSUB) number; 0 for any other number.
uint16_t GPOSLookupTypeToOpenType(int32_t aType);
uint16_t GSUBLookupTypeToOpenType(int32_t aType);
uint16_t LookupTypeToOpenType(int32_t aType);
// aIsGSUB is false for a GPOS number and true for every other number.
void LookupTypeToTableAndType(int32_t aType, bool& aIsGSUB, uint16_t& aOpenTypeType);
// Position of the kind's picture in the shared image list.
int32_t LookupTypeImageIndex(int32_t aType);

}  // namespace qm
