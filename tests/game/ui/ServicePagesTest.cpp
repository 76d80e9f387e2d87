/*
 * Checks that the rate pop-up, the terms pop-up and the settings panel open the pages named in the
 * service settings. The fixture creates the services with two test addresses, installs them in the
 * world and then loads a small canvas with the three controls. A call on a control ends in a
 * recording opener, whose list of addresses the tests compare.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AddressOpener.h"
#include "engine/platform/StoredSettings.h"
#include "engine/services/Services.h"
#include "engine/testing/TestWorld.h"
#include "game/settings/SettingsUI.h"
#include "game/ui/RateUsPopUp.h"
#include "game/ui/TermsPopUp.h"
#include "support/TestPaths.h"

namespace {

constexpr const char* kStore = "https://store.test/app";
constexpr const char* kPrivacy = "https://pages.test/privacy";

// The two pop-ups and the settings panel in a world whose services record the addresses they open.
class ServicePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ServicesOptions o;
    o.settings.store_page = kStore;
    o.settings.privacy_policy_page = kPrivacy;
    // Leaves the services without an address to probe, so the tests depend on no network.
    o.settings.probe_url.clear();
    services_ = engine::Services::Create(std::move(o), tw_->Settings());
    ASSERT_NE(services_, nullptr);
    services_->Install(tw_.world());
    const char* doc =
        R"({"objects": [{"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [
        {"name": "Rate", "components": [{"type": "RectTransform"}, {"type": "RateUsPopUp", "_popUp": {"ref": "rateWindow"}}],
         "children": [{"id": "rateWindow", "name": "Window", "scale": [0, 0, 0], "components": [{"type": "RectTransform"}]}]},
        {"name": "Terms", "components": [{"type": "RectTransform"}, {"type": "TermsPopUp", "_popUp": {"ref": "termsWindow"}}],
         "children": [{"id": "termsWindow", "name": "Window", "components": [{"type": "RectTransform"}]}]},
        {"name": "Panel", "components": [{"type": "RectTransform"}, {"type": "SettingsUI"}]}]}]})";
    // Loading can report data errors and still return a scene, so each collected error is turned
    // into a test failure.
    std::vector<engine::DataError> errors;
    ASSERT_NE(tw_.LoadSceneJson(engine::Json::parse(doc), "Pages", engine::LoadSceneMode::Single, &errors),
              nullptr);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    tw_.Frames(1);
  }
  const std::vector<std::string>& Opened() {
    // The cast is to a reference: if the services were built with another kind of opener it throws
    // instead of returning an empty list.
    return dynamic_cast<engine::RecordingAddressOpener&>(services_->Opener()).Opened();
  }
  template <class T>
  T* Get(const char* name) {
    return tw_->Find(name)->GetComponent<T>();
  }

  std::unique_ptr<engine::Services> services_;  // outlives the world, as in the game
  engine::TestWorld tw_{engine::WorldConfig{MC_TEST_ASSETS_DIR, 1}};
};

TEST_F(ServicePagesTest, EachControlOpensItsPageFromTheSettings) {
  Get<Pelmora::RateUsPopUp>("Rate")->Rate();
  Get<Pelmora::TermsPopUp>("Terms")->OpenLink();
  Get<SettingsUI>("Panel")->OpentTerms();
  // Comparing the whole list also fails on a page opened twice or in the wrong order.
  EXPECT_EQ(Opened(), (std::vector<std::string>{kStore, kPrivacy, kPrivacy}));
}

TEST_F(ServicePagesTest, TheTermsStayOpenWhileThePrivacyPageOpens) {
  Get<Pelmora::TermsPopUp>("Terms")->OpenLink();
  // Gives a closing animation time to show itself before the window's scale is read.
  tw_.Seconds(1.0f);
  EXPECT_FLOAT_EQ(tw_->Find("Terms")->GetTransform().GetChild(0)->LocalScale().x, 1.0f);
  EXPECT_EQ(tw_->Settings().GetInt("IsShowTerms", 0), 0);
}

}  // namespace
