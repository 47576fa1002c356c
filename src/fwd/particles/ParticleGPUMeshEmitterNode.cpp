/*
 * Spawns particles on the vertices, polygons or edges of a linked object's mesh and lets that mesh
 * act on their velocities afterwards. Emit and ApplyAffector both call BindMesh, which picks the
 * first linked object with vertices and has BindInstance put its buffers and counts on the effect;
 * SetParticleConstants then adds the emitter's own values. The effect and a white colour buffer
 * are shared between instances, so each bind also writes the null buffers. The polygon table and
 * vertex attributes are borrowed for one bind and go back at the next one, at frame release or in
 * the destructor.
 */
#include "fwd/particles/ParticleGPUMeshEmitterNode.h"

#include "fwd/render/FeedParameters.h"
#include "core/math/PrimeTable.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/RenderTarget.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleBirthSupport.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUMeshEmitterNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUMeshEmitterNode", kParticleGPUMeshEmitterNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

constexpr const char* kMeshEmitterEffectName = "ParticleMeshEmitterShader.fx";

// Shared by every mesh emitter: the effect and the one-element material
// colour buffer (1, 1, 1, 1).
BaseShader* g_meshEmitterShader = nullptr;
// Stands in for an object's material colours, so the effect can read element 0 and get white when
// there are no materials per triangle.
D3D11::StructuredBuffer* g_meshEmitterMaterialColours = nullptr;

BaseShader* MakeMeshEmitterShader()
{
    return BaseShader::CreateFromEmbedded(kMeshEmitterEffectName).Detach();
}

D3D11::StructuredBuffer* MakeMeshEmitterMaterialColours()
{
    const float white[4] = {1, 1, 1, 1};
    return OC::Make(1, sizeof(white), white);
}

void SetMeshEmitterMatrix(BaseShader* shader, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

// The buffer when its elements have the given size, else null.
D3D11::StructuredBuffer* OfElementSize(D3D11::StructuredBuffer* buffer, uint32_t size)
{
    // Doubles as a test: BindInstance uses the result as a condition for features that need a
    // buffer of the right stride.
    return buffer && buffer->GetElementSize() == size ? buffer : nullptr;
}

// Indexed by spawn mode, so the order has to follow the mode values and match the affector table
// below.
constexpr const char* kMeshEmissionTechniques[] = {"GenerateMeshVertexEmitterParticles",
                                                   "GenerateMeshEmitterParticles",
                                                   "GenerateMeshEdgeEmitterParticles"};

constexpr const char* kMeshAffectorTechniques[] = {"GenerateMeshVertexAffectorVelocities",
                                                   "GenerateAffectorVelocities",
                                                   "GenerateMeshEdgeAffectorVelocities"};

} // namespace

ParticleGPUMeshEmitterNode::ParticleGPUMeshEmitterNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUMeshEmitterNodeParameters);
    // Only field nodes may be linked as masks, and BindMask checks the kind again before it casts.
    m_maskNodes.AddAcceptedType(FieldNode::kPrime);
    Core::PrimeTable table; // builds the process-wide list once
    (void)table;
}

ParticleGPUMeshEmitterNode::~ParticleGPUMeshEmitterNode()
{
    ReturnPolygonOffsets();
    if (m_sharedShader) {
        ReleaseShared(m_sharedShader, g_meshEmitterShader);
        // The instance keeps no pointer to the colour buffer, so a local copy stands for the
        // reference that GetActiveShader took along with the effect.
        D3D11::StructuredBuffer* colours = g_meshEmitterMaterialColours;
        ReleaseShared(colours, g_meshEmitterMaterialColours);
    }
}

int32_t ParticleGPUMeshEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The two inputs of this class come before the base's, and the returned number counts both
    // groups.
    out.PushBack(&m_objectNodes);
    out.PushBack(&m_maskNodes);
    return 2 + ParticleGPUEmitterNode::GetNodeInputs(out);
}

// Returns the vertex attributes as well as the polygon table. BindMesh and BindInstance both call
// it in one bind, so the pointers are cleared to make the second call harmless.
void ParticleGPUMeshEmitterNode::ReturnPolygonOffsets()
{
    OC::GiveBack(m_polygonOffsets);
    m_polygonOffsets = nullptr;
    OC::GiveBack(m_vertexAttributes);
    m_vertexAttributes = nullptr;
}

void ParticleGPUMeshEmitterNode::ReleaseFrameResources()
{
    ParticleGPUEmitterNode::ReleaseFrameResources();
    ReturnPolygonOffsets();
}

BaseShader* ParticleGPUMeshEmitterNode::GetActiveShader()
{
    // A replacement shader wins and no shared reference is taken for it. Otherwise the shared
    // effect is made on first use, and not before a render device exists.
    if (m_shader) return m_shader;
    if (!m_sharedShader && D3D11::RenderDevice::GetInstance()) {
        m_sharedShader = TakeShared(g_meshEmitterShader, MakeMeshEmitterShader);
        // The colour buffer lives exactly as long as the effect.
        if (m_sharedShader) TakeShared(g_meshEmitterMaterialColours, MakeMeshEmitterMaterialColours);
    }
    return m_sharedShader;
}

uint32_t ParticleGPUMeshEmitterNode::SpawnLimit(float maxParticleCount, uint32_t particleCount)
{
    // Written as a negated comparison so that NaN gives 0 along with zero and negative limits.
    if (!(maxParticleCount > 0.0f)) return 0;
    // Compared as doubles, which hold every 32-bit count exactly where a float would round large
    // ones. The fraction is dropped: a limit of 2.7 with 1000 particles gives 2, 5000 gives 1000,
    // and 0.5 gives 0, which stops emission.
    const double limit = std::min(double(maxParticleCount), double(particleCount));
    return uint32_t(limit);
}

const char* ParticleGPUMeshEmitterNode::EmissionTechnique(uint32_t spawnMode)
{
    // A mode outside the table falls back to polygons instead of reading past the end.
    return kMeshEmissionTechniques[spawnMode < kSpawnModeCount ? spawnMode : uint32_t(kPolygons)];
}

const char* ParticleGPUMeshEmitterNode::AffectorTechnique(uint32_t spawnMode)
{
    return kMeshAffectorTechniques[spawnMode < kSpawnModeCount ? spawnMode : uint32_t(kPolygons)];
}

bool ParticleGPUMeshEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    if (!ParticleGPUEmitterNode::AddMaterial(buffers)) return false;
    // Has to follow the base call, because it changes the record that call has just added.
    ParticleBirth::SetAddedRecordLife(buffers, m_life.GetValue(), m_lifeRandomness.GetValue());
    return true;
}

bool ParticleGPUMeshEmitterNode::IsReady(RenderContext* context)
{
    if (!context) return false;
    for (uint32_t i = 0; i < m_objectNodes.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_objectNodes.GetNode(i);
        // The start time is in hundredths, and the node is asked with the time since its start: at
        // time 4.0 a start of 250 gives 1.5. One object in range is enough.
        if (node && node->IsTimeInRange(context->m_time - float(node->m_startTime) * 0.01f)) return true;
    }
    return false;
}

bool ParticleGPUMeshEmitterNode::HasEmissionSource()
{
    // Asks only whether a linked node can supply objects at all. The object may still turn out to
    // have no vertices, which BindMesh finds out later.
    for (uint32_t i = 0; i < m_objectNodes.GetNumLinks(); ++i)
        if (dynamic_cast<ObjectInstanceProvider*>(m_objectNodes.GetNode(i))) return true;
    return false;
}

void ParticleGPUMeshEmitterNode::BuildPolygonTable(RenderContext* context, BaseShader* shader, uint32_t triangles)
{
    // Rounds up to a multiple of 1024: 1 and 1024 triangles both give 1024, and 1025 gives 2048.
    // The count must not be 0, since the subtraction would wrap; the caller checks that.
    const uint32_t rounded = ((triangles - 1) & ~1023u) + 1024;
    // Rounded up so that a last, partly filled block still gets a sum of its own.
    const uint32_t blocks = (triangles + kTrianglesPerBlock - 1) / kTrianglesPerBlock;
    D3D11::StructuredBuffer* counts = OC::Borrow(rounded, 4);
    D3D11::StructuredBuffer* total = OC::Borrow(4, 4);
    D3D11::StructuredBuffer* blockSums = OC::Borrow(blocks, 4);
    m_polygonOffsets = OC::Borrow(rounded, 8);
    if (counts && total && blockSums && m_polygonOffsets) {
        counts->ClearUnorderedAccessView(0);
        total->ClearUnorderedAccessView(0);
        m_polygonOffsets->ClearUnorderedAccessView(0);
        OC::Bind(shader, "RWPOLYGONPARTICLECOUNTBUFFER", counts);
        OC::Bind(shader, "RWPOLYGONTOTALCOUNTBUFFER", total);
        OC::Bind(shader, "RWPOLYGONBLOCKSUMBUFFER", blockSums);
        OC::Bind(shader, "RWPOLYGONPARTICLEOFFSETCOUNTBUFFER", m_polygonOffsets);
        // The order is fixed, as each pass uses what the one before wrote: a value per triangle, a
        // sum per block, a running total over the blocks in one dispatch, and last the offsets of
        // the triangles inside each block.
        OC::Run(shader, "CalculatePolygonAreas", triangles, context);
        OC::Run(shader, "SumPolygonBlocks", blocks, context);
        OC::Run(shader, "ScanPolygonBlocks", 1, context);
        OC::Run(shader, "WritePolygonOffsets", blocks, context);
        // The write bindings are removed so that the finished table can be bound for reading in
        // BindInstance, and so that the effect doesn't hold on to buffers about to go back.
        for (const char* semantic : {"RWPOLYGONPARTICLECOUNTBUFFER", "RWPOLYGONTOTALCOUNTBUFFER",
                                     "RWPOLYGONBLOCKSUMBUFFER", "RWPOLYGONPARTICLEOFFSETCOUNTBUFFER"})
            OC::Bind(shader, semantic, nullptr);
    } else {
        ReturnPolygonOffsets();
    }
    // Only the offset table outlives this method; the other three are scratch space for the passes
    // above.
    OC::GiveBack(counts);
    OC::GiveBack(total);
    OC::GiveBack(blockSums);
}

bool ParticleGPUMeshEmitterNode::BindMesh(RenderContext* context, BaseShader* shader, bool wantPolygons,
                                          ObjectInstanceData& instance)
{
    ReturnPolygonOffsets();
    bool found = false;
    // Stops at the first link that yields a non-empty vertex buffer, so later objects are not
    // used. With links to an empty object and two full ones, the second link is taken.
    for (uint32_t i = 0; i < m_objectNodes.GetNumLinks() && !found; ++i)
        found = m_objectNodes.GetObjectInstance(instance, *context, true, i) && instance.m_vertexBuffer &&
                instance.m_vertexBuffer->GetElementCount() > 0;
    return found && BindInstance(context, shader, instance, wantPolygons);
}

bool ParticleGPUMeshEmitterNode::BindInstance(RenderContext* context, BaseShader* shader,
                                              const ObjectInstanceData& instance, bool wantPolygons)
{
    ReturnPolygonOffsets();
    // Positions are the one buffer the passes can't do without. The others become null when
    // missing or of another stride, and the features that depend on them are switched off.
    D3D11::StructuredBuffer* positions = OfElementSize(instance.m_vertexBuffer, 16);
    if (!positions) return false;
    const uint32_t vertices = positions->GetElementCount();
    D3D11::StructuredBuffer* indices = OfElementSize(instance.m_triangleIndexBuffer, 4);
    D3D11::StructuredBuffer* edges = OfElementSize(instance.m_wingedEdgeBuffer, 16);
    // Limited by what the index buffer can hold: 100 indices make 33 whole triangles, even if the
    // object reports 40.
    const uint32_t triangles = indices ? std::min(instance.m_triangleCount, indices->GetElementCount() / 3) : 0;
    const uint32_t edgeCount = edges ? std::min(instance.m_wingedEdgeCount, edges->GetElementCount()) : 0;
    const bool vertexColours = m_useVertexColours != 0 && OfElementSize(instance.m_colourBuffer, 4);
    // The index counts from 1, with 0 and below meaning no weight map. With three maps, 1 to 3 are
    // accepted and 4 is treated as none.
    const bool weightMap = m_weightMapIndex > 0 && uint32_t(m_weightMapIndex) <= instance.m_weightMapCount &&
                           OfElementSize(instance.m_weightMapOffsetBuffer, 8) &&
                           OfElementSize(instance.m_weightMapEntryBuffer, 8);
    // The upload comes last in the condition, so it runs only when the triangle buffer and at
    // least one full colour are there; if it fails, the white colour is used.
    const bool perTriangleMaterials = OfElementSize(instance.m_triangleMaterialBuffer, 4) &&
                                      instance.m_materialColours.size() >= 4 && UploadMaterialColours(instance);
    const struct {
        const char* m_semantic;
        D3D11::StructuredBuffer* m_buffer;
    } bindings[] = {
        {"MESHPOSITIONBUFFER", positions},
        {"MESHNORMALBUFFER", OfElementSize(instance.m_vertexNormalBuffer, 16)},
        {"MESHVERTEXCOLOURBUFFER", vertexColours ? instance.m_colourBuffer : nullptr},
        {"MESHVERTEXUVBUFFER", OfElementSize(instance.m_vertexUVBuffer, 8)},
        {"WEIGHTMAPCOUNTOFFSETBUFFER", weightMap ? instance.m_weightMapOffsetBuffer : nullptr},
        {"WEIGHTMAPINDEXVALUEBUFFER", weightMap ? instance.m_weightMapEntryBuffer : nullptr},
        {"TRIANGLEINDEXBUFFER", indices},
        {"WINGEDEDGEBUFFER", edges},
        {"POLYGONMATERIALINDEXBUFFER", perTriangleMaterials ? instance.m_triangleMaterialBuffer : nullptr},
        {"POLYCOUNTBUFFER", OfElementSize(instance.m_triangleCountBuffer, 4)},
        {"VERTEXCOUNTBUFFER", OfElementSize(instance.m_vertexCountBuffer, 4)},
    };
    // Null entries are bound too, otherwise a buffer from the previous mesh would stay on the
    // shared effect.
    for (const auto& b : bindings) OC::Bind(shader, b.m_semantic, b.m_buffer);
    OC::BindUInt(shader, "USEWEIGHTMAP", weightMap ? 1u : 0u);
    OC::BindUInt(shader, "WEIGHTMAPINDEX", weightMap ? uint32_t(m_weightMapIndex) : 0u);
    D3D11::Texture* colourTexture = m_bakeTextureColours != 0 ? instance.m_colourTexture : nullptr;
    shader->SetTexture("MESHCOLOURTEXTURE", colourTexture);
    // A weight of 0 takes the texture out of the result when baking is off or the object has none.
    OC::BindFloat(shader, "MESHCOLOURTEXTUREWEIGHT", colourTexture ? 1.0f : 0.0f);
    OC::BindUInt(shader, "NUMMESHVERTICES", vertices);
    OC::BindUInt(shader, "NUMPOLYGONS", triangles);
    OC::BindUInt(shader, "NUMEDGES", edgeCount);
    // Meshes of fewer than 3 vertices get 3 directly, without a table lookup.
    OC::BindUInt(shader, "RANDOMPRIME", vertices < 3 ? 3u : Core::PrimeTable().FloorPrime(vertices));
    OC::BindUInt(shader, "USEVERTEXCOLOURS", vertexColours ? 1u : 0u);
    SetMeshEmitterMatrix(shader, "MESHWORLD", instance.m_world);
    // UV, weight and colour of every vertex in one buffer for the passes.
    m_vertexAttributes = OC::Borrow(vertices, 16);
    // Bound for writing, filled, unbound, and only then bound for reading, because Direct3D 11
    // doesn't allow both at once on one buffer.
    OC::Bind(shader, "RWMESHVERTEXATTRIBUTEBUFFER", m_vertexAttributes);
    if (m_vertexAttributes) OC::Run(shader, "PrepareMeshVertexAttributes", vertices, context);
    OC::Bind(shader, "RWMESHVERTEXATTRIBUTEBUFFER", nullptr);
    OC::Bind(shader, "MESHVERTEXATTRIBUTEBUFFER", m_vertexAttributes);
    // The table costs four passes, so it is built only for polygon emission. In the other cases
    // the null bound below replaces any earlier table.
    if (wantPolygons && triangles > 0) BuildPolygonTable(context, shader, triangles);
    OC::Bind(shader, "POLYGONPARTICLEOFFSETCOUNTBUFFER", m_polygonOffsets);
    OC::Bind(shader, "MESHMATERIALCOLOURBUFFER",
             perTriangleMaterials ? m_materialColours.Get() : g_meshEmitterMaterialColours);
    return true;
}

bool ParticleGPUMeshEmitterNode::UploadMaterialColours(const ObjectInstanceData& instance)
{
    // Four floats make one colour, and leftover floats are ignored: 10 floats give 2 colours.
    const uint32_t count = uint32_t(instance.m_materialColours.size() / 4);
    // The buffer is kept between calls while the number of colours stays the same and only its
    // contents are rewritten; another number means a new buffer.
    if (m_materialColours && m_materialColours->GetElementCount() != count) m_materialColours = nullptr;
    if (!m_materialColours) {
        Core::Ref<D3D11::StructuredBuffer> colours(new D3D11::StructuredBuffer());
        if (!colours->Create(count, 16, true, false, instance.m_materialColours.data())) return false;
        m_materialColours = colours;
        return true;
    }
    void* data = m_materialColours->Lock();
    if (!data) return false;
    std::memcpy(data, instance.m_materialColours.data(), size_t(count) * 16);
    m_materialColours->Unlock();
    return true;
}

// The effect samples a mask in every case. Without a field or a finished texture it gets white and
// the identity transform, which masks nothing out.
void ParticleGPUMeshEmitterNode::BindMask(BaseShader* shader)
{
    Core::Matrix44 transform;
    transform.SetIdentity();
    D3D11::Texture* texture = nullptr;
    Scenegraph::BaseNode* node = m_maskNodes.GetNumLinks() > 0 ? m_maskNodes.GetNode(0) : nullptr;
    if (node && node->IsKindOf(FieldNode::kPrime)) {
        auto* field = static_cast<FieldNode*>(node);
        // The field's output target is preferred, and its colour target is used when there is
        // none.
        D3D11::RenderTarget* target = field->m_outputTarget2D ? field->m_outputTarget2D : field->m_colourTarget2D;
        texture = target ? target->GetTexture() : nullptr;
        if (texture) {
            // Into the field's square, y pointing down the texture's rows.
            Core::Matrix44 flip;
            flip.SetIdentity();
            flip.m[1][1] = -1.0f;
            // The inverse takes a world position into the field's own space before y is negated;
            // the other order would flip the world instead of the texture.
            transform = Core::MatrixInverse(nullptr, field->FieldTransform()) * flip;
        }
    }
    shader->SetTexture("MASKTEXTURE", texture ? texture : GetWhiteTexture());
    SetMeshEmitterMatrix(shader, "MASKTEXTURETRANSFORM", transform);
}

void ParticleGPUMeshEmitterNode::SetParticleConstants(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                      BaseShader* shader)
{
    const uint32_t limit = SpawnLimit(m_maxParticleCount.GetValue(), buffers->m_particleCount);
    const double fraction = double(buffers->m_particleCount) * double(m_polyUseFraction.GetValue());
    // At least 1 in every case: 1000 particles at 0.5 give 501, and a zero, negative or NaN
    // fraction gives 1. The cap of 4294967294 leaves room for the added 1 in 32 bits.
    const uint32_t polyUse = fraction > 0.0 ? uint32_t(std::min(fraction, 4294967294.0)) + 1 : 1u;
    const struct {
        const char* m_semantic;
        uint32_t m_value;
    } integers[] = {
        {"RANDOMISEORDER", m_randomiseOrder},
        {"PARTICLEMATERIALINDEX", m_materialIndex},
        {"POLYUSEFRACTION", polyUse},
        {"RESPAWNEANBLED", m_respawn},
        {"MAXSPAWNCOUNT", limit},
        {"DETERMINISTIC", buffers->m_deterministic != 0 ? 1u : 0u},
        {"USEMESHCOLOURS", m_useMeshColours},
        {"EMISSIONPIXELCULLMODE", m_pixelCullMode},
    };
    // Both the emission and the affector pass get these values, and each sets them anew because
    // the effect may have served another emitter in between.
    for (const auto& i : integers) OC::BindUInt(shader, i.m_semantic, i.m_value);
    FeedParameters(shader, *this, kParticleGPUMeshEmitterNodeParameters);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("INCIDENCEANGLEEMISSIONCOEFFS"))
        p->SetRawValue(m_incidenceCoeffs, 4 * sizeof(float));
    SetMeshEmitterMatrix(shader, "MESHVIEW", context->m_view);
    SetEmissionColour(context, shader);
}

void ParticleGPUMeshEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* shader = GetActiveShader();
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers() || m_emitterActive.GetValue() < 0.05f) return;
    const Core::Matrix44 savedWorld = context->m_world;
    ObjectInstanceData instance;
    // Returns before the context's world is swapped or a counter is prepared, so there is nothing
    // to undo.
    if (!BindMesh(context, shader, m_spawnMode == kPolygons, instance)) return;

    D3D11::StructuredBuffer* counter = PrepareEmission(context, buffers, shader, m_emissionRate.GetValue());
    SwapContextWorld(context, m_worldMatrix);
    const uint32_t limit = SpawnLimit(m_maxParticleCount.GetValue(), buffers->m_particleCount);
    // Skips the dispatch when no particle is due, a needed buffer is missing or the spawn limit is
    // 0. The steps after this block still run, so the counter goes back and the emission step is
    // closed.
    if (m_emissionCount > 0 && counter && buffers->m_respawnList && limit > 0) {
        SetParticleConstants(context, buffers, shader);
        BindMask(shader);
        BindEmissionBuffers(shader, buffers);
        // A custom effect without the technique emits nothing.
        DispatchEmission(context, shader, EmissionTechnique(m_spawnMode));
    }
    OC::GiveBack(counter);
    EndEmissionStep(context, savedWorld, TransformCatchUp::AfterShortStep);
}

void ParticleGPUMeshEmitterNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* shader = GetActiveShader();
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers()) return;
    // Skips the pass only when both effects are negligible. The velocity is compared by size, so a
    // parent weight of 0 with an emission velocity of -2 still runs.
    if (m_parentTransformWeight.GetValue() <= 0.0001f && std::fabs(m_emissionVelocity.GetValue()) < 0.0001f) return;
    if (m_emitterActive.GetValue() < 0.05f) return;
    ObjectInstanceData instance;
    // No polygon table is asked for, since only emission has to choose among triangles.
    if (!BindMesh(context, shader, false, instance)) return;
    SetParticleConstants(context, buffers, shader);
    OC::BindFloat(shader, "TIMEDELTA", buffers->m_stepDelta);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("PARENTTRANSFORMLIFECOEFFS"))
        p->SetRawValue(m_parentTransformLifeCoeffs, 4 * sizeof(float));
    const struct {
        const char* m_semantic;
        D3D11::StructuredBuffer* m_buffer;
    } bindings[] = {
        {"RWPOSITIONLIFEBUFFER", buffers->m_positionLife},
        {"RWVELOCITYTIMEBUFFER", buffers->m_velocityTime},
        {"RWPROPERTYBUFFER", buffers->m_property},
        {"RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity},
    };
    for (const auto& b : bindings) OC::Bind(shader, b.m_semantic, b.m_buffer);
    const char* technique = AffectorTechnique(m_spawnMode);
    // A replacement effect without the technique for this spawn mode leaves the velocities as they
    // are.
    if (OC::HasTechnique(shader, technique) && shader->SetTechnique(shader->GetTechnique(technique))) {
        DispatchOverParticles(context, shader, buffers->m_particleCount);
        // Clears the write views so that the passes that follow can bind the particle buffers for
        // reading.
        UnbindUnorderedViews();
    }
}

} // namespace Tessarine::Fwd
