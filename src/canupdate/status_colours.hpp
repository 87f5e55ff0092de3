#pragma once
// What the updater window paints a status value with: each colour of the
// status table becomes a text colour on a background that reads at a
// contrast of at least 4.5:1 (the lime "OK" on the grey window did not). The
// word itself carries the state; the colour only helps.
#include <cstdint>

#include "canupdate/auto_sequence.hpp"

namespace tessaro::canupdate {

struct ColourPair {
  std::uint32_t text;        // 0xRRGGBB
  std::uint32_t background;  // 0xRRGGBB
};

ColourPair readableColours(StatusColour c);

// Contrast ratio of two sRGB colours (1 to 21), from their relative luminance.
double contrastRatio(std::uint32_t a, std::uint32_t b);

}  // namespace tessaro::canupdate
