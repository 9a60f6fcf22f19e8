#pragma once
// What level selection asks of the advert manager beside it (SelectLevelAds in ads/, which finds
// the screen to start the race or go back once its advert is done with). The screen knows the
// manager only through this, so the two folders do not include each other.
namespace wr {

class LevelSelectionAdverts {
 public:
  virtual ~LevelSelectionAdverts() = default;

  // A level was chosen: an advert if one is loaded, then the race.
  virtual void PlayButtonAd() = 0;
};

}  // namespace wr
