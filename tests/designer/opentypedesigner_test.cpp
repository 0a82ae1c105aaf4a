// The designer window offscreen on NotoSans-Regular, opened the way the font
// manager opens it: the editor page, labels and caption per lookup kind, the
// lookup settings bar (flags, mark filtering set, empty lookups), the close
// question, Apply's messages, Ctrl+L, and the window's life cycle (Cancel
// leaves the font byte-equal, OK is one undo step, glyph names come back on
// every path), with grabs at scale 1 and 1.5.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <stdexcept>

#include "designer/activedata.h"
#include "designer/codeeditorfrm.h"
#include "designer/deletefeaturelookupfrm.h"
#include "designer/designersettingsfrm.h"
#include "designer/designer.requests.h"
#include "designer/opentypedesignerfrm.h"
#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/featuretree.nodes.h"
#include "layout/otlf.lookupclasses.h"
#include "designertestsupport.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.dialogsteps.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/classes.streams.h"
#include "foundation/gui/widewarningfrm.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.lookuptypes.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Receives the manager's request to run the designer window and passes it to the test's function
// instead of entering a modal loop. With no function set the answer is false, as if the window had
// been cancelled.
class TDesignerWindowUI : public qmtest::TRecordingUIService, public TDesignerDialogsRequests {
 public:
  // Returns true when the window was accepted.
  std::function<bool(TOpenTypeDesignerForm&)> OnDesigner;

 protected:
  bool RunOpenTypeDesigner(TOpenTypeDesignerForm& aForm) override { return OnDesigner && OnDesigner(aForm); }
};

// The whole font as bytes, so that two states can be compared for equality without naming single
// properties.
QByteArray FontProjectStream(TFontContainer& aFont) {
  TMemoryStream stream;
  aFont.SaveToProjectStreamEx(stream);
  return stream.Bytes();
}

// Copies the names, so a list taken earlier is not touched by later renaming.
QStringList GlyphNameList(TFontContainer& aFont) {
  QStringList names;
  for (int32_t i = 0; i < aFont.Count(); ++i) names << aFont.Items(i)->Name();
  return names;
}

QStringList FilterBoxTexts(const QComboBox* aBox) {
  QStringList texts;
  for (int i = 0; i < aBox->count(); ++i) texts << aBox->itemText(i);
  return texts;
}

// The first lookup of the working copy of that kind with at least one subtable.
TAbstractFeatureSetLookup* FontLookup(TOpenTypeFeatureSet& aSet, int aKind) {
  // Goes through the lookups in list order and takes the first match. The result is null when the
  // font has none of that kind, so callers check it before use.
  for (int32_t i = 0; i < aSet.Lookups().Count(); ++i) {
    TAbstractFeatureSetLookup* lookup = aSet.Lookups().Items(i);
    // A lookup without a subtable would show the empty page, so it is no use to the tests and is
    // passed over.
    if (lookup->GetInternalLookupType() == aKind && lookup->SubTables().Count() > 0) return lookup;
  }
  return nullptr;
}

// Opens the font through the manager and runs a test's body on the designer window. The
// application settings are shared by the whole process, so the fixture saves those it touches and
// writes them back afterwards.
class OpenTypeDesigner : public ::testing::Test {
 protected:
  // The window may be shown, and stores its placement on closing.
  designertest::TDesignerPlacement fPlacement;
  void SetUp() override {
    // Saved before the font is opened: TearDown also runs after a skip and would otherwise write
    // back the members' initial values.
    fWarn = AppSettings().WarnBeforeCloseOpenTypeDesigner;
    fPreviewHeight = AppSettings().OpenTypeDesignerPreviewHeight;
    fTreeWidth = AppSettings().OpenTypeDesignerTreeWidth;
    // Makes the close question the starting point whatever was stored. Tests that drop a changed
    // copy without testing the question turn it off themselves.
    AppSettings().WarnBeforeCloseOpenTypeDesigner = true;
    QString skip;
    if (!H.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
    H.Manager.SetUIService(&UI);
  }
  void TearDown() override {
    AppSettings().WarnBeforeCloseOpenTypeDesigner = fWarn;
    AppSettings().OpenTypeDesignerPreviewHeight = fPreviewHeight;
    AppSettings().OpenTypeDesignerTreeWidth = fTreeWidth;
    // The runner is set on the form's type, not on one window, so it is cleared here to keep it
    // from reaching the next test.
    TCodeEditorForm::SetSettingsDialogRunner(nullptr);
  }
  int32_t Undos() { return H.Manager.UndoRedoRepeat().UndoCount(); }
  // Runs aBody on the window the manager opens; the window then closes the
  // way aBody left it (accepted or not).
  bool Open(const std::function<void(TOpenTypeDesignerForm&)>& aBody) {
    // The form's result decides: after accept() the manager is told true, after reject() or a body
    // that just returns it is told false.
    UI.OnDesigner = [aBody](TOpenTypeDesignerForm& aForm) {
      aBody(aForm);
      return aForm.result() == QDialog::Accepted;
    };
    // This is the manager's answer, not the window's: OK on an unchanged copy still returns false.
    return H.Manager.ShowOpenTypeDesigner(false);
  }
  // Flips "Ignore &Ligatures" of the font's first pair lookup: a change of the copy.
  static TAbstractFeatureSetLookup* EditFlags(TOpenTypeDesignerForm& aForm) {
    TAbstractFeatureSetLookup* lookup = FontLookup(*aForm.FeatureSet(), lookuptype::PairAdjustment);
    if (!lookup) return nullptr;
    // The lookup has to be active first, since the check box writes to the lookup that the window
    // shows.
    aForm.LookupChanged(nullptr, lookup);
    // Inverting the box gives a real change whatever the font's own flag is; setting a fixed value
    // might change nothing.
    aForm.cbIgnoreLigatures->setChecked(!aForm.cbIgnoreLigatures->isChecked());
    return lookup;
  }

  qmtest::TActionHarness H;
  TDesignerWindowUI UI;

 private:
  bool fWarn = true;
  int32_t fPreviewHeight = 0;
  int32_t fTreeWidth = 0;
};

}  // namespace

TEST(OpenTypeDesignerRouting, EveryLookupKindHasItsEditorPage) {
  struct TCase {
    int Kind;
    int Page;
  };
  // Several kinds share a page: the three mark kinds and cursive attachment use depMarkToBase,
  // four substitution kinds use depSimple. Unknown, 9, 10 and Extension have no editor and give
  // depNone.
  const TCase cases[] = {
      {lookuptype::Unknown, depNone},
      {lookuptype::SingleAdjustment, depSingle},
      {lookuptype::PairAdjustment, depPair},
      {lookuptype::MarkToBase, depMarkToBase},
      {lookuptype::MarkToMark, depMarkToBase},
      {lookuptype::ChainedContextPositioning, depChainedContext},
      {lookuptype::MarkToLigature, depMarkToBase},
      {lookuptype::CursiveAttachment, depMarkToBase},
      {lookuptype::ContextPositioning, depChainedContext},
      {9, depNone},
      {10, depNone},
      {lookuptype::SingleSubstitution, depSimple},
      {lookuptype::MultipleSubstitution, depSimple},
      {lookuptype::Alternate, depSimple},
      {lookuptype::Ligature, depSimple},
      {lookuptype::ChainingContext, depChainedContext},
      {lookuptype::Context, depChainedContext},
      {lookuptype::ReverseChainingContext, depRevChainContext},
      {lookuptype::Extension, depNone},
  };
  for (const TCase& c : cases) EXPECT_EQ(EditorPageOfLookupKind(c.Kind), c.Page) << "kind " << c.Kind;
}

TEST_F(OpenTypeDesigner, ALookupShowsThePageLabelsAndCaptionOfItsKind) {
  Open([](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    // Taken before a lookup is shown. The expected captions below are built on it, and it has to
    // return once no lookup is active.
    const QString caption = f.windowTitle();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("OpenType Designer - ")));
    EXPECT_EQ(f.pcEditor->currentIndex(), depNone);
    struct TCase {
      int Kind;
      int Page;
      const char* First;
      const char* Second;
      const char* GlyphFirst;
      const char* GlyphSecond;
      bool CompIndex;
    };
    // The four label texts and the last column are compared only for kinds on the depMarkToBase
    // page; they are left blank or false for the rest.
    const TCase cases[] = {
        {lookuptype::SingleAdjustment, depSingle, "", "", "", "", false},
        {lookuptype::PairAdjustment, depPair, "", "", "", "", false},
        {lookuptype::MarkToBase, depMarkToBase, "Base", "Mark", "Base", "Mark", false},
        {lookuptype::MarkToMark, depMarkToBase, "First Mark", "Second Mark", "First", "Second", false},
        {lookuptype::MarkToLigature, depMarkToBase, "Ligature", "Mark", "Ligature", "Mark", true},
        {lookuptype::CursiveAttachment, depMarkToBase, "Exit", "Entry", "Exit", "Entry", false},
        {lookuptype::ChainedContextPositioning, depChainedContext, "", "", "", "", false},
        {lookuptype::SingleSubstitution, depSimple, "", "", "", "", false},
        {lookuptype::Ligature, depSimple, "", "", "", "", false},
        {lookuptype::ChainingContext, depChainedContext, "", "", "", "", false},
        {lookuptype::ReverseChainingContext, depRevChainContext, "", "", "", "", false},
    };
    for (const TCase& c : cases) {
      // Adds the kind to the report of a failure inside the loop, where the line number alone
      // would not tell which case it was.
      SCOPED_TRACE(c.Kind);
      TAbstractFeatureSetLookup* lookup = set.AddLookup(c.Kind);
      lookup->SetName(QStringLiteral("probe"));
      // Needed for the page to appear: a lookup without subtables shows the empty page, as checked
      // further down.
      lookup->AddSubTable();
      f.LookupChanged(nullptr, lookup);
      EXPECT_EQ(f.pcMain->currentIndex(), dmpDesign);
      EXPECT_EQ(f.pcEditor->currentIndex(), c.Page);
      // The first subtable becomes the active one without being chosen in the box.
      EXPECT_EQ(f.ActiveLookupSub(), lookup->SubTables().Items(0));
      EXPECT_EQ(f.windowTitle(), QStringLiteral("%1 : probe (%2)").arg(caption, LookupTypeName(c.Kind)));
      EXPECT_EQ(f.cmbSubTable->count(), 1);
      EXPECT_TRUE(f.cmbSubTable->isEnabled());
      // A reverse chaining lookup compiles only with its whole set.
      EXPECT_EQ(f.acCodeEditor->isEnabled(), c.Kind != lookuptype::ReverseChainingContext);
      EXPECT_TRUE(f.cbIgnoreMarks->isEnabled());
      if (c.Page == depMarkToBase) {
        EXPECT_EQ(f.lblMarkGroupFirst->text(), QString::fromLatin1(c.First));
        EXPECT_EQ(f.lblMarkValuesSecond->text(), QString::fromLatin1(c.Second));
        EXPECT_EQ(f.lblMarkFirst->text(), QString::fromLatin1(c.GlyphFirst));
        EXPECT_EQ(f.lblMarkSecond->text(), QString::fromLatin1(c.GlyphSecond));
        // The window is not shown in this test, so isVisible() would be false for any control.
        // isHidden() tells whether the box itself was hidden; mark to ligature is the one kind
        // that keeps it.
        EXPECT_EQ(!f.cmbMarkCompIndex->isHidden(), c.CompIndex);
      }
    }
    // Extension and unknown lookups, as the importer makes them, show the empty page.
    for (const auto& factory : {set.GetGPOSLookupType(9), set.GetGSUBLookupType(7), set.GetGPOSLookupType(0)}) {
      ASSERT_TRUE(factory);
      TAbstractFeatureSetLookup* lookup = set.AddLookup(factory);
      lookup->AddSubTable();
      f.LookupChanged(nullptr, lookup);
      EXPECT_EQ(f.pcEditor->currentIndex(), depNone);
      // These lookups do have a subtable, so it is their kind that turns the flags and the clear
      // button off.
      EXPECT_FALSE(f.cbIgnoreMarks->isEnabled());
      EXPECT_FALSE(f.btnClearSubtable->isEnabled());
    }
    // No subtable: the empty page, an empty disabled box, nothing to clear or edit as code.
    TAbstractFeatureSetLookup* empty = set.AddLookup(lookuptype::PairAdjustment);
    f.LookupChanged(nullptr, empty);
    EXPECT_EQ(f.pcEditor->currentIndex(), depNone);
    EXPECT_EQ(f.cmbSubTable->count(), 0);
    EXPECT_FALSE(f.cmbSubTable->isEnabled());
    EXPECT_FALSE(f.btnClearSubtable->isEnabled());
    EXPECT_FALSE(f.acCodeEditor->isEnabled());
    for (QCheckBox* box : {f.cbRightToLeft, f.cbIgnoreBase, f.cbIgnoreLigatures, f.cbIgnoreMarks}) {
      // The boxes must not keep the state of the lookup shown before.
      EXPECT_FALSE(box->isChecked());
      EXPECT_FALSE(box->isEnabled());
    }
    // No lookup: the caption as opened.
    f.LookupChanged(nullptr, nullptr);
    EXPECT_EQ(f.windowTitle(), caption);
    EXPECT_EQ(f.ActiveData(), nullptr);
    // The probes are dropped with the copy.
    AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
    f.reject();
  });
  EXPECT_EQ(Undos(), 0);
}

TEST_F(OpenTypeDesigner, IgnoreMarksSetsEightAndTheSameFlagsAgainChangeNothing) {
  Open([](TOpenTypeDesignerForm& f) {
    TAbstractFeatureSetLookup* lookup = FontLookup(*f.FeatureSet(), lookuptype::PairAdjustment);
    ASSERT_NE(lookup, nullptr);
    // Starts from a known value, as the font's own flags could already have the bit set and the
    // box would then not change.
    lookup->SetFlags(0);
    f.LookupChanged(nullptr, lookup);
    EXPECT_FALSE(f.cbIgnoreMarks->isChecked());
    f.cbIgnoreMarks->setChecked(true);
    // Flags were 0 and one box was ticked, so 8 is the whole word and no other bit came along.
    EXPECT_EQ(lookup->Flags(), 8);
    EXPECT_TRUE(f.cbIgnoreMarks->isChecked());
    // Saves the copy before and after applying the same flags. Equal bytes cover the whole set,
    // not just the flag word.
    TMemoryStream once;
    f.FeatureSet()->SaveToProjectStreamEx(once);
    f.ApplyLookupFlags();
    TMemoryStream twice;
    f.FeatureSet()->SaveToProjectStreamEx(twice);
    EXPECT_EQ(once.Bytes(), twice.Bytes());
    EXPECT_EQ(lookup->Flags(), 8);
    // Another lookup and back: the box shows the lookup's word.
    f.LookupChanged(nullptr, nullptr);
    // With no lookup active the box is cleared, so the tick seen after coming back was read from
    // the lookup again.
    EXPECT_FALSE(f.cbIgnoreMarks->isChecked());
    f.LookupChanged(nullptr, lookup);
    EXPECT_TRUE(f.cbIgnoreMarks->isChecked());
    AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
    f.reject();
  });
  EXPECT_EQ(Undos(), 0);
}

TEST_F(OpenTypeDesigner, TheMarkFilterListsNoOneGlyphClass) {
  Open([](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    // Puts a one-glyph class into the list, so that its absence from the box means something.
    TGlyphClass* single = set.GlyphClasses().ForceByGlyphId(5);
    ASSERT_TRUE(single->IsSingleClass());
    // "None" comes first, then the classes in list order without the one-glyph ones.
    QStringList expected{QStringLiteral("None")};
    for (int32_t i = 0; i < set.GlyphClasses().Count(); ++i)
      if (!set.GlyphClasses().Items(i)->IsSingleClass()) expected << set.GlyphClasses().Items(i)->Name();
    // The test picks row 1 further down, which needs at least one class after "None".
    ASSERT_GT(expected.size(), 1) << "NotoSans has kerning classes";
    TAbstractFeatureSetLookup* lookup = FontLookup(set, lookuptype::PairAdjustment);
    ASSERT_NE(lookup, nullptr);
    f.LookupChanged(nullptr, lookup);
    EXPECT_EQ(FilterBoxTexts(f.cbMarkFilter), expected);
    EXPECT_EQ(f.cbMarkFilter->currentIndex(), 0);
    // A class chosen becomes the lookup's filtering set.
    f.cbMarkFilter->setCurrentIndex(1);
    // Found by name and not by row: "None" takes row 0 and one-glyph classes are skipped, so a row
    // is not an index into the class list.
    EXPECT_EQ(f.ActiveData()->FilterClass(), set.GlyphClasses().GetClassByName(expected[1]));
    AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
    f.reject();
  });
}

TEST_F(OpenTypeDesigner, CloseWithoutOkAsksOnlyForAChangedCopy) {
  // Unchanged: closes at once, nothing asked.
  int asked = 0;
  Open([&asked](TOpenTypeDesignerForm& f) {
    f.show();
    // Set up although no question is expected: if one did come, it would be counted and answered
    // instead of holding up the test.
    designertest::AnswerNextDialog<TWideWarningForm>([&asked](TWideWarningForm& w) {
      ++asked;
      w.btnNo->click();
    });
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(asked, 0);

  // Changed: Cancel, the close box and Ctrl+W ask; No keeps the window.
  QStringList questions;
  Open([&questions](TOpenTypeDesignerForm& f) {
    f.show();
    // The change is what makes the window ask; the assert ends the body if the font has no pair
    // lookup to edit.
    ASSERT_NE(EditFlags(f), nullptr);
    // Serves one dialog per call, so it has to be called again before each attempt to close.
    const auto answerNo = [&questions] {
      designertest::AnswerNextDialog<TWideWarningForm>([&questions](TWideWarningForm& w) {
        questions << w.windowTitle() + QStringLiteral(" / ") + w.lblMessage->text();
        w.btnNo->click();
      });
    };
    answerNo();
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    answerNo();
    f.close();
    EXPECT_TRUE(f.isVisible());
    answerNo();
    QTest::keyClick(&f, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(f.isVisible());
    // Yes with the box ticked closes and is remembered.
    designertest::AnswerNextDialog<TWideWarningForm>([](TWideWarningForm& w) {
      // The tick counts together with Yes: the window closes and the question is switched off for
      // later windows.
      w.cbDontShowAgain->setChecked(true);
      w.btnYes->click();
    });
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
  });
  const QString question = QStringLiteral("Confirm close / Are you sure you want to close this dialog without saving changes?");
  // Three entries for Cancel, the close box and Ctrl+W. The answer with Yes does not record its
  // question, so it adds none.
  EXPECT_EQ(questions, QStringList({question, question, question}));
  EXPECT_FALSE(AppSettings().WarnBeforeCloseOpenTypeDesigner);
  EXPECT_EQ(Undos(), 0);

  // Never asked again.
  asked = 0;
  Open([&asked](TOpenTypeDesignerForm& f) {
    f.show();
    // The setting is still off from the step before, so even a changed copy closes at once.
    ASSERT_NE(EditFlags(f), nullptr);
    designertest::AnswerNextDialog<TWideWarningForm>([&asked](TWideWarningForm& w) {
      ++asked;
      w.btnNo->click();
    });
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(asked, 0);
}

TEST_F(OpenTypeDesigner, ApplyReportsTheChangeOnceAndTheWindowStays) {
  qmtest::TMessages messages;
  Open([this](TOpenTypeDesignerForm& f) {
    f.show();
    ASSERT_NE(EditFlags(f), nullptr);
    // The first click carries the change into the font as one undo step while the window stays
    // open. The second finds copy and font equal and adds no step.
    QTest::mouseClick(f.btnApply, Qt::LeftButton);
    EXPECT_EQ(Undos(), 1);
    QTest::mouseClick(f.btnApply, Qt::LeftButton);
    EXPECT_EQ(Undos(), 1);
    EXPECT_TRUE(f.isVisible());
    // The copy equals the font again: Cancel does not ask.
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
  });
  // One message for each click, in that order, and none from the final Cancel.
  EXPECT_EQ(messages.Seen,
            QStringList({QStringLiteral("The changes have been applied."), QStringLiteral("No changes have been found.")}));
  EXPECT_EQ(H.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("OpenType Designer Changes"));
}

TEST_F(OpenTypeDesigner, CtrlLTogglesTheTopPanel) {
  Open([](TOpenTypeDesignerForm& f) {
    f.show();
    QApplication::processEvents();
    // Read after the window is shown and events have run, since the splitter gets its real sizes
    // with the layout.
    const QList<int> sizes = f.splContent->sizes();
    // The panel has to be open at first, or a height of 0 after the key would prove nothing.
    ASSERT_GT(sizes[0], 0);
    QTest::keyClick(&f, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(f.splContent->sizes()[0], 0);
    QTest::keyClick(&f, Qt::Key_L, Qt::ControlModifier);
    // Both sizes are compared, so the second press has to bring back the exact division from
    // before and not some default.
    EXPECT_EQ(f.splContent->sizes(), sizes);
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
  });
}

TEST_F(OpenTypeDesigner, CancelLeavesTheFontAndOkIsOneStepThatUndoesExactly) {
  // Compared with the font after Cancel and after undo; both have to give the same bytes.
  const QByteArray before = FontProjectStream(H.Doc());
  Open([](TOpenTypeDesignerForm& f) {
    ASSERT_NE(EditFlags(f), nullptr);
    AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
    f.reject();
  });
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(FontProjectStream(H.Doc()), before);

  // True needs both an accepted window and a changed copy; the last call in this test shows that
  // OK alone gives false.
  EXPECT_TRUE(Open([](TOpenTypeDesignerForm& f) {
    ASSERT_NE(EditFlags(f), nullptr);
    f.accept();
  }));
  ASSERT_EQ(Undos(), 1);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("OpenType Designer Changes"));
  // Makes sure the change reached the font; without this the equality after the undo would hold
  // trivially.
  EXPECT_NE(FontProjectStream(H.Doc()), before);
  H.Manager.PerformUndo();
  EXPECT_EQ(FontProjectStream(H.Doc()), before);

  // OK without a change records nothing.
  EXPECT_FALSE(Open([](TOpenTypeDesignerForm& f) { f.accept(); }));
  // Zero, not one: the undo above took the step away, and this OK added none.
  EXPECT_EQ(Undos(), 0);
}

TEST_F(OpenTypeDesigner, GlyphNamesAreUniqueWhileOpenAndComeBackOnEveryPath) {
  TFontContainer& font = H.Doc();
  ASSERT_GT(font.Count(), 4);
  // Two glyphs share a name, one has none: the designer needs them apart.
  font.BeginUpdate();
  // Glyph 3 takes the name of glyph 2, and glyph 4 loses its own. These two faults are what the
  // window must not see and the font must get back.
  font.Items(3)->SetName(font.Items(2)->Name());
  font.Items(4)->SetName(QString());
  font.EndUpdate();
  // Holds the repeated and the empty name on purpose: what comes back must be these names, not the
  // unique ones used in between.
  const QStringList names = GlyphNameList(font);
  // The starting count, so the checks below measure just what the designer adds, whatever the
  // renaming above recorded.
  const int32_t undos = Undos();
  // Run inside each window body, because the unique names exist only while the window is open.
  const auto uniqueWhileOpen = [&font] {
    const QStringList open = GlyphNameList(font);
    EXPECT_NE(open[3], open[2]);
    EXPECT_FALSE(open[4].isEmpty());
  };
  Open([&](TOpenTypeDesignerForm& f) {
    uniqueWhileOpen();
    f.accept();
  });
  EXPECT_EQ(GlyphNameList(font), names);
  Open([&](TOpenTypeDesignerForm& f) {
    uniqueWhileOpen();
    // Here the font does take over a change on OK. The temporary names must not come along with
    // it, and the change counts as one step.
    ASSERT_NE(EditFlags(f), nullptr);
    f.accept();
  });
  EXPECT_EQ(GlyphNameList(font), names);
  EXPECT_EQ(Undos(), undos + 1);
  Open([&](TOpenTypeDesignerForm& f) {
    uniqueWhileOpen();
    AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
    f.reject();
  });
  EXPECT_EQ(GlyphNameList(font), names);
  // The exception leaves through the manager's own call, so the names have to be put back while it
  // passes and not only after a normal return.
  UI.OnDesigner = [](TOpenTypeDesignerForm&) -> bool { throw std::runtime_error("window failed"); };
  EXPECT_THROW(H.Manager.ShowOpenTypeDesigner(false), std::runtime_error);
  EXPECT_EQ(GlyphNameList(font), names);
  // The renaming itself is no step.
  EXPECT_EQ(Undos(), undos + 1);
}

TEST_F(OpenTypeDesigner, Screenshots) {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  // The scale becomes part of the picture's name, so the two runs do not overwrite each other's
  // file.
  const QString name = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  QString shot;
  Open([&](TOpenTypeDesignerForm& f) {
    f.show();
    f.resize(980, 700);
    QApplication::processEvents();
    TAbstractFeatureSetLookup* lookup = FontLookup(*f.FeatureSet(), lookuptype::PairAdjustment);
    ASSERT_NE(lookup, nullptr);
    // Chosen in the tree, as the user does: the tree routes it to the pair page.
    TVirtualKerningFeatureTree& tree = f.FeaturesFrame()->Tree();
    TFeatureTreeNode* node = nullptr;
    for (TFeatureTreeNode* candidate : tree.AllNodes()) {
      // Null for nodes that stand for something other than a lookup, which are skipped.
      const auto* data = dynamic_cast<const TLookupNodeData*>(candidate->Data);
      if (data && data->Lookup() == lookup) {
        node = candidate;
        // Any node of the lookup will do here, so the first one is taken, under a feature or not.
        break;
      }
    }
    ASSERT_NE(node, nullptr);
    tree.FocusNode(node, true);
    QApplication::processEvents();
    // The body did not call LookupChanged itself, so a match shows that focusing the node reached
    // the window.
    EXPECT_EQ(f.ActiveLookup(), lookup);
    EXPECT_EQ(f.pcEditor->currentIndex(), depPair);
    shot = qmtest::SaveScreenshot(&f, QStringLiteral("designer-pair-") + name);
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
  });
  // Stays empty when the body above stopped at one of its asserts, since those leave only the body
  // and not the test.
  ASSERT_FALSE(shot.isEmpty());
  const QImage image(shot);
  // A blank or failed grab would have very few colours.
  EXPECT_GT(qmtest::DistinctColors(image), 4);
  const qreal ratio = scale.isEmpty() ? 1.0 : scale.toDouble();
  // The window is 980 wide in logical pixels: 980 in the picture at scale 1 and 1470 at 1.5, with
  // two pixels allowed for rounding.
  EXPECT_NEAR(image.width(), 980 * ratio, 2);
}

TEST_F(OpenTypeDesigner, ScreenshotsAtOneAndAHalf) {
  // Qt reads the scale factor when the application starts, so it cannot be changed within a run.
  // The check keeps a run that is already scaled from starting another.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  EXPECT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("OpenTypeDesigner.Screenshots")));
}


TEST_F(OpenTypeDesigner, StoredPanelSizesComeBackAndGoBackOnClose) {
  AppSettings().OpenTypeDesignerPreviewHeight = 123;
  AppSettings().OpenTypeDesignerTreeWidth = 250;
  Open([](TOpenTypeDesignerForm& f) {
    // Room for the preview to grow by 40 above the pages' minimum height.
    f.resize(f.width(), 800);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.pnlPreview->height(), 123);
    EXPECT_EQ(f.pnlLeft->width(), 250);
    const QList<int> sizes = f.splContent->sizes();
    // Takes 40 from the first pane and gives it to the second, which holds the preview: 123 + 40
    // is the 163 expected in the settings after closing.
    f.splContent->setSizes({sizes[0] - 40, sizes[1] + 40});
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
  });
  EXPECT_EQ(AppSettings().OpenTypeDesignerPreviewHeight, 163);
  EXPECT_EQ(AppSettings().OpenTypeDesignerTreeWidth, 250);
  // Nothing stored: the designed sizes stay, and are what the close stores.
  AppSettings().OpenTypeDesignerPreviewHeight = -1;
  // Filled in while the window is open, and compared with what the close stored.
  int designed = -1;
  Open([&designed](TOpenTypeDesignerForm& f) {
    f.show();
    QApplication::processEvents();
    designed = f.pnlPreview->height();
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
  });
  EXPECT_GT(designed, 0);
  // Different from the height stored by the first window, so the designed size was really used and
  // not the last one.
  EXPECT_NE(designed, 163);
  EXPECT_EQ(AppSettings().OpenTypeDesignerPreviewHeight, designed);
}

TEST_F(OpenTypeDesigner, TheCodeEditorsCompiledSetReplacesTheCopy) {
  Open([](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    const int32_t lookups = set.Lookups().Count();
    TAbstractFeatureSetLookup* shown = FontLookup(set, lookuptype::PairAdjustment);
    ASSERT_NE(shown, nullptr);
    const QString caption = f.windowTitle();
    f.LookupChanged(nullptr, shown);
    // Makes sure the caption names the lookup now; otherwise the later check that it is back to
    // normal would say nothing.
    ASSERT_NE(f.windowTitle(), caption);
    bool ran = false;
    // Replaces running the editor as a dialog. The result of Compile() is returned as the editor's
    // outcome, so a successful compile counts as accepting the code.
    f.RunCodeEditor = [&ran](TCodeEditorForm& aEditor) {
      ran = true;
      return aEditor.Compile();
    };
    QTest::mouseClick(f.btnCodeEditor, Qt::LeftButton);
    EXPECT_TRUE(ran);
    // The editors let go of the replaced lookups.
    EXPECT_EQ(f.ActiveLookup(), nullptr);
    EXPECT_EQ(f.pcEditor->currentIndex(), depNone);
    EXPECT_EQ(f.windowTitle(), caption);
    // The code was compiled without being edited, so the set should have as many lookups as
    // before. set can still be used: it is the lookups that were replaced, not the set object.
    EXPECT_EQ(set.Lookups().Count(), lookups);
    AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
    f.reject();
  });
}

TEST_F(OpenTypeDesigner, TheCodeEditorsSettingsOpenTheDesignerSettingsOnTheCodePage) {
  Open([](TOpenTypeDesignerForm& f) {
    int page = -1;
    bool enabled = false;
    f.RunCodeEditor = [&](TCodeEditorForm& aEditor) {
      enabled = aEditor.acSettings->isEnabled();
      // The answer has to be ready before the action is triggered, and the handler closes the
      // settings again after noting the page.
      designertest::AnswerNextDialog<TFormOpenTypeDesignerSettings>([&page](TFormOpenTypeDesignerSettings& aForm) {
        page = aForm.pcSettings->currentIndex();
        aForm.reject();
      });
      aEditor.acSettings->trigger();
      // Counts as leaving the editor without accepting, so the copy stays unchanged and the Cancel
      // below closes without a question.
      return false;
    };
    QTest::mouseClick(f.btnCodeEditor, Qt::LeftButton);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(page, 1);
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
  });
}

TEST_F(OpenTypeDesigner, DeletingTheShownLookupInTheTreeLeavesNoEditorOnIt) {
  Open([](TOpenTypeDesignerForm& f) {
    f.show();
    QApplication::processEvents();
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TAbstractFeatureSetLookup* lookup = FontLookup(set, lookuptype::PairAdjustment);
    ASSERT_NE(lookup, nullptr);
    TVirtualKerningFeatureTree& tree = f.FeaturesFrame()->Tree();
    // The lookup's node in the lookups category: deleting it takes it out of the set.
    TFeatureTreeNode* node = nullptr;
    for (TFeatureTreeNode* candidate : tree.AllNodes()) {
      const auto* data = dynamic_cast<const TLookupNodeData*>(candidate->Data);
      // The lookup can also have nodes under the features that use it. Those carry a feature, so a
      // node without one is the entry in the lookups category.
      if (data && data->Lookup() == lookup && !data->Feature()) node = candidate;
    }
    ASSERT_NE(node, nullptr);
    tree.FocusNode(node, true);
    QApplication::processEvents();
    ASSERT_EQ(f.ActiveLookup(), lookup);
    ASSERT_EQ(f.pcEditor->currentIndex(), depPair);
    // Confirms the deletion; it has to be set up before DoDelete, which opens the dialog.
    designertest::AnswerNextDialog<TDeleteFeatureLookupForm>([](TDeleteFeatureLookupForm& aForm) { aForm.accept(); });
    tree.DoDelete();
    QApplication::processEvents();
    // From here on the pointer serves for comparison alone and is not followed, because the lookup
    // has left the set.
    EXPECT_EQ(set.Lookups().IndexOf(lookup), -1);
    EXPECT_NE(f.ActiveLookup(), lookup);
    // An editor may still be active, as long as it belongs to another lookup.
    if (TActiveData* editor = f.ActiveData()) {
      EXPECT_NE(editor->Lookup(), lookup);
    }
    // Row i must hold subtable i of the lookup that is active now; an entry left from the deleted
    // one would give -1. With an empty box the loop does not run, so a null ActiveLookup() is not
    // touched.
    for (int i = 0; i < f.cmbSubTable->count(); ++i)
      EXPECT_EQ(f.ActiveLookup()->SubTables().IndexOf(
                    static_cast<TAbstractFeatureSetLookupSub*>(f.cmbSubTable->itemData(i).value<void*>())),
                i);
    AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
    f.reject();
  });
}
