#include "tables/opentypeimporter.h"

#include <QFileInfo>

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontglobalmetrics.h"
#include "tables/tablename.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/utils.exceptionhandler.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "platform/memory.h"
#include "tables/cff.privatevalues.h"
#include "tables/tablehead.h"
#include "tables/tablehhea.h"
#include "tables/tablehmtx.h"
#include "tables/tableloca.h"
#include "tables/tablemaxp.h"
#include "tables/tablepost.h"
#include "tables/tableotbase.h"
#include "tables/tablevhea.h"
#include "tables/tablevmtx.h"
#include "tables/tablevorg.h"
#include "tables/tablelist.h"
#include "tables/varimporter.h"
#include "tables/woffimporter.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"

namespace qm {

TImportStepTables::TImportStepTables(TImportStep aStep, const TFontTables& aTables, std::vector<TTakenTable>& aTaken)
    : fStep(aStep), fTables(aTables), fTaken(aTaken) {
  for (const TTableRow& row : TableRows())
    if (row.Import == aStep) fRows.push_back(&row);
}

TFontTable* TImportStepTables::TakeTable(const TTag& aTag) const {
  const auto row =
      std::find_if(fRows.begin(), fRows.end(), [&](const TTableRow* r) { return SameTag(aTag, TTag(r->Tag)); });
  if (row == fRows.end()) return nullptr;
  TFontTable* table = fTables.TableByName(aTag);
  if (table && std::none_of(fTaken.begin(), fTaken.end(), [&](const TTakenTable& t) { return t.Row == *row; }))
    fTaken.push_back({fStep, *row});
  return table;
}

TOpenTypeImporter::TOpenTypeImporter(TFontContainer& aFontContainer) : fFontContainer(aFontContainer) {}

TOpenTypeImporter::~TOpenTypeImporter() = default;

bool TOpenTypeImporter::CheckAbort() {
  if (fAborted) return true;
  bool abort = false;
  if (OnCheckAbortEx) OnCheckAbortEx(this, abort);
  fAborted = abort;
  return abort;
}

void TOpenTypeImporter::Progress(int32_t aPercentage) {
  if (OnProgress) OnProgress(this, fProgressActivity, aPercentage, false);
}

void TOpenTypeImporter::ImportFromStream(TStream& aStream, TImportContext aContext) {
  if (aStream.Position() >= aStream.Size()) RaiseError(QStringLiteral("Stream is empty!"));
  // What the reading held beside the document (a variable font's glyph
  // variations, the tables' bytes) is freed by now; its pages go back to
  // the system rather than stay resident beside the document.
  struct TReturnPages {
    ~TReturnPages() { platform::ReturnFreeHeapPages(); }
  } returnPages;
  try {
    if (!TWOFFImporter::HasWOFFSignature(aStream)) {
      ImportFont(aStream, aContext);
      return;
    }
    // A web font is rebuilt as a plain sfnt first, then takes the same road.
    TMemoryStream plain;
    try {
      TWOFFImporter woff;
      woff.LoadWOFFFromStream(aStream);
      woff.SaveTTFToStream(plain);
    } catch (const EWOFFException& e) {
      RaiseError(e.Message());
    }
    plain.SetPosition(0);
    ImportFont(plain, aContext);
  } catch (...) {
    TExceptionHandler::HandleCurrentException();
    throw;
  }
}

void TOpenTypeImporter::ImportFromFile(const QString& aFileName) {
  TExceptionHandler::StoreInfo(QStringLiteral("FileOpen.Font"), aFileName);
  TExceptionHandler::StoreTrail(QStringLiteral("File.open"), QFileInfo(aFileName).fileName(), QStringLiteral("font"));
  TMemoryStream stream;
  stream.LoadFromFile(aFileName);
  ImportFromStream(stream, TImportContext::Normal);
}

bool TOpenTypeImporter::IsValidTrueType(const QString& aFileName) {
  try {
    TFileStream file(aFileName, TFileMode::fmOpenRead);
    const int64_t size = file.Size();
    ReadUInt32BE(file);
    const uint16_t numTables = ReadUInt16BE(file);
    if (numTables == 0) return false;
    file.Seek(6, TSeekOrigin::soCurrent);
    for (int32_t i = 0; i < numTables; ++i) {
      const TTag tag = ReadTag(file);
      ReadUInt32BE(file);
      const int64_t offset = ReadUInt32BE(file);
      const int64_t length = ReadUInt32BE(file);
      // Summed in 64 bits: a 32-bit sum could wrap and pass the test.
      if (offset + length > size) return false;
      if (SameTag(tag, "head")) {
        const int64_t next = file.Position();
        file.SetPosition(offset + 12);
        const bool magic = ReadUInt32BE(file) == TTableHead::kMagicNumber;
        file.SetPosition(next);
        return magic;
      }
    }
    return false;
  } catch (...) {
    return false;
  }
}

bool TOpenTypeImporter::HasPostscriptNames() const { return PostNumberOfEntries() != 0; }

void TOpenTypeImporter::ImportFont(TStream& aStream, TImportContext aContext) {
  fProgressActivity = QStringLiteral("Loading Font...");
  Progress(1);
  bool renameAll = FixGlyphNames == TFixGlyphNames::fgnAlways;
  fFontContainer.BeginUpdate();
  struct TBracket {
    TFontContainer& Font;
    ~TBracket() {
      try {
        Font.EndUpdate(true);
      } catch (...) {
        // An end that fails must not replace the import's own exception.
      }
    }
  } bracket{fFontContainer};

  TWarningCollector::Clear();
  fFontContainer.ClearAll();
  fTaken.clear();
  ReadTableDirectory(aStream, 0);
  fLegacyKern = GetFontTable("kern") != nullptr;

  for (const TTableRow* row : RequiredTableRows())
    if (!GetFontTable(row->Tag))
      RaiseError(QStringLiteral("The font is not valid, as the %s table is missing."), {QString::fromLatin1(row->Tag)});
  TTableMaxp* maxp = GetFontTableMaxp();
  const int32_t postCount = PostNumberOfEntries();
  if (postCount > 0 && postCount != maxp->NumGlyphs())
    TWarningCollector::AddFmt(QStringLiteral("Post numberOfGlyphs (%d) does not equal Maxp numGlyphs (%d)."),
                              {postCount, int(maxp->NumGlyphs())});
  if (CheckAbort()) return;

  fFontContainer.SetGlyphCount(maxp->NumGlyphs());
  // The steps in their order (TImportStep), each over the tables of its rows.
  ImportCharacterMap(Step(TImportStep::CharacterMap));
  const TImportStepTables globals = Step(TImportStep::GlobalMetrics);
  ImportGlobalMetrics(globals);
  // A project's font is a static design: its variation tables are not read.
  if (aContext == TImportContext::FromProject)
    for (const TTableRow& row : TableRows())
      if (row.Load) fFontTables.DeleteTableByName(row.Tag);
  MoveKeptTables(Step(TImportStep::Hinting));
  ImportGaspRanges(Step(TImportStep::GaspRanges));
  TVarImporter variations(fFontContainer);
  ReadVariations(Step(TImportStep::Axes), variations);
  // The default master at the axes' defaults, and the named instance there.
  fFontContainer.ForceDefaultInstance();
  SetDefaultMasterTuple();
  ImportInstanceProperties(globals);
  ImportDefaultMasterMetrics(globals);
  ImportOutlines(Step(TImportStep::Outlines));
  if (CheckAbort()) return;
  const TImportStepTables glyphMetrics = Step(TImportStep::GlyphMetrics);
  if (!AllowNonZeroOffset) ImportGlyphMetrics(glyphMetrics, false);
  if (CheckAbort()) return;
  ReadVariations(Step(TImportStep::GlyphVariations), variations);
  if (CheckAbort()) return;
  ReadVariations(Step(TImportStep::AxisMaps), variations);
  // The default master's design coordinates follow the axis value maps.
  SetDefaultMasterTuple();
  if (CheckAbort()) return;
  ReadVariations(Step(TImportStep::StyleAttributes), variations);
  if (CheckAbort()) return;
  ReadVariations(Step(TImportStep::MetricsVariations), variations);
  if (CheckAbort()) return;
  variations.InstantiateMasters();
  ImportItalicAngles(globals);
  if (CheckAbort()) return;
  // The advances of a PostScript-flavoured font's masters; a TrueType
  // font's come with its glyph variations.
  if (GetFontTable("CFF2")) ReadVariations(Step(TImportStep::MasterMetrics), variations);
  if (CheckAbort()) return;
  if (aContext == TImportContext::ForWoffExport) return;
  ImportColor(Step(TImportStep::Colour));
  if (CheckAbort()) return;
  fFontContainer.UpdateIndexes();
  ImportOpenTypeFeatures(Step(TImportStep::Layout));
  if (CheckAbort()) return;
  if (FixGlyphNames == TFixGlyphNames::fgnAuto && aContext == TImportContext::Normal && !fFontWasCFF &&
      !HasPostscriptNames())
    renameAll = true;
  if (renameAll) AutoNameGlyphs();
  if (CheckAbort()) return;
  fFontContainer.SetUseMetricsExpressions();
  if (CheckAbort()) return;
  if (aContext == TImportContext::Normal) {
    ImportNames(Step(TImportStep::Names));
    ImportTSIV(Step(TImportStep::Volt));
    ImportKernTable(Step(TImportStep::Kerning));
    ResolveKernTableLookup();
  }
  if (CheckAbort()) return;
  if (AllowNonZeroOffset) ImportGlyphMetrics(glyphMetrics, true);
  if (CheckAbort()) return;
  fFontContainer.ProcessFontMasters();
  KeepSourceFacts(renameAll);
}

void TOpenTypeImporter::KeepSourceFacts(bool aRenamed) {
  TSourceFontFacts& facts = fFontContainer.SourceFacts();
  if (const TTablePost* post = GetFontTablePost()) facts.IsFixedPitch = post->fIsFixedPitch != 0;
  // As the name table gave them: an export that leaves a name as it was
  // writes the same.
  const auto read = [this](uint16_t aNameID) {
    TSingleNameList list;
    if (TTableName* name = GetFontTableName()) name->FillSingleNameList(list, aNameID, fFontContainer.IsSymbol());
    return list.DefaultName();
  };
  facts.FullNameRead = read(4);
  facts.FamilyNameRead = read(1);
  facts.SubfamilyNameRead = read(2);
  facts.KeepGlyphNames = !aRenamed;
  // What an export would write from the document as it stands now, the
  // font's own Private DICT values in its place while it still would.
  if (facts.CFFPrivate)
    if (TFontMaster* master = fFontContainer.FontMasters().DefaultMaster())
      facts.CFFPrivateDerived = DerivedPrivateValues(fFontContainer, *master, CFFNamingInstance(fFontContainer));
  facts.CIDs.clear();
  if (facts.CIDKeyed) {
    facts.CIDs.reserve(qsizetype(fCIDs.size()));
    for (int32_t g = 0; g < fFontContainer.Count() && size_t(g) < fCIDs.size(); ++g)
      if (fCIDs[size_t(g)].CID >= 0) facts.CIDs.insert(fFontContainer.Items(g)->Name(), fCIDs[size_t(g)]);
  }
  fCIDs.clear();
  facts.SideBearings.clear();
  for (const auto& [index, kept] : fSideBearings)
    if (index < fFontContainer.Count()) facts.SideBearings.insert(fFontContainer.Items(index)->Name(), kept);
  fSideBearings.clear();
  fRecordXMin.clear();
}

void TOpenTypeImporter::ReadVariations(const TImportStepTables& aStep, TVarImporter& aVariations) {
  for (const TTableRow* row : aStep.Rows())
    if (row->Load)
      if (auto* table = aStep.Take<TStreamTable>(row->Tag); table && table->Stream().Size() > 0) {
        TMemoryStream stream(table->Stream().Bytes());
        (aVariations.*row->Load)(stream);
      }
}

void TOpenTypeImporter::SetDefaultMasterTuple() {
  TFontMaster* master = fFontContainer.FontMasters().DefaultMaster();
  if (!master || fFontContainer.VariationAxes().Used() == 0) return;
  TVarTuple tuple;
  fFontContainer.VariationAxes().DefaultTuple(tuple);
  master->SetTuple(tuple);
}

namespace {

// The top a glyph's top side bearing is measured from: a TrueType glyph's
// record box, a PostScript glyph's curves as its metrics round them.
double SideBearingTop(TGlyphLayerMaster& aLayer, bool aPostScript) {
  TOutlineBase& outline = aLayer.Outline();
  if (!outline.HasOutlines()) return 0;
  return aPostScript ? PostScriptGreatest(outline.BoundingBoxInkFlattened().Bottom)
                     : outline.BoundingBoxFlattened().Bottom;
}

}  // namespace

void TOpenTypeImporter::ImportGlyphMetrics(const TImportStepTables& aStep, bool aLate) {
  TTableHmtx* hmtx = aStep.Take<TTableHmtx>("hmtx");
  TTableVmtx* vmtx = aStep.Take<TTableVmtx>("vmtx");
  // The vertical origins of VORG, where the font has them: the vertical
  // metrics' side bearings are measured from them.
  const TTableVORG* vorg = vmtx ? aStep.Take<TTableVORG>("VORG") : nullptr;
  if (vorg) fFontContainer.SourceFacts().VertOriginDefault = vorg->DefaultVertOriginY;
  const bool advanceOnly = fFontWasCFF || (fFontContainer.GlobalMetrics().fFlags & 2) != 0;
  const int32_t count = fFontContainer.Count();
  // The metrics tables hold one entry per glyph of 'maxp', the document as many glyphs.
  // The second pass takes the layers the first found: finding a glyph's
  // main layer is a cache miss or two per glyph.
  std::vector<TGlyphLayerMaster*> layers(static_cast<size_t>(count), nullptr);
  for (int32_t i = 0; i < count; ++i) {
    TGlyphLayerMaster* layer = fFontContainer.Items(i)->Layers().DefaultMaster();
    layers[static_cast<size_t>(i)] = layer;
    if (!layer) continue;
    TOutlineMetrics& metrics = layer->Metrics();
    if (i < hmtx->Count()) {
      const double aw = hmtx->GetHorizontalMetricsWidth(i);
      const double lsb = hmtx->GetHorizontalMetricsLeftSide(i);
      if (!aLate && advanceOnly && size_t(i) < fRecordXMin.size() && fRecordXMin[size_t(i)] &&
          *fRecordXMin[size_t(i)] != int32_t(lsb))
        fSideBearings.emplace_back(i, TKeptSideBearing{int32_t(lsb), *fRecordXMin[size_t(i)]});
      if (aLate)
        metrics.InitMetricsQM13(lsb, aw);
      else if (advanceOnly)
        metrics.InitAW(aw);
      else
        metrics.InitHmtxMetrics(lsb, aw);
    }
    if (vmtx && i < vmtx->Count()) {
      const double origin = vorg ? double(vorg->OriginOf(uint16_t(i)))
                                 : vmtx->GetVerticalMetricsTopSide(i) + SideBearingTop(*layer, fFontWasCFF);
      metrics.SetVerticalOffset(origin);
      metrics.InitAH(vmtx->GetVerticalMetricsHeight(i));
    }
  }
  if (aLate) return;
  for (TGlyphLayerMaster* layer : layers)
    if (layer) layer->ProcessHorDiff();
}

namespace {

// Older projects hold a binary font in their FONT block; the project reads it
// through the import.
void ReadOlderProjectFontBlock(TFontContainer& aFontContainer, TStream& aFontBlock) {
  TOpenTypeImporter importer(aFontContainer);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.AllowNonZeroOffset = true;
  importer.ImportFromStream(aFontBlock, TImportContext::FromProject);
}
}  // namespace

void InstallOlderProjectFontReader() { project::SetOlderFontBlockReader(&ReadOlderProjectFontBlock); }

}  // namespace qm
