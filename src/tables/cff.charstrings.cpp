/*
 * Converts between Type 2 charstrings and glyph contours. For reading, Interpret resets the state
 * and Run walks the bytes: ReadOperator stacks numbers until an operator comes, whose case
 * consumes them, moves fCurrent and appends points; subroutines recurse over the same stack and
 * current point. FinishContour maps a completed contour through the matrix into the outline. For
 * writing, Encode turns contours into rounded deltas, and the Save methods write operands at once
 * but hold the operator back, so that a following segment can join it.
 */
#include "tables/cff.charstrings.h"

#include <cmath>

#include "foundation/utils.format.h"

namespace qm {

namespace {

using Op = TType2Operator;

// Codes without a case, among them the escape byte 12 and the number prefix 28, give tt2Reserved;
// ReadOperator deals with those two before it asks here. Run ignores a reserved operator.
Op OneByteOperator(uint8_t b) {
  switch (b) {
    case 1: return Op::tt2hstem;
    case 3: return Op::tt2vstem;
    case 4: return Op::tt2vmoveto;
    case 5: return Op::tt2rlineto;
    case 6: return Op::tt2hlineto;
    case 7: return Op::tt2vlineto;
    case 8: return Op::tt2rrcurveto;
    case 10: return Op::tt2callsubr;
    case 11: return Op::tt2return;
    case 14: return Op::tt2endchar;
    case 18: return Op::tt2hstemhm;
    case 19: return Op::tt2hintmask;
    case 20: return Op::tt2cntrmask;
    case 21: return Op::tt2rmoveto;
    case 22: return Op::tt2hmoveto;
    case 23: return Op::tt2vstemhm;
    case 24: return Op::tt2rcurveline;
    case 25: return Op::tt2rlinecurve;
    case 26: return Op::tt2vvcurveto;
    case 27: return Op::tt2hhcurveto;
    case 29: return Op::tt2callgsubr;
    case 30: return Op::tt2vhcurveto;
    case 31: return Op::tt2hvcurveto;
    default: return Op::tt2Reserved;
  }
}

Op EscapeOperator(uint8_t x) {
  switch (x) {
    case 0: return Op::tt2dotsection;
    case 3: return Op::tt2and;
    case 4: return Op::tt2or;
    case 5: return Op::tt2not;
    case 9: return Op::tt2abs;
    case 10: return Op::tt2add;
    case 11: return Op::tt2sub;
    case 12: return Op::tt2div;
    case 14: return Op::tt2neg;
    case 15: return Op::tt2eq;
    case 18: return Op::tt2drop;
    case 20: return Op::tt2put;
    case 21: return Op::tt2get;
    case 22: return Op::tt2ifelse;
    case 23: return Op::tt2random;
    case 24: return Op::tt2mul;
    case 26: return Op::tt2sqrt;
    case 27: return Op::tt2dup;
    case 28: return Op::tt2exch;
    case 29: return Op::tt2index;
    case 30: return Op::tt2roll;
    case 34: return Op::tt2hflex;
    case 35: return Op::tt2flex;
    case 36: return Op::tt2hflex1;
    case 37: return Op::tt2flex1;
    default: return Op::tt2Reserved;
  }
}

// The operators that may carry the advance width as an extra first operand. The interpreter looks
// for the width at the first of them and the encoder writes it there, so both sides depend on this
// list.
bool IsStackClearing(Op op) {
  switch (op) {
    case Op::tt2hstem: case Op::tt2vstem: case Op::tt2vmoveto: case Op::tt2endchar: case Op::tt2hstemhm:
    case Op::tt2hintmask: case Op::tt2cntrmask: case Op::tt2rmoveto: case Op::tt2hmoveto: case Op::tt2vstemhm:
      return true;
    default:
      return false;
  }
}

}  // namespace

int Type2OperatorCode(TType2Operator aOperator) {
  for (int b = 0; b < 32; ++b)
    if (b != 12 && b != 28 && OneByteOperator(uint8_t(b)) == aOperator && aOperator != Op::tt2Reserved) return b;
  for (int x = 0; x < 38; ++x)
    if (EscapeOperator(uint8_t(x)) == aOperator && aOperator != Op::tt2Reserved) return 0x0C00 | x;
  return -1;
}

// Both subroutine sets are kept by reference and must outlive the interpreter; the matrix is
// copied.
TCFFCharStringInterpreter::TCFFCharStringInterpreter(const TCFFSubroutines& aGlobalSubrs,
                                                     const TCFFSubroutines& aLocalSubrs, const TCM& aMatrix)
    : fGlobalSubrs(aGlobalSubrs), fLocalSubrs(aLocalSubrs), fMatrix(aMatrix) {}

// Resets the per-glyph state, so one interpreter can serve several glyphs. The counters stay
// readable after the run, also when Run throws, because GetGlyphOutline charges them to the font's
// budget.
TCFFGlyphOutline TCFFCharStringInterpreter::Interpret(QByteArrayView aCharString) {
  fStack.ResetStack();
  for (double& v : fTransient) v = 0;
  fOutline = {};
  fContour.clear();
  fHaveContour = false;
  fCurrent = {};
  fWidthDecided = false;
  fOperations = 0;
  fPoints = 0;
  Run(aCharString);
  FinishContour();
  return std::move(fOutline);
}

// The sums grow before the test, so Spent() keeps answering true after a throw. Reaching a limit
// exactly is allowed: with a limit of 100, runs of 60 and 40 pass and one more operation throws.
void TCFFFontBudget::Spend(int32_t aGlyph, int64_t aOperations, int64_t aPoints) {
  Operations += aOperations;
  Points += aPoints;
  if (Operations > OperationLimit)
    throw ECFFFontBudgetSpent(
        Format("Charstring operation budget of %d for the font spent at glyph %d", {OperationLimit, aGlyph}));
  if (Points > PointLimit)
    throw ECFFFontBudgetSpent(
        Format("Charstring point budget of %d for the font spent at glyph %d", {PointLimit, aGlyph}));
}

// Leaves the operands on the stack in reading order and answers the operator behind them. Bytes 28
// and 32 upwards start a number; 255 introduces a 16.16 fixed value, the others an integer.
TType2Operator TCFFCharStringInterpreter::ReadOperator(TStream& aStream) {
  while (true) {
    const uint8_t b = ReadUInt8(aStream);
    if (b == 28 || b >= 32) {
      fStack.Push(b == 255 ? CFFReadFixed(aStream) : double(CFFReadDictInteger(aStream, b)));
      continue;
    }
    if (b != 12) return OneByteOperator(b);
    const uint8_t x = ReadUInt8(aStream);
    if (x >= 38) RaiseFontExceptionFmt("Wrong Type 2 Operator bytes %d %d", {12, int(x)});
    return EscapeOperator(x);
  }
}

void TCFFCharStringInterpreter::EnsureContour() {
  if (!fHaveContour) {
    fHaveContour = true;
    fContour.clear();
  }
}

void TCFFCharStringInterpreter::AppendPoint() {
  EnsureContour();
  if (++fPoints > kCFFPointBudget) RaiseFontExceptionFmt("Charstring point budget of %d spent", {kCFFPointBudget});
  fContour.append({fCurrent.X, fCurrent.Y, true});
}

void TCFFCharStringInterpreter::AppendCurve(const TCoordinatePoint& a, const TCoordinatePoint& b,
                                            const TCoordinatePoint& c) {
  EnsureContour();
  fPoints += 3;
  if (fPoints > kCFFPointBudget) RaiseFontExceptionFmt("Charstring point budget of %d spent", {kCFFPointBudget});
  fContour.append({a.X, a.Y, false});
  fContour.append({b.X, b.Y, false});
  fContour.append({c.X, c.Y, true});
  fCurrent = c;
}

// Does nothing without an open contour, so endchar, Move and Interpret can call it freely. Points
// stay in charstring units until here, since the deltas add up in those units, and are mapped
// once.
void TCFFCharStringInterpreter::FinishContour() {
  if (!fHaveContour) return;
  fHaveContour = false;
  // Contours close implicitly, so a last point equal to the start is dropped: 0,0 100,0 100,100
  // 0,0 keeps three points. A single point is left alone.
  if (fContour.size() > 1 && fContour.last() == fContour.first()) fContour.removeLast();
  for (TCFFPoint& p : fContour) {
    const TCoordinatePoint q = TransformCoordinateAffine(fMatrix, {p.X, p.Y});
    p.X = q.X;
    p.Y = q.Y;
  }
  if (!fContour.isEmpty()) fOutline.Contours.append(std::move(fContour));
  fContour.clear();
}

// The previous contour must end before the current point changes. The target becomes the first
// point of the next contour, so two moves in a row leave a one-point contour behind.
void TCFFCharStringInterpreter::Move(double dx, double dy) {
  FinishContour();
  fCurrent.X += dx;
  fCurrent.Y += dy;
  AppendPoint();
}

void TCFFCharStringInterpreter::Line(double dx, double dy) {
  fCurrent.X += dx;
  fCurrent.Y += dy;
  AppendPoint();
}

// The operand is stored minus the bias: with a bias of 107, operand -107 selects item 0. The depth
// raised here is lowered by the return operator in Run; the limit of ten also stops a subroutine
// that calls itself.
bool TCFFCharStringInterpreter::CallSubroutine(const TCFFSubroutines& aSubrs, bool aGlobal) {
  const int index = RoundToInt(fStack.Pop()) + aSubrs.Bias;
  if (fStack.SubrDepth >= 10) {
    if (aGlobal) RaiseFontExceptionFmt("Subroutine stack limit exceeded %d", {fStack.SubrDepth});
    RaiseFontExceptionFmt("Subroutine stack limit exceeedd %d", {fStack.SubrDepth});
  }
  const QByteArrayView bytes = aSubrs.ItemView(index);
  fStack.SubrDepth += 1;
  return Run(bytes);
}

// Runs one byte sequence, glyph or subroutine; the read position is local, while stack, current
// point and counters are shared. True travels up through the callers and ends the glyph; false
// lets a caller go on behind its call.
bool TCFFCharStringInterpreter::Run(QByteArrayView aBytes) {
  TBytesViewStream s(aBytes.constData(), aBytes.size());
  TCFFOperandStack& S = fStack;
  while (s.Position() < s.Size()) {
    const Op op = ReadOperator(s);
    if (++fOperations > kCFFOperationBudget)
      RaiseFontExceptionFmt("Charstring operation budget of %d spent", {kCFFOperationBudget});
    // The width is an extra operand in front of the first stack-clearing operator. A horizontal or
    // vertical move takes one operand, so two mean a width. The others take an even count, so an
    // odd one does: rmoveto with 3 operands drops the first and uses the other two.
    if (!fWidthDecided && IsStackClearing(op)) {
      fWidthDecided = true;
      if (op == Op::tt2hmoveto || op == Op::tt2vmoveto) {
        if (S.Top > 2) RaiseFontException("Problem!");
        if (S.Top == 2) S.Shift();
      } else if (S.Top % 2 == 1) {
        S.Shift();
      }
    }
    double& x = fCurrent.X;
    double& y = fCurrent.Y;
    switch (op) {
      case Op::tt2hstem: case Op::tt2vstem: case Op::tt2hstemhm: case Op::tt2vstemhm:
        S.StemCount += (S.Top + 1) / 2;
        S.ClearStack();
        break;
      case Op::tt2hintmask: case Op::tt2cntrmask: {
        // Operands waiting here are stems given without an operator of their own. Nine stems need
        // (9 + 7) / 8 = 2 mask bytes; the length is fixed at the first mask.
        S.StemCount += (S.Top + 1) / 2;
        if (S.MaskBytes == 0) S.MaskBytes = (S.StemCount + 7) / 8;
        // The mask bits follow the operator inside the charstring and must be skipped, or they
        // would be read as operators.
        s.RequireRemaining(S.MaskBytes, "hint mask");
        s.Seek(S.MaskBytes, TSeekOrigin::soCurrent);
        S.ClearStack();
        break;
      }
      case Op::tt2rmoveto: {
        const double dx = S.Shift();
        const double dy = S.Shift();
        Move(dx, dy);
        break;
      }
      case Op::tt2hmoveto: Move(S.Shift(), 0); break;
      case Op::tt2vmoveto: Move(0, S.Shift()); break;
      case Op::tt2rlineto:
        while (S.Top >= 2) {
          // Taken out first, because C++ does not fix the order of two Shift calls within one
          // argument list.
          const double dx = S.Shift();
          Line(dx, S.Shift());
        }
        break;
      case Op::tt2hlineto: case Op::tt2vlineto: {
        bool horizontal = op == Op::tt2hlineto;
        while (S.Top >= 1) {
          const double d = S.Shift();
          if (horizontal) Line(d, 0); else Line(0, d);
          horizontal = !horizontal;
        }
        break;
      }
      case Op::tt2rrcurveto: case Op::tt2rcurveline: case Op::tt2rlinecurve: {
        auto curve = [&] {
          TCoordinatePoint a{x + S.Values[0], y + S.Values[1]};
          TCoordinatePoint b{a.X + S.Values[2], a.Y + S.Values[3]};
          TCoordinatePoint c{b.X + S.Values[4], b.Y + S.Values[5]};
          for (int i = 0; i < 6; ++i) S.Shift();
          AppendCurve(a, b, c);
        };
        // The mixed forms hold operands back for the segment of the other kind: 14 operands of
        // rcurveline are two curves and a line (14, 8, 2 left), 10 of rlinecurve are two lines and
        // a curve (10, 8, 6 left).
        if (op == Op::tt2rrcurveto) {
          while (S.Top >= 6) curve();
        } else if (op == Op::tt2rcurveline) {
          while (S.Top >= 8) curve();
          if (S.Top >= 2) { const double dx = S.Shift(); Line(dx, S.Shift()); }
        } else {
          while (S.Top >= 8) { const double dx = S.Shift(); Line(dx, S.Shift()); }
          if (S.Top >= 6) curve();
        }
        break;
      }
      case Op::tt2vvcurveto: case Op::tt2hhcurveto: {
        const bool vv = op == Op::tt2vvcurveto;
        // One operand beyond the groups of four shifts the first control point across the main
        // direction. Changing the current point is enough, since the start point already stands in
        // the contour.
        if (S.Top % 4 == 1) { if (vv) x += S.Shift(); else y += S.Shift(); }
        while (S.Top >= 4) {
          const double d1 = S.Shift(), d2 = S.Shift(), d3 = S.Shift(), d4 = S.Shift();
          if (vv) {
            TCoordinatePoint a{x, y + d1};
            TCoordinatePoint b{a.X + d2, a.Y + d3};
            AppendCurve(a, b, {b.X, b.Y + d4});
          } else {
            TCoordinatePoint a{x + d1, y};
            TCoordinatePoint b{a.X + d2, a.Y + d3};
            AppendCurve(a, b, {b.X + d4, b.Y});
          }
        }
        break;
      }
      case Op::tt2hvcurveto: case Op::tt2vhcurveto: {
        bool horizontal = op == Op::tt2hvcurveto;
        while (S.Top >= 4) {
          const double d1 = S.Shift(), d2 = S.Shift(), d3 = S.Shift(), d4 = S.Shift();
          // Just the final curve can end off its axis: of 9 operands, 5 remain after the first
          // four and last is 0; after the next four 1 remains and is used.
          const double last = S.Top == 1 ? S.Shift() : 0.0;
          if (horizontal) {
            TCoordinatePoint a{x + d1, y};
            TCoordinatePoint b{a.X + d2, a.Y + d3};
            AppendCurve(a, b, {b.X + last, b.Y + d4});
          } else {
            TCoordinatePoint a{x, y + d1};
            TCoordinatePoint b{a.X + d2, a.Y + d3};
            AppendCurve(a, b, {b.X + d4, b.Y + last});
          }
          horizontal = !horizontal;
        }
        break;
      }
      case Op::tt2flex:
        if (S.Top >= 13) {
          for (int k = 0; k < 2; ++k) {
            TCoordinatePoint a{x + S.Values[0], y + S.Values[1]};
            TCoordinatePoint b{a.X + S.Values[2], a.Y + S.Values[3]};
            TCoordinatePoint c{b.X + S.Values[4], b.Y + S.Values[5]};
            for (int i = 0; i < 6; ++i) S.Shift();
            AppendCurve(a, b, c);
          }
          S.Shift();
        }
        break;
      case Op::tt2hflex:
        if (S.Top >= 7) {
          double v[7];
          for (double& d : v) d = S.Shift();
          // The second curve returns to the starting height, which must be saved before
          // AppendCurve moves y.
          const double y0 = y;
          TCoordinatePoint a{x + v[0], y0};
          TCoordinatePoint b{a.X + v[1], a.Y + v[2]};
          AppendCurve(a, b, {b.X + v[3], b.Y});
          a = {x + v[4], y};
          b = {a.X + v[5], y0};
          AppendCurve(a, b, {b.X + v[6], y0});
        }
        break;
      case Op::tt2hflex1:
        if (S.Top >= 9) {
          double v[9];
          for (double& d : v) d = S.Shift();
          const double y0 = y;
          TCoordinatePoint a{x + v[0], y + v[1]};
          TCoordinatePoint b{a.X + v[2], a.Y + v[3]};
          AppendCurve(a, b, {b.X + v[4], b.Y});
          a = {x + v[5], y};
          b = {a.X + v[6], a.Y + v[7]};
          AppendCurve(a, b, {b.X + v[8], y0});
        }
        break;
      case Op::tt2flex1:
        while (S.Top >= 11) {
          double v[11];
          for (double& d : v) d = S.Shift();
          const double x0 = x, y0 = y;
          TCoordinatePoint a{x + v[0], y + v[1]};
          TCoordinatePoint b{a.X + v[2], a.Y + v[3]};
          AppendCurve(a, b, {b.X + v[4], b.Y + v[5]});
          a = {x + v[6], y + v[7]};
          b = {a.X + v[8], a.Y + v[9]};
          // The last operand belongs to the axis that has moved farther; the other returns to its
          // start. If b lies 100 right of and 5 above the start, v[10] is a horizontal delta and
          // the end takes y0.
          if (std::abs(x0 - b.X) > std::abs(y0 - b.Y)) AppendCurve(a, b, {b.X + v[10], y0});
          else AppendCurve(a, b, {x0, b.Y + v[10]});
        }
        break;
      case Op::tt2endchar:
        // Four operands left after the width name a glyph composed of two others: accent offset x
        // and y, base code, accent code, in that order.
        if (S.Top == 4) {
          fOutline.IsComposite = true;
          fOutline.CompositeCharacterCodeAOffsetX = RoundToInt(S.Shift());
          fOutline.CompositeCharacterCodeAOffsetY = RoundToInt(S.Shift());
          fOutline.CompositeCharacterCodeB = RoundToInt(S.Shift());
          fOutline.CompositeCharacterCodeA = RoundToInt(S.Shift());
        }
        S.CheckEmpty(true);
        FinishContour();
        return true;
      case Op::tt2callsubr:
        if (CallSubroutine(fLocalSubrs, false)) return true;  // endchar inside the subroutine
        break;
      case Op::tt2callgsubr:
        if (CallSubroutine(fGlobalSubrs, true)) return true;
        break;
      case Op::tt2return:
        S.SubrDepth -= 1;
        return false;
      case Op::tt2abs: S.Push(std::abs(S.Pop())); break;
      case Op::tt2put: {
        const int index = RoundToInt(S.Pop());
        const double value = S.Pop();
        if (index < 0 || index > 31) RaiseFontExceptionFmt("Transient array index %d out of range", {index});
        fTransient[index] = value;
        break;
      }
      case Op::tt2get: {
        const int index = RoundToInt(S.Pop());
        if (index < 0 || index > 31) RaiseFontExceptionFmt("Transient array index %d out of range", {index});
        S.Push(fTransient[index]);
        break;
      }
      case Op::tt2and: case Op::tt2or: case Op::tt2not: case Op::tt2eq: case Op::tt2ifelse:
        RaiseFontException("Conditional Operators not implemented yet!");
      case Op::tt2add: case Op::tt2sub: case Op::tt2div: case Op::tt2neg: case Op::tt2drop: case Op::tt2random:
      case Op::tt2mul: case Op::tt2sqrt: case Op::tt2dup: case Op::tt2exch: case Op::tt2index: case Op::tt2roll:
        RaiseFontException("Arithmetic Operators not implemented yet!");
      default:
        break;  // dotsection and reserved codes: operands stay
    }
  }
  return false;
}

// ---------------------------------------------------------------------------

void CFFStartWithOn(TCFFContour& aContour) {
  // A closed contour may start at any of its points without changing shape. Cubic curves have two
  // off-curve points between on-curve ones, so three points are enough to look at: off, off, on
  // turns by two into on, off, off.
  if (aContour.isEmpty() || aContour[0].OnCurve) return;
  for (int i = 1; i < 3 && i < aContour.size(); ++i) {
    if (aContour[i].OnCurve) {
      std::rotate(aContour.begin(), aContour.begin() + i, aContour.end());
      return;
    }
  }
}

void TCFFCharStringEncoder::WriteOperator(TType2Operator aOperator) {
  fActualArgumentCount = 0;
  const int code = Type2OperatorCode(aOperator);
  if (code < 0) return;  // no code to write
  if (code >= 0x0C00) {
    WriteUInt8(fStream, 12);
    WriteUInt8(fStream, uint8_t(code & 0xFF));
  } else {
    WriteUInt8(fStream, uint8_t(code));
  }
}

// Announces aCount operands. Operators stand after their operands, so the previous operator is
// written here, unless the new segment joins it: lines of 10 across, 20 up and 30 across become 10
// 20 30 hlineto.
void TCFFCharStringEncoder::BeginSaveOperator(TType2Operator aOperator, int aCount) {
  if (fSaveCount != 0) RaiseFontException("BeginSaveOperator not expected!");
  fSaveCount += 1;
  if (fNumberOfProcessedOperators == 0) {
    fCurrentOperator = aOperator;
    fArgumentCount = aCount;
    fNumberOfProcessedOperators = 1;
  } else {
    bool joins = false;
    // Line directions alternate, so after an even number of operands hlineto expects a horizontal
    // line next, after an odd number a vertical one.
    const bool even = fArgumentCount % 2 == 0;
    switch (fCurrentOperator) {
      case Op::tt2hlineto: joins = aOperator == (even ? Op::tt2hlineto : Op::tt2vlineto); break;
      case Op::tt2vlineto: joins = aOperator == (even ? Op::tt2vlineto : Op::tt2hlineto); break;
      case Op::tt2rlineto: joins = aOperator == Op::tt2rlineto; break;
      case Op::tt2rrcurveto: joins = aOperator == Op::tt2rrcurveto; break;
      default: break;
    }
    if (joins && fArgumentCount + aCount <= kCFFStackCapacity) {
      fArgumentCount += aCount;
    } else {
      WriteOperator(fCurrentOperator);
      fNumberOfProcessedOperators += 1;
      fCurrentOperator = aOperator;
      fArgumentCount = aCount;
    }
  }
  // Must come after the previous operator is written and before the caller's operands, since the
  // width has to be the first operand of the first move, or of endchar in an empty glyph.
  if (fNeedToStoreWidth && IsStackClearing(aOperator)) {
    fNeedToStoreWidth = false;
    SaveWidth();
  }
}

void TCFFCharStringEncoder::EndSaveOperator() {
  if (fSaveCount != 1) RaiseFontException("EndSaveOperator not expected!");
  fSaveCount = 0;
  if (fArgumentCount != fActualArgumentCount) RaiseFontException("ArgumentCount out of sync!");
}

void TCFFCharStringEncoder::SaveArgument(int32_t aValue) {
  CFFWriteCharStringInteger(fStream, aValue);
  fActualArgumentCount += 1;
}

// A width equal to the default is left out. Otherwise the difference is stored: 620 with a nominal
// width of 500 gives 120. The announced count grows too, or EndSaveOperator would refuse the
// operands.
void TCFFCharStringEncoder::SaveWidth() {
  const int32_t width = std::clamp(fAdvanceWidth, -32768, 32767);
  if (width != DefaultWidthX) {
    fArgumentCount += 1;
    SaveArgument(width - NominalWidthX);
  }
}

void TCFFCharStringEncoder::SaveMoveTo(int32_t dx, int32_t dy) {
  // A move of 0,0 is still written, as vmoveto 0, because it opens the contour; SaveLineTo drops
  // an empty line.
  if (dx == 0) {
    BeginSaveOperator(Op::tt2vmoveto, 1);
    SaveArgument(dy);
  } else if (dy != 0) {
    BeginSaveOperator(Op::tt2rmoveto, 2);
    SaveArgument(dx);
    SaveArgument(dy);
  } else {
    BeginSaveOperator(Op::tt2hmoveto, 1);
    SaveArgument(dx);
  }
  EndSaveOperator();
}

void TCFFCharStringEncoder::SaveLineTo(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  if (dx == 0) {
    BeginSaveOperator(Op::tt2vlineto, 1);
    SaveArgument(dy);
  } else if (dy == 0) {
    BeginSaveOperator(Op::tt2hlineto, 1);
    SaveArgument(dx);
  } else {
    BeginSaveOperator(Op::tt2rlineto, 2);
    SaveArgument(dx);
    SaveArgument(dy);
  }
  EndSaveOperator();
}

void TCFFCharStringEncoder::SaveCurve(const int32_t d[6]) {
  BeginSaveOperator(Op::tt2rrcurveto, 6);
  for (int i = 0; i < 6; ++i) SaveArgument(d[i]);
  EndSaveOperator();
}

QByteArray TCFFCharStringEncoder::Encode(const QVector<TCFFContour>& aContours, int32_t aAdvanceWidth) {
  fStream.Clear();
  fSaveCount = 0;
  fArgumentCount = fActualArgumentCount = 0;
  fCurrentOperator = Op::tt2NoOperator;
  fNumberOfProcessedOperators = 0;
  fNeedToStoreWidth = !IsCFF2;
  fAdvanceWidth = aAdvanceWidth;
  int32_t px = 0, py = 0;
  // A delta of two rounded coordinates may exceed 32 bits only for absurd
  // input; compute it wide and let the 16-bit check reject it.
  auto delta = [](int64_t a, int64_t b) {
    const int64_t d = a - b;
    if (d < -32768 || d > 32767) throw Exception(Format("Can't store this value %d", {d}));
    return int32_t(d);
  };
  for (TCFFContour contour : aContours) {
    CFFStartWithOn(contour);
    const int n = int(contour.size());
    for (int i = 0; i < n; ++i) {
      const TCFFPoint& p = contour[i];
      if (p.OnCurve) {
        // Deltas are taken between rounded positions, so rounding errors do not add up: x at 0,
        // 10.4 and 20.8 becomes 0, 10 and 21, hence deltas 10 and 11.
        const int32_t x = RoundToInt(p.X), y = RoundToInt(p.Y);
        if (i == 0) SaveMoveTo(delta(x, px), delta(y, py));
        else SaveLineTo(delta(x, px), delta(y, py));
        px = x;
        py = y;
      } else {
        // An off-curve point starts a curve of three points. The modulo lets the closing curve end
        // at the contour's first point; a closing straight line is not written, as the format
        // closes contours itself.
        const TCFFPoint& b = contour[(i + 1) % n];
        const TCFFPoint& c = contour[(i + 2) % n];
        const int32_t ax = RoundToInt(p.X), ay = RoundToInt(p.Y);
        const int32_t bx = RoundToInt(b.X), by = RoundToInt(b.Y);
        const int32_t cx = RoundToInt(c.X), cy = RoundToInt(c.Y);
        const int32_t d[6] = {delta(ax, px), delta(ay, py), delta(bx, ax), delta(by, ay), delta(cx, bx), delta(cy, by)};
        SaveCurve(d);
        px = cx;
        py = cy;
        i += 2;
      }
    }
  }
  // BeginSaveOperator writes the operator still held back; endchar is then written directly, since
  // nothing follows to push it out. CFF2 has no endchar, so there just the pending operator is
  // written.
  if (!IsCFF2) {
    BeginSaveOperator(Op::tt2endchar, 0);
    EndSaveOperator();
    WriteOperator(Op::tt2endchar);
  } else if (fNumberOfProcessedOperators > 0) {
    WriteOperator(fCurrentOperator);
  }
  return fStream.Bytes();
}

}  // namespace qm
