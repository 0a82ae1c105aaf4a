#pragma once
// A glyph's anchors on every master are the glyph's own vocabulary and live in
// outline/; the layout code reads them from there.
#include "outline/otlf.gpos.anchors.h"
