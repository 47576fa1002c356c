/*
 * Places a scenegraph node on a point or polygon of an object's layer and turns it along a
 * direction taken from the geometry. Each world-transform update rebuilds the local matrix from
 * the layer's current point records, then combines it with the parent's world matrix. The parent
 * must therefore be up to date first. When the layer, index or mode cannot be used, the local
 * matrix is identity and the node sits at its parent.
 */
#include "resource/TransformFromVertexNode.h"

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"

#include <cmath>

namespace Tessarine::TessarineResource {

namespace {

using Core::Vector3;

Vector3 PointOf(const ObjectLayer& layer, int32_t index)
{
    const float* p = layer.m_pointSkin[size_t(index)].m_position;
    return Vector3(p[0], p[1], p[2]);
}

} // namespace

TransformFromVertexNode::TransformFromVertexNode() = default;
TransformFromVertexNode::~TransformFromVertexNode() = default;

// The result is a raw new allocation, and only the settings assigned here are carried over;
// matrices are rebuilt by SetWorldTransform.
Scenegraph::BaseNode* TransformFromVertexNode::CreateClone()
{
    auto* clone = new TransformFromVertexNode();
    clone->m_layerNumber = m_layerNumber;
    clone->m_object = m_object;
    clone->m_vertex = m_vertex;
    clone->m_targetVertex = m_targetVertex;
    clone->m_mode = m_mode;
    clone->m_flipDirection = m_flipDirection;
    return clone;
}

void TransformFromVertexNode::ComputeVertexTransform(Core::Matrix44& out, int32_t index) const
{
    out.SetIdentity();
    const Object* object = GetObject();
    // Layer numbers count from one here while ids count from zero, so number 1 looks up id 0.
    const ObjectLayer* layer = object ? object->GetLayerById(m_layerNumber - 1) : nullptr;
    if (!layer) return;
    // Only retained point records can be read; a layer without them has no points here.
    const int32_t numPoints = int32_t(layer->m_pointSkin.size());
    Vector3 origin, direction;
    if (m_mode == kPolygonMode) {
        const LayerPolygonData* polygons = layer->m_polygonData.get();
        if (!polygons || index < 0 || index >= int32_t(polygons->m_polygons.size())) return;
        const LayerPolygonData::Polygon& polygon = polygons->m_polygons[size_t(index)];
        const int32_t corners = polygon.m_numCorners;
        if (corners < 1 || polygon.m_firstCorner + uint32_t(corners) > polygons->GetNumCorners()) return;
        // Holds the first, second and last corner, whose two edges from the first give the normal.
        // With one or two corners the cross product is zero, so the node gets a position but no
        // rotation.
        Vector3 corner[3];
        for (int32_t k = 0; k < corners; ++k) {
            const int32_t point = polygons->m_pointIndices[polygon.m_firstCorner + uint32_t(k)];
            if (point < 0 || point >= numPoints) return; // a polygon naming points that are not there
            const Vector3 position = PointOf(*layer, point);
            origin += position;
            if (k == 0) corner[0] = position;
            if (k == 1) corner[1] = position;
            if (k == corners - 1) corner[2] = position;
        }
        // The origin is the plain average of the corners, not an area-weighted centre.
        origin *= 1.0f / float(corners);
        direction = Cross(corner[1] - corner[0], corner[2] - corner[0]);
        if (direction.LengthSquared() != 0.0f) direction = direction.Normalised();
    } else if (m_mode == kVertexMode) {
        if (index < 0 || index >= numPoints) return;
        origin = PointOf(*layer, index);
        if (m_targetVertex < 0 || m_targetVertex >= numPoints) {
            out.SetTranslation(origin.x, origin.y, origin.z);
            return;
        }
        direction = PointOf(*layer, m_targetVertex) - origin;
    } else {
        return;
    }
    if (m_flipDirection) direction = Vector3(-direction.x, -direction.y, -direction.z);
    // No direction (a target on the point itself, a degenerate polygon):
    // the look-at would be singular, so the node keeps only the place.
    if (direction.LengthSquared() == 0.0f) {
        out.SetTranslation(origin.x, origin.y, origin.z);
        return;
    }
    direction = direction.Normalised();
    // An up vector parallel to the direction would make the look-at singular, so within about 18
    // degrees of vertical another axis is used: direction (0, 1, 0) takes up (0, 0, -1).
    const Vector3 up = std::fabs(direction.y) > 0.95f ? Vector3(0, 0, -1) : Vector3(0, 1, 0);
    Core::Matrix44 view;
    view.SetLookAt(direction, Vector3(0, 0, 0), up);
    out = Core::MatrixInverse(nullptr, view);
    // The inverted view carries the eye, here the unit direction, as its translation; row 3 is
    // overwritten so that only the rotation remains.
    out.m[3][0] = origin.x;
    out.m[3][1] = origin.y;
    out.m[3][2] = origin.z;
}

void TransformFromVertexNode::SetWorldTransform(Scenegraph::RenderContext* /*context*/, BaseNode* parent)
{
    ComputeVertexTransform(m_localMatrix, m_vertex);
    if (parent) {
        m_parentMatrix = parent->m_worldMatrix;
        // Translation lives in row 3, so the local matrix goes on the left to be applied before
        // the parent's.
        m_worldMatrix = m_localMatrix * parent->m_worldMatrix;
    } else {
        m_parentMatrix.SetIdentity();
        m_worldMatrix = m_localMatrix;
    }
    for (int i = 0; i < 3; ++i) {
        // Rotations add up and scales multiply: a parent scale of 2 and an own scale of 3 give 6.
        // These totals do not feed the matrices above.
        m_accumulatedRotation[i] = parent ? parent->m_accumulatedRotation[i] + m_rotationValues[i] : m_rotationValues[i];
        m_accumulatedScale[i] = parent ? m_scaleValues[i] * parent->m_accumulatedScale[i] : m_scaleValues[i];
    }
}

} // namespace Tessarine::TessarineResource
