#pragma once
// Two pictures compared channel by channel: how many pixels differ by more
// than a tolerance, by how much at worst, and where the first one is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>

#include "support/testsupport.h"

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

// Equal to the committed picture at aFixture (a path below tests/fixtures/)
// but for aTolerance per channel. With QM_UPDATE_GOLDEN set the picture is
// written there instead, to be looked at before it is committed; on a
// difference the frame is written beside the test's output for a look.
inline ::testing::AssertionResult MatchesCommittedPicture(const QImage& aFrame, const QString& aFixture,
                                                          int aTolerance) {
  const QString path = FixturePath(aFixture);
  const QString name = QFileInfo(path).fileName();
  const QImage frame = aFrame.convertToFormat(QImage::Format_ARGB32);
  if (qEnvironmentVariableIsSet("QM_UPDATE_GOLDEN")) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!frame.save(path, "PNG")) return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    return ::testing::AssertionSuccess();
  }
  const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
  if (golden.isNull())
    return ::testing::AssertionFailure() << "no golden picture " << path.toStdString()
                                         << " (QM_UPDATE_GOLDEN=1 makes it)";
  if (golden.size() != frame.size())
    return ::testing::AssertionFailure() << name.toStdString() << ": size " << frame.width() << "x" << frame.height()
                                         << ", golden " << golden.width() << "x" << golden.height();
  const TPixelDifference diff = ComparePixels(frame, golden, aTolerance);
  if (diff.Count == 0) return ::testing::AssertionSuccess();
  const QString actual = TestOutputPath(QStringLiteral("actual_") + name);
  frame.save(actual, "PNG");
  return ::testing::AssertionFailure() << name.toStdString() << ": " << diff.Count << " pixels differ, worst by "
                                       << diff.Worst << ", first at (" << diff.FirstX << ", " << diff.FirstY
                                       << "); this frame is " << actual.toStdString();
}

}  // namespace qmtest
