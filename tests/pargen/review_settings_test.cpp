// The settings of every product type written out once more, row by row, as
// the product documentation lists them: element, control, kind and default,
// the drop-down item lists, the version comment, and a full load/save round
// trip per type. A slip in the settings data shows up here as a one-line diff.
#include "tables/pargen.hpp"

#include <gtest/gtest.h>

#include <set>

#include "common/atomic_file.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

using Rows = std::vector<std::string>;

// "element control kind default"; "-" for a setting without a control.
void add(Rows& r, const std::string& element, const std::string& control, const std::string& kind,
         const std::string& def) {
  // One row per setting with its fields joined by single spaces, so comparing two Rows vectors
  // shows a failing setting as a one-line difference.
  r.push_back(element + " " + control + " " + kind + " " + def);
}

// IP, mask, gateway flag, gateway bytes and (optionally) the port.
void addAddress(Rows& r, const std::string& ip, const std::string& sm, const std::string& en, const std::string& gat,
                const std::string& port, const std::string& ipCtl, const std::string& smCtl,
                const std::string& enCtl, const std::string& gatCtl, const std::string& portCtl) {
  // Default bytes by position: with ip "IP" and ipCtl "E_IP", the first row is "IP1 E_IP1 number
  // 192".
  const char* ipDef[] = {"192", "168", "0", "10"};
  const char* smDef[] = {"255", "255", "255", "0"};
  const char* gatDef[] = {"192", "168", "0", "1"};
  // Row order: four IP bytes, four mask bytes, the gateway flag, four gateway bytes, then the
  // port, which gives 13 rows without a port and 14 with one.
  for (int i = 0; i < 4; ++i) add(r, ip + std::to_string(i + 1), ipCtl + std::to_string(i + 1), "number", ipDef[i]);
  for (int i = 0; i < 4; ++i) add(r, sm + std::to_string(i + 1), smCtl + std::to_string(i + 1), "number", smDef[i]);
  add(r, en, enCtl, "flag", "0");
  for (int i = 0; i < 4; ++i)
    add(r, gat + std::to_string(i + 1), gatCtl + std::to_string(i + 1), "number", gatDef[i]);
  // An empty port name (type 10) leaves out the port row; when present, its default is 502.
  if (!port.empty()) add(r, port, portCtl, "number", "502");
}

// The four J1939 rows shared by types 5, 2, 3, 4, 6 and 10; the other types spell out their J1939
// rows because extra rows sit between them or element names differ.
void addJ1939Basics(Rows& r) {
  add(r, "J1939_BAUDRATE", "CB_Baud_J1939", "index", "5");
  add(r, "J1939_TIMEOUT", "E_TO_J1939", "number", "0");
  add(r, "J1939_PEER_TO_PEER", "CB_En_Peer_J1939", "flag", "0");
  add(r, "J1939_Device_ID", "E_J1939_DevID", "number", "1");
}

// Expected rows per type in schema order; the order of the cases does not matter, and a type with
// no case yields no rows.
Rows expectedRows(ProductType type) {
  Rows r;
  switch (type) {
    // Type 5: the shared J1939 rows followed by the serial Modbus master settings.
    case 5:
      addJ1939Basics(r);
      add(r, "MODBUS_MASTER_BAUDRATE", "CB_Baud_Modbus_Master", "index", "7");
      add(r, "MODBUS_MASTER_PARITY", "CB_Par_Modbus_Master", "index", "0");
      add(r, "MODBUS_MASTER_STOPBITS", "CB_StopBit_Modbus_Master", "index", "0");
      add(r, "MODBUS_MASTER_TimeOut", "E_TO_Modbus_Master", "number", "1000");
      add(r, "MODBUS_MASTER_CyclicDelay", "E_CD_Modbus_Master", "number", "100");
      break;
    // Type 0 has ModReg and remote request rows among its J1939 settings and no J1939_Device_ID
    // row.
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
    // Type 1: J1939_ModReg_TO sits between timeout and peer, so the shared four cannot be used.
    case 1:
      add(r, "J1939_BAUDRATE", "CB_Baud_J1939", "index", "5");
      add(r, "J1939_TIMEOUT", "E_TO_J1939", "number", "0");
      add(r, "J1939_ModReg_TO", "E_J1939_ModReg_TO", "number", "0");
      add(r, "J1939_PEER_TO_PEER", "CB_En_Peer_J1939", "flag", "0");
      add(r, "J1939_Device_ID", "E_J1939_DevID", "number", "1");
      addAddress(r, "MODBUS_TCP_SLAVE_IP", "MODBUS_TCP_SLAVE_SM", "MODBUS_TCP_SLAVE_EN_GAT", "MODBUS_TCP_SLAVE_GAT",
                 "MODBUS_TCP_SLAVE_Port", "E_IP", "E_SM", "CB_ModTCPs_EN_GAT", "E_GAT", "E_PORT");
      break;
    // Type 2: TCP master address block with port, then timeout and cyclic delay after it.
    case 2:
      addJ1939Basics(r);
      add(r, "J1939_Send_DM1", "CB_J1939_Send_DM1", "flag", "0");
      add(r, "J1939_Stop_Send_Frames", "CB_J1939_StopSendFrame", "flag", "0");
      add(r, "J1939_SSF_Num_Fails", "E_J1939_SSF_NumFails", "number", "1");
      addAddress(r, "MODBUS_TCP_MASTER_IP", "MODBUS_TCP_MASTER_SM", "MODBUS_TCP_MASTER_EN_GAT",
                 "MODBUS_TCP_MASTER_GAT", "MODBUS_TCP_MASTER_Port", "E_MTCPM_IP", "E_MTCPM_SM", "CB_MTCPM_EN_GAT",
                 "E_MTCPM_GAT", "E_MTCPM_PORT");
      add(r, "MODBUS_TCP_MASTER_TimeOut", "E_TO_Modbus_TCP_Master", "number", "1000");
      add(r, "MODBUS_TCP_MASTER_CyclicDelay", "E_CD_Modbus_TCP_Master", "number", "100");
      break;
    // Type 3: only the shared J1939 rows and an Ethernet address block with port.
    case 3:
      addJ1939Basics(r);
      addAddress(r, "ETHERNET_IP", "ETHERNET_SM", "ETHERNET_EN_GAT", "ETHERNET_GAT", "ETHERNET_Port", "E_ETH_IP",
                 "E_ETH_SM", "CB_ETH_EN_GAT", "E_ETH_GAT", "E_ETH_PORT");
      break;
    // Type 4: the shared J1939 rows, then CANopen settings; E_NO_Delay_CANopen has no English
    // caption in the dialog test.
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
    // Type 6: the shared J1939 rows and a CAN bit rate list.
    case 6:
      addJ1939Basics(r);
      add(r, "CAN_Baudrate", "CAN_Baud", "index", "9");
      break;
    // Type 10: like type 6, plus an Ethernet address block without a port row.
    case 10:
      addJ1939Basics(r);
      add(r, "CAN_Baudrate", "CAN_Baud", "index", "9");
      addAddress(r, "ETHERNET_IP", "ETHERNET_SM", "ETHERNET_EN_GAT", "ETHERNET_GAT", "", "E_ETH_IP", "E_ETH_SM",
                 "CB_ETH_EN_GAT", "E_ETH_GAT", "");
      break;
    // Type 8 stores the same J1939 controls under its own element names (Can_Baud, Can_TimeOut,
    // Can_Peer).
    case 8:
      add(r, "Can_Baud", "CB_Baud_J1939", "index", "5");
      add(r, "Can_TimeOut", "E_TO_J1939", "number", "0");
      add(r, "Can_Peer", "CB_En_Peer_J1939", "flag", "0");
      add(r, "Filter_FECA", "CB_J1939_FilterFECA", "flag", "0");
      add(r, "TimeOut_FECA", "E_J1939_FilterFECA", "number", "0");
      add(r, "J1939_Device_ID", "E_J1939_DevID", "number", "1");
      add(r, "Profi_ID", "E_ID_DEV_PROFI_Slave", "number", "10");
      // A constant that has a control, so its single-item list is checked in DropDownItemLists.
      add(r, "Profi_Baud", "CB_Baud_PROFI_Slave", "constant", "0");
      add(r, "Profi_Module", "CB_PROFIS_Module_for_J1939", "flag", "0");
      add(r, "Profi_Send_J1939", "CB_PROFIS_Send_J1939_by_PROFIBUS", "flag", "0");
      break;
    // Type 7: starts with the device kind list; CANType has no control and so shows "-".
    case 7:
      add(r, "Device_Type", "CB_Select_Device", "index", "0");
      add(r, "BaudRateCAN", "CB_Baud_J1939", "index", "5");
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
      // The element is compared exactly as the schema names it.
      add(r, "Deley_FE", "E_J1939_SendFrame", "number", "100");
      add(r, "J1939_Device_ID", "E_J1939_DevID", "number", "1");
      addAddress(r, "IP", "SN", "Enable_GAT", "GA", "PORT", "E_IP", "E_SM", "CB_ModTCPs_EN_GAT", "E_GAT", "E_PORT");
      add(r, "Write_J1939", "CB_ModTCPs_EnWriteOnReq", "flag", "0");
      add(r, "Enable_FUN", "CB_ModTCPs_EnFunStatus", "flag", "0");
      add(r, "WMR_in_Read", "CB_ModTCPs_WriteModRegInRead", "flag", "0");
      break;
    // Type 9: like type 7 in its opening rows but without ModReg and remote request, and with a
    // protocol list at the end.
    case 9:
      add(r, "Device_Type", "CB_Select_Device", "index", "0");
      add(r, "BaudRateCAN", "CB_Baud_J1939", "index", "5");
      add(r, "CANType", "-", "constant", "1");
      add(r, "TimeOut_Data", "E_TO_J1939", "number", "0");
      add(r, "Peer_to_Peer", "CB_En_Peer_J1939", "flag", "0");
      add(r, "Filter_FECA", "CB_J1939_FilterFECA", "flag", "0");
      // Type 9's FECA timeout defaults to 50, where types 7 and 8 use 0.
      add(r, "TimeOut_FECA", "E_J1939_FilterFECA", "number", "50");
      add(r, "J1939_Device_ID", "E_J1939_DevID", "number", "1");
      // The gateway element here is "GAT", where type 7 uses "GA", and the controls use the E_ETH_
      // prefix.
      addAddress(r, "IP", "SN", "Enable_GAT", "GAT", "PORT", "E_ETH_IP", "E_ETH_SM", "CB_ETH_EN_GAT", "E_ETH_GAT",
                 "E_ETH_PORT");
      add(r, "Protocol", "CB_Ethernet_Protocol", "index", "1");
      break;
    case 1006:
      add(r, "J1939_BAUDRATE", "CB_Baud_J1939", "index", "5");
      add(r, "CAN_Baudrate", "CAN_Baud", "index", "9");
      // Defaults are compared as text, so the hexadecimal spelling must match exactly.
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

// Maps a kind to the word used in the expected rows; "?" appears only for a value outside the four
// enumerators.
std::string kindName(SettingKind k) {
  switch (k) {
    case SettingKind::Index: return "index";
    case SettingKind::Flag: return "flag";
    case SettingKind::Number: return "number";
    case SettingKind::Constant: return "constant";
  }
  return "?";
}

// Rebuilds the rows from each type's schema and compares them with expectedRows; a missing schema
// stops the test at that type.
TEST(ReviewParGenTable, EveryTypeListsItsSettingsWithControlKindAndDefault) {
  for (ProductType t : kProductTypes) {
    const ParGenSchema* s = parGenSchema(t);
    ASSERT_NE(s, nullptr) << t;
    Rows actual;
    for (const auto& st : s->settings)
      add(actual, st.element, st.control.empty() ? "-" : st.control, kindName(st.kind), st.defaultValue);
    EXPECT_EQ(actual, expectedRows(t)) << "product type " << t;
  }
}

// The drop-down lists of each type, items in order.
TEST(ReviewParGenTable, DropDownItemLists) {
  // Shared item lists; the CAN list has 62.5K, which the J1939 list lacks, and type 6 extends the
  // J1939 list by two items.
  const std::string j1939 = "10K|20K|50K|100K|125K|250K|500K|800K|1000K";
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
  // Every type in kProductTypes must have an entry in lists; at() throws for a missing one, and
  // gtest reports that as a failure.
  for (ProductType t : kProductTypes) {
    std::map<std::string, std::string> actual;
    for (const auto& st : parGenSchema(t)->settings) {
      // Lists index settings and constants that have a control; constants without one, such as
      // CANType, are skipped.
      if (st.kind != SettingKind::Index && !(st.kind == SettingKind::Constant && !st.control.empty())) continue;
      std::string items;
      // Items joined by "|" with no leading separator, in the same form as the strings above.
      for (const auto& i : st.items) items += (items.empty() ? "" : "|") + i;
      actual[st.control] = items;
      // The only fixed list is the PROFIBUS bit rate; it cannot be changed.
      EXPECT_EQ(st.disabled, st.control == "CB_Baud_PROFI_Slave") << t << " " << st.control;
    }
    // Compares whole maps, so an extra or missing list fails as well as a wrong item.
    EXPECT_EQ(actual, lists.at(t)) << "product type " << t;
  }
}

TEST(ReviewParGenTable, VersionCommentOfEveryType) {
  // Expected version text per type.
  const std::map<ProductType, std::string> versions = {
      {0, "1.101"}, {1, "1.001"}, {2, "1.204"}, {3, "1.100"}, {4, "1.100"},  {5, "1.402"},
      {6, "1.102"}, {7, "3.122"}, {8, "1.000"}, {9, "2.001"}, {10, "1.002"}, {1006, "1.100"},
  };
  for (const auto& [t, v] : versions) {
    // XML of a default ParGenSettings, with nothing loaded.
    const std::string xml = ParGenSettings(t).toXml();
    // The document must end with the closing element followed at once by the version comment.
    const std::string tail = "</Par_Gen><!--SW_VERSION = " + v + "-->";
    // Guards the substr below: with a shorter xml, size minus tail size would wrap around and
    // substr would throw.
    ASSERT_GE(xml.size(), tail.size()) << t;
    EXPECT_EQ(xml.substr(xml.size() - tail.size()), tail) << t;
    // rfind with position 0 matches only at the start, so this checks that the XML starts with
    // <Par_Gen>.
    EXPECT_EQ(xml.rfind("<Par_Gen>", 0), 0u) << t;
  }
}

// A file holding a non-default value for every element that any product type
// stores: each type reads exactly its own (constants excepted) and writes
// back exactly its own elements, in its order, with those values.
TEST(ReviewParGenTable, EveryTypeLoadsAndSavesOnlyItsOwnElements) {
  // Every element name that any type stores, in sorted order, so the file below holds the same
  // elements for every type.
  std::set<std::string> everyElement;
  for (ProductType t : kProductTypes)
    for (const auto& st : parGenSchema(t)->settings) everyElement.insert(st.element);

  // Flags "1", indexes "1" (every list has two items or more), numbers a
  // text that no default equals.
  auto stored = [](const ParGenSetting& st) -> std::string {
    // Number values are "v " plus the element, e.g. "v J1939_TIMEOUT", which no default equals;
    // constants give their default.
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
    // Elements of other types are written as "other " plus the name; if one of them appears in the
    // saved file, the type read an element that is not its own.
    for (const auto& e : everyElement) {
      const ParGenSetting* st = parGenSchema(t)->setting(e);
      std::string v = st ? stored(*st) : "other " + e;
      // Constants are written as "7" in the file, but the expected output uses the default, so a
      // constant that takes a value from the file fails.
      if (st && st->kind == SettingKind::Constant) v = "7";  // never read back
      file += "<" + e + ">" + v + "</" + e + ">";
    }
    file += "</Par_Gen>";

    TempDir dir;
    const auto path = dir.path() / "ParGen.xml";
    ASSERT_TRUE(writeFileAtomic(path, file));
    ParGenSettings s(t);
    // Load and save use the same path, so the save replaces the input file that was just read.
    ASSERT_TRUE(s.load(path).ok);
    ASSERT_TRUE(s.save(path));

    // Expected output follows the schema order, not the sorted order of the input file, so save
    // must write elements in the type's own order.
    std::string expected = "<Par_Gen>";
    for (const auto& st : parGenSchema(t)->settings)
      expected += "<" + st.element + ">" + stored(st) + "</" + st.element + ">";
    // The same version trailer that VersionCommentOfEveryType checks, taken here from
    // versionComment.
    expected += "</Par_Gen><!--" + versionComment(t) + "-->";
    // An unreadable file compares as an empty string and fails with the full expected text shown.
    EXPECT_EQ(readFileBytes(path).value_or(""), expected) << "product type " << t;
  }
}

}  // namespace
