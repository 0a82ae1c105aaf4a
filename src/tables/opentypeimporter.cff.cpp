// The PostScript branch of the outline step: outlines and names from the
// 'CFF ' table, its Private DICT's hinting values into the font's zones and stems.
#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/utils.exceptionhandler.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "tables/cff.fontset.h"
#include "tables/cff.privatevalues.h"
#include "tables/cff2importer.h"
#include "tables/opentypeimporter.h"
#include "tables/tablecff.h"
#include "tables/tablecff2.h"
#include "tables/tablecmap.h"
#include "tables/tableotbase.h"
#include "tables/tablepost.h"

namespace qm {

namespace {

// Where the hinting values of the font come from: the entry itself, or for a
// CID-keyed font the Font DICT that FDSelect gives to the most glyphs (the
// lowest index on a tie).
const TCFFFontEntry& HintingEntry(const TCFFFontEntry& aEntry) {
  // A CID-keyed font without Font DICTs falls back to the entry itself, which also keeps the index
  // taken from the counts below valid.
  if (!aEntry.IsCIDFont || aEntry.FDArray.empty()) return aEntry;
  std::vector<int> counts(aEntry.FDArray.size(), 0);
  for (int32_t fd : aEntry.FDSelect)
    if (fd >= 0 && size_t(fd) < counts.size()) ++counts[size_t(fd)];
  // max_element returns the first of equal maxima: counts of 3, 7 and 7 pick Font DICT 1.
  const size_t best = size_t(std::max_element(counts.begin(), counts.end()) - counts.begin());
  return *aEntry.FDArray[best];
}

}  // namespace

// Keeps the font's CID keying in two places: the registry, ordering, supplement and Font DICTs go
// straight into the source facts, while each glyph's CID and Font DICT wait in fCIDs by glyph
// index. KeepSourceFacts files them under the glyph names at the end of the import, since the
// glyphs may be renamed before that.
void TOpenTypeImporter::KeepCIDKeying(const TCFFFontEntry& aFont, int32_t aGlyphs) {
  TSourceFontFacts& facts = fFontContainer.SourceFacts();
  facts.CIDKeyed = true;
  facts.Registry = aFont.Registry;
  facts.Ordering = aFont.Ordering;
  facts.Supplement = aFont.Supplement;
  facts.FontDicts.clear();
  for (const auto& fd : aFont.FDArray) {
    facts.FontDicts.push_back(TCIDFontDict{PrivateValuesOf(*fd), fd->Name});
  }
  // The charset names a CID-keyed font's glyphs "cid<CID>".
  fCIDs.assign(size_t(std::max(aGlyphs, 0)), TCIDOfGlyph{-1, 0});
  for (int32_t g = 0; g < aGlyphs; ++g) {
    const QString name = aFont.GetGlyphName(g);
    bool ok = false;
    const int32_t cid = name.startsWith(QLatin1String("cid")) ? name.mid(3).toInt(&ok) : -1;
    // "cid00123" gives CID 123. A name that does not parse gives -1, which KeepSourceFacts leaves
    // out, except for glyph 0, which is CID 0 in a CID-keyed font.
    fCIDs[size_t(g)].CID = ok ? cid : (g == 0 ? 0 : -1);
    const int32_t fd = aFont.FDSelect.value(g, 0);
    // A glyph that FDSelect does not cover, or that points past the Font DICTs, is put under Font
    // DICT 0.
    fCIDs[size_t(g)].FontDict = fd >= 0 && size_t(fd) < facts.FontDicts.size() ? fd : 0;
  }
}

TTableCFF* TOpenTypeImporter::GetFontTableCFF() const { return fFontTables.TableAs<TTableCFF>("CFF "); }
TTableCFF2* TOpenTypeImporter::GetFontTableCFF2() const { return fFontTables.TableAs<TTableCFF2>("CFF2"); }

void TOpenTypeImporter::RetrieveOutlinesFromCFFTable(const TImportStepTables& aStep) {
  TExceptionHandler::StoreInfo(QStringLiteral("RetrieveOutlines"), QStringLiteral("CFF"));
  TTableCmap* cmap = GetFontTableCmap();
  TTableCFF* cff = aStep.Take<TTableCFF>("CFF ");
  TTablePost* post = GetFontTablePost();
  // A font whose character map maps nothing has none left here: its
  // accented glyphs (seac) then find no parts by their codes.
  if (cff && post && GetFontTableHmtx()) {
    // An accented glyph names its base and accent by Adobe standard encoding codes, so these are
    // turned into glyph indexes here; -1 stands for no glyph.
    const TCFFStandardCodeToGlyph codeToGlyph = [cmap](int32_t aCode) {
      return cmap ? cmap->GetGlyphIndexFromAdobeStandardEncodingVector(aCode) : -1;
    };
    // One budget is shared by the whole loop, so the limits apply to the font's glyphs together
    // and do not start afresh for each glyph.
    TCFFFontBudget budget;
    budget.OperationLimit = CharStringBudget.OperationLimit;
    budget.PointLimit = CharStringBudget.PointLimit;
    fFontContainer.BeginUpdate();
    try {
      // The two counts can differ: with 500 glyphs in the document and 480 in the CFF table, the
      // last 20 get neither outline nor name here.
      const int32_t count = std::min<int32_t>(fFontContainer.Count(), cff->GetGlyphCount());
      for (int32_t i = 0; i < count; ++i) {
        TGlyphContainer* glyph = fFontContainer.Items(i);
        if (TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster()) {
          try {
            // A spent budget is thrown on and ends the import. Any other Exception costs just this
            // glyph: its half-read outline is cleared, a warning is added and the loop goes on to
            // name it.
            cff->GetGlyphOutlines(i, codeToGlyph, *layer, &budget);
          } catch (const ECFFFontBudgetSpent&) {
            throw;
          } catch (const Exception& e) {
            layer->Outline().Clear();
            TWarningCollector::AddFmt(QStringLiteral("Glyph %d could not be read and stays empty: %s"),
                                      {i, e.Message()});
          }
        }
        QString name = post->GetPostScriptName(i);
        // The 'post' name wins; the CFF name fills in where 'post' has none.
        if (name.isEmpty()) name = cff->GetGlyphName(i);
        glyph->SetName(name);
        // Covers the range from 20 to 100: in a font of 400 glyphs, the one at index 199 reports
        // 20 + 40 = 60.
        Progress(20 + RoundToInt(double(i + 1) / count * 80));  // ends at 100
      }
      if (const TCFFFontEntry* first = cff->FirstFont()) {
        TSourceFontFacts& facts = fFontContainer.SourceFacts();
        facts.HasCFFNames = true;
        facts.CFFFullName = first->FullFontName;
        facts.CFFFamilyName = first->FamilyName;
        facts.CFFWeight = first->Weight;
        // Cleared first, so it stays empty for a CID-keyed font, whose values are kept per Font
        // DICT. KeepSourceFacts derives the values to compare with only where this one is set.
        facts.CFFPrivate.reset();
        if (first->IsCIDFont)
          KeepCIDKeying(*first, count);
        else
          facts.CFFPrivate = PrivateValuesOf(*first);
        const TCFFFontEntry& hinting = HintingEntry(*first);
        TAlignmentMetricsFont& zones = fFontContainer.AlignmentMetrics();
        // The zones belong to a master and need one; fuzz, shift and scale below are set for the
        // font as a whole, even without a master.
        if (TFontMaster* master = fFontContainer.FontMasters().DefaultMaster())
          zones.ImportBlueValues(master, hinting.BlueValues, hinting.OtherBlues);
        zones.BlueFuzz = RoundToInt(hinting.BlueFuzz);
        zones.BlueShift = RoundToInt(hinting.BlueShift);
        zones.BlueScale = hinting.BlueScale;
        ImportStemSnap(TStemOrientation::soHorizontal, hinting.StdHW, hinting.StemSnapH);
        ImportStemSnap(TStemOrientation::soVertical, hinting.StdVW, hinting.StemSnapV);
      }
    } catch (...) {
      // Balances BeginUpdate before the exception travels on, as the line after the handler does
      // on the normal way out.
      fFontContainer.EndUpdate(true);
      throw;
    }
    fFontContainer.EndUpdate(true);
  } else if (TTableCFF2* cff2 = aStep.Take<TTableCFF2>("CFF2"); cff2 && post) {
    TMemoryStream stream(cff2->Data().Bytes());
    TCFF2Importer importer(fFontContainer);
    importer.CharStringBudget.OperationLimit = CharStringBudget.OperationLimit;
    importer.CharStringBudget.PointLimit = CharStringBudget.PointLimit;
    importer.LoadFromCFF2Table(stream);
    // A CFF2 table carries no glyph names, so 'post' is the one source of names in this branch.
    for (int32_t i = 0; i < fFontContainer.Count(); ++i) fFontContainer.Items(i)->SetName(post->GetPostScriptName(i));
  } else {
    // Which of them, too: the outline step comes here with a CFF or CFF2 table.
    QStringList missing;
    for (const char* tag : {"maxp", "post", "hmtx"})
      if (!GetFontTable(TTag(tag))) missing << QString::fromLatin1(tag);
    // Named just when both outline tables are absent: a font with a CFF table but no 'hmtx' lists
    // 'hmtx' alone.
    if (!cff && !cff2) missing << QStringLiteral("CFF");
    RaiseError(QStringLiteral("The font is not valid, as maxp, CFF, CFF2, post and/ or hmtx table(s) are missing! "
                              "(missing: %1)")
                   .arg(missing.join(QStringLiteral(", "))));
  }
}

// Turns the snap widths of one direction into stems of the default master and marks one stem as
// the standard. Without a default master nothing is stored.
void TOpenTypeImporter::ImportStemSnap(TStemOrientation aOrientation, double aStandardWidth,
                                       const QVector<double>& aStemSnap) {
  TFontMaster* master = fFontContainer.FontMasters().DefaultMaster();
  if (!master) return;
  TStemsFont& stems = fFontContainer.Stems();
  TStemValues& values = stems.StoredValuesOf(master);
  QStringList ids;
  // The ids run parallel to the snap widths; the search below relies on ids[i] being the stem of
  // aStemSnap[i].
  if (!aStemSnap.isEmpty()) ids = TStemsCore::FromStemSnap(stems.Defs(), values, aOrientation, aStemSnap);
  // A width of 0 means that there is no standard stem to set; the snap stems made above stay.
  if (aStandardWidth == 0) return;
  // With snap widths 72 and 80, a standard width of 80 reuses the second stem, while 76 matches
  // neither and gets a stem of its own below.
  for (int i = 0; i < aStemSnap.size(); ++i)
    if (SameValueDefault(aStemSnap[i], aStandardWidth)) {
      stems.SetStandardID(aOrientation, ids[i]);
      return;
    }
  TStemDef* def = stems.Defs().AddNew(aOrientation, QString());
  def->Origin = TStemOrigin::stoImported;
  values.SetValue(def->ID(), aStandardWidth);
  stems.SetStandardID(aOrientation, def->ID());
}

}  // namespace qm
