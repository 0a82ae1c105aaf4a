// An outline copied with TCloneOutlines::coShare (the export's private copy)
// reads its source's elements until it changes them: it reads and writes
// what a whole copy reads and writes, copies the list at its first change,
// and never touches the source, also when the source goes first.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/classes.streams.h"
#include "outline/componentdepth.h"
#include "outline/layertesthelpers.h"

using namespace qm;
using namespace qmtest;

namespace {

// The elements as the universal record writes them, and the TrueType record:
// what a reader of the outline gets.
QByteArray Written(TOutlineBase& aOutline) {
  TMemoryStream universal, record;
  aOutline.SaveToUniversalStream(universal);
  aOutline.SaveToStreamTTF(record, false, false, false);
  return universal.Bytes() + record.Bytes();
}

class SharedOutline : public ::testing::Test {
 protected:
  TLayerFont F;
  TGlyphContainer* Source = F.AddGlyph(QStringLiteral("source"));
  TGlyphContainer* Copy = F.AddGlyph(QStringLiteral("copy"));
  TGlyphContainer* Whole = F.AddGlyph(QStringLiteral("whole"));
  TGlyphContainer* Member = F.AddGlyph(QStringLiteral("member"));
  TOutlineBase& Outline(TGlyphContainer* aGlyph) { return F.Layer(aGlyph)->Outline(); }

  // A cubic square starting on the curve, and a quadratic triangle.
  void DrawSource() {
    AddCubic(Outline(Source).Elements(), {{0, 0}, {0, 50, false}, {50, 100, false}, {100, 100}, {100, 0}});
    AddQuadratic(Outline(Source).Elements(), {{200, 0}, {250, 80, false}, {300, 0}});
  }
  // The copy shares; the whole copy is copied as before.
  void CopyBoth() {
    Outline(Copy).CloneFrom(Outline(Source), TCloneOutlines::coShare);
    Outline(Whole).CloneFrom(Outline(Source));
  }
};

}  // namespace

TEST_F(SharedOutline, ReadsTheSourceUntilItChangesThenKeepsItsOwn) {
  DrawSource();
  const QByteArray source = Written(Outline(Source));
  CopyBoth();
  TOutlineBase& copy = Outline(Copy);
  ASSERT_TRUE(copy.SharesElements());
  EXPECT_EQ(&copy.ElementsToRead(), &Outline(Source).ElementsToRead());
  // Reading makes no copy: boxes, counts, records are the whole copy's.
  EXPECT_TRUE(SameRect(copy.BoundingBox(), Outline(Whole).BoundingBox())) << RectText(copy.BoundingBox());
  EXPECT_TRUE(SameRect(copy.BoundingBoxInk(), Outline(Whole).BoundingBoxInk()));
  EXPECT_EQ(copy.NumberOfPoints(), 8);
  EXPECT_EQ(copy.NumberOfContours(), 2);
  EXPECT_EQ(copy.GlyphType(), TGlyphType::gtSimple);
  EXPECT_EQ(copy.Compatible(Outline(Whole)), TInterpolationIssues{});
  EXPECT_EQ(Written(copy), Written(Outline(Whole)));
  EXPECT_TRUE(copy.SharesElements());

  // The first change copies the list and changes the copy alone.
  copy.MoveOutline(5, 0);
  EXPECT_FALSE(copy.SharesElements());
  EXPECT_NE(&copy.ElementsToRead(), &Outline(Source).ElementsToRead());
  EXPECT_TRUE(SameRect(copy.BoundingBox(), {5, 0, 305, 100})) << RectText(copy.BoundingBox());
  EXPECT_EQ(Written(Outline(Source)), source);
  Outline(Whole).MoveOutline(5, 0);
  EXPECT_EQ(Written(copy), Written(Outline(Whole)));
  // The copy's points are its own nodes, without flags, as a whole copy's.
  const TContour& mine = copy.Elements().Items(0)->AsPath()->Contour();
  const TContour& theirs = Outline(Source).Elements().Items(0)->AsPath()->Contour();
  EXPECT_NE(mine.Items(0)->NodeId(), theirs.Items(0)->NodeId());
  EXPECT_TRUE(mine.Items(0)->Flags.IsEmpty());
}

TEST_F(SharedOutline, OnlyWhatACopyGivesBackUnchangedIsShared) {
  struct Case {
    const char* Name;
    std::function<void(TOutlineElements&)> Draw;
    bool Shared;
  };
  const Case cases[] = {
      {"paths", [](TOutlineElements& e) { AddRect(e, 0, 0, 10, 10); }, true},
      {"nothing", [](TOutlineElements&) {}, false},
      {"a point with a flag",
       [](TOutlineElements& e) {
         AddRect(e, 0, 0, 10, 10)->Contour().Items(2)->Flags.Include(TTrueTypePointFlag::ttpfSelected);
       },
       false},
      {"a selected path", [](TOutlineElements& e) { AddRect(e, 0, 0, 10, 10)->MarkSelected(); }, false},
      {"a mask", [](TOutlineElements& e) { AddRect(e, 0, 0, 10, 10)->SetMask(true); }, false},
      {"a stroked path",
       [](TOutlineElements& e) {
         TStrokeAttrs stroke;
         stroke.Width = 20;
         stroke.MiterLimit = 9;
         AddRect(e, 0, 0, 10, 10)->SetStrokeAttrs(stroke);
       },
       false},
      {"a component", [this](TOutlineElements& e) { AddComponent(e, Member, 5, 0); }, false},
  };
  AddRect(Outline(Member).Elements(), 0, 0, 3, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Outline(Source).Clear();
    c.Draw(Outline(Source).Elements());
    CopyBoth();
    EXPECT_EQ(Outline(Copy).SharesElements(), c.Shared);
    EXPECT_EQ(Written(Outline(Copy)), Written(Outline(Whole)));
    const TOutlineElements& read = Outline(Copy).ElementsToRead();
    for (int i = 0; i < read.Count(); ++i) {
      EXPECT_TRUE(read.Items(i)->Flags.IsEmpty());
      EXPECT_EQ(read.Items(i)->StrokeAttrs().MiterLimit,
                Outline(Whole).ElementsToRead().Items(i)->StrokeAttrs().MiterLimit);
    }
  }
}

// The steps the export runs on every glyph: with nothing to do they leave a
// shared list shared; with something to do they copy it and do it on the
// copy, as on a whole copy, and the source stays.
TEST_F(SharedOutline, StepsWithNothingToDoLeaveTheListShared) {
  struct Step {
    const char* Name;
    std::function<void(TOutlineElements&)> Needing;  // what gives the step work
    std::function<void(TBaseGlyphLayer&)> Run;
  };
  const Step steps[] = {
      {"decomposing paths", nullptr, [](TBaseGlyphLayer& l) { l.Decompose(); }},
      {"contours start on the curve",
       [](TOutlineElements& e) { AddQuadratic(e, {{60, 90, false}, {90, 60}, {60, 30}}); },
       [](TBaseGlyphLayer& l) { l.ForceFirstOnCurve(); }},
      {"contours of one point go",
       [](TOutlineElements& e) { e.AddPath(TBezierCurve::bcQuadraticTTF)->Contour().AddNewPoint(7, 7, true); },
       [](TBaseGlyphLayer& l) { l.DeleteSinglePointContours(); }},
      {"elements beyond 16 bits go", [](TOutlineElements& e) { AddRect(e, 0, 0, 40000, 10); },
       [](TBaseGlyphLayer& l) { l.ProcessElementsOutOfBounds(); }},
      {"supported components", nullptr, [](TBaseGlyphLayer& l) { l.ForceSupportedComponents(); }},
      {"composite connections", nullptr, [](TBaseGlyphLayer& l) { l.Outline().InitCompositeConnections(); }},
      {"masks flattened", nullptr, [](TBaseGlyphLayer& l) { l.FlattenMasks(); }},
  };
  for (const Step& step : steps)
    for (const bool work : {false, true}) {
      if (work && !step.Needing) continue;
      SCOPED_TRACE(std::string(step.Name) + (work ? ", with work" : ", nothing to do"));
      Outline(Source).Clear();
      DrawSource();
      if (work) step.Needing(Outline(Source).Elements());
      const QByteArray source = Written(Outline(Source));
      CopyBoth();
      ASSERT_TRUE(Outline(Copy).SharesElements());
      step.Run(*F.Layer(Copy));
      step.Run(*F.Layer(Whole));
      EXPECT_EQ(Outline(Copy).SharesElements(), !work);
      EXPECT_EQ(Written(Outline(Copy)), Written(Outline(Whole)));
      EXPECT_EQ(Written(Outline(Source)), source);
    }
}

TEST_F(SharedOutline, ReplacingTheElementsLeavesTheSource) {
  DrawSource();
  const QByteArray source = Written(Outline(Source));
  struct Case {
    const char* Name;
    std::function<void(TOutlineBase&)> Replace;
    int Elements;
  };
  TOutlineBase other(nullptr);
  AddRect(other.Elements(), 0, 0, 1, 1);
  TMemoryStream universal;
  other.SaveToUniversalStream(universal);
  const Case cases[] = {
      {"cleared", [](TOutlineBase& o) { o.Clear(); }, 0},
      {"assigned", [&other](TOutlineBase& o) { o.Assign(other); }, 1},
      {"read from a stream",
       [&universal](TOutlineBase& o) {
         universal.SetPosition(0);
         o.LoadFromUniversalStream(universal, 1.0);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CopyBoth();
    TOutlineBase& copy = Outline(Copy);
    ASSERT_TRUE(copy.SharesElements());
    copy.BoundingBox();
    c.Replace(copy);
    EXPECT_FALSE(copy.SharesElements());
    EXPECT_EQ(copy.ElementsToRead().Count(), c.Elements);
    EXPECT_TRUE(SameRect(copy.BoundingBox(), c.Elements ? TDoubleRect{0, 0, 1, 1} : TDoubleRect{}))
        << RectText(copy.BoundingBox());
    EXPECT_EQ(Written(Outline(Source)), source);
  }
}

TEST(SharedOutlineLife, ACopyOutlivesItsSourceWithoutTouchingIt) {
  // Copies are freed on the deferred-freeing thread, maybe after their
  // source: the copy's end reads nothing of it (AddressSanitizer checks).
  auto source = std::make_unique<TOutlineBase>(nullptr);
  AddRect(source->Elements(), 0, 0, 10, 10);
  auto copy = std::make_unique<TOutlineBase>(nullptr);
  copy->CloneFrom(*source, TCloneOutlines::coShare);
  ASSERT_TRUE(copy->SharesElements());
  source.reset();
  copy.reset();
}

// The list is shared both ways: the source may change first (the document
// edited while its snapshot exports), and the copy reads on what it read.
TEST_F(SharedOutline, EitherSideChangesFirstAndTheOtherReadsOn) {
  for (const bool sourceFirst : {true, false}) {
    SCOPED_TRACE(sourceFirst ? "the source changes" : "the copy changes");
    Outline(Source).Clear();
    DrawSource();
    const QByteArray before = Written(Outline(Source));
    CopyBoth();
    const TOutlineElements* shared = &Outline(Source).ElementsToRead();
    ASSERT_EQ(&Outline(Copy).ElementsToRead(), shared);
    ASSERT_TRUE(Outline(Source).SharesElements());
    TOutlineBase& changing = Outline(sourceFirst ? Source : Copy);
    TOutlineBase& reading = Outline(sourceFirst ? Copy : Source);
    changing.MoveOutline(5, 0);
    EXPECT_FALSE(changing.SharesElements());
    EXPECT_NE(&changing.ElementsToRead(), shared);
    EXPECT_TRUE(SameRect(changing.BoundingBox(), {5, 0, 305, 100})) << RectText(changing.BoundingBox());
    EXPECT_EQ(&reading.ElementsToRead(), shared);
    EXPECT_EQ(Written(reading), before);
    // The change is what it makes of a whole copy.
    Outline(Whole).CloneFrom(reading);
    Outline(Whole).MoveOutline(5, 0);
    EXPECT_EQ(Written(changing), Written(Outline(Whole)));
  }
}

// Once the other outline went, the one left asks for its elements and gets
// the shared list itself, its own again: no copy, and its changes signal.
TEST_F(SharedOutline, TheOutlineLeftTakesTheListBackWithoutACopy) {
  DrawSource();
  auto copy = std::make_unique<TOutlineBase>(nullptr);
  copy->CloneFrom(Outline(Source), TCloneOutlines::coShare);
  ASSERT_TRUE(copy->SharesElements());
  const TOutlineElements* shared = &Outline(Source).ElementsToRead();
  copy.reset();
  EXPECT_EQ(&Outline(Source).Elements(), shared);
  EXPECT_FALSE(Outline(Source).SharesElements());
  Outline(Source).BoundingBox();
  AddRect(Outline(Source).Elements(), 400, 0, 450, 50);
  EXPECT_TRUE(SameRect(Outline(Source).BoundingBox(), {0, 0, 450, 100})) << RectText(Outline(Source).BoundingBox());
}

// What reads a shared outline through a composite that names its glyph
// takes no copy of it: the decomposition, the component bound's walk and
// question, and whether the composite uses a glyph.
TEST_F(SharedOutline, ReadersThroughAMemberLeaveItsListShared) {
  TGlyphContainer* user = F.AddGlyph(QStringLiteral("user"));
  TGlyphContainer* deeper = F.AddGlyph(QStringLiteral("deeper"));
  DrawSource();
  AddRect(Outline(Member).Elements(), 0, 0, 3, 3);
  struct Read {
    const char* Name;
    std::function<void()> Run;
  };
  const Read reads[] = {
      {"decomposing the composite", [&] { Outline(user).Decompose(); }},
      {"the component bound", [&] { BoundComponentDepth(F.Font); }},
      {"the bound's question", [&] { TComponentBoundCheck(F.Font).Fits(*deeper, *user); }},
      {"whether the composite uses a glyph", [&] { Outline(user).UsesGlyph(Member->GlyphIndex()); }},
      {"whether a composite of it uses a glyph", [&] { Outline(deeper).UsesGlyph(Member->GlyphIndex()); }},
  };
  for (const Read& read : reads) {
    SCOPED_TRACE(read.Name);
    CopyBoth();
    Outline(user).Clear();
    AddComponent(Outline(user).Elements(), Copy, 5, 0);
    Outline(deeper).Clear();
    AddComponent(Outline(deeper).Elements(), user, 0, 7);
    ASSERT_TRUE(Outline(Copy).SharesElements());
    read.Run();
    EXPECT_TRUE(Outline(Copy).SharesElements());
    EXPECT_EQ(&Outline(Copy).ElementsToRead(), &Outline(Source).ElementsToRead());
  }
}

// Threads that meet a shared outline at once (a composite's member read
// while its own glyph is on another thread): one copy is made and every
// thread gets it, while readers go on reading; the thread checker runs this.
TEST_F(SharedOutline, ThreadsCopyingAtOnceGetOneCopy) {
  DrawSource();
  CopyBoth();
  TOutlineBase& copy = Outline(Copy);
  ASSERT_TRUE(copy.SharesElements());
  copy.BoundingBox();
  const int threads = 4;
  std::atomic<int> ready{0};
  std::vector<const TOutlineElements*> got(size_t(threads), nullptr);
  std::vector<int> read(size_t(threads), 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < threads) std::this_thread::yield();
      if (t % 2 == 0)
        got[size_t(t)] = &copy.Elements();
      else
        read[size_t(t)] = copy.ElementsToRead().Count() + copy.NumberOfPoints();
    });
  for (std::thread& w : workers) w.join();
  EXPECT_FALSE(copy.SharesElements());
  for (int t = 0; t < threads; ++t)
    if (t % 2 == 0)
      EXPECT_EQ(got[size_t(t)], &copy.ElementsToRead());
    else
      EXPECT_EQ(read[size_t(t)], 2 + 8);
}
