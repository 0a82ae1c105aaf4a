/*
 * Tests the Type 2 charstring interpreter and encoder with glyph programs written as readable
 * text. CS turns such text into bytes, Runner interprets them with its own global and local
 * subroutine lists, and Text prints the contours so that a test can compare a single string. The
 * writing tests go the other way: they encode contours, then either compare the bytes with what CS
 * gives or feed them to an interpreter and compare the points. Tests that add subroutines
 * calculate the bias again before they run a program, since calls find their target through it.
 */
#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

#include "tables/cff.charstrings.h"

using namespace qm;
using qmtest::Hex;

namespace {

// "100 50 30 rmoveto #f0 endchar": numbers, operator names and raw bytes (#hh).
QByteArray CS(const QString& aProgram) {
  // Codes from 0x0C00 up stand for two-byte operators, with the second byte in the low half: flex,
  // 0x0C23, is written as 12 35.
  static const QHash<QString, int> ops = {
      {"hstem", 1}, {"vstem", 3}, {"vmoveto", 4}, {"rlineto", 5}, {"hlineto", 6}, {"vlineto", 7},
      {"rrcurveto", 8}, {"callsubr", 10}, {"return", 11}, {"endchar", 14}, {"hstemhm", 18}, {"hintmask", 19},
      {"cntrmask", 20}, {"rmoveto", 21}, {"hmoveto", 22}, {"vstemhm", 23}, {"callgsubr", 29},
      {"dotsection", 0x0C00}, {"and", 0x0C03}, {"abs", 0x0C09}, {"add", 0x0C0A}, {"put", 0x0C14},
      {"get", 0x0C15}, {"ifelse", 0x0C16}, {"roll", 0x0C1E}, {"flex", 0x0C23}, {"reserved2", 2},
  };
  TMemoryStream s;
  for (const QString& t : aProgram.split(' ', Qt::SkipEmptyParts)) {
    if (t.startsWith('#')) {
      WriteUInt8(s, uint8_t(t.mid(1).toInt(nullptr, 16)));
    } else if (ops.contains(t)) {
      const int code = ops.value(t);
      if (code >= 0x0C00) WriteUInt8(s, 12);
      WriteUInt8(s, uint8_t(code & 0xFF));
    } else {
      // A token that is no known operator has to be a whole number. A misspelt name fails the test
      // here without stopping it, and the 0 that toInt returns is written in its place.
      bool ok = false;
      const int v = t.toInt(&ok);
      EXPECT_TRUE(ok) << t.toStdString();
      CFFWriteCharStringInteger(s, v);
    }
  }
  return s.Bytes();
}

// Every Run makes a new interpreter, so operands and width do not carry over from one program to
// the next, while the subroutine lists and the matrix do.
struct Runner {
  TCFFSubroutines global;
  TCFFSubroutines local;
  TCM matrix = MatrixIdentity();

  Runner() {
    // With lists this short the bias is 107: operand -107 calls entry 0 and -106 calls entry 1.
    global.CalculateBias(2);
    local.CalculateBias(2);
  }
  TCFFGlyphOutline Run(const QString& aProgram, int64_t* aOperations = nullptr) {
    // Declared outside the try block so that the operation count can still be read after a
    // failure, before the exception goes on to the caller.
    TCFFCharStringInterpreter interpreter(global, local, matrix);
    try {
      TCFFGlyphOutline outline = interpreter.Interpret(CS(aProgram));
      if (aOperations) *aOperations = interpreter.OperationsDone();
      return outline;
    } catch (...) {
      if (aOperations) *aOperations = interpreter.OperationsDone();
      throw;
    }
  }
  // Only exceptions derived from Exception become text; anything else passes through and fails the
  // test.
  QString Error(const QString& aProgram) {
    try {
      Run(aProgram);
    } catch (const Exception& e) {
      return e.Message();
    }
    return "no error";
  }
};

// Off-curve points get a star and contours are parted by a bar. An outline without contours gives
// an empty string.
QString Text(const TCFFGlyphOutline& aOutline) {
  QStringList contours;
  for (const TCFFContour& c : aOutline.Contours) {
    QStringList points;
    for (const TCFFPoint& p : c) points << QString("%1,%2%3").arg(p.X).arg(p.Y).arg(p.OnCurve ? "" : "*");
    contours << points.join(' ');
  }
  return contours.join(" | ");
}

}  // namespace

// rmoveto needs two operands, so in "100 50 30 rmoveto" the 100 at the bottom of the stack is the
// width. hmoveto, vmoveto and endchar follow the same rule with their own counts, and stems take
// pairs, which leaves 700 over in the last case.
TEST(Type2Reading, WidthIsTheOddOperandOfTheFirstClearingOperator) {
  Runner r;
  const struct { const char* program; const char* outline; } cases[] = {
      {"100 50 30 rmoveto 10 0 rlineto endchar", "50,30 60,30"},
      {"50 30 rmoveto 10 0 rlineto endchar", "50,30 60,30"},
      {"50 30 hmoveto 0 10 rlineto endchar", "30,0 30,10"},
      {"30 hmoveto 0 10 rlineto endchar", "30,0 30,10"},
      {"9 20 vmoveto 5 5 rlineto endchar", "0,20 5,25"},
      {"500 endchar", ""},
      // Stems take the width too; later operators never do.
      {"700 10 20 hstem 5 5 rmoveto 3 4 rmoveto endchar", "5,5 | 8,9"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(r.Run(c.program)), c.outline) << c.program;
  // One operand is the distance and a second would be the width, so a third has no meaning.
  EXPECT_EQ(r.Error("1 2 3 hmoveto endchar"), "Problem!");
  EXPECT_EQ(r.Error("1 2 3 vmoveto endchar"), "Problem!");
}

// In the first program the fourth line returns to 0,0, where the contour began, so four points
// remain instead of five.
TEST(Type2Reading, ClosingPointIsDroppedAndMovesStartContours) {
  Runner r;
  EXPECT_EQ(Text(r.Run("0 0 rmoveto 100 0 rlineto 0 100 rlineto -100 0 rlineto 0 -100 rlineto endchar")),
            "0,0 100,0 100,100 0,100");
  // Lines without a move start a contour at their end point; a move starts another from the current point.
  EXPECT_EQ(Text(r.Run("10 20 rlineto 100 100 rmoveto 1 2 3 4 5 6 rrcurveto endchar")),
            "10,20 | 110,120 111,122* 114,126* 119,132");
  // The direction changes with each operand: from 10,0 vlineto goes 20 up, 30 right and 40 up.
  EXPECT_EQ(Text(r.Run("10 hlineto 20 30 40 vlineto endchar")), "10,0 10,20 40,20 40,60");
}

TEST(Type2Reading, MatrixGoesToEveryContour) {
  Runner r;
  r.matrix = MakeMatrix(0, 0, 0.5, 0.5, 0, 0);
  EXPECT_EQ(Text(r.Run("100 50 rmoveto 100 0 rlineto endchar")), "50,25 100,25");
}

TEST(Type2Reading, AccentedEndcharGivesTheComposite) {
  Runner r;
  // Five operands are a width and the four of the accented form: offset 0,-200, then the codes 65
  // and 194.
  const TCFFGlyphOutline o = r.Run("300 0 -200 65 194 endchar");
  EXPECT_TRUE(o.IsComposite);
  EXPECT_EQ(o.CompositeCharacterCodeB, 65);
  EXPECT_EQ(o.CompositeCharacterCodeA, 194);
  EXPECT_EQ(o.CompositeCharacterCodeAOffsetX, 0);
  EXPECT_EQ(o.CompositeCharacterCodeAOffsetY, -200);
  EXPECT_TRUE(o.Contours.isEmpty());
  // Two operands fit neither a lone width nor the accented form with or without one, so they count
  // as left over.
  EXPECT_EQ(r.Error("1 2 endchar"), "Expected empty stack but still 2 items left");
}

// A mask has one bit for each stem pair, rounded up to whole bytes: four pairs need one byte, nine
// need two. The interpreter therefore has to count the operands still waiting at hintmask as stems
// before it skips the mask.
TEST(Type2Reading, HintMasksSkipTheirBytes) {
  Runner r;
  // Three hstem pairs and one implicit vstem pair: one mask byte (0x15 would read as an operator).
  EXPECT_EQ(Text(r.Run("0 10 20 10 40 10 hstemhm 0 50 hintmask #15 5 5 rmoveto endchar")), "5,5");
  // Nine pairs: two bytes, and the mask size is kept for later masks.
  EXPECT_EQ(Text(r.Run("0 1 2 1 4 1 6 1 8 1 10 1 12 1 14 1 hstemhm 20 1 hintmask #15 #15 "
                       "5 5 rmoveto cntrmask #15 #15 3 hlineto endchar")),
            "5,5 8,5");
  // A mask running past the charstring is reported, not read beyond it.
  EXPECT_TRUE(r.Error("0 10 hstem hintmask").contains("hint mask")) << r.Error("0 10 hstem hintmask").toStdString();
}

// Local 0 moves to 50,50 and local 1 draws to 150,50. Back in the main program the move reaches
// 157,58, and the global subroutine draws to 157,158. Its endchar stops the whole glyph, so the
// final "1 1 rlineto" leaves no point.
TEST(Type2Reading, SubroutinesShareTheStackAndDecideTheWidthOnce) {
  Runner r;
  r.local.Add(CS("50 50 rmoveto -106 callsubr return"));    // local 0 calls local 1
  r.local.Add(CS("100 0 rlineto return"));                      // local 1
  r.global.Add(CS("0 100 rlineto endchar"));                    // global 0 ends the glyph
  r.local.CalculateBias(2);
  r.global.CalculateBias(2);
  // 610 is the width: decided at the rmoveto inside the subroutine, not again later.
  EXPECT_EQ(Text(r.Run("610 -107 callsubr 7 8 rmoveto -107 callgsubr 1 1 rlineto")),
            "50,50 150,50 | 157,58 157,158");
}

TEST(Type2Reading, SubroutineDepthAndIndexAreChecked) {
  Runner r;
  // The one entry in each list calls itself, so nothing but the depth limit ends these runs.
  r.local.Add(CS("-107 callsubr return"));
  r.global.Add(CS("-107 callgsubr return"));
  r.local.CalculateBias(2);
  r.global.CalculateBias(2);
  EXPECT_EQ(r.Error("-107 callsubr endchar"), "Subroutine stack limit exceeedd 10");
  EXPECT_EQ(r.Error("-107 callgsubr endchar"), "Subroutine stack limit exceeded 10");
  // With the bias of 107, operand 5 asks for index 112 and -108 for index -1; both lie outside a
  // list of one entry.
  EXPECT_THROW(r.Run("5 callsubr endchar"), EListError);
  EXPECT_THROW(r.Run("-108 callgsubr endchar"), EListError);
}

TEST(Type2Reading, FanOutOfSubroutinesSpendsTheBudget) {
  Runner r;
  // Each of ten subroutines calls the next ten times: 10^10 calls unless stopped.
  for (int i = 0; i < 10; ++i) {
    QString body;
    // Subroutine i calls entry i + 1. The nesting stays within the depth limit, which leaves the
    // operation budget as the only thing to stop the run.
    for (int k = 0; k < 10; ++k) body += QString("%1 callsubr ").arg(i + 1 - 107);
    r.local.Add(CS(i == 9 ? QString("return") : body + "return"));
  }
  r.local.CalculateBias(2);
  int64_t operations = 0;
  try {
    r.Run("-107 callsubr endchar", &operations);
    FAIL();
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QString("Charstring operation budget of %1 spent").arg(kCFFOperationBudget));
  }
  // The operation that goes over the budget is counted before the exception is raised, hence the
  // extra one.
  EXPECT_EQ(operations, kCFFOperationBudget + 1);
}

TEST(Type2Reading, PointBudgetEndsEndlessOutlines) {
  Runner r;
  QString body;
  // Each operand pair adds a point, and 500 calls run this rlineto 10,000 times. That uses up the
  // point budget with few operations, so this limit is reached before the other.
  for (int k = 0; k < 20; ++k) body += "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 rlineto ";
  r.local.Add(CS(body + "return"));
  QString calls;
  for (int k = 0; k < 500; ++k) calls += "-107 callsubr ";
  r.local.CalculateBias(2);
  EXPECT_EQ(r.Error(calls + "endchar"), QString("Charstring point budget of %1 spent").arg(kCFFPointBudget));
}

TEST(Type2Reading, TransientArrayAndOtherOperators) {
  Runner r;
  // One interpreter is used twice here to show that Interpret starts with an empty stack: a
  // leftover 5 would make the second Top 3 instead of 2. Neither program has an endchar, so the
  // operands stay for inspection.
  TCFFCharStringInterpreter interpreter(r.global, r.local, r.matrix);
  interpreter.Interpret(CS("5 7 put 7 get"));
  EXPECT_EQ(interpreter.Stack().Top, 1);
  EXPECT_EQ(interpreter.Stack().Values[0], 5);
  interpreter.Interpret(CS("-3 abs 1 reserved2 dotsection"));
  EXPECT_EQ(interpreter.Stack().Top, 2);
  EXPECT_EQ(interpreter.Stack().Values[0], 3);
  // The array has 32 places, 0 to 31, so 32 is the first index past its end.
  EXPECT_EQ(r.Error("1 32 put"), "Transient array index 32 out of range");
  EXPECT_EQ(r.Error("-1 get"), "Transient array index -1 out of range");
  EXPECT_EQ(r.Error("1 2 and"), "Conditional Operators not implemented yet!");
  EXPECT_EQ(r.Error("1 2 3 4 ifelse"), "Conditional Operators not implemented yet!");
  EXPECT_EQ(r.Error("1 2 add"), "Arithmetic Operators not implemented yet!");
  EXPECT_EQ(r.Error("1 2 roll"), "Arithmetic Operators not implemented yet!");
  EXPECT_EQ(r.Error("#0c #26"), "Wrong Type 2 Operator bytes 12 38");
  // The stack holds 48 operands, so the 49th number fails before rlineto is reached.
  EXPECT_EQ(r.Error("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 "
                    "36 37 38 39 40 41 42 43 44 45 46 47 48 49 rlineto"),
            "Stack overflow");
  EXPECT_EQ(r.Error("rmoveto"), "Stack underflow");
}

// ---------------------------------------------------------------------------

namespace {

TCFFContour Square() {
  return {{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}};
}

}  // namespace

// The width is written as its distance from the nominal width: 500 - 400 = 100. The line back to
// the start is left out, because closing the contour implies it.
TEST(Type2Writing, SquareBecomesOneAlternatingLineRun) {
  TCFFCharStringEncoder encoder;
  encoder.DefaultWidthX = 200;
  encoder.NominalWidthX = 400;
  EXPECT_EQ(Hex(encoder.Encode({Square()}, 500)), Hex(CS("100 0 vmoveto 100 100 -100 hlineto endchar")));
  // The default width is not written.
  EXPECT_EQ(Hex(encoder.Encode({Square()}, 200)), Hex(CS("0 vmoveto 100 100 -100 hlineto endchar")));
  EXPECT_EQ(Hex(encoder.Encode({}, 500)), Hex(CS("100 endchar")));
  // CFF2 charstrings carry neither a width nor an endchar, so an empty glyph has no bytes at all.
  encoder.IsCFF2 = true;
  EXPECT_EQ(Hex(encoder.Encode({Square()}, 500)), Hex(CS("0 vmoveto 100 100 -100 hlineto")));
  EXPECT_EQ(encoder.Encode({}, 500), QByteArray());
}

TEST(Type2Writing, RunsStopAtFortyEightOperands) {
  TCFFContour zigzag;
  // Every step is diagonal, so each of the 59 lines needs two operands and a run of 24 lines fills
  // the 48 places.
  for (int i = 0; i < 60; ++i) zigzag.append({double(i * 10), double(i % 2 * 7), true});
  TCFFCharStringEncoder encoder;
  const QByteArray bytes = encoder.Encode({zigzag}, 0);
  // Reading it back gives the same points, and no operator ever had more than 48 operands.
  TCFFSubroutines none;
  TCFFCharStringInterpreter interpreter(none, none, MatrixIdentity());
  const TCFFGlyphOutline back = interpreter.Interpret(bytes);
  ASSERT_EQ(back.Contours.size(), 1);
  EXPECT_EQ(back.Contours[0], zigzag);
  // Counting bytes of value 5 counts the operators, because the deltas 10, 7 and -7 are encoded as
  // single bytes far above 5.
  EXPECT_EQ(bytes.count(char(5)), 3) << "three rlineto runs: 24 + 24 + 11 lines";
}

TEST(Type2Writing, CurvesRoundAndWrapToTheStart) {
  // Starts off-curve: rotated to its on-curve point, and the last curve ends at point 0.
  TCFFContour c = {{0.4, 80, false}, {0, 100, true}, {50, 100.5, false}, {100, 100, false}, {100, 0, true},
                   {50, -0.5, false}};
  TCFFCharStringEncoder encoder;
  encoder.DefaultWidthX = 600;
  // Both ties land on the even neighbour: 100.5 becomes 100 and -0.5 becomes 0. The square follows
  // to check the current point: the closing curve ends at 0,100, so the next move has to be
  // 0,-100.
  const QByteArray bytes = encoder.Encode({c, Square()}, 600);
  TCFFSubroutines none;
  TCFFCharStringInterpreter interpreter(none, none, MatrixIdentity());
  const TCFFGlyphOutline back = interpreter.Interpret(bytes);
  EXPECT_EQ(Text(back), "0,100 50,100* 100,100* 100,0 50,0* 0,80* | 0,0 100,0 100,100 0,100");
}

TEST(Type2Writing, DeltaBeyondSixteenBitsIsRefused) {
  TCFFCharStringEncoder encoder;
  try {
    // 32767 is the largest step a 16-bit operand can hold, and this one is a unit longer.
    encoder.Encode({{{0, 0, true}, {32768, 0, true}}}, 0);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Can't store this value 32768");
  }
}
