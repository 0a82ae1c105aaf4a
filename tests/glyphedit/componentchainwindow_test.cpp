// Glyph windows on the committed font of doubling components, whose g40
// would draw 2^40 triangles (each gN two components of g(N-1), at 0 and 1
// unit): opened, the font is cut where a glyph would draw out more than
// 65,535 points, and every glyph draws in a real glyph window.
#include <gtest/gtest.h>

#include <QImage>

#include "frameharness.h"

using namespace qm;

namespace {

class DoublingChainWindow : public qmtest::FrameTest {
 protected:
  bool OpenTestFont(QString& aSkip) override {
    return h.OpenFont(qmtest::FixturePath(QStringLiteral("componentchain/doubling40.ttf")), aSkip);
  }
  // The canvas of a new window on aName, painted without a failure.
  QImage Shot(const char* aName) {
    TFrameGlyph& frame = Open(aName);
    const QImage shot = frame.PaintBox().grab().toImage();
    EXPECT_EQ(frame.FailedPaints(), 0) << aName;
    return shot;
  }
};

}  // namespace

// g14 draws 16,384 triangles; from g15 on each glyph keeps the component at
// 0 and draws exactly what g14 draws; g13 draws half as many.
TEST_F(DoublingChainWindow, EveryGlyphDrawsAndTheCutOnesDrawWhatTheyKept) {
  const QImage kept = Shot("g14");
  EXPECT_EQ(Shot("g15"), kept);
  EXPECT_EQ(Shot("g40"), kept);
  EXPECT_NE(Shot("g13"), kept);
  EXPECT_NE(Shot(".notdef"), kept);
}
