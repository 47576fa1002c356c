// The default host's element factories and writer details: the library's
// own classes.
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/Layer.h"
#include "sdk/c4dfile/RenderData.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/WeightTagData.h"

#include <new>

namespace Tessarine::c4dfile
{

void Host::GetWriterInfo(int32_t& id, GeString& name)
{
    // ProgramText leaves out the "(#id)" part when an id is 0.
    id = 0;
    name = GeString("Commandline Example", EncodingCodePage);
}

// The nothrow form makes this factory and those after it return null when memory runs out instead
// of throwing, so a caller has to test the result. No pointer is kept here.
RootObject* Host::NewRootObject() { return new (std::nothrow) RootObject; }
RootMaterial* Host::NewRootMaterial() { return new (std::nothrow) RootMaterial; }
RootLayer* Host::NewRootLayer() { return new (std::nothrow) RootLayer; }
RootRenderData* Host::NewRootRenderData() { return new (std::nothrow) RootRenderData; }
RootViewPanel* Host::NewRootViewPanel() { return new (std::nothrow) RootViewPanel; }
LayerObject* Host::NewLayer() { return new (std::nothrow) LayerObject; }
RenderData* Host::NewRenderData() { return new (std::nothrow) RenderData; }
GeListNode* Host::AllocElement(int32_t type) { return DefaultObjectAllocation(type); }

NodeData* Host::AllocNodeData(int32_t type, int32_t& known) { return DefaultNodeData(type, known); }

// The result and known have to be read together: known 1 with a null result means the allocation
// failed, while known 0 means the plugin id has no data class here.
NodeData* Host::AllocTagData(int32_t pluginId, int32_t& known)
{
    known = pluginId == kTypeWeightTag ? 1 : 0;
    return known != 0 ? new (std::nothrow) WeightTagData : nullptr;
}

} // namespace Tessarine::c4dfile
