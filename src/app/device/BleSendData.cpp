/*
 * Adds up frame time; once past dt, it sends one queued command and starts again from zero.
 */
#include "app/device/BleSendData.h"

#include "app/device/BleDeviceControll.h"
#include "app/device/BleScan.h"
#include "engine/Time.h"

void BleSendData::Awake() {
  if (!scan) scan = &BleDeviceControll::GetInstance().scan;
}

void BleSendData::Update() {
  time_s += time().deltaTime;
  if (time_s > dt) {
    time_s = 0;
    if (scan) scan->SendData();
  }
}
