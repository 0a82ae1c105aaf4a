// The category framework: progress texts, the recalculation pass with its
// fingerprints, execution into rows, localised captions, and the hashes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "categoriestest.h"
#include "document/characterlist.h"
#include "overview/categories/categories.framework.h"
#include "overview/categories/categories.resultset.h"
#include "platform/localization.h"
#include "support/documentedit.h"

using namespace qm;
using CF = TCategoryFlag;

namespace {

// A category whose answers the test sets.
class Probe : public TExecutableCategory {
 public:
  Probe(TAbstractCategory* aParent, TCategoryManager* aManager) : TExecutableCategory(aParent, aManager) {}
  QString Name() const override { return fName; }
  void GetProgress(int32_t& p, int32_t& u, int32_t& m) const override {
    p = fProgress[0];
    u = fProgress[1];
    m = fProgress[2];
  }
  // Zero stands for no fingerprint of its own, in which case the state of the document decides
  // about a recount.
  uint64_t GetInputFingerprint(TFontContainer&) override { return fFingerprint; }
  bool CountsFromDocumentOnly() const override { return fDocumentOnly; }
  void Calculate(TFontContainer& aFont) override {
    // Counted before the throw, so a failing attempt is included.
    ++fCalculated;
    if (fRaise) throw std::runtime_error("probe failed");
    TExecutableCategory::Calculate(aFont);
  }
  // The stop and the answer are independent: a glyph named fStopAt ends the walk but still matches
  // if it has the prefix.
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override {
    if (aGlyph.Name() == fStopAt) aStop = true;
    return aGlyph.Name().startsWith(fPrefix);
  }
  // Changes the flags the category already has instead of replacing them. A flag in both lists
  // ends up off, as the exclusions come last.
  void SetFlags(std::initializer_list<CF> aOn, std::initializer_list<CF> aOff = {}) {
    TCategoryFlags flags = Properties();
    for (CF f : aOn) flags.Include(f);
    for (CF f : aOff) flags.Exclude(f);
    SetProperties(flags);
  }

  QString fName = QStringLiteral("Probe");
  // Characters or glyphs present, undefined ones, and the total, in the order DisplayProgress
  // prints them.
  int32_t fProgress[3] = {0, 0, 0};
  uint64_t fFingerprint = 0;
  bool fDocumentOnly = true;
  int fCalculated = 0;
  bool fRaise = false;
  QString fPrefix = QStringLiteral("a");
  QString fStopAt;
};

class Framework : public qmtest::CategoryTest {
 protected:
  TCategoryManager manager;
  // Without a parent the probe goes directly under the root.
  Probe* Child(TAbstractCategory* aParent = nullptr) {
    return TAbstractCategory::CreateChild<Probe>(aParent ? aParent : manager.RootItem());
  }
};

}  // namespace

TEST_F(Framework, ProgressTexts) {
  struct Case {
    // Flags to add to and remove from those an executable category starts with. The empty first
    // case therefore shows the default counter, which is 0 because no pass has run.
    std::initializer_list<CF> on, off;
    int32_t progress[3];
    const char* text;
  } cases[] = {
      {{}, {}, {0, 0, 0}, "0"},                                          // the counter of an executable
      {{CF::cfShowProgress}, {}, {3, 0, 10}, "3/10"},
      {{CF::cfShowProgress}, {}, {3, 2, 10}, "3(2!)/10"},
      {{CF::cfShowProgress}, {CF::cfCounter}, {3, 2, 10}, "3(2!)/10"},   // progress before the counter
      {{}, {CF::cfCounter}, {3, 0, 10}, ""},
      {{CF::cfShowProgress}, {CF::cfExecutable}, {3, 0, 10}, ""},
  };
  for (const Case& c : cases) {
    Probe* p = Child();
    p->SetFlags(c.on, c.off);
    std::copy(std::begin(c.progress), std::end(c.progress), p->fProgress);
    EXPECT_EQ(p->DisplayProgress(), QString::fromLatin1(c.text));
  }
}

// The expected numbers are running totals of Calculate calls, so each depends on all passes before
// it. Over the whole test the probe without a fingerprint goes 1, 1, 2, 2, 3 and the one with a
// fixed fingerprint 1, 1, 1, 2, 3.
TEST_F(Framework, FingerprintsDecideWhoRecounts) {
  Add("a");
  Probe* none = Child();
  Probe* fixed = Child();
  fixed->fFingerprint = 42;
  Probe* outline = Child();
  // Moves the probe from full passes to outline passes. A full pass covers it too, which is why it
  // is recounted after Add("b").
  outline->SetFlags({CF::cfImplicitCalculateOutline}, {CF::cfImplicitCalculateFull});
  Probe* dynamicChild = TAbstractCategory::CreateChild<Probe>(manager.RootItem());
  auto* realChild = TAbstractCategory::CreateChild<TDynamicChildCategory>(manager.RootItem());
  EXPECT_FALSE(realChild->Has(CF::cfImplicitCalculateFull));
  EXPECT_TRUE(realChild->Has(CF::cfDynamicChild));
  // Gives the probe the same two flags just checked on the real dynamic child, so that its calls
  // can be counted.
  dynamicChild->SetFlags({CF::cfDynamicChild}, {CF::cfImplicitCalculateFull});

  Probe* query = Child();
  query->fDocumentOnly = false;

  manager.RecalculateCategories(doc, true);
  manager.RecalculateCategories(doc, true);
  EXPECT_EQ(none->fCalculated, 1);          // no fingerprint of its own: the unchanged document's
  EXPECT_EQ(query->fCalculated, 2);         // reads more than the document: every pass
  EXPECT_EQ(fixed->fCalculated, 1);         // the same fingerprint skips the second
  EXPECT_EQ(outline->fCalculated, 1);
  EXPECT_EQ(dynamicChild->fCalculated, 0);  // never by a full pass on its own account

  doc.BeginUpdate();  // an edit the document signals, however small
  doc.EndUpdate();
  manager.RecalculateCategories(doc, false);
  EXPECT_EQ(none->fCalculated, 1);  // not part of an outline pass
  EXPECT_EQ(outline->fCalculated, 2);
  Add("b");
  manager.RecalculateCategories(doc, true);
  EXPECT_EQ(none->fCalculated, 2);
  EXPECT_EQ(outline->fCalculated, 3);
  EXPECT_EQ(fixed->fCalculated, 1);  // its own fingerprint did not move
  // Now the document is unchanged and the fingerprint moves: fixed is recounted and none is not.
  fixed->fFingerprint = 43;
  manager.RecalculateCategories(doc, true);
  EXPECT_EQ(fixed->fCalculated, 2);
  EXPECT_EQ(none->fCalculated, 2);

  manager.ForgetFingerprints();  // a change outside the document
  manager.RecalculateCategories(doc, true);
  EXPECT_EQ(none->fCalculated, 3);
  EXPECT_EQ(fixed->fCalculated, 3);
}

// An exception in Calculate must stay within its category: the old count survives, the failure is
// reported once, and the lost fingerprint forces a new attempt.
TEST_F(Framework, AFailingCategoryKeepsItsCountAndRecountsNextPass) {
  Add("a");
  Add("ab");
  Probe* failing = Child();
  failing->fFingerprint = 7;
  Probe* after = Child();
  QStringList failures;
  manager.OnFailure = [&](TAbstractCategory* c, const QString& m) { failures << c->Name() + QLatin1Char(':') + m; };

  manager.RecalculateCategories(doc, true);
  EXPECT_EQ(failing->Count(), 2);
  failing->fRaise = true;
  Add("abc");
  manager.RecalculateCategories(doc, true);  // same fingerprint: skipped
  // The new value lets the pass reach Calculate, which throws. Until now the count of 2 came from
  // "a" and "ab", and the pass before did not notice "abc".
  failing->fFingerprint = 8;
  manager.RecalculateCategories(doc, true);
  EXPECT_EQ(failing->Count(), 2);
  EXPECT_FALSE(failing->HasFingerprint());
  EXPECT_EQ(after->Count(), 3);  // the pass went on
  EXPECT_EQ(failures, QStringList{QStringLiteral("Probe:probe failed")});
  failing->fRaise = false;
  manager.RecalculateCategories(doc, true);  // fingerprint unchanged, but lost: recounted
  EXPECT_EQ(failing->Count(), 3);
}

TEST_F(Framework, ExecutionListsGlyphsThenCharactersAndHonoursStop) {
  Add("a", {0x61});
  Add("b", {0x62});
  Add("ab");
  Add("ac");
  Probe* p = Child();
  TResultSet rows;
  p->Execute(rows, doc);
  ASSERT_EQ(rows.Count(), 3);  // glyph rows only: the character pass stops at once
  EXPECT_EQ(rows[0]->Name(), "a");
  EXPECT_EQ(rows[2]->Name(), "ac");
  EXPECT_EQ(rows.Caption(), "Probe");

  // A stop set while answering true still counts that glyph.
  p->fStopAt = QStringLiteral("ab");
  // The walk counts "a", passes over "b", counts "ab" and ends there, so "ac" is left out. Execute
  // below must agree with this count.
  p->Recalculate(doc);
  EXPECT_EQ(p->Count(), 2);
  TResultSet stopped;
  p->Execute(stopped, doc);
  EXPECT_EQ(stopped.Count(), 2);
}

TEST_F(Framework, CharacterRowsFollowGlyphRows) {
  class Both : public TExecutableCategory {
   public:
    using TExecutableCategory::TExecutableCategory;
    bool MatchesGlyph(TGlyphContainer& g, bool&) override { return g.Name() == "b"; }
    bool MatchesCharacter(TCharacterContainer& c, bool&) override { return c.Codepoint() == 0x61; }
  };
  Add("a", {0x61});
  Add("b", {0x62});
  auto* both = TAbstractCategory::CreateChild<Both>(manager.RootItem());
  TResultSet rows;
  both->Execute(rows, doc);
  ASSERT_EQ(rows.Count(), 2);
  // Glyph "b" was added second, hence index 1. The character row below belongs to "a" at index 0,
  // so the order of rows is by kind and not by glyph.
  EXPECT_EQ(rows[0]->Id(), 1);     // glyph row: the glyph index
  EXPECT_EQ(rows[1]->Id(), 0x61);  // character row: the code point
  EXPECT_EQ(rows[1]->GlyphIndex(), 0);
}

TEST_F(Framework, CaptionsAreLocalisedByTheirPath) {
  Probe* glyphs = Child();
  glyphs->fName = QStringLiteral("Glyphs");
  auto* grouping = TAbstractCategory::CreateChild<TVirtualCategory>(glyphs);
  Probe* leaf = Child(grouping);
  // The space and the equals sign both turn into dots in the translation key, giving Upper.Case.1.
  leaf->fName = QStringLiteral("Upper Case=1");
  Probe* plain = Child(leaf);
  plain->fName = QStringLiteral("Plain");
  // Keeps its name even though a translation for its path is supplied below.
  plain->SetFlags({CF::cfDoNotLocalize});

  EXPECT_EQ(leaf->DisplayName(), "Upper Case=1");  // no translation: the name
  TLocalizationManager::Instance().SetTranslations(
      QStringLiteral("xx"),
      {{QStringLiteral("FontCategories.Glyphs.Upper.Case.1"), QStringLiteral("Capitales")},
       {QStringLiteral("FontCategories.Glyphs"), QStringLiteral("Glyphes")},
       {QStringLiteral("FontCategories.Glyphs.Upper.Case.1.Plain"), QStringLiteral("never")}},
      {});
  EXPECT_EQ(leaf->DisplayName(), "Capitales");  // the virtual node is left out of the path
  EXPECT_EQ(plain->DisplayName(), "Plain");
  // The search goes through all levels: Plain sits below the virtual node and the leaf.
  EXPECT_EQ(glyphs->FindByName(QStringLiteral("Plain")), plain);
  EXPECT_EQ(manager.RootItem()->FindByName(QStringLiteral("Nothing")), nullptr);
  // The localization manager is a singleton that outlives the test, so the translations are
  // removed again for the tests that follow.
  TLocalizationManager::Instance().SetTranslations(QStringLiteral("en"), {}, {});
}

TEST_F(Framework, Lookup3AndTheFingerprintsOfTheDocument) {
  // The reference values of lookup3's own driver.
  EXPECT_EQ(HashLittle("", 0, 0), 0xdeadbeefu);
  EXPECT_EQ(HashLittle("Four score and seven years ago", 30, 0), 0x17770551u);
  // The same 30 bytes with another seed must give a different hash.
  EXPECT_EQ(HashLittle("Four score and seven years ago", 30, 1), 0xcd628161u);

  // An empty document mixes to 0, which is kept as 1.
  EXPECT_EQ(manager.GetGlyphNamesFingerprint(doc), 1u);
  // Starts a new pass. The value for the empty document is remembered until then, and the added
  // glyph would otherwise go unnoticed.
  manager.RecalculateCategories(doc, true);
  Add("a");
  const uint64_t one = manager.GetGlyphNamesFingerprint(doc);
  // The fingerprint starts from 0, mixes in the hash of the single name and finishes with a 1.
  EXPECT_EQ(one, FingerprintMix(FingerprintMix(0, StringHash(QStringLiteral("a"))), 1));
  qmtest::Edit(doc, [&] { doc.Items(0)->SetName(QStringLiteral("b")); });
  EXPECT_EQ(manager.GetGlyphNamesFingerprint(doc), one);  // once per pass
  manager.RecalculateCategories(doc, true);
  EXPECT_NE(manager.GetGlyphNamesFingerprint(doc), one);
}

// A list without members has none that is visible, so it is hidden itself.
TEST(CategoryList, VisibleNeedsAVisibleMember) {
  TCategoryList list;
  EXPECT_FALSE(list.Visible());
}
