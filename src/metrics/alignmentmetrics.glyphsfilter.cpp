/*
 * Filter text is cut at the word AND, and each clause is read into one criterion of a TGlyphScope;
 * the reverse function writes the criteria as clauses joined by AND. Reading is all or nothing:
 * one clause outside the known forms discards what the others gave, and the whole trimmed text is
 * kept as an external predicate. Script names pass through the OpenType tag enum in both
 * directions, so a scope holds a tag where the filter holds a name. The metric type texts are
 * mapped to zone kinds by a separate pair of functions that shares no state with the scopes.
 */
#include "metrics/alignmentmetrics.glyphsfilter.h"

#include <QRegularExpression>
#include <QSet>

#include "fontdata/fontdata.scripttags.h"
#include "foundation/utils.format.h"
#include "metrics/alignmentmetrics.font.h"

namespace qm {

namespace {

// Strips one pair of quotes, and only when both are there; the size check keeps a lone quote
// character from counting as its own partner.
QString Unquoted(const QString& aValue) {
  if (aValue.size() >= 2 && aValue.startsWith(QLatin1Char('"')) && aValue.endsWith(QLatin1Char('"')))
    return aValue.mid(1, aValue.size() - 2);
  return aValue;
}

bool IsFieldChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool IsBlank(QChar c) { return c.unicode() <= 0x20; }

bool EqualsOperator(const QString& aOperator) {
  return aOperator == QLatin1String("==") || aOperator == QLatin1String("=");
}

// One clause into the scope; false when it is not recognized.
bool ReadClause(const QString& aClause, TGlyphScope& aScope, QSet<QString>& aSeen) {
  // The clause is scanned as field, blanks, operator, blanks, value. For case == 2 this gives the
  // field case, the operator == and the value 2.
  const QString clause = Trim(aClause);
  int i = 0;
  while (i < clause.size() && IsFieldChar(clause[i])) ++i;
  if (i == 0) return false;
  const QString field = clause.left(i).toLower();
  while (i < clause.size() && IsBlank(clause[i])) ++i;
  // The operator runs to the next blank, so case==2 without spaces yields the operator ==2 and no
  // value, and the clause is refused.
  const int operatorStart = i;
  while (i < clause.size() && !IsBlank(clause[i])) ++i;
  const QString op = clause.mid(operatorStart, i - operatorStart).toLower();
  const QString value = Trim(clause.mid(i));
  if (op.isEmpty() || value.isEmpty()) return false;
  // A scope has one slot per criterion. In case == 1 AND case == 2 the second clause would
  // overwrite the first although AND asks for both, so a repeated field is refused.
  if (aSeen.contains(field)) return false;
  aSeen.insert(field);
  const QString unquoted = Unquoted(value);

  if (field == QLatin1String("case")) {
    if (!EqualsOperator(op)) return false;
    const QString v = unquoted.toLower();
    if (v == QLatin1String("1") || v == QLatin1String("upper") || v == QLatin1String("uppercase"))
      aScope.CaseFilter = TGlyphCaseFilter::gcfUpper;
    else if (v == QLatin1String("2") || v == QLatin1String("lower") || v == QLatin1String("lowercase"))
      aScope.CaseFilter = TGlyphCaseFilter::gcfLower;
    else if (v == QLatin1String("3") || v == QLatin1String("smallcaps") || v == QLatin1String("smallcap"))
      aScope.CaseFilter = TGlyphCaseFilter::gcfSmallCaps;
    else
      return false;
    return true;
  }
  if (field == QLatin1String("script")) {
    if (!EqualsOperator(op)) return false;
    const TOpenTypeScriptTag tag = ScriptTagFromUnicodeScriptName(unquoted);
    // These tags name no single script, so they cannot serve as a script criterion.
    if (tag == ScriptNone || tag == ScriptCommon || tag == ScriptInherited || tag == ScriptUnknown) return false;
    // The scope stores the tag text of the upgraded script, not of the tag the name was first
    // mapped to.
    const QString text = TAlignmentMetricsFont::ScriptTagOf(TAlignmentMetricsFont::UpgradedScript(tag));
    if (text.isEmpty()) return false;
    aScope.ScriptTag = text;
    return true;
  }
  if (field == QLatin1String("category")) {
    if (!EqualsOperator(op)) return false;
    const QString v = unquoted.toLower();
    if (v == QLatin1String("letter"))
      aScope.Category = TGlyphCategoryFilter::gcaLetter;
    else if (v == QLatin1String("number"))
      aScope.Category = TGlyphCategoryFilter::gcaFigure;
    else if (v == QLatin1String("mark"))
      aScope.Category = TGlyphCategoryFilter::gcaMark;
    else if (v == QLatin1String("punctuation"))
      aScope.Category = TGlyphCategoryFilter::gcaPunctuation;
    else if (v == QLatin1String("other"))
      aScope.Category = TGlyphCategoryFilter::gcaOther;
    else
      return false;
    return true;
  }
  if (field == QLatin1String("name")) {
    if (op == QLatin1String("like")) {
      // Only a leading star followed by a dot can become a suffix: *.sc gives .sc, while a*.sc,
      // *.s* and patterns with a question mark are refused.
      if (!unquoted.startsWith(QLatin1String("*.")) || unquoted.indexOf(QLatin1Char('*'), 1) >= 0 ||
          unquoted.contains(QLatin1Char('?')))
        return false;
      aScope.Suffix = unquoted.mid(1);
      return true;
    }
    if (op == QLatin1String("endswith")) {
      if (!unquoted.startsWith(QLatin1Char('.')) || unquoted.contains(QLatin1Char('*'))) return false;
      aScope.Suffix = unquoted;
      return true;
    }
    if (EqualsOperator(op)) {
      aScope.GlyphNames = QStringList{unquoted};
      return true;
    }
    if (op == QLatin1String("in")) {
      // The braces are looked for in the raw value; quotes belong to the single names and are
      // removed per entry below.
      if (!value.startsWith(QLatin1Char('{')) || !value.endsWith(QLatin1Char('}')) || value.size() < 2) return false;
      QStringList names;
      for (const QString& part : value.mid(1, value.size() - 2).split(QLatin1Char(','))) {
        const QString name = Unquoted(Trim(part));
        // An empty entry, as in {a, , b}, refuses the whole clause instead of being dropped.
        if (name.isEmpty()) return false;
        names << name;
      }
      aScope.GlyphNames = names;
      return true;
    }
    return false;
  }
  return false;
}

}  // namespace

TGlyphScope ScopeFromGlyphsFilter(const QString& aFilter) {
  TGlyphScope scope;
  const QString trimmed = Trim(aFilter);
  // A blank filter means no restriction, which is a scope without criteria and not an external
  // one.
  if (trimmed.isEmpty()) return scope;
  static const QRegularExpression andWord(QStringLiteral(" and "), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression orWord(QStringLiteral(" or "), QRegularExpression::CaseInsensitiveOption);
  QString text = aFilter;
  // The word is matched in any letter case but needs a space on both sides; bringing it to
  // capitals lets the exact split below find it.
  text.replace(andWord, QStringLiteral(" AND "));
  QSet<QString> seen;
  bool external = false;
  for (const QString& clause : text.split(QStringLiteral(" AND "))) {
    // A scope can hold only a plain conjunction. A parenthesis or another logical operator
    // anywhere in the clause, even inside quotes, therefore ends the reading.
    if (Trim(clause).contains(QLatin1Char('(')) || clause.contains(orWord) || clause.contains(QLatin1String("||")) ||
        clause.contains(QLatin1String("&&")) || !ReadClause(clause, scope, seen)) {
      external = true;
      break;
    }
  }
  if (external) {
    // Earlier clauses have already written to the scope. In case == 2 AND name contains "x" the
    // case filter is set before the second clause fails, so it must be emptied first.
    scope.Clear();
    scope.IsExternal = true;
    scope.ExternalPredicate = trimmed;
  }
  return scope;
}

// Clauses come in a fixed order: script, case, category, suffix, names. A scope without criteria
// gives an empty text, which reads back as no restriction.
QString GlyphsFilterFromScope(const TGlyphScope& aScope) {
  if (aScope.IsExternal) return aScope.ExternalPredicate;
  const QChar quote(u'"');
  QStringList clauses;
  if (!aScope.ScriptTag.isEmpty()) clauses << QStringLiteral("script == ") + quote + GlyphsScriptName(aScope.ScriptTag) + quote;
  switch (aScope.CaseFilter) {
    case TGlyphCaseFilter::gcfUpper: clauses << QStringLiteral("case == 1"); break;
    case TGlyphCaseFilter::gcfLower: clauses << QStringLiteral("case == 2"); break;
    case TGlyphCaseFilter::gcfSmallCaps: clauses << QStringLiteral("case == 3"); break;
    case TGlyphCaseFilter::gcfAny: break;
  }
  const char* category = nullptr;
  switch (aScope.Category) {
    case TGlyphCategoryFilter::gcaLetter: category = "Letter"; break;
    case TGlyphCategoryFilter::gcaFigure: category = "Number"; break;
    case TGlyphCategoryFilter::gcaMark: category = "Mark"; break;
    case TGlyphCategoryFilter::gcaPunctuation: category = "Punctuation"; break;
    case TGlyphCategoryFilter::gcaOther: category = "Other"; break;
    case TGlyphCategoryFilter::gcaAny: break;
  }
  if (category) clauses << QStringLiteral("category == ") + quote + QLatin1String(category) + quote;
  if (!aScope.Suffix.isEmpty()) {
    // A suffix may be stored with or without its dot; both sc and .sc are written as *.sc, the
    // form the reader accepts.
    const QString dot = aScope.Suffix.startsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    clauses << QStringLiteral("name like ") + quote + QLatin1Char('*') + dot + aScope.Suffix + quote;
  }
  if (aScope.GlyphNames.size() == 1) {
    clauses << QStringLiteral("name == ") + quote + aScope.GlyphNames.first() + quote;
  } else if (aScope.GlyphNames.size() > 1) {
    QStringList names;
    for (const QString& name : aScope.GlyphNames) names << quote + name + quote;
    clauses << QStringLiteral("name IN {") + names.join(QStringLiteral(", ")) + QLatin1Char('}');
  }
  return clauses.join(QStringLiteral(" AND "));
}

// On false aKind is left untouched. Blanks around the text and letter case do not matter.
bool KindFromGlyphsType(const QString& aType, TAlignmentMetricKind& aKind) {
  const QString type = Trim(aType).toLower();
  if (type == QLatin1String("italic angle")) return false;
  static const std::pair<const char*, TAlignmentMetricKind> kinds[] = {
      {"ascender", TAlignmentMetricKind::amkAscender}, {"cap height", TAlignmentMetricKind::amkCapHeight},
      {"x-height", TAlignmentMetricKind::amkXHeight},  {"baseline", TAlignmentMetricKind::amkBaseline},
      {"descender", TAlignmentMetricKind::amkDescender}, {"topheight", TAlignmentMetricKind::amkTop},
      {"bodyheight", TAlignmentMetricKind::amkTop}};
  // A type text that is not in the table is still a zone and stays custom; the loop only replaces
  // this default.
  aKind = TAlignmentMetricKind::amkCustom;
  for (const auto& [text, kind] : kinds)
    if (type == QLatin1String(text)) aKind = kind;
  return true;
}

QString GlyphsTypeFromKind(TAlignmentMetricKind aKind) {
  switch (aKind) {
    case TAlignmentMetricKind::amkBaseline: return QStringLiteral("baseline");
    case TAlignmentMetricKind::amkXHeight: return QStringLiteral("x-height");
    case TAlignmentMetricKind::amkCapHeight: return QStringLiteral("cap height");
    case TAlignmentMetricKind::amkAscender: return QStringLiteral("ascender");
    case TAlignmentMetricKind::amkDescender: return QStringLiteral("descender");
    // Two texts are read as amkTop, but only this one is written, so bodyHeight comes back as
    // topHeight.
    case TAlignmentMetricKind::amkTop: return QStringLiteral("topHeight");
    default: return QString();
  }
}

QString GlyphsScriptName(const QString& aScriptTag) {
  const TOpenTypeScriptTag tag = TAlignmentMetricsFont::ScriptEnumOf(aScriptTag);
  // These tags are compared as enum values and get fixed names; two tags may share one, such as
  // bng2 and beng. Other tags take the lower-cased name from the script table.
  static const std::pair<const char*, const char*> indic[] = {
      {"dev2", "devanagari"}, {"bng2", "bengali"}, {"beng", "bengali"}, {"gjr2", "gujarati"},
      {"gur2", "gurmukhi"},   {"knd2", "kannada"}, {"mlm2", "malayalam"}, {"mym2", "myanmar"},
      {"ory2", "oriya"},      {"orya", "oriya"},   {"tml2", "tamil"},     {"tel2", "telugu"}};
  for (const auto& [text, name] : indic)
    if (tag == ScriptTag(text)) return QString::fromLatin1(name);
  // A tag text the enum does not know is passed through unchanged, so it is not lost when the
  // filter is written.
  if (tag == ScriptUnknown) return aScriptTag;
  return ScriptNameOfTagEx(tag).toLower();
}

}  // namespace qm
