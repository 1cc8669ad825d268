#include "platform/desktop/GskRendererChoice.h"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "engine/Log.h"

namespace platform {

std::string ChooseGskRenderer(engine::Log* log) {
  if (const char* chosen = std::getenv("GSK_RENDERER"); chosen && *chosen) return chosen;
  std::string glName;
  GdkDisplay* display = gdk_display_get_default();
  GError* error = nullptr;
  GdkGLContext* gl = display ? gdk_display_create_gl_context(display, &error) : nullptr;
  if (gl && gdk_gl_context_realize(gl, &error)) {
    gdk_gl_context_make_current(gl);
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) glName = name;
    gdk_gl_context_clear_current();
  }
  if (gl) g_object_unref(gl);
  if (error) g_error_free(error);
  bool software = glName.empty();
  for (const char* s : {"llvmpipe", "softpipe", "swrast", "Software", "software"})
    software = software || glName.find(s) != std::string::npos;
  if (!software) return "default";
  setenv("GSK_RENDERER", "cairo", 1);
  if (log)
    log->Info("display: " + (glName.empty() ? std::string("no GL") : "software GL (" + glName + ")") +
              ", drawing the window with cairo");
  return "cairo";
}

}  // namespace platform
