#include "layout/featureset.copy.h"

#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"

namespace qm {

void CopyFeatureSetContent(TOpenTypeFeatureSet& aCopy, const TOpenTypeFeatureSet& aSource, bool aMerge) {
  if (aMerge)
    aCopy.AnchorClasses().Merge(aSource.AnchorClasses());
  else if (!aCopy.AnchorClasses().SameContent(aSource.AnchorClasses()))
    aCopy.AnchorClasses().Assign(aSource.AnchorClasses());
  aCopy.Variations().Clear();
  aCopy.Scripts().Clear();
  aCopy.Features().Clear();
  // The GDEF lists name classes of the list replaced here; the font's mark
  // attachment classes and mark glyph sets keep their numbers, so the export
  // writes them as the font had them.
  aCopy.AttachClasses().Clear();
  aCopy.FilterClasses().Clear();
  aCopy.GlyphClasses().Assign(aSource.GlyphClasses());
  aCopy.AttachClasses().AssignQM14(aSource.AttachClasses());
  aCopy.FilterClasses().AssignQM14(aSource.FilterClasses());
  aCopy.Lookups().Assign(aSource.Lookups());
  aCopy.Features().Assign(aSource.Features());
  aCopy.Scripts().Assign(aSource.Scripts());
  aCopy.FeatureParams().Assign(aSource.FeatureParams());
  aCopy.Variations().Assign(aSource.Variations());
  if (aMerge)
    aCopy.Anchors().Merge(aSource.Anchors());
  else
    aCopy.Anchors().Assign(aSource.Anchors());
}

}  // namespace qm
