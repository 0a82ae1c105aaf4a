#include "formats/artwork/artworkinstall.h"

#include "formats/artwork/contentstack.h"
#include "formats/artwork/epsdocument.h"
#include "formats/artwork/pdfdocument.h"
#include "formats/artwork/svgconverter.h"

namespace qm {

void InstallArtworkReaders() {
  TArtworkReaders& readers = ArtworkReaders();
  readers.MakeSVGConverter = [] { return std::make_unique<TSVGArtworkConverter>(); };
  readers.MakeEPSDocument = [] { return std::make_unique<TEPSArtworkDocument>(); };
  readers.MakePSDocument = [] { return std::make_unique<TPDFArtworkDocument>(); };
  readers.ContentStreamToContours = &ContentStreamToContours;
}

}  // namespace qm
