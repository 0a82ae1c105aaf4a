// Opening: the kind of a path is told from its existence, content and
// extension, the matching reader runs behind the progress dialog, and the
// export defaults that follow from what was read go to the export settings.
#include "fontmanager/truetypefontmanager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <new>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/tableunknown.h"
#include "export/exportoptions.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "formats/glyphs/glyphs.compiler.h"
#include "formats/ufo/designspaceimporter.h"
#include "formats/ufo/ufoimporter.h"
#include "formats/ufo/ufoimporterthread.h"
#include "foundation/applicationsettings.h"
#include "foundation/fontoptions.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.exceptionhandler.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "tables/opentypeimporter.h"
#include "tables/woffimporter.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Desktop and web export keep separate sections, so a default that holds for both has to be
// written twice. Settings that concern the desktop format alone, such as the glyph names in
// LoadFontFromStreamEx, are written directly instead.
void WriteBoth(TMemIniFileEx& aSettings, const QString& aKey, int32_t aValue) {
  aSettings.WriteInteger(exportsettings::DesktopSection(), aKey, aValue);
  aSettings.WriteInteger(exportsettings::WebSection(), aKey, aValue);
}

// Compares the end of the path without regard to case, so "Font.UFO" matches ".ufo". The caller
// supplies the dot; a folder path with a trailing slash does not match.
bool HasExtension(const QString& aPath, const char* aExtension) {
  return aPath.endsWith(QString::fromLatin1(aExtension), Qt::CaseInsensitive);
}

// Error texts name the absolute path, so that a relative name still tells the user which file was
// meant.
QString Expanded(const QString& aFileName) { return QFileInfo(aFileName).absoluteFilePath(); }

// What a source import passed over: shown once after the load, at most 20
// lines, so a features.fea that did not compile does not go unnoticed.
// The end of a UFO or designspace load: what the import passed over (features.fea
// messages among them) reaches the caller and the user; cubic sources export as CFF.
void TakeSourceImportResult(TActionStatus& aStatus, IUIService& aUI, const QString& aPath, const QStringList& aWarnings,
                            bool aFontWasCFF, TMemIniFileEx& aSettings) {
  // The caller gets the full list in fInfo, while the message box shows a shortened one.
  aStatus.fInfo = aWarnings.join(QStringLiteral("\r\n"));
  TTrueTypeFontManager::ShowSourceWarnings(aUI, aPath, aWarnings, QStringLiteral("opened"));
  if (aFontWasCFF) {
    // The outline format is written only for cubic sources; for others the setting keeps its
    // value.
    aSettings.BeginUpdate();
    WriteBoth(aSettings, exportsettings::OutlineFormat(), exportsettings::kOutlineCFF);
    aSettings.EndUpdateNoNotify();
  }
}

// Every member follows its base glyph, which is scaled by the same matrix.
class TScaledBases : public TBaseTransformLookup {
 public:
  // The matrix is kept as a member, so the lookup does not depend on the caller's variable.
  explicit TScaledBases(const TCM& aMatrix) : fMatrix(aMatrix) {}
  // The member is not looked at: the answer is the same matrix for each one. That holds only while
  // all glyphs of the font are scaled together, as ForceFont does.
  bool Lookup(const TCompositeMember&, TCM& aBaseMatrix) const override {
    aBaseMatrix = fMatrix;
    return true;
  }

 private:
  TCM fMatrix;
};

}  // namespace

// Does nothing for an empty list, so callers need not test it. aDone is the verb put into the
// sentence, such as "opened".
void TTrueTypeFontManager::ShowSourceWarnings(IUIService& aUI, const QString& aPath, const QStringList& aWarnings,
                                              const QString& aDone) {
  if (aWarnings.isEmpty()) return;
  constexpr int kShown = 20;
  // With 25 warnings the box shows the first 20 and then "and 5 more"; with exactly 20 the extra
  // line is left out.
  QStringList lines = aWarnings.mid(0, kShown);
  if (aWarnings.size() > kShown) lines << QStringLiteral("and %1 more").arg(aWarnings.size() - kShown);
  aUI.ShowMessage(QStringLiteral("%1 was %2 with warnings:\n%3")
                      .arg(QDir::toNativeSeparators(aPath), aDone, lines.join(QLatin1Char('\n'))),
                  TMsgDlgType::mtWarning);
}

// Tests run from name to content, and the first match wins. aPath is also an output: for a
// property list inside a source folder it is replaced by that folder, so callers must go on with
// the changed path and not with the one they passed in.
TFontSourceKind TTrueTypeFontManager::DetectSourceKind(QString& aPath) {
  const QFileInfo info(aPath);
  if (info.isFile()) {
    if (HasExtension(aPath, ".qmp") || HasExtension(aPath, ".bck")) return TFontSourceKind::fskProject;
    if (IsGlyphsFileName(aPath)) return TFontSourceKind::fskGlyphs;
    if (IsPlistFileName(aPath)) {
      // Picking "A.glyphspackage/fontinfo.plist" turns the path into the absolute path of
      // "A.glyphspackage". The extension test that follows relies on this, since it looks at the
      // folder's name; a folder with another extension is taken as a UFO.
      aPath = info.absolutePath();
      return HasExtension(aPath, ".glyphspackage") ? TFontSourceKind::fskGlyphsPackage : TFontSourceKind::fskUfo;
    }
    if (IsDesignSpaceFileName(aPath)) return TFontSourceKind::fskDesignspace;
    if (HasExtension(aPath, ".bak")) return TFontSourceKind::fskBackup;
    // Web fonts are told by their first four bytes, whatever the extension. A file under 100
    // bytes, or one that cannot be opened, skips this test and counts as a plain font.
    if (info.size() >= 100) {
      QFile file(aPath);
      if (file.open(QIODevice::ReadOnly)) {
        const QByteArray tag = file.read(4);
        if (tag == "wOFF" || tag == "wOF2") return TFontSourceKind::fskWebFont;
      }
    }
    // This is the fallback, not a confirmed font: whether the content can be read is found out by
    // the importer.
    return TFontSourceKind::fskFont;
  }
  if (info.isDir()) {
    // For a folder the extension alone is not enough; the property list expected inside it must
    // exist too. A ".ufo" folder without metainfo.plist ends as fskOtherFolder, which
    // LoadFontFromFile reports as an error.
    const QDir dir(aPath);
    if (HasExtension(aPath, ".ufo") && dir.exists(QStringLiteral("metainfo.plist"))) return TFontSourceKind::fskUfo;
    if (HasExtension(aPath, ".glyphspackage") && dir.exists(QStringLiteral("fontinfo.plist")))
      return TFontSourceKind::fskGlyphsPackage;
    return TFontSourceKind::fskOtherFolder;
  }
  return TFontSourceKind::fskMissing;
}

// Wraps LoadFontFromFile and turns its exceptions into an error status. The handlers are tried
// from top to bottom, so the one for std::exception has to stay last; placed earlier, it would
// also catch std::bad_alloc and hide the out-of-memory text.
TActionStatus TTrueTypeFontManager::LoadFontFromFileEx(const QString& aFileName) {
  TActionStatus status;
  try {
    status = LoadFontFromFile(aFileName);
  } catch (const FontExceptionComplete& e) {
    // This message is already a full sentence with the file name, as in the checks for masters, so
    // it is shown without the "Cannot open file" prefix.
    status.Error(e.Message());
  } catch (const FontException& e) {
    status.Error(QStringLiteral("Cannot open file %1. %2").arg(Expanded(aFileName), e.Message()));
  } catch (const std::bad_alloc&) {
    status.Error(QStringLiteral("Cannot open file %1. The system is out of memory. Close some applications and try "
                                "again.")
                     .arg(Expanded(aFileName)));
  } catch (const EStreamError&) {
    status.Error(QStringLiteral("Cannot read font data from file %1.").arg(Expanded(aFileName)));
  } catch (const std::exception&) {
    status.Error(QStringLiteral("%1 cannot be identified as a font file.").arg(Expanded(aFileName)));
  }
  // A load that did not succeed leaves nothing of what its reader had filled.
  if (!status.IsSuccess()) ClearDocument();
  return status;
}

// The update bracket makes the clearing one change for the container.
void TTrueTypeFontManager::ClearDocument() {
  fFontContainer->BeginUpdate();
  fFontContainer->ClearAll();
  fFontContainer->EndUpdate(true);
}

// Loads any supported kind of path and may throw; LoadFontFromFileEx is the variant that catches.
// The project state and file name are set before the reader runs, because LoadFontFromProject
// takes no path and works from fProject.
TActionStatus TTrueTypeFontManager::LoadFontFromFile(const QString& aFileName) {
  TExceptionHandler::StoreInfo(QStringLiteral("FileOpen.Font"), aFileName);
  TExceptionHandler::StoreTrail(QStringLiteral("File.open"), QFileInfo(aFileName).fileName(), QStringLiteral("font"));
  TActionStatus status;
  QString path = aFileName;
  // Detection may rewrite path, so the readers and SetFilename use path, while the messages here
  // quote aFileName as the user gave it.
  const TFontSourceKind kind = DetectSourceKind(path);
  fProject->SetState(TQMProjectState::psProjectFromFont);
  fProject->SetFileName(path);
  switch (kind) {
    case TFontSourceKind::fskMissing:
      status.Error(QStringLiteral("File not found: %1").arg(aFileName));
      break;
    case TFontSourceKind::fskOtherFolder:
      status.Error(QStringLiteral("%1 cannot be identified as a font folder.").arg(aFileName));
      break;
    case TFontSourceKind::fskProject:
      status = LoadFontFromProject();
      break;
    case TFontSourceKind::fskGlyphs:
      status = ImportFontFromGlyphs(path);
      break;
    case TFontSourceKind::fskGlyphsPackage:
      status = ImportFontFromGlyphsPackage(path);
      break;
    case TFontSourceKind::fskUfo:
      status = ImportFontFromUfo(path);
      break;
    case TFontSourceKind::fskDesignspace:
      status = ImportFontFromDesignSpace(path);
      break;
    case TFontSourceKind::fskWebFont:
      status = ImportFontFromWoff(path);
      break;
    case TFontSourceKind::fskBackup:
    case TFontSourceKind::fskFont: {
      // The stream lives until the end of this case, and LoadFontFromStreamEx finishes reading
      // within it.
      TMemoryStream stream;
      stream.LoadFromFile(path);
      if (kind == TFontSourceKind::fskBackup) {
        // The offset of the font inside the backup, checked against the file
        // before anything is read there.
        stream.SetPosition(4);
        // The sum is made in 64 bits, so an offset near the 32-bit limit cannot wrap round and
        // pass. In a file of 1000 bytes, offset 988 is the last one accepted: 988 + 12 = 1000.
        const int32_t offset = ReadInt32(stream);
        if (offset < 0 || int64_t(offset) + 12 > stream.Size())
          throw EReadError(QStringLiteral("Backup font offset %1 lies outside the file").arg(offset));
        stream.SetPosition(offset);
      }
      status = LoadFontFromStreamEx(stream);
      break;
    }
  }
  // Returning here keeps the reader's own message; a failed load would otherwise be reported as a
  // font without masters.
  if (!status.IsSuccess()) return status;
  // A reader can succeed and still deliver no masters, or none marked as default. Both cases
  // throw, and LoadFontFromFileEx then clears the document.
  if (fFontContainer->FontMasters().Count() == 0)
    throw FontExceptionComplete(QStringLiteral("%1 has no masters.").arg(aFileName));
  if (!fFontContainer->FontMasters().DefaultMaster())
    throw FontExceptionComplete(QStringLiteral("%1 has no default master.").arg(aFileName));
  // The steps above changed the project, so the dirty state is reset only once they are all done.
  // The font's file name is likewise set only after a successful load.
  fProject->ClearDirtyAfterLoad();
  SetFilename(path);
  return status;
}

// Reads a collection header from the current stream position, finds the offset of the wanted font
// and loads from there. Content that is not a known collection returns an untouched status instead
// of an error; LoadFontFromCollection turns that into its message.
TActionStatus TTrueTypeFontManager::LoadFontFromCollectionStream(TStream& aStream, int32_t aIndex) {
  TActionStatus status;
  uint8_t tag[4];
  aStream.ReadBuffer(tag, 4);
  if (QByteArray(reinterpret_cast<const char*>(tag), 4) != "ttcf") return status;
  const uint32_t version = ReadUInt32BE(aStream);
  if (version != 0x00010000u && version != 0x00020000u) return status;
  const uint32_t count = ReadUInt32BE(aStream);
  if (count == 0) return status;
  // The sign is tested before the cast, since a negative index would become a huge unsigned
  // number. With a count of 4, the indexes 0 to 3 are valid.
  if (aIndex < 0 || uint32_t(aIndex) >= count) {
    status.Error(QStringLiteral("Font collection index out of bounds %1").arg(aIndex));
    return status;
  }
  fFontIndex = aIndex;
  // Each entry of the offset table takes 4 bytes. For a header at position 0, twelve bytes have
  // been read by now, so index 2 moves from 12 to 20.
  aStream.SetPosition(aStream.Position() + 4 * int64_t(aIndex));
  const uint32_t offset = ReadUInt32BE(aStream);
  // The offset is unsigned and can exceed the signed 32-bit range, hence the 64-bit comparison.
  if (int64_t(offset) + 12 > aStream.Size())
    throw EReadError(QStringLiteral("Collection font %1 starts outside the file").arg(aIndex));
  // Font offsets count from the start of the stream, not from the table just read.
  aStream.SetPosition(offset);
  return LoadFontFromStreamEx(aStream);
}

// Does for collections what LoadFontFromFileEx does for single files: exceptions become an error
// status, and a load that did not succeed leaves an empty document.
TActionStatus TTrueTypeFontManager::LoadFontFromCollection(const QString& aFileName, int32_t aIndex) {
  TActionStatus status;
  try {
    TMemoryStream stream;
    stream.LoadFromFile(aFileName);
    status = LoadFontFromCollectionStream(stream, aIndex);
    // arInit means that the stream reader returned early without stating a reason, so the reason
    // is supplied here.
    if (status.fResult == TActionResult::arInit)
      status.Error(QStringLiteral("Failed to load font %1 from collection %2.").arg(aIndex).arg(Expanded(aFileName)));
    if (status.IsSuccess()) {
      fProject->SetState(TQMProjectState::psProjectFromFont);
      fProject->SetFileName(aFileName);
    }
  } catch (const std::exception&) {
    status.Error(QStringLiteral("%1 cannot be identified as a font collection file.").arg(Expanded(aFileName)));
  }
  if (!status.IsSuccess()) ClearDocument();
  return status;
}

// The common end of plain fonts, backups, unpacked web fonts and collection members. The stream
// must already stand at the start of the font. After a successful import, what the importer saw in
// the file decides the export defaults.
TActionStatus TTrueTypeFontManager::LoadFontFromStreamEx(TStream& aStream) {
  const TFixGlyphNames mode =
      AppSettings().FontOpenFriendlyGlyphNames ? TFixGlyphNames::fgnAlways : TFixGlyphNames::fgnAuto;
  TFontLoadThread thread(aStream, *fFontContainer, mode);
  TActionStatus status = UI().RunWithProgress(thread, FontManagerText("Dialogs.LoadFontFile"));
  if (status.IsSuccess()) {
    // The importer belongs to the thread object, so the reference is good until this method
    // returns.
    TOpenTypeImporter& importer = thread.OpenTypeImporter();
    TMemIniFileEx& settings = fProject->ExportSettings();
    // The writes up to EndUpdateNoNotify form one batch. Settings without a matching finding in
    // the font are not touched.
    settings.BeginUpdate();
    WriteBoth(settings, exportsettings::Contours(), int32_t(TContourAction::conNoChange));
    if (!importer.HasPostscriptNames())
      settings.WriteInteger(exportsettings::DesktopSection(), exportsettings::GlyphNames(),
                            exportsettings::kGlyphNamesNone);
    if (importer.LegacyKern())
      settings.WriteInteger(exportsettings::DesktopSection(), exportsettings::Kerning(),
                            exportsettings::kKerningLegacy);
    // CFF sources go back to CFF. For colour, COLR is tested before SVG, so a font with both
    // tables gets the COLR setting; with SVG alone, the presence of a CPAL table picks between the
    // two SVG settings.
    if (importer.FontWasCFF()) WriteBoth(settings, exportsettings::OutlineFormat(), exportsettings::kOutlineCFF);
    // A COLR table of version 1 is kept as it was read: only COLR output writes it.
    if (importer.FontTableCOLR() || fFontContainer->UnknownTables().TableByTag(TTag("COLR")))
      WriteBoth(settings, exportsettings::Color(), exportsettings::kColorCOLR);
    else if (importer.FontTableSVG())
      WriteBoth(settings, exportsettings::Color(),
                importer.FontTableCPAL() ? exportsettings::kColorSVGCPAL : exportsettings::kColorSVG);
    settings.EndUpdateNoNotify();
    status.fInfo = importer.Messages().join(QStringLiteral("\r\n"));
    ShowSourceWarnings(UI(), fProject->FileName(), importer.Messages(), QStringLiteral("opened"));
  }
  fProject->ClearDirtyAfterLoad();
  return status;
}

// Imports without the progress dialog and lets exceptions through to the caller. It can drop the
// outlines and keep the rest of the font, and it can turn the font into a cubic one with
// ForceFont.
void TTrueTypeFontManager::LoadFontFromStream(TStream& aStream, TBezierCurve aConvertTo, bool aIncludeOutlines) {
  fFontContainer->BeginUpdate();
  try {
    {
      // The extra block destroys the importer before the glyphs it filled are changed further.
      TOpenTypeImporter importer(*fFontContainer);
      importer.FixGlyphNames = TFixGlyphNames::fgnAlways;
      importer.ImportFromStream(aStream, TImportContext::Normal);
    }
    if (!aIncludeOutlines) fFontContainer->RemoveAllGlyphOutlines();
    if (aConvertTo == TBezierCurve::bcCubicCFF) {
      ForceFont(aConvertTo);
    } else {
      TMemIniFileEx& settings = fProject->ExportSettings();
      // A font that is not converted is set to autohinting for both kinds of export; the cubic
      // branch gets its outline setting from ForceFont.
      WriteBoth(settings, exportsettings::Hinting(), exportsettings::kHintingAutohint);
    }
  } catch (...) {
    // The update has to be closed on the error path as well, or the container would stay in its
    // updating state. What was imported so far is not cleared here.
    fFontContainer->EndUpdate(true);
    throw;
  }
  fFontContainer->EndUpdate(true);
  fProject->ClearDirtyAfterLoad();
}

// Takes the file from fProject, so SetFileName must have been called before. Unlike the font and
// source readers it writes no export settings.
TActionStatus TTrueTypeFontManager::LoadFontFromProject() {
  TProjectLoadThread thread(*fProject);
  TActionStatus status = UI().RunWithProgress(thread, FontManagerText("Dialogs.LoadFontProject"));
  if (status.IsSuccess()) ShowSourceWarnings(UI(), fProject->FileName(), fProject->Warnings(), QStringLiteral("opened"));
  return status;
}

// Runs the UFO reader and, on success only, applies the metrics option and the export defaults.
// The order matters at the end: the dirty state is cleared after those settings are written, so
// that they do not count as the user's changes.
TActionStatus TTrueTypeFontManager::ImportFontFromUfo(const QString& aFilename) {
  TActionStatus status;
  {
    TUFOImporterThread thread(fFontContainer.get(), aFilename);
    status = UI().RunWithProgress(thread, FontManagerText("Dialogs.LoadUFO"));
    if (status.IsSuccess()) {
      InitAutoMetricsOption(thread.StatedAdditionalMetrics());
      TakeSourceImportResult(status, UI(), aFilename, thread.Warnings(), thread.FontWasCFF(), fProject->ExportSettings());
    }
  }
  fProject->ClearDirtyAfterLoad();
  return status;
}

// Follows the same steps as the UFO import, with the reader for several sources joined by one
// designspace file.
TActionStatus TTrueTypeFontManager::ImportFontFromDesignSpace(const QString& aFilename) {
  TActionStatus status;
  {
    TDesignSpaceImporterThread thread(fFontContainer.get(), aFilename);
    status = UI().RunWithProgress(thread, FontManagerText("Dialogs.LoadDesignspace"));
    if (status.IsSuccess()) {
      InitAutoMetricsOption(thread.StatedAdditionalMetrics());
      TakeSourceImportResult(status, UI(), aFilename, thread.Warnings(), thread.FontWasCFF(), fProject->ExportSettings());
    }
  }
  fProject->ClearDirtyAfterLoad();
  return status;
}

TActionStatus TTrueTypeFontManager::ImportFontFromGlyphs(const QString& aFilename) {
  return ImportFontFromGlyphsGeneric(FontManagerText("Dialogs.ImportGlyphsFile"), false, aFilename);
}

TActionStatus TTrueTypeFontManager::ImportFontFromGlyphsPackage(const QString& aFilename) {
  return ImportFontFromGlyphsGeneric(FontManagerText("Dialogs.ImportGlyphsPackage"), true, aFilename);
}

// Serves both the single file and the package; aPackage tells the compiler how to read aSource.
// The dirty state is left to LoadFontFromFile, which clears it after every successful load.
TActionStatus TTrueTypeFontManager::ImportFontFromGlyphsGeneric(const QString& aCaption, bool aPackage,
                                                                const QString& aSource) {
  TActionStatus status;
  {
    TGlyphsCompilerThread thread(fFontContainer.get());
    thread.Source = aSource;
    thread.AsPackage = aPackage;
    // Errors are shown as they arrive, with their line and column. Messages of other levels are
    // not shown here; after a successful load the compiler's list goes through ShowSourceWarnings.
    thread.OnMessage = [this](TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol) {
      if (aLevel == TCompilerMessageLevel::cmlError)
        UI().ShowMessage(FormatCompilerMessage(aLevel, aMessage, aLine, aCol), TMsgDlgType::mtError);
    };
    status = UI().RunWithProgress(thread, aCaption);
    if (status.IsSuccess()) ShowSourceWarnings(UI(), aSource, thread.Compiler().Messages(), QStringLiteral("opened"));
  }
  // The thread object is gone by now, so this part reads only the container. A source with
  // palettes gets the SVG setting with CPAL; one without gets an initial palette, and its colour
  // setting stays as it was.
  if (status.IsSuccess()) {
    TMemIniFileEx& settings = fProject->ExportSettings();
    settings.BeginUpdate();
    WriteBoth(settings, exportsettings::Contours(), int32_t(TContourAction::conNoChange));
    if (!fFontContainer->Palettes().IsEmpty())
      WriteBoth(settings, exportsettings::Color(), exportsettings::kColorSVGCPAL);
    else
      fFontContainer->InitPalette();
    settings.EndUpdateNoNotify();
  }
  return status;
}

// Unpacks the web font to a plain font in memory and loads that like any other font file.
TActionStatus TTrueTypeFontManager::ImportFontFromWoff(const QString& aFilename) {
  TMemoryStream stream;
  try {
    TWOFFImporter woff;
    woff.LoadWOFFFromFile(aFilename);
    woff.SaveTTFToStream(stream);
  } catch (const EWOFFException& e) {
    // Rethrown as FontException so that LoadFontFromFileEx can put the reason after the file name.
    throw FontException(e.Message());
  }
  // Writing left the position at the end, and the importer reads from the current position.
  stream.SetPosition(0);
  return LoadFontFromStreamEx(stream);
}

// Needs the masters to be loaded, and does nothing without a default master. Both horizontal
// script sizes must be 0 for the option to be written; one stated size is enough to leave it
// alone. The two sizes are also taken out of aStated, so a set with an underline value and
// amSubscriptXSize is passed on with the underline value only.
void TTrueTypeFontManager::InitAutoMetricsOption(TAdditionalMetrics aStated) {
  TFontMaster* master = fFontContainer->FontMasters().DefaultMaster();
  if (!master) return;
  TMemIniFileEx& settings = fProject->ExportSettings();
  settings.BeginUpdate();
  // The script sizes, left out or 0, are worked out on export; every other
  // value the source stated (its underline, its strikeout) stays its own.
  if (master->Metrics().SubscriptXSize == 0 && master->Metrics().SuperscriptXSize == 0)
    WriteAutoMetricsOption(settings, true,
                           aStated - TAdditionalMetric::amSubscriptXSize - TAdditionalMetric::amSuperscriptXSize);
  settings.EndUpdateNoNotify();
}

void TTrueTypeFontManager::BeginUpdate() { fFontContainer->BeginUpdate(); }

void TTrueTypeFontManager::EndUpdate() { fFontContainer->EndUpdate(true); }

// Converts every layer set of the font within one update. The catch block closes the update and
// passes the exception on, which keeps BeginUpdate and EndUpdate paired.
void TTrueTypeFontManager::SetAllBezierCurves(TBezierCurve aBezierCurve) {
  BeginUpdate();
  try {
    for (int i = 0; i < fFontContainer->Count(); ++i)
      fFontContainer->Items(i)->SetAllBezierCurves(aBezierCurve, 0.5, true);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Brings the font to cubic curves on an em of 1000 units: first the curves, then outlines and
// advances, then fixed metrics for the default master.
void TTrueTypeFontManager::ForceFont(TBezierCurve) {
  TGlobalMetrics& metrics = fFontContainer->GlobalMetrics();
  // The old em must be read before it is overwritten. A value of 0 or less counts as 1000, which
  // gives a scale of 1; 2048 gives about 0.488.
  const double upm = metrics.fUnitsPerEm > 0 ? metrics.fUnitsPerEm : 1000;
  metrics.fUnitsPerEm = 1000;
  const double scale = 1000.0 / upm;
  SetAllBezierCurves(TBezierCurve::bcCubicCFF);
  // Every glyph is scaled about the origin; members follow their bases,
  // which are scaled alike, so only their offsets scale. Every layer is
  // scaled, not only the masters (as the Scale step would), so that
  // intermediate and background layers keep their size against them.
  TCM matrix = MatrixIdentity();
  MatrixScaleUniform(matrix, scale);
  const TScaledBases bases(matrix);
  BeginUpdate();
  try {
    for (int i = 0; i < fFontContainer->Count(); ++i)
      for (const auto& item : fFontContainer->Items(i)->Layers()) {
        TGlyphLayerNew* layer = item.get();
        // The template's instructions fit neither the cubic points nor the new size.
        layer->Outline().RemoveHintingData();
        layer->Outline().TransMatrixFollowing(matrix, &bases);
        TOutlineMetrics& m = layer->Metrics();
        // Advances are rounded to whole units after scaling: 1229 in an em of 2048 becomes 600.1
        // and is stored as 600.
        m.InitAW(std::nearbyint(m.ValueAW() * scale));
        m.InitAH(std::nearbyint(m.ValueAH() * scale));
      }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  if (TFontMaster* master = fFontContainer->FontMasters().DefaultMaster()) {
    // These values are set outright in the new em, not scaled from the old ones. Ascender and
    // descender span 750 + 250 = 1000 units, one em. Other masters keep their metrics.
    TVariationMetrics& v = master->Metrics();
    v.TypoAscender = 750;
    v.TypoDescender = -250;
    v.TypoLineGap = 0;
    v.xHeight = 450;
    v.CapHeight = 680;
    v.WinAscent = 800;
    v.WinDescent = -200;
    v.StrikeoutPosition = 250;
    v.StrikeoutSize = 50;
    v.UnderlineThickness = 50;
    v.SubscriptXSize = 700;
    v.SubscriptYSize = 650;
    v.SubscriptXOffset = 0;
    v.SubscriptYOffset = 140;
    v.SuperscriptXSize = 700;
    v.SuperscriptYSize = 650;
    v.SuperscriptXOffset = 100;
    v.SuperscriptYOffset = 350;
    v.UnderlinePosition = -75;
    master->MetricsEx().Ascender = 750;
    master->MetricsEx().Descender = -250;
    master->MetricsEx().LineGap = 0;
  }
  WriteBoth(fProject->ExportSettings(), exportsettings::OutlineFormat(), exportsettings::kOutlineCFF);
}

// Sets up names, file names, time stamps and embedding for a new font. Names the settings do not
// include are left as they are, apart from those cleared explicitly below.
void TTrueTypeFontManager::InitializeNewProjectProperties(const QString& aDefaultName,
                                                          TFontSubfamilyStyle aFontSubfamily) {
  const QDateTime now = QDateTime::currentDateTime();
  // Font time stamps count seconds from the start of 1904 in UTC, so the current time is converted
  // to UTC before the difference is taken. The year for the name texts comes from local time
  // instead.
  const QDateTime epoch(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
  const int64_t stamp = std::llround(double(epoch.msecsTo(now.toUTC())) / 1000.0);
  const QString year = QString::number(now.date().year());
  TGlobalMetrics& metrics = fFontContainer->GlobalMetrics();
  metrics.fFontName.SetDefaultName(aDefaultName);
  // The style is added to the file names only: family "Foo" in bold gives "Foo Bold.ttf" and "Foo
  // Bold.qmp", while the font name stays "Foo".
  QString base = aDefaultName;
  switch (aFontSubfamily) {
    case TFontSubfamilyStyle::fsfsItalic:
      base += QStringLiteral(" Italic");
      break;
    case TFontSubfamilyStyle::fsfsBold:
      base += QStringLiteral(" Bold");
      break;
    case TFontSubfamilyStyle::fsfsBoldItalic:
      base += QStringLiteral(" Bold Italic");
      break;
    default:
      break;
  }
  SetFilename(base + QStringLiteral(".ttf"));
  fProject->SetFileName(base + QStringLiteral(".qmp"));
  metrics.fCreated = stamp;
  metrics.fModified = stamp;
  metrics.fFontRevision = TFixedRec::FromValue(65536);
  static const int32_t kEmbedding[] = {0, 8, 4, 2};
  const int32_t item = AppSettings().DefaultPersFontEmbeddingItemIndex;
  // The setting is an index into the table, so item 1 gives 8 and item 3 gives 2. An index outside
  // 0 to 3 falls back to 0 instead of reading past the table.
  metrics.fFontEmbedding = item >= 0 && item < 4 ? kEmbedding[item] : 0;
  TVarInstance& instance = fFontContainer->GetDefaultVarInstance();
  // Names left from the template would describe another font, so the default instance starts with
  // these emptied.
  instance.StyleName.ClearNonDefault();
  instance.NameFullFontName.SetDefaultName(QString());
  instance.NameVersion.SetDefaultName(QString());
  instance.NameUniqueFontID.SetDefaultName(QString());
  instance.NamePostScript.SetDefaultName(QString());
  // Fills one name from its template, or leaves it alone when the setting is off. Placeholders
  // match in any case: for family "Foo", "<Font Family> is a trademark" becomes "Foo is a
  // trademark".
  auto fill = [&](bool aIncluded, const QString& aTemplate, TSingleNameList& aName) {
    if (!aIncluded) return;
    QString text = aTemplate;
    text.replace(QStringLiteral("<font family>"), aDefaultName, Qt::CaseInsensitive);
    text.replace(QStringLiteral("<year>"), year, Qt::CaseInsensitive);
    aName.SetDefaultName(text);
  };
  const TAppSettings& s = AppSettings();
  fill(s.DefaultNamingCopyrightIncluded, s.DefaultNamingCopyrightText, metrics.fNameCopyright);
  fill(s.DefaultNamingTrademarkIncluded, s.DefaultNamingTrademarkText, metrics.fNameTrademark);
  fill(s.DefaultNamingFontDesignerIncluded, s.DefaultNamingFontDesignerText, metrics.fNameDesigner);
  fill(s.DefaultNamingFontDesignerLinkIncluded, s.DefaultNamingFontDesignerLinkText, metrics.fNameDesignerURL);
  fill(s.DefaultNamingLicenseAgreementIncluded, s.DefaultNamingLicenseAgreementText, metrics.fNameLicense);
  fill(s.DefaultNamingLicenseAgreementLinkIncluded, s.DefaultNamingLicenseAgreementLinkText,
       metrics.fNameLicenseURL);
  // The description depends on no setting and replaces the default text each time.
  metrics.fNameDescription.SetDefaultName(QStringLiteral("This font was created using ") +
                                          TSystemUtils::AppNameVersion() + QStringLiteral(", the type editor."));
}

}  // namespace qm
