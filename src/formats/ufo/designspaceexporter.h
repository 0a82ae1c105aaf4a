#pragma once
// Writing a document as a designspace document (format 5.0) with one UFO per
// master in "masters" beside it: axes with their maps and labels, location
// labels, the masters as sources, the named instances (referenced, never
// written), the feature variations as rules, the variable-font definitions
// and a small lib. Locations and conditions are design-space values, axis
// bounds and labels user values.
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

#include "export/exportthreads.h"
#include "fontdata/otspec.features.h"
#include "formats/ufo/ufodatatypes.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TFontContainer;
class TFontMaster;
class TLookupBase;
class TStatAxisValue;
class TVarCoordinates;
class TVariationAxis;
class TAbstractFeatureSetLookup;
class TUFOExporter;

namespace ufo {
class TStringBuilderEx;
}

class TDesignSpaceExporter : public TObjectEx {
  QM_OBJECTEX(TDesignSpaceExporter, EUFOException)

 public:
  TDesignSpaceExporter();
  ~TDesignSpaceExporter() override;

  // The document's glyph names are made unique for the run and given back
  // before the master UFOs are written (each from its own copy).
  void ExportToFile(TFontContainer& aDocument, const QString& aFileName);
  // Any thread. The master being written is finished, no other one begun.
  void Abort() { fAbort.store(true); }
  bool Aborting() const { return fAbort.load(); }
  TBaseExporter::TOnExportProgress OnProgress;
  const QStringList& Warnings() const { return fWarnings; }

  // "masters/<name>.ufo" per master in list order: characters a file name
  // cannot hold become "_", an empty name becomes "master", and names equal
  // without case get "_2", "_3" … so every master has a folder of its own.
  static QStringList MasterFileNames(const TFontContainer& aDocument);
  // The name a designspace gives the axis: its English name, else its
  // internal name, else its tag.
  static QString AxisName(const TVariationAxis& aAxis);

 private:
  void ExportDocument();
  void ExportAxes();
  void ExportAxisLabels(TVariationAxis& aAxis, int aPosition);
  void ExportLabel(const TStatAxisValue& aValue, double aUserValue);
  void ExportLocationLabels();
  void ExportSources();
  void ExportLocation(const TVarCoordinates& aCoordinates);
  void ExportInstances();
  void ExportRules();
  void ExportRuleSubstitutions(TAbstractFeatureSetLookup* aLookup);
  void ExportVariableFonts();
  void ExportLib();
  void ExportMasters(const QString& aFolder);
  void MasterProgress(const QString& aText, int32_t aPercent);
  QString Esc(const QString& aText);
  QString DiscreteAxisValues(const TVariationAxis& aAxis) const;

  TFontContainer* fDocument = nullptr;
  std::unique_ptr<ufo::TStringBuilderEx> fBuilder;
  std::atomic<bool> fAbort{false};
  int fMasterCount = 0;
  int fMasterIndex = -1;
  TOpenTypeFeatureTagRec fRulesFeature = FeatureTag("rvrn");
  QStringList fMasterFiles;
  QStringList fWarnings;
};

}  // namespace qm
