#pragma once
// The stored run (jump) score ("JumpScore"): count and time as 32-bit values; a write of zeros clears it on the device.
#include <array>
#include <cstdint>
#include <functional>

#include "app/protocol/AbsDataDef.h"
#include "app/protocol/AbsDataItf.h"
#include "app/protocol/Listener.h"

class D_JumpScore : public AbsDataDef, public AbsDataItf {
 public:
  explicit D_JumpScore(DataSlot* slot);
  std::array<int32_t, 2> JumpScore{};  // count, time
  Listener<const std::array<int32_t, 2>&> receiveFun;
  void ReceiveData(const DataItems& datas) override;
  void SetReceiveFun(std::function<void(const std::array<int32_t, 2>&)> fun) { receiveFun.Set(std::move(fun)); }
  template <class Owner>
  void SetReceiveFun(Owner& owner, std::function<void(const std::array<int32_t, 2>&)> fun) {
    receiveFun.Set(owner, std::move(fun));
  }
  // Writes the kind id and eight zero bytes.
  void SendData();
};
