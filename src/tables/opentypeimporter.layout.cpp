// The layout step: GDEF, GSUB and GPOS into the document's feature set.
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/unitwarningcollector.h"
#include "layout/featureset.h"
#include "layout/otlf.reader.gdef.h"
#include "layout/otlf.reader.h"
#include "tables/opentypeimporter.h"
#include "tables/tableotbase.h"

namespace qm {

void TOpenTypeImporter::ImportOpenTypeFeatures() {
  TOpenTypeFeatureSet& set = fFontContainer.FeatureSet();
  set.Clear(true);
  // GDEF first: the readers of GSUB and GPOS name its mark classes and sets.
  TTableOTBase* const tables[] = {GetFontTableGDEF(), GetFontTableGSUB(), GetFontTableGPOS()};
  bool skipped[3] = {false, false, false};
  for (;;) {
    int failed = -1;
    QString message;
    for (int i = 0; i < 3 && failed < 0; ++i) {
      if (!tables[i] || tables[i]->IsEmpty() || skipped[i]) continue;
      TMemoryStream stream(tables[i]->Data().Bytes());
      try {
        if (i == 0) {
          TGDEFOpenTypeFeatureSetReader reader(&set);
          reader.LoadFromStream(stream);
        } else if (i == 1) {
          TGSUBOpenTypeFeatureSetReader reader(&set);
          reader.LoadFromStream(stream);
        } else {
          TGPOSOpenTypeFeatureSetReader reader(&set);
          reader.LoadFromStream(stream);
        }
      } catch (const Exception& e) {
        failed = i;
        message = e.Message();
      }
    }
    if (failed < 0) return;
    // A damaged table is left out as a whole: the others are read again into
    // an empty set, so nothing half-read of it stays behind.
    TWarningCollector::AddFmt(QStringLiteral("Font table %s is ignored: %s"),
                              {TagToString(tables[failed]->TableTag()), message});
    skipped[failed] = true;
    set.Clear(true);
    if (failed == 0)
      for (int32_t g = 0; g < fFontContainer.Count(); ++g)
        fFontContainer.Items(g)->SetOTType(TGlyphOpenTypeType::gotAuto);
  }
}

}  // namespace qm
