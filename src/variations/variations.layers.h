#pragma once
// The layer base of the design space and the per-master metrics records:
// what the font-data layer's metrics classes derive from and read.
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.tuples.h"
#include "fontdata/fontdata.types.h"
#include "foundation/utils.exceptions.h"

namespace qm {

// A layer of the design space: a master, an instance or a set of metrics
// tied to a location.
class TBaseLayer : public TObjectEx {
 public:
  TBaseLayer() = default;  // Enabled, every other field zero

  bool Enabled = true;
  bool Locked = false;
  int32_t ItemIndex = 0;

  // The normalised design-space location.
  virtual const TVarTuple& GetTuple() const = 0;
  virtual TLayerType GetLayerType() const = 0;
  virtual QString GetName() const { return QString(); }
};

// Per-master metrics values.
class TVariationMetrics : public TBaseLayer {
 public:
  TVariationMetrics() = default;

  int32_t TypoAscender = 0;
  int32_t TypoDescender = 0;
  int32_t TypoLineGap = 0;
  int32_t WinAscent = 0;
  int32_t WinDescent = 0;
  int32_t WinLineGap = 0;
  int32_t VertTypoAscender = 0;
  int32_t VertTypoDescender = 0;
  int32_t VertTypoLineGap = 0;
  int32_t CaretSlopeRise = 1;
  int32_t CaretSlopeRun = 0;
  int32_t CaretOffset = 0;
  int32_t VertCaretSlopeRise = 1;
  int32_t VertCaretSlopeRun = 0;
  int32_t VertCaretOffset = 0;
  int32_t XHeight = 0;
  int32_t CapHeight = 0;
  int32_t SubscriptXSize = 0;
  int32_t SubscriptYSize = 0;
  int32_t SubscriptXOffset = 0;
  int32_t SubscriptYOffset = 0;
  int32_t SuperscriptXSize = 0;
  int32_t SuperscriptYSize = 0;
  int32_t SuperscriptXOffset = 0;
  int32_t SuperscriptYOffset = 0;
  int32_t StrikeoutSize = 0;
  int32_t StrikeoutPosition = 0;
  int32_t UnderlinePosition = 0;
  int32_t UnderlineThickness = 0;
};

// The extended metrics values.
class TMetricsExtended : public TBaseLayer {
 public:
  int32_t Ascender = 0;
  int32_t Descender = 0;
  int32_t LineGap = 0;
  double ItalicAngle = 0;
};

// A master of the design space.
class TFontMaster : public TBaseLayer {
 public:
  TFontMaster() = default;
  explicit TFontMaster(const TVarTuple& aTuple, TLayerType aLayerType = TLayerType::ltPrimaryMaster)
      : fTuple(aTuple), fLayerType(aLayerType) {}

  const TVarTuple& GetTuple() const override { return fTuple; }
  TLayerType GetLayerType() const override { return fLayerType; }
  QString GetName() const override { return fName; }

  TVarTuple fTuple;
  TLayerType fLayerType = TLayerType::ltPrimaryMaster;
  QString fName;
};

}  // namespace qm
