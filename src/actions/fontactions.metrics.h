#pragma once
// The metric edits of many glyphs at once: fixed bearings, widths and
// heights, optical bearings from a list computed beforehand, one layer
// metric set by number or expression, and the quick automatic metrics of a
// layer. The font-level ones change the glyphs in an order in which a
// composite follows the selected glyphs it is built from, so that metric
// expressions and component positions see final values.
//
// Record of the font-level metric actions (little-endian): UInt32 property,
// Boolean across layers, UInt32 count of glyph records, then per processed
// glyph: UInt32 glyph index and, across layers, one layer-metrics record per
// master layer in layer order; otherwise Int32 layer position (-1: none) and
// its layer-metrics record. A layer-metrics record of the horizontal group:
// UInt32 LSB target, text LSB expression, Double LSB, UInt32 RSB target, text
// RSB expression, UInt32 AW target, text AW expression, Double AW; the
// vertical group likewise with TSB, BSB and AH; empty for other properties.
// Texts are a UInt32 count of UTF-16 code units and the units.
#include <memory>
#include <vector>

#include "actions/fontactions.outline.h"
#include "fontdata/fontdata.records.h"
#include "metrics/charmetrics.h"

namespace qm {

class TActionFontBaseMetrics : public TActionBase {
  QM_OBJECTEX(TActionFontBaseMetrics, Exception)

 public:
  using TActionBase::TActionBase;

  TGlyphProperty GlyphProperty = TGlyphProperty::gpUndefined;

  // The layer (or every master layer) loses its TrueType instructions.
  void PrepareGlyph(TGlyphContainer* aGlyph) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;

  // Changes the metrics of one layer.
  virtual void ApplyLayerMetric(TGlyphLayerNew* aLayer) = 0;

  static void SaveLayerMetrics(TStream& aStream, TGlyphLayerNew* aLayer, TGlyphProperty aProperty);
  static void LoadLayerMetrics(TStream& aStream, TGlyphLayerNew* aLayer, TGlyphProperty aProperty);

 protected:
  // The per-glyph loop over the selection, in passes.
  void PerformSelectionMetrics(TStream& aStream);

 private:
  // One layer's metrics of the recorded group (none for other properties).
  struct TLayerMetricsState {
    int Group = 0;
    TExpressionTarget Targets[3] = {};
    QString Expressions[3];
    double Bearing = 0, Advance = 0;
  };
  static TLayerMetricsState MeasureLayerMetrics(TGlyphLayerNew* aLayer, TGlyphProperty aProperty);
  static void WriteLayerMetrics(TStream& aStream, const TLayerMetricsState& aState);
  static TLayerMetricsState ReadLayerMetrics(TStream& aStream, TGlyphProperty aProperty);
  static void ApplyLayerMetrics(TGlyphLayerNew* aLayer, const TLayerMetricsState& aState);
  // The layers a glyph's record covers; the layer position (-1 across
  // layers or when there is none).
  int ChangedLayers(TGlyphContainer* aGlyph, std::vector<TGlyphLayerNew*>& aLayers) const;
  void ClearChanging();
};

class TActionFontAutoMetrics : public TActionFontBaseMetrics {
  QM_OBJECTEX(TActionFontAutoMetrics, Exception)

 public:
  TActionFontAutoMetrics(TFontContainer* aFontContainer, TActionType aActionType, TSelectionTarget aTarget);

  TSelectionTarget ApplyTo = TSelectionTarget::stFontGlyphs;  // the creator's; not read here
  TAutoMetricsOption AutoMetricsOption = TAutoMetricsOption::amoFixedBearings;
  TAutoMetricsData AutoMetricsData;
  bool WholeFont = false;
  // The optical choice measures the selected layer, else the default master,
  // with the factor and figures of the application settings
  // (AutoMetricsOpticalFactor, AutoMetricsOpticalFigures: 0 spaced and
  // tabular, 1 spaced, 2 left alone).
  TCharMetricsObjectList& CharMetricsList() { return *fCharMetricsList; }

  QString GetName() const override;
  void Prepare() override;
  bool Perform() override;
  void PerformFont(TStream& aStream) override;
  void ApplyLayerMetric(TGlyphLayerNew* aLayer) override;

 private:
  void ApplyFixedMetrics(TGlyphLayerNew* aLayer);

  std::unique_ptr<TCharMetricsObjectList> fCharMetricsList;
};

class TActionFontOpticalMetrics : public TActionFontBaseMetrics {
  QM_OBJECTEX(TActionFontOpticalMetrics, Exception)

 public:
  using TActionFontBaseMetrics::TActionFontBaseMetrics;

  // The creator's list, not owned.
  TCharMetricsObjectList* CharMetricsList = nullptr;

  void Prepare() override;
  void PerformFont(TStream& aStream) override;
  void ApplyLayerMetric(TGlyphLayerNew* aLayer) override;
};

// The layer's metric expressions are cleared and its bearings set from the
// computed list by its glyph's preferred code point; a code point without
// an entry leaves the layer as it is.
void ApplyOpticalMetrics(TGlyphLayerNew* aLayer, const TCharMetricsObjectList* aList);

// Quick metrics of a layer, scaled by the em: bearings of em/50 (rounded
// when over 5 units an em/200 step), or for a mark a zero width with the ink
// ending em/20 left of the origin. Record: the layer's metrics in the
// universal form.
class TActionLayerAutoMetrics : public TActionOutlineBase {
  QM_OBJECTEX(TActionLayerAutoMetrics, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;

  TAutoSelect GetAutoSelectAll() const override { return {}; }
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

// One metric of the selected glyphs' layers: "#" drops the link to an
// expression and keeps the value, an integer sets the value, other text
// becomes the metric's expression.
class TActionLayerPropertyChange : public TActionFontBaseMetrics {
  QM_OBJECTEX(TActionLayerPropertyChange, Exception)

 public:
  using TActionFontBaseMetrics::TActionFontBaseMetrics;

  QString ValueStr;

  QString GetName() const override;
  void PerformFont(TStream& aStream) override;
  void ApplyLayerMetric(TGlyphLayerNew* aLayer) override;

 private:
  TExpressionTarget fExpressionTarget = TExpressionTarget::etValue;
  int32_t fValueInt = 0;
};

}  // namespace qm
