#pragma once
// What the element, point and arrange action tests share: a glyph of its
// own at the end of the two-master document, its layers holding given
// contours, and the reading of a recorded layer record.
#include <gtest/gtest.h>

#include <QStringList>

#include "actions/fontactions.outline.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"
#include "variations/variations.masters.h"

namespace qmtest {

struct P {
  double X, Y;
  bool On = true;
};

inline std::unique_ptr<qm::TContour> Contour(std::initializer_list<P> aPoints,
                                             qm::TBezierCurve aCurve = qm::TBezierCurve::bcQuadraticTTF) {
  auto c = std::make_unique<qm::TContour>(aCurve);
  for (const P& p : aPoints) c->AddNewPointDouble(p.X, p.Y, p.On);
  return c;
}

inline std::unique_ptr<qm::TContour> Square(double aX, double aY, double aSize) {
  return Contour({{aX, aY}, {aX, aY + aSize}, {aX + aSize, aY + aSize}, {aX + aSize, aY}});
}

// "x,y x,y ..." with "*" after an off-curve point, "|open" for an open one.
inline QString Points(const qm::TContour& aContour) {
  QStringList out;
  for (const qm::TTrueTypePoint* p : aContour)
    out << QStringLiteral("%1,%2%3").arg(p->Coordinate.X).arg(p->Coordinate.Y).arg(p->OnCurve ? "" : "*");
  return out.join(QLatin1Char(' ')) + (aContour.Closed() ? QString() : QStringLiteral("|open"));
}

// One entry per element: its points, or "component <glyph name>".
inline QStringList Outline(qm::TGlyphLayerNew* aLayer) {
  QStringList out;
  for (qm::TOutlineElement* e : aLayer->Outline().Elements()) {
    if (qm::TOutlinePath* path = e->AsPath())
      out << Points(path->Contour());
    else
      out << QStringLiteral("component ") + e->AsComponent()->Component().Glyph()->GlyphName();
  }
  return out;
}

inline std::vector<int32_t> ElementIndexes(const qm::TElementSelection& aSelection) {
  std::vector<int32_t> out;
  for (const qm::TElementSelectionItem& item : aSelection) out.push_back(item.ElementIndex);
  return out;
}

inline std::vector<std::pair<int32_t, int32_t>> PointIndexes(const qm::TPointSelection& aSelection) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const qm::TPointSelectionItem& item : aSelection) out.emplace_back(item.ElementIndex, item.PointIndex);
  return out;
}

inline QByteArray Int32Bytes(int32_t aValue) {
  qm::TMemoryStream s;
  qm::WriteInt32(s, aValue);
  return s.Bytes();
}

// The change record of the first layer of a step on one glyph with the
// active-layer target: after the include flag, the two lefts and the
// decorations block.
inline QByteArray LayerChangeRecord(const QByteArray& aStep) {
  int at = Int32At(aStep, 14) + 1 + 16;
  at += 4 + Int32At(aStep, at);
  return aStep.mid(at);
}

// The record of the first layer of a step on one glyph with the active-layer
// target, for the actions on TActionOutlineBase alone.
inline QByteArray LayerRecord(const QByteArray& aStep) { return aStep.mid(Int32At(aStep, 14) + 1); }

class TLayerFixture : public ::testing::Test {
 protected:
  // The all-layers target edits every master of a compatible glyph.
  void SetUp() override {
    qm::AppSettings().EditAcrossLayers = true;
    QString skip;
    if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  }
  void TearDown() override { qm::AppSettings().EditAcrossLayers = false; }
  // A new glyph at the end; every master layer holds the contours, its
  // default master is the active layer, and only it is compared.
  qm::TGlyphLayerMaster* Layer(const std::function<void(qm::TOutlineElements&)>& aFill) {
    h.Doc().BeginUpdate();
    qm::TGlyphContainer* glyph = h.Doc().InsertGlyphEx(h.Doc().Count());
    for (qm::TGlyphLayerNew* layer : qm::GlyphMasterLayers(glyph)) {
      aFill(layer->Outline().Elements());
      layer->Outline().Changed();
    }
    h.Doc().EndUpdate();
    h.Select({glyph->GlyphIndex()});
    h.SnapshotGlyphs({glyph->GlyphIndex()});
    return glyph->Layers().DefaultMaster();
  }
  // Perform, undo, redo, undo through the harness, then redo again so the
  // test reads the state after the edit. An edit whose change lies in its
  // glyphs takes a step exactly when it changed them.
  TActionHarness::TRoundTrip Run(qm::TActionBase& aAction) {
    const auto trip = h.RoundTrip(aAction);
    if (aAction.ChangeLiesInGlyph()) {
      EXPECT_EQ(trip.Recorded, trip.Changed())
          << (trip.Recorded ? "a step that changed nothing" : "a change without a step");
    }
    if (trip.Recorded) h.Manager.PerformRedo();
    return trip;
  }
  TActionHarness h;
};

}  // namespace qmtest
