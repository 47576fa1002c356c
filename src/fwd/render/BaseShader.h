#pragma once
// An effect that knows its variables by semantic and by name (exactly as
// the effect declares them) and carries the list of its standard
// parameters: the variables whose semantic names one of the engine's
// built-in values (matrices, times, fog, material, geometry buffers,
// multi-view data ...). Before a draw or dispatch, BindStandardSemantics
// writes every standard parameter from the render context; node code only
// declares the right semantic in its HLSL.

#include "core/system/DynamicArray.h"
#include "core/system/Ref.h"
#include "d3d11/Shader.h"

#include <cstdint>
#include <map>
#include <string>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class ShaderParam;
class Texture;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class RenderContext;

struct StandardParameter {
    uint32_t m_id = 0;
    D3D11::ShaderParam* m_param = nullptr;
};
using StandardParameterList = DynamicArray<StandardParameter>;

// The variables through which the render manager and the elements set a
// draw's states, found once when the effect is made (null when it lacks
// them).
struct DrawStateParameters {
    D3D11::ShaderParam* m_lightBuffer = nullptr;    // ForwardRenderLightBuffer
    D3D11::ShaderParam* m_blendState = nullptr;     // CurrentBlendState
    D3D11::ShaderParam* m_colourSampler = nullptr;  // CurrentColourTextureSampler
    D3D11::ShaderParam* m_uvRemapSampler = nullptr; // CurrentUVRemapTextureSampler
    D3D11::ShaderParam* m_rasterState = nullptr;    // CurrentRasterState
    // By semantic: BAKEDLIGHTINGMODE, BAKEDLIGHTINGTEXTURE.
    D3D11::ShaderParam* m_bakedLightingMode = nullptr;
    D3D11::ShaderParam* m_bakedLightingTexture = nullptr;
};

class BaseShader : public D3D11::Shader {
public:
    BaseShader() = default;

    // Builds the standard-parameter list and the two maps.
    bool OnAfterCreate() override;

    // Exact match; null when the effect has none.
    D3D11::ShaderParam* GetVariableBySemantic(const char* semantic) const;
    D3D11::ShaderParam* GetVariableByName(const char* name) const;

    // Set-by-semantic helpers: nothing when the effect lacks the semantic.
    void SetTexture(const char* semantic, D3D11::Texture* texture) const;
    // A multisampled texture's multisample view (Texture2DMS variables);
    // null for a single-sampled texture or none. SetTexture binds a
    // texture's plain view, which a multisampled texture does not have.
    void SetMultisampleTexture(const char* semantic, D3D11::Texture* texture) const;
    void SetStructuredBuffer(const char* semantic, D3D11::StructuredBuffer* buffer) const;
    void SetInt(const char* semantic, int32_t value) const;
    void SetFloat(const char* semantic, float value) const;

    const StandardParameterList& GetStandardParameters() const
    {
        Join();
        return m_standardParameters;
    }
    const DrawStateParameters& GetDrawStateParameters() const
    {
        Join();
        return m_drawStateParameters;
    }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }

    // The standard semantic id of a text (case-insensitive, aliases
    // accepted), 0 when it is not one.
    static uint32_t LookupStandardSemantic(const char* semantic);
    // How many of the effect's variables have a standard semantic that
    // carries a time (a draw that reads one changes as time runs).
    int32_t CountTimeVariables() const;
    // Whether every variable with a standard semantic carries only the
    // camera's view, projection, eye or planes or the viewport's size.
    bool ReadsViewSemanticsOnly() const;
    // Writes every entry of the list from the context.
    static void BindStandardSemantics(RenderContext& context, const StandardParameterList& list);
    // Only the entries that hold per-corner streams (and the numbers of a
    // draw's corner slice), for a draw that binds its corners a slice at a
    // time.
    static void BindCornerStreams(RenderContext& context, const StandardParameterList& list);

    // Binds the standard parameters, then dispatches x by y by z groups once
    // per pass of the selected technique.
    void DispatchAllPasses(RenderContext& context, uint32_t x, uint32_t y, uint32_t z);
    // The same with group counts the GPU wrote into the argument buffer.
    void DispatchAllPassesIndirect(RenderContext& context, D3D11::DrawIndirectArgumentBuffer* arguments);
    // Selects the named technique and draws one full-screen triangle (three
    // vertices, no input layout) per pass; false when the effect has no
    // such technique.
    bool DrawFullScreen(const char* technique);

    // A new effect made from one of the renderer's embedded sources, its
    // includes served by ShaderInclude, compiled in the background (a
    // compile that fails is logged when the effect is first used, which it
    // then lacks); null (with a record) when the source is missing or does
    // not preprocess.
    static Core::Ref<BaseShader> CreateFromEmbedded(const char* name);
    // Starts the background compile that CreateFromEmbedded(name) will ask
    // for, before anything asks (D3D11::Shader::OfferCompileOf); false when
    // the effect is cached, compiling already, missing or does not
    // preprocess (its record is left to the creation).
    static bool StartEmbeddedCompile(const char* name);

private:
    std::map<std::string, D3D11::ShaderParam*> m_bySemantic;
    std::map<std::string, D3D11::ShaderParam*> m_byName;
    std::string m_name;
    StandardParameterList m_standardParameters;
    DrawStateParameters m_drawStateParameters;
};

} // namespace Tessarine::Fwd
