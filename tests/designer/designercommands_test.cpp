// The designer's commands on its working copy, offscreen on the designer
// fixture font (tests/fixtures/designer): import with its question, export
// as VOLT (parsed by fontTools' voltLib) or feature file (compiled by feaLib
// into the fixture without its GSUB and GPOS), Clear with and without the
// anchors, the code editor on one lookup, a whole-set compile reaching the
// font as one undo step with its document values, a dropped file, feature
// generation, and the automatic kerning run that keeps one "latn_kern".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>

#include "designer/autokernexfrm.h"
#include "designer/classmanagerfrm.h"
#include "designer/codeeditorfrm.h"
#include "designer/designer.requests.h"
#include "designer/featuresettingsfrm.h"
#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/featuretree.nodes.h"
#include "designer/opentypedesignerfrm.h"
#include "designer/opticalkerningthread.h"
#include "designertestsupport.h"
#include "document/fontcontainer.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/otlf.featurebuilder.run.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.lookupclasses.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

using namespace qm;
using qmtest::RunFixtureScript;
using qmtest::TestOutputPath;

namespace {

// The import, export and generation tests all rest on this font's content. The export test also
// compiles its feature files into it, so new glyphs, lookups or anchors there can change the
// expected counts.
const QString kFixture = QStringLiteral(QM_TEST_FIXTURES_DIR "/designer/designer.ttf");

// Recorded messages are compared with this text for equality, so the trailing space and the joined
// sentences have to stay exactly as the designer shows them.
const QString kImportQuestion = QStringLiteral(
    "This will overwrite all your existing scripts, languages, features, lookups, anchors, and classes. "
    "Do you want to continue? ");
const QString kClearQuestion =
    QStringLiteral("This will clear all your OpenType layout features. Do you also want to remove all anchor data?");

// Takes the place of the interactive UI. When the manager opens the designer, the form arrives in
// RunOpenTypeDesigner and the test body runs on it directly, with no event loop unless the body
// calls exec() itself.
class TCommandsUI : public qmtest::TRecordingUIService, public TDesignerDialogsRequests {
 public:
  // Left empty, the form is handed back untouched and its result is read as it stands.
  std::function<void(TOpenTypeDesignerForm&)> OnDesigner;
  // Runs refused as if stopped, the worker never started.
  bool CancelRuns = false;

  // The refused path logs the caption with the same "progress: " prefix that the auto-kerning test
  // looks for after its normal runs, then returns an aborted status without touching aThread.
  TActionStatus RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) override {
    if (!CancelRuns) return qmtest::TRecordingUIService::RunWithProgress(aThread, aCaption);
    Log << QStringLiteral("progress: ") + aCaption;
    TActionStatus status;
    status.Abort();
    return status;
  }

 protected:
  bool RunOpenTypeDesigner(TOpenTypeDesignerForm& aForm) override {
    // The body has to settle the form's result before it returns, because the next line turns that
    // result into the manager's answer: true for OK, false for the rest.
    if (OnDesigner) OnDesigner(aForm);
    return aForm.result() == QDialog::Accepted;
  }
};

// Runs aAction on the first modal widget of type T that shows; the watch
// ends with aOwner.
template <class T>
void WhenModalIs(std::function<void(T&)> aAction, QObject* aOwner = qApp) {
  // A modal dialog blocks the code that opened it, so the action has to come from a timer that
  // fires inside the dialog's own event loop. Arm this before the call that opens the dialog.
  auto* timer = new QTimer(aOwner);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, aAction, tries = 0]() mutable {
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    // The counter rises only on ticks that find no visible modal of type T. The first 499 misses
    // return here; the 500th falls through and ends the watch without running the action. At 10 ms
    // a tick, that is a wait of about five seconds.
    if ((!modal || !modal->isVisible()) && ++tries < 500) return;
    // The timer stops before the action runs, since the action may spin an event loop and a
    // further tick would act on the same dialog twice. It is deleted later because this code is
    // still running from its own signal.
    timer->stop();
    timer->deleteLater();
    if (modal && modal->isVisible()) aAction(*modal);
  });
  timer->start(10);
}

// Names come in list order with duplicates kept, so comparing the result with a one-element list
// proves both that the lookup is there and that nothing else is.
QStringList LookupNames(TOpenTypeFeatureSet& aSet) {
  QStringList names;
  for (int32_t i = 0; i < aSet.Lookups().Count(); ++i) names << aSet.Lookups().Items(i)->Name();
  return names;
}

TAbstractFeatureSetLookup* LookupNamed(TOpenTypeFeatureSet& aSet, const QString& aName) {
  return aSet.Lookups().FindByName(aName);
}

// The first lookup of that kind; the font's lookups have no names of their
// own, the import names them by kind ("PairAdjustment1" is the pair-format-1 one).
TAbstractFeatureSetLookup* FirstOfKind(TOpenTypeFeatureSet& aSet, int aKind) {
  // The lowest index wins. Tests use this to find a replacement: when the code editor swaps a
  // lookup in place, asking again for the same kind returns the new object. With no match the
  // result is null.
  for (int32_t i = 0; i < aSet.Lookups().Count(); ++i)
    if (aSet.Lookups().Items(i)->GetInternalLookupType() == aKind) return aSet.Lookups().Items(i);
  return nullptr;
}

// A file that is missing or cannot be opened reads as empty, so one isEmpty() check in the caller
// covers a file never written and a file written with nothing in it.
QByteArray ReadAll(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT returns from this function only, which is also why it must return void. The
// failure is recorded, but the calling test goes on.
void WriteFile(const QString& aPath, const QByteArray& aBytes) {
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(aBytes);
}

class DesignerCommands : public ::testing::Test {
 protected:
  // The window may be shown, and stores its placement on closing.
  designertest::TDesignerPlacement fPlacement;
  void SetUp() override {
    // Both settings are process-wide. They are saved before the possible skip below because
    // googletest runs TearDown even after a skipped SetUp, and TearDown would otherwise write back
    // the members' defaults.
    fWarn = AppSettings().WarnBeforeCloseOpenTypeDesigner;
    fFolder = AppSettings().OpenDialogInitialDirOpenTypeScripts;
    // Open rejects forms whose copy still has changes, and the tests supply no answer for a
    // question at that moment.
    AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
    // A marker rather than a usable folder: if it is still there after a command, the command
    // stored nothing; if it has become Dir, the command stored the folder of the chosen file.
    AppSettings().OpenDialogInitialDirOpenTypeScripts = QStringLiteral("/nowhere/scripts");
    QString skip;
    if (!H.OpenFont(kFixture, skip)) GTEST_SKIP() << skip.toStdString();
    H.Manager.SetUIService(&UI);
    Dir = TestOutputPath(QStringLiteral("designercommands"));
    QDir().mkpath(Dir);
  }
  void TearDown() override {
    AppSettings().WarnBeforeCloseOpenTypeDesigner = fWarn;
    AppSettings().OpenDialogInitialDirOpenTypeScripts = fFolder;
  }
  // Runs aBody on the window the manager opens; Cancel closes it after.
  bool Open(const std::function<void(TOpenTypeDesignerForm&)>& aBody) {
    // aBody is copied into the callback, but what it captures by reference belongs to the calling
    // test, which works because the manager runs the callback before ShowOpenTypeDesigner returns.
    // A failed ASSERT in aBody leaves only aBody, so the form is still closed by the reject below.
    UI.OnDesigner = [aBody](TOpenTypeDesignerForm& aForm) {
      aBody(aForm);
      if (aForm.result() != QDialog::Accepted) aForm.reject();
    };
    return H.Manager.ShowOpenTypeDesigner(false);
  }
  // A small feature file for the import.
  QString ImportFile() {
    const QString path = Dir + QStringLiteral("/imported.fea");
    // The lookup has a name no fixture lookup has. A set whose names are exactly IMPORTED_LIGA was
    // therefore replaced by the import, not merged with it. Each call rewrites the same file.
    WriteFile(path,
              "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
              "lookup IMPORTED_LIGA {\n  sub f i by f_i;\n} IMPORTED_LIGA;\n"
              "feature liga {\n  lookup IMPORTED_LIGA;\n} liga;\n");
    return path;
  }
  // The editor closed with OK, which compiles its text.
  static bool AcceptEditor(TCodeEditorForm& aEditor) {
    // The result is read back instead of assumed, because accept() compiles first. The value goes
    // on as the answer of the RunCodeEditor hook, so the designer hears what really became of the
    // editor.
    aEditor.accept();
    return aEditor.result() == QDialog::Accepted;
  }

  qmtest::TActionHarness H;
  TCommandsUI UI;
  QString Dir;

 private:
  bool fWarn = true;
  QString fFolder;
};

}  // namespace

TEST_F(DesignerCommands, TheFixtureHasEveryLookupKindTheTestsNeed) {
  // What the script makes, as fontTools counts it.
  QString skip;
  // The script reports one line for the font and one for the feature file it is given. Only the
  // font's line matters here, hence /dev/null; the export test uses both.
  const QStringList counts = RunFixtureScript(QStringLiteral("designer/fea_lookup_counts.py"),
                                              {kFixture, QStringLiteral("/dev/null")}, skip);
  // This must come before first(), which is undefined on an empty list. When the script could not
  // run, the reason is in skip.
  ASSERT_FALSE(counts.isEmpty()) << skip.toStdString();
  EXPECT_EQ(counts.first(), QStringLiteral("font GSUB 12 GPOS 7"));
  TOpenTypeFeatureSet& set = H.Doc().FeatureSet();
  // Later tests ask for these kinds, and several pass the result of FirstOfKind straight on
  // without a null check. If the fixture loses a kind, this test names it.
  for (const int kind : {lookuptype::PairAdjustment, lookuptype::MarkToBase, lookuptype::MarkToLigature,
                         lookuptype::CursiveAttachment, lookuptype::SingleSubstitution, lookuptype::Ligature,
                         lookuptype::ChainingContext, lookuptype::ReverseChainingContext})
    EXPECT_NE(FirstOfKind(set, kind), nullptr) << kind;
}

TEST_F(DesignerCommands, ImportAsksOnlyWhenTheCopyHoldsSomethingAndOnlyYesGoesOn) {
  const QString path = ImportFile();
  // In the last row the prepared answer is No, yet the import is expected to go through. That
  // combination can only pass when the question is really not asked.
  const struct {
    const char* Name;
    bool EmptyFirst;
    TModalResult Answer;
    bool Asked;
    bool Imported;
  } cases[] = {
      {"No keeps the copy", false, TModalResult::mrNo, true, false},
      {"Yes imports", false, TModalResult::mrYes, true, true},
      {"an empty copy is not asked about", true, TModalResult::mrNo, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Set again in each round, because a successful import overwrites it with Dir and the next
    // round could no longer tell a stored folder from an old one.
    AppSettings().OpenDialogInitialDirOpenTypeScripts = QStringLiteral("/nowhere/scripts");
    Open([&](TOpenTypeDesignerForm& f) {
      TOpenTypeFeatureSet& set = *f.FeatureSet();
      // The font itself is not empty at this point: the Yes round before compiled into it, and the
      // new copy starts from that set. The copy has to be emptied here to reach the branch without
      // a question.
      if (c.EmptyFirst) set.Clear(true);
      const QStringList before = LookupNames(set);
      qmtest::TMessages messages;
      messages.Answers = {c.Answer};
      QStringList folders;
      f.ChooseImportFile = [&](const QString& aFolder) {
        folders << aFolder;
        return path;
      };
      QString editorFile;
      // The hook replaces the modal editor. Recording its file name shows that the editor was
      // opened on the chosen file, and accepting it is what puts the lookups into the copy.
      f.RunCodeEditor = [&](TCodeEditorForm& aEditor) {
        editorFile = aEditor.Filename();
        return AcceptEditor(aEditor);
      };
      QTest::mouseClick(f.btnImport, Qt::LeftButton);
      EXPECT_EQ(messages.Seen, c.Asked ? QStringList{kImportQuestion} : QStringList());
      if (c.Imported) {
        EXPECT_EQ(folders, QStringList{QStringLiteral("/nowhere/scripts")});
        EXPECT_EQ(editorFile, path);
        EXPECT_EQ(LookupNames(set), QStringList{QStringLiteral("IMPORTED_LIGA")});
        EXPECT_EQ(f.ActiveLookup(), nullptr);
        EXPECT_EQ(AppSettings().OpenDialogInitialDirOpenTypeScripts, Dir);
        EXPECT_EQ(f.ExportFileName(), QStringLiteral("imported.fea"));
      } else {
        // No has to stop the command before the file chooser, not merely before the editor.
        EXPECT_TRUE(folders.isEmpty());
        EXPECT_EQ(LookupNames(set), before);
        EXPECT_FALSE(f.HasChanges());
      }
    });
  }
}

TEST_F(DesignerCommands, ExportWritesVoltForVtpInAnyCaseAndAFeatureFileOtherwise) {
  Open([&](TOpenTypeDesignerForm& f) {
    // The extension alone picks the format, without regard to case, and an unknown one such as
    // .txt falls to the feature file branch. The order matters too: the last row decides the name
    // proposed after the loop.
    const struct {
      const char* File;
      bool Volt;
    } cases[] = {{"designer.vtp", true}, {"designer.VTP", true}, {"designer.Vtp", true},
                 {"designer.fea", false}, {"designer.txt", false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.File);
      const QString path = Dir + u'/' + QString::fromLatin1(c.File);
      // Removes what an earlier run left, so the bytes read below come from this export. On a file
      // system that ignores case the three VOLT names are one file, and the removal keeps the
      // rounds apart there as well.
      QFile::remove(path);
      QString proposed;
      f.ChooseExportFile = [&](const QString& aProposed) {
        proposed = aProposed;
        return path;
      };
      AppSettings().OpenDialogInitialDirOpenTypeScripts = QStringLiteral("/nowhere/scripts");
      QTest::mouseClick(f.btnExport, Qt::LeftButton);
      const QByteArray bytes = ReadAll(path);
      ASSERT_FALSE(bytes.isEmpty());
      EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
      // Rules out a text of one or two lines, for which the line-end comparisons below would say
      // very little.
      EXPECT_GT(bytes.count("\r\n"), 10);
      // Each CR LF pair holds one LF and one CR, so equal counts mean there is no stray one. The
      // text "a\r\nb\n" has two LF but one pair, and would fail here.
      EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends in CR LF";
      EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
      EXPECT_EQ(AppSettings().OpenDialogInitialDirOpenTypeScripts, Dir);
      EXPECT_EQ(f.ExportFileName(), QString::fromLatin1(c.File));
      QString skip;
      if (c.Volt) {
        EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(), [](char aByte) { return aByte < 0; }), 0)
            << "ASCII only";
        const QStringList parsed = RunFixtureScript(QStringLiteral("fea/volt/volt_parse.py"), {path}, skip);
        EXPECT_EQ(parsed, QStringList{path + QStringLiteral(": ok")}) << skip.toStdString();
      } else {
        // No value of the font varies, so no named location either: feaLib has no locationDef.
        EXPECT_FALSE(bytes.contains("locationDef"));
        const QStringList counts =
            RunFixtureScript(QStringLiteral("designer/fea_lookup_counts.py"), {kFixture, path}, skip);
        // The first line is the fixture's own count and the second is what feaLib built from the
        // export. Equal numbers show that no lookup was dropped, split or doubled on the way
        // through the text.
        EXPECT_EQ(counts, QStringList({QStringLiteral("font GSUB 12 GPOS 7"), QStringLiteral("fea GSUB 12 GPOS 7")}))
            << skip.toStdString();
      }
    }
    // The next export proposes the last file in the stored folder; Cancel writes nothing.
    QString proposed;
    // Returning an empty path is how the chooser says Cancel. The proposal joins the folder stored
    // by the last round with the last row's file name, which gives designer.txt.
    f.ChooseExportFile = [&](const QString& aProposed) {
      proposed = aProposed;
      return QString();
    };
    QTest::mouseClick(f.btnExport, Qt::LeftButton);
    EXPECT_EQ(proposed, Dir + QStringLiteral("/designer.txt"));
    EXPECT_FALSE(f.HasChanges());
  });
}

TEST_F(DesignerCommands, AVoltExportRefusesNamesAsciiCannotHoldAndWritesNoFile) {
  Open([&](TOpenTypeDesignerForm& f) {
    TAbstractFeatureSetLookup* lookup = FirstOfKind(*f.FeatureSet(), lookuptype::PairAdjustment);
    ASSERT_NE(lookup, nullptr);
    // The two accented letters lie outside ASCII. The message has to quote the name, so the user
    // can find the lookup to rename.
    lookup->SetName(QStringLiteral("KERN_PAIRS_\u00E9t\u00E9"));
    const QString path = Dir + QStringLiteral("/refused.vtp");
    QFile::remove(path);
    qmtest::TMessages messages;
    f.ChooseExportFile = [&](const QString&) { return path; };
    QTest::mouseClick(f.btnExport, Qt::LeftButton);
    // A refused export must leave no trace: no partial file, no remembered file name, and the
    // stored folder still the marker from SetUp.
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(messages.Seen.size(), 1);
    EXPECT_TRUE(messages.Seen.first().contains(QStringLiteral("KERN_PAIRS_\u00E9t\u00E9")))
        << messages.Seen.first().toStdString();
    EXPECT_TRUE(f.ExportFileName().isEmpty());
    EXPECT_EQ(AppSettings().OpenDialogInitialDirOpenTypeScripts, QStringLiteral("/nowhere/scripts"));
  });
}

TEST_F(DesignerCommands, ClearWithYesAlsoRemovesTheAnchorsNoKeepsThemCancelDoesNothing) {
  const struct {
    TModalResult Answer;
    bool Cleared;
    bool AnchorsKept;
  } cases[] = {{TModalResult::mrYes, true, false}, {TModalResult::mrNo, true, true}, {TModalResult::mrCancel, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Answer));
    Open([&](TOpenTypeDesignerForm& f) {
      TOpenTypeFeatureSet& set = *f.FeatureSet();
      // Taken anew in each round. Every round opens its own copy, and the one before was
      // cancelled, so an earlier Clear does not reach these numbers.
      const int32_t lookups = set.Lookups().Count();
      const int32_t anchors = set.Anchors().Count(), anchorClasses = set.AnchorClasses().Count();
      // Without anchors at the start, "removed" and "kept" would both read as zero and the Yes and
      // No rows could not be told apart.
      ASSERT_GT(anchors, 0);
      ASSERT_GT(anchorClasses, 0);
      // Gives the form an active lookup, so that the null check after Clear proves it let go of a
      // lookup the set no longer holds.
      f.LookupChanged(nullptr, FirstOfKind(set, lookuptype::PairAdjustment));
      qmtest::TMessages messages;
      messages.Answers = {c.Answer};
      QTest::mouseClick(f.btnClear, Qt::LeftButton);
      EXPECT_EQ(messages.Seen, QStringList{kClearQuestion});
      EXPECT_EQ(messages.Buttons.value(0), Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}));
      if (c.Cleared) {
        EXPECT_EQ(set.Lookups().Count(), 0);
        EXPECT_EQ(set.Features().Count(), 0);
        EXPECT_EQ(set.Scripts().Count(), 0);
        EXPECT_EQ(f.ActiveLookup(), nullptr);
      } else {
        EXPECT_EQ(set.Lookups().Count(), lookups);
        EXPECT_FALSE(f.HasChanges());
      }
      EXPECT_EQ(set.Anchors().Count(), c.AnchorsKept ? anchors : 0);
      EXPECT_EQ(set.AnchorClasses().Count(), c.AnchorsKept ? anchorClasses : 0);
    });
  }
}

TEST_F(DesignerCommands, ClearSubtableClearsOnlyAfterYes) {
  Open([&](TOpenTypeDesignerForm& f) {
    f.show();
    QApplication::processEvents();
    f.LookupChanged(nullptr, FirstOfKind(*f.FeatureSet(), lookuptype::PairAdjustment));
    TAbstractFeatureSetLookupSub* sub = f.ActiveLookupSub();
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(f.btnClearSubtable->isEnabled());
    const int32_t items = sub->ItemCount();
    ASSERT_GT(items, 0);
    qmtest::TMessages messages;
    // Answers are used up in order: the first click gets No and must change nothing, the second
    // gets Yes and clears.
    messages.Answers = {TModalResult::mrNo, TModalResult::mrYes};
    QTest::mouseClick(f.btnClearSubtable, Qt::LeftButton);
    EXPECT_EQ(sub->ItemCount(), items);
    EXPECT_FALSE(f.HasChanges());
    QTest::mouseClick(f.btnClearSubtable, Qt::LeftButton);
    EXPECT_EQ(messages.Seen, QStringList(2, QStringLiteral("Are you sure you want to clear the subtable?")));
    // Clearing empties the subtable but keeps the object. The pointer is compared first, because
    // sub may be asked for its count only if it is still the active one.
    ASSERT_EQ(f.ActiveLookupSub(), sub);
    EXPECT_EQ(sub->ItemCount(), 0);
    EXPECT_TRUE(f.HasChanges());
  });
}

TEST_F(DesignerCommands, TheLookupCodeEditorPutsItsLookupInTheOldOnesPlace) {
  Open([&](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TAbstractFeatureSetLookup* old = FirstOfKind(set, lookuptype::PairAdjustment);
    ASSERT_NE(old, nullptr);
    // Index and count are noted before the edit, because lookup order matters in a font: the new
    // lookup has to take this very position, not be appended.
    const int32_t index = set.Lookups().IndexOf(old);
    const int32_t count = set.Lookups().Count();
    f.LookupChanged(nullptr, old);
    ASSERT_TRUE(f.acCodeEditor->isEnabled());
    TAbstractFeatureSetLookup* given = nullptr;
    // The hook stays installed for the rest of the body, so the later direct calls to
    // OpenLookupInCodeEditor also pass through it and update given.
    f.RunCodeEditor = [&](TCodeEditorForm& aEditor) {
      given = aEditor.ActiveLookup();
      return AcceptEditor(aEditor);
    };
    f.acCodeEditor->trigger();
    EXPECT_EQ(given, old);
    ASSERT_EQ(set.Lookups().Count(), count);
    TAbstractFeatureSetLookup* now = set.Lookups().Items(index);
    // From here on old is used only as an address to compare with or search for. It is never
    // dereferenced, since the set has replaced it.
    EXPECT_NE(now, old);
    EXPECT_EQ(now->GetInternalLookupType(), lookuptype::PairAdjustment);
    EXPECT_EQ(f.ActiveLookup(), now);
    // Every kern feature that had the old lookup has the new one.
    int referencing = 0;
    // Goes through all features, not just the first kern: none may still hold the old lookup. The
    // count afterwards catches the opposite error, where the old reference is dropped and no new
    // one put in.
    for (int32_t i = 0; i < set.Features().Count(); ++i) {
      TOpenTypeFeature* feature = set.Features().Items(i);
      EXPECT_EQ(feature->Lookups().IndexOf(old), -1);
      if (feature->Lookups().IndexOf(now) >= 0) ++referencing;
    }
    EXPECT_GT(referencing, 0);

    // A lookup a contextual lookup calls: the call goes to the new lookup.
    TAbstractFeatureSetLookup* called = FirstOfKind(set, lookuptype::SingleSubstitution);
    TAbstractFeatureSetLookup* chain = FirstOfKind(set, lookuptype::ChainingContext);
    ASSERT_NE(called, nullptr);
    ASSERT_NE(chain, nullptr);
    const QString callsBefore = TOpenTypeDecompiler::DecompileLookup(TOpenTypeCompilerType::dcFEA, chain);
    ASSERT_TRUE(callsBefore.contains(QStringLiteral("lookup ") + called->Name())) << callsBefore.toStdString();
    f.OpenLookupInCodeEditor(called, false);
    TAbstractFeatureSetLookup* replacement = FirstOfKind(set, lookuptype::SingleSubstitution);
    ASSERT_NE(replacement, called);
    // The rename comes after the swap on purpose. The contextual lookup's text can show the new
    // name only if its call points at the new object; a call kept by name or bound to the old
    // lookup would not follow.
    replacement->SetName(QStringLiteral("Replacement_Single"));
    const QString callsAfter = TOpenTypeDecompiler::DecompileLookup(TOpenTypeCompilerType::dcFEA, chain);
    EXPECT_TRUE(callsAfter.contains(QStringLiteral("lookup Replacement_Single"))) << callsAfter.toStdString();

    // A lookup without subtables is not opened.
    TAbstractFeatureSetLookup* empty = set.AddLookup(lookuptype::SingleSubstitution);
    f.LookupChanged(nullptr, empty);
    EXPECT_FALSE(f.acCodeEditor->isEnabled());
    // Reset, because the edit of the called lookup above left a value in it. The direct call below
    // goes round the disabled action, so the refusal has to come from OpenLookupInCodeEditor
    // itself.
    given = nullptr;
    f.OpenLookupInCodeEditor(empty, true);
    EXPECT_EQ(given, nullptr);
  });
}

TEST_F(DesignerCommands, ADroppedScriptOpensInTheCodeEditorAfterTheDrop) {
  const QString path = ImportFile();
  Open([&](TOpenTypeDesignerForm& f) {
    QString editorFile;
    f.RunCodeEditor = [&](TCodeEditorForm& aEditor) {
      editorFile = aEditor.Filename();
      return AcceptEditor(aEditor);
    };
    QMimeData data;
    // The events carry only a pointer to this object, so it has to outlive both of them.
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop handler only notes the path in FileToBeOpened. The editor comes later from the
    // event loop, which the wait below lets run for up to two seconds.
    EXPECT_TRUE(editorFile.isEmpty()) << "not while the drop runs";
    EXPECT_EQ(f.FileToBeOpened, path);
    EXPECT_TRUE(qmtest::WaitUntil([&] { return !editorFile.isEmpty(); }, 2000));
    EXPECT_EQ(editorFile, path);
    // The noted path is used up by the opening, so the same file is not opened a second time.
    EXPECT_TRUE(f.FileToBeOpened.isEmpty());
    EXPECT_EQ(LookupNames(*f.FeatureSet()), QStringList{QStringLiteral("IMPORTED_LIGA")});
  });
}

// The compile reaches the font at once: its set and the values its source
// sets are one step, which one undo takes back whole and one redo gives again.
TEST_F(DesignerCommands, AnImportedScriptReachesTheFontWithItsValuesAsOneUndoStep) {
  const QString path = Dir + QStringLiteral("/values.fea");
  // The table block sets a value outside the layout set. That gives the compile two places to
  // write to, which is what makes the single undo step worth checking.
  WriteFile(path,
            "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
            "lookup IMPORTED_LIGA {\n  sub f i by f_i;\n} IMPORTED_LIGA;\n"
            "feature liga {\n  lookup IMPORTED_LIGA;\n} liga;\n"
            "table OS/2 {\n  XHeight 612;\n} OS/2;\n");
  TFontContainer& font = H.Doc();
  // Serialises either the layout set alone or the whole document. Comparing bytes catches
  // leftovers in state that the name and x-height checks do not look at.
  const auto stream = [&](bool aLayout) {
    TMemoryStream s;
    if (aLayout)
      font.FeatureSet().SaveToProjectStreamEx(s);
    else
      font.SaveToProjectStreamEx(s);
    return s.Bytes();
  };
  const auto xHeight = [&] { return font.FontMasters().DefaultMaster()->Metrics().xHeight; };
  const QStringList namesBefore = LookupNames(font.FeatureSet());
  const QByteArray layoutBefore = stream(true), before = stream(false);
  const auto xHeightBefore = xHeight();
  // If the fixture already had 612, neither the import nor the undo would visibly change the
  // value.
  ASSERT_NE(xHeightBefore, 612);
  ASSERT_NE(namesBefore, QStringList{QStringLiteral("IMPORTED_LIGA")});
  const int32_t undos = H.Manager.UndoRedoRepeat().UndoCount();
  // Declared outside the body so that it also records while the window closes. The single question
  // found afterwards shows that closing asked nothing.
  qmtest::TMessages messages;
  messages.Answers = {TModalResult::mrYes};
  Open([&](TOpenTypeDesignerForm& f) {
    f.ChooseImportFile = [&](const QString&) { return path; };
    f.RunCodeEditor = [](TCodeEditorForm& aEditor) { return AcceptEditor(aEditor); };
    QTest::mouseClick(f.btnImport, Qt::LeftButton);
    EXPECT_EQ(LookupNames(*f.FeatureSet()), QStringList{QStringLiteral("IMPORTED_LIGA")});
    EXPECT_EQ(LookupNames(font.FeatureSet()), QStringList{QStringLiteral("IMPORTED_LIGA")});
    EXPECT_EQ(xHeight(), 612);
    // The copy holds nothing the font lacks: closing asks nothing, applies nothing.
    EXPECT_FALSE(f.HasChanges());
  });
  EXPECT_EQ(messages.Seen, QStringList{kImportQuestion});
  // Counted after the window was closed with Cancel: the compile made one step, and closing
  // neither added another nor took it back.
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), undos + 1);
  const QByteArray layoutAfter = stream(true), after = stream(false);

  H.Manager.PerformUndo();
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), undos);
  EXPECT_EQ(LookupNames(font.FeatureSet()), namesBefore);
  EXPECT_EQ(xHeight(), xHeightBefore);
  EXPECT_EQ(stream(true), layoutBefore);
  EXPECT_EQ(stream(false), before);
  H.Manager.PerformRedo();
  EXPECT_EQ(LookupNames(font.FeatureSet()), QStringList{QStringLiteral("IMPORTED_LIGA")});
  EXPECT_EQ(xHeight(), 612);
  EXPECT_EQ(stream(true), layoutAfter);
  EXPECT_EQ(stream(false), after);
}

TEST_F(DesignerCommands, GenerationRunsTheDialogsChoicesOnTheCopyAndCancelChangesNothing) {
  Open([&](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TVirtualKerningFeatureTree& tree = f.FeaturesFrame()->Tree();
    ASSERT_TRUE(tree.OnDoGenerateAndUpdate);
    bool asked = false;
    // Has to be armed before the callback is called, because the callback stays inside the modal
    // dialog until it is answered.
    designertest::AnswerNextDialog<TFeatureSettingsForm>([&](TFeatureSettingsForm& aForm) {
      asked = true;
      aForm.reject();
    });
    tree.OnDoGenerateAndUpdate(&tree);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(f.HasChanges());

    // The peer: the same run on a copy of the copy.
    TOpenTypeFeatureSet peer(&H.Doc());
    RegisterDefaultLookupClasses(peer);
    peer.SetVariationModel(set.FontMasters(), set.ItemVariationStore());
    // The peer takes its content before the run changes the set, so both runs start from the same
    // state. The lookup classes are registered on it first, ahead of the copy.
    peer.AssignQM14(set);
    const qsizetype before = set.Lookups().Count();
    TFeatureGenerationOptions options;
    designertest::AnswerNextDialog<TFeatureSettingsForm>([&](TFeatureSettingsForm& aForm) {
      // The options are read from the dialog just before OK, so the peer is generated with exactly
      // the choices the designer used.
      options = aForm.Options();
      QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
    });
    tree.OnDoGenerateAndUpdate(&tree);
    GenerateFeatures(&H.Doc(), &peer, options);
    QStringList made = LookupNames(set), expected = LookupNames(peer);
    // Only the set of names is compared, not the order. The size check after it rules out the case
    // where both runs made nothing and still agree.
    made.sort();
    expected.sort();
    EXPECT_EQ(made, expected);
    EXPECT_GT(made.size(), before) << "the run made lookups";
    EXPECT_TRUE(f.HasChanges());
  });
}

// A collapsed script stays collapsed through a generation run, an expanded
// one expanded: the run keeps the scripts its nodes name.
TEST_F(DesignerCommands, GenerationKeepsTheTreesExpandedScripts) {
  Open([&](TOpenTypeDesignerForm& f) {
    TVirtualKerningFeatureTree& tree = f.FeaturesFrame()->Tree();
    const auto scriptNodes = [&] {
      std::vector<TFeatureTreeNode*> nodes;
      // Collected afresh on each call, so that after the run no node pointer from before is used.
      // The dynamic_cast here is what entitles the later static_casts to TScriptNodeData.
      for (TFeatureTreeNode* node : tree.AllNodes())
        if (dynamic_cast<TScriptNodeData*>(node->Data)) nodes.push_back(node);
      return nodes;
    };
    const std::vector<TFeatureTreeNode*> before = scriptNodes();
    // The first and last nodes must be different ones. With a single script, collapse and expand
    // would hit the same node.
    ASSERT_GE(before.size(), 2u) << "the fixture has two scripts or more";
    tree.collapse(tree.IndexOf(before.front()));
    tree.expand(tree.IndexOf(before.back()));
    // The scripts are remembered instead of the nodes, as they are what identifies an entry once
    // the tree has been filled again.
    const auto* collapsed = static_cast<TScriptNodeData*>(before.front()->Data)->Script();
    const auto* expanded = static_cast<TScriptNodeData*>(before.back()->Data)->Script();
    designertest::AnswerNextDialog<TFeatureSettingsForm>(
        [&](TFeatureSettingsForm& aForm) { QTest::mouseClick(aForm.btnOK, Qt::LeftButton); });
    tree.OnDoGenerateAndUpdate(&tree);
    int seen = 0;
    for (TFeatureTreeNode* node : scriptNodes()) {
      const auto* script = static_cast<TScriptNodeData*>(node->Data)->Script();
      if (script != collapsed && script != expanded) continue;
      EXPECT_EQ(tree.isExpanded(tree.IndexOf(node)), script == expanded);
      ++seen;
    }
    // Without this count the loop would also pass when neither script turned up in the tree.
    EXPECT_EQ(seen, 2);
  });
}

TEST_F(DesignerCommands, AutoKerningTwiceLeavesOneLatnKernTheNewestInLatnKern) {
  Open([&](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    const int32_t lookups = set.Lookups().Count();
    const auto runWizard = [&] {
      int pages = 0;
      designertest::AnswerNextDialog<TAutoKernExForm>([&pages](TAutoKernExForm& aForm) {
        // CurrentPage counts from 0. The first page gives 1, the page after Next gives 2, and the
        // second Next finishes the wizard. If the first Next did not move on, the result would
        // stay 1.
        pages = aForm.CurrentPage() + 1;
        aForm.btnNextClick();
        pages = aForm.CurrentPage() + 1;
        aForm.btnNextClick();
      });
      QTest::mouseClick(f.btnKernWizard, Qt::LeftButton);
      return pages;
    };
    EXPECT_EQ(runWizard(), 2) << "both pages for a new lookup";
    TAbstractFeatureSetLookup* first = LookupNamed(set, QStringLiteral("latn_kern"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(set.Lookups().Count(), lookups + 1);
    // Marked, to tell it from the next run's.
    first->AddSubTable();
    runWizard();
    EXPECT_EQ(LookupNames(set).count(QStringLiteral("latn_kern")), 1);
    TAbstractFeatureSetLookup* newest = LookupNamed(set, QStringLiteral("latn_kern"));
    ASSERT_NE(newest, nullptr);
    // One run makes a lookup with one subtable, and the marked one had two. Finding one again
    // proves a new lookup; comparing addresses would not, since a freed address can be used again.
    EXPECT_EQ(newest->SubTables().Count(), 1);
    EXPECT_EQ(set.Lookups().Count(), lookups + 1);
    // Indexes count from 0, so the old count is the last place in the list: with 19 lookups
    // before, there are 20 now and the new one is at 19.
    EXPECT_EQ(set.Lookups().IndexOf(newest), lookups) << "appended";
    TOpenTypeFeature* kern = set.FindFeature(ScriptTag("latn"), DefaultLanguageTag, FeatureTag("kern"));
    ASSERT_NE(kern, nullptr);
    EXPECT_GE(kern->Lookups().IndexOf(newest), 0);
    EXPECT_EQ(f.ActiveLookup(), newest);
    EXPECT_EQ(UI.Requests(QStringLiteral("progress:")),
              QStringList(2, QStringLiteral("progress: Generating kerning")));

    // A stopped run adds nothing and keeps the lookup there is.
    newest->AddSubTable();
    UI.CancelRuns = true;
    TOpticalKerningSettings settings;
    settings.SpacingFactor = 30;
    // Called directly, without the wizard, so that the refused progress run is the only thing that
    // can stop it. The two subtables checked below are the run's own and the mark added above.
    EXPECT_FALSE(f.RunOpticalKerning(settings));
    EXPECT_EQ(set.Lookups().Count(), lookups + 1);
    EXPECT_EQ(LookupNamed(set, QStringLiteral("latn_kern")), newest);
    EXPECT_EQ(newest->SubTables().Count(), 2);
  });
}

TEST_F(DesignerCommands, TheKernWizardRefusesASymbolFont) {
  // The flag is set on the font before the designer opens, so the window meets a symbol font from
  // the start.
  H.Doc().BeginUpdate();
  H.Doc().SetIsSymbol(true);
  H.Doc().EndUpdate(true);
  Open([&](TOpenTypeDesignerForm& f) {
    bool opened = false;
    // Owns the polling timer and ends it with this body. No wizard is expected, so a timer owned
    // by the application would go on ticking and later write to opened after it is gone. Being
    // declared after opened, it is destroyed first.
    QObject watch;
    WhenModalIs<TAutoKernExForm>(
        [&opened](TAutoKernExForm& aForm) {
          opened = true;
          aForm.reject();
        },
        &watch);
    qmtest::TMessages messages;
    QTest::mouseClick(f.btnKernWizard, Qt::LeftButton);
    EXPECT_EQ(messages.Seen, QStringList{QStringLiteral("This feature works with Unicode fonts only.")});
    EXPECT_FALSE(opened);
    EXPECT_FALSE(f.HasChanges());
  });
}

TEST_F(DesignerCommands, ShowAutoKernOpensTheWizardOnceTheDesignerIsVisible) {
  int wizards = 0;
  bool designerVisible = false;
  // Set directly instead of through Open, because the wizard appears only once the form is visible
  // and running its event loop, which needs the exec() below.
  UI.OnDesigner = [&](TOpenTypeDesignerForm& aForm) {
    EXPECT_TRUE(aForm.StartAutoKern());
    WhenModalIs<TAutoKernExForm>([&](TAutoKernExForm& aWizard) {
      ++wizards;
      designerVisible = aForm.isVisible();
      EXPECT_FALSE(aWizard.PerformOnExistingLookup);
      aWizard.reject();
      // The wizard is still open inside the designer at this moment. Queuing the reject lets the
      // wizard's loop end first, and the designer closes when control is back in its own.
      QTimer::singleShot(0, &aForm, [&aForm] { aForm.reject(); });
    });
    aForm.exec();
  };
  EXPECT_FALSE(H.Manager.ShowAutoKern());
  EXPECT_EQ(wizards, 1);
  EXPECT_TRUE(designerVisible);
}

TEST(DesignerHelp, TheLookupKindChoosesThePageAndFeatureParametersWin) {
  // The first argument of the call, 335, is the page for kinds without one of their own: kinds 0,
  // 9 and 14 return it unchanged, while kind 1 gives 339. With the last argument true, the kind no
  // longer matters and the result is 353.
  const struct {
    int Kind;
    int Topic;
  } cases[] = {{0, 335},  {1, 339},  {2, 340},  {3, 341},  {4, 341},  {5, 342},  {6, 341},  {7, 352},
               {8, 342},  {9, 335},  {10, 335}, {11, 335}, {14, 335}, {15, 342}, {16, 342}, {17, 342}};
  for (const auto& c : cases) {
    EXPECT_EQ(DesignerHelpContext(335, c.Kind, false), c.Topic) << c.Kind;
    EXPECT_EQ(DesignerHelpContext(335, c.Kind, true), 353) << c.Kind;
  }
}

TEST_F(DesignerCommands, HelpFollowsTheActiveLookupAndTheFeatureParameterPages) {
  Open([&](TOpenTypeDesignerForm& f) {
    // With no lookup active, the form's general page applies.
    EXPECT_EQ(f.CurrentHelpContext(), TOpenTypeDesignerForm::HelpContext);
    const struct {
      int Kind;
      int Topic;
    } lookups[] = {{lookuptype::PairAdjustment, 340}, {lookuptype::MarkToLigature, 341},
                   {lookuptype::CursiveAttachment, 352}, {lookuptype::ReverseChainingContext, 342},
                   {lookuptype::Ligature, 335}};
    for (const auto& c : lookups) {
      f.LookupChanged(nullptr, FirstOfKind(*f.FeatureSet(), c.Kind));
      EXPECT_EQ(f.CurrentHelpContext(), c.Topic) << c.Kind;
    }
    // The pair lookup is active again before the pages change. Its own topic is 340, so 353 below
    // shows that the page wins over the lookup, and the return to 340 on dmpVariations shows that
    // the lookup was not lost.
    f.LookupChanged(nullptr, FirstOfKind(*f.FeatureSet(), lookuptype::PairAdjustment));
    for (const int page : {dmpFPSZ, dmpFPSS, dmpFPCV}) {
      f.pcMain->setCurrentIndex(page);
      EXPECT_EQ(f.CurrentHelpContext(), 353) << page;
    }
    f.pcMain->setCurrentIndex(dmpVariations);
    EXPECT_EQ(f.CurrentHelpContext(), 340);
  });
}

TEST_F(DesignerCommands, TheClassManagersOkHandsItsClassesToTheCopyCancelLeavesIt) {
  Open([&](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    f.LookupChanged(nullptr, FirstOfKind(set, lookuptype::PairAdjustment));
    const QStringList lookups = LookupNames(set);
    const auto hasClass = [&set](const QString& aName) {
      for (int32_t i = 0; i < set.GlyphClasses().Count(); ++i)
        if (set.GlyphClasses().Items(i)->Name() == aName) return true;
      return false;
    };
    // Cancel has to go first: after the OK round the class and the change flag stay in the copy,
    // and a Cancel round could no longer show that it leaves things alone.
    for (const bool ok : {false, true}) {
      SCOPED_TRACE(ok ? "OK" : "Cancel");
      bool shown = false;
      designertest::AnswerNextDialog<TClassManagerForm>([&](TClassManagerForm& aForm) {
        shown = true;
        // The class is made in the dialog's own set, while hasClass looks in the designer's. It
        // can appear there only by the handover on OK.
        aForm.FeatureSet().GlyphClasses().ForceByName(QStringLiteral("Made_In_Manager"));
        if (ok)
          aForm.accept();
        else
          aForm.reject();
      });
      f.acClassManager->trigger();
      EXPECT_TRUE(shown);
      EXPECT_EQ(hasClass(QStringLiteral("Made_In_Manager")), ok);
      EXPECT_EQ(f.HasChanges(), ok);
      // The handover replaces the lookups as objects, so they are compared by name and order, not
      // by address.
      EXPECT_EQ(LookupNames(set), lookups);
    }
    // The editors let go of the lookups the set replaced.
    EXPECT_EQ(f.ActiveLookup(), nullptr);
  });
}

TEST_F(DesignerCommands, ShowAutoKernFinishedAndOkGivesTheFontItsLatnKernInOneStep) {
  const int32_t undos = H.Manager.UndoRedoRepeat().UndoCount();
  UI.OnDesigner = [&](TOpenTypeDesignerForm& aForm) {
    WhenModalIs<TAutoKernExForm>([&aForm](TAutoKernExForm& aWizard) {
      aWizard.btnNextClick();
      aWizard.btnNextClick();
      // Queued for the designer's loop, since the wizard is still the active modal while this
      // runs. OK, not Cancel, is what carries the copy into the font here.
      QTimer::singleShot(0, &aForm, [&aForm] { QTest::mouseClick(aForm.btnOK, Qt::LeftButton); });
    });
    aForm.exec();
  };
  EXPECT_TRUE(H.Manager.ShowAutoKern());
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), undos + 1);
  // Looks in the font's own set: the designer and its copy are done with by now.
  TOpenTypeFeatureSet& own = H.Doc().FeatureSet();
  TAbstractFeatureSetLookup* kern = LookupNamed(own, QStringLiteral("latn_kern"));
  ASSERT_NE(kern, nullptr);
  TOpenTypeFeature* feature = own.FindFeature(ScriptTag("latn"), DefaultLanguageTag, FeatureTag("kern"));
  ASSERT_NE(feature, nullptr);
  EXPECT_GE(feature->Lookups().IndexOf(kern), 0);
}

// A lookup whose items are all gone comes back from the code editor as an
// empty lookup of its kind, in its place, its flags kept.
TEST_F(DesignerCommands, AnEmptiedLookupGoesThroughTheLookupCodeEditor) {
  Open([&](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    for (const int kind : {lookuptype::PairAdjustment, lookuptype::Ligature, lookuptype::MarkToBase}) {
      SCOPED_TRACE(kind);
      TAbstractFeatureSetLookup* old = FirstOfKind(set, kind);
      ASSERT_NE(old, nullptr);
      const int32_t index = set.Lookups().IndexOf(old);
      const QString name = old->Name();
      qmtest::TMessages messages;
      // Clearing a lookup from the tree asks first, so each round needs its own Yes.
      messages.Answers = {TModalResult::mrYes};
      f.TreeClearLookup(old);
      ASSERT_EQ(old->ItemCount(), 0);
      const uint16_t flags = 1;  // right to left
      // A flag other than zero, set after the clearing. It has to travel through the generated
      // text and back, as there are no items left to carry anything.
      old->SetFlags(flags);
      f.LookupChanged(nullptr, old);
      ASSERT_TRUE(f.acCodeEditor->isEnabled());
      QString source;
      bool accepted = false;
      f.RunCodeEditor = [&](TCodeEditorForm& aEditor) {
        source = aEditor.mmoSource->toPlainText();
        accepted = AcceptEditor(aEditor);
        return accepted;
      };
      f.acCodeEditor->trigger();
      EXPECT_TRUE(accepted) << source.toStdString();
      // Found by position, so this line also checks the place. The old pointer serves for
      // comparison only.
      TAbstractFeatureSetLookup* now = set.Lookups().Items(index);
      ASSERT_NE(now, old);
      EXPECT_EQ(now->GetInternalLookupType(), kind);
      EXPECT_EQ(now->Name(), name);
      EXPECT_EQ(now->Flags(), flags) << source.toStdString();
      // One empty subtable, not none: a lookup without subtables would be refused by the code
      // editor the next time.
      EXPECT_EQ(now->SubTables().Count(), 1);
      EXPECT_EQ(now->ItemCount(), 0);
      EXPECT_EQ(f.ActiveLookup(), now);
    }
  });
}

// A reverse chaining lookup compiles only with the whole set: the commands
// that would open the code editor on it alone are off and say why.
TEST_F(DesignerCommands, TheLookupCodeEditorIsOffOnAReverseChainingLookupWithTheReason) {
  Open([&](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TAbstractFeatureSetLookup* reverse = FirstOfKind(set, lookuptype::ReverseChainingContext);
    ASSERT_NE(reverse, nullptr);
    const QString reason = QStringLiteral(
        "A reverse chaining lookup compiles only with the whole feature set: open the Code Editor on the feature "
        "set instead");
    TVirtualKerningFeatureTree& tree = f.FeaturesFrame()->Tree();
    // Selected through the tree rather than with LookupChanged, because the tree's own action is
    // checked along with the form's. Pending events run before the states are read.
    tree.SetActiveLookupInLookupsCategory(reverse);
    QApplication::processEvents();
    ASSERT_EQ(f.ActiveLookup(), reverse);
    QAction* treeAction = f.FeaturesFrame()->Action(QStringLiteral("acCodeEditor"));
    for (QAction* action : {f.acCodeEditor, treeAction}) {
      SCOPED_TRACE(action->text().toStdString());
      EXPECT_FALSE(action->isEnabled());
      EXPECT_EQ(action->toolTip(), reason);
    }
    bool ran = false;
    f.RunCodeEditor = [&](TCodeEditorForm&) {
      ran = true;
      return false;
    };
    // Calls past the disabled actions, to show that the command itself refuses this kind and not
    // just its buttons.
    f.OpenLookupInCodeEditor(reverse, true);
    EXPECT_FALSE(ran);
    // Another lookup: on again, with its own hint.
    TAbstractFeatureSetLookup* pair = FirstOfKind(set, lookuptype::PairAdjustment);
    // Switching to another kind must bring back both the enabled state and the usual tooltip;
    // otherwise the reason would stick to lookups it does not apply to.
    tree.SetActiveLookupInLookupsCategory(pair);
    QApplication::processEvents();
    EXPECT_TRUE(f.acCodeEditor->isEnabled());
    EXPECT_TRUE(treeAction->isEnabled());
    EXPECT_EQ(treeAction->toolTip(), QStringLiteral("Open the selected lookup in the code editor"));
  });
}
