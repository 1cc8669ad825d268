#pragma once
// The jump item: the six values of exact "JumpData" frames (index 2 is a cadence device's step counter).
#include <array>
#include <cstdint>
#include <functional>

#include "app/protocol/AbsDataDef.h"
#include "app/protocol/AbsDataItf.h"
#include "app/protocol/Listener.h"

class D_JumpData : public AbsDataDef, public AbsDataItf {
 public:
  explicit D_JumpData(DataSlot* slot);
  std::array<int32_t, 6> JumpData{};
  Listener<const std::array<int32_t, 6>&> receiveFun;
  // Leaves dState alone: nothing asks for this kind.
  void ReceiveData(const DataItems& datas) override;
  void SetReceiveFun(std::function<void(const std::array<int32_t, 6>&)> fun) { receiveFun.Set(std::move(fun)); }
  template <class Owner>
  void SetReceiveFun(Owner& owner, std::function<void(const std::array<int32_t, 6>&)> fun) {
    receiveFun.Set(owner, std::move(fun));
  }
};
