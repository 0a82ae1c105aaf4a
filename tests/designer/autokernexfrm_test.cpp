// The automatic kerning wizard over NotoSans-Regular, offscreen: its pages
// in both modes, the six settings it loads and stores (and Cancel leaves),
// the preview's sample text and factor, and the optical kerning run that
// keeps the window from painting and its timers from firing meanwhile.
#include "designer/autokernexfrm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "designer/opticalkerningrun.h"
#include "designer/opticalkerningthread.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "layout/featureset.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.lookuptypes.h"
#include "metrics/autometrics.engine.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "shaping/shaping.glyphrun.h"
#include "support/actionharness.h"
#include "support/fontdatasuite.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// The six settings the wizard keeps, given back at the end of the test.
struct TWizardSettings {
  // Members are initialised in the order they are declared, so this reference has to stand before
  // the fields that read through it.
  TAppSettings& s = AppSettings();
  int32_t factor = s.AutoMetricsOpticalFactor, trim = s.AutoKerningMinAbsKernValue;
  bool base = s.AutoKerningUseBaseMetrics, lowerUpper = s.AutoKerningExcludeLowerUpper,
       lowerLower = s.AutoKerningExcludeLowerLower;
  QString preview = s.AutoMetricsOpticalPreview;
  // Being a destructor, this also runs after a failed assertion or a skipped test, so changed
  // settings do not leak into the next one.
  ~TWizardSettings() {
    s.AutoMetricsOpticalFactor = factor;
    s.AutoKerningMinAbsKernValue = trim;
    s.AutoKerningUseBaseMetrics = base;
    s.AutoKerningExcludeLowerUpper = lowerUpper;
    s.AutoKerningExcludeLowerLower = lowerLower;
    s.AutoMetricsOpticalPreview = preview;
  }
};

class AutoKernWizard : public qmtest::FontDataSuite {
 protected:
  // The member saved was constructed with the fixture, before this runs, so it holds the values
  // from before the test and not the ones set here. These fixed values are what the forms are
  // expected to load.
  void SetUp() override {
    QString skip;
    if (!H.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
    TAppSettings& s = AppSettings();
    s.AutoMetricsOpticalFactor = 27;
    s.AutoKerningMinAbsKernValue = 12;
    s.AutoKerningUseBaseMetrics = true;
    s.AutoKerningExcludeLowerUpper = false;
    s.AutoKerningExcludeLowerLower = true;
    s.AutoMetricsOpticalPreview = QStringLiteral("AVTo");
  }
  std::unique_ptr<TAutoKernExForm> NewForm(bool aExisting) {
    auto form = std::unique_ptr<TAutoKernExForm>(TBVBaseForm::Make<TAutoKernExForm>(nullptr, H.Manager));
    // The mode is set before Initialize, which prepares the pages and buttons the tests then check
    // for that mode.
    form->PerformOnExistingLookup = aExisting;
    form->Initialize();
    form->show();
    return form;
  }
  static void Click(QPushButton* aButton) { QTest::mouseClick(aButton, Qt::LeftButton); }
  // The picture's rows from aTop to aBottom.
  static QImage Band(const QImage& aImage, int aTop, int aBottom) {
    return aImage.copy(0, aTop, aImage.width(), aBottom - aTop);
  }
  // Counts the pixels with a grey value below 64, so light edge pixels are left out and only dark
  // strokes count.
  static int InkPixels(const QImage& aImage) {
    int ink = 0;
    for (int y = 0; y < aImage.height(); ++y)
      for (int x = 0; x < aImage.width(); ++x)
        if (qGray(aImage.pixel(x, y)) < 64) ++ink;
    return ink;
  }

  TWizardSettings saved;
  qmtest::TActionHarness H;
};

TEST_F(AutoKernWizard, ANewLookupTakesTwoPagesAnExistingOneOnePageEndingInFinish) {
  std::vector<int> topics;
  // The hook holds a reference to the local vector, so it has to be taken out again before the
  // test ends.
  SetHelpHook([&](int aTopic) { topics.push_back(aTopic); });
  {
    std::unique_ptr<TAutoKernExForm> form = NewForm(false);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Automatic Kerning Wizard"));
    EXPECT_EQ(form->CurrentPage(), 0);
    EXPECT_FALSE(form->btnBack->isVisible());
    EXPECT_EQ(form->btnNext->text(), QStringLiteral("&Next >"));
    EXPECT_TRUE(form->btnNext->isDefault());
    // Asking relative to the form tells whether the box is hidden in itself or through a parent on
    // the way, whatever the state of the window. It stays checked although the user cannot see it.
    EXPECT_FALSE(form->cbExcludeDigits->isVisibleTo(form.get()));
    EXPECT_TRUE(form->cbExcludeDigits->isChecked());
    Click(form->btnHelp);
    Click(form->btnNext);
    EXPECT_EQ(form->CurrentPage(), 1);
    EXPECT_EQ(form->btnNext->text(), QStringLiteral("&Finish"));
    EXPECT_TRUE(form->btnBack->isVisible());
    EXPECT_TRUE(form->isVisible());
    Click(form->btnHelp);
    // The trim value's box keeps 8 pixels off the page's right edge.
    std::vector<int> pageWidths;
    for (int width : {600, 900}) {
      // The event loop has to run before geometry is read, so that the resize has reached the page
      // and its boxes.
      form->resize(width, form->height());
      QApplication::processEvents();
      pageWidths.push_back(form->tsKernParams->width());
      // QRect::right() is left + width - 1, so adding 1 gives the true edge.
      EXPECT_EQ(form->seTrimValue->geometry().right() + 1, pageWidths.back() - 8) << width;
    }
    // The window grew from 600 to 900, and the page has to take up all 300 pixels; otherwise the
    // margin check would say nothing about resizing.
    EXPECT_EQ(pageWidths[1] - pageWidths[0], 300);
    Click(form->btnBack);
    EXPECT_EQ(form->CurrentPage(), 0);
    EXPECT_EQ(form->btnNext->text(), QStringLiteral("&Next"));
    EXPECT_FALSE(form->btnBack->isVisible());
    // From the first page, one click goes to the second page and the next one accepts.
    Click(form->btnNext);
    Click(form->btnNext);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
  }
  {
    std::unique_ptr<TAutoKernExForm> form = NewForm(true);
    EXPECT_EQ(form->btnNext->text(), QStringLiteral("&Finish"));
    EXPECT_FALSE(form->btnBack->isVisible());
    // With an existing lookup the first click already accepts, and the page stays at 0.
    Click(form->btnNext);
    EXPECT_EQ(form->CurrentPage(), 0);
    EXPECT_EQ(form->result(), QDialog::Accepted);
  }
  {
    std::unique_ptr<TAutoKernExForm> form = NewForm(false);
    Click(form->btnNext);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
  }
  SetHelpHook(nullptr);
  // Help was clicked once on each page, first page first, so the order shows that the topic
  // follows the current page.
  EXPECT_EQ(topics, (std::vector<int>{223, 180}));
}

TEST_F(AutoKernWizard, TheSixSettingsAreLoadedAndOnlyFinalizeStoresThem) {
  // Each of the six values differs from the one SetUp stored, so a setting that is not saved, or
  // saved too early, shows up.
  const auto edit = [](TAutoKernExForm& aForm) {
    aForm.seOpticalFactor->setValue(21);
    aForm.seTrimValue->setValue(3);
    aForm.cbUseGlyphMetrics->setChecked(false);
    aForm.cbExcludeLowerUpper->setChecked(true);
    aForm.cbExcludeLowerLower->setChecked(false);
    aForm.edPreview->setText(QStringLiteral("Hamburgefonstiv"));
  };
  // Puts the six settings into one string, with booleans as 1 or 0, so a single comparison covers
  // them all.
  const auto settings = [] {
    const TAppSettings& s = AppSettings();
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(s.AutoMetricsOpticalFactor)
        .arg(s.AutoKerningMinAbsKernValue)
        .arg(s.AutoKerningUseBaseMetrics)
        .arg(s.AutoKerningExcludeLowerUpper)
        .arg(s.AutoKerningExcludeLowerLower)
        .arg(s.AutoMetricsOpticalPreview);
  };
  const QString before = settings();
  ASSERT_EQ(before, QStringLiteral("27 12 1 0 1 AVTo"));
  // Cancel and Escape, from either page, store nothing.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    std::unique_ptr<TAutoKernExForm> form = NewForm(false);
    EXPECT_EQ(form->seOpticalFactor->value(), 27);
    EXPECT_EQ(form->seTrimValue->value(), 12);
    EXPECT_TRUE(form->cbUseGlyphMetrics->isChecked());
    EXPECT_FALSE(form->cbExcludeLowerUpper->isChecked());
    EXPECT_TRUE(form->cbExcludeLowerLower->isChecked());
    EXPECT_EQ(form->edPreview->text(), QStringLiteral("AVTo"));
    edit(*form);
    // Way 0 cancels on the first page, way 1 goes to the second page and cancels there, and way 2
    // presses Escape on the first page.
    if (way == 1) Click(form->btnNext);
    if (way == 2)
      QTest::keyClick(form.get(), Qt::Key_Escape);
    else
      Click(form->btnCancel);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(settings(), before);
  }
  std::unique_ptr<TAutoKernExForm> form = NewForm(false);
  edit(*form);
  Click(form->btnNext);
  Click(form->btnNext);
  ASSERT_EQ(form->result(), QDialog::Accepted);
  // The values are taken from the accepted form, while the application settings are still
  // unchanged. Accepting alone stores nothing; the caller has to call Finalize.
  const TOpticalKerningSettings values = form->Settings();
  EXPECT_EQ(values.SpacingFactor, 21);
  EXPECT_EQ(values.TrimValue, 3);
  EXPECT_FALSE(values.UseBaseGlyphMetrics);
  EXPECT_TRUE(values.ExcludeLowerUpper);
  EXPECT_FALSE(values.ExcludeLowerLower);
  EXPECT_EQ(settings(), before);
  form->Finalize();
  EXPECT_EQ(settings(), QStringLiteral("21 3 0 1 0 Hamburgefonstiv"));

  // What the thread's engine gets of them.
  TOpticalMetrics engine(H.Doc(), H.Doc().FontMasters().DefaultMaster());
  values.ApplyTo(engine);
  // The one spacing factor sets two engine values: 21 becomes 21 / 100 = 0.21 for UpemPerc and
  // stays 21 for FaultFactor1.
  EXPECT_DOUBLE_EQ(engine.UpemPerc(), 0.21);
  EXPECT_DOUBLE_EQ(engine.FaultFactor1(), 21);
  EXPECT_EQ(engine.Figures, 0);
  EXPECT_EQ(engine.TrimValue, 3);
  EXPECT_TRUE(engine.ExcludeLowerUpper);
  EXPECT_FALSE(engine.ExcludeLowerLower);
  EXPECT_FALSE(engine.UseBaseGlyphMetrics);
}

TEST_F(AutoKernWizard, APreviewOfABlankTextShowsPreviewTextAndTheFactorWaitsForUpdate) {
  std::unique_ptr<TAutoKernExForm> form = NewForm(false);
  // Changing the text does not redraw by itself, so each picture is taken after a click on Update.
  const auto drawn = [&](const QString& aText) {
    form->edPreview->setText(aText);
    Click(form->btnUpdate);
    return form->PreviewImage();
  };
  // The fallback text is typed in first, to get a picture the blank texts can be compared with.
  const QImage named = drawn(QStringLiteral("Preview Text"));
  const QImage empty = drawn(QString());
  EXPECT_EQ(form->SampleText(), QStringLiteral("Preview Text"));
  EXPECT_TRUE(empty == named);
  EXPECT_TRUE(drawn(QStringLiteral("   ")) == named);
  // One more letter has to change the picture; without this check a preview that never redraws
  // would pass the comparisons above.
  EXPECT_FALSE(drawn(QStringLiteral("Preview Texts")) == named);

  // Two lines of ink: the font's kerning at the top, the optical one below
  // (the second starts at round(1069 * 1.25 * 28 / 72 / 1000 * 96) + 12 = 62).
  const QImage at27 = drawn(QStringLiteral("AVATAR Toys"));
  ASSERT_EQ(at27.size(), QSize(440, 130));
  // The bands split at row 62, where the second line starts, so each line must have ink of its
  // own.
  EXPECT_GT(InkPixels(Band(at27, 2, 62)), 200);
  EXPECT_GT(InkPixels(Band(at27, 62, 130)), 200);
  EXPECT_EQ(form->lblPreviewExplanation->text(), QStringLiteral("Preview based on glyph spacing factor: 27"));
  form->seOpticalFactor->setValue(15);
  EXPECT_EQ(form->lblPreviewExplanation->text(), QStringLiteral("Preview based on glyph spacing factor: 27"));
  // A new factor alone leaves both the label and the picture as they were, so the two keep
  // describing the same state until Update.
  EXPECT_TRUE(form->PreviewImage() == at27);
  Click(form->btnUpdate);
  EXPECT_EQ(form->lblPreviewExplanation->text(), QStringLiteral("Preview based on glyph spacing factor: 15"));
  // Only the optical line follows the factor.
  EXPECT_TRUE(Band(form->PreviewImage(), 0, 60) == Band(at27, 0, 60));
  // The lower band has to differ, which shows that Update used the factor 15 and did not just
  // change the label.
  EXPECT_FALSE(Band(form->PreviewImage(), 62, 130) == Band(at27, 62, 130));
}

TEST_F(AutoKernWizard, TheOpticalLineAddsEachNeighboursKerningToTheAdvance) {
  TFontContainer& font = H.Doc();
  TFontMaster* master = font.FontMasters().DefaultMaster();
  TOpticalMetrics engine(font, master);
  // These are the two values a spacing factor of 27 stands for, in the same relation as ApplyTo
  // gives them.
  engine.SetUpemPerc(0.27);
  engine.SetFaultFactor1(27);
  TGlyphRun run(&font);
  run.AddString(QStringLiteral("To V"), master);
  // The run has to be prepared first, because the kerning is put on the glyphs of its segments.
  run.Prepare(2000);
  TAutoKernExForm::AddOpticalKerning(run, engine);
  ASSERT_EQ(run.Count(), 1);
  TScriptSegment* segment = run.Items(0);
  ASSERT_EQ(segment->Count(), 4);
  // The engine's value covers the whole gap between two outlines, and the side bearings already
  // supply part of it. What is left for kerning is the value less the first glyph's right bearing
  // and the second one's left bearing: a value of 60 with bearings of 50 and 55 would give -45.
  const auto kerning = [&](char aFirst, char aSecond) {
    const TKernPair* pair = engine.KernValueOfChars(aFirst, aSecond);
    EXPECT_TRUE(pair && pair->Found);
    return pair->Value -
           font.Items(font.GlyphIndexByCodepoint(aFirst))->Layers().FindByLayer(master)->Metrics().IntValueRSB() -
           font.Items(font.GlyphIndexByCodepoint(aSecond))->Layers().FindByLayer(master)->Metrics().IntValueLSB();
  };
  EXPECT_EQ(segment->Items(0)->fXAdvance, kerning('T', 'o'));
  // Comparing with the same formula would also pass for zero, so this demands a clear tightening
  // of T and o.
  EXPECT_LT(segment->Items(0)->fXAdvance, -40);
  // Nothing faces a space; the last glyph has no neighbour.
  EXPECT_EQ(segment->Items(1)->fXAdvance, 0);
  EXPECT_EQ(segment->Items(2)->fXAdvance, 0);
  EXPECT_EQ(segment->Items(3)->fXAdvance, 0);
}

// Counts the paint events it gets.
class TPaintCounter : public QWidget {
 public:
  using QWidget::QWidget;
  int Paints = 0;

 protected:
  // Counts and draws nothing, so the number shows how often Qt really delivered a paint event.
  void paintEvent(QPaintEvent*) override { ++Paints; }
};

// Looks at the window from inside the run, while the worker would write.
class TWatchingUI : public qmtest::TRecordingUIService {
 public:
  std::function<void()> During;
  TActionStatus RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) override {
    // The callback runs before the base class does the work, at a point where RunOpticalKerning
    // has already prepared the window and the document.
    if (During) During();
    return qmtest::TRecordingUIService::RunWithProgress(aThread, aCaption);
  }
};

TEST_F(AutoKernWizard, TheWindowNeitherPaintsNorRunsItsTimersWhileTheKerningRuns) {
  TPaintCounter window;
  window.resize(200, 100);
  int ticks = 0;
  auto* ticking = new QTimer(&window);
  ticking->setInterval(5);
  QObject::connect(ticking, &QTimer::timeout, [&] { ++ticks; });
  ticking->start();
  // This timer is never started. It shows that the run restarts only timers it had stopped, and
  // not each one it finds under the window.
  auto* idle = new QTimer(&window);
  idle->setInterval(5);
  window.show();
  // A window that is not exposed gets no paint events, and then a count of zero during the run
  // would prove nothing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Outside the run it paints and ticks.
  window.update();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Paints > 0 && ticks > 0; }));

  TGPOSPairLookup* lookup = static_cast<TGPOSPairLookup*>(H.Doc().FeatureSet().AddLookup(lookuptype::PairAdjustment));
  lookup->AddSubTable();
  TOpticalMetrics engine(H.Doc(), H.Doc().FontMasters().DefaultMaster());
  TOpticalKerningThread thread;
  thread.PerformOnExistingLookup = true;
  thread.Lookup = lookup;
  // The thread gets a plain pointer to the engine, which is declared first and so outlives it.
  thread.OpticalMetrics = &engine;
  TWatchingUI ui;
  // Starting at -1 makes the checks for 0 fail if the callback never ran.
  int paintsDuring = -1, ticksDuring = -1;
  ui.During = [&] {
    EXPECT_FALSE(window.updatesEnabled());
    EXPECT_FALSE(ticking->isActive());
    EXPECT_FALSE(idle->isActive());
    EXPECT_TRUE(H.Doc().IsUpdating());
    const int paints = window.Paints, before = ticks;
    // Asks for a repaint, which could only arrive once the event loop runs in the wait below.
    window.update();
    // A timer started here ticks a few times: the stopped one would have too.
    QTimer witness;
    int witnessed = 0;
    QObject::connect(&witness, &QTimer::timeout, [&] { ++witnessed; });
    witness.start(5);
    // Waiting for four ticks of a timer with the same 5 ms interval gives the stopped one enough
    // time to fire, had it still been active.
    EXPECT_TRUE(QTest::qWaitFor([&] { return witnessed >= 4; }));
    paintsDuring = window.Paints - paints;
    ticksDuring = ticks - before;
  };
  EXPECT_TRUE(RunOpticalKerning(&window, ui, thread).IsSuccess());
  // Exactly one progress run is logged, with its caption, so the work did go through the UI
  // service.
  EXPECT_EQ(ui.Log, QStringList{QStringLiteral("progress: Generating kerning")});
  EXPECT_EQ(paintsDuring, 0);
  EXPECT_EQ(ticksDuring, 0);
  // Afterwards all is as it was.
  EXPECT_TRUE(window.updatesEnabled());
  EXPECT_TRUE(ticking->isActive());
  // A restarted timer has to keep its interval as well as its active state.
  EXPECT_EQ(ticking->interval(), 5);
  EXPECT_FALSE(idle->isActive());
  EXPECT_FALSE(H.Doc().IsUpdating());
  // A window already without painting stays so.
  window.setUpdatesEnabled(false);
  ui.During = nullptr;
  EXPECT_TRUE(RunOpticalKerning(&window, ui, thread).IsSuccess());
  // The earlier state is put back, not simply switched on, so a caller that had turned painting
  // off does not find it turned on.
  EXPECT_FALSE(window.updatesEnabled());
}

}  // namespace
