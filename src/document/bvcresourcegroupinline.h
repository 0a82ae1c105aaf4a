#pragma once
// A group of named files carried inside the program's stored data, so that
// it needs no separate data files for them (the code-page lists, the new-font
// templates). A caller asks for one file by name and gets its bytes.
//
// Group data (little-endian): a 16-bit entry count; per entry the name and
// the source (each a 16-bit length and 8-bit characters), the position of the
// file's bytes from the start of the group data and its size (32 bits each);
// then the files' bytes. Stored form: a banner length byte and the banner,
// then, unless the group is empty, the group data as CompressMemoryStream packs it.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EResourceGroupError, Exception)

class TbvcResourceGroup {
 public:
  TMemoryStream MemoryStream;  // the unpacked group data
  std::function<void()> OnChange;

  void Changed() {
    if (OnChange) OnChange();
  }

  struct TEntry {
    QString Name;
    QString Source;
    QByteArray Data;
  };
  // Group data holding the entries in order.
  static QByteArray Build(const std::vector<TEntry>& aEntries);
};

class TbvcResourceGroupInline : public TObjectEx {
  QM_OBJECTEX(TbvcResourceGroupInline, EResourceGroupError)

 public:
  // The banner, and the word in it that marks data the reader accepts.
  static constexpr const char* cBanner = "TbvcResourceGroupInline 1.0 Brightvale resource group";
  static constexpr const char* cMarker = "Brightvale";

  explicit TbvcResourceGroupInline(const QString& aName = QString());
  ~TbvcResourceGroupInline() override;
  TbvcResourceGroupInline(const TbvcResourceGroupInline&) = delete;
  TbvcResourceGroupInline& operator=(const TbvcResourceGroupInline&) = delete;

  const QString& Name() const { return fName; }
  TbvcResourceGroup& Resource() {
    Unpack();
    return fbvcResourceGroup;
  }
  // Appends the whole data of aValue's group to this group's data.
  void SetResource(TbvcResourceGroup& aValue);

  // Reads the stored form. Data without the banner's marker, or that does not
  // unpack, is not accepted: the group then holds the text "Corrupt resource
  // data." and every request fails as not found.
  void ReadData(TStream& aStream);
  void ReadData(const char* aData, int64_t aSize);
  void WriteData(TStream& aStream);
  // Reads the stored form from aFileName only when the group's data is first
  // asked for, so that a session that never asks holds none of it; a file
  // that cannot be read then leaves the group empty. Two threads asking
  // first at once unpack it once.
  void ReadFileOnFirstUse(const QString& aFileName);

  // Empties aResourceStream and copies into it the first file whose name
  // equals aResourceName without regard to ASCII case; the stream is left
  // after the bytes. Raises "Resource <name> not found." otherwise.
  void SaveResourceToStream(const QString& aResourceName, TStream& aResourceStream);

 protected:
  virtual void ResourceChanged() {}

 private:
  // Reads the pending file, if any, under the lock.
  void Unpack();
  void ReadStoredForm(TStream& aStream);

  QString fName;
  TbvcResourceGroup fbvcResourceGroup;
  std::mutex fPendingLock;
  std::atomic<bool> fPending{false};
  QString fPendingFile;
};

// The code-page tables of the reference data module.
extern TbvcResourceGroupInline* CodePageResources;

}  // namespace qm
