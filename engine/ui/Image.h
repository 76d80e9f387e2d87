#pragma once

#include <array>
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType {
  Simple,  // the sprite stretched over the rectangle
  Filled,  // only part of it, by fill method and fill amount (bars, radial timers)
};
enum class FillMethod { Horizontal, Vertical, Radial360 };

template <class E>
struct EnumNames;
template <>
struct EnumNames<ImageType> {
  static constexpr std::array<const char*, 2> names{"Simple", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr std::array<const char*, 3> names{"Horizontal", "Vertical", "Radial360"};
};

// A sprite (or a plain colour when it has none) over the element's rectangle. Sprites are picture files
// of assets/sprites/ named without extension; the window loads them.
class Image final : public Graphic {
 public:
  Image() : Graphic(Color::White()) {}
  Kind GraphicKind() const override { return Kind::Image; }

  const std::string& Sprite() const { return sprite_; }
  void SetSprite(std::string name) { sprite_ = std::move(name); }
  // The sprite drawn now: a control's state sprite when one is set, else Sprite().
  const std::string& ActiveSprite() const { return overrideSprite_.empty() ? sprite_ : overrideSprite_; }
  void SetOverrideSprite(std::string name) { overrideSprite_ = std::move(name); }

  ImageType Type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  // 0..1 of the image shown when Filled: from the left, from the bottom, or clockwise from the top.
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float v) { fillAmount_ = math::Clamp01(v); }
  bool PreserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool v) { preserveAspect_ = v; }

  // Adds "fillAmount" (1 value) to the animated properties of a graphic.
  bool ApplyAnimated(std::string_view property, const float* values, int count) override;

  template <class F>
  static void Describe(F& f) {
    Graphic::Describe(f);
    f.Field("sprite", &Image::sprite_);
    f.Field("imageType", &Image::type_);
    f.Field("fillMethod", &Image::fillMethod_);
    f.Field("fillAmount", &Image::fillAmount_);
    f.Field("preserveAspect", &Image::preserveAspect_);
  }

 private:
  std::string sprite_;
  std::string overrideSprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  float fillAmount_ = 1.0f;
  bool preserveAspect_ = false;
};

}  // namespace engine
