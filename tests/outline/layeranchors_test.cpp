// Anchors as layers see them: the anchors that follow an outline's
// transforms, the anchor placed on a layer, rectangle hits, the classes of
// layer anchor sets across a feature-set replacement, the older block's
// entries; and the outline's own byte-form members.
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.h"
#include "outline/anchormanager.h"
#include "outline/glyphanchors.h"
#include "outline/layertesthelpers.h"
#include "outline/outlineencodings.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qmtest;

namespace {

using qmtest::TUpdate;

using qmtest::Place;

// Two masters; glyph "a" with base anchors of class "top" on both masters,
// a mark anchor of class "top" on master 0, a helper on master 1 and a
// smart layer, each with an anchor of its own.
struct TAnchorFont : TLayerFont {
  // Constructed after the TLayerFont base, so Font already exists, and destroyed before it; the
  // update object therefore lives as long as the test's fixture.
  TUpdate Update{Font};
  TGlyphContainer* A;
  TAnchorClass* Top;
  TGlyphLayerDesignHelper* Helper;
  TGlyphLayerSmart* Smart;

  TAnchorFont() : TLayerFont(1000, 2) {
    A = AddGlyph(QStringLiteral("a"));
    AddRect(Layer(A, 0)->Outline().Elements(), 0, 0, 100, 100);
    AddRect(Layer(A, 1)->Outline().Elements(), 0, 0, 200, 200);
    Top = Font.FeatureSet().AnchorClasses().ForceClass(QStringLiteral("top"));
    Place(Anchors().ForceAnchor(A, Top, false, 0, Master(0)), 50, 100);
    Place(Anchors().ForceAnchor(A, Top, false, 0, Master(1)), 100, 200);
    // Asking for component 1 on the mark side also leaves a slot 0 that nobody places. It stays
    // NULL, and several tests below depend on that empty slot.
    Place(Anchors().ForceAnchor(A, Top, true, 1, Master(0)), 10, 20);
    Helper = A->Layers().AddHelper(Master(1), QStringLiteral("h"));
    // This anchor goes into the helper's own sets, not into the glyph anchors of the feature set,
    // although the helper belongs to master 1 as well.
    Place(Own(Helper, Master(1), false)->ForceAnchor(0), 7, 7);
    auto smart = std::make_unique<TGlyphLayerSmart>(&A->Layers());
    // Add takes over the unique_ptr, so the fixture keeps only the plain pointer that it returns;
    // the glyph's layers own the smart layer.
    Smart = static_cast<TGlyphLayerSmart*>(A->Layers().Add(std::move(smart)));
    // Only a layer of the second master: the default master has none.
    Place(Own(Smart, Master(1), false)->ForceAnchor(0), 3, 4);
  }
  TGlyphAnchors& Anchors() { return Font.FeatureSet().Anchors(); }
  // Both the class set and the master's entry are reached through Force calls, so reading through
  // this helper creates whatever is absent instead of reporting it.
  TOTGPOSAnchorList* Own(TGlyphLayerNew* aLayer, TFontMaster* aMaster, bool aMark) {
    return &aLayer->GetAnchors()->ForceAnchorSet(Top, aMark)->AnchorsLayers().ForceMaster(aMaster)->Anchors();
  }
  // Gives null when the glyph has no such anchor, as after the background swap below, so a test
  // must be sure of the anchor before it dereferences the result.
  TOTGPOSAnchor* Base(int aMaster) { return Anchors().FindAnchor(A, Top, false, 0, Master(aMaster)); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Anchors follow the outline

TEST(LayerAnchors, TransformsMoveTheAnchorsOfTheLayerOnly) {
  TAnchorFont f;
  // The lock is what holds this anchor at 100 when the outline of master 1 moves by 1000 further
  // down.
  f.Base(1)->Lock(true);
  f.Layer(f.A, 0)->Outline().MoveOutline(5, -5);
  // Base and mark anchors both follow the move: (50, 100) becomes (55, 95), and the mark's X goes
  // from 10 to 15.
  EXPECT_EQ(f.Base(0)->XCoord, 55);
  EXPECT_EQ(f.Base(0)->YCoord, 95);
  EXPECT_EQ(f.Anchors().FindAnchor(f.A, f.Top, true, 1, f.Master(0))->XCoord, 15);
  // Master 1 has its own anchors, and they are locked.
  f.Layer(f.A, 1)->Outline().MoveOutline(1000, 0);
  EXPECT_EQ(f.Base(1)->XCoord, 100);

  // A helper moves its own anchors, not the glyph's of its master.
  f.Base(1)->Lock(false);
  // The anchor of master 1 was unlocked just before, so its staying at 100 is due to the helper
  // having anchors of its own, of which the one at 7 moves to 10.
  f.Helper->Outline().MoveOutline(3, 0);
  EXPECT_EQ(f.Own(f.Helper, f.Master(1), false)->Item(0)->XCoord, 10);
  EXPECT_EQ(f.Base(1)->XCoord, 100);

  // A free outline and a scale touch no anchors.
  f.Layer(f.A, 0)->Outline().ScaleOutline(2);
  // Had the anchors followed the scale, 55 would have become 110.
  EXPECT_EQ(f.Base(0)->XCoord, 55);
  // With a null parent there is no layer through which anchors could be found, so the move changes
  // points only.
  TOutlineBase free(nullptr);
  AddRect(free.Elements(), 0, 0, 1, 1);
  free.MoveOutline(10, 10);
  EXPECT_EQ(f.Base(0)->XCoord, 55);
}

TEST(LayerAnchors, BackgroundSwapKeepsAnchorsWithTheirOutline) {
  TAnchorFont f;
  TGlyphLayerMaster* m0 = f.Layer(f.A, 0);
  m0->SwapWithBackground();
  // The master now draws the old background and holds its (absent) anchors;
  // moving what it draws moves the glyph's anchors of master 0.
  EXPECT_EQ(f.Base(0), nullptr);
  // The old anchor left with the outline it belonged to, so ForceAnchor makes a new one here. The
  // move then takes it from 1 to 3, which shows that the master's anchors still follow whatever
  // the master draws.
  Place(f.Anchors().ForceAnchor(f.A, f.Top, false, 0, f.Master(0)), 1, 1);
  m0->Outline().MoveOutline(2, 0);
  EXPECT_EQ(f.Base(0)->XCoord, 3);
}

// ---------------------------------------------------------------------------
// The anchor placed on a layer

TEST(LayerAnchors, AuthoredAnchorByLayerKind) {
  TAnchorFont f;
  // Owned by this test and never added to the glyph's layers. The case table keeps a raw pointer
  // to it, so it has to outlive the loop.
  auto interpolated = std::make_unique<TGlyphLayerInterpolated>(&f.A->Layers(), TVarTuple{0.5}, nullptr);
  // AuthoredAnchor takes a class id rather than a class pointer, which is what allows the table to
  // ask for an id that no class has.
  const int top = f.Top->Id;
  struct TCase {
    const char* Name;
    TBaseGlyphLayer* Layer;
    int ClassId;
    bool Mark;
    int Component;
    int X;  // -1: no anchor
  };
  // Each X is picked so that a wrong source shows. The helper must give its own 7, not the 100 of
  // the glyph's anchor on master 1, and on the mark side it gives null instead of falling back to
  // the glyph. The mark list has slots 0 and 1, so component 5 lies past its end.
  const std::vector<TCase> cases = {
      {"master 0 base", f.Layer(f.A, 0), top, false, 0, 50},
      {"master 1 base", f.Layer(f.A, 1), top, false, 0, 100},
      {"master 0 mark slot 1", f.Layer(f.A, 0), top, true, 1, 10},
      {"slot beyond the list", f.Layer(f.A, 0), top, true, 5, -1},
      {"unknown class id", f.Layer(f.A, 0), 99, false, 0, -1},
      {"helper at its master", f.Helper, top, false, 0, 7},
      {"helper, other side", f.Helper, top, true, 0, -1},
      {"smart: the first layer without a default one", f.Smart, top, false, 0, 3},
      {"interpolated layer", interpolated.get(), top, false, 0, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOTGPOSAnchor* anchor = f.Anchors().AuthoredAnchor(f.A, c.Layer, c.ClassId, c.Mark, c.Component);
    if (c.X < 0) {
      EXPECT_EQ(anchor, nullptr);
    } else {
      // A failed ASSERT leaves the whole test, so the null pointer is not dereferenced; the
      // remaining cases are then not run either.
      ASSERT_NE(anchor, nullptr);
      EXPECT_EQ(anchor->XCoord, c.X);
    }
  }
  // The mark list's slot 0 exists and is NULL: it is returned as it is.
  const TOTGPOSAnchor* empty = f.Anchors().AuthoredAnchor(f.A, f.Layer(f.A, 0), top, true, 0);
  // A non-null result does not yet mean a placed anchor: callers have to look at IsNULL too,
  // whereas a slot past the end of the list gives a null pointer.
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->IsNULL);
}

TEST(LayerAnchors, AnchorsInRectangleSelectTheValidAnchorsOfTheMaster) {
  TAnchorFont f;
  TAnchorSelection selection;
  // A stale entry that matches nothing in the font; the count of 2 after the first call proves
  // that the selection is replaced, not extended.
  selection.AddSelection(42, false, 0);
  // A reversed rectangle is normalised; it covers both master-0 anchors.
  EXPECT_TRUE(f.Anchors().AnchorsInRectangle(f.Layer(f.A, 0), TDoubleRect{60, 110, 0, 0}, &selection));
  ASSERT_EQ(selection.Count(), 2);
  // Hits come base side first, then marks: (50, 100) and after it (10, 20), both inside 0 to 60 by
  // 0 to 110.
  EXPECT_EQ(selection[0].AnchorClassIndex, f.Top->Id);
  EXPECT_FALSE(selection[0].Mark);
  EXPECT_TRUE(selection[1].Mark);
  EXPECT_EQ(selection[1].ComponentIndex, 1);
  // The selection is optional; with null the call only answers whether anything was hit. This
  // smaller rectangle holds just the mark at (10, 20).
  EXPECT_TRUE(f.Anchors().AnchorsInRectangle(f.Layer(f.A, 0), TDoubleRect{0, 0, 20, 30}, nullptr));
  // Master 1's anchor lies elsewhere; the NULL slot 0 of the mark list never hits.
  EXPECT_FALSE(f.Anchors().AnchorsInRectangle(f.Layer(f.A, 1), TDoubleRect{0, 0, 60, 110}, &selection));
  // A miss empties the selection as well, so the two hits from the first call do not linger.
  EXPECT_EQ(selection.Count(), 0);
  TGlyphContainer* plain = f.AddGlyph(QStringLiteral("plain"));
  // Even a rectangle this large finds nothing in a glyph that has no anchors.
  EXPECT_FALSE(f.Anchors().AnchorsInRectangle(f.Layer(plain, 0), TDoubleRect{-1e6, -1e6, 1e6, 1e6}, nullptr));
}

TEST(LayerAnchors, MarksOfClassKeepsTheGlyphsTheFilterAccepts) {
  TAnchorFont f;
  TGlyphContainer* b = f.AddGlyph(QStringLiteral("b"));
  Place(f.Anchors().ForceAnchor(b, f.Top, true, 0, f.Master(0)), 1, 1);
  std::vector<TGlyphCore*> all, filtered;
  f.Anchors().MarksOfClass(f.Top, all);
  f.Anchors().MarksOfClass(f.Top, all);
  // Two calls into the same vector still list each glyph once. A is among them although its mark
  // slot 0 is NULL, as slot 1 holds a placed anchor.
  EXPECT_EQ(all, (std::vector<TGlyphCore*>{f.A, b}));
  // The filter returns true for glyphs to keep, so b is left out here.
  f.Anchors().MarksOfClass(f.Top, filtered, [b](const TGlyphCore* g) { return g != b; });
  EXPECT_EQ(filtered, (std::vector<TGlyphCore*>{f.A}));
}

// ---------------------------------------------------------------------------
// Layer anchor classes across a replacement of the classes

TEST(LayerAnchors, CapturedClassesAreReattachedByNameOrDropped) {
  TAnchorFont f;
  TAnchorClassList& classes = f.Font.FeatureSet().AnchorClasses();
  TAnchorClass* gone = classes.ForceClass(QStringLiteral("gone"));
  f.Helper->GetAnchors()->ForceAnchorSet(gone, false);
  f.Helper->GetAnchors()->ForceAnchorSet(&classes.EntryExitClass(), true);
  TBackgroundLayer* bg = f.Layer(f.A, 0)->Background();
  bg->GetAnchors()->ForceAnchorSet(f.Top, true);
  // The capture has to be taken while the old classes still exist, since it is what ties each
  // layer's sets to class names once the list is cleared.
  const auto capture = CaptureLayerAnchorClasses(f.Font);
  // Three sets on the helper (top, gone, entry/exit), one on the smart layer and one on the
  // background of master 0. The glyph's own anchors are not counted.
  EXPECT_EQ(capture->Entries.size(), 5u);

  // The glyph anchors go with the old classes; new classes come by name.
  f.Anchors().Clear();
  classes.Clear();
  // Only "top" is created again. "gone" stays absent, so the helper's set for it has nothing to
  // attach to.
  TAnchorClass* newTop = classes.ForceClass(QStringLiteral("top"));
  RestoreLayerAnchorClasses(f.Font, *capture);
  const TVarAnchorSetList& helper = *f.Helper->GetAnchors();
  // Of the helper's three sets the one for "gone" is dropped; the other two keep their order.
  ASSERT_EQ(helper.Count(), 2);
  EXPECT_EQ(helper.Items(0)->AnchorClass, newTop);
  EXPECT_TRUE(helper.Items(1)->AnchorClass->IsCursive());
  // The entry/exit set returns to the list's own class without a class having been created for it
  // by name.
  EXPECT_EQ(helper.Items(1)->AnchorClass, &classes.EntryExitClass());
  EXPECT_EQ(bg->GetAnchors()->Items(0)->AnchorClass, newTop);
  EXPECT_EQ(f.Smart->GetAnchors()->Items(0)->AnchorClass, newTop);
}

// ---------------------------------------------------------------------------
// Entries of the older anchor block

TEST(LayerAnchors, OlderBlockEntriesFindDeleteAndRenumber) {
  TAnchorFont f;
  TAnchorManager manager(f.Anchors());
  TAnchorClassManagerEntries& entries = manager.Entries();
  TAnchorClass* other = f.Font.FeatureSet().AnchorClasses().ForceClass(QStringLiteral("other"));
  TOTGPOSAnchor at;
  Place(&at, 9, 8);
  entries.Add(std::make_unique<TAnchorClassManagerEntry>(&entries, f.A, false, f.Top));
  // The casts select the constructor that takes coordinates, so this entry starts with one anchor
  // at (1, 2) while the one before it has none.
  entries.Add(std::make_unique<TAnchorClassManagerEntry>(&entries, f.A, true, int16_t(1), int16_t(2), f.Top));
  entries.Add(std::make_unique<TAnchorClassManagerEntry>(&entries, f.A, true, &at, other));
  entries.Add(std::make_unique<TAnchorClassManagerEntry>(&entries, f.A, true, nullptr, other));
  EXPECT_TRUE(entries.Items(0)->Empty());
  EXPECT_FALSE(entries.Items(1)->Empty());
  EXPECT_EQ(entries.Items(2)->Anchors().Item(0)->XCoord, 9);
  // A null source anchor still produces slot 0, with X at 0. That value tells this entry apart
  // from the one at 9, which has the same glyph, side and class.
  EXPECT_EQ(entries.Items(3)->Anchors().Item(0)->XCoord, 0);
  // With two entries under the same key the first one wins; the side is part of the key, so the
  // base side finds nothing.
  EXPECT_EQ(entries.FindEntry(f.A, true, other), entries.Items(2));
  EXPECT_EQ(entries.FindEntry(f.A, false, other), nullptr);

  entries.DeleteEntry(f.A, true, other);  // the first of the two only
  ASSERT_EQ(entries.Count(), 3);
  // X 0 shows that the entry at 9 was removed and the later one moved down to index 2.
  EXPECT_EQ(entries.Items(2)->Anchors().Item(0)->XCoord, 0);
  entries.RebuildIds();
  // RebuildIds brings the id in line with the position, needed here because the deletion shifted
  // the last entry from 3 to 2.
  EXPECT_EQ(entries.Items(2)->Id(), 2);
  // Takes out every entry of the class, base and mark side alike, which leaves only the one for
  // "other".
  entries.DeleteClassReferences(f.Top);
  ASSERT_EQ(entries.Count(), 1);
  EXPECT_EQ(entries.Items(0)->CClass(), other);

  TAnchorClassManagerEntry& e = *entries.Items(0);
  e.DeleteAnchor(0);
  // The slot stays in the list after the deletion, so Empty() can be true while Count() is 1.
  EXPECT_EQ(e.Anchors().Count(), 1);
  EXPECT_TRUE(e.Empty());
  // Index 1 is just past the only slot, and it raises an error instead of being ignored.
  EXPECT_THROW(e.DeleteAnchor(1), EListError);
  e.Reference();
  e.Reference();
  EXPECT_EQ(e.RefCount(), 2);
  // Resets the count to zero however many references were taken; it does not release them one at a
  // time.
  entries.ClearReferences();
  EXPECT_EQ(e.RefCount(), 0);
}

TEST(LayerAnchors, OlderBlockEntryDropsInheritedAnchorsFromTheEnd) {
  TAnchorFont f;
  TAnchorManager manager(f.Anchors());
  // Lives on the stack and is never added to the manager's list. It is declared after the manager,
  // so it is destroyed before the list it refers to.
  TAnchorClassManagerEntry e(&manager.Entries(), f.A, false, f.Top);
  for (int i = 0; i < 3; ++i) Place(e.Anchors().Add(), i, i);
  // Inherited: slots 0 and 2.
  for (int i : {0, 2}) {
    e.Anchors().Item(i)->AutoAttached();
    e.Anchors().Item(i)->ClearInternalFlags();
  }
  e.LockAnchors(true);
  EXPECT_TRUE(e.Anchors().Item(1)->Locked());
  e.RemoveInheritedAnchors();
  // Slot 2 is last and can be removed. Slot 0 is only made NULL, because removing it would turn
  // the kept anchor at index 1 into component 0.
  ASSERT_EQ(e.Anchors().Count(), 2);
  EXPECT_TRUE(e.Anchors().Item(0)->IsNULL);
  EXPECT_FALSE(e.Anchors().Item(1)->IsNULL);
}

// ---------------------------------------------------------------------------
// The outline's byte-form members

TEST(OutlineByteForms, GlyphRecordOfALayerCarriesItsComponentBox) {
  TLayerFont f;
  TUpdate update(f.Font);
  TGlyphContainer* acute = f.AddGlyph(QStringLiteral("acute"));
  AddRect(f.Layer(acute)->Outline().Elements(), 0, 500, 50, 600);
  TGlyphContainer* g = f.AddGlyph(QStringLiteral("composite"));
  // The member spans 0 to 50 by 500 to 600, and the offset of 100 shifts its X range to 100 to
  // 150.
  AddComponent(f.Layer(g)->Outline().Elements(), acute, 100, 0);
  TMemoryStream record;
  f.Layer(g)->Outline().SaveToStreamTTF(record, false, false, false);
  // numberOfContours -1, then the member's box: 100, 500, 150, 600.
  EXPECT_EQ(Hex(record.Bytes().left(10)), Hex(Bytes({0xFF, 0xFF, 0x00, 0x64, 0x01, 0xF4, 0x00, 0x96, 0x02, 0x58})));

  // Read back into another layer: the member's glyph by index once connected.
  TGlyphContainer* back = f.AddGlyph(QStringLiteral("back"));
  TOutlineBase& outline = f.Layer(back)->Outline();
  outline.LoadFromGlyfStream(record, int(back->GlyphIndex()), 0, record.Size());
  // The record names its member by glyph index alone. Until the connection is made there is no
  // member glyph to measure, so this must come before the bounding box is read.
  outline.InitCompositeConnections();
  ASSERT_EQ(outline.NumberOfComponentsElements(), 1);
  EXPECT_TRUE(SameRect(outline.BoundingBox(), TDoubleRect{100, 500, 150, 600})) << RectText(outline.BoundingBox());
}

TEST(OutlineByteForms, FreeOutlineWritesTheBoxOfItsPoints) {
  TOutlineBase free(nullptr);
  // No layer stands behind this outline, so the box in the record has to come from these points,
  // which span 0 to 100 on both axes.
  AddQuadratic(free.Elements(), {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  TMemoryStream record;
  free.SaveToStreamTTF(record, false, true, false);
  EXPECT_EQ(Hex(record.Bytes()), Hex(Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x03,
                                            0x00, 0x00, 0x31, 0x35, 0x33, 0x15, 0x64, 0x64, 0x64})));
}

TEST(OutlineByteForms, RecordReadersReplaceTheOutlineAndSignal) {
  TLayerFont f;
  TUpdate update(f.Font);
  TGlyphContainer* g = f.AddGlyph(QStringLiteral("g"));
  TOutlineBase& outline = f.Layer(g)->Outline();
  AddRect(outline.Elements(), 0, 0, 10, 10);
  outline.InstructionStream().SetBytes(QByteArray("\x01\x02", 2));
  int changes = 0;
  // SetOnChange replaces the handler, so the one already installed is kept and called from the new
  // one; otherwise the layer's outline would lose it.
  auto hooked = outline.OnChange();
  outline.SetOnChange([&](TOutlineBase* s) {
    ++changes;
    if (hooked) hooked(s);
  });
  TMemoryStream universal, precise, hinting;
  outline.SaveToUniversalStream(universal);
  outline.PreciseSaveToStreamEx(precise);
  outline.SaveHintingDataToStream(hinting);
  // The hinting form is the length of the instructions in four bytes, high byte first, and then
  // the instructions themselves.
  EXPECT_EQ(Hex(hinting.Bytes()), Hex(Bytes({0, 0, 0, 2, 1, 2})));

  struct TCase {
    const char* Name;
    std::function<void()> Read;
    double Right;
  };
  // The factor 2 takes the right edge from 10 to 20. With 1.00005 plain scaling would give
  // 10.0005, yet the edge must come back as 10. Every reader rewinds its stream first, as one
  // stream serves two cases.
  const std::vector<TCase> cases = {
      {"universal x2", [&] { universal.SetPosition(0), outline.LoadFromUniversalStream(universal, 2.0); }, 20},
      {"universal x1.00005", [&] { universal.SetPosition(0), outline.LoadFromUniversalStream(universal, 1.00005); }, 10},
      {"precise", [&] { precise.SetPosition(0), outline.PreciseLoadFromStreamEx(precise, 24); }, 10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Extra content that a read must throw away: a reader that appended would leave more than one
    // element and a right edge of 600.
    AddRect(outline.Elements(), 500, 500, 600, 600);
    // Reset after the rectangle is added, so that only signals from the read itself are counted.
    changes = 0;
    c.Read();
    EXPECT_GT(changes, 0);
    EXPECT_EQ(outline.Elements().Count(), 1);
    EXPECT_DOUBLE_EQ(outline.BoundingBox().Right, c.Right);
    EXPECT_EQ(outline.SizeOfInstructions(), 2);
  }
  TMemoryStream none;
  WriteUInt32BE(none, 0);
  none.SetPosition(0);
  changes = 0;
  outline.LoadHintingDataFromStream(none);
  EXPECT_EQ(outline.SizeOfInstructions(), 0);
  // A length of 0 removes the instructions with exactly one signal and leaves the contours alone.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(outline.Elements().Count(), 1);
}

// ---------------------------------------------------------------------------
// Backgrounds and their anchors

TEST(LayerAnchors, CopyToBackgroundTakesTheMastersAnchorsOnlyWithTheWholeOutline) {
  struct TCase {
    const char* Name;
    bool Select;
    bool Add;
    int Elements;  // in the background afterwards
    int Sets;      // of the background's own anchors
  };
  // The background starts with one rectangle and one entry/exit set. Replacing leaves the master's
  // one element and two sets; adding gives 1 + 1 elements and 1 + 2 sets. A selection replaces the
  // outline, but the background keeps its single set.
  for (const TCase& c : {TCase{"whole, replacing", false, false, 1, 2}, TCase{"whole, adding", false, true, 2, 3},
                         TCase{"selection", true, false, 1, 1}}) {
    SCOPED_TRACE(c.Name);
    TAnchorFont f;
    TGlyphLayerMaster* m0 = f.Layer(f.A, 0);
    TBackgroundLayer* bg = m0->Background();
    AddRect(bg->Outline().Elements(), 0, 0, 1, 1);
    bg->GetAnchors()->ForceAnchorSet(&f.Font.FeatureSet().AnchorClasses().EntryExitClass(), false);
    // Element 0 is the only element, so the selection covers the entire outline and is still
    // treated as a partial copy.
    if (c.Select) m0->Selection().ElementSelection().AddSelection(0);
    m0->CopyToBackground(c.Add);
    EXPECT_EQ(bg->Outline().Elements().Count(), c.Elements);
    EXPECT_EQ(bg->GetAnchors()->Count(), c.Sets);
    if (!c.Select && !c.Add) {
      // The master's base and mark sets, each with master 0's layer only.
      const TVarAnchorSet* base = bg->GetAnchors()->FindAnchorSet(f.Top, false);
      ASSERT_NE(base, nullptr);
      // The glyph's base set also has an entry for master 1, which must not come along.
      EXPECT_EQ(base->AnchorsLayers().Count(), 1);
      EXPECT_EQ(base->FindAnchor(0, f.Master(0))->XCoord, 50);
    }
  }
}

TEST(LayerAnchors, LegacyBackgroundsBecomeHelperLayers) {
  TAnchorFont f;
  TGlyphLayerMaster* m0 = f.Layer(f.A, 0);
  TGlyphLayerMaster* m1 = f.Layer(f.A, 1);
  AddRect(m0->Background()->Outline().Elements(), 0, 0, 30, 30);
  m0->Background()->GetAnchors()->ForceAnchorSet(f.Top, false);
  m1->Background();  // empty: stays
  f.A->Layers().MigrateLegacyMaskToBackground();
  TGlyphLayerDesignHelper* helper = f.A->Layers().FindBackground(f.Master(0));
  ASSERT_NE(helper, nullptr);
  // The migrated helper starts hidden.
  EXPECT_FALSE(helper->LayerVisible());
  EXPECT_TRUE(SameRect(helper->Outline().BoundingBox(), TDoubleRect{0, 0, 30, 30}));
  // The set made on the background above holds no anchors, and after the migration it is on
  // neither the helper nor the background.
  EXPECT_EQ(helper->GetAnchors()->Count(), 0);
  // The background object itself remains and is only emptied.
  EXPECT_EQ(m0->BackgroundIfExists()->Outline().Elements().Count(), 0);
  EXPECT_EQ(m0->BackgroundIfExists()->GetAnchors()->Count(), 0);
  // The fixture's helper "h" sits on master 1, yet FindBackground does not take it for a
  // background.
  EXPECT_EQ(f.A->Layers().FindBackground(f.Master(1)), nullptr);
  // A second pass finds the helper and adds nothing.
  AddRect(m0->Background()->Outline().Elements(), 0, 0, 5, 5);
  const int count = f.A->Layers().Count();
  f.A->Layers().MigrateLegacyMaskToBackground();
  EXPECT_EQ(f.A->Layers().Count(), count);
}

TEST(LayerAnchors, InstanceFormReplacesOneMastersAnchors) {
  TAnchorFont f;
  TMemoryStream instance;
  f.Anchors().SaveToUniversalStreamInstance(instance, f.A, f.Master(0));
  // Two sets (base, mark) with master 0's slots; master 1 is not written.
  instance.SetPosition(0);
  // The stream opens with the number of sets. Reading it moves the position, hence the rewind
  // before loading.
  EXPECT_EQ(ReadUInt32(instance), 2u);
  TGlyphContainer* b = f.AddGlyph(QStringLiteral("b"));
  // Values that show the scope of the load: 999 on master 0 has to be overwritten, 5 on master 1
  // has to survive.
  Place(f.Anchors().ForceAnchor(b, f.Top, false, 0, f.Master(0)), 999, 999);
  Place(f.Anchors().ForceAnchor(b, f.Top, false, 0, f.Master(1)), 5, 6);
  instance.SetPosition(0);
  f.Anchors().LoadFromUniversalStreamInstance(instance, b, 0.5, f.Master(0));
  // The load must stop exactly at the end of its data, so that whatever follows in a larger stream
  // could be read next.
  EXPECT_EQ(instance.Position(), instance.Size());
  // The factor 0.5 halves the coordinates: 50 becomes 25, and the mark's 10 becomes 5.
  EXPECT_EQ(f.Anchors().FindAnchor(b, f.Top, false, 0, f.Master(0))->XCoord, 25);
  EXPECT_EQ(f.Anchors().FindAnchor(b, f.Top, true, 1, f.Master(0))->XCoord, 5);
  // The NULL slot is written and read back too; without it the mark in slot 1 would move to slot
  // 0.
  EXPECT_TRUE(f.Anchors().FindAnchor(b, f.Top, true, 0, f.Master(0))->IsNULL);
  EXPECT_EQ(f.Anchors().FindAnchor(b, f.Top, false, 0, f.Master(1))->XCoord, 5);
  // A glyph without anchors writes the count 0, and reading it clears that master only.
  TMemoryStream none;
  f.Anchors().SaveToUniversalStreamInstance(none, f.AddGlyph(QStringLiteral("c")), f.Master(0));
  EXPECT_EQ(Hex(none.Bytes()), Hex(Bytes({0, 0, 0, 0})));
  none.SetPosition(0);
  f.Anchors().LoadFromUniversalStreamInstance(none, b, 1.0, f.Master(0));
  EXPECT_EQ(f.Anchors().FindAnchor(b, f.Top, false, 0, f.Master(0)), nullptr);
  EXPECT_EQ(f.Anchors().FindAnchor(b, f.Top, false, 0, f.Master(1))->XCoord, 5);
}
