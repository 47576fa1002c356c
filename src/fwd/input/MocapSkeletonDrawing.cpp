/*
 * Draws mocap skeletons and hot zones as wire shapes in the editor view. Both skeleton nodes share
 * one routine that reads joint matrices and bone lengths from the node, and differ in the device
 * manager they require and in the final matrix they pass. The hot-zone node draws its chosen shape
 * once per linked zone, or once for itself when none is linked. Each node owns its drawer.
 */
#include "fwd/input/MocapSkeletonDrawing.h"

#include "core/math/Colour.h"
#include "core/renderer/BaseRenderDevice.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

const Core::Colour kJointColour(0.7f, 0.7f, 1.0f, 1.0f);
const Core::Colour kBoneColour(0.2f, 0.7f, 0.2f, 1.0f);
const Core::Colour kZoneHitColour(1.0f, 0.5f, 0.5f, 1.0f);
const Core::Colour kZoneColour(0.6f, 0.6f, 0.8f, 1.0f);

Core::Matrix44 Scale(float x, float y, float z)
{
    Core::Matrix44 m;
    m.SetScale(x, y, z);
    return m;
}

Core::Matrix44 Translation(float x, float y, float z)
{
    Core::Matrix44 m;
    m.SetTranslation(x, y, z);
    return m;
}

// Spheres at the joints, bars for the bones; extra places the skeleton.
void DrawSkeleton(BoundingBoxDrawer& drawer, Scenegraph::RenderContext* context,
                  const Scenegraph::MocapSkeletonNode& node, const Core::Matrix44& extra)
{
    auto* fwdContext = static_cast<RenderContext*>(context);
    // The unit cylinder along y (-1..1) moved onto y 0..1.
    const Core::Matrix44 unitBar = Scale(1.0f, 0.5f, 1.0f) * Translation(0.0f, 0.5f, 0.0f);
    for (int32_t j = 0; j < Scenegraph::MocapSkeletonNode::kNumJoints; ++j) {
        const Core::Matrix44& world = node.m_jointWorld[j];
        // Only the joint's translation is taken; its current rotation plays no part in the
        // drawing.
        const Core::Matrix44 at = Translation(world.m[3][0], world.m[3][1], world.m[3][2]);
        drawer.Draw(fwdContext, drawer.m_sphereLines, Scale(0.02f, 0.02f, 0.02f) * at * extra, kJointColour);
        Core::Matrix44 orientation;
        orientation.SetRotationQuaternion(Scenegraph::MocapSkeletonNode::kReferenceOrientations[j]);
        // Read from left to right: the bar is sized while it still lies along Y, then turned, then
        // moved to the joint. With a bone length of 0.4 it runs from y 0 to 0.4 before the turn;
        // turning it before sizing would skew it.
        const Core::Matrix44 bar =
                unitBar * Scale(0.02f, node.m_boneLengths[j], 0.02f) * orientation * at * extra;
        drawer.Draw(fwdContext, drawer.m_cylinderLines, bar, kBoneColour);
    }
}


} // namespace

PerceptionNeuronSkeletonNode::PerceptionNeuronSkeletonNode() : m_drawer(std::make_unique<BoundingBoxDrawer>()) {}
// Defined here because the header only forward-declares the drawer, and the unique pointer needs
// the full type to delete it. The other two nodes do the same.
PerceptionNeuronSkeletonNode::~PerceptionNeuronSkeletonNode() = default;

void PerceptionNeuronSkeletonNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    // The manager is only tested for existence; the joints drawn are those the node already holds.
    if (!context || !device || !device->GetPerceptionNeuronManager()) return;
    DrawSkeleton(*m_drawer, context, *this, Core::Matrix44());
}

EnlivenSkeletonNode::EnlivenSkeletonNode() : m_drawer(std::make_unique<BoundingBoxDrawer>()) {}
EnlivenSkeletonNode::~EnlivenSkeletonNode() = default;

void EnlivenSkeletonNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    if (!context || !device || !device->GetEnlivenManager()) return;
    // The node's own world matrix comes last, so moving the node moves the whole skeleton.
    DrawSkeleton(*m_drawer, context, *this, m_worldMatrix);
}

HotZoneNode::HotZoneNode() : m_drawer(std::make_unique<BoundingBoxDrawer>()) {}
HotZoneNode::~HotZoneNode() = default;

void HotZoneNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context) return;
    // The order gives the shape number its meaning: 0 box, 1 square, 2 sphere, 3 circle.
    BaseGeometry* shapes[] = {m_drawer->m_boxLines, m_drawer->m_squareLines, m_drawer->m_sphereLines,
                              m_drawer->m_circleLines};
    // Any other number draws nothing; the test must stay ahead of the array access.
    if (m_shape < 0 || m_shape > 3) return;
    BaseGeometry* shape = shapes[m_shape];
    auto* fwdContext = static_cast<RenderContext*>(context);
    // The value is a float, so it is rounded rather than cut off: 1.9999 means zone 2, where a
    // plain cast would give 1.
    const int32_t hitZone = int32_t(std::lround(m_currentHitZone.GetValue()));
    const bool anyHit = std::lround(m_anyZoneHit.GetValue()) != 0;
    // With no zones linked the node itself is the zone, and the any-hit value alone picks the
    // colour.
    if (m_zones.GetNumLinks() == 0) {
        m_drawer->Draw(fwdContext, shape, m_worldMatrix, anyHit ? kZoneHitColour : kZoneColour);
        return;
    }
    // Hit zones count from 1 and links from 0, so hit zone 2 colours link 1. A null link is
    // skipped but keeps its number. The any-hit test stops a zone number from colouring anything
    // while nothing is hit.
    for (uint32_t l = 0; l < m_zones.GetNumLinks(); ++l)
        if (Scenegraph::BaseNode* zone = m_zones.GetNode(l))
            m_drawer->Draw(fwdContext, shape, zone->m_worldMatrix,
                           anyHit && hitZone == int32_t(l + 1) ? kZoneHitColour : kZoneColour);
}

} // namespace Tessarine::Fwd
