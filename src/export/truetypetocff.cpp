#include "export/truetypetocff.h"

#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/unitwarningcollector.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.core.h"
#include "metrics/stems.font.h"
#include "tables/cff.fontset.h"
#include "tables/tablecff.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

TTrueTypeToCFFConverter::TTrueTypeToCFFConverter(TFontContainer& aFontContainer, TFontMaster& aLayer,
                                                 const TCalculatedProperties& aCalculatedProperties,
                                                 TTableCFF& aCFFTable)
    : fFontContainer(aFontContainer), fCalculatedProperties(aCalculatedProperties), fCFFTable(aCFFTable), fLayer(aLayer) {
  // The charstrings come from the export master.
  fCFFTable.CFFFont().LayerInstance = &fLayer;
}

TVarInstance& TTrueTypeToCFFConverter::DefaultInstance() const {
  TVarInstances& instances = fFontContainer.VarInstances();
  TVarInstance* instance = nullptr;
  if (TFontMaster* master = fFontContainer.FontMasters().DefaultMaster())
    if (instances.FindByCoordinates(master->Coordinates(), instance) && instance) return *instance;
  return instances.Count() > 0 ? *instances[0] : instances.Dummy();
}

void TTrueTypeToCFFConverter::Convert() {
  TCFFFont& cff = fCFFTable.CFFFont();
  cff.Clear();
  TCFFFontEntry& entry = *cff.AddEntry();
  entry.FontContainer = &fFontContainer;
  const TVarInstance& instance = DefaultInstance();
  const TGlobalMetrics& global = fFontContainer.GlobalMetrics();

  entry.Name = instance.NamePostScript.DefaultName();
  entry.Copyright = global.fNameCopyright.DefaultName();
  entry.FullFontName = instance.NameFullFontName.DefaultName();
  if (entry.FullFontName.size() > kMaxFullNameLength) {
    TWarningCollector::AddFmt(QStringLiteral("The full font name \"%s\" is cut to %d characters in the CFF table."),
                              {entry.FullFontName, kMaxFullNameLength});
    entry.FullFontName.truncate(kMaxFullNameLength);
  }
  entry.FamilyName = instance.NameFontFamily.DefaultName();
  entry.Version = global.fFontRevision.ToFontVersionString();
  entry.Weight = instance.NameFontSubfamily.DefaultName();

  entry.CharSet.clear();
  entry.CharSet.reserve(fFontContainer.Count());
  for (int32_t g = 0; g < fFontContainer.Count(); ++g) entry.CharSet << fFontContainer.Items(g)->Name();

  entry.DefaultWidthX = 200;
  entry.NominalWidthX = fCalculatedProperties.AvgCharWidth;
  entry.ForceBold = instance.WeightClass >= 600 || (instance.Selection & (1 << 5)) != 0;

  TAlignmentMetricsFont& zones = fFontContainer.AlignmentMetrics();
  const TAlignmentBlueResult blues = zones.ExportBlueValues(&fLayer);
  entry.BlueValues = blues.BlueValues;
  entry.OtherBlues = blues.OtherBlues;
  entry.BlueFuzz = zones.BlueFuzz;
  entry.BlueShift = zones.BlueShift;
  entry.BlueScale = zones.BlueScale;

  entry.StdHW = 0;
  entry.StdVW = 0;
  entry.StemSnapH.clear();
  entry.StemSnapV.clear();
  TStemsFont& stems = fFontContainer.Stems();
  if (stems.Defs().Count() > 0) {
    double width = 0;
    if (stems.StandardValue(&fLayer, TStemOrientation::soHorizontal, width)) entry.StdHW = width;
    if (stems.StandardValue(&fLayer, TStemOrientation::soVertical, width)) entry.StdVW = width;
    TStemValues values;
    stems.Materialize(&fLayer, values);
    const int32_t upm = fFontContainer.GlobalMetrics().fUnitsPerEm;
    int dropped = 0;
    entry.StemSnapH = TStemsCore::ToStaticStemSnap(stems.Defs(), values, TStemOrientation::soHorizontal, upm, dropped);
    entry.StemSnapV = TStemsCore::ToStaticStemSnap(stems.Defs(), values, TStemOrientation::soVertical, upm, dropped);
  }

  entry.IsFixedPitch = instance.Panose.FamilyType == 2 && instance.Panose.Proportion == 9;
  entry.ItalicAngle = fLayer.MetricsEx().ItalicAngle;
  const TVariationMetrics& metrics = fLayer.Metrics();
  entry.UnderlineThickness = metrics.UnderlineThickness;
  // Halving truncates toward zero.
  entry.UnderlinePosition = metrics.UnderlinePosition - metrics.UnderlineThickness / 2;

  const TDoubleRect& box = fCalculatedProperties.BoundingBoxInfo.BoundingBox;
  entry.FontBBox.Left = int32_t(std::nearbyint(box.Left));
  entry.FontBBox.Top = int32_t(std::nearbyint(box.Top));
  entry.FontBBox.Right = int32_t(std::nearbyint(box.Right));
  entry.FontBBox.Bottom = int32_t(std::nearbyint(box.Bottom));

  const double scale = 1.0 / double(fFontContainer.GlobalMetrics().fUnitsPerEm);
  entry.Matrix2 = {scale, 0, 0, 0, scale, 0, 0, 0, 1};
}

}  // namespace qm
