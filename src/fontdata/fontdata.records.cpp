/*
 * Gives the font model's small records their starting values and keeps glyph reference heights
 * together with a note of where each came from. A setter stores a height and adds its origin flag,
 * and the baseline getter later trusts that flag instead of the stored number. The reset routines
 * assign fields one by one, except for the glyph statistics, which are rebuilt from their member
 * defaults. A field added to one of the other records therefore needs its own line in the matching
 * routine.
 */
#include "fontdata/fontdata.records.h"

#include <algorithm>

namespace qm {

// ---------------------------------------------------------------------------
// TGlyphMetrics

void TGlyphMetrics::Init() {
  CapHeightR = 0;
  xHeightR = 0;
  BaseR = 0;
  // Without this, a flag from an earlier glyph would go on vouching for a height that is now 0.
  fMetricsOrigin.Clear();
}

// Flags are added and never removed by the setters, so a default followed by a suffix value leaves
// both flags set and the later number in place.
void TGlyphMetrics::SetDefaultCap(int32_t aValue) {
  CapHeightR = aValue;
  fMetricsOrigin.Include(TMetricsOrigin::moDefaultCap);
}

void TGlyphMetrics::SetDefaultX(int32_t aValue) {
  xHeightR = aValue;
  fMetricsOrigin.Include(TMetricsOrigin::moDefaultX);
}

void TGlyphMetrics::SetCap(int32_t aValue) {
  CapHeightR = aValue;
  fMetricsOrigin.Include(TMetricsOrigin::moSuffixCap);
}

void TGlyphMetrics::SetX(int32_t aValue) {
  xHeightR = aValue;
  fMetricsOrigin.Include(TMetricsOrigin::moSuffixX);
}

void TGlyphMetrics::SetBase(int32_t aValue) {
  BaseR = aValue;
  fMetricsOrigin.Include(TMetricsOrigin::moSuffixBase);
}

// The flag decides, so a BaseR written directly, without SetBase, still reads as 0 here.
int32_t TGlyphMetrics::Base() const {
  return fMetricsOrigin.Contains(TMetricsOrigin::moSuffixBase) ? BaseR : 0;
}

// ---------------------------------------------------------------------------
// TOutlineDrawOptions

void TOutlineDrawOptions::InitEx(int32_t aPPI) {
  GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
  // Relaxed order is enough because just this one value is read and no other data depends on it.
  GlyphOutlineMode = DefaultOutlineMode.load(std::memory_order_relaxed);
  OpenContourMode = TOpenContourMode::ocmClose;
  EditMode = false;
  LineColor = claOpaqueBlack;
  FillColor = claOpaqueBlack;
  NodeColor = claOpaqueBlack;
  FillOutline = true;
  DrawLine = true;
  PaletteIndex = 0;
  // 0.7 pixel at 96 ppi, never thinner than one pixel.
  PenWidth = static_cast<float>(std::max(aPPI * 0.7 / 96.0, 1.0));
  // The pen width above comes to 1.4 at 192 ppi (192 * 0.7 / 96), while 96 ppi gives 0.7 and is
  // raised to 1.
  StrokeWidth = 10;
  FillBackground = false;
  BackgroundColor = 0;
  IncludeLayerTag = false;
  GlyphTagColor = 0;
  LayerTagColor = 0;
  ShowMetrics = false;
  AdvanceWidth = 0;
  ShowNodes = false;
  NodeRadiusOn = 2.0f;
  NodeRadiusOff = 1.5f;
  ShowUnderline = false;
  UnderlineThickness = 0;
  UnderlinePosition = 0;
  ShowStrikethrough = false;
  StrikethroughSize = 0;
  StrikethroughPosition = 0;
  SuppressDecorations = false;
  ShowBackground = false;
  ShowBackgroundNodes = false;
  SuperSample = false;
  CurrentPPI = aPPI;
}

// ---------------------------------------------------------------------------
// TChangedFontData

void TChangedFontData::Init() {
  FontProperty = TUniversalFontProperty::ufpUndefined;
  PropertyType = TFontPropertyType::fptText;
  // All value fields are cleared, whatever PropertyType says, so a reused record carries no value
  // over from the previous change.
  ValueText.clear();
  ValueBoolean = false;
  ValueInteger = 0;
  ValueDouble = 0;
  ValueFixed = TFixedRec();
  ValueRanges.fill(0);
  Index = 0;
}

// ---------------------------------------------------------------------------
// Statistics

void TBoundingBoxInfo::Init() {
  BoundingBox = TDoubleRect();
  xMinIndex = -1;
  xMaxIndex = -1;
  yMinIndex = -1;
  yMaxIndex = -1;
}

// The four character fields are saved, the whole record is reset, and they are put back. A new
// field is thus reset automatically, but one that has to survive must be added to both the saving
// and the restoring lines.
void TCalculatedProperties::Init() {
  const int32_t firstCharacter = FirstCharacter;
  const int32_t lastCharacter = LastCharacter;
  const int32_t firstCharacterIndex = FirstCharacterIndex;
  const int32_t lastCharacterIndex = LastCharacterIndex;
  *this = TCalculatedProperties();  // the member defaults are the initial values
  BoundingBoxInfo.Init();
  FirstCharacter = firstCharacter;
  LastCharacter = lastCharacter;
  FirstCharacterIndex = firstCharacterIndex;
  LastCharacterIndex = lastCharacterIndex;
}

// ---------------------------------------------------------------------------
// Colours

void InitColorDefaults(TGlyphRunColors& aColors) {
  aColors.UseMarkColors = false;
  aColors.GlyphColor = claOpaqueBlack;
  aColors.SelectedColor = claOpaqueRed;
  aColors.BaseColor = claOpaqueBlack;
  aColors.MarkColor = claOpaqueBlack;
  aColors.KeepFillColor = true;
}

}  // namespace qm
