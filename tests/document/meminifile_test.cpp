/*
 * Exercises the in-memory INI store, its text and stream forms, its change events, and the project
 * metadata block built on the same format. Values go in through the typed writers and are checked
 * through the readers, then as text, then as UTF-16 bytes. The metadata test reads its saved block
 * back with the plain INI reader, so it depends on the stream behaviour checked before it. Streams
 * are rewound before reading because loading starts at the current position.
 */
#include <gtest/gtest.h>

#include "document/helpers.inifiles.h"
#include "document/quillmarkprojectmeta.h"
#include "document/utils.meminifileex.h"
#include "foundation/ravl.system.h"

using namespace qm;

namespace {

// Writes each UTF-16 unit low byte first, optionally after the FF FE mark, so expected bytes do
// not depend on the code under test.
QByteArray Utf16(const QString& aText, bool aBom = true) {
  QByteArray bytes = aBom ? QByteArray("\xFF\xFE", 2) : QByteArray();
  for (QChar c : aText) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

// The two sections differ in psnames alone, 1 for options.ttf and 0 for options.woff. The order of
// the writes matters, as the expected text lists the keys in that order.
void DefaultExportSettings(TMemIniFile& aIni) {
  for (const char* section : {"options.ttf", "options.woff"}) {
    const QString s = QString::fromLatin1(section);
    aIni.WriteInteger(s, QStringLiteral("instances"), 0);
    aIni.WriteInteger(s, QStringLiteral("psnames"), s == QLatin1String("options.ttf") ? 1 : 0);
    aIni.WriteInteger(s, QStringLiteral("hinting"), 2);
    aIni.WriteInteger(s, QStringLiteral("files"), 0);
  }
}

}  // namespace

TEST(MemIniFile, ValuesSectionsAndCase) {
  TMemIniFile ini;
  ini.WriteString(QStringLiteral("Options"), QStringLiteral("Path"), QStringLiteral("/tmp/out"));
  ini.WriteInteger(QStringLiteral("options"), QStringLiteral("count"), -12);
  ini.WriteBool(QStringLiteral("OPTIONS"), QStringLiteral("flag"), true);
  ini.WriteInt64(QStringLiteral("big"), QStringLiteral("v"), int64_t(1) << 40);
  ini.WriteString(QStringLiteral("options"), QStringLiteral("PATH"), QStringLiteral("/elsewhere"));
  // Names match without regard to case. A section keeps its first spelling, whereas rewriting a
  // key takes the new spelling and value but keeps the key's place: PATH still comes before count.
  EXPECT_EQ(ini.ReadSections(), (QStringList{"Options", "big"}));
  EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("options")), (QStringList{"PATH=/elsewhere", "count=-12", "flag=1"}));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("COUNT"), 0), -12);
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("Options"), QStringLiteral("flag"), false));
  EXPECT_EQ(ini.ReadInt64(QStringLiteral("big"), QStringLiteral("v"), 0), int64_t(1) << 40);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("big"), QStringLiteral("v"), 7), 7);  // beyond 32 bits
  // Text that is not a number yields the caller's default, as does a missing section or key.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("path"), 5), 5);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("none"), QStringLiteral("x"), 3), 3);
  ini.WriteString(QStringLiteral("h"), QStringLiteral("a"), QStringLiteral("$1F"));
  ini.WriteString(QStringLiteral("h"), QStringLiteral("b"), QStringLiteral("0x10"));
  // Both hexadecimal prefixes are understood: $1F is 31 and 0x10 is 16.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("h"), QStringLiteral("a"), 0), 31);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("h"), QStringLiteral("b"), 0), 16);
  const TDateTime when = EncodeDateTime(2024, 2, 29, 13, 5, 9, 250);
  ini.WriteDateTime(QStringLiteral("h"), QStringLiteral("when"), when);
  // The unit is days, so 1e-8 is a little under a millisecond; the 250 milliseconds have to
  // survive being stored as text.
  EXPECT_NEAR(ini.ReadDateTime(QStringLiteral("h"), QStringLiteral("when"), 0), when, 1e-8);
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("H"), QStringLiteral("A")));
  ini.DeleteKey(QStringLiteral("h"), QStringLiteral("a"));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("h"), QStringLiteral("a")));
  EXPECT_EQ(ini.ReadSection(QStringLiteral("h")), (QStringList{"b", "when"}));
  ini.EraseSection(QStringLiteral("BIG"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("big")));
}

TEST(MemIniFile, TextForm) {
  TMemIniFile ini;
  // Mixes the three line endings. Lines ahead of the first section are dropped, blanks around
  // names and values are trimmed, and a line splits at its first equals sign.
  IniSetText(ini, QStringLiteral("stray=1\r\n; comment\n[ a ]\n  key =  value with = sign \r\nno equals\n\n[b]\r[a]\nk2=v"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("key"), QString()), QStringLiteral("value with = sign"));
  // The second [a] is merged into the first, so k2 lands before [b]. A line without an equals sign
  // is kept as it stands, and the empty section is still written, each section ending in a blank
  // line.
  EXPECT_EQ(IniGetText(ini), QStringLiteral("[a]\r\nkey=value with = sign\r\nno equals\r\nk2=v\r\n\r\n[b]\r\n\r\n"));
}

TEST(MemIniFile, TheDefaultExportSettingsText) {
  TMemIniFileEx ini;
  DefaultExportSettings(ini);
  TMemoryStream out;
  IniSaveToStream(ini, out);
  // The text has 123 characters at two bytes each, plus two bytes for the byte-order mark: 248.
  EXPECT_EQ(out.Size(), 248);
  const QString text = QStringLiteral(
      "[options.ttf]\r\ninstances=0\r\npsnames=1\r\nhinting=2\r\nfiles=0\r\n\r\n"
      "[options.woff]\r\ninstances=0\r\npsnames=0\r\nhinting=2\r\nfiles=0\r\n\r\n");
  EXPECT_EQ(out.Bytes(), Utf16(text));

  // Read back with or without the byte-order mark, from the stream's position.
  for (bool bom : {true, false}) {
    // The three leading bytes must be skipped, not parsed, and they leave the text at an odd
    // offset.
    TMemoryStream in(QByteArray("xyz") + Utf16(text, bom));
    in.SetPosition(3);
    TMemIniFileEx back;
    // This section must be gone afterwards: loading replaces the contents and does not merge into
    // them.
    back.WriteString(QStringLiteral("old"), QStringLiteral("k"), QStringLiteral("v"));
    IniLoadFromStream(back, in);
    EXPECT_EQ(back.ReadSections(), (QStringList{"options.ttf", "options.woff"}));
    EXPECT_EQ(back.ReadInteger(QStringLiteral("options.ttf"), QStringLiteral("psnames"), -1), 1);
    TMemoryStream again;
    IniSaveToStream(back, again);
    // Saving writes the byte-order mark even when the text was loaded without one.
    EXPECT_EQ(again.Bytes(), out.Bytes());
  }
}

TEST(MemIniFileEx, ChangeEvents) {
  TMemIniFileEx ini;
  int changes = 0;
  ini.OnChange = [&](TMemIniFileEx*) { ++changes; };
  // Writes inside the bracket are held back, so three of them raise a single event when it closes.
  ini.BeginUpdate();
  ini.WriteInteger(QStringLiteral("s"), QStringLiteral("a"), 1);
  ini.WriteBool(QStringLiteral("s"), QStringLiteral("b"), true);
  ini.WriteInt64(QStringLiteral("s"), QStringLiteral("c"), 3);
  EXPECT_EQ(changes, 0);
  ini.EndUpdate();
  EXPECT_EQ(changes, 1);
  // Writes to the section temp raise no event. Unlike section lookup, this test is case-sensitive,
  // so Temp does notify.
  ini.WriteString(QStringLiteral("temp"), QStringLiteral("x"), QStringLiteral("y"));
  EXPECT_EQ(changes, 1);
  ini.WriteString(QStringLiteral("Temp"), QStringLiteral("x"), QStringLiteral("y"));
  EXPECT_EQ(changes, 2);
  ini.BeginUpdate();
  ini.WriteInteger(QStringLiteral("s"), QStringLiteral("a"), 2);
  // Closes the bracket and discards the pending event, unlike EndUpdate, which notifies even when
  // nothing was written in between.
  ini.EndUpdateNoNotify();
  EXPECT_EQ(changes, 2);
  ini.BeginUpdate();
  ini.EndUpdate();
  EXPECT_EQ(changes, 3);
  ini.WriteDateTime(QStringLiteral("s"), QStringLiteral("d"), 1.5);
  EXPECT_EQ(changes, 4);
}

TEST(ProjectMeta, StampsAndKeepsWhatItLoaded) {
  TQuillmarkProjectMeta meta;
  TMemoryStream first;
  meta.SaveToStream(first);
  TMemIniFile read;
  first.SetPosition(0);
  IniLoadFromStream(read, first);
  // A new object's first save writes both sections, with the same three keys in each.
  EXPECT_EQ(read.ReadSections(), (QStringList{"initial", "current"}));
  for (const QString& section : read.ReadSections()) {
    EXPECT_EQ(read.ReadSection(section), (QStringList{"metaversion", "qmversion", "saved"}));
    EXPECT_EQ(read.ReadString(section, QStringLiteral("metaversion"), QString()), QStringLiteral("1"));
    EXPECT_EQ(read.ReadString(section, QStringLiteral("qmversion"), QString()), TSystemUtils::AppVersion());
    EXPECT_FALSE(read.ReadString(section, QStringLiteral("saved"), QString()).isEmpty());
  }

  // A block without "current", with a section of its own, saved again.
  const QString old = QStringLiteral("[initial]\r\nmetaversion=1\r\nqmversion=15.1.0.7\r\nsaved=01/02/2020 10:00:00\r\n\r\n"
                                     "[mine]\r\nkey=kept\r\n\r\n");
  TMemoryStream in(Utf16(old, false));
  TQuillmarkProjectMeta loaded;
  loaded.LoadFromStream(in);
  TMemoryStream out;
  loaded.SaveToStream(out);
  out.SetPosition(0);
  TMemIniFile again;
  IniLoadFromStream(again, out);
  // Saving keeps the loaded initial stamp with its older version, keeps the unknown section, and
  // appends the absent current section at the end.
  EXPECT_EQ(again.ReadSections(), (QStringList{"initial", "mine", "current"}));
  EXPECT_EQ(again.ReadString(QStringLiteral("initial"), QStringLiteral("qmversion"), QString()),
            QStringLiteral("15.1.0.7"));
  EXPECT_EQ(again.ReadString(QStringLiteral("mine"), QStringLiteral("key"), QString()), QStringLiteral("kept"));
}
