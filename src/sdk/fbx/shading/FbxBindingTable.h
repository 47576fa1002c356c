#pragma once

#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/shading/FbxBindingTableBase.h"

namespace Tessarine::fbx {

// Maps the parameters of one target (a shader, a render node) to where their values come from: a property of
// the shaded object, a constant of the implementation or a binding operator.
class FbxBindingTable : public FbxBindingTableBase {
public:
    FBX_DECLARE_CLASS(FbxBindingTable);

    ~FbxBindingTable() override;
    void InitPropertyValues(bool force) override;

    FbxTextProperty TargetName;
    FbxTextProperty TargetType;
    FbxTextProperty DescRelativeURL;
    FbxTextProperty DescAbsoluteURL;
    FbxTextProperty DescTAG;
    FbxTextProperty CodeRelativeURL;
    FbxTextProperty CodeAbsoluteURL;
    FbxTextProperty CodeTAG;

protected:
    friend class FbxObject;
    FbxBindingTable(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
