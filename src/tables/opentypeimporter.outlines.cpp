// The outline step: a default-master layer per glyph, filled from 'glyf',
// and the glyph names from 'post'.
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/utils.exceptionhandler.h"
#include "outline/componentdepth.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlineencodings.h"
#include "tables/opentypeimporter.h"
#include "tables/tablecff.h"
#include "tables/tablehmtx.h"
#include "tables/tableloca.h"
#include "tables/tablemaxp.h"
#include "tables/tableotbase.h"
#include "tables/tablepost.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

constexpr int32_t kOTTO = 0x4F54544F;  // "OTTO"
constexpr int32_t kTOOT = 0x544F4F54;

void ConnectComposites(TFontContainer& aFont, const std::vector<std::pair<int32_t, TGlyphLayerMaster*>>& aLayers,
                       QStringList& aMessages);
TGlyphLayerMaster* ForceMasterLayer(TGlyphContainer& aGlyph, TFontMaster* aMaster);

}  // namespace

int32_t TOpenTypeImporter::PostNumberOfEntries() const {
  const TTablePost* post = GetFontTablePost();
  return post ? post->NumberOfEntries() : 0;
}

QString TOpenTypeImporter::GlyphName0() const {
  const TTablePost* post = GetFontTablePost();
  const QString name = post ? post->GetPostScriptName(0) : QString();
  if (!name.isEmpty()) return name;
  const TTableCFF* cff = GetFontTableCFF();
  return cff ? cff->GetGlyphName(0) : QString();
}

TTablePost* TOpenTypeImporter::GetFontTablePost() const { return fFontTables.TableAs<TTablePost>("post"); }

void TOpenTypeImporter::ImportWithoutOutlines() {
  fFontContainer.BeginUpdate();
  fFontContainer.SetGlyphCount(GetFontTableMaxp()->NumGlyphs());
  fFontContainer.EndUpdate(true);
}

void TOpenTypeImporter::ImportOutlines(const TImportStepTables& aStep) {
  if (!OutlinesNeeded) {
    ImportWithoutOutlines();
    return;
  }
  TTableLoca* loca = aStep.Take<TTableLoca>("loca");
  TTableGlyf* glyf = aStep.Take<TTableGlyf>("glyf");
  if (loca && glyf) {
    if (fVersion.Value() != 0x00010000) {
      TWarningCollector::AddFmt(QStringLiteral("Unknown font format (version number %d.%d)."),
                                {int(fVersion.Major), unsigned(fVersion.Minor)});
      fVersion.Major = 1;
    }
    // The reader gives every glyph its layer of the default master and
    // connects the composites it made itself.
    RetrieveOutlinesFromGlyfTable(*loca, *glyf);
    // Nothing reads the table's copy again: it goes before the layout's
    // objects are made beside the outlines (the import's peak).
    glyf->Stream().Clear();
    return;
  }
  TFontMaster* master = fFontContainer.FontMasters().DefaultMaster();
  for (int32_t i = 0; i < fFontContainer.Count(); ++i) ForceMasterLayer(*fFontContainer.Items(i), master);
  // The tables decide what the outlines are; the version only names them,
  // and some fonts with CFF outlines say 1.0 there.
  if (!GetFontTableCFF() && !GetFontTable(TTag("CFF2"))) {
    if (glyf) RaiseError(QStringLiteral("The font is not valid, as the loca table is missing."));
    if (loca) RaiseError(QStringLiteral("The font is not valid, as the glyf table is missing."));
    RaiseError(QStringLiteral("The font has no outlines: it holds neither glyf and loca nor a CFF or CFF2 table."));
  }
  if (fVersion.Value() != kOTTO && fVersion.Value() != kTOOT)
    TWarningCollector::AddFmt(
        QStringLiteral("The sfnt version %d.%d does not name CFF outlines; the CFF table is read."),
        {int(fVersion.Major), unsigned(fVersion.Minor)});
  fVersion = TFixedRec::FromValue(kOTTO);
  fFontWasCFF = true;
  RetrieveOutlinesFromCFFTable(aStep);
  std::vector<std::pair<int32_t, TGlyphLayerMaster*>> layers;
  for (int32_t i = 0; i < fFontContainer.Count(); ++i)
    if (TGlyphLayerMaster* layer = fFontContainer.Items(i)->Layers().DefaultMaster()) layers.emplace_back(i, layer);
  ConnectComposites(fFontContainer, layers, fMessages);
}

namespace {

// The glyph's layer of aMaster made where it has none, and the glyph's main
// layer after it. A glyph without layers has the new one as its main
// layer, which spares the look-up.
TGlyphLayerMaster* ForceMasterLayer(TGlyphContainer& aGlyph, TFontMaster* aMaster) {
  TGlyphLayers& layers = aGlyph.Layers();
  if (layers.IsEmpty()) {
    TGlyphLayerMaster* layer = layers.AddMaster(aMaster);
    if (!layer->Ignore()) return layer;
  } else if (!layers.FindByMaster(aMaster)) {
    layers.AddMaster(aMaster);
  }
  return layers.DefaultMaster();
}

// The components made by glyph index get their glyphs, point-matched ones
// their offsets, glyph by glyph in glyph order. A damaged font can have
// glyphs whose components lead back to themselves; such an outline could
// never be drawn or measured, so it is cleared. Components nest as deep as
// the bound allows before anything measures them: the ones past it go.
void ConnectComposites(TFontContainer& aFont, const std::vector<std::pair<int32_t, TGlyphLayerMaster*>>& aLayers,
                       QStringList& aMessages) {
  for (const auto& [i, layer] : aLayers) layer->Outline().InitCompositeConnections();
  const TComponentBoundReport report = BoundComponentDepth(aFont, TComponentCycleRule::ccrClearLayer);
  for (const int32_t i : report.Cleared)
    TWarningCollector::AddFmt(QStringLiteral("Glyph %d uses itself through its components and stays empty"), {i});
  if (const QString message = report.Message(); !message.isEmpty()) {
    TWarningCollector::Add(message);
    aMessages << message;
  }
  for (const auto& [i, layer] : aLayers) layer->Outline().FixAllNotAreXYValues();
}

}  // namespace

void TOpenTypeImporter::RetrieveOutlinesFromGlyfTable(TTableLoca& aLoca, TTableGlyf& aGlyf) {
  TExceptionHandler::StoreInfo(QStringLiteral("RetrieveOutlines"), QStringLiteral("GLYF"));
  TTableMaxp* maxp = GetFontTableMaxp();
  TFontMaster* master = fFontContainer.FontMasters().DefaultMaster();
  if (!maxp || !GetFontTableHmtx()) {
    for (int32_t i = 0; i < fFontContainer.Count(); ++i) ForceMasterLayer(*fFontContainer.Items(i), master);
    RaiseError(QStringLiteral("The font is not valid, as maxp, glyf, loca, post and/ or hmtx table(s) are missing!"));
  }
  TTablePost* post = GetFontTablePost();
  TMemoryStream& bytes = aGlyf.Stream();
  const int64_t glyfSize = bytes.Size();
  const int32_t numGlyphs = std::min<int32_t>(maxp->NumGlyphs(), fFontContainer.Count());
  // The glyphs read with components, the only ones the connecting steps
  // change: a record's paths are never empty, so there is nothing invalid
  // to drop from the others.
  std::vector<std::pair<int32_t, TGlyphLayerMaster*>> composites;
  fRecordXMin.assign(size_t(std::max(numGlyphs, 0)), std::nullopt);
  // Each glyph's layer is made just before its record is read, so the new
  // layer, outline and element list are still in the cache for the reader:
  // made in a pass of their own, they were out of it again. Reading a record
  // asks nothing of any other glyph.
  for (int32_t i = 0; i < numGlyphs; ++i) {
    int64_t begin = 0;
    int64_t end = 0;
    if (i < aLoca.NumGlyphs && i + 1 < aLoca.Count()) {
      begin = aLoca.Get(i).Offset;
      end = aLoca.Get(i + 1).Offset;
    }
    TGlyphContainer* glyph = fFontContainer.Items(i);
    TGlyphLayerMaster* layer = ForceMasterLayer(*glyph, master);
    if (begin != end && layer) {
      if (end >= begin && glyfSize >= end) {
        TOutlineBase& outline = layer->Outline();
        try {
          TDoubleRect box;
          outlineencoding::LoadGlyphRecord(outline.Elements(), outline.InstructionStream(), box, bytes, i, begin, end);
          if (!outline.Elements().IsEmpty()) fRecordXMin[size_t(i)] = int32_t(box.Left);
          outline.DropEmptyInstructions();
          // A record that held contours or components but gave nothing was refused by the reader.
          if (outline.Elements().IsEmpty() && end - begin >= 2) {
            bytes.SetPosition(begin);
            if (ReadInt16BE(bytes) != 0)
              TWarningCollector::AddFmt(QStringLiteral("Glyph %d could not be read and stays empty"), {i});
          }
          // Components beyond the glyph list would point nowhere.
          TOutlineElements& elements = outline.Elements();
          bool members = false;
          for (int32_t e = elements.HasComponents() ? elements.Count() - 1 : -1; e >= 0; --e)
            if (TOutlineComponent* component = nullptr; elements.ElementAsComponent(e, component)) {
              if (int64_t(component->Component().GlyphIndexOrg) >= numGlyphs) {
                TWarningCollector::AddFmt(
                    QStringLiteral("Glyph %d: a component refers to glyph %d beyond the %d glyphs; it is dropped"),
                    {i, int(component->Component().GlyphIndexOrg), numGlyphs});
                elements.Delete(e);
              } else {
                members = true;
              }
            }
          outline.Changed();
          if (members) composites.emplace_back(i, layer);
        } catch (const Exception& e) {
          outline.Clear();
          TWarningCollector::AddFmt(QStringLiteral("Glyph %d could not be read and stays empty: %s"), {i, e.Message()});
        }
      } else {
        TWarningCollector::AddFmt(
            QStringLiteral("[fixed] Glyph index %d offsets not correct: GlyphOffsetBegin %d GlyphOffsetEnd %d"),
            {i, begin, end});
      }
    }
    if (post) glyph->SetName(post->GetPostScriptName(i));
    Progress(20 + RoundToInt(double(i + 1) / numGlyphs * 80));
  }
  for (int32_t i = numGlyphs; i < fFontContainer.Count(); ++i) ForceMasterLayer(*fFontContainer.Items(i), master);
  ConnectComposites(fFontContainer, composites, fMessages);
}

void TOpenTypeImporter::AutoNameGlyphs() { fFontContainer.AutoNameGlyphs(); }

}  // namespace qm
