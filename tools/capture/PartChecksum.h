#pragma once

#include <filesystem>
#include <string>

namespace lumivane {

// A CRC-32 of a whole part file, appended to it as a Matroska Void element (which readers skip),
// so that a join can tell a part that was cut or damaged on its way back from one that is whole:
// Matroska's own CRCs are not checked by FFmpeg's reader inside clusters.
bool AppendPartChecksum(const std::filesystem::path& path, std::string& error);
// False with error set (naming the file) when the file does not end with the checksum of the
// rest of it.
bool CheckPartChecksum(const std::filesystem::path& path, std::string& error);

}  // namespace lumivane
