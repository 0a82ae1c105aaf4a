#pragma once
// A compiled feature set put into a document, and the document exported as
// a desktop font with production glyph names, as the peer tools read them.
#include <QByteArray>

#include "document/fontcontainer.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.h"

namespace qmtest {

inline QByteArray ExportWithFeatureSet(qm::TFontContainer& aDoc, qm::TOpenTypeFeatureSet& aSet) {
  aDoc.BeginUpdate();
  aDoc.FeatureSet().AssignQM14(aSet);
  aDoc.EndUpdate();
  qm::TCustomTTFExportOptions options;
  options.ExportOption = qm::TGlyphExportOption::eoDesktop;
  options.IncludeGlyphNames = qm::TGlyphNameStyle::gnsProduction;
  qm::TOpenTypeExporter exporter(aDoc, options);
  qm::TMemoryStream out;
  exporter.ExportToStream(out);
  return out.Bytes();
}

}  // namespace qmtest
