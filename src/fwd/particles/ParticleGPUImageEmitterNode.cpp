#include "fwd/particles/ParticleGPUImageEmitterNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/objects/ObjectComputePass.h"
#include "fwd/particles/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;

BaseShader* g_imageEmitterShader = nullptr;

BaseShader* MakeImageEmitterShader()
{
    return BaseShader::CreateFromEmbedded("ParticleImageEmitterShader.fx").Detach();
}

// No limit on a pixel's births.
constexpr uint32_t kImageEmitterNoLimit = 0x10000000u;

} // namespace

ParticleGPUImageEmitterNode::ParticleGPUImageEmitterNode()
{
    m_motionVideoNode.AddAcceptedType(ImageNodeInput::kVideoProcessingPrime);
}

ParticleGPUImageEmitterNode::~ParticleGPUImageEmitterNode()
{
    OC::GiveBack(m_particleCounts);
    OC::GiveBack(m_histopyramid);
    OC::GiveBack(m_pixelEmissionCounter);
    ReleaseShared(m_sharedShader, g_imageEmitterShader);
}

int32_t ParticleGPUImageEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_videoNode);
    out.PushBack(&m_motionVideoNode);
    return 2 + ParticleGPUEmitterNode::GetNodeInputs(out);
}

int32_t ParticleGPUImageEmitterNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = ParticleGPUEmitterNode::GetEnvelopes(out);
    Scenegraph::Envelope* own[] = {&m_life,
                                   &m_randomness,
                                   &m_emissionRate,
                                   &m_lifeRandomness,
                                   &m_imageColourAdaption,
                                   &m_initialVelocity,
                                   &m_motionVectorEffect,
                                   &m_motionVectorScaleX,
                                   &m_motionVectorScaleY,
                                   &m_motionVectorMax,
                                   &m_aviFps,
                                   &m_motionVectorFps,
                                   &m_timeOffset,
                                   &m_alphaThreshold,
                                   &m_luminanceOffsetScale,
                                   &m_thickness,
                                   &m_maxEmissionsPerPixel};
    for (Scenegraph::Envelope* envelope : own) out.PushBack(envelope);
    return base + int32_t(std::size(own));
}

void ParticleGPUImageEmitterNode::ReleaseFrameResources()
{
    ParticleGPUEmitterNode::ReleaseFrameResources();
    OC::GiveBack(m_particleCounts);
    OC::GiveBack(m_histopyramid);
    OC::GiveBack(m_pixelEmissionCounter);
    m_particleCounts = m_histopyramid = m_pixelEmissionCounter = nullptr;
    m_counterWidth = m_counterHeight = 0;
}

BaseShader* ParticleGPUImageEmitterNode::GetActiveShader()
{
    if (m_shader) return m_shader;
    if (!m_sharedShader && D3D11::RenderDevice::GetInstance())
        m_sharedShader = TakeShared(g_imageEmitterShader, MakeImageEmitterShader);
    return m_sharedShader;
}

bool ParticleGPUImageEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    if (!ParticleGPUEmitterNode::AddMaterial(buffers)) return false;
    buffers->m_materials[buffers->m_materialCount - 1].m_emitterLife = m_life.GetValue();
    return true;
}

void ParticleGPUImageEmitterNode::SetImage(D3D11::Texture* texture, bool useThickness)
{
    if (texture == m_image && uint8_t(useThickness) == m_useThickness) return;
    m_image = texture;
    if (texture) m_useThickness = useThickness ? 1 : 0;
}

bool ParticleGPUImageEmitterNode::HasImageSource() const
{
    if (m_image) return true;
    for (uint32_t i = 0; i < m_videoNode.GetNumLinks(); ++i) {
        const Scenegraph::BaseNode* node = m_videoNode.GetNode(i);
        if (node && node->m_enabled) return true;
    }
    return false;
}

bool ParticleGPUImageEmitterNode::IsReady(RenderContext* context)
{
    Core::Matrix44 transform;
    return m_image || ResolveImageSource(context, transform);
}

D3D11::Texture* ParticleGPUImageEmitterNode::ResolveImageSource(RenderContext* context,
                                                                Core::Matrix44& transform) const
{
    transform.SetIdentity();
    if (m_videoNode.GetNumLinks() > 0)
        if (D3D11::Texture* linked = m_videoNode.GetTextureAndTransform(context, &transform)) return linked;
    transform.SetIdentity();
    return m_image;
}

ParticleGPUImageEmitterNode::PyramidShape ParticleGPUImageEmitterNode::ShapeOfPyramid(uint32_t width, uint32_t height)
{
    auto ceilPowerOfTwo = [](uint32_t v) {
        uint32_t p = 1;
        while (p < v && p < 0x80000000u) p <<= 1;
        return p;
    };
    PyramidShape shape;
    shape.m_width = std::max(1u, ceilPowerOfTwo(width) / 2);
    shape.m_height = std::max(1u, ceilPowerOfTwo(height) / 2);
    shape.m_levels = 1;
    shape.m_cells = shape.m_width * shape.m_height;
    for (uint32_t w = shape.m_width, h = shape.m_height; w > 1 || h > 1; ++shape.m_levels) {
        w = std::max(1u, w >> 1);
        h = std::max(1u, h >> 1);
        shape.m_cells += w * h;
    }
    return shape;
}

void ParticleGPUImageEmitterNode::BindImageConstants(BaseShader* shader, D3D11::Texture* image)
{
    OC::BindUInt(shader, "USETHICKNESS", m_useThickness);
    OC::BindFloat(shader, "THICKNESS", std::max(0.0f, m_thickness.GetValue() * 255.0f));
    OC::BindUInt(shader, "PIXELCULLMODE", m_pixelCullMode);
    OC::BindFloat(shader, "IMAGEALPHATHRESHOLD", m_alphaThreshold.GetValue());
    OC::BindUInt(shader, "USEALPHAIMAGE", 0);
    OC::BindUInt(shader, "USEKINECTDEPTHS", 0);
    OC::BindUInt(shader, "IMAGEWIDTH", image->GetWidth());
    OC::BindUInt(shader, "IMAGEHEIGHT", image->GetHeight());
    OC::BindUInt(shader, "MAXEMISSIONSPERPIXEL",
                 m_limitEmissionsPerPixel ? uint32_t(std::clamp(m_maxEmissionsPerPixel.GetValue(), 0.0f, 2147483520.0f))
                                          : kImageEmitterNoLimit);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("IMAGETEXTURE")) p->SetTexture(image);
}

bool ParticleGPUImageEmitterNode::BuildHistopyramid(RenderContext* context, BaseShader* shader, D3D11::Texture* image)
{
    OC::GiveBack(m_particleCounts);
    OC::GiveBack(m_histopyramid);
    m_particleCounts = m_histopyramid = nullptr;
    const uint32_t w = image->GetWidth(), h = image->GetHeight();
    if (w == 0 || h == 0 || uint64_t(w) * h > OC::kMaxElements) return false;
    m_pyramid = ShapeOfPyramid(w, h);

    // The per-pixel birth history: fresh on a new size and when the
    // timeline restarts.
    if (m_pixelEmissionCounter && (m_counterWidth != w || m_counterHeight != h)) {
        OC::GiveBack(m_pixelEmissionCounter);
        m_pixelEmissionCounter = nullptr;
    }
    if (!m_pixelEmissionCounter) {
        m_pixelEmissionCounter = OC::Borrow(w * h, 4);
        if (!m_pixelEmissionCounter) return false;
        m_counterWidth = w;
        m_counterHeight = h;
        m_pixelEmissionCounter->ClearUnorderedAccessView(0);
    } else if (context->m_time < 0.05f) {
        m_pixelEmissionCounter->ClearUnorderedAccessView(0);
    }
    if (!OC::HasTechnique(shader, "GenerateImageCellCounts") || !OC::HasTechnique(shader, "GenerateLevelCellCounts"))
        return false;

    BindImageConstants(shader, image);
    m_particleCounts = OC::Borrow(w * h, 4);
    m_histopyramid = OC::Borrow(m_pyramid.m_cells, 4);
    if (!m_particleCounts || !m_histopyramid) return false;
    m_particleCounts->ClearUnorderedAccessView(0);
    OC::BindUInt(shader, "PYRAMIDWIDTH", m_pyramid.m_width);
    OC::BindUInt(shader, "PYRAMIDHEIGHT", m_pyramid.m_height);
    OC::BindUInt(shader, "PYRAMIDLEVELS", m_pyramid.m_levels);
    OC::Bind(shader, "RWPIXELEMISSIONCOUNTERBUFFER", m_pixelEmissionCounter);
    OC::Bind(shader, "RWPARTICLECOUNTBUFFER", m_particleCounts);
    if (OC::HasTechnique(shader, "CountParticlesPerPixel") &&
        shader->SetTechnique(shader->GetTechnique("CountParticlesPerPixel"))) {
        DispatchOverParticles(context, shader, w * h);
        UnbindUnorderedViews();
    }
    OC::Bind(shader, "RWPARTICLECOUNTBUFFER", nullptr);
    OC::Bind(shader, "PARTICLECOUNTBUFFER", m_particleCounts);
    OC::Bind(shader, "RWHISTOPYRAMIDBUFFER", m_histopyramid);
    for (uint32_t level = 0; level < m_pyramid.m_levels; ++level) {
        const uint32_t lw = std::max(1u, m_pyramid.m_width >> level), lh = std::max(1u, m_pyramid.m_height >> level);
        OC::BindUInt(shader, "PYRAMIDLEVEL", level);
        const char* technique = level == 0 ? "GenerateImageCellCounts" : "GenerateLevelCellCounts";
        if (!shader->SetTechnique(shader->GetTechnique(technique))) return false;
        DispatchOverParticles(context, shader, lw * lh);
        UnbindUnorderedViews();
    }
    OC::Bind(shader, "RWHISTOPYRAMIDBUFFER", nullptr);
    OC::Bind(shader, "HISTOPYRAMIDBUFFER", m_histopyramid);
    return true;
}

void ParticleGPUImageEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers || !buffers->HasParticleBuffers() || m_emitterActive.GetValue() < 0.5f) return;
    Core::Matrix44 transform;
    D3D11::Texture* image = ResolveImageSource(context, transform);
    BaseShader* shader = GetActiveShader();
    if (!image || !shader) return;
    m_imageAspect = 1.0f;
    m_imageTransform = transform;

    // The pyramid first: its passes leave the emission count's bindings alone.
    const bool pyramid = BuildHistopyramid(context, shader, image);
    D3D11::StructuredBuffer* counter = PrepareEmission(context, buffers, shader, m_emissionRate.GetValue());

    Core::Matrix44 flip;
    if (m_flipImage) flip.m[1][1] = -1.0f;
    const Core::Matrix44 savedWorld = context->m_world;
    context->m_world = flip * m_worldMatrix * m_imageTransform;
    context->UpdateWorldMatrices();

    if (pyramid && counter && m_emissionCount > 0 && buffers->m_respawnList) {
        const float budget = m_maxParticleCount.GetValue();
        const uint32_t maxSpawn = budget >= 1.0f ? uint32_t(std::min(budget, 4294967040.0f)) : 0u;
        const struct {
            const char* m_semantic;
            uint32_t m_value;
        } integers[] = {
            {"PARTICLEMATERIALINDEX", m_materialIndex},
            {"MAXSPAWNCOUNT", std::min(maxSpawn, buffers->m_particleCount)},
            {"USEIMAGEALPHA", m_useImageAlpha},
            {"DETERMINISTIC", buffers->m_deterministic != 0 ? 1u : 0u},
        };
        for (const auto& i : integers) OC::BindUInt(shader, i.m_semantic, i.m_value);
        const struct {
            const char* m_semantic;
            float m_value;
        } floats[] = {
            {"LIFE", m_life.GetValue()},
            {"LIFERANDOMNESS", m_lifeRandomness.GetValue()},
            {"RANDOMNESS", m_randomness.GetValue()},
            {"LUMINANCEOFFSETSCALE", m_luminanceOffsetScale.GetValue()},
            {"IMAGECOLOURADAPTION", m_imageColourAdaption.GetValue()},
            {"IMAGEASPECT", m_imageAspect},
            {"MOTIONVECTORMAX", m_motionVectorMax.GetValue()},
            {"INITIALVELOCITYAMOUNT", m_initialVelocity.GetValue()},
        };
        for (const auto& f : floats) OC::BindFloat(shader, f.m_semantic, f.m_value);
        BindImageConstants(shader, image);
        BindEmissionBuffers(shader, buffers);
        const struct {
            const char* m_semantic;
            D3D11::StructuredBuffer* m_buffer;
        } bindings[] = {
            {"RWPIXELEMISSIONCOUNTERBUFFER", m_pixelEmissionCounter},
            {"PARTICLECOUNTBUFFER", m_particleCounts},
            {"HISTOPYRAMIDBUFFER", m_histopyramid},
        };
        for (const auto& b : bindings) OC::Bind(shader, b.m_semantic, b.m_buffer);
        DispatchEmission(context, shader, "EmitParticles");
    }
    OC::GiveBack(counter);
    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
    m_previousTransform = m_currentTransform;
    m_currentTransform = m_worldMatrix;
    if (context->m_time < 0.01f) m_previousTransform = m_currentTransform;
}

} // namespace Tessarine::Fwd
