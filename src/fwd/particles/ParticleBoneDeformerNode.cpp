/*
 * Drives bones or chunks of a mesh from GPU particles, in two compute passes per call. The first
 * pass, UpdateBones, runs per bone and updates a rotation buffer that this node keeps between
 * calls; the second, ApplyBoneDisplacement, runs per vertex and reads those rotations to move the
 * vertex buffer. The rotations are only meaningful for one bone count and one playback run, so
 * they are dropped when either changes.
 */
#include "fwd/particles/ParticleBoneDeformerNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUMeshDeformerEmitterNode.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleBoneDeformerNodeListed =
        Scenegraph::ListParameterTable("ParticleBoneDeformerNode", kParticleBoneDeformerNodeParameters);

} // namespace

namespace {
namespace OC = ObjectCompute;
} // namespace

ParticleBoneDeformerNode::ParticleBoneDeformerNode()
{
    Scenegraph::NameParameters(*this, kParticleBoneDeformerNodeParameters);
}

ParticleBoneDeformerNode::~ParticleBoneDeformerNode()
{
    ReleaseRotations();
}

// Clearing the pointer makes the next full apply borrow a new buffer and zero it, which is how the
// accumulated rotation is reset.
void ParticleBoneDeformerNode::ReleaseRotations()
{
    OC::GiveBack(m_rotations);
    m_rotations = nullptr;
}

int32_t ParticleBoneDeformerNode::ApplyBonesToVertexBuffer(RenderContext* context, D3D11::StructuredBuffer* boneRest,
                                                           D3D11::StructuredBuffer* vertices,
                                                           D3D11::StructuredBuffer* boneIndices,
                                                           D3D11::StructuredBuffer* normals)
{
    BaseShader* effect = CurrentShader();
    if (!effect || !boneRest || !context) return 0;

    m_prerollTime.SetDefault(0.0001f);
    AttachEmitter();
    m_emitter->PrepareConnections(context, boneRest, nullptr, 0, 0);

    // Playing from the start turns every bone back.
    if (context->m_time < 0.05f) ReleaseRotations();
    const uint32_t bones = boneRest->GetElementCount();
    // A false result ends the call before any vertex is touched; the rotations go too, since they
    // belonged to the previous set of particles.
    if (!EnsureCapacity(bones)) {
        ReleaseRotations();
        return 0;
    }
    ParticleGPUBufferSet* buffers = GetBufferSet();
    if (!buffers || !buffers->m_positionLife || !vertices) return 0;
    BindMapping(effect, context);
    // There is one rotation per bone: going from 40 bones to 60 would leave the last 20 without an
    // element, so the buffer is replaced rather than reused.
    if (m_rotations && m_rotations->GetElementCount() != bones) ReleaseRotations();
    if (!m_rotations) {
        m_rotations = OC::Borrow(bones, 16);
        if (!m_rotations) return 0;
        // A borrowed buffer may hold old contents. The angles accumulate from frame to frame, so
        // they have to start at zero.
        m_rotations->ClearUnorderedAccessView(0);
    }

    const uint32_t count = vertices->GetElementCount();
    OC::Bind(effect, "POSITIONLIFEBUFFER", buffers->m_positionLife);
    OC::Bind(effect, "RWPOSITIONLIFEBUFFER", buffers->m_positionLife);
    OC::Bind(effect, "RWPROPERTYBUFFER", buffers->m_property);
    OC::Bind(effect, "MOTIONBUFFER", buffers->m_motion);
    OC::Bind(effect, "BONERESTPOSITIONBUFFER", boneRest);
    OC::Bind(effect, "NORMALBUFFER", normals);
    // The element size alone tells the two index layouts apart: 4 bytes means chunk indices,
    // anything else bone indices. The unused input is set to null so that it does not keep a
    // buffer from an earlier call. With no index buffer, both are null and USECHUNKS is 0.
    const bool chunks = boneIndices && boneIndices->GetElementSize() == 4;
    OC::Bind(effect, "CHUNKINDEXBUFFER", chunks ? boneIndices : nullptr);
    OC::Bind(effect, "BONEINDEXBUFFER", chunks ? nullptr : boneIndices);
    OC::BindUInt(effect, "USECHUNKS", chunks ? 1u : 0u);
    OC::Bind(effect, "RWVERTEXBUFFER", vertices);
    OC::BindUInt(effect, "POINTCOUNT", count);
    FeedParameters(effect, *this, kParticleBoneDeformerNodeParameters);
    OC::BindFloat(effect, "CURRENTTIME", context->m_time);
    OC::BindFloat(effect, "TIMEDELTA", context->m_deltaTime);
    OC::Bind(effect, "RWROTATIONBUFFER", m_rotations);
    BindWorld(effect, context);
    // Sized by bones, while the second pass is sized by vertices: 50 bones and 10000 vertices give
    // runs over 50 and then 10000 elements.
    OC::Run(effect, "UpdateBones", bones);
    // The write binding is removed before the same buffer is bound for reading, because Direct3D
    // 11 does not let a resource be bound for shader reading while it is still bound for writing.
    OC::Bind(effect, "RWROTATIONBUFFER", nullptr);
    OC::Bind(effect, "ROTATIONBUFFER", m_rotations);
    OC::Run(effect, "ApplyBoneDisplacement", count);
    OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
    OC::Bind(effect, "ROTATIONBUFFER", nullptr);
    // The bones' pass wrote the particles outside the system's update.
    buffers->MarkContentsChanged();
    return 0;
}

} // namespace Tessarine::Fwd
