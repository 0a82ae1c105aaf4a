// SVG path data: the number grammar, the path commands on the converter's
// current contour, and elliptical arcs as cubic segments.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "formats/artwork/svgconverter.h"
#include "foundation/utils.numbers.h"
#include "geometry/outlinecontours.editing.h"

namespace qm {

namespace {

// Sweeps and rotations below are in radians, so the degrees in path data are converted with this
// before use.
constexpr double kPi = std::numbers::pi;

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Only the plain space counts as blank here, which is enough for path data because Run first turns
// tabs and line breaks into spaces.
void SkipSpaces(const QString& aText, int& aPosition) {
  while (aPosition < aText.size() && aText[aPosition] == QLatin1Char(' ')) ++aPosition;
}

// A run of spaces and commas in any mix counts as one separator, so "1,,2" reads as 1 and 2.
void SkipSpacesAndCommas(const QString& aText, int& aPosition) {
  while (aPosition < aText.size() && (aText[aPosition] == QLatin1Char(' ') || aText[aPosition] == QLatin1Char(',')))
    ++aPosition;
}

bool IsCommand(QChar c) {
  static const QString kCommands = QStringLiteral("zmlchvsqtaZMLCHVSQTA");
  return kCommands.contains(c);
}

// Skips separators behind the number as well, so that More, which looks at a single character,
// finds the next number or command.
double ReadSingle(const QString& aText, int& aPosition) {
  SkipSpacesAndCommas(aText, aPosition);
  const double value = StrToFloatInvariant(ReadNumberToken(aText, aPosition, true));
  SkipSpacesAndCommas(aText, aPosition);
  return value;
}

// Arc flags are one digit each and may be written without separators.
bool ReadFlag(const QString& aText, int& aPosition) {
  // Taking one digit at a time lets "0110,10" read as flag 0, flag 1 and the pair 10, 10; a number
  // reader would take "0110" whole.
  SkipSpacesAndCommas(aText, aPosition);
  if (aPosition < aText.size() && (aText[aPosition] == QLatin1Char('0') || aText[aPosition] == QLatin1Char('1'))) {
    const bool set = aText[aPosition] == QLatin1Char('1');
    ++aPosition;
    SkipSpacesAndCommas(aText, aPosition);
    return set;
  }
  // Anything that does not start with 0 or 1 is read as a number, and only the value 1 sets the
  // flag: "+1" is true, "2" is false.
  return ReadSingle(aText, aPosition) == 1;
}

TCoordinatePoint Add(const TCoordinatePoint& a, const TCoordinatePoint& b) { return {a.X + b.X, a.Y + b.Y}; }
// Point reflection through aAbout: (8, 4) about (10, 0) gives (12, -4).
TCoordinatePoint Reflect(const TCoordinatePoint& aPoint, const TCoordinatePoint& aAbout) {
  return {2 * aAbout.X - aPoint.X, 2 * aAbout.Y - aPoint.Y};
}

// Reads one path string in a single pass. The text is the reader's own copy, since Run rewrites
// blanks in it, while the contour, the previous command and the last quadratic control live in the
// converter.
class TPathReader {
 public:
  TPathReader(TSVGArtworkConverter& aConverter, const QString& aText) : fC(aConverter), fText(aText) {}
  void Run();

 private:
  bool More() const { return MoreNumbersFollow(fText, fPos); }
  TCoordinatePoint Pair() { return ReadCoordinatePair(fText, fPos); }
  // Needs a current contour; BeginDrawing or MoveTo supplies one before any point is added.
  TContour& Contour() { return *fC.CurrentContour(); }

  // Drawing after a close starts a new subpath at the closed one's start.
  void BeginDrawing() {
    if (fC.CurrentContour() && fC.CurrentContourClosed()) {
      // The start is read before NewContour replaces the contour it comes from.
      const TCoordinatePoint start = fC.CurrentPoint();
      fC.NewContour();
      Contour().AddNewCoordinatePoint(start, true);
      return;
    }
    fC.EnsureContour();
  }
  void MoveTo(const TCoordinatePoint& aPoint) {
    // The contour left behind loses a last point that repeats its first.
    if (TContour* previous = fC.CurrentContour()) {
      // The call is made twice, so a contour that ends with two repeats of its first point can
      // lose both.
      DeleteLastPointIfEqualToFirst(*previous);
      DeleteLastPointIfEqualToFirst(*previous);
    }
    fC.NewContour();
    Contour().AddNewCoordinatePoint(aPoint, true);
  }
  void LineTo(const TCoordinatePoint& aPoint) { Contour().AddNewCoordinatePoint(aPoint, true); }
  // A cubic is stored as two control points (false) and an on-curve end point (true). The S
  // command relies on this order to find the last control point.
  void CubicTo(const TCoordinatePoint& a, const TCoordinatePoint& b, const TCoordinatePoint& c) {
    Contour().AddNewCoordinatePoint(a, false);
    Contour().AddNewCoordinatePoint(b, false);
    Contour().AddNewCoordinatePoint(c, true);
  }
  void QuadTo(const TCoordinatePoint& p, const TCoordinatePoint& q, const TCoordinatePoint& e) {
    // Raises the quadratic to an equal cubic by moving each end two thirds of the way to the
    // control point: (0, 0), (3, 3), (6, 0) gets the controls (2, 2) and (4, 2).
    CubicTo({p.X + 2.0 / 3.0 * (q.X - p.X), p.Y + 2.0 / 3.0 * (q.Y - p.Y)},
            {e.X + 2.0 / 3.0 * (q.X - e.X), e.Y + 2.0 / 3.0 * (q.Y - e.Y)}, e);
    // The cubic no longer holds the quadratic's control point, so it is kept for a following T.
    fC.fLastQuadraticControl = q;
  }
  void Execute(QChar aCommand);

  TSVGArtworkConverter& fC;
  QString fText;
  int fPos = 0;
};

void TPathReader::Execute(QChar aCommand) {
  // The narrowing loses nothing, as Run passes only the ASCII letters accepted by IsCommand.
  const char command = char(aCommand.unicode());
  const bool relative = command >= 'a' && command <= 'z';
  switch (command) {
    case 'Z':
    case 'z':
      fC.CloseContour();
      fC.fPrevCommand = aCommand;
      return;
    case 'M':
    case 'm': {
      // Read before MoveTo starts the new contour, because a relative move counts from the old
      // current point.
      const TCoordinatePoint p = fC.CurrentPoint();
      const TCoordinatePoint d = Pair();
      MoveTo(relative ? Add(p, d) : d);
      fC.fPrevCommand = aCommand;
      // Further pairs after a move are lines, each relative one counting from the point just
      // added: "m 1 1 2 0" moves by (1, 1) and then draws by (2, 0). The previous command becomes
      // l or L to match.
      while (More()) {
        const TCoordinatePoint q = fC.CurrentPoint();
        const TCoordinatePoint e = Pair();
        LineTo(relative ? Add(q, e) : e);
        fC.fPrevCommand = relative ? QLatin1Char('l') : QLatin1Char('L');
      }
      return;
    }
    default:
      break;
  }
  // Once per command is enough, as no repeated group closes the contour. It comes before the first
  // use of the current point so that drawing after a close has its new contour.
  BeginDrawing();
  do {
    const TCoordinatePoint p = fC.CurrentPoint();
    // An absolute command adds (0, 0), so both forms share the code below.
    const TCoordinatePoint origin = relative ? p : TCoordinatePoint{0, 0};
    switch (command) {
      case 'L':
      case 'l':
        LineTo(Add(origin, Pair()));
        break;
      case 'H':
      case 'h': {
        const double x = ReadSingle(fText, fPos);
        LineTo({relative ? p.X + x : x, p.Y});
        break;
      }
      case 'V':
      case 'v': {
        const double y = ReadSingle(fText, fPos);
        LineTo({p.X, relative ? p.Y + y : y});
        break;
      }
      case 'C':
      case 'c': {
        // The three pairs are read in separate statements to fix their order, and all of them are
        // relative to p, the point before the curve, not to each other.
        const TCoordinatePoint a = Add(origin, Pair());
        const TCoordinatePoint b = Add(origin, Pair());
        const TCoordinatePoint e = Add(origin, Pair());
        CubicTo(a, b, e);
        break;
      }
      case 'S':
      case 's': {
        const QChar prev = fC.fPrevCommand;
        TCoordinatePoint a = p;
        // Behind a C or S the point before the last is that curve's second control point; its
        // mirror image keeps the join smooth. After another command it would be something else, so
        // the control stays on p.
        if (QStringLiteral("CScs").contains(prev) && Contour().Count() > 2)
          a = Reflect(Contour()[Contour().Count() - 2]->Coordinate, p);
        const TCoordinatePoint b = Add(origin, Pair());
        const TCoordinatePoint e = Add(origin, Pair());
        CubicTo(a, b, e);
        break;
      }
      case 'Q':
      case 'q': {
        const TCoordinatePoint q = Add(origin, Pair());
        const TCoordinatePoint e = Add(origin, Pair());
        QuadTo(p, q, e);
        break;
      }
      case 'T':
      case 't': {
        const QChar prev = fC.fPrevCommand;
        TCoordinatePoint q = p;
        // Without a preceding Q or T the control is p itself. QuadTo stores whichever control was
        // used, so a chain of T commands reflects each from the one before.
        if (QStringLiteral("QTqt").contains(prev) && Contour().Count() > 2) q = Reflect(fC.fLastQuadraticControl, p);
        const TCoordinatePoint e = Add(origin, Pair());
        QuadTo(p, q, e);
        break;
      }
      case 'A':
      case 'a': {
        const TCoordinatePoint radii = Pair();
        const double rotation = ReadSingle(fText, fPos);
        const bool large = ReadFlag(fText, fPos);
        const bool sweep = ReadFlag(fText, fPos);
        const TCoordinatePoint e = Add(origin, Pair());
        AddArc(fC, p, radii.X, radii.Y, rotation, large, sweep, e);
        break;
      }
      default:
        return;
    }
    // Each repeated group counts as its own command for the reflections.
    fC.fPrevCommand = aCommand;
  } while (More());
}

void TPathReader::Run() {
  for (QChar& c : fText)
    if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
  // No command letter, so an S or T at the start of the text finds nothing to reflect.
  fC.fPrevCommand = QLatin1Char('-');
  fC.ForgetCurrentContour();
  while (fPos < fText.size()) {
    SkipSpaces(fText, fPos);
    // Reading ends at the first character that is not a command; what was drawn up to there stays.
    if (fPos >= fText.size() || !IsCommand(fText[fPos])) break;
    const QChar command = fText[fPos++];
    Execute(command);
  }
  // MoveTo trims a contour only when another follows, so the last one is trimmed here.
  if (TContour* contour = fC.CurrentContour()) {
    DeleteLastPointIfEqualToFirst(*contour);
    DeleteLastPointIfEqualToFirst(*contour);
  }
}

// The signed angle from u to v in radians, from -pi to pi; 0 if either vector has no length. From
// (1, 0) to (0, -1) the cross product is -1, which gives -pi/2.
double VectorAngle(double ux, double uy, double vx, double vy) {
  const double length = std::hypot(ux, uy) * std::hypot(vx, vy);
  if (length == 0) return 0;
  // Rounding can push the cosine just past 1, where acos returns NaN; the clamp prevents it.
  double angle = std::acos(std::clamp((ux * vx + uy * vy) / length, -1.0, 1.0));
  if (ux * vy - uy * vx < 0) angle = -angle;
  return angle;
}

}  // namespace

// Collects the longest run that still reads as one number and leaves the position behind it. No
// separator is needed where the next character cannot continue the number: "10-5" gives "10" and
// "-5", "1.5.5" gives "1.5" and ".5". The token is empty if no number starts here.
QString ReadNumberToken(const QString& aText, int& aPosition, bool aSkipTrailing) {
  SkipSpaces(aText, aPosition);
  QString token;
  bool point = false, exponent = false, digits = false;
  while (aPosition < aText.size()) {
    const QChar c = aText[aPosition];
    if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
      const bool afterExponent =
          !token.isEmpty() && (token.back() == QLatin1Char('e') || token.back() == QLatin1Char('E'));
      // A sign belongs to the token only at its start or right after the exponent letter, so
      // "1e-5" stays whole.
      if (!token.isEmpty() && !afterExponent) break;
    } else if (c == QLatin1Char('e') || c == QLatin1Char('E')) {
      // An exponent needs a digit before it and may occur once.
      if (exponent || !digits) break;
      exponent = true;
    } else if (c == QLatin1Char('.')) {
      if (point || exponent) break;
      point = true;
    } else if (IsDigit(c)) {
      digits = true;
    } else {
      break;
    }
    token.append(c);
    ++aPosition;
  }
  if (aSkipTrailing) SkipSpaces(aText, aPosition);
  return token;
}

TCoordinatePoint ReadCoordinatePair(const QString& aText, int& aPosition) {
  // At the end of the text the pair is (0, 0) and the position stays.
  if (aPosition >= aText.size()) return {0, 0};
  SkipSpacesAndCommas(aText, aPosition);
  const QString x = ReadNumberToken(aText, aPosition, true);
  SkipSpacesAndCommas(aText, aPosition);
  const QString y = ReadNumberToken(aText, aPosition, true);
  SkipSpacesAndCommas(aText, aPosition);
  return {StrToFloatInvariant(x), StrToFloatInvariant(y)};
}

// Tests just the one character at the position and skips nothing, so it depends on the readers
// having passed the separators. The position is a copy and does not move.
bool MoreNumbersFollow(const QString& aText, int aPosition) {
  if (aPosition < 0 || aPosition >= aText.size()) return false;
  const QChar c = aText[aPosition];
  return IsDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.');
}

void ReadPathData(TSVGArtworkConverter& aConverter, const QString& aText) { TPathReader(aConverter, aText).Run(); }

// Finds the ellipse's centre and the start and sweep angles from the two end points, then appends
// one cubic per quarter turn or less. The converter must have a current contour that already ends
// at aFrom, since aFrom itself is not added.
void AddArc(TSVGArtworkConverter& aConverter, const TCoordinatePoint& aFrom, double aRX, double aRY,
            double aRotation, bool aLargeArc, bool aSweep, const TCoordinatePoint& aTo) {
  TContour& contour = *aConverter.CurrentContour();
  if (std::hypot(aTo.X - aFrom.X, aTo.Y - aFrom.Y) < 1e-4) return;
  double rx = std::fabs(aRX), ry = std::fabs(aRY);
  // An ellipse without width or height has no curve, and the divisions below would fail, so a
  // straight line is drawn.
  if (rx == 0 || ry == 0) {
    contour.AddNewCoordinatePoint(aTo, true);
    return;
  }
  const double phi = aRotation * kPi / 180.0;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  // Half the chord, turned into the ellipse's own axes; the centre is first found in that frame.
  const double dx = (aFrom.X - aTo.X) / 2, dy = (aFrom.Y - aTo.Y) / 2;
  const double x1 = cosPhi * dx + sinPhi * dy;
  const double y1 = -sinPhi * dx + cosPhi * dy;
  const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  // The radii are too small to span the chord and grow in proportion until they just do. From (0,
  // 0) to (10, 0) with radii 3, lambda is 25/9 and both radii become 5.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double rx2 = rx * rx, ry2 = ry * ry;
  const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
  double radicand = denominator == 0 ? 0 : (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / denominator;
  // After such scaling the exact value is 0 and rounding may leave it slightly negative, which the
  // square root cannot take.
  if (radicand < 0) radicand = 0;
  // Two ellipses pass through both points; the two flags together choose the centre.
  const double sign = aLargeArc == aSweep ? -1.0 : 1.0;
  const double cxp = sign * std::sqrt(radicand) * rx * y1 / ry;
  const double cyp = -sign * std::sqrt(radicand) * ry * x1 / rx;
  const double cx = cosPhi * cxp - sinPhi * cyp + (aFrom.X + aTo.X) / 2;
  const double cy = sinPhi * cxp + cosPhi * cyp + (aFrom.Y + aTo.Y) / 2;
  const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
  const double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
  double theta = VectorAngle(1, 0, ux, uy);
  double delta = VectorAngle(ux, uy, vx, vy);
  // VectorAngle gives the shorter way round. The sweep flag fixes the direction, so +90 degrees
  // without sweep becomes -270.
  if (!aSweep && delta > 0) delta -= 2 * kPi;
  if (aSweep && delta < 0) delta += 2 * kPi;

  theta = std::fmod(theta, 2 * kPi);
  delta = std::clamp(delta, -2 * kPi, 2 * kPi);
  if (std::fabs(delta) < 1e-10) return;
  std::vector<std::pair<double, double>> segments;  // start angle, sweep
  double start = theta, left = delta;
  const double quarter = kPi / 2;
  // The 0.01 of slack keeps rounding from leaving a sliver as an extra segment. A sweep of 200
  // degrees gives 90, 90 and 20.
  while (std::fabs(left) > quarter + 0.01) {
    const double step = left > 0 ? quarter : -quarter;
    segments.emplace_back(start, step);
    start += step;
    left -= step;
  }
  segments.emplace_back(start, left);

  // Maps a point of the unit circle to the contour: scale by the radii, rotate, then move to the
  // centre.
  auto place = [&](double aX, double aY) {
    const double x = aX * rx, y = aY * ry;
    return TCoordinatePoint{cosPhi * x - sinPhi * y + cx, sinPhi * x + cosPhi * y + cy};
  };
  for (size_t i = 0; i < segments.size(); ++i) {
    const auto [alpha, sweep] = segments[i];
    const double h = sweep / 2;
    const double c = std::cos(h), s = std::sin(h);
    // The segment is built symmetric about the x axis, from (c, -s) to (c, s). k puts the curve's
    // middle on the circle and t puts the controls on the end tangents, so neighbours join
    // smoothly. For a quarter turn, k is about 0.39 and t about 0.32.
    const double k = 4.0 / 3.0 * (1 - c);
    const double t = s == 0 ? 0 : s - k * c / s;
    // The middle angle of the segment, by which the symmetric piece is turned into place.
    const double turn = alpha + h;
    const double ct = std::cos(turn), st = std::sin(turn);
    auto rotated = [&](double aX, double aY) { return place(ct * aX - st * aY, st * aX + ct * aY); };
    contour.AddNewCoordinatePoint(rotated(c + k, -t), false);
    contour.AddNewCoordinatePoint(rotated(c + k, t), false);
    // The last segment ends exactly on the given end point.
    contour.AddNewCoordinatePoint(i + 1 == segments.size() ? aTo : rotated(c, s), true);
  }
}

}  // namespace qm
