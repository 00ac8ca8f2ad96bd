// The licence agreement the first page shows.
#pragma once

#include <string>

namespace pkstub::wizard {

std::string LicenceText();

}  // namespace pkstub::wizard
