#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

class Log;

struct SceneEntry {
    std::string name;
    std::filesystem::path file;
};

// The game's scenes in build order, read from scenes/list.json.
class SceneList {
public:
    // Reads the list; problems go to the log and leave the list empty.
    void load(const std::filesystem::path& scenesDir, Log& log);
    int indexOf(const std::string& name) const;
    const SceneEntry* at(int buildIndex) const;
    size_t size() const { return entries_.size(); }
    const std::vector<SceneEntry>& entries() const { return entries_; }

private:
    std::vector<SceneEntry> entries_;
};

} // namespace eng
