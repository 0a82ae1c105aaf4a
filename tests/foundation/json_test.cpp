/*
 * Checks the JSON reader: what a parsed tree keeps of its source, how text is turned into 32-bit
 * integers, and which message each kind of damaged input gives. Good input is parsed and walked by
 * Item, Name and Find; bad input goes through two helpers that turn the exception into its
 * message, so a table of cases can compare plain text.
 */
#include <gtest/gtest.h>

#include "foundation/utils.json.h"

using namespace qm;

namespace {

// Gives an empty string when parsing succeeds, so a case that should fail but does not shows up as
// a mismatch. Exceptions of other types pass through and fail the test.
QString ErrorOf(const QString& aText) {
  try {
    ParseJson(aText);
  } catch (const EJsonError& e) {
    return e.Message();
  }
  return QString();
}

// The same for raw bytes, where the encoding is checked too.
QString Utf8ErrorOf(const QByteArray& aBytes) {
  try {
    ParseJsonUtf8(aBytes);
  } catch (const EJsonError& e) {
    return e.Message();
  }
  return QString();
}

}  // namespace

TEST(JsonReader, ObjectsKeepFileOrderAndRepeatedNames) {
  const TJsonValue root = ParseJson(QStringLiteral(R"({"zz": 1, "aa": 2, "zz": 3, "m": {"b": [], "a": {}}})"));
  ASSERT_TRUE(root.IsObject());
  ASSERT_EQ(root.Count(), 4);
  EXPECT_EQ(root.Name(0), "zz");
  EXPECT_EQ(root.Name(1), "aa");
  EXPECT_EQ(root.Name(2), "zz");
  EXPECT_EQ(root.Item(2).Text(), "3");
  // The lookup by name answers the first of repeated members.
  ASSERT_NE(root.Find(QStringLiteral("zz")), nullptr);
  EXPECT_EQ(root.Find(QStringLiteral("zz"))->Text(), "1");
  EXPECT_EQ(root.Find(QStringLiteral("ZZ")), nullptr);  // names are exact
  const TJsonValue* m = root.Find(QStringLiteral("m"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Name(0), "b");
  EXPECT_TRUE(m->Item(0).IsArray());
  EXPECT_TRUE(m->Item(1).IsObject());
  EXPECT_EQ(m->Item(1).Count(), 0);
  // Find on a number answers null instead of raising, so a caller can look up a name without
  // testing the type first.
  EXPECT_EQ(root.Item(0).Find(QStringLiteral("x")), nullptr);  // not an object
}

TEST(JsonReader, ScalarsKeepTheirSourceText) {
  const TJsonValue root = ParseJson(
      QStringLiteral(R"([233, -0.50, 1E+3, "00e9", "a\"\\\/\u00e9\ud83d\ude00\n", true, false, null])"));
  ASSERT_EQ(root.Count(), 8);
  EXPECT_EQ(root.Item(0).Text(), "233");
  EXPECT_TRUE(root.Item(0).IsNumber());
  // Numbers keep their spelling: -0.50 does not become -0.5, nor 1E+3 become 1000.
  EXPECT_EQ(root.Item(1).Text(), "-0.50");
  EXPECT_EQ(root.Item(2).Text(), "1E+3");
  EXPECT_EQ(root.Item(3).Text(), "00e9");
  EXPECT_TRUE(root.Item(3).IsString());
  EXPECT_EQ(root.Item(4).Text(), QString::fromUtf8("a\"\\/\xC3\xA9\xF0\x9F\x98\x80\n"));
  EXPECT_EQ(root.Item(5).Text(), "true");
  EXPECT_TRUE(root.Item(5).IsBool());
  EXPECT_EQ(root.Item(6).Text(), "false");
  EXPECT_TRUE(root.Item(7).IsNull());
  EXPECT_EQ(root.Item(7).Text(), "null");
}

TEST(JsonReader, IntegerReads) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"0", true, 0},           {"-12", true, -12},          {"+7", true, 7},
      {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0},
      {"1.0", false, 0},        {"", false, 0},              {"-", false, 0},
      {"12a", false, 0},        {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 0;
    // This takes bare text, not a JSON document: "+7" is accepted although a JSON number has no
    // plus sign, while "1.0" is refused although its value is whole.
    EXPECT_EQ(TryJsonInt32(QString::fromLatin1(c.text), value), c.ok) << c.text;
    // The value is compared only after success; nothing is required of it after a refusal.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(JsonReader, ErrorsNameTheirLineAndColumn) {
  // Columns count from 1 and point at the character that could not be accepted. In the line `  "b"
  // 2` six characters precede the 2, hence column 7. For "tru}" it is the brace in column 10, not
  // the start of the word, and for text that ends too early it is one past the last character.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1, column 1: no JSON value"},
      {"{\n  \"a\": 1,\n  \"b\" 2\n}", "line 3, column 7: unexpected \"2\", expected \":\""},
      {"[1, 2,]", "line 1, column 7: unexpected \"]\", expected a value"},
      {"{\"a\": 1,}", "line 1, column 9: unexpected \"}\", expected a member name"},
      {"{\"a\": tru}", "line 1, column 10: invalid literal, expected \"true\""},
      {"[01]", "line 1, column 3: a number cannot start with 0"},
      {"[1.]", "line 1, column 4: a number needs digits after \".\""},
      {"[\"a\nb\"]", "line 1, column 4: control character U+000A in a string"},
      {"[\"ab", "line 1, column 5: unterminated string"},
      {"[\"\\x\"]", "line 1, column 4: invalid escape \"x\""},
      {"{} {}", "line 1, column 4: unexpected text after the JSON value"},
      {"[1 2]", "line 1, column 4: unexpected \"2\", expected \",\" or \"]\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(QString::fromUtf8(c.text)), QString::fromUtf8(c.error)) << c.text;
}

TEST(JsonReader, NestingIsCapped) {
  // With the limit at 256, that many open brackets still parse; the next one is refused at its own
  // position, column 257.
  const QString deepest = QString(JsonMaxDepth, QLatin1Char('[')) + QString(JsonMaxDepth, QLatin1Char(']'));
  EXPECT_NO_THROW(ParseJson(deepest));
  const QString tooDeep = QString(JsonMaxDepth + 1, QLatin1Char('[')) + QString(JsonMaxDepth + 1, QLatin1Char(']'));
  EXPECT_EQ(ErrorOf(tooDeep), QStringLiteral("line 1, column 257: nesting deeper than 256 levels"));
  // Far deeper input fails the same way instead of running out of stack.
  EXPECT_EQ(ErrorOf(QString(100000, QLatin1Char('{'))).left(17), QStringLiteral("line 1, column 2:"));
}

TEST(JsonReader, Utf8InputIsChecked) {
  // The byte-order mark is skipped.
  const TJsonValue root = ParseJsonUtf8(QByteArray("\xEF\xBB\xBF{\"n\": \"\xC3\xA9\"}"));
  EXPECT_EQ(root.Find(QStringLiteral("n"))->Text(), QString(QChar(0xE9)));
  // The position is that of the first byte of the bad sequence. In the Latin-1 case seven
  // characters come before E9 on the second line, hence column 8. In the others the bracket and
  // the quote come before, hence column 3.
  struct Case {
    QByteArray bytes;
    const char* error;
  } cases[] = {
      {QByteArray("{\n \"n\": \"\xE9\"}"), "line 2, column 8: the text is not UTF-8"},    // Latin-1
      {QByteArray("[\"\xC0\xAF\"]"), "line 1, column 3: the text is not UTF-8"},          // overlong
      {QByteArray("[\"\xED\xA0\x80\"]"), "line 1, column 3: the text is not UTF-8"},      // surrogate
      {QByteArray("[\"\xF4\x90\x80\x80\"]"), "line 1, column 3: the text is not UTF-8"},  // above U+10FFFF
      {QByteArray("[\"\xE2\x82"), "line 1, column 3: the text is not UTF-8"},             // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ErrorOf(c.bytes), QString::fromUtf8(c.error)) << c.error;
}
