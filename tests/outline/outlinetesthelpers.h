#pragma once
// Small helpers of the outline tests: element lists built from point lists,
// and drawing commands read back from a painter path.
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/contourbuilder.h"
#include "outline/outlineelements.h"

namespace qmtest {

inline qm::TOutlinePath* AddQuadratic(qm::TOutlineElements& aList, const std::vector<TPt>& aPoints,
                                      bool aClosed = true) {
  return aList.AddPath(Quadratic(aPoints, aClosed));
}

inline qm::TOutlinePath* AddCubic(qm::TOutlineElements& aList, const std::vector<TPt>& aPoints, bool aClosed = true) {
  return aList.AddPath(Cubic(aPoints, aClosed));
}

inline qm::TCM Identity() {
  qm::TCM m;
  qm::MatrixIdentity(m);
  return m;
}

// The path's commands as text: "M x y", "L x y", "Q cx cy x y" for a cubic
// that is an elevated quadratic, "C ..." otherwise. Coordinates rounded to
// 1/1000.
inline QStringList PathCommands(const QPainterPath& aPath) {
  QStringList result;
  auto n = [](double v) { return QString::number(std::round(v * 1000) / 1000); };
  QPointF current;
  for (int i = 0; i < aPath.elementCount(); ++i) {
    const QPainterPath::Element e = aPath.elementAt(i);
    if (e.type == QPainterPath::MoveToElement) {
      result << QStringLiteral("M %1 %2").arg(n(e.x), n(e.y));
      current = QPointF(e.x, e.y);
    } else if (e.type == QPainterPath::LineToElement) {
      result << QStringLiteral("L %1 %2").arg(n(e.x), n(e.y));
      current = QPointF(e.x, e.y);
    } else if (e.type == QPainterPath::CurveToElement) {
      const QPointF c1(e.x, e.y);
      const QPointF c2(aPath.elementAt(i + 1).x, aPath.elementAt(i + 1).y);
      const QPointF end(aPath.elementAt(i + 2).x, aPath.elementAt(i + 2).y);
      const QPointF q1 = current + (c1 - current) * 1.5;
      const QPointF q2 = end + (c2 - end) * 1.5;
      if (std::abs(q1.x() - q2.x()) < 1e-3 && std::abs(q1.y() - q2.y()) < 1e-3)
        result << QStringLiteral("Q %1 %2 %3 %4").arg(n(q1.x()), n(q1.y()), n(end.x()), n(end.y()));
      else
        result << QStringLiteral("C %1 %2 %3 %4 %5 %6")
                      .arg(n(c1.x()), n(c1.y()), n(c2.x()), n(c2.y()), n(end.x()), n(end.y()));
      current = end;
      i += 2;
    }
  }
  return result;
}

}  // namespace qmtest

#include <map>
#include <stdexcept>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/utils.colors.h"
#include "geometry/geometry.selections.h"
#include "outline/otlf.common.anchors.h"

namespace qmtest {

// An outline stand-in that ties an element list to a glyph of a real document.
class TTestOutline : public qm::TObjectEx, public qm::IOutlineElementsOwner {
 public:
  explicit TTestOutline(qm::TGlyphContainer* aGlyph, const qm::TBaseLayer* aLayer = nullptr)
      : Elements(this), fGlyph(aGlyph), fLayer(aLayer) {}
  qm::TGlyphContainer* ElementsGlyph() const override { return fGlyph; }
  const qm::TBaseLayer* ElementsBaseLayer() const override { return fLayer; }

  qm::TOutlineElements Elements;

 private:
  qm::TGlyphContainer* fGlyph;
  const qm::TBaseLayer* fLayer;
};

// A document with glyphs of the given names, each with its code point when given.
struct TTestFont {
  qm::TFontContainer Font;
  explicit TTestFont(std::initializer_list<std::pair<const char*, int>> aGlyphs) {
    Font.BeginUpdate();
    for (const auto& [name, codepoint] : aGlyphs) {
      qm::TGlyphContainer* g = Font.AddGlyph();
      g->SetName(QString::fromLatin1(name));
      if (codepoint >= 0) Font.AddCharacter(codepoint, g->GlyphIndex());
    }
    Font.EndUpdate();
  }
  qm::TGlyphContainer* Glyph(const char* aName) {
    qm::TGlyphContainer* g = nullptr;
    Font.GlyphByName(QString::fromLatin1(aName), g);
    return g;
  }
};

// A glyph with fixed contours per layer, for decomposition tests.
class TFakeLayer : public qm::IMemberGlyph::TOutlineLayer {
 public:
  explicit TFakeLayer(const qm::TOutlineContours& aContours, bool aFail) : fFail(aFail) { fContours.Assign(aContours); }
  void ConvertToSimple(qm::TOutlineContours& aOut, const qm::TCM& aMatrix, bool aReverse) const override {
    if (fFail) throw std::runtime_error("decomposition failed");
    for (int i = 0; i < fContours.Count(); ++i) {
      qm::TContour& c = aOut.AddDuplicateFrom(fContours[i]);
      c.TransMatrixComplete(aMatrix);
      if (aReverse) c.ChangeDirection();
    }
  }

 private:
  qm::TOutlineContours fContours;
  bool fFail;
};

class TFakeGlyph : public qm::IMemberGlyph {
 public:
  TFakeGlyph(QString aName, int aIndex) : fName(std::move(aName)), fIndex(aIndex) {}
  QString GlyphName() const override { return fName; }
  int GlyphIndex() const override { return fIndex; }
  bool IsSmartComponent() const override { return false; }
  void InvalidateSmartInterpolator() override {}
  std::unique_ptr<TOutlineLayer> InstanceNeededEx(const qm::TBaseLayer*) override {
    return std::make_unique<TFakeLayer>(Contours, Fail);
  }
  std::unique_ptr<TOutlineLayer> SmartInstanceFromBase(const TOutlineLayer&, const qm::TVarCoordinates&) override {
    return nullptr;
  }
  void Add(std::unique_ptr<qm::TContour> aContour) { Contours.Add(std::move(aContour)); }

  qm::TOutlineContours Contours;
  bool Fail = false;

 private:
  QString fName;
  int fIndex;
};

inline qm::TOutlineComponent* AddComponentOf(qm::TOutlineElements& aList, qm::IMemberGlyph* aGlyph, double dx = 0,
                                             double dy = 0) {
  qm::TOutlineComponent* c = aList.AddComponent();
  c->Component().SetGlyphAndIndex(aGlyph);
  c->Component().offsetX = dx;
  c->Component().offsetY = dy;
  return c;
}

// Holds the font in an update for the life of the object.
struct TUpdate {
  explicit TUpdate(qm::TFontContainer& aFont) : Font(aFont) { Font.BeginUpdate(); }
  ~TUpdate() { Font.EndUpdate(); }
  qm::TFontContainer& Font;
};

inline void Place(qm::TOTGPOSAnchor* a, int x, int y) {
  a->XCoord = int16_t(x);
  a->YCoord = int16_t(y);
}

// The element indexes of a selection, in its order.
inline std::vector<int> Indexes(const qm::TElementSelection& s) {
  std::vector<int> result;
  for (const qm::TElementSelectionItem& item : s) result.push_back(item.ElementIndex);
  return result;
}

// Pixels of a drawn image.
constexpr qm::TAlphaColor kWhite = 0xFFFFFFFFu;
constexpr qm::TAlphaColor kBlack = 0xFF000000u;
constexpr qm::TAlphaColor kRed = 0xFFFF0000u;
constexpr qm::TAlphaColor kGreen = 0xFF00FF00u;
constexpr qm::TAlphaColor kBlue = 0xFF0000FFu;
inline qm::TAlphaColor Px(const QImage& aImage, int x, int y) { return aImage.pixel(x, y); }

}  // namespace qmtest
