#include "Quorvale_render/renderer/renderer.h"

#include <stdexcept>

namespace gypsum {

std::shared_ptr<context> create_context() {
    throw std::logic_error("gypsum: the renderer is not built yet");
}

} // namespace gypsum
