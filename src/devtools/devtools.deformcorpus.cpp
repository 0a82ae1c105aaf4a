/*
 * Runs the glyph deformation over the fonts of a list file and reports how the results measure up.
 * DeformCorpusReport hands each font to RunDeformCorpusFont with fresh tallies, then writes the
 * detail lines and a summary table beside the list. Up to 120 glyphs of a font go through the
 * scalings in kRuns, and the results are compared with their sources for topology, crossings,
 * inversions, flips, residuals and stroke thickness. The first scaling also checks whether two
 * deformed masters interpolate to the same shape as their deformed midpoint. Pictures of poor
 * results go to deform-debug.
 */
#include "devtools/devtools.deformcorpus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>

#include "devtools/devtools.common.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/utils.format.h"
#include "glyphtools/deform/deformoutline.h"
#include "glyphtools/deform/keepthicknessscale.h"
#include "glyphtools/deform/thicknessfield.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.masters.h"

namespace qm::devtools {

using namespace deform;

namespace {

// One scaling about the origin: SX and SY are factors, and Amount is passed to the session as a
// fraction, so 0.5 is the 50% in the name.
struct TRunSpec {
  const char* Name;
  double SX, SY, Amount;
};
// RunDeformCorpusFont counts to 4 over this table and treats entry 0 specially: it alone gets the
// extra detail, the pictures and the cross-master check. Adding or reordering entries has to take
// both into account.
constexpr TRunSpec kRuns[] = {
    {"90% x, 100%", 0.9, 1.0, 1.0},
    {"90% x, 50%", 0.9, 1.0, 0.5},
    {"50% xy, 100%", 0.5, 0.5, 1.0},
    {"200% xy, 100%", 2.0, 2.0, 1.0},
};


// Median; the mean of the two middle values for an even count.
double MedianOf(std::vector<double> aValues) {
  // Without samples the thickness is reported as 0; this also keeps the indexing below from
  // reading an empty vector.
  if (aValues.empty()) return 0;
  std::sort(aValues.begin(), aValues.end());
  const size_t n = aValues.size();
  // For 4, 6, 8, 10 the count is 4, so entries 1 and 2 are averaged: (6 + 8) / 2 = 7.
  return n % 2 ? aValues[n / 2] : (aValues[n / 2 - 1] + aValues[n / 2]) / 2;
}

// aFurther is inserted directly after the quote of stroke-width, so it must be empty or begin with
// a space. All values go in with a single arg call, which does not scan inserted text for further
// place markers.
QString PathElement(const char* aFill, const char* aStroke, const char* aWidth, const char* aFurther,
                     const QString& aData) {
  return QStringLiteral("<path fill=\"%1\" stroke=\"%2\" stroke-width=\"%3\"%4 d=\"%5\"/>")
      .arg(QString::fromLatin1(aFill), QString::fromLatin1(aStroke), QString::fromLatin1(aWidth),
           QString::fromLatin1(aFurther), aData);
}

// The three colours keep their roles within a picture: grey is the undeformed shape, red the
// result under test, and dashed blue the shape it is compared with.
QString Grey(const TDeformGlyph& aGlyph) { return PathElement("none", "#999", "2", "", aGlyph.ToSvgPath()); }
QString BlueDashed(const TDeformGlyph& aGlyph) {
  return PathElement("none", "#39f", "2", " stroke-dasharray=\"8 6\"", aGlyph.ToSvgPath());
}
QString Red(const TDeformGlyph& aGlyph) {
  return PathElement("rgba(255,0,0,0.08)", "#e00", "3", " fill-rule=\"nonzero\"", aGlyph.ToSvgPath());
}

// Creates the folder on first use, so a corpus run that draws nothing leaves no deform-debug
// folder behind.
void WriteSvg(const QString& aDebugFolder, const QString& aFileName, const QString& aSvg) {
  if (!QDir().mkpath(aDebugFolder)) throw Exception(QStringLiteral("The folder %1 cannot be created.").arg(aDebugFolder));
  SaveUtf8(QDir(aDebugFolder).filePath(aFileName), aSvg);
}

}  // namespace

// The view is a square of two ems with room around the glyph. For 1000 units per em the box starts
// at -200, -1250 and is 2000 wide and high; after the flip that shows x from -200 to 1800 and y
// from -750 to 1250.
QString DeformSvg(int aUnitsPerEm, const QStringList& aPaths, const std::vector<TDPoint>& aMarks) {
  const int upm = aUnitsPerEm;
  QString svg = FormatInvariant("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%d %d %d %d\" width=\"1200\" height=\"1200\">",
                    {-upm / 5, -upm / 4 - upm, 2 * upm, 2 * upm});
  // Glyph coordinates grow upwards and SVG ones downwards. Paths and marks are both inside the
  // flipped group, so both can use glyph coordinates unchanged.
  svg += QStringLiteral("<g transform=\"scale(1,-1)\">");
  for (const QString& path : aPaths) svg += path;
  for (const TDPoint& p : aMarks)
    svg += FormatInvariant("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"14\" fill=\"none\" stroke=\"#e00\" stroke-width=\"4\"/>", {p.X, p.Y});
  return svg + QStringLiteral("</g></svg>");
}

// Measures the same places before and after: the samples of the undeformed glyph are classified
// first and then passed to BuildAt for the deformed one, and the two sample lists are paired by
// index. Returned are the two medians and the number of pairs that passed the filters; with no
// such pair all three are 0.
TStrokeThickness MeasureStrokeThickness(const TDeformGlyph& aUndeformed, const TDeformGlyph& aDeformed,
                                        const TDeformSessionSettings& aSettings, const TStemPriors& aPriors,
                                        bool aHorizontal) {
  TThicknessField before(aSettings.Field);
  before.Build(aUndeformed);
  TStrokeProfile(aSettings.Field, aPriors).Classify(before.Samples());
  TThicknessField after(aSettings.Field);
  after.BuildAt(aDeformed, before.Samples());
  std::vector<double> a, b;
  const auto& s0 = before.Samples();
  const auto& s1 = after.Samples();
  for (size_t i = 0; i < s0.size() && i < s1.size(); ++i) {
    const TDeformSample& u = s0[i];
    const TDeformSample& d = s1[i];
    if (u.Confidence < 0.5 || !d.HasPartner) continue;
    // Keeps samples whose normal lies mostly along the measured axis. With aHorizontal that is a
    // normal near the x direction, so thickness is taken across upright strokes and curved or
    // slanted parts drop out.
    if (aHorizontal ? std::abs(u.Normal.X) < 0.9 : std::abs(u.Normal.Y) < 0.9) continue;
    // A jump of more than half the original thickness is treated as no match and left out of both
    // medians. From 80, a result of 120 still counts and 125 does not.
    if (std::abs(u.Thickness - d.Thickness) > u.Thickness / 2) continue;
    a.push_back(u.Thickness);
    b.push_back(d.Thickness);
  }
  return TStrokeThickness{MedianOf(a), MedianOf(b), int(a.size())};
}

// Starts as a clone of aA, so structure and node flags come from there and only positions are
// averaged, off-curve nodes included. Contours or nodes without a counterpart in aB keep the
// position they have in aA.
std::unique_ptr<TDeformGlyph> MidpointGlyph(const TDeformGlyph& aA, const TDeformGlyph& aB) {
  std::unique_ptr<TDeformGlyph> mid = aA.Clone();
  for (int c = 0; c < mid->Count() && c < aB.Count(); ++c) {
    auto& nodes = mid->Contour(c).Nodes();
    const auto& other = aB.Contour(c).Nodes();
    for (size_t n = 0; n < nodes.size() && n < other.size(); ++n)
      nodes[n].P = TDPoint{(nodes[n].P.X + other[n].P.X) / 2, (nodes[n].P.Y + other[n].P.Y) / 2};
  }
  return mid;
}

// Returns the largest distance between on-curve nodes with equal indices and reports where it
// occurs. Whether a node counts is decided by aA. Without such a pair the result is 0 and both
// indices are -1, which the caller tests before using them.
double MaxOnCurveNodeDistance(const TDeformGlyph& aA, const TDeformGlyph& aB, int& aContour, int& aNode) {
  double worst = 0;
  aContour = -1;
  aNode = -1;
  for (int c = 0; c < aA.Count() && c < aB.Count(); ++c) {
    const auto& a = aA.Contour(c).Nodes();
    const auto& b = aB.Contour(c).Nodes();
    for (size_t n = 0; n < a.size() && n < b.size(); ++n) {
      if (!a[n].OnCurve) continue;
      const double d = std::hypot(a[n].P.X - b[n].P.X, a[n].P.Y - b[n].P.Y);
      // The first test records the first pair even at distance 0, so identical glyphs still yield
      // a valid position. On a tie the earlier node stays.
      if (aContour < 0 || d > worst) {
        worst = d;
        aContour = c;
        aNode = int(n);
      }
    }
  }
  return worst;
}

// Lists of equal length are averaged by position: 80, 100 and 90, 120 give 85, 110. Unequal lists
// have no such pairing and are joined instead: 80 and 90, 120 give 80, 90, 120. Vertical and
// horizontal stems are decided separately.
TStemPriors AverageStemPriors(const TStemPriors& aP, const TStemPriors& aQ) {
  auto average = [](const std::vector<double>& p, const std::vector<double>& q) {
    std::vector<double> result;
    if (p.size() == q.size()) {
      for (size_t i = 0; i < p.size(); ++i) result.push_back((p[i] + q[i]) / 2);
    } else {
      result = p;
      result.insert(result.end(), q.begin(), q.end());
    }
    return result;
  };
  return TStemPriors{average(aP.Vertical, aQ.Vertical), average(aP.Horizontal, aQ.Horizontal)};
}

// Appends its findings to aLines and adds to aTallies as it goes. A font that is missing or fails
// to load gets one line and returns with the tallies untouched, so it still appears in the summary
// with zeros.
void RunDeformCorpusFont(const QString& aFontPath, const QString& aDebugFolder, QStringList& aLines,
                         TDeformCorpusTallies& aTallies) {
  aLines << QString() << QStringLiteral("==== ") + aFontPath;
  if (!QFileInfo::exists(aFontPath)) {
    aLines << QStringLiteral("  not found");
    return;
  }
  auto manager = std::make_unique<TTrueTypeFontManager>();
  const TActionStatus status = manager->LoadFontFromFileEx(aFontPath);
  if (!status.IsSuccess()) {
    aLines << QStringLiteral("  load failed: ") + status.fInfo;
    return;
  }
  TFontContainer& font = manager->FontContainer();
  const int upm = font.GlobalMetrics().fUnitsPerEm;
  const TDeformSessionSettings settings = TDeformSessionSettings::ForUnitsPerEm(upm);
  // Half a unit at 1000 units per em, scaled with the em: 1.024 at 2048. The other distance limits
  // below scale the same way.
  const double tolerance = upm * 0.5 / 1000;
  const double step = settings.Field.FlattenStep;
  TFontMasters& masters = font.FontMasters();
  std::vector<TFontMaster*> used;
  // The default master goes first, so shapes[0] is the one the others are checked against for
  // compatibility. Primary masters fill the list up to three, and the search keeps the default
  // from being added twice.
  if (masters.DefaultMaster()) used.push_back(masters.DefaultMaster());
  for (int i = 0; i < masters.Count() && used.size() < 3; ++i) {
    TFontMaster* m = masters.Items(i);
    if (m->IsPrimary() && std::find(used.begin(), used.end(), m) == used.end()) used.push_back(m);
  }
  aLines << FormatInvariant("  %d units per em, %d master(s) used of %d, tolerance %.2f u",
                {upm, int(used.size()), masters.Count(), tolerance})
         << FormatInvariant("  %-14s %-6s %-16s %5s %7s %7s %7s %7s %5s %5s %5s %8s %8s %6s",
                {"glyph", "master", "run", "smp", "resMax", "resMean", "smpMax", "move", "xNew", "inv", "flip",
                 "vBefore", "vAfter", "ms"})
         << QStringLiteral(
                "  (resMax / resMean: per stroke run, median over its confident samples; smpMax: the single worst "
                "sample)");
  const QString fontName = QFileInfo(aFontPath).completeBaseName();
  int masterPictures = 0, crossPictures = 0, glyphsRun = 0;
  // The limit counts glyphs that were run; those skipped as not runnable do not use it up.
  for (int g = 0; g < font.Count() && glyphsRun < 120; ++g) {
    TGlyphContainer* glyph = font.Items(g);
    std::vector<std::unique_ptr<TDeformGlyph>> shapes;
    std::vector<const TFontMaster*> shapeMasters;
    bool runnable = true;
    for (TFontMaster* master : used) {
      std::unique_ptr<TLayerInstance> instance = glyph->Layers().InstanceNeededEx(master);
      TOutlineBase* outline = instance ? &instance->Layer().Outline() : nullptr;
      // One master without an outline, or with components, rules the glyph out for all masters.
      // The layer instance belongs to this pass of the loop, so what is kept for later is the
      // converted shape, not the outline.
      if (!outline || outline->Elements().HasComponents()) {
        runnable = false;
        break;
      }
      std::unique_ptr<TDeformGlyph> shape = DeformGlyphFromOutline(*outline);
      if (!shape) {
        runnable = false;
        break;
      }
      shapes.push_back(std::move(shape));
      shapeMasters.push_back(master);
    }
    if (!runnable || shapes.empty()) continue;
    // Runs from the end so that erasing does not shift entries still to be visited, and stops
    // before 0, the reference. The check for an empty list above matters here: size() - 1 would
    // wrap around. Both vectors are erased together because their indices must keep matching.
    for (size_t k = shapes.size() - 1; k >= 1; --k)
      if (!DeformGlyphsCompatible(*shapes[0], *shapes[k])) {
        shapes.erase(shapes.begin() + long(k));
        shapeMasters.erase(shapeMasters.begin() + long(k));
      }
    ++glyphsRun;
    ++aTallies.Glyphs;
    // The inputs point into shapes without owning them, so shapes must not be changed from here
    // on.
    std::vector<TDeformMasterInput> inputs;
    for (size_t k = 0; k < shapes.size(); ++k)
      inputs.push_back(TDeformMasterInput{shapes[k].get(), StemPriorsForLayer(&font.Stems(), shapeMasters[k])});
    const QString name = glyph->GlyphName().left(14);
    for (int r = 0; r < 4; ++r) {
      const TRunSpec& run = kRuns[r];
      const TDMatrix matrix = TDMatrix::Scale(run.SX, run.SY, TDPoint{0, 0});
      TGlyphDeformSession deformer(settings);
      TDeformMasterResults results;
      QElapsedTimer watch;
      watch.start();
      // All masters are deformed in one call; results[i] is read below as the outcome of shapes[i]
      // and inputs[i].
      deformer.Run(inputs, matrix, run.Amount, results);
      aTallies.Milliseconds += double(watch.nsecsElapsed()) / 1e6;
      for (size_t i = 0; i < results.size(); ++i) {
        TDeformMasterResult& result = *results[i];
        const TDeformGlyph& master = *shapes[i];
        ++aTallies.Runs;
        QString suffix;
        // The deformation may move nodes but is expected to leave the structure alone, so a
        // differing hash is counted and marked on the glyph's line.
        if (result.Glyph->TopologyHash() != master.TopologyHash()) {
          ++aTallies.Topology;
          suffix = QStringLiteral(" TOPOLOGY");
        }
        // The plainly scaled master serves as the baseline for crossings, so that what scaling
        // alone produces can be told apart from what the deformation adds.
        std::unique_ptr<TDeformGlyph> reference = master.Clone();
        reference->Transform(matrix);
        std::vector<TDPoint> crossings;
        const int newCrossings = result.Glyph->NewSelfIntersections(*reference, step, upm * 2.0 / 1000, &crossings);
        const int inversions = result.Glyph->HandleInversions(master);
        const int flips = result.Glyph->OrientationFlips(master, step);
        // Counts runs, however many crossings each has, whereas inversions and flips are summed.
        // Three new crossings in one result add 1 here.
        if (newCrossings > 0) ++aTallies.NewCrossings;
        aTallies.Inversions += inversions;
        aTallies.Flips += flips;
        // Without participating samples there is no residual to judge, so such a result stays out
        // of the tolerance count and out of the average of means.
        if (result.Participating > 0) {
          if (result.MaxResidual > tolerance) ++aTallies.OverTolerance;
          aTallies.LargestResidual = std::max(aTallies.LargestResidual, result.MaxResidual);
          aTallies.ResidualMeanSum += result.MeanResidual;
          ++aTallies.ResidualMeanCount;
        }
        aTallies.LargestMove = std::max(aTallies.LargestMove, result.MaxNodeMove);
        const TStrokeThickness thickness =
            MeasureStrokeThickness(master, *result.Glyph, settings, inputs[i].Priors, run.SX != 1);
        aLines << FormatInvariant("  %-14s %-6d %-16s %5d %7.3f %7.3f %7.3f %7.2f %5d %5d %5d %8.2f %8.2f %6d%s",
                      {name, int(i), QString::fromLatin1(run.Name), result.Participating, result.MaxResidual,
                       result.MeanResidual, result.MaxSampleResidual, result.MaxNodeMove, newCrossings, inversions,
                       flips, thickness.Before, thickness.After, int(watch.elapsed()), suffix});
        // Details are listed for the first run when it has new crossings or inversions, or a
        // residual above twice the tolerance, 1.0 at 1000 units per em. A picture asks for four
        // times the tolerance, 2.0, if there are no crossings or inversions, and stops at four per
        // font.
        if (r == 0 && (newCrossings > 0 || result.MaxResidual > 2 * tolerance || inversions > 0)) {
          for (size_t k = 0; k < crossings.size() && k < 6; ++k)
            aLines << FormatInvariant("      crossing near (%.0f, %.0f)", {crossings[k].X, crossings[k].Y});
          for (const QString& line : deformer.Log())
            if (line.startsWith(QLatin1String("  pass")) || line.contains(QLatin1String("junction")) ||
                line.startsWith(QLatin1String("master")))
              aLines << QStringLiteral("      ") + line;
          if ((newCrossings > 0 || inversions > 0 || result.MaxResidual > 4 * tolerance) && masterPictures < 4) {
            // At most six crossings are circled, the same six at most that are listed above.
            std::vector<TDPoint> marks(crossings.begin(), crossings.begin() + long(std::min<size_t>(crossings.size(), 6)));
            WriteSvg(aDebugFolder, FormatInvariant("deform-%s-%s-m%d.svg", {fontName, glyph->GlyphName(), int(i)}),
                     DeformSvg(upm, {Grey(master), BlueDashed(*reference), Red(*result.Glyph)}, marks));
            ++masterPictures;
            aLines << QStringLiteral("      svg written to deform-debug");
          }
        }
      }
      // Tests whether deformation and interpolation can be swapped: the first two masters are
      // deformed and then averaged, and the result is compared with their average deformed
      // directly.
      if (r == 0 && results.size() > 1) {
        const TDeformGlyph& m0 = *shapes[0];
        const TDeformGlyph& m1 = *shapes[1];
        std::unique_ptr<TDeformGlyph> mid = MidpointGlyph(m0, m1);
        // A midpoint that crosses itself more often than the cleaner of its masters is a poor test
        // shape, as with masters at 0 and 2 crossings and a midpoint at 1. The difference would
        // then say little about the deformation.
        if (std::min(m0.SelfIntersections(step), m1.SelfIntersections(step)) < mid->SelfIntersections(step)) {
          aLines << FormatInvariant("  %-14s %-6s %-16s cross-master: the masters do not interpolate to a valid instance, not checked",
                        {name, "0+1", QString::fromLatin1(run.Name)});
          continue;
        }
        const TStemPriors averaged = AverageStemPriors(inputs[0].Priors, inputs[1].Priors);
        // The midpoint joins as a third input of the same run, with averaged stem priors, so all
        // three are deformed together. The order fixes the meaning of crossResults: 0 and 1 are
        // the masters, 2 the instance.
        std::vector<TDeformMasterInput> three{inputs[0], inputs[1], TDeformMasterInput{mid.get(), averaged}};
        TDeformMasterResults crossResults;
        deformer.Run(three, matrix, run.Amount, crossResults);
        std::unique_ptr<TDeformGlyph> interp = MidpointGlyph(*crossResults[0]->Glyph, *crossResults[1]->Glyph);
        const TDeformMasterResult& instance = *crossResults[2];
        int contour = -1, node = -1;
        const double difference = MaxOnCurveNodeDistance(*interp, *instance.Glyph, contour, node);
        aTallies.LargestCrossMaster = std::max(aTallies.LargestCrossMaster, difference);
        const TStrokeThickness thickness = MeasureStrokeThickness(*mid, *interp, settings, averaged, run.SX != 1);
        aLines << FormatInvariant("  %-14s %-6s %-16s cross-master node difference %.3f, interpolated result %.2f -> %.2f",
                      {name, "0+1", QString::fromLatin1(run.Name), difference, thickness.Before, thickness.After});
        // Negative when no on-curve pair was compared; the indices are valid in both glyphs
        // otherwise.
        if (contour >= 0) {
          const TDPoint a = interp->Contour(contour).Nodes()[size_t(node)].P;
          const TDPoint b = instance.Glyph->Contour(contour).Nodes()[size_t(node)].P;
          aLines << FormatInvariant("      worst: c%d n%d at (%.0f,%.0f) interpolated, (%.0f,%.0f) instance; instance %d/%d samples, "
                        "residual max %.3f",
                        {contour, node, a.X, a.Y, b.X, b.Y, instance.Participating, instance.Samples, instance.MaxResidual});
          // Ten units at 1000 units per em, about 20 at 2048. The picture circles the worst node
          // at its interpolated position and has its own limit of four per font.
          if (difference > upm * 10.0 / 1000 && crossPictures < 4) {
            WriteSvg(aDebugFolder, FormatInvariant("deform-%s-%s-cross.svg", {fontName, glyph->GlyphName()}),
                     DeformSvg(upm, {Grey(*mid), Red(*interp), BlueDashed(*instance.Glyph)}, {a}));
            ++crossPictures;
            aLines << QStringLiteral("      cross svg written to deform-debug");
          }
        }
      }
    }
  }
  aLines << FormatInvariant("  %d glyph(s) run", {glyphsRun});
}

// The list holds one font path per line; blank lines and lines starting with # are skipped.
// Relative paths are resolved against the folder of the list, not the current one. Returns the
// path of the report, and raises when the list cannot be opened.
QString DeformCorpusReport(const QString& aListFile, const QDateTime& aNow) {
  QFile file(aListFile);
  if (!file.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("Cannot open file \"%1\".").arg(aListFile));
  const QStringList entries = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  const QDir listFolder = QFileInfo(aListFile).absoluteDir();
  const QString debugFolder = listFolder.filePath(QStringLiteral("deform-debug"));
  QStringList lines{QStringLiteral("Deform corpus report - ") + aNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    QStringLiteral("list: ") + aListFile};
  QStringList table{FormatInvariant("%-36s %6s %6s %5s %5s %5s %5s %6s %7s %7s %7s %6s %8s",
                        {"font", "glyphs", "runs", "topo", "xNew", "inv", "flip", "res>", "resMax", "resMean", "moveMx",
                         "xMast", "ms/glyph"})};
  for (const QString& raw : entries) {
    // Trimming also removes the carriage return of CRLF lines. It leaves a byte-order mark in
    // place, which would otherwise become part of the first path or hide a leading #.
    QString entry = raw.trimmed();
    if (entry.startsWith(QChar(0xFEFF))) entry.remove(0, 1);
    if (entry.isEmpty() || entry.startsWith(QLatin1Char('#'))) continue;
    const QString path = QDir::isRelativePath(entry) ? listFolder.filePath(entry) : entry;
    // Declared outside the try block, so a font that fails midway still gets a table row with what
    // was tallied up to then, and the loop goes on to the next font.
    TDeformCorpusTallies t;
    try {
      RunDeformCorpusFont(path, debugFolder, lines, t);
    } catch (const std::exception& e) {
      const TExceptionText text = DescribeException(e);
      lines << QStringLiteral("  EXCEPTION ") + text.ClassName + QStringLiteral(": ") + text.Message;
    }
    // The averages divide by their own counts and fall back to 0 when nothing was counted. The
    // time per glyph covers all runs of a glyph: 400 ms over 50 glyphs gives 8.0.
    table << FormatInvariant("%-36s %6d %6d %5d %5d %5d %5d %6d %7.3f %7.3f %7.2f %6.3f %8.1f",
                 {QFileInfo(path).fileName().left(36), t.Glyphs, t.Runs, t.Topology, t.NewCrossings, t.Inversions,
                  t.Flips, t.OverTolerance, t.LargestResidual,
                  t.ResidualMeanCount ? t.ResidualMeanSum / t.ResidualMeanCount : 0.0, t.LargestMove,
                  t.LargestCrossMaster, t.Glyphs ? t.Milliseconds / t.Glyphs : 0.0});
  }
  // The table was collected separately during the loop, so the summary stands together at the end,
  // after the details of all fonts.
  lines << QString()
        << QStringLiteral("==== summary (topo = topology failures, xNew = runs with new self-intersections, res> = runs "
                          "over tolerance, xMast = largest cross-master node difference)")
        << table;
  // The name carries the time to the second, taken from the same aNow as the heading; a second
  // report with the same time goes to the same file.
  const QString path = listFolder.filePath(QStringLiteral("deform-corpus-report-") +
                                           aNow.toString(QStringLiteral("yyyy-MM-dd-HH_mm_ss")) + QStringLiteral(".txt"));
  SaveUtf8(path, lines);
  return path;
}

}  // namespace qm::devtools
