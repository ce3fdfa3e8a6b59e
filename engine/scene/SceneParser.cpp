#include "engine/scene/SceneDesc.h"
#include "engine/scene/TypeRegistry.h"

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
        if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number()) {
            fail(std::string(where), "expected three numbers [x, y, z]");
        }
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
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
                if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 31) fail(at, "expected a layer from 0 to 31");
                desc.layer = v.get<int>();
            } else if (key == "active") {
                if (!v.is_boolean()) fail(at, "expected true or false");
                desc.active = v.get<bool>();
            } else if (key == "position") {
                desc.position = readVec3(v, at);
            } else if (key == "rotation") {
                desc.rotation = quatFromEuler(readVec3(v, at));
            } else if (key == "quaternion") {
                if (!v.is_array() || v.size() != 4) fail(at, "expected four numbers [x, y, z, w]");
                desc.rotation = glm::normalize(Quat(v[3].get<float>(), v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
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
        json j;
        try {
            j = json::parse(*text, nullptr, true, true);
        } catch (const json::parse_error& e) {
            fail(where, "template file " + path.string() + ": " + lineColumn(*text, e.byte) + ": " + e.what());
        }
        Reader inner(path.string(), templatesDir_, templates_);
        ObjectDesc desc = inner.readObject(j, "", depth + 1);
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

std::optional<std::string> readTextFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return text.str();
}

Parsed<SceneDesc> parseScene(const std::string& text, const std::string& file, const std::filesystem::path& templatesDir)
{
    Parsed<SceneDesc> result;
    json j;
    try {
        j = json::parse(text, nullptr, true, true);
    } catch (const json::parse_error& e) {
        result.error = file + ": " + lineColumn(text, e.byte) + ": malformed JSON (" + e.what() + ")";
        return result;
    }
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
    } catch (const json::exception& e) {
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
    } catch (const json::exception& e) {
        result.error = "template " + name + ": " + e.what();
    }
    return result;
}

} // namespace eng
