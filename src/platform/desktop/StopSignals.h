#pragma once
// SIGTERM and SIGINT delivered on the GTK main loop (never inside the handler), for as long as they are caught.
#include <glib.h>

#include <functional>
#include <vector>

namespace platform {

class StopSignals {
 public:
  ~StopSignals() { Release(); }
  // onStop gets the signal's number; it runs on the main loop each time the signal arrives.
  void Catch(std::function<void(int signal)> onStop);
  void Release();

 private:
  std::function<void(int)> onStop_;
  std::vector<guint> sources_;
};

}  // namespace platform
