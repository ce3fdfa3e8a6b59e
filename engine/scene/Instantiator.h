#pragma once
#include "engine/scene/SceneDesc.h"

#include <string>
#include <vector>

namespace eng {

class Log;
class Object;
class Scene;
class Engine;

// Builds objects from their descriptions into a scene, a budget of objects at a time, then
// reads every component's fields once the whole tree exists (references are paths into it).
class Instantiator {
public:
    Instantiator(Engine& engine, Scene& target, std::vector<const ObjectDesc*> roots, Object* parent);

    // Builds up to `budget` more objects; returns true once everything is built and read.
    bool step(size_t budget);
    float progress() const;
    // Field values that could not be used, "where: what", one per line.
    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<Object*>& createdRoots() const { return createdRoots_; }

private:
    struct Item {
        const ObjectDesc* desc;
        int parent;        // index into items_, -1 for a root
        int templateRoot;  // index of the enclosing template instance's root, -1 for none
    };
    void loadFields();

    Engine& engine_;
    Scene& target_;
    Object* parent_;
    std::vector<Item> items_;
    std::vector<Object*> objects_;
    std::vector<Object*> createdRoots_;
    std::vector<std::string> errors_;
    bool fieldsLoaded_ = false;
};

} // namespace eng
