#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <memory>

#include "document/globaldatamodulenon.h"
#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/defaultglyphnames.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.names.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// The reference data loaded once from the real data files.
class DefaultNames : public qmtest::FontDataSuite {};

}  // namespace

TEST_F(DefaultNames, NamesAcrossScripts) {
  const struct {
    int32_t cp;
    const char* name;
  } cases[] = {
      // Latin, through the glyph list and the word rules
      {0x0041, "A"}, {0x00E9, "eacute"}, {0x002D, "hyphenminus"}, {0x00A0, "nbspace"},
      {0x1E00, "Aringbelow"}, {0x01C4, "DZcaron"}, {0x0127, "hbar"}, {0x0141, "Lslash"}, {0x0110, "Dcroat"},
      {0x0111, "dcroat"}, {0x00D8, "Oslash"}, {0x1E9E, "Germandbls"}, {0x0227, "adotaccent"},
      {0x1D00, "asmallcapital"}, {0x02B0, "hsmallmod"}, {0x1D43, "asmallmod"},
      // Greek and Cyrillic
      {0x0391, "Alpha-grek"}, {0x03B1, "alpha-grek"}, {0x0416, "Zhe-cyrl"}, {0x0436, "zhe-cyrl"},
      // Arabic letters and positional forms
      {0x0628, "beh-arab"}, {0xFE8D, "alef-arab.isol"}, {0xFE8E, "alef-arab.fina"}, {0xFE91, "beh-arab.init"},
      {0xFE92, "beh-arab.medi"},
      // ligatures
      {0xFB01, "fi"}, {0xFB00, "ff"},
      // combining marks
      {0x0301, "acutecomb"}, {0x0308, "dieresiscomb"}, {0x0323, "dotbelowcomb"}, {0x0307, "dotaccentcomb"},
      // numbers and enclosed forms
      {0x2160, "Oneromannumeral"}, {0x2070, "zerosuperior"}, {0x2080, "zeroinferior"}, {0x24B6, "Acircled"},
      // emoji and pictographs
      {0x1F600, "grinningface"}, {0x1F30D, "globeeuropeafrica"}, {0x1F3FB, "em12"}, {0x1F48D, "diamondring"},
      // symbols
      {0x2122, "trademark"}, {0x20AC, "eurosign"}, {0x2020, "dagger"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DefaultGlyphNameOfCodepoint(c.cp), QString::fromLatin1(c.name)) << std::hex << c.cp;
}

TEST_F(DefaultNames, ControlsAndRangesGiveNoName) {
  for (int32_t cp : {0x7, 0x1B, 0x7F, 0x85, 0x4E00, 0x4E01, 0xAC00, 0xE000})
    EXPECT_EQ(DefaultGlyphNames->GetGlyphName(cp), QString()) << std::hex << cp;
  EXPECT_EQ(DefaultGlyphNameOfCodepoint(0), QStringLiteral(".null"));
  EXPECT_EQ(DefaultGlyphNameOfCodepoint(13), QStringLiteral("nonmarkingreturn"));
  const TUnicodeMapping* control = UnicodeNames->GetUnicodeCodePointInfo(0x7);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->UnicodeName(), QStringLiteral("<control> [BELL]"));
  EXPECT_EQ(DefaultGlyphNameOfMapping(*control), QString());
}

TEST_F(DefaultNames, RulesOnSingleMappings) {
  TUnicodeMapping m;
  m.UnicodeValue = 0x1F399;
  m.SetUnicodeName("STUDIO MICROPHONE SYMBOL");
  m.GeneralCategory = TGeneralCategory::gcOtherSymbol;
  EXPECT_EQ(GlyphNameFromUnicodeName(m), QStringLiteral("studiomicrophone"));
  m.SetUnicodeName("SYMBOL");
  EXPECT_EQ(GlyphNameFromUnicodeName(m), QStringLiteral("symbol"));
  EXPECT_EQ(CapitalizeFirst(QStringLiteral("abc")), QStringLiteral("Abc"));
  EXPECT_EQ(CapitalizeFirst(QStringLiteral("\u00E9t\u00E9")), QStringLiteral("\u00E9t\u00E9"));
  EXPECT_EQ(SpecialGlyphNameOfCodepoint(0x2183), QStringLiteral("Onehundredreversedromannumeral"));
  EXPECT_EQ(SpecialGlyphNameOfCodepoint(0x41), QString());
}

TEST_F(DefaultNames, EveryNameIsUniqueEnoughAndValid) {
  int empty = 0;
  for (int i = 0; i < DefaultGlyphNames->Count(); ++i) {
    const QString name = DefaultGlyphNames->GetItem(i).GlyphName;
    if (name.isEmpty()) ++empty;
    EXPECT_FALSE(name.contains(QLatin1Char(' '))) << name.toStdString();
  }
  EXPECT_EQ(empty, 0);
}

// Every default name, in its order, as the list gave them when its names were
// all made at start-up: a digest of "code point<TAB>name" lines taken then,
// from Debian's unicode-data 15.0.0 (the data files' own digests say whether
// it still is that data). Making the names later must change none of them.
TEST_F(DefaultNames, EveryNameAndItsOrderStayAsBefore) {
  const auto fileDigest = [](const char* aName) {
    QFile file(QStringLiteral(QM_SOURCE_DATA_DIR "/Unicode/") + QLatin1String(aName));
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().toStdString()
               : std::string();
  };
  ASSERT_EQ(fileDigest("UnicodeData.txt"), "806e9aed65037197f1ec85e12be6e8cd870fc5608b4de0fffd990f689f376a73")
      << "other Unicode data: the digest below was taken from unicode-data 15.0.0";
  ASSERT_EQ(fileDigest("Scripts.txt"), "cca85d830f46aece2e7c1459ef1249993dca8f2e46d51e869255be140d7ea4b0");
  QCryptographicHash digest(QCryptographicHash::Sha256);
  for (int i = 0; i < DefaultGlyphNames->Count(); ++i) {
    const TGlyphName item = DefaultGlyphNames->GetItem(i);
    digest.addData(QString::number(item.Codepoint, 16).toUtf8() + '\t' + item.GlyphName.toUtf8() + '\n');
  }
  EXPECT_EQ(DefaultGlyphNames->Count(), 34823);
  EXPECT_EQ(digest.result().toHex().toStdString(), "06a620bdc216873cbe37c23e9299fc01b900b0bdfbdf7db368aff40ec6d23e9d");
}

// Until the list is filled a code point's name is worked out on its own
// (from its character's entry, the data having no corrections file): it
// must be the name the filled list holds, for every character.
TEST_F(DefaultNames, ANameWorkedOutAloneIsTheListsName) {
  ASSERT_NE(UnicodeNames, nullptr);
  int differ = 0;
  for (int i = 0; i < UnicodeNames->Count(); ++i) {
    const TUnicodeMapping& m = UnicodeNames->Items(i);
    if (DefaultGlyphNames->GetGlyphName(m.UnicodeValue) != DefaultGlyphNameOfMapping(m) && ++differ < 5)
      ADD_FAILURE() << std::hex << m.UnicodeValue;
  }
  EXPECT_EQ(differ, 0);
}
