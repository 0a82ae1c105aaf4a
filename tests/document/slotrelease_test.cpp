// The slot store gives its wholly free batches back after the last font
// closes (ReleaseFreeSlotBatches). A font still open keeps every object and
// point, also when the batches go back while it is copied and edited on
// other threads, and a font opened again afterwards, whose objects come in
// part from the batches given back, reads as it did before.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "foundation/utils.garbagecollector.h"
#include "foundation/utils.slotrelease.h"
#include "foundation/utils.slotstore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "support/documentedit.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const QString kOpen = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kClosed = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

std::unique_ptr<TFontContainer> OpenFont(const QString& aFile) {
  auto doc = std::make_unique<TFontContainer>();
  TOpenTypeImporter importer(*doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(aFile);
  return doc;
}

// The FONT block less what each read of a font makes anew: the document's
// id and the zone and stem ids.
QByteArray Comparable(TFontContainer& aDoc) {
  QByteArray block = qmtest::WithoutIds(qmtest::FontBlockBytes(aDoc));
  if (block.size() >= 8) std::fill(block.begin() + 4, block.begin() + 8, '\0');
  return block;
}

void WaitForTheCollector() {
  ASSERT_TRUE(qmtest::WaitUntil([] {
    const TGarbageCollectorInstance& collector = TGarbageCollector::Instance();
    return !collector.IsBusy() && collector.Waiting() == 0;
  }));
}

class ReleasedSlotBatches : public qmtest::WithReferenceData {};

}  // namespace

TEST_F(ReleasedSlotBatches, AnOpenFontKeepsItsObjectsAndAFontOpenedAgainReadsAlike) {
  if (!QFileInfo::exists(kOpen) || !QFileInfo::exists(kClosed)) GTEST_SKIP() << "DejaVu Sans or Noto Sans is missing";
  if (!SlotStoreRecycles()) GTEST_SKIP() << "the store passes through to the heap";
  std::unique_ptr<TFontContainer> open = OpenFont(kOpen);
  // The closed font is read on a thread of its own, as the program reads a
  // font, so its objects share no thread's lists with the open one's.
  std::unique_ptr<TFontContainer> closed;
  std::thread([&closed] { closed = OpenFont(kClosed); }).join();
  ASSERT_GT(open->Count(), 1000);
  ASSERT_GT(closed->Count(), 1000);
  // A copy of the open font made and freed here, so this thread's batches
  // hold the open font's objects beside free slots.
  {
    auto scratch = std::make_unique<TFontContainer>();
    scratch->CloneFrom(*open);
    qmtest::Edit(*open, [&] {
      for (TGlyphContainer* g : *open) g->Layers().DefaultMaster()->Outline().MoveOutline(1, 0);
    });
  }
  const QByteArray openBefore = qmtest::FontBlockBytes(*open);
  const QByteArray closedBefore = Comparable(*closed);
  TGarbageCollector::Collect(std::move(closed));
  WaitForTheCollector();

  EXPECT_GT(ReleaseFreeSlotBatches(), 0) << "the closed font's batches went back";
  EXPECT_EQ(qmtest::FontBlockBytes(*open), openBefore) << "the open font lost objects or points";

  // Batches go back all the while the open font is copied on another thread
  // and the closed one is read again here.
  std::atomic<bool> done{false};
  std::thread releasing([&done] {
    while (!done.load()) {
      ReleaseFreeSlotBatches();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  QByteArray copied;
  std::thread copying([&] {
    for (int round = 0; round < 3; ++round) {
      TFontContainer copy;
      copy.CloneFrom(*open);
      copied = qmtest::FontBlockBytes(copy);
    }
  });
  std::unique_ptr<TFontContainer> again = OpenFont(kClosed);
  copying.join();
  const QByteArray againBytes = Comparable(*again);
  again.reset();
  done = true;
  releasing.join();
  EXPECT_TRUE(againBytes == closedBefore) << "the font opened again reads otherwise";
  EXPECT_TRUE(copied == openBefore) << "the copy of the open font differs";
  EXPECT_EQ(qmtest::FontBlockBytes(*open), openBefore);
  // The open font is edited as before.
  TGlyphContainer* drawn = nullptr;
  for (TGlyphContainer* g : *open)
    if (!drawn && g->Layers().DefaultMaster()->Outline().Elements().Count() > 0) drawn = g;
  ASSERT_NE(drawn, nullptr);
  qmtest::Edit(*open, [&] { drawn->Layers().DefaultMaster()->Outline().MoveOutline(7, 0); });
  EXPECT_NE(qmtest::FontBlockBytes(*open), openBefore);
}

