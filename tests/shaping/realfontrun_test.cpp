// Real fonts opened through the sfnt import: typed text becomes the run's
// glyphs and advances exactly as HarfBuzz maps them when no lookup applies
// (its fallback shaper, in logical order).
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <optional>

#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.h"
#include "shaping/shaping.glyphrun.h"
#include "support/fontdatasuite.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

// Runs hb-shape and returns its glyph list as text, index+advance joined by bars. Returns nothing
// when the program is absent, does not finish within a minute or reports an error, and the caller
// then skips.
std::optional<QString> HarfBuzzNominal(const QString& aFont, const QString& aText) {
  const QString program = QStringLiteral("/usr/bin/hb-shape");
  if (!QFileInfo::exists(program)) return std::nullopt;
  QProcess process;
  // The fallback shaper applies none of the font's lookups, and the forced direction keeps Arabic
  // in logical order, as the run stores it. Without names and clusters only indices and advances
  // remain to compare.
  process.start(program, {QStringLiteral("--shapers=fallback"), QStringLiteral("--direction=ltr"),
                          QStringLiteral("--no-glyph-names"), QStringLiteral("--no-clusters"), aFont, aText});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
  QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  // Drops the square brackets that hb-shape puts around its result.
  return out.mid(1, out.size() - 2);
}

class RealFontRun : public qmtest::FontDataSuite {};

}  // namespace

TEST_F(RealFontRun, TypedTextGivesHarfBuzzsNominalGlyphsAndAdvances) {
  struct Case {
    const char* Font;
    const char16_t* Text;
    const char* Scripts;  // the segments' scripts after Prepare
  };
  // Spaces open no segment of their own: "fi AV" is one latn segment, while Cyrillic followed by
  // AV gives two.
  const Case cases[] = {
      {"noto/NotoSans-Regular.ttf", u"Sphinx of black quartz, judge my vow", "latn"},
      {"noto/NotoSans-Regular.ttf", u"fi AV", "latn"},
      {"noto/NotoSans-Regular.ttf", u"\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451", "cyrl"},
      {"dejavu/DejaVuSans.ttf", u"\u042d\u0442\u0438\u0445 \u043c\u044f\u0433\u043a\u0438\u0445 AV", "cyrl latn"},
      {"noto/NotoNaskhArabic-Regular.ttf", u"\u0628\u064a\u062a \u0627\u0644\u0643\u062a\u0627\u0628", "arab"},
      {"noto/NotoSansArabic-Regular.ttf", u"\u0644\u0627 \u0628\u064e\u0650", "arab"},
      {"noto/NotoSansThai-Regular.ttf", u"\u0e01\u0e33 \u0e01\u0e48\u0e33", "thai"},
  };
  int compared = 0;
  for (const Case& c : cases) {
    const QString path = QStringLiteral("/usr/share/fonts/truetype/") + QString::fromLatin1(c.Font);
    // An absent font drops only its own cases, whereas an absent hb-shape ends the whole test.
    if (!QFileInfo::exists(path)) continue;
    const QString text = QString::fromUtf16(c.Text);
    const std::optional<QString> theirs = HarfBuzzNominal(path, text);
    if (!theirs) GTEST_SKIP() << "hb-shape is not available";
    TFontContainer font;
    TOpenTypeImporter importer(font);
    importer.ImportFromFile(path);
    TGlyphRun run(&font);
    run.AddText(text, nullptr, nullptr);
    // The segments are read only after Prepare, which has to follow AddText.
    run.Prepare(0);
    QStringList ours, scripts;
    for (int s = 0; s < run.Count(); ++s) {
      const TScriptSegment* segment = run.Items(s);
      scripts << ScriptTagText(segment->Script()).trimmed();
      for (int i = 0; i < segment->Count(); ++i) {
        const TGlyphPositioning* p = segment->Items(i);
        // Written the way hb-shape prints it: glyph 12 with a width of 500 and no adjustment gives
        // 12+500.
        ours << QStringLiteral("%1+%2").arg(p->Glyph()->GlyphIndex()).arg(p->AdvanceWidth() + p->fXAdvance);
      }
    }
    // The glyphs of all segments form one list, because hb-shape is given the whole text as one
    // run.
    EXPECT_EQ(ours.join(QLatin1Char('|')).toStdString(), theirs->toStdString()) << c.Font << " " << text.toStdString();
    EXPECT_EQ(scripts.join(QLatin1Char(' ')).toStdString(), c.Scripts) << c.Font << " " << text.toStdString();
    EXPECT_TRUE(run.MissingChars().empty()) << c.Font;
    ++compared;
  }
  // Without this a machine with none of the fonts would report a pass with nothing compared.
  if (compared == 0) GTEST_SKIP() << "no font installed";
}
