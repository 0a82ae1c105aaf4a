// The 'CFF ' table object and the whole-table writer.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "importtestsupport.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "geometry/geometry.composites.h"
#include "outline/outlineelements.h"
#include "support/documentedit.h"
#include "tables/opentypeimporter.h"
#include "tables/tablecff.h"

using namespace qm;

namespace {

using qmtest::kPython;
const QString kRegular = QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");

QByteArray HexBytes(const QByteArray& aBytes) { return aBytes.toHex(' '); }

// Returns the table's bytes alone. The three bytes in front mean that an offset taken from the
// stream's position, and not from the table's start, comes out 3 too large, which the layout and
// read-back tests would show.
QByteArray SaveTable(TTableCFF& aTable) {
  TMemoryStream stream;
  stream.WriteBuffer("pad", 3);  // the table's offsets count from its own first byte
  aTable.SaveToStream(stream);
  // Dropping the same three bytes puts the table's first byte at index 0, so the entry's saved
  // offsets can index the result directly.
  return stream.Bytes().mid(3);
}

// A small set written from its entry's own charset and charstrings.
std::unique_ptr<TTableCFF> SmallTable(const QString& aName) {
  auto table = std::make_unique<TTableCFF>(TTag("CFF "));
  TCFFFontEntry* e = table->CFFFont().AddEntry();
  e->Name = aName;
  e->Version = QStringLiteral("1.0");
  e->FullFontName = QStringLiteral("Small Font");
  // The scale 0.001 stands for 1000 units per em.
  e->Matrix2 = {0.001, 0, 0, 0, 0.001, 0, 0, 0, 1};
  // Names and charstrings run in parallel by glyph index, so the loop below has to add exactly
  // four. "A" is one of CFF's standard strings, while the two ".alt" names are not and need places
  // in the String INDEX.
  e->CharSet = {QStringLiteral(".notdef"), QStringLiteral("A"), QStringLiteral("a.alt"), QStringLiteral("b.alt")};
  TCFFCharStringEncoder encoder;
  const QVector<TCFFContour> square{{{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}}};
  // Glyph 0 gets no contours, the other three the same square; all have an advance of 500.
  for (int i = 0; i < 4; ++i) e->CharStrings.Add(encoder.Encode(i == 0 ? QVector<TCFFContour>{} : square, 500));
  e->BlueValues = {-10, 0, 500, 510};
  e->StdVW = 80;
  return table;
}

}  // namespace

TEST(CFFTable, TagCountAndNames) {
  // The constructor refuses a tag other than 'CFF ', so a CFF2 table cannot be built with this
  // class.
  EXPECT_THROW(TTableCFF(TTag("CFF2")), FontException);
  TTableCFF empty(TTag("CFF "));
  EXPECT_EQ(empty.GetGlyphCount(), 0);
  EXPECT_EQ(empty.GetGlyphName(0), QString());
  // With no font entry there is no FontMatrix to derive the size from, and the answer is still
  // 1000.
  EXPECT_EQ(empty.UnitsPerEm(), 1000);
  EXPECT_TRUE(empty.IsEmpty());

  auto table = SmallTable(QStringLiteral("Small"));
  const QByteArray bytes = SaveTable(*table);
  TTableCFF read(TTag("CFF "));
  TMemoryStream stream(bytes);
  read.LoadFromStream(stream);
  ASSERT_EQ(read.GetGlyphCount(), 4);
  EXPECT_EQ(read.GetGlyphName(2), QStringLiteral("a.alt"));
  // Index 4 is one past the last glyph. Both it and -1 give an empty name and no exception.
  EXPECT_EQ(read.GetGlyphName(4), QString());
  EXPECT_EQ(read.GetGlyphName(-1), QString());
  EXPECT_EQ(read.FirstFont()->BlueValues, (QVector<int32_t>{-10, 0, 500, 510}));
  EXPECT_EQ(read.FirstFont()->StdVW, 80);
  const TCFFGlyphOutline outline = read.FirstFont()->GetGlyphOutline(1);
  ASSERT_EQ(outline.Contours.size(), 1);
  // The square comes back with its four corners; no fifth point repeats the first to close it.
  EXPECT_EQ(outline.Contours[0].size(), 4);
}

// Walks through the written bytes in file order: header, Name INDEX, Top DICT INDEX, String INDEX,
// Global Subr INDEX, charset, CharStrings, Private DICT. The fixed positions in the first part
// depend on the font name's length, so another name moves them.
TEST(CFFWriter, LayoutOfAWrittenTable) {
  auto table = SmallTable(QStringLiteral("My Font (Bold)"));
  const QByteArray bytes = SaveTable(*table);
  // Version 1.0, a header of 4 bytes and an offset size of 4. The Name INDEX therefore starts at
  // byte 4.
  EXPECT_EQ(HexBytes(bytes.left(4)), QByteArray("01 00 04 04"));
  // Name INDEX: one item of 10 bytes, "MyFontBold".
  EXPECT_EQ(HexBytes(bytes.mid(4, 5)), QByteArray("00 01 01 01 0b"));
  // The spaces and parentheses of the entry's name are left out. INDEX offsets count from 1, so
  // the end offset 0x0b means 11 - 1 = 10 bytes, at 9 to 18.
  EXPECT_EQ(bytes.mid(9, 10), QByteArray("MyFontBold"));
  // Glyph names first (391, 392), then the Top DICT's strings.
  TCFFFont& set = table->CFFFont();
  // CFF predefines strings 0 to 390, so the first string a font brings itself is 391. "A" takes no
  // number here because it is predefined.
  EXPECT_EQ(set.GetStringBySID(391), QStringLiteral("a.alt"));
  EXPECT_EQ(set.GetStringBySID(392), QStringLiteral("b.alt"));
  EXPECT_EQ(set.GetStringBySID(393), QStringLiteral("1.0"));
  EXPECT_EQ(set.GetStringBySID(394), QStringLiteral("Small Font"));
  // The Global Subr INDEX is empty and sits right after the String INDEX;
  // the charset follows at its offset, after a gap of zero bytes.
  const TCFFTopDictOffsets& o = set.GetItem(0)->SavedOffsets();
  TMemoryStream stream(bytes);
  // 4 header bytes, 5 bytes of INDEX head and 10 of name: the Top DICT INDEX starts at 19. Reading
  // it moves the stream to the String INDEX after it.
  stream.SetPosition(19);
  TCFFIndex topDicts;
  topDicts.LoadFromStream(stream);
  TCFFStringIndex strings;
  strings.LoadFromStream(stream);
  // Two glyph names, the version and the full name.
  EXPECT_EQ(strings.Count(), 4);
  EXPECT_EQ(HexBytes(bytes.mid(int(stream.Position()), 2)), QByteArray("00 00"));
  // An empty INDEX is just its two-byte count, with no offset size and no offsets, so what follows
  // it starts 2 bytes on.
  const int gapStart = int(stream.Position()) + 2;
  // Checked with ASSERT because a negative gap length would make the next comparison meaningless.
  ASSERT_LE(gapStart, o.Charset);
  EXPECT_EQ(bytes.mid(gapStart, int(o.Charset) - gapStart), QByteArray(int(o.Charset) - gapStart, '\0'));
  // Format 0, then one SID each for glyphs 1 to 3: 0x0022 = 34, 0x0187 = 391, 0x0188 = 392. Glyph
  // 0 is implied to be .notdef and has no entry.
  EXPECT_EQ(HexBytes(bytes.mid(int(o.Charset), 7)), QByteArray("00 00 22 01 87 01 88"));  // A is standard SID 34
  // The Private DICT comes last.
  EXPECT_GT(bytes.size(), o.Private);
  EXPECT_LT(o.Charset, o.CharStrings);
  EXPECT_LT(o.CharStrings, o.Private);

  // A table written twice is the same.
  EXPECT_EQ(SaveTable(*table), bytes);
}

// Both sides of the limit: no entry, and one too many. The message is compared too, so an
// exception thrown for another reason does not pass.
TEST(CFFWriter, ExactlyOneFont) {
  for (int entries : {0, 2}) {
    TTableCFF table(TTag("CFF "));
    for (int i = 0; i < entries; ++i) table.CFFFont().AddEntry();
    TMemoryStream stream;
    try {
      table.SaveToStream(stream);
      // Reached when the save did not throw; it reports which entry count got through.
      ADD_FAILURE() << entries;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("OpenType fonts with CFF based outlines require exactly one font!"));
    }
  }
}

TEST(CFFWriter, CantarellWrittenFromTheDocumentPassesTheSanitizerAndFontTools) {
  if (!QFileInfo::exists(kRegular)) GTEST_SKIP() << "fonts-cantarell is not installed";
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(kRegular);

  // What the export fills: names, the FontMatrix and the hinting values of the default master.
  TTableCFF table(TTag("CFF "));
  TCFFFontEntry* e = table.CFFFont().AddEntry();
  TFontMaster* master = font.FontMasters().DefaultMaster();
  // The entry's own CharSet and CharStrings stay empty in this test: with a FontContainer set, the
  // glyph names, widths and outlines are taken from the document.
  e->FontContainer = &font;
  e->Name = QStringLiteral("Cantarell-Regular");
  e->FamilyName = QStringLiteral("Cantarell");
  e->Matrix2 = {0.001, 0, 0, 0, 0.001, 0, 0, 0, 1};
  const TAlignmentBlueResult blue = font.AlignmentMetrics().ExportBlueValues(master);
  e->BlueValues = blue.BlueValues;
  e->OtherBlues = blue.OtherBlues;
  e->BlueScale = font.AlignmentMetrics().BlueScale;
  font.Stems().StandardValue(master, TStemOrientation::soHorizontal, e->StdHW);
  font.Stems().StandardValue(master, TStemOrientation::soVertical, e->StdVW);
  const QByteArray cff = SaveTable(table);
  EXPECT_EQ(HexBytes(cff.left(4)), QByteArray("01 00 04 04"));

  QFile file(kRegular);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<qmtest::SfntTable> tables = qmtest::ReadSfntTables(file.readAll());
  // Just the 'CFF ' data is exchanged. The font's other tables stay as they were, so the new table
  // must keep the glyph count and order they describe.
  for (auto& t : tables)
    if (t.Tag == "CFF ") t.Data = cff;
  QTemporaryDir dir;
  const QString spliced = dir.filePath(QStringLiteral("spliced.otf"));
  {
    // The inner scope closes the file before other processes open it; without that, buffered bytes
    // could still be unwritten.
    QFile out(spliced);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(qmtest::BuildSfnt(tables, 0x4F54544F));
  }
  // A machine without the sanitizer still runs the comparison below, whereas a missing python3
  // marks the test as skipped at that point.
  if (QFileInfo::exists(QStringLiteral("/usr/bin/ots-sanitize"))) {
    QProcess ots;
    ots.start(QStringLiteral("/usr/bin/ots-sanitize"), {spliced, dir.filePath(QStringLiteral("out.otf"))});
    ASSERT_TRUE(ots.waitForFinished(120000));
    EXPECT_EQ(ots.exitCode(), 0) << ots.readAllStandardError().toStdString() << ots.readAllStandardOutput().toStdString();
  }
  if (!QFileInfo::exists(kPython)) GTEST_SKIP() << "no python3";
  QProcess oracle;
  oracle.start(kPython, {qmtest::FixturePath(QStringLiteral("cff/cff_oracle.py")), spliced});
  ASSERT_TRUE(oracle.waitForFinished(300000));
  ASSERT_EQ(oracle.exitCode(), 0) << oracle.readAllStandardError().toStdString();
  const QStringList lines = QString::fromUtf8(oracle.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // One line comes before the glyphs, which is why glyph g is found at lines[g + 1] below.
  ASSERT_EQ(lines.size(), font.Count() + 1);
  // Every mismatch counts, but the first five alone are printed, so a systematic error does not
  // flood the log.
  int differences = 0;
  for (int g = 0; g < font.Count(); ++g) {
    QStringList contours;
    // Builds the expected text for the glyph from the document's default master, in the same form
    // as the oracle's line.
    for (const TOutlineElement* el : font.Items(g)->Layers().DefaultMaster()->Outline().Elements()) {
      // Rounded half to even; a line of length 0 is not written, so an
      // on-curve point equal to the one before it is left out.
      QStringList points;
      // Holds the text of the last point if it was on the curve and is empty after a control
      // point. An on-curve point that coincides with a control is therefore kept.
      QString previous;
      if (const TOutlinePath* path = el->AsPath())
        for (const TTrueTypePoint* p : path->Contour()) {
          // Coordinates are compared in thousandths as whole numbers: 2.5 rounds to 2 and is
          // written as 2000, 3.5 rounds to 4 and becomes 4000.
          const QString point = QStringLiteral("%1,%2,%3")
                                    .arg(int64_t(std::nearbyint(p->Coordinate.X)) * 1000)
                                    .arg(int64_t(std::nearbyint(p->Coordinate.Y)) * 1000)
                                    .arg(p->OnCurve ? 1 : 0);
          if (!(p->OnCurve && point == previous)) points << point;
          previous = p->OnCurve ? point : QString();
        }
      // A contour closes by itself, so a last on-curve point equal to the first would be a line of
      // length 0. The size check keeps a contour of a single point.
      if (points.size() > 1 && points.last() == points.first() && points.last().endsWith(QLatin1String(",1")))
        points.removeLast();
      contours << points.join(QLatin1Char(' '));
    }
    // Field 2 is the name, field 3 the advance, and the outline starts at field 4. The outline
    // contains spaces itself, so its pieces are joined again before comparing.
    const QStringList f = lines[g + 1].split(QLatin1Char(' '));
    const QString expected = contours.isEmpty() ? QStringLiteral("-") : contours.join(QLatin1Char('|'));
    // Glyph 0 is expected as .notdef whatever the document calls it.
    const QString name = g == 0 ? QStringLiteral(".notdef") : font.Items(g)->Name();
    if (f.mid(4).join(QLatin1Char(' ')) != expected || f[2] != name || f[3].toInt() != font.Items(g)->Layers().DefaultMaster()->Metrics().IntValueAW())
      if (++differences <= 5) ADD_FAILURE() << lines[g + 1].toStdString() << "\n" << expected.toStdString();
  }
  EXPECT_EQ(differences, 0);
}

TEST(CFFTable, AccentedEndcharBecomesTwoComponentsOrFailsWhole) {
  // An outline with its own contour plus an accented character, as a Type 1 style endchar with
  // four extra arguments describes it. Code A is the accent, which takes the offset, and code B is
  // the base.
  TCFFGlyphOutline outline;
  outline.Contours = {{{0, 0, true}, {10, 0, true}, {10, 10, true}}};
  outline.IsComposite = true;
  outline.CompositeCharacterCodeA = 194;  // acute
  outline.CompositeCharacterCodeB = 65;   // A
  outline.CompositeCharacterCodeAOffsetX = 40;
  outline.CompositeCharacterCodeAOffsetY = -200;
  TOutlineElements elements(nullptr);
  // The callback turns a character code into a glyph index, with -1 for a code that has no glyph.
  CFFOutlineToElements(outline, [](int32_t aCode) { return aCode == 65 ? 1 : aCode == 194 ? 7 : -1; }, elements);
  // One path and two components. The path comes first, then the base at the origin, then the
  // accent moved by (40, -200).
  ASSERT_EQ(elements.Count(), 3);
  ASSERT_TRUE(elements.Items(0)->AsPath());
  EXPECT_EQ(elements.Items(0)->AsPath()->Contour().BezierCurve(), TBezierCurve::bcCubicCFF);
  const TCompositeMember& base = elements.Items(1)->AsComponent()->Component();
  const TCompositeMember& accent = elements.Items(2)->AsComponent()->Component();
  EXPECT_EQ(base.GlyphIndexOrg, 1);
  EXPECT_EQ(base.offsetX, 0);
  EXPECT_EQ(accent.GlyphIndexOrg, 7);
  EXPECT_EQ(accent.offsetX, 40);
  EXPECT_EQ(accent.offsetY, -200);

  TOutlineElements none(nullptr);
  outline.CompositeCharacterCodeA = 300;
  try {
    // Here the base 65 is still found and the accent alone is missing.
    CFFOutlineToElements(outline, [](int32_t aCode) { return aCode == 65 ? 1 : -1; }, none);
    ADD_FAILURE();
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("CFF - Can't create composite for encodings 300 and 65."));
  }
  // The contour could have been converted, but the failure leaves the target empty, so a caller
  // does not end up with half a glyph.
  EXPECT_EQ(none.Count(), 0);
}

// A document read from TrueType outlines is written with each quadratic
// curve as the cubic of the same shape.
TEST(CFFWriter, QuadraticContoursBecomeCubics) {
  const QByteArray ttf = qmtest::MiniFont({
      {QStringLiteral(".notdef"), 500, {}, {}},
      {QStringLiteral("o"), 600, {{{0, 0, true}, {100, 0, false}, {100, 100, true}, {0, 100, false}}}, {0x6F}},
      // Two controls in a row imply the on-curve point between them; no on-curve point at all
      // starts between the last control and the first.
      {QStringLiteral("s"), 600, {{{0, 0, true}, {60, 0, false}, {120, 60, false}, {120, 120, true}},
                                  {{300, 0, false}, {400, 100, false}, {300, 200, false}, {200, 100, false}}}, {0x73}},
  });
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  TMemoryStream input(ttf);
  importer.ImportFromStream(input);
  ASSERT_EQ(font.Count(), 3);

  // The third glyph loses its name in the document, so the writer has to make one from the index:
  // "glyph2".
  qmtest::Edit(font, [&] { font.Items(2)->SetName(QString()); });  // a charset name is never empty
  TTableCFF table(TTag("CFF "));
  TCFFFontEntry* e = table.CFFFont().AddEntry();
  e->FontContainer = &font;
  e->Name = QStringLiteral("Mini");
  e->Matrix2 = {0.001, 0, 0, 0, 0.001, 0, 0, 0, 1};
  TTableCFF read(TTag("CFF "));
  TMemoryStream bytes(SaveTable(table));
  read.LoadFromStream(bytes);
  ASSERT_EQ(read.GetGlyphCount(), 3);
  EXPECT_EQ(read.GetGlyphName(1), QStringLiteral("o"));
  EXPECT_EQ(read.GetGlyphName(2), QStringLiteral("glyph2"));
  // Text form of an outline: points as "x,y", a star after each control, contours parted by a bar.
  auto text = [](const TCFFGlyphOutline& aOutline) {
    QStringList contours;
    for (const TCFFContour& c : aOutline.Contours) {
      QStringList points;
      for (const TCFFPoint& p : c) points << QStringLiteral("%1,%2%3").arg(p.X).arg(p.Y).arg(p.OnCurve ? "" : "*");
      contours << points.join(QLatin1Char(' '));
    }
    return contours.join(QStringLiteral(" | "));
  };
  // (0,0) to (100,100) over (100,0): controls at 2/3 towards it, rounded.
  EXPECT_EQ(text(read.FirstFont()->GetGlyphOutline(1)),
            QStringLiteral("0,0 67,0* 100,33* 100,100 33,100* 0,67*"));
  // Controls (60,0) and (120,60) imply the on-curve point (90,30). The first cubic's controls lie
  // at 2/3 towards (60,0): (40,0) from the start, (70,10) from (90,30). The second contour starts
  // halfway between (200,100) and (300,0), at (250,50).
  EXPECT_EQ(text(read.FirstFont()->GetGlyphOutline(2)),
            QStringLiteral("0,0 40,0* 70,10* 90,30 110,50* 120,80* 120,120 | "
                           "250,50 283,17* 317,17* 350,50 383,83* 383,117* 350,150 317,183* 283,183* 250,150 "
                           "217,117* 217,83*"));
}

// Charstrings made from the document are written once, where they belong in
// the table, with the INDEX offsets worked out from their total: the table
// must equal the one written from the same charset and charstrings held as
// items, for each offset size the INDEX can take.
TEST(CFFWriter, CharStringsFromTheDocumentEqualTheSameCharStringsHeld) {
  struct TCase {
    int Glyphs;
    int Points;  // per contour, on-curve: a few bytes each
    int OffSize;
  };
  // One offset byte reaches 255, two reach 65535. The last case has 29 glyphs of 900 points,
  // 26,100 points at a few bytes each, which takes the total past 65535 and needs three.
  const TCase cases[] = {{2, 4, 1}, {12, 40, 2}, {30, 900, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.OffSize);
    std::vector<qmtest::MiniGlyph> glyphs{{QStringLiteral(".notdef"), 500, {}, {}}};
    for (int g = 1; g < c.Glyphs; ++g) {
      std::vector<std::tuple<int, int, bool>> contour;
      // A fixed pattern that is the same on each run; the remainders keep x below 900 and y below
      // 700. Glyph 1 starts (11,1), (48,14).
      for (int p = 0; p < c.Points; ++p) contour.emplace_back((p * 37 + g * 11) % 900, (p * p * 13 + g) % 700, true);
      glyphs.push_back({QStringLiteral("g%1").arg(g), 400 + g, {contour}, {0x41 + g}});
    }
    TFontContainer font;
    TOpenTypeImporter importer(font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    TMemoryStream input(qmtest::MiniFont(glyphs));
    importer.ImportFromStream(input);
    ASSERT_EQ(font.Count(), c.Glyphs);

    // Both tables get the same DICT values from here, so the bytes can differ only through the
    // charset and the charstrings.
    auto fill = [](TCFFFontEntry& aEntry) {
      aEntry.Name = QStringLiteral("Offsets");
      aEntry.Version = QStringLiteral("2.5");
      aEntry.FullFontName = QStringLiteral("Offsets Regular");
      aEntry.Matrix2 = {0.001, 0, 0, 0, 0.001, 0, 0, 0, 1};
      aEntry.BlueValues = {-12, 0, 480, 492};
      // Charstrings store a width as its difference from this value: an advance of 401 is held as
      // -19.
      aEntry.NominalWidthX = 420;
    };
    TTableCFF fromDocument(TTag("CFF "));
    TCFFFontEntry* e = fromDocument.CFFFont().AddEntry();
    fill(*e);
    e->FontContainer = &font;
    const QByteArray written = SaveTable(fromDocument);
    // A copy, so the offsets still belong to `written` after the entry is saved again at the end
    // of the loop.
    const TCFFTopDictOffsets o = e->SavedOffsets();
    ASSERT_GT(written.size(), o.CharStrings + 3);
    // An INDEX opens with a two-byte count, and its offset size is the byte after that.
    EXPECT_EQ(qmtest::Be16(written, o.CharStrings), c.Glyphs);
    EXPECT_EQ(uint8_t(written[qsizetype(o.CharStrings + 2)]), c.OffSize);

    TTableCFF read(TTag("CFF "));
    TMemoryStream bytes(written);
    read.LoadFromStream(bytes);
    ASSERT_EQ(read.GetGlyphCount(), c.Glyphs);
    // This table has no FontContainer, so it is written from the charset and charstrings it holds.
    // They come from the first table's bytes, which makes equal output a test of the layout and
    // offsets.
    TTableCFF held(TTag("CFF "));
    TCFFFontEntry* h = held.CFFFont().AddEntry();
    fill(*h);
    h->CharSet = read.FirstFont()->CharSet;
    for (int g = 0; g < read.GetGlyphCount(); ++g) h->CharStrings.Add(read.FirstFont()->CharStrings.Item(g));
    EXPECT_EQ(SaveTable(held), written);
    // Written again, from the same document, the table is the same.
    EXPECT_EQ(SaveTable(fromDocument), written);
  }
}
