// The Bluetooth page and the scan list against the simulated device: listing, connecting, the stored mode and
// device, disconnecting, and what a list closed by hand or a second slot may store.
#include <gtest/gtest.h>

#include "app/device/BleLink.h"
#include "app/device/BleTestData.h"
#include "app/device/StandardSensor.h"
#include "app/menus/BlutoothScan.h"
#include "app/menus/ButtonFun.h"
#include "app/menus/UIG_Stepper.h"
#include "app/menus/UI_Blutooth.h"
#include "app/menus/UI_SportSlect.h"
#include "engine/Transform.h"
#include "MenuWorld.h"

namespace {

class BluetoothPages : public MenuWorld {
 protected:
  UI_Blutooth& Page() {
    // Opened on first use and then remembered. The pointer is not reset when the page closes, so
    // Page() must not be called after the page's exit.
    if (!page_) page_ = Open("UI_Blutooth")->GetComponent<UI_Blutooth>();
    return *page_;
  }
  engine::GameObject& Btn2() { return *Page().gameObject().Find("UI_Blutooth/BtnDevice_2"); }
  // Opens the scan list of slot n from the page.
  BlutoothScan& OpenList(int n) {
    // On a connected slot the same call disconnects instead of opening a list, so slot n must be
    // unconnected here.
    Page().OnConnect(n == 2 ? "Device_2" : "Device_1");
    BlutoothScan* list = Live<BlutoothScan>();
    EXPECT_NE(list, nullptr);
    return *list;
  }
  size_t ListedButtons(BlutoothScan& list) {
    size_t n = 0;
    for (auto* c : list.gameObject().FindDeep("Buttons")->transform().Children())
      if (!c->gameObject().IsDestroying()) ++n;
    return n;
  }
  // Ticks until the list shows the simulated device; its button, or nullptr.
  ButtonFun* WaitForSimulatedDevice() {
    // Looks before it ticks, so a device already listed costs no frame; gives up after 300 ticks.
    for (int i = 0; i < 300; ++i) {
      for (auto* b : scene->FindObjectsOfType<ButtonFun>())
        if (b->device->address == BleTestData::adress) return b;
      Tick();
    }
    return nullptr;
  }
  bool TickUntil(const std::function<bool()>& done, int frames = 500) {
    // The condition is tested before each tick and once more at the end, so success in the very
    // last frame still counts.
    for (int i = 0; i < frames && !done(); ++i) Tick();
    return done();
  }
  // Connects slot 1 to the simulated device through the page, as a user would.
  void ConnectSlotOne() {
    OpenList(1);
    ButtonFun* b = WaitForSimulatedDevice();
    ASSERT_NE(b, nullptr);
    // The button goes away with the list once the mode is known, so b must not be used after the
    // wait below.
    b->OnClick();
    // A failed ASSERT leaves this helper but not the test that called it, which is why the caller
    // checks the stored name again.
    ASSERT_TRUE(TickUntil([&] { return Live<BlutoothScan>() == nullptr; })) << "closes once the mode is known";
  }

  UI_Blutooth* page_ = nullptr;
};

TEST_F(BluetoothPages, TheSimulatedDeviceIsListedConnectedAndItsModeAndRecordStored) {
  BlutoothScan& list = OpenList(1);
  EXPECT_EQ(list.gameObject().Parent(), &Page().gameObject());
  EXPECT_EQ(list.Scan->text, UI_Language::Scan);
  ButtonFun* b = WaitForSimulatedDevice();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->device->name, BleTestData::name);
  EXPECT_EQ(b->gameObject().Find("Text")->GetComponent<engine::Text>()->text, BleTestData::name);
  // A shared copy keeps the record alive after the list and its button are gone, so it can be
  // compared with the slot's.
  const std::shared_ptr<DeviceFound> record = b->device;
  b->OnClick();
  ASSERT_TRUE(TickUntil([&] { return Live<BlutoothScan>() == nullptr; }));
  EXPECT_EQ(Slot(1).State, E_BleDeviceState::Connected);
  EXPECT_EQ(Slot(1).device, record) << "the slot keeps the button's own record";
  EXPECT_EQ(prefs.GetString("gameMode"), "Stepper");
  EXPECT_EQ(prefs.GetString("BleName_1"), BleTestData::name);
  EXPECT_EQ(prefs.GetString("BleAddress_1"), BleTestData::adress);
  // The page refreshes its label and the second button from the slots as it ticks, so it needs a
  // frame after the connection.
  Tick();
  EXPECT_EQ(Page().device_1_name->text, UI_Language::ClickDisconnect + BleTestData::name);
  EXPECT_TRUE(Btn2().ActiveSelf()) << "a second device may be added now";

  Page().OnExit();
  Tick(3);
  EXPECT_NE(Live<UIG_Stepper>(), nullptr) << "the page's exit opens the stored mode's menu";
  EXPECT_EQ(Live<UIG_Stepper>()->gameObject().Parent(), screens);
}

// After registration the page opens over the sport selection; its exit must not leave the menus and games
// hanging below a selection screen nobody sees any more.
TEST_F(BluetoothPages, ExitFromThePageOverTheSportSelectionReplacesTheSelection) {
  // No device is connected in this test, so the page's exit finds the mode in the preferences
  // alone.
  prefs.SetString("gameMode", "Stepper");
  engine::GameObject* selection = Open("UI_SportSlect");
  ASSERT_NE(selection, nullptr);
  selection->GetComponent<UI_SportSlect>()->OnToBluetooth();
  Tick();
  UI_Blutooth* page = Live<UI_Blutooth>();
  ASSERT_NE(page, nullptr);
  // The page is a child of the selection here. A menu opened beside the page would therefore land
  // below the selection, which the last check rules out.
  ASSERT_EQ(page->gameObject().Parent(), selection);
  page->OnExit();
  Tick(3);
  EXPECT_EQ(Live<UI_SportSlect>(), nullptr) << "the selection gave way with the page";
  EXPECT_EQ(Live<UI_Blutooth>(), nullptr);
  ASSERT_NE(Live<UIG_Stepper>(), nullptr);
  EXPECT_EQ(Live<UIG_Stepper>()->gameObject().Parent(), screens);
}

TEST_F(BluetoothPages, TheSecondSlotIsOfferedOnceAnyDeviceIsConnected) {
  Tick();
  EXPECT_FALSE(Btn2().ActiveSelf()) << "neither slot connected";
  EXPECT_EQ(Page().device_1_name->text, UI_Language::ClickConnect);
  ScriptSlot(2, "HandGrip", "VormekGrip");
  Tick();
  EXPECT_TRUE(Btn2().ActiveSelf()) << "only slot 2 connected";
  EXPECT_EQ(Page().device_2_name->text, UI_Language::ClickDisconnect + "VormekGrip");
  // 3 and 4 add up to 7, which neither reading shows by itself, so a 7 in the text points to the
  // sum.
  Slot(1).dataMode.gameData = 3;
  Slot(2).dataMode.gameData = 4;
  Tick();
  EXPECT_NE(Page().debugLog->text.find("7"), std::string::npos) << Page().debugLog->text;
}

TEST_F(BluetoothPages, ListedEntriesAreUniqueAndAtMostTen) {
  BlutoothScan& list = OpenList(1);
  Tick();
  // Removes whatever the running scan has listed so far; the tick after it lets the destroyed
  // buttons go, and counting starts from zero.
  list.ClearAllButton();
  Tick();
  list.AddButton("01:00:00:00:00:01,VormekA");
  list.AddButton("01:00:00:00:00:01,VormekA");
  EXPECT_EQ(ListedButtons(list), 1u) << "the same address and name once";
  list.AddButton("01:00:00:00:00:01,VormekB");
  EXPECT_EQ(ListedButtons(list), 2u) << "the same address under another name is another entry";
  // Two entries are listed already, so the eight from i = 2 to 9 fill the ten places and the last
  // two are turned away. i = 11 makes the address ending in 21 with the name Vormek11, which is
  // the entry used below.
  for (int i = 2; i < 12; ++i) list.AddButton("02:00:00:00:00:" + std::to_string(10 + i) + ",Vormek" + std::to_string(i));
  EXPECT_EQ(ListedButtons(list), BlutoothScan::kMaxButtons);
  const std::string eleventh = "02:00:00:00:00:21,Vormek11";
  ASSERT_EQ(list.deviceDicty.count(eleventh), 1u) << "remembered though not shown";
  // Frees a place without clearing the list. The entry is still in deviceDicty, so adding it again
  // is taken for a repeat and nine buttons remain.
  list.gameObject().FindDeep("Buttons")->transform().Children().front()->gameObject().Destroy();
  Tick();
  list.AddButton(eleventh);
  EXPECT_EQ(ListedButtons(list), BlutoothScan::kMaxButtons - 1) << "not offered again until the list is cleared";
  list.ClearAllButton();
  Tick();
  EXPECT_EQ(ListedButtons(list), 0u);
  // Clearing has also emptied the memory of known entries, so the same text is accepted as new.
  list.AddButton(eleventh);
  EXPECT_EQ(ListedButtons(list), 1u);
}

// A link that takes every command and never answers.
class SilentLink : public BleLink {
 public:
  // The receiver is dropped, so no answer can ever come back through this link.
  void SetReceiveFun(ReceiveFun) override {}
  void SendData(const std::string& action, const std::string&, const std::string& data) override {
    // Kept as action and data joined by a colon; the middle argument is ignored.
    sent.push_back(action + ":" + data);
  }
  std::vector<std::string> sent;
};

TEST_F(BluetoothPages, ADeviceThatNeverTellsItsModeKeepsTheListOpen) {
  SilentLink silent;
  // The controller is shared by the whole process. The old link is remembered here and put back on
  // the last line, before silent goes out of scope.
  BleLink& before = BleDeviceControll::GetInstance().Link();
  BleDeviceControll::GetInstance().UseLink(silent);
  BlutoothScan& list = OpenList(1);
  // A connected slot with an empty mode: the state in which the list has to wait and keep asking.
  ScriptSlot(1, "");
  Tick(50);
  EXPECT_EQ(Live<BlutoothScan>(), &list);
  // The fallback word tells a key that was never written from one that holds an empty string.
  EXPECT_EQ(prefs.GetString("gameMode", "unset"), "unset");
  size_t requests = 0;
  for (const auto& e : silent.sent)
    if (e.find("24,23") != std::string::npos) ++requests;
  EXPECT_GE(requests, 5u) << "the mode is asked for again and again while it is missing";
  BleDeviceControll::GetInstance().UseLink(before);
}

TEST_F(BluetoothPages, ADisconnectedDeviceIsNotStoredAgainWhenItsListIsClosedByHand) {
  ConnectSlotOne();
  ASSERT_EQ(prefs.GetString("BleName_1"), BleTestData::name);
  // The slot is connected, so this call disconnects it. The stored name and address are emptied at
  // once, ahead of the link's own report.
  Page().OnConnect("Device_1");
  EXPECT_EQ(prefs.GetString("BleName_1", "unset"), "");
  EXPECT_EQ(prefs.GetString("BleAddress_1", "unset"), "");
  EXPECT_EQ(Page().device_1_name->text.rfind(UI_Language::ClickDisconnect, 0), 0u)
      << "the label changes only when the link reports the disconnection";
  ASSERT_TRUE(TickUntil([&] { return Slot(1).State != E_BleDeviceState::Connected; }));
  Tick();
  EXPECT_EQ(Page().device_1_name->text, UI_Language::ClickConnect);
  ASSERT_EQ(Slot(1).device->name, BleTestData::name) << "the slot still holds the old record";

  // The slot is disconnected but still carries the old record. Closing the list now must go by the
  // connection state, because storing the record would undo the emptied keys.
  BlutoothScan& list = OpenList(1);
  Tick(5);
  list.OnExit();
  Tick();
  EXPECT_EQ(Live<BlutoothScan>(), nullptr);
  EXPECT_EQ(prefs.GetString("BleName_1", "unset"), "") << "auto-connect must not bring the device back";
  EXPECT_EQ(prefs.GetString("BleAddress_1", "unset"), "");
}

TEST_F(BluetoothPages, ANeverConnectedSlotClosedByHandLeavesTheStoredDevice) {
  // A device from an earlier run is stored while slot 1 has never connected. Closing its list must
  // leave these keys as they are, neither emptied nor replaced.
  prefs.SetStrings({{"BleName_1", "VormekEarlier"}, {"BleAddress_1", "01:02:03:04:05:06"}});
  BlutoothScan& list = OpenList(1);
  Tick(3);
  list.OnExit();
  Tick();
  EXPECT_EQ(prefs.GetString("BleName_1"), "VormekEarlier");
  EXPECT_EQ(prefs.GetString("BleAddress_1"), "01:02:03:04:05:06");
}

TEST_F(BluetoothPages, OnlySlotOnesListStoresTheMode) {
  prefs.SetString("gameMode", "HandGrip");
  // Slot 1 gets the same mode that is stored, so any other value at the end could only have come
  // from slot 2's list.
  ScriptSlot(1, "HandGrip", "VormekGrip");
  Tick();
  BlutoothScan& list = OpenList(2);
  // The mode arrives while the list is already open, which makes it store slot 2's device and
  // close by itself.
  ScriptSlot(2, "Stepper", "VormekStep");
  EXPECT_TRUE(TickUntil([&] { return Live<BlutoothScan>() == nullptr; })) << "closes once slot 2 has a mode";
  (void)list;
  EXPECT_EQ(prefs.GetString("gameMode"), "HandGrip") << "the menus follow slot 1";
  EXPECT_EQ(prefs.GetString("BleName_2"), "VormekStep");
  EXPECT_EQ(prefs.GetString("BleAddress_2"), "AA:BB:CC:DD:EE:02");
  EXPECT_EQ(prefs.GetString("BleName_1", "unset"), "unset") << "slot 2's list leaves slot 1's keys alone";
}

TEST_F(BluetoothPages, ReportsReachingAClosedListAreDropped) {
  BlutoothScan& list = OpenList(1);
  Tick(2);
  list.OnExit();
  Tick();
  ASSERT_EQ(Live<BlutoothScan>(), nullptr);
  // Calls the slot's callback after its list has been destroyed, as a late scan report would. It
  // must neither crash nor create a button.
  EXPECT_NO_FATAL_FAILURE(Slot(1).CallBackFun("BluetoothDeviceFound", "09:09:09:09:09:09,VormekLate"));
  Tick();
  EXPECT_EQ(Count<ButtonFun>(), 0u);
}

}  // namespace

namespace {

TEST_F(MenuWorld, AStandardSensorInTheScanListCarriesItsKindBesideItsName) {
  // The sightings are static and outlive a test, so they are cleared both before and after.
  SensorSightings::Clear();
  // Noted under the address before the row is named, because SetName puts the kind into the text
  // it writes at that moment.
  SensorSightings::Note("C1:00:00:00:00:01", sensors::SensorKind::CyclingSpeedCadence);
  // An entry is an address and a name joined by a comma. The first address has a noted kind and
  // gets the suffix; the second has none and keeps its bare name.
  struct Case {
    const char* entry;
    const char* shown;
  } cases[] = {
      {"C1:00:00:00:00:01,Speed 1", "Speed 1 [CSC]"},
      {"11:22:33:44:55:66,VormekAnd_12", "VormekAnd_12"},  // our own devices show the name alone
  };
  for (const Case& c : cases) {
    engine::GameObject& row = screens->AddChild("Row");
    // The Text child has to exist before SetName runs, since that call writes the shown name into
    // it without waiting for a tick.
    auto& text = row.AddChild("Text").AddComponent<engine::Text>();
    row.AddComponent<ButtonFun>().SetName(c.entry, {});
    EXPECT_EQ(text.text, c.shown) << c.entry;
  }
  SensorSightings::Clear();
}

}  // namespace
