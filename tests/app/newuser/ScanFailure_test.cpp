// A Bluetooth link that cannot start says why in the scan list's status line, in both languages, with what to
// do, instead of "scanning" for ever.
#include <cstdlib>

#include "AppWorld.h"
#include "app/framework/UiBuild.h"
#include "app/menus/BleProblem.h"
#include "app/menus/BlutoothScan.h"
#include "platform/ble/BluezCentral.h"
#include "platform/ble/FakeCentral.h"

namespace {

class ScanFailure : public AppWorld {
 protected:
  void InstallLink() override {
    DeviceLinkOptions o;
    o.device = "bluez";
    o.central = central.get();
    DeviceLink::Install(*scene, o);
  }
  BlutoothScan* OpenScanList() {
    Open("UI_Blutooth");
    Press("BtnDevice_1");
    auto* list = Live<BlutoothScan>();
    EXPECT_NE(list, nullptr);
    Tick(5);
    return list;
  }
  std::unique_ptr<platform::ble::Central> central = std::make_unique<platform::ble::FakeCentral>();
};

class NoSystemBus : public ScanFailure {
 protected:
  void SetUp() override {
    const char* was = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    saved = was ? was : "";
    hadBus = was != nullptr;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/brevantix-no-bus", 1);
    central = std::make_unique<platform::ble::BluezCentral>();
    ScanFailure::SetUp();
  }
  void TearDown() override {
    ScanFailure::TearDown();
    central.reset();
    if (hadBus) setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
    else unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
  std::string saved;
  bool hadBus = false;
};

TEST_F(NoSystemBus, TheScanListSaysTheBusCannotBeReachedInBothLanguages) {
  auto* list = OpenScanList();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->status, nullptr);
  EXPECT_EQ(list->status->text, UI_Language::BleNoBus);
  EXPECT_NE(list->status->text, UI_Language::ScanHint);
  EXPECT_EQ(list->status->color, uib::Theme::Default().error);
  EXPECT_TRUE(Picture("BlutoothScan-nobus-zh"));
  UI_Language::SelectEnglish();
  Tick();
  EXPECT_NE(list->status->text.find("system bus (D-Bus) cannot be reached"), std::string::npos) << list->status->text;
  EXPECT_TRUE(Picture("BlutoothScan-nobus-en"));
}

TEST_F(ScanFailure, EveryReasonTheLinkKnowsIsShownWithWhatToDo) {
  auto& fake = static_cast<platform::ble::FakeCentral&>(*central);
  struct Case {
    const char* reason;
    BleProblem::Kind kind;
    const std::string* line;
  };
  const Case cases[] = {
      {"the system bus cannot be reached (No such file); is D-Bus running?", BleProblem::Kind::NoBus,
       &UI_Language::BleNoBus},
      {"bluetoothd is not running (no org.bluez on the system bus); start it with 'systemctl start bluetooth'",
       BleProblem::Kind::NoDaemon, &UI_Language::BleNoDaemon},
      {"permission denied by the system bus policy (x); the user needs access to org.bluez (see README, Real devices)",
       BleProblem::Kind::Permission, &UI_Language::BlePermission},
      {"no Bluetooth adapter found", BleProblem::Kind::NoAdapter, &UI_Language::BleNoAdapter},
      {"no Bluetooth adapter hci1 found", BleProblem::Kind::NoAdapter, &UI_Language::BleNoAdapter},
      {"the Bluetooth adapter hci0 is off", BleProblem::Kind::AdapterOff, &UI_Language::BleAdapterOff},
  };
  auto* list = OpenScanList();
  ASSERT_NE(list, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(BleProblem::KindOf(c.reason), c.kind);
    ASSERT_TRUE(fake.FailInitialize(c.reason));
    Tick(3);
    EXPECT_EQ(list->status->text, *c.line);
    // The scan button tries again, and the list says it is scanning meanwhile.
    Press("Scan");
    EXPECT_EQ(list->status->text, UI_Language::ScanHint);
  }
  ASSERT_TRUE(fake.FailInitialize("BlueZ did not answer (timeout)"));
  Tick(3);
  EXPECT_EQ(list->status->text, UI_Language::BleOther + "BlueZ did not answer (timeout)");
}

}  // namespace
