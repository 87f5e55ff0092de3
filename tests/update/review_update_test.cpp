// An address field is any decimal integer 0 to 255, however many leading
// zeros it is written with.
#include <gtest/gtest.h>

#include "update/ip_address.hpp"

namespace tessaro {
namespace {

TEST(ReviewValidIp, FieldsWithLeadingZeros) {
  struct {
    const char* text;
    std::optional<IpFields> fields;
  } cases[] = {
      {"0192.168.2.205", IpFields{192, 168, 2, 205}},
      {"192.168.0002.0205", IpFields{192, 168, 2, 205}},
      {"0000000000000000000010.0.0.1", IpFields{10, 0, 0, 1}},
      {" 0010 . 0 . 0 . 0001 ", IpFields{10, 0, 0, 1}},
      {"0256.1.1.1", std::nullopt},
      {"1.1.1.99999999999999999999", std::nullopt},  // far beyond 255, never wraps
      {"1000.1.1.1", std::nullopt},
      {"1.2.3.+4", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Valid_IP(c.text), c.fields) << '"' << c.text << '"';
  EXPECT_EQ(addressFromFields({"010", "001", "0002", "5"}), "10.1.2.5");
}

}  // namespace
}  // namespace tessaro
