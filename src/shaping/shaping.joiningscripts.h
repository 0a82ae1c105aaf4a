#pragma once
// The scripts whose letters take joining forms (isolated, initial, medial,
// final) by the joining types of their characters, in either direction:
// the right-to-left Arabic-like scripts and Mongolian and Phags-pa, which
// join left to right.
#include "fontdata/fontdata.scripttags.h"

namespace qm {

inline bool TakesJoiningForms(TOpenTypeScriptTag aScript) {
  static constexpr const char* kScripts[] = {"arab", "syrc", "mong", "phag", "nko", "adlm", "mand",
                                             "mani", "phlp", "rohg", "sogd", "chrs", "ougr"};
  for (const char* tag : kScripts)
    if (aScript == ScriptTag(tag)) return true;
  return false;
}

}  // namespace qm
