#pragma once
// Helpers of the font import tests: fonts built table by table in memory,
// the warnings of one test, and imports that keep their importer.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/fontcontainer.h"
#include "tables/opentypeimporter.h"

namespace qmtest {

inline const QString kPython = QStringLiteral("/usr/bin/python3");
inline const QString kOts = QStringLiteral("/usr/bin/ots-sanitize");
inline const QString kDejaVuSansPath = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
inline const QString kNotoSansPath = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

// The message of the qm::Exception the call raises, or "no exception".
inline QString ErrorOf(const std::function<void()>& aCall) {
  try {
    aCall();
  } catch (const qm::Exception& e) {
    return e.Message();
  }
  return QStringLiteral("no exception");
}

// An sfnt stream: the offset table, the directory in the order given and the
// table data, each padded to four bytes. Record fields can be overridden.
struct SfntTable {
  QByteArray Tag;
  QByteArray Data;
  int64_t Offset = -1;  // as written in the record; -1: where the data lies
  int64_t Length = -1;  // -1: the data's size
};
QByteArray BuildSfnt(const std::vector<SfntTable>& aTables, uint32_t aVersion = 0x00010000);

// Runs a fixture script under the system python3; its output lines, or an
// empty list with the reason in aSkip.
QStringList RunFixtureScript(const QString& aScript, const QStringList& aArguments, QString& aSkip);

// Makes aFolder with a fixture script once for every test process of a run
// (ctest starts one process per test, side by side): the first to take the
// folder's lock runs the script, the others wait and use what it made. A
// folder made by another version of the script is made again.
void MakeSharedFixtures(const QString& aScript, const QString& aFolder, QString& aSkip);

// Imports a CFF or CFF2 font under the given charstring limits of the font:
// the message of ECFFFontBudgetSpent, empty when the import went through.
QString ImportUnderCharStringBudget(const QByteArray& aFont, int64_t aOperations, int64_t aPoints);

// The tables of a real font file by tag, in directory order.
std::vector<SfntTable> ReadSfntTables(const QByteArray& aFont);

// The tags of an sfnt's tables, in its directory's order.
inline QStringList TableTags(const QByteArray& aFont) {
  QStringList tags;
  for (const auto& t : ReadSfntTables(aFont)) tags << QString::fromLatin1(t.Tag);
  return tags;
}

// Whether the system's python3 and ots-sanitize are there, the checkers of an export.
inline bool HavePythonAndOts() { return QFileInfo::exists(kPython) && QFileInfo::exists(kOts); }

// The smallest valid TrueType font: glyphs given as (advance, contour points
// x, y, on) with head, hhea, maxp, hmtx, loca, glyf, post (names) and a
// format 4 (3,1) cmap of the given code points.
struct MiniGlyph {
  QString Name;
  int Advance = 500;
  std::vector<std::vector<std::tuple<int, int, bool>>> Contours;
  std::vector<int> Codepoints;
};
std::vector<SfntTable> MiniFontTables(const std::vector<MiniGlyph>& aGlyphs);
QByteArray MiniFont(const std::vector<MiniGlyph>& aGlyphs);

// Big-endian fields of a byte array at a byte offset.
uint16_t Be16(const QByteArray& aData, qsizetype aAt);
uint32_t Be32(const QByteArray& aData, qsizetype aAt);

// An outside program in /usr/bin or /usr/local/bin; empty when not installed.
QString InstalledTool(const QString& aName);
// Runs a program: its exit code (-1 when it did not end normally or in
// time) and, when asked, its output with standard error.
int RunProgram(const QString& aProgram, const QStringList& aArguments, QString* aOutput = nullptr);

// Every .ttf and .otf below the system's TrueType and OpenType font
// folders, sorted: what the release sweeps go through.
QStringList InstalledFontFiles();

class CollectedWarnings {
 public:
  CollectedWarnings();
  ~CollectedWarnings();
  const QStringList& List() const { return fList; }
  bool Contains(const QString& aText) const;

 private:
  QStringList fList;
};

}  // namespace qmtest
