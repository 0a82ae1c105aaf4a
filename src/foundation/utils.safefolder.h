#pragma once
// The one crash-safe way a folder of many files (a UFO) gets new content.
// The new files go into a staging folder beside the target
// ("<name>.~qm<random>.dir"); each file is synced on a few threads of the
// write's own as soon as it is written, so the syncs overlap the writing.
// Commit waits for them, makes the folders durable, swaps the staging folder
// with the target in one rename, syncs the parent folder and hands the old
// content to a thread that removes it. No call flushes the whole file
// system. On a file system with one journal (ext3/4, xfs) a file's sync only
// waits for its data to reach the device, and one commit at the end makes
// every file and folder durable at once; elsewhere each file and folder has
// its fsync; on a memory file system nothing is synced. At every
// moment the target's name holds the whole old folder or the whole new one;
// a failure, or a write given up before Commit, removes the staging folder.
// Staging folders that a killed write left behind are removed when the next
// write of the same target starts.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace qm {

// The moments of a folder write a test may stop at (to fail or kill it there).
enum class TSafeFolderPoint : uint8_t {
  sfpSynced,   // the staging folder is complete on disk, the target still the old one
  sfpSwapped,  // the target is the new folder, the old one not yet removed
};

// Process-wide; tests only. The hook runs on the writing thread; what it
// raises passes on as a failure of the write.
using TSafeFolderHook = std::function<void(TSafeFolderPoint aPoint, const QString& aStagingFolder)>;
void SetSafeFolderHook(TSafeFolderHook aHook);

// The old content of committed writes is removed on a thread of its own;
// this returns once it all is gone (tests, and a caller about to read the
// parent folder).
void WaitForSafeFolderRemovals();

// Whether a folder's name marks it as a staging folder of this kind.
bool IsSafeFolderStaging(const QString& aFolderName);

class TSafeFolderWrite {
 public:
  // How the staging folder's file system makes the files durable.
  enum class TDurability : uint8_t {
    dNone,      // a memory file system: nothing outlives the machine
    dBatch,     // one journal: each file's data written out, one commit for all
    dEachFile,  // an fsync of every file and folder
  };

  // Makes the staging folder beside aTarget (an existing folder or none).
  // Raises EFileStreamError.
  explicit TSafeFolderWrite(const QString& aTarget);
  // Removes the staging folder unless committed; never raises.
  ~TSafeFolderWrite();
  TSafeFolderWrite(const TSafeFolderWrite&) = delete;
  TSafeFolderWrite& operator=(const TSafeFolderWrite&) = delete;

  const QString& Target() const { return fTarget; }
  const QString& Folder() const { return fStaging; }
  TDurability Durability() const;
  // aRelativePath inside the staging folder, with its folders; raises
  // EFileStreamError naming the file as it will be in the target.
  void WriteFile(const QString& aRelativePath, const QByteArray& aBytes);
  // The old target's files that aKeep accepts (by their path relative to it,
  // with '/') come along into the new folder: linked where the file system
  // allows it, else copied. The old target is only read.
  void CarryOver(const std::function<bool(const QString& aRelativePath)>& aKeep);
  // Syncs, swaps and has the old content removed off the caller's thread.
  // Raises EFileStreamError; the target is then still the whole old folder,
  // unless the swap was done.
  void Commit();

 private:
  class TFileSyncer;
  void Fail(const QString& aWhat, int aError) const;
  QString fTarget;
  QString fStaging;
  std::unique_ptr<TFileSyncer> fSyncer;  // the written files' syncs
  QStringList fFolders;  // folders in it, the staging folder first
  bool fCommitted = false;
};

}  // namespace qm
