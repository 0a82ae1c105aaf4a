#pragma once
// What the tests of the font-wide edits share: a real document (DejaVu Sans
// or the two-master document) in a font manager, the round trip of an edit
// through perform, undo, redo and undo, then a redo so the test reads the
// state after the edit, and the selection of masters, instances, axes and
// axis values by position.
#include <gtest/gtest.h>

#include "support/actionharness.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"

namespace qmtest {

class TFontWideFixture : public ::testing::Test {
 protected:
  TActionHarness h;

  bool OpenDejaVu() {
    QString skip;
    if (h.OpenDejaVuSans(skip)) return true;
    Skip = skip.toStdString();
    return false;
  }
  bool OpenTwoMasters() {
    QString skip;
    if (h.OpenTwoMasters(skip)) return true;
    Skip = skip.toStdString();
    return false;
  }
  // The same script's document with wght, wdth and opsz, a master at each
  // axis's far end and a named instance there.
  bool OpenThreeAxes() {
    QString skip;
    const QString path = TestOutputPath(QStringLiteral("three_axes.ttf"));
    RunFixtureScript(QStringLiteral("make_two_master_font.py"), {path, QStringLiteral("--three-axes")}, skip);
    if (QFileInfo::exists(path) && h.OpenFont(path, skip)) return true;
    Skip = skip.isEmpty() ? std::string("make_two_master_font.py made no three-axis font") : skip.toStdString();
    return false;
  }
  std::string Skip;

  TActionHarness::TRoundTrip Run(qm::TActionBase& aAction) {
    const auto trip = h.RoundTrip(aAction);
    if (trip.Recorded) h.Manager.PerformRedo();
    return trip;
  }
  int32_t UndoCount() const { return h.Manager.UndoRedoRepeat().UndoCount(); }

  template <class TList>
  static void SelectItems(TList& aList, std::initializer_list<int> aItems) {
    aList.ClearSelection();
    for (int i : aItems) aList.Items(i)->SetSelected(true);
  }
  template <class TList>
  static std::vector<int> SelectedItems(TList& aList) {
    std::vector<int> out;
    for (int i = 0; i < aList.Count(); ++i)
      if (aList.Items(i)->Selected()) out.push_back(i);
    return out;
  }
  qm::TFontMasters& Masters() { return h.Doc().FontMasters(); }
  qm::TVarInstances& Instances() { return h.Doc().VarInstances(); }
  qm::TVariationAxes& Axes() { return h.Doc().VariationAxes(); }
  qm::TStatAxisValues& AxisValues() { return h.Doc().StyleAttributes().StatAxisValues; }
};

}  // namespace qmtest
