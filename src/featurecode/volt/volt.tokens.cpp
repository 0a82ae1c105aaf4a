/*
 * Turns VOLT token types and keywords into text by using the enum value as an index into constant
 * tables. The tables follow the order in which the enums list their values, and nothing ties a
 * text to its value except that position. A new enum value therefore needs its text at the same
 * place. For example, kwDefScript has the value 2 and yields the third text, DEF_SCRIPT.
 */
#include "featurecode/volt/volt.tokens.h"

#include <array>

namespace qm {

namespace {

// The array size comes from the enum. Too many texts fail to compile, but too few leave null
// pointers at the end without an error.
constexpr std::array<const char*, EnumCount<TVoltTokenType>> kTypeNames{"Keyword", "QuotedText", "Data",
                                                                       "End-Of-Data"};
constexpr std::array<const char*, EnumCount<TVoltTokenType>> kTypeDescriptions{"<keyword>", "<quotedtext>", "<data>",
                                                                              "<end-of-data>"};

// "PPOSITIONING_PPEM" is spelled as the projects spell it.
constexpr std::array<const char*, EnumCount<TVOLTKeyword>> kKeywords{
    "DEF_GLYPH",         "END_GLYPH",
    "DEF_SCRIPT",        "END_SCRIPT",
    "DEF_LANGSYS",       "END_LANGSYS",
    "DEF_LOOKUP",        "DEF_FEATURE",
    "END_FEATURE",       "DEF_GROUP",
    "END_GROUP",         "DEF_ANCHOR",
    "END_ANCHOR",        "AS_SUBSTITUTION",
    "END_SUBSTITUTION",  "AS_POSITION",
    "END_POSITION",      "SUB",
    "END_SUB",           "IN_CONTEXT",
    "EXCEPT_CONTEXT",    "END_CONTEXT",
    "POS",               "END_POS",
    "ENUM",              "END_ENUM",
    "ADJUST_SINGLE",     "ADJUST_PAIR",
    "END_ADJUST",        "ATTACH_CURSIVE",
    "ATTACH_CARET_ON",   "END_ATTACH",
    "LEFT",              "RIGHT",
    "FIRST",             "SECOND",
    "GROUP",             "GLYPH",
    "RANGE",             "WITH",
    "ID",                "UNICODE",
    "UNICODEVALUES",     "TYPE",
    "BASE",              "MARK",
    "LIGATURE",          "NAME",
    "TAG",               "LOOKUP",
    "PROCESS_BASE",      "SKIP_BASE",
    "PROCESS_MARKS",     "SKIP_MARKS",
    "MARK_GLYPH_SET",    "ALL",
    "NONE",              "ENTER",
    "EXIT",              "DIRECTION",
    "RTL",               "LTR",
    "REVERSAL",          "ATTACH",
    "AT",                "ANCHOR",
    "TO",                "ON",
    "EMPTY",             "COMPONENT",
    "COMPONENTS",        "LOCKED",
    "BY",                "ADV",
    "DX",                "DY",
    "ADJUST_BY",         "GRID_PPEM",
    "PRESENTATION_PPEM", "PPOSITIONING_PPEM",
    "CMAP_FORMAT",       "COMPILER_USEEXTENSIONLOOKUPS",
    "COMPILER_USEPAIRPOSFORMAT2", "DO_NOT_TOUCH_CMAP",
    "END",               "COMMENTS",
};

}  // namespace

// The index is not checked, so aType must be one of the declared values.
QString VOLTTokenTypeName(TVoltTokenType aType) { return QString::fromLatin1(kTypeNames[size_t(aType)]); }

// The angle-bracketed form is what the token walker passes to its error list when a token of some
// type was expected.
QString VOLTTokenTypeDescription(TVoltTokenType aType) {
  return QString::fromLatin1(kTypeDescriptions[size_t(aType)]);
}

// Returns the spelling a project file uses, which can differ from the enum name.
QString VOLTKeywordText(TVOLTKeyword aKeyword) { return QString::fromLatin1(kKeywords[size_t(aKeyword)]); }

}  // namespace qm
