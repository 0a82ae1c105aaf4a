#pragma once
// The tasks the desktop offers beside the program's launcher. On this system
// they are the actions of the program's desktop entry (the .desktop file):
// the list renders that file, and the committed data/quillmark.desktop is
// what it renders for the program.
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

#include "foundation/utils.exceptions.h"

namespace qm {

class TJumpListCategory;

class TJumpListItem {
 public:
  QString Title;
  QString Arguments;
  QString Description;
  QString Location;
  QString IconLocation;
  QString WorkingDirectory;
  int32_t IconIndex = 0;
  TJumpListCategory* Parent = nullptr;
};

class TJumpListCategory {
 public:
  explicit TJumpListCategory(QString aName) : fName(std::move(aName)) {}
  const QString& Name() const { return fName; }
  TJumpListItem& AddItem(const QString& aTitle);
  int Count() const { return static_cast<int>(fItems.size()); }
  // Raises EListError "List index out of bounds <index>".
  TJumpListItem& GetItem(int aIndex) const;

 private:
  QString fName;
  std::vector<std::unique_ptr<TJumpListItem>> fItems;
};

class TJumpListCategories {
 public:
  TJumpListCategory& AddCategory(const QString& aName);
  int Count() const { return static_cast<int>(fItems.size()); }
  TJumpListCategory& GetItem(int aIndex) const;

 private:
  std::vector<std::unique_ptr<TJumpListCategory>> fItems;
};

class TTaskBarJumpList {
 public:
  TTaskBarJumpList();

  QString ApplicationId;
  bool ShowRecent() const { return fShowRecent; }
  bool ShowFrequent() const { return fShowFrequent; }
  void SetShowRecent(bool aValue);
  void SetShowFrequent(bool aValue);
  TJumpListCategory& Tasks() { return fTasks; }
  TJumpListCategory& Recent() { return fRecentItems; }
  TJumpListCategories& Categories() { return fCategories; }

  void BeginUpdate() { ++fUpdating; }
  // The last end commits.
  void EndUpdate();
  void AddSimpleTask(const QString& aName, const QString& aDescription, const QString& aArgs);
  void AddRecentItem(const QString& aItem);

  // The desktop entry with one action per task (the recent and frequent
  // lists are the desktop's own). aExec is the program as the entry starts it.
  QString DesktopEntryText(const QString& aExec) const;
  // How often the list was committed.
  int CommitCount() const { return fCommits; }

 private:
  void Commit();

  int32_t fUpdating = 0;
  bool fShowRecent = false;
  bool fShowFrequent = false;
  TJumpListCategory fRecentItems{QStringLiteral("<system.recent>")};
  TJumpListCategory fTasks{QStringLiteral("<system.tasks>")};
  TJumpListCategories fCategories;
  int fCommits = 0;
};

}  // namespace qm
