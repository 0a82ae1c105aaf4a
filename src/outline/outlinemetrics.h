#pragma once
// The spacing of one glyph layer: advance width and height, the vertical
// origin, and the six side-bearing metrics a designer can bind to metric
// expressions. The side bearings are not stored: they come from the
// advances and the outline's boxes, and setting one moves the outline or
// changes an advance. The horizontal origin stays at 0: what would move it
// moves the outline instead.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.changehook.h"
#include "foundation/utils.exceptions.h"
#include "outline/basicexpression.h"

namespace qm {

class TBaseGlyphLayer;
class TOutlineBase;

QM_DECLARE_EXCEPTION(EOutlineMetrics, Exception)

class TOutlineMetrics : public TObjectEx {
  QM_OBJECTEX(TOutlineMetrics, EOutlineMetrics)

 public:
  using TNotifyEvent = TChangeHook<TOutlineMetrics>;
  static constexpr int kMetricCount = 6;  // LSB, RSB, AW, TSB, BSB, AH

  explicit TOutlineMetrics(TBaseGlyphLayer* aParent);
  ~TOutlineMetrics() override;
  TOutlineMetrics(const TOutlineMetrics&) = delete;
  TOutlineMetrics& operator=(const TOutlineMetrics&) = delete;

  TBaseGlyphLayer* Parent() const { return fParent; }
  const TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent aEvent) { fOnChange = std::move(aEvent); }
  void Changed();

  // ---- values
  double HorizontalOffset() const { return fHorizontalOffset; }
  double VerticalOffset() const { return fVerticalOffset; }
  double ValueAW() const { return fAdvanceWidth; }
  double ValueAH() const { return fAdvanceHeight; }
  double ValueLSB() const;
  double ValueRSB() const;
  double ValueLSBSlanted() const;
  double ValueRSBSlanted() const;
  double ValueTSB() const;
  double ValueBSB() const;
  int IntValueLSB() const;
  int IntValueRSB() const;
  int IntValueLSBSlanted() const;
  int IntValueRSBSlanted() const;
  int IntValueTSB() const;
  int IntValueBSB() const;
  int IntValueAW() const;
  int IntValueAH() const;
  int IntValueHmxtLSB() const;
  int IntValueHmxtRSB() const;
  int IntValueHmxtTSB() const;
  int IntValueHmxtBSB() const;
  int PosLSB() const;
  int PosRSB() const;
  int PosTSB() const;
  int PosBSB() const;
  double HorDiff() const { return fHorDiff; }
  double HorizontalOffsetValue() const { return fHorizontalOffset; }

  // ---- expressions, indexed by TExpressionDestination
  TExpressionTarget Target(TExpressionDestination aMetric) const { return fTargets[Index(aMetric)]; }
  // etReset is stored as etValue; signals a real change.
  void SetTarget(TExpressionDestination aMetric, TExpressionTarget aValue);
  const QString& Expression(TExpressionDestination aMetric) const { return fExpressions[Index(aMetric)]; }
  // Trimmed; signals a real change.
  void SetExpression(TExpressionDestination aMetric, const QString& aValue);
  bool ExpressionValid(TExpressionDestination aMetric) const { return fValid[Index(aMetric)]; }
  // The text in effect: the glyph's, the layer's or none, by target.
  QString ExpressionInEffect(TExpressionDestination aMetric) const;

  // ---- bookkeeping
  // Advances, offsets, targets and texts; no valid flags, no signal.
  void Assign(const TOutlineMetrics& aSource);
  // As the layer record read back gives them: advances and offsets at
  // single precision, the texts and targets; no valid flags.
  void CloneFrom(const TOutlineMetrics& aSource);
  void Clear();
  void ClearExpressions();
  void ClearInvalidExpressions();

  // ---- setters that signal
  void InitAW(double aAW);
  void InitAH(double aAH);
  void SetVerticalOffset(double Value);
  void SetLSBValueQM14(double aLSB);
  void SetRSBValueQM14(int aRSB);
  void SetTSBValueQM14(int aTSB);
  void SetBSBValueQM14(int aBSB);
  void InitSB(int aLSB, int aRSB);
  void InitMetrics(double aLSB, double aAW, bool aPropagate);
  void InitHmtxMetrics(double aLSB, double aAW);
  void InitMetricsQM13(double aLSB, double aAW);
  void FixLSB();
  void InitVerticalMetrics(double aTSB, double aAH);
  void InitVerticalMetricsOffset(double aOffset, double aAH);
  void InitVerticalMetricsOrigin(double aVertOrigin, double aVertWidth) {
    InitVerticalMetricsOffset(aVertOrigin, aVertWidth);
  }
  void VFInc(double aDeltaHorOffset, double aDeltaHorAdvWth, double aDeltaVerOffset, double aDeltaVerAdvHgt);

  bool EqualHorizontal(const TOutlineMetrics& aOther) const;
  bool EqualHorizontalSlanted(const TOutlineMetrics& aOther) const;
  bool UseBaseLeft() const;
  bool UseBaseWidth() const;
  bool UseBaseRight() const;

  // ---- streams
  void SaveToStreamQM14(TStream& aStream) const;
  void LoadFromStreamQM14(TStream& aStream, int aVersion);
  void SaveToUniversalStream(TStream& aStream) const;
  void LoadFromUniversalStream(TStream& aStream, double aScale, TGlyphPropertyFlags aGlyphPropertyFlags,
                               TMetricsPropertyFlags aMetricsPropertyFlags);

  // ---- linked metrics
  void UpdateLinkedMetrics();

 private:
  static int Index(TExpressionDestination aMetric) { return static_cast<int>(aMetric); }
  TOutlineBase* Outline() const;
  void ShiftOutline(double x);
  void ResolveExpressionFunction(TExpressionDestination aDestination, const QString& aFunction,
                                 const QStringList& aParams, bool& aValid, double& aValue);
  void SaveExpressionBlock(TStream& aStream) const;

  TBaseGlyphLayer* fParent;
  TNotifyEvent fOnChange;
  double fHorizontalOffset = 0;
  double fAdvanceWidth = 0;
  double fVerticalOffset = 0;
  double fAdvanceHeight = 0;
  std::array<TExpressionTarget, kMetricCount> fTargets{};
  std::array<bool, kMetricCount> fValid{};
  TExpressionTexts fExpressions;
  double fLegacyQM13LSB = 0;
  double fHorDiff = 0;
};

}  // namespace qm
