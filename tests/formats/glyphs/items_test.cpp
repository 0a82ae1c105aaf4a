// The value tree: what the reader's leniencies make of a text, the value
// conversions and the missing-key messages.
#include <gtest/gtest.h>

#include <QDateTime>

#include "formats/glyphs/glyphs.items.h"
#include "glyphstestsupport.h"
#include "variations/variations.axes.h"

using namespace qm;
using qmtest::ErrorOf;
using qmtest::TGlyphsRead;

namespace {

// Dictionaries as {k:v,...}, lists as (v,...), scalars as their value.
QString Dump(const TGlyphsItem& aItem) {
  // A node without children gives its raw value, so an empty list, an empty dictionary and a data
  // value such as <0a1b 2c3d> all print as nothing after their key, which is why the data case
  // below expects "{d:,e:,f:1}".
  const TGlyphsItems& children = aItem.Children();
  if (children.Count() == 0) return aItem.RawValue();
  // The first child decides for all its siblings: list elements carry an empty key, dictionary
  // entries a key.
  const bool dictionary = !children.Items(0)->Key().isEmpty();
  QStringList parts;
  for (int i = 0; i < children.Count(); ++i)
    parts << (dictionary ? children.Items(i)->Key() + QLatin1Char(':') : QString()) + Dump(*children.Items(i));
  return (dictionary ? QLatin1Char('{') : QLatin1Char('(')) + parts.join(QLatin1Char(',')) +
         (dictionary ? QLatin1Char('}') : QLatin1Char(')'));
}

QString Tree(const QString& aText) {
  TGlyphsRead read(aText);
  read.Parser->ParseTree();
  // The tree is reached through the parser that read owns, so it is turned into text before read
  // goes out of scope.
  return Dump(read.Parser->Root());
}

// A scalar item of the given value, or a list of the given values.
std::unique_ptr<TGlyphsItem> Scalar(const QString& aValue) {
  auto item = std::make_unique<TGlyphsItem>(nullptr);
  item->SetValue(aValue);
  return item;
}

std::unique_ptr<TGlyphsItem> List(const QStringList& aValues) {
  auto item = std::make_unique<TGlyphsItem>(nullptr);
  // The empty key is what makes these children list elements, as in a parsed list.
  for (const QString& value : aValues) item->AddChild(QString(), nullptr)->SetValue(value);
  return item;
}

}  // namespace

// A missing ";" after "}", missing or trailing commas in a list and an unbracketed "0041,0042" are
// all accepted. A repeated key keeps both entries in their order, so a later one does not replace
// the first.
TEST(GlyphsValueTree, LenientFormsGiveTheirTrees) {
  const struct {
    const char* Source;
    const char* Tree;
  } cases[] = {
      {"{a = {b = 1;}; c = 2;}", "{a:{b:1},c:2}"},
      {"{a = {b = 1;} c = 2;}", "{a:{b:1},c:2}"},
      {"{unicode = 0041,0042;}", "{unicode:(0041,0042)}"},
      {"{unicode = 0041;}", "{unicode:0041}"},
      {"{l = (a b);}", "{l:(a,b)}"},
      {"{l = (a, b,);}", "{l:(a,b)}"},
      {"{l = (\"x y\" \"z\");}", "{l:(x y,z)}"},
      {"{l = ({a = 1;}{a = 2;});}", "{l:({a:1},{a:2})}"},
      {"{l = ((1,2),(3) (4));}", "{l:((1,2),(3),(4))}"},
      {"{d = <>; e = <0a1b 2c3d>; f = 1;}", "{d:,e:,f:1}"},
      {"{\"quoted key\" = \"x\";}", "{quoted key:x}"},
      {"{a = 1; a = 2;}", "{a:1,a:2}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source);
    EXPECT_EQ(Tree(QString::fromUtf8(c.Source)), QString::fromUtf8(c.Tree));
  }
}

TEST(GlyphsValueTree, ScalarConversions) {
  // Two values are grey and alpha: 128 is 0x80 in each colour byte, 255 the 0xFF on top. Four
  // values are red, green, blue and alpha, with the last one moving to the top byte. Three values
  // or a plain scalar give opaque black.
  EXPECT_EQ(List({"128", "255"})->ValueAsColor(), 0xFF808080u);
  EXPECT_EQ(List({"1", "2", "3", "4"})->ValueAsColor(), 0x04010203u);
  EXPECT_EQ(List({"1", "2", "3"})->ValueAsColor(), 0xFF000000u);
  EXPECT_EQ(List({"300", "-5"})->ValueAsColor(), 0x00FFFFFFu);  // clamped, never wrapped
  EXPECT_EQ(Scalar("7")->ValueAsColor(), 0xFF000000u);

  // Nothing but the exact text "1" is true; a leading zero or space already makes it false.
  for (const char* text : {"0", "true", "", "01", " 1"}) EXPECT_FALSE(Scalar(text)->ValueAsBoolean()) << text;
  EXPECT_TRUE(Scalar("1")->ValueAsBoolean());

  EXPECT_EQ(Scalar("41")->ValueAsHex(), 0x41);
  EXPECT_EQ(Scalar("00E9")->ValueAsHex(), 0xE9);
  EXPECT_EQ(Scalar("-12")->ValueAsInteger(), -12);
  // The Def form takes empty text as 0, where ValueAsInteger below raises for the same text.
  EXPECT_EQ(Scalar("")->ValueAsIntegerDef(), 0);
  for (const char* text : {"zz", "", "-1"})
    EXPECT_EQ(ErrorOf([&] { Scalar(text)->ValueAsHex(); }),
              QStringLiteral("'%1' is not a valid hexadecimal value").arg(QLatin1String(text)));
  // A number beyond 32 bits raises instead of wrapping, and neither a fraction nor trailing
  // letters are cut off to save the digits before them.
  for (const char* text : {"99999999999", "1.5", "12a", ""})
    EXPECT_EQ(ErrorOf([&] { Scalar(text)->ValueAsInteger(); }),
              QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(text)));
  EXPECT_DOUBLE_EQ(Scalar("-12.5")->ValueAsFloat(), -12.5);

  // Dates are compared as seconds since the start of 1904 in UTC.
  const QDateTime epoch(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
  EXPECT_EQ(Scalar("2024-01-02 03:04:05 +0000")->ValueAsDate(),
            epoch.secsTo(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)));
  // The +0200 is not applied: 10:31:39 is counted as written, not as 08:31:39.
  EXPECT_EQ(Scalar("2019-05-02 10:31:39 +0200")->ValueAsDate(),
            epoch.secsTo(QDateTime(QDate(2019, 5, 2), QTime(10, 31, 39), Qt::UTC)));
  for (const char* text : {"2024-13-02 03:04:05", "2024-01-02", "yesterday", "2024-01-02 25:00:00"})
    EXPECT_EQ(ErrorOf([&] { Scalar(text)->ValueAsDate(); }),
              QStringLiteral("'%1' is not a valid date and time").arg(QLatin1String(text)));

  // Text without the curly brackets gives an empty string, not the text itself.
  EXPECT_EQ(Scalar("{100, 200}")->ValueUncurled(), QStringLiteral("100, 200"));
  EXPECT_EQ(Scalar("100, 200")->ValueUncurled(), QString());
  // A tag is four characters: shorter text is padded with spaces, longer text is cut.
  EXPECT_EQ(TagToString(Scalar("wg")->ValueAsTag()), QStringLiteral("wg  "));
  EXPECT_EQ(TagToString(Scalar("wghtx")->ValueAsTag()), QStringLiteral("wght"));
}

TEST(GlyphsValueTree, BitsAndPanoseKeepTheirRanges) {
  QStringList skipped;
  // Each entry is a bit number: 0, 3 and 31 give 1 + 8 + 0x80000000. Numbers outside 0 to 31 set
  // no bit and are reported in the order they came.
  EXPECT_EQ(List({"0", "3", "31", "32", "-1"})->ValueAsBits(&skipped), 0x80000009u);
  EXPECT_EQ(skipped, (QStringList{"32", "-1"}));
  EXPECT_EQ(List({})->ValueAsBits(), 0u);
  // The tenth entry, 400, is XHeight and is held to the 255 a byte can carry.
  const TPanose panose = List({"2", "11", "5", "2", "4", "5", "4", "2", "2", "400", "9"})->AsPanose();
  EXPECT_EQ(panose.FamilyType, 2);
  EXPECT_EQ(panose.SerifStyle, 11);
  EXPECT_EQ(panose.XHeight, 255);  // clamped
  EXPECT_EQ(List({"2", "11"})->AsPanose().FamilyType, 0);
}

// "|" asks for the opposite side, so with mpLSB "=|b" reads rsb(b) and with mpRSB lsb(b). An
// advance width has no opposite and gives an empty expression. Keys that name no glyph, such as
// "=20" or "=(10+2)*3", pass through as formulas.
TEST(GlyphsValueTree, MetricKeysBecomeExpressions) {
  const struct {
    const char* Key;
    TMetricsPropertyFlag Flag;
    const char* Expression;
  } cases[] = {
      {"=b", TMetricsPropertyFlag::mpLSB, "lsb(b)"},
      {"=|b", TMetricsPropertyFlag::mpLSB, "rsb(b)"},
      {"=b+10", TMetricsPropertyFlag::mpLSB, "lsb(b)+10"},
      {"=b*1.5", TMetricsPropertyFlag::mpLSB, "lsb(b)*1.5"},
      {"=a", TMetricsPropertyFlag::mpLSB, "lsb()"},
      {"=a-5", TMetricsPropertyFlag::mpLSB, "lsb()-5"},
      {"=20", TMetricsPropertyFlag::mpLSB, "=20"},
      {"20", TMetricsPropertyFlag::mpLSB, "=20"},
      {"=|", TMetricsPropertyFlag::mpLSB, "rsb()"},
      {"=a2", TMetricsPropertyFlag::mpLSB, "lsb(a2)"},
      {"=a + 10", TMetricsPropertyFlag::mpLSB, "lsb(a + 10)"},
      {"", TMetricsPropertyFlag::mpLSB, ""},
      {"=|b", TMetricsPropertyFlag::mpRSB, "lsb(b)"},
      {"=b", TMetricsPropertyFlag::mpRSB, "rsb(b)"},
      {"=b", TMetricsPropertyFlag::mpAW, "aw(b)"},
      {"=|b", TMetricsPropertyFlag::mpAW, ""},
      {"=|b", TMetricsPropertyFlag::mpTSB, "bsb(b)"},
      {"=|b", TMetricsPropertyFlag::mpBSB, "tsb(b)"},
      {"=b", TMetricsPropertyFlag::mpAH, ""},
      {"=b", TMetricsPropertyFlag::mpORG, ""},
      {"=(10+2)*3", TMetricsPropertyFlag::mpAH, "=(10+2)*3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    // Every case belongs to glyph "a", so "=a" refers to the glyph itself and leaves the brackets
    // empty, while "=a2" names another glyph. With spaces, "a + 10" is taken whole as a name.
    EXPECT_EQ(Scalar(c.Key)->ValueAsMetric(QStringLiteral("a"), c.Flag), QString::fromUtf8(c.Expression));
  }
}

TEST(GlyphsValueTree, CoordinatesFollowTheAxesInUse) {
  TVariationAxes axes;
  axes.AddVariationAxis(-1)->AxisTag = TTag("wght");
  axes.AddVariationAxis(-1)->AxisTag = TTag("wdth");
  TVarCoordinates coordinates;
  EXPECT_TRUE(List({"300", "87.5"})->TryValueAsCoordinates(axes, coordinates));
  EXPECT_EQ(coordinates.Values(), (std::vector<float>{300, 87.5}));
  // Three values for two axes are refused, and the output does not keep the 300 and 87.5 from the
  // call before: it is reset to one zero per axis.
  EXPECT_FALSE(List({"1", "2", "3"})->TryValueAsCoordinates(axes, coordinates));
  EXPECT_EQ(coordinates.Values(), (std::vector<float>{0, 0}));

  axes.AddVariationAxis(-1)->AxisTag = TTag("opsz");
  TGlyphsItem master(nullptr);
  // The master has no axesValues key, so defaults apply: 100 for the first two axes and 0 for the
  // third.
  master.Children().ValueAsCoordinates(QStringLiteral("axesValues"), axes, coordinates);
  EXPECT_EQ(coordinates.Values(), (std::vector<float>{100, 100, 0}));
}

TEST(GlyphsValueTree, MissingKeysNameTheirPlace) {
  TGlyphsRead read(QStringLiteral("{\nfontMaster = (\n{\nname = Bold;\n}\n);\n}"));
  read.Parser->ParseTree();
  const TGlyphsItems& root = read.Parser->Root().Children();
  EXPECT_EQ(ErrorOf([&] { root.Needed(QStringLiteral("unitsPerEm")); }), QStringLiteral("Key unitsPerEm not found."));
  const TGlyphsItem* master = root.Needed(QStringLiteral("fontMaster"))->Children().Items(0);
  // The path gives the key and the index within its list, then the line and column where the
  // master's "{" stands in the text.
  EXPECT_EQ(ErrorOf([&] { master->Children().ValueAsText(QStringLiteral("id")); }),
            QStringLiteral("Key id not found in fontMaster -> 0. ((3, 1)  -> )"));
  EXPECT_EQ(master->Children().ValueAsIntegerDef(QStringLiteral("weight"), 7), 7);
  // The default covers a missing key only; a value that is present but malformed still raises.
  EXPECT_EQ(ErrorOf([&] { master->Children().ValueAsIntegerDef(QStringLiteral("name"), 7); }),
            QStringLiteral("'Bold' is not a valid integer value"));
}
