#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderFrame.h"
#include "engine/scene/World.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class RectTransform;

// One graphic of the last layout, in draw order (back to front).
struct UiElement {
  Graphic* graphic = nullptr;
  Affine2 toScreen;      // the element's own units to screen pixels
  Rect rect;             // the element's rectangle in its own units
  Color color;           // the graphic's colour times the state tint and the canvas groups' alpha
  int sortOrder = 0;     // of its canvas
  bool raycast = false;  // takes the pointer
  Affine2 fromScreen;    // inverse of toScreen (set when raycast)

  std::array<Vec2, 4> Corners() const { return toScreen.Corners(rect); }
};

// The interface canvases of a world: lays them out, keeps the draw order and finds what lies under the
// pointer. Created by the first canvas that is enabled.
//
// Draw order: canvases by sort order (equal orders in the order they were enabled); inside a canvas,
// depth first: a parent before its children, children in sibling order. Pointer targets are searched in
// the reverse order, so the topmost element takes the pointer. Only active, enabled graphics are drawn;
// raycast targets take the pointer unless a canvas group above blocks raycasts.
class UiSystem final : public WorldSystem {
 public:
  static constexpr SystemOrder kOrder = SystemOrder::Ui;
  static UiSystem& Of(World& world);
  explicit UiSystem(World& world);
  ~UiSystem() override;

  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  const std::vector<Canvas*>& Canvases() const { return canvases_; }
  // Whether a canvas is enabled in this world (in Canvases()).
  bool HasCanvas(const Canvas& canvas) const;

  // The enabled buttons on active objects, in the order they were enabled (a button is listed from its
  // enable hook to its disable hook): what a search for a button on screen starts from instead of a
  // walk of the canvases.
  void AddButton(Button& button);
  void RemoveButton(Button& button);
  const std::vector<Button*>& Buttons() const { return buttons_; }

  // Lays out every enabled root canvas: writes the elements' Transform positions, refreshes the controls'
  // state pictures and rebuilds the element list. The event system calls it at the start of each frame;
  // the renderer again before it draws. It lays out again only when something it reads changed since
  // the last layout: the world's interface changes (World::UiChanges: a write to an object the layout
  // visited or to an interface component's values), a canvas's order, scale, size or place (the
  // screen's size), or a destroyed object or disabled graphic (Invalidate); otherwise the last layout
  // stands as it is.
  void Layout();
  // The elements of the last layout; the list is valid until the next layout (or until a graphic is
  // disabled or an object destroyed).
  const std::vector<UiElement>& Elements() const { return elements_; }
  // The topmost pointer target at a screen point, by this frame's layout (laid out now when there is
  // none this frame); null when there is none.
  Graphic* Raycast(Vec2 screen);
  // Every pointer target at a screen point, topmost first.
  void RaycastAll(Vec2 screen, std::vector<Graphic*>& out);
  // Forgets the element list (a graphic went away); the next raycast lays out again.
  void Invalidate();
  // An element moved or resized itself (RectTransform's setters): the world's interface changes from
  // `before` to `after` are that and nothing else. When every change since the last layout is such a
  // move of an element the last layout placed, the next layout walks only the moved elements' subtrees
  // (an element's place depends on its parent's rectangle alone) and keeps the rest of the element list.
  void NoteMoved(RectTransform& rect, uint64_t before, uint64_t after);
  // How many times the interface was laid out whole (not only its moved elements).
  uint64_t WholeLayouts() const { return generation_; }

  // Lays out and appends the interface's draws for the renderer (back to front).
  void CollectDraws(std::vector<UiDraw>& out);

  const TextMeasurer& Measurer() const { return *measurer_; }
  // Installs a measurer (the window's real font); null restores the built-in metrics.
  void SetTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);

  void EndFrame(World&) override;
  void OnActiveChanged(GameObject& go) override;
  void OnObjectDestroyed(GameObject&) override;

 private:
  struct GroupState {
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool interactable = true;  // as CanvasGroup::AllowsInteraction answers for the object
  };
  void Visit(GameObject& go, const Affine2& toScreen, const Rect& rect, GroupState state, int sortOrder);
  // Lays out again only the subtrees of the elements moved since the last layout (a moved element inside
  // another goes with the outer one's subtree); false when that cannot stand in for a whole layout (a
  // different number of graphics or canvas orders).
  bool LayoutMoved();
  void EndLayout();
  // Where the layout placed an element that has moved by itself before: what its walk started from and
  // its graphics' range in the element list.
  struct Placed {
    const RectTransform* rect = nullptr;
    uint64_t generation = 0;  // of the whole layout that placed it (0: none)
    Affine2 parentToScreen;
    Rect parentRect;
    GroupState state;
    int sortOrder = 0;
    uint32_t begin = 0, end = 0;
  };
  static constexpr size_t kMaxPlaced = 64;
  Placed* PlacedOf(const RectTransform& rect);
  // A place for an element from now on; when every place is in use, one that no whole layout since
  // keepFrom reached is given up (null when there is none).
  Placed* NewPlaced(RectTransform& rect, uint64_t keepFrom);
  // What the layout takes from a canvas itself (compared with the last layout's).
  struct CanvasInput {
    const Canvas* canvas = nullptr;
    bool laidOut = false;  // active, enabled and a root canvas
    int sortOrder = 0;
    bool overrideSorting = false;
    bool enabled = false;
    float scale = 0;
    Vec2 size{0.0f};
    bool interactable = true;
    bool operator==(const CanvasInput&) const = default;
  };
  // Fills canvasInputs_ for the canvases in sorted_; true when they differ from the last layout's.
  bool CanvasInputsChanged();
  // Puts the canvases in draw order into sorted_ (when the list or an order changed since the last time).
  void SortCanvases();

  World& world_;
  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> sorted_;
  std::vector<int> sortedOrders_;  // the orders of canvases_ when sorted_ was sorted
  bool canvasesListed_ = false;    // sorted_ holds what canvases_ held then
  std::vector<Button*> buttons_;
  std::vector<UiElement> elements_;
  // buffers of the layout's stable sort, kept so that a frame's layout allocates nothing
  std::vector<std::pair<int, uint32_t>> sortKeys_;
  std::vector<UiElement> sortScratch_;
  std::vector<CanvasInput> canvasInputs_, lastCanvasInputs_;
  std::shared_ptr<const TextMeasurer> measurer_;
  bool laidOut_ = false;
  uint64_t laidOutAt_ = 0;   // World::UiChanges() at the end of the last layout
  bool frameEnded_ = false;  // a frame ended since the last Layout(): a raycast asks for one first
  // moves since the last layout (see NoteMoved)
  std::vector<Placed> placed_;
  std::vector<uint32_t> moved_;      // indices into placed_
  std::vector<uint32_t> outermost_;  // those of them inside no other (LayoutMoved)
  bool onlyMoves_ = false;           // every change from laidOutAt_ to movedUpTo_ is a listed move
  uint64_t movedUpTo_ = 0;
  uint64_t generation_ = 0;         // counts whole layouts
  bool reordered_ = false;          // the last whole layout sorted its elements by canvas order
  std::vector<uint32_t> sortedAt_;  // then: the place in the element list of each element in walk order
  // where the walk appends its elements, and their place in the element list
  std::vector<UiElement>* out_ = &elements_;
  size_t outBase_ = 0;
  std::vector<UiElement> movedScratch_;
};

}  // namespace engine
