// The views of a multi-view layer: NUMMULTIVIEWPORTS views (2 to 12; fewer
// is one ordinary view) share the layer's targets as a grid of equal cells,
// four a row, view n in column n mod 4 and row n div 4. Each view draws the
// camera's view space through its own MULTIVIEWPROJECTIONS entry.
#ifndef MULTI_VIEW_CELLS_FXH
#define MULTI_VIEW_CELLS_FXH

#define MULTI_VIEW_MAX_VIEWS 12

uint NumViews : NUMMULTIVIEWPORTS;
float4x4 MultiViewProjections[MULTI_VIEW_MAX_VIEWS] : MULTIVIEWPROJECTIONS;
float4 MultiViewEyePositions[MULTI_VIEW_MAX_VIEWS] : MULTIVIEWEYEPOSITIONS;

struct MultiViewCell {
    bool multiView; // false: the whole layer is one view
    uint view;
    float2 local;   // the pixel centre inside the view's cell
    float2 size;    // the cell's size in pixels
};

MultiViewCell FindMultiViewCell(float2 pixelCentre, float2 layerSize)
{
    MultiViewCell c;
    const uint views = min(NumViews, (uint)MULTI_VIEW_MAX_VIEWS);
    c.multiView = views >= 2;
    c.view = 0;
    c.size = max(layerSize, 1.0);
    c.local = pixelCentre;
    if (c.multiView) {
        const uint columns = min(views, 4u), rows = (views + 3u) / 4u;
        c.size = max(floor(layerSize / float2(columns, rows)), 1.0);
        const uint2 cell = uint2(pixelCentre / c.size);
        c.view = min(cell.x + 4u * cell.y, views - 1u);
        c.local = pixelCentre - float2(c.view % 4u, c.view / 4u) * c.size;
    }
    return c;
}

// The cell's pixel as normalised device x and y of its view.
float2 MultiViewCellNdc(MultiViewCell c)
{
    return float2(c.local.x / c.size.x * 2.0 - 1.0, 1.0 - c.local.y / c.size.y * 2.0);
}

#endif
