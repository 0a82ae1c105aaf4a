/*
 * Turns text into lists of glyph strings, once through the program's own shaping and once through
 * the hb-shape tool, so that a test can compare the two. OpenShapingFont has to fill the container
 * first, since Shape, CharacterSteps and HasUnreadGSUBLookups work on what the import left there.
 * HarfBuzz takes the font's path instead and shares no state with them. Each shaping call builds
 * its own glyph run, so nothing of a run carries over to the next call.
 */
#include "realfontsupport.h"

#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "layout/featureset.apply.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gsub.simplebase.h"
#include "shaping/shaping.glyphrun.h"
#include "tables/opentypeimporter.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"

namespace realfont {

namespace {

// The offset is tested after rounding, so one below half a unit leaves no "@" part. Offset (0.4,
// -120.2) with advance 499.6 on glyph "acute" gives "acute@0,-120+500".
QString Format(const TGlyphPositioning* aGlyph) {
  const int x = int(std::nearbyint(aGlyph->fPenOffsetX)), y = int(std::nearbyint(aGlyph->fPenOffsetY));
  QString text = aGlyph->GlyphName();
  if (x != 0 || y != 0) text += QStringLiteral("@%1,%2").arg(x).arg(y);
  return text + QStringLiteral("+%1").arg(int(std::nearbyint(aGlyph->fPenAdvance)));
}

}  // namespace

bool OpenShapingFont(TFontContainer& aFont, const QString& aPath) {
  if (!QFileInfo::exists(aPath)) return false;
  TOpenTypeImporter importer(aFont);
  // The glyph names stay the font's own, as hb-shape prints them.
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(aPath);
  return true;
}

QStringList Shape(TFontContainer& aFont, const QString& aText, const QStringList& aFeatures) {
  TGlyphRun run(&aFont);
  run.AddText(aText, nullptr, nullptr);
  run.AddMissingCharsToDebug();
  run.Prepare(10000);
  TOpenTypeFeatureTagRecList tags;
  for (const QString& feature : aFeatures) tags.AddFeature(FeatureTag(feature.toLatin1().constData()));
  for (int s = 0; s < run.Count(); ++s) ApplyFeatureSetToRun(aFont.FeatureSet(), run.Items(s), tags, 0, aFeatures.isEmpty());
  TVariationMetricsInterpolated metrics{TVarTuple{}};
  // The metrics come from the first segment and serve the whole run; an empty run keeps those of
  // the empty tuple.
  if (TMetricsInstance* instance = run.Count() ? run.Items(0)->MetricsInstance() : nullptr)
    metrics.Assign(instance->Metrics());
  run.CalcPositions(TRect{0, 0, 100000, 100000}, 1, TPointF{0, 0}, true, false, TWritingMode::wmHorizontalTB, metrics,
                    true, true, TGlyphDrawMode::gdmMonochrome);
  if (qEnvironmentVariableIsSet("QM_DUMP_TRACE")) {
    // A std::function rather than auto, because the lambda calls itself by name for the child
    // nodes.
    std::function<void(const TOTLFDebugBase*, int)> dump = [&](const TOTLFDebugBase* aNode, int aDepth) {
      fprintf(stderr, "%s%s\n", QString(aDepth * 2, QLatin1Char(' ')).toUtf8().constData(),
              aNode->DisplayName().toUtf8().constData());
      if (auto* actions = dynamic_cast<const TOTLFDebugActions*>(aNode))
        for (int32_t i = 0; i < actions->Count(); ++i) dump(actions->Items(i), aDepth + 1);
    };
    dump(&run.DebugRoot(), 0);
  }
  QStringList glyphs;
  for (int s = 0; s < run.Count(); ++s) {
    const TScriptSegment* segment = run.Items(s);
    QStringList part;
    for (int i = 0; i < segment->Count(); ++i) part << Format(segment->Items(i));
    // Only the glyphs inside a segment are turned round; the segments keep the run's order. A
    // left-to-right "a b" followed by a right-to-left "c d" gives a, b, d, c.
    if (!segment->LTR()) std::reverse(part.begin(), part.end());
    glyphs << part;
  }
  return glyphs;
}

QStringList CharacterSteps(TFontContainer& aFont, const QString& aText) {
  TGlyphRun run(&aFont);
  run.AddText(aText, nullptr, nullptr);
  run.Prepare(10000);
  QStringList names;
  for (int s = 0; s < run.Count(); ++s) {
    TScriptSegment* segment = run.Items(s);
    segment->ScriptShapeOpenType();
    for (int i = 0; i < segment->Count(); ++i) names << segment->Items(i)->GlyphName();
  }
  return names;
}

bool HasUnreadGSUBLookups(TFontContainer& aFont) {
  TFeatureSetLookupList& lookups = aFont.FeatureSet().Lookups();
  for (int32_t i = 0; i < lookups.Count(); ++i)
    if (dynamic_cast<TGSUBUnknownLookup*>(lookups.Items(i))) return true;
  return false;
}

std::optional<QStringList> HarfBuzz(const QString& aPath, const QString& aText, const QString& aFeatures) {
  const QString program = QStringLiteral("/usr/bin/hb-shape");
  if (!QFileInfo::exists(program)) return std::nullopt;
  QStringList arguments{QStringLiteral("--no-clusters"), aPath, aText};
  if (!aFeatures.isEmpty()) arguments << QStringLiteral("--features=") + aFeatures;
  QProcess process;
  process.start(program, arguments);
  // A timeout after 60 seconds or a non-zero exit code gives the same empty result as a missing
  // program.
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
  QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  // Drops the first and last character, the brackets around the output: "[f+10|i+5]" becomes
  // "f+10" and "i+5".
  return out.mid(1, out.size() - 2).split(QLatin1Char('|'));
}

}  // namespace realfont
