#pragma once
// Registers the engine's own component types (colliders, cameras, UI widgets, ...).
namespace wr {
void registerPlatformComponents();
}
