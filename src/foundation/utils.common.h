#pragma once
// Small shared routines: valid file names, byte-size texts, substring tests
// and a control-character cleaner. None of them raise for bad input.
#include <QString>

#include <cstdint>

namespace qm {

// A valid file name made of any text; the extension, when given, only
// shortens the room left for the name (the caller appends it).
QString SanitizeFileName(const QString& aText, const QString& aExtension = QString());

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, in any case.
bool IsReservedDeviceName(const QString& aName);

bool TextContains(const QString& aText, const QString& aPart, bool aCaseSensitive);

// Control characters dropped; a run of them after other text becomes one blank.
QString CollapseControlChars(const QString& aText);

QString CompiledPlatformName();

// "1 byte", "0 bytes", "2 KB", "1 GB": always a whole number of units.
QString FormatByteSize(int64_t aCount);
// Kilobytes rounded up, with thousands separators: "1 KB", "2 KB".
QString FormatKilobytes(int64_t aCount);

// System 0: decimal (k, M, ...); 1: binary (Ki, Mi, ...); 2: binary with decimal letters (K, M, ...).
// The value with the largest fitting prefix followed by a blank; the caller appends the unit.
QString FormatWithUnitPrefix(uint64_t aValue, int aSystem, int aDecimals);

}  // namespace qm
