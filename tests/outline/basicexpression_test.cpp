// Metric expressions: the language (numbers, operators, built-ins, names and
// calls handed to the callback) and the ways a text fails.
#include <gtest/gtest.h>

#include <vector>

#include "outline/basicexpression.h"

using qm::TBasicExpression;
using qm::TExpressionDestination;

namespace {

// A bare name arrives with an empty Function and the name as its single parameter: "a.sc_1" gives
// {"", {"a.sc_1"}}, while "lsb(_x)" gives {"lsb", {"_x"}}.
struct TCall {
  QString Function;
  QStringList Params;
};

// Resolves "self" to 100 and "A" to 50; records every call.
struct TResolver {
  std::vector<TCall> Calls;
  bool Accept = true;
  // The lambda holds this, so the resolver must stay alive and in place for as long as the
  // expression may call it.
  qm::TBasicExpressionCallback Callback() {
    return [this](TBasicExpression*, TExpressionDestination, const QString& aFunction, const QStringList& aParams,
                  bool& aValid, double& aValue) {
      Calls.push_back({aFunction, aParams});
      // Leaves aValid as it came in; the test that clears Accept relies on that counting as a
      // failure.
      if (!Accept) return;
      if (aFunction == QLatin1String("self")) {
        // The relative forms start from this value: "+=5" gives 100 + 5 = 105 and "-=5" gives 95.
        aValue = 100;
        aValid = true;
      } else if (aFunction.isEmpty() && aParams == QStringList{QStringLiteral("A")}) {
        // Has to come before the branch that takes any bare name, or "A - 10" would be worked out
        // as 1 - 10.
        aValue = 50;
        aValid = true;
      } else if (aFunction.isEmpty() || aFunction == QLatin1String("lsb") || aFunction == QLatin1String("Min")) {
        aValue = 1;
        aValid = true;
      }
    };
  }
};

struct TCase {
  const char* Text;
  bool Ok;
  // Compared only where Ok is true, so the 0 in a failing row is not checked.
  int Value;
};

}  // namespace

TEST(BasicExpressionTest, EvaluatesOrFailsAsTheLanguageSays) {
  // Halves go to the even neighbour: 5/2 is 2.5 and gives 2, 7/2 is 3.5 and gives 4. Blanks matter
  // in places: "A - 10" subtracts (50 - 10 = 40) and "=  4 " passes, but a blank ahead of "+=" or
  // between "min" and its bracket fails.
  const TCase cases[] = {
      {"=12", true, 12},         {"7.5", true, 8},          {"6.5", true, 6},         {"round(6.5)", true, 6},
      {"round(7.5)", true, 8},   {"2*(3+4)", true, 14},     {"5/2", true, 2},         {"7/2", true, 4},
      {"min(10,20)", true, 10},  {"max(10,20)", true, 20},  {"-abs(-3)", true, -3},   {"--3", true, 3},
      {"+=5", true, 105},        {"-=5", true, 95},         {"A - 10", true, 40},     {"1 + 2 * 3", true, 7},
      {"(1+2)*3", true, 9},      {"=  4 ", true, 4},        {"", false, 0},           {"1 2", false, 0},
      {"10/0", false, 0},        {"10/(5-5)", false, 0},    {"min(10)", false, 0},    {" +=5", false, 0},
      {"\"abc", false, 0},       {"min (1,2)", false, 0},   {"(1+2", false, 0},       {"1 $ 2", false, 0},
      {"abs(3", false, 0},       {"*3", false, 0},
  };
  for (const TCase& c : cases) {
    TResolver resolver;
    TBasicExpression e(resolver.Callback(), TExpressionDestination::edLSB);
    const bool ok = e.Process(QString::fromLatin1(c.Text));
    EXPECT_EQ(ok, c.Ok) << c.Text;
    if (ok && c.Ok) {
      EXPECT_EQ(e.Value(), c.Value) << c.Text;
    }
  }
}

TEST(BasicExpressionTest, HandsNamesAndCallsToTheCallbackAsWritten) {
  struct TNameCase {
    const char* Text;
    const char* Function;
    QStringList Params;
  };
  // Without blanks the hyphen belongs to the name, so "A-10" is one name and no subtraction. A
  // trailing comma adds no empty parameter, quotes are stripped, and "Min" reaches the callback
  // because the built-in "min" is matched by case.
  const TNameCase cases[] = {
      {"A-10", "", {QStringLiteral("A-10")}},
      {"lsb(A,)", "lsb", {QStringLiteral("A")}},
      {"lsb()", "lsb", {}},
      {"lsb(A, Bold)", "lsb", {QStringLiteral("A"), QStringLiteral("Bold")}},
      {"Min(a,b)", "Min", {QStringLiteral("a"), QStringLiteral("b")}},
      {"\"x y\"", "", {QStringLiteral("x y")}},
      {"lsb(\"a.sc\")", "lsb", {QStringLiteral("a.sc")}},
      {"a.sc_1", "", {QStringLiteral("a.sc_1")}},
      {"lsb(_x)", "lsb", {QStringLiteral("_x")}},
  };
  for (const TNameCase& c : cases) {
    TResolver resolver;
    TBasicExpression e(resolver.Callback(), TExpressionDestination::edRSB);
    EXPECT_TRUE(e.Process(QString::fromLatin1(c.Text))) << c.Text;
    // Must stop the test on a mismatch, since Calls[0] is read next. It also shows that one name
    // is asked for once, not again on a second pass.
    ASSERT_EQ(resolver.Calls.size(), 1u) << c.Text;
    EXPECT_EQ(resolver.Calls[0].Function, QString::fromLatin1(c.Function)) << c.Text;
    EXPECT_EQ(resolver.Calls[0].Params, c.Params) << c.Text;
  }
}

TEST(BasicExpressionTest, AnUnrecognisedNameOrNoCallbackFails) {
  TResolver resolver;
  resolver.Accept = false;
  TBasicExpression rejecting(resolver.Callback(), TExpressionDestination::edAW);
  EXPECT_FALSE(rejecting.Process(QStringLiteral("A + 1")));
  TBasicExpression none(nullptr, TExpressionDestination::edAW);
  EXPECT_FALSE(none.Process(QStringLiteral("A")));
  // The object that has just failed is used again: a failure must not spoil the next text, and
  // plain numbers need no callback.
  EXPECT_TRUE(none.Process(QStringLiteral("3")));
  EXPECT_EQ(none.Value(), 3);
}

TEST(BasicExpressionTest, ACallbackThatRaisesOrHugeResultsFailWithoutRaising) {
  TBasicExpression raising(
      [](TBasicExpression*, TExpressionDestination, const QString&, const QStringList&, bool&, double&) {
        throw std::runtime_error("resolver failed");
      },
      TExpressionDestination::edLSB);
  EXPECT_FALSE(raising.Process(QStringLiteral("A")));
  TBasicExpression big(nullptr, TExpressionDestination::edLSB);
  // The product is about 1e22, which a double holds but a 64-bit integer does not, so it has to be
  // refused before any conversion.
  EXPECT_FALSE(big.Process(QStringLiteral("99999999999*99999999999")));
  // Deep nesting from a damaged file ends in an error, not a crash.
  EXPECT_FALSE(big.Process(QString(100000, u'(') + QStringLiteral("1")));
  // Unlike the unclosed brackets above, a run of minus signs is valid in itself ("--3" is 3), so
  // only a limit on nesting can make this fail.
  EXPECT_FALSE(big.Process(QString(100000, u'-') + QStringLiteral("1")));
}

// The texts of a glyph or layer are held apart only while one is set: an
// absent text reads empty, copies are deep, and the storage goes with the
// last text, also when an all-empty block is read or copied in.
TEST(ExpressionTextsTest, AbsentTextsReadEmptyAndTheStorageGoesWithTheLastText) {
  using qm::TExpressionTexts;
  TExpressionTexts texts;
  EXPECT_TRUE(texts.IsEmpty());
  EXPECT_TRUE(texts[TExpressionDestination::edAW].isEmpty());
  texts.Set(TExpressionDestination::edLSB, QString());
  EXPECT_TRUE(texts.IsEmpty());

  texts.Set(TExpressionDestination::edLSB, QStringLiteral("A"));
  texts.Set(TExpressionDestination::edAH, QStringLiteral("=1000"));
  EXPECT_FALSE(texts.IsEmpty());
  EXPECT_EQ(texts[TExpressionDestination::edLSB], QStringLiteral("A"));
  // A plain index follows the order of the enum: 5 reads edAH here, and block[2] below is read
  // back as edAW.
  EXPECT_EQ(texts[5], QStringLiteral("=1000"));
  EXPECT_TRUE(texts[TExpressionDestination::edRSB].isEmpty());

  TExpressionTexts copy = texts;
  texts.Set(TExpressionDestination::edLSB, QStringLiteral("B"));
  EXPECT_EQ(copy[TExpressionDestination::edLSB], QStringLiteral("A"));
  // Assigning an object to itself must keep its texts; freeing the old storage before copying
  // would lose them.
  const TExpressionTexts& same = copy;
  copy = same;
  EXPECT_EQ(copy[TExpressionDestination::edAH], QStringLiteral("=1000"));

  texts.Set(TExpressionDestination::edLSB, QString());
  EXPECT_FALSE(texts.IsEmpty());
  texts.Set(TExpressionDestination::edAH, QString());
  EXPECT_TRUE(texts.IsEmpty());

  copy = TExpressionTexts::TArray{};
  EXPECT_TRUE(copy.IsEmpty());
  TExpressionTexts::TArray block{};
  block[2] = QStringLiteral("n");
  copy = block;
  EXPECT_EQ(copy[TExpressionDestination::edAW], QStringLiteral("n"));
  // By now texts is empty while copy still holds "n", so the assignment has to drop the old text
  // and not just skip an empty source.
  copy = texts;
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_TRUE(copy[TExpressionDestination::edAW].isEmpty());
}
