#pragma once
// The user's construction lines of a project: horizontal lines at a y value,
// vertical lines at an x value, and diagonal lines through a point at an angle
// or through two points (font units), with their display options. Stored as
// the GUID section of the project settings.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/utils.colors.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EGuideLineException, Exception)

// TGuideType and TGuideLineStyle are the font vocabulary's (fontdata.types.h);
// a guideline stores only glsLine and glsDots.

class TGuideLineList;

class TGuideline {
 public:
  TGuideline(TGuideLineList* aParent, TGuideType aGuideType) : fParent(aParent), fGuideType(aGuideType) {}
  virtual ~TGuideline() = default;
  TGuideline(const TGuideline&) = delete;
  TGuideline& operator=(const TGuideline&) = delete;

  TGuideType GuideType() const { return fGuideType; }
  TGuideLineList* Parent() const { return fParent; }
  // "Horizontal", "Vertical" or "Diagonal".
  QString TypeToStr() const;

  // Two points of the line (left, top = x1, y1; right, bottom = x2, y2).
  virtual TDoubleRect GetLine() const = 0;
  virtual QString ToString() const = 0;
  virtual QString LocationToStr() const = 0;
  // Moves without telling anyone.
  virtual void Move(int32_t aDiffX, int32_t aDiffY) = 0;

  // Where the infinite guideline crosses the infinite line through aMoveLine's
  // two points; false for parallel lines and for the same line.
  bool CalcCrossPoint(const TDoubleRect& aMoveLine, TCoordinatePoint& aCrossPoint) const;
  // The foot of the perpendicular from aPoint on the guideline.
  TCoordinatePoint NearestPointOnGuideline(const TCoordinatePoint& aPoint) const;

 protected:
  void Changed();
  TGuideLineList* fParent;
  TGuideType fGuideType;
};

// A horizontal or vertical guideline: one integer value.
class TGuidelineStraight : public TGuideline {
 public:
  using TGuideline::TGuideline;
  int32_t Value() const { return fValue; }
  // Tells the parent when the value differs.
  void SetValue(int32_t aValue);

 protected:
  int32_t fValue = 0;
};

class TGuidelineHorizontal : public TGuidelineStraight {
 public:
  explicit TGuidelineHorizontal(TGuideLineList* aParent) : TGuidelineStraight(aParent, TGuideType::gtHorizontal) {}
  int32_t YValue() const { return fValue; }
  void SetYValue(int32_t aValue) { SetValue(aValue); }
  TDoubleRect GetLine() const override;
  QString ToString() const override;
  QString LocationToStr() const override;
  void Move(int32_t aDiffX, int32_t aDiffY) override;
};

class TGuidelineVertical : public TGuidelineStraight {
 public:
  explicit TGuidelineVertical(TGuideLineList* aParent) : TGuidelineStraight(aParent, TGuideType::gtVertical) {}
  int32_t XValue() const { return fValue; }
  void SetXValue(int32_t aValue) { SetValue(aValue); }
  TDoubleRect GetLine() const override;
  QString ToString() const override;
  QString LocationToStr() const override;
  void Move(int32_t aDiffX, int32_t aDiffY) override;
};

class TGuidelineDiagonal : public TGuideline {
 public:
  explicit TGuidelineDiagonal(TGuideLineList* aParent) : TGuideline(aParent, TGuideType::gtDiagonalAngle) {}

  const TPoint& Point1() const { return fPoint1; }
  const TPoint& Point2() const { return fPoint2; }
  double Angle() const { return fAngle; }
  void SetPoint1(const TPoint& aValue);
  void SetPoint2(const TPoint& aValue);
  // Makes the guideline one of point and angle; tells the parent when the value differs.
  void SetAngle(double aValue);
  void SetGuideType(TGuideType aValue) { fGuideType = aValue; }
  // Degrees in 0 (included) to 360: the stored angle, or the direction from
  // Point1 to Point2 (90 when they coincide); 0 for another type.
  double GetAngle() const;

  TDoubleRect GetLine() const override;
  QString ToString() const override;
  QString LocationToStr() const override;
  void Move(int32_t aDiffX, int32_t aDiffY) override;

  // The point of the guideline at x = aXCor; false when the guideline is vertical.
  bool HasNearestHorizontalOnGuideline(double aXCor, TCoordinatePoint& aCrossPoint) const;
  // The point of the guideline at y = aYCor; false when the guideline is horizontal.
  bool HasNearestVerticalOnGuideline(double aYCor, TCoordinatePoint& aCrossPoint) const;

 private:
  double fAngle = 0;
  TPoint fPoint1;
  TPoint fPoint2;
};

// Change notification with a counted bracket.
class TGuideLineList {
 public:
  virtual ~TGuideLineList() = default;
  void BeginUpdate() { ++fUpdateCount; }
  void EndUpdate();
  void EndUpdateNoNotify();
  void Changed();
  void NotifyChange() { Changed(); }
  std::function<void()> OnChange;

 private:
  int32_t fUpdateCount = 0;
};

// The list of horizontal (descending) or vertical (ascending) guidelines.
template <class G, bool Descending>
class TGuidelinesStraight : public TGuideLineList {
 public:
  // Inside a bracket: a guideline at aValue rounded (halves to even).
  G* Add(double aValue);
  // The first guideline within 1e-7 of aValue, or nullptr.
  G* Find(double aValue) const;
  G* Force(double aValue);
  G* Get(int32_t aIndex) const;
  int32_t Count() const { return static_cast<int32_t>(fGuideLineList.size()); }
  // The last guideline strictly between the bounds; -1 when none.
  int32_t PositionAtGuideLine(double aLow, double aHigh) const;
  bool Remove(const TGuideline* aGuideline);
  void Delete(int32_t aIndex);
  void Clear();
  void SortByValue();
  // A big-endian uint16 count, then each value as a little-endian double.
  // Loading stops where the stream ends; writing refuses more than 65535.
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;

 private:
  std::vector<std::unique_ptr<G>> fGuideLineList;
};

class TGuidelinesHorizontal : public TGuidelinesStraight<TGuidelineHorizontal, true> {};
class TGuidelinesVertical : public TGuidelinesStraight<TGuidelineVertical, false> {};

class TGuidelinesDiagonal : public TGuideLineList {
 public:
  TGuidelineDiagonal* Add(const TPoint& aPoint1, const TPoint& aPoint2, double aAngle, TGuideType aGuideType);
  TGuidelineDiagonal* Duplicate(int32_t aIndex);
  TGuidelineDiagonal* Get(int32_t aIndex) const;
  int32_t Count() const { return static_cast<int32_t>(fGuideLineList.size()); }
  bool Remove(const TGuideline* aGuideline);
  void Delete(int32_t aIndex);
  void Clear();
  // The nearest guideline whose line passes closer than aMaxDistance (the
  // earlier on ties), with the nearest point of its line.
  bool GuidelineAtPos(const TCoordinatePoint& aPoint, double aMaxDistance, int32_t& aIndex,
                      TCoordinatePoint& aCrossPoint) const;
  int32_t PositionAtGuideLine(const TCoordinatePoint& aPoint, double aMaxDistance) const;
  // By type; angles ascending; else by the points.
  void SortByValue();
  // A big-endian uint16 count, then per guideline the four coordinates and the
  // angle as little-endian doubles and the type as a big-endian int32.
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;

 private:
  std::vector<std::unique_ptr<TGuidelineDiagonal>> fGuideLineList;
};

class TGuideLineSettings : public TObjectEx {
  QM_OBJECTEX(TGuideLineSettings, EGuideLineException)

 public:
  TGuideLineSettings();
  ~TGuideLineSettings() override;
  TGuideLineSettings(const TGuideLineSettings&) = delete;
  TGuideLineSettings& operator=(const TGuideLineSettings&) = delete;

  TGuidelinesDiagonal& GuidelinesDiagonal() { return fGuidelinesDiagonal; }
  TGuidelinesHorizontal& GuidelinesHorizontal() { return fGuidelinesHorizontal; }
  TGuidelinesVertical& GuidelinesVertical() { return fGuidelinesVertical; }

  bool ShowGuideLines() const { return fShowGuidelines; }
  bool SnapGuideLines() const { return fSnapGuideLines; }
  bool LockGuideLines() const { return fLockGuideLines; }
  TGuideLineStyle GuideLineStyle() const { return fGuideLineStyle; }
  TColor GuideColor() const { return fGuideColor; }
  void SetShowGuideLines(bool aValue);
  void SetSnapGuideLines(bool aValue);
  void SetLockGuideLines(bool aValue);
  void SetGuideLineStyle(TGuideLineStyle aValue);
  void SetGuideColor(TColor aValue);

  virtual void DoChange();
  virtual void BeginUpdate() { ++fUpdateCount; }
  virtual void EndUpdate();
  void Changed();
  std::function<void(TGuideLineSettings*)> OnChange;

  // False for a guideline of another class (or one not in its list).
  bool RemoveGuideline(const TGuideline* aGuideline);
  void Clear();
  // One notification at the end.
  void Assign(TGuideLineSettings& aSettings);

  // The GUID section body. Loading fires nothing.
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);
  void SaveToFile(const QString& aFileName) const;
  void LoadFromFile(const QString& aFileName);

 private:
  TGuidelinesDiagonal fGuidelinesDiagonal;
  TGuidelinesHorizontal fGuidelinesHorizontal;
  TGuidelinesVertical fGuidelinesVertical;
  bool fShowGuidelines = true;
  bool fSnapGuideLines = false;
  bool fLockGuideLines = false;
  TGuideLineStyle fGuideLineStyle = TGuideLineStyle::glsLine;
  TColor fGuideColor = 0;
  int32_t fUpdateCount = 0;
};

}  // namespace qm
