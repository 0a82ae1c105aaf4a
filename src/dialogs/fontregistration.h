#pragma once
// A font file made usable for a while without installing it: registered
// with this process's font database and withdrawn again. Nothing outside
// the process sees it.
#include <QString>
#include <QStringList>

namespace qm {

// With aAdd, registers an existing file; without, withdraws a file this
// routine registered. True when that was done; a missing file or one never
// added answers false and changes nothing.
bool RegisterTemporaryFont(const QString& aFileName, bool aAdd);
// The families a registered file brought, empty for any other file.
QStringList TemporaryFontFamilies(const QString& aFileName);

}  // namespace qm
