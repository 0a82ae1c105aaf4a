/*
 * Holds the texts for token types and keywords and returns them by enumerator. Both tables are
 * indexed with the enum value directly, so a new enumerator needs its row at the same position.
 * The keyword texts also feed the tokenizer's keyword list, so a changed spelling changes what is
 * recognised.
 */
#include "featurecode/fea/fea.tokens.h"

#include <array>

namespace qm {

namespace {

struct TTypeTexts {
  const char* Description;
  const char* Name;
};

// Rows follow the order of TFEATokenType. A surplus row fails to compile, but a missing one does
// not: the last entries would be null pointers. The four dash kinds share one text, so a dump does
// not tell them apart.
constexpr std::array<TTypeTexts, EnumCount<TFEATokenType>> kTypeTexts{{
    {"<unknown>", "<UNKNOWN>"},
    {"#", "LineComment"},
    {"#ifdef", "#ifdef"},
    {"#ifndef", "#ifndef"},
    {"#endif", "#endif"},
    {"{", "CurlyBracketOpen"},
    {"}", "CurlyBracketClose"},
    {"(", "ParenthesisOpen"},
    {")", "ParenthesisClose"},
    {"[", "BracketOpen"},
    {"]", "BracketClose"},
    {"@", "At"},
    {":", "Colon"},
    {";", "Semicolon"},
    {",", "Comma"},
    {"-", "Dash"},
    {"-", "Dash"},
    {"-", "Dash"},
    {"-", "Dash"},
    {"=", "Equal"},
    {">", "Greater-Than"},
    {"<", "Lesser-Than"},
    {"<contextual>", "SingleQuote"},
    {"<operator>", "Operator"},
    {"<keyword>", "Keyword"},
    {"<identifier>", "Identifier"},
    {"<quotedtext>", "QuotedText"},
    {"<end-of-data>", "<END-OF-DATA>"},
}};

// The same order rule holds here for TFEAKeyword.
constexpr std::array<const char*, EnumCount<TFEAKeyword>> kKeywords{
    "anchor",       "anchorDef",      "anon",       "anonymous",    "base",           "by",
    "conditionset", "contourpoint",   "cursive",    "device",       "enum",           "enumerate",
    "exclude_dflt", "feature",        "from",       "ignore",       "include",        "include_dflt",
    "language",     "languagesystem", "ligature",   "locationDef",  "lookup",         "lookupflag",
    "mark",         "markClass",      "nameid",     "NULL",         "parameters",     "pos",
    "position",     "required",       "reversesub", "rsub",         "script",         "sub",
    "substitute",   "subtable",       "table",      "useExtension", "valueRecordDef", "variation",
    "excludeDFLT",  "includeDFLT",
};

}  // namespace

// The index is not checked, so the value must be a real enumerator.
QString FEATokenTypeDescription(TFEATokenType aType) {
  return QString::fromLatin1(kTypeTexts[size_t(aType)].Description);
}

QString FEATokenTypeName(TFEATokenType aType) { return QString::fromLatin1(kTypeTexts[size_t(aType)].Name); }

QString FEAKeywordText(TFEAKeyword aKeyword) { return QString::fromLatin1(kKeywords[size_t(aKeyword)]); }

}  // namespace qm
