/*
 * Checks the table that maps code points to script ranges, and the script segment that holds glyph
 * positionings. The table is filled from literal lines, a file path or a stream, then queried for
 * a whole range or for its script tag alone. Each load replaces the ranges of the one before,
 * while the list of script values seen keeps growing, so the reload tests depend on the order of
 * their steps. The segment test stands apart and needs only a font container to supply a glyph.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "shaping/shaping.glyphrun.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/classes.streams.h"
#include "shaping/shaping.unicodescripts.h"
#include "support/testsupport.h"

using namespace qm;

TEST(UnicodeScripts, LinesGiveSortedRanges) {
  TUnicodeScripts scripts;
  scripts.LoadFromStrings({QStringLiteral("# Scripts-15.0.0.txt"), QString(),
                           QStringLiteral("0370..0373    ; Greek # L&   [4] GREEK CAPITAL LETTER HETA"),
                           QStringLiteral("0041..005A    ; Latin # L&  [26] LATIN CAPITAL LETTER A"),
                           QStringLiteral("A840..A877    ; Phags_Pa # Lo  [56] PHAGS-PA LETTER KA"),
                           QStringLiteral("0300..036F    ; Inherited # Mn [112] COMBINING GRAVE ACCENT"),
                           QStringLiteral("1400          ; Canadian_Aboriginal # Pd CANADIAN SYLLABICS HYPHEN"),
                           QStringLiteral("0030..0020    ; Common # reversed"),
                           QStringLiteral("XYZ           ; Common # unreadable"),
                           QStringLiteral("no separator")});
  // Five of the ten lines give a range. The comment line, the empty one, the reversed 0030..0020
  // and the two whose first field is not a hexadecimal code point are dropped without an error.
  // The input starts at 0370 and goes back to 0041, so the ascending order checked next comes from
  // the loader.
  ASSERT_EQ(scripts.Count(), 5);
  for (int i = 1; i < scripts.Count(); ++i) EXPECT_LT(scripts.Items(i - 1).StartCode, scripts.Items(i).StartCode);
  const TUnicodeScript* latin = scripts.GetScriptBlock(0x41);
  ASSERT_NE(latin, nullptr);
  EXPECT_EQ(latin->Name, QStringLiteral("Latin"));
  EXPECT_EQ(latin->Script, ScriptTag("latn"));
  // Both ends belong to the range: 0x5A gives the very block found for 0x41, while 0x5B lies in
  // the gap before 0x300 and gives null.
  EXPECT_EQ(scripts.GetScriptBlock(0x5A), latin);
  EXPECT_EQ(scripts.GetScriptBlock(0x5B), nullptr);
  // The underscore turns into a space here but into a hyphen in Phags-Pa. A range whose script has
  // no known tag is still kept, with its name and ScriptUnknown.
  EXPECT_EQ(scripts.GetScriptBlock(0x1400)->Name, QStringLiteral("Canadian Aboriginal"));
  EXPECT_EQ(scripts.GetScriptBlock(0x1400)->Script, ScriptUnknown);
  EXPECT_EQ(scripts.GetScriptBlock(0xA850)->Name, QStringLiteral("Phags-Pa"));
  EXPECT_EQ(scripts.GetScriptBlock(0xA850)->Script, ScriptTag("phag"));
  EXPECT_EQ(scripts.GetScriptBlock(0x301)->Script, ScriptInherited);
  EXPECT_EQ(scripts.GetScriptBlock(-1), nullptr);
}

TEST(UnicodeScripts, RealFileLoads) {
  TUnicodeScripts scripts;
  // A path that cannot be opened leaves an empty table and throws nothing.
  scripts.LoadFromFile(QStringLiteral("/nonexistent/Scripts.txt"));
  EXPECT_EQ(scripts.Count(), 0);
  scripts.LoadFromFile(QDir(QString::fromUtf8(QM_SOURCE_DATA_DIR)).filePath(QStringLiteral("Unicode/Scripts.txt")));
  EXPECT_GT(scripts.Count(), 2000);
  const struct {
    int32_t cp;
    const char* name;
    TOpenTypeScriptTag tag;
  } cases[] = {{0x41, "Latin", ScriptTag("latn")},      {0x416, "Cyrillic", ScriptTag("cyrl")},
               {0x628, "Arabic", ScriptTag("arab")},    {0x915, "Devanagari", ScriptTag("dev2")},
               {0x4E00, "Han", ScriptTag("hani")},      {0x30A2, "Katakana", ScriptTag("kana")},
               {0x20, "Common", ScriptCommon},          {0x301, "Inherited", ScriptInherited},
               {0x1F600, "Common", ScriptCommon}};
  for (const auto& c : cases) {
    const TUnicodeScript* s = scripts.GetScriptBlock(c.cp);
    // Stops the test before the null block would be read below.
    ASSERT_NE(s, nullptr) << std::hex << c.cp;
    EXPECT_EQ(s->Name, QString::fromLatin1(c.name));
    EXPECT_EQ(s->Script, c.tag) << c.name;
  }
  EXPECT_EQ(scripts.GetScriptBlock(0x378), nullptr);
  // A file gone since empties the table: no range of the last load answers.
  scripts.LoadFromFile(QStringLiteral("/nonexistent/Scripts.txt"));
  EXPECT_EQ(scripts.Count(), 0);
  // Where no range covers the code point, GetScriptBlock gives null but GetScript gives
  // ScriptNone.
  EXPECT_EQ(scripts.GetScript(0x41), ScriptNone);
}

TEST(ScriptSegment, OwnsItsPositioningsInOrder) {
  TFontContainer doc;
  doc.BeginUpdate();
  TGlyphContainer* glyph = doc.AddGlyph();
  doc.EndUpdate(false);
  TScriptSegment segment(ScriptTag("arab"));
  // A made-up address that is only stored and compared, so Add must not read through it.
  auto* smartChar = reinterpret_cast<TSmartChar*>(0x20);
  TGlyphPositioning* first = segment.Add(glyph, smartChar);
  // The segment takes over a positioning built elsewhere. Both forms of Add return the stored
  // object, append it at the end and set its link back to the segment.
  TGlyphPositioning* second = segment.Add(std::make_unique<TGlyphPositioning>());
  ASSERT_EQ(segment.Count(), 2);
  EXPECT_EQ(segment.Items(0), first);
  EXPECT_EQ(segment.Items(1), second);
  EXPECT_EQ(first->fScriptSegment, &segment);
  EXPECT_EQ(second->fScriptSegment, &segment);
  EXPECT_EQ(first->fGlyph, glyph);
  EXPECT_EQ(first->fGlyphNumber, TScriptSegment::GlyphNumber(glyph));
  EXPECT_EQ(first->fSmartChar, smartChar);
  EXPECT_EQ(segment.Script(), ScriptTag("arab"));
  // With two items the valid indexes are 0 and 1; an index equal to the count throws.
  EXPECT_THROW(segment.Items(2), EListError);
}

TEST(UnicodeScripts, ScriptValuesAndReloading) {
  const QStringList lines{QStringLiteral("0900..0939 ; Devanagari # Lo"), QStringLiteral("1000..102A ; Myanmar # Lo"),
                          QStringLiteral("0041 ; Latin"), QStringLiteral("0042 ; Latin"),
                          QStringLiteral("0B80 ; Tamil"), QStringLiteral("0020 ; Common")};
  TUnicodeScripts scripts;
  scripts.LoadFromStrings(lines);
  // The Indic scripts and Myanmar carry their newer tags.
  EXPECT_EQ(scripts.GetScript(0x915), ScriptTag("dev2"));
  EXPECT_EQ(scripts.GetScript(0x1000), ScriptTag("mym2"));
  EXPECT_EQ(scripts.GetScript(0xB80), ScriptTag("tml2"));
  EXPECT_EQ(scripts.GetScript(0x20), ScriptCommon);
  EXPECT_EQ(scripts.GetScript(0x43), ScriptNone);  // between two ranges
  // Values stand in the order their scripts first appear in the lines, not by code point: Common,
  // at 0x20, comes last. The two Latin lines give one value, so six lines make five.
  const std::vector<TOpenTypeScriptTag> once{ScriptTag("dev2"), ScriptTag("mym2"), ScriptTag("latn"),
                                             ScriptTag("tml2"), ScriptCommon};
  EXPECT_EQ(scripts.ScriptValues(), once);
  // A second load replaces the ranges; the script values gain only new ones.
  scripts.LoadFromStrings(lines);
  // Neighbouring ranges of one script are not merged: 0041 and 0042 remain two entries.
  EXPECT_EQ(scripts.Count(), 6);
  scripts.LoadFromStrings({QStringLiteral("0600 ; Arabic"), QStringLiteral("0041 ; Latin")});
  EXPECT_EQ(scripts.Count(), 2);
  // Latin is already known and Arabic is appended, so six values stand beside only two ranges.
  // Values of scripts no longer in the table stay.
  EXPECT_EQ(scripts.ScriptValues().size(), once.size() + 1);
  EXPECT_EQ(scripts.ScriptValues().back(), ScriptTag("arab"));
  // A code-point field alone is a range without script.
  scripts.LoadFromStrings({QStringLiteral("0041..0043"), QStringLiteral("0044 ; Latin")});
  ASSERT_EQ(scripts.Count(), 2);
  // ScriptNone alone does not tell that a code point is uncovered: 0x42 has a block here, only
  // without a script.
  EXPECT_EQ(scripts.GetScript(0x42), ScriptNone);
  EXPECT_NE(scripts.GetScriptBlock(0x42), nullptr);
  // The answers kept for a list follow its reload, its clearing and another list.
  scripts.LoadFromStrings({QStringLiteral("0042 ; Greek")});
  EXPECT_EQ(scripts.GetScript(0x42), ScriptTag("grek"));
  scripts.Clear();
  EXPECT_EQ(scripts.GetScriptBlock(0x42), nullptr);
  TUnicodeScripts other;
  other.LoadFromStrings({QStringLiteral("0042 ; Latin")});
  scripts.LoadFromStrings({QStringLiteral("0042 ; Greek")});
  // The second round asks the first list again after the other has answered for the same code
  // point, so an answer kept without regard to its list would show up as the wrong script.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(other.GetScript(0x42), ScriptTag("latn"));
    EXPECT_EQ(scripts.GetScript(0x42), ScriptTag("grek"));
  }
}

TEST(UnicodeScripts, StreamOfTheDebianFile) {
  TFileStream file(QDir(QString::fromUtf8(QM_SOURCE_DATA_DIR)).filePath(QStringLiteral("Unicode/Scripts.txt")),
                   TFileMode::fmOpenRead);
  TUnicodeScripts scripts;
  // Loading from an open stream must give the same tags and names as the other two ways, including
  // ScriptNone for the unassigned 0x378.
  scripts.LoadFromStream(file);
  EXPECT_EQ(scripts.GetScript(0x915), ScriptTag("dev2"));
  EXPECT_EQ(scripts.GetScript(0x41), ScriptTag("latn"));
  EXPECT_EQ(scripts.GetScript(0x300), ScriptInherited);
  EXPECT_EQ(scripts.GetScript(0x378), ScriptNone);
  EXPECT_EQ(scripts.GetScript(0x1000), ScriptTag("mym2"));
  EXPECT_EQ(scripts.GetScriptBlock(0xA840)->Name, QStringLiteral("Phags-Pa"));
}
