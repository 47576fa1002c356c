/*
 * Registers the fractal noise settings and pushes them into a run-time generator. The constructor
 * keeps the registered rows in m_rows, and ApplyProperties uses them after the base has applied
 * the common generator properties.
 */
#include "fwdfx/generators/FwdFractalNoiseGeneratorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdFractalNoiseGeneratorNode::kClassId = "27330175-4CC3-445A-AD7F-C7DFB59C251D";

namespace {
using FractalRow = FXBase::PropertyRow<Fwd::FractalNoiseGeneratorNode, FwdFractalNoiseGeneratorNode>;
} // namespace

FwdFractalNoiseGeneratorNode::FwdFractalNoiseGeneratorNode() : FwdBaseGeneratorNode("Fractal Noise")
{
    using N = Fwd::FractalNoiseGeneratorNode;
    // Rows with Drives feed an envelope, so their values can vary over time; "Num Octaves" is a
    // plain integer and is copied.
    static const FractalRow kRows[] = {
            FractalRow{"Attributes", "Amount", "1"}.Drives(&N::m_amount),
            FractalRow{"Attributes", "Noise Threshold", "0"}.Drives(&N::m_threshold),
            FractalRow{"Attributes", "Noise Scale", "1"}.Drives(&N::m_noiseScale),
            FractalRow{"Attributes", "Lacunarity", "2"}.Drives(&N::m_lacunarity),
            FractalRow{"Attributes", "Gain", "0.5"}.Drives(&N::m_gain),
            FractalRow{"Attributes", "Animation Speed", "0.1"}.Drives(&N::m_animationSpeed),
            FractalRow{"Attributes", "Num Octaves", "4"}.Copies(&N::m_numOctaves),
    };
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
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
    // A null target means the bound scene node. If the node found is not a fractal noise
    // generator, the cast gives null and only the base's properties have been applied.
    auto* generator = dynamic_cast<Fwd::FractalNoiseGeneratorNode*>(
        Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target ? target : GetSceneNode())));
    if (generator) m_rows->ApplyTo(*this, *generator);
}

} // namespace Tessarine::FwdFX
