#pragma once

namespace platform {

// Base of every class whose instances a Variant can hold as an object; the
// virtual destructor lets a Variant hold and test any of them by class.
class Object {
public:
    virtual ~Object() = default;
};

}  // namespace platform
