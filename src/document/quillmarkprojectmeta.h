#pragma once
// The project's meta data: which program version created the project and
// which one saved it last, and when. Kept as ini text, stored as the META block.
#include <QString>

#include "document/utils.meminifileex.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TQuillmarkProjectMeta : public TObjectEx {
  QM_OBJECTEX(TQuillmarkProjectMeta, Exception)

 public:
  // Stamps the section "initial".
  TQuillmarkProjectMeta();

  // "metaversion" 1, "qmversion" the program's version, "saved" now in the
  // user's short date and long time format.
  void WriteStamp(const QString& aSection);
  static QString GetAppVersion();

  // The block's text replaces the whole meta data.
  void LoadFromStream(TStream& aStream);
  // Stamps "current", then writes the text.
  void SaveToStream(TStream& aStream);

  TMemIniFile& Data() { return fData; }

 private:
  TMemIniFile fData;
};

}  // namespace qm
