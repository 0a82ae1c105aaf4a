// The dialogs' Help buttons open their own help topic when the caller set
// no handler of its own (the program sets none).
#include <gtest/gtest.h>

#include <QPushButton>

#include "dialogs/alignmentmetricfrm.h"
#include "dialogs/convertbitmaptocontoursfrm.h"
#include "dialogs/stemfrm.h"
#include "dialogs/unicoderangefrm.h"
#include "foundation/gui/forms.bvbase.h"
#include "foundation/gui/forms.help.h"

namespace qm {
namespace {

TEST(HelpButtons, EachDialogOpensItsTopic) {
  QList<int> opened;
  SetHelpHook([&opened](int aTopic) { opened << aTopic; });
  auto click = [](QWidget& aDialog) {
    auto* help = aDialog.findChild<QPushButton*>(QStringLiteral("btnHelp"));
    ASSERT_NE(help, nullptr) << aDialog.metaObject()->className();
    help->click();
  };
  {
    TUnicodeRangeForm form;
    click(form);
  }
  {
    TAlignmentMetricForm form;
    click(form);
  }
  {
    TStemForm form;
    click(form);
  }
  {
    std::unique_ptr<TConvertBitmapToContoursForm> form(TBVBaseForm::Make<TConvertBitmapToContoursForm>());
    form->btnHelp->click();
  }
  SetHelpHook(nullptr);
  EXPECT_EQ(opened, (QList<int>{101, 160, 160, 184}));
}

}  // namespace
}  // namespace qm
