#pragma once
// Reading a designspace document (formats 4 and 5) into a document: axes and
// their maps, named instances, every source UFO imported into a document of
// its own and merged as a master, substitution rules as feature variations,
// STAT labels, variable-font definitions and the document lib.
#include <QDomElement>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

#include "document/additionalmetrics.h"
#include "fontdata/fontdata.tuples.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/otspec.features.h"
#include "formats/ufo/ufoimporter.plist.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "foundation/threading.progressthread.h"

namespace qm {

class TFontContainer;
class TGlobalMetrics;
class TSingleNameList;
class TVariationAxis;

class TDesignSpaceImporter : public TBaseXML {
  QM_OBJECTEX(TDesignSpaceImporter, EUFOException)

 public:
  TDesignSpaceImporter(TFontContainer* aFontContainer, const QString& aResource);

  // Errors raise; an abort returns early and keeps what was read.
  void Import();
  bool CheckAbort();
  TOnCheckAbortEx OnCheckAbortEx;

  // The folder of the document followed by the file name ("/" or "\"), made
  // absolute and clean.
  QString SourcePath(const QString& aFileName) const;
  static QString SourceIdentity(const QDomElement& aSource);
  // The curve kind the last merged source ended with.
  TBezierCurve PreferredBezierCurve() const { return fPreferredBezierCurve; }
  // The sources' warnings, each after the source's file name.
  const QStringList& Warnings() const { return fWarnings; }
  // The additional metrics every merged source's font info gave.
  TAdditionalMetrics StatedAdditionalMetrics() const { return fStatedAdditionalMetrics; }

  // Used by the lib readers.
  TFontContainer* FontContainer() const { return fFontContainer; }
  void SetRulesFeature(TOpenTypeFeatureTagRec aTag) { fRulesFeature = aTag; }

 private:
  void ReadAxes(const QDomElement& aAxes);
  void ReadAxis(const QDomElement& aAxis);
  void ReadLabelNames(const QDomElement& aElement, TSingleNameList& aNames);
  void ReadLocation(const QDomElement& aLocation, TVarCoordinates& aCoordinates);
  void ReadInstances(const QDomElement& aInstances);
  void ReadInstance(const QDomElement& aInstance);
  void ReadSources(const QDomElement& aSources);
  void ImportSource(const QDomElement& aSource, const TVarCoordinates& aCoordinates);
  void UnifyLayerTags();
  void ReadRules(const QDomElement& aRules);
  // Each rule's lookup and features are named by the namers, made once for
  // all the rules.
  void ReadRule(const QDomElement& aRule, TFeatureSetLookupList::TNamer& aLookupNames,
                TOpenTypeFeatureList::TNamer& aFeatureNames);
  // Adds the variations where the regions of the rules read from aFirst on meet.
  void OverlayRules(int32_t aFirst, TOpenTypeFeatureList::TNamer& aFeatureNames);
  void ReadAxisLabels(const QDomElement& aLabels, TVariationAxis* aAxis);
  void ReadLocationLabels(const QDomElement& aLabels);
  void ReadVariableFonts(const QDomElement& aFonts);
  void ReadLib(const QDomElement& aDict);
  double DimensionValue(const QDomElement& aDimension, const TVariationAxis* aAxis) const;

  TFontContainer* fFontContainer;
  TGlobalMetrics* fGlobalMetrics;
  QString fResource;
  int fSourceCount = 0;
  int fSourcesProcessed = 0;
  TBezierCurve fPreferredBezierCurve = TBezierCurve::bcCubicCFF;
  TOpenTypeFeatureTagRec fRulesFeature = FeatureTag("rvrn");
  QStringList fWarnings;
  TAdditionalMetrics fStatedAdditionalMetrics;
  // The location labels by name, for instances that name one.
  QHash<QString, QDomElement> fLocationLabels;
};

class TDesignSpaceImporterThread : public TProgressThreadEx {
  QM_OBJECTEX(TDesignSpaceImporterThread, EThreadExException)

 public:
  TDesignSpaceImporterThread(TFontContainer* aFontContainer, const QString& aFileName);
  ~TDesignSpaceImporterThread() override;

  // After the thread ended.
  bool FontWasCFF() const { return fFontWasCFF; }
  QStringList Warnings() const { return fWarnings; }
  TAdditionalMetrics StatedAdditionalMetrics() const { return fStatedAdditionalMetrics; }

 protected:
  void ExecuteWork() override;

 private:
  TFontContainer* fFontContainer;
  std::unique_ptr<TDesignSpaceImporter> fImporter;
  bool fFontWasCFF = false;
  QStringList fWarnings;
  TAdditionalMetrics fStatedAdditionalMetrics;
};

}  // namespace qm
