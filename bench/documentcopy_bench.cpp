// A private copy of a whole document (what exporters make before they cut
// it down): 5000 glyphs on two masters, each with a contour per master, a
// third of them composites, with characters and colour layers.
#include <benchmark/benchmark.h>

#include <QString>

#include <memory>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"

using namespace qm;

namespace {

// One synthetic document is built before timing starts, and the loop then assigns it again and
// again to a new, empty container. The source is only read after that, so every iteration copies
// the same content.
constexpr int cGlyphs = 5000;

void AddContour(TOutlineElements& aElements, int aOffset) {
  auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  // The third number is the on-curve flag. The two points with 0, at heights 760 and -60, bend the
  // top and bottom edges of the box.
  const int points[][3] = {{0, 0, 1}, {0, 700, 1}, {250, 760, 0}, {500, 700, 1}, {500, 0, 1}, {250, -60, 0}};
  for (const auto& p : points) contour->AddNewPoint(p[0] + aOffset, p[1], p[2] != 0);
  aElements.AddPath(std::move(contour));
}

std::unique_ptr<TFontContainer> MakeDocument() {
  auto doc = std::make_unique<TFontContainer>();
  doc->Init(false, 0);
  doc->BeginUpdate();
  doc->AddVariationAxis(0, false)->maxValue = 1000;
  TFontMaster* bold = doc->FontMasters().AddMaster();
  bold->SetCoordinates(TVarCoordinates{1000});
  doc->MastersChanged();
  doc->AddDefaultPalette();
  for (int i = 0; i < cGlyphs; ++i) {
    TGlyphContainer* g = doc->AddGlyph();
    g->SetName(QStringLiteral("g") + QString::number(i));
    // Each glyph gets its own character, from 0x10000 to 0x11387, all above the 16-bit range.
    doc->AddCharacter(0x10000 + i, g->GlyphIndex());
    TGlyphLayerMaster* regular = g->Layers().DefaultMaster();
    TGlyphLayerMaster* heavy = g->Layers().ForceMaster(bold, false);
    // Composites fall on i = 2, 5, 8 and so on, so the two glyphs before each one hold plain
    // contours and no composite nests another. For i = 5 the regular master refers to glyph 4's
    // container and the bold one to glyph 3's.
    if (i % 3 == 2) {
      regular->Outline().AddGlyphMember((*doc)[g->GlyphIndex() - 1]);
      heavy->Outline().AddGlyphMember((*doc)[g->GlyphIndex() - 2]);
      g->EditColorGlyphs().Add((*doc)[g->GlyphIndex() - 1], i % 19);
    } else {
      AddContour(regular->Outline().Elements(), 40);
      AddContour(heavy->Outline().Elements(), 20);
    }
    regular->Metrics().InitAW(580);
    heavy->Metrics().InitAW(620);
  }
  doc->EndUpdate(false);
  return doc;
}

void BM_AssignQM14(benchmark::State& state) {
  const std::unique_ptr<TFontContainer> source = MakeDocument();
  for (auto _ : state) {
    // The container is created and destroyed inside the loop, so both costs are part of the
    // measured time.
    TFontContainer copy;
    copy.AssignQM14(*source);
    benchmark::DoNotOptimize(copy.Count());
  }
  // Counting glyphs as items makes the reported rate glyphs per second.
  state.SetItemsProcessed(state.iterations() * source->Count());
}
BENCHMARK(BM_AssignQM14)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
