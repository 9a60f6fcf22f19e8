// The garage of the shipped main menu: browsing, ownership, prices and the lock, purchases and
// what they store; a one-vehicle garage built for the arrows' corner case.
#include <gtest/gtest.h>

#include "frontend/buy_car.h"
#include "frontend/car_possession_status.h"
#include "frontend/car_selection.h"
#include "menu_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_rect.h"
#include "race/player_wealth.h"

namespace wr::test {
namespace {

class FrontEndGarage : public MenuFixture {
 protected:
  void openGarage() {
    openMenu();
    tap("GarageButton");
  }
  CarSelection& browser() { return on<CarSelection>("MainMenuUI/Garage"); }
  int shown() { return browser().carDisplay; }
  bool arrow(const char* name) { return active(std::string("MainMenuUI/Garage/") + name); }
  bool buyShown() { return active("MainMenuUI/Garage/InfoCard/BuyCarOffer/BuyCarButton"); }
  bool buyInteractable() { return on<Button>("MainMenuUI/Garage/InfoCard/BuyCarOffer/BuyCarButton").isInteractable(); }
  bool locked() { return active("MainMenuUI/Garage/InfoCard/LockImage"); }
  std::string price() { return text("MainMenuUI/Garage/InfoCard/BuyCarOffer/CarPrice"); }
  // The buy button asks first; Yes buys.
  void buy() {
    tap("BuyCarButton");
    tap("ConfirmYesButton");
  }
  bool asking() { return active("MainMenuUI/Garage/ConfirmPurchase"); }
  std::string tag() { return text("MainMenuUI/Garage/InfoCard/CarTag"); }
  // Exactly one model shown, the one at the browser's index.
  void expectOnlyModel(int index) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(browser().allCars[i]->activeSelf(), i == index) << "model " << i;
  }
};

TEST_F(FrontEndGarage, AFreshInstallOpensOnTheFirstVehicleOwnedWithNoPriceNoBuyButtonAndNoWayBack) {
  openGarage();
  EXPECT_EQ(shown(), 0);
  expectOnlyModel(0);
  EXPECT_FALSE(arrow("PrevCarArrow"));
  EXPECT_TRUE(arrow("NextCarArrow"));
  EXPECT_FALSE(buyShown());
  EXPECT_FALSE(locked());
  EXPECT_EQ(price(), "");
  EXPECT_EQ(prefs().getInt("OwnedCarNumber1", -1), 1);
  EXPECT_FALSE(prefs().hasKey("OwnedCarNumber2")) << "a vehicle's key appears when it is first shown";
  EXPECT_FLOAT_EQ(on<Slider>("MainMenuUI/Garage/InfoCard/SpeedBarRow/SpeedBar").value, 5);
}

TEST_F(FrontEndGarage, BrowsingShowsPriceAndLockByCreditsAndStoresOnlyOwnedVehiclesAsActive) {
  prefs().setInt("CreditsTotal", 6000);
  openGarage();
  struct Step {
    int index;
    const char* price;
    bool lock;
  };
  // A price equal to the credits is affordable.
  const Step forward[] = {{1, "Price: 4000 cr", false}, {2, "Price: 6000 cr", false}, {3, "Price: 9000 cr", true}, {4, "Price: 12000 cr", true}};
  for (const Step& s : forward) {
    SCOPED_TRACE(s.index);
    tap("NextCarArrow");
    EXPECT_EQ(shown(), s.index);
    expectOnlyModel(s.index);
    EXPECT_EQ(price(), s.price);
    EXPECT_TRUE(buyShown());
    EXPECT_EQ(buyInteractable(), !s.lock);
    EXPECT_EQ(locked(), s.lock);
    EXPECT_EQ(prefs().getInt("OwnedCarNumber" + std::to_string(s.index + 1), -1), 0);
    EXPECT_EQ(prefs().getInt("ActiveCar", -1), -1) << "browsing onto a vehicle not owned leaves the choice";
    EXPECT_TRUE(arrow("PrevCarArrow"));
  }
  EXPECT_FALSE(arrow("NextCarArrow")) << "on the last vehicle";
  EXPECT_FLOAT_EQ(on<Slider>("MainMenuUI/Garage/InfoCard/PowerBarRow/PowerBar").value, 4);
  for (int i = 0; i < 4; ++i) tap("PrevCarArrow");
  EXPECT_EQ(shown(), 0);
  EXPECT_FALSE(arrow("PrevCarArrow"));
  EXPECT_TRUE(arrow("NextCarArrow"));
  EXPECT_EQ(prefs().getInt("ActiveCar", -1), 0) << "stepping onto an owned vehicle stores it at once";
  EXPECT_FALSE(buyShown());
  EXPECT_FALSE(locked());
}

TEST_F(FrontEndGarage, TwoPurchasesInOneVisitSpendBothPricesInOneCommitEachAndKeepTheCrUnit) {
  prefs().setInt("CreditsTotal", 10000);
  openGarage();
  tap("NextCarArrow");
  buy();
  EXPECT_EQ(prefs().getInt("CreditsTotal", -1), 6000);
  EXPECT_EQ(prefs().getInt("CarsInPossession", -1), 2);
  EXPECT_EQ(prefs().getInt("OwnedCarNumber2", -1), 1);
  EXPECT_EQ(prefs().getInt("ActiveCar", -1), 1);
  EXPECT_EQ(text("CreditsLabel"), "6000 cr");
  EXPECT_FALSE(buyShown()) << "the button goes with the purchase";
  // The next price is checked against what is left: 6000 affords the pickup exactly.
  tap("NextCarArrow");
  EXPECT_TRUE(buyInteractable());
  EXPECT_FALSE(locked());
  buy();
  EXPECT_EQ(prefs().getInt("CreditsTotal", -1), 0);
  EXPECT_EQ(prefs().getInt("CarsInPossession", -1), 3);
  EXPECT_EQ(prefs().getInt("ActiveCar", -1), 2);
  EXPECT_EQ(text("CreditsLabel"), "0 cr");
  // Away and back: owned, no price, no button, and the choice follows the display.
  tap("NextCarArrow");
  EXPECT_TRUE(locked());
  tap("PrevCarArrow");
  EXPECT_EQ(price(), "");
  EXPECT_FALSE(buyShown());
  tap("PrevCarArrow");
  EXPECT_EQ(prefs().getInt("ActiveCar", -1), 1);
  // The next visit reads what the purchases stored.
  openGarage();
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(text("CreditsLabel"), "0 cr");
  EXPECT_EQ(on<PlayerWealth>("MainMenuUI").carsInPossession, 3);
}

TEST_F(FrontEndGarage, APurchaseThePlayerCannotAffordIsRefusedEvenWhenTheButtonIsPressedAnyway) {
  prefs().setInt("CreditsTotal", 3999);
  openGarage();
  tap("NextCarArrow");
  EXPECT_FALSE(buyInteractable());
  tap("BuyCarButton");  // a locked button does not answer the player
  EXPECT_FALSE(asking());
  on<BuyCar>("MainMenuUI/Garage/InfoCard/BuyCarOffer").BuyActiveCar();  // nor a stray call
  EXPECT_EQ(prefs().getInt("CreditsTotal", -1), 3999);
  EXPECT_EQ(prefs().getInt("OwnedCarNumber2", -1), 0);
  EXPECT_FALSE(prefs().hasKey("CarsInPossession"));
  EXPECT_EQ(text("CreditsLabel"), "3999 cr");
  EXPECT_TRUE(buyShown());
}

TEST_F(FrontEndGarage, TheBuyButtonAsksFirstAndNoLeavesCreditsAndOwnershipUntouched) {
  prefs().setInt("CreditsTotal", 10000);
  openGarage();
  tap("NextCarArrow");
  EXPECT_EQ(text("MainMenuUI/Garage/InfoCard/CarName"), "Fire Truck");
  EXPECT_EQ(tag(), "FOR SALE");
  auto controlOver = [&](const char* name) {
    const ScreenRect r = uiScreenRect(*find(name), 1280, 720);
    return PointerRouter(engine()).controlAt(r.x + r.width / 2, r.y + r.height / 2, 1280, 720);
  };
  EXPECT_EQ(controlOver("NextCarArrow"), find("NextCarArrow")->getComponent<Button>());
  tap("BuyCarButton");
  ASSERT_TRUE(asking());
  EXPECT_EQ(text("MainMenuUI/Garage/ConfirmPurchase/ConfirmQuestion"), "Buy the Fire Truck for 4000 cr?");
  EXPECT_EQ(prefs().getInt("CreditsTotal", -1), 10000) << "asking spends nothing";
  // The question's dim covers the garage: a finger on the arrows (or Back) lands on the dim.
  for (const char* covered : {"NextCarArrow", "PrevCarArrow", "GarageBackButton"})
    EXPECT_NE(controlOver(covered), find(covered)->getComponent<Button>()) << covered;
  tap("ConfirmNoButton");
  EXPECT_FALSE(asking());
  EXPECT_EQ(prefs().getInt("CreditsTotal", -1), 10000);
  EXPECT_EQ(prefs().getInt("OwnedCarNumber2", -1), 0);
  EXPECT_FALSE(prefs().hasKey("CarsInPossession"));
  EXPECT_EQ(prefs().getInt("ActiveCar", -1), -1);
  EXPECT_EQ(text("CreditsLabel"), "10000 cr");
  EXPECT_TRUE(buyShown());
  // A Yes with no question up (a stray call) buys nothing either.
  on<BuyCar>("MainMenuUI/Garage/InfoCard/BuyCarOffer").ConfirmPurchase();
  EXPECT_EQ(prefs().getInt("CreditsTotal", -1), 10000);
  // A question about one vehicle never buys another (the pickup, affordable too), should the
  // display move under it.
  tap("BuyCarButton");
  browser().NextCar();
  on<BuyCar>("MainMenuUI/Garage/InfoCard/BuyCarOffer").ConfirmPurchase();
  EXPECT_EQ(prefs().getInt("CreditsTotal", -1), 10000);
  EXPECT_EQ(prefs().getInt("OwnedCarNumber3", -1), 0);
  browser().PrevCar();
  // Asked again, Yes buys, and the tag follows at once.
  buy();
  EXPECT_FALSE(asking());
  EXPECT_EQ(prefs().getInt("CreditsTotal", -1), 6000);
  EXPECT_EQ(prefs().getInt("OwnedCarNumber2", -1), 1);
  EXPECT_EQ(tag(), "OWNED - YOU DRIVE IT NEXT");
  tap("NextCarArrow");
  EXPECT_EQ(text("MainMenuUI/Garage/InfoCard/CarName"), "Pickup");
  EXPECT_EQ(tag(), "FOR SALE") << "6000 cr left: exactly its price";
  tap("NextCarArrow");
  EXPECT_EQ(tag(), "LOCKED - NOT ENOUGH CREDITS");
}

TEST_F(FrontEndGarage, TheGarageOpensOnTheStoredVehicleAndClosingKeepsItsPlace) {
  // Key number 5 and index 4 are the same vehicle. Both are set, so the garage opens on one that
  // is owned and shows no offer.
  prefs().setInt("OwnedCarNumber5", 1);
  prefs().setInt("ActiveCar", 4);
  openGarage();
  EXPECT_EQ(shown(), 4);
  expectOnlyModel(4);
  EXPECT_FALSE(arrow("NextCarArrow"));
  EXPECT_TRUE(arrow("PrevCarArrow"));
  EXPECT_FALSE(buyShown());
  // Index 3 is not owned, so stepping there leaves 4 as the stored choice. Reopening on 3
  // therefore shows that the place comes from the browser and is not read from the store again.
  tap("PrevCarArrow");
  tap("GarageBackButton");
  tap("GarageButton");
  EXPECT_EQ(shown(), 3) << "the browser's place survives closing the panel";
}

// A garage of one vehicle, which has nowhere to go.
TEST(FrontEndGarageAlone, ASingleVehicleHidesBothArrows) {
  registerGameComponents();
  EngineFixture env;
  Scene& s = env.sceneFromText(R"({"name": "MainMenu", "objects": [
    {"name": "UI", "components": [{"type": "PlayerWealth"}]},
    {"name": "Car1", "active": false, "components": [{"type": "CarPossessionStatus", "carNumber": 1}, {"type": "CarStats", "speed": 3}]},
    {"name": "Garage", "active": false, "components": [{"type": "CarSelection", "prevCarArrow": "Garage/Prev", "nextCarArrow": "Garage/Next",
      "buyCarButton": "Garage/Buy", "lockImage": "Garage/Lock", "allCars": ["Car1"], "carPriceText": "Garage/Price", "speedSlider": "Garage/Speed",
      "powerSlider": "Garage/Power", "steerSlider": "Garage/Steer"}],
     "children": [{"name": "Prev"}, {"name": "Next"}, {"name": "Buy", "active": false}, {"name": "Lock"}, {"name": "Price", "components": [{"type": "TextLabel"}]},
                  {"name": "Speed", "components": [{"type": "Slider"}]}, {"name": "Power", "components": [{"type": "Slider"}]},
                  {"name": "Steer", "components": [{"type": "Slider"}]}]}]})");
  s.findByPath("Garage")->setActive(true);
  env.frames(1);
  EXPECT_FALSE(s.findByPath("Garage/Prev")->activeSelf());
  EXPECT_FALSE(s.findByPath("Garage/Next")->activeSelf());
  EXPECT_FALSE(s.findByPath("Garage/Buy")->activeSelf());
  EXPECT_TRUE(s.findByPath("Car1")->activeSelf());
  EXPECT_EQ(env.prefs().getInt("OwnedCarNumber1", -1), 1);
}

}  // namespace
}  // namespace wr::test
