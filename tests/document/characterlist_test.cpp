#include <gtest/gtest.h>

#include <functional>

#include "document/fontcontainer.h"
#include "documenttest.h"
#include "fontdata/fontdata.charactermapedits.h"
#include "fontdata/fontdata.text.h"

using namespace qm;

namespace {

class Characters : public qmtest::WithReferenceData {
 protected:
  void SetUp() override {
    doc.AddListener(&listener);
    doc.BeginUpdate();
  }
  void TearDown() override {
    if (doc.IsUpdating()) doc.EndUpdate(false);
    doc.RemoveListener(&listener);
  }
  TGlyphContainer* Add(const QString& aName) {
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(aName);
    return g;
  }
  QString Map() {
    QStringList parts;
    for (const auto& c : doc.Characters())
      parts.append(QString::number(c->Codepoint(), 16).toUpper() + QLatin1Char('>') + c->Glyph()->Name());
    return parts.join(QLatin1Char(' '));
  }
  TFontContainer doc;
  qmtest::RecordingListener listener;
};

}  // namespace

TEST_F(Characters, TheMapSortsOnDemandAndKeepsDuplicatesUntilAsked) {
  TGlyphContainer* a = Add(QStringLiteral("A"));
  TGlyphContainer* alt = Add(QStringLiteral("A.alt"));
  doc.AddCharacter(0x42, 0);
  doc.AddCharacter(0x41, 0);
  doc.AddCharacter(0x41, 1);
  EXPECT_EQ(Map(), "42>A 41>A 41>A.alt");  // unsorted until a search
  EXPECT_NE(doc.CharacterByCodepoint(0x41), nullptr);
  EXPECT_EQ(Map(), "41>A 41>A.alt 42>A");
  EXPECT_TRUE(alt->IsMapped());

  EXPECT_TRUE(doc.Characters().RemoveDuplicates());
  EXPECT_EQ(Map(), "41>A 42>A");
  EXPECT_FALSE(alt->IsMapped());
  EXPECT_EQ(a->MapCount(), 2);
  EXPECT_FALSE(doc.Characters().RemoveDuplicates());

  // Sorted now: a larger code point is appended, a smaller one inserted in place.
  doc.AddCharacter(0x50, 1);
  doc.AddCharacter(0x30, 1);
  doc.AddCharacter(0x45, 1);
  EXPECT_EQ(Map(), "30>A.alt 41>A 42>A 45>A.alt 50>A.alt");
  int32_t index = -1;
  EXPECT_FALSE(doc.Characters().Find(0x44, index));
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(doc.Characters().Find(0x50, index));
  EXPECT_EQ(index, 4);
  EXPECT_THROW(doc.AddCharacter(0x60, 7), EListError);
  EXPECT_EQ(doc.Characters().Count(), 5);
}

TEST_F(Characters, EveryWayOutKeepsTheGlyphsCodePointsRight) {
  TGlyphContainer* a = Add(QStringLiteral("a"));
  TGlyphContainer* b = Add(QStringLiteral("b"));
  doc.AddCharacters(TIntegerList{0x61, 0xE0, 0xE1}, 0);
  doc.AddCharacter(0x62, 1);
  doc.DeleteCharactersByCodepoint(TIntegerList{0xE0, 0x99});
  EXPECT_EQ(a->CodePoints().Values(), (std::vector<int32_t>{0x61, 0xE1}));
  doc.DeleteByGlyph(a);
  EXPECT_FALSE(a->IsMapped());
  EXPECT_EQ(Map(), "62>b");

  TCharacterContainer* c = doc.CharacterByCodepoint(0x62);
  c->SetCodepoint(0x63);  // in place: the caller marks the map unsorted
  doc.Characters().MarkUnsorted();
  EXPECT_EQ(b->CodePoints().Values(), std::vector<int32_t>{0x63});
  EXPECT_EQ(doc.CharacterByCodepoint(0x63), c);
  doc.RemoveCharacter(c);
  EXPECT_FALSE(b->IsMapped());
  EXPECT_EQ(doc.Characters().Count(), 0);
  doc.EndUpdate(true);
  EXPECT_EQ(listener.fOwnLog, (QStringList{"Begin", "Inserted a b", "End"}));
  EXPECT_THROW(doc.Characters().First(), EListError);
}

// Characters freed together leave each glyph the code points of the others,
// in their order, as freeing them one at a time would: of equal code points
// the earlier go first.
TEST_F(Characters, FreeingCharactersTogetherLeavesEachGlyphTheRest) {
  const struct {
    const char* Name;
    std::function<void(TFontContainer&)> Free;
    std::vector<int32_t> A, B;
  } cases[] = {
      {"clear", [](TFontContainer& d) { d.Characters().Clear(); }, {}, {}},
      {"duplicates", [](TFontContainer& d) { d.Characters().RemoveDuplicates(); }, {0x42, 0x41, 0x43}, {0x44}},
      {"one glyph's", [](TFontContainer& d) { d.DeleteByGlyph(d.Items(1)); }, {0x41, 0x42, 0x41, 0x43}, {}},
      {"by code point", [](TFontContainer& d) { d.DeleteCharactersByCodepoint(TIntegerList{0x41, 0x44}); },
       {0x41, 0x42, 0x41, 0x43}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontContainer font;
    font.BeginUpdate();
    font.AddGlyph()->SetName(QStringLiteral("a"));
    font.AddGlyph()->SetName(QStringLiteral("b"));
    font.AddCharacters(TIntegerList{0x41, 0x42, 0x41, 0x43}, 0);
    font.AddCharacters(TIntegerList{0x41, 0x44}, 1);
    c.Free(font);
    EXPECT_EQ(font.Items(0)->CodePoints().Values(), c.A);
    EXPECT_EQ(font.Items(1)->CodePoints().Values(), c.B);
    font.EndUpdate(false);
  }
}

// A glyph of every code point (as a blank fallback font maps them through one
// cmap subtable): clearing the map, copying the document and freeing it each
// take one pass over the characters, where each freed character searched its
// glyph's list from the front and the whole took minutes.
TEST_F(Characters, AGlyphOfAMillionCodePointsIsFreedAndCopiedWhole) {
  constexpr int32_t kCount = 0x110000 - 0x800;  // every code point but the surrogates
  TIntegerList all;
  all.Reserve(kCount);
  for (int32_t cp = 0; cp < 0x110000; ++cp)
    if (cp < 0xD800 || cp > 0xDFFF) all.Add(cp);
  auto font = std::make_unique<TFontContainer>();
  font->BeginUpdate();
  font->AddGlyph()->SetName(QStringLiteral(".notdef"));
  font->AddGlyph()->SetName(QStringLiteral("blank"));
  font->AddCharacters(all, 1);
  font->EndUpdate(false);
  ASSERT_EQ(font->Items(1)->MapCount(), kCount);

  TFontContainer copy;
  copy.CloneFrom(*font);
  EXPECT_EQ(copy.Characters().Count(), kCount);
  EXPECT_EQ(copy.Items(1)->MapCount(), kCount);
  EXPECT_EQ(copy.Items(1)->CodePoints().Last(), 0x10FFFF);
  copy.BeginUpdate();
  copy.Characters().Clear();
  copy.EndUpdate(false);
  EXPECT_EQ(copy.Items(1)->MapCount(), 0);
  font.reset();
}

// Caches of code point lookups trust the map while the count stands still:
// every edit that can change what a code point maps to must move it, and a
// search of a sorted map must not.
TEST_F(Characters, EveryEditThatCanChangeALookupMovesTheEditCount) {
  Add(QStringLiteral("a"));
  Add(QStringLiteral("b"));
  const struct {
    const char* name;
    std::function<void()> before;  // not measured
    std::function<void()> edit;
  } edits[] = {
      {"add", {}, [&] { doc.AddCharacter(0x61, 0); }},
      {"add a duplicate", {}, [&] { doc.AddCharacter(0x61, 1); }},
      {"remove duplicates", {}, [&] { doc.Characters().RemoveDuplicates(); }},
      {"add a smaller code point", {}, [&] { doc.AddCharacter(0x41, 1); }},
      {"new code point", {}, [&] { doc.CharacterByCodepoint(0x41)->SetCodepoint(0x42); }},
      {"sort on the next search", [&] { doc.Characters().MarkUnsorted(); },
       [&] { doc.CharacterByCodepoint(0x42); }},
      {"remove", {}, [&] { doc.RemoveCharacter(doc.CharacterByCodepoint(0x42)); }},
      {"delete by code point", {}, [&] { doc.DeleteCharactersByCodepoint(TIntegerList{0x61}); }},
      {"delete by glyph", [&] { doc.AddCharacter(0x62, 1); }, [&] { doc.DeleteByGlyph(doc[1]); }},
      {"symbol encoding", [&] { doc.AddCharacter(0x41, 0); }, [&] { doc.SetIsSymbol(true); }},
      {"clear", {}, [&] { doc.Characters().Clear(); }},
  };
  for (const auto& e : edits) {
    if (e.before) e.before();
    const uint64_t before = CharacterMapEditCount();
    e.edit();
    EXPECT_NE(CharacterMapEditCount(), before) << e.name;
  }

  doc.SetIsSymbol(false);
  doc.AddCharacter(0x63, 0);
  doc.AddCharacter(0x64, 1);
  ASSERT_NE(doc.CharacterByCodepoint(0x63), nullptr);  // sorts once
  const uint64_t before = CharacterMapEditCount();
  TGlyphContainer* glyph = nullptr;
  EXPECT_TRUE(doc.GlyphByCodepoint(0x64, glyph));
  EXPECT_FALSE(doc.GlyphByCodepoint(0x65, glyph));
  EXPECT_EQ(CharacterMapEditCount(), before);
}

TEST_F(Characters, ValidityStates) {
  const struct {
    bool symbol;
    int64_t codepoint;
    bool invalid, undefined, nonVisual;
  } cases[] = {{false, 0x0009, false, false, true},  {false, 0xFFFE, true, true, false},
               {false, 0x0020, false, false, true},  {false, 0x0041, false, false, false},
               {false, 0xD800, true, false, false},   {false, 0x0378, false, true, false},
               {false, 0x110000, true, true, false}, {true, 0xF020, false, false, true},
               {true, 0xEFFF, true, false, false},   {true, 0xF101, true, false, false},
               {true, 0xF000, false, false, false},  {true, 0xF100, false, false, false}};
  TGlyphContainer* g = Add(QStringLiteral("g"));
  for (const auto& c : cases) {
    doc.SetIsSymbol(c.symbol);
    TCharacterContainer* ch = doc.AddCharacter(c.codepoint, 0);
    EXPECT_EQ(ch->IsInvalid(), c.invalid) << std::hex << c.codepoint;
    EXPECT_EQ(ch->IsUndefined(), c.undefined) << std::hex << c.codepoint;
    EXPECT_EQ(ch->IsNonVisualChar(), c.nonVisual) << std::hex << c.codepoint;
    EXPECT_EQ(ch->MissingOutlines(), !c.nonVisual);
    doc.DeleteByGlyph(g);
  }
}

TEST_F(Characters, SwitchingTheEncodingConvertsOrDropsEveryCharacter) {
  Add(QStringLiteral("A"));
  Add(QStringLiteral("Zhe"));
  Add(QStringLiteral("euro"));
  doc.AddCharacter(0x41, 0);
  doc.AddCharacter(0x416, 1);   // no single-byte code: dropped
  doc.AddCharacter(0x20AC, 2);  // the euro sign is byte 80 of the code page
  doc.EndUpdate(true);
  listener.fOwnLog.clear();

  doc.BeginUpdate();
  doc.SetIsSymbol(true);
  EXPECT_EQ(Map(), "F041>A F080>euro");
  EXPECT_FALSE(doc[1]->IsMapped());
  doc.EndUpdate(true);
  EXPECT_EQ(listener.fOwnLog, (QStringList{"Begin", "Font indexes encoding", "Properties A Zhe euro", "End"}));

  doc.BeginUpdate();
  doc.SetIsSymbol(false);
  EXPECT_EQ(Map(), "41>A 20AC>euro");
  EXPECT_EQ(doc.CharacterRangeCount(0, 0x7F), 1);
}

// A character whose code point the switch keeps is judged again under the
// new encoding: in a symbol font U+0020 lies outside F000..F100 and is
// invalid; in a Unicode font it is the blank.
TEST_F(Characters, ACodePointTheSwitchKeepsIsJudgedUnderTheNewEncoding) {
  Add(QStringLiteral("space"));
  doc.SetIsSymbol(true);
  TCharacterContainer* blank = doc.AddCharacter(0x20, 0);
  EXPECT_TRUE(blank->IsInvalid());  // asked, so its states are kept
  EXPECT_FALSE(blank->IsNonVisualChar());
  doc.SetIsSymbol(false);
  ASSERT_EQ(doc.CharacterByCodepoint(0x20), blank);
  EXPECT_FALSE(blank->IsInvalid());
  EXPECT_TRUE(blank->IsNonVisualChar());
}

TEST_F(Characters, RangeCountsOnlyDefinedCharactersFromTheBlank) {
  Add(QStringLiteral("g"));
  for (int64_t cp : {0x09, 0x20, 0x41, 0x41, 0x42, 0x378, 0x7F, 0x80}) doc.AddCharacter(cp, 0);
  EXPECT_EQ(doc.CharacterRangeCount(0, 0x7F), 4);  // 20, 41, 41, 42 (a control counts as undefined)
  EXPECT_EQ(doc.CharacterRangeCount(0x41, 0x41), 2);
  EXPECT_EQ(doc.CharacterRangeCount(0x300, 0x3FF), 0);  // 0378 is unassigned
  doc.DeleteByGlyph(doc[0]);
  doc.SetIsSymbol(true);
  doc.AddCharacter(0xF041, 0);
  EXPECT_EQ(doc.CharacterRangeCount(0, 0x10FFFF), 0);
}

TEST_F(Characters, NewGlyphsForCodePoints) {
  using OT = TGlyphOpenTypeType;
  for (int i = 0; i < 5; ++i) doc.AddGlyph();
  EXPECT_EQ(doc.InsertGlyphEx(5)->Name(), "_5");

  const struct {
    int64_t codepoint;
    OT type;
  } cases[] = {{0x0301, OT::gotMark}, {0x4E00, OT::gotBase}, {0x0041, OT::gotBase}, {0x0378, OT::gotAuto}};
  for (const auto& c : cases) {
    TGlyphContainer* g = doc.AddCharacterEx(c.codepoint);
    EXPECT_EQ(g->OTType(), c.type) << std::hex << c.codepoint;
    EXPECT_EQ(g->Name(), DefaultGlyphNameOfCodepointEx(static_cast<int32_t>(c.codepoint)));
    EXPECT_EQ(doc.GlyphIndexByCodepoint(c.codepoint), g->GlyphIndex());
  }
  EXPECT_EQ(doc.Last()->Name(), "u0378");
  EXPECT_EQ(doc[doc.Count() - 2]->Name(), "A");

  doc.SetIsSymbol(true);
  TGlyphContainer* symbol = doc.AddCharacterEx(0xF041);
  EXPECT_EQ(symbol->Name(), "uF041");
  EXPECT_EQ(symbol->OTType(), OT::gotAuto);
}
