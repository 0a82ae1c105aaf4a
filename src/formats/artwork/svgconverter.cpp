/*
 * Parses SVG text into a DOM and turns its shapes into cubic contours. ConvertElement picks a
 * branch by tag name and recurses through ConvertGroup and ConvertUse, with fTransformationMatrix
 * as the running product of the transforms around it. Shape points are stored untransformed:
 * NewContour saves the matrix in force at the same index as its contour, and LoadFromBytes applies
 * it after the walk, followed by fRepositionMatrix, which flips the y axis. Contours and saved
 * matrices must therefore grow together until that last pass is done.
 */
#include "formats/artwork/svgconverter.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>

#include <cmath>
#include <numbers>

#include "formats/artwork/artworkbytes.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.xml.h"
#include "geometry/outlinecontours.editing.h"

namespace qm {

namespace {

bool SameName(const QString& aA, const char* aB) { return aA.compare(QLatin1String(aB), Qt::CaseInsensitive) == 0; }

// Attribute names compare without regard to ASCII case.
QString Attribute(const QDomElement& aElement, const char* aName, bool* aFound = nullptr) {
  // Scanned by hand because QDom's own lookup by name is case-sensitive.
  const QDomNamedNodeMap attributes = aElement.attributes();
  for (int i = 0; i < attributes.count(); ++i) {
    const QDomNode node = attributes.item(i);
    if (SameName(node.nodeName(), aName)) {
      if (aFound) *aFound = true;
      return node.nodeValue();
    }
  }
  if (aFound) *aFound = false;
  return QString();
}

// Units and percent signs are dropped with their meaning.
double NumericAttribute(const QDomElement& aElement, const char* aName, double aDefault) {
  QString text = Attribute(aElement, aName).trimmed();
  while (!text.isEmpty() && !text.back().isDigit()) text.chop(1);
  return StrToFloatDefInvariant(text, aDefault);
}

double Radians(double aDegrees) { return aDegrees * std::numbers::pi / 180.0; }

// Takes one comma at most, with spaces on both sides: in "1 , 2" it gets from the 1 to the 2, but
// in "1,,2" the second comma stays.
void SkipSeparators(const QString& aText, int& aPosition) {
  while (aPosition < aText.size() && aText[aPosition] == QLatin1Char(' ')) ++aPosition;
  if (aPosition < aText.size() && aText[aPosition] == QLatin1Char(',')) ++aPosition;
  while (aPosition < aText.size() && aText[aPosition] == QLatin1Char(' ')) ++aPosition;
}

}  // namespace

void TSVGArtworkConverter::LoadFromFile(const QString& aFileName) { LoadFromBytes(ArtworkFileBytes(aFileName)); }

void TSVGArtworkConverter::LoadFromStream(TStream& aStream) { LoadFromBytes(ArtworkStreamBytes(aStream)); }

// Needs a new converter for each document: contours, matrices and the conversion count get their
// starting values from construction alone.
void TSVGArtworkConverter::LoadFromBytes(const QByteArray& aData) {
  QByteArray data = aData;
  // The mark goes before the trimming, which does not count it as white space. The trimming
  // matters because an XML declaration is valid only at the very start.
  if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  const QString text = QString::fromUtf8(data).trimmed();
  QDomDocument document = NewXMLDocument();
  QString error;
  int line = 0, column = 0;
  if (!document.setContent(text, &error, &line, &column))
    throw EArtworkError(
        QStringLiteral("The SVG is not well-formed XML (line %1, column %2): %3").arg(line).arg(column).arg(error));
  fRoot = document.documentElement();
  if (fRoot.isNull()) return;
  if (SameName(fRoot.tagName(), "svg")) {
    // Comes first so that a clipboard box met by ConvertGroup can replace the choice made here.
    SetCoordinateSystem(fRoot);
    ConvertGroup(fRoot);
  }
  // The contour's own matrix comes first and the flip last. This has to run before lone points are
  // deleted, since a deletion shifts later contours away from their matrix indexes.
  for (int i = 0; i < fContours.Count(); ++i) {
    fContours[i].TransMatrix(fTransformationMatrixList[size_t(i)]);
    fContours[i].TransMatrix(fRepositionMatrix);
    // Finite input can still overflow: two nested scales of 1e200 give infinity.
    for (const TTrueTypePoint* p : fContours[i])
      if (!std::isfinite(p->Coordinate.X) || !std::isfinite(p->Coordinate.Y))
        throw EArtworkError(QStringLiteral("The SVG places a point of its shape %1 beyond every finite coordinate.")
                                .arg(i + 1));
  }
  // A move with nothing drawn after it (many tools end each path with
  // "m 0 0") leaves a lone point, which is no shape.
  for (int i = fContours.Count() - 1; i >= 0; --i)
    if (fContours[i].Count() < 2) fContours.Delete(i);
  // May point at a contour just deleted.
  fCurrentContour = nullptr;
}

void TSVGArtworkConverter::SetCoordinateSystem(const QDomElement& aRoot) {
  bool found = false;
  const QString viewBox = Attribute(aRoot, "viewBox", &found);
  if (found && fInitialCoordinateSystem != TInitialCoordinateSystem::icsBasedOnInkscapeClipboard) {
    int position = 0;
    QString tokens[4];
    bool complete = true;
    for (int i = 0; i < 4; ++i) {
      if (i > 0) SkipSeparators(viewBox, position);
      tokens[i] = ReadNumberToken(viewBox, position, true);
      if (tokens[i].isEmpty()) complete = false;
    }
    double minX = 0, minY = 0, height = 0;
    if (complete && TryStrToFloatInvariant(tokens[3], height)) {
      // The viewBox origin lands at the origin of the drawing.
      minX = StrToFloatDefInvariant(tokens[0], 0);
      minY = StrToFloatDefInvariant(tokens[1], 0);
      fRepositionMatrix = MatrixIdentity();
      fRepositionMatrix[2] = -minX;
      fRepositionMatrix[4] = -1;
      // For a viewBox of 10 20 100 50 this gives x' = x - 10 and y' = 70 - y: the top edge y = 20
      // lands on 50, the bottom edge y = 70 on 0.
      fRepositionMatrix[5] = height + minY;
      fInitialCoordinateSystem = TInitialCoordinateSystem::icsBasedOnViewBox;
    }
  }
  const QString height = Attribute(aRoot, "height", &found);
  if (found && fInitialCoordinateSystem == TInitialCoordinateSystem::icsNone) {
    int position = 0;
    const QString token = ReadNumberToken(height, position, false);
    if (!token.isEmpty()) {
      fRepositionMatrix = MatrixIdentity();
      fRepositionMatrix[4] = -1;
      // A height of 100 gives y' = 50 - y, so the drawing runs from 50 down to -50, centred on the
      // x axis.
      fRepositionMatrix[5] = StrToFloatDefInvariant(token, 0) / 2;
      fInitialCoordinateSystem = TInitialCoordinateSystem::icsBasedOnHeight;
    }
  }
}

void TSVGArtworkConverter::ConvertGroup(const QDomElement& aGroup) {
  // The clipboard box is looked for in a pass of its own, so its place among the siblings does not
  // matter. The last one found counts for the whole drawing.
  for (QDomElement child = aGroup.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    if (!SameName(child.tagName(), "inkscape:clipboard")) continue;
    const QString min = Attribute(child, "min");
    const QString max = Attribute(child, "max");
    if (min.isEmpty() || max.isEmpty()) continue;
    int position = 0;
    const TCoordinatePoint low = ReadCoordinatePair(min, position);
    position = 0;
    const TCoordinatePoint high = ReadCoordinatePair(max, position);
    fRepositionMatrix = MatrixIdentity();
    fRepositionMatrix[2] = low.X;
    fRepositionMatrix[4] = -1;
    fRepositionMatrix[5] = high.Y;
    fInitialCoordinateSystem = TInitialCoordinateSystem::icsBasedOnInkscapeClipboard;
  }
  for (QDomElement child = aGroup.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
    ConvertElement(child);
}

void TSVGArtworkConverter::ConvertElement(const QDomElement& aElement) {
  // Ends deep nesting quietly, and with it a `use` that refers to itself.
  if (fDepth > kMaxDepth) return;
  // Depth alone does not bound the work: ten references on each of six levels make a million
  // conversions.
  if (++fConversions > kMaxConversions)
    throw EArtworkError(
        QStringLiteral("The SVG converts more than %1 elements; its references fan out too far.").arg(kMaxConversions));
  ++fDepth;
  const TCM saved = fTransformationMatrix;
  // Restores matrix and depth on any way out, exceptions included. It is built after the
  // increment, so the two exits above have nothing to undo.
  struct TRestore {
    TSVGArtworkConverter& fOwner;
    TCM fSaved;
    ~TRestore() {
      fOwner.fTransformationMatrix = fSaved;
      --fOwner.fDepth;
    }
  } restore{*this, saved};

  bool hasTransform = false;
  const QString transform = Attribute(aElement, "transform", &hasTransform);
  if (hasTransform) ApplyTransformList(transform);

  const QString name = aElement.tagName();
  // Tags without a branch are passed over with their children. That includes `defs`, whose content
  // is drawn through `use` alone.
  if (SameName(name, "path")) {
    bool found = false;
    const QString d = Attribute(aElement, "d", &found);
    if (found) ReadPathData(*this, d);
  } else if (SameName(name, "rect")) {
    const double x = NumericAttribute(aElement, "x", 0), y = NumericAttribute(aElement, "y", 0);
    const double w = NumericAttribute(aElement, "width", -1), h = NumericAttribute(aElement, "height", -1);
    if (w > 0 && h > 0) {
      NewContour();
      fCurrentContour->AddNewPointDouble(x, y, true);
      fCurrentContour->AddNewPointDouble(x + w, y, true);
      fCurrentContour->AddNewPointDouble(x + w, y + h, true);
      fCurrentContour->AddNewPointDouble(x, y + h, true);
    }
  } else if (SameName(name, "circle")) {
    const double r = NumericAttribute(aElement, "r", 0);
    if (r > 0) {
      NewContour();
      fCurrentContour->AsEllipse(NumericAttribute(aElement, "cx", 0), NumericAttribute(aElement, "cy", 0), r, r);
    }
  } else if (SameName(name, "ellipse")) {
    const double rx = NumericAttribute(aElement, "rx", 0), ry = NumericAttribute(aElement, "ry", 0);
    if (rx > 0 && ry > 0) {
      NewContour();
      fCurrentContour->AsEllipse(NumericAttribute(aElement, "cx", 0), NumericAttribute(aElement, "cy", 0), rx, ry);
    }
  } else if (SameName(name, "polygon")) {
    QString points = Attribute(aElement, "points");
    for (QChar& c : points)
      if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    if (!points.trimmed().isEmpty()) {
      int position = 0;
      const TCoordinatePoint first = ReadCoordinatePair(points, position);
      NewContour();
      fCurrentContour->AddNewCoordinatePoint(first, true);
      while (MoreNumbersFollow(points, position))
        fCurrentContour->AddNewCoordinatePoint(ReadCoordinatePair(points, position), true);
      // Drops a last point that repeats the first: 0,0 10,0 10,10 0,0 keeps three points.
      CloseContour();
    }
  } else if (SameName(name, "g")) {
    ConvertGroup(aElement);
  } else if (SameName(name, "use")) {
    ConvertUse(aElement);
  }
}

void TSVGArtworkConverter::ConvertUse(const QDomElement& aElement) {
  QString reference = Attribute(aElement, "xlink:href");
  if (reference.isEmpty()) reference = Attribute(aElement, "href");
  if (reference.isEmpty()) return;
  const QDomElement target = FindReference(fRoot, reference);
  if (target.isNull()) return;
  const double x = NumericAttribute(aElement, "x", 0), y = NumericAttribute(aElement, "y", 0);
  // Multiplied after the element's own transform, so the offset acts in the coordinates that
  // transform sets up. ConvertElement, the caller, restores the matrix.
  MultiplyTransformation({1, 0, x, 0, 1, y, 0, 0, 1});
  ConvertElement(target);
}

// Searches depth-first in document order, and the first match wins. Elements count as targets only
// as direct children of a `defs`, and ids compare with regard to case.
QDomElement TSVGArtworkConverter::FindReference(const QDomElement& aParent, const QString& aReference) const {
  for (QDomElement child = aParent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    if (SameName(child.tagName(), "defs")) {
      for (QDomElement def = child.firstChildElement(); !def.isNull(); def = def.nextSiblingElement())
        if (QLatin1Char('#') + Attribute(def, "id") == aReference) return def;
    } else {
      const QDomElement found = FindReference(child, aReference);
      if (!found.isNull()) return found;
    }
  }
  return QDomElement();
}

// Entries multiply from the right, so the last one acts on a point first: translate(10,0) scale(2)
// takes x = 1 to 2 and then to 12.
void TSVGArtworkConverter::ApplyTransformList(const QString& aText) {
  int position = 0;
  const int size = int(aText.size());
  while (position < size) {
    while (position < size && (aText[position] == QLatin1Char(' ') || aText[position] == QLatin1Char(',') ||
                               aText[position].isSpace()))
      ++position;
    if (position >= size) break;
    const int nameStart = position;
    while (position < size && aText[position] != QLatin1Char(' ') && aText[position] != QLatin1Char('(')) ++position;
    const QString name = aText.mid(nameStart, position - nameStart);
    while (position < size && aText[position] == QLatin1Char(' ')) ++position;
    if (position < size) ++position;  // the opening parenthesis
    std::vector<double> values;
    while (position < size) {
      if (!values.empty()) SkipSeparators(aText, position);
      while (position < size && aText[position] == QLatin1Char(' ')) ++position;
      if (position >= size || aText[position] == QLatin1Char(')')) break;
      values.push_back(StrToFloatInvariant(ReadNumberToken(aText, position, true)));
    }
    if (position < size) ++position;  // the closing parenthesis
    auto value = [&values](size_t aIndex, double aDefault) {
      return aIndex < values.size() ? values[aIndex] : aDefault;
    };
    TCM m = MatrixIdentity();
    if (name == QLatin1String("matrix")) {
      // SVG lists the values by columns, a TCM holds them by rows: matrix(1 2 3 4 5 6) becomes 1 3
      // 5, 2 4 6, 0 0 1.
      m = {value(0, 1), value(2, 0), value(4, 0), value(1, 0), value(3, 1), value(5, 0), 0, 0, 1};
    } else if (name == QLatin1String("translate")) {
      m[2] = value(0, 0);
      m[5] = value(1, 0);
    } else if (name == QLatin1String("scale")) {
      m[0] = value(0, 1);
      // Relies on m[0] being set already: scale(3) scales both axes by 3.
      m[4] = value(1, m[0]);
    } else if (name == QLatin1String("rotate")) {
      const double a = Radians(value(0, 0));
      const double c = std::cos(a), s = std::sin(a);
      TCM r = {c, -s, 0, s, c, 0, 0, 0, 1};
      if (values.size() >= 3) {
        // About the centre: translate there, rotate, translate back.
        const double cx = values[1], cy = values[2];
        // rotate(90 10 0) takes (11, 0) to (1, 0), then (0, 1), then (10, 1).
        r = MatrixMultiply(MatrixMultiply(TCM{1, 0, cx, 0, 1, cy, 0, 0, 1}, r), TCM{1, 0, -cx, 0, 1, -cy, 0, 0, 1});
      }
      m = r;
    } else if (name == QLatin1String("skewX")) {
      const double a = value(0, 0);
      // The tangent grows without bound towards 90 degrees; angles at or past 89.9 either way
      // leave no skew at all. skewX(45) gives x' = x + y.
      if (a > -89.9 && a < 89.9) m[1] = std::tan(Radians(a));
    } else if (name == QLatin1String("skewY")) {
      const double a = value(0, 0);
      if (a > -89.9 && a < 89.9) m[3] = std::tan(Radians(a));
    }
    MultiplyTransformation(m);
  }
}

void TSVGArtworkConverter::NewContour() {
  // Pushed together with the contour, because LoadFromBytes pairs the two lists by index.
  fTransformationMatrixList.push_back(fTransformationMatrix);
  fCurrentContour = &fContours.Add(std::make_unique<TContour>(TBezierCurve::bcCubicCFF));
  fCurrentContourClosed = false;
}

void TSVGArtworkConverter::EnsureContour() {
  if (!fCurrentContour) NewContour();
}

// After a close the pen is back at the first point; before any point it is at the origin, so an
// offset from it equals an absolute position.
TCoordinatePoint TSVGArtworkConverter::CurrentPoint() const {
  if (!fCurrentContour || fCurrentContour->IsEmpty()) return {0, 0};
  return fCurrentContourClosed ? fCurrentContour->First()->Coordinate : fCurrentContour->Last()->Coordinate;
}

// The contour stays current after closing, because CurrentPoint still needs its first point.
void TSVGArtworkConverter::CloseContour() {
  if (!fCurrentContour) return;
  DeleteLastPointIfEqualToFirst(*fCurrentContour);
  fCurrentContourClosed = true;
}

void TSVGArtworkConverter::MultiplyTransformation(const TCM& aMatrix) {
  fTransformationMatrix = MatrixMultiply(fTransformationMatrix, aMatrix);
}

}  // namespace qm
