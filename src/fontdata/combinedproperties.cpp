/*
 * Folds the values of several items into one record per property, so that a caller can tell a
 * shared value from a mixed one. Each record starts at cpNone after Init, and its Add moves the
 * state towards cpMultiple, which it leaves only through Init. Simple values share AddCommon,
 * while names, tags and Panose data follow rules of their own. Composite records keep a state for
 * the whole beside the states of their members, so a member can stay shared when the whole is
 * mixed. The Equals methods read those states as well as the values, because a cleared value looks
 * like a real one.
 */
#include "fontdata/combinedproperties.h"

#include "fontdata/fontdata.geometry.h"
#include "fontdata/namedatatypes.h"
#include "fontdata/tagsettings.h"

namespace qm {

namespace {

using CP = TCombinedProperty;

// The first value is kept; a second one makes the state "same" or, when it
// differs, "multiple" with the value cleared; after that nothing changes.
template <class T, class Same>
void AddCommon(CP& aState, T& aStored, const T& aValue, Same aSame) {
  // Adding 5, 5 and 7 gives cpSingle with 5, cpSame with 5, then cpMultiple with 0. A further 5
  // changes nothing, since a mixed record no longer knows what it held.
  switch (aState) {
    case CP::cpNone:
      aState = CP::cpSingle;
      aStored = aValue;
      break;
    case CP::cpSingle:
    case CP::cpSame:
      aState = CP::cpSame;
      if (!aSame(aStored, aValue)) {
        aState = CP::cpMultiple;
        // Clearing gives all mixed records of a type the same value, so the Equals overloads that
        // compare state and value treat two mixed records as equal.
        aStored = T{};
      }
      break;
    case CP::cpMultiple:
      break;
  }
}

// For records without a value of their own: only the state follows the rule.
void AddState(CP& aState, bool aSame) {
  switch (aState) {
    // The first record has nothing to be compared with, so aSame is ignored here.
    case CP::cpNone: aState = CP::cpSingle; break;
    case CP::cpSingle:
    case CP::cpSame: aState = aSame ? CP::cpSame : CP::cpMultiple; break;
    case CP::cpMultiple: break;
  }
}

template <class T>
bool Exact(const T& a, const T& b) {
  return a == b;
}

void InitAxes(TAxesLocation& aAxes, int aCount) {
  // A negative count gives an empty location. Otherwise each axis starts at cpNone, whatever the
  // vector held before.
  aAxes.assign(static_cast<size_t>(std::max(aCount, 0)), TCombinedDouble{});
}

void AddAxis(TAxesLocation& aAxes, int aIndex, double aValue) {
  if (aIndex < 0) return;
  // Entries created on the way stay at cpNone: index 2 on an empty location gives three entries,
  // of which only the last has a value. An item that supplies no value for an axis therefore does
  // not make that axis mixed.
  if (aAxes.size() < static_cast<size_t>(aIndex) + 1) aAxes.resize(static_cast<size_t>(aIndex) + 1);
  aAxes[static_cast<size_t>(aIndex)].Add(aValue);
}

}  // namespace

// ---- simple values -----------------------------------------------------------

void TCombinedString::Init() { *this = TCombinedString{}; }
void TCombinedString::Add(const QString& aValue) { AddCommon(fCombined, fValue, aValue, Exact<QString>); }
bool TCombinedString::Equals(const QString& aValue) const { return HasCombinedValue(fCombined) && fValue == aValue; }
// The states must match too: a text seen once (cpSingle) differs from the same text seen twice
// (cpSame).
bool TCombinedString::Equals(const TCombinedString& aOther) const {
  return fCombined == aOther.fCombined && fValue == aOther.fValue;
}
bool TCombinedString::IgnoreUpdate(const QString& aValue) const {
  // A mixed field holds an empty text, so a blank edit means it was left alone. Any other text on
  // a mixed field fails Equals and counts as a change.
  if (fCombined == CP::cpMultiple && aValue.isEmpty()) return true;
  return Equals(aValue);
}

void TCombinedBoolean::Init() { *this = TCombinedBoolean{}; }
void TCombinedBoolean::Add(bool aValue) { AddCommon(fCombined, fValue, aValue, Exact<bool>); }
// The state has to be asked first, because false is also what an empty or mixed record stores.
bool TCombinedBoolean::Equals(bool aValue) const { return HasCombinedValue(fCombined) && fValue == aValue; }

void TCombinedInteger::Init() { *this = TCombinedInteger{}; }
void TCombinedInteger::Add(int32_t aValue) { AddCommon(fCombined, fValue, aValue, Exact<int32_t>); }
bool TCombinedInteger::Equals(int32_t aValue) const { return HasCombinedValue(fCombined) && fValue == aValue; }
bool TCombinedInteger::Equals(const TCombinedInteger& aOther) const {
  return fCombined == aOther.fCombined && fValue == aOther.fValue;
}

void TCombinedDouble::Init() { *this = TCombinedDouble{}; }
// NaN compares unequal to everything, itself included, so it mixes.
void TCombinedDouble::Add(double aValue) { AddCommon(fCombined, fValue, aValue, Exact<double>); }
bool TCombinedDouble::Equals(double aValue) const {
  return HasCombinedValue(fCombined) && SameValueStrict(fValue, aValue);
}

void TCombinedFixed::Init() { *this = TCombinedFixed{}; }
void TCombinedFixed::Add(const TFixedRec& aValue) {
  // Two records agree when their Value() results do; the lambda looks at nothing else in them.
  AddCommon(fCombined, fValue, aValue, [](const TFixedRec& a, const TFixedRec& b) { return a.Value() == b.Value(); });
}
bool TCombinedFixed::Equals(const TFixedRec& aValue) const {
  return HasCombinedValue(fCombined) && fValue.Value() == aValue.Value();
}

// ---- names and tags ----------------------------------------------------------

void TCombinedName::Init() { *this = TCombinedName{}; }

void TCombinedName::Add(const TSingleNameList& aName) {
  // Taken before the switch because the test below needs this name's count apart from the highest
  // count of the earlier names.
  const int nonDefault = aName.NonDefaultCount();
  switch (fCombined) {
    case CP::cpNone:
      fCombined = CP::cpSingle;
      fHasDefault = aName.ContainsDefault();
      fValue = aName.DefaultName();
      break;
    case CP::cpSingle:
    case CP::cpSame:
      fCombined = CP::cpSame;
      // Translations are not compared, so a name that has any (the one seen
      // before or the one added now) cannot be shown as shared.
      if (aName.ContainsDefault() != fHasDefault || aName.DefaultName() != fValue || fNonDefaultCount > 0 ||
          nonDefault > 0) {
        // Two identical names with one translation each still end here: the first gives cpSingle
        // and a count of 1, and the second then fails on the count.
        fCombined = CP::cpMultiple;
        fValue.clear();
      }
      break;
    case CP::cpMultiple:
      break;
  }
  // Updated after the switch, so that the test sees earlier names only. The maximum goes on
  // growing once the record is mixed.
  fNonDefaultCount = std::max(fNonDefaultCount, nonDefault);
}

bool TCombinedName::Equals(const QString& aValue) const { return HasCombinedValue(fCombined) && fValue == aValue; }

bool TCombinedName::IgnoreUpdate(const QString& aValue) const {
  if (fCombined == CP::cpMultiple && aValue.isEmpty()) return true;
  return Equals(aValue);
}

void TCombinedTag::Init() { *this = TCombinedTag{}; }

void TCombinedTag::Add(const TTagObject& aTag) {
  switch (fTag) {
    case CP::cpNone:
      fTag = CP::cpSingle;
      fTagType = aTag.TagType();
      fTagColor = aTag.TagColor();
      fTagIndex = aTag.TagIndex();
      break;
    case CP::cpSingle:
    case CP::cpSame:
      fTag = CP::cpSame;
      // Type, colour and index must all agree; two tags of one type with different colours are
      // mixed.
      if (aTag.TagType() != fTagType || aTag.TagColor() != fTagColor || aTag.TagIndex() != fTagIndex) {
        fTag = CP::cpMultiple;
        // Only the type is reset. The colour and index go on holding the first tag's values, so
        // read them only while fTag is cpSingle or cpSame.
        fTagType = TTagType::ttNone;
      }
      break;
    case CP::cpMultiple:
      break;
  }
}

// ---- composite values --------------------------------------------------------

void TCombinedPair::Init() { *this = TCombinedPair{}; }

void TCombinedPair::Add(int32_t aMain, int32_t aSub) {
  // The pair is judged as a whole and its members separately. After (1, 2) and (1, 3) the pair is
  // cpMultiple and so is fSub, but fMain is cpSame with 1.
  AddState(fCombined, Equals(aMain, aSub));
  fMain.Add(aMain);
  fSub.Add(aSub);
}

bool TCombinedPair::Equals(int32_t aMain, int32_t aSub) const {
  return HasCombinedValue(fCombined) && fMain.Equals(aMain) && fSub.Equals(aSub);
}

bool TCombinedPair::Equals(const TCombinedPair& aOther) const {
  return fCombined == CP::cpSame && fMain.Equals(aOther.fMain) && fSub.Equals(aOther.fSub);
}

void TCombinedPairStringInteger::Init() { *this = TCombinedPairStringInteger{}; }

void TCombinedPairStringInteger::Add(const QString& aText, int32_t aValue) {
  AddState(fCombined, Equals(aText, aValue));
  fValStr.Add(aText);
  fValInt.Add(aValue);
}

bool TCombinedPairStringInteger::Equals(const QString& aText, int32_t aValue) const {
  return HasCombinedValue(fCombined) && fValStr.Equals(aText) && fValInt.Equals(aValue);
}

// Goes by the text's own state, so it can hold while the pair is mixed: after ("n", 10) and ("n",
// 12) it is still true for "n".
bool TCombinedPairStringInteger::Equals(const QString& aText) const { return fValStr.Equals(aText); }

bool TCombinedPairStringInteger::Equals(const TCombinedPairStringInteger& aOther) const {
  return fCombined == aOther.fCombined && fValStr.Equals(aOther.fValStr) && fValInt.Equals(aOther.fValInt);
}

void TCombinedPanose::Init() { *this = TCombinedPanose{}; }

void TCombinedPanose::Add(const TPanose& aPanose) {
  // The whole goes straight to cpSame with the first value and never passes through cpSingle,
  // which is why Equals tests for cpSame alone. The ten members do pass through cpSingle.
  if (fCombined == CP::cpNone)
    fCombined = CP::cpSame;
  else if (fCombined == CP::cpSame && !Equals(aPanose))
    fCombined = CP::cpMultiple;
  // The members are added even when the whole is mixed, so each one that agrees over all items
  // keeps its value.
  fFamilyType.Add(aPanose.FamilyType);
  fSerifStyle.Add(aPanose.SerifStyle);
  fWeight.Add(aPanose.Weight);
  fProportion.Add(aPanose.Proportion);
  fContrast.Add(aPanose.Contrast);
  fStrokeVariation.Add(aPanose.StrokeVariation);
  fArmStyle.Add(aPanose.ArmStyle);
  fLetterform.Add(aPanose.Letterform);
  fMidline.Add(aPanose.Midline);
  fXHeight.Add(aPanose.XHeight);
}

bool TCombinedPanose::Equals(const TPanose& aPanose) const {
  return fCombined == CP::cpSame && fFamilyType.Equals(aPanose.FamilyType) &&
         fSerifStyle.Equals(aPanose.SerifStyle) && fWeight.Equals(aPanose.Weight) &&
         fProportion.Equals(aPanose.Proportion) && fContrast.Equals(aPanose.Contrast) &&
         fStrokeVariation.Equals(aPanose.StrokeVariation) && fArmStyle.Equals(aPanose.ArmStyle) &&
         fLetterform.Equals(aPanose.Letterform) && fMidline.Equals(aPanose.Midline) &&
         fXHeight.Equals(aPanose.XHeight);
}

// Members are compared with their states, so a record built from one item differs from one built
// from two equal items: their members are cpSingle and cpSame.
bool TCombinedPanose::Equals(const TCombinedPanose& aOther) const {
  return fCombined == aOther.fCombined && fFamilyType.Equals(aOther.fFamilyType) &&
         fSerifStyle.Equals(aOther.fSerifStyle) && fWeight.Equals(aOther.fWeight) &&
         fProportion.Equals(aOther.fProportion) && fContrast.Equals(aOther.fContrast) &&
         fStrokeVariation.Equals(aOther.fStrokeVariation) && fArmStyle.Equals(aOther.fArmStyle) &&
         fLetterform.Equals(aOther.fLetterform) && fMidline.Equals(aOther.fMidline) &&
         fXHeight.Equals(aOther.fXHeight);
}

// ---- property sets -----------------------------------------------------------

void TCombinedGlyphProperties::Init() { *this = TCombinedGlyphProperties{}; }

void TCombinedGlyphProperties::AddOTType(TGlyphOpenTypeType aClass) {
  // Like the Panose state, this one skips cpSingle. After mixing, the type is gotUnassigned, which
  // can also be a real shared value, so only fCombinedOTType tells the two apart.
  if (fCombinedOTType == CP::cpNone) {
    fCombinedOTType = CP::cpSame;
    fOTType = aClass;
  } else if (fCombinedOTType == CP::cpSame && fOTType != aClass) {
    fCombinedOTType = CP::cpMultiple;
    fOTType = TGlyphOpenTypeType::gotUnassigned;
  }
}

void TCombinedMasterProperties::Init(int aAxisCount) {
  *this = TCombinedMasterProperties{};
  // Must follow the reset, which empties the location.
  InitAxes(fAxesLocation, aAxisCount);
}

void TCombinedMasterProperties::AddAxisValue(int aIndex, double aValue) { AddAxis(fAxesLocation, aIndex, aValue); }

void TCombinedInstanceProperties::Init(int aAxisCount) {
  *this = TCombinedInstanceProperties{};
  // Sized after the reset for the same reason as in the master record.
  InitAxes(fAxesLocation, aAxisCount);
}

void TCombinedInstanceProperties::AddAxisValue(int aIndex, double aValue) {
  AddAxis(fAxesLocation, aIndex, aValue);
}

void TCombinedAxisProperties::Init() { *this = TCombinedAxisProperties{}; }

void TCombinedAxisValueProperties::Init() { *this = TCombinedAxisValueProperties{}; }

}  // namespace qm
