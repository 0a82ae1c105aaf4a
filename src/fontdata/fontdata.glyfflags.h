#pragma once
// The flags of a TrueType glyph record, shared by the outline's record, the
// WOFF2 glyf transform and its reversal: those of each component of a
// composite and those of each point of a simple glyph.
#include <cstdint>

namespace qm::glyfflags {

inline constexpr uint16_t kArgsAreWords = 0x0001;
inline constexpr uint16_t kArgsAreXYValues = 0x0002;
inline constexpr uint16_t kRoundXYToGrid = 0x0004;
inline constexpr uint16_t kHaveScale = 0x0008;
inline constexpr uint16_t kMoreComponents = 0x0020;
inline constexpr uint16_t kHaveXYScale = 0x0040;
inline constexpr uint16_t kHaveTwoByTwo = 0x0080;
inline constexpr uint16_t kHaveInstructions = 0x0100;
inline constexpr uint16_t kUseMyMetrics = 0x0200;
inline constexpr uint16_t kOverlapCompound = 0x0400;
inline constexpr uint16_t kScaledComponentOffset = 0x0800;
inline constexpr uint16_t kUnscaledComponentOffset = 0x1000;

inline constexpr uint8_t kOnCurve = 0x01;
inline constexpr uint8_t kXShort = 0x02;
inline constexpr uint8_t kYShort = 0x04;
inline constexpr uint8_t kRepeat = 0x08;
inline constexpr uint8_t kXSame = 0x10;
inline constexpr uint8_t kYSame = 0x20;
inline constexpr uint8_t kOverlapSimple = 0x40;

}  // namespace qm::glyfflags
