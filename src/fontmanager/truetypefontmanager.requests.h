#pragma once
// The dialogs the font manager opens that name model types: the font test
// window, the install wizard, the temporary registration of a test font,
// the anchor manager and the Unicode variation sequences.
// The window's UI service implements this beside IUIService; the manager
// finds it on the service it was given (a service without it answers as a
// silent one: nothing registered, nothing shown).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.types.h"
#include "foundation/fontoptions.h"

namespace qm {

class TBaseLayer;
class TFontContainer;
class TGlyphContainer;
class TGlyphContainerList;
class TOpenTypeFeatureSet;
class TQuillmarkProject;
class TSelectedGlyphList;
class TTagSettings;
class TTrueTypeFontManager;
class TUniVarSequences;
struct TExportOptions;
class IUIService;

// What the insert glyphs dialog chose: names (or glyph definitions) or a
// count of empty glyphs, and where they go.
struct TInsertGlyphsChoice {
  TInsertGlyphOperation Operation = TInsertGlyphOperation::igoByName;
  TInsertGlyphTarget Target = TInsertGlyphTarget::igtLast;
  QStringList GlyphNames;
  int32_t Count = 0;
};

// What the auto metrics wizard chose.
struct TAutoMetricsChoice {
  bool WholeFont = true;
  TSelectionTarget Target = TSelectionTarget::stActiveLayer;
  TAutoMetricsOption Option = TAutoMetricsOption::amoOpticalMetrics;
  TAutoMetricsData Data;
};

class IFontManagerDialogs {
 public:
  virtual ~IFontManagerDialogs() = default;
  // Makes the font file usable by this process (true) or withdraws it;
  // true when that was done.
  virtual bool RegisterTemporaryFont(const QString& aFileName, bool aAdd) = 0;
  // The font test window, modal, showing the family aFontName.
  virtual void ShowTestForm(const QString& aCaption, const QString& aFontName, bool aShowColorWarning) = 0;
  // The installation wizard for the project, modal; it does the installing.
  virtual void InstallFont(TQuillmarkProject& aProject, IUIService& aUI) = 0;
  // The "Used By" list of the glyphs that use the selection, modal, each
  // drawn at aLayer (null: the default master); the position in aUsers of
  // the one the user chose, -1 when cancelled.
  virtual int32_t ShowUsedBy(const std::vector<TGlyphContainer*>& aUsers, const TBaseLayer* aLayer) {
    (void)aUsers;
    (void)aLayer;
    return -1;
  }
  // The glyph picker on aFont at aLayer for the purpose aStyle, modal, the
  // glyphs of aHidden left out and aNameFilter as its first filter; true on
  // OK, with the chosen glyphs in aGlyphs.
  virtual bool SelectCompositeGlyphMembers(TFontContainer& aFont, TBaseLayer* aLayer, TOpenContours aOpenContours,
                                           TGlyphMemberFormStyle aStyle, const TGlyphContainerList& aHidden,
                                           const QString& aNameFilter, TSelectedGlyphList& aGlyphs) {
    (void)aFont;
    (void)aLayer;
    (void)aOpenContours;
    (void)aStyle;
    (void)aHidden;
    (void)aNameFilter;
    (void)aGlyphs;
    return false;
  }
  // Whether SelectCompositeGlyphMembers shows a picker.
  virtual bool HasGlyphMemberPicker() const { return false; }
  // The anchor manager on aFeatureSet, modal, changing it in place; true
  // when it was closed with "&Close".
  virtual bool ShowAnchorManager(TOpenTypeFeatureSet& aFeatureSet) {
    (void)aFeatureSet;
    return false;
  }
  // The designer window on aFeatureSet, the working copy of aManager's
  // font, modal; true when it was closed with OK holding an edit (and
  // finalized).
  virtual bool ShowOpenTypeDesigner(TTrueTypeFontManager& aManager, TOpenTypeFeatureSet& aFeatureSet,
                                    bool aStartAutoKern) {
    (void)aManager;
    (void)aFeatureSet;
    (void)aStartAutoKern;
    return false;
  }
  // The sequence dialog of aFont, modal, starting from aSequences; true on
  // OK, with the dialog's list in aSequences.
  virtual bool ShowUVS(TFontContainer& aFont, TUniVarSequences& aSequences) {
    (void)aFont;
    (void)aSequences;
    return false;
  }
  // The glyph names dialog on aFont, modal: edit mode with aUseFreeText,
  // find and replace otherwise. True on OK, with (glyph index, new name) of
  // every changed row in aNewNames.
  virtual bool ShowGlyphNames(TFontContainer& aFont, const TSelectedGlyphList& aSelection, bool aUseFreeText,
                              std::vector<std::pair<int32_t, QString>>& aNewNames) {
    (void)aFont;
    (void)aSelection;
    (void)aUseFreeText;
    (void)aNewNames;
    return false;
  }
  // The tags dialog on aFont's tags, modal; true on OK, with the edited
  // list in aTags.
  virtual bool ShowTags(TFontContainer& aFont, TTagSettings& aTags) {
    (void)aFont;
    (void)aTags;
    return false;
  }
  // The insert glyphs dialog for aFont, modal; false when cancelled.
  virtual bool ShowInsertGlyphs(TFontContainer& aFont, TInsertGlyphsChoice& aChoice) {
    (void)aFont;
    (void)aChoice;
    return false;
  }
  // The auto metrics wizard on aManager's font, modal; false when cancelled.
  virtual bool ShowAutoMetrics(TTrueTypeFontManager& aManager, TAutoMetricsChoice& aChoice) {
    (void)aManager;
    (void)aChoice;
    return false;
  }
  // The font validation wizard on the manager's font, modal; it runs and
  // records the validation itself. aFileName only names the saved report.
  virtual void ShowProblemReport(TTrueTypeFontManager& aManager, const QString& aFileName) {
    (void)aManager;
    (void)aFileName;
  }
  // The "Font Information" dialog on aFont, modal; true on OK, with the tags
  // of the kept tables the user deleted and the glyph to go to (-1: none).
  virtual bool ShowFontProperties(TFontContainer& aFont, const QString& aFileName, std::vector<TTag>& aDeleted,
                                  int32_t& aSelectGlyphIndex) {
    (void)aFont;
    (void)aFileName;
    (void)aDeleted;
    (void)aSelectGlyphIndex;
    return false;
  }
  // The "Insert Characters" dialog on aManager's font, starting at
  // aCodepoint (0 or less: where it was last left); true on OK, with the
  // chosen code points, each once.
  virtual bool ShowAddCharacters(TTrueTypeFontManager& aManager, int32_t aCodepoint, std::vector<int32_t>& aChosen) {
    (void)aManager;
    (void)aCodepoint;
    (void)aChosen;
    return false;
  }
  // "Formula for Constructing Composite Glyph (anchor based)" with aFormula
  // in its edit, modal; true on OK, aFormula then the edited text.
  virtual bool ShowCustomFormula(QString& aFormula) {
    (void)aFormula;
    return false;
  }
  // The options of "Export Glyph Properties", modal; false when cancelled.
  virtual bool ExecuteExportGlyphProperties(TExportOptions& aOptions) {
    (void)aOptions;
    return false;
  }
};

}  // namespace qm
