#include "outline/contouroperations.h"

#include "foundation/utils.exceptions.h"

namespace qm {

namespace {

// Set before main by overlap's registration and only read afterwards.
constinit IContourOperations* gContourOperations = nullptr;

}  // namespace

void InstallContourOperations(IContourOperations* aOperations) { gContourOperations = aOperations; }

IContourOperations& ContourOperations() {
  if (!gContourOperations) throw Exception(QStringLiteral("No contour operations are installed"));
  return *gContourOperations;
}

}  // namespace qm
