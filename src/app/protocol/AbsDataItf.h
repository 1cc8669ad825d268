#pragma once
// A data item's receiving side: the split items of a frame text of its kind (item 0 the UUID, item 1 the kind).
#include "app/protocol/DataText.h"

class AbsDataItf {
 public:
  virtual ~AbsDataItf() = default;
  virtual void ReceiveData(const DataItems& datas) = 0;
};
