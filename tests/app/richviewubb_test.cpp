// The formatted-text markup of the welcome text.
#include "app/utils.richviewubb.h"

namespace qm {
namespace {

// A plain copy of what one parse produced, so the tests can compare it after the content and the
// parser are gone.
struct TParsed {
  QStringList lines;
  QList<std::pair<int, QString>> links;  // number and target, as registered
  QList<std::pair<QString, int>> styled;  // each text piece and its style
};

// The link callback is set before Parse, since links are reported while the markup is read. Only
// items of kind ikText go into the styled list; the lines come from PlainLines and also hold what
// stands for bullets and rules.
TParsed Parse(const QString& aMarkup) {
  TRichContent content;
  TRichUBBParser parser(content);
  TParsed parsed;
  parser.OnRegisterURL = [&parsed](int aLinkNo, const QString& aTarget) { parsed.links.append({aLinkNo, aTarget}); };
  parser.LoadFromString(aMarkup);
  parser.Parse();
  parsed.lines = content.PlainLines();
  for (const TRichLine& line : content.Lines())
    for (const TRichItem& item : line.Items)
      if (item.Kind == TRichItem::ikText) parsed.styled.append({item.Text, item.Style});
  return parsed;
}

TEST(RichUBBParserTest, MarkupGivesItsLines) {
  const QString bullet = QStringLiteral("\u2022 ");
  // Each pair is markup and its expected lines. An empty line between two breaks comes out as one
  // space, and a carriage return with line feed counts as one break. Text inside an unknown tag is
  // dropped: "[b]bold[/b] rest" leaves " rest". A stray bracket drops what precedes it, so "xy]z"
  // gives "z". A heading left open keeps its text, and blanks after the last heading add no line.
  const std::vector<std::pair<QString, QStringList>> cases = {
      {QStringLiteral("A[br]B"), {QStringLiteral("A"), QStringLiteral("B")}},
      {QStringLiteral("A[br][br]B"), {QStringLiteral("A"), QStringLiteral(" "), QStringLiteral("B")}},
      {QStringLiteral("A\r\nB\nC"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
      {QStringLiteral("[li]one[li]two"), {bullet + QStringLiteral("one"), bullet + QStringLiteral("two")}},
      {QStringLiteral("[b]bold[/b] rest"), {QStringLiteral(" rest")}},
      {QStringLiteral("[BR]hidden"), {QStringLiteral("hidden")}},
      {QStringLiteral("[BR]hidden[x]shown"), {QStringLiteral("shown")}},
      {QStringLiteral("no tags at all"), {QStringLiteral("no tags at all")}},
      {QStringLiteral("xy]z"), {QStringLiteral("z")}},
      {QStringLiteral("[h1]Title[/h1][br]Body"), {QStringLiteral("Title"), QStringLiteral("Body")}},
      {QStringLiteral("[h2]Open to the end"), {QStringLiteral("Open to the end")}},
      {QStringLiteral("[h2]Blank at the end[/h2]   "), {QStringLiteral("Blank at the end")}},
      {QStringLiteral("A[hr]B"), {QStringLiteral("A"), QStringLiteral("----"), QStringLiteral("B")}},
      {QStringLiteral("A [a=x]link[/a] B"), {QStringLiteral("A link B")}},
  };
  for (const auto& [markup, lines] : cases) {
    // Names the markup in a failure message, as all cases share the same check.
    SCOPED_TRACE(markup.toStdString());
    EXPECT_EQ(Parse(markup).lines, lines);
  }
}

TEST(RichUBBParserTest, LinksAndJumpsAreNumberedInOrderWithTheirStyles) {
  // Links and jumps share one count from 0. A jump is registered with a dollar sign before its
  // name, so "help" becomes "$help" and can be told from a web address.
  const TParsed parsed = Parse(QStringLiteral("[a=x]y[/a][j=help]z[/j][A=http://a]w[/a]"));
  ASSERT_EQ(parsed.links.size(), 3);
  EXPECT_EQ(parsed.links[0], (std::pair<int, QString>{0, QStringLiteral("x")}));
  EXPECT_EQ(parsed.links[1], (std::pair<int, QString>{1, QStringLiteral("$help")}));
  EXPECT_EQ(parsed.links[2], (std::pair<int, QString>{2, QStringLiteral("http://a")})) << "the prefix ignores case";
  // Neither links nor jumps break the line, so the three texts run together.
  EXPECT_EQ(parsed.lines, QStringList{QStringLiteral("yzw")});
  // The numbers are the styles of the pieces: 1 and 2 for the two headings, 0 for plain text, 4
  // for a link. Plain text after a heading must fall back to 0.
  const TParsed headings = Parse(QStringLiteral("[h1]One[/h1][h2]Two[/h2]plain[a=x]link[/a]"));
  EXPECT_EQ(headings.styled, (QList<std::pair<QString, int>>{{QStringLiteral("One"), 1},
                                                              {QStringLiteral("Two"), 2},
                                                              {QStringLiteral("plain"), 0},
                                                              {QStringLiteral("link"), 4}}));
}

TEST(RichUBBParserTest, OnlyWebMailAndOwnJumpTargetsMayBeOpened) {
  const std::vector<std::pair<QString, bool>> cases = {
      {QStringLiteral("https://www.example.org/faq"), true},
      {QStringLiteral("http://example.org"), true},
      {QStringLiteral("mailto:support@example.org"), true},
      {QStringLiteral("$help"), true},
      {QStringLiteral("$"), false},
      {QStringLiteral("file:///etc/passwd"), false},
      {QStringLiteral("javascript:alert(1)"), false},
      {QStringLiteral("/usr/bin/xterm"), false},
      {QStringLiteral("http://"), false},
      {QStringLiteral("mailto:"), false},
      {QString(), false},
  };
  for (const auto& [target, allowed] : cases) {
    SCOPED_TRACE(target.toStdString());
    EXPECT_EQ(IsAllowedLinkTarget(target), allowed);
  }
}

TEST(StringStackTest, PopAndPeekOfAnEmptyStackAreEmpty) {
  TStringStack stack;
  EXPECT_TRUE(stack.Empty());
  // Popping from an empty stack gives an empty string and leaves the stack usable, as the pushes
  // after it show.
  EXPECT_EQ(stack.Pop(), QString());
  stack.Push(QStringLiteral("a"));
  stack.Push(QStringLiteral("b"));
  EXPECT_EQ(stack.Peek(), QStringLiteral("b"));
  EXPECT_EQ(stack.Pop(), QStringLiteral("b"));
  EXPECT_EQ(stack.Pop(), QStringLiteral("a"));
  // After two pushes and two pops the stack is empty again, and Peek behaves as Pop did at the
  // start.
  EXPECT_EQ(stack.Peek(), QString());
}

}  // namespace
}  // namespace qm
