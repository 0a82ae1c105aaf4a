/*
 * Checks the project container from both sides: the exact bytes it writes, and how it reads files
 * that are intact, damaged, newer or assembled by hand. Save drives the writer with a fixed
 * shuffle seed, while RawFile and ChunkedBody build bytes without it, so those reader tests do not
 * lean on the writer. Load puts the bytes into the stream owned by a Container and collects the
 * outcome; ContentOf then fetches blocks from that same container. The fuzz test near the end
 * starts from a written file and damages it with a seeded generator, so a failing round can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <zlib.h>

#include <random>
#include <set>
#include <thread>

#include "document/quillmarkprojectfile.h"
#include "document/streams.substream.h"
#include "documenttest.h"
#include "foundation/ravl.system.h"
#include "foundation/threading.threadex.h"

using namespace qm;

namespace {

using qmtest::LE32;
using qmtest::PutLE32;

struct Entry {
  uint32_t tag, crc;
  uint8_t flags;
  uint32_t size, offset;
};
// The header takes 20 bytes and a directory entry 17. Entry 1 therefore starts at 37, with its CRC
// at 41, flags at 45, size at 46 and offset at 50. The caller must keep aIndex below the file's
// block count.
Entry EntryOf(const QByteArray& aFile, int aIndex) {
  const int at = 20 + 17 * aIndex;
  return {LE32(aFile, at), LE32(aFile, at + 4), uint8_t(aFile[at + 8]), LE32(aFile, at + 9), LE32(aFile, at + 13)};
}

// The level matters because ChunkedBlockLayout compares this output byte for byte with what the
// container stored: another level could give different bytes for the same content.
QByteArray Zlib(const QByteArray& aData, int aLevel = Z_DEFAULT_COMPRESSION) {
  // compressBound gives the worst case, so incompressible input such as Noise also fits the
  // buffer.
  uLongf size = compressBound(uLong(aData.size()));
  QByteArray out(qsizetype(size), '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(aData.constData()),
            uLong(aData.size()), aLevel);
  // compress2 has replaced the capacity in size by the length it really wrote; without the cut,
  // zero bytes would trail the packed data.
  out.resize(qsizetype(size));
  return out;
}

// CRC-32 as zlib computes it, starting from 0. For "ab" it is 0x9E83486D, which appears low byte
// first as 6D 48 83 9E in PlainBlockBytes.
uint32_t Crc(const QByteArray& aData) {
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(aData.constData()), uInt(aData.size())));
}

// A block list written by the container, fixed shuffle.
QByteArray Save(const std::vector<std::pair<const char*, QByteArray>>& aBlocks, uint64_t aSeed = 1) {
  TQuillmarkProjectFile file;
  file.SetRandomSeed(aSeed);
  // The init-capture gives the callback its own QByteArray, so it stays valid whenever the
  // container chooses to run it.
  for (const auto& [tag, content] : aBlocks)
    file.AddFileFromCallback(TBlockTagRec(tag), [content = content](const TBlockTagRec&, TStream& aStream) {
      aStream.WriteBuffer(content.constData(), content.size());
      return true;
    });
  TMemoryStream out;
  file.SaveToStream(out);
  return out.Bytes();
}

// The marker for a missing block keeps it distinct from a block that exists but is empty. The
// stream still belongs to the container and is not deleted here.
QByteArray ContentOf(TQuillmarkProjectFile& aFile, const char* aTag) {
  TStream* stream = aFile.GetStream(TBlockTagRec(aTag));
  return stream ? stream->ReadAll() : QByteArray("<none>");
}

// The standard fixes the output of mt19937, so a seed gives the same bytes on each platform. They
// hardly compress, which lets a test predict how many chunks the packed data will fill.
QByteArray Noise(int aSize, uint32_t aSeed) {
  std::mt19937 random(aSeed);
  QByteArray data(aSize, '\0');
  for (char& c : data) c = char(random());
  return data;
}

// Compressible, like a real document: repeated records with varying numbers.
QByteArray DocumentLike(int aSize, uint32_t aSeed) {
  std::mt19937 random(aSeed);
  QByteArray data;
  while (data.size() < aSize) data += QByteArray("glyph") + QByteArray::number(random() % 5000) + "\x00\x01\x02";
  // The loop can overshoot by part of a record; cutting it makes the length exactly aSize.
  data.truncate(aSize);
  return data;
}

// A chunked block's bytes built by hand around the given packed data.
QByteArray ChunkedBody(uint32_t aCount, uint32_t aChunkSize, const std::vector<uint32_t>& aTable,
                       const QByteArray& aStored) {
  // The body is the count, the chunk size, one 32-bit number per table entry, then the stored
  // data. aCount is written as given and need not match aTable.size(), which is how a damaged
  // block can claim more chunks than it lists.
  QByteArray body(8 + 4 * int(aTable.size()), '\0');
  PutLE32(body, 0, aCount);
  PutLE32(body, 4, aChunkSize);
  for (size_t i = 0; i < aTable.size(); ++i) PutLE32(body, 8 + 4 * int(i), aTable[i]);
  return body + aStored;
}

// A project file whose blocks are given as raw bytes with their flags.
QByteArray RawFile(const std::vector<std::tuple<const char*, uint8_t, QByteArray>>& aBlocks, uint16_t aMajor = 21,
                   uint16_t aMinor = 0, int aCount = -1) {
  // Signature in bytes 0 to 7, then four bytes for the writing program's version, the format's
  // major number at 12, its minor at 14 and the block count at 16.
  QByteArray file = qmtest::Bytes({0x89, 0x51, 0x4D, 0x50, 0x0D, 0x0A, 0x1A, 0x0A, 16, 0, 0, 0});
  file += char(aMajor & 0xFF);
  file += char(aMajor >> 8);
  file += char(aMinor & 0xFF);
  file += char(aMinor >> 8);
  file += QByteArray(4, '\0');
  PutLE32(file, 16, uint32_t(aCount < 0 ? int(aBlocks.size()) : aCount));
  // Directory and data grow side by side because the whole directory precedes the first block's
  // bytes in the file.
  QByteArray directory, data;
  // Offsets count from the start of the file. With two blocks the first one lies at 20 + 34 = 54,
  // and the next follows it without a gap.
  uint32_t offset = uint32_t(20 + 17 * aBlocks.size());
  for (const auto& [tag, flags, bytes] : aBlocks) {
    QByteArray entry(17, '\0');
    PutLE32(entry, 0, TBlockTagRec(tag).Sig);
    if (flags == 0) PutLE32(entry, 4, Crc(bytes));  // chunked blocks keep 0
    entry[8] = char(flags);
    PutLE32(entry, 9, uint32_t(bytes.size()));
    PutLE32(entry, 13, offset);
    offset += uint32_t(bytes.size());
    directory += entry;
    data += bytes;
  }
  return file + directory + data;
}

struct LoadResult {
  bool ok;
  QString lastError;
  QStringList warnings;
};
// A container with the stream it reads, which must live as long as its blocks are read.
class Container : public TQuillmarkProjectFile {
 public:
  TMemoryStream fStream;
};

// Filling the container's own stream, not a local one, is what allows ContentOf to read blocks
// after this function has returned. The error and warnings are copied after the load, when they
// are final.
LoadResult Load(const QByteArray& aFile, Container& aContainer) {
  aContainer.fStream.SetBytes(aFile);
  const bool ok = aContainer.LoadFromStream(aContainer.fStream);
  return {ok, aContainer.LastError(), aContainer.Warnings()};
}

}  // namespace

TEST(ProjectFile, PlainBlockBytes) {
  const QByteArray file = Save({{"PSET", QByteArray("ab")}});
  int major = 0, minor = 0, build = 0;
  // The program version is asked for at run time, so the expected bytes follow the build and a
  // version change does not break the comparison.
  TSystemUtils::AppVersion(major, minor, build);
  QByteArray expected = qmtest::Bytes({0x89, 0x51, 0x4D, 0x50, 0x0D, 0x0A, 0x1A, 0x0A});
  expected += char(major);
  expected += char(major >> 8);
  expected += char(minor);
  expected += char(minor >> 8);
  expected += qmtest::Bytes({0x15, 0, 0, 0, 1, 0, 0, 0});
  // The entry holds the tag, the CRC, flag 0 for a plain block, size 2 and offset 0x25 = 37, which
  // is 20 + 17. The two content bytes come directly after it and end the file at 39.
  expected += qmtest::Bytes({0x50, 0x53, 0x45, 0x54, 0x6D, 0x48, 0x83, 0x9E, 0x00, 2, 0, 0, 0, 0x25, 0, 0, 0, 'a', 'b'});
  EXPECT_EQ(file.size(), 39);
  EXPECT_EQ(qmtest::Hex(file), qmtest::Hex(expected));
}

TEST(ProjectFile, ChunkedBlockLayout) {
  const QByteArray file = Save({{"FONT", QByteArray("hello")}});
  const Entry e = EntryOf(file, 0);
  EXPECT_EQ(e.tag, TBlockTagRec("FONT").Sig);
  EXPECT_EQ(QByteArray(file.constData() + 20, 4), QByteArray("FONT"));
  EXPECT_EQ(e.flags, 1);
  // The CRC covers the unpacked "hello" and not the packed bytes, so the reader can check it after
  // inflating.
  EXPECT_EQ(e.crc, 0x3610A686u);
  const QByteArray packed = Zlib("hello");
  // The 12 extra bytes are the count, the chunk size and a table of one entry, so the packed data
  // begins at 12 in the body.
  EXPECT_EQ(e.size, uint32_t(packed.size() + 12));
  EXPECT_EQ(e.offset, 37u);
  const QByteArray body = file.mid(int(e.offset));
  EXPECT_EQ(LE32(body, 0), 1u);
  EXPECT_EQ(LE32(body, 4), 1024u);
  EXPECT_EQ(LE32(body, 8), 0u);
  EXPECT_EQ(body.mid(12), packed);

  Container back;
  const LoadResult r = Load(file, back);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(u'\n').toStdString();
  EXPECT_EQ(ContentOf(back, "FONT"), QByteArray("hello"));
  EXPECT_EQ(back.Version().VerMajor, 21);
  EXPECT_EQ(back.Version().VerMinor, 0);
}

// Lengths come in pairs on either side of a step: 10239 still gets chunks of 1024 while 10240 gets
// 2048. Moving a limit by one changes the layout of written files and fails here.
TEST(ProjectFile, ChunkSizeSteps) {
  const struct {
    int64_t length;
    uint32_t size;
  } cases[] = {{0, 1024},          {10239, 1024},     {10240, 2048},     {51199, 2048},   {51200, 8192},
               {102399, 8192},     {102400, 32768},   {1023999, 32768},  {1024000, 524288}, {50000000, 524288}};
  for (const auto& c : cases) EXPECT_EQ(projectfile::ChunkSizeFor(c.length), c.size) << c.length;
}

TEST(ProjectFile, LargeBlocksAreShuffledAndRoundTrip) {
  // 300 KB of noise packs to slightly more than 307200 bytes. Cut into 32768 that makes nine full
  // chunks and a short tenth, enough for a shuffle to be visible.
  const QByteArray content = Noise(300 * 1024, 7);
  const QByteArray file = Save({{"META", QByteArray("m")}, {"FONT", content}, {"XPRT", QByteArray("x")}}, 42);
  const Entry e = EntryOf(file, 1);
  const QByteArray body = file.mid(int(e.offset), int(e.size));
  const uint32_t n = LE32(body, 0), c = LE32(body, 4);
  // The packed length is not stored; it is what remains of the block after 8 bytes of header and 4
  // per table entry.
  const int64_t length = int64_t(e.size) - 8 - 4 * n;
  EXPECT_EQ(c, 32768u);
  EXPECT_EQ(n, uint32_t((length + c - 1) / c));
  // The first n - 1 entries must be a permutation of 0 to n - 2. Values below n - 1 and a set of n
  // - 1 members together prove that none is missing or repeated.
  std::set<uint32_t> seen;
  bool moved = false;
  for (uint32_t i = 0; i + 1 < n; ++i) {
    const uint32_t t = LE32(body, 8 + 4 * int(i));
    EXPECT_LT(t, n - 1);
    seen.insert(t);
    moved = moved || t != i;
  }
  EXPECT_EQ(seen.size(), size_t(n - 1));
  // The last chunk keeps its place because it may be shorter than the others; elsewhere it would
  // shift the start of those behind it.
  EXPECT_EQ(LE32(body, 8 + 4 * int(n - 1)), n - 1);
  EXPECT_TRUE(moved);

  Container back;
  const LoadResult r = Load(file, back);
  ASSERT_TRUE(r.ok) << r.lastError.toStdString();
  EXPECT_TRUE(r.warnings.isEmpty());
  EXPECT_EQ(ContentOf(back, "FONT"), content);
  EXPECT_EQ(ContentOf(back, "META"), QByteArray("m"));
  EXPECT_EQ(ContentOf(back, "XPRT"), QByteArray("x"));
  EXPECT_EQ(ContentOf(back, "PSET"), QByteArray("<none>"));

  // A fixed seed gives the same file; the content is the same whatever the order.
  EXPECT_EQ(Save({{"META", QByteArray("m")}, {"FONT", content}, {"XPRT", QByteArray("x")}}, 42), file);
  const QByteArray other = Save({{"META", QByteArray("m")}, {"FONT", content}, {"XPRT", QByteArray("x")}}, 43);
  EXPECT_NE(other, file);
  Container again;
  ASSERT_TRUE(Load(other, again).ok);
  EXPECT_EQ(ContentOf(again, "FONT"), content);
}

TEST(ProjectFile, ReaderAcceptsAnyValidTable) {
  // Packed data that is an exact multiple of the chunk size (zlib ignores what
  // follows its stream): the last stored chunk is a full one.
  const QByteArray content = DocumentLike(20000, 3);
  QByteArray packed = Zlib(content);
  // The outer modulo adds nothing when the length is already a multiple. A length of 5000 would
  // leave 904 over and get 120 bytes, giving five chunks of 1024.
  packed += QByteArray((1024 - packed.size() % 1024) % 1024, '\0');
  ASSERT_EQ(packed.size() % 1024, 0);
  const uint32_t n = uint32_t(packed.size() / 1024);
  ASSERT_GE(n, 3u);
  // Stored chunks in reverse order except the last.
  std::vector<uint32_t> table;
  QByteArray stored;
  // With n = 5 the table becomes 3, 2, 1, 0, 4, and the stored pieces are taken from the packed
  // data in that order.
  for (uint32_t i = 0; i + 1 < n; ++i) table.push_back(n - 2 - i);
  table.push_back(n - 1);
  for (uint32_t t : table) stored += packed.mid(int(t) * 1024, 1024);
  Container back;
  const LoadResult r = Load(RawFile({{"FONT", 1, ChunkedBody(n, 1024, table, stored)}}), back);
  EXPECT_TRUE(r.ok) << r.lastError.toStdString();
  EXPECT_EQ(ContentOf(back, "FONT"), content);
  // A wrong CRC (here 0) does not refuse the block, but is told.
  ASSERT_EQ(r.warnings.size(), 1);
  EXPECT_TRUE(r.warnings[0].startsWith(QStringLiteral("Block FONT: "))) << r.warnings[0].toStdString();
}

TEST(ProjectFile, SavedAtAnOffsetLoadsThroughAWindow) {
  TQuillmarkProjectFile file;
  file.AddFileFromCallback(TBlockTagRec("PSET"), [](const TBlockTagRec&, TStream& s) {
    s.WriteBuffer("settings", 8);
    return true;
  });
  file.AddFileFromCallback(TBlockTagRec("FONT"), [](const TBlockTagRec&, TStream& s) {
    s.WriteBuffer("font", 4);
    return true;
  });
  TMemoryStream out;
  out.WriteBuffer("prefix", 6);
  file.SaveToStream(out);
  // Saving leaves the stream at 60, behind the directory and before the block data, so a caller
  // who wants to append must first move to the end.
  EXPECT_EQ(out.Position(), 6 + 20 + 34);
  // Block offsets are relative to where the project starts and not to the stream: 54 here,
  // although the data lies at 60.
  EXPECT_EQ(EntryOf(out.Bytes().mid(6), 0).offset, 54u);
  // The window makes the signature position 0 again, so the stored offsets fit. It reads through
  // out, and both must stay alive while blocks are read.
  TSubStream window(out, 6, out.Size() - 6);
  TQuillmarkProjectFile back;
  ASSERT_TRUE(back.LoadFromStream(window));
  EXPECT_EQ(ContentOf(back, "PSET"), QByteArray("settings"));
  EXPECT_EQ(ContentOf(back, "FONT"), QByteArray("font"));
  // Read from position 0 of the stream, wherever the stream stands.
  out.SetPosition(20);
  TQuillmarkProjectFile whole;
  // Position 0 of the bare stream holds "prefix", which fails the signature check.
  EXPECT_FALSE(whole.LoadFromStream(out));
  EXPECT_EQ(whole.LastError(), QStringLiteral("File is not a Quillmark Project File"));
}

TEST(ProjectFile, FilesAndTags) {
  const QString source = qmtest::OutputPath(QStringLiteral("block.bin"));
  {
    // The inner scope closes the file and so flushes it before the container reads it by name.
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("from a file");
  }
  TMemoryStream shared(QByteArray("from a stream"));
  const QString target = qmtest::OutputPath(QStringLiteral("project.qmp"));
  {
    TQuillmarkProjectFile file;
    file.AddFileFromFile(TBlockTagRec("NOTE"), source);
    file.AddFileFromStream(TBlockTagRec("PSET"), shared);
    // Adding by callback accepts a tag that is already present, while the file and stream variants
    // below refuse it. That is the way to get two PSET blocks.
    file.AddFileFromCallback(TBlockTagRec("PSET"), [](const TBlockTagRec&, TStream& s) {
      s.WriteBuffer("second", 6);
      return true;
    });
    try {
      file.AddFileFromStream(TBlockTagRec("NOTE"), shared);
      FAIL();
    } catch (const EQuillmarkProjectException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("A file with tag \"NOTE\" already exists!"));
    }
    EXPECT_THROW(file.AddFileFromFile(TBlockTagRec("PSET"), source), EQuillmarkProjectException);
    file.SaveToFile(target);
    file.Close();
  }
  TQuillmarkProjectFile back;
  ASSERT_TRUE(back.LoadFromFile(target));
  // The two refused additions left nothing behind: one NOTE and two PSET blocks remain.
  EXPECT_EQ(back.BlockCount(), 3);
  EXPECT_TRUE(back.FileExists(TBlockTagRec("NOTE")));
  EXPECT_FALSE(back.FileExists(TBlockTagRec("FONT")));
  EXPECT_EQ(ContentOf(back, "NOTE"), QByteArray("from a file"));
  // The first of two blocks with one tag.
  EXPECT_EQ(ContentOf(back, "PSET"), QByteArray("from a stream"));
  // A second request must give the full content again, whatever the first read did to the stream's
  // position.
  EXPECT_EQ(ContentOf(back, "PSET"), QByteArray("from a stream"));
  back.Close();
  EXPECT_EQ(back.GetStream(TBlockTagRec("NOTE")), nullptr);
}

TEST(ProjectFile, ThirteenBlocksAreNeverWritten) {
  TQuillmarkProjectFile file;
  // Equal tags are accepted when added by callback, so the refusal has to come from SaveToStream
  // and is about the count. The reader turns down a header with 13 blocks as well.
  for (int i = 0; i < 13; ++i) file.AddFileFromCallback(TBlockTagRec("NOTE"), nullptr);
  TMemoryStream out;
  EXPECT_THROW(file.SaveToStream(out), EQuillmarkProjectException);
}

TEST(ProjectFile, HeaderAndDirectoryErrors) {
  const QByteArray good = Save({{"PSET", QByteArray("ab")}, {"XPRT", QByteArray("cd")}});
  QByteArray badSignature = good;
  badSignature[1] = 'X';
  QByteArray thirteen = good;
  PutLE32(thirteen, 16, 13);
  QByteArray pastEnd = good;
  // The second entry's size field lies at 46. Its block starts at 56 in a file of 58 bytes, so a
  // size of 3 would end at 59.
  PutLE32(pastEnd, 20 + 17 + 9, 3);  // the second block one byte longer than the file
  // The shortened files stop one byte before a boundary: 19 of the header's 20 bytes, and 53 of
  // the 54 that header and directory need together.
  const struct {
    const char* name;
    QByteArray file;
    QString error;
  } cases[] = {
      {"empty", QByteArray(), QStringLiteral("Unexpected end of file")},
      {"short header", good.left(19), QStringLiteral("Unexpected end of file")},
      {"short directory", good.left(20 + 17 + 16), QStringLiteral("Unexpected end of file")},
      {"signature", badSignature, QStringLiteral("File is not a Quillmark Project File")},
      {"13 blocks", thirteen, QStringLiteral("File is not a Quillmark Project File")},
      {"entry past the end", pastEnd, QStringLiteral("Substream offset is out of range")},
  };
  for (const auto& c : cases) {
    Container file;
    // LoadFromStream reports these faults by returning false and setting LastError, whereas
    // LoadFromFile below throws them. Callers of the two need different handling.
    const LoadResult r = Load(c.file, file);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.lastError, c.error) << c.name;
    // LoadFromFile lets the same exception through.
    const QString path = qmtest::OutputPath(QStringLiteral("bad.qmp"));
    SaveBytesToFile(path, c.file);
    TQuillmarkProjectFile fromFile;
    try {
      fromFile.LoadFromFile(path);
      ADD_FAILURE() << c.name;
    } catch (const EQuillmarkProjectException& e) {
      EXPECT_EQ(e.Message(), c.error) << c.name;
    }
  }
  // A header that announces no blocks fails to load without any error text, so an empty LastError
  // does not mean success.
  QByteArray none = good.left(20);
  PutLE32(none, 16, 0);
  Container empty;
  const LoadResult r = Load(none, empty);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.lastError.isEmpty());
}

TEST(ProjectFile, NewerFormatsAsk) {
  const QByteArray block = QByteArray("ab");
  // A higher major version is refused whatever the answer, and the prompt is told that continuing
  // is impossible. A higher minor version loads if the answer is 7. An older major such as 20.5
  // loads without asking, even though its minor number is higher.
  const struct {
    uint16_t major, minor;
    int answer;
    bool ok;
    bool canContinue;
  } cases[] = {{22, 0, 7, false, false}, {22, 0, 6, false, false}, {21, 1, 7, true, true},
               {21, 1, 2, false, true},  {21, 1, 6, false, true},  {20, 5, 7, true, false}};
  for (const auto& c : cases) {
    Container file;
    int asked = 0;
    bool canContinue = false;
    QString message;
    file.SetNewVersionPrompt([&](const QString& aMessage, bool aCanContinue) {
      ++asked;
      message = aMessage;
      canContinue = aCanContinue;
      // Yes would open the web site: answer Cancel in its place, which must act the same.
      return c.answer == 6 ? 2 : c.answer;
    });
    const LoadResult r = Load(RawFile({{"PSET", 0, block}}, c.major, c.minor), file);
    EXPECT_EQ(r.ok, c.ok) << c.major << "." << c.minor;
    // Declining is a choice and not an error, so the text stays empty although the load returned
    // false.
    EXPECT_TRUE(r.lastError.isEmpty());
    // The version is known even after a refusal, so a caller can still show which format the file
    // has.
    EXPECT_EQ(file.Version().VerMajor, c.major);
    EXPECT_EQ(file.Version().VerMinor, c.minor);
    if (c.major == 20) {
      EXPECT_EQ(asked, 0);
      continue;
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(canContinue, c.canContinue);
    EXPECT_TRUE(message.startsWith(QStringLiteral("This project was created with a newer version of Quillmark")));
    if (c.ok) {
      EXPECT_EQ(r.warnings, QStringList{QStringLiteral(
                                "Project file is stored in a newer format and might contain unsupported features")});
      EXPECT_EQ(ContentOf(file, "PSET"), block);
    }
  }
  // Without any prompt a newer file is not opened.
  Container silent;
  EXPECT_FALSE(Load(RawFile({{"PSET", 0, block}}, 21, 1), silent).ok);
}

TEST(ProjectFile, PromptRunsOnTheMainThread) {
  TQuillmarkProjectFile file;
  std::thread::id askedOn;
  // The load runs on the worker, but the prompt has to be handed to the thread that pumps
  // CheckSynchronize, as it may show a dialog.
  file.SetNewVersionPrompt([&](const QString&, bool) {
    askedOn = std::this_thread::get_id();
    return 7;
  });
  TMemoryStream stream(RawFile({{"PSET", 0, QByteArray("ab")}}, 21, 3));
  std::atomic<bool> done{false};
  bool ok = false;
  std::thread worker([&] {
    ok = file.LoadFromStream(stream);
    done = true;
  });
  // The worker waits for the prompt's answer, so this thread must keep pumping until the load is
  // done. Joining at once would leave both threads waiting for each other.
  EXPECT_TRUE(qmtest::WaitUntil([&] {
    TThreadEx::CheckSynchronize();
    return done.load();
  }));
  worker.join();
  // Reading the plain bool is sound here because join orders the worker's write before it.
  EXPECT_TRUE(ok);
  EXPECT_EQ(askedOn, std::this_thread::get_id());
}

TEST(ProjectFile, DamagedChunkedBlocks) {
  const QByteArray content = DocumentLike(2500, 9);
  const QByteArray packed = Zlib(content);
  ASSERT_LT(packed.size(), 1024);
  const QByteArray hello = Zlib("hello");
  const QByteArray good = ChunkedBody(1, 1024, {0}, packed);
  // 1500 bytes of noise pack to a little over 1500, so the first chunk is full and the second
  // short, the smallest layout in which their order matters.
  QByteArray twoChunks = Zlib(Noise(1500, 1));  // incompressible: two chunks of 1024
  ASSERT_GT(twoChunks.size(), 1024);
  const uint32_t n2 = 2;
  const QByteArray twoGood = ChunkedBody(n2, 1024, {0, 1}, twoChunks);

  const QString corrupt = QStringLiteral("The project file is corrupt.");
  const struct {
    const char* name;
    // 0x40000000 entries of 4 bytes make 2^32, which wraps to 0 in 32 bits; the size check must be
    // done in wider arithmetic or the table would seem to fit. In {1, 0} both indices are in
    // range, but the last place belongs to chunk N - 1. Forty bytes of 0x55 fail at the zlib
    // header, while the halved stream starts well and ends too early.
    QByteArray body;
    // Structural faults get their own text before inflating starts. Zero chunks pass those checks
    // and fail later, as empty input is no zlib stream.
    QString detail;
  } cases[] = {
      {"C = 0", ChunkedBody(1, 0, {0}, packed), QStringLiteral("Project file is corrupt (blocksize is not a power of 2)")},
      {"C = 3000", ChunkedBody(1, 3000, {0}, packed),
       QStringLiteral("Project file is corrupt (blocksize is not a power of 2)")},
      {"t[0] = N", ChunkedBody(1, 1024, {1}, packed), QStringLiteral("Project file is corrupt: Block index out of bounds")},
      {"t[i] = N of two", ChunkedBody(2, 1024, {2, 1}, twoChunks),
       QStringLiteral("Project file is corrupt: Block index out of bounds")},
      {"full chunk in the short place", ChunkedBody(2, 1024, {1, 0}, twoChunks),
       QStringLiteral("Project file is corrupt: Block index out of bounds")},
      {"table past the end", ChunkedBody(0x40000000, 1024, {0}, packed.left(28)),
       QStringLiteral("Project file is corrupt: Unexpected end of stream")},
      {"no header", QByteArray("\x01\x00\x00", 3), QStringLiteral("Project file is corrupt: Unexpected end of stream")},
      {"more chunks than data", ChunkedBody(3, 1024, {0, 1, 2}, twoChunks),
       QStringLiteral("Project file is corrupt: Unexpected end of stream")},
      {"fewer chunks than data", ChunkedBody(1, 1024, {0}, twoChunks),
       QStringLiteral("Project file is corrupt: too few chunks")},
      {"no chunks", ChunkedBody(0, 1024, {}, QByteArray()),
       QStringLiteral("Project file is corrupt: damaged compressed data")},
      {"damaged zlib", ChunkedBody(1, 1024, {0}, QByteArray(40, '\x55')),
       QStringLiteral("Project file is corrupt: damaged compressed data")},
      {"cut zlib", ChunkedBody(1, 1024, {0}, packed.left(packed.size() / 2)),
       QStringLiteral("Project file is corrupt: damaged compressed data")},
  };
  for (const auto& c : cases) {
    Container file;
    // The damaged block sits second, with one good block before it and two after, to show that
    // reading goes on past it.
    const LoadResult r =
        Load(RawFile({{"PSET", 0, QByteArray("ab")}, {"FONT", 1, c.body}, {"META", 1, ChunkedBody(1, 1024, {0}, hello)},
                      {"GLYF", 1, twoGood}}),
             file);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.lastError, corrupt) << c.name;
    ASSERT_FALSE(r.warnings.isEmpty()) << c.name;
    // META and GLYF carry a CRC of 0 and may add warnings of their own, so the first one is
    // checked and not their number.
    EXPECT_TRUE(r.warnings[0].startsWith(QStringLiteral("Block FONT, offset "))) << r.warnings[0].toStdString();
    EXPECT_TRUE(r.warnings[0].endsWith(QStringLiteral(": ") + c.detail)) << r.warnings[0].toStdString();
    // The other blocks are still there.
    EXPECT_EQ(ContentOf(file, "PSET"), QByteArray("ab")) << c.name;
    EXPECT_EQ(ContentOf(file, "META"), QByteArray("hello")) << c.name;
    EXPECT_EQ(ContentOf(file, "GLYF").size(), 1500) << c.name;
  }
  Container control;
  // The undamaged body loads, which shows that the failures above come from the damage and not
  // from the hand-made layout.
  EXPECT_TRUE(Load(RawFile({{"FONT", 1, good}}), control).ok);
  EXPECT_EQ(ContentOf(control, "FONT"), content);
}

TEST(ProjectFile, InflationStopsAtItsLimit) {
  const QByteArray zeros(4 * 1024 * 1024, '\0');
  // Four megabytes of zeros pack to a few kilobytes, so the stored size gives no hint of the
  // memory needed; the limit has to act during inflation.
  const QByteArray file = Save({{"FONT", zeros}});
  Container limited;
  limited.SetMaxInflatedSize(1024 * 1024);
  const LoadResult r = Load(file, limited);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.lastError, QStringLiteral("The project file is corrupt."));
  // The container wrote this file with a correct CRC, so the limit is the sole cause for a
  // warning.
  ASSERT_EQ(r.warnings.size(), 1);
  EXPECT_TRUE(r.warnings[0].endsWith(QStringLiteral("block inflates beyond its limit")));
  Container normal;
  ASSERT_TRUE(Load(file, normal).ok);
  EXPECT_EQ(ContentOf(normal, "FONT"), zeros);
}

TEST(ProjectFile, DamagedFilesRaiseOnlyProjectErrors) {
  const QByteArray intact =
      Save({{"META", DocumentLike(3000, 1)}, {"FONT", DocumentLike(120000, 2)}, {"XPRT", DocumentLike(300, 3)},
            {"PSET", Noise(200, 4)}});
  std::mt19937 random(2024);
  for (int round = 0; round < 1500; ++round) {
    QByteArray damaged = intact;
    switch (random() % 3) {
      case 0:
        // The new length runs from 0 to one less than the full size, so this case always removes
        // something.
        damaged.truncate(int(random() % uint32_t(intact.size())));
        break;
      case 1:
        // Since C++17 the right side of an assignment is evaluated first: the value is drawn
        // before the position, and the seed gives the same damage with each compiler.
        for (int i = 0, n = 1 + int(random() % 8); i < n; ++i) damaged[int(random() % uint32_t(damaged.size()))] = char(random());
        break;
      default:
        // Damage where it hurts most: header, directory and chunk tables.
        for (int i = 0, n = 1 + int(random() % 4); i < n; ++i) damaged[int(random() % 140)] = char(random());
        break;
    }
    TQuillmarkProjectFile file;
    TMemoryStream stream(damaged);
    try {
      // The result is ignored on purpose, and blocks are requested after a failed load too, since
      // a half-loaded container must also answer without throwing.
      file.LoadFromStream(stream);
      for (const char* tag : {"META", "FONT", "XPRT", "PSET"})
        if (TStream* s = file.GetStream(TBlockTagRec(tag))) s->ReadAll();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "round " << round << ": " << e.what();
    }
  }
}
