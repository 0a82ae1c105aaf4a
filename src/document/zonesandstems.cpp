#include "document/zonesandstems.h"

#include <utility>

namespace qm {

namespace {

// Set before main by metrics' registration and only read afterwards.
constinit TZonesAndStemsFactory gZonesAndStemsFactory = nullptr;

}  // namespace

TZonesAndStemsFactory InstallZonesAndStemsFactory(TZonesAndStemsFactory aFactory) {
  return std::exchange(gZonesAndStemsFactory, aFactory);
}

std::unique_ptr<IZonesAndStems> MakeZonesAndStems(TFontMasters* aFontMasters) {
  return gZonesAndStemsFactory ? gZonesAndStemsFactory(aFontMasters) : nullptr;
}

}  // namespace qm
