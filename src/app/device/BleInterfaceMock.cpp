/*
 * Returns the process-wide simulated gateway, which DeviceSingletons supplies.
 */
#include "app/device/BleInterfaceMock.h"

#include "app/device/DeviceSingletons.h"

BleInterfaceMock& BleInterfaceMock::GetInstance() { return DeviceSingletons::Mock(); }
