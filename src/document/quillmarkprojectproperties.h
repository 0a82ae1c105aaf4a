#pragma once
// The font-name record of older projects (their PROP block and the font-name
// section of older FONT blocks): read into the document's name lists, never
// written.
#include "fontdata/namedatatypes.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TGlobalMetrics;
class TStream;
class TVarInstance;

QM_DECLARE_EXCEPTION(EFontNaming, Exception)

class TFontNaming : public TObjectEx {
  QM_OBJECTEX(TFontNaming, EFontNaming)

 public:
  // Int32 version; from 3 a name-info list, from 4 a skipped byte; then 3
  // texts (version 1), 19 more (2) and 3 more (7), each the default name of
  // its list; custom records of language 1033 win over them.
  void LoadFromStream(TStream& aStream, TGlobalMetrics& aGlobalMetrics, TVarInstance& aVarInstance);
  // Every record of the name ID into the list, in record order.
  void FillFromCustom(TSingleNameList& aSingleNameList, int32_t aNameID) const;
  const TNameInfoList& NameInfoList() const { return fNameInfoList; }

 private:
  TNameInfoList fNameInfoList;
};

}  // namespace qm
