/*
 * Measures what a subtable takes once written by saving it to a scratch stream, and gives parts
 * split off their numbered names and shared glyph classes. The counter is one atomic for the whole
 * process, so a reset restarts the numbering for all callers.
 */
#include "layout/otlf.autosplit.h"

#include <atomic>

#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.tableoptimizer.h"

namespace qm {

namespace {
std::atomic<int32_t> gAutoSplitCounter{0};
}  // namespace

int64_t WrittenSubTableSize(TAbstractFeatureSetLookupSub& aSubTable) {
  TMemoryStream scratch;
  TTableOptimizer optimizer(&scratch);
  optimizer.SetDummyMode(true);
  try {
    aSubTable.SaveToFontStream(scratch, &optimizer);
  } catch (const EOTLFTableWriterException&) {
    // INT64_MAX is above kMaxSubTableSize, so such a subtable compares as too large instead of
    // ending the measurement with an error.
    return INT64_MAX;
  }
  return scratch.Size() + optimizer.StreamSize();
}

QString NextAutoSplitName() { return QStringLiteral("AutoSplit_%1").arg(gAutoSplitCounter++); }

void ResetAutoSplitCounter() { gAutoSplitCounter = 0; }

TGlyphClass* SplitSideClass(TOpenTypeFeatureSet& aSet, const std::vector<TGlyphCore*>& aGlyphs, bool aM2B,
                            bool aBase) {
  TGlyphClassList& classes = aSet.GlyphClasses();
  if (aGlyphs.size() == 1) return classes.ForceByGlyph(aGlyphs[0]);
  auto* c = new TGlyphClass(&aSet, TGlyphClassSource::gcsFont);
  for (TGlyphCore* g : aGlyphs) c->AddGlyph(g);
  // ForceByClass may replace c by an equal listed class; only a new one is named here.
  if (classes.ForceByClass(c)) classes.CreateUniqueM2XClassName(c, aM2B, aBase);
  return c;
}

}  // namespace qm
