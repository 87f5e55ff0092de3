#pragma once
// Read-back files (".b79") and the comparison of a written file with its
// read-back.
#include <chrono>
#include <filesystem>
#include <string>

namespace tessaro::canupdate {

struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
  static LocalTime now();
};

// prefix + year month day hour minute second millisecond (decimal, no leading
// zeros) + ".b79".
std::filesystem::path readBackFileName(const std::filesystem::path& prefix, const LocalTime& t);

// Firmware in the automatic mode: the firmware's folder + "USB".
std::filesystem::path firmwareReadBackPrefix(const std::filesystem::path& firmware);
// A bank: the bank file's full path + "ParGen_".
std::filesystem::path bankReadBackPrefix(const std::filesystem::path& bank);

// `name` inside `folder`, found whatever its case: the manual mode looks for
// "master" where the configurator creates "MASTER", and a file system may
// tell the two apart. An exact match wins; without any match the path is
// folder / name as given.
std::filesystem::path entryIgnoringCase(const std::filesystem::path& folder, const std::string& name);

// The manual mode's firmware file: <program folder>/master/Sim408xx.sim,
// each name found whatever its case.
std::filesystem::path manualFirmwareFile(const std::filesystem::path& programFolder);

// `Confronta_File`: true when the first size(written) bytes of `readBack`
// equal `written`. A read-back shorter than the written file differs. The
// read-back file is deleted in every case.
bool Confronta_File(const std::filesystem::path& written, const std::filesystem::path& readBack);

}  // namespace tessaro::canupdate
