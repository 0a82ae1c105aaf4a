/*
 * Looks up user-interface texts by key, first among the translations of the current language, then
 * among the registered defaults. SetLanguage takes a language from the storage that LoadStorage
 * filled or from a JSON file, and hands it to SetTranslations, which swaps the tables under the
 * write lock and then refreshes windows and subscribers. Window texts are written straight into Qt
 * properties, with the first text kept on the object as its fallback. The lock guards the
 * language, the text tables and the announced records. The window list, the subscribers, the
 * storage and the folder are used without it, so calls that touch those must not overlap.
 */
#include "platform/localization.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVariant>

#include <vector>

#include "platform/folders.h"

namespace qm {

namespace {

// Each name is also the last part of a window text's key, so changing one here loses the
// translations stored under it.
const char* const kTranslatableProperties[] = {"text", "windowTitle", "title", "toolTip", "placeholderText",
                                               "statusTip"};

// Indexed by the value of TMsgDlgBtn, so the order must follow that enum. The name becomes part of
// the key: mbNoToAll is 8 and gives "GlobalMsgDlgNoToAll".
const char* const kButtonNames[] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll",
                                    "YesToAll", "Help", "Close"};
// Same index order as the names above. The ampersand marks the shortcut letter; "N&o to All" uses
// the o because "&No" already has the N.
const char* const kButtonDefaults[] = {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All",
                                       "N&o to All", "Yes to &All", "&Help", "&Close"};

// "pt-BR" and "pt_BR" both give "pt". Without a separator, or with one at the very start, the
// whole text is kept and only lower-cased.
QString BaseLanguage(const QString& aLanguage) {
  const int cut = aLanguage.indexOf(QRegularExpression(QStringLiteral("[-_]")));
  return (cut > 0 ? aLanguage.left(cut) : aLanguage).toLower();
}

}  // namespace

// Built on the first call and never deleted, so it can still be used while static objects are
// being destroyed. The defaults go in without the lock because no other thread can reach the
// object yet, and they are not added to the announced records.
TLocalizationManager& TLocalizationManager::Instance() {
  static TLocalizationManager* manager = [] {
    auto* m = new TLocalizationManager();
    // Relies on mbClose being the last enumerator; a button added behind it would be skipped here
    // and in GetMsgDlgButtonCaptions.
    for (int b = 0; b <= static_cast<int>(TMsgDlgBtn::mbClose); ++b)
      m->fDefaults.insert(MsgDlgButtonKey(static_cast<TMsgDlgBtn>(b)), QString::fromLatin1(kButtonDefaults[b]));
    return m;
  }();
  return *manager;
}

QString TLocalizationManager::MsgDlgButtonKey(TMsgDlgBtn aButton) {
  return QStringLiteral("GlobalMsgDlg") + QString::fromLatin1(kButtonNames[static_cast<int>(aButton)]);
}

TPluralForm TLocalizationManager::PluralFormFor(const QString& aLanguage, int64_t aCount) {
  const QString lang = BaseLanguage(aLanguage);
  // The sign is dropped in unsigned arithmetic, because negating the smallest int64_t as a signed
  // value would overflow. -1 becomes 1.
  const uint64_t n = aCount < 0 ? 0 - static_cast<uint64_t>(aCount) : static_cast<uint64_t>(aCount);
  if (lang == QLatin1String("ja") || lang == QLatin1String("zh") || lang == QLatin1String("ko") ||
      lang == QLatin1String("th") || lang == QLatin1String("vi"))
    return TPluralForm::pfOther;
  // Zero counts as singular here, unlike in the general rule at the end.
  if (lang == QLatin1String("fr") || lang == QLatin1String("pt"))
    return n <= 1 ? TPluralForm::pfOne : TPluralForm::pfOther;
  // The last digit decides, except for 11 to 14: 21 is pfOne, 22 is pfFew, but 11 and 12 are
  // pfMany.
  if (lang == QLatin1String("ru") || lang == QLatin1String("uk")) {
    if (n % 10 == 1 && n % 100 != 11) return TPluralForm::pfOne;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) return TPluralForm::pfFew;
    return TPluralForm::pfMany;
  }
  // Only 1 itself is pfOne, so 21 is pfMany, while 22 is still pfFew.
  if (lang == QLatin1String("pl")) {
    if (n == 1) return TPluralForm::pfOne;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) return TPluralForm::pfFew;
    return TPluralForm::pfMany;
  }
  // No last-digit rule here: 3 is pfFew but 23 is pfOther.
  if (lang == QLatin1String("cs") || lang == QLatin1String("sk")) {
    if (n == 1) return TPluralForm::pfOne;
    if (n >= 2 && n <= 4) return TPluralForm::pfFew;
    return TPluralForm::pfOther;
  }
  // Languages not named above, unknown tags included, get the English rule.
  return n == 1 ? TPluralForm::pfOne : TPluralForm::pfOther;
}

QString TLocalizationManager::LanguagesFolder() {
  const QString folder = Instance().fLanguagesFolder;
  return folder.isEmpty() ? platform::ReferenceDataFolder() + QStringLiteral("/Languages") : folder;
}

// The storage is dropped so that the next SetLanguage reads from the new folder. The texts now in
// use stay until then.
void TLocalizationManager::SetLanguagesFolder(const QString& aFolder) {
  fLanguagesFolder = aFolder;
  fStorage.clear();
}

// Counts by file name alone without opening the files. "en" is in the list from the start and
// duplicates are skipped, so a folder with de.json and en.json gives 2. Clearing the storage makes
// later switches read the files again.
int TLocalizationManager::RescanLanguages() {
  fStorage.clear();
  QStringList languages{QStringLiteral("en")};
  for (const QString& file : QDir(LanguagesFolder()).entryList({QStringLiteral("*.json")}, QDir::Files)) {
    const QString language = file.chopped(5);
    if (!languages.contains(language)) languages << language;
  }
  return int(languages.size());
}

namespace {

// Parts of the wrong JSON type come out as empty objects or empty strings instead of an error. The
// lookups treat an empty text as missing, so such entries fall back to the defaults.
void ReadLanguageObject(const QJsonObject& aObject, QHash<QString, QString>& aTexts,
                        QHash<QString, std::array<QString, 6>>& aPlurals) {
  const QJsonObject t = aObject.value(QStringLiteral("texts")).toObject();
  for (auto it = t.begin(); it != t.end(); ++it) aTexts.insert(it.key(), it.value().toString());
  const QJsonObject p = aObject.value(QStringLiteral("plurals")).toObject();
  for (auto it = p.begin(); it != p.end(); ++it) {
    std::array<QString, 6> forms;
    const QJsonArray a = it.value().toArray();
    // The array position is the TPluralForm value. A shorter array leaves the remaining forms
    // empty, and entries past the sixth are ignored.
    for (int i = 0; i < 6 && i < a.size(); ++i) forms[size_t(i)] = a.at(i).toString();
    aPlurals.insert(it.key(), forms);
  }
}

}  // namespace

// Reads into a local table and replaces the old storage only at the end, so a failed load leaves
// the earlier one usable. The current language does not change until SetLanguage is called. An
// empty object is valid and gives 0.
int TLocalizationManager::LoadStorage(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return -1;
  QHash<QString, TStoredLanguage> storage;
  const QJsonObject root = doc.object();
  for (auto it = root.begin(); it != root.end(); ++it) {
    TStoredLanguage language;
    ReadLanguageObject(it.value().toObject(), language.Texts, language.Plurals);
    storage.insert(it.key(), std::move(language));
  }
  fStorage = std::move(storage);
  return int(fStorage.size());
}

// Registering a key again replaces its default but appends another announced record.
void TLocalizationManager::RegisterSnippet(const TSnippetRec& aRec) {
  QWriteLocker lock(&fLock);
  fDefaults.insert(aRec.Key, aRec.Value);
  fAnnounced.append(TAnnouncedSnippet{0, -1, aRec.Key, aRec.Value});
}

// Announces one record per filled form: a text made by OneOther gives two, with plural indexes 1
// and 5.
void TLocalizationManager::RegisterNumberSnippet(const TNumberSnippetRec& aRec) {
  QWriteLocker lock(&fLock);
  fDefaultPlurals.insert(aRec.Key, aRec.Forms);
  for (int i = 0; i < 6; ++i)
    if (!aRec.Forms[i].isEmpty()) fAnnounced.append(TAnnouncedSnippet{1, i, aRec.Key, aRec.Forms[i]});
}

// Removes the plain and the counted default of the key together. A loaded translation stays, so
// Text can still find the key afterwards.
void TLocalizationManager::UnregisterSnippet(const QString& aKey) {
  QWriteLocker lock(&fLock);
  fDefaults.remove(aKey);
  fDefaultPlurals.remove(aKey);
  fAnnounced.removeIf([&](const TAnnouncedSnippet& s) { return s.Key == aKey; });
}

QList<TAnnouncedSnippet> TLocalizationManager::AnnouncedSnippets() const {
  QReadLocker lock(&fLock);
  return fAnnounced;
}

// An empty translation counts as missing, whereas a registered default is returned even when it is
// empty.
QString TLocalizationManager::Text(const QString& aKey) const {
  QReadLocker lock(&fLock);
  auto it = fTexts.constFind(aKey);
  if (it != fTexts.constEnd() && !it->isEmpty()) return *it;
  auto def = fDefaults.constFind(aKey);
  if (def != fDefaults.constEnd()) return *def;
  return aKey;
}

// aDefault is used only when the key has no registered default; a registered one wins over it.
QString TLocalizationManager::Text(const QString& aKey, const QString& aDefault) const {
  QReadLocker lock(&fLock);
  auto it = fTexts.constFind(aKey);
  if (it != fTexts.constEnd() && !it->isEmpty()) return *it;
  auto def = fDefaults.constFind(aKey);
  if (def != fDefaults.constEnd()) return *def;
  return aDefault;
}

// The translation is picked by the current language's plural rule, the default by the English one.
// For 22 in Russian that means pfFew among the translations, but pfOther if the default has to
// serve. The number itself is not put into the text.
QString TLocalizationManager::CountText(const QString& aKey, int64_t aCount) const {
  QReadLocker lock(&fLock);
  const int form = static_cast<int>(PluralFormFor(fLanguage, aCount));
  // An empty form falls back to the first non-empty one.
  auto pick = [&](const std::array<QString, 6>& forms, int f) -> QString {
    if (!forms[f].isEmpty()) return forms[f];
    for (const QString& form : forms)
      if (!form.isEmpty()) return form;
    return QString();
  };
  auto it = fPlurals.constFind(aKey);
  if (it != fPlurals.constEnd()) {
    const QString t = pick(*it, form);
    if (!t.isEmpty()) return t;
  }
  auto def = fDefaultPlurals.constFind(aKey);
  if (def != fDefaultPlurals.constEnd()) {
    // Defaults are English: one or other.
    const int englishForm = static_cast<int>(PluralFormFor(QStringLiteral("en"), aCount));
    const QString t = pick(*def, englishForm);
    if (!t.isEmpty()) return t;
  }
  return aKey;
}

// Walks the enum rather than the caller's list: Buttons({mbCancel, mbYes}) is the set 9 and yields
// the Yes caption before the Cancel one.
QStringList TLocalizationManager::GetMsgDlgButtonCaptions(TMsgDlgButtons aButtons) {
  QStringList captions;
  for (int b = 0; b <= static_cast<int>(TMsgDlgBtn::mbClose); ++b)
    if (HasButton(aButtons, static_cast<TMsgDlgBtn>(b))) captions.append(Text(MsgDlgButtonKey(static_cast<TMsgDlgBtn>(b))));
  return captions;
}

QString TLocalizationManager::Language() const {
  QReadLocker lock(&fLock);
  return fLanguage;
}

void TLocalizationManager::SetTranslations(const QString& aLanguage, QHash<QString, QString> aTexts,
                                           QHash<QString, std::array<QString, 6>> aPlurals) {
  {
    // This lock must be released before Retranslate, since LocalizeTree and any handler that calls
    // Text take the same lock for reading, and it is not recursive.
    QWriteLocker lock(&fLock);
    fLanguage = aLanguage;
    fTexts = std::move(aTexts);
    fPlurals = std::move(aPlurals);
  }
  Retranslate();
}

// Tries the storage, then English without a file, then the language's file. Names must match
// exactly, so "de-AT" does not fall back to "de". Every failure returns before SetTranslations,
// which keeps the current language in place.
bool TLocalizationManager::SetLanguage(const QString& aLanguage) {
  // The name becomes a file name: a tag like "de" or "pt-BR", never a path.
  static const QRegularExpression cLanguageTag(QStringLiteral("^[A-Za-z0-9]+([-_][A-Za-z0-9]+)*$"));
  if (!cLanguageTag.match(aLanguage).hasMatch()) return false;
  if (const auto stored = fStorage.constFind(aLanguage); stored != fStorage.constEnd()) {
    // Passes copies, so the storage can serve the same language again later.
    SetTranslations(aLanguage, stored->Texts, stored->Plurals);
    return true;
  }
  if (BaseLanguage(aLanguage) == QLatin1String("en") &&
      !QFile::exists(LanguagesFolder() + QLatin1Char('/') + aLanguage + QStringLiteral(".json"))) {
    // Empty tables make every lookup fall through to the registered English defaults, and windows
    // to their first texts.
    SetTranslations(aLanguage, {}, {});
    return true;
  }
  QFile file(LanguagesFolder() + QLatin1Char('/') + aLanguage + QStringLiteral(".json"));
  if (!file.open(QIODevice::ReadOnly)) return false;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  QHash<QString, QString> texts;
  QHash<QString, std::array<QString, 6>> plurals;
  ReadLanguageObject(doc.object(), texts, plurals);
  SetTranslations(aLanguage, std::move(texts), std::move(plurals));
  return true;
}

// Works on the root and all its descendants, children of children included. The root's own part of
// the key is empty, so a window named MainForm looks for "MainForm..windowTitle" with two dots.
void TLocalizationManager::LocalizeTree(QObject* aRoot) {
  const QString rootName = aRoot->objectName();
  std::vector<QObject*> objects{aRoot};
  const QList<QObject*> children = aRoot->findChildren<QObject*>();
  objects.insert(objects.end(), children.begin(), children.end());
  for (QObject* obj : objects) {
    const QString objName = obj == aRoot ? QString() : obj->objectName();
    // Without a name there is no key of its own to look up, so the object keeps its text.
    if (obj != aRoot && objName.isEmpty()) continue;
    // What an edit holds is the user's data, not a caption: a language
    // change must not put its first text back.
    const bool edit = obj->inherits("QLineEdit");
    for (const char* prop : kTranslatableProperties) {
      if (edit && qstrcmp(prop, "text") == 0) continue;
      const QVariant value = obj->property(prop);
      if (!value.isValid() || value.typeId() != QMetaType::QString) continue;
      const QByteArray defaultProp = QByteArray("qm_l10n_default_") + prop;
      QVariant def = obj->property(defaultProp.constData());
      // Only the first pass records the default; by the next one the property may already hold a
      // translation. As a result, a caption the program changes later is overwritten at the next
      // pass.
      if (!def.isValid()) {
        def = value;
        obj->setProperty(defaultProp.constData(), def);
      }
      const QString key = rootName + QLatin1Char('.') + objName + QLatin1Char('.') + QString::fromLatin1(prop);
      QString text;
      {
        // Held for the lookup only, because setting a property can run code that needs the lock
        // itself.
        QReadLocker lock(&fLock);
        text = fTexts.value(key);
      }
      obj->setProperty(prop, text.isEmpty() ? def.toString() : text);
    }
  }
}

// The old entry is removed before appending, so a window is listed once however often this is
// called. Entries of destroyed objects go at the same time.
void TLocalizationManager::PerformLocalization(QObject* aObject) {
  if (!aObject) return;
  LocalizeTree(aObject);
  fLocalized.removeIf([&](const QPointer<QObject>& p) { return p.isNull() || p.data() == aObject; });
  fLocalized.append(aObject);
}

void TLocalizationManager::CancelLocalization(QObject* aObject) {
  fLocalized.removeIf([&](const QPointer<QObject>& p) { return p.isNull() || p.data() == aObject; });
}

// One handler per owner; a second call replaces the first. The owner is kept as a plain pointer
// whose destruction goes unnoticed, so it must be unsubscribed before it dies.
void TLocalizationManager::SubscribeLangChange(QObject* aOwner, std::function<void()> aHandler) {
  fSubscribers[aOwner] = std::move(aHandler);
}

void TLocalizationManager::UnsubscribeLangChange(QObject* aOwner) { fSubscribers.erase(aOwner); }

// Windows that have a handler are skipped in the first loop and left to that handler. All other
// windows are translated before the first handler runs.
void TLocalizationManager::Retranslate() {
  // Copy first: a handler may subscribe or unsubscribe.
  const QList<QPointer<QObject>> localized = fLocalized;
  for (const QPointer<QObject>& obj : localized)
    if (obj && !fSubscribers.count(obj.data())) LocalizeTree(obj.data());
  // A handler may close other windows: only owners that are still subscribed
  // when their turn comes are called.
  std::vector<QObject*> owners;
  owners.reserve(fSubscribers.size());
  for (const auto& subscriber : fSubscribers) owners.push_back(subscriber.first);
  for (QObject* owner : owners) {
    const auto it = fSubscribers.find(owner);
    if (it == fSubscribers.end() || !it->second) continue;
    const std::function<void()> handler = it->second;  // it may unsubscribe itself
    handler();
  }
}

TTextTable::TTextTable(std::initializer_list<TSnippetRec> aPlain, std::initializer_list<TNumberSnippetRec> aCounted)
    : fPlain(aPlain), fCounted(aCounted) {}

// Fills positions 1 and 5, pfOne and pfOther, the two forms the English rule can ask for. The
// texts are read as Latin-1.
TNumberSnippetRec TTextTable::OneOther(const char* aKey, const char* aOne, const char* aOther) {
  return TNumberSnippetRec{QString::fromLatin1(aKey), {QString(), QString::fromLatin1(aOne), QString(), QString(),
                                                       QString(), QString::fromLatin1(aOther)}};
}

// The mutex makes a second thread wait until the table is complete, and the flag keeps the records
// from being announced twice.
void TTextTable::Register() {
  std::lock_guard<std::mutex> lock(fLock);
  if (fRegistered) return;
  auto& m = TLocalizationManager::Instance();
  for (const TSnippetRec& r : fPlain) m.RegisterSnippet(r);
  for (const TNumberSnippetRec& r : fCounted) m.RegisterNumberSnippet(r);
  fRegistered = true;
}

QString TTextTable::Text(const QString& aKey) {
  Register();
  return TLocalizationManager::Instance().Text(aKey);
}

QString TTextTable::CountText(const QString& aKey, int64_t aCount) {
  Register();
  return TLocalizationManager::Instance().CountText(aKey, aCount);
}

// The constant result lets a static variable's initializer run the registration.
bool RegisterSnippets(std::initializer_list<TSnippetRec> aRecs) {
  for (const TSnippetRec& r : aRecs) TLocalizationManager::Instance().RegisterSnippet(r);
  return true;
}

bool RegisterNumberSnippets(std::initializer_list<TNumberSnippetRec> aRecs) {
  for (const TNumberSnippetRec& r : aRecs) TLocalizationManager::Instance().RegisterNumberSnippet(r);
  return true;
}

}  // namespace qm
