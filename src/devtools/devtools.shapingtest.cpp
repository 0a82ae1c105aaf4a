/*
 * Shapes the lines of test files with the layout engine and compares the resulting glyph strings
 * with the expected ones. Execute takes a string of set letters, RunSet handles one set and its
 * folder, and RunFile parses each line, gets the font and calls ShapeLine. Tallies are added up
 * from file to set to run, while summary and verdict lines collect in shared lists. Fonts stay
 * loaded for one set, but the reasons for unusable fonts are kept for the whole run. A broken line
 * costs only that line; an abort ends the run after the totals are written.
 */
#include "devtools/devtools.shapingtest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/utils.format.h"
#include "layout/featureset.apply.h"
#include "layout/featureset.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.masters.h"

namespace qm::devtools {

// Sets T and U share the folder T and differ in the flag, which sends U through the default
// shaper. The letter, not the folder, therefore identifies a set.
const std::array<TShapingTestSet, 7>& ShapingTestSets() {
  static const std::array<TShapingTestSet, 7> sets{{
      {u'A', "A", false, "Set A: HarfBuzz Indic tests"},
      {u'B', "B", false, "Set B: Noto Indic word lists"},
      {u'C', "C", false, "Set C: Indic edge cases"},
      {u'L', "L", false, "Set L: Latin control"},
      {u'N', "N", false, "Set N: Non-Indic baseline"},
      {u'T', "T", false, "Set T: HarfBuzz lookup tests (AOTS)"},
      {u'U', "T", true, "Set U: AOTS through the shaper stages"},
  }};
  return sets;
}

int SetIndex(QChar aLetter) {
  const auto& sets = ShapingTestSets();
  for (size_t i = 0; i < sets.size(); ++i)
    if (sets[i].Letter == aLetter.unicode()) return int(i);
  return -1;
}

void TShapingTally::Add(const TShapingTally& aOther) {
  Lines += aOther.Lines;
  Pass += aOther.Pass;
  Fail += aOther.Fail;
  Skip += aOther.Skip;
  Error += aOther.Error;
}

// The pass rate counts decided lines only. With 3 passes, 1 failure and 6 skips it is 75.00 %, not
// 30. Without a decided line a dash stands in for the division by zero.
QString TShapingTally::ToString() const {
  const int decided = Pass + Fail;
  const QString rate = decided == 0 ? QStringLiteral("-")
                                    : QString::number(Pass * 100.0 / decided, 'f', 2) + QStringLiteral(" %");
  return Format(QStringLiteral("lines %d  pass %d  fail %d  skip %d  error %d  pass rate %s"),
                {Lines, Pass, Fail, Skip, Error, rate});
}

// A tab or line break inside a field would shift the columns of the result table, so each becomes
// a space.
QString CleanField(const QString& aText) {
  QString text = aText;
  for (QChar& c : text)
    if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
  return text;
}

QString RemoveSpaces(const QString& aText) {
  QString text = aText;
  text.remove(QLatin1Char(' '));
  return text;
}

// Writes glyph, offset and advance, leaving the offset out when both parts round to 0. Glyph 12
// with offsets 0.4 and -30 and advance 500 gives 12@0,-30+500. The expected column has to use the
// same notation.
QString FormatGlyph(const QString& aText, double aX, double aY, double aAdvance) {
  const int x = int(std::nearbyint(aX)), y = int(std::nearbyint(aY));
  QString text = aText;
  if (x != 0 || y != 0) text += QStringLiteral("@%1,%2").arg(x).arg(y);
  return text + QStringLiteral("+%1").arg(int(std::nearbyint(aAdvance)));
}

// A tag with characters outside printable ASCII is written as $ and its hexadecimal value, which
// also keeps control characters out of the table.
QString ScriptTagLabel(TOpenTypeScriptTag aTag) {
  const QString text = ScriptTagText(aTag);
  bool plain = !text.isEmpty();
  for (QChar c : text)
    if (c.unicode() < 32 || c.unicode() > 126) plain = false;
  return plain ? text : Format(QStringLiteral("$%.8X"), {unsigned(aTag.Signature)});
}

// Adds the requested features to aTags, which already holds the defaults. On false aReason names
// the setting as it was written, and aTags may hold the features read before it, so the caller
// must not shape with it.
bool ParseOptions(const QString& aOptions, TOpenTypeFeatureTagRecList& aTags, QString& aReason) {
  const QStringList items = aOptions.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString& item : items) {
    // These options do not change the shaping asked for and are passed over; any other unknown
    // option makes the line a skip.
    if (item == QLatin1String("--no-glyph-names") || item == QLatin1String("--no-clusters") ||
        item.startsWith(QLatin1String("--font-funcs")))
      continue;
    if (item.startsWith(QLatin1String("--features="))) {
      for (const QString& written : item.mid(11).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString part = written;
        if (part.startsWith(QLatin1Char('+'))) part.remove(0, 1);
        // +kern, kern=1 and kern all mean the same. The ending has to go before the test for an
        // equals sign, which then refuses kern=0 or aalt=2. A leading minus and a range in
        // brackets are refused as well.
        if (part.endsWith(QLatin1String("=1"))) part.chop(2);
        TOpenTypeFeatureTagRec tag{};
        const bool supported = !part.startsWith(QLatin1Char('-')) && !part.contains(QLatin1Char('=')) &&
                               !part.contains(QLatin1Char('[')) && part.size() == 4 && TryStrToFeatureTag(part, tag);
        if (!supported) {
          aReason = QStringLiteral("unsupported feature setting ") + written;
          return false;
        }
        aTags.AddFeature(tag);
      }
      continue;
    }
    aReason = QStringLiteral("unsupported option ") + item;
    return false;
  }
  return true;
}

// Reads hexadecimal numbers with or without U+, so U+0915,094D gives 0x915 and 0x94D. One bad
// entry or an empty list fails the whole field; after a failure the output may be partly filled.
bool ParseCodepoints(const QString& aField, std::vector<int32_t>& aCodepoints) {
  aCodepoints.clear();
  for (const QString& raw : aField.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    QString part = Trim(raw);
    if (part.startsWith(QLatin1String("U+")) || part.startsWith(QLatin1String("u+"))) part.remove(0, 2);
    bool ok = false;
    const qlonglong value = part.toLongLong(&ok, 16);
    // The upper limit is the largest int32_t, so the cast below cannot change the value.
    if (!ok || value < 0 || value > 0x7FFFFFFF) return false;
    aCodepoints.push_back(int32_t(value));
  }
  return !aCodepoints.empty();
}

TShapingTest::TShapingTest(const QString& aCorpusFolder, const QString& aRunFolder)
    : fCorpusFolder(aCorpusFolder), fRunFolder(aRunFolder) {
  fDefaultTags.AddDefaultFeatures();
}

TShapingTest::~TShapingTest() = default;

void TShapingTest::ShowProgress(const QString& aText) {
  if (SetCaption) SetCaption(QStringLiteral("Shaping Test - ") + aText + QStringLiteral(" (Esc aborts)"));
}

// Returns a font owned by fFonts, valid until RunSet clears that list, or null with aReason set.
// Failures are remembered too, so a missing font named on many lines is tried and listed only
// once.
TFontContainer* TShapingTest::GetFont(const QString& aPath, QString& aReason) {
  // Case matters on this file system: the canonical path is the key.
  const QString canonical = QFileInfo(aPath).canonicalFilePath();
  // Qt gives an empty canonical path for a file that does not exist; the cleaned path then serves
  // as the key, so that missing fonts do not share one entry.
  const QString key = canonical.isEmpty() ? QDir::cleanPath(aPath) : canonical;
  if (const auto it = fFonts.find(key); it != fFonts.end()) return &it->second->FontContainer();
  for (const auto& [path, reason] : fFontErrors)
    if (path == key) {
      aReason = reason;
      return nullptr;
    }
  if (!QFileInfo::exists(aPath)) {
    aReason = QStringLiteral("font not found");
  } else {
    auto manager = std::make_unique<TTrueTypeFontManager>();
    try {
      const TActionStatus status = manager->LoadFontFromFileEx(aPath);
      if (status.IsSuccess()) {
        TFontContainer* font = &manager->FontContainer();
        // The move hands over ownership but leaves the manager where it is in memory, so the
        // pointer taken before it stays valid.
        fFonts.emplace(key, std::move(manager));
        return font;
      }
      aReason = QStringLiteral("load failed: ") + status.fInfo;
    } catch (const EDevToolAbort&) {
      // An abort passes through and is not recorded as a load failure of this font.
      throw;
    } catch (const std::exception& e) {
      const TExceptionText text = DescribeException(e);
      aReason = QStringLiteral("load failed: ") + text.ClassName + QStringLiteral(": ") + text.Message;
    }
  }
  aReason = CleanField(aReason);
  fFontErrors.emplace_back(key, aReason);
  return nullptr;
}

// Builds a run from the code points, applies the features segment by segment, positions the glyphs
// and writes them out in several notations. Result is the one that is compared; the others are
// there to help explain a failure.
TShapingTest::TShapeResult TShapingTest::ShapeLine(TFontContainer& aFont, const std::vector<int32_t>& aCodepoints,
                                                   TOpenTypeFeatureTagRecList& aTags) const {
  TFontMaster* master = aFont.FontMasters().DefaultMaster();
  if (!master) throw Exception(QStringLiteral("font has no default master"));
  TGlyphRun run(&aFont);
  for (int32_t c : aCodepoints) run.AddChar(c, nullptr, master);
  // The segments that the loop below walks over are available after this call, so it has to follow
  // the last AddChar.
  run.Prepare(10000);
  for (int s = 0; s < run.Count(); ++s) {
    if (fDefaultShaper)
      ApplyFeatureSetToRunDefaultShaper(aFont.FeatureSet(), run.Items(s), aTags, 0);
    else
      ApplyFeatureSetToRun(aFont.FeatureSet(), run.Items(s), aTags, 0, true);
  }
  TShapeResult result;
  result.TimedOut = run.OutOfTime();
  {
    // The metrics object must live until CalcPositions has returned; the block releases it right
    // after that.
    std::unique_ptr<TMetricsInstance> metrics = aFont.FontMasters().MetricsNeeded(*master);
    run.CalcPositions(TRect{0, 0, 1000000, 1000000}, 1.0, TPointF{0, 0}, true, false, TWritingMode::wmHorizontalTB,
                      metrics->Metrics(), true, true, TGlyphDrawMode::gdmMonochrome);
  }
  QStringList glyphs, names, drawn, scripts;
  const TPointF origin = run.Origin();
  for (int s = 0; s < run.Count(); ++s) {
    const TScriptSegment* segment = run.Items(s);
    QStringList g, n, d;
    for (int i = 0; i < segment->Count(); ++i) {
      const TGlyphPositioning* p = segment->Items(i);
      const QString index = QString::number(p->Glyph() ? p->Glyph()->GlyphIndex() : -1);
      g << FormatGlyph(index, p->fPenOffsetX, p->fPenOffsetY, p->fPenAdvance);
      n << FormatGlyph(p->GlyphName(), p->fPenOffsetX, p->fPenOffsetY, p->fPenAdvance);
      // Drawn holds the final place relative to the run's origin. The vertical difference is taken
      // the other way round, so a glyph above the baseline gets a positive value.
      d << index + QStringLiteral("@%1,%2")
                       .arg(int(std::nearbyint(p->fLeft - origin.X)))
                       .arg(int(std::nearbyint(origin.Y - p->fBase)));
    }
    // Right-to-left segments are listed from the last item to the first. All three lists are
    // turned together, so that the same place means the same glyph in each of them.
    if (!segment->LTR()) {
      std::reverse(g.begin(), g.end());
      std::reverse(n.begin(), n.end());
      std::reverse(d.begin(), d.end());
    }
    glyphs << g;
    names << n;
    drawn << d;
    scripts << ScriptTagLabel(segment->Script()) + (segment->LTR() ? QString() : QStringLiteral("<"));
  }
  const QString bar = QStringLiteral("|");
  result.Result = QLatin1Char('[') + glyphs.join(bar) + QLatin1Char(']');
  result.Names = QLatin1Char('[') + names.join(bar) + QLatin1Char(']');
  result.Drawn = QLatin1Char('[') + drawn.join(bar) + QLatin1Char(']');
  result.Scripts = scripts.join(bar);
  return result;
}

// A line has the fields font, options, code points and expected result, separated by semicolons.
// The tally and the table reach the set only when the file is finished; after an abort the lines
// of the current file are not counted.
void TShapingTest::RunFile(QChar aLetter, const QString& aFileName, TShapingTally& aSetTally) {
  TShapingTally tally;
  QElapsedTimer watch;
  watch.start();
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("Cannot open file \"%1\".").arg(aFileName));
  QString text = QString::fromUtf8(file.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  // A final line break leaves an empty last entry, which would make the line total in the progress
  // text one too high.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  QStringList table{QStringLiteral("line\tstatus\tresult\texpected\tnames\tdrawn\tscripts\tunicodes")};
  const QFileInfo info(aFileName);
  const QString folder = info.absolutePath();
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = Trim(lines[i]);
    // Comments and blank lines are not counted, but the index still advances, so the numbers in
    // the table match the lines of the file.
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('@'))) continue;
    if (CheckAbort) CheckAbort();
    if (i % 250 == 0)
      ShowProgress(QString(aLetter) + QLatin1Char('\\') + info.fileName() + QStringLiteral(" line ") +
                   QString::number(i + 1) + QStringLiteral(" of ") + QString::number(lines.size()));
    // From here each line ends as exactly one of pass, fail, skip or error.
    ++tally.Lines;
    const QStringList fields = line.split(QLatin1Char(';'));
    if (fields.size() < 4) {
      ++tally.Error;
      // The tabs fill up all eight columns of the header.
      table << QString::number(i + 1) + QStringLiteral("\terror: malformed line\t\t\t\t\t\t");
      continue;
    }
    QString status;
    TShapeResult shaped;
    try {
      // A relative font path starts from the test file's folder, not from the working directory.
      const QString fontPath = QFileInfo(QDir(folder).filePath(fields[0])).absoluteFilePath();
      TOpenTypeFeatureTagRecList tags;
      // Starts from a fresh copy of the defaults, so the features of one line do not carry over to
      // the next.
      tags.Assign(fDefaultTags);
      QString reason;
      std::vector<int32_t> codepoints;
      // Unsupported options and unusable fonts are skips, unreadable code points are an error.
      // Options are checked first, so no font is loaded for a line that cannot be run anyway.
      if (!ParseOptions(fields[1], tags, reason)) {
        ++tally.Skip;
        status = QStringLiteral("skip: ") + reason;
      } else if (!ParseCodepoints(fields[2], codepoints)) {
        ++tally.Error;
        status = QStringLiteral("error: bad code points");
      } else if (TFontContainer* font = GetFont(fontPath, reason); !font) {
        ++tally.Skip;
        status = QStringLiteral("skip: ") + reason;
      } else {
        shaped = ShapeLine(*font, codepoints, tags);
        // Comes before the comparison: a run that hit its time limit must count neither as a pass
        // nor as a fail.
        if (shaped.TimedOut) {
          ++tally.Error;
          status = QStringLiteral("error: time limit");
        } else if (RemoveSpaces(shaped.Result) == RemoveSpaces(fields[3])) {
          ++tally.Pass;
          status = QStringLiteral("pass");
        } else {
          ++tally.Fail;
          status = QStringLiteral("fail");
        }
      }
    } catch (const EDevToolAbort&) {
      throw;
    } catch (const std::exception& e) {
      const TExceptionText text = DescribeException(e);
      // Any other exception costs only this line. The row is still written, with the shaping
      // columns empty.
      ++tally.Error;
      status = QStringLiteral("error: ") + text.ClassName + QStringLiteral(": ") + text.Message;
    }
    table << QStringList{QString::number(i + 1), CleanField(status), shaped.Result, Trim(fields[3]),
                         CleanField(shaped.Names), shaped.Drawn, shaped.Scripts, Trim(fields[2])}
                 .join(QLatin1Char('\t'));
  }
  // The output folder is named after the letter. Sets T and U read the same files, and under the
  // folder name one would overwrite the other's tables.
  const QString out = QDir(fRunFolder).filePath(QString(aLetter));
  if (!QDir().mkpath(out)) throw Exception(QStringLiteral("The folder %1 cannot be created.").arg(out));
  SaveUtf8(QDir(out).filePath(info.completeBaseName() + QStringLiteral(".qm.tsv")), table);
  fSummary << Format(QStringLiteral("  %-44s %s  (%d ms)"), {info.fileName(), tally.ToString(), int(watch.elapsed())});
  aSetTally.Add(tally);
}

// An unknown letter is ignored without a trace in the summary; a missing folder is noted there and
// adds nothing to the totals.
void TShapingTest::RunSet(QChar aLetter, TShapingTally& aRunTally) {
  TShapingTally tally;
  const int index = SetIndex(aLetter);
  if (index < 0) return;
  const TShapingTestSet& set = ShapingTestSets()[size_t(index)];
  const QString folder = QDir(fCorpusFolder).filePath(QString::fromLatin1(set.Folder));
  // ShapeLine reads this flag, so it has to be set before the first file of the set.
  fDefaultShaper = set.DefaultShaper;
  fSummary << QString() << QStringLiteral("set ") + aLetter;
  if (!QFileInfo(folder).isDir()) {
    fSummary << QStringLiteral("  folder not found: ") + folder;
    return;
  }
  QStringList files;
  for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.tests")}, QDir::Files))
    files << f.absoluteFilePath();
  // Sorting by full path makes the order of the report independent of how the folder was listed.
  std::sort(files.begin(), files.end());
  // Runs after success and failure alike, so an aborted set still adds its finished files to the
  // run. Clearing the fonts ends the life of all pointers that GetFont returned.
  auto finish = [&] {
    fFonts.clear();
    fSummary << Format(QStringLiteral("  %-44s %s"), {QStringLiteral("set ") + aLetter + QStringLiteral(" total"),
                                                       tally.ToString()});
    aRunTally.Add(tally);
    fVerdict << QStringLiteral("Set ") + aLetter + QStringLiteral(": ") + tally.ToString();
  };
  try {
    for (const QString& f : files) RunFile(aLetter, f, tally);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// Each character of aLetters is one set, run in the given order. On an abort or failure the
// remaining sets are left out, the summary is still written, and the exception goes on to the
// caller.
void TShapingTest::Execute(const QString& aLetters) {
  QElapsedTimer watch;
  watch.start();
  if (GetCaption) fCaption = GetCaption();
  QStringList tags;
  for (int i = 0; i < fDefaultTags.Count(); ++i) tags << FeatureTagToString(fDefaultTags.Items(i));
  fSummary << QStringLiteral("Shaping Test - ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
           << QStringLiteral("corpus: ") + fCorpusFolder
           << QStringLiteral("engine: _shaper on, Default features + the line's --features, scale 1, one line")
           << QStringLiteral("set U: the lines of set T through the shaper stages with HarfBuzz's default shaper")
           << QStringLiteral("Default features: ") + tags.join(QLatin1Char(' '));
  TShapingTally total;
  auto finish = [&] {
    fSummary << QString()
             << Format(QStringLiteral("total: %s  (%d s)"), {total.ToString(), int(watch.elapsed() / 1000)});
    if (!fFontErrors.empty()) {
      fSummary << QString() << QStringLiteral("fonts that could not be used:");
      for (const auto& [path, reason] : fFontErrors) fSummary << QStringLiteral("  ") + path + QStringLiteral(": ") + reason;
    }
    // The folder may not exist yet, since RunFile creates it only when a test file has been
    // completed.
    QDir().mkpath(fRunFolder);
    SaveUtf8(QDir(fRunFolder).filePath(QStringLiteral("summary.txt")), fSummary);
    // The old caption is put back only if it could be read at the start; otherwise fCaption holds
    // nothing to restore.
    if (SetCaption && GetCaption) SetCaption(fCaption);
  };
  try {
    for (QChar letter : aLetters) RunSet(letter, total);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace qm::devtools
