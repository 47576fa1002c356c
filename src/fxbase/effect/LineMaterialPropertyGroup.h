#pragma once
// The line-drawing settings of a drawing node (silhouette, crease, unshared
// and other lines): a named property group bound to members of this record
// and pushed into the run-time line material. Documents that saved
// "Visible" and "Alpha" in this group still load (older names of "Lines
// Visible" and "Lines Alpha").

#include "fxbase/effect/MaterialTarget.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Effect;
class PropertyGroup;
class PropertyRequest;

class LineMaterialPropertyGroup {
public:
    LineMaterialPropertyGroup();
    ~LineMaterialPropertyGroup();
    LineMaterialPropertyGroup(const LineMaterialPropertyGroup&) = delete;
    LineMaterialPropertyGroup& operator=(const LineMaterialPropertyGroup&) = delete;

    void AddProperties(Effect* owner, const char* groupName, PropertyGroup* parent);
    // Evaluates at time 0, binds the line envelopes, copies the options and
    // sets the line-kind mask ("Line Kind Mask").
    void UpdateEnvelopes(Effect* owner, MaterialTarget* lineMaterial);
    bool DescribeProperty(PropertyRequest& request);
    void CopyFrom(const LineMaterialPropertyGroup& other);

    PropertyGroup* GetGroup() const { return m_group; }
    float GetValue(const char* name) const;

private:
    std::string m_name;
    PropertyGroup* m_group = nullptr; // one reference
    std::vector<float> m_floats;      // four per row of the property table
    std::vector<int> m_ints;          // one per row
};

} // namespace Tessarine::FXBase
