#pragma once
// The engine plug-in: its node types, resource importers and render device,
// handed to a document-model factory through descriptor callbacks. The
// player registers it after the base plug-in:
//
//     Factory* factory = new Factory();
//     RegisterPlugin(factory);
//     factoryManager->AddFactory(factory);
//
// Node-type requests: 0 class GUID, 1 name, 2 description, 3 group,
// 4 colour, 5 a new node (one reference) carrying its row's descriptor.
// Importer requests: 0 to 3 the same texts, 4 a new importer. Any other
// request, and any index outside a table, answers 0. A row whose class is
// not built answers 0 to its create request; the factory logs that and the
// document reader skips the element.

#include <cstdint>

namespace Tessarine::FXBase {
class Factory;
}

namespace Tessarine::FwdFX {

// Registers the node-type, importer and property-modifier callbacks, in
// that order, then the render-device creator.
void RegisterPlugin(FXBase::Factory* factory);
intptr_t DescribeEffect(int32_t request, int32_t index);
intptr_t DescribeResourceImporter(int32_t request, int32_t index);
// Lists nothing: 0 to every request.
intptr_t DescribePropertyModifier(int32_t request, int32_t index);
// A new render device, not yet created on a window; the caller owns it.
void* NewRenderDevice();

} // namespace Tessarine::FwdFX
