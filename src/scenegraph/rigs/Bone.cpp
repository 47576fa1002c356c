/*
 * Builds a bone's rest pose and lets linked nodes add rotation to its world matrix. Initialise
 * computes the rest transform and its inverse from the stored position and direction, chained onto
 * the parent bone's. SetWorldTransform works per frame on top of Node's result. Both read state
 * from the parent bone, so parents have to be processed before their children. Angles come in as
 * degrees and are kept in radians.
 */
#include "scenegraph/rigs/Bone.h"

#include "core/math/MatrixFunctions.h"
#include "scenegraph/StoredTransform.h"

namespace Tessarine::Scenegraph {

namespace {

// Gives null for a null node or one that is not a bone, so callers can test the result alone.
Bone* AsBone(BaseNode* node) { return node && node->IsKindOf(Bone::kTypeId) ? static_cast<Bone*>(node) : nullptr; }

Core::Matrix44 WithoutTranslation(Core::Matrix44 m)
{
    Core::MatrixSetTranslation(m, Core::Vector3(0, 0, 0));
    return m;
}

void SetPair(float* pair, float minimumDegrees, float maximumDegrees)
{
    pair[0] = minimumDegrees * Bone::kDegreesToRadians;
    pair[1] = maximumDegrees * Bone::kDegreesToRadians;
}

} // namespace

Bone::Bone() : m_worldRotationController("World Rotation Controller") {}

Bone::~Bone() = default;

uint32_t Bone::GetTypeId() const { return kTypeId; }

void Bone::Initialise(BaseNode* parent)
{
    // The pivot has to be up to date first, since ComputeRestTransform multiplies it in.
    UpdatePivotTransform();
    ComputeRestTransform(parent);
    Node::Initialise(parent);
}

void Bone::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    // Calls BaseNode directly, so any Update of Node's own is not run for bones.
    BaseNode::Update(parent, context, manager);
}

int32_t Bone::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_worldRotationController);
    return 1 + Node::GetNodeInputs(out);
}

void Bone::ComputeRestTransform(BaseNode* parent)
{
    // Directions are stored as heading, pitch, bank, but the function is given pitch first, hence
    // the order 1, 0, 2.
    Core::Matrix44 rest = Core::MatrixRotationEuler(m_restDirection[1], m_restDirection[0], m_restDirection[2]);
    Core::MatrixSetTranslation(rest, Core::Vector3(m_restPosition[0], m_restPosition[1], m_restPosition[2]));
    rest = GetPivotMatrix() * rest;
    // A stored transform replaces the pivot, direction and position altogether, yet is still taken
    // as relative to the parent bone below.
    if (m_useStoredTransforms && GetNumStoredTransforms() > 0)
        rest = GetStoredTransformAt(0)->m_current;
    m_parentRestTransform.SetIdentity();
    if (const Bone* parentBone = AsBone(parent)) {
        m_parentRestTransform = parentBone->m_restTransform;
        rest = rest * parentBone->m_restTransform;
    }
    m_restTransform = rest;
    m_inverseRestTransform.SetInverse(rest, false, nullptr);
}

void Bone::SetWorldTransform(RenderContext* context, BaseNode* parent)
{
    Node::SetWorldTransform(context, parent);
    // Reset on each call, so a bone without a usable controller offers its children the identity,
    // which removes nothing from theirs.
    m_controllerTransform.SetIdentity();
    const Bone* parentBone = AsBone(parent);
    for (uint32_t i = 0; i < m_worldRotationController.GetNumLinks(); ++i) {
        const BaseNode* controller = m_worldRotationController.GetNode(i);
        if (!controller || !controller->IsKindOf(Node::kTypeId) || !controller->m_enabled)
            continue;
        Core::Matrix44 c = controller->m_worldMatrix;
        m_controllerTransform = c;
        // Takes out the rotation the parent bone's controller already gave. With 30 degrees on the
        // parent and 50 here about the same axis, only 20 are added.
        if (parentBone)
            c = Core::MatrixInverse(nullptr, WithoutTranslation(parentBone->m_controllerTransform)) * c;
        c = WithoutTranslation(m_worldMatrix) * c;
        // Puts the bone's own position back, so controllers turn it in place and their positions
        // have no effect.
        Core::MatrixSetTranslation(c, Core::MatrixGetTranslation(m_worldMatrix));
        m_worldMatrix = c;
    }
}

void Bone::CopyTo(BaseNode* destination)
{
    Node::CopyTo(destination);
    Bone* d = AsBone(destination);
    // A destination that is not a bone gets only what Node::CopyTo copies.
    if (!d || d == this)
        return;
    d->m_weightMapName = m_weightMapName;
    // Limits are copied as raw radians; going through the setters would convert them a second
    // time.
    for (int i = 0; i < 2; ++i) {
        d->m_headingLimits[i] = m_headingLimits[i];
        d->m_pitchLimits[i] = m_pitchLimits[i];
        d->m_bankLimits[i] = m_bankLimits[i];
    }
    d->m_restLength = m_restLength;
    for (int i = 0; i < 3; ++i) {
        d->m_restPosition[i] = m_restPosition[i];
        d->m_restDirection[i] = m_restDirection[i];
    }
    d->m_strength = m_strength;
    d->m_boneActive = m_boneActive;
    d->m_weightMapOnly = m_weightMapOnly;
    d->m_scaleStrength = m_scaleStrength;
    d->m_falloffType = m_falloffType;
    d->m_minRange = 0.0f;
    d->m_maxRange = 1.0f;
}

void Bone::SetRestPosition(float x, float y, float z)
{
    m_restPosition[0] = x;
    m_restPosition[1] = y;
    m_restPosition[2] = z;
}

// Only stores the angles; the rest transform changes when ComputeRestTransform next runs.
void Bone::SetRestDirection(float headingDegrees, float pitchDegrees, float bankDegrees)
{
    m_restDirection[0] = headingDegrees * kDegreesToRadians;
    m_restDirection[1] = pitchDegrees * kDegreesToRadians;
    m_restDirection[2] = bankDegrees * kDegreesToRadians;
}

void Bone::SetHeadingLimits(float minimumDegrees, float maximumDegrees)
{
    SetPair(m_headingLimits, minimumDegrees, maximumDegrees);
}

void Bone::SetPitchLimits(float minimumDegrees, float maximumDegrees)
{
    SetPair(m_pitchLimits, minimumDegrees, maximumDegrees);
}

void Bone::SetBankLimits(float minimumDegrees, float maximumDegrees) { SetPair(m_bankLimits, minimumDegrees, maximumDegrees); }

// Channel 0 is heading, 1 is pitch, and any other number gives bank. The pointer leads to the
// minimum and maximum in radians, inside the bone itself.
const float* Bone::GetLimits(int32_t channel) const
{
    return channel == 0 ? m_headingLimits : channel == 1 ? m_pitchLimits : m_bankLimits;
}

} // namespace Tessarine::Scenegraph
