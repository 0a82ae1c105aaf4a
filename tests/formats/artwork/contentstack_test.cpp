// The content interpreter: paths, painting and clipping operators, the
// matrix operators, and what the scanner passes over.
#include <gtest/gtest.h>

#include "formats/artwork/artworktestsupport.h"
#include "formats/artwork/contentstack.h"

using namespace qm;

namespace {

// Runs short pieces of page content through the interpreter and compares the contours, written as
// text by Describe, with the expected text. The table cases go through Interpret, which starts
// with a fresh contour list, so nothing carries over from one case to the next. The later tests
// drive TContentStack directly to see the operand count and the operator type, or build content
// too long for the table.
QString Interpret(const char* aContent, bool aRelative = false) {
  TOutlineContours contours(true);
  ContentBytesToContours(QByteArray(aContent), contours, aRelative);
  return qmtest::Describe(contours);
}

struct TContentCase {
  const char* fName;
  const char* fContent;
  // True makes C read its numbers as offsets from the current point; rcurveto is relative even
  // when this is false.
  bool fRelative;
  // In the notation of Describe, where ~ marks an off-curve point. An empty string means that no
  // contour may come out.
  const char* fExpected;
};

// Worked values: 2 0 0 2 10 10 cm takes (1, 0) to (2 * 1 + 10, 2 * 0 + 10) = (12, 10). The
// rectangle 10 20 30 40 ends at 10 + 30 = 40 and 20 + 40 = 60. The three pairs of a relative curve
// are measured from the same current point, so 1 0 2 0 3 3 from (10, 10) gives (11, 10), (12, 10)
// and (13, 13). Under 5 5 translate the shift is added once, giving (16, 15) for the first of
// them.
const TContentCase kCases[] = {
    {"matrix then closed lines", "2 0 0 2 10 10 cm 0 0 m 1 0 l 1 1 l h", false, "(10,10) (12,10) (12,12)"},
    {"rectangle filled", "10 20 30 40 re f", false, "(10,20) (40,20) (40,60) (10,60)"},
    {"rectangle as clip", "10 20 30 40 re W n", false, ""},
    {"closed triangle as clip", "0 0 m 10 0 l 10 10 l h W n", false, ""},
    {"clip of two subpaths", "0 0 m 10 0 l 10 10 l h 20 20 m 30 20 l 30 30 l h W n 0 0 m 1 0 l 1 1 l f", false,
     "(0,0) (1,0) (1,1)"},
    {"a clip keeps what was filled before", "0 0 m 5 0 l 5 5 l f 0 0 9 9 re W n", false, "(0,0) (5,0) (5,5)"},
    {"a clip keeps PostScript paths closed before",
     "0 0 moveto 5 0 lineto 5 5 lineto closepath fill 0 0 9 9 re W n", false, "(0,0) (5,0) (5,5)"},
    {"clip then a filled path", "0 0 100 100 re W n 0 0 m 5 0 l 5 5 l f", false, "(0,0) (5,0) (5,5)"},
    {"one-point paths of h and f dropped", "0 0 m 100 0 l 100 100 l h f", false, "(0,0) (100,0) (100,100)"},
    {"repeated start removed", "0 0 m 100 0 l 100 100 l 0 0 l h", false, "(0,0) (100,0) (100,100)"},
    {"two points are no contour", "0 0 m 10 0 l S", false, ""},
    {"open path at the end dropped", "0 0 m 10 0 l 10 10 l", false, ""},
    {"final f without white space", "0 0 m 10 0 l 10 10 l f", false, "(0,0) (10,0) (10,10)"},
    {"n appends without closing", "0 0 m 10 0 l 10 10 l 0 0 l n", false, "(0,0) (10,0) (10,10) (0,0)"},
    {"curve", "0 0 m 1 2 3 4 5 0 c 5 5 l f", false, "(0,0) ~(1,2) ~(3,4) (5,0) (5,5)"},
    {"v repeats the current point", "0 0 m 3 4 5 0 v 5 5 l f", false, "(0,0) ~(0,0) ~(3,4) (5,0) (5,5)"},
    {"y repeats the end point", "0 0 m 1 2 5 0 y 5 5 l f", false, "(0,0) ~(1,2) ~(5,0) (5,0) (5,5)"},
    {"relative C", "10 10 m 1 0 2 0 3 3 C 0 20 l f", true, "(10,10) ~(11,10) ~(12,10) (13,13) (0,20)"},
    {"relative C not translated twice", "5 5 translate 10 10 m 1 0 2 0 3 3 C 0 20 l f", true,
     "(15,15) ~(16,15) ~(17,15) (18,18) (5,25)"},
    {"C without the flag is absolute", "10 10 m 1 0 2 0 3 3 C f", false, "(10,10) ~(1,0) ~(2,0) (3,3)"},
    {"rcurveto", "10 10 moveto 1 0 2 0 3 3 rcurveto 0 20 lineto fill closepath", false,
     "(10,10) ~(11,10) ~(12,10) (13,13) (0,20)"},
    {"scale inside q Q", "q 2 2 scale Q 0 0 m 1 0 l 1 1 l f", false, "(0,0) (1,0) (1,1)"},
    {"Q with nothing saved", "Q 3 3 scale 0 0 m 1 0 l 1 1 l f", false, "(0,0) (3,0) (3,3)"},
    {"PostScript names", "gsave 10 0 translate newpath 0 0 moveto 1 0 lineto 1 1 lineto closepath grestore", false,
     "(10,0) (11,0) (11,1)"},
    {"rotate turns counter-clockwise", "90 rotate 0 0 m 10 0 l 10 5 l f", false, "(0,0) (0,10) (-5,10)"},
    {"text object skipped", "BT 0 0 m 10 0 l 10 10 l f ET 0 0 m 1 0 l 1 1 l f", false, "(0,0) (1,0) (1,1)"},
    {"nested string skipped", "(a (b) c) 0 0 m 1 0 l 1 1 l f", false, "(0,0) (1,0) (1,1)"},
    {"binary section skipped", "%%BeginBinary: 5\n0 0 m 9 0 l 9 9 l f\n%%EndBinary\n0 0 m 1 0 l 1 1 l f", false,
     "(0,0) (1,0) (1,1)"},
    {"dictionary skipped to its first >", "<< /A 1 >> 0 0 m 1 0 l 1 1 l f", false, "(0,0) (1,0) (1,1)"},
    {"two points make no number", "0 0 m 1.2.3 5 l 1 1 l f", false, "(0,0) (0,5) (1,1)"},
    {"missing operands read as 0", "m 3 l 1 1 l f", false, "(0,0) (0,3) (1,1)"},
    {"paths at infinity dropped", "1e300 0 0 1e300 0 0 cm 1e300 1e300 scale 0 0 m 1 0 l 1 1 l f 0 0 m 0 1 l 1 1 l f 1 1 scale",
     false, ""},
    {"inline image bytes skipped", "q BI /W 4 /H 1 /BPC 8 /CS /G ID 0 0 m 9 9 l 9 0 l f EI Q 0 0 m 1 0 l 1 1 l f", false,
     "(0,0) (1,0) (1,1)"},
    {"unknown operator has no effect", "0 0 m 1 0 l foo 1 1 l f", false, "(0,0) (1,0) (1,1)"},
};

TEST(ContentStreamTest, OperatorsMakeContours) {
  // EXPECT lets the remaining cases run after a mismatch, and the name tells which one failed.
  for (const TContentCase& c : kCases) EXPECT_EQ(Interpret(c.fContent, c.fRelative), QString::fromLatin1(c.fExpected)) << c.fName;
}

TEST(ContentStreamTest, OperandStackHoldsFortyEightValues) {
  TContentStack stack;
  for (int i = 1; i <= 48; ++i) stack.Push(i);
  EXPECT_EQ(stack.NumberOfItems, 48);
  // Makes room for one value, so the next push fills the stack to exactly 48 again and the one
  // after it overflows.
  EXPECT_EQ(stack.Pop(), 48);
  stack.Push(48);
  stack.Push(49);  // the 49th empties the stack
  // The overflow drops the 48 held values and the new one too; nothing of the 49 remains.
  EXPECT_EQ(stack.NumberOfItems, 0);
  // An empty stack gives 0 instead of an error, which is what makes operators with missing
  // operands read zeros.
  EXPECT_EQ(stack.Pop(), 0);

  // In the content, 49 numbers before a lineto leave it without operands.
  QByteArray content = "0 0 m 5 5 l ";
  for (int i = 0; i < 49; ++i) content += "7 ";
  content += "l 9 9 l f";
  TOutlineContours contours(true);
  ContentBytesToContours(content, contours, false);
  // The lineto after the 49 sevens pops two zeros and adds (0,0). The following 9 9 l works as
  // usual, so the overflow does not disturb later operators.
  EXPECT_EQ(qmtest::Describe(contours), QStringLiteral("(0,0) (5,5) (0,0) (9,9)"));
}

TEST(ContentStreamTest, ScannerClassifiesOperators) {
  const QByteArray content = "1 2 3 cm /Name (text) <414243> q Q C xyz";
  TContentStack stack;
  stack.SetStream(content);
  ASSERT_TRUE(stack.GoToNextOperator());
  // The operator is recognised by its name alone: cm normally takes six numbers, but three are
  // enough here for otConcat, and they stay on the stack to be counted.
  EXPECT_EQ(stack.TheOperator, QStringLiteral("cm"));
  EXPECT_EQ(stack.TheOperatorType, TOperatorType::otConcat);
  EXPECT_EQ(stack.NumberOfItems, 3);
  ASSERT_TRUE(stack.GoToNextOperator());
  EXPECT_EQ(stack.TheOperatorType, TOperatorType::otGraphicsStateSave);
  // The three operands of cm are gone once the scanner moves on, and the name, the string and the
  // hex string before q add no numbers.
  EXPECT_EQ(stack.NumberOfItems, 0);
  ASSERT_TRUE(stack.GoToNextOperator());
  EXPECT_EQ(stack.TheOperatorType, TOperatorType::otGraphicsStateRestore);
  ASSERT_TRUE(stack.GoToNextOperator());
  // Upper-case C counts as a curve here without the relative flag, which is passed separately to
  // ContentBytesToContours.
  EXPECT_EQ(stack.TheOperatorType, TOperatorType::otCurve);
  ASSERT_TRUE(stack.GoToNextOperator());
  // An unknown word is still returned, as otNotSupported, even though the data ends right after
  // it. False is left for the call that finds no further operator.
  EXPECT_EQ(stack.TheOperatorType, TOperatorType::otNotSupported);
  EXPECT_FALSE(stack.GoToNextOperator());
}

TEST(ContentStreamTest, DeepSavesDoNotTakeOuterMatrices) {
  // 150 saves and 150 restores: the outer scale comes back after them.
  QByteArray content = "2 2 scale ";
  // The saves nest, since no Q comes between them, and the scale grows threefold at each level.
  for (int i = 0; i < 150; ++i) content += "q 3 3 scale ";
  // If saves past some depth were dropped while their restores still took effect, the surplus Q
  // would pop matrices belonging to outer levels.
  for (int i = 0; i < 150; ++i) content += "Q ";
  content += "0 0 m 1 0 l 1 1 l f";
  TOutlineContours contours(true);
  ContentBytesToContours(content, contours, false);
  // A scale of exactly 2 is the one set before the first q; a single inner scale left over would
  // give 6.
  EXPECT_EQ(qmtest::Describe(contours), QStringLiteral("(0,0) (2,0) (2,2)"));
}

}  // namespace
