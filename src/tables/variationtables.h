#pragma once
// What the variation table units (tablefvar, tableavar, tablegvar, tablehvar,
// tablemvar, tablestat) share: their exception, the 16.16 values they read
// and write, and the axes a variable font counts.
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

class TVariationAxes;
class TVariationAxis;

QM_DECLARE_EXCEPTION(EVARException, Exception)

namespace vartables {

[[noreturn]] inline void RaiseError(const QString& aError) { throw EVARException(aError); }
[[noreturn]] inline void RaiseError(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  throw EVARException(SafeFormat(aFormat, aArgs));
}
// Raises FontException "Unknown <table> table version (<major>.<minor>)".
[[noreturn]] void RaiseVersion(const char* aTable, uint16_t aMajor, uint16_t aMinor);

double ReadFixed(TStream& aStream);
// Rounded to the nearest 1/65536, halves to even.
void WriteFixed(TStream& aStream, double aValue);

// The axes fvar lists, in their order.
std::vector<TVariationAxis*> UsedAxes(TVariationAxes& aAxes);

}  // namespace vartables

}  // namespace qm
