#pragma once
// The VOLT project token types and keywords with their text tables.
#include <QString>
#include <cstdint>

#include "fontdata/fontdata.enumset.h"

namespace qm {

enum class TVoltTokenType : uint8_t { ttKeyword, ttQuotedText, ttData, ttEndOfData };
QM_ENUM_LAST(TVoltTokenType, ttEndOfData)

// In the order of the keyword texts: a word's index there is its keyword.
enum class TVOLTKeyword : uint8_t {
  kwDefGlyph,
  kwEndGlyph,
  kwDefScript,
  kwEndScript,
  kwDefLangSys,
  kwEndLangSys,
  kwDefLookup,
  kwDefFeature,
  kwEndFeature,
  kwDefGroup,
  kwEndGroup,
  kwDefAnchor,
  kwEndAnchor,
  kwAsSubstitution,
  kwEndSubstitution,
  kwAsPosition,
  kwEndPosition,
  kwSub,
  kwEndSub,
  kwInContext,
  kwExceptContext,
  kwEndContext,
  kwPos,
  kwEndPos,
  kwEnum,
  kwEndEnum,
  kwAdjustSingle,
  kwAdjustPair,
  kwEndAdjust,
  kwAttachCursive,
  kwAttachCaretOn,
  kwEndAttach,
  kwLeft,
  kwRight,
  kwFirst,
  kwSecond,
  kwGroup,
  kwGlyph,
  kwRange,
  kwWith,
  kwID,
  kwUnicode,
  kwUnicodeValues,
  kwType,
  kwBase,
  kwMark,
  kwLigature,
  kwName,
  kwTag,
  kwLookup,
  kwProcessBase,
  kwSkipBase,
  kwProcessMarks,
  kwSkipMarks,
  kwMarkGlyphSet,
  kwAll,
  kwNone,
  kwEnter,
  kwExit,
  kwDirection,
  kwRTL,
  kwLTR,
  kwReversal,
  kwAttach,
  kwAt,
  kwAnchor,
  kwTo,
  kwOn,
  kwEmpty,
  kwComponent,
  kwComponents,
  kwLocked,
  kwBy,
  kwAdv,
  kwDX,
  kwDY,
  kwAdjustBy,
  kwGridPPEM,
  kwPresentationPPWM,
  kwPositioningPPWM,
  kwCMAPFormat,
  kwCompilerUseExtensionLookups,
  kwCompilerUsePairPosFormat2,
  kwDoNotTouchCMAP,
  kwEnd,
  kwComments
};
QM_ENUM_LAST(TVOLTKeyword, kwComments)

// "Keyword", "QuotedText", "Data", "End-Of-Data".
QString VOLTTokenTypeName(TVoltTokenType aType);
// "<keyword>", "<quotedtext>", "<data>", "<end-of-data>".
QString VOLTTokenTypeDescription(TVoltTokenType aType);
QString VOLTKeywordText(TVOLTKeyword aKeyword);

}  // namespace qm
