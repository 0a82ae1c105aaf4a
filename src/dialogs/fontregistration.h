#pragma once
// A font file made usable for a while without installing it, by this
// program and by every other: a copy goes into a folder of this process
// below the user's fonts folder, fontconfig's cache of it is brought up to
// date, and this process's font database gets the file too. Withdrawing it
// removes the copy and tells fontconfig again. A copy left behind by a
// process that ended without withdrawing it is removed by the next
// registration.
#include <QString>
#include <QStringList>

namespace qm {

// With aAdd, registers an existing file; without, withdraws a file this
// routine registered. True when that was done; a missing file or one never
// added answers false and changes nothing.
bool RegisterTemporaryFont(const QString& aFileName, bool aAdd);
// The families a registered file brought, empty for any other file.
QStringList TemporaryFontFamilies(const QString& aFileName);
// Where the copy of a registered file lies, empty for any other file.
QString TemporaryFontCopy(const QString& aFileName);
// The folder this process's copies go to.
QString TemporaryFontsFolder();

}  // namespace qm
