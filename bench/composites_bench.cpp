// Composite logic: the automatic layout of 1,000 composites of real glyphs
// (the precomposed letters of tests/fixtures/dejavu_marks.txt, repeated) and
// compatible curve conversion of a glyph drawn on three masters.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QHash>
#include <QTextStream>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.h"
#include "geometry/outlinecontours.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayers.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Times two jobs of the font model on fonts built in memory. The composite fixture reads glyphs,
// anchors and compositions from a text file, gives the glyphs simple boxes for outlines, and
// repeats the compositions until it holds 1,000 composites, whose members the first benchmark then
// lays out. The second builds its S curves afresh with the timer paused, so that only the
// conversion is measured. Both make their glyphs through NewGlyph and work between the font's
// BeginUpdate and EndUpdate.
TdmGlobalNon& ReferenceData() {
  // Built on the first call and never deleted, so the reference stays valid for the whole run. The
  // fixture calls this before it touches its font.
  static TdmGlobalNon* module = [] {
    auto* m = new TdmGlobalNon();
    m->InitFontData();
    return m;
  }();
  return *module;
}

// A code point of zero or less leaves the glyph unmapped; callers pass -1 for a glyph that needs
// only a name.
TGlyphContainer* NewGlyph(TFontContainer& aFont, const QString& aName, int aCodePoint) {
  TGlyphContainer* g = aFont.AddGlyph();
  g->SetName(aName);
  if (aCodePoint > 0) aFont.AddCharacter(aCodePoint, g->GlyphIndex());
  return g;
}

// One closed rectangle from the baseline to 1000, all four points on the curve.
void AddBox(TGlyphLayerNew& aLayer, double x0, double x1) {
  auto c = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  c->AddNewPointDouble(x0, 0, true);
  c->AddNewPointDouble(x0, 1000, true);
  c->AddNewPointDouble(x1, 1000, true);
  c->AddNewPointDouble(x1, 0, true);
  aLayer.Outline().Elements().AddPath(std::move(c));
}

// The glyphs, anchors and composites live in Font; Composites only points at the ones to lay out,
// in the order they were made.
struct TCompositeFixture {
  TFontContainer Font;
  std::vector<TGlyphContainer*> Composites;

  TCompositeFixture() {
    ReferenceData();
    Font.FontMasters().AddDefault();
    TFontMaster* master = Font.FontMasters().DefaultMaster();
    QFile file(QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/dejavu_marks.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&file);
    // Finds glyphs by name for the A and C lines. A name not yet read gives null, so the G line of
    // a glyph has to come before the lines that use it.
    QHash<QString, TGlyphContainer*> glyphs;
    std::vector<QStringList> members;
    Font.BeginUpdate();
    while (!in.atEnd()) {
      const QStringList p = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (p.isEmpty() || p[0].startsWith(QLatin1Char('#'))) continue;
      if (p[0] == QLatin1String("G")) {
        TGlyphContainer* g = NewGlyph(Font, p[1], p[2].toInt(nullptr, 16));
        TGlyphLayerMaster* layer = g->Layers().ForceMaster(master, false);
        // The box keeps 50 units free on both sides: an advance of 600 gives a box from 50 to 550.
        // A glyph of zero advance gets no outline.
        if (p[3].toInt() > 0) AddBox(*layer, 50, p[3].toInt() - 50);
        layer->Metrics().InitAW(p[3].toInt());
        if (p[4] == QLatin1String("3")) g->SetOTType(TGlyphOpenTypeType::gotMark);
        glyphs.insert(p[1], g);
      } else if (p[0] == QLatin1String("A")) {
        TAnchorClass* c = Font.FeatureSet().AnchorClasses().ForceClass(p[2]);
        TOTGPOSAnchor* a = Font.FeatureSet().Anchors().ForceAnchor(glyphs.value(p[1]), c, p[3] == QLatin1String("M"),
                                                                   p[4].toInt(), master);
        a->XCoord = int16_t(p[5].toInt());
        a->YCoord = int16_t(p[6].toInt());
      } else if (p[0] == QLatin1String("C")) {
        // Element 0 is the composite's code point in hex, the rest are the names of its members in
        // order.
        QStringList m = p.mid(2);
        m.prepend(p[1]);
        members.push_back(m);
      }
    }
    // Goes round the compositions until there are 1,000 composites; the test for an empty list
    // also keeps the modulo below from dividing by zero.
    for (size_t i = 0; !members.empty() && Composites.size() < 1000; ++i) {
      const QStringList& m = members[i % members.size()];
      // Only the first round maps code points, so none is given to two glyphs. With 300
      // compositions, c0 to c299 would be mapped, and c300 would repeat the first one with -1.
      TGlyphContainer* c =
          NewGlyph(Font, QStringLiteral("c%1").arg(i), i < members.size() ? m[0].toInt(nullptr, 16) : -1);
      TGlyphLayerMaster* layer = c->Layers().ForceMaster(master, false);
      // Starts at 1 because element 0 is the code point.
      for (int k = 1; k < m.size(); ++k) {
        TOutlineComponent* component = layer->Outline().Elements().AddComponent();
        component->Component().SetGlyphAndIndex(glyphs.value(m[k]));
      }
      Composites.push_back(c);
    }
  }
  // Closes the update the constructor opened, so the font stays inside it for as long as the
  // fixture lives.
  ~TCompositeFixture() { Font.EndUpdate(); }
};

void BM_PositionGlyphMembers(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count. Nothing resets the composites, so later passes lay out members that are already in
  // place.
  static TCompositeFixture* fixture = new TCompositeFixture();
  for (auto _ : state) {
    for (TGlyphContainer* c : fixture->Composites) c->Layers().DoPositionGlyphMembers();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(fixture->Composites.size()));
}
BENCHMARK(BM_PositionGlyphMembers)->Unit(benchmark::kMillisecond);

// Three masters of an S curve, each bent a little more: every conversion
// splits all three at the same inflections before the shared plan.
void BM_ForceCompatibleCurves(benchmark::State& state) {
  TFontContainer font;
  // The one axis that the single coordinate of each master below refers to.
  font.VariationAxes().AddVariationAxis();
  font.FontMasters().AddDefault();
  font.FontMasters().AppendNewMaster(TVarTuple{0.5}, false);
  font.FontMasters().AppendNewMaster(TVarTuple{1.0}, false);
  font.BeginUpdate();
  TGlyphContainer* g = NewGlyph(font, QStringLiteral("s"), -1);
  for (auto _ : state) {
    state.PauseTiming();
    // The conversion changes the layers in place, so each iteration starts again from new cubic
    // contours, made while the timer is paused.
    g->Layers().Clear();
    for (int m = 0; m < 3; ++m) {
      TGlyphLayerMaster* layer = g->Layers().ForceMaster(font.FontMasters().Items(m), false);
      for (int k = 0; k < 8; ++k) {
        auto c = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
        // Runs from 300 (m = 0, k = 0) to 415 (m = 2, k = 7). Only the coordinates differ between
        // masters; the number of points and their on and off pattern are the same, so the contours
        // correspond.
        const double bend = 300 + 40 * m + 5 * k;
        c->AddNewPointDouble(0, 0, true);
        c->AddNewPointDouble(100, bend, false);
        c->AddNewPointDouble(200, -bend, false);
        c->AddNewPointDouble(300, 0, true);
        c->AddNewPointDouble(400, bend, false);
        c->AddNewPointDouble(500, -bend, false);
        c->AddNewPointDouble(600, 0, true);
        // The last two control points belong to the cubic that closes the contour back to its
        // first point.
        c->AddNewPointDouble(300, -600, false);
        c->AddNewPointDouble(100, -600, false);
        layer->Outline().Elements().AddPath(std::move(c));
      }
    }
    state.ResumeTiming();
    g->Layers().ForceCompatibleCurves(TBezierCurve::bcQuadraticTTF, 0.5);
  }
  font.EndUpdate();
}
BENCHMARK(BM_ForceCompatibleCurves)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
