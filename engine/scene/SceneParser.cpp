#include "engine/scene/SceneDesc.h"
#include "engine/scene/TypeRegistry.h"

#include "engine/scene/FieldTraits.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace eng {

namespace {

using nlohmann::json;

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

// A number's text converted as nlohmann-json's own reader does: a 64-bit unsigned or signed integer
// when it is whole and fits, else a double from strtod with the locale's decimal point (the "C"
// locale's '.' unless the program set another). Nullopt when the double is not finite.
std::optional<json> numberOf(const char* text, size_t length, char decimalPoint)
{
    const char* const end = text + length;
    if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
        if (text[0] == '-') {
            std::int64_t n = 0;
            const auto [stop, ec] = std::from_chars(text, end, n);
            if (ec == std::errc() && stop == end) {
                return json(n);
            }
        } else {
            std::uint64_t n = 0;
            const auto [stop, ec] = std::from_chars(text, end, n);
            if (ec == std::errc() && stop == end) {
                return json(n);
            }
        }
    }
    char shortText[64];
    std::string longText;
    char* digits = shortText;
    if (length < sizeof shortText) {
        std::memcpy(shortText, text, length);
        shortText[length] = '\0';
    } else {
        longText.assign(text, length);
        digits = longText.data();
    }
    if (decimalPoint != '.') {
        std::replace(digits, digits + length, '.', decimalPoint);
    }
    const double d = std::strtod(digits, nullptr);
    if (!std::isfinite(d)) {
        return std::nullopt;
    }
    return json(d);
}

// Whether a string the parser decoded holds half of a UTF-16 surrogate pair (an escaped low
// surrogate with no high one before it), which nlohmann-json's reader refused.
bool unpairedSurrogate(const char* text, size_t length)
{
    const char* const end = text + length;
    for (const char* c = text; (c = static_cast<const char*>(std::memchr(c, '\xED', static_cast<size_t>(end - c)))); ++c) {
        if (c + 1 < end && static_cast<unsigned char>(c[1]) >= 0xA0) {
            return true;
        }
    }
    return false;
}

// A template as read: the object, its file's path and text, and the templates copied inside it.
struct LoadedTemplate {
    ObjectDesc desc;
    std::string path;
    std::string text;
    std::vector<std::shared_ptr<const LoadedTemplate>> inner;
};
using TemplatePtr = std::shared_ptr<const LoadedTemplate>;

// Templates read so far in one parse, by name: a scene that copies one many times reads it once.
using TemplateCache = std::map<std::string, TemplatePtr>;

// The component types descriptions name, by name. A name two types had (one registered anew while
// the other was in use) maps to none, so that it never reads as unchanged.
using TypesNamed = std::map<std::string, const ComponentType*>;

void collectTypes(const ObjectDesc& desc, std::vector<const ComponentType*>& out)
{
    for (const ComponentDesc& c : desc.components) {
        if (out.empty() || out.back() != c.type) {
            out.push_back(c.type);
        }
    }
    for (const ObjectDesc& child : desc.children) {
        collectTypes(child, out);
    }
}

TypesNamed typesOf(const ObjectDesc* descs, size_t count)
{
    std::vector<const ComponentType*> types;
    for (size_t i = 0; i < count; ++i) {
        collectTypes(descs[i], types);
    }
    std::sort(types.begin(), types.end(), std::less<const ComponentType*>());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    TypesNamed named;
    for (const ComponentType* type : types) {
        const auto [it, added] = named.try_emplace(type->name, type);
        if (!added) {
            it->second = nullptr;
        }
    }
    return named;
}

bool typesUnchanged(const TypesNamed& types)
{
    for (const auto& [name, type] : types) {
        if (!type || TypeRegistry::get().find(name) != type) {
            return false;
        }
    }
    return true;
}

// Whether the files of these templates, and of those copied inside them, read as they did.
bool templatesUnchanged(const std::vector<TemplatePtr>& used)
{
    for (const TemplatePtr& inner : used) {
        const std::optional<std::string> now = readTextFile(inner->path);
        if (!now || *now != inner->text || !templatesUnchanged(inner->inner)) {
            return false;
        }
    }
    return true;
}

// Templates read by earlier parses, by file: one is read again only when one of its files reads
// differently, when a component type it names was registered anew, or when it is now copied
// deeper than it was read (where the nesting limit could refuse it).
class ReadTemplates {
public:
    static ReadTemplates& get()
    {
        static ReadTemplates all;
        return all;
    }

    TemplatePtr find(const std::string& path, const std::string& text, int depth)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        auto it = entries_.find(path);
        if (it == entries_.end() || it->second.depth < depth || it->second.loaded->text != text
            || !typesUnchanged(it->second.types)) {
            return nullptr;
        }
        TemplatePtr loaded = it->second.loaded;
        lock.unlock();
        return templatesUnchanged(loaded->inner) ? loaded : nullptr;
    }

    void keep(const TemplatePtr& loaded, int depth)
    {
        Entry entry{loaded, depth, typesOf(&loaded->desc, 1)};
        std::lock_guard<std::mutex> lock(mutex_);
        entries_[loaded->path] = std::move(entry);
    }

private:
    struct Entry {
        TemplatePtr loaded;
        int depth = 0;
        TypesNamed types;
    };

    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

// The last scenes read, by file, on the same terms as the templates: a scene loaded again (a level
// restarted or played once more) is not read again while its text, the templates it copies and its
// component types are as they were.
class ReadScenes {
public:
    static ReadScenes& get()
    {
        static ReadScenes all;
        return all;
    }

    std::shared_ptr<const SceneDesc> find(const std::string& file, const std::string& text, const std::string& templatesDir)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.file == file; });
        if (it == entries_.end() || it->templatesDir != templatesDir || it->text != text || !typesUnchanged(it->types)) {
            return nullptr;
        }
        std::shared_ptr<const SceneDesc> scene = it->scene;
        const std::vector<TemplatePtr> used = it->used;
        lock.unlock();
        return templatesUnchanged(used) ? scene : nullptr;
    }

    void keep(std::string text, std::string templatesDir, std::shared_ptr<const SceneDesc> scene,
              std::vector<TemplatePtr> used)
    {
        Entry entry{scene->file, std::move(text), std::move(templatesDir), scene, std::move(used),
                    typesOf(scene->roots.data(), scene->roots.size())};
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.file == entry.file; }),
                       entries_.end());
        if (entries_.size() >= kept) {
            entries_.erase(entries_.begin());
        }
        entries_.push_back(std::move(entry));
    }

private:
    // Scenes kept at most: the current level and the next.
    static constexpr size_t kept = 2;

    struct Entry {
        std::string file;
        std::string text;
        std::string templatesDir;
        std::shared_ptr<const SceneDesc> scene;
        std::vector<TemplatePtr> used;
        TypesNamed types;
    };

    std::mutex mutex_;
    std::vector<Entry> entries_; // oldest first
};

// The first error of one file's text. `malformed` when the JSON itself is bad: its message then
// names the line and column but not the file.
struct ReadError {
    std::string message;
    bool malformed = false;
};

// The keys of scene files and object entries.
enum class Key : unsigned char {
    none, other, name, objects, templateName, tag, layer, active, position, rotation, quaternion, scale, components, children
};

const char* textOf(Key key)
{
    static const char* const texts[] = {"", "", "name", "objects", "template", "tag", "layer", "active",
                                        "position", "rotation", "quaternion", "scale", "components", "children"};
    return texts[static_cast<size_t>(key)];
}

Key keyOf(std::string_view k)
{
    // Keys told apart by their length and first letter, then checked whole.
    Key key = Key::other;
    switch (k.size()) {
    case 3: key = Key::tag; break;
    case 4: key = Key::name; break;
    case 5: key = k[0] == 'l' ? Key::layer : Key::scale; break;
    case 6: key = Key::active; break;
    case 7: key = Key::objects; break;
    case 8: key = k[0] == 't' ? Key::templateName : k[0] == 'p' ? Key::position : k[0] == 'r' ? Key::rotation : Key::children; break;
    case 10: key = k[0] == 'q' ? Key::quaternion : Key::components; break;
    default: return Key::other;
    }
    return k == textOf(key) ? key : Key::other;
}

// Builds a scene's description (or a template's object) straight from the parser's events,
// with no JSON document in between. After the first error the rest of the text is still
// parsed, so that malformed JSON anywhere in the file is what gets reported.
class Reader {
public:
    enum class Document { scene, templateObject };

    Reader(Document document, std::string file, const std::filesystem::path& templatesDir, TemplateCache& templates,
           int depth)
        : document_(document), file_(std::move(file)), filePrefix_(file_ + ": "), templatesDir_(templatesDir),
          templates_(templates), depth_(depth)
    {
        frames_.emplace_back(Kind::document);
    }

    // Reads the whole text; nullopt when it is a scene or template, else its first error.
    std::optional<ReadError> read(const std::string& text)
    {
        // Strict JSON with comments, numbers handed over as their text; strings are checked as UTF-8
        // when the text has bytes beyond ASCII (a text of ASCII alone is UTF-8).
        constexpr unsigned flags =
            rapidjson::kParseCommentsFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;
        unsigned char bytes = 0;
        for (const char c : text) {
            bytes |= static_cast<unsigned char>(c);
        }
        const size_t bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        const std::lconv* locale = std::localeconv();
        decimalPoint_ = locale && locale->decimal_point && *locale->decimal_point ? *locale->decimal_point : '.';
        // The parser decodes strings in place, in a copy of the text.
        std::string buffer = text.substr(bom);
        rapidjson::InsituStringStream in(buffer.data());
        rapidjson::Reader parser;
        Events events(*this);
        const rapidjson::ParseResult parsed = bytes < 0x80 ? parser.Parse<flags>(in, events)
                                                           : parser.Parse<flags | rapidjson::kParseValidateEncodingFlag>(in, events);
        // The parser takes a NUL byte for the end of the text.
        const bool whole = bom + in.Tell() == text.size();
        if (parsed && whole && !error_) {
            return std::nullopt;
        }
        // What the parser would not survive or would bend comes first, then malformed JSON.
        if (auto problem = scanText(text)) {
            return ReadError{*problem, true};
        }
        if (!parsed && parsed.Code() != rapidjson::kParseErrorTermination) {
            std::string what = rapidjson::GetParseError_En(parsed.Code());
            what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
            if (what.back() == '.') {
                what.pop_back();
            }
            return ReadError{lineColumn(text, bom + parsed.Offset()) + ": malformed JSON (" + what + ")", true};
        }
        if (parsed && !whole) {
            return ReadError{lineColumn(text, bom + in.Tell()) + ": malformed JSON (a NUL byte)", true};
        }
        if (!parsed && refusal_) {
            return ReadError{lineColumn(text, bom + parsed.Offset()) + ": " + *refusal_, true};
        }
        if (error_) {
            return ReadError{*error_, false};
        }
        return ReadError{"nested deeper than " + std::to_string(maxNesting) + " levels", true};
    }

    SceneDesc& scene() { return scene_; }
    std::vector<TemplatePtr>& used() { return used_; }
    const std::optional<std::string>& error() const { return error_; }

    // The template of that name, read once per parse; nullopt after an error.
    std::optional<ObjectDesc> loadTemplate(const std::string& name, const std::string& where, int depth)
    {
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.') {
            fail(where, "bad template name '" + name + "'");
            return std::nullopt;
        }
        if (auto cached = templates_.find(name); cached != templates_.end()) {
            return use(cached->second);
        }
        const std::filesystem::path path = templatesDir_ / (name + ".json");
        auto text = readTextFile(path);
        if (!text) {
            fail(where, "template '" + name + "' not found (" + path.string() + ")");
            return std::nullopt;
        }
        if (TemplatePtr known = ReadTemplates::get().find(path.string(), *text, depth)) {
            return use(templates_[name] = std::move(known));
        }
        Reader inner(Document::templateObject, path.string(), templatesDir_, templates_, depth + 1);
        if (auto error = inner.read(*text)) {
            if (error->malformed) {
                fail(where, "template file " + path.string() + ": " + error->message);
            } else {
                failWith(std::move(error->message));
            }
            return std::nullopt;
        }
        inner.object_.templateRoot = true;
        auto loaded = std::make_shared<LoadedTemplate>();
        loaded->desc = std::move(inner.object_);
        loaded->path = path.string();
        loaded->text = std::move(*text);
        loaded->inner = std::move(inner.used_);
        ReadTemplates::get().keep(loaded, depth);
        return use(templates_[name] = std::move(loaded));
    }

private:
    // The parser's events.
    bool decoded(const char* text, size_t length)
    {
        if (unpairedSurrogate(text, length)) {
            refusal_ = "malformed JSON (a \\u escape of half a surrogate pair)";
            return false;
        }
        return true;
    }

    bool number(const char* text, size_t length)
    {
        std::optional<json> n = numberOf(text, length, decimalPoint_);
        if (!n) {
            refusal_ = "the number " + std::string(text, std::min<size_t>(length, 40)) + " is out of range";
            return false;
        }
        return value(std::move(*n));
    }

    bool key(std::string_view k)
    {
        if (error_) {
            return true;
        }
        Frame& top = frames_.back();
        switch (top.kind) {
        case Kind::capture:
            valueKey_.assign(k);
            break;
        case Kind::component:
            fieldKey_.assign(k);
            break;
        case Kind::vector:
            break;
        case Kind::scene:
            top.key = keyOf(k);
            if (top.key != Key::name && top.key != Key::objects) {
                failAtKey(k, "unknown scene key '" + std::string(k) + "'");
            }
            break;
        case Kind::object:
            top.key = keyOf(k);
            if (top.key == Key::other || top.key == Key::objects) {
                failAtKey(k, "unknown object key '" + std::string(k) + "'");
            }
            break;
        default:
            break;
        }
        return true;
    }

    // The parser's events, handed on to the reader.
    struct Events : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Events> {
        explicit Events(Reader& r) : reader(r) {}
        bool Null() { return reader.value(json(nullptr)); }
        bool Bool(bool b) { return reader.value(json(b)); }
        bool RawNumber(const char* text, rapidjson::SizeType length, bool) { return reader.number(text, length); }
        bool String(const char* text, rapidjson::SizeType length, bool)
        {
            return reader.decoded(text, length) && reader.value(json(std::string(text, length)));
        }
        bool StartObject() { return reader.start(true); }
        bool Key(const char* text, rapidjson::SizeType length, bool)
        {
            return reader.decoded(text, length) && reader.key(std::string_view(text, length));
        }
        bool EndObject(rapidjson::SizeType) { return reader.end(); }
        bool StartArray() { return reader.start(false); }
        bool EndArray(rapidjson::SizeType) { return reader.end(); }
        Reader& reader;
    };

    // What an open array or object of the text is: `capture` collects any value whole, `vector`
    // the numbers of a position, rotation or scale.
    enum class Kind { document, scene, objectList, object, componentList, component, vector, capture };

    // `key` is the current key of a scene or object, `index` the entries an array has had.
    struct Frame {
        explicit Frame(Kind k) : kind(k) {}
        Kind kind;
        Key key = Key::none;
        size_t index = 0;
    };

    // An object entry being read: its own keys in `desc`, the template it copies in `base`.
    struct Entry {
        ObjectDesc desc;
        std::optional<ObjectDesc> base;
        int depth = 0;
        bool name = false, tag = false, layer = false, active = false, position = false, scale = false;
        std::optional<Quat> euler;
        std::optional<Quat> quaternion;
        std::vector<bool> enabledGiven; // per component of desc: did the file set "enabled"
    };

    // A copy of a template; the text keeps note of the templates it copies.
    ObjectDesc use(const TemplatePtr& loaded)
    {
        if (std::find(used_.begin(), used_.end(), loaded) == used_.end()) {
            used_.push_back(loaded);
        }
        return loaded->desc;
    }

    void fail(const std::string& where, const std::string& what)
    {
        failWith(filePrefix_ + (where.empty() ? "/" : where) + ": " + what);
    }

    void failAtKey(std::string_view k, const std::string& what)
    {
        std::string where = here(frames_.size() - 1);
        where += '/';
        where += k;
        fail(where, what);
    }

    void failWith(std::string message)
    {
        if (!error_) {
            error_ = std::move(message);
        }
    }

    // The JSON path of the first `count` frames (their keys and entry numbers), after `prefix`.
    std::string here(size_t count, const std::string& prefix = std::string()) const
    {
        std::string path;
        path.reserve(prefix.size() + 16 * count);
        path += prefix;
        for (size_t i = 0; i < count; ++i) {
            const Frame& f = frames_[i];
            if (f.kind == Kind::scene || f.kind == Kind::object) {
                path += '/';
                path += textOf(f.key);
            } else if (f.kind == Kind::objectList || f.kind == Kind::componentList) {
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, f.index).ptr;
                path += '/';
                path.append(digits, end);
            }
        }
        return path;
    }

    std::string here() const { return here(frames_.size()); }

    bool start(bool isObject)
    {
        if (++nesting_ > maxNesting) {
            return false;
        }
        if (error_) {
            return true;
        }
        Frame& top = frames_.back();
        const Kind kind = top.kind;
        const Key key = top.key;
        if (kind == Kind::capture) {
            open_.push_back(&slot(isObject ? json::object() : json::array()));
        } else if (kind == Kind::vector) {
            vector_.bad = true;
            ++vector_.inner;
        } else if (isObject && kind == Kind::document) {
            if (document_ == Document::scene) {
                frames_.emplace_back(Kind::scene);
            } else {
                startObject(depth_);
            }
        } else if (isObject && kind == Kind::objectList) {
            startObject(entries_.empty() ? 0 : entries_.back().depth + 1);
        } else if (isObject && kind == Kind::componentList) {
            frames_.emplace_back(Kind::component);
            component_ = ComponentText{};
        } else if (!isObject && kind == Kind::scene && key == Key::objects) {
            // A list given twice counts once, the last one, as everywhere in JSON.
            scene_.roots.clear();
            frames_.emplace_back(Kind::objectList);
        } else if (!isObject && kind == Kind::object && key == Key::children) {
            entries_.back().desc.children.clear();
            frames_.emplace_back(Kind::objectList);
        } else if (!isObject && kind == Kind::object && key == Key::components) {
            entries_.back().desc.components.clear();
            entries_.back().enabledGiven.clear();
            frames_.emplace_back(Kind::componentList);
        } else if (!isObject && kind == Kind::object && (key == Key::position || key == Key::rotation || key == Key::scale)) {
            frames_.emplace_back(Kind::vector);
            vector_ = VectorText{};
        } else {
            frames_.emplace_back(Kind::capture);
            captured_ = isObject ? json::object() : json::array();
            open_.assign(1, &captured_);
        }
        return true;
    }

    bool end()
    {
        --nesting_;
        if (error_) {
            return true;
        }
        switch (frames_.back().kind) {
        case Kind::capture:
            open_.pop_back();
            if (open_.empty()) {
                frames_.pop_back();
                return value(std::move(captured_));
            }
            break;
        case Kind::vector:
            if (vector_.inner > 0) {
                --vector_.inner;
            } else {
                frames_.pop_back();
                vectorValue(entries_.back(), frames_.back().key);
            }
            break;
        case Kind::component:
            frames_.pop_back();
            readComponent(entries_.back());
            ++frames_.back().index;
            break;
        case Kind::object:
            endObject();
            break;
        default:
            frames_.pop_back();
            break;
        }
        return true;
    }

    // A whole value has been read where the top frame expects one.
    bool value(json&& v)
    {
        if (error_) {
            return true;
        }
        Frame& top = frames_.back();
        switch (top.kind) {
        case Kind::capture:
            slot(std::move(v));
            break;
        case Kind::vector:
            if (vector_.inner == 0) {
                vector_.bad = vector_.bad || vector_.count >= 3 || !jsonFloat(v, vector_.values[vector_.count]);
                ++vector_.count;
            }
            break;
        case Kind::component:
            if (fieldKey_ == "type") {
                component_.type = std::move(v);
            } else {
                component_.fields[fieldKey_] = std::move(v);
            }
            break;
        case Kind::document:
            fail("", document_ == Document::scene ? "a scene file must be a JSON object with \"name\" and \"objects\""
                                                  : "an object entry must be a JSON object");
            break;
        case Kind::scene:
            if (top.key == Key::name && v.is_string()) {
                scene_.name = std::move(v.get_ref<std::string&>());
            } else {
                fail(here(), top.key == Key::name ? "expected text" : "expected an array of objects");
            }
            break;
        case Kind::objectList:
            fail(here(), "an object entry must be a JSON object");
            break;
        case Kind::componentList:
            fail(here(), "a component must be an object with a \"type\"");
            break;
        case Kind::object:
            objectValue(entries_.back(), top.key, std::move(v));
            break;
        }
        return true;
    }

    // Where a captured value goes: the end of the open array or the current key of the open object.
    json& slot(json&& v)
    {
        json& container = *open_.back();
        if (container.is_array()) {
            container.push_back(std::move(v));
            return container.back();
        }
        json& target = container[valueKey_];
        target = std::move(v);
        return target;
    }

    void startObject(int depth)
    {
        const std::string where = depth > 64 ? here() : std::string();
        frames_.emplace_back(Kind::object);
        entries_.emplace_back();
        entries_.back().depth = depth;
        if (depth > 64) {
            fail(where, "objects nested too deeply (a template that includes itself?)");
        }
    }

    void endObject()
    {
        Entry& e = entries_.back();
        ObjectDesc desc = e.base ? std::move(*e.base) : std::move(e.desc);
        if (e.base) {
            if (e.name) desc.name = std::move(e.desc.name);
            if (e.tag) desc.tag = std::move(e.desc.tag);
            if (e.layer) desc.layer = e.desc.layer;
            if (e.active) desc.active = e.desc.active;
            if (e.position) desc.position = e.desc.position;
            if (e.scale) desc.scale = e.desc.scale;
            for (size_t k = 0; k < e.desc.components.size(); ++k) {
                ComponentDesc& c = e.desc.components[k];
                merge(desc.components, std::move(c), e.enabledGiven[k] ? std::optional<bool>(c.enabled) : std::nullopt);
            }
            desc.children.reserve(desc.children.size() + e.desc.children.size());
            std::move(e.desc.children.begin(), e.desc.children.end(), std::back_inserter(desc.children));
        }
        // A rotation in Euler angles wins over a quaternion given too.
        if (e.euler) {
            desc.rotation = *e.euler;
        } else if (e.quaternion) {
            desc.rotation = *e.quaternion;
        }
        entries_.pop_back();
        frames_.pop_back();
        if (desc.name.empty()) {
            return fail(here(), "an object needs a \"name\"");
        }
        Frame& top = frames_.back();
        if (top.kind == Kind::document) {
            object_ = std::move(desc);
            return;
        }
        ++top.index;
        if (entries_.empty()) {
            scene_.roots.push_back(std::move(desc));
        } else {
            entries_.back().desc.children.push_back(std::move(desc));
        }
    }

    void vectorValue(Entry& e, Key key)
    {
        if (vector_.bad || vector_.count != 3) {
            return fail(here(), "expected three numbers [x, y, z], each within a float's range");
        }
        const Vec3 v(vector_.values[0], vector_.values[1], vector_.values[2]);
        if (key == Key::position) {
            e.desc.position = v;
            e.position = true;
        } else if (key == Key::scale) {
            e.desc.scale = v;
            e.scale = true;
        } else {
            e.euler = quatFromEuler(v);
        }
    }

    void objectValue(Entry& e, Key key, json&& v)
    {
        switch (key) {
        case Key::templateName:
            if (!v.is_string()) {
                return fail(here(), "expected a template name");
            }
            e.base = loadTemplate(v.get_ref<const std::string&>(), here(), e.depth);
            break;
        case Key::name:
        case Key::tag:
            if (!v.is_string()) {
                return fail(here(), "expected text");
            }
            (key == Key::name ? e.desc.name : e.desc.tag) = std::move(v.get_ref<std::string&>());
            (key == Key::name ? e.name : e.tag) = true;
            break;
        case Key::layer: {
            int layer = -1;
            if (!jsonInt(v, layer) || layer < 0 || layer > 31) {
                return fail(here(), "expected a layer from 0 to 31");
            }
            e.desc.layer = layer;
            e.layer = true;
            break;
        }
        case Key::active:
            if (!v.is_boolean()) {
                return fail(here(), "expected true or false");
            }
            e.desc.active = v.get<bool>();
            e.active = true;
            break;
        case Key::quaternion: {
            Quat q;
            if (!jsonQuaternion(v, q)) {
                return fail(here(), "expected four finite numbers [x, y, z, w], not all 0");
            }
            e.quaternion = q;
            break;
        }
        case Key::components:
            return fail(here(), "expected an array of components");
        case Key::children:
            return fail(here(), "expected an array of objects");
        default:
            return fail(here(), "expected three numbers [x, y, z], each within a float's range");
        }
    }

    // Adds a component to a list, or merges its fields into the one of the same type there; its index.
    static size_t merge(std::vector<ComponentDesc>& out, ComponentDesc&& c, std::optional<bool> enabled)
    {
        for (size_t k = 0; k < out.size(); ++k) {
            ComponentDesc& existing = out[k];
            if (existing.type == c.type) {
                if (!c.fields->empty()) {
                    json fields = *existing.fields;
                    fields.update(*c.fields);
                    existing.fields = std::make_shared<const json>(std::move(fields));
                }
                if (enabled) {
                    existing.enabled = *enabled;
                }
                existing.where = std::move(c.where);
                return k;
            }
        }
        c.enabled = enabled.value_or(true);
        out.push_back(std::move(c));
        return out.size() - 1;
    }

    void readComponent(Entry& e)
    {
        std::string place = here(frames_.size(), filePrefix_);
        const auto where = [&] { return place.substr(filePrefix_.size()); };
        if (!component_.type.is_string()) {
            return fail(where(), "a component needs a \"type\" name");
        }
        const std::string& typeName = component_.type.get_ref<const std::string&>();
        if (!lastType_ || lastType_->name != typeName) {
            lastType_ = TypeRegistry::get().find(typeName);
        }
        const ComponentType* type = lastType_;
        if (!type) {
            return fail(where() + "/type", "unknown component type '" + typeName + "'");
        }
        std::optional<bool> enabled;
        json& fields = component_.fields;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it.key() == "enabled") {
                if (!it->is_boolean()) {
                    return fail(where() + "/enabled", "expected true or false");
                }
                enabled = it->get<bool>();
                continue;
            }
            const FieldInfo* field = type->field(it.key());
            if (!field) {
                return fail(where() + "/" + it.key(), "component " + typeName + " has no field '" + it.key() + "'");
            }
            if (!field->sceneSettable) {
                return fail(where() + "/" + it.key(), "field '" + it.key() + "' of " + typeName + " is private state, not set by scenes");
            }
        }
        if (enabled) {
            fields.erase("enabled");
        }
        const size_t k = merge(e.desc.components,
                               ComponentDesc{type, std::make_shared<const json>(std::move(fields)), true, std::move(place)}, enabled);
        e.enabledGiven.resize(e.desc.components.size());
        e.enabledGiven[k] = e.enabledGiven[k] || enabled.has_value();
    }

    // The numbers of a vector being read.
    struct VectorText {
        float values[3] = {0.0f, 0.0f, 0.0f};
        size_t count = 0;
        bool bad = false;
        int inner = 0; // arrays and objects open inside it
    };

    // The keys of a component being read: its "type" and the rest.
    struct ComponentText {
        json type;
        json fields = json::object();
    };

    Document document_;
    std::string file_;
    std::string filePrefix_; // "file: ", the start of every place
    const std::filesystem::path& templatesDir_;
    TemplateCache& templates_;
    int depth_;
    char decimalPoint_ = '.';
    std::vector<Frame> frames_;
    std::vector<Entry> entries_;
    VectorText vector_;
    ComponentText component_;
    const ComponentType* lastType_ = nullptr; // components in a row are mostly of one type
    // A value being captured whole and its open arrays and objects.
    json captured_;
    std::vector<json*> open_;
    // The current key inside a captured object, and inside a component.
    std::string valueKey_;
    std::string fieldKey_;
    int nesting_ = 0;
    std::optional<std::string> error_;
    // Why the reader stopped the parser: a number beyond a double, half a surrogate pair.
    std::optional<std::string> refusal_;
    SceneDesc scene_;
    ObjectDesc object_;
    // The templates this text copies.
    std::vector<TemplatePtr> used_;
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

namespace {

// Reads a scene's text; `used` gets the templates it copies.
Parsed<SceneDesc> parseSceneText(const std::string& text, const std::string& file, const std::filesystem::path& templatesDir,
                                 std::vector<TemplatePtr>& used)
{
    Parsed<SceneDesc> result;
    try {
        TemplateCache templates;
        Reader reader(Reader::Document::scene, file, templatesDir, templates, 0);
        if (auto error = reader.read(text)) {
            result.error = error->malformed ? file + ": " + error->message : error->message;
            return result;
        }
        reader.scene().file = file;
        result.value = std::move(reader.scene());
        used = std::move(reader.used());
    } catch (const std::exception& e) {
        result.error = file + ": " + e.what();
    }
    return result;
}

} // namespace

Parsed<SceneDesc> parseScene(const std::string& text, const std::string& file, const std::filesystem::path& templatesDir)
{
    std::vector<TemplatePtr> used;
    return parseSceneText(text, file, templatesDir, used);
}

Parsed<std::shared_ptr<const SceneDesc>> readScene(const std::string& text, const std::string& file,
                                                   const std::filesystem::path& templatesDir)
{
    Parsed<std::shared_ptr<const SceneDesc>> result;
    const std::string dir = templatesDir.string();
    if (std::shared_ptr<const SceneDesc> known = ReadScenes::get().find(file, text, dir)) {
        result.value = std::move(known);
        return result;
    }
    std::vector<TemplatePtr> used;
    Parsed<SceneDesc> parsed = parseSceneText(text, file, templatesDir, used);
    if (!parsed) {
        result.error = std::move(parsed.error);
        return result;
    }
    auto scene = std::make_shared<const SceneDesc>(std::move(*parsed.value));
    ReadScenes::get().keep(text, dir, scene, std::move(used));
    result.value = std::move(scene);
    return result;
}

Parsed<ObjectDesc> parseTemplate(const std::string& name, const std::filesystem::path& templatesDir)
{
    Parsed<ObjectDesc> result;
    try {
        TemplateCache templates;
        Reader reader(Reader::Document::templateObject, "template " + name, templatesDir, templates, 0);
        if (std::optional<ObjectDesc> desc = reader.loadTemplate(name, "", 0)) {
            result.value = std::move(*desc);
        } else {
            result.error = reader.error().value_or("template " + name + ": cannot be read");
        }
    } catch (const std::exception& e) {
        result.error = "template " + name + ": " + e.what();
    }
    return result;
}

} // namespace eng
