#pragma once
// Registers the engine's own component types (colliders, cameras, UI widgets, ...), one
// function per engine module.
namespace wr {
void registerPlatformComponents();
void registerPhysicsComponents();
void registerRenderComponents();
void registerUiComponents();
void registerInputComponents();
void registerAudioComponents();
void registerEffectsComponents();
void registerAdComponents();
}  // namespace wr
