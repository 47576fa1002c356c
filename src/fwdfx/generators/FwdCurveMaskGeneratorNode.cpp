/*
 * Keeps a mask's contour points in two forms: float properties in the document and points with
 * envelopes in the run-time node. A change of "Num Points" resizes the property group; applying
 * the node then rebuilds the run-time points from whatever the group holds. Both steps rely on
 * four consecutive properties making up one point.
 */
#include "fwdfx/generators/FwdCurveMaskGeneratorNode.h"

#include "core/math/Keyframe.h"
#include "core/system/LogMessage.h"
#include "fwdfx/generators/MaskNodeAnswers.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Tessarine::FwdFX {

namespace {

const char* const kCurveMaskSource = "Effects\\FwdCurveMaskGeneratorNode";
const char* const kContours = "Contours";
const char* const kNumPoints = "Num Points";
// This order is the layout of a quadruple and must match the envelope order in
// RebuildRuntimePoints. The point number counts from 0, so point 2 with which = 1 gives "Point 2
// Y".
const char* const kPointNames[4] = {"Point %d X", "Point %d Y", "Point %d Tx", "Point %d Ty"};

std::string PointPropertyName(int32_t point, int32_t which)
{
    char name[64];
    std::snprintf(name, sizeof(name), kPointNames[which], int(point));
    return name;
}

} // namespace

FwdCurveMaskGeneratorNode::FwdCurveMaskGeneratorNode() { AddIntProperty("Attributes", kNumPoints, "0", &m_numPoints); }

void FwdCurveMaskGeneratorNode::SyncPointProperties()
{
    int32_t n = m_numPoints;
    // Only the local count is clamped: 1500 becomes 1024 and -3 becomes 0, while m_numPoints keeps
    // what was entered.
    if (n < 0 || n > kMaxPoints) {
        TESS_LOG(1, kCurveMaskSource, "")
            << "Warning: \"" << GetName() << "\": " << n << " points asked for; " << std::clamp(n, 0, kMaxPoints)
            << " are kept.";
        n = std::clamp(n, 0, kMaxPoints);
    }
    for (int32_t i = 0; i < n; ++i)
        for (int32_t w = 0; w < 4; ++w) {
            const std::string name = PointPropertyName(i, w);
            if (!FindProperty(kContours, name)) AddFloatProperty(kContours, name, "0", nullptr);
        }
    FXBase::PropertyGroup* group = FindGroup(kContours);
    if (!group) return;
    // Going from 3 points to 1, complete is 3 and positions 11 down to 4 are removed, leaving 0 to
    // 3 for the first point.
    const int32_t complete = group->GetNumProperties() / 4;
    // From the end, so that the positions of those before stay.
    for (int32_t i = complete - 1; i >= n; --i)
        for (int32_t k = 4 * i + 3; k >= 4 * i; --k)
            if (FXBase::Property* property = group->GetProperty(k)) group->RemoveAndReleaseProperty(property);
}

void FwdCurveMaskGeneratorNode::RebuildRuntimePoints()
{
    m_node.ClearPoints();
    bool animated = false;
    FXBase::PropertyGroup* group = FindGroup(kContours);
    if (group) {
        // Integer division leaves out an unfinished quadruple: 10 properties give 2 points.
        const int32_t complete = std::min(group->GetNumProperties() / 4, kMaxPoints);
        for (int32_t k = 0; k < complete * 4; ++k)
            if (FXBase::Property* property = group->GetProperty(k)) property->Evaluate(0.0f, true);
        for (int32_t i = 0; i < complete; ++i) {
            FXBase::Property* properties[4];
            for (int32_t w = 0; w < 4; ++w) properties[w] = group->GetProperty(4 * i + w);
            Fwd::CurveMaskPoint* point = m_node.AddPoint();
            point->SetNames(properties[0]->GetName(), properties[1]->GetName(), properties[2]->GetName(),
                            properties[3]->GetName());
            Core::Envelope* envelopes[4] = {&point->m_x, &point->m_y, &point->m_tx, &point->m_ty};
            for (int32_t w = 0; w < 4; ++w) {
                BindEnvelope(std::string(kContours), properties[w]->GetName(), 0, envelopes[w]);
                envelopes[w]->Evaluate(0.0f);
                // A single key on one coordinate is enough to mark the whole mask as animated.
                const Core::Keyframe* keys = properties[w]->GetKeyframe();
                if (keys && keys->GetNumKeys() > 0) animated = true;
            }
        }
    }
    m_node.m_animated = animated;
}

void FwdCurveMaskGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    RebuildRuntimePoints();
}

int FwdCurveMaskGeneratorNode::OnPropertyChanged(FXBase::Property* property)
{
    const int result = FwdBaseGeneratorNode::OnPropertyChanged(property);
    // The sync reads m_numPoints, not the property passed in, so the field must already hold the
    // new count here.
    if (property && property->GetName() == kNumPoints) SyncPointProperties();
    return result;
}

bool FwdCurveMaskGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return HideMaskTransformGroups(request) || FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
