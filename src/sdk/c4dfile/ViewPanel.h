#pragma once

// The editor's view layout kept in a document: view panels, each holding
// its views, each view holding a camera object of its own, a link to the
// scene camera it looks through and its display settings. Nothing here
// draws; the classes read, write and copy the layout.

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/BaseDrawPref.h"
#include "sdk/c4dfile/Element.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseObject;

enum : int32_t {
    kTypeViewPanel = 110306,
    kTypeBaseDraw = 110305,
    kChunkViewPanelViews = 110124,
    kChunkViewPanelSettings = 110306,
    kChunkViewRecord = 110305,
    kViewRecordLevel = 2,
};

class BaseDraw : public BaseList2D
{
public:
    // The defaults, with a camera of its own at the default viewpoint
    // (no camera when memory runs out).
    BaseDraw();
    ~BaseDraw() override;

    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == kTypeBaseDraw; }
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    int32_t GetType() const override { return kTypeBaseDraw; }
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    int32_t GetStoredType() const override { return kTypeBaseDraw; }
    BaseList2D* Clone(int32_t flags, TransArray* table) override;

    // The display parameters: the mirrored ids answer from (and write into)
    // the display settings, every other id the view's own parameters.
    virtual bool GetDisplayParameter(const ParameterId& id, GeValue& out);
    virtual bool SetDisplayParameter(const ParameterId& id, const GeValue& value);

    BaseDrawPref& GetDisplayPrefs() { return m_displayPrefs; }
    const BaseDrawPref& GetDisplayPrefs() const { return m_displayPrefs; }
    GeAliasLink& GetCameraLink() { return m_cameraLink; }
    const GeAliasLink& GetCameraLink() const { return m_cameraLink; }
    // The view's own camera; null only when it could not be made.
    BaseObject* GetCamera() const { return m_camera; }

protected:
    // A view without a camera of its own, as a view is left when the
    // camera cannot be made.
    struct WithoutCamera
    {
    };
    explicit BaseDraw(WithoutCamera);

private:
    bool ReadViewRecord(HyperFile* file, int32_t level);
    void WriteViewRecord(HyperFile* file);

    BaseDrawPref m_displayPrefs;
    GeAliasLink m_cameraLink;
    BaseObject* m_camera = nullptr;
};

class ViewPanel : public BaseList2D
{
public:
    ViewPanel();
    ~ViewPanel() override;

    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == kTypeViewPanel; }
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    int32_t GetType() const override { return kTypeViewPanel; }
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    int32_t GetStoredType() const override { return kTypeViewPanel; }
    BaseList2D* Clone(int32_t flags, TransArray* table) override;

    GeContainer& GetSettings() { return m_settings; }
    const GeContainer& GetSettings() const { return m_settings; }
    RootBaseDraw& GetViews() { return m_views; }
    const RootBaseDraw& GetViews() const { return m_views; }

private:
    GeContainer m_settings;
    RootBaseDraw m_views;
};

} // namespace Tessarine::c4dfile
