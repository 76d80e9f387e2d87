/*
 * Runs each lesson as a matched pair of steps: switch its overlays, then fire the animator trigger
 * that starts or stops the hand. The static calls look up the registered instance first and do
 * nothing without one. ShowLessonsOnLevelStart picks the lesson from the progress flags, and
 * ClickBuyButton leads from the pre-merge lesson to the merge lesson.
 */
#include "game/grid/TutorAnimation.h"

#include "engine/scene/World.h"
#include "game/core/TempSaveLoad.h"

namespace {
// An unset reference is skipped, so a scene may leave out an overlay.
void Show(engine::Ref<engine::GameObject>& go, bool shown) {
  if (go) go->SetActive(shown);
}
}  // namespace

TutorAnimation* TutorAnimation::Registered() {
  return IsInitiated() ? Instance() : nullptr;
}

void TutorAnimation::Awake() {
  BehaviourSingleton::Awake();
  isMoveTutor = false;
  Show(mergeContentGO, false);
}

void TutorAnimation::Trigger(const char* name) {
  if (animator) animator->SetTrigger(name);
}

void TutorAnimation::StartMoveTutor() {
  TutorAnimation* t = Registered();
  if (!t) return;
  Show(t->moveTutorGO, true);
  t->isMoveTutor = true;
  t->Trigger("Start_Move");
}

void TutorAnimation::StopMoveTutor() {
  TutorAnimation* t = Registered();
  if (!t) return;
  Show(t->moveTutorGO, false);
  t->isMoveTutor = false;
  t->Trigger("Stop_Move");
}

void TutorAnimation::StartMergeTutor() {
  TutorAnimation* t = Registered();
  if (!t) return;
  Show(t->mergeTutorGO, true);
  Show(t->mergeContentGO, true);
  t->Trigger("Start_Merge");
}

void TutorAnimation::StopMergeTutor() {
  TutorAnimation* t = Registered();
  if (!t) return;
  Show(t->mergeTutorGO, false);
  Show(t->mergeContentGO, false);
  t->Trigger("Stop_Merge");
}

bool TutorAnimation::IsMoveTutor() {
  TutorAnimation* t = Registered();
  return t && t->isMoveTutor;
}

void TutorAnimation::SetIsMoveTutor(bool value) {
  if (TutorAnimation* t = Registered()) t->isMoveTutor = value;
}

void TutorAnimation::ShowPreMerge() {
  Show(preMergeTutorGO, true);
  Trigger("Start_PreMerge");
}

void TutorAnimation::ClickBuyButton() {
  // only while the pre-merge lesson shows: a later press would store the flag and start the merge
  // lesson again
  if (!preMergeTutorGO || !preMergeTutorGO->ActiveSelf()) return;
  Show(preMergeTutorGO, false);
  Trigger("Stop_PreMerge");
  TempSaveLoad::SetPreMergeTutorComplited(true);
  // The flag is set before the wait, so if the scene ends within the 0.3 seconds, the next level
  // start goes on to the merge lesson. The callback holds no instance; StartMergeTutor looks it up
  // when it fires.
  Invoke([] { StartMergeTutor(); }, kMergeLessonDelay);
}

void TutorAnimation::ClickOk() {
  StopMergeTutor();
}

void TutorAnimation::SpawnParticles() {
  if (particleSystem) particleSystem->Play();
}

// Checks the flags in lesson order and starts at most one lesson. The result depends on the
// first-level flag alone: it is true even when no instance is there to show the move lesson.
bool TutorAnimation::ShowLessonsOnLevelStart() {
  if (!TempSaveLoad::FirstLevelComplited()) {
    StartMoveTutor();
    return true;
  }
  if (!TempSaveLoad::PreMergeTutorComplited()) {
    if (TutorAnimation* t = Registered()) t->ShowPreMerge();
  } else if (!TempSaveLoad::MergeTutorComplited()) {
    StartMergeTutor();
  }
  return false;
}
