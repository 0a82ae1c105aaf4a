#pragma once
// The state of one mouse drag in the glyph editor: where it started and where
// it is now (font units), the modifier keys, the slant of a rubber band, the
// whole-unit offset, and the best snap candidate of each kind offered while
// the mouse moves. The controller offers candidates, the painter draws the
// sources used, the status texts read lengths and angles.
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.geometry.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TGuideline;
class TTrueTypePoint;

// The modifier keys and buttons of a mouse or key event.
enum class TShiftStateFlag : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
QM_ENUM_LAST(TShiftStateFlag, ssDouble)
using TShiftState = TEnumSet<TShiftStateFlag>;

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

inline bool IncludesCtrl(TShiftState aShift) { return aShift.Contains(TShiftStateFlag::ssCtrl); }

enum class TSnapElement : uint8_t { seUnkown, seLine, seLineSegment, sePoint };

// What a snap was taken from: a line through two points, or a point.
class TSnapSource : public TObjectEx {
 public:
  TSnapElement SnapElement = TSnapElement::seUnkown;
  TCoordinatePoint Point1;
  TCoordinatePoint Point2;
  const TTrueTypePoint* TTPoint = nullptr;  // the outline point the line came from; not owned
};

// The best candidate of one kind since the last clear.
class TSnapDataBase : public TObjectEx {
 public:
  bool Available() const { return fAvailable; }
  const TCoordinatePoint& PointUnits() const { return fPointUnits; }
  double Dist() const { return fDist; }
  double DistSecondary() const { return fDistSecondary; }
  TSnapSource& SnapSource() { return fSnapSource; }
  const TSnapSource& SnapSource() const { return fSnapSource; }

  // The stored values stay until the next store.
  void Clear() { fAvailable = false; }
  // Equal snap distances (within 1e-4) are decided by the secondary one.
  bool IsBetter(double aDist, double aDistSecondary) const;
  void Store(const TCoordinatePoint& aPoint, double aDist, double aDistSecondary);

 private:
  bool fAvailable = false;
  TCoordinatePoint fPointUnits;
  double fDist = 0;           // in the caller's unit, screen pixels
  double fDistSecondary = 0;  // font units from the drag end to the source
  TSnapSource fSnapSource;
};

class TSnapData : public TSnapDataBase {
 public:
  void OfferLine(const TCoordinatePoint& aSnapPoint, double aDist, double aDistSecondary,
                 const TCoordinatePoint& aLinePoint1, const TCoordinatePoint& aLinePoint2,
                 const TTrueTypePoint* aSourcePoint);
};

class TSnapDataPoint : public TSnapDataBase {
 public:
  void OfferPoint(const TCoordinatePoint& aSnapPoint, double aDist, double aDistSecondary,
                  const TCoordinatePoint& aElementPoint);
};

class TDragData : public TObjectEx {
  QM_OBJECTEX(TDragData, Exception)

 public:
  const TCoordinatePoint& PointStartUnits() const { return fPointStartUnits; }
  const TCoordinatePoint& PointEndUnits() const { return fPointEndUnits; }
  TShiftState Shift() const { return fShift; }
  double SlantWidth() const { return fSlantWidth; }
  const TPoint& DiffUnits() const { return fDiffUnits; }
  // The sources of the last computed end point; not owned.
  const std::vector<const TSnapSource*>& SnapSources() const { return fSnapSources; }
  double SnapDistance() const { return fSnapDistance; }
  const TTrueTypePoint* SelectedPoint() const { return fSelectedPoint; }
  const TCoordinatePoint& GuidelinePos() const { return fGuidelinePos; }
  TGuideline* SelectedGuideline() const { return fGuideline; }

  double WidthUnits() const;
  double HeightUnits() const;
  double LenghtUnits() const;
  // Degrees counter-clockwise from +x (y up) between the rounded points, in
  // [0, 360); 0 for no length.
  double AngleDegrees() const;
  // From GuidelinePos to the end, both rounded: right 0, up 90.
  double GuidelineAngle() const;

  void InitSnapDistance(double aSnapDistance);
  void ClearSnaps();
  // Snaps, shift, slant and the pressed point and guideline; the points stay.
  void ResetAll();
  void StartFrom(const TCoordinatePoint& aPointUnits);
  void SnapStart(const TCoordinatePoint& aPointUnits) { fPointStartUnits = aPointUnits; }
  void SnapSelectedPoint(const TTrueTypePoint* aPoint);
  void UpdateShift(TShiftState aShift) { fShift = aShift; }
  // Clears the snaps: candidates are collected anew for every position.
  void MoveTo(const TCoordinatePoint& aPointUnits);
  void SetEndPoint(const TCoordinatePoint& aPointUnits);
  void SetGuidelinePos(const TCoordinatePoint& aPointUnits) { fGuidelinePos = aPointUnits; }
  void SetMovingGuideline(TGuideline* aGuideline) { fGuideline = aGuideline; }

  // aSnapDistance in the unit of SnapDistance; larger ones are ignored.
  void SnapPoint(const TCoordinatePoint& aSnapPoint, double aSnapDistance, const TCoordinatePoint& aElementPoint);
  // Ignored once a point candidate is available.
  void SnapLine(const TCoordinatePoint& aSnapPoint, double aSnapDistance, const TLineDouble& aLine,
                const TTrueTypePoint* aSourcePoint);
  void CalculateBestEndPoint(bool aOneDirection, bool aAllowDiagonal);

  // For the painter and the tests.
  const TSnapDataPoint& SnapDataPoint() const { return fSnapDataPoint; }
  const TSnapData& SnapHorizontal() const { return fSnapHorizontal; }
  const TSnapData& SnapVertical() const { return fSnapVertical; }
  const TSnapData& SnapDiagonal() const { return fSnapDiagonal; }

 private:
  void UpdateDiff();
  void Constrain(bool aAllowDiagonal);

  TCoordinatePoint fPointStartUnits;
  TCoordinatePoint fPointEndUnits;
  TShiftState fShift;
  bool fSlantActive = false;
  double fSlantWidth = 0;
  TPoint fDiffUnits;
  TSnapDataPoint fSnapDataPoint;
  TSnapData fSnapHorizontal;
  TSnapData fSnapVertical;
  TSnapData fSnapDiagonal;
  std::vector<const TSnapSource*> fSnapSources;
  double fSnapDistance = 0;
  const TTrueTypePoint* fSelectedPoint = nullptr;
  TCoordinatePoint fGuidelinePos;
  TGuideline* fGuideline = nullptr;
};

}  // namespace qm
