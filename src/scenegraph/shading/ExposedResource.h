#pragma once
// A resource slot (texture, shader) that a node offers by name so that
// resource-replacing nodes can put their own in. Update makes a pending
// resource current.

#include <string>

namespace Tessarine::Scenegraph {

class ExposedResource {
public:
    explicit ExposedResource(const char* name) : m_name(name ? name : "") {}
    virtual ~ExposedResource() = default;

    virtual void Update(float time) = 0;
    virtual int GetKind() const { return 0; }

    const std::string& GetName() const { return m_name; }

protected:
    std::string m_name;
};

} // namespace Tessarine::Scenegraph
