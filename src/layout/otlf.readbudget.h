#pragma once
// What reading one GSUB or GPOS table may cost. The offsets of a damaged
// table can point many times at the same bytes, and each reference reads
// them again and adds them to the model once more: a few kilobytes of a
// table then become gigabytes. A table reader opens a budget for its
// thread; the subtable readers charge every array, coverage, class
// definition and kept subtable they read against it, and the read that
// would overdraw it raises EOTLFReadBudgetException. Reads outside a
// budget (a subtable read on its own) are not bounded. The lookups,
// subtables and rules the reader makes are counted as well: shared offsets
// make one of them from a few bytes each, and each costs the model far more
// than its bytes.
#include <cstdint>

#include "layout/otlf.exceptions.h"

namespace qm {

class TStream;

// The table's budget is spent: the reader drops the lookup it was reading.
class EOTLFReadBudgetException : public EOTLFTableReaderException {
 public:
  using EOTLFTableReaderException::EOTLFTableReaderException;
  const char* ClassName() const noexcept override { return "EOTLFReadBudgetException"; }
};

class TLayoutReadBudget {
 public:
  // The budget of a table of aTableSize bytes: 16 MiB of reads, or eight
  // times the table, whichever is more; the largest real tables read less
  // than a tenth of that. Of lookups, subtables and rules: 256 Ki, or four
  // per byte of the table (a rule takes two bytes of its own at least).
  // Becomes the thread's budget until it ends.
  explicit TLayoutReadBudget(int64_t aTableSize);
  ~TLayoutReadBudget();
  TLayoutReadBudget(const TLayoutReadBudget&) = delete;
  TLayoutReadBudget& operator=(const TLayoutReadBudget&) = delete;

  int64_t Limit() const { return fLimit; }
  int64_t Spent() const { return fSpent; }
  int64_t ObjectLimit() const { return fObjectLimit; }
  int64_t Objects() const { return fObjects; }

  // Charges aBytes read at aPosition (what names the part) to the thread's
  // budget, when one is open.
  static void Charge(int64_t aBytes, const char* aWhat, int64_t aPosition);
  // Raises as Charge would when aBytes more would overdraw the thread's
  // budget, and spends nothing: for bytes copied now and charged when the
  // copy is read.
  static void RequireAvailable(int64_t aBytes, const char* aWhat, int64_t aPosition);
  // Checks that the stream holds aCount records of aRecordSize bytes and
  // charges them.
  static void RequireRecords(TStream& aStream, int64_t aCount, int64_t aRecordSize, const char* aWhat);
  // Counts aCount lookups, subtables or rules that the part at aPosition
  // makes, when a budget is open.
  static void ChargeObjects(int64_t aCount, const char* aWhat, int64_t aPosition);

 private:
  int64_t fLimit;
  int64_t fSpent = 0;
  int64_t fObjectLimit;
  int64_t fObjects = 0;
  TLayoutReadBudget* fOuter;
};

}  // namespace qm
