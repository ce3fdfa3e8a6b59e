/*
 * Builds objects from descriptions in two phases, so that the work can be spread over several
 * calls. The constructor flattens the description trees into items_, step creates objects in that
 * order within a budget, and once all of them exist loadFields fills the component fields. Fields
 * come last so that a reference can name any object of the batch, whatever its place. objects_[i]
 * is built from items_[i] throughout, and the descriptions must stay alive until step returns
 * true.
 */
#include "engine/scene/Instantiator.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

// Gives field loaders their access to the scene, templates and error list. readingField must come
// first, because where() dereferences the two pointers it sets; the strings it is given must
// outlive the field's load.
class FieldContext : public LoadContext {
public:
    FieldContext(Engine& engine, Scene& scene, Object* templateRoot, std::vector<std::string>& errors)
        : engine_(engine), scene_(scene), templateRoot_(templateRoot), errors_(errors)
    {
    }

    Object* resolve(const std::string& path) override
    {
        Object* found = nullptr;
        // A leading slash searches from the scene's top, even inside a template. Other paths start
        // at the template's root, where "." is the root itself, or at the scene's top when there
        // is no template.
        if (!path.empty() && path[0] == '/') {
            found = scene_.findByPath(path);
        } else if (templateRoot_) {
            found = templateRoot_;
            if (path != ".") {
                size_t start = 0;
                // Descends one name at a time: "Arm/Hand" looks up "Arm" at 0..3, then "Hand" from
                // 4, and ends when start reaches 9. A missing child stops the walk.
                while (found && start <= path.size()) {
                    size_t end = path.find('/', start);
                    if (end == std::string::npos) {
                        end = path.size();
                    }
                    found = found->findChild(path.substr(start, end - start));
                    start = end + 1;
                }
            }
        } else {
            found = scene_.findByPath("/" + path);
        }
        if (!found) {
            // Logged only and not added to errors_, unlike the problems passed to fail.
            engine_.log().error(where() + ": no object at '" + path + "'; the reference stays empty");
        }
        return found;
    }

    Prefab loadTemplate(const std::string& name) override
    {
        Prefab p = engine_.loadTemplate(name);
        if (!p) {
            fail("template '" + name + "' cannot be loaded");
        }
        return p;
    }

    void fail(const std::string& message) override { errors_.push_back(where() + ": " + message); }

    // The field being read: its component's place in the file and its name.
    void readingField(const std::string& component, const std::string& field)
    {
        component_ = &component;
        field_ = &field;
    }

private:
    Engine& engine_;
    Scene& scene_;
    Object* templateRoot_;
    std::vector<std::string>& errors_;
    const std::string* component_ = nullptr;
    const std::string* field_ = nullptr;

    std::string where() const { return *component_ + "/" + *field_; }
};

// Lists a tree with each parent ahead of its children: A with children B and C gives indexes 0, 1,
// 2 and parents -1, 0, 0. A template's root is linked to the template around it, while its
// children are linked to the root itself.
void flatten(const ObjectDesc& desc, int parent, int templateRoot, std::vector<const ObjectDesc*>& out,
             std::vector<std::pair<int, int>>& links)
{
    const int index = static_cast<int>(out.size());
    out.push_back(&desc);
    links.emplace_back(parent, templateRoot);
    const int rootForChildren = desc.templateRoot ? index : templateRoot;
    for (const ObjectDesc& child : desc.children) {
        flatten(child, index, rootForChildren, out, links);
    }
}

} // namespace

Instantiator::Instantiator(Engine& engine, Scene& target, std::vector<const ObjectDesc*> roots, Object* parent)
    : engine_(engine), target_(target), parent_(parent)
{
    std::vector<const ObjectDesc*> flat;
    std::vector<std::pair<int, int>> links;
    for (const ObjectDesc* root : roots) {
        flatten(*root, -1, -1, flat, links);
    }
    items_.reserve(flat.size());
    for (size_t i = 0; i < flat.size(); ++i) {
        items_.push_back({flat[i], links[i].first, links[i].second});
    }
    objects_.reserve(items_.size());
}

float Instantiator::progress() const
{
    // With nothing to create there is no ratio, so progress jumps from 0 to 1 once step has run.
    if (items_.empty()) {
        return fieldsLoaded_ ? 1.0f : 0.0f;
    }
    return static_cast<float>(objects_.size()) / static_cast<float>(items_.size());
}

// The budget counts objects: with 10 items and a budget of 4, calls create 4, 4 and 2, and the
// third returns true. That last call also loads all fields, whatever budget is left.
bool Instantiator::step(size_t budget)
{
    while (budget > 0 && objects_.size() < items_.size()) {
        const Item& item = items_[objects_.size()];
        const ObjectDesc& d = *item.desc;
        // The parent's index is always lower than the item's own, so the parent already exists,
        // even if an earlier call made it.
        Object* parent = item.parent >= 0 ? objects_[static_cast<size_t>(item.parent)] : parent_;
        Object& o = target_.createObject(d.name, parent);
        o.setTag(d.tag);
        o.setLayer(d.layer);
        o.setLocalPosition(d.position);
        o.setLocalRotation(d.rotation);
        o.setLocalScale(d.scale);
        // Not live yet: the activity flag is set without moments; the engine wakes objects later.
        o.activeSelf_ = d.active;
        o.activeInHierarchy_ = d.active && (parent ? parent->activeInHierarchy_ : true);
        // Attached in description order, because loadFields pairs components and descriptions by
        // index. enabled_ is set directly, so no enable calls are made.
        for (const ComponentDesc& c : d.components) {
            Component* component = o.attach(c.type->factory(), *c.type);
            component->enabled_ = c.enabled;
        }
        objects_.push_back(&o);
        if (item.parent < 0) {
            createdRoots_.push_back(&o);
        }
        --budget;
    }
    if (objects_.size() < items_.size()) {
        return false;
    }
    if (!fieldsLoaded_) {
        loadFields();
        fieldsLoaded_ = true;
    }
    return true;
}

void Instantiator::loadFields()
{
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        Object* templateRoot = nullptr;
        // The root of a template resolves paths from itself, not from the template it is nested
        // in, so this test comes before the stored link.
        if (item.desc->templateRoot) {
            templateRoot = objects_[i];
        } else if (item.templateRoot >= 0) {
            templateRoot = objects_[static_cast<size_t>(item.templateRoot)];
        }
        FieldContext ctx(engine_, target_, templateRoot, errors_);
        Object& o = *objects_[i];
        for (size_t k = 0; k < item.desc->components.size(); ++k) {
            const ComponentDesc& cd = item.desc->components[k];
            Component* component = o.components()[k].get();
            for (auto it = cd.fields->begin(); it != cd.fields->end(); ++it) {
                const FieldInfo* field = cd.type->field(it.key());
                if (!field) {
                    // An unknown field is recorded and skipped, and the component's other fields
                    // still load.
                    errors_.push_back(cd.where + "/" + it.key() + ": no such field");
                    continue;
                }
                ctx.readingField(cd.where, it.key());
                field->load(*component, it.value(), ctx);
            }
        }
    }
}

} // namespace eng
