// Whole shaping passes on real fonts: imported, their GSUB and GPOS read,
// text shaped by the layout driver and laid out; glyph names, offsets and
// advances compared with hb-shape and with known results.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "document/globaldatamodulenon.h"
#include "realfontsupport.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

using realfont::kFonts;

class RealFontLayout : public qmtest::FontDataSuite {};

struct Case {
  const char* Font;
  const char16_t* Text;
  const char* Expected;  // our result; empty: only hb-shape's
  bool SameAsHarfBuzz;
  // The result needs the font's (chained) context lookups, which the table
  // reader does not yet turn into lookups: the case waits for them.
  bool NeedsContextLookups = false;
};

}  // namespace

TEST_F(RealFontLayout, LookupDrivenResultsOfRealFonts) {
  const Case cases[] = {
      {"noto/NotoSans-Regular.ttf", u"fi AV", "fi+602 space+260 A+599 V+600", true},
      {"noto/NotoSans-Regular.ttf", u"Sphinx of black quartz, judge my vow", "", true},
      {"dejavu/DejaVuSans.ttf", u"fi AV", "", true},
      {"dejavu/DejaVuSans.ttf", u"AVATAR Tavern, To Yo LT P. F, V;", "", true},
      // Right to left, in visual order.
      {"noto/NotoNaskhArabic-Regular.ttf", u"\u0628\u064a\u062a", "uniFE96+817 uniFEF4+360 uniFE91+275", true},
      {"noto/NotoNaskhArabic-Regular.ttf", u"\u0644\u0627", "uniFE8E.rlig+0 uniFEDF.rlig+518", true, true},
      {"noto/NotoNaskhArabic-Regular.ttf", u"\u0628\u064e", "", true},
      {"noto/NotoSansThai-Regular.ttf", u"\u0e01\u0e33", "uni0E01+600 uni0E4D@-2,0+0 uni0E32+406", true},
      {"noto/NotoSansThai-Regular.ttf", u"\u0e01\u0e48 \u0e1b\u0e48 \u0e0e\u0e38", "", true, true},
      {"noto/NotoSansLao-Regular.ttf", u"\u0e81\u0ec8 \u0e81\u0eb3", "", true},
      {"noto/NotoNaskhArabic-Regular.ttf", u"\u0628\u064e\u064a\u0652\u062a\u064c", "", true},
      {"noto/NotoSansArabic-Regular.ttf", u"\u0644\u0627 \u0628\u064e", "", true},
      {"noto/NotoNastaliqUrdu-Regular.ttf", u"\u0628\u06c1\u062a", "", true, true},
      // Stacked marks (mark to base, then mark to mark) and decomposed text.
      {"noto/NotoSans-Regular.ttf", u"q\u0323\u0302 a\u0308\u0301 \u01c5 \ufb00", "", true},
      // Shadda with a vowel ligates, then hangs on its letter.
      {"noto/NotoNaskhArabic-Regular.ttf", u"\u0628\u0650\u0651 \u0645\u064f\u062d\u064e\u0645\u0651\u064e\u062f", "",
       true},
      {"noto/NotoSansHebrew-Regular.ttf", u"\u05d1\u05bc \u05e9\u05c1", "", true},
      {"noto/NotoSansArabic-Regular.ttf", u"\u0663 (\u0628) [\u0628]", "", true},
  };
  int compared = 0;
  for (const Case& c : cases) {
    const QString path = kFonts + QString::fromLatin1(c.Font);
    TFontContainer font;
    if (!realfont::OpenShapingFont(font, path)) continue;
    if (c.NeedsContextLookups && realfont::HasUnreadGSUBLookups(font)) continue;
    const QString text = QString::fromUtf16(c.Text);
    const QStringList ours = realfont::Shape(font, text);
    if (*c.Expected) {
      EXPECT_EQ(ours.join(QLatin1Char(' ')).toStdString(), c.Expected) << c.Font;
    }
    if (c.SameAsHarfBuzz) {
      const std::optional<QStringList> theirs = realfont::HarfBuzz(path, text);
      if (!theirs) GTEST_SKIP() << "hb-shape is not available";
      EXPECT_EQ(ours.join(QLatin1Char(' ')).toStdString(), theirs->join(QLatin1Char(' ')).toStdString())
          << c.Font << " " << text.toStdString();
    }
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no font installed";
}

TEST_F(RealFontLayout, ThePlainPathWithLigaAndKern) {
  const QString path = kFonts + QStringLiteral("noto/NotoSans-Regular.ttf");
  TFontContainer font;
  if (!realfont::OpenShapingFont(font, path)) GTEST_SKIP() << "no font installed";
  const QStringList features{QStringLiteral("liga"), QStringLiteral("kern")};
  EXPECT_EQ(realfont::Shape(font, QStringLiteral("fi AV"), features).join(QLatin1Char(' ')),
            QStringLiteral("fi+602 space+260 A+599 V+600"));
  // Without kern the pair keeps its advances; without liga f and i stay.
  EXPECT_EQ(realfont::Shape(font, QStringLiteral("fi AV"), {QStringLiteral("liga")}).join(QLatin1Char(' ')),
            QStringLiteral("fi+602 space+260 A+639 V+600"));
}

TEST_F(RealFontLayout, CharacterStepsThatDifferFromHarfBuzz) {
  // Mark sequences the script cannot hold get dotted circles, and the Thai
  // AM splits in place, after the tone mark; the font's lookups then work
  // on that order.
  struct Steps {
    const char* Font;
    const char16_t* Text;
    const char* Characters;  // after the character steps, logical order
    const char* Shaped;      // after the lookups, visual order
  };
  const Steps cases[] = {
      {"noto/NotoNaskhArabic-Regular.ttf", u"\u0628\u064e\u0650", "uni0628 uni064E uni25CC uni0650",
       "uni0650 uni25CC uni064E uni0628"},
      {"noto/NotoSansThai-Regular.ttf", u"\u0e01\u0e48\u0e33", "uni0E01 uni0E48 uni0E4D uni0E32",
       "uni0E01 nikhahit_maiEkthai uni0E32"},
  };
  int compared = 0;
  for (const Steps& c : cases) {
    TFontContainer font;
    if (!realfont::OpenShapingFont(font, kFonts + QString::fromLatin1(c.Font))) continue;
    const QString text = QString::fromUtf16(c.Text);
    EXPECT_EQ(realfont::CharacterSteps(font, text).join(QLatin1Char(' ')).toStdString(), c.Characters) << c.Font;
    QStringList names;
    for (const QString& glyph : realfont::Shape(font, text))
      names << glyph.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('+'), 0, 0);
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), c.Shaped) << c.Font;
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no font installed";
}

TEST_F(RealFontLayout, ARightToLeftCursiveChainEndsOnTheBaseline) {
  // Nastaliq joins each letter's exit to the next one's entry, right to
  // left: the word's last letter sits on the baseline and the chain climbs
  // towards its first.
  TFontContainer font;
  if (!realfont::OpenShapingFont(font, kFonts + QStringLiteral("noto/NotoNastaliqUrdu-Regular.ttf")))
    GTEST_SKIP() << "no font installed";
  QList<int> baseHeights;  // of the letters, in visual order
  for (const QString& glyph : realfont::Shape(font, QStringLiteral("\u0628\u06c1\u062a"))) {
    if (glyph.section(QLatin1Char('+'), 1).toInt() == 0) continue;  // marks
    const QString offset = glyph.section(QLatin1Char('@'), 1).section(QLatin1Char('+'), 0, 0);
    baseHeights << (offset.isEmpty() ? 0 : offset.section(QLatin1Char(','), 1).toInt());
  }
  ASSERT_EQ(baseHeights.size(), 3);
  EXPECT_EQ(baseHeights[0], 0);
  EXPECT_GT(baseHeights[1], 0);
  EXPECT_GT(baseHeights[2], baseHeights[1]);
}

TEST_F(RealFontLayout, CursiveChainsGiveHarfBuzzsAdvancesAndOffsets) {
  // Each glyph's cell of a chain runs between its anchors: a caret between
  // two joined glyphs stands where hb-shape puts it, not only the drawing.
  // Right to left with and without the right-to-left flag, a join made
  // again with other anchors, a lookup the import keeps as its bytes, marks
  // between, and left to right around value records before and after.
  struct Case {
    const char* Font;  // a fixture
    const char16_t* Text;
    const char* Features;  // given to both; empty: the default ones
    const char* Expected;  // hb-shape's result
  };
  const Case cases[] = {
      {"shaping/cursivelookups.ttf", u"\u0643\u0645\u064e\u0645\u062b\u0644", "",
       "lam+400 theh@-10,-220+540 meem@20,-380+470 fatha@120,-400+0 meem@20,-500+470 kaf@0,-620+600"},
      {"shaping/cursivelookups.ttf", u"\u0643\u0645\u0645\u062b\u0644 \u0644", "",
       "lam+400 space+250 lam+400 theh@-10,-220+540 meem@20,-380+470 meem@20,-500+470 kaf@0,-620+600"},
      {"shaping/cursivereattach.ttf", u"\u0643\u0645\u064e\u0645\u062b\u0644", "",
       "lam@0,240+400 theh@-20,0+530 meem@0,-70+465 fatha@100,0+0 meem@0,-100+465 kaf@20,-160+620"},
      {"shaping/cursiveshift.ttf", u"\u0628\u0628\u0628 \u0628", "",
       "beh@20,100+600 space+250 beh@20,400+620 beh@0,250+600 beh@0,100+580"},
      {"shaping/cursivelift.ttf", u"\u0628\u0628\u0628 \u0628", "",
       "beh@0,100+600 space+250 beh@0,100+600 beh@0,-50+600 beh@0,-200+600"},
      {"shaping/cursivelatin.ttf", u"aon", "kern,curs,mark", "a+480 o@-30,20+440 n@20,90+530"},
      {"shaping/cursivelatin.ttf", u"a\u0307o\u0307n", "kern,curs,mark",
       "a+480 dotaccent@-330,100+0 o@-30,20+440 dotaccent@-320,120+0 n@20,90+530"},
      {"shaping/cursivelatin.ttf", u"a o", "kern,curs,mark", "a+500 space+250 o@15,0+500"},
  };
  bool harfBuzz = true;
  for (const Case& c : cases) {
    const QString path = qmtest::FixturePath(QString::fromLatin1(c.Font));
    const QString text = QString::fromUtf16(c.Text);
    TFontContainer font;
    ASSERT_TRUE(realfont::OpenShapingFont(font, path)) << c.Font;
    const QString features = QString::fromLatin1(c.Features);
    const QStringList ours = realfont::Shape(font, text, features.split(QLatin1Char(','), Qt::SkipEmptyParts));
    EXPECT_EQ(ours.join(QLatin1Char(' ')).toStdString(), c.Expected) << c.Font << " " << text.toStdString();
    const std::optional<QStringList> theirs = realfont::HarfBuzz(path, text, features);
    harfBuzz = harfBuzz && theirs;
    if (theirs) {
      EXPECT_EQ(theirs->join(QLatin1Char(' ')).toStdString(), c.Expected)
          << c.Font << " " << text.toStdString() << ": hb-shape's result is not the committed one";
    }
  }
  if (!harfBuzz) GTEST_SKIP() << "hb-shape is not available: compared with the committed results only";
}
