#pragma once
// The contour operations outline's layers run (merging, stroke expansion,
// decomposing path decorations), done here by the merge engine, the stroke
// expander and the decoration decomposer. InstallFontModel installs them.
namespace qm {

void InstallOverlapContourOperations();

}  // namespace qm
