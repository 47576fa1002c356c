#pragma once
// Makes one kind of resource from its settings. The settings are ordinary
// properties of the importer's own property manager (a string "Filename"
// for the asset's path, by convention in the unnamed group), so they save,
// load and copy like a node's. The resource keeps a reference on its
// importer; the document saves the importer's class GUID and properties to
// describe the resource.

#include "core/system/RefCounter.h"
#include "fxbase/application/Descriptors.h"
#include "fxbase/property/PropertyManager.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {

class LoadContext;
class Resource;

class ResourceImporter : public Core::RefCounter, public PropertyManager {
public:
    ResourceImporter() = default;
    ~ResourceImporter() override = default;

    // Lets the user choose the asset file (editor only; the headless file
    // dialog always cancels). True when "Filename" was set.
    virtual bool ShowOpenDialog(void* ownerWindow, Resource* currentResource, void* reserved);
    // True and a new resource holding this importer, with one reference for
    // the caller; false when the resource cannot be made (the caller then
    // owns nothing).
    virtual bool CreateResource(Resource** resource) = 0;
    // The asset files the resource is made from (appended).
    virtual void GetFiles(std::vector<std::string>& files);
    // The files above plus those the loaded asset refers to itself.
    virtual void GetReferencedFiles(std::vector<std::string>& files, bool relativeToDocument);
    // What an exported project carries for the resource.
    virtual void GetExportFiles(std::vector<std::string>& files);
    // The extension with its dot (".png"), compared without regard to case.
    virtual bool AcceptsExtension(const std::string& extension);
    virtual std::string GetClassId() const { return m_descriptor.m_classId; }
    // Drive and folder of the first file listed, "" when none.
    virtual std::string GetFolder();

    const ResourceImporterDescriptor& GetDescriptor() const { return m_descriptor; }
    void SetDescriptor(const ResourceImporterDescriptor& descriptor) { m_descriptor = descriptor; }
    void SetDescriptor(const std::string& classId, const std::string& name, const std::string& description,
                       const std::string& group);
    const std::string& GetImporterName() const { return m_descriptor.m_name; }

    // GetFolder when that folder exists on disk, else "".
    std::string GetExistingFolder();
    // Reads the settings from the context's current element (its
    // PropertyManager or PMAN child); other children are passed over.
    bool Load(LoadContext* context);

    // True after a failed CreateResource whose record the importer wrote
    // itself, naming its file and why: the caller adds none of its own.
    bool HasLoggedFailure() const { return m_loggedFailure; }

    const std::string& GetErrorText() const { return m_errorText; }
    void SetErrorText(const std::string& text) { m_errorText = text; }

    // The value of the unnamed group's "Filename" property, "" without one.
    std::string GetFilenameProperty() const;

protected:
    // The open-file dialog as the file importers show it: starts in the
    // current resource's folder, else the folder the document remembers for
    // this importer; sets "Filename" from the chosen path.
    bool ShowFileOpenDialog(void* ownerWindow, Resource* currentResource, const std::string& filter,
                            const std::string& title, bool rememberFolder);
    void SetLoggedFailure(bool logged) { m_loggedFailure = logged; }

private:
    ResourceImporterDescriptor m_descriptor;
    std::string m_errorText = "Unknown error.";
    bool m_loggedFailure = false;
};

} // namespace Tessarine::FXBase
