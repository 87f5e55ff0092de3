#include "canupdate/status_colours.hpp"

#include <gtest/gtest.h>

#include "canupdate/auto_sequence.hpp"

namespace tessaro::canupdate {
namespace {

TEST(StatusColours, ContrastRatioOfKnownPairs) {
  EXPECT_NEAR(contrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(0xFFFFFF, 0x000000), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(0x777777, 0x777777), 1.0, 1e-9);
  EXPECT_NEAR(contrastRatio(0x767676, 0xFFFFFF), 4.54, 0.01);  // the usual grey threshold
  // What the window used to paint: lime and yellow on the grey window.
  EXPECT_LT(contrastRatio(0x00FF00, 0xEFEFEF), 1.5);
  EXPECT_LT(contrastRatio(0xFFFF00, 0xEFEFEF), 1.5);
}

TEST(StatusColours, EveryStatusReadsAtLeastFourAndAHalfToOne) {
  for (StatusColour c : {StatusColour::Black, StatusColour::Lime, StatusColour::Red, StatusColour::Grey,
                         StatusColour::Green, StatusColour::Blue, StatusColour::Yellow}) {
    const ColourPair p = readableColours(c);
    EXPECT_GE(contrastRatio(p.text, p.background), 4.5) << static_cast<int>(c);
  }
  // States stay apart: OK, an error, writing and reading do not share a background.
  EXPECT_NE(readableColours(StatusColour::Lime).background, readableColours(StatusColour::Red).background);
  EXPECT_NE(readableColours(StatusColour::Green).background, readableColours(StatusColour::Blue).background);
}

// Every value of the three status labels. Colours as 0xRRGGBB (the system
// colour values hold red in the low byte: red 0x0000FF is 0xFF0000 here).
TEST(StatusDisplay, EveryValueTextAndColour) {
  struct Row {
    int value;
    const char *init, *firm, *proj;
    std::uint32_t initRgb, firmRgb, projRgb;
  };
  constexpr std::uint32_t black = 0x000000, lime = 0x00FF00, red = 0xFF0000, grey = 0x808080, green = 0x008000,
                          blue = 0x0000FF, yellow = 0xFFFF00;
  const Row rows[] = {
      {0, "Waiting...", "Not Used", "Not Used", black, grey, grey},
      {1, "OK", "Waiting...", "Waiting...", lime, black, black},
      {2, "Device Not Found", "OK", "OK", red, lime, lime},
      {3, "", "Write in Progress...", "Write in Progress...", 0, green, green},
      {4, "Error", "Read in Progress...", "Read in Progress...", grey, blue, blue},
      {5, "Error", "Error", "Error", grey, red, red},
      {6, "Error", "Error After Read", "Error After Read", grey, red, red},
      {7, "Error", "File Firmware not found", "File Project not found", grey, red, red},
      {8, "Error", "", "Erase Memory", grey, 0, yellow},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(initLook(r.value).text, r.init) << r.value;
    EXPECT_EQ(firmLook(r.value).text, r.firm) << r.value;
    EXPECT_EQ(projLook(r.value).text, r.proj) << r.value;
    if (*r.init) {
      EXPECT_EQ(rgbOf(initLook(r.value).colour), r.initRgb) << r.value;
    }
    if (*r.firm) {
      EXPECT_EQ(rgbOf(firmLook(r.value).colour), r.firmRgb) << r.value;
    }
    if (*r.proj) {
      EXPECT_EQ(rgbOf(projLook(r.value).colour), r.projRgb) << r.value;
    }
  }
}

}  // namespace
}  // namespace tessaro::canupdate
