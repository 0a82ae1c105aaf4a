/*
 * Gathers the Private DICT values of a static CFF font from the document's zones, stems and naming
 * instance, and copies such values out of and into a font entry. Values derived from the document
 * pass through PrivateValuesToWrite, which puts the opened font's own values back group by group,
 * and SetPrivateValues stores a set in an entry. The functions keep no state between calls. A
 * missing standard stem width travels as an empty optional, distinct from a width of 0.
 */
#include "tables/cff.privatevalues.h"

#include "document/fontcontainer.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.core.h"
#include "metrics/stems.font.h"
#include "tables/cff.fontset.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"

namespace qm {

TVarInstance& CFFNamingInstance(TFontContainer& aFont) {
  TVarInstances& instances = aFont.VarInstances();
  TVarInstance* instance = nullptr;
  if (TFontMaster* master = aFont.FontMasters().DefaultMaster())
    if (instances.FindByCoordinates(master->Coordinates(), instance) && instance) return *instance;
  // Dummy gives the returned reference something to bind to when the list is empty.
  return instances.Count() > 0 ? *instances[0] : instances.Dummy();
}

TCFFPrivateValues DerivedPrivateValues(TFontContainer& aFont, const TBaseLayer& aLayer,
                                       const TVarInstance& aInstance) {
  TCFFPrivateValues values;
  // Either sign is enough: weight 700 with the bit clear gives true, and so does weight 400 with
  // bit 5 (0x20) set.
  values.ForceBold = aInstance.WeightClass >= 600 || (aInstance.Selection & (1 << 5)) != 0;

  TAlignmentMetricsFont& zones = aFont.AlignmentMetrics();
  const TAlignmentBlueResult blues = zones.ExportBlueValues(&aLayer);
  values.BlueValues = blues.BlueValues;
  values.OtherBlues = blues.OtherBlues;
  values.BlueFuzz = zones.BlueFuzz;
  values.BlueShift = zones.BlueShift;
  values.BlueScale = zones.BlueScale;

  TStemsFont& stems = aFont.Stems();
  if (stems.Defs().Count() > 0) {
    double width = 0;
    // A width of 0 counts as none and leaves the optional empty, so SetPrivateValues later clears
    // the entry's flag for it.
    if (stems.StandardValue(&aLayer, TStemOrientation::soHorizontal, width) && width != 0) values.StdHW = width;
    if (stems.StandardValue(&aLayer, TStemOrientation::soVertical, width) && width != 0) values.StdVW = width;
    TStemValues widths;
    stems.Materialize(&aLayer, widths);
    const int32_t upm = aFont.GlobalMetrics().fUnitsPerEm;
    int dropped = 0;
    values.StemSnapH = TStemsCore::ToStaticStemSnap(stems.Defs(), widths, TStemOrientation::soHorizontal, upm, dropped);
    values.StemSnapV = TStemsCore::ToStaticStemSnap(stems.Defs(), widths, TStemOrientation::soVertical, upm, dropped);
  }
  return values;
}

TCFFPrivateValues PrivateValuesToWrite(const TSourceFontFacts& aFacts, const TCFFPrivateValues& aDerived) {
  if (!aFacts.CFFPrivate) return aDerived;
  const TCFFPrivateValues& font = *aFacts.CFFPrivate;
  const TCFFPrivateValues& then = aFacts.CFFPrivateDerived;
  TCFFPrivateValues values = aDerived;
  // The zones stand or fall as one group, compared exactly: a changed BlueShift alone makes the
  // document's four other zone values win too, so the font's zones are not mixed with the
  // document's.
  if (aDerived.BlueValues == then.BlueValues && aDerived.OtherBlues == then.OtherBlues &&
      aDerived.BlueScale == then.BlueScale && aDerived.BlueShift == then.BlueShift &&
      aDerived.BlueFuzz == then.BlueFuzz) {
    values.BlueValues = font.BlueValues;
    values.OtherBlues = font.OtherBlues;
    values.BlueScale = font.BlueScale;
    values.BlueShift = font.BlueShift;
    values.BlueFuzz = font.BlueFuzz;
  }
  // If the document derived 50 at opening and the font held 52, 52 is written while 50 is still
  // derived; once 55 is derived, 55 is written. Two empty optionals compare equal, so a document
  // without stems keeps the font's.
  if (aDerived.StdHW == then.StdHW && aDerived.StemSnapH == then.StemSnapH) {
    values.StdHW = font.StdHW;
    values.StemSnapH = font.StemSnapH;
  }
  if (aDerived.StdVW == then.StdVW && aDerived.StemSnapV == then.StemSnapV) {
    values.StdVW = font.StdVW;
    values.StemSnapV = font.StemSnapV;
  }
  if (aDerived.ForceBold == then.ForceBold) values.ForceBold = font.ForceBold;
  // DerivedPrivateValues sets none of these four, so there is nothing to compare and the font's
  // are taken outright.
  values.FamilyBlues = font.FamilyBlues;
  values.FamilyOtherBlues = font.FamilyOtherBlues;
  values.LanguageGroup = font.LanguageGroup;
  values.ExpansionFactor = font.ExpansionFactor;
  return values;
}

TCFFPrivateValues PrivateValuesOf(const TCFFFontEntry& aEntry) {
  TCFFPrivateValues values;
  values.BlueValues = aEntry.BlueValues;
  values.OtherBlues = aEntry.OtherBlues;
  values.FamilyBlues = aEntry.FamilyBlues;
  values.FamilyOtherBlues = aEntry.FamilyOtherBlues;
  values.BlueScale = aEntry.BlueScale;
  values.BlueShift = aEntry.BlueShift;
  values.BlueFuzz = aEntry.BlueFuzz;
  // A nonzero width counts even without its flag; a 0 counts only with it.
  if (aEntry.HasStdHW || aEntry.StdHW != 0) values.StdHW = aEntry.StdHW;
  if (aEntry.HasStdVW || aEntry.StdVW != 0) values.StdVW = aEntry.StdVW;
  values.StemSnapH = aEntry.StemSnapH;
  values.StemSnapV = aEntry.StemSnapV;
  values.ForceBold = aEntry.ForceBold;
  values.LanguageGroup = aEntry.LanguageGroup;
  values.ExpansionFactor = aEntry.ExpansionFactor;
  return values;
}

void SetPrivateValues(TCFFFontEntry& aEntry, const TCFFPrivateValues& aValues) {
  aEntry.BlueValues = aValues.BlueValues;
  aEntry.OtherBlues = aValues.OtherBlues;
  aEntry.FamilyBlues = aValues.FamilyBlues;
  aEntry.FamilyOtherBlues = aValues.FamilyOtherBlues;
  aEntry.BlueScale = aValues.BlueScale;
  aEntry.BlueShift = aValues.BlueShift;
  aEntry.BlueFuzz = aValues.BlueFuzz;
  // An empty optional becomes 0 with the flag clear and a present 0 becomes 0 with the flag set,
  // so PrivateValuesOf reads both back unchanged.
  aEntry.StdHW = aValues.StdHW.value_or(0);
  aEntry.StdVW = aValues.StdVW.value_or(0);
  aEntry.HasStdHW = aValues.StdHW.has_value();
  aEntry.HasStdVW = aValues.StdVW.has_value();
  aEntry.StemSnapH = aValues.StemSnapH;
  aEntry.StemSnapV = aValues.StemSnapV;
  aEntry.ForceBold = aValues.ForceBold;
  aEntry.LanguageGroup = aValues.LanguageGroup;
  aEntry.ExpansionFactor = aValues.ExpansionFactor;
}

}  // namespace qm
