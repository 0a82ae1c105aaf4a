#include "shaping/shaping.indic.h"

#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>

#include "foundation/utils.format.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.plan.h"

namespace qm {

namespace {

struct TIndicRange {
  int32_t First;
  int32_t Last;
  uint8_t Category;
  uint8_t Position;
};

using namespace indiccat;
using namespace indicpos;

// Sorted, without overlaps: searched by bisection. Bare numbers are
// categories of neighbouring scripts.
// clang-format off
constexpr TIndicRange kIndicRanges[] = {
    // Basic Latin and Latin-1
    {0x002D, 0x002D, PLACEHOLDER, BASE_C}, {0x0030, 0x0039, PLACEHOLDER, BASE_C},
    {0x00A0, 0x00A0, PLACEHOLDER, BASE_C}, {0x00B2, 0x00B3, SMPst, SMVD}, {0x00D7, 0x00D7, PLACEHOLDER, BASE_C},
    // Devanagari
    {0x0900, 0x0903, SM, SMVD}, {0x0904, 0x0914, V, BASE_C}, {0x0915, 0x092F, C, BASE_C},
    {0x0930, 0x0930, Ra, BASE_C}, {0x0931, 0x0939, C, BASE_C}, {0x093A, 0x093B, M, AFTER_SUB},
    {0x093C, 0x093C, N, END}, {0x093D, 0x093D, Symbol, SMVD}, {0x093E, 0x093E, M, AFTER_SUB},
    {0x093F, 0x093F, M, PRE_M}, {0x0940, 0x094C, M, AFTER_SUB}, {0x094D, 0x094D, H, BELOW_C},
    {0x094E, 0x094E, M, PRE_M}, {0x094F, 0x094F, M, AFTER_SUB}, {0x0951, 0x0952, A, SMVD},
    {0x0953, 0x0954, SM, SMVD}, {0x0955, 0x0957, M, AFTER_SUB}, {0x0958, 0x095F, C, BASE_C},
    {0x0960, 0x0961, V, BASE_C}, {0x0962, 0x0963, M, AFTER_SUB}, {0x0966, 0x096F, PLACEHOLDER, BASE_C},
    {0x0972, 0x0977, V, BASE_C}, {0x0978, 0x097F, C, BASE_C},
    // Bengali
    {0x0980, 0x0980, PLACEHOLDER, BASE_C}, {0x0981, 0x0983, SM, SMVD}, {0x0985, 0x098C, V, BASE_C},
    {0x098F, 0x0990, V, BASE_C}, {0x0993, 0x0994, V, BASE_C}, {0x0995, 0x09A8, C, BASE_C},
    {0x09AA, 0x09AF, C, BASE_C}, {0x09B0, 0x09B0, Ra, BASE_C}, {0x09B2, 0x09B2, C, BASE_C},
    {0x09B6, 0x09B9, C, BASE_C}, {0x09BC, 0x09BC, N, END}, {0x09BD, 0x09BD, Symbol, SMVD},
    {0x09BE, 0x09BE, M, AFTER_POST}, {0x09BF, 0x09BF, M, PRE_M}, {0x09C0, 0x09C0, M, AFTER_POST},
    {0x09C1, 0x09C4, M, AFTER_SUB}, {0x09C7, 0x09C8, M, PRE_M}, {0x09CB, 0x09CC, M, AFTER_POST},
    {0x09CD, 0x09CD, H, BELOW_C}, {0x09CE, 0x09CE, C, BASE_C}, {0x09D7, 0x09D7, M, AFTER_POST},
    {0x09DC, 0x09DD, C, BASE_C}, {0x09DF, 0x09DF, C, BASE_C}, {0x09E0, 0x09E1, V, BASE_C},
    {0x09E2, 0x09E3, M, AFTER_SUB}, {0x09E6, 0x09EF, PLACEHOLDER, BASE_C}, {0x09F0, 0x09F0, Ra, BASE_C},
    {0x09F1, 0x09F1, C, BASE_C}, {0x09FC, 0x09FC, PLACEHOLDER, BASE_C}, {0x09FE, 0x09FE, SM, SMVD},
    // Gurmukhi
    {0x0A01, 0x0A03, SM, SMVD}, {0x0A05, 0x0A0A, V, BASE_C}, {0x0A0F, 0x0A10, V, BASE_C},
    {0x0A13, 0x0A14, V, BASE_C}, {0x0A15, 0x0A28, C, BASE_C}, {0x0A2A, 0x0A2F, C, BASE_C},
    {0x0A30, 0x0A30, Ra, BASE_C}, {0x0A32, 0x0A33, C, BASE_C}, {0x0A35, 0x0A36, C, BASE_C},
    {0x0A38, 0x0A39, C, BASE_C}, {0x0A3C, 0x0A3C, N, END}, {0x0A3E, 0x0A3E, M, AFTER_POST},
    {0x0A3F, 0x0A3F, M, PRE_M}, {0x0A40, 0x0A40, MPst, AFTER_POST}, {0x0A41, 0x0A42, M, AFTER_POST},
    {0x0A47, 0x0A48, M, AFTER_POST}, {0x0A4B, 0x0A4C, M, AFTER_POST}, {0x0A4D, 0x0A4D, H, BELOW_C},
    {0x0A51, 0x0A51, M, BELOW_C}, {0x0A59, 0x0A5C, C, BASE_C}, {0x0A5E, 0x0A5E, C, BASE_C},
    {0x0A66, 0x0A6F, PLACEHOLDER, BASE_C}, {0x0A70, 0x0A71, SM, SMVD}, {0x0A72, 0x0A73, C, BASE_C},
    {0x0A75, 0x0A75, CM, BASE_C},
    // Gujarati
    {0x0A81, 0x0A83, SM, SMVD}, {0x0A85, 0x0A8D, V, BASE_C}, {0x0A8F, 0x0A91, V, BASE_C},
    {0x0A93, 0x0A94, V, BASE_C}, {0x0A95, 0x0AA8, C, BASE_C}, {0x0AAA, 0x0AAF, C, BASE_C},
    {0x0AB0, 0x0AB0, Ra, BASE_C}, {0x0AB2, 0x0AB3, C, BASE_C}, {0x0AB5, 0x0AB9, C, BASE_C}, {0x0ABC, 0x0ABC, N, END},
    {0x0ABD, 0x0ABD, Symbol, SMVD}, {0x0ABE, 0x0ABE, M, AFTER_POST}, {0x0ABF, 0x0ABF, M, PRE_M},
    {0x0AC0, 0x0AC4, M, AFTER_POST}, {0x0AC5, 0x0AC5, M, AFTER_SUB}, {0x0AC7, 0x0AC8, M, AFTER_SUB},
    {0x0AC9, 0x0AC9, M, AFTER_POST}, {0x0ACB, 0x0ACC, M, AFTER_POST}, {0x0ACD, 0x0ACD, H, BELOW_C},
    {0x0AE0, 0x0AE1, V, BASE_C}, {0x0AE2, 0x0AE3, M, AFTER_POST}, {0x0AE6, 0x0AEF, PLACEHOLDER, BASE_C},
    {0x0AF9, 0x0AF9, C, BASE_C}, {0x0AFA, 0x0AFA, A, SMVD}, {0x0AFB, 0x0AFB, N, END}, {0x0AFC, 0x0AFC, A, SMVD},
    {0x0AFD, 0x0AFF, N, END},
    // Oriya
    {0x0B01, 0x0B01, SM, BEFORE_SUB}, {0x0B02, 0x0B03, SM, SMVD}, {0x0B05, 0x0B0C, V, BASE_C},
    {0x0B0F, 0x0B10, V, BASE_C}, {0x0B13, 0x0B14, V, BASE_C}, {0x0B15, 0x0B28, C, BASE_C},
    {0x0B2A, 0x0B2F, C, BASE_C}, {0x0B30, 0x0B30, Ra, BASE_C}, {0x0B32, 0x0B33, C, BASE_C},
    {0x0B35, 0x0B39, C, BASE_C}, {0x0B3C, 0x0B3C, N, END}, {0x0B3D, 0x0B3D, Symbol, SMVD},
    {0x0B3E, 0x0B3E, M, AFTER_POST}, {0x0B3F, 0x0B3F, M, AFTER_MAIN}, {0x0B40, 0x0B40, M, AFTER_POST},
    {0x0B41, 0x0B44, M, AFTER_SUB}, {0x0B47, 0x0B47, M, PRE_M}, {0x0B48, 0x0B48, M, AFTER_MAIN},
    {0x0B4B, 0x0B4C, M, AFTER_POST}, {0x0B4D, 0x0B4D, H, BELOW_C}, {0x0B53, 0x0B54, M, AFTER_MAIN},
    {0x0B55, 0x0B55, N, END}, {0x0B56, 0x0B56, M, AFTER_MAIN}, {0x0B57, 0x0B57, M, AFTER_POST},
    {0x0B5C, 0x0B5D, C, BASE_C}, {0x0B5F, 0x0B5F, C, BASE_C}, {0x0B60, 0x0B61, V, BASE_C},
    {0x0B62, 0x0B63, M, AFTER_SUB}, {0x0B66, 0x0B6F, PLACEHOLDER, BASE_C}, {0x0B71, 0x0B71, C, BASE_C},
    // Tamil
    {0x0B82, 0x0B82, SM, SMVD}, {0x0B85, 0x0B8A, V, BASE_C}, {0x0B8E, 0x0B90, V, BASE_C},
    {0x0B92, 0x0B94, V, BASE_C}, {0x0B95, 0x0B95, C, BASE_C}, {0x0B99, 0x0B9A, C, BASE_C},
    {0x0B9C, 0x0B9C, C, BASE_C}, {0x0B9E, 0x0B9F, C, BASE_C}, {0x0BA3, 0x0BA4, C, BASE_C},
    {0x0BA8, 0x0BAA, C, BASE_C}, {0x0BAE, 0x0BAF, C, BASE_C}, {0x0BB0, 0x0BB0, Ra, BASE_C},
    {0x0BB1, 0x0BB9, C, BASE_C}, {0x0BBE, 0x0BBF, M, AFTER_POST}, {0x0BC0, 0x0BC0, M, AFTER_SUB},
    {0x0BC1, 0x0BC2, M, AFTER_POST}, {0x0BC6, 0x0BC8, M, PRE_M}, {0x0BCA, 0x0BCC, M, AFTER_POST},
    {0x0BCD, 0x0BCD, H, ABOVE_C}, {0x0BD7, 0x0BD7, M, AFTER_POST}, {0x0BE6, 0x0BEF, PLACEHOLDER, BASE_C},
    // Telugu
    {0x0C00, 0x0C04, SM, SMVD}, {0x0C05, 0x0C0C, V, BASE_C}, {0x0C0E, 0x0C10, V, BASE_C},
    {0x0C12, 0x0C14, V, BASE_C}, {0x0C15, 0x0C28, C, BASE_C}, {0x0C2A, 0x0C2F, C, BASE_C},
    {0x0C30, 0x0C30, Ra, BASE_C}, {0x0C31, 0x0C39, C, BASE_C}, {0x0C3C, 0x0C3C, N, END},
    {0x0C3D, 0x0C3D, Symbol, SMVD}, {0x0C3E, 0x0C42, M, BEFORE_SUB}, {0x0C43, 0x0C44, M, AFTER_SUB},
    {0x0C46, 0x0C48, M, BEFORE_SUB}, {0x0C4A, 0x0C4C, M, BEFORE_SUB}, {0x0C4D, 0x0C4D, H, ABOVE_C},
    {0x0C55, 0x0C56, M, BEFORE_SUB}, {0x0C58, 0x0C5A, C, BASE_C}, {0x0C5D, 0x0C5D, C, BASE_C},
    {0x0C60, 0x0C61, V, BASE_C}, {0x0C62, 0x0C63, M, BEFORE_SUB}, {0x0C66, 0x0C6F, PLACEHOLDER, BASE_C},
    // Kannada
    {0x0C80, 0x0C80, PLACEHOLDER, BASE_C}, {0x0C81, 0x0C83, SM, SMVD}, {0x0C85, 0x0C8C, V, BASE_C},
    {0x0C8E, 0x0C90, V, BASE_C}, {0x0C92, 0x0C94, V, BASE_C}, {0x0C95, 0x0CA8, C, BASE_C},
    {0x0CAA, 0x0CAF, C, BASE_C}, {0x0CB0, 0x0CB0, Ra, BASE_C}, {0x0CB1, 0x0CB3, C, BASE_C},
    {0x0CB5, 0x0CB9, C, BASE_C}, {0x0CBC, 0x0CBC, N, END}, {0x0CBD, 0x0CBD, Symbol, SMVD},
    {0x0CBE, 0x0CC2, M, BEFORE_SUB}, {0x0CC3, 0x0CC4, M, AFTER_SUB}, {0x0CC6, 0x0CC6, M, BEFORE_SUB},
    {0x0CC7, 0x0CC8, M, AFTER_SUB}, {0x0CCA, 0x0CCB, M, AFTER_SUB}, {0x0CCC, 0x0CCC, M, BEFORE_SUB},
    {0x0CCD, 0x0CCD, H, ABOVE_C}, {0x0CD5, 0x0CD6, M, AFTER_SUB}, {0x0CDD, 0x0CDE, C, BASE_C},
    {0x0CE0, 0x0CE1, V, BASE_C}, {0x0CE2, 0x0CE3, M, BEFORE_SUB}, {0x0CE6, 0x0CEF, PLACEHOLDER, BASE_C},
    {0x0CF1, 0x0CF2, CS, BASE_C}, {0x0CF3, 0x0CF3, SM, SMVD},
    // Malayalam
    {0x0D00, 0x0D03, SM, SMVD}, {0x0D04, 0x0D04, PLACEHOLDER, BASE_C}, {0x0D05, 0x0D0C, V, BASE_C},
    {0x0D0E, 0x0D10, V, BASE_C}, {0x0D12, 0x0D14, V, BASE_C}, {0x0D15, 0x0D2F, C, BASE_C},
    {0x0D30, 0x0D30, Ra, BASE_C}, {0x0D31, 0x0D3A, C, BASE_C}, {0x0D3B, 0x0D3C, M, AFTER_SUB},
    {0x0D3D, 0x0D3D, Symbol, SMVD}, {0x0D3E, 0x0D44, M, AFTER_POST}, {0x0D46, 0x0D48, M, PRE_M},
    {0x0D4A, 0x0D4C, M, AFTER_POST}, {0x0D4D, 0x0D4D, H, ABOVE_C}, {0x0D4E, 0x0D4E, Repha, END},
    {0x0D54, 0x0D56, C, BASE_C}, {0x0D57, 0x0D57, M, AFTER_POST}, {0x0D5F, 0x0D61, V, BASE_C},
    {0x0D62, 0x0D63, M, AFTER_POST}, {0x0D66, 0x0D6F, PLACEHOLDER, BASE_C}, {0x0D7A, 0x0D7F, C, BASE_C},
    // Myanmar
    {0x1000, 0x1003, C, BASE_C}, {0x1004, 0x1004, Ra, BASE_C}, {0x1005, 0x101A, C, BASE_C},
    {0x101B, 0x101B, Ra, BASE_C}, {0x101C, 0x1020, C, BASE_C}, {0x1021, 0x102A, V, BASE_C},
    {0x102B, 0x102C, 23, POST_C}, {0x102D, 0x102E, 20, ABOVE_C}, {0x102F, 0x1030, 21, BELOW_C},
    {0x1031, 0x1031, 22, PRE_C}, {0x1032, 0x1032, A, SMVD}, {0x1033, 0x1035, 20, ABOVE_C}, {0x1036, 0x1036, A, SMVD},
    {0x1037, 0x1037, N, END}, {0x1038, 0x1038, SM, SMVD}, {0x1039, 0x1039, H, END}, {0x103A, 0x103A, 32, END},
    {0x103B, 0x103B, 38, END}, {0x103C, 0x103C, 36, END}, {0x103D, 0x103D, 37, END}, {0x103E, 0x103E, 35, END},
    {0x103F, 0x103F, C, BASE_C}, {0x1040, 0x104B, PLACEHOLDER, BASE_C}, {0x104E, 0x104E, C, BASE_C},
    {0x1050, 0x1051, C, BASE_C}, {0x1052, 0x1055, V, BASE_C}, {0x1056, 0x1057, 23, POST_C},
    {0x1058, 0x1059, 21, BELOW_C}, {0x105A, 0x105A, Ra, BASE_C}, {0x105B, 0x105D, C, BASE_C},
    {0x105E, 0x105F, 38, END}, {0x1060, 0x1060, 41, END}, {0x1061, 0x1061, C, BASE_C}, {0x1062, 0x1062, 23, POST_C},
    {0x1063, 0x1064, 39, END}, {0x1065, 0x1066, C, BASE_C}, {0x1067, 0x1068, 23, POST_C}, {0x1069, 0x106D, 39, END},
    {0x106E, 0x1070, C, BASE_C}, {0x1071, 0x1074, 20, ABOVE_C}, {0x1075, 0x1081, C, BASE_C},
    {0x1082, 0x1082, 37, END}, {0x1083, 0x1083, 23, POST_C}, {0x1084, 0x1084, 22, PRE_C},
    {0x1085, 0x1086, 20, ABOVE_C}, {0x1087, 0x108D, SM, SMVD}, {0x108E, 0x108E, C, BASE_C},
    {0x108F, 0x108F, SM, SMVD}, {0x1090, 0x1099, PLACEHOLDER, BASE_C}, {0x109A, 0x109C, SM, SMVD},
    {0x109D, 0x109D, 20, ABOVE_C},
    // Khmer
    {0x1780, 0x1799, C, BASE_C}, {0x179A, 0x179A, Ra, BASE_C}, {0x179B, 0x17A2, C, BASE_C},
    {0x17A3, 0x17B3, V, BASE_C}, {0x17B6, 0x17B6, 23, POST_C}, {0x17B7, 0x17BA, 20, ABOVE_C},
    {0x17BB, 0x17BD, 21, BELOW_C}, {0x17BE, 0x17BE, 20, ABOVE_C}, {0x17BF, 0x17C0, 23, POST_C},
    {0x17C1, 0x17C3, 22, PRE_C}, {0x17C4, 0x17C5, 23, POST_C}, {0x17C6, 0x17C6, 26, END}, {0x17C7, 0x17C8, 27, END},
    {0x17C9, 0x17CA, 25, END}, {0x17CB, 0x17CB, 26, END}, {0x17CC, 0x17CC, 25, END}, {0x17CD, 0x17D1, 26, END},
    {0x17D2, 0x17D2, H, END}, {0x17D3, 0x17D3, 27, END}, {0x17D9, 0x17D9, PLACEHOLDER, BASE_C},
    {0x17DC, 0x17DC, Symbol, SMVD}, {0x17DD, 0x17DD, 27, END}, {0x17E0, 0x17E9, PLACEHOLDER, BASE_C},
    // Vedic Extensions
    {0x1CD0, 0x1CD2, A, SMVD}, {0x1CD4, 0x1CE8, A, SMVD}, {0x1CE9, 0x1CEC, Symbol, SMVD}, {0x1CED, 0x1CED, A, SMVD},
    {0x1CEE, 0x1CF1, Symbol, SMVD}, {0x1CF2, 0x1CF3, C, BASE_C}, {0x1CF4, 0x1CF4, A, SMVD},
    {0x1CF5, 0x1CF6, CS, BASE_C}, {0x1CF7, 0x1CF9, A, SMVD}, {0x1CFA, 0x1CFA, PLACEHOLDER, BASE_C},
    // punctuation and symbols
    {0x200C, 0x200C, ZWNJ, END}, {0x200D, 0x200D, ZWJ, END}, {0x2010, 0x2015, PLACEHOLDER, BASE_C},
    {0x2022, 0x2022, PLACEHOLDER, BASE_C}, {0x2074, 0x2074, SMPst, SMVD}, {0x2082, 0x2084, SMPst, SMVD},
    {0x25CC, 0x25CC, DOTTEDCIRCLE, BASE_C}, {0x25FB, 0x25FE, PLACEHOLDER, BASE_C},
    // Devanagari Extended
    {0xA8E0, 0xA8F1, A, SMVD}, {0xA8F2, 0xA8F7, Symbol, SMVD}, {0xA8FE, 0xA8FE, V, BASE_C},
    {0xA8FF, 0xA8FF, M, AFTER_SUB},
    // Myanmar Extended-B
    {0xA9E0, 0xA9E4, C, BASE_C}, {0xA9E5, 0xA9E5, 20, ABOVE_C}, {0xA9E7, 0xA9EF, C, BASE_C},
    {0xA9F0, 0xA9F9, PLACEHOLDER, BASE_C}, {0xA9FA, 0xA9FE, C, BASE_C},
    // Myanmar Extended-A
    {0xAA60, 0xAA6F, C, BASE_C}, {0xAA71, 0xAA73, C, BASE_C}, {0xAA74, 0xAA76, PLACEHOLDER, BASE_C},
    {0xAA7A, 0xAA7A, C, BASE_C}, {0xAA7B, 0xAA7B, 39, END}, {0xAA7C, 0xAA7D, N, END}, {0xAA7E, 0xAA7F, C, BASE_C},
    // Variation Selectors
    {0xFE00, 0xFE0F, 40, END},
    // Grantha
    {0x11301, 0x11303, SM, SMVD}, {0x1133B, 0x1133C, N, END},
    // Myanmar Extended-C
    {0x116D0, 0x116E3, PLACEHOLDER, BASE_C},
};
// clang-format on

struct TVowelConstraint {
  int32_t Script;  // row of the Indic tag table
  int32_t Count;
  int32_t Codes[3];
};

// In table order per script: the first that matches at a position wins.
// clang-format off
constexpr TVowelConstraint kVowelConstraints[] = {
    // Devanagari
    {0, 2, {0x0905, 0x093A}}, {0, 2, {0x0905, 0x093B}}, {0, 2, {0x0905, 0x093E}}, {0, 2, {0x0905, 0x0945}},
    {0, 2, {0x0905, 0x0946}}, {0, 2, {0x0905, 0x0949}}, {0, 2, {0x0905, 0x094A}}, {0, 2, {0x0905, 0x094B}},
    {0, 2, {0x0905, 0x094C}}, {0, 2, {0x0905, 0x094F}}, {0, 2, {0x0905, 0x0956}}, {0, 2, {0x0905, 0x0957}},
    {0, 2, {0x0906, 0x093A}}, {0, 2, {0x0906, 0x0945}}, {0, 2, {0x0906, 0x0946}}, {0, 2, {0x0906, 0x0947}},
    {0, 2, {0x0906, 0x0948}}, {0, 2, {0x0909, 0x0941}}, {0, 2, {0x090F, 0x0945}}, {0, 2, {0x090F, 0x0946}},
    {0, 2, {0x090F, 0x0947}}, {0, 3, {0x0930, 0x094D, 0x0907}},
    // Bengali
    {1, 2, {0x0985, 0x09BE}}, {1, 2, {0x098B, 0x09C3}}, {1, 2, {0x098C, 0x09E2}},
    // Gurmukhi
    {2, 2, {0x0A05, 0x0A3E}}, {2, 2, {0x0A05, 0x0A48}}, {2, 2, {0x0A05, 0x0A4C}}, {2, 2, {0x0A72, 0x0A3F}},
    {2, 2, {0x0A72, 0x0A40}}, {2, 2, {0x0A72, 0x0A47}}, {2, 2, {0x0A73, 0x0A41}}, {2, 2, {0x0A73, 0x0A42}},
    {2, 2, {0x0A73, 0x0A4B}},
    // Gujarati
    {3, 2, {0x0A85, 0x0ABE}}, {3, 2, {0x0A85, 0x0AC5}}, {3, 2, {0x0A85, 0x0AC7}}, {3, 2, {0x0A85, 0x0AC8}},
    {3, 2, {0x0A85, 0x0AC9}}, {3, 2, {0x0A85, 0x0ACB}}, {3, 2, {0x0A85, 0x0ACC}}, {3, 2, {0x0AC5, 0x0ABE}},
    // Oriya
    {4, 2, {0x0B05, 0x0B3E}}, {4, 2, {0x0B0F, 0x0B57}}, {4, 2, {0x0B13, 0x0B57}},
    // Tamil
    {5, 2, {0x0B85, 0x0BC2}},
    // Telugu
    {6, 2, {0x0C12, 0x0C4C}}, {6, 2, {0x0C12, 0x0C55}}, {6, 2, {0x0C3F, 0x0C55}}, {6, 2, {0x0C46, 0x0C55}},
    {6, 2, {0x0C4A, 0x0C55}},
    // Kannada
    {7, 2, {0x0C89, 0x0CBE}}, {7, 2, {0x0C8B, 0x0CBE}}, {7, 2, {0x0C92, 0x0CCC}},
    // Malayalam
    {8, 2, {0x0D07, 0x0D57}}, {8, 2, {0x0D09, 0x0D57}}, {8, 2, {0x0D0E, 0x0D46}}, {8, 2, {0x0D12, 0x0D3E}},
    {8, 2, {0x0D12, 0x0D57}},
};
// clang-format on

// ---- the syllable grammar
//
// Each term maps the set of positions a match may have reached to the set
// it may reach after the term; a form's longest match is the largest
// position it reaches from the cluster's start. The terms are written once
// over two kinds of position set: a 64-bit window from the cluster's start
// (one shift per step), and a sorted list for the rare cluster that runs
// past the window.

// A category the grammar never names.
constexpr uint8_t kForeign = 0xFF;

// A set of categories, bit n for category n (0 ... CS).
using TCategorySet = uint32_t;

constexpr TCategorySet Cats(std::initializer_list<uint8_t> aCategories) {
  TCategorySet set = 0;
  for (uint8_t category : aCategories) set |= TCategorySet(1) << category;
  return set;
}

// Positions as bits from the window's start; bit 63 holds the end of the
// window's last glyph.
class TWindowSets {
 public:
  using TSet = uint64_t;
  static constexpr int32_t kGlyphs = 63;
  static constexpr TSet kWindow = (TSet(1) << kGlyphs) - 1;

  // aBits holds one bit per glyph of the segment for each category in turn,
  // aWords words of 64 per category with one to spare at the end; only the
  // categories of aPresent have any.
  TWindowSets(const uint64_t* aBits, size_t aWords, TCategorySet aPresent, int32_t aStart) {
    const uint64_t* bits = aBits + (size_t(aStart) >> 6);
    const unsigned shift = unsigned(aStart) & 63;
    for (TCategorySet present = aPresent; present != 0; present &= present - 1) {
      const int c = std::countr_zero(present);
      const uint64_t* row = bits + size_t(c) * aWords;
      TSet mask = row[0] >> shift;
      if (shift != 0) mask |= row[1] << (64 - shift);
      fMasks[c] = mask & kWindow;
    }
  }
  // Glyph 0 of aFirst, every later glyph of every category.
  explicit TWindowSets(uint8_t aFirst) {
    for (size_t c = 0; c <= CS; ++c) fMasks[c] = (kWindow & ~TSet(1)) | (c == aFirst ? 1 : 0);
  }
  static TSet Start() { return 1; }
  TSet Step(TSet aFrom, TCategorySet aCategories) const {
    fRead |= aFrom;
    TSet at = 0;
    for (TCategorySet c = aCategories; c != 0; c &= c - 1) at |= fMasks[std::countr_zero(c)];
    return (aFrom & at) << 1;
  }
  // The furthest glyph whose category a step has read, -1 for none: what
  // the grammar found depends on the glyphs up to it alone.
  int32_t LastRead() const { return Last(fRead); }
  static TSet Union(TSet aA, TSet aB) { return aA | aB; }
  static bool Empty(TSet aSet) { return aSet == 0; }
  // The new positions of aNext that aAll does not hold.
  static TSet Without(TSet aNext, TSet aAll) { return aNext & ~aAll; }
  // The furthest offset reached, -1 for none.
  static int32_t Last(TSet aSet) { return aSet == 0 ? -1 : 63 - std::countl_zero(aSet); }

 private:
  TSet fMasks[CS + 1] = {};
  mutable TSet fRead = 0;
};

// Positions as a sorted list, for any length.
class TListSets {
 public:
  using TSet = std::vector<int32_t>;

  TListSets(const std::vector<uint8_t>& aCategories, int32_t aStart) : fCategories(aCategories), fStart(aStart) {}
  static TSet Start() { return {0}; }
  TSet Step(const TSet& aFrom, TCategorySet aCategories) const {
    TSet to;
    for (int32_t p : aFrom) {
      const size_t at = size_t(fStart + p);
      if (at < fCategories.size() && fCategories[at] != kForeign && (aCategories >> fCategories[at] & 1u) != 0)
        to.push_back(p + 1);
    }
    return to;
  }
  static TSet Union(TSet aA, const TSet& aB) {
    TSet all;
    std::set_union(aA.begin(), aA.end(), aB.begin(), aB.end(), std::back_inserter(all));
    return all;
  }
  static bool Empty(const TSet& aSet) { return aSet.empty(); }
  static TSet Without(const TSet& aNext, const TSet& aAll) {
    TSet rest;
    std::set_difference(aNext.begin(), aNext.end(), aAll.begin(), aAll.end(), std::back_inserter(rest));
    return rest;
  }
  static int32_t Last(const TSet& aSet) { return aSet.empty() ? -1 : aSet.back(); }

 private:
  const std::vector<uint8_t>& fCategories;
  int32_t fStart;
};

template <class S>
class TSyllableGrammar {
 public:
  using TSet = typename S::TSet;
  explicit TSyllableGrammar(const S& aSets) : fSets(aSets) {}

  // The furthest end of each form of aForms (bit n for form n) from the
  // start, -1 where it has no match or is not asked for.
  void Ends(uint8_t aForms, int32_t (&aEnds)[5]) const {
    const TSet start = S::Start();
    aEnds[0] = aForms & 1 ? S::Last(ConsonantSyllable(start)) : -1;
    aEnds[1] = aForms & 2 ? S::Last(VowelSyllable(start)) : -1;
    aEnds[2] = aForms & 4 ? S::Last(StandaloneCluster(start)) : -1;
    aEnds[3] = aForms & 8 ? S::Last(SymbolCluster(start)) : -1;
    aEnds[4] = aForms & 16 ? S::Last(BrokenCluster(start)) : -1;
  }

 private:
  TSet Step(const TSet& aFrom, TCategorySet aCategories) const { return fSets.Step(aFrom, aCategories); }
  TSet OptStep(const TSet& aFrom, TCategorySet aCategories) const { return S::Union(aFrom, Step(aFrom, aCategories)); }
  template <class F>
  static TSet Opt(const TSet& aFrom, F aTerm) {
    return S::Union(aFrom, aTerm(aFrom));
  }
  template <class F>
  static TSet Star(const TSet& aFrom, F aTerm) {
    TSet all = aFrom, frontier = aFrom;
    while (!S::Empty(frontier)) {
      frontier = S::Without(aTerm(frontier), all);
      all = S::Union(all, frontier);
    }
    return all;
  }

  // (ZWNJ? RS)? (N N?)?
  TSet Modifier(const TSet& aFrom) const {
    const TSet rs = Opt(aFrom, [&](const TSet& s) { return Step(OptStep(s, Cats({ZWNJ})), Cats({RS})); });
    return Opt(rs, [&](const TSet& s) { return OptStep(Step(s, Cats({N})), Cats({N})); });
  }
  // Ra H | Repha
  TSet RephForm(const TSet& aFrom) const {
    return S::Union(Step(Step(aFrom, Cats({Ra})), Cats({H})), Step(aFrom, Cats({Repha})));
  }
  // consonant ZWJ? modifier
  TSet ConsonantUnit(const TSet& aFrom) const { return Modifier(OptStep(Step(aFrom, Cats({C, Ra})), Cats({ZWJ}))); }
  // joiner* (M | SM? MPst) N? H?
  TSet MatraUnit(const TSet& aFrom) const {
    const TSet joined = Star(aFrom, [&](const TSet& s) { return Step(s, Cats({ZWJ, ZWNJ})); });
    const TSet matra = S::Union(Step(joined, Cats({M})), Step(OptStep(joined, Cats({SM})), Cats({MPst})));
    return OptStep(OptStep(matra, Cats({N})), Cats({H}));
  }
  // (joiner? SM SM? ZWNJ?)? A*
  TSet Tail(const TSet& aFrom) const {
    const TSet signs = Opt(aFrom, [&](const TSet& s) {
      return OptStep(OptStep(Step(OptStep(s, Cats({ZWJ, ZWNJ})), Cats({SM})), Cats({SM})), Cats({ZWNJ}));
    });
    return Star(signs, [&](const TSet& s) { return Step(s, Cats({A})); });
  }
  // joiner? H (ZWJ N?)?
  TSet HalantUnit(const TSet& aFrom) const {
    const TSet halant = Step(OptStep(aFrom, Cats({ZWJ, ZWNJ})), Cats({H}));
    return Opt(halant, [&](const TSet& s) { return OptStep(Step(s, Cats({ZWJ})), Cats({N})); });
  }
  // (halant unit | H ZWNJ) | matra unit*
  TSet HalantOrMatras(const TSet& aFrom) const {
    const TSet finalHalant = S::Union(HalantUnit(aFrom), Step(Step(aFrom, Cats({H})), Cats({ZWNJ})));
    return S::Union(finalHalant, Star(aFrom, [&](const TSet& s) { return MatraUnit(s); }));
  }
  // (halant unit consonant unit)* CM? (halant or matras) tail
  TSet ComplexTail(const TSet& aFrom) const {
    const TSet conjuncts = Star(aFrom, [&](const TSet& s) { return ConsonantUnit(HalantUnit(s)); });
    return Tail(HalantOrMatras(OptStep(conjuncts, Cats({CM}))));
  }

  TSet ConsonantSyllable(const TSet& aFrom) const {
    return ComplexTail(ConsonantUnit(OptStep(aFrom, Cats({Repha, CS}))));
  }
  TSet VowelSyllable(const TSet& aFrom) const {
    const TSet vowel = Modifier(Step(Opt(aFrom, [&](const TSet& s) { return RephForm(s); }), Cats({V})));
    return S::Union(Step(vowel, Cats({ZWJ})), ComplexTail(vowel));
  }
  TSet StandaloneCluster(const TSet& aFrom) const {
    const TSet placeholder = Step(OptStep(aFrom, Cats({Repha, CS})), Cats({PLACEHOLDER}));
    const TSet circle = Step(Opt(aFrom, [&](const TSet& s) { return RephForm(s); }), Cats({DOTTEDCIRCLE}));
    return ComplexTail(Modifier(S::Union(placeholder, circle)));
  }
  TSet SymbolCluster(const TSet& aFrom) const { return Tail(OptStep(Step(aFrom, Cats({Symbol})), Cats({N}))); }
  TSet BrokenCluster(const TSet& aFrom) const {
    return ComplexTail(Modifier(Opt(aFrom, [&](const TSet& s) { return RephForm(s); })));
  }

  const S& fSets;
};

// The forms a cluster whose first glyph is of each category may match: any
// other form ends at the cluster's start. A form may match from a category
// when it reaches past the first glyph with every later glyph allowed to be
// of any category.
const std::array<uint8_t, CS + 1>& FormsStartingWith() {
  static const std::array<uint8_t, CS + 1> kForms = [] {
    std::array<uint8_t, CS + 1> forms{};
    for (uint8_t c = 0; c <= CS; ++c) {
      const TWindowSets any(c);
      int32_t ends[5];
      TSyllableGrammar<TWindowSets>(any).Ends(0x1F, ends);
      for (size_t f = 0; f < std::size(ends); ++f)
        if (ends[f] >= 1) forms[c] |= uint8_t(1u << f);
    }
    return forms;
  }();
  return kForms;
}

class TSyllableMachine {
 public:
  explicit TSyllableMachine(const std::vector<uint8_t>& aCategories)
      : fCategories(tCategories), fBits(tBits), fWords((aCategories.size() >> 6) + 2) {
    const size_t count = aCategories.size();
    fCategories.resize(count);
    // Through pointers: a byte stored through the list could be the list's
    // own, which would then be read again for every glyph.
    const uint8_t* from = aCategories.data();
    uint8_t* to = fCategories.data();
    for (size_t i = 0; i < count; ++i) {
      const uint8_t category = from[i];
      to[i] = category == SMPst ? SM : category <= CS ? category : kForeign;
    }
  }
  TSyllableMachine(const TSyllableMachine&) = delete;
  TSyllableMachine& operator=(const TSyllableMachine&) = delete;

  // The type and the end of the cluster at aStart: the longest form, the
  // earlier one among equally long ones; one glyph of no form is not Indic.
  TIndicSyllableType Next(int32_t aStart, int32_t& aEnd) const {
    const uint8_t first = fCategories[size_t(aStart)];
    const uint8_t forms = first == kForeign ? 0 : FormsStartingWith()[first];
    TIndicSyllableType type = TIndicSyllableType::istNonIndic;
    int32_t best = 0;
    if (forms != 0) {
      // Clusters repeat: a cut is kept per thread under the categories of the
      // glyphs its grammar read, so any kept cut whose glyphs match holds.
      uint64_t key = 0;
      for (int32_t p = 0; p < kKeyGlyphs; ++p) {
        key = KeyStep(key, aStart + p);
        const TCut& cut = CutOf(key, p + 1);
        if (cut.Key == (key | uint64_t(p + 1) << 40)) {
          aEnd = aStart + cut.Length;
          return TIndicSyllableType(cut.Type);
        }
      }
      if (!fBitsMade) MakeBits();
      int32_t ends[5];
      const TWindowSets window(fBits.data(), fWords, fPresent, aStart);
      TSyllableGrammar<TWindowSets>(window).Ends(forms, ends);
      if (*std::max_element(std::begin(ends), std::end(ends)) >= TWindowSets::kGlyphs) {
        const TListSets list(fCategories, aStart);
        TSyllableGrammar<TListSets>(list).Ends(forms, ends);
      }
      for (size_t f = 0; f < std::size(ends); ++f)
        if (ends[f] > best) {
          best = ends[f];
          type = TIndicSyllableType(f);
        }
      const int32_t read = window.LastRead() + 1;  // glyphs read
      if (read >= 1 && read <= kKeyGlyphs) {
        const uint64_t readKey = key >> (5 * (kKeyGlyphs - read));
        CutOf(readKey, read) = TCut{readKey | uint64_t(read) << 40, uint8_t(type), uint8_t(std::max(best, 1))};
      }
    }
    aEnd = aStart + std::max(best, 1);
    return type;
  }

 private:
  // Per thread, kept from one segment to the next; FindSyllables does not
  // nest.
  static thread_local std::vector<uint8_t> tCategories;
  static thread_local std::vector<uint64_t> tBits;
  std::vector<uint8_t>& fCategories;
  std::vector<uint64_t>& fBits;  // fWords words per category
  size_t fWords;
  // The bit rows, made when the first cut is not found among the kept ones.
  void MakeBits() const {
    fBits.assign(fWords * (CS + 1), 0);
    for (size_t i = 0; i < fCategories.size(); ++i) {
      const uint8_t category = fCategories[i];
      if (category == kForeign) continue;
      fBits[category * fWords + (i >> 6)] |= uint64_t(1) << (i & 63);
      fPresent |= TCategorySet(1) << category;
    }
    fBitsMade = true;
  }
  mutable TCategorySet fPresent = 0;  // the categories of the segment
  mutable bool fBitsMade = false;

  // Keys: the categories of the glyphs from the cluster's start, five bits
  // each (30 for a foreign one, 31 past the end), and their count above.
  static constexpr int32_t kKeyGlyphs = 8;
  uint64_t KeyStep(uint64_t aKey, int32_t aAt) const {
    const uint8_t category = size_t(aAt) < fCategories.size() ? fCategories[size_t(aAt)] : 31;
    return aKey << 5 | (category == kForeign ? 30 : category);
  }
  struct TCut {
    uint64_t Key = ~uint64_t(0);  // no key has all 64 bits set
    uint8_t Type = 0;
    uint8_t Length = 0;
  };
  static constexpr unsigned kCutBits = 11;
  static TCut& CutOf(uint64_t aKey, int32_t aGlyphs) {
    const uint64_t key = aKey | uint64_t(aGlyphs) << 40;
    TCut* cuts = tCuts.get();
    if (!cuts) cuts = MakeCuts();
    return cuts[size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kCutBits))];
  }
  // Made on a thread's first syllable: every thread's own block would
  // otherwise carry the table, and most threads never shape.
  [[gnu::noinline]] static TCut* MakeCuts() {
    tCuts = std::make_unique<TCut[]>(size_t(1) << kCutBits);
    return tCuts.get();
  }
  static thread_local std::unique_ptr<TCut[]> tCuts;
};

thread_local std::vector<uint8_t> TSyllableMachine::tCategories;
thread_local std::vector<uint64_t> TSyllableMachine::tBits;
constinit thread_local std::unique_ptr<TSyllableMachine::TCut[]> TSyllableMachine::tCuts;

// The segment's categories into the thread's buffer for them: the steps
// that ask do not nest, and each segment would make a list of its own.
const std::vector<uint8_t>& Categories(const TScriptSegment& aScriptSegment) {
  thread_local std::vector<uint8_t> tCategories;
  const int32_t count = aScriptSegment.Count();
  tCategories.resize(size_t(count));
  uint8_t* categories = tCategories.data();  // see TSyllableMachine's constructor
  for (int32_t i = 0; i < count; ++i) categories[i] = aScriptSegment.Items(i)->IndicCategory();
  return tCategories;
}

void StorePlain(TOTLFDebugGeneric* aNode, const QString& aText) {
  if (aNode) aNode->StoreInformation(aText, TOTLFDebugMessageType::dmtPlain);
}

struct TSyllableGlyph {
  const TGlyphCore* Glyph;
  bool NewLine;
};

// The segment's glyphs as the syllable step left them, shared by its lines:
// one block, counted without atomics, as a trace is read and freed by one
// thread at a time.
class TSyllableGlyphList {
 public:
  static TSyllableGlyphList* Make(const TScriptSegment& aScriptSegment) {
    const size_t count = size_t(aScriptSegment.Count());
    void* block = ::operator new(sizeof(TSyllableGlyphList) + count * sizeof(TSyllableGlyph));
    auto* list = new (block) TSyllableGlyphList();
    TSyllableGlyph* glyphs = list->Glyphs();
    for (size_t i = 0; i < count; ++i) {
      const TGlyphPositioning* p = aScriptSegment.Items(int32_t(i));
      new (glyphs + i) TSyllableGlyph{p->Glyph(), p->IsNewLine()};
    }
    return list;
  }
  void Take() { ++fUsers; }
  void Drop() {
    if (--fUsers > 0) return;
    this->~TSyllableGlyphList();
    ::operator delete(this);
  }
  const TSyllableGlyph& operator[](size_t aIndex) const { return Glyphs()[aIndex]; }

 private:
  TSyllableGlyphList() = default;
  ~TSyllableGlyphList() = default;
  TSyllableGlyph* Glyphs() const {
    return reinterpret_cast<TSyllableGlyph*>(const_cast<TSyllableGlyphList*>(this) + 1);
  }
  size_t fUsers = 0;  // a word, so the glyphs after it are aligned
};
static_assert(sizeof(TSyllableGlyphList) % alignof(TSyllableGlyph) == 0);

// "Index <first> - <last> : <type> : <names>", made when read.
class TSyllableLine : public TOTLFDebugInfo {
 public:
  TSyllableLine(TGlyphRun* aRoot, TOTLFDebugBase* aParent, TSyllableGlyphList& aGlyphs, int32_t aFirst,
                int32_t aLast, uint8_t aType)
      : TOTLFDebugInfo(aRoot, aParent, TOTLFDebugMessageType::dmtPlain),
        fGlyphs(aGlyphs), fFirst(aFirst), fLast(aLast), fType(aType) {
    fGlyphs.Take();
  }
  ~TSyllableLine() override { fGlyphs.Drop(); }
  TSyllableLine(const TSyllableLine&) = delete;
  TSyllableLine& operator=(const TSyllableLine&) = delete;

 protected:
  QString MakeInfo() const override {
    QString text = QStringLiteral("Index ") + QString::number(fFirst) + QStringLiteral(" - ") +
                   QString::number(fLast) + QStringLiteral(" : ") + SyllableTypeName(fType) + QStringLiteral(" : ");
    for (int32_t i = fFirst; i <= fLast; ++i) {
      if (i > fFirst) text += QLatin1Char(' ');
      const TSyllableGlyph& g = fGlyphs[size_t(i)];
      if (g.NewLine)
        text += QLatin1String("newline");
      else if (g.Glyph)
        text += g.Glyph->Name();
    }
    return text;
  }

 private:
  TSyllableGlyphList& fGlyphs;
  int32_t fFirst, fLast;
  uint8_t fType;
};

}  // namespace

namespace {

uint16_t SearchCategoryAndPosition(int32_t aCodePoint) {
  const auto* end = std::end(kIndicRanges);
  const auto* range = std::upper_bound(std::begin(kIndicRanges), end, aCodePoint,
                                       [](int32_t aValue, const TIndicRange& aRange) { return aValue < aRange.First; });
  if (range != std::begin(kIndicRanges) && aCodePoint <= (range - 1)->Last)
    return uint16_t((range - 1)->Category | (range - 1)->Position << 8);
  return uint16_t(X | END << 8);
}

// The nine scripts' blocks, where nearly every segment's characters are,
// read from a table made once.
constexpr int32_t kBlocksFirst = 0x0900, kBlocksLast = 0x0DFF;

}  // namespace

uint16_t IndicCategoryAndPosition(int32_t aCodePoint) {
  static const std::array<uint16_t, kBlocksLast - kBlocksFirst + 1> kBlocks = [] {
    std::array<uint16_t, kBlocksLast - kBlocksFirst + 1> blocks{};
    for (int32_t cp = kBlocksFirst; cp <= kBlocksLast; ++cp)
      blocks[size_t(cp - kBlocksFirst)] = SearchCategoryAndPosition(cp);
    return blocks;
  }();
  if (aCodePoint >= kBlocksFirst && aCodePoint <= kBlocksLast) return kBlocks[size_t(aCodePoint - kBlocksFirst)];
  return SearchCategoryAndPosition(aCodePoint);
}

QString IndicCategoryName(uint8_t aCategory) {
  static const char* const kNames[] = {
      "X",  "C",    "V",     "N",  "H",  "ZWNJ",   "ZWJ", "M", "SM", "A", "PLACEHOLDER", "DOTTEDCIRCLE",
      "RS", "MPst", "Repha", "Ra", "CM", "Symbol", "CS"};
  if (aCategory < std::size(kNames)) return QString::fromLatin1(kNames[aCategory]);
  if (aCategory == SMPst) return QStringLiteral("SMPst");
  return QString::number(aCategory);
}

QString IndicPositionName(uint8_t aPosition) {
  static const char* const kNames[] = {
      "START",   "RA_TO_BECOME_REPH", "PRE_M",       "PRE_C",  "BASE_C",     "AFTER_MAIN", "ABOVE_C", "BEFORE_SUB",
      "BELOW_C", "AFTER_SUB",         "BEFORE_POST", "POST_C", "AFTER_POST", "SMVD",       "END"};
  if (aPosition < std::size(kNames)) return QString::fromLatin1(kNames[aPosition]);
  return QString::number(aPosition);
}

QString SyllableTypeName(uint8_t aType) {
  static const char* const kNames[] = {"consonant syllable", "vowel syllable", "standalone cluster",
                                       "symbol cluster",     "broken cluster", "non indic cluster"};
  if (aType < std::size(kNames)) return QString::fromLatin1(kNames[aType]);
  return QString::number(aType);
}

bool FindSyllables(const std::vector<uint8_t>& aCategories, std::vector<uint8_t>& aSyllables) {
  aSyllables.resize(aCategories.size());  // every place is in a syllable below
  uint8_t* syllables = aSyllables.data();  // see TSyllableMachine's constructor
  const TSyllableMachine machine(aCategories);
  bool broken = false;
  uint8_t serial = 0;
  const int32_t count = int32_t(aCategories.size());
  for (int32_t start = 0; start < count;) {
    int32_t end = start + 1;
    TIndicSyllableType type = machine.Next(start, end);
    // One SMPst alone is not a cluster of its own.
    if (end == start + 1 && aCategories[size_t(start)] == SMPst) type = TIndicSyllableType::istNonIndic;
    if (type == TIndicSyllableType::istBroken) broken = true;
    serial = serial >= 15 ? 1 : uint8_t(serial + 1);
    const uint8_t syllable = uint8_t(serial << 4 | uint8_t(type));
    // Most syllables are a few glyphs: set in place, where a call to fill
    // them cost more than the stores.
    for (int32_t k = start; k < end; ++k) syllables[k] = syllable;
    start = end;
  }
  return broken;
}

std::vector<TIndicDottedCircle> FindBrokenClusters(const std::vector<uint8_t>& aSyllables,
                                                   const std::vector<uint8_t>& aCategories) {
  std::vector<TIndicDottedCircle> records;
  const size_t count = std::min(aSyllables.size(), aCategories.size());
  int32_t last = -1;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t syllable = aSyllables[i];
    if ((syllable & 0x0F) != uint8_t(TIndicSyllableType::istBroken) || int32_t(syllable) == last) continue;
    last = syllable;
    size_t index = i;
    while (index < count && aSyllables[index] == syllable && aCategories[index] == Repha) ++index;
    records.push_back(TIndicDottedCircle{int32_t(index), int32_t(i)});
  }
  return records;
}

std::vector<int32_t> FindVowelConstraints(int32_t aScriptIndex, const std::vector<int32_t>& aCodePoints) {
  std::vector<int32_t> positions;
  // The table holds each script's sequences together.
  const auto* first = std::find_if(std::begin(kVowelConstraints), std::end(kVowelConstraints),
                                   [aScriptIndex](const TVowelConstraint& c) { return c.Script == aScriptIndex; });
  const auto* last = std::find_if(first, std::end(kVowelConstraints),
                                  [aScriptIndex](const TVowelConstraint& c) { return c.Script != aScriptIndex; });
  if (first == last) return positions;
  // The first codes of the script's sequences, so most positions are passed
  // over with one test instead of a walk through the script's sequences.
  int32_t lowest = first->Codes[0];
  for (const TVowelConstraint* it = first; it != last; ++it) lowest = std::min(lowest, it->Codes[0]);
  uint64_t starts[2] = {0, 0};
  bool filtered = true;  // false when the first codes span more than the two words
  for (const TVowelConstraint* it = first; it != last; ++it) {
    const int32_t bit = it->Codes[0] - lowest;
    if (bit >= 128)
      filtered = false;
    else
      starts[bit >> 6] |= uint64_t(1) << (bit & 63);
  }
  const size_t count = aCodePoints.size();
  for (size_t p = 0; p < count;) {
    const int32_t code = aCodePoints[p];
    size_t matched = 0;
    const int32_t bit = code - lowest;
    if (filtered && (bit < 0 || bit >= 128 || !(starts[bit >> 6] >> (bit & 63) & 1))) {
      ++p;
      continue;
    }
    for (const TVowelConstraint* it = first; it != last; ++it) {
      const TVowelConstraint& constraint = *it;
      if (constraint.Codes[0] != code || p + size_t(constraint.Count) > count) continue;
      if (std::equal(constraint.Codes, constraint.Codes + constraint.Count, aCodePoints.begin() + std::ptrdiff_t(p))) {
        matched = size_t(constraint.Count);
        break;
      }
    }
    if (matched == 0) {
      ++p;
      continue;
    }
    positions.push_back(int32_t(p + matched - 1));
    p += matched;
  }
  return positions;
}

// ---- the steps on a segment

void SetIndicProperties(TScriptSegment& aScriptSegment) {
  for (int32_t i = 0; i < aScriptSegment.Count(); ++i) {
    TGlyphPositioning* glyph = aScriptSegment.Items(i);
    const uint16_t value = IndicCategoryAndPosition(glyph->OriginalCodepoint());
    glyph->SetIndicCategory(uint8_t(value & 0xFF));
    glyph->SetIndicPosition(uint8_t(value >> 8));
  }
}

bool SetupIndicSyllables(TScriptSegment& aScriptSegment) {
  thread_local std::vector<uint8_t> syllables;  // kept: the step does not nest
  const bool broken = FindSyllables(Categories(aScriptSegment), syllables);
  const int32_t count = aScriptSegment.Count();
  if (count == 0) return broken;
  TOTLFDebugData* data = aScriptSegment.DebugData();
  TOTLFDebugGeneric* node = data ? data->StoreShaperStep(QStringLiteral("Syllables")) : nullptr;
  // Held by the step while it adds the lines, so the list outlives a line
  // that goes at once.
  TSyllableGlyphList* glyphs = nullptr;
  if (node) {
    glyphs = TSyllableGlyphList::Make(aScriptSegment);
    glyphs->Take();
  }
  struct TRelease {
    TSyllableGlyphList* Glyphs;
    ~TRelease() {
      if (Glyphs) Glyphs->Drop();
    }
  } release{glyphs};
  for (int32_t first = 0; first < count && !aScriptSegment.AtBreakPoint();) {
    const uint8_t syllable = syllables[size_t(first)];
    int32_t last = first;
    aScriptSegment.Items(first)->SetSyllable(syllable);
    while (last + 1 < count && syllables[size_t(last + 1)] == syllable) aScriptSegment.Items(++last)->SetSyllable(syllable);
    if (node)
      node->MakeInformation<TSyllableLine>(*glyphs, first, last, uint8_t(syllable & 0x0F));
    first = last + 1;
  }
  return broken;
}

void InsertVowelConstraintDottedCircles(TScriptSegment& aScriptSegment) {
  if (aScriptSegment.Root() && aScriptSegment.Root()->AllInstances()) return;
  IShapingFont* font = aScriptSegment.Font();
  if (!font || !font->FirstGlyph()) return;
  const int32_t script = IndicScriptIndex(aScriptSegment.Script());
  if (script < 0) return;
  // Kept per thread: the step does not nest.
  thread_local std::vector<int32_t> indexes, codes;
  indexes.clear();
  codes.clear();
  // A sequence within the runs of records that stand for their characters
  // is a sequence of the whole segment's code points too: without one there,
  // no record needs to be asked whether it stands for its character.
  for (int32_t i = 0; i < aScriptSegment.Count(); ++i) codes.push_back(aScriptSegment.Items(i)->OriginalCodepoint());
  if (FindVowelConstraints(script, codes).empty()) return;
  TScriptSegmentNormalizeFont adapter(font);
  for (int32_t i = 0; i < aScriptSegment.Count();) {
    if (!adapter.StandsForCharacter(aScriptSegment.Items(i))) {
      ++i;
      continue;
    }
    codes.assign(1, aScriptSegment.Items(i)->OriginalCodepoint());
    int32_t end = i + 1;
    for (; end < aScriptSegment.Count() && adapter.StandsForCharacter(aScriptSegment.Items(end)); ++end)
      codes.push_back(aScriptSegment.Items(end)->OriginalCodepoint());
    for (int32_t position : FindVowelConstraints(script, codes)) indexes.push_back(i + position);
    i = end;
  }
  if (indexes.empty()) return;
  TGlyphCore* circle = nullptr;
  if (!font->ShapingDocument()->GlyphByCodepoint(0x25CC, circle)) circle = nullptr;
  TOTLFDebugData* data = aScriptSegment.DebugData();
  TOTLFDebugGeneric* node = data ? data->StoreShaperStep(QStringLiteral("Dotted circles")) : nullptr;
  for (size_t j = 0; j < indexes.size(); ++j) {
    const int32_t index = indexes[j] + int32_t(j);
    auto record =
        std::make_unique<TGlyphPositioning>(&aScriptSegment, circle ? circle : font->FirstGlyph(), nullptr, 0x25CC);
    // Without a circle of its own the font shows its first glyph, which no
    // substitution may take for the circle.
    if (!circle) record->IncludeGSUB = false;
    aScriptSegment.Insert(index, std::move(record));
    StorePlain(node, Format(QStringLiteral("Inserted dotted circle at index %d because of a vowel sequence that "
                                           "looks like another vowel"),
                            {index}));
  }
}

void InsertBrokenClusterDottedCircles(TScriptSegment& aScriptSegment) {
  if (aScriptSegment.Root() && aScriptSegment.Root()->AllInstances()) return;
  IShapingFont* font = aScriptSegment.Font();
  TGlyphCore* circle = nullptr;
  if (!font || !font->ShapingDocument()->GlyphByCodepoint(0x25CC, circle) || !circle) return;
  thread_local std::vector<uint8_t> syllables;  // kept: the step does not nest
  syllables.resize(size_t(aScriptSegment.Count()));
  for (int32_t i = 0; i < aScriptSegment.Count(); ++i) syllables[size_t(i)] = aScriptSegment.Items(i)->Syllable();
  const std::vector<TIndicDottedCircle> records = FindBrokenClusters(syllables, Categories(aScriptSegment));
  if (records.empty()) return;
  TOTLFDebugData* data = aScriptSegment.DebugData();
  TOTLFDebugGeneric* node = data ? data->StoreShaperStep(QStringLiteral("Dotted circles")) : nullptr;
  for (size_t i = 0; i < records.size() && !aScriptSegment.AtBreakPoint(); ++i) {
    const TGlyphPositioning* source = aScriptSegment.Items(records[i].Source + int32_t(i));
    auto record = std::make_unique<TGlyphPositioning>(&aScriptSegment, circle, nullptr, 0x25CC);
    record->SetIndicCategory(DOTTEDCIRCLE);
    record->SetIndicPosition(END);
    record->SetSyllable(source->Syllable());
    record->SetShaperMask(source->ShaperMask());
    record->ShaperState().NoGlyphClass = true;
    const int32_t index = records[i].Index + int32_t(i);
    aScriptSegment.Insert(index, std::move(record));
    StorePlain(node, Format(QStringLiteral("Inserted dotted circle at index %d because of a broken cluster"), {index}));
  }
}

}  // namespace qm
