#pragma once
// The records chart: one bar per bucket over three grid lines at d, 2d and 3d, where d = ceil(m / 3) for a
// largest value m over 3 and 1 otherwise. Bar heights are kept in the bar row's units, 450 at the top line;
// the engine's BarChart on the child "Ladder_n" draws them scaled to its height.
#include <string>
#include <vector>

#include "app/records/ScoreDataGroup.h"
#include "engine/Component.h"

namespace engine {
class BarChart;
class Text;
class GameObject;
}  // namespace engine

// The captions of one axis (7 days, 12 months, 31 days); active while its axis is shown.
class AxisCaptions : public engine::Component {
 public:
  std::vector<std::string> captions;
};

class ScoreLadder : public engine::Component {
 public:
  static constexpr float kRowHeight = 450;

  engine::BarChart* chart = nullptr;     // on "Ladder_n"
  engine::Text* ChartTitle = nullptr;    // what the bars measure, in words
  engine::Text* Notice = nullptr;        // over the plot: why it is empty or not yet drawn
  engine::GameObject* X_Axis_7 = nullptr;
  engine::GameObject* X_Axis_12 = nullptr;
  engine::GameObject* X_Axis_31 = nullptr;

  void Awake() override;
  // Draws the buckets as sportDataType ("sportTime" in minutes for 7 and 31 buckets, hours for 12); any other
  // number of buckets leaves the chart as it was.
  void showData(const std::vector<ScoreData>& buckets, const std::string& sportDataType);
  // No bars, no axis: for when there is nothing to show.
  void Clear();
  // True when no bar has height: nothing drawn, or all zero.
  bool IsBlank() const;
  // Marks one bar (today's), or none with -1.
  void Highlight(int index);

  // "m", "h" or "".
  const std::string& Unit() const { return unit_; }
  float Step() const { return step_; }
  // Caption of grid line k (1..3).
  std::string GridCaption(int k) const;
  const std::vector<float>& Values() const { return values_; }
  const std::vector<float>& Heights() const { return heights_; }
  // The name of the axis shown, "" for none.
  std::string ShownAxis() const;

  static float ScaleStep(float largest);
  static float BarHeight(float value, float step) { return (value * kRowHeight) / (3.f * step); }

 private:
  void ShowAxis(engine::GameObject* axis);
  std::string unit_;
  float step_ = 1;
  std::vector<float> values_, heights_;
  bool drawn_ = false;
};
