/*
 * Exercises a stream wrapper that exposes a window of a parent stream and another that refuses
 * accesses beyond the end of its parent. The parents are mostly in-memory runs of repeating
 * digits, so the bytes read back show which offset they came from. Parent and wrapper work on the
 * same data: tests move the parent's position directly, act through the wrapper, and then look at
 * the parent's bytes or position. The window clamps a seek that leaves its range, while the guard
 * throws; refusals are checked by their message text.
 */
#include <gtest/gtest.h>

#include "document/streams.streamguard.h"
#include "document/streams.substream.h"

using namespace qm;

namespace {

// The byte at offset n is '0' + n % 10, so offset 16 holds '6'. A digit therefore identifies its
// offset only modulo ten.
QByteArray Digits(int aCount) {
  QByteArray data;
  for (int i = 0; i < aCount; ++i) data.append(char('0' + i % 10));
  return data;
}

// Returns the message of an E thrown by the action, or a placeholder text that then fails the
// caller's comparison. An exception of another type passes through and fails the test.
template <class E>
QString MessageOf(const std::function<void()>& aAction) {
  try {
    aAction();
  } catch (const E& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

}  // namespace

TEST(SubStream, ReadsOnlyItsWindow) {
  TMemoryStream parent(Digits(30));
  TSubStream window(parent, 10, 10);
  EXPECT_EQ(window.Size(), 10);
  // Seeks outside the window are clamped, not refused: 20 ends at the size 10, and -3 ends at 0.
  EXPECT_EQ(window.Seek(20, TSeekOrigin::soBeginning), 10);
  EXPECT_EQ(window.Seek(-3, TSeekOrigin::soBeginning), 0);
  window.SetPosition(6);
  char buffer[8] = {};
  // From position 6 the window has 4 bytes left, so a request for 8 yields 4 although the parent
  // goes on for ten more.
  EXPECT_EQ(window.Read(buffer, 8), 4);
  EXPECT_EQ(QByteArray(buffer, 4), QByteArray("6789"));
  EXPECT_EQ(window.Position(), 10);
  EXPECT_EQ(window.Read(buffer, 1), 0);
  // The parent's position does not matter: each read moves it first.
  parent.SetPosition(0);
  window.SetPosition(0);
  EXPECT_EQ(window.Read(buffer, 2), 2);
  EXPECT_EQ(QByteArray(buffer, 2), QByteArray("01"));
}

TEST(SubStream, SeeksFromTheEndTheUsualWay) {
  TMemoryStream parent(Digits(30));
  TSubStream window(parent, 5, 10);
  EXPECT_EQ(window.Seek(-4, TSeekOrigin::soEnd), 6);
  EXPECT_EQ(window.Seek(0, TSeekOrigin::soEnd), 10);
  EXPECT_EQ(window.Seek(5, TSeekOrigin::soEnd), 10);
  EXPECT_EQ(window.Seek(-40, TSeekOrigin::soEnd), 0);
  window.SetPosition(4);
  EXPECT_EQ(window.Seek(3, TSeekOrigin::soCurrent), 7);
  // The seek before left the position at 7, so 7 - 9 = -2 is clamped to 0.
  EXPECT_EQ(window.Seek(-9, TSeekOrigin::soCurrent), 0);
}

TEST(SubStream, RefusesWindowsOutsideTheParentAndWriting) {
  TMemoryStream parent(Digits(10));
  // An offset past the end is refused even for size 0, and {5, 6} ends at 11, one past the parent.
  // The INT64_MAX rows need a check that does not simply add offset and size, as that sum would
  // overflow.
  const struct {
    int64_t offset, size;
  } bad[] = {{11, 0}, {5, 6}, {0, 11}, {-1, 2}, {2, -1}, {INT64_MAX, 1}, {1, INT64_MAX}};
  for (const auto& c : bad)
    EXPECT_EQ(MessageOf<Exception>([&] { TSubStream s(parent, c.offset, c.size); }),
              QStringLiteral("Substream offset is out of range"))
        << c.offset << " " << c.size;
  TSubStream whole(parent, 0, 10);
  // An empty window that starts exactly at the parent's end is valid, unlike {11, 0} above.
  TSubStream empty(parent, 10, 0);
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(MessageOf<Exception>([&] { whole.Write("x", 1); }), QStringLiteral("Substream writing is not supported"));
  EXPECT_EQ(parent.Bytes(), Digits(10));
}

TEST(SubStream, NestedWindowsAddTheirOffsets) {
  TMemoryStream parent(Digits(40));
  TSubStream outer(parent, 10, 20);
  TSubStream inner(outer, 5, 5);
  // The inner window starts at 10 + 5 = 15 in the outermost stream, hence the digits 5 to 9.
  EXPECT_EQ(inner.ReadAll(), QByteArray("56789"));
  // The limit is the direct parent: 18 + 3 = 21 exceeds the outer size of 20, though the outermost
  // stream has 40 bytes.
  EXPECT_EQ(MessageOf<Exception>([&] { TSubStream s(outer, 18, 3); }),
            QStringLiteral("Substream offset is out of range"));
}

TEST(StreamGuard, ChecksEveryAccess) {
  TMemoryStream data(Digits(10));
  TStreamGuard guard(data);
  // The guard checks against the position of the stream it wraps, so moving that stream sets up
  // the next access. Reading 2 bytes from 8 ends at 10, which is still allowed.
  data.SetPosition(8);
  char buffer[4];
  EXPECT_EQ(guard.Read(buffer, 2), 2);
  data.SetPosition(8);
  EXPECT_EQ(MessageOf<EStreamGuardException>([&] { guard.Read(buffer, 3); }),
            QStringLiteral("Stream index out of bounds"));
  // The refused read would have ended at 8 + 3 = 11. It is rejected as a whole, without a partial
  // read that moves the position.
  EXPECT_EQ(data.Position(), 8);
  // A relative seek puts the requested offset in its message; the other origins below give the
  // plain text.
  EXPECT_EQ(MessageOf<EStreamGuardException>([&] { guard.Seek(3, TSeekOrigin::soCurrent); }),
            QStringLiteral("Stream index out of bounds \"3\""));
  EXPECT_EQ(guard.Seek(1, TSeekOrigin::soCurrent), 9);
  EXPECT_EQ(guard.Seek(0, TSeekOrigin::soCurrent), 9);
  EXPECT_EQ(guard.Seek(10, TSeekOrigin::soBeginning), 10);
  EXPECT_EQ(MessageOf<EStreamGuardException>([&] { guard.Seek(11, TSeekOrigin::soBeginning); }),
            QStringLiteral("Stream index out of bounds"));
  // Eleven bytes from the end lies outside a stream of ten in either direction.
  EXPECT_EQ(MessageOf<EStreamGuardException>([&] { guard.Seek(11, TSeekOrigin::soEnd); }),
            QStringLiteral("Stream index out of bounds"));
  data.SetPosition(2);
  EXPECT_EQ(guard.Write("ab", 2), 2);
  EXPECT_EQ(data.Bytes().left(4), QByteArray("01ab"));
  data.SetPosition(9);
  EXPECT_EQ(MessageOf<EStreamGuardException>([&] { guard.Write("ab", 2); }),
            QStringLiteral("Stream index out of bounds"));
  // The write from 9 would have ended at 11. The guard does not let the stream grow, so the size
  // is still 10.
  EXPECT_EQ(data.Size(), 10);
}

// The end itself is inside: a write that fills the stream to its last byte
// and a relative seek that lands on the end both pass, where they were
// refused one byte short.
TEST(StreamGuard, TheEndItselfIsInside) {
  TMemoryStream data(Digits(10));
  TStreamGuard guard(data);
  data.SetPosition(8);
  EXPECT_EQ(guard.Write("ab", 2), 2);
  EXPECT_EQ(data.Bytes(), QByteArray("01234567ab"));
  EXPECT_EQ(data.Position(), 10);
  data.SetPosition(8);
  EXPECT_EQ(guard.Seek(2, TSeekOrigin::soCurrent), 10);
  char byte;
  EXPECT_EQ(MessageOf<EStreamGuardException>([&] { guard.Read(&byte, 1); }),
            QStringLiteral("Stream index out of bounds"));
  EXPECT_EQ(guard.Read(&byte, 0), 0);
}

TEST(StreamGuard, TurnsReadersOverrunsIntoOneError) {
  // A reader that trusts a count inside the data stops at the guard.
  TMemoryStream data(qmtest::Bytes({5, 0, 0, 0, 0x61, 0x62}));
  TStreamGuard guard(data);
  int32_t count = 0;
  guard.ReadBuffer(&count, 4);
  // The count says 5, but only 2 of the 6 bytes are left after it. The buffer is large enough; it
  // is the source that runs out.
  QByteArray text(count, '\0');
  EXPECT_THROW(guard.ReadBuffer(text.data(), count), EStreamGuardException);
}
