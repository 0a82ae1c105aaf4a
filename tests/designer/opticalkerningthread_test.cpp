// Optical kerning of NotoSans-Regular's default master on the real worker:
// the classes it groups and names, the pairs it keeps by the trim value and
// the exclusions, the values it writes, how it ends when cancelled or when
// it fails, and the recomputation of an existing lookup.
#include "designer/opticalkerningthread.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.uiservice.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.lookuptypes.h"
#include "metrics/autometrics.engine.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "support/fontdatasuite.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.masters.h"

namespace qm {
namespace {

constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

// Records every report the pass makes, then hands it on to the dialog's path.
class TRecordingKerningThread : public TOpticalKerningThread {
 public:
  std::vector<int32_t> Progress;
  std::vector<QString> Titles;

 protected:
  void ReportProgress(const QString& aTitle, int32_t aPercentage) override {
    Progress.push_back(aPercentage);
    Titles.push_back(aTitle);
    TOpticalKerningThread::ReportProgress(aTitle, aPercentage);
  }
};

struct TPairKey {
  int32_t First, Second;  // the first code points of the two classes' first glyphs
  auto operator<=>(const TPairKey&) const = default;
};

class OpticalKerningThread : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    if (!QFile::exists(QLatin1String(kNoto))) GTEST_SKIP() << "fonts-noto-core is not installed";
    TOpenTypeImporter(doc).ImportFromFile(QLatin1String(kNoto));
    ASSERT_GT(doc.Count(), 1);
  }
  // Keeps the characters aKeep says yes to (the whole font's Latin takes
  // minutes in a test build).
  template <class F>
  void KeepCharacters(F aKeep) {
    TIntegerList drop;
    for (int32_t i = 0; i < doc.Characters().Count(); ++i) {
      const int64_t cp = doc.Characters().GetItem(i)->Codepoint();
      if (!aKeep(int32_t(cp))) drop.Add(int32_t(cp));
    }
    doc.BeginUpdate();
    doc.DeleteCharactersByCodepoint(drop);
    doc.EndUpdate();
  }
  // ASCII with e acute and E acute: letters that group with others, figures
  // and punctuation that are left out.
  void KeepBasicLatin() {
    KeepCharacters([](int32_t cp) { return cp <= 0x7F || cp == 0xE9 || cp == 0xC9 || cp == 0xE8; });
  }
  TGPOSPairLookup* NewLookup(bool aWithSubTable = true) {
    auto* lookup = static_cast<TGPOSPairLookup*>(doc.FeatureSet().AddLookup(lookuptype::PairAdjustment));
    if (aWithSubTable) lookup->AddSubTable();
    return lookup;
  }
  // An engine set up as the wizard's values set it (factor 27 unless told).
  std::unique_ptr<TOpticalMetrics> NewEngine(TOpticalKerningSettings aSettings = {27}) {
    auto engine = std::make_unique<TOpticalMetrics>(doc, doc.FontMasters().DefaultMaster());
    aSettings.ApplyTo(*engine);
    return engine;
  }
  TActionStatus Run(TOpticalKerningThread& aThread, TGPOSPairLookup* aLookup, TOpticalMetrics& aEngine,
                    bool aExisting = false) {
    aThread.Lookup = aLookup;
    aThread.OpticalMetrics = &aEngine;
    aThread.PerformOnExistingLookup = aExisting;
    TSilentUIService ui;
    const TActionStatus status = ui.RunWithProgress(aThread, QString());
    // The engine outlives the thread: no handler of the run is left on it.
    EXPECT_FALSE(aEngine.ProgressEvent);
    EXPECT_FALSE(aEngine.CheckTerminatedEvent);
    return status;
  }
  std::vector<TGlyphClass*> KernClasses(const char* aPrefix) {
    std::vector<TGlyphClass*> classes;
    for (TGlyphClass* c : doc.FeatureSet().GlyphClasses())
      if (c->Name().startsWith(QLatin1String(aPrefix))) classes.push_back(c);
    return classes;
  }
  static TGPOSPairLookupSub& Sub(TGPOSPairLookup* aLookup) {
    return *static_cast<TGPOSPairLookupSub*>(aLookup->SubTables().Items(0));
  }
  // The pairs by their classes' leading characters, with their advances.
  static std::map<TPairKey, int32_t> Pairs(TGPOSPairLookup* aLookup) {
    std::map<TPairKey, int32_t> pairs;
    for (TGPOSPair* pair : Sub(aLookup).Items()) {
      const TPairKey key{pair->ClassFirst()->Glyph(0)->FirstCodePoint(),
                         pair->ClassSecond()->Glyph(0)->FirstCodePoint()};
      EXPECT_EQ(pairs.count(key), 0u);
      pairs[key] = pair->LayersFirst().DefaultMaster()->Value().XAdvance;
    }
    return pairs;
  }
  TGlyphClass* ClassOf(const std::vector<TGlyphClass*>& aClasses, int32_t aCodePoint) {
    for (TGlyphClass* c : aClasses)
      if (c->IndexOfGlyph(doc.Items(doc.GlyphIndexByCodepoint(aCodePoint))) >= 0) return c;
    return nullptr;
  }
  // The advance of the pair of the classes holding the two characters.
  int32_t PairValue(TGPOSPairLookup* aLookup, int32_t aFirst, int32_t aSecond) {
    const std::vector<TGlyphClass*> lefts = KernClasses("Kern_First"), rights = KernClasses("Kern_Second");
    TGPOSPair* pair = nullptr;
    EXPECT_TRUE(Sub(aLookup).Items().FindPair(ClassOf(lefts, aFirst), ClassOf(rights, aSecond), pair));
    return pair ? pair->LayersFirst().DefaultMaster()->Value().XAdvance : 0;
  }
  int32_t Kerning(TOpticalMetrics& aEngine, int32_t aFirst, int32_t aSecond) {
    const TKernPair* pair = aEngine.KernValueOfChars(aFirst, aSecond);
    EXPECT_TRUE(pair && pair->Found);
    TFontMaster* master = doc.FontMasters().DefaultMaster();
    TGlyphContainer* first = doc.Items(doc.GlyphIndexByCodepoint(aFirst));
    TGlyphContainer* second = doc.Items(doc.GlyphIndexByCodepoint(aSecond));
    return pair->Value - first->Layers().FindByLayer(master)->Metrics().IntValueRSB() -
           second->Layers().FindByLayer(master)->Metrics().IntValueLSB();
  }

  TFontContainer doc;
};

TEST_F(OpticalKerningThread, ANewLookupGetsNamedClassesInCodePointOrderAndTheirOpticalPairs) {
  KeepBasicLatin();
  TGPOSPairLookup* lookup = NewLookup();
  std::unique_ptr<TOpticalMetrics> engine = NewEngine();
  TRecordingKerningThread thread;
  ASSERT_TRUE(Run(thread, lookup, *engine).IsSuccess());
  EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted);

  // Progress runs from 0 and never goes back.
  ASSERT_FALSE(thread.Progress.empty());
  EXPECT_EQ(thread.Progress.front(), 0);
  EXPECT_TRUE(std::is_sorted(thread.Progress.begin(), thread.Progress.end()));
  EXPECT_LE(thread.Progress.back(), 100);
  EXPECT_GE(thread.Progress.back(), 99);
  EXPECT_EQ(thread.Titles.front(), QStringLiteral("Analyzing character: A"));

  const std::vector<TGlyphClass*> lefts = KernClasses("Kern_First");
  const std::vector<TGlyphClass*> rights = KernClasses("Kern_Second");
  ASSERT_FALSE(lefts.empty());
  ASSERT_FALSE(rights.empty());
  int grouped = 0;
  for (const std::vector<TGlyphClass*>* side : {&lefts, &rights})
    for (TGlyphClass* c : *side) {
      SCOPED_TRACE(c->Name().toStdString());
      EXPECT_EQ(c->Source(), TGlyphClassSource::gcsAuto);
      ASSERT_GT(c->GlyphCount(), 0);
      for (int32_t g = 1; g < c->GlyphCount(); ++g)
        EXPECT_LT(c->Glyph(g - 1)->FirstCodePoint(), c->Glyph(g)->FirstCodePoint());
      if (c->GlyphCount() > 1) ++grouped;
      // Only Latin letters: figures, punctuation and symbols are of another script.
      for (int32_t g = 0; g < c->GlyphCount(); ++g) {
        const int32_t cp = c->Glyph(g)->FirstCodePoint();
        EXPECT_TRUE((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || cp == 0xE9 || cp == 0xC9 || cp == 0xE8)
            << cp;
      }
      // A class that no pair uses is gone again.
      EXPECT_GT(c->RefCount(), 0);
    }
  EXPECT_GT(grouped, 0);
  // Every letter is on each side once.
  for (const std::vector<TGlyphClass*>* side : {&lefts, &rights}) {
    int glyphs = 0;
    for (TGlyphClass* c : *side) glyphs += c->GlyphCount();
    EXPECT_EQ(glyphs, 52 + 3);
  }
  // Rounds share a right class led by the lowest of them, n and m the left
  // class of a.
  TGlyphClass* round = ClassOf(rights, 'o');
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->Glyph(0)->FirstCodePoint(), 'c');
  EXPECT_EQ(round, ClassOf(rights, 'e'));
  EXPECT_EQ(round->Name(), QStringLiteral("Kern_Second_c"));
  TGlyphClass* arch = ClassOf(lefts, 'n');
  ASSERT_NE(arch, nullptr);
  EXPECT_EQ(arch, ClassOf(lefts, 'm'));
  EXPECT_EQ(arch->Name(), QStringLiteral("Kern_First_a"));

  // Each pair holds the optical kerning of its leading characters on the
  // default master, nothing on the second glyph; with a trim value of 0
  // every class pair is there.
  const std::map<TPairKey, int32_t> pairs = Pairs(lookup);
  EXPECT_EQ(pairs.size(), lefts.size() * rights.size());
  TFontMaster* master = doc.FontMasters().DefaultMaster();
  for (TGPOSPair* pair : Sub(lookup).Items()) {
    ASSERT_EQ(pair->LayersFirst().Count(), 1);
    EXPECT_EQ(pair->LayersFirst().Items(0)->Master, master);
    ASSERT_EQ(pair->LayersSecond().Count(), 1);
    EXPECT_TRUE(pair->LayersSecond().Items(0)->Value().Empty());
  }
  std::unique_ptr<TOpticalMetrics> fresh = NewEngine();
  for (const auto& [key, value] : pairs) EXPECT_EQ(value, Kerning(*fresh, key.First, key.Second));
  EXPECT_LT(PairValue(lookup, 'T', 'o'), -40);
  EXPECT_LT(PairValue(lookup, 'V', 'A'), -40);
  EXPECT_LT(PairValue(lookup, 'T', 'o'), PairValue(lookup, 'H', 'o'));
}

bool IsLowerLetter(int32_t aCp) { return (aCp >= 'a' && aCp <= 'z') || aCp == 0xE8 || aCp == 0xE9; }
bool IsUpperLetter(int32_t aCp) { return (aCp >= 'A' && aCp <= 'Z') || aCp == 0xC9; }

TEST_F(OpticalKerningThread, TheTrimValueAndTheExclusionsDecideWhichPairsAreKept) {
  KeepBasicLatin();
  const auto run = [&](int32_t aTrim, bool aLowerUpper, bool aLowerLower) {
    TGPOSPairLookup* lookup = NewLookup();
    TOpticalKerningSettings settings{27};
    settings.TrimValue = aTrim;
    settings.ExcludeLowerUpper = aLowerUpper;
    settings.ExcludeLowerLower = aLowerLower;
    std::unique_ptr<TOpticalMetrics> engine = NewEngine(settings);
    TOpticalKerningThread thread;
    EXPECT_TRUE(Run(thread, lookup, *engine).IsSuccess());
    return Pairs(lookup);
  };
  // Trim 0 keeps every pair with a value, 0 included; the values the trim
  // cases below turn on are among them.
  const std::map<TPairKey, int32_t> all = run(0, false, false);
  const auto has = [&](int32_t aValue) {
    return std::any_of(all.begin(), all.end(), [&](const auto& aPair) { return aPair.second == aValue; });
  };
  ASSERT_TRUE(has(0));
  ASSERT_TRUE(has(-10));
  ASSERT_TRUE(has(9) || has(-9));
  ASSERT_EQ(all.count({'a', 'T'}), 1u);
  ASSERT_EQ(all.count({'T', 'a'}), 1u);

  struct TCase {
    const char* what;
    int32_t trim;
    bool lowerUpper, lowerLower;
    std::function<bool(const TPairKey&, int32_t)> kept;
  };
  const TCase cases[] = {
      {"trim 10 keeps -10, drops 9", 10, false, false,
       [](const TPairKey&, int32_t aValue) { return std::abs(aValue) >= 10; }},
      {"lowercase-uppercase left out", 0, true, false,
       [](const TPairKey& aKey, int32_t) { return !(IsLowerLetter(aKey.First) && IsUpperLetter(aKey.Second)); }},
      {"lowercase-lowercase left out", 0, false, true,
       [](const TPairKey& aKey, int32_t) { return !(IsLowerLetter(aKey.First) && IsLowerLetter(aKey.Second)); }},
      {"both left out and trimmed", 30, true, true,
       [](const TPairKey& aKey, int32_t aValue) { return std::abs(aValue) >= 30 && !IsLowerLetter(aKey.First); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<TPairKey, int32_t> expected;
    for (const auto& [key, value] : all)
      if (c.kept(key, value)) expected[key] = value;
    ASSERT_LT(expected.size(), all.size());
    const std::map<TPairKey, int32_t> pairs = run(c.trim, c.lowerUpper, c.lowerLower);
    EXPECT_TRUE(pairs == expected) << pairs.size() << " pairs, " << expected.size() << " expected";
    if (c.lowerUpper) {
      EXPECT_EQ(pairs.count({'a', 'T'}), 0u);
    }
    if (c.lowerUpper && c.trim == 0) {
      EXPECT_EQ(pairs.count({'T', 'a'}), 1u);
    }
  }
}

TEST_F(OpticalKerningThread, ANewPairBeyond16BitsIsClamped) {
  KeepCharacters([](int32_t cp) { return cp == 'L' || cp == 'T' || cp == 'o'; });
  TFontMaster* master = doc.FontMasters().DefaultMaster();
  doc.Items(doc.GlyphIndexByCodepoint('L'))->Layers().FindByLayer(master)->Metrics().SetRSBValueQM14(40000);
  TGPOSPairLookup* lookup = NewLookup();
  std::unique_ptr<TOpticalMetrics> engine = NewEngine();
  TOpticalKerningThread thread;
  ASSERT_TRUE(Run(thread, lookup, *engine).IsSuccess());
  std::unique_ptr<TOpticalMetrics> fresh = NewEngine();
  ASSERT_LT(Kerning(*fresh, 'L', 'T'), -32768);
  const std::map<TPairKey, int32_t> pairs = Pairs(lookup);
  ASSERT_EQ(pairs.count({'L', 'T'}), 1u);
  EXPECT_EQ(pairs.at({'L', 'T'}), -32768);
  EXPECT_EQ(pairs.at({'T', 'o'}), Kerning(*fresh, 'T', 'o'));
}

TEST_F(OpticalKerningThread, ALeftClassInNoPairIsRemoved) {
  // With both exclusions the left class of o pairs with nothing (every right
  // class is led by a letter); T's pairs keep both right classes.
  KeepCharacters([](int32_t cp) { return cp == 'T' || cp == 'o'; });
  const int32_t classes = doc.FeatureSet().GlyphClasses().Count();
  TGPOSPairLookup* lookup = NewLookup();
  TOpticalKerningSettings settings{27};
  settings.ExcludeLowerUpper = true;
  settings.ExcludeLowerLower = true;
  std::unique_ptr<TOpticalMetrics> engine = NewEngine(settings);
  TOpticalKerningThread thread;
  ASSERT_TRUE(Run(thread, lookup, *engine).IsSuccess());
  QStringList names;
  for (int32_t i = classes; i < doc.FeatureSet().GlyphClasses().Count(); ++i)
    names << doc.FeatureSet().GlyphClasses().Items(i)->Name();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Kern_First_T"), QStringLiteral("Kern_Second_T"),
                                QStringLiteral("Kern_Second_o")}));
  const std::map<TPairKey, int32_t> pairs = Pairs(lookup);
  EXPECT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs.count({'T', 'T'}), 1u);
  EXPECT_EQ(pairs.count({'T', 'o'}), 1u);
}

TEST_F(OpticalKerningThread, ACancelWhilePairingEndsAbortedAndKeepsTheClassesMadeSoFar) {
  KeepBasicLatin();
  // A trim no pair reaches: a full run leaves neither classes nor pairs.
  {
    TGPOSPairLookup* lookup = NewLookup();
    std::unique_ptr<TOpticalMetrics> engine = NewEngine();
    engine->TrimValue = 1000;
    TOpticalKerningThread thread;
    ASSERT_TRUE(Run(thread, lookup, *engine).IsSuccess());
    EXPECT_EQ(Sub(lookup).Items().Count(), 0);
    EXPECT_TRUE(KernClasses("Kern_").empty());
  }
  // Cancelled from the progress report, as the dialog's Cancel does: while
  // grouping, the classes not yet handed to the set go; while pairing, every
  // class made stays in the set, used or not.
  const int32_t setClasses = doc.FeatureSet().GlyphClasses().Count();
  for (const int32_t cancelAt : {10, 60}) {
    SCOPED_TRACE(cancelAt);
    TGPOSPairLookup* lookup = NewLookup();
    std::unique_ptr<TOpticalMetrics> engine = NewEngine();
    engine->TrimValue = 1000;
    TRecordingKerningThread thread;
    thread.OnProgress = [cancelAt](TProgressThreadEx* aSender, const QString&, int32_t aPercentage) {
      if (aPercentage >= cancelAt) {
        aSender->Abort();
        aSender->Terminate();
      }
    };
    const TActionStatus status = Run(thread, lookup, *engine);
    EXPECT_FALSE(status.IsSuccess());
    EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfAbortedByUser);
    ASSERT_FALSE(thread.Progress.empty());
    EXPECT_GE(thread.Progress.back(), cancelAt);
    EXPECT_LT(thread.Progress.back(), cancelAt + 30);
    for (const char* side : {"Kern_First", "Kern_Second"}) {
      int glyphs = 0;
      for (TGlyphClass* c : KernClasses(side)) glyphs += c->GlyphCount();
      EXPECT_EQ(glyphs, cancelAt < 50 ? 0 : 52 + 3) << side;
    }
    if (cancelAt < 50) {
      EXPECT_EQ(doc.FeatureSet().GlyphClasses().Count(), setClasses);
    }
    EXPECT_EQ(Sub(lookup).Items().Count(), 0);
  }
}

TEST_F(OpticalKerningThread, AFontWithoutLatinGivesAnEmptySubtableAndALookupWithoutOneAnError) {
  // Greek, Cyrillic, figures and punctuation only.
  KeepCharacters([](int32_t cp) {
    return cp < 0x80 ? !((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) : (cp >= 0x370 && cp <= 0x4FF);
  });
  ASSERT_GT(doc.Characters().Count(), 100);
  const int32_t classes = doc.FeatureSet().GlyphClasses().Count();
  TGPOSPairLookup* lookup = NewLookup();
  std::unique_ptr<TOpticalMetrics> engine = NewEngine();
  TRecordingKerningThread thread;
  EXPECT_TRUE(Run(thread, lookup, *engine).IsSuccess());
  EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted);
  EXPECT_EQ(Sub(lookup).Items().Count(), 0);
  EXPECT_EQ(doc.FeatureSet().GlyphClasses().Count(), classes);
  EXPECT_TRUE(thread.Progress.empty());

  TGPOSPairLookup* bare = NewLookup(false);
  TOpticalKerningThread failing;
  const TActionStatus status = Run(failing, bare, *engine);
  EXPECT_FALSE(status.IsSuccess());
  EXPECT_EQ(failing.FinishedState(), TProgressThreadState::tfError);
  EXPECT_TRUE(failing.FinishedText().contains(QLatin1String("index"), Qt::CaseInsensitive))
      << failing.FinishedText().toStdString();
  EXPECT_EQ(doc.FeatureSet().GlyphClasses().Count(), classes);
  // Nor is a thread without a lookup a success.
  TOpticalKerningThread empty;
  EXPECT_FALSE(Run(empty, nullptr, *engine).IsSuccess());
  EXPECT_EQ(empty.FinishedState(), TProgressThreadState::tfError);
}

TEST_F(OpticalKerningThread, AnExistingLookupGetsEveryPairRecomputedAndClampedTo16Bits) {
  KeepBasicLatin();
  TOpenTypeFeatureSet& set = doc.FeatureSet();
  TFontMaster* master = doc.FontMasters().DefaultMaster();
  const auto glyph = [&](int32_t aCp) { return doc.Items(doc.GlyphIndexByCodepoint(aCp)); };
  const auto single = [&](int32_t aCp) { return set.GlyphClasses().ForceByGlyph(glyph(aCp)); };
  TGPOSPairLookup* lookup = NewLookup();
  lookup->AddSubTable();
  const auto add = [&](int aSub, TGlyphClass* aFirst, TGlyphClass* aSecond, int16_t aValue) {
    auto* pair = new TGPOSPair(&set, aFirst, aSecond);
    pair->LayersFirst().AddMaster(master)->Value().XAdvance = aValue;
    pair->LayersSecond().AddMaster(master);
    static_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(aSub))->Items().Add(pair);
    return pair;
  };
  TGlyphClass* rounds = set.GlyphClasses().AddGlyphClass(TGlyphClassSource::gcsUser, QStringLiteral("rounds"));
  rounds->AddGlyph(glyph('o'));
  rounds->AddGlyph(glyph('e'));
  set.GlyphClasses().Add(rounds);
  TGlyphClass* empty = set.GlyphClasses().AddGlyphClass(TGlyphClassSource::gcsUser, QStringLiteral("empty"));
  set.GlyphClasses().Add(empty);
  TGPOSPair* to = add(0, single('T'), rounds, 0);
  TGPOSPair* av = add(0, single('A'), single('V'), 5);
  TGPOSPair* none = add(0, empty, single('o'), 7);
  TGPOSPair* lt = add(1, single('L'), single('T'), 0);
  // A right side bearing far beyond the em: the kerning is below -32768.
  glyph('L')->Layers().FindByLayer(master)->Metrics().SetRSBValueQM14(40000);

  std::unique_ptr<TOpticalMetrics> engine = NewEngine();
  TRecordingKerningThread thread;
  ASSERT_TRUE(Run(thread, lookup, *engine, true).IsSuccess());
  std::unique_ptr<TOpticalMetrics> fresh = NewEngine();
  EXPECT_EQ(to->LayersFirst().DefaultMaster()->Value().XAdvance, Kerning(*fresh, 'T', 'o'));
  EXPECT_LT(to->LayersFirst().DefaultMaster()->Value().XAdvance, -40);
  EXPECT_EQ(av->LayersFirst().DefaultMaster()->Value().XAdvance, Kerning(*fresh, 'A', 'V'));
  EXPECT_LT(Kerning(*fresh, 'L', 'T'), -32768);
  EXPECT_EQ(lt->LayersFirst().DefaultMaster()->Value().XAdvance, -32768);
  // A class without glyphs leaves its pair alone; no pair is added or removed.
  EXPECT_EQ(none->LayersFirst().DefaultMaster()->Value().XAdvance, 7);
  EXPECT_EQ(lookup->GetItemCount(), 4);
  EXPECT_EQ(thread.Progress, (std::vector<int32_t>{25, 50, 100}));
}

}  // namespace
}  // namespace qm
