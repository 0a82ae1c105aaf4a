#include "foundation/gui/icons.drawing.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <iterator>

namespace qm {

namespace {

// Everything is drawn on a 16 by 16 grid and scaled, so every size shows the same picture.
enum class S : uint8_t {
  Doc, Folder, Disk, Printer, Cross, Plus, Minus, Check, Arrow, CurveArrow, Cycle, Scissors, Copy,
  Clipboard, Trash, Magnifier, Gear, Pencil, Pen, Knife, Align, Flip, Square, Circle, Star, Polygon,
  Contour, BoolOp, Nodes, Grid, Guides, Eye, EyeClosed, Warning, Error, Info, Question, Bug, Media, Lock,
  Unlock, Link, Unlink, Tag, Funnel, Sort, Tree, List, Table, Chart, Hand, Ruler, Layers, Slider, Image,
  Palette, Bucket, Code, Tile, Letter, Monitor, Window, Book, Anchor, Door, Clock, Globe, Flag, Sun, Moon,
  Bookmark, Metrics, Kerning
};

enum class B : uint8_t { None, Plus, Minus, Cross, Check, Star, Arrow, Gear, Magnifier, Warning, Lock, Dot };

struct TRecipe {
  const char* Name;
  S Shape;
  int Variant;
  B Badge;
  QRgb Color;
  const char* Text;
};

constexpr QRgb cBlue = 0xFF2A7DE1, cGreen = 0xFF2E9E4F, cRed = 0xFFD9403A, cOrange = 0xFFF09A1A,
               cYellow = 0xFFF2C12E, cPurple = 0xFF8A56C9, cTeal = 0xFF1AA3A3, cGrey = 0xFF8A949E,
               cBrown = 0xFF9C6B3E, cInk = 0xFF2F3A45, cPink = 0xFFD8559A, cNavy = 0xFF2C4A8C;

// clang-format off
const TRecipe kRecipes[] = {
  // file
  {"NewFont", S::Doc, 0, B::Plus, cBlue, "A"},
  {"OpenInstalledFont", S::Folder, 1, B::None, cYellow, "A"},
  {"Open", S::Folder, 0, B::None, cYellow, nullptr},
  {"Save", S::Disk, 0, B::None, cBlue, nullptr},
  {"Export", S::Doc, 0, B::Arrow, cGreen, nullptr},
  {"SaveAll", S::Disk, 1, B::None, cBlue, nullptr},
  {"Close", S::Cross, 0, B::None, cRed, nullptr},
  {"Print", S::Printer, 0, B::None, cGrey, nullptr},
  {"PrintPreview", S::Printer, 0, B::Magnifier, cGrey, nullptr},
  {"SaveAs", S::Disk, 0, B::Dot, cTeal, nullptr},
  {"ImportFont", S::Doc, 1, B::Arrow, cBlue, "A"},
  {"ExportWoff", S::Doc, 0, B::Arrow, cOrange, "W"},
  {"ExportUfo", S::Doc, 0, B::Arrow, cPurple, "U"},
  {"ExportGlyphs", S::Doc, 0, B::Arrow, cTeal, "G"},
  {"NewProject", S::Book, 0, B::Plus, cNavy, nullptr},
  {"OpenProject", S::Book, 0, B::None, cNavy, nullptr},
  {"RecentFiles", S::Clock, 0, B::None, cBlue, nullptr},
  {"InstallFont", S::Monitor, 0, B::Plus, cGreen, "A"},
  {"TestFont", S::Window, 0, B::Check, cBlue, "A"},
  {"Exit", S::Door, 0, B::None, cBrown, nullptr},
  // editing
  {"Undo", S::CurveArrow, 0, B::None, cBlue, nullptr},
  {"Redo", S::CurveArrow, 1, B::None, cBlue, nullptr},
  {"Repeat", S::Cycle, 0, B::None, cGreen, nullptr},
  {"Cut", S::Scissors, 0, B::None, cRed, nullptr},
  {"Copy", S::Copy, 0, B::None, cBlue, nullptr},
  {"Paste", S::Clipboard, 0, B::None, cBrown, nullptr},
  {"PasteSpecial", S::Clipboard, 0, B::Star, cBrown, nullptr},
  {"Delete", S::Trash, 0, B::None, cRed, nullptr},
  {"SelectAll", S::Square, 1, B::Check, cBlue, nullptr},
  {"SelectNone", S::Square, 1, B::Cross, cGrey, nullptr},
  {"InvertSelection", S::Square, 2, B::None, cPurple, nullptr},
  {"Find", S::Magnifier, 0, B::None, cBlue, nullptr},
  {"FindNext", S::Magnifier, 0, B::Arrow, cBlue, nullptr},
  {"Replace", S::Magnifier, 1, B::None, cOrange, nullptr},
  {"Duplicate", S::Copy, 1, B::Plus, cTeal, nullptr},
  {"Rename", S::Tile, 0, B::None, cInk, "ab"},
  {"Properties", S::List, 1, B::None, cBlue, nullptr},
  {"Settings", S::Gear, 0, B::None, cGrey, nullptr},
  {"Options", S::Slider, 1, B::None, cGrey, nullptr},
  {"Add", S::Plus, 0, B::None, cGreen, nullptr},
  {"Remove", S::Minus, 0, B::None, cRed, nullptr},
  {"MoveUp", S::Arrow, 2, B::None, cBlue, nullptr},
  {"MoveDown", S::Arrow, 3, B::None, cBlue, nullptr},
  {"MoveLeft", S::Arrow, 0, B::None, cBlue, nullptr},
  {"MoveRight", S::Arrow, 1, B::None, cBlue, nullptr},
  {"Refresh", S::Cycle, 1, B::None, cBlue, nullptr},
  // alignment and transformation
  {"AlignLeft", S::Align, 0, B::None, cBlue, nullptr},
  {"AlignCenterHorizontal", S::Align, 1, B::None, cBlue, nullptr},
  {"AlignRight", S::Align, 2, B::None, cBlue, nullptr},
  {"AlignTop", S::Align, 3, B::None, cBlue, nullptr},
  {"AlignCenterVertical", S::Align, 4, B::None, cBlue, nullptr},
  {"AlignBottom", S::Align, 5, B::None, cBlue, nullptr},
  {"DistributeHorizontal", S::Align, 6, B::None, cTeal, nullptr},
  {"DistributeVertical", S::Align, 7, B::None, cTeal, nullptr},
  {"FlipHorizontal", S::Flip, 0, B::None, cPurple, nullptr},
  {"FlipVertical", S::Flip, 1, B::None, cPurple, nullptr},
  {"RotateLeft", S::CurveArrow, 2, B::None, cOrange, nullptr},
  {"RotateRight", S::CurveArrow, 3, B::None, cOrange, nullptr},
  {"Scale", S::Square, 3, B::None, cGreen, nullptr},
  {"Skew", S::Polygon, 1, B::None, cGreen, nullptr},
  {"Transform", S::Square, 4, B::None, cOrange, nullptr},
  {"SnapToGrid", S::Grid, 0, B::Dot, cRed, nullptr},
  // view
  {"ZoomIn", S::Magnifier, 2, B::None, cGreen, nullptr},
  {"ZoomOut", S::Magnifier, 3, B::None, cRed, nullptr},
  {"ZoomFit", S::Magnifier, 4, B::None, cBlue, nullptr},
  {"Zoom100", S::Magnifier, 5, B::None, cInk, nullptr},
  {"ZoomSelection", S::Magnifier, 6, B::None, cPurple, nullptr},
  {"Hand", S::Hand, 0, B::None, cBrown, nullptr},
  {"ShowGrid", S::Grid, 0, B::None, cGrey, nullptr},
  {"ShowGuidelines", S::Guides, 0, B::None, cTeal, nullptr},
  {"ShowMetrics", S::Metrics, 0, B::None, cBlue, nullptr},
  {"ShowNodes", S::Nodes, 0, B::None, cInk, nullptr},
  {"ShowHandles", S::Nodes, 1, B::None, cInk, nullptr},
  {"ShowFill", S::Contour, 1, B::None, cInk, nullptr},
  {"ShowOutline", S::Contour, 0, B::None, cInk, nullptr},
  {"ShowPreview", S::Eye, 0, B::None, cInk, "a"},
  {"ShowBackground", S::Layers, 1, B::None, cGrey, nullptr},
  {"ShowKerning", S::Kerning, 0, B::None, cPurple, nullptr},
  {"ShowAnchors", S::Anchor, 0, B::None, cRed, nullptr},
  {"ShowLayers", S::Layers, 0, B::None, cBlue, nullptr},
  {"ShowRulers", S::Ruler, 0, B::None, cYellow, nullptr},
  {"Measure", S::Ruler, 1, B::None, cOrange, nullptr},
  {"Fullscreen", S::Window, 1, B::None, cInk, nullptr},
  {"Panels", S::Window, 2, B::None, cBlue, nullptr},
  {"LayoutReset", S::Window, 2, B::Arrow, cOrange, nullptr},
  {"ThemeLight", S::Sun, 0, B::None, cYellow, nullptr},
  {"ThemeDark", S::Moon, 0, B::None, cNavy, nullptr},
  {"Bookmark", S::Bookmark, 0, B::None, cRed, nullptr},
  {"Eye", S::Eye, 0, B::None, cInk, nullptr},
  {"EyeClosed", S::EyeClosed, 0, B::None, cInk, nullptr},
  // validation and help
  {"Validate", S::Check, 1, B::None, cGreen, nullptr},
  {"ValidationOk", S::Check, 0, B::None, cGreen, nullptr},
  {"ValidationWarning", S::Warning, 0, B::None, cOrange, nullptr},
  {"ValidationError", S::Error, 0, B::None, cRed, nullptr},
  {"ValidationInfo", S::Info, 0, B::None, cBlue, nullptr},
  {"FixIssue", S::Pencil, 0, B::Check, cGreen, nullptr},
  {"FixAll", S::Pencil, 1, B::Check, cGreen, nullptr},
  {"IgnoreIssue", S::Warning, 0, B::Minus, cGrey, nullptr},
  {"CheckList", S::List, 2, B::None, cGreen, nullptr},
  {"Bug", S::Bug, 0, B::None, cRed, nullptr},
  {"Help", S::Question, 0, B::None, cBlue, nullptr},
  {"About", S::Info, 1, B::None, cNavy, nullptr},
  // path operations and drawing tools
  {"Union", S::BoolOp, 0, B::None, cBlue, nullptr},
  {"Intersection", S::BoolOp, 1, B::None, cBlue, nullptr},
  {"Exclusion", S::BoolOp, 2, B::None, cBlue, nullptr},
  {"Subtraction", S::BoolOp, 3, B::None, cBlue, nullptr},
  {"RemoveOverlap", S::BoolOp, 4, B::None, cGreen, nullptr},
  {"ReverseDirection", S::Cycle, 2, B::None, cPurple, nullptr},
  {"CorrectDirection", S::Cycle, 2, B::Check, cGreen, nullptr},
  {"SetStartPoint", S::Nodes, 6, B::None, cGreen, nullptr},
  {"AddExtremes", S::Nodes, 7, B::Plus, cOrange, nullptr},
  {"AddPoint", S::Nodes, 2, B::Plus, cGreen, nullptr},
  {"DeletePoint", S::Nodes, 2, B::Minus, cRed, nullptr},
  {"ConvertToCurve", S::Nodes, 8, B::None, cBlue, nullptr},
  {"ConvertToLine", S::Nodes, 9, B::None, cBlue, nullptr},
  {"SmoothPoint", S::Nodes, 3, B::None, cGreen, nullptr},
  {"CornerPoint", S::Nodes, 4, B::None, cOrange, nullptr},
  {"OpenContour", S::Nodes, 5, B::None, cRed, nullptr},
  {"CloseContour", S::Contour, 2, B::None, cGreen, nullptr},
  {"Knife", S::Knife, 0, B::None, cGrey, nullptr},
  {"Pen", S::Pen, 0, B::None, cInk, nullptr},
  {"Pencil", S::Pencil, 0, B::None, cOrange, nullptr},
  {"Rectangle", S::Square, 0, B::None, cBlue, nullptr},
  {"Ellipse", S::Circle, 0, B::None, cBlue, nullptr},
  {"Star", S::Star, 0, B::None, cYellow, nullptr},
  {"Polygon", S::Polygon, 0, B::None, cBlue, nullptr},
  {"Stroke", S::Contour, 3, B::None, cPurple, nullptr},
  {"Offset", S::Contour, 4, B::None, cTeal, nullptr},
  {"Simplify", S::Contour, 5, B::None, cGreen, nullptr},
  {"RoundCoordinates", S::Grid, 1, B::None, cOrange, nullptr},
  // glyph types
  {"GlyphEmpty", S::Tile, 1, B::None, cGrey, nullptr},
  {"GlyphSimple", S::Tile, 1, B::None, cBlue, "a"},
  {"GlyphComposite", S::Tile, 1, B::None, cOrange, "\xc3\xa4"},
  {"GlyphHybrid", S::Tile, 1, B::None, cPurple, "\xc3\xa1"},
  {"GlyphBase", S::Tile, 2, B::None, cBlue, "B"},
  {"GlyphLigature", S::Tile, 2, B::None, cGreen, "L"},
  {"GlyphMark", S::Tile, 2, B::None, cRed, "M"},
  {"GlyphComponent", S::Tile, 2, B::None, cOrange, "C"},
  {"GlyphUnassigned", S::Tile, 2, B::None, cGrey, "?"},
  {"GlyphColor", S::Palette, 1, B::None, cPink, nullptr},
  {"GlyphSvg", S::Tile, 3, B::None, cOrange, "S"},
  {"GlyphBitmap", S::Image, 1, B::None, cTeal, nullptr},
  {"GlyphNew", S::Tile, 1, B::Plus, cGreen, "a"},
  {"GlyphDelete", S::Tile, 1, B::Cross, cRed, "a"},
  {"GlyphDecompose", S::BoolOp, 5, B::None, cOrange, nullptr},
  {"GlyphCompose", S::BoolOp, 6, B::None, cOrange, nullptr},
  {"GlyphTag", S::Tag, 0, B::None, cRed, nullptr},
  {"GlyphNote", S::Doc, 2, B::None, cYellow, nullptr},
  {"GlyphLocked", S::Tile, 1, B::Lock, cGrey, "a"},
  {"GlyphUnlocked", S::Unlock, 0, B::None, cGreen, nullptr},
  {"GlyphInterpolated", S::Tile, 4, B::None, cPurple, "a"},
  {"GlyphMaster", S::Tile, 5, B::Star, cNavy, "a"},
  // OpenType layout
  {"FeatureSet", S::Tree, 1, B::None, cNavy, nullptr},
  {"Script", S::Globe, 0, B::None, cBlue, nullptr},
  {"Language", S::Flag, 0, B::None, cRed, nullptr},
  {"Feature", S::Tile, 0, B::None, cGreen, "fi"},
  {"Lookup", S::Tile, 0, B::None, cBlue, "L"},
  {"LookupSingle", S::Tile, 0, B::None, cBlue, "1"},
  {"LookupMultiple", S::Tile, 0, B::None, cBlue, "2"},
  {"LookupAlternate", S::Tile, 0, B::None, cBlue, "3"},
  {"LookupLigature", S::Tile, 0, B::None, cBlue, "4"},
  {"LookupContext", S::Tile, 0, B::None, cBlue, "5"},
  {"LookupChainContext", S::Tile, 0, B::None, cBlue, "6"},
  {"LookupExtension", S::Tile, 0, B::None, cBlue, "7"},
  {"LookupReverseChain", S::Tile, 0, B::None, cBlue, "8"},
  {"LookupSinglePos", S::Tile, 0, B::None, cPurple, "1"},
  {"LookupPairPos", S::Tile, 0, B::None, cPurple, "2"},
  {"LookupCursive", S::Tile, 0, B::None, cPurple, "3"},
  {"LookupMarkToBase", S::Tile, 0, B::None, cPurple, "4"},
  {"LookupMarkToLigature", S::Tile, 0, B::None, cPurple, "5"},
  {"LookupMarkToMark", S::Tile, 0, B::None, cPurple, "6"},
  {"LookupContextPos", S::Tile, 0, B::None, cPurple, "7"},
  {"LookupChainContextPos", S::Tile, 0, B::None, cPurple, "8"},
  {"LookupExtensionPos", S::Tile, 0, B::None, cPurple, "9"},
  {"GlyphClass", S::Code, 1, B::None, cTeal, nullptr},
  {"KerningClass", S::Kerning, 1, B::None, cTeal, nullptr},
  {"Kerning", S::Kerning, 0, B::None, cBlue, nullptr},
  {"Anchor", S::Anchor, 0, B::None, cInk, nullptr},
  {"AnchorClass", S::Anchor, 0, B::Dot, cPurple, nullptr},
  {"FeatureCode", S::Code, 0, B::None, cInk, nullptr},
  {"Compile", S::Gear, 1, B::Check, cGreen, nullptr},
  {"Decompile", S::Code, 0, B::Arrow, cOrange, nullptr},
  {"OpenTypeDesigner", S::Window, 3, B::None, cNavy, "O"},
  {"ShapingPreview", S::Eye, 1, B::None, cTeal, nullptr},
  // variations and layers
  {"Axis", S::Slider, 0, B::None, cBlue, nullptr},
  {"Master", S::Tile, 5, B::None, cNavy, "M"},
  {"Instance", S::Tile, 4, B::None, cTeal, "I"},
  {"AxisValue", S::Slider, 0, B::Dot, cOrange, nullptr},
  {"DesignSpace", S::Grid, 2, B::None, cPurple, nullptr},
  {"Interpolate", S::Slider, 2, B::None, cPurple, nullptr},
  {"VariableFont", S::Slider, 2, B::None, cGreen, "A"},
  {"AddMaster", S::Tile, 5, B::Plus, cNavy, "M"},
  {"RemoveMaster", S::Tile, 5, B::Minus, cNavy, "M"},
  {"AddInstance", S::Tile, 4, B::Plus, cTeal, "I"},
  {"RemoveInstance", S::Tile, 4, B::Minus, cTeal, "I"},
  {"Location", S::Grid, 3, B::None, cRed, nullptr},
  {"Layer", S::Layers, 2, B::None, cOrange, nullptr},
  {"LayerAdd", S::Layers, 2, B::Plus, cOrange, nullptr},
  // media controls
  {"Play", S::Media, 0, B::None, cGreen, nullptr},
  {"Pause", S::Media, 1, B::None, cBlue, nullptr},
  {"Stop", S::Media, 2, B::None, cRed, nullptr},
  {"Record", S::Media, 3, B::None, cRed, nullptr},
  {"First", S::Media, 4, B::None, cInk, nullptr},
  {"Previous", S::Media, 5, B::None, cInk, nullptr},
  {"Next", S::Media, 6, B::None, cInk, nullptr},
  {"Last", S::Media, 7, B::None, cInk, nullptr},
  {"Loop", S::Cycle, 3, B::None, cTeal, nullptr},
  {"Rewind", S::Media, 8, B::None, cInk, nullptr},
  {"FastForward", S::Media, 9, B::None, cInk, nullptr},
  {"Eject", S::Media, 10, B::None, cInk, nullptr},
  // font tools and the rest
  {"Font", S::Letter, 0, B::None, cInk, "A"},
  {"FontInfo", S::Letter, 0, B::Dot, cBlue, "A"},
  {"Names", S::Tile, 6, B::None, cInk, "Aa"},
  {"Metrics", S::Metrics, 1, B::None, cBlue, nullptr},
  {"AutoMetrics", S::Metrics, 1, B::Star, cBlue, nullptr},
  {"AutoKerning", S::Kerning, 0, B::Star, cPurple, nullptr},
  {"AutoAnchors", S::Anchor, 0, B::Star, cRed, nullptr},
  {"Hinting", S::Grid, 4, B::None, cGreen, nullptr},
  {"Trace", S::Image, 2, B::None, cBlue, nullptr},
  {"Image", S::Image, 0, B::None, cGreen, nullptr},
  {"Palette", S::Palette, 0, B::None, cBrown, nullptr},
  {"ColorFill", S::Bucket, 0, B::None, cRed, nullptr},
  {"Guideline", S::Guides, 1, B::None, cTeal, nullptr},
  {"GuidelineAdd", S::Guides, 1, B::Plus, cTeal, nullptr},
  {"Ruler", S::Ruler, 0, B::None, cOrange, nullptr},
  {"Grid", S::Grid, 0, B::None, cBlue, nullptr},
  {"Lock", S::Lock, 0, B::None, cOrange, nullptr},
  {"Unlock", S::Unlock, 0, B::None, cOrange, nullptr},
  {"Link", S::Link, 0, B::None, cBlue, nullptr},
  {"Unlink", S::Unlink, 0, B::None, cRed, nullptr},
  {"Tag", S::Tag, 0, B::None, cOrange, nullptr},
  {"Filter", S::Funnel, 0, B::None, cBlue, nullptr},
  {"Sort", S::Sort, 0, B::None, cBlue, nullptr},
  {"Group", S::Square, 5, B::None, cBlue, nullptr},
  {"Ungroup", S::Square, 6, B::None, cBlue, nullptr},
  {"Tree", S::Tree, 0, B::None, cGreen, nullptr},
  {"List", S::List, 0, B::None, cInk, nullptr},
  {"Table", S::Table, 0, B::None, cBlue, nullptr},
  {"Chart", S::Chart, 0, B::None, cGreen, nullptr},
  {"Statistics", S::Chart, 1, B::None, cPurple, nullptr},
  {"Clipboard", S::Clipboard, 1, B::None, cBrown, nullptr},
  {"Info", S::Info, 0, B::None, cTeal, nullptr},
  {"Developer", S::Code, 2, B::Gear, cInk, nullptr},
};
// clang-format on
static_assert(std::size(kRecipes) == IconCount, "one recipe per icon index");

QColor Lighter(QRgb c, int f = 160) { return QColor::fromRgba(c).lighter(f); }

class TIconPainter {
 public:
  explicit TIconPainter(QPainter& p) : fP(p) {}

  // One parameter type for QRgb constants and Qt::GlobalColor alike (an enum
  // would otherwise convert to a QRgb number).
  void Outline(const QColor& c, double w = 1.0) {
    QPen pen{c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin};
    fP.setPen(pen);
  }
  void NoPen() { fP.setPen(Qt::NoPen); }
  void Fill(const QColor& c) { fP.setBrush(c); }
  void NoFill() { fP.setBrush(Qt::NoBrush); }

  void Line(double x1, double y1, double x2, double y2) { fP.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }
  void Rect(double x, double y, double w, double h) { fP.drawRect(QRectF(x, y, w, h)); }
  void Round(double x, double y, double w, double h, double r = 1.5) { fP.drawRoundedRect(QRectF(x, y, w, h), r, r); }
  void Ellipse(double cx, double cy, double rx, double ry) { fP.drawEllipse(QPointF(cx, cy), rx, ry); }
  void Poly(std::initializer_list<QPointF> pts) { fP.drawPolygon(QPolygonF(QList<QPointF>(pts))); }
  void PolyLine(std::initializer_list<QPointF> pts) { fP.drawPolyline(QPolygonF(QList<QPointF>(pts))); }
  void Path(const QPainterPath& path) { fP.drawPath(path); }

  // Text fitted into a box, as a path so that it scales with the icon.
  void Text(const QString& text, const QRectF& box, const QColor& c, bool bold = true) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(bold);
    font.setPixelSize(100);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF r = path.boundingRect();
    if (r.isEmpty()) return;
    const double scale = std::min(box.width() / r.width(), box.height() / r.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(scale, scale);
    t.translate(-r.center().x(), -r.center().y());
    fP.save();
    fP.setPen(Qt::NoPen);
    fP.setBrush(c);
    fP.drawPath(t.map(path));
    fP.restore();
  }

  void Arrow(double x1, double y1, double x2, double y2, const QColor& c, double w = 1.6) {
    Outline(c, w);
    Line(x1, y1, x2, y2);
    const double a = std::atan2(y2 - y1, x2 - x1);
    const double h = 3.2;
    const QPointF tip(x2, y2);
    const QPointF l(x2 - h * std::cos(a - 0.6), y2 - h * std::sin(a - 0.6));
    const QPointF r(x2 - h * std::cos(a + 0.6), y2 - h * std::sin(a + 0.6));
    PolyLine({l, tip, r});
  }

  // An arc of a circle with an arrow head at its end; angles in degrees, clockwise positive.
  void ArcArrow(double cx, double cy, double rad, double from, double span, const QColor& c, double w = 1.6) {
    Outline(c, w);
    NoFill();
    QPainterPath path;
    const QRectF box(cx - rad, cy - rad, 2 * rad, 2 * rad);
    path.arcMoveTo(box, -from);
    path.arcTo(box, -from, -span);
    Path(path);
    const double end = (from + span) * M_PI / 180.0;
    const QPointF tip(cx + rad * std::cos(end), cy + rad * std::sin(end));
    const double dir = end + (span > 0 ? M_PI / 2 : -M_PI / 2);
    const double h = 3.0;
    PolyLine({QPointF(tip.x() - h * std::cos(dir - 0.7), tip.y() - h * std::sin(dir - 0.7)), tip,
              QPointF(tip.x() - h * std::cos(dir + 0.7), tip.y() - h * std::sin(dir + 0.7))});
  }

  void Shape(const TRecipe& r);
  void Badge(B b);

 private:
  QPainter& fP;
};

void TIconPainter::Shape(const TRecipe& r) {
  const QRgb c = r.Color;
  const QColor light = Lighter(c);
  const int v = r.Variant;
  const QString text = r.Text ? QString::fromUtf8(r.Text) : QString();
  switch (r.Shape) {
    case S::Doc: {
      Outline(cInk);
      Fill(v == 2 ? QColor::fromRgba(cYellow).lighter(130) : QColor(Qt::white));
      Poly({{3, 1.5}, {10, 1.5}, {13, 4.5}, {13, 14.5}, {3, 14.5}});
      NoFill();
      PolyLine({{10, 1.5}, {10, 4.5}, {13, 4.5}});
      if (!text.isEmpty())
        Text(text, QRectF(4.5, 5.5, 7, 7.5), QColor::fromRgba(c));
      else if (v == 2)
        for (double y : {7.0, 9.5, 12.0}) Line(5, y, 11, y);
      else {
        Outline(c);
        for (double y : {7.0, 9.5, 12.0}) Line(5, y, 11, y);
      }
      break;
    }
    case S::Folder: {
      Outline(cInk);
      Fill(QColor::fromRgba(c).darker(110));
      Poly({{1.5, 3}, {6, 3}, {7.5, 4.5}, {14.5, 4.5}, {14.5, 13.5}, {1.5, 13.5}});
      Fill(QColor::fromRgba(c));
      Poly({{1.5, 13.5}, {3.5, 7}, {15.5, 7}, {13.5, 13.5}});
      if (!text.isEmpty()) Text(text, QRectF(6.5, 8, 5, 4.5), QColor::fromRgba(cInk));
      break;
    }
    case S::Disk: {
      auto disk = [&](double dx, double dy) {
        Outline(cInk);
        Fill(QColor::fromRgba(c));
        Poly({{1.5 + dx, 1.5 + dy}, {12 + dx, 1.5 + dy}, {14.5 + dx, 4 + dy}, {14.5 + dx, 14.5 + dy},
              {1.5 + dx, 14.5 + dy}});
        Fill(Qt::white);
        Rect(4 + dx, 1.5 + dy, 7, 4.5);
        Fill(light);
        Rect(3.5 + dx, 9 + dy, 9, 5.5);
      };
      if (v == 1) {
        fP.save();
        fP.scale(0.8, 0.8);
        disk(4, 0);
        disk(0, 4);
        fP.restore();
      } else {
        disk(0, 0);
      }
      break;
    }
    case S::Printer:
      Outline(cInk);
      Fill(Qt::white);
      Rect(4, 1.5, 8, 4);
      Fill(QColor::fromRgba(c));
      Round(1.5, 5.5, 13, 6, 1);
      Fill(Qt::white);
      Rect(4, 9.5, 8, 5);
      Outline(cInk, 0.8);
      Line(5.5, 11.5, 10.5, 11.5);
      Line(5.5, 13, 9, 13);
      break;
    case S::Cross:
      Outline(c, 2.4);
      Line(3.5, 3.5, 12.5, 12.5);
      Line(12.5, 3.5, 3.5, 12.5);
      break;
    case S::Plus:
      Outline(c, 2.6);
      Line(8, 2.5, 8, 13.5);
      Line(2.5, 8, 13.5, 8);
      break;
    case S::Minus:
      Outline(c, 2.6);
      Line(2.5, 8, 13.5, 8);
      break;
    case S::Check:
      if (v == 1) {
        Outline(cInk);
        Fill(light);
        Ellipse(8, 8, 6.5, 6.5);
      }
      Outline(c, 2.4);
      NoFill();
      PolyLine({{3, 8.5}, {6.5, 12}, {13, 4}});
      break;
    case S::Arrow: {
      const double pts[4][4] = {{13, 8, 3, 8}, {3, 8, 13, 8}, {8, 13, 8, 3}, {8, 3, 8, 13}};
      Arrow(pts[v][0], pts[v][1], pts[v][2], pts[v][3], c, 2.2);
      break;
    }
    case S::CurveArrow:
      if (v == 0)
        ArcArrow(8, 9, 5, -20, -200, c);
      else if (v == 1)
        ArcArrow(8, 9, 5, 200, 200, c);
      else if (v == 2) {
        Outline(cGrey, 0.8);
        Fill(Lighter(cGrey, 170));
        Rect(5, 5, 6, 6);
        ArcArrow(8, 8, 6.5, 0, -270, c, 1.4);
      } else {
        Outline(cGrey, 0.8);
        Fill(Lighter(cGrey, 170));
        Rect(5, 5, 6, 6);
        ArcArrow(8, 8, 6.5, 180, 270, c, 1.4);
      }
      break;
    case S::Cycle:
      if (v == 2) {
        ArcArrow(8, 8, 5.5, 200, 140, c);
        ArcArrow(8, 8, 5.5, 20, 140, c);
      } else if (v == 3) {
        Outline(c, 1.6);
        NoFill();
        Round(2, 4.5, 12, 7, 3.5);
        Arrow(9, 4.5, 11, 4.5, c);
      } else {
        ArcArrow(8, 8, 5.5, 120, v == 0 ? 300 : 280, c);
        if (v == 0) {
          Outline(c, 1.2);
          Fill(light);
          Ellipse(8, 8, 1.5, 1.5);
        }
      }
      break;
    case S::Scissors:
      Outline(cInk, 1.2);
      NoFill();
      Line(4, 1.5, 10.5, 10.5);
      Line(12, 1.5, 5.5, 10.5);
      Fill(QColor::fromRgba(c));
      Ellipse(4.5, 12.5, 2.2, 2.2);
      Ellipse(11.5, 12.5, 2.2, 2.2);
      break;
    case S::Copy:
      Outline(cInk);
      Fill(Qt::white);
      Rect(2, 1.5, 8, 10);
      Fill(v == 1 ? light : QColor(Qt::white));
      Rect(6, 4.5, 8, 10);
      Outline(c);
      for (double y : {7.5, 10.0, 12.5}) Line(7.5, y, 12.5, y);
      break;
    case S::Clipboard:
      Outline(cInk);
      Fill(QColor::fromRgba(c));
      Round(2.5, 2.5, 11, 12.5, 1);
      Fill(Qt::white);
      Rect(4.5, 4.5, 7, 9);
      Fill(Lighter(cGrey, 150));
      Round(5.5, 1.2, 5, 2.6, 0.8);
      if (v == 1) {
        Outline(c, 1.0);
        for (double y : {6.5, 8.5, 10.5}) Line(5.5, y, 10.5, y);
      }
      break;
    case S::Trash:
      Outline(cInk);
      Fill(light);
      Poly({{3.5, 4.5}, {12.5, 4.5}, {11.5, 14.5}, {4.5, 14.5}});
      Line(2, 4, 14, 4);
      Rect(6, 1.8, 4, 2.2);
      Outline(c, 1.0);
      for (double x : {6.5, 8.0, 9.5}) Line(x, 6.5, x, 12.5);
      break;
    case S::Magnifier: {
      Outline(cInk, 2.2);
      Line(10, 10, 14.5, 14.5);
      Outline(cInk, 1.2);
      Fill(QColor(255, 255, 255, 220));
      Ellipse(6.5, 6.5, 4.8, 4.8);
      Outline(c, 1.4);
      switch (v) {
        case 1: Arrow(4, 6.5, 9, 6.5, c, 1.2); break;
        case 2: Line(4, 6.5, 9, 6.5); Line(6.5, 4, 6.5, 9); break;
        case 3: Line(4, 6.5, 9, 6.5); break;
        case 4: NoFill(); Rect(4, 4.5, 5, 4); break;
        case 5: Text(QStringLiteral("1"), QRectF(4.8, 3.8, 3.4, 5.4), QColor::fromRgba(c)); break;
        case 6: fP.setPen(QPen(QColor::fromRgba(c), 0.9, Qt::DotLine)); NoFill(); Rect(4, 4, 5, 5); break;
        default: break;
      }
      break;
    }
    case S::Gear: {
      QPainterPath gear;
      for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        QPainterPath tooth;
        QTransform t;
        t.translate(8, 8);
        t.rotateRadians(a);
        tooth.addRect(QRectF(-1.4, -7, 2.8, 3));
        gear.addPath(t.map(tooth));
      }
      QPainterPath body;
      body.addEllipse(QPointF(8, 8), 5, 5);
      gear = gear.united(body);
      QPainterPath hole;
      hole.addEllipse(QPointF(8, 8), 2, 2);
      gear = gear.subtracted(hole);
      Outline(cInk, 0.8);
      Fill(v == 1 ? light : QColor::fromRgba(c));
      Path(gear);
      break;
    }
    case S::Pencil: {
      fP.save();
      fP.translate(8, 8);
      fP.rotate(45);
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(v == 1 ? cYellow : c));
      Rect(-2, -7, 4, 10);
      Fill(QColor(240, 210, 170));
      Poly({{-2, 3}, {2, 3}, {0, 7}});
      Fill(QColor::fromRgba(cPink));
      Rect(-2, -7.5, 4, 1.8);
      fP.restore();
      if (v == 1) {
        Outline(c, 1.0);
        Line(1.5, 14.5, 6, 14.5);
      }
      break;
    }
    case S::Pen:
      Outline(cInk);
      Fill(QColor::fromRgba(c));
      Poly({{8, 1.5}, {12.5, 8}, {10, 14}, {6, 14}, {3.5, 8}});
      Fill(Qt::white);
      Ellipse(8, 8.5, 1.2, 1.2);
      Line(8, 1.5, 8, 7.3);
      break;
    case S::Knife:
      Outline(cInk);
      Fill(Lighter(cGrey, 140));
      Poly({{2, 14}, {12, 2.5}, {13.5, 4}, {6, 13}});
      Fill(QColor::fromRgba(cBrown));
      Poly({{2, 14}, {4.5, 11.2}, {6, 13}, {3.5, 15}});
      break;
    case S::Align: {
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(c));
      auto bar = [&](double x, double y, double w, double h) { Rect(x, y, w, h); };
      switch (v) {
        case 0: bar(3, 3, 10, 3.5); bar(3, 9.5, 6, 3.5); Outline(cInk, 1.2); Line(2, 1, 2, 15); break;
        case 1: bar(3, 3, 10, 3.5); bar(5, 9.5, 6, 3.5); Outline(cInk, 1.0); Line(8, 1, 8, 15); break;
        case 2: bar(3, 3, 10, 3.5); bar(7, 9.5, 6, 3.5); Outline(cInk, 1.2); Line(14, 1, 14, 15); break;
        case 3: bar(3, 3, 3.5, 10); bar(9.5, 3, 3.5, 6); Outline(cInk, 1.2); Line(1, 2, 15, 2); break;
        case 4: bar(3, 3, 3.5, 10); bar(9.5, 5, 3.5, 6); Outline(cInk, 1.0); Line(1, 8, 15, 8); break;
        case 5: bar(3, 3, 3.5, 10); bar(9.5, 7, 3.5, 6); Outline(cInk, 1.2); Line(1, 14, 15, 14); break;
        case 6: bar(1.5, 4, 3, 8); bar(6.5, 4, 3, 8); bar(11.5, 4, 3, 8); break;
        default: bar(4, 1.5, 8, 3); bar(4, 6.5, 8, 3); bar(4, 11.5, 8, 3); break;
      }
      break;
    }
    case S::Flip:
      Outline(cInk, 0.8);
      if (v == 0) {
        Fill(QColor::fromRgba(c));
        Poly({{7, 3}, {7, 13}, {1.5, 13}});
        Fill(light);
        Poly({{9, 3}, {9, 13}, {14.5, 13}});
        fP.setPen(QPen(QColor::fromRgba(cInk), 0.8, Qt::DashLine));
        Line(8, 1, 8, 15);
      } else {
        Fill(QColor::fromRgba(c));
        Poly({{3, 7}, {13, 7}, {13, 1.5}});
        Fill(light);
        Poly({{3, 9}, {13, 9}, {13, 14.5}});
        fP.setPen(QPen(QColor::fromRgba(cInk), 0.8, Qt::DashLine));
        Line(1, 8, 15, 8);
      }
      break;
    case S::Square:
      switch (v) {
        case 0: Outline(cInk); Fill(QColor::fromRgba(c)); Rect(2.5, 3.5, 11, 9); break;
        case 1:
          fP.setPen(QPen(QColor::fromRgba(cInk), 1.0, Qt::DashLine));
          Fill(light);
          Rect(2, 2, 12, 12);
          break;
        case 2:
          fP.setPen(QPen(QColor::fromRgba(cInk), 1.0, Qt::DashLine));
          Fill(Qt::white);
          Rect(2, 2, 12, 12);
          NoPen();
          Fill(QColor::fromRgba(c));
          Rect(2.5, 2.5, 5.5, 5.5);
          Rect(8, 8, 5.5, 5.5);
          break;
        case 3:
          Outline(cInk, 0.8);
          Fill(light);
          Rect(1.5, 6.5, 8, 8);
          Arrow(6, 10, 13.5, 2.5, c, 1.6);
          break;
        case 4:
          Outline(cInk, 0.8);
          Fill(light);
          Rect(3, 3, 10, 10);
          Fill(QColor::fromRgba(c));
          for (QPointF p : {QPointF(3, 3), QPointF(13, 3), QPointF(3, 13), QPointF(13, 13), QPointF(8, 3),
                            QPointF(8, 13), QPointF(3, 8), QPointF(13, 8)})
            Rect(p.x() - 1.2, p.y() - 1.2, 2.4, 2.4);
          break;
        case 5:
          Outline(cInk, 0.8);
          Fill(QColor::fromRgba(c));
          Rect(2, 2, 7, 7);
          Fill(light);
          Rect(7, 7, 7, 7);
          fP.setPen(QPen(QColor::fromRgba(cInk), 0.8, Qt::DashLine));
          NoFill();
          Rect(1, 1, 14, 14);
          break;
        default:
          Outline(cInk, 0.8);
          Fill(QColor::fromRgba(c));
          Rect(1.5, 1.5, 6, 6);
          Fill(light);
          Rect(8.5, 8.5, 6, 6);
          break;
      }
      break;
    case S::Circle:
      Outline(cInk);
      Fill(QColor::fromRgba(c));
      Ellipse(8, 8, 6.5, 5);
      break;
    case S::Star: {
      QPolygonF star;
      for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rad = i % 2 ? 2.9 : 7;
        star << QPointF(8 + rad * std::cos(a), 8.5 + rad * std::sin(a));
      }
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(c));
      fP.drawPolygon(star);
      break;
    }
    case S::Polygon:
      Outline(cInk);
      Fill(QColor::fromRgba(c));
      if (v == 1)
        Poly({{5, 3}, {15, 3}, {11, 13}, {1, 13}});
      else
        Poly({{8, 1.5}, {14.5, 6}, {12, 14}, {4, 14}, {1.5, 6}});
      break;
    case S::Contour: {
      QPainterPath path;
      path.moveTo(3, 13);
      path.cubicTo(1, 6, 5, 1.5, 9, 2.5);
      path.cubicTo(14, 4, 15, 10, 11, 13.5);
      if (v != 2) path.closeSubpath();
      switch (v) {
        case 0: Outline(cInk, 1.4); NoFill(); Path(path); break;
        case 1: Outline(cInk, 0.8); Fill(QColor::fromRgba(c)); Path(path); break;
        case 2:
          Outline(cInk, 1.4);
          NoFill();
          Path(path);
          fP.setPen(QPen(QColor::fromRgba(c), 1.4, Qt::DotLine));
          Line(3, 13, 11, 13.5);
          break;
        case 3: Outline(c, 3.2); NoFill(); Path(path); Outline(Qt::white, 1.0); Path(path); break;
        case 4:
          Outline(cInk, 1.0);
          NoFill();
          Path(path);
          fP.setPen(QPen(QColor::fromRgba(c), 1.0, Qt::DashLine));
          fP.save();
          fP.translate(8, 8);
          fP.scale(0.6, 0.6);
          fP.translate(-8, -8);
          Path(path);
          fP.restore();
          break;
        default: {
          Outline(cGrey, 0.8);
          NoFill();
          PolyLine({{3, 13}, {2, 8}, {3.5, 4.5}, {6, 2.5}, {9, 2.5}, {12, 4}, {14, 8}, {13, 12}, {11, 13.5}});
          Outline(c, 1.4);
          Path(path);
          break;
        }
      }
      break;
    }
    case S::BoolOp: {
      QPainterPath a, b;
      a.addEllipse(QPointF(6, 7), 4.5, 4.5);
      b.addEllipse(QPointF(10, 9), 4.5, 4.5);
      const QColor fill = QColor::fromRgba(c);
      if (v <= 3) {
        Outline(cInk, 0.6);
        NoFill();
        Path(a);
        Path(b);
        NoPen();
        Fill(fill);
        const QPainterPath result = v == 0 ? a.united(b) : v == 1 ? a.intersected(b)
                                   : v == 2 ? a.united(b).subtracted(a.intersected(b)) : a.subtracted(b);
        Path(result);
      } else if (v == 4) {
        Outline(cInk, 0.8);
        Fill(fill);
        Path(a.united(b));
        fP.setPen(QPen(QColor::fromRgba(cRed), 0.8, Qt::DotLine));
        NoFill();
        Path(a.intersected(b));
      } else {
        Outline(cInk, 0.8);
        Fill(fill);
        Rect(1.5, 6, 6, 8.5);
        Fill(light);
        Ellipse(11.5, 4, 2.5, 2.5);
        Arrow(v == 5 ? 6 : 10, v == 5 ? 4 : 8, v == 5 ? 9.5 : 7.5, v == 5 ? 7.5 : 11, cInk, 1.0);
      }
      break;
    }
    case S::Nodes: {
      auto node = [&](double x, double y, bool on, bool selected) {
        Outline(cInk, 0.8);
        Fill(selected ? QColor::fromRgba(c) : QColor(Qt::white));
        if (on)
          Rect(x - 1.6, y - 1.6, 3.2, 3.2);
        else
          Ellipse(x, y, 1.5, 1.5);
      };
      QPainterPath curve;
      curve.moveTo(2.5, 13);
      curve.cubicTo(3, 5, 13, 5, 13.5, 13);
      Outline(cGrey, 1.0);
      NoFill();
      switch (v) {
        case 0: Path(curve); node(2.5, 13, true, false); node(8, 7, true, true); node(13.5, 13, true, false); break;
        case 1:
          Path(curve);
          Outline(cGrey, 0.6);
          Line(2.5, 13, 3, 5);
          Line(13.5, 13, 13, 5);
          node(2.5, 13, true, false); node(13.5, 13, true, false); node(3, 5, false, true); node(13, 5, false, true);
          break;
        case 2: Path(curve); node(8, 7, true, true); break;
        case 3:
          Path(curve);
          Outline(cGrey, 0.6);
          Line(3, 7, 13, 7);
          Outline(cInk, 0.8);
          Fill(QColor::fromRgba(c));
          Ellipse(8, 7, 2, 2);
          break;
        case 4:
          PolyLine({{2, 13}, {8, 3}, {14, 13}});
          Outline(cInk, 0.8);
          Fill(QColor::fromRgba(c));
          Poly({{8, 1}, {10.2, 3.2}, {8, 5.4}, {5.8, 3.2}});
          break;
        case 5:
          Path(curve);
          node(2.5, 13, true, true);
          node(13.5, 13, true, true);
          break;
        case 6:
          Path(curve);
          Outline(cInk, 0.8);
          Fill(QColor::fromRgba(c));
          Poly({{1, 10}, {5, 13}, {1, 16}});
          break;
        case 7:
          Path(curve);
          node(8, 7, true, true);
          node(2.7, 10, true, false);
          node(13.3, 10, true, false);
          break;
        case 8:
          Outline(c, 1.4);
          Path(curve);
          node(2.5, 13, true, false);
          node(13.5, 13, true, false);
          break;
        default:
          Outline(c, 1.4);
          Line(2.5, 13, 13.5, 5);
          node(2.5, 13, true, false);
          node(13.5, 5, true, false);
          break;
      }
      break;
    }
    case S::Grid:
      Outline(v == 0 ? QColor::fromRgba(c) : v == 1 ? QColor::fromRgba(cGrey) : QColor::fromRgba(cInk), 0.6);
      NoFill();
      for (double x = 2; x <= 14; x += 3) Line(x, 2, x, 14);
      for (double y = 2; y <= 14; y += 3) Line(2, y, 14, y);
      if (v == 1) {
        Outline(c, 1.0);
        Fill(QColor::fromRgba(c));
        Ellipse(8, 8, 1.6, 1.6);
        Ellipse(5, 11, 1.6, 1.6);
      } else if (v == 2) {
        Outline(c, 1.4);
        Line(2, 14, 14, 14);
        Line(2, 14, 2, 2);
        Fill(QColor::fromRgba(c));
        Ellipse(11, 5, 1.6, 1.6);
      } else if (v == 3) {
        Outline(cInk, 0.8);
        Fill(QColor::fromRgba(c));
        QPainterPath pin;
        pin.moveTo(8, 14.5);
        pin.cubicTo(3, 8, 4, 2.5, 8, 2.5);
        pin.cubicTo(12, 2.5, 13, 8, 8, 14.5);
        Path(pin);
      } else if (v == 4) {
        Outline(c, 1.6);
        NoFill();
        PolyLine({{5, 14}, {5, 5}, {11, 5}, {11, 14}});
      }
      break;
    case S::Guides:
      Outline(c, 1.2);
      if (v == 0) {
        Line(1, 5, 15, 5);
        Line(1, 11, 15, 11);
        Line(5, 1, 5, 15);
      } else {
        Line(1, 14, 14, 1);
        Outline(cInk, 0.8);
        Fill(Qt::white);
        Ellipse(7.5, 7.5, 1.8, 1.8);
      }
      break;
    case S::Eye:
    case S::EyeClosed: {
      QPainterPath eye;
      eye.moveTo(1, 8);
      eye.quadTo(8, 1, 15, 8);
      eye.quadTo(8, 15, 1, 8);
      Outline(cInk, 1.0);
      Fill(Qt::white);
      if (r.Shape == S::EyeClosed) {
        NoFill();
        QPainterPath lid;
        lid.moveTo(1, 8);
        lid.quadTo(8, 14, 15, 8);
        Path(lid);
        for (double x : {4.0, 8.0, 12.0}) Line(x, 10.5, x - (x - 8) * 0.15, 13);
        break;
      }
      Path(eye);
      Fill(v == 1 ? QColor::fromRgba(c) : QColor::fromRgba(cBlue));
      Ellipse(8, 8, 2.8, 2.8);
      Fill(QColor::fromRgba(cInk));
      NoPen();
      Ellipse(8, 8, 1.2, 1.2);
      if (!text.isEmpty()) Text(text, QRectF(11, 10, 5, 5.5), QColor::fromRgba(c));
      break;
    }
    case S::Warning:
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(c));
      Poly({{8, 1.5}, {15, 14}, {1, 14}});
      Outline(cInk, 1.8);
      Line(8, 6, 8, 9.5);
      Line(8, 11.8, 8, 12);
      break;
    case S::Error:
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(c));
      Ellipse(8, 8, 6.8, 6.8);
      Outline(Qt::white, 2);
      Line(5.3, 5.3, 10.7, 10.7);
      Line(10.7, 5.3, 5.3, 10.7);
      break;
    case S::Info:
      Outline(cInk, 0.8);
      Fill(v == 1 ? QColor::fromRgba(c) : light);
      Ellipse(8, 8, 6.8, 6.8);
      Text(QStringLiteral("i"), QRectF(6, 3, 4, 10), v == 1 ? QColor(Qt::white) : QColor::fromRgba(cInk));
      break;
    case S::Question:
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(c));
      Ellipse(8, 8, 6.8, 6.8);
      Text(QStringLiteral("?"), QRectF(5, 3, 6, 10), Qt::white);
      break;
    case S::Bug:
      Outline(cInk, 1.0);
      for (double y : {6.0, 9.0, 12.0}) {
        Line(2, y - 1, 13.5, y + 1);
        Line(14, y - 1, 2.5, y + 1);
      }
      Fill(QColor::fromRgba(c));
      Ellipse(8, 9.5, 4, 5);
      Fill(QColor::fromRgba(cInk));
      Ellipse(8, 3.8, 2.4, 2);
      break;
    case S::Media: {
      Outline(cInk, 0.6);
      Fill(QColor::fromRgba(c));
      switch (v) {
        case 0: Poly({{4, 2}, {14, 8}, {4, 14}}); break;
        case 1: Rect(3.5, 2.5, 3.5, 11); Rect(9, 2.5, 3.5, 11); break;
        case 2: Rect(3, 3, 10, 10); break;
        case 3: Ellipse(8, 8, 5.5, 5.5); break;
        case 4: Rect(2.5, 3, 2, 10); Poly({{13.5, 3}, {13.5, 13}, {5, 8}}); break;
        case 5: Poly({{12, 3}, {12, 13}, {4, 8}}); break;
        case 6: Poly({{4, 3}, {4, 13}, {12, 8}}); break;
        case 7: Rect(11.5, 3, 2, 10); Poly({{2.5, 3}, {2.5, 13}, {11, 8}}); break;
        case 8: Poly({{8, 3}, {8, 13}, {1.5, 8}}); Poly({{14.5, 3}, {14.5, 13}, {8, 8}}); break;
        case 9: Poly({{1.5, 3}, {1.5, 13}, {8, 8}}); Poly({{8, 3}, {8, 13}, {14.5, 8}}); break;
        default: Poly({{8, 2.5}, {14, 9}, {2, 9}}); Rect(2, 11, 12, 2.5); break;
      }
      break;
    }
    case S::Lock:
    case S::Unlock: {
      Outline(cInk, 1.6);
      NoFill();
      QPainterPath shackle;
      if (r.Shape == S::Lock) {
        shackle.moveTo(5, 7);
        shackle.lineTo(5, 5);
        shackle.arcTo(QRectF(5, 1.5, 6, 6), 180, -180);
        shackle.lineTo(11, 7);
      } else {
        shackle.moveTo(5, 7);
        shackle.lineTo(5, 4);
        shackle.arcTo(QRectF(5, 0.5, 6, 6), 180, -180);
      }
      Path(shackle);
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(c));
      Round(3, 7, 10, 7.5, 1);
      Fill(QColor::fromRgba(cInk));
      Ellipse(8, 10.5, 1, 1);
      break;
    }
    case S::Link:
    case S::Unlink:
      Outline(c, 1.8);
      NoFill();
      if (r.Shape == S::Link) {
        fP.save();
        fP.translate(8, 8);
        fP.rotate(-45);
        Round(-7, -2.5, 8, 5, 2.5);
        Round(-1, -2.5, 8, 5, 2.5);
        fP.restore();
      } else {
        fP.save();
        fP.translate(8, 8);
        fP.rotate(-45);
        Round(-8, -2.5, 6.5, 5, 2.5);
        Round(1.5, -2.5, 6.5, 5, 2.5);
        fP.restore();
        Outline(cInk, 1.0);
        Line(6, 3, 6.5, 5);
        Line(10, 13, 9.5, 11);
      }
      break;
    case S::Tag:
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(c));
      Poly({{1.5, 8}, {6, 3}, {14.5, 3}, {14.5, 13}, {6, 13}});
      Fill(Qt::white);
      Ellipse(5.5, 8, 1.3, 1.3);
      break;
    case S::Funnel:
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(c));
      Poly({{1.5, 2}, {14.5, 2}, {9.5, 8}, {9.5, 14}, {6.5, 12.5}, {6.5, 8}});
      break;
    case S::Sort:
      Arrow(4.5, 14, 4.5, 2, c, 1.4);
      Text(QStringLiteral("A"), QRectF(8.5, 1, 6, 6), QColor::fromRgba(cInk));
      Text(QStringLiteral("Z"), QRectF(8.5, 9, 6, 6), QColor::fromRgba(cInk));
      break;
    case S::Tree:
      Outline(cInk, 0.8);
      NoFill();
      PolyLine({{4, 4}, {4, 12}, {8, 12}});
      Line(4, 8, 8, 8);
      Fill(QColor::fromRgba(c));
      Rect(1.5, 1.5, 5, 4);
      Fill(v == 1 ? Lighter(cGreen) : light);
      Rect(8, 6, 6.5, 4);
      Rect(8, 10.5, 6.5, 4);
      break;
    case S::List:
      for (int i = 0; i < 3; ++i) {
        const double y = 3.5 + i * 4.5;
        if (v == 2) {
          Outline(cInk, 0.8);
          Fill(Qt::white);
          Rect(1.5, y - 1.6, 3.2, 3.2);
          Outline(c, 1.2);
          NoFill();
          PolyLine({{2, y}, {3, y + 1}, {4.5, y - 1.2}});
        } else {
          Outline(cInk, 0.6);
          Fill(v == 1 ? QColor::fromRgba(c) : QColor::fromRgba(cGrey));
          Rect(1.5, y - 1.3, 2.6, 2.6);
        }
        Outline(v == 1 ? cInk : c, 1.4);
        Line(6.5, y, 14.5, y);
      }
      break;
    case S::Table:
      Outline(cInk, 0.8);
      Fill(Qt::white);
      Rect(1.5, 2.5, 13, 11);
      Fill(QColor::fromRgba(c));
      Rect(1.5, 2.5, 13, 3);
      NoFill();
      Line(1.5, 9.5, 14.5, 9.5);
      Line(6, 2.5, 6, 13.5);
      Line(10.5, 2.5, 10.5, 13.5);
      break;
    case S::Chart:
      Outline(cInk, 0.8);
      if (v == 0) {
        Fill(QColor::fromRgba(c));
        Rect(2, 9, 3, 5);
        Fill(light);
        Rect(6.5, 5, 3, 9);
        Fill(QColor::fromRgba(cOrange));
        Rect(11, 2, 3, 12);
      } else {
        Fill(QColor::fromRgba(c));
        fP.drawPie(QRectF(1.5, 1.5, 13, 13), 90 * 16, 120 * 16);
        Fill(light);
        fP.drawPie(QRectF(1.5, 1.5, 13, 13), 210 * 16, 150 * 16);
        Fill(QColor::fromRgba(cYellow));
        fP.drawPie(QRectF(1.5, 1.5, 13, 13), 0, 90 * 16);
      }
      Outline(cInk, 1.0);
      Line(1, 14.5, 15, 14.5);
      break;
    case S::Hand: {
      Outline(cInk, 0.8);
      Fill(QColor(245, 215, 180));
      for (int i = 0; i < 4; ++i) Round(3.5 + i * 2.4, 2 + (i == 0 || i == 3 ? 1.5 : 0), 2.2, 8, 1.1);
      Round(3.5, 7, 9.5, 7.5, 2.5);
      Round(1, 8, 4, 2.2, 1.1);
      break;
    }
    case S::Ruler:
      fP.save();
      fP.translate(8, 8);
      fP.rotate(v == 1 ? -45 : 0);
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(c));
      Rect(-7, -3, 14, 6);
      for (int i = 0; i < 7; ++i) Line(-5.5 + i * 1.8, -3, -5.5 + i * 1.8, i % 2 ? -1.5 : 0);
      fP.restore();
      break;
    case S::Layers:
      for (int i = 2; i >= 0; --i) {
        const double y = 4 + i * 3;
        Outline(cInk, 0.8);
        Fill(i == 0 ? QColor::fromRgba(c) : (v == 1 ? Lighter(cGrey, 150) : light));
        Poly({{8, y - 3}, {15, y}, {8, y + 3}, {1, y}});
        if (v == 2 && i == 0) break;
      }
      break;
    case S::Slider:
      if (v == 1) {
        for (int i = 0; i < 3; ++i) {
          const double y = 3.5 + i * 4.5;
          Outline(cInk, 1.0);
          Line(1.5, y, 14.5, y);
          Fill(QColor::fromRgba(c));
          Rect((i == 1 ? 9 : i == 2 ? 3.5 : 6) - 1.2, y - 1.8, 2.4, 3.6);
        }
      } else {
        Outline(cInk, 1.4);
        Line(1.5, 8, 14.5, 8);
        if (v == 2) {
          Fill(QColor::fromRgba(c));
          Ellipse(3, 8, 2, 2);
          Ellipse(13, 8, 2, 2);
          Fill(Qt::white);
          Ellipse(8, 8, 2, 2);
          if (!text.isEmpty()) Text(text, QRectF(5, 0.5, 6, 5), QColor::fromRgba(cInk));
        } else {
          for (double x : {1.5, 14.5}) Line(x, 5.5, x, 10.5);
          Outline(cInk, 0.8);
          Fill(QColor::fromRgba(c));
          Poly({{6.5, 4}, {9.5, 4}, {9.5, 10}, {8, 12}, {6.5, 10}});
        }
      }
      break;
    case S::Image:
      Outline(cInk, 0.8);
      Fill(Qt::white);
      Rect(1.5, 2.5, 13, 11);
      if (v == 1) {
        NoPen();
        Fill(QColor::fromRgba(c));
        for (int y = 0; y < 5; ++y)
          for (int x = 0; x < 6; ++x)
            if ((x + y) % 2 == 0) Rect(2.5 + x * 1.8, 3.5 + y * 1.8, 1.8, 1.8);
      } else {
        Fill(QColor::fromRgba(c));
        Poly({{1.5, 13.5}, {6, 7}, {9, 10.5}, {11, 8.5}, {14.5, 13.5}});
        Fill(QColor::fromRgba(cYellow));
        Ellipse(11.5, 5.5, 1.5, 1.5);
        if (v == 2) {
          Outline(cRed, 1.0);
          NoFill();
          PolyLine({{1.5, 13.5}, {6, 7}, {9, 10.5}, {11, 8.5}, {14.5, 13.5}});
        }
      }
      break;
    case S::Palette: {
      Outline(cInk, 0.8);
      Fill(v == 1 ? QColor(Qt::white) : QColor(240, 220, 190));
      QPainterPath pal;
      pal.addEllipse(QPointF(8, 8), 7, 6);
      QPainterPath hole;
      hole.addEllipse(QPointF(10.5, 11), 1.4, 1.4);
      Path(pal.subtracted(hole));
      const QRgb spots[] = {cRed, cYellow, cGreen, cBlue};
      const QPointF at[] = {{4.5, 7}, {7, 4.3}, {10.5, 4.8}, {12, 8}};
      for (int i = 0; i < 4; ++i) {
        Fill(QColor::fromRgba(spots[i]));
        Ellipse(at[i].x(), at[i].y(), 1.4, 1.4);
      }
      if (v == 1) Text(QStringLiteral("a"), QRectF(4, 8, 4, 5), QColor::fromRgba(c));
      break;
    }
    case S::Bucket: {
      fP.save();
      fP.translate(7, 8);
      fP.rotate(-30);
      Outline(cInk, 0.8);
      Fill(Qt::white);
      Poly({{-4, -4}, {4, -4}, {3, 5}, {-3, 5}});
      fP.restore();
      Outline(cInk, 0.6);
      Fill(QColor::fromRgba(c));
      QPainterPath drop;
      drop.moveTo(13, 9);
      drop.cubicTo(11, 12, 11.5, 14.5, 13, 14.5);
      drop.cubicTo(14.5, 14.5, 15, 12, 13, 9);
      Path(drop);
      break;
    }
    case S::Code:
      Outline(c, 1.6);
      NoFill();
      if (v == 1) {
        PolyLine({{5, 2}, {3.5, 2}, {3.5, 14}, {5, 14}});
        PolyLine({{11, 2}, {12.5, 2}, {12.5, 14}, {11, 14}});
        Text(QStringLiteral("a"), QRectF(5.5, 5, 5, 6), QColor::fromRgba(cInk));
      } else {
        PolyLine({{5, 3.5}, {1.5, 8}, {5, 12.5}});
        PolyLine({{11, 3.5}, {14.5, 8}, {11, 12.5}});
        Outline(v == 2 ? cRed : cGrey, 1.2);
        Line(9.5, 2.5, 6.5, 13.5);
      }
      break;
    case S::Tile: {
      const QColor fill = QColor::fromRgba(c);
      switch (v) {
        case 0:
          Outline(cInk, 0.8);
          Fill(fill);
          Round(1.5, 1.5, 13, 13, 2.5);
          if (!text.isEmpty()) Text(text, QRectF(4, 4, 8, 8), Qt::white);
          break;
        case 1:
          Outline(cGrey, 0.8);
          Fill(Qt::white);
          Rect(2, 1.5, 12, 13);
          fP.setPen(QPen(QColor::fromRgba(cGrey), 0.5, Qt::DotLine));
          Line(2, 11, 14, 11);
          if (!text.isEmpty()) Text(text, QRectF(4, 3, 8, 8), fill);
          break;
        case 2:
          Outline(cInk, 0.8);
          Fill(Qt::white);
          Rect(2, 1.5, 12, 13);
          NoPen();
          Fill(fill);
          Rect(2.5, 2, 11, 4);
          if (!text.isEmpty()) Text(text, QRectF(5, 7, 6, 6.5), QColor::fromRgba(cInk));
          break;
        case 3:
          Outline(cInk, 0.8);
          Fill(light);
          Rect(2, 1.5, 12, 13);
          if (!text.isEmpty()) Text(text, QRectF(4, 3.5, 8, 9), fill);
          break;
        case 4:
          fP.setPen(QPen(fill, 1.0, Qt::DashLine));
          Fill(Qt::white);
          Rect(2, 1.5, 12, 13);
          if (!text.isEmpty()) Text(text, QRectF(4.5, 4, 7, 8), fill);
          break;
        case 5:
          Outline(cInk, 1.0);
          Fill(light);
          Round(1.5, 1.5, 13, 13, 1);
          if (!text.isEmpty()) Text(text, QRectF(4, 4, 8, 8), fill);
          break;
        default:
          Outline(cInk, 0.8);
          Fill(Qt::white);
          Round(1, 3, 14, 10, 1.5);
          if (!text.isEmpty()) Text(text, QRectF(2.5, 4.5, 11, 7), fill);
          break;
      }
      break;
    }
    case S::Letter:
      Text(text, QRectF(2, 1.5, 12, 13), QColor::fromRgba(c));
      break;
    case S::Monitor:
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(cInk));
      Round(1, 1.5, 14, 10, 1);
      Fill(Qt::white);
      Rect(2.5, 3, 11, 7);
      Fill(QColor::fromRgba(cGrey));
      Poly({{6, 11.5}, {10, 11.5}, {11, 14.5}, {5, 14.5}});
      if (!text.isEmpty()) Text(text, QRectF(5, 3.5, 6, 6), QColor::fromRgba(c));
      break;
    case S::Window:
      Outline(cInk, 0.8);
      Fill(Qt::white);
      Rect(1.5, 2, 13, 12);
      Fill(QColor::fromRgba(c));
      Rect(1.5, 2, 13, 3);
      if (v == 1) {
        Arrow(5, 11, 2.5, 13, cInk, 1.0);
        Arrow(11, 8, 13.5, 6, cInk, 1.0);
      } else if (v == 2) {
        Fill(light);
        Rect(1.5, 5, 4, 9);
        Rect(10.5, 5, 4, 9);
      } else if (!text.isEmpty()) {
        Text(text, QRectF(4.5, 6, 7, 7), QColor::fromRgba(c));
      }
      break;
    case S::Book:
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(c));
      Round(2.5, 1.5, 11, 13, 1);
      Fill(Qt::white);
      Rect(4.5, 3.5, 7, 3);
      Outline(Qt::white, 1.2);
      Line(4.5, 12.5, 13, 12.5);
      break;
    case S::Anchor:
      Outline(c, 1.4);
      NoFill();
      Ellipse(8, 3, 1.6, 1.6);
      Line(8, 4.6, 8, 14);
      Line(5, 7, 11, 7);
      fP.drawArc(QRectF(2.5, 6, 11, 8), 200 * 16, 140 * 16);
      break;
    case S::Door:
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(c));
      Rect(3, 1.5, 8, 13);
      Fill(QColor::fromRgba(cYellow));
      Ellipse(9.2, 8, 0.8, 0.8);
      Arrow(9.5, 11.5, 15, 11.5, cRed, 1.4);
      break;
    case S::Clock:
      Outline(cInk, 0.8);
      Fill(Qt::white);
      Ellipse(8, 8, 6.8, 6.8);
      Outline(c, 1.4);
      PolyLine({{8, 3.5}, {8, 8}, {11, 10}});
      break;
    case S::Globe:
      Outline(cInk, 0.8);
      Fill(light);
      Ellipse(8, 8, 6.8, 6.8);
      Outline(c, 0.8);
      NoFill();
      Ellipse(8, 8, 3, 6.8);
      Line(1.2, 8, 14.8, 8);
      Line(2.5, 4.5, 13.5, 4.5);
      Line(2.5, 11.5, 13.5, 11.5);
      break;
    case S::Flag:
      Outline(cInk, 1.2);
      Line(3, 1.5, 3, 15);
      Outline(cInk, 0.6);
      Fill(QColor::fromRgba(c));
      Poly({{3, 2}, {14, 2}, {11.5, 5.5}, {14, 9}, {3, 9}});
      break;
    case S::Sun:
      Outline(cOrange, 1.2);
      for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        Line(8 + 5 * std::cos(a), 8 + 5 * std::sin(a), 8 + 7 * std::cos(a), 8 + 7 * std::sin(a));
      }
      Outline(cInk, 0.6);
      Fill(QColor::fromRgba(c));
      Ellipse(8, 8, 3.5, 3.5);
      break;
    case S::Moon: {
      QPainterPath moon, cut;
      moon.addEllipse(QPointF(8, 8), 6.5, 6.5);
      cut.addEllipse(QPointF(11, 5.5), 5.5, 5.5);
      Outline(cInk, 0.6);
      Fill(QColor::fromRgba(c));
      Path(moon.subtracted(cut));
      break;
    }
    case S::Bookmark:
      Outline(cInk, 0.8);
      Fill(QColor::fromRgba(c));
      Poly({{4, 1.5}, {12, 1.5}, {12, 14.5}, {8, 11}, {4, 14.5}});
      break;
    case S::Metrics:
      Outline(cGrey, 0.6);
      Line(1, 12, 15, 12);
      Line(1, 3, 15, 3);
      Text(QStringLiteral("a"), QRectF(4.5, 5, 7, 7), QColor::fromRgba(cInk));
      Outline(c, 1.2);
      Line(3, 1, 3, 15);
      Line(13, 1, 13, 15);
      if (v == 1) {
        Outline(c, 0.8);
        Line(3, 14, 13, 14);
      }
      break;
    case S::Kerning:
      Text(QStringLiteral("AV"), QRectF(1, 3, 14, 8), QColor::fromRgba(cInk));
      if (v == 1) {
        fP.setPen(QPen(QColor::fromRgba(c), 0.8, Qt::DashLine));
        NoFill();
        Rect(0.8, 2.2, 14.4, 9.6);
      }
      Arrow(10, 14, 6, 14, c, 1.2);
      break;
  }
}

void TIconPainter::Badge(B b) {
  if (b == B::None) return;
  fP.save();
  fP.translate(10, 10);
  fP.scale(6.0 / 16.0, 6.0 / 16.0);
  auto disc = [&](QRgb c) {
    Outline(Qt::white, 2.2);
    Fill(QColor::fromRgba(c));
    Ellipse(8, 8, 7.5, 7.5);
  };
  switch (b) {
    case B::Plus: disc(cGreen); Outline(Qt::white, 3); Line(8, 3.5, 8, 12.5); Line(3.5, 8, 12.5, 8); break;
    case B::Minus: disc(cRed); Outline(Qt::white, 3); Line(3.5, 8, 12.5, 8); break;
    case B::Cross: disc(cRed); Outline(Qt::white, 3); Line(4.5, 4.5, 11.5, 11.5); Line(11.5, 4.5, 4.5, 11.5); break;
    case B::Check: disc(cGreen); Outline(Qt::white, 3); NoFill(); PolyLine({{4, 8.5}, {7, 11.5}, {12, 4.5}}); break;
    case B::Star: {
      QPolygonF star;
      for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rad = i % 2 ? 3.6 : 8.5;
        star << QPointF(8 + rad * std::cos(a), 8.5 + rad * std::sin(a));
      }
      Outline(cInk, 1.5);
      Fill(QColor::fromRgba(cYellow));
      fP.drawPolygon(star);
      break;
    }
    case B::Arrow: disc(cBlue); Arrow(3, 8, 13, 8, Qt::white, 3); break;
    case B::Gear:
      disc(cGrey);
      Outline(Qt::white, 2.5);
      NoFill();
      Ellipse(8, 8, 3.5, 3.5);
      break;
    case B::Magnifier:
      Outline(cInk, 3.5);
      Line(10, 10, 15, 15);
      Outline(cInk, 2);
      Fill(Qt::white);
      Ellipse(7, 7, 5.5, 5.5);
      break;
    case B::Warning:
      Outline(cInk, 1.5);
      Fill(QColor::fromRgba(cOrange));
      Poly({{8, 0.5}, {16, 15}, {0, 15}});
      break;
    case B::Lock:
      Outline(cInk, 2.5);
      NoFill();
      fP.drawArc(QRectF(4, 1, 8, 9), 0, 180 * 16);
      Line(4, 5.5, 4, 8);
      Line(12, 5.5, 12, 8);
      Outline(cInk, 1.5);
      Fill(QColor::fromRgba(cOrange));
      Rect(2, 7, 12, 8.5);
      break;
    case B::Dot: disc(cOrange); break;
    case B::None: break;
  }
  fP.restore();
}

void PrepareCanvas(QPainter& p, int aSize) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.scale(aSize / 16.0, aSize / 16.0);
}

QPixmap NewCanvas(int aSize) {
  QPixmap pixmap(aSize, aSize);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QString IconName(int aIndex) {
  if (aIndex < 0 || aIndex >= IconCount) return QString();
  return QString::fromLatin1(kRecipes[aIndex].Name);
}

QPixmap DrawIcon(int aIndex, int aSize) {
  if (aIndex < 0 || aIndex >= IconCount || aSize <= 0) return QPixmap();
  QPixmap pixmap = NewCanvas(aSize);
  QPainter p(&pixmap);
  PrepareCanvas(p, aSize);
  TIconPainter painter(p);
  painter.Shape(kRecipes[aIndex]);
  painter.Badge(kRecipes[aIndex].Badge);
  return pixmap;
}

QPixmap DrawIndicator(int aIndex, int aSize) {
  if (aIndex < 0 || aIndex >= IndicatorCount || aSize <= 0) return QPixmap();
  QPixmap pixmap = NewCanvas(aSize);
  QPainter p(&pixmap);
  PrepareCanvas(p, aSize);
  TIconPainter d(p);
  // Markers are small: drawn around the centre, leaving a margin.
  switch (aIndex) {
    case inAnchor:
    case inAnchorSelected:
      d.Outline(cInk, 1.0);
      d.Fill(aIndex == inAnchorSelected ? QColor::fromRgba(cRed) : QColor(Qt::white));
      d.Poly({{8, 3}, {13, 8}, {8, 13}, {3, 8}});
      d.Outline(cInk, 0.8);
      d.Line(8, 5, 8, 11);
      d.Line(5, 8, 11, 8);
      break;
    case inPointIssue:
      d.Outline(cInk, 0.6);
      d.Fill(QColor::fromRgba(cRed));
      d.Ellipse(8, 8, 5, 5);
      d.Text(QStringLiteral("!"), QRectF(6.5, 4.5, 3, 7), Qt::white);
      break;
    case inPointWarning:
      d.Outline(cInk, 0.6);
      d.Fill(QColor::fromRgba(cOrange));
      d.Poly({{8, 2.5}, {13.5, 12.5}, {2.5, 12.5}});
      d.Text(QStringLiteral("!"), QRectF(7, 5.5, 2, 5.5), QColor::fromRgba(cInk));
      break;
    case inFirstPoint:
      d.Outline(cInk, 0.6);
      d.Fill(QColor::fromRgba(cGreen));
      d.Poly({{4, 3}, {13, 8}, {4, 13}});
      break;
    case inLastPoint:
      d.Outline(cInk, 0.6);
      d.Fill(QColor::fromRgba(cRed));
      d.Poly({{12, 3}, {3, 8}, {12, 13}});
      break;
    case inOnCurve:
    case inOnCurveSelected:
      d.Outline(cInk, 1.0);
      d.Fill(aIndex == inOnCurveSelected ? QColor::fromRgba(cBlue) : QColor(Qt::white));
      d.Rect(4.5, 4.5, 7, 7);
      break;
    case inOffCurve:
    case inOffCurveSelected:
      d.Outline(cInk, 1.0);
      d.Fill(aIndex == inOffCurveSelected ? QColor::fromRgba(cBlue) : QColor(Qt::white));
      d.Ellipse(8, 8, 3, 3);
      break;
    case inSmooth:
    case inSmoothSelected:
      d.Outline(cInk, 1.0);
      d.Fill(aIndex == inSmoothSelected ? QColor::fromRgba(cGreen) : QColor(Qt::white));
      d.Ellipse(8, 8, 4, 4);
      break;
    case inMetricsHorizontal:
      if (aSize < 24) break;
      d.Outline(cInk, 0.6);
      d.Fill(QColor::fromRgba(cBlue));
      d.Poly({{2, 8}, {6, 4.5}, {6, 11.5}});
      d.Poly({{14, 8}, {10, 4.5}, {10, 11.5}});
      break;
    case inMetricsVertical:
      if (aSize < 24) break;
      d.Outline(cInk, 0.6);
      d.Fill(QColor::fromRgba(cBlue));
      d.Poly({{8, 2}, {4.5, 6}, {11.5, 6}});
      d.Poly({{8, 14}, {4.5, 10}, {11.5, 10}});
      break;
    case inMetricsLock: {
      TRecipe lock{"", S::Lock, 0, B::None, cOrange, nullptr};
      p.translate(3, 3);
      p.scale(10.0 / 16.0, 10.0 / 16.0);
      d.Shape(lock);
      break;
    }
    case inMetricsLinked: {
      TRecipe link{"", S::Link, 0, B::None, cBlue, nullptr};
      p.translate(2, 2);
      p.scale(12.0 / 16.0, 12.0 / 16.0);
      d.Shape(link);
      break;
    }
    default:
      break;
  }
  return pixmap;
}

}  // namespace qm
