#pragma once
// A small real document for the layer tests: glyphs with master layers in a
// font of one or more masters, and a few shapes to draw into them.
#include <QString>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineissues.h"
#include "outline/outlinetesthelpers.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

namespace qmtest {

struct TLayerFont {
  qm::TFontContainer Font;

  // aMasters masters on one axis, the first the default at 0, the others at
  // 1, 2, ... on the normalised scale.
  explicit TLayerFont(int aUnitsPerEm = 1000, int aMasters = 1) {
    Font.GlobalMetrics().fUnitsPerEm = aUnitsPerEm;
    Font.VariationAxes().AddVariationAxis();
    qm::TFontMaster* def = Font.FontMasters().AddDefault();
    def->SetName(QStringLiteral("Regular"));
    for (int i = 1; i < aMasters; ++i) {
      qm::TFontMaster* m = Font.FontMasters().AppendNewMaster(qm::TVarTuple{double(i)}, false);
      m->SetName(QStringLiteral("Master%1").arg(i));
    }
    qm::CopyOutlineIssueSettingsFromApplication();
  }

  qm::TFontMaster* Master(int aIndex = 0) { return Font.FontMasters().Items(aIndex); }

  // A glyph without layers (the document gives a new glyph its default
  // master's): each test makes the layers it needs.
  qm::TGlyphContainer* AddGlyph(const QString& aName, int aCodepoint = -1) {
    Font.BeginUpdate();
    qm::TGlyphContainer* g = Font.AddGlyph();
    g->Layers().Clear();
    g->SetName(aName);
    if (aCodepoint >= 0) Font.AddCharacter(aCodepoint, g->GlyphIndex());
    Font.EndUpdate();
    return g;
  }

  // The glyph's layer of master aIndex, made when missing.
  qm::TGlyphLayerMaster* Layer(qm::TGlyphContainer* aGlyph, int aIndex = 0) {
    return aGlyph->Layers().ForceMaster(Master(aIndex), false);
  }
};

// A closed quadratic rectangle of on-curve points, clockwise (y up).
inline qm::TOutlinePath* AddRect(qm::TOutlineElements& aList, double x0, double y0, double x1, double y1) {
  return AddQuadratic(aList, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

inline qm::TOutlineComponent* AddComponent(qm::TOutlineElements& aList, qm::TGlyphContainer* aGlyph, double dx = 0,
                                           double dy = 0) {
  return AddComponentOf(aList, aGlyph, dx, dy);
}

inline bool SameRect(const qm::TDoubleRect& a, const qm::TDoubleRect& b, double aTolerance = 1e-6) {
  return std::abs(a.Left - b.Left) <= aTolerance && std::abs(a.Top - b.Top) <= aTolerance &&
         std::abs(a.Right - b.Right) <= aTolerance && std::abs(a.Bottom - b.Bottom) <= aTolerance;
}

inline std::string RectText(const qm::TDoubleRect& r) {
  // Appended piece by piece: "(" + string trips a false -Wstringop-overflow in GCC 12 at -O2.
  std::string text = "(";
  for (double v : {r.Left, r.Top, r.Right, r.Bottom}) {
    if (text.size() > 1) text += ',';
    text += std::to_string(v);
  }
  text += ')';
  return text;
}

}  // namespace qmtest
