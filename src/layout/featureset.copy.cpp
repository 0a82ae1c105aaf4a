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
  aCopy.GlyphClasses().Assign(aSource.GlyphClasses());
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
