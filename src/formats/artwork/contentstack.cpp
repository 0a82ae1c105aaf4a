/*
 * Turns PostScript or PDF drawing operators into cubic contours without executing a program.
 * ContentStreamToContours passes the bytes to ContentBytesToContours, which points a TContentStack
 * at them and lets TInterpreter::Run pull one operator at a time. The scanner leaves the operator
 * in TheOperator and its numbers on a small stack; Run pops them, transforms points as they arrive
 * and gathers them in fContour until a closing, painting or new-path operator moves the contour to
 * the output. Run also drives the scanner past inline images and text objects, so both depend on
 * one read position.
 */
#include "formats/artwork/contentstack.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/utils.numbers.h"
#include "geometry/outlinecontours.editing.h"

namespace qm {

namespace {

bool IsWhiteSpace(uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 13 || c == 32; }

// These bytes end a token even without white space: "12/Name" gives the number 12, then a name.
bool IsDelimiter(uint8_t c) {
  switch (c) {
    case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// Built once, on first use. The lookup is case-sensitive, and has to be: "m" starts a path while
// "M" only sets graphics state.
const std::unordered_map<std::string, TOperatorType>& OperatorTable() {
  using T = TOperatorType;
  static const std::unordered_map<std::string, TOperatorType> table = [] {
    std::unordered_map<std::string, TOperatorType> t;
    auto add = [&t](std::initializer_list<const char*> aNames, T aType) {
      for (const char* name : aNames) t.emplace(std::string(name), aType);
    };
    add({"cm", "concat"}, T::otConcat);
    add({"translate"}, T::otTranslate);
    add({"scale"}, T::otScale);
    add({"rotate"}, T::otRotate);
    add({"re"}, T::otRectangle);
    add({"m", "mo", "moveto"}, T::otMove);
    add({"l", "L", "li", "lineto"}, T::otLine);
    add({"c", "cv", "curveto", "C"}, T::otCurve);  // "C" may become relative, see ProcessToken
    add({"rcurveto"}, T::otRCurve);
    add({"v", "V"}, T::otCurveV);
    add({"y", "Y"}, T::otCurveY);
    add({"h", "cp", "closepath"}, T::otClosePath);
    // Strokes and fills share one type because only the outline is collected, not how it is
    // painted.
    add({"s", "S", "stroke", "f", "F", "f*", "B", "B*", "b", "b*"}, T::otFillPath);
    add({"n"}, T::otPathPaintingOther);
    add({"W", "W*", "clp"}, T::otClip);
    add({"q", "gsave"}, T::otGraphicsStateSave);
    add({"Q", "grestore"}, T::otGraphicsStateRestore);
    // Types that Run has no case for still matter: they end a scan, so their operands are
    // discarded, and they end the construction of a path.
    add({"w", "J", "j", "M", "d", "ri", "i", "gs"}, T::otGraphicsStateOther);
    add({"BT"}, T::otBeginTextObject);
    add({"ET"}, T::otEndTextObject);
    add({"CS", "cs", "SC", "SCN", "sc", "scn", "G", "g", "RG", "rg", "K", "k"}, T::otColorOther);
    add({"MP", "DP", "BMC", "BDC", "EMC"}, T::otMarkedContentOther);
    add({"Do"}, T::otDo);
    add({"sh"}, T::otsh);
    return t;
  }();
  return table;
}

// The first byte alone decides, folded to lower case. Digits, signs and points give false and go
// on to number parsing in ProcessToken.
bool StartsOperator(char c) {
  if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return (c >= 'a' && c <= 'z') || c == '"' || c == '\'' || c == '*' || c == '@' || c == '_';
}

}  // namespace

void TContentStack::SetStream(const QByteArray& aBytes) {
  // Only a raw pointer is kept, which does not hold a share in the array's data.
  fData = reinterpret_cast<const uint8_t*>(aBytes.constData());
  fSize = aBytes.size();
  Offset = 0;
  Clear();
}

void TContentStack::Push(double aValue) {
  if (NumberOfItems >= kMaxItems) {
    NumberOfItems = 0;
    return;
  }
  Items[size_t(NumberOfItems++)] = aValue;
}

// Operands come off in reverse: for "3 4 m" the first call gives 4, the second 3. When operands
// are short the leading ones read as 0, so "4 m" moves to (0, 4).
double TContentStack::Pop() { return NumberOfItems > 0 ? Items[size_t(--NumberOfItems)] : 0.0; }

void TContentStack::LeftTrim() {
  while (!EndOfStream()) {
    const uint8_t c = fData[Offset];
    if (c != 10 && c != 13 && c != 32) break;
    ++Offset;
  }
}

// Takes one end-of-line byte. Of a CR LF pair the LF stays behind, and the next call would return
// an empty text for it.
QString TContentStack::GoToEOL() {
  const int64_t start = Offset;
  while (!EndOfStream()) {
    const uint8_t c = fData[Offset];
    if (c == 10 || c == 13) {
      QString text = QString::fromLatin1(reinterpret_cast<const char*>(fData + start), Offset - start);
      ++Offset;
      return text;
    }
    ++Offset;
  }
  return QString::fromLatin1(reinterpret_cast<const char*>(fData + start), Offset - start);
}

void TContentStack::SkipInlineImageData() {
  // The white-space byte after "ID" was taken with the operator.
  while (Offset + 1 < fSize) {
    // Image bytes may hold "EI" by chance, hence the test for white space on both sides. Offset >
    // 0 guards the look at the byte before.
    if (fData[Offset] == 'E' && fData[Offset + 1] == 'I' && Offset > 0 && IsWhiteSpace(fData[Offset - 1]) &&
        (Offset + 2 >= fSize || IsWhiteSpace(fData[Offset + 2]))) {
      Offset += 2;
      return;
    }
    ++Offset;
  }
  // With no closing "EI" the rest of the data counts as image, and the next scan finds nothing.
  Offset = fSize;
}

void TContentStack::SkipComment() {
  const QString rest = GoToEOL();
  // The scanner has already taken the first "%", so a "%%BeginBinary" line shows up here with one.
  // Lines read further down are whole and are compared with both.
  if (!rest.startsWith(QLatin1String("%BeginBinary"))) return;
  while (!EndOfStream()) {
    const uint8_t c = PeekNextChar();
    if (IsWhiteSpace(c)) {
      ++Offset;
      continue;
    }
    const QString line = GoToEOL();
    if (line.startsWith(QLatin1String("%%EndBinary"))) return;
  }
}

void TContentStack::SkipString() {
  // The opening parenthesis is already taken, so the count starts at 1. In "(a(b)c)" it goes 1, 2,
  // 1, 0 and the scan stops after the last byte.
  int depth = 1;
  while (!EndOfStream() && depth > 0) {
    const uint8_t c = GetNextChar();
    if (c == '\\') {
      // The escaped byte is passed unseen, so "\)" and "\(" do not change the depth.
      GetNextChar();
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    }
  }
}

void TContentStack::SkipName() {
  while (!EndOfStream())
    if (IsWhiteSpace(GetNextChar())) return;
}

void TContentStack::SkipAngle() {
  const uint8_t c = PeekNextChar();
  if (c == '>') {
    ++Offset;
    return;
  }
  // Text between "<~" and "~>" may contain a lone ">", so only the pair ends it.
  if (c == '~') {
    ++Offset;
    while (!EndOfStream()) {
      if (GetNextChar() == '~' && PeekNextChar() == '>') {
        ++Offset;
        return;
      }
    }
    return;
  }
  // Ends at the first ">". After a dictionary's ">>" the second one reaches GoToNextOperator as a
  // delimiter that does nothing.
  while (!EndOfStream())
    if (GetNextChar() == '>') return;
}

// Takes the collected token and leaves it empty for the next one. An operator sets TheOperator,
// which ends the scan; a finite number is pushed; anything else is dropped and the stack stays as
// it was.
void TContentStack::ProcessToken(QByteArray& aToken) {
  int begin = 0;
  int end = int(aToken.size());
  while (begin < end && uint8_t(aToken[begin]) <= 32) ++begin;
  while (end > begin && uint8_t(aToken[end - 1]) <= 32) --end;
  if (begin == end) {
    aToken.clear();
    return;
  }
  const QByteArray token = aToken.mid(begin, end - begin);
  aToken.clear();
  if (StartsOperator(token[0])) {
    TheOperator = QString::fromLatin1(token);
    const auto& table = OperatorTable();
    const auto found = table.find(token.toStdString());
    if (found == table.end()) {
      // An unknown word still ends the scan, so its operands do not leak into the next operator.
      // TheOperator keeps its text, by which Run recognises "ID".
      TheOperatorType = TOperatorType::otNotSupported;
    } else if (token == "C" && ProcessRelativeCurve) {
      TheOperatorType = TOperatorType::otRCurve;
    } else {
      TheOperatorType = found->second;
    }
    return;
  }
  double value = 0;
  if (TryStrToFloatInvariant(QString::fromLatin1(token), value) && std::isfinite(value)) Push(value);
}

bool TContentStack::GoToNextOperator() {
  // Clearing first means an operator sees only the numbers that stand between it and the operator
  // before it.
  Clear();
  LeftTrim();
  TheOperator.clear();
  QByteArray token;
  while (!EndOfStream() && TheOperator.isEmpty()) {
    const uint8_t c = GetNextChar();
    if (IsWhiteSpace(c)) {
      ProcessToken(token);
    } else if (IsDelimiter(c)) {
      ProcessToken(token);
      // A token that ended at the delimiter is an operator: the delimiter
      // belongs to the next scan.
      if (!TheOperator.isEmpty()) {
        // In "m(" the parenthesis has been read already; without the step back the next scan would
        // take the string's text for tokens.
        --Offset;
        break;
      }
      switch (c) {
        case '%': SkipComment(); break;
        case '(': SkipString(); break;
        case '/': SkipName(); break;
        case '<': SkipAngle(); break;
        // Numbers ahead of an array are dropped; those inside it are pushed like other operands.
        case '[': Clear(); break;
        default: break;
      }
    } else {
      token.append(char(c));
    }
  }
  // The last token may end with the data instead of white space, such as a final "f".
  if (TheOperator.isEmpty()) ProcessToken(token);
  return !TheOperator.isEmpty();
}

namespace {

// Matrices that overflow leave points at infinity; such a path is dropped.
bool Finite(const TContour& aContour) {
  for (const TTrueTypePoint* p : aContour)
    if (!std::isfinite(p->Coordinate.X) || !std::isfinite(p->Coordinate.Y)) return false;
  return true;
}

// The operators between a path's first move and its painting operator.
bool BuildsPath(TOperatorType aType) {
  switch (aType) {
    case TOperatorType::otMove:
    case TOperatorType::otLine:
    case TOperatorType::otCurve:
    case TOperatorType::otRCurve:
    case TOperatorType::otCurveV:
    case TOperatorType::otCurveY:
    case TOperatorType::otRectangle:
    case TOperatorType::otClosePath:
      return true;
    default:
      return false;
  }
}

// Holds the drawing state for one run. Points are transformed when they are read, so a later
// matrix change does not move points already in fContour or fCurrent.
class TInterpreter {
 public:
  explicit TInterpreter(TOutlineContours& aOutput) : fOutput(aOutput) {}

  void Run(TContentStack& aStack);

 private:
  TCoordinatePoint At(double x, double y) const { return TransformCoordinateAffine(fMatrix, {x, y}); }
  // Transforms an offset, leaving out the translation in elements 2 and 5. Under "2 0 0 2 10 10
  // cm" the offset (1, 0) becomes (2, 0), not (12, 10).
  TCoordinatePoint L(double dx, double dy) const {
    return {fMatrix[0] * dx + fMatrix[1] * dy, fMatrix[3] * dx + fMatrix[4] * dy};
  }
  // The new matrix goes on the right, so it acts on coordinates before the earlier ones do.
  void Concat(const TCM& aRight) { fMatrix = MatrixMultiply(fMatrix, aRight); }
  void StartContour(const TCoordinatePoint& aFirst) {
    fContour = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
    fContour->AddNewCoordinatePoint(aFirst, true);
    fPathOpen = true;
  }
  // Appends the open contour when it has more than two points.
  bool FinishOpenPath() {
    bool added = false;
    // Control points count too: a move and one curve make four points and pass, a move and one
    // line make two and are dropped.
    if (fPathOpen && fContour && fContour->Count() > 2 && Finite(*fContour)) {
      fOutput.Add(std::move(fContour));
      added = true;
    }
    fContour.reset();
    fPathOpen = false;
    return added;
  }
  void Curve(const TCoordinatePoint& p1, const TCoordinatePoint& p2, const TCoordinatePoint& p3) {
    if (fPathOpen && fContour) {
      fContour->AddNewCoordinatePoint(p1, false);
      fContour->AddNewCoordinatePoint(p2, false);
      fContour->AddNewCoordinatePoint(p3, true);
    }
    // Assigned last, because otCurveV passes fCurrent itself by reference as p1; setting it
    // earlier would change that control point.
    fCurrent = p3;
  }

  // With 103 nested saves, 100 matrices are stored and 3 are counted; the first 3 restores then
  // only lower the count.
  static constexpr int kMaxSaved = 100;

  TOutlineContours& fOutput;
  TCM fMatrix = MatrixIdentity();
  std::vector<TCM> fSaved;
  int fSavesPastLimit = 0;
  bool fPathOpen = false;
  // The output's size when the current path began: a clip takes back every
  // subpath of its path, and only those.
  int fPathStart = 0;
  std::unique_ptr<TContour> fContour;
  TCoordinatePoint fCurrent{0, 0};
};

void TInterpreter::Run(TContentStack& s) {
  using T = TOperatorType;
  while (s.GoToNextOperator()) {
    switch (s.TheOperatorType) {
      case T::otConcat: {
        // Each value is its own declarator because these run in order, which arguments of one call
        // need not. The matrix is stored by rows, so the operands a b c d e f land as a c e, b d
        // f.
        const double f = s.Pop(), e = s.Pop(), d = s.Pop(), c = s.Pop(), b = s.Pop(), a = s.Pop();
        Concat({a, c, e, b, d, f, 0, 0, 1});
        break;
      }
      case T::otTranslate: {
        const double ty = s.Pop(), tx = s.Pop();
        Concat({1, 0, tx, 0, 1, ty, 0, 0, 1});
        break;
      }
      case T::otScale: {
        const double sy = s.Pop(), sx = s.Pop();
        Concat({sx, 0, 0, 0, sy, 0, 0, 0, 1});
        break;
      }
      case T::otRotate: {
        // PostScript turns the axes counter-clockwise by the angle in degrees.
        const double angle = s.Pop() * std::numbers::pi / 180.0;
        // For 90 degrees c is 0 and sn is 1, which takes (1, 0) to (0, 1).
        const double c = std::cos(angle), sn = std::sin(angle);
        Concat({c, -sn, 0, sn, c, 0, 0, 0, 1});
        break;
      }
      case T::otGraphicsStateSave:
        if (int(fSaved.size()) < kMaxSaved) {
          fSaved.push_back(fMatrix);
        } else {
          // Saves past the limit are counted, so their restores do not
          // take the matrices of the outer saves.
          ++fSavesPastLimit;
        }
        break;
      case T::otGraphicsStateRestore:
        if (fSavesPastLimit > 0) {
          --fSavesPastLimit;
        } else if (!fSaved.empty()) {
          fMatrix = fSaved.back();
          fSaved.pop_back();
        }
        break;
      case T::otRectangle: {
        // A subpath still open belongs in the output before StartContour replaces it.
        FinishOpenPath();
        const double h = s.Pop(), w = s.Pop(), y = s.Pop(), x = s.Pop();
        StartContour(At(x, y));
        fContour->AddNewCoordinatePoint(At(x + w, y), true);
        fContour->AddNewCoordinatePoint(At(x + w, y + h), true);
        fCurrent = At(x, y + h);
        // The rectangle stays open with four corners; a later closing, painting or path-starting
        // operator appends it.
        fContour->AddNewCoordinatePoint(fCurrent, true);
        break;
      }
      case T::otMove: {
        FinishOpenPath();
        const double y = s.Pop(), x = s.Pop();
        fCurrent = At(x, y);
        StartContour(fCurrent);
        break;
      }
      case T::otLine: {
        const double y = s.Pop(), x = s.Pop();
        fCurrent = At(x, y);
        // Without an open path a line adds no point and only moves fCurrent.
        if (fPathOpen && fContour) fContour->AddNewCoordinatePoint(fCurrent, true);
        break;
      }
      case T::otCurve: {
        const double y3 = s.Pop(), x3 = s.Pop(), y2 = s.Pop(), x2 = s.Pop(), y1 = s.Pop(), x1 = s.Pop();
        Curve(At(x1, y1), At(x2, y2), At(x3, y3));
        break;
      }
      case T::otRCurve: {
        const double y3 = s.Pop(), x3 = s.Pop(), y2 = s.Pop(), x2 = s.Pop(), y1 = s.Pop(), x1 = s.Pop();
        // The three offsets are measured from the same starting point, not from one another. From
        // (10, 10) with no scaling, "1 0 2 1 3 3" gives (11, 10), (12, 11) and (13, 13).
        const TCoordinatePoint p0 = fCurrent;
        auto at = [&](double dx, double dy) {
          const TCoordinatePoint d = L(dx, dy);
          return TCoordinatePoint{p0.X + d.X, p0.Y + d.Y};
        };
        Curve(at(x1, y1), at(x2, y2), at(x3, y3));
        break;
      }
      case T::otCurveV: {
        const double y3 = s.Pop(), x3 = s.Pop(), y2 = s.Pop(), x2 = s.Pop();
        // This form has no first control point of its own; the current point serves.
        Curve(fCurrent, At(x2, y2), At(x3, y3));
        break;
      }
      case T::otCurveY: {
        const double y3 = s.Pop(), x3 = s.Pop(), y1 = s.Pop(), x1 = s.Pop();
        const TCoordinatePoint p3 = At(x3, y3);
        // Here the end point doubles as the second control point.
        Curve(At(x1, y1), p3, p3);
        break;
      }
      case T::otClosePath:
      case T::otFillPath:
        if (fPathOpen && fContour) {
          // Called twice so that up to two trailing points that repeat the start can go.
          DeleteLastPointIfEqualToFirst(*fContour);
          DeleteLastPointIfEqualToFirst(*fContour);
          if (fContour->Count() > 2 && Finite(*fContour)) fOutput.Add(std::move(fContour));
          // fContour may have been moved away, so it has to be replaced. The new contour holds one
          // point, too few to be appended, so "h" followed by "f" does not add the path twice.
          StartContour(fCurrent);
        }
        break;
      case T::otPathPaintingOther:
        FinishOpenPath();
        break;
      case T::otClip:
        while (fOutput.Count() > fPathStart) fOutput.Delete(fOutput.Count() - 1);
        // The subpath under construction is not in the output yet and is discarded separately.
        fContour.reset();
        fPathOpen = false;
        break;
      case T::otNotSupported:
        // An inline image's bytes are no operators.
        if (s.TheOperator == QLatin1String("ID")) s.SkipInlineImageData();
        break;
      case T::otBeginTextObject:
        // Operators inside a text object, matrix changes included, are passed without effect. If
        // no "ET" follows, this reads to the end of the data.
        while (s.GoToNextOperator())
          if (s.TheOperatorType == T::otEndTextObject) break;
        break;
      default:
        break;
    }
    // For "m l l h m l l h W" the mark stays put through both subpaths, so the clip removes both
    // contours. Any operator that does not build a path moves the mark up to protect what is
    // already there.
    if (!BuildsPath(s.TheOperatorType)) fPathStart = fOutput.Count();
  }
}

}  // namespace

// The scanner reads aContents in place, and both scanner and interpreter are gone before the call
// returns.
void ContentBytesToContours(const QByteArray& aContents, TOutlineContours& aContours, bool aRelativeCurves) {
  TContentStack stack;
  stack.ProcessRelativeCurve = aRelativeCurves;
  stack.SetStream(aContents);
  TInterpreter interpreter(aContours);
  interpreter.Run(stack);
}

void ContentStreamToContours(TStream& aContents, TOutlineContours& aContours, const TDoubleRect& /*aBoundingBox*/,
                             bool aRelativeCurves) {
  // A memory stream's bytes are used directly, without moving its position.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&aContents)) {
    ContentBytesToContours(memory->Bytes(), aContours, aRelativeCurves);
    return;
  }
  aContents.SetPosition(0);
  // The named array keeps the bytes alive while they are scanned.
  const QByteArray bytes = aContents.ReadAll();
  ContentBytesToContours(bytes, aContours, aRelativeCurves);
}

}  // namespace qm
