#pragma once
// The font manager's dialog requests answered by the designer's dialogs
// (the anchor manager, the Unicode variation sequences and the designer
// window), beside those the font dialogs answer; the window's UI service
// derives from it.
#include "dialogs/fontdialogs.requests.h"

namespace qm {

class IMainWindowCalls;
class TAnchorManagerForm;
class TOpenTypeDesignerForm;
class TUVSForm;

class TDesignerDialogsRequests : public TFontDialogsRequests {
 public:
  // The designer's preview shares the main window's preview features.
  void SetMainWindow(IMainWindowCalls* aMainWindow) { fMainWindow = aMainWindow; }
  IMainWindowCalls* MainWindow() const { return fMainWindow; }
  bool ShowAnchorManager(TOpenTypeFeatureSet& aFeatureSet) override;
  bool ShowUVS(TFontContainer& aFont, TUniVarSequences& aSequences) override;
  bool ShowOpenTypeDesigner(TTrueTypeFontManager& aManager, TOpenTypeFeatureSet& aFeatureSet,
                            bool aStartAutoKern) override;

 protected:
  // Show the prepared dialog modally; true on "&Close" or OK (tests replace them).
  virtual bool RunAnchorManager(TAnchorManagerForm& aForm);
  virtual bool RunUVS(TUVSForm& aForm);
  virtual bool RunOpenTypeDesigner(TOpenTypeDesignerForm& aForm);

 private:
  IMainWindowCalls* fMainWindow = nullptr;  // not owned
};

}  // namespace qm
