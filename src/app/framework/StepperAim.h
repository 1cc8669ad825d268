#pragma once
// A game piece steered by the stepper, as the simulated stepper and the pointer aim at it: how far the piece
// reaches either side of centre and the reading that puts it at a given x. Each stepper game maps readings its
// own way (a calibration, a fixed centre), so only the game can say which reading lands where.
class StepperAim {
 public:
  virtual ~StepperAim() = default;
  // Half the travel of the steered piece, in the units ReadingAt takes.
  virtual float Reach() const = 0;
  // The reading that puts the piece at x (-Reach() .. Reach()).
  virtual double ReadingAt(float x) const = 0;
};
