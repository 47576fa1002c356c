#pragma once
// Arbitrary geometry drawn with an effect: its named technique, a technique
// chosen per pass, a permutation of an uber shader, or a draw callback.
// Parameters set on the element are applied by name before the draw; a name
// the effect lacks is skipped.

#include "fwd/render/RenderElement.h"

#include <string>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class EffectRenderElement;
class Shader;

// Returns false to stop: the element then draws nothing more.
using EffectDrawCallback = bool (*)(void* user, EffectRenderElement* element, RenderContext* context,
                                    RenderManager* manager, int32_t passType, BaseShader* effect);

// A callback for geometry with vertex streams only (the plane builder's
// planes): draws the element's geometry through its input layout with the
// element's technique rather than from object buffers.
bool DrawVertexStreamGeometry(void* user, EffectRenderElement* element, RenderContext* context,
                              RenderManager* manager, int32_t passType, BaseShader* effect);

// Folds what a callback's draw reads into the hash; false when it cannot.
using EffectDigestCallback = bool (*)(void* user, const EffectRenderElement* element, RenderContext* context,
                                      RenderManager* manager, uint64_t& hash);

class EffectRenderElement : public RenderElement {
public:
    static constexpr int32_t kMaxPassOverrides = 32;

    enum ParameterKind : int32_t {
        kFloat, kFloat2, kFloat3, kFloat4, kMatrix, kTexture, kTextureArray, kVolumeTexture, kStructuredBuffer,
        kMatrixArray, kFloat4Array, kInteger,
    };
    struct Parameter {
        std::string m_name;
        ParameterKind m_kind = kFloat;
        float m_values[16] = {};
        void* m_object = nullptr;
    };

    void Draw(RenderContext* context, RenderManager* manager, int32_t passType) override;
    bool IsBlended() const override { return m_blended; }
    bool IsOrderIndependent() const override { return m_oit; }
    bool WantsPass(int32_t passType, RenderContext* context) override;
    // priority x 1000 - sequence x 10 + the depth term.
    void ComputeSortKey(const Core::Matrix44& view) override;
    uint32_t GetViewMask(RenderContext* context) override;
    uint32_t InstanceDrawCount(const BaseGeometry& geometry, const BaseShader* effect) const override;
    // Only an element drawn by a callback with a digest callback vouches
    // for its inputs (with no textures in its materials).
    bool DigestGBufferInputs(RenderContext* context, RenderManager* manager, uint64_t& hash) const override;

    // Clears the element for reuse by the next queueing.
    void Reset();

    void SetFloat(const char* name, float value);
    void SetFloat3(const char* name, const float* values);
    void SetFloat4(const char* name, const float* values);
    void SetMatrix(const char* name, const Core::Matrix44& value);
    void SetTexture(const char* name, D3D11::Texture* texture);
    void SetStructuredBuffer(const char* name, D3D11::StructuredBuffer* buffer);
    void SetBool(const char* name, bool value);
    void SetInt(const char* name, int32_t value);
    // The technique named for a pass type; with overrides the element
    // accepts exactly the listed pass types.
    void AddPassOverride(int32_t passType, D3D11::ShaderTechnique* technique);

    const BaseGeometry* m_geometry = nullptr;
    BaseShader* m_effect = nullptr;
    Shader* m_uberShader = nullptr;
    std::string m_techniqueName;
    D3D11::ShaderTechnique* m_technique = nullptr;
    EffectDrawCallback m_callback = nullptr;
    void* m_callbackUser = nullptr;
    EffectDigestCallback m_digestCallback = nullptr;
    bool m_blended = false;
    bool m_shadowOnly = false;
    bool m_depthSorted = false;
    bool m_oit = false;
    bool m_growing = false;
    // 1: alpha to coverage (the uber shader's dithered alpha test).
    int32_t m_alphaMode = 0;
    // The uber shader's custom switches this element compiles with.
    uint32_t m_customMask = 0;
    float m_sortPriority = 0.0f;
    float m_localBounds[6] = {};
    // Vertices (or indices) of one instance when drawn among clone
    // instances; 0 when queued: the geometry's own count.
    uint32_t m_drawCount = 0;

private:
    Parameter& AddParameter(const char* name, ParameterKind kind);
    void ApplyParameters(BaseShader* effect) const;

    std::vector<Parameter> m_parameters;
    int32_t m_parameterCount = 0;
    int32_t m_overridePasses[kMaxPassOverrides] = {};
    D3D11::ShaderTechnique* m_overrideTechniques[kMaxPassOverrides] = {};
    int32_t m_overrideCount = 0;
};

} // namespace Tessarine::Fwd
