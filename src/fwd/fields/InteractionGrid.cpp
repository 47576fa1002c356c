/*
 * Holds the one shared grid, which stays absent until Create makes it, and keeps its cell array
 * and dimensions in step.
 */
#include "fwd/fields/InteractionGrid.h"

#include <algorithm>

namespace Tessarine::Fwd {

std::unique_ptr<InteractionGrid> InteractionGrid::m_instance;

InteractionGrid* InteractionGrid::Create()
{
    if (!m_instance) {
        m_instance = std::make_unique<InteractionGrid>();
        m_instance->m_width = m_instance->m_height = kDefaultSize;
        m_instance->m_values.assign(size_t(kDefaultSize) * kDefaultSize, 0.0f);
    }
    return m_instance.get();
}

void InteractionGrid::SetValues(const float* values, uint32_t width, uint32_t height)
{
    if (!values || width == 0 || height == 0) {
        m_values.clear();
        m_width = m_height = 0;
        return;
    }
    m_width = width;
    m_height = height;
    // Widening before the multiplication avoids 32-bit overflow. The array is copied, and must not
    // point into this grid's own cells.
    m_values.assign(values, values + size_t(width) * height);
}

void InteractionGrid::Fill(float value)
{
    // Changes values but not the size, so an empty grid stays empty.
    std::fill(m_values.begin(), m_values.end(), value);
}

} // namespace Tessarine::Fwd
