#pragma once
// What the main menu's screens ask of the advert manager beside them (MainMenuAds in ads/): the
// quality measurement leaves out the frames an interstitial covers. The manager implements it,
// so the two folders do not include each other.
namespace wr {

class MenuAdverts {
 public:
  virtual ~MenuAdverts() = default;
  // An interstitial of this manager is on screen (shown and not yet closed, clicked or left).
  virtual bool advertOnScreen() const = 0;
};

}  // namespace wr
