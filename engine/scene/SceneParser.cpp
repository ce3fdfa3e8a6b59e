#include "engine/scene/SceneDesc.h"
#include "engine/scene/TypeRegistry.h"

#include "engine/scene/FieldTraits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace eng {

namespace {

using nlohmann::json;

struct ParseError {
    std::string message;
};

// Line and column (from 1) of a byte offset in a text.
std::string lineColumn(const std::string& text, size_t offset)
{
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Arrays and objects nested deeper than this are refused before the JSON is parsed.
constexpr int maxNesting = 256;

// Finds what the JSON parser would not survive or would silently bend: nesting deeper than
// maxNesting, and numbers beyond a double's range. Returns the message with its line and column.
std::optional<std::string> scanText(const std::string& text)
{
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                i += text[i] == '\\' ? 1 : 0;
            }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = std::min(text.find('\n', i), text.size());
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = std::min(text.find("*/", i + 2), text.size()) + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > maxNesting) {
                return lineColumn(text, i) + ": nested deeper than " + std::to_string(maxNesting) + " levels";
            }
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i;
            while (end < text.size() && text[end] != '\0' && std::strchr("+-.eE0123456789", text[end])) {
                ++end;
            }
            const std::string number = text.substr(i, end - i);
            if (!std::isfinite(std::strtod(number.c_str(), nullptr))) {
                return lineColumn(text, i) + ": the number " + number.substr(0, 40) + " is out of range";
            }
            i = end - 1;
        }
    }
    return std::nullopt;
}

// Parses JSON text; the message names the line and column of what is wrong.
std::optional<json> parseJson(const std::string& text, std::string& error)
{
    if (auto problem = scanText(text)) {
        error = *problem;
        return std::nullopt;
    }
    try {
        return json::parse(text, nullptr, true, true);
    } catch (const json::parse_error& e) {
        error = lineColumn(text, e.byte) + ": malformed JSON (" + e.what() + ")";
    } catch (const json::exception& e) {
        error = std::string("malformed JSON (") + e.what() + ")";
    }
    return std::nullopt;
}

// Templates read so far in one parse, by name: a scene that copies one many times reads it once.
using TemplateCache = std::map<std::string, ObjectDesc>;

class Reader {
public:
    Reader(std::string file, std::filesystem::path templatesDir, TemplateCache& templates)
        : file_(std::move(file)), templatesDir_(std::move(templatesDir)), templates_(templates)
    {
    }

    [[noreturn]] void fail(const std::string& where, const std::string& what) const
    {
        throw ParseError{file_ + ": " + (where.empty() ? "/" : where) + ": " + what};
    }

    template <class Where>
    Vec3 readVec3(const json& j, const Where& where) const
    {
        Vec3 v;
        if (!j.is_array() || j.size() != 3 || !jsonFloat(j[0], v.x) || !jsonFloat(j[1], v.y) || !jsonFloat(j[2], v.z)) {
            fail(std::string(where), "expected three numbers [x, y, z], each within a float's range");
        }
        return v;
    }

    void readComponent(const json& j, const std::string& where, std::vector<ComponentDesc>& out) const
    {
        if (!j.is_object()) {
            fail(where, "a component must be an object with a \"type\"");
        }
        auto typeIt = j.find("type");
        if (typeIt == j.end() || !typeIt->is_string()) {
            fail(where, "a component needs a \"type\" name");
        }
        const std::string typeName = typeIt->get<std::string>();
        const ComponentType* type = TypeRegistry::get().find(typeName);
        if (!type) {
            fail(where + "/type", "unknown component type '" + typeName + "'");
        }
        json fields = json::object();
        std::optional<bool> enabled;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "type") {
                continue;
            }
            if (it.key() == "enabled") {
                if (!it->is_boolean()) {
                    fail(where + "/enabled", "expected true or false");
                }
                enabled = it->get<bool>();
                continue;
            }
            const FieldInfo* field = type->field(it.key());
            if (!field) {
                fail(where + "/" + it.key(), "component " + typeName + " has no field '" + it.key() + "'");
            }
            if (!field->sceneSettable) {
                fail(where + "/" + it.key(), "field '" + it.key() + "' of " + typeName + " is private state, not set by scenes");
            }
            fields[it.key()] = it.value();
        }
        for (ComponentDesc& existing : out) {
            if (existing.type == type) {
                existing.fields.update(fields);
                if (enabled) {
                    existing.enabled = *enabled;
                }
                existing.where = file_ + ": " + where;
                return;
            }
        }
        out.push_back({type, std::move(fields), enabled.value_or(true), file_ + ": " + where});
    }

    ObjectDesc readObject(const json& j, const std::string& where, int depth) const
    {
        if (!j.is_object()) {
            fail(where, "an object entry must be a JSON object");
        }
        if (depth > 64) {
            fail(where, "objects nested too deeply (a template that includes itself?)");
        }
        ObjectDesc desc;
        if (auto t = j.find("template"); t != j.end()) {
            if (!t->is_string()) {
                fail(where + "/template", "expected a template name");
            }
            desc = loadTemplate(t->get<std::string>(), where + "/template", depth);
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            // The place of this key, made only for an error: most objects have none.
            struct Place {
                const std::string& where;
                const std::string& key;
                operator std::string() const { return where + "/" + key; }
            } const at{where, key};
            if (key == "template") {
                continue;
            } else if (key == "name") {
                if (!v.is_string()) fail(at, "expected text");
                desc.name = v.get<std::string>();
            } else if (key == "tag") {
                if (!v.is_string()) fail(at, "expected text");
                desc.tag = v.get<std::string>();
            } else if (key == "layer") {
                int layer = -1;
                if (!jsonInt(v, layer) || layer < 0 || layer > 31) fail(at, "expected a layer from 0 to 31");
                desc.layer = layer;
            } else if (key == "active") {
                if (!v.is_boolean()) fail(at, "expected true or false");
                desc.active = v.get<bool>();
            } else if (key == "position") {
                desc.position = readVec3(v, at);
            } else if (key == "rotation") {
                desc.rotation = quatFromEuler(readVec3(v, at));
            } else if (key == "quaternion") {
                if (!jsonQuaternion(v, desc.rotation)) fail(at, "expected four finite numbers [x, y, z, w], not all 0");
            } else if (key == "scale") {
                desc.scale = readVec3(v, at);
            } else if (key == "components") {
                if (!v.is_array()) fail(at, "expected an array of components");
                for (size_t k = 0; k < v.size(); ++k) {
                    readComponent(v[k], std::string(at) + "/" + std::to_string(k), desc.components);
                }
            } else if (key == "children") {
                if (!v.is_array()) fail(at, "expected an array of objects");
                desc.children.reserve(desc.children.size() + v.size());
                for (size_t k = 0; k < v.size(); ++k) {
                    desc.children.push_back(readObject(v[k], std::string(at) + "/" + std::to_string(k), depth + 1));
                }
            } else {
                fail(at, "unknown object key '" + key + "'");
            }
        }
        if (desc.name.empty()) {
            fail(where, "an object needs a \"name\"");
        }
        return desc;
    }

    ObjectDesc loadTemplate(const std::string& name, const std::string& where, int depth) const
    {
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.') {
            fail(where, "bad template name '" + name + "'");
        }
        if (auto cached = templates_.find(name); cached != templates_.end()) {
            return cached->second;
        }
        const std::filesystem::path path = templatesDir_ / (name + ".json");
        auto text = readTextFile(path);
        if (!text) {
            fail(where, "template '" + name + "' not found (" + path.string() + ")");
        }
        std::string error;
        const std::optional<json> j = parseJson(*text, error);
        if (!j) {
            fail(where, "template file " + path.string() + ": " + error);
        }
        Reader inner(path.string(), templatesDir_, templates_);
        ObjectDesc desc = inner.readObject(*j, "", depth + 1);
        desc.templateRoot = true;
        templates_[name] = desc;
        return desc;
    }

private:
    std::string file_;
    std::filesystem::path templatesDir_;
    TemplateCache& templates_;
};

} // namespace

std::optional<std::string> readTextFile(const std::filesystem::path& path, size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > limit) {
            return std::nullopt;
        }
    }
    if (in.bad()) {
        return std::nullopt;
    }
    return text;
}

Parsed<SceneDesc> parseScene(const std::string& text, const std::string& file, const std::filesystem::path& templatesDir)
{
    Parsed<SceneDesc> result;
    std::string error;
    const std::optional<json> parsed = parseJson(text, error);
    if (!parsed) {
        result.error = file + ": " + error;
        return result;
    }
    const json& j = *parsed;
    try {
        TemplateCache templates;
        Reader reader(file, templatesDir, templates);
        if (!j.is_object()) {
            reader.fail("", "a scene file must be a JSON object with \"name\" and \"objects\"");
        }
        SceneDesc scene;
        scene.file = file;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "name") {
                if (!it->is_string()) reader.fail("/name", "expected text");
                scene.name = it->get<std::string>();
            } else if (it.key() == "objects") {
                if (!it->is_array()) reader.fail("/objects", "expected an array of objects");
                scene.roots.reserve(it->size());
                for (size_t k = 0; k < it->size(); ++k) {
                    scene.roots.push_back(reader.readObject((*it)[k], "/objects/" + std::to_string(k), 0));
                }
            } else {
                reader.fail("/" + it.key(), "unknown scene key '" + it.key() + "'");
            }
        }
        result.value = std::move(scene);
    } catch (const ParseError& e) {
        result.error = e.message;
    } catch (const std::exception& e) {
        result.error = file + ": " + e.what();
    }
    return result;
}

Parsed<ObjectDesc> parseTemplate(const std::string& name, const std::filesystem::path& templatesDir)
{
    Parsed<ObjectDesc> result;
    try {
        TemplateCache templates;
        Reader reader("template " + name, templatesDir, templates);
        result.value = reader.loadTemplate(name, "", 0);
    } catch (const ParseError& e) {
        result.error = e.message;
    } catch (const std::exception& e) {
        result.error = "template " + name + ": " + e.what();
    }
    return result;
}

} // namespace eng
