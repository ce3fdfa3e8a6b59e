/*
 * Loads the list of scenes from JSON and looks entries up by name or by build index, which is
 * simply the position in the file.
 */
#include "engine/scene/SceneList.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneDesc.h"

#include <nlohmann/json.hpp>

namespace eng {

void SceneList::load(const std::filesystem::path& scenesDir, Log& log)
{
    entries_.clear();
    const std::filesystem::path file = scenesDir / "list.json";
    auto text = readTextFile(file);
    if (!text) {
        log.error("scene list " + file.string() + " cannot be read");
        return;
    }
    try {
        // Exceptions are switched on, which the catch below relies on, and comments in the file
        // are ignored.
        const nlohmann::json j = nlohmann::json::parse(*text, nullptr, true, true);
        for (const auto& e : j.at("scenes")) {
            SceneEntry entry;
            entry.name = e.at("name").get<std::string>();
            entry.file = scenesDir / e.at("file").get<std::string>();
            entries_.push_back(std::move(entry));
        }
    } catch (const nlohmann::json::exception& e) {
        // One bad entry drops the whole list, so no build index can refer to a half-read one.
        entries_.clear();
        log.error("scene list " + file.string() + ": " + e.what());
    }
}

int SceneList::indexOf(const std::string& name) const
{
    // When two entries share a name, the first wins.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const SceneEntry* SceneList::at(int buildIndex) const
{
    // The -1 that indexOf() gives for an unknown name ends here as null.
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= entries_.size()) {
        return nullptr;
    }
    return &entries_[static_cast<size_t>(buildIndex)];
}

} // namespace eng
