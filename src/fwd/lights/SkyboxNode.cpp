/*
 * Keeps a cube map of the sky, filled from a picture and the node's children, shows it around the
 * camera and lights the scene with it. RenderChildren decides whether the cube is stale, borrows
 * cubes from the device's render target cache and queues the jobs. The pre-render job calls
 * RenderCubeMap, which fills the faces, draws the children over them, blurs if asked and builds
 * the mip levels; the lighting job calls ApplyEnvironmentMap. Both, and SkyCallback, which draws
 * the sky box, read m_cube later, so RenderChildren must have borrowed it first.
 */
#include "fwd/lights/SkyboxNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/EffectDraw.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderContextWorldScope.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_skyboxNodeListed = Scenegraph::ListParameterTable("SkyboxNode", kSkyboxNodeParameters);

} // namespace

namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kSkyboxSource = "Fwd\\SkyboxNode";
constexpr float kSkyboxPi = 3.14159265358979f;
// Shared by the cubes, the blurred source picture and the copies in BuildMips. The copies are made
// with CopySubresourceRegion, which needs compatible formats on both sides, so they must change
// together.
constexpr Gpu::Format kCubeFormat = Gpu::FORMAT_R16G16B16A16_FLOAT;

// One effect for all nodes of this class, taken with TakeShared in AcquireShared and given back
// with ReleaseShared in the destructor.
BaseShader* g_skyboxEffect = nullptr;

// Null without a device. What the cache hands out is only lent, so each texture or buffer got from
// it needs a matching unlock.
D3D11::RenderTargetCache* SkyboxCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// A semantic the effect does not have is skipped, so an effect set in place of the built-in one
// need not declare them all. A null cube clears the slot.
void SetSkyboxArray(BaseShader* effect, const char* semantic, D3D11::TextureArray* cube)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTextureArray(cube);
}

void SetSkyboxFloat2(BaseShader* effect, const char* semantic, float x, float y)
{
    const float values[2] = {x, y};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat2(values);
}

// One triangle over each of the six slices of the target, drawn with the
// technique (its geometry stage picks the slice).
void DrawSkyboxFaces(D3D11::RenderDevice* device, BaseShader* effect, const char* technique,
                     D3D11::RenderTarget* faces)
{
    // A failed push returns before the pop, which keeps the device's stack of targets balanced.
    if (!device->PushRenderTargets(&faces, 1, nullptr, false)) return;
    D3D11::DrawTechnique(kSkyboxSource, effect, technique, nullptr, 0, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, 3, 6);
    device->PopRenderTargets();
}

// A null buffer unbinds the slot. ApplyEnvironmentMap relies on this to free a buffer from writing
// before it is bound for reading.
void SetSkyboxBuffer(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer, bool write)
{
    D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic);
    if (!p) return;
    if (write)
        p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
    else
        p->SetShaderResourceView(buffer ? buffer->GetShaderResourceView() : nullptr);
}

// Binds the source picture and says whether it holds one channel: the
// decoders keep a grey picture in one, which reads as red alone unless the
// fill takes it as grey.
void SetSkyboxSource(BaseShader* effect, D3D11::Texture* source)
{
    // Without a source the format is unknown, so the grey flag is sent as 0 and does not keep the
    // value of an earlier picture.
    const Gpu::Format format = source ? source->GetFormat() : Gpu::FORMAT_UNKNOWN;
    effect->SetTexture("DUALPARABOLOIDMAP", source);
    effect->SetInt("SKYBOXSOURCEGREY", format == Gpu::FORMAT_R8_UNORM || format == Gpu::FORMAT_R16_UNORM);
}

} // namespace

void SkyboxRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    // The job is reference counted and may outlive its node; the node's destructor clears m_node,
    // and the job then does nothing.
    if (m_node) m_node->RenderCubeMap(context, manager);
}

void SkyboxEnvmapRenderJob::EvaluateLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    // Guarded like the cube job: m_node is null once the node has gone.
    if (m_node) m_node->ApplyEnvironmentMap(context, manager, layer);
}

SkyboxNode::SkyboxNode()
{
    Scenegraph::DeclareParameters(*this, kSkyboxNodeParameters);
    m_job = new SkyboxRenderJob(this);
    m_envmapJob = new SkyboxEnvmapRenderJob(this);
    // The layer the children draw into: only the cube job draws it.
    m_layer.m_ownerNode = this;
    m_layer.m_ownDepthBuffer = true;
    m_layer.m_enabled = false;
    m_layer.m_halfResolution = false;
    m_layer.m_alpha = 0.0f;
    // May get nothing if there is no device yet; RenderChildren calls it again each frame it
    // draws, so the effect and the geometry can arrive later.
    AcquireShared();
}

SkyboxNode::~SkyboxNode()
{
    // The back pointer is cleared before the reference is dropped. Another holder of the job could
    // otherwise run it against a destroyed node.
    if (m_job) {
        m_job->m_node = nullptr;
        m_job->Release();
        m_job = nullptr;
    }
    if (m_envmapJob) {
        m_envmapJob->m_node = nullptr;
        m_envmapJob->Release();
        m_envmapJob = nullptr;
    }
    if (m_envmapArguments) m_envmapArguments->Release();
    m_envmapArguments = nullptr;
    // All borrowed textures go back to the cache here; the node does not own them and must not
    // release them itself.
    ReturnCube(m_previousCube);
    ReturnCube(m_cube);
    ReturnCube(m_rightCube);
    ReturnPreBlurred();
    SetShader(nullptr);
    ReleaseShared(m_classEffect, g_skyboxEffect);
    if (m_skyGeometry) m_skyGeometry->Release();
    m_skyGeometry = nullptr;
}

bool SkyboxNode::AcquireShared()
{
    // Without a device nothing can be made, so the answer is only whether both pieces exist from
    // before. With one, each piece is made only while it is missing, which makes repeated calls
    // cheap.
    if (!D3D11::RenderDevice::GetGpuDevice()) return m_classEffect && m_skyGeometry;
    if (!m_classEffect)
        m_classEffect = TakeShared(g_skyboxEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    if (!m_skyGeometry) m_skyGeometry = CreateBoxGeometry(false, false, 1.0f, false, 1.0f, 1.0f);
    return m_classEffect && m_skyGeometry;
}

void SkyboxNode::SetShader(BaseShader* shader)
{
    // The new shader gains its reference before the old one loses its own, so setting the shader
    // already in place cannot destroy it in between.
    if (shader) shader->AddRef();
    if (m_shader) m_shader->Release();
    m_shader = shader;
}

int32_t SkyboxNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_skyboxImage);
    // The result counts this node's one input plus those the base class appends after it.
    return 1 + Node::GetNodeInputs(out);
}

Core::Matrix44 SkyboxNode::GetCubeFaceRotation(int32_t face)
{
    // Faces follow the Direct3D cube order +x, -x, +y, -y, +z, -z. Face 4 looks along +z and needs
    // no turn, so it takes the default branch and returns the matrix as constructed; face 0 is a
    // quarter turn about y from there, face 5 a half turn.
    Core::Matrix44 r;
    switch (face) {
    case 0: r.SetRotationY(kSkyboxPi * 0.5f); break;
    case 1: r.SetRotationY(-kSkyboxPi * 0.5f); break;
    case 2: r.SetRotationX(-kSkyboxPi * 0.5f); break;
    case 3: r.SetRotationX(kSkyboxPi * 0.5f); break;
    case 5: r.SetRotationY(kSkyboxPi); break;
    default: break;
    }
    return r;
}

D3D11::TextureArray* SkyboxNode::BorrowCube(uint32_t mipLevels)
{
    // The caller must hand the cube back through ReturnCube. Null means no cache, or a size
    // refused earlier, so callers have to check.
    D3D11::RenderTargetCache* cache = SkyboxCache();
    if (!cache || m_cubeRefused) return nullptr;
    // Six slices, one per face, that can be both drawn into and sampled. The resolution is read at
    // the time of the call, so a cube already held keeps its old size until it is replaced.
    D3D11::TextureArray* cube =
        cache->GetTextureArray(m_resolution, m_resolution, 6, kCubeFormat, kCubeFormat, false, mipLevels, false, 0,
                               Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE);
    if (!cube) {
        // Refused once for this size: the sky keeps no cube until the
        // resolution changes.
        m_cubeRefused = true;
        TESS_LOG(Core::LogLevel::Warning, kSkyboxSource, "cube") << "Skybox: no " << m_resolution << " x " << m_resolution
                                           << " cube map could be made; the sky box draws nothing";
    }
    return cube;
}

void SkyboxNode::ReturnCube(D3D11::TextureArray*& cube)
{
    // The caller's pointer is cleared through the reference, so a second call does nothing and no
    // cube is unlocked twice. If the cache has already gone, the pointer is simply dropped.
    if (!cube) return;
    if (D3D11::RenderTargetCache* cache = SkyboxCache()) cache->UnlockTextureArray(cube);
    cube = nullptr;
}

void SkyboxNode::ReturnPreBlurred()
{
    // Also used when the blur is turned off or the resolution changes, so having no picture to
    // return is a normal case.
    if (!m_preBlurred) return;
    if (D3D11::RenderTargetCache* cache = SkyboxCache()) cache->UnlockRenderTarget(m_preBlurred);
    m_preBlurred = nullptr;
}

void SkyboxNode::ReleaseFrameResources()
{
    ReturnCube(m_previousCube);
    ReturnCube(m_cube);
    ReturnCube(m_rightCube);
    ReturnPreBlurred();
    m_layer.ReleaseTargets();
    // With the cube gone the next frame has to fill a new one. Forgetting the source too avoids
    // comparing against the address of a texture that may no longer exist.
    m_lastSourceImage = nullptr;
    Node::ReleaseFrameResources();
}

void SkyboxNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* baseContext,
                                Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    AcquireShared();

    // 1. What changed since the cube was made.
    const float preBlur = m_preBlurAmount.GetValue();
    const float fillBrightness = m_fillBrightness.GetValue();
    // Compared with the value recorded at the last change, not with last frame's. A slow fade
    // therefore adds up until it passes the threshold, instead of being missed as many tiny steps.
    const bool preBlurChanged = std::fabs(m_lastPreBlurAmount - preBlur) > kChangeThreshold;
    const bool fillChanged = std::fabs(m_lastFillBrightness - fillBrightness) > kChangeThreshold;
    D3D11::Texture* source = m_skyboxImage.GetTextureAndTransform(context, nullptr);
    bool inputChanged = false;
    // A linked image counts as changed on every frame, since its content may change behind the
    // same texture pointer. The exception is an enabled video node that still gives last frame's
    // texture: it can tell whether it processed a new picture, so the cube is remade only then.
    if (m_skyboxImage.GetNumLinks() > 0) {
        inputChanged = true;
        Scenegraph::BaseNode* first = m_skyboxImage.GetNode(0);
        if (first && first->m_enabled && first->IsKindOf(VideoProcessingBaseNode::kPrime) &&
            source == m_lastSourceImage) {
            auto* video = static_cast<VideoProcessingBaseNode*>(first);
            inputChanged = video->m_processed != 0 && video->GetOutputTexture() != nullptr;
        }
    }
    // The node's own texture stands in when the link gives none. This comes after the video test,
    // which must see the linked texture itself.
    if (!source) source = m_sourceTexture;

    // 2. A new cube when anything changed (or always when dynamic).
    if (m_dynamic || inputChanged || source != m_lastSourceImage || preBlurChanged || fillChanged) {
        // The older cube goes back before its pointer is overwritten, or it would stay locked in
        // the cache. Clearing m_cube then does two things below: it sets m_mustFill and it makes
        // BorrowCube run again.
        ReturnCube(m_previousCube);
        m_previousCube = m_cube;
        m_cube = nullptr;
        ReturnCube(m_rightCube);
    }
    m_lastSourceImage = source;
    // Kept for FillFaces, which runs later from the cube job and has no access to this local.
    m_fillSource = source;

    // 3. The fill brightness the new cube is made with.
    m_mustFill = m_dynamic || !m_cube;
    if (fillChanged) m_lastFillBrightness = fillBrightness;

    // 4. The pre-blurred copy of the texture source.
    if (preBlur < 0.00001f)
        ReturnPreBlurred();
    else if (!m_preBlurred || preBlurChanged)
        BlurSourceImage(context);

    // The sky element added below takes its transform from the context, so the node's world matrix
    // has to be in place first.
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();

    // 6. The own layer, the cube job, and the cubes it renders into.
    if (m_layer.m_usageRefCount == 0) manager->AddRenderLayer(&m_layer);
    m_layer.m_width = m_layer.m_height = m_resolution;
    // m_mustFill was worked out before the borrow below. Tested afterwards, m_cube would no longer
    // be null and a newly borrowed cube would stay unfilled.
    if (m_mustFill) manager->AddPreRenderOperation(m_job);
    // Queued whether or not the cube is remade: a kept cube still has to light each frame.
    if (m_applyAsEnvironmentMap) manager->AddLightingJob(m_envmapJob);
    // Both cubes must be held before the queued job runs, because RenderCubeMap skips an eye
    // without one. A refused size leaves m_cube null, and the sky element is then not added
    // either.
    if (!m_cube) m_cube = BorrowCube(kMipLevels);
    if (!m_rightCube && m_stereoscopic) m_rightCube = BorrowCube(kMipLevels);

    // 8. The sky around the camera, in the current layer.
    BaseShader* effect = CurrentEffect();
    if (m_renderSky && effect && m_skyGeometry && m_cube) {
        // The sky is its own light: its material record is unlit, so the
        // deferred composition shows its colour as it is.
        const int32_t savedLit = context->m_materialState.m_lit;
        // The element is added while the flag is off and the old value is put back at once, so
        // elements added later, the children's included, keep their own lighting.
        context->m_materialState.m_lit = 0;
        EffectRenderElement* element = manager->AddEffectRenderElement(context, m_skyGeometry, effect);
        context->m_materialState.m_lit = savedLit;
        if (element) {
            element->m_lit = false;
            element->m_castsShadows = false;
            // The box is drawn around the camera, so its place in the world says nothing about
            // whether it is visible.
            element->m_frustumCull = false;
            element->m_blended = false;
            element->m_depthSorted = false;
            element->m_node = this;
            element->m_sortPriority = 10000.0f;
            // The forward technique also serves the passes that take every
            // element.
            element->m_techniqueName = m_stereoscopic ? "RenderStereoSkybox" : "RenderSkybox";
            // Pass -5 gets the G-buffer technique and pass 0 the forward one. SkyCallback makes
            // the same choice by name, so a renamed technique has to change in both places.
            element->AddPassOverride(0, effect->GetTechnique(element->m_techniqueName.c_str()));
            element->AddPassOverride(
                -5, effect->GetTechnique(m_stereoscopic ? "RenderStereoSkyboxGBuffer" : "RenderSkyboxGBuffer"));
            element->m_callback = &SkyCallback;
            element->m_callbackUser = this;
        }
    }

    // 9 to 11. A sky made of scene nodes: while the cube is made again,
    // the children draw into the own layer in the sky's space (identity
    // world), and the cube job draws them into the faces. They are not
    // drawn into the scene.
    if (!m_mustFill) return;
    // The layer and its id are saved as a pair and restored after the children have been walked;
    // otherwise whatever is drawn next would land in the cube's layer.
    RenderLayer* const previousLayer = context->m_currentRenderLayer;
    const int32_t previousLayerId = context->m_layerId;
    context->m_currentRenderLayer = &m_layer;
    context->m_layerId = m_layer.m_layerId;
    const Core::Matrix44 world = m_worldMatrix;
    // The node's own matrix is replaced as well as the context's, so that children placed relative
    // to this node also come out in the sky's space. Moving or turning the node then does not
    // change what is baked into the faces.
    m_worldMatrix.SetIdentity();
    context->m_world.SetIdentity();
    context->UpdateWorldMatrices();
    Node::RenderChildren(parent, context, manager);
    m_worldMatrix = world;
    context->m_currentRenderLayer = previousLayer;
    context->m_layerId = previousLayer ? previousLayerId : 0;
}

void SkyboxNode::DrawChildrenIntoFaces(RenderContext* context, RenderManager* manager, D3D11::TextureArray* faces)
{
    // Draws what RenderChildren collected in m_layer over the filled faces. It must therefore run
    // after FillFaces, which clears them.
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = SkyboxCache();
    if (!context || !manager || !faces || !device || !cache || GetNumChildren() == 0) return;
    const int32_t size = int32_t(faces->GetDesc().Width);
    // One depth buffer of the face size serves all six faces in turn, which is why it is cleared
    // inside the loop.
    D3D11::DepthStencil* depth = cache->GetDepthStencil(size, size, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    if (!depth) return;
    // Seen from the sky's centre along its own axes, every element of the
    // layer as in a forward frame; no camera, so no camera test drops one.
    RenderContextMatrixScope matrices(context);
    RenderLayer* const layer = context->m_currentRenderLayer;
    const int32_t layerId = context->m_layerId;
    context->m_camera = nullptr;
    context->m_activeViewState.m_viewCount = 0;
    context->m_currentRenderLayer = &m_layer;
    context->m_layerId = m_layer.m_layerId;
    // A 90 degree field of view with aspect 1 covers one cube face exactly: tan(45 degrees) is 1,
    // so the view's edges meet those of the neighbouring faces without gap or overlap.
    context->m_projection.SetPerspectiveFovLH(float(M_PI) * 0.5f, 1.0f, kFaceNear, kFaceFar);
    for (uint32_t face = 0; face < 6; ++face) {
        D3D11::RenderTarget* target = faces->GetSliceRenderTarget(face);
        if (!target) continue;
        depth->Clear(1.0f);
        if (!device->PushRenderTargets(&target, 1, depth, false)) continue;
        // The face rotation says how the viewer is turned; the view matrix goes the other way,
        // from sky space to the viewer, hence the inverse.
        context->m_view = Core::MatrixInverse(nullptr, GetCubeFaceRotation(int32_t(face)));
        context->UpdateViewMatrices();
        manager->RenderDrawcallsForRenderPass(context, 0);
        manager->RenderDrawcallsForRenderPass(context, 1);
        device->PopRenderTargets();
    }
    // The layer and its id are put back by hand, then the depth buffer returns to the cache. The
    // early returns above come before either has been changed or borrowed.
    context->m_currentRenderLayer = layer;
    context->m_layerId = layerId;
    cache->UnlockCacheEntry(cache->GetDepthStencilList(), depth);
}

bool SkyboxNode::SkyCallback(void* user, EffectRenderElement* element, RenderContext* context,
                             RenderManager* manager, int32_t passType, BaseShader* effect)
{
    auto* node = static_cast<SkyboxNode*>(user);
    // m_cube is tested again because the draw happens after RenderChildren, and
    // ReleaseFrameResources can have returned the cube since.
    if (!node || !effect || !node->m_cube || !element || !element->m_geometry || !context) return false;
    const bool stereo = node->m_stereoscopic != 0;
    const char* name = passType == -5 ? (stereo ? "RenderStereoSkyboxGBuffer" : "RenderSkyboxGBuffer")
                                      : (stereo ? "RenderStereoSkybox" : "RenderSkybox");
    D3D11::ShaderTechnique* technique = effect->GetTechnique(name);
    if (!technique || !effect->SetTechnique(technique)) return false;
    SetSkyboxArray(effect, "SKYBOXCUBEMAP", node->m_cube);
    // Without a right cube both eyes see the left one, so the stereo technique still has a valid
    // texture to read.
    SetSkyboxArray(effect, "SKYBOXRIGHTCUBEMAP", node->m_rightCube ? node->m_rightCube : node->m_cube);
    // Sent by hand: the sky's brightness goes to two effects under two names
    // (this one's and the lighting's "BRIGHTNESS"), where a row feeds one.
    effect->SetFloat("SKYBOXBRIGHTNESS", node->m_brightness.GetValue());
    effect->SetFloat("SKYBOXSIZE", node->m_size.GetValue());
    // The box has vertex streams only: it draws through its input layout.
    if (manager) manager->BindDrawStates(effect, *context);
    const_cast<BaseGeometry*>(element->m_geometry)->Render(context, effect);
    return false;
}

void SkyboxNode::BlurSourceImage(RenderContext*)
{
    // Only the texture source is pre-blurred. The amount is recorded either
    // way, so a linked image with a blur amount does not count as a change
    // on every frame.
    m_lastPreBlurAmount = m_preBlurAmount.GetValue();
    D3D11::RenderTargetCache* cache = SkyboxCache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    BaseShader* effect = CurrentEffect();
    if (!m_sourceTexture || !cache || !device || !effect) return;
    // Twice the face resolution on each side: with faces of 512 the blurred picture is 1024 x
    // 1024. A picture left from another resolution fails the width test below and is exchanged.
    const int32_t size = 2 * m_resolution;
    if (m_preBlurred && int32_t(m_preBlurred->GetWidth()) != size) ReturnPreBlurred();
    if (!m_preBlurred) m_preBlurred = cache->GetRenderTarget(size, size, kCubeFormat, 1);
    if (!m_preBlurred) return;
    if (!device->PushRenderTargets(&m_preBlurred, 1, nullptr, false)) return;
    SetSkyboxSource(effect, m_sourceTexture);
    effect->SetFloat("BLURAMOUNT", m_lastPreBlurAmount);
    effect->DrawFullScreen("BlurDualParabaloid");
    device->PopRenderTargets();
}

void SkyboxNode::FillFaces(RenderContext* context, D3D11::TextureArray* target, int32_t eye)
{
    BaseShader* effect = CurrentEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // The view of level 0 alone is preferred, so the fill touches only the top level; the target's
    // general view is the fallback when there is no such view.
    D3D11::RenderTarget* faces = target ? target->GetLevelRenderTarget(0) : nullptr;
    if (!faces && target) faces = target->GetRenderTarget();
    if (!effect || !device || !faces) return;
    const float* clear = context->m_backgroundColour;
    // Cleared before the source is checked. With no picture, no brightness or an unknown mapping
    // the faces hold the background colour, and the children are drawn over that.
    faces->Clear(clear[0], clear[1], clear[2], clear[3]);
    D3D11::Texture* source = m_preBlurred ? m_preBlurred->GetTexture() : m_fillSource;
    // Indexed by m_sourceMapping, which is checked against 0 to 2 below; a new mapping needs an
    // entry here and a wider check.
    static const char* const kFillTechniques[3] = {"FillSkyboxDualParabaloid", "FillSkyboxSpherical",
                                                   "FillSkyboxEquirectangular"};
    const float brightness = m_fillBrightness.GetValue();
    if (!source || brightness <= 0.00001f || m_sourceMapping < 0 || m_sourceMapping > 2) return;
    Core::Matrix44 uvTransform;
    uvTransform.SetScale(m_sourceScaleX.GetValue(), m_sourceScaleY.GetValue(), 1.0f);
    SetSkyboxSource(effect, source);
    effect->SetFloat("DUALPARABOLOIDBRIGHTNESS", brightness);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SKYBOXUVTRANSFORM")) p->SetMatrix(uvTransform);
    // In stereo one picture holds both eyes, stacked along v. Both use a v scale of 0.5; eye 0
    // starts at 0 and covers 0 to 0.5, eye 1 starts at 0.5 and covers 0.5 to 1. In mono the whole
    // picture is used.
    SetSkyboxFloat2(effect, "SKYBOXUVOFFSET", 0.0f, eye == 1 ? 0.5f : 0.0f);
    SetSkyboxFloat2(effect, "SKYBOXUVSCALE", 1.0f, m_stereoscopic ? 0.5f : 1.0f);
    DrawSkyboxFaces(device, effect, kFillTechniques[m_sourceMapping], faces);
}

void SkyboxNode::BlurFaces(RenderContext*, D3D11::TextureArray* source, D3D11::TextureArray* target)
{
    BaseShader* effect = CurrentEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // Source and target must be different cubes, as one is sampled while the other is drawn into.
    // RenderCubeMap passes a borrowed cube as the source.
    D3D11::RenderTarget* faces = target->GetLevelRenderTarget(0);
    if (!effect || !device || !faces) return;
    GpuMarker section("VariableBlurSkyboxCubemap");
    SetSkyboxArray(effect, "SKYBOXCUBEMAP", source);
    effect->SetFloat("BLURAMOUNT", m_blurAmount.GetValue());
    DrawSkyboxFaces(device, effect, "VariableBlurCubemap", faces);
}

void SkyboxNode::BuildMips(RenderContext*, D3D11::TextureArray* cube)
{
    BaseShader* effect = CurrentEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = SkyboxCache();
    Gpu::Context* gpu = device ? device->GetContext() : nullptr;
    if (!effect || !gpu || !cache || !effect->GetTechnique("BlurCubemap")) return;
    GpuMarker section("BlurSkyboxCubemap");
    const uint32_t levels = cube->GetDesc().MipLevels;
    // Each level is made from the one before it, so the order matters and level 0 must be complete
    // on entry. A failure stops the loop, as later levels would have nothing valid to read.
    for (uint32_t level = 1; level < levels; ++level) {
        D3D11::RenderTarget* faces = cube->GetLevelRenderTarget(level);
        if (!faces) return;
        // The level above is read from a copy: a texture cannot be read
        // and drawn into at once.
        const int32_t above = std::max(1, m_resolution >> (level - 1));
        D3D11::TextureArray* copy =
            cache->GetTextureArray(above, above, 6, kCubeFormat, kCubeFormat, false, 1, false, 0,
                                   Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE);
        if (!copy) return;
        // A subresource index is the mip level plus the slice times the number of levels. With 9
        // levels, level 3 reads mip 2, and face 2 is then 2 + 2 * 9 = 20. The copy has a single
        // level, so there the index is just the face.
        for (uint32_t face = 0; face < 6; ++face)
            gpu->CopySubresourceRegion(copy->GetTexture(), face, 0, 0, 0, cube->GetTexture(),
                                       level - 1 + face * levels, nullptr);
        SetSkyboxArray(effect, "SKYBOXCUBEMAP", copy);
        DrawSkyboxFaces(device, effect, "BlurCubemap", faces);
        // Unbound before it goes back, because the cache may lend the same texture out next as a
        // target to draw into.
        SetSkyboxArray(effect, "SKYBOXCUBEMAP", nullptr);
        cache->UnlockTextureArray(copy);
    }
}

void SkyboxNode::ApplyEnvironmentMap(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    BaseShader* effect = CurrentEffect();
    DeferredRenderer* renderer = manager ? manager->GetDeferredRenderer() : nullptr;
    DeferredLayerTiles* tiles = renderer && layer ? renderer->GetLayerTiles(layer) : nullptr;
    D3D11::RenderTargetCache* cache = SkyboxCache();
    // Everything the two dispatches bind is checked up front, so the pass either has all its
    // inputs or leaves the lighting untouched.
    if (!effect || !m_cube || !context || !cache || !tiles || !tiles->m_tileInfo || !tiles->m_tileCount ||
        !tiles->m_pixelSampleInfo || !tiles->m_sampleSurfaces || !tiles->m_lighting || !tiles->m_tileDispatch)
        return;
    if (!effect->GetTechnique("AnalyseTiles") || !effect->GetTechnique("ApplyEnvmap")) return;
    // Made on first use and kept until the destructor. If creation fails the object is dropped
    // again, so a half-made one is not used and the next call tries anew.
    if (!m_envmapArguments) {
        m_envmapArguments = new D3D11::DrawIndirectArgumentBuffer();
        if (!m_envmapArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) {
            m_envmapArguments->Release();
            m_envmapArguments = nullptr;
            return;
        }
    }
    GpuMarker section("SkyboxEnvironmentMap");
    SetSkyboxBuffer(effect, "DEFERREDTILEINFOBUFFER", tiles->m_tileInfo, false);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DEFERREDTILEINFOCOUNTBUFFER"))
        p->SetShaderResourceView(tiles->m_tileCount->GetShaderResourceView());
    SetSkyboxBuffer(effect, "PIXELSAMPLEINFOBUFFER", tiles->m_pixelSampleInfo, false);
    SetSkyboxBuffer(effect, "SAMPLESURFACEBUFFER", tiles->m_sampleSurfaces, false);
    SetSkyboxBuffer(effect, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer(), false);
    SetSkyboxArray(effect, "SKYBOXCUBEMAP", m_cube);
    effect->SetInt("USEBAKEDSHADOWMAPWITHENVMAP", m_useBakedShadowsWithEnvmap);
    effect->SetFloat("BRIGHTNESS", m_brightness.GetValue());

    // The tiles that need the light, then one group of 8 x 8 per such tile.
    D3D11::StructuredBuffer* active = cache->GetStructuredBuffer(std::max(tiles->TileCount(), 1u), 4, true, true);
    if (!active) return;
    // The buffer comes from the cache and may carry a count from earlier use; AnalyseTiles has to
    // start from zero or old entries would be counted as active tiles.
    active->ResetCounter();
    SetSkyboxBuffer(effect, "RWACTIVETILEBUFFER", active, true);
    if (effect->SetTechnique(effect->GetTechnique("AnalyseTiles")))
        effect->DispatchAllPassesIndirect(*context, tiles->m_tileDispatch.Get());
    // Direct3D 11 does not let a buffer be bound for writing and reading at once, so the write
    // binding is removed before ApplyEnvmap reads the same buffer.
    SetSkyboxBuffer(effect, "RWACTIVETILEBUFFER", nullptr, true);
    // Takes the number of tiles appended by the first dispatch into the arguments of the second,
    // so the GPU sizes its own work. It has to follow AnalyseTiles.
    if (m_envmapArguments->UpdateCountBuffer(active)) {
        SetSkyboxBuffer(effect, "ACTIVETILEBUFFER", active, false);
        SetSkyboxBuffer(effect, "RWLIGHTINGMSAABUFFER", tiles->m_lighting, true);
        if (effect->SetTechnique(effect->GetTechnique("ApplyEnvmap")))
            effect->DispatchAllPassesIndirect(*context, m_envmapArguments);
        // Frees the lighting buffer for the passes that read it next, and the tile list before it
        // returns to the cache.
        SetSkyboxBuffer(effect, "RWLIGHTINGMSAABUFFER", nullptr, true);
        SetSkyboxBuffer(effect, "ACTIVETILEBUFFER", nullptr, false);
    }
    cache->UnlockCacheEntry(cache->GetStructuredBufferList(), active);
}

void SkyboxNode::RenderCubeMap(RenderContext* context, RenderManager* manager)
{
    // When a frame is accumulated from several sub-frames, only the first makes the cube; the
    // others reuse it.
    if (!context || context->m_accumulatedSubFrames != 0) return;
    D3D11::RenderTargetCache* cache = SkyboxCache();
    if (!CurrentEffect() || !cache) return;
    for (int32_t eye = 0; eye < (m_stereoscopic ? 2 : 1); ++eye) {
        D3D11::TextureArray* cube = eye == 0 ? m_cube : m_rightCube;
        if (!cube) continue;
        const bool blurred = m_blurAmount.GetValue() > kChangeThreshold;
        // With a blur the faces are first made in a borrowed cube of one level, then blurred into
        // the real one. Without it they are drawn straight into the real cube, which saves a pass
        // and a texture.
        D3D11::TextureArray* faces = blurred ? BorrowCube(1) : cube;
        if (!faces) continue;
        FillFaces(context, faces, eye);
        DrawChildrenIntoFaces(context, manager, faces);
        if (blurred) {
            BlurFaces(context, faces, cube);
            // Only the borrowed cube goes back here; this clears the local pointer and leaves
            // m_cube and m_rightCube in place.
            ReturnCube(faces);
        }
        // Last, because the lower levels are derived from the finished level 0, with children and
        // blur already in it.
        BuildMips(context, cube);
    }
    ++m_cubeRenders;
}

} // namespace Tessarine::Fwd
