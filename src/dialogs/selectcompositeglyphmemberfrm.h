#pragma once
// The glyph picker: the font's glyphs in the overview's grid, narrowed by a
// name, a tag and an anchor class; one glyph or several by the purpose.
// The caller sets the public fields, calls Initialize, shows the form and
// after OK reads GetMultiGlyphSelection.
#include <QString>

#include <functional>

#include "document/glyphlists.h"
#include "fontdata/fontdata.types.h"
#include "foundation/fontoptions.h"
#include "foundation/gui/forms.bvbase.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace qm {

class TBaseLayer;
class TFontContainer;
class TGlyphListView;
class TSelectedGlyphList;

class TSelectCompositeGlyphMemberForm : public TBVBaseForm {
 public:
  static constexpr int CompositeMemberHelpContext = 139;
  static constexpr int ColorMemberHelpContext = 327;
  static constexpr int KerningGroupHelpContext = 336;
  static constexpr int AutoMetricsHelpContext = 181;
  // The placement's window name ("...\\Position\\Select Composite").
  static constexpr const char* kPositionKey = "Select Composite";

  explicit TSelectCompositeGlyphMemberForm(QWidget* aOwner = nullptr);
  ~TSelectCompositeGlyphMemberForm() override;

  void Initialize();
  void Finalize() {}
  // Clears aGlyphs and adds the glyph index of every selected item.
  void GetMultiGlyphSelection(TSelectedGlyphList& aGlyphs) const;
  // The purpose's caption, whether several glyphs may be chosen, its help
  // topic (0: none).
  static QString CaptionOf(TGlyphMemberFormStyle aStyle);
  static bool MultipleOf(TGlyphMemberFormStyle aStyle);
  static int HelpContextOf(TGlyphMemberFormStyle aStyle);
  // Runs the filter of the three boxes again.
  void FilterChanged();
  TGlyphListView* GlyphListView() const { return fGlyphListView; }

  // Set by the caller before Initialize.
  TFontContainer* fFontContainer = nullptr;
  TGlyphMemberFormStyle fStyle = TGlyphMemberFormStyle::gmfsCompositeMemberSingle;
  TGlyphContainerList fHiddenGlyphs;
  TBaseLayer* fLayer = nullptr;
  TOpenContours fOpenContours = TOpenContours::ocClose;
  QString fNameFilter;

  // Answers Help (the help page of the topic without it).
  std::function<void(int aHelpContext)> OnHelp;

  QWidget* SizeGripPanel1;
  QLabel* lblFilter;
  QLineEdit* cbPostscriptName;
  QComboBox* cbTags;
  QComboBox* cbAnchors;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
  QMenu* TBpmGlyph;
  QMenu* miGlyphCaption;
  QAction* miGlyphCaptionPostscriptName;
  QAction* miGlyphCaptionGlyphIndex;
  QAction* miGlyphCaptionCodepoints;

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  void ApplyViewSettings();
  void SetCaptionType(TGlyphCaptionType aType);
  void LayOutFilterRow();

  TGlyphListView* fGlyphListView;
  bool fPlacementRestored = false;
};

}  // namespace qm
