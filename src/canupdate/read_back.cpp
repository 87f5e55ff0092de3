/*
 * Names read-back files from a prefix and a local-time stamp, finds the manual mode's firmware
 * whatever the case of its names, and compares a written file with what the device returned.
 * LocalTime::now feeds readBackFileName, and the two prefix helpers choose where the file goes.
 * Confronta_File deletes the read-back once it has been compared.
 */
#include "canupdate/read_back.hpp"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

#include "common/text.hpp"

namespace tessaro::canupdate {

LocalTime LocalTime::now() {
  auto tp = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(tp);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  int ms =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count() % 1000);
  // tm_year counts from 1900 and tm_mon from 0; the milliseconds come from the same instant as the
  // other fields.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
}

std::filesystem::path readBackFileName(const std::filesystem::path& prefix, const LocalTime& t) {
  std::string stamp;
  // The fields are joined without padding, so month 1 with day 12 and month 11 with day 2 both
  // give "112".
  for (int v : {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}) stamp += std::to_string(v);
  std::filesystem::path p = prefix;
  p += stamp + ".b79";
  return p;
}

std::filesystem::path firmwareReadBackPrefix(const std::filesystem::path& firmware) {
  return firmware.parent_path() / "USB";
}

std::filesystem::path bankReadBackPrefix(const std::filesystem::path& bank) {
  std::filesystem::path p = bank;
  // The text is appended to the file name itself rather than added as a path component, so
  // "bank.bin" becomes "bank.binParGen_".
  p += "ParGen_";
  return p;
}

std::filesystem::path entryIgnoringCase(const std::filesystem::path& folder, const std::string& name) {
  std::error_code ec;
  const std::filesystem::path exact = folder / name;
  // symlink_status counts a link as an exact match even when its target is missing.
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
  std::vector<std::filesystem::path> matches;
  // A read error ends the scan, so a folder that cannot be read acts as one with no match.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (equalsIgnoreCaseAscii(it->path().filename().string(), name)) matches.push_back(it->path());
  if (matches.empty()) return exact;
  std::sort(matches.begin(), matches.end());  // the same choice on every run
  return matches.front();
}

std::filesystem::path manualFirmwareFile(const std::filesystem::path& programFolder) {
  return entryIgnoringCase(entryIgnoringCase(programFolder, "master"), "Sim408xx.sim");
}

bool Confronta_File(const std::filesystem::path& written, const std::filesystem::path& readBack) {
  bool equal = false;
  {
    std::ifstream a(written, std::ios::binary), b(readBack, std::ios::binary);
    if (a && b) {
      equal = true;
      char ba[200], bb[200];
      while (equal) {
        a.read(ba, sizeof ba);
        std::streamsize n = a.gcount();
        if (n <= 0) break;
        // Reads the same count from the read-back, so its bytes past the written file's end are
        // never read.
        b.read(bb, n);
        equal = b.gcount() == n && std::equal(ba, ba + n, bb);
      }
    }
  }
  std::error_code ignore;
  // Runs even when a file failed to open, in which case the result stays false; removal errors are
  // ignored.
  std::filesystem::remove(readBack, ignore);
  return equal;
}

}  // namespace tessaro::canupdate
