#include "fwdfx/postfx/FwdGradientPatchNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Tessarine::FwdFX {

namespace {

using GradientPatchR = FXBase::PropertyRequest;
using Patch = Fwd::GradientBezierNode;

constexpr const char* kColours = "Colours";
constexpr const char* kCountX = "Num Control Points X";
constexpr const char* kCountY = "Num Control Points Y";

std::string PatchColourName(int32_t column, int32_t row)
{
    char name[32];
    std::snprintf(name, sizeof(name), "Colour %d : %d", int(column), int(row));
    return name;
}

int32_t PatchCountOf(const FXBase::Property* property, int32_t fallback)
{
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(property);
    const int32_t value = number ? int32_t(number->GetChannelValue(0)) : fallback;
    return std::clamp(value, Patch::kMinGrid, Patch::kMaxGrid);
}

} // namespace

FwdGradientBezierNode::FwdGradientBezierNode()
{
    // The colours stay off the rows: they come and go with the grid's size.
    // The colours of the default grid exist from the start, so a stored
    // grid of the default size finds its properties when it is read.
    ShowColours(GetColumns(), GetRows());
}

int32_t FwdGradientBezierNode::GetColumns() const { return std::clamp(m_columns, Patch::kMinGrid, Patch::kMaxGrid); }

int32_t FwdGradientBezierNode::GetRows() const { return std::clamp(m_rows, Patch::kMinGrid, Patch::kMaxGrid); }

void FwdGradientBezierNode::ShowColours(int32_t columns, int32_t rows)
{
    FXBase::PropertyGroup* group = FindGroup(kColours);
    for (int32_t r = 0; r < kGrid; ++r)
        for (int32_t c = 0; c < kGrid; ++c) {
            const std::string name = PatchColourName(c, r);
            FXBase::Property* property = group ? group->FindProperty(name) : nullptr;
            if (c < columns && r < rows) {
                if (property) continue;
                float* colour = m_colours[c + r * kGrid];
                AddFloatProperty(kColours, name.c_str(), "1,1,1,1", colour);
                group = FindGroup(kColours);
            } else if (property) {
                group->RemoveAndReleaseProperty(property);
            }
        }
}

int FwdGradientBezierNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property && (property->GetName() == kCountX || property->GetName() == kCountY)) {
        // The property's own value: the field follows it at the next evaluation.
        const bool isX = property->GetName() == kCountX;
        const int32_t columns = isX ? PatchCountOf(property, m_columns) : GetColumns();
        const int32_t rows = isX ? GetRows() : PatchCountOf(property, m_rows);
        m_node.SetGridSize(columns, rows);
        ShowColours(columns, rows);
    }
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdGradientBezierNode::ApplyOwn(Fwd::GradientBezierNode& node) const
{
    // Point (c, r) of the run-time grid is entry c + r x its columns.
    const int32_t columns = node.GetColumns();
    for (int32_t r = 0; r < node.GetRows(); ++r)
        for (int32_t c = 0; c < columns; ++c) node.SetPointColour(c + r * columns, m_colours[c + r * kGrid]);
}

bool FwdGradientBezierNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == GradientPatchR::REQUEST_WIDGET_KIND && request.m_property) {
        const FXBase::PropertyGroup* group = FindGroup(kColours);
        if (group && group->FindProperty(request.m_property->GetName()) == request.m_property) {
            request.m_widgetKind = GradientPatchR::WIDGET_COLOUR;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
