/*
 * Drives TSAPlacementRules with small JSON texts and checks what it keeps, which messages it
 * reports and which rule it picks for a glyph. Two helpers build the input: one writes a single
 * rule, the other wraps rules and optional extra members in a "placement" object. The loading
 * tests compare whole error lists, so a missing, extra or reordered message fails. The lookup
 * tests load one rule set and query it with glyph data, while the parameter and mark group tests
 * fill their objects directly, without JSON.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/utils.exceptions.h"
#include "glyphtools/anchors/placementrules.h"

using namespace qm;

namespace {

// aRules is the inside of the array, so an empty text gives "rules": []. aExtra holds further
// members of "placement" without a trailing comma, because the separator is added here. Both texts
// go into one arg call, so a percent sign inside one of them is not taken for a place marker.
QString WithRules(const QString& aRules, const QString& aExtra = QString()) {
  return QStringLiteral("{\"placement\": {%1\"rules\": [%2]}}")
      .arg(aExtra.isEmpty() ? QString() : aExtra + QStringLiteral(", "), aRules);
}

// Raises no message of its own, so in a fixture that also holds a bad rule every reported error
// belongs to that one.
const char* const GoodRule =
    R"({"id": "ok", "role": "base", "class": "top", "select": {"names": ["A"]}, "x": {"strategy": "centerX"}, "y": {"strategy": "inkEdge"}})";

QString GoodRules() { return QString::fromUtf8(GoodRule); }

}  // namespace

// The return value and the error list are separate results. A missing "placement" or an empty rule
// array gives false with no error at all, whereas a bad rule or mark group is reported and the
// load still returns true.
TEST(PlacementRules, EveryMessageFromItsFixture) {
  struct Case {
    const char* name;
    QString json;
    QStringList errors;
    bool loaded;
  };
  // Rule numbers in messages are zero-based array positions: with the good rule in front, the
  // three rules without an id are 1, 2 and 3. A rule without an id gets just that message, even
  // when it is empty and lacks everything else. Role "Side" is reported as "side", so it is
  // lowercased before the check. An empty "x" object passes, since only an absent one is reported
  // in these cases.
  const Case cases[] = {
      {"not JSON", QStringLiteral("{"), {QStringLiteral("JSON parse failed: line 1, column 2: unexpected end of text in an object")}, false},
      {"root not an object", QStringLiteral("\"x\""), {QStringLiteral("root is not a JSON object")}, false},
      {"no placement", QStringLiteral("{\"version\": 1}"), {}, false},
      {"placement not an object", QStringLiteral("{\"placement\": []}"), {QStringLiteral("\"placement\" is not an object")}, false},
      {"no rules", QStringLiteral("{\"placement\": {\"snapThreshold\": 12}}"),
       {QStringLiteral("\"placement\" carries no \"rules\" array")}, false},
      {"empty rules", WithRules(QString()), {}, false},
      {"rule not an object", WithRules(QStringLiteral("[], ") + GoodRules()), {QStringLiteral("rule 0 is not an object")}, true},
      {"rule without id", WithRules(GoodRules() + QStringLiteral(", {}, {}, {\"role\": \"base\"}")),
       {QStringLiteral("rule 1 has no \"id\""), QStringLiteral("rule 2 has no \"id\""), QStringLiteral("rule 3 has no \"id\"")},
       true},
      {"rule problems", WithRules(QStringLiteral(R"({"id": "r", "role": "Side"})")),
       {QStringLiteral("rule \"r\" has role \"side\", expected base or mark"), QStringLiteral("rule \"r\" names no anchor class"),
        QStringLiteral("rule \"r\" has no x strategy"), QStringLiteral("rule \"r\" has no y strategy")},
       true},
      {"mark rule without selection",
       WithRules(QStringLiteral(R"({"id": "m", "role": "mark", "class": "top", "x": {}, "y": {}})")),
       {QStringLiteral("mark rule \"m\" has neither a markGroup nor a select")}, true},
      {"mark group not an object", WithRules(GoodRules(), QStringLiteral(R"("markGroups": {"above": 1})")),
       {QStringLiteral("mark group \"above\" is not an object")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case keeps the errors of one fixture out of the next.
    TSAPlacementRules rules;
    EXPECT_EQ(rules.LoadFromJson(c.json), c.loaded);
    EXPECT_EQ(rules.Errors(), c.errors);
  }
}

TEST(PlacementRules, WhatALoadKeeps) {
  TSAPlacementRules rules;
  EXPECT_EQ(rules.SnapThreshold(), 20);
  EXPECT_EQ(rules.ConstantBase(), 2048);
  // Mixes value types on purpose: priority "7" and snapThreshold "16" are read as numbers from
  // text, and in the code points 769, "x", "770" only "x" is dropped.
  ASSERT_TRUE(rules.LoadFromJson(WithRules(
      QStringLiteral(R"({"id": "r1", "role": "MARK", "class": "Top", "priority": "7", "markGroup": "above", "note": "n",
                         "select": {"codePoints": [769, "x", "770"], "names": ["a"], "categories": ["Mn"], "scripts": ["latn"]},
                         "x": {"strategy": "scanlineMid", "frac": 0.25, "list": ["", "a", "", "b"], "FRAC": "0.3"},
                         "y": {"strategy": "metric", "name": "xHeight"},
                         "stack": {"strategy": "inkEdge", "offset": "S40"},
                         "fallback": {"x": "centerX", "y": "inkEdge", "metric": "xHeight", "report": "True"}},
                        {"id": "", "role": "base", "class": "top", "priority": 1.5, "select": {"names": ["A"]}, "x": {"strategy": "centerX"}, "y": []})"),
      QStringLiteral(R"("snapThreshold": "16", "sizeConstants": {"unitsPerEm": 1000},
                        "markGroups": {"above": {"class": "TOP", "codePoints": [768, "a"], "names": ["", "x"], "excludeNames": ["Y"], "excludeCodePoints": [771]},
                                       "above": {"class": "bottom"}})"))));
  EXPECT_EQ(rules.SnapThreshold(), 16);
  EXPECT_EQ(rules.ConstantBase(), 1000);
  // The second rule has an empty id and an unusable "y", yet it still counts.
  ASSERT_EQ(rules.RuleCount(), 2);
  const TSARule& r = rules.Rules(0);
  EXPECT_EQ(r.Role, "mark");
  EXPECT_EQ(r.AnchorClass, "top");
  EXPECT_EQ(r.Priority, 7);
  EXPECT_EQ(r.SelCodePoints, (std::vector<int32_t>{769, 770}));
  // All four kinds of selector are filled and the result is 3, so specificity is not a count of
  // the kinds present.
  EXPECT_EQ(r.Specificity(), 3);
  ASSERT_NE(r.X, nullptr);
  // Repeated keys (ignoring case) replace the value and keep the first spelling.
  EXPECT_EQ(r.X->Keys(), QStringList({"strategy", "frac", "list"}));
  EXPECT_EQ(r.X->AsString(QStringLiteral("Frac"), QString()), "0.3");
  // An array is read back as text joined by commas. The leading empty item leaves no comma, but
  // the one between "a" and "b" does, hence two commas in a row.
  EXPECT_EQ(r.X->AsString(QStringLiteral("list"), QString()), "a,,b");
  EXPECT_EQ(r.Stack->AsScaled(QStringLiteral("offset"), 2048, 0), 40);
  EXPECT_EQ(r.FallbackX, "centerX");
  EXPECT_EQ(r.FallbackMetric, "xHeight");
  EXPECT_TRUE(r.FallbackReport);
  EXPECT_EQ(r.Note, "n");
  EXPECT_EQ(r.Describe(), "r1 [mark top p7] x=scanlineMid y=metric");
  const TSARule& second = rules.Rules(1);
  EXPECT_EQ(second.Priority, 0);  // 1.5 is no integer
  // An array is not a parameter object, so Y stays null and Describe prints "-" for it. Code that
  // uses X or Y has to check for null first.
  EXPECT_EQ(second.Y, nullptr);
  EXPECT_EQ(second.Describe(), " [base top p0] x=centerX y=-");
  EXPECT_THROW(rules.Rules(2), EListError);
  // A later group of the same name replaces the earlier one.
  ASSERT_NE(rules.GroupOf(QStringLiteral("above")), nullptr);
  EXPECT_EQ(rules.GroupOf(QStringLiteral("above"))->AnchorClass, "bottom");
  // Group names are matched with case, unlike classes and parameter keys.
  EXPECT_EQ(rules.GroupOf(QStringLiteral("Above")), nullptr);
}

TEST(PlacementRules, ParameterReads) {
  TSAParams p;
  p.SetValue(QStringLiteral("strategy"), QStringLiteral("fracWidth"));
  // The default passed below is -99, a value no valid row produces, so it marks text that was
  // rejected. An "S" value is given in units of 2048 and scaled to upem: S40 at 1000 is 40 * 1000
  // / 2048 = 19.53, rounded to 20. Plain numbers are not scaled, and halves go to the even
  // neighbour: 12.5 gives 12, 13.5 gives 14. An upem of 0, a lowercase "s" or a bare "S" yields
  // the default.
  struct Scaled {
    const char* value;
    int32_t upem;
    int32_t expected;
  } scaled[] = {
      {"S40", 1000, 20},  {"-S40", 1000, -20}, {"+S40", 1000, 20}, {"S40", 0, -99}, {"-S40", 0, -99},
      {"12.5", 1000, 12}, {"13.5", 1000, 14},  {"-12.5", 1000, -12}, {"abc", 1000, -99}, {"s40", 1000, -99},
      {"S", 1000, -99},   {" S2048 ", 1000, 1000}, {"", 1000, -99},   {"--5", 1000, 5}, {"S1024", 1000, 500},
  };
  for (const Scaled& c : scaled) {
    p.SetValue(QStringLiteral("size"), QString::fromLatin1(c.value));
    EXPECT_EQ(p.AsScaled(QStringLiteral("SIZE"), c.upem, -99), c.expected) << c.value << " at " << c.upem;
  }
  EXPECT_EQ(p.AsScaled(QStringLiteral("absent"), 1000, 7), 7);

  // "yes" reads as false rather than as the default true, so unknown words are not treated as
  // absent. The empty text does give true.
  struct Bool {
    const char* value;
    bool expected;
  } bools[] = {{"TRUE", true}, {"1", true}, {"yes", false}, {"0", false}, {"", true}};
  for (const Bool& c : bools) {
    p.SetValue(QStringLiteral("flag"), QString::fromLatin1(c.value));
    EXPECT_EQ(p.AsBool(QStringLiteral("flag"), true), c.expected) << c.value;
  }
  EXPECT_FALSE(p.AsBool(QStringLiteral("absent"), false));

  p.SetValue(QStringLiteral("frac"), QStringLiteral("0.25"));
  EXPECT_DOUBLE_EQ(p.AsNumber(QStringLiteral("FRAC"), 0.5), 0.25);
  // Text that is no number falls back to the default, here 0.5.
  p.SetValue(QStringLiteral("frac"), QStringLiteral("half"));
  EXPECT_DOUBLE_EQ(p.AsNumber(QStringLiteral("frac"), 0.5), 0.5);
  EXPECT_EQ(p.AsString(QStringLiteral("Strategy"), QString()), "fracWidth");
  EXPECT_EQ(p.Strategy(), "fracWidth");
  EXPECT_TRUE(p.Has(QStringLiteral("STRATEGY")));
}

namespace {

// The arg calls depend on their order, as each one fills the lowest markers left: first %1 to %3,
// then %4 with the priority, then %5 and %6. Without aGroup no "markGroup" key is written. aSelect
// is the inside of the select object, so an empty text means no selectors.
QString Rule(const char* aId, const char* aRole, const char* aClass, int aPriority, const char* aSelect,
             const char* aGroup = nullptr) {
  return QStringLiteral(R"({"id": "%1", "role": "%2", "class": "%3", "priority": %4, %5"select": {%6}, "x": {"strategy": "centerX"}, "y": {"strategy": "centerY"}})")
      .arg(QLatin1String(aId), QLatin1String(aRole), QLatin1String(aClass))
      .arg(aPriority)
      .arg(aGroup ? QStringLiteral("\"markGroup\": \"%1\", ").arg(QLatin1String(aGroup)) : QString(),
           QLatin1String(aSelect));
}

const TSARule* FindIn(const TSAPlacementRules& aRules, int32_t aCp, const char* aName, const char* aCategory,
                      const char* aScript, const char* aClass, bool aMark) {
  return aRules.Find(aCp, QString::fromLatin1(aName), QString::fromLatin1(aCategory), ScriptTag(aScript),
                     QString::fromLatin1(aClass), aMark);
}

}  // namespace

// Each class isolates one step: "top" has different priorities, "bottom" has equal priorities but
// different specificity, and "center" is equal in both, so position decides.
TEST(PlacementRules, FindBreaksTiesByPriorityThenSpecificityThenTheLastRule) {
  TSAPlacementRules rules;
  ASSERT_TRUE(rules.LoadFromJson(WithRules(
      Rule("high", "base", "top", 10, R"("categories": ["Lu"])") + QLatin1Char(',') +
          Rule("low", "base", "top", 5, R"("codePoints": [65])") + QLatin1Char(',') +
          Rule("names", "base", "bottom", 0, R"("names": ["a"])") + QLatin1Char(',') +
          Rule("cats", "base", "bottom", 0, R"("categories": ["ll"])") + QLatin1Char(',') +
          Rule("first", "base", "center", 0, R"("scripts": ["latn"])") + QLatin1Char(',') +
          Rule("last", "base", "center", 0, R"("categories": ["Ll"])") + QLatin1Char(',') +
          Rule("grouped", "mark", "top", 0, R"("names": ["gravecomb"])", "above") + QLatin1Char(',') +
          Rule("nothing", "base", "ogonek", 0, "") + QLatin1Char(',') +
          Rule("lost", "mark", "bottom", 0, "", "missing"),
      QStringLiteral(R"("markGroups": {"above": {"class": "top", "codePoints": [769], "excludeNames": ["gravecomb", "acutecomb"]}})"))));
  // A null expected means that no rule may match. The mark rows ask for "_top" although the rule
  // says "top", so the underscore must not prevent a match.
  struct Case {
    int32_t cp;
    const char* name;
    const char* category;
    const char* script;
    const char* cls;
    bool mark;
    const char* expected;
  } cases[] = {
      {65, "A", "Lu", "latn", "top", false, "high"},  // priority 10 wins though the other is more specific
      {65, "A", "lu", "latn", "Top", false, "high"},  // categories and classes ignore case
      {65, "A", "Lo", "latn", "top", false, "low"},
      {97, "a", "Ll", "latn", "bottom", false, "names"},  // equal priority: names beat categories
      {97, "A", "Ll", "latn", "center", false, "last"},  // equal in both: the last rule
      {97, "A", "Ll", "latn", "top", true, nullptr},
      {769, "uni0301", "Mn", "latn", "_top", true, "grouped"},
      {769, "acutecomb", "Mn", "latn", "_top", true, nullptr},   // excluded from the group, not selected
      {768, "gravecomb", "Mn", "latn", "_top", true, "grouped"},  // excluded from the group, selected by name
      {65, "A", "Lu", "latn", "ogonek", false, nullptr},        // no selectors: never matches
      {768, "x", "Mn", "latn", "bottom", true, nullptr},         // a group that does not exist
      {0, "", "", "", "center", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected ? c.expected : "none");
    const TSARule* rule = FindIn(rules, c.cp, c.name, c.category, c.script, c.cls, c.mark);
    if (c.expected == nullptr) {
      EXPECT_EQ(rule, nullptr) << c.name << " " << c.cls;
    } else {
      // The fatal form leaves the test here, before rule is dereferenced below.
      ASSERT_NE(rule, nullptr) << c.name << " " << c.cls;
      EXPECT_EQ(rule->Id, QString::fromLatin1(c.expected));
    }
  }
  // Only "low" lists code point 65. Rules that select by category or script do not contribute a
  // class.
  EXPECT_EQ(rules.ExplicitClasses(65, QStringLiteral("x")), QStringList({"top"}));
  EXPECT_EQ(rules.ExplicitClasses(0, QStringLiteral("A")), QStringList({"bottom"}));  // names ignore case
  EXPECT_EQ(rules.ExplicitClasses(0, QStringLiteral("b")), QStringList());
  EXPECT_EQ(rules.MarkClassesFor(769, QStringLiteral("uni0301")), QStringList({"top"}));
  // The group excludes this name in any case. That the rule "grouped" selects it by name does not
  // help, because this look-up goes by the groups.
  EXPECT_TRUE(rules.MarkClassesFor(769, QStringLiteral("GraveComb")).isEmpty());
  EXPECT_TRUE(rules.InAnyMarkGroup(769, QStringLiteral("x")));
  EXPECT_FALSE(rules.InAnyMarkGroup(0, QStringLiteral("x")));

  TSAPlacementRules empty;
  EXPECT_EQ(FindIn(empty, 65, "A", "Lu", "latn", "top", false), nullptr);
}

TEST(PlacementRules, MarkGroupMembership) {
  TSAMarkGroup group;
  group.CodePoints = {0x300, 0x301};
  // 0x301 is in both lists, so the checks below show that an exclusion beats a listed code point
  // as well as a listed name.
  group.ExcludeCodePoints = {0x301};
  group.Names = {QStringLiteral("Dotcomb")};
  group.ExcludeNames = {QStringLiteral("gravecomb")};
  EXPECT_TRUE(group.Contains(0x300, QStringLiteral("x")));
  EXPECT_FALSE(group.Contains(0x301, QStringLiteral("x")));        // excluded code point
  EXPECT_FALSE(group.Contains(0x301, QStringLiteral("dotcomb")));  // exclusions come first
  EXPECT_FALSE(group.Contains(0x300, QStringLiteral("GRAVECOMB")));
  EXPECT_TRUE(group.Contains(0, QStringLiteral("DOTCOMB")));
  EXPECT_FALSE(group.Contains(0, QStringLiteral("x")));
}

TEST(PlacementRules, LoadsFromFiles) {
  // One object serves all three loads, which shows that each load starts a new error list: one
  // message after each failure, none after the success.
  TSAPlacementRules rules;
  const QString missing = QDir::tempPath() + QStringLiteral("/no-such-placement.json");
  EXPECT_FALSE(rules.LoadFromFile(missing));
  EXPECT_EQ(rules.Errors(), QStringList({QStringLiteral("file not found: ") + missing}));

  // On Linux this opens as a regular file, but reading from its start fails. Elsewhere the step is
  // skipped. Only the start of the message is compared, since the rest is the reason for the
  // failure.
  const QString unreadable = QStringLiteral("/proc/self/mem");
  if (QFileInfo(unreadable).isFile()) {
    EXPECT_FALSE(rules.LoadFromFile(unreadable));
    ASSERT_EQ(rules.Errors().size(), 1);
    EXPECT_TRUE(rules.Errors()[0].startsWith(QStringLiteral("could not read /proc/self/mem: ")));
  }

  const QString path = QDir::tempPath() + QStringLiteral("/placement-rules.json");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A UTF-8 byte order mark ahead of the JSON must not make the parse fail.
  file.write("\xEF\xBB\xBF");
  file.write(WithRules(GoodRules()).toUtf8());
  // Closing flushes the buffered text, which the load below reads through its own handle.
  file.close();
  EXPECT_TRUE(rules.LoadFromFile(path));
  EXPECT_EQ(rules.RuleCount(), 1);
  EXPECT_TRUE(rules.Errors().isEmpty());
}
