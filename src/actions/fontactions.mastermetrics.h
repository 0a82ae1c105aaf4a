#pragma once
// Font-wide blocks replaced as one step: the primary masters' metrics
// recalculated from the glyphs, the alignment zones, the stems, and the gasp
// ranges with the masters' own gasp limits.
//
// Records (little-endian):
//   masters calculation: per primary master, in master order, its metrics
//     and extended metrics in their project forms;
//   alignment metrics, stems: their undo forms;
//   gasp: the ranges (UInt32 1, UInt32 count, per range UInt16 big-endian
//     limit and flags), then per primary master its ten UInt32 limits.
#include "actions/fontactions.h"
#include "fontdata/fontdata.types.h"

namespace qm {

class TAlignmentMetricsFont;
class TStemsFont;

class TActionFontMastersCalc : public TActionBase {
  QM_OBJECTEX(TActionFontMastersCalc, Exception)

 public:
  using TActionBase::TActionBase;

  TCalcProperty CalcProperty = TCalcProperty::cpMetricsHorizontal;

  // "Calculate " and the name of what is calculated.
  QString GetName() const override;
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionAlignmentMetricsChange : public TActionBase {
  QM_OBJECTEX(TActionAlignmentMetricsChange, Exception)

 public:
  using TActionBase::TActionBase;

  const TAlignmentMetricsFont* NewMetrics = nullptr;  // not owned; none records the current ones only
  QString Caption;

  QString GetName() const override;
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionStemsChange : public TActionBase {
  QM_OBJECTEX(TActionStemsChange, Exception)

 public:
  using TActionBase::TActionBase;

  const TStemsFont* NewStems = nullptr;  // not owned
  QString Caption;

  QString GetName() const override;
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
};

// Adds, changes, deletes (the selected ranges) or regenerates gasp ranges.
// The first ten range positions also have a limit in every primary master;
// those limits move with their ranges, and the last range always reaches
// 65535.
class TActionFontMastersGaspRange : public TActionBase {
  QM_OBJECTEX(TActionFontMastersGaspRange, Exception)

 public:
  using TActionBase::TActionBase;

  TRangeAction RangeAction = TRangeAction::raAdd;
  int32_t RangeMaxPPEM = 0;
  int32_t RangeGaspBehavior = 0;
  int32_t RangeIndex = 0;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void SaveGaspState(TStream& aStream);
  void LoadGaspState(TStream& aStream);
  void SetRangeLimit(int32_t aIndex, int32_t aLimit, bool aIsNew);
  void CloseLastRange();
  void DeleteRangeAt(int32_t aIndex);
};

}  // namespace qm
