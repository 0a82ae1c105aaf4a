// The plans on real fonts: the default plan with the user's features, and
// the Indic plan in layout mode, compared with hb-shape where the two
// shape alike and with our own results where the plan deliberately does
// less (no reordering).
#include <gtest/gtest.h>

#include <QFileInfo>
#include <cmath>

#include "document/globaldatamodulenon.h"
#include "layout/featureset.h"
#include "realfontsupport.h"
#include "shaping/shaping.glyphrun.h"
#include "support/fontdatasuite.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"

using namespace qm;

namespace {

using realfont::kFonts;

// The whole pass through the default plan with the user's features, in
// hb-shape's form ("name@x,y+advance", the offset only when not zero).
QStringList ShapeWithDefaultPlan(TFontContainer& aFont, const QString& aText, const QStringList& aFeatures) {
  TGlyphRun run(&aFont);
  run.AddText(aText, nullptr, nullptr);
  run.Prepare(10000);
  TOpenTypeFeatureTagRecList tags;
  for (const QString& feature : aFeatures) tags.AddFeature(FeatureTag(feature.toLatin1().constData()));
  for (int s = 0; s < run.Count(); ++s) aFont.FeatureSet().ApplyToRunDefaultShaper(run.Items(s), tags, 0);
  TVariationMetricsInterpolated metrics{TVarTuple{}};
  if (TMetricsInstance* instance = run.Count() ? run.Items(0)->MetricsInstance() : nullptr)
    metrics.Assign(instance->Metrics());
  run.CalcPositions(TRect{0, 0, 100000, 100000}, 1, TPointF{0, 0}, true, false, TWritingMode::wmHorizontalTB, metrics,
                    true, true, TGlyphDrawMode::gdmMonochrome);
  QStringList glyphs;
  for (int s = 0; s < run.Count(); ++s)
    for (int i = 0; i < run.Items(s)->Count(); ++i) {
      const TGlyphPositioning* g = run.Items(s)->Items(i);
      const int x = int(std::nearbyint(g->fPenOffsetX)), y = int(std::nearbyint(g->fPenOffsetY));
      QString text = g->GlyphName();
      if (x != 0 || y != 0) text += QStringLiteral("@%1,%2").arg(x).arg(y);
      glyphs << text + QStringLiteral("+%1").arg(int(std::nearbyint(g->fPenAdvance)));
    }
  return glyphs;
}

// The data module's start-up installs the plans.
class PlanRealFont : public qmtest::FontDataSuite {};

}  // namespace

TEST_F(PlanRealFont, TheDefaultPlanWithUserFeaturesShapesLikeHarfBuzz) {
  const struct {
    const char* Font;
    const char16_t* Text;
    const char* Features;
  } cases[] = {
      {"noto/NotoSans-Regular.ttf", u"Office AV Tyo", "smcp"},
      {"noto/NotoSans-Regular.ttf", u"fi AV To", ""},
      {"noto/NotoSans-Regular.ttf", u"q\u0323\u0302 a\u0308\u0301", "kern"},
      {"dejavu/DejaVuSans.ttf", u"AVATAR fi To", ""},
  };
  int compared = 0;
  for (const auto& c : cases) {
    const QString path = kFonts + QString::fromLatin1(c.Font);
    TFontContainer font;
    if (!realfont::OpenShapingFont(font, path)) continue;
    const QString text = QString::fromUtf16(c.Text);
    const QString features = QString::fromLatin1(c.Features);
    const QStringList ours = ShapeWithDefaultPlan(font, text, features.split(QLatin1Char(','), Qt::SkipEmptyParts));
    const std::optional<QStringList> theirs = realfont::HarfBuzz(path, text, features);
    if (!theirs) GTEST_SKIP() << "hb-shape is not available";
    EXPECT_EQ(ours.join(QLatin1Char(' ')).toStdString(), theirs->join(QLatin1Char(' ')).toStdString())
        << c.Font << " " << text.toStdString() << " " << c.Features;
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no font installed";
}

TEST_F(PlanRealFont, TheIndicPlanOnDevanagari) {
  const QString path = kFonts + QStringLiteral("noto/NotoSansDevanagari-Regular.ttf");
  TFontContainer font;
  if (!realfont::OpenShapingFont(font, path)) GTEST_SKIP() << "no font installed";
  const bool haveHarfBuzz = realfont::HarfBuzz(path, QStringLiteral("\u0915")).has_value();
  const struct {
    const char16_t* Text;
    const char* Expected;
    bool SameAsHarfBuzz;
  } cases[] = {
      // Conjuncts, half forms, nukta forms and matras come out as hb-shape has them.
      {u"\u0915\u094d\u0937", "kassadeva+712", true},
      {u"\u0915\u094d\u0930", "karadeva+762", true},
      {u"\u0915\u094d\u0915", "kaprehalfdeva+539 kadeva+762", true},
      {u"\u0915\u093e", "kadeva+762 aavowelsigndeva+259", true},
      {u"\u0915\u093c", "qadeva+762", true},
      {u"\u0926\u094d\u0927", "dadhadeva+791", true},
      // A vowel sequence that looks like another vowel.
      {u"\u0905\u093e", "adeva+764 uni25CC+510 aavowelsigndeva+259", true},
      // Nothing is reordered: the I sign stays after its consonant and keeps
      // its plain form, the reph stays in front.
      {u"\u0915\u093f", "kadeva+762 ivowelsigndeva+259", false},
      {u"\u0930\u094d\u0915", "rephdeva+0 kadeva+762", false},
      // No masks: a word-final consonant with virama takes its half form.
      {u"\u0915\u094d", "kaprehalfdeva+603", false},
      // A lone sign is a broken cluster: the circle goes in front of it.
      {u"\u093f", "uni25CC+510 ivowelsigndeva+259", false},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.Text);
    const QString ours = realfont::Shape(font, text).join(QLatin1Char(' '));
    EXPECT_EQ(ours.toStdString(), c.Expected) << text.toStdString();
    if (!haveHarfBuzz) continue;
    const QString theirs = realfont::HarfBuzz(path, text)->join(QLatin1Char(' '));
    if (c.SameAsHarfBuzz)
      EXPECT_EQ(ours.toStdString(), theirs.toStdString()) << text.toStdString();
    else
      EXPECT_NE(ours.toStdString(), theirs.toStdString()) << text.toStdString();
  }
}
