/*
 * Lets an image steer GPU particles: full-screen passes find the nearest filled pixel for each
 * texel, and a compute dispatch over the particle buffers uses the result. The three apply methods
 * share one path through Prepare, which picks the texture with FindImage, reuses or rebuilds the
 * nearest-pixel target and feeds the effect for the caller to run. Results stay in members, so
 * DrawInViewport shows the state of the last run. The target is borrowed from the render target
 * cache and held between runs, so it has to go back through ReleaseFrameResources.
 */
#include "fwd/particles/ParticleGPUImageAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "core/renderer/Video.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUImageEmitterNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUImageAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUImageAffectorNode", kParticleGPUImageAffectorNodeParameters);

} // namespace

namespace {

BaseShader* g_imageAffectorEffect = nullptr;
constexpr float kImageDegreesToRadians = 0.017453292519943295f;

// Gives the smallest power of two not below n, at most 32768: 600 gives 1024, 0 and 1 give 1,
// 40000 gives 32768. The cap also ends the loop for huge n, where the shift would overflow to 0
// and never reach n.
uint32_t ImageAffectorPowerOfTwo(uint32_t n)
{
    uint32_t p = 1;
    while (p < n && p < (1u << 15)) p <<= 1;
    return p;
}

D3D11::RenderTargetCache* ImageAffectorCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace

ParticleGPUImageAffectorNode::ParticleGPUImageAffectorNode()
{
    for (uint32_t prime : {ImageNodeInput::kVideoProcessingPrime, kRenderToTexturePrime, ImageNodeInput::kFieldPrime,
                           kImagePlanePrime, kImage2DPrime})
        m_videoNode.AddAcceptedType(prime);
    Scenegraph::DeclareParameters(*this, kParticleGPUImageAffectorNodeParameters);
}

ParticleGPUImageAffectorNode::~ParticleGPUImageAffectorNode()
{
    ReleaseFrameResources();
    ReleaseShared(m_classEffect, g_imageAffectorEffect);
}

int32_t ParticleGPUImageAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_videoNode);
    return 1 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

bool ParticleGPUImageAffectorNode::RunsInStage(int32_t stage)
{
    return m_velocityMode == kCollision ? stage == 3 : stage == 1;
}

// Clearing the movie is what lets the image take effect, as FindImage asks the movie first. The
// pyramid is left alone: the next Prepare that needs it compares its record with the new texture.
void ParticleGPUImageAffectorNode::SetImageTexture(D3D11::Texture* texture, bool useThickness)
{
    m_imageTexture = texture;
    m_movie = nullptr;
    m_useThickness = useThickness;
}

void ParticleGPUImageAffectorNode::SetVideoSource(Core::Video* movie, bool useThickness)
{
    m_movie = movie;
    m_imageTexture = nullptr;
    m_useThickness = useThickness;
}

void ParticleGPUImageAffectorNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    const float time = context ? context->m_time : 0.0f;
    for (uint32_t i = 0; i < m_videoNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_videoNode.GetNode(i);
        if (node && node->IsInRangeAt(time) && node->IsKindOf(VideoProcessingBaseNode::kTypeId))
            static_cast<VideoProcessingBaseNode*>(node)->m_outputRequested = 1;
    }
}

BaseShader* ParticleGPUImageAffectorNode::GetEffect()
{
    // A shader set from outside goes before the shared one. It may lack techniques, so callers
    // look each one up before use.
    if (m_currentShader) return m_currentShader;
    if (!m_classEffect)
        m_classEffect = TakeShared(g_imageAffectorEffect, [] {
            return BaseShader::CreateFromEmbedded(kEffectName).Detach();
        });
    return m_classEffect;
}

// Clears the pointer and the record even when no cache exists to take the target back. With the
// record go its references to the texture, resource and view.
void ParticleGPUImageAffectorNode::ReleaseFrameResources()
{
    if (m_nearestPixels)
        if (D3D11::RenderTargetCache* cache = ImageAffectorCache()) cache->UnlockRenderTarget(m_nearestPixels);
    m_nearestPixels = nullptr;
    m_pyramidSource = {};
}

ParticleGPUImageAffectorNode::PyramidSource
ParticleGPUImageAffectorNode::DescribePyramidSource(const BaseShader& effect) const
{
    // An early return hands this back empty, and SamePyramidSource matches no empty record, so
    // such a texture gets a new pyramid each time.
    PyramidSource source;
    D3D11::Texture* texture = m_currentTexture;
    if (!texture || !m_currentIsDocumentImage) return source;
    // A texture the device may draw into, the processor may map, or that
    // is a staging copy can change under the same name.
    const Platform::Gpu::Texture2DDesc& desc = texture->GetDesc();
    const uint32_t writable = Platform::Gpu::BIND_RENDER_TARGET | Platform::Gpu::BIND_UNORDERED_ACCESS |
                              Platform::Gpu::BIND_DEPTH_STENCIL | Platform::Gpu::BIND_STREAM_OUTPUT;
    if ((desc.BindFlags & writable) != 0 || (desc.CPUAccessFlags & Platform::Gpu::CPU_ACCESS_WRITE) != 0 ||
        desc.Usage == Platform::Gpu::USAGE_DYNAMIC || desc.Usage == Platform::Gpu::USAGE_STAGING)
        return source;
    source.m_texture = Core::Ref<D3D11::Texture>::Share(texture);
    source.m_resource = Core::Ref<Platform::Gpu::Texture2D>::Share(texture->GetTexture());
    source.m_view = Core::Ref<Platform::Gpu::ShaderResourceView>::Share(texture->GetShaderResourceView());
    source.m_width = texture->GetWidth();
    source.m_height = texture->GetHeight();
    source.m_format = uint32_t(texture->GetFormat());
    source.m_effect = &effect;
    source.m_alphaThreshold = m_alphaThreshold.GetValue();
    // Stored as the effect receives it, with the same formula as ThicknessStepsOf, so the two have
    // to change together. Settings of -1 and -2 both record 0 and cause no rebuild between them.
    source.m_thickness = std::max(m_thickness.GetValue() * 255.0f, 0.0f);
    source.m_pixelCullMode = m_pixelCullMode;
    return source;
}

bool ParticleGPUImageAffectorNode::SamePyramidSource(const PyramidSource& a, const PyramidSource& b)
{
    // Values compared as bits: a threshold that is not a number still
    // matches itself.
    auto bits = [](float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof(u));
        return u;
    };
    // The first test rejects an empty a, so two empty records are not equal. Comparing bits also
    // tells 0.0 from -0.0, which costs an extra build but cannot keep a stale pyramid.
    return a.m_texture && a.m_texture.Get() == b.m_texture.Get() && a.m_resource.Get() == b.m_resource.Get() &&
           a.m_view.Get() == b.m_view.Get() && a.m_width == b.m_width && a.m_height == b.m_height &&
           a.m_format == b.m_format && a.m_effect == b.m_effect &&
           bits(a.m_alphaThreshold) == bits(b.m_alphaThreshold) && bits(a.m_thickness) == bits(b.m_thickness) &&
           a.m_pixelCullMode == b.m_pixelCullMode;
}

// Tries linked nodes, then the movie's frame, then the document's image, and leaves the choice in
// members for the rest of the run. Movie and document image keep the identity transform. False
// means no texture, or one of height 0, and Prepare then gives up.
bool ParticleGPUImageAffectorNode::FindImage(RenderContext& context, Core::Matrix44& transform)
{
    transform.SetIdentity();
    // Cleared first, so a run without a source does not leave the last run's texture to
    // DrawInViewport.
    m_currentTexture = nullptr;
    m_currentIsDocumentImage = false;
    bool plane = false;
    // The last enabled, in-range link that yields a texture wins.
    for (uint32_t i = 0; i < m_videoNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_videoNode.GetNode(i);
        if (!node || !node->m_enabled || !node->IsInRangeAt(context.m_absoluteTime)) continue;
        if (node->IsKindOf(kImagePlanePrime) || node->IsKindOf(kImage2DPrime)) {
            auto* image = static_cast<ImagePlaneNode*>(node);
            if (D3D11::Texture* texture = image->GetTexture()) {
                m_currentTexture = texture;
                Core::Matrix44 aspect;
                image->GetAspectScaleMatrix(aspect, texture);
                // Matrices apply from left to right here: the image is scaled to its proportions
                // first, then placed in the world.
                transform = aspect * node->m_worldMatrix;
                plane = true;
            }
            continue;
        }
        // Video-processing, render-to-texture and field nodes: their
        // current output, placed by the node's world matrix.
        if (D3D11::Texture* texture = ImageNodeInput::YieldOf(node, nullptr, &context)) {
            m_currentTexture = texture;
            transform = node->m_worldMatrix;
            plane = false;
        }
    }
    if (!m_currentTexture && m_movie) {
        // The movie's frame at this time, asked for just past its start.
        const float fps = m_aviFps.GetValue();
        const int32_t frame =
            ParticleGPUImageEmitterNode::MovieFrameAt(context.m_time, m_timeOffset.GetValue(), fps, m_movie->m_frameCount);
        if (frame >= 0) {
            m_movie->SetFrame(float(frame) + 0.0001f, fps, context.m_deltaTime, false);
            m_currentTexture = dynamic_cast<D3D11::Texture*>(m_movie->GetTexture());
        }
    }
    if (!m_currentTexture) {
        m_currentTexture = m_imageTexture;
        // DescribePyramidSource asks for this flag, so only this source can have its pyramid
        // reused.
        m_currentIsDocumentImage = m_imageTexture != nullptr;
    }
    m_imageTransform = transform;
    if (!m_currentTexture || m_currentTexture->GetHeight() == 0) return false;
    // An image plane's transform already carries the proportions, so a second factor would stretch
    // it twice. Any other source of 1920 x 1080 gives about 1.78. The test above keeps a height of
    // 0 out of the division.
    m_imageAspect = plane ? 1.0f : float(m_currentTexture->GetWidth()) / float(m_currentTexture->GetHeight());
    return true;
}

// Works in two sweeps: Down passes halve the size, Up passes combine each level with the coarser
// result. An image of 640 x 480 starts at 1024 x 512; seven halvings reach 8 x 4, where the height
// ends the loop, and seven Up passes return to 1024 x 512. An image that rounds to 4 x 4 needs the
// first pass only.
void ParticleGPUImageAffectorNode::BuildNearestPixels(RenderContext& context, BaseShader& effect)
{
    // Done before the tests, so an early return leaves no old pyramid behind and the cache has its
    // target back before new ones are borrowed.
    ReleaseFrameResources();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = ImageAffectorCache();
    if (!device || !cache || !effect.GetTechnique("GetClosestFilledPixel0") ||
        !effect.GetTechnique("GetClosestFilledPixelDown") || !effect.GetTechnique("GetClosestFilledPixelUp"))
        return;
    const auto format = Platform::Gpu::FORMAT_R16G16_FLOAT;
    auto draw = [&](D3D11::RenderTarget* target, const char* technique) {
        if (!device->PushRenderTargets(&target, 1, nullptr, false)) return;
        BaseShader::BindStandardSemantics(context, effect.GetStandardParameters());
        effect.DrawFullScreen(technique);
        device->PopRenderTargets();
    };
    uint32_t width = ImageAffectorPowerOfTwo(m_currentTexture->GetWidth());
    uint32_t height = ImageAffectorPowerOfTwo(m_currentTexture->GetHeight());
    std::vector<D3D11::RenderTarget*> levels;
    D3D11::RenderTarget* first = cache->GetRenderTarget(int32_t(width), int32_t(height), format, 1);
    if (!first) return;
    levels.push_back(first);
    // Taken before the loop below halves width and height, as the effect needs the full base size.
    const uint32_t base[2] = {width, height};
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("PYRAMIDBASESIZE")) p->SetRawValue(base, sizeof(base));
    draw(first, "GetClosestFilledPixel0");
    // Down while the next level stays at least 4 x 4.
    while (width / 2 >= 4 && height / 2 >= 4) {
        width /= 2;
        height /= 2;
        D3D11::RenderTarget* next = cache->GetRenderTarget(int32_t(width), int32_t(height), format, 1);
        if (!next) break;
        effect.SetTexture("IMAGEPOSITIONTEXTURE", levels.back()->GetTexture());
        draw(next, "GetClosestFilledPixelDown");
        // Unbound after each pass, because Direct3D 11 does not let a texture be read while it is
        // a render target, and the cache may lend these targets out to be drawn into again.
        effect.SetTexture("IMAGEPOSITIONTEXTURE", nullptr);
        levels.push_back(next);
    }
    // Up: each level again, from its own values and the coarser result;
    // each target read goes back to the cache once.
    D3D11::RenderTarget* coarser = levels.back();
    // Taken off the list because coarser now tracks it; left on, it would go back to the cache
    // twice.
    levels.pop_back();
    while (!levels.empty()) {
        D3D11::RenderTarget* own = levels.back();
        D3D11::RenderTarget* result = cache->GetRenderTarget(int32_t(own->GetWidth()), int32_t(own->GetHeight()),
                                                             format, 1);
        // Leaves before pop_back, so own is still listed and goes back in the sweep below, while
        // coarser becomes the result at the size reached so far.
        if (!result) break;
        levels.pop_back();
        effect.SetTexture("IMAGEPOSITIONTEXTURE", own->GetTexture());
        effect.SetTexture("IMAGEPOSITIONTEXTURE2", coarser->GetTexture());
        draw(result, "GetClosestFilledPixelUp");
        effect.SetTexture("IMAGEPOSITIONTEXTURE", nullptr);
        effect.SetTexture("IMAGEPOSITIONTEXTURE2", nullptr);
        cache->UnlockRenderTarget(coarser);
        cache->UnlockRenderTarget(own);
        coarser = result;
    }
    // Levels left after a failed borrow go back too.
    for (D3D11::RenderTarget* level : levels) cache->UnlockRenderTarget(level);
    m_nearestPixels = coarser;
}

float ParticleGPUImageAffectorNode::ThicknessStepsOf(float thickness) { return std::max(thickness * 255.0f, 0.0f); }

// Returns the effect ready for a technique, or null without an effect or image. A null systemWorld
// keeps the transform in world space. With pyramid false an existing pyramid is neither checked
// nor rebuilt, though it is still bound. context.m_world is left overwritten.
BaseShader* ParticleGPUImageAffectorNode::Prepare(RenderContext& context, const Core::Matrix44* systemWorld,
                                                  bool pyramid)
{
    BaseShader* effect = GetEffect();
    Core::Matrix44 imageTransform;
    if (!effect || !FindImage(context, imageTransform)) return nullptr;
    ObjectCompute::BindUInt(effect, "USETHICKNESS", m_useThickness ? 1u : 0u);
    // Image, parameters and cull mode go in before the pyramid, whose passes draw with this same
    // effect.
    effect->SetTexture("IMAGETEXTURE", m_currentTexture);
    FeedParameters(effect, *this, kParticleGPUImageAffectorNodeParameters);
    effect->SetInt("PIXELCULLMODE", m_pixelCullMode);
    if (pyramid) {
        PyramidSource source = DescribePyramidSource(*effect);
        if (!m_nearestPixels || !SamePyramidSource(source, m_pyramidSource)) {
            GpuMarker section("BuildNearestFilledPixels");
            BuildNearestPixels(context, *effect);
            ++m_pyramidBuilds;
            // Set after the build, because BuildNearestPixels clears the record through
            // ReleaseFrameResources. Without a target it stays empty.
            m_pyramidSource = m_nearestPixels ? std::move(source) : PyramidSource{};
        }
    }

    Core::Matrix44 flip;
    flip.SetIdentity();
    if (m_flip) flip.m[1][1] = -1.0f;
    Core::Matrix44 local = m_worldMatrix;
    // Brings the affector into the particle system's space: an affector at x = 5 and an unrotated,
    // unscaled system at x = 3 give x = 2.
    if (systemWorld) local = local * Core::MatrixInverse(nullptr, *systemWorld);
    context.m_world = flip * local * imageTransform;
    context.UpdateWorldProducts();

    const float inner = std::max(m_innerRadius.GetValue(), 0.0f);
    // Keeps the range from being empty or reversed: Radius 10 with Inner Radius 12 gives 12.001.
    effect->SetFloat("AFFECTORRADIUS", std::max(m_radius.GetValue(), inner + 0.001f));
    effect->SetFloat("AFFECTORINNERRADIUS", inner);
    effect->SetFloat("VELOCITYSPREAD", m_spreadAngle.GetValue() * kImageDegreesToRadians);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    effect->SetInt("VELOCITYMODE", m_velocityMode);
    effect->SetInt("IMAGESEARCHMODE", m_imageSearchMode);
    effect->SetFloat("TIMEDELTA", context.m_deltaTime);
    effect->SetTexture("HISTOPYRAMIDTEXTURE", nullptr);
    effect->SetTexture("PARTICLECOUNTTEXTURE", nullptr);
    effect->SetFloat("IMAGEASPECT", m_imageAspect);
    effect->SetInt("AFFECTORBLENDMODE", m_blendMode);
    effect->SetTexture("CLOSESTPARTICLETEXTURE", m_nearestPixels ? m_nearestPixels->GetTexture() : nullptr);
    return effect;
}

void ParticleGPUImageAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers) return;
    const SavedTime saved(*context);
    const bool displace = m_velocityMode == kDisplace;
    BaseShader* effect = Prepare(*context, &buffers->m_systemTransform, !displace);
    // Displace asks for no pyramid; the other modes have no pixel to aim at without one and skip
    // the step.
    if (!effect || (!displace && !m_nearestPixels)) return;
    D3D11::ShaderTechnique* technique =
        effect->GetTechnique(displace ? "GenerateAffectorDisplaceVelocities" : "GenerateAffectorVelocities");
    if (!technique || !effect->SetTechnique(technique)) return;
    DispatchAffector(buffers, context, effect);
}

void ParticleGPUImageAffectorNode::ApplyCollision(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers) return;
    const SavedTime saved(*context);
    BaseShader* effect = Prepare(*context, &buffers->m_systemTransform, true);
    if (!effect) return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateCollisions");
    if (!technique || !effect->SetTechnique(technique)) return;
    DispatchAffector(buffers, context, effect);
}

// No particle system is involved, so the null matrix leaves the transform in world space.
void ParticleGPUImageAffectorNode::ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity)
{
    if (!context) return;
    const SavedTime saved(*context);
    BaseShader* effect = Prepare(*context, nullptr, m_velocityMode != kDisplace);
    // The built-in effect has no field pass; a replacement effect may.
    if (effect) DrawField2D(context, effect, velocity);
}

void ParticleGPUImageAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    auto* fwdContext = static_cast<RenderContext*>(context);
    BaseShader* effect = fwdContext && D3D11::RenderDevice::GetInstance() ? GetEffect() : nullptr;
    if (effect && m_currentTexture && effect->GetTechnique("ColorNormal")) {
        // The image's square where the affector places it, showing the
        // nearest filled pixel of every texel.
        const SavedTime saved(*fwdContext);
        Core::Matrix44 flip;
        if (m_flip) flip.m[1][1] = -1.0f;
        // No system inverse here, unlike in Prepare: the viewport shows the image in world space.
        fwdContext->m_world = flip * m_worldMatrix * m_imageTransform;
        fwdContext->UpdateWorldProducts();
        effect->SetTexture("IMAGETEXTURE", m_currentTexture);
        effect->SetTexture("CLOSESTPARTICLETEXTURE", m_nearestPixels ? m_nearestPixels->GetTexture() : nullptr);
        BaseShader::BindStandardSemantics(*fwdContext, effect->GetStandardParameters());
        effect->DrawFullScreen("ColorNormal");
    }
    // The same limits as in Prepare, so the circles show the range the effect gets.
    const float inner = std::max(m_innerRadius.GetValue(), 0.0f);
    DrawAffectorGizmo(context, inner, std::max(m_radius.GetValue(), inner + 0.001f));
}

} // namespace Tessarine::Fwd
