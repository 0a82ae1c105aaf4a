// Edits: an edited field into one property change, the name editor and the steps the buttons run.
#include "panels/frames.fontproperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include <algorithm>

#include "document/codepagesunit.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/quillmarkproject.h"
#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/namedatatypes.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/utils.localzone.h"
#include "foundation/utils.numbers.h"
#include "uicommon/activeforminfo.h"
#include "panels/axislocation.h"
#include "uicommon/advanced.combobox.h"
#include "uicommon/combineddisplay.h"
#include "panels/frames.fontproperties.parts.h"
#include "panels/localizededitfrm.h"
#include "platform/widgets/messagedialog.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.stat.h"

namespace qm {

using namespace fontproperties;

namespace {

// A 16.16 field: "-INF" and "INF" (any case) at the limits, else its number,
// 0 when it is none.
TFixedRec FixedFromText(const QString& aText) {
  // Trimming comes first so that " inf " still matches. The two words set the limits through their
  // own calls and never pass through the number conversion.
  const QString text = aText.trimmed();
  TFixedRec value;
  if (text.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0)
    value.SetIsMin();
  else if (text.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0)
    value.SetIsMax();
  else
    DoubleToFixedRec(value, StrToFloatDefLocal(text, 0));
  return value;
}

// The whole trimmed text has to be an integer: "12" passes, while "", "-", "12a" and "1,000" fail.
// On failure aValue is 0, which is also a valid entry, so callers must go by the returned bool.
bool IntegerOf(const QLineEdit* aEdit, int64_t& aValue) {
  bool ok = false;
  aValue = aEdit->text().trimmed().toLongLong(&ok);
  return ok;
}

}  // namespace

// ---- edits

bool TFontPropertiesFrame::DetermineChangedFontData(const QWidget* aControl, TChangedFontData& aChangedFontData) {
  // Turns the control being edited into one change record without applying it to the font. The
  // result is true only if a branch below set FontProperty, which relies on Init resetting it to
  // ufpUndefined. An unknown control, or number text that a branch refuses, therefore ends as "no
  // change". A new field needs a branch here, or its edits are dropped silently.
  aChangedFontData.Init();
  if (aControl == nullptr) return false;
  // The location boxes know their own inner controls and fill in the record themselves. Both are
  // asked through the same call, so the property set here is what tells a master location from an
  // instance location.
  if (fMastersAxisLocationBox->DetermineChangedFontData(aControl, aChangedFontData)) {
    aChangedFontData.FontProperty = TUniversalFontProperty::ufpMasterLocation;
    return true;
  }
  if (fInstancesAxisLocationBox->DetermineChangedFontData(aControl, aChangedFontData)) {
    aChangedFontData.FontProperty = TUniversalFontProperty::ufpInstanceLocation;
    return true;
  }
  // Clears anything a location box may have written before it answered false, so the branches
  // below start from an empty record.
  aChangedFontData.Init();
  TChangedFontData& d = aChangedFontData;
  // Text has no invalid form here, so an emptied box still counts as a change and carries an empty
  // string.
  auto text = [&d](TUniversalFontProperty aProperty, const QString& aText) {
    d.FontProperty = aProperty;
    d.PropertyType = TFontPropertyType::fptText;
    d.ValueText = aText;
  };
  for (const TNameField& field : fNameFields)
    if (aControl == field.Edit) text(field.Property, field.Edit->text());
  for (const TInstanceNameField& field : fInstanceNameFields) {
    if (field.Edit != nullptr && aControl == field.Edit) text(field.Property, field.Edit->text());
    // A row may have no combo box, and the null test has to come before lineEdit() is called. In
    // an editable combo box the keyboard focus can lie in the inner line edit, so either widget
    // may arrive as aControl.
    if (field.Combo != nullptr && (aControl == field.Combo || aControl == field.Combo->lineEdit()))
      text(field.Property, field.Combo->currentText());
  }
  // A box whose text is not an integer leaves the record undefined, so a half-typed number never
  // reaches the font as 0.
  for (const TMetricField& field : fMetricFields) {
    int64_t value = 0;
    if (aControl == field.Box && IntegerOf(field.Box, value)) {
      d.FontProperty = field.Property;
      d.PropertyType = TFontPropertyType::fptInteger;
      d.ValueInteger = value;
    }
  }
  // The item position is the digit's value, while Index counts the digits from 1. Choosing item 5
  // in cbPanose[3] gives Index 4 and ValueInteger 5. The items must therefore stay in value order,
  // starting at 0.
  for (int digit = 0; digit < 10; ++digit)
    if (aControl == cbPanose[digit] && cbPanose[digit]->currentIndex() >= 0) {
      d.FontProperty = TUniversalFontProperty::ufpInstancePanoseField;
      d.PropertyType = TFontPropertyType::fptInteger;
      d.ValueInteger = cbPanose[digit]->currentIndex();
      d.Index = digit + 1;
    }
  if (aControl == edFontUnitsPerEm) {
    int64_t value = 0;
    if (IntegerOf(edFontUnitsPerEm, value)) {
      d.FontProperty = TUniversalFontProperty::ufpFontUnitsPerEm;
      d.PropertyType = TFontPropertyType::fptInteger;
      d.ValueInteger = value;
    }
  } else if (aControl == edFontRevisionMajor || aControl == edFontRevisionMinor) {
    // The two boxes form one value, so an edit in either reads both. If one of them holds no
    // integer, nothing is changed.
    int64_t major = 0, minor = 0;
    if (IntegerOf(edFontRevisionMajor, major) && IntegerOf(edFontRevisionMinor, minor)) {
      d.FontProperty = TUniversalFontProperty::ufpFontRevision;
      d.PropertyType = TFontPropertyType::fptFixed;
      // Clamped before the cast because the field is 16 bits wide: 40000 becomes 32767, where a
      // bare cast would wrap to -25536.
      d.ValueFixed.Major = static_cast<int16_t>(std::clamp<int64_t>(major, -32768, 32767));
      // A minor part outside 0 to 999 is replaced by 0 and not clamped, so 2 and 1200 are stored
      // as major 2 with minor 0.
      DecimalToFixedMinor(d.ValueFixed, minor < 0 || minor > 999 ? 0 : static_cast<int32_t>(minor));
    }
  } else if (aControl == dtFontCreatedDate || aControl == dtFontCreatedTime) {
    // Date and time share one count of seconds, so an edit in either box sends both. Sending only
    // the edited half would lose the other.
    d.FontProperty = TUniversalFontProperty::ufpFontCreated;
    d.PropertyType = TFontPropertyType::fptInteger;
    d.ValueInteger = ToLongDateTime(dtFontCreatedDate->date(), dtFontCreatedTime->time());
  } else if (aControl == dtFontModifiedDate || aControl == dtFontModifiedTime) {
    d.FontProperty = TUniversalFontProperty::ufpFontModified;
    d.PropertyType = TFontPropertyType::fptInteger;
    d.ValueInteger = ToLongDateTime(dtFontModifiedDate->date(), dtFontModifiedTime->time());
  } else if (aControl == cbFontEmbedding || aControl == cbFontEmbeddingBitmapOnly ||
             aControl == cbFontEmbeddingNoSubsetting) {
    if (cbFontEmbedding->currentIndex() >= 0) {
      d.FontProperty = TUniversalFontProperty::ufpFontEmbedding;
      d.PropertyType = TFontPropertyType::fptInteger;
      // The list and the two check boxes are packed into one value, so a click on any of them
      // sends the state of all three. The no-subsetting flag is passed before the bitmap-only
      // flag, and swapping them would still compile.
      d.ValueInteger = EmbeddingValue(cbFontEmbedding->currentIndex(), cbFontEmbeddingNoSubsetting->isChecked(),
                                      cbFontEmbeddingBitmapOnly->isChecked());
    }
  } else if (aControl == cbFontVendorID || aControl == cbFontVendorID->lineEdit()) {
    text(TUniversalFontProperty::ufpFontVendorID, cbFontVendorID->currentText());
  } else if (aControl == edAxisValueMin || aControl == edAxisValueMax) {
    // These two limits go out as fixed values because they accept the INF words, which
    // FixedFromText turns into the ends of the range.
    d.FontProperty = aControl == edAxisValueMin ? TUniversalFontProperty::ufpAxisValueMin
                                                : TUniversalFontProperty::ufpAxisValueMax;
    d.PropertyType = TFontPropertyType::fptFixed;
    // The cast is valid because aControl has just compared equal to one of the two line edits.
    d.ValueFixed = FixedFromText(static_cast<const QLineEdit*>(aControl)->text());
  } else if (aControl == edAxisValueDefault || aControl == edAxisValueLinked) {
    d.FontProperty = aControl == edAxisValueDefault ? TUniversalFontProperty::ufpAxisValueDefault
                                                    : TUniversalFontProperty::ufpAxisValueLinked;
    d.PropertyType = TFontPropertyType::fptFloat;
    // Text that is no number becomes 0 and still counts as a change, unlike the integer boxes,
    // which then report nothing.
    d.ValueDouble = StrToFloatDefLocal(static_cast<const QLineEdit*>(aControl)->text().trimmed(), 0);
  } else if (aControl == edInstancePanose) {
    TPanose panose;
    // The same text can stand for different digits depending on fDisplayAsHex, so it is read in
    // the notation the panel is showing. Text that does not parse gives no change.
    if (PanoseFromText(edInstancePanose->text(), fDisplayAsHex, panose)) {
      d.FontProperty = TUniversalFontProperty::ufpInstancePanose;
      d.PropertyType = TFontPropertyType::fptPanose;
      d.ValuePanose = panose;
    }
  } else if (aControl == cbFontFamilyClass || aControl == cbFontFamilySubclass) {
    if (cbFontFamilyClass->currentIndex() >= 0) {
      d.FontProperty = TUniversalFontProperty::ufpInstanceFamilyClassification;
      d.PropertyType = TFontPropertyType::fptRanges;
      // Class and subclass travel together in the first two places, with the others left at 0. The
      // class is its item position, whereas the subclass is looked up through SubclassOfItem.
      d.ValueRanges = {cbFontFamilyClass->currentIndex(),
                       SubclassOfItem(*cbFontFamilySubclass, cbFontFamilySubclass->currentIndex()), 0, 0};
    }
  } else if (aControl == cbAxisTag || aControl == cbAxisTag->lineEdit()) {
    text(TUniversalFontProperty::ufpAxisTag, cbAxisTag->currentText());
  } else if (aControl == edAxisName) {
    text(TUniversalFontProperty::ufpAxisName, edAxisName->text());
  } else if (aControl == edAxisMappings) {
    text(TUniversalFontProperty::ufpAxisMapping, edAxisMappings->text());
  } else if (aControl == edAxisOrdering) {
    int64_t value = 0;
    if (IntegerOf(edAxisOrdering, value)) {
      d.FontProperty = TUniversalFontProperty::ufpAxisOrdering;
      d.PropertyType = TFontPropertyType::fptInteger;
      d.ValueInteger = value;
    }
  } else if (aControl == edInstanceName) {
    text(TUniversalFontProperty::ufpInstanceName, edInstanceName->text());
  } else if (aControl == cbInstanceWeightClass || aControl == cbInstanceWeightClass->lineEdit()) {
    int64_t value = 0;
    // LeadingInteger is used here in place of IntegerOf, which would refuse any text with words
    // after the number.
    if (LeadingInteger(cbInstanceWeightClass->currentText(), value)) {
      d.FontProperty = TUniversalFontProperty::ufpInstanceWeightClass;
      d.PropertyType = TFontPropertyType::fptInteger;
      d.ValueInteger = value;
    }
  } else if (aControl == cbInstanceWidthClass) {
    if (cbInstanceWidthClass->currentIndex() >= 0) {
      d.FontProperty = TUniversalFontProperty::ufpInstanceWidthClass;
      d.PropertyType = TFontPropertyType::fptInteger;
      // The list starts at position 0 and the classes at 1, so the fifth item, at index 4, is
      // stored as 5.
      d.ValueInteger = cbInstanceWidthClass->currentIndex() + 1;
    }
  } else if (aControl == edAxisValueName) {
    text(TUniversalFontProperty::ufpAxisValueName, edAxisValueName->text());
  } else if (aControl == edDesignLanguages) {
    text(TUniversalFontProperty::ufpFontDesignLanguages, edDesignLanguages->text());
  } else if (aControl == edSupportedLanguages) {
    text(TUniversalFontProperty::ufpFontSupportedLanguages, edSupportedLanguages->text());
  } else if (aControl == edMasterName) {
    text(TUniversalFontProperty::ufpMasterName, edMasterName->text());
  } else if (aControl == edMasterItalicAngle || aControl == edMasterCaretSlope || aControl == edMasterVertCaretSlope) {
    double value = 0;
    // The three slope boxes share one parser, and the property alone tells them apart. If the
    // parser refuses the text, the record stays undefined.
    if (SlopeBoxValue(*static_cast<const QLineEdit*>(aControl), value)) {
      d.FontProperty = aControl == edMasterItalicAngle ? TUniversalFontProperty::ufpMasterItalicAngle
                       : aControl == edMasterCaretSlope ? TUniversalFontProperty::ufpMasterCaretSlope
                                                        : TUniversalFontProperty::ufpMasterVertCaretSlope;
      d.PropertyType = TFontPropertyType::fptFloat;
      d.ValueDouble = value;
    }
  } else if (aControl == mmMasterNote) {
    text(TUniversalFontProperty::ufpMasterNote, mmMasterNote->toPlainText());
  }
  return d.FontProperty != TUniversalFontProperty::ufpUndefined;
}

// Sends the same kind of change as an edit in the date boxes, but straight to the command without
// touching those boxes. The value is a count of seconds since 1904, so aFontProperty has to be a
// property that holds such a date.
void TFontPropertiesFrame::SetNow(TUniversalFontProperty aFontProperty) {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr) return;
  // Calling an empty std::function throws, and this line stands outside the try block, hence the
  // fallback to LocalNow.
  const QDateTime now = Clock ? Clock() : LocalNow();
  TChangedFontData data;
  data.Init();
  data.FontProperty = aFontProperty;
  data.PropertyType = TFontPropertyType::fptInteger;
  data.ValueInteger = ToLongDateTime(now.date(), now.time());
  // Errors from the command end in a message box. An exception must not escape from here into Qt's
  // event loop, which does not support that.
  try {
    TFontCommands(*manager).ActionFontPropertyChange(data);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

// Finds the name list behind a property, lets the user edit a copy and sends the copy back through
// a command. A property without a list of names, or a selection that is not exactly one item, ends
// the method with nothing done.
void TFontPropertiesFrame::EditNameList(TUniversalFontProperty aFontProperty) {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr) return;
  TFontContainer& font = manager->FontContainer();
  TGlobalMetrics& m = font.GlobalMetrics();
  // Points into the live font and is only read, so changes to the font go through the command at
  // the end.
  const TSingleNameList* source = nullptr;
  switch (aFontProperty) {
    case TUniversalFontProperty::ufpFontName: source = &m.fFontName; break;
    case TUniversalFontProperty::ufpFontCopyright: source = &m.fNameCopyright; break;
    case TUniversalFontProperty::ufpFontTrademark: source = &m.fNameTrademark; break;
    case TUniversalFontProperty::ufpFontDescription: source = &m.fNameDescription; break;
    case TUniversalFontProperty::ufpFontLicense: source = &m.fNameLicense; break;
    case TUniversalFontProperty::ufpFontLicenseURL: source = &m.fNameLicenseURL; break;
    case TUniversalFontProperty::ufpFontVendor: source = &m.fNameVendor; break;
    case TUniversalFontProperty::ufpFontVendorURL: source = &m.fNameVendorURL; break;
    case TUniversalFontProperty::ufpFontDesigner: source = &m.fNameDesigner; break;
    case TUniversalFontProperty::ufpFontDesignerURL: source = &m.fNameDesignerURL; break;
    case TUniversalFontProperty::ufpFontSample: source = &m.fNameSample; break;
    case TUniversalFontProperty::ufpFontVarPostScriptPrefix: source = &m.fNameVarPostScriptPrefix; break;
    case TUniversalFontProperty::ufpFontElidedFallbackName: source = &font.StyleAttributes().ElidedFallbackNames; break;
    case TUniversalFontProperty::ufpInstanceName:
    case TUniversalFontProperty::ufpInstanceTypographicFamily:
    case TUniversalFontProperty::ufpInstanceTypographicSubfamily:
    case TUniversalFontProperty::ufpInstanceFontFamily:
    case TUniversalFontProperty::ufpInstanceFontSubfamily:
    case TUniversalFontProperty::ufpInstanceFullFontName:
    case TUniversalFontProperty::ufpInstanceVersion:
    case TUniversalFontProperty::ufpInstanceUniqueFontID:
    case TUniversalFontProperty::ufpInstancePostScript:
    case TUniversalFontProperty::ufpInstanceWWSFamily:
    case TUniversalFontProperty::ufpInstanceWWSSubfamily:
    case TUniversalFontProperty::ufpInstancePostScriptCIDFindfontName:
    case TUniversalFontProperty::ufpInstanceCompatibleFull: {
      // The one selected instance; the buttons are off otherwise.
      TVarInstances& instances = font.VarInstances();
      TVarInstance* selected = nullptr;
      // Goes through the whole list instead of stopping at the first hit, because a second
      // selected instance must cancel the edit: one list could not stand for both.
      for (int i = 0; i < instances.Count(); ++i)
        if (instances.Items(i)->Selected()) {
          if (selected != nullptr) return;
          selected = instances.Items(i);
        }
      if (selected == nullptr) return;
      using P = TUniversalFontProperty;
      // Every property named in the case labels above needs a row here. Without one, source would
      // stay null and the copy below would dereference it.
      const std::pair<P, TSingleNameList*> names[] = {
          {P::ufpInstanceName, &selected->StyleName},
          {P::ufpInstanceTypographicFamily, &selected->NameTypographicFamily},
          {P::ufpInstanceTypographicSubfamily, &selected->NameTypographicSubfamily},
          {P::ufpInstanceFontFamily, &selected->NameFontFamily},
          {P::ufpInstanceFontSubfamily, &selected->NameFontSubfamily},
          {P::ufpInstanceFullFontName, &selected->NameFullFontName},
          {P::ufpInstanceVersion, &selected->NameVersion},
          {P::ufpInstanceUniqueFontID, &selected->NameUniqueFontID},
          {P::ufpInstancePostScript, &selected->NamePostScript},
          {P::ufpInstanceWWSFamily, &selected->NameWWSFamily},
          {P::ufpInstanceWWSSubfamily, &selected->NameWWSSubfamily},
          {P::ufpInstancePostScriptCIDFindfontName, &selected->NamePostScriptCIDFindfontName},
          {P::ufpInstanceCompatibleFull, &selected->NameCompatibleFull}};
      for (const auto& [property, list] : names)
        if (property == aFontProperty) source = list;
      break;
    }
    case TUniversalFontProperty::ufpAxisValueName: {
      // With no axis value to work on this gives null, and the edit ends before any list is read.
      TStatAxisValue* value = GetSelectedAxisValue();
      if (value == nullptr) return;
      source = &value->ValueNames;
      break;
    }
    case TUniversalFontProperty::ufpAxisName: {
      // The one selected axis; its button is off otherwise.
      TVariationAxis* selected = nullptr;
      // The same rule as for instances: zero or several selected axes end the edit.
      for (int i = 0; i < font.VariationAxes().Count(); ++i)
        if (font.VariationAxes().Items(i)->Selected()) {
          if (selected != nullptr) return;
          selected = font.VariationAxes().Items(i);
        }
      if (selected == nullptr) return;
      source = &selected->Names;
      break;
    }
    default: return;
  }
  // One copy stays untouched for the comparison and the other goes to the editor. Cancelling
  // therefore needs no undo, because the font's own list was never handed out for editing.
  TSingleNameList before(*source);
  TSingleNameList edited(*source);
  bool ok = false;
  // When this function is set, it takes the place of the dialog. It has to leave its result in
  // edited and return true to have it applied; false counts as Cancel.
  if (ExecuteNameEditor) {
    ok = ExecuteNameEditor(aFontProperty, edited);
  } else {
    TLocalizedEditForm form(this);
    form.FontContainer = &font;
    // The Content column shows the names as they are written, the instance's
    // own variables (<Style>, <Full Font> and the rest) with them.
    form.VarInstance = GetSelectedInstance();
    form.setWindowTitle(UniversalFontPropertyName(aFontProperty));
    form.SingleLine = !(aFontProperty == TUniversalFontProperty::ufpFontCopyright ||
                        aFontProperty == TUniversalFontProperty::ufpFontTrademark ||
                        aFontProperty == TUniversalFontProperty::ufpFontDescription ||
                        aFontProperty == TUniversalFontProperty::ufpFontLicense);
    // The list and the fields above are assigned before Initialize, so the form has its data when
    // it sets itself up.
    form.SingleNameList = edited;
    form.Initialize();
    ok = form.exec() == QDialog::Accepted;
    // The form works on its own SingleNameList, so the result has to be fetched back, and only
    // after an accepted dialog.
    if (ok) edited = form.SingleNameList;
  }
  // Pressing OK without altering a name sends no command, so the font is not touched for nothing.
  if (!ok || edited.Same(before)) return;
  try {
    TFontCommands(*manager).ActionFontSetSingleName(aFontProperty, edited);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

// Frame for the commands the buttons start: it supplies the manager, the command object and the
// error message, and aRun holds only the step itself. Without a manager aRun is not called.
void TFontPropertiesFrame::RunAxisCommand(const std::function<void(TFontCommands&)>& aRun) {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr) return;
  // The field being edited goes first.
  if (ForceProcessControl) ForceProcessControl();
  try {
    // The object lives only until aRun returns, so the callback must not store the reference for
    // later use.
    TFontCommands commands(*manager);
    // An empty aRun throws std::bad_function_call, which the handler below reports like any other
    // error.
    aRun(commands);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

// Applies a change record that is already filled in. It does not test FontProperty, so a caller
// using DetermineChangedFontData should come here only when that returned true.
void TFontPropertiesFrame::RunFontPropertyChange(const TChangedFontData& aData) {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr) return;
  try {
    TFontCommands(*manager).ActionFontPropertyChange(aData);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

// Passes on only which metric to calculate; the choice of masters is left to the command. Unlike
// RunAxisCommand it does not flush the field being edited first, so a caller that depends on a
// value still being typed has to do that beforehand.
void TFontPropertiesFrame::CalculateMasterMetrics(TCalcProperty aCalcProperty) {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr) return;
  try {
    TFontCommands(*manager).ActionFontMastersCalc(aCalcProperty);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

}  // namespace qm
