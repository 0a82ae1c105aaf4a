#pragma once
// Counters of the marks one base carries, per script: which marks may stand
// together on one base of Arabic, Hebrew, Thai and Lao text.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "fontdata/fontdata.scripttags.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TAbstractInvalidCombiningMarks : public TObjectEx {
  QM_OBJECTEX(TAbstractInvalidCombiningMarks, Exception)

 public:
  virtual void Reset() = 0;
  // Counts the mark in the first class that lists it.
  virtual void AddMark(int32_t aCodepoint) = 0;
  virtual bool IsValid() = 0;
};

// One counter per listed class.
class TCountedCombiningMarks : public TAbstractInvalidCombiningMarks {
 public:
  void Reset() override;
  void AddMark(int32_t aCodepoint) override;
  // Every counter at most 1.
  bool IsValid() override;
  int32_t Counter(int aClass) const { return fCounters.at(size_t(aClass)); }

 protected:
  explicit TCountedCombiningMarks(const std::vector<std::vector<int32_t>>* aClasses)
      : fClasses(aClasses), fCounters(aClasses->size(), 0) {}

 private:
  const std::vector<std::vector<int32_t>>* fClasses;
  std::vector<int32_t> fCounters;
};

class TInvalidCombiningMarksArabic : public TCountedCombiningMarks {
 public:
  TInvalidCombiningMarksArabic();
  // Besides the counts: the fatha group never with the kasra group.
  bool IsValid() override;
};

class TInvalidCombiningMarksHebrew : public TCountedCombiningMarks {
 public:
  TInvalidCombiningMarksHebrew();
};

class TInvalidCombiningMarksThai : public TCountedCombiningMarks {
 public:
  TInvalidCombiningMarksThai();
};

class TInvalidCombiningMarksLao : public TCountedCombiningMarks {
 public:
  TInvalidCombiningMarksLao();
};

// The checker of the script; nil for other scripts.
std::unique_ptr<TAbstractInvalidCombiningMarks> InvalidCombiningMarksFor(TOpenTypeScriptTag aScript);

}  // namespace qm
