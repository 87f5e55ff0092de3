/*
 * Maps each status colour to a text and background pair, and measures the contrast of two colours
 * from their relative luminance, as the 4.5:1 goal is defined.
 */
#include "canupdate/status_colours.hpp"

#include <algorithm>
#include <cmath>

namespace tessaro::canupdate {

ColourPair readableColours(StatusColour c) {
  switch (c) {
    case StatusColour::Black: return {0x000000, 0xE8E8E8};   // waiting
    case StatusColour::Lime: return {0xFFFFFF, 0x1E7B34};    // OK
    case StatusColour::Red: return {0xFFFFFF, 0xB00020};     // errors
    case StatusColour::Grey: return {0xFFFFFF, 0x6B6B6B};    // not used, error of an earlier step
    case StatusColour::Green: return {0xFFFFFF, 0x1B5E20};   // writing
    case StatusColour::Blue: return {0xFFFFFF, 0x0D47A1};    // reading
    case StatusColour::Yellow: return {0x000000, 0xFFD54F};  // erasing
  }
  // Reached only for a value outside the listed enumerators.
  return {0x000000, 0xFFFFFF};
}

namespace {

double channel(std::uint32_t rgb, int shift) {
  const double c = ((rgb >> shift) & 0xFF) / 255.0;
  // Converts an sRGB channel to linear light: values up to 0.03928 scale linearly, higher ones
  // follow the 2.4 power curve.
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t rgb) {
  return 0.2126 * channel(rgb, 16) + 0.7152 * channel(rgb, 8) + 0.0722 * channel(rgb, 0);
}

}  // namespace

double contrastRatio(std::uint32_t a, std::uint32_t b) {
  const double la = luminance(a), lb = luminance(b);
  // The 0.05 added to each side keeps the ratio finite: black on white gives (1+0.05)/(0+0.05)=21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace tessaro::canupdate
