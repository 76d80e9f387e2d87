#pragma once

#include <string>
#include <utility>
#include <vector>
#include "engine/core/ClassState.h"

#include "engine/scene/Behaviour.h"

namespace Pelmora {

// What the store tells about a bought product, as far as the attribution report needs it.
struct ProductMetadata {
  std::string isoCurrencyCode;
  double localizedPrice = 0;
};

// The front to the attribution service: the session rule, and the purchase, session and id reports.
class AttributionControll : public engine::Behaviour {
 public:
  using Dict = std::vector<std::pair<std::string, std::string>>;
  static constexpr int kMinTimeBetweenSessions = 5;

  static inline engine::Ref<AttributionControll> Instance;
  Dict sessionDict;
  Dict appIdDict;

  template <class F>
  static void Describe(F&) {}

  void Awake() override;
  void SetEvents();
  void SendPurchEvent(const ProductMetadata& metadata);
  void SendSesions();
  void SendAttributionID();

  // The price as decimal text in the device's number format (the C locale here: a point).
  static std::string PriceText(double price);
  static void ResetClassState() { Instance = nullptr; }
  ENGINE_CLASS_STATE(AttributionControll, &AttributionControll::ResetClassState, nullptr);
};

}  // namespace Pelmora
