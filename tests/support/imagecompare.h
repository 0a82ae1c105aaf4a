#pragma once
// Two pictures compared channel by channel: how many pixels differ by more
// than a tolerance, by how much at worst, and where the first one is.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace qmtest {

struct TPixelDifference {
  int Count = 0;
  int Worst = 0;
  int FirstX = -1;
  int FirstY = -1;
};

// Both pictures must have the same size.
inline TPixelDifference ComparePixels(const QImage& aA, const QImage& aB, int aTolerance) {
  TPixelDifference diff;
  for (int y = 0; y < aA.height(); ++y)
    for (int x = 0; x < aA.width(); ++x) {
      const QRgb a = aA.pixel(x, y), b = aB.pixel(x, y);
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      diff.Worst = std::max(diff.Worst, d);
      if (d > aTolerance && diff.Count++ == 0) {
        diff.FirstX = x;
        diff.FirstY = y;
      }
    }
  return diff;
}

// Channels apart by at most aTolerance everywhere.
inline ::testing::AssertionResult SameWithin(const QImage& aA, const QImage& aB, int aTolerance) {
  if (aA.size() != aB.size()) return ::testing::AssertionFailure() << "sizes differ";
  const TPixelDifference diff = ComparePixels(aA, aB, aTolerance);
  if (diff.Count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << diff.Count << " pixels apart, worst by " << diff.Worst << ", first at "
                                       << diff.FirstX << ", " << diff.FirstY;
}

}  // namespace qmtest
