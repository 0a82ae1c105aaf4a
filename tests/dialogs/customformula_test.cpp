// The custom formula command: the dialog starts from the one selected glyph's
// formula, OK rebuilds the selected glyphs as one step, Cancel changes nothing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/formulafrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "support/actionharness.h"
#include "support/recordingui.h"
#include "support/testsupport.h"

namespace qm {
namespace {

// Answers the formula dialog: Typed replaces its text and presses OK; a null
// Typed presses Cancel. What the dialog was opened with is kept.
class TFormulaRequests : public TFontDialogsRequests {
 public:
  QString Typed;
  bool Cancel = false;
  QStringList OpenedWith;

 protected:
  bool RunFormula(TFormulaForm& aForm) override {
    OpenedWith << aForm.edFormula->text();
    aForm.show();
    if (Cancel) {
      aForm.btnCancel->click();
    } else {
      aForm.edFormula->setText(Typed);
      aForm.btnOK->click();
    }
    return aForm.result() == QDialog::Accepted;
  }
};
class TFormulaService : public qmtest::TRecordingUIService, public TFormulaRequests {};

class CustomFormulaCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    if (!h.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
    h.Manager.SetUIService(&service);
  }
  int32_t Index(const char* aName) { return h.Glyph(QString::fromLatin1(aName))->GlyphIndex(); }
  QString Formula(const char* aName) { return h.Glyph(QString::fromLatin1(aName))->ToFormula(); }

  qmtest::TActionHarness h;
  TFormulaService service;
};

}  // namespace

TEST_F(CustomFormulaCommand, OKRebuildsTheGlyphAsOneStepAndCancelChangesNothing) {
  ASSERT_EQ(Formula("Aacute"), QStringLiteral("A+acute"));
  h.SnapshotGlyphs({Index("Aacute")});
  const QByteArray before = h.Snapshot();
  h.Select({Index("Aacute")});
  service.Cancel = true;
  h.Manager.CustomFormula();
  EXPECT_EQ(service.OpenedWith, QStringList{QStringLiteral("A+acute")});
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_EQ(h.Snapshot(), before);
  // A name before "=" is not the glyph's: Aacute keeps its own.
  service.Cancel = false;
  service.Typed = QStringLiteral("Other=A+grave");
  h.Select({Index("Aacute")});
  h.Manager.CustomFormula();
  EXPECT_EQ(Formula("Aacute"), QStringLiteral("A+grave"));
  EXPECT_TRUE(h.Glyph(QStringLiteral("Aacute")) != nullptr);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 1);
  h.Manager.PerformUndo();
  EXPECT_EQ(h.Snapshot(), before);
}

TEST_F(CustomFormulaCommand, SeveralGlyphsStartFromAnEmptyFormula) {
  service.Cancel = true;
  h.Select({Index("Aacute"), Index("Agrave")});
  h.Manager.CustomFormula();
  EXPECT_EQ(service.OpenedWith, QStringList{QString()});
  // OK rebuilds each selected glyph from the one formula, as one step.
  service.Cancel = false;
  service.Typed = QStringLiteral("A+dotbelowcomb");
  h.Select({Index("Aacute"), Index("Agrave")});
  h.Manager.CustomFormula();
  EXPECT_EQ(Formula("Aacute"), QStringLiteral("A+dotbelowcomb"));
  EXPECT_EQ(Formula("Agrave"), QStringLiteral("A+dotbelowcomb"));
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 1);
}

}  // namespace qm
