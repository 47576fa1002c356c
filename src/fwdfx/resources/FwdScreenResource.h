#pragma once
// The screen: an off-screen render target that belongs to the document. A
// layer renders into it (the layer root's "Offscreen Render Target") and
// image nodes show it. Its importer reads no file: it asks for a width and
// a height and makes a screen of that size.

#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceImporter.h"

#include <cstdint>
#include <string>

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::FwdFX {

class FwdScreenResource : public FXBase::Resource {
public:
    static const char* const kTypeId;
    static const char* const kVideoLoaderClassId;

    explicit FwdScreenResource(FXBase::ResourceImporter* importer);
    ~FwdScreenResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    // "Screen: Width %d, Height %d".
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Screen"; }
    std::string GetNodeClassId() const override { return kVideoLoaderClassId; }
    // A "Video Loader" node shows the screen, read again every frame.
    void ConfigureNode(FXBase::Node* node) override;

    // Clamps the size (below 5: 4; 8,192 or more, or negative: 8,192) and
    // creates an R8G8B8A8 target of it; the target stays even when its
    // creation failed.
    bool Create(int32_t width, int32_t height);
    static int32_t ClampSide(int32_t side);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The target, or null until created (or when its creation failed).
    D3D11::RenderTarget* GetRenderTarget() const;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    D3D11::RenderTarget* m_renderTarget = nullptr;
};

// Asks the user for a screen's size: the texts of "Width" and "Height" in,
// the edited texts out. The editor supplies one; the default, which the
// player keeps, cancels.
class ScreenSizeDialog {
public:
    virtual ~ScreenSizeDialog() = default;
    // True (OK) with the edited texts; false (Cancel) changes nothing.
    virtual bool Show(void* ownerWindow, std::string& width, std::string& height) = 0;

    static ScreenSizeDialog& Get();
    // Null puts the default back. The caller keeps ownership.
    static void Set(ScreenSizeDialog* dialog);
};

// The importer "Offscreen Render Target": properties "Width" and "Height"
// (integers, "1024" each) and no file.
class LoadScreen : public FXBase::ResourceImporter {
public:
    LoadScreen();
    ~LoadScreen() override = default;

    // Lets the user edit the size; answers true whatever was chosen.
    bool ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* reserved) override;
    // A screen of the properties' size (truncated to integers); false and
    // no resource, with "unable to create screen", when its target cannot
    // be made.
    bool CreateResource(FXBase::Resource** resource) override;

    FwdScreenResource* GetCurrentResource() const { return m_currentResource; }

private:
    FwdScreenResource* m_currentResource = nullptr;
};

} // namespace Tessarine::FwdFX
