// Template XML from the input through the container template's reader: the bytes are written to a temporary file
// and parsed, the extended template names listed, and the element helpers run over the document read from memory.
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxXml.h"
#include "sdk/fbx/scene/FbxContainer.h"
#include "fbx_fuzz_input.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Tessarine::fbx;

namespace {

void ContainerTemplateWalk(xmlNodePtr node, int depth)
{
    for (; node != nullptr && depth < 64; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        (void)FbxContainerTemplate::ElementText(node);
        (void)FbxContainerTemplate::ElementAttribute(node, "template");
        // Only elements are descended into: an entity reference's children are the entity's declaration.
        ContainerTemplateWalk(node->children, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FbxManager* manager = FbxFuzzManager();
    if (manager == nullptr) return 0;
    char path[] = "/tmp/fbx_container_template_XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0) return 0;
    const bool written = size == 0 || write(descriptor, data, size) == static_cast<ssize_t>(size);
    close(descriptor);
    FbxContainer* container = FbxContainer::Create(manager, "fuzz");
    FbxContainerTemplate* tmpl = container != nullptr ? container->GetContainerTemplate() : nullptr;
    if (written && tmpl != nullptr) {
        FbxDynArray<FbxText*> extends;
        tmpl->ParseTemplateFile(path, extends);
        tmpl->ParseTemplateFile(path, extends);
        for (const FbxText* text : extends) tmpl->AddExtendTemplatePath(text->GetChars());
        extends.DeleteAll();
        tmpl->ClearExtendTemplatePath();
    }
    unlink(path);
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (xmlNodePtr root = FbxXmlReadMemory(text.c_str(), 0, nullptr); root != nullptr) {
        ContainerTemplateWalk(root, 0);
        FbxXmlFreeDocumentOf(root);
    }
    if (tmpl != nullptr) tmpl->Destroy();
    if (container != nullptr) container->Destroy();
    return 0;
}
