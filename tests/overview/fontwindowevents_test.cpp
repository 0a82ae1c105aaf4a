// The refresh a font window makes of one dispatch of document events, fed
// by hand: which steps run, in which order, for each kind of burst.
#include "document/glyphlists.h"
#include "overview/fontwindow.events.h"

using namespace qm;

namespace {

// Records every step; a recalculation runs the focused category, as the
// category tree does.
class TRecordingHost : public IFontRefreshHost {
 public:
  QStringList Log;
  // Set after construction, because the collector takes the host in its own constructor. It must
  // be set before an EndDispatch that recalculates, since RecalculateCategories uses it unchecked.
  TFontEventCollector* Collector = nullptr;
  void TakeDocumentLayerInstance() override { Log << "layer"; }
  // The count goes into the log so that "store 2" shows that the whole inserted list arrived, not
  // just that some selection was stored.
  void StoreSelection(TGlyphListEx& aGlyphs) override { Log << QStringLiteral("store %1").arg(aGlyphs.Count()); }
  void StoreEmptySelection() override { Log << "store empty"; }
  void ReverseSyncSelection() override { Log << "reverse sync"; }
  void StorePosition(bool aFocus) override { Log << (aFocus ? "position focus" : "position"); }
  void ReleaseGlyphRun() override { Log << "release run"; }
  void CloseChangedGlyphWindows() override { Log << "close windows"; }
  void RepaintGlyphWindows() override { Log << "repaint windows"; }
  void GlyphSelectionChanged() override { Log << "glyph selection"; }
  void ElementSelectionChanged() override { Log << "element selection"; }
  void BeginRefresh() override { Log << "begin"; }
  void StoreGridSelection() override { Log << "store grid"; }
  void RecalculateCategories(bool aFull) override {
    // The entry is written before CategoryRun re-enters the collector. EndDispatch is still
    // running at that point, so the collector has to accept the call between the "recalc" and
    // "rebuild" steps.
    Log << (aFull ? "recalc full" : "recalc outlines");
    Collector->CategoryRun();
  }
  void RefreshSorter() override { Log << "sorter"; }
  void RebuildGrid() override { Log << "rebuild"; }
  void RestoreSelection() override { Log << "restore"; }
  // Writes one entry whatever the set holds: mcGlyph alone gives "changed+glyph", and both flags
  // give "changed font+glyph". Other flags leave no trace, so a case cannot tell whether they were
  // passed.
  void FontChanged(TModelChanges aChanges) override {
    Log << (aChanges.Contains(TModelChange::mcFontProperties) ? QStringLiteral("changed font") : QStringLiteral("changed"))
        + (aChanges.Contains(TModelChange::mcGlyph) ? QStringLiteral("+glyph") : QString());
  }
  void InvalidateCaption() override { Log << "caption"; }
  void RestorePosition() override { Log << "restore position"; }
  void EndRefresh() override { Log << "end"; }
};

using S = TFontChangeState;

}  // namespace

TEST(FontEventCollection, EachBurstRefreshesOnceWithItsSteps) {
  // Null entries are enough because the host reads only Count(). A refresh step that dereferenced
  // a glyph of this list would break here.
  TGlyphListEx two(false);
  two.Add(nullptr);
  two.Add(nullptr);
  // Expected is the complete log in order, so an extra, missing or swapped step fails the case.
  // Even an empty burst closes the changed glyph windows. Selection of elements alone needs no
  // begin/end bracket, while the cases that rework the grid all run inside one. The lambdas that
  // use the list capture it by reference, so it has to outlive the table.
  const struct {
    const char* Burst;
    std::function<void(TFontEventCollector&)> Feed;
    QStringList Expected;
  } cases[] = {
      {"nothing", [](TFontEventCollector&) {}, {"close windows"}},
      {"selection only", [](TFontEventCollector& c) { c.GlyphSyncSelection(nullptr); },
       {"reverse sync", "close windows", "glyph selection", "begin", "store grid", "rebuild", "restore", "end"}},
      {"element selection only", [&](TFontEventCollector& c) { c.GlyphOutlineSelectionChanged(nullptr, two); },
       {"close windows", "element selection"}},
      {"indexes", [](TFontEventCollector& c) { c.FontChanged(nullptr, {S::fsIndexes}); },
       {"close windows", "begin", "store grid", "sorter", "rebuild", "restore", "changed font+glyph", "end"}},
      {"settings", [](TFontEventCollector& c) { c.FontChanged(nullptr, {S::fsSettings}); },
       {"close windows", "begin", "store grid", "recalc full", "rebuild", "restore", "changed font+glyph", "caption",
        "end"}},
      {"masters", [](TFontEventCollector& c) { c.FontChanged(nullptr, {S::fsMasters}); },
       {"layer", "close windows", "begin", "store grid", "recalc full", "rebuild", "restore", "changed font+glyph", "end"}},
      {"axes", [](TFontEventCollector& c) { c.FontChanged(nullptr, {S::fsAxes}); },
       {"layer", "close windows", "begin", "store grid", "sorter", "rebuild", "restore", "changed font+glyph", "end"}},
      {"outlines", [&](TFontEventCollector& c) { c.GlyphsChanged(nullptr, two); },
       {"position", "close windows", "begin", "store grid", "recalc outlines", "rebuild", "restore", "changed+glyph",
        "restore position", "end"}},
      {"inserted", [&](TFontEventCollector& c) { c.GlyphsInserted(nullptr, two); },
       {"store 2", "position focus", "close windows", "begin", "store grid", "recalc full", "rebuild", "restore",
        "changed+glyph", "restore position", "end"}},
      {"deleted", [&](TFontEventCollector& c) { c.GlyphsDeleted(nullptr, two); },
       {"release run", "store empty", "position", "close windows", "begin", "store grid", "recalc full", "rebuild",
        "restore", "changed+glyph", "restore position", "end"}},
      {"properties", [&](TFontEventCollector& c) { c.GlyphPropertiesChanged(nullptr, two); },
       {"position", "close windows", "begin", "store grid", "recalc full", "rebuild", "restore", "changed+glyph",
        "restore position", "end"}},
      {"many in one burst",
       [&](TFontEventCollector& c) {
         // Two index changes must still give one "sorter" and one "rebuild". The full refresh also
         // takes the place of the separate "glyph selection" and "element selection" entries, but
         // the reverse sync still runs, ahead of everything else.
         c.FontChanged(nullptr, {S::fsIndexes});
         c.GlyphSyncSelection(nullptr);
         c.FontChanged(nullptr, {S::fsIndexes});
         c.GlyphOutlineSelectionChanged(nullptr, two);
       },
       {"reverse sync", "close windows", "begin", "store grid", "sorter", "rebuild", "restore", "changed font+glyph",
        "end"}},
  };
  for (const auto& c : cases) {
    // A new host and collector for each case keep the log and the collected changes of one burst
    // out of the next.
    TRecordingHost host;
    TFontEventCollector collector(host);
    host.Collector = &collector;
    collector.BeginDispatch(nullptr);
    EXPECT_TRUE(collector.InDispatch());
    c.Feed(collector);
    collector.EndDispatch(nullptr);
    EXPECT_EQ(host.Log, c.Expected) << c.Burst;
    // EndDispatch has to clear the dispatch state even for the empty burst, which collected
    // nothing.
    EXPECT_FALSE(collector.InDispatch()) << c.Burst;
  }
}

TEST(FontEventCollection, ANewDispatchForgetsTheLastOne) {
  TRecordingHost host;
  TFontEventCollector collector(host);
  host.Collector = &collector;
  collector.BeginDispatch(nullptr);
  collector.FontChanged(nullptr, {S::fsSettings});
  // Starting again without an EndDispatch drops the collected fsSettings. Had it survived, the log
  // would also hold "recalc full", "caption" and the other steps of the "settings" case; what
  // remains is the log of an empty burst.
  collector.BeginDispatch(nullptr);
  collector.EndDispatch(nullptr);
  EXPECT_EQ(host.Log, QStringList{"close windows"});
}

TEST(FontEventCollection, AStepThatRaisesStillClosesTheGridBracketAndTheDispatch) {
  struct TFailing : TRecordingHost {
    // Throws without logging, after "begin", "store grid" and "sorter" have been written. The last
    // entry can then be "end" only if the bracket is closed while the exception unwinds.
    void RebuildGrid() override { throw std::runtime_error("rebuild failed"); }
  } host;
  TFontEventCollector collector(host);
  host.Collector = &collector;
  collector.BeginDispatch(nullptr);
  collector.FontChanged(nullptr, {S::fsIndexes});
  // The exception must reach the caller. Cleaning up by swallowing it would keep the log right but
  // fail here.
  EXPECT_THROW(collector.EndDispatch(nullptr), std::runtime_error);
  EXPECT_EQ(host.Log.last(), QStringLiteral("end"));
  EXPECT_FALSE(collector.InDispatch());
}
