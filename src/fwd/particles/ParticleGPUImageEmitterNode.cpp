/*
 * Spawns GPU particles from the pixels of an image and can move them by the motion vectors of a
 * second input. Emit resolves the source, builds a pyramid over it, works out the emission count
 * and dispatches; ApplyAffector runs separately and turns a flow texture into particle velocities.
 * Both store the source's transform in m_imageTransform, which ImageWorld and the viewport drawing
 * read. Both also swap the context's world matrix for the image's and have to hand the saved one
 * back before they finish.
 */
#include "fwd/particles/ParticleGPUImageEmitterNode.h"

#include "fwd/render/FeedParameters.h"
#include "core/renderer/Video.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleBirthSupport.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/video/VideoOpticalFlowNode.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUImageEmitterNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUImageEmitterNode", kParticleGPUImageEmitterNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

BaseShader* g_imageEmitterShader = nullptr;

bool ImageLinkUsable(const Scenegraph::BaseNode* node, float time)
{
    return node && node->m_enabled && node->IsInRangeAt(time);
}

} // namespace

ParticleGPUImageEmitterNode::ParticleGPUImageEmitterNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUImageEmitterNodeParameters);
    m_motionVideoNode.AddAcceptedType(ImageNodeInput::kVideoProcessingPrime);
}

ParticleGPUImageEmitterNode::~ParticleGPUImageEmitterNode()
{
    m_pyramid.Release();
    ReleaseShared(m_sharedShader, g_imageEmitterShader);
}

int32_t ParticleGPUImageEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_videoNode);
    out.PushBack(&m_motionVideoNode);
    return 2 + ParticleGPUEmitterNode::GetNodeInputs(out);
}

void ParticleGPUImageEmitterNode::ReleaseFrameResources()
{
    ParticleGPUEmitterNode::ReleaseFrameResources();
    m_pyramid.Release();
}

void ParticleGPUImageEmitterNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    m_videoNode.Resolve();
    const float time = context ? context->m_time : 0.0f;
    for (uint32_t i = 0; i < m_motionVideoNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_motionVideoNode.GetNode(i);
        if (node && node->IsInRangeAt(time) && node->IsKindOf(VideoProcessingBaseNode::kTypeId))
            static_cast<VideoProcessingBaseNode*>(node)->m_outputRequested = 1;
    }
}

void ParticleGPUImageEmitterNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_editorRenderer) m_editorRenderer.Reset(new EditorObjectRenderer());
    const float colour[4] = {1, 1, 1, 1};
    // The editor's square is 1 x 1; the image spans -1 to 1.
    Core::Matrix44 scale;
    scale.SetScale(2.0f, 2.0f, 1.0f);
    m_editorRenderer->DrawQuad(context, scale * m_worldMatrix * m_imageTransform, colour);
}

BaseShader* ParticleGPUImageEmitterNode::GetActiveShader()
{
    return ParticleBirth::ActiveShader(m_shader, m_sharedShader, g_imageEmitterShader, "ParticleImageEmitterShader.fx");
}

bool ParticleGPUImageEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    // The life values go into the record the base has just added, so nothing is written when the
    // base adds none.
    if (!ParticleGPUEmitterNode::AddMaterial(buffers)) return false;
    ParticleBirth::SetAddedRecordLife(buffers, m_life.GetValue(), m_lifeRandomness.GetValue());
    return true;
}

void ParticleGPUImageEmitterNode::SetImage(D3D11::Texture* texture, bool useThickness)
{
    if (texture == m_image && !m_movie && uint8_t(useThickness) == m_useThickness) return;
    m_movie = nullptr;
    m_image = texture;
    // Clearing the image with null leaves the thickness flag as it was.
    if (texture) m_useThickness = useThickness ? 1 : 0;
}

void ParticleGPUImageEmitterNode::SetMovie(Core::Video* movie, bool useThickness)
{
    if (movie == m_movie && uint8_t(useThickness) == m_useThickness) return;
    m_movie = movie;
    m_image = nullptr;
    if (!movie) return;
    m_useThickness = useThickness ? 1 : 0;
    // While a movie is set, m_image holds the movie's texture. Emit and ApplyAffector compare the
    // resolved texture with it to tell the movie from a linked source.
    m_image = dynamic_cast<D3D11::Texture*>(movie->GetTexture());
}

// Loops the movie over time. Offset 0, time 2.5 and 25 fps give 62.5, cut to 62, which wraps to 12
// in a movie of 50 frames. A total of -25 gives frame 0, not 25, and a movie without frames gives
// -1.
int32_t ParticleGPUImageEmitterNode::MovieFrameAt(float time, float timeOffset, float fps, int32_t frameCount)
{
    if (frameCount <= 0) return -1;
    const double frames = std::trunc((double(timeOffset) + double(time)) * double(fps));
    // An infinite product would make the remainder NaN, and converting NaN to an integer is
    // undefined, so such input shows frame 0.
    if (!std::isfinite(frames)) return 0;
    // The remainder keeps the dividend's sign; a negative one clamps to 0.
    const double wrapped = std::fmod(frames, double(frameCount));
    return int32_t(std::clamp(wrapped, 0.0, double(frameCount - 1)));
}

// A looser test than IsReady: a link counts when it is enabled, whether or not it is in its time
// range or has a texture.
bool ParticleGPUImageEmitterNode::HasImageSource() const
{
    if (m_image || m_movie) return true;
    for (uint32_t i = 0; i < m_videoNode.GetNumLinks(); ++i) {
        const Scenegraph::BaseNode* node = m_videoNode.GetNode(i);
        if (node && node->m_enabled) return true;
    }
    return false;
}

bool ParticleGPUImageEmitterNode::IsReady(RenderContext* context)
{
    return m_image || m_movie || ResolveImageSource(context).m_texture;
}

// The last usable link with a texture wins; without one the result is m_image under an identity
// transform. For a movie that is the frame last shown, which Emit then replaces with the frame of
// its step.
ParticleGPUImageEmitterNode::ImageSource ParticleGPUImageEmitterNode::ResolveImageSource(RenderContext* context) const
{
    ImageSource source;
    const float time = context ? context->m_time : 0.0f;
    for (uint32_t i = 0; i < m_videoNode.GetNumLinks(); ++i) {
        Core::Matrix44 transform;
        D3D11::Texture* texture = m_videoNode.GetLinkTexture(i, context, &transform);
        Scenegraph::BaseNode* node = m_videoNode.GetNode(i);
        if (!texture || !ImageLinkUsable(node, time)) continue;
        // Starts afresh for each accepted link, so alpha or depth from an earlier one is not
        // paired with this texture.
        source = ImageSource{};
        source.m_texture = texture;
        source.m_transform = transform;
        if (node->IsKindOf(ImagePlaneNode::kTypeId))
            source.m_alpha = static_cast<ImagePlaneNode*>(node)->m_alphaImage.GetTexture();
        source.m_depth = m_videoNode.GetLinkSecondaryOutput(i, context);
    }
    if (source.m_texture) return source;
    source.m_transform.SetIdentity();
    source.m_texture = m_image;
    return source;
}

// The last usable flow or field node decides, even when it has no target: the result is then null
// and ApplyAffector dispatches nothing. Usable nodes of another kind leave an earlier result
// alone.
D3D11::Texture* ParticleGPUImageEmitterNode::ResolveFlowTexture(RenderContext* context) const
{
    const float time = context ? context->m_time : 0.0f;
    D3D11::Texture* flow = nullptr;
    for (uint32_t i = 0; i < m_motionVideoNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_motionVideoNode.GetNode(i);
        if (!ImageLinkUsable(node, time)) continue;
        if (node->IsKindOf(VideoOpticalFlowNode::kTypeId)) {
            D3D11::RenderTarget* field = static_cast<VideoOpticalFlowNode*>(node)->GetFlowField();
            flow = field ? field->GetTexture() : nullptr;
        } else if (node->IsKindOf(FieldNode::kTypeId)) {
            D3D11::RenderTarget* velocity = static_cast<FieldNode*>(node)->m_velocityTarget2D;
            flow = velocity ? velocity->GetTexture() : nullptr;
        }
    }
    return flow;
}

D3D11::Texture* ParticleGPUImageEmitterNode::ShowMovieFrame(RenderContext* context)
{
    if (!m_movie) return nullptr;
    const int32_t frame =
        MovieFrameAt(context->m_time, m_timeOffset.GetValue(), m_aviFps.GetValue(), m_movie->m_frameCount);
    // A movie without frames is no source for the step.
    if (frame < 0) return nullptr;
    m_movie->SetFrame(float(frame) + 0.0001f, m_aviFps.GetValue(), context->m_deltaTime, false);
    // Updating m_image as well keeps the comparison in Emit true at the next step, even if the
    // movie hands out another texture.
    m_image = dynamic_cast<D3D11::Texture*>(m_movie->GetTexture());
    return m_image;
}

// Reads m_imageTransform, so callers store the source's transform first. The flip acts before the
// placement and mirrors the picture in its own plane.
Core::Matrix44 ParticleGPUImageEmitterNode::ImageWorld() const
{
    Core::Matrix44 flip;
    if (m_flipImage) flip.m[1][1] = -1.0f;
    return flip * m_worldMatrix * m_imageTransform;
}

void ParticleGPUImageEmitterNode::BindImageConstants(BaseShader* shader, const ImageSource& source)
{
    OC::BindUInt(shader, "USETHICKNESS", m_useThickness);
    OC::BindFloat(shader, "THICKNESS", std::max(0.0f, m_thickness.GetValue() * 255.0f));
    OC::BindUInt(shader, "PIXELCULLMODE", m_pixelCullMode);
    OC::BindFloat(shader, "IMAGEALPHATHRESHOLD", m_alphaThreshold.GetValue());
    OC::BindUInt(shader, "USEALPHAIMAGE", source.m_alpha ? 1u : 0u);
    OC::BindUInt(shader, "USEKINECTDEPTHS", source.m_depth && m_useKinectDepths ? 1u : 0u);
    OC::BindUInt(shader, "MAXEMISSIONSPERPIXEL",
                 ParticleImagePyramid::EmissionLimit(m_limitEmissionsPerPixel != 0, m_maxEmissionsPerPixel.GetValue()));
    const struct {
        const char* m_semantic;
        D3D11::Texture* m_texture;
    } textures[] = {{"IMAGETEXTURE", source.m_texture},
                    {"ALPHAIMAGETEXTURE", source.m_alpha},
                    {"DEPTHIMAGETEXTURE", source.m_depth}};
    for (const auto& t : textures)
        if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(t.m_semantic)) p->SetTexture(t.m_texture);
}

void ParticleGPUImageEmitterNode::SetEmitterConstants(BaseShader* shader, ParticleGPUBufferSet* buffers)
{
    const float budget = m_maxParticleCount.GetValue();
    // A budget below 1, or one that is not a number, gives 0. The bound is the largest float under
    // 2^32, so the conversion cannot overflow. The table below also holds it to the buffer: 5000
    // with 2000 particles gives 2000.
    const uint32_t maxSpawn = budget >= 1.0f ? uint32_t(std::min(budget, 4294967040.0f)) : 0u;
    const struct {
        const char* m_semantic;
        uint32_t m_value;
    } integers[] = {
        {"PARTICLEMATERIALINDEX", m_materialIndex},
        {"MAXSPAWNCOUNT", std::min(maxSpawn, buffers->m_particleCount)},
        {"USEIMAGEALPHA", m_useImageAlpha},
        {"DETERMINISTIC", buffers->m_deterministic != 0 ? 1u : 0u},
        {"MAXNUMPARTICLES", buffers->m_particleCount},
    };
    for (const auto& i : integers) OC::BindUInt(shader, i.m_semantic, i.m_value);
    FeedParameters(shader, *this, kParticleGPUImageEmitterNodeParameters);
    OC::BindFloat(shader, "IMAGEASPECT", m_imageAspect);
}

// Runs one emission step. The early returns come before anything is borrowed or swapped. After
// them a failed pyramid skips only the dispatch, and the step is still prepared and ended.
void ParticleGPUImageEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers || !buffers->HasParticleBuffers() || m_emitterActive.GetValue() < 0.5f) return;
    ImageSource source = ResolveImageSource(context);
    // A linked source wins; else the movie's frame of the step; else the image.
    if (source.m_texture == m_image && m_movie) source.m_texture = ShowMovieFrame(context);
    BaseShader* shader = GetActiveShader();
    if (!source.m_texture || !shader) return;
    m_imageAspect = 1.0f;
    m_imageTransform = source.m_transform;

    // The pyramid first: its passes leave the emission count's bindings alone.
    bool pyramid = m_pyramid.Prepare(context, shader, source.m_texture->GetWidth(), source.m_texture->GetHeight());
    // Prepare, then the constants, then Build: the passes run with the image inputs set between
    // the two calls.
    if (pyramid) {
        BindImageConstants(shader, source);
        pyramid = m_pyramid.Build(context, shader);
    }
    D3D11::StructuredBuffer* counter = PrepareEmission(context, buffers, shader, m_emissionRate.GetValue());

    const Core::Matrix44 savedWorld = SwapContextWorld(context, ImageWorld());

    if (pyramid && counter && m_emissionCount > 0 && buffers->m_respawnList) {
        SetEmitterConstants(shader, buffers);
        // Comes after SetEmitterConstants, which feeds the parameter table to the same shader;
        // where both write a semantic, the values worked out here stay.
        BindImageConstants(shader, source);
        BindEmissionBuffers(shader, buffers);
        m_pyramid.BindForEmission(shader);
        GpuMarker section("EmitImageParticles");
        DispatchEmission(context, shader, "EmitParticles");
    }
    // Reached whether or not the dispatch ran, so the counter and the saved matrix are handed back
    // each time.
    OC::GiveBack(counter);
    EndEmissionStep(context, savedWorld);
}

// The image is optional here but the flow is not: without a flow texture the method returns before
// it binds anything or touches the context.
void ParticleGPUImageEmitterNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* shader = GetActiveShader();
    if (!context || !buffers || !shader || !buffers->HasParticleBuffers()) return;
    ImageSource source = ResolveImageSource(context);
    // Takes the frame the movie already shows; moving it on is left to Emit through
    // ShowMovieFrame.
    if (source.m_texture == m_image && m_movie && m_movie->GetTexture())
        source.m_texture = dynamic_cast<D3D11::Texture*>(m_movie->GetTexture());
    m_imageTransform = source.m_texture ? source.m_transform : Core::Matrix44();
    D3D11::Texture* flow = ResolveFlowTexture(context);
    if (!flow || !OC::HasTechnique(shader, "GenerateAffectorVelocities")) return;

    SetEmitterConstants(shader, buffers);
    BindImageConstants(shader, source);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("OPTICALFLOWTEXTURE")) p->SetTexture(flow);
    // The optical flow of this platform does not report the interval it
    // was measured over, so its vectors are taken per step.
    const float motionScale[2] = {m_motionVectorScaleX.GetValue(), m_motionVectorScaleY.GetValue()};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("MOTIONVECTORSCALE")) p->SetFloat2(motionScale);
    OC::BindFloat(shader, "MOTIONAMOUNT", m_motionVectorEffect.GetValue());
    OC::BindFloat(shader, "TIMEDELTA", buffers->m_stepDelta);
    // Bound in this order so the writable view of the positions is cleared before the read view is
    // set, as Direct3D 11 does not allow both on one buffer at a time.
    const struct {
        const char* m_semantic;
        D3D11::StructuredBuffer* m_buffer;
    } bindings[] = {
        {"RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity},
        // Read only here: the emission's writable view of it goes.
        {"RWPOSITIONLIFEBUFFER", nullptr},
        {"POSITIONLIFEBUFFER", buffers->m_positionLife},
        {"RWVELOCITYTIMEBUFFER", buffers->m_velocityTime},
        {"RWPROPERTYBUFFER", buffers->m_property},
        {"RWCOLOURBUFFER", buffers->m_colour},
    };
    for (const auto& b : bindings) OC::Bind(shader, b.m_semantic, b.m_buffer);

    // No return lies between this swap and the one at the end, so the caller's matrix comes back
    // even when the technique cannot be set.
    const Core::Matrix44 savedWorld = SwapContextWorld(context, ImageWorld());
    if (shader->SetTechnique(shader->GetTechnique("GenerateAffectorVelocities"))) {
        DispatchOverParticles(context, shader, buffers->m_particleCount);
        // Frees the written buffers so that later passes can bind them for reading.
        UnbindUnorderedViews();
    }
    SwapContextWorld(context, savedWorld);
}

} // namespace Tessarine::Fwd
