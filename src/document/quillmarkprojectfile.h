#pragma once
// The project file: a signed container of at most 12 tagged blocks. Each
// block is stored plain, or deflated and cut into chunks written in shuffled
// order. The container knows nothing of what the blocks hold: the project
// fills them through callbacks when saving and asks for their content when
// loading. One container serves one load or one save, on one thread.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "document/quillmarkprojectdatatypes.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EQuillmarkProjectException, Exception)

class TQuillmarkProjectFile;

// Writes a block's content into aStream when the file is saved; the result is not used.
using TQuillmarkProjectCallback = std::function<bool(const TBlockTagRec& aTag, TStream& aStream)>;

// Asks the user about a file of a newer format and answers the modal result
// of the button pressed: 6 Yes, 7 No, 2 Cancel. Runs on the main thread.
using TNewVersionPrompt = std::function<int(const QString& aMessage, bool aCanContinue)>;

namespace projectfile {
constexpr uint16_t cFormatMajor = 21;
constexpr uint16_t cFormatMinor = 0;
constexpr int cMaxBlocks = 12;
constexpr int cHeaderSize = 20;
constexpr int cEntrySize = 17;
// Inflated content never grows beyond this, whatever a damaged block declares.
constexpr int64_t cMaxInflatedSize = int64_t(1) << 30;
extern const char* const cNewVersionCanContinue;
extern const char* const cNewVersionCannotOpen;

// The chunk size the writer uses for packed data of aPackedLength bytes.
uint32_t ChunkSizeFor(int64_t aPackedLength);
// The CRC-32 of the whole stream (read from position 0 in 32 KiB pieces); the
// position is kept. 0 without a stream.
uint32_t StreamCRC32(TStream* aStream);

// The prompt every container uses unless it was given its own (the user
// interface installs one at start-up). Without any prompt a newer file is not opened.
void SetDefaultNewVersionPrompt(TNewVersionPrompt aPrompt);
}  // namespace projectfile

class TQMPFileBlock : public TObjectEx {
  QM_OBJECTEX(TQMPFileBlock, EQuillmarkProjectException)

 public:
  // aStream: the raw bytes (a window on the file when loading, the content
  // when saving); owned when aOwnStream.
  TQMPFileBlock(TQuillmarkProjectFile& aProject, TBlockTagRec aTag, TBlockFlags aFlags, TStream* aStream,
                bool aOwnStream);
  ~TQMPFileBlock() override;

  // Unpacks a chunked block; raises on damage.
  void Initialize();
  // The content, positioned at 0: the unpacked data of a chunked block, else the raw stream.
  TStream* GetStream();
  // The CRC-32 of the content (once Initialize unpacked it).
  uint32_t ContentCRC();
  // Lets the callback fill the content stream and answers it.
  TStream* GetSavableStream();

  const TBlockTagRec& BlockTag() const { return fBlockTag; }
  TBlockFlags BlockFlags() const { return fBlockFlags; }
  TQuillmarkProjectFile& Project() const { return fProject; }
  TStream* RawStream() const { return fStream; }
  TQuillmarkProjectCallback Callback;

 private:
  void DecodeChunks();

  TBlockTagRec fBlockTag;
  TBlockFlags fBlockFlags;
  TQuillmarkProjectFile& fProject;
  TStream* fStream;
  std::unique_ptr<TStream> fOwnedStream;
  TMemoryStream fDataStream;
  uint32_t fContentCRC = 0;
};

class TQuillmarkProjectFile : public TObjectEx {
  QM_OBJECTEX(TQuillmarkProjectFile, EQuillmarkProjectException)

 public:
  TQuillmarkProjectFile();
  ~TQuillmarkProjectFile() override;
  TQuillmarkProjectFile(const TQuillmarkProjectFile&) = delete;
  TQuillmarkProjectFile& operator=(const TQuillmarkProjectFile&) = delete;

  // Reads the header and directory of the file and unpacks its blocks.
  // Project exceptions (a short or foreign file) pass to the caller; a
  // damaged block makes the result false with LastError "The project file is
  // corrupt." and a line in Warnings, and the other blocks stay readable.
  bool LoadFromFile(const QString& aFileName);
  // The same on the caller's stream from its position 0; project exceptions
  // become LastError and a false result.
  bool LoadFromStream(TStream& aStream);

  // The content of the first block with the tag, positioned at 0; nullptr when
  // none. It belongs to the block and lives until Close.
  TStream* GetStream(const TBlockTagRec& aTag);
  bool FileExists(const TBlockTagRec& aTag) const;

  // A block whose content the callback writes at save time (no check for an existing tag).
  void AddFileFromCallback(const TBlockTagRec& aTag, TQuillmarkProjectCallback aCallback);
  // A block over the file's bytes. Both raise "A file with tag "<tag>" already exists!".
  void AddFileFromFile(const TBlockTagRec& aTag, const QString& aFileName);
  // A block over the caller's stream, which must outlive the save.
  void AddFileFromStream(const TBlockTagRec& aTag, TStream& aStream);

  // Writes the whole file and only then replaces aFileName, so a failed save
  // leaves the old file as it was.
  void SaveToFile(const QString& aFileName);
  // Writes at the stream's position; offsets count from there.
  void SaveToStream(TStream& aStream);

  void Close();

  const QStringList& Warnings() const { return fWarnings; }
  bool HasWarnings() const { return !fWarnings.isEmpty(); }
  const QString& LastError() const { return fLastError; }
  const TQMPVersionRec& Version() const { return fVersion; }
  int BlockCount() const { return static_cast<int>(fBlocks.size()); }
  TQMPFileBlock* Block(int aIndex) const;

  // The chunk order of saved blocks comes from this generator, seeded from the
  // clock unless a test fixes the seed.
  void SetRandomSeed(uint64_t aSeed) { fRandom.seed(aSeed); }
  // The most a chunked block may inflate to (at most the built-in 1 GiB).
  void SetMaxInflatedSize(int64_t aSize) { fMaxInflatedSize = std::min(aSize, projectfile::cMaxInflatedSize); }
  // The newer-format question of this container (default: the process-wide one).
  void SetNewVersionPrompt(TNewVersionPrompt aPrompt) { fNewVersionPrompt = std::move(aPrompt); }

  // Answers whether the file may be opened after the question (only with
  // aCanContinue and the answer No); Yes opens the maker's web site.
  bool ShowNewVersionRequiredDialog(bool aCanContinue);

 private:
  friend class TQMPFileBlock;

  bool ReadDirectory();
  void WriteProject();
  void WritePlainBlock(TQMPFileBlock& aBlock, TStream& aContent, uint8_t* aEntry);
  void WriteChunkedBlock(TQMPFileBlock& aBlock, TStream& aContent, uint8_t* aEntry);
  std::vector<uint32_t> ShuffleChunkIndexes(uint32_t aCount);
  void CheckNewTag(const TBlockTagRec& aTag) const;
  TQMPFileBlock* FindBlock(const TBlockTagRec& aTag) const;
  void AddWarning(const QString& aWarning) { fWarnings.append(aWarning); }

  QStringList fWarnings;
  std::unique_ptr<TStream> fBaseStream;  // the file while one is open for reading
  std::unique_ptr<TStream> fOwnedStream;  // fStream when the container made it
  TStream* fStream = nullptr;
  std::vector<std::unique_ptr<TQMPFileBlock>> fBlocks;
  int64_t fStreamStartPos = 0;
  QString fLastError;
  TQMPVersionRec fVersion;
  std::mt19937_64 fRandom;
  TNewVersionPrompt fNewVersionPrompt;
  int64_t fMaxInflatedSize = projectfile::cMaxInflatedSize;
};

}  // namespace qm
