// fontinfo.plist: each known key read by its reader into the document's
// names, metrics, OS/2, hhea, vhea, head and gasp values and hinting values.
#include "document/fontcontainer.h"
#include "document/gaspranges.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "formats/ufo/ufoimporter.h"
#include "metrics/alignmentmetrics.font.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Gathers one dict of the gasp range array. ReadPair holds the two values in fields because the
// keys may come in either order, and EndDict hands them on together once the dict is complete.
// Keys other than these two are passed over.
class TDictGaspRangeRecords : public TBaseDict {
 public:
  explicit TDictGaspRangeRecords(TUFOImporter* aImporter) : fImporter(aImporter) {}

 protected:
  void ReadPair(const QDomElement& aKey, const QDomElement& aValue) override {
    const QString key = aKey.text();
    if (key == QLatin1String("rangeMaxPPEM"))
      fRangeMaxPPEM = int32_t(CheckRange(ReadInteger(aValue, true), 0, 65535));
    else if (key == QLatin1String("rangeGaspBehavior"))
      fRangeGaspBehavior = int32_t(ReadBitMask(aValue));
  }
  // Runs whether or not both keys were seen, so a dict with only rangeMaxPPEM 8 adds a range of 8
  // with behavior 0.
  void EndDict() override { fImporter->FontContainer()->GaspRanges().AddGaspRange(fRangeMaxPPEM, fRangeGaspBehavior); }

 private:
  TUFOImporter* fImporter;
  int32_t fRangeGaspBehavior = 0;
  int32_t fRangeMaxPPEM = 0;
};

// Gathers one dict of the name record array in the same way: fields first, then a single decision
// in EndDict, since the platform and language that decide whether a record is kept may come after
// its string.
class TDictNameRecords : public TBaseDict {
 public:
  explicit TDictNameRecords(TUFOImporter* aImporter) : fImporter(aImporter) {}

 protected:
  void ReadPair(const QDomElement& aKey, const QDomElement& aValue) override {
    const QString key = aKey.text();
    if (key == QLatin1String("nameID"))
      fNameID = ReadInteger(aValue, false);
    else if (key == QLatin1String("platformID"))
      fPlatformID = ReadInteger(aValue, false);
    else if (key == QLatin1String("encodingID"))
      fEncodingID = ReadInteger(aValue, false);
    else if (key == QLatin1String("languageID"))
      fLanguageID = ReadInteger(aValue, false);
    else if (key == QLatin1String("string"))
      fString = ReadString(aValue);
  }
  // Windows records of every language; of other platforms only US English
  // ones, which name the default language.
  void EndDict() override {
    // A platformID of 3 passes with whatever language it carries, so 3 with 1031 (German) is
    // added. Other platforms must match DefaultNameLanguage exactly. A dict without platformID
    // keeps 0 and so has to pass the language test too.
    if (fPlatformID == 3 || fLanguageID == DefaultNameLanguage)
      fImporter->AddNameRecord(fNameID, fLanguageID, fString);
  }

 private:
  TUFOImporter* fImporter;
  int32_t fNameID = 0, fPlatformID = 0, fEncodingID = 0, fLanguageID = 0;
  QString fString;
};

}  // namespace

// Takes one key and its value element and stores the result at once. Font-wide values go to the
// global metrics, style names and classes to the default instance, and measures to the master's
// metrics. Values that are not placed in the document here stay in members of the importer, such
// as the version parts, the general ascender and descender, and the blue and stem lists. No case
// relies on another key having been read before it.
void TUFOImporter::ReadFontInfoPair(const QDomElement& aKey, const QDomElement& aValue) {
  using K = TKeyFontInfo;
  const K key = FontInfoKeyByName(aKey.text());
  // Marks the key as present before its value is read, so a key given with the value 0 can be told
  // from one left out. This happens ahead of the switch, so the set needs room for whatever
  // ordinal FontInfoKeyByName gives an unknown name.
  fProcessedKeys.set(size_t(Ord(key)));
  TGlobalMetrics& g = *fGlobalMetrics;
  TVariationMetrics& m = *fMetrics;
  TMetricsExtended& mx = *fMetricsEx;
  TVarInstance& instance = fFontContainer->GetDefaultVarInstance();
  const auto str = [&] { return ReadString(aValue); };
  // Free texts come back whole, a final line end too, as ufoLib2 reads them.
  const auto text = [&] {
    // The result is dropped because the raw element text is what keeps the final line end. The
    // call still puts the element through the same reading as the other strings, errors included.
    ReadString(aValue);
    return aValue.text();
  };
  const auto rounded = [&] { return ReadIntOrReal(aValue, true); };
  // Turns a list of bit numbers into a 16-bit mask: the list 0, 3 gives 1 + 8 = 9. Bits 0 to 15
  // all lie in the first word, but the array has four because ReadBitSet also serves lists of up
  // to 128 bits.
  const auto bits16 = [&] {
    uint32_t words[4];
    ReadBitSet(aValue, 0, 15, words);
    return int32_t(words[0]);
  };
  switch (key) {
    // Both keys set the same default name, so when a file has both, the one read last stays. The
    // two style name keys below share their target in the same way.
    case K::kfi_familyName:
    case K::kfi_openTypeNamePreferredFamilyName:
      g.fFontName.SetDefaultName(str());
      break;
    case K::kfi_styleName:
    case K::kfi_openTypeNamePreferredSubfamilyName:
      instance.StyleName.SetDefaultName(str());
      break;
    case K::kfi_styleMapFamilyName:
      instance.NameFontFamily.SetDefaultName(str());
      break;
    case K::kfi_styleMapStyleName: {
      const QString value = str();
      static const char* const kStyles[][2] = {
          {"regular", "Regular"}, {"italic", "Italic"}, {"bold", "Bold"}, {"bold italic", "Bold Italic"}};
      // The match is exact and case-sensitive: "bold italic" sets "Bold Italic", while "Bold"
      // matches nothing and leaves the subfamily name as it was. The value as read is kept in
      // fStyleMapStyle either way.
      for (const auto& style : kStyles)
        if (value == QLatin1String(style[0])) instance.NameFontSubfamily.SetDefaultName(QLatin1String(style[1]));
      fStyleMapStyle = value;
      break;
    }
    case K::kfi_versionMajor:
      fVersionMajor = ReadInteger(aValue, false);
      break;
    case K::kfi_versionMinor:
      fVersionMinor = ReadInteger(aValue, false);
      break;
    case K::kfi_copyright:
      g.fNameCopyright.SetDefaultName(text());
      break;
    case K::kfi_trademark:
      g.fNameTrademark.SetDefaultName(text());
      break;
    case K::kfi_unitsPerEm:
      // An em outside the head table's range gives no font that opens.
      g.fUnitsPerEm = int32_t(CheckRange(ReadIntOrReal(aValue, false), 16, 16384));
      break;
    // The general descender, like the ascender below, is held in a member, apart from the hhea and
    // OS/2 typo values, which have keys of their own and go straight into the metrics.
    case K::kfi_descender:
      fDescender = rounded();
      break;
    case K::kfi_xHeight:
      m.xHeight = rounded();
      break;
    case K::kfi_capHeight:
      m.CapHeight = rounded();
      break;
    case K::kfi_ascender:
      fAscender = rounded();
      break;
    case K::kfi_italicAngle:
      // The angle keeps its fraction, as UFO builds write post and hhea from it.
      if (aValue.tagName() != QLatin1String("integer") && aValue.tagName() != QLatin1String("real"))
        RaiseElementError("Expecting an integer or real: %1 - %2", aValue);
      mx.ItalicAngle = ReadNumber(aValue);
      break;
    case K::kfi_note:
      fMaster->SetNote(str());
      break;
    case K::kfi_openTypeGaspRangeRecords:
      ReadDictArray(aValue, [this] { return std::make_unique<TDictGaspRangeRecords>(this); });
      // Must follow ReadDictArray, as the ranges are added while the array is read and the metrics
      // are updated from the finished set.
      fFontContainer->GaspRanges().UpdateMetrics(m);
      break;
    case K::kfi_openTypeHeadCreated: {
      const int64_t date = DateTimeToLongDateTime(ReadDate(aValue));
      // The one date serves as both creation and modification time, since fontinfo.plist has a key
      // for the first alone.
      g.fCreated = date;
      g.fModified = date;
      break;
    }
    case K::kfi_openTypeHeadLowestRecPPEM:
      g.fLowestRecPPEM = ReadIntOrReal(aValue, false);
      break;
    case K::kfi_openTypeHeadFlags:
      g.fFlags = bits16();
      break;
    case K::kfi_openTypeHheaAscender:
      mx.Ascender = rounded();
      break;
    case K::kfi_openTypeHheaDescender:
      mx.Descender = rounded();
      break;
    case K::kfi_openTypeHheaLineGap:
      mx.LineGap = rounded();
      break;
    case K::kfi_openTypeHheaCaretSlopeRise:
      m.CaretSlopeRise = ReadInteger(aValue, true);
      break;
    case K::kfi_openTypeHheaCaretSlopeRun:
      m.CaretSlopeRun = ReadInteger(aValue, true);
      break;
    case K::kfi_openTypeHheaCaretOffset:
      m.CaretOffset = rounded();
      break;
    case K::kfi_openTypeNameDesigner:
      g.fNameDesigner.SetDefaultName(str());
      break;
    case K::kfi_openTypeNameDesignerURL:
      g.fNameDesignerURL.SetDefaultName(str());
      break;
    case K::kfi_openTypeNameManufacturer:
      g.fNameVendor.SetDefaultName(str());
      break;
    case K::kfi_openTypeNameManufacturerURL:
      g.fNameVendorURL.SetDefaultName(str());
      break;
    case K::kfi_openTypeNameLicense:
      g.fNameLicense.SetDefaultName(text());
      break;
    case K::kfi_openTypeNameLicenseURL:
      g.fNameLicenseURL.SetDefaultName(str());
      break;
    case K::kfi_openTypeNameVersion:
      instance.NameVersion.SetDefaultName(str());
      break;
    case K::kfi_openTypeNameUniqueID:
      instance.NameUniqueFontID.SetDefaultName(str());
      break;
    case K::kfi_openTypeNameDescription:
      g.fNameDescription.SetDefaultName(text());
      break;
    case K::kfi_openTypeNameCompatibleFullName:
      instance.NameCompatibleFull.SetDefaultName(str());
      break;
    case K::kfi_openTypeNameSampleText:
      g.fNameSample.SetDefaultName(text());
      break;
    case K::kfi_openTypeNameWWSFamilyName:
      instance.NameWWSFamily.SetDefaultName(str());
      break;
    case K::kfi_openTypeNameWWSSubfamilyName:
      instance.NameWWSSubfamily.SetDefaultName(str());
      break;
    case K::kfi_openTypeNameRecords:
      ReadDictArray(aValue, [this] { return std::make_unique<TDictNameRecords>(this); });
      break;
    case K::kfi_openTypeOS2WidthClass:
      instance.WidthClass = int32_t(CheckRange(ReadInteger(aValue, true), 1, 9));
      break;
    case K::kfi_openTypeOS2WeightClass:
      instance.WeightClass = int32_t(CheckRange(ReadInteger(aValue, true), 1, 1000));
      break;
    case K::kfi_openTypeOS2Selection:
      instance.Selection = bits16();
      break;
    case K::kfi_openTypeOS2VendorID: {
      // Cuts to four characters, pads, then cuts again, so the result has exactly four: "AB"
      // becomes "AB" and two spaces, "ABCDE" becomes "ABCD", and an empty string becomes four
      // spaces.
      const QString vendor = (str().left(4) + QStringLiteral("    ")).left(4);
      TTag tag;
      // A tag holds single bytes, so each UTF-16 unit outside ASCII is replaced by a question
      // mark, which keeps the length at four.
      for (const QChar c : vendor) tag.Append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
      g.fVendID = tag;
      break;
    }
    case K::kfi_openTypeOS2Panose: {
      QVector<int32_t> values;
      ReadIntegerList(aValue, values, 10);
      // The pointers stand in the order of the ten PANOSE digits, which is the order of the list
      // in the file. Moving one would put digits in the wrong fields. The loop below indexes ten
      // values, so the count given to ReadIntegerList has to match.
      uint8_t* fields[] = {&instance.Panose.FamilyType, &instance.Panose.SerifStyle,     &instance.Panose.Weight,
                           &instance.Panose.Proportion, &instance.Panose.Contrast,       &instance.Panose.StrokeVariation,
                           &instance.Panose.ArmStyle,   &instance.Panose.Letterform,     &instance.Panose.Midline,
                           &instance.Panose.XHeight};
      for (int i = 0; i < 10; ++i) *fields[i] = uint8_t(values[i] & 0xFF);
      break;
    }
    case K::kfi_openTypeOS2FamilyClass: {
      QVector<int32_t> values;
      ReadIntegerList(aValue, values, 2);
      // The class goes in the high byte and the subclass in the low one: 8 and 2 give 8 * 256 + 2
      // = 2050.
      instance.FamilyClass = values[0] * 256 + values[1];
      break;
    }
    case K::kfi_openTypeOS2UnicodeRanges: {
      uint32_t words[4];
      // Each word takes 32 bits in turn, so bit 33 ends up as bit 1 of the second word,
      // fUnicodeRange2.
      ReadBitSet(aValue, 0, 127, words);
      g.fUnicodeRange1 = words[0];
      g.fUnicodeRange2 = words[1];
      g.fUnicodeRange3 = words[2];
      g.fUnicodeRange4 = words[3];
      break;
    }
    case K::kfi_openTypeOS2CodePageRanges: {
      uint32_t words[4];
      // With 63 as the highest bit, the list fits in the first two words, and the other two are
      // not used.
      ReadBitSet(aValue, 0, 63, words);
      g.fCodePageRange1 = words[0];
      g.fCodePageRange2 = words[1];
      break;
    }
    case K::kfi_openTypeOS2TypoAscender:
      m.TypoAscender = rounded();
      break;
    case K::kfi_openTypeOS2TypoDescender:
      m.TypoDescender = rounded();
      break;
    case K::kfi_openTypeOS2TypoLineGap:
      m.TypoLineGap = rounded();
      break;
    case K::kfi_openTypeOS2WinAscent:
      m.WinAscent = rounded();
      break;
    case K::kfi_openTypeOS2WinDescent:
      // The file gives this as a positive distance below the baseline, while the metrics hold it
      // as a negative one: 250 is stored as -250. Code that uses m.WinDescent has to expect that
      // sign.
      m.WinDescent = -rounded();
      break;
    case K::kfi_openTypeOS2Type:
      g.fFontEmbedding = bits16();
      break;
    case K::kfi_openTypeOS2SubscriptXSize:
      m.SubscriptXSize = rounded();
      break;
    case K::kfi_openTypeOS2SubscriptYSize:
      m.SubscriptYSize = rounded();
      break;
    case K::kfi_openTypeOS2SubscriptXOffset:
      m.SubscriptXOffset = rounded();
      break;
    case K::kfi_openTypeOS2SubscriptYOffset:
      m.SubscriptYOffset = rounded();
      break;
    case K::kfi_openTypeOS2SuperscriptXSize:
      m.SuperscriptXSize = rounded();
      break;
    case K::kfi_openTypeOS2SuperscriptYSize:
      m.SuperscriptYSize = rounded();
      break;
    case K::kfi_openTypeOS2SuperscriptXOffset:
      m.SuperscriptXOffset = rounded();
      break;
    case K::kfi_openTypeOS2SuperscriptYOffset:
      m.SuperscriptYOffset = rounded();
      break;
    case K::kfi_openTypeOS2StrikeoutSize:
      m.StrikeoutSize = rounded();
      break;
    case K::kfi_openTypeOS2StrikeoutPosition:
      m.StrikeoutPosition = rounded();
      break;
    case K::kfi_openTypeVheaVertTypoAscender:
      m.VertTypoAscender = rounded();
      break;
    case K::kfi_openTypeVheaVertTypoDescender:
      m.VertTypoDescender = rounded();
      break;
    case K::kfi_openTypeVheaVertTypoLineGap:
      m.VertTypoLineGap = rounded();
      break;
    // The vertical caret is read and checked like the horizontal one, and
    // lands where the horizontal one does, in the master's metrics.
    case K::kfi_openTypeVheaCaretSlopeRise:
      // The value is stored twice, in the importer's member and in the metrics. A change to one
      // has to be made to the other, here and for the run below.
      fVheaCaretSlopeRise = ReadInteger(aValue, true);
      m.VertCaretSlopeRise = fVheaCaretSlopeRise;
      break;
    case K::kfi_openTypeVheaCaretSlopeRun:
      fVheaCaretSlopeRun = ReadInteger(aValue, true);
      m.VertCaretSlopeRun = fVheaCaretSlopeRun;
      break;
    case K::kfi_openTypeVheaCaretOffset:
      m.VertCaretOffset = rounded();
      break;
    case K::kfi_postscriptFontName:
      instance.NamePostScript.SetDefaultName(str());
      break;
    case K::kfi_postscriptFullName:
      instance.NameFullFontName.SetDefaultName(str());
      break;
    case K::kfi_postscriptUnderlineThickness:
      m.UnderlineThickness = rounded();
      break;
    case K::kfi_postscriptUnderlinePosition:
      m.UnderlinePosition = rounded();
      break;
    // The two blue lists come as separate keys, so each is kept as read in its own member. The
    // stem lists below are kept likewise, but through ReadNumberArray rather than ReadIntArray.
    case K::kfi_postscriptBlueValues:
      fBlueValues = ReadIntArray(aValue);
      break;
    case K::kfi_postscriptOtherBlues:
      fOtherBlues = ReadIntArray(aValue);
      break;
    case K::kfi_postscriptStemSnapH:
      fStemSnapH = ReadNumberArray(aValue);
      break;
    case K::kfi_postscriptStemSnapV:
      fStemSnapV = ReadNumberArray(aValue);
      break;
    case K::kfi_postscriptBlueFuzz:
      fFontContainer->AlignmentMetrics().BlueFuzz = rounded();
      break;
    case K::kfi_postscriptBlueShift:
      fFontContainer->AlignmentMetrics().BlueShift = rounded();
      break;
    case K::kfi_postscriptBlueScale:
      // Unlike the fuzz and shift above, this is a small fraction such as 0.039625, which rounding
      // would turn into 0.
      fFontContainer->AlignmentMetrics().BlueScale = ReadNumber(aValue);
      break;
    // Names without a case are skipped with no error, though they have already been marked in
    // fProcessedKeys.
    default:
      break;
  }
}

}  // namespace qm
