#pragma once

namespace engine {
class Services;
}

// The outside services of the running world (ad mediation, event metrics, progression analytics,
// social SDK, attribution, the developers' log window), or null when the world runs without them.
engine::Services* GameServices();

// The pages of the build's settings that the game opens with the system's address opener.
enum class ServicePage { Store, PrivacyPolicy };
// Opens the page through the services' address opener; false (with a log line) when the world runs
// without services or the setting holds no openable address.
bool OpenServicePage(ServicePage page);
