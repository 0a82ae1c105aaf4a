// The pickers on a ten-glyph set: refusals with their messages, the
// right-to-left labels and order, a substitution's taken input, an empty
// list, the settings written on Finalize only, and a picked glyph's class
// made once.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "designer/glyphpainters.h"
#include "designer/kerningnewfrms.h"
#include "designertestsupport.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "support/messagerecorder.h"

using namespace qm;
using designertest::TPickerSettings;
using designertest::TSetDocument;

namespace {

// Clicks the row of the column that shows the class (or its glyph).
void ClickRow(TPickerColumn& aColumn, int aRow) {
  // Both row lookups used by the tests can give -1 for an item that is not listed. The check stops
  // here instead of clicking at an empty rectangle.
  ASSERT_GE(aRow, 0);
  const QModelIndex index = aColumn.List->model()->index(aRow, 0);
  // visualRect is in viewport coordinates, so a row that is scrolled away would lie outside and
  // the click would miss it.
  aColumn.List->scrollTo(index);
  QTest::mouseClick(aColumn.List->viewport(), Qt::LeftButton, {}, aColumn.List->visualRect(index).center());
  ASSERT_EQ(aColumn.List->currentIndex().row(), aRow);
}

// Gives the first row that shows the glyph, or -1. The rows depend on the column's kind and
// filter, so a row must be looked up again after either changes.
int RowOfGlyph(TPickerColumn& aColumn, TGlyphContainer* aGlyph) {
  for (int i = 0; i < aColumn.View.Count(); ++i)
    if (aColumn.View.Items(i)->Glyph() == aGlyph) return i;
  return -1;
}

// Every test gets a new fixture. Members are destroyed in reverse order, so the document goes
// first and the settings object last.
class Pickers : public ::testing::Test {
 protected:
  // Makes the glyph's class when there is none, so a call can be made for that effect alone.
  // Whether a glyph has a class decides how the pickers treat it.
  TGlyphClass* C(int aGlyph) { return D.Set().GlyphClasses().ForceByGlyphId(aGlyph); }
  TPickerSettings Settings;
  qmtest::TMessages Messages;
  TSetDocument D;
};

}  // namespace

// The pair of classes 1 and 2 exists, so choosing both turns OK off. Glyph 3 has no class, so no
// stored pair can hold it and OK comes back.
TEST_F(Pickers, AnExistingPairIsRefusedAndAGlyphWithoutAClassIsAlwaysNew) {
  TAbstractFeatureSetLookup* lookup = D.Set().AddLookup(lookuptype::PairAdjustment);
  // The cast is not checked at run time. It holds because the lookup was created as a pair
  // adjustment.
  auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
  sub->Items().Add(new TGPOSPair(&D.Set(), C(1), C(2)));
  TKerningNewPairForm form(nullptr, &D.Doc, &D.Set(), sub);
  form.Initialize();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("New Pair Adjustment"));
  EXPECT_EQ(form.Left().Label->text(), QStringLiteral("&First:"));
  EXPECT_EQ(form.Right().Label->text(), QStringLiteral("&Second:"));
  form.resize(700, 600);
  form.show();
  // The rows need their final layout before a click can be aimed at them.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ClickRow(form.Left(), form.Left().View.IndexOfClass(C(1)));
  ClickRow(form.Right(), form.Right().View.IndexOfClass(C(2)));
  EXPECT_FALSE(form.btnOK->isEnabled());
  EXPECT_EQ(form.lblInformation->text(), QStringLiteral("The current selection already exists."));
  // The name follows the selection even while the pair is refused.
  EXPECT_EQ(form.Right().Name->text(), C(2)->DisplayName());
  ClickRow(form.Right(), RowOfGlyph(form.Right(), D.Doc.Items(3)));
  EXPECT_TRUE(form.btnOK->isEnabled());
  EXPECT_EQ(form.lblInformation->text(), QString());
  EXPECT_EQ(form.GetRightSelected()->Glyph(), D.Doc.Items(3));

  // A filter that matches nothing: no row, no name, OK off.
  form.Left().Filter->setText(QStringLiteral("zzz"));
  EXPECT_EQ(form.Left().View.Count(), 0);
  EXPECT_EQ(form.Left().Name->text(), QString());
  EXPECT_FALSE(form.btnOK->isEnabled());
  // Back to a filter that lists the glyph again: the first row is current.
  form.Left().Filter->setText(QStringLiteral("g"));
  EXPECT_EQ(form.Left().List->currentIndex().row(), 0);
}

// Left() and Right() are the columns as they stand on screen, while GetLeftSelected and
// GetRightSelected follow the order of the pair. Rows 4 and 6 differ so that a missing swap would
// show.
TEST_F(Pickers, RightToLeftTheLeftListIsTheSecondAndTheOrderFollows) {
  TAbstractFeatureSetLookup* lookup = D.Set().AddLookup(lookuptype::PairAdjustment);
  auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
  TKerningNewPairForm form(nullptr, &D.Doc, &D.Set(), sub);
  // Must be set before Initialize, which sets the labels by it.
  form.TextDirection = TTextDirection::tdRightToLeft;
  form.Initialize();
  EXPECT_EQ(form.Left().Label->text(), QStringLiteral("&Second:"));
  EXPECT_EQ(form.Right().Label->text(), QStringLiteral("&First:"));
  form.Left().SetCurrentRow(4);
  form.Right().SetCurrentRow(6);
  EXPECT_EQ(form.GetLeftSelected(), form.Right().View.Items(6));
  EXPECT_EQ(form.GetRightSelected(), form.Left().View.Items(4));
}

// The rule turns 1 into 5. Choosing 1 and 2 is still refused, because only the input counts, while
// 2 as input passes with the output unchanged.
TEST_F(Pickers, ASubstitutionInputThatHasARuleIsRefusedWhateverTheOutput) {
  TAbstractFeatureSetLookup* lookup = D.Set().AddLookup(lookuptype::SingleSubstitution);
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
  auto* rule = new TGSUBSimpleItem(&D.Set());
  rule->Input().Add(C(1));
  rule->Output().Add(C(5));
  sub->Items().Add(rule);
  // Called only to create the class of glyph 2, so that both columns can find it by class.
  C(2);
  TKerningNewPairForm form(nullptr, &D.Doc, &D.Set(), sub);
  form.Initialize();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("New Substitution"));
  EXPECT_EQ(form.Left().Label->text(), QStringLiteral("&Input:"));
  EXPECT_EQ(form.Right().Label->text(), QStringLiteral("&Output:"));
  form.resize(700, 600);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ClickRow(form.Left(), form.Left().View.IndexOfClass(C(1)));
  ClickRow(form.Right(), form.Right().View.IndexOfClass(C(2)));
  EXPECT_FALSE(form.btnOK->isEnabled());
  EXPECT_EQ(form.lblInformation->text(), QStringLiteral("The current selection already exists."));
  ClickRow(form.Left(), form.Left().View.IndexOfClass(C(2)));
  EXPECT_TRUE(form.btnOK->isEnabled());
}

TEST_F(Pickers, TheFourPairSettingsAreWrittenOnFinalizeOnly) {
  TAbstractFeatureSetLookup* lookup = D.Set().AddLookup(lookuptype::PairAdjustment);
  auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
  // Stored before the form is initialized, since that is when the kind and the filter are taken
  // over.
  AppSettings().OpenTypeDesignerPairKindSecond = 2;
  AppSettings().OpenTypeDesignerPairFilterSecond = QStringLiteral("g1");
  TKerningNewPairForm form(nullptr, &D.Doc, &D.Set(), sub);
  form.Initialize();
  EXPECT_EQ(form.Right().Kind->currentIndex(), 2);
  EXPECT_EQ(form.Right().View.Count(), 1) << "only g1";
  // Each of the four values moves away from what is stored: kind 0 to 1, empty filter to "x", kind
  // 2 to 0, "g1" to "g". A write before Finalize would therefore show in any of them.
  form.Left().Kind->setCurrentIndex(1);
  form.Left().Filter->setText(QStringLiteral("x"));
  form.Right().Kind->setCurrentIndex(0);
  form.Right().Filter->setText(QStringLiteral("g"));
  // A reference, so the checks after Finalize read the live settings and not a copy.
  const TAppSettings& s = AppSettings();
  EXPECT_EQ(s.OpenTypeDesignerPairKindFirst, 0);
  EXPECT_EQ(s.OpenTypeDesignerPairFilterFirst, QString());
  EXPECT_EQ(s.OpenTypeDesignerPairKindSecond, 2);
  EXPECT_EQ(s.OpenTypeDesignerPairFilterSecond, QStringLiteral("g1"));
  form.Finalize();
  EXPECT_EQ(s.OpenTypeDesignerPairKindFirst, 1);
  EXPECT_EQ(s.OpenTypeDesignerPairFilterFirst, QStringLiteral("x"));
  EXPECT_EQ(s.OpenTypeDesignerPairKindSecond, 0);
  EXPECT_EQ(s.OpenTypeDesignerPairFilterSecond, QStringLiteral("g"));
}

TEST_F(Pickers, TheSingleDialogRefusesNoItemAndATakenBase) {
  TAbstractFeatureSetLookup* lookup = D.Set().AddLookup(lookuptype::MarkToBase);
  auto* sub = static_cast<TGPOSXXXLookupSub*>(lookup->AddSubTable());
  sub->Base().Add(C(1));
  TKerningNewSingleForm form(nullptr, &D.Doc, &D.Set());
  // Gives the dialog the subtable whose bases it compares with. Class 1 is already among them.
  form.fSubBase = sub;
  form.Initialize(TKerningNewSingleFormStyle::knsfItemSelect, false, false);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Glyph or Class"));
  form.show();
  // The filter empties the list, so nothing is selected. Unlike the pair dialog, which turns OK
  // off, this one takes the click and answers with a message.
  form.Column().Filter->setText(QStringLiteral("zzz"));
  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  EXPECT_EQ(Messages.Seen, QStringList{"No item selected."});
  EXPECT_TRUE(form.isVisible());
  Messages.Seen.clear();
  // The filter has to go first: with an empty list, SetSelected would find no row.
  form.Column().Filter->clear();
  form.SetSelected(C(1));
  ASSERT_EQ(form.GetSelected()->GlyphClass(), C(1));
  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  EXPECT_EQ(Messages.Seen, QStringList{"This base glyph/group already exists."});
  EXPECT_TRUE(form.isVisible());
  // A glyph without a class of its own passes.
  Messages.Seen.clear();
  form.Column().SetCurrentRow(RowOfGlyph(form.Column(), D.Doc.Items(7)));
  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  EXPECT_TRUE(Messages.Seen.isEmpty());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The form is new in each session but the set stays, so the second session meets the class that
// the first one made and must reuse it.
TEST_F(Pickers, APickedGlyphsClassIsMadeOnceAcrossTwoSessions) {
  const int before = D.Set().GlyphClasses().Count();
  // Glyphs only: the glyph is a glyph item in both sessions.
  AppSettings().OpenTypeDesignerSingleKind = 2;
  TGlyphClass* made = nullptr;
  for (int session = 0; session < 2; ++session) {
    TKerningNewSingleForm form(nullptr, &D.Doc, &D.Set());
    form.Initialize(TKerningNewSingleFormStyle::knsfSingleEntry, false, false);
    const int row = RowOfGlyph(form.Column(), D.Doc.Items(6));
    // With glyphs only, no class rows stand in front, so the row equals the glyph's index.
    ASSERT_EQ(row, 6);
    form.Column().SetCurrentRow(row);
    const TKernListBoxItem* item = form.GetSelected();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Glyph(), D.Doc.Items(6));
    // The first session creates the class here and the second gets the same one back.
    TGlyphClass* glyphClass = ClassOfItem(item, &D.Set(), true);
    ASSERT_NE(glyphClass, nullptr);
    if (!made) made = glyphClass;
    EXPECT_EQ(glyphClass, made) << "session " << session;
    // One more than before in both sessions: a second class for the glyph would give before + 2.
    EXPECT_EQ(D.Set().GlyphClasses().Count(), before + 1);
  }
  EXPECT_TRUE(made->IsSingleClass());
}
