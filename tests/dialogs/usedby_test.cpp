// The "Used By" list answered by the dialogs' request.
#include <QListWidget>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/usedbyfrm.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.usedby.h"
#include "support/actionharness.h"

using namespace qm;

namespace {

// Picks a row instead of showing the list; -1 cancels.
class TPickingRequests : public TFontDialogsRequests {
 public:
  int Pick = -1;
  QStringList Rows;

 protected:
  bool RunUsedBy(TUsedByForm& aForm) override {
    for (int i = 0; i < aForm.List()->count(); ++i) Rows << aForm.List()->item(i)->text();
    if (Pick < 0) return false;
    aForm.List()->setCurrentRow(Pick);
    return true;
  }
};

// The recording service that also answers the dialogs' requests.
class TUsedByService : public qmtest::TRecordingUIService, public TPickingRequests {};

}  // namespace

TEST(UsedBy, TheListNamesTheUsersAndAnswersTheChosenGlyph) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TUsedByService service;
  h.Manager.SetUIService(&service);
  TGlyphContainer* acute = h.Glyph(QStringLiteral("acute"));
  ASSERT_NE(acute, nullptr);
  h.Select({acute->GlyphIndex()});
  const std::vector<TGlyphContainer*> users = UsingGlyphs(h.Manager, h.Manager.SelectedGlyphList());
  ASSERT_GT(users.size(), 5u);
  service.Pick = 2;
  EXPECT_EQ(ShowUsedBy(h.Manager, h.Manager.SelectedGlyphList()), users[2]->GlyphIndex());
  ASSERT_EQ(service.Rows.size(), int(users.size()));
  EXPECT_EQ(service.Rows[0], QStringLiteral("%1 (%2)").arg(users[0]->Name()).arg(users[0]->GlyphIndex()));
  service.Pick = -1;
  EXPECT_EQ(ShowUsedBy(h.Manager, h.Manager.SelectedGlyphList()), -1);
  // Nothing uses the at sign: no list at all.
  service.Rows.clear();
  h.Select({h.Glyph(QStringLiteral("at"))->GlyphIndex()});
  EXPECT_EQ(ShowUsedBy(h.Manager, h.Manager.SelectedGlyphList()), -1);
  EXPECT_TRUE(service.Rows.isEmpty());
  EXPECT_FALSE(acute->HasFlag(TGlyphContainerFlag::gfUsedBy)) << "the marks are cleared again";
}
