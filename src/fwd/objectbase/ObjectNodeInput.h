#pragma once
// The input through which a node takes another node's geometry (cloners
// onto a mesh, emitters from a surface, deformers and light bakers reading
// it), and the record in which a linked node hands over its current GPU
// geometry. The input accepts the eleven node kinds that can supply the
// record (by type-id factor) and resolves a link only while the render
// context's time lies in the linked node's time range, at the node's local
// time t = context time − start time × 0.01.
//
// A kind supplies the record through ObjectInstanceProvider: the input
// saves the context's time fields and per-draw object state, resets the
// state, lets the node fill the record (preparing its state first when
// asked, its own per-draw state winning over its base buffers), then puts
// the saved state and times back. A failure leaves the record and the
// context as they were; nothing is logged.

#include "core/math/Matrix44.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class RenderContext;

// One linked node's geometry for this frame; nothing in it is owned.
struct ObjectInstanceData {
    ObjectInstanceData();

    Core::Matrix44 m_world;
    Core::Matrix44 m_previousWorld;
    float m_offset[3] = {0, 0, 0};
    uint32_t m_vertexCount = 0;
    uint32_t m_nodeBuffer1Count = 0;
    uint32_t m_triangleCount = 0;
    uint32_t m_wingedEdgeCount = 0;
    D3D11::StructuredBuffer* m_vertexBuffer = nullptr;     // current (deformed) positions, float4
    D3D11::StructuredBuffer* m_ownVertexBuffer = nullptr;  // the node's base positions
    D3D11::StructuredBuffer* m_vertexNormalBuffer = nullptr;
    D3D11::StructuredBuffer* m_vertexUVBuffer = nullptr;   // float2 per vertex
    D3D11::StructuredBuffer* m_colourBuffer = nullptr;     // packed RGBA per vertex
    D3D11::StructuredBuffer* m_nodeBuffers[3] = {};        // node buffers 1 to 3
    D3D11::StructuredBuffer* m_wingedEdgeBuffer = nullptr; // four uints per edge
    D3D11::StructuredBuffer* m_moreNodeBuffers[4] = {};    // node buffers 4 to 7
    D3D11::StructuredBuffer* m_triangleIndexBuffer = nullptr;
    D3D11::StructuredBuffer* m_uvBuffer = nullptr;
    D3D11::StructuredBuffer* m_normalBuffer = nullptr;
    D3D11::StructuredBuffer* m_tangentBuffer = nullptr;
    // Counts the GPU wrote (first uint of each), for geometry whose size is
    // known only on the GPU; null otherwise.
    D3D11::StructuredBuffer* m_vertexCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_triangleCountBuffer = nullptr;
    // Polygons as authored: per polygon (first position in the index
    // buffer, corner count), then the point of every corner; null and 0
    // for geometry without polygons.
    D3D11::StructuredBuffer* m_polygonListBuffer = nullptr;
    D3D11::StructuredBuffer* m_polygonIndexBuffer = nullptr;
    uint32_t m_polygonCount = 0;
    float m_bounds[6] = {0, 0, 0, 0, 0, 0};
    float m_colour[4] = {1, 1, 1, 1};
    // The colour texture of the first surface, or null.
    D3D11::Texture* m_colourTexture = nullptr;
    void* m_material = nullptr;
    // Per triangle its material (uint, an index into m_materialColours),
    // and the colour of every material (four floats each); null and empty
    // for geometry of one material.
    D3D11::StructuredBuffer* m_triangleMaterialBuffer = nullptr;
    std::vector<float> m_materialColours;
    // Weight maps: per vertex (entry count, first entry), per entry (map
    // index, weight as float bits); null and 0 without weight maps.
    D3D11::StructuredBuffer* m_weightMapOffsetBuffer = nullptr;
    D3D11::StructuredBuffer* m_weightMapEntryBuffer = nullptr;
    uint32_t m_weightMapCount = 0;
};

// What a node kind that can be linked to an object node input implements.
class ObjectInstanceProvider {
public:
    virtual ~ObjectInstanceProvider() = default;
    // Fills the record at the node's local time; false when the node's
    // geometry does not exist. The context's per-draw object state has just
    // been reset; with `prepare` the node brings it up to date first.
    virtual bool FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare,
                                    float localTime) = 0;
};

class ObjectNodeInput : public Scenegraph::NodeInput {
public:
    // Type-id factors of the accepted kinds.
    enum : uint32_t {
        kObjectNode = 211,
        kPrimitive3DNode = 1973,
        kCombineGeometryNode = 2153,
        kTextNode = 727,
        kGraphGeometryNode = 1993,
        kFacialTrackingGeometryNode = 1999,
        kKinectMeshNode = 1627,
        kExtrudedSplineGeometryNode = 2203,
        kMeshingMeshGeneratorNode = 1907,
        kBlockGridGeometryNode = 2213,
        kParticleGPUMeshWrapRenderNode = 2089,
    };

    ObjectNodeInput(const char* name, int32_t maxLinks);
    ~ObjectNodeInput() override = default;

    // Fills the record from link `index`.
    bool GetObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare, uint32_t index);
    // The first link, in order, that fills the record.
    bool GetFirstObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare);
};

} // namespace Tessarine::Fwd
