#include "canupdate/status_colours.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tessaro::canupdate
