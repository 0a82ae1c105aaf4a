#pragma once
// Puts the PDF reader into the artwork readers' registry. The user
// interface installs it beside the model's readers (InstallUserInterface);
// a program that reads PDF artwork without it calls this once at start.

namespace qm {

void InstallPDFArtworkReader();

}  // namespace qm
