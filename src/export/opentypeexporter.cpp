#include "export/opentypeexporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "export/woffexporter.h"
#include "foundation/classes.streams.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.common.h"
#include "foundation/utils.format.h"
#include "foundation/utils.safefile.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "tables/installedfonts.h"
#include "tables/tablelist.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"
#include "variations/variations.vfdefinitions.h"

namespace qm {

namespace {

void WriteU16(TStream& aStream, uint32_t aValue) {
  const uint8_t b[2] = {uint8_t(aValue >> 8), uint8_t(aValue)};
  aStream.WriteBuffer(b, 2);
}

void WriteU32(TStream& aStream, uint32_t aValue) {
  const uint8_t b[4] = {uint8_t(aValue >> 24), uint8_t(aValue >> 16), uint8_t(aValue >> 8), uint8_t(aValue)};
  aStream.WriteBuffer(b, 4);
}

uint32_t SumWordsOf(const uint8_t* aData, int64_t aSize) {
  // Two words a step; the low 32 bits of the wide sum are the u32 sum.
  uint64_t sum = 0;
  int64_t i = 0;
  for (; i + 7 < aSize; i += 8) {
    const uint64_t pair = qFromBigEndian<uint64_t>(aData + i);
    sum += (pair >> 32) + (pair & 0xFFFFFFFFu);
  }
  if (i + 3 < aSize) sum += qFromBigEndian<uint32_t>(aData + i);
  return uint32_t(sum);
}

// The big-endian u32 sum of [aFrom, aTo); both ends lie on four-byte steps
// from the font's start, so the range is whole words. A font in memory is
// summed where it stands, where a copy of every table was read first.
uint32_t SumWords(TStream& aStream, int64_t aFrom, int64_t aTo) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&aStream))
    if (aFrom >= 0 && aFrom <= aTo && aTo <= memory->Size()) return SumWordsOf(memory->Memory() + aFrom, aTo - aFrom);
  // Elsewhere (a file) it is read back a piece at a time, each a whole
  // number of words, rather than a table's size at once: small pieces, as
  // the font's tables, its document and the export's copy are all held now.
  const int64_t keep = aStream.Position();
  aStream.SetPosition(aFrom);
  constexpr int64_t kPiece = 1 << 16;
  QByteArray piece(qsizetype(std::min(kPiece, std::max<int64_t>(aTo - aFrom, 0))), Qt::Uninitialized);
  uint32_t sum = 0;
  for (int64_t at = aFrom; at < aTo; at += kPiece) {
    const int64_t n = std::min(kPiece, aTo - at);
    aStream.ReadBuffer(piece.data(), n);
    sum += SumWordsOf(reinterpret_cast<const uint8_t*>(piece.constData()), n);
  }
  aStream.SetPosition(keep);
  return sum;
}

QByteArray TagBytes(const TTag& aTag) {
  QByteArray tag(aTag.Data(), aTag.Length());
  while (tag.size() < 4) tag.append(' ');
  return tag;
}

}  // namespace

const QStringList& TOpenTypeExporter::DefaultTableOrderTrueType() {
  static const QStringList order = TableWriteOrder(false);
  return order;
}

const QStringList& TOpenTypeExporter::DefaultTableOrderCFF() {
  static const QStringList order = TableWriteOrder(true);
  return order;
}

QStringList TOpenTypeExporter::ReadTableOrderFile(const QString& aFileName, const QStringList& aFallback) {
  QFile file(aFileName);
  if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) return aFallback;
  QStringList order;
  while (!file.atEnd()) {
    QString line = QString::fromUtf8(file.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.startsWith(QLatin1Char(';'))) continue;
    order << (line + QStringLiteral("    ")).left(4);
  }
  return order;
}

int64_t TOpenTypeExporter::WriteSfnt(TFontTables& aTables, const QStringList& aOrder, uint32_t aVersion,
                                     TStream& aStream, const std::function<void()>& aCheckAbort,
                                     const std::function<void(int32_t)>& aTableProgress) {
  const int64_t start = aStream.Position();
  const int32_t count = aTables.Count();
  if (count > 0xFFFF) throw FontException(QStringLiteral("Too many tables: %1").arg(count));
  // The offset table.
  uint32_t p = 0, log = 0;
  if (count > 0) {
    p = 1;
    while (p * 2 <= uint32_t(count)) {
      p *= 2;
      ++log;
    }
  }
  WriteU32(aStream, aVersion);
  WriteU16(aStream, uint32_t(count));
  WriteU16(aStream, count > 0 ? 16 * p : 0);
  WriteU16(aStream, count > 0 ? log : 0);
  WriteU16(aStream, count > 0 ? 16 * (uint32_t(count) - p) : 0);
  // Room for the directory, filled as the tables are written.
  const QByteArray zeros(16 * count, '\0');
  if (!zeros.isEmpty()) aStream.WriteBuffer(zeros.constData(), zeros.size());

  aTables.InitialisePreferredTableOffsetOrder(aOrder);
  const TPreferredTableOffsetOrder& order = aTables.PreferredTableOffsetOrder();
  int64_t next = start + 12 + 16 * int64_t(count);
  int64_t checksumAdjust = -1;
  // The font's sum is that of its header and directory and of every
  // table's words, each table summed as written.
  uint32_t tablesSum = 0;
  for (int32_t k = 0; k < order.Count(); ++k) {
    if (aCheckAbort) aCheckAbort();
    const TPreferredTableOffsetOrderItem& item = order.Get(k);
    const int64_t pos = next;
    aStream.SetPosition(pos);
    const bool isHead = TagBytes(item.FontTable->TableTag()) == "head";
    item.FontTable->SaveToStream(aStream);
    const int64_t end = aStream.Position();
    if (isHead) {
      // The adjustment is computed over the font with this field at 0.
      if (end - pos < 12) throw FontException(QStringLiteral("The head table is too short"));
      checksumAdjust = pos + 8;
      aStream.SetPosition(checksumAdjust);
      WriteU32(aStream, 0);
      aStream.SetPosition(end);
    }
    static const char pad[4] = {0, 0, 0, 0};
    const int64_t padding = (4 - ((end - start) & 3)) & 3;
    if (padding) aStream.WriteBuffer(pad, padding);
    next = aStream.Position();
    const uint32_t checksum = SumWords(aStream, pos, next);
    tablesSum += checksum;
    aStream.SetPosition(start + 12 + 16 * int64_t(item.OffsetTableIndex));
    aStream.WriteBuffer(TagBytes(item.FontTable->TableTag()).constData(), 4);
    WriteU32(aStream, checksum);
    WriteU32(aStream, uint32_t(pos - start));
    WriteU32(aStream, uint32_t(end - pos));
    if (aTableProgress) aTableProgress(int32_t(std::nearbyint(100.0 * k / count)));
  }
  if (aCheckAbort) aCheckAbort();
  if (checksumAdjust > 0) {
    const uint32_t total = SumWords(aStream, start, start + 12 + 16 * int64_t(count)) + tablesSum;
    aStream.SetPosition(checksumAdjust);
    WriteU32(aStream, 0xB1B0AFBAu - total);
  }
  aStream.SetPosition(next);
  return next - start;
}

namespace {

TFontContainer& SourceOf(const std::unique_ptr<TFontContainer>& aSource) {
  if (!aSource) throw FontException(QStringLiteral("The export has no font to read."));
  return *aSource;
}

// An owned snapshot serves one run: its only output took it as its copy.
void CheckSourceKept(bool aTaken) {
  if (aTaken) throw FontException(QStringLiteral("The export ran already: its font snapshot was used up."));
}

}  // namespace

TOpenTypeExporter::TOpenTypeExporter(TFontContainer& aFontContainer, TAbstractTTFExportOptions& aOptions)
    : fFontContainerOrg(aFontContainer), fFontContainer(std::make_unique<TFontContainer>()), fOptions(aOptions) {
  NoteShownLocation();
}

TOpenTypeExporter::TOpenTypeExporter(std::unique_ptr<TFontContainer> aSource, TAbstractTTFExportOptions& aOptions)
    : fOwnedSource(std::move(aSource)),
      fFontContainerOrg(SourceOf(fOwnedSource)),
      fFontContainer(std::make_unique<TFontContainer>()),
      fOptions(aOptions) {
  NoteShownLocation();
}

void TOpenTypeExporter::NoteShownLocation() {
  if (const TBaseLayer* shown = fFontContainerOrg.LayerInstance().Layer()) {
    fSingleTuple.Assign(shown->GetTuple());
    fSingleTupleKnown = true;
  }
}

TOpenTypeExporter::~TOpenTypeExporter() {
  // Bound to the source's axes: gone before the source.
  fVarInstances.clear();
  fGeneratedInstances.reset();
  ReleaseFontCopy();
  ReleaseSource();
}

bool TOpenTypeExporter::DidHintingFail() const {
  return (fOptions.IncludeHinting == TTTFETriStateValue::tsvAlways ||
          fOptions.IncludeHinting == TTTFETriStateValue::tsvHVF) &&
         fHintExitCode != 0;
}

bool TOpenTypeExporter::IncludesInstructions() const {
  return fOptions.IncludeHinting == TTTFETriStateValue::tsvDefault && IsTrueType();
}

void TOpenTypeExporter::CheckAbort() const {
  if (fAborted.load()) throw ETTFExportAborted(QString());
}

void TOpenTypeExporter::DoProgress(const QString& aActivity, int32_t aPercent, bool aForced) {
  const int32_t percent =
      fNumberOfExports < 2 ? aPercent : (aPercent + 100 * fCurrentExport) / fNumberOfExports;
  fLastActivity = aActivity;
  if (OnProgress) OnProgress(this, aActivity, percent, aForced);
}

void TOpenTypeExporter::DoProgressRange(int32_t aFrom, int32_t aTo, double aPercent) {
  DoProgressStep(aFrom + int32_t(std::nearbyint((aTo - aFrom) * aPercent * 0.01)));
}

// ---- entry points

void TOpenTypeExporter::BuildDefaultVariableFonts() {
  fVariableFonts.Assign(fFontContainerOrg.VariableFonts());
  if (fVariableFonts.Count() > 0) return;
  // A discrete axis does not interpolate: the whole design would write it as
  // one continuous range in fvar.
  TVariationAxes& axes = fFontContainerOrg.VariationAxes();
  bool discrete = false;
  auto implicit = std::make_unique<TVFVariableFont>();
  implicit->SetFileName(fFontContainerOrg.GlobalMetrics().fFontName.DefaultName());
  for (int32_t a = 0; a < axes.Count(); ++a) {
    const TVariationAxis* axis = axes.Items(a);
    if (!axis->axisUsed) continue;
    if (axis->axisDiscrete)
      discrete = true;
    else
      implicit->AddSubset()->SetName(axis->Names.DefaultName());
  }
  if (discrete) fVariableFonts.Add(std::move(implicit));
}

void TOpenTypeExporter::NormalizeExportVar() {
  fVarInstances.clear();
  if (!fFontContainerOrg.IsVariable()) {
    fOptions.ExportVar = TExportVar::evSingleInstance;
    return;
  }
  if (fOptions.ExportVar == TExportVar::evFromAxisValues) {
    // One static font per combination of the axis values, not the named
    // instances: the list is made aside, the source's own is left alone.
    fOptions.ExportVar = TExportVar::evAllInstances;
    fGeneratedInstances = std::make_unique<TVarInstances>(fFontContainerOrg.VariationAxes());
    fFontContainerOrg.GenerateInstancesFromAxisValues(*fGeneratedInstances);
    for (int32_t i = 0; i < fGeneratedInstances->Count(); ++i) fVarInstances.push_back(fGeneratedInstances->Items(i));
    return;
  }
  if (fOptions.ExportVar == TExportVar::evAllInstances) {
    TVarInstances& instances = fFontContainerOrg.VarInstances();
    for (int32_t i = 0; i < instances.Count(); ++i) fVarInstances.push_back(instances.Items(i));
  }
}

void TOpenTypeExporter::ExportToStream(TStream& aStream) {
  CheckSourceKept(fSourceTaken);
  BuildDefaultVariableFonts();
  NormalizeExportVar();
  fNumberOfExports = 1;
  fCurrentExport = 0;
  switch (fOptions.ExportVar) {
    case TExportVar::evVariable: PrepareVariableFont(fVariableFonts.Count() > 0 ? 0 : -1, true); break;
    case TExportVar::evSingleInstance: PrepareStaticSingle(); break;
    default: throw Exception(QStringLiteral("This ExportVar is not supported!"));
  }
  SaveFontToStream(aStream);
  DoProgress(fLastActivity, 100);
}

void TOpenTypeExporter::ExportToFile(const QString& aFileName) {
  CheckSourceKept(fSourceTaken);
  BuildDefaultVariableFonts();
  if (fFontContainerOrg.IsVariable()) {
    if (fOptions.ExportVar == TExportVar::evAllMasters || fOptions.ExportVar == TExportVar::evAllInstances ||
        fOptions.ExportVar == TExportVar::evFromAxisValues)
      fOptions.ExportVar = TExportVar::evVariable;
  }
  NormalizeExportVar();
  fNumberOfExports = 1;
  fCurrentExport = 0;
  if (fOptions.ExportVar == TExportVar::evVariable)
    PrepareVariableFont(fVariableFonts.Count() > 0 ? 0 : -1, true);
  else
    PrepareStaticSingle();
  ExportFontFile(aFileName);
  if (fWrittenFiles.isEmpty())
    throw FontException(QStringLiteral("No font file was written: %1").arg(fWarnings.join(QStringLiteral("; "))));
}

namespace {

// The output path of a variable-font definition in aFolder (which ends in a
// slash), empty with a warning when its stored file name leaves the folder.
QString DefinitionFileName(const TVFVariableFont& aDefinition, const QString& aFolder, const QString& aExtension,
                           QStringList& aWarnings) {
  // The stored name comes from the project: it may name a file in a subfolder
  // (only its base name counts), but never one outside the chosen folder.
  const QString stored = Trim(aDefinition.FileName());
  const QString inside = QDir::cleanPath(aFolder + stored);
  if (!stored.isEmpty() && (QDir::isAbsolutePath(stored) || !(inside + QLatin1Char('/')).startsWith(aFolder))) {
    aWarnings << QStringLiteral("Variable font \"%1\" was not written: its file name \"%2\" leaves the folder \"%3\".")
                     .arg(aDefinition.Name(), stored, QDir::cleanPath(aFolder));
    return QString();
  }
  QString base = QFileInfo(stored).completeBaseName();
  if (Trim(base).isEmpty()) base = aDefinition.Name();
  if (Trim(base).isEmpty()) base = QStringLiteral("Font");
  return aFolder + SanitizeFileName(base, aExtension) + aExtension;
}

}  // namespace

void TOpenTypeExporter::ExportToFolder(const QString& aFolder) {
  CheckSourceKept(fSourceTaken);
  BuildDefaultVariableFonts();
  NormalizeExportVar();
  fCurrentExport = 0;
  const QString folder = QDir(aFolder).absolutePath() + QLatin1Char('/');
  switch (fOptions.ExportVar) {
    case TExportVar::evVariable: {
      TVFVariableFonts& definitions = fVariableFonts;
      if (definitions.Count() == 0) {
        fNumberOfExports = 1;
        PrepareVariableFont(-1, true);
        ExportFontFile(ExportFileName(folder));
        break;
      }
      fNumberOfExports = definitions.Count();
      for (int32_t i = 0; i < definitions.Count(); ++i) {
        const QString path = DefinitionFileName(*definitions.Items(i), folder, fOptions.FileExtension(), fWarnings);
        if (!path.isEmpty()) {
          // The loop reads the source's definitions on: every output copies it.
          PrepareVariableFont(i, false);
          ExportFontFile(path);
        }
        ++fCurrentExport;
      }
      break;
    }
    case TExportVar::evAllMasters: {
      TFontMasters& masters = fFontContainerOrg.FontMasters();
      fNumberOfExports = masters.Count();
      for (int32_t i = 0; i < masters.Count(); ++i) {
        PrepareMaster(*masters.Items(i));
        ExportFontFile(ExportFileName(folder));
        ++fCurrentExport;
      }
      break;
    }
    case TExportVar::evAllInstances: {
      fNumberOfExports = int32_t(fVarInstances.size());
      bool any = false;
      for (TVarInstance* instance : fVarInstances) {
        if (instance->Include()) {
          any = true;
          PrepareInstance(*instance);
          ExportFontFile(ExportFileName(folder));
        }
        ++fCurrentExport;
      }
      // Said, where the failure below gave no reason.
      if (!any) fWarnings << QStringLiteral("The font has no instances included for this export.");
      break;
    }
    default:
      fNumberOfExports = 1;
      PrepareStaticSingle();
      ExportFontFile(ExportFileName(folder));
      break;
  }
  if (fWrittenFiles.isEmpty())
    throw FontException(QStringLiteral("No font file was written: %1").arg(fWarnings.join(QStringLiteral("; "))));
}

QString TOpenTypeExporter::ExportFileName(const QString& aFolder) {
  TFontContainer& copy = *fFontContainer;
  QString family = copy.GlobalMetrics().fFontName.DefaultName();
  QString style;
  switch (fOptions.ExportVar) {
    case TExportVar::evVariable: style = QStringLiteral("VF"); break;
    case TExportVar::evAllMasters: style = fMasterDst ? fMasterDst->Name() : QString(); break;
    case TExportVar::evAllInstances: style = copy.GetDefaultVarInstance().StyleName.DefaultName(); break;
    default: {
      TVarInstance* found = nullptr;
      TVarInstances& instances = copy.VarInstances();
      for (int32_t i = 0; fMasterDst && i < instances.Count(); ++i)
        if (instances.Items(i)->Coordinates.Equals(fMasterDst->Coordinates())) {
          found = instances.Items(i);
          break;
        }
      style = found ? found->StyleName.DefaultName() : (fMasterDst ? fMasterDst->Name() : QString());
      break;
    }
  }
  auto clean = [](QString aText) {
    aText.remove(QLatin1Char('-'));
    aText.remove(QLatin1Char(' '));
    return Trim(aText);
  };
  family = clean(family);
  style = clean(style);
  if (family.isEmpty()) family = QStringLiteral("Font");
  if (style.isEmpty()) style = QStringLiteral("Regular");
  return aFolder + TSystemUtils::GetValidFileName(family + QLatin1Char('-') + style + fOptions.FileExtension());
}

bool TOpenTypeExporter::CheckExistingFile(QString& aPath) {
  if (!QFileInfo::exists(aPath)) return true;
  switch (fOptions.ExistingFiles) {
    case TExistingFileAction::efaOverwrite: return true;
    case TExistingFileAction::efaSkip:
      fWarnings << QStringLiteral("Skipped \"%1\": the file exists.").arg(aPath);
      return false;
    case TExistingFileAction::efaForceUnique: aPath = TSystemUtils::ForceUniqueFileName(aPath); return true;
    case TExistingFileAction::efaRenameExisting: {
      if (TInstalledFonts::InFontsRegistry(aPath))
        ClassRaiseError(QStringLiteral("You can't rename a font file that is currently installed. Uninstall the "
                                       "currently installed file\r\n\r\n\"%1\"\r\n\r\nor try to save the font file "
                                       "under a different name.")
                            .arg(aPath));
      const QString moved = TSystemUtils::ForceUniqueFileName(aPath);
      if (!QFile::rename(aPath, moved))
        throw FontException(QStringLiteral("Can't move \"%1\" to \"%2\"").arg(aPath, moved));
      return true;
    }
  }
  return true;
}

namespace {

// The hinter works on files of its own: the font is made in memory first.
bool HintsWithAHinter(const TAbstractTTFExportOptions& aOptions) {
  return (aOptions.IncludeHinting == TTTFETriStateValue::tsvAlways ||
          aOptions.IncludeHinting == TTTFETriStateValue::tsvHVF) &&
         !aOptions.ExportAsCFF;
}

}  // namespace

void TOpenTypeExporter::ExportFontFile(const QString& aPath) {
  if (fOptions.FontDestination != TFontDestination::fdWeb) {
    // The font is built (and hinted) before an existing file is moved
    // aside, so an abort or a failure leaves that file where it was.
    QString path = aPath;
    const bool skip = fOptions.ExistingFiles == TExistingFileAction::efaSkip;
    if (skip && !CheckExistingFile(path)) return;
    if (!HintsWithAHinter(fOptions)) {
      // Written straight into the temporary file beside the target, not
      // held whole in memory first. Where it goes is settled before; an
      // existing file is moved aside only once the font is complete, so an
      // abort or a failure leaves it where it was.
      const bool moveAside = fOptions.ExistingFiles == TExistingFileAction::efaRenameExisting;
      if (!skip && !moveAside && !CheckExistingFile(path)) return;
      CheckAbort();
      try {
        SaveFileSafely(path, [&](TStream& aStream) {
          SaveFontToStream(aStream);
          CheckAbort();
          if (moveAside) CheckExistingFile(path);
        });
      } catch (const EFileStreamError& e) {
        throw FontException(e.Message());
      }
      fWrittenFiles << path;
      DoProgress(QStringLiteral("Finalizing..."), 100);
      return;
    }
    const QByteArray data = BuildFontFile();
    CheckAbort();
    if (!skip && !CheckExistingFile(path)) return;
    WriteFileSafely(path, data);
    DoProgress(QStringLiteral("Finalizing..."), 100);
    return;
  }
  // Web: the sfnt is made in memory (hinted through temporary files when
  // asked) and only the WOFF forms reach the folder.
  QByteArray font = BuildFontFile();
  TMemoryStream stream(font);
  TWOFFExporter woff;
  woff.LoadTTFFromStream(stream);
  const QString base = QFileInfo(aPath).path() + QLatin1Char('/') + QFileInfo(aPath).completeBaseName();
  auto write = [&](const QString& aExtension, bool aVersion2) {
    QString path = base + aExtension;
    if (!CheckExistingFile(path)) return;
    const QByteArray data = aVersion2 ? woff.SaveWOFF2() : woff.SaveWOFF();
    WriteFileSafely(path, data);
  };
  if (fOptions.WOFFVersions == 0 || fOptions.WOFFVersions == 1) write(QStringLiteral(".woff"), false);
  if (fOptions.WOFFVersions == 0 || fOptions.WOFFVersions == 2) write(QStringLiteral(".woff2"), true);
  DoProgress(QStringLiteral("Finalizing..."), 100);
}

void TOpenTypeExporter::WriteFileSafely(const QString& aPath, const QByteArray& aData) {
  CheckAbort();
  try {
    SaveFileSafely(aPath, [&](TStream& aStream) { aStream.WriteBuffer(aData.constData(), aData.size()); });
  } catch (const EFileStreamError& e) {
    throw FontException(e.Message());
  }
  fWrittenFiles << aPath;
}

QByteArray TOpenTypeExporter::BuildFontFile() {
  TMemoryStream font;
  SaveFontToStream(font);
  // Shared with the stream, not copied: a font's bytes are held once.
  const QByteArray bytes = font.Bytes();
  QByteArray result = bytes;
  if (HintsWithAHinter(fOptions)) {
    // The hinter works on files: both are temporary files of their own.
    QTemporaryFile input(QDir::tempPath() + QStringLiteral("/qmhint-XXXXXX.ttf"));
    QTemporaryFile output(QDir::tempPath() + QStringLiteral("/qmhinted-XXXXXX.ttf"));
    if (input.open() && output.open()) {
      input.write(bytes);
      input.flush();
      output.close();
      if (AddHinting(input.fileName(), output.fileName())) {
        QFile hinted(output.fileName());
        if (hinted.open(QIODevice::ReadOnly)) {
          const QByteArray data = hinted.readAll();
          // Only a readable sfnt replaces the unhinted font.
          if (data.size() >= 12 && (data.startsWith(QByteArray("\x00\x01\x00\x00", 4)) || data.startsWith("true")))
            result = data;
          else {
            fHintExitCode = fHintExitCode ? fHintExitCode : 1;
            fHintMessage = QStringLiteral("The hinter wrote no font");
          }
        }
      }
    } else {
      fHintExitCode = 1;
      fHintMessage = QStringLiteral("No temporary file for the hinter");
    }
  }
  return result;
}

bool TOpenTypeExporter::AddHinting(const QString& aInput, const QString& aOutput) {
  if (fOptions.IncludeHinting == TTTFETriStateValue::tsvHVF) return false;
  DoProgress(QStringLiteral("Generating hinting information..."), 91);
  if (!fHinter) {
    fHintExitCode = 0xFFFFFFFFu;
    fHintMessage = QStringLiteral("No autohinter is installed");
    return false;
  }
  QStringList parameters;
  bool text = false;
  TGlyphContainer* o = nullptr;
  if (!fFontContainer->IsSymbol() && fFontContainer->GlyphByCodepoint(0x6F, o) && fMasterDst) {
    if (TGlyphLayerMaster* layer = o->Layers().FindByMaster(fMasterDst)) {
      const TDoubleRect box = layer->Outline().BoundingBoxInk();
      const double height = box.Bottom - box.Top;
      const double upm = fFontContainer->GlobalMetrics().fUnitsPerEm;
      text = height > 0.3 * upm && height < 0.8 * upm;
    }
  }
  if (!text) parameters << QStringLiteral("--symbol");
  fHintMessage.clear();
  fHintExitCode = fHinter->Hint(
      aInput, aOutput, parameters, [this](int32_t aPercent) { DoProgressRange(91, 99, aPercent); },
      [this] { return fAborted.load(); }, fHintMessage);
  CheckAbort();
  return fHintExitCode == 0;
}

}  // namespace qm
