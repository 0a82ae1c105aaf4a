#pragma once
// The localization manager: translates windows and message texts into the
// current user-interface language. Translations are JSON files
// "<language>.json" in the data folder's "Languages" sub-folder:
//   { "texts":   { "<key>": "<text>", ... },
//     "plurals": { "<key>": ["zero","one","two","few","many","other"], ... } }
// Window texts use the key "<window name>.<object name>.<property>".
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace qm {

enum class TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
                                  mbYesToAll, mbHelp, mbClose };
// A set of buttons, one bit per TMsgDlgBtn.
using TMsgDlgButtons = uint32_t;
constexpr TMsgDlgButtons Buttons(std::initializer_list<TMsgDlgBtn> aButtons) {
  TMsgDlgButtons set = 0;
  for (TMsgDlgBtn b : aButtons) set |= 1u << static_cast<unsigned>(b);
  return set;
}
constexpr bool HasButton(TMsgDlgButtons aSet, TMsgDlgBtn aButton) {
  return (aSet >> static_cast<unsigned>(aButton)) & 1u;
}

// Plural categories of counted texts, in their index order.
enum class TPluralForm : int8_t { pfZero = 0, pfOne = 1, pfTwo = 2, pfFew = 3, pfMany = 4, pfOther = 5 };

// A translatable text: its key and its default (English) text.
struct TSnippetRec {
  QString Key;
  QString Value;
};
// A translatable counted text: its key and one text per plural form (empty = none).
struct TNumberSnippetRec {
  QString Key;
  std::array<QString, 6> Forms;
};

// How a text record was announced: kind 0 plain (plural index -1), kind 1 counted.
struct TAnnouncedSnippet {
  int Kind = 0;
  int PluralIndex = -1;
  QString Key;
  QString Text;
};

class TLocalizationManager {
 public:
  static TLocalizationManager& Instance();

  // Window texts.
  void PerformLocalization(QObject* aObject);
  void CancelLocalization(QObject* aObject);
  // Handlers run after the language changed, so windows translate themselves again.
  void SubscribeLangChange(QObject* aOwner, std::function<void()> aHandler);
  void UnsubscribeLangChange(QObject* aOwner);

  // Button captions in the current language, one per button in the set, in button order.
  QStringList GetMsgDlgButtonCaptions(TMsgDlgButtons aButtons);
  static QString MsgDlgButtonKey(TMsgDlgBtn aButton);

  // Text records: registered at unit start-up, released at shut-down.
  void RegisterSnippet(const TSnippetRec& aRec);
  void RegisterNumberSnippet(const TNumberSnippetRec& aRec);
  void UnregisterSnippet(const QString& aKey);
  QList<TAnnouncedSnippet> AnnouncedSnippets() const;

  // The text of the current language, else the registered default, else the key.
  QString Text(const QString& aKey) const;
  // The text of the current language, else the registered default, else aDefault.
  QString Text(const QString& aKey, const QString& aDefault) const;
  // The counted text for aCount by the language's plural rules; an empty form
  // falls back to the first non-empty one, a missing translation to the default.
  QString CountText(const QString& aKey, int64_t aCount) const;

  QString Language() const;
  // Loads "<language>.json" (English needs no file) and re-translates every
  // subscribed window. Answers false when the file is missing or unreadable;
  // the language is then left as it was.
  bool SetLanguage(const QString& aLanguage);
  // Installs translations directly (tests, or a caller that loaded them itself).
  void SetTranslations(const QString& aLanguage, QHash<QString, QString> aTexts,
                       QHash<QString, std::array<QString, 6>> aPlurals);

  static TPluralForm PluralFormFor(const QString& aLanguage, int64_t aCount);
  // The data folder's "Languages", unless another folder was set.
  static QString LanguagesFolder();
  // An empty folder goes back to the data folder's. Loaded storage is dropped.
  void SetLanguagesFolder(const QString& aFolder);
  // The languages the folder offers ("<language>.json" files); English is
  // always known.
  int RescanLanguages();
  // Loads every language of one combined file { "<language>": { "texts":
  // ..., "plurals": ... }, ... }; later switches take their texts from it.
  // Answers the number of languages, -1 when the file is missing or unreadable.
  int LoadStorage(const QString& aFileName);
  // Translates every window again in the current language.
  void LocalizeAll() { Retranslate(); }
  // The manager's own name in reports.
  static QString EngineName() { return QStringLiteral("Quillmark Localization"); }

 private:
  TLocalizationManager() = default;
  void Retranslate();
  void LocalizeTree(QObject* aRoot);

  mutable QReadWriteLock fLock;
  QString fLanguage = QStringLiteral("en");
  QHash<QString, QString> fTexts;
  QHash<QString, std::array<QString, 6>> fPlurals;
  QHash<QString, QString> fDefaults;
  QHash<QString, std::array<QString, 6>> fDefaultPlurals;
  QList<TAnnouncedSnippet> fAnnounced;
  std::map<QObject*, std::function<void()>> fSubscribers;
  QList<QPointer<QObject>> fLocalized;
  QString fLanguagesFolder;
  struct TStoredLanguage {
    QHash<QString, QString> Texts;
    QHash<QString, std::array<QString, 6>> Plurals;
  };
  QHash<QString, TStoredLanguage> fStorage;
};

// A unit's table of translatable texts: registered with the manager once (on
// first use, or at the unit's start-up).
class TTextTable {
 public:
  TTextTable(std::initializer_list<TSnippetRec> aPlain, std::initializer_list<TNumberSnippetRec> aCounted);
  // A counted record with only the "one" and "other" forms.
  static TNumberSnippetRec OneOther(const char* aKey, const char* aOne, const char* aOther);

  void Register();
  QString Text(const QString& aKey);
  QString CountText(const QString& aKey, int64_t aCount);

 private:
  std::vector<TSnippetRec> fPlain;
  std::vector<TNumberSnippetRec> fCounted;
  std::mutex fLock;
  bool fRegistered = false;
};

// Registers a list of text records for the life of the process (a unit's static set-up).
bool RegisterSnippets(std::initializer_list<TSnippetRec> aRecs);
bool RegisterNumberSnippets(std::initializer_list<TNumberSnippetRec> aRecs);

}  // namespace qm
