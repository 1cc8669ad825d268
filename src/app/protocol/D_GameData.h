#pragma once
// The live-reading item: the last exact "GameData" frame's reading, told to an optional listener.
#include <cstdint>
#include <functional>

#include "app/protocol/AbsDataDef.h"
#include "app/protocol/AbsDataItf.h"
#include "app/protocol/Listener.h"

class D_GameData : public AbsDataDef, public AbsDataItf {
 public:
  explicit D_GameData(DataSlot* slot);
  int32_t gameData = 0;
  Listener<int32_t> receiveFun;
  void ReceiveData(const DataItems& datas) override;
  void SetReceiveFun(std::function<void(int32_t)> fun) { receiveFun.Set(std::move(fun)); }
  template <class Owner>
  void SetReceiveFun(Owner& owner, std::function<void(int32_t)> fun) {
    receiveFun.Set(owner, std::move(fun));
  }
};
