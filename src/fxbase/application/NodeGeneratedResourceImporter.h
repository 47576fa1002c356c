#pragma once
// The importer "Node Generated Resource": brings back a resource whose data
// a node produced and wrote to a file beside the document, with the text
// the node stored with it.

#include "fxbase/application/ResourceImporter.h"

namespace Tessarine::FXBase {

class NodeGeneratedResourceImporter : public ResourceImporter {
public:
    // Properties (unnamed group, strings): "Filename", "String Data".
    NodeGeneratedResourceImporter();
    ~NodeGeneratedResourceImporter() override = default;

    // Nothing to choose: no dialog.
    bool ShowOpenDialog(void* ownerWindow, Resource* currentResource, void* reserved) override;
    // A node-generated resource holding the file's bytes; false (and no
    // resource) without a file name or when the file cannot be read or is
    // empty.
    bool CreateResource(Resource** resource) override;
    void GetFiles(std::vector<std::string>& files) override;
};

} // namespace Tessarine::FXBase
