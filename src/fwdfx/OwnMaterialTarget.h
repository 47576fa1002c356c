#pragma once
// A run-time node's own material as a node type's material group sees it:
// the node's colour envelopes (found by name) and its lit switch; values,
// shaders and textures the node does not use are left out. With no node
// (a group that is only read, such as the line group) it takes nothing.
#include "fxbase/effect/MaterialTarget.h"

#include <cstdint>
#include <cstring>

namespace Tessarine::FwdFX {

template <class RuntimeNode> class OwnMaterialTarget : public FXBase::MaterialTarget {
public:
    explicit OwnMaterialTarget(RuntimeNode* node) : m_node(node) {}
    Core::Envelope* FindEnvelope(const char* name) override
    {
        if (!m_node) return nullptr;
        for (auto& envelope : m_node->m_materialColour)
            if (std::strcmp(envelope.GetName(), name) == 0) return &envelope;
        return nullptr;
    }
    void SetOption(const char* name, int32_t value) override
    {
        if (m_node && std::strcmp(name, "Lit") == 0) m_node->m_materialLit = value;
    }
    void SetValue(const char*, float) override {}
    void SetShader(FXBase::Resource*) override {}
    void SetTexture(const char*, FXBase::Resource*) override {}

private:
    RuntimeNode* m_node;
};

} // namespace Tessarine::FwdFX
