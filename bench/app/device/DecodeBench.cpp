// Frame texts through a slot's decoder and its data items, the path every notification takes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/device/BleTestData.h"
#include "app/protocol/BleDataMode.h"
#include "app/protocol/BleDataMode_t.h"

#include "AllocationCounter.h"

namespace {

// Ignores sends and drops the receive callback, so frames reach the items only through the direct
// ReceiveData calls and no link cost is measured.
class NullSlot : public DataSlot {
 public:
  void SendData(const std::string&) override {}
  void SetReceiveDataFun(std::function<void(const std::string&)>) override {}
};

// Frame({25, 1, 128}) gives the characteristic's text followed by ",25,1,128". Values are not
// limited to a byte, which lets the invalid set include 256.
std::string Frame(std::initializer_list<int> bytes) {
  std::string s = BleTestData::characteristic_a;
  for (int b : bytes) s += "," + std::to_string(b);
  return s;
}

// Passes one frame per iteration through both the decoder and the items, so iterations equal
// frames. The list must not be empty, as frames[0] is read at once.
void Decode(benchmark::State& state, const std::vector<std::string>& frames) {
  NullSlot slot;
  BleDataMode items(slot);
  BleDataMode_t decoder;
  int64_t sum = 0;
  decoder.SetReceiveFun([&](int32_t v) { sum += v; });
  items.d_GameData.SetReceiveFun([&](int32_t v) { sum += v; });
  // One untimed pass first, so that allocations made on first use of a frame fall before the
  // counter is read.
  for (const auto& f : frames) {
    decoder.DataDecoder(f);
    items.ReceiveData(f);
  }
  const long allocationsBefore = AllocationCount();
  size_t i = 0;
  for (auto _ : state) {
    const std::string& f = frames[i];
    decoder.DataDecoder(f);
    items.ReceiveData(f);
    if (++i == frames.size()) i = 0;
  }
  // Keeps the compiler from discarding the sum, and with it the decoding work.
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] =
      static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
}

void BM_StepperReadings(benchmark::State& state) {
  Decode(state, {Frame({25, 1, 128}), Frame({25, 0, 128}), Frame({25, 180, 128}), Frame({25, 255, 127})});
}
BENCHMARK(BM_StepperReadings);

void BM_MixedKinds(benchmark::State& state) {
  Decode(state, {Frame({25, 1, 128}), Frame({23, 29, 0}), Frame({20, 232, 3, 16, 129, 240, 126}),
                 Frame({29, 1, 2, 3, 4, 5, 6}), Frame({42, 1, 0, 0, 0, 2, 0, 0, 0}), Frame({25, 0, 128})});
}
BENCHMARK(BM_MixedKinds);

void BM_InvalidFrames(benchmark::State& state) {
  // Covers a frame cut short, a value that is not a number, one above the byte range and an empty
  // text, so the cost of rejecting input is measured too.
  Decode(state, {BleTestData::characteristic_a + ",25,1", BleTestData::characteristic_a + ",25,x,128",
                 Frame({99, 1, 1}), Frame({25, 256, 1}), ""});
}
BENCHMARK(BM_InvalidFrames);

}  // namespace
