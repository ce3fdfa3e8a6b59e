#pragma once
#include "engine/core/Handle.h"

#include <stdexcept>
#include <string>

namespace eng {

class Object;

// Thrown when code uses a reference field that the scene left empty. The engine catches it at the
// edge of the moment, binding, routine step or delayed call that was running and logs one line.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& field)
        : std::runtime_error("missing reference " + field), field_(field)
    {
    }
    const std::string& field() const { return field_; }

private:
    std::string field_;
};

// A scene-set reference to an object (Ref<Object>) or a component (Ref<AudioSource>, ...).
// Reading through an empty one throws MissingReference carrying the field's name.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* target) : handle_(target) {}

    T* get() const { return handle_.get(); }
    T* operator->() const { return &require(); }
    T& operator*() const { return require(); }
    explicit operator bool() const { return handle_.get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }

    void set(T* target) { handle_.reset(target); }
    void clear() { handle_.reset(nullptr); }

    // The field name reported when the reference is used while empty.
    void setFieldName(const char* name) { fieldName_ = name; }
    const char* fieldName() const { return fieldName_; }

    T& require() const
    {
        T* target = handle_.get();
        if (!target) {
            throw MissingReference(fieldName_);
        }
        return *target;
    }

private:
    Handle<T> handle_;
    const char* fieldName_ = "(unnamed)";
};

} // namespace eng
