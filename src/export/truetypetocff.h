#pragma once
// The CFF font entry of a static PostScript export, filled from the prepared
// export copy: names, version, weight, italic angle, underline, box, font
// matrix and pitch in the Top DICT, widths, blue zones and stems in the
// Private DICT, and the glyph names. The table writes the charstrings from
// the copy's outlines at the export master.
#include "fontdata/fontdata.records.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TFontContainer;
class TFontMaster;
class TTableCFF;
class TVarInstance;

class TTrueTypeToCFFConverter : public TObjectEx {
  QM_OBJECTEX(TTrueTypeToCFFConverter, Exception)

 public:
  // The longest full name a CFF font entry keeps.
  static constexpr int kMaxFullNameLength = 26;

  TTrueTypeToCFFConverter(TFontContainer& aFontContainer, TFontMaster& aLayer,
                          const TCalculatedProperties& aCalculatedProperties, TTableCFF& aCFFTable);

  void Convert();

 private:
  TVarInstance& DefaultInstance() const;

  TFontContainer& fFontContainer;
  TCalculatedProperties fCalculatedProperties;
  TTableCFF& fCFFTable;
  TFontMaster& fLayer;
};

}  // namespace qm
