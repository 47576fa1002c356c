/*
 * Lights a 3D field in three stages: the colour volume's alpha is reduced to a mip chain of
 * densities, matching lights are drawn into one accumulation volume, and a last pass combines that
 * sum with the colour into a new volume that replaces the caller's. The stages share one effect
 * and pass values to it by name, so textures and INVGRIDSIZE have to be set before the draws that
 * read them. When a run fails, the caller's volume stays in place.
 */
#include "fwd/fields/FieldLightingNode.h"

#include "core/math/MatrixFunctions.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldPassDraws.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using namespace FluidPass;

namespace {

BaseShader* g_fieldLightingEffect = nullptr;
// Apply3D refuses to start unless the effect has every one of these, so a technique that a pass
// selects belongs in this list too.
const char* const kLightingTechniques[] = {"GenerateDensity03D", "GenerateDensityMips3D", "OmniLight3D",
                                           "SpotLight3D", "ApplyLighting3D"};
// Values of a light record's kind that have a technique here; records of another kind add no
// light.
constexpr int32_t kOmniLight = 1;
constexpr int32_t kSpotLight = 2;

[[maybe_unused]] const bool g_fieldLightingParametersListed =
        Scenegraph::ListParameterTable("FieldLightingNode", kFieldLightingParameters);

} // namespace

FieldLightingNode::FieldLightingNode()
{
    m_lights.AddAcceptedType(Scenegraph::LightNode::kPrime);
    Scenegraph::DeclareParameters(*this, kFieldLightingParameters);
}

FieldLightingNode::~FieldLightingNode() { ReleaseShared(m_classShader, g_fieldLightingEffect); }

int32_t FieldLightingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_lights);
    return 1 + FieldAffectorNode::GetNodeInputs(out);
}

// Without a device the class shader stays null and a later call tries again. A document shader
// wins over the class shader, which is taken all the same.
BaseShader* FieldLightingNode::Effect()
{
    if (!m_classShader && D3D11::RenderDevice::GetInstance())
        m_classShader =
                TakeShared(g_fieldLightingEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_shaderInUse ? m_shaderInUse : m_classShader;
}

void FieldLightingNode::SetShaderVariables(BaseShader* effect)
{
    FeedParameters(effect, *this, kFieldLightingParameters);
    SetInt(effect, "BLENDMODE", m_blendMode);
}

// Counts the halvings of the longest side down to 1 and caps the result. A 64 x 32 x 16 grid has a
// chain of 7 and returns 6; 16 x 8 x 8 returns 5. The 1u keeps a grid of zeros at one level.
uint32_t FieldLightingNode::DensityLevels(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t largest = std::max({width, height, depth, 1u});
    uint32_t chain = 1;
    while (largest > 1) {
        largest >>= 1;
        ++chain;
    }
    return std::min(chain, kDensityLevels);
}

Core::Vector3 FieldLightingNode::LightPositionInCube(const Scenegraph::LightRecord& light,
                                                     const Core::Matrix44& worldToCube)
{
    Core::Vector3 out;
    Core::TransformCoord(out, light.position, worldToCube);
    return out;
}

// Dividing by sqrt(3) gives the diagonal (r, r, r) the length of the range, so the scale of each
// axis has a share in the result. With a uniform scale of 0.5 and a range of 4, r is about 2.31,
// each component becomes about 1.155 and the length is 2. TransformNormal leaves out the
// translation, which must not stretch a distance.
float FieldLightingNode::LightRangeInCube(const Scenegraph::LightRecord& light, const Core::Matrix44& worldToCube)
{
    const float r = light.range / std::sqrt(3.0f);
    Core::Vector3 out;
    Core::TransformNormal(out, Core::Vector3(r, r, r), worldToCube);
    return std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
}

void FieldLightingNode::Apply2D(RenderContext*, D3D11::RenderTarget**, D3D11::RenderTarget**, int32_t)
{
    Effect();
}

// Binds the colour itself and unbinds it afterwards. Apply3D calls the overload below directly,
// because its later passes still read the colour.
D3D11::VolumeTexture* FieldLightingNode::BuildDensityPyramid(RenderContext* context, D3D11::VolumeTexture* colour)
{
    BaseShader* effect = Effect();
    if (!effect || !context || !colour) return nullptr;
    SetVolume(effect, "COLOURTEXTURE3D", colour);
    D3D11::VolumeTexture* pyramid = BuildDensityPyramid(effect, context, colour);
    SetVolume(effect, "COLOURTEXTURE3D", nullptr);
    return pyramid;
}

D3D11::VolumeTexture* FieldLightingNode::BuildDensityPyramid(BaseShader* effect, RenderContext* context,
                                                             D3D11::VolumeTexture* colour)
{
    D3D11::RenderTargetCache* cache = FluidPass::Cache();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    BaseGeometry* quad = GetQuad();
    const Gpu::Texture3DDesc& desc = colour->GetDesc();
    const uint32_t levels = DensityLevels(desc.Width, desc.Height, desc.Depth);
    D3D11::VolumeTexture* pyramid = cache && gpu && quad ? cache->GetVolumeTexture(desc.Width, desc.Height, desc.Depth,
                                                                                  Gpu::FORMAT_R16_FLOAT,
                                                                                  Gpu::FORMAT_R16_FLOAT, levels, false)
                                                        : nullptr;
    if (!pyramid) return nullptr;
    // Each level is drawn into a volume of its own, from the level above it,
    // and copied into its place in the chain.
    const uint32_t made = pyramid->GetDesc().MipLevels;
    // The volume the previous level was drawn into, held back until the next level has read it;
    // null for level 0, which reads the colour instead.
    D3D11::VolumeTexture* above = nullptr;
    bool drawn = true;
    // Runs over the levels the texture really has. Short sides stop at 1: level 4 of a 64 x 64 x 8
    // grid is 4 x 4 x 1.
    for (uint32_t level = 0; drawn && level < made; ++level) {
        const uint32_t w = std::max(desc.Width >> level, 1u), h = std::max(desc.Height >> level, 1u);
        const uint32_t d = std::max(desc.Depth >> level, 1u);
        D3D11::VolumeTexture* current = BorrowVolume(w, h, d, Gpu::FORMAT_R16_FLOAT);
        SetFloat3(effect, "INVGRIDSIZE", 1.0f / float(w), 1.0f / float(h), 1.0f / float(d));
        SetVolume(effect, "DENSITYTEXTURE3D", above);
        drawn = Select(effect, level == 0 ? "GenerateDensity03D" : "GenerateDensityMips3D") &&
                DrawInto(effect, quad, context, current);
        SetVolume(effect, "DENSITYTEXTURE3D", nullptr);
        if (drawn) gpu->CopySubresourceRegion(pyramid->GetTexture(), level, 0, 0, 0, current->GetTexture(), 0, nullptr);
        ReturnVolume(above);
        above = current;
    }
    ReturnVolume(above);
    SetFloat3(effect, "INVGRIDSIZE", 1.0f / float(desc.Width), 1.0f / float(desc.Height), 1.0f / float(desc.Depth));
    if (!drawn) ReturnVolume(pyramid);
    return pyramid;
}

void FieldLightingNode::Apply3D(RenderContext* context, D3D11::VolumeTexture** colour, D3D11::VolumeTexture**,
                                int32_t)
{
    if (!context || !colour || !*colour) return;
    BaseShader* effect = Effect();
    BaseGeometry* quad = effect ? GetQuad() : nullptr;
    if (!quad) return;
    for (const char* technique : kLightingTechniques)
        if (!effect->GetTechnique(technique)) return;
    const Gpu::Texture3DDesc desc = (*colour)->GetDesc();
    SetShaderVariables(effect);
    SetVolume(effect, "COLOURTEXTURE3D", *colour);
    SetFloat3(effect, "INVGRIDSIZE", 1.0f / float(desc.Width), 1.0f / float(desc.Height), 1.0f / float(desc.Depth));

    D3D11::VolumeTexture* pyramid = BuildDensityPyramid(effect, context, *colour);
    D3D11::VolumeTexture* accum = pyramid ? BorrowVolume(desc.Width, desc.Height, desc.Depth,
                                                         Gpu::FORMAT_R16G16B16A16_FLOAT)
                                          : nullptr;
    D3D11::VolumeTexture* lit = accum ? BorrowVolumeLike(*colour) : nullptr;
    bool drawn = false;
    if (lit) {
        SetVolume(effect, "DENSITYTEXTURE3D", pyramid);
        SetFloat3(effect, "INVGRIDSIZE", 1.0f / float(desc.Width), 1.0f / float(desc.Height),
                  1.0f / float(desc.Depth));
        // The lights are all drawn into this one volume, so it has to start from zero and not from
        // what its last user left.
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext())
            gpu->ClearRenderTargetView(accum->GetRenderTargetView(), black);
        const Core::Matrix44& worldToCube = context->m_worldInverse;
        const Scenegraph::BaseNode* self = this;
        // A linked node can have several records in the frame, or none; each match of a known kind
        // gets its own draw. The IsKindOf test comes first because the cast to LightNode below
        // relies on it.
        for (uint32_t i = 0; i < m_lights.GetNumLinks(); ++i) {
            Scenegraph::BaseNode* node = m_lights.GetNode(i);
            if (!node || node == self || !node->IsKindOf(Scenegraph::LightNode::kPrime)) continue;
            for (const Scenegraph::LightRecord& light : context->m_lights) {
                if (light.lightNode != static_cast<Scenegraph::LightNode*>(node)) continue;
                const char* technique = light.kind == kOmniLight ? "OmniLight3D"
                                        : light.kind == kSpotLight ? "SpotLight3D"
                                                                   : nullptr;
                if (!technique) continue;
                const Core::Vector3 position = LightPositionInCube(light, worldToCube);
                SetFloat3(effect, "FIELDLIGHTPOSITION", position.x, position.y, position.z);
                SetFloat(effect, "FIELDLIGHTATTENUATION", LightRangeInCube(light, worldToCube));
                SetFloat4(effect, "FIELDLIGHTCOLOUR", light.colour);
                if (Select(effect, technique)) DrawInto(effect, quad, context, accum);
            }
        }
        // The accumulation volume turns from target into input here. It is unbound again before it
        // is returned, since a later borrower could draw into it.
        SetVolume(effect, "DENSITYTEXTURE3D", nullptr);
        SetVolume(effect, "ACCUMTEXTURE", accum);
        drawn = Select(effect, "ApplyLighting3D") && DrawInto(effect, quad, context, lit);
        SetVolume(effect, "ACCUMTEXTURE", nullptr);
    }
    SetVolume(effect, "COLOURTEXTURE3D", nullptr);
    ReturnVolume(pyramid);
    ReturnVolume(accum);
    if (!drawn) {
        ReturnVolume(lit);
        return;
    }
    // The caller's old volume is returned and its pointer now holds the lit one, so copies of the
    // old pointer must not be used after this call.
    ReturnVolume(*colour);
    *colour = lit;
}

} // namespace Tessarine::Fwd
