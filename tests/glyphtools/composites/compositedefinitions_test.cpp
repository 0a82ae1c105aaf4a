// The composite definition model: its look-ups, member ids, the master code
// point of a member and the friendly name of a definition.
#include <gtest/gtest.h>

#include "fontdata/adobeglyphlistunit.h"
#include "glyphtools/composites/compositedefinitions.h"

using namespace qm;

namespace {

// A code point of -1 means that the definition has none.
std::unique_ptr<TCommonComposite> Definition(int32_t aCodePoint, const QString& aName) {
  auto d = std::make_unique<TCommonComposite>();
  d->CodePoint = aCodePoint;
  d->GlyphName = aName;
  return d;
}

std::unique_ptr<TCommonCompositeMember> Member(const QString& aId) {
  auto m = std::make_unique<TCommonCompositeMember>();
  m->SetObjectId(aId);
  return m;
}

}  // namespace

// Add takes ownership and returns a plain pointer, which the test keeps to tell the two equal
// definitions apart by identity.
TEST(CompositeDefinitions, LookUpsTakeTheLastMatch) {
  TCommonCompositesInstance store;
  TCommonComposite* unset = store.Add(Definition(-1, QStringLiteral("idotaccent")));
  TCommonComposite* first = store.Add(Definition(0xC1, QStringLiteral("Aacute")));
  TCommonComposite* second = store.Add(Definition(0xC1, QStringLiteral("Aacute")));
  EXPECT_EQ(store.GetByGlyphCodePoint(-1), nullptr);  // although a definition has -1
  EXPECT_EQ(store.GetByGlyphCodePoint(0xC1), second);
  EXPECT_EQ(store.GetByGlyphName(QString()), nullptr);
  // Glyph names are compared with case, unlike the member ids tested below.
  EXPECT_EQ(store.GetByGlyphName(QStringLiteral("aacute")), nullptr);
  EXPECT_EQ(store.GetByGlyphName(QStringLiteral("Aacute")), second);
  EXPECT_EQ(store.GetByGlyphName(QStringLiteral("idotaccent")), unset);
  // With the later duplicate gone, the earlier one is found again, and index 2 is past the end.
  store.Remove(second);
  EXPECT_EQ(store.GetByGlyphCodePoint(0xC1), first);
  EXPECT_EQ(store.Count(), 2);
  EXPECT_THROW(store.Get(2), EListError);
}

TEST(CompositeDefinitions, MemberIdsAndPositions) {
  TCommonComposite d;
  d.Add(Member(QStringLiteral("2")));
  d.Add(Member(QStringLiteral("M1")));
  d.Add(Member(QStringLiteral("m1")));
  struct Case {
    const char* Id;
    int32_t Index;
  };
  // Ids are trimmed and compared without case, and the last match wins: "M1" gives 2, not 1,
  // although index 1 has that exact spelling. A blank id gives -1.
  for (const Case& c : {Case{" 2 ", 0}, Case{"m1", 2}, Case{"M1", 2}, Case{"", -1}, Case{"  ", -1}, Case{"x", -1}})
    EXPECT_EQ(d.GetMemberCompositeGlyphMemberIndex(QString::fromLatin1(c.Id)), c.Index) << c.Id;
  TCommonCompositeMember* m = d.Get(0);
  for (const char* pos : {"Auto", "auto", "AUTO"}) {
    m->Pos = QString::fromLatin1(pos);
    EXPECT_TRUE(m->AutoPos());
    EXPECT_FALSE(m->NextPos());
  }
  // Unlike an id, the position is not trimmed, so a leading space makes it neither automatic nor
  // next.
  m->Pos = QStringLiteral(" Auto");
  EXPECT_FALSE(m->AutoPos());
  EXPECT_FALSE(m->NextPos());
  m->Pos = QStringLiteral("next");
  EXPECT_TRUE(m->NextPos());
  // Clear drops the members, not the alignments.
  d.AddAlignment(std::make_unique<TCommonCompositeAlignVertical>());
  EXPECT_EQ(d.GetAlignmentItem(0)->GetName(), QStringLiteral("AlignVertical"));
  d.Clear();
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.AlignmentCount(), 1);
  EXPECT_THROW(d.Get(0), EListError);
}

TEST(CompositeDefinitions, MasterCodePointFromMappingsThenNamesAndKept) {
  TGlyphNames names;
  names.LoadFromStrings({"00B4;acute", "0060;grave"}, false);
  // The look-up goes through this global pointer. It has to be put back before names goes out of
  // scope, or it would be left dangling for later tests. The checks in between are of the
  // non-fatal kind, so a failed one still reaches the restore.
  TGlyphNames* saved = DefaultGlyphNames;
  DefaultGlyphNames = &names;
  TCommonCompositeMember byName;
  // The first name is not found, and the second resolves as "acute" without its suffix, giving
  // 0xB4 before the third matters.
  byName.GlyphNames = {QStringLiteral("unknown.x"), QStringLiteral("acute.cap"), QStringLiteral("gravecomb")};
  EXPECT_EQ(byName.MasterCodePoint(), 0xB4);
  byName.AddGlyphMapping(0x301);
  EXPECT_EQ(byName.MasterCodePoint(), 0xB4);  // computed once
  // A mapping takes precedence: the name alone would give 0xB4, but the result is 0x300.
  TCommonCompositeMember byCode;
  byCode.AddGlyphMapping(0x300);
  byCode.GlyphNames = {QStringLiteral("acute")};
  EXPECT_EQ(byCode.MasterCodePoint(), 0x300);
  EXPECT_EQ(byCode.GetGlyphMappings(0), 0x300);
  EXPECT_THROW(byCode.GetGlyphMappings(1), EListError);
  TCommonCompositeMember none;
  EXPECT_EQ(none.MasterCodePoint(), -1);
  DefaultGlyphNames = saved;
}

TEST(CompositeDefinitions, FriendlyNameOfADefinitionWithoutCodePointIsItsGlyphName) {
  EXPECT_EQ(Definition(-1, QStringLiteral("idotaccent"))->FriendlyName(), QStringLiteral("idotaccent"));
  // Code point 0 is treated like -1 here, so the glyph name is used.
  EXPECT_EQ(Definition(0, QStringLiteral("zero"))->FriendlyName(), QStringLiteral("zero"));
}
