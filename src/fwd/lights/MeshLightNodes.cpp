/*
 * Turns geometry linked to a light node into a GPU list of deferred lights. Render adds one record
 * to the frame's light list; GenerateLights later fills a borrowed structured buffer with lights,
 * taking a record as the template. The work runs as a bracket: BeginGenerate borrows and clears
 * the list, GenerateFromObject binds an object and dispatches, and EndGenerate gives the list back
 * if nothing ran. The two concrete nodes differ in their technique and in whether a thread stands
 * for a triangle or a vertex.
 */
#include "fwd/lights/MeshLightNodes.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"
#include "scenegraph/lights/LightRecord.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace OC = ObjectCompute;

namespace {

// One generator effect per class: index 0 the area lights, 1 the point
// lights.
BaseShader* g_generatorEffects[2] = {nullptr, nullptr};

int32_t SharedIndex(int32_t kind)
{
    return kind == LightNode::kMeshAreaLight ? 0 : 1;
}

// An effect without the semantic is left as it is, so an override shader may omit the parameter.
void SetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

// The per-draw state an object query may change, put back afterwards.
struct SavedDrawState {
    explicit SavedDrawState(RenderContext* context)
        : m_context(context), m_world(context->m_world), m_geometry(context->m_objectDeformContext)
    {
    }
    ~SavedDrawState()
    {
        m_context->m_world = m_world;
        m_context->m_objectDeformContext = m_geometry;
        // Restoring m_world is not enough: this has to run after it so that what is derived from
        // the world matrix follows the restored value.
        m_context->UpdateWorldMatrices();
    }
    RenderContext* m_context;
    Core::Matrix44 m_world;
    ObjectGeometryState m_geometry;
};

} // namespace

MeshLightNode::MeshLightNode(const char* inputName, int32_t maxLinks, int32_t kind)
    : m_source(inputName, maxLinks), m_kind(kind)
{
    m_lightKind = kind;
}

MeshLightNode::~MeshLightNode()
{
    // A non-null m_sharedEffect means this node holds a reference of its own. When the last
    // reference goes, the global slot must be emptied too, or the next node of the class would
    // pick up a destroyed effect. The override is not released here.
    if (m_sharedEffect) {
        BaseShader*& global = g_generatorEffects[SharedIndex(m_kind)];
        const bool shared = m_sharedEffect == global;
        if (m_sharedEffect->Release() == 0 && shared) global = nullptr;
        m_sharedEffect = nullptr;
    }
}

int32_t MeshLightNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_source);
    return 1 + LightNode::GetNodeInputs(out);
}

void MeshLightNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (!m_enabled || !context || m_source.GetNumLinks() == 0) return;
    const float b = m_brightness.GetValue();
    const float sum = m_colourR.GetValue() * b + m_colourG.GetValue() * b + m_colourB.GetValue() * b;
    // The test is on the sum of the channels after brightness, so a black or zero-brightness light
    // adds no record. The absolute value keeps negative lights: white at brightness -2 sums to -6
    // and is compared as 6.
    if (std::fabs(sum) <= kBlackThreshold) return;
    Scenegraph::LightRecord record;
    FillLightRecord(context, record);
    context->m_lights.PushBack(record);
}

void MeshLightNode::FillLightRecord(Scenegraph::RenderContext* context, Scenegraph::LightRecord& record)
{
    // The base fills the record first, because the kind and the transform are then overwritten.
    // The light takes the place of its first linked object, and DeriveMatrices comes last since it
    // works from the final transform.
    LightNode::FillLightRecord(context, record);
    record.kind = m_kind;
    if (m_source.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* source = m_source.GetNode(0)) record.transform = source->m_worldMatrix;
    record.DeriveMatrices();
}

BaseShader* MeshLightNode::GeneratorEffect()
{
    if (m_shaderOverride) return m_shaderOverride;
    // The reference is taken once per node and kept until the destructor. Without a device nothing
    // is cached, so a later call tries again.
    if (!m_sharedEffect && D3D11::RenderDevice::GetInstance())
        m_sharedEffect = TakeShared(g_generatorEffects[SharedIndex(m_kind)], [] {
            return BaseShader::CreateFromEmbedded("LightGeneratorShader.fx").Detach();
        });
    return m_sharedEffect;
}

D3D11::StructuredBuffer* MeshLightNode::BeginGenerate(BaseShader* effect, const char* technique,
                                                      const Scenegraph::LightRecord& record, RenderContext* context)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    // These checks come before the list is borrowed, so this early return has nothing to give
    // back.
    if (!effect || !cache || !OC::HasTechnique(effect, technique)) return nullptr;
    DeferredLightEntry entry;
    entry.m_light = record;
    ShaderShared::DeferredLight light;
    // The record is converted to the shader's layout and bound whole; the generator passes read it
    // as the light to copy.
    DeferredRenderer::FillDeferredLight(light, entry, context ? context->GetRenderManager() : nullptr);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CURRENTDEFERREDLIGHT"))
        p->SetRawValue(&light, sizeof(light));
    D3D11::StructuredBuffer* lights =
        cache->GetStructuredBuffer(kMaxGeneratedLights, sizeof(ShaderShared::DeferredLight), false, true);
    if (!lights) return nullptr;
    // Clearing the contents does not touch the append counter, so both resets are needed: a list
    // from the cache may still hold an earlier user's lights and count.
    lights->ClearUnorderedAccessView(0);
    lights->ResetCounter();
    OC::Bind(effect, "RWLIGHTBUFFER", lights);
    return lights;
}

// Takes the result of BeginGenerate and whether a dispatch ran. A filled list passes through still
// borrowed, so the caller then holds it; an unused one goes back to the cache and the caller sees
// null.
D3D11::StructuredBuffer* MeshLightNode::EndGenerate(D3D11::StructuredBuffer* lights, bool dispatched)
{
    if (dispatched || !lights) return lights;
    OC::GiveBack(lights);
    return nullptr;
}

void MeshLightNode::BindObject(BaseShader* effect, const ObjectInstanceData& object, uint32_t polygons)
{
    SetMatrix(effect, "MESHWORLD", object.m_world);
    OC::BindUInt(effect, "NUMMESHVERTICES", object.m_vertexCount);
    OC::Bind(effect, "OBJVERTEXBUFFER", object.m_vertexBuffer);
    OC::Bind(effect, "OBJNORMALBUFFER", object.m_vertexNormalBuffer);
    OC::Bind(effect, "OBJUVBUFFER", object.m_vertexUVBuffer);
    OC::Bind(effect, "OBJCOLOURBUFFER", object.m_colourBuffer);
    // The flag tells the shader whether OBJCOLOURBUFFER holds anything, as it is bound even when
    // null.
    OC::BindUInt(effect, "MESHUSEVERTEXCOLOURS", object.m_colourBuffer ? 1u : 0u);
    // Objects hand over their triangles: polygon i is triangle i.
    OC::Bind(effect, "POLYGONCOUNTBUFFER", nullptr);
    OC::Bind(effect, "POLYGONINDEXBUFFER", object.m_triangleIndexBuffer);
    OC::BindUInt(effect, "POLYGONSARETRIANGLES", 1);
    OC::BindUInt(effect, "NUMPOLYGONS", polygons);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MESHMATERIALCOLOUR")) p->SetFloat4(object.m_colour);
    // The colour comes from the material value and the vertex colours; with no texture bound, the
    // weight of 0 says so to the shader.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MESHCOLOURTEXTURE")) p->SetTexture(nullptr);
    OC::BindFloat(effect, "MESHCOLOURTEXTUREWEIGHT", 0.0f);
}

// Runs the whole bracket for one object. The effect is fetched once and used for the list, the
// bindings and the dispatch, so all three refer to the same parameters. Null comes back without a
// context, a list, an object or a thread to run.
D3D11::StructuredBuffer* MeshLightNode::GenerateFromObject(RenderContext* context, Scenegraph::LightRecord& record,
                                                           const char* technique, bool perVertex)
{
    if (!context) return nullptr;
    BaseShader* effect = GeneratorEffect();
    D3D11::StructuredBuffer* lights = BeginGenerate(effect, technique, record, context);
    if (!lights) return nullptr;
    bool dispatched = false;
    {
        // Must be constructed before the object query, which may change the context. The inner
        // scope ends before EndGenerate, so the state is restored whether or not an object was
        // found.
        SavedDrawState saved(context);
        ObjectInstanceData object;
        if (m_source.GetFirstObjectInstance(object, *context, true)) {
            // Objects hand over triangles: one polygon per triangle.
            const uint32_t indices = object.m_triangleIndexBuffer ? object.m_triangleIndexBuffer->GetElementCount() : 0;
            // Three indices make a triangle: 36 indices give 12 polygons. No index buffer gives 0,
            // which stops the per-triangle path but not the per-vertex one.
            const uint32_t polygons = indices / 3;
            const uint32_t threads = perVertex ? object.m_vertexCount : polygons;
            BindObject(effect, object, polygons);
            // With 0 threads OC::Run is skipped, dispatched stays false and the list is given back
            // below.
            dispatched = threads > 0 && OC::Run(effect, technique, threads, context);
        }
    }
    return EndGenerate(lights, dispatched);
}

// ---------------------------------------------------------------- area lights

MeshAreaLightNode::MeshAreaLightNode() : MeshLightNode("Object Node", 1000, kMeshAreaLight) {}

D3D11::StructuredBuffer* MeshAreaLightNode::GenerateLights(RenderContext* context, Scenegraph::LightRecord& record)
{
    return GenerateFromObject(context, record, "GenerateLights", false);
}

// ---------------------------------------------------------------- point lights

MeshPointLightNode::MeshPointLightNode() : MeshLightNode("Source Node", 1, kMultiSource)
{
    m_source.AddAcceptedType(kParticleGPUNode);
}

// Two techniques are needed here: the particle one is tested first, and BeginGenerate tests the
// one that is really run. The threads go over vertices, so an object without triangle indices
// still works.
D3D11::StructuredBuffer* MeshPointLightNode::GenerateLights(RenderContext* context, Scenegraph::LightRecord& record)
{
    // The effect must have the particle path too. GPU particle systems
    // hand over no particle buffers yet: a linked one generates nothing.
    if (!OC::HasTechnique(GeneratorEffect(), "GenerateParticlePointLights")) return nullptr;
    return GenerateFromObject(context, record, "GeneratePointLights", true);
}

} // namespace Tessarine::Fwd
