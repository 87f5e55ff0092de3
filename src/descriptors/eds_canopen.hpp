#pragma once
// The EDS file of the CANopen gateway (product type 4): a fixed object
// dictionary plus, from the project, the communication, mapping and data
// objects of every receive and transmit PDO and an application variable per
// server SDO object. ASCII, lines ended by CR LF.
#include <string>

#include "compiler/project_source.hpp"

namespace tessaro::canopen {

// The maker and support address the file names as its author and vendor.
inline constexpr const char* kEdsVendorName = "Tarvex";
inline constexpr const char* kEdsContact = "support@tarvex.example";

// An object (Index, SubIndex) that both server SDO files hold is one
// variable entry with AccessType=rw, where the read file's stands.
// Throws BuildError (nothing is written then): a malformed table file, a
// server SDO row whose Index, SubIndex or Dimension is not an integer, an
// object the two server SDO files give different Dimension codes, a PDO
// table of more than 10 rows.
std::string writeEds(const ProjectSource& project);

}  // namespace tessaro::canopen
