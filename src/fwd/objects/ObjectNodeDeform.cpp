// The deformer stages of ObjectNode's pipeline: falloff bones for the skin
// pass, and the deformer children (object deformers and spline deformers)
// that move the working positions before subdivision or after one of its
// levels (subdivision particle deformers: after a level only).
#include "fwd/objects/ObjectNode.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/deformers/FoldingNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleDeformation.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/deformers/SplineDeformerNode.h"
#include "scenegraph/rigs/Bone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;

// Rows of the transposed matrix: row r holds column r.
void PutTransposed(const Core::Matrix44& m, float* out)
{
    // The matrices here keep their translation in row 3, so after the transpose it sits in out[3],
    // out[7] and out[11], the last column of the first three rows.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * r + c] = m.m[c][r];
}

// ApplyDeformers and ApplyLevelDeformers take whatever is neither a particle nor an object
// deformer for a spline deformer and cast it unchecked. A further kind accepted here needs its own
// branch in both.
bool IsDeformer(const Scenegraph::BaseNode& node)
{
    return node.IsKindOf(BaseObjectDeformerNode::kTypeId) || node.IsKindOf(SplineDeformerNode::kTypeId) ||
           dynamic_cast<const ParticleDeformation*>(&node);
}

// Whether a deformer set to run after subdivision level `wanted` runs after
// level `level` (from 0) of `count`: right after it, or after the last when
// it asks for more levels than there are.
bool RunsAfterLevel(int32_t wanted, uint32_t level, uint32_t count)
{
    // With count 3, wanted 2 runs at level 1, and wanted 3 or 5 at level 2, the last. Wanted 0
    // matches no level while there is at least one. The 64-bit casts keep the subtraction and the
    // signed comparison with count exact.
    return int64_t(level) == int64_t(wanted) - 1 || (wanted >= int64_t(count) && level + 1 == count);
}

} // namespace

// A record's floats are laid out as: 0 to 15 the skinning matrix, 16 to 31 the inverse rest
// matrix, 32 to 35 the rest position, 36 to 38 the rest pose's third axis, 40 to 43 the falloff
// values, 44 the weight map's index. Slots not written stay zero from the fill. The shader reading
// the buffer depends on these places, so they change together.
void ObjectNode::PackFalloffBone(const Scenegraph::Bone& bone, const Core::Matrix44& toObject,
                                 const std::vector<std::string>* weightMaps, float* record)
{
    std::fill(record, record + kFalloffBoneFloats, 0.0f);
    // Vectors multiply from the left: a rest-pose point goes into the bone's space, out by the
    // bone's present world matrix, then into the node's space. This is the order JointTransform
    // uses for the bound joints.
    PutTransposed(bone.m_inverseRestTransform * bone.m_worldMatrix * toObject, record);
    PutTransposed(bone.m_inverseRestTransform, record + 16);
    const Core::Matrix44& own = bone.m_restTransform;
    for (int k = 0; k < 3; ++k) {
        record[32 + k] = own.m[3][k];
        record[36 + k] = own.m[2][k];
    }
    record[35] = 1.0f;
    const int32_t type = bone.m_falloffType;
    // Types up to 1 give 1, type 2 gives 2, type 3 gives 4 and type 4 gives 8; the max keeps type
    // 0 from giving a half.
    record[40] = float(std::ldexp(1.0, std::max(type - 1, 0)));
    record[41] = bone.m_restLength;
    record[42] = bone.m_strength * (bone.m_scaleStrength != 0 ? bone.m_restLength : 1.0f);
    // With the scale flag set, strength 0.5 on a bone of rest length 4 is stored as 2; without it,
    // as 0.5.
    record[43] = bone.m_restLength;
    // The index counts in the order of the layer's weight map names. It stays -1 when the layer
    // has no maps, the bone names none or the name is not found; of equal names the last one wins.
    int32_t map = -1;
    if (weightMaps && !bone.m_weightMapName.empty())
        for (size_t i = 0; i < weightMaps->size(); ++i)
            if ((*weightMaps)[i] == bone.m_weightMapName) map = int32_t(i);
    // The index goes in as integer bits, not as a float value, so the reader has to take this slot
    // as an integer.
    std::memcpy(record + 44, &map, sizeof(map));
}

void ObjectNode::UploadFalloffBones()
{
    const ObjectLayer* layer = GetCurrentLayer();
    const uint32_t b = uint32_t(m_falloffBones.size());
    if (!layer) return;
    // The buffer is kept from call to call while the bone count stays the same and is replaced
    // when it changes: 3 bones need 36 elements of 16 bytes, 12 for each bone. Without bones it is
    // dropped, so a null buffer also stands for no falloff bones.
    if (m_falloffBoneBuffer && (b == 0 || m_falloffBoneBuffer->GetElementCount() != b * 12)) {
        m_falloffBoneBuffer->Release();
        m_falloffBoneBuffer = nullptr;
    }
    if (b == 0) return;
    if (!m_falloffBoneBuffer) {
        m_falloffBoneBuffer = new D3D11::StructuredBuffer();
        // A failed creation leaves the pointer null, so the next call tries again instead of
        // locking a half-made buffer.
        if (!m_falloffBoneBuffer->Create(b * 12, 16, true, false, nullptr)) {
            m_falloffBoneBuffer->Release();
            m_falloffBoneBuffer = nullptr;
            return;
        }
    }
    auto* records = static_cast<float*>(m_falloffBoneBuffer->Lock());
    if (!records) return;
    // The bones' world space into the node's object space: the skin pass
    // works on object-space points, which the draw places by the node's
    // world matrix.
    const Core::Matrix44 toObject = Core::MatrixInverse(nullptr, m_worldMatrix);
    const std::vector<std::string>* names = layer->m_weightMaps ? &layer->m_weightMaps->m_names : nullptr;
    for (uint32_t i = 0; i < b; ++i) {
        float* record = records + i * kFalloffBoneFloats;
        if (m_falloffBones[i]) {
            PackFalloffBone(*m_falloffBones[i], toObject, names, record);
        } else {
            // No bone: no pull.
            std::fill(record, record + kFalloffBoneFloats, 0.0f);
            // Index -1, as for a bone without a weight map; the zero left by the fill would name
            // the first map.
            const int32_t none = -1;
            std::memcpy(record + 44, &none, sizeof(none));
        }
    }
    m_falloffBoneBuffer->Unlock();
}

// The result follows the order of the children, which is also the order the deformers run in, each
// on the positions the one before it left. The manager's out-of-range switch skips the time test
// but not the active flag.
std::vector<Scenegraph::BaseNode*> ObjectNode::PlayingDeformers(const RenderContext& context,
                                                                const RenderManager* manager) const
{
    std::vector<Scenegraph::BaseNode*> deformers;
    const bool forced = manager && manager->m_renderOutOfRange;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child || !child->m_active || !IsDeformer(*child)) continue;
        if (forced || child->IsInRangeAt(context.m_absoluteTime)) deformers.push_back(child);
    }
    return deformers;
}

// Unlike PlayingDeformers this tests no time range: an active fold counts at any time.
std::vector<Scenegraph::BaseNode*> ObjectNode::FoldingChildren() const
{
    std::vector<Scenegraph::BaseNode*> folds;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (child && child->m_active && child->IsKindOf(FoldingNode::kTypeId)) folds.push_back(child);
    }
    return folds;
}

void ObjectNode::ApplyFolds(RenderContext* context, ObjectLayer* layer, const std::vector<Scenegraph::BaseNode*>& folds,
                            D3D11::StructuredBuffer* output)
{
    BaseShader* effect = DeformEffect();
    if (!effect || !output) return;
    const uint32_t n = uint32_t(layer->m_pointSkin.size());
    for (Scenegraph::BaseNode* child : folds) {
        auto* fold = static_cast<FoldingNode*>(child);
        fold->Fold(layer, context);
        // A fold without positions after its Fold call is passed over, and the output keeps what
        // it held.
        if (!fold->GetPositionBuffer()) continue;
        OC::Bind(effect, "VERTEXBUFFER", layer->m_positions);
        OC::Bind(effect, "POINTBUFFER", fold->GetPositionBuffer());
        OC::Bind(effect, "RWVERTEXBUFFER", output);
        OC::BindUInt(effect, "POINTCOUNT", n);
        OC::Run(effect, "ApplyFoldDeformer", n, context);
        // Direct3D 11 does not let a buffer be bound for writing and reading at once, so the
        // output is released here for the passes that read it next.
        OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
    }
}

void ObjectNode::ApplyDeformers(RenderContext* context, ObjectLayer* layer,
                                const std::vector<Scenegraph::BaseNode*>& deformers, bool full)
{
    ObjectGeometryState& g = context->m_objectDeformContext;
    // True when subdivision levels follow this stage. Deformers meant for after subdivision are
    // then left to ApplyLevelDeformers; with no levels to wait for, they run here on the mesh's
    // own points.
    const bool levels = full && m_subdivisionLevels > 0;
    // Deformers read the layer's pieces and neighbour lists.
    if (!deformers.empty()) layer->EnsureTopology();
    for (Scenegraph::BaseNode* child : deformers) {
        if (!g.m_objectPositionBuffer) return;
        if (auto* particles = dynamic_cast<ParticleDeformation*>(child)) {
            // Particle snapping works on subdivision levels only.
            if (!particles->RunsOnLevelsOnly()) ApplyParticleDeformer(context, layer, *particles, levels);
        } else if (child->IsKindOf(BaseObjectDeformerNode::kTypeId)) {
            auto* deformer = static_cast<BaseObjectDeformerNode*>(child);
            if (deformer->AppliesAfterSubdivision() && levels) continue;
            // This comes before the buffers are gathered, since the normals are taken from the
            // context just below and have to match the positions earlier deformers left.
            if (deformer->NeedsNormals()) RegenerateNormals(context, layer);
            DeformerBuffers buffers;
            buffers.m_positions = g.m_objectPositionBuffer;
            buffers.m_normals = g.m_vertexNormalBuffer;
            buffers.m_uvs = g.m_vertexUVBuffer;
            buffers.m_colours = g.m_colourBuffer;
            buffers.m_chunkIndex = layer->m_chunkIndex;
            buffers.m_chunkCentres = layer->m_chunkCentres;
            buffers.m_neighbourOffsets = layer->m_uniqueList;
            buffers.m_neighbourIndices = layer->m_uniqueIndices;
            deformer->DeformMesh(context, buffers);
        } else {
            auto* spline = static_cast<SplineDeformerNode*>(child);
            // A nonzero order means after subdivision; such a spline still runs here when no
            // levels follow.
            if (spline->m_subdivisionOrder != 0 && levels) continue;
            spline->DeformPoints(context, g.m_objectPositionBuffer, g.m_vertexNormalBuffer);
        }
    }
}

void ObjectNode::ApplyParticleDeformer(RenderContext* context, ObjectLayer* layer, ParticleDeformation& particles,
                                       bool levels)
{
    ObjectGeometryState& g = context->m_objectDeformContext;
    // One set to run after a subdivision level waits for that level.
    if (levels && particles.GetDeformationLevel() >= 1) return;
    // The stretch along the particles' motion needs the point normals.
    if (!g.m_vertexNormalBuffer && particles.NeedsPointNormals()) RegenerateNormals(context, layer);
    // Built after the normals are regenerated, as it takes the context's normal buffer as it is
    // now. Moving points needs no more than this; pieces and bones add their rest data and the
    // index of each point into it.
    ParticleDeformTarget target{
            .layer = layer, .vertices = g.m_objectPositionBuffer, .normals = g.m_vertexNormalBuffer};
    switch (particles.GetMoves()) {
    case ParticleDeformation::Moves::kPoints:
        break;
    case ParticleDeformation::Moves::kPieces:
        // The layer's pieces: their centres and the piece of each point.
        if (!layer->m_chunkCentres || !layer->m_chunkIndex) return;
        target.rest = layer->m_chunkCentres;
        target.indices = layer->m_chunkIndex;
        break;
    case ParticleDeformation::Moves::kBones:
        // The node's joints and the bone of each point.
        if (!m_jointInfoBuffer || m_jointInfoBuffer->GetElementCount() < 2) return;
        target.rest = m_jointInfoBuffer;
        target.indices = layer->m_boneIndices;
        break;
    }
    // Stage 0 stands for the mesh's own points; ApplyLevelDeformers passes the level plus one.
    particles.Deform(context, target, 0);
}

// Runs once the points of `level` (from 0) are the context's working positions, and picks those
// deformers that ApplyDeformers held back and that belong after this level.
void ObjectNode::ApplyLevelDeformers(RenderContext* context, ObjectLayer* layer,
                                     const std::vector<Scenegraph::BaseNode*>& deformers, uint32_t level, uint32_t count)
{
    ObjectGeometryState& g = context->m_objectDeformContext;
    if (!deformers.empty()) layer->EnsureTopology();
    for (Scenegraph::BaseNode* child : deformers) {
        // A level's points lie in a working buffer. If the context still points at one of the
        // layer's own buffers, deforming would write over the mesh's data, which other draws of
        // the layer start from.
        if (!g.m_objectPositionBuffer || layer->Owns(g.m_objectPositionBuffer)) return;
        if (auto* particles = dynamic_cast<ParticleDeformation*>(child)) {
            // Bones and pieces move on the mesh's own points only.
            const int32_t wanted = particles->GetDeformationLevel();
            // Those asking for less than 1 belong to the stage before subdivision. With count 2,
            // one asking for 3 runs at level 1 and is given stage 2.
            if (wanted >= 1 && RunsAfterLevel(wanted, level, count)) {
                const ParticleDeformTarget target{
                        .layer = layer, .vertices = g.m_objectPositionBuffer, .normals = g.m_vertexNormalBuffer};
                particles->Deform(context, target, int32_t(level) + 1);
            }
        } else if (child->IsKindOf(BaseObjectDeformerNode::kTypeId)) {
            auto* deformer = static_cast<BaseObjectDeformerNode*>(child);
            if (!deformer->AppliesAfterSubdivision() || !RunsAfterLevel(deformer->m_subdivisionLevel, level, count))
                continue;
            if (deformer->NeedsNormals()) RegenerateNormals(context, layer);
            // The layer's topology tables do not describe a level's points.
            DeformerBuffers buffers;
            buffers.m_positions = g.m_objectPositionBuffer;
            buffers.m_normals = g.m_vertexNormalBuffer;
            buffers.m_uvs = g.m_vertexUVBuffer;
            buffers.m_colours = g.m_colourBuffer;
            deformer->DeformMesh(context, buffers);
        } else {
            auto* spline = static_cast<SplineDeformerNode*>(child);
            // The opposite of the test in ApplyDeformers: order 0 has already run before
            // subdivision.
            if (spline->m_subdivisionOrder == 0 || !RunsAfterLevel(spline->m_subdivisionLevel, level, count)) continue;
            spline->DeformPoints(context, g.m_objectPositionBuffer, g.m_vertexNormalBuffer);
        }
    }
}

} // namespace Tessarine::Fwd
