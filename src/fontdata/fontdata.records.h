#pragma once
// Small records of the font model that several areas fill and read: glyph
// reference heights, outline drawing options, one property change, glyph
// statistics for the table writers, render colours, and the field-only data
// classes of the table code. Every field starts at zero (or empty); the Init
// routines set the values the program starts from.
#include <QString>

#include <array>
#include <cstdint>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/utils.colors.h"

namespace qm {

inline constexpr TAlphaColor claOpaqueBlack = claBlack;
inline constexpr TAlphaColor claOpaqueRed = 0xFFFF0000u;

// Reference heights of a glyph, taken from the master or from the glyph
// name's suffix; fMetricsOrigin tells which values were set and how.
struct TGlyphMetrics {
  int32_t CapHeightR = 0;
  int32_t xHeightR = 0;
  int32_t BaseR = 0;
  TMetricsOrigins fMetricsOrigin;
  QString Suffix;

  // The three values and the origins; the suffix stays.
  void Init();
  void SetDefaultCap(int32_t aValue);
  void SetDefaultX(int32_t aValue);
  void SetCap(int32_t aValue);
  void SetX(int32_t aValue);
  void SetBase(int32_t aValue);

  int32_t CapHeight() const { return CapHeightR; }
  int32_t xHeight() const { return xHeightR; }
  // Only a baseline that a suffix gave counts; otherwise 0.
  int32_t Base() const;
};

// How a glyph outline is drawn. Passed by value to every drawing routine.
struct TOutlineDrawOptions {
  TGlyphDrawMode GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
  TGlyphOutlineMode GlyphOutlineMode = TGlyphOutlineMode::gomNotInitialized;
  TOpenContourMode OpenContourMode = TOpenContourMode::ocmOpen;
  bool EditMode = false;
  TAlphaColor LineColor = 0;
  TAlphaColor FillColor = 0;
  TAlphaColor NodeColor = 0;
  bool FillOutline = false;
  bool DrawLine = false;
  int32_t PaletteIndex = 0;
  float PenWidth = 0;
  float StrokeWidth = 0;
  bool FillBackground = false;
  TAlphaColor BackgroundColor = 0;
  bool IncludeLayerTag = false;
  TAlphaColor GlyphTagColor = 0;
  TAlphaColor LayerTagColor = 0;
  bool ShowMetrics = false;
  int32_t AdvanceWidth = 0;
  int32_t SlantOffset = 0;
  double SlantAngle = 0;
  bool ShowNodes = false;
  float NodeRadiusOn = 0;
  float NodeRadiusOff = 0;
  bool ShowUnderline = false;
  int32_t UnderlineThickness = 0;
  int32_t UnderlinePosition = 0;
  bool ShowStrikethrough = false;
  int32_t StrikethroughSize = 0;
  int32_t StrikethroughPosition = 0;
  bool SuppressDecorations = false;
  bool ShowBackground = false;
  bool ShowBackgroundNodes = false;
  bool SuperSample = false;
  int32_t CurrentPPI = 0;

  // The defaults for a screen of aPPI pixels per inch; the outline mode is
  // the program-wide DefaultOutlineMode. The slant fields are left alone.
  void InitEx(int32_t aPPI);
};

// One property change, handed from the property editors to the document.
// PropertyType tells which value field is meant.
struct TChangedFontData {
  TUniversalFontProperty FontProperty = TUniversalFontProperty::ufpUndefined;
  TFontPropertyType PropertyType = TFontPropertyType::fptText;
  QString ValueText;
  bool ValueBoolean = false;
  int64_t ValueInteger = 0;
  double ValueDouble = 0;
  TFixedRec ValueFixed;
  // 256 bits as four words: the Unicode range words 1 to 4, the code-page
  // range words 1 and 2, or a pair of numbers (a negative one allowed).
  std::array<int64_t, 4> ValueRanges{};
  TPanose ValuePanose;
  int32_t Index = 0;

  // Everything but ValuePanose.
  void Init();
};

// The glyphs that reach each side of the font's bounding box.
struct TBoundingBoxInfo {
  TDoubleRect BoundingBox;
  int32_t xMinIndex = -1;
  int32_t xMaxIndex = -1;
  int32_t yMinIndex = -1;
  int32_t yMaxIndex = -1;

  void Init();
};

// Statistics over all glyphs for 'maxp', 'hhea', 'vhea' and 'OS/2'; each
// Index field names the glyph that gave the value (-1: none).
struct TCalculatedProperties {
  int32_t TotalPoints = 0;
  int32_t MaxPoints = 0;
  int32_t MaxContours = 0;
  int32_t MaxCompositePoints = 0;
  int32_t MaxCompositeContours = 0;
  int32_t MaxComponentElements = 0;
  int32_t MaxComponentDepth = 0;
  int32_t MaxPointsIndex = -1;
  int32_t MaxContoursIndex = -1;
  int32_t MaxCompositePointsIndex = -1;
  int32_t MaxCompositeContoursIndex = -1;
  int32_t MaxComponentElementsIndex = -1;
  int32_t MaxComponentDepthIndex = -1;
  int32_t AdvanceWidthMax = 0;
  int32_t MinLeftSideBearing = 0;
  int32_t MinRightSideBearing = 0;
  int32_t MaxXExtent = 0;
  int32_t AdvanceWidthMaxIndex = -1;
  int32_t MinLeftSideBearingIndex = -1;
  int32_t MinRightSideBearingIndex = -1;
  int32_t MaxXExtentIndex = -1;
  int32_t AdvanceHeightMax = 0;
  int32_t MinTopSideBearing = 0;
  int32_t MinBottomSideBearing = 0;
  int32_t MaxYExtent = 0;
  int32_t AdvanceHeightMaxIndex = -1;
  int32_t MinTopSideBearingIndex = -1;
  int32_t MinBottomSideBearingIndex = -1;
  int32_t MaxYExtentIndex = -1;
  int32_t MaxSizeOfInstructions = 0;
  int32_t MaxSizeOfInstructionsIndex = -1;
  int32_t FirstCharacter = 0;
  int32_t LastCharacter = 0;
  int32_t FirstCharacterIndex = 0;
  int32_t LastCharacterIndex = 0;
  int32_t AvgCharWidth = 0;
  TBoundingBoxInfo BoundingBoxInfo;
  int32_t BreakChar = 0;

  // Values 0, indexes -1; the four first/last character fields are filled
  // separately and stay as they are.
  void Init();
};

// Colours of a shaped glyph run in the auto-kern, auto-metrics and proofing
// windows.
struct TGlyphRunColors {
  bool UseMarkColors = false;
  TAlphaColor GlyphColor = 0;
  TAlphaColor SelectedColor = 0;
  TAlphaColor BaseColor = 0;
  TAlphaColor MarkColor = 0;
  bool KeepFillColor = false;
};

void InitColorDefaults(TGlyphRunColors& aColors);

// The metrics that automatic spacing computes for a glyph.
struct TAutoMetricsData {
  int32_t LeftSideBearing = 0;
  int32_t RightSideBearing = 0;
  int32_t AdvanceWidth = 0;
  int32_t VerticalOffset = 0;
  int32_t AdvanceHeight = 0;
};

struct TSlantData {
  int32_t SlantOffset = 0;  // caret offset
  double SlantAngle = 0;    // degrees
};

// ---------------------------------------------------------------------------
// Field-only data of the table code

struct TCharacterToGlyphIndexMapping {
  int32_t Character = 0;
  uint16_t GlyphIndex = 0;
};

struct TGaspRange {
  int32_t Index = 0;
  int32_t RangeMaxPPEM = 0;
  int32_t RangeGaspBehavior = 0;
  bool Selected = false;
};

struct TKerningPairEx {
  uint16_t Left = 0;  // glyph indexes
  uint16_t Right = 0;
  int16_t Value = 0;
};

struct TIndexToLocation {
  uint32_t Offset = 0;
};

}  // namespace qm
