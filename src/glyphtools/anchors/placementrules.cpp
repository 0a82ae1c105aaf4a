/*
 * Loads the placement rules from JSON and picks the one that applies to a glyph and an anchor
 * class. File and text loads both end in LoadFromRoot, which drops the previous state, reads the
 * mark groups and then the rules, and collects messages about single entries while it goes on.
 * Find walks the loaded rules, tries the mark group first and the rule's own selectors after it,
 * and keeps the best match. Strategy parameters are stored as text and converted by TSAParams each
 * time they are read.
 */
#include "glyphtools/anchors/placementrules.h"


#include <cmath>

#include "fontdata/fontdata.geometry.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "foundation/utils.json.h"
#include "foundation/utils.numbers.h"
#include "glyphtools/anchors/anchordata.h"

namespace qm {

namespace {

bool ContainsAscii(const QStringList& aList, const QString& aText) {
  for (const QString& item : aList)
    if (SameTextAscii(item, aText)) return true;
  return false;
}

bool Contains(const std::vector<int32_t>& aList, int32_t aValue) {
  for (const int32_t v : aList)
    if (v == aValue) return true;
  return false;
}

// Elements that read as integers; others are skipped without a message.
std::vector<int32_t> IntegerArray(const TJsonValue* aValue) {
  std::vector<int32_t> result;
  if (aValue == nullptr || !aValue->IsArray()) return result;
  for (int i = 0; i < aValue->Count(); ++i) {
    int32_t v = 0;
    if (aValue->Item(i).TryInt32(v)) result.push_back(v);
  }
  return result;
}

// A missing member and one that is not an array both give an empty list without a message.
QStringList TextArray(const TJsonValue* aValue) {
  QStringList result;
  if (aValue == nullptr || !aValue->IsArray()) return result;
  for (int i = 0; i < aValue->Count(); ++i) result.append(aValue->Item(i).Text());
  return result;
}

// A missing member reads the same as an empty text.
QString MemberText(const TJsonValue& aObject, const char* aName) {
  const TJsonValue* v = aObject.Find(QLatin1String(aName));
  return v == nullptr ? QString() : v->Text();
}

}  // namespace

// ---------------------------------------------------------------------------
// Parameters

int TSAParams::IndexOf(const QString& aKey) const {
  for (int i = 0; i < fKeys.size(); ++i)
    if (SameTextAscii(fKeys[i], aKey)) return i;
  return -1;
}

// Keys and values are parallel lists, so both must grow together. Setting a key again replaces its
// value but keeps its place and its first spelling.
void TSAParams::SetValue(const QString& aKey, const QString& aValue) {
  const int index = IndexOf(aKey);
  if (index >= 0) {
    fValues[index] = aValue;
    return;
  }
  fKeys.append(aKey);
  fValues.append(aValue);
}

// A key present with an empty value gives that empty text, whereas the typed reads below treat it
// as absent and give the default.
QString TSAParams::AsString(const QString& aKey, const QString& aDefault) const {
  const int index = IndexOf(aKey);
  return index < 0 ? aDefault : fValues[index];
}

double TSAParams::AsNumber(const QString& aKey, double aDefault) const {
  const int index = IndexOf(aKey);
  if (index < 0 || fValues[index].isEmpty()) return aDefault;
  double value = 0;
  return TryStrToFloatInvariant(fValues[index], value) ? value : aDefault;
}

// Text other than "true" or "1" is false even when aDefault is true; the default covers a missing
// or empty value only.
bool TSAParams::AsBool(const QString& aKey, bool aDefault) const {
  const int index = IndexOf(aKey);
  if (index < 0 || fValues[index].isEmpty()) return aDefault;
  return SameTextAscii(fValues[index], QStringLiteral("true")) || fValues[index] == QLatin1String("1");
}

// With 1000 units per em, "-S100" gives 100 * 1000 / 2048 = 48.8, rounded to 49 and returned as
// -49, while "-100" gives -100 at any em size.
int32_t TSAParams::AsScaled(const QString& aKey, int32_t aUnitsPerEm, int32_t aDefault) const {
  const int index = IndexOf(aKey);
  if (index < 0) return aDefault;
  QString t = Trim(fValues[index]);
  if (t.isEmpty()) return aDefault;
  // The sign is taken off first because it stands before the S. Rounding then works on the size
  // alone, so a value and its negative come out as mirror images.
  int sign = 1;
  if (t.startsWith(QLatin1Char('-'))) {
    sign = -1;
    t.remove(0, 1);
  } else if (t.startsWith(QLatin1Char('+'))) {
    t.remove(0, 1);
  }
  double v = 0;
  if (t.startsWith(QLatin1Char('S'))) {
    // Without a positive em size an S value cannot be scaled, so the default is returned unscaled.
    if (!TryStrToFloatInvariant(t.mid(1), v) || aUnitsPerEm <= 0) return aDefault;
    return RoundToInt(v * double(aUnitsPerEm) / 2048.0) * sign;
  }
  if (!TryStrToFloatInvariant(t, v)) return aDefault;
  return RoundToInt(v) * sign;
}

// ---------------------------------------------------------------------------
// Rules and groups

int TSARule::Specificity() const {
  // Rates the strongest kind of selector the rule carries, not the one that matched: a rule with
  // code points and categories rates 3 even when the category made the match. A rule with just a
  // mark group rates 0.
  if (!SelCodePoints.empty()) return 3;
  if (!SelNames.isEmpty()) return 2;
  if (!SelCategories.isEmpty() || !SelScripts.isEmpty()) return 1;
  return 0;
}

// A rule is kept without an x or y strategy, so either pointer may be null here.
QString TSARule::Describe() const {
  return FormatInvariantText("%s [%s %s p%d] x=%s y=%s",
                             {Id, Role, AnchorClass, Priority, X ? X->Strategy() : QStringLiteral("-"),
                              Y ? Y->Strategy() : QStringLiteral("-")});
}

// Exclusions are tested first and win over both lists: a glyph listed by code point but excluded
// by name is not in the group. A code point of 0 or less means none and is not looked up among the
// members.
bool TSAMarkGroup::Contains(int32_t aCodePoint, const QString& aGlyphName) const {
  if (ContainsAscii(ExcludeNames, aGlyphName)) return false;
  if (qm::Contains(ExcludeCodePoints, aCodePoint)) return false;
  if (ContainsAscii(Names, aGlyphName)) return true;
  return aCodePoint > 0 && qm::Contains(CodePoints, aCodePoint);
}

// ---------------------------------------------------------------------------
// Loading

TSAPlacementRules::TSAPlacementRules() = default;
TSAPlacementRules::~TSAPlacementRules() = default;

// The numbers repeat the member initialisers in the header and must change with them. Rules and
// groups are freed here, so pointers obtained from Find, Rules or GroupOf must not be kept across
// a load.
void TSAPlacementRules::Clear() {
  fRules.clear();
  fGroups.clear();
  fErrors.clear();
  fSnapThreshold = 20;
  fConstantBase = 2048;
  fLoaded = false;
}

const TSARule& TSAPlacementRules::Rules(int aIndex) const {
  CheckListIndex(aIndex, RuleCount());
  return *fRules[size_t(aIndex)];
}

// The lookup is case-sensitive, unlike the comparison of glyph names inside a group.
const TSAMarkGroup* TSAPlacementRules::GroupOf(const QString& aName) const {
  const auto it = fGroups.constFind(aName);
  return it == fGroups.constEnd() ? nullptr : it.value().get();
}

bool TSAPlacementRules::LoadFromFile(const QString& aFileName) {
  TJsonValue root;
  QString error;
  if (ReadDataJsonFile(aFileName, "could not read %s: %s", root, error)) return LoadFromRoot(root);
  // A failed read also drops the rules loaded before. Clear has to come first because it empties
  // the error list.
  Clear();
  AddError(error);
  return false;
}

bool TSAPlacementRules::LoadFromJson(const QString& aJson) {
  TJsonValue root;
  QString error;
  if (ReadDataJsonText(aJson, root, error)) return LoadFromRoot(root);
  Clear();
  AddError(error);
  return false;
}

bool TSAPlacementRules::LoadFromRoot(const TJsonValue& root) {
  Clear();
  if (!root.IsObject()) {
    AddError(QStringLiteral("root is not a JSON object"));
    return false;
  }
  const TJsonValue* placement = root.Find(QStringLiteral("placement"));
  // Data without a "placement" member is refused without a message; the caller sees false and an
  // empty error list.
  if (placement == nullptr) return false;
  if (!placement->IsObject()) {
    AddError(QStringLiteral("\"placement\" is not an object"));
    return false;
  }
  int32_t value = 0;
  // The default stays in force when the member is missing or does not read as an integer.
  if (const TJsonValue* snap = placement->Find(QStringLiteral("snapThreshold")); snap && snap->TryInt32(value))
    fSnapThreshold = value;
  if (const TJsonValue* sizes = placement->Find(QStringLiteral("sizeConstants")); sizes && sizes->IsObject()) {
    if (const TJsonValue* upem = sizes->Find(QStringLiteral("unitsPerEm")); upem && upem->TryInt32(value))
      fConstantBase = value;
  }
  // Rules store just the name of their group and Find looks it up, so a rule naming an unknown
  // group raises no error here; the group test then simply fails for it.
  if (const TJsonValue* groups = placement->Find(QStringLiteral("markGroups")); groups && groups->IsObject())
    ParseMarkGroups(*groups);
  const TJsonValue* rules = placement->Find(QStringLiteral("rules"));
  if (rules == nullptr || !rules->IsArray()) {
    AddError(QStringLiteral("\"placement\" carries no \"rules\" array"));
    return false;
  }
  for (int i = 0; i < rules->Count(); ++i) {
    if (!rules->Item(i).IsObject())
      AddError(FormatInvariantText("rule %d is not an object", {i}));
    else
      ParseRule(rules->Item(i), i);
  }
  // One stored rule is enough to count as loaded, even with messages in the error list.
  fLoaded = !fRules.empty();
  return fLoaded;
}

void TSAPlacementRules::ParseMarkGroups(const TJsonValue& aObject) {
  for (int i = 0; i < aObject.Count(); ++i) {
    const QString name = aObject.Name(i);
    const TJsonValue& v = aObject.Item(i);
    if (!v.IsObject()) {
      AddError(FormatInvariantText("mark group \"%s\" is not an object", {name}));
      continue;
    }
    auto group = std::make_shared<TSAMarkGroup>();
    group->Name = name;
    group->AnchorClass = AsciiLower(MemberText(v, "class"));
    group->CodePoints = IntegerArray(v.Find(QStringLiteral("codePoints")));
    group->Names = TextArray(v.Find(QStringLiteral("names")));
    group->ExcludeCodePoints = IntegerArray(v.Find(QStringLiteral("excludeCodePoints")));
    group->ExcludeNames = TextArray(v.Find(QStringLiteral("excludeNames")));
    // A repeated name replaces the earlier group.
    fGroups.insert(name, std::move(group));
  }
}

// Only a missing id discards the rule. The other defects add a message and the rule is stored all
// the same.
void TSAPlacementRules::ParseRule(const TJsonValue& aElement, int aIndex) {
  const TJsonValue* id = aElement.Find(QStringLiteral("id"));
  if (id == nullptr) {
    AddError(FormatInvariantText("rule %d has no \"id\"", {aIndex}));
    return;
  }
  auto rule = std::make_unique<TSARule>();
  rule->Id = id->Text();
  // Role and class are lowered here because Find compares them exactly.
  rule->Role = AsciiLower(MemberText(aElement, "role"));
  rule->AnchorClass = AsciiLower(MemberText(aElement, "class"));
  int32_t priority = 0;
  if (const TJsonValue* p = aElement.Find(QStringLiteral("priority")); p && p->TryInt32(priority))
    rule->Priority = priority;
  rule->MarkGroup = MemberText(aElement, "markGroup");
  rule->Note = MemberText(aElement, "note");
  if (rule->Role != QLatin1String("base") && rule->Role != QLatin1String("mark"))
    AddError(FormatInvariantText("rule \"%s\" has role \"%s\", expected base or mark", {rule->Id, rule->Role}));
  if (rule->AnchorClass.isEmpty()) AddError(FormatInvariantText("rule \"%s\" names no anchor class", {rule->Id}));
  if (const TJsonValue* select = aElement.Find(QStringLiteral("select")); select && select->IsObject()) {
    rule->SelCodePoints = IntegerArray(select->Find(QStringLiteral("codePoints")));
    rule->SelNames = TextArray(select->Find(QStringLiteral("names")));
    rule->SelCategories = TextArray(select->Find(QStringLiteral("categories")));
    rule->SelScripts = TextArray(select->Find(QStringLiteral("scripts")));
  }
  // Returns null when the member is missing or not an object. An array is flattened into one text,
  // so [10, 20] is stored as "10,20".
  auto parseParams = [&rule, &aElement](const char* aName) -> TSAParams* {
    const TJsonValue* v = aElement.Find(QLatin1String(aName));
    if (v == nullptr || !v->IsObject()) return nullptr;
    auto params = std::make_unique<TSAParams>();
    for (int i = 0; i < v->Count(); ++i) {
      const TJsonValue& member = v->Item(i);
      QString text;
      if (member.IsArray()) {
        for (int k = 0; k < member.Count(); ++k) {
          if (!text.isEmpty()) text += QLatin1Char(',');
          text += member.Item(k).Text();
        }
      } else {
        text = member.Text();
      }
      params->SetValue(v->Name(i), text);
    }
    rule->fParamsOwned.push_back(std::move(params));
    // The raw pointer stays valid when further sets are added: growth of the vector moves the
    // owning pointers, not the objects they own.
    return rule->fParamsOwned.back().get();
  };
  rule->X = parseParams("x");
  rule->Y = parseParams("y");
  // A missing stack is allowed and leaves null without a message, unlike x and y below.
  rule->Stack = parseParams("stack");
  if (rule->X == nullptr) AddError(FormatInvariantText("rule \"%s\" has no x strategy", {rule->Id}));
  if (rule->Y == nullptr) AddError(FormatInvariantText("rule \"%s\" has no y strategy", {rule->Id}));
  if (const TJsonValue* fallback = aElement.Find(QStringLiteral("fallback")); fallback && fallback->IsObject()) {
    rule->FallbackX = MemberText(*fallback, "x");
    rule->FallbackY = MemberText(*fallback, "y");
    rule->FallbackMetric = MemberText(*fallback, "metric");
    rule->FallbackReport = SameTextAscii(MemberText(*fallback, "report"), QStringLiteral("true"));
  }
  // With no selector of any kind such a mark rule cannot match in Find; it is reported but still
  // stored.
  if (rule->Role == QLatin1String("mark") && rule->MarkGroup.isEmpty() && rule->SelCodePoints.empty() &&
      rule->SelNames.isEmpty() && rule->SelCategories.isEmpty() && rule->SelScripts.isEmpty())
    AddError(FormatInvariantText("mark rule \"%s\" has neither a markGroup nor a select", {rule->Id}));
  fRules.push_back(std::move(rule));
}

// ---------------------------------------------------------------------------
// Choice

const TSARule* TSAPlacementRules::Find(int32_t aCodePoint, const QString& aGlyphName, const QString& aCategory,
                                       TOpenTypeScriptTag aScript, const QString& aAnchorClass, bool aIsMark) const {
  // Null means that no rule matches.
  if (fRules.empty()) return nullptr;
  QString cls = AsciiLower(aAnchorClass);
  // One leading underscore is dropped, so "_top" and "top" look for the same class; aIsMark tells
  // the two sides apart through the role.
  if (cls.startsWith(QLatin1Char('_'))) cls.remove(0, 1);
  const QString role = aIsMark ? QStringLiteral("mark") : QStringLiteral("base");
  const QString script = ScriptTagText(aScript);
  const TSARule* best = nullptr;
  for (const auto& owned : fRules) {
    const TSARule& rule = *owned;
    if (rule.Role != role || rule.AnchorClass != cls) continue;
    bool matches = false;
    // The group is one more way to match, not a condition: a glyph outside it, or excluded from
    // it, can still match through the rule's own selectors below.
    if (!rule.MarkGroup.isEmpty()) {
      const TSAMarkGroup* group = GroupOf(rule.MarkGroup);
      matches = group != nullptr && group->Contains(aCodePoint, aGlyphName);
    }
    if (!matches) matches = aCodePoint > 0 && qm::Contains(rule.SelCodePoints, aCodePoint);
    // An empty name, category or script selects nothing, even against an empty entry.
    if (!matches && !aGlyphName.isEmpty()) matches = ContainsAscii(rule.SelNames, aGlyphName);
    if (!matches && !aCategory.isEmpty()) matches = ContainsAscii(rule.SelCategories, aCategory);
    if (!matches && !script.isEmpty()) matches = ContainsAscii(rule.SelScripts, script);
    if (!matches) continue;
    // Equal rank goes to the later rule because of the >=. With priority 10 throughout and
    // specificities 3, 1, 3 in file order, the first is taken, the second is passed over and the
    // third replaces the first.
    if (best == nullptr || rule.Priority > best->Priority ||
        (rule.Priority == best->Priority && rule.Specificity() >= best->Specificity()))
      best = &rule;
  }
  return best;
}

// Classes of the base rules that list this glyph by code point or name; matches by category or
// script do not count. The result is in file order without repeats.
QStringList TSAPlacementRules::ExplicitClasses(int32_t aCodePoint, const QString& aGlyphName) const {
  QStringList result;
  for (const auto& rule : fRules) {
    if (rule->Role != QLatin1String("base")) continue;
    const bool listed = (aCodePoint > 0 && qm::Contains(rule->SelCodePoints, aCodePoint)) ||
                        ContainsAscii(rule->SelNames, aGlyphName);
    if (listed && !ContainsAscii(result, rule->AnchorClass)) result.append(rule->AnchorClass);
  }
  return result;
}

// Looks at mark groups alone: a mark rule that would match through its own selectors adds nothing
// here.
QStringList TSAPlacementRules::MarkClassesFor(int32_t aCodePoint, const QString& aGlyphName) const {
  QStringList result;
  for (const auto& rule : fRules) {
    if (rule->Role != QLatin1String("mark") || rule->MarkGroup.isEmpty()) continue;
    const TSAMarkGroup* group = GroupOf(rule->MarkGroup);
    if (group != nullptr && group->Contains(aCodePoint, aGlyphName) && !ContainsAscii(result, rule->AnchorClass))
      result.append(rule->AnchorClass);
  }
  return result;
}

// Searches every loaded group, including those no rule refers to.
bool TSAPlacementRules::InAnyMarkGroup(int32_t aCodePoint, const QString& aGlyphName) const {
  for (const auto& group : fGroups)
    if (group->Contains(aCodePoint, aGlyphName)) return true;
  return false;
}

}  // namespace qm
