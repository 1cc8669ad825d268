#pragma once
// GTK's GL renderer on a software rasteriser costs about twice its cairo renderer per frame: when the display's
// GL is only software (or missing), and the user has not chosen, the cairo renderer is used.
#include <string>

namespace engine {
class Log;
}

namespace platform {

// Call after GTK is initialised and before the first window; returns the renderer chosen ("cairo", "default",
// or GSK_RENDERER as the user set it).
std::string ChooseGskRenderer(engine::Log* log);

}  // namespace platform
