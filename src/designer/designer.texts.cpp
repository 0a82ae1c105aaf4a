/*
 * Supplies the designer dialogs with their message texts, message boxes and tag conversion. Texts
 * are looked up by key in one shared table, built at first use. DesignerError and DesignerConfirm
 * take finished text rather than a key, so callers first pass the key through DesignerText, as the
 * delete confirmations do. TryStringToTagSignature stands apart from the texts and packs a typed
 * tag into a number.
 */
#include "designer/designer.texts.h"

#include "fontdata/fontdata.geometry.h"
#include "foundation/gui/utils.dialogs.h"
#include "layout/otspec.tagstrings.h"
#include "platform/localization.h"

namespace qm {

namespace {

// The table is a function-local static, so it is built on the first call and does not depend on
// the initialization order of other source files. The reference stays valid until static objects
// are destroyed at program exit.
TTextTable& DesignerTextTable() {
  // Keys are plain strings made of a dialog's name, a dot and the message's name. The compiler
  // does not check them, so renaming one means changing each call that spells it. Adjacent
  // literals are joined without a separator, so a text split over lines needs its space inside one
  // of the pieces. The second list holds texts that depend on a count, with %d as the place for
  // the number.
  static TTextTable table(
      {
          {"OpenTypeItem.InvalidScript", "Please provide a valid script."},
          {"OpenTypeItem.DuplicateScript", "This script already exists. Please provide another script."},
          {"OpenTypeItem.InvalidLanguage", "Please provide a valid language."},
          {"OpenTypeItem.DuplicateDefaultLanguage",
           "The default language already exists. Please provide another language."},
          {"OpenTypeItem.DuplicateLanguage", "This language already exists. Please provide another language."},
          {"OpenTypeItem.DefaultScriptRule",
           "The default script is only allowed in combination with a default language. No other languages are "
           "allowed."},
          {"OpenTypeItem.InvalidFeature", "Please provide a valid feature."},
          {"OpenTypeItem.DuplicateFeature", "This feature already exists. Please provide another feature."},
          {"ChangeTag.InvalidTag", "The tag is invalid. Please provide a unique tag."},
          {"ChangeTag.DuplicateScript", "A script with this tag already exists. Please provide a unique tag."},
          {"ChangeTag.DuplicateLanguage", "A language with this tag already exists. Please provide a unique tag."},
          {"ChangeTag.DuplicateFeature", "A feature with this tag already exists. Please provide a unique tag."},
          {"ChangeTag.DefaultScriptLanguages",
           "The default script is only allowed in combination with a default language. No other languages are "
           "allowed, so please first ensure the language requirement is fixed."},
          {"ChangeTag.DefaultScriptOnly", "The default script is only allowed in combination with a default language."},
          {"ChangeTag.DefaultLanguage", "Default"},
          {"OTLFRename.NotUnique", "Please provide a unique name."},
          {"DeleteFeatureLookup.Script", "Are you sure you want to delete this script?"},
          {"DeleteFeatureLookup.Language", "Are you sure you want to delete this language?"},
          {"DeleteFeatureLookup.Variation", "Are you sure you want to delete this variation?"},
          {"FeaturesFrame.Cleanup",
           "Are you sure you want to delete all unused lookups, features, languages and scripts?"},
          {"AnchorManager.Exists", "This anchor name already exists."},
          {"AnchorManager.Delete",
           "This will also remove all references from mark to base, mark to mark, and mark to ligature lookups. Do "
           "you want to continue? "},
          {"ClassManager.Cleanup", "Are you sure you want to delete all unused classes?"},
          {"ClassManager.DeleteAllMembersUsed",
           "Removing all members from a group will also delete the group itself. All lookups using this group will "
           "be affected as well. Are you sure you want to continue?"},
          {"ClassManager.DeleteAllMembers",
           "Removing all members from a group will also delete the group itself. Are you sure you want to continue?"},
          {"FPSizeName.InvalidLanguageId", "Please provide a valid language id."},
          {"FPSizeName.DuplicateField", "This field already exists. Please provide a unique language id."},
          {"FPStylisticSetName.InvalidLanguageId", "Please provide a valid language id."},
          {"FPStylisticSetName.InvalidSet", "Please provide a valid stylistic set."},
          {"FPStylisticSetName.DuplicateSet",
           "This field already exists. Please provide a unique combination of stylistic set and language id."},
          {"FPStylisticSetName.InvalidVariant", "Please provide a valid variant."},
          {"FPStylisticSetName.DuplicateVariant",
           "This field already exists. Please provide a unique combination of variant and language id."},
          {"FPCVLTS.InvalidLanguageId", "Please provide a valid language id."},
          {"FPCVLTS.DuplicateFields", "These fields already exist. Please provide a unique language id."},
          {"FPCVLTS.NoContent", "Please make sure at least one field is provided."},
          {"VariationCondition.InvalidAxis", "Please provide a valid axis."},
          {"VariationSubstitution.NoFeatures", "Please provide features."},
          {"VariationSubstitution.SameFeature", "Feature From and Feature To can not be the same."},
          {"AddUVS.InvalidBase", "Please provide a valid code point for the base."},
          {"AddUVS.InvalidSelector", "Please provide a valid code point for the selector."},
          {"AddUVS.GlyphNotFound", "Glyph not found in the font. Please provide a valid glyph name."},
          {"AddUVS.Duplicate",
           "This sequence already exists. Please provide a unique combination of base and selector."},
          {"UVS.Clear", "Are you sure you want to clear all Unicode Variation Sequences?"},
          {"KerningNewPair.SubstitutionCaption", "New Substitution"},
          {"KerningNewPair.SelectionExists", "The current selection already exists."},
          {"KerningNewPair.InputLabel", "&Input:"},
          {"KerningNewPair.OutputLabel", "&Output:"},
          {"KerningNewPair.FirstLabel", "&First:"},
          {"KerningNewPair.SecondLabel", "&Second:"},
          {"KerningNewSingle.SelectCaption", "Select Glyph or Class"},
          {"KerningNewSingle.NoItemSelected", "No item selected."},
          {"KerningNewSingle.DuplicateItem", "This glyph/group already exists."},
          {"KerningNewSingle.DuplicateMark", "This mark glyph/group already exists."},
          {"KerningNewSingle.DuplicateBase", "This base glyph/group already exists."},
          {"Dialogs.ConfirmCloseCaption", "Confirm close"},
          {"Dialogs.ConfirmCloseMessage", "Are you sure you want to close this dialog without saving changes?"},
      },
      {TTextTable::OneOther("UVS.Count", "The font contains %d UVS", "The font contains %d UVSes")});
  return table;
}

}  // namespace

// The key is read as Latin-1, which is enough because the keys in the table are plain ASCII.
QString DesignerText(const char* aKey) { return DesignerTextTable().Text(QString::fromLatin1(aKey)); }

// For keys of the second list, at present only UVS.Count, which has one wording for a single
// sequence and another for other counts.
QString DesignerCountText(const char* aKey, int64_t aCount) {
  return DesignerTextTable().CountText(QString::fromLatin1(aKey), aCount);
}

// Offers only an OK button, so the result carries no information and is dropped.
void DesignerError(const QString& aMessage) {
  LocalizedMessageDlg(aMessage, TMsgDlgType::mtError, Buttons({TMsgDlgBtn::mbOK}), 0);
}

// Only Yes gives true. No, or any other result of the message box, gives false, so a deletion
// guarded by this question goes ahead only on an explicit Yes.
bool DesignerConfirm(const QString& aMessage) {
  return LocalizedMessageDlg(aMessage, TMsgDlgType::mtConfirmation, Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
                             0) == TModalResult::mrYes;
}

// Packs a tag into 32 bits with its first character in the low byte: "kern" (6B 65 72 6E) gives
// 0x6E72656B. Reading the same four bytes from a font file as a big-endian number gives 0x6B65726E
// instead, so the two forms must not be compared directly.
bool TryStringToTagSignature(const QString& aText, uint32_t& aSignature) {
  TTag tag;
  // On failure aSignature keeps the caller's value, so the result must be checked before the
  // signature is used.
  if (!TryStringToTag(aText, tag)) return false;
  // Cleared first because the loop only adds bits with |=.
  aSignature = 0;
  // Positions past the tag's length are filled with spaces, so a length of 3 with "abc" gives
  // 0x20636261. The cast to uint8_t comes first because a negative char would otherwise be
  // sign-extended and set the bits of later characters; the widening to uint32_t keeps the shift
  // by 24 unsigned.
  for (int i = 0; i < 4; ++i) aSignature |= uint32_t(uint8_t(i < tag.Length() ? tag[i] : ' ')) << (8 * i);
  return true;
}

}  // namespace qm
