/*
 * Counts what one thread reads and creates against the innermost open budget, which a thread-local
 * pointer names. The static charging functions work on that budget and do nothing without one.
 * Budgets nest: each remembers the one it replaced and puts it back, so they must end in the
 * reverse order of their opening.
 */
#include "layout/otlf.readbudget.h"

#include <algorithm>

#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

// The multiples take over from the minimums above 2 MiB of table for bytes and above 64 KiB for
// objects.
constexpr int64_t kMinimumBudget = int64_t(16) << 20;
constexpr int64_t kTableTimes = 8;
constexpr int64_t kMinimumObjects = int64_t(1) << 18;
constexpr int64_t kObjectsPerByte = 4;

thread_local TLayoutReadBudget* gBudget = nullptr;

}  // namespace

TLayoutReadBudget::TLayoutReadBudget(int64_t aTableSize)
    : fLimit(std::max(kMinimumBudget, kTableTimes * std::max<int64_t>(aTableSize, 0))),
      fObjectLimit(std::max(kMinimumObjects, kObjectsPerByte * std::max<int64_t>(aTableSize, 0))),
      fOuter(gBudget) {
  gBudget = this;
}

TLayoutReadBudget::~TLayoutReadBudget() { gBudget = fOuter; }

void TLayoutReadBudget::RequireAvailable(int64_t aBytes, const char* aWhat, int64_t aPosition) {
  const TLayoutReadBudget* budget = gBudget;
  if (!budget || aBytes <= 0) return;
  // Comparing with what is left avoids a sum that could overflow. The difference is never
  // negative, because Charge adds only what passed this test.
  if (aBytes > budget->fLimit - budget->fSpent)
    throw EOTLFReadBudgetException(
        Format(QStringLiteral("The %s at %d would take the table's shared parts past %.0n bytes read: "
                              "its offsets refer to the same data too often"),
               {QString::fromLatin1(aWhat), aPosition, double(budget->fLimit)}),
        -1, aPosition);
}

void TLayoutReadBudget::Charge(int64_t aBytes, const char* aWhat, int64_t aPosition) {
  RequireAvailable(aBytes, aWhat, aPosition);
  if (gBudget && aBytes > 0) gBudget->fSpent += aBytes;
}

void TLayoutReadBudget::ChargeObjects(int64_t aCount, const char* aWhat, int64_t aPosition) {
  TLayoutReadBudget* budget = gBudget;
  if (!budget || aCount <= 0) return;
  if (aCount > budget->fObjectLimit - budget->fObjects)
    throw EOTLFReadBudgetException(
        Format(QStringLiteral("The %s at %d would make the table's model pass %.0n lookups, subtables and rules: "
                              "its offsets refer to the same data too often"),
               {QString::fromLatin1(aWhat), aPosition, double(budget->fObjectLimit)}),
        -1, aPosition);
  budget->fObjects += aCount;
}

void TLayoutReadBudget::RequireRecords(TStream& aStream, int64_t aCount, int64_t aRecordSize, const char* aWhat) {
  // The size check comes first, so a count the stream cannot hold is reported as such and spends
  // nothing.
  aStream.RequireRemaining(aCount * aRecordSize, aWhat);
  Charge(aCount * aRecordSize, aWhat, aStream.Position());
}

}  // namespace qm
