#pragma once
// What both apps set up the same way: command-line options shared by them, log, settings, preferences, the
// scene with its services, and the registered templates.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/Settings.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

namespace history {
class PlayHistory;
}
namespace platform {
class CurlHttpClient;
class SecretStore;
namespace ble {
class Central;
}
}  // namespace platform

struct RuntimeOptions {
  std::string dataDir;
  std::string settingsFile;
  std::string device;        // "sim" or "bluez"
  std::string cloudOrigin;   // e.g. http://127.0.0.1:8787
  std::string staticOrigin;
  std::vector<std::string> sets;  // KEY=VALUE
  bool verbose = false;
};

void AddRuntimeOptions(CLI::App& cli, RuntimeOptions& options);

class Runtime {
 public:
  Runtime(const RuntimeOptions& options, engine::Shell& shell, engine::AudioBackend* audio = nullptr);
  ~Runtime();
  // Instantiates the template of that name as the top-level screen; false (with a message) if unknown.
  bool OpenScene(const std::string& name);

  engine::Log log;
  Settings settings{log};
  // False when a setting was refused (each logged with its key and reason); nothing else is set up then.
  bool started = false;
  std::unique_ptr<engine::Prefs> prefs;
  // The scene's HttpClient service, polled at the start of every frame.
  std::unique_ptr<platform::CurlHttpClient> http;
  // The credential store of the account screens (the Secret Service).
  std::unique_ptr<platform::SecretStore> secrets;
  // The Bluetooth central the "device" setting asks for (none for the simulated device); it outlives every scene.
  std::unique_ptr<platform::ble::Central> central;
  // This computer's plays (history.sqlite in the data folder); outlives the scene, which writes to it.
  std::unique_ptr<history::PlayHistory> history;
  std::unique_ptr<engine::Scene> scene;
};
