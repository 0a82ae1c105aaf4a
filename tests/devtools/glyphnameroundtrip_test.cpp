/*
 * Feeds glyph name lists to the round-trip check, which looks each name up again and reports those
 * that do not lead back to their own code point. The first test compares the complete text made
 * from a hand-built list, the second the file written to a given folder, and the third the file
 * written when no arguments are given. The last two read the file back through ReadToolLines.
 */
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "devtools/devtools.glyphnameroundtrip.h"
#include "devtools/devtools.common.h"
#include "devtoolstest.h"
#include "fontdata/adobeglyphlistunit.h"
#include "support/fontdatasuite.h"

using namespace qm;

namespace {

class GlyphNameRoundTrip : public qmtest::FontDataSuite {};

// One name can be counted twice: 00C0 is a duplicate and a conflict. So the counters add up as 1
// ok + 2 conflicts + 2 unresolved + 1 empty = 6 names, with the duplicate on top.
TEST_F(GlyphNameRoundTrip, ListsDuplicatesConflictsAndUnresolvedNames) {
  TGlyphNames names;
  names.AddName(0x0041, QStringLiteral("A"), false);            // ok
  names.AddName(0x00C0, QStringLiteral("A"), false);            // duplicate of U+0041, and resolves to 0041
  names.AddName(0x0042, QStringLiteral("germandbls"), false);   // the published list gives it U+00DF
  names.AddName(0x0043, QString(), false);                      // empty: only counted in "names:"
  names.AddName(0x0044, QStringLiteral("!nothing"), false);     // reads as no code point
  names.AddName(0x1F600, QStringLiteral("emoji.alt"), false);   // resolves to nothing: five digits
  const QStringList lines = devtools::GlyphNameRoundTripLines(names, QDateTime(QDate(2026, 12, 30), QTime(9, 8, 7)));
  // Findings are sorted by code point, and for the same code point the duplicate comes before the
  // conflict.
  const QStringList expected{
      QStringLiteral("Glyph name round-trip report - 2026-12-30 09:08:07"),
      QString(70, QLatin1Char('=')),
      QString(),
      QStringLiteral("DUPLICATE   00C0  A                            also the name of 0041 (which the reverse lookup serves)"),
      QStringLiteral("CONFLICT    00C0  A                            resolves to 0041 (the AGL owns this name)"),
      QStringLiteral("CONFLICT    0042  germandbls                   resolves to 00DF (the AGL owns this name)"),
      QStringLiteral("UNRESOLVED  0044  !nothing                     resolves to nothing"),
      QStringLiteral("UNRESOLVED  1F600  emoji.alt                    resolves to nothing"),
      QString(),
      QString(70, QLatin1Char('=')),
      QStringLiteral("names: 6   ok: 1   conflicts: 2   unresolved: 2   duplicates: 1"),
      QStringLiteral("A conflicting or duplicated name cannot be used as a friendly glyph"),
      QStringLiteral("name spelling; FriendlySpelling falls back to the uniXXXX form for it."),
      QStringLiteral("Fix: an override entry in glyphnamesnew.dat with an unclaimed name."),
  };
  // Whole lists are compared, so the padding of the columns, the blank lines and the closing
  // advice are part of what is tested.
  EXPECT_EQ(lines, expected);
}

TEST_F(GlyphNameRoundTrip, TheReportIsNamedByItsTimeInTheFolderGiven) {
  QTemporaryDir dir;
  TGlyphNames names;
  names.AddName(0x0041, QStringLiteral("A"), false);
  const QString path = devtools::GlyphNameRoundTripReport(names, dir.path());
  // No time is passed here, so only the shape of the name can be checked: eight digits, a hyphen
  // and six digits.
  EXPECT_TRUE(QFileInfo(path).fileName().contains(
      QRegularExpression(QStringLiteral("^glyphname-roundtrip-report-\\d{8}-\\d{6}\\.txt$"))))
      << qPrintable(path);
  // Starts as true on purpose: ReadToolLines leaves it alone when the file cannot be opened, and
  // the check below then fails instead of passing by accident.
  bool bom = true;
  const QStringList lines = qmtest::ReadToolLines(path, &bom);
  EXPECT_FALSE(bom) << "a single-byte text";
  // With no findings the report is title, rule, two empty lines, rule, counters and three lines of
  // advice: 9 lines, with the counters at index 5.
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[5], QStringLiteral("names: 1   ok: 1   conflicts: 0   unresolved: 0   duplicates: 0"));
}

TEST_F(GlyphNameRoundTrip, TheProgramsReportGoesToThePrivateStateFolder) {
  const QString path = devtools::GlyphNameRoundTripReport();
  EXPECT_TRUE(path.startsWith(devtools::OutputFolder())) << qPrintable(path);
  // The mask keeps just the two read bits of group and others; both must be off, whatever the
  // owner may do.
  EXPECT_EQ(QFileInfo(devtools::OutputFolder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions{});
  const QStringList lines = qmtest::ReadToolLines(path);
  const QStringList counters = lines.filter(QRegularExpression(QStringLiteral("^names: \\d+   ok: \\d+")));
  ASSERT_EQ(counters.size(), 1) << qPrintable(lines.join('\n'));
  // Cut at single spaces, "names: N   ok: ..." has N as field 1. The lower bound shows that the
  // full glyph list was used, without tying the test to its exact size.
  EXPECT_GT(counters[0].section(QLatin1Char(' '), 1, 1).toInt(), 10000) << qPrintable(lines.join('\n'));
}

}  // namespace
