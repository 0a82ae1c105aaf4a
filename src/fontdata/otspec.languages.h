#pragma once
// The raw rows of the language-system tag registry, in registry order.
#include <array>

namespace qm {

struct TLanguageRegistryRow {
  const char* Tag;           // three letters, or four, or two ("HO", "WA")
  const char16_t* Name;      // the registry's language name
};

const std::array<TLanguageRegistryRow, 679>& LanguageRegistryRows();

}  // namespace qm
