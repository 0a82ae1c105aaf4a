// Transform scripts: the text routines of setting elements, every kind of
// the catalogue through a saved file and back, the exact bytes of a file,
// older forms of settings, load errors and the skipped-glyph report.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/utils.exceptions.h"
#include "glyphtools/transform/transformprogram.h"
#include "glyphtools/transform/transformsteps.h"
#include "platform/localization.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Goes through a real file instead of ToXMLString, so a check sees what lands on disk, byte order
// mark and line ends included. Two calls with the same aName use the same path, so give a new test
// its own name if its file must stay apart.
QByteArray SavedBytes(const TTransformProgram& aProgram, const QString& aName) {
  const QString path = qmtest::TestOutputPath(aName);
  aProgram.SaveToFile(path);
  return qmtest::ReadFile(path);
}

// Builds the smallest script that loads: no byte order mark, no indentation, steps directly inside
// DATA and TransformScript. aSteps is pasted in unescaped, so it has to be well-formed XML by
// itself.
QByteArray Script(const char* aSteps) {
  return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DATA><TransformScript>") + aSteps +
         "</TransformScript></DATA>\r\n";
}

// The lines of a saved script between its header and its footer.
QStringList StepLines(const TTransformProgram& aProgram) {
  // A saved script opens with three lines (declaration, DATA, TransformScript) and closes with
  // two. The CR LF after the last line makes split add one empty string, hence six entries to
  // drop. An empty program splits into exactly 6 entries and leaves 0. A setting whose text holds
  // CR LF would spread over several entries.
  QStringList lines = aProgram.ToXMLString().split(QStringLiteral("\r\n"));
  return lines.mid(3, lines.size() - 6);
}

}  // namespace

TEST(TransformText, HelpersKeepTheirExactForms) {
  EXPECT_EQ(AddXMLLine(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("ab\r\n"));
  EXPECT_EQ(BoolToXMLText(true), QStringLiteral("TRUE"));
  EXPECT_EQ(BoolToXMLText(false), QStringLiteral("FALSE"));
  // Reading a boolean ignores case but nothing else. A text that is not the word "true" counts as
  // false without an error, so "1" and "TRUE " with its trailing blank both turn a setting off.
  for (const char* yes : {"TRUE", "true", "True"}) EXPECT_TRUE(XMLTextToBool(QString::fromLatin1(yes))) << yes;
  for (const char* no : {"1", "yes", "", "TRUE "}) EXPECT_FALSE(XMLTextToBool(QString::fromLatin1(no))) << no;
  // Both kinds of quote are escaped along with the ampersand and the angle brackets, although
  // element text would not need it. The exact bytes of saved files depend on this.
  EXPECT_EQ(EscapeXMLText(QStringLiteral("\"a&b'<c>\"")), QStringLiteral("&quot;a&amp;b&apos;&lt;c&gt;&quot;"));
  // The percent form escapes a carriage return but leaves a line feed as it is. The percent sign
  // has a token of its own, so that text which already looks like a token can be told from a real
  // one.
  EXPECT_EQ(EscapePercentText(QStringLiteral("a\rb\n%&<>")), QStringLiteral("a%#xD;b\n%pc;%amp;%lt;%gt;"));
  // Tokens it does not know and stray semicolons pass unchanged.
  EXPECT_EQ(UnescapePercentText(QStringLiteral("%x; a;b %% %lt")), QStringLiteral("%x; a;b %% %lt"));
}

TEST(TransformText, PercentEscapingRoundTripsAdversarialText) {
  // Texts that would break a careless decoder. "%pc;" is escaped to "%pc;pc;" and must come back
  // as "%pc;", so decoding has to be one pass: a second look at its own output would find a token
  // again. The third text mixes all three kinds of line break.
  const QString texts[] = {
      QStringLiteral("%pc;"),        QStringLiteral("%%;;%"),   QStringLiteral("a\r\nb\rc\nd"),
      QStringLiteral("%#xD;%lt;"),   QStringLiteral(";%;%a;"),  QStringLiteral("<&>\"'"),
      QStringLiteral("%amp%gt;;"),   QString(),                 QStringLiteral("\u00e9\U0001F600%"),
  };
  for (const QString& text : texts) {
    EXPECT_EQ(UnescapePercentText(EscapePercentText(text)), text);
    // Through a file too: a list keeps exactly the line breaks it was saved with.
    TTransformProgram program;
    // An XML parser turns CR LF and a lone CR into LF, so "a\r\nb\rc\nd" written raw could not
    // return unchanged. This step's list has to reach the file with its carriage returns escaped.
    auto step = std::make_unique<TTransformFeatureGlyphOverrideRangeByGlyphNames>();
    step->GlyphNames = text;
    program.Add(std::move(step));
    TTransformProgram back;
    back.LoadFromBytes(SavedBytes(program, QStringLiteral("escape.xml")));
    // Stops this test when the step did not load, because Get(0) on an empty program throws and
    // would hide the real failure.
    ASSERT_EQ(back.Count(), 1);
    // The cast is unchecked. It relies on the element name in the file having created the same
    // class that was saved.
    EXPECT_EQ(static_cast<TTransformFeatureGlyphOverrideRangeByGlyphNames*>(back.Get(0))->GlyphNames, text);
  }
}

// The parser hands over line breaks as LF, whatever the file held, and ReadXMLNodeText puts the CR
// back. That suits text saved with CR LF; text that must keep a lone CR or LF needs the percent
// form.
TEST(TransformText, NodeTextTurnsLineFeedsIntoCrLf) {
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(QByteArray("<r><a>a\nb</a><e/><n>x&lt;&amp;y</n></r>")));
  const QDomElement root = doc.documentElement();
  EXPECT_EQ(ReadXMLNodeText(root.firstChildElement("a")), QStringLiteral("a\r\nb"));
  EXPECT_EQ(ReadXMLNodeText(root.firstChildElement("e")), QString());
  EXPECT_EQ(ReadXMLNodeText(root.firstChildElement("n")), QStringLiteral("x<&y"));
  // An empty element is a conversion error for a number and not zero, while the same element read
  // as text is simply an empty string.
  EXPECT_THROW(ReadXMLInteger(root.firstChildElement("e")), EConvertError);
}

TEST(TransformCatalogue, CaptionsAndCategories) {
  EXPECT_EQ(GetFeatureCaption(TFeature::fNone), QString());
  EXPECT_EQ(GetFeatureCaption(TFeature::fOutlineRound), QStringLiteral("Round X/Y Coordinates"));
  // A translation replaces the default text, in captions and summaries.
  TLocalizationManager::Instance().SetTranslations(
      QStringLiteral("de"), {{QStringLiteral("Transform.Outlines.Move"), QStringLiteral("Verschieben")}}, {});
  // A step built after SetTranslations already shows the German caption, with its settings
  // appended as usual. Only the caption is translated; the bracketed numbers are put together by
  // the step.
  EXPECT_EQ(TTransformFeatureOutlineMove().ToFullString(), QStringLiteral("Verschieben (0, 0)"));
  // The localization manager is one shared instance, so the German text would stay in force for
  // later tests that compare English summaries. Empty tables bring the default texts back.
  TLocalizationManager::Instance().SetTranslations(QStringLiteral("en"), {}, {});
  EXPECT_EQ(TTransformFeatureOutlineMove().ToFullString(), QStringLiteral("Move (0, 0)"));
  // Looks for key and default text as a pair in the announced list, since a key announced with
  // another text would show the wrong caption as default. The flag is gathered over the whole
  // list, so the position of the snippet does not matter.
  bool announced = false;
  for (const TAnnouncedSnippet& snippet : TLocalizationManager::Instance().AnnouncedSnippets())
    announced |= snippet.Key == u"Transform.Effects.RandomPointMovement" && snippet.Text == u"Random Point Movement";
  EXPECT_TRUE(announced);
  // Category numbers run from 1 to 5. Both neighbours, 0 and 6, give an empty caption and no
  // error.
  EXPECT_EQ(GetCategoryCaption(0), QString());
  EXPECT_EQ(GetCategoryCaption(6), QString());
  EXPECT_EQ(GetCategoryCaption(1), QStringLiteral("Characters and Glyphs"));
  EXPECT_EQ(GetCategoryCaption(5), QStringLiteral("Other"));
  // Both forms of the factory answer null for something they do not know. A caller has to test the
  // result before using it.
  EXPECT_EQ(CreateTransformFeature(TFeature::fNone), nullptr);
  EXPECT_EQ(CreateTransformFeature(QStringLiteral("NoSuchStep")), nullptr);
}

// Every kind: its element name, its setting lines with the defaults, and
// the same class and lines after a saved file is read back.
TEST(TransformCatalogue, EveryKindRoundTripsThroughAFile) {
  // One row per kind: the enum value, the element name in the file and the setting lines in the
  // order they are written. Lines is empty for a kind without settings.
  struct TRow {
    TFeature Feature;
    const char* Element;
    QStringList Lines;
  };
  // Adds the six blanks a setting line has in the file: two for each of the three levels above it,
  // DATA, TransformScript and the step's element. The rows can then show the bare XML.
  const auto L = [](std::initializer_list<const char*> aLines) {
    QStringList out;
    for (const char* line : aLines) out << QStringLiteral("      ") + QString::fromUtf8(line);
    return out;
  };
  // Rotate, scale and skew write the same four lines for their reference point, and write them
  // before their own settings. Changing that order changes the saved bytes of all three.
  const QStringList around = L({"<AroundType>0</AroundType>", "<AroundCorner>0</AroundCorner>",
                                "<AroundXPos>0</AroundXPos>", "<AroundYPos>0</AroundYPos>"});
  // The values are the defaults of freshly created steps, so changing a default in a step's class
  // means changing its row. Number formats are fixed too: angles and percentages carry four
  // decimals, the width of MetricsWidth two, and Absorb is 0 where other switches are FALSE.
  const TRow rows[] = {
      {TFeature::fGlyphOverrideRangeByCodepoints, "GlyphOverrideRange", L({"<Characters></Characters>"})},
      {TFeature::fGlyphOverrideRangeByGlyphNames, "GlyphOverrideRangeGN", L({"<GlyphNames></GlyphNames>"})},
      {TFeature::fGlyphInsertGlyphs, "GlyphInsertGlyphs", L({"<GlyphNames></GlyphNames>", "<Ranges>TRUE</Ranges>"})},
      {TFeature::fGlyphInsertCharacters, "GlyphInsertCharacters",
       L({"<Characters></Characters>", "<OverrideRange>FALSE</OverrideRange>"})},
      {TFeature::fGlyphCompleteComposites, "GlyphCompleteComposites", L({"<Mechanism>3</Mechanism>"})},
      {TFeature::fGlyphDecomposeComposites, "GlyphDecompose", {}},
      {TFeature::fOutlinePosition, "OutlinePosition",
       L({"<Coverage>0</Coverage>", "<Horizontal>0</Horizontal>", "<Vertical>0</Vertical>",
          "<AroundCorner>0</AroundCorner>"})},
      {TFeature::fOutlineMove, "OutlineMove", L({"<Horizontal>0</Horizontal>", "<Vertical>0</Vertical>"})},
      {TFeature::fOutlineRotate, "OutlineRotate", around + L({"<Angle2>10.0000</Angle2>"})},
      {TFeature::fOutlineScale, "OutlineScale",
       around + L({"<Horizontal>100.0000</Horizontal>", "<Vertical>100.0000</Vertical>",
                   "<PreserveBearings>FALSE</PreserveBearings>"})},
      {TFeature::fOutlineMirror, "OutlineMirror",
       L({"<Horizontal>TRUE</Horizontal>", "<Vertical>FALSE</Vertical>", "<PreserveBearings>FALSE</PreserveBearings>"})},
      {TFeature::fOutlineSkew, "OutlineSkew", around + L({"<Horizontal3>20.0000</Horizontal3>", "<Vertical3>0.0000</Vertical3>"})},
      {TFeature::fOutlineOnOffCurve, "OutlineOnOffCurve", L({"<OnCurve>FALSE</OnCurve>"})},
      {TFeature::fOutlineOptimize, "OutlineOptimize", {}},
      {TFeature::fOutlineFixContourDirection, "OutlineFixContourDirection", {}},
      {TFeature::fOutlineRound, "OutlineRound", {}},
      {TFeature::fOutlineRoundCorners, "OutlineRoundCorners",
       L({"<Radius>20</Radius>", "<Scope>0</Scope>", "<MaxAngle>170</MaxAngle>", "<Absorb>0</Absorb>"})},
      {TFeature::fOutlineJoinContours, "OutlineJoinContours", {}},
      {TFeature::fMetricsLeftSideBearing, "MetricsLeftSideBearing", {}},
      {TFeature::fMetricsWidth, "MetricsWidth",
       L({"<WidthType>0</WidthType>", "<Width>1500.00</Width>", "<Adjust>0</Adjust>"})},
      {TFeature::fMetricsBearings, "MetricsBearings",
       L({"<LeftSideValue>0</LeftSideValue>", "<LeftSideType>0</LeftSideType>", "<RightSideValue>0</RightSideValue>",
          "<RightSideType>0</RightSideType>"})},
      {TFeature::fMetricsCenterGlyph, "MetricsCenterGlyph", {}},
      {TFeature::fEffectsItalic, "EffectsItalic",
       L({"<Angle>12.0000</Angle>", "<UpdateMetrics>FALSE</UpdateMetrics>",
          "<PreserveBearings>FALSE</PreserveBearings>"})},
      {TFeature::fEffectsBold, "EffectsBold",
       L({"<Horizontal>25</Horizontal>", "<Vertical>20</Vertical>", "<PreserveBearings>FALSE</PreserveBearings>",
          "<UpdateMetrics>FALSE</UpdateMetrics>"})},
      {TFeature::fEffectsThin, "EffectsThin",
       L({"<Horizontal>10</Horizontal>", "<Vertical>10</Vertical>", "<PreserveBearings>FALSE</PreserveBearings>"})},
      {TFeature::fEffectsHollow, "EffectsHollow",
       L({"<Horizontal>30</Horizontal>", "<Vertical>30</Vertical>", "<PreserveBearings>FALSE</PreserveBearings>"})},
      {TFeature::fEffectsInverse, "EffectsInverse", {}},
      {TFeature::fEffectsRandomPointMovement, "EffectsRandomMovePoints",
       L({"<MoveType>0</MoveType>", "<MaxHorizontal>100</MaxHorizontal>", "<MaxVertical>100</MaxVertical>"})},
      {TFeature::fEffectsRandomOnOffCurve, "EffectsRandomOnOffCurve", {}},
      {TFeature::fOtherComments, "OtherComments",
       L({"<Content>Add comments here. You can use it to add a description, hints or other valuable information "
          "about the use of the script.</Content>"})},
  };
  // Catches a row lost while editing the table. The same 30 is used again below for the loaded
  // program and its loop, so a new row means changing all three places.
  ASSERT_EQ(std::size(rows), size_t(30));
  TTransformProgram program;
  QStringList expected;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Element);
    // The step comes from the enum value, and its name is then checked twice: from the object and
    // from the lookup that needs no object. The two must agree, or a file could be written under
    // one name and searched under another.
    auto step = CreateTransformFeature(row.Feature);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->Feature(), row.Feature);
    EXPECT_EQ(step->GetName(), QString::fromLatin1(row.Element));
    EXPECT_EQ(TransformFeatureElementName(row.Feature), QString::fromLatin1(row.Element));
    EXPECT_FALSE(step->Caption().isEmpty());
    // A kind without settings is still written as an opening and a closing line, not as one
    // self-closing tag. This has to be done with the row's data, as the step itself is about to be
    // moved into the program.
    expected << QStringLiteral("    <%1>").arg(row.Element) << row.Lines << QStringLiteral("    </%1>").arg(row.Element);
    program.Add(std::move(step));
  }
  EXPECT_EQ(StepLines(program), expected);
  TTransformProgram back;
  back.LoadFromBytes(SavedBytes(program, QStringLiteral("catalogue.xml")));
  ASSERT_EQ(back.Count(), 30);
  // Steps come back in the order they were added, so the row index is also the step index.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(back.Get(i)->Feature(), rows[i].Feature) << rows[i].Element;
  // Saving the loaded program again must give the same lines. This checks the values that were
  // read and not just the classes.
  EXPECT_EQ(StepLines(back), expected);

  // The four element names that are not the last part of their keys.
  EXPECT_EQ(CreateTransformFeature(QStringLiteral("GlyphOverrideRange"))->Feature(),
            TFeature::fGlyphOverrideRangeByCodepoints);
  EXPECT_EQ(CreateTransformFeature(QStringLiteral("GlyphOverrideRangeGN"))->Feature(),
            TFeature::fGlyphOverrideRangeByGlyphNames);
  EXPECT_EQ(CreateTransformFeature(QStringLiteral("GlyphDecompose"))->Feature(), TFeature::fGlyphDecomposeComposites);
  EXPECT_EQ(CreateTransformFeature(QStringLiteral("EffectsRandomMovePoints"))->Feature(),
            TFeature::fEffectsRandomPointMovement);
  // The long forms are refused as element names. A file that used them would have those steps
  // treated as unknown.
  for (const char* key : {"OverrideRangeByCodepoints", "GlyphOverrideRangeByGlyphNames", "GlyphDecomposeComposites",
                          "EffectsRandomPointMovement"})
    EXPECT_EQ(CreateTransformFeature(QString::fromLatin1(key)), nullptr) << key;
}

TEST(TransformProgramFile, EmptyProgramBytes) {
  TTransformProgram program;
  // Compares whole files, since other programs may read them: a UTF-8 byte order mark, CR LF after
  // every line including the last, two blanks per level. TransformScript keeps separate opening
  // and closing lines even with nothing between them.
  EXPECT_EQ(SavedBytes(program, QStringLiteral("empty.xml")),
            QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DATA>\r\n  <TransformScript>\r\n"
                       "  </TransformScript>\r\n</DATA>\r\n"));
}

TEST(TransformProgramFile, SettingsWithChangedValuesComeBack) {
  TTransformProgram program;
  auto scale = std::make_unique<TTransformFeatureOutlineScale>();
  // Values differ from the defaults wherever possible, so that a setting which is written but not
  // read would show up as its default.
  scale->AroundType = 2;
  scale->AroundCorner = 7;
  scale->AroundXPos = -12;
  scale->AroundYPos = 30;
  // Saved with four decimals, so 33.33333 goes out as 33.3333 and that is what the loaded step
  // holds. The fifth decimal is lost by design of the format.
  scale->Horizontal = 33.33333;
  scale->Vertical = -50;
  scale->PreserveBearings = true;
  scale->PreserveThickness = true;
  scale->ThicknessCompensation = 80;
  program.Add(std::move(scale));
  auto width = std::make_unique<TTransformFeatureMetricsWidth>();
  width->Width = 12.345;
  width->WidthType = 3;
  width->Adjust = 2;
  program.Add(std::move(width));
  auto corners = std::make_unique<TTransformFeatureOutlineRoundCorners>();
  corners->Absorb = true;
  corners->Scope = TRoundCornerScope::rcsBoth;
  corners->Radius = 35;
  program.Add(std::move(corners));
  auto comment = std::make_unique<TTransformFeatureOtherComments>();
  // Holds characters that XML must escape and two line breaks. The breaks are CR LF because that
  // is the form reading gives back; a lone LF would come back as CR LF.
  comment->Content = QStringLiteral("first <line> & \"more\"\r\nsecond\r\nthird");
  program.Add(std::move(comment));

  const QByteArray bytes = SavedBytes(program, QStringLiteral("settings.xml"));
  // The comment spans three lines of the file.
  EXPECT_TRUE(bytes.contains("<Content>first &lt;line&gt; &amp; &quot;more&quot;\r\nsecond\r\nthird</Content>\r\n"));
  // The width has two decimals in the file, so 12.345 is rounded to 12.35. The width step is
  // checked here in the bytes and not after loading.
  EXPECT_TRUE(bytes.contains("<Width>12.35</Width>"));
  // Absorb is a bool in the class but a number in the file. A loader that expected TRUE or FALSE
  // here could not read what was saved.
  EXPECT_TRUE(bytes.contains("<Absorb>1</Absorb>"));
  TTransformProgram back;
  back.LoadFromBytes(bytes);
  ASSERT_EQ(back.Count(), 4);
  const auto* s = static_cast<TTransformFeatureOutlineScale*>(back.Get(0));
  EXPECT_EQ(s->AroundType, 2);
  EXPECT_EQ(s->AroundCorner, 7);
  EXPECT_EQ(s->AroundXPos, -12);
  EXPECT_EQ(s->AroundYPos, 30);
  EXPECT_DOUBLE_EQ(s->Horizontal, 33.3333);
  EXPECT_DOUBLE_EQ(s->Vertical, -50);
  EXPECT_TRUE(s->PreserveBearings);
  EXPECT_TRUE(s->PreserveThickness);
  EXPECT_DOUBLE_EQ(s->ThicknessCompensation, 80);
  // With AroundType 2 the summary shows the point (-12, 30) and leaves AroundCorner out, although
  // 7 was stored and came back. The summary rounds to two decimals, which says nothing about the
  // precision of the stored values.
  EXPECT_EQ(s->ToFullString(), QStringLiteral("Scale (33.33, -50.00) (-12, 30) preserve bearings preserve thickness 80%"));
  const auto* c = static_cast<TTransformFeatureOutlineRoundCorners*>(back.Get(2));
  EXPECT_TRUE(c->Absorb);
  EXPECT_EQ(c->ToFullString(), QStringLiteral("Round Corners r=35 all absorb"));
  const auto* note = static_cast<TTransformFeatureOtherComments*>(back.Get(3));
  EXPECT_EQ(note->Content, QStringLiteral("first <line> & \"more\"\r\nsecond\r\nthird"));
  // Each line break of the comment becomes one blank, so a summary stays on a single line. Content
  // itself keeps its breaks.
  EXPECT_EQ(note->ToFullString(), QStringLiteral("Comments - first <line> & \"more\" second third"));
}

// Older forms and values from files that bypass the setters.
TEST(TransformProgramFile, LegacyAndFileOnlyForms) {
  struct TCase {
    const char* Script;
    const char* Line;  // expected among the saved lines
  };
  // Three old skew and rotate units are converted on loading. Horizontal 36 is a slope in percent,
  // and the arc tangent of 0.36 is 19.7989 degrees; Vertical2 1 is a plain slope, giving 45; Angle
  // 1500 is in hundredths of a degree, giving 15. Element names match in any case. Thickness
  // compensation is held within 0 to 100, and a non-zero Absorb is saved as 1.
  const TCase cases[] = {
      {"<OutlineSkew><Horizontal>36</Horizontal></OutlineSkew>", "<Horizontal3>19.7989</Horizontal3>"},
      {"<OutlineSkew><Vertical2>1</Vertical2></OutlineSkew>", "<Vertical3>45.0000</Vertical3>"},
      {"<OutlineSkew><Horizontal3>85</Horizontal3></OutlineSkew>", "<Horizontal3>85.0000</Horizontal3>"},
      {"<OutlineRotate><Angle>1500</Angle></OutlineRotate>", "<Angle2>15.0000</Angle2>"},
      {"<outlinemove><HORIZONTAL>-7</HORIZONTAL></outlinemove>", "<Horizontal>-7</Horizontal>"},
      {"<OutlineScale><ThicknessCompensation>150</ThicknessCompensation><PreserveThickness>true</PreserveThickness>"
       "</OutlineScale>",
       "<ThicknessCompensation>100.0000</ThicknessCompensation>"},
      {"<OutlineScale><ThicknessCompensation>-5</ThicknessCompensation><PreserveThickness>TRUE</PreserveThickness>"
       "</OutlineScale>",
       "<ThicknessCompensation>0.0000</ThicknessCompensation>"},
      {"<OutlineRoundCorners><Absorb>2</Absorb></OutlineRoundCorners>", "<Absorb>1</Absorb>"},
      {"<OutlinePosition><Coverage>5</Coverage></OutlinePosition>", "<Coverage>5</Coverage>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Script);
    TTransformProgram program;
    program.LoadFromBytes(Script(c.Script));
    ASSERT_EQ(program.Count(), 1);
    // The list's contains compares whole entries, so the six blanks are part of the match and a
    // value that merely begins the same does not pass. On failure all the saved lines are printed.
    EXPECT_TRUE(StepLines(program).contains(QStringLiteral("      ") + QString::fromLatin1(c.Line)))
        << StepLines(program).join('\n').toStdString();
  }
  TTransformProgram skew;
  skew.LoadFromBytes(Script("<OutlineSkew><Horizontal3>85</Horizontal3></OutlineSkew>"));
  // SetHorizontal would stop at 75 degrees, but a value read from a file keeps its 85, both when
  // saved again and in the summary.
  EXPECT_EQ(skew.Get(0)->ToFullString(), QStringLiteral("Skew (85.00, 0.00) Center"));
  TTransformProgram position;
  position.LoadFromBytes(Script("<OutlinePosition><Coverage>5</Coverage></OutlinePosition>"));
  // A Coverage outside the known choices is loaded and saved unchanged, yet there is no summary
  // for it: the text is empty, without even the caption.
  EXPECT_EQ(position.Get(0)->ToFullString(), QString());
  // A scale saved without keeping thickness has neither of its elements.
  TTransformProgram plain;
  // That is why the two compensation cases in the table above also switch PreserveThickness on:
  // without it there would be no saved line to look for.
  plain.Add(std::make_unique<TTransformFeatureOutlineScale>());
  EXPECT_FALSE(plain.ToXMLString().contains(QStringLiteral("Thickness")));
}

TEST(TransformProgramFile, ErrorsKeepTheStepsReadBefore) {
  struct TCase {
    const char* Script;
    const char* Message;  // empty: a conversion error
    int Kept;
  };
  // Kept counts the steps before the failing one. In the first script OutlineMove stays,
  // OutlineOptimize is dropped because it has no Tolerance, and OutlineRound is never reached,
  // which leaves 1. UpdateMetrics shows that a setting is checked against its own step: bold has
  // it, thin does not. Numbers are strict: an empty text, a decimal comma, inf, nan and the
  // overflowing 1e999 are all refused.
  const TCase cases[] = {
      {"<OutlineMove/><OutlineOptimize><Tolerance>1</Tolerance></OutlineOptimize><OutlineRound/>",
       "Unknown attribute <Tolerance> at <OutlineOptimize>", 1},
      {"<EffectsBold><UpdateMetrics>TRUE</UpdateMetrics></EffectsBold><EffectsThin><UpdateMetrics>TRUE</UpdateMetrics>"
       "</EffectsThin>",
       "Unknown attribute <UpdateMetrics> at <EffectsThin>", 1},
      {"<OutlineRoundCorners><Absorb>TRUE</Absorb></OutlineRoundCorners>", "", 0},
      {"<OutlineMove><Horizontal></Horizontal></OutlineMove>", "", 0},
      {"<OutlineMove/><OutlineRotate><Angle2>1,5</Angle2></OutlineRotate>", "", 1},
      {"<OutlineScale><Horizontal>inf</Horizontal></OutlineScale>", "", 0},
      {"<OutlineScale><Vertical>nan</Vertical></OutlineScale>", "", 0},
      {"<EffectsItalic><Angle>1e999</Angle></EffectsItalic>", "", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Script);
    TTransformProgram program;
    if (*c.Message) {
      // EXPECT_THROW cannot look at the message, so the exception is caught by hand. ADD_FAILURE
      // covers a load that goes through, and another exception type leaves the block and fails the
      // test.
      try {
        program.LoadFromBytes(Script(c.Script));
        ADD_FAILURE() << "loaded";
      } catch (const ETransformFeature& e) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
      }
    } else {
      EXPECT_THROW(program.LoadFromBytes(Script(c.Script)), EConvertError);
    }
    EXPECT_EQ(program.Count(), c.Kept);
  }
}

TEST(TransformProgramFile, RootsUnknownStepsAndBrokenFiles) {
  TTransformProgram program;
  // The root and the script element are found in any case, and a file may hold several script
  // elements whose steps are joined in order. An unknown step is skipped with all its content, as
  // are loose text and other elements under the root. Only an unknown setting inside a known step
  // is an error.
  program.LoadFromBytes("<data><TransformScript><OutlineMove/><Unknown><X/></Unknown>text<OutlineRound/>"
                        "</TransformScript><Other/><transformscript><OutlineMirror/></transformscript></data>");
  ASSERT_EQ(program.Count(), 3);
  EXPECT_EQ(program.Get(1)->Feature(), TFeature::fOutlineRound);
  EXPECT_EQ(program.Get(2)->Feature(), TFeature::fOutlineMirror);
  program.LoadFromBytes("<Program><TransformScript><OutlineMove/></TransformScript></Program>");
  // Another root is no error: the load finds no steps. The three from the load before are gone, so
  // loading replaces a program and does not add to it.
  EXPECT_EQ(program.Count(), 0);
  // Puts a step in first, so that the count of 0 below proves that a file which cannot be parsed
  // empties the program as well.
  program.Add(std::make_unique<TTransformFeatureOutlineMove>());
  EXPECT_THROW(program.LoadFromBytes("<DATA><TransformScript>"), ETransformProgram);
  EXPECT_EQ(program.Count(), 0);
  EXPECT_THROW(program.LoadFromFile(qmtest::TestOutputPath(QStringLiteral("missing.xml"))), ETransformProgram);
  // Saving into a folder that does not exist must throw and not fail silently. Only the base class
  // is asked for, so the kind of file error is left open.
  EXPECT_THROW(program.SaveToFile(QStringLiteral("/nonexistent-folder/x.xml")), Exception);
}

TEST(TransformProgram, ListOperations) {
  TTransformProgram program;
  program.Add(std::make_unique<TTransformFeatureOutlineMove>());
  program.Add(std::make_unique<TTransformFeatureOutlineRound>());
  program.Add(std::make_unique<TTransformFeatureOutlineMirror>());
  // The second index is the place after the move: Move, Round, Mirror becomes Round, Mirror, Move.
  program.Move(0, 2);
  EXPECT_EQ(program.Get(0)->Feature(), TFeature::fOutlineRound);
  EXPECT_EQ(program.Get(2)->Feature(), TFeature::fOutlineMove);
  // Has the same kind as a step in the list but is another object. Remove goes by the address, so
  // nothing is removed and nothing is thrown.
  TTransformFeatureOutlineMove stranger;
  program.Remove(&stranger);
  EXPECT_EQ(program.Count(), 3);
  program.Remove(program.Get(1));
  EXPECT_EQ(program.Count(), 2);
  // Valid indexes are 0 to Count - 1. With two steps left, 2 is the first one too high.
  EXPECT_THROW(program.Get(2), EListError);
  EXPECT_THROW(program.Get(-1), EListError);
}

TEST(TransformSummaries, Table) {
  // The steps are held by these pointers for the whole test, because the table below stores plain
  // pointers to them.
  auto rotate = std::make_unique<TTransformFeatureOutlineRotate>();
  auto move = std::make_unique<TTransformFeatureOutlineMove>();
  move->Horizontal = 10;
  move->Vertical = -5;
  auto position = std::make_unique<TTransformFeatureOutlinePosition>();
  // Coverage 2 positions only vertically, so the horizontal value is shown as a dash. Corner 2 is
  // shown as RT.
  position->Coverage = 2;
  position->Vertical = 700;
  position->AroundCorner = 2;
  auto around = std::make_unique<TTransformFeatureOutlineSkew>();
  around->AroundType = 2;
  around->AroundXPos = 120;
  around->AroundYPos = -30;
  auto mirror = std::make_unique<TTransformFeatureOutlineMirror>();
  mirror->PreserveBearings = true;
  auto width = std::make_unique<TTransformFeatureMetricsWidth>();
  width->WidthType = 3;
  width->Width = 50;
  width->Adjust = 2;
  auto bearings = std::make_unique<TTransformFeatureMetricsBearings>();
  bearings->LeftSideType = 4;
  bearings->LeftSideValue = 50;
  // Type 3 leaves a bearing as it is, and an unchanged side is left out of the summary altogether.
  bearings->RightSideType = 3;
  auto italic = std::make_unique<TTransformFeatureEffectsItalic>();
  auto bold = std::make_unique<TTransformFeatureEffectsBold>();
  bold->UpdateMetrics = true;
  bold->PreserveBearings = true;
  auto thin = std::make_unique<TTransformFeatureEffectsThin>();
  thin->PreserveBearings = true;
  auto random = std::make_unique<TTransformFeatureEffectsRandomMovePoints>();
  random->MoveType = 1;
  auto randomOff = std::make_unique<TTransformFeatureEffectsRandomMovePoints>();
  // 3 is no known move type, and the whole summary is empty. An unknown Mechanism, as in
  // composites7 below, behaves differently and still leaves the caption.
  randomOff->MoveType = 3;
  auto composites = std::make_unique<TTransformFeatureGlyphCompleteComposites>();
  auto composites7 = std::make_unique<TTransformFeatureGlyphCompleteComposites>();
  composites7->Mechanism = 7;
  auto corners = std::make_unique<TTransformFeatureOutlineRoundCorners>();
  auto onOff = std::make_unique<TTransformFeatureOutlineOnOffCurve>();
  auto names = std::make_unique<TTransformFeatureGlyphOverrideRangeByGlyphNames>();
  names->GlyphNames = QStringLiteral("a b");
  // The width summary uses the user's decimal separator, while the other numbers in the table use
  // a point on every system. The expected text is therefore put together at run time.
  const QString userDecimal = UserFormatSettings().DecimalSeparator;
  const std::pair<TBaseTransformFeature*, QString> rows[] = {
      {rotate.get(), QStringLiteral("Rotate -10.00 deg. Center")},
      {move.get(), QStringLiteral("Move (10, -5)")},
      {position.get(), QStringLiteral("Position (-, 700) RT")},
      {around.get(), QStringLiteral("Skew (20.00, 0.00) (120, -30)")},
      {mirror.get(), QStringLiteral("Mirror Horizontal preserve bearings")},
      {width.get(), QStringLiteral("Width (perc. 50%1) Right Side").arg(userDecimal + QStringLiteral("00"))},
      {bearings.get(), QStringLiteral("Bearings LS perc:50")},
      {italic.get(), QStringLiteral("Italic 12.00 deg.")},
      {bold.get(), QStringLiteral("Bold (25, 20) update and preserve")},
      {thin.get(), QStringLiteral("Thin (10, 10) preserve bearings")},
      {random.get(), QStringLiteral("Random Point Movement on curve (100, 100)")},
      {randomOff.get(), QString()},
      {composites.get(), QStringLiteral("Complete Composites - Composite Data")},
      {composites7.get(), QStringLiteral("Complete Composites")},
      {corners.get(), QStringLiteral("Round Corners r=20 outer")},
      {onOff.get(), QStringLiteral("On/Off Curve (Off)")},
      {names.get(), QStringLiteral("Override Range by Glyph Names a b")},
  };
  for (const auto& [step, text] : rows) EXPECT_EQ(step->ToFullString(), text) << step->GetName().toStdString();
  auto longComment = std::make_unique<TTransformFeatureGlyphOverrideRangeByGlyphNames>();
  // The caption and its blank take 30 characters, so 250 more make 280 and the short form is cut
  // to 200. With 150 the text has 180 characters and is passed on whole.
  longComment->GlyphNames = QString(250, u'x');
  EXPECT_EQ(longComment->ToShortString().size(), 200);
  longComment->GlyphNames = QString(150, u'x');
  EXPECT_EQ(longComment->ToShortString(), longComment->ToFullString());
}

TEST(TransformReport, SkippedListsTwelveNamesThenTheRest) {
  TFontContainer font;
  font.BeginUpdate();
  // The names follow the index, so a name in the report can be checked directly against the index
  // that was added.
  for (int i = 0; i < 20; ++i) font.InsertGlyphEx(font.Count())->SetName(QStringLiteral("g%1").arg(i));
  font.EndUpdate();
  TTransformFeatureOutlineScale step;
  for (int i = 0; i < 15; ++i) step.AddSkipped(i, TTransformSkipReason::tsrStrokedPath);
  // Added after the stroked glyphs but reported before them: the lines are ordered by reason, not
  // by the order of the calls.
  step.AddSkipped(19, TTransformSkipReason::tsrBaseOutsideRange);
  step.AddSkipped(3, TTransformSkipReason::tsrStrokedPath);  // listed again, selected once
  QStringList lines;
  std::vector<int32_t> skipped;
  // The count in a line includes repeats: 15 glyphs and the second entry for glyph 3 make 16,
  // shown as 12 names and 4 more. The index list leaves repeats out, and 15 stroked glyphs plus
  // glyph 19 also happen to make 16.
  AddSkippedReport(font, step, lines, skipped);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("Preserve stroke thickness skipped 1 composite glyph(s) whose base glyph is "
                                     "outside the range: g19"));
  EXPECT_EQ(lines[1], QStringLiteral("Preserve stroke thickness skipped 16 glyph(s) with a stroked path: g0, g1, g2, "
                                     "g3, g4, g5, g6, g7, g8, g9, g10, g11 and 4 more"));
  EXPECT_EQ(skipped.size(), size_t(16));
  TTransformRunResult result;
  result.Lines = lines;
  result.SkippedGlyphs = skipped;
  // MessageText joins the lines and adds the sentence about the selection after an empty line.
  // SkippedGlyphs is filled here because that sentence is about those glyphs.
  EXPECT_TRUE(result.MessageText().endsWith(QStringLiteral("g11 and 4 more\r\n\r\nThe skipped glyphs are now selected.")));
  TTransformFeatureOutlineScale fifteen;
  for (int i = 0; i < 15; ++i) fifteen.AddSkipped(i, TTransformSkipReason::tsrStrokedPath);
  // The lines of the first report are removed so that the size check below counts this report
  // alone.
  lines.clear();
  AddSkippedReport(font, fifteen, lines, skipped);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("g10, g11 and 3 more")));
}
