#pragma once
// Registers every component type that the game's scene files may name. Called once at start-up
// by each run mode (and by tests that load the real scenes). Each subsystem folder registers its
// own types in its register_*_components.cpp.
namespace wr {
void registerGameComponents();

void registerRaceComponents();
void registerVehicleComponents();
void registerCameraComponents();
void registerMinigameComponents();
void registerFrontendComponents();
void registerAdsComponents();
void registerTrafficComponents();
}  // namespace wr
