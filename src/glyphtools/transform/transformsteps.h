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

#define QM_TRANSFORM_STEP(Name)                 \
  static constexpr const char* kName = Name;    \
  QString GetName() const override { return QString::fromLatin1(kName); }

// ---- outline steps around no point

class TTransformFeatureOutlinePosition : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("OutlinePosition")
  TTransformFeatureOutlinePosition() : TBaseTransformFeature(TFeature::fOutlinePosition) {}
  int32_t Vertical = 0;
  int32_t Horizontal = 0;
  int32_t AroundCorner = 0;  // TCornerKind's ordinal
  int32_t Coverage = 0;      // 0 both axes, 1 horizontal, 2 vertical, others none
  QString AroundString() const;
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineMove : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("OutlineMove")
  TTransformFeatureOutlineMove() : TBaseTransformFeature(TFeature::fOutlineMove) {}
  int32_t Vertical = 0;
  int32_t Horizontal = 0;
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;

 protected:
  void TransformLayer() override;
};

// ---- around a reference point

class TTransformFeatureOutlineRotate : public TTransformFeatureAround {
 public:
  QM_TRANSFORM_STEP("OutlineRotate")
  TTransformFeatureOutlineRotate() : TTransformFeatureAround(TFeature::fOutlineRotate) {}
  double Angle = 10.0;  // degrees, positive clockwise
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineScale : public TTransformFeatureAround {
 public:
  QM_TRANSFORM_STEP("OutlineScale")
  TTransformFeatureOutlineScale() : TTransformFeatureAround(TFeature::fOutlineScale) {}
  double Vertical = 100.0;  // percent
  double Horizontal = 100.0;
  bool PreserveBearings = false;
  bool PreserveThickness = false;
  double ThicknessCompensation = 100.0;  // percent of the stroke thickness kept, 0 to 100

  using TBaseTransformFeature::Perform;
  void Perform(TFontContainer& aFont, int32_t aGlyphIndex, const TBaseLayer* aLayer,
               TSelectionTarget aTarget) override;
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;

 protected:
  bool MeasuresBeforeRun() const override { return true; }
  void TransformLayer() override;
  void PerformPreservingThickness(TFontContainer& aFont, int32_t aGlyphIndex, const TBaseLayer* aLayer,
                                  TSelectionTarget aTarget);
};

class TTransformFeatureOutlineMirror : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("OutlineMirror")
  TTransformFeatureOutlineMirror() : TBaseTransformFeature(TFeature::fOutlineMirror) {}
  bool Vertical = false;
  bool Horizontal = true;
  bool PreserveBearings = false;
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;

 protected:
  bool MeasuresBeforeRun() const override { return true; }
  void TransformLayer() override;
};

class TTransformFeatureOutlineSkew : public TTransformFeatureAround {
 public:
  QM_TRANSFORM_STEP("OutlineSkew")
  TTransformFeatureOutlineSkew() : TTransformFeatureAround(TFeature::fOutlineSkew) { SetHorizontal(20); }
  double Vertical() const { return fVertical; }
  double Horizontal() const { return fHorizontal; }
  // Above 180 counts from -180; then limited to -75..75.
  void SetVertical(double aValue) { fVertical = LimitAngle(aValue); }
  void SetHorizontal(double aValue) { fHorizontal = LimitAngle(aValue); }
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;
  static double TangentToDegrees(double aValue);

 protected:
  void TransformLayer() override;

 private:
  static double LimitAngle(double aValue);
  double fVertical = 0;
  double fHorizontal = 0;
};

// ---- points and contours

class TTransformFeatureOutlineOnOffCurve : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("OutlineOnOffCurve")
  TTransformFeatureOutlineOnOffCurve() : TBaseTransformFeature(TFeature::fOutlineOnOffCurve) {}
  bool OnCurve = false;
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineOptimize : public TTransformFeatureNoSettings {
 public:
  QM_TRANSFORM_STEP("OutlineOptimize")
  TTransformFeatureOutlineOptimize() : TTransformFeatureNoSettings(TFeature::fOutlineOptimize) {}

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineFixContourDirection : public TTransformFeatureNoSettings {
 public:
  QM_TRANSFORM_STEP("OutlineFixContourDirection")
  TTransformFeatureOutlineFixContourDirection()
      : TTransformFeatureNoSettings(TFeature::fOutlineFixContourDirection) {}

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineRound : public TTransformFeatureNoSettings {
 public:
  QM_TRANSFORM_STEP("OutlineRound")
  TTransformFeatureOutlineRound() : TTransformFeatureNoSettings(TFeature::fOutlineRound) {}

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineJoinContours : public TTransformFeatureNoSettings {
 public:
  QM_TRANSFORM_STEP("OutlineJoinContours")
  TTransformFeatureOutlineJoinContours() : TTransformFeatureNoSettings(TFeature::fOutlineJoinContours) {}

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOutlineRoundCorners : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("OutlineRoundCorners")
  TTransformFeatureOutlineRoundCorners() : TBaseTransformFeature(TFeature::fOutlineRoundCorners) {}
  int32_t Radius = 20;
  TRoundCornerScope Scope = TRoundCornerScope::rcsOuter;
  int32_t MaxAngle = 170;
  bool Absorb = false;
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;

 protected:
  void TransformLayer() override;

 private:
  // Planned once per glyph on its default master when the run crosses layers.
  TGlyphContainer* fPlanGlyph = nullptr;
  TOutlineCornerPlans fOutlinePlan;
  TAbsorbSets fAbsorbSets;
};

// ---- metrics

class TTransformFeatureMetricsLeftSideBearing : public TTransformFeatureNoSettings {
 public:
  QM_TRANSFORM_STEP("MetricsLeftSideBearing")
  TTransformFeatureMetricsLeftSideBearing() : TTransformFeatureNoSettings(TFeature::fMetricsLeftSideBearing) {}
};

class TTransformFeatureMetricsWidth : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("MetricsWidth")
  TTransformFeatureMetricsWidth() : TBaseTransformFeature(TFeature::fMetricsWidth) {}
  double Width = 1500.0;
  int32_t Adjust = 0;     // 0 both sides, 1 left, 2 right
  int32_t WidthType = 0;  // 0 fixed, 1 increase, 2 decrease, 3 percentage
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;

 protected:
  void TransformLayer() override;
};

class TTransformFeatureMetricsBearings : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("MetricsBearings")
  TTransformFeatureMetricsBearings() : TBaseTransformFeature(TFeature::fMetricsBearings) {}
  // Types: 0 set, 1 increase, 2 decrease, 3 nothing, 4 percentage.
  int32_t LeftSideValue = 0;
  int32_t RightSideType = 0;
  int32_t LeftSideType = 0;
  int32_t RightSideValue = 0;
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;

 protected:
  void TransformLayer() override;
};

class TTransformFeatureMetricsCenterGlyph : public TTransformFeatureNoSettings {
 public:
  QM_TRANSFORM_STEP("MetricsCenterGlyph")
  TTransformFeatureMetricsCenterGlyph() : TTransformFeatureNoSettings(TFeature::fMetricsCenterGlyph) {}

 protected:
  void TransformLayer() override;
};

// ---- effects

class TTransformFeatureEffectsItalic : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("EffectsItalic")
  TTransformFeatureEffectsItalic() : TBaseTransformFeature(TFeature::fEffectsItalic) {}
  bool PreserveBearings = false;
  // Read by the run's caller after the program: the font's italic angle.
  bool UpdateMetrics = false;
  double Angle = 12.0;  // degrees, positive leans right; slanted by at most 80
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;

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

class TTransformFeatureEffectsBold : public TTransformFeatureEffectsThickness {
 public:
  QM_TRANSFORM_STEP("EffectsBold")
  TTransformFeatureEffectsBold() : TTransformFeatureEffectsThickness(TFeature::fEffectsBold, 25, 20) {}
  // Stored and shown; a run does not act on it.
  bool UpdateMetrics = false;
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;

 protected:
  void TransformLayer() override;
};

class TTransformFeatureEffectsThin : public TTransformFeatureEffectsThickness {
 public:
  QM_TRANSFORM_STEP("EffectsThin")
  TTransformFeatureEffectsThin() : TTransformFeatureEffectsThickness(TFeature::fEffectsThin, 10, 10) {}
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;

 protected:
  void TransformLayer() override;
};

class TTransformFeatureEffectsHollow : public TTransformFeatureEffectsThickness {
 public:
  QM_TRANSFORM_STEP("EffectsHollow")
  TTransformFeatureEffectsHollow() : TTransformFeatureEffectsThickness(TFeature::fEffectsHollow, 30, 30) {}
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;

 protected:
  void TransformLayer() override;
};

class TTransformFeatureEffectsInverse : public TTransformFeatureNoSettings {
 public:
  QM_TRANSFORM_STEP("EffectsInverse")
  TTransformFeatureEffectsInverse() : TTransformFeatureNoSettings(TFeature::fEffectsInverse) {}

 protected:
  void TransformLayer() override;
};

class TTransformFeatureEffectsRandomMovePoints : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("EffectsRandomMovePoints")
  TTransformFeatureEffectsRandomMovePoints() : TBaseTransformFeature(TFeature::fEffectsRandomPointMovement) {}
  int32_t MaxVertical = 100;
  int32_t MoveType = 0;  // 0 all points, 1 on-curve, 2 off-curve, others none
  int32_t MaxHorizontal = 100;
  // Each run draws from its own generator, seeded from this when set (tests),
  // else from the system's random source.
  std::optional<uint64_t> Seed;
  void ResetRun() override;
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;

 protected:
  void TransformLayer() override;

 private:
  int32_t Draw(int32_t aRange);
  std::mt19937_64 fRandom;
  bool fSeeded = false;
};

class TTransformFeatureEffectsRandomOnOffCurve : public TTransformFeatureNoSettings {
 public:
  QM_TRANSFORM_STEP("EffectsRandomOnOffCurve")
  TTransformFeatureEffectsRandomOnOffCurve() : TTransformFeatureNoSettings(TFeature::fEffectsRandomOnOffCurve) {}
};

// ---- glyphs, ranges and comments (the run handles all but decompose itself)

class TTransformFeatureGlyphOverrideRangeByCodepoints : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("GlyphOverrideRange")
  TTransformFeatureGlyphOverrideRangeByCodepoints()
      : TBaseTransformFeature(TFeature::fGlyphOverrideRangeByCodepoints) {}
  QString Characters;  // code points in "$" hexadecimal notation
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;
};

class TTransformFeatureGlyphOverrideRangeByGlyphNames : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("GlyphOverrideRangeGN")
  TTransformFeatureGlyphOverrideRangeByGlyphNames()
      : TBaseTransformFeature(TFeature::fGlyphOverrideRangeByGlyphNames) {}
  QString GlyphNames;
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;
};

class TTransformFeatureGlyphInsertGlyphs : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("GlyphInsertGlyphs")
  TTransformFeatureGlyphInsertGlyphs() : TBaseTransformFeature(TFeature::fGlyphInsertGlyphs) {}
  QString GlyphNames;
  bool Ranges = true;
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;
};

class TTransformFeatureGlyphInsertCharacters : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("GlyphInsertCharacters")
  TTransformFeatureGlyphInsertCharacters() : TBaseTransformFeature(TFeature::fGlyphInsertCharacters) {}
  QString Characters;
  bool OverrideRange = false;
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;
};

class TTransformFeatureGlyphCompleteComposites : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("GlyphCompleteComposites")
  TTransformFeatureGlyphCompleteComposites() : TBaseTransformFeature(TFeature::fGlyphCompleteComposites) {}
  int32_t Mechanism = 3;  // 0 auto, 1 anchor based, 2 anchor based repositioned, 3 composite data
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;
};

class TTransformFeatureGlyphDecomposeComposites : public TTransformFeatureNoSettings {
 public:
  QM_TRANSFORM_STEP("GlyphDecompose")
  TTransformFeatureGlyphDecomposeComposites() : TTransformFeatureNoSettings(TFeature::fGlyphDecomposeComposites) {}

 protected:
  void TransformLayer() override;
};

class TTransformFeatureOtherComments : public TBaseTransformFeature {
 public:
  QM_TRANSFORM_STEP("OtherComments")
  TTransformFeatureOtherComments() : TBaseTransformFeature(TFeature::fOtherComments) {}
  QString Content = QStringLiteral(
      "Add comments here. You can use it to add a description, hints or other valuable information about the use "
      "of the script.");
  void ReadXMLProperty(const QDomElement& aChild) override;
  QString AddToXMLString(const QString& aXML) const override;
  QString ToFullString() const override;
};

#undef QM_TRANSFORM_STEP

}  // namespace qm
