// Real fonts open into the document exactly as fontTools reads them:
// glyph count, names, every cmap subtable, the character map, advances and
// outlines with their instructions.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/univarsequences.h"
#include "fontdata/fontglobalmetrics.h"
#include "variations/variations.instances.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "tables/opentypeimporter.h"
#include "tables/importtestsupport.h"
#include "tables/tablecmap.h"
#include "tables/tablehhea.h"
#include "tables/tablehmtx.h"
#include "tables/tablevhea.h"
#include "tables/tablevmtx.h"
#include "support/fontfiles.h"

using namespace qm;

namespace {

using qmtest::kPython;

// The first 16 hex digits of the SHA-1, so 8 of its 20 bytes. Only equality is ever asked of it,
// which means that a text hashed here has to be spelled exactly as the oracle spells it,
// separators and order included.
QString Digest(const QString& aText) {
  return QString::fromLatin1(QCryptographicHash::hash(aText.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// Flattens an outline into one line of text, so that a whole glyph can be compared through one
// digest. An empty outline gives E, a composite gives C with its components, a simple glyph gives
// S with contour ends and points; the last two close with the instruction bytes in hex. An empty
// outline returns before its instructions are looked at.
QString Canonical(TOutlineBase& aOutline) {
  TOutlineElements& list = aOutline.Elements();
  if (list.IsEmpty()) return QStringLiteral("E");
  const QString code = QString::fromLatin1(aOutline.InstructionStream().Bytes().toHex().toUpper());
  QStringList parts;
  // The first element settles which form is written. An element of the other kind further on ends
  // the text as "hybrid", a word that belongs to neither form, so such a glyph shows up as an
  // outline difference.
  if (list.Items(0)->AsComponent()) {
    for (const TOutlineElement* e : list) {
      if (!e->AsComponent()) return QStringLiteral("hybrid");
      const TCompositeMember& m = e->AsComponent()->Component();
      QStringList f{QString::number(m.GlyphIndexOrg)};
      // A component is placed either by an offset or by a pair of matching points. Both take two
      // fields here, so the flag decides which pair of the member is meaningful.
      if (m.AreXYValues)
        f << QString::number(m.offsetX) << QString::number(m.offsetY);
      else
        f << QString::number(m.Match1) << QString::number(m.Match2);
      // Scales are written as whole 2.14 fixed-point numbers, the unit a glyf table stores: 0.5
      // becomes 8192 and 1 becomes 16384. Rounding to that unit keeps floating-point noise out of
      // the digest.
      auto v = [](double x) { return QString::number(std::lround(x * 16384)); };
      // Only as many values are written as the transform needs. Any off-diagonal part gives all
      // four, unequal scales give two, a common scale other than 1 gives one, and the identity
      // gives none. A component scaled by 0.5 both ways therefore adds just 8192.
      if (m.scale01 != 0 || m.scale10 != 0)
        f << v(m.xScale) << v(m.scale01) << v(m.scale10) << v(m.yScale);
      else if (m.xScale != m.yScale)
        f << v(m.xScale) << v(m.yScale);
      else if (m.xScale != 1)
        f << v(m.xScale);
      parts << f.join(QLatin1Char(','));
    }
    return QStringLiteral("C;") + parts.join(QLatin1Char(' ')) + QLatin1Char(';') + code;
  }
  QStringList ends, points;
  int total = 0;
  for (const TOutlineElement* e : list) {
    if (!e->AsPath()) return QStringLiteral("hybrid");
    for (const TTrueTypePoint* p : e->AsPath()->Contour())
      points << QStringLiteral("%1,%2,%3").arg(p->Coordinate.X).arg(p->Coordinate.Y).arg(p->OnCurve ? 1 : 0);
    // The count runs on over the contours, because a contour's end is the index of its last point
    // within the whole glyph. Contours of 3 and 4 points give the ends 2 and 6.
    total += e->AsPath()->Contour().Count();
    ends << QString::number(total - 1);
  }
  return QStringLiteral("S;") + ends.join(QLatin1Char(' ')) + QLatin1Char(';') + points.join(QLatin1Char(' ')) +
         QLatin1Char(';') + code;
}

// What the oracle printed, or an empty list with the reason in aSkip.
QStringList Oracle(const QString& aFont, QString& aSkip) {
  // The wording of the reason matters: CheckFonts searches it for "python3" or "fontTools" to tell
  // a missing tool, which skips the test, from a real failure.
  if (!QFileInfo::exists(kPython)) {
    aSkip = QStringLiteral("no python3");
    return {};
  }
  QProcess process;
  process.start(kPython, {qmtest::FixturePath(QStringLiteral("sfnt_oracle.py")), aFont});
  // The limit is five minutes, given in milliseconds. The wait also answers false when the process
  // could not be started. A process still running at that point is killed when the QProcess goes
  // out of scope.
  if (!process.waitForFinished(300000)) {
    aSkip = QStringLiteral("the oracle did not finish");
    return {};
  }
  if (process.exitCode() != 0) {
    const QByteArray err = process.readAllStandardError();
    // Python's message for a missing module is turned into a reason that leads to a skip. Any
    // other error text is passed on as it came.
    aSkip = err.contains("No module named") ? QStringLiteral("fontTools is not installed") : QString::fromUtf8(err);
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Answers the digest of "code:glyph" pairs and puts their number in aCount. The QMap sorts by
// code, so the order in which the subtable holds its mappings has no effect on the text.
QString MappingsDigest(const TCmapEncodingSubTable& aSubtable, int& aCount) {
  // The first mapping of a code wins, as in the lookups; fontTools leaves
  // out the codes that map to glyph 0, the subtable keeps them.
  QMap<int32_t, int32_t> map;
  QSet<int32_t> seen;
  for (const TCharacterToGlyphIndexMapping& m : aSubtable.CharacterToGlyphIndexMappings().Items())
    if (!seen.contains(m.Character)) {
      // The code is marked as seen before the glyph is tested. With 65 mapped to 0 first and to 36
      // later, 65 stays out altogether; marking only the kept mappings would let the second one
      // in.
      seen.insert(m.Character);
      if (m.GlyphIndex != 0) map.insert(m.Character, m.GlyphIndex);
    }
  QStringList parts;
  for (auto it = map.cbegin(); it != map.cend(); ++it) parts << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
  aCount = int(map.size());
  return Digest(parts.join(QLatin1Char(' ')));
}

// Compares one font; answers the number of differences (the first few are reported).
int CompareFontWithOracle(const QString& aFont, const QStringList& aOracle) {
  TFontContainer font;
  TOpenTypeImporter importer(font);
  // Glyph names are compared with those fontTools reads, so the importer must not put names of its
  // own in their place.
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  try {
    importer.ImportFromFile(aFont);
  } catch (const Exception& e) {
    // A font that does not import counts as one difference. Nothing is left to compare, so the
    // oracle's lines are not looked at.
    ADD_FAILURE() << aFont.toStdString() << ": " << e.Message().toStdString();
    return 1;
  }
  int differences = 0;
  auto differ = [&](const QString& aWhat) {
    // Every difference is counted, but only the first eight are printed, since one wrong table can
    // make thousands of glyphs differ.
    if (++differences <= 8) ADD_FAILURE() << QFileInfo(aFont).fileName().toStdString() << ": " << aWhat.toStdString();
  };
  // The result may be null. Each S line then reports its subtable as missing, and the V line
  // compares an empty list.
  TTableCmap* cmap = importer.GetFontTableCmap();
  // Each line stands by itself: a letter for its kind, then fields parted by single blanks. G is
  // the glyph count, S a cmap subtable, N a name, V the variation sequences, M the character map
  // and g one glyph. A line with another letter is passed over.
  for (const QString& line : aOracle) {
    const QStringList f = line.split(QLatin1Char(' '));
    if (f[0] == QLatin1String("G")) {
      if (font.Count() != f[1].toInt()) differ(QStringLiteral("%1 glyphs, fontTools %2").arg(font.Count()).arg(f[1]));
    } else if (f[0] == QLatin1String("S")) {
      const TCmapEncodingSubTable* subtable = cmap ? cmap->GetCmapEncodingSubTable(f[1].toUShort(), f[2].toUShort()) : nullptr;
      if (!subtable) {
        differ(QStringLiteral("no subtable (%1, %2)").arg(f[1], f[2]));
        continue;
      }
      if (subtable->SubTableFormat() != f[3].toInt()) differ(QStringLiteral("subtable (%1, %2) format").arg(f[1], f[2]));
      // A format 14 subtable holds variation sequences instead of code to glyph mappings. Its
      // contents are compared through the V line.
      if (subtable->SubTableFormat() == 14) continue;
      int count = 0;
      const QString digest = MappingsDigest(*subtable, count);
      if (count != f[4].toInt() || digest != f[5])
        differ(QStringLiteral("subtable (%1, %2): %3 mappings, fontTools %4").arg(f[1], f[2]).arg(count).arg(f[4]));
    } else if (f[0] == QLatin1String("N")) {
      // The imported names are spread over the default instance and the global metrics, so they
      // are gathered here under their name IDs before the comparison.
      const TVarInstance& instance = font.GetDefaultVarInstance();
      const TGlobalMetrics& global = font.GlobalMetrics();
      // Names 1 and 2 are kept apart from 16 and 17 only where they differ.
      const TSingleNameList* family =
          instance.NameFontFamily.DefaultName().isEmpty() ? &global.fFontName : &instance.NameFontFamily;
      const TSingleNameList* subfamily =
          instance.NameFontSubfamily.DefaultName().isEmpty() ? &instance.StyleName : &instance.NameFontSubfamily;
      // An ID outside these six finds no list, because QHash::value answers null for a missing
      // key, and its line is then not compared.
      const QHash<int, const TSingleNameList*> lists = {{1, family},
                                                        {2, subfamily},
                                                        {4, &instance.NameFullFontName},
                                                        {6, &instance.NamePostScript},
                                                        {16, &global.fFontName},
                                                        {17, &instance.StyleName}};
      // Names come as hex of their UTF-8 bytes. A name with blanks, such as "DejaVu Sans", would
      // otherwise be torn apart by the split of the line.
      const QString expected = QString::fromUtf8(QByteArray::fromHex(f[2].toLatin1()));
      const TSingleNameList* list = lists.value(f[1].toInt());
      if (list && list->DefaultName() != expected)
        differ(QStringLiteral("name %1 is %2, fontTools %3").arg(f[1], list->DefaultName(), expected));
    } else if (f[0] == QLatin1String("V")) {
      QStringList items;
      QList<std::tuple<int, int, int>> sorted;
      // Platform 0 with encoding 5 is where a cmap keeps its variation sequences. Any negative
      // glyph index is written as -1, so a sequence without a glyph of its own has one spelling.
      // Sorting by base, selector and glyph makes the text independent of the stored order.
      if (const TCmapEncodingSubTable* uvs = cmap ? cmap->GetCmapEncodingSubTable(0, 5) : nullptr)
        for (const TVariationSequence& s : uvs->UnicodeVariationSequences().Items())
          sorted << std::tuple{s.Base, s.Selector, s.GlyphIndex < 0 ? -1 : s.GlyphIndex};
      std::sort(sorted.begin(), sorted.end());
      for (const auto& [b, s, g] : sorted) items << QStringLiteral("%1:%2:%3").arg(b).arg(s).arg(g);
      if (sorted.size() != f[1].toInt() || Digest(items.join(QLatin1Char(' '))) != f[2])
        differ(QStringLiteral("%1 variation sequences, fontTools %2").arg(sorted.size()).arg(f[1]));
    } else if (f[0] == QLatin1String("M")) {
      // This is the document's own character map, as opposed to the raw subtables of the S lines.
      // Sorted by code point, it is written in the same "code:glyph" form.
      QMap<int64_t, int32_t> map;
      for (const auto& c : font.Characters()) map.insert(c->Codepoint(), c->Glyph()->GlyphIndex());
      QStringList parts;
      for (auto it = map.cbegin(); it != map.cend(); ++it) parts << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
      if (map.size() != f[1].toInt() || Digest(parts.join(QLatin1Char(' '))) != f[2])
        differ(QStringLiteral("%1 characters, fontTools %2").arg(map.size()).arg(f[1]));
    } else if (f[0] == QLatin1String("g")) {
      const int g = f[1].toInt();
      // A wrong glyph count is already reported by the G line. Without this check, glyphs that
      // only fontTools has would be looked up past the end of the font.
      if (g >= font.Count()) continue;
      TGlyphContainer* glyph = font.Items(g);
      TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
      if (!layer) {
        differ(QStringLiteral("glyph %1 has no layer").arg(g));
        continue;
      }
      // The name is the last field and may itself contain blanks, so everything from field 5 on is
      // joined again. A lone "-" stands for a glyph without a name.
      const QString name = f.size() > 5 ? f.mid(5).join(QLatin1Char(' ')) : QString();
      const QString expectedName = name == QLatin1String("-") ? QString() : name;
      if (glyph->Name() != expectedName) differ(QStringLiteral("glyph %1 named %2, fontTools %3").arg(g).arg(glyph->Name(), expectedName));
      if (layer->Metrics().IntValueAW() != f[2].toInt())
        differ(QStringLiteral("glyph %1 advance %2, fontTools %3").arg(g).arg(layer->Metrics().IntValueAW()).arg(f[2]));
      // A "-" in place of the advance height means that there is none to compare.
      if (f[3] != QLatin1String("-") && layer->Metrics().IntValueAH() != f[3].toInt())
        differ(QStringLiteral("glyph %1 advance height %2, fontTools %3").arg(g).arg(layer->Metrics().IntValueAH()).arg(f[3]));
      const QString canonical = Canonical(layer->Outline());
      // The digests decide. The text, cut to 200 characters, is only there to show what was read.
      if (Digest(canonical) != f[4]) differ(QStringLiteral("glyph %1 outline %2").arg(g).arg(canonical.left(200)));
    }
  }
  return differences;
}

// Compares each installed font of the list and skips the test when none is there. The function has
// to return void, because GTEST_SKIP and the fatal assertions leave it with a plain return.
void CheckFonts(const QStringList& aFonts) {
  int checked = 0;
  for (const QString& path : aFonts) {
    if (!QFileInfo::exists(path)) continue;
    QString skip;
    const QStringList oracle = Oracle(path, skip);
    if (oracle.isEmpty()) {
      // Without the tools no font of the list can be compared, so this leaves the whole loop at
      // the first one instead of going on to the next.
      if (skip.contains(QLatin1String("fontTools")) || skip.contains(QLatin1String("python3"))) GTEST_SKIP() << skip.toStdString();
      ADD_FAILURE() << path.toStdString() << ": " << skip.toStdString();
      continue;
    }
    EXPECT_EQ(CompareFontWithOracle(path, oracle), 0) << path.toStdString();
    // Counts the fonts that were compared, those with differences included, so a failing font
    // never turns into a skip.
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "none of the fonts is installed";
}

}  // namespace

// One font per script and outline kind, the largest of each package included.
class RepresentativeFont : public ::testing::TestWithParam<const char*> {};

// The list holds a single path, so a font that is not installed skips its own case and leaves the
// others alone.
TEST_P(RepresentativeFont, OpensAsFontToolsReadsIt) { CheckFonts({QString::fromLatin1(GetParam())}); }

// GoogleTest wants each parameter's name to be unique and made of letters, digits or underscores,
// so two paths added here must not lead to the same name.
INSTANTIATE_TEST_SUITE_P(RealFonts, RepresentativeFont,
                         ::testing::Values(
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSerifTangut-Regular.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSansSignWriting-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationMono-BoldItalic.ttf",
                             "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf",
                             "/usr/share/fonts/truetype/gentiumplus/GentiumBookPlus-BoldItalic.ttf",
                             "/usr/share/fonts/truetype/andika/Andika-Regular.ttf",
                             "/usr/share/fonts/truetype/doulos/DoulosSIL-Regular.ttf",
                             "/usr/share/fonts/truetype/scheherazade/Scheherazade-Regular.ttf",
                             "/usr/share/fonts/truetype/padauk/Padauk-Regular.ttf",
                             "/usr/share/fonts/truetype/abyssinica/AbyssinicaSIL-Regular.ttf",
                             "/usr/share/fonts/truetype/awami/AwamiNastaliq-Regular.ttf",
                             "/usr/share/fonts/truetype/annapurna/AnnapurnaSIL-Regular.ttf"),
                         qmtest::FontFileTestName);

// Every TrueType font installed; run with QM_FONT_SWEEP=1 (it takes minutes).
TEST(RealFonts, FullSweepOfInstalledFonts) {
  // Only an unset or empty variable skips the sweep; any other value, 0 included, runs it.
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  QStringList fonts;
  QDirIterator it(QStringLiteral("/usr/share/fonts/truetype"), {QStringLiteral("*.ttf")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) fonts << it.next();
  // QDirIterator promises no order, so the paths are sorted to make the reports of two runs
  // comparable.
  fonts.sort();
  CheckFonts(fonts);
}

// Every modelled table of a real font, read and written by its table object,
// decodes in fontTools as the font's own table does.
TEST(RealFonts, TableWritersDecodeTheSameInFontTools) {
  if (!QFileInfo::exists(kPython)) GTEST_SKIP() << "no python3";
  // Only these tables are written by their table objects. The others, glyf among them, keep the
  // font's own bytes, so the rewritten loca has to fit the original glyf.
  const QStringList tags = {"head", "hhea", "maxp", "hmtx", "loca", "post", "cmap", "OS/2", "gasp", "vhea", "vmtx", "meta"};
  int checked = 0;
  for (const QString& path : {QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                              QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"),
                              QStringLiteral("/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf")}) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray original = file.readAll();
    TFontContainer font;
    TOpenTypeImporter importer(font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    TMemoryStream stream(original);
    importer.ImportFromStream(stream);
    std::vector<qmtest::SfntTable> tables = qmtest::ReadSfntTables(original);
    if (TTableHmtx* hmtx = importer.GetFontTableHmtx()) {
      // hmtx can only be decoded with the number of long metrics that hhea holds. The count is
      // worked out anew and copied before the loop below saves either table; copied later, the
      // saved hhea could disagree with the saved hmtx.
      hmtx->UpdateNumberOfHMetrics();
      importer.GetFontTableHhea()->NumberOfHMetrics = hmtx->numberOfHMetrics();
    }
    // The same pairing for vertical metrics, for fonts that have them.
    if (TTableVmtx* vmtx = importer.GetFontTableVmtx()) {
      vmtx->UpdateNumberOfVMetrics();
      importer.GetFontTableVhea()->NumOfLongVerMetrics = vmtx->NumOfLongVerMetrics();
    }
    QStringList written;
    for (qmtest::SfntTable& t : tables) {
      const QString tag = QString::fromLatin1(t.Tag);
      if (!tags.contains(tag)) continue;
      TFontTable* table = importer.GetFontTable(TTag(t.Tag.constData()));
      ASSERT_NE(table, nullptr) << tag.toStdString();
      TMemoryStream out;
      table->SaveToStream(out);
      // t refers to the entry in tables, so this replaces the bytes in the list from which the
      // font is built below.
      t.Data = out.Bytes();
      written << tag;
    }
    const QString rewritten = qmtest::OutputPath(QFileInfo(path).completeBaseName() + QStringLiteral(".rewritten.ttf"));
    TMemoryStream(qmtest::BuildSfnt(tables)).SaveToFile(rewritten);
    QProcess process;
    // The oracle gets the original, the rewritten font and then the tags to compare, so tables
    // merely copied are not asked for.
    process.start(kPython, QStringList{qmtest::FixturePath(QStringLiteral("table_roundtrip_oracle.py")), path, rewritten} + written);
    ASSERT_TRUE(process.waitForFinished(300000));
    if (process.exitCode() != 0 && process.readAllStandardError().contains("No module named"))
      GTEST_SKIP() << "fontTools is not installed";
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // One line is expected for each tag, and one more when post is among them: nine written tables
    // with post give ten lines. The count guards against an oracle that stops early, since the
    // loop below checks only the lines that came.
    EXPECT_EQ(lines.size(), written.size() + (written.contains("post") ? 1 : 0));
    for (const QString& line : lines) EXPECT_TRUE(line.startsWith("same ")) << path.toStdString() << ": " << line.left(300).toStdString();
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "none of the fonts is installed";
}
