#pragma once
// Binary and machine-wide values of the platform registry. The user's hive is
// the INI file of platform/registry.h; the machine's hive (where installed
// products leave their paths) is "<first XDG config dir>/Brightvale/registry.ini".
// Key paths may use "\" or "/"; reading never creates a key or a file.
#include <QByteArray>
#include <QString>

namespace qm::platform {

enum class TRegistryRoot { rrCurrentUser, rrLocalMachine };

QString RegistryFileName(TRegistryRoot aRoot);

bool ReadRegistryBinary(TRegistryRoot aRoot, const QString& aKeyPath, const QString& aValueName, QByteArray& aData);
bool WriteRegistryBinary(TRegistryRoot aRoot, const QString& aKeyPath, const QString& aValueName,
                         const QByteArray& aData);
bool ReadRegistryText(TRegistryRoot aRoot, const QString& aKeyPath, const QString& aValueName, QString& aText);

}  // namespace qm::platform
