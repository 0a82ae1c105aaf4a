/*
 * Pins down the stored form of the project settings and how loading copes with older, unknown and
 * damaged sections. A block is a version and a section count, followed by sections that carry a
 * tag, a size and a body with its own version. Block, GridBody and MetrBody write such bytes by
 * hand, so versions the program no longer saves can still be read in tests. StoredSettings saves
 * an object to bytes, which also serves as a comparison of two objects.
 */
#include <gtest/gtest.h>

#include <random>

#include "document/quillmarkprojectsettings.h"
#include "document/streams.streamguard.h"
#include "fontdata/fontdata.streams.h"

using namespace qm;

namespace {

// Saving must leave the stream at its end, so that a caller can go on writing behind the settings.
QByteArray StoredSettings(TQuillmarkProjectSettings& aSettings) {
  TMemoryStream out;
  aSettings.SaveToStream(out);
  EXPECT_EQ(out.Position(), out.Size());
  return out.Bytes();
}

// A PSET block of hand-made sections.
QByteArray Block(int32_t aVersion, const std::vector<std::pair<const char*, QByteArray>>& aSections, int aCount = -1) {
  // aCount replaces the true number of sections when it is not negative, which lets a block
  // promise sections that never come.
  TMemoryStream s;
  WriteInt32(s, aVersion);
  WriteInt32(s, aCount < 0 ? int32_t(aSections.size()) : aCount);
  for (const auto& [tag, body] : aSections) {
    s.WriteBuffer(tag, 4);
    WriteUInt32(s, uint32_t(body.size()));
    s.WriteBuffer(body.constData(), body.size());
  }
  return s.Bytes();
}

// The full body has 23 bytes. Version 1 ends after the minimum pixel size at 21, version 2 adds
// the snap flag and version 3 the slanted flag, so callers cut it with left() to match the version
// they claim.
QByteArray GridBody(int32_t aVersion) {
  TMemoryStream s;
  WriteInt32(s, aVersion);
  WriteBoolean(s, true);
  WriteInt32(s, 1);
  WriteInt32(s, 0x112233);
  WriteInt32(s, 50);
  WriteInt32(s, 8);
  WriteBoolean(s, true);
  WriteBoolean(s, true);
  return s.Bytes();
}

// Sixteen bytes with the lock flag last; version 1 stops before it at 15.
QByteArray MetrBody(int32_t aVersion) {
  TMemoryStream s;
  WriteInt32(s, aVersion);
  WriteBoolean(s, false);
  WriteUInt16(s, 0x0003);
  WriteInt32(s, 0x445566);
  WriteInt32(s, 2);
  WriteBoolean(s, true);
  return s.Bytes();
}

}  // namespace

TEST(ProjectSettings, FreshSettingsSerialise) {
  TQuillmarkProjectSettings settings;
  EXPECT_EQ(settings.Metrics().Lines().Bits(), 4047u);
  const QByteArray bytes = StoredSettings(settings);
  // The 98 bytes are 8 for version and count, four section headers of 8, and bodies of 15, 16, 23
  // and 4.
  ASSERT_EQ(bytes.size(), 98);
  EXPECT_EQ(bytes.left(8), qmtest::Bytes({1, 0, 0, 0, 4, 0, 0, 0}));
  // GUID (15), METR (16), GRID (23), ANCH (4), each behind its tag and size.
  EXPECT_EQ(bytes.mid(8, 8), QByteArray("GUID") + qmtest::Bytes({15, 0, 0, 0}));
  EXPECT_EQ(bytes.mid(31, 8), QByteArray("METR") + qmtest::Bytes({16, 0, 0, 0}));
  // The line bits 4047 are 0x0FCF and appear as CF 0F behind the version and the visible flag.
  EXPECT_EQ(bytes.mid(39, 16),
            qmtest::Bytes({2, 0, 0, 0, 1, 0xCF, 0x0F, 0xDF, 0x60, 0x02, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(bytes.mid(55, 8), QByteArray("GRID") + qmtest::Bytes({23, 0, 0, 0}));
  EXPECT_EQ(bytes.mid(63, 23), qmtest::Bytes({3, 0, 0, 0, 0, 0, 0, 0, 0, 0xA6, 0xA6, 0xFF, 0, 100, 0, 0, 0, 16, 0,
                                              0, 0, 0, 0}));
  // The anchor section is written as a bare version 2, so anchor colour, lock and visibility are
  // not kept by a save.
  EXPECT_EQ(bytes.mid(86, 12), QByteArray("ANCH") + qmtest::Bytes({4, 0, 0, 0, 2, 0, 0, 0}));
}

TEST(ProjectSettings, RoundTrip) {
  TQuillmarkProjectSettings settings;
  settings.Grid().SetVisible(true);
  settings.Grid().SetSlanted(true);
  settings.Grid().SetMinGridUnits(25);
  settings.Metrics().SetLocked(true);
  settings.Metrics().SetLineStyle(2);
  settings.GuideLines().GuidelinesVertical().Add(300);
  const QByteArray bytes = StoredSettings(settings);
  TQuillmarkProjectSettings back;
  int changes = 0;
  back.OnChange = [&](TQuillmarkProjectSettings*) { ++changes; };
  TMemoryStream in(bytes);
  back.LoadFromStream(in);
  // Loading must stay silent, or opening a project would at once mark it as changed.
  EXPECT_EQ(changes, 0);
  // Comparing the saved bytes covers the stored fields that have no check of their own here.
  EXPECT_EQ(StoredSettings(back), bytes);
  EXPECT_TRUE(back.Grid().Slanted());
  EXPECT_EQ(back.GuideLines().GuidelinesVertical().Get(0)->XValue(), 300);
}

TEST(ProjectSettings, OlderBodiesKeepTheNewerFieldsAsTheyAre) {
  // The flags in GridBody are true, so a false result shows that the field was not read and kept
  // its initial value.
  const struct {
    const char* name;
    QByteArray grid;
    bool snap, slanted;
  } grids[] = {{"v1", GridBody(1).left(21), false, false},
               {"v2", GridBody(2).left(22), true, false},
               {"v3", GridBody(3), true, true}};
  for (const auto& c : grids) {
    TQuillmarkProjectSettings settings;
    TMemoryStream in(Block(1, {{"GRID", c.grid}}));
    settings.LoadFromStream(in);
    EXPECT_TRUE(settings.Grid().Visible()) << c.name;
    EXPECT_EQ(settings.Grid().LineColor(), 0x112233) << c.name;
    EXPECT_EQ(settings.Grid().MinGridPixel(), 8) << c.name;
    EXPECT_EQ(settings.Grid().SnapToGrid(), c.snap) << c.name;
    EXPECT_EQ(settings.Grid().Slanted(), c.slanted) << c.name;
  }
  // Unknown grid versions read nothing more.
  TQuillmarkProjectSettings settings;
  TMemoryStream v9(Block(1, {{"GRID", GridBody(9)}}));
  settings.LoadFromStream(v9);
  EXPECT_FALSE(settings.Grid().Visible());

  // Version 3 still has the older fields read, but its lock byte is left alone although it is
  // present. An unknown grid version, in contrast, changes nothing.
  const struct {
    const char* name;
    QByteArray body;
    bool locked;
  } metrics[] = {{"v1", MetrBody(1).left(15), false}, {"v2", MetrBody(2), true}, {"v3", MetrBody(3), false}};
  for (const auto& c : metrics) {
    TQuillmarkProjectSettings s;
    TMemoryStream in(Block(1, {{"METR", c.body}}));
    s.LoadFromStream(in);
    EXPECT_FALSE(s.Metrics().Visible()) << c.name;
    EXPECT_EQ(s.Metrics().Lines().Bits(), 3u) << c.name;
    EXPECT_EQ(s.Metrics().LineStyle(), 2) << c.name;
    EXPECT_EQ(s.Metrics().Locked(), c.locked) << c.name;
  }

  TQuillmarkProjectSettings anchors;
  // A version 2 body has no fields, so the colour stays at its initial value.
  TMemoryStream v2(Block(1, {{"ANCH", qmtest::Bytes({2, 0, 0, 0})}}));
  anchors.LoadFromStream(v2);
  EXPECT_EQ(anchors.Anchors().Color(), 0x80);
  // Version 1 stores the colour low byte first, 11 22 33 00 for 0x332211, then the lock and
  // visible flags.
  TMemoryStream v1(Block(1, {{"ANCH", qmtest::Bytes({1, 0, 0, 0, 0x11, 0x22, 0x33, 0, 1, 0})}}));
  anchors.LoadFromStream(v1);
  EXPECT_EQ(anchors.Anchors().Color(), 0x332211);
  EXPECT_TRUE(anchors.Anchors().Locked());
  EXPECT_FALSE(anchors.Anchors().Visible());
}

TEST(ProjectSettings, DamagedAndUnknownSections) {
  // Another block version is ignored entirely.
  TQuillmarkProjectSettings settings;
  TMemoryStream v2(Block(2, {{"GRID", GridBody(3)}}));
  settings.LoadFromStream(v2);
  EXPECT_FALSE(settings.Grid().Visible());
  // Four bytes hold no section count. Loading them must not throw, so the reader has to stop right
  // after a version it does not know.
  TMemoryStream justVersion(qmtest::Bytes({2, 0, 0, 0}));
  settings.LoadFromStream(justVersion);

  // An unknown section between two known ones; a short one after them.
  TMemoryStream mixed(Block(1, {{"GRID", GridBody(3)}, {"XXXX", QByteArray(7, 'x')}, {"METR", MetrBody(2)},
                                {"GRID", qmtest::Bytes({3, 0, 0, 0, 0})}}));
  // The unknown section is stepped over by its size. The short one fails inside its own window and
  // does not end the load, so the minimum of 50 from the first GRID survives.
  settings.LoadFromStream(mixed);
  EXPECT_EQ(settings.Grid().MinGridUnits(), 50);
  EXPECT_FALSE(settings.Grid().Visible());  // the short section read its first field, then failed
  EXPECT_TRUE(settings.Metrics().Locked());
  // The unknown section is not carried along; a save writes the four known ones again.
  EXPECT_EQ(StoredSettings(settings).size(), 98);

  // Section headers and sizes past the end end the load.
  TQuillmarkProjectSettings fresh;
  TMemoryStream tooMany(Block(1, {{"GRID", GridBody(3)}}, 3));
  try {
    fresh.LoadFromStream(tooMany);
    FAIL();
  } catch (const EStreamGuardException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Stream index out of bounds"));
  }
  // Sections read before the error stay applied: a failed load does not restore the earlier
  // settings.
  EXPECT_TRUE(fresh.Grid().Visible());
  QByteArray longSection = Block(1, {{"METR", MetrBody(2)}});
  // Byte 12 is the low byte of the section's size, behind 8 bytes of block header and 4 of tag. It
  // turns 16 into 100, far past the end.
  longSection[12] = char(100);
  TMemoryStream pastEnd(longSection);
  try {
    fresh.LoadFromStream(pastEnd);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Substream offset is out of range"));
  }
}

TEST(ProjectSettings, ChangeEvents) {
  TQuillmarkProjectSettings settings;
  int changes = 0;
  settings.OnChange = [&](TQuillmarkProjectSettings*) { ++changes; };
  // These three values equal the initial ones, and setting an equal value raises no event.
  settings.Grid().SetVisible(false);
  settings.Metrics().SetVisible(true);
  settings.Anchors().SetVisible(true);
  EXPECT_EQ(changes, 0);
  settings.Grid().SetVisible(true);
  EXPECT_EQ(changes, 1);
  // Assign raises one event even if nothing differs, here with the object assigned to itself.
  settings.Grid().Assign(settings.Grid());
  EXPECT_EQ(changes, 2);
  TMetricsSettings other;
  settings.Metrics().Assign(other);
  TAnchorSettings anchors;
  settings.Anchors().Assign(anchors);
  EXPECT_EQ(changes, 4);
  settings.GuideLines().GuidelinesHorizontal().Add(5);
  EXPECT_EQ(changes, 5);
  // Three changes in three different parts inside the bracket are merged into a single event at
  // EndUpdate.
  settings.BeginUpdate();
  settings.Grid().SetLineStyle(1);
  settings.Metrics().SetLineColor(7);
  settings.GuideLines().SetGuideColor(9);
  settings.EndUpdate();
  EXPECT_EQ(changes, 6);
}

TEST(ProjectSettings, DamagedBlocksRaiseOnlyProgramErrors) {
  TQuillmarkProjectSettings source;
  // Guide lines give the GUID section entries to damage; without them its lists would be empty.
  source.GuideLines().GuidelinesHorizontal().Add(10);
  source.GuideLines().GuidelinesDiagonal().Add({1, 2}, {3, 4}, 30, TGuideType::gtDiagonalAngle);
  source.Grid().SetVisible(true);
  const QByteArray intact = StoredSettings(source);
  std::mt19937 random(77);
  for (int round = 0; round < 3000; ++round) {
    QByteArray damaged = intact;
    // About half the rounds shorten the block, possibly to nothing; the others overwrite one to
    // six bytes and keep the length.
    if (random() % 2)
      damaged.truncate(int(random() % uint32_t(intact.size())));
    else
      for (int i = 0, n = 1 + int(random() % 6); i < n; ++i)
        damaged[int(random() % uint32_t(damaged.size()))] = char(random());
    TQuillmarkProjectSettings settings;
    TMemoryStream in(damaged);
    // Handlers are tried in order, so the program's own Exception is accepted first and anything
    // else, such as std::bad_alloc from an absurd count, is a failure. Saving afterwards shows
    // that whatever was loaded can also be written.
    try {
      settings.LoadFromStream(in);
      TMemoryStream out;
      settings.SaveToStream(out);
    } catch (const Exception&) {
      // a clear error is what damage may give
    } catch (const std::exception& e) {
      ADD_FAILURE() << "round " << round << ": " << e.what();
    }
  }
}
