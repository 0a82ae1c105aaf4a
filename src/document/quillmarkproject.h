#pragma once
// The project: everything of an open font that its project file stores beside
// the document itself (export settings, editor settings, meta data), the file
// name, where the project came from and whether it changed. It loads and
// saves the whole file, document included, and reads the blocks of older
// project formats. Loads and saves run on the project's worker threads while
// nothing else touches the document.
//
// A save never loses the previous file: the new file is written beside it and
// renamed over it once complete (foundation/utils.safefile.h). A failed save
// leaves the file and the dirty flags as they were.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "document/quillmarkprojectdatatypes.h"
#include "document/quillmarkprojectmeta.h"
#include "document/quillmarkprojectsettings.h"
#include "document/utils.meminifileex.h"
#include "foundation/classes.streams.h"
#include "foundation/threading.progressthread.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TFontContainer;
class TQuillmarkProject;

// Where a project came from. Stored nowhere; the order never changes.
enum class TQMProjectState : uint8_t {
  psNewProject, psProjectFromFont, psSavedProject, psOlderProject, psProjectFromIges
};
QM_ENUM_LAST(TQMProjectState, psProjectFromIges)

using TOnFontModifiedClearNeeded = std::function<void(TQuillmarkProject* aSender)>;
using TUpdateFileName = std::function<void(TQuillmarkProject* aSender, const QString& aFileName)>;
// aSender, aActivity, aPercentage, aForced.
using TOnProjectProgress = std::function<void(TQuillmarkProject*, const QString&, int32_t, bool)>;

namespace project {
// Format majors below this hold a binary font in the FONT block.
constexpr uint16_t cFirstFontBlockMajor = 15;
// Format majors below this load as older projects.
constexpr uint16_t cCurrentMajor = 21;

// The moments a test may stop a save at (to kill the process there).
enum class TSaveTestPoint : uint8_t { stpInFontBlock };
using TSaveTestHook = std::function<void(TSaveTestPoint)>;
// Process-wide; tests only. Runs on the saving thread.
void SetSaveTestHook(TSaveTestHook aHook);

// Reads the binary font of an older project's FONT block into the document.
// The font import sits above the document and installs it at start-up.
using TOlderFontBlockReader = void (*)(TFontContainer& aFontContainer, TStream& aFontBlock);
void SetOlderFontBlockReader(TOlderFontBlockReader aReader);
}  // namespace project

class TQuillmarkProject : public TObjectEx {
  QM_OBJECTEX(TQuillmarkProject, Exception)

 public:
  TQuillmarkProject();
  ~TQuillmarkProject() override;
  TQuillmarkProject(const TQuillmarkProject&) = delete;
  TQuillmarkProject& operator=(const TQuillmarkProject&) = delete;

  // Loads FileName into the (empty) document and the project parts. Raises
  // "Could not open font project <file>" when the container declines the file
  // (with the container's reason on a second line), "Project does not contain
  // a valid font!" without a FONT block; the container's and the block
  // readers' errors pass unchanged. The document stays in one update bracket
  // until the end; after a failure the caller discards it.
  void LoadFromFile();
  // Writes FileName: always true when it returns; raises on failure, leaving
  // the file, the state and the dirty flags as they were.
  bool SaveToFile();
  // Copies the current file to "<name>.bck" (replacing an older backup); the
  // project file itself stays where it is. Nothing happens without a file.
  void CreateBackup();
  static QString BackupFileName(const QString& aFileName);
  // "path" cut to its folder, "components" 2, "contours" 0, "files" 0, in
  // both export sections.
  void UpgradeExportSettings();
  void ClearDirtyAfterLoad();
  void FontDirtyChanged(bool aValue);
  // Any thread; the load stops at its next look.
  void LoadAbort() { fAborted.store(true); }

  // "New Font Project" for a drawing import, the file name for a font file,
  // else the file name without folder and extension.
  QString GetName() const;
  QString Name() const { return GetName(); }
  // "opencontours" of the desktop export settings (TOpenContours), exportsettings::kOpenContoursDefault when absent.
  int32_t GetOpenContours() const;

  const QString& FileName() const { return fFileName; }
  void SetFileName(const QString& aValue);
  TFontContainer* FontContainer() const { return fFontContainer; }
  void SetFontContainer(TFontContainer* aValue) { fFontContainer = aValue; }
  TMemIniFileEx& ExportSettings() { return *fExportSettings; }
  TQuillmarkProjectSettings& Settings() { return *fSettings; }
  TQuillmarkProjectMeta& Meta() { return *fMeta; }
  TGridSettings& Grid() { return fSettings->Grid(); }
  TGuideLineSettings& GuideLines() { return fSettings->GuideLines(); }
  TMetricsSettings& Metrics() { return fSettings->Metrics(); }
  TAnchorSettings& Anchors() { return fSettings->Anchors(); }
  const QStringList& Warnings() const { return fWarnings; }
  bool HasWarnings() const { return !fWarnings.isEmpty(); }
  const QStringList& UserNotesLegacy() const { return fUserNotesLegacy; }

  TQMProjectState State() const { return fState; }
  void SetState(TQMProjectState aValue) { fState = aValue; }
  bool IsDirty() const { return fProjectDirty; }
  bool ExportSettingsDirty() const { return fExportSettingsDirty; }
  bool SettingsDirty() const { return fSettingsDirty; }
  bool FontDirty() const { return fFontDirty; }
  bool ProjectIsLoading() const { return fProjectIsLoading.load(); }
  int32_t Progress() const { return fProgress; }

  bool BackgroundSnapTo() const { return fBackgroundSnapTo; }
  void SetBackgroundSnapTo(bool aValue) { fBackgroundSnapTo = aValue; }
  bool ElementsSnapTo() const { return fElementsSnapTo; }
  void SetElementsSnapTo(bool aValue) { fElementsSnapTo = aValue; }
  // The bits of a TCompatibilityOptions set (fontdata.types.h, whose guideline
  // style cannot sit beside the project settings' own); starts with
  // copOffset and copIncompatible.
  uint64_t ShowCompatibilityBits() const { return fShowCompatibility; }
  void SetShowCompatibilityBits(uint64_t aValue) { fShowCompatibility = aValue; }

  TOnFontModifiedClearNeeded OnFontModifiedClearNeeded;
  TUpdateFileName OnNameChange;
  TOnProjectProgress OnProgress;

  // The export settings' stored form (UTF-16 LE with its byte-order mark, CR LF lines).
  void SaveExportSettingsToStream(TStream& aStream);
  void LoadExportSettingsFromStream(TStream& aStream);

 private:
  bool SaveBlock(const TBlockTagRec& aTag, TStream& aStream);
  void LoadBlocks(class TQuillmarkProjectFile& aFile, uint16_t aMajor);
  void SetDefaultExportSettings();
  void ExportSettingsChanged();
  void SettingsChanged();
  void UpdateDirty();
  void ClearDirtyAfterSave();
  void DoProgress(const QString& aText, int32_t aValue);
  void StepProgress(int32_t aStep);
  void FontSaveProgress(int32_t aPercentage);
  bool CheckAborted() const { return fAborted.load(); }

  int32_t fBeforeFontSaveProgress = 0;
  std::unique_ptr<TMemIniFileEx> fExportSettings;
  bool fExportSettingsDirty = false;
  QString fFileName;
  TFontContainer* fFontContainer = nullptr;
  bool fFontDirty = false;
  std::unique_ptr<TQuillmarkProjectMeta> fMeta;
  int32_t fProgress = 0;
  bool fProjectDirty = false;
  std::atomic<bool> fProjectIsLoading{false};
  std::unique_ptr<TQuillmarkProjectSettings> fSettings;
  bool fSettingsDirty = false;
  TQMProjectState fState = TQMProjectState::psNewProject;
  QStringList fUserNotesLegacy;
  QStringList fWarnings;
  bool fBackgroundSnapTo = false;
  bool fElementsSnapTo = false;
  uint64_t fShowCompatibility = (1u << 1) | (1u << 3);
  std::atomic<bool> fAborted{false};
};

// The project's worker: its progress goes to the thread's progress report,
// and an abort reaches the project's load.
class TProjectThread : public TProgressThreadEx {
 public:
  void Abort() override;
  TQuillmarkProject& Project() const { return fProject; }

 protected:
  TProjectThread(const QString& aName, TQuillmarkProject& aProject);
  ~TProjectThread() override;

  TQuillmarkProject& fProject;
};

class TProjectLoadThread : public TProjectThread {
 public:
  explicit TProjectLoadThread(TQuillmarkProject& aProject);
  ~TProjectLoadThread() override { TerminateAndWait(); }

 protected:
  void ExecuteWork() override;
};

class TProjectSaveThread : public TProjectThread {
 public:
  explicit TProjectSaveThread(TQuillmarkProject& aProject);
  ~TProjectSaveThread() override { TerminateAndWait(); }

 protected:
  void ExecuteWork() override;
};

}  // namespace qm
