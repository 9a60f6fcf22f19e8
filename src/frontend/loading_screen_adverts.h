#pragma once
// What the loading screen asks of the advert managers beside it (GoogleAds and FacebookAds in
// ads/). The managers find the screen for its identifiers and its way on to the main menu; the
// screen knows them only through this, so the two folders do not include each other.
namespace wr {

class LoadingScreenAdverts {
 public:
  virtual ~LoadingScreenAdverts() = default;

  // The screen has read the identifiers: initialise the network and request its advert.
  virtual void identifiersRead() {}
  // The label has run its four seconds: show what is ready, or fall back.
  virtual void labelDone() {}
  // This manager's advert is on screen (shown and not yet closed, clicked or left).
  virtual bool advertOnScreen() const = 0;
};

}  // namespace wr
