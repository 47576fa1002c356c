// Object records that carry little more than a property block: selection nodes and selection sets, collections,
// sub-documents, and FBX 6 subdivision surfaces. Their links to nodes and sets come from the connections.
#include "sdk/fbx/readers/FbxReaderProperties.h"

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/geometry/FbxSubDiv.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/scene/FbxSelectionSet.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"

#include <cstring>

namespace Tessarine::fbx {

namespace {

constexpr int32_t kSmallMaxSubdivLevels = 64;

// Every value of the field as an int, in order; an int array value gives its elements.
void SmallReadIndexArray(FbxFieldFile& file, const char* name, FbxDynArray<int32_t>& out)
{
    if (!file.FieldReadBegin(name)) return;
    const int count = file.FieldValueCount();
    for (int i = 0; i < count; ++i) {
        const char type = file.FieldReadPeekType();
        if (type == 'i' || type == 'l') {
            int n = 0;
            if (type == 'i') {
                const int32_t* values = file.FieldReadIntArray(n);
                for (int k = 0; k < n; ++k) out.Add(values[k]);
            } else {
                const int64_t* values = file.FieldReadInt64Array(n);
                for (int k = 0; k < n; ++k) out.Add(int32_t(values[k]));
            }
            continue;
        }
        out.Add(file.FieldReadInt());
    }
    file.FieldReadEnd();
}

// The part after the common head that depends on the record; the head's version field name by kind.
const char* SmallVersionField(const FbxObject& object)
{
    if (dynamic_cast<const FbxSelectionNode*>(&object)) return "SelectionNode";
    if (dynamic_cast<const FbxSelectionSet*>(&object)) return "Collection";
    return "Version";
}

void SmallReadBody(FbxFieldFile& file, FbxObject& object)
{
    if (dynamic_cast<FbxSelectionSet*>(&object)) {
        // The members are the connected selection nodes: the count neither sizes nor bounds anything.
        file.FieldReadIntField("NbSelectionNodes", 0);
        return;
    }
    auto* node = dynamic_cast<FbxSelectionNode*>(&object);
    if (!node) return;
    file.FieldReadTextField("Node", "");
    node->mIsTheNodeInSet = file.FieldReadBoolField("IsTheNodeInSet", false);
    SmallReadIndexArray(file, "VertexIndexArray", node->mVertexIndexArray);
    SmallReadIndexArray(file, "EdgeIndexArray", node->mEdgeIndexArray);
    SmallReadIndexArray(file, "PolygonIndexArray", node->mPolygonIndexArray);
}

} // namespace

bool ReadSmallRecord7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    FbxFieldFile* file = reader.container;
    if (!file) return true;
    file->FieldReadIntField(SmallVersionField(object), 100);
    reader.AdvanceProgress(&object);
    ReadProperties70(*file, *reader.status, object);
    SmallReadBody(*file, object);
    return true;
}

bool ReadSmallRecord6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    FbxFieldFile* file = reader.container;
    if (!file) return true;
    file->FieldReadIntField(SmallVersionField(object), 100);
    reader.AdvanceProgress(&object);
    ReadProperties6(*file, *reader.status, object, true);
    SmallReadBody(*file, object);
    return true;
}

bool ReadSubDiv6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    FbxFieldFile* file = reader.container;
    auto* subdiv = dynamic_cast<FbxSubDiv*>(&object);
    if (!file || !subdiv) return true;
    file->FieldReadIntField("GeometryVersion", 0);
    // The level count sizes an array of meshes: a count past any real subdivision is data out of range.
    const int32_t levels = file->FieldReadIntField("LevelCount", 0);
    if (levels > kSmallMaxSubdivLevels) reader.status->SetError(3, "Subdivision level count %d out of range", levels);
    else subdiv->InitSubdivLevel(levels, 0, 3);
    subdiv->SetCurrentLevel(file->FieldReadIntField("CurrentLevel", 0));
    subdiv->SetSmoothness(file->FieldReadIntField("Smoothness", 0));
    return true;
}

} // namespace Tessarine::fbx
