/*
 * Writes one master or other layer of a font document as a UFO 3 folder. Both entry points fill a
 * private document, fCopy, and pass it to ExportCopy, which cuts it down to a single default
 * master and then runs the export steps in a fixed order. While files are written, fFolder and
 * fStaging point at a staging folder, which takes the target's place at the final commit. Steps
 * share state through members: file names, anchor lines, curve flags and the kept layout streams
 * are filled by earlier steps and read by later ones, so lib.plist is written last. Problems that
 * don't stop the export are collected as warnings; others raise an error before the commit.
 */
#include "formats/ufo/ufoexporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.sidedata.h"
#include "document/gaspranges.h"
#include "document/glyphcontainer.h"
#include "document/sourcefontfacts.h"
#include "document/univarsequences.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/otspec.features.h"
#include "formats/ufo/plistwriter.h"
#include "foundation/debug.logging.h"
#include "foundation/utils.format.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gdef.caretlist.h"
#include "layout/otlf.gpos.pair.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.core.h"
#include "metrics/stems.font.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

using K = TKeyFontInfo;

QString SingleName(const TSingleNameList& aList) { return aList.DefaultName(); }

}  // namespace

// fCopy starts as an empty container, so ExportToFolder has an object to clone into.
TUFOExporter::TUFOExporter() : fCopy(std::make_unique<TFontContainer>()) {}

TUFOExporter::~TUFOExporter() = default;

// Warnings go both to the log and to fWarnings, which the two entry points clear, so after an
// export the list speaks for that run alone.
void TUFOExporter::Warn(const QString& aText) {
  fWarnings << aText;
  TLogCollector::LogWarning(QStringLiteral("UFOExporter: %s"), {aText});
}

QString TUFOExporter::XmlEscaped(const QString& aText) {
  QStringList dropped;
  const QString result = XmlText(aText, &dropped);
  for (const QString& line : dropped) Warn(line);
  return result;
}

// Resolves against fFolder. ExportCopy redirects that to the staging folder while files are
// written, so the same call names a file in the target before that point and a staged one after
// it.
QString TUFOExporter::Path(const QString& aName) const { return QDir(fFolder).filePath(aName); }

// With staging on, the absolute path is turned back into one relative to the staging folder, so
// "glyphs/a.glif" is what WriteFile gets. Lines are joined with CR LF, and nothing is added after
// the last one.
void TUFOExporter::SaveLines(const QStringList& aLines, const QString& aPath) {
  if (!fStaging) return SaveUFOLines(aLines, aPath);
  fStaging->WriteFile(QDir(fStaging->Folder()).relativeFilePath(aPath), aLines.join(QStringLiteral("\r\n")).toUtf8());
}

// aBody goes between the aRoot tags as it stands, so callers must escape the text in it first.
void TUFOExporter::SavePlist(const QStringList& aBody, const QString& aName, const QString& aRoot) {
  QStringList lines;
  WritePlistHeader(lines);
  lines << QLatin1Char('<') + aRoot + QLatin1Char('>') << aBody << QStringLiteral("</") + aRoot + QLatin1Char('>');
  WritePlistFooter(lines);
  SaveLines(lines, Path(aName));
}

// Texts the list had to drop while exporting are turned into warnings before the file is saved by
// the overload above.
void TUFOExporter::SavePlist(TUFOFontInfoList& aList, const QString& aName) {
  QStringList body, dropped;
  aList.Export(body, &dropped);
  for (const QString& line : dropped) Warn(line);
  SavePlist(body, aName);
}

namespace {

// The files an export writes itself; everything else an older UFO in the
// target holds (images, data, other layers) stays as it was.
bool WrittenByUFOExport(const QString& aRelativePath) {
  static const QStringList kOwn{QStringLiteral("metainfo.plist"),      QStringLiteral("fontinfo.plist"),
                                QStringLiteral("lib.plist"),           QStringLiteral("layercontents.plist"),
                                QStringLiteral("features.fea"),        QStringLiteral("groups.plist"),
                                QStringLiteral("kerning.plist"),       QStringLiteral("glyphs/contents.plist")};
  // groups.plist and kerning.plist count as the export's own even in a run that writes neither;
  // otherwise the old UFO's kerning would be carried over beside a new features.fea.
  if (kOwn.contains(aRelativePath)) return true;
  // 7 is the length of "glyphs/", so the search looks for a further slash: "glyphs/a.glif" is the
  // export's own, while "glyphs/old/a.glif" has a slash at 10 and is carried over.
  return aRelativePath.startsWith(QLatin1String("glyphs/")) && aRelativePath.indexOf(QLatin1Char('/'), 7) < 0 &&
         aRelativePath.endsWith(QLatin1String(".glif"));
}

}  // namespace

// A missing file is fine and does nothing. A file that can't be removed raises, which ends the
// export before its commit.
void TUFOExporter::RemoveStale(const QString& aPath) {
  if (QFileInfo(aPath).isFile() && !QFile::remove(aPath))
    RaiseError(QStringLiteral("Cannot remove the outdated file \"%1\".").arg(aPath));
}

// Runs on the copy, before file names are made and before glyphs are removed. Messages go into
// aWarnings since this is a free function without access to the exporter's Warn.
void PrepareUFOGlyphNames(TFontContainer& aDocument, QStringList& aWarnings) {
  aDocument.ForceBasicUniqueGlyphNames();
  // Names go into XML text and attributes: what XML cannot hold is dropped
  // here, once, so keys, file names and component bases stay alike.
  bool renamed = false;
  // The message names the glyph by index, because its name holds the very characters that can't be
  // written.
  for (TGlyphContainer* glyph : aDocument) {
    int dropped = 0;
    const QString clean = DropNonXmlCharacters(glyph->Name(), &dropped);
    if (dropped == 0) continue;
    aWarnings << QStringLiteral("Glyph %1: %2 character(s) that XML cannot hold dropped from its name")
                     .arg(glyph->GlyphIndex())
                     .arg(dropped);
    glyph->SetName(clean);
    renamed = true;
  }
  // Dropping characters can make two names equal, as "a" followed by a control character becomes
  // "a", so uniqueness is forced a second time. Without it two glyphs would share one key in
  // contents.plist.
  if (renamed) aDocument.ForceBasicUniqueGlyphNames();
}

// ---------------------------------------------------------------------------
// The spine

void TUFOExporter::ExportToFolder(TFontContainer& aDocument, const TBaseLayer* aLayer, const QString& aFolder) {
  // The caller's document is read and not changed: edits go to the clone. It is still passed on,
  // because aLayer belongs to it and its index there finds the matching master in the clone.
  fFolder = aFolder;
  fWarnings.clear();
  DoProgress(QStringLiteral("Preparing UFO export"), 1);
  fCopy->CloneFrom(aDocument);
  ExportCopy(aDocument, aLayer);
}

// Takes ownership of a document the caller gives up, which saves the clone. The document is
// changed by the export, and aLayer may point into it.
void TUFOExporter::ExportCopyToFolder(std::unique_ptr<TFontContainer> aCopy, const TBaseLayer* aLayer,
                                      const QString& aFolder) {
  fFolder = aFolder;
  fWarnings.clear();
  DoProgress(QStringLiteral("Preparing UFO export"), 1);
  // Checked before the move, so that the fCopy of an earlier run isn't replaced by null.
  if (!aCopy) RaiseError(QStringLiteral("The export has no font to read."));
  fCopy = std::move(aCopy);
  // The copy's masters stand where the document's stood: aLayer is found
  // among them, before anything changes them.
  ExportCopy(*fCopy, aLayer);
}

// aDocument serves just to locate aLayer; the edits are made to fCopy, which may be the same
// object. Each group of edits sits between BeginUpdate and EndUpdate, with EndUpdate(false) before
// an exception travels on, so the calls stay paired. The order is names, sparse removal, reduction
// to one master, outline clean-up, and then the files.
void TUFOExporter::ExportCopy(TFontContainer& aDocument, const TBaseLayer* aLayer) {
  fLayer = aLayer;
  // A null layer stands for the default master. A layer that isn't a master skips this lookup, and
  // fLayer keeps pointing at the caller's object until the reduction below replaces it, so that
  // object must live at least that long.
  if (!aLayer || aLayer->IsMaster()) {
    TFontMaster* master = nullptr;
    // A master of aDocument is the copy's master at its place; any other by
    // its name.
    int index = -1;
    // Without a break the loop runs to the end, but a master stands at one place, so index is that
    // place, or -1 when aLayer belongs to another document. The aLayer test in the condition makes
    // the loop do nothing for null.
    for (int i = 0; aLayer && i < aDocument.FontMasters().Count(); ++i)
      if (aDocument.FontMasters().Items(i) == aLayer) index = i;
    if (!aLayer) {
      master = fCopy->FontMasters().DefaultMaster();
    } else if (index >= 0 && index < fCopy->FontMasters().Count()) {
      master = fCopy->FontMasters().Items(index);
    } else if (!fCopy->FontMasters().FindByName(aLayer->GetName(), master)) {
      RaiseError(QStringLiteral("The master \"%1\" is not in the document.").arg(aLayer->GetName()));
    }
    if (!master) RaiseError(QStringLiteral("The document has no master to export."));
    fLayer = master;
  }
  // Asked for before the reduction, while the masters that surround the layer are still there.
  // ExportFontInfo and ExportGlyphLib read their metrics from this object.
  fMetrics = fCopy->FontMasters().MetricsNeeded(*fLayer);

  DoProgress(QStringLiteral("Preparing glyph names"), 20);
  fCopy->BeginUpdate();
  try {
    // Names are gathered first and passed to Warn afterwards, so they reach both the list and the
    // log.
    QStringList renamed;
    PrepareUFOGlyphNames(*fCopy, renamed);
    for (const QString& line : renamed) Warn(line);
  } catch (...) {
    fCopy->EndUpdate(false);
    throw;
  }
  fCopy->EndUpdate(true);

  // A sparse master's UFO holds only its own glyphs (and the components
  // they use): asked before the master becomes the default, which gives
  // every glyph an interpolated layer there, and after the names are made
  // unique, so every master's UFO names a glyph alike. The default master's
  // UFO is the designspace's full source and keeps every glyph.
  const bool sparse = !IncludeAll && fLayer->IsMaster() && fLayer != fCopy->FontMasters().DefaultMaster();
  // The original layer is the measure here. After the reduction fLayer is another master object,
  // one that has an interpolated layer in each glyph, and the test for missing layers would find
  // none.
  if (sparse) {
    fCopy->BeginUpdate();
    try {
      fCopy->RemoveGlyphsWithoutLayer(fLayer);
      fCopy->FeatureSet().CleanUp();
    } catch (...) {
      fCopy->EndUpdate(false);
      throw;
    }
    fCopy->EndUpdate(true);
  }

  fCopy->BeginUpdate();
  try {
    // The master is found through the layer's location and not through the layer itself, so a
    // master and a layer between masters take the same path from here on.
    TVarTuple tuple;
    tuple.Assign(fLayer->GetTuple());
    TFontMaster* master = fCopy->FontMasters().ForceMaster(tuple, false);
    // The name is built from the axes, so it has to be set before RemoveVar takes them away.
    if (master->Name().isEmpty()) master->SetName(fCopy->VariationAxes().DisplayName(master->Coordinates()));
    // The chosen location becomes the default before the variation data is removed, so that what
    // remains in the copy is the design at that location.
    fCopy->ForceDefault(master);
    fCopy->ForceSingleInstance();
    // One master, no axes: a UFO is a single source, and its feature file
    // carries neither named locations nor variation conditions.
    TOpenTypeFeatureSet& features = fCopy->FeatureSet();
    // Taken from the end until none is left, since each deletion changes the count.
    while (features.Variations().Count() > 0)
      features.DeleteVariation(features.Variations().Items(features.Variations().Count() - 1));
    // Walks downwards because a deletion moves the later features one place forward. "rvrn" is the
    // OpenType feature for substitutions switched by axis conditions, and with the variations
    // deleted nothing is left to switch it.
    for (int32_t i = features.Features().Count() - 1; i >= 0; --i)
      if (features.Features().Items(i)->Tag() == FeatureTag("rvrn")) features.DeleteFeature(features.Features().Items(i));
    fCopy->RemoveVar();
    // From here on the exporter works with a master inside fCopy and no longer with the layer the
    // caller gave.
    fLayer = master;
  } catch (...) {
    fCopy->EndUpdate(false);
    throw;
  }
  fCopy->EndUpdate(true);

  // Done after the reduction, so strokes and masks are resolved once, on the outlines of the
  // exported location.
  fCopy->BeginUpdate();
  try {
    fCopy->ExpandStrokes();
    fCopy->FlattenMasks();
  } catch (...) {
    fCopy->EndUpdate(false);
    throw;
  }
  fCopy->EndUpdate(true);

  // Reached for the default master and for a layer that isn't a master, with IncludeAll off. A
  // sparse master had its glyphs removed above, measured against its own layer.
  if (!IncludeAll && !sparse) {
    fCopy->RemoveGlyphsWithoutLayer(fLayer);
    fCopy->FeatureSet().CleanUp();
  }

  // The new UFO is written whole beside the target and then takes its
  // place: one sync for all files, and a stop at any moment leaves the old
  // UFO whole.
  TSafeFolderWrite staging(fFolder);
  // Kept aside because fFolder is about to be redirected; the error message below and TRestore
  // both need the real target.
  const QString target = fFolder;
  // Puts fFolder and fStaging back on each way out: after the commit, on an abort and on an
  // exception. It is declared after staging and so destroyed before it, which means fStaging never
  // points at a staging object that is gone.
  struct TRestore {
    TUFOExporter& Exporter;
    QString Target;
    ~TRestore() {
      Exporter.fFolder = Target;
      Exporter.fStaging = nullptr;
    }
  } restore{*this, target};
  // Copies just the files the export doesn't write itself. Old .glif files stay behind, so a glyph
  // removed from the font doesn't live on in the new UFO.
  staging.CarryOver([](const QString& aRelativePath) { return !WrittenByUFOExport(aRelativePath); });
  fStaging = &staging;
  fFolder = staging.Folder();
  // Path already leads into staging here, so the message builds the folder name from target.
  if (!QDir().mkpath(Path(QStringLiteral("glyphs"))))
    RaiseError(QStringLiteral("Cannot create the folder \"%1\".").arg(QDir(target).filePath(QStringLiteral("glyphs"))));

  // Needs the final glyph set and final names, so it follows all removals. The contents, glyph and
  // stale file steps then share the list it makes.
  PrepareGlyphFileNames();
  // These flags and fAnchorLines build up glyph by glyph, so they are reset for an exporter that
  // is used more than once.
  fWroteQuadratic = fWroteCubic = false;
  fAnchorLines.clear();
  ExportMetaInfo();
  ExportFontInfo();
  ExportContents();
  ExportGlyphs();
  ExportLayerContents();
  ExportFeatures();
  // After the files the kept layout's digest reads.
  ExportLib();
  // An aborted step returns without writing its file, so the staged UFO may be incomplete. Leaving
  // before Commit keeps the target as it was.
  if (Aborting()) return;
  DoProgress(QStringLiteral("Saving UFO"), 99);
  staging.Commit();
}

// ---------------------------------------------------------------------------
// metainfo.plist and fontinfo.plist

void TUFOExporter::ExportMetaInfo() {
  if (Aborting()) return;
  DoProgress(QStringLiteral("Exporting meta info"), 24);
  TUFOFontInfoList list;
  list.AddPair(QStringLiteral("creator"), CreatorId());
  // The number tells readers how to treat the rest: version 3 goes with layercontents.plist and
  // with the format 2 glyph files that ExportGlyph writes.
  list.AddPair(QStringLiteral("formatVersion"), int64_t(3));
  SavePlist(list, QStringLiteral("metainfo.plist"));
}

// A UFO accepts four style map names, so any word without an exact match falls back to "regular":
// "Book" does, and so does "bold" in lower case.
QString TUFOExporter::StyleMapStyleNameOf(const QString& aStyle) {
  if (aStyle == QLatin1String("Italic")) return QStringLiteral("italic");
  if (aStyle == QLatin1String("Bold")) return QStringLiteral("bold");
  if (aStyle == QLatin1String("Bold Italic")) return QStringLiteral("bold italic");
  return QStringLiteral("regular");
}

// Finds the legacy family and style word, the pair that links regular, italic, bold and bold
// italic. A stated legacy family is used as it is; otherwise the pair is derived from family and
// style name. Also sets fLegacySubfamily, which ExportFontInfo reads for the name records, so this
// must run before those are built.
void TUFOExporter::AddStyleMap(TUFOFontInfoList& aList) {
  TVarInstance& instance = fCopy->GetDefaultVarInstance();
  QString family = SingleName(instance.NameFontFamily);
  QString styleWord;
  // An opened font's name ID 1 equal to its family is kept by the document
  // as the family alone: it is still the font's legacy family name.
  const TSourceFontFacts& facts = fCopy->SourceFacts();
  if (family.isEmpty() && !facts.FamilyNameRead.isEmpty() &&
      facts.FamilyNameRead == SingleName(fCopy->GlobalMetrics().fFontName))
    family = facts.FamilyNameRead;
  if (!family.isEmpty()) {
    styleWord = SingleName(instance.NameFontSubfamily);
    if (styleWord.isEmpty()) styleWord = SingleName(instance.StyleName);
  } else {
    const QString fontFamily = Trim(SingleName(fCopy->GlobalMetrics().fFontName));
    const QString style = Trim(SingleName(instance.StyleName));
    QString rest;
    // What doesn't belong to the style word moves into the family. If "Light Italic" splits into
    // the rest "Light" and the word "Italic", family "Sans" becomes "Sans Light" with the style
    // "italic". With an empty rest, the outer Trim removes the space left over.
    SplitStyleFromFamily(style, instance.WeightClass == 700, rest, styleWord);
    family = Trim(fontFamily + QLatin1Char(' ') + Trim(rest));
  }
  aList.AddPair(K::kfi_styleMapFamilyName, family);
  // The style map carries the italic and bold bits: a font that states them
  // (an opened "Oblique" with its italic bit) says them, whatever its word.
  QString mapped = StyleMapStyleNameOf(styleWord);
  // Bits 0 and 5 are italic and bold in OS/2 fsSelection, so 0x21 gives "bold italic" and neither
  // bit gives "regular". Stated flags win over the style word.
  if (instance.StyleFlagsStated) {
    const bool italic = instance.Selection & 0x01, bold = instance.Selection & 0x20;
    mapped = bold && italic ? QStringLiteral("bold italic")
             : bold         ? QStringLiteral("bold")
             : italic       ? QStringLiteral("italic")
                            : QStringLiteral("regular");
  }
  aList.AddPair(K::kfi_styleMapStyleName, mapped);
  // A legacy subfamily the style map cannot say ("Book") goes into an
  // explicit name record, which builds from the UFO write as name ID 2.
  fLegacySubfamily.clear();
  static const QStringList kMapped = {QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Bold"),
                                      QStringLiteral("Bold Italic")};
  // "Book" is kept for a record of its own, while "Bold" is already said in full by the style map
  // and leaves the member empty.
  if (!family.isEmpty() && !styleWord.isEmpty() && !kMapped.contains(styleWord)) fLegacySubfamily = styleWord;
}

// Returns the stem widths of one direction for fLayer with the standard width first. With the
// standard 80 and snap values 70, 80 and 95 the result is 80, 70, 95. Without stem definitions the
// result is empty, and ExportFontInfo then writes no key.
QVector<double> TUFOExporter::GetStemSnapValues(bool aHorizontal) {
  TStemsFont& stems = fCopy->Stems();
  if (stems.Defs().Count() == 0) return {};
  const TStemOrientation orientation = aHorizontal ? TStemOrientation::soHorizontal : TStemOrientation::soVertical;
  TStemValues values;
  stems.Materialize(fLayer, values);
  int dropped = 0;
  QVector<double> snap =
      TStemsCore::ToStaticStemSnap(stems.Defs(), values, orientation, fCopy->GlobalMetrics().fUnitsPerEm, dropped);
  double standard = 0;
  if (stems.StandardValue(fLayer, orientation, standard)) {
    // A snap value within 1e-7 of the standard is the same stem and would otherwise appear twice.
    QVector<double> result{standard};
    for (double v : snap)
      if (std::fabs(v - standard) > 1e-7) result << v;
    snap = result;
  }
  // PostScript allows 12 stem snap values. The cut comes after the standard width was put in
  // front, so that one is never lost.
  if (snap.size() > 12) snap.resize(12);
  return snap;
}

// Values come from four places: g holds what is the same for the whole font, instance the names
// and classes of the style, and v and e the metrics at the exported location. Several keys may be
// written from one value, such as the typo ascender, which serves as both ascender and
// openTypeOS2TypoAscender.
void TUFOExporter::ExportFontInfo() {
  if (Aborting()) return;
  DoProgress(QStringLiteral("Exporting font info"), 26);
  TGlobalMetrics& g = fCopy->GlobalMetrics();
  TVarInstance& instance = fCopy->GetDefaultVarInstance();
  const TVariationMetrics& v = fMetrics->Metrics();
  const TMetricsExtended& e = fMetrics->MetricsEx();
  TUFOFontInfoList list;
  const auto add = [&](K aKey, int64_t aValue) { list.AddPair(aKey, aValue); };
  const auto addText = [&](K aKey, const TSingleNameList& aNames) { list.AddPair(aKey, SingleName(aNames)); };
  // UFO readers refuse values outside these ranges; the value is clamped
  // and the change noted.
  const auto clamped = [&](K aKey, int64_t aValue, int64_t aMin, int64_t aMax) {
    const int64_t value = std::clamp(aValue, aMin, aMax);
    if (value != aValue)
      Warn(QStringLiteral("%1 %2 is outside %3 to %4; written as %5")
               .arg(FontInfoKeyName(aKey)).arg(aValue).arg(aMin).arg(aMax).arg(value));
    add(aKey, value);
  };
  // Bits outside aAllowed are reported in hexadecimal and cleared. For head flags of 0x8001 and
  // the mask 0x7FFF, bit 0 is written and the warning names 0x8000.
  const auto masked = [&](K aKey, uint32_t aValue, uint32_t aAllowed) {
    if (aValue & ~aAllowed)
      Warn(QStringLiteral("%1: bits 0x%2 cannot be written and are left out")
               .arg(FontInfoKeyName(aKey), QString::number(aValue & ~aAllowed, 16).toUpper()));
    list.AddBitNumbers(aKey, aValue & aAllowed);
  };

  addText(K::kfi_familyName, g.fFontName);
  addText(K::kfi_styleName, instance.StyleName);
  // Writes two keys and also sets fLegacySubfamily for the name records further down.
  AddStyleMap(list);
  add(K::kfi_versionMajor, g.fFontRevision.Major);
  add(K::kfi_versionMinor, FixedMinorToDecimal(g.fFontRevision));
  addText(K::kfi_copyright, g.fNameCopyright);
  addText(K::kfi_trademark, g.fNameTrademark);
  clamped(K::kfi_unitsPerEm, g.fUnitsPerEm, 0, 16384);
  add(K::kfi_descender, v.TypoDescender);
  add(K::kfi_xHeight, v.xHeight);
  add(K::kfi_capHeight, v.CapHeight);
  add(K::kfi_ascender, v.TypoAscender);
  list.AddPair(K::kfi_italicAngle, e.ItalicAngle);
  if (fLayer->IsMaster()) list.AddPair(K::kfi_note, fLayer->AsMaster()->Note());

  if (!fCopy->GaspRanges().IsEmpty()) {
    TGaspRanges ranges;
    // ProcessMetrics works on a local copy, so the ranges in fCopy stay as they are.
    ranges.Assign(fCopy->GaspRanges());
    ranges.ProcessMetrics(v);
    auto entry = std::make_unique<TUFOFontInfoGaspRangeRecords>();
    for (int i = 0; i < ranges.Count(); ++i) {
      const TGaspRange* range = ranges.Get(i);
      int32_t behavior = range->RangeGaspBehavior;
      // gasp defines behaviour bits 0 to 3. A value of 0x1F is written as 0xF with a warning.
      if (behavior & ~0xF) {
        Warn(QStringLiteral("gasp range %1: behaviour bits above 3 left out").arg(range->RangeMaxPPEM));
        behavior &= 0xF;
      }
      entry->Ranges.push_back({std::max(0, range->RangeMaxPPEM), behavior});
    }
    // UFO asks for these records in ascending order of size. The sort is stable, so ranges with
    // equal sizes keep their order, and a list already in order gives no warning.
    if (!std::is_sorted(entry->Ranges.begin(), entry->Ranges.end(),
                        [](const auto& a, const auto& b) { return a.MaxPPEM < b.MaxPPEM; })) {
      Warn(QStringLiteral("gasp ranges written in the order of their sizes"));
      std::stable_sort(entry->Ranges.begin(), entry->Ranges.end(),
                       [](const auto& a, const auto& b) { return a.MaxPPEM < b.MaxPPEM; });
    }
    entry->SetKeyFontInfo(K::kfi_openTypeGaspRangeRecords);
    list.Add(std::move(entry));
  }
  list.AddDateTime(K::kfi_openTypeHeadCreated, LongDateTimeToDateTime(g.fCreated));
  clamped(K::kfi_openTypeHeadLowestRecPPEM, g.fLowestRecPPEM, 0, 65535);
  masked(K::kfi_openTypeHeadFlags, uint32_t(g.fFlags), 0x7FFF);
  add(K::kfi_openTypeHheaAscender, e.Ascender);
  add(K::kfi_openTypeHheaDescender, e.Descender);
  add(K::kfi_openTypeHheaLineGap, e.LineGap);
  add(K::kfi_openTypeHheaCaretSlopeRise, v.CaretSlopeRise);
  add(K::kfi_openTypeHheaCaretSlopeRun, v.CaretSlopeRun);
  add(K::kfi_openTypeHheaCaretOffset, v.CaretOffset);
  addText(K::kfi_openTypeNameDesigner, g.fNameDesigner);
  addText(K::kfi_openTypeNameDesignerURL, g.fNameDesignerURL);
  addText(K::kfi_openTypeNameManufacturer, g.fNameVendor);
  addText(K::kfi_openTypeNameManufacturerURL, g.fNameVendorURL);
  addText(K::kfi_openTypeNameLicense, g.fNameLicense);
  addText(K::kfi_openTypeNameLicenseURL, g.fNameLicenseURL);
  addText(K::kfi_openTypeNameVersion, instance.NameVersion);
  addText(K::kfi_openTypeNameUniqueID, instance.NameUniqueFontID);
  addText(K::kfi_openTypeNameDescription, g.fNameDescription);
  addText(K::kfi_openTypeNamePreferredFamilyName, g.fFontName);
  addText(K::kfi_openTypeNamePreferredSubfamilyName, instance.StyleName);
  addText(K::kfi_openTypeNameCompatibleFullName, instance.NameCompatibleFull);
  addText(K::kfi_openTypeNameSampleText, g.fNameSample);
  addText(K::kfi_openTypeNameWWSFamilyName, instance.NameWWSFamily);
  addText(K::kfi_openTypeNameWWSSubfamilyName, instance.NameWWSSubfamily);
  {
    auto entry = std::make_unique<TUFOFontInfoNameRecords>();
    // Collects the names in other languages for the name IDs 0 to 25. Default names are skipped
    // here. A later name with the same ID and language replaces the text of the earlier one, so
    // each such pair has a single record.
    for (int32_t id = 0; id <= 25; ++id) {
      const TSingleNameList* names = fCopy->GetSingleNameListByNameID(id);
      if (!names) continue;
      for (int i = 0; i < names->Count(); ++i) {
        const TSingleName* name = names->Get(i);
        if (name->IsDefault()) continue;
        auto same = std::find_if(entry->Records.begin(), entry->Records.end(), [&](const TUFONameRecord& r) {
          return r.NameID == id && r.LanguageID == name->Language;
        });
        if (same != entry->Records.end())
          same->Text = name->Value;
        else
          entry->Records.push_back({id, name->Language, name->Value});
      }
    }
    // A name ID 2 record already collected for the default language wins over the legacy word from
    // AddStyleMap.
    if (!fLegacySubfamily.isEmpty() &&
        std::none_of(entry->Records.begin(), entry->Records.end(),
                     [](const TUFONameRecord& r) { return r.NameID == 2 && r.LanguageID == DefaultNameLanguage; }))
      entry->Records.push_back({2, DefaultNameLanguage, fLegacySubfamily});
    // Builds from a UFO make the full name of the typographic family and
    // subfamily: another one needs its record too.
    const QString full = SingleName(instance.NameFullFontName);
    // With family "Sans" and style "Bold", the full name "Sans Bold" needs no record, while
    // "Sans-Bold" gets one. As above, a record already present isn't replaced.
    if (!full.isEmpty() && full != SingleName(g.fFontName) + QLatin1Char(' ') + SingleName(instance.StyleName) &&
        std::none_of(entry->Records.begin(), entry->Records.end(),
                     [](const TUFONameRecord& r) { return r.NameID == 4 && r.LanguageID == DefaultNameLanguage; }))
      entry->Records.push_back({4, DefaultNameLanguage, full});
    if (!entry->Records.empty()) {
      entry->SetKeyFontInfo(K::kfi_openTypeNameRecords);
      list.Add(std::move(entry));
    }
  }
  clamped(K::kfi_openTypeOS2WidthClass, instance.WidthClass, 1, 9);
  clamped(K::kfi_openTypeOS2WeightClass, instance.WeightClass, 0, 1000);
  {
    // The bits a font export writes: bit 7 is the font's typo-metrics flag.
    uint32_t selection = uint32_t(instance.ExportedSelection(fCopy->IsSymbol(), fCopy->IsVariable())) & ~0x80u;
    // Bit 7 was cleared just before, so the font-wide flag alone decides it, whatever the
    // instance's selection says.
    if (g.fUseTypoMetrics) selection |= 0x80;
    // 0x039E keeps bits 1 to 4 and 7 to 9. Bits 0, 5 and 6 (italic, bold, regular) are not allowed
    // under this key, as the style map name already carries them.
    list.AddBitNumbers(K::kfi_openTypeOS2Selection, selection & 0x039E);
  }
  list.AddPair(K::kfi_openTypeOS2VendorID, TagToString(g.fVendID));
  list.AddPanose(K::kfi_openTypeOS2Panose, instance.Panose);
  {
    // The class is the high byte and the subclass the low byte, so 0x0805 is class 8, subclass 5.
    // If either is out of range both become 0, since a subclass has a meaning only within its
    // class.
    const uint16_t familyClass = uint16_t(instance.FamilyClass);
    int32_t cls = familyClass >> 8;
    int32_t sub = familyClass & 0xFF;
    if (cls > 14 || sub > 15) {
      Warn(QStringLiteral("openTypeOS2FamilyClass %1 %2 is outside the classes 0 to 14 and subclasses 0 to 15; "
                          "written as no classification")
               .arg(int16_t(familyClass) / 256)
               .arg(int16_t(familyClass) % 256));
      cls = 0;
      sub = 0;
    }
    list.AddFamilyClass(K::kfi_openTypeOS2FamilyClass, cls, sub);
  }
  list.AddBitNumbers(K::kfi_openTypeOS2UnicodeRanges, g.fUnicodeRange1, g.fUnicodeRange2, g.fUnicodeRange3,
                     g.fUnicodeRange4);
  // Code pages fill two 32-bit words, so the other two of the four arguments are zero.
  list.AddBitNumbers(K::kfi_openTypeOS2CodePageRanges, g.fCodePageRange1, g.fCodePageRange2, 0, 0);
  add(K::kfi_openTypeOS2TypoAscender, v.TypoAscender);
  add(K::kfi_openTypeOS2TypoDescender, v.TypoDescender);
  add(K::kfi_openTypeOS2TypoLineGap, v.TypoLineGap);
  clamped(K::kfi_openTypeOS2WinAscent, v.WinAscent, 0, 65535);
  // The document keeps this depth as a negative coordinate while OS/2 wants a positive distance:
  // -250 is written as 250. A value above the baseline turns negative here and is clamped to 0.
  // The negation is done in 64 bits, so it can't overflow.
  clamped(K::kfi_openTypeOS2WinDescent, -int64_t(v.WinDescent), 0, 65535);
  masked(K::kfi_openTypeOS2Type, uint32_t(g.fFontEmbedding), 0x030F);
  add(K::kfi_openTypeOS2SubscriptXSize, v.SubscriptXSize);
  add(K::kfi_openTypeOS2SubscriptYSize, v.SubscriptYSize);
  add(K::kfi_openTypeOS2SubscriptXOffset, v.SubscriptXOffset);
  add(K::kfi_openTypeOS2SubscriptYOffset, v.SubscriptYOffset);
  add(K::kfi_openTypeOS2SuperscriptXSize, v.SuperscriptXSize);
  add(K::kfi_openTypeOS2SuperscriptYSize, v.SuperscriptYSize);
  add(K::kfi_openTypeOS2SuperscriptXOffset, v.SuperscriptXOffset);
  add(K::kfi_openTypeOS2SuperscriptYOffset, v.SuperscriptYOffset);
  add(K::kfi_openTypeOS2StrikeoutSize, v.StrikeoutSize);
  add(K::kfi_openTypeOS2StrikeoutPosition, v.StrikeoutPosition);
  // Without vertical metrics in the font these keys are left out altogether, so the UFO doesn't
  // ask for a vhea table.
  if (fCopy->IncludesVertical()) {
    add(K::kfi_openTypeVheaVertTypoAscender, v.VertTypoAscender);
    add(K::kfi_openTypeVheaVertTypoDescender, v.VertTypoDescender);
    add(K::kfi_openTypeVheaVertTypoLineGap, v.VertTypoLineGap);
    add(K::kfi_openTypeVheaCaretSlopeRise, v.VertCaretSlopeRise);
    add(K::kfi_openTypeVheaCaretSlopeRun, v.VertCaretSlopeRun);
    add(K::kfi_openTypeVheaCaretOffset, v.VertCaretOffset);
  }
  addText(K::kfi_postscriptFontName, instance.NamePostScript);
  addText(K::kfi_postscriptFullName, instance.NameFullFontName);
  add(K::kfi_postscriptUnderlineThickness, v.UnderlineThickness);
  add(K::kfi_postscriptUnderlinePosition, v.UnderlinePosition);

  TAlignmentMetricsFont& alignment = fCopy->AlignmentMetrics();
  const TAlignmentBlueResult blues = alignment.ExportBlueValues(fLayer);
  // PostScript allows 7 blue zones and 5 other zones.
  const auto zones = [&](K aKey, QVector<int32_t> aValues, int aMax) {
    if (aValues.size() % 2) aValues.removeLast();
    if (aValues.size() > aMax) {
      Warn(QStringLiteral("%1: only the first %2 values are written").arg(FontInfoKeyName(aKey)).arg(aMax));
      aValues.resize(aMax);
    }
    if (!aValues.isEmpty()) list.AddIntegers(aKey, aValues);
  };
  zones(K::kfi_postscriptBlueValues, blues.BlueValues, 14);
  zones(K::kfi_postscriptOtherBlues, blues.OtherBlues, 10);
  const QVector<double> snapH = GetStemSnapValues(true);
  if (!snapH.isEmpty()) list.AddNumbers(K::kfi_postscriptStemSnapH, snapH);
  const QVector<double> snapV = GetStemSnapValues(false);
  if (!snapV.isEmpty()) list.AddNumbers(K::kfi_postscriptStemSnapV, snapV);
  // 1, 7 and 0.039625 are the PostScript defaults for these three values. A missing key means the
  // same, so just a differing value is written.
  if (alignment.BlueFuzz != 1) add(K::kfi_postscriptBlueFuzz, alignment.BlueFuzz);
  if (alignment.BlueShift != 7) add(K::kfi_postscriptBlueShift, alignment.BlueShift);
  if (alignment.BlueScale != 0.039625) list.AddPair(K::kfi_postscriptBlueScale, alignment.BlueScale);

  SavePlist(list, QStringLiteral("fontinfo.plist"));
}

// ---------------------------------------------------------------------------
// Glyph file names, contents.plist, .glif files, layercontents.plist

QString TUFOExporter::MakeUniqueFileName(QSet<QString>& aTakenLower, const QString& aName) {
  if (!aTakenLower.contains(aName.toLower())) {
    aTakenLower.insert(aName.toLower());
    return aName;
  }
  // 235 characters, 15 digits and the 5 of ".glif" come to 255, the usual limit for a file name.
  qsizetype cut = std::min<qsizetype>(aName.size(), 235);
  // A cut between the two halves of a surrogate pair would leave half a character in the name, so
  // the cut moves one unit back.
  if (cut > 0 && cut < aName.size() && aName[cut - 1].isHighSurrogate()) --cut;
  const QString base = aName.left(cut);
  // Ends because the set is finite while the numbers go on. The digits are added to the shortened
  // base, so the length stays within the limit for up to 15 digits.
  for (int64_t n = 1;; ++n) {
    const QString candidate = base + QString::number(n).rightJustified(15, QLatin1Char('0'));
    if (!aTakenLower.contains(candidate.toLower())) {
      aTakenLower.insert(candidate.toLower());
      return candidate;
    }
  }
}

// File names are given out in document order, so of two clashing glyphs the earlier one keeps the
// plain name. The sort comes after that and changes only the order in which glyphs are written,
// not their file names.
void TUFOExporter::PrepareGlyphFileNames() {
  if (Aborting()) return;
  DoProgress(QStringLiteral("Preparing glyph file names"), 22);
  fGlyphFiles.clear();
  QSet<QString> taken;
  for (TGlyphContainer* glyph : *fCopy) {
    QString safe = MakeSafeFileName(glyph->Name());
    // A name of which nothing is left still needs a file, so it becomes "_"; further ones get
    // numbers from MakeUniqueFileName.
    if (safe.isEmpty()) safe = QStringLiteral("_");
    fGlyphFiles.push_back({MakeUniqueFileName(taken, safe), glyph});
  }
  std::stable_sort(fGlyphFiles.begin(), fGlyphFiles.end(),
                   [](const TGlyphFile& a, const TGlyphFile& b) { return a.Glyph->Name() < b.Glyph->Name(); });
}

void TUFOExporter::ExportContents() {
  if (Aborting()) return;
  DoProgress(QStringLiteral("Exporting glyph contents"), 28);
  QStringList lines;
  // FileName is stored without its extension. The ".glif" added here must match the one added in
  // ExportGlyphs and RemoveStaleGlyphFiles, or the contents would name files that don't exist.
  for (const TGlyphFile& file : fGlyphFiles) {
    lines << QStringLiteral("  <key>%1</key>").arg(Esc(file.Glyph->Name()));
    lines << QStringLiteral("  <string>%1.glif</string>").arg(Esc(file.FileName));
  }
  SavePlist(lines, QStringLiteral("glyphs/contents.plist"));
}

void TUFOExporter::ExportGlyphs() {
  if (Aborting()) return;
  DoProgress(QStringLiteral("Exporting glyph outlines"), 35);
  const int n = int(fGlyphFiles.size());
  for (int i = 0; i < n; ++i) {
    // Stopping here leaves part of the glyphs unwritten; ExportCopy checks for the abort again
    // before it commits.
    if (Aborting()) return;
    DoProgressRange(35, 85, i, n);
    ExportGlyph(*fGlyphFiles[size_t(i)].Glyph, fGlyphFiles[size_t(i)].FileName + QStringLiteral(".glif"));
  }
  RemoveStaleGlyphFiles();
}

// Works in the staging folder, because Path leads there during an export. Removes glyph files that
// fGlyphFiles doesn't list, so the folder and contents.plist agree.
void TUFOExporter::RemoveStaleGlyphFiles() {
  QSet<QString> written;
  for (const TGlyphFile& file : fGlyphFiles) written.insert(file.FileName + QStringLiteral(".glif"));
  const QDir glyphs(Path(QStringLiteral("glyphs")));
  for (const QString& name : glyphs.entryList({QStringLiteral("*.glif")}, QDir::Files))
    if (!written.contains(name)) RemoveStale(glyphs.filePath(name));
}

// Builds one .glif file in memory and saves it as a whole. The helpers append their elements to
// the same list, so their order here is the order in the file. ExportGlyphAnchors and
// ExportGlyphOutline also record state that ExportLib needs later.
void TUFOExporter::ExportGlyph(TGlyphContainer& aGlyph, const QString& aFileName) {
  // instance owns the layer, and the reference taken from it below is valid only as long as
  // instance lives. A glyph without a usable layer stops the whole export.
  const std::unique_ptr<IMemberGlyph::TOutlineLayer> instance = aGlyph.InstanceNeededEx(fLayer);
  auto* layerInstance = dynamic_cast<TLayerInstance*>(instance.get());
  if (!layerInstance) RaiseError(QStringLiteral("The glyph \"%1\" has no layer to export.").arg(aGlyph.Name()));
  TGlyphLayerNew& layer = layerInstance->Layer();
  QStringList lines;
  lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  lines << QStringLiteral("<glyph name=\"%1\" format=\"2\">").arg(Esc(aGlyph.Name()));
  QString advance = QStringLiteral("width=\"%1\"").arg(layer.Metrics().IntValueAW());
  // A height is written only for a font with vertical metrics and a value other than 0; a missing
  // height reads as 0 in a UFO.
  if (fCopy->IncludesVertical() && layer.Metrics().IntValueAH() != 0)
    advance += QStringLiteral(" height=\"%1\"").arg(layer.Metrics().IntValueAH());
  lines << QStringLiteral("  <advance %1/>").arg(advance);
  // Hex numbers are padded to at least four digits and never cut: 0x41 gives "0041" and 0x1F600
  // gives "1F600".
  for (int64_t code : aGlyph.CodePoints())
    lines << QStringLiteral("  <unicode hex=\"%1\"/>").arg(QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
  ExportGlyphAnchors(lines, aGlyph);
  ExportGlyphOutline(lines, layer);
  ExportGlyphLib(lines, layer);
  lines << QStringLiteral("</glyph>");
  SaveLines(lines, Path(QStringLiteral("glyphs/") + aFileName));
}

// Writes each anchor twice: as an element of the glyph, and as a line in fAnchorLines, from which
// KeptLayout builds its digest. A glyph without anchor sets adds nothing to either.
void TUFOExporter::ExportGlyphAnchors(QStringList& aLines, TGlyphContainer& aGlyph) {
  TVarAnchorSetList* sets = nullptr;
  if (!fCopy->FeatureSet().Anchors().FindByGlyph(&aGlyph, sets) || !sets) return;
  const bool ligature = aGlyph.OTTypeUsed() == TGlyphOpenTypeType::gotLigature;
  for (int32_t s = 0; s < sets->Count(); ++s) {
    TVarAnchorSet* set = sets->Items(s);
    if (!set || !set->AnchorClass) continue;
    const std::unique_ptr<TVarAnchorLayerInstance> anchors = set->AnchorsLayers().InstanceNeededEx(fLayer);
    if (!anchors) continue;
    // A ligature's components, every caret, and every slot of a glyph of
    // another class that holds several (a class a UFO's categories left
    // out): no anchor is dropped.
    const bool caret = !set->Mark && set->AnchorClass->Name() == kCaretAnchorClassName;
    const int32_t held = anchors->Anchors().Count();
    // A mark has one attachment point per class. A ligature is read up to the slots in use, and
    // carets and other glyphs up to the slots held. So a mark of class "top" gives "_top", a base
    // with one anchor "top", and a ligature with two components "top_1" and "top_2".
    const int32_t count = set->Mark ? 1 : (ligature && !caret) ? set->UsedAnchorCount() : held;
    const bool numbered = !set->Mark && (ligature || caret || held > 1);
    for (int32_t i = 0; i < count; ++i) {
      const TOTGPOSAnchor* anchor = anchors->ValidAnchor(i);
      // An empty slot is skipped, but the number comes from the slot and not from a counter: with
      // the second of three missing, the names are "top_1" and "top_3", and each anchor stays with
      // its component.
      if (!anchor) continue;
      // Named as ufo2ft reads them: "_" before a mark's class, components
      // and carets numbered from 1 ("top_2", "caret_1").
      QString name = PortableAnchorClassName(set->AnchorClass->Name());
      if (set->Mark)
        name.prepend(QLatin1Char('_'));
      else if (numbered)
        name += QStringLiteral("_%1").arg(i + 1);
      fAnchorLines << LayoutAnchorLine(aGlyph.Name(), name, anchor->XCoord, anchor->YCoord);
      aLines << QStringLiteral("  <anchor x=\"%1\" y=\"%2\" name=\"%3\"/>")
                    .arg(anchor->XCoord)
                    .arg(anchor->YCoord)
                    .arg(Esc(name));
    }
  }
}

// A glyph without elements gets no outline element. Components whose glyph is missing are left
// out; ExportGlyphLib uses the same test, so its flags match the components written here one to
// one.
void TUFOExporter::ExportGlyphOutline(QStringList& aLines, TGlyphLayerNew& aLayer) {
  TOutlineElements& elements = aLayer.Outline().Elements();
  if (elements.Count() == 0) return;
  aLines << QStringLiteral("  <outline>");
  for (int i = 0; i < elements.Count(); ++i) {
    TOutlineElement* element = elements[i];
    if (const TOutlineComponent* component = element->AsComponent(); component && !component->Component().Glyph()) {
      Warn(QStringLiteral("%1: a component without its glyph is left out").arg(aLayer.Glyph()->Name()));
      continue;
    }
    // Notes which kinds of curve the font holds, for the curve type in lib.plist. Empty contours
    // are skipped first, so they neither reach the file nor count as a kind.
    if (const TOutlinePath* path = element->AsPath()) {
      if (path->Contour().Count() == 0) continue;
      (path->Contour().BezierCurve() == TBezierCurve::bcQuadraticTTF ? fWroteQuadratic : fWroteCubic) = true;
    }
    element->ExportToUFO(aLines);
  }
  aLines << QStringLiteral("  </outline>");
}

// The colour is packed as alpha, red, green, blue from the highest byte down, while a UFO wants
// red, green, blue, alpha, each from 0 to 1. So 0xFFFF0000, opaque red, becomes 1,0,0,1.
QString TUFOExporter::MarkColorText(TAlphaColor aColor) {
  const auto part = [](uint32_t aByte) { return UFOGeneralNumber(double(aByte & 0xFF) / 255.0); };
  return QStringLiteral("%1,%2,%3,%4")
      .arg(part(aColor >> 16), part(aColor >> 8), part(aColor), part(aColor >> 24));
}

// Gathers four optional entries first and writes the lib element only if at least one exists, so
// most plain glyphs need no lib. A colour set on the layer goes before the glyph's own.
void TUFOExporter::ExportGlyphLib(QStringList& aLines, TGlyphLayerNew& aLayer) {
  QString color;
  if (aLayer.TagObject().Available())
    color = MarkColorText(aLayer.TagObject().TagColor());
  else if (TGlyphContainer* glyph = AsGlyphContainer(aLayer.Glyph()); glyph && glyph->TagObject().Available())
    color = MarkColorText(glyph->TagObject().TagColor());
  QString origin;
  // A glyph without a vertical origin has the typo ascender's, as ufo2ft
  // and the import read it.
  const double offset = aLayer.Metrics().VerticalOffset();
  // Must be the same typo ascender that ExportFontInfo writes, as a reader falls back on that one
  // when the origin is left out.
  const double typoAscender = fMetrics ? fMetrics->Metrics().TypoAscender : 0;
  if (fCopy->IncludesVertical() && std::fabs(offset - typoAscender) > 1e-4) origin = PlistNumber(offset);
  // One entry per component the outline writes, so the import can match them.
  QStringList flags;
  // The array is written if at least one component states its flags, and then holds an entry for
  // every component, including the negative ones. Leaving those out would shift the later entries
  // to the wrong component.
  bool stated = false;
  for (const TOutlineElement* element : aLayer.Outline().Elements())
    if (const TOutlineComponent* component = element->AsComponent(); component && component->Component().Glyph()) {
      const int32_t entry = ComponentFlagsEntry(component->Component());
      stated = stated || entry >= 0;
      flags << QStringLiteral("        <integer>%1</integer>").arg(entry);
    }
  // A side bearing the opened font gave apart from the glyph's xMin: a UFO
  // places a glyph by its outline alone, so it goes in the lib for the
  // program's own reader, beside the xMin it belongs with.
  QStringList sideBearing;
  if (const TGlyphContainer* glyph = AsGlyphContainer(aLayer.Glyph())) {
    const QHash<QString, TKeptSideBearing>& kept = fCopy->SourceFacts().SideBearings;
    if (const auto found = kept.constFind(glyph->Name()); found != kept.constEnd())
      sideBearing << QStringLiteral("        <integer>%1</integer>").arg(found->LSB)
                  << QStringLiteral("        <integer>%1</integer>").arg(found->XMin);
  }
  if (color.isEmpty() && origin.isEmpty() && !stated && sideBearing.isEmpty()) return;
  aLines << QStringLiteral("  <lib>") << QStringLiteral("    <dict>");
  if (!sideBearing.isEmpty())
    aLines << QStringLiteral("      <key>%1</key>").arg(QLatin1String(kSideBearingLibKey)) << QStringLiteral("      <array>")
           << sideBearing << QStringLiteral("      </array>");
  if (stated)
    aLines << QStringLiteral("      <key>%1</key>").arg(QLatin1String(kComponentFlagsLibKey))
           << QStringLiteral("      <array>") << flags << QStringLiteral("      </array>");
  if (!color.isEmpty())
    aLines << QStringLiteral("      <key>public.markColor</key>") << QStringLiteral("      <string>%1</string>").arg(color);
  if (!origin.isEmpty())
    aLines << QStringLiteral("      <key>public.verticalOrigin</key>") << QStringLiteral("      %1").arg(origin);
  aLines << QStringLiteral("    </dict>") << QStringLiteral("  </lib>");
}

void TUFOExporter::ExportLayerContents() {
  if (Aborting()) return;
  DoProgress(QStringLiteral("Exporting layer contents"), 89);
  // The lines hold one pair of layer name and folder as an inner array; the "array" passed as root
  // adds the outer one.
  SavePlist({QStringLiteral("  <array>"), QStringLiteral("    <string>public.default</string>"),
             QStringLiteral("    <string>glyphs</string>"), QStringLiteral("  </array>")},
            QStringLiteral("layercontents.plist"), QStringLiteral("array"));
}

// ---------------------------------------------------------------------------
// lib.plist, features.fea, groups.plist and kerning.plist

void TUFOExporter::ExportLib() {
  if (Aborting()) return;
  DoProgress(QStringLiteral("Exporting lib"), 85);
  TUFOFontInfoList list;
  QStringList order, skipped;
  // Keeps the document's glyph order and not the sorted one of contents.plist, since this list
  // defines glyph indexes and the kept layout names glyphs by index.
  for (TGlyphContainer* glyph : *fCopy) {
    order << glyph->Name();
    const TGlyphExportOptions options = glyph->ExportOptions();
    // A glyph counts as skipped when its options include neither all exports nor the desktop one.
    if (!options.Contains(TGlyphExportOption::eoAll) && !options.Contains(TGlyphExportOption::eoDesktop))
      skipped << glyph->Name();
  }
  auto glyphOrder = std::make_unique<TUFOFontInfoStrings>(order);
  glyphOrder->Key = QStringLiteral("public.glyphOrder");
  list.Add(std::move(glyphOrder));
  const TGlobalMetrics& g = fCopy->GlobalMetrics();
  // Both language lists are needed; with one of them blank the key is left out.
  if (!Trim(g.fDataDlng).isEmpty() && !Trim(g.fDataSlng).isEmpty()) {
    auto meta = std::make_unique<TUFOLibMeta>(g.fDataDlng, g.fDataSlng);
    meta->Key = QStringLiteral("public.openTypeMeta");
    list.Add(std::move(meta));
  }
  if (!skipped.isEmpty()) {
    auto skip = std::make_unique<TUFOFontInfoStrings>(skipped);
    skip->Key = QStringLiteral("public.skipExportGlyphs");
    list.Add(std::move(skip));
  }
  const TUniVarSequences& sequences = fCopy->UniVarSequences();
  if (sequences.Count() > 0) {
    auto uvs = std::make_unique<TUFOLibUnicodeVariationSequences>();
    for (int32_t i = 0; i < sequences.Count(); ++i) {
      const TUniVarSequence* s = sequences.Get(i);
      // A sequence without a glyph has no name to write. If none is left, the key isn't added
      // either.
      if (s->Glyph) uvs->Entries.push_back({s->Base, s->Selector, s->Glyph->Name()});
    }
    uvs->Key = QStringLiteral("public.unicodeVariationSequences");
    if (!uvs->Entries.empty()) list.Add(std::move(uvs));
  }
  // Stated only when each contour written was quadratic. Cubic contours, a mix of both or a font
  // without contours leave the key out.
  if (fWroteQuadratic && !fWroteCubic) {
    auto curves = std::make_unique<TUFOFontInfoString>(QStringLiteral("quadratic"));
    curves->Key = QLatin1String(kCurveTypeLibKey);
    list.Add(std::move(curves));
  }
  {
    // macStyle as a font export writes it into head.
    const TVarInstance& instance = fCopy->GetDefaultVarInstance();
    uint16_t macStyle = instance.MacStyle;
    // Flags stated by the font are kept as stored. Otherwise they are derived, and each pair moves
    // one fsSelection bit to its macStyle bit: 0x21, bold and italic, gives 3.
    if (!instance.StyleFlagsStated) {
      const int32_t selection = instance.ExportedSelection(fCopy->IsSymbol(), fCopy->IsVariable());
      // Bold, italic, underline and outline from fsSelection.
      macStyle = 0;
      for (const auto& [from, to] : {std::pair{5, 0}, std::pair{0, 1}, std::pair{1, 2}, std::pair{3, 3}})
        if (selection & (1 << from)) macStyle |= uint16_t(1 << to);
    }
    list.Add(std::make_unique<TUFOLibHead>(g.fModified, g.fFontRevision.Value(), macStyle));
  }
  // Null means that no layout was kept, and then no key is written. The digest gets the same glyph
  // order as public.glyphOrder above.
  if (std::unique_ptr<TUFOLibKeptLayout> layout = KeptLayout(order)) {
    layout->Key = QLatin1String(kKeptLayoutLibKey);
    list.Add(std::move(layout));
  }
  // Colour glyphs (the COLR and CPAL tables) in the keys ufo2ft builds them from.
  const TPalettesList& palettes = fCopy->Palettes();
  auto layers = std::make_unique<TUFOLibColorLayers>();
  for (TGlyphContainer* glyph : *fCopy) {
    if (glyph->ColorGlyphs().IsEmpty()) continue;
    std::vector<TUFOLibColorLayers::TLayer> stack;
    // Layers without a glyph are skipped, and a colour glyph left with none gets no entry.
    for (const TColorGlyph& layer : glyph->ColorGlyphs())
      if (layer.fGlyph) stack.push_back({layer.fGlyph->Name(), layer.fPaletteEntryIndex});
    if (!stack.empty()) layers->Glyphs.emplace_back(glyph->Name(), std::move(stack));
  }
  // Layers name their colours by index into a palette, so layers and palettes are written together
  // or not at all.
  if (!layers->Glyphs.empty() && !palettes.IsEmpty()) {
    auto colors = std::make_unique<TUFOLibColorPalettes>();
    for (int i = 0; i < palettes.Count(); ++i) {
      std::vector<uint32_t> palette;
      for (int c = 0; c < palettes[i]->Count(); ++c) palette.push_back(palettes[i]->Items(c));
      colors->Palettes.push_back(std::move(palette));
    }
    colors->Key = QStringLiteral("com.github.googlei18n.ufo2ft.colorPalettes");
    list.Add(std::move(colors));
    layers->Key = QStringLiteral("com.github.googlei18n.ufo2ft.colorLayers");
    list.Add(std::move(layers));
  }
  SavePlist(list, QStringLiteral("lib.plist"));
}

// Packs the binary layout from ExportFeatures together with a digest of the text files, glyph
// order and anchors that describe the same layout. The digest ties the stream to that text: it no
// longer fits once the text is edited. Returns null when nothing was kept.
std::unique_ptr<TUFOLibKeptLayout> TUFOExporter::KeptLayout(const QStringList& aGlyphOrder) {
  if (fKeptLayout.isEmpty()) return nullptr;
  // Reads the files back from the staging folder, so they must have been written already. A file
  // that can't be opened counts as empty, which is the normal case when ExportGroupsAndKerning
  // wrote no kerning files.
  const auto written = [this](const char* aName) {
    QFile file(Path(QLatin1String(aName)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  auto layout = std::make_unique<TUFOLibKeptLayout>();
  layout->Digest = LayoutSourceDigest(
      {written("features.fea"), written("groups.plist"), written("kerning.plist"), aGlyphOrder, fAnchorLines});
  layout->FeatureSet = fKeptLayout;
  layout->SideData = fKeptLayoutSide;
  return layout;
}

// Saves the complete layout as a stream first, then cleans up the feature set and turns it into
// feature text. The kerning files come last and are built from the cleaned lookups, the same ones
// the text was made from.
void TUFOExporter::ExportFeatures() {
  if (Aborting()) return;
  DoProgress(QStringLiteral("Exporting OpenType features"), 90);
  TOpenTypeFeatureSet& features = fCopy->FeatureSet();
  // Kept as it stands: the clean-up below drops what no lookup uses, which
  // the font's own export keeps (mark attachment classes, for one). The
  // stream names glyphs by index: those of the glyph order written.
  fKeptLayout.clear();
  fKeptLayoutSide.clear();
  // GDEF's attachment points have no place in a feature file either.
  const bool attachPoints =
      std::any_of(fCopy->begin(), fCopy->end(), [](const TGlyphContainer* aGlyph) { return !aGlyph->AttachPoints().empty(); });
  if (KeepLayout && (features.Lookups().Count() > 0 || features.AttachClasses().Count() > 0 || attachPoints)) {
    // The stream refers to glyphs by index, and glyphs may have been removed since the indexes
    // were set, so they are renewed before saving.
    fCopy->UpdateIndexes();
    TMemoryStream kept;
    features.SaveToProjectStreamEx(kept);
    // Cut to the stream's size, so that no unused end of the buffer gets into the data.
    fKeptLayout = kept.Bytes().left(qsizetype(kept.Size()));
    TMemoryStream side;
    fontsidedata::SaveLayoutToStream(*fCopy, side);
    fKeptLayoutSide = side.Bytes().left(qsizetype(side.Size()));
  }
  features.CleanUp();
  QString warnings;
  const QString text =
      TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &features, fCopy->GetDisplayName(),
                                               fCopy->GlobalMetrics().fNameCopyright.DefaultName(), nullptr, &warnings);
  for (const QString& line : warnings.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
    Warn(line);
  // "\r\n" stands first in the pattern, so such a line end counts once and not as two. SaveLines
  // then adds its own line ends.
  QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  SaveLines(lines, Path(QStringLiteral("features.fea")));
  ExportGroupsAndKerning();
}

// "A", "kern1.A" and "public.kern1.A" all become "public.kern1.A", the prefix UFO 3 requires for
// first-side groups. Different class names can therefore end up alike, which TKernSide::Add
// resolves.
QString TUFOExporter::Kern1GroupName(const QString& aName) {
  if (aName.startsWith(QLatin1String("public.kern1."))) return aName;
  if (aName.startsWith(QLatin1String("kern1."))) return QStringLiteral("public.") + aName;
  return QStringLiteral("public.kern1.") + aName;
}

// The same for the second side. Only its own prefix is recognised: "public.kern1.A" becomes
// "public.kern2.public.kern1.A".
QString TUFOExporter::Kern2GroupName(const QString& aName) {
  if (aName.startsWith(QLatin1String("public.kern2."))) return aName;
  if (aName.startsWith(QLatin1String("kern2."))) return QStringLiteral("public.") + aName;
  return QStringLiteral("public.kern2.") + aName;
}

namespace {

// The kerning classes of one side, each glyph set once, with group names
// that are unique in the file.
struct TKernSide {
  struct TGroup {
    QString Name;
    const TGlyphClass* Class;
  };
  std::vector<TGroup> Groups;
  QHash<const TGlyphClass*, int> IndexOf;
  QSet<QString> Names;

  // Compares glyph by glyph in order, so two classes are the same only if their glyphs also stand
  // in the same order.
  static bool SameGlyphs(const TGlyphClass* a, const TGlyphClass* b) {
    if (a->GlyphCount() != b->GlyphCount()) return false;
    for (int32_t i = 0; i < a->GlyphCount(); ++i)
      if (a->Glyph(i) != b->Glyph(i)) return false;
    return true;
  }

  // Returns the index of the group for aClass, adding one if needed. A known pointer is found
  // directly, and a class with the same glyphs joins the existing group under its name. Indexes
  // stay valid, as groups are only ever added at the end.
  int Add(const TGlyphClass* aClass, QString (*aGroupName)(const QString&)) {
    if (auto it = IndexOf.find(aClass); it != IndexOf.end()) return *it;
    for (size_t i = 0; i < Groups.size(); ++i)
      if (SameGlyphs(Groups[i].Class, aClass)) {
        IndexOf.insert(aClass, int(i));
        return int(i);
      }
    QString base = aClass->Name();
    // A class without a name takes that of its first glyph.
    if (Trim(base).isEmpty() && aClass->GlyphCount() > 0) base = aClass->Glyph(0)->Name();
    QString name = aGroupName(base);
    // The number is added to the base and the prefix put on again: a second "A" becomes
    // "public.kern1.A.1", a third "public.kern1.A.2".
    for (int n = 1; Names.contains(name); ++n) name = aGroupName(base + QStringLiteral(".%1").arg(n));
    Names.insert(name);
    Groups.push_back({name, aClass});
    IndexOf.insert(aClass, int(Groups.size() - 1));
    return int(Groups.size() - 1);
  }

  // The first glyph that sits in two groups, or null.
  const TGlyphContainer* Overlap() const {
    // UFO allows a glyph in only one kerning group per side, so a hit here means the classes can't
    // be written as groups.
    QSet<const TGlyphContainer*> seen;
    for (const TGroup& group : Groups)
      for (int32_t i = 0; i < group.Class->GlyphCount(); ++i) {
        const TGlyphContainer* glyph = AsGlyphContainer(group.Class->Glyph(i));
        if (seen.contains(glyph)) return glyph;
        seen.insert(glyph);
      }
    return nullptr;
  }
};

}  // namespace

// Writes groups.plist and kerning.plist only if they can say exactly what the font's pair kerning
// says; otherwise the kerning stays in features.fea alone. All checks come before the first write,
// so the two files are present together or not at all.
void TUFOExporter::ExportGroupsAndKerning() {
  if (Aborting()) return;
  const QString groupsPath = Path(QStringLiteral("groups.plist"));
  const QString kerningPath = Path(QStringLiteral("kerning.plist"));
  // Clears both files from the staging folder and ends the method through "return none()".
  const auto none = [&] {
    RemoveStale(groupsPath);
    RemoveStale(kerningPath);
  };
  TFeatureSetLookupList& lookups = fCopy->FeatureSet().Lookups();
  TGPOSPairLookup* kerning = nullptr;
  int count = 0;
  for (int32_t i = 0; i < lookups.Count(); ++i)
    if (auto* pair = dynamic_cast<TGPOSPairLookup*>(lookups.Items(i))) {
      kerning = pair;
      ++count;
    }
  // kerning.plist has one flat table, so it can't show several pair lookups or their order.
  // Without any, there is nothing to write.
  if (count != 1) return none();
  std::vector<TGPOSPairLookupSub*> subs;
  for (int32_t i = 0; i < kerning->SubTables().Count(); ++i) {
    auto* sub = dynamic_cast<TGPOSPairLookupSub*>(kerning->SubTables().Items(i));
    if (!sub) continue;
    // Empty subtables are skipped before the format check, so their value format can't rule out
    // the files.
    if (sub->GetEmpty()) continue;
    const uint16_t format = sub->GetValueFormatsLeft();
    // 0x0004 is an advance alone and 0x0005 a placement with an advance. Any other format, or a
    // value on the second glyph, has no place in kerning.plist.
    if ((format != 0x0004 && format != 0x0005) || sub->GetValueFormatsRight() != 0) return none();
    // A placement only as kerning.plist gives it back: equal to the advance,
    // in a right-to-left pair.
    if (format == 0x0005)
      for (int32_t i = 0; i < sub->Items().Count(); ++i) {
        const TGPOSPair* pair = sub->Items().Items(i);
        const TGPOSValueLayerMasterPrimary* value = pair->LayersFirst().DefaultMaster();
        if (!value || !pair->ClassFirst() || !pair->ClassSecond()) continue;
        const TOTGPOSValue& record = static_cast<const TGPOSValueLayerMaster*>(value)->Value();
        const bool rtl = RightToLeftKerningPair(*pair->ClassFirst(), *pair->ClassSecond());
        // With an advance of -40, a right-to-left pair must have a placement of -40 and any other
        // pair a placement of 0. One pair that differs keeps the whole kerning out of the files.
        if (record.XPlacement != (rtl ? record.XAdvance : 0)) return none();
      }
    subs.push_back(sub);
  }
  // All classes are collected before anything is written, since group names and overlaps are known
  // only once every pair has been seen.
  TKernSide left, right;
  for (TGPOSPairLookupSub* sub : subs)
    for (int32_t i = 0; i < sub->Items().Count(); ++i) {
      const TGPOSPair* pair = sub->Items().Items(i);
      if (!pair->ClassFirst() || !pair->ClassSecond() || pair->ClassFirst()->GlyphCount() == 0 ||
          pair->ClassSecond()->GlyphCount() == 0)
        continue;
      left.Add(pair->ClassFirst(), &Kern1GroupName);
      right.Add(pair->ClassSecond(), &Kern2GroupName);
    }
  const TGlyphContainer* overlapLeft = left.Overlap();
  const TGlyphContainer* overlapRight = right.Overlap();
  if (overlapLeft || overlapRight) {
    Warn(QStringLiteral("The glyph \"%1\" is in two kerning classes of one side; the kerning is written to "
                        "features.fea only")
             .arg((overlapLeft ? overlapLeft : overlapRight)->Name()));
    return none();
  }

  QStringList groups;
  for (const TKernSide* side : {&left, &right})
    for (const TKernSide::TGroup& group : side->Groups) {
      groups << QStringLiteral("  <key>%1</key>").arg(Esc(group.Name)) << QStringLiteral("  <array>");
      for (int32_t i = 0; i < group.Class->GlyphCount(); ++i)
        groups << QStringLiteral("    <string>%1</string>").arg(Esc(group.Class->Glyph(i)->Name()));
      groups << QStringLiteral("  </array>");
    }

  QStringList lines;
  // Walks all pairs once per first-side group, because the pairs of one group may be spread over
  // several subtables while kerning.plist needs them in a single dict.
  for (size_t l = 0; l < left.Groups.size(); ++l) {
    QStringList pairs;
    QSet<int> written;
    for (TGPOSPairLookupSub* sub : subs)
      for (int32_t i = 0; i < sub->Items().Count(); ++i) {
        const TGPOSPair* pair = sub->Items().Items(i);
        // A class can be missing from the index when its pairs were passed over above because one
        // side was empty. The lookup by group index also brings in pairs whose class is another
        // object with the same glyphs.
        if (!pair->ClassFirst() || !pair->ClassSecond() || !left.IndexOf.contains(pair->ClassFirst()) ||
            !right.IndexOf.contains(pair->ClassSecond()) || left.IndexOf.value(pair->ClassFirst()) != int(l))
          continue;
        // One value per second group: the first pair wins, as in the font.
        const int r = right.IndexOf.value(pair->ClassSecond());
        if (written.contains(r)) continue;
        // Marked before the value is read, so a pair without a value still holds its place. It is
        // written as 0, and a later pair for the same two groups can't take over.
        written.insert(r);
        const TGPOSValueLayerMasterPrimary* value = pair->LayersFirst().DefaultMaster();
        pairs << QStringLiteral("    <key>%1</key>").arg(Esc(right.Groups[size_t(r)].Name))
              << QStringLiteral("    %1").arg(PlistInteger(value ? static_cast<const TGPOSValueLayerMaster*>(value)->Value().XAdvance : 0));
      }
    if (pairs.isEmpty()) continue;
    lines << QStringLiteral("  <key>%1</key>").arg(Esc(left.Groups[l].Name)) << QStringLiteral("  <dict>") << pairs
          << QStringLiteral("  </dict>");
  }
  // Both are written even if no pair was found, as two empty dicts. Groups come from the same two
  // TKernSide objects as the pairs, so each name used in kerning.plist is defined in groups.plist.
  SavePlist(groups, QStringLiteral("groups.plist"));
  SavePlist(lines, QStringLiteral("kerning.plist"));
}

}  // namespace qm
