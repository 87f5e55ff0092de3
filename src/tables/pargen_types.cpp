// The settings of every product type as data: element, control, kind,
// default, what the dialog shows, and the checks in the order they run.
#include <array>

#include "tables/pargen.hpp"

namespace tessaro {

namespace {

using S = ParGenSetting;
using C = ParGenCheck;

// Default index 5 in j1939Baud selects "250K". The optional 667K and 750K items are appended after
// the end, so that index keeps its meaning.
const std::vector<std::string> kJ1939Bauds = {"10K", "20K", "50K", "100K", "125K", "250K", "500K", "800K", "1000K"};
// CANopen uses the same nine rates; its default index 8 selects "1000K".
const std::vector<std::string> kCANopenBauds = kJ1939Bauds;
// 62.5K is inserted here, giving ten rates: canBaud's default index 9 is "1000K", and index 4 is
// "100K" rather than the J1939 list's "125K".
const std::vector<std::string> kCanBauds = {"10K",  "20K",  "50K",  "62.5K", "100K",
                                            "125K", "250K", "500K", "800K",  "1000K"};
// Index 7, the Modbus default, is "115200".
const std::vector<std::string> kSerialBauds = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
// NoParityFor2Stop allows two stop bits only with index 0, NONE.
const std::vector<std::string> kParities = {"NONE", "ODD", "EVEN"};

// "E_TO_J1939" -> "L_TO_J1939", "CB_Baud_J1939" -> "L_Baud_J1939".
std::string labelFor(const std::string& control) {
  // Keeps everything from the first underscore on; a name without an underscore gets "L_" in
  // front, for example "Foo" becomes "L_Foo".
  auto cut = control.find('_');
  return cut == std::string::npos ? "L_" + control : "L" + control.substr(cut);
}

// Base builder for edits, which index() reuses. A label name is derived only when a caption is
// given, so an uncaptioned edit on a continued line has no label.
S number(std::string element, std::string control, std::string def, std::string group, std::string caption = {},
         int captionText = -1) {
  S s;
  s.element = std::move(element);
  s.control = std::move(control);
  s.kind = SettingKind::Number;
  s.defaultValue = std::move(def);
  s.group = std::move(group);
  s.caption = std::move(caption);
  s.captionText = captionText;
  if (!s.caption.empty()) s.labelName = labelFor(s.control);
  return s;
}

S index(std::string element, std::string control, int def, std::vector<std::string> items, std::string group,
        std::string caption = {}, int captionText = -1) {
  S s = number(std::move(element), std::move(control), std::to_string(def), std::move(group), std::move(caption),
               captionText);
  // The kind is switched after number(), so an index shares its label rule; the default becomes
  // its decimal text, for example 5 becomes "5".
  s.kind = SettingKind::Index;
  s.items = std::move(items);
  return s;
}

// Flags start unticked, and their caption is the check-box text, so no label name is derived.
S flag(std::string element, std::string control, std::string group, std::string caption, int captionText = -1) {
  S s;
  s.element = std::move(element);
  s.control = std::move(control);
  s.kind = SettingKind::Flag;
  s.defaultValue = "0";
  s.group = std::move(group);
  s.caption = std::move(caption);
  s.captionText = captionText;
  return s;
}

// With no control and no group, the dialog shows nothing and groups() skips the setting, yet
// buildDocument still writes it.
S constant(std::string element, std::string value) {
  S s;
  s.element = std::move(element);
  s.kind = SettingKind::Constant;
  s.defaultValue = std::move(value);
  return s;
}

// onLine and shownFor take and return copies, so they can wrap any builder call.
S onLine(S s) {
  s.continuesLine = true;
  return s;
}

S shownFor(S s, KindRule rule) {
  s.shownFor = rule;
  return s;
}

// Only message.text is set. fixedRange passes -1 and then fills the fixed text that resolve
// returns.
C range(std::string element, long long min, long long max, int text, std::vector<std::string> whenTicked = {},
        KindRule whenKind = KindRule::Any) {
  C c;
  c.element = std::move(element);
  c.kind = CheckKind::Range;
  c.min = min;
  c.max = max;
  c.message.text = text;
  c.whenTicked = std::move(whenTicked);
  c.whenKind = whenKind;
  return c;
}

C fixedRange(std::string element, long long min, long long max, std::string message) {
  C c = range(std::move(element), min, max, -1);
  c.message.fixed = std::move(message);
  return c;
}

// Differ checks carry a flag condition but no kind rule.
C differ(std::string element, std::string other, int text, std::vector<std::string> whenTicked) {
  C c;
  c.element = std::move(element);
  c.kind = CheckKind::Differ;
  c.other = std::move(other);
  c.message.text = text;
  c.whenTicked = std::move(whenTicked);
  return c;
}

// --- the J1939 group; the element names differ between product types ---

const char* const kJ1939 = "GB_J1939";

S j1939Baud(std::string element, bool extraBauds = false) {
  auto items = kJ1939Bauds;
  if (extraBauds) {
    items.push_back("667K");
    items.push_back("750K");
  }
  // Every type uses the same control name, so the J1939 group has one baud box whatever the
  // element is called.
  return index(std::move(element), "CB_Baud_J1939", 5, std::move(items), kJ1939, "Baudrate", 40);
}
S j1939Timeout(std::string element) {
  return number(std::move(element), "E_TO_J1939", "0", kJ1939, "TimeOut Data (s)", 41);
}
S j1939ModRegTimeout(std::string element) {
  return number(std::move(element), "E_J1939_ModReg_TO", "0", kJ1939, "Modbus Reg. TimeOut", 42);
}
S j1939Peer(std::string element) {
  return flag(std::move(element), "CB_En_Peer_J1939", kJ1939, "Enable Peer to Peer", 43);
}
// Every caller keeps this default name, and the Device ID checks refer to it directly.
S j1939DeviceId(std::string element = "J1939_Device_ID") {
  return number(std::move(element), "E_J1939_DevID", "1", kJ1939, "Device ID J1939", 226);
}
S j1939FilterFeca(std::string element) {
  return flag(std::move(element), "CB_J1939_FilterFECA", kJ1939, "Filter FECA (ms)");
}
S j1939FilterFecaTime(std::string element, std::string def) {
  // The edit has no caption; it sits on the filter flag's line, so the flag's text serves as its
  // label.
  return onLine(number(std::move(element), "E_J1939_FilterFECA", std::move(def), kJ1939));
}
// Remote request: the flag, then the Modbus registers of priority and
// destination, PGN (two boxes on one line) and source address.
void j1939RemoteRequest(std::vector<S>& out, const std::array<const char*, 5>& elements, KindRule shown) {
  // The flag comes first, then priority/destination, PGN1, PGN2 on PGN1's line, and the source
  // address; all five share one visibility rule.
  out.push_back(
      shownFor(flag(elements[0], "CB_En_Remote_Req_J1939", kJ1939, "Enable Remote Request (RTR)", 44), shown));
  out.push_back(
      shownFor(number(elements[1], "E_J1939_RTR_Pri_Dest", "0", kJ1939, "Priority and Destination (RTR)", 45), shown));
  out.push_back(shownFor(number(elements[2], "E_J1939_RTR_PGN1", "0", kJ1939, "PGN (RTR)", 46), shown));
  out.push_back(shownFor(onLine(number(elements[3], "E_J1939_RTR_PGN2", "0", kJ1939)), shown));
  out.push_back(shownFor(number(elements[4], "E_J1939_RTR_SA", "0", kJ1939, "Source Address (RTR)", 47), shown));
}

// --- the address block: IP address, subnet mask, gateway, port ---

struct AddressBlock {
  // The block builders and type2 fill this aggregate by position in this field order, and
  // gatewayShown and withPort keep their defaults there.
  std::string group;
  // addAddressBlock appends 1..4 to each byte base, for example "IP" becomes "IP1".."IP4".
  std::string ip, sm, enGat, gat, port;  // element names; the bytes get 1..4
  std::string ipCtl, smCtl, enGatCtl, gatCtl, portCtl;
  int captionIp, captionSm, captionGat, captionPort;
  // Applies only to the gateway flag and its bytes; the IP, mask and port always show.
  KindRule gatewayShown = KindRule::Any;
  bool withPort = true;
};

// Caption texts 209..212 cover the IP, mask, gateway and port, and ethernetBlock uses the same
// four.
AddressBlock modbusTcpSlaveBlock(std::string ip, std::string sm, std::string enGat, std::string gat, std::string port) {
  return {"GB_Modbus_TCP_Slave",
          std::move(ip),
          std::move(sm),
          std::move(enGat),
          std::move(gat),
          std::move(port),
          "E_IP",
          "E_SM",
          "CB_ModTCPs_EN_GAT",
          "E_GAT",
          "E_PORT",
          209,
          210,
          211,
          212};
}

AddressBlock ethernetBlock(std::string ip, std::string sm, std::string enGat, std::string gat, std::string port) {
  return {"GB_Ethernet",
          std::move(ip),
          std::move(sm),
          std::move(enGat),
          std::move(gat),
          std::move(port),
          "E_ETH_IP",
          "E_ETH_SM",
          "CB_ETH_EN_GAT",
          "E_ETH_GAT",
          "E_ETH_PORT",
          209,
          210,
          211,
          212};
}

// Appends the four IP bytes, four mask bytes, the gateway flag, four gateway bytes and, when
// withPort is set, the port.
void addAddressBlock(std::vector<S>& out, const AddressBlock& b) {
  static const char* const ipDefaults[] = {"192", "168", "0", "10"};
  static const char* const smDefaults[] = {"255", "255", "255", "0"};
  static const char* const gatDefaults[] = {"192", "168", "0", "1"};
  auto bytes = [&](const std::string& element, const std::string& control, const char* const* defaults,
                   const char* caption, int captionText, bool firstOnLine, KindRule shown) {
    for (int i = 1; i <= 4; ++i) {
      // Byte i gets base + i as element and control and defaults[i-1] as its default; only byte 1
      // has a caption and therefore a label.
      S s = number(element + std::to_string(i), control + std::to_string(i), defaults[i - 1], b.group,
                   i == 1 ? caption : "", i == 1 ? captionText : -1);
      // Bytes 2..4 always continue the line. When firstOnLine is false, byte 1 does too, which
      // places the gateway bytes beside the GATEWAY box.
      s.continuesLine = i > 1 || !firstOnLine;
      s.addressByte = true;
      s.shownFor = shown;
      out.push_back(std::move(s));
    }
  };
  bytes(b.ip, b.ipCtl, ipDefaults, "IP ADDRESS", b.captionIp, true, KindRule::Any);
  bytes(b.sm, b.smCtl, smDefaults, "SUBNET Mask", b.captionSm, true, KindRule::Any);
  out.push_back(shownFor(flag(b.enGat, b.enGatCtl, b.group, "GATEWAY", b.captionGat), b.gatewayShown));
  bytes(b.gat, b.gatCtl, gatDefaults, "", -1, false, b.gatewayShown);
  // The port is not an address byte, so it stays out of addressChain.
  if (b.withPort) out.push_back(number(b.port, b.portCtl, "502", b.group, "Port", b.captionPort));
}

// Range checks of the address block: four IP bytes, four mask bytes, the
// gateway bytes when the gateway is ticked, then the port; the messages are
// consecutive texts from `firstText`.
void addAddressChecks(std::vector<C>& out, const AddressBlock& b, int firstText, KindRule gatewayKind = KindRule::Any) {
  // With firstText 213, the IP bytes get texts 213..216, the mask 217..220, the gateway 221..224
  // and the port 225.
  for (int i = 1; i <= 4; ++i) out.push_back(range(b.ip + std::to_string(i), 0, 255, firstText + i - 1));
  for (int i = 1; i <= 4; ++i) out.push_back(range(b.sm + std::to_string(i), 0, 255, firstText + 3 + i));
  // Gateway bytes are checked only while the gateway flag is ticked and gatewayKind holds.
  for (int i = 1; i <= 4; ++i)
    out.push_back(range(b.gat + std::to_string(i), 0, 255, firstText + 7 + i, {b.enGat}, gatewayKind));
  if (b.withPort) out.push_back(range(b.port, 0, 65535, firstText + 12));
}

// --- the product types ---

ParGenSchema type5() {
  ParGenSchema t;
  t.type = 5;
  const char* g = "GB_Modbus_Master";
  t.settings = {
      j1939Baud("J1939_BAUDRATE"),
      j1939Timeout("J1939_TIMEOUT"),
      j1939Peer("J1939_PEER_TO_PEER"),
      j1939DeviceId(),
      index("MODBUS_MASTER_BAUDRATE", "CB_Baud_Modbus_Master", 7, kSerialBauds, g, "Baudrate", 49),
      index("MODBUS_MASTER_PARITY", "CB_Par_Modbus_Master", 0, kParities, g, "Parity", 50),
      index("MODBUS_MASTER_STOPBITS", "CB_StopBit_Modbus_Master", 0, {"1", "2"}, g, "Stop Bits", 705),
      number("MODBUS_MASTER_TimeOut", "E_TO_Modbus_Master", "1000", g, "TimeOut (ms)", 355),
      number("MODBUS_MASTER_CyclicDelay", "E_CD_Modbus_Master", "100", g, "Cyclic Delay (ms)", 356),
  };
  // Position 6 is the stop-bits entry above; this number must follow the list if it is reordered.
  // It replaces the name labelFor would derive.
  t.settings[6].labelName = "L_ModMaster_StopBit";
  // No builder exists for this kind, so the check is filled field by field, with the parity
  // setting as other.
  C stopBits;
  stopBits.element = "MODBUS_MASTER_STOPBITS";
  stopBits.kind = CheckKind::NoParityFor2Stop;
  stopBits.other = "MODBUS_MASTER_PARITY";
  stopBits.message.text = 706;
  // The Device ID goes on the bus as the gateway's J1939 address: checked as
  // in the other product types.
  t.checks = {
      range("J1939_TIMEOUT", 0, 100000, 58),
      range("J1939_Device_ID", 0, 239, 370),
      stopBits,
      range("MODBUS_MASTER_TimeOut", 0, 100000, 375),
      range("MODBUS_MASTER_CyclicDelay", 0, 10000, 376),
  };
  return t;
}

ParGenSchema type0() {
  ParGenSchema t;
  t.type = 0;
  const char* g = "GB_Modbus_Slave";
  t.settings = {
      j1939Baud("J1939_BAUDRATE"),
      j1939Timeout("J1939_TIMEOUT"),
      j1939ModRegTimeout("J1939_ModReg_TO"),
      j1939Peer("J1939_PEER_TO_PEER"),
  };
  j1939RemoteRequest(t.settings,
                     {"J1939_Remote_Request", "J1939_RTR_Pri_Dest", "J1939_RTR_PGN1", "J1939_RTR_PGN2", "J1939_RTR_SA"},
                     KindRule::Any);
  t.settings.push_back(index("MODBUS_SLAVE_BAUDRATE", "CB_Baud_Modbus_Slave", 7, kSerialBauds, g, "Baudrate", 49));
  S parity = index("MODBUS_SLAVE_PARITY", "CB_Par_Modbus_Slave", 0, kParities, g, "Parity", 50);
  // Entries 52..54 replace NONE, ODD and EVEN in that order.
  parity.itemTexts = {52, 53, 54};
  t.settings.push_back(parity);
  t.settings.push_back(number("MODBUS_SLAVE_IDDEVICE", "E_ID_Modbus_Slave", "10", g, "ID Device", 51));

  // Every Remote Request check depends on this flag, which is unticked by default.
  const std::vector<std::string> rtr = {"J1939_Remote_Request"};
  const char* pri = "J1939_RTR_Pri_Dest";
  const char* pgn1 = "J1939_RTR_PGN1";
  const char* pgn2 = "J1939_RTR_PGN2";
  const char* sa = "J1939_RTR_SA";
  // Each of the four RTR registers must differ from the Modbus register timeout (text 64 for all
  // four). Each of the six pairs among them is then compared once, using texts 65..70.
  t.checks = {
      range("J1939_TIMEOUT", 0, 100000, 58),
      range("J1939_ModReg_TO", 0, 65535, 59),
      range(pri, 0, 65535, 60, rtr),
      range(pgn1, 0, 65535, 61, rtr),
      range(pgn2, 0, 65535, 62, rtr),
      range(sa, 0, 65535, 63, rtr),
      differ("J1939_ModReg_TO", pri, 64, rtr),
      differ("J1939_ModReg_TO", pgn1, 64, rtr),
      differ("J1939_ModReg_TO", pgn2, 64, rtr),
      differ("J1939_ModReg_TO", sa, 64, rtr),
      differ(pri, pgn1, 65, rtr),
      differ(pri, pgn2, 66, rtr),
      differ(pri, sa, 67, rtr),
      differ(pgn1, pgn2, 68, rtr),
      differ(pgn1, sa, 69, rtr),
      differ(pgn2, sa, 70, rtr),
      range("MODBUS_SLAVE_IDDEVICE", 1, 247, 71),
  };
  return t;
}

ParGenSchema type1() {
  ParGenSchema t;
  t.type = 1;
  t.settings = {
      j1939Baud("J1939_BAUDRATE"),
      j1939Timeout("J1939_TIMEOUT"),
      j1939ModRegTimeout("J1939_ModReg_TO"),
      j1939Peer("J1939_PEER_TO_PEER"),
      j1939DeviceId(),
  };
  auto block = modbusTcpSlaveBlock("MODBUS_TCP_SLAVE_IP", "MODBUS_TCP_SLAVE_SM", "MODBUS_TCP_SLAVE_EN_GAT",
                                   "MODBUS_TCP_SLAVE_GAT", "MODBUS_TCP_SLAVE_Port");
  addAddressBlock(t.settings, block);
  t.checks = {
      range("J1939_TIMEOUT", 0, 100000, 58),
      range("J1939_ModReg_TO", 0, 65535, 59),
      range("J1939_Device_ID", 0, 239, 370),
  };
  // The block's texts start at 213, after the three J1939 checks.
  addAddressChecks(t.checks, block, 213);
  return t;
}

ParGenSchema type2() {
  ParGenSchema t;
  t.type = 2;
  t.settings = {
      j1939Baud("J1939_BAUDRATE"),
      j1939Timeout("J1939_TIMEOUT"),
      j1939Peer("J1939_PEER_TO_PEER"),
      j1939DeviceId(),
      flag("J1939_Send_DM1", "CB_J1939_Send_DM1", kJ1939, "Enable Send DM1 ", 720),
      flag("J1939_Stop_Send_Frames", "CB_J1939_StopSendFrame", kJ1939, "Stop Send Frames if a Modbus Request Fail",
           824),
      number("J1939_SSF_Num_Fails", "E_J1939_SSF_NumFails", "1", kJ1939, "Number of Fails", 825),
  };
  // Filled by position with its own group and controls; caption texts are 228..231.
  AddressBlock block{"GB_Modbus_TCP_Master",
                     "MODBUS_TCP_MASTER_IP",
                     "MODBUS_TCP_MASTER_SM",
                     "MODBUS_TCP_MASTER_EN_GAT",
                     "MODBUS_TCP_MASTER_GAT",
                     "MODBUS_TCP_MASTER_Port",
                     "E_MTCPM_IP",
                     "E_MTCPM_SM",
                     "CB_MTCPM_EN_GAT",
                     "E_MTCPM_GAT",
                     "E_MTCPM_PORT",
                     228,
                     229,
                     230,
                     231};
  addAddressBlock(t.settings, block);
  t.settings.push_back(
      number("MODBUS_TCP_MASTER_TimeOut", "E_TO_Modbus_TCP_Master", "1000", block.group, "TimeOut (ms)", 232));
  t.settings.push_back(
      number("MODBUS_TCP_MASTER_CyclicDelay", "E_CD_Modbus_TCP_Master", "100", block.group, "Cyclic Delay (ms)", 233));
  // Number of Fails is checked only while Stop Send Frames is ticked.
  t.checks = {
      range("J1939_TIMEOUT", 0, 100000, 58),
      range("J1939_SSF_Num_Fails", 2, 200, 826, {"J1939_Stop_Send_Frames"}),
  };
  // The block takes texts 234..246, so the two Modbus TCP master timeout checks continue at 247
  // and 248.
  addAddressChecks(t.checks, block, 234);
  t.checks.push_back(range("MODBUS_TCP_MASTER_TimeOut", 0, 100000, 247));
  t.checks.push_back(range("MODBUS_TCP_MASTER_CyclicDelay", 0, 10000, 248));
  return t;
}

// Types 3, 4, 6 and 10 begin with the same four J1939 settings and checks.
void addJ1939Basics(ParGenSchema& t, bool extraBauds = false) {
  // Settings and checks go into the same schema, so callers append their own after these.
  t.settings.push_back(j1939Baud("J1939_BAUDRATE", extraBauds));
  t.settings.push_back(j1939Timeout("J1939_TIMEOUT"));
  t.settings.push_back(j1939Peer("J1939_PEER_TO_PEER"));
  t.settings.push_back(j1939DeviceId());
  t.checks.push_back(range("J1939_TIMEOUT", 0, 100000, 58));
  t.checks.push_back(range("J1939_Device_ID", 0, 239, 370));
}

// withPort false drops both the port setting and its check, because addAddressChecks reads the
// same field.
AddressBlock type3EthernetBlock(bool withPort) {
  AddressBlock b = ethernetBlock("ETHERNET_IP", "ETHERNET_SM", "ETHERNET_EN_GAT", "ETHERNET_GAT", "ETHERNET_Port");
  b.withPort = withPort;
  return b;
}

ParGenSchema type3() {
  ParGenSchema t;
  t.type = 3;
  addJ1939Basics(t);
  auto block = type3EthernetBlock(true);
  addAddressBlock(t.settings, block);
  // The Ethernet block's checks take texts 357..369.
  addAddressChecks(t.checks, block, 357);
  return t;
}

ParGenSchema type4() {
  ParGenSchema t;
  t.type = 4;
  addJ1939Basics(t);
  const char* g = "GB_CANopen";
  t.settings.push_back(number("CANopen_ID", "E_ID_CANopen", "5", g, "ID Device", 346));
  t.settings.push_back(index("CANopen_Baud", "CB_Baud_CANopen", 8, kCANopenBauds, g, "Baudrate", 40));
  t.settings.push_back(
      flag("CANopen_Set_Operational", "CB_Set_Ope_CANopen", g, "Set Operational State at Start-Up", 347));
  t.settings.push_back(
      flag("CANopen_Net_Operational", "CB_Net_Ope_CANopen", g, "Network Start at Start-up. Delay (s)", 348));
  t.settings.push_back(onLine(number("CANopen_Delay", "E_NO_Delay_CANopen", "10", g)));
  t.settings.push_back(flag("CANopen_En_SDO_Client", "CB_En_SDO_Client_CANopen", g, "Enable SDO Client", 349));
  t.settings.push_back(
      number("CANopen_SDO_Client_TimeOut", "E_SDO_Client_TO_CANopen", "10000", g, "TimeOut SDO (1/10 ms)", 350));
  t.settings.push_back(flag("CANopen_En_NodeGuard", "CB_En_NodeGuard_CANopen", g, "Enable NodeGuarding", 351));
  t.settings.push_back(
      flag("CANopen_NG_Send_Frames", "CB_NG_SendFrame_CANopen", g, "Send state on J1939 Network", 352));
  t.settings.push_back(
      number("CANopen_NG_Time_Send_Frames", "E_NG_SF_Time_CANopen", "1000", g, "Send Frames every (ms)", 353));
  // Each CANopen check other than the ID depends on its enabling flag, and the send-frame period
  // needs both node guarding and send state ticked.
  t.checks.push_back(range("CANopen_ID", 1, 127, 371));
  t.checks.push_back(range("CANopen_Delay", 0, 255, 372, {"CANopen_Net_Operational"}));
  t.checks.push_back(range("CANopen_SDO_Client_TimeOut", 0, 1000000, 373, {"CANopen_En_SDO_Client"}));
  t.checks.push_back(
      range("CANopen_NG_Time_Send_Frames", 0, 1000000, 374, {"CANopen_En_NodeGuard", "CANopen_NG_Send_Frames"}));
  return t;
}

S canBaud() { return index("CAN_Baudrate", "CAN_Baud", 9, kCanBauds, "GB_CAN", "Baudrate", 594); }

ParGenSchema type6() {
  ParGenSchema t;
  t.type = 6;
  // Type 6 is the only caller asking for the eleven-rate list, and its default is still "250K".
  addJ1939Basics(t, true);
  t.settings.push_back(canBaud());
  return t;
}

ParGenSchema type10() {
  ParGenSchema t;
  t.type = 10;
  addJ1939Basics(t);
  t.settings.push_back(canBaud());
  auto block = type3EthernetBlock(false);
  addAddressBlock(t.settings, block);
  // Without the port check, the texts run 357..368.
  addAddressChecks(t.checks, block, 357);
  return t;
}

ParGenSchema type8() {
  ParGenSchema t;
  t.type = 8;
  const char* g = "GB_PROFIBUS_Slave";
  S profiBaud = index("Profi_Baud", "CB_Baud_PROFI_Slave", 0, {"Auto Baudrate"}, g, "Baudrate");
  // Forced to a constant after building, so the value stays "0", is never read from the file and
  // is still saved; disabled keeps it visible but not editable.
  profiBaud.kind = SettingKind::Constant;
  profiBaud.disabled = true;
  t.settings = {
      j1939Baud("Can_Baud"),
      j1939Timeout("Can_TimeOut"),
      j1939Peer("Can_Peer"),
      j1939FilterFeca("Filter_FECA"),
      j1939FilterFecaTime("TimeOut_FECA", "0"),
      j1939DeviceId(),
      number("Profi_ID", "E_ID_DEV_PROFI_Slave", "10", g, "ID Device"),
      profiBaud,
      flag("Profi_Module", "CB_PROFIS_Module_for_J1939", g, "Module for Every J1939 Frames"),
      flag("Profi_Send_J1939", "CB_PROFIS_Send_J1939_by_PROFIBUS", g, "Send J1939 Frames with PROFIBUS"),
  };
  t.checks = {
      range("Can_TimeOut", 0, 100000, 58),
      range("TimeOut_FECA", 0, 100000, 715, {"Filter_FECA"}),
      range("J1939_Device_ID", 0, 239, 370),
      range("Profi_ID", 1, 125, 716),
  };
  return t;
}

S selectDevice(std::vector<std::string> items) {
  // deviceKind reads this element; item positions 0 and 1 are the two device kinds.
  S s = index("Device_Type", "CB_Select_Device", 0, std::move(items), "GB_select_Device");
  return s;
}

ParGenSchema type7() {
  ParGenSchema t;
  t.type = 7;
  // Makes deviceKind() follow the selected item, so the Kind rules below apply.
  t.hasDeviceKind = true;
  t.settings = {
      selectDevice({"Device till April 2014 (with Jumper)", "Device from May 2014 (with Dip-Switch)"}),
      j1939Baud("BaudRateCAN"),
      constant("CANType", "1"),
      j1939Timeout("TimeOut_Data"),
      j1939ModRegTimeout("TO_ModReg"),
      j1939Peer("Peer_to_Peer"),
      j1939FilterFeca("Filter_FECA"),
      j1939FilterFecaTime("TimeOut_FECA", "0"),
  };
  // Remote request settings show only for device kind 0.
  j1939RemoteRequest(t.settings, {"En_Rem_Req", "Pri_Des", "PGN1", "PGN2", "SA"}, KindRule::Kind0);
  t.settings.push_back(
      shownFor(flag("Enable_SFE", "CB_J1939_SendFrame", kJ1939, "Send Frame Every (ms)"), KindRule::Kind0));
  t.settings.push_back(shownFor(onLine(number("Deley_FE", "E_J1939_SendFrame", "100", kJ1939)), KindRule::Kind0));
  // The Device ID shows only for kind 1.
  t.settings.push_back(shownFor(j1939DeviceId(), KindRule::Kind1));
  // gatewayShown keeps Any here, so the gateway shows for both kinds.
  addAddressBlock(t.settings, modbusTcpSlaveBlock("IP", "SN", "Enable_GAT", "GA", "PORT"));
  const char* g = "GB_Modbus_TCP_Slave";
  t.settings.push_back(
      shownFor(flag("Write_J1939", "CB_ModTCPs_EnWriteOnReq", g, "Enable write J1939 on request"), KindRule::Kind0));
  t.settings.push_back(
      shownFor(flag("Enable_FUN", "CB_ModTCPs_EnFunStatus", g, "Enable Modbus Fun 1, 2, 5 and 15"), KindRule::Kind0));
  t.settings.push_back(
      shownFor(flag("WMR_in_Read", "CB_ModTCPs_WriteModRegInRead", g, "Write Modbus Registers also in read mode"),
               KindRule::Kind0));
  // With an empty check list, Controllo_Dati never reports an error for this type.
  return t;  // no checks
}

ParGenSchema type9() {
  ParGenSchema t;
  t.type = 9;
  t.hasDeviceKind = true;
  t.settings = {
      selectDevice({"Device with Jumper", "Device with Dip-Switch"}),
      j1939Baud("BaudRateCAN"),
      constant("CANType", "1"),
      j1939Timeout("TimeOut_Data"),
      j1939Peer("Peer_to_Peer"),
      shownFor(j1939FilterFeca("Filter_FECA"), KindRule::Kind0),
      shownFor(j1939FilterFecaTime("TimeOut_FECA", "50"), KindRule::Kind0),
      shownFor(j1939DeviceId(), KindRule::Kind1),
  };
  AddressBlock block = ethernetBlock("IP", "SN", "Enable_GAT", "GAT", "PORT");
  // The gateway flag and bytes show only for kind 1, matching the Kind1 rule on their checks.
  block.gatewayShown = KindRule::Kind1;
  addAddressBlock(t.settings, block);
  S protocol = index("Protocol", "CB_Ethernet_Protocol", 1, {"UDP", "TCP"}, "GB_Ethernet", "Protocol", 760);
  t.settings.push_back(shownFor(protocol, KindRule::Kind0));

  // TimeOut_Data has two exclusive ranges: kind 0 allows 0..255 (text 761), any other kind
  // 0..100000 (text 762).
  t.checks = {
      range("TimeOut_Data", 0, 255, 761, {}, KindRule::Kind0),
      range("TimeOut_Data", 0, 100000, 762, {}, KindRule::NotKind0),
      range("TimeOut_FECA", 0, 1000, 763, {}, KindRule::Kind0),
      range("J1939_Device_ID", 0, 239, 764, {}, KindRule::Kind1),
  };
  // Texts 765..777; the gateway bytes also need kind 1.
  addAddressChecks(t.checks, block, 765, KindRule::Kind1);
  // Runs for every kind: NotEqual compares against min, so port 10000 fails with text 778.
  C port10000;
  port10000.element = "PORT";
  port10000.kind = CheckKind::NotEqual;
  port10000.min = 10000;
  port10000.message.text = 778;
  t.checks.push_back(port10000);
  return t;
}

ParGenSchema type1006() {
  ParGenSchema t;
  t.type = 1006;
  const char* g = "GB_Custom";
  t.settings = {
      j1939Baud("J1939_BAUDRATE"),
      canBaud(),
      number("CUSTOM_CAN_RX", "E_Custom_CAN_RX", "0x5A2", g, "Frame CAN RX"),
      number("CUSTOM_CAN_TX", "E_Custom_CAN_TX", "0x4A0", g, "Frame CAN TX"),
      number("CUSTOM_J1939_RX", "E_Custom_J1939_RX", "0xCFFC400", g, "Frame J1939 RX"),
      number("CUSTOM_J1939_TX1", "E_Custom_J1939_TX1", "0xCFFB9C6", g, "Frame J1939 1 TX"),
      number("CUSTOM_J1939_TX2", "E_Custom_J1939_TX2", "0x18FFC7C6", g, "Frame J1939 1 TX"),
      number("CUSTOM_CAN_TIMEOUT", "E_CAN_Timeout", "1000", g, "TimeOut CAN (ms)"),
      number("CUSTOM_J1939_TIMEOUT", "E_J1939_Timeout", "1000", g, "TimeOut J1939 (ms)"),
  };
  // Each CAN frame id has two fixed messages, one for an unreadable number and one for an id above
  // 2047 after masking.
  auto cobId = [](const char* element, const char* name) {
    C c;
    c.element = element;
    c.kind = CheckKind::CobId11;
    c.message.fixed = std::string("Error Custom!! ") + name + " must be a valid CobID";
    c.message2.fixed = std::string("Error Custom!! ") + name + " CobID must be between 0 and 2047";
    return c;
  };
  // The J1939 ids and timeouts use fixedRange, so their messages are fixed texts rather than table
  // entries.
  t.checks = {
      cobId("CUSTOM_CAN_RX", "CAN RX"),
      cobId("CUSTOM_CAN_TX", "CAN TX"),
      fixedRange("CUSTOM_J1939_RX", 0, 0x1FFFFFFF,
                 "Error Custom!! J1939 RX CobID must be between 0x00000000 and 0x1FFFFFFF"),
      fixedRange("CUSTOM_J1939_TX1", 0, 0x1FFFFFFF,
                 "Error Custom!! J1939 TX 1 CobID must be between 0x00000000 and 0x1FFFFFFF"),
      fixedRange("CUSTOM_J1939_TX2", 0, 0x1FFFFFFF,
                 "Error Custom!! J1939 TX 2 CobID must be between 0x00000000 and 0x1FFFFFFF"),
      fixedRange("CUSTOM_CAN_TIMEOUT", 0, 1000000, "Error Custom!! CAN TimeOut must be between 0 and 1000000 ms"),
      fixedRange("CUSTOM_J1939_TIMEOUT", 0, 1000000, "Error Custom!! J1939 TimeOut must be between 0 and 1000000 ms"),
  };
  return t;
}

// Built once on the first call and never changed afterwards, so pointers from parGenSchema stay
// valid. Lookup is by type, so the order here does not matter.
const std::vector<ParGenSchema>& allSchemas() {
  static const std::vector<ParGenSchema> all = {type0(), type1(), type2(), type3(), type4(),  type5(),
                                                type6(), type7(), type8(), type9(), type10(), type1006()};
  return all;
}

const std::vector<ParGenGroup>& allGroups() {
  // Captions keep their padding spaces; -1 means no text-table replacement for the caption.
  static const std::vector<ParGenGroup> groups = {
      {"GB_select_Device", " Select Device ", -1},
      {"GB_J1939", " J1939 ", 39},
      {"GB_Modbus_Slave", " Modbus Slave ", 48},
      {"GB_Modbus_TCP_Slave", " Modbus TCP Slave ", 208},
      {"GB_Modbus_TCP_Master", " Modbus TCP Master ", 227},
      {"GB_Ethernet", " Ethernet ", 344},
      {"GB_CANopen", " CANopen ", 345},
      {"GB_Modbus_Master", " Modbus Master ", 354},
      {"GB_CAN", " CAN ", 593},
      {"GB_PROFIBUS_Slave", " PROFIBUS Slave ", -1},
      {"GB_Custom", " Custom Vandrel ", -1},
  };
  return groups;
}

}  // namespace

// The type first goes through layoutTypeOf. nullptr when no schema matches, which ParGenSettings
// replaces with the empty schema.
const ParGenSchema* parGenSchema(ProductType type) {
  const ProductType layout = layoutTypeOf(type);
  for (const auto& s : allSchemas())
    if (s.type == layout) return &s;
  return nullptr;
}

// nullptr lets groups() fall back to the object name as the caption.
const ParGenGroup* parGenGroup(std::string_view name) {
  for (const auto& g : allGroups())
    if (g.name == name) return &g;
  return nullptr;
}

}  // namespace tessaro
