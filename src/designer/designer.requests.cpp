/*
 * Runs each designer dialog modally for the font manager and reports whether its result is to be
 * used. Each request prepares a form on the stack, shows it through a virtual Run method and calls
 * Finalize only after acceptance.
 */
#include "designer/designer.requests.h"

#include <QApplication>

#include "designer/anchormanagerfrm.h"
#include "designer/opentypedesignerfrm.h"
#include "designer/uvsfrm.h"
#include "document/univarsequences.h"

namespace qm {

bool TDesignerDialogsRequests::ShowAnchorManager(TOpenTypeFeatureSet& aFeatureSet) {
  TAnchorManagerForm form(QApplication::activeWindow());
  form.Initialize(&aFeatureSet);
  if (!RunAnchorManager(form)) return false;
  form.Finalize();
  return true;
}

bool TDesignerDialogsRequests::RunAnchorManager(TAnchorManagerForm& aForm) { return aForm.exec() == QDialog::Accepted; }

bool TDesignerDialogsRequests::ShowUVS(TFontContainer& aFont, TUniVarSequences& aSequences) {
  TUVSForm form(QApplication::activeWindow(), &aFont);
  // The form edits its own copy, filled before Initialize; aSequences changes only after
  // acceptance and Finalize, so a cancel leaves it as it was.
  form.UniVarSequences().Assign(aSequences);
  form.Initialize();
  if (!RunUVS(form)) return false;
  form.Finalize();
  aSequences.Assign(form.UniVarSequences());
  return true;
}

bool TDesignerDialogsRequests::RunUVS(TUVSForm& aForm) { return aForm.exec() == QDialog::Accepted; }

bool TDesignerDialogsRequests::ShowOpenTypeDesigner(TTrueTypeFontManager& aManager, TOpenTypeFeatureSet& aFeatureSet,
                                                    bool aStartAutoKern) {
  TOpenTypeDesignerForm form(QApplication::activeWindow(), &aManager, &aFeatureSet, fMainWindow);
  // Set before Initialize, so that the flag is already in place when the form prepares itself.
  form.SetStartAutoKern(aStartAutoKern);
  form.Initialize();
  // A copy only looked at is not handed back: the tree's ordering is no edit.
  if (!RunOpenTypeDesigner(form) || !form.HasChanges()) return false;
  form.Finalize();
  return true;
}

bool TDesignerDialogsRequests::RunOpenTypeDesigner(TOpenTypeDesignerForm& aForm) {
  return aForm.exec() == QDialog::Accepted;
}

}  // namespace qm
