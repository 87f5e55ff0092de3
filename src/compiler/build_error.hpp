#pragma once
// The one way a build stops: a message that names the table file, the row
// and the attribute (or, for an unreadable file, the parser's reason).
#include <stdexcept>
#include <string>

namespace tessaro {

class BuildError : public std::runtime_error {
 public:
  // `row` is 1-based (the row's number in its dialog); 0 when the whole file
  // or no single row is at fault. `attribute` may be empty.
  BuildError(std::string file, int row, std::string attribute, std::string reason);

  const std::string& file() const { return file_; }
  int row() const { return row_; }
  const std::string& attribute() const { return attribute_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  int row_;
  std::string attribute_;
  std::string reason_;
};

}  // namespace tessaro
