#pragma once

namespace engine {
class Services;
}

// The outside services of the running world (ad mediation, event metrics, progression analytics,
// social SDK, attribution, the developers' log window), or null when the world runs without them.
engine::Services* GameServices();
