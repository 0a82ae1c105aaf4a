// One document shaped from four threads at once: the lookups build what they
// keep per glyph (apply indexes, start glyphs, class membership) on first
// use, and so do the outlines (element lists, boxes), so the threads meet
// there. Every thread's results equal those of another copy of the font
// shaped on one thread; under ThreadSanitizer the run is clean.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <atomic>
#include <thread>
#include <unordered_set>
#include <vector>

#include "document/fontcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "realfontsupport.h"
#include "support/fontdatasuite.h"

using namespace qm;

namespace {

class ConcurrentShaping : public qmtest::FontDataSuite {};

}  // namespace

TEST_F(ConcurrentShaping, FourThreadsShapeOneDocumentAsOneThreadDoes) {
  const struct {
    const char* Font;
    std::vector<const char16_t*> Texts;
  } cases[] = {
      // Pair kerning of classes, ligatures.
      {"dejavu/DejaVuSans.ttf", {u"AVATAR Tavern, To Yo LT P. F, V;", u"fi ffl Wa", u"\u0410\u0412 \u0413\u0430"}},
      // Joining forms, mark attachment, ligatures with marks.
      {"noto/NotoSansArabic-Regular.ttf",
       {u"\u0628\u064a\u062a \u0627\u0644\u0643\u062a\u0627\u0628", u"\u0644\u0627 \u0628\u064e\u0650",
        u"\u0645\u062d\u0645\u062f \u0633\u0644\u0627\u0645"}},
  };
  int shaped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Font);
    const QString path = QStringLiteral("/usr/share/fonts/truetype/") + QString::fromLatin1(c.Font);
    if (!QFileInfo::exists(path)) continue;
    TFontContainer reference, shared;
    ASSERT_TRUE(realfont::OpenShapingFont(reference, path));
    ASSERT_TRUE(realfont::OpenShapingFont(shared, path));
    std::vector<QStringList> expected;
    for (const char16_t* text : c.Texts) expected.push_back(realfont::Shape(reference, QString::fromUtf16(text)));

    // Nothing of the shared copy is shaped or measured before the threads
    // start: they build its lookups' indexes and its outlines' lists and
    // boxes (those the import left outdated) between them.
    constexpr int kThreads = 4, kRounds = 3;
    std::atomic<int> ready{0};
    std::vector<std::vector<QStringList>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        for (int round = 0; round < kRounds; ++round)
          for (size_t i = 0; i < c.Texts.size(); ++i) {
            // Each thread starts at another text, so different lookups meet.
            const size_t k = (i + size_t(t)) % c.Texts.size();
            results[size_t(t)].push_back(realfont::Shape(shared, QString::fromUtf16(c.Texts[k])));
          }
      });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
      for (int round = 0; round < kRounds; ++round)
        for (size_t i = 0; i < c.Texts.size(); ++i) {
          const size_t k = (i + size_t(t)) % c.Texts.size();
          EXPECT_EQ(results[size_t(t)][size_t(round) * c.Texts.size() + i], expected[k])
              << "thread " << t << ", round " << round << ", text " << k;
        }
    ++shaped;
  }
  if (shaped == 0) GTEST_SKIP() << "none of the fonts is installed";
}

// The layout writers ask classes for their glyphs outside shaping, without
// the set's lock (a mark class for its anchor class, a base class for its
// records): a class's membership map, made on first use, is made once while
// another thread shapes the same set and makes it too.
TEST_F(ConcurrentShaping, ClassesAskedWhileTheSetIsShapedAnswerAlike) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "NotoSansArabic-Regular.ttf is not installed";
  TFontContainer shared;
  ASSERT_TRUE(realfont::OpenShapingFont(shared, path));
  // Chosen before the threads start, so the asking thread reads no list the
  // shaping may extend: the classes large enough to keep a membership map.
  TGlyphClassList& list = shared.FeatureSet().GlyphClasses();
  std::vector<const TGlyphClass*> classes;
  std::vector<size_t> held;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TGlyphClass* c = list.Items(i);
    if (c->GlyphCount() <= 8) continue;
    classes.push_back(c);
    held.push_back(std::unordered_set<const TGlyphCore*>(c->Glyphs().begin(), c->Glyphs().end()).size());
  }
  ASSERT_GE(classes.size(), 4u);
  std::vector<const TGlyphContainer*> glyphs;
  for (int32_t g = 0; g < shared.Count(); ++g) glyphs.push_back(shared.Items(g));

  std::atomic<int> ready{0};
  QStringList shaped;
  std::vector<size_t> answered(classes.size());
  std::thread shaper([&] {
    ready.fetch_add(1);
    while (ready.load() < 2) std::this_thread::yield();
    // Joining forms and marks on their bases: the classes of both kinds.
    shaped = realfont::Shape(shared, QString::fromUtf16(u"\u0628\u064e\u0650\u062a\u064f \u0644\u0627 "
                                                        u"\u0643\u0650\u062a\u064e\u0627\u0628"));
  });
  std::thread asker([&] {
    ready.fetch_add(1);
    while (ready.load() < 2) std::this_thread::yield();
    for (size_t k = 0; k < classes.size(); ++k)
      for (const TGlyphContainer* g : glyphs) answered[k] += classes[k]->HoldsGlyph(g) ? 1 : 0;
  });
  shaper.join();
  asker.join();
  EXPECT_FALSE(shaped.isEmpty());
  for (size_t k = 0; k < classes.size(); ++k)
    EXPECT_EQ(answered[k], held[k]) << "class " << classes[k]->Name().toStdString();
}

namespace {

class ConcurrentClasses : public qmtest::FontDataSuite {};

// What the set's classes answer, by list position (-1: none): the owning
// list's look-ups by name, folded name, content and glyph, a view's look-up
// by name, each class's sub-classes, whether it holds a glyph twice, and
// where its last glyph and its neighbour in the font stand in it (a larger
// class answers from a map its first reader makes).
std::vector<int32_t> ClassAnswers(TGlyphClassList& aList, const TGlyphClassList& aView) {
  const auto at = [&](const TGlyphClass* aClass) { return aClass ? aList.IndexOf(aClass) : -1; };
  std::vector<int32_t> answers;
  for (int32_t i = 0; i < aList.Count(); ++i) {
    TGlyphClass* c = aList.Items(i);
    if (!c->IsSingleClass()) {
      TGlyphClass* equal = nullptr;
      aList.FindByClass(c, equal);
      answers.insert(answers.end(), {at(aList.GetClassByName(c->Name())),
                                     at(aList.GetClassByNameCI(c->Name().toUpper())),
                                     at(aView.GetClassByName(c->Name())), at(equal)});
    } else if (c->GlyphCount() > 0) {
      TGlyphClass* single = nullptr;
      aList.FindByGlyph(c->Glyph(0), single);
      answers.push_back(at(single));
    }
    QString repeated;
    answers.insert(answers.end(), {c->HasSubClasses() ? 1 : 0, c->SubClasses().Count(),
                                   c->GetIsUnique(repeated) ? 1 : 0});
    if (c->GlyphCount() > 0) {
      const TGlyphContainer* last = AsGlyphContainer(c->Glyph(c->GlyphCount() - 1));
      const TFontContainer* font = last->FontContainer();
      const int32_t next = last->GlyphIndex() + 1;
      answers.insert(answers.end(), {c->IndexOfGlyph(last),
                                     next < font->Count() ? c->IndexOfGlyph(font->Items(next)) : -2});
    }
  }
  return answers;
}

}  // namespace

// Readers beside each other (the layout writers on the export's side
// thread, shaping, the user interface) ask the class list and its classes
// what those make on first use: the list's indexes, a view's name index, a
// class's sub-class list and its unique-glyph answer. Four threads ask a set
// whose indexes an edit has just dropped, all at once, and answer as one
// thread asking another copy of the font does.
TEST_F(ConcurrentClasses, FourThreadsAskTheClassesAsOneThreadDoes) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "NotoSansArabic-Regular.ttf is not installed";
  TFontContainer reference, shared;
  ASSERT_TRUE(realfont::OpenShapingFont(reference, path));
  ASSERT_TRUE(realfont::OpenShapingFont(shared, path));
  // The same edits on both: each class's unique-glyph answer and the list's
  // index are forgotten (a glyph taken out and put back, two classes
  // swapped and swapped back).
  for (TFontContainer* doc : {&reference, &shared}) {
    TGlyphClassList& list = doc->FeatureSet().GlyphClasses();
    ASSERT_GE(list.Count(), 2);
    for (TGlyphClass* c : list)
      if (c->GlyphCount() > 0) {
        TGlyphContainer* last = AsGlyphContainer(c->Glyph(c->GlyphCount() - 1));
        c->DeleteGlyph(c->GlyphCount() - 1);
        c->AddGlyph(last);
      }
    list.Exchange(0, 1);
    list.Exchange(0, 1);
  }
  TGlyphClassList referenceView(&reference.FeatureSet(), false);
  referenceView.AssignByRef(reference.FeatureSet().GlyphClasses());
  const std::vector<int32_t> expected = ClassAnswers(reference.FeatureSet().GlyphClasses(), referenceView);
  ASSERT_FALSE(expected.empty());

  TGlyphClassList& list = shared.FeatureSet().GlyphClasses();
  TGlyphClassList view(&shared.FeatureSet(), false);
  view.AssignByRef(list);
  constexpr int kThreads = 4;
  std::atomic<int> ready{0};
  std::vector<std::vector<int32_t>> answers(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      answers[size_t(t)] = ClassAnswers(list, view);
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(answers[size_t(t)], expected) << "thread " << t;
}
