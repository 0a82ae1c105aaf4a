#pragma once
// The maker's web pages. No address is built into the program: every one
// comes from "Help/links.json" of the settings folder or the reference data,
// so a page nobody configured is never opened and never offered.
#include <QString>

#include <cstdint>

namespace qm {

enum class TMakerWebPage : uint8_t { wpHome, wpSupportForum, wpLettercase };

// The page's address, with "?plt=..&prod=qm&ver=.." when aWithQuery; empty
// when "Help/links.json" names no web address for it.
QString MakerWebPageAddress(TMakerWebPage aPage, bool aWithQuery);
// Opens it with the desktop; true when that worked.
bool OpenMakerWebPage(TMakerWebPage aPage, bool aWithQuery);

}  // namespace qm
