#pragma once
// Values gathered over several selected items (glyphs, masters, instances,
// axes, axis values): the value when all items agree, a blank when they
// differ. A panel initialises a record, adds every selected item's values,
// shows the result, and asks the record whether an edit changes anything
// before applying it to all items. Plain value records, copied freely.
#include <QString>

#include <cstdint>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/utils.colors.h"

namespace qm {

class TSingleNameList;
class TTagObject;

enum class TCombinedProperty : uint8_t { cpNone, cpSingle, cpSame, cpMultiple };

inline bool HasCombinedValue(TCombinedProperty aState) {
  return aState == TCombinedProperty::cpSingle || aState == TCombinedProperty::cpSame;
}

struct TCombinedString {
  TCombinedProperty fCombined = TCombinedProperty::cpNone;
  QString fValue;

  void Init();
  void Add(const QString& aValue);
  bool Equals(const QString& aValue) const;
  bool Equals(const TCombinedString& aOther) const;
  // True when the edit changes nothing: a mixed field left blank, or the same text.
  bool IgnoreUpdate(const QString& aValue) const;
};

struct TCombinedBoolean {
  TCombinedProperty fCombined = TCombinedProperty::cpNone;
  bool fValue = false;

  void Init();
  void Add(bool aValue);
  bool Equals(bool aValue) const;
};

struct TCombinedInteger {
  TCombinedProperty fCombined = TCombinedProperty::cpNone;
  int32_t fValue = 0;

  void Init();
  void Add(int32_t aValue);
  bool Equals(int32_t aValue) const;
  bool Equals(const TCombinedInteger& aOther) const;
};

struct TCombinedDouble {
  TCombinedProperty fCombined = TCombinedProperty::cpNone;
  double fValue = 0;

  void Init();
  // Exact comparison: values that only nearly agree are mixed.
  void Add(double aValue);
  // Within the strict tolerance.
  bool Equals(double aValue) const;
};

struct TCombinedFixed {
  TCombinedProperty fCombined = TCombinedProperty::cpNone;
  TFixedRec fValue;

  void Init();
  void Add(const TFixedRec& aValue);
  bool Equals(const TFixedRec& aValue) const;
};

// A localised name: its default-language text combines; a name with
// translations never combines as equal to another.
struct TCombinedName {
  TCombinedProperty fCombined = TCombinedProperty::cpNone;
  bool fHasDefault = false;
  QString fValue;
  int32_t fNonDefaultCount = 0;

  void Init();
  void Add(const TSingleNameList& aName);
  // Compares the default text only.
  bool Equals(const QString& aValue) const;
  bool IgnoreUpdate(const QString& aValue) const;
};

struct TCombinedTag {
  TCombinedProperty fTag = TCombinedProperty::cpNone;
  TTagType fTagType = TTagType::ttNone;
  TAlphaColor fTagColor = 0xFF000000;
  int32_t fTagIndex = -1;

  void Init();
  void Add(const TTagObject& aTag);
};

struct TCombinedPair {
  TCombinedProperty fCombined = TCombinedProperty::cpNone;
  TCombinedInteger fMain;
  TCombinedInteger fSub;

  void Init();
  void Add(int32_t aMain, int32_t aSub);
  bool Equals(int32_t aMain, int32_t aSub) const;
  // Needs this record's state to be cpSame; compares the members with the other's.
  bool Equals(const TCombinedPair& aOther) const;
};

struct TCombinedPairStringInteger {
  TCombinedProperty fCombined = TCombinedProperty::cpNone;
  TCombinedString fValStr;
  TCombinedInteger fValInt;

  void Init();
  void Add(const QString& aText, int32_t aValue);
  bool Equals(const QString& aText, int32_t aValue) const;
  // The text member only.
  bool Equals(const QString& aText) const;
  bool Equals(const TCombinedPairStringInteger& aOther) const;
};

struct TCombinedPanose {
  TCombinedProperty fCombined = TCombinedProperty::cpNone;
  TCombinedInteger fFamilyType;
  TCombinedInteger fSerifStyle;
  TCombinedInteger fWeight;
  TCombinedInteger fProportion;
  TCombinedInteger fContrast;
  TCombinedInteger fStrokeVariation;
  TCombinedInteger fArmStyle;
  TCombinedInteger fLetterform;
  TCombinedInteger fMidline;
  TCombinedInteger fXHeight;

  void Init();
  void Add(const TPanose& aPanose);
  bool Equals(const TPanose& aPanose) const;
  bool Equals(const TCombinedPanose& aOther) const;
};

using TAxesLocation = std::vector<TCombinedDouble>;

struct TCombinedGlyphProperties {
  TCombinedBoolean fInterpolated;
  TCombinedProperty fCombinedOTType = TCombinedProperty::cpNone;
  TGlyphOpenTypeType fOTType = TGlyphOpenTypeType::gotUnassigned;
  TCombinedTag fTagGlyph;
  TCombinedTag fTagLayer;
  TCombinedInteger fOTComp;
  TCombinedString fNote;
  TCombinedPairStringInteger fLSB, fRSB, fAW, fTSB, fBSB, fAH;

  void Init();
  void AddOTType(TGlyphOpenTypeType aClass);
  void AddTagGlyph(const TTagObject& aTag) { fTagGlyph.Add(aTag); }
  void AddTagLayer(const TTagObject& aTag) { fTagLayer.Add(aTag); }
};

struct TCombinedMasterProperties {
  TCombinedBoolean fInterpolated;
  TCombinedString fName;
  TCombinedBoolean fIncludeMetrics;
  TAxesLocation fAxesLocation;
  TCombinedInteger fTypoAscender, fTypoDescender, fTypoLineGap, fWinAscent, fWinDescent, fVertTypoAscender,
      fVertTypoDescender, fVertTypoLineGap, fCapHeight, fxHeight;
  TCombinedDouble fCaretSlope;
  TCombinedInteger fCaretOffset;
  TCombinedDouble fVertCaretSlope;
  TCombinedInteger fVertCaretOffset;
  TCombinedInteger fSubscriptXSize, fSubscriptYSize, fSubscriptXOffset, fSubscriptYOffset, fSuperscriptXSize,
      fSuperscriptYSize, fSuperscriptXOffset, fSuperscriptYOffset, fStrikeoutSize, fStrikeoutPosition,
      fUnderlineThickness, fUnderlinePosition;
  TCombinedInteger fGaspRange0, fGaspRange1, fGaspRange2, fGaspRange3, fGaspRange4, fGaspRange5, fGaspRange6,
      fGaspRange7, fGaspRange8, fGaspRange9;
  TCombinedInteger fAscender, fDescender, fLineGap;
  TCombinedDouble fItalicAngle;
  TCombinedString fNote;

  void Init(int aAxisCount);
  // Grows the location to aIndex + 1 entries when shorter; a negative index is ignored.
  void AddAxisValue(int aIndex, double aValue);
};

struct TCombinedInstanceProperties {
  TCombinedBoolean fInclude;
  TAxesLocation fAxesLocation;
  TCombinedName fName, fNamePostscript, fNameTypographicFamily, fNameTypographicSubfamily, fNameFontFamily,
      fNameFontSubfamily, fNameUniqueFontID, fNameFullFontName, fNameVersion, fNameWWSFamily,
      fNameWWSSubfamily, fNamePostScriptCIDFindfontName, fNameCompatibleFull;
  TCombinedInteger fWeightClass, fWidthClass;
  TCombinedPanose fPanose;
  TCombinedPair fFamilyClass;

  void Init(int aAxisCount);
  void AddAxisValue(int aIndex, double aValue);
};

struct TCombinedAxisProperties {
  TCombinedString fTag;
  TCombinedName fName;
  TCombinedInteger fOrdering;
  TCombinedBoolean fAxisUse, fAxisHidden, fAxisDiscrete;
  TCombinedString fAxisMappings;

  void Init();
};

struct TCombinedAxisValueProperties {
  TCombinedInteger fFormat;
  TCombinedName fName;
  TCombinedInteger fAxisIndex;
  TCombinedFixed fValueMin;
  TCombinedDouble fValueDefault;
  TCombinedFixed fValueMax;
  TCombinedDouble fValueLinked;
  TCombinedBoolean fElidable, fOlderSiblingFont;

  void Init();
};

}  // namespace qm
