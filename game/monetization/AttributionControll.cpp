/*
 * Prepares the session and id data in Awake and sends them, or a purchase, to the attribution
 * service on request. Without services the send methods do nothing.
 */
#include "game/monetization/AttributionControll.h"

#include <sstream>

#include "engine/services/Services.h"
#include "game/monetization/GameServices.h"

namespace Pelmora {

void AttributionControll::Awake() {
  // The first object becomes the shared one, but later ones still fill their own dictionaries.
  if (!Instance) Instance = this;
  SetEvents();
}

void AttributionControll::SetEvents() {
  // Appends to both dictionaries, so a second call on the same object would repeat their entries.
  engine::Services* s = GameServices();
  if (s) s->GetAttribution().SetMinTimeBetweenSessions(kMinTimeBetweenSessions);
  sessionDict.emplace_back("Session", "1");
  if (s) {
    engine::Attribution& a = s->GetAttribution();
    appIdDict.emplace_back(a.ProductName() + " ID", a.AttributionId());
  }
}

std::string AttributionControll::PriceText(double price) {
  std::ostringstream out;
  // The default stream format drops trailing zeros: 4.99 gives "4.99" and 5.0 gives "5".
  out << price;
  return out.str();
}

void AttributionControll::SendPurchEvent(const ProductMetadata& metadata) {
  engine::Services* s = GameServices();
  if (!s) return;
  const Dict purchase = {{"Currency", metadata.isoCurrencyCode},
                         {"Revenue ", PriceText(metadata.localizedPrice)}};
  s->GetAttribution().SendEvent("af_purchase", purchase);
}

void AttributionControll::SendSesions() {
  if (engine::Services* s = GameServices()) s->GetAttribution().SendEvent("af_app_opened", sessionDict);
}

void AttributionControll::SendAttributionID() {
  if (engine::Services* s = GameServices()) s->GetAttribution().SendEvent("af_app_id", appIdDict);
}

}  // namespace Pelmora
