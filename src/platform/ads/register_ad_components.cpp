/*
 * Registers the simulated advert's component type by name in the global registry.
 */
#include "platform/ads/simulated_ad_network.h"
#include "platform/component_registry.h"
#include "platform/platform_components.h"

namespace wr {

void registerAdComponents() { ComponentRegistry::global().add<ads::SimulatedInterstitial>("SimulatedInterstitial"); }

}  // namespace wr
