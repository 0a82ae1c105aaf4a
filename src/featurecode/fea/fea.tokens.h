#pragma once
// The feature-file token types and keywords with their text tables.
#include <QString>
#include <cstdint>

#include "fontdata/fontdata.enumset.h"

namespace qm {

enum class TFEATokenType : uint8_t {
  ttUnknown,
  ttLineComment,
  ttIfDef,
  ttIfNotDef,
  ttEndIf,
  ttCurlyBracketOpen,
  ttCurlyBracketClose,
  ttParenthesisOpen,
  ttParenthesisClose,
  ttBracketOpen,
  ttBracketClose,
  ttAt,
  ttColon,
  ttSemicolon,
  ttComma,
  ttDash,
  ttDashSALeft,
  ttDashSARight,
  ttDashSABoth,
  ttEqual,
  ttGreaterThan,
  ttLesserThan,
  ttContextual,
  ttOperand,
  ttKeyword,
  ttIdentifier,
  ttQuotedText,
  ttEndOfData
};
QM_ENUM_LAST(TFEATokenType, ttEndOfData)

enum class TFEAKeyword : uint8_t {
  kwanchor,
  kwanchorDef,
  kwanon,
  kwanonymous,
  kwbase,
  kwby,
  kwconditionset,
  kwcontourpoint,
  kwcursive,
  kwdevice,
  kwenum,
  kwenumerate,
  kwexclude_dflt,
  kwfeature,
  kwfrom,
  kwignore,
  kwinclude,
  kwinclude_dflt,
  kwlanguage,
  kwlanguagesystem,
  kwligature,
  kwlocationDef,
  kwlookup,
  kwlookupflag,
  kwmark,
  kwmarkClass,
  kwnameid,
  kwNULL,
  kwparameters,
  kwpos,
  kwposition,
  kwrequired,
  kwreversesub,
  kwrsub,
  kwscript,
  kwsub,
  kwsubstitute,
  kwsubtable,
  kwtable,
  kwuseExtension,
  kwvalueRecordDef,
  kwvariation,
  kwexcludeDFLT,
  kwincludeDFLT
};
QM_ENUM_LAST(TFEAKeyword, kwincludeDFLT)

enum class TFEAOperand : uint8_t { opNone };
QM_ENUM_LAST(TFEAOperand, opNone)

// How a token type is named in expect errors ("<identifier>", "{", ...).
QString FEATokenTypeDescription(TFEATokenType aType);
// The type's name in the token dump ("Identifier", "CurlyBracketOpen", ...).
QString FEATokenTypeName(TFEATokenType aType);
// The keyword as the syntax writes it ("anchorDef", "NULL", ...).
QString FEAKeywordText(TFEAKeyword aKeyword);

}  // namespace qm
