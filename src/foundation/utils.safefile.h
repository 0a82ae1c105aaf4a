#pragma once
// The one place where a file the user depends on gets new content. The new
// content goes to a temporary file in the target's own folder (the target's
// name with a unique suffix, created exclusively, with the old file's mode);
// it is flushed and synced, renamed over the target, and the folder is synced.
// At every moment a file under the target's name exists and is either the old
// or the complete new content; a failure removes the temporary file and leaves
// the target untouched.
#include <QString>

#include <cstdint>
#include <functional>

#include "foundation/classes.streams.h"

namespace qm {

// The moments of a save a test may stop at (to kill the process there).
enum class TSafeSavePoint : uint8_t {
  sspCreated,  // the temporary file exists and is empty
  sspWritten,  // the content is written, not yet synced
  sspSynced,   // the temporary file is complete on disk, the target still the old one
  sspRenamed,  // the target is the new file, the folder not yet synced
};

// Process-wide; tests only. The hook runs on the saving thread.
using TSafeSaveHook = std::function<void(TSafeSavePoint aPoint, const QString& aTempFileName)>;
void SetSafeSaveHook(TSafeSaveHook aHook);

// The temporary files of a target carry this mark in their names, so that
// nothing takes one of them for the target ("<name>.~qm<random>.tmp").
bool IsSafeSaveTempFile(const QString& aFileName);

// Removes the temporaries that saves of aFileName left behind when they were
// killed: only names of aFileName's own pattern in its folder, only regular
// files, and none a running save still holds (each save locks its own).
// Answers how many it removed.
int RemoveStaleSafeSaveTemps(const QString& aFileName);

// A write-only stream on the temporary file (seeks and reads back work).
class TSafeFileStream : public TStream {
 public:
  int64_t Read(void* aBuffer, int64_t aCount) override;
  int64_t Write(const void* aBuffer, int64_t aCount) override;
  int64_t Seek(int64_t aOffset, TSeekOrigin aOrigin) override;
  int64_t Size() override;
  // The target's name (errors name it; the temporary file is an implementation detail).
  const QString& FileName() const { return fFileName; }

  // The room for pending bytes; a larger write goes to the file directly. A
  // font's tables pass through it while the document and the export's copy
  // are both held, so it stays small.
  static constexpr int64_t kBufferSize = int64_t(256) << 10;

 private:
  friend void SaveFileSafelyWithModeOf(const QString&, const QString&, const std::function<void(TStream&)>&);
  TSafeFileStream(int aFd, QString aFileName) : fFd(aFd), fFileName(std::move(aFileName)) {}
  void Flush();

  int fFd;
  QString fFileName;
  QByteArray fBuffer;        // pending bytes, to be written at fBufferStart
  int64_t fBufferStart = 0;
  int64_t fPosition = 0;
  int64_t fFileSize = 0;     // of what is on disk
};

// Runs aWrite on a stream whose content becomes aFileName's when aWrite
// returns. Anything aWrite raises passes on after the temporary file is
// removed; a failure of the file system raises EFileStreamError "Cannot write
// file "<name>". <reason>". The target is never written directly.
void SaveFileSafely(const QString& aFileName, const std::function<void(TStream&)>& aWrite);

// Whose mode a copy written byte by byte takes: that of the target it
// replaces (new content for the same file), or the source's (a file moved
// onto another file system). A hard link is the source's file itself.
enum class TCopyPermissions : uint8_t { cpTarget, cpSource };

// Makes aTo a copy of aFrom the same way (a hard link renamed into place when
// the file system allows it, else a copy). Raises EFileStreamError.
void CopyFileSafely(const QString& aFrom, const QString& aTo,
                    TCopyPermissions aPermissions = TCopyPermissions::cpTarget);

}  // namespace qm
