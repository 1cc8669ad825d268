/*
 * Drives the parameter panel through its fields and compares the exact frames it writes to a
 * connected slot. A panel works on one of two sets, chosen by SetMode: Run with frames starting 40
 * and Rider with frames starting 35, and the same field sits at a different position in each.
 * Incoming frames fill the fields, SetParam checks them and writes one frame, and ResetParam only
 * fills in defaults. Writes() hands over what was written since the last call, so each check
 * covers just the step before it.
 */
#include "app/cadence/CD_ParamSet.h"

#include "app/cadence/CadenceWorld.h"
#include "engine/ui/InputField.h"

namespace {

class CadenceParams : public CadenceWorld {
 protected:
  // Sets the mode before the first tick and then discards whatever opening the panel wrote, so
  // that a test sees only the frames it causes itself.
  CD_ParamSet& OpenPanel(const std::string& mode) {
    engine::GameObject* o = Open("CD_ParamSet");
    EXPECT_NE(o, nullptr);
    auto& p = *o->GetComponent<CD_ParamSet>();
    p.SetMode(mode);
    Tick();
    Writes();
    return p;
  }
  static void Fill(CD_ParamSet& p, const std::string& t, const std::string& r, const std::string& f) {
    p.TrunSensitive->SetText(t);
    p.RunSpeed->SetText(r);
    p.FastSpeed->SetText(f);
  }
};

TEST_F(CadenceParams, FieldsShowTheirPositionsOfTheOwnSet) {
  Connect();
  CD_ParamSet& run = OpenPanel("Run");
  // In the run frame the turn value is second, fast third and run fifth; the 5 in fourth place
  // belongs to no field. Unequal numbers make a mix-up visible.
  Notify({40, 11, 22, 5, 33, 0, 0, 0});
  Tick();
  EXPECT_EQ(run.TrunSensitive->text, "11");
  EXPECT_EQ(run.FastSpeed->text, "22");
  EXPECT_EQ(run.RunSpeed->text, "33");
  // Taking the values in lowers the flag, so the same block is not applied again.
  EXPECT_FALSE(Slot1().dataMode.update_flag);
  // A ride block raising the flag still shows the latest run values.
  Notify({35, 80, 40, 30, 80, 0, 70, 0});
  Tick();
  EXPECT_EQ(run.TrunSensitive->text, "11");
  EXPECT_EQ(run.RunSpeed->text, "33");
  // The panel is gone after the following tick, so it no longer takes frames when the ride panel
  // opens.
  run.gameObject().Destroy();
  Tick();

  CD_ParamSet& ride = OpenPanel("Rider");
  // In the ride frame run moves to fourth place and fast to fifth. The 39 in third place is not
  // shown.
  Notify({35, 81, 39, 31, 82, 0, 70, 0});
  Tick();
  EXPECT_EQ(ride.TrunSensitive->text, "81");
  EXPECT_EQ(ride.RunSpeed->text, "31");
  EXPECT_EQ(ride.FastSpeed->text, "82");
}

TEST_F(CadenceParams, WritesTheBlocksOfBothSets) {
  Connect();
  CD_ParamSet& ride = OpenPanel("Rider");
  // The third number of each frame follows from T as 3200 / T, rounded down: 80 gives 40 and 255
  // gives 12. With 12 it would be 266, too large for a byte, while 13 gives 246. The second number
  // still carries T as entered, so 5 is sent as 5.
  const struct {
    const char *t, *r, *f, *frame;
  } rideRows[] = {
      {"80", "30", "80", "35,80,40,30,80,0,70,0"},
      {"5", "30", "80", "35,5,246,30,80,0,70,0"},  // T below 13 counts as 13: not an error
      {"0", "30", "80", "35,0,246,30,80,0,70,0"},
      {"255", "0", "255", "35,255,12,0,255,0,70,0"},
  };
  for (auto& r : rideRows) {
    Fill(ride, r.t, r.r, r.f);
    EXPECT_TRUE(ride.SetParam()) << r.frame;
    auto w = Writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], r.frame);
    EXPECT_EQ(ride.Message(), UI_Language::CadenceParamWritten);
  }
  ride.gameObject().Destroy();
  Tick();
  CD_ParamSet& run = OpenPanel("Run");
  run.ResetParam();
  EXPECT_TRUE(Writes().empty());  // defaults are only filled in
  EXPECT_TRUE(run.SetParam());
  auto w = Writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0], "40,0,90,5,30,0,0,0");
}

TEST_F(CadenceParams, ResetFillsTheDefaultsOfEachSet) {
  Connect();
  CD_ParamSet& run = OpenPanel("Run");
  run.ResetParam();
  EXPECT_EQ(run.RunSpeed->text, "30");
  EXPECT_EQ(run.FastSpeed->text, "90");
  EXPECT_EQ(run.TrunSensitive->text, "0");
  // The same panel is switched without reopening, so the defaults must follow the current mode.
  run.SetMode("Rider");
  run.ResetParam();
  EXPECT_EQ(run.RunSpeed->text, "30");
  EXPECT_EQ(run.FastSpeed->text, "80");
  EXPECT_EQ(run.TrunSensitive->text, "80");
}

TEST_F(CadenceParams, AnythingButAWholeNumberFromZeroTo255IsRefusedWithAMessage) {
  Connect();
  for (const char* mode : {"Run", "Rider"}) {
    CD_ParamSet& p = OpenPanel(mode);
    // Each row spoils exactly one field, and the message must name that one. The values cover
    // empty, text, one above and one below the range, a list, a fraction, and a number too large
    // for 64 bits.
    const struct {
      const char *t, *r, *f;
      const std::string* field;
    } rows[] = {
        {"", "30", "80", &UI_Language::CadenceTurnSensitivity},
        {"abc", "30", "80", &UI_Language::CadenceTurnSensitivity},
        {"80", "256", "80", &UI_Language::CadenceRunSpeed},
        {"80", "-1", "80", &UI_Language::CadenceRunSpeed},
        {"80", "30", "1,2", &UI_Language::CadenceFastSpeed},
        {"80", "30", "12.5", &UI_Language::CadenceFastSpeed},
        {"99999999999999999999", "30", "80", &UI_Language::CadenceTurnSensitivity},
    };
    for (auto& r : rows) {
      Fill(p, r.t, r.r, r.f);
      EXPECT_FALSE(p.SetParam()) << mode << " " << r.t << "/" << r.r << "/" << r.f;
      // A refusal must send nothing, not even the fields that were valid.
      EXPECT_TRUE(Writes().empty());
      EXPECT_EQ(p.Message(), *r.field + ": " + UI_Language::CadenceParamRange);
    }
    p.gameObject().Destroy();
    Tick();
  }
}

TEST_F(CadenceParams, MessagesFollowTheLanguage) {
  Connect();
  UI_Language::SelectEnglish();
  CD_ParamSet& p = OpenPanel("Run");
  Fill(p, "80", "300", "80");
  EXPECT_FALSE(p.SetParam());
  EXPECT_EQ(p.Message(), "Run speed: enter a whole number from 0 to 255");
  // The text on the panel must agree with what Message() returns.
  EXPECT_EQ(TextOf(p.gameObject(), "Message"), p.Message());
}

TEST_F(CadenceParams, CloseButtonDestroysThePanel) {
  Connect();
  CD_ParamSet& p = OpenPanel("Run");
  p.gameObject().FindDeep("CloseButton")->GetComponent<engine::Button>()->Click();
  Tick();
  EXPECT_EQ(Count<CD_ParamSet>(), 0u);
}

}  // namespace
