#include "platform/desktop/StopSignals.h"

#include <glib-unix.h>

#include <csignal>
#include <utility>

namespace platform {

void StopSignals::Catch(std::function<void(int)> onStop) {
  onStop_ = std::move(onStop);
  for (int sig : {SIGTERM, SIGINT}) {
    auto* data = new std::pair<StopSignals*, int>(this, sig);
    sources_.push_back(g_unix_signal_add_full(
        G_PRIORITY_HIGH,
        sig,
        +[](gpointer p) -> gboolean {
          auto* d = static_cast<std::pair<StopSignals*, int>*>(p);
          if (d->first->onStop_) d->first->onStop_(d->second);
          return G_SOURCE_CONTINUE;
        },
        data, +[](gpointer p) { delete static_cast<std::pair<StopSignals*, int>*>(p); }));
  }
}

void StopSignals::Release() {
  for (guint id : sources_) g_source_remove(id);
  sources_.clear();
}

}  // namespace platform
