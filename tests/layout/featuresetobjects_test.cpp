/*
 * Checks the behaviour feature set objects inherit from their common base, and the two kinds of
 * list that hold them. The object tests write name and comment to a memory stream, compare the
 * bytes as hex and read them back, then go on to attached data, name cleanup and the conditions on
 * assignment. The list tests contrast a list that numbers and frees its items with one that only
 * refers to them and stores their ids. Freed objects are seen through a counter shared by the
 * tests, so a test resets it or notes its value before relying on it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "layout/featureset.lists.h"
#include "layout/featureset.objects.h"
#include "layouttestsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

// Raised by every TItem destructor, including those of items on the stack, so only a difference or
// a fresh reset means anything.
int gFreed = 0;

class TItem : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TItem)

 public:
  using TAbstractFeatureSetObject::TAbstractFeatureSetObject;
  ~TItem() override { ++gFreed; }
};

// Differs from TItem in type, which gives AssignByRef a source of the wrong class to refuse.
class TOtherItem : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TOtherItem)

 public:
  using TAbstractFeatureSetObject::TAbstractFeatureSetObject;
};

QByteArray ProjectBytes(TAbstractFeatureSetObject& aItem) {
  TMemoryStream stream;
  aItem.SaveToProjectStreamQM14(stream);
  return stream.Bytes();
}

}  // namespace

TEST(FeatureSetObject, NameAndCommentBlock) {
  TItem item(nullptr);
  EXPECT_EQ(Hex(ProjectBytes(item)), Hex(Bytes({0, 0, 0, 0, 0, 0, 0, 0})));
  item.SetName(QStringLiteral("ab"));
  item.SetComment(QString::fromUtf16(u"\u00e9"));
  const QByteArray bytes = ProjectBytes(item);
  // Each length is a little-endian 32-bit count of UTF-16 units, not bytes: 2 for "ab", which
  // takes four bytes, then 1 for the comment, stored as E9 00.
  EXPECT_EQ(Hex(bytes), Hex(Bytes({2, 0, 0, 0, 'a', 0, 'b', 0, 1, 0, 0, 0, 0xE9, 0})));
  TItem back(nullptr);
  TMemoryStream stream(bytes);
  back.LoadFromProjectStreamQM13(stream, 12);
  EXPECT_EQ(back.Name(), QStringLiteral("ab"));
  EXPECT_EQ(back.Comment(), QString::fromUtf16(u"\u00e9"));
  EXPECT_EQ(stream.Position(), bytes.size());
  // A length of zero or below keeps what was there.
  TMemoryStream blank(Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  // The name length here is 0 and the comment length reads as -1, so both sides of the limit are
  // covered.
  back.LoadFromProjectStreamQM13(blank, 12);
  EXPECT_EQ(back.Name(), QStringLiteral("ab"));
  EXPECT_EQ(back.Comment(), QString::fromUtf16(u"\u00e9"));
  // A length beyond the stream raises before anything is read.
  TMemoryStream damaged(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}));
  // The length is 2147483647 units with two bytes behind it. Doubled to bytes in signed 32-bit
  // arithmetic it would wrap to -2, so a bounds check has to avoid that.
  EXPECT_THROW(back.LoadFromProjectStreamQM13(damaged, 12), EReadError);
}

// The comment and attached data are kept apart from the item, in one block
// for both: clearing either leaves the other, a cleared comment is stored
// empty, and a copy takes the comment but never the attached data.
TEST(FeatureSetObject, CommentAndAttachedDataAreKeptApart) {
  layouttest::TLayoutDocument doc(2);
  TItem item(doc.Set.get());
  EXPECT_TRUE(item.Comment().isEmpty());
  EXPECT_EQ(item.UserData(), nullptr);
  item.SetUserData(nullptr);  // nothing to clear
  item.SetComment(QString());
  EXPECT_TRUE(item.Comment().isEmpty());

  item.SetComment(QStringLiteral("note"));
  auto data = std::make_unique<TItem>(nullptr);
  // Taken before the move, since data is null afterwards.
  TObjectEx* attached = data.get();
  item.SetUserData(std::move(data));
  EXPECT_EQ(item.UserData(), attached);
  EXPECT_EQ(item.Comment(), QStringLiteral("note"));

  TItem copy(doc.Set.get());
  copy.Assign(&item);
  EXPECT_EQ(copy.Comment(), QStringLiteral("note"));
  EXPECT_EQ(copy.UserData(), nullptr);
  TItem byRef(doc.Set.get());
  byRef.AssignByRef(&item);
  EXPECT_EQ(byRef.Comment(), QStringLiteral("note"));
  EXPECT_EQ(byRef.UserData(), nullptr);

  const int freedBefore = gFreed;
  item.SetUserData(nullptr);
  EXPECT_EQ(gFreed, freedBefore + 1);
  EXPECT_EQ(item.UserData(), nullptr);
  EXPECT_EQ(item.Comment(), QStringLiteral("note"));

  item.SetUserData(std::make_unique<TItem>(nullptr));
  item.SetComment(QString());
  EXPECT_TRUE(item.Comment().isEmpty());
  EXPECT_NE(item.UserData(), nullptr);
  // Attached data is not part of the stored form: the item still holds some, yet only the two zero
  // lengths are written.
  EXPECT_EQ(Hex(ProjectBytes(item)), Hex(Bytes({0, 0, 0, 0, 0, 0, 0, 0})));

  // An empty stored comment keeps the one there was; a stored one replaces it.
  copy.SetComment(QStringLiteral("kept"));
  TMemoryStream blank(Bytes({1, 0, 0, 0, 'n', 0, 0, 0, 0, 0}));
  copy.LoadFromProjectStreamQM13(blank, 12);
  EXPECT_EQ(copy.Name(), QStringLiteral("n"));
  EXPECT_EQ(copy.Comment(), QStringLiteral("kept"));
  TMemoryStream stored(Bytes({0, 0, 0, 0, 1, 0, 0, 0, 'c', 0}));
  copy.LoadFromProjectStreamQM13(stored, 12);
  EXPECT_EQ(copy.Comment(), QStringLiteral("c"));
}

TEST(FeatureSetObject, ForceValidName) {
  TItem item(nullptr);
  // Outer blanks go, the tab, the double newline and the double space each become one space, and
  // the non-ASCII letter is dropped while the x after it stays.
  item.SetName(QString::fromUtf16(u"  Kern\tpairs\n\nA  B \u00e4x "));
  item.ForceValidName();
  EXPECT_EQ(item.Name(), QStringLiteral("Kern pairs A B x"));
}

TEST(FeatureSetObject, AssignChecksItsSource) {
  layouttest::TLayoutDocument doc(2), other(2);
  TItem a(doc.Set.get());
  TItem b(doc.Set.get());
  TOtherItem wrong(doc.Set.get());
  TItem foreign(other.Set.get());
  b.SetName(QStringLiteral("B"));
  b.SetComment(QStringLiteral("c"));
  auto message = [](auto&& call) {
    try {
      call();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QStringLiteral("<none>");
  };
  EXPECT_EQ(message([&] { a.Assign(nullptr); }), QStringLiteral("Cannot assign \"nil\" to \"TItem\""));
  EXPECT_EQ(message([&] { a.AssignByRef(nullptr); }), QStringLiteral("Cannot assign \"nil\" to \"TItem\""));
  EXPECT_EQ(message([&] { a.AssignByRef(&wrong); }), QStringLiteral("Cannot assign \"TOtherItem\" to \"TItem\""));
  EXPECT_EQ(message([&] { a.AssignByRef(&foreign); }),
            QStringLiteral("Cannot assign \"TItem\" by reference to \"TItem\" because they are not part of the same "
                           "featureset!"));
  // The refused assignments above left the target's name untouched.
  EXPECT_TRUE(a.Name().isEmpty());
  a.AssignByRef(&b);
  EXPECT_EQ(a.Name(), QStringLiteral("B"));
  EXPECT_EQ(a.Comment(), QStringLiteral("c"));
  TItem c(doc.Set.get());
  c.Assign(&foreign);  // a value copy may come from any set
  a.ClearReferences();
  a.Reference();
  a.Reference();
  EXPECT_EQ(a.RefCount(), 2);
}

TEST(FeatureSetObject, UserDataIsFreedWithTheItem) {
  // The destructor writes through the pointer, so the flag must outlive the object; hence the
  // inner scope around the item below.
  struct TData : TObjectEx {
    explicit TData(bool* aFreed) : Freed(aFreed) {}
    ~TData() override { *Freed = true; }
    bool* Freed;
  };
  bool freed = false;
  {
    TItem item(nullptr);
    item.SetUserData(std::make_unique<TData>(&freed));
  }
  EXPECT_TRUE(freed);
}

TEST(FeatureSetLists, IdsAndReferenceForms) {
  TFeatureSetObjectList<TItem> owning(nullptr);
  TItem* a = new TItem(nullptr);
  TItem* b = new TItem(nullptr);
  TItem* c = new TItem(nullptr);
  owning.Add(a);
  owning.Add(b);
  owning.Add(c);
  owning.RebuildIds();
  EXPECT_EQ(a->Id234(), 0);
  EXPECT_EQ(c->Id234(), 2);

  // Declared after the owning list and therefore destroyed before it, while the items it points to
  // still exist. It accepts c twice.
  TFeatureSetReferenceList<TItem> refs(nullptr);
  refs.Add(c);
  refs.Add(a);
  refs.Add(c);
  // 7 matches no position in either list, so renumbering by the reference list would be noticed.
  c->SetId234(7);
  refs.RebuildIds();  // ids belong to the owning list
  EXPECT_EQ(c->Id234(), 7);
  TMemoryStream stream;
  refs.SaveToProjectStream(stream);
  // The count 3, then the ids of c, a and c: 7, 0, 7.
  EXPECT_EQ(Hex(stream.Bytes()), Hex(Bytes({3, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0})));
  owning.ClearReferences();
  refs.ReferenceItems();
  // Counted per entry, not per distinct item: c stands in the list twice.
  EXPECT_EQ(c->RefCount(), 2);
  EXPECT_EQ(a->RefCount(), 1);

  EXPECT_FALSE(refs.RemoveAll(b));
  EXPECT_EQ(refs.Count(), 3);
  EXPECT_TRUE(refs.RemoveAll(c));
  ASSERT_EQ(refs.Count(), 1);
  EXPECT_EQ(refs[0], a);
  refs.AddUnique(a);
  EXPECT_EQ(refs.Count(), 1);
  EXPECT_FALSE(refs.ValidIndex(1));
  EXPECT_THROW(refs.Items(1), EListError);

  TFeatureSetObjectList<TItem> empty(nullptr);
  TMemoryStream emptyStream;
  empty.SaveToProjectStream(emptyStream);
  EXPECT_EQ(Hex(emptyStream.Bytes()), Hex(Bytes({0, 0, 0, 0})));
}

TEST(FeatureSetLists, OnlyOwningListsFree) {
  gFreed = 0;
  auto* owning = new TFeatureSetObjectList<TItem>(nullptr);
  for (int i = 0; i < 3; ++i) owning->Add(new TItem(nullptr));
  {
    TFeatureSetReferenceList<TItem> view(nullptr);
    view.AssignByRef(*owning);
    EXPECT_EQ(view.Count(), 3);
    view.Delete(0);
    view.Clear();
  }
  EXPECT_EQ(gFreed, 0);
  // Replacing an entry frees the old item. From here the count goes to 1, then 2 as the
  // replacement is deleted; Extract hands one item out unfreed, and the list's destructor frees
  // the last one for 3.
  owning->SetItem(0, new TItem(nullptr));
  EXPECT_EQ(gFreed, 1);
  owning->Delete(0);
  EXPECT_EQ(gFreed, 2);
  TItem* kept = owning->Extract(0);
  delete owning;
  EXPECT_EQ(gFreed, 3);
  // Extract passed ownership to the caller, so the list no longer frees this item.
  delete kept;
}
