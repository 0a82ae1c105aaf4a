// The font's calculated properties: extremes with their glyphs, the average
// width with its monospaced correction, first and last characters, character
// ranges, the OS/2 Unicode-range bits and the code-page bits.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <set>

#include "document/bvcresourcegroupinline.h"
#include "document/characterlist.h"
#include "document/codepagesunit.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "tables/opentypeimporter.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

using qmtest::AddSquare;

// Widths are set on the default master's layer, which is where the calculations under test take
// them from.
TOutlineMetrics& Metrics(TGlyphContainer* aGlyph) { return aGlyph->Layers().DefaultMaster()->Metrics(); }

// The four words form one set of 128 bits, numbered on from word to word. Bit 38 is in words[38 /
// 32] = words[1], at place 38 % 32 = 6. The index is not checked, so aBit must lie between 0 and
// 127.
bool HasBit(const TUnicodeRanges& aRanges, int aBit) {
  const uint32_t words[] = {aRanges.Range1, aRanges.Range2, aRanges.Range3, aRanges.Range4};
  return (words[aBit / 32] >> (aBit % 32)) & 1;
}

// Turns the words into bit numbers, so that results can be compared as sets and a failure shows
// numbers instead of masks.
std::set<int> Bits(const TUnicodeRanges& aRanges) {
  std::set<int> bits;
  for (int b = 0; b < 128; ++b)
    if (HasBit(aRanges, b)) bits.insert(b);
  return bits;
}

// Tests fill doc through Add or Map and then ask for the calculated values. The new font's own
// glyphs stay in it, .notdef at index 0 and the space at index 1, so expected indexes and counts
// have to allow for them; the first glyph a test adds is Items(2).
class FontProperties : public qmtest::WithReferenceData {
 protected:
  void SetUp() override {
    doc.Init(false, 0);
    // .notdef and the space keep out of the widths unless a test gives them one.
    doc.BeginUpdate();
    // A width of 0 keeps a glyph out of the average, and an empty outline keeps it out of the side
    // bearings, so the expected numbers come from the test's own glyphs.
    for (TGlyphContainer* g : doc) {
      Metrics(g).InitAW(0);
      g->MainOutline()->Elements().Clear();
    }
    doc.EndUpdate();
  }

  // Adds one glyph and maps it if aCodepoint is not negative. The glyph has to exist first,
  // because the character is tied to it by its index.
  TGlyphContainer* Add(const QString& aName, int64_t aCodepoint, int aWidth, bool aOutline = true) {
    doc.BeginUpdate();
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(aName);
    if (aCodepoint >= 0) doc.AddCharacter(aCodepoint, g->GlyphIndex());
    // Leaves 50 units free on both sides: a width of 500 gives a square from 50 to 450. At 100 or
    // less the right edge would not lie beyond the left one, so the square then ends at 60.
    if (aOutline) AddSquare(g->MainOutline()->Elements(), 50, -10, aWidth > 100 ? aWidth - 50 : 60, 700);
    Metrics(g).InitAW(aWidth);
    doc.EndUpdate();
    return g;
  }

  // Characters only (the glyphs need no outline for the range bits).
  void Map(int64_t aFirst, int64_t aLast) {
    // Both ends are included, so 0x10 to 0x22 makes 19 characters. Each gets a new glyph, since
    // characters on glyph 0 are not counted.
    doc.BeginUpdate();
    for (int64_t cp = aFirst; cp <= aLast; ++cp) doc.AddCharacter(cp, doc.AddGlyph()->GlyphIndex());
    doc.EndUpdate();
  }
  // Takes single code points: Map({0x0400, 0x0401}) is a list of two, whereas Map(0x0400, 0x0401)
  // is a range.
  void Map(const std::vector<int32_t>& aCodepoints) {
    doc.BeginUpdate();
    for (int32_t cp : aCodepoints) doc.AddCharacter(cp, doc.AddGlyph()->GlyphIndex());
    doc.EndUpdate();
  }

  TFontContainer doc;
};

// Loads a list from the resource group, so that tests can pick characters of a page by position.
// CodePageResources must be set, as it is used here without a check.
std::vector<int32_t> CodePageList(const char* aName) {
  TMemoryStream stream;
  CodePageResources->SaveResourceToStream(QString::fromLatin1(aName) + ".dat", stream);
  TCodePageList list;
  list.LoadFromStream(stream);
  return list.Items();
}

}  // namespace

TEST_F(FontProperties, AverageWidthLeavesZeroWidthsOutAndTruncates) {
  Add("a", 0x61, 500);
  Add("b", 0x62, 0, false);
  Add("c", 0x63, 600);
  // (500 + 600) / 2: "b" is missing from the count as well as from the sum, or the result would be
  // 366.
  EXPECT_EQ(CalcCalculatedProperties(doc, nullptr).AvgCharWidth, 550);
  Add("d", 0x64, 1);
  EXPECT_EQ(CalcCalculatedProperties(doc, nullptr).AvgCharWidth, 367);  // 1101 / 3
  EXPECT_EQ(CalculateAvgCharWidth(doc), 367);
}

TEST_F(FontProperties, AMonospacedDesignTakesTheWidthOfItsA) {
  Add("a", 0x61, 600);
  Add("w", 0x77, 1400);
  EXPECT_EQ(CalcCalculatedProperties(doc, nullptr).AvgCharWidth, 1000);
  // Proportion 9 marks the design as monospaced. The width of "a" then replaces the average if 0.7
  // of the average is greater than that width: 700 is greater than 600.
  doc.GetDefaultVarInstance().Panose.Proportion = 9;
  EXPECT_EQ(CalcCalculatedProperties(doc, nullptr).AvgCharWidth, 600);  // 1000 x 0.7 > 600
  // Items(2) is "a", after the two glyphs of the new font. The average becomes (800 + 1400) / 2 =
  // 1100, and 770 does not exceed 800, so the average stands.
  Metrics(doc.Items(2)).InitAW(800);                                     // 1100 x 0.7 > 800 no longer
  EXPECT_EQ(CalcCalculatedProperties(doc, nullptr).AvgCharWidth, 1100);
}

TEST_F(FontProperties, ExtremesNameTheFirstGlyphThatReachesThem) {
  TGlyphContainer* a = Add("a", 0x61, 500);
  TGlyphContainer* b = Add("b", 0x62, 500);
  TGlyphContainer* space = Add("blank", 0xA0, 900, false);  // widest, but no outline
  const TCalculatedProperties p = CalcCalculatedProperties(doc, nullptr);
  EXPECT_EQ(p.MaxPoints, 4);
  EXPECT_EQ(p.MaxPointsIndex, a->GlyphIndex()) << "a tie keeps the lower index";
  EXPECT_EQ(p.MaxContoursIndex, a->GlyphIndex());
  EXPECT_EQ(p.AdvanceWidthMax, 900);
  EXPECT_EQ(p.AdvanceWidthMaxIndex, space->GlyphIndex());
  EXPECT_EQ(p.MinLeftSideBearing, 50);
  EXPECT_EQ(p.MinLeftSideBearingIndex, a->GlyphIndex()) << "glyphs without outlines have no side bearings";
  // The extent runs from the origin to the right edge of the outline: a side bearing of 50 plus a
  // square 400 wide.
  EXPECT_EQ(p.MaxXExtent, 450);
  // Two squares of four points each; whatever glyph 0 holds is read from the document, not
  // assumed.
  EXPECT_EQ(p.TotalPoints, 4 * 2 + doc.Items(0)->MainOutline()->NumberOfPoints());
  EXPECT_EQ(p.BreakChar, 0x20);
  EXPECT_EQ(p.BoundingBoxInfo.BoundingBox.Left, 50);
  // Bottom holds the largest y: the squares run from -10 to 700.
  EXPECT_EQ(p.BoundingBoxInfo.BoundingBox.Bottom, 700);
  (void)b;
}

TEST_F(FontProperties, FirstAndLastCharacterPassOverGlyphZero) {
  doc.BeginUpdate();
  // U+0010 lies below and U+0200 above the characters that have a real glyph, so counting either
  // one would change a result.
  doc.AddCharacter(0x10, 0);
  doc.EndUpdate();
  Add("B", 0x42, 500);
  TGlyphContainer* last = Add("Amacron", 0x100, 500);
  doc.BeginUpdate();
  doc.AddCharacter(0x200, 0);
  doc.EndUpdate();
  int32_t first = 0, lastCp = 0, firstIndex = 0, lastIndex = 0;
  GetMinMaxIndexValues(doc, first, lastCp, firstIndex, lastIndex);
  EXPECT_EQ(first, 0x20) << "the space of the new font, not U+0010 on glyph 0";
  EXPECT_EQ(firstIndex, 1);
  EXPECT_EQ(lastCp, 0x100) << "not U+0200 on glyph 0";
  EXPECT_EQ(lastIndex, last->GlyphIndex());
  const TCalculatedProperties p = CalcCalculatedProperties(doc, nullptr);
  EXPECT_EQ(p.FirstCharacter, 0x20);
  EXPECT_EQ(p.LastCharacter, 0x100);
}

TEST_F(FontProperties, AnEmptyDocumentGivesZeros) {
  // Without Init there is not even a .notdef. Values then come out as 0 but indexes as -1, because
  // 0 is a valid glyph index.
  TFontContainer empty;
  const TCalculatedProperties p = CalcCalculatedProperties(empty, nullptr);
  EXPECT_EQ(p.AvgCharWidth, 0);
  EXPECT_EQ(p.MaxPointsIndex, -1);
  EXPECT_EQ(p.FirstCharacter, 0);
  EXPECT_EQ(p.FirstCharacterIndex, -1);
  EXPECT_EQ(p.LastCharacterIndex, -1);
  EXPECT_EQ(p.BreakChar, 0);
  EXPECT_EQ(p.BoundingBoxInfo.xMinIndex, -1);
  EXPECT_EQ(p.BoundingBoxInfo.BoundingBox.Right, 0);
  EXPECT_EQ(Bits(CalculatedUnicodeRanges(empty)), std::set<int>());
  EXPECT_EQ(CodePages().CalculatedCodePageRange1(empty, 0), 1u) << "Latin 1 always";
}

TEST_F(FontProperties, CharacterRangesCountDefinedCharactersFromTheSpaceOn) {
  Map(0x10, 0x22);     // below the space: not counted
  Map({0x0378});       // unassigned
  Map({0x0400, 0x0401});
  TCharacterRange range;
  // The range starts at 0, yet U+0010 to U+001F are passed over. U+0020 counts twice, as it sits
  // on two glyphs: 1 + 3 = 4.
  const TCharRangeInfo info = GetCharacterRangeEx(doc, 0, 0x7F, &range);
  EXPECT_EQ(info.CountDefined, 4);  // U+0020 of the new font's space and U+0020..U+0022 of the map
  // U+0378 lies in the Greek block but has no character assigned, so it goes into the other count.
  // The list of ranges is optional.
  EXPECT_EQ(GetCharacterRangeEx(doc, 0x0370, 0x03FF, nullptr).CountUndefined, 1);
  EXPECT_EQ(range.size(), 4u);
  // A block needs about one percent of its code points: 2 of 256 is 0.8 %, 3 of 256 is 1.2 %.
  EXPECT_FALSE(SupportsCharacterRange(doc, 0x0400, 0x04FF)) << "2 of 256";
  Map({0x0402});
  EXPECT_TRUE(SupportsCharacterRange(doc, 0x0400, 0x04FF)) << "3 of 256";
  EXPECT_TRUE(SupportsCharacterRange(doc, 0x0020, 0x007E));
  EXPECT_FALSE(SupportsCharacterRange(doc, 0x0600, 0x06FF));
}

TEST_F(FontProperties, UnicodeRangeBits) {
  Map(0x2200, 0x22FF);  // mathematical operators
  // The whole block of operators is mapped, yet bit 38 also depends on Greek and waits for it.
  EXPECT_FALSE(Bits(CalculatedUnicodeRanges(doc)).count(38)) << "without Greek";
  Map(0x0391, 0x03A9);
  const std::set<int> bits = Bits(CalculatedUnicodeRanges(doc));
  EXPECT_TRUE(bits.count(38));
  EXPECT_TRUE(bits.count(7));
  EXPECT_TRUE(bits.count(0)) << "the space of the new font";
  EXPECT_FALSE(bits.count(60));
  // One private-use character is enough for bit 60, although it is far less than one percent of
  // that area's 6400 code points.
  Map({0xE000});
  EXPECT_TRUE(Bits(CalculatedUnicodeRanges(doc)).count(60));
  EXPECT_FALSE(Bits(CalculatedUnicodeRanges(doc)).count(57));
  // A character beyond U+FFFF sets bit 57 as well as the bit of its own block. Deseret has 80 code
  // points, so a single one is already 1.25 %.
  Map({0x10400});
  EXPECT_TRUE(Bits(CalculatedUnicodeRanges(doc)).count(57));
  EXPECT_TRUE(Bits(CalculatedUnicodeRanges(doc)).count(87)) << "Deseret";
  Map({0xF0000});
  EXPECT_TRUE(Bits(CalculatedUnicodeRanges(doc)).count(90));

  // Stores the calculated words in the global metrics, so the fields must equal a direct
  // calculation.
  AutoCalcCharRanges(doc);
  const TUnicodeRanges ranges = CalculatedUnicodeRanges(doc);
  EXPECT_EQ(doc.GlobalMetrics().fUnicodeRange1, ranges.Range1);
  EXPECT_EQ(doc.GlobalMetrics().fUnicodeRange2, ranges.Range2);
  EXPECT_EQ(doc.GlobalMetrics().fUnicodeRange3, ranges.Range3);
}

TEST_F(FontProperties, ASymbolFontHasNoRangesButItsCodePage) {
  Map(0x41, 0x5A);
  // Set beforehand, so that the zero expected below proves that the conversion clears the word.
  doc.GlobalMetrics().fUnicodeRange1 = 1;
  doc.BeginUpdate();
  doc.ConvertToSymbolEx();
  doc.EndUpdate();
  EXPECT_EQ(doc.GlobalMetrics().fUnicodeRange1, 0u);
  EXPECT_EQ(doc.GlobalMetrics().fUnicodeRange2, 0u);
  // Bit 31 is the symbol bit of the first code-page word; it stands alone here because a symbol
  // font claims no other page.
  EXPECT_EQ(doc.GlobalMetrics().fCodePageRange1, 0x80000000u);
  EXPECT_EQ(doc.GlobalMetrics().fCodePageRange2, 0u);
  EXPECT_EQ(doc.GetDefaultVarInstance().Panose.FamilyType, 5);
  EXPECT_EQ(doc.GetDefaultVarInstance().Panose.Contrast, 1);
  EXPECT_EQ(doc.GetDefaultVarInstance().FamilyClass, 0x0C00);
  // Nothing counts as defined after the conversion, even over the whole of Unicode, though 26
  // letters were mapped before it.
  EXPECT_EQ(GetCharacterRangeEx(doc, 0, 0x10FFFF, nullptr).CountDefined, 0);
  doc.BeginUpdate();
  // Going back calculates the ranges again: the Basic Latin bit returns and the symbol bit goes.
  doc.ConvertToUnicodeEx();
  doc.EndUpdate();
  EXPECT_EQ(doc.GetDefaultVarInstance().Panose.FamilyType, 2);
  EXPECT_EQ(doc.GetDefaultVarInstance().FamilyClass, 0);
  EXPECT_TRUE(doc.GlobalMetrics().fUnicodeRange1 & 1);
  EXPECT_EQ(doc.GlobalMetrics().fCodePageRange1 & 0x80000000u, 0u);
}

// ---- code pages -------------------------------------------------------------

TEST_F(FontProperties, TheCodePageListsComeFromTheResourceGroup) {
  // The helper uses this pointer unchecked, so a missing group has to end the test here.
  ASSERT_NE(CodePageResources, nullptr);
  const std::vector<int32_t> cyrillic = CodePageList("mswc1251");  // names are found in any case
  ASSERT_EQ(cyrillic.size(), 95u);
  EXPECT_EQ(cyrillic.front(), 0x0402);
  // The lists leave out what Windows Latin 1 also has, since such characters do not tell one page
  // from another. Hence 95 entries.
  for (int32_t v : cyrillic) EXPECT_FALSE(TCodePageList::IsWinLatin1CodePoint(v)) << v;
  EXPECT_TRUE(CodePageList("MSWC1361").empty());
  EXPECT_EQ(CodePageList("MSWC932").size(), 7771u);
  const std::vector<int32_t> oem = CodePageList("OEM");
  EXPECT_NE(std::find(oem.begin(), oem.end(), 0x2211), oem.end());  // 0xE4 of the OEM set
  EXPECT_EQ(std::find(oem.begin(), oem.end(), 0x03A3), oem.end());  // 0xE4 of code page 437

  TCodePageList parsed;
  // The second field is the code point in hexadecimal; a third is ignored. The title, the row
  // without a byte, "zz" and the surrogate D800 are dropped, 0041 and 20AC go as Latin 1, and a
  // bad row does not stop the rows after it.
  parsed.ParseList({"# title", "41;0041", "80;20AC", "81;0402;afii10051", ";0403", "82;zz", "83;D800", "84;0404"});
  EXPECT_EQ(parsed.Items(), (std::vector<int32_t>{0x0402, 0x0404}));
  parsed.SetIgnoreLatin1(false);
  // Parsing replaces the earlier items: 0402 and 0404 are gone, and with the Latin 1 filter off
  // both rows stay.
  parsed.ParseList({"41;0041", "80;20AC"});
  EXPECT_EQ(parsed.Items(), (std::vector<int32_t>{0x41, 0x20AC}));
}

TEST_F(FontProperties, ACodePageNeedsMostOfItsCharacters) {
  const std::vector<int32_t> cyrillic = CodePageList("MSWC1251");
  ASSERT_EQ(cyrillic.size(), 95u);
  // 77 of 95 is 81 % and 80 of 95 is 84 %; the required share lies between them. The query by name
  // and bit 2 of the word must change together.
  Map(std::vector<int32_t>(cyrillic.begin(), cyrillic.begin() + 77));
  EXPECT_FALSE(CodePages().IsCodePageSupported("MSWC1251", doc)) << "77 of 95";
  EXPECT_FALSE(CodePages().CalculatedCodePageRange1(doc, 0) & 4);
  Map(std::vector<int32_t>(cyrillic.begin() + 77, cyrillic.begin() + 80));
  EXPECT_TRUE(CodePages().IsCodePageSupported("MSWC1251", doc)) << "80 of 95";
  EXPECT_TRUE(CodePages().CalculatedCodePageRange1(doc, 0) & 4);
  // Characters on glyph 0 do not count.
  TFontContainer other;
  other.Init(false, 0);
  other.BeginUpdate();
  // The same 80 characters that were enough above, now all on glyph 0.
  for (int i = 0; i < 80; ++i) other.AddCharacter(cyrillic[size_t(i)], 0);
  other.EndUpdate();
  EXPECT_FALSE(CodePages().IsCodePageSupported("MSWC1251", other));
  // A page whose list cannot be loaded is reported as supported, so an unknown name gives true and
  // no error.
  EXPECT_TRUE(CodePages().IsCodePageSupported("NOSUCHPAGE", other)) << "a list that cannot be had";
}

TEST_F(FontProperties, HebrewArabicAndTheEastAsianBits) {
  // One of 112 is 0.9 %, two are 1.8 %: Hebrew needs far less of its characters than the Cyrillic
  // page does.
  Map({0x05D0});
  EXPECT_FALSE(CodePages().CalculatedCodePageRange1(doc, 0) & (1u << 5));
  Map({0x05D1});
  EXPECT_TRUE(CodePages().CalculatedCodePageRange1(doc, 0) & (1u << 5)) << "2 of 112 Hebrew code points";

  const std::vector<int32_t> japanese = CodePageList("MSWC932");
  std::vector<int32_t> some;
  // The set keeps a code point that is listed twice from being taken twice, so 2000 different ones
  // are mapped.
  std::set<int32_t> seen;
  for (int32_t v : japanese)
    if (seen.insert(v).second && some.size() < 2000) some.push_back(v);
  Map(some);
  const uint32_t b17 = 1u << 17, b18 = 1u << 18, b21 = 1u << 21;
  // The second argument holds the bits that are already set. With none, 2000 characters are enough
  // to turn on the Japanese bit 17. If another East Asian bit is set, bit 17 is not added; a set
  // bit 17 or 18 stays if the font has enough of its characters, and bit 21 is passed through.
  EXPECT_TRUE(CodePages().CalculatedCodePageRange1(doc, 0) & b17) << "2000 of about 7800";
  EXPECT_FALSE(CodePages().CalculatedCodePageRange1(doc, b18) & b17) << "another East Asian bit is set";
  EXPECT_FALSE(CodePages().CalculatedCodePageRange1(doc, b18) & b18) << "too few Simplified Chinese";
  EXPECT_TRUE(CodePages().CalculatedCodePageRange1(doc, b17 | b18) & b17) << "kept";
  EXPECT_TRUE(CodePages().CalculatedCodePageRange1(doc, b21) & b21) << "copied";
  // Cleared so that the call without that argument starts from the same state as the one given 0.
  // The first word is the low half of the combined result.
  doc.GlobalMetrics().fCodePageRange1 = 0;
  EXPECT_EQ(CodePages().CalculatedCodePageRanges(doc) & 0xFFFFFFFFu, CodePages().CalculatedCodePageRange1(doc, 0));
}

// ---- real fonts against fontTools -------------------------------------------

namespace {

// fontTools' Unicode-range bits (at least one code point in a block) and the
// code-page bits as Python's codecs give them, for a list of code points.
struct TOracle {
  std::set<int> unicodeBits;
  uint32_t codePage1 = 0, codePage2 = 0;
  // Turns true after both answer lines have been read, which tells a failed run from a font that
  // has no bits.
  bool ok = false;
};

// Sends one hexadecimal code point per line and expects two lines back: the range bits in decimal,
// then the two code-page words in hexadecimal. Any early return leaves ok false, and the test
// reports that.
TOracle RunOracle(const std::vector<int32_t>& aCodepoints) {
  TOracle result;
  QProcess python;
  python.start("/usr/bin/python3", {qmtest::FixturePath("os2ranges_oracle.py")});
  if (!python.waitForStarted(20000)) return result;
  QByteArray input;
  for (int32_t cp : aCodepoints) input += QByteArray::number(cp, 16) + '\n';
  python.write(input);
  // Marks the end of the input; a script that reads to the end would otherwise wait until the
  // timeout.
  python.closeWriteChannel();
  python.waitForFinished(120000);
  const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
  if (lines.size() < 2) return result;
  // An empty line splits into one empty piece, which toInt would turn into bit 0.
  for (const QByteArray& bit : lines[0].split(' '))
    if (!bit.isEmpty()) result.unicodeBits.insert(bit.toInt());
  const QList<QByteArray> pages = lines[1].split(' ');
  if (pages.size() != 2) return result;
  result.codePage1 = pages[0].toUInt(nullptr, 16);
  result.codePage2 = pages[1].toUInt(nullptr, 16);
  result.ok = true;
  return result;
}

}  // namespace

TEST_F(FontProperties, RealFontSubsetsAgreeWithFontTools) {
  struct TFontCase {
    const char* path;
    // Each difference the rules explain: bits fontTools sets and we do not
    // because the font maps fewer than 1 % of every block of the bit (or,
    // for bit 38, because it has no Greek); and bits we set that fontTools
    // leaves (none expected).
    std::set<int> onlyFontTools;
    std::set<int> onlyOurs;
  };
  const std::vector<TFontCase> cases = {
      // Thai: U+0E3F alone, 1 of 128.
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {24}, {}},
      // Arabic Presentation Forms-B: U+FEFF alone, 1 of 144.
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", {67}, {}},
      {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", {}, {}},
  };
  int tested = 0;
  for (const TFontCase& c : cases) {
    // A font that is not installed is passed over; if none is there, the test is skipped at the
    // end instead of passing without a comparison.
    if (!QFileInfo::exists(c.path)) continue;
    SCOPED_TRACE(c.path);
    ++tested;
    // The subset: every code point of the font.
    TFontContainer font;
    TOpenTypeImporter importer(font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(QString::fromLatin1(c.path));
    std::vector<int32_t> codepoints;
    // Characters on glyph 0 are left out for the oracle too, because our calculation does not
    // count them.
    for (const auto& ch : font.Characters())
      if (ch->Codepoint() >= 0 && ch->Glyph() && ch->Glyph()->GlyphIndex() > 0) codepoints.push_back(int32_t(ch->Codepoint()));
    ASSERT_GT(codepoints.size(), 200u);
    TFontContainer subset;
    subset.Init(false, 0);
    subset.BeginUpdate();
    // Init has already mapped the space and the list may repeat a code point, so a character that
    // is there is not added again.
    for (int32_t cp : codepoints)
      if (!subset.CharacterByCodepoint(cp)) subset.AddCharacter(cp, subset.AddGlyph()->GlyphIndex());
    subset.EndUpdate();

    const TOracle oracle = RunOracle(codepoints);
    ASSERT_TRUE(oracle.ok) << "the fontTools oracle did not run";
    const std::set<int> ours = Bits(CalculatedUnicodeRanges(subset));
    std::set<int> onlyFontTools, onlyOurs;
    for (int b : oracle.unicodeBits)
      if (!ours.count(b)) onlyFontTools.insert(b);
    for (int b : ours)
      if (!oracle.unicodeBits.count(b)) onlyOurs.insert(b);
    EXPECT_EQ(onlyFontTools, c.onlyFontTools);
    EXPECT_EQ(onlyOurs, c.onlyOurs);
    // Every difference is one of the rules'.
    for (int b : onlyFontTools) {
      // Bit 38 needs no further proof if our result lacks the Greek bit 7.
      if (b == 38 && !ours.count(7)) continue;
      // Several blocks can share one bit, so the loop goes on after a match, and all of them must
      // be under one percent.
      for (const TUnicodeRangeBlock& block : UnicodeRangeBlocks()) {
        if (block.Bit == b) {
          // For Thai 1 is less than 128 x 0.01 = 1.28, for the Arabic forms 1 is less than 1.44.
          EXPECT_LT(GetCharacterRange(subset, block.First, block.Last, nullptr), (block.Last - block.First + 1) * 0.01)
              << "bit " << b;
        }
      }
    }
    // Starts from 0, so no East Asian bit set earlier sways the result; the oracle knows the code
    // points alone.
    EXPECT_EQ(CodePages().CalculatedCodePageRange1(subset, 0), oracle.codePage1);
    EXPECT_EQ(CodePages().CalculatedCodePageRange2(subset), oracle.codePage2);
  }
  if (tested == 0) GTEST_SKIP() << "none of the fonts is installed";
}
