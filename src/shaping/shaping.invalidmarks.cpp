/*
 * Decides whether the combining marks on one base may stand together, by counting them in
 * per-script classes. A caller gets a checker from InvalidCombiningMarksFor, feeds it the marks of
 * one base through AddMark, then asks IsValid. Reset has to come before the next base, since the
 * counts otherwise carry over. The class tables are shared; a checker holds a pointer to its table
 * and its own counters.
 */
#include "shaping/shaping.invalidmarks.h"

#include <algorithm>

namespace qm {

namespace {

using TClasses = std::vector<std::vector<int32_t>>;

// TInvalidCombiningMarksArabic::IsValid addresses the first two classes by index, so they must
// stay in front.
const TClasses kArabic = {
    {0x064B, 0x064C, 0x064E, 0x064F, 0x0652, 0x0657, 0x0658, 0x06E1},
    {0x064D, 0x0650, 0x0656},
    {0x0651},
    {0x0659, 0x06DF, 0x06E0, 0x06E2, 0x06E4, 0x06E7, 0x06E8, 0x06EB, 0x06EC},
    {0x06E3, 0x06EA, 0x06ED},
    {0x0670},
    {0x0653},
    {0x0654, 0x0655},
};

// A class with one entry bars only a repeat of that mark; 0x05C1 and 0x05C2 share a class and so
// exclude each other.
const TClasses kHebrew = {
    {0x05BB},
    {0x0599, 0x05A1, 0x05A9, 0x05AE},
    {0x0597, 0x05A8, 0x05AC},
    {0x05A7, 0x05AB},
    {0x0598, 0x059C, 0x059E, 0x059F},
    {0x059D, 0x05A0},
    {0x059B, 0x05A5},
    {0x0591, 0x05A3, 0x05A6},
    {0x0596, 0x05A4, 0x05AA},
    {0x059A, 0x05AD},
    {0x05AF},
    {0x05BC},
    {0x05C4},
    {0x05B9},
    {0x05BD},
    {0x05B7},
    {0x05B8},
    {0x05BF},
    {0x05C1, 0x05C2},
};

const TClasses kThai = {
    {0x0E31, 0x0E34, 0x0E35, 0x0E36, 0x0E37},
    {0x0E47, 0x0E4D},
    {0x0E48, 0x0E49, 0x0E4A, 0x0E4B},
    {0x0E4C, 0x0E4E},
    {0x0E38, 0x0E39},
    {0x0E3A},
    {0x0E33},
};

const TClasses kLao = {
    {0x0EB1, 0x0EB4, 0x0EB5, 0x0EB6, 0x0EB7, 0x0EBB, 0x0ECD},
    {0x0EC8, 0x0EC9, 0x0ECA, 0x0ECB, 0x0ECC},
    {0x0EBC},
    {0x0EB8, 0x0EB9},
};

}  // namespace

void TCountedCombiningMarks::Reset() { std::fill(fCounters.begin(), fCounters.end(), 0); }

// A mark that no class lists changes no counter, so it cannot make the base invalid.
void TCountedCombiningMarks::AddMark(int32_t aCodepoint) {
  for (size_t i = 0; i < fClasses->size(); ++i) {
    const std::vector<int32_t>& list = (*fClasses)[i];
    if (std::find(list.begin(), list.end(), aCodepoint) != list.end()) {
      ++fCounters[i];
      return;
    }
  }
}

bool TCountedCombiningMarks::IsValid() {
  return std::all_of(fCounters.begin(), fCounters.end(), [](int32_t c) { return c <= 1; });
}

TInvalidCombiningMarksArabic::TInvalidCombiningMarksArabic() : TCountedCombiningMarks(&kArabic) {}

// 0x064E with 0x0650 gives counters 1 and 1, which the base check alone would accept; the first
// test rejects them. 0x064E with 0x0651 falls in classes 0 and 2 and passes.
bool TInvalidCombiningMarksArabic::IsValid() {
  if (Counter(0) > 0 && Counter(1) > 0) return false;
  return TCountedCombiningMarks::IsValid();
}

TInvalidCombiningMarksHebrew::TInvalidCombiningMarksHebrew() : TCountedCombiningMarks(&kHebrew) {}
TInvalidCombiningMarksThai::TInvalidCombiningMarksThai() : TCountedCombiningMarks(&kThai) {}
TInvalidCombiningMarksLao::TInvalidCombiningMarksLao() : TCountedCombiningMarks(&kLao) {}

std::unique_ptr<TAbstractInvalidCombiningMarks> InvalidCombiningMarksFor(TOpenTypeScriptTag aScript) {
  if (aScript == ScriptTag("lao ")) return std::make_unique<TInvalidCombiningMarksLao>();
  if (aScript == ScriptTag("arab")) return std::make_unique<TInvalidCombiningMarksArabic>();
  if (aScript == ScriptTag("thai")) return std::make_unique<TInvalidCombiningMarksThai>();
  if (aScript == ScriptTag("hebr")) return std::make_unique<TInvalidCombiningMarksHebrew>();
  return nullptr;
}

}  // namespace qm
