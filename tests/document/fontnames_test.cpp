// The font's naming records: name IDs to lists, variables, the names the
// export calculates, the repair after an import and the file name.
#include <gtest/gtest.h>

#include <QDate>

#include "document/fontcontainer.h"
#include "documenttest.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/ravl.system.h"
#include "document/quillmarkprojectproperties.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Starts each test from a font made by Init whose family is "Sans" and whose style list is empty.
// Family() and Instance() return references into doc, so a name written through them is what the
// next call on doc works with, and nothing has to be written back.
class FontNames : public qmtest::WithReferenceData {
 protected:
  // Two tests call this again inside a loop to start a case afresh, so it must give the same state
  // however often it runs. Both lists are cleared after Init, so that no name left in any language
  // by Init can reach the results.
  void SetUp() override {
    doc.Init(false, 0);
    Family().Clear();
    Instance().StyleName.Clear();
    Family().SetDefaultName(QStringLiteral("Sans"));
  }
  TSingleNameList& Family() { return doc.GlobalMetrics().fFontName; }
  TVarInstance& Instance() { return doc.GetDefaultVarInstance(); }
  // Sets style and weight together because the style-linked names depend on both: "Bold" gives the
  // subfamily "Bold" at 700 but "Regular" at 400.
  void Style(const QString& aStyle, int32_t aWeight) {
    Instance().StyleName.SetDefaultName(aStyle);
    Instance().WeightClass = aWeight;
  }
  TFontContainer doc;
};

}  // namespace

TEST_F(FontNames, NameIdsWithoutAList) {
  // These IDs have no list: the lookup gives null, and forcing a record under the same ID has to
  // be harmless.
  for (int32_t id : {15, 26, -1}) {
    EXPECT_EQ(doc.GetSingleNameListByNameID(id), nullptr) << id;
    doc.ForceNamingRecord(1033, id, QStringLiteral("x"));
  }
  // The typographic IDs 16 and 17 lead to the family of the global metrics and the style of the
  // default instance, while ID 1 has a list of its own on the instance.
  EXPECT_EQ(doc.GetSingleNameListByNameID(16), &Family());
  EXPECT_EQ(doc.GetSingleNameListByNameID(17), &Instance().StyleName);
  EXPECT_EQ(doc.GetSingleNameListByNameID(1), &Instance().NameFontFamily);
}

TEST_F(FontNames, Variables) {
  // The year is the given date's, so no run meets a new year between the two.
  const QDate today(2027, 12, 31);
  const QString year = QStringLiteral("2027");
  // Variable names match in any letter case: lower case here, capitalised in the checks below.
  EXPECT_EQ(doc.GetSingleNameOutput(nullptr, TSingleName(1033, QStringLiteral("(c) <year> <family>")), today),
            QStringLiteral("(c) ") + year + QStringLiteral(" Sans"));
  // <Family Localized> looks up the family in the language of the record itself. 1031 has a name
  // of its own; 1036 has none and gives an empty text instead of falling back to "Sans".
  Family().ForceName(1031, QStringLiteral("Serifenlos"));
  EXPECT_EQ(doc.GetSingleNameOutput(nullptr, TSingleName(1031, QStringLiteral("<Family Localized>"))),
            QStringLiteral("Serifenlos"));
  EXPECT_EQ(doc.GetSingleNameOutput(nullptr, TSingleName(1036, QStringLiteral("<Family Localized>"))), QString());
  // Without an instance there is no style to put in, so the variable stays in the text as written.
  // The same variable becomes "Bold" once the instance is passed.
  EXPECT_EQ(doc.GetSingleNameOutput(nullptr, TSingleName(1033, QStringLiteral("<Style>"))), QStringLiteral("<Style>"));
  Style(QStringLiteral("Bold"), 700);
  EXPECT_EQ(doc.GetSingleNameOutput(&Instance(), TSingleName(1033, QStringLiteral("<Family> <Style>"))),
            QStringLiteral("Sans Bold"));

  // ID 0 comes first: the description receives the copyright already replaced.
  doc.GlobalMetrics().fNameCopyright.SetDefaultName(QStringLiteral("(c) <Year>"));
  doc.GlobalMetrics().fNameDescription.SetDefaultName(QStringLiteral("<Copyright>!"));
  EXPECT_EQ(doc.GetSingleNameOutput(nullptr, *doc.GlobalMetrics().fNameDescription.FindName(1033)),
            QStringLiteral("(c) <Year>!"));
  doc.ReplaceNameVariables(today);
  EXPECT_EQ(doc.GlobalMetrics().fNameDescription.DefaultName(), QStringLiteral("(c) ") + year + QStringLiteral("!"));
}

TEST_F(FontNames, StyleLinkedNames) {
  // The family and subfamily pair holds a style-linked style alone; the rest of the style moves
  // into the family. "Light Italic" at 300 splits into "Sans Light" and "Italic". "Bold" at 400
  // has no bold weight, so it goes into the family and leaves "Regular". The typographic pair is
  // filled just in the cases where the family had to change.
  const struct {
    const char* style;
    int32_t weight;
    const char* family;
    const char* subfamily;
    const char* typoFamily;  // empty: removed
    const char* typoSubfamily;
  } cases[] = {
      {"Bold", 700, "Sans", "Bold", "", ""},
      {"Light Italic", 300, "Sans Light", "Italic", "Sans", "Light Italic"},
      {"Bold", 400, "Sans Bold", "Regular", "Sans", "Bold"},
      {"", 400, "Sans", "Regular", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    SetUp();
    Style(QString::fromLatin1(c.style), c.weight);
    // The second flag asks for the style-linked names, the third for the PostScript, full, unique
    // and version names.
    doc.AutoCalcNaming(false, true, false);
    EXPECT_EQ(Instance().NameFontFamily.DefaultName(), QString::fromLatin1(c.family));
    EXPECT_EQ(Instance().NameFontSubfamily.DefaultName(), QString::fromLatin1(c.subfamily));
    EXPECT_EQ(Instance().NameTypographicFamily.DefaultName(), QString::fromLatin1(c.typoFamily));
    EXPECT_EQ(Instance().NameTypographicSubfamily.DefaultName(), QString::fromLatin1(c.typoSubfamily));
  }
}

TEST_F(FontNames, OtherLanguages) {
  Style(QStringLiteral("Bold Italic"), 700);
  // 1049 gets both a family and a style, 1031 a family alone, so one run covers a complete
  // language and a half-filled one.
  Family().ForceName(1049, QStringLiteral("Санс"));
  Instance().StyleName.ForceName(1049, QStringLiteral("Жирный Курсив"));
  Family().ForceName(1031, QStringLiteral("Serifenlos"));
  doc.AutoCalcNaming(false, true, false);
  // Cyrillic styles are not split.
  EXPECT_EQ(Instance().NameFontFamily.NameByLanguage(1049), QStringLiteral("Санс"));
  EXPECT_EQ(Instance().NameFontSubfamily.NameByLanguage(1049), QStringLiteral("Жирный Курсив"));
  // A language with a family but no style gets "Regular".
  EXPECT_EQ(Instance().NameFontSubfamily.NameByLanguage(1031), QStringLiteral("Regular"));
}

TEST_F(FontNames, ExtendedNames) {
  // The old PostScript name decides how "Regular" is treated: a bare "Sans" stays bare,
  // "Sans-Regular" keeps its ending. An empty one is built anew from family, hyphen and style
  // without blanks. The full name leaves "Regular" out in both cases.
  const struct {
    const char* style;
    int32_t weight;
    const char* oldPostScript;
    const char* postScript;
    const char* full;
  } cases[] = {
      {"Regular", 400, "Sans", "Sans", "Sans"},
      {"Regular", 400, "Sans-Regular", "Sans-Regular", "Sans"},
      {"Bold Italic", 700, "", "Sans-BoldItalic", "Sans Bold Italic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oldPostScript);
    SetUp();
    Style(QString::fromLatin1(c.style), c.weight);
    Instance().NamePostScript.SetDefaultName(QString::fromLatin1(c.oldPostScript));
    Instance().NameFullFontName.SetDefaultName(QStringLiteral("Sans"));
    doc.GlobalMetrics().fFontRevision = TFixedRec{0, 1};
    doc.AutoCalcNaming(false, false, true);
    EXPECT_EQ(Instance().NamePostScript.DefaultName(), QString::fromLatin1(c.postScript));
    EXPECT_EQ(Instance().NameFullFontName.DefaultName(), QString::fromLatin1(c.full));
  }
  // The document still holds the last case here, hence "Sans Bold Italic"; the revision {0, 1}
  // reads as 1.000.
  EXPECT_EQ(Instance().NameUniqueFontID.DefaultName(), QStringLiteral("Sans Bold Italic:Version 1.000"));

  // A second language with a family but no style: its full name ends with a blank.
  SetUp();
  Style(QStringLiteral("Bold"), 700);
  Family().ForceName(1031, QStringLiteral("Serifenlos"));
  doc.AutoCalcNaming(false, false, true);
  EXPECT_EQ(Instance().NameFullFontName.NameByLanguage(1031), QStringLiteral("Serifenlos "));
}

TEST_F(FontNames, TheVersionRecordIsEnglishAndFixed) {
  // The fraction comes first, the whole number second: 0x8000 is 32768 of 65536, one half, which
  // with the 2 reads as 2.500.
  doc.GlobalMetrics().fFontRevision = TFixedRec{0x8000, 2};
  // Noon, so no time zone moves the day.
  doc.GlobalMetrics().fModified = DateTimeToLongDateTime(EncodeDateTime(2024, 3, 3, 12));
  doc.AutoCalcNaming(false, false, true);
  EXPECT_EQ(Instance().NameVersion.DefaultName(),
            QStringLiteral("Version 2.500;March 3, 2024;") + TSystemUtils::AppName() + QLatin1Char(' ') +
                TSystemUtils::AppVersion() + QStringLiteral(" 64-bit"));
}

TEST_F(FontNames, RepairAfterImportAndFileNames) {
  // The family record repeats the family list, so the repair empties it. "Italic" is the one hint
  // at a style, since SetUp cleared StyleName; it moves there, its old list is emptied and the
  // default master takes the same name.
  Instance().NameFontFamily.Assign(Family());
  Instance().NameFontSubfamily.SetDefaultName(QStringLiteral("Italic"));
  doc.FixFontNames();
  EXPECT_EQ(Instance().NameFontFamily.Count(), 0);
  EXPECT_EQ(Instance().StyleName.DefaultName(), QStringLiteral("Italic"));
  EXPECT_EQ(Instance().NameFontSubfamily.Count(), 0);
  EXPECT_EQ(doc.FontMasters().DefaultMaster()->Name(), QStringLiteral("Italic"));

  Family().SetDefaultName(QStringLiteral("My-Font"));
  Instance().StyleName.SetDefaultName(QStringLiteral("Bold Italic"));
  // The file name uses a hyphen between family and style, and the family's own hyphen is dropped.
  // The blank inside the style stays.
  EXPECT_EQ(doc.CalcFileName(), QStringLiteral("MyFont-Bold Italic"));
  Instance().StyleName.Clear();
  EXPECT_EQ(doc.CalcFileName(), QStringLiteral("MyFont"));
  EXPECT_TRUE(TFontContainer::ExcludeSubfamily(QString(), true));
  EXPECT_TRUE(TFontContainer::ExcludeSubfamily(QStringLiteral("Regular"), false));
  // The comparison is exact in case, so "regular" counts as a style of its own.
  EXPECT_FALSE(TFontContainer::ExcludeSubfamily(QStringLiteral("regular"), false));
}

TEST(LegacyNaming, VersionsSetTheirTexts) {
  // The version at the head of the stream decides how many texts follow. Text number n is written
  // as "tn", so an expected value tells its place in the stream.
  const struct {
    int32_t version;
    int texts;
  } cases[] = {{0, 0}, {1, 3}, {2, 22}, {7, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    TMemoryStream s;
    WriteInt32(s, c.version);
    // The order of these writes is the format: version, name list from 3 on, a boolean from 4 on,
    // then the texts. A field out of place would shift all that is read after it.
    if (c.version >= 3) {
      TNameInfoList custom;
      custom.AddName(1033, 1, QStringLiteral("custom family"));
      // ID 15 has no list to go to, so the loader has to pass over this record.
      custom.AddName(1033, 15, QStringLiteral("ignored"));
      custom.SaveToStream(s);
    }
    if (c.version >= 4) WriteBoolean(s, true);
    for (int i = 0; i < c.texts; ++i) WriteUnicodeString(s, QStringLiteral("t%1").arg(i + 1));
    s.SetPosition(0);
    TGlobalMetrics metrics;
    TVarInstance instance;
    TFontNaming naming;
    naming.LoadFromStream(s, metrics, instance);
    // Reaching the end exactly shows that the loader took as many texts as the version holds, no
    // more and no fewer.
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(instance.NameFullFontName.DefaultName(), c.texts >= 1 ? QStringLiteral("t1") : QString());
    // t3, t22 and t25 are the last texts of versions 1, 2 and 7, so a count that is one short
    // shows up here.
    EXPECT_EQ(metrics.fNameCopyright.DefaultName(), c.texts >= 3 ? QStringLiteral("t3") : QString());
    EXPECT_EQ(metrics.fNameDescription.DefaultName(), c.texts >= 22 ? QStringLiteral("t22") : QString());
    EXPECT_EQ(metrics.fNameVarPostScriptPrefix.DefaultName(), c.texts >= 25 ? QStringLiteral("t25") : QString());
    // From version 3 on the name list outranks the text: version 7 gives "custom family" although
    // t2 is in the stream as well.
    EXPECT_EQ(instance.NameFontFamily.DefaultName(), c.version >= 3 ? QStringLiteral("custom family")
                                                     : c.texts >= 2 ? QStringLiteral("t2")
                                                                     : QString());
  }
}
