#pragma once
// The zoom box's texts.
#include <QString>

namespace qm {

struct TFormatSettings;

// A zoom factor (1 = 100 %) as the box shows it: no decimals from 9.99 on,
// two below, then "%".
QString ZoomFactorText(double aZoom, const TFormatSettings& aSettings);
// The box's text as a factor: one trailing "%" dropped, "." or "," as the
// decimal separator; -1 for a text that is no positive number.
double ParseZoomText(const QString& aText);

}  // namespace qm
