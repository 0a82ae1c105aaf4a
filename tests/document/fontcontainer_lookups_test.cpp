#include <gtest/gtest.h>

#include <vector>

#include "document/fontcontainer.h"
#include "documenttest.h"

using namespace qm;

namespace {

// Glyphs by name, each on the code points given (none for an empty list).
class Lookups : public qmtest::WithReferenceData {
 protected:
  void SetUp() override { doc.BeginUpdate(); }
  void TearDown() override { doc.EndUpdate(false); }
  TGlyphContainer* Add(const QString& aName, std::initializer_list<int64_t> aCodepoints = {}) {
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(aName);
    for (int64_t cp : aCodepoints) doc.AddCharacter(cp, g->GlyphIndex());
    return g;
  }
  TGlyphContainer* ByName(const QString& aName) {
    TGlyphContainer* g = doc.Count() > 0 ? doc[0] : nullptr;  // must be cleared on a miss
    if (doc.GlyphByName(aName, g)) return g;
    EXPECT_EQ(g, nullptr) << aName.toStdString();
    return nullptr;
  }
  TGlyphContainer* FromDefinition(const QString& aText) {
    TGlyphContainer* g = nullptr;
    return doc.GlyphFromDefinition(aText, g) ? g : nullptr;
  }
  TFontContainer doc;
};

}  // namespace

TEST_F(Lookups, NamesAreTrimmedAndCaseSensitive) {
  TGlyphContainer* a = Add(QStringLiteral("a"));
  TGlyphContainer* second = Add(QStringLiteral("a"));
  EXPECT_EQ(ByName(QStringLiteral(" a\t")), a);
  EXPECT_EQ(ByName(QStringLiteral("A")), nullptr);
  EXPECT_EQ(ByName(QStringLiteral("  ")), nullptr);
  TGlyphContainer* found = nullptr;
  EXPECT_TRUE(doc.GlyphByNameEx(QStringLiteral("a"), a, found));  // skips the current glyph
  EXPECT_EQ(found, second);
  EXPECT_EQ(doc.GlyphIndexByName(QStringLiteral("a")), 0);
  EXPECT_EQ(doc.GlyphIndexByName(QStringLiteral("b")), -1);

  int64_t id = -1;
  EXPECT_TRUE(doc.GetStableIdByGlyphName(QStringLiteral("a"), id));
  EXPECT_EQ(id, a->StableId());
  EXPECT_FALSE(doc.GetStableIdByGlyphName(QStringLiteral("zz"), id));
  EXPECT_EQ(id, 0);
  QString name = QStringLiteral("stale");
  EXPECT_TRUE(doc.GetGlyphNameByStableId(second->StableId(), name));
  EXPECT_EQ(name, "a");
  EXPECT_FALSE(doc.GetGlyphNameByStableId(999, name));
  EXPECT_TRUE(name.isEmpty());
  TGlyphContainer* byId = a;
  EXPECT_FALSE(doc.GlyphFromStableId(999, byId));
  EXPECT_EQ(byId, nullptr);
}

TEST_F(Lookups, TheFastBracketAnswersFromTheNamesItFound) {
  TGlyphContainer* a = Add(QStringLiteral("a"));
  TGlyphContainer* b = Add(QStringLiteral("a"));
  doc.BeginFastGlyphNameSearch();
  doc.BeginFastGlyphNameSearch();  // nests
  a->SetName(QStringLiteral("b"));
  TGlyphContainer* late = Add(QStringLiteral("late"));
  EXPECT_EQ(ByName(QStringLiteral("a")), a);  // the first glyph of the name, under its old name
  EXPECT_EQ(ByName(QStringLiteral("b")), nullptr);
  EXPECT_EQ(ByName(QStringLiteral("late")), nullptr);
  TGlyphContainer* other = nullptr;  // skipping the dictionary's glyph finds the next of the name
  EXPECT_TRUE(doc.GlyphByNameEx(QStringLiteral("a"), a, other));
  EXPECT_EQ(other, b);
  doc.EndFastGlyphNameSearch();
  EXPECT_EQ(ByName(QStringLiteral("b")), nullptr);  // still inside the outer bracket
  doc.EndFastGlyphNameSearch();
  EXPECT_EQ(ByName(QStringLiteral("b")), a);
  EXPECT_EQ(ByName(QStringLiteral("late")), late);
  doc.EndFastGlyphNameSearch();  // unbalanced: ignored
  EXPECT_FALSE(doc.IsFastGlyphNameSearch());
}

// Cutting the glyph list while a fast search is open forgets only the glyphs
// cut off; the others are still found, inside a bracket (the cut glyphs wait
// for its end) and outside one (they are freed at once).
TEST_F(Lookups, CuttingTheListKeepsTheFastSearchOfTheGlyphsThatStay) {
  TGlyphContainer* a = Add(QStringLiteral("a"));
  TGlyphContainer* b = Add(QStringLiteral("b"));
  Add(QStringLiteral("c"));
  doc.BeginFastGlyphNameSearch();
  doc.SetGlyphCount(2);
  EXPECT_EQ(ByName(QStringLiteral("a")), a);
  EXPECT_EQ(ByName(QStringLiteral("b")), b);
  EXPECT_EQ(ByName(QStringLiteral("c")), nullptr);
  doc.EndFastGlyphNameSearch();
  doc.EndUpdate(false);

  doc.BeginFastGlyphNameSearch();
  doc.SetGlyphCount(1);
  EXPECT_EQ(ByName(QStringLiteral("a")), a);
  EXPECT_EQ(ByName(QStringLiteral("b")), nullptr);
  doc.EndFastGlyphNameSearch();
  doc.BeginUpdate();
}

// Enough names for the fast search's table to grow and its probes to meet;
// cutting the list must not part the probe of a name that stays.
TEST_F(Lookups, AFastSearchOfManyNamesFindsEachFirstGlyphAlsoAfterACut) {
  constexpr int kNames = 700;
  std::vector<TGlyphContainer*> first;
  for (int i = 0; i < kNames; ++i) first.push_back(Add(QStringLiteral("n%1").arg(i)));
  for (int i = 0; i < kNames; i += 3) Add(QStringLiteral("n%1").arg(i));  // later glyphs of the same names
  doc.BeginFastGlyphNameSearch();
  for (int i = 0; i < kNames; ++i) ASSERT_EQ(ByName(QStringLiteral("n%1").arg(i)), first[size_t(i)]) << i;
  EXPECT_EQ(ByName(QStringLiteral("n%1").arg(kNames)), nullptr);
  doc.SetGlyphCount(kNames / 2);
  for (int i = 0; i < kNames; ++i)
    ASSERT_EQ(ByName(QStringLiteral("n%1").arg(i)), i < kNames / 2 ? first[size_t(i)] : nullptr) << i;
  doc.EndFastGlyphNameSearch();
}

TEST_F(Lookups, DefinitionsFindAGlyphByNameOrByTheCodePointTheyWrite) {
  TGlyphContainer* a = Add(QStringLiteral("Aglyph"), {0x41});
  TGlyphContainer* emoji = Add(QStringLiteral("smile"), {0x1F600});
  Add(QStringLiteral("private"), {0xE000});
  for (const char* text : {"Aglyph", "A", "uni0041", "u0041", "$41", "65", " 65 "})
    EXPECT_EQ(FromDefinition(QLatin1String(text)), a) << text;
  EXPECT_EQ(FromDefinition(QStringLiteral("u1F600")), emoji);
  EXPECT_NE(FromDefinition(QStringLiteral("uniE000")), nullptr);
  for (const char* text : {"uniD800", "", "   ", "B", "0x110000", "nothing"})
    EXPECT_EQ(FromDefinition(QLatin1String(text)), nullptr) << text;
}

TEST_F(Lookups, CodePoints) {
  TGlyphContainer* a = Add(QStringLiteral("A"), {0x41, 0xC0});
  Add(QStringLiteral("B"), {0x42});
  TGlyphContainer* g = nullptr;
  EXPECT_TRUE(doc.GlyphByCodepoint(0xC0, g));
  EXPECT_EQ(g, a);
  EXPECT_FALSE(doc.GlyphByCodepoint(0x43, g));
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(doc.GlyphIndexByCodepoint(0x42), 1);
  EXPECT_EQ(doc.GlyphIndexByCodepoint(0x43), -1);
  doc.MoveGlyph(1, 0);  // the stored indexes are renumbered before answering
  EXPECT_EQ(doc.GlyphIndexByCodepoint(0x42), 0);
}

TEST_F(Lookups, EquivalentNamesFindOnlyUnencodedGlyphs) {
  TGlyphContainer* fi = Add(QStringLiteral("uni00660069"));
  Add(QStringLiteral("f"), {0x66});
  Add(QStringLiteral("uni0041"), {0x41});  // encoded: found only by its exact name
  Add(QStringLiteral("uni00660069.sc"));
  TGlyphContainer* g = nullptr;
  EXPECT_TRUE(doc.GlyphByNameOrEquivalent(QStringLiteral("f_i"), g));
  EXPECT_EQ(g, fi);
  EXPECT_FALSE(doc.IsFastGlyphNameSearch());  // its own bracket closed again
  EXPECT_FALSE(doc.GlyphByNameOrEquivalent(QStringLiteral("A"), g));
  EXPECT_EQ(g, nullptr);
  EXPECT_TRUE(doc.GlyphByNameOrEquivalent(QStringLiteral("uni0041"), g));
  EXPECT_TRUE(doc.GlyphByNameOrEquivalent(QStringLiteral("f_i.sc"), g));
  EXPECT_EQ(g->Name(), "uni00660069.sc");
  EXPECT_FALSE(doc.GlyphByNameOrEquivalent(QStringLiteral("f_myglyph"), g));

  doc.BeginFastGlyphNameSearch();  // inside an open bracket the key map is built once
  EXPECT_TRUE(doc.GlyphByNameOrEquivalent(QStringLiteral("f_i"), g));
  fi->SetName(QStringLiteral("renamed"));
  EXPECT_TRUE(doc.GlyphByNameOrEquivalent(QStringLiteral("f_i"), g));
  doc.EndFastGlyphNameSearch();
  EXPECT_FALSE(doc.GlyphByNameOrEquivalent(QStringLiteral("f_i"), g));
}

TEST_F(Lookups, NameInfoGivesCaseAndTheOtherCase) {
  Add(QStringLiteral("A"), {0x41});
  Add(QStringLiteral("a"), {0x61});
  Add(QStringLiteral("kgreenlandic"), {0x138});  // lower case without an upper case
  Add(QStringLiteral(".null"), {0});
  const struct {
    const char* name;
    TGNCase gnCase;
    const char* other;
    int members;
  } cases[] = {{"A.sc", TGNCase::gncUpper, "a.sc", 1},
               {"A_a", TGNCase::gncMixed, "a_A", 2},
               {"a_a.alt.ss01", TGNCase::gncLower, "A_A.alt.ss01", 2},
               {"kgreenlandic", TGNCase::gncLower, "kgreenlandic", 1},
               {"x_y.z", TGNCase::gncUndefined, "x_y.z", 2},
               {"nothing", TGNCase::gncUndefined, "nothing", 1}};
  for (const auto& c : cases) {
    const TGlyphNameExtendedInfo info = doc.GetGlyphNameInfo(QLatin1String(c.name));
    EXPECT_EQ(info.GlyphName, QLatin1String(c.name));
    EXPECT_EQ(info.GNCase, c.gnCase) << c.name;
    EXPECT_EQ(info.GNOtherCase, QLatin1String(c.other)) << c.name;
    EXPECT_EQ(info.Members, c.members) << c.name;
  }
}
