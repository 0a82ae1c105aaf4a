/*
 * Reads .glif files into outlines of contours and components and writes these into the glyph
 * layers of the font. ReadGlifFile streams one file into its outline and resolves components by
 * name on the way, so every outline needs its GlyphIndex before the first file is read. PreProcess
 * then finds the curve kinds, which ProcessOutlines relies on when it writes each outline after
 * the ones its components use. Anchors are gathered while reading and go to the feature set in
 * ApplyGlyphAnchors, after ProcessOutlines, which may add carets of its own. ProcessSingleGlyph
 * takes a shorter way and fills only the caller's element list.
 */
#include "formats/ufo/ufoimporter.h"

#include <QDomDocument>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <set>
#include <unordered_map>
#include <vector>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "foundation/utils.xml.h"
#include "geometry/geometry.bezier.h"
#include "geometry/geometry.curves.h"
#include "layout/featureset.h"
#include "layout/otlf.gdef.caretlist.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

QString NotFound(const char* aName) { return QStringLiteral("%1 not found").arg(QLatin1String(aName)); }

// A number with a point as decimal separator, whatever the locale.
double ParseNumber(QStringView aText) {
  bool ok = false;
  const double value = aText.trimmed().toDouble(&ok);
  // "nan" and "inf" are no coordinates, as the plist readers refuse them too.
  if (!ok || !std::isfinite(value)) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(aText));
  return value;
}

// A missing attribute gives aDefault; one that is there has to parse, or ParseNumber throws.
double NumberAttribute(const QXmlStreamAttributes& aAttributes, const char* aName, double aDefault) {
  const QStringView value = aAttributes.value(QLatin1String(aName));
  return value.isNull() ? aDefault : ParseNumber(value);
}

// The element the reader stands on, with what it holds, as a DOM element of
// aDocument: the glyph lib, which the plist readers walk. Text of blanks
// alone between elements is left out, as the DOM's own parser leaves it.
QDomElement ReadElementTree(QXmlStreamReader& aReader, QDomDocument& aDocument) {
  QDomElement root = aDocument.createElement(aReader.name().toString());
  for (const QXmlStreamAttribute& a : aReader.attributes()) root.setAttribute(a.qualifiedName().toString(), a.value().toString());
  // The chain of elements still open, innermost last. A QDomElement is a handle to a shared node,
  // so appending to the copy on the stack extends the tree under root.
  std::vector<QDomElement> open{root};
  // Ends when the end tag of the root empties the stack, which leaves the reader on that tag, just
  // as skipCurrentElement would. On an XML error atEnd turns true and the tree is returned half
  // built, so the caller checks hasError before using it.
  while (!open.empty() && !aReader.atEnd()) {
    switch (aReader.readNext()) {
      case QXmlStreamReader::StartElement: {
        QDomElement element = aDocument.createElement(aReader.name().toString());
        for (const QXmlStreamAttribute& a : aReader.attributes())
          element.setAttribute(a.qualifiedName().toString(), a.value().toString());
        open.back().appendChild(element);
        open.push_back(element);
        break;
      }
      case QXmlStreamReader::EndElement:
        open.pop_back();
        break;
      case QXmlStreamReader::Characters:
        if (!aReader.isWhitespace()) open.back().appendChild(aDocument.createTextNode(aReader.text().toString()));
        break;
      default:
        break;
    }
  }
  return root;
}

// Contours hold whole units: every coordinate is rounded here, at the last step, so midpoints and
// converted control points are computed from unrounded values.
void AppendPoint(TContour& aContour, const TCoordinatePoint& aPoint, bool aOnCurve) {
  aContour.AddNewPoint(RoundToInt(aPoint.X), RoundToInt(aPoint.Y), aOnCurve);
}

TCoordinatePoint At(const TUFOPoint& aPoint) { return TCoordinatePoint{aPoint.x, aPoint.y}; }

TCoordinatePoint Mid(const TCoordinatePoint& a, const TCoordinatePoint& b) {
  return TCoordinatePoint{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

// The equal cubic of the quadratic P0, control, P1: its two control points.
void AddQuadraticAsCubic(TContour& aContour, const TCoordinatePoint& aStart, const TCoordinatePoint& aControl,
                         const TCoordinatePoint& aEnd) {
  const TBezierCubic cubic = QuadraticToCubic(aStart, aControl, aEnd);
  AppendPoint(aContour, cubic.PointB, false);
  AppendPoint(aContour, cubic.PointC, false);
}

// One segment from aStart through the off-curve run to aEnd, as cubic.
void AddCubicSegment(TContour& aContour, const TCoordinatePoint& aStart, const std::vector<TUFOPoint>& aRun,
                     const TCoordinatePoint& aEnd, UFOPointType aEndType, bool aAppendEnd) {
  const size_t k = aRun.size();
  if (k == 2 && aEndType == UFOPointType::ufo_pt_curve) {
    AppendPoint(aContour, At(aRun[0]), false);
    AppendPoint(aContour, At(aRun[1]), false);
  } else if (k == 1) {
    AddQuadraticAsCubic(aContour, aStart, At(aRun[0]), aEnd);
  } else if (k > 0) {
    // A TrueType spline: the implied on-curve points are the midpoints.
    TCoordinatePoint start = aStart;
    // For start (0,0), run (0,100), (100,100) and end (100,0) the first quadratic ends at the
    // implied point (50,100), which is written as on-curve, and the second runs from there to
    // (100,0). The real end is left to aAppendEnd.
    for (size_t a = 0; a < k; ++a) {
      const bool last = a + 1 == k;
      const TCoordinatePoint end = last ? aEnd : Mid(At(aRun[a]), At(aRun[a + 1]));
      AddQuadraticAsCubic(aContour, start, At(aRun[a]), end);
      if (!last) AppendPoint(aContour, end, true);
      start = end;
    }
  }
  if (aAppendEnd) AppendPoint(aContour, aEnd, true);
}

}  // namespace

// ---- points

UFOPointType TUFOPoint::TypeFromString(const QString& aValue) {
  // The index found is cast to UFOPointType, so the names have to stand in the order of its
  // enumerators. The comparison is exact, case included.
  static const char* const kNames[] = {"move", "line", "offcurve", "curve", "qcurve"};
  for (int i = 0; i < 5; ++i)
    if (aValue == QLatin1String(kNames[i])) return UFOPointType(i);
  throw EUFOException(QStringLiteral("Unknown point type: %1").arg(aValue));
}

bool TUFOPoint::SmoothFromString(const QString& aValue) {
  if (aValue == QLatin1String("yes")) return true;
  if (aValue == QLatin1String("no")) return false;
  throw EUFOException(QStringLiteral("Unknown point smooth: %1").arg(aValue));
}

// Counts the off-curve points directly before aIndex, going round the start of the list, since a
// closed contour may open with the point that ends its last curve. With curve, offcurve, offcurve
// and aIndex 0 it visits 2 and 1, stops at 0 and returns 2.
int TUFOPointList::OffCurveSequenceBefore(int aIndex) const {
  const int count = int(size());
  int run = 0;
  // The bound on run ends the walk in a contour without on-curve points, which would otherwise go
  // round forever.
  for (int i = aIndex - 1; run < count; --i, ++run) {
    // C++ keeps the sign in a remainder, so -1 % 3 is -1; adding count and reducing again gives 2.
    const int at = ((i % count) + count) % count;
    if ((*this)[size_t(at)].tp != UFOPointType::ufo_pt_offcurve) break;
  }
  return run;
}

// ---- contours

void TUFOGlyphContour::Analyse() {
  // Finds which curve kinds the contour needs, from the length of the off-curve run before each
  // curve point. A "curve" point with no run before it is a line and adds no kind; one control
  // makes it quadratic, two make it cubic, and three or more fit no cubic, so the contour counts
  // as malformed.
  BezierCurves.Clear();
  Malformed = false;
  bool allOff = true;
  for (int i = 0; i < int(Points.size()); ++i) {
    const UFOPointType tp = Points[size_t(i)].tp;
    if (tp != UFOPointType::ufo_pt_offcurve) allOff = false;
    if (tp == UFOPointType::ufo_pt_curve) {
      const int run = Points.OffCurveSequenceBefore(i);
      if (run == 1)
        BezierCurves.Include(TBezierCurve::bcQuadraticTTF);
      else if (run == 2)
        BezierCurves.Include(TBezierCurve::bcCubicCFF);
      else if (run >= 3)
        Malformed = true;
    } else if (tp == UFOPointType::ufo_pt_qcurve) {
      if (Points.OffCurveSequenceBefore(i) >= 1) BezierCurves.Include(TBezierCurve::bcQuadraticTTF);
    }
  }
  // A closed TrueType contour may consist of off-curve points alone, with each on-curve point
  // implied between two of them.
  if (allOff) BezierCurves.Include(TBezierCurve::bcQuadraticTTF);
}

// A contour of one "move" point is the older UFO way to write an anchor. On the background it is
// still taken as handled, so no one-point path appears, but the anchor itself is dropped.
bool TUFOGlyphContour::TryAsAnchor(int32_t aGlyphIndex) {
  if (Points.size() != 1 || Points[0].tp != UFOPointType::ufo_pt_move) return false;
  if (!Root->IsBackground) Root->AddGlyphAnchor(aGlyphIndex, Points[0].name, Points[0].x, Points[0].y);
  return true;
}

void TUFOGlyphContour::AddToGlyph(int32_t aGlyphIndex) {
  if (TryAsAnchor(aGlyphIndex)) return;
  if (TGlyphLayerNew* layer = Root->TargetLayer(aGlyphIndex)) {
    AddToElements(layer->Outline().Elements());
    layer->Outline().Changed();
  }
}

// Needs Analyse to have run: BezierCurves and Malformed decide between copying the points as they
// are and converting to cubic, because a path has a single curve kind.
void TUFOGlyphContour::AddToElements(TOutlineElements& aElements) {
  if (Points.empty()) return;
  const bool open = Points[0].tp == UFOPointType::ufo_pt_move;
  const bool mixed = BezierCurves.Contains(TBezierCurve::bcQuadraticTTF) && BezierCurves.Contains(TBezierCurve::bcCubicCFF);
  if (mixed || Malformed) {
    Root->Importer()->Warn(QStringLiteral("Contour mixes quadratic and cubic curves; the contour was converted to cubic"));
    AddAsCubic(aElements);
    return;
  }
  // A contour of lines alone has no kind of its own and takes the preferred one, so it matches the
  // curves elsewhere in the font.
  TBezierCurve kind = Root->PreferredBezierCurve;
  if (BezierCurves.Contains(TBezierCurve::bcQuadraticTTF))
    kind = TBezierCurve::bcQuadraticTTF;
  else if (BezierCurves.Contains(TBezierCurve::bcCubicCFF))
    kind = TBezierCurve::bcCubicCFF;
  TOutlinePath* path = aElements.AddPath(kind);
  TContour& contour = path->Contour();
  contour.SetClosed(!open);
  for (const TUFOPoint& p : Points) AppendPoint(contour, At(p), p.tp != UFOPointType::ufo_pt_offcurve);
  path->Changed();
}

// Rebuilds the contour segment by segment from its first on-curve point. A list that starts with
// off-curve points is thereby rotated: in offcurve, curve, line the walk starts at index 1, and
// the off-curve point is met last, as part of the closing segment.
void TUFOGlyphContour::AddAsCubic(TOutlineElements& aElements) {
  const int count = int(Points.size());
  int start = -1;
  for (int i = 0; i < count && start < 0; ++i)
    if (Points[size_t(i)].tp != UFOPointType::ufo_pt_offcurve) start = i;
  if (start < 0) return;
  const bool open = Points[0].tp == UFOPointType::ufo_pt_move;
  TOutlinePath* path = aElements.AddPath(TBezierCurve::bcCubicCFF);
  TContour& contour = path->Contour();
  contour.SetClosed(!open);
  AppendPoint(contour, At(Points[size_t(start)]), true);
  TCoordinatePoint current = At(Points[size_t(start)]);
  std::vector<TUFOPoint> run;
  // Starts at 1 and stops short of count, so the start point, already written, is not met again.
  for (int step = 1; step < count; ++step) {
    const TUFOPoint& p = Points[size_t((start + step) % count)];
    if (p.tp == UFOPointType::ufo_pt_offcurve) {
      run.push_back(p);
      continue;
    }
    AddCubicSegment(contour, current, run, At(p), p.tp, true);
    current = At(p);
    run.clear();
  }
  if (!run.empty()) {
    if (!open) {
      // The closing segment ends at the start point, which the contour already has, so aAppendEnd
      // is false.
      AddCubicSegment(contour, current, run, At(Points[size_t(start)]), UFOPointType::ufo_pt_curve, false);
    } else {
      Root->Importer()->Warn(QStringLiteral("Open UFO contour ends with off-curve points; they were dropped"));
    }
  }
  path->Changed();
}

// ---- components

bool TUFOGlyphComponent::IsReady() const { return GlyphOutline && GlyphOutline->Processed; }

void TUFOGlyphComponent::AddToGlyph(int32_t aGlyphIndex) {
  TGlyphLayerNew* layer = Root->TargetLayer(aGlyphIndex);
  if (!layer) return;
  TOutlineElements& elements = layer->Outline().Elements();
  AddToElements(elements);
  // The background keeps no components: the one just added is replaced by its contours.
  // AddToElements may have added nothing, so the last element is checked to be a component first.
  if (Root->IsBackground && !elements.IsEmpty() && elements[elements.Count() - 1]->AsComponent())
    elements.DecomposeElement(elements.Count() - 1);
  layer->Outline().Changed();
}

void TUFOGlyphComponent::AddToElements(TOutlineElements& aElements) {
  TFontContainer* font = Root->FontContainer();
  // A component whose base has no glyph in the font is left out before an element is made for it.
  if (!GlyphOutline || GlyphOutline->GlyphIndex < 0 || GlyphOutline->GlyphIndex >= font->Count()) return;
  TOutlineComponent* component = aElements.AddComponent();
  TCompositeMember& member = component->Component();
  member.SetGlyphAndIndex(font->Items(GlyphOutline->GlyphIndex));
  member.xScale = xScale;
  member.yScale = yScale;
  member.scale01 = xyScale;
  member.scale10 = yxScale;
  member.offsetX = xOffset;
  member.offsetY = yOffset;
  SetComponentFlags(member, Flags);
  component->Changed();
}

// ---- outlines

TUFOGlyphContour* TUFOGlyphOutline::AddContour() {
  auto part = std::make_unique<TUFOGlyphContour>(Parent);
  TUFOGlyphContour* result = part.get();
  Parts.push_back(std::move(part));
  return result;
}

TUFOGlyphComponent* TUFOGlyphOutline::AddComponent() {
  auto part = std::make_unique<TUFOGlyphComponent>(Parent);
  TUFOGlyphComponent* result = part.get();
  Parts.push_back(std::move(part));
  return result;
}

// Analyses every part and joins their curve kinds, which the preferred kind of the whole font is
// chosen from.
void TUFOGlyphOutline::PreProcess() {
  BezierCurves.Clear();
  for (auto& part : Parts) {
    part->Analyse();
    BezierCurves = BezierCurves + part->BezierCurves;
  }
}

// All or nothing: every part is asked before the first one is added, so an outline that has to
// wait leaves no half-filled glyph and can be tried again. Processed is set last and makes the
// components that use this glyph ready.
bool TUFOGlyphOutline::TryProcessing() {
  for (auto& part : Parts)
    if (!part->IsReady()) return false;
  for (auto& part : Parts) part->AddToGlyph(GlyphIndex);
  TFontContainer* font = Parent->FontContainer();
  if (!Parent->IsBackground && GlyphIndex >= 0 && GlyphIndex < font->Count())
    if (TGlyphLayerMaster* main = font->Items(GlyphIndex)->Layers().DefaultMaster()) {
      if (AdvanceWidth > 0) main->Metrics().InitAW(AdvanceWidth);
      if (AdvanceHeight > 0) main->Metrics().InitAH(AdvanceHeight);
    }
  Processed = true;
  return true;
}

void TUFOGlyphOutline::AddToContours(TOutlineElements& aElements) {
  for (auto& part : Parts) part->AddToElements(aElements);
}

// True if following components from this outline leads to aTarget. The start itself is not
// compared, only the bases reached, so asking an outline about itself is true only when it lies on
// a cycle. The set of seen outlines ends the walk on cycles that do not contain aTarget and visits
// shared bases once.
bool TUFOGlyphOutline::Reaches(const TUFOGlyphOutline* aTarget) const {
  // A walk with a stack of its own: a chain of components may be thousands
  // of glyphs long.
  std::set<const TUFOGlyphOutline*> seen;
  std::vector<const TUFOGlyphOutline*> open{this};
  while (!open.empty()) {
    const TUFOGlyphOutline* from = open.back();
    open.pop_back();
    for (const auto& part : from->Parts) {
      const auto* component = dynamic_cast<const TUFOGlyphComponent*>(part.get());
      if (!component || !component->GlyphOutline) continue;
      if (component->GlyphOutline == aTarget) return true;
      if (seen.insert(component->GlyphOutline).second) open.push_back(component->GlyphOutline);
    }
  }
  return false;
}

// The name index refers to positions in Items, so it is dropped together with them.
void TUFOGlyphOutlines::Init(int aCount) {
  Items.clear();
  fIndexByName.clear();
  fIndexed = false;
  for (int i = 0; i < aCount; ++i) Items.push_back(std::make_unique<TUFOGlyphOutline>(this));
}

// The index is built at the first call and kept until Init: a GlyphIndex or glyph name set after
// that is not seen. Outlines without a glyph are passed over; an unknown name gives -1.
int TUFOGlyphOutlines::IndexByName(const QString& aName) const {
  if (!fIndexed) {
    fIndexed = true;
    fIndexByName.reserve(qsizetype(Items.size()));
    for (int i = 0; i < int(Items.size()); ++i) {
      const int32_t glyph = Items[size_t(i)]->GlyphIndex;
      if (glyph < 0 || glyph >= fFontContainer->Count()) continue;
      // The first outline of a name wins.
      const QString name = fFontContainer->Items(glyph)->Name();
      if (!fIndexByName.contains(name)) fIndexByName.insert(name, i);
    }
  }
  return fIndexByName.value(aName, -1);
}

// Unless the curve kind is known beforehand, the first outline with curves settles it for the
// font, and quadratic wins if that outline has both. Glyphs of lines or components alone say
// nothing and are passed over.
void TUFOGlyphOutlines::PreProcess() {
  for (auto& outline : Items) outline->PreProcess();
  if (BezierCurveIsKnown) return;
  for (auto& outline : Items) {
    if (outline->BezierCurves.IsEmpty()) continue;
    PreferredBezierCurve = outline->BezierCurves.Contains(TBezierCurve::bcQuadraticTTF) ? TBezierCurve::bcQuadraticTTF
                                                                                      : TBezierCurve::bcCubicCFF;
    return;
  }
}

// Where parts are written: the default master or, in a background import, its background. Null if
// the index is out of range or the glyph has no default master; the callers then write nothing.
TGlyphLayerNew* TUFOGlyphOutlines::TargetLayer(int32_t aGlyphIndex) const {
  if (aGlyphIndex < 0 || aGlyphIndex >= fFontContainer->Count()) return nullptr;
  TGlyphLayerMaster* main = fFontContainer->Items(aGlyphIndex)->Layers().DefaultMaster();
  if (!main) return nullptr;
  if (IsBackground) return main->Background();
  return main;
}

// Turns an anchor's name into class, mark flag and ligature component. "top" is a base anchor of
// class "top", "_top" the mark anchor of that class, and "top_2" the anchor of the second
// component, stored as component 1. Leading "_" is tested before the number, so "_top_2" is a mark
// of class "top_2".
void TUFOGlyphOutlines::AddGlyphAnchor(int32_t aGlyphIndex, const QString& aName, double aX, double aY) {
  if (aGlyphIndex < 0 || aGlyphIndex >= fFontContainer->Count()) return;
  TGlyphContainer* glyph = fFontContainer->Items(aGlyphIndex);
  AnchorLines << LayoutAnchorLine(glyph->Name(), aName, aX, aY);
  // ufo2ft's ligature carets: every "caret_..." anchor is one, at its x.
  if (aName.startsWith(QLatin1String("caret_"))) {
    // Only gathered here: a caret's number follows from its place among all carets of the glyph,
    // which is known once every anchor has been read.
    fCarets[glyph].push_back({RoundToInt(aX), RoundToInt(aY)});
    return;
  }
  QString className = aName;
  bool mark = false;
  int32_t component = 0;
  if (aName.isEmpty()) {
    className = QStringLiteral("noname");
  } else if (aName == QLatin1String("_")) {
    className = QStringLiteral("noname");
    mark = true;
  } else if (aName.startsWith(QLatin1Char('_'))) {
    className = aName.mid(1);
    mark = true;
  } else if (!aName.startsWith(QLatin1String("vcaret_"))) {
    // A ligature component's anchor: "top_ligComponent_2" as the export
    // writes it, or "top_2" as ufo2ft reads it, counted from 1.
    static const QRegularExpression kExported(QStringLiteral("^(.+)_ligComponent_(\\d+)$"));
    // Tried second, since it also matches the exported form: "top_ligComponent_2" would give the
    // class "top_ligComponent" instead of "top".
    static const QRegularExpression kNumbered(QStringLiteral("^(.+)_(\\d+)$"));
    QRegularExpressionMatch m = kExported.match(aName);
    if (!m.hasMatch()) m = kNumbered.match(aName);
    // Components count from 1, so 0 stands for none. A number too long for 64 bits also converts
    // to 0, and the name then stays whole as a class, as "top_0" does.
    qint64 c = m.hasMatch() ? m.captured(2).toLongLong() : 0;
    if (c > kLastAnchorComponent) {
      if (fImporter) fImporter->Warn(QStringLiteral("Glyph '%1': ").arg(glyph->Name()) + AnchorComponentPastLast(aName, c));
      c = 0;
    }
    if (c > 0) {
      component = int32_t(c - 1);
      className = m.captured(1);
      // A class the font's sources state stays; only an automatic one follows the anchors.
      if (glyph->OTType() == TGlyphOpenTypeType::gotAuto) glyph->SetOTType(TGlyphOpenTypeType::gotLigature);
      // Only ever raised, so anchors may come in any order: "top_3" before "top_1" still leaves
      // three components.
      if (glyph->LigaCompCount() < c) glyph->SetLigaCompCount(int32_t(c));
      // Remembered for ApplyCarets, which leaves the component count of these glyphs alone.
      fLigatureAnchored.insert(glyph);
    }
  }
  TOpenTypeFeatureSet& features = fFontContainer->FeatureSet();
  TAnchorClass* anchorClass = features.AnchorClasses().ForceClass(className);
  if (TOTGPOSAnchor* anchor = features.Anchors().ForceAnchor(glyph, anchorClass, mark, component, nullptr)) {
    // An anchor is a 16-bit point: beyond it the nearest end, said.
    const TCoordinatePoint at{std::nearbyint(aX), std::nearbyint(aY)};
    // Rounded before clamping, so 32767.4 becomes 32767 without a warning, while 40000 is moved to
    // 32767 and reported.
    const TCoordinatePoint kept{std::clamp(at.X, -32768.0, 32767.0), std::clamp(at.Y, -32768.0, 32767.0)};
    if ((kept.X != at.X || kept.Y != at.Y) && fImporter)
      fImporter->Warn(QStringLiteral("Glyph '%1': the anchor \"%2\" at %3, %4 lies outside -32768 to 32767; it is placed at %5, %6")
                          .arg(glyph->Name(), aName)
                          .arg(at.X, 0, 'g', 17)
                          .arg(at.Y, 0, 'g', 17)
                          .arg(kept.X)
                          .arg(kept.Y));
    anchor->XCoord = int16_t(kept.X);
    anchor->YCoord = int16_t(kept.Y);
  }
}

// The carets of each glyph in increasing order, once, as ufo2ft writes them.
void TUFOGlyphOutlines::ApplyCarets() {
  if (fCarets.empty()) return;
  TOpenTypeFeatureSet& features = fFontContainer->FeatureSet();
  TAnchorClass* caretClass = features.AnchorClasses().ForceClass(kCaretAnchorClassName);
  for (auto& [glyph, carets] : fCarets) {
    // By x, one caret at each x (the first given there).
    std::stable_sort(carets.begin(), carets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    carets.erase(std::unique(carets.begin(), carets.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                 carets.end());
    // Carets divide a ligature, so two of them mean three components. Where numbered anchors
    // already gave a count, that count stands.
    if (fLigatureAnchored.count(glyph) == 0 && glyph->LigaCompCount() < int32_t(carets.size()) + 1)
      glyph->SetLigaCompCount(int32_t(carets.size()) + 1);
    for (size_t i = 0; i < carets.size(); ++i)
      if (TOTGPOSAnchor* anchor = features.Anchors().ForceAnchor(glyph, caretClass, false, int32_t(i), nullptr)) {
        anchor->XCoord = int16_t(carets[i].first);
        anchor->YCoord = int16_t(carets[i].second);
      }
  }
  fCarets.clear();
  fLigatureAnchored.clear();
}

// ---- the importer

TUFOImporter::TUFOImporter(TFontContainer* aFontContainer, const QString& aFileName)
    : fFontContainer(aFontContainer), fFileName(aFileName), fOutlines(aFontContainer, this) {}

// For messages: an outline without a glyph has an empty name.
QString TUFOImporter::OutlineName(const TUFOGlyphOutline& aOutline) const {
  if (aOutline.GlyphIndex < 0 || aOutline.GlyphIndex >= fFontContainer->Count()) return QString();
  return fFontContainer->Items(aOutline.GlyphIndex)->Name();
}

// Reads one file for its outline and appends the result to aElements; the glyph's own layers are
// not written. With fFullImport false, ReadGlyphElement skips advance, code points, note, anchors
// and lib.
void TUFOImporter::ProcessSingleGlyph(TOutlineElements& aElements, int32_t aGlyphIndex, const QString& aFileName) {
  fFullImport = false;
  fFontContainer->BeginUpdate();
  struct TEnd {
    TFontContainer* Font;
    // Closes the update bracket on every way out, also when reading throws. Exceptions of
    // EndUpdate are swallowed, because one leaving a destructor during unwinding would end the
    // program.
    ~TEnd() {
      try {
        Font->EndUpdate();
      } catch (...) {
      }
    }
  } end{fFontContainer};
  fOutlines.Init(1);
  fOutlines.Items[0]->GlyphIndex = aGlyphIndex;
  ReadGlifFile(0, aFileName);
  fOutlines.CheckRecursion();
  fOutlines.PreProcess();
  fOutlines.Items[0]->AddToContours(aElements);
}

// .glif files are read by a streaming reader, straight into the outline:
// a font's glyph files are most of what a UFO import reads.
void TUFOImporter::ReadGlifFile(int aOutlineIndex, const QString& aPath) {
  const QString path = QDir::isAbsolutePath(aPath) ? aPath : QFileInfo(aPath).absoluteFilePath();
  TUFOGlyphOutline& outline = *fOutlines.Items.at(size_t(aOutlineIndex));
  // Made only for a message: the file and the glyph it holds.
  const auto named = [&] {
    const QString glyph = OutlineName(outline);
    return glyph.isEmpty() ? path : path + QStringLiteral(" (glyph \"%1\")").arg(glyph);
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (!QFileInfo::exists(path)) throw EUFOException(QStringLiteral("Required file is missing: ") + named());
    throw EUFOException(QStringLiteral("Failed to import UFO ") + named() + QStringLiteral(": ") + file.errorString());
  }
  const QByteArray bytes = file.readAll();
  QXmlStreamReader reader(bytes);
  // Holds the first complaint about the content until the rest of the file has been read. It stays
  // null while nothing was thrown, which is what decides at the end.
  QString problem;
  try {
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("glyph"))
      throw EUFOException(NotFound("glyph"));
    ReadGlyphElement(reader, outline);
  } catch (const EConvertError& e) {
    problem = e.Message();
  } catch (const EUFOException& e) {
    problem = e.Message();
  }
  // A file that is no XML says so first, wherever its fault lies.
  while (!reader.atEnd()) reader.readNext();
  if (reader.hasError())
    throw EUFOException(QStringLiteral("Failed to import UFO %1: line %2, column %3: %4")
                            .arg(named())
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber())
                            .arg(reader.errorString()));
  if (!problem.isNull()) throw EUFOException(QStringLiteral("Failed to import UFO ") + named() + QStringLiteral(": ") + problem);
}

void TUFOImporter::ReadGlyphElement(QXmlStreamReader& aReader, TUFOGlyphOutline& aOutline) {
  const QStringView format = aReader.attributes().value(QLatin1String("format"));
  if (format.isNull()) throw EUFOException(NotFound("format"));
  if (format != QLatin1String("1") && format != QLatin1String("2"))
    throw EUFOException(QStringLiteral("Unsupported Glyph Interchange Format: %1").arg(format));
  // Null for an outline without a glyph; its file is still read in full, but code points and note
  // have nowhere to go.
  TGlyphContainer* glyph = aOutline.GlyphIndex >= 0 && aOutline.GlyphIndex < fFontContainer->Count()
                               ? fFontContainer->Items(aOutline.GlyphIndex)
                               : nullptr;
  double width = 0, height = 0;
  while (aReader.readNextStartElement()) {
    // A view into the reader, valid only until it moves on, so each branch compares it before
    // reading further.
    const QStringView tag = aReader.name();
    if (tag == QLatin1String("outline")) {
      ReadOutlineElement(aReader, aOutline);
      continue;
    }
    if (!fFullImport) {
      aReader.skipCurrentElement();
      continue;
    }
    if (tag == QLatin1String("advance")) {
      const QXmlStreamAttributes attributes = aReader.attributes();
      width = NumberAttribute(attributes, "width", 0);
      height = NumberAttribute(attributes, "height", 0);
      aReader.skipCurrentElement();
    } else if (tag == QLatin1String("unicode")) {
      const QStringView hex = aReader.attributes().value(QLatin1String("hex"));
      if (hex.isNull()) throw EUFOException(NotFound("hex"));
      bool ok = false;
      const int64_t codepoint = hex.toLongLong(&ok, 16);
      if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal value").arg(hex));
      // The conversion accepts a sign, so "-1" parses and is refused here, like anything above the
      // last Unicode code point.
      if (codepoint < 0 || codepoint > 0x10FFFF) throw EUFOException(QStringLiteral("'%1' is not a valid code point").arg(hex));
      int32_t at = 0;
      // A code point already in the font stays with its glyph: if two files both give 0041, the
      // one read first keeps it.
      if (glyph && !fFontContainer->Characters().Find(codepoint, at))
        fFontContainer->AddCharacter(codepoint, aOutline.GlyphIndex);
      aReader.skipCurrentElement();
    } else if (tag == QLatin1String("note")) {
      // Markup inside a note is read as text; by default the reader would treat a child element as
      // an error.
      const QString note = aReader.readElementText(QXmlStreamReader::IncludeChildElements);
      if (glyph) glyph->SetGlyphNote(note);
    } else if (tag == QLatin1String("anchor")) {
      ReadAnchorElement(aReader, aOutline);
    } else if (tag == QLatin1String("lib")) {
      QDomDocument document;
      const QDomElement lib = ReadElementTree(aReader, document);
      // A broken file leaves a partial tree, so the lib is not looked at; ReadGlifFile finds the
      // same error and reports it with its position.
      if (aReader.hasError()) return;
      TDictGlyphLib(this, glyph, &aOutline).Process(RequireChild(lib, QStringLiteral("dict")));
    } else {
      aReader.skipCurrentElement();
    }
  }
  if (aReader.hasError()) return;
  // The lib may come before the outline: its flags are matched once both are read.
  if (aOutline.ComponentFlags) {
    const QVector<int32_t>& flags = *aOutline.ComponentFlags;
    // The flags are listed per component element in the file, including those dropped because
    // their base is unknown or the glyph itself. Of three components with the second dropped, the
    // third keeps ElementIndex 2 and takes flags[2].
    if (flags.size() != aOutline.ComponentElements)
      throw EUFOException(QStringLiteral("%1 lists %2 flags for %3 components")
                              .arg(QLatin1String(kComponentFlagsLibKey))
                              .arg(flags.size())
                              .arg(aOutline.ComponentElements));
    for (auto& part : aOutline.Parts)
      if (auto* component = dynamic_cast<TUFOGlyphComponent*>(part.get()))
        component->Flags = flags[component->ElementIndex];
  }
  if (fFullImport) {
    aOutline.AdvanceWidth = RoundToInt(width);
    aOutline.AdvanceHeight = RoundToInt(height);
  }
}

// Contours and components enter Parts in file order, which is the order they are later written in.
// Other elements are skipped.
void TUFOImporter::ReadOutlineElement(QXmlStreamReader& aReader, TUFOGlyphOutline& aOutline) {
  while (aReader.readNextStartElement()) {
    if (aReader.name() == QLatin1String("component"))
      ReadComponentElement(aReader, aOutline);
    else if (aReader.name() == QLatin1String("contour"))
      ReadContourElement(aReader, aOutline);
    else
      aReader.skipCurrentElement();
  }
}

void TUFOImporter::ReadComponentElement(QXmlStreamReader& aReader, TUFOGlyphOutline& aOutline) {
  const QXmlStreamAttributes attributes = aReader.attributes();
  // The attributes are a copy, so the element can be finished first; every early return below then
  // leaves the reader where the loop of the caller expects it.
  aReader.skipCurrentElement();
  const QStringView baseName = attributes.value(QLatin1String("base"));
  if (baseName.isNull()) throw EUFOException(NotFound("base"));
  const QString base = baseName.toString();
  // Counted before the base is looked up, so dropped components keep their place in the numbering
  // the flags use.
  const int element = aOutline.ComponentElements++;
  const int index = fOutlines.IndexByName(base);
  if (index < 0) {
    Warn(QStringLiteral("Component '%1' referenced in glyph '%2' does not exist in the font").arg(base, OutlineName(aOutline)));
    return;
  }
  TUFOGlyphOutline* target = fOutlines.Items[size_t(index)].get();
  // Such an outline would wait for itself. Longer cycles show only once all files are read and are
  // broken in ProcessOutlines.
  if (target == &aOutline) {
    Warn(QStringLiteral("Component '%1' references itself").arg(base));
    return;
  }
  TUFOGlyphComponent* component = aOutline.AddComponent();
  component->GlyphOutline = target;
  component->ElementIndex = element;
  component->xScale = NumberAttribute(attributes, "xScale", 1);
  component->xyScale = NumberAttribute(attributes, "xyScale", 0);
  component->yxScale = NumberAttribute(attributes, "yxScale", 0);
  component->yScale = NumberAttribute(attributes, "yScale", 1);
  component->xOffset = NumberAttribute(attributes, "xOffset", 0);
  component->yOffset = NumberAttribute(attributes, "yOffset", 0);
}

void TUFOImporter::ReadContourElement(QXmlStreamReader& aReader, TUFOGlyphOutline& aOutline) {
  TUFOGlyphContour* contour = aOutline.AddContour();
  while (aReader.readNextStartElement()) {
    // Unlike unknown elements elsewhere, a foreign element inside a contour fails the file, while
    // unknown attributes of a point are ignored.
    if (aReader.name() != QLatin1String("point")) throw EUFOException(NotFound("point"));
    TUFOPoint& point = contour->AddPoint();
    for (const QXmlStreamAttribute& a : aReader.attributes()) {
      const QStringView name = a.qualifiedName();
      if (name == QLatin1String("x"))
        point.x = ParseNumber(a.value());
      else if (name == QLatin1String("y"))
        point.y = ParseNumber(a.value());
      else if (name == QLatin1String("type"))
        point.tp = TUFOPoint::TypeFromString(a.value().toString());
      else if (name == QLatin1String("smooth"))
        point.smooth = TUFOPoint::SmoothFromString(a.value().toString());
      else if (name == QLatin1String("name"))
        point.name = a.value().toString();
    }
    aReader.skipCurrentElement();
  }
}

void TUFOImporter::ReadAnchorElement(QXmlStreamReader& aReader, TUFOGlyphOutline& aOutline) {
  const QXmlStreamAttributes attributes = aReader.attributes();
  aReader.skipCurrentElement();
  if (fOutlines.IsBackground) return;
  // Kept with the glyph's index and not applied yet, so that ApplyGlyphAnchors can add all of them
  // in reading order.
  fAnchors.push_back({aOutline.GlyphIndex, NumberAttribute(attributes, "x", 0), NumberAttribute(attributes, "y", 0),
                      attributes.value(QLatin1String("name")).toString()});
}

void TUFOImporter::ProcessOutlines() {
  if (fOutlines.Items.empty()) return;
  // An outline is written once its components' glyphs are: each waits on the
  // first component not ready yet and is looked at again when that glyph is
  // written, so a chain of N glyphs, each a component of the next, takes N
  // steps and not N passes over the font.
  std::unordered_map<const TUFOGlyphOutline*, std::vector<TUFOGlyphOutline*>> waiting;
  std::deque<TUFOGlyphOutline*> ready;
  // Parks the outline under the first base that is not written, or queues it. If A uses B and B
  // uses C, A waits on B and B on C; writing C queues B, and writing B queues A.
  const auto look = [&](TUFOGlyphOutline* aOutline) {
    if (aOutline->Processed) return;
    for (const auto& part : aOutline->Parts)
      if (const auto* component = dynamic_cast<const TUFOGlyphComponent*>(part.get());
          component && component->GlyphOutline && !component->IsReady()) {
        waiting[component->GlyphOutline].push_back(aOutline);
        return;
      }
    ready.push_back(aOutline);
  };
  const auto run = [&] {
    while (!ready.empty()) {
      TUFOGlyphOutline* outline = ready.front();
      ready.pop_front();
      // An outline can be queued twice: after a cycle is broken it is looked at again while still
      // parked under an earlier base. The second time it is found processed and passed over.
      if (outline->Processed || !outline->TryProcessing()) continue;
      const auto waiters = waiting.find(outline);
      if (waiters == waiting.end()) continue;
      // Moved out before the entry is erased, because look may insert into the map while the list
      // is walked.
      const std::vector<TUFOGlyphOutline*> next = std::move(waiters->second);
      waiting.erase(waiters);
      for (TUFOGlyphOutline* waiter : next) look(waiter);
    }
  };
  for (auto& outline : fOutlines.Items) look(outline.get());
  run();
  // Each round drops one component and then writes whatever this sets free, so the loop ends at
  // the latest when no components are left.
  for (;;) {
    // What is left waits on a cycle of components: the first component that
    // closes one goes, so the glyphs keep their contours and advances.
    TUFOGlyphOutline* broken = nullptr;
    for (auto& outline : fOutlines.Items) {
      if (outline->Processed) continue;
      for (size_t i = 0; i < outline->Parts.size(); ++i) {
        auto* component = dynamic_cast<TUFOGlyphComponent*>(outline->Parts[i].get());
        if (!component || component->IsReady() || !component->GlyphOutline) continue;
        // A glyph that merely uses a member of a cycle waits too, but its base does not lead back
        // to it, so it keeps the component and is written once the cycle is broken.
        if (!component->GlyphOutline->Reaches(outline.get())) continue;
        // The message comes before the erase, which destroys the component it names.
        Warn(QStringLiteral("Component '%1' in glyph '%2' closes a cycle of components; it was dropped")
                 .arg(OutlineName(*component->GlyphOutline), OutlineName(*outline)));
        outline->Parts.erase(outline->Parts.begin() + std::ptrdiff_t(i));
        broken = outline.get();
        break;
      }
      if (broken) break;
    }
    if (!broken) break;
    // The outline may have further bases that are not written; look parks it again in that case.
    look(broken);
    run();
  }
  // Follows the kind chosen in PreProcess or set beforehand, not the contours converted to cubic
  // one by one.
  fFontWasCFF = fOutlines.PreferredBezierCurve == TBezierCurve::bcCubicCFF;
}

// Carets come last, since their component counts depend on which glyphs had numbered anchors.
// One-point contours add anchors during ProcessOutlines, so that has to be finished by now for
// their carets to be numbered with the rest.
void TUFOImporter::ApplyGlyphAnchors() {
  for (const TGlyphAnchor& anchor : fAnchors) fOutlines.AddGlyphAnchor(anchor.GlyphIndex, anchor.Name, anchor.X, anchor.Y);
  fOutlines.ApplyCarets();
}

}  // namespace qm
