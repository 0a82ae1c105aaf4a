#pragma once
// What the step units share inside the transform folder.
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.geometry.h"
#include "geometry/geometry.contourlist.h"

namespace qm {

class TOutlineBase;
class TOutlineElements;

// A view of the contours of the path elements, in element order.
TOutlineContours PathContours(TOutlineElements& aElements);
// Every path, then the outline, told that its points changed.
void PathsChanged(TOutlineBase& aOutline);
// Halves to even, saturating at the int32 range (NaN gives 0).
int32_t RoundHalfEven(double aValue);
// The nearest int32: sums of a script's settings and a glyph's values stay
// defined however large the settings are.
int32_t Saturated(int64_t aValue);
// The point of the ink box (y up) named by a corner ordinal; (0, 0) for others.
TCoordinatePoint InkCornerPoint(TOutlineBase& aOutline, int32_t aCorner);
// "LT", "T" … "RB"; empty beyond the corners.
QString CornerAbbreviation(int32_t aCorner);
// "      <Name>value</Name>".
QString StepIntLine(const char* aName, int32_t aValue);
QString StepTextLine(const char* aName, const QString& aValue);
QString StepBoolLine(const char* aName, bool aValue);

}  // namespace qm
