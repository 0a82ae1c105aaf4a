#pragma once
// The anchor records are the glyph's own vocabulary and live in outline/; the
// layout code reads them from there.
#include "outline/otlf.common.anchors.h"
