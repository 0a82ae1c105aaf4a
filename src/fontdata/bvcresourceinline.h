#pragma once
// A blob of data carried inside the program and offered as a memory stream.
// Its stored form is a length byte, an identification header naming the
// component and the maker, then the blob byte for byte.
#include <QByteArray>
#include <QString>

#include <functional>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EResourceError, Exception)

class TbvcResource {
 public:
  TMemoryStream MemoryStream;
  std::function<void()> OnChange;

  void Changed() {
    if (OnChange) OnChange();
  }
};

class TbvcResourceInline : public TObjectEx {
  QM_OBJECTEX(TbvcResourceInline, EResourceError)

 public:
  static constexpr int cHeaderLength = 63;

  explicit TbvcResourceInline(const QString& aName = QString());
  ~TbvcResourceInline() override = default;
  TbvcResourceInline(const TbvcResourceInline&) = delete;
  TbvcResourceInline& operator=(const TbvcResourceInline&) = delete;

  const QString& Name() const { return fName; }
  TbvcResource& Resource() { return fResource; }
  // The held stream, positioned at 0 by ReadData.
  TMemoryStream& Stream() { return fResource.MemoryStream; }
  // Copies the given resource's whole stream onto the held stream, at its
  // current position.
  void SetResource(TbvcResource& aResource);

  // Reads the stored form. Stored data that is empty, shorter than its
  // header or without the maker's name raises EResourceError: a corrupt
  // built-in list must never be parsed as data.
  void ReadData(TStream& aStream);
  void ReadData(const char* aData, int aSize);
  // The header (length byte 63 and 63 characters), then the whole blob.
  void WriteData(TStream& aStream);

 protected:
  // Called through the held resource's OnChange; nothing here.
  virtual void Changed() {}

 private:
  QString fName;
  TbvcResource fResource;
};

}  // namespace qm
