#pragma once
// The transformation steps of the catalogue: outline steps (position, move,
// rotate, scale, mirror, skew, points and contours, round corners), metrics,
// effects, random movement, and the glyph, range and comment steps that the
// program run handles itself. Every class names its element in a script
// (kName) and reads and writes its settings there.
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "glyphtools/transform/roundcornersunit.h"
#include "glyphtools/transform/transformfeature.h"

namespace qm {

class TGlyphContainer;

// What every step of the catalogue has alike: its kind, handed to the base
// of its settings (TBase) before the base's own arguments; its element name
// (QM_TRANSFORM_STEP); and, where it has settings, their script forms
// (QM_TRANSFORM_SETTINGS).
template <class TBase, TFeature Kind>
class TTransformStep : public TBase {
 protected:
  template <class... TArgs>
  explicit TTransformStep(TArgs... aArgs) : TBase(Kind, aArgs...) {}
};

#define QM_TRANSFORM_STEP(Name)              \
  static constexpr const char* kName = Name; \
  QString GetName() const override { return QString::fromLatin1(kName); }

#define QM_TRANSFORM_SETTINGS                                 \
  void ReadXMLProperty(const QDomElement& aChild) override;   \
  QString AddToXMLString(const QString& aXML) const override; \
  QString ToFullString() const override;

// ---- outline steps around no point

class TTransformFeatureOutlinePosition : public TTransformStep<TBaseTransformFeature, TFeature::fOutlinePosition> {
 public:
  QM_TRANSFORM_STEP("OutlinePosition")
  int32_t Vertical = 0;
  int32_t Horizontal = 0;
  int32_t AroundCorner = 0;  // TCornerKind's ordinal
  int32_t Coverage = 0;      // 0 both axes, 1 horizontal, 2 vertical, others none
  QString AroundString() const;
  QM_TRANSFORM_SETTINGS

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineMove : public TTransformStep<TBaseTransformFeature, TFeature::fOutlineMove> {
 public:
  QM_TRANSFORM_STEP("OutlineMove")
  int32_t Vertical = 0;
  int32_t Horizontal = 0;
  QM_TRANSFORM_SETTINGS

 protected:
  void TransformLayer() override;
};

// ---- around a reference point

class TTransformFeatureOutlineRotate : public TTransformStep<TTransformFeatureAround, TFeature::fOutlineRotate> {
 public:
  QM_TRANSFORM_STEP("OutlineRotate")
  double Angle = 10.0;  // degrees, positive clockwise
  QM_TRANSFORM_SETTINGS

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineScale : public TTransformStep<TTransformFeatureAround, TFeature::fOutlineScale> {
 public:
  QM_TRANSFORM_STEP("OutlineScale")
  double Vertical = 100.0;  // percent
  double Horizontal = 100.0;
  bool PreserveBearings = false;
  bool PreserveThickness = false;
  double ThicknessCompensation = 100.0;  // percent of the stroke thickness kept, 0 to 100

  using TBaseTransformFeature::Perform;
  void Perform(TFontContainer& aFont, int32_t aGlyphIndex, const TBaseLayer* aLayer, TSelectionTarget aTarget) override;
  QM_TRANSFORM_SETTINGS

 protected:
  bool MeasuresBeforeRun() const override { return true; }
  void TransformLayer() override;
  void PerformPreservingThickness(TFontContainer& aFont, int32_t aGlyphIndex, const TBaseLayer* aLayer,
                                  TSelectionTarget aTarget);
};

class TTransformFeatureOutlineMirror : public TTransformStep<TBaseTransformFeature, TFeature::fOutlineMirror> {
 public:
  QM_TRANSFORM_STEP("OutlineMirror")
  bool Vertical = false;
  bool Horizontal = true;
  bool PreserveBearings = false;
  QM_TRANSFORM_SETTINGS

 protected:
  bool MeasuresBeforeRun() const override { return true; }
  void TransformLayer() override;
};

class TTransformFeatureOutlineSkew : public TTransformStep<TTransformFeatureAround, TFeature::fOutlineSkew> {
 public:
  QM_TRANSFORM_STEP("OutlineSkew")
  TTransformFeatureOutlineSkew() { SetHorizontal(20); }
  double Vertical() const { return fVertical; }
  double Horizontal() const { return fHorizontal; }
  // Above 180 counts from -180; then limited to -75..75.
  void SetVertical(double aValue) { fVertical = LimitAngle(aValue); }
  void SetHorizontal(double aValue) { fHorizontal = LimitAngle(aValue); }
  QM_TRANSFORM_SETTINGS
  static double TangentToDegrees(double aValue);

 protected:
  void TransformLayer() override;

 private:
  static double LimitAngle(double aValue);
  double fVertical = 0;
  double fHorizontal = 0;
};

// ---- points and contours

class TTransformFeatureOutlineOnOffCurve : public TTransformStep<TBaseTransformFeature, TFeature::fOutlineOnOffCurve> {
 public:
  QM_TRANSFORM_STEP("OutlineOnOffCurve")
  bool OnCurve = false;
  QM_TRANSFORM_SETTINGS

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineOptimize
    : public TTransformStep<TTransformFeatureNoSettings, TFeature::fOutlineOptimize> {
 public:
  QM_TRANSFORM_STEP("OutlineOptimize")

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineFixContourDirection
    : public TTransformStep<TTransformFeatureNoSettings, TFeature::fOutlineFixContourDirection> {
 public:
  QM_TRANSFORM_STEP("OutlineFixContourDirection")

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineRound : public TTransformStep<TTransformFeatureNoSettings, TFeature::fOutlineRound> {
 public:
  QM_TRANSFORM_STEP("OutlineRound")

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineJoinContours
    : public TTransformStep<TTransformFeatureNoSettings, TFeature::fOutlineJoinContours> {
 public:
  QM_TRANSFORM_STEP("OutlineJoinContours")

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineRoundCorners
    : public TTransformStep<TBaseTransformFeature, TFeature::fOutlineRoundCorners> {
 public:
  QM_TRANSFORM_STEP("OutlineRoundCorners")
  int32_t Radius = 20;
  TRoundCornerScope Scope = TRoundCornerScope::rcsOuter;
  int32_t MaxAngle = 170;
  bool Absorb = false;
  QM_TRANSFORM_SETTINGS

 protected:
  void TransformLayer() override;

 private:
  // Planned once per glyph on its default master when the run crosses layers.
  TGlyphContainer* fPlanGlyph = nullptr;
  TOutlineCornerPlans fOutlinePlan;
  TAbsorbSets fAbsorbSets;
};

// ---- metrics

class TTransformFeatureMetricsLeftSideBearing
    : public TTransformStep<TTransformFeatureNoSettings, TFeature::fMetricsLeftSideBearing> {
 public:
  QM_TRANSFORM_STEP("MetricsLeftSideBearing")
};

class TTransformFeatureMetricsWidth : public TTransformStep<TBaseTransformFeature, TFeature::fMetricsWidth> {
 public:
  QM_TRANSFORM_STEP("MetricsWidth")
  double Width = 1500.0;
  int32_t Adjust = 0;     // 0 both sides, 1 left, 2 right
  int32_t WidthType = 0;  // 0 fixed, 1 increase, 2 decrease, 3 percentage
  QM_TRANSFORM_SETTINGS

 protected:
  void TransformLayer() override;
};

class TTransformFeatureMetricsBearings : public TTransformStep<TBaseTransformFeature, TFeature::fMetricsBearings> {
 public:
  QM_TRANSFORM_STEP("MetricsBearings")
  // Types: 0 set, 1 increase, 2 decrease, 3 nothing, 4 percentage.
  int32_t LeftSideValue = 0;
  int32_t RightSideType = 0;
  int32_t LeftSideType = 0;
  int32_t RightSideValue = 0;
  QM_TRANSFORM_SETTINGS

 protected:
  void TransformLayer() override;
};

class TTransformFeatureMetricsCenterGlyph
    : public TTransformStep<TTransformFeatureNoSettings, TFeature::fMetricsCenterGlyph> {
 public:
  QM_TRANSFORM_STEP("MetricsCenterGlyph")

 protected:
  void TransformLayer() override;
};

// ---- effects

class TTransformFeatureEffectsItalic : public TTransformStep<TBaseTransformFeature, TFeature::fEffectsItalic> {
 public:
  QM_TRANSFORM_STEP("EffectsItalic")
  bool PreserveBearings = false;
  // Read by the run's caller after the program: the font's italic angle.
  bool UpdateMetrics = false;
  double Angle = 12.0;  // degrees, positive leans right; slanted by at most 80
  QM_TRANSFORM_SETTINGS

 protected:
  bool MeasuresBeforeRun() const override { return true; }
  void TransformLayer() override;
};

class TTransformFeatureEffectsThickness : public TBaseTransformFeature {
 public:
  int32_t Vertical = 0;
  int32_t Horizontal = 0;
  bool PreserveBearings = false;
  QString ToFullString() const override;

 protected:
  TTransformFeatureEffectsThickness(TFeature aFeature, int32_t aHorizontal, int32_t aVertical)
      : TBaseTransformFeature(aFeature), Vertical(aVertical), Horizontal(aHorizontal) {}
  QString AddThicknessLines(const QString& aXML) const;
  bool ReadThicknessProperty(const QDomElement& aChild);
  void KeepBearings(const std::function<void()>& aChange);
};

class TTransformFeatureEffectsBold : public TTransformStep<TTransformFeatureEffectsThickness, TFeature::fEffectsBold> {
 public:
  QM_TRANSFORM_STEP("EffectsBold")
  TTransformFeatureEffectsBold() : TTransformStep(25, 20) {}
  // Stored and shown; a run does not act on it.
  bool UpdateMetrics = false;
  QM_TRANSFORM_SETTINGS

 protected:
  void TransformLayer() override;
};

class TTransformFeatureEffectsThin : public TTransformStep<TTransformFeatureEffectsThickness, TFeature::fEffectsThin> {
 public:
  QM_TRANSFORM_STEP("EffectsThin")
  TTransformFeatureEffectsThin() : TTransformStep(10, 10) {}
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;

 protected:
  void TransformLayer() override;
};

class TTransformFeatureEffectsHollow
    : public TTransformStep<TTransformFeatureEffectsThickness, TFeature::fEffectsHollow> {
 public:
  QM_TRANSFORM_STEP("EffectsHollow")
  TTransformFeatureEffectsHollow() : TTransformStep(30, 30) {}
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;

 protected:
  void TransformLayer() override;
};

class TTransformFeatureEffectsInverse : public TTransformStep<TTransformFeatureNoSettings, TFeature::fEffectsInverse> {
 public:
  QM_TRANSFORM_STEP("EffectsInverse")

 protected:
  void TransformLayer() override;
};

class TTransformFeatureEffectsRandomMovePoints
    : public TTransformStep<TBaseTransformFeature, TFeature::fEffectsRandomPointMovement> {
 public:
  QM_TRANSFORM_STEP("EffectsRandomMovePoints")
  int32_t MaxVertical = 100;
  int32_t MoveType = 0;  // 0 all points, 1 on-curve, 2 off-curve, others none
  int32_t MaxHorizontal = 100;
  // Each run draws from its own generator, seeded from this when set (tests),
  // else from the system's random source.
  std::optional<uint64_t> Seed;
  void ResetRun() override;
  QM_TRANSFORM_SETTINGS

 protected:
  void TransformLayer() override;

 private:
  int32_t Draw(int32_t aRange);
  std::mt19937_64 fRandom;
  bool fSeeded = false;
};

class TTransformFeatureEffectsRandomOnOffCurve
    : public TTransformStep<TTransformFeatureNoSettings, TFeature::fEffectsRandomOnOffCurve> {
 public:
  QM_TRANSFORM_STEP("EffectsRandomOnOffCurve")
};

// ---- glyphs, ranges and comments (the run handles all but decompose itself)

class TTransformFeatureGlyphOverrideRangeByCodepoints
    : public TTransformStep<TBaseTransformFeature, TFeature::fGlyphOverrideRangeByCodepoints> {
 public:
  QM_TRANSFORM_STEP("GlyphOverrideRange")
  QString Characters;  // code points in "$" hexadecimal notation
  QM_TRANSFORM_SETTINGS
};

class TTransformFeatureGlyphOverrideRangeByGlyphNames
    : public TTransformStep<TBaseTransformFeature, TFeature::fGlyphOverrideRangeByGlyphNames> {
 public:
  QM_TRANSFORM_STEP("GlyphOverrideRangeGN")
  QString GlyphNames;
  QM_TRANSFORM_SETTINGS
};

class TTransformFeatureGlyphInsertGlyphs : public TTransformStep<TBaseTransformFeature, TFeature::fGlyphInsertGlyphs> {
 public:
  QM_TRANSFORM_STEP("GlyphInsertGlyphs")
  QString GlyphNames;
  bool Ranges = true;
  QM_TRANSFORM_SETTINGS
};

class TTransformFeatureGlyphInsertCharacters
    : public TTransformStep<TBaseTransformFeature, TFeature::fGlyphInsertCharacters> {
 public:
  QM_TRANSFORM_STEP("GlyphInsertCharacters")
  QString Characters;
  bool OverrideRange = false;
  QM_TRANSFORM_SETTINGS
};

class TTransformFeatureGlyphCompleteComposites
    : public TTransformStep<TBaseTransformFeature, TFeature::fGlyphCompleteComposites> {
 public:
  QM_TRANSFORM_STEP("GlyphCompleteComposites")
  int32_t Mechanism = 3;  // 0 auto, 1 anchor based, 2 anchor based repositioned, 3 composite data
  QM_TRANSFORM_SETTINGS
};

class TTransformFeatureGlyphDecomposeComposites
    : public TTransformStep<TTransformFeatureNoSettings, TFeature::fGlyphDecomposeComposites> {
 public:
  QM_TRANSFORM_STEP("GlyphDecompose")

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOtherComments : public TTransformStep<TBaseTransformFeature, TFeature::fOtherComments> {
 public:
  QM_TRANSFORM_STEP("OtherComments")
  QString Content = QStringLiteral(
      "Add comments here. You can use it to add a description, hints or other valuable information about the use "
      "of the script.");
  QM_TRANSFORM_SETTINGS
};

#undef QM_TRANSFORM_SETTINGS
#undef QM_TRANSFORM_STEP

}  // namespace qm
