// NotoSans-Regular through the editors and back: a pair value set through
// the pair editor and a base anchor moved through the mark editor on the
// designer's working copy, handed to the font as one designer step and
// exported. hb-shape sees the new pair advance and mark offset, fontTools
// the new anchor, and one undo gives the first export's GPOS back.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "designer/activegpos.h"
#include "designer/activemark.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "fontmanager/truetypefontmanager.dialogsteps.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.lookupclasses.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/otlf.common.anchors.h"
#include "support/actionharness.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// The glyph ids and advances and offsets hb-shape gives for the text.
QString Shape(const QString& aFont, const QString& aText) {
  QProcess shape;
  // Glyph ids are asked for because names may differ between two exports, and clusters are left
  // out so that each record has the plain form the tests cut apart.
  shape.start(QStringLiteral("hb-shape"), {QStringLiteral("--no-glyph-names"), QStringLiteral("--no-clusters"),
                                           aFont, aText});
  // A tool that is missing, takes over a minute or fails gives an empty string, which SetUp takes
  // as a reason to skip.
  if (!shape.waitForFinished(60000) || shape.exitCode() != 0) return QString();
  return QString::fromUtf8(shape.readAllStandardOutput()).trimmed();
}

QString Python(const QString& aScript, const QStringList& aArguments) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), aScript} + aArguments);
  // The error is returned in place of the output, cut to its last 400 characters, where Python
  // prints the exception. Callers look for "failed" at the front.
  if (!python.waitForFinished(120000) || python.exitCode() != 0)
    return QStringLiteral("failed: ") + QString::fromUtf8(python.readAllStandardError()).right(400);
  return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

class EditorsRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    if (!H.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
    if (Shape(QString::fromLatin1(qmtest::kNotoSans), QStringLiteral("A")).isEmpty()) GTEST_SKIP() << "no hb-shape";
  }
  QString Export(const QString& aName) {
    const QString file = qmtest::OutputPath(aName);
    // The old file goes first, so a failed export cannot leave an earlier run's font to be read as
    // the new one.
    QFile::remove(file);
    H.Manager.Project().ExportSettings().WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), file);
    EXPECT_TRUE(H.Manager.ExportFontDesktop());
    return file;
  }
  static TAbstractFeatureSetLookup* FirstOfKind(TOpenTypeFeatureSet& aSet, int aKind) {
    // Lookups without subtables are passed over, so a caller may take the first subtable of any
    // result that is not null.
    for (TAbstractFeatureSetLookup* lookup : aSet.Lookups().List())
      if (lookup->GetInternalLookupType() == aKind && lookup->SubTables().Count() > 0) return lookup;
    return nullptr;
  }
  qmtest::TActionHarness H;
};

}  // namespace

TEST_F(EditorsRoundTrip, APairValueAndABaseAnchorEditedOnTheWorkingCopyReachTheExportedGPOS) {
  TFontContainer& font = H.Doc();
  // Exported before any edit, this font is the measure for all comparisons below.
  const QString first = Export(QStringLiteral("roundtrip_first.ttf"));

  // The designer's working copy of the feature set.
  TOpenTypeFeatureSet copy(&font);
  // The contents are assigned last, into a set that already has its lookup classes, masters and
  // variation store.
  RegisterDefaultLookupClasses(copy);
  copy.SetVariationModel(font.FeatureSet().FontMasters(), font.FeatureSet().ItemVariationStore());
  copy.AssignQM14(font.FeatureSet());
  TFontMaster* master = font.FontMasters().DefaultMaster();

  // A pair of two encoded glyphs from the first pair subtable.
  TAbstractFeatureSetLookup* kern = FirstOfKind(copy, lookuptype::PairAdjustment);
  ASSERT_NE(kern, nullptr);
  TActiveGPOSPairData pairs(master);
  pairs.SetSubTable(kern, kern->SubTables().Items(0));
  ASSERT_NE(pairs.SubTable(), nullptr);
  TGPOSPair* chosen = nullptr;
  for (TGPOSPair* pair : pairs.SubTable()->Items()) {
    // The checks below read the active pair, and after the break the chosen pair is still the
    // active one, which the edit relies on.
    pairs.SetPair(pair);
    // The pair has to be typed as text for hb-shape, so both glyphs need a character, and one
    // beyond the space.
    if (pairs.ValidPair() && pairs.IsBasic() && pairs.GlyphFirst()->FirstCodePoint() > 0x20 &&
        pairs.GlyphSecond()->FirstCodePoint() > 0x20 && pairs.ValueLeft() && pairs.ValueLeft()->XAdvance != 0) {
      chosen = pair;
      break;
    }
  }
  ASSERT_NE(chosen, nullptr);
  const char32_t pairCodes[] = {char32_t(pairs.GlyphFirst()->FirstCodePoint()),
                                char32_t(pairs.GlyphSecond()->FirstCodePoint())};
  const QString pairText = QString::fromUcs4(pairCodes, 2);
  const int oldKern = pairs.ValueLeft()->XAdvance;
  // The value is lowered by 77, for example from -20 to -97, and checked at once, so a later
  // mismatch lies in the hand-over or the export.
  pairs.SetValueLeftCoord(oldKern - 77, 0, 0, 0);
  ASSERT_EQ(pairs.ValueLeft()->XAdvance, oldKern - 77);

  // A base anchor of the first mark-to-base subtable, for an encoded base and mark.
  TAbstractFeatureSetLookup* mark = FirstOfKind(copy, lookuptype::MarkToBase);
  ASSERT_NE(mark, nullptr);
  TActiveGPOSMarkData marks(master);
  // The classes come from the copy, as the subtable edited here does, and not from the font's own
  // set.
  marks.SetAnchorClasses(&copy.AnchorClasses());
  marks.SetSubTable(mark, mark->SubTables().Items(0));
  ASSERT_NE(marks.SubTable(), nullptr);
  bool found = false;
  // The search ends when a step leaves the pair as it was; the count bounds it should the steps
  // run in a circle.
  for (int guard = 0; guard < 5000 && !found; ++guard) {
    // The base must lie between 0x41 and 0x7F and the mark at 0x300 or above, where the combining
    // marks begin, so that the two form a text hb-shape can attach.
    if (marks.ValueLeft() && marks.ValueRight() && !marks.ValueLeft()->IsNULL && marks.GlyphLeft()->FirstCodePoint() > 0x40 &&
        marks.GlyphLeft()->FirstCodePoint() < 0x80 && marks.GlyphRight()->FirstCodePoint() >= 0x300) {
      found = true;
      break;
    }
    const auto before = std::make_pair(marks.GlyphLeft(), marks.GlyphRight());
    marks.SelectNext();
    if (std::make_pair(marks.GlyphLeft(), marks.GlyphRight()) == before) break;
  }
  ASSERT_TRUE(found) << "no encoded base and mark with anchors";
  // The exported glyph names may differ: the base is found by its character.
  const QString baseCode = QString::number(marks.GlyphLeft()->FirstCodePoint());
  const char32_t markCodes[] = {char32_t(marks.GlyphLeft()->FirstCodePoint()),
                                char32_t(marks.GlyphRight()->FirstCodePoint())};
  const QString markText = QString::fromUcs4(markCodes, 2);
  const int oldX = marks.ValueLeft()->XCoord, oldY = marks.ValueLeft()->YCoord;
  // Moving x by 33 and leaving y alone makes the expected mark offset and the expected anchor easy
  // to tell.
  marks.SetValueLeftCoord(oldX + 33, oldY);
  ASSERT_EQ(marks.ValueLeft()->XCoord, oldX + 33);

  // Handed to the font as one step.
  ASSERT_TRUE(TDialogStepCommands(H.Manager).ApplyChangesOpenTypeDesigner(copy));
  // Both edits count as one step, so the single undo further down takes back pair value and anchor
  // together.
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  const QString second = Export(QStringLiteral("roundtrip_second.ttf"));

  // hb-shape: the first glyph's advance and the mark's x offset.
  const auto advanceOfFirst = [](const QString& aShaped) {
    // "[gid+advance|gid@x,y+0]": the first record's advance.
    const QString record = aShaped.mid(1).section(QLatin1Char('|'), 0, 0);
    // From "[36+620|57+600]" this takes "36+620" and then 620.
    return record.section(QLatin1Char('+'), 1, 1).toInt();
  };
  const auto offsetOfSecond = [](const QString& aShaped) {
    const QString record = aShaped.section(QLatin1Char('|'), 1, 1);
    // From "105@-40,0+0" this takes -40. hb-shape leaves out an offset of zero, and the empty text
    // then reads as 0.
    return record.section(QLatin1Char('@'), 1, 1).section(QLatin1Char(','), 0, 0).toInt();
  };
  const QString pairBefore = Shape(first, pairText), pairAfter = Shape(second, pairText);
  // Differences are compared, so the glyph's own advance width drops out and the change of the
  // pair value remains.
  EXPECT_EQ(advanceOfFirst(pairAfter) - advanceOfFirst(pairBefore), -77) << (pairBefore + " / " + pairAfter).toStdString();
  const QString markBefore = Shape(first, markText), markAfter = Shape(second, markText);
  EXPECT_EQ(offsetOfSecond(markAfter) - offsetOfSecond(markBefore), 33) << (markBefore + " / " + markAfter).toStdString();

  // fontTools: the base's anchors in the first mark-to-base subtable that has it.
  const QString anchorScript = QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1]); g = f.getBestCmap()[int(sys.argv[2])]\n"
      "for l in f['GPOS'].table.LookupList.Lookup:\n"
      "  for s in l.SubTable:\n"
      "    s = getattr(s, 'ExtSubTable', s)\n"
      "    if getattr(s, 'LookupType', 0) != 4 or g not in s.BaseCoverage.glyphs: continue\n"
      "    r = s.BaseArray.BaseRecord[s.BaseCoverage.glyphs.index(g)]\n"
      "    print(' '.join('%d,%d' % (a.XCoordinate, a.YCoordinate) if a else '-' for a in r.BaseAnchor))\n"
      "    sys.exit(0)\n");
  // The script prints one x,y for each mark class and a dash for an empty anchor, separated by
  // spaces, which is why the output is split there below.
  const QString anchorsBefore = Python(anchorScript, {first, baseCode});
  const QString anchorsAfter = Python(anchorScript, {second, baseCode});
  ASSERT_FALSE(anchorsBefore.startsWith(QStringLiteral("failed"))) << anchorsBefore.toStdString();
  const QString moved = QStringLiteral("%1,%2").arg(oldX + 33).arg(oldY);
  EXPECT_TRUE(anchorsAfter.split(QLatin1Char(' ')).contains(moved)) << (anchorsAfter + " lacks " + moved).toStdString();
  // The moved point must be new: had the base owned such an anchor before, finding it afterwards
  // would prove nothing.
  EXPECT_FALSE(anchorsBefore.split(QLatin1Char(' ')).contains(moved)) << anchorsBefore.toStdString();

  // One undo: the first export's GPOS again.
  H.Manager.PerformUndo();
  const QString third = Export(QStringLiteral("roundtrip_third.ttf"));
  const QString gposScript = QStringLiteral(
      "import sys, hashlib\nfrom fontTools.ttLib import TTFont\n"
      "print(hashlib.sha1(TTFont(sys.argv[1]).reader['GPOS']).hexdigest())\n");
  const QString gposFirst = Python(gposScript, {first});
  // Without this check two runs failing with the same message would count as equal tables.
  EXPECT_FALSE(gposFirst.startsWith(QStringLiteral("failed"))) << gposFirst.toStdString();
  // The hash is taken over the table's bytes as they stand in the file, so the undo has to give
  // the same bytes and not just the same meaning.
  EXPECT_EQ(Python(gposScript, {third}), gposFirst);
  EXPECT_NE(Python(gposScript, {second}), gposFirst);
}
