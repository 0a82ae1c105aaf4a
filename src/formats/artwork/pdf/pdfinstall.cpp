/*
 * Stores a factory rather than an instance: each MakePSDocument call builds a fresh document.
 */
#include "formats/artwork/pdf/pdfinstall.h"

#include <memory>

#include "formats/artwork/artworkreaders.h"
#include "formats/artwork/pdf/pdfdocument.h"

namespace qm {

void InstallPDFArtworkReader() {
  ArtworkReaders().MakePSDocument = [] { return std::make_unique<TPDFArtworkDocument>(); };
}

}  // namespace qm
