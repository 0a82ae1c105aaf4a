/*
 * Answers questions about internal lookup type numbers from one constant table and a few range
 * tests. Names, OpenType types and icons come from the table through FindInfo, while the GPOS and
 * GSUB tests are plain ranges that decide which conversion may look a number up.
 */
#include "layout/otlf.lookuptypes.h"

namespace qm {

namespace {

struct TLookupTypeInfo {
  int32_t Type;
  const char* Name;
  uint16_t OpenType;
  int8_t Icon;
};

// FindInfo scans the rows, so their order is free, but every number in 1..8 and 11..17 needs a
// row: the conversions below use the found row without a null test.
constexpr TLookupTypeInfo kLookupTypes[] = {
    {0, "Unknown", 0, 3},
    {1, "SingleAdjustment", 1, 4},
    {2, "PairAdjustment", 2, 5},
    {3, "MarkToBase", 4, 6},
    {4, "MarkToMark", 6, 7},
    {5, "ChainedContextPositioning", 8, 10},
    {6, "MarkToLigature", 5, 8},
    {7, "CursiveAttachment", 3, 9},
    {8, "ContextPositioning", 7, 3},
    {11, "SingleSubstitution", 1, 11},
    {12, "MultipleSubstitution", 2, 12},
    {13, "Alternate", 3, 13},
    {14, "Ligature", 4, 14},
    {15, "ChainingContext", 6, 15},
    {16, "Context", 5, 3},
    {17, "ReverseChainingContext", 8, 3},
    {255, "Extension", 0, 3},
};

const TLookupTypeInfo* FindInfo(int32_t aType) {
  for (const TLookupTypeInfo& info : kLookupTypes)
    if (info.Type == aType) return &info;
  return nullptr;
}

}  // namespace

QString LookupTypeName(int32_t aType) {
  const TLookupTypeInfo* info = FindInfo(aType);
  return info ? QString::fromLatin1(info->Name) : QString();
}

bool IsUnknownLookupType(int32_t aType) { return aType == 0; }
bool IsGPOSLookupType(int32_t aType) { return aType >= 1 && aType <= 8; }
bool IsGSUBLookupType(int32_t aType) { return aType >= 11 && aType <= 17; }

bool IsContextLookupType(int32_t aType) { return aType == 5 || aType == 8 || aType == 15 || aType == 16; }

bool IsContextOrReverseLookupType(int32_t aType) { return IsContextLookupType(aType) || aType == 17; }

// The internal numbers differ from the OpenType ones: 5 gives 8 and 6 gives 5. The range test
// comes first, so FindInfo cannot return null here.
uint16_t GPOSLookupTypeToOpenType(int32_t aType) {
  return IsGPOSLookupType(aType) ? FindInfo(aType)->OpenType : 0;
}

uint16_t GSUBLookupTypeToOpenType(int32_t aType) {
  return IsGSUBLookupType(aType) ? FindInfo(aType)->OpenType : 0;
}

uint16_t LookupTypeToOpenType(int32_t aType) {
  return IsGPOSLookupType(aType) ? GPOSLookupTypeToOpenType(aType) : GSUBLookupTypeToOpenType(aType);
}

// The extension number 255 is not in the GPOS range, so it yields true and type 0.
void LookupTypeToTableAndType(int32_t aType, bool& aIsGSUB, uint16_t& aOpenTypeType) {
  aIsGSUB = !IsGPOSLookupType(aType);
  aOpenTypeType = aIsGSUB ? GSUBLookupTypeToOpenType(aType) : GPOSLookupTypeToOpenType(aType);
}

int32_t LookupTypeImageIndex(int32_t aType) {
  const TLookupTypeInfo* info = FindInfo(aType);
  return OpenTypeImageIndex(info ? info->Icon : 3);
}

}  // namespace qm
