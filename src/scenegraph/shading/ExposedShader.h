#pragma once
// A shader slot a node offers; a null shader never replaces the current one.

#include "scenegraph/shading/ExposedResource.h"

namespace Tessarine::Scenegraph {

class ExposedShader : public ExposedResource {
public:
    static constexpr int kKind = 2;

    explicit ExposedShader(const char* name) : ExposedResource(name) {}
    ~ExposedShader() override = default;

    void Update(float time) override;
    int GetKind() const override { return kKind; }
    // Makes a non-null shader current; null is ignored.
    virtual void SetShader(void* shader);

    void* m_pendingShader = nullptr;
    void* m_currentShader = nullptr;
};

} // namespace Tessarine::Scenegraph
