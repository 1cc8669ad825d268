// Every menu and Bluetooth screen drawn by the renderer in both languages and both window shapes: it draws, and
// the Chinese and English pictures differ (the texts follow the language). The PNG files are kept in
// $BX_MENU_CAPTURE_DIR when that is set, to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "app/menus/BlutoothScan.h"
#include "app/menus/ButtonFun.h"
#include "app/menus/UI_Blutooth.h"
#include "MenuWorld.h"
#include "render/SceneRenderer.h"

namespace fs = std::filesystem;

namespace {

using MenuCaptures = MenuWorld;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(MenuCaptures, EveryScreenDrawsInBothLanguagesAndWindowShapes) {
  const char* keep = std::getenv("BX_MENU_CAPTURE_DIR");
  const fs::path dir = keep && *keep ? fs::path(keep)
                                     : fs::temp_directory_path() / ("bx-menu-captures-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  render::SceneRenderer renderer;
  const char* names[] = {"UIG_HandGrip", "UIG_Stepper", "UIG_Cadence", "UIG_JumpJump", "UI_None",
                         "UI_SportSlect", "UI_Blutooth", "BlutoothScan", "UI_Ble", "UIG_Lock"};
  const std::pair<int, int> windows[] = {{1280, 720}, {1024, 768}};
  for (auto [w, h] : windows) {
    scene->SetScreenSize(w, h);
    for (const char* name : names) {
      std::string pictures[2];
      for (int english = 0; english < 2; ++english) {
        SCOPED_TRACE(std::string(name) + (english ? " en " : " zh ") + std::to_string(w) + "x" + std::to_string(h));
        UI_Language::SelectLanguage(english);
        engine::GameObject* screen = nullptr;
        if (std::string(name) == "BlutoothScan") {
          // The list as the page shows it, with the simulated device found.
          auto* page = scene->Instantiate("UI_Blutooth")->GetComponent<UI_Blutooth>();
          Tick();
          page->OnConnect("Device_1");
          for (int i = 0; i < 100 && scene->FindObjectsOfType<ButtonFun>().empty(); ++i) Tick();
          screen = &page->gameObject();
        } else {
          screen = scene->Instantiate(name);
        }
        ASSERT_NE(screen, nullptr);
        Tick(2);
        const fs::path file = dir / (std::string(name) + (english ? "-en-" : "-zh-") + std::to_string(w) + "x" +
                                     std::to_string(h) + ".png");
        std::string error;
        ASSERT_TRUE(renderer.WritePng(*scene, file.string(), &error)) << error;
        pictures[english] = ReadAll(file);
        EXPECT_GT(pictures[english].size(), 2000u);
        screen->Destroy();
        Tick();
      }
      EXPECT_NE(pictures[0], pictures[1]) << name;
    }
  }
  if (!(keep && *keep)) fs::remove_all(dir);
}

}  // namespace
