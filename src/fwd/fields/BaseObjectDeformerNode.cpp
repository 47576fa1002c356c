/*
 * Runs one compute or pixel technique over mesh vertices, particles, a 2D texture or a volume,
 * with falloff, blend and animation settings shared by the four paths. Each Run method checks its
 * inputs and settings first, picks an effect through EffectInUse, calls BindParameters, binds its
 * own resources and then dispatches or draws. A false result means that the operation did not run.
 * Update must have advanced the animation time beforehand, because binding only reads it. The
 * full-screen quad is shared between nodes through a file-level pointer.
 */
#include "fwd/fields/BaseObjectDeformerNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/postfxbase/NoisePostProcess.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/shading/FractalNoiseShadingNode.h"
#include "fwd/shading/MappingEffectBinding.h"
#include "platform/gpu/Context.h"

#include "core/system/LogMessage.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// The initialiser is there for its side effect: the table is listed during static initialisation,
// and the bool itself is never read here.
[[maybe_unused]] const bool g_baseObjectDeformerParametersListed =
        Scenegraph::ListParameterTable("BaseObjectDeformerNode", kBaseObjectDeformerNodeParameters);

namespace OC = ObjectCompute;

constexpr const char* kSource = "Deformers\\BaseObjectDeformerNode";

// The full-screen quad every deformer's 2D and volume passes draw.
BaseGeometry* g_deformerScreenQuad = nullptr;

// A null effect or a semantic the shader does not declare is skipped quietly, so a technique may
// leave out matrices it has no use for.
void DeformerSetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& matrix)
{
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetMatrix(matrix);
}

} // namespace

BaseObjectDeformerNode::BaseObjectDeformerNode()
{
    Scenegraph::NameParameters(*this, kBaseObjectDeformerNodeParameters);
}

// Pairs with the TakeShared call in GetScreenGeometry. It also runs for a node that never drew and
// so still holds no quad.
BaseObjectDeformerNode::~BaseObjectDeformerNode() { ReleaseShared(m_screenGeometry, g_deformerScreenQuad); }

int32_t BaseObjectDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_falloffNode);
    // The 1 stands for the single input pushed above, so it has to grow with each further PushBack
    // here.
    return 1 + Scenegraph::Node::GetNodeInputs(out);
}

void BaseObjectDeformerNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                    Scenegraph::BaseRenderManager* manager)
{
    Scenegraph::Node::Update(parent, context, manager);
    AdvanceTime(context);
}

void BaseObjectDeformerNode::AdvanceTime(const Scenegraph::RenderContext* context)
{
    if (!context) return;
    const double rate = double(m_animationRate.GetValue());
    // In this mode the time depends on the frame time alone: rate 2 at time 3 gives 6, whichever
    // frames came before. The reset setting is not looked at, and m_previousReset keeps its old
    // value.
    if (m_updateTimeMode == kLockedToTimecode) {
        m_animationTime = rate * double(context->m_time);
        return;
    }
    // Otherwise time accumulates, so a changed rate affects only the steps that follow: rate 2
    // with a delta of 0.5 adds 1 to whatever was reached.
    m_animationTime += rate * double(context->m_deltaTime);
    const float reset = m_resetTime.GetValue();
    // Resets on the rising edge only. Going from 0.2 to 0.7 zeroes the time once, and staying at
    // 0.7 lets it run on until the value has dropped below 0.5 and risen again. The test comes
    // after the step, so the frame of the reset ends at exactly zero.
    if (reset >= 0.5f && m_previousReset < 0.5f) m_animationTime = 0.0;
    m_previousReset = reset;
}

// Gate for the Run methods: the first envelope with a NaN or infinite value stops the operation
// before anything is bound.
bool BaseObjectDeformerNode::HasUsableSettings()
{
    Scenegraph::EnvelopeList envelopes;
    GetEnvelopes(envelopes);
    const Scenegraph::Envelope* bad = nullptr;
    for (uint32_t i = 0; i < envelopes.GetCount() && !bad; ++i)
        if (envelopes[i] && !std::isfinite(envelopes[i]->GetValue())) bad = envelopes[i];
    // The accumulated time can be bad while each envelope is fine, since one NaN step stays in the
    // sum until a reset or the locked mode overwrites it. The animation rate is then the setting
    // named in the warning.
    if (!bad) bad = std::isfinite(m_animationTime) ? nullptr : &m_animationRate;
    if (!bad) {
        m_reportedBadSetting = false;
        return true;
    }
    // Warns once per bad spell rather than on each call. The flag is cleared above as soon as all
    // values are finite, so a later failure is reported again.
    if (!m_reportedBadSetting)
        TESS_LOG(Core::LogLevel::Warning, kSource, "isfinite(value)")
            << "Warning: the deformer \"" << GetName() << "\" has \"" << bad->GetName()
            << "\" at a value that is not a number: it leaves the points as they are.";
    m_reportedBadSetting = true;
    return false;
}

void BaseObjectDeformerNode::SetEffect(BaseShader* effect)
{
    m_effect = Core::Ref<BaseShader>::Share(effect);
}

void BaseObjectDeformerNode::UseClassEffect(BaseShader*& shared, const char* effectName)
{
    // Without this call AcquireDefaultEffect yields null, and the Run methods return false unless
    // SetEffect supplied an effect.
    m_classEffect = std::make_unique<ClassEffectHolder>(shared, effectName);
}

BaseShader* BaseObjectDeformerNode::AcquireDefaultEffect()
{
    return m_classEffect ? m_classEffect->Acquire() : nullptr;
}

BaseShader* BaseObjectDeformerNode::EffectInUse()
{
    // An effect given through SetEffect wins, and the class default is then not even acquired.
    if (m_effect) return m_effect.Get();
    return AcquireDefaultEffect();
}

Core::Matrix44 BaseObjectDeformerNode::GetFalloffCentre(const RenderContext* context) const
{
    Core::Matrix44 centre = m_worldMatrix;
    // The last linked node that is in range wins; with three links and the third out of range, the
    // second gives the centre. With no usable link the deformer's own world matrix stands. A null
    // context skips the range test.
    for (uint32_t i = 0; i < m_falloffNode.GetNumLinks(); ++i) {
        const Scenegraph::BaseNode* linked = m_falloffNode.GetNode(i);
        if (linked && (!context || linked->IsInRangeAt(context->m_time))) centre = linked->m_worldMatrix;
    }
    return centre;
}

// Keeps the outer range at least kMinimumFalloffSpan beyond the inner one: inner 10 with range 4
// gives 10 plus the span, while inner 10 with a range well above that is left alone.
float BaseObjectDeformerNode::GetEffectiveFalloffRange() const
{
    const float inner = m_falloffInnerRange.GetValue();
    const float range = m_falloffRange.GetValue();
    // fmax drops a NaN range in favour of the inner range plus the span.
    return std::fmax(range, inner + kMinimumFalloffSpan);
}

float BaseObjectDeformerNode::GetEffectivePower() const
{
    // Raises zero and negative powers to the minimum, and fmax also turns a NaN into it.
    return std::fmax(m_falloffCurvePower.GetValue(), kMinimumFalloffPower);
}

Core::Matrix44 BaseObjectDeformerNode::GetDeformerSpaceTransform() const
{
    return m_transformSpace == 1 ? m_worldMatrix : m_localMatrix;
}

void BaseObjectDeformerNode::BindCommonParameters(RenderContext* context, BaseShader* effect)
{
    if (!effect || !context) return;
    const Core::Matrix44 centre = GetFalloffCentre(context);
    // Takes a point through the parent's matrix and then into the space of the falloff centre,
    // where the centre itself is the origin.
    DeformerSetMatrix(effect, "FALLOFFTRANSFORM", m_parentMatrix * Core::MatrixInverse(nullptr, centre));
    effect->SetInt("FALLOFFENABLED", m_falloffEnabled);
    effect->SetFloat("FALLOFFINNERRANGE", m_falloffInnerRange.GetValue());
    // One clamped value goes out under two semantics, so shaders that declare either name see the
    // same range.
    const float range = GetEffectiveFalloffRange();
    effect->SetFloat("FALLOFFOUTERRANGE", range);
    effect->SetFloat("FALLOFFRANGE", range);
    effect->SetFloat("FALLOFFPOWER", GetEffectivePower());
    effect->SetInt("INVERTFALLOFF", m_invertFalloff);
    const Core::Matrix44 space = GetDeformerSpaceTransform();
    DeformerSetMatrix(effect, "DEFORMERSPACETRANSFORM", space);
    DeformerSetMatrix(effect, "INVDEFORMERSPACETRANSFORM", Core::MatrixInverse(nullptr, space));
    effect->SetFloat("BLENDAMOUNT", m_blendAmount.GetValue());
    const ObjectGeometryState& g = context->m_objectDeformContext;
    OC::Bind(effect, "WEIGHTMAPCOUNTOFFSETBUFFER", g.m_weightMapOffsetBuffer);
    OC::Bind(effect, "WEIGHTMAPINDEXVALUEBUFFER", g.m_weightMapEntryBuffer);
    // Vertex source mode 1 forces index 0 in place of the chosen weight map.
    effect->SetInt("WEIGHTMAPINDEX", m_vertexSourceMode == 1 ? 0 : m_weightMap);
    // Time is kept as a double so that small steps are not lost in a long sum, and is narrowed
    // only here.
    effect->SetFloat("ANIMATIONTIME", float(m_animationTime));
    effect->SetFloat("ANIMATIONRATE", m_animationRate.GetValue());
}

void BaseObjectDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    BindCommonParameters(context, effect);
}

void BaseObjectDeformerNode::BindMapping(Scenegraph::MappingNode* mapping, RenderContext* context, BaseShader* effect)
{
    BindMappingToEffect(mapping, context, effect);
}

void BaseObjectDeformerNode::BindMappingImage(Scenegraph::BaseNode* image, RenderContext* context, BaseShader* effect,
                                              D3D11::Texture* imageTexture)
{
    if (!effect) return;
    // Everything as for no image first, then what the sources give.
    BindWeightImageToEffect(nullptr, context, effect);
    // The type tells the shader which source to use: 0 none, 1 the noise post process, 2 fractal
    // noise, 4 a texture. The given texture is bound first and an enabled image node may then
    // override it; a disabled node, or one that yields no texture, leaves it in force.
    int32_t type = 0;
    if (imageTexture) {
        effect->SetTexture("MAPPINGIMAGETEXTURE", imageTexture);
        type = 4;
    }
    if (image && image->m_enabled) {
        // The two noise classes are tested before YieldOf, so they reach the shader as parameters
        // instead of as a texture.
        if (auto* fractal = dynamic_cast<FractalNoiseShadingNode*>(image)) {
            const FractalNoiseShadingNode::MappingNoise noise = fractal->GetMappingNoise();
            effect->SetInt("MAPPINGNOISEOCTAVES", noise.octaves);
            effect->SetFloat("MAPPINGNOISESCALE", noise.scale);
            effect->SetFloat("MAPPINGNOISEANIMATIONTIME", noise.animation * (context ? context->m_time : 0.0f));
            if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MAPPINGNOISETRANSFORM"))
                p->SetMatrix(fractal->m_worldMatrix);
            effect->SetFloat("MAPPINGIMAGETHRESHOLD", noise.threshold);
            type = 2;
        } else if (auto* noise = dynamic_cast<NoisePostProcess*>(image)) {
            effect->SetFloat("MAPPINGNOISEAMOUNT", noise->m_amount.GetValue());
            effect->SetFloat("MAPPINGNOISESCALE", noise->m_scale.GetValue());
            type = 1;
        } else if (D3D11::Texture* texture = ImageNodeInput::YieldOf(image, nullptr, context)) {
            effect->SetTexture("MAPPINGIMAGETEXTURE", texture);
            type = 4;
        }
    }
    effect->SetInt("MAPPINGIMAGETYPE", type);
}

void BaseObjectDeformerNode::BindVertexUVs(BaseShader* effect, D3D11::StructuredBuffer* uvs)
{
    // Buffers with 16-byte elements go to the record slot and other sizes to the plain one. The
    // unused slot is cleared, so nothing from an earlier mesh stays bound; null clears both.
    const bool records = uvs && uvs->GetElementSize() == 16;
    OC::Bind(effect, "UVBUFFER", records ? nullptr : uvs);
    OC::Bind(effect, "UVRECORDBUFFER", records ? uvs : nullptr);
}

D3D11::Texture* BaseObjectDeformerNode::FindInputTexture(const RenderContext* context, const Scenegraph::NodeInput& input)
{
    D3D11::Texture* found = nullptr;
    for (uint32_t i = 0; i < input.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = input.GetNode(i);
        if (!node || !node->m_enabled || (context && !node->IsInRangeAt(context->m_time))) continue;
        // The last link that yields a texture wins, and a later link that yields none does not
        // discard an earlier find.
        if (D3D11::Texture* texture = ImageNodeInput::YieldOf(node, nullptr, context)) found = texture;
    }
    return found;
}

BaseGeometry* BaseObjectDeformerNode::GetScreenGeometry()
{
    if (!m_screenGeometry)
        m_screenGeometry = TakeShared(g_deformerScreenQuad, [] { return CreateQuadGeometry(false, false, false); });
    return m_screenGeometry;
}

bool BaseObjectDeformerNode::RunMeshOperation(RenderContext* context, const DeformerBuffers& buffers,
                                              D3D11::DrawIndirectArgumentBuffer* indirect, const char* technique)
{
    if (!context || !buffers.m_positions || !HasUsableSettings()) return false;
    BaseShader* effect = EffectInUse();
    // Tested before any parameter is set, so a missing technique leaves the effect untouched.
    if (!effect || !OC::HasTechnique(effect, technique)) return false;
    WorldScope scope(context, m_worldMatrix);
    BindParameters(context, effect);
    // Chunks need the mode and both buffers. If one is missing, both slots are cleared and
    // USECHUNKS is 0, so the shader is never told to use half a set.
    const bool chunks = m_vertexSourceMode == 1 && buffers.m_chunkIndex && buffers.m_chunkCentres;
    OC::Bind(effect, "NORMALBUFFER", buffers.m_normals);
    BindVertexUVs(effect, buffers.m_uvs);
    OC::Bind(effect, "RWVERTEXBUFFER", buffers.m_positions);
    OC::Bind(effect, "VERTEXCHUNKINDEXBUFFER", chunks ? buffers.m_chunkIndex : nullptr);
    OC::Bind(effect, "CHUNKPOSITIONBUFFER", chunks ? buffers.m_chunkCentres : nullptr);
    effect->SetInt("USECHUNKS", chunks ? 1 : 0);
    const uint32_t count = buffers.m_positions->GetElementCount();
    OC::BindUInt(effect, "POINTCOUNT", count);
    const bool ran = DispatchPoints(context, effect, technique, count, indirect);
    // Releases the writable binding after the dispatch, since Direct3D 11 does not let a resource
    // be read while it is bound for writing.
    OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
    return ran;
}

bool BaseObjectDeformerNode::DispatchPoints(RenderContext* context, BaseShader* effect, const char* technique,
                                            uint32_t count, D3D11::DrawIndirectArgumentBuffer* indirect)
{
    if (!indirect) return OC::Run(effect, technique, count, context);
    // On the indirect path the thread group counts come from the GPU buffer, and the count
    // parameter is not used.
    const bool ran = effect->SetTechnique(effect->GetTechnique(technique));
    if (ran) effect->DispatchAllPassesIndirect(*context, indirect);
    // As after every object pass: no unordered view stays bound.
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        // Eight is the number of compute unordered access slots in Direct3D 11.0. They are cleared
        // even when the technique could not be set.
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
    return ran;
}

bool BaseObjectDeformerNode::RunParticleOperation(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                  const char* technique)
{
    if (!context || !buffers || !buffers->m_displacement || !buffers->m_positionLife || !HasUsableSettings())
        return false;
    BaseShader* effect = EffectInUse();
    if (!effect || !OC::HasTechnique(effect, technique)) return false;
    WorldScope scope(context, m_worldMatrix);
    // Has to come before the particle values below: it also writes WEIGHTMAPINDEX, and the later
    // write of 0 must be the one that lasts.
    BindParameters(context, effect);
    // Particles have neither weight maps nor chunks.
    effect->SetInt("WEIGHTMAPINDEX", 0);
    effect->SetInt("USECHUNKS", 0);
    OC::Bind(effect, "PARTICLEPOSITIONLIFEBUFFER", buffers->m_positionLife);
    OC::Bind(effect, "PARTICLEVELOCITYTIMEBUFFER", buffers->m_velocityTime);
    OC::Bind(effect, "PARTICLEPROPERTYBUFFER", buffers->m_property);
    OC::Bind(effect, "RWPARTICLEDISPLACEMENTBUFFER", buffers->m_displacement);
    // The count comes from the set's own particle count, not from a buffer's element count as for
    // meshes.
    const uint32_t count = buffers->m_particleCount;
    OC::BindUInt(effect, "POINTCOUNT", count);
    const bool ran = OC::Run(effect, technique, count, context);
    OC::Bind(effect, "RWPARTICLEDISPLACEMENTBUFFER", nullptr);
    return ran;
}

// The texture is passed in and out. On success the old target goes back and the pointer names a
// new one, so copies of the old pointer must not be used afterwards; on failure the pointer is
// unchanged.
bool BaseObjectDeformerNode::Run2DOperation(RenderContext* context, D3D11::RenderTarget*& texture, const char* technique)
{
    if (!context || !texture || !HasUsableSettings()) return false;
    BaseShader* effect = EffectInUse();
    BaseGeometry* quad = GetScreenGeometry();
    if (!effect || !quad || !OC::HasTechnique(effect, technique)) return false;
    WorldScope scope(context, m_worldMatrix);
    BindParameters(context, effect);
    FluidPass::SetTarget(effect, "SOURCETEXTURE", texture);
    // A second target is needed because the source cannot be sampled while it is being drawn into.
    D3D11::RenderTarget* result = FluidPass::BorrowTargetLike(texture);
    bool drawn = false;
    // The tests run in order, and Pop is reached only when PushTargets succeeded, which keeps the
    // two balanced.
    if (result && FluidPass::Select(effect, technique) && FluidPass::PushTargets(&result, 1)) {
        drawn = quad->Render(context, effect);
        FluidPass::Pop();
    }
    FluidPass::SetTarget(effect, "SOURCETEXTURE", nullptr);
    if (!drawn) {
        FluidPass::ReturnTarget(result);
        return false;
    }
    // The old target must be returned before the pointer is overwritten, or it would be lost.
    FluidPass::ReturnTarget(texture);
    texture = result;
    return true;
}

bool BaseObjectDeformerNode::Run3DOperation(RenderContext* context, D3D11::VolumeTexture*& volume,
                                            const char* technique)
{
    if (!context || !volume || !HasUsableSettings()) return false;
    BaseShader* effect = EffectInUse();
    BaseGeometry* quad = GetScreenGeometry();
    if (!effect || !quad || !OC::HasTechnique(effect, technique)) return false;
    WorldScope scope(context, m_worldMatrix);
    BindParameters(context, effect);
    // The technique is selected first, and if that fails nothing is drawn. The volume goes to the
    // helper by its pointer, with no target handling here as there is in the 2D path.
    return FluidPass::Select(effect, technique) && FluidPass::DrawVolumeIntoNew(effect, quad, context, volume);
}

} // namespace Tessarine::Fwd
