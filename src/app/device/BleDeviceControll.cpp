/*
 * Ties one link to the scanner and both slots. Every report enters through _ReceiveData, and
 * changing links moves that single receiver registration and the scanner's target together.
 */
#include "app/device/BleDeviceControll.h"

#include "app/device/DeviceSingletons.h"

BleDeviceControll& BleDeviceControll::GetInstance() { return DeviceSingletons::Controll(); }

BleDeviceControll::BleDeviceControll(BleScan& scanner, BleLink& link)
    : scan(scanner),
      decice_1(scanner, "Device_1"),
      decice_2(scanner, "Device_2"),
      data_mode_1(decice_1),
      data_mode_2(decice_2),
      link_(&link) {
  // link_ already equals &link here, so UseLink skips its unregister step and only wires the link
  // up.
  UseLink(link);
}

BleDeviceControll::~BleDeviceControll() {
  // The registered lambda holds this, so it must not outlive the controller.
  if (link_) link_->SetReceiveFun({});
}

void BleDeviceControll::UseLink(BleLink& link) {
  if (link_ && link_ != &link) link_->SetReceiveFun({});
  link_ = &link;
  scan.bluetoothInterface = &link;
  link.SetReceiveFun([this](const std::string& w, const std::string& a, const std::string& d) { _ReceiveData(w, a, d); });
}

void BleDeviceControll::SetLog(engine::Log* log) {
  scan.SetLog(log);
  decice_1.SetLog(log);
  decice_2.SetLog(log);
}

void BleDeviceControll::_ReceiveData(const std::string& state_r, const std::string& address, const std::string& data) {
  scan.ReceiveData(state_r, address, data);
  decice_1.ReceiveData(state_r, address, data);
  decice_2.ReceiveData(state_r, address, data);
}
