#pragma once
// The layout of the export copy as the two tables a font holds: a GSUB part
// and a GPOS part, each with only the lookups of its kind (the source's
// lookup objects, in the source's order) and exactly the scripts, language
// systems, features and feature variations that lead to them.
#include <memory>

#include "foundation/utils.exceptions.h"
#include "layout/featureset.helpers.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetObject;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;
class TOpenTypeFeatureVariation;
class TVarFeatureSubstitution;

// The current position of the walk over the source.
struct TSplitterStack {
  TOpenTypeFeatureScript* Script = nullptr;
  TOpenTypeFeatureLanguage* Language = nullptr;
  bool DefLang = false;
  TOpenTypeFeature* Feature = nullptr;
  TAbstractFeatureSetLookup* Lookup = nullptr;
  TOpenTypeFeatureVariation* Variation = nullptr;
  TVarFeatureSubstitution* VarSub = nullptr;
  bool FeatureTo = false;
};

class TOpenTypeFeatureSplitter : public TObjectEx {
  QM_OBJECTEX(TOpenTypeFeatureSplitter, Exception)

 public:
  explicit TOpenTypeFeatureSplitter(TOpenTypeFeatureSet* aFeatureSet);
  ~TOpenTypeFeatureSplitter() override;

  void Split();
  TVirtualOpenTypeFeatureSet* GSUBSet() const { return fGSUBSet.get(); }
  TVirtualOpenTypeFeatureSet* GPOSSet() const { return fGPOSSet.get(); }

 private:
  void AddToSet(TOpenTypeFeatureSet* aPart);
  TOpenTypeFeature* GetFeature(TOpenTypeFeatureSet* aPart, TOpenTypeFeature* aSource, bool aFeatureTo);
  void ProcessLookup(TAbstractFeatureSetLookup* aLookup);
  void ProcessFeature(TOpenTypeFeature* aFeature);
  void RebuildClasses();
  // The scripts the imported font's GSUB or GPOS listed, in that part even
  // where none of its features reach them.
  void KeepListedScripts();
  TAbstractFeatureSetObject* Counterpart(TOpenTypeFeatureSet* aPart, const TAbstractFeatureSetObject* aSource) const;

  TOpenTypeFeatureSet* fFeatureSet;  // not owned
  TSplitterStack fStack;
  std::unique_ptr<TVirtualOpenTypeFeatureSet> fGPOSSet;
  std::unique_ptr<TVirtualOpenTypeFeatureSet> fGSUBSet;
  // The counterpart of each source object in each part.
  TJoinSplitHelper fSplitHelper;
};

}  // namespace qm
