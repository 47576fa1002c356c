#pragma once
// The shared two-dimensional interaction grid: one float per cell (how
// strongly something presses on the cell, 0 when nothing does), row after
// row, with its width and height. Input nodes that sense presses on a
// floor write it through Create and SetValues; the water height field reads
// it each frame and drops a disturbance wherever a cell is positive.
// The grid does not exist until a writer creates it (128 x 128 cells of
// 0). Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::Fwd {

class InteractionGrid {
public:
    static constexpr uint32_t kDefaultSize = 128;

    // The process-wide grid, or null while no writer has created it.
    static InteractionGrid* Get() { return m_instance.get(); }
    // The grid, created with kDefaultSize x kDefaultSize cells of 0 when
    // there is none.
    static InteractionGrid* Create();
    static void Destroy() { m_instance.reset(); }

    // Replaces the cells with width x height values (rows of width); a size
    // of 0 or a missing array leaves an empty grid.
    void SetValues(const float* values, uint32_t width, uint32_t height);
    // Every cell to the value.
    void Fill(float value);

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // Null when the grid has no cells.
    const float* GetValues() const { return m_values.empty() ? nullptr : m_values.data(); }

private:
    static std::unique_ptr<InteractionGrid> m_instance;

    std::vector<float> m_values;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

} // namespace Tessarine::Fwd
