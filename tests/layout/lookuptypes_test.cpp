/*
 * Checks the functions that turn an internal lookup number into a name, an OpenType type, a table
 * flag and an image index. One test walks a table of expected results; the other sweeps a range of
 * numbers and compares each classification with plain conditions. Both call free functions with
 * bare numbers, so neither needs a font or a document.
 */
#include <gtest/gtest.h>

#include "layout/otlf.lookuptypes.h"

using namespace qm;

TEST(LookupTypes, EveryNumberMapsToItsNameTypeAndPicture) {
  struct Case {
    // Internal numbers don't follow OpenType's order: 3 maps to GPOS type 4 and 7 to type 3.
    int type;
    const char* name;
    int openType;
    bool gsub;
    int image;
  };
  const Case cases[] = {
      {0, "Unknown", 0, true, 183},
      {1, "SingleAdjustment", 1, false, 184},
      {2, "PairAdjustment", 2, false, 185},
      {3, "MarkToBase", 4, false, 186},
      {4, "MarkToMark", 6, false, 187},
      {5, "ChainedContextPositioning", 8, false, 190},
      {6, "MarkToLigature", 5, false, 188},
      {7, "CursiveAttachment", 3, false, 189},
      {8, "ContextPositioning", 7, false, 183},
      {11, "SingleSubstitution", 1, true, 191},
      {12, "MultipleSubstitution", 2, true, 192},
      {13, "Alternate", 3, true, 193},
      {14, "Ligature", 4, true, 194},
      {15, "ChainingContext", 6, true, 195},
      {16, "Context", 5, true, 183},
      {17, "ReverseChainingContext", 8, true, 183},
      {255, "Extension", 0, true, 183},
      {9, "", 0, true, 183},
      {200, "", 0, true, 183},
      {-1, "", 0, true, 183},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(LookupTypeName(c.type), QString::fromLatin1(c.name));
    EXPECT_EQ(LookupTypeToOpenType(c.type), c.openType);
    bool gsub = false;
    // Starts at 99, which no row expects, so a call that leaves the output unset fails even in the
    // rows that expect 0.
    uint16_t openType = 99;
    LookupTypeToTableAndType(c.type, gsub, openType);
    EXPECT_EQ(gsub, c.gsub);
    EXPECT_EQ(openType, c.openType);
    EXPECT_EQ(LookupTypeImageIndex(c.type), c.image);
  }
}

TEST(LookupTypes, Classification) {
  // The sweep runs one past each end of a byte, to -1 and 256, where no class may match.
  for (int type = -1; type <= 256; ++type) {
    SCOPED_TRACE(type);
    EXPECT_EQ(IsGPOSLookupType(type), type >= 1 && type <= 8);
    EXPECT_EQ(IsGSUBLookupType(type), type >= 11 && type <= 17);
    EXPECT_EQ(IsUnknownLookupType(type), type == 0);
    const bool context = type == 5 || type == 8 || type == 15 || type == 16;
    EXPECT_EQ(IsContextLookupType(type), context);
    EXPECT_EQ(IsContextOrReverseLookupType(type), context || type == 17);
    // A number of one table never converts through the other table's map.
    if (IsGPOSLookupType(type)) {
      EXPECT_EQ(GSUBLookupTypeToOpenType(type), 0);
    }
    if (IsGSUBLookupType(type)) {
      EXPECT_EQ(GPOSLookupTypeToOpenType(type), 0);
    }
  }
  EXPECT_EQ(OpenTypeImageIndex(-1), 179);
}
