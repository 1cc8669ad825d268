/*
 * Gathers frame time and, whenever it passes kInterval, creates one bar pair under its own object
 * and has FB_Pipe place it with two random values.
 */
#include "app/games/flappybird/FB_AddPipe.h"

#include "app/framework/Prefab_Manage.h"
#include "app/framework/Settings.h"
#include "app/games/flappybird/FB_Pipe.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

void FB_AddPipe::Awake() {
  const auto* settings = scene().services().Get<Settings>();
  if (auto seed = settings ? settings->GetSeed("fbSeed") : std::nullopt)
    rng_.seed(*seed);
  else
    rng_.seed(std::random_device{}());
}

void FB_AddPipe::Update() {
  time += scene().time().deltaTime;
  if (!(time > kInterval)) return;
  // The excess is dropped, not carried over: a single frame of 6 s adds one pair, not two.
  time = 0;
  if (!p_Pipe) return;
  engine::GameObject* pair = Prefab_Manage::AddObject(&gameObject(), p_Pipe);
  auto* pipe = pair ? pair->GetComponent<FB_Pipe>() : nullptr;
  if (!pipe) return;
  std::uniform_real_distribution<float> mx(-0.33f, 0.17f), dx(0.3f, 0.35f);
  // Drawn in its own statement, because the order in which call arguments are evaluated is not
  // fixed and a seed must repeat the play.
  const float m = mx(rng_);
  pipe->SetPos(m, dx(rng_));
}
