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
#include "actions/fontactions.glyphpaste.h"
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



#undef QM_ACTION_PENDING_GLYPH
#undef QM_ACTION_FAMILY
#undef QM_ACTION_PENDING
#undef QM_ACTION_PENDING_LAYER

}  // namespace qm
