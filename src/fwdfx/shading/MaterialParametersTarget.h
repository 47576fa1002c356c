#pragma once
// A run-time material's parameters as the document's material groups see
// them: envelopes by their names, mode words by their settings' names.

#include "fxbase/effect/MaterialTarget.h"

#include <cstring>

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

// A material group's values into a model's run-time material, but for the
// facing: the group's default culls back faces, which would hide what the
// model's file shows from behind (an open mesh, a plane) and what stored
// documents show so, so the material keeps the facing it was loaded with.
// Both the "3D Object" and the imported scenes' material groups apply
// through it.
class LoadedFacingTarget final : public FXBase::MaterialTarget {
public:
    explicit LoadedFacingTarget(TessarineResource::MaterialParameters& parameters) : m_target(parameters) {}
    Core::Envelope* FindEnvelope(const char* name) override { return m_target.FindEnvelope(name); }
    void SetOption(const char* name, int32_t value) override
    {
        if (std::strcmp(name, "Backface Cull Mode") != 0) m_target.SetOption(name, value);
    }
    void SetValue(const char* name, float value) override { m_target.SetValue(name, value); }
    void SetShader(FXBase::Resource* shader) override { m_target.SetShader(shader); }
    void SetTexture(const char* map, FXBase::Resource* image) override { m_target.SetTexture(map, image); }

private:
    MaterialParametersTarget m_target;
};

} // namespace Tessarine::FwdFX
