// The export's copy reads the master outlines it keeps from the document it
// exports: it writes what a whole copy (the snapshot an export thread takes)
// writes, leaves the document as it was, and holds no outline it did not
// change.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/fontdatasuite.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

struct TExportSharingFont {
  QString Path;
  bool IsCFF = false;
};

// The fixtures with CFF2, avar and many axes, and installed fonts with
// composites (TrueType) and cubic outlines (CFF), those that are there.
QList<TExportSharingFont> SharingFonts() {
  QList<TExportSharingFont> fonts;
  for (const char* fixture : {"variable/cff2composite.otf", "light/cff2.otf", "cffexport/vertical2.otf",
                              "variable/manyaxes.ttf", "variable/avarkept.ttf"})
    fonts.append({qmtest::FixturePath(QString::fromLatin1(fixture))});
  for (const char* installed :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"})
    if (QFileInfo::exists(QString::fromLatin1(installed))) fonts.append({QString::fromLatin1(installed)});
  return fonts;
}

void ImportSharingFont(TFontContainer& aDoc, TExportSharingFont& aFont) {
  TOpenTypeImporter importer(aDoc);
  importer.ImportFromFile(aFont.Path);
  aFont.IsCFF = importer.FontWasCFF();
}

QByteArray ExportOfSnapshot(TFontContainer& aDoc, TAbstractTTFExportOptions& aOptions) {
  TOpenTypeExporter exporter(TOpenTypeExporter::Snapshot(aDoc), aOptions);
  TMemoryStream out;
  exporter.ExportToStream(out);
  return out.Bytes();
}

class ExportSharing : public qmtest::FontDataSuite {
 protected:
  void SetUp() override { AppSettings().FontExportForceNotdef = true; }
};

}  // namespace

TEST_F(ExportSharing, ACopyThatReadsTheDocumentWritesWhatAWholeCopyWrites) {
  for (TExportSharingFont font : SharingFonts()) {
    SCOPED_TRACE(font.Path.toStdString());
    TFontContainer doc;
    ImportSharingFont(doc, font);
    const QByteArray block = qmtest::FontBlockBytes(doc);
    for (const TExportVar form : {TExportVar::evVariable, TExportVar::evSingleInstance}) {
      if (form == TExportVar::evVariable && !doc.IsVariable()) continue;
      SCOPED_TRACE(form == TExportVar::evVariable ? "variable" : "static");
      TCustomTTFExportOptions options;
      options.ExportAsCFF = font.IsCFF;
      options.ExportVar = form;
      const QByteArray shared = qmtest::ExportToBytes(doc, options);
      const QByteArray whole = ExportOfSnapshot(doc, options);
      ASSERT_FALSE(whole.isEmpty());
      EXPECT_EQ(shared.size(), whole.size());
      EXPECT_TRUE(shared == whole) << "the bytes differ";
      EXPECT_TRUE(qmtest::FontBlockBytes(doc) == block) << "the export changed the document";
    }
  }
}

// A variable CFF2 export changes only composites (decomposed) and contours
// that do not start on the curve: every other master outline of its copy
// still reads the document's.
TEST_F(ExportSharing, AVariableCFF2ExportKeepsNoSecondOutlineOfWhatItLeaves) {
  for (const char* fixture : {"variable/cff2composite.otf", "light/cff2.otf"}) {
    SCOPED_TRACE(fixture);
    TExportSharingFont font{qmtest::FixturePath(QString::fromLatin1(fixture))};
    TFontContainer doc;
    ImportSharingFont(doc, font);
    ASSERT_TRUE(doc.IsVariable());
    TCustomTTFExportOptions options;
    options.ExportAsCFF = true;
    options.ExportVar = TExportVar::evVariable;
    TOpenTypeExporter exporter(doc, options);
    TMemoryStream out;
    exporter.ExportToStream(out);
    // The glyphs whose outlines the export leaves: no components, every
    // contour starting on the curve.
    QSet<QString> left;
    for (const TGlyphContainer* glyph : doc) {
      bool leaves = true;
      for (const auto& layer : glyph->Layers())
        for (const TOutlineElement* e : layer->Outline().ElementsToRead()) {
          const TOutlinePath* path = e->AsPath();
          leaves = leaves && path && (path->Contour().IsEmpty() || path->Contour().Items(0)->OnCurve);
        }
      if (leaves) left.insert(glyph->Name());
    }
    int shared = 0;
    QStringList copied;
    for (const TGlyphContainer* glyph : exporter.FontCopy()) {
      if (!left.contains(glyph->Name())) continue;
      for (const auto& layer : glyph->Layers()) {
        if (layer->LayerKind() != TGlyphLayerKind::glkMaster || layer->Outline().ElementsToRead().IsEmpty()) continue;
        if (layer->Outline().SharesElements())
          ++shared;
        else
          copied << glyph->Name();
      }
    }
    EXPECT_GT(shared, 0);
    EXPECT_TRUE(copied.isEmpty()) << copied.join(QLatin1Char(' ')).toStdString();
  }
}

namespace {

// Whether the export leaves the glyph's outlines as they are: paths only,
// closed, starting on the curve, more than two points, and, for a static
// cubic output, no open-corner loop to cut.
bool LeftAsItIs(const TGlyphContainer& aGlyph, bool aCutsCornerLoops, double aMaxLeg) {
  for (const auto& layer : aGlyph.Layers()) {
    const TOutlineElements& elements = layer->Outline().ElementsToRead();
    if (aCutsCornerLoops && elements.HasOpenCornerLoops(aMaxLeg)) return false;
    for (const TOutlineElement* e : elements) {
      const TOutlinePath* path = e->AsPath();
      if (!path || !path->Contour().Closed() || path->Contour().Count() < 3 || !path->Contour().Items(0)->OnCurve)
        return false;
    }
  }
  return true;
}

}  // namespace

// File > Export's road: a snapshot of the document exported to a folder,
// its only output taking the snapshot as its copy. The copy's master
// outlines that the export leaves as they are are the document's own lists,
// shared, not copies: none of them is held twice, for a variable CFF2 and
// for static CFF and TrueType outputs.
TEST_F(ExportSharing, TheSnapshotRoadSharesWhatItLeavesWithTheDocument) {
  struct Case {
    QString Path;
    TExportVar Form;
  };
  QList<Case> cases{{qmtest::FixturePath(QStringLiteral("variable/cff2composite.otf")), TExportVar::evVariable},
                    {qmtest::FixturePath(QStringLiteral("light/cff2.otf")), TExportVar::evVariable}};
  for (const char* installed :
       {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
    if (QFileInfo::exists(QString::fromLatin1(installed)))
      cases.append({QString::fromLatin1(installed), TExportVar::evSingleInstance});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    TExportSharingFont font{c.Path};
    TFontContainer doc;
    ImportSharingFont(doc, font);
    TCustomTTFExportOptions options;
    options.ExportAsCFF = font.IsCFF;
    options.ExportVar = c.Form;
    const bool cutsLoops = c.Form != TExportVar::evVariable && font.IsCFF;
    const double maxLeg = doc.OpenCornerMaxLeg();
    QHash<QString, const TGlyphContainer*> left;
    for (const TGlyphContainer* glyph : doc)
      if (LeftAsItIs(*glyph, cutsLoops, maxLeg)) left.insert(glyph->Name(), glyph);
    TOpenTypeExporter exporter(TOpenTypeExporter::Snapshot(doc), options);
    QTemporaryDir folder;
    exporter.ExportToFolder(folder.path());
    ASSERT_EQ(exporter.WrittenFiles().size(), 1);
    int shared = 0;
    QStringList copied;
    for (const TGlyphContainer* glyph : exporter.FontCopy()) {
      const TGlyphContainer* own = left.value(glyph->Name());
      if (!own) continue;
      QSet<const TOutlineElements*> lists;
      for (const auto& layer : own->Layers()) lists.insert(&layer->Outline().ElementsToRead());
      for (const auto& layer : glyph->Layers()) {
        if (layer->LayerKind() != TGlyphLayerKind::glkMaster || layer->Outline().ElementsToRead().IsEmpty()) continue;
        if (lists.contains(&layer->Outline().ElementsToRead()))
          ++shared;
        else
          copied << glyph->Name();
      }
    }
    EXPECT_GT(shared, 0);
    EXPECT_TRUE(copied.isEmpty()) << copied.size() << " copied: " << copied.mid(0, 20).join(QLatin1Char(' ')).toStdString();
  }
}
