/*
 * Drives the bitmap-to-contours dialog through its controls and handlers, and compares the
 * preview, the settings it reads and the stored defaults with expected values. A fixture puts the
 * shared application settings into a known state before building the form, and replaces its
 * message boxes with lambdas that record what would be shown. Pictures are written as PNG files to
 * a temporary folder and loaded by path, after which Initialize fills the controls from the
 * settings. The preview is checked against a separate model: Dark picks cells by threshold, Step
 * grows or shrinks them, and PreviewCells turns the preview into the same kind of set.
 */
#include "dialogs/convertbitmaptocontoursfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "foundation/applicationsettings.h"

namespace qm {
namespace {

struct ConvertBitmapForm : ::testing::Test {
  void SetUp() override {
    // This object outlives the form and some tests write to it, so the values are set again before
    // each test; otherwise results would depend on the order of the tests.
    TAppSettings& s = AppSettings();
    s.ImportImageResize = 1.0;
    s.ImportImageErode = 0;
    s.ImportImageThreshold = 192;
    s.ImportImageInvertBitmap = false;
    s.ImportImageMultiplier = 4.0;
    s.ImportImageGlyphPositionX = 0;
    s.ImportImageGlyphPositionY = 0;
    s.ImportImageBitmapPositionOrigin = TBitmapOriginOrdinal(6);
    s.ImportImageBitmapPositionType = TBitmapPositionOrdinal(1);
    s.ImportImageImportMode = 0;
    s.ImportImageSmoothFilter = 0;
    s.WarnImportSmallImage = true;
    Form.reset(TBVBaseForm::Make<TConvertBitmapToContoursForm>());
    Form->ShowMessage = [this](const QString& aText, TMsgDlgType) { Messages << aText; };
    // Answers at once in place of a modal box, which would wait for a user and stall the test.
    Form->ShowSmallImageWarning = [this](const QString& aCaption, const QString&) {
      Warnings << aCaption;
      return TWideWarningAnswer{TModalResult::mrOk, true};
    };
  }
  // A failed save is reported but does not stop the test, and the path is returned all the same.
  // Saving under a name already used replaces the earlier picture.
  QString Save(const QImage& aImage, const QString& aName) {
    const QString path = Dir.filePath(aName);
    EXPECT_TRUE(aImage.save(path, "PNG"));
    return path;
  }
  QTemporaryDir Dir;
  std::unique_ptr<TConvertBitmapToContoursForm> Form;
  QStringList Messages, Warnings;
};

// Grey columns 0, 40, ..., 240 and a white row, so that thresholds and
// erosion both show.
QImage Greys() {
  QImage image(14, 9, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Column 7 gives 3 * 40 + 8 = 128, exactly one of the thresholds tried, so the preview must
      // treat a grey equal to the threshold correctly.
      const int g = y == 4 ? 255 : std::min(255, (x / 2) * 40 + (x % 2) * 8);
      image.setPixel(x, y, qRgb(g, g, g));
    }
  return image;
}

using TCells = std::set<std::pair<int, int>>;

// Both comparisons include the threshold itself. At 128, columns 0 to 7 are dark in the plain case
// and columns 7 to 13 plus the white row in the negative one, so column 7 is dark in both outside
// that row.
TCells Dark(const QImage& aImage, int aThreshold, bool aNegative) {
  TCells cells;
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x) {
      const int g = qGray(aImage.pixel(x, y));
      if (aNegative ? g >= aThreshold : g <= aThreshold) cells.insert({x, y});
    }
  return cells;
}

// Grown: every cell within one step (8 neighbours) of a dark one. Shrunk:
// cells with no light cell among their neighbours inside the picture.
TCells Step(const TCells& aDark, int aWidth, int aHeight, bool aGrow) {
  // Results go into a new set, so a cell changed early in the scan cannot influence its neighbours
  // later on.
  TCells result;
  for (int y = 0; y < aHeight; ++y)
    for (int x = 0; x < aWidth; ++x) {
      bool anyDark = false, anyLight = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // Positions outside the picture count as neither dark nor light. A corner cell therefore
          // survives shrinking when its three neighbours inside are dark.
          if ((!dx && !dy) || nx < 0 || ny < 0 || nx >= aWidth || ny >= aHeight) continue;
          (aDark.count({nx, ny}) ? anyDark : anyLight) = true;
        }
      const bool dark = aDark.count({x, y}) != 0;
      // Growing looks at the cell itself as well as its neighbours. Shrinking looks at the
      // neighbours alone, so a single light cell ringed by dark ones comes out dark.
      if (aGrow ? (dark || anyDark) : !anyLight) result.insert({x, y});
    }
  return result;
}

TCells PreviewCells(const QImage& aPreview) {
  TCells cells;
  for (int y = 0; y < aPreview.height(); ++y)
    for (int x = 0; x < aPreview.width(); ++x) {
      const QRgb p = aPreview.pixel(x, y);
      // The preview may hold only opaque black and opaque white; another colour fails here and is
      // then counted as light.
      EXPECT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu);
      if (p == 0xFF000000u) cells.insert({x, y});
    }
  return cells;
}

TEST_F(ConvertBitmapForm, PreviewGridIsExact) {
  const QImage source = Greys();
  Form->SetFilename(Save(source, QStringLiteral("greys.png")));
  Form->Initialize();
  struct Case {
    int threshold;
    bool negative;
    int erodeMode;  // 0 none, 1 dilate, 2 erode
  };
  const Case cases[] = {{128, false, 0}, {192, false, 0}, {128, true, 0},
                        {192, false, 2}, {192, false, 1}, {128, true, 1}};
  // One form serves all cases, so each sets every control the preview depends on here and nothing
  // carries over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threshold << " negative " << c.negative << " mode " << c.erodeMode);
    Form->TrackBarThreshold->setValue(c.threshold);
    EXPECT_EQ(Form->nbThreshold->value(), c.threshold);
    Form->cbInvertBitmap->setChecked(c.negative);
    Form->cbDilateErode->setCurrentIndex(c.erodeMode);
    Form->nbErode->setValue(1);
    Form->RefreshPreview();
    TCells expected = Dark(source, c.threshold, c.negative);
    // Mode 2 grows the dark cells and mode 1 shrinks them: the names refer to the light area, so
    // eroding it lets the dark spread.
    if (c.erodeMode != 0) expected = Step(expected, source.width(), source.height(), c.erodeMode == 2);
    ASSERT_EQ(Form->Preview().size(), source.size());
    EXPECT_EQ(PreviewCells(Form->Preview()), expected);
  }
  EXPECT_TRUE(Form->btnGenerate->isEnabled());
}

TEST_F(ConvertBitmapForm, ZoomEntry) {
  Form->SetFilename(Save(Greys(), QStringLiteral("greys.png")));
  Form->Initialize();
  EXPECT_EQ(Form->edZoomFactor->currentText(), QStringLiteral("100.00%"));
  QLineEdit* edit = Form->edZoomFactor->lineEdit();
  struct Case {
    const char* typed;
    bool accepted;
    double zoom;
  };
  // Order matters, as a refused entry must leave the zoom of the row before. "150%" sets 1.5,
  // "401" and "abc" keep it, "0" sets 0.0 and "-5%" keeps that.
  const Case cases[] = {{"150%", true, 1.5}, {"401", false, 1.5}, {"abc", false, 1.5},
                        {" 150 ", true, 1.5}, {"0", true, 0.0},    {"-5%", false, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Form->ActualZoomFactor(), c.zoom);
    if (!c.accepted) {
      EXPECT_EQ(Form->edZoomFactor->currentText(), TConvertBitmapToContoursForm::ZoomText(c.zoom));
    }
    EXPECT_TRUE(Form->tmApply->isActive());
  }
  // Refused with the stored 100 %.
  Form->Initialize();
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("401"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(Form->edZoomFactor->currentText(), QStringLiteral("100.00%"));
  // Return typed in the zoom box must not also press the dialog's default button and close it as
  // accepted.
  EXPECT_FALSE(Form->isHidden() && Form->result() == QDialog::Accepted);
  EXPECT_EQ(TConvertBitmapToContoursForm::ZoomText(10.0), QStringLiteral("1000%"));
}

TEST_F(ConvertBitmapForm, GenerateStoresDefaultsWhenAsked) {
  Form->SetFilename(Save(Greys(), QStringLiteral("greys.png")));
  Form->Initialize();
  Form->TrackBarThreshold->setValue(77);
  Form->cbDilateErode->setCurrentIndex(1);
  Form->nbErode->setValue(2);
  Form->rbSmoothFilter[2]->setChecked(true);
  Form->rbPixels->setChecked(true);
  Form->cbInvertBitmap->setChecked(true);
  Form->nbMultiplier->setValue(2.5);
  Form->nbPosX->setValue(-30);
  Form->nbPosY->setValue(45);
  Form->rbPosition[4]->setChecked(true);
  Form->rbBoundingImage->setChecked(true);
  QLineEdit* edit = Form->edZoomFactor->lineEdit();
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("200"));
  QTest::keyClick(edit, Qt::Key_Return);

  const TBitmapTraceSettings read = Form->ReadSettings();
  // The sign carries the mode: list index 1 with an amount of 2 reads as -2. The new dialog at the
  // end must split it back into index 1 and amount 2.
  EXPECT_EQ(read.Erode, -2);
  EXPECT_EQ(read.Threshold, 77);
  EXPECT_EQ(read.SmoothFilter, 2);
  EXPECT_TRUE(read.PixelTrace);
  EXPECT_TRUE(read.InvertBitmap);
  EXPECT_EQ(read.Multiplier, 2.5);
  EXPECT_EQ(read.GlyphPosition, (TPoint{-30, 45}));
  EXPECT_EQ(read.BitmapPositionOrigin, TBitmapPositionOrigin::bpoMidMid);
  EXPECT_EQ(read.BitmapPositionType, TBitmapPositionType::bptImage);
  EXPECT_EQ(read.Resize, 2.0);
  EXPECT_EQ(read.Source.size(), Greys().size());

  // Without the box nothing is stored.
  Form->btnCancelClick();
  // The slider stands at 77, so the 192 from SetUp shows that cancelling wrote nothing.
  EXPECT_EQ(AppSettings().ImportImageThreshold, 192);
  Form->cbDefault->setChecked(true);
  Form->btnGenerateClick();
  EXPECT_EQ(Form->result(), QDialog::Accepted);
  const TAppSettings& s = AppSettings();
  EXPECT_EQ(s.ImportImageResize, 2.0);
  EXPECT_EQ(s.ImportImageErode, -2);
  EXPECT_EQ(s.ImportImageThreshold, 77);
  EXPECT_EQ(s.ImportImageSmoothFilter, 2);
  EXPECT_EQ(s.ImportImageImportMode, 1);
  EXPECT_TRUE(s.ImportImageInvertBitmap);
  EXPECT_EQ(s.ImportImageMultiplier, 2.5);
  EXPECT_EQ(s.ImportImageGlyphPositionX, -30);
  EXPECT_EQ(s.ImportImageGlyphPositionY, 45);
  EXPECT_EQ(s.ImportImageBitmapPositionOrigin.fValue, 4);
  // SetUp stored 1, so the 0 can only come from choosing rbBoundingImage.
  EXPECT_EQ(s.ImportImageBitmapPositionType.fValue, 0);

  // A new dialog starts from them.
  std::unique_ptr<TConvertBitmapToContoursForm> again(TBVBaseForm::Make<TConvertBitmapToContoursForm>());
  again->Initialize();
  EXPECT_EQ(again->cbDilateErode->currentIndex(), 1);
  EXPECT_EQ(again->nbErode->value(), 2);
  EXPECT_TRUE(again->rbPosition[4]->isChecked());
  EXPECT_EQ(again->edZoomFactor->currentText(), QStringLiteral("200.00%"));
}

TEST_F(ConvertBitmapForm, SmallImageWarning) {
  struct Case {
    int w, h;
    double zoom;
    bool pixels;
    bool warned;
  };
  // The shorter side after zooming decides, not the area: 300x150 is warned about though it has
  // more pixels than 200x200, while 100x100 at 2.0 reaches 200 and passes. Pixel mode gives no
  // warning even at 100x100.
  const Case cases[] = {{100, 100, 1.0, false, true}, {100, 100, 2.0, false, false}, {100, 100, 1.0, true, false},
                        {300, 150, 1.0, false, true}, {200, 200, 1.0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.zoom << (c.pixels ? " pixels" : ""));
    QImage image(c.w, c.h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Stored before Initialize, which takes the zoom and the import mode from the settings.
    AppSettings().ImportImageResize = c.zoom;
    AppSettings().ImportImageImportMode = c.pixels ? 1 : 0;
    Warnings.clear();
    Form->SetFilename(Save(image, QStringLiteral("small.png")));
    Form->Initialize();
    EXPECT_TRUE(Form->tmrSmallImage->isActive());
    // Calls the timer's handler directly instead of waiting for it to fire. The timer runs in
    // every case; whether to warn is settled in the handler.
    Form->tmrSmallImageTimer();
    EXPECT_FALSE(Form->tmrSmallImage->isActive());
    EXPECT_EQ(Warnings, c.warned ? QStringList{QStringLiteral("Small image detected")} : QStringList());
  }
}

TEST_F(ConvertBitmapForm, LargePicturesAreCapped) {
  Form->SetFilename(Save(Greys(), QStringLiteral("greys.png")));
  // Reports a huge size without creating such a picture; the loaded one is still 14x9. At 80% a
  // side of 10000 comes to 8000.
  Form->SourceSize = [] { return QSize(10000, 10000); };
  Form->Initialize();
  Form->RefreshPreview();
  EXPECT_EQ(Form->lblResize->text(), QStringLiteral("Too large; using 80%"));
  EXPECT_DOUBLE_EQ(Form->UsedZoomFactor(), 0.8);
  EXPECT_DOUBLE_EQ(Form->ReadSettings().Resize, 0.8);
  // The cap leaves the user's own zoom at 1.0; only the used zoom and the settings read from the
  // form are lowered.
  EXPECT_DOUBLE_EQ(Form->ActualZoomFactor(), 1.0);
  Form->SourceSize = nullptr;
  Form->RefreshPreview();
  EXPECT_EQ(Form->lblResize->text(), QString());
}

TEST_F(ConvertBitmapForm, VectorFilesAndUnreadableFiles) {
  // The capital extension checks that vector files are recognised whatever the case of their
  // letters.
  const QString pdf = Dir.filePath(QStringLiteral("drawing.PDF"));
  {
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
  }
  Form->SetFilename(Save(Greys(), QStringLiteral("greys.png")));
  // SetUp does not reset this folder, so the test compares with the value found here rather than a
  // fixed one.
  const QString before = AppSettings().OpenDialogInitialDirImportImage;
  Form->ChooseImageFile = [&](const QString&, QString& aFileName) {
    aFileName = pdf;
    return true;
  };
  Form->btnLoadClick();
  // Stops the test if no message came, as the next line indexes the list.
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("You can't load vector based images here.")));
  EXPECT_EQ(AppSettings().OpenDialogInitialDirImportImage, before);
  EXPECT_EQ(Form->Source().size(), Greys().size());
  // A drop is not checked for the extension: the decoder refuses it.
  Form->DropFiles({pdf});
  ASSERT_EQ(Messages.size(), 2);
  EXPECT_TRUE(Messages[1].startsWith(pdf)) << Messages[1].toStdString();
  EXPECT_EQ(Form->Source().size(), Greys().size());
  // A good file through the open dialog remembers its folder.
  const QString other = Save(QImage(5, 5, QImage::Format_ARGB32), QStringLiteral("five.png"));
  Form->ChooseImageFile = [&](const QString&, QString& aFileName) {
    aFileName = other;
    return true;
  };
  Form->btnLoadClick();
  EXPECT_EQ(Form->Source().size(), QSize(5, 5));
  // The stored folder ends with a slash, which QTemporaryDir::path leaves off.
  EXPECT_EQ(AppSettings().OpenDialogInitialDirImportImage, Dir.path() + QLatin1Char('/'));
  // Called directly, SetFilename throws for a file it cannot read, whereas the drop above turned
  // the same failure into a message and kept the old picture.
  EXPECT_THROW(Form->SetFilename(pdf), Exception);
}

}  // namespace
}  // namespace qm
