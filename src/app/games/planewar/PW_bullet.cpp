/*
 * Gives the bullet's body its upward velocity once and destroys the bullet when its position
 * passes the top edge measured in Awake.
 */
#include "app/games/planewar/PW_bullet.h"

#include "app/framework/PW_View.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"

void PW_bullet::Awake() {
  topEdge_ = PW_View::Of(gameObject()).halfHeight;
  if (auto* body = gameObject().GetComponent<engine::Rigidbody2D>()) body->velocity = {0, speed};
}

void PW_bullet::Update() {
  if (transform().Position().y > topEdge_) gameObject().Destroy();
}
