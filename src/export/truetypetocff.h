#pragma once
// The CFF font entry of a static PostScript export, filled from the prepared
// export copy: names, version, weight, italic angle, underline, box, font
// matrix and pitch in the Top DICT, widths, blue zones and stems in the
// Private DICT, and the glyph names. The table writes the charstrings from
// the copy's outlines at the export master. A CID-keyed source, or a font
// with more glyph names than the string ids can address, gets a CID-keyed
// entry.
#include <QStringList>

#include <cstdint>

#include "fontdata/fontdata.records.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TCFFFontEntry;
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

  // A font whose glyph names need more custom strings than this is written
  // CID-keyed: what readers take after the 391 standard strings
  // (ots-sanitize refuses a String INDEX of 64,609 or more).
  static constexpr int32_t kMaxCustomStrings = 65000 - 391 - 1;

  void Convert();
  // What the entry cut or wrote otherwise than the document says, for the
  // export's messages.
  const QStringList& Warnings() const { return fWarnings; }
  // The custom strings a name-keyed table of these glyph names needs.
  static int32_t CustomStringsNeeded(const QStringList& aNames);

 private:
  // A CID-keyed source stays CID-keyed: its ROS, font DICTs and CIDs.
  void KeyByCIDs(TCFFFontEntry& aEntry) const;
  // Too many names for a name-keyed table: CID-keyed, CID = glyph index.
  void KeyByGlyphIndex(TCFFFontEntry& aEntry);
  TVarInstance& DefaultInstance() const;

  TFontContainer& fFontContainer;
  TCalculatedProperties fCalculatedProperties;
  TTableCFF& fCFFTable;
  TFontMaster& fLayer;
  QStringList fWarnings;
};

}  // namespace qm
