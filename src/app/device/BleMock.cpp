#include "app/device/BleMock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/device/BleInterfaceMock.h"
#include "app/device/StandardSensor.h"
#include "app/framework/PW_Calibration.h"
#include "app/framework/Settings.h"
#include "app/framework/PW_View.h"
#include "app/framework/PlayerSight.h"
#include "app/framework/StepperAim.h"
#include "app/device/BleTestData.h"
#include "app/device/E_BluetoothBack.h"
#include "app/device/E_BluetoothSend.h"
#include "app/protocol/DataText.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;

// Squeeze pattern of the simulated grip, seconds into a 10 s cycle: a short squeeze, two short ones, a long one,
// then a short and a long one, so every key word and every edge-triggered game sees input.
constexpr std::array<std::array<double, 2>, 6> kSqueezes{{
    {0.0, 0.3}, {1.6, 1.9}, {2.1, 2.4}, {3.8, 5.4}, {6.8, 7.1}, {7.3, 8.9}}};
constexpr double kGripCycle = 10.0;

// Signed values travel as 16 bits, low byte first, with 32768 added. For example, 500 becomes
// 33268 (0x81F4) and is sent as F4, 81. The value must lie in -32768 to 32767, or the upper bits
// are lost.
void PutOffset16(std::vector<uint8_t>& f, int value) {
  const int raw = value + 32768;
  f.push_back(static_cast<uint8_t>(raw & 0xff));
  f.push_back(static_cast<uint8_t>((raw >> 8) & 0xff));
}

void PutU32(std::vector<uint8_t>& f, uint32_t v) {
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}
}  // namespace

std::optional<SimDeviceMode> BleMock::ParseMode(std::string_view word) {
  if (word == "stepper") return SimDeviceMode::Stepper;
  if (word == "grip") return SimDeviceMode::Grip;
  if (word == "ride") return SimDeviceMode::Ride;
  if (word == "run") return SimDeviceMode::Run;
  if (word == "jump") return SimDeviceMode::Jump;
  // Relies on the sensor modes lying next to each other in the enum, from Hr to FtmsBike. The
  // words are the ones ModeWord returns, so the two functions stay in step.
  for (int m = static_cast<int>(SimDeviceMode::Hr); m <= static_cast<int>(SimDeviceMode::FtmsBike); ++m)
    if (word == sensors::KindWord(SensorKindOf(static_cast<SimDeviceMode>(m)))) return static_cast<SimDeviceMode>(m);
  return std::nullopt;
}

const char* BleMock::ModeWord(SimDeviceMode mode) {
  switch (mode) {
    case SimDeviceMode::Stepper: return "stepper";
    case SimDeviceMode::Grip: return "grip";
    case SimDeviceMode::Ride: return "ride";
    case SimDeviceMode::Run: return "run";
    case SimDeviceMode::Jump: return "jump";
    default: return sensors::KindWord(SensorKindOf(mode));
  }
}

std::optional<SimPattern> BleMock::ParsePattern(std::string_view word) {
  if (word == "fixed") return SimPattern::Fixed;
  if (word == "person") return SimPattern::Person;
  if (word == "player") return SimPattern::Player;
  return std::nullopt;
}

const char* BleMock::PatternWord(SimPattern pattern) {
  switch (pattern) {
    case SimPattern::Person: return "person";
    case SimPattern::Player: return "player";
    default: return "fixed";
  }
}

int BleMock::StepperReadingAt(engine::Component& anyInScene, double fraction) {
  if (const StepperAim* aim = anyInScene.scene().FindObjectOfType<StepperAim>())
    return ReadingOf(aim->ReadingAt(static_cast<float>(fraction * aim->Reach())));
  // No game steered by the stepper (the calibration screen, a menu): the calibrated screen width.
  const float halfWidth = PW_View::Of(anyInScene.gameObject()).halfWidth;
  const PW_Calibration c = PW_Calibration::Read(anyInScene.scene().prefs()).value_or(PW_Calibration{});
  return ReadingOf(c.ReadingAt(static_cast<float>(fraction * halfWidth)));
}

// The mode byte of the kind 23 frame. AnswerWrite spells out the stepper's 29 in its own reply, so
// a change here must be made there too.
int BleMock::ModeNumber() const {
  switch (mode_) {
    case SimDeviceMode::Stepper: return 29;
    case SimDeviceMode::Grip: return 28;
    case SimDeviceMode::Ride: return 6;
    case SimDeviceMode::Run: return 9;
    case SimDeviceMode::Jump: return 30;
    default: return 0;  // standard sensors know no mode request
  }
}

void BleMock::Awake() {
  if (!bluetoothInterface) bluetoothInterface = &BleInterfaceMock::GetInstance();
  if (const Settings* settings = scene().services().Get<Settings>(); settings && !patternGiven_) {
    // Settings are checked at start; a bad word here still falls back to the plain readings.
    pattern_ = ParsePattern(settings->Get("simPattern", "fixed")).value_or(SimPattern::Fixed);
    rng_.seed(settings->GetSeed("simSeed").value_or(1u));
  }
  if (const Settings* settings = scene().services().Get<Settings>()) {
    playerReaction_ = std::clamp(settings->GetNumber("simReaction", kPlayerReaction), 0.0, 5.0);
    playerAimError_ = std::clamp(settings->GetNumber("simAimError", kPlayerAimError), 0.0, 10.0);
  }
  bluetoothInterface->SetSendFun(*this, [this](const std::string& a, const std::string& b, const std::string& c) {
    SendData(a, b, c);
  });
  StartRoutine(Timer());
}

// The strings are captured by value because the call runs later, when the caller's references may
// no longer be valid. The delay also means that no answer arrives while the sender is still inside
// its own call.
void BleMock::SendData(const std::string& action, const std::string& address, const std::string& data) {
  Invoke([this, action, address, data] { DelayFunctionCall(action, address, data); }, kAnswerDelay);
}

void BleMock::Report(const std::string& word, const std::string& address, const std::string& data) {
  if (bluetoothInterface) bluetoothInterface->ReceiveData(word, address, data);
}

void BleMock::Notify(const std::string& address, const std::vector<uint8_t>& frame) {
  Report(E_BluetoothBack::ReceiveDataDeviceAddress, address, DataText::FrameText(BleTestData::characteristic_a, frame));
}

// None marks the modes that speak the app's own frames; the other methods test for it to choose
// between the two protocols.
sensors::SensorKind BleMock::SensorKindOf(SimDeviceMode mode) {
  using K = sensors::SensorKind;
  switch (mode) {
    case SimDeviceMode::Hr: return K::HeartRate;
    case SimDeviceMode::Csc: return K::CyclingSpeedCadence;
    case SimDeviceMode::Rsc: return K::RunningSpeedCadence;
    case SimDeviceMode::FtmsTreadmill: return K::Treadmill;
    case SimDeviceMode::FtmsCross: return K::CrossTrainer;
    case SimDeviceMode::FtmsStep: return K::StepClimber;
    case SimDeviceMode::FtmsStair: return K::StairClimber;
    case SimDeviceMode::FtmsRower: return K::Rower;
    case SimDeviceMode::FtmsBike: return K::IndoorBike;
    default: return K::None;
  }
}

std::string BleMock::AdvertisedName() const {
  if (SensorKind() == sensors::SensorKind::None) return BleTestData::name;
  return std::string("Sim ") + sensors::KindWord(SensorKind());
}

namespace {
std::string Long(uint16_t id) {
  const auto a = sensors::LongUuid(id);
  return std::string(a.begin(), a.end());
}
// Low byte first; bits above the sixteenth are dropped, which lets growing counters wrap.
void PutU16(std::vector<uint8_t>& f, uint32_t v) {
  f.push_back(static_cast<uint8_t>(v & 0xff));
  f.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void PutU24(std::vector<uint8_t>& f, uint32_t v) {
  PutU16(f, v);
  f.push_back(static_cast<uint8_t>((v >> 16) & 0xff));
}
}  // namespace

// Builds the sensor's measurement: first the flags, then the fields in the order those flags
// announce. A receiver finds each field by walking the flags, so a flag and its field must be
// added or removed together. The result is empty for a mode that is no standard sensor.
std::vector<uint8_t> BleMock::SensorFrame() const {
  using K = sensors::SensorKind;
  // paceProgress_ is exercise time at the fixed pace; counts and distances follow from it.
  const double t = paceProgress_;
  // The small addend stops a product that should be whole but lands just below it, such as
  // 2.9999999999, from being floored one too low.
  const auto revs = static_cast<uint32_t>(std::floor(t / kRevolutionSeconds + 1e-9));
  const auto steps = static_cast<uint32_t>(std::floor(t * kStepsPerSecond + 1e-9));
  const double rpm = 60.0 / kRevolutionSeconds;
  const auto seconds = static_cast<uint32_t>(motionSeconds_);
  std::vector<uint8_t> f;
  switch (SensorKind()) {
    case K::HeartRate: {
      // Swings between 105 and 135 beats a minute; one full swing takes about 126 seconds.
      const int bpm = 120 + static_cast<int>(std::lround(15 * std::sin(motionSeconds_ / 20)));
      f = {0x16, static_cast<uint8_t>(bpm)};  // contact supported and detected, one RR interval
      // The beat interval is in 1/1024 second: 120 beats a minute gives 0.5 s, sent as 512.
      PutU16(f, static_cast<uint32_t>(std::lround(60.0 / bpm * 1024)));
      return f;
    }
    case K::CyclingSpeedCadence: {
      const double wheelMetres = t * kRideMetresPerSecond;
      // Whole turns of a wheel with a circumference of 2.096 m.
      const auto wheel = static_cast<uint32_t>(wheelMetres / 2.096);
      f = {0x03};
      PutU32(f, wheel);
      // The time of the last completed wheel turn, not of this notification, in 1/1024 second. It
      // therefore stands still while the count does, and wraps every 64 seconds. The crank time
      // below works the same way.
      PutU16(f, static_cast<uint32_t>(std::lround(wheel * 2.096 / kRideMetresPerSecond * 1024)) & 0xffff);
      PutU16(f, revs & 0xffff);
      PutU16(f, static_cast<uint32_t>(std::lround(revs * kRevolutionSeconds * 1024)) & 0xffff);
      return f;
    }
    case K::RunningSpeedCadence:
      f = {0x06};  // total distance, running
      // Speed is in 1/256 metre per second, cadence in steps a minute and distance in tenths of a
      // metre.
      PutU16(f, static_cast<uint32_t>(kRunMetresPerSecond * 256));
      f.push_back(static_cast<uint8_t>(kStepsPerSecond * 60));
      PutU32(f, static_cast<uint32_t>(t * kRunMetresPerSecond * 10));
      return f;
    case K::Treadmill:
      PutU16(f, 0x0004 | 0x0400);
      // The factor 360 turns metres per second into hundredths of a km/h: 1 m/s is 3.6 km/h, sent
      // as 360. The flags above announce distance and elapsed time; speed needs no flag of its
      // own.
      PutU16(f, static_cast<uint32_t>(kRunMetresPerSecond * 360));
      PutU24(f, static_cast<uint32_t>(t * kRunMetresPerSecond));
      PutU16(f, seconds);
      return f;
    case K::CrossTrainer:
      // This machine's flags take three bytes instead of two. The step flag 0x0008 covers two
      // fields, the current and the average step rate, so the same value is written twice.
      PutU24(f, 0x0004 | 0x0008 | 0x2000);
      PutU16(f, static_cast<uint32_t>(kRunMetresPerSecond * 360));
      PutU24(f, static_cast<uint32_t>(t * kRunMetresPerSecond));
      PutU16(f, static_cast<uint32_t>(kStepsPerSecond * 60));
      PutU16(f, static_cast<uint32_t>(kStepsPerSecond * 60));
      PutU16(f, seconds);
      return f;
    case K::StepClimber:
      // Floors and the step count come without a flag of their own; the two bits announce the step
      // rate and the elapsed time. A floor is counted as 16 steps.
      PutU16(f, 0x0002 | 0x0080);
      PutU16(f, steps / 16);  // floors
      PutU16(f, steps & 0xffff);
      PutU16(f, static_cast<uint32_t>(kStepsPerSecond * 60));
      PutU16(f, seconds);
      return f;
    case K::StairClimber:
      PutU16(f, 0x0002 | 0x0010 | 0x0100);  // elapsed time is bit 8 here
      PutU16(f, steps / 16);
      PutU16(f, static_cast<uint32_t>(kStepsPerSecond * 60));
      // A stride is two steps, so 41 steps are sent as 20.
      PutU16(f, (steps / 2) & 0xffff);
      PutU16(f, seconds);
      return f;
    case K::Rower:
      PutU16(f, 0x0004 | 0x0800);
      f.push_back(static_cast<uint8_t>(rpm * 2));  // strokes a minute in halves
      PutU16(f, revs & 0xffff);
      PutU24(f, static_cast<uint32_t>(t * kRideMetresPerSecond * 0.8));
      PutU16(f, seconds);
      return f;
    case K::IndoorBike:
      // The bits stand for cadence, distance, power and elapsed time, in the order written below.
      // Cadence is in halves of a turn a minute, and power is a constant 150 watts.
      PutU16(f, 0x0004 | 0x0010 | 0x0040 | 0x0800);
      PutU16(f, static_cast<uint32_t>(kRideMetresPerSecond * 360));
      PutU16(f, static_cast<uint32_t>(rpm * 2));
      PutU24(f, static_cast<uint32_t>(t * kRideMetresPerSecond));
      PutU16(f, 150);
      PutU16(f, seconds);
      return f;
    default: return f;
  }
}

// Answers one action, after the delay. Standard sensors take the first branch and return, so they
// leave reads and writes unanswered. Unknown actions get no report at all.
void BleMock::DelayFunctionCall(const std::string& action, const std::string& address, const std::string& data) {
  if (const sensors::SensorKind kind = SensorKind(); kind != sensors::SensorKind::None) {
    // A standard sensor: its own service and measurement characteristic, no frames of ours.
    const std::string service = Long(sensors::ServiceOf(kind)), measurement = Long(sensors::MeasurementOf(kind));
    if (action == E_BluetoothSend::Initialize) {
      Report(E_BluetoothBack::InitializeSucceeded, "", "");
    } else if (action == E_BluetoothSend::Scan) {
      // The advertised services tell the link what it is.
      SensorSightings::Note(BleTestData::adress, kind);
      Report(E_BluetoothBack::BluetoothDeviceFound, BleTestData::adress, AdvertisedName());
    } else if (action == E_BluetoothSend::Connect) {
      // Two characteristics are reported, the measurement last. The slot stays in Connectting
      // until a report names a characteristic it can use, and then subscribes to that one.
      Report(E_BluetoothBack::Connect, BleTestData::adress, Long(0x180F) + "," + Long(0x2A19));  // battery level
      Report(E_BluetoothBack::Connect, BleTestData::adress, service + "," + measurement);
    } else if (action == E_BluetoothSend::Disconnect) {
      // Clearing connectFlag stops the notifications from Timer; the motion itself runs on.
      connectFlag = false;
      Report(E_BluetoothBack::Disconnect, address, "");
    } else if (action == E_BluetoothSend::SubscribeCharacteristicWithDeviceAddress) {
      connectFlag = true;
      Report(E_BluetoothBack::SubscribeWithDeviceAddressSucceeded, address, measurement);
    } else if (action == E_BluetoothSend::UnSubscribeCharacteristic) {
      connectFlag = false;
      Report(E_BluetoothBack::UnSubscribeSucceeded, address, measurement);
    }
    return;
  }
  const auto& c = BleTestData::characteristic_a;
  if (action == E_BluetoothSend::Initialize) {
    Report(E_BluetoothBack::InitializeSucceeded, "", "");
  } else if (action == E_BluetoothSend::Scan) {
    Report(E_BluetoothBack::BluetoothDeviceFound, BleTestData::adress, BleTestData::name);
  } else if (action == E_BluetoothSend::Connect) {
    // The answer carries the simulated device's own address, not the requested one. A slot drops
    // reports for other addresses, so connecting to any other address never leaves Connectting
    // here.
    Report(E_BluetoothBack::Connect, BleTestData::adress, BleTestData::service_a + "," + c);
  } else if (action == E_BluetoothSend::Disconnect) {
    connectFlag = false;
    Report(E_BluetoothBack::Disconnect, address, "");
  } else if (action == E_BluetoothSend::SubscribeCharacteristicWithDeviceAddress) {
    connectFlag = true;
    Report(E_BluetoothBack::SubscribeWithDeviceAddressSucceeded, address, c);
  } else if (action == E_BluetoothSend::ReadCharacteristic) {
    address_p = address;
    if (DataText::Split(data).size() == 3)
      Report(E_BluetoothBack::ReadData, address_p, c + ",1,2,3,4,5");
    else
      Report(E_BluetoothBack::DataLenthError, address_p, "");
    address_p.clear();
  } else if (action == E_BluetoothSend::WriteCharacteristic) {
    // AnswerWrite takes no address and reads it from address_p, which is therefore set before the
    // call and cleared after it.
    address_p = address;
    const std::vector<std::string> items = DataText::SplitAll(data);
    // Service, characteristic and at least one byte. AnswerWrite relies on this minimum when it
    // reads the first byte.
    if (items.size() < 3) {
      Report(E_BluetoothBack::DataLenthError, address_p, "");
    } else {
      // The answering notification goes out before the write is confirmed.
      AnswerWrite(items);
      Report(E_BluetoothBack::WriteSucceeded, address_p, c);
    }
    address_p.clear();
  } else if (action == E_BluetoothSend::UnSubscribeCharacteristic) {
    address_p = address;
    if (DataText::Split(data).size() == 2) {
      connectFlag = false;
      Report(E_BluetoothBack::UnSubscribeSucceeded, address_p, c);
    } else {
      Report(E_BluetoothBack::DataLenthError, address_p, "");
    }
    address_p.clear();
  }
}

// Carries out a written command: items 0 and 1 name the service and characteristic, the bytes
// start at item 2. Kind 24 requests a frame, 35 and 40 store a settings block, 39 and 42 reset the
// score. A command of the wrong length or of another kind has no effect.
void BleMock::AnswerWrite(const std::vector<std::string>& items) {
  if (mode_ == SimDeviceMode::Stepper) {
    // The stepper knows one request, 24,23, compared as text, and answers it with its mode number
    // 29.
    if (items.size() >= 4 && items[2] == "24" && items[3] == "23")
      Report(E_BluetoothBack::ReceiveDataDeviceAddress, address_p, BleTestData::characteristic_a + ",23,29,0");
    return;
  }
  // The other devices read their frames strictly: a write with a byte that is not a byte changes nothing.
  std::vector<int> bytes;
  for (size_t i = 2; i < items.size(); ++i) {
    int b = 0;
    if (!DataText::ParseByte(items[i], b)) return;
    bytes.push_back(b);
  }
  const int kind = bytes[0];
  // The second byte is the kind wanted: 24,35 is answered with the stored speedCtr block. An empty
  // frame means this mode has no such data, and no notification is sent.
  if (kind == 24 && bytes.size() == 2) {
    const std::vector<uint8_t> frame = FrameOfKind(bytes[1]);
    if (!frame.empty()) Notify(address_p, frame);
  } else if ((kind == 35 || kind == 40) && bytes.size() == 8) {
    auto& block = kind == 35 ? speedCtr : jumpCtr;
    // The seven bytes are kept unchecked, and FrameOfKind returns them in the same order.
    for (int k = 0; k < 7; ++k) block[k] = bytes[k + 1];
  } else if ((kind == 39 || kind == 42) && bytes.size() == 9) {
    // Kind 39 belongs to the ride and 42 to the other modes. The eight bytes that follow are not
    // looked at; a matching kind restarts the score from zero.
    const bool own = kind == 39 ? mode_ == SimDeviceMode::Ride : mode_ != SimDeviceMode::Ride;
    if (own) scoreSeconds_ = 0;
  }
}

// Returns the count and the time in units of kScoreTimeUnit. Both derive from scoreSeconds_ alone
// at the fixed rate, so the person pattern's changing pace does not affect them.
std::array<int32_t, 2> BleMock::StoredScore() const {
  double rate = 0;
  switch (mode_) {
    case SimDeviceMode::Ride: rate = 1.0 / kRevolutionSeconds; break;
    case SimDeviceMode::Run: rate = kStepsPerSecond; break;
    case SimDeviceMode::Jump: rate = kJumpsPerSecond; break;
    default: return {0, 0};
  }
  return {static_cast<int32_t>(std::floor(scoreSeconds_ * rate + 1e-9)),
          static_cast<int32_t>(scoreSeconds_ / kScoreTimeUnit)};
}

// Builds the frame for a requested kind, with the kind as its first byte. Empty means no answer.
std::vector<uint8_t> BleMock::FrameOfKind(int kind) const {
  std::vector<uint8_t> f{static_cast<uint8_t>(kind)};
  switch (kind) {
    case 23:
      f.push_back(static_cast<uint8_t>(ModeNumber()));
      f.push_back(0);
      return f;
    case 25:
    case 20:
    case 29:
      // Each reading kind is given only by the mode that produces it: 25 by the grip, 20 by the
      // ride, 29 by run and jump.
      if (kind == 25 && mode_ != SimDeviceMode::Grip) return {};
      if (kind == 20 && mode_ != SimDeviceMode::Ride) return {};
      if (kind == 29 && mode_ != SimDeviceMode::Run && mode_ != SimDeviceMode::Jump) return {};
      return ReadingFrame();
    case 35:
    case 40:
      for (int v : kind == 35 ? speedCtr : jumpCtr) f.push_back(static_cast<uint8_t>(v));
      return f;
    case 39:
    case 42: {
      // A score request for the other mode's kind is still answered, but with zeros.
      const bool own = kind == 39 ? mode_ == SimDeviceMode::Ride : mode_ != SimDeviceMode::Ride;
      const auto score = own ? StoredScore() : std::array<int32_t, 2>{0, 0};
      PutU32(f, static_cast<uint32_t>(score[0]));
      PutU32(f, static_cast<uint32_t>(score[1]));
      return f;
    }
    default: return {};
  }
}

int BleMock::CurrentReading() const {
  if (mode_ == SimDeviceMode::Grip) {
    if (userDriven_) return userSqueeze_ ? 1 : 0;
    if (pattern_ != SimPattern::Fixed) return personSqueezed_ ? 1 : 0;
    const double t = std::fmod(motionSeconds_, kGripCycle);
    for (const auto& s : kSqueezes)
      if (t >= s[0] - 1e-9 && t < s[1] - 1e-9) return 1;
    return 0;
  }
  if (userDriven_) return userPosition_;
  if (pattern_ != SimPattern::Fixed) return personReading_;
  return testFlag ? 1 : 0;
}

std::vector<uint8_t> BleMock::ReadingFrame() const {
  switch (mode_) {
    case SimDeviceMode::Ride: {
      std::vector<uint8_t> f{20};
      // The fraction of the current turn, sent in thousandths of a radian from 0 to 6283. A
      // quarter turn gives 1571.
      const double angle = std::fmod(paceProgress_ / kRevolutionSeconds, 1.0) * kTwoPi;
      const int raw = static_cast<int>(std::lround(angle * 1000)) % 6284;
      f.push_back(static_cast<uint8_t>(raw & 0xff));
      f.push_back(static_cast<uint8_t>(raw >> 8));
      PutOffset16(f, 500);  // 5.00 m/s
      PutOffset16(f, 0);
      return f;
    }
    case SimDeviceMode::Run:
    case SimDeviceMode::Jump: {
      const bool run = mode_ == SimDeviceMode::Run;
      const double rate = run ? kStepsPerSecond : kJumpsPerSecond;
      const auto counter = static_cast<int64_t>(std::floor(paceProgress_ * rate + 1e-9));
      // Byte 1 is half the count per minute: 2 steps a second would give 60. Only the counter's
      // low byte is sent, so 256 shows as 0 and a receiver has to work with differences.
      return {29, static_cast<uint8_t>(rate * 30), 0, static_cast<uint8_t>(counter & 0xff), 0, 0, 0};
    }
    default: {
      std::vector<uint8_t> f{25};
      PutOffset16(f, CurrentReading());
      return f;
    }
  }
}

double BleMock::Period() const {
  switch (mode_) {
    case SimDeviceMode::Stepper:
      if (userDriven_) return kUserStepperPeriod;
      if (pattern_ == SimPattern::Player) return kPlayerStepperPeriod;
      return pattern_ == SimPattern::Person ? kPersonStepperPeriod : kStepperPeriod;
    case SimDeviceMode::Grip: return kGripPeriod;
    case SimDeviceMode::Ride:
    case SimDeviceMode::Run:
    case SimDeviceMode::Jump: return kCadencePeriod;
    default: return kSensorPeriod;
  }
}

void BleMock::Advance(double seconds) {
  motionSeconds_ += seconds;
  if (connectFlag) scoreSeconds_ += seconds;
  if (pattern_ == SimPattern::Person)
    AdvancePerson(seconds);
  else if (pattern_ == SimPattern::Player)
    AdvancePlayer(seconds);
  else
    paceProgress_ += seconds;
}

void BleMock::AdvancePerson(double seconds) {
  std::uniform_real_distribution<double> unit(0, 1);
  auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng_); };
  switch (mode_) {
    case SimDeviceMode::Stepper: {
      // Each half swing (one side to the other) gets its own pace and reach, as a person's steps do.
      const double before = std::floor(swingPhase_ / std::numbers::pi);
      // Half a swing is one multiple of pi. At 0.5 Hz it takes one second, and crossing into the
      // next one draws a new pace and reach.
      swingPhase_ += kTwoPi * swingHz_ * seconds;
      if (std::floor(swingPhase_ / std::numbers::pi) != before) {
        swingHz_ = between(0.45, 0.8);
        // The reach changes just after the sine has passed zero, where the position is close to
        // the middle, so the new factor causes no visible jump.
        swingReach_ = between(0.6, 1.0) * kPersonReach;
      }
      // Keeps the phase small over long runs. The wrap is a multiple of a full turn, so the sine
      // is unchanged.
      swingPhase_ = std::fmod(swingPhase_, 2 * kTwoPi);
      break;
    }
    case SimDeviceMode::Grip:
      // Sets of 6 to 12 squeezes, now and then a long hold, with a few seconds' rest between the sets.
      gripLeft_ -= seconds;
      // A loop, because one long tick can span several phases. Adding to gripLeft_ instead of
      // setting it carries the overshoot into the next phase, and each added time is positive, so
      // the loop ends.
      while (gripLeft_ <= 0) {
        if (personSqueezed_) {
          personSqueezed_ = false;
          // The count drops when a squeeze begins, so zero here means that the last one of the set
          // has just ended and the long rest follows.
          gripLeft_ += gripSqueezesLeft_ > 0 ? between(0.25, 0.6) : between(2.0, 4.0);
        } else {
          // The draw stays below 1, so the truncated product is 0 to 6 and the set has 6 to 12
          // squeezes.
          if (gripSqueezesLeft_ == 0) gripSqueezesLeft_ = 6 + static_cast<int>(unit(rng_) * 7);
          --gripSqueezesLeft_;
          personSqueezed_ = true;
          gripLeft_ += unit(rng_) < 0.15 ? between(1.0, 1.6) : between(0.2, 0.45);
        }
      }
      break;
    default:
      paceProgress_ += seconds * PaceFactor();
      break;
  }
}

int BleMock::ReadingOf(double reading) {
  reading = std::round(reading);
  return std::isfinite(reading) ? static_cast<int>(std::clamp(reading, -32768.0, 32767.0)) : 0;
}

double BleMock::ReactionTime() {
  // A practised player's reaction varies by about a tenth either way.
  std::uniform_real_distribution<double> spread(0.9, 1.1);
  return playerReaction_ * spread(rng_);
}

void BleMock::AdvancePlayer(double seconds) {
  std::uniform_real_distribution<double> unit(0, 1);
  if (mode_ != SimDeviceMode::Stepper && mode_ != SimDeviceMode::Grip) {
    // Cadence devices and sensors: a practised player keeps a steady pace.
    paceProgress_ += seconds * (0.99 + 0.02 * unit(rng_));
    return;
  }
  misjudgeLeft_ -= seconds;
  if (misjudgeLeft_ <= 0) {
    // Attention wanes as a play goes on: lapses come more often, so every play ends.
    const double tired = std::min(3.0, 1 + playSeconds_ / kPlayerFatigueSeconds);
    const double sd = playerAimError_;
    std::normal_distribution<double> error(0, sd > 0 ? sd : 1e-9);
    misjudge_ = sd > 0 ? static_cast<float>(error(rng_)) : 0.f;
    // Now and then a lapse of attention: a plain miss, one way or the other.
    if (sd > 0 && unit(rng_) < kPlayerLapseChance * tired * tired)
      misjudge_ = static_cast<float>((unit(rng_) < 0.5 ? -1 : 1) * (1.2 + 0.8 * unit(rng_)));
    misjudgeLeft_ = 0.3 + 0.5 * unit(rng_);
  }
  LookForGame();
  const PlayerSight* sight = sight_;
  const bool wasActing = playerActing_;
  playerActing_ = sight != nullptr && (mode_ == SimDeviceMode::Grip || aim_ != nullptr);
  if (playerActing_) playSeconds_ += seconds;
  if (playerActing_ && !wasActing) {
    // A game came up: the hand lets go of whatever it was doing and starts to play, fresh.
    playSeconds_ = 0;
    personSqueezed_ = false;
    squeezeLeft_ = 0;
    restLeft_ = 0;
    playerSeen_.clear();
    // The foot starts from where the game shows the piece: the middle.
    footAt_ = footGoal_ = 0;
    if (aim_ && mode_ == SimDeviceMode::Stepper) personReading_ = ReadingOf(aim_->ReadingAt(0));
  }
  if (!playerActing_) {
    // Nothing to watch (a menu, a panel): the player exercises on like a person until a game shows.
    playerSeen_.clear();
    AdvancePerson(seconds);
    return;
  }
  const PlayerJudgement judgement{misjudge_, static_cast<float>(playerReaction_)};
  if (mode_ == SimDeviceMode::Stepper) {
    if (const std::optional<float> goal = sight->SteerTo(judgement)) {
      PlayerSteer(seconds, *goal);
      return;
    }
  }
  PlayerSqueeze(seconds, sight->SqueezeFor(judgement));
}

void BleMock::LookForGame() {
  const bool lost = (sight_ && !sightOwner_) || (aim_ && !aimOwner_);
  if (!lost && sight_ && (aim_ || mode_ != SimDeviceMode::Stepper)) return;
  if (!lost && motionSeconds_ < nextLook_) return;
  nextLook_ = motionSeconds_ + 0.25;
  sight_ = nullptr;
  aim_ = nullptr;
  sightOwner_.Reset();
  aimOwner_.Reset();
  for (auto* c : scene().FindObjectsOfType<engine::Component>()) {
    if (c->IsDestroying()) continue;
    if (!sight_)
      if (const auto* s = dynamic_cast<const PlayerSight*>(c)) {
        sight_ = s;
        sightOwner_ = engine::WeakRef<engine::Component>(c);
      }
    if (!aim_)
      if (const auto* a = dynamic_cast<const StepperAim*>(c)) {
        aim_ = a;
        aimOwner_ = engine::WeakRef<engine::Component>(c);
      }
  }
}

void BleMock::PlayerSteer(double seconds, float goal) {
  const StepperAim* aim = aimOwner_ ? aim_ : nullptr;
  if (!aim) return;
  const double now = motionSeconds_;
  // What is seen now is acted on a reaction time later; meanwhile the foot follows what was seen before.
  playerSeen_.push_back({now + ReactionTime(), goal});
  size_t due = 0;
  while (due < playerSeen_.size() && playerSeen_[due].at <= now) footGoal_ = playerSeen_[due++].value;
  playerSeen_.erase(playerSeen_.begin(), playerSeen_.begin() + static_cast<std::ptrdiff_t>(due));
  const double reach = aim->Reach();
  const double step = kPlayerFootSpeed * reach * seconds;
  footAt_ = std::clamp(footAt_ + std::clamp(footGoal_ - footAt_, -step, step), -reach, reach);
  personReading_ = ReadingOf(aim->ReadingAt(static_cast<float>(footAt_)));
}

void BleMock::PlayerSqueeze(double seconds, float hold) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double now = motionSeconds_;
  // The next action may be decided while the hand is still busy with the last one.
  if (playerSeen_.empty() && hold > 0) playerSeen_.push_back({now + ReactionTime(), hold});
  if (squeezeLeft_ > 0) {
    squeezeLeft_ -= seconds;
    if (squeezeLeft_ > 0) return;
    personSqueezed_ = false;
    restLeft_ = 0.1 + 0.08 * unit(rng_);  // a hand needs a moment before the next squeeze
    return;
  }
  if (restLeft_ > 0) {
    restLeft_ -= seconds;
    return;
  }
  if (playerSeen_.empty() || playerSeen_.front().at > now) return;
  playerSeen_.clear();
  // The eye kept watching meanwhile: an action no longer called for is dropped, and the squeeze is as long
  // as the scene asks for now.
  if (hold <= 0) return;
  squeezeLeft_ = hold;
  if (mode_ == SimDeviceMode::Grip) {
    personSqueezed_ = true;
    return;
  }
  // On the stepper an action is a step to the other side.
  footRight_ = !footRight_;
  if (const StepperAim* aim = aimOwner_ ? aim_ : nullptr) {
    const double side = footRight_ ? kPlayerStepFraction : -kPlayerStepFraction;
    personReading_ = ReadingOf(aim->ReadingAt(static_cast<float>(side * aim->Reach())));
  }
}

double BleMock::PaceFactor() {
  // A pace that wanders around the fixed one (within a fifth either way) instead of a metronome's.
  std::normal_distribution<double> drift(0, 0.05);
  // Each call adds a small random step and pulls the pace back by a twentieth of its distance from
  // 1. Without a random step, 1.1 becomes 1.095.
  pace_ = std::clamp(pace_ + drift(rng_) * 0.3 + (1 - pace_) * 0.05, 0.8, 1.2);
  return pace_;
}

void BleMock::MyFunction() {
  if (const sensors::SensorKind kind = SensorKind(); kind != sensors::SensorKind::None) {
    Report(E_BluetoothBack::ReceiveDataDeviceAddress, BleTestData::adress,
           DataText::FrameText(Long(sensors::MeasurementOf(kind)), SensorFrame()));
    return;
  }
  const bool swinging = pattern_ == SimPattern::Person || (pattern_ == SimPattern::Player && !playerActing_);
  if (mode_ == SimDeviceMode::Stepper && !userDriven_ && swinging) {
    LookForGame();
    const double fraction = swingReach_ * std::sin(swingPhase_);
    personReading_ = aimOwner_ ? ReadingOf(aim_->ReadingAt(static_cast<float>(fraction * aim_->Reach())))
                               : StepperReadingAt(*this, fraction);
  }
  if (mode_ == SimDeviceMode::Stepper && !userDriven_ && pattern_ == SimPattern::Fixed) {
    std::vector<uint8_t> bytes{25, 1, 128};
    if (testFlag) {
      bytes[1] = 0;
      testFlag = false;
    } else {
      testFlag = true;
    }
    Notify(BleTestData::adress, bytes);
    return;
  }
  Notify(BleTestData::adress, ReadingFrame());
}

engine::Routine BleMock::Timer() {
  for (;;) {
    const double now = time().time;
    // A negative lastTick_ means no tick has happened yet, so the first pass only notes the time.
    // Using the time actually elapsed keeps the motion right when a wait runs long or is cut
    // short.
    if (lastTick_ >= 0) Advance(now - lastTick_);
    lastTick_ = now;
    if (connectFlag) MyFunction();
    // A user taking over the stepper wakes the timer at once instead of after the rest of a 0.5 s wait.
    const double next = now + Period();
    co_await engine::WaitUntil([this, next] { return wake_ || time().time + 1e-9 >= next; });
    wake_ = false;
  }
}

void BleMock::SetUserPosition(int position) {
  // Only the takeover wakes the timer; later positions go out at the user period, so rapid input
  // does not add notifications.
  if (!userDriven_) wake_ = true;
  userDriven_ = true;
  // Limited to what PutOffset16 can carry: 40000 becomes 32767, sent as raw 65535.
  userPosition_ = position < -32768 ? -32768 : (position > 32767 ? 32767 : position);
}

// Does not wake the timer, so the new state shows at the next regular tick. A squeeze that begins
// and ends between two ticks sends no notification of its own.
void BleMock::SetUserSqueeze(bool squeezed) {
  userDriven_ = true;
  userSqueeze_ = squeezed;
}
