#include "fwdfx/RegisterPlugin.h"

#include "core/renderer/BaseRenderDevice.h"
#include "fwd/EngineRenderDevice.h"
#include "fwdfx/FwdBeatPulseModifierNode.h"
#include "fwdfx/FwdBone.h"
#include "fwdfx/FwdBoundingBoxNode.h"
#include "fwdfx/FwdCamera.h"
#include "fwdfx/FwdCameraFocusNode.h"
#include "fwdfx/FwdClearGeneratorNode.h"
#include "fwdfx/FwdParentToVertexNode.h"
#include "fwdfx/FwdClipBoxNode.h"
#include "fwdfx/FwdColourRamp.h"
#include "fwdfx/FwdColourTextureRamp.h"
#include "fwdfx/FwdEnvelopeModifierNodes.h"
#include "fwdfx/FwdGlobalMaterialNode.h"
#include "fwdfx/FwdIKChainNode.h"
#include "fwdfx/FwdImage2DNode.h"
#include "fwdfx/FwdImagePlaneNode.h"
#include "fwdfx/FwdInvertPostProcess.h"
#include "fwdfx/FwdLayerPrecompNode.h"
#include "fwdfx/FwdLightNodes.h"
#include "fwdfx/FwdMDDDeformerNode.h"
#include "fwdfx/FwdMeshLightNodes.h"
#include "fwdfx/FwdMaterialNode.h"
#include "fwdfx/FwdMathModifierNode.h"
#include "fwdfx/FwdMorphNode.h"
#include "fwdfx/FwdMultiMaterialSelectNode.h"
#include "fwdfx/FwdNode.h"
#include "fwdfx/FwdNodeHierarchy.h"
#include "fwdfx/FwdObjectNode.h"
#include "fwdfx/FwdOverlayLayerNode.h"
#include "fwdfx/FwdParticleGPUPrimitiveEmitterNode.h"
#include "fwdfx/FwdParticleGPUCurlNoiseAffectorNode.h"
#include "fwdfx/FwdParticleGPUVelocityAffectorNode.h"
#include "fwdfx/FwdPrimitiveNodes.h"
#include "fwdfx/FwdRealflowParticleNode.h"
#include "fwdfx/FwdParticleGPUNode.h"
#include "fwdfx/FwdRegion2DNode.h"
#include "fwdfx/FwdRenderLayerNode.h"
#include "fwdfx/FwdRenderToSurfacesNode.h"
#include "fwdfx/FwdRenderToTextureNode.h"
#include "fwdfx/FwdScene.h"
#include "fwdfx/FwdSkyLightNode.h"
#include "fwdfx/FwdSplineDeformerNode.h"
#include "fwdfx/FwdParticleBoneDeformerNode.h"
#include "fwdfx/FwdParticleMeshDeformerNode.h"
#include "fwdfx/FwdTransformDeformerNode.h"
#include "fwdfx/FwdSubdivisionParticleDeformerNode.h"
#include "fwdfx/FwdPlainMoEffectorNode.h"
#include "fwdfx/FwdRandomiseMoEffectorNode.h"
#include "fwdfx/FwdTargetMoEffectorNode.h"
#include "fwdfx/FwdFoldingDeformerNode.h"
#include "fwdfx/FwdSplineNode.h"
#include "fwdfx/FwdTextNode.h"
#include "fwdfx/FwdTiledVolumetricLightingNode.h"
#include "fwdfx/FwdTimeStretchNode.h"
#include "fwdfx/FwdTransformFromVertexNode.h"
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/resources/ImporterClasses.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/effect/Effect.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

template <class T> FXBase::Node* Create()
{
    return new T();
}

// The node-type classes this build constructs, by the class name their
// catalogue rows give. A row whose class is missing here creates nothing.
struct BuiltClass {
    const char* m_className;
    FXBase::Node* (*m_create)();
};
const BuiltClass kBuiltClasses[] = {
    {"FwdNode", &Create<FwdNode>},
    {"FwdNodeHierarchy", &Create<FwdNodeHierarchy>},
    {"FwdLayerPrecompNode", &Create<FwdLayerPrecompNode>},
    {"FwdObjectNode", &Create<FwdObjectNode>},
    {"FwdCamera", &Create<FwdCamera>},
    {"FwdOrbitCamera", &Create<FwdOrbitCamera>},
    {"FwdCameraFocusNode", &Create<FwdCameraFocusNode>},
    {"FwdParentToVertexNode", &Create<FwdParentToVertexNode>},
    {"FwdPrimitive2DNode", &Create<FwdPrimitive2DNode>},
    {"FwdPrimitive3DNode", &Create<FwdPrimitive3DNode>},
    {"FwdMaterialNode", &Create<FwdMaterialNode>},
    {"FwdGlobalMaterialNode", &Create<FwdGlobalMaterialNode>},
    {"FwdMultiMaterialSelectNode", &Create<FwdMultiMaterialSelectNode>},
    {"FwdRenderLayerNode", &Create<FwdRenderLayerNode>},
    {"FwdRenderToTextureNode", &Create<FwdRenderToTextureNode>},
    {"FwdBoundingBoxNode", &Create<FwdBoundingBoxNode>},
    {"FwdTextNode", &Create<FwdTextNode>},
    {"FwdLight", &Create<FwdLight>},
    {"FwdAmbientLight", &Create<FwdAmbientLight>},
    {"FwdAreaLight", &Create<FwdAreaLight>},
    {"FwdDirectionalLight", &Create<FwdDirectionalLight>},
    {"FwdEnvelopeModifierNode", &Create<FwdEnvelopeModifierNode>},
    {"FwdSmoothEnvelopeModifierNode", &Create<FwdSmoothEnvelopeModifierNode>},
    {"FwdTriggerableEnvelopeModifierNode", &Create<FwdTriggerableEnvelopeModifierNode>},
    {"FwdMathModifierNode", &Create<FwdMathModifierNode>},
    {"FwdBeatPulseModifierNode", &Create<FwdBeatPulseModifierNode>},
    {"FwdImagePlaneNode", &Create<FwdImagePlaneNode>},
    {"FwdMDDDeformerNode", &Create<FwdMDDDeformerNode>},
    {"FwdRealflowParticleNode", &Create<FwdRealflowParticleNode>},
    {"FwdParticleGPUNode", &Create<FwdParticleGPUNode>},
    {"FwdParticleGPUPrimitiveEmitterNode", &Create<FwdParticleGPUPrimitiveEmitterNode>},
    {"FwdBone", &Create<FwdBone>},
    {"FwdIKChainNode", &Create<FwdIKChainNode>},
    {"FwdTimeStretchNode", &Create<FwdTimeStretchNode>},
    {"FwdClipBoxNode", &Create<FwdClipBoxNode>},
    {"FwdTransformFromVertexNode", &Create<FwdTransformFromVertexNode>},
    {"FwdSplineDeformerNode", &Create<FwdSplineDeformerNode>},
    {"FwdTransformDeformerNode", &Create<FwdTransformDeformerNode>},
    {"FwdSubdivisionParticleDeformerNode", &Create<FwdSubdivisionParticleDeformerNode>},
    {"FwdPlainMoEffectorNode", &Create<FwdPlainMoEffectorNode>},
    {"FwdRandomiseMoEffectorNode", &Create<FwdRandomiseMoEffectorNode>},
    {"FwdTargetMoEffectorNode", &Create<FwdTargetMoEffectorNode>},
    {"FwdFoldingDeformerNode", &Create<FwdFoldingDeformerNode>},
    {"FwdParticleMeshDeformerNode", &Create<FwdParticleMeshDeformerNode>},
    {"FwdParticleBoneDeformerNode", &Create<FwdParticleBoneDeformerNode>},
    {"FwdMorphNode", &Create<FwdMorphNode>},
    {"FwdParticleGPUVelocityAffectorNode", &Create<FwdParticleGPUVelocityAffectorNode>},
    {"FwdParticleGPUCurlNoiseAffectorNode", &Create<FwdParticleGPUCurlNoiseAffectorNode>},
    {"FwdSplineNode", &Create<FwdSplineNode>},
    {"FwdOverlayLayerNode", &Create<FwdOverlayLayerNode>},
    {"FwdRenderToSurfacesNode", &Create<FwdRenderToSurfacesNode>},
    {"FwdRegion2DNode", &Create<FwdRegion2DNode>},
    {"FwdScene", &Create<FwdScene>},
    {"FwdTiledVolumetricLightingNode", &Create<FwdTiledVolumetricLightingNode>},
    {"FwdSkyLightNode", &Create<FwdSkyLightNode>},
    {"FwdMeshAreaLight", &Create<FwdMeshAreaLight>},
    {"FwdMeshPointLight", &Create<FwdMeshPointLight>},
    {"FwdColourRamp", &Create<FwdColourRamp>},
    {"FwdColourTextureRamp", &Create<FwdColourTextureRamp>},
    {"FwdImage2DNode", &Create<FwdImage2DNode>},
    {"FwdInvertPostProcess", &Create<FwdInvertPostProcess>},
    {"FwdClearGeneratorNode", &Create<FwdClearGeneratorNode>},
};

FXBase::Node* CreateRow(const NodeTypeRow& row)
{
    for (const BuiltClass& built : kBuiltClasses)
        if (std::strcmp(built.m_className, row.m_className) == 0) return built.m_create();
    return nullptr;
}

intptr_t Text(const char* text)
{
    return reinterpret_cast<intptr_t>(text);
}

} // namespace

void RegisterPlugin(FXBase::Factory* factory)
{
    if (!factory) return;
    factory->RegisterEffects(&DescribeEffect);
    factory->RegisterResourceImporters(&DescribeResourceImporter);
    factory->RegisterPropertyModifiers(&DescribePropertyModifier);
    factory->SetRenderDeviceCreator(&NewRenderDevice);
}

intptr_t DescribeEffect(int32_t request, int32_t index)
{
    if (index < 0 || index >= kNumNodeTypes) return 0;
    const NodeTypeRow& row = kNodeTypeRows[index];
    switch (request) {
    case 0: return Text(row.m_classId);
    case 1: return Text(row.m_name);
    case 2: return Text(row.m_description);
    case 3: return Text(row.m_group);
    case 4: return row.m_colour;
    case 5: {
        FXBase::Node* node = CreateRow(row);
        if (auto* effect = dynamic_cast<FXBase::Effect*>(node)) {
            FXBase::EffectDescriptor descriptor;
            descriptor.m_classId = row.m_classId;
            descriptor.m_name = row.m_name;
            descriptor.m_group = row.m_group;
            descriptor.m_description = row.m_description;
            descriptor.m_colour = row.m_colour;
            effect->SetDescriptor(descriptor);
        }
        return reinterpret_cast<intptr_t>(node);
    }
    default: return 0;
    }
}

intptr_t DescribeResourceImporter(int32_t request, int32_t index)
{
    if (index < 0 || index >= kNumImporters) return 0;
    const ImporterRow& row = kImporterRows[index];
    switch (request) {
    case 0: return Text(row.m_classId);
    case 1: return Text(row.m_name);
    case 2: return Text(row.m_description);
    case 3: return Text(row.m_group);
    case 4: {
        FXBase::ResourceImporter* importer = CreateBuiltImporter(row.m_className);
        if (importer) importer->SetDescriptor(row.m_classId, row.m_name, row.m_description, row.m_group);
        return reinterpret_cast<intptr_t>(importer);
    }
    default: return 0;
    }
}

intptr_t DescribePropertyModifier(int32_t /*request*/, int32_t /*index*/)
{
    return 0;
}

void* NewRenderDevice()
{
    return static_cast<Core::BaseRenderDevice*>(new Fwd::RenderDevice());
}

} // namespace Tessarine::FwdFX
