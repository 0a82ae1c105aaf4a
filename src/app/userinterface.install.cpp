/*
 * Runs three installers in a fixed order, once per process, and makes concurrent callers wait
 * until they have finished.
 */
#include "app/userinterface.install.h"

#include <mutex>

#include "fontmanager/fontmodel.install.h"
#include "formats/artwork/pdf/pdfinstall.h"
#include "glyphedit/frames.glyph.h"

namespace qm {

void InstallUserInterface() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallFontModel();
    InstallPDFArtworkReader();
    InstallGlyphEditWindows();
  });
}

}  // namespace qm
