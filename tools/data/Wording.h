// Numbers in kelto-data's messages, written for modders.
#pragma once
#include <cstddef>
#include <string>

// A count with thousands separated: 65535 gives "65,535".
std::string FormatCount(size_t count);
// A length or coordinate without needless digits: 50 gives "50", 12.5 "12.5".
std::string FormatNumber(double value);
