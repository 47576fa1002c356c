#pragma once
// A run-time line material as a node type's "Lines" group sees it: the line
// envelopes by their names, the switches by their settings' names and the
// colour by its components ("Colour R" ... "Colour A").

#include "fxbase/effect/MaterialTarget.h"

namespace Tessarine::TessarineResource {
class LineMaterial;
}

namespace Tessarine::FwdFX {

class LineMaterialTarget final : public FXBase::MaterialTarget {
public:
    explicit LineMaterialTarget(TessarineResource::LineMaterial& lines) : m_lines(lines) {}

    Core::Envelope* FindEnvelope(const char* name) override;
    void SetOption(const char* name, int32_t value) override;
    void SetValue(const char* name, float value) override;
    // Lines draw with their node's shader and no textures.
    void SetShader(FXBase::Resource*) override {}
    void SetTexture(const char*, FXBase::Resource*) override {}

private:
    TessarineResource::LineMaterial& m_lines;
};

} // namespace Tessarine::FwdFX
