// The export threads File > Export, the WOFF export, the test export and the
// install wizard run: a snapshot taken on the document's thread, which
// shares the document's master outlines, exported on the worker to a folder.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportthreads.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "foundation/applicationsettings.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

using TMakeThread = std::function<std::unique_ptr<TAbstractFontExportThread>(TFontContainer&)>;

// The thread made for aDoc writes into aFolder with the font's own outlines.
std::unique_ptr<TAbstractFontExportThread> ThreadInto(const TMakeThread& aMake, TFontContainer& aDoc, bool aAsCFF,
                                                      const QString& aFolder) {
  std::unique_ptr<TAbstractFontExportThread> thread = aMake(aDoc);
  thread->Options().ExportAsCFF = aAsCFF;
  thread->Options().Folder = aFolder;
  return thread;
}

void RunToItsEnd(TAbstractFontExportThread& aThread) {
  aThread.Start();
  ASSERT_TRUE(aThread.WaitFor(600000)) << "the export thread did not end";
  ASSERT_EQ(aThread.FinishedState(), TProgressThreadState::tfCompleted) << aThread.FinishedText().toStdString();
}

}  // namespace

// Once the export has prepared its copy, whose master outlines are still the
// document's, the document's thread edits every outline (through the outline
// and through the point pointers an editor keeps) and then closes the
// document: the files are those of the document before the edits. The thread
// checker runs this suite: the edits copy what they change, the close leaves
// the lists the export still reads.
TEST(ProgramExport, TheDocumentEditedAndClosedMeanwhileLeavesTheFiles) {
  AppSettings().FontExportForceNotdef = true;
  struct Case {
    const char* Name;
    QString Path;
    TMakeThread Make;
  };
  const TMakeThread desktop = [](TFontContainer& aDoc) {
    return std::make_unique<TTrueTypeFontExportThread>(aDoc, nullptr);
  };
  const TMakeThread web = [](TFontContainer& aDoc) { return std::make_unique<TWoffExportThread>(aDoc, nullptr); };
  QList<Case> cases{
      {"variable CFF2, desktop", qmtest::FixturePath(QStringLiteral("variable/cff2composite.otf")), desktop},
      {"variable CFF2, web", qmtest::FixturePath(QStringLiteral("light/cff2.otf")), web}};
  for (const char* installed :
       {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
    if (QFileInfo::exists(QString::fromLatin1(installed)))
      cases.append({"installed, desktop", QString::fromLatin1(installed), desktop});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " " + c.Path.toStdString());
    auto doc = std::make_unique<TFontContainer>();
    TOpenTypeImporter importer(*doc);
    importer.ImportFromFile(c.Path);
    const bool asCFF = importer.FontWasCFF();
    QTemporaryDir before, during;
    std::unique_ptr<TAbstractFontExportThread> first = ThreadInto(c.Make, *doc, asCFF, before.path());
    RunToItsEnd(*first);
    first.reset();
    const QMap<QString, QByteArray> expected = qmtest::FilesIn(before.path());
    ASSERT_FALSE(expected.isEmpty());

    std::unique_ptr<TAbstractFontExportThread> thread = ThreadInto(c.Make, *doc, asCFF, during.path());
    int shared = 0;
    for (const TGlyphContainer* glyph : *doc)
      for (const auto& layer : glyph->Layers()) shared += layer->Outline().SharesElements();
    EXPECT_GT(shared, 0) << "the snapshot shares no outline with the document";
    std::promise<void> reached, closed;
    std::shared_future<void> goOn = closed.get_future().share();
    bool held = false;
    // The outline steps come after the components' step: the copy is made
    // and the export reads its outlines from there on.
    thread->Exporter().OnProgress = [&](void*, const QString& aActivity, int32_t, bool) {
      if (held || aActivity != QStringLiteral("Processing components...")) return;
      held = true;
      reached.set_value();
      goOn.wait();
    };
    thread->Start();
    ASSERT_EQ(reached.get_future().wait_for(std::chrono::minutes(10)), std::future_status::ready);
    qmtest::EditEveryOutline(*doc);
    doc.reset();
    closed.set_value();
    ASSERT_TRUE(thread->WaitFor(600000)) << "the export thread did not end";
    ASSERT_EQ(thread->FinishedState(), TProgressThreadState::tfCompleted) << thread->FinishedText().toStdString();
    EXPECT_EQ(qmtest::FilesIn(during.path()), expected);
  }
}
