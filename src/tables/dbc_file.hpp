#pragma once
// Reading the CAN database files engine makers ship their J1939 messages in
// (the "DBC" text format): messages, their signals, comments and the few
// attributes the J1939 tables need. Only reading; nothing here writes one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

struct DbcSignal {
  std::string name;
  int startBit = 0;
  int length = 0;
  bool littleEndian = true;  // "@1": Intel byte order; "@0": Motorola
  bool isSigned = false;
  double factor = 1, offset = 0, minimum = 0, maximum = 0;
  std::string unit;
  std::string multiplex;  // "", "M" (the multiplexer) or "m<N>"
  std::string comment;
  int line = 0;

  // The data bytes (0-based) the signal's bits fall in, ascending.
  std::vector<int> bytes() const;
};

struct DbcMessage {
  std::uint32_t rawId = 0;  // as written: bit 31 flags an extended identifier
  std::string name;
  int length = 0;
  std::string transmitter;
  std::vector<DbcSignal> signalList;
  std::string comment;
  std::optional<int> cycleTime;            // GenMsgCycleTime, ms
  std::optional<std::string> frameFormat;  // VFrameFormat as its enum name ("J1939PG", "StandardCAN" ...)
  int line = 0;

  bool extended() const { return (rawId & 0x80000000u) != 0; }
  std::uint32_t id() const { return rawId & (extended() ? 0x1FFFFFFFu : 0x7FFu); }
};

struct DbcFile {
  std::vector<DbcMessage> messages;  // in file order; the pseudo-message of unplaced signals left out
  const DbcMessage* find(std::string_view name) const;
};

struct DbcReadResult {
  std::optional<DbcFile> file;
  std::string error;  // "line N: reason" or why the file is not a database at all
};

DbcReadResult parseDbc(std::string_view text);
// Refuses files larger than any database a table could use (16 MiB) before reading them.
DbcReadResult readDbcFile(const std::filesystem::path& path);

// A 29-bit J1939 identifier taken apart. In a PDU1 message (PDU format below
// 240) the PDU-specific byte is a destination address and not part of the PGN.
struct J1939Id {
  int priority = 0;
  int extendedDataPage = 0;
  int dataPage = 0;
  int pduFormat = 0;
  int pduSpecific = 0;
  int sourceAddress = 0;
  bool pdu1() const { return pduFormat < 240; }
  // The PGN as the J1939 tables hold it: PDU format and, for PDU2, the group
  // extension; the data page has a column of its own.
  int pgn() const { return (pduFormat << 8) | (pdu1() ? 0 : pduSpecific); }
  std::optional<int> destination() const {
    if (pdu1()) return pduSpecific;
    return std::nullopt;
  }
};
J1939Id splitJ1939Id(std::uint32_t id29);

// Why a message cannot be a row of a J1939 frame table (empty when it can).
std::string j1939Refusal(const DbcMessage& message);

}  // namespace tessaro
