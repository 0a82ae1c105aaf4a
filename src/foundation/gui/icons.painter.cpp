/*
 * Parses the icon recipe text once into colours, drawings and entries, and paints an entry at a
 * requested size by replaying its commands on a QPainter. TReader checks each command and fills in
 * left-out numbers, so TPainter can index Args without testing their count. A line that cannot be
 * used is noted as a problem and dropped, and reading goes on. Names of drawings are resolved
 * after the last line, so a drawing may be used above the place where it is defined. Coordinates
 * are in a square of 16 units, which Draw scales to pixels.
 */
#include "foundation/gui/icons.painter.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <utility>

namespace qm {

extern const char kIconRecipesText[];  // icons.recipes.txt, built in by CMake

// Named, not file-local: the book's data (declared in the header) holds these types.
namespace iconbook {

// clang-format off
enum class TOp {
  Pen, StyledPen, NoPen, Fill, NoFill, Line, Rect, Round, Ellipse, Box, Poly, PolyLine, Arrow, ArcArrow, Text,
  Pie, Arc, Star, Rays, Checks, Save, Restore, Translate, Rotate, Scale, Use, MinSize, Path, Combine, MoveTo,
  LineTo, CubicTo, QuadTo, ArcTo, Close, AddEllipse, AddRect, Spokes, Draw
};
// clang-format on

// A colour as written: fixed, or the entry's own, then made lighter or darker.
struct TColorRef {
  bool FromEntry = false;
  QColor Fixed;
  int Lighter = 0;
  int Darker = 0;

  // The factors are percentages as QColor takes them, and 0 means no change. Both can be set:
  // "darker(light,120)" lightens the entry's colour by 160 and then darkens it by 120.
  QColor Resolve(const QColor& aEntry) const {
    QColor c = FromEntry ? aEntry : Fixed;
    if (Lighter) c = c.lighter(Lighter);
    if (Darker) c = c.darker(Darker);
    return c;
  }
};

enum class TCombine { Union, Intersect, Minus };

struct TCommand {
  TOp Op;
  // Numbers in the order they are written, without the colour; for a polygon, x and y by turns.
  // TPainter reads them by position, so a new command needs the same order in both classes.
  std::vector<double> Args;
  TColorRef Color;
  Qt::PenStyle Style = Qt::SolidLine;
  QString Text;  // a text to draw, or a path's name
  bool EntryText = false;
  QString Left, Right;  // the paths a combination takes
  TCombine How = TCombine::Union;
  // Position in TData::Drawings, filled in at the end of Read. It stays -1 when the name is
  // unknown, and TPainter then stops the picture there.
  int Drawing = -1;  // of Use
  // Kept because an unknown drawing is only noticed after the whole text is read, and the problem
  // must still name its line.
  int Line = 0;
};

struct TDrawing {
  QString Name;
  std::vector<TCommand> Commands;
};

struct TEntry {
  QString Name;
  // Left invalid when the entry writes "-" for its colour.
  QColor Color;
  QString Text;
  // Positions and not pointers, as the vector of drawings moves its elements when it grows.
  std::vector<int> Drawings;
};

}  // namespace iconbook

struct TIconBook::TData {
  std::map<QString, QColor> Colors;
  std::vector<iconbook::TDrawing> Drawings;
  // Maps a name to its position in Drawings. Drawings are only appended, so a position once given
  // stays right.
  QHash<QString, int> DrawingIndex;
  // The order of the entries in the text is their index for DrawIcon and DrawMarker.
  std::vector<iconbook::TEntry> Icons, Markers;
};

namespace iconbook {

// The angle is in radians. As y grows downwards, a larger angle turns clockwise and -pi/2 points
// up.
QPointF Polar(double cx, double cy, double r, double a) { return {cx + r * std::cos(a), cy + r * std::sin(a)}; }

// Splits a line at blanks, keeping a quoted text whole (marked by its opening quote).
QStringList Tokens(const QString& aLine) {
  QStringList out;
  int i = 0;
  const int n = aLine.size();
  while (i < n) {
    while (i < n && aLine[i].isSpace()) ++i;
    // "# " starts a comment; "#2A7DE1" is a colour.
    if (i >= n || (aLine[i] == u'#' && (i + 1 == n || aLine[i + 1].isSpace()))) break;
    if (aLine[i] == u'"') {
      // A missing closing quote takes the rest of the line as the text.
      const int end = aLine.indexOf(u'"', i + 1);
      const int stop = end < 0 ? n : end;
      // The opening quote stays on the token so that Command can tell a quoted text from a bare
      // word: "A B" in quotes arrives as one token that begins with a quote.
      out << QStringLiteral("\"") + aLine.mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    const int start = i;
    while (i < n && !aLine[i].isSpace()) ++i;
    out << aLine.mid(start, i - start);
  }
  return out;
}

class TReader {
 public:
  TReader(TIconBook::TData& aData, QStringList& aProblems) : fData(aData), fProblems(aProblems) {}

  void Read(const QString& aText);

 private:
  // Returns nothing, which lets the void methods write "return Problem(...)" to report and leave
  // in one step.
  void Problem(const QString& aWhat) { fProblems << QStringLiteral("line %1: %2").arg(fLine).arg(aWhat); }

  // A number, or sums and products of numbers evaluated as C++ would
  // ("-5.5+2*1.8"): a coordinate computed in a loop keeps its exact value.
  bool Number(const QString& aText, double& aValue);
  bool Numbers(const QStringList& aTokens, int aFrom, int aCount, std::vector<double>& aOut);
  bool Points(const QStringList& aTokens, int aFrom, std::vector<double>& aOut);
  bool Color(const QString& aText, TColorRef& aOut);
  bool PlainColor(const QString& aText, QColor& aOut);
  void Command(const QStringList& t);
  void Entry(const QStringList& t, std::vector<TEntry>& aList);

  TIconBook::TData& fData;
  QStringList& fProblems;
  int fLine = 0;
  // Points into fData.Drawings, whose growth may move the elements. Read resets it at each
  // unindented line and sets it again after adding a drawing, so it is not used across a
  // push_back.
  TDrawing* fCurrent = nullptr;
  std::vector<std::pair<int, QStringList>> fPendingEntries;  // line, tokens: drawings are named later
};

// A small descent parser: factor reads a number, term handles * and /, and the outer loop + and -.
// The lambdas share p and move it on. "-5.5+2*1.8" reads -5.5, then the term 3.6, and gives -1.9.
// Brackets and blanks are not accepted.
bool TReader::Number(const QString& aText, double& aValue) {
  const QByteArray s = aText.toLatin1();
  const char* p = s.constData();
  const char* const end = p + s.size();
  auto factor = [&](double& v) {
    const auto [next, ec] = std::from_chars(p, end, v);
    if (ec != std::errc()) return false;
    p = next;
    return true;
  };
  auto term = [&](double& v) {
    if (!factor(v)) return false;
    while (p < end && (*p == '*' || *p == '/')) {
      const char op = *p++;
      double w = 0;
      if (!factor(w)) return false;
      v = op == '*' ? v * w : v / w;
    }
    return true;
  };
  double v = 0;
  if (!term(v)) return false;
  while (p < end && (*p == '+' || *p == '-')) {
    const char op = *p++;
    double w = 0;
    if (!term(w)) return false;
    v = op == '+' ? v + w : v - w;
  }
  // Characters left over make the whole text invalid, so "3px" is refused instead of read as 3.
  // aValue is written only on success.
  if (p != end) return false;
  aValue = v;
  return true;
}

// Appends to aOut, so Command can call it a second time to add an optional number after the
// required ones.
bool TReader::Numbers(const QStringList& t, int aFrom, int aCount, std::vector<double>& aOut) {
  if (t.size() < aFrom + aCount) {
    Problem(QStringLiteral("%1 wants %2 numbers").arg(t[0]).arg(aCount));
    return false;
  }
  for (int i = aFrom; i < aFrom + aCount; ++i) {
    double v = 0;
    if (!Number(t[i], v)) {
      Problem(QStringLiteral("\"%1\" is not a number").arg(t[i]));
      return false;
    }
    aOut.push_back(v);
  }
  return true;
}

bool TReader::Points(const QStringList& t, int aFrom, std::vector<double>& aOut) {
  for (int i = aFrom; i < t.size(); ++i) {
    // Each half may be a sum or product of its own: "3+1,5" is the point 4, 5.
    const QStringList xy = t[i].split(u',');
    double x = 0, y = 0;
    if (xy.size() != 2 || !Number(xy[0], x) || !Number(xy[1], y)) {
      Problem(QStringLiteral("\"%1\" is not a point x,y").arg(t[i]));
      return false;
    }
    aOut.push_back(x);
    aOut.push_back(y);
  }
  // Four values are two points, the fewest that make a line.
  if (aOut.size() < 4) {
    Problem(QStringLiteral("%1 wants two points or more").arg(t[0]));
    return false;
  }
  return true;
}

bool TReader::PlainColor(const QString& aText, QColor& aOut) {
  if (aText.startsWith(u'#')) {
    bool ok = false;
    const uint v = aText.mid(1).toUInt(&ok, 16);
    // The length includes the #. Six digits get full alpha; with eight the first two are the
    // alpha, so #802A7DE1 has alpha 128.
    if (ok && aText.size() == 7)
      aOut = QColor::fromRgb(0xFF000000u | v);
    else if (ok && aText.size() == 9)
      aOut = QColor::fromRgba(v);
    else
      return false;
    return true;
  }
  // Commands are read at once, so a colour named in one must be defined on an earlier line.
  // Entries wait until the end and see all the colours.
  const auto it = fData.Colors.find(aText);
  if (it == fData.Colors.end()) return false;
  aOut = it->second;
  return true;
}

// c (the entry's colour), light (c lighter by 160 %), a colour's name or
// #RRGGBB / #AARRGGBB, or lighter(<colour>,<percent>) / darker(...).
bool TReader::Color(const QString& aText, TColorRef& aOut) {
  TColorRef r;
  QString base = aText;
  for (const auto& [prefix, percent] :
       {std::pair{QStringLiteral("lighter("), &r.Lighter}, std::pair{QStringLiteral("darker("), &r.Darker}}) {
    if (!aText.startsWith(prefix) || !aText.endsWith(u')')) continue;
    const QStringList parts = aText.mid(prefix.size(), aText.size() - prefix.size() - 1).split(u',');
    bool ok = false;
    // "darker(c,120)" leaves base as "c" and Darker as 120.
    if (parts.size() == 2) *percent = parts[1].toInt(&ok);
    // A percentage that does not read leaves base as the whole text, which then fails as a colour
    // below and is reported there.
    if (!ok) break;
    base = parts[0];
  }
  if (base == QStringLiteral("c")) {
    r.FromEntry = true;
  } else if (base == QStringLiteral("light")) {
    r.FromEntry = true;
    r.Lighter = 160;
  } else if (!PlainColor(base, r.Fixed)) {
    Problem(QStringLiteral("\"%1\" is not a colour").arg(aText));
    return false;
  }
  aOut = r;
  return true;
}

// Turns one indented line into a TCommand. Pens, fills, texts, uses and paths have forms of their
// own; the other words are read by the table, from their count of numbers, colour and optional
// number. The command is added only at the very end, so a faulty line leaves nothing half-read in
// the drawing.
void TReader::Command(const QStringList& t) {
  struct TShape {
    const char* Word;
    TOp Op;
    int Numbers;       // -1: points
    bool Colored;      // a colour after the numbers
    // The code below reads a single optional number, so the entries here are 0 or 1.
    int Optional = 0;  // numbers after the colour (or the numbers) that may be left out
    double Default = 0;
  };
  // clang-format off
  static const TShape kShapes[] = {
      {"nopen", TOp::NoPen, 0, false},       {"nofill", TOp::NoFill, 0, false},
      {"line", TOp::Line, 4, false},         {"rect", TOp::Rect, 4, false},
      {"round", TOp::Round, 4, false, 1, 1.5}, {"ellipse", TOp::Ellipse, 4, false},
      {"box", TOp::Box, 3, false},           {"poly", TOp::Poly, -1, false},
      {"polyline", TOp::PolyLine, -1, false}, {"arrow", TOp::Arrow, 4, true, 1, 1.6},
      {"arcarrow", TOp::ArcArrow, 5, true, 1, 1.6}, {"pie", TOp::Pie, 6, false},
      {"arc", TOp::Arc, 6, false},           {"star", TOp::Star, 5, false},
      {"rays", TOp::Rays, 5, false},         {"checks", TOp::Checks, 5, false},
      {"save", TOp::Save, 0, false},         {"restore", TOp::Restore, 0, false},
      {"translate", TOp::Translate, 2, false}, {"rotate", TOp::Rotate, 1, false},
      {"scale", TOp::Scale, 2, false},       {"minsize", TOp::MinSize, 1, false},
      {"moveto", TOp::MoveTo, 2, false},     {"lineto", TOp::LineTo, 2, false},
      {"cubicto", TOp::CubicTo, 6, false},   {"quadto", TOp::QuadTo, 4, false},
      {"arcto", TOp::ArcTo, 6, false},       {"close", TOp::Close, 0, false},
      {"addellipse", TOp::AddEllipse, 4, false}, {"addrect", TOp::AddRect, 4, false},
      {"spokes", TOp::Spokes, 7, false},
  };
  // clang-format on
  TCommand c{};
  c.Line = fLine;
  const QString& word = t[0];
  if (word == QStringLiteral("pen") || word == QStringLiteral("fill")) {
    c.Op = word == QStringLiteral("pen") ? TOp::Pen : TOp::Fill;
    if (t.size() < 2 || !Color(t[1], c.Color)) {
      // Color has already reported a colour it could not read; only a missing one is still to be
      // reported.
      if (t.size() < 2) Problem(word + QStringLiteral(" wants a colour"));
      return;
    }
    if (c.Op == TOp::Pen) {
      double width = 1.0;
      if (t.size() > 2 && !Number(t[2], width)) {
        Problem(QStringLiteral("\"%1\" is not a width").arg(t[2]));
        return;
      }
      c.Args = {width};
      if (t.size() > 3) {
        // A third word after "pen" selects the dashed or dotted pen, which TPainter builds without
        // the round caps and joins of the plain one.
        c.Op = TOp::StyledPen;
        if (t[3] == QStringLiteral("dash"))
          c.Style = Qt::DashLine;
        else if (t[3] == QStringLiteral("dot"))
          c.Style = Qt::DotLine;
        else
          return Problem(QStringLiteral("a pen is dash or dot, not \"%1\"").arg(t[3]));
      }
    }
  } else if (word == QStringLiteral("text")) {
    // text <"text" or $text> x y w h <colour>: fitted into the box
    c.Op = TOp::Text;
    // Seven tokens: the word, the text, the four numbers of the box and the colour.
    if (t.size() != 7) return Problem(QStringLiteral("text wants a text, a box and a colour"));
    if (t[1] == QStringLiteral("$text"))
      c.EntryText = true;
    else if (t[1].startsWith(u'"'))
      c.Text = t[1].mid(1);
    else
      return Problem(QStringLiteral("text draws \"a quoted text\" or $text"));
    if (!Numbers(t, 2, 4, c.Args) || !Color(t[6], c.Color)) return;
  } else if (word == QStringLiteral("use") || word == QStringLiteral("paint")) {
    if (t.size() != 2) return Problem(word + QStringLiteral(" wants a name"));
    c.Op = word == QStringLiteral("use") ? TOp::Use : TOp::Draw;
    // The name means different things: "use" names a drawing, resolved at the end of Read, while
    // "paint" names a path, looked up when the icon is painted.
    c.Text = t[1];
  } else if (word == QStringLiteral("path")) {
    // path <name>, or path <name> = <path> union|intersect|minus <path>
    c.Op = TOp::Path;
    // value() gives an empty name when there is none; the test on the token count below then
    // reports it.
    c.Text = t.value(1);
    if (t.size() == 6 && t[2] == QStringLiteral("=")) {
      c.Op = TOp::Combine;
      c.Left = t[3];
      c.Right = t[5];
      if (t[4] == QStringLiteral("union"))
        c.How = TCombine::Union;
      else if (t[4] == QStringLiteral("intersect"))
        c.How = TCombine::Intersect;
      else if (t[4] == QStringLiteral("minus"))
        c.How = TCombine::Minus;
      else
        return Problem(QStringLiteral("paths combine by union, intersect or minus, not \"%1\"").arg(t[4]));
    } else if (t.size() != 2) {
      return Problem(QStringLiteral("path wants a name, or name = path union|intersect|minus path"));
    }
  } else {
    const TShape* shape = nullptr;
    for (const TShape& s : kShapes)
      if (word == QLatin1String(s.Word)) shape = &s;
    if (!shape) return Problem(QStringLiteral("unknown command \"%1\"").arg(word));
    c.Op = shape->Op;
    if (shape->Numbers < 0) {
      if (!Points(t, 1, c.Args)) return;
    } else {
      const int colorAt = 1 + shape->Numbers;
      // For "arrow" the colour is token 5 and the most allowed is 5 + 1 + 1 = 7 tokens, as in
      // "arrow 1 2 3 4 c 2".
      const int most = colorAt + (shape->Colored ? 1 : 0) + shape->Optional;
      if (t.size() > most) return Problem(QStringLiteral("too much after %1").arg(word));
      if (!Numbers(t, 1, shape->Numbers, c.Args)) return;
      int at = colorAt;
      if (shape->Colored) {
        if (t.size() <= at) return Problem(word + QStringLiteral(" wants a colour"));
        if (!Color(t[at++], c.Color)) return;
      }
      if (shape->Optional) {
        if (t.size() > at) {
          if (!Numbers(t, at, 1, c.Args)) return;
        } else {
          // The default is stored as if it had been written, so the painter finds a corner radius
          // or a width at the same position either way.
          c.Args.push_back(shape->Default);
        }
      }
    }
  }
  fCurrent->Commands.push_back(std::move(c));
}

// Called after the whole text is read, when DrawingIndex is complete. An entry with an unknown
// drawing or colour is not added, so those after it get an index one lower.
void TReader::Entry(const QStringList& t, std::vector<TEntry>& aList) {
  // icon|marker <name> <colour or -> <drawing>... [text=<text>]
  if (t.size() < 3) return Problem(t[0] + QStringLiteral(" wants a name and a colour"));
  TEntry e;
  e.Name = t[1];
  if (t[2] != QStringLiteral("-") && !PlainColor(t[2], e.Color))
    return Problem(QStringLiteral("\"%1\" is not a colour").arg(t[2]));
  for (int i = 3; i < t.size(); ++i) {
    if (t[i].startsWith(QStringLiteral("text="))) {
      // Skips the five characters of "text=". The text is a single token, so it cannot hold
      // blanks.
      e.Text = t[i].mid(5);
      continue;
    }
    const auto it = fData.DrawingIndex.constFind(t[i]);
    if (it == fData.DrawingIndex.cend()) return Problem(QStringLiteral("no drawing \"%1\"").arg(t[i]));
    e.Drawings.push_back(*it);
  }
  aList.push_back(std::move(e));
}

// Indentation carries the structure: an indented line is a command of the drawing above it, an
// unindented one starts something new. Blank and comment lines are skipped before that test and do
// not end a drawing.
void TReader::Read(const QString& aText) {
  const QStringList lines = aText.split(u'\n');
  for (int i = 0; i < lines.size(); ++i) {
    fLine = i + 1;
    const QStringList t = Tokens(lines[i]);
    if (t.isEmpty()) continue;
    const bool indented = lines[i].front().isSpace();
    if (indented) {
      if (!fCurrent)
        Problem(QStringLiteral("a command outside a drawing"));
      else
        Command(t);
      continue;
    }
    fCurrent = nullptr;
    if (t[0] == QStringLiteral("color")) {
      QColor c;
      if (t.size() != 3 || !PlainColor(t[2], c))
        Problem(QStringLiteral("color wants a name and #RRGGBB"));
      else
        fData.Colors[t[1]] = c;
    } else if (t[0] == QStringLiteral("draw")) {
      if (t.size() != 2) {
        Problem(QStringLiteral("draw wants a name"));
      } else if (fData.DrawingIndex.contains(t[1])) {
        // fCurrent stays null, so the commands of the second drawing are not added to the first;
        // each is reported as standing outside a drawing.
        Problem(QStringLiteral("a second drawing \"%1\"").arg(t[1]));
      } else {
        fData.DrawingIndex.insert(t[1], static_cast<int>(fData.Drawings.size()));
        fData.Drawings.push_back({t[1], {}});
        fCurrent = &fData.Drawings.back();
      }
    } else if (t[0] == QStringLiteral("icon") || t[0] == QStringLiteral("marker")) {
      fPendingEntries.push_back({fLine, t});
    } else {
      Problem(QStringLiteral("unknown line \"%1\"").arg(t[0]));
    }
  }
  // Names of drawings resolve once every drawing is read.
  for (TDrawing& d : fData.Drawings)
    for (TCommand& c : d.Commands) {
      if (c.Op != TOp::Use) continue;
      // Problem writes fLine, so it is set back to the line the command came from.
      fLine = c.Line;
      const auto it = fData.DrawingIndex.constFind(c.Text);
      if (it == fData.DrawingIndex.cend())
        Problem(QStringLiteral("no drawing \"%1\"").arg(c.Text));
      else
        c.Drawing = *it;
    }
  for (const auto& [line, t] : fPendingEntries) {
    fLine = line;
    Entry(t, t[0] == QStringLiteral("icon") ? fData.Icons : fData.Markers);
  }
}

class TPainter {
 public:
  TPainter(const TIconBook::TData& aData, QPainter& aPainter, int aSize, const TEntry& aEntry)
      : fData(aData), fP(aPainter), fSize(aSize), fEntry(aEntry) {}

  void Run() {
    // The drawings of an entry are painted over one another on the same painter. Pen, brush,
    // transformation and paths carry on from one to the next unless a drawing saves and restores
    // the painter's state.
    for (int d : fEntry.Drawings)
      if (!Run(fData.Drawings[d], 0)) return;
  }

 private:
  // False once a minsize stops the picture.
  bool Run(const TDrawing& aDrawing, int aDepth);
  void Text(const QString& aText, const QRectF& aBox, const QColor& aColor);
  void Arrow(double x1, double y1, double x2, double y2, const QColor& c, double w);
  void ArcArrow(double cx, double cy, double rad, double from, double span, const QColor& c, double w);
  void Outline(const QColor& c, double w) { fP.setPen(QPen{c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin}); }
  QPolygonF Polygon(const std::vector<double>& a) const {
    QPolygonF poly;
    // Stops before an unpaired last value.
    for (size_t i = 0; i + 1 < a.size(); i += 2) poly << QPointF(a[i], a[i + 1]);
    return poly;
  }

  const TIconBook::TData& fData;
  QPainter& fP;
  int fSize;
  const TEntry& fEntry;
  // A std::map does not move its elements on insertion, so fPath and the references in Combine
  // stay valid while new names are added.
  std::map<QString, QPainterPath> fPaths;
  // The path that moveto, lineto and the like extend; null until a path is named or the first such
  // command starts one with an empty name.
  QPainterPath* fPath = nullptr;
};

// Fitted into the box, as a path so that it scales with the icon.
void TPainter::Text(const QString& aText, const QRectF& aBox, const QColor& aColor) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  // Only a size to measure at; the outline is scaled to the box afterwards.
  font.setPixelSize(100);
  QPainterPath path;
  path.addText(0, 0, font, aText);
  const QRectF r = path.boundingRect();
  // A blank text has an empty outline, and the division below would have no size to divide by.
  if (r.isEmpty()) return;
  // The smaller factor keeps the proportions: an outline of 70 x 75 in a box of 10 x 6 takes 0.08
  // and becomes 5.6 x 6.
  const double scale = std::min(aBox.width() / r.width(), aBox.height() / r.height());
  QTransform t;
  // A point passes through these calls from last to first: the outline's centre goes to the
  // origin, is scaled there, and then moves to the centre of the box.
  t.translate(aBox.center().x(), aBox.center().y());
  t.scale(scale, scale);
  t.translate(-r.center().x(), -r.center().y());
  fP.save();
  fP.setPen(Qt::NoPen);
  fP.setBrush(aColor);
  fP.drawPath(t.map(path));
  fP.restore();
}

void TPainter::Arrow(double x1, double y1, double x2, double y2, const QColor& c, double w) {
  Outline(c, w);
  fP.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  const double a = std::atan2(y2 - y1, x2 - x1);
  const double h = 3.2;
  // The two strokes of the head run back from the tip, 3.2 units long and 0.6 radians to either
  // side of the shaft. An arrow from 2, 8 to 12, 8 has their ends near 9.36, 9.81 and 9.36, 6.19.
  const QPointF l(x2 - h * std::cos(a - 0.6), y2 - h * std::sin(a - 0.6));
  const QPointF r(x2 - h * std::cos(a + 0.6), y2 - h * std::sin(a + 0.6));
  fP.drawPolyline(QPolygonF(QList<QPointF>{l, QPointF(x2, y2), r}));
}

// An arc of a circle with an arrow head at its end; angles in degrees, clockwise positive.
void TPainter::ArcArrow(double cx, double cy, double rad, double from, double span, const QColor& c, double w) {
  Outline(c, w);
  // The brush stays off after the arrow, and so does the pen it set; a filled shape that follows
  // needs its own fill.
  fP.setBrush(Qt::NoBrush);
  QPainterPath path;
  const QRectF box(cx - rad, cy - rad, 2 * rad, 2 * rad);
  // Qt counts arc angles counter-clockwise, so both are negated to keep the recipe's clockwise
  // sense.
  path.arcMoveTo(box, -from);
  path.arcTo(box, -from, -span);
  fP.drawPath(path);
  const double end = (from + span) * M_PI / 180.0;
  const QPointF tip(cx + rad * std::cos(end), cy + rad * std::sin(end));
  // The direction of travel at the end is a quarter turn from the radius, and its side follows the
  // sign of the span. From 0 through 90 degrees the arc ends at the bottom with the head pointing
  // left.
  const double dir = end + (span > 0 ? M_PI / 2 : -M_PI / 2);
  const double h = 3.0;
  fP.drawPolyline(
      QPolygonF(QList<QPointF>{QPointF(tip.x() - h * std::cos(dir - 0.7), tip.y() - h * std::sin(dir - 0.7)), tip,
                               QPointF(tip.x() - h * std::cos(dir + 0.7), tip.y() - h * std::sin(dir + 0.7))}));
}

// Replays a drawing on the shared painter. A false answer passes up through nested uses and ends
// the whole entry, not just this drawing; what was painted before it stays in the picture.
bool TPainter::Run(const TDrawing& aDrawing, int aDepth) {
  if (aDepth > 16) return false;  // a drawing that uses itself
  for (const TCommand& c : aDrawing.Commands) {
    const std::vector<double>& a = c.Args;
    auto color = [&] { return c.Color.Resolve(fEntry.Color); };
    auto path = [&]() -> QPainterPath& {
      if (!fPath) fPath = &fPaths[QString()];
      return *fPath;
    };
    // clang-format off
    switch (c.Op) {
      case TOp::Pen: Outline(color(), a[0]); break;
      case TOp::StyledPen: fP.setPen(QPen(color(), a[0], c.Style)); break;
      case TOp::NoPen: fP.setPen(Qt::NoPen); break;
      case TOp::Fill: fP.setBrush(color()); break;
      case TOp::NoFill: fP.setBrush(Qt::NoBrush); break;
      case TOp::Line: fP.drawLine(QPointF(a[0], a[1]), QPointF(a[2], a[3])); break;
      case TOp::Rect: fP.drawRect(QRectF(a[0], a[1], a[2], a[3])); break;
      case TOp::Round: fP.drawRoundedRect(QRectF(a[0], a[1], a[2], a[3]), a[4], a[4]); break;
      case TOp::Ellipse: fP.drawEllipse(QPointF(a[0], a[1]), a[2], a[3]); break;
      case TOp::Box: fP.drawRect(QRectF(a[0] - a[2], a[1] - a[2], 2 * a[2], 2 * a[2])); break;
      case TOp::Poly: fP.drawPolygon(Polygon(a)); break;
      case TOp::PolyLine: fP.drawPolyline(Polygon(a)); break;
      case TOp::Arrow: Arrow(a[0], a[1], a[2], a[3], color(), a[4]); break;
      case TOp::ArcArrow: ArcArrow(a[0], a[1], a[2], a[3], a[4], color(), a[5]); break;
      case TOp::Text:
        if (c.EntryText ? !fEntry.Text.isEmpty() : !c.Text.isEmpty())
          Text(c.EntryText ? fEntry.Text : c.Text, QRectF(a[0], a[1], a[2], a[3]), color());
        break;
      case TOp::Pie:
        // Qt wants sixteenths of a degree, so 90 is passed as 1440. Positive angles go
        // counter-clockwise here, opposite to rotate and arcarrow.
        fP.drawPie(QRectF(a[0], a[1], a[2], a[3]), static_cast<int>(a[4] * 16), static_cast<int>(a[5] * 16));
        break;
      case TOp::Arc:
        fP.drawArc(QRectF(a[0], a[1], a[2], a[3]), static_cast<int>(a[4] * 16), static_cast<int>(a[5] * 16));
        break;
      case TOp::Star: {
        // star cx cy outer inner points: from the top, clockwise
        QPolygonF star;
        const int points = static_cast<int>(a[4]);
        // Outer and inner corners alternate: 5 points make 10 corners, 36 degrees apart.
        for (int i = 0; i < 2 * points; ++i)
          star << Polar(a[0], a[1], i % 2 ? a[3] : a[2], -M_PI / 2 + i * M_PI / points);
        fP.drawPolygon(star);
        break;
      }
      case TOp::Rays: {
        // rays cx cy from to count: lines out from the centre, the first to the right
        const int n = static_cast<int>(a[4]);
        for (int i = 0; i < n; ++i) {
          // The step is a full turn divided by the count: 8 rays are 45 degrees apart.
          const double angle = i * M_PI / (n / 2.0);
          fP.drawLine(Polar(a[0], a[1], a[2], angle), Polar(a[0], a[1], a[3], angle));
        }
        break;
      }
      case TOp::Checks: {
        // checks x y cell columns rows: the squares of a chequer board that start at its corner
        for (int y = 0; y < static_cast<int>(a[4]); ++y)
          for (int x = 0; x < static_cast<int>(a[3]); ++x)
            if ((x + y) % 2 == 0) fP.drawRect(QRectF(a[0] + x * a[2], a[1] + y * a[2], a[2], a[2]));
        break;
      }
      case TOp::Save: fP.save(); break;
      // Brings back the pen, brush and transformation, but not the current path, which the painter
      // does not hold.
      case TOp::Restore: fP.restore(); break;
      case TOp::Translate: fP.translate(a[0], a[1]); break;
      case TOp::Rotate: fP.rotate(a[0]); break;
      case TOp::Scale: fP.scale(a[0], a[1]); break;
      case TOp::Use:
        // The used drawing shares the painter's state, so a pen or a shift it sets is still in
        // force after it returns.
        if (c.Drawing < 0 || !Run(fData.Drawings[c.Drawing], aDepth + 1)) return false;
        break;
      case TOp::MinSize:
        // Compares the pixel size, not the 16 units: "minsize 24" ends a 16-pixel picture here and
        // lets a 24-pixel one go on to its finer details.
        if (fSize < a[0]) return false;
        break;
      // Naming a path again empties it, so each path command starts afresh.
      case TOp::Path: fPath = &fPaths[c.Text]; *fPath = QPainterPath(); break;
      case TOp::Combine: {
        const QPainterPath& l = fPaths[c.Left];
        const QPainterPath& r = fPaths[c.Right];
        const QPainterPath result = c.How == TCombine::Union       ? l.united(r)
                                    : c.How == TCombine::Intersect ? l.intersected(r)
                                                                   : l.subtracted(r);
        // The result is complete before the target is looked up, so a path may be combined into
        // one of its own operands.
        fPath = &fPaths[c.Text];
        *fPath = result;
        break;
      }
      case TOp::MoveTo: path().moveTo(a[0], a[1]); break;
      case TOp::LineTo: path().lineTo(a[0], a[1]); break;
      case TOp::CubicTo: path().cubicTo(a[0], a[1], a[2], a[3], a[4], a[5]); break;
      case TOp::QuadTo: path().quadTo(a[0], a[1], a[2], a[3]); break;
      case TOp::ArcTo: path().arcTo(QRectF(a[0], a[1], a[2], a[3]), a[4], a[5]); break;
      case TOp::Close: path().closeSubpath(); break;
      case TOp::AddEllipse: path().addEllipse(QPointF(a[0], a[1]), a[2], a[3]); break;
      case TOp::AddRect: path().addRect(QRectF(a[0], a[1], a[2], a[3])); break;
      case TOp::Spokes: {
        // spokes cx cy count x y w h: the rectangle turned about the centre, count times round
        const int n = static_cast<int>(a[2]);
        for (int i = 0; i < n; ++i) {
          QPainterPath spoke;
          QTransform t;
          t.translate(a[0], a[1]);
          // The rectangle is given relative to the centre: it is turned about the origin first and
          // then moved out. A count of 4 gives steps of 90 degrees.
          t.rotateRadians(i * M_PI / (n / 2.0));
          spoke.addRect(QRectF(a[3], a[4], a[5], a[6]));
          path().addPath(t.map(spoke));
        }
        break;
      }
      // Paints the named path with the present pen and brush, without making it the current path.
      // A name that was not built yields an empty path, which paints nothing.
      case TOp::Draw: fP.drawPath(fPaths[c.Text]); break;
    }
    // clang-format on
  }
  return true;
}

QPixmap Draw(const TIconBook::TData& aData, const std::vector<TEntry>& aList, int aIndex, int aSize) {
  if (aIndex < 0 || aIndex >= static_cast<int>(aList.size()) || aSize <= 0) return QPixmap();
  QPixmap pixmap(aSize, aSize);
  // A new pixmap has undefined contents, so it is cleared before anything is painted.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Recipes need no size of their own: at 32 pixels each unit is 2 pixels, so a pen of width 1 is
  // drawn 2 pixels wide.
  p.scale(aSize / 16.0, aSize / 16.0);
  // A new TPainter for each picture means that no path is left over from the last one.
  TPainter(aData, p, aSize, aList[aIndex]).Run();
  return pixmap;
}

}  // namespace iconbook

TIconBook::TIconBook(const QString& aText) : fData(std::make_unique<TData>()) {
  iconbook::TReader(*fData, fProblems).Read(aText);
}

// Defined here, where TData is complete, because destroying the data needs its full type.
TIconBook::~TIconBook() = default;

int TIconBook::IconCount() const { return static_cast<int>(fData->Icons.size()); }
int TIconBook::MarkerCount() const { return static_cast<int>(fData->Markers.size()); }

QString TIconBook::IconName(int aIndex) const {
  return aIndex >= 0 && aIndex < IconCount() ? fData->Icons[aIndex].Name : QString();
}

QPixmap TIconBook::DrawIcon(int aIndex, int aSize) const { return iconbook::Draw(*fData, fData->Icons, aIndex, aSize); }
QPixmap TIconBook::DrawMarker(int aIndex, int aSize) const {
  return iconbook::Draw(*fData, fData->Markers, aIndex, aSize);
}

const TIconBook& ProgramIconBook() {
  // The text is parsed on the first call and the same book serves later ones. C++ makes the
  // initialisation of a local static wait for concurrent first callers.
  static const TIconBook book(QString::fromUtf8(kIconRecipesText));
  return book;
}

}  // namespace qm
