#pragma once
// The painter of the icon recipes (icons.recipes.txt, built into the program):
// a book of named drawings, each a list of painter commands on a 16 by 16
// grid, and the icons and markers that list the drawings they are made of.
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qm {

class TIconBook {
 public:
  // Reads a book; problems (with their line numbers) go to Problems(), and
  // what they concern is left out.
  explicit TIconBook(const QString& aText);
  ~TIconBook();
  TIconBook(const TIconBook&) = delete;
  TIconBook& operator=(const TIconBook&) = delete;

  const QStringList& Problems() const { return fProblems; }
  int IconCount() const;
  int MarkerCount() const;
  QString IconName(int aIndex) const;
  // A transparent square picture; a null pixmap for an unknown index or size.
  QPixmap DrawIcon(int aIndex, int aSize) const;
  QPixmap DrawMarker(int aIndex, int aSize) const;

  struct TData;

 private:
  std::unique_ptr<TData> fData;
  QStringList fProblems;
};

// The program's book, read once from the recipes built into it.
const TIconBook& ProgramIconBook();

}  // namespace qm
