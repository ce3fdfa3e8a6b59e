#pragma once
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct ComponentType;

struct ComponentDesc {
    const ComponentType* type = nullptr;
    // Field name -> value, as written in the file; the copies of a template that leave a component's
    // fields as they are share them with it.
    std::shared_ptr<const nlohmann::json> fields;
    bool enabled = true;
    std::string where;       // "file: /objects/0/components/1", for errors
};

// One object of a scene or template file, templates already expanded.
struct ObjectDesc {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0.0f};
    Quat rotation = identityQuat();
    Vec3 scale{1.0f};
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
    // References inside this subtree without a leading "/" are relative to this object.
    bool templateRoot = false;
};

// A parsed scene file: plain data, made on any thread.
struct SceneDesc {
    std::string name;
    std::string file;
    std::vector<ObjectDesc> roots;
};

// The outcome of reading a scene or template file: the data or one clear error.
template <class T>
struct Parsed {
    std::optional<T> value;
    std::string error;
    explicit operator bool() const { return value.has_value(); }
};

// Reads a scene file's text. `file` names it in errors; templates come from `templatesDir`.
Parsed<SceneDesc> parseScene(const std::string& text, const std::string& file, const std::filesystem::path& templatesDir);
// The same, kept for later reads of the same file: read again only when the text, the text of a
// template it copies or a component type it names differs.
Parsed<std::shared_ptr<const SceneDesc>> readScene(const std::string& text, const std::string& file,
                                                   const std::filesystem::path& templatesDir);
// Reads a template file: one object, the root of the copies made from it.
Parsed<ObjectDesc> parseTemplate(const std::string& name, const std::filesystem::path& templatesDir);
// The whole text of a file, or nullopt when it cannot be read or is longer than `limit` bytes.
std::optional<std::string> readTextFile(const std::filesystem::path& path, size_t limit = 64 * 1024 * 1024);

} // namespace eng
