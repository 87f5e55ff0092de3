#pragma once
// The attribute names of the project's table files, spelt once for the
// table schemas, the compiler, the checks and every other reader. Attribute
// names that differ by product type (e.g. "ID_DEV" for "SourceAddress") are
// constants of their own; the schema of a type says which one it uses.
// File names come from projectFileName (shell/projects.hpp).
namespace tessaro::attr {

// J1939 frame tables.
inline constexpr const char* DataPage = "DataPage";
inline constexpr const char* PGN = "PGN";
inline constexpr const char* SourceAddress = "SourceAddress";
inline constexpr const char* TransportProtocol = "TransportProtocol";
inline constexpr const char* StartByte = "StartByte";
inline constexpr const char* NumBytes = "NumBytes";
inline constexpr const char* CancelData = "CancelData";
inline constexpr const char* Mnemonic = "Mnemonic";
inline constexpr const char* Priority = "Priority";
inline constexpr const char* NumByte = "NumByte";
inline constexpr const char* Request = "Request";
inline constexpr const char* DataChange = "DataChange";
inline constexpr const char* OnTimer = "OnTimer";
inline constexpr const char* SendTimer = "SendTimer";
inline constexpr const char* DefaultValues = "DefaultValues";
inline constexpr const char* TransmitionType = "TransmitionType";

// J1939 frame tables with byte budget (product types 7 and 9 spell several
// of the names above differently).
inline constexpr const char* OnRequest = "OnRequest";
inline constexpr const char* OnReq_Time = "OnReq_Time";
inline constexpr const char* OnTimer_Time = "OnTimer_Time";
inline constexpr const char* DP = "DP";
inline constexpr const char* ID_DEV = "ID_DEV";
inline constexpr const char* MultiFrame = "MultiFrame";
inline constexpr const char* NByte = "NByte";
inline constexpr const char* Delete = "Delete";

// J1939 byte to Modbus register mappings.
inline constexpr const char* Num_Frame = "Num_Frame";
inline constexpr const char* Mod_Index = "Mod_Index";
inline constexpr const char* Byte_HiPart = "Byte_HiPart";
inline constexpr const char* Byte_LoPart = "Byte_LoPart";
inline constexpr const char* Send_on_Write = "Send_on_Write";
// ... product type 7.
inline constexpr const char* Index = "Index";
inline constexpr const char* NrPdo = "NrPdo";
inline constexpr const char* PosComp = "PosComp";
inline constexpr const char* Write_J1939 = "Write_J1939";

// Modbus request tables.
inline constexpr const char* SlaveID = "SlaveID";
inline constexpr const char* Type = "Type";
inline constexpr const char* Address = "Address";
inline constexpr const char* NPoint = "NPoint";
inline constexpr const char* PollTime = "PollTime";
inline constexpr const char* MaxError = "MaxError";
inline constexpr const char* OnChange = "OnChange";
inline constexpr const char* OnCMD = "OnCMD";
inline constexpr const char* Regs_Status_Map = "Regs_Status_Map";
// Modbus TCP request tables.
inline constexpr const char* IP_Address = "IP_Address";
inline constexpr const char* Port = "Port";
inline constexpr const char* Position = "Position";  // also the DM1 alarm table
inline constexpr const char* StartBit = "StartBit";
inline constexpr const char* Swap = "Swap";

// DM1 alarm table.
inline constexpr const char* Bit_Pos = "Bit_Pos";
inline constexpr const char* SNP = "SNP";  // the SPN, spelt so in the file
inline constexpr const char* FMI = "FMI";
inline constexpr const char* CM = "CM";
inline constexpr const char* Ver_CM = "Ver_CM";
inline constexpr const char* MIL = "MIL";
inline constexpr const char* RSL = "RSL";
inline constexpr const char* AWL = "AWL";
inline constexpr const char* PL = "PL";
inline constexpr const char* FMIL = "FMIL";
inline constexpr const char* FRSL = "FRSL";
inline constexpr const char* FAWL = "FAWL";
inline constexpr const char* FPL = "FPL";

// CAN frame tables (their frame format is in `Type`, above).
inline constexpr const char* CobID = "Cob-ID";
inline constexpr const char* Dimension = "Dimension";
inline constexpr const char* CanBytes[8] = {"Byte1", "Byte2", "Byte3", "Byte4", "Byte5", "Byte6", "Byte7", "Byte8"};
inline constexpr const char* TimeOut = "TimeOut";
inline constexpr const char* Time = "Time";
inline constexpr const char* Time_ms = "Time_ms";
// The two items of their `Type` column.
inline constexpr const char* CanType11Bits = "2.0A (11bits)";
inline constexpr const char* CanType29Bits = "2.0B (29bits)";

// CANopen PDO tables (also DataChange, OnTimer, SendTimer, Mnemonic).
inline constexpr const char* COB_ID = "COB-ID";
inline constexpr const char* Offset = "Offset";
inline constexpr const char* Frame_J1939 = "Frame_J1939";
inline constexpr const char* OnCAN = "OnCAN";

// CANopen server SDO tables (also Dimension, NrPdo, Index).
inline constexpr const char* SubIndex = "SubIndex";
inline constexpr const char* B1 = "B1";
inline constexpr const char* B2 = "B2";
inline constexpr const char* B3 = "B3";
inline constexpr const char* B4 = "B4";
inline constexpr const char* Send_SDO = "Send_SDO";

// SDO client and node-guarding frames (also Priority, DataPage, PGN, Mnemonic).
inline constexpr const char* SA = "SA";

// Node-guarding node table (also Mnemonic).
inline constexpr const char* NodeID = "NodeID";
inline constexpr const char* GuardTime = "GuardTime";
inline constexpr const char* LifeTimeFactor = "LifeTimeFactor";

}  // namespace tessaro::attr
