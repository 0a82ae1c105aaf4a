/*
 * Checks how a pool lends out images and how pixels pass between a picture and a drawing image.
 * The pool tests lend by size and return by pointer, then compare pointers and the count to tell
 * whether an image was reused, resized or dropped. The order in which images are returned matters
 * there, because it settles which one is the least recently used. The transfer tests set and read
 * whole 32-bit words through SetRaw and Raw, so alpha and colour are compared exactly as stored.
 */
#include "outline/bitmappool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using qm::TBitmapPool;

TEST(BitmapPool, LendsDistinctImagesAndReusesTheReturnedOne) {
  TBitmapPool pool;
  QImage* a = pool.LockBitmapBySize(100, 50);
  QImage* b = pool.LockBitmapBySize(100, 50);
  ASSERT_NE(a, b);
  EXPECT_EQ(a->size(), QSize(100, 50));
  EXPECT_EQ(a->format(), qm::kDrawImageFormat);
  pool.UnlockBitmap(a);
  // b is still lent, so the only free image of this size is a. The count covers lent and free
  // images alike and stays at 2.
  EXPECT_EQ(pool.LockBitmapBySize(100, 50), a);
  EXPECT_EQ(pool.Count(), 2);
  // An image the pool does not hold is ignored.
  QImage stranger(4, 4, qm::kDrawImageFormat);
  pool.UnlockBitmap(&stranger);
  pool.UnlockBitmap(nullptr);
  EXPECT_EQ(pool.Count(), 2);
}

TEST(BitmapPool, GrowsPastItsSizeOnlyWhileAllAreLentAndShrinksAtTheNextLookup) {
  TBitmapPool pool;
  std::vector<QImage*> lent;
  // The widths run from 10 to 26, all different, so a lookup by size can match one image only.
  for (int i = 0; i < 17; ++i) lent.push_back(pool.LockBitmapBySize(10 + i, 10));
  EXPECT_EQ(pool.Count(), 17);
  for (QImage* image : lent) pool.UnlockBitmap(image);
  // The two least recently used go; the most recent one is found by size.
  QImage* again = pool.LockBitmapBySize(26, 10);
  EXPECT_EQ(pool.Count(), 15);
  // Only the pointer value is compared. The entries of lent whose images were dropped must not be
  // followed any more.
  EXPECT_EQ(again, lent.back());
}

TEST(BitmapPool, AFullPoolResizesItsLeastRecentlyUsedFreeImage) {
  TBitmapPool pool;
  std::vector<QImage*> lent;
  for (int i = 0; i < 16; ++i) lent.push_back(pool.LockBitmapBySize(10 + i, 10));
  // The first lent is now the least recently used.
  for (QImage* image : lent) pool.UnlockBitmap(image);
  // No image has this size (the widths are 10 to 25), so the pool has to change a free one; the
  // QImage keeps its address and the caller sees only new dimensions.
  QImage* resized = pool.LockBitmapBySize(300, 7);
  EXPECT_EQ(pool.Count(), 16);
  EXPECT_EQ(resized, lent.front());
  EXPECT_EQ(resized->size(), QSize(300, 7));
}

TEST(BitmapPool, ThreadsNeverShareALentImage) {
  TBitmapPool pool;
  std::vector<std::thread> threads;
  std::atomic<int> clashes{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        QImage* image = pool.LockBitmapBySize(8, 8);
        // Each mark is unique, as i stays below 1000: thread 3 in round 199 writes 3199. Full
        // alpha lets pixel() give back the very value that fill() stored.
        const uint32_t mark = 0xFF000000u | uint32_t(t * 1000 + i);
        image->fill(mark);
        // Gives the other threads a chance to run between the write and the check, when a shared
        // image would be overwritten.
        std::this_thread::yield();
        if (image->pixel(3, 3) != mark) ++clashes;
        pool.UnlockBitmap(image);
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(clashes.load(), 0);
}

// Needs a format of 32 bits per pixel and a position inside the image, as neither is checked.
void SetRaw(QImage& aImage, int x, int y, uint32_t aValue) {
  reinterpret_cast<uint32_t*>(aImage.scanLine(y))[x] = aValue;
}
uint32_t Raw(const QImage& aImage, int x, int y) {
  return reinterpret_cast<const uint32_t*>(aImage.constScanLine(y))[x];
}

TEST(PixelTransfer, CopiesWholeRowsBothWaysAndRefusesAnEmptySource) {
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.fill(0xFF102030u);
  QImage drawing(1, 1, qm::kDrawImageFormat);
  drawing.fill(0xFFABCDEFu);
  ASSERT_TRUE(qm::CopyBitmapPixels(picture, drawing, true));
  EXPECT_EQ(drawing.size(), QSize(3, 2));
  EXPECT_EQ(Raw(drawing, 2, 1), 0xFF102030u);
  SetRaw(drawing, 1, 0, 0x80402010u);
  // With false the drawing is the source. The picture must also leave RGB32, which has no alpha,
  // for the 0x80 to survive.
  ASSERT_TRUE(qm::CopyBitmapPixels(picture, drawing, false));
  EXPECT_EQ(picture.format(), qm::kDrawImageFormat);
  EXPECT_EQ(Raw(picture, 1, 0), 0x80402010u);

  QImage empty;
  QImage untouched(2, 2, qm::kDrawImageFormat);
  untouched.fill(0xFF00FF00u);
  EXPECT_FALSE(qm::CopyBitmapPixels(empty, untouched, true));
  EXPECT_EQ(untouched.size(), QSize(2, 2));
  EXPECT_EQ(Raw(untouched, 0, 0), 0xFF00FF00u);
  // The empty image is the source here too, because false reverses the direction.
  EXPECT_FALSE(qm::CopyBitmapPixels(untouched, empty, false));
}

TEST(PixelTransfer, UpsamplingMakesOpaqueBlocksOfEachPixel) {
  QImage picture(2, 1, qm::kDrawImageFormat);
  SetRaw(picture, 0, 0, 0x00336699u);  // transparent, with a colour
  SetRaw(picture, 1, 0, 0xFF010203u);
  QImage drawing(6, 3, qm::kDrawImageFormat);
  // Starts from zero so that a pixel the upsampling missed would show up below.
  drawing.fill(0u);
  qm::UpsampleBitmap(picture, drawing, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Raw(drawing, x, y), x < 3 ? 0xFF336699u : 0xFF010203u) << x << "," << y;
}

TEST(PixelTransfer, DownsamplingRoundsTheBlockMeanAndIsOpaque) {
  struct Case {
    std::vector<uint32_t> blues;  // nine blue values
    uint32_t expected;
  };
  // The mean is rounded to the nearest value: 4 / 9 = 0.44 gives 0 and 5 / 9 = 0.56 gives 1.
  const std::vector<Case> cases = {
      {{4, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{1, 1, 1, 1, 1, 0, 0, 0, 0}, 1},
      {{255, 255, 255, 255, 255, 255, 255, 255, 255}, 255},
      {{100, 100, 100, 100, 0, 0, 0, 0, 0}, 44},  // 400 / 9 = 44.4
  };
  for (const Case& c : cases) {
    QImage drawing(3, 3, qm::kDrawImageFormat);
    // Fills row by row: i = 5 lands at x = 2, y = 1.
    for (int i = 0; i < 9; ++i) SetRaw(drawing, i % 3, i / 3, c.blues[size_t(i)]);  // alpha 0
    QImage picture(1, 1, qm::kDrawImageFormat);
    picture.fill(0u);
    qm::DownsampleBitmap(drawing, picture, 3);
    EXPECT_EQ(Raw(picture, 0, 0), 0xFF000000u | c.expected);
  }
  // Channels stay apart.
  QImage drawing(2, 2, qm::kDrawImageFormat);
  drawing.fill(0xFF102030u);
  QImage picture(1, 1, qm::kDrawImageFormat);
  qm::DownsampleBitmap(drawing, picture, 2);
  EXPECT_EQ(Raw(picture, 0, 0), 0xFF102030u);
}

}  // namespace
