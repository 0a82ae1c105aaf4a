// A variable font's GPOS and GDEF read into masters and written back: the
// values fontTools' instancer gives at the axis ends and the default stay.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "layout/otlf.gdef.caretlist.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.reader.gdef.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "support/testsupport.h"
#include "tablerwtestsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"

using namespace qm;
using tablerwtest::TTableDocument;

namespace {

using tablerwtest::RunTool;
using TRun = tablerwtest::TToolRun;

QString Python() { return QStringLiteral("/usr/bin/python3"); }
QString VariableOracle() { return qmtest::FixturePath(QStringLiteral("variable_layout_oracle.py")); }

// The fvar axes, then GDEF (with its item variation store) and GPOS as the
// import reads them.
void Load(TTableDocument& aDocument, const QMap<QByteArray, QByteArray>& aTables) {
  // The axes come first because the regions in GDEF's variation store are expressed over them.
  tablerwtest::AddFontAxes(aDocument, aTables.value("fvar"));
  TMemoryStream table(aTables.value("GDEF"));
  aDocument.Font.BeginUpdate();
  TGDEFOpenTypeFeatureSetReader(&aDocument.Set()).LoadFromStream(table);
  aDocument.Font.EndUpdate(false);
  // GPOS is read after GDEF: its variation indices refer to deltas in the store that GDEF holds,
  // so the reverse order would leave them nothing to resolve against.
  tablerwtest::ReadTable(aDocument.Set(), aTables.value("GPOS"), true);
}

struct TVariableTables {
  QByteArray GPOS, GDEF;
};

// As an export does: a store of its own, filled while GPOS and the caret
// list are written, then written into GDEF.
TVariableTables WriteVariable(TTableDocument& aDocument) {
  // Starting from an empty store keeps the result a function of this write alone, which the byte
  // comparison of two round trips relies on.
  aDocument.Font.ItemVariationStore().Clear();
  TVariableTables written;
  written.GPOS = aDocument.Write();
  written.GDEF = aDocument.WriteGDEF();
  return written;
}

QString Save(const QTemporaryDir& aDir, const QString& aName, const QByteArray& aBytes) {
  return tablerwtest::SaveFile(aDir.filePath(aName), aBytes);
}

}  // namespace

TEST(VariableLayout, KernPairsAnchorsAndCaretsKeepTheirValuesAtEveryWeight) {
  // The oracle needs Python with fontTools, and the sanitizer is a separate program, so a machine
  // without them skips the test instead of failing it.
  for (const QString& tool : {Python(), VariableOracle(), QStringLiteral("/usr/bin/ots-sanitize")})
    if (!QFileInfo::exists(tool)) GTEST_SKIP() << "fontTools or ots-sanitize is not available";
  QTemporaryDir dir;
  const QString font = dir.filePath(QStringLiteral("variable.ttf"));
  if (RunTool(Python(), {VariableOracle(), QStringLiteral("make"), font}).ExitCode != 0)
    GTEST_SKIP() << "fontTools cannot build the font";
  const QMap<QByteArray, QByteArray> tables = tablerwtest::ReadFontTables(font);
  TTableDocument doc(tablerwtest::GlyphCountOf(tables));
  Load(doc, tables);

  // The regions' peaks became masters: the default, light (-1) and bold (1).
  TFontMasters& masters = doc.Font.FontMasters();
  // A fatal check, since the search below and the lookups by layer depend on having one master on
  // each side of the default.
  ASSERT_EQ(masters.Count(), 3);
  TFontMaster* light = nullptr;
  TFontMaster* bold = nullptr;
  for (int32_t i = 0; i < masters.Count(); ++i) {
    const TVarTuple& tuple = masters.Items(i)->GetTuple();
    // Tuples are in normalized coordinates, where the default sits at 0. Only the sign is tested,
    // so the default master matches neither line and the order of the masters does not matter.
    if (tuple.Count() == 1 && tuple[0] < 0) light = masters.Items(i);
    if (tuple.Count() == 1 && tuple[0] > 0) bold = masters.Items(i);
  }
  ASSERT_TRUE(light && bold);
  // Walks every pair subtable for the pair whose classes are led by glyphs 1 and 2, the A and V of
  // the oracle's output. The loops do not stop at a hit, so a later match would replace an earlier
  // one.
  const TGPOSPair* av = nullptr;
  for (TAbstractFeatureSetLookup* lookup : doc.Set().Lookups().List())
    for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables().List())
      if (auto* pairs = dynamic_cast<TGPOSPairLookupSub*>(sub))
        for (const TGPOSPair* pair : pairs->Items())
          if (pair->ClassFirst()->PrimaryGlyphIndex() == 1 && pair->ClassSecond()->PrimaryGlyphIndex() == 2) av = pair;
  ASSERT_NE(av, nullptr);
  // Each layer holds the full value of its master, not a delta: light is -80 + 20 = -60 and bold
  // is -80 - 40 = -120.
  EXPECT_EQ(av->LayersFirst().FindByLayer(masters.DefaultMaster())->Value().XAdvance, -80);
  EXPECT_EQ(av->LayersFirst().FindByLayer(light)->Value().XAdvance, -60);
  EXPECT_EQ(av->LayersFirst().FindByLayer(bold)->Value().XAdvance, -120);

  const TVariableTables written = WriteVariable(doc);
  // The caret does not vary: one CaretValue of format 1 at 250, no device table.
  auto u16 = [&](int aAt) {
    // OpenType numbers are big-endian. An offset past the end gives -1, so a truncated table fails
    // one of the checks below instead of being read out of bounds.
    return aAt + 1 < written.GDEF.size() ? (uint8_t(written.GDEF[aAt]) << 8) | uint8_t(written.GDEF[aAt + 1]) : -1;
  };
  // The caret list's offset is at byte 8 of the GDEF header. From there each offset counts from
  // the start of its own table: the list's first ligature offset is at byte 4, after the coverage
  // offset and the count, and that ligature's first caret offset is at byte 2.
  const int carets = u16(8);
  ASSERT_GT(carets, 0);
  ASSERT_EQ(u16(carets + 2), 1) << "ligGlyphCount";
  const int ligGlyph = carets + u16(carets + 4);
  ASSERT_EQ(u16(ligGlyph), 1) << "caretCount";
  // Four bytes are the whole of a format 1 caret: format 0001, then coordinate 00fa, which is 250.
  EXPECT_EQ(written.GDEF.mid(ligGlyph + u16(ligGlyph + 2), 4).toHex(), QByteArray("000100fa"));
  const QString copy = dir.filePath(QStringLiteral("copy.ttf"));
  // Puts the two written tables into a copy of the font, so that outside tools can judge them
  // within a complete file.
  const TRun spliced =
      RunTool(Python(), {qmtest::FixturePath(QStringLiteral("otl_roundtrip.py")), QStringLiteral("splice"), font, copy,
                     QStringLiteral("GPOS=") + Save(dir, QStringLiteral("GPOS.bin"), written.GPOS),
                     QStringLiteral("GDEF=") + Save(dir, QStringLiteral("GDEF.bin"), written.GDEF)});
  ASSERT_EQ(spliced.ExitCode, 0) << spliced.Output.toStdString();
  const TRun sanitized = RunTool(QStringLiteral("/usr/bin/ots-sanitize"), {copy, dir.filePath(QStringLiteral("ots.ttf"))});
  EXPECT_EQ(sanitized.ExitCode, 0) << sanitized.Output.toStdString();
  // The oracle prints the values of the source font and of the copy. Comparing its two outputs
  // leaves this program's own reader out of the judgement.
  const TRun theirs = RunTool(Python(), {VariableOracle(), QStringLiteral("values"), font});
  const TRun ours = RunTool(Python(), {VariableOracle(), QStringLiteral("values"), copy});
  ASSERT_EQ(theirs.ExitCode, 0) << theirs.Output.toStdString();
  ASSERT_EQ(ours.ExitCode, 0) << ours.Output.toStdString();
  EXPECT_EQ(ours.Output.toStdString(), theirs.Output.toStdString());
  // Two empty or equally incomplete outputs would also be equal, so one known line must be
  // present.
  EXPECT_TRUE(theirs.Output.contains(QStringLiteral("wght=900 A V -120"))) << theirs.Output.toStdString();

  // The copy read again writes the same bytes.
  TTableDocument again(tablerwtest::GlyphCountOf(tables));
  // The glyph count of the first font still holds, because the splice was given only GPOS and GDEF
  // to replace.
  Load(again, tablerwtest::ReadFontTables(copy));
  const TVariableTables second = WriteVariable(again);
  EXPECT_TRUE(second.GPOS == written.GPOS) << "GPOS differs after a second round trip";
  EXPECT_TRUE(second.GDEF == written.GDEF) << "GDEF differs after a second round trip";
}
