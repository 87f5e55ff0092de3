/*
 * Checks the general-parameter settings of each product type end to end: which message
 * Controllo_Dati returns for every check and in which order the checks fire, which elements go to
 * and come back from the Par_Gen XML file and with what values, and the schema data (controls,
 * kinds, defaults, item lists, groups) the dialog is built from. Most tests are gtest
 * value-parameterized suites fed by case tables. Each case starts from a fresh ParGenSettings
 * holding the type's defaults, applies element/value edits through setValue, then validates, saves
 * or loads. File tests work in their own TempDir through writeFileAtomic and readFileBytes, and
 * expected messages are the English texts of a default TextTable.
 */
#include "tables/pargen.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "common/atomic_file.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

using Edits = std::vector<std::pair<std::string, std::string>>;

// One table, built on the first call and shared by every case through a function-local static; its
// default texts are the English messages the cases spell out. MessagesComeFromTheTextTable builds
// a table of its own, so overriding a text there never reaches this one.
const TextTable& englishTexts() {
  static const TextTable t;
  return t;
}

// Starts from the type's defaults and applies the edits in their order, so a later edit of the
// same element overwrites an earlier one. It then returns the text of the first error
// Controllo_Dati reports. No error gives an empty string, which is how CheckCase::expected spells
// "valid".
std::string validate(ProductType type, const Edits& edits) {
  ParGenSettings s(type);
  for (const auto& [e, v] : edits) s.setValue(e, v);
  auto err = s.Controllo_Dati(englishTexts());
  return err ? err->message : std::string();
}

// Joins with one blank between items and none at either end, e.g. {"GB_J1939", "GB_CAN"} gives
// "GB_J1939 GB_CAN". An empty vector gives an empty string, which AddressChains expects for types
// without an address block.
std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : " ") + s;
  return out;
}

// ---------------------------------------------------------------------------
// Every check, one case each (with its boundaries and conditions).

struct CheckCase {
  // Becomes the gtest test name through the name generators below, so it may hold only letters,
  // digits and underscores and must be unique within its instantiation; the pointed-to text must
  // outlive the suite.
  const char* name;
  // Product type whose schema validates the case; it also decides the defaults the edits are
  // applied on top of.
  ProductType type;
  // Element/value pairs set in order on top of the defaults; every element not named here keeps
  // the value of a new project.
  Edits edits;
  std::string expected;  // empty: the settings are valid
};

// Lets gtest print a failing case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& o, const CheckCase& c) { return o << c.name; }

// The J1939 time-out message of types 0 to 6, 8 and 10. MessagesComeFromTheTextTable shows it is
// the table's STR58 entry, since overriding STR58 replaces it.
const std::string k58 = "Error J1939!! TimeOut must be between 0 and 100000s";
// Device ID message for types 1, 3, 4, 5, 6, 8 and 10, and for type 9 only with device kind 1;
// type 0 stores no Device ID and type 2 leaves its value unchecked.
const std::string k370 = "Error J1939!! Device ID J1939 must be between 0 and 239";

// Each case edits fresh settings and expects the exact first message, or an empty string when they
// must pass; ranges are probed at the last valid value and one past it. Number texts are expected
// to read as decimal or 0x hex, so "0x186A0" (100000), "0xEF" (239) and " 12" pass, while a
// trailing blank, an empty text or words fail. Conditions matter: type 0 checks the remote-request
// registers only with J1939_Remote_Request at 1, when its all-zero defaults equal the time-out
// register 0. Type 2 rejects its own default of one fail once Stop Send Frames is ticked.
std::vector<CheckCase> fixedCases() {
  // Type 9 depends on Device_Type. Kind 0 limits TimeOut_Data to 255 and checks the FECA time-out
  // even with Filter_FECA 0. Kind 1 limits it to 100000, skips FECA, and checks the Device ID and,
  // when ticked, the gateway. PORT 10000 is refused for both kinds, unlike in type 3. For type
  // 1006 the CAN CobIDs must lie in 0..2047, yet 0x200007FF passes like 0x7FF (2047) while
  // 0x1FFFFFFF fails. Texts and 0xE00007FF get the valid-CobID message, and the J1939 CobIDs
  // accept up to 0x1FFFFFFF.
  return {
      // Product type 5.
      {"t5_defaults", 5, {}, ""},
      {"t5_timeout_max", 5, {{"J1939_TIMEOUT", "100000"}}, ""},
      {"t5_timeout_over", 5, {{"J1939_TIMEOUT", "100001"}}, k58},
      {"t5_timeout_negative", 5, {{"J1939_TIMEOUT", "-1"}}, k58},
      {"t5_timeout_hex", 5, {{"J1939_TIMEOUT", "0x186A0"}}, ""},
      {"t5_timeout_trailing_blank", 5, {{"J1939_TIMEOUT", "12 "}}, k58},
      {"t5_timeout_leading_blank", 5, {{"J1939_TIMEOUT", " 12"}}, ""},
      {"t5_timeout_empty", 5, {{"J1939_TIMEOUT", ""}}, k58},
      // The Device ID is checked as in the other types: the build puts it on the bus.
      {"t5_device_id_text", 5, {{"J1939_Device_ID", "not a number"}}, k370},
      {"t5_device_id_240", 5, {{"J1939_Device_ID", "240"}}, k370},
      {"t5_device_id_negative", 5, {{"J1939_Device_ID", "-1"}}, k370},
      {"t5_device_id_max", 5, {{"J1939_Device_ID", "0xEF"}}, ""},
      {"t5_device_id_before_stop_bits",
       5,
       {{"J1939_Device_ID", ""}, {"MODBUS_MASTER_STOPBITS", "1"}, {"MODBUS_MASTER_PARITY", "1"}},
       k370},
      {"t5_timeout_before_device_id", 5, {{"J1939_Device_ID", ""}, {"J1939_TIMEOUT", "-1"}}, k58},
      {"t5_two_stop_bits_odd",
       5,
       {{"MODBUS_MASTER_STOPBITS", "1"}, {"MODBUS_MASTER_PARITY", "1"}},
       "Error Modbus Master!! Two Stop Bits can be selected only if the Parity is NONE"},
      {"t5_two_stop_bits_even",
       5,
       {{"MODBUS_MASTER_STOPBITS", "1"}, {"MODBUS_MASTER_PARITY", "2"}},
       "Error Modbus Master!! Two Stop Bits can be selected only if the Parity is NONE"},
      {"t5_two_stop_bits_none", 5, {{"MODBUS_MASTER_STOPBITS", "1"}, {"MODBUS_MASTER_PARITY", "0"}}, ""},
      {"t5_one_stop_bit_odd", 5, {{"MODBUS_MASTER_STOPBITS", "0"}, {"MODBUS_MASTER_PARITY", "1"}}, ""},
      {"t5_master_timeout",
       5,
       {{"MODBUS_MASTER_TimeOut", "100001"}},
       "Error Modbus Master!! TimeOut must be between 0 and 100000ms"},
      {"t5_cyclic_delay_max", 5, {{"MODBUS_MASTER_CyclicDelay", "10000"}}, ""},
      {"t5_cyclic_delay",
       5,
       {{"MODBUS_MASTER_CyclicDelay", "10001"}},
       "Error Modbus Master!! Cyclic Delay must be between 0 and 10000ms"},

      // Product type 0.
      {"t0_defaults", 0, {}, ""},
      {"t0_timeout", 0, {{"J1939_TIMEOUT", "100001"}}, k58},
      {"t0_modreg",
       0,
       {{"J1939_ModReg_TO", "65536"}},
       "Error J1939!! Modbus Register for TimeOut must be between 0 and 65535"},
      {"t0_rtr_off_not_checked",
       0,
       {{"J1939_RTR_Pri_Dest", "70000"}, {"J1939_RTR_PGN1", "0"}, {"J1939_RTR_PGN2", "x"}, {"J1939_RTR_SA", "0"}},
       ""},
      {"t0_rtr_pri",
       0,
       {{"J1939_Remote_Request", "1"}, {"J1939_RTR_Pri_Dest", "65536"}},
       "Error J1939!! Modbus Register for Remote Request (Priority and Destination) must be between 0 and 65535"},
      {"t0_rtr_pgn1",
       0,
       {{"J1939_Remote_Request", "1"}, {"J1939_RTR_PGN1", "-1"}},
       "Error J1939!! Modbus Register for Remote Request (PGN 1) must be between 0 and 65535"},
      {"t0_rtr_pgn2",
       0,
       {{"J1939_Remote_Request", "1"}, {"J1939_RTR_PGN2", "abc"}},
       "Error J1939!! Modbus Register for Remote Request (PGN 2) must be between 0 and 65535"},
      {"t0_rtr_sa",
       0,
       {{"J1939_Remote_Request", "1"}, {"J1939_RTR_SA", "65536"}},
       "Error J1939!! Modbus Register for Remote Request (Source Address) must be between 0 and 65535"},
      {"t0_rtr_all_zero_equals_timeout_register",
       0,
       {{"J1939_Remote_Request", "1"}},
       "Error J1939!! Modbus Registers for Remote Request must be different form Modbus Register for TimeOut"},
      // Equal to the PGN 2 register, while priority and PGN 1 are equal too:
      // the time-out comparison comes before any pairwise one.
      {"t0_rtr_timeout_equals_pgn2",
       0,
       {{"J1939_Remote_Request", "1"},
        {"J1939_ModReg_TO", "5"},
        {"J1939_RTR_Pri_Dest", "1"},
        {"J1939_RTR_PGN1", "1"},
        {"J1939_RTR_PGN2", "5"},
        {"J1939_RTR_SA", "3"}},
       "Error J1939!! Modbus Registers for Remote Request must be different form Modbus Register for TimeOut"},
      {"t0_rtr_timeout_equals_sa",
       0,
       {{"J1939_Remote_Request", "1"},
        {"J1939_ModReg_TO", "9"},
        {"J1939_RTR_Pri_Dest", "1"},
        {"J1939_RTR_PGN1", "2"},
        {"J1939_RTR_PGN2", "3"},
        {"J1939_RTR_SA", "9"}},
       "Error J1939!! Modbus Registers for Remote Request must be different form Modbus Register for TimeOut"},
      {"t0_rtr_distinct",
       0,
       {{"J1939_Remote_Request", "1"},
        {"J1939_ModReg_TO", "9"},
        {"J1939_RTR_Pri_Dest", "1"},
        {"J1939_RTR_PGN1", "2"},
        {"J1939_RTR_PGN2", "3"},
        {"J1939_RTR_SA", "4"}},
       ""},
      {"t0_rtr_pri_pgn1",
       0,
       {{"J1939_Remote_Request", "1"},
        {"J1939_ModReg_TO", "9"},
        {"J1939_RTR_Pri_Dest", "1"},
        {"J1939_RTR_PGN1", "1"},
        {"J1939_RTR_PGN2", "1"},
        {"J1939_RTR_SA", "1"}},
       "Error J1939!! Modbus Register for Remote Request (Priority and Destination) must be different form Modbus "
       "Register for Remote Request (PGN 1)"},
      {"t0_rtr_pri_pgn2",
       0,
       {{"J1939_Remote_Request", "1"},
        {"J1939_ModReg_TO", "9"},
        {"J1939_RTR_Pri_Dest", "1"},
        {"J1939_RTR_PGN1", "2"},
        {"J1939_RTR_PGN2", "1"},
        {"J1939_RTR_SA", "1"}},
       "Error J1939!! Modbus Register for Remote Request (Priority and Destination) must be different form Modbus "
       "Register for Remote Request (PGN 2)"},
      {"t0_rtr_pri_sa",
       0,
       {{"J1939_Remote_Request", "1"},
        {"J1939_ModReg_TO", "9"},
        {"J1939_RTR_Pri_Dest", "1"},
        {"J1939_RTR_PGN1", "2"},
        {"J1939_RTR_PGN2", "2"},
        {"J1939_RTR_SA", "1"}},
       "Error J1939!! Modbus Register for Remote Request (Priority and Destination) must be different form Modbus "
       "Register for Remote Request (Source Address)"},
      {"t0_rtr_pgn1_pgn2",
       0,
       {{"J1939_Remote_Request", "1"},
        {"J1939_ModReg_TO", "9"},
        {"J1939_RTR_Pri_Dest", "1"},
        {"J1939_RTR_PGN1", "2"},
        {"J1939_RTR_PGN2", "2"},
        {"J1939_RTR_SA", "2"}},
       "Error J1939!! Modbus Register for Remote Request (PGN 1) must be different form Modbus Register for Remote "
       "Request (PGN 2)"},
      // Registers are compared as numbers: 0x10 and 16 are the same register.
      {"t0_rtr_pgn1_pgn2_hex",
       0,
       {{"J1939_Remote_Request", "1"},
        {"J1939_ModReg_TO", "9"},
        {"J1939_RTR_Pri_Dest", "1"},
        {"J1939_RTR_PGN1", "0x10"},
        {"J1939_RTR_PGN2", "16"},
        {"J1939_RTR_SA", "4"}},
       "Error J1939!! Modbus Register for Remote Request (PGN 1) must be different form Modbus Register for Remote "
       "Request (PGN 2)"},
      {"t0_rtr_pgn1_sa",
       0,
       {{"J1939_Remote_Request", "1"},
        {"J1939_ModReg_TO", "9"},
        {"J1939_RTR_Pri_Dest", "1"},
        {"J1939_RTR_PGN1", "2"},
        {"J1939_RTR_PGN2", "3"},
        {"J1939_RTR_SA", "2"}},
       "Error J1939!! Modbus Register for Remote Request (PGN 1) must be different form Modbus Register for Remote "
       "Request (Source Address)"},
      {"t0_rtr_pgn2_sa",
       0,
       {{"J1939_Remote_Request", "1"},
        {"J1939_ModReg_TO", "9"},
        {"J1939_RTR_Pri_Dest", "1"},
        {"J1939_RTR_PGN1", "2"},
        {"J1939_RTR_PGN2", "3"},
        {"J1939_RTR_SA", "3"}},
       "Error J1939!! Modbus Register for Remote Request (PGN 2) must be different form Modbus Register for Remote "
       "Request (Source Address)"},
      {"t0_slave_id_zero",
       0,
       {{"MODBUS_SLAVE_IDDEVICE", "0"}},
       "Error Modbus Slave!! ID Device must be between 1 and 247"},
      {"t0_slave_id_248",
       0,
       {{"MODBUS_SLAVE_IDDEVICE", "248"}},
       "Error Modbus Slave!! ID Device must be between 1 and 247"},
      {"t0_slave_id_247", 0, {{"MODBUS_SLAVE_IDDEVICE", "247"}}, ""},

      // Product type 1 (address bytes below).
      {"t1_defaults", 1, {}, ""},
      {"t1_timeout", 1, {{"J1939_TIMEOUT", "100001"}}, k58},
      {"t1_modreg",
       1,
       {{"J1939_ModReg_TO", "-5"}},
       "Error J1939!! Modbus Register for TimeOut must be between 0 and 65535"},
      {"t1_device_id", 1, {{"J1939_Device_ID", "240"}}, k370},
      {"t1_device_id_max", 1, {{"J1939_Device_ID", "239"}}, ""},
      {"t1_port", 1, {{"MODBUS_TCP_SLAVE_Port", "65536"}}, "Error Modbus TCP Slave!! PORT must be between 0 and 65535"},
      {"t1_port_max", 1, {{"MODBUS_TCP_SLAVE_Port", "65535"}}, ""},

      // Product type 2.
      {"t2_defaults", 2, {}, ""},
      {"t2_timeout", 2, {{"J1939_TIMEOUT", "100001"}}, k58},
      {"t2_device_id_unchecked", 2, {{"J1939_Device_ID", "999"}}, ""},
      {"t2_stop_send_default_fails",
       2,
       {{"J1939_Stop_Send_Frames", "1"}},
       "Error J1939!! Stop Send Frames Number of Fails must be between 2 and 200"},
      {"t2_stop_send_201",
       2,
       {{"J1939_Stop_Send_Frames", "1"}, {"J1939_SSF_Num_Fails", "201"}},
       "Error J1939!! Stop Send Frames Number of Fails must be between 2 and 200"},
      {"t2_stop_send_2", 2, {{"J1939_Stop_Send_Frames", "1"}, {"J1939_SSF_Num_Fails", "2"}}, ""},
      {"t2_stop_send_off", 2, {{"J1939_SSF_Num_Fails", "0"}}, ""},
      {"t2_port",
       2,
       {{"MODBUS_TCP_MASTER_Port", "65536"}},
       "Error Modbus TCP Master!! PORT must be between 0 and 65535"},
      {"t2_master_timeout",
       2,
       {{"MODBUS_TCP_MASTER_TimeOut", "100001"}},
       "Error Modbus TCP Master!! TimeOut must be between 0 and 100000ms"},
      {"t2_master_cyclic",
       2,
       {{"MODBUS_TCP_MASTER_CyclicDelay", "10001"}},
       "Error Modbus TCP Master!! Cyclic Delay must be between 0 and 10000ms"},

      // Product type 3.
      {"t3_defaults", 3, {}, ""},
      {"t3_timeout", 3, {{"J1939_TIMEOUT", "100001"}}, k58},
      {"t3_device_id", 3, {{"J1939_Device_ID", "240"}}, k370},
      {"t3_port", 3, {{"ETHERNET_Port", "65536"}}, "Error Ethernet!! PORT must be between 0 and 65535"},
      {"t3_port_10000_allowed", 3, {{"ETHERNET_Port", "10000"}}, ""},

      // Product type 4.
      {"t4_defaults", 4, {}, ""},
      {"t4_timeout", 4, {{"J1939_TIMEOUT", "100001"}}, k58},
      {"t4_device_id", 4, {{"J1939_Device_ID", "-1"}}, k370},
      {"t4_canopen_id_0", 4, {{"CANopen_ID", "0"}}, "Error CANopen!! Device ID must be between 1 and 127"},
      {"t4_canopen_id_128", 4, {{"CANopen_ID", "128"}}, "Error CANopen!! Device ID must be between 1 and 127"},
      {"t4_delay_unticked", 4, {{"CANopen_Delay", "256"}}, ""},
      {"t4_delay",
       4,
       {{"CANopen_Net_Operational", "1"}, {"CANopen_Delay", "256"}},
       "Error CANopen!! Delay must be between 0 and 255 seconds"},
      {"t4_sdo_unticked", 4, {{"CANopen_SDO_Client_TimeOut", "1000001"}}, ""},
      {"t4_sdo",
       4,
       {{"CANopen_En_SDO_Client", "1"}, {"CANopen_SDO_Client_TimeOut", "1000001"}},
       "Error CANopen!! TimeOut SDO must be between 0 and 1000000"},
      {"t4_ng_without_send_state", 4, {{"CANopen_En_NodeGuard", "1"}, {"CANopen_NG_Time_Send_Frames", "-1"}}, ""},
      {"t4_send_state_without_ng", 4, {{"CANopen_NG_Send_Frames", "1"}, {"CANopen_NG_Time_Send_Frames", "-1"}}, ""},
      {"t4_ng_and_send_state",
       4,
       {{"CANopen_En_NodeGuard", "1"}, {"CANopen_NG_Send_Frames", "1"}, {"CANopen_NG_Time_Send_Frames", "1000001"}},
       "Error CANopen!! Send Frame Every must be between 0 and 1000000"},

      // Product types 6 and 10.
      {"t6_defaults", 6, {}, ""},
      {"t6_timeout", 6, {{"J1939_TIMEOUT", "100001"}}, k58},
      {"t6_device_id", 6, {{"J1939_Device_ID", "240"}}, k370},
      {"t10_defaults", 10, {}, ""},
      {"t10_timeout", 10, {{"J1939_TIMEOUT", "x"}}, k58},
      {"t10_device_id", 10, {{"J1939_Device_ID", "240"}}, k370},

      // Product type 8.
      {"t8_defaults", 8, {}, ""},
      {"t8_timeout", 8, {{"Can_TimeOut", "100001"}}, k58},
      {"t8_feca_unticked", 8, {{"TimeOut_FECA", "100001"}}, ""},
      {"t8_feca",
       8,
       {{"Filter_FECA", "1"}, {"TimeOut_FECA", "100001"}},
       "Error J1939!! Filter FECA Time must be between 0 and 100000s"},
      {"t8_device_id", 8, {{"J1939_Device_ID", "240"}}, k370},
      {"t8_profi_id_0", 8, {{"Profi_ID", "0"}}, "Error PROFIBUS Slave!! ID Device must be between 1 and 125"},
      {"t8_profi_id_126", 8, {{"Profi_ID", "126"}}, "Error PROFIBUS Slave!! ID Device must be between 1 and 125"},
      {"t8_profi_id_125", 8, {{"Profi_ID", "125"}}, ""},

      // Product type 7 has no checks.
      {"t7_anything_goes",
       7,
       {{"TimeOut_Data", "x"}, {"J1939_Device_ID", "999"}, {"IP1", "300"}, {"PORT", "-1"}, {"Deley_FE", ""}},
       ""},
      {"t7_anything_goes_kind1", 7, {{"Device_Type", "1"}, {"TimeOut_Data", "x"}, {"J1939_Device_ID", "999"}}, ""},

      // Product type 9, by device kind.
      {"t9_defaults_kind0", 9, {}, ""},
      {"t9_defaults_kind1", 9, {{"Device_Type", "1"}}, ""},
      {"t9_timeout_300_kind0", 9, {{"TimeOut_Data", "300"}}, "Error J1939!! TimeOut must be between 0 and 255 s"},
      {"t9_timeout_255_kind0", 9, {{"TimeOut_Data", "255"}}, ""},
      {"t9_timeout_300_kind1", 9, {{"Device_Type", "1"}, {"TimeOut_Data", "300"}}, ""},
      {"t9_timeout_100001_kind1",
       9,
       {{"Device_Type", "1"}, {"TimeOut_Data", "100001"}},
       "Error J1939!! TimeOut must be between 0 and 100000 s"},
      {"t9_feca_kind0_unticked",
       9,
       {{"Filter_FECA", "0"}, {"TimeOut_FECA", "1001"}},
       "Error J1939!! TimeOut for Filter FECA must be between 0 and 1000 ms"},
      {"t9_feca_kind0_ticked",
       9,
       {{"Filter_FECA", "1"}, {"TimeOut_FECA", "1001"}},
       "Error J1939!! TimeOut for Filter FECA must be between 0 and 1000 ms"},
      {"t9_feca_kind1", 9, {{"Device_Type", "1"}, {"TimeOut_FECA", "1001"}}, ""},
      {"t9_device_id_kind1",
       9,
       {{"Device_Type", "1"}, {"J1939_Device_ID", "240"}},
       "Error J1939!! Device ID J1939 must be between 0 and 239"},
      {"t9_device_id_kind0", 9, {{"J1939_Device_ID", "240"}}, ""},
      {"t9_gateway_kind0_ticked", 9, {{"Enable_GAT", "1"}, {"GAT1", "256"}}, ""},
      {"t9_gateway_kind1_unticked", 9, {{"Device_Type", "1"}, {"GAT1", "256"}}, ""},
      {"t9_gateway_kind1_ticked",
       9,
       {{"Device_Type", "1"}, {"Enable_GAT", "1"}, {"GAT1", "256"}},
       "Error Ethernet!! GATEWAY IP 1 must be between 0 and 255"},
      {"t9_port_range", 9, {{"PORT", "65536"}}, "Error Ethernet!! PORT must be between 0 and 65535"},
      {"t9_port_10000", 9, {{"PORT", "10000"}}, "Error Ethernet!! PORT must be different to 10000"},
      {"t9_port_10000_hex_kind1",
       9,
       {{"Device_Type", "1"}, {"PORT", "0x2710"}},
       "Error Ethernet!! PORT must be different to 10000"},
      {"t9_port_10001", 9, {{"PORT", "10001"}}, ""},

      // Product type 1006, fixed texts.
      {"t1006_defaults", 1006, {}, ""},
      {"t1006_can_rx_0x800",
       1006,
       {{"CUSTOM_CAN_RX", "0x800"}},
       "Error Custom!! CAN RX CobID must be between 0 and 2047"},
      {"t1006_can_rx_2047", 1006, {{"CUSTOM_CAN_RX", "2047"}}, ""},
      {"t1006_can_rx_high_bits_ignored",
       1006,
       {{"CUSTOM_CAN_RX", "0x1FFFFFFF"}},
       "Error Custom!! CAN RX CobID must be between 0 and 2047"},
      {"t1006_can_rx_bit29_cleared", 1006, {{"CUSTOM_CAN_RX", "0x200007FF"}}, ""},
      {"t1006_can_rx_text", 1006, {{"CUSTOM_CAN_RX", "abc"}}, "Error Custom!! CAN RX must be a valid CobID"},
      {"t1006_can_rx_negative", 1006, {{"CUSTOM_CAN_RX", "0xE00007FF"}}, "Error Custom!! CAN RX must be a valid CobID"},
      {"t1006_can_tx_text", 1006, {{"CUSTOM_CAN_TX", ""}}, "Error Custom!! CAN TX must be a valid CobID"},
      {"t1006_can_tx_0x800",
       1006,
       {{"CUSTOM_CAN_TX", "2048"}},
       "Error Custom!! CAN TX CobID must be between 0 and 2047"},
      {"t1006_j1939_rx_0x800", 1006, {{"CUSTOM_J1939_RX", "0x800"}}, ""},
      {"t1006_j1939_rx_max", 1006, {{"CUSTOM_J1939_RX", "0x1FFFFFFF"}}, ""},
      {"t1006_j1939_rx",
       1006,
       {{"CUSTOM_J1939_RX", "0x20000000"}},
       "Error Custom!! J1939 RX CobID must be between 0x00000000 and 0x1FFFFFFF"},
      {"t1006_j1939_tx1",
       1006,
       {{"CUSTOM_J1939_TX1", "-1"}},
       "Error Custom!! J1939 TX 1 CobID must be between 0x00000000 and 0x1FFFFFFF"},
      {"t1006_j1939_tx2",
       1006,
       {{"CUSTOM_J1939_TX2", "0xFFFFFFFF"}},
       "Error Custom!! J1939 TX 2 CobID must be between 0x00000000 and 0x1FFFFFFF"},
      {"t1006_can_timeout",
       1006,
       {{"CUSTOM_CAN_TIMEOUT", "1000001"}},
       "Error Custom!! CAN TimeOut must be between 0 and 1000000 ms"},
      {"t1006_j1939_timeout",
       1006,
       {{"CUSTOM_J1939_TIMEOUT", "1000001"}},
       "Error Custom!! J1939 TimeOut must be between 0 and 1000000 ms"},
  };
}

// The address blocks: every byte at 256 and -1, the gateway bytes only when
// the gateway is ticked (and, in type 9, for device kind 1).
struct AddressBlockNames {
  // Product type the block's cases run against; types 3 and 10 share element names, so the
  // "t<type>_" prefix of the case name keeps them apart.
  ProductType type;
  // Applied before each case's own edits; type 9 sets Device_Type 1 here because only that kind
  // has its gateway bytes checked.
  Edits base;  // e.g. the device kind
  // Element name stems completed with the byte number 1 to 4, except enGat, which is the gateway
  // flag element itself.
  std::string ip, sm, enGat, gat;
  // Prefix to which the per-byte texts such as "IP Address 3 must be between 0 and 255" are
  // appended.
  std::string prefix;  // "Error Ethernet!! "
};

// Builds five cases for each of the four bytes of each of the five blocks, 100 in all. An IP byte
// at 256 fails and at 255 passes, and a mask byte at -1 fails. A gateway byte at 256 passes while
// its flag is 0 but fails once the flag is 1. A name comes out as, say,
// "t1_MODBUS_TCP_SLAVE_IP3_256".
std::vector<CheckCase> addressCases() {
  // CheckCase holds only a const char* name, so the strings must outlive this call; a
  // function-local static keeps them until the program ends.
  static std::vector<std::string> names;  // keeps the case names alive
  const std::vector<AddressBlockNames> blocks = {
      {1,
       {},
       "MODBUS_TCP_SLAVE_IP",
       "MODBUS_TCP_SLAVE_SM",
       "MODBUS_TCP_SLAVE_EN_GAT",
       "MODBUS_TCP_SLAVE_GAT",
       "Error Modbus TCP Slave!! "},
      {2,
       {},
       "MODBUS_TCP_MASTER_IP",
       "MODBUS_TCP_MASTER_SM",
       "MODBUS_TCP_MASTER_EN_GAT",
       "MODBUS_TCP_MASTER_GAT",
       "Error Modbus TCP Master!! "},
      {3, {}, "ETHERNET_IP", "ETHERNET_SM", "ETHERNET_EN_GAT", "ETHERNET_GAT", "Error Ethernet!! "},
      {10, {}, "ETHERNET_IP", "ETHERNET_SM", "ETHERNET_EN_GAT", "ETHERNET_GAT", "Error Ethernet!! "},
      {9, {{"Device_Type", "1"}}, "IP", "SN", "Enable_GAT", "GAT", "Error Ethernet!! "},
  };
  std::vector<CheckCase> out;
  // Five blocks times 28 gives 140 slots for the 100 names pushed, so the vector does not
  // reallocate. A reallocation would move the strings, and for short strings kept inside the
  // string object it would leave earlier c_str() pointers dangling.
  names.reserve(blocks.size() * 4 * 7);
  for (const auto& b : blocks) {
    // Names the case, puts the block's base edits first so the case's own edits are applied after
    // them, and keeps the expected message as given.
    auto add = [&](const std::string& name, Edits edits, std::string expected) {
      names.push_back("t" + std::to_string(b.type) + "_" + name);
      Edits all = b.base;
      all.insert(all.end(), edits.begin(), edits.end());
      // c_str() of the name just pushed; it stays valid only while names keeps within its reserved
      // capacity.
      out.push_back({names.back().c_str(), b.type, all, std::move(expected)});
    };
    for (int i = 1; i <= 4; ++i) {
      const std::string n = std::to_string(i);
      add(b.ip + n + "_256", {{b.ip + n, "256"}}, b.prefix + "IP Address " + n + " must be between 0 and 255");
      add(b.ip + n + "_255", {{b.ip + n, "255"}}, "");
      add(b.sm + n + "_neg", {{b.sm + n, "-1"}}, b.prefix + "SUBNET Mask " + n + " must be between 0 and 255");
      // The gateway flag defaults to 0 (see addAddress), so an out-of-range byte must pass while
      // it stays unticked.
      add(b.gat + n + "_unticked", {{b.gat + n, "256"}}, "");
      add(b.gat + n + "_ticked", {{b.enGat, "1"}, {b.gat + n, "256"}},
          b.prefix + "GATEWAY IP " + n + " must be between 0 and 255");
    }
  }
  return out;
}

// An empty fixture; TestWithParam supplies GetParam to the two instantiations below.
class ParGenCheckTest : public ::testing::TestWithParam<CheckCase> {};

// Compares whole texts, so a changed word in any message, or a different check firing first, fails
// the case.
TEST_P(ParGenCheckTest, GivesTheExactMessage) {
  const CheckCase& c = GetParam();
  EXPECT_EQ(validate(c.type, c.edits), c.expected);
}

// Both suites run the same body, and the generator turns each case's name into its test name.
// Names need only be unique inside one instantiation, since the Fixed and Address prefixes keep
// equal names in the two lists apart.
INSTANTIATE_TEST_SUITE_P(Fixed, ParGenCheckTest, ::testing::ValuesIn(fixedCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Address, ParGenCheckTest, ::testing::ValuesIn(addressCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Order: every checked setting made bad at once; each validation reports the
// next one in the type's order once the one before it was corrected.

struct Step {
  // element is the setting to break, bad the value that should produce message, and good a value
  // that clears it. A later step may name the same element with another bad value, which the test
  // then sets instead of good.
  std::string element, bad, good, message;
};

// One product type's order of checks: every step's bad value is set at once, and each validation
// must report the next step.
struct OrderCase {
  const char* name;
  ProductType type;
  Edits conditions;  // flags ticked so that conditional checks run
  // Steps in the order Controllo_Dati is expected to report them; each good value must not trip
  // any check still to come.
  std::vector<Step> steps;
};

std::ostream& operator<<(std::ostream& o, const OrderCase& c) { return o << c.name; }

// Steps for IP bytes 1 to 4, mask bytes 1 to 4, gateway bytes 1 to 4 and the port, in that order.
// Each is bad at 300 and good at 1, the port bad at 70000 and good at 502. An empty gat or port
// leaves that part out, since type 10 has no port element and type 9 kind 0 does not check its
// gateway. The case's conditions must tick the gateway flag, or the gateway steps would never be
// reported.
std::vector<Step> addressSteps(const std::string& ip, const std::string& sm, const std::string& gat,
                               const std::string& port, const std::string& prefix) {
  std::vector<Step> v;
  for (int i = 1; i <= 4; ++i)
    v.push_back({ip + std::to_string(i), "300", "1",
                 prefix + "IP Address " + std::to_string(i) + " must be between 0 and 255"});
  for (int i = 1; i <= 4; ++i)
    v.push_back({sm + std::to_string(i), "300", "1",
                 prefix + "SUBNET Mask " + std::to_string(i) + " must be between 0 and 255"});
  if (!gat.empty())
    for (int i = 1; i <= 4; ++i)
      v.push_back({gat + std::to_string(i), "300", "1",
                   prefix + "GATEWAY IP " + std::to_string(i) + " must be between 0 and 255"});
  if (!port.empty()) v.push_back({port, "70000", "502", prefix + "PORT must be between 0 and 65535"});
  return v;
}

// Appends b to a copy of a, keeping left-to-right order, so an order case can be written as a sum
// of step lists.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Good values are chosen so that no correction starts another failure. In type 0 the registers end
// at 10, 20, 21, 22 and 23, all different, so neither the time-out comparison nor a pairwise one
// fires after the range steps. In type 5 the condition sets parity to ODD (index 1), so two stop
// bits are refused until set back to 0.
std::vector<OrderCase> orderCases() {
  const std::string j = "Error J1939!! ";
  // Type 9 kind 0 names PORT twice. The test first sets 70000, reported as out of range, then
  // hands over to 10000, reported as "different to 10000", and only then sets 502. For type 1006,
  // "x" in a J1939 CobID is expected to give the range text, not a valid-CobID text.
  return {
      {"t5",
       5,
       {{"MODBUS_MASTER_PARITY", "1"}},
       {{"J1939_TIMEOUT", "x", "0", k58},
        {"MODBUS_MASTER_STOPBITS", "1", "0",
         "Error Modbus Master!! Two Stop Bits can be selected only if the Parity is NONE"},
        {"MODBUS_MASTER_TimeOut", "-1", "0", "Error Modbus Master!! TimeOut must be between 0 and 100000ms"},
        {"MODBUS_MASTER_CyclicDelay", "-1", "0", "Error Modbus Master!! Cyclic Delay must be between 0 and 10000ms"}}},
      {"t0",
       0,
       {{"J1939_Remote_Request", "1"}},
       {{"J1939_TIMEOUT", "x", "0", k58},
        {"J1939_ModReg_TO", "x", "10", j + "Modbus Register for TimeOut must be between 0 and 65535"},
        {"J1939_RTR_Pri_Dest", "x", "20",
         j + "Modbus Register for Remote Request (Priority and Destination) must be between 0 and 65535"},
        {"J1939_RTR_PGN1", "x", "21", j + "Modbus Register for Remote Request (PGN 1) must be between 0 and 65535"},
        {"J1939_RTR_PGN2", "x", "22", j + "Modbus Register for Remote Request (PGN 2) must be between 0 and 65535"},
        {"J1939_RTR_SA", "x", "23",
         j + "Modbus Register for Remote Request (Source Address) must be between 0 and 65535"},
        {"MODBUS_SLAVE_IDDEVICE", "x", "1", "Error Modbus Slave!! ID Device must be between 1 and 247"}}},
      {"t1",
       1,
       {{"MODBUS_TCP_SLAVE_EN_GAT", "1"}},
       std::vector<Step>{{"J1939_TIMEOUT", "x", "0", k58},
                         {"J1939_ModReg_TO", "x", "0", j + "Modbus Register for TimeOut must be between 0 and 65535"},
                         {"J1939_Device_ID", "x", "0", k370}} +
           addressSteps("MODBUS_TCP_SLAVE_IP", "MODBUS_TCP_SLAVE_SM", "MODBUS_TCP_SLAVE_GAT", "MODBUS_TCP_SLAVE_Port",
                        "Error Modbus TCP Slave!! ")},
      {"t2",
       2,
       {{"J1939_Stop_Send_Frames", "1"}, {"MODBUS_TCP_MASTER_EN_GAT", "1"}},
       std::vector<Step>{
           {"J1939_TIMEOUT", "x", "0", k58},
           {"J1939_SSF_Num_Fails", "1", "2", j + "Stop Send Frames Number of Fails must be between 2 and 200"}} +
           addressSteps("MODBUS_TCP_MASTER_IP", "MODBUS_TCP_MASTER_SM", "MODBUS_TCP_MASTER_GAT",
                        "MODBUS_TCP_MASTER_Port", "Error Modbus TCP Master!! ") +
           std::vector<Step>{{"MODBUS_TCP_MASTER_TimeOut", "x", "0",
                              "Error Modbus TCP Master!! TimeOut must be between 0 and 100000ms"},
                             {"MODBUS_TCP_MASTER_CyclicDelay", "x", "0",
                              "Error Modbus TCP Master!! Cyclic Delay must be between 0 and 10000ms"}}},
      {"t3",
       3,
       {{"ETHERNET_EN_GAT", "1"}},
       std::vector<Step>{{"J1939_TIMEOUT", "x", "0", k58}, {"J1939_Device_ID", "x", "0", k370}} +
           addressSteps("ETHERNET_IP", "ETHERNET_SM", "ETHERNET_GAT", "ETHERNET_Port", "Error Ethernet!! ")},
      {"t4",
       4,
       {{"CANopen_Net_Operational", "1"},
        {"CANopen_En_SDO_Client", "1"},
        {"CANopen_En_NodeGuard", "1"},
        {"CANopen_NG_Send_Frames", "1"}},
       {{"J1939_TIMEOUT", "x", "0", k58},
        {"J1939_Device_ID", "x", "0", k370},
        {"CANopen_ID", "x", "1", "Error CANopen!! Device ID must be between 1 and 127"},
        {"CANopen_Delay", "x", "0", "Error CANopen!! Delay must be between 0 and 255 seconds"},
        {"CANopen_SDO_Client_TimeOut", "x", "0", "Error CANopen!! TimeOut SDO must be between 0 and 1000000"},
        {"CANopen_NG_Time_Send_Frames", "x", "0", "Error CANopen!! Send Frame Every must be between 0 and 1000000"}}},
      {"t6", 6, {}, {{"J1939_TIMEOUT", "x", "0", k58}, {"J1939_Device_ID", "x", "0", k370}}},
      {"t10",
       10,
       {{"ETHERNET_EN_GAT", "1"}},
       std::vector<Step>{{"J1939_TIMEOUT", "x", "0", k58}, {"J1939_Device_ID", "x", "0", k370}} +
           addressSteps("ETHERNET_IP", "ETHERNET_SM", "ETHERNET_GAT", "", "Error Ethernet!! ")},
      {"t8",
       8,
       {{"Filter_FECA", "1"}},
       {{"Can_TimeOut", "x", "0", k58},
        {"TimeOut_FECA", "x", "0", "Error J1939!! Filter FECA Time must be between 0 and 100000s"},
        {"J1939_Device_ID", "x", "0", k370},
        {"Profi_ID", "x", "1", "Error PROFIBUS Slave!! ID Device must be between 1 and 125"}}},
      {"t9_kind0",
       9,
       {{"Enable_GAT", "1"}},
       std::vector<Step>{
           {"TimeOut_Data", "256", "255", j + "TimeOut must be between 0 and 255 s"},
           {"TimeOut_FECA", "1001", "1000", j + "TimeOut for Filter FECA must be between 0 and 1000 ms"}} +
           addressSteps("IP", "SN", "", "PORT", "Error Ethernet!! ") +
           std::vector<Step>{{"PORT", "10000", "502", "Error Ethernet!! PORT must be different to 10000"}}},
      {"t9_kind1",
       9,
       {{"Device_Type", "1"}, {"Enable_GAT", "1"}},
       std::vector<Step>{{"TimeOut_Data", "100001", "100000", j + "TimeOut must be between 0 and 100000 s"},
                         {"J1939_Device_ID", "240", "239", j + "Device ID J1939 must be between 0 and 239"}} +
           addressSteps("IP", "SN", "GAT", "PORT", "Error Ethernet!! ")},
      {"t1006",
       1006,
       {},
       {{"CUSTOM_CAN_RX", "x", "1", "Error Custom!! CAN RX must be a valid CobID"},
        {"CUSTOM_CAN_TX", "x", "1", "Error Custom!! CAN TX must be a valid CobID"},
        {"CUSTOM_J1939_RX", "x", "1", "Error Custom!! J1939 RX CobID must be between 0x00000000 and 0x1FFFFFFF"},
        {"CUSTOM_J1939_TX1", "x", "1", "Error Custom!! J1939 TX 1 CobID must be between 0x00000000 and 0x1FFFFFFF"},
        {"CUSTOM_J1939_TX2", "x", "1", "Error Custom!! J1939 TX 2 CobID must be between 0x00000000 and 0x1FFFFFFF"},
        {"CUSTOM_CAN_TIMEOUT", "x", "1", "Error Custom!! CAN TimeOut must be between 0 and 1000000 ms"},
        {"CUSTOM_J1939_TIMEOUT", "x", "1", "Error Custom!! J1939 TimeOut must be between 0 and 1000000 ms"}}},
  };
}

// Empty fixture giving GetParam to the order cases.
class ParGenOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Breaks every step's element at once, then repeatedly validates, checks the reported message and
// element, and repairs only that element. Each step thus proves its check runs after all earlier
// ones and before all later ones.
TEST_P(ParGenOrderTest, ReportsTheChecksInOrder) {
  const OrderCase& c = GetParam();
  ParGenSettings s(c.type);
  // Conditions go in first; a step that breaks an element listed here overrides it.
  for (const auto& [e, v] : c.conditions) s.setValue(e, v);
  // The first bad value of an element is the one set; a later step on the
  // same element takes over once the earlier one was corrected.
  std::vector<std::string> setAlready;
  for (const auto& st : c.steps) {
    // Skips an element already set, so it holds its first bad value; for type 9 kind 0, PORT gets
    // 70000, not 10000.
    if (std::find(setAlready.begin(), setAlready.end(), st.element) != setAlready.end()) continue;
    s.setValue(st.element, st.bad);
    setAlready.push_back(st.element);
  }
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& st = c.steps[i];
    auto err = s.Controllo_Dati(englishTexts());
    // ASSERT ends the case at the first missing error, since every later step depends on the
    // earlier corrections.
    ASSERT_TRUE(err) << "step " << i << " expected " << st.message;
    EXPECT_EQ(err->message, st.message) << "step " << i;
    // The error must also name the element, so the same text raised by a different setting would
    // fail.
    EXPECT_EQ(err->element, st.element) << "step " << i;
    // Correct it, or hand over to the next bad value of the same element.
    std::string next = st.good;
    // Looks only forward from the current step and takes the nearest later step on the same
    // element, so a chain of bad values is walked one at a time.
    for (std::size_t k = i + 1; k < c.steps.size(); ++k)
      if (c.steps[k].element == st.element) {
        next = c.steps[k].bad;
        break;
      }
    s.setValue(st.element, next);
  }
  // With every step corrected the settings must pass; any further check still failing would show
  // here.
  auto last = s.Controllo_Dati(englishTexts());
  // gtest evaluates the streamed text only when the assertion fails, so last is dereferenced only
  // when it holds an error.
  EXPECT_FALSE(last) << last->message;
}

INSTANTIATE_TEST_SUITE_P(AllTypes, ParGenOrderTest, ::testing::ValuesIn(orderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Type 7's schema exists but holds no checks, which is why the t7 cases pass with any value.
TEST(ParGenCheck, Type7HasNoChecks) {
  // ASSERT, so the next line never dereferences a null schema.
  ASSERT_NE(parGenSchema(7), nullptr);
  EXPECT_TRUE(parGenSchema(7)->checks.empty());
}

// Messages of the numbered types come from the table passed to Controllo_Dati, while type 1006
// returns its fixed English text whatever the table holds.
TEST(ParGenCheck, MessagesComeFromTheTextTable) {
  TextTable t;
  // Overrides one entry on a local table with a "KEY = text" line.
  t.applyLanguageText("STR58 = Zeit falsch");
  // Runs against the shared English table, which the local override does not reach; type 5's
  // defaults raise no error.
  EXPECT_EQ(validate(5, {}), "");
  ParGenSettings s(5);
  s.setValue("J1939_TIMEOUT", "-1");
  // -1 trips the J1939 time-out check, whose text now comes from the overridden STR58 entry.
  EXPECT_EQ(s.Controllo_Dati(t)->message, "Zeit falsch");
  // The custom product's texts are fixed.
  ParGenSettings c(1006);
  c.setValue("CUSTOM_CAN_RX", "x");
  // The local table is passed, yet the fixed English text comes back.
  EXPECT_EQ(c.Controllo_Dati(t)->message, "Error Custom!! CAN RX must be a valid CobID");
}

// ---------------------------------------------------------------------------
// The file: element names and order per product type.

struct LayoutCase {
  ProductType type;
  // Expected element names, blank-separated, in file order.
  std::string elements;
};

// Returns its names with a leading blank so it can be appended straight to another list: IP 1..4,
// mask 1..4, the gateway flag, gateway 1..4 and, if given, the port. For example ("IP", "SN",
// "Enable_GAT", "GAT", "PORT") gives " IP1 IP2 IP3 IP4 SN1 SN2 SN3 SN4 Enable_GAT GAT1 GAT2 GAT3
// GAT4 PORT".
std::string addressElements(const std::string& ip, const std::string& sm, const std::string& en, const std::string& gat,
                            const std::string& port) {
  std::string s;
  // A brace list of both stems, so the IP and mask bytes come from one loop.
  for (const auto& p : {ip, sm})
    for (int i = 1; i <= 4; ++i) s += " " + p + std::to_string(i);
  s += " " + en;
  for (int i = 1; i <= 4; ++i) s += " " + gat + std::to_string(i);
  if (!port.empty()) s += " " + port;
  return s;
}

// Builds each type's document in memory and checks the root's child names in order, the root name,
// and that the version comment is the document's last node.
TEST(ParGenFile, EachTypeStoresItsElementsInOrder) {
  // The four J1939 elements most types open with. Types 0 and 1 list theirs in full because
  // J1939_ModReg_TO sits inside that run, and type 0 has no Device ID.
  const std::string j = "J1939_BAUDRATE J1939_TIMEOUT J1939_PEER_TO_PEER J1939_Device_ID";
  // The Ethernet block without a port: type 3 appends ETHERNET_Port after it, while type 10 stores
  // none.
  const std::string eth = addressElements("ETHERNET_IP", "ETHERNET_SM", "ETHERNET_EN_GAT", "ETHERNET_GAT", "");
  // Type 7 names its gateway bytes GA1..GA4 where type 9 uses GAT1..GAT4, and type 8 keeps its own
  // Can_ names for the J1939 settings.
  const std::vector<LayoutCase> cases = {
      {0,
       "J1939_BAUDRATE J1939_TIMEOUT J1939_ModReg_TO J1939_PEER_TO_PEER J1939_Remote_Request J1939_RTR_Pri_Dest "
       "J1939_RTR_PGN1 J1939_RTR_PGN2 J1939_RTR_SA MODBUS_SLAVE_BAUDRATE MODBUS_SLAVE_PARITY MODBUS_SLAVE_IDDEVICE"},
      {1, "J1939_BAUDRATE J1939_TIMEOUT J1939_ModReg_TO J1939_PEER_TO_PEER J1939_Device_ID" +
              addressElements("MODBUS_TCP_SLAVE_IP", "MODBUS_TCP_SLAVE_SM", "MODBUS_TCP_SLAVE_EN_GAT",
                              "MODBUS_TCP_SLAVE_GAT", "MODBUS_TCP_SLAVE_Port")},
      {2, j + " J1939_Send_DM1 J1939_Stop_Send_Frames J1939_SSF_Num_Fails" +
              addressElements("MODBUS_TCP_MASTER_IP", "MODBUS_TCP_MASTER_SM", "MODBUS_TCP_MASTER_EN_GAT",
                              "MODBUS_TCP_MASTER_GAT", "MODBUS_TCP_MASTER_Port") +
              " MODBUS_TCP_MASTER_TimeOut MODBUS_TCP_MASTER_CyclicDelay"},
      {3, j + eth + " ETHERNET_Port"},
      {4, j + " CANopen_ID CANopen_Baud CANopen_Set_Operational CANopen_Net_Operational CANopen_Delay "
              "CANopen_En_SDO_Client CANopen_SDO_Client_TimeOut CANopen_En_NodeGuard CANopen_NG_Send_Frames "
              "CANopen_NG_Time_Send_Frames"},
      {5, j + " MODBUS_MASTER_BAUDRATE MODBUS_MASTER_PARITY MODBUS_MASTER_STOPBITS MODBUS_MASTER_TimeOut "
              "MODBUS_MASTER_CyclicDelay"},
      {6, j + " CAN_Baudrate"},
      {7,
       "Device_Type BaudRateCAN CANType TimeOut_Data TO_ModReg Peer_to_Peer Filter_FECA TimeOut_FECA En_Rem_Req "
       "Pri_Des PGN1 PGN2 SA Enable_SFE Deley_FE J1939_Device_ID" +
           addressElements("IP", "SN", "Enable_GAT", "GA", "PORT") + " Write_J1939 Enable_FUN WMR_in_Read"},
      {8,
       "Can_Baud Can_TimeOut Can_Peer Filter_FECA TimeOut_FECA J1939_Device_ID Profi_ID Profi_Baud Profi_Module "
       "Profi_Send_J1939"},
      {9, "Device_Type BaudRateCAN CANType TimeOut_Data Peer_to_Peer Filter_FECA TimeOut_FECA J1939_Device_ID" +
              addressElements("IP", "SN", "Enable_GAT", "GAT", "PORT") + " Protocol"},
      {10, j + " CAN_Baudrate" + eth},
      {1006,
       "J1939_BAUDRATE CAN_Baudrate CUSTOM_CAN_RX CUSTOM_CAN_TX CUSTOM_J1939_RX CUSTOM_J1939_TX1 "
       "CUSTOM_J1939_TX2 CUSTOM_CAN_TIMEOUT CUSTOM_J1939_TIMEOUT"},
  };
  for (const auto& c : cases) {
    ParGenSettings s(c.type);
    pugi::xml_document doc;
    s.buildDocument(doc);
    std::vector<std::string> names;
    // Every child node of the root is listed, so a comment or text node inside Par_Gen would add
    // an empty name and break the match.
    for (pugi::xml_node n : doc.first_child().children()) names.push_back(n.name());
    EXPECT_EQ(joined(names), c.elements) << "type " << c.type;
    EXPECT_STREQ(doc.first_child().name(), "Par_Gen");
    // The version comment is a sibling after the root, not a child of it.
    EXPECT_EQ(doc.last_child().type(), pugi::node_comment);
    // value() excludes the comment delimiters; for type 5 it is "SW_VERSION = 1.402", as the
    // byte-for-byte test shows.
    EXPECT_EQ(std::string(doc.last_child().value()), versionComment(c.type)) << "type " << c.type;
  }
}

// Exact toXml text of new type 5 settings: no XML declaration, no indentation or line breaks, and
// the version comment right after the closing root tag.
TEST(ParGenFile, Type5DefaultsByteForByte) {
  ParGenSettings s(5);
  EXPECT_EQ(s.toXml(),
            "<Par_Gen><J1939_BAUDRATE>5</J1939_BAUDRATE><J1939_TIMEOUT>0</J1939_TIMEOUT>"
            "<J1939_PEER_TO_PEER>0</J1939_PEER_TO_PEER><J1939_Device_ID>1</J1939_Device_ID>"
            "<MODBUS_MASTER_BAUDRATE>7</MODBUS_MASTER_BAUDRATE><MODBUS_MASTER_PARITY>0</MODBUS_MASTER_PARITY>"
            "<MODBUS_MASTER_STOPBITS>0</MODBUS_MASTER_STOPBITS><MODBUS_MASTER_TimeOut>1000</MODBUS_MASTER_TimeOut>"
            "<MODBUS_MASTER_CyclicDelay>100</MODBUS_MASTER_CyclicDelay></Par_Gen><!--SW_VERSION = 1.402-->");
}

TEST(ParGenFile, DefaultsOfEveryType) {
  // A new project (no file) opens with these values.
  const std::vector<std::pair<ProductType, Edits>> cases = {
      {7,
       {{"Device_Type", "0"},
        {"BaudRateCAN", "5"},
        {"CANType", "1"},
        {"TimeOut_FECA", "0"},
        {"Deley_FE", "100"},
        {"IP1", "192"},
        {"SN4", "0"},
        {"GA4", "1"},
        {"PORT", "502"},
        {"Enable_FUN", "0"}}},
      {9, {{"Device_Type", "0"}, {"TimeOut_FECA", "50"}, {"Protocol", "1"}, {"GAT1", "192"}, {"PORT", "502"}}},
      {5, {{"MODBUS_MASTER_BAUDRATE", "7"}, {"MODBUS_MASTER_TimeOut", "1000"}, {"MODBUS_MASTER_CyclicDelay", "100"}}},
      {0, {{"MODBUS_SLAVE_IDDEVICE", "10"}, {"MODBUS_SLAVE_BAUDRATE", "7"}}},
      {2,
       {{"J1939_SSF_Num_Fails", "1"}, {"MODBUS_TCP_MASTER_TimeOut", "1000"}, {"MODBUS_TCP_MASTER_CyclicDelay", "100"}}},
      {4,
       {{"CANopen_ID", "5"},
        {"CANopen_Baud", "8"},
        {"CANopen_Delay", "10"},
        {"CANopen_SDO_Client_TimeOut", "10000"},
        {"CANopen_NG_Time_Send_Frames", "1000"}}},
      {6, {{"J1939_BAUDRATE", "5"}, {"CAN_Baudrate", "9"}}},
      {8, {{"Can_Baud", "5"}, {"Profi_ID", "10"}, {"Profi_Baud", "0"}}},
      {1006,
       {{"CUSTOM_CAN_RX", "0x5A2"},
        {"CUSTOM_CAN_TX", "0x4A0"},
        {"CUSTOM_J1939_RX", "0xCFFC400"},
        {"CUSTOM_J1939_TX1", "0xCFFB9C6"},
        {"CUSTOM_J1939_TX2", "0x18FFC7C6"},
        {"CUSTOM_CAN_TIMEOUT", "1000"},
        {"CUSTOM_J1939_TIMEOUT", "1000"}}},
  };
  // The directory is new and ParGen.xml is never written, so each read goes the no-file way and
  // yields the type's defaults.
  TempDir dir;
  for (const auto& [type, expected] : cases) {
    auto map = readParGenSettings(type, dir.path() / "ParGen.xml");
    // operator[] inserts an empty value for an absent element, so a setting missing from the map
    // fails as a mismatch against an empty text.
    for (const auto& [e, v] : expected) EXPECT_EQ(map[e], v) << "type " << type << " " << e;
  }
}

struct LoadCase {
  const char* name;
  ProductType type;
  // Written to disk verbatim, so it can hold malformed or unusual XML.
  std::string file;  // whole document
  // Only these elements are compared; one absent from the returned map counts as an empty text.
  Edits expected;
};

std::ostream& operator<<(std::ostream& o, const LoadCase& c) { return o << c.name; }

// Number settings keep the file's text untouched, blanks, words and empty text included. Index
// settings are read as numbers ("0x3" gives 3), and anything not a position in the item list falls
// back to the default: "abc" gives 7, parity 3 and stop bits -1 give 0. Type 6's J1939 list has
// eleven items, so 10 is kept, but type 5's has nine, so 9 falls back to 5. Flags count as ticked
// only for the exact text "1".
std::vector<LoadCase> loadCases() {
  // The first of two equal elements wins. A value's text is joined across comments, processing
  // instructions and CDATA ("3" and "0" give "30"; "1", "2" and "8" give "128"). The root name is
  // not checked, and a leading declaration or comment is skipped. A malformed file yields all
  // defaults. Constants keep their fixed value whatever the file holds, a device kind outside its
  // list falls back to 0, and elements of other types are absent from the map.
  return {
      {"missing_element_takes_default",
       5,
       "<Par_Gen><J1939_TIMEOUT>7</J1939_TIMEOUT></Par_Gen>",
       {{"J1939_TIMEOUT", "7"}, {"MODBUS_MASTER_CyclicDelay", "100"}, {"J1939_BAUDRATE", "5"}}},
      {"number_text_as_is",
       5,
       "<Par_Gen><J1939_TIMEOUT> 12 </J1939_TIMEOUT><J1939_Device_ID>abc</J1939_Device_ID>"
       "<MODBUS_MASTER_TimeOut></MODBUS_MASTER_TimeOut></Par_Gen>",
       {{"J1939_TIMEOUT", " 12 "}, {"J1939_Device_ID", "abc"}, {"MODBUS_MASTER_TimeOut", ""}}},
      {"index_reading",
       5,
       "<Par_Gen><J1939_BAUDRATE>0x3</J1939_BAUDRATE><MODBUS_MASTER_BAUDRATE>abc</MODBUS_MASTER_BAUDRATE>"
       "<MODBUS_MASTER_PARITY>3</MODBUS_MASTER_PARITY><MODBUS_MASTER_STOPBITS>-1</MODBUS_MASTER_STOPBITS></Par_Gen>",
       {{"J1939_BAUDRATE", "3"},
        {"MODBUS_MASTER_BAUDRATE", "7"},
        {"MODBUS_MASTER_PARITY", "0"},
        {"MODBUS_MASTER_STOPBITS", "0"}}},
      {"type6_has_two_more_bit_rates",
       6,
       "<Par_Gen><J1939_BAUDRATE>10</J1939_BAUDRATE></Par_Gen>",
       {{"J1939_BAUDRATE", "10"}}},
      {"type5_has_nine_bit_rates",
       5,
       "<Par_Gen><J1939_BAUDRATE>9</J1939_BAUDRATE></Par_Gen>",
       {{"J1939_BAUDRATE", "5"}}},
      {"flags_tick_only_on_1",
       2,
       "<Par_Gen><J1939_PEER_TO_PEER>1</J1939_PEER_TO_PEER><J1939_Send_DM1>Y</J1939_Send_DM1>"
       "<J1939_Stop_Send_Frames> 1</J1939_Stop_Send_Frames></Par_Gen>",
       {{"J1939_PEER_TO_PEER", "1"}, {"J1939_Send_DM1", "0"}, {"J1939_Stop_Send_Frames", "0"}}},
      {"first_element_of_a_name_wins",
       5,
       "<Par_Gen><J1939_TIMEOUT>1</J1939_TIMEOUT><J1939_TIMEOUT>2</J1939_TIMEOUT></Par_Gen>",
       {{"J1939_TIMEOUT", "1"}}},
      {"comment_inside_a_value_does_not_cut_it",
       5,
       "<Par_Gen><J1939_TIMEOUT>3<!--c-->0</J1939_TIMEOUT><J1939_Device_ID>1<?pi?>2<![CDATA[8]]></J1939_Device_ID>"
       "</Par_Gen>",
       {{"J1939_TIMEOUT", "30"}, {"J1939_Device_ID", "128"}}},
      {"root_name_not_checked", 5, "<Other><J1939_TIMEOUT>3</J1939_TIMEOUT></Other>", {{"J1939_TIMEOUT", "3"}}},
      {"declaration_first_is_skipped",
       5,
       "<?xml version=\"1.0\"?><Par_Gen><J1939_TIMEOUT>3</J1939_TIMEOUT></Par_Gen>",
       {{"J1939_TIMEOUT", "3"}}},
      {"comment_first_is_skipped",
       5,
       "<!--x-->\n<Par_Gen><!--y--><J1939_TIMEOUT>3</J1939_TIMEOUT></Par_Gen>",
       {{"J1939_TIMEOUT", "3"}}},
      {"malformed_gives_defaults", 5, "<Par_Gen><J1939_TIMEOUT>3</J1939", {{"J1939_TIMEOUT", "0"}}},
      {"profibus_baud_constant",
       8,
       "<Par_Gen><Profi_Baud>3</Profi_Baud><Can_Peer>1</Can_Peer></Par_Gen>",
       {{"Profi_Baud", "0"}, {"Can_Peer", "1"}}},
      {"can_type_constant",
       7,
       "<Par_Gen><CANType>7</CANType><Device_Type>1</Device_Type></Par_Gen>",
       {{"CANType", "1"}, {"Device_Type", "1"}}},
      {"device_kind_outside_list", 9, "<Par_Gen><Device_Type>2</Device_Type></Par_Gen>", {{"Device_Type", "0"}}},
      {"other_types_elements_ignored",
       3,
       "<Par_Gen><MODBUS_MASTER_TimeOut>5</MODBUS_MASTER_TimeOut><ETHERNET_Port>80</ETHERNET_Port></Par_Gen>",
       {{"ETHERNET_Port", "80"}, {"MODBUS_MASTER_TimeOut", ""}}},
  };
}

class ParGenLoadTest : public ::testing::TestWithParam<LoadCase> {};

// Writes the case's document, reads it back as a map and compares only the listed elements.
TEST_P(ParGenLoadTest, Loads) {
  const LoadCase& c = GetParam();
  TempDir dir;
  const auto file = dir.path() / "ParGen.xml";
  ASSERT_TRUE(writeFileAtomic(file, c.file));
  auto map = readParGenSettings(c.type, file);
  for (const auto& [e, v] : c.expected) {
    // find rather than operator[], so a missing element reads as an empty text without being added
    // to the map.
    auto it = map.find(e);
    EXPECT_EQ(it == map.end() ? std::string() : it->second, v) << e;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParGenLoadTest, ::testing::ValuesIn(loadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A malformed file fails load with a message naming the file, and the settings drop back to the
// type's defaults, losing any value set before; a missing file is no error.
TEST(ParGenFile, MalformedFileIsReportedToTheCaller) {
  TempDir dir;
  const auto file = dir.path() / "ParGen.xml";
  ASSERT_TRUE(writeFileAtomic(file, std::string("<Par_Gen><J1939")));
  ParGenSettings s(5);
  // 9 differs from the default 0, so the reset caused by the failed load is visible.
  s.setValue("J1939_TIMEOUT", "9");
  auto r = s.load(file);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("ParGen.xml"), std::string::npos) << r.message;
  EXPECT_EQ(s.value("J1939_TIMEOUT"), "0");
  // A missing file loads like a new project and reports ok.
  EXPECT_TRUE(s.load(dir.path() / "missing.xml").ok);
}

// A leading XML declaration is read without a message. A setting holding a child element still
// loads, but the result carries a message naming the file, the line and both element names.
TEST(ParGenFile, SettingsBehindADeclarationAreReadAndNestedElementsReported) {
  TempDir dir;
  const auto file = dir.path() / "ParGen.xml";
  ParGenSettings s(5);
  ASSERT_TRUE(
      writeFileAtomic(file, std::string("<?xml version=\"1.0\"?><Par_Gen><J1939_TIMEOUT>3</J1939_TIMEOUT></Par_Gen>")));
  auto r = s.load(file);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(s.value("J1939_TIMEOUT"), "3");
  // A setting holding an element is not what the dialog wrote: it says so, with the line.
  ASSERT_TRUE(writeFileAtomic(file, std::string("<Par_Gen>\n<J1939_TIMEOUT>4<b>5</b></J1939_TIMEOUT></Par_Gen>")));
  r = s.load(file);
  EXPECT_TRUE(r.ok);
  // displayPath gives the file's shown form; the whole message must match word for word.
  EXPECT_EQ(r.message,
            "The file " + displayPath(file) +
                " holds what it has no place for (line 2: the setting \"J1939_TIMEOUT\" holds the element "
                "\"b\"; a setting holds its value as text alone); the settings show what could be read of it.");
}

// Loads a file meant for other types into type 8 and saves it. Profi_ID 17 is kept, and the
// constant Profi_Baud is written as 0 whatever the file said. J1939_TIMEOUT and Foo are dropped
// because type 8 has no such elements, every other element takes its default, and the old version
// comment gives way to type 8's.
TEST(ParGenFile, SaveKeepsOnlyTheTypesSettingsAndTheConstants) {
  TempDir dir;
  const auto file = dir.path() / "ParGen.xml";
  ASSERT_TRUE(writeFileAtomic(
      file, std::string("<Par_Gen><Profi_Baud>4</Profi_Baud><Profi_ID>17</Profi_ID><J1939_TIMEOUT>9</J1939_TIMEOUT>"
                        "<Foo>1</Foo></Par_Gen><!--SW_VERSION = 0.1-->")));
  ParGenSettings s(8);
  ASSERT_TRUE(s.load(file).ok);
  ASSERT_TRUE(s.save(file));
  auto bytes = readFileBytes(file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes,
            "<Par_Gen><Can_Baud>5</Can_Baud><Can_TimeOut>0</Can_TimeOut><Can_Peer>0</Can_Peer>"
            "<Filter_FECA>0</Filter_FECA><TimeOut_FECA>0</TimeOut_FECA><J1939_Device_ID>1</J1939_Device_ID>"
            "<Profi_ID>17</Profi_ID><Profi_Baud>0</Profi_Baud><Profi_Module>0</Profi_Module>"
            "<Profi_Send_J1939>0</Profi_Send_J1939></Par_Gen><!--SW_VERSION = 1.000-->");
}

// setValue on a constant leaves its fixed value: CANType stays 1 in type 7 and Profi_Baud stays 0
// in type 8.
TEST(ParGenFile, ConstantsCannotBeChanged) {
  ParGenSettings s(7);
  s.setValue("CANType", "0");
  EXPECT_EQ(s.value("CANType"), "1");
  ParGenSettings p(8);
  p.setValue("Profi_Baud", "2");
  EXPECT_EQ(p.value("Profi_Baud"), "0");
}

// Typed text must survive save and load unchanged: markup characters, quotes, hex kept as written,
// blanks alone, lone carriage returns, CR LF pairs, line feeds and tabs.
TEST(ParGenFile, TypedTextRoundTripsExactly) {
  TempDir dir;
  const auto file = dir.path() / "ParGen.xml";
  ParGenSettings s(5);
  // Holds every character XML gives special meaning: less-than, greater-than, ampersand, double
  // and single quote.
  s.setValue("J1939_Device_ID", "a<b>&\"c'");
  s.setValue("J1939_TIMEOUT", "0x1F");
  s.setValue("MODBUS_MASTER_PARITY", "2");
  // Line breaks of any kind and a text of blanks alone stand as they are.
  s.setValue("MODBUS_MASTER_TimeOut", "  ");
  s.setValue("MODBUS_MASTER_CyclicDelay", "1\r2\r\n3\n\t");
  ASSERT_TRUE(s.save(file));
  ParGenSettings r(5);
  ASSERT_TRUE(r.load(file).ok);
  // asMap covers every setting, so the whole state must match, not only the edited settings.
  EXPECT_EQ(r.asMap(), s.asMap());
  // A carriage return given as a character reference survives a save too.
  ASSERT_TRUE(writeFileAtomic(file, std::string("<Par_Gen><J1939_TIMEOUT>0 &#13;1</J1939_TIMEOUT></Par_Gen>")));
  ASSERT_TRUE(r.load(file).ok);
  // The reference is decoded on load into a real carriage return in the value.
  EXPECT_EQ(r.value("J1939_TIMEOUT"), "0 \r1");
  ASSERT_TRUE(r.save(file));
  ParGenSettings again(5);
  ASSERT_TRUE(again.load(file).ok);
  EXPECT_EQ(again.asMap(), r.asMap());
}

// The parent directory "gone" does not exist, so save must fail, name the file in its message and
// leave no file behind.
TEST(ParGenFile, WriteFailureIsReportedAndNamesTheFile) {
  TempDir dir;
  const auto file = dir.path() / "gone" / "ParGen.xml";
  ParGenSettings s(5);
  IoResult r = s.save(file);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("ParGen.xml"), std::string::npos) << r.message;
  EXPECT_FALSE(std::filesystem::exists(file));
}

// readParGenSettings returns the type's complete map: the file's value where present, the default
// elsewhere, and no element of another type. A product type without a schema gets an empty map.
TEST(ParGenFile, SettingsMapForOtherCode) {
  TempDir dir;
  const auto file = dir.path() / "ParGen.xml";
  ASSERT_TRUE(writeFileAtomic(file, std::string("<Par_Gen><J1939_Send_DM1>1</J1939_Send_DM1></Par_Gen>")));
  auto t2 = readParGenSettings(2, file);
  EXPECT_EQ(t2["J1939_Send_DM1"], "1");
  EXPECT_EQ(t2["MODBUS_TCP_MASTER_Port"], "502");
  // count rather than operator[], which would insert the key and make the check meaningless.
  EXPECT_EQ(t2.count("Device_Type"), 0u);
  // Type 11 has no schema, as EveryTypeHasASchemaAndUniqueNames checks.
  EXPECT_TRUE(readParGenSettings(11, file).empty());
}

// ---------------------------------------------------------------------------
// What the dialog shows.

TEST(ParGenLayout, AddressChains) {
  // For a type with an address block, addressChain lists the twelve byte controls (IP, mask,
  // gateway; neither the gateway flag nor the port). The schema pointer is used unchecked, since
  // every type listed has one.
  auto chain = [](ProductType t) { return joined(parGenSchema(t)->addressChain()); };
  EXPECT_EQ(chain(1), "E_IP1 E_IP2 E_IP3 E_IP4 E_SM1 E_SM2 E_SM3 E_SM4 E_GAT1 E_GAT2 E_GAT3 E_GAT4");
  // Type 7 reuses type 1's control names for its address bytes, matching expectedRows.
  EXPECT_EQ(chain(7), chain(1));
  EXPECT_EQ(chain(2),
            "E_MTCPM_IP1 E_MTCPM_IP2 E_MTCPM_IP3 E_MTCPM_IP4 E_MTCPM_SM1 E_MTCPM_SM2 E_MTCPM_SM3 E_MTCPM_SM4 "
            "E_MTCPM_GAT1 E_MTCPM_GAT2 E_MTCPM_GAT3 E_MTCPM_GAT4");
  const std::string eth =
      "E_ETH_IP1 E_ETH_IP2 E_ETH_IP3 E_ETH_IP4 E_ETH_SM1 E_ETH_SM2 E_ETH_SM3 E_ETH_SM4 E_ETH_GAT1 E_ETH_GAT2 "
      "E_ETH_GAT3 E_ETH_GAT4";
  EXPECT_EQ(chain(3), eth);
  // Type 9 stores IP/SN/GAT elements but shows them in the Ethernet controls, like types 3 and 10.
  EXPECT_EQ(chain(9), eth);
  EXPECT_EQ(chain(10), eth);
  // Types without an address block give an empty chain.
  for (ProductType t : {0, 4, 5, 6, 8, 1006}) EXPECT_EQ(chain(t), "") << t;
}

TEST(ParGenLayout, GroupsStackInTheTypesOrder) {
  // Names of the schema's groups in the order they stack.
  auto groups = [](ProductType t) {
    std::vector<std::string> v;
    for (const auto& g : parGenSchema(t)->groups()) v.push_back(g.name);
    return joined(v);
  };
  // Most types stack GB_J1939 first and their bus group after it.
  EXPECT_EQ(groups(5), "GB_J1939 GB_Modbus_Master");
  EXPECT_EQ(groups(0), "GB_J1939 GB_Modbus_Slave");
  EXPECT_EQ(groups(1), "GB_J1939 GB_Modbus_TCP_Slave");
  EXPECT_EQ(groups(2), "GB_J1939 GB_Modbus_TCP_Master");
  EXPECT_EQ(groups(3), "GB_J1939 GB_Ethernet");
  EXPECT_EQ(groups(4), "GB_J1939 GB_CANopen");
  EXPECT_EQ(groups(6), "GB_J1939 GB_CAN");
  // Type 10 puts the CAN group between J1939 and Ethernet, matching its element order.
  EXPECT_EQ(groups(10), "GB_J1939 GB_CAN GB_Ethernet");
  EXPECT_EQ(groups(8), "GB_J1939 GB_PROFIBUS_Slave");
  // Types 7 and 9 open with the device selection group, and type 7 uses the Modbus TCP slave group
  // for its address settings.
  EXPECT_EQ(groups(7), "GB_select_Device GB_J1939 GB_Modbus_TCP_Slave");
  EXPECT_EQ(groups(9), "GB_select_Device GB_J1939 GB_Ethernet");
  EXPECT_EQ(groups(1006), "GB_J1939 GB_CAN GB_Custom");
}

TEST(ParGenLayout, DeviceKindDecidesWhatIsShown) {
  // For a type and a device kind, lists in schema order the controls isShown accepts, skipping
  // settings with no control such as CANType.
  auto shown = [](ProductType t, const char* kind) {
    ParGenSettings s(t);
    s.setValue("Device_Type", kind);
    std::vector<std::string> v;
    for (const auto& st : s.schema().settings)
      if (!st.control.empty() && s.isShown(st)) v.push_back(st.control);
    return joined(v);
  };
  // Type 7's address block as shown for both kinds, gateway flag and port included.
  const std::string mtcps =
      "E_IP1 E_IP2 E_IP3 E_IP4 E_SM1 E_SM2 E_SM3 E_SM4 CB_ModTCPs_EN_GAT E_GAT1 E_GAT2 E_GAT3 "
      "E_GAT4 E_PORT";
  // Kind 0 of type 7 hides only the Device ID. Kind 1 shows it but hides remote request, send
  // frame and the three write/status flags.
  EXPECT_EQ(shown(7, "0"),
            "CB_Select_Device CB_Baud_J1939 E_TO_J1939 E_J1939_ModReg_TO CB_En_Peer_J1939 CB_J1939_FilterFECA "
            "E_J1939_FilterFECA CB_En_Remote_Req_J1939 E_J1939_RTR_Pri_Dest E_J1939_RTR_PGN1 E_J1939_RTR_PGN2 "
            "E_J1939_RTR_SA CB_J1939_SendFrame E_J1939_SendFrame " +
                mtcps + " CB_ModTCPs_EnWriteOnReq CB_ModTCPs_EnFunStatus CB_ModTCPs_WriteModRegInRead");
  EXPECT_EQ(shown(7, "1"),
            "CB_Select_Device CB_Baud_J1939 E_TO_J1939 E_J1939_ModReg_TO CB_En_Peer_J1939 CB_J1939_FilterFECA "
            "E_J1939_FilterFECA E_J1939_DevID " +
                mtcps);
  // Kind 0 of type 9 hides the Device ID and the gateway controls but shows FECA and the protocol.
  // Kind 1 does the opposite with those controls.
  EXPECT_EQ(shown(9, "0"),
            "CB_Select_Device CB_Baud_J1939 E_TO_J1939 CB_En_Peer_J1939 CB_J1939_FilterFECA E_J1939_FilterFECA "
            "E_ETH_IP1 E_ETH_IP2 E_ETH_IP3 E_ETH_IP4 E_ETH_SM1 E_ETH_SM2 E_ETH_SM3 E_ETH_SM4 E_ETH_PORT "
            "CB_Ethernet_Protocol");
  EXPECT_EQ(shown(9, "1"),
            "CB_Select_Device CB_Baud_J1939 E_TO_J1939 CB_En_Peer_J1939 E_J1939_DevID E_ETH_IP1 E_ETH_IP2 E_ETH_IP3 "
            "E_ETH_IP4 E_ETH_SM1 E_ETH_SM2 E_ETH_SM3 E_ETH_SM4 CB_ETH_EN_GAT E_ETH_GAT1 E_ETH_GAT2 E_ETH_GAT3 "
            "E_ETH_GAT4 E_ETH_PORT");
}

// For every product type: element and control names are unique, and each control's group exists.
// Each check must name existing settings, and every whenTicked entry must be a flag. Type 11 must
// have no schema.
TEST(ParGenLayout, EveryTypeHasASchemaAndUniqueNames) {
  for (ProductType t : kProductTypes) {
    const ParGenSchema* s = parGenSchema(t);
    ASSERT_NE(s, nullptr) << t;
    std::vector<std::string> elements, controls;
    for (const auto& st : s->settings) {
      // Counted before the push, so the second use of a name is caught.
      EXPECT_EQ(std::count(elements.begin(), elements.end(), st.element), 0) << t << " " << st.element;
      elements.push_back(st.element);
      // A setting without a control, such as the constant CANType, needs neither a unique control
      // name nor a group.
      if (st.control.empty()) continue;
      EXPECT_EQ(std::count(controls.begin(), controls.end(), st.control), 0) << t << " " << st.control;
      controls.push_back(st.control);
      EXPECT_NE(parGenGroup(st.group), nullptr) << st.group;
    }
    for (const auto& c : s->checks) {
      EXPECT_NE(s->setting(c.element), nullptr) << t << " " << c.element;
      // A check that names a second setting in other must name one the schema has; empty means
      // none.
      if (!c.other.empty()) {
        EXPECT_NE(s->setting(c.other), nullptr) << t << " " << c.other;
      }
      for (const auto& f : c.whenTicked) EXPECT_EQ(s->setting(f)->kind, SettingKind::Flag) << t << " " << f;
    }
  }
  EXPECT_EQ(parGenSchema(11), nullptr);
}

// The settings of every product type written out once more, row by row, as
// the product documentation lists them: element, control, kind and default,
// the drop-down item lists, the version comment, and a full load/save round
// trip per type. A slip in the settings data shows up here as a one-line diff.
using SettingRows = std::vector<std::string>;

// "element control kind default"; "-" for a setting without a control.
void add(SettingRows& r, const std::string& element, const std::string& control, const std::string& kind,
         const std::string& def) {
  // One row as four blank-separated fields; comparing whole rows makes a wrong control, kind or
  // default show as a single differing row.
  r.push_back(element + " " + control + " " + kind + " " + def);
}

// IP, mask, gateway flag, gateway bytes and (optionally) the port.
void addAddress(SettingRows& r, const std::string& ip, const std::string& sm, const std::string& en,
                const std::string& gat, const std::string& port, const std::string& ipCtl, const std::string& smCtl,
                const std::string& enCtl, const std::string& gatCtl, const std::string& portCtl) {
  // Default bytes for IP, mask and gateway, position i giving byte i+1; the gateway flag defaults
  // to 0 and the port to 502.
  const char* ipDef[] = {"192", "168", "0", "10"};
  const char* smDef[] = {"255", "255", "255", "0"};
  const char* gatDef[] = {"192", "168", "0", "1"};
  for (int i = 0; i < 4; ++i) add(r, ip + std::to_string(i + 1), ipCtl + std::to_string(i + 1), "number", ipDef[i]);
  for (int i = 0; i < 4; ++i) add(r, sm + std::to_string(i + 1), smCtl + std::to_string(i + 1), "number", smDef[i]);
  add(r, en, enCtl, "flag", "0");
  for (int i = 0; i < 4; ++i) add(r, gat + std::to_string(i + 1), gatCtl + std::to_string(i + 1), "number", gatDef[i]);
  // Type 10's block has no port, so its caller passes empty names for it.
  if (!port.empty()) add(r, port, portCtl, "number", "502");
}

// The four J1939 rows that types 2, 3, 4, 5, 6 and 10 open with; types 0, 1 and 1006 write theirs
// out because their runs differ.
void addJ1939Basics(SettingRows& r) {
  add(r, "J1939_BAUDRATE", "CB_Baud_J1939", "index", "5");
  add(r, "J1939_TIMEOUT", "E_TO_J1939", "number", "0");
  add(r, "J1939_PEER_TO_PEER", "CB_En_Peer_J1939", "flag", "0");
  add(r, "J1939_Device_ID", "E_J1939_DevID", "number", "1");
}

// Expected rows per type in schema order. A type without a case returns no rows, so it fails
// against any non-empty schema.
SettingRows expectedRows(ProductType type) {
  SettingRows r;
  switch (type) {
    case 5:
      addJ1939Basics(r);
      add(r, "MODBUS_MASTER_BAUDRATE", "CB_Baud_Modbus_Master", "index", "7");
      add(r, "MODBUS_MASTER_PARITY", "CB_Par_Modbus_Master", "index", "0");
      add(r, "MODBUS_MASTER_STOPBITS", "CB_StopBit_Modbus_Master", "index", "0");
      add(r, "MODBUS_MASTER_TimeOut", "E_TO_Modbus_Master", "number", "1000");
      add(r, "MODBUS_MASTER_CyclicDelay", "E_CD_Modbus_Master", "number", "100");
      break;
    case 0:
      add(r, "J1939_BAUDRATE", "CB_Baud_J1939", "index", "5");
      add(r, "J1939_TIMEOUT", "E_TO_J1939", "number", "0");
      add(r, "J1939_ModReg_TO", "E_J1939_ModReg_TO", "number", "0");
      add(r, "J1939_PEER_TO_PEER", "CB_En_Peer_J1939", "flag", "0");
      add(r, "J1939_Remote_Request", "CB_En_Remote_Req_J1939", "flag", "0");
      add(r, "J1939_RTR_Pri_Dest", "E_J1939_RTR_Pri_Dest", "number", "0");
      add(r, "J1939_RTR_PGN1", "E_J1939_RTR_PGN1", "number", "0");
      add(r, "J1939_RTR_PGN2", "E_J1939_RTR_PGN2", "number", "0");
      add(r, "J1939_RTR_SA", "E_J1939_RTR_SA", "number", "0");
      add(r, "MODBUS_SLAVE_BAUDRATE", "CB_Baud_Modbus_Slave", "index", "7");
      add(r, "MODBUS_SLAVE_PARITY", "CB_Par_Modbus_Slave", "index", "0");
      add(r, "MODBUS_SLAVE_IDDEVICE", "E_ID_Modbus_Slave", "number", "10");
      break;
    case 1:
      add(r, "J1939_BAUDRATE", "CB_Baud_J1939", "index", "5");
      add(r, "J1939_TIMEOUT", "E_TO_J1939", "number", "0");
      add(r, "J1939_ModReg_TO", "E_J1939_ModReg_TO", "number", "0");
      add(r, "J1939_PEER_TO_PEER", "CB_En_Peer_J1939", "flag", "0");
      add(r, "J1939_Device_ID", "E_J1939_DevID", "number", "1");
      addAddress(r, "MODBUS_TCP_SLAVE_IP", "MODBUS_TCP_SLAVE_SM", "MODBUS_TCP_SLAVE_EN_GAT", "MODBUS_TCP_SLAVE_GAT",
                 "MODBUS_TCP_SLAVE_Port", "E_IP", "E_SM", "CB_ModTCPs_EN_GAT", "E_GAT", "E_PORT");
      break;
    case 2:
      addJ1939Basics(r);
      add(r, "J1939_Send_DM1", "CB_J1939_Send_DM1", "flag", "0");
      add(r, "J1939_Stop_Send_Frames", "CB_J1939_StopSendFrame", "flag", "0");
      // Default 1 lies below the 2..200 range checked once Stop Send Frames is ticked, which
      // t2_stop_send_default_fails relies on.
      add(r, "J1939_SSF_Num_Fails", "E_J1939_SSF_NumFails", "number", "1");
      addAddress(r, "MODBUS_TCP_MASTER_IP", "MODBUS_TCP_MASTER_SM", "MODBUS_TCP_MASTER_EN_GAT", "MODBUS_TCP_MASTER_GAT",
                 "MODBUS_TCP_MASTER_Port", "E_MTCPM_IP", "E_MTCPM_SM", "CB_MTCPM_EN_GAT", "E_MTCPM_GAT",
                 "E_MTCPM_PORT");
      add(r, "MODBUS_TCP_MASTER_TimeOut", "E_TO_Modbus_TCP_Master", "number", "1000");
      add(r, "MODBUS_TCP_MASTER_CyclicDelay", "E_CD_Modbus_TCP_Master", "number", "100");
      break;
    case 3:
      addJ1939Basics(r);
      addAddress(r, "ETHERNET_IP", "ETHERNET_SM", "ETHERNET_EN_GAT", "ETHERNET_GAT", "ETHERNET_Port", "E_ETH_IP",
                 "E_ETH_SM", "CB_ETH_EN_GAT", "E_ETH_GAT", "E_ETH_PORT");
      break;
    case 4:
      addJ1939Basics(r);
      add(r, "CANopen_ID", "E_ID_CANopen", "number", "5");
      add(r, "CANopen_Baud", "CB_Baud_CANopen", "index", "8");
      add(r, "CANopen_Set_Operational", "CB_Set_Ope_CANopen", "flag", "0");
      add(r, "CANopen_Net_Operational", "CB_Net_Ope_CANopen", "flag", "0");
      add(r, "CANopen_Delay", "E_NO_Delay_CANopen", "number", "10");
      add(r, "CANopen_En_SDO_Client", "CB_En_SDO_Client_CANopen", "flag", "0");
      add(r, "CANopen_SDO_Client_TimeOut", "E_SDO_Client_TO_CANopen", "number", "10000");
      add(r, "CANopen_En_NodeGuard", "CB_En_NodeGuard_CANopen", "flag", "0");
      add(r, "CANopen_NG_Send_Frames", "CB_NG_SendFrame_CANopen", "flag", "0");
      add(r, "CANopen_NG_Time_Send_Frames", "E_NG_SF_Time_CANopen", "number", "1000");
      break;
    case 6:
      addJ1939Basics(r);
      add(r, "CAN_Baudrate", "CAN_Baud", "index", "9");
      break;
    case 10:
      addJ1939Basics(r);
      add(r, "CAN_Baudrate", "CAN_Baud", "index", "9");
      addAddress(r, "ETHERNET_IP", "ETHERNET_SM", "ETHERNET_EN_GAT", "ETHERNET_GAT", "", "E_ETH_IP", "E_ETH_SM",
                 "CB_ETH_EN_GAT", "E_ETH_GAT", "");
      break;
    case 8:
      add(r, "Can_Baud", "CB_Baud_J1939", "index", "5");
      add(r, "Can_TimeOut", "E_TO_J1939", "number", "0");
      add(r, "Can_Peer", "CB_En_Peer_J1939", "flag", "0");
      add(r, "Filter_FECA", "CB_J1939_FilterFECA", "flag", "0");
      add(r, "TimeOut_FECA", "E_J1939_FilterFECA", "number", "0");
      add(r, "J1939_Device_ID", "E_J1939_DevID", "number", "1");
      add(r, "Profi_ID", "E_ID_DEV_PROFI_Slave", "number", "10");
      // A constant that still has a control: a disabled drop-down with its single item, as
      // DropDownItemLists checks.
      add(r, "Profi_Baud", "CB_Baud_PROFI_Slave", "constant", "0");
      add(r, "Profi_Module", "CB_PROFIS_Module_for_J1939", "flag", "0");
      add(r, "Profi_Send_J1939", "CB_PROFIS_Send_J1939_by_PROFIBUS", "flag", "0");
      break;
    case 7:
      add(r, "Device_Type", "CB_Select_Device", "index", "0");
      add(r, "BaudRateCAN", "CB_Baud_J1939", "index", "5");
      // A constant without a control: stored in the file but never shown.
      add(r, "CANType", "-", "constant", "1");
      add(r, "TimeOut_Data", "E_TO_J1939", "number", "0");
      add(r, "TO_ModReg", "E_J1939_ModReg_TO", "number", "0");
      add(r, "Peer_to_Peer", "CB_En_Peer_J1939", "flag", "0");
      add(r, "Filter_FECA", "CB_J1939_FilterFECA", "flag", "0");
      add(r, "TimeOut_FECA", "E_J1939_FilterFECA", "number", "0");
      add(r, "En_Rem_Req", "CB_En_Remote_Req_J1939", "flag", "0");
      add(r, "Pri_Des", "E_J1939_RTR_Pri_Dest", "number", "0");
      add(r, "PGN1", "E_J1939_RTR_PGN1", "number", "0");
      add(r, "PGN2", "E_J1939_RTR_PGN2", "number", "0");
      add(r, "SA", "E_J1939_RTR_SA", "number", "0");
      add(r, "Enable_SFE", "CB_J1939_SendFrame", "flag", "0");
      add(r, "Deley_FE", "E_J1939_SendFrame", "number", "100");
      add(r, "J1939_Device_ID", "E_J1939_DevID", "number", "1");
      // Type 7 names its gateway bytes GA, not GAT.
      addAddress(r, "IP", "SN", "Enable_GAT", "GA", "PORT", "E_IP", "E_SM", "CB_ModTCPs_EN_GAT", "E_GAT", "E_PORT");
      add(r, "Write_J1939", "CB_ModTCPs_EnWriteOnReq", "flag", "0");
      add(r, "Enable_FUN", "CB_ModTCPs_EnFunStatus", "flag", "0");
      add(r, "WMR_in_Read", "CB_ModTCPs_WriteModRegInRead", "flag", "0");
      break;
    case 9:
      add(r, "Device_Type", "CB_Select_Device", "index", "0");
      add(r, "BaudRateCAN", "CB_Baud_J1939", "index", "5");
      add(r, "CANType", "-", "constant", "1");
      add(r, "TimeOut_Data", "E_TO_J1939", "number", "0");
      add(r, "Peer_to_Peer", "CB_En_Peer_J1939", "flag", "0");
      add(r, "Filter_FECA", "CB_J1939_FilterFECA", "flag", "0");
      // Type 9's FECA time-out defaults to 50, unlike the 0 of types 7 and 8.
      add(r, "TimeOut_FECA", "E_J1939_FilterFECA", "number", "50");
      add(r, "J1939_Device_ID", "E_J1939_DevID", "number", "1");
      addAddress(r, "IP", "SN", "Enable_GAT", "GAT", "PORT", "E_ETH_IP", "E_ETH_SM", "CB_ETH_EN_GAT", "E_ETH_GAT",
                 "E_ETH_PORT");
      add(r, "Protocol", "CB_Ethernet_Protocol", "index", "1");
      break;
    case 1006:
      add(r, "J1939_BAUDRATE", "CB_Baud_J1939", "index", "5");
      add(r, "CAN_Baudrate", "CAN_Baud", "index", "9");
      // Defaults kept as hex text, since numbers are stored as typed.
      add(r, "CUSTOM_CAN_RX", "E_Custom_CAN_RX", "number", "0x5A2");
      add(r, "CUSTOM_CAN_TX", "E_Custom_CAN_TX", "number", "0x4A0");
      add(r, "CUSTOM_J1939_RX", "E_Custom_J1939_RX", "number", "0xCFFC400");
      add(r, "CUSTOM_J1939_TX1", "E_Custom_J1939_TX1", "number", "0xCFFB9C6");
      add(r, "CUSTOM_J1939_TX2", "E_Custom_J1939_TX2", "number", "0x18FFC7C6");
      add(r, "CUSTOM_CAN_TIMEOUT", "E_CAN_Timeout", "number", "1000");
      add(r, "CUSTOM_J1939_TIMEOUT", "E_J1939_Timeout", "number", "1000");
      break;
  }
  return r;
}

// Maps a kind to the word used in the expected rows; "?" is reached only for a value outside the
// four enumerators.
std::string kindName(SettingKind k) {
  switch (k) {
    case SettingKind::Index: return "index";
    case SettingKind::Flag: return "flag";
    case SettingKind::Number: return "number";
    case SettingKind::Constant: return "constant";
  }
  return "?";
}

// Lists each schema's settings as rows and compares them with expectedRows, so a slip in element,
// control, kind, default or order shows as one differing row in gtest's diff.
TEST(ParGenSettings, EveryTypeListsItsSettingsWithControlKindAndDefault) {
  for (ProductType t : kProductTypes) {
    const ParGenSchema* s = parGenSchema(t);
    ASSERT_NE(s, nullptr) << t;
    SettingRows actual;
    for (const auto& st : s->settings)
      add(actual, st.element, st.control.empty() ? "-" : st.control, kindName(st.kind), st.defaultValue);
    EXPECT_EQ(actual, expectedRows(t)) << "product type " << t;
  }
}

// The drop-down lists of each type, items in order.
TEST(ParGenSettings, DropDownItemLists) {
  // Nine J1939 bit rates, so valid indexes run 0..8; type 6 appends two more, making 10 its last
  // index.
  const std::string j1939 = "10K|20K|50K|100K|125K|250K|500K|800K|1000K";
  // The CAN list has ten items, one more than the J1939 list.
  const std::string can = "10K|20K|50K|62.5K|100K|125K|250K|500K|800K|1000K";
  const std::string serial = "1200|2400|4800|9600|19200|38400|57600|115200";
  const std::string parity = "NONE|ODD|EVEN";
  const std::map<ProductType, std::map<std::string, std::string>> lists = {
      {5,
       {{"CB_Baud_J1939", j1939},
        {"CB_Baud_Modbus_Master", serial},
        {"CB_Par_Modbus_Master", parity},
        {"CB_StopBit_Modbus_Master", "1|2"}}},
      {0, {{"CB_Baud_J1939", j1939}, {"CB_Baud_Modbus_Slave", serial}, {"CB_Par_Modbus_Slave", parity}}},
      {1, {{"CB_Baud_J1939", j1939}}},
      {2, {{"CB_Baud_J1939", j1939}}},
      {3, {{"CB_Baud_J1939", j1939}}},
      {4, {{"CB_Baud_J1939", j1939}, {"CB_Baud_CANopen", j1939}}},
      {6, {{"CB_Baud_J1939", j1939 + "|667K|750K"}, {"CAN_Baud", can}}},
      {10, {{"CB_Baud_J1939", j1939}, {"CAN_Baud", can}}},
      {8, {{"CB_Baud_J1939", j1939}, {"CB_Baud_PROFI_Slave", "Auto Baudrate"}}},
      {7,
       {{"CB_Select_Device", "Device till April 2014 (with Jumper)|Device from May 2014 (with Dip-Switch)"},
        {"CB_Baud_J1939", j1939}}},
      {9,
       {{"CB_Select_Device", "Device with Jumper|Device with Dip-Switch"},
        {"CB_Baud_J1939", j1939},
        {"CB_Ethernet_Protocol", "UDP|TCP"}}},
      {1006, {{"CB_Baud_J1939", j1939}, {"CAN_Baud", can}}},
  };
  for (ProductType t : kProductTypes) {
    std::map<std::string, std::string> actual;
    for (const auto& st : parGenSchema(t)->settings) {
      // Only drop-downs are compared: index settings, plus constants that have a control; CANType,
      // a constant without a control, is left out.
      if (st.kind != SettingKind::Index && !(st.kind == SettingKind::Constant && !st.control.empty())) continue;
      std::string items;
      for (const auto& i : st.items) items += (items.empty() ? "" : "|") + i;
      // Keyed by control, since the expected lists name controls, not elements.
      actual[st.control] = items;
      // The only fixed list is the PROFIBUS bit rate; it cannot be changed.
      EXPECT_EQ(st.disabled, st.control == "CB_Baud_PROFI_Slave") << t << " " << st.control;
    }
    // at() throws for a type missing from the table, and gtest reports that as a failure of this
    // test.
    EXPECT_EQ(actual, lists.at(t)) << "product type " << t;
  }
}

// toXml of new settings must begin with the root tag and end with its closing tag followed by the
// type's version comment.
TEST(ParGenSettings, VersionCommentOfEveryType) {
  const std::map<ProductType, std::string> versions = {
      {0, "1.101"}, {1, "1.001"}, {2, "1.204"}, {3, "1.100"}, {4, "1.100"},  {5, "1.402"},
      {6, "1.102"}, {7, "3.122"}, {8, "1.000"}, {9, "2.001"}, {10, "1.002"}, {1006, "1.100"},
  };
  for (const auto& [t, v] : versions) {
    const std::string xml = ParGenSettings(t).toXml();
    const std::string tail = "</Par_Gen><!--SW_VERSION = " + v + "-->";
    // Guards the substr below: a shorter text would make the start position wrap around and substr
    // would throw.
    ASSERT_GE(xml.size(), tail.size()) << t;
    EXPECT_EQ(xml.substr(xml.size() - tail.size()), tail) << t;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(xml.rfind("<Par_Gen>", 0), 0u) << t;
  }
}

// A file holding a non-default value for every element that any product type
// stores: each type reads exactly its own (constants excepted) and writes
// back exactly its own elements, in its order, with those values.
TEST(ParGenFile, EveryTypeLoadsAndSavesOnlyItsOwnElements) {
  // Every element name any type stores. std::set sorts them, so the file lists them alphabetically
  // rather than in any type's order, and loading must find elements regardless of position.
  std::set<std::string> everyElement;
  for (ProductType t : kProductTypes)
    for (const auto& st : parGenSchema(t)->settings) everyElement.insert(st.element);

  // Flags "1", indexes "1" (every list has two items or more), numbers a
  // text that no default equals.
  auto stored = [](const ParGenSetting& st) -> std::string {
    switch (st.kind) {
      case SettingKind::Flag: return "1";
      case SettingKind::Index: return "1";
      case SettingKind::Constant: return st.defaultValue;
      case SettingKind::Number: return "v " + st.element;
    }
    return {};
  };
  for (ProductType t : kProductTypes) {
    std::string file = "<Par_Gen>";
    for (const auto& e : everyElement) {
      // Null for an element the type does not store; such elements get "other " texts, which must
      // not appear in the output.
      const ParGenSetting* st = parGenSchema(t)->setting(e);
      std::string v = st ? stored(*st) : "other " + e;
      // The saved constant must then show its default, proving the file's value was ignored.
      if (st && st->kind == SettingKind::Constant) v = "7";  // never read back
      file += "<" + e + ">" + v + "</" + e + ">";
    }
    file += "</Par_Gen>";

    // A fresh directory per type, so no type reads another's save.
    TempDir dir;
    const auto path = dir.path() / "ParGen.xml";
    ASSERT_TRUE(writeFileAtomic(path, file));
    ParGenSettings s(t);
    ASSERT_TRUE(s.load(path).ok);
    // Overwrites the file just read.
    ASSERT_TRUE(s.save(path));

    // The expected text follows the schema's order with each setting's stored value (the default
    // for constants), then the version comment.
    std::string expected = "<Par_Gen>";
    for (const auto& st : parGenSchema(t)->settings)
      expected += "<" + st.element + ">" + stored(st) + "</" + st.element + ">";
    expected += "</Par_Gen><!--" + versionComment(t) + "-->";
    // value_or("") turns a failed read into a mismatch instead of a crash.
    EXPECT_EQ(readFileBytes(path).value_or(""), expected) << "product type " << t;
  }
}

}  // namespace
