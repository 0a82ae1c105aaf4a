/*
 * Checks how texts are looked up, translated and put into windows by the one process-wide
 * localization manager. Tests register default texts, lay a translation table over them with
 * SetTranslations or SetLanguage, and read the result back. Changing the language also calls the
 * subscribed handlers before the call returns, which is how windows renew their texts. As the
 * manager outlives each test, whatever a test registers or subscribes has to be taken out again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <limits>

#include "platform/localization.h"

using namespace qm;

namespace {
// Restores English after each test: the manager is process-wide.
class LocalizationTest : public ::testing::Test {
 protected:
  void TearDown() override { TLocalizationManager::Instance().SetTranslations("en", {}, {}); }
};

// Stands in for a real label: the MEMBER property lets the manager read and write the text by the
// name "text", while the test looks at the field directly. As Q_OBJECT sits in a source file, the
// moc output has to be included at the end.
class TLabelLike : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text MEMBER fText)
 public:
  QString fText;
};
}  // namespace

TEST_F(LocalizationTest, PlainAndCountedTextsFallBackToTheirDefaults) {
  auto& m = TLocalizationManager::Instance();
  RegisterSnippets({{"TestSaved", "Saved %s"}});
  // The six slots are indexed by plural form: 1 is the form for one, 5 the form for all other
  // counts. English leaves the rest empty.
  RegisterNumberSnippets({{"TestGlyphs", {"", "%d glyph", "", "", "", "%d glyphs"}}});
  EXPECT_EQ(m.Text("TestSaved"), "Saved %s");
  EXPECT_EQ(m.CountText("TestGlyphs", 1), "%d glyph");
  EXPECT_EQ(m.CountText("TestGlyphs", 0), "%d glyphs");
  // An unknown key comes back as its own text.
  EXPECT_EQ(m.Text("NoSuchKey"), "NoSuchKey");

  int announcedCounted = 0;
  for (const TAnnouncedSnippet& s : m.AnnouncedSnippets()) {
    if (s.Key == "TestSaved") {
      // A plain text is announced as kind 0 with no plural slot, -1; a counted one as kind 1 with
      // the slot it belongs to.
      EXPECT_EQ(std::make_pair(s.Kind, s.PluralIndex), std::make_pair(0, -1));
    }
    if (s.Key == "TestGlyphs") {
      EXPECT_EQ(s.Kind, 1);
      EXPECT_TRUE(s.PluralIndex == 1 || s.PluralIndex == 5);
      ++announcedCounted;
    }
  }
  EXPECT_EQ(announcedCounted, 2);  // one per non-empty plural form

  m.SetTranslations("ru", {{"TestSaved", "Сохранено %s"}},
                    {{"TestGlyphs", {"", "%d глиф", "", "%d глифа", "%d глифов", ""}}});
  EXPECT_EQ(m.Text("TestSaved"), "Сохранено %s");
  // Russian goes by the last digits: 21 ends in 1 and takes slot 1, 3 takes slot 3, but 11 is an
  // exception and takes slot 4.
  EXPECT_EQ(m.CountText("TestGlyphs", 21), "%d глиф");
  EXPECT_EQ(m.CountText("TestGlyphs", 3), "%d глифа");
  EXPECT_EQ(m.CountText("TestGlyphs", 11), "%d глифов");
  m.UnregisterSnippet("TestSaved");
  m.UnregisterSnippet("TestGlyphs");
}

TEST_F(LocalizationTest, PluralRules) {
  using P = TPluralForm;
  EXPECT_EQ(TLocalizationManager::PluralFormFor("en", 1), P::pfOne);
  EXPECT_EQ(TLocalizationManager::PluralFormFor("en-GB", 0), P::pfOther);
  EXPECT_EQ(TLocalizationManager::PluralFormFor("fr", 0), P::pfOne);
  EXPECT_EQ(TLocalizationManager::PluralFormFor("ja", 1), P::pfOther);
  EXPECT_EQ(TLocalizationManager::PluralFormFor("pl", 22), P::pfFew);
  EXPECT_EQ(TLocalizationManager::PluralFormFor("pl", 25), P::pfMany);
  // The sign does not count: -21 is treated like 21.
  EXPECT_EQ(TLocalizationManager::PluralFormFor("ru", -21), P::pfOne);
  // This number has no positive counterpart in 64 bits, so simply negating it would overflow. It
  // ends in 08, which gives the many form.
  EXPECT_EQ(TLocalizationManager::PluralFormFor("ru", std::numeric_limits<int64_t>::min()), P::pfMany);
}

TEST_F(LocalizationTest, ButtonCaptionsFollowTheLanguage) {
  auto& m = TLocalizationManager::Instance();
  const auto set = Buttons({TMsgDlgBtn::mbOK, TMsgDlgBtn::mbClose});
  EXPECT_EQ(m.GetMsgDlgButtonCaptions(set), (QStringList{"OK", "&Close"}));
  m.SetTranslations("de", {{"GlobalMsgDlgClose", "&Schließen"}}, {});
  // The table has no entry for OK, so that button keeps its default caption beside the translated
  // one.
  EXPECT_EQ(m.GetMsgDlgButtonCaptions(set), (QStringList{"OK", "&Schließen"}));
}

TEST_F(LocalizationTest, WindowsTranslateAndFollowLanguageChanges) {
  auto& m = TLocalizationManager::Instance();
  QObject form;
  form.setObjectName("FormAbout");
  TLabelLike label;
  // The label is declared after the form and so is destroyed first, leaving its parent before the
  // form could try to delete an object on the stack.
  label.setParent(&form);
  label.setObjectName("lblTitle");
  // The text found at the first PerformLocalization is kept as the default to return to. The key
  // is built from form name, object name and property: FormAbout.lblTitle.text.
  label.fText = "About";
  m.PerformLocalization(&form);
  EXPECT_EQ(label.fText, "About");

  int calls = 0;
  m.SubscribeLangChange(&form, [&] {
    ++calls;
    m.PerformLocalization(&form);
  });
  m.SetTranslations("nl", {{"FormAbout.lblTitle.text", "Over"}}, {});
  EXPECT_EQ(label.fText, "Over");
  m.SetTranslations("en", {}, {});
  EXPECT_EQ(label.fText, "About");  // the default text was kept
  EXPECT_EQ(calls, 2);
  // The handler refers to the form and the local counter, so it must be gone before they are.
  m.UnsubscribeLangChange(&form);
  m.CancelLocalization(&form);
}

TEST_F(LocalizationTest, AHandlerMayCloseAnotherWindow) {
  auto& m = TLocalizationManager::Instance();
  // On the heap, because a handler deletes one of them while the manager is still going through
  // its subscribers.
  QObject* windows[2] = {new QObject, new QObject};
  bool alive[2] = {true, true};
  int calls = 0, callsWhileGone = 0;
  for (int i = 0; i < 2; ++i)
    m.SubscribeLangChange(windows[i], [&, i] {
      ++calls;
      if (!alive[i]) {
        ++callsWhileGone;
        return;
      }
      // Whichever window goes first closes the other one.
      const int other = 1 - i;
      if (!alive[other]) return;
      // Unsubscribed before it is deleted, so the manager must leave out a subscriber that was
      // removed during the round.
      m.UnsubscribeLangChange(windows[other]);
      delete windows[other];
      alive[other] = false;
    });
  m.SetTranslations("nl", {}, {});
  // Two were subscribed, but the first one called removes the other before its turn.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(callsWhileGone, 0);
  for (int i = 0; i < 2; ++i)
    if (alive[i]) {
      m.UnsubscribeLangChange(windows[i]);
      delete windows[i];
    }
}

TEST_F(LocalizationTest, LanguageFilesLoadAndBadOnesAreRefused) {
  QTemporaryDir dir;
  QDir().mkpath(dir.path() + "/Languages");
  QFile good(dir.path() + "/Languages/it.json");
  ASSERT_TRUE(good.open(QIODevice::WriteOnly));
  good.write(R"({"texts": {"GlobalMsgDlgOK": "Va bene"}, "plurals": {}})");
  // Closed so that the text is on disk before SetLanguage reads it.
  good.close();
  QFile bad(dir.path() + "/Languages/xx.json");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("{ not json");
  bad.close();
  const QByteArray old = qgetenv("QUILLMARK_DATA_DIR");
  qputenv("QUILLMARK_DATA_DIR", dir.path().toUtf8());
  auto& m = TLocalizationManager::Instance();
  EXPECT_TRUE(m.SetLanguage("it"));
  EXPECT_EQ(m.Text("GlobalMsgDlgOK"), "Va bene");
  EXPECT_FALSE(m.SetLanguage("xx"));
  // A file that cannot be read as a language leaves the current one in force.
  EXPECT_EQ(m.Language(), "it");
  EXPECT_FALSE(m.SetLanguage("zz"));
  // A language is a name, never a way to another file.
  for (const QString& name : QStringList{"../Languages/it", dir.path() + "/Languages/it", "it/", "", "i t"})
    EXPECT_FALSE(m.SetLanguage(name)) << name.toStdString();
  EXPECT_EQ(m.Language(), "it");
  EXPECT_TRUE(m.SetLanguage("en-GB"));  // English needs no file
  qputenv("QUILLMARK_DATA_DIR", old);
}

#include "localization_test.moc"
