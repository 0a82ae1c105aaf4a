// The designer window's size, stylistic set, character variant and feature
// variation pages on the designer fixture (a "size" feature, ss01 with its
// names, cv01 with its parameters and a variation on wght): which page a
// feature shows, the guard that keeps a refresh from writing back, the
// stored size values, the name lists and their dialogs, the code-point
// clean-up, the condition and substitution lists, and grabs at 1 and 1.5.
#include "designer/featureparampages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "designer/designer.requests.h"
#include "designertestsupport.h"
#include "designer/featureparamnamefrms.h"
#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/featuretree.nodes.h"
#include "designer/opentypedesignerfrm.h"
#include "designer/variationconditionfrms.h"
#include "document/quillmarkproject.h"
#include "fontdata/characterunit.h"
#include "fontdata/fontdata.languages.h"
#include "fontdata/namedatatypes.h"
#include "fontdata/otspec.features.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Drives the designer window's parameter pages and their dialogs, then checks the feature set, the
// lists and the exported font. The manager asks TParamPagesUI to run the designer, and that calls
// the test's OnDesigner, so a test body runs inside ShowOpenTypeDesigner. Open wraps a body so
// that the window is shown, used and then cancelled; tests whose edits must reach the font set
// OnDesigner themselves and return true. Within a body, the answer to a modal dialog is set up
// before the click that opens it.
class TParamPagesUI : public qmtest::TRecordingUIService, public TDesignerDialogsRequests {
 public:
  std::function<bool(TOpenTypeDesignerForm&)> OnDesigner;

 protected:
  // With no callback set the answer is false, the same as Cancel.
  bool RunOpenTypeDesigner(TOpenTypeDesignerForm& aForm) override { return OnDesigner && OnDesigner(aForm); }
};

// What the peer script prints for the file; "failed: …" when it fails.
QString RunPeerScript(const QString& aScript, const QString& aFile) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), aScript, aFile});
  // A script that cannot start, runs over two minutes or ends with an error comes back as text, so
  // the comparison with the expected output fails and shows the reason.
  if (!python.waitForFinished(120000) || python.exitCode() != 0)
    return QStringLiteral("failed: ") + QString::fromUtf8(python.readAllStandardError()).right(400);
  return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

QStringList ColumnTexts(const QTreeWidget* aList, int aColumn) {
  QStringList texts;
  // Rows are read in the order shown, so comparing the result with a list also checks the sorting.
  for (int i = 0; i < aList->topLevelItemCount(); ++i) texts << aList->topLevelItem(i)->text(aColumn);
  return texts;
}

QStringList RowLine(const QTreeWidget* aList, int aRow) {
  QStringList texts;
  const QTreeWidgetItem* row = aList->topLevelItem(aRow);
  // A row that does not exist gives a null item and so an empty list: the comparison fails without
  // touching the null pointer.
  for (int c = 0; row && c < aList->columnCount(); ++c) texts << row->text(c);
  return texts;
}

int SelectedRowIndex(const QTreeWidget* aList) {
  const QList<QTreeWidgetItem*> rows = aList->selectedItems();
  // This is the selected row, which in a tree widget need not be the current one; -1 means that
  // nothing is selected.
  return rows.isEmpty() ? -1 : aList->indexOfTopLevelItem(rows.first());
}

TOpenTypeFeature* FeatureByTag(TOpenTypeFeatureSet& aSet, const char* aTag) {
  // Where features share a tag the first one is returned. The pointer belongs to aSet, and null
  // lets a caller add the feature itself.
  for (int32_t i = 0; i < aSet.Features().Count(); ++i)
    if (aSet.Features().Items(i)->Tag() == FeatureTag(aTag)) return aSet.Features().Items(i);
  return nullptr;
}

// Focuses the first tree node whose data satisfies aTest, as a click does.
bool FocusTreeNode(TOpenTypeDesignerForm& aForm, const std::function<bool(const TAbstractNodeData*)>& aTest) {
  TVirtualKerningFeatureTree& tree = aForm.FeaturesFrame()->Tree();
  for (TFeatureTreeNode* node : tree.AllNodes())
    if (aTest(node->Data)) {
      tree.FocusNode(node, true);
      // Events are handled before returning, so that whatever the new focus has posted is done
      // when the caller looks at the page.
      QApplication::processEvents();
      return true;
    }
  return false;
}

bool FocusFeature(TOpenTypeDesignerForm& aForm, TOpenTypeFeature* aFeature) {
  return FocusTreeNode(aForm, [aFeature](const TAbstractNodeData* aData) {
    // The cast gives null for nodes of other kinds, so those are passed over and not read as
    // features.
    const auto* data = dynamic_cast<const TFeatureNodeData*>(aData);
    return data && data->Feature() == aFeature;
  });
}

bool FocusVariation(TOpenTypeDesignerForm& aForm, TOpenTypeFeatureVariation* aVariation) {
  return FocusTreeNode(aForm, [aVariation](const TAbstractNodeData* aData) {
    // As with features, a node of another kind fails the cast and is passed over.
    const auto* data = dynamic_cast<const TVariationNodeData*>(aData);
    return data && data->Variation() == aVariation;
  });
}

class FeatureParamPages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both globals are saved before the font is opened: GoogleTest runs TearDown after a skip in
    // SetUp too, and TearDown would otherwise write back the members' initial values.
    fWarn = AppSettings().WarnBeforeCloseOpenTypeDesigner;
    // Switched off so that closing a window with edits asks no question.
    AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
    fNotation = CurrentCodePointNotation.load();
    // Code points are typed and shown as bare hex in these tests, so "41" in the box means 0x41.
    // The code-point tests depend on this.
    CurrentCodePointNotation = cpnHexadecimalNoPrefix;
    QString skip;
    if (!H.OpenFont(qmtest::FixturePath(QStringLiteral("designer/designer.ttf")), skip))
      GTEST_SKIP() << skip.toStdString();
    H.Manager.SetUIService(&UI);
  }
  void TearDown() override {
    AppSettings().WarnBeforeCloseOpenTypeDesigner = fWarn;
    CurrentCodePointNotation = fNotation;
  }
  // Runs aBody on the window the manager opens, then cancels it.
  void Open(const std::function<void(TOpenTypeDesignerForm&, TFeatureParamPages&)>& aBody) {
    // Were the window not to open, the checks in the body would be passed over in silence; this
    // flag turns that into a failure.
    bool ran = false;
    // Capturing by reference holds because the manager makes the call before ShowOpenTypeDesigner
    // returns.
    UI.OnDesigner = [&](TOpenTypeDesignerForm& aForm) {
      ran = true;
      aForm.show();
      // Lets the shown window finish its layout, which the tests need when they click at a row's
      // position.
      QApplication::processEvents();
      aBody(aForm, *aForm.ParamPages());
      aForm.hide();
      // False is the answer of a cancelled dialog, so what the body changed stays in the window's
      // set and does not reach the font.
      return false;
    };
    H.Manager.ShowOpenTypeDesigner(false);
    EXPECT_TRUE(ran);
  }

  // The window is shown, so it stores its placement on closing.
  designertest::TDesignerPlacement fPlacement;
  qmtest::TActionHarness H;
  TParamPagesUI UI;

 private:
  bool fWarn = false;
  uint8_t fNotation = 0;
};

}  // namespace

TEST_F(FeatureParamPages, AFeatureShowsThePageOfItsParameterKind) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    struct TCase {
      const char* Tag;
      int Page;
    };
    // cv00 has no character variant slot and shows the visual designer.
    const TCase cases[] = {{"size", dmpFPSZ}, {"ss05", dmpFPSS},   {"ss01", dmpFPSS},   {"cv01", dmpFPCV},
                           {"cv99", dmpFPCV}, {"cv00", dmpDesign}, {"liga", dmpDesign}, {"kern", dmpDesign}};
    for (const TCase& c : cases) {
      TOpenTypeFeature* feature = FeatureByTag(set, c.Tag);
      // A tag the fixture lacks is added to the window's set, so the page choice can be tested for
      // it as well.
      if (!feature) feature = set.AddFeature(FeatureTag(c.Tag));
      // The window is first moved to a page that none of the cases expects, so a call that changes
      // nothing cannot pass.
      f.pcMain->setCurrentIndex(dmpVariations);
      p.FeatureChanged(nullptr, feature);
      EXPECT_EQ(f.pcMain->currentIndex(), c.Page) << c.Tag;
    }
    f.pcMain->setCurrentIndex(dmpFPSZ);
    // No feature leads to the visual designer, whichever page was shown before.
    p.FeatureChanged(nullptr, nullptr);
    EXPECT_EQ(f.pcMain->currentIndex(), dmpDesign);
    // cv99 is the last slot.
    p.FeatureChanged(nullptr, FeatureByTag(set, "cv99"));
    // Slots are counted from 0 and tags from 1, so cv01 is slot 0 and cv99 the slot at
    // VariantCount - 1.
    EXPECT_EQ(p.ActiveCharacterVariant(), &set.FeatureParams().OTLFFeatureParamCharacterVariants().Items(
                                              TFeatureParamCharacterVariants::VariantCount - 1));

    // Picked in the tree, as the user does.
    ASSERT_TRUE(FocusFeature(f, FeatureByTag(set, "ss01")));
    EXPECT_EQ(f.pcMain->currentIndex(), dmpFPSS);
    ASSERT_GT(set.Variations().Count(), 0);
    ASSERT_TRUE(FocusVariation(f, set.Variations().Items(0)));
    EXPECT_EQ(f.pcMain->currentIndex(), dmpVariations);
    // The page and the active variation are checked apart, as the page's buttons act on the active
    // variation and not on the tree.
    EXPECT_EQ(p.ActiveVariation(), set.Variations().Items(0));
  });
}

TEST_F(FeatureParamPages, TheSizeBoxesShowTenthsAndTheirFillingWritesNothingBack) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TFeatureParamOpticalSize& size = f.FeatureSet()->FeatureParams().OTLFFeatureParamOpticalSize();
    // The fixture's "size": 10 pt, range 8 to 13.9 pt.
    EXPECT_EQ(size.DesignSize, 100);
    EXPECT_EQ(size.RangeStartAfter, 80);
    EXPECT_EQ(size.RangeEndAt, 139);
    // Changed in the set before the page is shown, so the boxes still hold other values and
    // filling them does fire their handlers.
    size.DesignSize = 120;
    size.SubfamilyValue = 7;
    ASSERT_TRUE(FocusFeature(f, FeatureByTag(*f.FeatureSet(), "size")));
    ASSERT_EQ(f.pcMain->currentIndex(), dmpFPSZ);
    // 120 tenths are shown as 12.0 points. The subfamily value is a plain number and is shown as
    // it stands.
    EXPECT_DOUBLE_EQ(p.seFPSZDesignSize->value(), 12.0);
    EXPECT_EQ(p.seFPSZSubfamilyValue->value(), 7);
    EXPECT_DOUBLE_EQ(p.seFPSZRangeStartAfter->value(), 8.0);
    EXPECT_DOUBLE_EQ(p.seFPSZRangeEndAt->value(), 13.9);
    // Each box filled fires its change handler; the guard keeps the range
    // from being stored while the later boxes still held the old values.
    EXPECT_EQ(size.DesignSize, 120);
    EXPECT_EQ(size.SubfamilyValue, 7);
    EXPECT_EQ(size.RangeStartAfter, 80);
    EXPECT_EQ(size.RangeEndAt, 139);
    // Inside the feature bracket a box edit stores nothing either.
    f.BeginUpdateFeature();
    // The box takes the 30.0, but its handler stores nothing while the bracket is open; 300 in the
    // set would mean that the bracket was ignored. Box and set differ from here on.
    p.seFPSZDesignSize->setValue(30.0);
    f.EndUpdateFeature();
    EXPECT_EQ(size.DesignSize, 120);
  });
}

TEST_F(FeatureParamPages, SizeValuesAreStoredInTenthsWithinTheirLimits) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TFeatureParamOpticalSize& size = f.FeatureSet()->FeatureParams().OTLFFeatureParamOpticalSize();
    p.FeatureChanged(nullptr, FeatureByTag(*f.FeatureSet(), "size"));
    struct TCase {
      QDoubleSpinBox* Box;
      double Points;
      // A pointer to the member each box writes to, so that one loop can check three boxes.
      uint16_t TFeatureParamOpticalSize::*Field;
      int Stored;
    };
    // Points are stored times ten in 16 bits: 10.5 gives 105 and a negative value 0. The range
    // start stops at 65534, one below the end's 65535, so 6553.5 is limited while 6553.3 is kept
    // as 65533.
    const TCase cases[] = {
        {p.seFPSZDesignSize, 10.5, &TFeatureParamOpticalSize::DesignSize, 105},
        {p.seFPSZDesignSize, 9000, &TFeatureParamOpticalSize::DesignSize, 65535},
        {p.seFPSZRangeStartAfter, 6553.5, &TFeatureParamOpticalSize::RangeStartAfter, 65534},
        {p.seFPSZRangeStartAfter, 6553.4, &TFeatureParamOpticalSize::RangeStartAfter, 65534},
        {p.seFPSZRangeStartAfter, 7000, &TFeatureParamOpticalSize::RangeStartAfter, 65534},
        {p.seFPSZRangeStartAfter, 6553.3, &TFeatureParamOpticalSize::RangeStartAfter, 65533},
        {p.seFPSZRangeStartAfter, -4, &TFeatureParamOpticalSize::RangeStartAfter, 0},
        {p.seFPSZRangeEndAt, 6553.5, &TFeatureParamOpticalSize::RangeEndAt, 65535},
        {p.seFPSZRangeEndAt, 7000, &TFeatureParamOpticalSize::RangeEndAt, 65535},
        {p.seFPSZRangeEndAt, 24.3, &TFeatureParamOpticalSize::RangeEndAt, 243},
        {p.seFPSZRangeEndAt, -0.1, &TFeatureParamOpticalSize::RangeEndAt, 0},
    };
    for (const TCase& c : cases) {
      // The rows share the boxes, so each starts from the value the row before left in its box.
      c.Box->setValue(c.Points);
      EXPECT_EQ(size.*c.Field, c.Stored) << c.Box->objectName().toStdString() << " " << c.Points;
    }
    p.seFPSZSubfamilyValue->setValue(12);
    EXPECT_EQ(size.SubfamilyValue, 12);
    // Typed, as the user does.
    p.seFPSZDesignSize->selectAll();
    QTest::keyClicks(p.seFPSZDesignSize, QStringLiteral("11.5"));
    // The box still has the focus, so the value has to be stored while it is typed and not just
    // when the box is left.
    EXPECT_EQ(size.DesignSize, 115);
  });
}

TEST_F(FeatureParamPages, SubfamilyNamesAreAddedModifiedAndDeleted) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TNameInfoList& names = f.FeatureSet()->FeatureParams().OTLFFeatureParamOpticalSize().Names;
    p.FeatureChanged(nullptr, FeatureByTag(*f.FeatureSet(), "size"));
    ASSERT_EQ(p.lvFPSizeNamingFields->topLevelItemCount(), names.Count());
    ASSERT_GE(names.Count(), 1);
    EXPECT_EQ(ColumnTexts(p.lvFPSizeNamingFields, 1), QStringList{QStringLiteral("Text")});
    // Filling the list selects its first row, and this is what turns the Modify button on.
    EXPECT_EQ(SelectedRowIndex(p.lvFPSizeNamingFields), 0);
    EXPECT_TRUE(p.btnFPSizeModify->isEnabled());

    // Add: a language the list lacks (German, 1031).
    qmtest::WhenModalShown([](QWidget* aModal) {
      // Set up before the click, since the click returns only after the modal dialog has closed.
      // If another dialog came up, the cast would give null and the assertion would end this
      // callback.
      auto* form = qobject_cast<TAddFPSizeNameForm*>(aModal);
      ASSERT_NE(form, nullptr);
      // The language is found by the id kept as item data, so the order of the entries does not
      // matter.
      form->cmbLanguage->setCurrentIndex(form->cmbLanguage->findData(1031));
      form->edContent->setText(QStringLiteral("Lesetext"));
      form->accept();
    });
    QTest::mouseClick(p.btnFPSizeAdd, Qt::LeftButton);
    ASSERT_EQ(names.Count(), 2);
    // A record is found by its language and name id together; subfamily names use the id 0.
    const TNameInfo* added = names.FindByLangName(1031, 0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->NameString, QStringLiteral("Lesetext"));
    ASSERT_EQ(p.lvFPSizeNamingFields->topLevelItemCount(), 2);
    // The selected row is compared by its record and not by its index, so this holds wherever the
    // sorting puts the new row.
    EXPECT_EQ(NameOfRow(p.lvFPSizeNamingFields->selectedItems().value(0)), added);

    // Modify: the record and the row's text column.
    qmtest::WhenModalShown([](QWidget* aModal) {
      auto* form = qobject_cast<TBasicEditForm*>(aModal);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->windowTitle(), QStringLiteral("Optical Size - Edit Subfamily Name"));
      EXPECT_EQ(form->edContent->text(), QStringLiteral("Lesetext"));
      form->edContent->setText(QStringLiteral("Lesegröße"));
      form->accept();
    });
    QTest::mouseClick(p.btnFPSizeModify, Qt::LeftButton);
    // The pointer taken after the add still leads to the changed text, so the dialog edits the
    // record in place and does not replace it.
    EXPECT_EQ(added->NameString, QStringLiteral("Lesegröße"));
    EXPECT_EQ(p.lvFPSizeNamingFields->selectedItems().value(0)->text(1), QStringLiteral("Lesegröße"));

    // Cancel changes nothing.
    qmtest::WhenModalShown([](QWidget* aModal) { static_cast<QDialog*>(aModal)->reject(); });
    QTest::mouseClick(p.btnFPSizeAdd, Qt::LeftButton);
    // The answer was a plain reject, so the count shows that no record is made before the dialog
    // is accepted.
    EXPECT_EQ(names.Count(), 2);

    // Delete both: the other row is selected, then none and the buttons go off.
    QTest::mouseClick(p.btnFPSizeDelete, Qt::LeftButton);
    // The German row was still selected after the cancelled add, so that is the one deleted, and
    // the pointer to its record must not be used after this.
    EXPECT_EQ(names.Count(), 1);
    EXPECT_EQ(names.FindByLangName(1031, 0), nullptr);
    EXPECT_EQ(SelectedRowIndex(p.lvFPSizeNamingFields), 0);
    QTest::mouseClick(p.btnFPSizeDelete, Qt::LeftButton);
    EXPECT_EQ(names.Count(), 0);
    EXPECT_EQ(p.lvFPSizeNamingFields->topLevelItemCount(), 0);
    EXPECT_FALSE(p.btnFPSizeModify->isEnabled());
    EXPECT_FALSE(p.btnFPSizeDelete->isEnabled());
    // A double click on the empty list opens nothing; on a row it edits that row.
    bool opened = false;
    qmtest::WhenModalShown(
        [&opened](QWidget* aModal) {
          opened = true;
          static_cast<QDialog*>(aModal)->reject();
        },
        300);
    QTest::mouseClick(p.lvFPSizeNamingFields->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseDClick(p.lvFPSizeNamingFields->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    // The condition is false throughout, so this waits the full 350, longer than the 300 given to
    // the watcher. It has to run out here, or it would reject the next dialog.
    qmtest::WaitUntil([] { return false; }, 350);
    EXPECT_FALSE(opened);
    TNameInfo* record = names.AddName(1033, 0, QStringLiteral("Caption"));
    // The record was added to the set directly, which the page does not notice, so the list has to
    // be filled again by hand.
    p.FillOpticalSizeNames();
    // With nothing selected, the row that is edited can come from the double click alone.
    p.lvFPSizeNamingFields->clearSelection();
    qmtest::WhenModalShown([](QWidget* aModal) {
      auto* form = qobject_cast<TBasicEditForm*>(aModal);
      ASSERT_NE(form, nullptr);
      form->edContent->setText(QStringLiteral("Display"));
      form->accept();
    });
    // The rectangle is in the viewport's coordinates, which is why the mouse events go to the
    // viewport and not to the list.
    const QRect rowRect = p.lvFPSizeNamingFields->visualItemRect(p.lvFPSizeNamingFields->topLevelItem(0));
    // QTest's double click is only its second half: the first click comes before.
    QTest::mouseClick(p.lvFPSizeNamingFields->viewport(), Qt::LeftButton, {}, rowRect.center());
    QTest::mouseDClick(p.lvFPSizeNamingFields->viewport(), Qt::LeftButton, {}, rowRect.center());
    EXPECT_EQ(record->NameString, QStringLiteral("Display"));
  });
}

TEST_F(FeatureParamPages, StylisticSetNamesSortNaturallyAndEditWithTheSetNumber) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TNameInfoList& names = f.FeatureSet()->FeatureParams().OTLFFeatureParamStylisticSets().Names;
    names.Clear();
    // Added with 10 first: a plain text sort would put "Stylistic Set 10" before "Stylistic Set
    // 2", so the expected order proves that the numbers are compared.
    names.AddName(1033, 10, QStringLiteral("Ten"));
    names.AddName(1033, 2, QStringLiteral("Two"));
    names.AddName(1036, 1, QStringLiteral("Un"));
    // The names were changed behind the page, and showing the feature fills the list from them.
    p.FeatureChanged(nullptr, FeatureByTag(*f.FeatureSet(), "ss01"));
    EXPECT_EQ(ColumnTexts(p.lvFPSSNamingFields, 0),
              (QStringList{QStringLiteral("Stylistic Set 1"), QStringLiteral("Stylistic Set 2"),
                           QStringLiteral("Stylistic Set 10")}));
    EXPECT_EQ(RowLine(p.lvFPSSNamingFields, 0),
              (QStringList{QStringLiteral("Stylistic Set 1"), LanguageNameFromLcid(1036), QStringLiteral("Un")}));
    // The modify dialog is titled with the number of the selected set.
    p.lvFPSSNamingFields->setCurrentItem(p.lvFPSSNamingFields->topLevelItem(2));
    qmtest::WhenModalShown([](QWidget* aModal) {
      auto* form = qobject_cast<TBasicEditForm*>(aModal);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->windowTitle(), QStringLiteral("Stylistic Set 10 - Edit Description"));
      form->edContent->setText(QStringLiteral("Tenth"));
      form->accept();
    });
    QTest::mouseClick(p.btnFPSSModify, Qt::LeftButton);
    EXPECT_EQ(names.FindByLangName(1033, 10)->NameString, QStringLiteral("Tenth"));
    EXPECT_EQ(p.lvFPSSNamingFields->topLevelItem(2)->text(2), QStringLiteral("Tenth"));
  });
}

TEST_F(FeatureParamPages, CharacterVariantLabelsShowOneRowPerLanguage) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    // Slot 0 belongs to cv01, the feature shown below.
    TCharacterVariant& cv = f.FeatureSet()->FeatureParams().OTLFFeatureParamCharacterVariants().Items(0);
    cv.Names.Clear();
    // Label, tooltip and sample text have ids of their own and share one row for each language.
    // Ids from 100 on are the named variants: 100 is shown as Variant 1 and 101 as Variant 2.
    cv.Names.AddName(1033, cvname::Label, QStringLiteral("Open e"));
    cv.Names.AddName(1036, cvname::SampleText, QStringLiteral("été"));
    cv.Names.AddName(1033, 100, QStringLiteral("Round"));
    cv.Names.AddName(1033, 101, QStringLiteral("Flat"));
    p.FeatureChanged(nullptr, FeatureByTag(*f.FeatureSet(), "cv01"));
    ASSERT_EQ(p.ActiveCharacterVariant(), &cv);
    const QString english = LanguageNameFromLcid(1033);
    const QString french = LanguageNameFromLcid(1036);
    ASSERT_EQ(p.lvFPCVNamingFieldsLabelTooltipSample->topLevelItemCount(), 2);
    // The rows are looked up by language name because their order is not tested here. A missing
    // language gives -1, and RowLine then returns an empty list.
    const int en = ColumnTexts(p.lvFPCVNamingFieldsLabelTooltipSample, 0).indexOf(english);
    const int fr = ColumnTexts(p.lvFPCVNamingFieldsLabelTooltipSample, 0).indexOf(french);
    EXPECT_EQ(RowLine(p.lvFPCVNamingFieldsLabelTooltipSample, en),
              (QStringList{english, QStringLiteral("Open e"), QString(), QString()}));
    EXPECT_EQ(RowLine(p.lvFPCVNamingFieldsLabelTooltipSample, fr),
              (QStringList{french, QString(), QString(), QStringLiteral("été")}));
    EXPECT_EQ(ColumnTexts(p.lvFPCVNamingFieldsVariants, 0),
              (QStringList{QStringLiteral("Variant 1"), QStringLiteral("Variant 2")}));

    // Modify the English row: an emptied label goes, a new tooltip comes.
    p.lvFPCVNamingFieldsLabelTooltipSample->setCurrentItem(p.lvFPCVNamingFieldsLabelTooltipSample->topLevelItem(en));
    qmtest::WhenModalShown([](QWidget* aModal) {
      auto* form = qobject_cast<TAddFPCVLTSForm*>(aModal);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->edLabel->text(), QStringLiteral("Open e"));
      // Each filled field has a record of its own: clearing the label must remove a record, while
      // the tooltip, empty so far, needs a new one.
      form->edLabel->clear();
      form->edTooltip->setText(QStringLiteral("Opens the e"));
      form->accept();
    });
    QTest::mouseClick(p.btnFPCVLTSModify, Qt::LeftButton);
    EXPECT_EQ(cv.Names.FindByLangName(1033, cvname::Label), nullptr);
    ASSERT_NE(cv.Names.FindByLangName(1033, cvname::Tooltip), nullptr);
    EXPECT_EQ(cv.Names.FindByLangName(1033, cvname::Tooltip)->NameString, QStringLiteral("Opens the e"));
    // Column 2 is the tooltip, so the row on screen has followed the records.
    EXPECT_EQ(p.lvFPCVNamingFieldsLabelTooltipSample->currentItem()->text(2), QStringLiteral("Opens the e"));

    // Deleting the French row removes its three records and nothing else.
    cv.Names.AddName(1036, cvname::Label, QStringLiteral("e ouvert"));
    cv.Names.AddName(1036, cvname::Tooltip, QStringLiteral("ouvre le e"));
    p.FillCharacterVariantLists();
    p.lvFPCVNamingFieldsLabelTooltipSample->setCurrentItem(p.lvFPCVNamingFieldsLabelTooltipSample->topLevelItem(
        ColumnTexts(p.lvFPCVNamingFieldsLabelTooltipSample, 0).indexOf(french)));
    // Counted after the two adds above, when French has label, tooltip and sample text, so the
    // difference of 3 covers exactly that row.
    const int before = cv.Names.Count();
    QTest::mouseClick(p.btnFPCVLTSDelete, Qt::LeftButton);
    EXPECT_EQ(cv.Names.Count(), before - 3);
    for (int32_t id : {cvname::Label, cvname::Tooltip, cvname::SampleText})
      EXPECT_EQ(cv.Names.FindByLangName(1036, id), nullptr) << id;
    EXPECT_NE(cv.Names.FindByLangName(1033, cvname::Tooltip), nullptr);
    // Variant names lie in the same list of records as the labels, so the deletion has to go by id
    // as well as by language.
    EXPECT_NE(cv.Names.FindByLangName(1033, 100), nullptr);
    EXPECT_EQ(ColumnTexts(p.lvFPCVNamingFieldsLabelTooltipSample, 0), QStringList{english});
    EXPECT_EQ(SelectedRowIndex(p.lvFPCVNamingFieldsLabelTooltipSample), 0);
  });
}

TEST_F(FeatureParamPages, CharacterVariantNamesAreAddedAsParameterIds) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TCharacterVariant& cv = f.FeatureSet()->FeatureParams().OTLFFeatureParamCharacterVariants().Items(0);
    cv.Names.Clear();
    p.FeatureChanged(nullptr, FeatureByTag(*f.FeatureSet(), "cv01"));
    // An emptied list has no row to act on, so Modify is off until a name is added.
    EXPECT_FALSE(p.btnFPCVVarModify->isEnabled());
    qmtest::WhenModalShown([](QWidget* aModal) {
      auto* form = qobject_cast<TAddFPStylisticSetNameForm*>(aModal);
      ASSERT_NE(form, nullptr);
      // "Variant 3" is the third entry.
      form->cmbSet->setCurrentIndex(2);
      form->edContent->setText(QStringLiteral("Looped"));
      form->accept();
    });
    QTest::mouseClick(p.btnFPCVVarAdd, Qt::LeftButton);
    // The third entry has index 2 and is stored as 100 + 2. The language was left as the form
    // offered it, here 1033.
    ASSERT_NE(cv.Names.FindByLangName(1033, 102), nullptr);
    EXPECT_EQ(RowLine(p.lvFPCVNamingFieldsVariants, 0),
              (QStringList{QStringLiteral("Variant 3"), LanguageNameFromLcid(1033), QStringLiteral("Looped")}));
    EXPECT_TRUE(p.btnFPCVVarModify->isEnabled());
    qmtest::WhenModalShown([](QWidget* aModal) {
      auto* form = qobject_cast<TBasicEditForm*>(aModal);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->windowTitle(), QStringLiteral("Variant 3 - Edit Description"));
      // The form is rejected once its title is read, so the name must still be the old one below.
      form->reject();
    });
    QTest::mouseClick(p.btnFPCVVarModify, Qt::LeftButton);
    EXPECT_EQ(cv.Names.FindByLangName(1033, 102)->NameString, QStringLiteral("Looped"));
    QTest::mouseClick(p.btnFPCVVarDelete, Qt::LeftButton);
    EXPECT_EQ(cv.Names.Count(), 0);
    EXPECT_FALSE(p.btnFPCVVarDelete->isEnabled());
  });
}

TEST_F(FeatureParamPages, CodePointsAreValidatedAgainstTheFontsMapping) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TCharacterVariant& cv = f.FeatureSet()->FeatureParams().OTLFFeatureParamCharacterVariants().Items(0);
    p.FeatureChanged(nullptr, FeatureByTag(*f.FeatureSet(), "cv01"));
    // The fixture maps A (41) and c (63), not B (42).
    qmtest::TMessages messages;
    // B has no glyph and 41 comes twice, so four entries shrink to two, the number named in the
    // message.
    p.edFPCVCodepoints->setText(QStringLiteral("41, 42, 63, 41"));
    QTest::mouseClick(p.btnValidateCodepoints, Qt::LeftButton);
    EXPECT_EQ(p.edFPCVCodepoints->text(), QStringLiteral("41, 63"));
    EXPECT_EQ(messages.Seen, QStringList{QStringLiteral("Number of characters after validating and clean-up: 2")});
    EXPECT_EQ(cv.Characters.Values(), (std::vector<int32_t>{0x41, 0x63}));

    // Leaving the box keeps the typed order, unsorted.
    p.edFPCVCodepoints->setText(QStringLiteral("65, 41, 65, 42"));
    // Setting the text does not move the focus, so the handler for leaving the box is called
    // directly. The second 65 and the unmapped 42 are dropped.
    p.edFPCVCodepointsExit();
    EXPECT_EQ(cv.Characters.Values(), (std::vector<int32_t>{0x65, 0x41}));
    EXPECT_EQ(p.edFPCVCodepoints->text(), QStringLiteral("65, 41"));
    // Unreadable text gives way to the stored list.
    p.edFPCVCodepoints->setText(QStringLiteral("41, zz"));
    // One unreadable entry is enough to turn the whole text down: the 41 before it is not taken
    // either.
    p.edFPCVCodepointsExit();
    EXPECT_EQ(cv.Characters.Values(), (std::vector<int32_t>{0x65, 0x41}));
    EXPECT_EQ(p.edFPCVCodepoints->text(), QStringLiteral("65, 41"));
    // The validate button names the fault and stores nothing.
    messages.Seen.clear();
    p.edFPCVCodepoints->setText(QStringLiteral("41;42"));
    QTest::mouseClick(p.btnValidateCodepoints, Qt::LeftButton);
    EXPECT_EQ(messages.Seen, QStringList{QStringLiteral("Unexpected character [;] near [41;42].")});
    EXPECT_EQ(cv.Characters.Values(), (std::vector<int32_t>{0x65, 0x41}));
    // Losing the focus runs the same clean-up.
    p.edFPCVCodepoints->setFocus();
    // The box must have received the focus before it can lose it, so events are handled on both
    // sides of the change of text.
    QApplication::processEvents();
    p.edFPCVCodepoints->setText(QStringLiteral("63"));
    p.lvFPCVNamingFieldsVariants->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(cv.Characters.Values(), (std::vector<int32_t>{0x63}));
  });
}

TEST_F(FeatureParamPages, VariationConditionsShowAxisNamesAndLocalNumbers) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    ASSERT_GT(set.Variations().Count(), 0);
    TOpenTypeFeatureVariation* variation = set.Variations().Items(0);
    ASSERT_EQ(variation->Conditions().Count(), 1);
    p.VariationChanged(nullptr, variation);
    EXPECT_EQ(f.pcMain->currentIndex(), dmpVariations);
    // The axis is shown as its tag with its name in brackets, and the limits in the axis's own
    // units without trailing zeros.
    EXPECT_EQ(RowLine(p.lvVariationConditions, 0),
              (QStringList{QStringLiteral("wght (Weight)"), QStringLiteral("700"), QStringLiteral("900")}));
    ASSERT_EQ(p.lvVariationSubstitutions->topLevelItemCount(), variation->Substitutions().Count());
    EXPECT_EQ(SelectedRowIndex(p.lvVariationConditions), 0);

    // Modify through the dialog: 600 to 900, and five decimals at most.
    qmtest::WhenModalShown([](QWidget* aModal) {
      auto* form = qobject_cast<TAddVariationConditionForm*>(aModal);
      ASSERT_NE(form, nullptr);
      EXPECT_DOUBLE_EQ(form->seMinValue->value(), 700);
      form->seMinValue->setValue(600);
      form->accept();
    });
    QTest::mouseClick(p.btnVarConditionsModify, Qt::LeftButton);
    // The maximum was not touched in the dialog, so the row must keep 900 while the minimum
    // becomes 600.
    EXPECT_DOUBLE_EQ(variation->Conditions().Items(0)->MinValue, 600);
    EXPECT_EQ(RowLine(p.lvVariationConditions, 0),
              (QStringList{QStringLiteral("wght (Weight)"), QStringLiteral("600"), QStringLiteral("900")}));
    // Written straight to the record, past the dialog, so the list has to be filled again. The row
    // shortens 0.333333 to five decimals for display.
    variation->Conditions().Items(0)->MinValue = 0.333333;
    p.FillVariationConditions();
    EXPECT_EQ(p.lvVariationConditions->topLevelItem(0)->text(1), QStringLiteral("0.33333"));

    // Deleting the only condition empties the list and turns Modify and Delete off.
    QTest::mouseClick(p.btnVarConditionsDelete, Qt::LeftButton);
    EXPECT_EQ(variation->Conditions().Count(), 0);
    EXPECT_EQ(p.lvVariationConditions->topLevelItemCount(), 0);
    EXPECT_FALSE(p.btnVarConditionsModify->isEnabled());
    EXPECT_FALSE(p.btnVarConditionsDelete->isEnabled());

    // Added through the dialog, the new row is selected.
    qmtest::WhenModalShown([](QWidget* aModal) {
      auto* form = qobject_cast<TAddVariationConditionForm*>(aModal);
      ASSERT_NE(form, nullptr);
      // Both limits are set, as the values a new condition starts with are not what is tested
      // here.
      form->seMinValue->setValue(450);
      form->seMaxValue->setValue(500);
      form->accept();
    });
    QTest::mouseClick(p.btnVarConditionsAdd, Qt::LeftButton);
    ASSERT_EQ(variation->Conditions().Count(), 1);
    EXPECT_EQ(RowLine(p.lvVariationConditions, 0),
              (QStringList{QStringLiteral("wght (Weight)"), QStringLiteral("450"), QStringLiteral("500")}));
    EXPECT_EQ(SelectedRowIndex(p.lvVariationConditions), 0);
    // The buttons that went off with the last row must come back with the new one.
    EXPECT_TRUE(p.btnVarConditionsDelete->isEnabled());
  });
}

TEST_F(FeatureParamPages, DeletingARowSelectsTheOneBefore) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TOpenTypeFeatureVariation* variation = f.FeatureSet()->Variations().Items(0);
    TVariationAxis* axis = variation->Conditions().Items(0)->Axis;
    // With the fixture's own condition from 700 this makes five rows, and their different minimums
    // let a row be recognised by its column 1 text.
    for (double value : {410.0, 420.0, 430.0, 440.0}) variation->Conditions().AddConditionUser(axis, value, 900);
    p.VariationChanged(nullptr, variation);
    ASSERT_EQ(p.lvVariationConditions->topLevelItemCount(), 5);
    const QStringList before = ColumnTexts(p.lvVariationConditions, 1);
    struct TCase {
      int Delete;
      int Selected;
    };
    // Row 3 of 5 selects row 2; the first row selects the new first.
    for (const TCase c : {TCase{2, 1}, TCase{0, 0}}) {
      const QString gone = p.lvVariationConditions->topLevelItem(c.Delete)->text(1);
      // Read before the click, while the rows are still in place. After deleting row 2 the
      // selection is row 1, whose text does not move. After deleting row 0 it is the new row 0,
      // which now stands at index 1.
      const QString expected = ColumnTexts(p.lvVariationConditions, 1).value(c.Delete == 0 ? 1 : c.Selected);
      // Delete acts on the chosen row, so the second turn must not rely on the selection the first
      // one left.
      p.lvVariationConditions->setCurrentItem(p.lvVariationConditions->topLevelItem(c.Delete));
      QTest::mouseClick(p.btnVarConditionsDelete, Qt::LeftButton);
      EXPECT_EQ(SelectedRowIndex(p.lvVariationConditions), c.Selected) << c.Delete;
      EXPECT_EQ(p.lvVariationConditions->currentItem()->text(1), expected);
      EXPECT_FALSE(ColumnTexts(p.lvVariationConditions, 1).contains(gone));
    }
    // Five rows less the two deleted ones.
    EXPECT_EQ(variation->Conditions().Count(), 3);
    EXPECT_EQ(before.size(), 5);
  });
}

TEST_F(FeatureParamPages, VariationSubstitutionsAreAddedAndDeleted) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TOpenTypeFeatureVariation* variation = set.Variations().Items(0);
    p.VariationChanged(nullptr, variation);
    // The later counts are relative to this, so the test does not depend on how many substitutions
    // the fixture has.
    const int count = variation->Substitutions().Count();
    ASSERT_GE(count, 1);
    TVarFeatureSubstitution* first = variation->Substitutions().Items(0);
    EXPECT_EQ(RowLine(p.lvVariationSubstitutions, 0),
              (QStringList{first->FeatureFrom->GetDisplayName(), first->FeatureTo->GetDisplayName()}));
    qmtest::WhenModalShown([](QWidget* aModal) {
      auto* form = qobject_cast<TAddVariationSubstitutionForm*>(aModal);
      ASSERT_NE(form, nullptr);
      // The two entries are picked by position, as the test needs a new row but not a particular
      // pair of features.
      form->cmbFeatureFrom->setCurrentIndex(0);
      form->cmbFeatureTo->setCurrentIndex(1);
      form->accept();
    });
    QTest::mouseClick(p.btnVarSubstitutionsAdd, Qt::LeftButton);
    ASSERT_EQ(variation->Substitutions().Count(), count + 1);
    TVarFeatureSubstitution* added = variation->Substitutions().Last();
    // Compared by record, since two rows may show the same pair of names.
    EXPECT_EQ(SubstitutionOfRow(p.lvVariationSubstitutions->selectedItems().value(0)), added);
    QTest::mouseClick(p.btnVarSubstitutionsDelete, Qt::LeftButton);
    EXPECT_EQ(variation->Substitutions().Count(), count);
    // The pointer serves here as an address to look for; the record has been deleted and must not
    // be read.
    EXPECT_FALSE(variation->Substitutions().Contains(added));
  });
}

TEST_F(FeatureParamPages, Screenshots) {
  const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
  const QString suffix = scale.isEmpty() ? QStringLiteral("1") : scale;
  Open([&](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    // A fixed window size, so that the width of the picture can be worked out below.
    f.resize(980, 640);
    struct TShot {
      const char* Tag;
      const char* Name;
    };
    for (const TShot shot : {TShot{"size", "size"}, TShot{"ss01", "stylisticset"}, TShot{"cv01", "charactervariant"},
                             TShot{nullptr, "variation"}}) {
      // A null tag marks the variation page, which belongs to a variation and not to a feature.
      if (shot.Tag)
        p.FeatureChanged(nullptr, FeatureByTag(set, shot.Tag));
      else
        p.VariationChanged(nullptr, set.Variations().Items(0));
      QApplication::processEvents();
      const QString file =
          qmtest::SaveScreenshot(&f, QStringLiteral("designer-page-%1-%2").arg(QString::fromLatin1(shot.Name), suffix));
      ASSERT_FALSE(file.isEmpty());
      const QImage image(file);
      // More than four colours rules out a blank picture; it says nothing about the layout.
      EXPECT_GT(qmtest::DistinctColors(image), 4) << shot.Name;
      // The picture is in device pixels, the window in device-independent ones: at 1.5 the width
      // is 980 * 1.5 = 1470, with two pixels allowed for rounding.
      const qreal ratio = scale.isEmpty() ? 1.0 : scale.toDouble();
      EXPECT_NEAR(image.width(), 980 * ratio, 2) << shot.Name;
    }
  });
}

TEST_F(FeatureParamPages, ScreenshotsAtOneAndAHalf) {
  // The child process runs the Screenshots test with the scale set. In a run that is already
  // scaled the skip keeps another child from being started.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  EXPECT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("FeatureParamPages.Screenshots")));
}

TEST_F(FeatureParamPages, PageEditsReachTheFontOnOkAndNotOnCancel) {
  // The same edits are run twice, first cancelled and then accepted, so the checks in between show
  // that the first run left nothing behind in the font.
  const auto edit = [this](bool aAccept) {
    UI.OnDesigner = [aAccept](TOpenTypeDesignerForm& aForm) {
      TFeatureParamPages& p = *aForm.ParamPages();
      p.FeatureChanged(nullptr, FeatureByTag(*aForm.FeatureSet(), "size"));
      p.seFPSZDesignSize->setValue(10.5);
      p.VariationChanged(nullptr, aForm.FeatureSet()->Variations().Items(0));
      // Showing the variation selects its first condition, which is why the click needs no row
      // chosen first.
      QTest::mouseClick(p.btnVarConditionsDelete, Qt::LeftButton);
      // The form's own result and the returned value are kept in step: both say accepted, or
      // neither does.
      if (aAccept) aForm.accept();
      return aAccept;
    };
    H.Manager.ShowOpenTypeDesigner(false);
  };
  // This is the font's own set, while the edits go to the window's set, and it stays the same
  // object through both runs.
  TOpenTypeFeatureSet& font = H.Manager.FontContainer().FeatureSet();
  edit(false);
  EXPECT_EQ(font.FeatureParams().OTLFFeatureParamOpticalSize().DesignSize, 100);
  EXPECT_EQ(font.Variations().Items(0)->Conditions().Count(), 1);
  edit(true);
  EXPECT_EQ(font.FeatureParams().OTLFFeatureParamOpticalSize().DesignSize, 105);
  EXPECT_EQ(font.Variations().Items(0)->Conditions().Count(), 0);
}

TEST_F(FeatureParamPages, RowsOfAReplacedSetRefillInsteadOfActing) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TNameInfoList& names = set.FeatureParams().OTLFFeatureParamOpticalSize().Names;
    p.FeatureChanged(nullptr, FeatureByTag(set, "size"));
    ASSERT_EQ(p.lvFPSizeNamingFields->topLevelItemCount(), 1);
    // The names are replaced under the shown page, as a code editor OK does.
    TNameInfoList replaced;
    replaced.AddName(1031, 0, QStringLiteral("Neu"));
    // The assignment replaces the records, so the row still on screen refers to one that is no
    // longer in the list.
    names.Assign(replaced);
    QTest::mouseClick(p.btnFPSizeDelete, Qt::LeftButton);
    // The click has to find that the row's record is gone and fill the list again. Deleting by row
    // number would have removed the new name.
    EXPECT_EQ(names.Count(), 1);
    EXPECT_EQ(ColumnTexts(p.lvFPSizeNamingFields, 1), QStringList{QStringLiteral("Neu")});

    TOpenTypeFeatureVariation* variation = set.Variations().Items(0);
    p.VariationChanged(nullptr, variation);
    TVarCondition* condition = variation->Conditions().Items(0);
    // The new condition is added first because it takes its axis from the old one, which must not
    // be used once it is removed.
    variation->Conditions().AddConditionUser(condition->Axis, 450, 500);
    variation->Conditions().Remove(condition);
    QTest::mouseClick(p.btnVarConditionsDelete, Qt::LeftButton);
    // The new condition survives the click: the row on screen belonged to the removed one, so the
    // list is refilled and now shows 450.
    EXPECT_EQ(variation->Conditions().Count(), 1);
    EXPECT_EQ(ColumnTexts(p.lvVariationConditions, 1), QStringList{QStringLiteral("450")});
    // The whole variation gone: the page is left.
    set.Variations().Remove(variation);
    // Here the page's active variation itself no longer exists, so the button has to notice this
    // before it reads any condition.
    QTest::mouseClick(p.btnVarConditionsDelete, Qt::LeftButton);
    EXPECT_EQ(f.pcMain->currentIndex(), dmpDesign);
    EXPECT_EQ(p.ActiveVariation(), nullptr);
    EXPECT_EQ(p.lvVariationConditions->topLevelItemCount(), 0);
  });
}

TEST_F(FeatureParamPages, ThePagesEditsReachTheExportedFontAsFontToolsReadsIt) {
  UI.OnDesigner = [](TOpenTypeDesignerForm& aForm) {
    TFeatureParamPages& p = *aForm.ParamPages();
    TOpenTypeFeatureSet& set = *aForm.FeatureSet();
    p.FeatureChanged(nullptr, FeatureByTag(set, "size"));
    p.seFPSZDesignSize->setValue(10.5);
    p.seFPSZRangeStartAfter->setValue(-2);
    p.seFPSZRangeEndAt->setValue(7000);
    p.FeatureChanged(nullptr, FeatureByTag(set, "cv01"));
    p.edFPCVCodepoints->setText(QStringLiteral("65, 42, 63, 65"));
    // The text is hex and without order or mapping check so far: 65 and 63 are kept and come out
    // of the script as the decimal numbers 101 and 99.
    p.edFPCVCodepointsExit();
    p.VariationChanged(nullptr, set.Variations().Items(0));
    TVarCondition* condition = ConditionOfRow(p.lvVariationConditions->topLevelItem(0));
    // On the axis from 400 to 900 this is (650 - 400) / 500 = 0.5, the normalised minimum expected
    // from the script.
    condition->MinValue = 650;
    p.FillVariationConditions();
    aForm.accept();
    return true;
  };
  H.Manager.ShowOpenTypeDesigner(false);
  const QString file = qmtest::OutputPath(QStringLiteral("featureparampages_export.ttf"));
  // Removed first, so that a failed export cannot pass with the file of an earlier run.
  QFile::remove(file);
  H.Manager.Project().ExportSettings().WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), file);
  ASSERT_TRUE(H.Manager.ExportFontDesktop());
  // The script prints one line for each page's values and the three are compared as a single text.
  // For a tag that occurs more than once it takes the first feature that has parameters.
  const QString script = QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\n"
      "def params(table, tag):\n"
      "    for r in f[table].table.FeatureList.FeatureRecord:\n"
      "        if r.FeatureTag == tag and r.Feature.FeatureParams is not None: return r.Feature.FeatureParams\n"
      "s = params('GPOS', 'size')\n"
      "print(s.DesignSize, s.RangeStart, s.RangeEnd)\n"
      "print(params('GSUB', 'cv01').Character)\n"
      "c = f['GSUB'].table.FeatureVariations.FeatureVariationRecord[0].ConditionSet.ConditionTable[0]\n"
      "print(round(c.FilterRangeMinValue, 3), round(c.FilterRangeMaxValue, 3))\n");
  // fontTools reads the tenths as points: 10.5, the range limited to 0 and
  // 65535 tenths; e and c (B is not mapped); 650 of wght 400..900 is 0.5
  // normalised.
  EXPECT_EQ(RunPeerScript(script, file), QStringLiteral("10.5 0.0 6553.5\n[101, 99]\n0.5 1.0"));
}

TEST_F(FeatureParamPages, AStylisticSetNameIsAddedForAnExistingSetFeature) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TNameInfoList& names = set.FeatureParams().OTLFFeatureParamStylisticSets().Names;
    names.Clear();
    // Leaves a gap between the sets, 1 and then 12, so that the second entry offered must stand
    // for set 12 and not for set 2.
    set.AddFeature(FeatureTag("ss12"));
    p.FeatureChanged(nullptr, FeatureByTag(set, "ss01"));
    EXPECT_FALSE(p.btnFPSSDelete->isEnabled());
    // Filled while the dialog is open and checked after the click, when the dialog has closed.
    QStringList offered;
    qmtest::WhenModalShown([&offered](QWidget* aModal) {
      auto* form = qobject_cast<TAddFPStylisticSetNameForm*>(aModal);
      ASSERT_NE(form, nullptr);
      for (int i = 0; i < form->cmbSet->count(); ++i) offered << form->cmbSet->itemText(i);
      form->cmbSet->setCurrentIndex(1);
      form->edContent->setText(QStringLiteral("Swash caps"));
      form->accept();
    });
    QTest::mouseClick(p.btnFPSSAdd, Qt::LeftButton);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Stylistic Set 1"), QStringLiteral("Stylistic Set 12")}));
    ASSERT_EQ(names.Count(), 1);
    // The name id is the number of the set itself, not the index of the entry chosen.
    EXPECT_EQ(names.Get(0)->NameID, 12);
    EXPECT_EQ(names.Get(0)->LanguageID, 1033);
    EXPECT_EQ(
        RowLine(p.lvFPSSNamingFields, 0),
        (QStringList{QStringLiteral("Stylistic Set 12"), LanguageNameFromLcid(1033), QStringLiteral("Swash caps")}));
    EXPECT_EQ(SelectedRowIndex(p.lvFPSSNamingFields), 0);
    EXPECT_TRUE(p.btnFPSSDelete->isEnabled());
    QTest::mouseClick(p.btnFPSSDelete, Qt::LeftButton);
    EXPECT_EQ(names.Count(), 0);
  });
}

TEST_F(FeatureParamPages, VariationEditsReshapeThePreviewAtTheChosenMaster) {
  Open([](TOpenTypeDesignerForm& f, TFeatureParamPages& p) {
    // The default features with the shaping engine, which applies rvrn's
    // variation (dollar -> dollar.heavy from wght 700) at the layer shown.
    f.cbFeatures->setCurrentIndex(pfcDefault);
    f.edPreviewText->setEditText(QStringLiteral("$"));
    const auto chooseMaster = [&f](const QString& aName) {
      for (int i = 0; i < f.vstMasters->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = f.vstMasters->topLevelItem(i);
        // Column 2 holds the master's name. The row is then clicked at its place on screen, so the
        // window's own handler does the switching.
        if (item->text(2) != aName) continue;
        QTest::mouseClick(f.vstMasters->viewport(), Qt::LeftButton, {}, f.vstMasters->visualItemRect(item).center());
        return true;
      }
      return false;
    };
    // The Black master lies inside the condition's range, so the heavy dollar is there to start
    // with and its loss below means something.
    ASSERT_TRUE(chooseMaster(QStringLiteral("Black")));
    ASSERT_EQ(f.edPreviewOutput->text(), QStringLiteral("/dollar.heavy"));

    TOpenTypeFeatureVariation* variation = f.FeatureSet()->Variations().Items(0);
    ASSERT_TRUE(FocusVariation(f, variation));
    ASSERT_EQ(variation->Substitutions().Count(), 1);
    // Both features are noted before the row goes. They belong to the set and not to the
    // substitution, so the pointers can be used again for adding it back.
    TOpenTypeFeature* from = variation->Substitutions().Items(0)->FeatureFrom;
    TOpenTypeFeature* to = variation->Substitutions().Items(0)->FeatureTo;
    // The row that made the heavy dollar goes: the plain one is shown.
    QTest::mouseClick(p.btnVarSubstitutionsDelete, Qt::LeftButton);
    ASSERT_EQ(variation->Substitutions().Count(), 0);
    // No refresh is asked for here: the page's edit itself has to bring the preview up to date.
    EXPECT_EQ(f.edPreviewOutput->text(), QStringLiteral("/dollar"));

    // Added back through the dialog, the heavy dollar returns.
    qmtest::WhenModalShown([from, to](QWidget* aModal) {
      auto* form = qobject_cast<TAddVariationSubstitutionForm*>(aModal);
      ASSERT_NE(form, nullptr);
      // The entries carry the feature's pointer as data, so the right one is found even where two
      // features have the same display name. The cast to void* has to match the type the data is
      // stored as.
      form->cmbFeatureFrom->setCurrentIndex(form->cmbFeatureFrom->findData(QVariant::fromValue(static_cast<void*>(from))));
      form->cmbFeatureTo->setCurrentIndex(form->cmbFeatureTo->findData(QVariant::fromValue(static_cast<void*>(to))));
      form->accept();
    });
    QTest::mouseClick(p.btnVarSubstitutionsAdd, Qt::LeftButton);
    ASSERT_EQ(variation->Substitutions().Count(), 1);
    EXPECT_EQ(f.edPreviewOutput->text(), QStringLiteral("/dollar.heavy"));

    // At the Regular master (wght 400) the condition does not hold, until it
    // is widened to start there.
    ASSERT_TRUE(chooseMaster(QStringLiteral("Regular")));
    ASSERT_EQ(f.edPreviewOutput->text(), QStringLiteral("/dollar"));
    // The master list has been clicked in between, so the variation is focused again to have its
    // page and its condition ready for Modify.
    ASSERT_TRUE(FocusVariation(f, variation));
    qmtest::WhenModalShown([](QWidget* aModal) {
      auto* form = qobject_cast<TAddVariationConditionForm*>(aModal);
      ASSERT_NE(form, nullptr);
      // With 400 as the minimum the range takes in the Regular master itself, so the lower limit
      // has to count as inside.
      form->seMinValue->setValue(400);
      form->accept();
    });
    QTest::mouseClick(p.btnVarConditionsModify, Qt::LeftButton);
    EXPECT_EQ(f.edPreviewOutput->text(), QStringLiteral("/dollar.heavy"));
  });
}
