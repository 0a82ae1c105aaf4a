#pragma once
// STAT axis values and named instances generated from each other: the word
// analysis that splits instance style names into the words of each axis,
// and the helpers of the document's generators (fontcontainer.axisvalues.cpp).
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

class TVarInstance;
class TVariationAxis;

// The words of a name: runs of blanks and controls separate them, a word in
// double quotes may hold blanks.
QStringList SplitNameWords(const QString& aName);

// One instance under analysis; fName keeps the words not yet given to an axis.
class TVarInstanceName : public TObjectEx {
 public:
  TVarInstanceName(TVarInstance* aVarInstance, bool aIsDefault);
  TVarInstance* fVarInstance;
  bool fIsDefault;
  QString fName;
};

// The instances sharing one value on the axis being processed.
class TVarAxisValueGroup : public TObjectEx {
 public:
  explicit TVarAxisValueGroup(double aValue) : fValue(aValue) {}
  // The names share fMatchCount > 0 leading words (a default instance whose
  // remaining name is empty does not count).
  bool FindMatching();
  // Names the group with its shared words and takes them off the names.
  void SplitMatching();

  std::vector<TVarInstanceName*> fVarInstanceNamesRef;
  double fValue;
  QString fName;
  QStringList fMatchingWords;
  int fMatchCount = 0;
};

class TVarAxisValueGroups {
 public:
  void AddByValue(double aValue, TVarInstanceName* aVarInstanceName);
  void SortByValue();
  void SplitMatching();
  void Clear() { fItems.clear(); }
  int Count() const { return static_cast<int>(fItems.size()); }
  TVarAxisValueGroup* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }

 private:
  std::vector<std::unique_ptr<TVarAxisValueGroup>> fItems;
};

class TVarInstanceNames {
 public:
  void AddInstance(TVarInstance* aVarInstance, bool aIsDefault);
  // Groups the names by their value on the axis; true (and the words split
  // off) when at most one group lacks shared words.
  bool ProcessAxis(TVariationAxis* aVariationAxis);
  TVarAxisValueGroups& Groups() { return fVarAxisValueGroups; }
  int Count() const { return static_cast<int>(fItems.size()); }
  TVarInstanceName* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }

 private:
  std::vector<std::unique_ptr<TVarInstanceName>> fItems;
  TVarAxisValueGroups fVarAxisValueGroups;
};

// "wght=350", or the registered word of the value ("Bold", empty for 400).
QString GeneratedAxisWord(const TVariationAxis& aAxis, double aValue);

}  // namespace qm
