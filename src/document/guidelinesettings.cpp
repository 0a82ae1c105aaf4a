/*
 * Holds a project's guidelines in three lists, computes crossings and nearest points on them, and
 * stores them with their display options. Each guideline treats its line as infinite and supplies
 * two points of it through GetLine, on which the shared geometry works. A change travels from the
 * guideline to its list and from there to the settings, whose OnChange tells the outside. Lists
 * and settings each count their own update brackets, and an open bracket at either level holds the
 * notification back. Saving and loading must go through the fields and lists in the same order.
 */
#include "document/guidelinesettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.intersecting.h"

namespace qm {

namespace {

// Tolerance of Find, which compares a stored whole number with a double.
constexpr double cSameValue = 1e-7;
// The largest count that the 16-bit count field in front of a stored list can hold.
constexpr int cMaxGuidelines = 0xFFFF;

// The rectangle merely carries two points here: Left may exceed Right and Top may exceed Bottom,
// and swapping them would change the direction of the line.
TLineDouble LineOf(const TDoubleRect& aRect) { return {TCoordinatePoint{aRect.Left, aRect.Top}, {aRect.Right, aRect.Bottom}}; }

// A line of zero length has no direction.
bool IsDegenerate(const TDoubleRect& aLine) { return aLine.Left == aLine.Right && aLine.Top == aLine.Bottom; }

// Turns the atan2 range of -180 to 180 into 0 to below 360: straight down, (0, -50), gives -90 and
// so 270.
double DegreesOfDirection(double aDx, double aDy) {
  double degrees = std::atan2(aDy, aDx) * 180 / std::numbers::pi;
  if (degrees < 0) degrees += 360;
  // A tiny negative angle plus 360 rounds to exactly 360 in a double; this brings it back to 0.
  if (degrees >= 360) degrees -= 360;
  return degrees;
}

// Must run before the count is cast to 16 bits: 65536 would be written as 0 and the entries after
// it misread.
void CheckCount(size_t aCount, const char* aKind) {
  if (aCount > size_t(cMaxGuidelines))
    throw EGuideLineException(QStringLiteral("%1 %2 guidelines do not fit a project file (at most %3)")
                                  .arg(aCount)
                                  .arg(QLatin1String(aKind))
                                  .arg(cMaxGuidelines));
}

// The number of list entries a stream still holds, at most the stored count.
uint16_t ReadCountIfAny(TStream& aStream) {
  // A stream that ends before this list gives an empty list, not a read error.
  if (aStream.Remaining() < 2) return 0;
  return ReadUInt16BE(aStream);
}

}  // namespace

// ---- TGuideline ----------------------------------------------------------------

QString TGuideline::TypeToStr() const {
  // Both diagonal kinds, by angle and by two points, share one word.
  switch (fGuideType) {
    case TGuideType::gtHorizontal: return QStringLiteral("Horizontal");
    case TGuideType::gtVertical: return QStringLiteral("Vertical");
    default: return QStringLiteral("Diagonal");
  }
}

// A guideline without a parent changes silently.
void TGuideline::Changed() {
  if (fParent) fParent->NotifyChange();
}

// Lines that coincide have no single crossing, so sameLine turns that hit into false. Use
// aCrossPoint only when the result is true.
bool TGuideline::CalcCrossPoint(const TDoubleRect& aMoveLine, TCoordinatePoint& aCrossPoint) const {
  const TDoubleRect line = GetLine();
  if (IsDegenerate(line) || IsDegenerate(aMoveLine)) return false;
  bool sameLine = false;
  return TIntersecting::IntersectingFullLines(LineOf(line), LineOf(aMoveLine), aCrossPoint, sameLine) && !sameLine;
}

TCoordinatePoint TGuideline::NearestPointOnGuideline(const TCoordinatePoint& aPoint) const {
  const TDoubleRect line = GetLine();
  // Two equal points make no line: the point itself is the nearest.
  if (IsDegenerate(line)) return {line.Left, line.Top};
  // The guideline's direction (dx, dy) turned by a quarter gives (-dy, dx). For Y = 100 and the
  // point (30, 70) the second point is (30, 71), and the two lines cross at (30, 100).
  const TLineDouble perpendicular = {aPoint, {aPoint.X + (line.Top - line.Bottom), aPoint.Y + (line.Right - line.Left)}};
  TCoordinatePoint cross;
  if (TIntersecting::IntersectingFullLines(LineOf(line), perpendicular, cross)) return cross;
  return aPoint;
}

void TGuidelineStraight::SetValue(int32_t aValue) {
  if (aValue == fValue) return;
  fValue = aValue;
  Changed();
}

TDoubleRect TGuidelineHorizontal::GetLine() const { return {0, double(fValue), 1, double(fValue)}; }
QString TGuidelineHorizontal::ToString() const { return Format(QStringLiteral("Horizontal: Y = %d"), {fValue}); }
QString TGuidelineHorizontal::LocationToStr() const { return Format(QStringLiteral("Y = %d"), {fValue}); }
// Writes fValue directly, since SetValue would notify; the horizontal part of the shift has no
// effect on this line.
void TGuidelineHorizontal::Move(int32_t, int32_t aDiffY) { fValue += aDiffY; }

TDoubleRect TGuidelineVertical::GetLine() const { return {double(fValue), 0, double(fValue), 1}; }
QString TGuidelineVertical::ToString() const { return Format(QStringLiteral("Vertical: X = %d"), {fValue}); }
QString TGuidelineVertical::LocationToStr() const { return Format(QStringLiteral("X = %d"), {fValue}); }
void TGuidelineVertical::Move(int32_t aDiffX, int32_t) { fValue += aDiffX; }

// Notifies even when the point is unchanged, unlike SetValue and SetAngle.
void TGuidelineDiagonal::SetPoint1(const TPoint& aValue) {
  fPoint1 = aValue;
  Changed();
}

void TGuidelineDiagonal::SetPoint2(const TPoint& aValue) {
  fPoint2 = aValue;
  Changed();
}

void TGuidelineDiagonal::SetAngle(double aValue) {
  // The type changes before the comparison, so setting the present angle still turns a two-point
  // guideline into an angle one, though without a notification.
  fGuideType = TGuideType::gtDiagonalAngle;
  // NaN differs from every value, itself included.
  if (aValue == fAngle) return;
  fAngle = aValue;
  Changed();
}

double TGuidelineDiagonal::GetAngle() const {
  switch (fGuideType) {
    // A stored -90 is reported as 270; Angle() still returns the raw value.
    case TGuideType::gtDiagonalAngle: return fAngle < 0 ? fAngle + 360 : fAngle;
    case TGuideType::gtDiagonalPoints:
      if (fPoint1 == fPoint2) return 90;
      // Converting to double before subtracting keeps far-apart coordinates from overflowing an
      // integer.
      return DegreesOfDirection(double(fPoint2.X) - fPoint1.X, double(fPoint2.Y) - fPoint1.Y);
    default: return 0;
  }
}

// Two points are used as they are; otherwise the second point lies one unit from Point1 in the
// direction of the angle.
TDoubleRect TGuidelineDiagonal::GetLine() const {
  if (fGuideType == TGuideType::gtDiagonalPoints)
    return {double(fPoint1.X), double(fPoint1.Y), double(fPoint2.X), double(fPoint2.Y)};
  const double a = GetAngle() * std::numbers::pi / 180;
  double c = std::cos(a), s = std::sin(a);
  // The cosine of 90 degrees comes out near 6e-17, not 0. Snapping it makes Left equal Right
  // exactly, which the vertical test in HasNearestHorizontalOnGuideline depends on; the sine does
  // the same for horizontal lines.
  if (std::abs(c) < 1e-5) c = 0;
  if (std::abs(s) < 1e-5) s = 0;
  return {double(fPoint1.X), double(fPoint1.Y), fPoint1.X + c, fPoint1.Y + s};
}

// Angles print normalised and with three decimals, so a stored -45 appears as 315.000.
QString TGuidelineDiagonal::ToString() const {
  switch (fGuideType) {
    case TGuideType::gtDiagonalAngle:
      return Format(QStringLiteral("Diagonal: point(%d, %d) angle(%1.3f)"), {fPoint1.X, fPoint1.Y, GetAngle()});
    case TGuideType::gtDiagonalPoints:
      return Format(QStringLiteral("Diagonal: point1(%d, %d) point2(%d, %d)"),
                    {fPoint1.X, fPoint1.Y, fPoint2.X, fPoint2.Y});
    default: return QStringLiteral("Unknown guideline");
  }
}

QString TGuidelineDiagonal::LocationToStr() const {
  switch (fGuideType) {
    case TGuideType::gtDiagonalAngle:
      return Format(QStringLiteral("Point(%d, %d) Angle(%1.3f)"), {fPoint1.X, fPoint1.Y, GetAngle()});
    case TGuideType::gtDiagonalPoints:
      return Format(QStringLiteral("Point1(%d, %d) Point2(%d, %d)"), {fPoint1.X, fPoint1.Y, fPoint2.X, fPoint2.Y});
    default: return QString();
  }
}

// Both points move whatever the type, so the direction between them stays the same and Point2
// keeps its place relative to Point1 while only the angle is in use.
void TGuidelineDiagonal::Move(int32_t aDiffX, int32_t aDiffY) {
  fPoint1 = {fPoint1.X + aDiffX, fPoint1.Y + aDiffY};
  fPoint2 = {fPoint2.X + aDiffX, fPoint2.Y + aDiffY};
}

bool TGuidelineDiagonal::HasNearestHorizontalOnGuideline(double aXCor, TCoordinatePoint& aCrossPoint) const {
  const TDoubleRect line = GetLine();
  if (line.Left == line.Right) return false;
  // t is the position along the two points and may lie outside 0 to 1, as the line is infinite.
  // For (0, 0) to (100, 50) and x = 40, t is 0.4 and y is 20.
  const double t = (aXCor - line.Left) / (line.Right - line.Left);
  aCrossPoint = {aXCor, line.Top + t * (line.Bottom - line.Top)};
  return true;
}

bool TGuidelineDiagonal::HasNearestVerticalOnGuideline(double aYCor, TCoordinatePoint& aCrossPoint) const {
  const TDoubleRect line = GetLine();
  if (line.Top == line.Bottom) return false;
  // The same with the axes exchanged: on (0, 0) to (100, 50), y = 10 gives t = 0.2 and x = 20.
  const double t = (aYCor - line.Top) / (line.Bottom - line.Top);
  aCrossPoint = {line.Left + t * (line.Right - line.Left), aYCor};
  return true;
}

// ---- lists -----------------------------------------------------------------------

void TGuideLineList::EndUpdate() {
  // Closing the outermost bracket notifies even if nothing changed inside it. A call without an
  // open bracket is ignored, so the count cannot go below zero.
  if (fUpdateCount > 0 && --fUpdateCount == 0) Changed();
}

// Closes one bracket silently; if an outer one is still open, its EndUpdate reports as usual.
void TGuideLineList::EndUpdateNoNotify() {
  if (fUpdateCount > 0) --fUpdateCount;
}

void TGuideLineList::Changed() {
  if (fUpdateCount == 0 && OnChange) OnChange();
}

// The bracket swallows the notification from SetValue, and EndUpdate reports once the guideline is
// in the list, so a listener finds it there. A guideline at 0 is reported too, although SetValue
// sees no change.
template <class G, bool Descending>
G* TGuidelinesStraight<G, Descending>::Add(double aValue) {
  BeginUpdate();
  auto guideline = std::make_unique<G>(this);
  guideline->SetValue(RoundToInt(aValue));
  fGuideLineList.push_back(std::move(guideline));
  EndUpdate();
  return fGuideLineList.back().get();
}

// A linear search that needs no sorting; among duplicates the lowest index wins.
template <class G, bool Descending>
G* TGuidelinesStraight<G, Descending>::Find(double aValue) const {
  for (const auto& g : fGuideLineList)
    if (std::abs(g->Value() - aValue) < cSameValue) return g.get();
  return nullptr;
}

// A hit returns the existing guideline and notifies nobody; only the adding path does.
template <class G, bool Descending>
G* TGuidelinesStraight<G, Descending>::Force(double aValue) {
  if (G* found = Find(aValue)) return found;
  return Add(aValue);
}

template <class G, bool Descending>
G* TGuidelinesStraight<G, Descending>::Get(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fGuideLineList[size_t(aIndex)].get();
}

template <class G, bool Descending>
int32_t TGuidelinesStraight<G, Descending>::PositionAtGuideLine(double aLow, double aHigh) const {
  int32_t result = -1;
  for (int32_t i = 0; i < Count(); ++i) {
    // Later matches overwrite earlier ones. With values 100, 105 and 108 and bounds 100 and 110
    // the result is 2; 100 itself lies on the bound and does not count.
    const double v = fGuideLineList[size_t(i)]->Value();
    if (aLow < v && v < aHigh) result = i;
  }
  return result;
}

// Looks the guideline up by address, not by value. Success destroys it, so the caller's pointer is
// dead afterwards; a miss returns before the bracket and notifies nobody.
template <class G, bool Descending>
bool TGuidelinesStraight<G, Descending>::Remove(const TGuideline* aGuideline) {
  const auto it = std::find_if(fGuideLineList.begin(), fGuideLineList.end(),
                               [&](const auto& g) { return g.get() == aGuideline; });
  if (it == fGuideLineList.end()) return false;
  BeginUpdate();
  fGuideLineList.erase(it);
  EndUpdate();
  return true;
}

template <class G, bool Descending>
void TGuidelinesStraight<G, Descending>::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  BeginUpdate();
  fGuideLineList.erase(fGuideLineList.begin() + aIndex);
  EndUpdate();
}

// Destroys the guidelines, so pointers from Add, Find or Get become invalid; an already empty list
// still notifies.
template <class G, bool Descending>
void TGuidelinesStraight<G, Descending>::Clear() {
  BeginUpdate();
  fGuideLineList.clear();
  EndUpdate();
}

// Guidelines of equal value keep their order. Indexes held by a caller may point elsewhere
// afterwards, and no notification announces it, though pointers stay valid.
template <class G, bool Descending>
void TGuidelinesStraight<G, Descending>::SortByValue() {
  std::stable_sort(fGuideLineList.begin(), fGuideLineList.end(), [](const auto& a, const auto& b) {
    return Descending ? a->Value() > b->Value() : a->Value() < b->Value();
  });
}

template <class G, bool Descending>
void TGuidelinesStraight<G, Descending>::LoadFromStream(TStream& aStream) {
  BeginUpdate();
  fGuideLineList.clear();
  const uint16_t count = ReadCountIfAny(aStream);
  // Checking for a full double before each read keeps the complete entries of a short stream: a
  // count of 3 followed by 20 bytes loads two guidelines.
  for (uint16_t i = 0; i < count && aStream.Remaining() >= 8; ++i) {
    auto guideline = std::make_unique<G>(this);
    guideline->SetValue(RoundToInt(ReadDouble(aStream)));
    fGuideLineList.push_back(std::move(guideline));
  }
  // Balances BeginUpdate, which was there to mute SetValue, without reporting the load.
  EndUpdateNoNotify();
}

template <class G, bool Descending>
void TGuidelinesStraight<G, Descending>::SaveToStream(TStream& aStream) const {
  // The sort direction doubles as the kind of list, as only the horizontal one is descending.
  CheckCount(fGuideLineList.size(), Descending ? "horizontal" : "vertical");
  WriteUInt16BE(aStream, uint16_t(fGuideLineList.size()));
  for (const auto& g : fGuideLineList) WriteDouble(aStream, g->Value());
}

// The member templates are defined in this source file, so each list type used elsewhere has to be
// instantiated here; a new combination would otherwise fail to link.
template class TGuidelinesStraight<TGuidelineHorizontal, true>;
template class TGuidelinesStraight<TGuidelineVertical, false>;

// Three setters run inside one bracket, so the listener hears of a single change, after the
// guideline has joined the list.
TGuidelineDiagonal* TGuidelinesDiagonal::Add(const TPoint& aPoint1, const TPoint& aPoint2, double aAngle,
                                             TGuideType aGuideType) {
  BeginUpdate();
  auto guideline = std::make_unique<TGuidelineDiagonal>(this);
  guideline->SetPoint1(aPoint1);
  guideline->SetPoint2(aPoint2);
  guideline->SetAngle(aAngle);
  // Has to follow SetAngle, which forces the type to gtDiagonalAngle; in the other order a
  // two-point guideline would lose its type.
  guideline->SetGuideType(aGuideType);
  fGuideLineList.push_back(std::move(guideline));
  EndUpdate();
  return fGuideLineList.back().get();
}

// Appends the copy at the end. It takes the normalised angle, so a source holding -90 yields a
// copy holding 270, and a two-point source passes on its computed direction.
TGuidelineDiagonal* TGuidelinesDiagonal::Duplicate(int32_t aIndex) {
  const TGuidelineDiagonal* source = Get(aIndex);
  return Add(source->Point1(), source->Point2(), source->GetAngle(), source->GuideType());
}

TGuidelineDiagonal* TGuidelinesDiagonal::Get(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fGuideLineList[size_t(aIndex)].get();
}

// Compares addresses, as the straight lists do, and destroys the guideline it finds.
bool TGuidelinesDiagonal::Remove(const TGuideline* aGuideline) {
  const auto it = std::find_if(fGuideLineList.begin(), fGuideLineList.end(),
                               [&](const auto& g) { return g.get() == aGuideline; });
  if (it == fGuideLineList.end()) return false;
  BeginUpdate();
  fGuideLineList.erase(it);
  EndUpdate();
  return true;
}

void TGuidelinesDiagonal::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  BeginUpdate();
  fGuideLineList.erase(fGuideLineList.begin() + aIndex);
  EndUpdate();
}

void TGuidelinesDiagonal::Clear() {
  BeginUpdate();
  fGuideLineList.clear();
  EndUpdate();
}

// When nothing is close enough, aIndex is -1 and aCrossPoint keeps the caller's value.
bool TGuidelinesDiagonal::GuidelineAtPos(const TCoordinatePoint& aPoint, double aMaxDistance, int32_t& aIndex,
                                         TCoordinatePoint& aCrossPoint) const {
  aIndex = -1;
  double limit = aMaxDistance;
  bool found = false;
  for (int32_t i = 0; i < Count(); ++i) {
    const TCoordinatePoint nearest = fGuideLineList[size_t(i)]->NearestPointOnGuideline(aPoint);
    const double distance = std::hypot(aPoint.X - nearest.X, aPoint.Y - nearest.Y);
    // The limit shrinks to each new best distance and the comparison is strict: distances 4, 2 and
    // 2 with a maximum of 5 give index 1.
    if (distance < limit) {
      limit = distance;
      aIndex = i;
      aCrossPoint = nearest;
      found = true;
    }
  }
  return found;
}

// Needs no check of the returned flag, because GuidelineAtPos sets the index to -1 before it
// searches.
int32_t TGuidelinesDiagonal::PositionAtGuideLine(const TCoordinatePoint& aPoint, double aMaxDistance) const {
  int32_t index = -1;
  TCoordinatePoint cross;
  GuidelineAtPos(aPoint, aMaxDistance, index, cross);
  return index;
}

// The type is compared first, so the later tests see two guidelines of the same type. Points go by
// ascending X, then descending Y, Point1 before Point2. Like the straight lists' sort it is stable
// and notifies nobody.
void TGuidelinesDiagonal::SortByValue() {
  std::stable_sort(fGuideLineList.begin(), fGuideLineList.end(), [](const auto& a, const auto& b) {
    if (a->GuideType() != b->GuideType()) return a->GuideType() < b->GuideType();
    if (a->GuideType() == TGuideType::gtDiagonalAngle) return a->GetAngle() < b->GetAngle();
    if (a->Point1().X != b->Point1().X) return a->Point1().X < b->Point1().X;
    if (a->Point1().Y != b->Point1().Y) return a->Point1().Y > b->Point1().Y;
    if (a->Point2().X != b->Point2().X) return a->Point2().X < b->Point2().X;
    return a->Point2().Y > b->Point2().Y;
  });
}

void TGuidelinesDiagonal::LoadFromStream(TStream& aStream) {
  BeginUpdate();
  fGuideLineList.clear();
  const uint16_t count = ReadCountIfAny(aStream);
  // One entry takes 44 bytes: five doubles of 8 and an integer of 4. A count of 2 followed by 60
  // bytes loads one guideline.
  for (uint16_t i = 0; i < count && aStream.Remaining() >= 44; ++i) {
    auto guideline = std::make_unique<TGuidelineDiagonal>(this);
    // The reads stand in declarations, which run from left to right; as arguments of one call
    // their order would not be guaranteed.
    const double x1 = ReadDouble(aStream), y1 = ReadDouble(aStream);
    const double x2 = ReadDouble(aStream), y2 = ReadDouble(aStream);
    const double angle = ReadDouble(aStream);
    const int32_t type = ReadInt32BE(aStream);
    guideline->SetPoint1({RoundToInt(x1), RoundToInt(y1)});
    guideline->SetPoint2({RoundToInt(x2), RoundToInt(y2)});
    guideline->SetAngle(angle);
    // Comes after SetAngle for the same reason as in Add: the angle setter overwrites the type.
    guideline->SetGuideType(static_cast<TGuideType>(type));
    fGuideLineList.push_back(std::move(guideline));
  }
  EndUpdateNoNotify();
}

void TGuidelinesDiagonal::SaveToStream(TStream& aStream) const {
  CheckCount(fGuideLineList.size(), "diagonal");
  WriteUInt16BE(aStream, uint16_t(fGuideLineList.size()));
  for (const auto& g : fGuideLineList) {
    WriteDouble(aStream, g->Point1().X);
    WriteDouble(aStream, g->Point1().Y);
    WriteDouble(aStream, g->Point2().X);
    WriteDouble(aStream, g->Point2().Y);
    // Writes the normalised angle, so for a two-point guideline the computed direction is stored,
    // not fAngle.
    WriteDouble(aStream, g->GetAngle());
    WriteInt32BE(aStream, static_cast<int32_t>(g->GuideType()));
  }
}

// ---- TGuideLineSettings -------------------------------------------------------------

TGuideLineSettings::TGuideLineSettings() {
  // The callbacks capture this object's address, so they are valid only for the object that made
  // them.
  for (TGuideLineList* list : std::initializer_list<TGuideLineList*>{&fGuidelinesDiagonal, &fGuidelinesHorizontal,
                                                                     &fGuidelinesVertical})
    list->OnChange = [this] { Changed(); };
}

// Detaches the callbacks before the lists are torn down, so that none can call into a
// half-destroyed object.
TGuideLineSettings::~TGuideLineSettings() {
  fGuidelinesDiagonal.OnChange = nullptr;
  fGuidelinesHorizontal.OnChange = nullptr;
  fGuidelinesVertical.OnChange = nullptr;
}

// Setting the present value returns early, here as in the four setters below, so a listener that
// writes the same value back causes no further notification.
void TGuideLineSettings::SetShowGuideLines(bool aValue) {
  if (aValue == fShowGuidelines) return;
  fShowGuidelines = aValue;
  Changed();
}

void TGuideLineSettings::SetSnapGuideLines(bool aValue) {
  if (aValue == fSnapGuideLines) return;
  fSnapGuideLines = aValue;
  Changed();
}

void TGuideLineSettings::SetLockGuideLines(bool aValue) {
  if (aValue == fLockGuideLines) return;
  fLockGuideLines = aValue;
  Changed();
}

void TGuideLineSettings::SetGuideLineStyle(TGuideLineStyle aValue) {
  if (aValue == fGuideLineStyle) return;
  fGuideLineStyle = aValue;
  Changed();
}

void TGuideLineSettings::SetGuideColor(TColor aValue) {
  if (aValue == fGuideColor) return;
  fGuideColor = aValue;
  Changed();
}

// Virtual, so a derived class can act on a change itself; OnChange fires only if this version
// runs.
void TGuideLineSettings::DoChange() {
  if (OnChange) OnChange(this);
}

// This count is separate from those of the lists: a list may finish its own bracket and report
// while this one is open, and Changed then holds the report back until here.
void TGuideLineSettings::EndUpdate() {
  if (fUpdateCount > 0 && --fUpdateCount == 0) Changed();
}

void TGuideLineSettings::Changed() {
  if (fUpdateCount == 0) DoChange();
}

// The guideline must still be alive, as its type picks the list to search. On success that list
// destroys it.
bool TGuideLineSettings::RemoveGuideline(const TGuideline* aGuideline) {
  if (!aGuideline) return false;
  switch (aGuideline->GuideType()) {
    case TGuideType::gtHorizontal: return fGuidelinesHorizontal.Remove(aGuideline);
    case TGuideType::gtVertical: return fGuidelinesVertical.Remove(aGuideline);
    default: return fGuidelinesDiagonal.Remove(aGuideline);
  }
}

// Each list reports for itself, so with no bracket open OnChange fires three times, even for empty
// lists; a bracket around the call makes it one.
void TGuideLineSettings::Clear() {
  fGuidelinesDiagonal.Clear();
  fGuidelinesHorizontal.Clear();
  fGuidelinesVertical.Clear();
}

// Copies by saving and loading, so it takes over what the stored form holds and leaves OnChange
// alone. Saving comes first: if the source has too many guidelines, the exception leaves this
// object unchanged.
void TGuideLineSettings::Assign(TGuideLineSettings& aSettings) {
  if (&aSettings == this) return;
  TMemoryStream stream;
  aSettings.SaveToStream(stream);
  // Writing left the position at the end; without the rewind the load would find nothing to read.
  stream.SetPosition(0);
  BeginUpdate();
  try {
    LoadFromStream(stream);
  } catch (...) {
    // Closes the bracket on failure too, or later changes would stay muted; listeners are told,
    // since part of the data may already have been replaced.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TGuideLineSettings::SaveToStream(TStream& aStream) const {
  // The fixed head is a version byte of 1, three flags and the style. The colour and the lists
  // follow in the order LoadFromStream reads them.
  const uint8_t head[5] = {1, uint8_t(fShowGuidelines), uint8_t(fSnapGuideLines), uint8_t(fLockGuideLines),
                           uint8_t(fGuideLineStyle)};
  aStream.WriteBuffer(head, 5);
  WriteInt32(aStream, fGuideColor);
  fGuidelinesHorizontal.SaveToStream(aStream);
  fGuidelinesVertical.SaveToStream(aStream);
  fGuidelinesDiagonal.SaveToStream(aStream);
}

void TGuideLineSettings::LoadFromStream(TStream& aStream) {
  uint8_t head[5];
  aStream.ReadBuffer(head, 5);  // the version byte says nothing the reader needs
  // The fields are assigned directly because the setters would notify.
  fShowGuidelines = head[1] != 0;
  fSnapGuideLines = head[2] != 0;
  fLockGuideLines = head[3] != 0;
  // A byte beyond glsDots becomes glsLine, so an unknown stored style still yields a usable one.
  fGuideLineStyle = head[4] <= uint8_t(TGuideLineStyle::glsDots) ? TGuideLineStyle(head[4]) : TGuideLineStyle::glsLine;
  fGuideColor = ReadInt32(aStream);
  // A stream that ends after the colour leaves all three lists empty, since each treats a missing
  // count as 0.
  fGuidelinesHorizontal.LoadFromStream(aStream);
  fGuidelinesVertical.LoadFromStream(aStream);
  fGuidelinesDiagonal.LoadFromStream(aStream);
}

// Builds the whole content in memory first, so a list too long to store throws before the file is
// touched.
void TGuideLineSettings::SaveToFile(const QString& aFileName) const {
  TMemoryStream stream;
  SaveToStream(stream);
  SaveBytesToFile(aFileName, stream.Bytes());
}

// Replaces the present settings and lists without a notification; a caller that has to refresh
// something must do so itself.
void TGuideLineSettings::LoadFromFile(const QString& aFileName) {
  TFileStream stream(aFileName, TFileMode::fmOpenRead);
  LoadFromStream(stream);
}

}  // namespace qm
