#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumivane {

// A digest (16 hexadecimal digits) of every file under the folders, names and bytes, and of
// `extra`: what tells two machines' recordings of the same demo from recordings of other content.
std::string ContentDigest(const std::vector<std::filesystem::path>& folders, const std::string& extra);

}  // namespace lumivane
