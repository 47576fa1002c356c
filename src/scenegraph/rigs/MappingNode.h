#pragma once
// A transformable node that defines a texture-coordinate projection: its
// type, source channel and dimension, a UV scale and offset, and the matrix
// taking points into mapping space (for the perspective type, the view x
// projection of a camera linked into "Transform Modifiers"). The render
// side generates the shader code that uses them.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class MappingNode : public WithParameters<MappingNode, Node> {
public:
    static constexpr uint32_t kPrime = 1669;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);
    static constexpr float kDefaultAspectRatio = 1.7777778f;

    enum MappingType : int32_t {
        kOriginalUVs = 0,
        kPlanar = 1,
        kCubic = 2,
        kSpherical = 3,
        kNormalFaceMap = 4,
        kPerspective = 5,
        kEquirectangular = 6,
    };

    MappingNode();
    ~MappingNode() override;

    uint32_t GetTypeId() const override;
    // World to mapping space.
    virtual Core::Matrix44& GetMappingMatrix(Core::Matrix44& out, RenderContext* context);

    int32_t m_mappingType = kOriginalUVs;
    int32_t m_sourceChannel = 0;
    int32_t m_dimension = 3;
    int32_t m_generatePerPixel = 0;
    int32_t m_showGuides = 0;
    Envelope m_uvScaleX;
    Envelope m_uvScaleY;
    Envelope m_uvOffsetX;
    Envelope m_uvOffsetY;
};

using MappingNodeParameter = Parameter<MappingNode>;
inline constexpr MappingNodeParameter kMappingNodeParameters[] = {
        MappingNodeParameter{&MappingNode::m_uvScaleX, "UV Scale X", "1"},
        MappingNodeParameter{&MappingNode::m_uvScaleY, "UV Scale Y", "1"},
        MappingNodeParameter{&MappingNode::m_uvOffsetX, "UV Offset X", "0"},
        MappingNodeParameter{&MappingNode::m_uvOffsetY, "UV Offset Y", "0"},
};
constexpr const auto& ParametersOf(const MappingNode*) { return kMappingNodeParameters; }

} // namespace Tessarine::Scenegraph
