// The options dialog: pages, language switch and its undo, the settings it
// writes, the preview texts, the vendor list and the data-file copy.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/optionsfrm.h"
#include "apptest.h"
#include "document/globaldatamodulenon.h"
#include "fontdata/fontvendors.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.numbers.h"
#include "platform/localization.h"
#include "support/testsupport.h"

namespace qm {
namespace {

using namespace qmtest;

using qmtest::ScaleName;

// These tests drive a real TOptionsForm through its widgets and compare the result with the
// process-wide stores behind it. The usual path is to set a stored value, build the form, call
// Initialize to fill the widgets, change some of them, then call Finalize to write them back or
// RestoreSettings to undo a live change. Those stores outlive the form and the test, so the
// fixture saves and restores the page and the vendor list, and tests that change other settings
// put expected values back by hand at their end.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedOptionsPage = AppSettings().OptionsPage;
    // The preview text test dereferences dmGlobalNon, so a module has to exist. One made here is
    // owned by the fixture and goes with it, while one that is already there is left alone.
    if (!dmGlobalNon) fModule = std::make_unique<TdmGlobalNon>();
    QString vendorFile;
    ASSERT_TRUE(TSystemUtils::GetBestSourceDataPath(QString(), QStringLiteral("vendor.dat"), vendorFile));
    vendors.LoadFromFile(vendorFile);
    fOldVendors = FontVendorList;
    // The global now holds a raw pointer to a member of this fixture, so TearDown has to put the
    // old one back before the members are destroyed.
    FontVendorList = &vendors;
  }
  void TearDown() override {
    FontVendorList = fOldVendors;
    AppSettings().OptionsPage = savedOptionsPage;
    // The naming editor and the help hook set by the tests capture local variables by reference.
    // Both are cleared here so that no later click calls into a stack frame that is gone.
    TOptionsForm::SetNamingEditor(nullptr);
    SetHelpHook(nullptr);
  }
  int savedOptionsPage = 0;
  TFontVendors vendors;
  TFontVendors* fOldVendors = nullptr;
  std::unique_ptr<TdmGlobalNon> fModule;
};

TEST_F(OptionsTest, TheStoredPageOpensAndOutOfRangeGivesGeneral) {
  struct Case {
    int stored;
    const char* page;
  };
  // With eight pages, 7 is the last valid index, 8 the first one past the end and -1 the nearest
  // below the range. Both invalid values fall back to General instead of being clamped to the
  // nearest page.
  for (const Case& c : {Case{7, "Advanced"}, Case{8, "General"}, Case{-1, "General"}, Case{3, "Font"}}) {
    AppSettings().OptionsPage = c.stored;
    {
      // The form lives in its own block so that it is destroyed before the setting is read.
      // Finalize is not called, which means the page is remembered without OK.
      TOptionsForm form;
      form.Initialize();
      EXPECT_EQ(form.PageControl1->tabText(form.PageControl1->currentIndex()), QString::fromLatin1(c.page)) << c.stored;
      form.PageControl1->setCurrentIndex(5);
    }
    EXPECT_EQ(AppSettings().OptionsPage, 5) << "the page shown is remembered";
  }
  TOptionsForm form;
  // The page count and the help button work on a form that has not been initialized. Initialize
  // follows only for the screenshot.
  EXPECT_EQ(form.PageControl1->count(), 8);
  // The entries are in tab order and indexed by page, so page 3, the Font page above, has topic
  // 357. A page that is moved or inserted needs the same change here. All the numbers differ, so a
  // click that misses the hook leaves the previous topic in help and fails.
  const int topics[] = {191, 196, 351, 357, 226, 219, 197, 231};
  int help = 0;
  SetHelpHook([&](int aTopic) { help = aTopic; });
  for (int page = 0; page < 8; ++page) {
    form.PageControl1->setCurrentIndex(page);
    form.btnHelp->click();
    EXPECT_EQ(help, topics[page]) << page;
  }
  // Index 8 is one past the last page and gives 0 instead of a topic.
  EXPECT_EQ(TOptionsForm::HelpContextOfPage(8), 0);
  // The loop left the last page showing. Storing 0 before Initialize makes the screenshot show the
  // first one.
  AppSettings().OptionsPage = 0;
  form.Initialize();
  const QString shot = SaveScreenshot(&form, QStringLiteral("options-") + ScaleName());
  ASSERT_FALSE(shot.isEmpty());
  // A file alone would not prove that anything was painted; more than four colours rules out a
  // blank image.
  EXPECT_GT(DistinctColors(QImage(shot)), 4);
}

TEST_F(OptionsTest, CancelAfterALanguageChangeSwitchesBack) {
  QTemporaryDir data;
  ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("Languages"))));
  // This file defines a single text, so captions that are not in it have to fall back to their
  // English wording, as the check on btnCopyDataFiles shows.
  WriteFile(data.filePath(QStringLiteral("Languages/de.json")),
            R"({"texts": {"Options.Test": "Deutsch"}})");
  ScopedEnv env("QUILLMARK_DATA_DIR", data.path());
  TLocalizationManager& manager = TLocalizationManager::Instance();
  const QString before = manager.Language();
  // Cancel runs first because the OK pass leaves German in force. The LangOrg check of the second
  // pass therefore also proves that the first one really switched back.
  for (const bool ok : {false, true}) {
    TOptionsForm form;
    form.Initialize();
    EXPECT_EQ(form.LangOrg(), before);
    const int german = form.cbLanguage->findData(QStringLiteral("de"));
    ASSERT_GE(german, 0);
    EXPECT_GE(form.cbLanguage->findData(QStringLiteral("en")), 0);
    form.NamingRows[0].Edit->setText(QStringLiteral("typed before the switch"));
    form.cbLanguage->setCurrentIndex(german);
    // QComboBox does not emit activated for an index set by code, so the test calls the handler
    // itself.
    form.cbLanguageChange();
    EXPECT_EQ(manager.Language(), QStringLiteral("de")) << "the switch is live";
    EXPECT_EQ(form.NamingRows[0].Edit->text(), QStringLiteral("typed before the switch"))
        << "re-translating the dialog keeps what its edits hold";
    EXPECT_EQ(form.btnCopyDataFiles->text(), QStringLiteral("Copy Data Files to User Data Folder"));
    EXPECT_EQ(manager.Text(QStringLiteral("Options.Test"), QString()), QStringLiteral("Deutsch"));
    if (ok) {
      form.Finalize();
      EXPECT_EQ(AppSettings().Language, QStringLiteral("de"));
      AppSettings().DefaultNamingCopyrightText = QStringLiteral("Typeface \u00A9 (your company). <year>. All Rights Reserved");
    } else {
      form.RestoreSettings();
      EXPECT_EQ(manager.Language(), before);
      EXPECT_TRUE(AppSettings().Language.isEmpty()) << "nothing stored without OK";
    }
  }
  // A language whose file is gone leaves the one in force.
  TOptionsForm form;
  form.Initialize();
  // The file goes only after Initialize, so the list still offers German although it can no longer
  // be loaded.
  QFile::remove(data.filePath(QStringLiteral("Languages/de.json")));
  form.cbLanguage->setCurrentIndex(form.cbLanguage->findData(QStringLiteral("de")));
  // German is still in force from the OK pass. Moving to English first makes the outcome visible:
  // a failed switch stays at "en" and leaves LangNew empty.
  manager.SetLanguage(QStringLiteral("en"));
  form.cbLanguageChange();
  EXPECT_EQ(manager.Language(), QStringLiteral("en"));
  EXPECT_TRUE(form.LangNew().isEmpty());
  AppSettings().Language.clear();
  manager.SetLanguage(before);
}

TEST_F(OptionsTest, TheUpdateIntervalList) {
  struct Case {
    int stored;
    const char* shown;
    int kept;
  };
  // A stored number that matches no entry shows as Never, and OK then writes 0 over it. So 2 and
  // -5 both come back as 0, while 30 is found as "Once a month" and stays 30.
  for (const Case& c : {Case{1, "Every day", 1}, Case{7, "Once a week (recommended)", 7}, Case{30, "Once a month", 30},
                        Case{182, "Twice a year", 182}, Case{365, "Once a year", 365}, Case{0, "Never", 0},
                        Case{2, "Never", 0}, Case{-5, "Never", 0}}) {
    AppSettings().UpdateCheckInterval = c.stored;
    TOptionsForm form;
    form.Initialize();
    EXPECT_EQ(form.cbUpdateCheckInterval->currentText(), QString::fromLatin1(c.shown)) << c.stored;
    form.Finalize();
    EXPECT_EQ(AppSettings().UpdateCheckInterval, c.kept) << c.stored;
  }
  AppSettings().UpdateCheckInterval = 7;
}

TEST_F(OptionsTest, EachCheckBoxWritesItsOwnFieldOnly) {
  TAppSettings& s = AppSettings();
  // Pointers to members let one row name a box on whichever form is current and its field in the
  // single settings object. A new check box only needs a new row.
  struct Case {
    QCheckBox* TOptionsForm::*box;
    bool TAppSettings::*field;
  };
  using F = TOptionsForm;
  using S = TAppSettings;
  const Case cases[] = {{&F::cbFontExportExcludeLegacy, &S::FontExportExcludeLegacy},
                        {&F::cbFontExportExcludeUnused, &S::FontExportExcludeUnusedGlyphs},
                        {&F::cbFontExportCompressOTLF, &S::FontExportCompressOTLF},
                        {&F::cbFontExportForceNotdef, &S::FontExportForceNotdef},
                        {&F::cbFontExportFlattenComponents, &S::FontExportFlattenComponents},
                        {&F::cbFontExportCalcOverlap, &S::FontExportCalcOverlap},
                        {&F::cbOnStartupShowWelcome, &S::OnStartupShowWelcome},
                        {&F::cbClassicArrowKeySteps, &S::ClassicArrowKeySteps},
                        {&F::cbWarnImportSmallImage, &S::WarnImportSmallImage},
                        {&F::cbAlwaysCreateBackupCopy, &S::AlwaysCreateBackupCopy},
                        {&F::cbImportReset, &S::VectorImageEPSReset}};
  for (const Case& c : cases) {
    TOptionsForm form;
    form.Initialize();
    // This snapshot of all the fields, in the order of the cases, is what shows a box that also
    // writes a neighbour's field.
    std::vector<bool> before;
    for (const Case& other : cases) before.push_back(s.*other.field);
    EXPECT_EQ((form.*c.box)->isChecked(), s.*c.field) << (form.*c.box)->objectName().toStdString();
    (form.*c.box)->click();
    form.Finalize();
    // c is a reference into cases, so comparing addresses finds the row under test: its field must
    // be flipped and the others unchanged. Elements of a vector<bool> are proxy objects, hence the
    // cast to a plain bool.
    for (size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(s.*cases[i].field, &cases[i] == &c ? !before[i] : bool(before[i]))
          << (form.*c.box)->objectName().toStdString() << " changed " << i;
    // The distance from the start of the array is the row's index, 2 for the third row. Undoing
    // the flip lets the next row start from the same state.
    s.*c.field = before[size_t(&c - cases)];
  }
  // Numbers and lists, and the detection radio group.
  s.LocalExtremeCoordinatesDetection = true;
  TOptionsForm form;
  form.Initialize();
  EXPECT_TRUE(form.rbLocalDetection->isChecked());
  EXPECT_EQ(form.seDisableValidationMaxNumberOfPoints->value(), 1000);
  EXPECT_EQ(form.seDisableValidationMaxNumberOfPoints->maximum(), 65535);
  EXPECT_FALSE(form.edMaximumRedundantOnCurvePointsDistance->isEnabled());
  form.cbMaxOnCurveDistance->click();
  EXPECT_TRUE(form.edMaximumRedundantOnCurvePointsDistance->isEnabled());
  // This value and two below lie outside their ranges on purpose. The spin boxes clamp them, so 9
  // is stored as 4.0, 70000 contours as 65535 and the origin -40000 as -32000.
  form.edMaximumRedundantOnCurvePointsDistance->setValue(9);
  form.seDisableValidationMaxNumberOfContours->setValue(70000);
  form.rbGlobalDetection->click();
  form.seEPSOriginX->setValue(-40000);
  form.cbExchangeOutlineFormat->setCurrentIndex(4);
  form.Finalize();
  EXPECT_TRUE(s.DiagonalRedundantOnCurvePointsDetection);
  EXPECT_DOUBLE_EQ(s.MaximumRedundantOnCurvePointsDistance, 4.0);
  EXPECT_EQ(s.ValidationMaxNumberOfContours, 65535);
  EXPECT_FALSE(s.LocalExtremeCoordinatesDetection);
  EXPECT_DOUBLE_EQ(s.VectorImageEPSOriginX, -32000.0);
  EXPECT_EQ(s.ExchangeOutlineFormat, 4);
  s.DiagonalRedundantOnCurvePointsDetection = false;
  s.MaximumRedundantOnCurvePointsDistance = 0.8;
  s.ValidationMaxNumberOfContours = 100;
  s.LocalExtremeCoordinatesDetection = true;
  s.VectorImageEPSOriginX = 100;
  s.ExchangeOutlineFormat = 1;
}

TEST_F(OptionsTest, ThePreviewTextListEditsOnlyTheDialogsCopy) {
  dmGlobalNon->PreviewText = {QStringLiteral("one"), QStringLiteral("two")};
  TOptionsForm form;
  form.Initialize();
  ASSERT_EQ(form.lbPreviewText->count(), 2);
  EXPECT_FALSE(form.edPreviewText->isEnabled()) << "no entry selected";
  form.lbPreviewText->setCurrentRow(1);
  EXPECT_TRUE(form.edPreviewText->isEnabled());
  EXPECT_EQ(form.edPreviewText->text(), QStringLiteral("two"));
  // Clearing and then typing sends the change through the edit's own signals, and the selected
  // list entry has to follow it.
  form.edPreviewText->clear();
  QTest::keyClicks(form.edPreviewText, QStringLiteral("deux"));
  EXPECT_EQ(form.lbPreviewText->item(1)->text(), QStringLiteral("deux"));
  form.btnAddPreviewText->click();
  EXPECT_EQ(form.lbPreviewText->count(), 3);
  EXPECT_EQ(form.lbPreviewText->currentRow(), 2);
  EXPECT_EQ(form.edPreviewText->text(), QStringLiteral("New preview text"));
  EXPECT_EQ(dmGlobalNon->PreviewText, (QStringList{QStringLiteral("one"), QStringLiteral("two")}))
      << "nothing reaches the global list before Finalize";
  // Deleting the last entry selects the new last; the middle one, the one now there.
  form.btnPreviewsDelete->click();
  EXPECT_EQ(form.lbPreviewText->currentRow(), 1);
  EXPECT_EQ(form.edPreviewText->text(), QStringLiteral("deux"));
  // The list is now "one", "deux". Deleting row 0 moves "deux" up into it, so the row number stays
  // while the text in the edit changes.
  form.lbPreviewText->setCurrentRow(0);
  form.btnPreviewsDelete->click();
  EXPECT_EQ(form.lbPreviewText->currentRow(), 0);
  EXPECT_EQ(form.edPreviewText->text(), QStringLiteral("deux"));
  form.Finalize();
  EXPECT_EQ(dmGlobalNon->PreviewText, QStringList{QStringLiteral("deux")});
  // The form still works on its own list after Finalize. This removes the only entry left, which
  // must empty and disable the edit.
  form.btnPreviewsDelete->click();
  EXPECT_EQ(form.lbPreviewText->count(), 0);
  EXPECT_FALSE(form.edPreviewText->isEnabled());
  EXPECT_TRUE(form.edPreviewText->text().isEmpty());
}

TEST_F(OptionsTest, VendorsComeFromVendorDatAndNamingFieldsFollowTheirBoxes) {
  // More than ten vendors keep the first, middle, last and one-third positions used below distinct
  // and valid.
  ASSERT_GT(vendors.Count(), 10);
  TAppSettings& s = AppSettings();
  TOptionsForm form;
  form.Initialize();
  ASSERT_EQ(form.cbVendor->count(), vendors.Count());
  for (int i : {0, vendors.Count() / 2, vendors.Count() - 1}) {
    EXPECT_EQ(form.cbVendor->itemText(i), vendors.Get(i).Id);
    EXPECT_EQ(form.cbVendor->itemData(i, Qt::UserRole).toString(), vendors.Get(i).Name);
  }
  // The ID is padded with spaces to four characters, and the comparison includes them.
  EXPECT_EQ(form.cbVendor->currentText(), QStringLiteral("BV  "));
  EXPECT_FALSE(form.cbVendor->isEnabled()) << "Vendor ID is off by default";
  form.cbPersVendorID->click();
  EXPECT_TRUE(form.cbVendor->isEnabled());
  // Choosing an entry fills the vendor's name.
  const int pick = vendors.Count() / 3;
  form.cbVendor->setCurrentIndex(pick);
  // As with the language list, setting the index in code does not count as a user's choice, so the
  // handler is called directly.
  form.cbVendorClick();
  EXPECT_EQ(form.edPersVendor->text(), vendors.Get(pick).Name);
  // A hand-typed ID is stored as typed, four characters at most.
  form.cbVendor->setCurrentIndex(-1);
  form.cbVendor->lineEdit()->clear();
  // Five keys are typed and the fifth is dropped, so "QMRKX" is stored as "QMRK".
  QTest::keyClicks(form.cbVendor->lineEdit(), QStringLiteral("QMRKX"));
  form.Finalize();
  EXPECT_EQ(s.DefaultPersVendorIDText, QStringLiteral("QMRK"));
  EXPECT_TRUE(s.DefaultVendorIDIncluded);

  // Each naming box enables its edit and button; "..." edits through the editor.
  for (const TOptionsForm::TNamingRow& row : form.NamingRows) {
    EXPECT_FALSE(row.Edit->isEnabled()) << row.Check->objectName().toStdString();
    row.Check->click();
    EXPECT_TRUE(row.Edit->isEnabled());
    EXPECT_TRUE(row.Button->isEnabled());
    EXPECT_EQ(row.Button->text(), row.Link ? QStringLiteral("Open link") : QStringLiteral("..."));
  }
  QString caption;
  // The editor receives the field's text by reference and returns true to have its change
  // accepted.
  TOptionsForm::SetNamingEditor([&](QWidget*, const QString& aCaption, QString& aText) {
    caption = aCaption;
    EXPECT_EQ(aText, QStringLiteral("Typeface \u00A9 (your company). <year>. All Rights Reserved"));
    aText = QStringLiteral("line 1\nline 2");
    return true;
  });
  form.NamingRows[0].Button->click();
  EXPECT_EQ(caption, QStringLiteral("Edit Naming Field: Copyright Notice"));
  form.Finalize();
  EXPECT_TRUE(s.DefaultNamingCopyrightIncluded);
  // Compared with the edit's own text and not with the literal, so the test does not fix how a
  // line break is held there.
  EXPECT_EQ(s.DefaultNamingCopyrightText, form.NamingRows[0].Edit->text());
  EXPECT_TRUE(s.DefaultNamingLicenseAgreementLinkIncluded);
  // This editor changes the text but returns false, and the field must then ignore the change.
  TOptionsForm::SetNamingEditor([](QWidget*, const QString&, QString& aText) {
    aText = QStringLiteral("cancelled");
    return false;
  });
  form.NamingRows[1].Button->click();
  EXPECT_EQ(form.NamingRows[1].Edit->text(), QStringLiteral("<font family>\u2122 Trademark of (your company)."));
  s.DefaultPersVendorIDText = QStringLiteral("BV  ");
  s.DefaultVendorIDIncluded = false;
  s.DefaultNamingCopyrightIncluded = false;
  s.DefaultNamingCopyrightText = QStringLiteral("Typeface \u00A9 (your company). <year>. All Rights Reserved");
  // Finalize ran with every naming box checked, so these flags may be on and have to be cleared
  // for tests that expect the boxes off.
  for (bool TAppSettings::*field :
       {&TAppSettings::DefaultNamingTrademarkIncluded, &TAppSettings::DefaultVendorIncluded, &TAppSettings::DefaultVendorURLIncluded,
        &TAppSettings::DefaultNamingFontDesignerIncluded, &TAppSettings::DefaultNamingFontDesignerLinkIncluded,
        &TAppSettings::DefaultNamingLicenseAgreementIncluded, &TAppSettings::DefaultNamingLicenseAgreementLinkIncluded})
    s.*field = false;
}

// Without an editor of its own, "..." opens the plain text dialog: its
// OK/Cancel row, OK taking the text and Cancel leaving the field.
TEST_F(OptionsTest, ThePlainNamingTextDialogsRow) {
  TOptionsForm form;
  form.Initialize();
  const TOptionsForm::TNamingRow& row = form.NamingRows[0];
  row.Check->click();
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    const QString before = row.Edit->text();
    bool answered = false;
    // This has to be registered before the button is clicked, because the click does not return
    // until the modal dialog has closed.
    qmtest::WhenModalShown([&](QWidget* aModal) {
      // Declared first so that it covers each way out. A failed ASSERT only returns from this
      // lambda, and a dialog left open would block the click below.
      const qmtest::CloseModalOnExit close;
      auto* memo = aModal->findChild<QPlainTextEdit*>();
      const QDialogButtonBox* box = aModal->findChild<QDialogButtonBox*>();
      ASSERT_NE(memo, nullptr);
      ASSERT_NE(box, nullptr);
      QStringList captions;
      for (const QAbstractButton* b : box->buttons()) captions << b->text();
      EXPECT_EQ(captions, (QStringList{QStringLiteral("&OK"), QStringLiteral("&Cancel")}));
      memo->setPlainText(QStringLiteral("typed"));
      for (QAbstractButton* b : box->buttons())
        if (b->text() == (ok ? QStringLiteral("&OK") : QStringLiteral("&Cancel"))) {
          EXPECT_EQ(static_cast<QPushButton*>(b)->isDefault(), ok);
          // Set before the click that ends the dialog. It proves that the dialog appeared and that
          // the expected button was found, which the unchanged text after Cancel could not show by
          // itself.
          answered = true;
          b->click();
        }
    });
    row.Button->click();
    EXPECT_TRUE(answered);
    EXPECT_EQ(row.Edit->text(), ok ? QStringLiteral("typed") : before);
  }
}

TEST_F(OptionsTest, TheCodePointNotationInForceIsShownAndSet) {
  const uint8_t before = CurrentCodePointNotation.load();
  // The value in force, 2, and the stored one, 0, differ on purpose so that the index shown tells
  // which of them was read.
  CurrentCodePointNotation.store(2);
  AppSettings().CodePointNotation = 0;
  TOptionsForm form;
  form.Initialize();
  EXPECT_EQ(form.cbHexPrefix->currentIndex(), 2) << "the notation in force, not the stored field";
  form.cbHexPrefix->setCurrentIndex(3);
  form.Finalize();
  EXPECT_EQ(AppSettings().CodePointNotation, 3);
  EXPECT_EQ(CurrentCodePointNotation.load(), 3);
  CurrentCodePointNotation.store(before);
  AppSettings().CodePointNotation = 1;
}

TEST_F(OptionsTest, CopyingDataFilesTwiceCopiesNothingTheSecondTime) {
  const QString user = TSystemUtils::GetSettingsFolder();
  // A file the user already has stays as it is.
  ASSERT_TRUE(QDir().mkpath(user));
  WriteFile(user + QStringLiteral("/vendor.dat"), "mine");
  // The return value is the number of files actually copied, so files that already exist do not
  // count.
  const int first = TOptionsForm::CopyDataFilesToUserFolder();
  EXPECT_GT(first, 5);
  EXPECT_EQ(ReadFile(user + QStringLiteral("/vendor.dat")), QByteArray("mine"));
  EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/GlyphSets/Windows-1252.glyphset")));
  EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/glyphlist.dat")));
  EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/Unicode/Blocks.txt")));
  QString source;
  ASSERT_TRUE(TSystemUtils::GetBestSourceDataPath(QStringLiteral("GlyphSets"), QStringLiteral("MacRoman.glyphset"), source));
  EXPECT_EQ(ReadFile(user + QStringLiteral("/GlyphSets/MacRoman.glyphset")), ReadFile(source));
  // Every target now exists, including the user's own vendor.dat, so nothing is left to copy.
  EXPECT_EQ(TOptionsForm::CopyDataFilesToUserFolder(), 0);
  // A copy the user removed comes back alone.
  QFile::remove(user + QStringLiteral("/glyphlist.dat"));
  EXPECT_EQ(TOptionsForm::CopyDataFilesToUserFolder(), 1);
}

TEST(OptionsScaleTest, TheDialogIsGrabbedAtScaleOneAndAHalf) {
  // A run that already has a scale factor skips this test, so a scaled run does not start another.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("OptionsTest.TheStoredPage*")));
  // The file name joins the suite, the test and the name given to SaveScreenshot. Renaming any of
  // them means changing this path and perhaps the filter above.
  EXPECT_FALSE(QImage(OutputPath(QStringLiteral("OptionsTest.TheStoredPageOpensAndOutOfRangeGivesGeneral.options-1.5.png")))
                   .isNull());
}

}  // namespace
}  // namespace qm
