#pragma once
// Several named blobs carried inside the program, each kept compressed with
// zlib, copied out to a stream on request.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "foundation/utils.exceptions.h"

namespace qm {

class TStream;

QM_DECLARE_EXCEPTION(EResourceGroupError, Exception)

class TbvcResourceGroupInline : public TObjectEx {
  QM_OBJECTEX(TbvcResourceGroupInline, EResourceGroupError)

 public:
  explicit TbvcResourceGroupInline(const QString& aName = QString()) : fName(aName) {}

  const QString& Name() const { return fName; }
  // Keeps the blob under the name (replacing one of the same name).
  void AddResource(const QString& aResourceName, const QByteArray& aData);
  bool HasResource(const QString& aResourceName) const { return fBlobs.contains(aResourceName); }
  QStringList ResourceNames() const { return fBlobs.keys(); }
  int Count() const { return static_cast<int>(fBlobs.size()); }
  // Writes the blob to the stream at its position. An unknown name raises
  // "Resource <name> not found."; a blob that does not inflate raises too.
  void GetResource(const QString& aResourceName, TStream& aStream) const;

 private:
  QString fName;
  QMap<QString, QByteArray> fBlobs;  // zlib streams
};

// The code-page tables of the reference data module.
extern TbvcResourceGroupInline* CodePageResources;

}  // namespace qm
