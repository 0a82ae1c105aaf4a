// The feature-generation dialog's whole run of the feature builder over
// NotoSans-Regular (3,700 glyphs, its anchors from the imported GPOS), first
// into an empty feature set and then again over what it made, in wall
// seconds per run.
#include <QFileInfo>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "featurecode/otlf.featurebuilder.h"
#include "fontdata/otspec.features.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const QString kNoto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

void RunDesignerOrder(TFontContainer& aFont) {
  TOpenTypeFeatureBuilder b(&aFont);
  b.AddLoclCustom();
  b.AddLoclCommon();
  b.AddLigaturesLiga(true);
  b.AddHist(true);
  b.AddLigaturesHlig(true);
  b.AddLigaturesDlig();
  b.AddAnchorBased();
  b.AddFractions(true);
  b.AddAltFractions();
  b.AddOrnaments();
  b.AddCapitalSpacing(1, 0.05);
  for (const char* tag : {"c2sc", "smcp", "c2pc", "pcap"}) b.AddCapitals(FeatureTag(tag));
  b.AddStylisticSets();
  b.AddSalt();
  b.AddCharacterVariants();
  b.AddOrdinals(true);
  b.AddSwash();
  for (const char* tag : {"sinf", "zero", "nalt", "case", "subs", "sups", "titl", "lnum", "onum", "pnum", "tnum"})
    b.AddGenericSubst(FeatureTag(tag));
  b.AddCursivePositioning();
  for (const char* tag : {"init", "medi", "med2", "fina", "fin2", "fin3", "isol"}) b.AddIMF(FeatureTag(tag));
  b.AddAalt();
}

void BM_NotoSansDesignerRun(benchmark::State& state) {
  if (!QFileInfo::exists(kNoto)) return qmbench::Fail(state, kNoto + QStringLiteral(" is not installed"));
  TdmGlobalNon data;
  data.InitFontData();
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(kNoto);
  // The anchors stay; the lookups, features and scripts go.
  font.FeatureSet().Clear(false);
  int64_t lookups = 0;
  for (auto _ : state) {
    state.SetIterationTime(qmbench::WallSeconds([&] { RunDesignerOrder(font); }));
    lookups = font.FeatureSet().Lookups().Count();
  }
  if (lookups == 0) return qmbench::Fail(state, QStringLiteral("the run made no lookups"));
  state.counters["lookups"] = double(lookups);
}

}  // namespace

BENCHMARK(BM_NotoSansDesignerRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
