#pragma once
// The advert breaks the race asks for, carried out by the race's advert manager (InGameAds in
// ads/, which finds the race and the game controller for the end panel's and pause button's
// actions). The race knows the manager only through this, so the two folders do not include
// each other.
namespace wr {

class RaceAdverts {
 public:
  virtual ~RaceAdverts() = default;

  // The time limit is spent: an advert if one is loaded, and the race's end sequence, which the
  // manager starts on the race controller.
  virtual void EndRaceAd() = 0;
  // The third load is in and the mini-game opens: an advert if one is loaded.
  virtual void EndRaceMinigameAd() = 0;
};

}  // namespace wr
