#include <gtest/gtest.h>

#include <map>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/smarttext.h"
#include "shaping/shaping.glyphrun.h"

using namespace qm;
using CA = TCursorAction;

namespace {

// A line wired to a tiny font whose glyphs b, c.alt and a.sc have stable ids.
struct SmartText : ::testing::Test {
  TSmartText line;
  std::map<QString, int64_t> ids{{"b", 101}, {"c.alt", 102}, {"a.sc", 103}};
  int changes = 0;

  void SetUp() override {
    line.OnGetStableIdByGlyphName = [this](const QString& aName, int64_t& aId) {
      auto it = ids.find(aName);
      if (it == ids.end()) return false;
      aId = it->second;
      return true;
    };
    line.OnGetGlyphNameByStableId = [this](int64_t aId, QString& aName) {
      for (const auto& [name, id] : ids)
        if (id == aId) {
          aName = name;
          return true;
        }
      return false;
    };
    line.OnChange = [this](TSmartText*) { ++changes; };
    SetSmartTextClipboard(nullptr, nullptr);
  }

  // The elements as a readable row: a character as itself, a glyph as [id],
  // a line break as |, a placeholder as ?, an empty slot as _.
  QString Elements() const {
    QString out;
    for (int i = 0; i < line.Count(); ++i) {
      const TSmartChar* c = line.Items(i);
      switch (c->CharType()) {
        case TCharType::ctChar: {
          const char32_t cp = static_cast<char32_t>(c->CodePoint());
          out += QString::fromUcs4(&cp, 1);
          break;
        }
        case TCharType::ctStableId: out += QString("[%1]").arg(c->StableId()); break;
        case TCharType::ctNewline: out += '|'; break;
        case TCharType::ctPlaceholder: out += '?'; break;
        case TCharType::ctEmpty: out += '_'; break;
      }
    }
    return out;
  }

  QString Selected() const {
    QString out;
    for (int i = 0; i < line.Count(); ++i) out += line.Items(i)->InSelection() ? '1' : '0';
    return out;
  }
};

}  // namespace

TEST_F(SmartText, ReadingTextForms) {
  struct Case {
    QString text;
    QString elements;
  } cases[] = {
      {"a/b/c", "a[101]"},           // the closing "/" opens a reference to c, dropped at the end
      {"//", "/"},
      {"/?", "?"},
      {"/ x", "/x"},
      {"x/b\\y", "x[101]y"},
      {"/b/c.alt\\", "[101][102]"},
      {"/unknown/b\\", "b\\"},       // an unknown name goes with its slash; the rest is text
      {"/b", ""},                     // a reference still open at the end
      {"/", ""},
      {"a\r\nb\tc", "a|bc"},         // carriage returns and other controls are skipped
      {"/\n", "/|"},
      {"/b\nx", "[101]|x"},          // a line feed ends a name like a line break does
      {"/b\r\nx", "[101]|x"},
      {"/b\xC3\xA4", "[101]\xC3\xA4"},  // a non-ASCII code point ends the name and is read again
      {"/a.sc?/", ""},               // "?" inside a name is part of it: "a.sc?" is unknown
      {"\xF0\x9F\x98\x80/?", "\xF0\x9F\x98\x80?"},
  };
  for (const Case& c : cases) {
    line.SetText(c.text);
    EXPECT_EQ(Elements(), QString::fromUtf8(c.elements.toUtf8())) << c.text.toStdString();
  }
}

TEST_F(SmartText, WritingTextForms) {
  line.AddCharacter('x', 0, true);
  line.AddCharacter(0, 101, true);
  line.AddPlaceholder();
  EXPECT_EQ(line.Text(), "x/b\\/?");
  line.SetText("");
  line.AddCharacter(0, 101, true);
  line.AddCharacter(0, 102, true);
  EXPECT_EQ(line.Text(), "/b/c.alt\\");
  line.AddCharacter('/', 0, true);
  line.AddNewline();
  line.AddCharacter(0x1F600, 0, true);
  EXPECT_EQ(line.Text(), QString::fromUtf8("/b/c.alt\\//\r\n\xF0\x9F\x98\x80"));

  // Written and read back, the line is the same.
  const QString before = Elements();
  line.SetText(line.Text());
  EXPECT_EQ(Elements(), before);
}

TEST_F(SmartText, GlyphWithoutNameIsWrittenAsQuestionMark) {
  line.AddCharacter(0, 999, true);  // an id the callback does not know
  line.AddCharacter('z', 0, true);
  EXPECT_EQ(line.Text(), "?z");
  line.SetText(line.Text());
  EXPECT_EQ(Elements(), "?z");
  EXPECT_EQ(line.Items(0)->CharType(), TCharType::ctChar);

  TSmartText bare;  // no callbacks at all
  bare.AddCharacter(0, 101, true);
  EXPECT_EQ(bare.Text(), "?");
}

TEST_F(SmartText, LineHoldsAtMost1024Elements) {
  for (int i = 0; i < 1024; ++i) ASSERT_NE(line.AddCharacter('a', 0, true), nullptr);
  EXPECT_EQ(line.AddCharacter('b', 0, true), nullptr);
  EXPECT_EQ(line.AddNewline(), nullptr);
  EXPECT_EQ(line.Count(), 1024);
  line.SetText(QString(2000, 'q'));
  EXPECT_EQ(line.Count(), 1024);
  // A refused insertion still removes the selection it replaces.
  line.SetSelStart(0);
  line.SetSelEnd(10);
  line.SetText(QString());
  for (int i = 0; i < 1024; ++i) line.AddCharacter('a', 0, true);
  line.SetSelStart(0);
  line.SetSelEnd(2);
  line.AddCharacter('b', 0, true);
  EXPECT_EQ(line.Count(), 1023);
}

TEST_F(SmartText, SelectionProperties) {
  line.SetText("abc");
  line.SetSelStart(5);
  EXPECT_EQ(line.SelStart(), 3);
  EXPECT_EQ(line.SelEnd(), 3);
  EXPECT_EQ(line.CurrentChar(), nullptr);
  line.SetSelStart(1);
  line.SetSelCount(5);
  EXPECT_EQ(line.SelEnd(), 3);
  EXPECT_EQ(line.SelCount(), 2);
  EXPECT_EQ(Selected(), "011");
  line.SetSelEnd(-4);
  EXPECT_EQ(line.SelEnd(), 0);
  EXPECT_EQ(Selected(), "100");  // [min, max) whichever end is first
  line.SetCurrent(2);
  EXPECT_FALSE(line.HasSelection());
  EXPECT_EQ(line.CurrentChar(), line.Items(2));
  line.SetCurrentChar(line.Items(1));
  EXPECT_EQ(line.Current(), 1);
  TSmartChar stranger(TCharType::ctChar, 'q', 0);
  line.SetCurrentChar(&stranger);
  EXPECT_EQ(line.Current(), 0);
}

TEST_F(SmartText, InsertingAndEditingAtTheCursor) {
  line.SetText("ac");
  line.SetCurrent(1);
  line.AddCharacter('b', 0, false);  // stays on the new element
  EXPECT_EQ(Elements(), "abc");
  EXPECT_EQ(line.Current(), 1);
  line.SetCurrentCharEx(-1, 102);
  EXPECT_EQ(Elements(), "a[102]c");
  line.ClearCurrentChar();
  EXPECT_EQ(Elements(), "a_c");
  line.SetCurrent(3);
  line.SetCurrentCharEx('d', 0);  // after the end: appended, cursor unchanged
  EXPECT_EQ(Elements(), "a_cd");
  EXPECT_EQ(line.Current(), 3);
  line.SetSelStart(0);
  line.SetSelEnd(2);
  line.AddNewline();  // replaces the selection
  EXPECT_EQ(Elements(), "|cd");
  EXPECT_EQ(line.Current(), 1);

  TSmartChar probe(TCharType::ctNewline, -1, 0);
  EXPECT_EQ(probe.AsUCS4(), 13);
  probe.Update(-1, 7);
  EXPECT_EQ(probe.CharType(), TCharType::ctStableId);
  EXPECT_EQ(probe.AsUCS4(), 63);
  EXPECT_TRUE(probe.IsCharacter());
  probe.Clear();
  EXPECT_FALSE(probe.IsCharacter());
  EXPECT_EQ(probe.StableId(), 7);
}

TEST_F(SmartText, CursorMovement) {
  line.SetText("ab\ncd/?e");  // a b | c d ? e
  ASSERT_EQ(Elements(), "ab|cd?e");
  struct Step {
    CA action;
    bool selection;
    int start, end;
    bool changed;
  };
  line.SetCurrent(4);
  const Step steps[] = {
      {CA::caBOL, false, 3, 3, true},
      {CA::caBOL, false, 3, 3, false},       // already at the line's start
      {CA::caEOL, true, 3, 7, true},         // no line break after: the end, selecting
      {CA::caLeft, false, 6, 6, true},
      {CA::caLeftChar, false, 4, 4, true},   // d, not the placeholder
      {CA::caRightChar, false, 6, 6, true},  // e, skipping the placeholder
      {CA::caRightChar, false, 6, 6, false}, // no character after e
      {CA::caRight, false, 7, 7, true},
      {CA::caRight, false, 7, 7, false},
      {CA::caRightChar, false, 0, 0, true},  // off the elements the move goes to 0
      {CA::caLeftChar, false, 0, 0, false},  // nothing before the first
      {CA::caEOL, false, 2, 2, true},        // the line break itself
      {CA::caDown, false, 7, 7, true},
      {CA::caUp, true, 7, 0, true},
      {CA::caSelectAll, false, 0, 7, true},
      {CA::caSelectNone, false, 0, 0, true},
      {CA::caEnd, false, 7, 7, true},
      {CA::caHome, false, 0, 0, true},
  };
  for (const Step& s : steps) {
    const int before = changes;
    EXPECT_EQ(line.ChangeCurrent(s.action, s.selection), s.changed) << static_cast<int>(s.action);
    EXPECT_EQ(line.SelStart(), s.start) << static_cast<int>(s.action);
    EXPECT_EQ(line.SelEnd(), s.end) << static_cast<int>(s.action);
    EXPECT_EQ(changes - before, s.changed ? 1 : 0);
  }
}

TEST_F(SmartText, BackAndDelete) {
  line.SetText("abc");
  line.SetCurrent(0);
  EXPECT_FALSE(line.ChangeCurrent(CA::caBack, false));
  EXPECT_TRUE(line.ChangeCurrent(CA::caDelete, false));
  EXPECT_EQ(Elements(), "bc");
  line.SetCurrent(2);
  EXPECT_FALSE(line.ChangeCurrent(CA::caDelete, false));  // nothing under the cursor
  EXPECT_TRUE(line.ChangeCurrent(CA::caBack, false));
  EXPECT_EQ(Elements(), "b");
  EXPECT_EQ(line.Current(), 1);
  line.SetText("abcd");
  line.SetSelStart(3);
  line.SetSelEnd(1);
  EXPECT_TRUE(line.ChangeCurrent(CA::caBack, false));
  EXPECT_EQ(Elements(), "ad");
  EXPECT_EQ(line.Current(), 1);
}

TEST_F(SmartText, ClipboardActions) {
  line.SetText("x/b\\y");
  EXPECT_FALSE(line.ChangeCurrent(CA::caCopy, false));  // no selection
  line.SetSelStart(0);
  line.SetSelEnd(2);
  EXPECT_TRUE(line.ChangeCurrent(CA::caCopy, false));
  EXPECT_EQ(Elements(), "x[101]y");
  EXPECT_TRUE(line.ChangeCurrent(CA::caCut, false));
  EXPECT_EQ(Elements(), "y");
  line.SetCurrent(1);
  EXPECT_TRUE(line.ChangeCurrent(CA::caPaste, false));
  EXPECT_EQ(Elements(), "yx[101]");
  EXPECT_EQ(line.Current(), 3);

  // The user interface installs the system clipboard.
  QString system = "/c.alt\\!";
  SetSmartTextClipboard([&] { return system; }, [&](const QString& aText) { system = aText; });
  line.SetSelStart(0);
  line.SetSelEnd(1);
  EXPECT_TRUE(line.ChangeCurrent(CA::caPaste, false));  // replaces the selection
  EXPECT_EQ(Elements(), "[102]!x[101]");
  line.SetSelStart(2);
  line.SetSelEnd(4);
  line.ChangeCurrent(CA::caCopy, false);
  EXPECT_EQ(system, "x/b\\");
  system.clear();
  EXPECT_FALSE(line.ChangeCurrent(CA::caPaste, false));
  SetSmartTextClipboard(nullptr, nullptr);
}

TEST_F(SmartText, ForceCharacterReplacesTheSourceByItsGlyphs) {
  // "fi" shaped from one character: the character x became the glyphs b and
  // a glyph without a code point; an old element pointed at the positioning.
  line.SetText("axz");
  TSmartChar* source = line.Items(1);
  TFontContainer doc;
  doc.BeginUpdate();
  TGlyphContainer& glyphB = *doc.AddGlyph();
  TGlyphContainer& glyphAlt = *doc.AddGlyph();  // no code point: added by stable id
  TGlyphContainer& glyphOther = *doc.AddGlyph();
  doc.AddCharacter(0xE001, 0);  // private use only: the last one examined
  doc.AddCharacter('b', 0);
  doc.AddCharacter('q', 2);
  doc.EndUpdate(false);
  TScriptSegment segment;
  TGlyphPositioning* first = segment.Add(&glyphB, source);
  segment.Add(&glyphOther, line.Items(0));  // another source: not taken
  TGlyphPositioning* second = segment.Add(&glyphAlt, source);
  line.Items(2)->SetDestination(second);
  changes = 0;
  line.ForceCharacter(second);
  EXPECT_EQ(Elements(), QStringLiteral("ab[%1]").arg(glyphAlt.StableId()));
  EXPECT_EQ(line.Current(), 2);  // at the element made for the given positioning
  EXPECT_EQ(changes, 1);
  (void)first;

  TSmartText lone;
  TGlyphPositioning stray;  // no segment, no glyph: nothing added, nothing breaks
  lone.SetText("k");
  stray.fSmartChar = lone.Items(0);
  lone.ForceCharacter(&stray);
  EXPECT_EQ(lone.Count(), 0);
  EXPECT_EQ(lone.Current(), 0);
}
