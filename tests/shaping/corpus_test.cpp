// The shaping corpus: committed cases of real fonts and texts, each shaped
// through a run in layout mode as the OpenType designer's preview shapes
// it, compared by glyph names and where each glyph is drawn (pen plus
// offset) with hb-shape on the same font and text. "corpus.txt" holds the
// cases that agree with it; "corpus_differ.txt" the cases where this
// engine deliberately shapes otherwise, with its own result and the reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>

#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "layout/featureset.apply.h"
#include "layout/featureset.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "realfontsupport.h"
#include "shaping/shaping.glyphrun.h"
#include "support/fontdatasuite.h"
#include "variations/fontvariationmetrics.h"

using namespace qm;

namespace {

using realfont::kFonts;
const QString kHarfBuzz = QStringLiteral("/usr/bin/hb-shape");

// A case's font: below kFonts, or one of the committed fixtures when it
// starts with "fixtures/".
QString FontPath(const QString& aFont) {
  if (aFont.startsWith(QLatin1String("fixtures/"))) return qmtest::FixturePath(aFont.mid(9));
  return kFonts + aFont;
}

struct TCorpusCase {
  QString Where;  // file:line, for the messages
  QString Font;   // below kFonts, or "fixtures/" and a fixture's path
  QString Text;
  QString Features;  // tags separated by commas, as hb-shape takes them
  QString Expected;  // "name@x,y ... +width"
  QString Reason;    // the differ file's reason; empty in the agreeing table
};

QString CodePointsToText(const QString& aCodePoints, bool& aOk) {
  QString text;
  aOk = true;
  for (const QString& item : aCodePoints.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool ok = false;
    const char32_t cp = char32_t(item.toUInt(&ok, 16));
    if (!ok || cp > 0x10FFFF) aOk = false;
    text += QString::fromUcs4(&cp, 1);
  }
  return text;
}

// Lines "font | code points | features | expected" (agreeing table) or
// "font | code points | features | our result | reason" (differ file);
// "#" starts a comment line.
std::vector<TCorpusCase> ReadCases(const QString& aName, bool aDiffer, QStringList& aErrors) {
  std::vector<TCorpusCase> cases;
  QFile file(qmtest::FixturePath(QStringLiteral("shaping/") + aName));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    aErrors << aName + QStringLiteral(": cannot be read");
    return cases;
  }
  QTextStream in(&file);
  int number = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    ++number;
    if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
    const QStringList fields = line.split(QLatin1Char('|'));
    const QString where = aName + QLatin1Char(':') + QString::number(number);
    if (fields.size() != (aDiffer ? 5 : 4)) {
      aErrors << where + QStringLiteral(": wrong number of fields");
      continue;
    }
    bool ok = false;
    TCorpusCase c{where,
                  fields[0].trimmed(),
                  CodePointsToText(fields[1], ok),
                  fields[2].trimmed(),
                  fields[3].simplified(),
                  aDiffer ? fields[4].trimmed() : QString()};
    if (!ok || c.Text.isEmpty() || c.Expected.isEmpty() || (aDiffer && c.Reason.isEmpty())) {
      aErrors << where + QStringLiteral(": bad code points, or no result or reason");
      continue;
    }
    cases.push_back(c);
  }
  return cases;
}

struct TDrawn {
  QString Name;
  double X = 0, Y = 0;  // the drawn origin, from the left end of the line's pen
};

QString Describe(const std::vector<TDrawn>& aGlyphs, double aWidth) {
  QStringList parts;
  for (const TDrawn& g : aGlyphs)
    parts << QStringLiteral("%1@%2,%3").arg(g.Name).arg(int(std::nearbyint(g.X))).arg(int(std::nearbyint(g.Y)));
  parts << QStringLiteral("+%1").arg(int(std::nearbyint(aWidth)));
  return parts.join(QLatin1Char(' '));
}

// The text through a run: Prepare, the layout driver in layout mode on
// every segment with the user's features, the layout on one line at scale
// 1. Glyphs in visual order; right-to-left segments reversed, as hb-shape
// prints them.
QString ShapeOurs(TFontContainer& aFont, const TCorpusCase& aCase) {
  TGlyphRun run(&aFont);
  run.AddText(aCase.Text, nullptr, nullptr);
  run.Prepare(60000);
  for (int s = 0; s < run.Count(); ++s) {
    TOpenTypeFeatureTagRecList tags;
    for (const QString& feature : aCase.Features.split(QLatin1Char(','), Qt::SkipEmptyParts))
      tags.AddFeature(FeatureTag(feature.trimmed().toLatin1().constData()));
    ApplyFeatureSetToRun(aFont.FeatureSet(), run.Items(s), tags, 0, true);
  }
  TVariationMetricsInterpolated metrics{TVarTuple{}};
  if (TMetricsInstance* instance = run.Count() ? run.Items(0)->MetricsInstance() : nullptr)
    metrics.Assign(instance->Metrics());
  run.CalcPositions(TRect{0, 0, 1000000, 100000}, 1, TPointF{0, 0}, true, false, TWritingMode::wmHorizontalTB, metrics,
                    true, true, TGlyphDrawMode::gdmMonochrome);
  std::vector<TDrawn> glyphs;
  double left = 0, right = 0;
  bool first = true;
  for (int s = 0; s < run.Count(); ++s) {
    const TScriptSegment* segment = run.Items(s);
    std::vector<TDrawn> part;
    for (int i = 0; i < segment->Count(); ++i) {
      const TGlyphPositioning* g = segment->Items(i);
      const double x = g->GetGlyphDrawPos().X;
      // Where the glyph's pen stood: its drawn origin less its offset.
      const double pen = x - g->fPenOffsetX;
      left = first ? pen : std::min(left, pen);
      right = first ? pen + g->fPenAdvance : std::max(right, pen + g->fPenAdvance);
      first = false;
      part.push_back(TDrawn{g->GlyphName(), x, g->fPenOffsetY});
    }
    if (!segment->LTR()) std::reverse(part.begin(), part.end());
    glyphs.insert(glyphs.end(), part.begin(), part.end());
  }
  for (TDrawn& g : glyphs) g.X -= left;
  return Describe(glyphs, right - left);
}

// hb-shape's glyphs "name@dx,dy+advance|..." as drawn origins.
QString DrawnFromHarfBuzz(const QString& aLine) {
  QString line = aLine.trimmed();
  if (line.startsWith(QLatin1Char('['))) line = line.mid(1, line.size() - 2);
  std::vector<TDrawn> glyphs;
  double pen = 0;
  for (const QString& item : line.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
    const QString nameAndOffset = item.section(QLatin1Char('+'), 0, 0);
    const double advance = item.section(QLatin1Char('+'), 1).toDouble();
    const QString offset = nameAndOffset.section(QLatin1Char('@'), 1);
    glyphs.push_back(TDrawn{nameAndOffset.section(QLatin1Char('@'), 0, 0),
                            pen + offset.section(QLatin1Char(','), 0, 0).toDouble(),
                            offset.section(QLatin1Char(','), 1).toDouble()});
    pen += advance;
  }
  return Describe(glyphs, pen);
}

// hb-shape on every text of the cases that share a font and features, one
// text per line of a file: the results by case.
std::map<const TCorpusCase*, QString> ShapeHarfBuzz(const std::vector<const TCorpusCase*>& aCases) {
  std::map<std::pair<QString, QString>, std::vector<const TCorpusCase*>> groups;
  for (const TCorpusCase* c : aCases) groups[{c->Font, c->Features}].push_back(c);
  std::map<const TCorpusCase*, QString> results;
  QTemporaryDir folder;
  for (const auto& [key, cases] : groups) {
    const QString textFile = folder.filePath(QStringLiteral("texts.txt"));
    QFile out(textFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) continue;
    for (const TCorpusCase* c : cases) out.write(c->Text.toUtf8() + '\n');
    out.close();
    // Only the OpenType shaper: the SIL fonts also carry Graphite tables.
    QStringList arguments{QStringLiteral("--shapers=ot"), QStringLiteral("--no-clusters"),
                          QStringLiteral("--text-file=") + textFile, FontPath(key.first)};
    if (!key.second.isEmpty()) arguments << QStringLiteral("--features=") + key.second;
    QProcess process;
    process.start(kHarfBuzz, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) continue;
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() != qsizetype(cases.size())) continue;
    for (size_t i = 0; i < cases.size(); ++i) results[cases[i]] = DrawnFromHarfBuzz(lines[qsizetype(i)]);
  }
  return results;
}

// The text through a run as ShapeOurs has it, stopped at aBreakPoint when
// that is not negative: every trace node (depth, number, break-point state,
// line) and every glyph's record, with the pass's last number.
QStringList ShapeWithTrace(TFontContainer& aFont, const QString& aText, const QString& aFeatures,
                           int32_t aBreakPoint, int32_t* aLastNumber = nullptr) {
  TGlyphRun run(&aFont);
  if (aBreakPoint >= 0) {
    run.SetBreakPoint(aBreakPoint);
    run.ClearAndInit(true);
  }
  run.AddText(aText, nullptr, nullptr);
  run.Prepare(600000);
  for (int s = 0; s < run.Count(); ++s) {
    TOpenTypeFeatureTagRecList tags;
    for (const QString& feature : aFeatures.split(QLatin1Char(','), Qt::SkipEmptyParts))
      tags.AddFeature(FeatureTag(feature.trimmed().toLatin1().constData()));
    ApplyFeatureSetToRun(aFont.FeatureSet(), run.Items(s), tags, 0, true);
  }
  QStringList lines;
  std::function<void(const TOTLFDebugBase*, int)> dump = [&](const TOTLFDebugBase* aNode, int aDepth) {
    lines << QStringLiteral("%1 %2 %3 %4")
                 .arg(aDepth)
                 .arg(aNode->InternalIndex())
                 .arg(int(aNode->BreakPointState()))
                 .arg(aNode->DisplayName());
    if (auto* actions = dynamic_cast<const TOTLFDebugActions*>(aNode))
      for (int32_t i = 0; i < actions->Count(); ++i) dump(actions->Items(i), aDepth + 1);
  };
  dump(&run.DebugRoot(), 0);
  for (int s = 0; s < run.Count(); ++s)
    for (int i = 0; i < run.Items(s)->Count(); ++i) {
      const TGlyphPositioning* g = run.Items(s)->Items(i);
      lines << g->PositioningToText() +
                   QStringLiteral(" mark %1 %2 lig %3 %4")
                       .arg(g->fXPlacementMrk)
                       .arg(g->fPlacementGlyphMarkPos != nullptr)
                       .arg(g->fLigatureIndex)
                       .arg(g->fComponentIndex);
    }
  if (aLastNumber) *aLastNumber = run.LastInternalIndex();
  return lines;
}

// The first line that differs, for the message.
std::string FirstDifference(const QStringList& aWith, const QStringList& aWithout) {
  for (qsizetype i = 0; i < std::min(aWith.size(), aWithout.size()); ++i)
    if (aWith[i] != aWithout[i])
      return QStringLiteral("line %1: \"%2\" against \"%3\"").arg(i).arg(aWith[i], aWithout[i]).toStdString();
  return QStringLiteral("%1 lines against %2").arg(aWith.size()).arg(aWithout.size()).toStdString();
}

class ShapingCorpus : public qmtest::FontDataSuite {
 protected:
  // Each font imported once; nothing when it is not installed.
  TFontContainer* Font(const QString& aFont) {
    auto found = fFonts.find(aFont);
    if (found == fFonts.end()) {
      auto font = std::make_unique<TFontContainer>();
      if (!realfont::OpenShapingFont(*font, FontPath(aFont))) font.reset();
      found = fFonts.emplace(aFont, std::move(font)).first;
    }
    return found->second.get();
  }

  std::map<QString, std::unique_ptr<TFontContainer>> fFonts;
};

}  // namespace

TEST_F(ShapingCorpus, EveryCaseAgreesWithHarfBuzzOrIsListedWithItsReason) {
  QStringList errors;
  const std::vector<TCorpusCase> agreeing = ReadCases(QStringLiteral("corpus.txt"), false, errors);
  const std::vector<TCorpusCase> differing = ReadCases(QStringLiteral("corpus_differ.txt"), true, errors);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
  ASSERT_FALSE(agreeing.empty());
  ASSERT_FALSE(differing.empty());

  QStringList missing;
  std::vector<const TCorpusCase*> shaped;
  std::map<const TCorpusCase*, QString> ours;
  for (const std::vector<TCorpusCase>* table : {&agreeing, &differing})
    for (const TCorpusCase& c : *table) {
      TFontContainer* font = Font(c.Font);
      if (!font) {
        if (!missing.contains(c.Font)) missing << c.Font;
        continue;
      }
      ours[&c] = ShapeOurs(*font, c);
      shaped.push_back(&c);
    }
  if (shaped.empty()) GTEST_SKIP() << "none of the corpus fonts is installed";

  const bool haveHarfBuzz = QFileInfo::exists(kHarfBuzz);
  const std::map<const TCorpusCase*, QString> theirs =
      haveHarfBuzz ? ShapeHarfBuzz(shaped) : std::map<const TCorpusCase*, QString>{};
  for (const TCorpusCase* c : shaped) {
    const QString& our = ours[c];
    const auto reference = theirs.find(c);
    const std::string what =
        (c->Where + QLatin1Char(' ') + c->Font + QStringLiteral(" \"") + c->Text + QStringLiteral("\" ") + c->Features)
            .toStdString();
    if (haveHarfBuzz && reference == theirs.end()) {
      ADD_FAILURE() << what << ": hb-shape gave no result";
      continue;
    }
    if (c->Reason.isEmpty()) {
      // hb-shape decides; the committed result tells when the font or the
      // reference changed since the table was written.
      if (haveHarfBuzz) {
        EXPECT_EQ(our.toStdString(), reference->second.toStdString()) << what;
        EXPECT_EQ(reference->second.toStdString(), c->Expected.toStdString())
            << what << ": hb-shape's result is not the committed one; the font or hb-shape changed";
      } else {
        EXPECT_EQ(our.toStdString(), c->Expected.toStdString()) << what;
      }
      continue;
    }
    // A case the engine shapes otherwise on purpose: our own result holds.
    EXPECT_EQ(our.toStdString(), c->Expected.toStdString()) << what << " (" << c->Reason.toStdString() << ")";
    if (haveHarfBuzz) {
      EXPECT_NE(our.toStdString(), reference->second.toStdString())
          << what << ": agrees with hb-shape; it belongs in corpus.txt";
    }
  }
  if (!missing.isEmpty())
    std::cerr << "Fonts not installed, their cases skipped: " << missing.join(QStringLiteral(", ")).toStdString()
              << "\n";
  if (!haveHarfBuzz) GTEST_SKIP() << "hb-shape is not installed: compared with the committed results only";
}

// Passing over the glyphs that no subtable of a lookup may start must leave
// the pass as trying them does: the same glyphs and the same trace, node by
// node with its number, also when a break point stops the pass part way.
// On every corpus case and on the running texts the shaping benchmark reads.
TEST_F(ShapingCorpus, PassingOverGlyphsNoSubtableStartsKeepsTheTraceAndTheGlyphs) {
  QStringList errors;
  std::vector<TCorpusCase> cases = ReadCases(QStringLiteral("corpus.txt"), false, errors);
  const std::vector<TCorpusCase> differing = ReadCases(QStringLiteral("corpus_differ.txt"), true, errors);
  cases.insert(cases.end(), differing.begin(), differing.end());
  ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

  // The benchmark's texts, line by line, when its script finds them.
  struct TText {
    QString Font;
    QString Name;
  };
  const TText texts[] = {{QStringLiteral("noto/NotoSans-Regular.ttf"), QStringLiteral("latin.txt")},
                         {QStringLiteral("noto/NotoNaskhArabic-Regular.ttf"), QStringLiteral("arabic.txt")},
                         {QStringLiteral("noto/NotoSansDevanagari-Regular.ttf"), QStringLiteral("devanagari.txt")}};
  QTemporaryDir folder;
  QProcess script;
  script.start(QStringLiteral("/usr/bin/python3"),
               {QDir(QStringLiteral(QM_SOURCE_DATA_DIR)).filePath(QStringLiteral("../bench/shapingcorpus_texts.py")),
                folder.path()});
  const bool haveTexts = script.waitForFinished(120000) && script.exitCode() == 0;
  int32_t runningLines = 0;
  for (const TText& text : texts) {
    QFile file(QDir(folder.path()).filePath(text.Name));
    if (!haveTexts || !file.open(QIODevice::ReadOnly)) continue;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size(); ++i)
      cases.push_back(TCorpusCase{text.Name + QLatin1Char(':') + QString::number(i + 1), text.Font, lines[i],
                                  QString(), QString(), QString()});
    runningLines += int32_t(lines.size());
  }

  struct TRestore {
    ~TRestore() { SetPassOverUnstartableGlyphs(true); }
  } restore;
  int32_t compared = 0;
  for (const TCorpusCase& c : cases) {
    TFontContainer* font = Font(c.Font);
    if (!font) continue;
    const std::string what = (c.Where + QLatin1Char(' ') + c.Font).toStdString();
    int32_t last = 0;
    SetPassOverUnstartableGlyphs(false);
    const QStringList tried = ShapeWithTrace(*font, c.Text, c.Features, -1, &last);
    SetPassOverUnstartableGlyphs(true);
    const QStringList passed = ShapeWithTrace(*font, c.Text, c.Features, -1);
    ASSERT_EQ(passed, tried) << what << ": " << FirstDifference(passed, tried);
    // Break points through the pass, on the short cases and a tenth of the
    // running lines: the numbers must stop the lookups at the same place.
    if (c.Reason.isEmpty() && c.Expected.isEmpty() && compared % 10 != 0) {
      ++compared;
      continue;
    }
    ++compared;
    for (const int32_t at : {1, last / 7, last / 3, last / 2, last - last / 5, last}) {
      SetPassOverUnstartableGlyphs(false);
      const QStringList triedTo = ShapeWithTrace(*font, c.Text, c.Features, at);
      SetPassOverUnstartableGlyphs(true);
      const QStringList passedTo = ShapeWithTrace(*font, c.Text, c.Features, at);
      ASSERT_EQ(passedTo, triedTo) << what << " stopped at " << at << ": " << FirstDifference(passedTo, triedTo);
    }
  }
  if (compared == 0) GTEST_SKIP() << "none of the corpus fonts is installed";
  if (runningLines == 0) std::cerr << "The benchmark's running texts were not found: compared the corpus only\n";
}

// The glyphs a lookup passes over are kept until an edit: after each kind
// of edit that changes where a lookup may start, a pass that has kept them
// from before must shape as one that tries every glyph.
TEST_F(ShapingCorpus, PassingOverGlyphsFollowsEditsOfTheLookups) {
  // Its own copy: the edits must not reach the other tests' font.
  TFontContainer font;
  if (!realfont::OpenShapingFont(font, kFonts + QStringLiteral("noto/NotoSans-Regular.ttf")))
    GTEST_SKIP() << "Noto Sans is not installed";
  const QString text = QStringLiteral("AVAT x\u0301 q\u0323 n\u0308\u0301 w\u0302 ffi To");
  TOpenTypeFeatureSet& set = font.FeatureSet();
  auto lookupsOf = [&](auto* aType) {
    using T = std::remove_pointer_t<decltype(aType)>;
    std::vector<std::pair<TAbstractFeatureSetLookup*, T*>> found;
    for (int32_t i = 0; i < set.Lookups().Count(); ++i) {
      TAbstractFeatureSetLookup* lookup = set.Lookups().Items(i);
      for (int32_t k = 0; k < lookup->SubTables().Count(); ++k)
        if (auto* sub = dynamic_cast<T*>(lookup->SubTables().Items(k))) found.emplace_back(lookup, sub);
    }
    return found;
  };
  TGlyphContainer* acute = nullptr;
  ASSERT_TRUE(font.GlyphByCodepoint(0x0301, acute) && acute);
  struct TEdit {
    const char* Name;
    std::function<bool()> Apply;  // false: the font has nothing to edit
  };
  const TEdit edits[] = {
      {"a glyph leaves a mark class",
       [&] {
         for (auto [lookup, sub] : lookupsOf(static_cast<TGPOSMarkToXXXLookupSub*>(nullptr)))
           for (const auto& pair : sub->Pairs())
             if (TGlyphClass* marks = pair->MarkClass(); marks && marks->IndexOfGlyph(acute) >= 0) {
               marks->DeleteGlyph(marks->IndexOfGlyph(acute));
               return true;
             }
         return false;
       }},
      {"a mark subtable loses its first pair",
       [&] {
         for (auto [lookup, sub] : lookupsOf(static_cast<TGPOSMarkToXXXLookupSub*>(nullptr)))
           if (sub->Pairs().Count() > 1) {
             sub->Pairs().Delete(0);
             return true;
           }
         return false;
       }},
      {"a kerning lookup loses its first subtable",
       [&] {
         for (auto [lookup, sub] : lookupsOf(static_cast<TGPOSPairLookupSub*>(nullptr)))
           if (lookup->SubTables().Count() > 1) {
             lookup->SubTables().Delete(0);
             return true;
           }
         return false;
       }},
      {"a kerning lookup takes over the subtables of a mark lookup",
       [&] {
         const auto pairs = lookupsOf(static_cast<TGPOSPairLookupSub*>(nullptr));
         const auto marks = lookupsOf(static_cast<TGPOSMarkToXXXLookupSub*>(nullptr));
         if (pairs.empty() || marks.empty()) return false;
         TFeatureSetLookupSubList& from = marks.front().first->SubTables();
         while (from.Count() > 0) pairs.front().first->SubTables().Add(from.Extract(0));
         return true;
       }},
  };
  struct TRestore {
    ~TRestore() { SetPassOverUnstartableGlyphs(true); }
  } restore;
  for (const TEdit& edit : edits) {
    SCOPED_TRACE(edit.Name);
    SetPassOverUnstartableGlyphs(true);
    const QStringList before = ShapeWithTrace(font, text, QString(), -1);
    ASSERT_TRUE(edit.Apply()) << "Noto Sans has nothing for the edit";
    const QStringList passed = ShapeWithTrace(font, text, QString(), -1);
    SetPassOverUnstartableGlyphs(false);
    const QStringList tried = ShapeWithTrace(font, text, QString(), -1);
    EXPECT_EQ(passed, tried) << FirstDifference(passed, tried);
    EXPECT_NE(tried, before) << "the edit changed nothing the text shows";
  }
}

// Cursive, single adjustment and reverse chaining subtables name their start
// glyphs too: on texts where each kind acts, passing over the other glyphs
// must keep every trace node and glyph record, through break points too.
TEST_F(ShapingCorpus, PassingOverGlyphsKeepsCursiveSingleAndReverseSubtables) {
  const struct {
    const char* Kind;  // the lookup's trace node
    const char* Font;
    QString Text;
  } cases[] = {
      {"CursiveAttachment", "noto/NotoNastaliqUrdu-Regular.ttf",
       QStringLiteral("\u0627\u0631\u062F\u0648 \u0628\u06C1\u062A \u0645\u06CC\u06BA \u06A9\u0627\u0645")},
      {"SingleAdjustment", "dejavu/DejaVuSansMono.ttf", QStringLiteral("x\u0300 q\u0303 w\u0305 ab")},
      // The reverse rule turns an overline into its capital form before the
      // capital one that follows it.
      {"ReverseChainingContext", "noto/NotoSansCoptic-Regular.ttf",
       QStringLiteral("\u2C81\u0305\u2C92\u0305 \u2C81\u0305\u2C9B\u0305\u2CA4\u0305 \u2C81\u2C9B")},
  };
  struct TRestore {
    ~TRestore() { SetPassOverUnstartableGlyphs(true); }
  } restore;
  int32_t compared = 0;
  for (const auto& c : cases) {
    TFontContainer* font = Font(QString::fromLatin1(c.Font));
    if (!font) continue;
    SCOPED_TRACE(c.Font);
    ++compared;
    int32_t last = 0;
    SetPassOverUnstartableGlyphs(false);
    const QStringList tried = ShapeWithTrace(*font, c.Text, QString(), -1, &last);
    // The kind acted: its lookup's node has a node below it.
    const qsizetype node = tried.indexOf(QRegularExpression(QStringLiteral("^3 \\d+ \\d+ %1\\d* .*").arg(QLatin1String(c.Kind))));
    ASSERT_GE(node, 0) << c.Kind << " is not in the trace";
    bool acted = false;
    for (qsizetype i = node + 1; i < tried.size() && !tried[i].startsWith(QLatin1String("3 ")) &&
                                 !tried[i].startsWith(QLatin1String("2 "));
         ++i)
      acted = acted || tried[i].startsWith(QLatin1String("5 "));
    EXPECT_TRUE(acted) << c.Kind << " changed nothing";
    SetPassOverUnstartableGlyphs(true);
    const QStringList passed = ShapeWithTrace(*font, c.Text, QString(), -1);
    ASSERT_EQ(passed, tried) << FirstDifference(passed, tried);
    for (int32_t at = 1; at <= last; at += std::max(1, last / 11)) {
      SetPassOverUnstartableGlyphs(false);
      const QStringList triedTo = ShapeWithTrace(*font, c.Text, QString(), at);
      SetPassOverUnstartableGlyphs(true);
      const QStringList passedTo = ShapeWithTrace(*font, c.Text, QString(), at);
      ASSERT_EQ(passedTo, triedTo) << "stopped at " << at << ": " << FirstDifference(passedTo, triedTo);
    }
  }
  if (compared == 0) GTEST_SKIP() << "none of the fonts is installed";
}
