/*
 * Saves and loads a project as tagged blocks in a container file and tracks whether the project
 * has unsaved changes. For a save, the container gets SaveBlock as the writer of each tag. A load
 * reads the FONT block into the document first, then LoadBlocks applies the other blocks to the
 * document and the project parts. The document is not owned here and must be set before either; a
 * save also needs a file name. Progress of both directions passes through DoProgress to
 * OnProgress, which a worker thread occupies for as long as it exists.
 */
#include "document/quillmarkproject.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>
#include <mutex>

#include "document/fontcontainer.h"
#include "document/fontcontainer.sidedata.h"
#include "document/glyphcontainer.h"
#include "document/helpers.inifiles.h"
#include "document/quillmarkprojectfile.h"
#include "fontdata/unicodeunit4ic.h"
#include "foundation/fontoptions.h"
#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.safefile.h"
#include "layout/featureset.h"
#include "outline/anchormanager.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Guards gSaveHook, since a std::function cannot be swapped atomically. The block reader is a
// plain function pointer, so an atomic is enough for it.
std::mutex gSaveHookLock;
project::TSaveTestHook gSaveHook;
std::atomic<project::TOlderFontBlockReader> gOlderFontBlockReader{nullptr};

void RunSaveHook(project::TSaveTestPoint aPoint) {
  // The hook is copied under the lock and called after its release, so a hook that itself calls
  // SetSaveTestHook does not deadlock.
  project::TSaveTestHook hook;
  {
    std::lock_guard<std::mutex> lock(gSaveHookLock);
    hook = gSaveHook;
  }
  if (hook) hook(aPoint);
}

// The folder part of a path: the text before the last delimiter; a root keeps it.
QString FolderOf(const QString& aPath) {
  const qsizetype at = aPath.lastIndexOf(QLatin1Char('/'));
  if (at < 0) return QString();
  if (at == 0) return QStringLiteral("/");
  return aPath.left(at);
}

// A note block: plain text lines, the byte-order mark honoured. Without
// one the older program wrote the system code page; text that is valid
// UTF-8 reads as such, anything else as code page 1252, so that an accented
// note is not turned into replacement characters.
QStringList ReadNoteLines(TStream& aStream) {
  const QByteArray bytes = aStream.ReadAll();
  QString text;
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    text = decoder(QByteArrayView(bytes).sliced(2));
  } else if (bytes.startsWith("\xEF\xBB\xBF")) {
    text = QString::fromUtf8(bytes.mid(3));
  } else {
    QStringDecoder utf8(QStringConverter::Utf8);
    text = utf8(bytes);
    if (utf8.hasError()) text = CodePageBytesToUnicode(bytes, 1252);
  }
  QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  // A closing line end leaves one empty string after the split, which is not a note line:
  // "a\r\nb\r\n" gives a, b. Only one is removed, so blank lines before it stay, and an empty
  // block gives an empty list.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Runs aRead on a block's content; a failure without a place of its own
// (a short settings block raises the stream guard's bare message) leaves as
// the project exception naming the block and the offset the read reached.
template <class F>
void ReadBlock(const char* aTag, TStream& aStream, F&& aRead) {
  // Project exceptions already carry their own message, and an abort must keep its type so that it
  // is not reported as a damaged block. Both therefore pass unchanged, and the other library
  // exceptions are rewrapped, for example as "Block KERN, offset 12: ..." when the read stopped at
  // byte 12.
  try {
    aRead();
  } catch (const EQuillmarkProjectException&) {
    throw;
  } catch (const EProgressThreadAborted&) {
    throw;
  } catch (const Exception& e) {
    throw EQuillmarkProjectException(
        QStringLiteral("Block %1, offset %2: %3").arg(QLatin1String(aTag)).arg(aStream.Position()).arg(e.Message()));
  }
}

}  // namespace

void project::SetSaveTestHook(TSaveTestHook aHook) {
  std::lock_guard<std::mutex> lock(gSaveHookLock);
  gSaveHook = std::move(aHook);
}

void project::SetOlderFontBlockReader(TOlderFontBlockReader aReader) { gOlderFontBlockReader.store(aReader); }

// ---- TQuillmarkProject -------------------------------------------------------

TQuillmarkProject::TQuillmarkProject()
    : fExportSettings(std::make_unique<TMemIniFileEx>()),
      fMeta(nullptr),
      fSettings(std::make_unique<TQuillmarkProjectSettings>()) {
  SetDefaultExportSettings();
  // Hooked after the defaults, so a new project is not dirty.
  fExportSettings->OnChange = [this](TMemIniFileEx*) { ExportSettingsChanged(); };
  fSettings->OnChange = [this](TQuillmarkProjectSettings*) { SettingsChanged(); };
  fMeta = std::make_unique<TQuillmarkProjectMeta>();
}

TQuillmarkProject::~TQuillmarkProject() = default;

// Both sections get the same values except for the glyph names, which the desktop section sets for
// release and the web section sets to none. These values remain in force when a loaded file has no
// XPRT block.
void TQuillmarkProject::SetDefaultExportSettings() {
  TMemIniFileEx& ini = *fExportSettings;
  const QString desktop = exportsettings::DesktopSection();
  const QString web = exportsettings::WebSection();
  ini.WriteInteger(desktop, exportsettings::Instances(), exportsettings::kInstancesVariable);
  ini.WriteInteger(desktop, exportsettings::GlyphNames(), exportsettings::kGlyphNamesRelease);
  ini.WriteInteger(desktop, exportsettings::Hinting(), exportsettings::kHintingKeep);
  ini.WriteInteger(desktop, exportsettings::ExistingFiles(), int32_t(TExistingFileAction::efaRenameExisting));
  ini.WriteInteger(web, exportsettings::Instances(), exportsettings::kInstancesVariable);
  ini.WriteInteger(web, exportsettings::GlyphNames(), exportsettings::kGlyphNamesNone);
  ini.WriteInteger(web, exportsettings::Hinting(), exportsettings::kHintingKeep);
  ini.WriteInteger(web, exportsettings::ExistingFiles(), int32_t(TExistingFileAction::efaRenameExisting));
}

void TQuillmarkProject::ExportSettingsChanged() {
  fExportSettingsDirty = true;
  UpdateDirty();
}

void TQuillmarkProject::SettingsChanged() {
  fSettingsDirty = true;
  UpdateDirty();
}

void TQuillmarkProject::FontDirtyChanged(bool aValue) {
  if (aValue == fFontDirty) return;
  fFontDirty = aValue;
  UpdateDirty();
}

// The combined flag is derived from the three parts and stored, so whatever changes a part must
// call this afterwards or IsDirty goes stale.
void TQuillmarkProject::UpdateDirty() { fProjectDirty = fExportSettingsDirty || fSettingsDirty || fFontDirty; }

void TQuillmarkProject::ClearDirtyAfterLoad() {
  fExportSettingsDirty = false;
  fSettingsDirty = false;
  fFontDirty = false;
  UpdateDirty();
}

void TQuillmarkProject::ClearDirtyAfterSave() {
  fExportSettingsDirty = false;
  fSettingsDirty = false;
  fFontDirty = false;
  // The font part is already false here, so a listener that answers with FontDirtyChanged(false)
  // causes no further update. If it sets the flag again instead, the UpdateDirty that follows
  // takes that into account.
  if (OnFontModifiedClearNeeded) OnFontModifiedClearNeeded(this);
  UpdateDirty();
}

QString TQuillmarkProject::GetName() const {
  const QFileInfo info(fFileName);
  switch (fState) {
    case TQMProjectState::psProjectFromIges: return QStringLiteral("New Font Project");
    case TQMProjectState::psProjectFromFont: return info.fileName();
    default: {
      // The extension is what follows the last dot of the file name.
      const QString name = info.fileName();
      // Only the last extension goes: "My.Font.x" gives "My.Font", and a name without a dot is
      // returned whole.
      const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
      return dot < 0 ? name : name.left(dot);
    }
  }
}

int32_t TQuillmarkProject::GetOpenContours() const {
  return fExportSettings->ReadInteger(exportsettings::DesktopSection(), exportsettings::OpenContours(),
                                      exportsettings::kOpenContoursDefault);
}

void TQuillmarkProject::SetFileName(const QString& aValue) {
  // Setting the same name again raises no event, so a listener that writes the name back does not
  // start a loop.
  if (aValue == fFileName) return;
  fFileName = aValue;
  if (OnNameChange) OnNameChange(this, aValue);
}

// Must run once per loaded ini, because each run cuts one more level off the folder: "/out/a.x"
// becomes "/out", and a second run would make that "/". An empty path is left alone. The other
// three values are overwritten whatever the file held.
void TQuillmarkProject::UpgradeExportSettings() {
  for (const QString& section : {exportsettings::DesktopSection(), exportsettings::WebSection()}) {
    const QString path = fExportSettings->ReadString(section, exportsettings::Folder(), QString());
    if (!path.isEmpty()) fExportSettings->WriteString(section, exportsettings::Folder(), FolderOf(path));
    fExportSettings->WriteInteger(section, exportsettings::Components(), exportsettings::kComponentsDefault);
    fExportSettings->WriteInteger(section, exportsettings::Contours(), int32_t(TContourAction::conNoChange));
    fExportSettings->WriteInteger(section, exportsettings::ExistingFiles(),
                                  int32_t(TExistingFileAction::efaRenameExisting));
  }
}

void TQuillmarkProject::SaveExportSettingsToStream(TStream& aStream) { IniSaveToStream(*fExportSettings, aStream); }

// Because nothing of the old content is merged in, a key missing from the stream is missing
// afterwards, even if the constructor had given it a default. Readers such as GetOpenContours
// therefore pass their own fallback.
void TQuillmarkProject::LoadExportSettingsFromStream(TStream& aStream) {
  // The whole ini is replaced; the change event is the caller's to clear.
  IniLoadFromStream(*fExportSettings, aStream);
}

QString TQuillmarkProject::BackupFileName(const QString& aFileName) {
  const QFileInfo info(aFileName);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot < 0 ? name : name.left(dot);
  const QString folder = FolderOf(aFileName);
  // A root folder already ends in its slash, so "/My.Font.x" gives "/My.Font.bck" and not a path
  // with two slashes. A bare file name gives a bare backup name.
  return (folder.isEmpty() ? QString() : folder == QStringLiteral("/") ? folder : folder + QLatin1Char('/')) + stem +
         QStringLiteral(".bck");
}

void TQuillmarkProject::CreateBackup() {
  if (fFileName.isEmpty() || !QFileInfo(fFileName).isFile()) return;
  // A copy, never a move: a file under the project's name exists throughout.
  CopyFileSafely(fFileName, BackupFileName(fFileName));
}

// ---- progress ---------------------------------------------------------------

void TQuillmarkProject::DoProgress(const QString& aText, int32_t aValue) {
  // Kept even when nobody listens, since StepProgress counts on from this value.
  fProgress = aValue;
  if (OnProgress) OnProgress(this, aText, aValue, false);
}

void TQuillmarkProject::StepProgress(int32_t aStep) { DoProgress(QStringLiteral("Processing"), fProgress + aStep); }

// Maps the document's own 0 to 100 onto the 45 points the FONT block has in the whole save: 60
// percent becomes 27 above the starting value. The result is absolute, so repeated reports do not
// add up.
void TQuillmarkProject::FontSaveProgress(int32_t aPercentage) {
  DoProgress(QStringLiteral("Processing"),
             fBeforeFontSaveProgress + int32_t(std::nearbyint(double(aPercentage) * 0.45)));
}

// ---- saving -----------------------------------------------------------------

bool TQuillmarkProject::SaveBlock(const TBlockTagRec& aTag, TStream& aStream) {
  if (aTag == TBlockTagRec("META")) {
    fMeta->SaveToStream(aStream);
    // Returns before the step at the end, so the meta block does not move the progress; FEXT does
    // the same.
    return true;
  }
  if (aTag == TBlockTagRec("PSET")) {
    fSettings->SaveToStream(aStream);
  } else if (aTag == TBlockTagRec("FONT")) {
    // The document's progress handler is borrowed for this block only. It captures this project,
    // so the previous one is put back on success and on failure alike; otherwise later work on the
    // document would still report into the project.
    TOnExtendedProgress previous = fFontContainer->OnProgress();
    fFontContainer->SetOnProgress(
        [this](void*, const QString&, int32_t aPercentage, bool) { FontSaveProgress(aPercentage); });
    try {
      fFontContainer->SaveToProjectStreamEx(aStream);
      // The document reports glyph by glyph and never its end: a written
      // block is its whole share, so the steps after it land on 50, 55, 60.
      FontSaveProgress(100);
      RunSaveHook(project::TSaveTestPoint::stpInFontBlock);
    } catch (...) {
      fFontContainer->SetOnProgress(std::move(previous));
      throw;
    }
    fFontContainer->SetOnProgress(std::move(previous));
  } else if (aTag == TBlockTagRec("XPRT")) {
    SaveExportSettingsToStream(aStream);
  } else if (aTag == TBlockTagRec("FEXT")) {
    fontsidedata::SaveToStream(*fFontContainer, aStream);
    return true;
  } else {
    // An unknown tag is refused without writing anything. A block added to the list in SaveToFile
    // needs its branch here too.
    return false;
  }
  StepProgress(5);
  return true;
}

// The order keeps a failure harmless to the project: the checks come before any change, the meta
// data is copied before the blocks are written, and the state and dirty flags change only once the
// container has been written and closed.
bool TQuillmarkProject::SaveToFile() {
  if (!fFontContainer) RaiseError(QStringLiteral("The project has no font document"));
  if (fFileName.isEmpty()) RaiseError(QStringLiteral("The project has no file name"));
  // The meta's "current" stamp of a failed save must not stay behind.
  TMemoryStream metaBefore;
  IniSaveToStream(fMeta->Data(), metaBefore);
  DoProgress(QStringLiteral("Save"), 0);
  try {
    TQuillmarkProjectFile file;
    const auto callback = [this](const TBlockTagRec& aTag, TStream& aStream) { return SaveBlock(aTag, aStream); };
    // The side block after the four the format always had: their readers
    // look blocks up by tag and never meet it.
    for (const char* tag : {"META", "FONT", "XPRT", "PSET", "FEXT"})
      file.AddFileFromCallback(TBlockTagRec(tag), callback);
    // What a killed save left beside the project goes first: it is full size.
    RemoveStaleSafeSaveTemps(fFileName);
    // Beside the target, synced and renamed over it; never the target itself.
    file.SaveToFile(fFileName);
    file.Close();
  } catch (...) {
    // Writing left the position at the end, so it goes back to the start before the meta data is
    // read again. The error is then passed on, and the dirty flags still show unsaved work.
    metaBefore.SetPosition(0);
    fMeta->LoadFromStream(metaBefore);
    throw;
  }
  fState = TQMProjectState::psSavedProject;
  DoProgress(QStringLiteral("Done"), 100);
  ClearDirtyAfterSave();
  return true;
}

// ---- loading ----------------------------------------------------------------

void TQuillmarkProject::LoadBlocks(TQuillmarkProjectFile& aFile, uint16_t aMajor) {
  TFontContainer& font = *fFontContainer;
  // Each block present is read through aRead, its failures placed.
  auto block = [&](const char* aTag, auto&& aRead) {
    // Blocks are optional: a tag the container does not hold is skipped and its part of the
    // project keeps what it had. This lets one sequence serve the formats of every age.
    if (TStream* s = aFile.GetStream(TBlockTagRec(aTag))) ReadBlock(aTag, *s, [&] { aRead(*s); });
  };
  // The steps add up to 100 over the whole function, 45 of them for the outlines: 5, 10, 15, 20,
  // 25, 70, 75, 80, 100. They are taken whether or not the block exists, so the progress runs
  // alike for each format.
  StepProgress(5);
  block("META", [&](TStream& s) { fMeta->LoadFromStream(s); });
  block("XPRT", [&](TStream& s) { LoadExportSettingsFromStream(s); });
  StepProgress(5);
  block("NOTE", [&](TStream& s) {
    fUserNotesLegacy = ReadNoteLines(s);
    // The legacy note is kept as lines for UserNotesLegacy and also joined into the default
    // master's note. Without a default master only the lines remain.
    if (TFontMaster* master = font.FontMasters().DefaultMaster())
      master->SetNote(fUserNotesLegacy.join(QStringLiteral("\r\n")));
  });
  StepProgress(5);
  block("PSET", [&](TStream& s) { fSettings->LoadFromStream(s); });
  StepProgress(5);
  block("PROP", [&](TStream& s) { font.LoadFontNamesFromStream(s); });
  StepProgress(5);
  // An abort seen at one of these looks simply returns. No exception is raised, so LoadFromFile
  // finishes its normal path with the document only partly filled.
  if (CheckAborted()) return;
  block("LUTL", [&](TStream& s) { font.LoadGlyphOutlinesFromStreamQM13(s, true); });
  StepProgress(45);
  if (CheckAborted()) return;
  // The glyph count is taken here, after the outlines were read, so this block must stay behind
  // LUTL.
  block("GLYF", [&](TStream& s) { font.LoadGlyphPropsFromStreamQM13(s, font.Count()); });
  StepProgress(5);
  if (CheckAborted()) return;
  block("ANCH", [&](TStream& s) {
    TAnchorManager manager(font.FeatureSet().Anchors());
    manager.LoadFromStream(s);
  });
  StepProgress(5);
  if (CheckAborted()) return;
  block("KERN", [&](TStream& s) { font.FeatureSet().LoadFromProjectStreamEx(s); });
  StepProgress(20);
  if (CheckAborted()) return;
  // Older projects kept each glyph's side bearing apart from its outline.
  if (aMajor < project::cFirstFontBlockMajor) font.FixLSB();
  if (CheckAborted()) return;
  // Older formats load as older projects; the oldest had other export settings.
  if (aMajor < project::cCurrentMajor) fState = TQMProjectState::psOlderProject;
  if (aMajor < project::cFirstFontBlockMajor) UpgradeExportSettings();
}

void TQuillmarkProject::LoadFromFile() {
  fProjectIsLoading.store(true);
  fState = TQMProjectState::psSavedProject;
  TQuillmarkProjectFile file;
  bool updating = false;
  // Shared by both ways out. The update bracket is closed only if it was opened. When the load has
  // already failed, an error from closing it is swallowed so that the first error reaches the
  // caller; after a good load it is passed on.
  const auto cleanUp = [&](bool aFailed) {
    if (updating) {
      updating = false;
      try {
        fFontContainer->EndUpdate(true);
      } catch (...) {
        if (!aFailed) throw;
      }
    }
    file.Close();
    fProjectIsLoading.store(false);
  };
  try {
    if (!fFontContainer) RaiseError(QStringLiteral("The project has no font document"));
    TExceptionHandler::StoreInfo(QStringLiteral("FileOpen.Project"), fFileName);
    TExceptionHandler::StoreTrail(QStringLiteral("File.open"), QFileInfo(fFileName).fileName(),
                                  QStringLiteral("project"));
    bool loaded = false;
    try {
      loaded = file.LoadFromFile(fFileName);
    } catch (...) {
      // The container's warnings are taken on this path too, so that the caller can still show
      // them after the exception.
      fWarnings = file.Warnings();
      throw;
    }
    fWarnings = file.Warnings();
    if (loaded) RemoveStaleSafeSaveTemps(fFileName);
    if (!loaded) {
      QString message = Format(QStringLiteral("Could not open font project %s"), {fFileName});
      // Say why: the damaged block and its offset, when the container knows them.
      if (!fWarnings.isEmpty())
        message += QStringLiteral("\r\n") + fWarnings.last();
      else if (!file.LastError().isEmpty())
        message += QStringLiteral("\r\n") + file.LastError();
      RaiseError(message);
    }
    TStream* fontBlock = file.GetStream(TBlockTagRec("FONT"));
    // Checked before the bracket opens, so a file without a font leaves the document untouched.
    if (!fontBlock) RaiseError(QStringLiteral("Project does not contain a valid font!"));
    const uint16_t major = file.Version().VerMajor;
    fFontContainer->BeginUpdate();
    updating = true;
    // From major 15 on the document reads the block itself and its errors pass as they are. Below
    // that the block holds a binary font, which needs the installed reader, and its errors are
    // given the block name and offset.
    if (major >= project::cFirstFontBlockMajor) {
      fFontContainer->LoadFromProjectStreamEx(*fontBlock);
    } else {
      const project::TOlderFontBlockReader reader = gOlderFontBlockReader.load();
      if (!reader) RaiseError(QStringLiteral("Project holds a binary font, and no font import is installed to read it"));
      ReadBlock("FONT", *fontBlock, [&] { reader(*fFontContainer, *fontBlock); });
    }
    // The FONT block has to come first, since the blocks read here add names, outlines, anchors
    // and kerning to the document it fills.
    if (!CheckAborted()) LoadBlocks(file, major);
    // What the FONT block's records lack, once the document is whole.
    if (major >= project::cFirstFontBlockMajor && !CheckAborted())
      if (TStream* side = file.GetStream(TBlockTagRec("FEXT")))
        fontsidedata::LoadFromStream(*fFontContainer, *side, fWarnings);
    fWarnings << fFontContainer->TakeLoadMessages();
  } catch (...) {
    cleanUp(true);
    throw;
  }
  // Stands outside the try, so an error from closing the bracket does not run the clean-up a
  // second time.
  cleanUp(false);
}

// ---- threads ----------------------------------------------------------------

TProjectThread::TProjectThread(const QString& aName, TQuillmarkProject& aProject)
    : TProgressThreadEx(aName), fProject(aProject) {
  // Takes the project's single progress slot and replaces whatever was there, so a project can
  // serve only one worker at a time.
  fProject.OnProgress = [this](TQuillmarkProject*, const QString& aActivity, int32_t aPercentage, bool aForced) {
    UpdateProgress(aActivity, aPercentage, aForced);
  };
}

TProjectThread::~TProjectThread() {
  // The wait comes first: the running work calls OnProgress, which points into this object, so
  // clearing it earlier would race with that call.
  TerminateAndWait();
  fProject.OnProgress = nullptr;
}

void TProjectThread::Abort() {
  // The base class handles the thread's side of the abort; the project's own flag is what
  // LoadFromFile and LoadBlocks look at between blocks.
  TProgressThreadEx::Abort();
  fProject.LoadAbort();
}

TProjectLoadThread::TProjectLoadThread(TQuillmarkProject& aProject)
    : TProjectThread(QStringLiteral("TProjectLoadThread"), aProject) {}

void TProjectLoadThread::ExecuteWork() { fProject.LoadFromFile(); }

TProjectSaveThread::TProjectSaveThread(TQuillmarkProject& aProject)
    : TProjectThread(QStringLiteral("TProjectSaveThread"), aProject) {}

// The result needs no check, since SaveToFile either returns true or raises.
void TProjectSaveThread::ExecuteWork() { fProject.SaveToFile(); }

}  // namespace qm
