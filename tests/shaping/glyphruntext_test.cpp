// Glyphs entering a run: the escape syntax of typed text, feature settings,
// smart text, characters and strings, the cut into script segments, the
// missing characters, the preparation, the budget, the alternates' seed and
// the text form that reads back to the same glyphs.
#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/smarttext.h"
#include "fontdata/fontdata.text.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "shaping/shaping.glyphrun.h"
#include "support/fontdatasuite.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

class RunText : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    doc.BeginUpdate();
    Glyph(".notdef", -1);
    Glyph("a", 'a');
    Glyph("b", 'b');
    Glyph("space", ' ');
    Glyph("slash", '/');
    Glyph("one", '1');
    Glyph("two", '2');
    Glyph("x", -1);
    Glyph("beh", 0x0628);
    Glyph("alef", 0x0627);
    doc.EndUpdate(false);
    run = std::make_unique<TGlyphRun>(&doc);
  }

  TGlyphContainer* Glyph(const char* aName, int32_t aCodePoint) {
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(QString::fromLatin1(aName));
    if (aCodePoint >= 0) doc.AddCharacter(aCodePoint, g->GlyphIndex());
    return g;
  }
  TGlyphContainer* G(const char* aName) {
    for (int32_t i = 0; i < doc.Count(); ++i)
      if (doc.Items(i)->Name() == QLatin1String(aName)) return doc.Items(i);
    return nullptr;
  }

  // "name(code point)" for every glyph over all segments.
  static QString Glyphs(const TGlyphRun& aRun) {
    QStringList parts;
    for (int s = 0; s < aRun.Count(); ++s)
      for (int i = 0; i < aRun.Items(s)->Count(); ++i) {
        const TGlyphPositioning* p = aRun.Items(s)->Items(i);
        parts << QStringLiteral("%1(%2)").arg(p->GlyphName(), QString::number(p->fOriginalCodepoint));
      }
    return parts.join(QLatin1Char(' '));
  }
  // "scrp:n" per segment, "settings" for a feature-settings segment.
  static QString Segments(const TGlyphRun& aRun) {
    QStringList parts;
    for (int s = 0; s < aRun.Count(); ++s) {
      const TScriptSegment* seg = aRun.Items(s);
      if (seg->FeatureTagsOnly())
        parts << QStringLiteral("settings");
      else
        parts << QStringLiteral("%1:%2").arg(ScriptTagText(seg->Script()).trimmed()).arg(seg->Count());
    }
    return parts.join(QLatin1Char(' '));
  }
  static QString Tags(const TOpenTypeFeatureTagRecList& aList) {
    QStringList tags;
    for (int32_t i = 0; i < aList.Count(); ++i) {
      const uint32_t v = aList.Items(i).Signature;
      if (v == 0x01010101) {
        tags << QStringLiteral("normalize");
        continue;
      }
      QString t;
      for (int k = 0; k < 4; ++k) t += QChar(char16_t((v >> (8 * k)) & 0xFF));
      tags << t;
    }
    return tags.join(QLatin1Char(','));
  }

  TFontContainer doc;
  std::unique_ptr<TGlyphRun> run;
};

TEST_F(RunText, EscapesOfTypedText) {
  struct Case {
    const char16_t* Text;
    bool WithActive;
    const char* Expected;
  };
  const Case cases[] = {
      {u"/a\\b", false, "a(97) b(98)"},
      {u"/a b", false, "a(97) space(32) b(98)"},
      {u"/x", false, "x(-1)"},
      {u"/x\\a", false, "x(-1) a(97)"},
      {u"//", false, "slash(47)"},
      {u"///x", false, "slash(47) x(-1)"},
      {u"/?", true, "b(98)"},
      {u"/?", false, ".notdef(-1)"},
      {u"/ a", false, "slash(47) space(32) a(97)"},
      {u"/", false, "slash(47)"},
      // Not a glyph: the slash and the name are plain text.
      {u"/ab", false, "slash(47) a(97) b(98)"},
      {u"/\u00e9", false, "slash(47) .notdef(233)"},
      // Control characters inside a name are skipped without ending it.
      {u"/\u0001x\u0002", false, "x(-1)"},
      {u"/newline a", false, "newline(10) a(97)"},
      {u"/newline", false, "newline(10)"},
      // A name resolved through its code point is shaped like typed text.
      {u"/uni0062", false, "b(98)"},
      {u"/u0062", false, "b(98)"},
      {u"/otsettings=liga-kern a", false, "a(97)"},
      // "normalize" is no glyph name; as a settings item it is a marker.
      {u"/normalize", false, "slash(47) .notdef(110) .notdef(111) .notdef(114) .notdef(109) a(97) .notdef(108) "
                              ".notdef(105) .notdef(122) .notdef(101)"},
      {u"a\tb", false, "a(97) space(32) b(98)"},
  };
  for (const Case& c : cases) {
    run->ClearAndInit(false);
    run->AddText(QString::fromUtf16(c.Text), c.WithActive ? G("b") : nullptr, nullptr);
    EXPECT_EQ(Glyphs(*run).toStdString(), c.Expected) << QString::fromUtf16(c.Text).toStdString();
  }
}

TEST_F(RunText, GlyphsWithoutCodePointsMayBeSubstitutedMissingOnesNot) {
  run->AddText(QStringLiteral("/x\u00e9/?"), nullptr, nullptr);
  const TScriptSegment* s = run->Items(0);
  ASSERT_EQ(s->Count(), 3);
  EXPECT_TRUE(s->Items(0)->IncludeGSUB);
  EXPECT_FALSE(s->Items(1)->IncludeGSUB);  // the first glyph standing for é
  EXPECT_TRUE(s->Items(2)->IncludeGSUB);
  ASSERT_EQ(run->MissingChars().size(), 1u);
  EXPECT_EQ(run->MissingChars()[0], 0xE9);
}

TEST_F(RunText, FeatureSettings) {
  struct Case {
    const char* Settings;
    bool Clear;
    const char* Include;
    const char* Exclude;
  };
  const Case cases[] = {
      {"=liga-kern", true, "liga", "kern"},
      {"liga", false, "", ""},  // no sign: neither
      {"liga+kern", false, "kern", ""},
      {"+liga+liga-liga", false, "liga", "liga"},
      {"+normalize+normalize-normalize", false, "normalize,normalize", "normalize"},
      {"+a+toolong+ss01", false, "a   ,ss01", ""},
      {"  +kern  ", false, "kern", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    run->ClearAndInit(false);
    TScriptSegment* s = run->AddFeatureSettings(QString::fromLatin1(c.Settings));
    ASSERT_EQ(run->Count(), 1);
    EXPECT_TRUE(s->FeatureTagsOnly());
    EXPECT_EQ(s->Count(), 0);
    EXPECT_EQ(s->Script(), ScriptTag("latn"));
    EXPECT_EQ(s->ClearCurrentFeatureTags(), c.Clear) << c.Settings;
    EXPECT_EQ(Tags(s->FeatureTagsInclude()).toStdString(), c.Include) << c.Settings;
    EXPECT_EQ(Tags(s->FeatureTagsExclude()).toStdString(), c.Exclude) << c.Settings;
  }
  // "-kern=liga": the "=" of a later item is part of the name, too long here.
  run->ClearAndInit(false);
  TScriptSegment* s = run->AddFeatureSettings(QStringLiteral("-kern=liga"));
  EXPECT_EQ(Tags(s->FeatureTagsExclude()), QString());
  EXPECT_FALSE(s->ClearCurrentFeatureTags());
}

TEST_F(RunText, SettingsChangeTheFeaturesOfEverySegmentAfterThem) {
  run->AddText(QStringLiteral("\u0628 /otsettings=liga-kern a/otsettings+kern b"), nullptr, nullptr);
  EXPECT_EQ(Segments(*run).toStdString(), "arab:2 settings latn:1 settings latn:1");
  // The settings segment takes the script and direction of the one before.
  EXPECT_EQ(run->Items(1)->Script(), ScriptTag("arab"));
  TOpenTypeFeatureTagRecList features;
  features.AddFeature(FeatureTag("kern"));
  features.AddFeature(FeatureTag("mark"));
  QStringList seen;
  for (int i = 0; i < run->Count(); ++i) {
    run->Items(i)->OverrideFeatureSettings(features);
    seen << Tags(features);
  }
  EXPECT_EQ(seen.join(QLatin1Char('|')), QStringLiteral("kern,mark|liga|liga|liga,kern|liga,kern"));
}

TEST_F(RunText, CutIntoScriptSegments) {
  struct Case {
    const char16_t* Text;
    const char* Expected;  // after Prepare
  };
  const Case cases[] = {
      // The space between Latin and Arabic stays with the Latin text ...
      {u"ab \u0628\u0627", "latn:3 arab:2"},
      // ... and moves from the Arabic text to the Latin text after it.
      {u"\u0628\u0627 ab", "arab:2 latn:3"},
      // Digits inside Arabic text are a left-to-right segment of their own.
      {u"\u0628 12 \u0627", "arab:1 latn:4 arab:1"},
      // A line break ends its segment.
      {u"a/newline b", "latn:2 latn:1"},
      {u"ab\nab", "latn:3 latn:2"},
      // Neutral text takes the script of what follows, or the default.
      {u" (a", "latn:3"},
      {u" ( ", "latn:3"},
      {u"  \u0628", "arab:3"},
      // A character Telugu shares stays in a Telugu segment.
      {u"\u0C15\u0B83", "tel2:2"},
      {u"\u0B95\u0B83", "tml2:2"},
      {u"\u0915\u0B83", "dev2:1 tml2:1"},
      // Cyrillic after Latin is a segment of its own.
      {u"a\u0416", "latn:1 cyrl:1"},
  };
  for (const Case& c : cases) {
    run->ClearAndInit(false);
    run->AddText(QString::fromUtf16(c.Text), nullptr, nullptr);
    run->Prepare(0);
    EXPECT_EQ(Segments(*run).toStdString(), c.Expected) << QString::fromUtf16(c.Text).toStdString();
  }
}

TEST_F(RunText, MovedSpacesKeepTheirFields) {
  run->AddText(QStringLiteral("\u0628  a"), nullptr, nullptr);
  ASSERT_EQ(run->Count(), 2);
  TScriptSegment* arabic = run->Items(0);
  TScriptSegment* latin = run->Items(1);
  ASSERT_EQ(latin->Count(), 3);
  EXPECT_EQ(arabic->Count(), 1);
  EXPECT_EQ(latin->Items(0)->fOriginalCodepoint, 32);
  EXPECT_EQ(latin->Items(0)->fScriptSegment, arabic);  // its segment link unchanged
  EXPECT_EQ(latin->BidiClass(), TBidiClass::bcLeftToRight);
}

TEST_F(RunText, ANewSegmentOnALayerChange) {
  TFontMaster* regular = doc.FontMasters().AddDefault();
  TFontMaster* bold = doc.FontMasters().AddMaster();
  run->AddGlyph(G("a"), regular);
  run->AddGlyph(G("b"), regular);
  run->AddGlyph(G("a"), bold);
  ASSERT_EQ(run->Count(), 2);
  EXPECT_EQ(run->Items(0)->Count(), 2);
  EXPECT_EQ(run->Items(1)->LayerInstance().Layer(), bold);
}

TEST_F(RunText, StringsCharactersAndLineBreaks) {
  run->AddString(QStringLiteral("a\r\nb\rx\U0001F600"), nullptr);
  EXPECT_EQ(Glyphs(*run).toStdString(), "a(97) newline(10) b(98) .notdef(13) .notdef(120) .notdef(128512)");
  // The line break is not a missing character; the others are, once each.
  EXPECT_EQ(run->MissingChars(), (std::vector<int32_t>{13, 120, 0x1F600}));
  const TGlyphPositioning* lineBreak = run->Items(0)->Items(1);
  EXPECT_TRUE(lineBreak->IsNewLine());
  EXPECT_FALSE(lineBreak->IncludeGSUB);

  TFontContainer empty;
  TGlyphRun bare(&empty);
  EXPECT_EQ(bare.AddChar('a', nullptr, nullptr), nullptr);
  EXPECT_EQ(bare.AddChar(10, nullptr, nullptr), nullptr);
  EXPECT_EQ(bare.Count(), 0);
}

TEST_F(RunText, SymbolFontsMapThroughTheirCodePage) {
  doc.BeginUpdate();
  doc.SetIsSymbol(true);
  TGlyphContainer* sym = Glyph("symA", 0xF041);
  doc.EndUpdate(false);
  const TGlyphPositioning* p = run->AddChar('A', nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Glyph(), sym);
  EXPECT_EQ(p->fOriginalCodepoint, 0xF041);
}

TEST_F(RunText, MissingCharactersInTheTrace) {
  run->AddText(QStringLiteral("\u0416a\u0415\u0416"), nullptr, nullptr);
  run->AddMissingCharsToDebug();
  ASSERT_EQ(run->DebugRoot().Count(), run->Count() + 1);
  const auto* info = dynamic_cast<const TOTLFDebugInfo*>(run->DebugRoot().Items(run->DebugRoot().Count() - 1));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Info(), QStringLiteral("Missing characters: /") + DefaultGlyphNameOfCodepoint(0x415) +
                              QStringLiteral("/") + DefaultGlyphNameOfCodepoint(0x416));
  EXPECT_EQ(info->MessageType(), TOTLFDebugMessageType::dmtPlain);

  run->ClearAndInit(false);
  EXPECT_TRUE(run->MissingChars().empty());
  run->AddMissingCharsToDebug();
  EXPECT_EQ(run->DebugRoot().Count(), 0);
}

TEST_F(RunText, PrepareGivesNeutralSegmentsTheDefaultScript) {
  run->AddText(QStringLiteral("1 2"), nullptr, nullptr);
  run->fDefaultScript = ScriptTag("grek");
  run->Prepare(0);
  EXPECT_EQ(run->Items(0)->Script(), ScriptTag("grek"));

  run->ClearAndInit(false);
  EXPECT_EQ(run->fDefaultScript, ScriptTag("latn"));
  run->AddText(QStringLiteral("!"), nullptr, nullptr);
  run->fDefaultScript = ScriptCommon;  // a neutral default falls back to Latin
  run->Prepare(0);
  EXPECT_EQ(run->Items(0)->Script(), ScriptTag("latn"));
  EXPECT_EQ(run->fDefaultScript, ScriptTag("latn"));
}

TEST_F(RunText, TheBudgetReadsItsClock) {
  int64_t now = 1000;
  run->SetClock([&] { return now; });
  run->StartTimer(5);
  now += 5;
  EXPECT_FALSE(run->OutOfTime());  // only a budget exceeded is spent
  now += 1;
  EXPECT_TRUE(run->OutOfTime());
  run->StartTimer(0);
  now += 100000;
  EXPECT_FALSE(run->OutOfTime());
  run->Prepare(-1);
  EXPECT_FALSE(run->OutOfTime());
  run->Prepare(10);
  now += 11;
  EXPECT_TRUE(run->OutOfTime());
}

TEST_F(RunText, FreshPassesDrawTheSameAlternates) {
  auto draws = [](TGlyphRun& aRun) {
    std::vector<int32_t> v;
    for (int i = 0; i < 8; ++i) v.push_back(aRun.RandomBelow(1000));
    return v;
  };
  const std::vector<int32_t> first = draws(*run);
  run->ClearAndInit(false);
  EXPECT_EQ(draws(*run), first);
  TGlyphRun other(&doc);
  EXPECT_EQ(draws(other), first);
  // A run's draws do not disturb another run.
  TGlyphRun third(&doc);
  draws(other);
  EXPECT_EQ(draws(third), first);
}

TEST_F(RunText, TextFormReadsBackToTheSameGlyphs) {
  const char16_t* texts[] = {u"/x\\a",  u"/x/x", u"/x b",   u"//a",  u"/x//", u"/x\\\\", u"a\u0416/x?",
                             u"/x\u0001", u"/newline x", u"/x\u0628", u"/?/?", u"/ab"};
  for (const char16_t* t : texts) {
    run->ClearAndInit(false);
    run->AddText(QString::fromUtf16(t), nullptr, nullptr);
    const QString first = Glyphs(*run);
    const QString text = run->ToText();
    run->ClearAndInit(false);
    run->AddText(text, nullptr, nullptr);
    EXPECT_EQ(Glyphs(*run).toStdString(), first.toStdString())
        << QString::fromUtf16(t).toStdString() << " wrote " << text.toStdString();
  }
  run->ClearAndInit(false);
  run->AddText(QStringLiteral("/x\\a//"), nullptr, nullptr);
  EXPECT_EQ(run->ToText(), QStringLiteral("/x\\a//"));
}

TEST_F(RunText, SmartText) {
  TSmartText text;
  text.AddCharacter('a', 0, true);
  text.AddCharacter('b', 0, true);
  text.AddCharacter(0, G("x")->StableId(), true);
  text.AddPlaceholder();
  text.AddCharacter(0x00E9, 0, true);
  text.AddNewline();
  text.AddCharacter(0, 987654, true);  // no such glyph
  text.SetCurrent(1);
  TGlyphPositioning* current = run->AddSmartText(text, nullptr);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current, run->GetCurrent());
  EXPECT_EQ(current->Glyph(), G("b"));
  EXPECT_FALSE(current->IncludeGSUB);
  EXPECT_EQ(current->SmartChar(), text.Items(1));
  // Every smart character yields one glyph; the placeholder shows the current one.
  EXPECT_EQ(Glyphs(*run).toStdString(), "a(97) b(98) x(-1) b(98) .notdef(233) newline(10) .notdef(-1)");
  int total = 0;
  for (int s = 0; s < run->Count(); ++s) total += run->Items(s)->Count();
  ASSERT_EQ(total, text.Count());
  const TGlyphPositioning* placeholder = run->Items(0)->Items(3);
  EXPECT_EQ(placeholder->SmartChar(), text.Items(3));
  EXPECT_TRUE(placeholder->IncludeGSUB);
  EXPECT_FALSE(placeholder->fIsCurrent);
  EXPECT_TRUE(run->Items(0)->Items(0)->IncludeGSUB);

  // With the cursor after the last character nothing is current and the
  // placeholder shows nothing but the first glyph.
  run->ClearAndInit(false);
  text.SetCurrent(text.Count());
  EXPECT_EQ(run->AddSmartText(text, nullptr), nullptr);
  EXPECT_EQ(run->Items(0)->Items(3)->Glyph(), doc.Items(0));
  EXPECT_EQ(run->Items(0)->Items(3)->fOriginalCodepoint, -1);
}

// Typed text keeps what it looks up of each character for the call: every
// record and every cut equals what the same characters give one by one,
// for marks, joiners, Arabic with digits and spaces, missing characters and
// line breaks, text longer than the room a segment takes at first, and
// characters that share an entry of the call's memory.
TEST_F(RunText, TypedTextEqualsItsCharactersOneByOne) {
  doc.BeginUpdate();
  Glyph("zwj", 0x200D);
  Glyph("zwnj", 0x200C);
  Glyph("fatha", 0x064E);
  Glyph("acute", 0x0301);
  doc.EndUpdate(false);
  QString longLine;
  for (int k = 0; k < 40; ++k) longLine += QStringLiteral("ab\u0628 ");
  const QString texts[] = {
      QStringLiteral("a\u0301b \u0628\u064E\u200D\u0627 12 \u0628\u200C\u0627 x\u0416 a"),
      QStringLiteral("\u0628  a\nb\r\u0627"),
      // 'a' and U+00E1 share an entry of 128; so do 'b' and U+0162.
      QStringLiteral("a\u00E1a b\u0162b"),
      longLine,
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    run->ClearAndInit(false);
    run->AddText(text, nullptr, nullptr);
    TGlyphRun alone(&doc);
    alone.AddString(text, nullptr);  // no memory of the call
    EXPECT_EQ(Segments(*run), Segments(alone));
    ASSERT_EQ(run->Count(), alone.Count());
    EXPECT_EQ(run->MissingChars(), alone.MissingChars());
    for (int si = 0; si < run->Count(); ++si) {
      const TScriptSegment* made = run->Items(si);
      const TScriptSegment* other = alone.Items(si);
      EXPECT_EQ(made->BidiClass(), other->BidiClass());
      ASSERT_EQ(made->Count(), other->Count());
      for (int k = 0; k < made->Count(); ++k) {
        const TGlyphPositioning* p = made->Items(k);
        const TGlyphPositioning* q = other->Items(k);
        SCOPED_TRACE(p->GlyphName().toStdString());
        EXPECT_EQ(p->Glyph(), q->Glyph());
        EXPECT_EQ(p->fOriginalCodepoint, q->fOriginalCodepoint);
        EXPECT_EQ(p->fUnicodeMapping, q->fUnicodeMapping);
        EXPECT_EQ(p->BidiClass(), q->BidiClass());
        EXPECT_EQ(p->JoiningType(), q->JoiningType());
        EXPECT_EQ(p->OriginalGeneralCategory(), q->OriginalGeneralCategory());
        EXPECT_EQ(p->OrgOTTypeAtCreation(), q->OrgOTTypeAtCreation());
        EXPECT_EQ(p->IncludeGSUB, q->IncludeGSUB);
        EXPECT_EQ(p->IsDefaultIgnorable(), q->IsDefaultIgnorable());
        EXPECT_EQ(p->IsZWJ(), q->IsZWJ());
        EXPECT_EQ(p->IsZWNJ(), q->IsZWNJ());
        EXPECT_EQ(p->IsHidden(), q->IsHidden());
        EXPECT_EQ(p->AdvanceWidth(), q->AdvanceWidth());
        EXPECT_EQ(p->fScriptSegment == made, q->fScriptSegment == other);
      }
    }
  }
}

// The character map's answers outlive a call of typed text: an edit of the
// map between two calls shows in the second.
TEST_F(RunText, TypedTextFollowsEditsOfTheCharacterMap) {
  run->AddText(QStringLiteral("ab\u0416"), nullptr, nullptr);
  EXPECT_EQ(Glyphs(*run).toStdString(), "a(97) b(98) .notdef(1046)");
  doc.BeginUpdate();
  doc.AddCharacter(0x0416, G("x")->GlyphIndex());
  doc.RemoveCharacter(doc.CharacterByCodepoint('b'));
  doc.EndUpdate(false);
  run->ClearAndInit(false);
  run->AddText(QStringLiteral("ab\u0416"), nullptr, nullptr);
  EXPECT_EQ(Glyphs(*run).toStdString(), "a(97) .notdef(98) x(1046)");
}

// What typed text knows of its characters and glyphs outlives a call, for
// the next line: every kind of edit a record's facts depend on, made between
// two calls, shows in the second, which equals the same text added with no
// memory of any call.
TEST_F(RunText, TypedTextFollowsEditsOfItsGlyphsBetweenCalls) {
  struct Case {
    const char* Name;
    std::function<void(TFontContainer&, TFontMaster&, TGlyphContainer&)> Edit;
  };
  const Case cases[] = {
      {"advance width", [](TFontContainer&, TFontMaster& m, TGlyphContainer& a) {
         a.Layers().FindByLayer(&m)->Metrics().InitAW(730);
       }},
      {"outline moved", [](TFontContainer&, TFontMaster& m, TGlyphContainer& a) {
         a.Layers().FindByLayer(&m)->Outline().MoveOutline(35, 0);
       }},
      {"class", [](TFontContainer& doc, TFontMaster&, TGlyphContainer& a) {
         doc.BeginUpdate();
         a.SetOTType(TGlyphOpenTypeType::gotMark);
         doc.EndUpdate(false);
       }},
      {"master disabled", [](TFontContainer&, TFontMaster& m, TGlyphContainer&) { m.SetEnabled(false); }},
      {"layer removed", [](TFontContainer& doc, TFontMaster& m, TGlyphContainer& a) {
         doc.BeginUpdate();
         a.Layers().Delete(a.Layers().IndexOf(a.Layers().FindByLayer(&m)));
         doc.EndUpdate(false);
       }},
  };
  const QString text = QStringLiteral("abab a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontContainer font;
    font.BeginUpdate();
    // Text shaped at a second master, which the edits reach.
    TFontMaster* main = font.FontMasters().AddDefault();
    TFontMaster* master = font.FontMasters().AddMaster();
    for (const char* name : {".notdef", "a", "b"}) {
      TGlyphContainer* g = font.AddGlyph();
      g->SetName(QString::fromLatin1(name));
      if (name[1] == 0) font.AddCharacter(name[0], g->GlyphIndex());
      g->Layers().ForceMaster(main, false)->AddMissingGlyphOutlines(400, 600, 50, 50);
      g->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(300, 600, 40, 40);
    }
    TGlyphContainer* space = font.AddGlyph();
    space->SetName(QStringLiteral("space"));
    font.AddCharacter(' ', space->GlyphIndex());
    font.EndUpdate(false);
    TGlyphContainer* a = font.Items(1);

    auto facts = [](const TGlyphRun& aRun) {
      QStringList parts;
      for (int s = 0; s < aRun.Count(); ++s)
        for (int i = 0; i < aRun.Items(s)->Count(); ++i) {
          const TGlyphPositioning* p = aRun.Items(s)->Items(i);
          parts << QStringLiteral("%1 aw%2 lsb%3 type%4 %5")
                       .arg(p->GlyphName())
                       .arg(p->AdvanceWidth())
                       .arg(p->LeftSideBearing())
                       .arg(int(p->OrgOTTypeAtCreation()))
                       .arg(p->Layer() ? QStringLiteral("own") : QStringLiteral("instance"));
        }
      return parts.join(QLatin1String(", ")).toStdString();
    };
    std::string before;
    for (int pass = 0; pass < 2; ++pass) {  // the first pass sorts the map
      TGlyphRun first(&font);
      first.AddText(text, nullptr, master);
      before = facts(first);
    }
    c.Edit(font, *master, *a);
    TGlyphRun second(&font);
    second.AddText(text, nullptr, master);
    TGlyphRun alone(&font);
    alone.AddString(text, master);  // no memory of any call
    EXPECT_EQ(facts(second), facts(alone));
    EXPECT_NE(facts(second), before);  // the edit shows in a record
  }
}

}  // namespace
