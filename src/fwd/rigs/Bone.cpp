/*
 * Draws a bone in editor views with an effect and three unit shapes that all bones share. Each
 * bone takes its references once, at construction or at its first draw after a device exists, and
 * gives them back when destroyed. Drawing walks the enabled child bones, builds a world matrix per
 * shape and passes it to DrawShape, which sets the context and effect before rendering. With no
 * such child, the rest length stands in for the distance to one.
 */
#include "fwd/rigs/Bone.h"

#include "core/math/MatrixFunctions.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_boneEffect = nullptr;
BaseGeometry* g_bonePyramidZ = nullptr;
BaseGeometry* g_bonePyramidY = nullptr;
BaseGeometry* g_boneBoxLines = nullptr;

constexpr uint32_t kAxisY = 1, kAxisZ = 2;
const float kPink[4] = {1.0f, 0.5f, 0.5f, 0.4f};
const float kBlue[4] = {0.6f, 0.6f, 0.9f, 0.4f};
// A direction this steep builds its frame with up along Z, not Y.
constexpr float kSteep = 0.8f;

// The shapes run from -1 to 1; these place them from 0 to 1.
Core::Matrix44 Placement(bool alongY)
{
    // Halves the long axis, then shifts it by a half: -1 goes to -0.5 + 0.5 = 0, and 1 goes to 1.
    // A scale applied afterwards therefore stretches the shape away from the bone's origin and
    // leaves its base in place.
    Core::Matrix44 m;
    if (alongY) {
        m.SetScale(1.0f, 0.5f, 1.0f);
        m.m[3][1] = 0.5f;
    } else {
        m.SetScale(1.0f, 1.0f, 0.5f);
        m.m[3][2] = 0.5f;
    }
    return m;
}

Core::Matrix44 Scale(float x, float y, float z)
{
    Core::Matrix44 m;
    m.SetScale(x, y, z);
    return m;
}

} // namespace

Bone::Bone() { Acquire(); }

void Bone::Acquire()
{
    // A bone made before the device takes them when it is first drawn.
    if (m_acquired || !D3D11::RenderDevice::GetInstance()) return;
    // Set before the shapes are made, so a bone takes at most one reference to each, and a
    // creation that failed is not tried again on every draw.
    m_acquired = true;
    m_effect = TakeShared(g_boneEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    m_pyramidZ = TakeShared(g_bonePyramidZ, [] { return CreateCylinderGeometry(4, true, 1.0f, true, 0.1f, kAxisZ, 1.0f); });
    m_pyramidY = TakeShared(g_bonePyramidY, [] { return CreateCylinderGeometry(4, true, 1.0f, true, 0.1f, kAxisY, 1.0f); });
    m_boxLines = TakeShared(g_boneBoxLines, [] { return CreateBoxLinesGeometry(); });
}

Bone::~Bone()
{
    ReleaseShared(m_effect, g_boneEffect);
    ReleaseShared(m_pyramidZ, g_bonePyramidZ);
    ReleaseShared(m_pyramidY, g_bonePyramidY);
    ReleaseShared(m_boxLines, g_boneBoxLines);
}

// Leaves the output untouched when it returns false.
bool Bone::ChildBoxMatrix(const Core::Vector3& child, Core::Matrix44& out) const
{
    const Core::Vector3 a = Core::MatrixGetTranslation(m_worldMatrix);
    const Core::Vector3 d = child - a;
    const float length = d.Length();
    // Written as a negated comparison so that a NaN length is refused too. It also protects the
    // division by length below.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    // An up vector nearly parallel to the direction would give no usable frame. For d = (0, 5, 0)
    // the ratio is 1, so up is Z; for (4, 3, 0) it is 0.6, so up stays Y.
    const Core::Vector3 up = std::fabs(d.y / length) > kSteep ? Core::Vector3(0, 0, 1) : Core::Vector3(0, 1, 0);
    Core::Matrix44 lookAt, frame;
    lookAt.SetLookAt(child, a, up);
    frame.SetInverse(lookAt, false, nullptr);
    // Applied left to right: the box is moved to 0..1, stretched to the distance in Z, then
    // carried into the world by the inverse of the view-style matrix.
    out = Placement(false) * Scale(0.05f, 0.05f, length) * frame;
    return true;
}

// Uses m_effect without a check, so callers must have made sure it exists.
void Bone::DrawShape(Scenegraph::RenderContext* sceneContext, BaseGeometry* shape, const Core::Matrix44& world,
                     const float* colour, const char* technique)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    if (!shape) return;
    context->m_world = world;
    // Brings the matrices derived from m_world up to date before the shape is rendered.
    context->UpdateWorldMatrices();
    if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("BOXCOLOUR")) p->SetFloat4(colour);
    if (!m_effect->SetTechnique(m_effect->GetTechnique(technique))) return;
    shape->Render(context, m_effect);
}

void Bone::DrawInViewport(Scenegraph::RenderContext* context)
{
    Acquire();
    if (!context || !m_effect || !m_pyramidZ) return;
    if (!m_effect->GetTechnique("SolidShaded") || !m_effect->GetTechnique("ColorNormal")) return;

    const Core::Vector3 a = Core::MatrixGetTranslation(m_worldMatrix);
    bool drewChild = false;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child || !child->IsKindOf(Scenegraph::Bone::kTypeId) || !child->m_enabled) continue;
        const Core::Vector3 b = Core::MatrixGetTranslation(child->m_worldMatrix);
        const float length = (b - a).Length();
        // The spike follows the bone's own Y axis whatever the child's direction; just its length
        // comes from the child. At a distance of 2 it runs from 0 to 2 before the world matrix is
        // applied.
        DrawShape(context, m_pyramidY, Placement(true) * Scale(0.01f, length, 0.01f) * m_worldMatrix, kPink,
                  "SolidShaded");
        // Set even when the child gets no box, so a child at the bone's own place still suppresses
        // the rest-length shapes.
        drewChild = true;
        // A child at the bone's own place gives no direction for its box.
        Core::Matrix44 box;
        if (ChildBoxMatrix(b, box)) DrawShape(context, m_boxLines, box, kBlue, "ColorNormal");
    }
    if (drewChild) return;
    const float length = m_restLength;
    DrawShape(context, m_pyramidY, Placement(true) * Scale(0.01f, length, 0.01f) * m_worldMatrix, kPink, "SolidShaded");
    // The pyramid and its outline share this matrix, so they cover the same stretch of the bone's
    // Z axis.
    const Core::Matrix44 along = Placement(false) * Scale(0.05f, 0.05f, length) * m_worldMatrix;
    DrawShape(context, m_pyramidZ, along, kBlue, "SolidShaded");
    DrawShape(context, m_boxLines, along, kBlue, "ColorNormal");
}

} // namespace Tessarine::Fwd
