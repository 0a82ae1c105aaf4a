/*
 * Fills a single CFF font entry from a font container and one of its masters. Convert empties the
 * CFF font, adds the entry, sets names, glyph names, private values and metrics, and decides last
 * how the glyphs are keyed. That decision must follow the glyph names, because it counts the list
 * stored in the entry. Notes on shortened or dropped names gather in fWarnings across calls.
 */
#include "export/truetypetocff.h"

#include <cmath>
#include <memory>

#include <QSet>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "tables/cff.fontset.h"
#include "tables/cff.primitives.h"
#include "tables/cff.privatevalues.h"
#include "tables/tablecff.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

// The calculated properties are copied, while the container, master and table are held by
// reference and must outlive the converter.
TTrueTypeToCFFConverter::TTrueTypeToCFFConverter(TFontContainer& aFontContainer, TFontMaster& aLayer,
                                                 const TCalculatedProperties& aCalculatedProperties,
                                                 TTableCFF& aCFFTable)
    : fFontContainer(aFontContainer), fCalculatedProperties(aCalculatedProperties), fCFFTable(aCFFTable), fLayer(aLayer) {
  // The charstrings come from the export master.
  fCFFTable.CFFFont().LayerInstance = &fLayer;
}

TVarInstance& TTrueTypeToCFFConverter::DefaultInstance() const { return CFFNamingInstance(fFontContainer); }

void TTrueTypeToCFFConverter::Convert() {
  TCFFFont& cff = fCFFTable.CFFFont();
  cff.Clear();
  TCFFFontEntry& entry = *cff.AddEntry();
  entry.FontContainer = &fFontContainer;
  const TVarInstance& instance = DefaultInstance();
  const TGlobalMetrics& global = fFontContainer.GlobalMetrics();

  const TSourceFontFacts& facts = fFontContainer.SourceFacts();
  // An opened font's Top DICT names stay while the names they stood beside do.
  const auto kept = [&](const QString& aStored, const QString& aRead, const QString& aNow) {
    // A family read as "Foo" and still "Foo" keeps its stored CFF name, even where the two differ;
    // once renamed to "Bar" it is written as "Bar".
    return facts.HasCFFNames && aRead == aNow ? aStored : aNow;
  };
  entry.Name = instance.NamePostScript.DefaultName();
  entry.Copyright = global.fNameCopyright.DefaultName();
  entry.FullFontName =
      kept(facts.CFFFullName, facts.FullNameRead, instance.NameFullFontName.DefaultName());
  // The message is built before the cut so that it quotes the whole name. A name of 26 UTF-16
  // units passes untouched, one of 30 loses its last four.
  if (entry.FullFontName.size() > kMaxFullNameLength) {
    fWarnings << QStringLiteral("The full font name \"%1\" is cut to %2 characters in the CFF table.")
                     .arg(entry.FullFontName)
                     .arg(kMaxFullNameLength);
    entry.FullFontName.truncate(kMaxFullNameLength);
  }
  entry.FamilyName = kept(facts.CFFFamilyName, facts.FamilyNameRead, instance.NameFontFamily.DefaultName());
  entry.Version = global.fFontRevision.ToFontVersionString();
  entry.Weight = kept(facts.CFFWeight, facts.SubfamilyNameRead, instance.NameFontSubfamily.DefaultName());

  entry.CharSet.clear();
  entry.CharSet.reserve(fFontContainer.Count());
  for (int32_t g = 0; g < fFontContainer.Count(); ++g) entry.CharSet << fFontContainer.Items(g)->Name();

  // A CFF charstring omits a width equal to the default and stores others as the difference from
  // the nominal one: with a nominal width of 500, 520 becomes 20.
  entry.DefaultWidthX = 200;
  entry.NominalWidthX = fCalculatedProperties.AvgCharWidth;
  // The zones, stems and ForceBold the document gives, or the opened font's own.
  SetPrivateValues(entry, PrivateValuesToWrite(facts, DerivedPrivateValues(fFontContainer, fLayer, instance)));

  entry.IsFixedPitch = FixedPitchOf(facts, instance.Panose);
  // An angle that is a 16.16 number, as post holds it, is written as its
  // shortest decimal (-15.3, not -15.300003051757812); a finer one as it is.
  const double angle = fLayer.MetricsEx().ItalicAngle;
  // The range test runs first because 16.16 cannot hold 32768. The round trip then shows whether
  // the conversion loses anything: -15.5 comes back equal.
  const bool fixed = std::abs(angle) < 32768 && FixedToDouble(DoubleToFixed(angle)) == angle;
  entry.ItalicAngle = fixed ? ShortestDecimalOfFixed(DoubleToFixed(angle)) : angle;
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
  // A count of 64,608 still gives a name-keyed entry, one more a CID-keyed one. A CID-keyed source
  // skips the count.
  if (facts.CIDKeyed)
    KeyByCIDs(entry);
  else if (CustomStringsNeeded(entry.CharSet) > kMaxCustomStrings)
    KeyByGlyphIndex(entry);
}

// Standard names cost nothing and a repeated name counts once: "A", "foo", "foo", "bar" need 2 + 5
// = 7. The five Top DICT strings are counted even when some are standard or equal, so the result
// errs on the high side.
int32_t TTrueTypeToCFFConverter::CustomStringsNeeded(const QStringList& aNames) {
  QSet<QString> custom;
  custom.reserve(aNames.size());
  for (const QString& name : aNames)
    if (CFFStandardStringSID(name) < 0) custom.insert(name);
  // The Top DICT's strings: version, notice, full name, family name, weight.
  return int32_t(custom.size()) + 5;
}

// Glyphs are matched to the source by name, so a renamed glyph is treated as one the source did
// not have.
void TTrueTypeToCFFConverter::KeyByCIDs(TCFFFontEntry& aEntry) const {
  const TSourceFontFacts& facts = fFontContainer.SourceFacts();
  aEntry.IsCIDFont = true;
  aEntry.Registry = facts.Registry;
  aEntry.Ordering = facts.Ordering;
  aEntry.Supplement = facts.Supplement;
  aEntry.FDArray.clear();
  for (const TCIDFontDict& from : facts.FontDicts) {
    auto fd = std::make_unique<TCFFFontEntry>(aEntry.Parent());
    fd->IsCIDFont = true;
    fd->Name = from.FontName;
    SetPrivateValues(*fd, from);
    aEntry.FDArray.push_back(std::move(fd));
  }
  // A glyph the source did not have takes a CID of its own when written.
  const int32_t count = fFontContainer.Count();
  // A CID of -1 marks a glyph without a source CID; such a glyph stays with font DICT 0.
  aEntry.CIDs.fill(-1, count);
  aEntry.FDSelect.fill(0, count);
  for (int32_t g = 0; g < count; ++g) {
    const auto it = facts.CIDs.constFind(fFontContainer.Items(g)->Name());
    if (it == facts.CIDs.constEnd()) continue;
    aEntry.CIDs[g] = it->CID;
    // An index past the list falls back to the first font DICT: with three DICTs, 2 is kept and 3
    // becomes 0.
    aEntry.FDSelect[g] = it->FontDict < int32_t(aEntry.FDArray.size()) ? it->FontDict : 0;
  }
}

void TTrueTypeToCFFConverter::KeyByGlyphIndex(TCFFFontEntry& aEntry) {
  fWarnings << QStringLiteral("The %1 glyph names need more strings than a CFF table can hold: the font is written "
                              "CID-keyed (Adobe-Identity-0), each glyph's CID its glyph index, without glyph names.")
                   .arg(aEntry.CharSet.size());
  aEntry.IsCIDFont = true;
  aEntry.Registry = QStringLiteral("Adobe");
  aEntry.Ordering = QStringLiteral("Identity");
  aEntry.Supplement = 0;
  aEntry.FDArray.clear();
  const int32_t count = fFontContainer.Count();
  aEntry.CIDs.resize(count);
  for (int32_t g = 0; g < count; ++g) aEntry.CIDs[g] = g;
  aEntry.FDSelect.fill(0, count);
}


}  // namespace qm
