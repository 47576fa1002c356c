/*
 * Turns a procedural distance field into a lit volume on the GPU and draws it over a render layer.
 * Render queues a pre job, a post job and a draw callback; the pre job fills the density volume
 * and then the shadow volume, and the callback ends in RenderVoxels. The stages are tied together
 * by m_gridToWorld, the borrowed sub-block state and two ready flags: shadows need m_densityReady,
 * and drawing needs both flags, so a stage that stops early leaves the later ones with nothing to
 * do. Volumes come in two kinds: density and shadow are owned and reused from frame to frame, the
 * others are borrowed and must be given back.
 */
#include "fwd/meshing/MeshingVolumetricGeneratorNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "platform/gpu/Context.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingVolumetricGeneratorNodeListed =
        Scenegraph::ListParameterTable("MeshingVolumetricGeneratorNode", kMeshingVolumetricGeneratorNodeParameters);

} // namespace

// Forwards a queued job to the node that made it. The owner pointer is not counted: the node's
// destructor sets it to null, so a job that a list still holds after that does nothing.
class MeshingVolumetricGeneratorJob : public RenderJob {
public:
    MeshingVolumetricGeneratorJob(MeshingVolumetricGeneratorNode* owner, MeshingVolumetricGeneratorNode::JobKind kind)
        : m_owner(owner), m_kind(kind)
    {
    }
    int32_t GetPriority() override { return MeshingVolumetricGeneratorNode::kJobPriority; }
    void Execute(RenderContext* context, RenderManager*) override
    {
        if (!m_owner || !context) return;
        if (m_kind == MeshingVolumetricGeneratorNode::kPreJob) {
            // The order matters: the shadow step reads the density volume, the grid matrix and the
            // sub-block state that this call leaves behind.
            m_owner->GenerateDistanceFieldVolume(context);
            // With several motion blur sub-frames the density is built only while none has been
            // accumulated, so the child resources are not released here between sub-frames.
            m_owner->GenerateShadowVolume(context);
        } else if (context->m_motionBlurSubFrames <= 1) {
            m_owner->ReleaseChildResources();
        }
    }

    MeshingVolumetricGeneratorNode* m_owner;
    MeshingVolumetricGeneratorNode::JobKind m_kind;
};

namespace {

constexpr const char* kVolumetricEffect = "MeshingVolumetricShader.fx";
constexpr const char* kVolumetricRenderEffect = "MeshingVolumetricRenderShader.fx";
constexpr const char* kVolumetricSource = "MeshingVolumetricGeneratorNode";
BaseShader* g_volumetricShader = nullptr;       // the tree template every generator shares
BaseShader* g_volumetricRenderShader = nullptr; // the render effect every generator shares

// Thread groups needed to cover the cells, rounded up: 10 cells in groups of 4 give (10 + 3) / 4 =
// 3. A count of 0 is taken as 1, so a dispatch has at least one group.
uint32_t VolumetricGroups(uint32_t cells, uint32_t size) { return (std::max(cells, 1u) + size - 1) / size; }

// Clears the eight compute output slots after a dispatch. Direct3D 11 does not let a resource be
// bound for output and read as a shader input at the same time, and the volume one step writes is
// often what the next one reads.
void VolumetricUnbindComputeViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

// Binds a single mip of the volume for writing; a null volume clears the binding. An effect
// without the semantic is left alone, as in the two helpers below.
void VolumetricSetLevelTarget(BaseShader* shader, const char* semantic, D3D11::VolumeTexture* volume, uint32_t level)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(volume ? volume->GetLevelUnorderedAccessView(level) : nullptr);
}

void VolumetricSetMatrix(BaseShader* shader, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

void VolumetricSetColour(BaseShader* shader, const char* semantic, const float colour[4])
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat4(colour);
}

} // namespace

MeshingVolumetricGeneratorNode::MeshingVolumetricGeneratorNode()
    : m_preRender(new MeshingVolumetricGeneratorJob(this, kPreJob))
    , m_postRender(new MeshingVolumetricGeneratorJob(this, kPostJob))
{
    Scenegraph::NameParameters(*this, kMeshingVolumetricGeneratorNodeParameters);
    m_proceduralRoot.AddAcceptedType(MeshingBaseRootNode::kTypeId);
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_lights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    // Both effects are shared through the file's global pointers; the destructor hands each one
    // back through the same pair of reference and global.
    MeshingPass::TakeClassEffect(m_classShader, g_volumetricShader, kVolumetricEffect);
    MeshingPass::TakeClassEffect(m_classRenderShader, g_volumetricRenderShader, kVolumetricRenderEffect);
}

MeshingVolumetricGeneratorNode::~MeshingVolumetricGeneratorNode()
{
    ReleaseFrameResources();
    // The generated shader may outlive this node's noise textures, so they are unbound while both
    // still exist.
    if (BaseShader* generated = m_generator.GetShader()) NoiseTextures::Unbind(generated);
    for (Core::Ref<MeshingVolumetricGeneratorJob>* job : {&m_preRender, &m_postRender})
        if (*job) (*job)->m_owner = nullptr;
    // Render may have stored the class shader in here, so this reference goes before the class
    // effect itself is released.
    m_documentShader.Reset();
    m_renderShader.Reset();
    m_density.Reset();
    m_shadow.Reset();
    MeshingPass::ReleaseClassEffect(m_classShader, g_volumetricShader);
    MeshingPass::ReleaseClassEffect(m_classRenderShader, g_volumetricRenderShader);
}

void MeshingVolumetricGeneratorNode::SetRenderShader(BaseShader* shader)
{
    m_renderShader = Core::Ref<BaseShader>::Share(shader);
}

// The document's render shader wins; the shared class effect is the fallback.
BaseShader* MeshingVolumetricGeneratorNode::GetRenderShader() const
{
    return m_renderShader ? m_renderShader.Get() : m_classRenderShader.Get();
}

int32_t MeshingVolumetricGeneratorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_proceduralRoot);
    out.PushBack(&m_boundingBox);
    out.PushBack(&m_lights);
    // The 3 stands for the inputs pushed above and has to follow them when one is added.
    return 3 + MeshingBaseRootNode::GetNodeInputs(out);
}

// The const_cast is needed because this node can itself be the result, and callers go on to
// prepare and read the tree through a non-const pointer.
Scenegraph::BaseNode* MeshingVolumetricGeneratorNode::GetEffectiveRoot() const
{
    return MeshingPass::EffectiveRoot(m_proceduralRoot, const_cast<MeshingVolumetricGeneratorNode*>(this));
}

void MeshingVolumetricGeneratorNode::GetBlocks(int32_t blocks[3])
{
    const int32_t asked[3] = {m_gridWidth, m_gridHeight, m_gridDepth};
    bool clamped = false;
    for (int a = 0; a < 3; ++a) {
        // Counts below 1 are raised to 1 without a message; only the upper limit is logged. For
        // example 0, 16 and 100 become 1, 16 and 64, with a warning for the last.
        blocks[a] = std::clamp(asked[a], 1, kMaxBlocks);
        clamped = clamped || asked[a] > kMaxBlocks;
    }
    // Positions of blocks and sub-blocks are packed 8 bits per axis, and a
    // grid of more blocks would need volumes of over 1,024 voxels.
    if (clamped && !m_clampLogged) {
        TESS_LOG(Core::LogLevel::Warning, kVolumetricSource, "blocks <= 64")
                << "grid of " << asked[0] << " x " << asked[1] << " x " << asked[2]
                << " blocks is more than 64 per axis: 64 are used";
        // One warning per node, since this is called each time the density is generated.
        m_clampLogged = true;
    }
}

Core::Matrix44 MeshingVolumetricGeneratorNode::GetGridMatrix() const
{
    return MeshingPass::GridMatrix(m_boundingBox, *this);
}

// Takes the vector (factor/nx, factor/ny, factor/nz) through the grid's 3x3 part and returns its
// length. On a grid from -1 to 1, 1/n is half a cell, so a factor of 1 gives half the cell's
// diagonal. With a factor of 1.2, 256 cells per axis and a uniform scale of 10, each component is
// 0.0469 and the radius about 0.081.
float MeshingVolumetricGeneratorNode::CellRadius(const Core::Matrix44& grid, float factor, uint32_t nx, uint32_t ny,
                                                 uint32_t nz)
{
    const float v[3] = {factor / float(std::max(nx, 1u)), factor / float(std::max(ny, 1u)),
                        factor / float(std::max(nz, 1u))};
    float length2 = 0.0f;
    for (int c = 0; c < 3; ++c) {
        const float w = v[0] * grid.m[0][c] + v[1] * grid.m[1][c] + v[2] * grid.m[2][c];
        length2 += w * w;
    }
    return std::sqrt(length2);
}

// Fills the slots in link order, and for each light in the order of the context's records. A light
// with several records takes several slots, one without a record takes none, and both loops stop
// at four. The result is the number of slots filled; the rest keep their defaults.
uint32_t MeshingVolumetricGeneratorNode::CollectLightSlots(RenderContext* context,
                                                           LightSlot slots[kMaxLightSlots]) const
{
    if (!context) return 0;
    const Core::Matrix44 grid = GetGridMatrix();
    uint32_t count = 0;
    for (uint32_t i = 0; i < m_lights.GetNumLinks() && count < kMaxLightSlots; ++i) {
        Scenegraph::BaseNode* light = m_lights.GetNode(i);
        if (!light || !light->IsKindOf(Scenegraph::LightNode::kTypeId)) continue;
        for (uint32_t r = 0; r < uint32_t(context->m_lights.GetCount()) && count < kMaxLightSlots; ++r) {
            const Scenegraph::LightRecord& record = context->m_lights[r];
            if (static_cast<Scenegraph::BaseNode*>(record.lightNode) != light) continue;
            Core::Matrix44 rotation = record.transform;
            // Only the light's direction is kept. The shadow grid is centred on the volume's grid,
            // not on the light, so the position is dropped here and the grid's own is put in
            // below.
            rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
            const Core::Matrix44 turned = rotation * grid;
            Core::Matrix44 scale;
            for (int k = 0; k < 3; ++k) {
                // The length of the light's axis k after the grid matrix, which sizes the shadow
                // grid to the volume. For unit axes and a uniform grid scale of 10 it is 10, and
                // an area scale of 1.5 makes that 15. The floor of 0.001 keeps a flattened grid
                // from giving a zero length.
                const float l = std::sqrt(turned.m[k][0] * turned.m[k][0] + turned.m[k][1] * turned.m[k][1]
                                          + turned.m[k][2] * turned.m[k][2]);
                scale.m[k][k] = std::max(l, 0.001f) * m_shadowAreaScale.GetValue();
            }
            Core::Matrix44 origin;
            // Only the translation is written; the rest relies on a new matrix being the identity,
            // as the scale matrix above does.
            for (int k = 0; k < 3; ++k) origin.m[3][k] = grid.m[3][k];
            LightSlot& slot = slots[count++];
            slot.shadowWorld = rotation * scale * origin;
            // The forward matrix places the light's cells in the world when its density is
            // sampled; the inverse finds a world position in that light's grid when the shadows
            // are applied.
            slot.shadowTransform = ProceduralShaderGenerator::Inverse(slot.shadowWorld);
            std::copy(record.colour, record.colour + 4, slot.colour);
        }
    }
    return count;
}

// Keeps the volume as long as its size fits. Only the size is compared, since each of the two
// owned volumes is asked for with one fixed format. All five mips are made, because the block
// level is written to mip 4; with sides that are multiples of 16, even a single block still has
// one cell there.
bool MeshingVolumetricGeneratorNode::EnsureVolume(Core::Ref<D3D11::VolumeTexture>& volume, uint32_t w, uint32_t h,
                                                  uint32_t d, Platform::Gpu::Format format)
{
    if (volume) {
        const auto& desc = volume->GetDesc();
        if (desc.Width == w && desc.Height == h && desc.Depth == d) return true;
    }
    volume.Reset(new D3D11::VolumeTexture());
    if (!volume->Create(w, h, d, kMips, format, 0, nullptr, 0, format, true)) {
        // An empty reference makes the next call try again instead of keeping a volume that was
        // not created.
        volume.Reset();
        return false;
    }
    return true;
}

// Returns the borrowed sub-block state and clears the flags, so a draw after this finds nothing to
// render. The owned density and shadow volumes stay for reuse by the next frame.
void MeshingVolumetricGeneratorNode::ReleaseFrameResources()
{
    MeshingPass::GiveBack(m_subBlockState);
    m_densityReady = m_shadowReady = false;
    MeshingBaseRootNode::ReleaseFrameResources();
}

void MeshingVolumetricGeneratorNode::Render(Scenegraph::RenderContext* sceneContext,
                                            Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager) return;
    if (!m_preRender) {
        Core::LogMessage(2, kVolumetricSource, 180, "m_preRender");
        return;
    }
    // Both generating steps stop when m_documentShader is empty, so the class shader takes its
    // place when the document sets none.
    if (!m_documentShader) m_documentShader = m_classShader;
    MeshingPass::QueueVolumetricRoot(context, manager, this, m_generator, m_documentShader.Get(), m_proceduralRoot,
                                     m_boundingBox, m_preRender.Get(), m_postRender.Get(), GetRenderShader(),
                                     &MeshingVolumetricGeneratorNode::DrawElement);
}

// Draw callback of the queued element; user is the node that Render passed along. It does its own
// drawing in RenderVoxels and returns false on every path.
bool MeshingVolumetricGeneratorNode::DrawElement(void* user, EffectRenderElement*, RenderContext* context,
                                                 RenderManager* manager, int32_t passType, BaseShader*)
{
    auto* node = static_cast<MeshingVolumetricGeneratorNode*>(user);
    if (!node || !context) return false;
    if (MeshingPass::HiddenBelowVisibility(passType, node->m_visible.GetValue())) return false;
    node->RenderVoxels(context, manager);
    return false;
}

void MeshingVolumetricGeneratorNode::GenerateDistanceFieldVolume(RenderContext* context)
{
    // Later motion blur sub-frames return before the flags are cleared, so they go on using the
    // density and sub-block state of the first one.
    if (!context || (context->m_motionBlurSubFrames > 1 && context->m_accumulatedSubFrames > 0)) return;
    BaseShader* shader = m_documentShader ? m_generator.GetShader() : nullptr;
    if (!shader) return;
    using Format = Platform::Gpu::Format;
    m_densityReady = m_shadowReady = false;
    MeshingPass::GiveBack(m_subBlockState);

    int32_t blocks[3];
    GetBlocks(blocks);
    const uint32_t w = uint32_t(blocks[0]), h = uint32_t(blocks[1]), d = uint32_t(blocks[2]);
    // Stored once for the frame's volume: the shadow and screen passes read this copy, so they
    // agree with the density even if the node is moved in between.
    m_gridToWorld = GetGridMatrix();
    context->m_world = m_gridToWorld;
    context->UpdateWorldMatrices();
    Scenegraph::BaseNode* root = GetEffectiveRoot();
    if (root->IsKindOf(MeshingBaseRootNode::kTypeId))
        static_cast<MeshingBaseRootNode*>(root)->PrepareChildResources(context, m_gridToWorld, int32_t(16 * w),
                                                                       int32_t(16 * h), int32_t(16 * d), 0, 1);
    m_noiseTextures.Bind(shader);
    m_generator.SetNodeParameters(context, root, nullptr);
    // The children and the node parameters were handed the context above, so the grid's matrix is
    // put back before the dispatches.
    context->m_world = m_gridToWorld;
    context->UpdateWorldMatrices();

    GpuMarker section("GenerateDistanceFieldVolume");
    if (!EnsureVolume(m_density, 16 * w, 16 * h, 16 * d, Format::FORMAT_R16_FLOAT)) return;
    // One state cell per block and, below, 4 per block along each axis. With 16 blocks per axis
    // that is 16 and 64 cells, against 256 voxels in the density volume.
    D3D11::VolumeTexture* blockState = MeshingPass::BorrowVolume(w, h, d, Format::FORMAT_R32_UINT);
    D3D11::VolumeTexture* subBlockState = MeshingPass::BorrowVolume(4 * w, 4 * h, 4 * d, Format::FORMAT_R32_UINT);
    if (!blockState || !subBlockState) {
        // Either borrow can have failed, so one of these two pointers may be null here.
        MeshingPass::GiveBack(blockState);
        MeshingPass::GiveBack(subBlockState);
        return;
    }
    // The floor keeps the scale positive, so an envelope at 0 or below cannot flatten or invert
    // the density.
    MeshingPass::SetFloat(shader, "ALPHADISTANCESCALE", std::max(m_depthAlphaScale.GetValue(), 0.001f));
    const float offset = m_errorOffset.GetValue();
    // Blocks into mip 4, sub-blocks into mip 2, voxels into mip 0.
    const struct {
        const char* technique;
        // Cells per block along an axis. For 16 blocks the scales 1, 4 and 16 give 16, 64 and 256
        // cells, which are the sizes of mips 4, 2 and 0 of a 256 voxel volume; scale and mip must
        // be changed together.
        uint32_t scale;
        uint32_t mip;
        // Added to the cell radius to widen the band that gets refined; the voxel level has none,
        // as nothing is refined after it.
        float offset;
        // State written by the level before, null for the first level, which has no coarser one to
        // read.
        D3D11::VolumeTexture* parent;
        // State this level writes for the next one, null for the last.
        D3D11::VolumeTexture* state;
    } levels[] = {
            {"GenerateDistanceFieldLevel0", 1, 4, offset, nullptr, blockState},
            {"GenerateDistanceFieldLevelN", 4, 2, offset, blockState, subBlockState},
            {"GenerateDistanceFieldLevelLast", 16, 0, 0.0f, subBlockState, nullptr},
    };
    bool ran = true;
    for (const auto& level : levels) {
        const uint32_t lw = w * level.scale, lh = h * level.scale, ld = d * level.scale;
        MeshingPass::SetFloat(shader, "GRIDCELLRADIUS", CellRadius(m_gridToWorld, 1.2f, lw, lh, ld) + level.offset);
        MeshingPass::SetGrid(shader, lw, lh, ld);
        MeshingPass::BindVolume(shader, "GRIDCELLINDEXTEXTURE", level.parent);
        MeshingPass::BindVolume(shader, "RWGRIDCELLINDEXTEXTURE", level.state);
        VolumetricSetLevelTarget(shader, "RWVOLUMETEXTURE", m_density.Get(), level.mip);
        // Run stands to the left of the &&, so the remaining levels are still dispatched after one
        // has failed, and a single failure leaves ran false.
        ran = MeshingPass::Run(context, shader, level.technique, VolumetricGroups(lw, 4), VolumetricGroups(lh, 4),
                               VolumetricGroups(ld, 4))
              && ran;
        VolumetricUnbindComputeViews();
        // The effect's own variable is cleared too: this volume becomes the next level's input and
        // must not be bound again as an output.
        MeshingPass::BindVolume(shader, "RWGRIDCELLINDEXTEXTURE", nullptr);
        VolumetricSetLevelTarget(shader, "RWVOLUMETEXTURE", nullptr, 0);
    }
    MeshingPass::BindVolume(shader, "GRIDCELLINDEXTEXTURE", nullptr);
    MeshingPass::GiveBack(blockState);
    // Kept past this method because the shadow pass reads it; it goes back at the next generation
    // or in ReleaseFrameResources.
    m_subBlockState = subBlockState;
    m_densityReady = ran;
}

void MeshingVolumetricGeneratorNode::GenerateShadowVolume(RenderContext* context)
{
    // Cleared first, so each early return below leaves the screen pass without a shadow volume and
    // nothing is drawn.
    m_shadowReady = false;
    BaseShader* render = GetRenderShader();
    BaseShader* shader = m_documentShader ? m_generator.GetShader() : nullptr;
    if (!context || !render || !shader || !m_densityReady) return;
    using Format = Platform::Gpu::Format;
    // Set again here because on later motion blur sub-frames the density step returns before it
    // touches the context.
    context->m_world = m_gridToWorld;
    context->UpdateWorldMatrices();

    LightSlot slots[kMaxLightSlots];
    m_slotCount = CollectLightSlots(context, slots);
    const float alphaScale = std::max(m_depthAlphaScale.GetValue(), 0.001f);
    // Decay factor, lower for more scatter: the default 0.3 gives 1 - 0.03 = 0.97. A scatter of 10
    // or more ends at 0.001, a negative one at 1.
    const float decay = std::clamp(1.0f - 0.1f * m_shadowScatter.GetValue(), 0.001f, 1.0f);
    D3D11::VolumeTexture* accumulated[kMaxLightSlots] = {};
    {
        GpuMarker section("VolumetricGenerateShadows");
        for (uint32_t k = 0; k < m_slotCount; ++k) {
            D3D11::VolumeTexture* density =
                    MeshingPass::BorrowVolume(kShadowSize, kShadowSize, kShadowSize, Format::FORMAT_R16_FLOAT);
            D3D11::VolumeTexture* sum =
                    MeshingPass::BorrowVolume(kShadowSize, kShadowSize, kShadowSize, Format::FORMAT_R16_FLOAT);
            // When a volume cannot be borrowed, this light keeps a null entry and the loop goes on
            // with the next.
            if (density && sum) {
                MeshingPass::SetGrid(shader, kShadowSize, kShadowSize, kShadowSize);
                MeshingPass::SetFloat(shader, "ALPHADISTANCESCALE", alphaScale);
                VolumetricSetMatrix(shader, "SHADOWWORLD", slots[k].shadowWorld);
                MeshingPass::BindVolume(shader, "RWVOLUMETEXTURE", density);
                // This step uses the generated tree shader, as the field has to be evaluated again
                // on the light's turned grid; the accumulation after it uses the render effect.
                MeshingPass::Run(context, shader, "GenerateShadowDistanceField", kShadowSize / 4, kShadowSize / 4,
                                 kShadowSize / 4);
                VolumetricUnbindComputeViews();
                MeshingPass::BindVolume(shader, "RWVOLUMETEXTURE", nullptr);
                MeshingPass::SetGrid(render, kShadowSize, kShadowSize, kShadowSize);
                MeshingPass::BindVolume(render, "VOLUMETEXTURE", density);
                MeshingPass::BindVolume(render, "RWACCUMULATEDSHADOWTEXTURE", sum);
                MeshingPass::SetFloat(render, "SHADOWABSORB", m_shadowAbsorb.GetValue());
                MeshingPass::SetFloat(render, "SHADOWDECAY", decay);
                // The dispatch is 16 x 16 x 1 groups: the third axis gets a single group, so the
                // walk along the light is left to the shader.
                MeshingPass::Run(context, render, "AccumulateShadows", kShadowSize / 8, kShadowSize / 8, 1);
                VolumetricUnbindComputeViews();
                MeshingPass::BindVolume(render, "RWACCUMULATEDSHADOWTEXTURE", nullptr);
                MeshingPass::BindVolume(render, "VOLUMETEXTURE", nullptr);
                accumulated[k] = sum;
                // Ownership has moved to accumulated; the null keeps the sum from being given back
                // below while it is still needed.
                sum = nullptr;
            }
            MeshingPass::GiveBack(density);
            MeshingPass::GiveBack(sum);
        }
    }
    {
        GpuMarker section("VolumetricApplyShadows");
        const auto& desc = m_density->GetDesc();
        // The shadow volume takes the density's size so that their mips match cell for cell. Both
        // techniques are checked before anything is bound, and without them m_shadowReady stays
        // false.
        if (EnsureVolume(m_shadow, desc.Width, desc.Height, desc.Depth, Format::FORMAT_R8G8B8A8_UNORM)
            && render->GetTechnique("GenerateShadows") && render->GetTechnique("GenerateShadowsLevel")) {
            static const char* const kTextures[4] = {"ACCUMULATEDSHADOWTEXTURE0", "ACCUMULATEDSHADOWTEXTURE1",
                                                     "ACCUMULATEDSHADOWTEXTURE2", "ACCUMULATEDSHADOWTEXTURE3"};
            static const char* const kTransforms[4] = {"ACCUMULATEDSHADOWTRANSFORM0", "ACCUMULATEDSHADOWTRANSFORM1",
                                                       "ACCUMULATEDSHADOWTRANSFORM2", "ACCUMULATEDSHADOWTRANSFORM3"};
            static const char* const kColours[4] = {"ACCUMULATEDSHADOWCOLOUR0", "ACCUMULATEDSHADOWCOLOUR1",
                                                    "ACCUMULATEDSHADOWCOLOUR2", "ACCUMULATEDSHADOWCOLOUR3"};
            const float none[4] = {0, 0, 0, 0};
            // All four slots are written even with fewer lights. The render effect can be shared
            // with other generators, so an unset slot could still hold another one's light; here
            // it gets no texture, a default matrix and a black colour.
            for (uint32_t k = 0; k < kMaxLightSlots; ++k) {
                MeshingPass::BindVolume(render, kTextures[k], accumulated[k]);
                VolumetricSetMatrix(render, kTransforms[k],
                                    k < m_slotCount ? slots[k].shadowTransform : Core::Matrix44());
                VolumetricSetColour(render, kColours[k], k < m_slotCount ? slots[k].colour : none);
            }
            // With no light slot the base is 1 and the medium is fully lit; with at least one it
            // is 0, and the light comes from the slots.
            const float base[4] = {m_slotCount ? 0.0f : 1.0f, m_slotCount ? 0.0f : 1.0f, m_slotCount ? 0.0f : 1.0f,
                                   m_slotCount ? 0.0f : 1.0f};
            VolumetricSetColour(render, "LIGHTINGBASECOLOUR", base);
            VolumetricSetColour(render, "SHADOWTINTCOLOUR", m_shadowTintColour);
            MeshingPass::SetFloat(render, "SHADOWABSORB", m_shadowAbsorb.GetValue());
            MeshingPass::BindVolume(render, "GRIDCELLINDEXTEXTURE", m_subBlockState);
            MeshingPass::BindVolume(render, "VOLUMETEXTURE", m_density.Get());
            // Only the mips the density pass wrote; 1 and 3 are skipped. A 256 voxel side gives
            // 256, 64 and 16 cells, or 64, 16 and 4 groups.
            for (uint32_t mip : {0u, 2u, 4u}) {
                const uint32_t mw = std::max(desc.Width >> mip, 1u), mh = std::max(desc.Height >> mip, 1u),
                               md = std::max(desc.Depth >> mip, 1u);
                MeshingPass::SetGrid(render, mw, mh, md);
                MeshingPass::SetInt(render, "MIPLEVELINDEX", int32_t(mip));
                VolumetricSetLevelTarget(render, "RWSHADOWVOLUMETEXTURE", m_shadow.Get(), mip);
                MeshingPass::Run(context, render, mip == 0 ? "GenerateShadows" : "GenerateShadowsLevel",
                                 VolumetricGroups(mw, 4), VolumetricGroups(mh, 4), VolumetricGroups(md, 4));
                VolumetricUnbindComputeViews();
                VolumetricSetLevelTarget(render, "RWSHADOWVOLUMETEXTURE", nullptr, 0);
            }
            for (const char* texture : kTextures) MeshingPass::BindVolume(render, texture, nullptr);
            MeshingPass::BindVolume(render, "GRIDCELLINDEXTEXTURE", nullptr);
            MeshingPass::BindVolume(render, "VOLUMETEXTURE", nullptr);
            m_shadowReady = true;
        }
    }
    // Runs whether or not the shadows were applied, so the borrowed sums go back on both paths;
    // unused entries are null.
    for (D3D11::VolumeTexture*& sum : accumulated) MeshingPass::GiveBack(sum);
}

void MeshingVolumetricGeneratorNode::RenderVoxels(RenderContext* context, RenderManager* manager)
{
    BaseShader* render = GetRenderShader();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // Checks the flags rather than the volumes, as an owned volume outlives its frame and may hold
    // an older result.
    if (!render || !m_generator.GetShader() || !m_densityReady || !m_shadowReady || !device) return;
    RenderLayer* layer = context->m_currentRenderLayer;
    // Falls back to the first layer when the context has no current one.
    if (!layer && manager && manager->GetRenderLayerCount() > 0) layer = manager->GetRenderLayer(0);
    D3D11::RenderTarget* target = MeshingPass::LitTarget(layer);
    if (!target || !render->GetTechnique("RenderVoxels")) return;
    // The early returns all stand before this push or on its failure, so the pop at the end always
    // has its match.
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return;
    context->m_world = m_gridToWorld;
    context->UpdateWorldMatrices();
    if (D3D11::ShaderParam* p = render->GetVariableBySemantic("INVRENDERTARGETSIZE")) {
        const float inverse[2] = {1.0f / float(std::max(target->GetWidth(), 1u)),
                                  1.0f / float(std::max(target->GetHeight(), 1u))};
        p->SetFloat2(inverse);
    }
    // The shader's grid is set in voxels of the finest mip, replacing the coarse size that the
    // last shadow dispatch left in the effect.
    const auto& desc = m_density->GetDesc();
    MeshingPass::SetGrid(render, desc.Width, desc.Height, desc.Depth);
    render->SetTexture("DEPTHBUFFER", layer->GetDepthBuffer(context));
    VolumetricSetColour(render, "TINTCOLOUR", m_colour);
    MeshingPass::BindVolume(render, "SHADOWVOLUMETEXTURE", m_shadow.Get());
    MeshingPass::DrawFullScreen(context, render, "RenderVoxels");
    // Both inputs are released after the draw: the shadow volume is written again by the next
    // generation, and the depth buffer may be needed as a target.
    MeshingPass::BindVolume(render, "SHADOWVOLUMETEXTURE", nullptr);
    render->SetTexture("DEPTHBUFFER", nullptr);
    device->PopRenderTargets();
}

} // namespace Tessarine::Fwd
