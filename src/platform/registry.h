#pragma once
// The per-user registry of the platform layer: string values under key
// paths such as "Software\Brightvale\Quillmark\16.0\Position\Main Window",
// kept in one INI file ("<XDG config>/Brightvale/registry.ini") through
// QSettings. Reading never creates a key.
#include <QString>

#include <cstdint>

namespace qm {

// The INI file standing in for the current user's hive.
QString RegistryFileName();

// Answers true with the value when the key and value exist.
bool ReadRegistryString(const QString& aKeyPath, const QString& aValueName, QString& aText);
// Creates the key and its parents as needed; false when nothing could be written.
bool WriteRegistryString(const QString& aKeyPath, const QString& aValueName, const QString& aText);
bool RegistryKeyExists(const QString& aKeyPath);
bool DeleteRegistryValue(const QString& aKeyPath, const QString& aValueName);

// Takes the next comma-separated integer of aText. Without a comma the token is
// the whole text and the text stays as it is (so a later call reads it again);
// a leading comma gives an empty token and also leaves the text. False, with
// aValue unchanged, when the token is empty or no integer.
bool ExtractIntegerToken(QString& aText, int32_t& aValue);

}  // namespace qm
