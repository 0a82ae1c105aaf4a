// The designer's answers to the feature tree's commands, the proofing and
// explorer tool windows, and the jumps from their nodes to the lookup,
// subtable and item they name.

#include "designer/activecontext.h"
#include "designer/activegpos.h"
#include "designer/activegsubsimple.h"
#include "designer/activemark.h"
#include "designer/autokernexfrm.h"
#include "designer/codeeditorfrm.h"
#include "designer/designerproofingfrm.h"
#include "designer/designersearchfrm.h"
#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/opentypedesignerfrm.h"
#include "designer/opticalkerningrun.h"
#include "designer/opticalkerningthread.h"
#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/gui/utils.dialogs.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.explorer.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gsub.simple.h"
#include "metrics/autometrics.engine.h"
#include "shaping/shaping.debug.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Returns null for a null object as well as for one of another type, so callers can pass on
// whatever the trace holds. The trace keeps const pointers, while the editors need objects they
// can change, hence the const_cast.
template <class T>
T* Item(const TTraceObject* aObject) {
  return const_cast<T*>(dynamic_cast<const T*>(aObject));
}

}  // namespace

// Connects the tree's commands to this form. The callbacks capture this, so the form must exist as
// long as the tree can call them.
void TOpenTypeDesignerForm::HookTreeCommands() {
  TVirtualKerningFeatureTree& tree = FeaturesFrame1->Tree();
  FeaturesFrame1->OnToggleProofing = [this](QObject*) { ToggleProofing(); };
  FeaturesFrame1->OnToggleExplorer = [this](QObject*) { ToggleExplorer(); };
  tree.OnDoAutoKern = [this](TAbstractFeatureSetLookup* aLookup) { TreeAutoKern(aLookup); };
  tree.OnDoClearLookup = [this](TAbstractFeatureSetLookup* aLookup) { TreeClearLookup(aLookup); };
  tree.OnDoBreakClasses = [this](TAbstractFeatureSetLookup* aLookup) { TreeBreakClasses(aLookup); };
  tree.OnDoAutoClass = [this](TAbstractFeatureSetLookup* aLookup) { TreeAutoClass(aLookup); };
  tree.OnOpenTypeDataChange = [this](QObject*) { ReinitActiveData(); };
  tree.OnDoOpenInCodeEditor = [this](TAbstractFeatureSetLookup* aLookup) { TreeOpenInCodeEditor(aLookup); };
  // The boxes keep the chosen script and language where they still exist.
  tree.OnRebuildDone = [this](QObject*) { FillScripts(QString(), QString()); };
}

// DoUpdatePreview uses both windows without testing them, so they have to be created before
// fReadyToRock lets the first update through. They are then kept and only shown or hidden.
void TOpenTypeDesignerForm::CreateToolWindows() {
  fProofingForm = std::make_unique<TOpenTypeDesignerProofingForm>(this, *fFontManager, fBaseLayerInstance.get());
  fProofingForm->SetCaption(QStringLiteral("OpenType Layout Feature Proofing - ") +
                                fFontManager->Project().GetName());
  // Choosing a node in the proofing window takes the same path as clicking a glyph in the preview.
  fProofingForm->fDebugDataOnSelectItem = [this](TOpenTypeDesignerProofingForm*, TOTLFDebugBase* aNode, int) {
    GoToTraceAction(aNode);
  };
  fProofingForm->fDebugDataOnSetBreakPoint = [this](TOpenTypeDesignerProofingForm*, TOTLFDebugBase* aNode) {
    ProofingBreakPoint(aNode);
  };
  fSearchForm = std::make_unique<TOpenTypeDesignerSearchForm>(this, *fFontManager, *fFeatureSet);
  fSearchForm->fExplorerDataOnSelectItem = [this](TOpenTypeDesignerSearchForm*, TOTLFExplorerBase* aNode, int) {
    GoToExplorerItem(aNode);
  };
}

// ---- commands on the working copy

void TOpenTypeDesignerForm::ReinitActiveData() {
  InUpdate(true, [this] {
    for (TActiveData* editor : std::initializer_list<TActiveData*>{
             fActiveGPOSSingle.get(), fActiveGPOSPair.get(), fActiveGPOSMark.get(), fActiveChain.get(),
             fActiveReverse.get(), fActiveGSUBSimple.get()})
      editor->Init();
    // Follows the editors, so the subtable box is rebuilt from the state they have just taken up.
    RebuildSubTableCombo();
    FeaturesFrame1->Tree().viewport()->update();
  });
}

void TOpenTypeDesignerForm::TreeAutoClass(TAbstractFeatureSetLookup* aLookup) {
  if (!aLookup) return;
  aLookup->AutoClass();
  ReinitActiveData();
}

void TOpenTypeDesignerForm::TreeBreakClasses(TAbstractFeatureSetLookup* aLookup) {
  if (!aLookup) return;
  aLookup->BreakReferencedClasses();
  ReinitActiveData();
}

void TOpenTypeDesignerForm::TreeClearLookup(TAbstractFeatureSetLookup* aLookup) {
  if (!aLookup) return;
  // Anything but a clear Yes, closing the dialog included, leaves the lookup as it is.
  if (LocalizedMessageDlg(QStringLiteral("Are you sure you want to clear this lookup table?"),
                          TMsgDlgType::mtConfirmation, Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
                          0) != TModalResult::mrYes)
    return;
  // The editors hold the old subtables: they let go before the lookup frees them.
  const bool shown = aLookup == fActiveLookup;
  // Only the shown lookup has editors attached, so clearing another one needs no detaching.
  if (shown) LookupSubChanged(aLookup, nullptr);
  aLookup->Clear();
  // The cleared lookup gets one new subtable, so there is something to show and edit right away.
  aLookup->AddSubTable();
  if (shown) RebuildSubTables();
  ReinitActiveData();
}

// Asks for the settings in the wizard and then kerns the lookup. Leaving the wizard without
// accepting changes nothing.
void TOpenTypeDesignerForm::TreeAutoKern(TAbstractFeatureSetLookup* aLookup) {
  if (!aLookup) return;
  TOpticalKerningSettings settings;
  {
    TAutoKernExForm wizard(this, *fFontManager);
    wizard.SetCaption(QStringLiteral("Automatic Kerning Wizard"));
    // Set before Initialize, so the wizard already knows that it works on an existing lookup when
    // it sets itself up.
    wizard.PerformOnExistingLookup = true;
    wizard.Initialize();
    if (wizard.exec() != QDialog::Accepted) return;
    // Finalize comes before Settings is read; the copy taken then outlives the wizard, which is
    // destroyed at the end of this block, before the kerning starts.
    wizard.Finalize();
    settings = wizard.Settings();
  }
  AutoKernExistingLookup(aLookup, settings);
}

void TOpenTypeDesignerForm::AutoKernExistingLookup(TAbstractFeatureSetLookup* aLookup,
                                                   const TOpticalKerningSettings& aSettings) {
  // Only pair lookups can take kerning; for another type or null the call ends silently.
  auto* pairs = dynamic_cast<TGPOSPairLookup*>(aLookup);
  if (!pairs) return;
  // The thread keeps a plain pointer to this engine. Declared first, the engine is destroyed after
  // the thread and is there for its whole life.
  TOpticalMetrics engine(*fFontContainer, fFontContainer->FontMasters().DefaultMaster());
  aSettings.ApplyTo(engine);
  TOpticalKerningThread thread;
  thread.PerformOnExistingLookup = true;
  thread.Lookup = pairs;
  thread.OpticalMetrics = &engine;
  if (!qm::RunOpticalKerning(this, fFontManager->UI(), thread).IsSuccess()) return;
  // Only pair data was written, so only the pair editor has to read again; true has the preview
  // shaped with the new values.
  InUpdate(true, [this] { fActiveGPOSPair->Init(); });
}

// ---- tool windows

void TOpenTypeDesignerForm::ToggleProofing() {
  if (fProofingForm->isVisible()) {
    // Hidden, not destroyed: DoUpdatePreview goes on handing it the new runs, so it is up to date
    // when it is shown again.
    fProofingForm->hide();
    return;
  }
  fProofingForm->show();
  fProofingForm->raise();
  // The keyboard goes with it: Escape then closes it, not the designer.
  fProofingForm->activateWindow();
}

void TOpenTypeDesignerForm::ToggleExplorer() {
  if (fSearchForm->isVisible()) {
    fSearchForm->hide();
    return;
  }
  fSearchForm->show();
  fSearchForm->raise();
  fSearchForm->activateWindow();
}

// Moves the breakpoint to the given node, or passes -1 when there is none. Both runs store the
// index, but only the breakpoint run is shaped again, so the picture and the complete trace stay.
void TOpenTypeDesignerForm::ProofingBreakPoint(TOTLFDebugBase* aNode) {
  const int32_t index = aNode ? aNode->InternalIndex() : -1;
  fGlyphRunComplete->SetBreakPoint(index);
  fGlyphRunBreakpoint->SetBreakPoint(index);
  UpdatePreview(false, true);
}

// ---- navigation

void TOpenTypeDesignerForm::GoToTraceAction(TOTLFDebugBase* aNode) {
  if (!aNode) return;
  TDesignerNodeContext context;
  context.FromTraceNode(aNode);
  TVirtualKerningFeatureTree& tree = FeaturesFrame1->Tree();
  // A variation is a target of its own, so it is handled before a script and language are
  // required.
  if (context.Variation) {
    InUpdate(false, [&] { tree.SetActiveVariation(context.Variation); });
    return;
  }
  if (!context.Script || !context.Language) return;
  const TOpenTypeScriptTag script = context.Script->Tag();
  const TOpenTypeLanguageTag language = context.Language->Tag();
  // A jump changes nothing to shape: the node's trace stays (InUpdate false).
  if (!context.Feature) {
    InUpdate(false, [&] { tree.SetActiveLanguage(script, language); });
    return;
  }
  if (!context.Lookup) {
    InUpdate(false, [&] { tree.SetActiveFeature(script, language, context.Feature); });
    return;
  }
  // A run shaped on another set names lookups the copy does not hold.
  if (fFeatureSet->Lookups().IndexOf(context.Lookup) < 0) return;
  InUpdate(false, [&] {
    // If the tree cannot select the lookup under this feature, the editors keep what they show, so
    // tree and editors do not drift apart.
    if (!tree.SetActiveLookup(script, language, context.Feature, context.Lookup)) return;
    LookupChanged(nullptr, context.Lookup);
    TAbstractFeatureSetLookup* lookup = context.Lookup;
    // The subtable may have been removed since the run was shaped, so it is used only if the
    // lookup still lists it. Otherwise the jump stops at the lookup and none of the branches below
    // applies.
    TAbstractFeatureSetLookupSub* sub =
        context.LookupSub && lookup->SubTables().IndexOf(context.LookupSub) >= 0 ? context.LookupSub : nullptr;
    if (sub) {
      LookupSubChanged(lookup, sub);
      RebuildSubTableCombo();
    }
    if (sub && dynamic_cast<const TOTLFDebugActionRuleMatch*>(aNode)) {
      // The match node does not name the rule itself; its parent node does.
      const auto* rule = dynamic_cast<const TOTLFDebugContextRule*>(aNode->Parent());
      // From here to the end of the block this name means the subtable and hides the node context
      // declared above.
      auto* context = dynamic_cast<TAbstractContextBaseLookupSub*>(sub);
      if (rule && !rule->FromReverse() && context) {
        fActiveChain->SetSubTable(lookup, sub);
        if (auto* found = Item<TContextRule>(rule->ContextRule().Object)) {
          const int32_t index = context->Rules().IndexOf(found);
          // A rule that is no longer in the subtable gives -1, and the selection is left alone.
          if (index >= 0) fActiveChain->SetSelectedRuleIndex(index);
        }
      }
    } else if (const auto* single = sub ? dynamic_cast<const TOTLFDebugActionSingle*>(aNode) : nullptr) {
      // The subtable is set first, since the item and the glyph chosen next are looked for in it.
      // The other editors below keep the same order.
      fActiveGPOSSingle->SetSubTable(lookup, sub);
      // Item gives null when the trace holds no matching object, so the editor is then set to no
      // item.
      fActiveGPOSSingle->SetSingle(Item<TGPOSSingle>(single->fGPOSSingle));
      fActiveGPOSSingle->SetGlyph(AsGlyphContainer(single->fGlyph));
    } else if (const auto* pair = sub ? dynamic_cast<const TOTLFDebugActionPair*>(aNode) : nullptr) {
      fActiveGPOSPair->SetSubTable(lookup, sub);
      fActiveGPOSPair->SetPair(Item<TGPOSPair>(pair->fGPOSPair));
      fActiveGPOSPair->SetGlyphs(AsGlyphContainer(pair->fGlyphFirst), AsGlyphContainer(pair->fGlyphSecond));
    } else if (const auto* mark = sub ? dynamic_cast<const TOTLFDebugActionMark*>(aNode) : nullptr) {
      fActiveGPOSMark->SetSubTable(lookup, sub);
      fActiveGPOSMark->SetGroupLeft(const_cast<TGlyphClass*>(mark->fGroupFirst));
      fActiveGPOSMark->SetGroupRight(const_cast<TGlyphClass*>(mark->fGroupSecond));
      fActiveGPOSMark->SetGlyphLeft(AsGlyphContainer(mark->fGlyphFirst));
      fActiveGPOSMark->SetGlyphRight(AsGlyphContainer(mark->fGlyphSecond));
    } else if (const auto* subst = sub ? dynamic_cast<const TOTLFDebugActionSubstitution*>(aNode) : nullptr) {
      fActiveGSUBSimple->SetSubTable(lookup, sub);
      fActiveGSUBSimple->SetSelectedItem(Item<TGSUBSimpleItem>(subst->fGSUBSimpleItem));
      fActiveGSUBSimple->SetGlyphInput(AsGlyphContainer(subst->fGlyphInput));
      fActiveGSUBSimple->SetGlyphOutput(AsGlyphContainer(subst->fGlyphOutput));
    }
  });
}

// The counterpart for explorer nodes. It needs only a lookup and selects it in the tree's lookup
// category, without a script, language or feature.
void TOpenTypeDesignerForm::GoToExplorerItem(TOTLFExplorerBase* aNode) {
  if (!aNode) return;
  TDesignerNodeContext context;
  context.FromExplorerNode(aNode);
  // A lookup that has left the working copy since the explorer was filled is not followed.
  if (!context.Lookup || fFeatureSet->Lookups().IndexOf(context.Lookup) < 0) return;
  InUpdate(false, [&] {
    TAbstractFeatureSetLookup* lookup = context.Lookup;
    FeaturesFrame1->Tree().SetActiveLookupInLookupsCategory(lookup);
    LookupChanged(nullptr, lookup);
    TAbstractFeatureSetLookupSub* sub =
        context.LookupSub && lookup->SubTables().IndexOf(context.LookupSub) >= 0 ? context.LookupSub : nullptr;
    if (sub) {
      LookupSubChanged(lookup, sub);
      RebuildSubTableCombo();
    }
    if (sub && dynamic_cast<const TOTLFExplorerAction*>(aNode)) {
      // Here the node itself stands for the rule, while in a trace the rule is the parent of the
      // match.
      if (const auto* rule = dynamic_cast<const TOTLFExplorerContextRule*>(aNode)) {
        fActiveChain->SetSubTable(lookup, sub);
        if (auto* contextSub = dynamic_cast<TAbstractContextBaseLookupSub*>(sub))
          if (auto* found = Item<TContextRule>(rule->ContextRule())) {
            const int32_t index = contextSub->Rules().IndexOf(found);
            if (index >= 0) fActiveChain->SetSelectedRuleIndex(index);
          }
      } else if (const auto* single = dynamic_cast<const TOTLFExplorerGPOSSingle*>(aNode)) {
        fActiveGPOSSingle->SetSubTable(lookup, sub);
        fActiveGPOSSingle->SetSingle(single->GPOSSingle());
      } else if (const auto* pair = dynamic_cast<const TOTLFExplorerGPOSPair*>(aNode)) {
        fActiveGPOSPair->SetSubTable(lookup, sub);
        fActiveGPOSPair->SetPair(pair->GPOSPair());
      } else if (const auto* mark = dynamic_cast<const TOTLFExplorerGPOSXXX*>(aNode)) {
        fActiveGPOSMark->SetSubTable(lookup, sub);
        // Each side is set only if the node names a class for it; otherwise the editor keeps the
        // group it has there.
        if (mark->GlyphClassFirst) {
          fActiveGPOSMark->SetGroupLeft(mark->GlyphClassFirst);
          fActiveGPOSMark->SetGlyphLeft(AsGlyphContainer(mark->GlyphFirst));
        }
        if (mark->GlyphClassSecond) fActiveGPOSMark->SetGroupRight(mark->GlyphClassSecond);
      } else if (const auto* simple = dynamic_cast<const TOTLFExplorerGSUBSimple*>(aNode)) {
        fActiveGSUBSimple->SetSubTable(lookup, sub);
        fActiveGSUBSimple->SetSelectedItem(simple->GSUBSimple());
      }
    }
  });
}

}  // namespace qm
