/*
 * Gives each test a fresh document with a default master and lets it grow glyph by glyph. Add
 * works in an update bracket of its own and returns a pointer that AddSquare and AddComponent take
 * to fill the glyph's main outline; those two open no bracket.
 */
#pragma once
// The pieces the category tests share: the reference data loaded once per
// suite and a small document whose glyphs the test adds by name.
#include <gtest/gtest.h>

#include <memory>

#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.h"
#include "geometry/outlinecontours.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/fontdatasuite.h"

namespace qmtest {

class CategoryTest : public qmtest::FontDataSuite {
 protected:
  void SetUp() override { doc.FontMasters().AddDefault(); }

  qm::TGlyphContainer* Add(const char* aName, std::initializer_list<int64_t> aCodepoints = {}) {
    doc.BeginUpdate();
    qm::TGlyphContainer* glyph = doc.AddGlyph();
    glyph->SetName(QString::fromUtf8(aName));
    // Characters refer to their glyph by index, so the glyph has to be in the document first.
    for (int64_t cp : aCodepoints) doc.AddCharacter(cp, glyph->GlyphIndex());
    doc.EndUpdate();
    return glyph;
  }
  static void AddSquare(qm::TGlyphContainer* aGlyph, double x0 = 50, double x1 = 450) {
    auto contour = std::make_unique<qm::TContour>(qm::TBezierCurve::bcQuadraticTTF);
    // The corners run clockwise, the TrueType direction for a filled contour.
    for (auto [x, y] : {std::pair{x0, 0.0}, {x0, 500.0}, {x1, 500.0}, {x1, 0.0}}) contour->AddNewPoint(x, y, true);
    aGlyph->MainOutline()->Elements().AddPath(std::move(contour));
  }
  static void AddComponent(qm::TGlyphContainer* aComposite, qm::TGlyphContainer* aMember) {
    aComposite->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(aMember);
  }

  qm::TFontContainer doc;
};

}  // namespace qmtest
