// Pictures of the Font Information and Insert Characters dialogs, at scale 1
// and, in a child run, at 1.5; the scaled picture is half as large again.
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "dialogs/addcharactersfrm.h"
#include "dialogs/fontpropertiesfrm.h"
#include "document/fontcontainer.h"
#include "document/tableunknown.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.numbers.h"
#include "support/actionharness.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

QString ScaleName() {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  return scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
}

struct FontDialogShots : qmtest::FontDataSuite {
  void SetUp() override {
    QString skip;
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }
  qmtest::TActionHarness H;
};

}  // namespace

TEST_F(FontDialogShots, BothDialogsAreGrabbed) {
  const QString font = AppSettings().AddCharactersSelectedFont;
  const int32_t character = AppSettings().AddCharactersSelectedCharacter;
  {
    TTableUnknown* table = H.Doc().UnknownTables().AddTable(TTag("QMTA"));
    const QByteArray bytes("Kept as it is: a table the program does not read.");
    table->Stream().WriteBuffer(bytes.constData(), bytes.size());
    TFontPropertiesForm form;
    form.SetFontContainer(&H.Doc());
    form.SetFileName(QStringLiteral("/home/designer/fonts/DejaVuSans.ttf"));
    form.Fill();
    form.show();
    EXPECT_FALSE(qmtest::SaveScreenshot(&form, QStringLiteral("fontinformation-") + ScaleName()).isEmpty());
    form.Pages()->setCurrentIndex(1);
    form.Tables()->setCurrentItem(form.Tables()->topLevelItem(form.Tables()->topLevelItemCount() - 1));
    EXPECT_FALSE(qmtest::SaveScreenshot(&form, QStringLiteral("fontinformation-tables-") + ScaleName()).isEmpty());
  }
  {
    TAddCharactersForm form;
    form.TheFontManager = &H.Manager;
    form.Initialize(0x4E00);
    form.show();
    form.AddButton()->click();
    form.GoToCharacter(0x41);
    EXPECT_FALSE(qmtest::SaveScreenshot(&form, QStringLiteral("insertcharacters-") + ScaleName()).isEmpty());
  }
  AppSettings().AddCharactersSelectedFont = font;
  AppSettings().AddCharactersSelectedCharacter = character;
}

TEST(FontDialogScale, TheDialogsAreGrabbedAtOneAndAHalf) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  if (!QFileInfo::exists(QString::fromLatin1(qmtest::kDejaVuSans))) GTEST_SKIP() << "no DejaVu Sans";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("FontDialogShots.*")));
  const QString base = qmtest::OutputPath(QStringLiteral("FontDialogShots.BothDialogsAreGrabbed."));
  EXPECT_FALSE(QImage(base + QStringLiteral("insertcharacters-1.5.png")).isNull());
  const QImage scaled(base + QStringLiteral("fontinformation-1.5.png"));
  ASSERT_FALSE(scaled.isNull());
  TFontPropertiesForm one;
  const QImage image = qmtest::GrabWidget(&one);
  EXPECT_NEAR(scaled.width(), image.width() * 1.5, 2);
  EXPECT_NEAR(scaled.height(), image.height() * 1.5, 2);
}
