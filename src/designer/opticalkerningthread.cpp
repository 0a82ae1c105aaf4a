/*
 * Turns the distances an optical engine measures between glyphs into advance adjustments on the
 * default master. ExecuteWork picks one of two passes: one builds classes and pairs from the
 * font's characters, the other rewrites the advances of pairs already there. Both subtract the
 * facing bearings in KerningBetween and clamp the result before storing it. Progress and stop
 * checks run through two virtual methods; a pass that sees a stop just returns, and ExecuteWork
 * turns that into the abort.
 */
#include "designer/opticalkerningthread.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/texts.global.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.gpos.pair.h"
#include "metrics/autometrics.engine.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "shaping/shaping.unicodescripts.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

int32_t Percent(double aValue) { return int32_t(std::nearbyint(aValue)); }

bool IsCategory(int32_t aCodePoint, TGeneralCategory aCategory) {
  const TUnicodeMapping* info = UnicodeInfoOf(aCodePoint);
  // A code point without Unicode data belongs to no category.
  return info && info->GeneralCategory == aCategory;
}

bool IsLower(int32_t aCodePoint) { return IsCategory(aCodePoint, TGeneralCategory::gcLowercaseLetter); }
bool IsUpper(int32_t aCodePoint) { return IsCategory(aCodePoint, TGeneralCategory::gcUppercaseLetter); }

// The engine's distance between the two glyphs' origins less their facing
// bearings on the default master; false when either glyph has no layer there.
bool KerningBetween(const TGlyphContainer& aFirst, const TGlyphContainer& aSecond, TFontMaster* aMaster,
                    int32_t aDistance, int64_t& aKerning) {
  TGlyphLayerMaster* first = aFirst.Layers().FindByLayer(aMaster);
  TGlyphLayerMaster* second = aSecond.Layers().FindByLayer(aMaster);
  if (!first || !second) return false;
  // A distance of 20 with bearings of 40 and 30 gives 20 - 40 - 30 = -50, so the pair moves
  // closer.
  aKerning = int64_t(aDistance) - first->Metrics().IntValueRSB() - second->Metrics().IntValueLSB();
  return true;
}

// Classes made by the pass and not yet handed to the feature set.
struct TPendingClasses {
  explicit TPendingClasses(TOpenTypeFeatureSet* aSet) : View(aSet, false) {}
  TGlyphClass* Add(TGlyphClass* aClass) {
    Owned.emplace_back(aClass);
    View.Add(aClass);
    return aClass;
  }
  // Frees the classes when a stop ends the grouping; View holds plain pointers to the same
  // objects.
  std::vector<std::unique_ptr<TGlyphClass>> Owned;
  TGlyphClassList View;  // what the engine searches
};

}  // namespace

void TOpticalKerningSettings::ApplyTo(TOpticalMetrics& aEngine) const {
  // A SpacingFactor of 20 arrives as 0.2 here and as 20 in the next call.
  aEngine.SetUpemPerc(SpacingFactor / 100.0);
  aEngine.SetFaultFactor1(SpacingFactor);
  aEngine.Figures = 0;
  aEngine.ExcludeLowerUpper = ExcludeLowerUpper;
  aEngine.ExcludeLowerLower = ExcludeLowerLower;
  aEngine.UseBaseGlyphMetrics = UseBaseGlyphMetrics;
  aEngine.TrimValue = TrimValue;
}

TOpticalKerningThread::TOpticalKerningThread() : TProgressThreadEx(QStringLiteral("TOpticalKerningThread")) {}

// Waits for the worker before this class's part is destroyed, since the running worker reads its
// fields and calls its virtual methods.
TOpticalKerningThread::~TOpticalKerningThread() { TerminateAndWait(); }

QString TOpticalKerningThread::ProgressTitle(int32_t aCodePoint) {
  // Going through UCS-4 keeps a character above U+FFFF whole, which a single QChar could not hold.
  const char32_t character = char32_t(aCodePoint);
  return SafeFormat(GlobalText(GlobalTexts::AnalyzingProgress), {QString::fromUcs4(&character, 1)});
}

void TOpticalKerningThread::ReportProgress(const QString& aTitle, int32_t aPercentage) {
  UpdateProgress(aTitle, aPercentage, false);
}

bool TOpticalKerningThread::StopRequested() { return Terminated(); }

void TOpticalKerningThread::ExecuteWork() {
  // Nothing to kern is an error, never a run that did its work.
  if (!Lookup || !OpticalMetrics) throw Exception(QStringLiteral("The optical kerning has no lookup or no engine"));
  if (PerformOnExistingLookup)
    KernExistingLookup();
  else
    KernNewLookup();
  // The passes return quietly when stopped, so the abort is raised here, once their local objects
  // are gone. A stop that arrives after the last pair still counts as an abort.
  if (StopRequested()) RaiseAborted();
}

void TOpticalKerningThread::KernNewLookup() {
  TOpticalMetrics& engine = *OpticalMetrics;
  engine.SetRasterHeight(100);
  // Leads the engine's own progress and stop checks to the same virtual methods this pass uses.
  const TOpticalMetricsHandlers handlers(
      engine, [this](void*, const QString& aAction, double aProgress) { ReportProgress(aAction, Percent(aProgress)); },
      [this] { return StopRequested(); });
  engine.Clear();

  TFontContainer& font = engine.FontContainer();
  TCharList left, right, references;
  for (int32_t i = 0; i < font.Count(); ++i) {
    const int32_t cp = font.Items(i)->FirstCodePoint();
    // Only a glyph's first code point counts. Glyphs without one and those of other scripts are
    // left out, and without the script table nothing is collected at all.
    if (cp < 1 || !UnicodeScripts || UnicodeScripts->GetScript(cp) != ScriptTag("latn")) continue;
    if (engine.Figures == 0 && cp >= '0' && cp <= '9') continue;
    left << cp;
    right << cp;
    // Profiles are compared against the basic letters only, so the measuring for one glyph does
    // not grow with the number of accented letters in the font.
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) references << cp;
  }
  if (StopRequested()) return;

  // The cast is unchecked: the lookup must already have a first subtable, and that must be a pair
  // subtable.
  auto* subTable = static_cast<TGPOSPairLookupSub*>(Lookup->SubTables().Items(0));
  TOpenTypeFeatureSet* set = subTable->FeatureSet();
  TGlyphClassList& classes = set->GlyphClasses();

  // Each glyph joins the first class of its side whose profile it shares.
  const auto group = [&](const TCharList& aChars, TPendingClasses& aClasses, bool aLeft, double aStart) {
    for (int32_t i = 0; i < aChars.size(); ++i) {
      TGlyphContainer* glyph = nullptr;
      if (!font.GlyphByCodepoint(aChars[i], glyph) || !glyph) continue;
      // The distances the comparisons ask, measured beforehand on several threads.
      std::vector<std::pair<int32_t, int32_t>> distances;
      const int32_t cp = glyph->FirstCodePoint();
      // The glyph stands first when left classes are built and second when right ones are, so each
      // pair keeps its reading order.
      for (int32_t reference : references) distances.emplace_back(aLeft ? cp : reference, aLeft ? reference : cp);
      engine.SolveAhead(distances);
      TGlyphClass* match = aLeft ? engine.FindMatchingGlyphClassLeft(aClasses.View, *glyph, references, true)
                                 : engine.FindMatchingGlyphClassRight(aClasses.View, *glyph, references, true);
      if (match) {
        match->AddUniqueByGlyph(glyph);
      } else {
        // A glyph that matches no class founds a new one, which later glyphs can join, so the
        // grouping can depend on the order of the characters.
        aClasses.Add(new TGlyphClass(set, TGlyphClassSource::gcsAuto))->AddGlyph(glyph);
      }
      // Each side takes a quarter of the bar: on the right side, index 100 of 200 gives 100 / 200
      // * 25 + 25 = 37.5, shown as 38.
      ReportProgress(ProgressTitle(aChars[i]), Percent(double(i) / double(aChars.size()) * 25 + aStart));
      if (StopRequested()) return false;
    }
    return true;
  };
  TPendingClasses pendingLeft(set), pendingRight(set);
  if (!group(left, pendingLeft, true, 0) || !group(right, pendingRight, false, 25)) return;

  // From here the feature set owns the classes.
  std::vector<TGlyphClass*> lefts, rights;
  const auto hand = [&](TPendingClasses& aClasses, const QString& aPrefix, std::vector<TGlyphClass*>& aTo) {
    for (std::unique_ptr<TGlyphClass>& owned : aClasses.Owned) {
      TGlyphClass* c = owned.release();
      c->SortByCodePoint();
      // The class gets its name before it joins the list in which that name must be unique.
      classes.CreateUniqueAutoClassName(c, aPrefix);
      classes.Add(c);
      aTo.push_back(c);
    }
    aClasses.Owned.clear();
  };
  hand(pendingLeft, QStringLiteral("Kern_First"), lefts);
  hand(pendingRight, QStringLiteral("Kern_Second"), rights);

  TFontMaster* master = font.FontMasters().DefaultMaster();
  // The total is zero only when one side has no classes; the inner loop then never runs, so
  // nothing is divided by it.
  const double total = double(lefts.size()) * double(rights.size());
  const auto excluded = [&](int32_t cL, int32_t cR) {
    // Case is judged by the lead characters alone and the answer counts for the whole class pair.
    // Both options need a lowercase letter on the left, so pairs with a capital first are not
    // excluded.
    return (engine.ExcludeLowerUpper && IsLower(cL) && IsUpper(cR)) ||
           (engine.ExcludeLowerLower && IsLower(cL) && IsLower(cR));
  };
  // A class's first glyph and its first code point (0 without a glyph).
  const auto lead = [](TGlyphClass* aClass, TGlyphContainer*& aGlyph) {
    TGlyphCore* glyph = nullptr;
    aGlyph = aClass->TryGetPrimaryGlyph(glyph) ? AsGlyphContainer(glyph) : nullptr;
    return aGlyph ? aGlyph->FirstCodePoint() : 0;
  };
  for (size_t i = 0; i < lefts.size(); ++i) {
    TGlyphClass* l = lefts[i];
    TGlyphContainer* first = nullptr;
    const int32_t cL = lead(l, first);
    if (first) {
      // The row's distances, measured beforehand on several threads.
      std::vector<std::pair<int32_t, int32_t>> row;
      TGlyphContainer* second = nullptr;
      // Uses the same filter as the loop below, so no distance is measured ahead for a pair that
      // will be skipped.
      for (TGlyphClass* r : rights)
        if (const int32_t cR = lead(r, second); second && !excluded(cL, cR)) row.emplace_back(cL, cR);
      engine.SolveAhead(row);
    }
    for (size_t j = 0; j < rights.size(); ++j) {
      TGlyphContainer* second = nullptr;
      const int32_t cR = lead(rights[j], second);
      // Without a lead glyph on both sides there is nothing to measure; such a turn passes with no
      // report and no stop check.
      if (!first || !second) continue;
      TGlyphClass* r = rights[j];
      if (!excluded(cL, cR)) {
        const TKernPair* value = engine.KernValueOfChars(cL, cR);
        int64_t kerning = 0;
        // The limit itself is kept: with a TrimValue of 10, a kerning of -10 makes a pair and one
        // of 9 does not.
        if (value && value->Found && KerningBetween(*first, *second, master, value->Value, kerning) &&
            std::llabs(kerning) >= engine.TrimValue) {
          // Counts the pair as a user of both classes; the clean-up at the end goes by these
          // references.
          l->Reference();
          r->Reference();
          auto* pair = new TGPOSPair(set, l, r);
          // The whole kerning goes on the first side's advance; the second side gets an entry for
          // the master with no value set here.
          pair->LayersFirst().AddMaster(master)->Value().XAdvance = ClampToSmallInt(kerning);
          pair->LayersSecond().AddMaster(master);
          subTable->Items().Add(pair);
        }
      }
      // Pairing fills the second half of the bar: with 4 left and 5 right classes, i = 2 and j = 0
      // give 10 / 20 * 50 + 50 = 75.
      ReportProgress(ProgressTitle(cL), Percent(double(i * rights.size() + j) / total * 50 + 50));
      if (StopRequested()) return;
    }
  }

  for (const std::vector<TGlyphClass*>* side : {&lefts, &rights})
    for (TGlyphClass* c : *side) classes.RemoveUnreferenced(c);
}

void TOpticalKerningThread::KernExistingLookup() {
  TOpticalMetrics& engine = *OpticalMetrics;
  const int32_t n = Lookup->GetItemCount();
  // Also keeps a zero out of the percentage's division below.
  if (n == 0) return;
  TFontMaster* master = engine.FontContainer().FontMasters().DefaultMaster();
  int32_t count = 0;
  for (int32_t s = 0; s < Lookup->SubTables().Count(); ++s) {
    auto* subTable = static_cast<TGPOSPairLookupSub*>(Lookup->SubTables().Items(s));
    for (TGPOSPair* pair : subTable->Items().List()) {
      // Counted before the skips, so pairs passed over still move the percentage on at the next
      // report.
      ++count;
      TGlyphCore* first = nullptr;
      TGlyphCore* second = nullptr;
      // A pair lacking a primary glyph on either side keeps the advance it had, as does one for
      // which the engine finds no value.
      if (!pair->ClassFirst() || !pair->ClassSecond() || !pair->ClassFirst()->TryGetPrimaryGlyph(first) || !first ||
          !pair->ClassSecond()->TryGetPrimaryGlyph(second) || !second)
        continue;
      const TKernPair* value = engine.KernValueOfGlyphIndexes(first->GlyphIndex(), second->GlyphIndex(),
                                                              first->FirstCodePoint(), second->FirstCodePoint());
      if (!value || !value->Found) continue;
      int64_t kerning = 0;
      // TrimValue is not applied here: a pair already in the lookup stays, even when its new
      // advance is small or zero.
      if (KerningBetween(AsGlyphContainer(*first), AsGlyphContainer(*second), master, value->Value, kerning))
        pair->LayersFirst().ForceMaster(master)->Value().XAdvance = ClampToSmallInt(kerning);
      ReportProgress(ProgressTitle(first->FirstCodePoint()), Percent(double(count) / double(n) * 100));
      if (StopRequested()) return;
    }
  }
}

}  // namespace qm
