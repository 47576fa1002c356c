#pragma once
// A texture slot a node offers: the texture the node sets each frame
// (pending) becomes the one used (current) when the node updates its
// resources; resource modifiers put their own current texture in.

#include "scenegraph/shading/ExposedResource.h"

namespace Tessarine::Scenegraph {

class ExposedTexture : public ExposedResource {
public:
    static constexpr int kKind = 1;

    explicit ExposedTexture(const char* name) : ExposedResource(name) {}
    ~ExposedTexture() override = default;

    // The pending texture becomes current, also when it is null.
    void Update(float time) override;
    int GetKind() const override { return kKind; }

    void* m_pendingTexture = nullptr;
    void* m_currentTexture = nullptr;
};

} // namespace Tessarine::Scenegraph
