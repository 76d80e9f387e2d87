/*
 * Raises Detect when a collider whose object's layer is in wishList enters the trigger.
 */
#include "game/combat/Detector.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/core/LayersAndTagsUtility.h"

void Detector::OnTriggerEnter(engine::Collider& other) {
  if (LayersAndTagsUtility::IsLayerInMask(other.GetGameObject().Layer(), wishList)) Detect.Invoke();
}
