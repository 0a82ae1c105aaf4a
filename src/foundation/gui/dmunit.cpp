/*
 * Fills icon and marker lists at fixed pixel sizes once, during construction, then picks among
 * them by scale percentage. The one instance sits behind a mutex: dm() builds it on demand and
 * FreeDM() destroys it, so references and list pointers obtained earlier must not be used
 * afterwards, and a later dm() builds a new one.
 */
#include "foundation/gui/dmunit.h"

#include <QWidget>

#include <cmath>
#include <mutex>

#include "foundation/gui/forms.bvbase.h"

namespace qm {

namespace {
std::mutex gLock;
std::unique_ptr<Tdm> gInstance;
}  // namespace

Tdm::Tdm() {
  // The inner loop adds the drawings in index order, so an index names the same icon at every
  // size.
  for (TImageList* list : {&ilIcons16, &ilIcons24, &ilIcons32, &ilIcons48})
    for (int i = 0; i < IconCount; ++i) list->Add(DrawIcon(i, list->Size()));
  for (TImageList* list : {&ilIndicators16, &ilIndicators24, &ilIndicators32})
    for (int i = 0; i < IndicatorCount; ++i) list->Add(DrawIndicator(i, list->Size()));
  TImageList::LinkFamily({&ilIcons16, &ilIcons24, &ilIcons32, &ilIcons48});
  TImageList::LinkFamily({&ilIndicators16, &ilIndicators24, &ilIndicators32});
}

Tdm::~Tdm() = default;

const TImageList* Tdm::GetScaledIcons(int aScale, bool aForMenu) const {
  if (aForMenu) {
    if (aScale < 125) return &ilIcons16;
    if (aScale < 175) return &ilIcons24;
    return &ilIcons32;
  }
  if (aScale < 125) return &ilIcons24;
  if (aScale < 175) return &ilIcons32;
  return &ilIcons48;
}

const TImageList* Tdm::GetScaledIndicators(int aScale) const {
  if (aScale < 150) return &ilIndicators16;
  if (aScale < 200) return &ilIndicators24;
  return &ilIndicators32;
}

void Tdm::ReinitDPIAwareness(QWidget* aControl, QFont& aFont) const {
  if (!aControl) return;
  // Logical density times device pixel ratio: 96 at ratio 1.5 gives 144, a scale of 150, so menus
  // get the 24-pixel icons and the rest 32.
  const int ppi = static_cast<int>(std::lround(aControl->logicalDpiX() * aControl->devicePixelRatioF()));
  const int scale = ScaleByPPI(100, ppi);
  AssignFormImageLists(aControl->window(), GetScaledIcons(scale, true), GetScaledIcons(scale, false));
  SetSystemMessageFont(aFont, ppi);
}

Tdm& dm() {
  std::lock_guard<std::mutex> lock(gLock);
  if (!gInstance) gInstance = std::make_unique<Tdm>();
  return *gInstance;
}

void FreeDM() {
  std::lock_guard<std::mutex> lock(gLock);
  gInstance.reset();
}

}  // namespace qm
