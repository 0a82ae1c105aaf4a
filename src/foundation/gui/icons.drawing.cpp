#include "foundation/gui/icons.drawing.h"

#include "foundation/gui/icons.painter.h"

namespace qm {

// The recipes hold the pictures; the indexes are this header's.
QString IconName(int aIndex) {
  return aIndex >= 0 && aIndex < IconCount ? ProgramIconBook().IconName(aIndex) : QString();
}

QPixmap DrawIcon(int aIndex, int aSize) {
  return aIndex >= 0 && aIndex < IconCount ? ProgramIconBook().DrawIcon(aIndex, aSize) : QPixmap();
}

QPixmap DrawIndicator(int aIndex, int aSize) {
  return aIndex >= 0 && aIndex < IndicatorCount ? ProgramIconBook().DrawMarker(aIndex, aSize) : QPixmap();
}

}  // namespace qm
