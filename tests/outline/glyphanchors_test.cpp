/*
 * Exercises anchor classes, per-glyph attachment anchors and their stream forms through GoogleTest
 * cases that build small documents in memory. The path under test runs from a glyph to its
 * container, on to a set for one class and one side (base or mark), then to a layer per master,
 * and last to numbered anchor slots. Classes are shared by the document and addressed by index,
 * with -1 kept for the cursive entry/exit class, so a class list has to be filled before streams
 * that refer to it are read. Stream cases compare exact bytes, read them back into a second
 * document, or feed cut and inconsistent data and expect a given exception type. Warnings go
 * through one static listener, which a scoped helper swaps in and puts back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/anchormanager.h"
#include "outline/glyphanchors.h"
#include "support/documentedit.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

// Spaces in the literal serve as visual grouping and are removed before decoding, so test data can
// show its field boundaries: "01000000 0006" yields six bytes.
QByteArray HexBytes(const char* aHex) { return QByteArray::fromHex(QByteArray(aHex).replace(' ', "")); }

// A font with glyphs g0..gN, a weight axis, a default master and the anchors
// of its feature set.
struct TAnchorDocument {
  // Masters receives the still empty Axes and keeps working with it: the weight axis is added in
  // the body, ahead of the default master. The model is handed to the feature set last, once axis
  // and master are in place.
  explicit TAnchorDocument(int aGlyphs = 6) : Masters(Axes), Set(&Font), Anchors(&Set, &Classes) {
    Font.BeginUpdate();
    for (int i = 0; i < aGlyphs; ++i) Font.AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
    Font.EndUpdate(false);
    TVariationAxis* axis = Axes.AddVariationAxis();
    axis->AxisTag = TTag("wght");
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    Masters.AddDefault()->SetName(QStringLiteral("Regular"));
    Set.SetVariationModel(&Masters, nullptr);
  }
  // The destructor body runs before any member is destroyed, so the anchors are released while the
  // font, masters, feature set and classes they refer to still exist.
  ~TAnchorDocument() { Anchors.Clear(); }
  TGlyphContainer* Glyph(int i) { return Font.Items(i); }
  // Location 1.0 is the upper end of the normalised weight axis, 900 in this document. Ids are
  // rebuilt after the insertion and before the master is used, because the list has just changed.
  TFontMaster* Bold() {
    TFontMaster* m = Masters.AddMaster(TVarTuple({1.0}));
    m->SetName(QStringLiteral("Bold"));
    Masters.RebuildIds();
    return m;
  }

  // The declaration order is a dependency order. Members are constructed top to bottom, so Axes
  // exists before Masters, and Font, Set and Classes exist before Anchors takes their addresses.
  // Moving Anchors or Masters up would hand out pointers and references to objects not yet
  // constructed.
  TFontContainer Font;
  TVariationAxes Axes;
  TFontMasters Masters;
  TOpenTypeFeatureSet Set;
  TAnchorClassList Classes;
  TGlyphAnchors Anchors;
};

// Collects warnings for the lifetime of one scope. The listener is static state, so the previous
// one is kept and restored in the destructor; nested logs therefore have to end in reverse order,
// which block scope ensures.
class WarningLog {
 public:
  // The lambda captures this, so the object has to stay at its address while it is installed; the
  // tests use it as a plain local.
  WarningLog() { fOld = TWarningCollector::SetListener([this](const QString& s) { Lines << s; }); }
  ~WarningLog() { TWarningCollector::SetListener(fOld); }
  QStringList Lines;

 private:
  TWarningCollector::TListener fOld;
};

// Returns the project form as bytes, so a test can compare it literally or cut it at any length.
QByteArray ProjectBytes(const TGlyphAnchors& a) {
  TMemoryStream s;
  a.SaveToProjectStream(s);
  return s.Bytes();
}

}  // namespace

// ---- Anchor classes ----

class AnchorClassMarks : public qmtest::FontDataSuite {};

// Index -1 reaches the built-in class, which sits outside the list proper: index 0 is still empty,
// -2 has no meaning, and a search by the name "Cursive" finds nothing because names are looked up
// among the listed classes.
TEST(AnchorClassList, FreshListKnowsOnlyTheEntryExitClass) {
  TAnchorClassList list;
  ASSERT_NE(list.FindClassByIndex(-1), nullptr);
  EXPECT_EQ(list.FindClassByIndex(-1)->Name(), QStringLiteral("Cursive"));
  EXPECT_EQ(list.FindClassByIndex(-1)->Id, -1);
  EXPECT_TRUE(list.FindClassByIndex(-1)->IsCursive());
  EXPECT_EQ(list.FindClassByIndex(0), nullptr);
  EXPECT_EQ(list.FindClassByIndex(-2), nullptr);
  EXPECT_EQ(list.FindClass(QStringLiteral("Cursive")), nullptr);
}

TEST(AnchorClassList, CreatingForcingAndGeneratedNames) {
  TAnchorClassList list;
  TAnchorClass* a = list.CreateClass(QStringLiteral("top"));
  // CreateClass doesn't look for duplicates, so a second "top" is a new class with the next Id, 1.
  // ForceClass is the find-or-create call and returns the first match, leaving the count at 2.
  // Names are compared with case, hence no hit for "Top".
  TAnchorClass* b = list.CreateClass(QStringLiteral("top"));
  EXPECT_NE(a, b);
  EXPECT_EQ(b->Id, 1);
  EXPECT_EQ(list.ForceClass(QStringLiteral("top")), a);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.FindClass(QStringLiteral("Top")), nullptr);

  TAnchorClassList gen;
  gen.CreateClass(QStringLiteral("Anchor_1"));
  gen.CreateClass(QStringLiteral("Anchor_2"));
  // Anchor_1 and Anchor_2 are taken, so the next free name is Anchor_3. The number isn't reset by
  // Clear: the emptied list continues with Anchor_4 instead of reusing an earlier name.
  EXPECT_EQ(gen.CreateUniqueClass()->Name(), QStringLiteral("Anchor_3"));
  gen.Clear();
  EXPECT_EQ(gen.CreateUniqueClass()->Name(), QStringLiteral("Anchor_4"));
  // The entry/exit class survives a clear.
  EXPECT_EQ(gen.FindClassByIndex(-1)->Name(), QStringLiteral("Cursive"));
}

TEST(AnchorClassList, DefaultNamesComeFromTheCounterNotFromAddresses) {
  uint32_t serial = 0x10;
  TAnchorClassList list;
  // The source is called once per default name and increments first, so 0x10 gives 0x11 and then
  // 0x12, printed as eight hex digits. The lambda holds serial by reference; declaring serial
  // before list keeps it alive for as long as the list may call it.
  list.SetSerialSource([&serial] { return ++serial; });
  EXPECT_EQ(list.CreateDefaultClass()->Name(), QStringLiteral("Anchor_00000011"));
  EXPECT_EQ(list.CreateDefaultClass()->Name(), QStringLiteral("Anchor_00000012"));
}

TEST(AnchorClassList, AssignCopiesOrRefersAndTheComparisonsTellWhich) {
  TAnchorClassList source;
  source.CreateClass(QStringLiteral("top"));
  source.CreateClass(QStringLiteral("bottom"));
  TAnchorClassList copy;
  copy.Assign(source);
  // SameContent looks at what the classes say, Matches at whether they are the very same objects.
  // A copy owns new classes and passes just the first test; a reference list points at the
  // source's classes and passes the second.
  EXPECT_TRUE(copy.SameContent(source));
  EXPECT_FALSE(copy.Matches(source));
  TAnchorClassReferenceList refs;
  refs.Assign(source);
  EXPECT_TRUE(refs.Matches(source));
  copy.Items(1)->SetName(QStringLiteral("other"));
  EXPECT_FALSE(copy.SameContent(source));
  TAnchorClassList merged;
  merged.CreateClass(QStringLiteral("bottom"));
  // "bottom" is already present and is matched by name, so only "top" is appended: the result is
  // bottom, top, and not three entries.
  merged.Merge(source);
  ASSERT_EQ(merged.Count(), 2);
  EXPECT_EQ(merged.Items(1)->Name(), QStringLiteral("top"));
}

TEST(AnchorClassList, ProjectFormIsBigEndianNamesBehindALittleEndianCount) {
  TAnchorClassList list;
  list.CreateClass(QStringLiteral("top"));
  TMemoryStream out;
  list.SaveToStreamQM14(out);
  // The count 1 is little-endian, while the 16-bit length and the UTF-16 units are big-endian. The
  // length counts bytes: 0006 for the three units of "top".
  EXPECT_EQ(Hex(out.Bytes()), Hex(HexBytes("01000000 0006 0074006F0070")));

  TAnchorClassList wide;
  // The last character needs two UTF-16 units, so this name checks that the length covers
  // surrogate pairs. The null name that follows checks that a zero length reads back without
  // upsetting the stream position.
  wide.CreateClass(QString::fromUtf8("haut\xC3\xA9\xF0\x9F\x98\x80"));
  wide.CreateClass(QString());
  TMemoryStream w;
  wide.SaveToStreamQM14(w);
  TAnchorClassList back;
  TMemoryStream in(w.Bytes());
  back.LoadFromStreamQM14(in);
  EXPECT_TRUE(back.SameContent(wide));
  EXPECT_EQ(in.Position(), in.Size());

  // A count of 0x7FFFFFFF is followed by a single length with no text behind it. Reading has to
  // end with an exception at the end of the data.
  TMemoryStream damaged(HexBytes("FFFFFF7F 0002"));
  EXPECT_THROW(back.LoadFromStreamQM14(damaged), EReadError);
}

TEST(AnchorClassList, OlderClassTableSkipsTheEntryExitRecord) {
  // N = 3: record 0 "Cur", record 1 "top", record 2 empty (default name).
  TMemoryStream in(HexBytes("03000000 03000000 430075007200 03000000 74006F007000 00000000"));
  TAnchorClassList list;
  list.LoadFromStreamQM13(in);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->Name(), QStringLiteral("top"));
  EXPECT_EQ(list.Items(0)->Id, 0);
  EXPECT_TRUE(list.Items(1)->Name().startsWith(QStringLiteral("Anchor_")));
  EXPECT_EQ(list.FindClassByIndex(-1)->Name(), QStringLiteral("Cursive"));
  // A table holding nothing but the entry/exit record leaves an empty list, which also shows that
  // loading replaces the two classes read before.
  TMemoryStream one(HexBytes("01000000 00000000"));
  list.LoadFromStreamQM13(one);
  EXPECT_EQ(list.Count(), 0);
}

TEST(AnchorClassList, ImportanceOrder) {
  TAnchorClassList list;
  TAnchorClass* top = list.CreateClass(QStringLiteral("top"));
  TAnchorClass* topright = list.CreateClass(QStringLiteral("topright"));
  TAnchorClass* stacked = list.CreateClass(QStringLiteral("stacked_top"));
  TAnchorClass* generated = list.CreateUniqueClass();
  TAnchorClassRefs refs;
  // The input is the exact reverse of the expected order, so each pair has to change places. The
  // generated class ends up behind the three with descriptive names.
  refs.assign({generated, top, topright, stacked});
  refs.SortByImportance();
  EXPECT_EQ(refs, (std::vector<TAnchorClass*>{stacked, topright, top, generated}));
}

TEST_F(AnchorClassMarks, CombiningMarksFindTheirClassesByName) {
  TAnchorClassList list;
  for (const char* n : {"top", "cedilla", "ogonek", "horn", "bottom"}) list.CreateClass(QString::fromLatin1(n));
  // A null Mark or Base means that no class is expected on that side. The ogonek and horn rows
  // have a mark class but no base class, so the two sides are resolved separately.
  struct Case {
    int32_t CodePoint;
    const char* Mark;
    const char* Base;
  };
  const Case cases[] = {
      {0x0301, "top", "top"},       {0x0327, "cedilla", "cedilla"}, {0x0328, "ogonek", nullptr},
      {0x031B, "horn", nullptr},    {0x0323, "bottom", "bottom"},   {0x0041, nullptr, nullptr},
      {0x0338, nullptr, nullptr},  // overlay: "center" is not in the list
  };
  for (const Case& c : cases) {
    const TMarkAnchorClasses r = list.GetMarkAnchorClasses(c.CodePoint);
    // A missing class is turned into a null string, and fromLatin1 of a null pointer gives one as
    // well, so the "no class" rows compare equal without a branch.
    EXPECT_EQ(r.AnchorClassMark ? r.AnchorClassMark->Name() : QString(), QString::fromLatin1(c.Mark))
        << std::hex << c.CodePoint;
    EXPECT_EQ(r.AnchorClassBase ? r.AnchorClassBase->Name() : QString(), QString::fromLatin1(c.Base))
        << std::hex << c.CodePoint;
  }
  // The lookup only searches. Even the overlay row, whose class isn't listed, adds nothing to the
  // five.
  EXPECT_EQ(list.Count(), 5);
}

// ---- Glyph anchors ----

TEST(GlyphAnchors, ForceAnchorGrowsWithEmptySlotsAndDeletingCompactsAway) {
  TAnchorDocument doc;
  TAnchorClass* top = doc.Classes.CreateClass(QStringLiteral("top"));
  // Asking for index 2 on a glyph without anchors creates the container, the set, the layer and
  // three slots. Slots 0 and 1 are fillers marked NULL; only the requested one is live, starting
  // at 0.
  TOTGPOSAnchor* a = doc.Anchors.ForceAnchor(doc.Glyph(1), top, false, 2, nullptr);
  ASSERT_NE(a, nullptr);
  TOTGPOSAnchorList* list = doc.Anchors.FindBaseAnchors(doc.Glyph(1), top, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 3);
  EXPECT_TRUE(list->Item(0)->IsNULL);
  EXPECT_TRUE(list->Item(1)->IsNULL);
  EXPECT_FALSE(list->Item(2)->IsNULL);
  EXPECT_EQ(a->XCoord, 0);
  // A second request for the same slot returns the existing anchor. Count refers to glyph
  // containers, so three slots on one glyph still make 1.
  EXPECT_EQ(doc.Anchors.ForceAnchor(doc.Glyph(1), top, false, 2, nullptr), a);
  EXPECT_EQ(doc.Anchors.Count(), 1);

  // With slot 2 gone, only NULL slots remain. They carry nothing, so the list, its set and the
  // glyph's container are removed too, and ByGlyph answers nullptr.
  qmtest::Edit(doc.Font, [&] { doc.Anchors.DeleteAnchor(doc.Glyph(1), top, false, 2, nullptr); });
  EXPECT_EQ(doc.Anchors.ByGlyph(doc.Glyph(1)), nullptr);
  // Missing glyph, set or index: nothing happens.
  qmtest::Edit(doc.Font, [&] {
    EXPECT_NO_THROW(doc.Anchors.DeleteAnchor(doc.Glyph(1), top, false, 0, nullptr));
    doc.Anchors.ForceAnchor(doc.Glyph(1), top, false, 0, nullptr);
    // The list has one slot here, so index 7 lies past its end; the anchor at index 0 must survive
    // the call, as the last check shows.
    EXPECT_NO_THROW(doc.Anchors.DeleteAnchor(doc.Glyph(1), top, false, 7, nullptr));
  });
  EXPECT_NE(doc.Anchors.ByGlyph(doc.Glyph(1)), nullptr);
}

// Enough glyphs for the index to grow while containers are made and when it
// is built again from the containers after a change.
TEST(GlyphAnchors, EachGlyphFindsItsOwnContainerAmongMany) {
  TAnchorDocument doc(400);
  for (int i = 0; i < 400; i += 2) doc.Anchors.ForceByGlyph(doc.Glyph(i));
  // Even glyphs below aBound must have their own container, the others none: 400 checks the filled
  // state, 0 the empty one. ASSERT_NE leaves only this lambda when it fails, not the whole test.
  const auto check = [&doc](int aBound) {
    for (int i = 0; i < 400; ++i) {
      TAnchorContainer* c = doc.Anchors.ByGlyph(doc.Glyph(i));
      if (i % 2 == 0 && i < aBound) {
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(c->Glyph(), doc.Glyph(i)) << i;
      } else {
        EXPECT_EQ(c, nullptr) << i;
      }
    }
  };
  check(400);
  // For a glyph that already has a container, ForceByGlyph returns that container's list and not a
  // new one, so the count stays at the 200 even glyphs.
  EXPECT_EQ(&doc.Anchors.ForceByGlyph(doc.Glyph(10)), &doc.Anchors.ByGlyph(doc.Glyph(10))->VarAnchorSetList());
  EXPECT_EQ(doc.Anchors.Count(), 200);
  doc.Anchors.CompactAll();  // every container is empty: all go, and the index with them
  check(0);
}

TEST(GlyphAnchors, DeletingTheFirstOfTwoLeavesAnEmptySlot) {
  TAnchorDocument doc;
  TAnchorClass* top = doc.Classes.CreateClass(QStringLiteral("top"));
  doc.Anchors.ForceAnchor(doc.Glyph(2), top, false, 0, nullptr)->XCoord = 5;
  doc.Anchors.ForceAnchor(doc.Glyph(2), top, false, 1, nullptr)->XCoord = 7;
  // Slot numbers are positions, so removing slot 0 must not move slot 1 down. The slot turns NULL
  // and the count stays 2, in contrast to deleting the last live anchor, which removes the whole
  // list.
  qmtest::Edit(doc.Font, [&] { doc.Anchors.DeleteAnchor(doc.Glyph(2), top, false, 0, nullptr); });
  TOTGPOSAnchorList* list = doc.Anchors.FindBaseAnchors(doc.Glyph(2), top, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_FALSE(TOTGPOSAnchor::IsValid(list->Item(0)));
  EXPECT_EQ(list->Item(1)->XCoord, 7);
  // FindAnchor answers the empty slot, not nil.
  EXPECT_NE(doc.Anchors.FindAnchor(doc.Glyph(2), top, false, 0, nullptr), nullptr);
  EXPECT_EQ(doc.Anchors.FindAnchor(doc.Glyph(2), top, false, 2, nullptr), nullptr);
}

TEST(GlyphAnchors, EntryAndExitAreTheTwoSidesOfTheCursiveClass) {
  TAnchorDocument doc;
  doc.Anchors.ForceEntry(doc.Glyph(0), nullptr);
  EXPECT_NE(doc.Anchors.FindEntry(doc.Glyph(0), nullptr), nullptr);
  EXPECT_EQ(doc.Anchors.FindExit(doc.Glyph(0), nullptr), nullptr);
  EXPECT_EQ(doc.Anchors.FindAnchorSetEntry(doc.Glyph(0))->AnchorType(), TAnchorType::atEntry);
  EXPECT_EQ(doc.Anchors.FindAnchorSetEntry(doc.Glyph(0))->AnchorClassTypeName(), QStringLiteral("Entry"));
  // The entry side is the mark side of class -1, so it can also be reached by class index and the
  // mark flag. An index with no class behind it, such as 5, gives nullptr.
  EXPECT_NE(doc.Anchors.FindAnchor(doc.Glyph(0), -1, true, 0, nullptr), nullptr);
  EXPECT_EQ(doc.Anchors.FindAnchor(doc.Glyph(0), 5, true, 0, nullptr), nullptr);
}

TEST(GlyphAnchors, ReplaceAnchorClassKeepsTheLaterSetOfEachSide) {
  TAnchorDocument doc;
  TAnchorClass* a = doc.Classes.CreateClass(QStringLiteral("A"));
  TAnchorClass* b = doc.Classes.CreateClass(QStringLiteral("B"));
  // Glyph 1 holds sets of both classes on the base side but only A on the mark side, so one call
  // has to handle a collision and a plain change of class.
  doc.Anchors.ForceAnchor(doc.Glyph(1), a, false, 0, nullptr)->XCoord = 1;
  doc.Anchors.ForceAnchor(doc.Glyph(1), b, false, 0, nullptr)->XCoord = 2;
  doc.Anchors.ForceAnchor(doc.Glyph(1), a, true, 0, nullptr)->XCoord = 3;
  doc.Anchors.ForceAnchor(doc.Glyph(2), a, false, 0, nullptr)->XCoord = 4;  // only the merged class
  doc.Anchors.ForceAnchor(doc.Glyph(3), b, true, 0, nullptr)->XCoord = 5;   // only the kept class
  doc.Anchors.ReplaceAnchorClass(a, b);
  const TVarAnchorSetList& list = doc.Anchors.ByGlyph(doc.Glyph(1))->VarAnchorSetList();
  // Three sets become two. On the base side A (1) meets the later B (2) and B's value stays; on
  // the mark side A (3) has no counterpart and simply becomes B.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(doc.Anchors.FindAnchor(doc.Glyph(1), b, false, 0, nullptr)->XCoord, 2);
  EXPECT_EQ(doc.Anchors.FindAnchor(doc.Glyph(1), b, true, 0, nullptr)->XCoord, 3);
  EXPECT_EQ(doc.Anchors.FindAnchorSet(doc.Glyph(1), a, false), nullptr);
  ASSERT_NE(doc.Anchors.FindAnchor(doc.Glyph(2), b, false, 0, nullptr), nullptr);
  EXPECT_EQ(doc.Anchors.FindAnchor(doc.Glyph(2), b, false, 0, nullptr)->XCoord, 4);
  EXPECT_EQ(doc.Anchors.FindAnchorSet(doc.Glyph(2), a, false), nullptr);
  EXPECT_EQ(doc.Anchors.FindAnchor(doc.Glyph(3), b, true, 0, nullptr)->XCoord, 5);
}

TEST(GlyphAnchors, NormalizeAnchorClass) {
  TAnchorDocument doc;
  TAnchorClass* a = doc.Classes.CreateClass(QStringLiteral("A"));
  TAnchorClass* b = doc.Classes.CreateClass(QStringLiteral("B"));
  // The return value tells whether anything changed: false when the glyph has no anchors, and
  // below also false when source and target are the same class.
  EXPECT_FALSE(doc.Anchors.NormalizeAnchorClass(doc.Glyph(1), a, b, true));
  doc.Anchors.ForceAnchor(doc.Glyph(1), a, true, 0, nullptr)->XCoord = 1;
  doc.Anchors.ForceAnchor(doc.Glyph(1), b, true, 0, nullptr)->XCoord = 2;
  EXPECT_FALSE(doc.Anchors.NormalizeAnchorClass(doc.Glyph(1), a, a, true));
  // Both classes have a mark set, so the source set is removed and the target keeps its own value
  // 2; 1 is not carried over.
  EXPECT_TRUE(doc.Anchors.NormalizeAnchorClass(doc.Glyph(1), a, b, true));
  EXPECT_EQ(doc.Anchors.FindAnchorSet(doc.Glyph(1), a, true), nullptr);
  EXPECT_EQ(doc.Anchors.FindAnchor(doc.Glyph(1), b, true, 0, nullptr)->XCoord, 2);
  // Without a target set the class is renamed in place.
  doc.Anchors.ForceAnchor(doc.Glyph(2), a, true, 0, nullptr)->XCoord = 9;
  EXPECT_TRUE(doc.Anchors.NormalizeAnchorClass(doc.Glyph(2), a, b, true));
  EXPECT_EQ(doc.Anchors.FindAnchor(doc.Glyph(2), b, true, 0, nullptr)->XCoord, 9);
}

TEST(GlyphAnchors, TransMatrixLeavesLockedAnchorsAndOtherMasters) {
  TAnchorDocument doc;
  TFontMaster* bold = doc.Bold();
  TAnchorClass* top = doc.Classes.CreateClass(QStringLiteral("top"));
  TOTGPOSAnchor* free = doc.Anchors.ForceAnchor(doc.Glyph(1), top, false, 0, nullptr);
  TOTGPOSAnchor* locked = doc.Anchors.ForceAnchor(doc.Glyph(1), top, true, 0, nullptr);
  TOTGPOSAnchor* other = doc.Anchors.ForceAnchor(doc.Glyph(1), top, false, 0, bold);
  // The three anchors share a start value, so each later difference comes from the transformation
  // alone. They differ in side, lock state and master.
  free->XCoord = locked->XCoord = other->XCoord = 10;
  locked->Lock(true);
  TCM m;
  MatrixInitTranslation(m, 5, 0);
  // The translation adds 5 to x in the layer selected by the master argument: 10 becomes 15 for
  // the free anchor, while the locked one and the bold layer stay at 10.
  doc.Anchors.TransMatrix(doc.Glyph(1), nullptr, m);
  EXPECT_EQ(free->XCoord, 15);
  EXPECT_EQ(locked->XCoord, 10);
  EXPECT_EQ(other->XCoord, 10);
  // This locks the glyph's anchors together, so a second run of the same matrix leaves the free
  // anchor at 15 instead of moving it to 20.
  doc.Anchors.LockAnchors(doc.Glyph(1), true);
  doc.Anchors.TransMatrix(doc.Glyph(1), nullptr, m);
  EXPECT_EQ(free->XCoord, 15);
}

TEST(GlyphAnchors, UsedAnchorCountOfALigature) {
  TAnchorDocument doc;
  TAnchorClass* top = doc.Classes.CreateClass(QStringLiteral("top"));
  qmtest::Edit(doc.Font, [&] {
    doc.Glyph(3)->SetOTType(TGlyphOpenTypeType::gotLigature);
    doc.Glyph(3)->SetLigaCompCount(3);
  });
  // The number expected comes from the glyph and the side, not from stored anchors, since
  // ForceAnchorSet only makes the set. A base set of a three-component ligature uses one anchor
  // per component; its mark set and an ordinary glyph use one.
  EXPECT_EQ(doc.Anchors.ForceAnchorSet(doc.Glyph(3), top, false)->UsedAnchorCount(), 3);
  EXPECT_EQ(doc.Anchors.ForceAnchorSet(doc.Glyph(3), top, true)->UsedAnchorCount(), 1);
  EXPECT_EQ(doc.Anchors.ForceAnchorSet(doc.Glyph(2), top, false)->UsedAnchorCount(), 1);
}

TEST(GlyphAnchors, FontWideDeletionsAndSorting) {
  TAnchorDocument doc;
  TFontMaster* bold = doc.Bold();
  TAnchorClass* top = doc.Classes.CreateClass(QStringLiteral("top"));
  TAnchorClass* bottom = doc.Classes.CreateClass(QStringLiteral("bottom"));
  // Everything is added in the wrong order on purpose: glyph 4 before glyph 1, and "bottom" before
  // "top" within glyph 4.
  doc.Anchors.ForceAnchor(doc.Glyph(4), bottom, false, 0, nullptr);
  doc.Anchors.ForceAnchor(doc.Glyph(4), top, false, 0, bold);
  doc.Anchors.ForceAnchor(doc.Glyph(1), top, false, 0, nullptr);
  doc.Anchors.SortEx();
  EXPECT_EQ(doc.Anchors.Items(0)->Glyph(), doc.Glyph(1));
  // Sets follow class order, not names: "top" was created first and has Id 0, so it precedes
  // "bottom", although the alphabet would say otherwise.
  EXPECT_EQ(doc.Anchors.Items(1)->VarAnchorSetList().Items(0)->AnchorClass, top);
  TFontMasterReferenceList masters;
  doc.Anchors.CollectMasters(doc.Glyph(4), masters);
  // Glyph 4 has one set in bold and one in the layer a null master stands for, so two masters are
  // reported.
  EXPECT_EQ(masters.Count(), 2);

  // The "top" set of glyph 4 had a bold layer only, so it disappears with the master. Deleting the
  // class then empties glyph 1, whose container goes as well, leaving glyph 4 with "bottom".
  doc.Anchors.DeleteMaster(bold);
  EXPECT_EQ(doc.Anchors.FindAnchorSet(doc.Glyph(4), top, false), nullptr);
  doc.Anchors.DeleteClassReferences(top);
  EXPECT_EQ(doc.Anchors.ByGlyph(doc.Glyph(1)), nullptr);
  ASSERT_EQ(doc.Anchors.Count(), 1);
  qmtest::Edit(doc.Font, [&] {
    // DeleteMarkedGlyphs picks glyphs by this state. It is cleared again afterwards because only
    // the anchors are to go, not the glyph.
    doc.Glyph(4)->ChangeStates({TGlyphContainerState::gsDeletePending}, {});
    doc.Anchors.DeleteMarkedGlyphs();
    doc.Glyph(4)->ChangeStates({}, {TGlyphContainerState::gsDeletePending});
  });
  EXPECT_EQ(doc.Anchors.Count(), 0);
}

TEST(GlyphAnchors, AssignAndMergeBetweenFontsByGlyphIndex) {
  TAnchorDocument source, target(3);
  TAnchorClass* top = source.Classes.CreateClass(QStringLiteral("top"));
  source.Anchors.ForceAnchor(source.Glyph(2), top, false, 0, nullptr)->XCoord = 4;
  source.Anchors.ForceExit(source.Glyph(1), nullptr)->XCoord = 8;
  // Glyphs are matched by index, classes by name. The target had no classes, so "top" is created
  // in its own list; the source's class pointer would mean nothing there, which is why it is
  // looked up again.
  target.Anchors.Assign(source.Anchors);
  TAnchorClass* targetTop = target.Classes.FindClass(QStringLiteral("top"));
  ASSERT_NE(targetTop, nullptr);
  EXPECT_EQ(target.Anchors.FindAnchor(target.Glyph(2), targetTop, false, 0, nullptr)->XCoord, 4);
  EXPECT_EQ(target.Anchors.FindExit(target.Glyph(1), nullptr)->XCoord, 8);

  // Index 5 has no glyph in the three-glyph target, so the merge raises a list error.
  source.Anchors.ForceAnchor(source.Glyph(5), top, false, 0, nullptr);
  EXPECT_THROW(target.Anchors.Merge(source.Anchors), EListError);
}

// A copy keeps the source's sets in their order with every slot; a merge
// onto a list that has sets keeps them in front, replaces the layers of the
// set it matches and appends the others.
TEST(GlyphAnchors, CopyKeepsSetOrderAndSlotsAndMergeAppendsAfterTheSetsThere) {
  TAnchorDocument source, target;
  TAnchorClass* top = source.Classes.CreateClass(QStringLiteral("top"));
  TAnchorClass* bottom = source.Classes.CreateClass(QStringLiteral("bottom"));
  source.Anchors.ForceAnchor(source.Glyph(1), bottom, true, 0, nullptr)->XCoord = 1;
  source.Anchors.ForceExit(source.Glyph(1), nullptr)->XCoord = 2;
  for (int k = 0; k < 3; ++k) source.Anchors.ForceAnchor(source.Glyph(1), top, false, k, nullptr)->XCoord = 10 + k;
  source.Anchors.ForceAnchor(source.Glyph(1), top, true, 0, nullptr)->XCoord = 3;

  // Puts a set list into one string, a part per set: class name, side, then the x of each slot.
  // The base set of "top" with 10, 11 and 12 reads "topBase 10 11 12", so one comparison covers
  // order, sides and slots.
  auto describe = [](const TVarAnchorSetList& aList) {
    QStringList parts;
    for (const auto& set : aList) {
      QString part = (set->AnchorClass ? set->AnchorClass->Name() : QStringLiteral("?")) + set->AnchorClassTypeName();
      for (int32_t i = 0; i < set->AnchorsLayers().Count(); ++i) {
        const TOTGPOSAnchorList& anchors = set->AnchorsLayers().Items(i)->Anchors();
        for (int32_t k = 0; k < anchors.Count(); ++k) part += QStringLiteral(" %1").arg(anchors.Item(k)->XCoord);
      }
      parts << part;
    }
    return parts.join(QLatin1Char('|'));
  };
  const QString copied = QStringLiteral("bottomMark 1|CursiveExit 2|topBase 10 11 12|topMark 3");

  target.Anchors.Assign(source.Anchors);
  ASSERT_NE(target.Anchors.ByGlyph(target.Glyph(1)), nullptr);
  EXPECT_EQ(describe(target.Anchors.ByGlyph(target.Glyph(1))->VarAnchorSetList()), copied);
  EXPECT_EQ(describe(source.Anchors.ByGlyph(source.Glyph(1))->VarAnchorSetList()), copied);

  TAnchorDocument merged;
  TAnchorClass* own = merged.Classes.CreateClass(QStringLiteral("own"));
  TAnchorClass* mergedTop = merged.Classes.CreateClass(QStringLiteral("top"));
  merged.Anchors.ForceAnchor(merged.Glyph(1), own, false, 0, nullptr)->XCoord = 7;
  merged.Anchors.ForceAnchor(merged.Glyph(1), mergedTop, true, 0, nullptr)->XCoord = 8;
  // "own" and "top" mark were there first and keep their places. The mark set of "top" matches, so
  // its 8 is replaced by 3; the other three sets follow in the source's order.
  merged.Anchors.Merge(source.Anchors);
  EXPECT_EQ(describe(merged.Anchors.ByGlyph(merged.Glyph(1))->VarAnchorSetList()),
            QStringLiteral("ownBase 7|topMark 3|bottomMark 1|CursiveExit 2|topBase 10 11 12"));
}

TEST(GlyphAnchors, SetListWithoutClassListDropsTheSetsWithAWarning) {
  TAnchorDocument doc;
  TAnchorClass* top = doc.Classes.CreateClass(QStringLiteral("top"));
  doc.Anchors.ForceAnchor(doc.Glyph(1), top, false, 0, nullptr);
  doc.Anchors.ForceEntry(doc.Glyph(1), nullptr);
  // Without a class list no class can be resolved, the cursive one included. Each of the two sets
  // is dropped with its own warning, and no exception is raised.
  TVarAnchorSetList layerList(nullptr, nullptr);
  WarningLog log;
  layerList.Assign(doc.Anchors.ByGlyph(doc.Glyph(1))->VarAnchorSetList());
  EXPECT_TRUE(layerList.IsEmpty());
  EXPECT_EQ(log.Lines.size(), 2);
  // Once the feature set and classes are attached, the same Assign copies both sets.
  layerList.SetFeatureSet(&doc.Set, &doc.Classes);
  layerList.Assign(doc.Anchors.ByGlyph(doc.Glyph(1))->VarAnchorSetList());
  EXPECT_EQ(layerList.Count(), 2);
}

// ---- Streams ----

TEST(GlyphAnchorStreams, CursiveExitSetWritesExactlyAndReadsBack) {
  TAnchorDocument doc;
  TOTGPOSAnchor* exit = doc.Anchors.ForceExit(doc.Glyph(3), nullptr);
  exit->XCoord = 10;
  exit->YCoord = 20;
  // One glyph, index 3, with one set whose class is FFFFFFFF, that is -1. The last eight bytes are
  // the coordinates as little-endian floats: 00002041 is 0x41200000, or 10, and 0000A041 is 20.
  EXPECT_EQ(Hex(ProjectBytes(doc.Anchors)),
            Hex(HexBytes("01000000 03000000 01000000 FFFFFFFF 00 01000000 00000000 01000000 00 00002041 0000A041")));
  TAnchorDocument back;
  TMemoryStream in(ProjectBytes(doc.Anchors));
  back.Anchors.LoadFromStreamQM14(in);
  TOTGPOSAnchor* read = back.Anchors.FindExit(back.Glyph(3), nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->XCoord, 10);
  EXPECT_EQ(read->YCoord, 20);
}

TEST(GlyphAnchorStreams, EmptySlotInFrontKeepsItsPlace) {
  TAnchorDocument doc;
  TAnchorClass* top = doc.Classes.CreateClass(QStringLiteral("top"));
  TOTGPOSAnchor* a = doc.Anchors.ForceAnchor(doc.Glyph(1), top, true, 1, nullptr);
  a->XCoord = 10;
  a->YCoord = 20;
  TMemoryStream out;
  doc.Anchors.SaveToProjectStream(out);
  TAnchorDocument back;
  // The anchor stream refers to classes by index and doesn't carry their names, so the class has
  // to exist before loading.
  back.Classes.CreateClass(QStringLiteral("top"));
  TMemoryStream in(out.Bytes());
  back.Anchors.LoadFromStreamQM14(in);
  TOTGPOSAnchorList* list =
      &back.Anchors.FindAnchorSetMark(back.Glyph(1), back.Classes.Items(0))->AnchorsLayers().Items(0)->Anchors();
  ASSERT_EQ(list->Count(), 2);
  EXPECT_TRUE(list->Item(0)->IsNULL);
  EXPECT_EQ(list->Item(1)->XCoord, 10);
  EXPECT_EQ(list->Item(1)->YCoord, 20);
}

TEST(GlyphAnchorStreams, SetListReadKeepsOtherSetsAndDropsUnknownClasses) {
  TAnchorDocument doc;
  TAnchorClass* top = doc.Classes.CreateClass(QStringLiteral("top"));
  TAnchorClass* bottom = doc.Classes.CreateClass(QStringLiteral("bottom"));
  doc.Anchors.ForceAnchor(doc.Glyph(1), top, false, 0, nullptr)->XCoord = 3;
  TVarAnchorSetList source(&doc.Set, &doc.Classes);
  // Builds the set by hand from set to layer to slot 0, because this list belongs to no glyph.
  // "bottom" is class 1, which matters for the second half of the test.
  source.ForceAnchorSet(bottom, false)->AnchorsLayers().ForceMaster(doc.Masters.DefaultMaster())->Anchors().ForceAnchor(0);
  TMemoryStream out;
  source.SaveToProjectStream(out);
  TMemoryStream in(out.Bytes());
  // Loading adds to the list it is called on: the glyph already has "top" with x 3 and ends up
  // with two sets.
  doc.Anchors.ForceByGlyph(doc.Glyph(1)).LoadFromStreamQM14(in);
  EXPECT_EQ(doc.Anchors.ByGlyph(doc.Glyph(1))->VarAnchorSetList().Count(), 2);
  EXPECT_EQ(doc.Anchors.FindAnchor(doc.Glyph(1), top, false, 0, nullptr)->XCoord, 3);

  // Class id 1 is unknown to a font with one class: the set is dropped, the
  // stream read on.
  TAnchorDocument other;
  other.Classes.CreateClass(QStringLiteral("x"));
  TVarAnchorSetList target(&other.Set, &other.Classes);
  TMemoryStream again(out.Bytes());
  WarningLog log;
  target.LoadFromStreamQM14(again);
  EXPECT_TRUE(target.IsEmpty());
  // Even a dropped set has to be read to its end, or whatever follows in the stream would be taken
  // from the wrong offset.
  EXPECT_EQ(again.Position(), again.Size());
  EXPECT_EQ(log.Lines.size(), 1);
}

TEST(GlyphAnchorStreams, DamagedProjectStreamsFailWithTheirPosition) {
  TAnchorDocument doc;
  // The count is 0x0FFFFFFF and no data follows, so loading must stop with a read error. A glyph
  // index outside the font is a list error instead, as the next block shows.
  TMemoryStream hugeCount(HexBytes("FFFFFF0F"));
  EXPECT_THROW(doc.Anchors.LoadFromStreamQM14(hugeCount), EReadError);
  // Glyph index 9 of a six-glyph font.
  TMemoryStream badGlyph(HexBytes("01000000 09000000 00000000"));
  EXPECT_THROW(doc.Anchors.LoadFromStreamQM14(badGlyph), EListError);
  TOTGPOSAnchor* exit = doc.Anchors.ForceExit(doc.Glyph(3), nullptr);
  exit->XCoord = 1;
  const QByteArray full = ProjectBytes(doc.Anchors);
  // Tries each proper prefix, from no bytes to one byte short, so that every field is cut at some
  // point. A fresh document per round keeps a partial load from affecting the next one.
  for (int n = 0; n < full.size(); ++n) {
    TAnchorDocument back;
    TMemoryStream in(full.left(n));
    EXPECT_THROW(back.Anchors.LoadFromStreamQM14(in), EReadError) << n;
  }
}

TEST(GlyphAnchorStreams, UndoFormsWriteOnlyWhatAnEditRemoves) {
  TAnchorDocument doc;
  TFontMaster* bold = doc.Bold();
  TAnchorClass* top = doc.Classes.CreateClass(QStringLiteral("top"));
  doc.Anchors.ForceAnchor(doc.Glyph(1), top, false, 0, nullptr)->XCoord = 1;
  doc.Anchors.ForceAnchor(doc.Glyph(2), top, false, 0, bold)->XCoord = 2;

  TMemoryStream none;
  // No master is marked for deletion, so the form shrinks to a zero count.
  doc.Anchors.SaveToUndoStreamMasters(none);
  EXPECT_EQ(Hex(none.Bytes()), QStringLiteral("00 00 00 00"));

  TMemoryStream deleted;
  // With this byte in front the form starts at offset 1. A writer that assumed offset 0, for
  // instance when filling in a count later, would damage it.
  WriteUInt8(deleted, 0xAB);  // the form may follow other data
  qmtest::Edit(doc.Font, [&] {
    doc.Glyph(2)->ChangeStates({TGlyphContainerState::gsDeletePending}, {});
    doc.Anchors.SaveToUndoStream(deleted);
    doc.Glyph(2)->ChangeStates({}, {TGlyphContainerState::gsDeletePending});
  });
  // The position must end up behind the last byte, so that further data can be written directly
  // after the form.
  EXPECT_EQ(deleted.Position(), deleted.Size());
  doc.Anchors.DeleteByGlyph(doc.Glyph(2));
  // Skips the leading byte. Loading then restores glyph 2 alone; glyph 1 was neither saved nor
  // deleted, so the count is back at 2.
  deleted.SetPosition(1);
  doc.Anchors.LoadFromUndoStream(deleted);
  ASSERT_NE(doc.Anchors.FindAnchor(doc.Glyph(2), top, false, 0, bold), nullptr);
  EXPECT_EQ(doc.Anchors.FindAnchor(doc.Glyph(2), top, false, 0, bold)->XCoord, 2);
  EXPECT_EQ(doc.Anchors.Count(), 2);
}

TEST(GlyphAnchorStreams, UniversalFormKeysLayersByLocation) {
  TAnchorDocument doc;
  TAnchorClass* top = doc.Classes.CreateClass(QStringLiteral("top"));
  TOTGPOSAnchor* a = doc.Anchors.ForceAnchor(doc.Glyph(1), top, false, 0, nullptr);
  a->XCoord = 101;
  a->YCoord = 103;
  TMemoryStream out;
  doc.Anchors.SaveToUniversalStream(out, doc.Glyph(1));

  TAnchorDocument back;
  TMemoryStream in(out.Bytes());
  // The last argument scales the coordinates, and ties round to even: 101 × 0.5 = 50.5 gives 50,
  // and 103 × 0.5 = 51.5 gives 52. The target glyph is chosen by the caller, here 4 instead of the
  // saved 1.
  back.Anchors.LoadFromUniversalStream(in, back.Glyph(4), 0.5);
  EXPECT_EQ(in.Position(), in.Size());
  TAnchorClass* backTop = back.Classes.FindClass(QStringLiteral("top"));
  ASSERT_NE(backTop, nullptr);
  TOTGPOSAnchor* read = back.Anchors.FindAnchor(back.Glyph(4), backTop, false, 0, nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->XCoord, 50);
  EXPECT_EQ(read->YCoord, 52);

  // A glyph without anchors: four zero bytes, and reading them deletes the anchors.
  TMemoryStream empty;
  doc.Anchors.SaveToUniversalStream(empty, doc.Glyph(0));
  EXPECT_EQ(Hex(empty.Bytes()), QStringLiteral("00 00 00 00"));
  empty.SetPosition(0);
  // An empty form is a statement that the glyph has no anchors, so reading it removes what glyph 4
  // received above instead of leaving it alone.
  back.Anchors.LoadFromUniversalStream(empty, back.Glyph(4), 1);
  EXPECT_EQ(back.Anchors.ByGlyph(back.Glyph(4)), nullptr);
}

TEST(GlyphAnchorStreams, UniversalLayerAtAnUnknownLocationAddsAMaster) {
  TAnchorDocument doc;
  TFontMaster* bold = doc.Bold();
  TAnchorClass* top = doc.Classes.CreateClass(QStringLiteral("top"));
  doc.Anchors.ForceAnchor(doc.Glyph(1), top, false, 0, bold)->XCoord = 30;
  TMemoryStream out;
  doc.Anchors.SaveToUniversalStream(out, doc.Glyph(1));
  TAnchorDocument back;
  ASSERT_EQ(back.Masters.Count(), 1);
  TMemoryStream in(out.Bytes());
  // The layer was saved at location 1.0, where this document has no master. One is added so the
  // anchor isn't lost or moved to the default layer, and the scale of 1 keeps x at 30.
  back.Anchors.LoadFromUniversalStream(in, back.Glyph(1), 1);
  ASSERT_EQ(back.Masters.Count(), 2);
  TFontMaster* added = back.Masters.Items(1);
  EXPECT_EQ(back.Anchors.FindAnchor(back.Glyph(1), back.Classes.FindClass(QStringLiteral("top")), false, 0, added)
                ->XCoord,
            30);
}

// ---- The older anchor block ----

namespace {

// Version, a class table naming "top" as class 1, the entries.
QByteArray AnchorBlock(int aVersion, const char* aEntries) {
  // Four bytes of version, a record count of 2, an empty record 0 for the entry/exit class, then
  // "top" with its length in characters. Class 1 in the entries is thus class 0 of the loaded
  // list.
  QByteArray head = HexBytes("00000000 02000000 00000000 03000000 74006F007000");
  // Only the low byte of the little-endian version is patched, so the version has to fit in one
  // byte.
  head[0] = char(aVersion);
  return head + HexBytes(aEntries);
}

}  // namespace

// Coordinates are big-endian words after a format word, other fields little-endian: 0001 000A 0014
// is format 1 at (10, 20). Where a glyph index would stand, FEFFFFFF (-2) announces the list form,
// followed by the glyph and the number of anchors. Each entry closes with its class and its side.
TEST(AnchorManager, VersionOneSingleAndListForms) {
  TAnchorDocument doc;
  // Two entries: single form for glyph 2 (class 1, base), list form for
  // glyph 3 with three anchors, the second of format 2 (class 0: entry/exit,
  // mark side).
  const QByteArray block = AnchorBlock(1,
                                       "02000000"
                                       "02000000 0001 000A 0014 01000000 00000000"
                                       "FEFFFFFF 03000000 03000000 0001 0001 0002 0002 0003 0004 0000 0001 0005 0006"
                                       " 00000000 01000000");
  TMemoryStream in(block);
  TAnchorManager(doc.Anchors).LoadFromStream(in);
  EXPECT_EQ(in.Position(), in.Size());
  TAnchorClass* top = doc.Classes.FindClass(QStringLiteral("top"));
  ASSERT_NE(top, nullptr);
  TOTGPOSAnchorList* single = doc.Anchors.FindBaseAnchors(doc.Glyph(2), top, nullptr);
  ASSERT_NE(single, nullptr);
  ASSERT_EQ(single->Count(), 1);
  EXPECT_EQ(single->Item(0)->XCoord, 10);
  EXPECT_EQ(single->Item(0)->YCoord, 20);
  TVarAnchorSet* entry = doc.Anchors.FindAnchorSetEntry(doc.Glyph(3));
  ASSERT_NE(entry, nullptr);
  const TOTGPOSAnchorList& list = entry->AnchorsLayers().Items(0)->Anchors();
  ASSERT_EQ(list.Count(), 3);
  // The format 2 anchor has one word more than format 1. Reading 5 here proves that this word was
  // consumed; otherwise the third anchor would start one word early.
  EXPECT_EQ(list.Item(2)->XCoord, 5);
}

TEST(AnchorManager, VersionTwoKeepsEmptySlotsAndTheFirstOfTwoEntries) {
  TAnchorDocument doc;
  // Each anchor now begins with a byte that is 1 for an empty slot. The first entry gives glyph 1
  // an empty slot and one at (7, 8); the second gives the same glyph, class and side an anchor at
  // (99, 99).
  const QByteArray block = AnchorBlock(2,
                                       "02000000"
                                       "01000000 02000000 01 0001 0000 0000 00 0001 0007 0008 01000000 00000000"
                                       "01000000 01000000 00 0001 0063 0063 01000000 00000000");
  TMemoryStream in(block);
  TAnchorManager(doc.Anchors).LoadFromStream(in);
  TAnchorClass* top = doc.Classes.FindClass(QStringLiteral("top"));
  TOTGPOSAnchorList* list = doc.Anchors.FindBaseAnchors(doc.Glyph(1), top, nullptr);
  ASSERT_NE(list, nullptr);
  // Two slots with x 7 in the second mean that the first entry won: the later one neither replaced
  // it nor added its 99.
  ASSERT_EQ(list->Count(), 2);
  EXPECT_TRUE(list->Item(0)->IsNULL);
  EXPECT_EQ(list->Item(1)->XCoord, 7);
}

TEST(AnchorManager, RefusedBlocksLeaveTheGlyphAnchorsUntouched) {
  TAnchorDocument doc;
  TMemoryStream v3(HexBytes("03000000"));
  try {
    TAnchorManager(doc.Anchors).LoadFromStream(v3);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unsupported anchor format 00000003"));
  }
  // The second entry names class 2 of a one-class list: nothing reaches the
  // glyph anchors, the class list keeps what was read.
  TMemoryStream badClass(AnchorBlock(1,
                                     "02000000"
                                     "02000000 0001 000A 0014 01000000 00000000"
                                     "02000000 0001 000A 0014 02000000 00000000"));
  EXPECT_THROW(TAnchorManager(doc.Anchors).LoadFromStream(badClass), EListError);
  EXPECT_EQ(doc.Anchors.Count(), 0);
  EXPECT_EQ(doc.Classes.Count(), 1);
  TMemoryStream badGlyph(AnchorBlock(1, "01000000 09000000 0001 000A 0014 01000000 00000000"));
  EXPECT_THROW(TAnchorManager(doc.Anchors).LoadFromStream(badGlyph), EListError);
  TMemoryStream hugeCount(AnchorBlock(1, "FFFFFF7F"));
  EXPECT_THROW(TAnchorManager(doc.Anchors).LoadFromStream(hugeCount), EReadError);
  EXPECT_EQ(doc.Anchors.Count(), 0);
}

TEST(GlyphAnchors, ValidateSelectionDropsMissingAndEmptyAnchors) {
  TAnchorDocument doc;
  TAnchorClass* top = doc.Classes.CreateClass(QStringLiteral("top"));
  // Forcing slot 1 also creates slot 0 as a NULL filler, which the second selection entry below
  // relies on.
  doc.Anchors.ForceAnchor(doc.Glyph(1), top, false, 1, nullptr);
  TAnchorSelection selection;
  // The arguments are class index, mark side and component. Each entry after the first fails for a
  // different reason, so one call covers the three ways of being dropped.
  selection.AddSelection(0, false, 1);  // valid
  selection.AddSelection(0, false, 0);  // NULL slot
  selection.AddSelection(0, true, 0);   // no mark set
  selection.AddSelection(4, false, 0);  // no such class
  doc.Anchors.ValidateSelection(doc.Glyph(1), nullptr, selection);
  ASSERT_EQ(selection.Count(), 1);
  EXPECT_EQ(selection.Items(0).ComponentIndex, 1);
}

TEST(GlyphAnchors, ImportMasterCopiesOneMasterByGlyphName) {
  TAnchorDocument source, target;
  TFontMaster* sourceBold = source.Bold();
  TFontMaster* targetBold = target.Bold();
  TAnchorClass* top = source.Classes.CreateClass(QStringLiteral("top"));
  source.Anchors.ForceAnchor(source.Glyph(2), top, false, 0, sourceBold)->XCoord = 40;
  source.Anchors.ForceAnchor(source.Glyph(2), top, false, 0, nullptr)->XCoord = 10;
  source.Anchors.ForceExit(source.Glyph(3), nullptr)->XCoord = 5;  // no bold layer
  // Renaming separates name from position: "g2" is now glyph 4, so a match by index would show up
  // at glyph 2. Glyph 2 gives up the name before glyph 4 takes it, which keeps the names unique.
  qmtest::Edit(target.Font, [&] {
    target.Glyph(2)->SetName(QStringLiteral("renamed"));
    target.Glyph(4)->SetName(QStringLiteral("g2"));
  });
  TAnchorClass* other = target.Classes.CreateClass(QStringLiteral("other"));
  // A set the source knows nothing about, with no bold layer yet, so the import's effect on
  // unrelated sets can be seen.
  target.Anchors.ForceAnchor(target.Glyph(0), other, true, 0, nullptr);
  target.Anchors.ImportMaster(targetBold, source.Anchors, sourceBold);
  TAnchorClass* targetTop = target.Classes.FindClass(QStringLiteral("top"));
  ASSERT_NE(targetTop, nullptr);
  // Only the requested master is copied: 40 arrives in the target's bold layer, while the source's
  // 10 from the other layer doesn't, and glyph 2 gets no set in spite of its index.
  EXPECT_EQ(target.Anchors.FindAnchor(target.Glyph(4), targetTop, false, 0, targetBold)->XCoord, 40);
  EXPECT_EQ(target.Anchors.FindAnchor(target.Glyph(4), targetTop, false, 0, nullptr), nullptr);
  EXPECT_EQ(target.Anchors.FindAnchorSet(target.Glyph(2), targetTop, false), nullptr);
  // Every existing set got a layer of the destination master.
  EXPECT_NE(target.Anchors.FindAnchorSetMark(target.Glyph(0), other)->AnchorsLayers().FindByLayer(targetBold),
            nullptr);
  // A set without a layer of the source master brings its anchors there as
  // interpolated (here: the only master's), as the outline comes.
  ASSERT_NE(target.Anchors.FindAnchorSetExit(target.Glyph(3)), nullptr);
  const TOTGPOSAnchor* exit = target.Anchors.FindExit(target.Glyph(3), targetBold);
  ASSERT_TRUE(TOTGPOSAnchor::IsValid(exit));
  EXPECT_EQ(exit->XCoord, 5);
}
