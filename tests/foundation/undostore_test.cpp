/*
 * Tests TbvcUndoRedoRepeatStreamer together with the stream compression and CRC functions. Most
 * store tests drive a small document of integers: Edit opens a group, Record writes a delta into
 * the stream the store hands out, and Edit closes the group. Undo, redo and repeat then pass the
 * stream back to Replay, which records the opposite delta before it changes the document. The
 * document's values show whether steps were skipped, doubled or replayed in the wrong order, while
 * the group counts, names and Modified show how the store sees its history.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <vector>

#include "foundation/bvcundoredorepeatstreamer.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Writes the low byte first whatever the host's byte order. The cast to unsigned keeps the shifts
// well defined for negative deltas: -1 becomes FF FF FF FF.
void PutInt32(TMemoryStream& aStream, int32_t aValue) {
  const auto v = static_cast<uint32_t>(aValue);
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  aStream.WriteBuffer(b, 4);
}

// Reads what PutInt32 wrote, in the same byte order. Each byte is widened to uint32_t first,
// because a plain uint8_t promotes to int and a top byte of 0x80 or more shifted by 24 would not
// fit in it.
int32_t GetInt32(TMemoryStream& aStream) {
  uint8_t b[4];
  aStream.ReadBuffer(b, 4);
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Repeats after 251 bytes, so longer patterns give zlib something to match. Within one period the
// values differ, since 7 and 251 share no factor; with seed 0, index 36 gives 252 % 251 = 1.
// Another seed shifts the sequence, so padding of different parts can be told apart.
QByteArray Pattern(int aSize, int aSeed = 0) {
  QByteArray bytes(aSize, Qt::Uninitialized);
  for (int i = 0; i < aSize; ++i) bytes[i] = char((i * 7 + aSeed) % 251);
  return bytes;
}

// A document of integer parts whose steps are deltas, so a step applied twice
// shows in the values. Each item's stream holds the part, the delta to apply
// on replay and padding (to reach the compressed form).
struct TPartsDocument {
  // An item takes 8 + aPadding bytes before compression. The default of 0 gives 8 bytes, which
  // stay plain, while 300 or 400 passes the 256-byte limit and takes the compressed path.
  explicit TPartsDocument(TbvcUndoRedoRepeatStreamer& aStore, int aParts = 3, int aPadding = 0)
      : store(aStore), parts(aParts, 0), padding(aPadding) {}

  // Held by reference, so the store must outlive the document. The tests declare the store first
  // for that reason.
  TbvcUndoRedoRepeatStreamer& store;
  std::vector<int32_t> parts;
  int padding;
  // -1 matches no part, which turns the failure off.
  int failOnPart = -1;  // the replay of this part throws after recording its opposite
  int replays = 0;

  // aDelta is what a later replay will add, not what the caller is changing now, and Record itself
  // leaves parts alone. The procedure captures this, so the document must not be moved or
  // destroyed while the store can still replay its items.
  TMemoryStream* Record(int32_t aPart, int32_t aDelta, bool aRepeat = false) {
    auto procedure = [this](TUndoRedoRepeatItem*, TMemoryStream& aStream) { Replay(aStream); };
    TMemoryStream* stream = aRepeat ? store.AddRepeat(procedure) : store.Add(procedure);
    // AddRepeat answers null during a redo; then there is no stream to fill.
    if (!stream) return nullptr;
    PutInt32(*stream, aPart);
    PutInt32(*stream, aDelta);
    const QByteArray pad = Pattern(padding, aPart);
    stream->WriteBuffer(pad.constData(), pad.size());
    return stream;
  }

  // Serves undo, redo and repeat alike; the store's state decides where the opposite item goes.
  // Undoing an edit of +7 reads -7, records +7 for redo and adds -7 to the part.
  void Replay(TMemoryStream& aStream) {
    EXPECT_EQ(aStream.Position(), 0);
    const int32_t part = GetInt32(aStream);
    const int32_t delta = GetInt32(aStream);
    // Comparing the padding proves that the whole item came back, not just its first 8 bytes.
    EXPECT_EQ(aStream.ReadAll(), Pattern(padding, part));
    // Recorded before the change, so a throw on the next line leaves the store holding an opposite
    // for a step that never took effect. The failure tests depend on this order.
    Record(part, -delta);
    if (part == failOnPart) throw std::runtime_error("replay failed");
    parts[static_cast<size_t>(part)] += delta;
    ++replays;
  }

  // One group: each (part, delta) changes the document and records its undo.
  std::vector<TMemoryStream*> Edit(const QString& aName, std::initializer_list<std::pair<int32_t, int32_t>> aSteps,
                                   bool aWithRepeat = false) {
    // Collects the undo streams but not the repeat ones, so that tests can damage stored bytes
    // after the group is closed.
    std::vector<TMemoryStream*> streams;
    store.UndoBeginUpdate(aName);
    for (const auto& [part, delta] : aSteps) {
      // Undo gets the negated delta; the repeat item below gets the delta itself, because
      // repeating applies the edit once more.
      streams.push_back(Record(part, -delta));
      if (aWithRepeat) Record(part, delta, true);
      parts[static_cast<size_t>(part)] += delta;
    }
    store.UndoEndUpdate();
    return streams;
  }
};

// The message is compared because refused calls and corrupted data raise the same exception type.
// An exception of another type passes through and fails the test.
void ExpectNotAllowed(const std::function<void()>& aCall) {
  try {
    aCall();
    ADD_FAILURE() << "no exception";
  } catch (const EbvcUndoRedoRepeatStreamerError& e) {
    EXPECT_EQ(e.Message(), "Can't perform this operation.");
  }
}

void ExpectCorrupted(const std::function<void()>& aCall) {
  try {
    aCall();
    ADD_FAILURE() << "no exception";
  } catch (const EbvcUndoRedoRepeatStreamerError& e) {
    EXPECT_EQ(e.Message(), "CRC32 check: corrupted data encountered!");
  }
}

}  // namespace

TEST(UndoStoreCompression, StreamFormIsSizeThenZlibLevel1) {
  // 70000 is 0x011170, so its size field is 70 11 01 00 and the third byte gets tested too. The
  // sizes stay below 16 MB, which is why the fourth byte is expected to be 0.
  for (int size : {0, 1, 300, 70000}) {
    const QByteArray plain = Pattern(size);
    TMemoryStream stream(plain);
    CompressMemoryStream(stream);
    const QByteArray packed = stream.Bytes();
    ASSERT_GE(packed.size(), 4);
    EXPECT_EQ(packed.left(4), qmtest::Bytes({size & 0xFF, (size >> 8) & 0xFF, (size >> 16) & 0xFF, 0}));
    // compressBound gives the worst case to allocate; compress2 then overwrites bound with the
    // length really used, to which the buffer is cut.
    uLongf bound = compressBound(uLong(size));
    QByteArray expected(int(bound), Qt::Uninitialized);
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(expected.data()), &bound,
                        reinterpret_cast<const Bytef*>(plain.constData()), uLong(size), 1),
              Z_OK);
    expected.resize(int(bound));
    EXPECT_EQ(packed.mid(4), expected) << size;
    // 0x78 stands for deflate with a 32 KB window and 0x01 marks the fastest level. Read as one
    // number, 0x7801 is 30721 = 31 * 991, the multiple of 31 that a zlib header must be.
    EXPECT_EQ(uint8_t(packed[4]), 0x78);
    EXPECT_EQ(uint8_t(packed[5]), 0x01);

    // Starts from an odd position to show that decompression takes the stream from its beginning
    // and leaves it rewound.
    stream.SetPosition(3);
    DecompressMemoryStream(stream);
    EXPECT_EQ(stream.Bytes(), plain);
    EXPECT_EQ(stream.Position(), 0);
  }
}

TEST(UndoStoreCompression, DamagedFormsFailAndLeaveTheStream) {
  TMemoryStream good(Pattern(1000));
  CompressMemoryStream(good);
  const QByteArray packed = good.Bytes();
  QByteArray damaged = packed;
  // Index 8 lies past the 4 size bytes and the 2 header bytes, so the damage hits the compressed
  // data.
  damaged[8] = char(damaged[8] ^ 0x55);
  QByteArray longer = packed;
  // 1000 is 0x03E8; changing the low byte to 0xE9 declares one byte more than the body yields.
  longer[0] = char(0xE9);  // declares 1001 bytes
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"no size", qmtest::Bytes({1, 0, 0})},
      {"4 GB declared over 10 bytes", qmtest::Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x78, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"body cut", packed.left(packed.size() / 2)},
      {"no body", packed.left(4)},
      {"damaged body", damaged},
      {"fewer bytes than declared", longer},
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    // The huge declared size must end in this exception too; a failed allocation reported by
    // another type would not pass.
    EXPECT_THROW(DecompressMemoryStream(stream), EZDecompressionError) << c.what;
    EXPECT_EQ(stream.Bytes(), c.bytes) << c.what;
  }
}

TEST(UndoStoreCompression, CrcRegisterIsTheComplementOfTheUsualCrc) {
  const QByteArray check("123456789");
  // 0xCBF43926 is the well-known CRC-32 check value of these nine digits. The usual CRC inverts
  // the register at the end; UpdateCRC32 leaves that out, so its result can be fed in again for
  // the next piece, as the 4 + 5 split below does.
  EXPECT_EQ(UpdateCRC32(0xFFFFFFFFu, check.constData(), check.size()), ~0xCBF43926u);
  const uint32_t half = UpdateCRC32(0xFFFFFFFFu, check.constData(), 4);
  EXPECT_EQ(UpdateCRC32(half, check.constData() + 4, 5), ~0xCBF43926u);
  EXPECT_EQ(UpdateCRC32(0x12345678u, check.constData(), 0), 0x12345678u);
}

TEST(UndoStore, ItemsOf256BytesOrMoreAreStoredCompressedAndChecksummed) {
  // The two sizes sit on either side of the limit: 255 bytes stay as written, 256 are compressed.
  for (int size : {255, 256}) {
    TbvcUndoRedoRepeatStreamer store;
    const QByteArray plain = Pattern(size);
    QByteArray seen;
    store.UndoBeginUpdate("edit");
    TMemoryStream* stream = store.Add([&](TUndoRedoRepeatItem*, TMemoryStream& s) { seen = s.ReadAll(); });
    stream->WriteBuffer(plain.constData(), plain.size());
    store.UndoEndUpdate();

    // Read after the group is closed, when the stream holds its stored form. For 256 bytes that
    // begins with the plain size, 0x0100, as 00 01 00 00.
    const QByteArray stored = stream->Bytes();
    EXPECT_EQ(stored.size() != size, size == 256);
    if (size == 256) {
      EXPECT_EQ(stored.left(4), qmtest::Bytes({0, 1, 0, 0}));
    }
    // Size counts the bytes as stored, so compression lowers what a size limit sees.
    EXPECT_EQ(store.Size(), stored.size());

    store.PerformUndo();
    EXPECT_EQ(seen, plain) << size;
  }
}

TEST(UndoStore, UndoRedoWalkTheHistoryWithNames) {
  TbvcUndoRedoRepeatStreamer store;
  TPartsDocument doc(store, 3, 400);
  EXPECT_FALSE(store.CanUndo());
  EXPECT_EQ(store.GetCurrentUndoName(), "");
  doc.Edit("A", {{0, 1}});
  doc.Edit("B", {{1, 10}, {2, 100}});
  doc.Edit("C", {{0, 1000}});
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{1001, 10, 100}));

  EXPECT_EQ(store.UndoCount(), 3);
  // Index 0 is the newest group, and indexes outside the history give an empty name instead of an
  // error.
  EXPECT_EQ(store.GetUndoName(0), "C");
  EXPECT_EQ(store.GetUndoName(2), "A");
  EXPECT_EQ(store.GetUndoName(3), "");
  EXPECT_EQ(store.GetUndoName(-1), "");
  EXPECT_EQ(store.GetCurrentUndoName(), "C");

  store.PerformUndo();
  store.PerformUndo();
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{1, 0, 0}));
  EXPECT_EQ(store.UndoCount(), 1);
  EXPECT_EQ(store.RedoCount(), 2);
  EXPECT_EQ(store.GetCurrentRedoName(), "B");
  // Redo names count from the next redo outwards: B comes first because it was undone last.
  EXPECT_EQ(store.GetRedoName(1), "C");
  EXPECT_EQ(store.GetRedoName(2), "");

  store.PerformRedo();
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{1, 10, 100}));
  store.PerformRedo();
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{1001, 10, 100}));
  EXPECT_FALSE(store.CanRedo());
  store.PerformRedo();  // nothing to redo: nothing happens
  EXPECT_EQ(store.UndoCount(), 3);

  store.PerformUndo();
  // C was just undone, leaving {1, 10, 100}. D takes its place, and the three undos that follow
  // take back D, B and A.
  doc.Edit("D", {{2, 5}});  // a new edit drops what could be redone
  EXPECT_EQ(store.RedoCount(), 0);
  EXPECT_EQ(store.GetCurrentUndoName(), "D");
  while (store.CanUndo()) store.PerformUndo();
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(store.UndoRedoRepeatState(), TUndoRedoRepeatState::urrsNone);
}

TEST(UndoStore, ModifiedFollowsTheSavedPosition) {
  TbvcUndoRedoRepeatStreamer store;
  TPartsDocument doc(store);
  EXPECT_FALSE(store.Modified());
  doc.Edit("A", {{0, 1}});
  EXPECT_TRUE(store.Modified());
  doc.Edit("B", {{0, 1}});
  // Marks the state with two groups applied as saved. Undo and redo move away from that position
  // and back to it, however far they go.
  store.ClearModifiedProperty();
  EXPECT_FALSE(store.Modified());
  store.PerformUndo();
  EXPECT_TRUE(store.Modified());
  store.PerformRedo();
  EXPECT_FALSE(store.Modified());
  store.PerformUndo();
  store.PerformUndo();
  EXPECT_TRUE(store.Modified());
  store.PerformRedo();
  store.PerformRedo();
  EXPECT_FALSE(store.Modified());
  store.Clear();
  // An emptied history does not count as saved, even though nothing is left to undo.
  EXPECT_TRUE(store.Modified());
  EXPECT_EQ(store.UndoCount(), 0);
}

TEST(UndoStore, SavedPositionAmongDroppedRedoGroupsIsForgotten) {
  {
    // Saved after C, C undone, D recorded: the saved state is gone for good.
    TbvcUndoRedoRepeatStreamer store;
    TPartsDocument doc(store);
    doc.Edit("A", {{0, 1}});
    doc.Edit("B", {{0, 1}});
    doc.Edit("C", {{0, 1}});
    store.ClearModifiedProperty();
    store.PerformUndo();
    // D brings the undo count back to 3, the count at which the document was saved. Comparing
    // counts alone would call this state saved, although C is gone and D is in its place.
    doc.Edit("D", {{1, 1}});
    EXPECT_TRUE(store.Modified());
    store.PerformUndo();
    EXPECT_TRUE(store.Modified());
    store.PerformUndo();
    store.PerformUndo();
    EXPECT_TRUE(store.Modified());
  }
  {
    // Forgetting must not make the empty history look saved.
    TbvcUndoRedoRepeatStreamer store;
    TPartsDocument doc(store);
    doc.Edit("A", {{0, 1}});
    store.ClearModifiedProperty();
    store.PerformUndo();
    doc.Edit("B", {{1, 1}});
    EXPECT_TRUE(store.Modified());
    // Returns to a count of 0, so a forgotten position must not be kept as 0.
    store.PerformUndo();
    EXPECT_EQ(store.UndoCount(), 0);
    EXPECT_TRUE(store.Modified());
    store.PerformRedo();
    store.ClearModifiedProperty();
    EXPECT_FALSE(store.Modified());
  }
  {
    // Saved after A, undone to the start, B recorded: the start was never saved.
    TbvcUndoRedoRepeatStreamer store;
    TPartsDocument doc(store);
    doc.Edit("A", {{0, 1}});
    doc.Edit("B", {{0, 1}});
    // Marks the state with A and B applied. Two undos, C and one more undo lead back to the empty
    // history, a different state.
    store.ClearModifiedProperty();
    store.PerformUndo();
    store.PerformUndo();
    doc.Edit("C", {{1, 1}});
    store.PerformUndo();
    EXPECT_TRUE(store.Modified());
  }
}

TEST(UndoStore, MaxCountDropsTheOldestAndShiftsTheSavedPosition) {
  TbvcUndoRedoRepeatStreamer store;
  TPartsDocument doc(store);
  store.SetMaxCount(3);
  doc.Edit("A", {{0, 1}});
  store.ClearModifiedProperty();
  doc.Edit("B", {{0, 2}});
  doc.Edit("C", {{0, 4}});
  // The fourth group pushes out A, so the saved position moves from one group applied to none.
  doc.Edit("D", {{0, 8}});
  EXPECT_EQ(store.UndoCount(), 3);
  EXPECT_EQ(store.GetUndoName(2), "B");
  EXPECT_TRUE(store.Modified());
  while (store.CanUndo()) store.PerformUndo();
  // 15 - 8 - 4 - 2 = 1: what A did can no longer be undone. That is exactly the saved state, hence
  // not modified.
  EXPECT_EQ(doc.parts[0], 1);
  EXPECT_FALSE(store.Modified());

  store.SetMaxCount(1);  // applies at once
  EXPECT_EQ(store.UndoCount(), 0);
  // The count limit leaves the redo groups alone, even though three exceed it.
  EXPECT_EQ(store.RedoCount(), 3);
}

TEST(UndoStore, MaxSizeDropsOldestUndoThenOldestRedo) {
  TbvcUndoRedoRepeatStreamer store;
  TPartsDocument doc(store, 3, 100);  // 108 bytes per item, stored plain
  for (int i = 0; i < 4; ++i) doc.Edit(QString::number(i), {{0, 1}});
  store.PerformUndo();
  store.PerformUndo();
  // Undoing swaps an undo item for a redo item of the same 108 bytes, so the total stays at 432.
  EXPECT_EQ(store.Size(), 4 * 108);
  // Allows 324 bytes, so group 0, the oldest undo, goes. The limit of 108 below then drops group 1
  // and, with no undo left, the farthest redo, group 3.
  store.SetMaxSize(3 * 108);
  EXPECT_EQ(store.UndoCount(), 1);
  EXPECT_EQ(store.GetUndoName(0), "1");
  store.SetMaxSize(108);
  EXPECT_EQ(store.UndoCount(), 0);
  EXPECT_EQ(store.RedoCount(), 1);
  EXPECT_EQ(store.GetRedoName(0), "2");  // the next redo is kept, the farther one dropped
}

TEST(UndoStore, CallsOutOfStateAreRefused) {
  TbvcUndoRedoRepeatStreamer store;
  TPartsDocument doc(store);
  const auto noop = [](TUndoRedoRepeatItem*, TMemoryStream&) {};
  ExpectNotAllowed([&] { store.Add(noop); });
  ExpectNotAllowed([&] { store.AddRepeat(noop); });
  ExpectNotAllowed([&] { store.UndoEndUpdate(); });
  store.UndoBeginUpdate("open");
  ExpectNotAllowed([&] { store.UndoBeginUpdate("again"); });
  ExpectNotAllowed([&] { store.Clear(); });
  EXPECT_FALSE(store.CanUndo());
  // A missing procedure is an argument error, told apart from a call made in the wrong state.
  EXPECT_THROW(store.Add(TOnUndoRedoRepeat()), EArgumentException);
  store.UndoEndUpdate();
  // The group counts although no item was ever added to it.
  EXPECT_EQ(store.UndoCount(), 1);

  // A procedure may not open a group or add repeat items while it undoes.
  store.UndoBeginUpdate("x");
  store.Add([&](TUndoRedoRepeatItem*, TMemoryStream&) {
    ExpectNotAllowed([&] { store.UndoBeginUpdate("nested"); });
    ExpectNotAllowed([&] { store.AddRepeat(noop); });
    EXPECT_EQ(store.UndoRedoRepeatState(), TUndoRedoRepeatState::urrsUndo);
  });
  store.UndoEndUpdate();
  store.PerformUndo();
  EXPECT_EQ(store.UndoRedoRepeatState(), TUndoRedoRepeatState::urrsNone);
}

TEST(UndoStore, DamagedStreamFailsBeforeItsProcedureRuns) {
  for (int padding : {0, 400}) {  // stored plain and stored compressed
    TbvcUndoRedoRepeatStreamer store;
    TPartsDocument doc(store, 3, padding);
    doc.Edit("A", {{0, 1}});
    auto streams = doc.Edit("B", {{1, 1}});
    QByteArray& bytes = streams[0]->MutableBytes();
    // Flips a bit in the last stored byte: the top byte of the delta when plain, the end of the
    // zlib data when compressed. In both cases the CRC error is expected, so the checksum has to
    // be tested before decompression can fail.
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
    // A second try must fail the same way: the damaged group stays in the history and no redo
    // group builds up.
    for (int attempt = 0; attempt < 2; ++attempt) {
      ExpectCorrupted([&] { store.PerformUndo(); });
      EXPECT_EQ(doc.replays, 0);
      EXPECT_EQ(store.UndoCount(), 2);
      EXPECT_EQ(store.RedoCount(), 0);  // nothing replayed, nothing to redo
      EXPECT_EQ(store.UndoRedoRepeatState(), TUndoRedoRepeatState::urrsNone);
    }
    EXPECT_EQ(doc.parts, (std::vector<int32_t>{1, 1, 0}));
  }
}

TEST(UndoStore, DamageToAnOlderItemOfAMergedGroupIsNotHidden) {
  TbvcUndoRedoRepeatStreamer store;
  TPartsDocument doc(store);
  store.SetAllowGroupUndo(true);
  auto streams = doc.Edit("type", {{0, 1}});
  // Turns part 0 into part 1 in the stored item. Unnoticed, the undo would take 1 from the wrong
  // part.
  streams[0]->MutableBytes()[0] ^= 0x01;
  doc.Edit("type", {{1, 1}});  // closing the merged group must not checksum the damage anew
  EXPECT_EQ(store.UndoCount(), 1);
  ExpectCorrupted([&] { store.PerformUndo(); });
  // The newer item, for part 1, is intact and undone first; then the damaged one stops the undo.
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{1, 0, 0}));
}

TEST(UndoStore, FailedUndoNeverAppliesAStepTwice) {
  TbvcUndoRedoRepeatStreamer store;
  TPartsDocument doc(store, 3, 300);
  doc.Edit("A", {{0, 1}, {1, 10}, {2, 100}});
  store.ClearModifiedProperty();

  doc.failOnPart = 1;  // part 2 is undone first, then part 1 fails
  EXPECT_THROW(store.PerformUndo(), std::runtime_error);
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{1, 10, 0}));
  EXPECT_EQ(store.UndoRedoRepeatState(), TUndoRedoRepeatState::urrsNone);
  EXPECT_EQ(store.UndoCount(), 1);
  // The redo group holds the opposite of part 2 alone. The one recorded for part 1 before the
  // throw must go, or redoing would later add 10 twice and give 20.
  EXPECT_EQ(store.RedoCount(), 1);
  EXPECT_TRUE(store.Modified());

  doc.failOnPart = -1;
  // Goes on with what is left of the group, parts 1 and 0. Their opposites form a second redo
  // group, so two redos are needed to get back.
  store.PerformUndo();
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(store.UndoCount(), 0);
  EXPECT_EQ(store.RedoCount(), 2);

  store.PerformRedo();
  store.PerformRedo();
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{1, 10, 100}));
  EXPECT_FALSE(store.CanRedo());
  while (store.CanUndo()) store.PerformUndo();
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{0, 0, 0}));
}

TEST(UndoStore, FailedRedoNeverAppliesAStepTwice) {
  TbvcUndoRedoRepeatStreamer store;
  TPartsDocument doc(store, 3, 300);
  doc.Edit("A", {{0, 1}, {1, 10}, {2, 100}});
  store.PerformUndo();
  // Saves with nothing applied, a position that the failed redo does not touch.
  store.ClearModifiedProperty();

  doc.failOnPart = 1;  // redo replays the redo group last item first: part 0, then part 1
  EXPECT_THROW(store.PerformRedo(), std::runtime_error);
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{1, 0, 0}));
  EXPECT_EQ(store.UndoCount(), 1);
  EXPECT_EQ(store.RedoCount(), 1);
  EXPECT_TRUE(store.Modified());

  doc.failOnPart = -1;
  store.PerformRedo();
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{1, 10, 100}));
  while (store.CanUndo()) store.PerformUndo();
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_FALSE(store.Modified());  // positions below the failed redo still hold
}

TEST(UndoStore, CorruptionPartWayKeepsWhatWasUndoneRedoable) {
  TbvcUndoRedoRepeatStreamer store;
  TPartsDocument doc(store, 3, 300);
  auto streams = doc.Edit("A", {{0, 1}, {1, 10}, {2, 100}});
  // Damages the middle item, for part 1, so the undo gets through part 2 before it stops.
  streams[1]->MutableBytes()[10] ^= 0x20;
  ExpectCorrupted([&] { store.PerformUndo(); });
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{1, 10, 0}));
  ExpectCorrupted([&] { store.PerformUndo(); });
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{1, 10, 0}));
  // One redo restores part 2 even after the second failed try; an empty redo group left by that
  // try would have used up this call.
  store.PerformRedo();
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{1, 10, 100}));
}

TEST(UndoStore, GroupsOfTheSameNameMergeWhenAllowed) {
  TbvcUndoRedoRepeatStreamer store;
  TPartsDocument doc(store, 3, 300);
  store.SetAllowGroupUndo(true);
  doc.Edit("move", {{0, 1}});
  store.ClearModifiedProperty();
  doc.Edit("move", {{0, 2}});
  doc.Edit("Move", {{1, 5}});  // names compare case-sensitively
  EXPECT_EQ(store.UndoCount(), 2);
  EXPECT_TRUE(store.Modified());
  store.PerformUndo();
  // One group is applied, as when the document was saved, but that group now also holds the second
  // move (+2), so the count alone would mislead.
  EXPECT_TRUE(store.Modified());  // the saved state lies inside the merged group
  store.PerformUndo();
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{0, 0, 0}));
  store.PerformRedo();
  // One redo brings back the whole merged group, 1 + 2 = 3.
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{3, 0, 0}));
}

TEST(UndoStore, RepeatReplaysTheLastEditAgain) {
  TbvcUndoRedoRepeatStreamer store;
  TPartsDocument doc(store, 3, 300);
  doc.Edit("nudge", {{0, 7}}, true);
  EXPECT_TRUE(store.CanRepeat());
  EXPECT_EQ(store.GetCurrentRepeatName(), "nudge");
  store.PerformRepeat();
  store.PerformRepeat();  // a compressed repeat item stays replayable
  EXPECT_EQ(doc.parts[0], 21);
  // Each repeat records its own undo group under the same name, so the edit and two repeats can be
  // undone one at a time.
  EXPECT_EQ(store.UndoCount(), 3);
  EXPECT_EQ(store.GetUndoName(0), "nudge");

  store.PerformUndo();  // undoing ends repeating
  EXPECT_EQ(doc.parts[0], 14);
  EXPECT_FALSE(store.CanRepeat());
  EXPECT_EQ(store.GetCurrentRepeatName(), "");
  store.PerformRepeat();
  EXPECT_EQ(doc.parts[0], 14);

  store.PerformRedo();
  EXPECT_EQ(doc.parts[0], 21);
}

TEST(UndoStore, NoRepeatItemsAreRecordedDuringARedo) {
  TbvcUndoRedoRepeatStreamer store;
  int redoCalls = 0;
  // Adds itself again on each replay, so undo feeds redo and redo feeds undo. The type is spelled
  // out because a variable declared with auto could not be named in its own initializer.
  TOnUndoRedoRepeat procedure = [&](TUndoRedoRepeatItem*, TMemoryStream&) {
    if (store.UndoRedoRepeatState() == TUndoRedoRepeatState::urrsRedo) {
      ++redoCalls;
      // During a redo AddRepeat answers null, whereas during an undo it raises an exception.
      EXPECT_EQ(store.AddRepeat([](TUndoRedoRepeatItem*, TMemoryStream&) {}), nullptr);
    }
    store.Add(procedure);
  };
  store.UndoBeginUpdate("r");
  store.Add(procedure);
  store.UndoEndUpdate();
  store.PerformUndo();
  store.PerformRedo();
  EXPECT_EQ(redoCalls, 1);
  EXPECT_FALSE(store.CanRepeat());
}

TEST(UndoStore, CancelledUpdateTakesBackWhatItAdded) {
  TbvcUndoRedoRepeatStreamer store;
  TPartsDocument doc(store);
  doc.Edit("A", {{0, 1}});
  // A group of its own goes whole.
  store.UndoBeginUpdate("B");
  // Records an item without changing parts, so a leftover of the cancelled group would show as -10
  // after an undo.
  doc.Record(1, -10);
  store.UndoCancelUpdate();
  EXPECT_EQ(store.UndoRedoRepeatState(), TUndoRedoRepeatState::urrsNone);
  EXPECT_EQ(store.UndoCount(), 1);
  EXPECT_EQ(store.GetCurrentUndoName(), "A");
  // A joined group keeps the items it had.
  store.SetAllowGroupUndo(true);
  store.UndoBeginUpdate("A");
  doc.Record(2, -100);
  store.UndoCancelUpdate();
  EXPECT_EQ(store.UndoCount(), 1);
  // The joined group is back to the one item of the first edit; the item for part 2 is gone.
  EXPECT_EQ(store.LastUndoGroup().Count(), 1);
  store.PerformUndo();
  EXPECT_EQ(doc.parts, (std::vector<int32_t>{0, 0, 0}));
  // Outside an update it does nothing.
  store.UndoCancelUpdate();
  EXPECT_EQ(store.RedoCount(), 1);
  EXPECT_THROW(store.LastUndoGroup(), EListError);
}

// An update that is cancelled (an edit that changed nothing) leaves what can
// be redone and where the saved state is; one that ends drops the redo groups.
TEST(UndoStore, ACancelledUpdateKeepsTheRedoGroupsAndTheSavedPosition) {
  // Without join the update opens a second group named A; with it, the update adds to the existing
  // one. Cancelling must restore the same state either way.
  for (bool join : {false, true}) {
    SCOPED_TRACE(join);
    TbvcUndoRedoRepeatStreamer store;
    store.SetAllowGroupUndo(join);
    TPartsDocument doc(store);
    doc.Edit("A", {{0, 1}});
    doc.Edit("B", {{1, 1}});
    store.PerformUndo();
    store.ClearModifiedProperty();
    store.UndoBeginUpdate("A");
    doc.Record(2, 7);
    store.UndoCancelUpdate();
    EXPECT_EQ(store.RedoCount(), 1);
    EXPECT_EQ(store.GetCurrentRedoName(), "B");
    EXPECT_FALSE(store.Modified());
    store.PerformRedo();
    EXPECT_EQ(doc.parts, (std::vector<int32_t>{1, 1, 0}));
    EXPECT_TRUE(store.Modified());
    store.PerformUndo();
    EXPECT_FALSE(store.Modified());
    // Ended, the same update drops B, and the history no longer holds the
    // saved state once it joined the group that ends at it.
    store.UndoBeginUpdate("A");
    doc.Record(2, 7);
    store.UndoEndUpdate();
    EXPECT_EQ(store.RedoCount(), 0);
    // Joined, the count is still 1 as when saved, but the group now holds one more item. Not
    // joined, the count is 2, one past the saved position.
    EXPECT_TRUE(store.Modified());
    EXPECT_EQ(store.UndoCount(), 1 + (join ? 0 : 1));
  }
}
