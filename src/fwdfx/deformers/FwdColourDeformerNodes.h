#pragma once
// "Colour Ramp Deformer" and "Colour Map Deformer": the node types of the
// deformers that paint vertex colours. Each embeds one run-time deformer;
// the ramp type pushes its source channel, modulate function and noise and
// source envelopes into it, the map type only the base's settings.

#include "fwd/deformers/ColourDeformerNodes.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdColourRampDeformerNode : public DeformerTypeOf<FwdColourRampDeformerNode, Fwd::ColourRampDeformerNode> {
public:
    using N = Fwd::ColourRampDeformerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "C2C618BA-A3CE-4C3D-A939-CD1C91BB952B";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr uint32_t kApplyTypeId = Fwd::BaseObjectDeformerNode::kTypeId;
    static constexpr PropertyChoice kSourceChannels[] = {
            {0, "Texture Coordinate U"}, {1, "Texture Coordinate V"}, {2, "Position X"},
            {3, "Position Y"},           {4, "Position Z"},           {5, "Distance"},
            {6, "Fractal Noise"},        {7, "Vertex Index"},         {8, "Weightmap Channel"}};
    static constexpr PropertyChoice kModulateFunctions[] = {{0, "Clamp"}, {1, "Repeat"}, {2, "Sine"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Source Channel", "0"}.Copies(&N::m_sourceChannel).NumberedChoices(kSourceChannels),
            Row{"Attributes", "Source Scale", "1"}.Drives(&N::m_sourceScale),
            Row{"Attributes", "Source Offset", "0"}.Drives(&N::m_sourceOffset),
            Row{"Attributes", "Modulate Function", "0"}
                    .Copies(&N::m_modulateFunction)
                    .NumberedChoices(kModulateFunctions),
            Row{"Attributes", "Noise Scale", "1"}.Drives(&N::m_noiseSize),
            Row{"Attributes", "Lacunarity", "2"}.Drives(&N::m_lacunarity),
            Row{"Attributes", "Gain", "0.5"}.Drives(&N::m_gain),
            Row{"Attributes", "Animation Rate", "1"}.Drives(&N::m_animationRate),
    };
};

class FwdColourMapDeformerNode : public DeformerTypeOf<FwdColourMapDeformerNode, Fwd::ColourMapDeformerNode> {
public:
    static constexpr const char* kClassId = "51C5074A-F9C1-40C8-9869-C50A04FCA70C";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr uint32_t kApplyTypeId = Fwd::BaseObjectDeformerNode::kTypeId;
};

} // namespace Tessarine::FwdFX
