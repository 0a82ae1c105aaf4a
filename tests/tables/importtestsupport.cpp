/*
 * Lays out sfnt fonts byte by byte for import tests, takes such fonts apart again, and wraps the
 * outside scripts and programs the tests lean on. Glyph descriptions become finished tables in
 * MiniFontTables, and BuildSfnt joins them under a directory; a test may add or alter tables
 * between the two steps. ReadSfntTables goes the other way, and its result can be handed back to
 * BuildSfnt. Failures of the outside helpers come back as a skip reason or a -1 exit code, while
 * CollectedWarnings hooks the process's warning listener for as long as it lives.
 */
#include "tables/importtestsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/classes.streams.h"
#include "support/testsupport.h"
#include "tablebytes.h"
#include "tables/cmapencodingsubtable.h"
#include "tables/tablecmap.h"
#include "tables/tablehead.h"
#include "tables/tablehhea.h"
#include "tables/tablehmtx.h"
#include "tables/tableloca.h"
#include "tables/tablemaxp.h"
#include "tables/tablepost.h"

using namespace qm;

namespace qmtest {

// Only the spent budget is caught; another exception from the import passes through to the test.
// The limits have to be set before ImportFromStream runs.
QString ImportUnderCharStringBudget(const QByteArray& aFont, int64_t aOperations, int64_t aPoints) {
  qm::TFontContainer document;
  qm::TOpenTypeImporter importer(document);
  importer.CharStringBudget.OperationLimit = aOperations;
  importer.CharStringBudget.PointLimit = aPoints;
  qm::TMemoryStream stream(aFont);
  try {
    importer.ImportFromStream(stream);
  } catch (const qm::ECFFFontBudgetSpent& e) {
    // The throw cuts the import short, so this checks that the document was not left inside an
    // open update.
    EXPECT_FALSE(document.IsUpdating());
    return e.Message();
  }
  return QString();
}

// aSkip is written only on failure, so callers pass it in empty and test it afterwards. An empty
// result alone may also mean a script that printed nothing.
QStringList RunFixtureScript(const QString& aScript, const QStringList& aArguments, QString& aSkip) {
  const QString python = QStringLiteral("/usr/bin/python3");
  if (!QFileInfo::exists(python)) {
    aSkip = QStringLiteral("no python3");
    return {};
  }
  QProcess process;
  process.start(python, QStringList{FixturePath(aScript)} + aArguments);
  // The wait is in milliseconds, five minutes here, and it also returns false when the process
  // could not start. In that case standard error is empty and the fallback text below gives the
  // reason.
  if (!process.waitForFinished(300000) || process.exitCode() != 0) {
    aSkip = QString::fromUtf8(process.readAllStandardError());
    if (aSkip.isEmpty()) aSkip = aScript + QStringLiteral(" did not finish");
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void MakeSharedFixtures(const QString& aScript, const QString& aFolder, QString& aSkip) {
  QFile script(FixturePath(aScript));
  if (!script.open(QIODevice::ReadOnly)) {
    aSkip = aScript + QStringLiteral(" is missing");
    return;
  }
  // The stamp holds the hash of the script's own bytes, so any edit to the script makes the folder
  // count as outdated.
  const QByteArray made = QCryptographicHash::hash(script.readAll(), QCryptographicHash::Sha1).toHex();
  QDir().mkpath(QFileInfo(aFolder).absolutePath());
  // The lock and the stamp lie beside the folder, not in it, because removeRecursively below would
  // otherwise delete them. The parent folder must exist before the lock file can be created.
  QLockFile lock(aFolder + QStringLiteral(".lock"));
  lock.setStaleLockTime(0);  // the script may run for minutes; a dead owner still frees it
  if (!lock.lock()) {
    aSkip = QStringLiteral("cannot lock ") + aFolder;
    return;
  }
  const QString stamp = aFolder + QStringLiteral(".made-by");
  QFile in(stamp);
  // This check comes after the lock is taken, so a process that waited sees the stamp its
  // predecessor wrote and returns without running the script.
  if (in.open(QIODevice::ReadOnly) && in.readAll() == made) return;
  in.close();
  QDir(aFolder).removeRecursively();
  RunFixtureScript(aScript, {aFolder}, aSkip);
  QFile out(stamp);
  // The stamp is written last and only after success. A failed or interrupted run leaves no
  // matching stamp, and the next process starts afresh.
  if (aSkip.isEmpty() && out.open(QIODevice::WriteOnly)) out.write(made);
}

QByteArray BuildSfnt(const std::vector<SfntTable>& aTables, uint32_t aVersion) {
  TMemoryStream out;
  const uint16_t n = uint16_t(aTables.size());
  WriteUInt32BE(out, aVersion);
  WriteUInt16BE(out, n);
  const TBinarySearchHeader header = CalcBinarySearchHeader(n, 16);
  WriteUInt16BE(out, header.searchRange);
  WriteUInt16BE(out, header.entrySelector);
  WriteUInt16BE(out, header.rangeShift);
  // Data starts after the 12-byte header and one 16-byte record per table. With two tables that is
  // 44; if the first holds 5 bytes, it takes up 8 and the second starts at 52.
  int64_t offset = 12 + 16 * int64_t(n);
  std::vector<int64_t> places;
  for (const SfntTable& t : aTables) {
    places.push_back(offset);
    offset += (t.Data.size() + 3) / 4 * 4;
  }
  for (size_t i = 0; i < aTables.size(); ++i) {
    const SfntTable& t = aTables[i];
    out.WriteBuffer(t.Tag.leftJustified(4, ' ', true).constData(), 4);
    // The checksum field is written as zero for each table.
    WriteUInt32BE(out, 0);
    // An override changes only what the record claims. The data still goes to the place computed
    // above, which lets a test describe a table wrongly without moving the others.
    WriteUInt32BE(out, uint32_t(t.Offset >= 0 ? t.Offset : places[i]));
    WriteUInt32BE(out, uint32_t(t.Length >= 0 ? t.Length : t.Data.size()));
  }
  for (const SfntTable& t : aTables) {
    out.WriteBuffer(t.Data.constData(), t.Data.size());
    // This padding must match the rounding used for the offsets above, or the records would point
    // beside their data.
    WritePaddingToAlignment(out, 4);
  }
  return out.Bytes();
}

std::vector<SfntTable> ReadSfntTables(const QByteArray& aFont) {
  TMemoryStream in(aFont);
  ReadUInt32BE(in);
  const uint16_t n = ReadUInt16BE(in);
  // Skips the three binary search fields, two bytes each.
  in.Seek(6, TSeekOrigin::soCurrent);
  std::vector<SfntTable> result;
  for (int i = 0; i < n; ++i) {
    char tag[4];
    in.ReadBuffer(tag, 4);
    ReadUInt32BE(in);
    const uint32_t offset = ReadUInt32BE(in);
    const uint32_t length = ReadUInt32BE(in);
    // mid() cuts a range that runs past the end, so Data can be shorter than the record's length.
    // Offset and Length stay at -1, so BuildSfnt works out fresh values.
    result.push_back({QByteArray(tag, 4), aFont.mid(offset, length)});
  }
  return result;
}

std::vector<SfntTable> MiniFontTables(const std::vector<MiniGlyph>& aGlyphs) {
  const uint16_t count = uint16_t(aGlyphs.size());
  TMemoryStream glyf;
  TTableLoca loca;
  TTableHmtx hmtx;
  TTableCmap cmap;
  TTablePost post;
  TCmapEncodingSubTable* unicode = cmap.AddNewPlatform(3, 1);
  for (uint16_t g = 0; g < count; ++g) {
    const MiniGlyph& glyph = aGlyphs[g];
    // A glyph without contours writes nothing to glyf, so its offset equals the next one, which
    // marks it as empty.
    loca.AddOffset(uint32_t(glyf.Size()));
    int xMin = 0;
    if (!glyph.Contours.empty()) {
      int yMin = 1 << 20, xMax = -(1 << 20), yMax = -(1 << 20);
      xMin = 1 << 20;
      for (const auto& contour : glyph.Contours)
        for (const auto& [x, y, on] : contour) {
          xMin = std::min(xMin, x);
          yMin = std::min(yMin, y);
          xMax = std::max(xMax, x);
          yMax = std::max(yMax, y);
        }
      WriteInt16BE(glyf, int16_t(glyph.Contours.size()));
      for (int v : {xMin, yMin, xMax, yMax}) WriteInt16BE(glyf, int16_t(v));
      // End points are indices of last points counted over the whole glyph, hence the start at -1:
      // contours of 4 and 3 points give 3 and 6.
      int end = -1;
      for (const auto& contour : glyph.Contours) {
        end += int(contour.size());
        WriteUInt16BE(glyf, uint16_t(end));
      }
      WriteUInt16BE(glyf, 0);  // no instructions
      // Only the on-curve bit is set, so each coordinate below is a full 16-bit difference, with
      // no short or repeated forms.
      for (const auto& contour : glyph.Contours)
        for (const auto& point : contour) WriteUInt8(glyf, std::get<2>(point) ? 1 : 0);
      // Differences run on across contours, and last is reset only between x and y. For x values
      // 50, 50, 450, 450 the output is 50, 0, 400, 0.
      int last = 0;
      for (const auto& contour : glyph.Contours)
        for (const auto& point : contour) {
          WriteInt16BE(glyf, int16_t(std::get<0>(point) - last));
          last = std::get<0>(point);
        }
      last = 0;
      for (const auto& contour : glyph.Contours)
        for (const auto& point : contour) {
          WriteInt16BE(glyf, int16_t(std::get<1>(point) - last));
          last = std::get<1>(point);
        }
      WritePaddingToAlignment(glyf, 2);
    }
    hmtx.AddHorizontalMetrics(int16_t(xMin), uint16_t(glyph.Advance));
    post.AddPostScriptName(glyph.Name);
    for (int c : glyph.Codepoints) unicode->AddCharacterToGlyphIndexMappings(g, c);
  }
  // loca needs one offset more than there are glyphs, so that the last glyph's length can be
  // found.
  loca.AddOffset(uint32_t(glyf.Size()));
  loca.NumGlyphs = count;
  // Long offsets; head.IndexToLocFormat below must carry the same value.
  loca.indexToLocFormat = 1;
  // Must come before hhea copies the count.
  hmtx.UpdateNumberOfHMetrics();
  TTableHead head;
  head.SetUnitsPerEm(1000);
  head.IndexToLocFormat = 1;
  head.fFlags = 0;  // side bearings from hmtx
  TTableHhea hhea;
  hhea.NumberOfHMetrics = hmtx.numberOfHMetrics();
  TTableMaxp maxp;
  maxp.SetNumGlyphs(count);
  std::vector<SfntTable> tables = {
      {"cmap", Written(cmap)}, {"glyf", glyf.Bytes()}, {"head", Written(head)}, {"hhea", Written(hhea)},
      {"hmtx", Written(hmtx)}, {"loca", Written(loca)},  {"maxp", Written(maxp)}, {"post", Written(post)},
  };
  return tables;
}

QByteArray MiniFont(const std::vector<MiniGlyph>& aGlyphs) { return BuildSfnt(MiniFontTables(aGlyphs)); }

// The caller must keep both bytes inside the array. Reading through uint8_t avoids sign extension:
// FF B0 gives 0xFFB0.
uint16_t Be16(const QByteArray& aData, qsizetype aAt) {
  const auto* p = reinterpret_cast<const uint8_t*>(aData.constData()) + aAt;
  return uint16_t((p[0] << 8) | p[1]);
}

uint32_t Be32(const QByteArray& aData, qsizetype aAt) {
  const auto* p = reinterpret_cast<const uint8_t*>(aData.constData()) + aAt;
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

QString InstalledTool(const QString& aName) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
    const QString path = QString::fromLatin1(dir) + aName;
    if (QFileInfo::exists(path)) return path;
  }
  return {};
}

// Returns -1 also when the program cannot start. On a failed wait aOutput is left untouched, but
// after a crash it holds what was printed.
int RunProgram(const QString& aProgram, const QStringList& aArguments, QString* aOutput) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(aProgram, aArguments);
  if (!process.waitForFinished(600000)) return -1;
  if (aOutput) *aOutput = QString::fromUtf8(process.readAll());
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList InstalledFontFiles() {
  QStringList fonts;
  for (const char* root : {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype"}) {
    QDirIterator it(QString::fromLatin1(root), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) fonts << it.next();
  }
  fonts.sort();
  return fonts;
}

CollectedWarnings::CollectedWarnings() {
  // The listener keeps this object's address, so the object must stay where it was built until the
  // destructor clears the hook.
  TWarningCollector::SetListener([this](const QString& aText) { fList << aText; });
}

// Sets an empty listener rather than restoring an earlier one, so the lifetimes of two collectors
// should not overlap.
CollectedWarnings::~CollectedWarnings() { TWarningCollector::SetListener({}); }

bool CollectedWarnings::Contains(const QString& aText) const {
  for (const QString& w : fList)
    if (w.contains(aText)) return true;
  return false;
}

}  // namespace qmtest
