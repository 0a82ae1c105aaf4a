#pragma once
// The layout options a compiler hands to its parser, and the callbacks
// through which a run is aborted and reports progress.
#include <QString>
#include <cstdint>
#include <functional>

#include "fontdata/fontdata.enumset.h"
#include "foundation/utils.exceptions.h"

namespace qm {

enum class TOTLFCompilerOption : uint8_t {
  loUnknownTagIsHint,
  loMissingGlyphIsWarning,
  loRemoveEmptyLookups,
  loRemoveEmptyFeatures,
  loUnreferencedItemIsWarning,
  loKeepUnreferencedLookups,
  loKeepUnreferencedFeatures,
  loKeepUnreferencedGroups,
  loGlyphNamesToFont
};
QM_ENUM_LAST(TOTLFCompilerOption, loGlyphNamesToFont)
using TOTLFCompilerOptions = TEnumSet<TOTLFCompilerOption>;

// Ends an aborted layout compile; raised by the abort query's handler.
QM_DECLARE_EXCEPTION(ECompilerAborted, Exception)

// Returning means go on; the handler aborts by raising ECompilerAborted.
using TOnCheckAbort = std::function<void()>;
using TOnParserProgress = std::function<void(TObjectEx* aSender, const QString& aTitle, int32_t aPercent)>;

}  // namespace qm
