#pragma once
// What the grid tests share: the reference data loaded once per suite, a
// small document whose glyphs a test adds by name, and a grid over a result
// set of its glyphs.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.h"
#include "geometry/outlinecontours.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "overview/categories/categories.resultset.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "support/fontdatasuite.h"

namespace qmtest {

class GridTest : public qmtest::FontDataSuite {
 protected:
  void SetUp() override { doc.FontMasters().AddDefault(); }

  qm::TGlyphContainer* Add(const QString& aName, std::initializer_list<int64_t> aCodepoints = {}) {
    doc.BeginUpdate();
    qm::TGlyphContainer* glyph = doc.AddGlyph();
    glyph->SetName(aName);
    for (int64_t cp : aCodepoints) doc.AddCharacter(cp, glyph->GlyphIndex());
    doc.EndUpdate();
    return glyph;
  }
  static void AddSquare(qm::TGlyphContainer* aGlyph, double x0 = 50, double x1 = 450) {
    auto contour = std::make_unique<qm::TContour>(qm::TBezierCurve::bcQuadraticTTF);
    for (auto [x, y] : {std::pair{x0, 0.0}, {x0, 500.0}, {x1, 500.0}, {x1, 0.0}}) contour->AddNewPoint(x, y, true);
    aGlyph->MainOutline()->Elements().AddPath(std::move(contour));
  }
  // n glyphs "g0".. with squares.
  void AddGlyphs(int aCount) {
    for (int i = 0; i < aCount; ++i) AddSquare(Add(QStringLiteral("g%1").arg(i)));
  }
  // Every glyph of the document, in groups of aGroupSize when above 0.
  std::unique_ptr<qm::TResultSet> AllGlyphs(int aGroupSize = 0) {
    auto set = std::make_unique<qm::TResultSet>();
    set->SetCaption(QStringLiteral("Glyphs"));
    if (aGroupSize > 0) {
      set->Groups().SetName(QStringLiteral("Parts"));
      for (int g = 0; g * aGroupSize < doc.Count(); ++g) set->Groups().Add(g, QStringLiteral("Part %1").arg(g));
    }
    for (int i = 0; i < doc.Count(); ++i) {
      qm::TRow* row = qm::TRow::Create(*set, doc.Items(i));
      if (aGroupSize > 0) row->SetGroupId(i / aGroupSize);
    }
    return set;
  }
  // A grid of the given viewport size showing every glyph.
  std::unique_ptr<qm::TGlyphListView> MakeGrid(int aGroupSize = 0, QSize aSize = QSize(400, 300)) {
    auto grid = std::make_unique<qm::TGlyphListView>();
    grid->resize(aSize);
    grid->AssignFont(&doc);
    grid->SetResultSet(AllGlyphs(aGroupSize));
    return grid;
  }

  qm::TFontContainer doc;
};

}  // namespace qmtest
