#include "sound/SoundProjectFile.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "core/PrintableText.h"

namespace lumivane {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a statement into its strings. Returns an empty optional and sets problem when a quote
// is not closed or a bare word runs into a quote.
std::optional<std::vector<std::string>> SplitStatement(const std::string& line, std::string& problem) {
  std::vector<std::string> words;
  size_t at = 0;
  while (true) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) return words;
    if (line[at] == '"') {
      const size_t close = line.find('"', at + 1);
      if (close == std::string::npos) {
        problem = "unterminated quote";
        return std::nullopt;
      }
      words.push_back(line.substr(at + 1, close - at - 1));
      at = close + 1;
      if (at < line.size() && !IsBlank(line[at])) {
        problem = "missing blank after the closing quote";
        return std::nullopt;
      }
    } else {
      const size_t start = at;
      while (at < line.size() && !IsBlank(line[at])) {
        if (line[at] == '"') {
          problem = "quote inside the bare word \"" + line.substr(start, at - start) + "\"";
          return std::nullopt;
        }
        ++at;
      }
      words.push_back(line.substr(start, at - start));
    }
  }
}

std::optional<float> ParseFloat(const std::string& word) {
  float value = 0.0f;
  const char* end = word.data() + word.size();
  const auto [stop, failure] = std::from_chars(word.data(), end, value);
  if (failure != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

class ProjectParser {
 public:
  explicit ProjectParser(SoundProjectFile& project) : project_(project) {}

  // Returns the problem with the statement, or an empty string when it is fine.
  std::string Statement(const std::vector<std::string>& words, int line) {
    const std::string& keyword = words[0];
    if (keyword == "group") return Group(words);
    if (keyword == "event") return Event(words, line);
    return "unknown keyword \"" + keyword + "\"";
  }

 private:
  std::string Group(const std::vector<std::string>& words) {
    if (words.size() < 2) return "group needs a name";
    if (words.size() > 2) return "unexpected \"" + words[2] + "\" after the group name";
    if (words[1].empty()) return "group name is empty";
    for (const SoundGroupEntry& group : project_.groups) {
      if (group.name == words[1]) return "group \"" + words[1] + "\" is declared twice";
    }
    project_.groups.push_back({words[1], {}});
    return {};
  }

  std::string Event(const std::vector<std::string>& words, int line) {
    if (project_.groups.empty()) return "event before any group";
    if (words.size() < 3) return "event needs a name and a sound file";
    SoundEventEntry event{words[1], words[2], 1.0f, 1.0f, line};
    if (event.name.empty()) return "event name is empty";
    if (event.file.empty()) return "sound file name is empty";
    bool gainSet = false;
    bool pitchSet = false;
    for (size_t at = 3; at < words.size(); at += 2) {
      const std::string& option = words[at];
      bool* seen = option == "gain" ? &gainSet : option == "pitch" ? &pitchSet : nullptr;
      if (!seen) return "unknown option \"" + option + "\" (expected gain or pitch)";
      if (*seen) return option + " is given twice";
      if (at + 1 == words.size()) return "missing value after " + option;
      const std::optional<float> value = ParseFloat(words[at + 1]);
      if (!value) return "bad number \"" + words[at + 1] + "\" for " + option;
      if (option == "gain" && *value < 0.0f) return "gain must not be negative";
      if (option == "pitch" && *value <= 0.0f) return "pitch must be greater than 0";
      (option == "gain" ? event.gain : event.pitch) = *value;
      *seen = true;
    }
    SoundGroupEntry& group = project_.groups.back();
    for (const SoundEventEntry& other : group.events) {
      if (other.name == event.name) {
        return "event \"" + event.name + "\" is declared twice in group \"" + group.name + "\"";
      }
    }
    group.events.push_back(event);
    return {};
  }

  SoundProjectFile& project_;
};

}  // namespace

bool ParseSoundProject(std::istream& text, const std::string& fileName, SoundProjectFile& project,
                       std::string& error) {
  project = {};
  ProjectParser parser(project);
  std::string line;
  for (int number = 1; std::getline(text, line); ++number) {
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::string problem;
    const std::optional<std::vector<std::string>> words = SplitStatement(line, problem);
    if (words) problem = parser.Statement(*words, number);
    if (!problem.empty()) {
      error = PrintableText(fileName + ":" + std::to_string(number) + ": " + problem);
      return false;
    }
  }
  return true;
}

}  // namespace lumivane
