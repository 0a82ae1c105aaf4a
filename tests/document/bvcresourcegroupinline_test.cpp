/*
 * Checks how a resource group is stored, loaded and searched by name. The stored form is a length
 * byte, the banner text and the packed group; ReadData undoes what WriteData makes, and
 * SaveResourceToStream copies one entry out or throws. Input that can't be read leaves a group in
 * which nothing is found, not an error at load time. A group can also be given a file name, whose
 * content is loaded when the group is first needed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include "document/bvcresourcegroupinline.h"
#include "foundation/bvcundoredorepeatstreamer.h"

using namespace qm;

namespace {

// Sets the raw group bytes directly and lets WriteData add the banner and pack them, so the tests
// get the same bytes a real save would give.
QByteArray StoredForm(const std::vector<TbvcResourceGroup::TEntry>& aEntries) {
  TbvcResourceGroupInline group(QStringLiteral("bvcrgiTest"));
  group.Resource().MemoryStream.SetBytes(TbvcResourceGroup::Build(aEntries));
  TMemoryStream out;
  group.WriteData(out);
  return out.Bytes();
}

// Turns the exception into its text so that a test can compare the whole message. When the entry
// exists the result is "<found>", which matches no expected message.
QString NotFound(TbvcResourceGroupInline& aGroup, const QString& aName) {
  TMemoryStream out;
  try {
    aGroup.SaveResourceToStream(aName, out);
  } catch (const EResourceGroupError& e) {
    return e.Message();
  }
  return QStringLiteral("<found>");
}

}  // namespace

TEST(ResourceGroupInline, StoredFormAndLookUp) {
  const QByteArray table(5000, 'x');
  // The entries cover mixed case, two names that differ only in case, and an entry without data.
  const QByteArray stored = StoredForm({{QStringLiteral("CP936"), QStringLiteral("c:\\data\\cp936.txt"), table},
                                        {QStringLiteral("cp1252"), QString(), QByteArray("first")},
                                        {QStringLiteral("CP1252"), QString(), QByteArray("second")},
                                        {QStringLiteral("empty"), QString(), QByteArray()}});
  // The banner, then the packed group data with its size in front.
  const int banner = int(std::strlen(TbvcResourceGroupInline::cBanner));
  ASSERT_LE(banner, 63);
  EXPECT_EQ(uint8_t(stored[0]), banner);
  EXPECT_EQ(stored.mid(1, banner), QByteArray(TbvcResourceGroupInline::cBanner));
  // Skips the length byte and the banner text; what remains is the packed part alone.
  TMemoryStream packed(stored.mid(1 + banner));
  DecompressMemoryStream(packed);
  // The unpacked group starts with 4, matching the four entries above, so the second of the two
  // like-named entries is stored as well.
  EXPECT_EQ(uint8_t(packed.Bytes()[0]), 4);

  TbvcResourceGroupInline group;
  group.ReadData(stored.constData(), stored.size());
  TMemoryStream out;
  // The stream already holds three bytes. Saving has to replace them, not append, and leave the
  // position at the end, here 5000.
  out.WriteBuffer("old", 3);
  group.SaveResourceToStream(QStringLiteral("cp936"), out);
  EXPECT_EQ(out.Bytes(), table);
  EXPECT_EQ(out.Position(), out.Size());
  // The name matches two entries when case is ignored, and the earlier one wins.
  group.SaveResourceToStream(QStringLiteral("Cp1252"), out);
  EXPECT_EQ(out.Bytes(), QByteArray("first"));
  // An entry without data still counts as found: the stream is emptied of "first" and nothing is
  // thrown.
  group.SaveResourceToStream(QStringLiteral("EMPTY"), out);
  EXPECT_EQ(out.Size(), 0);
  EXPECT_EQ(NotFound(group, QStringLiteral("cp999")), QStringLiteral("Resource cp999 not found."));

  // Written again, the stored form is the same.
  TMemoryStream again;
  group.WriteData(again);
  EXPECT_EQ(again.Bytes(), stored);
}

TEST(ResourceGroupInline, DamagedStoredDataFindsNothing) {
  const QByteArray stored = StoredForm({{QStringLiteral("a"), QString(), QByteArray("data")}});
  QByteArray noMarker = stored;
  // Both words have ten characters, so the length byte still fits and the data behind doesn't
  // move.
  noMarker.replace("Brightvale", "Dullvale!!");
  QByteArray cut = stored.left(stored.size() - 12);
  QByteArray lyingSize = stored;
  // The size follows the length byte and the banner, so this index is the size's fourth byte. With
  // the lowest byte first, 0x7F there declares over two billion bytes.
  lyingSize[int(std::strlen(TbvcResourceGroupInline::cBanner)) + 4] = char(0x7F);
  const struct {
    const char* name;
    QByteArray data;
  } cases[] = {{"empty", QByteArray()},
               {"banner only partly there", stored.left(10)},
               {"no marker", noMarker},
               {"cut packed data", cut},
               {"declared size too large", lyingSize}};
  for (const auto& c : cases) {
    TbvcResourceGroupInline group;
    group.ReadData(c.data.constData(), c.data.size());
    EXPECT_EQ(NotFound(group, QStringLiteral("a")), QStringLiteral("Resource a not found.")) << c.name;
    // The failed load must not leave an entry named after an error text either.
    EXPECT_EQ(NotFound(group, QStringLiteral("Corrupt resource data.")), QStringLiteral("Resource Corrupt resource data. not found.")) << c.name;
  }
  // A banner without data is an empty group.
  TbvcResourceGroupInline none;
  TMemoryStream bannerOnly;
  none.WriteData(bannerOnly);
  none.ReadData(bannerOnly);
  EXPECT_EQ(none.Resource().MemoryStream.Size(), 0);
  EXPECT_EQ(NotFound(none, QStringLiteral("a")), QStringLiteral("Resource a not found."));
}

TEST(ResourceGroupInline, EntriesPointingOutsideTheGroupAreNotFiles) {
  QByteArray data = TbvcResourceGroup::Build({{QStringLiteral("a"), QString(), QByteArray("data")}});
  // The name stays intact, but its data now seems to lie far beyond the few bytes of the group,
  // and the look-up must treat it as absent.
  data[7] = char(0x40);  // the position
  TbvcResourceGroupInline group;
  group.Resource().MemoryStream.SetBytes(data);
  EXPECT_EQ(NotFound(group, QStringLiteral("a")), QStringLiteral("Resource a not found."));
  // Appending another group's data keeps this group's directory in front.
  TbvcResourceGroup other;
  other.MemoryStream.SetBytes(QByteArray("tail"));
  TbvcResourceGroupInline combined;
  combined.Resource().MemoryStream.SetBytes(TbvcResourceGroup::Build({{QStringLiteral("b"), QString(), QByteArray("B")}}));
  // SetResource adds to the data already there. The old bytes don't move, so the position stored
  // for "b" still holds.
  combined.SetResource(other);
  TMemoryStream out;
  combined.SaveResourceToStream(QStringLiteral("b"), out);
  EXPECT_EQ(out.Bytes(), QByteArray("B"));
  EXPECT_TRUE(combined.Resource().MemoryStream.Bytes().endsWith("Btail"));
}

TEST(ResourceGroupInline, AFileNamedForFirstUseIsReadOnceWhenFirstAsked) {
  const QByteArray first = StoredForm({{QStringLiteral("a"), QString(), QByteArray("first")}});
  const QByteArray second = StoredForm({{QStringLiteral("a"), QString(), QByteArray("second")}});
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("group.res"));
  // Opening for writing truncates the file, and it is closed when the lambda returns, so a group
  // reading it later sees the complete new bytes.
  const auto writeFile = [&](const QByteArray& aBytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(aBytes), aBytes.size());
  };
  writeFile(first);
  TbvcResourceGroupInline group;
  group.ReadFileOnFirstUse(path);
  writeFile(second);  // what the file holds when the group is first asked counts
  TMemoryStream out;
  group.SaveResourceToStream(QStringLiteral("a"), out);
  EXPECT_EQ(out.Bytes(), QByteArray("second"));
  // With the file gone, the next answer can only come from what the group kept in memory.
  ASSERT_TRUE(QFile::remove(path));
  group.SaveResourceToStream(QStringLiteral("A"), out);
  EXPECT_EQ(out.Bytes(), QByteArray("second")) << "read once and kept";
  TMemoryStream again;
  group.WriteData(again);
  EXPECT_EQ(again.Bytes(), second) << "the stored form written back as it was read";

  // A file gone before the first ask leaves an empty group.
  TbvcResourceGroupInline gone;
  gone.ReadFileOnFirstUse(path);
  EXPECT_EQ(NotFound(gone, QStringLiteral("a")), QStringLiteral("Resource a not found."));
  EXPECT_EQ(gone.Resource().MemoryStream.Size(), 0);
  // Data read in the meantime replaces the named file, which is never read.
  writeFile(first);
  TbvcResourceGroupInline replaced;
  replaced.ReadFileOnFirstUse(path);
  replaced.ReadData(second.constData(), second.size());
  // The file holds "first", so getting "second" proves that the data came from ReadData.
  replaced.SaveResourceToStream(QStringLiteral("a"), out);
  EXPECT_EQ(out.Bytes(), QByteArray("second"));
  // Another group appended to a named one lands behind the file's data.
  TbvcResourceGroupInline appended;
  appended.ReadFileOnFirstUse(path);
  TbvcResourceGroup tail;
  tail.MemoryStream.SetBytes(QByteArray("tail"));
  // The named file has to be loaded before the tail is added; otherwise the tail would come first
  // and the directory wouldn't be found.
  appended.SetResource(tail);
  appended.SaveResourceToStream(QStringLiteral("a"), out);
  EXPECT_EQ(out.Bytes(), QByteArray("first"));
  EXPECT_TRUE(appended.Resource().MemoryStream.Bytes().endsWith("firsttail"));
}
