#include "fwdfx/generators/FwdFractalNoiseGeneratorNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdFractalNoiseGeneratorNode::kClassId = "27330175-4CC3-445A-AD7F-C7DFB59C251D";

FwdFractalNoiseGeneratorNode::FwdFractalNoiseGeneratorNode() : FwdBaseGeneratorNode("Fractal Noise")
{
    AddFloatProperty("Attributes", "Amount", "1", &m_amount);
    AddFloatProperty("Attributes", "Noise Threshold", "0", &m_threshold);
    AddFloatProperty("Attributes", "Noise Scale", "1", &m_scale);
    AddFloatProperty("Attributes", "Lacunarity", "2", &m_lacunarity);
    AddFloatProperty("Attributes", "Gain", "0.5", &m_gain);
    AddFloatProperty("Attributes", "Animation Speed", "0.1", &m_speed);
    AddIntProperty("Attributes", "Num Octaves", "4", &m_numOctaves);
    BindSceneNode(&m_node);
    SetName("Fractal Noise");
    m_node.SetName("Fractal Noise");
}

FwdFractalNoiseGeneratorNode::~FwdFractalNoiseGeneratorNode()
{
    BindSceneNode(nullptr);
}

void FwdFractalNoiseGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    auto* generator = dynamic_cast<Fwd::FractalNoiseGeneratorNode*>(
        Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target ? target : GetSceneNode())));
    if (!generator) return;
    BindEnvelope("Attributes", "Amount", 0, &generator->m_amount);
    BindEnvelope("Attributes", "Noise Threshold", 0, &generator->m_threshold);
    BindEnvelope("Attributes", "Noise Scale", 0, &generator->m_noiseScale);
    BindEnvelope("Attributes", "Lacunarity", 0, &generator->m_lacunarity);
    BindEnvelope("Attributes", "Gain", 0, &generator->m_gain);
    BindEnvelope("Attributes", "Animation Speed", 0, &generator->m_animationSpeed);
    generator->m_numOctaves = m_numOctaves;
}

} // namespace Tessarine::FwdFX
