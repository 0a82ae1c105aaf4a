// The .glyphs writer: a document written and read back through the
// program's reader is the same document (names, code points, outlines,
// component matrices, anchors, hints, kerning, axes, masters, instances);
// the exact forms of the written keys; the export's copy, abort and errors.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/framework/compiler.messages.h"
#include "featurecode/otlf.compiler.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontglobalmetrics.h"
#include "formats/glyphs/glyphs.compiler.h"
#include "formats/glyphs/glyphs.exporter.h"
#include "formats/glyphs/glyphs.writer.h"
#include "geometry/geometry.composites.h"
#include "geometry/outlinecontours.h"
#include "glyphstestsupport.h"
#include "glyphswritersupport.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.values.h"
#include "layout/otlf.lookuptypes.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "outline/pathdecorations.h"
#include "overlap/strokeexpand.types.h"
#include "support/fontdatasuite.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

using qmtest::kFixtures;

// Numbers are spelled by the formatter the writer also uses, so two descriptions agree when the
// values agree in the form the writer gives them.
QString Num(double aValue) { return FormatGlyphsNumber(aValue); }

// Everything the round trip must keep, one line per fact.
QStringList Describe(TFontContainer& aFont) {
  // Two documents are compared by comparing these lists as text. Axes, masters, instances, glyphs,
  // layers, elements and points are listed in index order, so a changed order shows up as a
  // difference just as a changed value does.
  QStringList lines;
  const TGlobalMetrics& g = aFont.GlobalMetrics();
  lines << QStringLiteral("family %1 upm %2 version %3.%4")
               .arg(g.fFontName.DefaultName())
               .arg(g.fUnitsPerEm)
               .arg(g.fFontRevision.Major)
               .arg(g.fFontRevision.Minor);
  for (int a = 0; a < aFont.VariationAxes().Count(); ++a) {
    const TVariationAxis* axis = aFont.VariationAxes().Items(a);
    QStringList maps;
    // A map entry reads as from>to, so an axis value map that sends 400 to 80 adds "400>80".
    for (const TAxisValueMap& map : axis->AxisValueMaps.Values())
      maps << Num(map.fromCoordinate) + QLatin1Char('>') + Num(map.toCoordinate);
    lines << QStringLiteral("axis %1 %2 hidden %3 maps %4")
                 .arg(TagToString(axis->AxisTag), axis->Names.DefaultName())
                 .arg(axis->axisHidden)
                 .arg(maps.join(QLatin1Char(' ')));
  }
  TFontMasters& masters = aFont.FontMasters();
  for (int m = 0; m < masters.Count(); ++m) {
    const TFontMaster* master = masters.Items(m);
    QStringList coordinates;
    for (int i = 0; i < master->Coordinates().Count(); ++i) coordinates << Num(master->Coordinates()[i]);
    const TVariationMetrics& v = master->Metrics();
    // The primary flag and the default flag are printed separately: a file that reads back with
    // the same metrics but another default master still gives another line.
    lines << QStringLiteral("master %1 %2 (%3) primary %4 default %5 asc %6 desc %7 gap %8 win %9 %10 x %11 cap %12 "
                            "italic %13 hhea %14 %15 underline %16 %17")
                 .arg(m)
                 .arg(master->GetName(), coordinates.join(QLatin1Char(',')))
                 .arg(master->IsPrimary())
                 .arg(master == masters.DefaultMaster())
                 .arg(v.TypoAscender)
                 .arg(v.TypoDescender)
                 .arg(v.TypoLineGap)
                 .arg(v.WinAscent)
                 .arg(v.WinDescent)
                 .arg(v.xHeight)
                 .arg(v.CapHeight)
                 .arg(Num(master->MetricsEx().ItalicAngle))
                 .arg(master->MetricsEx().Ascender)
                 .arg(master->MetricsEx().Descender)
                 .arg(v.UnderlineThickness)
                 .arg(v.UnderlinePosition);
  }
  for (int i = 0; i < aFont.VarInstances().Count(); ++i) {
    const TVarInstance* instance = aFont.VarInstances().Items(i);
    QStringList coordinates;
    for (int c = 0; c < instance->Coordinates.Count(); ++c) coordinates << Num(instance->Coordinates[c]);
    lines << QStringLiteral("instance %1 (%2) weight %3 width %4 exported %5 names %6|%7|%8|%9")
                 .arg(instance->StyleName.DefaultName(), coordinates.join(QLatin1Char(',')))
                 .arg(instance->WeightClass)
                 .arg(instance->WidthClass)
                 .arg(instance->Include())
                 .arg(instance->NamePostScript.DefaultName(), instance->NamePostScriptCIDFindfontName.DefaultName(),
                      instance->NameWWSFamily.DefaultName(), instance->NameVersion.DefaultName());
  }
  for (int32_t gi = 0; gi < aFont.Count(); ++gi) {
    TGlyphContainer* glyph = aFont.Items(gi);
    QStringList codes;
    for (int c = 0; c < glyph->CodePoints().Count(); ++c) codes << QString::number(glyph->CodePoints().Items(c));
    // The glyph line starts the block of its layers and anchors, which follow it indented. The
    // code points stand in the order the glyph holds them, in decimal, so U+0041 reads "65".
    lines << QStringLiteral("glyph %1 [%2] export %3").arg(glyph->Name(), codes.join(QLatin1Char(',')))
                 .arg(glyph->ExportOptions().Contains(TGlyphExportOption::eoAll));
    for (const auto& layer : glyph->Layers()) {
      // Only master layers are described. Layers of other kinds are passed over, so a difference
      // in them has to be looked for elsewhere.
      if (!dynamic_cast<TGlyphLayerMaster*>(layer.get())) continue;
      // A layer without a master reference is described as master -1 instead of asking the master
      // list for a null entry.
      const int master = layer->MasterRef() ? masters.IndexOf(layer->MasterRef()) : -1;
      lines << QStringLiteral("  layer %1 width %2").arg(master).arg(layer->Metrics().IntValueAW());
      const TOutlineElements& elements = layer->Outline().Elements();
      for (int e = 0; e < elements.Count(); ++e) {
        if (const TOutlinePath* path = elements.Items(e)->AsPath()) {
          QStringList points;
          const TContour& contour = path->Contour();
          // An on-curve point gets a star and an off-curve point nothing, for example "100,0*
          // 100,55". The contour's kind of end is added after the points: " open" for an open one,
          // nothing for a closed one.
          for (int p = 0; p < contour.Count(); ++p)
            points << Num(contour.Items(p)->Coordinate.X) + QLatin1Char(',') + Num(contour.Items(p)->Coordinate.Y) +
                          (contour.Items(p)->OnCurve ? QStringLiteral("*") : QString());
          lines << QStringLiteral("    path %1%2").arg(points.join(QLatin1Char(' ')), contour.Closed() ? "" : " open");
        } else if (const TOutlineComponent* component = elements.Items(e)->AsComponent()) {
          const TCM m = component->Component().Matrix();
          const auto* base = dynamic_cast<const TGlyphContainer*>(component->Component().Glyph());
          QStringList entries;
          // The matrix entries are compared to hundredths, because the file may say a matrix as
          // angle, scale and position, and putting it together again from those changes the last
          // digits. An entry of 0.8660254 becomes round(86.60254) / 100, or 0.87, on both sides.
          for (int k = 0; k < 6; ++k) entries << QString::number(std::round(m[size_t(k)] * 100) / 100);
          // A component whose base is no glyph container gets an empty name, since the cast above
          // then yields null.
          lines << QStringLiteral("    component %1 [%2] placement %3")
                       .arg(base ? base->Name() : QString(), entries.join(QLatin1Char(',')))
                       .arg(int(component->Component().Placement()));
        }
      }
      const TPathDecorations& decorations = layer->PathDecorations();
      for (int32_t d = 0; d < decorations.Count(); ++d) {
        TContour* contour = nullptr;
        int32_t element = -1, point = -1;
        // A decoration is described by the element and point it resolves to, and not by its node
        // id, so the text can be compared between two documents. One that resolves to no point
        // adds no line.
        if (!TPathDecorations::Resolve(decorations.Items(d), &elements, contour, element, point)) continue;
        lines << QStringLiteral("    hint %1 %2 at %3,%4").arg(int(decorations.Items(d)->DecorationType))
                     .arg(decorations.Items(d)->GlyphName())
                     .arg(element)
                     .arg(point);
      }
    }
    // The pointer starts as null and is checked again after the lookup, so a glyph without anchor
    // sets adds no anchor lines.
    TVarAnchorSetList* sets = nullptr;
    if (aFont.FeatureSet().Anchors().FindByGlyph(glyph, sets) && sets)
      for (const auto& set : *sets)
        for (int m = 0; m < masters.Count(); ++m)
          if (const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().FindByLayer(masters.Items(m)))
            for (int32_t i = 0; i < layer->Anchors().Count(); ++i) {
              TOTGPOSAnchor* anchor = nullptr;
              // The anchor's index is part of the line, which tells the places of a ligature
              // apart. A place without a valid anchor is left out but still counts in the index,
              // so the later ones keep their numbers.
              if (layer->Anchors().ValidAnchor(i, anchor))
                lines << QStringLiteral("  anchor %1%2 %3 master %4 at %5,%6")
                             .arg(set->Mark ? "_" : "", set->AnchorClass->Name())
                             .arg(i)
                             .arg(m)
                             .arg(anchor->XCoord)
                             .arg(anchor->YCoord);
            }
  }
  return lines;
}

// The warnings and errors of the load.
QStringList Load(TFontContainer& aFont, const QString& aPath) {
  // The message handler is set before the font is compiled, since messages come during that call.
  // It keeps warnings and errors only, and the caller decides which of them matter.
  TGlyphsCompiler compiler(&aFont);
  QStringList messages;
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    if (aLevel == TCompilerMessageLevel::cmlWarning || aLevel == TCompilerMessageLevel::cmlError) messages << FormatCompilerMessage(aLevel, aText, aLine, aCol);
  });
  compiler.CompileFont(aPath);
  // An EXPECT and not an ASSERT, because gtest's ASSERT returns without a value and cannot stand
  // in a function that returns one. After a failed load the test therefore goes on with whatever
  // the document holds.
  EXPECT_EQ(compiler.CompileStatus(), TCompileStatus::csSucceeded) << aPath.toStdString();
  return messages;
}

// There are two ways to look at the writer's result. Write goes through the file and suits tests
// of bytes or of reading back; Tree stays in memory and suits tests of single keys.
class GlyphsWriter : public qmtest::FontDataSuite {
 protected:
  // An earlier file of the same name is removed first, so a failed export cannot be hidden by the
  // result of an earlier run.
  QString Write(TFontContainer& aFont, const QString& aName) {
    const QString path = qmtest::TestOutputPath(aName);
    QFile::remove(path);
    TGlyphsDecompiler exporter;
    exporter.ExportToFile(aFont, path);
    return path;
  }
  // The written text of a document, read back into a value tree.
  std::unique_ptr<qmtest::TGlyphsRead> Tree(TFontContainer& aFont) {
    // The writer is given a clone, so whatever it does to a document to prepare the text stays out
    // of the caller's font, which tests go on changing and writing.
    TFontContainer copy;
    copy.CloneFrom(aFont);
    TGlyphsDecompiler exporter;
    // The returned object owns the parser and its tree. Callers take references into
    // Root().Children(), so they have to keep the pointer for as long as they use those.
    auto read = std::make_unique<qmtest::TGlyphsRead>(exporter.GlyphsText(copy));
    read->Parser->ParseTree();
    return read;
  }
};

// The shaping of a few texts in the document's TrueType export: glyph ids,
// advances and offsets, which carry the kerning and the mark attachment.
QStringList Shaped(TFontContainer& aFont, const QString& aName) {
  const QString shaper = qmtest::InstalledTool(QStringLiteral("hb-shape"));
  if (shaper.isEmpty()) return {QStringLiteral("hb-shape is missing")};
  // Both documents are exported with the same default options, so a difference in the shaping
  // comes from the documents.
  TCustomTTFExportOptions options;
  const QString path = qmtest::TestOutputPath(aName + QStringLiteral(".ttf"));
  TOpenTypeExporter(aFont, options).ExportToFile(path);
  QStringList shaped;
  // The order of the texts matters, since the caller picks results by index: 0 is the kerned
  // "AVAV" and 2 is A with a combining acute. The others cover a precomposed Aring between two A,
  // a ligature with a mark, and an Arabic pair.
  for (const QString& text : {QStringLiteral("AVAV"), QStringLiteral("A\u00c5A"), QStringLiteral("A\u0301"),
                              QStringLiteral("\ufb01\u0301"), QStringLiteral("\u0627\u0628")}) {
    QString output;
    // Glyph ids are asked for in place of names, so the result also depends on the glyph order of
    // the exported font.
    qmtest::RunProgram(shaper, {QStringLiteral("--no-glyph-names"), path, text}, &output);
    shaped << text + QStringLiteral(": ") + output.trimmed();
  }
  return shaped;
}

// Each fixture is loaded, written and loaded again, and the two documents are compared by
// description and by shaping. The two .glyphs fixtures are then written a second time and the two
// files compared as text, which also catches keys that neither the description nor the shaping
// covers.
TEST_F(GlyphsWriter, FixturesReadBackToTheSameDocument) {
  for (const char* name : {"noto3.glyphs", "cantarell3.glyphs", "muller"}) {
    SCOPED_TRACE(name);
    // The Müller document comes from a helper that returns its path, while the others are names
    // under the fixtures folder.
    const bool muller = QLatin1String(name) == QLatin1String("muller");
    TFontContainer first;
    Load(first, muller ? qmtest::MullerFixture() : kFixtures + QLatin1String(name));
    const QString path = Write(first, QStringLiteral("roundtrip-") + QLatin1String(name));
    TFontContainer second;
    // Warnings as such are accepted on reading back. Only those that say feature code was not
    // compiled or has a syntax error fail the test, since they mean the writer's code cannot be
    // read.
    for (const QString& message : Load(second, path)) {
      EXPECT_FALSE(message.contains(QStringLiteral("not compiled"))) << message.toStdString();
      EXPECT_FALSE(message.contains(QStringLiteral("Syntax error"))) << message.toStdString();
    }
    // The lines are joined into one string because gtest shows a line by line difference for
    // strings of several lines.
    EXPECT_EQ(Describe(second).join(QLatin1Char('\n')).toStdString(), Describe(first).join(QLatin1Char('\n')).toStdString());
    const QStringList shaped = Shaped(first, QStringLiteral("first-") + QLatin1String(name));
    EXPECT_EQ(Shaped(second, QStringLiteral("second-") + QLatin1String(name)), shaped);
    // In the output of hb-shape the advance follows a plus sign and ends at "|" or, for the last
    // glyph, at "]". Both ends are tried so that 440 is matched as a whole number and not as the
    // start of 4400.
    if (muller) {
      // Kerning both ways and the marks reach the glyphs.
      EXPECT_TRUE(shaped[0].contains(QStringLiteral("+440|")) || shaped[0].contains(QStringLiteral("+440]")))
          << shaped[0].toStdString();
      // hb-shape writes "@x,y" only for a glyph with an offset, so the sign shows that the mark
      // was moved onto its base.
      EXPECT_TRUE(shaped[2].contains(QLatin1Char('@'))) << shaped[2].toStdString();
      continue;
    }
    // Written again, the file is the same but for the ids of helper and smart layers.
    const QString again = Write(second, QStringLiteral("roundtrip2-") + QLatin1String(name));
    // The pattern takes out ids that end in a hyphen and digits, such as "m000-12". A plain master
    // id such as m000 has no hyphen, so it stays and is compared. The replacement is done on both
    // texts, and the class [^;] keeps a match within one entry.
    static const QRegularExpression layerIds(QStringLiteral("layerId = \"?[^;]*-\\d+\"?;"));
    EXPECT_EQ(QString::fromUtf8(qmtest::ReadFile(again)).replace(layerIds, QString()).toStdString(),
              QString::fromUtf8(qmtest::ReadFile(path)).replace(layerIds, QString()).toStdString());
  }
}

// The checks are made on the raw bytes, since a parser would accept other line ends or a byte
// order mark without a difference in the tree.
TEST_F(GlyphsWriter, TheFileIsUtf8WithCrLfAndNoBom) {
  TFontContainer font;
  Load(font, kFixtures + QStringLiteral("marks3.glyphs"));
  // The name is set after loading, so the non-ASCII letter comes from the document and not from
  // the fixture file.
  font.GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Müller"));
  const QByteArray bytes = qmtest::ReadFile(Write(font, QStringLiteral("bytes.glyphs")));
  // Beginning right at the brace excludes a byte order mark, and the version key has to be the
  // first one in the file.
  EXPECT_TRUE(bytes.startsWith("{\r\n.formatVersion = 3;\r\n"));
  EXPECT_TRUE(bytes.endsWith("\r\n}"));
  EXPECT_FALSE(bytes.endsWith("\n}\r\n"));
  // As many line feeds as CR LF pairs means that no line feed stands alone. The next check says
  // the same of carriage returns, so together they leave only whole pairs.
  EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
  EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
  // The letter ü is U+00FC, in UTF-8 the two bytes C3 BC. The escape ends before the "l", which is
  // no hexadecimal digit.
  EXPECT_TRUE(bytes.contains("familyName = \"M\xC3\xBCller\";\r\n"));
}

// One glyph is built that holds the awkward cases, and the document is then written several times:
// once to a file that is read back for the skewed component, once for each date, and once for the
// tree that the remaining checks use.
TEST_F(GlyphsWriter, ExactFormsOfKeys) {
  TFontContainer font;
  Load(font, qmtest::MullerFixture());
  // The minor revision is a fraction of 65536, so 0x8000 is 32768 / 65536 = 0.5, which is expected
  // below as 500 thousandths.
  font.GlobalMetrics().fFontRevision.Minor = 0x8000;
  TFontMaster* master = font.FontMasters().DefaultMaster();
  // An octagon with corners on its points 0 and 3, and components moved by half units.
  font.BeginUpdate();
  TGlyphContainer* glyph = font.AddGlyph();
  glyph->SetName(QStringLiteral("oct"));
  TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(master, false);
  TOutlinePath* path = layer->Outline().Elements().AddPath(TBezierCurve::bcCubicCFF);
  // Point i lies at i times 45 degrees on a circle of radius 100: point 0 at (100, 0), point 2 at
  // (0, 100). All eight are on the curve, so the index of a point is also the index of its corner.
  for (int i = 0; i < 8; ++i)
    path->Contour().AddNewPointDouble(100 * std::cos(i * M_PI / 4), 100 * std::sin(i * M_PI / 4), true);
  for (int point : {0, 3}) {
    TPathDecoration* corner = layer->PathDecorations().Add();
    corner->DecorationType = TPathDecorationType::pdCorner;
    corner->SetGlyphName(QStringLiteral("dot"));
    // The corner is tied to its point by node id, so the points have to be in the contour before
    // the corners are added.
    corner->NodeId = path->Contour().Items(point)->GetNodeId();
  }
  TGlyphContainer* dot = nullptr;
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("dot"), dot));
  // Two positions end in a half, one above an even and one above an odd number, to show which way
  // halves are rounded. The third, 0, selects the mirrored component below.
  for (double x : {10.5, 11.5, 0.0}) {
    TCompositeMember& member = layer->Outline().Elements().AddComponent()->Component();
    member.SetGlyphAndIndex(dot);
    TCM matrix = MatrixIdentity();
    MatrixTranslate(matrix, x, 0);
    // The component at 0 is mirrored in x and not moved, so its file entry should need a scale but
    // no position.
    if (x == 0) MatrixScale(matrix, -1, 1);
    member.SetMatrix(matrix);
    // Only the second component is placed by hand. The first one keeps the placement it was
    // created with, and the two are compared below by their alignment key.
    if (x == 11.5) member.SetPlacement(TMemberPlacement::mpManual);
  }
  TCompositeMember& skewed = layer->Outline().Elements().AddComponent()->Component();
  skewed.SetGlyphAndIndex(dot);
  // The matrix is held row by row, with the offsets at indices 2 and 5: here x' = x + 0.5y + 7 and
  // y' = y - 3. The file wants it by columns, so the entries go out in the order 0, 3, 1, 4, 2, 5.
  TCM skew = MatrixIdentity();
  skew[1] = 0.5;
  skew[2] = 7;
  skew[5] = -3;
  skewed.SetMatrix(skew);
  layer->Outline().Changed();
  font.EndUpdate(true);
  {
    TFontContainer copy;
    copy.CloneFrom(font);
    TGlyphsDecompiler exporter;
    const QString text = exporter.GlyphsText(copy);
    // A skew, which angle and scale cannot say, is kept as the whole matrix
    // (glyphsLib reads it so), and the program reads it back.
    EXPECT_EQ(exporter.Warnings(), QStringList());
    const QString path = qmtest::TestOutputPath(QStringLiteral("skewed.glyphs"));
    // The text is stored as it was produced in memory and loaded from there, so the warnings
    // checked above and the matrix checked below belong to the same output.
    qmtest::WriteFile(path, text.toUtf8());
    TFontContainer back;
    Load(back, path);
    TGlyphContainer* oct = nullptr;
    ASSERT_TRUE(back.GlyphByName(QStringLiteral("oct"), oct));
    const TOutlineElements& elements = oct->Layers().DefaultMaster()->Outline().Elements();
    // Five elements are expected: the octagon, the three components of the loop and the skewed
    // one, which is therefore at index 4. The ASSERTs guard the accesses that follow.
    ASSERT_EQ(elements.Count(), 5);
    ASSERT_TRUE(elements.Items(4)->AsComponent());
    const TCM read = elements.Items(4)->AsComponent()->Component().Matrix();
    // The tolerance is far below the hundredths that the document description rounds to, so a
    // matrix rebuilt from rounded parts would not pass.
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(read[k], skew[k], 1e-9) << k;
  }
  const struct {
    // Seconds since the start of 1904. From there to 2024 are 120 years with 30 leap days, or
    // 43830 days, which times 86400 gives 3786912000; 3600 + 62 more seconds make 01:01:02. Zero,
    // a negative value and one far beyond the usable range are all expected to give the starting
    // date.
    int64_t Created;
    const char* Date;
  } dates[] = {{0, "1904-01-01 00:00:00"}, {-100, "1904-01-01 00:00:00"}, {int64_t(1) << 40, "1904-01-01 00:00:00"},
               {3786912000LL + 3600 + 62, "2024-01-01 01:01:02"}};
  for (const auto& d : dates) {
    font.GlobalMetrics().fCreated = d.Created;
    EXPECT_EQ(Tree(font)->Parser->Root().Children().ValueAsText(QStringLiteral("date")), QLatin1String(d.Date));
  }
  // The tree is kept in a variable because all the references below point into it. It is made
  // after the loop, once the font has its final state.
  auto read = Tree(font);
  const TGlyphsItems& root = read->Parser->Root().Children();
  EXPECT_EQ(root.Items(0)->Key(), QStringLiteral(".formatVersion"));
  EXPECT_EQ(root.ValueAsText(QStringLiteral("versionMinor")), QStringLiteral("500"));
  const TGlyphsItem* glyphs = root.Find(QStringLiteral("glyphs"));
  // The octagon's glyph was added last, so its record is the last one of the list. The name check
  // after it confirms that.
  const TGlyphsItems& record = glyphs->Children().Items(glyphs->Children().Count() - 1)->Children();
  EXPECT_EQ(record.ValueAsText(QStringLiteral("glyphname")), QStringLiteral("oct"));
  const TGlyphsItems& written = record.Find(QStringLiteral("layers"))->Children().Items(0)->Children();
  EXPECT_EQ(written.ValueAsText(QStringLiteral("layerId")), GlyphsMasterId(font.FontMasters().IndexOf(master)));
  const TGlyphsItems& hints = written.Find(QStringLiteral("hints"))->Children();
  ASSERT_EQ(hints.Count(), 2);
  // Reads the first two values of a list in the form "a,b". The item must exist and hold at least
  // two children, so it is used only on keys that are expected to be there.
  const auto pair = [](const TGlyphsItem* aItem) {
    return aItem->Children().Items(0)->RawValue() + QLatin1Char(',') + aItem->Children().Items(1)->RawValue();
  };
  // The file lists the points of a closed contour starting with the document's second one, so the
  // index drops by one and wraps around: of 8 points, 0 becomes (0 + 7) % 8 = 7 and 3 becomes (3 +
  // 7) % 8 = 2. The leading 0 is the index of the shape.
  EXPECT_EQ(pair(hints.Items(0)->Children().Find(QStringLiteral("origin"))), QStringLiteral("0,7"));
  EXPECT_EQ(pair(hints.Items(1)->Children().Find(QStringLiteral("origin"))), QStringLiteral("0,2"));
  const TGlyphsItems& shapes = written.Find(QStringLiteral("shapes"))->Children();
  ASSERT_EQ(shapes.Count(), 5);
  // Halves go to the even neighbour: 10.5 becomes 10 here and 11.5 becomes 12 below. Rounding
  // halves upwards would give 11 for the first.
  EXPECT_EQ(pair(shapes.Items(1)->Children().Find(QStringLiteral("pos"))), QStringLiteral("10,0"));
  EXPECT_FALSE(shapes.Items(1)->Children().Find(QStringLiteral("alignment")));
  EXPECT_EQ(pair(shapes.Items(2)->Children().Find(QStringLiteral("pos"))), QStringLiteral("12,0"));
  EXPECT_EQ(shapes.Items(2)->Children().ValueAsText(QStringLiteral("alignment")), QStringLiteral("-1"));
  // A mirror is written as a negative x scale. Parts that change nothing, here the angle and the
  // position, have no key at all.
  EXPECT_EQ(pair(shapes.Items(3)->Children().Find(QStringLiteral("scale"))), QStringLiteral("-1,1"));
  EXPECT_FALSE(shapes.Items(3)->Children().Find(QStringLiteral("angle")));
  EXPECT_FALSE(shapes.Items(3)->Children().Find(QStringLiteral("pos")));
  // The entries of the skew matrix by columns: 1 and 0, then 0.5 and 1, then the offsets 7 and -3.
  // The position is part of this list, so the loop below expects no separate pos key, nor an angle
  // or a scale.
  EXPECT_EQ(shapes.Items(4)->Children().ValueAsText(QStringLiteral("transform")), QStringLiteral("{1, 0, 0.5, 1, 7, -3}"));
  for (const char* key : {"pos", "angle", "scale"}) EXPECT_FALSE(shapes.Items(4)->Children().Find(QLatin1String(key))) << key;
  // The rotated and scaled ring of Aring keeps angle 30 and scale (2,1).
  bool ring = false;
  for (int g = 0; g < glyphs->Children().Count(); ++g) {
    const TGlyphsItems& keys = glyphs->Children().Items(g)->Children();
    if (keys.ValueAsText(QStringLiteral("glyphname")) != QLatin1String("Aring")) continue;
    const TGlyphsItems& components = keys.Find(QStringLiteral("layers"))->Children().Items(0)->Children().Find(
        QStringLiteral("shapes"))->Children();
    // Shape 0 of Aring is its base letter and shape 1 the ring. The flag set at the end of this
    // block makes the test fail when no glyph of that name is found, as the loop would otherwise
    // finish without checking anything.
    const TGlyphsItems& dotShape = components.Items(1)->Children();
    EXPECT_EQ(dotShape.ValueAsText(QStringLiteral("angle")), QStringLiteral("30"));
    EXPECT_EQ(pair(dotShape.Find(QStringLiteral("scale"))), QStringLiteral("2,1"));
    EXPECT_EQ(pair(dotShape.Find(QStringLiteral("pos"))), QStringLiteral("100,50"));
    ring = true;
  }
  EXPECT_TRUE(ring);
  // Only a feature made from the anchors says it is automatic, and it holds
  // nothing but the marker where a build puts its code; the kerning is in the
  // kern feature.
  for (const char* list : {"features", "classes", "featurePrefixes"}) {
    const TGlyphsItem* item = root.Find(QLatin1String(list));
    // A list the file does not have gives a null item, and the loop condition then ends at once.
    // Of the three only the features are required, by the ASSERT further down.
    for (int i = 0; item && i < item->Children().Count(); ++i) {
      const TGlyphsItems& keys = item->Children().Items(i)->Children();
      if (!keys.Find(QStringLiteral("automatic"))) continue;
      // Reached only for an entry marked automatic, so such an entry among the classes or prefixes
      // fails here.
      EXPECT_STREQ(list, "features");
      EXPECT_EQ(keys.ValueAsText(QStringLiteral("code")), QStringLiteral("# Automatic Code"));
      EXPECT_NE(keys.ValueAsText(QStringLiteral("tag")), QStringLiteral("kern"));
    }
  }
  // The kerning must be in one place: there is no kerning table, and the loop below looks for a
  // positioning rule in the kern feature's code, since the presence of the feature alone would not
  // show that the pairs are in it.
  EXPECT_FALSE(root.Find(QStringLiteral("kerningLTR")));
  bool kern = false;
  const TGlyphsItem* features = root.Find(QStringLiteral("features"));
  ASSERT_TRUE(features);
  for (int i = 0; i < features->Children().Count(); ++i)
    if (features->Children().Items(i)->Children().ValueAsText(QStringLiteral("tag")) == QLatin1String("kern"))
      kern = features->Children().Items(i)->Children().ValueAsText(QStringLiteral("code")).contains(QStringLiteral("pos "));
  EXPECT_TRUE(kern);
}

// A primary master that only some glyphs have layers for (an intermediate
// location of a variable font) is a master of the file all the same: its
// one layer is a master layer, no intermediate, and the glyphs without a
// layer there get the one the program interpolates (the format's builds make
// a font source of each master, and a glyph missing from one stops the
// build of its feature code).
TEST_F(GlyphsWriter, ASparseMasterIsAMasterOfTheFile) {
  TFontContainer font;
  Load(font, qmtest::MullerFixture());
  TFontMasters& masters = font.FontMasters();
  ASSERT_EQ(masters.Count(), 2);
  font.BeginUpdate();
  // The new master starts from the default master's tuple and is then moved to 400 on the axis.
  // Its layer type is left alone, and the ASSERT below confirms that it counts as a primary
  // master, on which the rest depends.
  TFontMaster* mid = masters.AddMaster(masters.DefaultMaster()->GetTuple());
  mid->SetCoordinates(TVarCoordinates{400});
  mid->SetName(QStringLiteral("Mid"));
  ASSERT_TRUE(mid->IsPrimary());
  TGlyphContainer* v = nullptr;
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("V"), v));
  // V is the only glyph that is given a layer for the new master, so the layers that the other
  // glyphs have there in the file must come from the writer.
  TGlyphLayerMaster* midLayer = v->Layers().ForceMaster(mid, false);
  TOutlinePath* line = midLayer->Outline().Elements().AddPath(TBezierCurve::bcCubicCFF);
  line->Contour().AddNewPointDouble(0, 0, true);
  line->Contour().AddNewPointDouble(10, 10, true);
  midLayer->Outline().Changed();
  font.EndUpdate(true);

  qmtest::TGlyphsRead read(QString::fromUtf8(qmtest::ReadFile(Write(font, QStringLiteral("sparse.glyphs")))));
  read.Parser->ParseTree();
  const TGlyphsItems& root = read.Parser->Root().Children();
  const TGlyphsItem* fontMasters = root.Find(QStringLiteral("fontMaster"));
  ASSERT_EQ(fontMasters->Children().Count(), 3);
  EXPECT_EQ(fontMasters->Children().Items(2)->Children().ValueAsText(QStringLiteral("name")), QStringLiteral("Mid"));
  // Ids are "m" and the master's index from 0 in three digits, so the third master is m002.
  EXPECT_EQ(fontMasters->Children().Items(2)->Children().ValueAsText(QStringLiteral("id")), QStringLiteral("m002"));
  const TGlyphsItem* glyphs = root.Find(QStringLiteral("glyphs"));
  int onMid = 0;
  for (int g = 0; g < glyphs->Children().Count(); ++g) {
    const TGlyphsItems& record = glyphs->Children().Items(g)->Children();
    const TGlyphsItems& layers = record.Find(QStringLiteral("layers"))->Children();
    for (int l = 0; l < layers.Count(); ++l) {
      const TGlyphsItems& layer = layers.Items(l)->Children();
      // The default value covers a layer without an id, which then counts as belonging to another
      // master.
      if (layer.ValueAsTextDef(QStringLiteral("layerId"), QString()) != QLatin1String("m002")) continue;
      ++onMid;
      // An intermediate layer would name the master it belongs to and carry its coordinates under
      // attr. Neither may appear on the layer of a real master.
      EXPECT_EQ(layer.Find(QStringLiteral("associatedMasterId")), nullptr);
      EXPECT_EQ(layer.Find(QStringLiteral("attr")), nullptr);
      // V's own drawing there: one open path of two points.
      if (record.ValueAsText(QStringLiteral("glyphname")) == QLatin1String("V")) {
        const TGlyphsItem* shapes = layer.Find(QStringLiteral("shapes"));
        ASSERT_NE(shapes, nullptr);
        EXPECT_EQ(shapes->Children().Count(), 1);
      }
    }
  }
  // With one such layer to a glyph, the count of layers on the new master equals the count of
  // glyphs.
  EXPECT_EQ(onMid, glyphs->Children().Count());
}

// Many small cases share one document: all of them are set up within a single update, the tree is
// written once, and the checks then go through it key by key.
TEST_F(GlyphsWriter, FontAndLayerEdgeCases) {
  // The Müller document with a stylistic set named in English and German.
  QString source = QString::fromUtf8(qmtest::ReadFile(qmtest::MullerFixture()));
  // The feature is put in front of the family name, so it becomes part of the source text and goes
  // through the reader like any other feature. The German label has the lower case language tag
  // whose written form is checked at the end.
  source.replace(QStringLiteral("familyName = "),
                 QStringLiteral("features = (\n{\ncode = \"sub A by V;\";\nlabels = (\n{\nlanguage = dflt;\nvalue = Alt;\n},"
                                "\n{\nlanguage = deu;\nvalue = Alternativ;\n}\n);\ntag = ss03;\n}\n);\nfamilyName = "));
  const QString path = qmtest::TestOutputPath(QStringLiteral("edge-source.glyphs"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(source.toUtf8());
  file.close();
  TFontContainer font;
  Load(font, path);
  TFontMasters& masters = font.FontMasters();
  font.BeginUpdate();
  // A further name is added in the document under language id 1034. The labels expected at the end
  // are only the default and the German one, so it must not appear among them.
  font.FeatureSet().FeatureParams().OTLFFeatureParamStylisticSets().AddNaming(1034, 3, QStringLiteral("Alternativo"));
  TAlignmentMetricDefs& defs = font.AlignmentMetrics().Defs();
  // Three custom metrics that differ in how close they come to a known one: "MIDHEIGHT" is
  // expected as the type midHeight, while "Mid Height", with its space, and "Shoulder" are
  // expected to keep their names.
  for (const char* name : {"MIDHEIGHT", "Mid Height", "Shoulder"})
    defs.AddNew(TAlignmentMetricKind::amkCustom, QString::fromLatin1(name));
  TStemDef* stem = font.Stems().Defs().AddNew(TStemOrientation::soHorizontal, QStringLiteral("H"));
  // The stem gets a value for the first master only. The second master's list must still have an
  // entry, expected as 0, because the values are matched to the stems by position.
  font.Stems().SetValue(stem, masters.Items(0), 80);
  // An instance with nothing but a style name shows what is written when there are no further
  // names: an empty properties list, not an absent one.
  font.VarInstances().AddInstance()->StyleName.SetDefaultName(QStringLiteral("Plain"));
  TFontMaster* mid = masters.AddMaster(masters.DefaultMaster()->GetTuple());
  mid->SetCoordinates(TVarCoordinates{400});
  // The layer type is what sets this case apart from the sparse primary master: an intermediate
  // master gets no entry in the master list, and its layer is written with its coordinates.
  mid->SetLayerType(TLayerType::ltIntermediateMaster);
  mid->SetName(QStringLiteral("Mid"));
  TGlyphContainer* v = nullptr;
  TGlyphContainer* dot = nullptr;
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("V"), v));
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("dot"), dot));
  TGlyphLayerMaster* midLayer = v->Layers().ForceMaster(mid, false);
  TOutlinePath* line = midLayer->Outline().Elements().AddPath(TBezierCurve::bcCubicCFF);
  line->Contour().AddNewPointDouble(0, 0, true);
  line->Contour().AddNewPointDouble(10, 10, true);
  midLayer->Outline().Changed();
  TOutlineElements& dots = dot->Layers().MasterLayerOf(masters.DefaultMaster())->Outline().Elements();
  TOutlinePath* stroked = dots.AddPath(TBezierCurve::bcCubicCFF);
  stroked->Contour().AddNewPointDouble(0, 0, true);
  stroked->Contour().AddNewPointDouble(0, 100, true);
  TStrokeAttrs attrs;
  // Equal width and height are expected as a single strokeWidth key. The second path changes the
  // height to 30, and only then is a strokeHeight key expected.
  attrs.Width = attrs.Height = 20;
  stroked->SetStrokeAttrs(attrs);
  TOutlinePath* styled = dots.AddPath(TBezierCurve::bcCubicCFF);
  styled->Contour().AddNewPointDouble(0, 0, true);
  styled->Contour().AddNewPointDouble(100, 0, true);
  // The same attributes are used again with more of them set, so the width of 20 carries over. The
  // first path keeps the values it was given, as the expected text for it shows.
  attrs.Height = 30;
  attrs.Pos = 1;
  attrs.CapStart = TCapKind::ckRound;
  attrs.Fill = true;
  styled->SetStrokeAttrs(attrs);
  styled->SetMask(true);
  dot->Layers().MasterLayerOf(masters.DefaultMaster())->Outline().Changed();
  font.EndUpdate(true);

  auto read = Tree(font);
  const TGlyphsItems& root = read->Parser->Root().Children();
  // A dictionary as "key=value" pairs in file order; nested values by their count.
  const auto flat = [](const TGlyphsItem* aDict) {
    // Raw values are used, so a quoted or converted value would show. A nested value is reduced to
    // its count, "#1" for one child, which keeps the expected lines short.
    QStringList pairs;
    for (int i = 0; i < aDict->Children().Count(); ++i) {
      const TGlyphsItem* item = aDict->Children().Items(i);
      pairs << item->Key() + QLatin1Char('=') +
                   (item->Children().Count() > 0 ? QStringLiteral("#%1").arg(item->Children().Count()) : item->RawValue());
    }
    return pairs.join(QLatin1Char(' '));
  };
  const TGlyphsItem* metrics = root.Find(QStringLiteral("metrics"));
  QStringList written;
  for (int i = 0; i < metrics->Children().Count(); ++i) written << flat(metrics->Children().Items(i));
  EXPECT_TRUE(written.contains(QStringLiteral("type=midHeight"))) << written.join(" / ").toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("name=Mid Height"))) << written.join(" / ").toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("name=Shoulder"))) << written.join(" / ").toStdString();
  // The italic angle has to come last, after the custom metrics, so those are not simply added at
  // the end of the list.
  EXPECT_EQ(written.last(), QStringLiteral("type=italic angle"));
  EXPECT_EQ(flat(root.Find(QStringLiteral("stems"))->Children().Items(0)), QStringLiteral("horizontal=1 name=H"));
  const TGlyphsItem* fontMasters = root.Find(QStringLiteral("fontMaster"));
  // The font now has three masters, but the intermediate one is not listed.
  ASSERT_EQ(fontMasters->Children().Count(), 2);
  const auto stemValue = [&](int aMaster) {
    return fontMasters->Children().Items(aMaster)->Children().Find(QStringLiteral("stemValues"))->Children().Items(0)->RawValue();
  };
  EXPECT_EQ(stemValue(0), QStringLiteral("80"));
  EXPECT_EQ(stemValue(1), QStringLiteral("0"));
  const TGlyphsItem* instances = root.Find(QStringLiteral("instances"));
  ASSERT_TRUE(instances);
  // The plain instance was added last, so it is the last record, behind any that the fixture
  // brings along.
  const TGlyphsItems& plain = instances->Children().Items(instances->Children().Count() - 1)->Children();
  EXPECT_EQ(plain.ValueAsText(QStringLiteral("name")), QStringLiteral("Plain"));
  ASSERT_TRUE(plain.Find(QStringLiteral("properties")));
  EXPECT_EQ(plain.Find(QStringLiteral("properties"))->Children().Count(), 0);
  const TGlyphsItem* glyphs = root.Find(QStringLiteral("glyphs"));
  QString midWritten, dotShapes;
  for (int g = 0; g < glyphs->Children().Count(); ++g) {
    const TGlyphsItems& record = glyphs->Children().Items(g)->Children();
    const TGlyphsItems& layers = record.Find(QStringLiteral("layers"))->Children();
    if (record.ValueAsText(QStringLiteral("glyphname")) == QLatin1String("V"))
      for (int l = 0; l < layers.Count(); ++l)
        if (layers.Items(l)->Children().ValueAsTextDef(QStringLiteral("layerId"), QString()) == QLatin1String("m002")) {
          midWritten = flat(layers.Items(l));
          // The flattened text shows only that attr has one child, so the coordinate itself is
          // added to it by hand.
          midWritten += QStringLiteral(" coordinates ") +
                        layers.Items(l)->Children().Find(QStringLiteral("attr"))->Children().Find(
                            QStringLiteral("coordinates"))->Children().Items(0)->RawValue();
        }
    if (record.ValueAsText(QStringLiteral("glyphname")) == QLatin1String("dot")) {
      const TGlyphsItems& shapes = layers.Items(0)->Children().Find(QStringLiteral("shapes"))->Children();
      // Shape 0 is the outline the dot already had. Counting from 1 leaves the two paths added
      // above, each of which must have an attr entry for its stroke.
      for (int s = 1; s < shapes.Count(); ++s) dotShapes += flat(shapes.Items(s)->Children().Find(QStringLiteral("attr"))) + " / ";
    }
  }
  // The width is 0 because the new layer was never given one. The layer hangs on m000, the default
  // master, from whose tuple the new master was made.
  EXPECT_EQ(midWritten, QStringLiteral("associatedMasterId=m000 attr=#1 layerId=m002 name=Mid shapes=#1 width=0 coordinates 400"));
  // The first path needs one key only. The second lists each attribute that was set on it, with
  // its keys in alphabetical order and the fill, the mask and the round start cap written as 1.
  EXPECT_EQ(dotShapes, QStringLiteral("strokeWidth=20 / fill=1 lineCapStart=1 mask=1 strokeHeight=30 strokePos=1 strokeWidth=20 / "));
  // The stylistic set's names by the OpenType language tags the format's
  // builds read: "deu" of an older file is written "DEU".
  QString labels;
  const TGlyphsItem* features = root.Find(QStringLiteral("features"));
  for (int f = 0; f < features->Children().Count(); ++f) {
    const TGlyphsItems& feature = features->Children().Items(f)->Children();
    // Other features are passed over, so the text compared below holds the labels of ss03 alone,
    // in the order of the file.
    if (feature.ValueAsText(QStringLiteral("tag")) != QLatin1String("ss03")) continue;
    ASSERT_TRUE(feature.Find(QStringLiteral("labels")));
    for (int l = 0; l < feature.Find(QStringLiteral("labels"))->Children().Count(); ++l)
      labels += flat(feature.Find(QStringLiteral("labels"))->Children().Items(l)) + " / ";
  }
  EXPECT_EQ(labels, QStringLiteral("language=dflt value=Alt / language=DEU value=Alternativ / "));
}

// A value that differs by master is a number token, each master of the file
// holding its own value of it, as the format's builds expand the code per
// master (they know no named locations); values that do not differ stay
// plain numbers, and the file then lists no numbers.
TEST_F(GlyphsWriter, ValuesThatDifferByMasterAreNumberTokens) {
  // Joins the code of prefixes and features, since a value may be used in either. A list that the
  // file does not have adds nothing.
  const auto code = [](const TGlyphsItems& aRoot) {
    QString all;
    for (const char* key : {"featurePrefixes", "features"}) {
      const TGlyphsItem* list = aRoot.Find(QLatin1String(key));
      for (int i = 0; list && i < list->Children().Count(); ++i)
        all += list->Children().Items(i)->Children().ValueAsText(QStringLiteral("code")) + QStringLiteral("\n");
    }
    return all;
  };
  // The flag goes to the fixture: with true both masters have the same layout values, with false
  // they differ. The first round shows that tokens are not written without need, the second that
  // they are written where needed.
  for (bool same : {true, false}) {
    SCOPED_TRACE(same ? "same layout" : "layout by master");
    TFontContainer font;
    Load(font, qmtest::MullerFixture(same));
    TFontContainer copy;
    copy.CloneFrom(font);
    TGlyphsDecompiler exporter;
    qmtest::TGlyphsRead read(exporter.GlyphsText(copy));
    read.Parser->ParseTree();
    const TGlyphsItems& root = read.Parser->Root().Children();
    const QString text = code(root);
    // Named locations must not appear in the code, nor a placeholder for a value that could not be
    // spelled out.
    EXPECT_FALSE(text.contains(QStringLiteral("locationDef"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("UNKNOWN"))) << text.toStdString();
    EXPECT_EQ(exporter.Warnings(), QStringList());
    const TGlyphsItem* numbers = root.Find(QStringLiteral("numbers"));
    if (same) {
      // The key itself must be absent, not just empty, and no "$" may be left in the code that
      // would refer to it.
      EXPECT_EQ(numbers, nullptr);
      EXPECT_FALSE(text.contains(QLatin1Char('$'))) << text.toStdString();
      continue;
    }
    ASSERT_NE(numbers, nullptr);
    // The pair that kerns -60 at the regular master and -82 at the bold one.
    int token = -1;
    // The loop ends with the first number that has both expected values, so the check for a use in
    // the code covers the numbers up to and including that one.
    for (int i = 0; i < numbers->Children().Count() && token < 0; ++i) {
      const QString name = numbers->Children().Items(i)->Children().ValueAsText(QStringLiteral("name"));
      const TGlyphsItems& masters = root.Find(QStringLiteral("fontMaster"))->Children();
      const auto valueAt = [&](int aMaster) {
        // A number's name and its values are stored apart and linked by position only: entry i of
        // the numbers belongs to entry i of each master's numberValues.
        return masters.Items(aMaster)->Children().Find(QStringLiteral("numberValues"))->Children().Items(i)->Value();
      };
      // Both masters are compared for the same number. Values that landed on the wrong master, -82
      // at the first and -60 at the second, would not count as found.
      if (valueAt(0) == QLatin1String("-60") && valueAt(1) == QLatin1String("-82")) token = i;
      EXPECT_TRUE(text.contains(QLatin1Char('$') + name)) << name.toStdString();
    }
    EXPECT_GE(token, 0) << text.toStdString();
  }
}

// The pair kerning of a document, glyph by glyph and per master by name:
// where the values of a master are lost or land on another master, the
// lines differ (a class pair and its glyph pairs read alike).
QStringList KerningByMaster(TFontContainer& aFont) {
  QStringList lines;
  TFontMasters& masters = aFont.FontMasters();
  // The count of masters is a line of its own, so a master made by mistake while reading shows
  // even if it has no kerning.
  lines << QStringLiteral("masters %1").arg(masters.Count());
  for (TAbstractFeatureSetLookup* lookup : aFont.FeatureSet().Lookups()) {
    // Only pair lookups get past this point, which is what the unchecked cast of their subtables
    // below relies on.
    if (lookup->GetInternalLookupType() != lookuptype::PairAdjustment) continue;
    for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables())
      for (const TGPOSPair* pair : static_cast<TGPOSPairLookupSub*>(sub)->Items()) {
        QString values;
        for (int32_t m = 0; m < masters.Count(); ++m) {
          const TGPOSValueLayerMasterPrimary* layer = pair->LayersFirst().FindByLayer(masters.Items(m));
          // A dash stands for a pair without a value layer for that master, so it is told apart
          // from a value of 0.
          values += QStringLiteral(" %1=%2").arg(masters.Items(m)->Name(),
                                                layer ? QString::number(layer->Value().XAdvance) : QStringLiteral("-"));
        }
        // Classes are expanded into glyph pairs: a class of two glyphs against one of three gives
        // six lines with the same values. How the pairs are grouped into classes may therefore
        // change without a difference.
        for (TGlyphContainer* first : AsGlyphContainers(pair->ClassFirst()->Glyphs()))
          for (TGlyphContainer* second : AsGlyphContainers(pair->ClassSecond()->Glyphs()))
            lines << first->Name() + QLatin1Char(' ') + second->Name() + values;
      }
  }
  // Sorted, so that the order of lookups, subtables and pairs has no effect on the comparison.
  lines.sort();
  return lines;
}

// Kerning that differs by master is written with the masters' named
// locations; read back, every master keeps its own values and no master
// is made for a location.
TEST_F(GlyphsWriter, KerningByMasterSurvivesTheRoundTrip) {
  TFontContainer first;
  Load(first, qmtest::MullerFixture(false));
  const QStringList kerning = KerningByMaster(first);
  // The line with the count of masters is there in any case, so more than one line means that the
  // source really has kerning.
  ASSERT_GT(kerning.size(), 1);
  // Makes sure before the round trip that the source has a value of its own for the bold master.
  // Without it a loss of the values by master could go unnoticed.
  ASSERT_TRUE(kerning.join(QLatin1Char('\n')).contains(QStringLiteral("Bold&Wide=-82")))
      << kerning.join(QLatin1Char('\n')).toStdString();
  const QString path = Write(first, QStringLiteral("kerning-by-master.glyphs"));
  TFontContainer second;
  for (const QString& message : Load(second, path)) {
    EXPECT_FALSE(message.contains(QStringLiteral("not compiled"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Syntax error"))) << message.toStdString();
  }
  // The master names are part of each line, so both a value moved to another master and a renamed
  // master would differ here.
  EXPECT_EQ(KerningByMaster(second).join(QLatin1Char('\n')).toStdString(), kerning.join(QLatin1Char('\n')).toStdString());
}

// The conversion of single metric expressions is checked on its own, with a table and no font. The
// anchor names are then checked on a written document.
TEST_F(GlyphsWriter, AnchorNamesAndMetricKeys) {
  const struct {
    const char* Expression;
    // As the table shows, 0 is the left side, 1 the right and 2 the width. Side 4 is the one
    // opposite to tsb.
    int Side;
    // The own side of another glyph gives "=a" and the opposite side "=|o", while empty brackets
    // mean the glyph itself, here g. An empty key means that the expression has no form in the
    // file, such as a width used for a side or an unknown function. What follows the bracket is
    // kept: "lsb(a)+10" becomes "=a+10".
    const char* Key;
  } keys[] = {{"lsb(a)+10", 0, "=a+10"}, {"rsb(o)", 0, "=|o"}, {"lsb()", 0, "=g"}, {"width(a)", 0, ""},
              {"=a", 0, "=a"},          {"base(x)", 1, ""},   {"lsb(n)", 1, "=|n"}, {"aw(m)", 2, "=m"},
              {"rsb(m)", 2, ""},        {"tsb(t)", 4, "=|t"}, {"", 3, ""},         {" LSB ( a ) * 2", 0, "=a* 2"}};
  for (const auto& k : keys)
    EXPECT_EQ(GlyphsMetricKey(QString::fromLatin1(k.Expression), k.Side, QStringLiteral("g")), QLatin1String(k.Key))
        << k.Expression << " " << k.Side;
  TFontContainer font;
  Load(font, kFixtures + QStringLiteral("marks3.glyphs"));
  auto read = Tree(font);
  const TGlyphsItem* glyphs = read->Parser->Root().Children().Find(QStringLiteral("glyphs"));
  QStringList names;
  for (int g = 0; g < glyphs->Children().Count(); ++g) {
    const TGlyphsItems& record = glyphs->Children().Items(g)->Children();
    // Only the first layer of a glyph is read, so each anchor is listed once and not once for each
    // master.
    const TGlyphsItems& layer = record.Find(QStringLiteral("layers"))->Children().Items(0)->Children();
    // A layer without anchors has no such key, so those glyphs add nothing to the list.
    if (const TGlyphsItem* anchors = layer.Find(QStringLiteral("anchors")))
      for (int a = 0; a < anchors->Children().Count(); ++a)
        names << record.ValueAsText(QStringLiteral("glyphname")) + QLatin1Char(':') +
                     anchors->Children().Items(a)->Children().ValueAsText(QStringLiteral("name"));
  }
  // Aring, A and a ring, has the top of its A.
  EXPECT_EQ(names, (QStringList{"A:top", "acutecomb:_top", "f_i:top_1", "f_i:top_2", "Aring:top"}));
}

// glyphsLib builds the glyph classes of the build from the category, which
// it guesses from the name where the file says none: a mark or ligature says
// so, whatever its name, and a base is left to its anchors.
TEST_F(GlyphsWriter, MarksAndLigaturesSayTheirCategory) {
  TFontContainer font;
  Load(font, kFixtures + QStringLiteral("marks3.glyphs"));
  TGlyphContainer* v = nullptr;
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("V"), v));
  font.BeginUpdate();
  v->SetName(QStringLiteral("fathacomb_shaddacomb"));  // a ligature of marks by its name
  // The type is set to mark while the name would suggest a ligature, so the result shows which of
  // the two decides.
  v->SetOTType(TGlyphOpenTypeType::gotMark);
  font.EndUpdate(true);
  auto read = Tree(font);
  const TGlyphsItem* glyphs = read->Parser->Root().Children().Find(QStringLiteral("glyphs"));
  QMap<QString, QString> categories;
  for (int g = 0; g < glyphs->Children().Count(); ++g) {
    const TGlyphsItems& record = glyphs->Children().Items(g)->Children();
    // A dash stands for an absent key, so "-/Ligature" means that the subcategory is written
    // without a category and "-/-" that neither is there.
    categories[record.ValueAsText(QStringLiteral("glyphname"))] =
        record.ValueAsTextDef(QStringLiteral("category"), QStringLiteral("-")) + QLatin1Char('/') +
        record.ValueAsTextDef(QStringLiteral("subCategory"), QStringLiteral("-"));
  }
  const struct {
    const char* Glyph;
    const char* Category;
  } cases[] = {{"acutecomb", "Mark/Nonspacing"}, {"fathacomb_shaddacomb", "Mark/Nonspacing"}, {"f_i", "-/Ligature"},
               {"A", "-/-"}, {"Aring", "-/-"}};
  // QMap's value() gives an empty string for a glyph that is not in the file. That equals none of
  // the expected texts, so a lost glyph fails as well.
  for (const auto& c : cases) EXPECT_EQ(categories.value(QLatin1String(c.Glyph)), QLatin1String(c.Category)) << c.Glyph;
}

// Three names test three outcomes: characters that are dropped in the file, and two that are kept
// but force the name into quotes. The change of the first must stay in the file.
TEST_F(GlyphsWriter, TheDocumentKeepsItsNamesAndTheCopyWritesValidOnes) {
  TFontContainer font;
  Load(font, kFixtures + QStringLiteral("marks3.glyphs"));
  font.BeginUpdate();
  font.Items(0)->SetName(QStringLiteral("A (old)"));
  font.Items(1)->SetName(QStringLiteral("a+b"));
  font.Items(2)->SetName(QStringLiteral("a|b"));
  font.EndUpdate(true);
  const QString path = Write(font, QStringLiteral("names.glyphs"));
  // Checked after the export, because the shorter name belongs to the written copy only.
  EXPECT_EQ(font.Items(0)->Name(), QStringLiteral("A (old)"));
  const QString text = QString::fromUtf8(qmtest::ReadFile(path));
  // The space and both brackets are dropped, so "A (old)" is written as Aold, which needs no
  // quotes.
  EXPECT_TRUE(text.contains(QStringLiteral("glyphname = Aold;"))) << text.left(400).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("glyphname = \"a+b\";")));
  EXPECT_TRUE(text.contains(QStringLiteral("glyphname = \"a|b\";")));
  TFontContainer back;
  Load(back, path);
  // The quoted names come back whole, so the plus sign and the bar are not taken apart by the
  // reader.
  EXPECT_EQ(back.Items(1)->Name(), QStringLiteral("a+b"));
  EXPECT_EQ(back.Items(2)->Name(), QStringLiteral("a|b"));
}

// A lookup without rules in a feature is left out of the written feature
// code (a compiler of the file would refuse an empty lookup block), and the
// open document keeps it. Written through the thread the font manager runs.
TEST_F(GlyphsWriter, AnEmptyLookupIsLeftOutOfTheFileAndKeptInTheDocument) {
  TFontContainer font;
  Load(font, kFixtures + QStringLiteral("marks3.glyphs"));
  font.BeginUpdate();
  TAbstractFeatureSetLookup* empty = font.FeatureSet().AddLookup(1);
  empty->SetName(QStringLiteral("NothingHere"));
  // The lookup has a subtable but no rules in it, so leaving it out cannot depend on the count of
  // subtables alone.
  empty->AddSubTable(QStringLiteral("NothingHere subtable"));
  // Attaching the lookup to a feature makes it part of what the feature code would normally spell
  // out.
  font.FeatureSet().AddLookupToFeature(FeatureTag("ss05"), empty);
  font.EndUpdate(true);
  // Counted after the empty lookup was added, so the document must still have this number after
  // the export, and the file read back one less.
  const int32_t lookups = font.FeatureSet().Lookups().Count();
  const QString path = qmtest::TestOutputPath(QStringLiteral("emptylookup.glyphs"));
  QFile::remove(path);
  qmtest::TRecordingUIService ui;
  TGlyphsExportThread thread(font, nullptr, path);
  ASSERT_TRUE(ui.RunWithProgress(thread, QStringLiteral("Exporting")).IsSuccess());
  const QString text = QString::fromUtf8(qmtest::ReadFile(path));
  EXPECT_TRUE(text.contains(QStringLiteral("features = ("))) << text.left(400).toStdString();
  // The subtable's name contains the same word, so neither of the two may be in the file.
  EXPECT_FALSE(text.contains(QStringLiteral("NothingHere")));
  EXPECT_EQ(font.FeatureSet().Lookups().Count(), lookups);
  // The count alone could match with another lookup in its place, so the lookup itself is looked
  // up too.
  EXPECT_GE(font.FeatureSet().Lookups().IndexOf(empty), 0);
  TFontContainer back;
  Load(back, path);
  EXPECT_EQ(back.FeatureSet().Lookups().Count(), lookups - 1);
}

// A glyph name the feature code cannot spell is kept, and the export says
// which glyph a compiler of the file will refuse.
TEST_F(GlyphsWriter, TheExportNamesAGlyphItsFeatureCodeCannotSpell) {
  TFontContainer font;
  Load(font, kFixtures + QStringLiteral("marks3.glyphs"));
  TGlyphContainer* glyph = nullptr;
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("V"), glyph));
  font.BeginUpdate();
  // In a feature file "#" starts a comment, so the rest of the name would be lost there. The
  // file's own glyph list can hold the name in quotes.
  glyph->SetName(QStringLiteral("V#1"));
  font.EndUpdate(true);
  const QString path = qmtest::TestOutputPath(QStringLiteral("unspelt.glyphs"));
  TGlyphsDecompiler exporter;
  exporter.ExportToFile(font, path);
  EXPECT_TRUE(QString::fromUtf8(qmtest::ReadFile(path)).contains(QStringLiteral("glyphname = \"V#1\";")));
  // The warning comes next to a finished export: the file is written with the name unchanged, and
  // the message tells the user which glyph it concerns.
  EXPECT_TRUE(exporter.Warnings().join(QLatin1Char('\n')).contains(
      QStringLiteral("Glyph \"V#1\" has a name a feature file cannot spell")))
      << exporter.Warnings().join(QLatin1Char('\n')).toStdString();
}

// A variation as a bracket layer: its condition, the glyph it swaps and the
// alternate's outline by master.
QStringList Brackets(TFontContainer& aFont) {
  QStringList lines;
  const TOpenTypeFeatureVariationList& variations = aFont.FeatureSet().Variations();
  for (int32_t v = 0; v < variations.Count(); ++v) {
    const TOpenTypeFeatureVariation* variation = variations.Items(v);
    for (int32_t c = 0; c < variation->Conditions().Count(); ++c) {
      const TVarCondition* condition = variation->Conditions().Items(c);
      lines << QStringLiteral("condition %1 %2..%3").arg(TagToString(condition->Axis->AxisTag))
                   .arg(condition->MinValue).arg(condition->MaxValue);
    }
    for (const auto& substitution : variation->Substitutions()) {
      lines << QStringLiteral("from %1").arg(substitution->FeatureFrom->Tag().ToWideString());
      // Only simple substitutions are listed, others being skipped by the cast. Of each rule the
      // first glyph of the first input and output position is taken, which is enough for one glyph
      // replaced by one other.
      for (TAbstractFeatureSetLookup* lookup : substitution->FeatureTo->Lookups().List())
        for (int32_t s = 0; s < lookup->SubTables().Count(); ++s)
          if (auto* sub = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(lookup->SubTables().Items(s)))
            for (int32_t i = 0; i < sub->Items().Count(); ++i)
              lines << QStringLiteral("sub %1 by %2")
                           .arg(AsGlyphContainer(sub->Items().Items(i)->Input().First()->Glyphs().Items(0))->Name(),
                                AsGlyphContainer(sub->Items().Items(i)->Output().First()->Glyphs().Items(0))->Name());
    }
  }
  return lines;
}

// The fixture's bracket layer on V (from 400 on the weight axis) is written
// back as bracket layers, its glyph made from them again, so the file reads
// back to the same variation and a second round trip changes nothing. A
// range the format's builds cannot read from a bracket (two-sided) is named
// in the export's messages instead.
TEST_F(GlyphsWriter, FeatureVariationsComeBackAsBracketLayers) {
  const QString sourcePath = qmtest::BracketFixture();
  TFontContainer first;
  Load(first, sourcePath);
  // The source gives only the lower limit of 400, and the loaded condition runs up to 700. This
  // state is the base for both round trips below.
  ASSERT_EQ(Brackets(first), (QStringList{QStringLiteral("condition wght 400..700"), QStringLiteral("from rvrn"),
                                           QStringLiteral("sub V by V.BRACKET")}));
  TGlyphsDecompiler exporter;
  const QString path = qmtest::TestOutputPath(QStringLiteral("brackets.glyphs"));
  exporter.ExportToFile(first, path);
  EXPECT_EQ(exporter.Warnings(), QStringList());
  const QString text = QString::fromUtf8(qmtest::ReadFile(path));
  // The alternate glyph must not be a glyph of its own in the file, as its outlines are held by
  // the bracket layers and the reader makes the glyph again from them.
  EXPECT_FALSE(text.contains(QStringLiteral("glyphname = V.BRACKET;"))) << text.toStdString();
  // The rule is expected twice, once for each bracket layer. It has a lower limit only: the upper
  // one of 700 that the document holds is not written.
  EXPECT_EQ(text.count(QStringLiteral("axisRules = (\r\n{\r\nmin = 400;\r\n}\r\n);")), 2) << text.toStdString();
  // The substitution is expressed by the bracket layers alone. If it were also in the feature code
  // it would be there twice after reading.
  EXPECT_FALSE(text.contains(QStringLiteral("sub V by"))) << text.toStdString();
  TFontContainer second;
  for (const QString& message : Load(second, path))
    EXPECT_FALSE(message.contains(QStringLiteral("V.BRACKET")) || message.contains(QStringLiteral("empty")))
        << message.toStdString();
  EXPECT_EQ(Brackets(second), Brackets(first));
  TGlyphContainer* alternate = nullptr;
  ASSERT_TRUE(second.GlyphByName(QStringLiteral("V.BRACKET"), alternate));
  // The alternate made again from the file needs a layer for the second master too, not only for
  // the default one.
  EXPECT_NE(alternate->Layers().FindByMaster(second.FontMasters().Items(1)), nullptr);
  const QString again = Write(second, QStringLiteral("brackets-again.glyphs"));
  TFontContainer third;
  Load(third, again);
  EXPECT_EQ(Describe(third).join(QLatin1Char('\n')).toStdString(), Describe(second).join(QLatin1Char('\n')).toStdString());
  // Compared with the first document and not just the second, so a small change at each step could
  // not add up unseen.
  EXPECT_EQ(Brackets(third), Brackets(first));

  QString twoSided = QString::fromUtf8(qmtest::ReadFile(sourcePath));
  // Adds an upper limit below the end of the axis, which makes the range 400 to 600 closed on both
  // sides.
  twoSided.replace(QStringLiteral("min = 400;"), QStringLiteral("min = 400;\nmax = 600;"));
  const QString twoSidedPath = qmtest::TestOutputPath(QStringLiteral("two-sided.glyphs"));
  qmtest::WriteFile(twoSidedPath, twoSided.toUtf8());
  TFontContainer ranged;
  Load(ranged, twoSidedPath);
  // The variation must have been loaded, or the warning expected below would have nothing to be
  // about.
  ASSERT_EQ(ranged.FeatureSet().Variations().Count(), 1);
  exporter.ExportToFile(ranged, qmtest::TestOutputPath(QStringLiteral("two-sided-out.glyphs")));
  // The exporter is the one used above, and the list must hold this one message only. It names the
  // count of variations and the feature, so the user can tell what the file lacks.
  EXPECT_EQ(exporter.Warnings(),
            QStringList{QStringLiteral("Feature variations left out (1, feature \"rvrn\"): the file holds alternate "
                                       "glyphs by location only as bracket layers on the first axis.")});
}

// Three outcomes of an export in turn: cancelled, finished and failed. The cancelled and the
// finished run use the same path, so the second also shows that the first left nothing behind that
// blocks it.
TEST_F(GlyphsWriter, AbortAndErrors) {
  TFontContainer font;
  Load(font, kFixtures + QStringLiteral("marks3.glyphs"));
  // Cancelled while it works: no file, and the thread ends cancelled.
  const QString path = qmtest::TestOutputPath(QStringLiteral("aborted.glyphs"));
  QFile::remove(path);
  qmtest::TRecordingUIService ui;
  {
    TGlyphsExportThread thread(font, nullptr, path);
    // The capture copies the handler that was set before the assignment replaces it. Were it taken
    // by reference, the new handler would call itself without end.
    thread.Exporter().OnProgress = [&, forward = thread.Exporter().OnProgress](const QString& aText, int32_t aPercent) {
      forward(aText, aPercent);
      // The abort is asked for from within the first progress report, so it comes for certain
      // while the export is running, without any waiting or timing.
      thread.Abort();
    };
    EXPECT_EQ(ui.RunWithProgress(thread, QStringLiteral("Exporting")).fResult, TActionResult::arCancelled);
  }
  EXPECT_FALSE(QFileInfo::exists(path));
  {
    // A new thread is made for the second run, with its own progress handler, so nothing asks it
    // to stop.
    TGlyphsExportThread thread(font, nullptr, path);
    EXPECT_EQ(ui.RunWithProgress(thread, QStringLiteral("Exporting")).fResult, TActionResult::arSucceeded);
  }
  EXPECT_TRUE(QFileInfo::exists(path));
  // A folder that does not exist: an error and no file.
  const QString missing = qmtest::TestOutputPath(QStringLiteral("no-such-folder/x.glyphs"));
  TGlyphsDecompiler exporter;
  // The direct call reports its failure as an error that the helper turns into text, and any text
  // will do here. The check after it makes sure that no file was made either.
  EXPECT_FALSE(qmtest::ErrorOf([&] { exporter.ExportToFile(font, missing); }).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(missing));
}

}  // namespace
