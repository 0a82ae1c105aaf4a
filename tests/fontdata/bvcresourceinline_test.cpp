/*
 * Writes a named resource to its stored form, reads it back into another instance and compares the
 * blobs, then feeds the reader damaged data. The stored form is one length byte of 63, a
 * 63-character header and the raw blob, with nothing after it. The last test stays in memory and
 * checks how a blob is taken over from another resource and how a change notice reaches the owner.
 */
#include <gtest/gtest.h>

#include "fontdata/bvcresourceinline.h"
#include "support/testsupport.h"

using namespace qm;

TEST(BvcResourceInline, WrittenDataReadsBack) {
  TbvcResourceInline source(QStringLiteral("riTest"));
  source.Stream().WriteBuffer("payload", 7);
  TMemoryStream stored;
  source.WriteData(stored);
  // Length byte, header and the seven bytes of "payload" make 71 in all; the blob has no length of
  // its own, so it is whatever follows the header.
  ASSERT_EQ(stored.Size(), 1 + 63 + 7);
  EXPECT_EQ(uint8_t(stored.Bytes()[0]), 63);
  EXPECT_TRUE(stored.Bytes().mid(1, 63).contains("Brightvale"));

  TbvcResourceInline copy(QStringLiteral("riCopy"));
  // The test rewinds the stored stream neither after the write nor between the two reads, and each
  // read must still deliver the whole blob.
  copy.ReadData(stored);
  // After loading, the blob's stream stands at its start, ready to be read without a seek.
  EXPECT_EQ(copy.Stream().Position(), 0);
  EXPECT_EQ(copy.Stream().Bytes(), QByteArray("payload"));
  // Reading again replaces the blob rather than appending to it.
  copy.ReadData(stored);
  EXPECT_EQ(copy.Stream().Bytes(), QByteArray("payload"));

  // A long component name is cut so the maker's name stays in the header:
  // cutting the maker's name instead wrote data the reader refuses.
  TbvcResourceInline longName(QStringLiteral("riAComponentWithAVeryLongNameThatFillsTheWholeHeader"));
  longName.Stream().WriteBuffer("x", 1);
  TMemoryStream longStored;
  longName.WriteData(longStored);
  ASSERT_EQ(longStored.Size(), 1 + 63 + 1);
  // The suffix takes 16 of the 63 characters, which leaves 47 for the name. This name has 52, so
  // its last five are dropped.
  EXPECT_TRUE(longStored.Bytes().mid(1, 63).endsWith(" v1.0 Brightvale"));
  TbvcResourceInline longCopy;
  longCopy.ReadData(longStored);
  EXPECT_EQ(longCopy.Stream().Bytes(), QByteArray("x"));
}

TEST(BvcResourceInline, CorruptStoredDataRaises) {
  // A short name is padded with spaces to the full 63 characters; the blob would start right
  // behind the padding.
  const QByteArray goodHeader = QByteArray(1, char(63)) + QByteArray("riX v1.0 Brightvale").leftJustified(63, ' ');
  const QByteArray cases[] = {
      QByteArray(),                                                   // empty
      QByteArray(1, char(63)) + QByteArray("short Brightvale"),       // shorter than its header
      QByteArray(1, char(63)) + QByteArray(63, 'x') + "data",         // not the maker's header
  };
  for (const QByteArray& data : cases) {
    TbvcResourceInline r(QStringLiteral("riBad"));
    EXPECT_THROW(r.ReadData(data.constData(), static_cast<int>(data.size())), EResourceError) << qmtest::Hex(data).toStdString();
  }
  // A complete header with nothing behind it is a valid empty resource, not an error, unlike the
  // cases above.
  TbvcResourceInline headerOnly(QStringLiteral("riEmpty"));
  headerOnly.ReadData(goodHeader.constData(), static_cast<int>(goodHeader.size()));
  EXPECT_EQ(headerOnly.Stream().Size(), 0);
}

TEST(BvcResourceInline, SetResourceCopiesAndChangedIsCalled) {
  struct TCounting : TbvcResourceInline {
    int changes = 0;
    void Changed() override { ++changes; }
  } target;
  TbvcResource other;
  other.MemoryStream.WriteBuffer("abc", 3);
  target.Stream().WriteBuffer("xy", 2);
  // SetResource adds to what the stream holds, here behind "xy", where ReadData replaces it. All
  // of "abc" arrives although the source stream was left standing at its end.
  target.SetResource(other);
  EXPECT_EQ(target.Stream().Bytes(), QByteArray("xyabc"));
  // The inner resource passes its notice on to the component's virtual Changed(). A total of 1
  // leaves no room for a second notice from SetResource.
  target.Resource().Changed();
  EXPECT_EQ(target.changes, 1);
}
