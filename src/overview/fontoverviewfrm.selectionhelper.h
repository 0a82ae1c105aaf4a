#pragma once
// The commands on the selected glyphs of a font window: each copies the
// grid's selection and the shown layer into the font manager, then runs the
// manager's operation as one undo step. Beside them the pure selection
// commands on the grid, the selection kept across a refresh of the grid
// (TFontOverViewFrmSelectionHelper) and the scroll position kept across it
// (TFontOverViewFrmPositionHelper).
#include <QStringList>

#include <vector>

#include "document/glyphlists.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/utils.colors.h"
#include "overview/categorytree/categorytree.h"

namespace qm {

class TFrameCategory;
class TGlyphContainer;
class TGlyphListView;
class TTrueTypeFontManager;
enum class TRoundCornerScope : uint8_t;

// Why Complete Composites of that kind built nothing, as the status bar says it.
QString CompleteCompositesWhy(TCompleteCompositesAction aAction);

class TFontOverViewFrmSelectionHelper : public TObjectEx, public ICategoryDropCommands {
  QM_OBJECTEX(TFontOverViewFrmSelectionHelper, Exception)

 public:
  // A command over more glyphs than this shows the application's progress.
  static constexpr int kProgressGlyphCount = 200;

  TFontOverViewFrmSelectionHelper(TFrameCategory* aFrameCategory, TTrueTypeFontManager& aFontManager,
                                  TGlyphListView& aListView);

  int Count() const;
  // The grid's selection into the manager's glyph list, the document's
  // shown layer into the manager's.
  void SyncNeeded() override;

  // ---- selection commands on the grid
  void SelectAll();
  void DeselectSelection();
  void Invert();
  void SelectComposites();
  // -1: the glyphs without tag.
  void SelectTaggedGlyphs(int aTagId);
  void SelectGlyph(TGlyphContainer* aGlyph);

  // ---- the selection kept across a refresh
  // Nothing when a selection is stored already.
  void Store(bool aStoreFocused);
  void Store(const TGlyphListEx& aGlyphs);
  void StoreEmpty();
  void ReverseSync();
  void Restore();
  bool IsStored() const { return fIsStored; }

  // ---- font-manager commands
  void Copy();
  void Cut();
  // Glyphs, else contours, from the clipboard into the selected glyphs; else
  // artwork or a picture into the one selected glyph.
  void Paste();
  void PasteSpecial();
  // The open-image dialog for exactly one selected glyph; nothing otherwise.
  void ImportImage();
  // The picker of components to add to the selected glyphs; nothing without one.
  void AddCompositeGlyphMember();
  // "Save as SVG": one selected glyph to a file, several to a folder.
  void SaveSVG();
  // The selected glyphs rebuilt from a formula the user edits.
  void CustomFormula();
  // The glyph transformer on the grid's selection, as one undo step.
  void Transform();
  void ClearBackground();
  void Colorize();
  void ColrToMono();
  void ColrToSvg();
  void CompleteComposites(TCompleteCompositesAction aAction);
  void CompositesAutoAttach(bool aActivate);
  void ContoursOperation(TMSIOperation aOperation);
  void CustomTagColor(TAlphaColor aTagColor, TSelectionTarget aTarget);
  void Decolorize();
  void Decompose();
  void DecomposePathDecorations();
  void Delete();
  void FlattenOutlines();
  void IncludeExports(int aTag);
  void MakeGlyphsEmpty();
  void OptimizeContours();
  void RoundCorners(int32_t aRadius, TRoundCornerScope aScope, int32_t aMaxAngle, bool aAbsorb);
  void SelectedGlyphsConvertGlyphOutlines(TBezierCurve aConvertTo);
  void SetAsBackground();
  void SetType(TGlyphOpenTypeType aType);
  void SwapWithBackground();
  void Tag(int aTag, bool aToggle, TSelectionTarget aTarget);
  // The code points of the selected characters (a glyph row: all of its glyph's).
  void CharacterDelete();
  // File i into glyph i of the indexes, one per layer; the grid's selection is not used.
  bool ImportFromFiles(const std::vector<int32_t>& aGlyphIndexes, const QStringList& aFileNames);

  // ---- the drops on the category tree
  void TagSelection(int aTagIndex, bool aToggle, TSelectionTarget aTarget) override;
  void SetSelectionType(TGlyphOpenTypeType aType) override;
  void IncludeSelectionInExports(int aExportTag) override;

 private:
  // SyncNeeded, then the command; behind the progress for a large selection.
  void Run(const QString& aCaption, const std::function<void()>& aCommand);

  TFrameCategory* fFrameCategory;
  TTrueTypeFontManager& fFontManager;
  TGlyphListView& fListView;
  TGlyphListEx fSelectStore{false};
  bool fIsStored = false;
  TGlyphContainer* fFocusedStore = nullptr;
};

class TFontOverViewFrmPositionHelper : public TObjectEx {
  QM_OBJECTEX(TFontOverViewFrmPositionHelper, Exception)

 public:
  explicit TFontOverViewFrmPositionHelper(TGlyphListView& aListView) : fListView(aListView) {}
  void Store(bool aStoreFocus);
  void Restore();
  TGlyphContainer* StoredGlyph() const { return fStored; }

 private:
  TGlyphListView& fListView;
  bool fFocusStore = false;
  TGlyphContainer* fStored = nullptr;
  int fOffset = 0;
};

}  // namespace qm
