#include "app/games/flappybird/FB_PlayerSight.h"

#include <algorithm>
#include <cmath>

#include "app/games/flappybird/FB_Bird.h"
#include "app/games/flappybird/FB_Pipe.h"
#include "engine/GameObject.h"

float FB_PlayerSight::SqueezeFor(const PlayerJudgement& j) const {
  const engine::GameObject* o = gameObject().FindDeep("Bird");
  const FB_Bird* bird = o ? o->GetComponent<FB_Bird>() : nullptr;
  const engine::GameObject* pipes = gameObject().Find("Pipes");
  if (!bird || !pipes || bird->screenWidth <= 0 || bird->acc <= 0) return 0;
  const float w = bird->screenWidth;
  const float body = FB_Bird::kBodySize * 0.25f;  // the bird's width, in W
  // Bars and bird overlap in height while the pair is nearer than half of both (bars 0.035 W thick).
  const float overlap = (body + FB_Pipe::kBarThickness * 0.35f) / 2 * w;
  // The pair the bird is in now (if any) and the next one coming.
  const FB_Pipe* current = nullptr;
  const FB_Pipe* next = nullptr;
  for (auto* c : pipes->transform().Children()) {
    const auto* p = c->gameObject().GetComponent<FB_Pipe>();
    if (!p || p->startFlag || c->gameObject().IsDestroying()) continue;
    const float dy = p->pipe_y - bird->pos_y;
    if (dy < -overlap) continue;
    if (dy <= overlap + 0.2f) {
      if (!current || p->pipe_y < current->pipe_y) current = p;
    } else if (!next || p->pipe_y < next->pipe_y) {
      next = p;
    }
  }
  // A flap throws the bird back by speed² / 2 acc (0.16 W): flapping this far past a gap's middle keeps the
  // swing centred on it. Misjudged by up to the room the gap leaves around the swing.
  const float swing = bird->jump_speed * bird->jump_speed / (2 * bird->acc);
  const float t = j.lookahead;
  const float ahead = bird->pos_x + bird->speed * t + 0.5f * bird->acc * t * t;
  const FB_Pipe* aim = next ? next : current;
  float threshold = swing / 2;
  if (aim) {
    const float room = std::max(0.f, (aim->GapWidth() / w - swing - body) / 2);
    threshold = aim->GapCentre() / w + swing / 2 + j.misjudge * room;
  }
  if (current) {
    // While inside a pair the bird must stay between its bars whatever comes next; turned by its speed, its
    // body reaches out by up to half its diagonal, and a flap may come a little late.
    const float reach = body / 2 * 1.42f + kTimingMargin;
    const float left = (current->GapCentre() - current->GapWidth() / 2) / w + reach;
    const float right = (current->GapCentre() + current->GapWidth() / 2) / w - reach;
    // A bird that leaves the pair behind before it drifts into the right bar needs no flap for it.
    const float pass = std::max(0.f, (current->pipe_y - bird->pos_y + overlap) / std::max(0.1f, -current->speed));
    const float atPass = bird->pos_x + bird->speed * pass + 0.5f * bird->acc * pass * pass;
    if (atPass <= right)
      threshold = std::max(threshold, std::min(left + swing, right));
    else
      threshold = std::clamp(threshold, std::min(left + swing, right), right);
  }
  return ahead > threshold && bird->speed > bird->jump_speed * 0.7f ? kSqueezeSeconds : 0.f;
}
