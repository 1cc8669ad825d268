#include "apps/common/Runtime.h"

#include "app/device/DeviceLink.h"
#include "app/registry/AppTemplates.h"
#include "app/upload/UploadOutboxAgent.h"
#include "platform/ble/CentralFactory.h"
#include "platform/history/SqlitePlayHistory.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/secret/LibsecretStore.h"

// CLI11 keeps references to these fields and fills them during parsing, so o has to outlive the
// parse.
void AddRuntimeOptions(CLI::App& cli, RuntimeOptions& o) {
  cli.add_option("--data-dir", o.dataDir, "Folder for preferences, captures and the upload outbox "
                                          "(default $XDG_DATA_HOME/brevantix)");
  cli.add_option("--settings", o.settingsFile, "Settings file (default $XDG_CONFIG_HOME/brevantix/settings.json)");
  cli.add_option("--device", o.device, "Device link: sim (simulated device, the default) or bluez")
      ->check(CLI::IsMember({"sim", "bluez"}));
  cli.add_option("--cloud-origin", o.cloudOrigin, "Origin of the cloud functions, e.g. http://127.0.0.1:8787");
  cli.add_option("--static-origin", o.staticOrigin, "Origin of the static files (update manifest)");
  cli.add_option("--set", o.sets, "Override a setting: KEY=VALUE (repeatable)");
  cli.add_flag("-v,--verbose", o.verbose, "Log debug lines too");
}

Runtime::Runtime(const RuntimeOptions& o, engine::Shell& shell, engine::AudioBackend* audio) {
  if (o.verbose) log.SetMinLevel(engine::LogLevel::Debug);
  const std::filesystem::path settingsFile =
      o.settingsFile.empty() ? Settings::DefaultFile() : std::filesystem::path(o.settingsFile);
  settings.LoadFile(settingsFile);
  for (const auto& kv : o.sets) {
    const auto eq = kv.find('=');
    if (eq == std::string::npos || eq == 0) {
      log.Warning("--set " + kv + ": expected KEY=VALUE; ignored");
      continue;
    }
    settings.Set(kv.substr(0, eq), kv.substr(eq + 1));
  }
  if (!o.device.empty()) settings.Set("device", o.device);
  if (!o.cloudOrigin.empty()) settings.Set("cloudOrigin", o.cloudOrigin);
  if (!o.staticOrigin.empty()) settings.Set("staticOrigin", o.staticOrigin);
  if (o.verbose) settings.Set("debugOverlay", "true");
  if (!settings.Check().empty()) return;
  if (const std::string why = Settings::Refusal("dataDir", o.dataDir); !why.empty()) {
    log.Error("--data-dir: " + why);
    return;
  }
  started = true;
  const auto dataDir = engine::Prefs::DataDir(o.dataDir);
  settings.Set("dataDir", dataDir.string());
  // Where the settings screen writes back.
  settings.Set("settingsFile", settingsFile.string());
  prefs = std::make_unique<engine::Prefs>(log, engine::Prefs::DefaultFile(dataDir));
  scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, prefs.get(), audio, &shell});
  scene->services().Set<Settings>(&settings);
  http = std::make_unique<platform::CurlHttpClient>();
  scene->services().Set<platform::HttpClient>(http.get());
  scene->AddFrameHook([client = http.get()] { client->Poll(); });
  auto store = std::make_unique<platform::SqlitePlayHistory>(platform::SqlitePlayHistory::DefaultFile(dataDir.string()));
  if (!store->Ok())
    log.Warning("play history: cannot open " + platform::SqlitePlayHistory::DefaultFile(dataDir.string()).string() +
                " (" + store->Error() + "); plays are kept in memory until the app closes");
  history = std::move(store);
  scene->services().Set<history::PlayHistory>(history.get());
  secrets = std::make_unique<platform::LibsecretStore>();
  scene->services().Set<platform::SecretStore>(secrets.get());
  RegisterAppTemplates(scene->templates());
  DeviceLinkOptions link = DeviceLink::OptionsFrom(settings, log);
  central = platform::ble::MakeCentral(link.device, [this](platform::ble::BluezCentral::LogLevel level, const std::string& t) {
    using L = platform::ble::BluezCentral::LogLevel;
    level == L::Error     ? log.Error(t)
    : level == L::Warning ? log.Warning(t)
    : level == L::Info    ? log.Info(t)
                          : log.Debug(t);
  });
  link.central = central.get();
  DeviceLink::Install(*scene, link);
  // Plays kept from earlier runs go out as soon as the backend answers.
  UploadOutboxAgent::Ensure(*scene);
}

Runtime::~Runtime() {
  scene.reset();
  if (history && !history->Flush()) log.Error("play history: the last plays could not be written");
  central.reset();
}


bool Runtime::OpenScene(const std::string& name) {
  if (!scene->templates().Has(name)) {
    std::string known;
    for (auto& n : scene->templates().Names()) known += (known.empty() ? "" : ", ") + n;
    log.Error("unknown scene '" + name + "'; known: " + known);
    return false;
  }
  return scene->Instantiate(name) != nullptr;
}
