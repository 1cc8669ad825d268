// After a restart the stored device reconnects by itself when the menu opens, and the menu's Bluetooth button
// shows the link state by its colour; the game then starts at the first press.
#include "AppWorld.h"
#include "app/device/BleAutoConnect.h"
#include "app/device/BleTestData.h"
#include "app/games/planewar/PW_GameMain.h"
#include "app/menus/UIG_GameMenu.h"
#include "app/menus/UI_Ble.h"
#include "app/menus/UI_Blutooth.h"

namespace {

const engine::Color kGrey{0.7f, 0.7f, 0.7f, 1};
const engine::Color kBlue{0.7f, 0.9f, 1, 1};

class Reconnect : public AppWorld {
 protected:
  void StoreTheSimulatedDevice() {
    prefs.SetString("gameMode", "Stepper");
    prefs.SetString("BleName_1", BleTestData::name);
    prefs.SetString("BleAddress_1", BleTestData::adress);
  }
  engine::Button* BluetoothButton() {
    engine::GameObject* o = Shown("ConnectBluetooth");
    return o ? o->GetComponent<engine::Button>() : nullptr;
  }
};

TEST_F(Reconnect, TheStoredDeviceReconnectsWhenTheMenuOpensAndTheButtonTurnsBlue) {
  StoreTheSimulatedDevice();
  Open("UIG_ModeSlect");
  ASSERT_EQ(Count<UIG_GameMenu>(), 1u);
  engine::Button* bt = BluetoothButton();
  ASSERT_NE(bt, nullptr);
  ASSERT_NE(bt->gameObject().GetComponent<BleAutoConnect>(), nullptr);
  Tick(5);
  EXPECT_EQ(bt->colors.normal, kGrey) << "grey while not connected";
  Seconds(3);
  EXPECT_EQ(Slot(1).State, E_BleDeviceState::Connected);
  EXPECT_EQ(Slot(1).dataMode.gameMode, "Stepper");
  EXPECT_EQ(bt->colors.normal, kBlue);
  Press("Game_PlaneWar");
  EXPECT_EQ(Live<UI_Ble>(), nullptr) << "no device prompt for a device that came back";
  EXPECT_NE(Live<PW_GameMain>(), nullptr);
}

TEST_F(Reconnect, NothingStoredMeansNoScanAndTheGameAsksForADevice) {
  prefs.SetString("gameMode", "Stepper");
  Open("UIG_ModeSlect");
  Seconds(3);
  EXPECT_EQ(Slot(1).State, E_BleDeviceState::Start);
  EXPECT_EQ(BluetoothButton()->colors.normal, kGrey);
  Press("Game_PlaneWar");
  EXPECT_NE(Live<UI_Ble>(), nullptr);
}

TEST_F(Reconnect, TheBluetoothPagesFirstSlotButtonReconnectsToo) {
  StoreTheSimulatedDevice();
  Open("UI_Blutooth");
  Seconds(3);
  EXPECT_EQ(Slot(1).State, E_BleDeviceState::Connected);
  auto* page = Live<UI_Blutooth>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->device_1_name->text, UI_Language::ClickDisconnect + BleTestData::name);
  // Disconnecting by the button forgets the device: the next page does not bring it back.
  Press("BtnDevice_1");
  Seconds(1);
  EXPECT_EQ(prefs.GetString("BleName_1"), "");
  EXPECT_NE(Slot(1).State, E_BleDeviceState::Connected);
}

}  // namespace
