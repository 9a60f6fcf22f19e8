#pragma once
// Registers every component type that the game's scene files may name. Called once at start-up
// by each run mode (and by tests that load the real scenes).
namespace wr {
void registerGameComponents();
}
