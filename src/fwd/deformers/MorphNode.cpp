/*
 * Keeps the morph targets in step with the layer shown by the parent object and adds their
 * weighted offsets to a vertex buffer on the GPU. Update does the matching on the CPU through
 * PrepareMorph; ApplyMorph is a separate call that relies on the layer bound there and does
 * nothing without one. The weight texture is looked up once per ApplyMorph and selects the
 * technique for all of its passes.
 */
#include "fwd/deformers/MorphNode.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/objectbase/ObjectAnimationBuffers.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objectbase/ObjectLayerHolder.h"
#include "fwd/render/RenderContext.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "resource/ObjectLayer.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace OC = ObjectCompute;

MorphNode::MorphNode()
{
    // These are the two kinds GetWeightTexture can read; a new kind needs a branch there as well.
    m_weightControllers.AddAcceptedType(RenderToTextureNode::kTypeId);
    m_weightControllers.AddAcceptedType(ImagePlaneNode::kTypeId);
}

MorphNode::~MorphNode() = default;

int32_t MorphNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_weightControllers);
    return 1 + TessarineResource::MorphNode::GetNodeInputs(out);
}

TessarineResource::ObjectLayer* MorphNode::GetParentLayer(Scenegraph::BaseNode* parent)
{
    const auto* object = dynamic_cast<const ObjectLayerHolder*>(parent);
    return object ? object->GetCurrentObjectLayer() : nullptr;
}

void MorphNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                       Scenegraph::BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    if (dynamic_cast<const ObjectLayerHolder*>(parent))
        PrepareMorph(parent, static_cast<RenderContext*>(context));
}

void MorphNode::PrepareMorph(Scenegraph::BaseNode* object, RenderContext*)
{
    SyncMorphTargets(object);
}

bool MorphNode::IsMorphActive() const
{
    if (!GetTargetLayer()) return false;
    // This limit is lower than kMinWeight: a weight of 0.00005 counts as active here, yet
    // ApplyMorph runs no pass for it.
    for (int32_t i = 0; i < GetNumTargets(); ++i)
        if (std::fabs(GetTarget(i)->m_weight.GetValue()) > 0.00001f) return true;
    return false;
}

void MorphNode::SetMorphEffect(BaseShader* effect)
{
    // The reference is taken before Reset lets go of the old one, so setting the effect that is
    // already held cannot destroy it in between.
    if (effect) effect->AddRef();
    m_morphEffect.Reset(effect);
}

D3D11::Texture* MorphNode::GetWeightTexture(Core::Matrix44& transform) const
{
    // Set first, so that a return without a texture still leaves the caller a defined matrix.
    transform.SetIdentity();
    Scenegraph::BaseNode* controller = m_weightControllers.GetNumLinks() > 0 ? m_weightControllers.GetNode(0) : nullptr;
    if (!controller) return nullptr;
    if (controller->IsKindOf(RenderToTextureNode::kTypeId)) {
        transform = m_worldMatrix;
        return static_cast<RenderToTextureNode*>(controller)->GetOutputTexture();
    }
    if (controller->IsKindOf(ImagePlaneNode::kTypeId)) {
        // Goes from this node's space through the world into the plane's own space. With
        // unrotated, unscaled nodes at x = 5 and plane at x = 3, the node's origin lands at x = 2.
        Core::Matrix44 inverse;
        inverse.SetInverse(controller->m_worldMatrix, false, nullptr);
        transform = m_worldMatrix * inverse;
        return static_cast<ImagePlaneNode*>(controller)->GetTexture();
    }
    return nullptr;
}

void MorphNode::ApplyMorph(RenderContext* context, D3D11::StructuredBuffer* vertices, BaseShader* fallback)
{
    BaseShader* effect = m_morphEffect ? m_morphEffect.Get() : fallback;
    const TessarineResource::ObjectLayer* layer = GetTargetLayer();
    if (!effect || !vertices || !layer) return;
    const uint32_t count = vertices->GetElementCount();
    OC::Bind(effect, "RWVERTEXBUFFER", vertices);
    OC::BindUInt(effect, "POINTCOUNT", count);
    Core::Matrix44 transform;
    D3D11::Texture* texture = GetWeightTexture(transform);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("WEIGHTTEXTURE")) p->SetTexture(texture);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("WEIGHTTEXTURETRANSFORM")) p->SetMatrix(transform);
    const char* technique = texture ? "ApplyMorphWeightTexture" : "ApplyMorph";
    if (!OC::HasTechnique(effect, technique)) return;
    // The passes work on the same buffer one after another, so the offsets of several targets add
    // up. Negative weights run too, since only the size is compared.
    for (int32_t i = 0; i < GetNumTargets(); ++i) {
        const TessarineResource::MorphTarget* target = GetTarget(i);
        const float weight = target->m_weight.GetValue();
        if (std::fabs(weight) <= kMinWeight) continue;
        // The first morph of exactly the target's name, as many offsets as
        // the buffer has vertices.
        for (const auto& morph : layer->m_morphs) {
            if (!morph || morph->m_name != target->m_name) continue;
            auto* gpuMorph = dynamic_cast<Morph*>(morph.get());
            D3D11::StructuredBuffer* offsets = gpuMorph ? gpuMorph->GetPointOffsetBuffer() : nullptr;
            // Offsets are single floats, three per vertex: 1000 vertices need 3000 elements. A
            // morph of another size is skipped, and the break below means a later morph of the
            // same name is not tried instead.
            if (offsets && offsets->GetElementCount() == count * 3) {
                OC::Bind(effect, "POINTBUFFER", offsets);
                OC::BindFloat(effect, "MORPHWEIGHT", weight);
                OC::Run(effect, technique, count, context);
            }
            break;
        }
    }
    // The effect may be the object's own deform effect, so the texture is not left set on it once
    // the targets are done.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("WEIGHTTEXTURE")) p->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
