#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "fontdata/otspec.features.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "foundation/threading.alongside.h"
#include "foundation/threading.parallel.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gsub.simplebase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.vfdefinitions.h"

using namespace qm;

// An export spreads its per-glyph steps over the worker threads; the font it
// writes is the one written when every step runs in turn on one thread (an
// export made inside a parallel body runs its own parallel steps inline).
// Real fonts give the steps simple glyphs, composites, nested and scaled
// members and empty glyphs side by side.
TEST(ParallelExport, WritesTheBytesOfAnExportMadeOnOneThread) {
  if (ParallelWorkerCount() == 0) GTEST_SKIP() << "no worker threads";
  AppSettings().FontExportForceNotdef = true;
  const int exported = qmtest::ForEachInstalledFont(
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
      [](TFontContainer& doc) {
        TCustomTTFExportOptions options;
        const QByteArray spread = qmtest::ExportToBytes(doc, options);
        QByteArray inTurn;
        qmtest::OnOneThread([&] { inTurn = qmtest::ExportToBytes(doc, options); });
        ASSERT_FALSE(spread.isEmpty());
        EXPECT_EQ(spread.size(), inTurn.size());
        EXPECT_TRUE(spread == inTurn);
        // The kept workers write the same font again.
        EXPECT_TRUE(qmtest::ExportToBytes(doc, options) == spread);
      });
  if (exported == 0) GTEST_SKIP() << "no font installed";
}

// The glyph variations are worked out on the worker threads and written in
// glyph order: a variable font of 300 glyphs over nine axes comes out as an
// export on one thread writes it.
TEST(ParallelExport, GlyphVariationsWorkedOutSideBySideWriteTheBytesOfOneThread) {
  if (ParallelWorkerCount() == 0) GTEST_SKIP() << "no worker threads";
  AppSettings().FontExportForceNotdef = true;
  TFontContainer doc;
  TOpenTypeImporter(doc).ImportFromFile(qmtest::FixturePath(QStringLiteral("variable/manyaxes.ttf")));
  ASSERT_GT(doc.Count(), 100);
  TCustomTTFExportOptions options;
  options.ExportVar = TExportVar::evVariable;
  const QByteArray spread = qmtest::ExportToBytes(doc, options);
  QByteArray inTurn;
  qmtest::OnOneThread([&] { inTurn = qmtest::ExportToBytes(doc, options); });
  ASSERT_FALSE(spread.isEmpty());
  EXPECT_EQ(spread.size(), inTurn.size());
  EXPECT_TRUE(spread == inTurn);
}

// The looks that say which outline steps a glyph needs run on the worker
// threads; the steps run afterwards, in glyph order. Far contours, a far
// member and a selection give the out-of-bounds step glyphs to change: the
// written font is the one an export on one thread writes, and the far
// elements are gone from it.
TEST(ParallelExport, ElementsOutOfRangeLeaveAsInAnExportOnOneThread) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  if (ParallelWorkerCount() == 0) GTEST_SKIP() << "no worker threads";
  AppSettings().FontExportForceNotdef = true;
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.ImportFromFile(path);
  TCustomTTFExportOptions options;
  const QByteArray untouched = qmtest::ExportToBytes(doc, options);

  // A far contour in glyphs spread over the font, a far member offset in a
  // composite, and a selection made on one more glyph.
  int farContours = 0;
  bool farMember = false;
  doc.BeginUpdate();
  // Glyphs with paths alone, so that none becomes a composite with paths,
  // which would be decomposed.
  for (int32_t g = 40; g < doc.Count(); g += 97) {
    TOutlineElements& elements = doc.Items(g)->Layers().DefaultMaster()->Outline().Elements();
    if (!elements.OutlineComponents().IsEmpty()) continue;
    TContour& far = elements.AddPath(TBezierCurve::bcQuadraticTTF)->Contour();
    far.AddNewPoint(40000, 0, true);
    far.AddNewPoint(40100, 0, true);
    far.AddNewPoint(40100, 100, true);
    ++farContours;
  }
  for (TGlyphContainer* glyph : doc) {
    TOutlineElements& elements = glyph->Layers().DefaultMaster()->Outline().Elements();
    if (farMember || elements.Count() < 2 || !elements.Items(1)->AsComponent()) continue;
    elements.Items(1)->AsComponent()->Component().offsetY = -50000;
    farMember = true;
  }
  doc.Items(doc.Count() / 2)->Layers().DefaultMaster()->OwnSelection();
  doc.EndUpdate();
  ASSERT_GT(farContours, 5);
  ASSERT_TRUE(farMember);

  const QByteArray spread = qmtest::ExportToBytes(doc, options);
  QByteArray inTurn;
  qmtest::OnOneThread([&] { inTurn = qmtest::ExportToBytes(doc, options); });
  ASSERT_FALSE(spread.isEmpty());
  EXPECT_TRUE(spread == inTurn);
  // The far elements did not reach the font: every glyph holds the elements
  // of the untouched export but the composite, which lost its far member.
  TFontContainer written, plain;
  qmtest::ImportWithSourceNames(written, spread);
  qmtest::ImportWithSourceNames(plain, untouched);
  ASSERT_EQ(written.Count(), plain.Count());
  int fewer = 0;
  for (int32_t g = 0; g < written.Count(); ++g) {
    const int now = written.Items(g)->Layers().DefaultMaster()->Outline().Elements().Count();
    const int before = plain.Items(g)->Layers().DefaultMaster()->Outline().Elements().Count();
    if (now == before - 1)
      ++fewer;
    else
      EXPECT_EQ(now, before) << written.Items(g)->Name().toStdString();
  }
  EXPECT_EQ(fewer, 1);
}

// An export writes its layout tables on a side thread while the main thread
// builds the outline tables. Made inside a side work of its own, the export
// writes them inline, with the worker threads free for either: the same
// font either way. Fonts with many lookups, marks and ligature carets.
TEST(ParallelExport, LayoutTablesWrittenAlongsideAreTheBytesOfAnInlineRun) {
  AppSettings().FontExportForceNotdef = true;
  const int exported = qmtest::ForEachInstalledFont(
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
       "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
       "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"},
      [](TFontContainer& doc) {
        TCustomTTFExportOptions options;
        const QByteArray alongside = qmtest::ExportToBytes(doc, options);
        QByteArray inlineLayout;
        TAlongside outer([&] { inlineLayout = qmtest::ExportToBytes(doc, options); });
        outer.Wait();
        ASSERT_FALSE(alongside.isEmpty());
        EXPECT_EQ(alongside.size(), inlineLayout.size());
        EXPECT_TRUE(alongside == inlineLayout);
      });
  if (exported == 0) GTEST_SKIP() << "no font installed";
}

// A CFF table encodes its charstrings from the export's copy of the document
// while the sfnt is put together, so the copy's bracket closes before, never
// beside it (the thread checker runs this suite). A CFF font and a TrueType
// font with composites, both written as CFF: the bytes are those of an export
// made inside a side work of its own, where every side work runs inline.
TEST(ParallelExport, CFFWrittenAsTheCopyClosesIsTheFontOfAnInlineRun) {
  AppSettings().FontExportForceNotdef = true;
  const int exported = qmtest::ForEachInstalledFont(
      {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
       "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"},
      [](TFontContainer& doc) {
        TCustomTTFExportOptions options;
        options.ExportAsCFF = true;
        const QByteArray spread = qmtest::ExportToBytes(doc, options);
        QByteArray inlineClose;
        TAlongside outer([&] { inlineClose = qmtest::ExportToBytes(doc, options); });
        outer.Wait();
        ASSERT_GE(spread.size(), 12);
        EXPECT_EQ(spread.left(4), QByteArray("OTTO"));
        const int tables = (uchar(spread[4]) << 8) | uchar(spread[5]);
        EXPECT_TRUE(spread.mid(12, 16 * tables).contains("CFF "));
        EXPECT_EQ(spread.size(), inlineClose.size());
        EXPECT_TRUE(spread == inlineClose);
      });
  if (exported == 0) GTEST_SKIP() << "no font installed";
}

// A layout table that cannot be written fails the export with its own
// message, from the side thread as inline, and the side thread is free
// again.
TEST(ParallelExport, ALayoutErrorFromTheSideThreadReachesTheCaller) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  AppSettings().FontExportForceNotdef = true;
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.ImportFromFile(path);
  TCustomTTFExportOptions options;
  // A substitution lookup kept from a font without a lookup type.
  TOpenTypeFeatureSet& set = doc.FeatureSet();
  auto* typeless = new TGSUBUnknownLookup(&set);
  typeless->SetLookupType(0);
  typeless->SetName(QStringLiteral("typeless"));
  set.Lookups().Add(typeless);
  static_cast<TGSUBUnknownLookupSub*>(typeless->AddSubTable())->SetRawData(QByteArray("\0\1\0\0", 4));
  TOpenTypeFeature* feature = set.AddFeature(FeatureTag("ss07"));
  feature->Lookups().Add(typeless);
  set.AddFeatureToAll(feature);
  for (const bool onSide : {true, false}) {
    QString message;
    auto run = [&] {
      try {
        qmtest::ExportToBytes(doc, options);
      } catch (const Exception& e) {
        message = e.Message();
      }
    };
    if (onSide) {
      run();
    } else {
      TAlongside outer(run);
      outer.Wait();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("typeless"))) << onSide << " " << message.toStdString();
  }
  // The failed exports gave their side thread back.
  if (std::thread::hardware_concurrency() > 1) {
    TAlongside probe([] {});
    EXPECT_FALSE(probe.RanInline());
  }
}

// The export of a snapshot writes the document as it stood when the
// snapshot was taken, on its own thread, while the document's thread goes
// on editing: points moved through the outline and through the point
// pointers an editor keeps, advances, names, a glyph added, boxes asked as a
// repaint asks them. None of it reaches the snapshot's bytes; the same
// export of the edited document shows that the edits were made. A snapshot
// that shared any part with the document (copied only when one side writes
// it) must keep this, and the thread checker runs this suite.
TEST(ParallelExport, EditsWhileASnapshotExportsNeverReachItsBytes) {
  AppSettings().FontExportForceNotdef = true;
  const int exported = qmtest::ForEachInstalledFont(
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}, [](TFontContainer& doc) {
        // Both outline writers: the CFF table reads the copy while the file
        // is put together.
        for (const bool asCFF : {false, true}) {
          SCOPED_TRACE(asCFF ? "as CFF" : "as TrueType");
          TCustomTTFExportOptions options;
          options.ExportAsCFF = asCFF;
          const QByteArray before = qmtest::ExportToBytes(doc, options);
          ASSERT_FALSE(before.isEmpty());
          TOpenTypeExporter exporter(TOpenTypeExporter::Snapshot(doc), options);
          std::atomic<bool> done{false};
          QByteArray fromSnapshot;
          QString error;
          std::thread side([&] {
            try {
              TMemoryStream out;
              exporter.ExportToStream(out);
              fromSnapshot = out.Bytes();
            } catch (const Exception& e) {
              error = e.Message();
            }
            done.store(true);
          });
          int rounds = 0;
          do {
            doc.BeginUpdate();
            for (int32_t g = 0; g < doc.Count(); ++g) {
              TGlyphLayerMaster* layer = doc.Items(g)->Layers().DefaultMaster();
              if (!layer) continue;
              TOutlineBase& outline = layer->Outline();
              outline.MoveOutline(3, -2);
              for (const TOutlineElement* e : outline.Elements())
                if (const TOutlinePath* path = e->AsPath())
                  for (TTrueTypePoint* point : path->Contour()) point->Coordinate.X += 1;
              layer->Metrics().InitAW(layer->Metrics().ValueAW() + 7);
              outline.BoundingBox();
              if (g % 53 == 0) doc.Items(g)->SetName(QStringLiteral("edited%1_%2").arg(g).arg(rounds));
            }
            doc.AddGlyph()->SetName(QStringLiteral("added%1").arg(rounds));
            doc.EndUpdate();
            ++rounds;
          } while (!done.load());
          side.join();
          ASSERT_TRUE(error.isEmpty()) << error.toStdString();
          EXPECT_EQ(fromSnapshot.size(), before.size());
          EXPECT_TRUE(fromSnapshot == before);
          EXPECT_FALSE(qmtest::ExportToBytes(doc, options) == before);
        }
      });
  if (exported == 0) GTEST_SKIP() << "no font installed";
}

// A snapshot that writes several variable fonts makes a copy for each, and
// each copy reads the snapshot's master outlines it leaves unchanged. While
// the first output is written the document's thread edits every outline
// (through the outline and the point pointers an editor keeps) and then
// closes the document: the files are those written before the edits, as the
// copies read the snapshot, never the document, and nothing they read is
// freed (the sanitizers run this suite).
TEST(ParallelExport, EditsAndACloseWhileCopiesReadTheSnapshotNeverReachTheirFiles) {
  AppSettings().FontExportForceNotdef = true;
  auto doc = std::make_unique<TFontContainer>();
  TOpenTypeImporter importer(*doc);
  importer.ImportFromFile(qmtest::FixturePath(QStringLiteral("variable/cff2composite.otf")));
  ASSERT_TRUE(doc->IsVariable());
  for (const char* name : {"One", "Two"}) {
    auto definition = std::make_unique<TVFVariableFont>();
    definition->SetName(QString::fromLatin1(name));
    doc->VariableFonts().Add(std::move(definition));
  }
  TCustomTTFExportOptions options;
  options.ExportAsCFF = true;
  options.ExportVar = TExportVar::evVariable;
  QTemporaryDir before;
  TOpenTypeExporter(TOpenTypeExporter::Snapshot(*doc), options).ExportToFolder(before.path());
  const QMap<QString, QByteArray> expected = qmtest::FilesIn(before.path());
  ASSERT_EQ(expected.size(), 2);

  TOpenTypeExporter exporter(TOpenTypeExporter::Snapshot(*doc), options);
  std::atomic<bool> held{false};
  std::promise<void> reached, closed;
  std::shared_future<void> goOn = closed.get_future().share();
  // The first step after the first copy is made waits for the close.
  exporter.OnProgress = [&](void*, const QString& aActivity, int32_t, bool) {
    if (aActivity == QStringLiteral("Preparing font for export...") || held.exchange(true)) return;
    reached.set_value();
    goOn.wait();
  };
  QTemporaryDir during;
  QString error;
  std::thread side([&] {
    try {
      exporter.ExportToFolder(during.path());
    } catch (const Exception& e) {
      error = e.Message();
    }
    if (!held.exchange(true)) reached.set_value();
  });
  reached.get_future().wait();
  qmtest::EditEveryOutline(*doc);
  doc.reset();
  closed.set_value();
  side.join();
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(qmtest::FilesIn(during.path()), expected);
  // What the test guards was there: the last copy still reads the snapshot.
  int shared = 0;
  for (const TGlyphContainer* glyph : exporter.FontCopy())
    for (const auto& layer : glyph->Layers()) shared += layer->Outline().SharesElements();
  EXPECT_GT(shared, 0);
}
