// The calibration screen: an opaque panel of its own, no raw figures unless asked for, and a stored
// calibration confirmed on the menu it returns to.
#include "AppWorld.h"
#include "app/framework/UiBuild.h"
#include "app/games/planewar/PWUI_Adjust.h"
#include "app/menus/UIG_GameMenu.h"

namespace {

class Calibration : public AppWorld {
 protected:
  PWUI_Adjust* OpenFromTheMenu() {
    prefs.SetString("gameMode", "Stepper");
    Open("UIG_ModeSlect");
    Seconds(2);  // the simulated stepper connects through the menu's Bluetooth button
    EXPECT_EQ(Slot(1).State, E_BleDeviceState::Connected);
    Press("CalibrateDevice");
    auto* a = Live<PWUI_Adjust>();
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(Count<UIG_GameMenu>(), 0u) << "the calibration takes the menu's place";
    return a;
  }
  // The simulated stepper follows the pointer across the window.
  void StepLeftAndRight() {
    for (float x : {100.f, 1180.f, 100.f, 1180.f}) {
      scene->InjectPointer({engine::PointerEvent::Type::Move, x, 600, 0});
      Seconds(1);
    }
  }
  void StoreTheSimulatedDevice() {
    prefs.SetString("BleName_1", "VormekAnd_12");
    prefs.SetString("BleAddress_1", "11:22:33:44:55:66");
  }
};

TEST_F(Calibration, ShowsNoRawFiguresAndHasAnOpaquePanel) {
  StoreTheSimulatedDevice();
  auto* a = OpenFromTheMenu();
  ASSERT_NE(a, nullptr);
  Seconds(3);
  ASSERT_NE(a->valuesText, nullptr);
  EXPECT_EQ(a->valuesText->text.find("offset"), std::string::npos) << a->valuesText->text;
  EXPECT_EQ(a->valuesText->text.find("scale"), std::string::npos);
  EXPECT_FALSE(a->valuesText->text.empty()) << "the user still sees how far the stepper has moved";
  engine::GameObject* panel = Shown("Header");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetComponent<engine::Image>()->color.a, 1.f);
  EXPECT_TRUE(Picture("PWUI_Adjust-zh"));
}

TEST_F(Calibration, TheRawFiguresShowWithTheDebugSetting) {
  settings.Set("debugOverlay", "true");
  StoreTheSimulatedDevice();
  auto* a = OpenFromTheMenu();
  ASSERT_NE(a, nullptr);
  Seconds(3);
  EXPECT_NE(a->valuesText->text.find("offset"), std::string::npos) << a->valuesText->text;
}

TEST_F(Calibration, StoringIsConfirmedOnTheMenuItReturnsTo) {
  StoreTheSimulatedDevice();
  ASSERT_NE(OpenFromTheMenu(), nullptr);
  StepLeftAndRight();
  Press("StoreButton");
  ASSERT_EQ(Count<UIG_GameMenu>(), 1u);
  EXPECT_FALSE(prefs.GetString("PW_Scale").empty());
  engine::GameObject* toast = Shown("Toast");
  ASSERT_NE(toast, nullptr) << "no confirmation on the menu";
  auto* line = toast->FindDeep("Text")->GetComponent<engine::Text>();
  EXPECT_EQ(line->text, UI_Language::CalibrationStored);
  EXPECT_EQ(line->color, uib::Theme::Default().success);
  EXPECT_TRUE(Picture("UIG_Stepper-calibrated-zh"));
  Seconds(3);
  EXPECT_EQ(Shown("Toast"), nullptr) << "the confirmation goes by itself";
}

TEST_F(Calibration, AFailedStoreSaysSoInRedAndStays) {
  StoreTheSimulatedDevice();
  auto* a = OpenFromTheMenu();
  ASSERT_NE(a, nullptr);
  // The device goes away before the store.
  Slot(1).State = E_BleDeviceState::Disconnect;
  Press("StoreButton");
  EXPECT_NE(Live<PWUI_Adjust>(), nullptr);
  EXPECT_EQ(a->messageText->text, UI_Language::CalibrationNoDevice);
  EXPECT_EQ(a->messageText->color, uib::Theme::Default().error);
}

}  // namespace
