#pragma once

#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "game/core/BehaviourSingleton.h"

// The animated hand of the three lessons for new players: hold to run (move), press the buy button
// (pre-merge) and drag one unit onto another (merge). Shows and hides the overlays and drives the
// hands' animator by trigger; the game controller, the crowd manager and the grid decide when.
class TutorAnimation : public BehaviourSingleton<TutorAnimation> {
 public:
  static constexpr float kMergeLessonDelay = 0.3f;

  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::GameObject> moveTutorGO;
  engine::Ref<engine::GameObject> preMergeTutorGO;
  engine::Ref<engine::GameObject> mergeTutorGO;
  engine::Ref<engine::GameObject> mergeContentGO;
  engine::Ref<engine::ParticleSystem> particleSystem;
  bool isMoveTutor = false;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("animator", &TutorAnimation::animator);
    f.Field("moveTutorGO", &TutorAnimation::moveTutorGO);
    f.Field("preMergeTutorGO", &TutorAnimation::preMergeTutorGO);
    f.Field("mergeTutorGO", &TutorAnimation::mergeTutorGO);
    f.Field("mergeContentGO", &TutorAnimation::mergeContentGO);
    f.Field("particleSystem", &TutorAnimation::particleSystem);
  }

  // Class-wide operations act on the registered instance (nothing without one).
  static void StartMoveTutor();
  static void StopMoveTutor();
  static void StartMergeTutor();
  static void StopMergeTutor();
  static bool IsMoveTutor();
  static void SetIsMoveTutor(bool value);

  void ShowPreMerge();
  // The press on the buy button during the pre-merge lesson.
  void ClickBuyButton();
  // The merge lesson's OK control.
  void ClickOk();
  void SpawnParticles();
  engine::GameObject* MergeContentGO() const { return mergeContentGO.Get(); }

  // The lesson a level scene starts with (the game controller's first frame); true when the first,
  // forced run is due.
  static bool ShowLessonsOnLevelStart();

  void Awake() override;

 private:
  void Trigger(const char* name);
  static TutorAnimation* Registered();
};
