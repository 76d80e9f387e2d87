#include "app/Bot.h"

#include "app/AdOffers.h"
#include "app/SlingBot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "engine/input/InputState.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/combat/CrowdRules.h"
#include "game/flow/GameController.h"
#include "game/grid/GridManager.h"
#include "game/grid/GridRules.h"

namespace app {

namespace {

using engine::Vec2;
using engine::Vec3;

// Where the finger rests during the run: low on the screen, where touches steer.
constexpr float kRunFingerX = 0.5f;   // share of the screen width
constexpr float kRunFingerY = 0.25f;  // share of the screen height
// Grid phase: frames to let the scene build its grid, frames of one drag, frames between drags.
constexpr int kSettleFrames = 3;
constexpr int kDragFrames = 12;
constexpr int kPauseFrames = 3;
// Drags that merged nothing before the bot gives up merging.
constexpr int kMaxFailedDrags = 2;
// Run phase: finger pixels moved per pixel of the crowd's distance from its aim on the screen, at most
// kSteerMaxStep pixels a frame; the finger is lifted and put back in the middle near the screen edges.
constexpr float kSteerGain = 0.12f;
constexpr float kSteerMaxStep = 14.0f;
constexpr float kFingerMargin = 40.0f;
// Waiting units this far beyond the sideways limit still count as on the track.
constexpr float kTrackSlack = 0.5f;

Vec2 ScreenOf(const engine::Camera& camera, const Vec3& point) {
  const Vec3 s = camera.WorldToScreenPoint(point);
  return {s.x, s.y};
}

// Frames of one click: pointer down, pointer up, then a pause before the next decision.
constexpr int kClickPauseFrames = 4;
// Frames a button's rectangle must keep still (a pop-up still growing) before the bot presses it.
constexpr int kStillFrames = 2;

// The place of an object in the hierarchy: its root's place among the roots, then its place among its
// siblings at every level below; places in this order are the order of World::FindObjectsOfType.
void HierarchyPlace(const engine::World& world, const engine::GameObject& go, std::vector<size_t>& place) {
  place.clear();
  const engine::Transform* t = &go.GetTransform();
  for (; t->Parent(); t = t->Parent()) {
    const auto& siblings = t->Parent()->Children();
    place.push_back(static_cast<size_t>(std::find(siblings.begin(), siblings.end(), t) - siblings.begin()));
  }
  const std::vector<engine::GameObject*>& roots = world.Roots();
  place.push_back(
      static_cast<size_t>(std::find(roots.begin(), roots.end(), &t->GetGameObject()) - roots.begin()));
  std::reverse(place.begin(), place.end());
}

// Buffers of the search for a button, kept so that a search allocates nothing once they have grown.
struct ButtonSearch {
  std::vector<size_t> place, bestPlace;
};

// Whether button a comes before button b in hierarchy order (components of one object in their order).
bool ComesBefore(const engine::World& world, const engine::Button& a, const engine::Button& b,
                 ButtonSearch& search) {
  const engine::GameObject& ga = a.GetGameObject();
  const engine::GameObject& gb = b.GetGameObject();
  if (&ga == &gb) {
    for (const auto& c : ga.Components()) {
      if (c.get() == &a) return true;
      if (c.get() == &b) return false;
    }
    return false;
  }
  HierarchyPlace(world, ga, search.place);
  HierarchyPlace(world, gb, search.bestPlace);
  return search.place < search.bestPlace;
}

// The centre of the screen rectangle of a button named `name` (under a parent named `parent` when given)
// that takes input, lies below an enabled canvas and is drawn at a usable size; the first such button
// in hierarchy order; nothing when there is none on screen. The search runs over the buttons the
// interface lists as enabled (a button elsewhere is not on screen), not over the canvases' objects.
std::optional<Vec2> VisibleButton(engine::World& world, ButtonSearch& search, std::string_view name,
                                  std::string_view parent = {}) {
  engine::UiSystem& ui = engine::UiSystem::Of(world);
  const engine::Button* best = nullptr;
  Vec2 bestAt{0.0f};
  for (engine::Button* b : ui.Buttons()) {
    engine::GameObject& go = b->GetGameObject();
    if (go.Name() != name) continue;
    // collapsed: an object between the button and its canvas is scaled to nothing on both axes (a
    // hidden pop-up), so the button's screen rectangle is a point, too small to press
    bool onCanvas = false, belowCanvas = true, collapsed = false, live = true, parentFound = parent.empty();
    for (const engine::Transform* t = &go.GetTransform(); t; t = t->Parent()) {
      const engine::GameObject& o = t->GetGameObject();
      live = live && o.IsAlive();
      if (t != &go.GetTransform() && !parentFound) parentFound = o.Name() == parent;
      if (onCanvas) continue;
      for (const auto& c : o.Components()) {
        if (!c->HasUiRole(engine::Component::kUiCanvas)) continue;
        belowCanvas = false;
        if (ui.HasCanvas(static_cast<const engine::Canvas&>(*c))) onCanvas = true;
      }
      collapsed = belowCanvas && t->LocalScale().x == 0.0f && t->LocalScale().y == 0.0f;
      if (collapsed) break;  // passed over whatever lies above
    }
    if (!live || !onCanvas || !parentFound || collapsed || !b->IsInteractable()) continue;
    const engine::RectTransform* rt = go.GetComponent<engine::RectTransform>();
    if (!rt) continue;
    const engine::Rect r = rt->ScreenRect();
    if (r.width < 8.0f || r.height < 8.0f) continue;
    if (best && !ComesBefore(world, *b, *best, search)) continue;
    best = b;
    bestAt = r.Center();
  }
  if (!best) return std::nullopt;
  return bestAt;
}

// Plays a level the way a player would: merges equal tiers on the grid, starts the run, holds the
// finger down to run and steers the crowd to the nearest waiting unit ahead. With merging and
// steering switched off it only starts the run and holds the finger still.
class PlayerBot final : public Bot {
 public:
  PlayerBot(bool merges, bool steers, bool shops = true) : merges_(merges), steers_(steers), shops_(shops) {}

  void BeforeFrame(engine::World& world) override {
    engine::InputState& input = world.Input();
    if (!GameController::IsInitiated()) {
      input.SetPointer(input.pointerPosition, false);
      return;
    }
    GameController* level = GameController::Instance();
    if (level != level_.Get()) StartLevel(level);
    if (TapFrame(world)) return;
    if (AdShowing(world)) {
      input.SetPointer(input.pointerPosition, false);
      return;
    }
    if (AdsOn(world) && TakeOffers(world)) return;
    // what is on screen over the level comes first: the terms, the win and lose screens, offers
    if (Press(world, "Accept", "TermsPopUp") || Press(world, "NoThanks", "UnitOfferScreen") ||
        Press(world, "Close", "NewTierScreen") || Press(world, "Close", "RateUsPopUp"))
      return;
    // a slingshot level stays in the grid phase until it ends: the stick plays it
    const bool sling = SlingBot::Plays(world);
    switch (GameController::GameState()) {
      case GameState::Grid:
        if (sling)
          sling_.BeforeFrame(world);
        else
          GridFrame(world);
        break;
      case GameState::Run:
      case GameState::Fight:
        RunFrame(world);
        break;
      case GameState::End:
        if (Press(world, "NoThanks", "WinScreen") || Press(world, "TryAgain", "LoseScreen")) return;
        // after the tripled coins the offer's button goes on to the next level
        if (offered_.count("WinScreen/Triple") && Press(world, "Triple", "WinScreen")) return;
        input.SetPointer(finger_, false);
        break;
    }
  }

  int Purchases() const { return purchases_; }

 private:
  // With ads on, every rewarded offer on screen is taken once a level.
  std::set<std::string> offered_;
  bool TakeOffers(engine::World& world) {
    static constexpr std::pair<const char*, const char*> kOffers[] = {{"Watch", "UnitOfferScreen"},
                                                                      {"Triple", "WinScreen"},
                                                                      {"AdUnit", "GridScreen"},
                                                                      {"AdWeapon", "GridScreen"},
                                                                      {"AdGold", "GridScreen"}};
    for (const auto& [name, parent] : kOffers) {
      const std::string key = std::string(parent) + "/" + name;
      if (offered_.count(key) || !Press(world, name, parent)) continue;
      if (clickStep_ >= 0) offered_.insert(key);
      return true;
    }
    return false;
  }

  SlingBot sling_;  // plays slingshot scenes
  void StartLevel(GameController* level) {
    const bool merges = merges_, steers = steers_, shops = shops_;
    const int purchases = purchases_;
    *this = PlayerBot(merges, steers, shops);
    purchases_ = purchases;
    level_ = level;
  }

  // Continues a tap in progress (pointer down, pointer up, a pause); true while it owns the pointer.
  bool TapFrame(engine::World& world) {
    engine::InputState& input = world.Input();
    if (clickStep_ < 0) return false;
    if (clickStep_ == 0)
      input.SetPointer(clickAt_, true);
    else
      input.SetPointer(clickAt_, false);
    if (++clickStep_ > 1 + kClickPauseFrames) clickStep_ = -1;
    return true;
  }

  std::optional<Vec2> Visible(engine::World& world, std::string_view name, std::string_view parent = {}) {
    return VisibleButton(world, buttonSearch_, name, parent);
  }

  // Starts a click on the named button once it is on screen and holds still.
  bool Press(engine::World& world, std::string_view name, std::string_view parent = {}) {
    const std::optional<Vec2> at = Visible(world, name, parent);
    if (!at) return false;
    const bool sameKey = stillKey_.size() == parent.size() + 1 + name.size() &&
                         std::string_view(stillKey_).substr(0, parent.size()) == parent &&
                         stillKey_[parent.size()] == '/' &&
                         std::string_view(stillKey_).substr(parent.size() + 1) == name;
    if (!sameKey || *at != stillAt_) {
      stillKey_.assign(parent).append("/").append(name);
      stillAt_ = *at;
      stillFrames_ = 0;
    }
    if (++stillFrames_ < kStillFrames) {
      world.Input().SetPointer(world.Input().pointerPosition, false);
      return true;
    }
    clickAt_ = *at;
    clickStep_ = 0;
    stillKey_.clear();
    // a finger held for the run is lifted by the click
    pressed_ = false;
    TapFrame(world);
    return true;
  }

  struct Cell {
    int tier;  // -1: empty
    Vec3 point;
  };

  void GridFrame(engine::World& world) {
    engine::InputState& input = world.Input();
    ++gridFrames_;
    if (dragStep_ >= 0) {
      if (dragStep_ <= kDragFrames) {
        const float k = static_cast<float>(dragStep_) / static_cast<float>(kDragFrames);
        input.SetPointer(from_ + (to_ - from_) * k, true);
        ++dragStep_;
        return;
      }
      input.SetPointer(to_, false);
      dragStep_ = -1;
      pause_ = kPauseFrames;
      return;
    }
    input.SetPointer(input.pointerPosition, false);
    if (gridFrames_ <= kSettleFrames) return;
    if (pause_ > 0) {
      --pause_;
      return;
    }
    if (unitsBeforeDrag_ >= 0) {
      failedDrags_ = UnitsOnGrid() < unitsBeforeDrag_ ? 0 : failedDrags_ + 1;
      unitsBeforeDrag_ = -1;
    }
    if (merges_ && shops_ && Shop(world)) return;
    if (merges_ && failedDrags_ < kMaxFailedDrags && PlanMerge(world)) {
      unitsBeforeDrag_ = UnitsOnGrid();
      dragStep_ = 0;
      return;
    }
    Press(world, "StartButton", "GridScreen");
  }

  // Buys a unit while the buy button takes a press and a cell is free; then upgrades the weapon while
  // it can, else the income.
  bool Shop(engine::World& world) {
    const std::vector<Cell> cells = GridCells();
    const bool freeCell = std::any_of(cells.begin(), cells.end(), [](const Cell& c) { return c.tier < 0; });
    if (freeCell && Press(world, "ShopBuy", "GridScreen")) return Bought();
    if (!freeCell || !Visible(world, "ShopBuy", "GridScreen")) {
      if (Press(world, "ShopWeapon", "GridScreen")) return Bought();
      if (Press(world, "ShopGold", "GridScreen")) return Bought();
    }
    return false;
  }
  bool Bought() {
    if (clickStep_ >= 0) ++purchases_;
    failedDrags_ = 0;
    return true;
  }

  std::vector<Cell> GridCells() const {
    std::vector<Cell> cells;
    if (!GridManager::IsInitiated()) return cells;
    const GridManager* grid = GridManager::Instance();
    const size_t count =
        std::min(static_cast<size_t>(std::max(GridManager::COUNT, 0)), grid->GridCells.size());
    for (size_t i = 0; i < count; ++i) {
      const GridCell* cell = grid->GridCells[i].Get();
      if (!cell || !cell->GetGameObject().ActiveInHierarchy()) continue;
      const CharacterBase* unit = cell->CurrentCharacterBase();
      cells.push_back({unit ? unit->Tier() : -1, cell->GetPoint()});
    }
    return cells;
  }

  int UnitsOnGrid() const {
    int n = 0;
    for (const Cell& c : GridCells()) n += c.tier >= 0;
    return n;
  }

  // The lowest tier held by two cells (below the top tier): the later cell is carried onto the earlier.
  bool PlanMerge(engine::World& world) {
    engine::Camera* camera = engine::Camera::Main(world);
    if (!camera) return false;
    const std::vector<Cell> cells = GridCells();
    const int maxTier = CharacterManager::MAX_Tier();
    const Cell* best[2] = {nullptr, nullptr};
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i].tier < 0 || cells[i].tier >= maxTier) continue;
      if (best[0] && cells[i].tier >= best[0]->tier) continue;
      for (size_t j = i + 1; j < cells.size(); ++j)
        if (GridRules::CanMerge(cells[j].tier, cells[i].tier, maxTier)) {
          best[0] = &cells[i];
          best[1] = &cells[j];
        }
    }
    if (!best[0]) return false;
    from_ = ScreenOf(*camera, best[1]->point);
    to_ = ScreenOf(*camera, best[0]->point);
    return true;
  }

  void RunFrame(engine::World& world) {
    engine::InputState& input = world.Input();
    const Vec2 rest(input.screenSize.x * kRunFingerX, input.screenSize.y * kRunFingerY);
    if (!pressed_) {
      pressed_ = true;
      finger_ = rest;
      CollectWaitingUnits(world);
      input.SetPointer(finger_, true);
      return;
    }
    if (!input.pointerHeld) {
      // put back in the middle after a lift near the edge (a new touch moves nobody)
      finger_ = rest;
      input.SetPointer(finger_, true);
      return;
    }
    if (steers_ && GameController::GameState() == GameState::Run) {
      if (const auto step = SteerStep(world)) {
        const float next = finger_.x + *step;
        if (next < kFingerMargin || next > input.screenSize.x - kFingerMargin) {
          input.SetPointer(finger_, false);
          return;
        }
        finger_.x = next;
      }
    }
    input.SetPointer(finger_, true);
  }

  void CollectWaitingUnits(engine::World& world) {
    waiting_.clear();
    for (CharacterBase* unit : world.FindObjectsOfType<CharacterBase>())
      if (unit->IsPlayer && unit->CharacterState() == CharacterState::WaitActivate)
        waiting_.emplace_back(unit);
  }

  // Finger pixels to move this frame: the unit of the crowd nearest (sideways) to the nearest waiting
  // unit ahead is steered onto it; with nothing to collect the crowd's middle keeps to the middle.
  std::optional<float> SteerStep(engine::World& world) const {
    if (!CharacterManager::IsInitiated()) return std::nullopt;
    const CharacterManager* crowd = CharacterManager::Instance();
    engine::Camera* camera = engine::Camera::Main(world);
    if (!camera) return std::nullopt;
    Vec3 centre(0.0f);
    int count = 0;
    for (const auto& ref : crowd->playersInGame)
      if (const CharacterBase* unit = ref.Get(); CrowdRules::IsAlive(unit)) {
        centre += unit->GetTransform().Position();
        ++count;
      }
    if (count == 0) return std::nullopt;
    centre /= static_cast<float>(count);

    const float limit = crowd->maxAllowedPosition;
    const CharacterBase* target = nullptr;
    for (const auto& ref : waiting_) {
      const CharacterBase* unit = ref.Get();
      if (!unit || unit->CharacterState() != CharacterState::WaitActivate) continue;
      const Vec3 p = unit->GetTransform().Position();
      if (p.z <= centre.z || std::fabs(p.x) > limit + kTrackSlack) continue;
      if (!target || p.z < target->GetTransform().Position().z) target = unit;
    }
    Vec3 from = centre;
    float aimX = 0.0f;
    if (target) {
      aimX = std::clamp(target->GetTransform().Position().x, -limit, limit);
      float best = std::numeric_limits<float>::infinity();
      for (const auto& ref : crowd->playersInGame)
        if (const CharacterBase* unit = ref.Get(); CrowdRules::IsAlive(unit)) {
          const Vec3 p = unit->GetTransform().Position();
          if (std::fabs(p.x - aimX) < best) {
            best = std::fabs(p.x - aimX);
            from = p;
          }
        }
    }
    // both points at the same depth, so that screen pixels stand for the same distance
    const float error = ScreenOf(*camera, Vec3(aimX, from.y, from.z)).x - ScreenOf(*camera, from).x;
    return std::clamp(error * kSteerGain, -kSteerMaxStep, kSteerMaxStep);
  }

  bool merges_;
  bool steers_;
  bool shops_;
  engine::Ref<GameController> level_;
  int clickStep_ = -1;
  Vec2 clickAt_{0.0f};
  std::string stillKey_;
  ButtonSearch buttonSearch_;
  Vec2 stillAt_{0.0f};
  int stillFrames_ = 0;
  int purchases_ = 0;
  int gridFrames_ = 0;
  int dragStep_ = -1;
  int pause_ = 0;
  int unitsBeforeDrag_ = -1;
  int failedDrags_ = 0;
  Vec2 from_{0.0f}, to_{0.0f};
  bool pressed_ = false;
  Vec2 finger_{0.0f};
  std::vector<engine::Ref<CharacterBase>> waiting_;
};

// Never touches the screen (the level plays itself out).
class IdleBot final : public Bot {
 public:
  void BeforeFrame(engine::World& world) override {
    world.Input().SetPointer(world.Input().pointerPosition, false);
  }
};

}  // namespace

const std::vector<std::string>& BotNames() {
  static const std::vector<std::string> names{"default", "nobuy", "straight", "idle"};
  return names;
}

std::unique_ptr<Bot> MakeBot(std::string_view name) {
  if (name == "default") return std::make_unique<PlayerBot>(true, true);
  if (name == "nobuy") return std::make_unique<PlayerBot>(true, true, false);
  if (name == "straight") return std::make_unique<PlayerBot>(false, false);
  if (name == "idle") return std::make_unique<IdleBot>();
  return nullptr;
}

}  // namespace app
