#pragma once
#include <memory>
#include <string>

namespace eng {

class Object;
struct ObjectDesc;

// A template of objects: loaded from scenes/templates/NAME.json and copied at run time.
struct Prefab {
    std::string name;
    std::shared_ptr<const ObjectDesc> desc;
    explicit operator bool() const { return desc != nullptr; }
};

// What a field needs while it is read from a scene file.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // An object by reference path ("/A/B" from the scene's roots, "B/C" from the template's root);
    // nullptr, with a logged warning, when nothing is there.
    virtual Object* resolve(const std::string& path) = 0;
    virtual Prefab loadTemplate(const std::string& name) = 0;
    // A field value that cannot be used: reported with the position in the file.
    virtual void fail(const std::string& message) = 0;
};

} // namespace eng
