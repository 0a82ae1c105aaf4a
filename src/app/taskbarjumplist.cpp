/*
 * Keeps tasks, recent items and named categories in memory and renders the tasks as desktop entry
 * text. A changed show flag or an added simple task commits at once, or when the outermost update
 * block ends. A commit only raises a counter; DesktopEntryText builds its text afresh on each
 * call, from the titles and arguments of the tasks.
 */
#include "app/taskbarjumplist.h"

#include "foundation/ravl.system.h"

namespace qm {

namespace {

// "New project" -> "NewProject": the entry's action keys allow A-Z, a-z, 0-9 and '-'.
QString ActionKey(const QString& aTitle) {
  // Any other character ends a word and raises the next kept one: "re-open 2 files" gives
  // "ReOpen2Files". A title with no usable character gives "Task".
  QString key;
  bool upper = true;
  for (const QChar c : aTitle) {
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
      key += upper ? c.toUpper() : c;
      upper = false;
    } else {
      upper = true;
    }
  }
  return key.isEmpty() ? QStringLiteral("Task") : key;
}

// Values of a desktop entry are one line; control characters are dropped.
QString EntryValue(const QString& aText) {
  QString out;
  // A line break left in a title would end the value and start a new line of the entry.
  for (const QChar c : aText)
    if (c.unicode() >= 32) out += c;
  return out;
}

}  // namespace

TJumpListItem& TJumpListCategory::AddItem(const QString& aTitle) {
  // Items are held by pointer, so the returned reference stays valid as the list grows. Parent is
  // a plain pointer and needs the category to stay where it is.
  fItems.push_back(std::make_unique<TJumpListItem>());
  fItems.back()->Title = aTitle;
  fItems.back()->Parent = this;
  return *fItems.back();
}

TJumpListItem& TJumpListCategory::GetItem(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) throw EListError(QStringLiteral("List index out of bounds %1").arg(aIndex));
  return *fItems[static_cast<size_t>(aIndex)];
}

TJumpListCategory& TJumpListCategories::AddCategory(const QString& aName) {
  fItems.push_back(std::make_unique<TJumpListCategory>(aName));
  return *fItems.back();
}

TJumpListCategory& TJumpListCategories::GetItem(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) throw EListError(QStringLiteral("List index out of bounds %1").arg(aIndex));
  return *fItems[static_cast<size_t>(aIndex)];
}

TTaskBarJumpList::TTaskBarJumpList() : ApplicationId(QStringLiteral("<unknown>")) {}

void TTaskBarJumpList::SetShowRecent(bool aValue) {
  if (fShowRecent == aValue) return;
  fShowRecent = aValue;
  if (fUpdating == 0) Commit();
}

void TTaskBarJumpList::SetShowFrequent(bool aValue) {
  if (fShowFrequent == aValue) return;
  fShowFrequent = aValue;
  if (fUpdating == 0) Commit();
}

void TTaskBarJumpList::EndUpdate() {
  // An end without a begin is ignored; a negative depth would block later commits.
  if (fUpdating <= 0) return;
  if (--fUpdating == 0) Commit();
}

void TTaskBarJumpList::AddSimpleTask(const QString& aName, const QString& aDescription, const QString& aArgs) {
  TJumpListItem& item = fTasks.AddItem(aName);
  item.Arguments = aArgs;
  item.Description = aDescription;
  item.Location = TSystemUtils::AppFileName();
  item.IconIndex = 0;
  if (fUpdating == 0) Commit();
}

void TTaskBarJumpList::AddRecentItem(const QString& aItem) { fRecentItems.AddItem(aItem); }

void TTaskBarJumpList::Commit() { ++fCommits; }

QString TTaskBarJumpList::DesktopEntryText(const QString& aExec) const {
  QStringList keys;
  for (int i = 0; i < fTasks.Count(); ++i) keys << ActionKey(fTasks.GetItem(i).Title);
  // arg() replaces only numbered markers, so %F stays in the text for the desktop to fill in.
  QString text = QStringLiteral(
                     "[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=Quillmark\n"
                     "GenericName=Font Editor\n"
                     "Comment=Design and edit OpenType fonts\n"
                     "Exec=%1 %F\n"
                     "Icon=quillmark\n"
                     "Terminal=false\n"
                     "Categories=Graphics;Development;\n"
                     "MimeType=font/ttf;font/otf;font/collection;font/woff;font/woff2;\n")
                     .arg(aExec);
  // This line belongs to the [Desktop Entry] group, so it must come before the action groups.
  if (!keys.isEmpty()) text += QStringLiteral("Actions=") + keys.join(QLatin1Char(';')) + QStringLiteral(";\n");
  for (int i = 0; i < fTasks.Count(); ++i) {
    const TJumpListItem& item = fTasks.GetItem(i);
    // One arg() call fills all four markers, so a %1 inside a title is not replaced in turn.
    // Arguments "--new" with the program "quillmark" give Exec=quillmark --new.
    text += QStringLiteral("\n[Desktop Action %1]\nName=%2\nExec=%3%4\n")
                .arg(keys[i], EntryValue(item.Title), aExec,
                     item.Arguments.isEmpty() ? QString() : QLatin1Char(' ') + EntryValue(item.Arguments));
  }
  return text;
}

}  // namespace qm
