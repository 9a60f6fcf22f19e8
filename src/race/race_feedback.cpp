#include "race/race_feedback.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"
#include "race/race_controller.h"

namespace wr {

namespace {
constexpr Color kGold{1, 0.82f, 0.12f, 1};
float smooth(double x) {
  const float t = float(std::clamp(x, 0.0, 1.0));
  return t * t * (3 - 2 * t);
}
// A fixed spread for the confetti (no draw from the game's random numbers): 0..1 per piece and use.
float spread(int piece, int use) {
  unsigned h = unsigned(piece) * 2654435761u + unsigned(use) * 40503u + 12345u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return float(h % 10000u) / 10000.0f;
}
}  // namespace

float RaceFeedback::flourishRise(double t) { return t < 0 || t >= kFlourishSeconds ? 0.0f : 70 * smooth(t / kFlourishSeconds); }

float RaceFeedback::flourishAlpha(double t) {
  if (t < 0 || t >= kFlourishSeconds) return 0;
  // Up at once, held, then gone over the last half.
  return 1 - smooth((t - kFlourishSeconds * 0.5) / (kFlourishSeconds * 0.5));
}

float RaceFeedback::pulseScale(double t) {
  if (t < 0 || t >= kPulseSeconds) return 1;
  return 1 + 0.4f * float(std::sin(M_PI * t / kPulseSeconds));
}

float RaceFeedback::popScale(double t) {
  if (t < 0) return 1;
  if (t >= kResultPopSeconds) return 1;
  // From 1.5 times its size down past 1 and back: a stamp landing, kept within the panel.
  const double u = t / kResultPopSeconds;
  return float(1 + 0.5 * std::cos(u * M_PI * 1.5) * (1 - u));
}

float RaceFeedback::flashAlpha(double t) {
  if (t < 0 || t >= kFlashSeconds) return 0;
  return 0.55f * (1 - smooth(t / kFlashSeconds));
}

void RaceFeedback::begin() {
  raceController = scene().findComponent<RaceController>();
  if (jobCounter) {
    counterSize = jobCounter->fontSize;
    counterColor = jobCounter->color;
  }
  if (deliveryFlourish) {
    flourishSize = deliveryFlourish->fontSize;
    if (const UiRect* r = deliveryFlourish->object().getComponent<UiRect>()) flourishAt = r->anchoredPosition;
    deliveryFlourish->setText("");
  }
  if (resultText) resultSize = resultText->fontSize;
  if (celebrationBanner) celebrationBanner->object().setActive(false);
  if (failFlash) failFlash->object().setActive(false);
  if (confetti) {
    for (SceneObject* piece : confetti->children())
      if (UiRect* r = piece->getComponent<UiRect>()) pieces.push_back(r);
    confetti->setActive(false);
  }
}

void RaceFeedback::frameTick() {
  if (!found(raceController, "the RaceController")) return;
  const double now = time().realTime;
  if (raceController->sandLoads > loadsSeen) {
    loadsSeen = raceController->sandLoads;
    startDelivery(now);
  }
  if (raceController->raceCompleted && !decidedSeen) {
    decidedSeen = true;
    decidedAt = now;
    won = raceController->raceWon;
    if (won) startCelebration(now);
    else if (failFlash) failFlash->object().setActive(true);
  }
  if (resultText && resultText->text != resultSeen) {
    resultSeen = resultText->text;
    resultAt = resultSeen.empty() ? -1 : now;
    if (!resultSeen.empty()) resultText->color = won ? kGold : Color{1, 0.36f, 0.3f, 1};
  }
  animate(now);
}

void RaceFeedback::startDelivery(double now) {
  deliveredAt = now;
  if (deliveryFlourish) deliveryFlourish->setText("+1");
}

void RaceFeedback::startCelebration(double now) {
  decidedAt = now;
  if (celebrationBanner) celebrationBanner->object().setActive(true);
  if (confetti) confetti->setActive(true);
}

void RaceFeedback::animate(double now) {
  if (deliveredAt >= 0) {
    const double t = now - deliveredAt;
    if (deliveryFlourish) {
      const float a = flourishAlpha(t);
      deliveryFlourish->color.a = a;
      deliveryFlourish->fontSize = flourishSize * (1 + 0.3f * smooth(t / 0.25));
      if (UiRect* r = deliveryFlourish->object().getComponent<UiRect>()) r->anchoredPosition = flourishAt + Vec2(0, flourishRise(t));
      if (a <= 0) deliveryFlourish->setText("");
    }
    if (jobCounter) {
      jobCounter->fontSize = counterSize * pulseScale(t);
      jobCounter->color = t < kPulseSeconds ? kGold : counterColor;
    }
    if (t >= std::max(kFlourishSeconds, kPulseSeconds)) deliveredAt = -1;
  }
  if (decidedAt >= 0) {
    const double t = now - decidedAt;
    if (won) {
      if (celebrationBanner) {
        celebrationBanner->fontSize = 64 * popScale(t);
        if (t >= kCelebrationSeconds) celebrationBanner->object().setActive(false);
      }
      if (confetti) {
        placeConfetti(t);
        if (t >= kCelebrationSeconds) confetti->setActive(false);
      }
    } else if (failFlash) {
      failFlash->color.a = flashAlpha(t);
      if (t >= kFlashSeconds) failFlash->object().setActive(false);
    }
  }
  if (resultText && resultAt >= 0) resultText->fontSize = resultSize * popScale(now - resultAt);
}

void RaceFeedback::placeConfetti(double t) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const int n = int(i);
    UiRect& r = *pieces[i];
    const float x = spread(n, 0);
    const float speed = 260 + 220 * spread(n, 1);
    const float delay = 0.6f * spread(n, 2);
    const float fall = float(std::max(0.0, t - delay)) * speed - 40;
    const float sway = 30 * float(std::sin(t * (2 + 3 * spread(n, 3)) + 6.3 * spread(n, 4)));
    r.anchorMin = r.anchorMax = Vec2(x, 1);
    r.anchoredPosition = Vec2(sway, -fall);
  }
}

void RaceFeedback::describe(ComponentFields<RaceFeedback>& f) {
  using R = RaceFeedback;
  f.required("jobCounter", &R::jobCounter)
      .required("deliveryFlourish", &R::deliveryFlourish)
      .field("celebrationBanner", &R::celebrationBanner)
      .field("confetti", &R::confetti)
      .field("failFlash", &R::failFlash)
      .field("resultText", &R::resultText)
      .inspect("loadsSeen", &R::loadsSeen)
      .inspectValue("flourish", [](const R& r) { return r.deliveryFlourish ? r.deliveryFlourish->text : std::string(); });
}

}  // namespace wr
