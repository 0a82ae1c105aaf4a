#include "export/exporttestsupport.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/opentypeexporter.h"
#include "foundation/classes.streams.h"

using namespace qm;

namespace qmtest {

QByteArray ExportToBytes(TFontContainer& aDoc, TAbstractTTFExportOptions& aOptions) {
  TOpenTypeExporter exporter(aDoc, aOptions);
  TMemoryStream out;
  exporter.ExportToStream(out);
  return out.Bytes();
}

QStringList GlyphNamesOf(TFontContainer& aDoc) {
  QStringList names;
  for (TGlyphContainer* glyph : aDoc) names << glyph->Name();
  return names;
}

}  // namespace qmtest
