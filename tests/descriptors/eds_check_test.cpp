// The EDS conformance check finds what makes a file unusable for a master's tools.
#include "descriptors/eds_check.hpp"

#include <gtest/gtest.h>

#include "descriptors/eds_canopen.hpp"

using namespace tessaro;

namespace {

// A sound file: one receive and one transmit PDO, one server object.
std::string soundEds() {
  ProjectInMemory p;
  p.set("CANopen_RPDO.xml", "<R><row COB-ID=\"513\" Dimension=\"2\"/></R>");
  p.set("CANopen_TPDO.xml", "<T><row COB-ID=\"385\" Dimension=\"1\"/></T>");
  p.set("CANopen_Define_Server_SDO_Read.xml",
        "<S><row NrPdo=\"1\" Index=\"0x2000\" SubIndex=\"1\" Dimension=\"1\"/></S>");
  return canopen::writeEds(p);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TEST(EdsCheck, TheSoundFilePassesAndEachDamageIsFound) {
  const std::string good = soundEds();
  ASSERT_TRUE(checkEds(good).empty()) << formatEdsProblems(checkEds(good));
  struct Case {
    const char* name;
    std::string text;
    const char* problem;
  } const cases[] = {
      {"a listed object without its section", replaced(good, "[1017]", "[1019]"),
       "the object 0x1017 is listed but has no section [1017]"},
      {"an object section nobody lists", replaced(good, "5=0x1280", "5=0x1017\r\n"),
       "the object 0x1017 is listed twice"},
      {"SupportedObjects too high", replaced(good, "SupportedObjects=3", "SupportedObjects=4"),
       "[MandatoryObjects] has no entry 4 of its 4"},
      {"SubNumber not the sub-index count", replaced(good, "[1600]\r\nSubNumber=3", "[1600]\r\nSubNumber=4"),
       "SubNumber=4 but [1600] has 3 sub-index sections"},
      {"a data type that does not exist", replaced(good, "DataType=0x0006", "DataType=0x0030"),
       "DataType 0x0030 is not a data type of the dictionary"},
      {"an access type that does not exist", replaced(good, "AccessType=rww", "AccessType=rx"),
       "AccessType rx is not allowed"},
      {"PDOMapping 2", replaced(good, "PDOMapping=1", "PDOMapping=2"), "PDOMapping 2 is neither 0 nor 1"},
      {"a COB-ID beyond 11 bits", replaced(good, "0x00000201", "0x00000801"),
       "the COB-ID in 0x00000801 is outside 0 to 0x7FF (11-bit identifier)"},
      {"a value too big for its type", replaced(good, "DefaultValue=0xFE", "DefaultValue=0x1FE"),
       "0x1FE does not fit the data type 0x0005"},
      {"a default outside its limits", replaced(good, "LowLimit=0x0000", "LowLimit=0x0001"),
       "DefaultValue 0x0000 is outside its limits"},
      {"a mapping to an object that is not there", replaced(good, "0x60000208", "0x60000308"),
       "0x60000308 maps [6000sub3], which is not there"},
      {"a mapping of the wrong length", replaced(good, "0x60000208", "0x60000210"),
       "0x60000210 maps 16 bits of [6000sub2], which has 8"},
      {"a mapping to an object that cannot be mapped", replaced(good, "0x60500108", "0x10010008"),
       "0x10010008 maps [1001], which is not PDO-mappable"},
      {"NrOfRXPDO wrong", replaced(good, "NrOfRXPDO=1", "NrOfRXPDO=2"),
       "NrOfRXPDO=2 but 1 PDO communication objects are there"},
      {"a section twice", good + "[1000]\r\nParameterName=x\r\n", "the section [1000] appears a second time"},
      {"a key twice", replaced(good, "Lines=0", "Lines=0\r\nlines=1"), "the key lines appears twice in [Comments]"},
      {"a line that is no entry", replaced(good, "Lines=0", "Lines 0"),
       "a line that is neither a section, a key=value entry nor a comment"},
      {"a character outside ASCII", replaced(good, "Vendor Id", "Vendor \xC3\xA9"),
       "a character outside printable ASCII"},
      {"no mandatory objects", replaced(good, "[MandatoryObjects]", "[Mandatory]"),
       "the section [MandatoryObjects] is missing"},
  };
  for (const Case& c : cases) {
    const std::string report = formatEdsProblems(checkEds(c.text));
    EXPECT_FALSE(report.empty()) << c.name;
    EXPECT_NE(report.find(c.problem), std::string::npos) << c.name << "\n" << report;
  }
}

TEST(EdsCheck, ProblemsNameTheirLines) {
  const std::string text =
      "[FileInfo]\nEDSVersion=4.0\n[DeviceInfo]\nNrOfRXPDO=1\n[MandatoryObjects]\nSupportedObjects=0\n";
  const auto problems = checkEds(text);
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(formatEdsProblems(problems).substr(0, 8), "line 4: ");
  EXPECT_NE(formatEdsProblems(problems).find("the mandatory object 0x1000 is not listed"), std::string::npos);
  EXPECT_FALSE(checkEds("").empty());
}
