/*
 * Reads and writes one container: a 20-byte header, a directory of 17-byte entries, then the bytes
 * of the blocks. Loading puts a window over the source, checks the header, builds one block per
 * directory entry and lets each block unpack itself. Saving reserves the directory, writes the
 * blocks one by one while filling in their entries, then goes back and writes the finished
 * directory. Both directions work through fStream; while it is set the container refuses to load,
 * and while it is open for reading it refuses to save, until Close.
 */
#include "document/quillmarkprojectfile.h"

#include <QCoreApplication>
#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <mutex>

#include "document/streams.substream.h"
#include "foundation/ravl.system.h"
#include "foundation/threading.threadex.h"
#include "foundation/utils.makerpages.h"
#include "foundation/utils.safefile.h"

namespace qm {

namespace projectfile {

const char* const cNewVersionCanContinue =
    "This project was created with a newer version of Quillmark and contains features not supported by this "
    "version. Do you want to visit our website to check for a newer version of Quillmark?";
const char* const cNewVersionCannotOpen =
    "This project was created with a newer version of Quillmark and cannot be opened. Do you want to visit our "
    "website to check for a newer version of Quillmark?";

namespace {

// A local static is built on first use, so a prompt can be installed during static initialization
// whatever the order of the source files.
std::mutex& PromptLock() {
  static std::mutex lock;
  return lock;
}
// Touch the result only while holding PromptLock; containers on several threads may share this one
// prompt.
TNewVersionPrompt& DefaultPrompt() {
  static TNewVersionPrompt prompt;
  return prompt;
}

}  // namespace

// An empty function removes the default again. A container copies the prompt when it asks, so a
// change here affects the next question, not one already on screen.
void SetDefaultNewVersionPrompt(TNewVersionPrompt aPrompt) {
  std::lock_guard<std::mutex> lock(PromptLock());
  DefaultPrompt() = std::move(aPrompt);
}

// Each size must be a power of two, since DecodeChunks refuses others. The bounds are exclusive:
// 10239 packed bytes give 1024, 10240 give 2048. The reader takes the size from the block itself,
// so the steps can change without making existing files unreadable.
uint32_t ChunkSizeFor(int64_t aPackedLength) {
  if (aPackedLength < 10240) return 1024;
  if (aPackedLength < 51200) return 2048;
  if (aPackedLength < 102400) return 8192;
  if (aPackedLength < 1024000) return 32768;
  return 524288;
}

// An empty stream gives 0, the start value of crc32, the same answer as for no stream.
uint32_t StreamCRC32(TStream* aStream) {
  if (!aStream) return 0;
  const int64_t position = aStream->Position();
  aStream->SetPosition(0);
  uLong crc = crc32(0L, Z_NULL, 0);
  std::vector<Bytef> buffer(32768);
  for (;;) {
    const int64_t got = aStream->Read(buffer.data(), int64_t(buffer.size()));
    if (got <= 0) break;
    crc = crc32(crc, buffer.data(), uInt(got));
  }
  aStream->SetPosition(position);
  return uint32_t(crc);
}

}  // namespace projectfile

using namespace projectfile;

namespace {

constexpr uint8_t cSignature[8] = {0x89, 0x51, 0x4D, 0x50, 0x0D, 0x0A, 0x1A, 0x0A};
// Upper limit of one read in CopyStream and Deflate; smaller content allocates only its own size.
constexpr int64_t cCopyBuffer = 1 << 20;
// Deflate cannot pack more than 1032 bytes into one.
constexpr int64_t cMaxDeflateRatio = 1032;

// These have to agree with the answers a TNewVersionPrompt gives.
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// Built byte by byte, so the host's byte order and alignment do not matter; the size and offset
// fields of a directory entry start at odd positions. The bytes 01 02 00 00 give 513. The casts
// come before the shifts because a promoted int could overflow at << 24.
uint32_t GetLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void PutLE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// A damaged chunked block, with the offset inside the block where it showed.
class EChunkError : public EQuillmarkProjectException {
 public:
  // Derives from the project exception so that general handlers still catch it; ReadDirectory asks
  // for this type to report the exact offset.
  EChunkError(const QString& aMessage, int64_t aOffset) : EQuillmarkProjectException(aMessage), Offset(aOffset) {}
  int64_t Offset;
};

// Copies from the current positions of both streams, so the caller rewinds the source first. A
// count of 0 copies nothing.
void CopyStream(TStream& aTarget, TStream& aSource, int64_t aCount) {
  std::vector<char> buffer(size_t(std::min(aCount, cCopyBuffer)));
  while (aCount > 0) {
    const int64_t piece = std::min<int64_t>(aCount, int64_t(buffer.size()));
    aSource.ReadBuffer(buffer.data(), piece);
    aTarget.WriteBuffer(buffer.data(), piece);
    aCount -= piece;
  }
}

// The content as one zlib stream at the default level.
QByteArray Deflate(TStream& aContent) {
  const int64_t size = aContent.Size();
  z_stream zs{};
  if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EQuillmarkProjectException(QStringLiteral("Cannot start compressing a block"));
  // Frees zlib's state on every way out, including an exception from reading the content.
  struct TGuard {
    z_stream& zs;
    ~TGuard() { deflateEnd(&zs); }
  } guard{zs};
  // The output buffer is sized once and never grown. Should it run full, deflate answers
  // Z_BUF_ERROR with avail_out 0, which raises below instead of cutting the data short.
  QByteArray packed(qsizetype(deflateBound(&zs, uLong(size))), Qt::Uninitialized);
  zs.next_out = reinterpret_cast<Bytef*>(packed.data());
  zs.avail_out = uInt(packed.size());
  aContent.SetPosition(0);
  std::vector<Bytef> buffer(size_t(std::min<int64_t>(std::max<int64_t>(size, 1), cCopyBuffer)));
  int64_t left = size;
  int rc = Z_OK;
  // The body runs at least once, so empty content still becomes a complete, non-empty zlib stream
  // that Inflate accepts.
  do {
    if (zs.avail_in == 0 && left > 0) {
      const int64_t piece = std::min<int64_t>(left, int64_t(buffer.size()));
      aContent.ReadBuffer(buffer.data(), piece);
      left -= piece;
      zs.next_in = buffer.data();
      zs.avail_in = uInt(piece);
    }
    // left counts bytes not yet read from the content, so Z_FINISH starts with the call that gets
    // the last piece. Content of 2.5 MiB goes in as 1, 1 and 0.5 MiB, and only the third piece is
    // passed with Z_FINISH.
    rc = deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_STREAM_ERROR || (rc == Z_BUF_ERROR && zs.avail_out == 0))
      throw EQuillmarkProjectException(QStringLiteral("Compressing a block failed (zlib %1)").arg(rc));
  } while (rc != Z_STREAM_END);
  packed.resize(qsizetype(zs.total_out));
  return packed;
}

// Inflates one zlib stream, refusing output beyond aLimit bytes; answers the
// CRC-32 of the output, taken while it is fresh in the cache.
uint32_t Inflate(const uint8_t* aData, int64_t aSize, int64_t aLimit, TMemoryStream& aTarget) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw EChunkError(QStringLiteral("Project file is corrupt: cannot inflate"), 0);
  struct TGuard {
    z_stream& zs;
    ~TGuard() { inflateEnd(&zs); }
  } guard{zs};
  QByteArray out;
  zs.next_in = const_cast<Bytef*>(aData);
  zs.avail_in = uInt(aSize);
  int64_t produced = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  int rc = Z_OK;
  // Document data packs about four to one; growing from there copies little.
  out.resize(qsizetype(std::min<int64_t>(aLimit, std::max<int64_t>(65536, aSize * 4))));
  while (rc != Z_STREAM_END) {
    // Grows only when full, and checks the limit first. 10000 packed bytes start with a 65536-byte
    // buffer, then 131072, and so on up to aLimit. After this step there is always room for
    // output, so a later Z_BUF_ERROR can only mean missing input.
    if (produced == int64_t(out.size())) {
      if (produced >= aLimit)
        throw EChunkError(QStringLiteral("Project file is corrupt: block inflates beyond its limit"),
                          int64_t(zs.total_in));
      out.resize(qsizetype(std::min<int64_t>(aLimit, produced * 2)));
    }
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    // Pieces of 1 MiB keep the output in the cache for its check value.
    zs.avail_out = uInt(std::min<int64_t>(int64_t(out.size()) - produced, 1 << 20));
    const uInt before = zs.avail_out;
    rc = inflate(&zs, Z_NO_FLUSH);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(out.constData() + produced), before - zs.avail_out);
    produced += before - zs.avail_out;
    // All input is handed over at once, so Z_BUF_ERROR with nothing left to read means the zlib
    // stream breaks off early. total_in counts from the start of the packed data; DecodeChunks
    // adds the length of the table before it.
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR ||
        (rc == Z_BUF_ERROR && zs.avail_in == 0))
      throw EChunkError(QStringLiteral("Project file is corrupt: damaged compressed data"), int64_t(zs.total_in));
  }
  out.resize(qsizetype(produced));
  // Reached only after Z_STREAM_END, when zlib has also verified its own checksum, so the target
  // never receives partial output.
  aTarget.SetBytes(std::move(out));
  return uint32_t(crc);
}

}  // namespace

// The length is passed because the array has no terminator; a shorter tag keeps its zero
// characters and the string is always four long.
QString TBlockTagRec::ToString() const {
  const char chars[4] = {Char(0), Char(1), Char(2), Char(3)};
  return QString::fromLatin1(chars, 4);
}

// ---- TQMPFileBlock ------------------------------------------------------------

TQMPFileBlock::TQMPFileBlock(TQuillmarkProjectFile& aProject, TBlockTagRec aTag, TBlockFlags aFlags,
                             TStream* aStream, bool aOwnStream)
    : fBlockTag(aTag), fBlockFlags(aFlags), fProject(aProject), fStream(aStream) {
  // fStream is used for all access; fOwnedStream only decides whether the stream is deleted with
  // the block.
  if (aOwnStream) fOwnedStream.reset(aStream);
}

TQMPFileBlock::~TQMPFileBlock() = default;

// Blocks added for saving carry no flags, so this does nothing for them even if WriteProject
// stores them chunked.
void TQMPFileBlock::Initialize() {
  if (fBlockFlags.Contains(TBlockFlag::bfZlibScrambled)) DecodeChunks();
}

// Each call rewinds the one stream of the block, so two readers of the same block disturb each
// other's position.
TStream* TQMPFileBlock::GetStream() {
  TStream* stream = fBlockFlags.Contains(TBlockFlag::bfZlibScrambled) ? static_cast<TStream*>(&fDataStream) : fStream;
  if (stream) stream->SetPosition(0);
  return stream;
}

// For a chunked block the value was taken during Inflate; for a plain one the whole raw stream is
// read on each call.
uint32_t TQMPFileBlock::ContentCRC() {
  if (fBlockFlags.Contains(TBlockFlag::bfZlibScrambled)) return fContentCRC;
  return StreamCRC32(fStream);
}

// Every call runs the callback, so WriteProject calls this once per block and keeps the answer.
// Blocks made from a file or a stream have no callback; their raw stream already is the content.
TStream* TQMPFileBlock::GetSavableStream() {
  if (Callback && fStream) Callback(fBlockTag, *fStream);
  return fStream;
}

// The block holds the chunk count, the chunk size, a table of count indexes, then the chunks in
// stored order. With 2500 packed bytes and chunks of 1024 there are 3 chunks and a head of 20
// bytes. A table of 1, 0, 2 puts the first stored chunk at 1024, the second at 0 and the last 452
// bytes at 2048.
void TQMPFileBlock::DecodeChunks() {
  TStream& raw = *fStream;
  raw.SetPosition(0);
  const int64_t size = raw.Size();
  const QString shortData = QStringLiteral("Project file is corrupt: Unexpected end of stream");
  uint8_t head[8];
  if (raw.Read(head, 8) != 8) throw EChunkError(shortData, 0);
  const uint32_t count = GetLE32(head);
  const uint32_t chunkSize = GetLE32(head + 4);
  // The table must fit the block before anything is allocated for it.
  if (int64_t(count) * 4 + 8 > size) throw EChunkError(shortData, 8);
  std::vector<uint32_t> table(count);
  if (count > 0 && raw.Read(table.data(), int64_t(count) * 4) != int64_t(count) * 4) throw EChunkError(shortData, 8);
  // The table was read as raw file bytes; this turns each entry into a host number in place.
  for (uint32_t& t : table) t = GetLE32(reinterpret_cast<const uint8_t*>(&t));
  // Has to come before the divisions by chunkSize below.
  if (chunkSize == 0 || !std::has_single_bit(chunkSize))
    throw EChunkError(QStringLiteral("Project file is corrupt (blocksize is not a power of 2)"), 4);

  const int64_t packedLength = size - (int64_t(count) * 4 + 8);
  // Rounds up, so a short last chunk counts as one. The count must match exactly, both ways. An
  // empty table passes only with no packed bytes, and Inflate then refuses the empty input.
  const int64_t needed = (packedLength + chunkSize - 1) / chunkSize;
  if (needed > int64_t(count)) throw EChunkError(QStringLiteral("Project file is corrupt: too few chunks"), 0);
  if (needed < int64_t(count)) throw EChunkError(shortData, size);
  // Length of the last stored chunk. An exact multiple leaves remainder 0 but a full chunk: 4096
  // bytes in chunks of 1024 end with 1024, not 0.
  int64_t remainder = packedLength % chunkSize;
  if (remainder == 0) remainder = chunkSize;

  QByteArray packed(qsizetype(packedLength), '\0');
  // Stored chunk aIndex belongs at slot aTarget of the packed data. The bounds are checked before
  // the read writes into the buffer; a full chunk aimed at the short last slot also fails, as 2048
  // + 1024 exceeds 2500. The reported offset is that of the table entry.
  const auto place = [&](uint32_t aIndex, uint32_t aTarget, int64_t aLength) {
    const int64_t at = raw.Position();
    const int64_t target = int64_t(aTarget) * chunkSize;
    if (aTarget >= count || target + aLength > packedLength)
      throw EChunkError(QStringLiteral("Project file is corrupt: Block index out of bounds"), 8 + int64_t(aIndex) * 4);
    if (raw.Read(packed.data() + target, aLength) != aLength) throw EChunkError(shortData, at);
  };
  // Written as i + 1 < count because count - 1 would wrap around for an empty table.
  for (uint32_t i = 0; i + 1 < count; ++i) place(i, table[i], chunkSize);
  if (count > 0) place(count - 1, table[count - 1], remainder);

  // The smaller of the container's own limit and what deflate can reach at all: 100 packed bytes
  // may give at most 103200. SetMaxInflatedSize therefore has to be called before loading.
  const int64_t limit = std::min(fProject.fMaxInflatedSize, std::max<int64_t>(packedLength, 1) * cMaxDeflateRatio);
  try {
    fContentCRC = Inflate(reinterpret_cast<const uint8_t*>(packed.constData()), packedLength, limit, fDataStream);
  } catch (const EChunkError& e) {
    // The offset of the damage in the block, not in the packed data.
    throw EChunkError(e.Message(), int64_t(count) * 4 + 8 + e.Offset);
  }
}

// ---- TQuillmarkProjectFile ----------------------------------------------------

TQuillmarkProjectFile::TQuillmarkProjectFile()
    : fRandom(uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

// An exception leaving a destructor would end the program.
TQuillmarkProjectFile::~TQuillmarkProjectFile() {
  try {
    Close();
  } catch (...) {
  }
}

TQMPFileBlock* TQuillmarkProjectFile::Block(int aIndex) const {
  CheckListIndex(aIndex, BlockCount());
  return fBlocks[size_t(aIndex)].get();
}

// With duplicate tags the first block wins; later ones are reached only by index through Block.
TQMPFileBlock* TQuillmarkProjectFile::FindBlock(const TBlockTagRec& aTag) const {
  for (const auto& block : fBlocks)
    if (block->BlockTag() == aTag) return block.get();
  return nullptr;
}

bool TQuillmarkProjectFile::FileExists(const TBlockTagRec& aTag) const { return FindBlock(aTag) != nullptr; }

TStream* TQuillmarkProjectFile::GetStream(const TBlockTagRec& aTag) {
  TQMPFileBlock* block = FindBlock(aTag);
  return block ? block->GetStream() : nullptr;
}

void TQuillmarkProjectFile::CheckNewTag(const TBlockTagRec& aTag) const {
  if (FileExists(aTag)) RaiseError(QStringLiteral("A file with tag \"%1\" already exists!").arg(aTag.ToString()));
}

// fStream marks the container as open. It stays set after a false result or an exception from
// ReadDirectory, so another load needs Close first.
bool TQuillmarkProjectFile::LoadFromFile(const QString& aFileName) {
  if (fStream) RaiseError(QStringLiteral("The project file container is already open"));
  fBaseStream = std::make_unique<TFileStream>(aFileName, TFileMode::fmOpenRead);
  fOwnedStream = std::make_unique<TSubStream>(*fBaseStream, 0, fBaseStream->Size());
  fStream = fOwnedStream.get();
  return ReadDirectory();
}

// The window covers the whole stream whatever its current position. The caller keeps ownership,
// and the stream must live until Close because plain blocks read through it on demand.
bool TQuillmarkProjectFile::LoadFromStream(TStream& aStream) {
  if (fStream) RaiseError(QStringLiteral("The project file container is already open"));
  fOwnedStream = std::make_unique<TSubStream>(aStream, 0, aStream.Size());
  fStream = fOwnedStream.get();
  try {
    return ReadDirectory();
  } catch (const EQuillmarkProjectException& e) {
    fLastError = e.Message();
    return false;
  }
}

// Bytes 8 to 11 of the header hold the program version that WriteProject stores; they are not
// looked at here.
bool TQuillmarkProjectFile::ReadDirectory() {
  TStream& stream = *fStream;
  stream.SetPosition(0);
  uint8_t header[cHeaderSize];
  if (stream.Read(header, cHeaderSize) != cHeaderSize) RaiseError(QStringLiteral("Unexpected end of file"));
  if (std::memcmp(header, cSignature, sizeof cSignature) != 0)
    RaiseError(QStringLiteral("File is not a Quillmark Project File"));
  fVersion.VerMajor = GetLE16(header + 12);
  fVersion.VerMinor = GetLE16(header + 14);
  // With format 21.0 current, a 22.0 file is refused after the message, a 21.3 file opens if the
  // user chooses to go on, and a 20.9 file opens without a question.
  if (fVersion.VerMajor > cFormatMajor) {
    ShowNewVersionRequiredDialog(false);
    return false;
  }
  if (fVersion.VerMajor == cFormatMajor && fVersion.VerMinor > cFormatMinor) {
    if (!ShowNewVersionRequiredDialog(true)) return false;
    AddWarning(QStringLiteral("Project file is stored in a newer format and might contain unsupported features"));
  }
  const uint32_t count = GetLE32(header + 16);
  // An empty container answers false without setting LastError or a warning.
  if (count == 0) return false;
  if (count > uint32_t(cMaxBlocks)) RaiseError(QStringLiteral("File is not a Quillmark Project File"));
  std::vector<uint8_t> directory(size_t(count) * cEntrySize);
  if (stream.Read(directory.data(), int64_t(directory.size())) != int64_t(directory.size()))
    RaiseError(QStringLiteral("Unexpected end of file"));

  bool failed = false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = directory.data() + size_t(i) * cEntrySize;
    const TBlockTagRec tag(GetLE32(entry));
    const uint32_t crc = GetLE32(entry + 4);
    const TBlockFlags flags = TBlockFlags::FromBits(entry[8]);
    const uint32_t size = GetLE32(entry + 9);
    const uint32_t offset = GetLE32(entry + 13);
    // Added in 64 bits, as the sum of two 32-bit fields could wrap and pass the test. Unlike
    // damage inside a block, a window outside the file ends the whole load.
    if (int64_t(offset) + size > stream.Size()) {
      const QString message = QStringLiteral("Substream offset is out of range");
      AddWarning(QStringLiteral("Block %1, offset 0: %2").arg(tag.ToString(), message));
      RaiseError(message);
    }
    auto window = std::make_unique<TSubStream>(stream, offset, size);
    TSubStream* raw = window.get();
    // The block joins the list before it is unpacked, so a damaged one is still counted and found
    // by its tag. raw stays valid after release because the block now owns the window.
    fBlocks.push_back(std::make_unique<TQMPFileBlock>(*this, tag, flags, window.release(), true));
    TQMPFileBlock& block = *fBlocks.back();
    try {
      block.Initialize();
    } catch (const std::exception& e) {
      // Where reading stopped is the fallback; an EChunkError knows the place more exactly.
      int64_t at = raw->Position();
      if (const auto* chunk = dynamic_cast<const EChunkError*>(&e)) at = chunk->Offset;
      fLastError = QStringLiteral("The project file is corrupt.");
      AddWarning(QStringLiteral("Block %1, offset %2: %3").arg(tag.ToString()).arg(at).arg(DescribeException(e).Message));
      failed = true;
      continue;
    }
    // A wrong check value does not refuse the block, but the damage is told.
    const uint32_t actual = block.ContentCRC();
    if (actual != crc)
      AddWarning(QStringLiteral("Block %1: the content does not match its CRC (stored %2, computed %3)")
                     .arg(tag.ToString())
                     .arg(crc, 8, 16, QLatin1Char('0'))
                     .arg(actual, 8, 16, QLatin1Char('0')));
  }
  // Only a block that failed to unpack makes the result false; a CRC mismatch alone leaves it true
  // with a warning.
  return !failed;
}

void TQuillmarkProjectFile::AddFileFromCallback(const TBlockTagRec& aTag, TQuillmarkProjectCallback aCallback) {
  // The block owns this empty memory stream, which the callback fills once GetSavableStream is
  // called.
  fBlocks.push_back(std::make_unique<TQMPFileBlock>(*this, aTag, TBlockFlags(), new TMemoryStream(), true));
  fBlocks.back()->Callback = std::move(aCallback);
}

// The file is opened now, not at save time, and stays open until the block is destroyed.
void TQuillmarkProjectFile::AddFileFromFile(const TBlockTagRec& aTag, const QString& aFileName) {
  CheckNewTag(aTag);
  auto file = std::make_unique<TFileStream>(aFileName, TFileMode::fmOpenRead);
  fBlocks.push_back(std::make_unique<TQMPFileBlock>(*this, aTag, TBlockFlags(), file.release(), true));
}

void TQuillmarkProjectFile::AddFileFromStream(const TBlockTagRec& aTag, TStream& aStream) {
  if (fBaseStream || fOwnedStream) RaiseError(QStringLiteral("The project file container is open for reading"));
  CheckNewTag(aTag);
  fBlocks.push_back(std::make_unique<TQMPFileBlock>(*this, aTag, TBlockFlags(), &aStream, false));
}

void TQuillmarkProjectFile::SaveToFile(const QString& aFileName) {
  SaveFileSafely(aFileName, [&](TStream& aStream) { SaveToStream(aStream); });
}

// The target is only borrowed. Clearing fStream on both ways out keeps no pointer to the caller's
// stream; the blocks themselves stay until Close.
void TQuillmarkProjectFile::SaveToStream(TStream& aStream) {
  if (fBaseStream || fOwnedStream) RaiseError(QStringLiteral("The project file container is open for reading"));
  fStream = &aStream;
  try {
    WriteProject();
  } catch (...) {
    fStream = nullptr;
    throw;
  }
  fStream = nullptr;
}

// CRC, size and offset of a block are known only once it is prepared, so a zero-filled directory
// holds the place and is overwritten at the end. The target must therefore allow seeking back.
void TQuillmarkProjectFile::WriteProject() {
  // A file the reader would refuse is never written.
  if (fBlocks.size() > size_t(cMaxBlocks))
    RaiseError(QStringLiteral("A project file holds at most %1 blocks, not %2").arg(cMaxBlocks).arg(fBlocks.size()));
  TStream& stream = *fStream;
  // Offsets count from here, so a container can start inside a longer stream. Starting at 100 with
  // one block, the stored offset is 20 + 17 = 37, not 137.
  fStreamStartPos = stream.Position();
  uint8_t header[cHeaderSize];
  std::memcpy(header, cSignature, sizeof cSignature);
  int major = 16, minor = 0, build = 0;
  TSystemUtils::AppVersion(major, minor, build);
  PutLE16(header + 8, uint16_t(major));
  PutLE16(header + 10, uint16_t(minor));
  PutLE16(header + 12, cFormatMajor);
  PutLE16(header + 14, cFormatMinor);
  PutLE32(header + 16, uint32_t(fBlocks.size()));
  stream.WriteBuffer(header, cHeaderSize);
  const int64_t directoryPosition = stream.Position();
  std::vector<uint8_t> directory(fBlocks.size() * cEntrySize, 0);
  stream.WriteBuffer(directory.data(), int64_t(directory.size()));

  for (size_t i = 0; i < fBlocks.size(); ++i) {
    TQMPFileBlock& block = *fBlocks[i];
    TStream* content = block.GetSavableStream();
    // Stands in for missing content, and has to live until the block is written below.
    TMemoryStream empty;
    if (!content) content = &empty;
    const TBlockTagRec tag = block.BlockTag();
    uint8_t* entry = directory.data() + i * cEntrySize;
    // The tag alone decides the form; the flags of the block are not consulted.
    if (tag == TBlockTagRec("META") || tag == TBlockTagRec("GLYF") || tag == TBlockTagRec("LUTL") ||
        tag == TBlockTagRec("FEXT") ||
        tag == TBlockTagRec("FONT"))
      WriteChunkedBlock(block, *content, entry);
    else
      WritePlainBlock(block, *content, entry);
  }
  // The stream is left just after the directory.
  stream.SetPosition(directoryPosition);
  stream.WriteBuffer(directory.data(), int64_t(directory.size()));
}

namespace {

// The directory's 32-bit fields cannot hold more.
void CheckFits(const TBlockTagRec& aTag, int64_t aOffset, int64_t aSize) {
  // Offset and size may each fit while the end does not: 4000000000 + 400000000 exceeds
  // 4294967295. Callers check before FillEntry narrows the values to 32 bits.
  if (aOffset > int64_t(UINT32_MAX) || aSize > int64_t(UINT32_MAX) || aOffset + aSize > int64_t(UINT32_MAX))
    throw EQuillmarkProjectException(
        QStringLiteral("Block %1 of %2 bytes does not fit a project file").arg(aTag.ToString()).arg(aSize));
}

// The field positions must stay the same as those ReadDirectory uses; together they fill the 17
// bytes of cEntrySize.
void FillEntry(uint8_t* aEntry, const TBlockTagRec& aTag, uint32_t aCRC, TBlockFlags aFlags, int64_t aSize,
               int64_t aOffset) {
  PutLE32(aEntry, aTag.Sig);
  PutLE32(aEntry + 4, aCRC);
  aEntry[8] = uint8_t(aFlags.Bits());
  PutLE32(aEntry + 9, uint32_t(aSize));
  PutLE32(aEntry + 13, uint32_t(aOffset));
}

}  // namespace

void TQuillmarkProjectFile::WritePlainBlock(TQMPFileBlock& aBlock, TStream& aContent, uint8_t* aEntry) {
  TStream& stream = *fStream;
  const int64_t size = aContent.Size();
  const int64_t offset = stream.Position() - fStreamStartPos;
  CheckFits(aBlock.BlockTag(), offset, size);
  FillEntry(aEntry, aBlock.BlockTag(), StreamCRC32(&aContent), TBlockFlags(), size, offset);
  // StreamCRC32 puts the old position back, which after a callback is usually the end, so the copy
  // needs its own rewind.
  aContent.SetPosition(0);
  CopyStream(stream, aContent, size);
}

void TQuillmarkProjectFile::WriteChunkedBlock(TQMPFileBlock& aBlock, TStream& aContent, uint8_t* aEntry) {
  TStream& stream = *fStream;
  // The chunk size depends on the packed length, so the whole block is compressed in memory first.
  const QByteArray packed = Deflate(aContent);
  const int64_t length = packed.size();
  const uint32_t chunkSize = ChunkSizeFor(length);
  // 30000 packed bytes use chunks of 2048: 15 chunks, the last of 1328 bytes, and a stored size of
  // 30000 + 60 + 8 = 30068.
  const uint32_t count = uint32_t((length + chunkSize - 1) / chunkSize);
  int64_t remainder = length % chunkSize;
  if (remainder == 0) remainder = chunkSize;
  const int64_t size = length + int64_t(count) * 4 + 8;
  const int64_t offset = stream.Position() - fStreamStartPos;
  CheckFits(aBlock.BlockTag(), offset, size);
  // The CRC covers the unpacked content, as ContentCRC does on loading, while the size is that of
  // the stored form with its table.
  FillEntry(aEntry, aBlock.BlockTag(), StreamCRC32(&aContent), TBlockFlags{TBlockFlag::bfZlibScrambled}, size,
            offset);

  const std::vector<uint32_t> table = ShuffleChunkIndexes(count);
  std::vector<uint8_t> head(size_t(count) * 4 + 8);
  PutLE32(head.data(), count);
  PutLE32(head.data() + 4, chunkSize);
  for (uint32_t i = 0; i < count; ++i) PutLE32(head.data() + 8 + size_t(i) * 4, table[i]);
  stream.WriteBuffer(head.data(), int64_t(head.size()));
  // table[i] names the packed chunk stored at place i, and the reader uses the same entry as its
  // target. Only the final place may hold the short chunk.
  for (uint32_t i = 0; i + 1 < count; ++i)
    stream.WriteBuffer(packed.constData() + int64_t(table[i]) * chunkSize, chunkSize);
  if (count > 0) stream.WriteBuffer(packed.constData() + int64_t(table[count - 1]) * chunkSize, remainder);
}

// Answers a permutation of 0 to aCount - 1 whose last entry stays last, because only the last
// chunk may be short. Swapped positions are values drawn from the first aCount - 1 entries, which
// never include the last index. For 3 chunks, drawing 0 and then 1 in the first round turns 0, 1,
// 2 into 1, 0, 2.
std::vector<uint32_t> TQuillmarkProjectFile::ShuffleChunkIndexes(uint32_t aCount) {
  std::vector<uint32_t> table(aCount);
  for (uint32_t i = 0; i < aCount; ++i) table[i] = i;
  if (aCount < 3) return table;  // with one full chunk at most there is nothing to exchange
  // The early return above also keeps aCount - 2 from wrapping below zero.
  std::uniform_int_distribution<uint32_t> draw(0, aCount - 2);
  for (uint32_t n = 0; n < aCount; ++n) {
    const uint32_t a = table[draw(fRandom)];
    const uint32_t b = table[draw(fRandom)];
    std::swap(table[a], table[b]);
  }
  return table;
}

bool TQuillmarkProjectFile::ShowNewVersionRequiredDialog(bool aCanContinue) {
  // Works on a copy, so the lock is not held while the user thinks about the answer.
  TNewVersionPrompt prompt = fNewVersionPrompt;
  if (!prompt) {
    std::lock_guard<std::mutex> lock(projectfile::PromptLock());
    prompt = projectfile::DefaultPrompt();
  }
  // Without a prompt this value stands and the file is not opened.
  int result = mrCancel;
  if (prompt) {
    const QString message =
        QString::fromLatin1(aCanContinue ? cNewVersionCanContinue : cNewVersionCannotOpen);
    // Captures locals by reference, and result is read straight after, so the call has to be
    // finished before this method goes on.
    const auto ask = [&] { result = prompt(message, aCanContinue); };
    try {
      QCoreApplication* app = QCoreApplication::instance();
      if (app && QThread::currentThread() != app->thread())
        TThreadEx::Synchronize(ask, QStringLiteral("ShowNewVersionRequiredDialog"));
      else
        ask();
    } catch (...) {
      result = mrCancel;  // a failed question opens nothing
    }
  }
  // The home page tells the newest version; nothing opens while no address is configured.
  if (result == mrYes) OpenMakerWebPage(TMakerWebPage::wpHome, true);
  // The question is whether to visit the website, so No means going on with the file, while Yes
  // opens the page and gives up the load.
  return aCanContinue && result == mrNo;
}

// Goes from the inside out: blocks hold windows on fStream, and that window reads from
// fBaseStream. Warnings, LastError and Version stay readable afterwards.
void TQuillmarkProjectFile::Close() {
  fBlocks.clear();
  fStream = nullptr;
  fOwnedStream.reset();
  fBaseStream.reset();
}

}  // namespace qm
