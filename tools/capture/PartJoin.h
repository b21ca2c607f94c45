#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumivane {

// Joins the part files of a recording made in chunks, given in any order, into the recording:
// checks that they make one recording (the same span, frame rate, size, quality and content,
// contiguous and complete, none cut or damaged), copies their pictures without encoding them
// again and encodes their sound once over the whole span; `wave` gets the same sound as mixed.
// The files appear only when all went well; false with error set, naming the part, otherwise.
bool JoinRecordingParts(const std::vector<std::filesystem::path>& parts, const std::filesystem::path& video,
                        const std::optional<std::filesystem::path>& wave, std::string& error);

}  // namespace lumivane
