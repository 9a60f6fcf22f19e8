#pragma once
// How many values an enum that scene files set may take: 0 .. count - 1. Every enum used as a
// component field specialises this right after its declaration, so that a number outside it
// fails the load instead of leaving the component in a state no code handles:
//
//   enum class SpeedType { MPH = 0, KPH = 1 };
//   template <> struct EnumRange<SpeedType> { static constexpr int count = 2; };
//
// A field of an enum without one does not compile.
namespace wr {

template <class E> struct EnumRange;

}  // namespace wr
