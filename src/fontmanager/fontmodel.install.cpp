/*
 * Runs the model's installers in a fixed order, once per process.
 */
#include "fontmanager/fontmodel.install.h"

#include <mutex>

#include "document/fontcontainer.memberkerning.h"
#include "document/glyphnameanalysis.naming.h"
#include "featurecode/volt/volt.compiler.h"
#include "formats/artwork/artworkinstall.h"
#include "glyphtools/tracing/bitmaptracer.h"
#include "layout/featureset.apply.h"
#include "metrics/zonesandstems.h"
#include "outline/glyphedits.h"
#include "outline/smartinterpolator.h"
#include "overlap/contouroperations.h"
#include "shaping/shaping.plan.h"
#include "tables/cff2exporter.h"
#include "tables/opentypeimporter.h"

namespace qm {

void InstallFontModel() {
  static std::once_flag once;
  // Threads that call at the same time wait until the first has finished, so none goes on with
  // half the hooks in place. If an installer throws, the exception reaches the caller, the flag
  // stays unset and the next call runs the list from its start.
  std::call_once(once, [] {
    // Lowest folder first, in the model's order.
    InstallGlyphEditCounting();
    InstallSmartComponentInterpolators();
    InstallOverlapContourOperations();
    InstallShaperPlans();
    InstallMemberKerning();
    InstallDocumentGlyphNaming();
    InstallDocumentMemberKerning();
    InstallFontZonesAndStems();
    InstallOlderProjectFontReader();
    InstallVOLTCompiler();
    InstallArtworkReaders();
    InstallBitmapTracing();
  });
}

}  // namespace qm
