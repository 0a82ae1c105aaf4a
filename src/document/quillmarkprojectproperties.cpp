#include "document/quillmarkprojectproperties.h"

#include <array>
#include <utility>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "variations/variations.instances.h"

namespace qm {

namespace {

// The lists of the record's texts in stream order, each with its name ID.
std::array<std::pair<TSingleNameList*, int32_t>, 25> TextTargets(TGlobalMetrics& m, TVarInstance& i) {
  return {{{&i.NameFullFontName, 4},
           {&i.NameFontFamily, 1},
           {&m.fNameCopyright, 0},
           {&i.NameFontSubfamily, 2},
           {&m.fFontName, 16},
           {&i.StyleName, 17},
           {&i.NameWWSFamily, 21},
           {&i.NameWWSSubfamily, 22},
           {&i.NameVersion, 5},
           {&i.NameUniqueFontID, 3},
           {&i.NamePostScript, 6},
           {&i.NamePostScriptCIDFindfontName, 20},
           {&i.NameCompatibleFull, 18},
           {&m.fNameSample, 19},
           {&m.fNameTrademark, 7},
           {&m.fNameLicense, 13},
           {&m.fNameLicenseURL, 14},
           {&m.fNameVendor, 8},
           {&m.fNameVendorURL, 11},
           {&m.fNameDesigner, 9},
           {&m.fNameDesignerURL, 12},
           {&m.fNameDescription, 10},
           {&m.fNamePaletteBackgroundLight, 23},
           {&m.fNamePaletteBackgroundDark, 24},
           {&m.fNameVarPostScriptPrefix, 25}}};
}

}  // namespace

void TFontNaming::LoadFromStream(TStream& aStream, TGlobalMetrics& aGlobalMetrics, TVarInstance& aVarInstance) {
  const int32_t version = ReadInt32(aStream);
  fNameInfoList.Clear();
  if (version >= 3) {
    fNameInfoList.LoadFromStream(aStream);
    if (version <= 4) fNameInfoList.UpdateTagsToV5();
  }
  if (version >= 4) ReadBoolean(aStream);
  const auto targets = TextTargets(aGlobalMetrics, aVarInstance);
  const int texts = version >= 7 ? 25 : version >= 2 ? 22 : version >= 1 ? 3 : 0;
  for (int t = 0; t < texts; ++t) targets[size_t(t)].first->SetDefaultName(ReadUnicodeString(aStream));
  // Custom records for every ID but 15, in ascending order.
  std::array<TSingleNameList*, 26> byId{};
  for (const auto& [list, id] : targets) byId[size_t(id)] = list;
  for (int32_t id = 0; id <= 25; ++id)
    if (byId[size_t(id)]) FillFromCustom(*byId[size_t(id)], id);
}

void TFontNaming::FillFromCustom(TSingleNameList& aSingleNameList, int32_t aNameID) const {
  for (int i = 0; i < fNameInfoList.Count(); ++i) {
    const TNameInfo* info = fNameInfoList.Get(i);
    if (info->NameID == aNameID) aSingleNameList.ForceName(info->LanguageID, info->NameString);
  }
}

}  // namespace qm
