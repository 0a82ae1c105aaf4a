// The character steps of a segment: mirroring in right-to-left text,
// canonical normalization on the plain path, the normalizer on the plan
// path with its fallbacks and smart-text links, the class warnings, and
// the driver running them.
#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/smarttext.h"
#include "layout/featureset.apply.h"
#include "layout/featureset.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "shaping/shaping.glyphrun.h"
#include "support/documentedit.h"
#include "support/fontdatasuite.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

using OT = TGlyphOpenTypeType;

// Fixture with a small font and one run over it. A new fixture object is built for each test, so a
// test may remap characters or change glyph types without touching the others. A typical test
// takes its segment from Text, runs one step on it and reads the outcome through Names, Lines or
// Warnings.
class CharacterSteps : public qmtest::FontDataSuite {
 protected:
  // The gaps in this glyph set matter as much as the glyphs: it has no composite of a and acute,
  // no closing bracket, no em space and no nonbreaking hyphen. Cases below count on each gap, so
  // adding one of these glyphs changes the names they expect.
  void SetUp() override {
    doc.BeginUpdate();
    // A code point of -1 keeps the glyph out of the character map. The name .notdef turns up again
    // in the results when a character has no glyph.
    Glyph(".notdef", -1);
    Glyph("a", 'a');
    Glyph("e", 'e');
    Glyph("space", ' ');
    Glyph("parenleft", '(');
    Glyph("parenright", ')');
    Glyph("bracketleft", '[');  // without its partner
    Glyph("acute", 0x0301, OT::gotMark);
    Glyph("dotbelow", 0x0323, OT::gotMark);
    Glyph("eacute", 0x00E9);
    Glyph("edotbelow", 0x1EB9);
    Glyph("hyphen", 0x2010);
    Glyph("beh", 0x0628);
    // Without a code point, x is reached by its name in the text, or by index once a test maps a
    // character to it.
    Glyph("x", -1);
    doc.EndUpdate(false);
    run = std::make_unique<TGlyphRun>(&doc);
  }

  // Only a negative code point skips the character map; zero would be mapped. Call it between
  // BeginUpdate and EndUpdate, as the callers here do.
  TGlyphContainer* Glyph(const char* aName, int32_t aCodePoint, OT aType = OT::gotBase) {
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(QString::fromLatin1(aName));
    g->SetOTType(aType);
    if (aCodePoint >= 0) doc.AddCharacter(aCodePoint, g->GlyphIndex());
    return g;
  }
  // The only segment of the text, prepared.
  // aDefault: the script of text of no particular script.
  TScriptSegment* Text(const QString& aText, const char* aDefault = "latn") {
    // The same run serves each call, so it is emptied first; segments left from an earlier text
    // would break the count of one checked below.
    run->ClearAndInit(false);
    run->fDefaultScript = ScriptTag(aDefault);
    run->AddText(aText, nullptr, nullptr);
    run->Prepare(0);
    // An ASSERT cannot be used in a function that returns a value, so a wrong count is reported as
    // a failure and the first segment is still returned.
    EXPECT_EQ(run->Count(), 1);
    return run->Items(0);
  }
  // Glyph names in segment order, joined by one space, so a single string comparison checks
  // identity, order and count together.
  static QString Names(const TScriptSegment& s) {
    QStringList names;
    for (int i = 0; i < s.Count(); ++i) names << s.Items(i)->GlyphName();
    return names.join(QLatin1Char(' '));
  }
  // The trace lines under a segment's node of that title.
  static QStringList Lines(const TScriptSegment& s, const QString& aTitle) {
    // Lines of several nodes with the same title are gathered into one list. A step that left no
    // such node yields an empty list, which the cases expecting zero lines rely on.
    QStringList lines;
    const TOTLFDebugData* data = s.DebugData();
    for (int32_t i = 0; i < data->Count(); ++i) {
      const auto* node = dynamic_cast<const TOTLFDebugActions*>(data->Items(i));
      if (!node || node->DisplayName() != aTitle) continue;
      for (int32_t k = 0; k < node->Count(); ++k) lines << node->Items(k)->DisplayName();
    }
    return lines;
  }
  // Looks at the segment's top-level entries and keeps those of the warning type, in the order
  // they were recorded.
  static QStringList Warnings(const TScriptSegment& s) {
    QStringList lines;
    const TOTLFDebugData* data = s.DebugData();
    for (int32_t i = 0; i < data->Count(); ++i)
      if (const auto* info = dynamic_cast<const TOTLFDebugInfo*>(data->Items(i)))
        if (info->MessageType() == TOTLFDebugMessageType::dmtWarning) lines << info->Info();
    return lines;
  }

  // Declared before the run, which holds a pointer to it: members are destroyed in reverse order,
  // so the run goes first.
  TFontContainer doc;
  std::unique_ptr<TGlyphRun> run;
};

TEST_F(CharacterSteps, MirroringInRightToLeftSegments) {
  struct Case {
    const char16_t* Text;
    const char* Names;
    int TraceLines;
  };
  // The direction comes from the text itself: the leading beh makes the segment right-to-left, the
  // leading a makes it left-to-right. The bracket row shows that a trace line does not prove a
  // glyph was changed.
  const Case cases[] = {
      {u"\u0628(", "beh parenright", 1},
      {u"\u0628()", "beh parenright parenleft", 2},
      {u"a(", "a parenleft", 0},  // left to right: nothing
      // No glyph for the partner: the glyph stays, with a trace line.
      {u"\u0628[", "beh bracketleft", 1},
  };
  for (const Case& c : cases) {
    TScriptSegment* s = Text(QString::fromUtf16(c.Text));
    s->MirrorCharacters();
    EXPECT_EQ(Names(*s).toStdString(), c.Names) << QString::fromUtf16(c.Text).toStdString();
    EXPECT_EQ(Lines(*s, QStringLiteral("Character Level Mirroring")).size(), c.TraceLines);
  }
  TScriptSegment* s = Text(QStringLiteral("\u0628("));
  s->MirrorCharacters();
  // Mirroring swaps the glyph but not the character: item 1 shows parenright while its code point
  // is still that of the opening parenthesis. Composition, tested next, does replace the code
  // point.
  EXPECT_EQ(s->Items(1)->fOriginalCodepoint, '(');  // the typed character stays
  EXPECT_EQ(Lines(*s, QStringLiteral("Character Level Mirroring")),
            QStringList{QStringLiteral("Index: 1 - parenleft -> parenright")});
}

TEST_F(CharacterSteps, CanonicalNormalization) {
  struct Case {
    const char16_t* Text;
    const char* Names;
  };
  // The second row, traced: eacute comes apart into e, acute (class 230) and dotbelow (class 220).
  // Sorting by class gives e, dotbelow, acute; e and dotbelow compose to edotbelow, and the acute
  // is left over. The third row reaches the same result from separate characters.
  const Case cases[] = {
      {u"e\u0301", "eacute"},
      {u"\u00e9\u0323", "edotbelow acute"},
      {u"e\u0323\u0301", "edotbelow acute"},
      {u"a\u0301", "a acute"},            // no composite in the font
      {u"\u00e9", "eacute"},              // the last glyph starts no cluster
      {u"\u0301e", "acute e"},            // a mark starts none
      {u"e\u0301e\u0301", "eacute eacute"},
  };
  for (const Case& c : cases) {
    TScriptSegment* s = Text(QString::fromUtf16(c.Text));
    s->NormalizeCanonical();
    EXPECT_EQ(Names(*s).toStdString(), c.Names) << QString::fromUtf16(c.Text).toStdString();
  }
  TScriptSegment* s = Text(QStringLiteral("e\u0301"));
  s->NormalizeCanonical();
  EXPECT_EQ(s->Items(0)->fOriginalCodepoint, 0xE9);
  // The doubled spaces belong to the expected text. NormalizeRuns writes its line with single
  // spaces, so the two literals are not interchangeable.
  EXPECT_EQ(Lines(*s, QStringLiteral("Normalization")), QStringList{QStringLiteral("Index 0 :  e acute ->  eacute")});

  // Hebrew segments are left alone.
  TScriptSegment* hebrew = run->AddScriptSegment(ScriptTag("hebr"), TBidiClass::bcRightToLeft);
  TGlyphContainer *e = nullptr, *acute = nullptr;
  doc.GlyphByCodepoint('e', e);
  doc.GlyphByCodepoint(0x0301, acute);
  // The same e and acute composed in the first case above. Here they sit in a segment made by
  // hand, because Latin letters typed as text would not give a Hebrew one.
  hebrew->AddGlyph(e, 'e');
  hebrew->AddGlyph(acute, 0x0301);
  hebrew->NormalizeCanonical();
  EXPECT_EQ(Names(*hebrew), QStringLiteral("e acute"));
}

TEST_F(CharacterSteps, ArabicClustersReorderTheirMarksBeforeComposing) {
  doc.BeginUpdate();
  TGlyphContainer* alef = Glyph("alef", 0x0627);
  Glyph("alefHamzaabove", 0x0623);
  TGlyphContainer* shadda = Glyph("shadda", 0x0651, OT::gotMark);
  TGlyphContainer* hamza = Glyph("hamzaabove", 0x0654, OT::gotMark);
  doc.EndUpdate(false);
  // Canonical order puts shadda (class 33) before hamza above (230); the
  // Arabic order moves the modifier mark hamza next to the letter, which
  // then composes; elsewhere nothing composes and the cluster stays.
  struct Case {
    const char* Script;
    const char* Names;
  };
  // The glyphs are added as alef, hamza, shadda. The Syriac row expects exactly that order back:
  // where nothing composes, the canonical reordering is not kept either.
  for (const Case& c : {Case{"arab", "alefHamzaabove shadda"}, Case{"syrc", "alef hamzaabove shadda"}}) {
    // The run is not cleared between the two scripts; each pass appends a segment of its own and
    // checks that one alone.
    TScriptSegment* s = run->AddScriptSegment(ScriptTag(c.Script), TBidiClass::bcArabicLetter);
    s->AddGlyph(alef, 0x0627);
    s->AddGlyph(hamza, 0x0654);
    s->AddGlyph(shadda, 0x0651);
    s->NormalizeCanonical();
    EXPECT_EQ(Names(*s).toStdString(), c.Names) << c.Script;
  }
}

TEST_F(CharacterSteps, NormalizedRuns) {
  struct Case {
    const char16_t* Text;
    const char* Names;
  };
  // Marks are put in canonical order even where nothing composes: a, acute, dotbelow becomes a,
  // dotbelow, acute. Characters without a glyph fall back to a related one, as U+2011 does to the
  // glyph of U+2010. In the row with x, the slash and the name stand for one glyph, so the acute
  // after it finds no letter to compose with.
  const Case cases[] = {
      {u"e\u0301", "eacute"},
      {u"a\u0323\u0301", "a dotbelow acute"},
      {u"a\u0301\u0323", "a dotbelow acute"},  // canonical order
      {u"\u2003a", "space a"},                 // em space falls back to the space glyph
      {u"\u2011", "hyphen"},
      {u"/x\u0301", "x acute"},  // a glyph typed by name stands for no character
      {u"\u00e9\u0323", "edotbelow acute"},
  };
  for (const Case& c : cases) {
    TScriptSegment* s = Text(QString::fromUtf16(c.Text));
    s->NormalizeRuns(TShaperNormalization::snDefault);
    EXPECT_EQ(Names(*s).toStdString(), c.Names) << QString::fromUtf16(c.Text).toStdString();
  }
  TScriptSegment* s = Text(QStringLiteral("\u2003"));
  s->NormalizeRuns(TShaperNormalization::snDefault);
  ASSERT_EQ(s->Count(), 1);
  // After the fallback the glyph is the ordinary space, so the kind of space typed survives only
  // beside it, in the shaper state and in the original code point. Both must be kept.
  EXPECT_EQ(s->Items(0)->ShaperState().SpaceFallback, TShaperSpaceType::sstEm);
  EXPECT_EQ(s->Items(0)->fOriginalCodepoint, 0x2003);
  EXPECT_TRUE(s->Items(0)->IncludeGSUB);

  s = Text(QStringLiteral("ae\u0301"));
  s->NormalizeRuns(TShaperNormalization::snDefault);
  // The index is the position of the base in the segment: a is item 0, so the composed e is item
  // 1.
  EXPECT_EQ(Lines(*s, QStringLiteral("Normalization")), QStringList{QStringLiteral("Index 1 : e acute -> eacute")});
}

// The character map's answers are kept from one segment to the next: each
// edit of the map, and another document, must be seen by the next segment.
TEST_F(CharacterSteps, NormalizedRunsFollowEditsOfTheCharacterMap) {
  // Shapes the same two characters afresh in the given run. Taking the run as a parameter lets the
  // test switch between two documents while each keeps its own run.
  auto shaped = [&](TGlyphRun& aRun) {
    aRun.ClearAndInit(false);
    aRun.AddText(QStringLiteral("e\u0301"), nullptr, nullptr);
    aRun.Prepare(0);
    aRun.Items(0)->NormalizeRuns(TShaperNormalization::snDefault);
    return Names(*aRun.Items(0)).toStdString();
  };
  // This first pass looks the characters up before any edit. Without it there would be no earlier
  // answer that the first edit could leave stale.
  ASSERT_EQ(shaped(*run), "eacute");

  TFontContainer other;  // eacute's code point on another glyph
  other.BeginUpdate();
  // The order of the names fixes the glyph indexes used below: .notdef is 0, e is 1, acute is 2
  // and eacute.alt is 3.
  for (const char* name : {".notdef", "e", "acute", "eacute.alt"}) other.AddGlyph()->SetName(QString::fromLatin1(name));
  other.AddCharacter('e', 1);
  other.AddCharacter(0x0301, 2);
  other.AddCharacter(0x00E9, 3);
  other.EndUpdate(false);
  TGlyphRun otherRun(&other);

  // Read once, ahead of the edits: they change the character map and not the glyph list, so the
  // index stays valid throughout.
  const int32_t x = doc.GlyphIndexByName(QStringLiteral("x"));
  // The rows build on one another and must run in this order. U+00E9 first leads to eacute, then
  // to nothing, then to x, then to nothing again while its entry stands at U+00EA, then back to x.
  // With e unmapped the result is still x, as composing needs a glyph for the composite and not
  // for the base. Once both are gone, e shows as .notdef.
  const struct {
    const char* name;
    std::function<void()> edit;
    const char* names;
  } edits[] = {
      {"another document between", [&] { EXPECT_EQ(shaped(otherRun), "eacute.alt"); }, "eacute"},
      {"removed", [&] {
         doc.BeginUpdate();
         doc.RemoveCharacter(doc.CharacterByCodepoint(0x00E9));
         doc.EndUpdate(false);
       }, "e acute"},
      {"added to another glyph", [&] { qmtest::Edit(doc, [&] { doc.AddCharacter(0x00E9, x); }); }, "x"},
      {"moved away in place", [&] {
         qmtest::Edit(doc, [&] {
           // The existing entry gets another code point, so the number of entries stays the same
           // and a check by count alone would miss the change. The list is then told that its
           // order may no longer hold.
           doc.CharacterByCodepoint(0x00E9)->SetCodepoint(0x00EA);
           doc.Characters().MarkUnsorted();
         });
       }, "e acute"},
      {"moved back in place", [&] {
         qmtest::Edit(doc, [&] {
           doc.CharacterByCodepoint(0x00EA)->SetCodepoint(0x00E9);
           doc.Characters().MarkUnsorted();
         });
       }, "x"},
      {"the base removed", [&] { qmtest::Edit(doc, [&] { doc.DeleteCharactersByCodepoint(TIntegerList{'e'}); }); },
       "x"},
      {"the composite removed too",
       [&] { qmtest::Edit(doc, [&] { doc.DeleteCharactersByCodepoint(TIntegerList{0x00E9}); }); }, ".notdef acute"},
  };
  // Each edit comes between two runs of the same document: only the edit
  // may drop the answers kept for it.
  for (const auto& e : edits) {
    e.edit();
    EXPECT_EQ(shaped(*run), e.names) << e.name;
  }
  // Goes back to the other document after the last edit, and then to the first again, so that
  // neither is served answers kept for the other.
  EXPECT_EQ(shaped(otherRun), "eacute.alt");
  EXPECT_EQ(shaped(*run), ".notdef acute");
}

TEST_F(CharacterSteps, SmartCharactersFollowTheirNormalizedGlyphs) {
  TSmartText text;
  text.AddCharacter('a', 0, true);
  text.AddCharacter('e', 0, true);
  text.AddCharacter(0x0301, 0, true);
  // Count is one past the last index, so none of the three characters is the current one.
  text.SetCurrent(text.Count());
  // Both normalization paths must leave the same links behind, so they share one set of
  // expectations.
  for (const bool plan : {false, true}) {
    run->ClearAndInit(false);
    run->AddSmartText(text, nullptr);
    run->Prepare(0);
    TScriptSegment* s = run->Items(0);
    if (plan)
      s->NormalizeRuns(TShaperNormalization::snDefault);
    else
      s->NormalizeCanonical();
    ASSERT_EQ(Names(*s), QStringLiteral("a eacute"));
    EXPECT_EQ(text.Items(0)->Destination(), s->Items(0)) << plan;
    EXPECT_EQ(text.Items(1)->Destination(), s->Items(1)) << plan;
    // Two characters end in one glyph: e and the acute both point to item 1. The link back from
    // the glyph can name just one of them, and it names the first, the e.
    EXPECT_EQ(text.Items(2)->Destination(), s->Items(1)) << plan;
    EXPECT_EQ(s->Items(1)->SmartChar(), text.Items(1)) << plan;
  }
}

TEST_F(CharacterSteps, ClassWarnings) {
  TFontMaster* master = doc.FontMasters().AddDefault();
  // Makes the default master the layer that widths are read from; the width warnings need it.
  doc.LayerInstance().SetLayer(master);
  doc.BeginUpdate();
  // Two combining characters are given wrong types on purpose, base here and ligature below, to
  // draw one class warning each.
  TGlyphContainer* grave = Glyph("gravebase", 0x0300, OT::gotBase);
  TGlyphContainer* macron = Glyph("macronlig", 0x0304, OT::gotLigature);
  TGlyphContainer* acute = nullptr;
  doc.GlyphByCodepoint(0x0301, acute);
  acute->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(400, 600, 50, 50);
  TGlyphContainer* dot = nullptr;
  doc.GlyphByCodepoint(0x0323, dot);
  // The dotbelow gets a layer but no outline, so it draws no warning until its advance width is
  // set further down.
  dot->Layers().ForceMaster(master, false);
  doc.EndUpdate(false);
  (void)macron;
  // The grave stands twice but is expected in one warning: a repeated glyph is reported once per
  // pass.
  const QString text = QStringLiteral("a\u0300\u0300\u0304\u0301\u0323");
  TScriptSegment* s = Text(text);
  s->ValidateGlyphType();
  // Item 4 is the acute, after a, two graves and the macron. Its width is read from the layer
  // instead of written into the message, and the check below rules out a zero, which would draw no
  // warning.
  const int32_t width = s->Items(4)->Layer()->Metrics().IntValueAW();
  ASSERT_NE(width, 0);
  const QString acuteWarning =
      QStringLiteral("Glyph acute is marked as nonspacing mark, but has a non-zero advance width: %1.").arg(width);
  const QStringList first{QStringLiteral("Character gravebase is known as a nonspacing mark, but is defined as base."),
                          QStringLiteral("Character macronlig is known as a nonspacing mark, but is defined as ligature."),
                          acuteWarning};
  EXPECT_EQ(Warnings(*s), first);

  // Passes keep the glyphs found clean for the lines after them: an edit
  // between two passes shows in the second, both ways, and the same pass
  // again gives the same warnings.
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass works on a new segment, so its warnings are not mixed with those of the pass
    // before.
    s = Text(text);
    s->Start();
    s->ValidateGlyphType();
    EXPECT_EQ(Warnings(*s), first) << pass;
  }
  doc.BeginUpdate();
  // The two edits pull in opposite directions: the grave becomes a proper mark and loses its
  // warning, while the dotbelow gets a width of 120 and gains one. The expected list therefore
  // drops its first entry and grows by one at the end, in text order.
  grave->SetOTType(OT::gotMark);
  dot->Layers().FindByLayer(master)->Metrics().InitAW(120);
  doc.EndUpdate(false);
  for (int pass = 0; pass < 2; ++pass) {
    s = Text(text);
    s->Start();
    s->ValidateGlyphType();
    EXPECT_EQ(Warnings(*s),
              (QStringList{
                  QStringLiteral("Character macronlig is known as a nonspacing mark, but is defined as ligature."),
                  acuteWarning,
                  QStringLiteral("Glyph %1 is marked as nonspacing mark, but has a non-zero advance width: 120.")
                      .arg(dot->Name())}))
        << pass;
  }
}

TEST_F(CharacterSteps, ThePlainDriverNormalizesWhenAsked) {
  for (const bool asked : {false, true}) {
    // The driver changes the segment in place, so each setting starts from newly prepared text.
    TScriptSegment* s = Text(QStringLiteral("e\u0301"));
    TOpenTypeFeatureTagRecList features;
    // Normalization is asked for by a marker in the feature list, not by a separate argument. With
    // an empty list and layout mode off, e and acute stay apart.
    if (asked) features.Add(TOpenTypeFeatureTagRec{NormalizeFeatureMarker});
    ApplyFeatureSetToRun(doc.FeatureSet(), s, features, 0, false);
    EXPECT_EQ(Names(*s), asked ? QStringLiteral("eacute") : QStringLiteral("e acute"));
  }
  TScriptSegment* s = Text(QStringLiteral("e\u0301"));
  TOpenTypeFeatureTagRecList none;
  ApplyFeatureSetToRun(doc.FeatureSet(), s, none, 0, true);  // layout mode always does
  EXPECT_EQ(Names(*s), QStringLiteral("eacute"));
}

}  // namespace

namespace {

// A document with one glyph per listed code point, named by its hex value.
class InvalidMarks : public CharacterSteps {
 protected:
  void SetUp() override {
    // The base setup comes first: it creates the run and the Latin glyphs that the unchecked Latin
    // row needs. None of the code points added below is mapped there already.
    CharacterSteps::SetUp();
    doc.BeginUpdate();
    // U+25CC must be among them, since it is the glyph put in front of an invalid mark.
    for (int32_t cp : {0x0627, 0x064E, 0x0650, 0x0651, 0x05D0, 0x05BC, 0x05B7, 0x05B8, 0x0E01, 0x0E48, 0x0E49,
                       0x0E33, 0x0E4D, 0x0E32, 0x0E81, 0x0EC8, 0x0EB3, 0x0ECD, 0x0EB2, 0x25CC})
      Glyph(QStringLiteral("%1").arg(cp, 4, 16, QLatin1Char('0')).toUpper().toLatin1().constData(), cp,
            IsMarkCode(cp) ? OT::gotMark : OT::gotBase);
    doc.EndUpdate(false);
  }
  // Covers the marks in the list above and is no general test for marks. The vowels 0E33 and 0EB3
  // count as bases here, as does the dotted circle.
  static bool IsMarkCode(int32_t cp) {
    return (cp >= 0x064B && cp <= 0x0652) || (cp >= 0x05B0 && cp <= 0x05BC) || cp == 0x0E48 || cp == 0x0E49 ||
           cp == 0x0E4D || cp == 0x0EC8 || cp == 0x0ECD;
  }
};

}  // namespace

TEST_F(InvalidMarks, DottedCirclesAndAmSplits) {
  struct Case {
    const char16_t* Text;
    const char* Names;
    int Circles;
  };
  // An inserted circle does not serve as a new base. Shadda is accepted after one 064E, but once a
  // second 064E has drawn a circle, the shadda draws one too, which makes two. A real letter does
  // restart the check. Thai and Lao split differently: 0E33 leaves its 0E4D behind the tone mark,
  // while 0EB3 puts its 0ECD in front of it.
  const Case cases[] = {
      {u"\u0627\u064E\u0650", "0627 064E 25CC 0650", 1},
      {u"\u0627\u0651\u0651", "0627 0651 25CC 0651", 1},
      {u"\u0627\u064E\u0651", "0627 064E 0651", 0},
      {u"\u0627\u064E\u064E\u0651", "0627 064E 25CC 064E 25CC 0651", 2},
      {u"\u064E\u0651", "25CC 064E 25CC 0651", 2},  // leading marks of Arabic text
      {u"\u0627\u0651\u0627\u0651", "0627 0651 0627 0651", 0},  // counters restart at every base
      {u"\u05D0\u05BC\u05BC", "05D0 05BC 25CC 05BC", 1},
      {u"\u05D0\u05B7\u05B8", "05D0 05B7 05B8", 0},
      {u"\u0E01\u0E48\u0E49", "0E01 0E48 25CC 0E49", 1},
      {u"\u0E01\u0E33", "0E01 0E4D 0E32", 0},
      {u"\u0E01\u0E48\u0E33", "0E01 0E48 0E4D 0E32", 0},
      {u"\u0E81\u0EC8\u0EB3", "0E81 0ECD 0EC8 0EB2", 0},
      {u"\u0E81\u0EB3", "0E81 0EB3", 0},  // the Lao split wants a mark before it
      {u"ae\u0301\u0301", "a e acute acute", 0},  // Latin is not checked
  };
  for (const Case& c : cases) {
    // The row of two marks without a letter has no script of its own, so the default must be
    // Arabic for it to be checked as Arabic text.
    TScriptSegment* s = Text(QString::fromUtf16(c.Text), "arab");
    s->CheckCombiningMarks();
    EXPECT_EQ(Names(*s).toStdString(), c.Names) << QString::fromUtf16(c.Text).toStdString();
    // One trace line is written per inserted circle. The splits must add none under this title.
    EXPECT_EQ(Lines(*s, QStringLiteral("Invalid mark combinations")).size(), c.Circles)
        << QString::fromUtf16(c.Text).toStdString();
  }
  TScriptSegment* s = Text(QStringLiteral("\u0E01\u0E33"));
  s->CheckCombiningMarks();
  int analyzed = 0;
  for (int32_t i = 0; i < s->DebugData()->Count(); ++i)
    if (s->DebugData()->Items(i)->DisplayName().startsWith(QLatin1String("Analyze characters"))) ++analyzed;
  // The split replaces characters in a segment that is already prepared; the trace must still show
  // a single analysis.
  EXPECT_EQ(analyzed, 1);
  // The parts of a split carry their own code points, so the typed 0E33 is no longer found on
  // either glyph.
  EXPECT_EQ(s->Items(1)->fOriginalCodepoint, 0x0E4D);
  // The same text gets a circle in the table above. Here it is only prepared, which shows that the
  // circle comes from CheckCombiningMarks and not from Prepare.
  EXPECT_EQ(Lines(*Text(QStringLiteral("\u0627\u064E\u0650")), QStringLiteral("Invalid mark combinations")).size(), 0);
}

TEST_F(InvalidMarks, ExemptionsAndNoSplitWithoutTheParts) {
  // A glyph kept from substitution (the editor's current one) is passed over.
  TGlyphRun own(&doc);
  TGlyphContainer *alef = nullptr, *shadda = nullptr;
  doc.GlyphByCodepoint(0x0627, alef);
  doc.GlyphByCodepoint(0x0651, shadda);
  own.AddGlyph(alef, nullptr, 0x0627, true, nullptr);
  own.AddGlyph(shadda, nullptr, 0x0651, true, nullptr);
  // The false sets this shadda apart from the one before it. Typed as text, the same sequence gets
  // a circle before its second shadda; here none may appear.
  own.AddGlyph(shadda, nullptr, 0x0651, false, nullptr);
  own.Prepare(0);
  own.Items(0)->CheckCombiningMarks();
  EXPECT_EQ(Names(*own.Items(0)), QStringLiteral("0627 0651 0651"));

  // All instances at once: nothing is split or checked.
  TGlyphRun all(&doc);
  all.SetAllInstances(true);
  // The text would trigger both actions in a normal run: 0E33 after a letter splits, and the
  // second of two tone marks gets a circle.
  all.AddText(QStringLiteral("\u0E01\u0E33\u0E48\u0E49"), nullptr, nullptr);
  all.Prepare(0);
  all.Items(0)->CheckCombiningMarks();
  EXPECT_EQ(Names(*all.Items(0)), QStringLiteral("0E01 0E33 0E48 0E49"));

  // An Arabic settings segment has no glyphs to check.
  TGlyphRun settings(&doc);
  settings.AddText(QStringLiteral("\u0627/otsettings+kern"), nullptr, nullptr);
  // The alef fills the first segment, so the settings are the second one. The check must cope with
  // an empty segment.
  settings.Items(1)->CheckCombiningMarks();
  EXPECT_EQ(settings.Items(1)->Count(), 0);
}

TEST_F(CharacterSteps, AlignCursivePutsAChainsLastMarkedGlyphOnTheBaseline) {
  struct Case {
    std::vector<int32_t> Y;       // fYPlacement along the chain
    std::vector<bool> Adjust;     // fCursiveAdjust
    int32_t FirstY;               // the first glyph's placement afterwards
  };
  // The new placement of the first glyph is the negated sum of the placements after it, up to the
  // last marked glyph; its own old value does not enter. In the first row 30 - 10 = 20 gives -20,
  // and adding up the chain, -20 + 30 - 10 = 0, puts the third glyph on the baseline. In the
  // second row the sum stops at 30. The last row reaches -60000, below the 16-bit minimum of
  // -32768.
  const Case cases[] = {
      {{5, 30, -10}, {true, true, true}, -20},      // the last marked glyph: -(30 - 10)
      {{5, 30, -10}, {true, true, false}, -30},     // the last one is not marked
      {{5, 30, -10}, {true, false, false}, 5},      // only the first: never chosen
      {{0, 20000, 20000, 20000}, {false, true, true, true}, -60000},  // no 16-bit wrap
  };
  for (const Case& c : cases) {
    run->ClearAndInit(false);
    TScriptSegment* s = run->AddScriptSegment(ScriptTag("arab"), TBidiClass::bcArabicLetter);
    TGlyphContainer* beh = nullptr;
    doc.GlyphByCodepoint(0x0628, beh);
    for (size_t i = 0; i < c.Y.size(); ++i) {
      TGlyphPositioning* p = s->AddGlyph(beh, 0x0628);
      p->fYPlacement = c.Y[i];
      p->fCursiveAdjust = c.Adjust[i];
      // Neighbours are linked in both directions, the way a cursive chain is expected to be; the
      // first glyph has no predecessor.
      if (i > 0) {
        p->fConnectGlyphCursPrev = s->Items(int(i) - 1);
        s->Items(int(i) - 1)->fConnectGlyphCursNext = p;
      }
    }
    // The request is made on the last glyph. Afterwards the flag must be off on all glyphs of the
    // chain, so that the alignment is not repeated.
    s->Items(int(c.Y.size()) - 1)->SequenceNeedsCursAlignment();
    s->AlignCursive();
    EXPECT_EQ(s->Items(0)->fYPlacement, c.FirstY);
    for (int i = 0; i < s->Count(); ++i) EXPECT_FALSE(s->Items(i)->NeedsCursAlignment);
    // The other glyphs keep their placements. Each is relative to the one before it, so moving the
    // first glyph moves the whole chain.
    for (size_t i = 1; i < c.Y.size(); ++i) EXPECT_EQ(s->Items(int(i))->fYPlacement, c.Y[i]);
  }
  // A chain that did not ask stays.
  TScriptSegment* s = run->AddScriptSegment(ScriptTag("arab"), TBidiClass::bcArabicLetter);
  TGlyphContainer* beh = nullptr;
  doc.GlyphByCodepoint(0x0628, beh);
  TGlyphPositioning* a = s->AddGlyph(beh, 0x0628);
  TGlyphPositioning* b = s->AddGlyph(beh, 0x0628);
  a->fYPlacement = 7;
  b->fYPlacement = 9;
  // The chain is linked and marked like those above, but SequenceNeedsCursAlignment is not called.
  // Had it been, the first glyph would have ended at -9 instead of 7.
  b->fCursiveAdjust = true;
  b->fConnectGlyphCursPrev = a;
  a->fConnectGlyphCursNext = b;
  s->AlignCursive();
  EXPECT_EQ(a->fYPlacement, 7);
}
