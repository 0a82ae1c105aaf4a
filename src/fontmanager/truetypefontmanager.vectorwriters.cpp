/*
 * Writes the contours of a glyph layer as EPS or SVG text and saves SVG files for the selected
 * glyphs. Both writers first gather contours with CollectContours, bring them to the wanted curve
 * kind, then scale and move the points, and only afterwards format them. Because the points are
 * already scaled by then, the path functions are called with a scale of 1. EPS keeps y pointing
 * up; SVG mirrors it, so the ink direction is tested before that step. The lines are collected in
 * a list and appended to the stream at the end.
 */
#include "fontmanager/truetypefontmanager.vectorwriters.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.clipboard.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/geometry.contourlist.ops.h"
#include "geometry/outlinecontours.direction.h"
#include "variations/variations.layers.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

const QString kSvgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
const QString kInkscapeNamespace = QStringLiteral("http://www.inkscape.org/namespaces/inkscape");

// Always two decimals. Small negative values round to minus zero, which would print with a sign:
// -0.004 becomes -0 and is replaced by 0.0, giving 0.00.
QString Fixed2(double aValue) {
  const double value = ToHundredths(aValue);
  return QString::number(value == 0 ? 0.0 : value, 'f', 2);
}

QString SvgPoint(const TCoordinatePoint& aPoint) {
  return FormatSVGNumber(aPoint.X) + QLatin1Char(',') + FormatSVGNumber(aPoint.Y);
}

// Moves to the end first, so the text is appended whatever the position was. Latin-1 has one byte
// per character, which suits the plain ASCII the writers produce; a character outside it would be
// lost.
void WriteLines(TMemoryStream& aStream, const QStringList& aLines) {
  QByteArray bytes;
  for (const QString& line : aLines) {
    bytes += line.toLatin1();
    bytes += "\r\n";
  }
  aStream.SetPosition(aStream.Size());
  aStream.WriteBuffer(bytes.constData(), bytes.size());
}

// Changes the points in place: each coordinate is scaled first and then moved. With scale 0.5 and
// offset 10, an x of 100 becomes 60. The offsets are therefore in output units, and a negative y
// scale mirrors the outline.
void TransformPoints(TOutlineContours& aContours, double aScaleX, double aOffsetX, double aScaleY, double aOffsetY) {
  for (int c = 0; c < aContours.Count(); ++c)
    for (TTrueTypePoint* point : aContours[c]) {
      point->Coordinate.X = aScaleX * point->Coordinate.X + aOffsetX;
      point->Coordinate.Y = aScaleY * point->Coordinate.Y + aOffsetY;
    }
}

}  // namespace

TVectorPlacement TVectorPlacement::FromSettings(const TTrueTypeFontManager& aManager) {
  const TAppSettings& settings = AppSettings();
  TVectorPlacement placement;
  placement.PixelsPerEm = settings.VectorImageEPSPixelsPerEm;
  placement.OriginX = settings.VectorImageEPSOriginX;
  placement.OriginY = settings.VectorImageEPSOriginY;
  placement.OutlineFormat = TOutlineCommands::PreferredOutlineFormat(aManager);
  return placement;
}

// In the default rounding mode nearbyint takes halves to the even neighbour: 0.125 gives 12.5,
// then 12, so 0.12, while 0.375 gives 37.5, then 38, so 0.38.
double ToHundredths(double aValue) { return std::nearbyint(aValue * 100.0) / 100.0; }

TCoordinatePoint CoordinateToHundredths(const TCoordinatePoint& aPoint, double aScale) {
  return {ToHundredths(aPoint.X * aScale), ToHundredths(aPoint.Y * aScale)};
}

// Averages and scales the exact coordinates and rounds once at the end, so no rounding error of
// the two points enters the result. For 1 and 2 at scale 0.25 the value is 0.375, written as 0.38.
TCoordinatePoint MidpointToHundredths(const TCoordinatePoint& aA, const TCoordinatePoint& aB, double aScale) {
  return {ToHundredths((aA.X + aB.X) / 2.0 * aScale), ToHundredths((aA.Y + aB.Y) / 2.0 * aScale)};
}

QString FormatSVGNumber(double aValue) {
  if (aValue == 0) return QStringLiteral("0");  // never "-0"
  // Fifteen significant digits hide the binary noise of values such as 0.07, and this format drops
  // trailing zeros. Values already taken to hundredths are 0 or at least 0.01 in size, so small
  // ones never switch to an exponent.
  return QString::number(aValue, 'g', 15);
}

bool ContourHasOnCurvePoint(const TContour& aContour) {
  for (const TTrueTypePoint* point : aContour)
    if (point->OnCurve) return true;
  return false;
}

// Expects a cubic contour whose point 0 is on the curve, since only an on-curve point 0 writes the
// m that opens the path. An empty contour adds no lines.
void WriteEPSContour(QStringList& aLines, const TContour& aContour, double aScale) {
  const int count = aContour.Count();
  if (count == 0) return;
  auto at = [&](int aIndex) { return CoordinateToHundredths(aContour.PointNear(0, aIndex)->Coordinate, aScale); };
  auto text = [](const TCoordinatePoint& aPoint) { return Fixed2(aPoint.X) + QLatin1Char(' ') + Fixed2(aPoint.Y); };
  int i = 0;
  while (i < count) {
    if (aContour[i]->OnCurve) {
      aLines << text(at(i)) + (i == 0 ? QStringLiteral(" m") : QStringLiteral(" l"));
      ++i;
    } else {
      // An off-curve point starts a curve: two control points and the end point, three in all. In
      // a contour of 6 points (on, off, off, on, off, off) the last curve starts at index 4 and
      // ends at index 6, which PointNear has to take round to point 0.
      aLines << text(at(i)) + QLatin1Char(' ') + text(at(i + 1)) + QLatin1Char(' ') + text(at(i + 2)) +
                    QStringLiteral(" c");
      i += 3;
    }
  }
  // Draws back to the first point before the path is ended. After a final curve that already ends
  // there, this line has no length.
  aLines << text(at(0)) + QStringLiteral(" l");
  aLines << QStringLiteral("s");
}

// Walks the contour once, turning on-curve points into L and runs of off-curve points into C or Q.
// The walk starts from a working copy, because the start point may have to be moved and the source
// is constant.
QString SVGPathData(const TContour& aSource, double aScale) {
  const int count = aSource.Count();
  if (count == 0) return QStringLiteral("d=\"\"");
  // A closed contour walks from an on-curve point when it has one.
  TContour contour(aSource.BezierCurve());
  contour.Assign(aSource);
  const bool closed = contour.Closed();
  if (closed && !contour[0]->OnCurve && ContourHasOnCurvePoint(contour)) contour.StartWithON();
  auto pt = [&](int aIndex) { return CoordinateToHundredths(contour.PointNear(0, aIndex)->Coordinate, aScale); };
  auto mid = [&](int aA, int aB) {
    return MidpointToHundredths(contour.PointNear(0, aA)->Coordinate, contour.PointNear(0, aB)->Coordinate, aScale);
  };
  QString d = QStringLiteral("d=\"M ");
  int i = 0;
  // Point 0 is used up by the M, so the walk goes on at 1. A closed contour without on-curve
  // points begins halfway between its last and first points instead, and point 0 is still to be
  // drawn as a control point. With 4 such points the fourth curve ends at the midpoint of points 3
  // and 0, exactly where the path began.
  if (!closed || contour[0]->OnCurve) {
    d += SvgPoint(pt(0));
    i = 1;
  } else {
    d += SvgPoint(mid(count - 1, 0));
  }
  const bool cubic = contour.BezierCurve() == TBezierCurve::bcCubicCFF;
  while (i < count) {
    if (contour[i]->OnCurve) {
      d += QStringLiteral(" L ") + SvgPoint(pt(i));
      ++i;
    } else if (cubic) {
      // An open contour must not wrap round to its start, so a curve without all its points is
      // dropped. With 3 points and i at 1, index 3 would be needed and the path stops; with 4
      // points the curve is drawn.
      if (!closed && i + 2 > count - 1) break;
      d += QStringLiteral(" C ") + SvgPoint(pt(i)) + QLatin1Char(' ') + SvgPoint(pt(i + 1)) + QLatin1Char(' ') +
           SvgPoint(pt(i + 2));
      i += 3;
    } else {
      if (!closed && i + 1 > count - 1) break;
      d += QStringLiteral(" Q ") + SvgPoint(pt(i)) + QLatin1Char(' ');
      // Two off-curve points in a row imply an on-curve point halfway between them. Controls
      // (0,100) and (100,100) end the first curve at (50,100). The step is then only 1, because
      // the second control belongs to the next curve; with a real end point both points are used
      // up.
      if (contour.PointNear(0, i + 1)->OnCurve) {
        d += SvgPoint(pt(i + 1));
        i += 2;
      } else {
        d += SvgPoint(mid(i, i + 1));
        i += 1;
      }
    }
  }
  // Z also draws the closing straight segment when the last point lies on the curve. Open contours
  // end without it.
  d += closed ? QStringLiteral(" Z\"") : QStringLiteral("\"");
  return d;
}

// Pixels per font unit: 512 pixels per em and 2048 units per em give 0.25. Without a positive em
// size the result is 0, which avoids a division by zero.
double TOutlineWriters::Scale() const {
  const int32_t upm = fManager.FontContainer().GlobalMetrics().fUnitsPerEm;
  return upm > 0 ? fPlacement.PixelsPerEm / upm : 0;
}

bool TOutlineWriters::CollectContours(TBaseGlyphLayer* aLayer, bool aWholeLayer, TOutlineContours& aContours) {
  if (!aLayer) return false;
  TOutlineElements& elements = aLayer->Outline().Elements();
  std::vector<int> indexes;
  if (aWholeLayer) {
    for (int i = 0; i < elements.Count(); ++i) indexes.push_back(i);
  } else {
    // The selection may name one element several times and in any order, and may hold an index
    // that no longer exists. Invalid indexes are skipped, then sorting restores the outline's
    // order and unique, which only joins neighbours, removes the repeats.
    for (const TElementSelectionItem& item : aLayer->Selection().ElementSelection())
      if (elements.ValidIndex(item.ElementIndex)) indexes.push_back(item.ElementIndex);
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  }
  for (int index : indexes) elements[index]->CopyDecomposed(aContours);
  // Runs backwards so that a deletion does not shift the contours still to be checked. Later code
  // can then rely on at least one point per contour.
  for (int c = aContours.Count() - 1; c >= 0; --c)
    if (aContours[c].IsEmpty()) aContours.Delete(c);
  return !aContours.IsEmpty();
}

void TOutlineWriters::SaveLayerAsEPS(TMemoryStream& aStream, TBaseGlyphLayer* aLayer, bool aWholeLayer) {
  TOutlineContours contours;
  // Leaves the stream untouched when there is nothing to draw, whereas the SVG writer still
  // produces a complete, empty document.
  if (!CollectContours(aLayer, aWholeLayer, contours)) return;
  const double s = Scale();
  SetAllBezierCurves(contours, TBezierCurve::bcCubicCFF, 1);
  // EPS has y pointing up like the font, so the y scale stays positive. The box below is measured
  // after this step and is thus in output units.
  TransformPoints(contours, s, fPlacement.OriginX, s, -fPlacement.OriginY);
  const TDoubleRect box = contours.CalculateContourVisualBoundings();
  QString date = CreationDate;
  // The C locale keeps the date text the same whatever language the system uses.
  if (date.isEmpty()) date = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("M/d/yyyy h:mm AP"));
  QStringList lines{QStringLiteral("%!PS-Adobe-3.0"),
                    QStringLiteral("%%Creator: Quillmark"),
                    QStringLiteral("%%Title: Glyph outline"),
                    QStringLiteral("%%CreationDate: ") + date,
                    QStringLiteral("%%Canvassize: 16383"),
                    QStringLiteral("%%BoundingBox: %1 %2 %3 %4")
                        .arg(RoundToInt(box.Left))
                        .arg(RoundToInt(box.Top))
                        .arg(RoundToInt(box.Right))
                        .arg(RoundToInt(box.Bottom)),
                    QStringLiteral("%%DocumentNeededResources: procset Adobe_packedarray 2.0 0"),
                    QStringLiteral("%%+ procset Adobe_IllustratorA_AI3 1.0 1"),
                    QStringLiteral("%AI3_ColorUsage: Color"),
                    QStringLiteral("%AI3_TemplateBox: 298 -421 298 -421"),
                    QStringLiteral("%AI5_ArtSize: 595.28 841.89"),
                    QStringLiteral("%%PageOrigin:0 0"),
                    QStringLiteral("%%EndComments"),
                    QStringLiteral("%%BeginProlog"),
                    QStringLiteral("%%EndProlog"),
                    QStringLiteral("%%BeginSetup"),
                    QStringLiteral("%%EndSetup"),
                    QStringLiteral("0 A"),
                    QStringLiteral("u"),
                    QStringLiteral("0 O"),
                    QStringLiteral("1 1 0 0 k"),
                    QStringLiteral("0 J 0 j 1 w 10 M []0 d")};
  for (int c = 0; c < contours.Count(); ++c) {
    TContour& contour = contours[c];
    // WriteEPSContour opens a path only from an on-curve point 0, so the start is moved there
    // first.
    if (ContourHasOnCurvePoint(contour)) contour.StartWithON();
    WriteEPSContour(lines, contour, 1);
  }
  lines << QStringLiteral("U") << QStringLiteral("%%PageTrailer") << QStringLiteral("showpage")
        << QStringLiteral("%%Trailer") << QStringLiteral("%%EOF");
  WriteLines(aStream, lines);
}

void TOutlineWriters::SaveLayerAsSVG(TMemoryStream& aStream, TBaseGlyphLayer* aLayer, bool aWholeLayer) {
  QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"),
                    QStringLiteral("<!-- Created with Quillmark -->")};
  TOutlineContours contours;
  if (!CollectContours(aLayer, aWholeLayer, contours)) {
    lines << QStringLiteral("<svg version=\"1.1\" xmlns=\"%1\" width=\"0\" height=\"0\">").arg(kSvgNamespace)
          << QStringLiteral("</svg>");
    WriteLines(aStream, lines);
    return;
  }
  switch (fPlacement.OutlineFormat) {
    case TPreferredBezierCurve::pbcQuadraticTTF: SetAllBezierCurves(contours, TBezierCurve::bcQuadraticTTF, 1); break;
    case TPreferredBezierCurve::pbcCubicCFF: SetAllBezierCurves(contours, TBezierCurve::bcCubicCFF, 1); break;
    // Any other preference leaves the contours in the curve kind they already have.
    default: break;
  }
  // The fill follows the direction as drawn (y up): a contour that runs the
  // way of its curve kind's ink (clockwise for quadratic contours,
  // counter-clockwise for cubic ones) is ink, the others counters. Flipping
  // y for the SVG reverses what the direction test would say of the written
  // points, so it is asked first.
  std::vector<bool> ink;
  // One entry per contour, matched by index when the paths are written. No contour may be added,
  // removed or reordered in between.
  for (int c = 0; c < contours.Count(); ++c) ink.push_back(CommonDirection(contours[c]));
  const double s = Scale();
  const TDoubleRect b = contours.CalculateContourVisualBoundings();
  // Mirrors y. For a box from 0 to 700, scale 0.5 and origin 0, the point at 700 goes to 350 and
  // the point at 0 goes to 700, so the upper edge now has the smaller y. The shift further down
  // removes what is left of the offset.
  TransformPoints(contours, s, fPlacement.OriginX, -s, b.Top + b.Bottom + fPlacement.OriginY);
  const TDoubleRect r = contours.CalculateContourVisualBoundings();
  lines << QStringLiteral("<svg version=\"1.1\" xmlns=\"%1\" xmlns:inkscape=\"%2\" width=\"%3\" height=\"%4\">")
               .arg(kSvgNamespace, kInkscapeNamespace)
               .arg(RoundToInt(r.Right - r.Left))
               .arg(RoundToInt(r.Bottom - r.Top));
  // Records where the outline stood before it is moved to the corner, so the position is not lost.
  // It has to use the box measured before the next step.
  lines << QStringLiteral("<inkscape:clipboard min=\"%1,%2\" max=\"%3,%4\" />")
               .arg(Fixed2(r.Left), Fixed2(r.Top), Fixed2(r.Right), Fixed2(r.Bottom));
  // Moves the upper left corner of the box to 0,0, so that the drawing fills exactly the width and
  // height given above.
  TransformPoints(contours, 1, -r.Left, 1, -r.Top);
  for (int c = 0; c < contours.Count(); ++c) {
    const TContour& contour = contours[c];
    // Each contour is a path of its own, so a counter cannot cut a hole into another path; it is
    // painted in light grey over the ink instead.
    lines << QStringLiteral("<path id=\"path%1\" fill=\"#%2\" fill-rule=\"evenodd\" stroke=\"none\" %3 />")
                 .arg(c)
                 .arg(ink[size_t(c)] ? QStringLiteral("000000") : QStringLiteral("cccccc"))
                 .arg(SVGPathData(contour, 1));
  }
  lines << QStringLiteral("</svg>");
  WriteLines(aStream, lines);
}

void TOutlineWriters::SaveSVG() {
  TSelectedGlyphList& selection = fManager.SelectedGlyphList();
  TFontContainer& font = fManager.FontContainer();
  if (selection.Count() == 0) return;
  if (selection.Count() == 1) {
    // The id is checked before the dialog opens, because the suggested file name is taken from
    // that glyph.
    if (!font.ValidGlyphId(selection.GetItems(0))) return;
    TFileChoice choice;
    choice.Caption = QStringLiteral("Save as SVG");
    choice.Filter = QStringLiteral("Scalable Vector Graphic (*.svg)");
    choice.DefaultName = font.Items(selection.GetItems(0))->GlyphName() + QStringLiteral(".svg");
    choice.Save = true;
    QString fileName;
    if (!fManager.UI().ChooseFile(choice, fileName)) return;
    // A single glyph is written from the layer being edited. With several selected, each glyph
    // instead supplies its own instance of the selected layer.
    TBaseGlyphLayer* layer = TClipboardCommands(fManager).GetEditedLayer();
    if (!layer) return;
    TMemoryStream stream;
    SaveLayerAsSVG(stream, layer, true);
    stream.SaveToFile(fileName);
    return;
  }
  QString folder;
  if (!fManager.UI().ChooseFolder(QStringLiteral("Select folder for SVG files"), folder)) return;
  for (int32_t i = 0; i < selection.Count(); ++i) {
    const int32_t index = selection.GetItems(i);
    // Glyphs with an invalid id, or without an instance of the layer, are passed over and the rest
    // are still written.
    if (!font.ValidGlyphId(index)) continue;
    TGlyphContainer* glyph = font.Items(index);
    std::unique_ptr<TLayerInstance> instance =
        glyph->Layers().InstanceNeededEx(fManager.SelectedLayerInstance().Layer());
    if (!instance) continue;
    TMemoryStream stream;
    // The instance owns or holds the layer for this round, so it has to live until the text is
    // written.
    SaveLayerAsSVG(stream, &instance->Layer(), true);
    stream.SaveToFile(QDir(folder).filePath(glyph->GlyphName() + QStringLiteral(".svg")));
  }
}

}  // namespace qm
