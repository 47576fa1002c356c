/*
 * Describes an image-based modulator to a particle effect and draws its mapping shape in the
 * editor. BindToEffect builds a fresh record from the node's current state through MakeRecord,
 * then binds the source image beside it.
 */
#include "fwd/particles/ParticleGPUModulatorNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/RenderContext.h"

#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUModulatorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUModulatorNode", kParticleGPUModulatorNodeParameters);

} // namespace

ParticleGPUModulatorNode::ParticleGPUModulatorNode()
{
    Scenegraph::DeclareParameters(*this, kParticleGPUModulatorNodeParameters);
}

ParticleGPUModulatorNode::~ParticleGPUModulatorNode() = default;

// Adds its own input first, and counts it on top of the base node's.
int32_t ParticleGPUModulatorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceImage);
    return 1 + Scenegraph::Node::GetNodeInputs(out);
}

// The inverse world matrix takes world points into the node's space: with the node moved to x = 3,
// a point at x = 5 maps to x = 2. Value-initialising the record also zeroes its padding.
ParticleGPUModulatorNode::Record ParticleGPUModulatorNode::MakeRecord() const
{
    Record record{};
    const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, m_worldMatrix);
    static_assert(sizeof(inverse.m) == sizeof(record.m_transform), "a matrix is 16 floats");
    std::memcpy(record.m_transform, inverse.m, sizeof(record.m_transform));
    record.m_sourceType = m_sourceType;
    record.m_mappingType = m_mappingType;
    record.m_blendAmount = m_blendAmount.GetValue();
    return record;
}

// The result reports only whether a texture was found; a missing record variable does not make it
// false.
bool ParticleGPUModulatorNode::BindToEffect(RenderContext* context, BaseShader* effect, const char* recordName,
                                            const char* textureName)
{
    if (!effect) return false;
    const Record record = MakeRecord();
    if (recordName)
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(recordName)) p->SetRawValue(&record, sizeof(record));
    // The image's own mapping matrix is not used: the record places it.
    Core::Matrix44 unused;
    D3D11::Texture* texture = m_sourceImage.GetTextureAndTransform(context, &unused);
    if (textureName) effect->SetTexture(textureName, texture);
    return texture != nullptr;
}

void ParticleGPUModulatorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    // Created on first draw, so nodes never shown in the editor do not carry a renderer.
    if (!m_editorRenderer) m_editorRenderer.Reset(new EditorObjectRenderer());
    const float colour[4] = {1.0f, 0.7f, 0.7f, 1.0f};
    if (m_mappingType == kSpherical) {
        m_editorRenderer->DrawSphereOutline(context, m_worldMatrix, colour);
        return;
    }
    Core::Matrix44 shape;
    shape.SetIdentity();
    // A quarter turn about X lays the XY grid in the XZ plane. It is applied before the world
    // matrix, so the node's own transform still places the result.
    if (m_mappingType != kPlanarXY) shape.SetRotationX(1.5707964f);
    m_editorRenderer->DrawGridLines(context, shape * m_worldMatrix, colour);
}

} // namespace Tessarine::Fwd
