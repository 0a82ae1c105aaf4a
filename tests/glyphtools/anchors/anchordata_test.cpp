/*
 * Checks the anchor data reader from JSON text to look-up. Small documents built by WithGlyphs are
 * loaded into TSAAnchorData, and the tests compare the exact error messages, what is kept of
 * faulty input and what a failed load leaves behind. Two further groups share MatchFixture and ask
 * for glyph records, for the sides a mark attaches to and for the fallback marks of a script. An
 * error does not by itself mean a failed load, so the two are checked separately; each load
 * replaces the records and errors of the one before.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/utils.exceptions.h"
#include "glyphtools/anchors/anchordata.h"

using namespace qm;

namespace {

// A record that loads cleanly, so that a fixture's problem is the only one.
const char* const GoodRecord = R"({"name": "A", "codepoints": ["0041"], "anchors": {"top": ["gravecomb"]}})";

// aExtra holds whole members without a trailing comma and goes in front of "glyphs":
// WithGlyphs("7") gives {"version": 1, "glyphs": [7]}. Both texts are put in by a single arg call,
// so a percent sign in the first is not taken for a place marker.
QString WithGlyphs(const QString& aGlyphs, const QString& aExtra = QString()) {
  return QStringLiteral("{\"version\": 1, %1\"glyphs\": [%2]}")
      .arg(aExtra.isEmpty() ? QString() : aExtra + QStringLiteral(", "), aGlyphs);
}

QString Good() { return QString::fromUtf8(GoodRecord); }

}  // namespace

TEST(AnchorDataFile, EveryMessageFromItsFixture) {
  // The messages and the result are separate columns, because most kinds of damage are reported
  // and then passed over. Loading fails for broken JSON, a wrong root, a missing or unsupported
  // version, or a missing glyph array, and also for an empty one, which gives no message at all.
  struct Case {
    const char* name;
    QString json;
    QStringList errors;
    bool loaded;
  };
  // Good() stands beside a record that may be lost, so that the file still has one to load.
  // Messages follow the order of the file: "zz" is named before "aa", and a second "top" is
  // noticed, neither of which survives in a QJsonObject, with its sorted, unique keys. Columns
  // count from 1: the truncated text has 14 characters and fails at column 15. "100000041"
  // consists of hex digits only, but needs more than 32 bits and is reported as not hexadecimal.
  const Case cases[] = {
      {"not JSON", QStringLiteral("{\"version\": 1,"),
       {QStringLiteral("JSON parse failed: line 1, column 15: unexpected end of text in an object")}, false},
      {"root not an object", QStringLiteral("[1]"), {QStringLiteral("root is not a JSON object")}, false},
      {"no version", QStringLiteral("{\"glyphs\": []}"), {QStringLiteral("missing \"version\"")}, false},
      {"version as text", QStringLiteral("{\"version\": \"1\", \"glyphs\": []}"),
       {QStringLiteral("missing \"version\"")}, false},
      {"version 2", QStringLiteral("{\"version\": 2, \"glyphs\": []}"),
       {QStringLiteral("unsupported version 2 (this build reads 1)")}, false},
      {"glyphs missing", QStringLiteral("{\"version\": 1, \"markCodePoints\": 3}"),
       {QStringLiteral("\"markCodePoints\" is not an object"), QStringLiteral("missing \"glyphs\" array")}, false},
      {"fallbackMarks not an object", WithGlyphs(Good(), QStringLiteral("\"fallbackMarks\": []")),
       {QStringLiteral("\"fallbackMarks\" is not an object")}, true},
      {"record not an object", WithGlyphs(QStringLiteral("7, ") + Good()),
       {QStringLiteral("record 0 is not an object")}, true},
      {"no name", WithGlyphs(Good() + QStringLiteral(R"(, {"name": "", "codepoints": ["42"], "anchors": {"top": []}})")),
       {QStringLiteral("record 1: missing or empty \"name\"")}, true},
      {"lower-case code point",
       WithGlyphs(QStringLiteral(R"({"name": "eacute", "codepoints": ["00e9"], "anchors": {"top": []}})")),
       {QStringLiteral("record 0 (eacute): codepoint \"00e9\" is not uppercase")}, true},
      {"prefixed code point",
       WithGlyphs(Good() + QStringLiteral(R"(, {"name": "eacute", "codepoints": ["U+00E9"], "anchors": {"top": []}})")),
       {QStringLiteral("record 1 (eacute): codepoint \"U+00E9\" is not hexadecimal"),
        QStringLiteral("record 1 (eacute): no usable codepoints")},
       true},
      {"beyond Unicode and surrogates",
       WithGlyphs(QStringLiteral(R"({"name": "B", "codepoints": ["110000", "D800", "100000041", "0042"], "anchors": {"top": []}})")),
       {QStringLiteral("record 0 (B): codepoint \"110000\" is not a code point"),
        QStringLiteral("record 0 (B): codepoint \"D800\" is not a code point"),
        QStringLiteral("record 0 (B): codepoint \"100000041\" is not hexadecimal")},
       true},
      {"aliases", WithGlyphs(QStringLiteral(R"({"name": "B", "codepoints": ["42"], "aliases": ["", "B", "b.alt"], "anchors": {"top": []}})")),
       {QStringLiteral("record 0 (B): empty alias"), QStringLiteral("record 0 (B): alias repeats the canonical name")},
       true},
      {"no anchors", WithGlyphs(Good() + QStringLiteral(R"(, {"name": "B", "codepoints": ["42"], "anchors": []})")),
       {QStringLiteral("record 1 (B): missing \"anchors\"")}, true},
      {"anchor members",
       WithGlyphs(QStringLiteral(R"({"name": "B", "codepoints": ["42"], "anchors": {"Top": [], "bottom": "x", "top": ["", "a"], "top": []}})")),
       {QStringLiteral("record 0 (B): anchor \"Top\" is outside the eight known names"),
        QStringLiteral("record 0 (B): anchor \"bottom\" does not hold an array"),
        QStringLiteral("record 0 (B): anchor \"top\" holds an empty mark name"),
        QStringLiteral("record 0 (B): anchor \"top\" is repeated")},
       true},
      {"no usable anchors", WithGlyphs(Good() + QStringLiteral(R"(, {"name": "B", "codepoints": ["42"], "anchors": {"Top": []}})")),
       {QStringLiteral("record 1 (B): anchor \"Top\" is outside the eight known names"),
        QStringLiteral("record 1 (B): no usable anchors")},
       true},
      {"keys claimed twice",
       WithGlyphs(Good() + QStringLiteral(R"(, {"name": "A", "codepoints": ["0041", "0042"], "aliases": ["x"], "anchors": {"top": []}},
                                            {"name": "C", "codepoints": ["43"], "aliases": ["x", "A"], "anchors": {"top": []}})")),
       {QStringLiteral("codepoint U+0041 claimed by both \"A\" and \"A\""), QStringLiteral("duplicate canonical name \"A\""),
        QStringLiteral("alias \"x\" claimed by both \"A\" and \"C\""),
        QStringLiteral("alias \"A\" is the canonical name of another record")},
       true},
      {"mark code points",
       WithGlyphs(Good(), QStringLiteral(R"("markCodePoints": {"zz": "0301", "aa": "0301", "q": "0x41", "r": "D801", "s": "0"})")),
       {QStringLiteral("markCodePoints: U+0301 is claimed by both \"zz\" and \"aa\""),
        QStringLiteral("markCodePoints[\"q\"] is not hex"), QStringLiteral("markCodePoints[\"r\"] is not a code point")},
       true},
      {"fallback marks",
       WithGlyphs(Good(), QStringLiteral(R"("fallbackMarks": {"Grek": 1, "latn": {"middle": ["a"], "top": "a", "bottom": [""]}})")),
       {QStringLiteral("fallbackMarks[\"Grek\"] is not an object"),
        QStringLiteral("fallbackMarks[\"latn\"][\"middle\"]: anchor is outside the eight known names"),
        QStringLiteral("fallbackMarks[\"latn\"][\"top\"] does not hold an array"),
        QStringLiteral("fallbackMarks[\"latn\"][\"bottom\"] is empty")},
       true},
      {"no glyphs", WithGlyphs(QString()), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each row, so that no message or record comes from the row before.
    TSAAnchorData data;
    EXPECT_EQ(data.LoadFromJson(c.json), c.loaded);
    EXPECT_EQ(data.Loaded(), c.loaded);
    // The whole lists are compared, so an extra message, a missing one or another order fails as
    // well.
    EXPECT_EQ(data.Errors(), c.errors);
    if (!c.loaded) {
      // A failed load must not leave part of the file behind.
      EXPECT_EQ(data.RecordCount(), 0);
    }
  }
}

TEST(AnchorDataFile, WhatALoadKeeps) {
  TSAAnchorData data;
  // The load succeeds although the text has flaws: a number as code point, lower-case digits, a
  // name used twice and a repeated fallback key.
  ASSERT_TRUE(data.LoadFromJson(WithGlyphs(
      QStringLiteral(R"({"name": "uni0233", "codepoints": [233], "anchors": {"top": [], "bottom": ["dotbelowcomb", "cedillacomb"]}},
                        {"name": "eacute", "codepoints": ["00e9", "00E9"], "anchors": {"top": ["acutecomb"]}},
                        {"name": "eacute", "codepoints": ["0000E8"], "aliases": ["egrave"], "anchors": {"top": ["gravecomb"]}})"),
      QStringLiteral(R"("fallbackMarks": {"Latn": {"top": ["", "acutecomb"], "top": ["gravecomb"]}})"))));
  EXPECT_EQ(data.Version(), 1);
  ASSERT_EQ(data.RecordCount(), 3);
  // The number 233 is read from its text as hexadecimal.
  const TSAGlyphRecord& first = data.Records(0);
  // Read as decimal, 233 would be 0xE9, the code point of the next record.
  EXPECT_EQ(first.CodePoints(0), 0x233);
  EXPECT_EQ(first.AnchorCount(), 2);
  EXPECT_EQ(first.Anchors(0).AnchorClass, "top");
  // An empty array still makes an anchor. MarksFor returns an empty list both for this and for a
  // class the record lacks, so HasAnchor or IndexOfAnchor is needed to tell them apart.
  EXPECT_TRUE(first.Anchors(0).Marks.isEmpty());
  EXPECT_EQ(first.MarksFor(QStringLiteral("bottom")), QStringList({"dotbelowcomb", "cedillacomb"}));
  EXPECT_TRUE(first.MarksFor(QStringLiteral("center")).isEmpty());
  EXPECT_EQ(first.IndexOfAnchor(QStringLiteral("bottom")), 1);
  EXPECT_FALSE(first.HasAnchor(QStringLiteral("Top")));
  // Repeated code points inside a record are kept; the lower-case one still counts.
  EXPECT_EQ(data.Records(1).CodePointCount(), 2);
  EXPECT_TRUE(data.Records(1).HasCodePoint(0xE9));
  // Both records named "eacute" are listed; the name finds the first, the
  // second is reached by its own code point and alias.
  EXPECT_EQ(data.FindGlyph(0, QStringLiteral("eacute")).Data, &data.Records(1));
  EXPECT_EQ(data.FindGlyph(0xE8, QString()).Data, &data.Records(2));
  EXPECT_EQ(data.FindGlyph(0, QStringLiteral("egrave")).Data, &data.Records(2));
  // Fallback keys are lower-cased; empty names drop silently; the later key replaces.
  EXPECT_EQ(data.FallbackScripts(), QStringList({"latn"}));
  EXPECT_EQ(data.FallbackKeys(), QStringList({"latn|top"}));
  // The second "top" replaces the first and is not merged with it, so "acutecomb" is gone.
  EXPECT_EQ(data.FallbackMarks(ScriptTag("latn"), QStringLiteral("top")), QStringList({"gravecomb"}));
  // Three records make 3 the first index past the end.
  EXPECT_THROW(data.Records(3), EListError);
  EXPECT_THROW(data.Records(-1), EListError);

  // A later load starts afresh.
  EXPECT_FALSE(data.LoadFromJson(QStringLiteral("{\"version\": 2}")));
  EXPECT_EQ(data.RecordCount(), 0);
  // Version keeps the number read from the file even when it is refused, so here it tells what was
  // found, not that anything was loaded.
  EXPECT_EQ(data.Version(), 2);
  EXPECT_TRUE(data.FallbackScripts().isEmpty());
}

TEST(AnchorDataFile, LoadsFromFiles) {
  const QString folder = QDir::tempPath();
  TSAAnchorData data;
  const QString missing = folder + QStringLiteral("/no-such-anchor-data.json");
  EXPECT_FALSE(data.LoadFromFile(missing));
  EXPECT_EQ(data.Errors(), QStringList({QStringLiteral("file not found: ") + missing}));

  // A file that exists but fails to read (reading a process's memory from
  // its start fails with an input/output error).
  const QString unreadable = QStringLiteral("/proc/self/mem");
  // The path exists only on systems with a Linux-style /proc; elsewhere this part is passed over.
  if (QFileInfo(unreadable).isFile()) {
    EXPECT_FALSE(data.LoadFromFile(unreadable));
    // One error, although the load before on the same object failed too: the list starts again
    // with each load.
    ASSERT_EQ(data.ErrorCount(), 1);
    // Only the start is compared, as the rest is the reason the read failed.
    EXPECT_TRUE(data.Errors()[0].startsWith(QStringLiteral("cannot read /proc/self/mem: "))) << data.Errors()[0].toStdString();
  }

  const QString good = folder + QStringLiteral("/anchor-data-bom.json");
  {
    // The inner block closes the file, which writes out its buffer before the loader opens it.
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The UTF-8 byte order mark, which the loader has to step over before the first brace.
    file.write("\xEF\xBB\xBF");
    file.write(WithGlyphs(QStringLiteral(R"({"name": "\u00e9", "codepoints": ["E9"], "anchors": {"top": []}})")).toUtf8());
  }
  EXPECT_TRUE(data.LoadFromFile(good));
  EXPECT_EQ(data.Records(0).CanonicalName(), QString(QChar(0xE9)));
  EXPECT_EQ(data.ErrorCount(), 0);

  // Latin-1 bytes are refused with their place and nothing is loaded.
  const QString latin1 = folder + QStringLiteral("/anchor-data-latin1.json");
  {
    QFile file(latin1);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte E9 opens a three-byte sequence in UTF-8, but a quotation mark follows it. It is the
    // 23rd byte of the second line, and the message gives that place with the bare file name,
    // without its folder.
    file.write("{\"version\": 1,\n \"glyphs\": [{\"name\": \"\xE9\", \"codepoints\": [\"E9\"], \"anchors\": {\"top\": []}}]}");
  }
  EXPECT_FALSE(data.LoadFromFile(latin1));
  // The object still held the record of the good file, so this also shows that a failed load
  // clears what was there.
  EXPECT_EQ(data.RecordCount(), 0);
  EXPECT_EQ(data.Errors(), QStringList({QStringLiteral("JSON parse failed: anchor-data-latin1.json: line 2, column 23: the text is not UTF-8")}));
}

namespace {

// Records for the look-ups.
QString MatchFixture() {
  return WithGlyphs(
      QStringLiteral(R"({"name": "eacute", "codepoints": ["00E9"], "anchors": {"top": ["acutecomb"]}},
                        {"name": "A", "codepoints": ["0041"], "aliases": ["Alpha-ish"], "anchors": {"top": ["acutecomb"], "bottom": ["dot_below"]}},
                        {"name": "x", "codepoints": ["0078"], "anchors": {"top": ["caroncomb"]}},
                        {"name": "acutecomb", "codepoints": ["0301"], "anchors": {"top": ["caroncomb"]}},
                        {"name": "one", "codepoints": ["E001"], "aliases": ["shared"], "anchors": {"top": []}},
                        {"name": "two", "codepoints": ["E002"], "aliases": ["shared"], "anchors": {"top": []}},
                        {"name": "o", "codepoints": ["006F"], "anchors": {"bottom": ["caroncomb", "cedillacomb"]}})"),
      QStringLiteral(R"("markCodePoints": {"acutecomb": "0301", "caroncomb": "030C", "cedillacomb": "0327"},
                        "fallbackMarks": {"dflt": {"top": ["acutecomb"]}, "latn": {"top": ["caroncomb"]}})"));
}

}  // namespace

TEST(AnchorDataMatching, FindGlyphPaths) {
  TSAAnchorData data;
  ASSERT_TRUE(data.LoadFromJson(MatchFixture()));
  ASSERT_EQ(data.ErrorCount(), 1);  // the shared alias
  int resolverCalls = 0;
  // The resolver gets a glyph name and, when it knows it, returns the combining code point. The
  // look-up then finds the record through that code point: "acute.spacing" gives U+0301 and so
  // "acutecomb".
  data.SetSpacingCloneResolver([&resolverCalls](const QString& aName, int32_t& aCodePoint) {
    ++resolverCalls;
    if (aName != QLatin1String("acute.spacing")) return false;
    aCodePoint = 0x0301;
    return true;
  });
  // A code point that a record holds decides before the name is looked at, so 0x41 with "eacute"
  // finds A. The suffix retry removes one suffix: "x.case.sc" becomes "x.case", which no record
  // has. Its path names the stripped form that matched, "Alpha-ish", and not the record A behind
  // it. 0xB4 is in no record and is replaced by U+0301, which "acutecomb" has.
  struct Case {
    int32_t codePoint;
    const char* name;
    TSAMatchMethod method;
    const char* record;
    const char* path;
  } cases[] = {
      {0xE9, "eacute.alt", TSAMatchMethod::mmCodePoint, "eacute", "U+00E9"},
      {0x41, "eacute", TSAMatchMethod::mmCodePoint, "A", "U+0041"},  // the code point wins over the name
      {0, "A", TSAMatchMethod::mmCanonicalName, "A", "A"},
      {0, "Alpha-ish", TSAMatchMethod::mmAlias, "A", "Alpha-ish -> A"},
      {0, "A.sc", TSAMatchMethod::mmSuffixRetry, "A", "A.sc -> A"},
      {0, "Alpha-ish.case", TSAMatchMethod::mmSuffixRetry, "A", "Alpha-ish.case -> Alpha-ish"},
      {0, "A.SC", TSAMatchMethod::mmNone, nullptr, ""},       // suffixes compare case-sensitively
      {0, "x.case.sc", TSAMatchMethod::mmNone, nullptr, ""},  // only ".sc" is stripped
      {0, ".sc", TSAMatchMethod::mmNone, nullptr, ""},
      {0xB4, "spacingacute", TSAMatchMethod::mmSpacingClone, "acutecomb",
       "spacing clone U+00B4 -> combining U+0301 (acutecomb)"},
      {0, "acute.spacing", TSAMatchMethod::mmSpacingClone, "acutecomb",
       "spacing clone \"acute.spacing\" -> combining U+0301 (acutecomb)"},
      {0, "", TSAMatchMethod::mmNone, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSAMatchResult m = data.FindGlyph(c.codePoint, QString::fromLatin1(c.name));
    EXPECT_EQ(m.Method, c.method);
    EXPECT_EQ(m.Found(), c.record != nullptr);
    EXPECT_EQ(m.Path, QString::fromLatin1(c.path));
    // Data is followed only in rows that expect a record.
    if (c.record) {
      EXPECT_EQ(m.Data->CanonicalName(), QString::fromLatin1(c.record));
    }
  }
  EXPECT_GT(resolverCalls, 0);

  // The record that comes first in the file wins, and the result carries the clash along, so a
  // caller can tell a shared alias from a clear match.
  const TSAMatchResult shared = data.FindGlyph(0, QStringLiteral("shared"));
  EXPECT_EQ(shared.Data->CanonicalName(), "one");
  EXPECT_TRUE(shared.Ambiguous);
  EXPECT_EQ(shared.AmbiguityNote, "alias claimed by \"one\" and \"two\"");
  EXPECT_EQ(shared.MethodName(), "alias");

  // An object that has never been loaded answers with no match and does not throw.
  TSAAnchorData empty;
  const TSAMatchResult none = empty.FindGlyph(0x41, QStringLiteral("A"));
  EXPECT_FALSE(none.Found());
  EXPECT_EQ(none.MethodName(), "none");
}

TEST(AnchorDataMatching, MarkSides) {
  TSAAnchorData data;
  ASSERT_TRUE(data.LoadFromJson(MatchFixture()));
  // Classes in order of first occurrence.
  EXPECT_EQ(data.MarkSideAnchorsFor(QStringLiteral("caroncomb")), QStringList({"top", "bottom"}));
  // Here the suffix is removed whatever its case, unlike in FindGlyph, where "A.SC" finds nothing.
  EXPECT_EQ(data.MarkSideAnchorsFor(QStringLiteral("acutecomb.SC")), QStringList({"top"}));
  EXPECT_TRUE(data.MarkSideAnchorsFor(QStringLiteral(".sc")).isEmpty());
  EXPECT_EQ(data.MarkNameFor(0x030C), "caroncomb");
  EXPECT_TRUE(data.MarkNameFor(0).isEmpty());

  // The exact name comes first. With 0x0327 and "acutecomb" the code point leads to "cedillacomb"
  // and bottom, but the name's top is kept and via records the disagreement. "uni0327" is not a
  // listed mark, so there the code point decides. "Dot-Below" matches only after normalising, when
  // it and "dot_below" both become "dotbelow"; a suffix is removed before that.
  struct Case {
    int32_t codePoint;
    const char* name;
    QStringList sides;
    const char* via;
  } cases[] = {
      {0, "acutecomb", {"top"}, "name"},
      {0x0301, "acutecomb", {"top"}, "name"},
      {0x0327, "acutecomb", {"top"}, "name (codepoint disagreed)"},  // the code point's mark says bottom
      {0x0327, "uni0327", {"bottom"}, "codepoint"},
      {0, "Dot-Below", {"bottom"}, "normalised name"},
      {0, "Dot-Below.Case", {"bottom"}, "normalised name"},
      {0, "nothing", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand to show that via is written in each case, and emptied when nothing
    // matches.
    QString via = QStringLiteral("stale");
    EXPECT_EQ(data.MarkSideAnchorsVia(c.codePoint, QString::fromLatin1(c.name), via), c.sides);
    EXPECT_EQ(via, QString::fromLatin1(c.via));
    EXPECT_EQ(data.MarkSideAnchorsFor(c.codePoint, QString::fromLatin1(c.name)), c.sides);
  }

  // Two marks sharing a normalised form make it ambiguous.
  TSAAnchorData twice;
  ASSERT_TRUE(twice.LoadFromJson(WithGlyphs(
      QStringLiteral(R"({"name": "a", "codepoints": ["61"], "anchors": {"bottom": ["dot_below", "dotbelow"]}})"))));
  QString via;
  // Both marks sit under bottom, yet the answer stays empty: the clash between the names counts,
  // not whether their sides differ.
  EXPECT_TRUE(twice.MarkSideAnchorsVia(0, QStringLiteral("Dot-Below"), via).isEmpty());
  // An exact name is found before any normalising, so the clash does not touch it.
  EXPECT_EQ(twice.MarkSideAnchorsVia(0, QStringLiteral("dotbelow"), via), QStringList({"bottom"}));
}

TEST(AnchorDataMatching, NamesAndFallbacks) {
  EXPECT_EQ(TSAAnchorData::MarkSideAnchor(QStringLiteral("top")), "_top");
  // The underscore is added only once, so a name that already has it can be passed again; an empty
  // name stays empty.
  EXPECT_EQ(TSAAnchorData::MarkSideAnchor(QStringLiteral("_top")), "_top");
  EXPECT_EQ(TSAAnchorData::MarkSideAnchor(QString()), "");
  EXPECT_EQ(TSAAnchorData::NormaliseMarkName(QStringLiteral("Acute-Comb")), "acutecomb");
  EXPECT_EQ(TSAAnchorData::NormaliseMarkName(QStringLiteral("dot_below ")), "dotbelow");
  // Only ASCII letters are lowered: the capital E with acute stays as it is, while the hyphen is
  // dropped.
  EXPECT_EQ(TSAAnchorData::NormaliseMarkName(QString::fromUtf8("\xC3\x89-x")), QString::fromUtf8("\xC3\x89x"));
  EXPECT_EQ(TSAAnchorData::CombiningForSpacing(0x02DB), 0x0328);
  EXPECT_EQ(TSAAnchorData::CombiningForSpacing(0x203E), 0x0305);
  // Zero means that the code point is not a spacing form of a mark.
  EXPECT_EQ(TSAAnchorData::CombiningForSpacing(0x0041), 0);
  EXPECT_TRUE(TSAAnchorData::IsKnownAnchor(QStringLiteral("bottomright")));
  EXPECT_FALSE(TSAAnchorData::IsKnownAnchor(QStringLiteral("Top")));

  TSAAnchorData data;
  ASSERT_TRUE(data.LoadFromJson(MatchFixture()));
  // The mark-side name with its underscore reaches the same list as plain "top".
  EXPECT_EQ(data.FallbackMarks(ScriptTag("latn"), QStringLiteral("_top")), QStringList({"caroncomb"}));
  EXPECT_TRUE(data.KnowsScript(ScriptTag("DFLT")));
  // A script that KnowsScript accepts may still have no marks here. The keys are stored in lower
  // case and FallbackMarks does not fold the tag, so "DFLT" finds nothing where "dflt" finds its
  // list.
  EXPECT_TRUE(data.FallbackMarks(ScriptTag("DFLT"), QStringLiteral("top")).isEmpty());
  EXPECT_EQ(data.FallbackMarks(ScriptTag("dflt"), QStringLiteral("top")), QStringList({"acutecomb"}));
  EXPECT_FALSE(data.KnowsScript(ScriptTag("cyrl")));
  EXPECT_FALSE(data.KnowsScript(ScriptNone));
}
