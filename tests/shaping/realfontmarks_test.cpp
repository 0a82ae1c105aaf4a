// Mark positioning of real fonts: bases with marks from the fonts' mark
// coverages shaped through their GSUB and GPOS, compared with hb-shape.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "document/globaldatamodulenon.h"
#include "realfontsupport.h"
#include "support/fontdatasuite.h"

using namespace qm;

namespace {

class RealFontMarks : public qmtest::FontDataSuite {};

}  // namespace

TEST_F(RealFontMarks, MarksSitWhereHarfBuzzPutsThem) {
  const struct {
    const char* Font;
    std::vector<const char16_t*> Texts;
  } fonts[] = {
      // Bases and marks without a precomposed glyph: mark to base above and
      // below, and marks stacked by mark to mark.
      {"dejavu/DejaVuSans.ttf", {u"q\u0301", u"x\u0323", u"p\u0331", u"q\u0301\u0302", u"w\u030A\u0323"}},
      {"noto/NotoSans-Regular.ttf", {u"q\u0301", u"x\u0323", u"b\u0303", u"q\u0301\u0302", u"Q\u0302\u0301"}},
      // Arabic marks on joined letters, right to left.
      {"noto/NotoSansArabic-Regular.ttf", {u"\u0628\u064e", u"\u0628\u0650\u0628", u"\u0643\u064f\u062a\u0651"}},
  };
  int compared = 0;
  for (const auto& f : fonts) {
    const QString path = QStringLiteral("/usr/share/fonts/truetype/") + QString::fromLatin1(f.Font);
    TFontContainer font;
    if (!realfont::OpenShapingFont(font, path)) continue;
    for (const char16_t* t : f.Texts) {
      const QString text = QString::fromUtf16(t);
      const std::optional<QStringList> theirs = realfont::HarfBuzz(path, text);
      if (!theirs) GTEST_SKIP() << "hb-shape is not available";
      EXPECT_EQ(realfont::Shape(font, text).join(QLatin1Char(' ')).toStdString(),
                theirs->join(QLatin1Char(' ')).toStdString())
          << f.Font << " " << text.toStdString();
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no font installed";
}
