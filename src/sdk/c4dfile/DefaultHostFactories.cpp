// The default host's element factories and writer details: the library's
// own classes. The factories give null until the element classes exist.
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/Host.h"

namespace Tessarine::c4dfile
{

void Host::GetWriterInfo(int32_t& id, GeString& name)
{
    id = 0;
    name = GeString("Commandline Example", EncodingCodePage);
}

RootObject* Host::NewRootObject() { return nullptr; }
RootMaterial* Host::NewRootMaterial() { return nullptr; }
RootLayer* Host::NewRootLayer() { return nullptr; }
RootRenderData* Host::NewRootRenderData() { return nullptr; }
RootViewPanel* Host::NewRootViewPanel() { return nullptr; }
LayerObject* Host::NewLayer() { return nullptr; }
RenderData* Host::NewRenderData() { return nullptr; }
GeListNode* Host::AllocElement(int32_t) { return nullptr; }

NodeData* Host::AllocNodeData(int32_t, int32_t& known)
{
    known = 0;
    return nullptr;
}

NodeData* Host::AllocTagData(int32_t, int32_t& known)
{
    known = 0;
    return nullptr;
}

} // namespace Tessarine::c4dfile
