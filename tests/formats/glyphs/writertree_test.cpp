// The written forms of the .glyphs output tree: quoting, numbers, master
// ids, key order, lists, columns, tuples and node lists, the colour of a
// tag, and the file's line breaks. Texts the reader must take back are also
// read back through it.
#include <gtest/gtest.h>

#include "fontdata/tagsettings.h"
#include "formats/glyphs/glyphs.writer.tree.h"
#include "geometry/outlinecontours.h"
#include "glyphstestsupport.h"
#include "variations/variations.axes.h"

using namespace qm;

namespace {

// Export takes the dictionary by non-const reference, so callers pass a named tree, not a
// temporary.
QString WrittenTree(TGlyphsDictionaryBase& aDict) {
  QString text;
  aDict.Export(text);
  return text;
}

// The value of the one key of a root dictionary, read back by the reader.
QString ReadBack(const QString& aFileText, const QString& aKey) {
  // ParseTree has to run before Root is looked at. The value comes back without its quotes and
  // escapes, so it can be compared with the text that was first added.
  qmtest::TGlyphsRead read(aFileText);
  read.Parser->ParseTree();
  return read.Parser->Root().Children().ValueAsText(aKey);
}

// Letters, digits, dot, underscore, slash and dollar stay bare, but not in every order: .notdef is
// bare while 1.sc and .5 are quoted. The word nan is quoted too, though it is all letters. Inside
// quotes only the quote and the backslash gain a backslash; a tab goes out as it is.
TEST(GlyphsWriterTree, QuotingTable) {
  const struct {
    const char* Text;
    const char* Written;
  } cases[] = {
      {"Regular", "Regular"},
      {"a.sc", "a.sc"},
      {".notdef", ".notdef"},
      {"uni0041/x$y_z", "uni0041/x$y_z"},
      {"", "\"\""},
      {"My Font", "\"My Font\""},
      {"1.sc", "\"1.sc\""},
      {"x-height", "\"x-height\""},
      {"-5", "\"-5\""},
      {".5", "\".5\""},
      {"nan", "\"nan\""},
      {"a,b", "\"a,b\""},
      {"a@b", "\"a@b\""},
      {"a+b", "\"a+b\""},
      {"a|b", "\"a|b\""},
      {"Foo&Bar", "\"Foo&Bar\""},
      {"Müller", "\"Müller\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},
      {"tab\there", "\"tab\there\""},
  };
  for (const auto& c : cases) {
    // The table holds UTF-8, and the u-umlaut row would not survive a Latin-1 conversion.
    const QString text = QString::fromUtf8(c.Text);
    EXPECT_EQ(QuoteGlyphsString(text), QString::fromUtf8(c.Written)) << c.Text;
    // Whatever the form, the reader takes the same text back.
    TGlyphsDictionaryBase root;
    root.AddPair(QStringLiteral("k"), text);
    EXPECT_EQ(ReadBack(ExportGlyphsText(root), QStringLiteral("k")), text) << c.Text;
  }
  // QuoteGlyphsText puts quotes even round a plain word, where QuoteGlyphsString leaves one such
  // as Regular bare.
  EXPECT_EQ(QuoteGlyphsText(QStringLiteral("ab")), QStringLiteral("\"ab\""));
}

TEST(GlyphsWriterTree, NumbersAndMasterIds) {
  const struct {
    double Value;
    const char* Written;
  } numbers[] = {{400, "400"},           {62.5, "62.5"},   {0.125, "0.125"}, {-12.3, "-12.3"},
                 {12.34567, "12.346"},   {3.0, "3"},       {1000000, "1000000"}, {-0.0001, "0"},
                 {0.0005, "0.001"},      {-0.0005, "-0.001"}, {double(0.1f), "0.1"}};
  for (const auto& n : numbers) EXPECT_EQ(FormatGlyphsNumber(n.Value), QLatin1String(n.Written)) << n.Value;
  // NaN has no written form as a number, so it becomes 0.
  EXPECT_EQ(FormatGlyphsNumber(std::nan("")), QStringLiteral("0"));
  const struct {
    int32_t Index;
    const char* Id;
  } ids[] = {{0, "m000"}, {1, "m001"}, {12, "m012"}, {999, "m999"}, {1234, "m1234"}};
  // Three digits are the least width, not a limit: 12 is padded to m012, while 1234 keeps all
  // four.
  for (const auto& id : ids) EXPECT_EQ(GlyphsMasterId(id.Index), QLatin1String(id.Id));
}

// Keys sort by character code on their unquoted text: dot, digits, capitals, then small letters.
// Sorting the quoted forms would put "10" ahead of .formatVersion, since the quote mark has the
// lower code.
TEST(GlyphsWriterTree, DictionariesSortByKeyAndWriteEveryForm) {
  TGlyphsDictionaryBase root;
  root.AddPair(QStringLiteral("value"), int32_t(-7));
  root.AddPair(QStringLiteral("name"), QStringLiteral("x"));
  root.AddPair(QStringLiteral("automatic"), true);
  root.AddPair(QStringLiteral("Zed"), 1.5);
  root.AddPair(QStringLiteral("10"), int32_t(1));
  root.AddPair(QStringLiteral(".formatVersion"), int32_t(3));
  // AddPair writes an empty text as a pair of quotes; AddPairOptional, given the same empty text
  // under skipped, leaves the key out.
  root.AddPair(QStringLiteral("namex"), QString());
  root.AddTuple2(QStringLiteral("pair"), 1.5, 1.0);
  root.AddPairOptional(QStringLiteral("column"), std::vector<float>{1.5f, 1.0f});
  root.AddPairOptional(QStringLiteral("emptyColumn"), std::vector<float>{});
  root.AddPairOptional(QStringLiteral("skipped"), QString());
  // The value equals its default, so no key is written. In the next call both are NaN, which never
  // equals itself, so that key does appear, with the value 0.
  root.AddPairOptional(QStringLiteral("same"), 2.0, 2.0);
  root.AddPairOptional(QStringLiteral("nan"), std::nan(""), std::nan(""));
  root.AddPair(QStringLiteral("tag"), TTag("abc "));
  root.AddPairDict(QStringLiteral("empty"));
  root.AddList(QStringLiteral("list"));
  TGlyphsStorageList& two = root.AddList(QStringLiteral("two"));
  // The value lists the numbers of the set bits: 12 is 4 + 8, so bits 2 and 3. With no bit set the
  // list is still written, but empty.
  two.AddDict().AddNameValueBits(QStringLiteral("fsType"), 12);
  two.AddDict().AddNameValueBits(QStringLiteral("none"), 0);
  const QString expected = QStringLiteral(
      "{\r\n"
      ".formatVersion = 3;\r\n"
      "\"10\" = 1;\r\n"
      "Zed = 1.5;\r\n"
      "automatic = 1;\r\n"
      "column = (\r\n1.5,\r\n1\r\n);\r\n"
      "empty = {\r\n};\r\n"
      "list = (\r\n\r\n);\r\n"
      "name = x;\r\n"
      "namex = \"\";\r\n"
      "\"nan\" = 0;\r\n"
      "pair = (1.5,1);\r\n"
      "tag = \"abc \";\r\n"
      "two = (\r\n"
      "{\r\nname = fsType;\r\nvalue = (\r\n2,\r\n3\r\n);\r\n},\r\n"
      "{\r\nname = none;\r\nvalue = (\r\n);\r\n}\r\n"
      ");\r\n"
      "value = -7;\r\n"
      "}");
  EXPECT_EQ(WrittenTree(root), expected);
  // The key 10 is written bare in a dictionary the reader reads as it came.
  qmtest::TGlyphsRead read(ExportGlyphsText(root));
  read.Parser->ParseTree();
  const TGlyphsItems& keys = read.Parser->Root().Children();
  EXPECT_EQ(keys.ValueAsText(QStringLiteral("tag")), QStringLiteral("abc "));
  EXPECT_EQ(keys.Find(QStringLiteral("two"))->Children().Count(), 2);
  EXPECT_EQ(keys.Find(QStringLiteral("list"))->Children().Count(), 0);
}

// Each axis tag holds a dictionary from input to output value. The inputs are keys, so they are
// written as quoted text, while the outputs stay bare numbers.
TEST(GlyphsWriterTree, AxisMappingsAreKeyedByQuotedInputs) {
  TVariationAxes axes;
  TVariationAxis* axis = axes.AddVariationAxis();
  axis->AxisTag = TTag("wght");
  axis->minValue = -50;
  axis->defaultValue = 100;
  axis->maxValue = 900;
  axis->AddMap(-50, 0.5);
  axis->AddMap(100, 42);
  axis->AddMap(900, 1000);
  axes.RebuildIds();
  ASSERT_TRUE(axes.HasAxisValueMaps());
  TGlyphsDictionaryBase dict;
  dict.AddNameValueAxisMappings(axes);
  EXPECT_EQ(WrittenTree(dict), QStringLiteral("{\r\nname = \"Axis Mappings\";\r\nvalue = {\r\nwght = {\r\n\"-50\" = 0.5;\r\n"
                                          "\"100\" = 42;\r\n\"900\" = 1000;\r\n};\r\n};\r\n}"));
}

// A tag without a colour writes no key at all. One colour here has a palette number, 7; the other
// is written as red, green, blue, alpha, so 0xff102030 gives 16, 32, 48 and then 255, although
// alpha is the top byte.
TEST(GlyphsWriterTree, TagColours) {
  TTagSettings tags;
  TTagObject none(&tags);
  TTagObject blue(&tags);
  blue.SetTagColor(0xff335ce6);
  TTagObject custom(&tags);
  custom.SetTagColor(0xff102030);
  TGlyphsDictionaryBase dict;
  dict.AddPair(QStringLiteral("a"), none);
  dict.AddPair(QStringLiteral("b"), blue);
  dict.AddPair(QStringLiteral("c"), custom);
  EXPECT_EQ(WrittenTree(dict), QStringLiteral("{\r\nb = 7;\r\nc = (16,32,48,255);\r\n}"));
}

// In a closed path the first point moves to the end of the list; an open path keeps its order.
TEST(GlyphsWriterTree, NodeListsStartAfterTheFirstPointOfAClosedPath) {
  const auto nodes = [](const TContour& aContour) {
    TGlyphsStorageNodes storage(QStringLiteral("nodes"));
    storage.Assign(aContour);
    return storage.Nodes.join(QLatin1Char(' '));
  };
  TContour triangle(TBezierCurve::bcCubicCFF);
  triangle.AddNewPointDouble(0, 0, true);
  triangle.AddNewPointDouble(100.25, 0, true);
  triangle.AddNewPointDouble(50, 80, true);
  EXPECT_EQ(nodes(triangle), QStringLiteral("(100.25,0,l) (50,80,l) (0,0,l)"));
  triangle.SetClosed(false);
  EXPECT_EQ(nodes(triangle), QStringLiteral("(0,0,l) (100.25,0,l) (50,80,l)"));
  // A B C D E F with A and D on the curve; smooth where the handles line up.
  TContour curve(TBezierCurve::bcCubicCFF);
  // D lies between handles at (50,100) and (150,100), all on one horizontal line, so it is written
  // cs. The handles of A, (200,50) and (0,50), do not line up with it, so it stays c.
  curve.AddNewPointDouble(0, 0, true);
  curve.AddNewPointDouble(0, 50, false);
  curve.AddNewPointDouble(50, 100, false);
  curve.AddNewPointDouble(100, 100, true);
  curve.AddNewPointDouble(150, 100, false);
  curve.AddNewPointDouble(200, 50, false);
  EXPECT_EQ(nodes(curve), QStringLiteral("(0,50,o) (50,100,o) (100,100,cs) (150,100,o) (200,50,o) (0,0,c)"));
  TContour quadratic(TBezierCurve::bcQuadraticTTF);
  quadratic.AddNewPointDouble(0, 0, true);
  quadratic.AddNewPointDouble(50, 100, false);
  quadratic.AddNewPointDouble(100, 0, true);
  // The on-curve point after the handle gets q, and the closing segment back to (0,0) has no
  // handle, so it is a plain l.
  EXPECT_EQ(nodes(quadratic), QStringLiteral("(50,100,o) (100,0,q) (0,0,l)"));
  TContour single(TBezierCurve::bcCubicCFF);
  single.SetClosed(false);
  single.AddNewPointDouble(5, 6, true);
  TGlyphsStorageNodes storage(QStringLiteral("nodes"));
  storage.Assign(single);
  QString text;
  storage.ExportValue(text);
  EXPECT_EQ(text, QStringLiteral("(\r\n(5,6,l)\r\n)"));
}

// A lone line feed or carriage return becomes a CR LF pair, and an existing pair is not doubled.
// The change is not undone on reading, so such a text comes back altered and would fail the round
// trip of the quoting table.
TEST(GlyphsWriterTree, TheFileHasCrLfOnlyAndNoFinalBreak) {
  TGlyphsDictionaryBase root;
  root.AddPair(QStringLiteral("note"), QStringLiteral("one\ntwo\r\nthree\rfour"));
  const QString text = ExportGlyphsText(root);
  EXPECT_EQ(text, QStringLiteral("{\r\nnote = \"one\r\ntwo\r\nthree\r\nfour\";\r\n}"));
  EXPECT_EQ(ReadBack(text, QStringLiteral("note")), QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
}

}  // namespace
