/*
 * Converts a row of buckets into bar values, a unit, a grid step and bar heights, and copies what
 * the chart needs into it. The number of buckets decides the time unit and the axis. showData and
 * Clear both replace the whole state and reset the highlight, so Highlight has to come after them.
 */
#include "app/records/ScoreLadder.h"

#include <algorithm>
#include <cmath>

#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/ui/Charts.h"
#include "engine/ui/Graphic.h"

float ScoreLadder::ScaleStep(float largest) {
  // Written as a negated comparison so that NaN also gives 1. A largest value of 10 gives
  // ceil(3.33) = 4, with lines at 4, 8 and 12.
  if (!(largest > 3)) return 1;
  return std::ceil(largest / 3.f);
}

std::string ScoreLadder::GridCaption(int k) const { return engine::FormatFixed(step_ * static_cast<float>(k), 0); }

std::string ScoreLadder::ShownAxis() const {
  for (auto* a : {X_Axis_7, X_Axis_12, X_Axis_31})
    if (a && a->ActiveSelf()) return a->name;
  return "";
}

void ScoreLadder::Awake() {
  // Data shown or cleared before Awake must not be overwritten by the placeholder. The
  // placeholder's bars are almost flat: its largest value, 11 s, is about 0.003 h.
  if (drawn_) return;
  std::vector<ScoreData> placeholder(12);
  for (int i = 0; i < 12; ++i) placeholder[i].sportTime = static_cast<float>(i);
  showData(placeholder, E_SportDataType::sportTime);
}

void ScoreLadder::ShowAxis(engine::GameObject* axis) {
  // A null axis matches none of the three, so all of them are hidden.
  for (auto* a : {X_Axis_7, X_Axis_12, X_Axis_31})
    if (a) a->SetActive(a == axis);
}

void ScoreLadder::showData(const std::vector<ScoreData>& buckets, const std::string& type) {
  ShowAxis(nullptr);
  engine::GameObject* axis = nullptr;
  // Divided rather than multiplied by 1/60: 180 s x (1/60) is a hair over 3 in floats and would double the step.
  float divisor = 1;
  std::string timeUnit;
  if (buckets.size() == 31) {
    timeUnit = "m", divisor = 60, axis = X_Axis_31;
  } else if (buckets.size() == 12) {
    timeUnit = "h", divisor = 3600, axis = X_Axis_12;
  } else if (buckets.size() == 7) {
    timeUnit = "m", divisor = 60, axis = X_Axis_7;
  } else {
    return;
  }
  drawn_ = true;
  ShowAxis(axis);
  values_.clear();
  // Only time is converted; counts and scores are plotted as they are. 5400 s is 90 in a week and
  // 1.5 in a year.
  for (const auto& b : buckets) values_.push_back(type == E_SportDataType::sportTime ? b.sportTime / divisor : b.Get(type));
  unit_ = type == E_SportDataType::sportTime ? timeUnit : "";
  float largest = 0;
  for (float v : values_)
    if (std::isfinite(v)) largest = std::max(largest, v);
  step_ = ScaleStep(largest);
  heights_.clear();
  // Needs the new step_: a value of 4 with a step of 2 is 4 x 450 / 6 = 300 high.
  for (float v : values_) heights_.push_back(BarHeight(v, step_));

  if (ChartTitle) {
    if (type == E_SportDataType::sportTime)
      ChartTitle->text = UI_Language::Time + " (" + (unit_ == "h" ? UI_Language::RecordsHours : UI_Language::RecordsMinutes) + ")";
    else
      ChartTitle->text = type == E_SportDataType::sportData ? UI_Language::Sport : UI_Language::Score;
  }
  if (chart) {
    chart->values = values_;
    chart->unit = unit_;
    chart->step = 0;  // the chart picks the same step from the values
    chart->highlighted = -1;
    auto* captions = axis ? axis->GetComponent<AxisCaptions>() : nullptr;
    chart->labels = captions ? captions->captions : std::vector<std::string>{};
    chart->valueDecimals = values_.size() > 12 ? -1 : (type == E_SportDataType::sportTime ? 1 : 0);
  }
}

void ScoreLadder::Clear() {
  // Counts as drawn, so a later Awake does not put the placeholder over a chart cleared on
  // purpose.
  drawn_ = true;
  ShowAxis(nullptr);
  values_.clear();
  heights_.clear();
  unit_.clear();
  step_ = 1;
  if (ChartTitle) ChartTitle->text.clear();
  if (chart) {
    chart->values.clear();
    chart->labels.clear();
    chart->unit.clear();
    chart->step = 0;
    chart->highlighted = -1;
  }
}

bool ScoreLadder::IsBlank() const {
  return std::none_of(values_.begin(), values_.end(), [](float v) { return v > 0; });
}

void ScoreLadder::Highlight(int index) {
  // An index outside the current values becomes -1, so the chart gets no mark for a bar it lacks.
  if (chart) chart->highlighted = index >= 0 && index < static_cast<int>(values_.size()) ? index : -1;
}
