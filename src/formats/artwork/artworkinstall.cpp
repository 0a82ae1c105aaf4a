/*
 * Fills three of the registry's four makers and leaves MakePSDocument as it stands; a repeated
 * call merely assigns the same readers again.
 */
#include "formats/artwork/artworkinstall.h"

#include <memory>

#include "formats/artwork/contentstack.h"
#include "formats/artwork/epsdocument.h"
#include "formats/artwork/svgconverter.h"

namespace qm {

void InstallArtworkReaders() {
  TArtworkReaders& readers = ArtworkReaders();
  readers.MakeSVGConverter = [] { return std::make_unique<TSVGArtworkConverter>(); };
  readers.MakeEPSDocument = [] { return std::make_unique<TEPSArtworkDocument>(); };
  readers.ContentStreamToContours = &ContentStreamToContours;
}

}  // namespace qm
