#pragma once
// The font-wide changes dialogs make, recorded as undo steps of their own:
// the layout feature set of the OpenType designer, the Unicode variation
// sequences, the glyph tags and glyph names. A change that alters nothing
// records no step. Each item holds the state from before; its replay swaps
// it with the current state (little-endian but the names):
//   "OpenType Designer Changes": the feature set in its project form;
//   "Unicode Variation Sequences": the sequences in their stream form;
//   "Change Tags": the tag settings in their stream form;
//   "Change Glyph Names": the glyph list, then per glyph its name before
//     (UInt16 byte count big-endian, UTF-16BE);
//   "Compile Feature Code": the document's values a compiled source sets
//     (a whole-set compile's step holds the feature set's item after it),
//     each part sized (Int32 byte count, then its bytes): the global metrics
//     with the font-wide names; the instances (Int32 count, each in its
//     project form), the placeholder instance last; the style attributes;
//     the axes (Int32 count, each in its project form); the masters (Int32
//     count, each in its project form); the glyphs (Int32 count, per glyph
//     its name, Int32 OpenType class and Int32 ligature component count).
// The kept tables a dialog deletes are TFontCommands::DeleteKeptTables.
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qm {

class TFontContainer;
class TMemoryStream;
class TOpenTypeFeatureSet;
struct TFeatureCodeEdit;
class TTagSettings;
class TTrueTypeFontManager;
class TUniVarSequences;

class TDialogStepCommands {
 public:
  explicit TDialogStepCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // True when aFeatureSet's content differs from the font's.
  bool OpenTypeDesignerChanges(TOpenTypeFeatureSet& aFeatureSet);
  // Makes the font's feature set equal to aFeatureSet as one step; false,
  // recording nothing, when there is no difference. Anchors of helper, smart
  // and background layers stay with their classes by name.
  bool ApplyChangesOpenTypeDesigner(TOpenTypeFeatureSet& aFeatureSet);
  // False when the sequences are the font's already.
  bool ApplyUnicodeVariationSequences(const TUniVarSequences& aSequences);
  bool ApplyTagSettings(const TTagSettings& aTags);
  // New names for glyphs (index, name), cut at a line break; nothing for
  // names that stay.
  bool ChangeGlyphNames(const std::vector<std::pair<int32_t, QString>>& aNewNames);
  // Runs aChange, which edits names, table values, masters or glyph data in
  // its own document bracket, and records the values from before as one
  // step; false, recording nothing, when they are the same afterwards.
  bool ApplyDocumentValueChanges(const std::function<void()>& aChange);
  // A whole-set compile as one step "Compile Feature Code": its document
  // edits first (the masters its values lie at), then its set placed in
  // aWorkingCopy (in place of the copy's with aReplace, else merged into
  // it), and the font's set made equal to the copy. One undo gives back the
  // layout and the document values together; false, recording nothing, when
  // neither changes.
  bool ApplyFeatureCodeEdit(TFeatureCodeEdit& aEdit, TOpenTypeFeatureSet& aWorkingCopy, bool aReplace);

  static void RestoreFeatureSet(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RestoreUnicodeVariationSequences(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RestoreTagSettings(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RestoreDocumentValues(TTrueTypeFontManager& aManager, TMemoryStream& aStream);

 private:
  void AddDocumentValuesItem(TFontContainer& aFont, const TMemoryStream& aBefore);

  TTrueTypeFontManager& fManager;
};

}  // namespace qm
