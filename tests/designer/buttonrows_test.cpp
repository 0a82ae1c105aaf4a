// The OK/Cancel rows of the designer's small dialogs, one table: the exact
// captions, which button is the default, Escape and Cancel rejecting, and
// Help opening its topic where the dialog has one. (What OK checks is each
// dialog's own test.)
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

#include "designer/changetagfrm.h"
#include "designer/deletefeaturelookupfrm.h"
#include "designer/featureparamnamefrms.h"
#include "designer/kerningnewfrms.h"
#include "designer/otlfrenamefrm.h"
#include "designer/textsearchfrms.h"
#include "designer/uvsfrm.h"
#include "designer/variationconditionfrms.h"
#include "designertestsupport.h"
#include "foundation/gui/forms.help.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.lookuptypes.h"

using namespace qm;
using designertest::TSetDocument;

namespace {

// Sorted, because the box lists its buttons in an order of its own. The expected lists are
// compared as they stand, so they must be written in sorted order too: "&Cancel", "&Help", "&OK".
QStringList Captions(const QDialogButtonBox* aBox) {
  QStringList texts;
  for (const QAbstractButton* b : aBox->buttons()) texts << b->text();
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The caption must match in full, mnemonic ampersand included: "OK" would not find "&OK". Returns
// null when no button has the caption, which is how a dialog without Help is told apart below.
QPushButton* ButtonOf(const QDialogButtonBox* aBox, const QString& aText) {
  for (QAbstractButton* b : aBox->buttons())
    if (b->text() == aText) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

}  // namespace

TEST(DesignerButtonRows, CaptionsDefaultEscapeAndHelp) {
  TSetDocument d;
  TAbstractFeatureSetLookup* lookup = d.Set().AddLookup(lookuptype::PairAdjustment);
  // The downcast is unchecked. It relies on the lookup having just been added as a PairAdjustment
  // one, whose subtables are of this type.
  auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
  const QStringList okCancel{QStringLiteral("&Cancel"), QStringLiteral("&OK")};
  const QStringList withHelp{QStringLiteral("&Cancel"), QStringLiteral("&Help"), QStringLiteral("&OK")};
  struct TCase {
    const char* Name;
    // Called inside the loop, so a dialog exists only while its own row runs. The lambdas for the
    // kerning and sequence forms capture d and sub by reference, so both must outlive the table.
    std::function<std::unique_ptr<QDialog>()> Make;
    QStringList Texts;
    bool OKIsDefault;
    // Zero stands for a dialog without Help: topic starts at 0 below and stays there when no
    // button is clicked.
    int HelpTopic;
  };
  const TCase cases[] = {
      {"change tag", [] { return std::make_unique<TChangeTagForm>(); }, okCancel, true, 0},
      {"rename", [] { return std::make_unique<TOTLFRenameForm>(); }, okCancel, true, 0},
      {"delete feature or lookup", [] { return std::make_unique<TDeleteFeatureLookupForm>(); }, okCancel, true, 0},
      {"size name", [] { return std::make_unique<TAddFPSizeNameForm>(); }, okCancel, true, 0},
      {"stylistic set name", [] { return std::make_unique<TAddFPStylisticSetNameForm>(); }, okCancel, true, 0},
      {"character variant", [] { return std::make_unique<TAddFPCVLTSForm>(); }, okCancel, true, 0},
      {"basic edit", [] { return std::make_unique<TBasicEditForm>(); }, okCancel, true, 0},
      {"variation condition", [] { return std::make_unique<TAddVariationConditionForm>(); }, okCancel, true, 0},
      {"variation substitution", [] { return std::make_unique<TAddVariationSubstitutionForm>(); }, okCancel, true, 0},
      {"search", [] { return std::make_unique<TTextSearchDialog>(); }, okCancel, true, 0},
      {"replace", [] { return std::make_unique<TTextReplaceDialog>(); }, okCancel, true, 0},
      {"add sequence", [] { return std::make_unique<TAddUVSForm>(); }, okCancel, true, 0},
      // Enter in the sequence list does not close the list's dialog.
      {"sequences", [&] { return std::make_unique<TUVSForm>(nullptr, &d.Doc); }, okCancel, false, 0},
      {"new pair", [&] { return std::make_unique<TKerningNewPairForm>(nullptr, &d.Doc, &d.Set(), sub); }, withHelp,
       true, 340},
      {"new single", [&] { return std::make_unique<TKerningNewSingleForm>(nullptr, &d.Doc, &d.Set()); }, withHelp,
       true, 339},
  };
  for (const TCase& c : cases) {
    // Puts the row's name into any failure message, since the checks are the same lines for all
    // dialogs.
    SCOPED_TRACE(c.Name);
    std::unique_ptr<QDialog> form = c.Make();
    const QList<QDialogButtonBox*> boxes = form->findChildren<QDialogButtonBox*>();
    // An assertion that ends the test, because boxes[0] is read right after it.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(Captions(boxes[0]), c.Texts);
    QPushButton* ok = ButtonOf(boxes[0], QStringLiteral("&OK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->objectName(), QStringLiteral("btnOK"));
    EXPECT_EQ(ok->isDefault(), c.OKIsDefault);
    // Declared anew for each row, so a topic opened by one dialog cannot satisfy the check of the
    // next.
    int topic = 0;
    SetHelpHook([&](int aTopic) { topic = aTopic; });
    if (QPushButton* help = ButtonOf(boxes[0], QStringLiteral("&Help"))) help->click();
    // The hook holds a reference to topic, which ends with this pass of the loop, so it is taken
    // off before then.
    SetHelpHook(nullptr);
    EXPECT_EQ(topic, c.HelpTopic);

    // Shown first, so that being invisible afterwards proves that Escape closed it. Closing hides
    // the dialog without destroying it, and the same object is shown a second time for Cancel.
    form->show();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    form->show();
    ButtonOf(boxes[0], QStringLiteral("&Cancel"))->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
  }
}
