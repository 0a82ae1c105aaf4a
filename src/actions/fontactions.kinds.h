#pragma once
// The classes of the kinds whose edits are built elsewhere: each knows its
// name, its kind and its family, so that the factory makes the right class
// for every stored kind, and records nothing (Perform answers false) until
// its edit is built. The family bases sit here too.
#include "actions/fontactions.addglyphs.h"
#include "actions/fontactions.anchors.h"
#include "actions/fontactions.arrange.h"
#include "actions/fontactions.attributes.h"
#include "actions/fontactions.color.h"
#include "actions/fontactions.composites.h"
#include "actions/fontactions.decompose.h"
#include "actions/fontactions.elements.h"
#include "actions/fontactions.glyphlist.h"
#include "actions/fontactions.fontproperties.h"
#include "actions/fontactions.imports.h"
#include "actions/fontactions.layerstructure.h"
#include "actions/fontactions.masterlayers.h"
#include "actions/fontactions.mastermetrics.h"
#include "actions/fontactions.metrics.h"
#include "actions/fontactions.outline.h"
#include "actions/fontactions.points.h"
#include "actions/fontactions.segments.h"
#include "actions/fontactions.setanchors.h"
#include "actions/fontactions.variations.h"

namespace qm {

// A family base: the protocol of its parent, nothing recorded of its own.
#define QM_ACTION_FAMILY(Name, Parent)            \
  class Name : public Parent {                    \
    QM_OBJECTEX(Name, Exception)                  \
                                                  \
   public:                                        \
    using Parent::Parent;                         \
  };

// A kind whose edit is not built yet: it does nothing and records no step.
#define QM_ACTION_PENDING(Name, Parent)           \
  class Name : public Parent {                    \
    QM_OBJECTEX(Name, Exception)                  \
                                                  \
   public:                                        \
    using Parent::Parent;                         \
    bool Perform() override { return false; }     \
  };

// The same for the whole-layer family, whose change operations are abstract.
#define QM_ACTION_PENDING_LAYER(Name, Parent)                                      \
  class Name : public Parent {                                                     \
    QM_OBJECTEX(Name, Exception)                                                   \
                                                                                   \
   public:                                                                         \
    using Parent::Parent;                                                          \
    bool Perform() override { return false; }                                      \
    void PerformLayerChange(TGlyphLayerNew*, TStream&) override {}                 \
    void UndoLayerChange(TGlyphLayerNew*, TStream&, TStream&) override {}          \
  };

// The same for the whole-glyph family.
#define QM_ACTION_PENDING_GLYPH(Name, Parent)     \
  class Name : public Parent {                    \
    QM_OBJECTEX(Name, Exception)                  \
                                                  \
   public:                                        \
    using Parent::Parent;                         \
    bool Perform() override { return false; }     \
    void ChangeGlyph(TGlyphContainer*) override {} \
  };

QM_ACTION_FAMILY(TActionFontMastersGeneric, TActionBase)
QM_ACTION_FAMILY(TActionFontAxisValuesMultiGeneric, TActionBase)

QM_ACTION_PENDING(TActionFontPropertyChange, TActionBase)
QM_ACTION_PENDING(TActionFontAxesPropertyChange, TActionBase)
QM_ACTION_PENDING(TActionFontAxisValuesPropertyChange, TActionBase)
QM_ACTION_PENDING(TActionFontMastersPropertyChange, TActionBase)
QM_ACTION_PENDING(TActionFontInstancesPropertyChange, TActionBase)
QM_ACTION_PENDING(TActionFontAxesAdd, TActionBase)
QM_ACTION_PENDING(TActionFontAxesDelete, TActionBase)
QM_ACTION_PENDING(TActionFontAxisOrder, TActionBase)
QM_ACTION_PENDING(TActionFontAxisValuesAdd, TActionBase)
QM_ACTION_PENDING(TActionFontAxisValuesDelete, TActionBase)
QM_ACTION_PENDING(TActionFontAxisValuesGenerate, TActionBase)
QM_ACTION_PENDING(TActionFontAxisValuesMultiAdd, TActionFontAxisValuesMultiGeneric)
QM_ACTION_PENDING(TActionFontAxisValuesMultiChange, TActionFontAxisValuesMultiGeneric)
QM_ACTION_PENDING(TActionFontAxisValuesMultiDelete, TActionFontAxisValuesMultiGeneric)
QM_ACTION_PENDING(TActionFontMastersAdd, TActionFontMastersGeneric)
QM_ACTION_PENDING(TActionFontMastersDelete, TActionFontMastersGeneric)
QM_ACTION_PENDING(TActionFontInstancesAdd, TActionBase)
QM_ACTION_PENDING(TActionFontInstancesDelete, TActionBase)
QM_ACTION_PENDING(TActionFontInstancesGenerate, TActionBase)
QM_ACTION_PENDING(TActionFontMastersInterpolate, TActionBase)
QM_ACTION_PENDING(TActionFontMastersSetAsDefault, TActionBase)
QM_ACTION_PENDING(TActionFontMastersAddLayer, TActionBase)
QM_ACTION_PENDING(TActionFontMastersDeleteLayer, TActionBase)
QM_ACTION_PENDING(TActionFontMastersMakeCompatible, TActionBase)
QM_ACTION_PENDING(TActionFontMastersCalc, TActionBase)
QM_ACTION_PENDING(TActionAlignmentMetricsChange, TActionBase)
QM_ACTION_PENDING(TActionStemsChange, TActionBase)
QM_ACTION_PENDING(TActionFontMastersGaspRange, TActionBase)
QM_ACTION_PENDING(TActionFontSetSingleName, TActionBase)
QM_ACTION_PENDING(TActionFontAxesSetSingleName, TActionBase)
QM_ACTION_PENDING(TActionFontAxisValuesSetSingleName, TActionBase)
QM_ACTION_PENDING(TActionFontMastersSetSingleName, TActionBase)
QM_ACTION_PENDING(TActionFontInstancesSetSingleName, TActionBase)
QM_ACTION_PENDING(TActionFontDeleteGlyphs, TActionBase)
QM_ACTION_PENDING(TActionFontGlyphsFromStream, TActionBase)

#undef QM_ACTION_PENDING_GLYPH
#undef QM_ACTION_FAMILY
#undef QM_ACTION_PENDING
#undef QM_ACTION_PENDING_LAYER

}  // namespace qm
