/*
 * Registers developer tools in the given menu, the first for whichever tool set is asked for and
 * the others just for dtsAll.
 */
#include "app/devtools.menutools.h"

#include <QMenu>

#include "app/fileversioninfo.h"
#include "devtools/devtools.menus.h"

namespace qm {

void AddDeveloperMenuTools(QMenu* aDevMenu, const std::function<TGlyphListView*()>& aActiveGlyphListView,
                           TDeveloperToolSet aToolSet) {
  devtools::RegisterL10nBenchmarkDevTool(aDevMenu);
  if (aToolSet != TDeveloperToolSet::dtsAll) return;
  // The view is passed on as a function and not fetched here.
  devtools::RegisterOverviewBenchmarkDevTools(aDevMenu, aActiveGlyphListView,
                                              devtools::TOverviewEnvironment{ProgramVersionInfo().FileVersion, ProcessorName()});
  devtools::RegisterShapingTestDevTools(aDevMenu);
}

}  // namespace qm
