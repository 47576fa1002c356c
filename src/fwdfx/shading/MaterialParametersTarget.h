#pragma once
// A run-time material's parameters as the document's material groups see
// them: envelopes by their names, mode words by their settings' names.

#include "fxbase/effect/MaterialTarget.h"

namespace Tessarine::TessarineResource {
class MaterialParameters;
}

namespace Tessarine::FwdFX {

class MaterialParametersTarget final : public FXBase::MaterialTarget {
public:
    explicit MaterialParametersTarget(TessarineResource::MaterialParameters& parameters) : m_parameters(parameters) {}

    Core::Envelope* FindEnvelope(const char* name) override;
    void SetOption(const char* name, int32_t value) override;
    // Values without an envelope of their own are not kept.
    void SetValue(const char* name, float value) override;
    // Per-material shaders are not taken yet: the material draws with the
    // geometry node's shader.
    void SetShader(FXBase::Resource* shader) override;
    // An image resource's texture becomes the map's fallback and current
    // texture; nodes linked to the map's input still take its place when
    // the material is drawn. Other resources (and none) clear the map.
    void SetTexture(const char* map, FXBase::Resource* image) override;

private:
    TessarineResource::MaterialParameters& m_parameters;
};

} // namespace Tessarine::FwdFX
