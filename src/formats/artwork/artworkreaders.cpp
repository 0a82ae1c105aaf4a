/*
 * Holds the single registry, built on the first call.
 */
#include "formats/artwork/artworkreaders.h"

namespace qm {

TArtworkReaders& ArtworkReaders() {
  static TArtworkReaders readers;
  return readers;
}

}  // namespace qm
