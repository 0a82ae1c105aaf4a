#pragma once
// The font manager's commands on the glyph list and glyph properties as
// wholes (beside the glyph-level ones of TGlyphCommands): deleting glyphs
// (refused while a kept colour glyph uses one of them), properties typed
// into the glyph panel, member placement, and the steps written here: export
// flags, code-point deletion, colour-member deletion and the whole-font
// renamings.
//
// Export flags step: UInt16 count, then per glyph UInt16 index and UInt16
// export options (all big-endian). Code-point deletion step: Int32 count,
// then per code point Int32 code point and Int32 glyph index (big-endian,
// negative when none); its inverse the code points as an integer list.
// Colour-member deletion step: UInt16 glyph index, the member selection
// sorted by index, then per selected member UInt16 member glyph index and
// UInt16 palette entry; its inverse the glyph index and the selection.
// Whole-font names: the document's glyph-names form.
#include <QString>
#include <QStringList>

#include <functional>

#include "actions/fontactions.h"
#include "document/missingmember.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/utils.colors.h"
#include "geometry/geometry.composites.h"

namespace qm {

class TElementSelection;
class TGlyphContainer;
class TIntegerList;
class TMemoryStream;
class TSelectedGlyphList;
class TStream;
class TTrueTypeFontManager;

class TGlyphListCommands {
 public:
  explicit TGlyphListCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // Called with every action made here just before it runs.
  std::function<void(TActionBase&)> BeforePerform;

  void DeleteSelectedGlyphs();
  // True (refused, after the message) when a glyph outside aList has one of
  // aList's glyphs as a colour member.
  bool CheckColorGlyphMembers(TSelectedGlyphList& aList);
  // True (after the message) when the glyph positions its members by anchors.
  bool CheckAutoAttach(TGlyphContainer* aGlyph);
  static QString GlyphCaptionPrefix(int32_t aGlyphIndex);
  void SelectComposites();
  void InvertGlyphSelection();

  // gpNote and gpName only; a value equal to the current one records nothing.
  void ActionGlyphPropertyChange(TGlyphProperty aGlyphProperty, const QString& aValue);
  // gpLigaCount only; nothing when every selected glyph has the count.
  void ActionGlyphPropertyChange(TGlyphProperty aGlyphProperty, int32_t aValue);
  void ActionGlyphCodepointsChange(const QString& aCodepointsText);
  void ActionGlyphCOLRtoMono();
  void ActionGlyphCustomFormula(const QString& aFormula);
  void ActionGlyphType(TGlyphOpenTypeType aType);
  void ActionGlyphTagIndex(int aTag, bool aToggle, TSelectionTarget aTarget);
  void ActionGlyphTagCustom(TAlphaColor aTagColor, TSelectionTarget aTarget);
  // Nothing for a value that is empty or not an integer.
  void ActionSmartLayerMetricChange(TGlyphProperty aGlyphProperty, const QString& aValue);
  void ActionFontGlyphNew(TInsertGlyphTarget aInsertGlyphTarget, int32_t aCount);
  // Glyphs for what a category misses, as one step named aCaption; nothing
  // for an empty list.
  void CompleteCategory(const TMissingMembers& aMembers, const QString& aCaption);
  void ActionFontFormulaNew(int32_t aStartIndex, const QStringList& aFormulas);
  void ActionMemberPlacement(TMemberPlacement aPlacement);
  // Glyphs out of a glyph exchange block at aStreamData's position; the
  // stream stays the caller's.
  void ActionFontGlyphsFromStream(const QString& aName, TStream& aStreamData, bool aSameFont, double aScale,
                                  TPasteDestination aPasteDestination, TGlyphPropertyFlags aGlyphPropertyFlags,
                                  TMetricsPropertyFlags aMetricsPropertyFlags,
                                  TCharacterPropertyFlag aCharacterPropertyFlag);

  // ---- steps of their own
  // 0 all, 1 none, 2 desktop, 3 web; any other tag records the options unchanged.
  void ActionGlyphExportChange(int aTag);
  void DeleteCodepoints(const TIntegerList& aCodepoints);
  void DeleteSelectedCharacters();
  void DeleteSelectedColorGlyphs(int32_t aGlyphIndex);
  // False when every name was as the command makes it already: no step.
  bool ClearGlyphNames();
  bool GenerateGlyphNames();
  // The replay of the listed glyph-name step: a glyph list, then per listed
  // glyph its name as a UInt16 big-endian byte count and UTF-16BE units.
  static void RestoreGlyphNames(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  // Deletes the colour layers a step names (UInt16 glyph index big-endian,
  // the layer selection): also the undo of added colour layers.
  static void RedoDeleteColorGlyphMembers(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void WriteStepString(TStream& aStream, const QString& aText);
  static QString ReadStepString(TStream& aStream);

 private:
  void Run(TActionBase& aAction, const QString& aCaption = {});
  // Refuses (with the message naming the glyph) an index the 16-bit fields
  // of a step cannot hold.
  bool CheckStepIndex(int32_t aGlyphIndex);

  static void RestoreGlyphExportChange(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void DeleteCodepointsStep(TTrueTypeFontManager& aManager, const TIntegerList& aCodepoints);
  static void RestoreDeletedCodepoints(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RedoDeleteCodepoints(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void DeleteColorGlyphMembersStep(TTrueTypeFontManager& aManager, int32_t aGlyphIndex,
                                          const TElementSelection& aSelection);
  static void RestoreDeletedColorGlyphMembers(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RestoreAllGlyphNames(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  bool WholeFontNames(const QString& aCaption, const std::function<void()>& aChange);

  TTrueTypeFontManager& fManager;
};

}  // namespace qm
